/*
 * Runs the simulator inside the test process from a command line and gathers what the run leaves
 * behind. RunWithFiles adds result files in a fresh temporary directory to the arguments, builds
 * the simulator through MakeSimulator, runs it while capturing standard output, and reads the
 * batch count and control state before the simulator is destroyed. ReadRunFiles then splits the
 * binary file into its 256-byte header and the records, which ParseRecords decodes. ActionsFired
 * finds the firing count in the captured output.
 */
#include "Simulator/Run/RunHarness.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <memory>

#include "Simulator/GpusimProcess.h"
#include "Simulator/SimulatorClass.h"

bool ParseRecords(const std::string& bytes, std::vector<RunRecord>& out) {
  for (std::size_t at = 0; at < bytes.size();) {
    RunRecord record;
    std::size_t n = DecodeDataRecord(bytes, at, record);
    // A return of 0 means no record could be decoded at `at`, so the whole stream is rejected;
    // records decoded before that stay in `out`.
    if (n == 0) return false;
    out.push_back(record);
    at += n;
  }
  return true;
}

std::unique_ptr<SimulatorClass> MakeSimulator(std::vector<std::string> args) {
  // "gpusim" becomes argv[0], as main receives it, and the array ends with a null pointer; the
  // pointers refer to the strings in `args`, which live until the constructor returns.
  args.insert(args.begin(), "gpusim");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  return std::unique_ptr<SimulatorClass>(new SimulatorClass(static_cast<int>(args.size()), argv.data()));
}

RunFiles RunWithFiles(const std::vector<std::string>& args,
                      const std::function<void(SimulatorClass&)>& beforeRun,
                      const std::function<void(SimulatorClass&)>& afterRun) {
  std::string dir = MakeTempDir();
  std::vector<std::string> all = args;
  all.insert(all.end(), {"-a", dir + "/run.csv", "-b", dir + "/run.bin"});

  std::int64_t batchRuns = 0;
  int simControl = -1;
  // The simulator lives in the inner block so that its destructor's output is captured too; the
  // counters are copied out before it is destroyed.
  testing::internal::CaptureStdout();
  {
    std::unique_ptr<SimulatorClass> sim = MakeSimulator(all);
    if (beforeRun) beforeRun(*sim);
    sim->Run();
    batchRuns = sim->BatchRuns;
    simControl = sim->SimControl;
    if (afterRun) afterRun(*sim);
  }
  std::cout.flush();
  std::string out = testing::internal::GetCapturedStdout();

  RunFiles files = ReadRunFiles(dir + "/run.csv", dir + "/run.bin");
  files.out = out;
  files.batchRuns = batchRuns;
  files.simControl = simControl;
  unlink((dir + "/run.csv").c_str());
  unlink((dir + "/run.bin").c_str());
  rmdir(dir.c_str());
  return files;
}

RunFiles ReadRunFiles(const std::string& csvPath, const std::string& binPath) {
  RunFiles files;
  files.csv = ReadFile(csvPath);
  files.bin = ReadFile(binPath);
  files.header = files.bin.substr(0, 256);
  // A file shorter than the header gives binParsed false; a file that is only the header parses as
  // zero records.
  files.binParsed = files.bin.size() >= 256 && ParseRecords(files.bin.substr(256), files.records);
  return files;
}

long long ActionsFired(const std::string& out) {
  const std::string key = "Actions fired: ";
  std::size_t at = out.find(key);
  if (at == std::string::npos) return -1;
  return std::stoll(out.substr(at + key.size()));
}
