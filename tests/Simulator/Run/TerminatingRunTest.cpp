// The terminating run on a small model of its own (RunModel): replications
// and their reports, the state each replication starts from, the random
// stream across replications, the trace calls of the loop, the result files
// a run leaves and its closing lines.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <cstring>
#include <string>
#include <vector>

#include "BaseClasses/TraceFile.h"
#include "BaseClasses/TraceFileContainer.h"
#include "Performance_Variables/PVModel.h"
#include "Platform/StopSignals.h"
#include "Simulator/EventList.h"
#include "Simulator/GpusimProcess.h"
#include "Simulator/Run/RunHarness.h"
#include "Simulator/Run/RunModel.h"
#include "Simulator/SimulatorClass.h"

namespace {

std::string BinHeader(const std::string& fields) {
  std::string text = "VARNEX_SIM_BIN_FILE,256,VARNEX_VER=Version 2.5,FILE_VER=1,EXPERIMENTS=0," + fields;
  text.resize(256, '\0');
  return text;
}

std::string CsvValue(double v) {
  char buf[TRAILING_ZEROS_BUFFER_SIZE];
  RemoveTrailingZeros(buf, v, sizeof buf);
  return buf;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// Every observation of variable pv, in replication order, from the records.
std::vector<double> Observations(const RunFiles& f, int pv) {
  std::vector<double> all;
  for (const RunRecord& r : f.records)
    for (const RunRecord::Block& b : r.blocks)
      if (b.variable == pv) all.insert(all.end(), b.values.begin(), b.values.end());
  return all;
}

}  // namespace

// One report per ReportSize replications and one at the -N limit, which
// also finishes the run; reports held back by the output policy all reach
// the files when the run finishes.
TEST(TerminatingRun, ReportSizesFollowTheReportSizeAndTheLimit) {
  struct Case {
    std::vector<std::string> args;
    std::vector<int> reports;
  };
  std::vector<int> thirtyOnes(30, 1);
  const Case cases[] = {
      {{"-N", "3"}, {3}},
      {{"-n", "2", "-N", "5"}, {2, 2, 1}},
      {{"-n", "1", "-N", "3"}, {1, 1, 1}},
      {{"-n", "4", "-N", "4"}, {4}},
      {{"-n", "3", "-N", "7"}, {3, 3, 1}},
      // Past the tenth report the output policy holds reports back; the
      // finishing run writes every one of them.
      {{"-n", "1", "-N", "30"}, thirtyOnes},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const std::string& a : c.args) name += a + " ";
    SCOPED_TRACE(name);
    RunFiles f = RunWithFiles(c.args);
    int total = 0;
    for (int n : c.reports) total += n;

    ASSERT_TRUE(f.binParsed);
    ASSERT_EQ(f.records.size(), c.reports.size());
    for (std::size_t r = 0; r < c.reports.size(); r++) {
      ASSERT_EQ(f.records[r].blocks.size(), static_cast<std::size_t>(RunModelPVs));
      for (int pv = 0; pv < RunModelPVs; pv++) {
        EXPECT_EQ(f.records[r].blocks[pv].variable, pv);
        EXPECT_EQ(f.records[r].blocks[pv].values.size(), static_cast<std::size_t>(c.reports[r]));
      }
    }
    EXPECT_EQ(f.batchRuns, total);
    EXPECT_EQ(f.simControl, 2);  // finished, then stopped once the queue was empty
    EXPECT_EQ(ActionsFired(f.out), 3LL * total);
    EXPECT_NE(f.header.find(",BATCHES=" + std::to_string(total) + ",,"), std::string::npos);
    std::vector<std::string> lines = Lines(f.csv);
    ASSERT_EQ(lines.size(), 2u + RunModelPVs * total + 1u);
    EXPECT_EQ(lines.back(), "#META_DATA,BATCHES=" + std::to_string(total));
  }
}

