#include "Simulator/Run/RunHarness.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <memory>

#include "Simulator/GpusimProcess.h"
#include "Simulator/SimulatorClass.h"

namespace {

std::uint32_t Be32(const unsigned char* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
         std::uint32_t(p[3]);
}

int Be16(const unsigned char* p) { return (p[0] << 8) | p[1]; }

double BeDouble(const unsigned char* p) {
  std::uint64_t bits = 0;
  for (int i = 0; i < 8; i++) bits = (bits << 8) | p[i];
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

}  // namespace

bool ParseRecords(const std::string& bytes, std::vector<RunRecord>& out) {
  const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t size = bytes.size();
  std::size_t at = 0;
  while (at < size) {
    if (size - at < 9) return false;
    const unsigned char* p = data + at;
    RunRecord record;
    record.length = Be32(p);
    if (record.length < 9 || record.length > size - at) return false;
    record.clientId = static_cast<signed char>(p[4]);
    record.experiment = Be16(p + 5);
    int blocks = Be16(p + 7);
    std::size_t pos = 9;
    for (int b = 0; b < blocks; b++) {
      if (record.length - pos < 7) return false;
      RunRecord::Block block;
      block.variable = Be16(p + pos);
      block.kind = p[pos + 2];
      std::uint32_t n = Be32(p + pos + 3);
      pos += 7;
      if ((record.length - pos) / 8 < n) return false;
      for (std::uint32_t k = 0; k < n; k++, pos += 8) block.values.push_back(BeDouble(p + pos));
      record.blocks.push_back(block);
    }
    if (pos != record.length) return false;
    out.push_back(record);
    at += record.length;
  }
  return true;
}

std::unique_ptr<SimulatorClass> MakeSimulator(std::vector<std::string> args) {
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

  RunFiles files;
  testing::internal::CaptureStdout();
  {
    std::unique_ptr<SimulatorClass> sim = MakeSimulator(all);
    if (beforeRun) beforeRun(*sim);
    sim->Run();
    files.batchRuns = sim->BatchRuns;
    files.simControl = sim->SimControl;
    if (afterRun) afterRun(*sim);
  }
  std::cout.flush();
  files.out = testing::internal::GetCapturedStdout();

  files.csv = ReadFile(dir + "/run.csv");
  files.bin = ReadFile(dir + "/run.bin");
  files.header = files.bin.substr(0, 256);
  files.binParsed = files.bin.size() >= 256 && ParseRecords(files.bin.substr(256), files.records);
  unlink((dir + "/run.csv").c_str());
  unlink((dir + "/run.bin").c_str());
  rmdir(dir.c_str());
  return files;
}

long long ActionsFired(const std::string& out) {
  const std::string key = "Actions fired: ";
  std::size_t at = out.find(key);
  if (at == std::string::npos) return -1;
  return std::stoll(out.substr(at + key.size()));
}