// The model is built once; the end of every replication puts its initial
// state back and clears the reward model, so each replication fires the
// same three events from four tokens.
TEST(TerminatingRun, EveryReplicationStartsFromTheInitialState) {
  std::vector<char> initial;
  std::vector<char> after;
  std::vector<double> totalsAfter;
  RunFiles f = RunWithFiles(
      {"-n", "4", "-N", "10"},
      [&](SimulatorClass& sim) {
        initial.resize(sim.TheModel->StateSize());
        sim.TheModel->CurrentState(initial.data());
      },
      [&](SimulatorClass& sim) {
        after.resize(sim.TheModel->StateSize());
        sim.TheModel->CurrentState(after.data());
        for (int pv = 0; pv < RunModelPVs; pv++)
          totalsAfter.push_back(sim.TheModel->PerformanceVariableList[pv]->TotalReward);
        EXPECT_EQ(sim.TheModel->LastAction, &sim.TheModel->ZeroImpulseAction);
        EXPECT_EQ(sim.TheEventList->getSize(), 2);  // the two events beyond the stop time
        // Only the last replication's DRAIN, scheduled at 1.5, is listed for
        // reactivation: each replication starts with an empty list.
        ASSERT_EQ(sim.TheReactivationList.size(), 1u);
        EXPECT_STREQ((*sim.TheReactivationList.begin())->ActionName, "DRAIN");
      });
  ASSERT_TRUE(f.binParsed);

  std::vector<double> good = Observations(f, 0);
  std::vector<double> firings = Observations(f, 1);
  std::vector<double> drained = Observations(f, 2);
  std::vector<double> bad = Observations(f, 3);
  ASSERT_EQ(firings.size(), 10u);
  for (std::size_t r = 0; r < firings.size(); r++) {
    SCOPED_TRACE("replication " + std::to_string(r));
    EXPECT_EQ(firings[r], 3.0);
    EXPECT_EQ(drained[r], 2.5);
    EXPECT_EQ(good[r] + bad[r], 2.0);
  }
  EXPECT_EQ(ActionsFired(f.out), 30);

  // Restored after the last replication too; the reward model's own bytes
  // (the last action) are part of the vector and read 0 again.
  EXPECT_EQ(after, initial);
  EXPECT_EQ(totalsAfter, std::vector<double>(RunModelPVs, 0.0));
}

// The generator is seeded once: replications differ through the stream,
// and the same seed repeats the whole run. (Mersenne Twister: a re-seeded
// lagged Fibonacci generator keeps its read index within the process.)
TEST(TerminatingRun, TheRandomStreamRunsOnAcrossReplications) {
  RunFiles first = RunWithFiles({"-n", "7", "-N", "20", "-s", "4242", "-r", "2"});
  RunFiles again = RunWithFiles({"-n", "7", "-N", "20", "-s", "4242", "-r", "2"});
  ASSERT_TRUE(first.binParsed);
  std::vector<double> good = Observations(first, 0);
  ASSERT_EQ(good.size(), 20u);
  bool varies = false;
  for (double g : good) varies = varies || g != good[0];
  EXPECT_TRUE(varies) << "every replication drew the same cases";
  EXPECT_EQ(again.bin, first.bin);
  EXPECT_EQ(again.csv, first.csv);
}

// The bytes of both result files for -n 2 -N 5: three reports of 2, 2 and 1
// observations per variable.
TEST(TerminatingRun, ResultFileBytes) {
  RunFiles f = RunWithFiles({"-n", "2", "-N", "5", "-s", "99", "-c", "7"});
  ASSERT_TRUE(f.binParsed);

  EXPECT_EQ(f.header, BinHeader("SEED=99,RANDOMGEN=Lagged Fibonacci,BATCHES=5,,"));
  const std::size_t counts[] = {2, 2, 1};
  ASSERT_EQ(f.records.size(), 3u);
  std::size_t expectedSize = 256;
  for (std::size_t r = 0; r < 3; r++) {
    SCOPED_TRACE("report " + std::to_string(r));
    const RunRecord& rec = f.records[r];
    EXPECT_EQ(rec.length, 9u + 7u * RunModelPVs + 8u * RunModelPVs * counts[r]);
    EXPECT_EQ(rec.clientId, 7);
    EXPECT_EQ(rec.experiment, 0);
    for (const RunRecord::Block& b : rec.blocks) EXPECT_EQ(b.kind, 1);  // values only
    expectedSize += rec.length;
  }
  EXPECT_EQ(f.bin.size(), expectedSize);

  // The first record, byte by byte up to its first value, and the big-endian
  // doubles of the constant variables.
  const std::string& bin = f.bin;
  const unsigned char head[] = {0x00, 0x00, 0x00, 0x65, 0x07, 0x00, 0x00, 0x00, 0x04,
                                0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02};
  EXPECT_EQ(bin.substr(256, sizeof head), std::string(reinterpret_cast<const char*>(head), sizeof head));
  const unsigned char three[] = {0x40, 0x08, 0, 0, 0, 0, 0, 0};
  const unsigned char twoAndAHalf[] = {0x40, 0x04, 0, 0, 0, 0, 0, 0};
  std::size_t firingsValues = 256 + 9 + 7 + 2 * 8 + 7;
  std::size_t drainedValues = firingsValues + 2 * 8 + 7;
  for (std::size_t k = 0; k < 2; k++) {
    EXPECT_EQ(bin.substr(firingsValues + 8 * k, 8), std::string(reinterpret_cast<const char*>(three), 8));
    EXPECT_EQ(bin.substr(drainedValues + 8 * k, 8),
              std::string(reinterpret_cast<const char*>(twoAndAHalf), 8));
  }

  // The CSV file holds the same observations, report by report and within a
  // report variable by variable.
  std::string csv =
      "#VARNEX_SIM_ASCII_FILE,VARNEX_VER=Version 2.5,FILE_VER=1,EXPERIMENTS=0,SEED=99,"
      "RANDOMGEN=Lagged Fibonacci\n"
      "#FORMAT: (PV ID Number),(PV Value)\n";
  for (const RunRecord& rec : f.records)
    for (const RunRecord::Block& b : rec.blocks)
      for (double v : b.values) csv += std::to_string(b.variable) + "," + CsvValue(v) + "\n";
  csv += "#META_DATA,BATCHES=5\n";
  EXPECT_EQ(f.csv, csv);
  EXPECT_NE(f.csv.find("\n1,3.0\n"), std::string::npos);
  EXPECT_NE(f.csv.find("\n2,2.5\n"), std::string::npos);
}

// A run stopped before it starts (as when no manager connects) still sets
// up, performs no replication, and ends with its closing lines and files.
TEST(TerminatingRun, StoppedBeforeTheFirstReplication) {
  RunFiles f = RunWithFiles({"-N", "5"}, [](SimulatorClass& sim) { sim.SimControl = 2; });
  EXPECT_EQ(f.batchRuns, 0);
  EXPECT_EQ(f.simControl, 2);
  EXPECT_NE(f.out.find("\nActions fired: 0\nCPU time (s): "), std::string::npos);
  EXPECT_EQ(f.bin, BinHeader("SEED=31415,RANDOMGEN=Lagged Fibonacci,BATCHES=0,,"));
  EXPECT_EQ(Lines(f.csv).back(), "#META_DATA,BATCHES=0");
  EXPECT_EQ(Lines(f.csv).size(), 3u);
}

// Standard output ends with the two closing lines of Run, in this order,
// the firing count as a plain decimal.
TEST(TerminatingRun, ClosingLines) {
  RunFiles f = RunWithFiles({"-n", "2", "-N", "3"});
  std::size_t fired = f.out.find("Actions fired: 9\n");
  ASSERT_NE(fired, std::string::npos) << f.out;
  std::size_t cpu = f.out.find("CPU time (s): ", fired);
  ASSERT_EQ(cpu, fired + std::strlen("Actions fired: 9\n"));
  std::string seconds = f.out.substr(cpu + std::strlen("CPU time (s): "));
  ASSERT_FALSE(seconds.empty());
  EXPECT_GE(std::stod(seconds), 0.0);
  EXPECT_EQ(seconds.back(), '\n');
}

namespace {

// Records the trace calls the run makes, one letter each.
class RecordingSink : public TraceFile {
 public:
  std::string calls;
  std::vector<double> fireTimes;
  void printInitialState(BaseModelClass*) override { calls += 'I'; }
  void printState(PVModel*) override { calls += 'S'; }
  void printFireAction(BaseActionClass*, double time) override {
    calls += 'F';
    fireTimes.push_back(time);
  }
  void newBatch() override { calls += 'N'; }
  void printFooter() override { calls += 'T'; }
};

}  // namespace

// The initial state is traced when the level is above 0, the state after
// each firing when it is above 2; a batch mark opens the run and ends each
// replication. The event at the stop time fires, the ones after it do not.
TEST(TerminatingRun, TraceCallsOfTheLoop) {
  struct Case {
    int level;
    std::string calls;
  };
  const Case cases[] = {
      {0, "N" "FFFN" "FFFN" "T"},
      {1, "N" "IFFFN" "IFFFN" "T"},
      {2, "N" "IFFFN" "IFFFN" "T"},
      {3, "N" "IFSFSFSN" "IFSFSFSN" "T"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    RecordingSink sink;
    RunWithFiles({"-N", "2"}, [&](SimulatorClass& sim) {
      sim.trace->addPVModel(sim.TheModel);
      sim.trace->AddTraceFile(&sink);
      sim.trace->setTraceLevel(c.level);
    });
    EXPECT_EQ(sink.calls, c.calls);
    EXPECT_EQ(sink.fireTimes, (std::vector<double>{0.5, 0.75, 1.0, 0.5, 0.75, 1.0}));
  }
}

namespace {

// Runs the simulator with a file size limit that leaves room for a result
// file's header and a few reports, not for 60 of them.
void RunWithSmallFileLimit(const char* option, const std::string& name) {
  struct rlimit limit = {600, 600};
  setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, SIG_IGN);
  std::unique_ptr<SimulatorClass> sim = MakeSimulator({"-n", "1", "-N", "60", option, name});
  sim->Run();
  std::exit(0);
}

}  // namespace

// A result file that stops taking reports during the run (as on a full
// disk) is no good end: its line on standard error after the closing lines,
// status 1.
TEST(TerminatingRunDeathTest, AResultFileThatStopsTakingReportsEndsWithStatusOne) {
  const struct {
    const char* option;
    const char* kind;
  } files[] = {{"-a", "CSV"}, {"-b", "binary"}};
  for (const auto& file : files) {
    SCOPED_TRACE(file.option);
    std::string dir = MakeTempDir();
    std::string name = dir + "/run.out";
    EXPECT_EXIT(RunWithSmallFileLimit(file.option, name), testing::ExitedWithCode(1),
                std::string("^ERROR: Writing the ") + file.kind + " result file " + name +
                    " failed; the file is incomplete\n$");
    unlink(name.c_str());
    rmdir(dir.c_str());
  }
}

namespace {

// Runs "-n <reportSize>" with both result files in dir, a stop signal
// raised during firing `raiseAt` (firings 3k+1 to 3k+3 make replication
// k+1), with or without a trace sink. A firing after the one that raised
// the signal ends the process with status 99.
void RunStoppedAtFiring(const std::string& dir, const char* reportSize, int raiseAt, bool traced) {
  alarm(60);  // a run that does not stop fails the test instead of hanging it
  InstallStopSignalHandlers();
  std::unique_ptr<SimulatorClass> sim = MakeSimulator(
      {"-n", reportSize, "-a", dir + "/run.csv", "-b", dir + "/run.bin"});
  static TraceFile silent;
  if (traced) {
    sim->trace->addPVModel(sim->TheModel);
    sim->trace->AddTraceFile(&silent);
  }
  static int firings = 0;
  static int stopAt = 0;
  stopAt = raiseAt;
  OnMoveFiring = []() {
    if (++firings > stopAt) std::_Exit(99);
    if (firings == stopAt) raise(SIGTERM);
  };
  sim->Run();
  std::exit(0);
}

}  // namespace

// A stop signal ends the run before the next firing, also in the middle of
// a replication: the replication in progress is abandoned (no observation,
// no report of it), one whose last firing saw the signal is kept, and every
// report made is written, held ones (past the tenth report) too, with or
// without a pending partial report. Both files count exactly their
// observations, and the status is 128 + the signal number.
TEST(TerminatingRunDeathTest, AStopSignalEndsTheRunBeforeTheNextFiring) {
  const struct {
    const char* reportSize;
    int raiseAt;
    bool traced;
    int batches;
  } cases[] = {
      {"3", 14, false, 4},   // the 2nd firing of replication 5: a report of 3, then 1
      {"3", 14, true, 4},
      {"2", 15, false, 5},   // the last firing of replication 5: it is kept
      {"2", 71, false, 23},  // 11 reports, the 11th held, and 1 observation pending
      {"2", 74, true, 24},   // 12 reports, the 11th and 12th held
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("-n ") + c.reportSize + ", firing " + std::to_string(c.raiseAt) +
                 (c.traced ? ", traced" : ""));
    std::string dir = MakeTempDir();
    EXPECT_EXIT(RunStoppedAtFiring(dir, c.reportSize, c.raiseAt, c.traced),
                testing::ExitedWithCode(128 + SIGTERM), "");
    RunFiles f = ReadRunFiles(dir + "/run.csv", dir + "/run.bin");
    ASSERT_TRUE(f.binParsed);
    EXPECT_EQ(Observations(f, 1), std::vector<double>(static_cast<std::size_t>(c.batches), 3.0));
    EXPECT_NE(f.header.find(",BATCHES=" + std::to_string(c.batches) + ",,"), std::string::npos);
    std::vector<std::string> lines = Lines(f.csv);
    EXPECT_EQ(lines.size(), 2u + RunModelPVs * c.batches + 1);
    EXPECT_EQ(lines.back(), "#META_DATA,BATCHES=" + std::to_string(c.batches));
    unlink((dir + "/run.csv").c_str());
    unlink((dir + "/run.bin").c_str());
    rmdir(dir.c_str());
  }
}

// The whole program on the GPU study: -n 2 -N 5 gives three reports of 2, 2
// and 1 observations of each of the 12 variables, in both result files, and
// the closing lines come before the exit line.
TEST(TerminatingRun, GpusimReportsInBothResultFiles) {
  std::string dir = MakeTempDir();
  GpusimResult r = RunGpusim({"-n", "2", "-N", "5", "-a", "run.csv", "-b", "run.bin"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string bin = ReadFile(dir + "/run.bin");
  std::string csv = ReadFile(dir + "/run.csv");
  unlink((dir + "/run.csv").c_str());
  unlink((dir + "/run.bin").c_str());
  rmdir(dir.c_str());

  ASSERT_GE(bin.size(), 256u);
  EXPECT_EQ(bin.substr(0, 256), BinHeader("SEED=31415,RANDOMGEN=Lagged Fibonacci,BATCHES=5,,"));
  RunFiles f;
  ASSERT_TRUE(ParseRecords(bin.substr(256), f.records));
  const std::size_t counts[] = {2, 2, 1};
  ASSERT_EQ(f.records.size(), 3u);
  std::string lines;
  for (std::size_t k = 0; k < 3; k++) {
    const RunRecord& rec = f.records[k];
    ASSERT_EQ(rec.blocks.size(), 12u);
    EXPECT_EQ(rec.length, 9u + 7u * 12u + 8u * 12u * counts[k]);
    for (int pv = 0; pv < 12; pv++) {
      EXPECT_EQ(rec.blocks[pv].variable, pv);
      EXPECT_EQ(rec.blocks[pv].values.size(), counts[k]);
      for (double v : rec.blocks[pv].values) lines += std::to_string(pv) + "," + CsvValue(v) + "\n";
    }
  }
  EXPECT_EQ(csv,
            "#VARNEX_SIM_ASCII_FILE,VARNEX_VER=Version 2.5,FILE_VER=1,EXPERIMENTS=0,SEED=31415,"
            "RANDOMGEN=Lagged Fibonacci\n#FORMAT: (PV ID Number),(PV Value)\n" +
                lines + "#META_DATA,BATCHES=5\n");

  std::size_t fired = r.out.find("\nActions fired: 280\nCPU time (s): ");
  ASSERT_NE(fired, std::string::npos) << r.out;
  std::size_t exitLine = r.out.find("SIMULATOR::MAIN()-GOOD EXIT\n", fired);
  ASSERT_NE(exitLine, std::string::npos);
  EXPECT_EQ(r.out.find('\n', r.out.find("CPU time (s): ", fired)) + 1, exitLine);
}
