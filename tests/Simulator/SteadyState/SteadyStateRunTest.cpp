// The steady-state run on a small model of its own (SteadyModel): batch
// boundaries per variable, warm-up, reports of each variable's own count,
// the -N rule, the absorbing state, the run without steady-state variable,
// and the start-up refusal of windows that cannot move.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "BaseClasses/TraceFile.h"
#include "BaseClasses/TraceFileContainer.h"
#include "BaseClasses/TraceFileVarnex.h"
#include "Performance_Variables/PVModel.h"
#include "Platform/StopSignals.h"
#include "Simulator/DataPacket.h"
#include "Simulator/GpusimProcess.h"
#include "Simulator/Run/RunHarness.h"
#include "Simulator/SimulatorClass.h"
#include "Simulator/SteadyState/SteadyModel.h"

namespace {

const std::string AbsorbingLine =
    "Simulator encountered an absorbing state and is unable to proceed.  Terminating run.\n";

// Firings at 0.5, 1.5, 2.5, ...
void HalfPastEvery(int fuel) {
  Config().fuel = fuel;
  Config().delays = {0.5, 1.0};
}

SteadyVariable Steady(const char* name, double start, double stop, double perFiring,
                      double perTime) {
  return {name, steady_state, start, stop, perFiring, perTime};
}

// Every observation of variable pv, in order, from the binary file.
std::vector<double> Observations(const RunFiles& f, int pv) {
  std::vector<double> all;
  for (const RunRecord& r : f.records)
    for (const RunRecord::Block& b : r.blocks)
      if (b.variable == pv) all.insert(all.end(), b.values.begin(), b.values.end());
  return all;
}

// Report k's observations per variable (a variable without any has none).
std::map<int, std::vector<double>> Report(const RunFiles& f, std::size_t k) {
  std::map<int, std::vector<double>> report;
  for (const RunRecord::Block& b : f.records.at(k).blocks) report[b.variable] = b.values;
  return report;
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
  return n;
}

std::string MetaLine(const std::string& csv) {
  std::size_t at = csv.find("#META_DATA,");
  return at == std::string::npos ? "" : csv.substr(at);
}

// Counts batch boundaries; may stop the run at one of them.
class BatchSink : public TraceFile {
 public:
  void newBatch() override {
    batches++;
    if (batches == stopAt && sim != nullptr) sim->SimControl = 2;
  }
  int batches = 0;
  int stopAt = -1;
  SimulatorClass* sim = nullptr;
};

}  // namespace

// A window that starts after time 0 first passes its start without an
// observation (at 5); the first observation comes at 10 and holds the
// firings from 5 to 9 (the firing at 10 comes after the boundary test).
TEST(SteadyStateRun, WarmUpThenOneObservationPerBatch) {
  Config().fuel = 30;
  Config().delays = {1.0};
  Config().variables = {Steady("late", 5.0, 10.0, 0.0, 1.0)};  // worth its firing time
  BatchSink sink;
  RunFiles f = RunWithFiles({"-t", "0", "-N", "3"}, [&](SimulatorClass& sim) {
    sim.trace->addPVModel(sim.TheModel);
    sim.trace->AddTraceFile(&sink);
  });
  ASSERT_TRUE(f.binParsed);
  EXPECT_EQ(Observations(f, 0), (std::vector<double>{35.0, 60.0, 85.0}));
  EXPECT_EQ(sink.batches, 1 + 4);  // the start, then 5, 10, 15, 20
  EXPECT_EQ(ActionsFired(f.out), 20);
  EXPECT_EQ(MetaLine(f.csv), "#META_DATA,BATCHES=3\n");
}

// The impulse workers' windows move with their variable's: one firing per
// batch is one observation per batch, and the firing of the first batch is
// not counted again in the second.
TEST(SteadyStateRun, EveryBatchCountsItsOwnFirings) {
  HalfPastEvery(10);
  Config().variables = {Steady("count", 0.0, 1.0, 1.0, 0.0)};
  RunFiles f = RunWithFiles({"-t", "0", "-N", "3"});
  ASSERT_TRUE(f.binParsed);
  EXPECT_EQ(Observations(f, 0), (std::vector<double>{1.0, 1.0, 1.0}));
  EXPECT_EQ(ActionsFired(f.out), 4);  // the run ends one step after the third batch
}

// Batch sizes 1 and 2 with one observation per report: at time 2 both
// windows end, and the variable higher in the heap (the one that was there
// first) records first, so it sends the first report before the other adds
// to it. -N 2 ends the run one step after the slower variable's second
// batch; BATCHES is that least count.
TEST(SteadyStateRun, EqualBoundariesInHeapOrderAndTheLimit) {
  HalfPastEvery(20);
  Config().variables = {Steady("fast", 0.0, 1.0, 0.0, 1.0), Steady("slow", 0.0, 2.0, 0.0, 1.0)};
  RunFiles f = RunWithFiles({"-t", "0", "-n", "1", "-N", "2"});
  ASSERT_TRUE(f.binParsed);
  ASSERT_EQ(f.records.size(), 4u);
  using R = std::map<int, std::vector<double>>;
  EXPECT_EQ(Report(f, 0), (R{{0, {0.5}}}));
  EXPECT_EQ(Report(f, 1), (R{{0, {1.5}}, {1, {2.0}}}));
  EXPECT_EQ(Report(f, 2), (R{{0, {2.5}}}));
  EXPECT_EQ(Report(f, 3), (R{{0, {3.5}}, {1, {6.0}}}));  // the final report
  EXPECT_EQ(ActionsFired(f.out), 5);
  EXPECT_EQ(f.batchRuns, 2);
  EXPECT_EQ(MetaLine(f.csv), "#META_DATA,BATCHES=2\n");
  EXPECT_NE(f.header.find(",BATCHES=2,,"), std::string::npos) << f.header;
  EXPECT_EQ(Count(f.out, AbsorbingLine), 0);
}

// Batch sizes 1, 2 and 3 with one observation per report. At 2 the
// variable of size 2 moves its boundary to 4 and sinks below the two equal
// boundaries at 3; of those, the one in the heap's left slot (size 1) rises
// and closes first at 3: its full report goes out before the variable of
// size 3 records its first batch, which goes into the last report.
TEST(SteadyStateRun, EqualBoundariesBelowAMovedOneCloseLeftFirst) {
  HalfPastEvery(4);
  Config().variables = {Steady("one", 0.0, 1.0, 0.0, 1.0), Steady("two", 0.0, 2.0, 0.0, 1.0),
                        Steady("three", 0.0, 3.0, 0.0, 1.0)};
  RunFiles f = RunWithFiles({"-t", "0", "-n", "1"});
  ASSERT_TRUE(f.binParsed);
  ASSERT_EQ(f.records.size(), 3u);
  using R = std::map<int, std::vector<double>>;
  EXPECT_EQ(Report(f, 0), (R{{0, {0.5}}}));
  EXPECT_EQ(Report(f, 1), (R{{0, {1.5}}, {1, {2.0}}}));
  EXPECT_EQ(Report(f, 2), (R{{0, {2.5}}, {2, {4.5}}}));
}

// With -n 2 and batch sizes 1 and 3, a report goes out when a variable
// holding two observations completes another batch, and carries each
// variable's own count.
TEST(SteadyStateRun, ReportsCarryEachVariablesOwnCount) {
  HalfPastEvery(20);
  Config().variables = {Steady("fast", 0.0, 1.0, 0.0, 1.0), Steady("slow", 0.0, 3.0, 0.0, 1.0)};
  RunFiles f = RunWithFiles({"-t", "0", "-n", "2", "-N", "2"});
  ASSERT_TRUE(f.binParsed);
  using R = std::map<int, std::vector<double>>;
  ASSERT_EQ(f.records.size(), 3u);
  EXPECT_EQ(Report(f, 0), (R{{0, {0.5, 1.5}}}));
  EXPECT_EQ(Report(f, 1), (R{{0, {2.5, 3.5}}, {1, {4.5}}}));
  EXPECT_EQ(Report(f, 2), (R{{0, {4.5, 5.5}}, {1, {13.5}}}));
  // The CSV file lists the same observations, variable by variable.
  EXPECT_NE(f.csv.find("\n0,0.5\n0,1.5\n0,2.5\n0,3.5\n1,4.5\n0,4.5\n0,5.5\n1,13.5\n#META_DATA,BATCHES=2\n"),
            std::string::npos)
      << f.csv;
}

// A state with no enabled activity ends the run: the line on standard
// output (directly, and once more through the level-0 trace message) and a
// final report of what the batches so far recorded.
TEST(SteadyStateRun, AbsorbingStateEndsTheRunWithItsLastReport) {
  HalfPastEvery(3);
  Config().variables = {Steady("count", 0.0, 1.0, 1.0, 0.0)};
  RunFiles f = RunWithFiles({"-t", "0"});
  ASSERT_TRUE(f.binParsed);
  EXPECT_EQ(Count(f.out, AbsorbingLine), 2) << f.out;
  EXPECT_EQ(Observations(f, 0), (std::vector<double>{1.0, 1.0}));
  EXPECT_EQ(ActionsFired(f.out), 3);
  EXPECT_EQ(f.simControl, 2);
  EXPECT_EQ(MetaLine(f.csv), "#META_DATA,BATCHES=2\n");
}

// Far out in time (from 2^53 on, where doubles are 2 apart) one more than a
// window's end is that end again: the batch is still closed with its total.
// Batches of 4 from 2^53 (warm-up), firings at 2^53 + 2, + 10, + 18, + 26.
TEST(SteadyStateRun, BatchesFarOutInTimeKeepTheirTotals) {
  const double two53 = 9007199254740992.0;
  Config().fuel = 10;
  Config().delays = {two53 + 2.0, 8.0};
  Config().variables = {Steady("far", two53, two53 + 4.0, 1.0, 0.0)};
  RunFiles f = RunWithFiles({"-t", "0", "-N", "5"});
  ASSERT_TRUE(f.binParsed);
  // The boundaries at + 20 and + 24 both close before the firing at + 26.
  EXPECT_EQ(Observations(f, 0), (std::vector<double>{1.0, 0.0, 1.0, 0.0, 1.0, 0.0}));
  EXPECT_EQ(ActionsFired(f.out), 4);
  EXPECT_EQ(MetaLine(f.csv), "#META_DATA,BATCHES=6\n");
}

// No event at all: the run ends before its first step, with a report of no
// observation; its stopwatch was still started.
TEST(SteadyStateRun, NoEventAtTheStart) {
  HalfPastEvery(0);
  Config().variables = {Steady("count", 0.0, 1.0, 1.0, 0.0)};
  bool timer = false;
  RunFiles f = RunWithFiles({"-t", "0", "-N", "2"}, nullptr,
                            [&](SimulatorClass& sim) { timer = sim._cpuTimer != nullptr; });
  EXPECT_TRUE(timer);
  EXPECT_EQ(ActionsFired(f.out), 0);
  EXPECT_EQ(Count(f.out, "\nCPU time (s): "), 1) << f.out;
  EXPECT_EQ(Count(f.out, AbsorbingLine), 0);
  ASSERT_TRUE(f.binParsed);
  ASSERT_EQ(f.records.size(), 1u);
  EXPECT_TRUE(f.records[0].blocks.empty());
  EXPECT_EQ(MetaLine(f.csv), "#META_DATA,BATCHES=0\n");
}

// A run kind with none of its variables selects none: nothing is
// accumulated, whichever kind the other variables are.
TEST(SteadyStateRun, AnEmptySelectionSelectsNothing) {
  struct Case {
    const char* runKind;
    PVType variablesKind;
  } cases[] = {{"0", terminating}, {"1", steady_state}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("-t ") + c.runKind);
    HalfPastEvery(4);
    Config().variables = {{"a", c.variablesKind, 0.0, 1.0, 1.0, 0.0},
                          {"b", c.variablesKind, 0.0, 3.0, 1.0, 0.0}};
    std::vector<double> totals;
    RunFiles f = RunWithFiles(
        {"-t", c.runKind, "-N", "2"},
        [](SimulatorClass& sim) { EXPECT_TRUE(sim.TheModel->RelevantNodes.empty()); },
        [&](SimulatorClass& sim) {
          for (int j = 0; j < 2; j++) totals.push_back(sim.TheModel->PerformanceVariableList[j]->TotalReward);
        });
    EXPECT_EQ(totals, (std::vector<double>{0.0, 0.0}));
    ASSERT_TRUE(f.binParsed);
    for (int pv = 0; pv < 2; pv++)
      for (double v : Observations(f, pv)) EXPECT_EQ(v, 0.0) << pv;
  }
}

// Without a steady-state variable the run follows its trajectory to the
// absorbing state, reports no observation, and says at start-up that -N
// cannot end it.
TEST(SteadyStateRun, NoSteadyStateVariable) {
  HalfPastEvery(5);
  Config().variables = {{"a", terminating, 0.0, 1.0, 1.0, 0.0}};
  testing::internal::CaptureStderr();
  RunFiles f = RunWithFiles({"-t", "0", "-N", "2"});
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "WARNING: The model has no steady-state performance variable, so -N cannot end the run: "
            "it ends only at an absorbing state or when stopped\n");
  EXPECT_EQ(ActionsFired(f.out), 5);
  EXPECT_EQ(Count(f.out, AbsorbingLine), 2);
  ASSERT_TRUE(f.binParsed);
  ASSERT_EQ(f.records.size(), 1u);
  EXPECT_TRUE(f.records[0].blocks.empty());
  EXPECT_EQ(MetaLine(f.csv), "#META_DATA,BATCHES=0\n");
}

// One event far ahead closes a hundred batches of the fast variable at once
// while -N 2 is about the slow one: only -n bounds what a report holds.
TEST(SteadyStateRun, PacketsHoldEveryObservationOfAReport) {
  Config().fuel = 5;
  Config().delays = {0.5, 10.0, 100.0};  // firings at 0.5, 10.5, 110.5
  Config().variables = {Steady("fast", 0.0, 1.0, 0.0, 1.0), Steady("slow", 0.0, 50.0, 0.0, 1.0)};
  int slots = 0;
  RunFiles f = RunWithFiles({"-t", "0", "-n", "5", "-N", "2"}, nullptr, [&](SimulatorClass& sim) {
    slots = sim.CurPacket->GetMaxNumReports();
  });
  EXPECT_EQ(slots, 5);
  ASSERT_TRUE(f.binParsed);
  for (const RunRecord& r : f.records)
    for (const RunRecord::Block& b : r.blocks) EXPECT_LE(b.values.size(), 5u);
  std::vector<double> fast(110, 0.0);
  fast[0] = 0.5;
  fast[10] = 10.5;
  EXPECT_EQ(Observations(f, 0), fast);
  EXPECT_EQ(Observations(f, 1), (std::vector<double>{11.0, 0.0}));
  EXPECT_EQ(ActionsFired(f.out), 3);
  EXPECT_EQ(MetaLine(f.csv), "#META_DATA,BATCHES=2\n");
}

// A run stopped from outside (as by the manager's quit) at a batch boundary
// still writes every batch it has closed: the boundaries that the event
// about to fire has passed all close, each full report goes to the result
// files, and the final report carries the rest; nothing is written past a
// packet, whichever the fast variable's place in it.
TEST(SteadyStateRun, AStoppedRunWritesEveryClosedBatch) {
  for (int fastVariable : {0, 1}) {
    SCOPED_TRACE("fast variable " + std::to_string(fastVariable));
    Config().fuel = 5;
    Config().delays = {0.5, 10.0};  // firings at 0.5 and 10.5
    SteadyVariable fast = Steady("fast", 0.0, 1.0, 1.0, 1.0);
    SteadyVariable idle = Steady("idle", 0.0, 1000.0, 0.0, 0.0);
    Config().variables = (fastVariable == 0) ? std::vector<SteadyVariable>{fast, idle}
                                             : std::vector<SteadyVariable>{idle, fast};
    BatchSink sink;
    sink.stopAt = 3;  // the start, then the boundaries at 1 and 2
    RunFiles f = RunWithFiles({"-t", "0", "-n", "1"}, [&](SimulatorClass& sim) {
      sink.sim = &sim;
      sim.trace->addPVModel(sim.TheModel);
      sim.trace->AddTraceFile(&sink);
    });
    EXPECT_EQ(sink.batches, 1 + 10);  // every boundary up to 10 still closed
    ASSERT_TRUE(f.binParsed);
    ASSERT_EQ(f.records.size(), 10u);  // one batch of the fast variable each
    std::vector<double> expected(10, 0.0);
    expected[0] = 1.5;
    EXPECT_EQ(Observations(f, fastVariable), expected);
    EXPECT_EQ(Observations(f, 1 - fastVariable), std::vector<double>{});
    EXPECT_EQ(ActionsFired(f.out), 2);
  }
}

namespace {

// Start-up only, with result files in `dir`.
void StartUpWithFiles(const std::string& dir) {
  std::unique_ptr<SimulatorClass> sim =
      MakeSimulator({"-t", "0", "-a", dir + "/x.csv", "-b", dir + "/x.bin"});
  sim->Run();
  std::exit(0);
}

}  // namespace

// A window whose length is not a positive finite number, or too small to
// move its end, would close the same batch for ever: refused before any
// file is made.
TEST(SteadyStateRunDeathTest, WindowsThatCannotMoveAreRefused) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double start, stop;
    const char* length;
  } cases[] = {
      {1.0, 1.0, "0"},
      {2.0, 1.0, "-1"},
      {0.0, inf, "inf"},
      {std::nan(""), 1.0, "nan"},
      {9007199254740991.0, 9007199254740992.0, "1"},  // 2^53 + 1 is 2^53
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    Config().fuel = 3;
    Config().delays = {1.0};
    Config().variables = {Steady("ok", 0.0, 1.0, 1.0, 0.0), Steady("w", c.start, c.stop, 1.0, 0.0)};
    std::string dir = MakeTempDir();
    EXPECT_EXIT(StartUpWithFiles(dir), testing::ExitedWithCode(1),
                std::string("^ERROR: Steady-state performance variable w has the batch window .* \\(length ") +
                    c.length + "\\), which cannot move from batch to batch\n$");
    EXPECT_NE(access((dir + "/x.csv").c_str(), F_OK), 0);
    EXPECT_NE(access((dir + "/x.bin").c_str(), F_OK), 0);
    rmdir(dir.c_str());
  }
}

namespace {

class RecordingSink : public TraceFile {
 public:
  std::string calls;
  void printInitialState(BaseModelClass*) override { calls += 'I'; }
  void printState(PVModel*) override { calls += 'S'; }
  void printFireAction(BaseActionClass*, double) override { calls += 'F'; }
  void newBatch() override { calls += 'N'; }
  void printFooter() override { calls += 'T'; }
};

}  // namespace

// A batch mark opens the run and marks every boundary (tested before the
// firing of its time); the initial state is traced above level 0, the state
// after each firing above level 2.
TEST(SteadyStateRun, TraceCallsOfTheLoop) {
  const struct {
    int level;
    std::string calls;
  } cases[] = {
      {0, "N" "F" "NF" "NF" "T"},
      {1, "NI" "F" "NF" "NF" "T"},
      {2, "NI" "F" "NF" "NF" "T"},
      {3, "NI" "FS" "NFS" "NFS" "T"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    HalfPastEvery(3);
    Config().variables = {Steady("count", 0.0, 1.0, 1.0, 0.0)};
    RecordingSink sink;
    RunWithFiles({"-t", "0"}, [&](SimulatorClass& sim) {
      sim.trace->addPVModel(sim.TheModel);
      sim.trace->AddTraceFile(&sink);
      sim.trace->setTraceLevel(c.level);
    });
    EXPECT_EQ(sink.calls, c.calls);
  }
}

// A window that moves at first but whose end later grows too large for its
// length to change it ends the run: its line on standard error, the reports
// so far written with the closing line, status 1.
TEST(SteadyStateRunDeathTest, AWindowThatStopsMovingEndsTheRun) {
  const double two53 = 9007199254740992.0;
  Config().fuel = 3;
  Config().delays = {two53 + 10.0};
  // Windows [2^53-2, 2^53-1] (warm-up), [2^53-1, 2^53], then 2^53 + 1 == 2^53.
  Config().variables = {Steady("far", two53 - 2.0, two53 - 1.0, 1.0, 0.0)};
  std::string dir = MakeTempDir();
  EXPECT_EXIT(StartUpWithFiles(dir), testing::ExitedWithCode(1),
              "ERROR: The batch window of steady-state performance variable far no longer moves at "
              "time 9.0072e\\+15; the run ends here\n");
  EXPECT_EQ(ReadFile(dir + "/x.csv"),
            "#VARNEX_SIM_ASCII_FILE,VARNEX_VER=Version 2.5,FILE_VER=1,EXPERIMENTS=0,SEED=31415,"
            "RANDOMGEN=Lagged Fibonacci\n#FORMAT: (PV ID Number),(PV Value)\n0,0.0\n0,0.0\n"
            "#META_DATA,BATCHES=2\n");
  std::remove((dir + "/x.csv").c_str());
  std::remove((dir + "/x.bin").c_str());
  rmdir(dir.c_str());
}

namespace {

// Sends the process a signal at a given batch mark or firing.
class SignalSink : public TraceFile {
 public:
  void newBatch() override {
    if (++marks == at) raise(sig);
  }
  void printFireAction(BaseActionClass*, double) override {
    if (++firings == atFiring) raise(sig);
  }
  int marks = 0;
  int at = 0;
  int firings = 0;
  int atFiring = 0;
  int sig = SIGTERM;
};

// Runs "gpusim <args> -a dir/x.csv -b dir/x.bin" with the stop signals
// handled and `sink` added to the trace, standard output going to
// dir/out.txt, and ends the process with the run's status.
void RunWithSink(const std::string& dir, std::vector<std::string> args, TraceFile& sink) {
  InstallStopSignalHandlers();
  if (std::freopen((dir + "/out.txt").c_str(), "w", stdout) == nullptr) std::exit(2);
  args.insert(args.end(), {"-a", dir + "/x.csv", "-b", dir + "/x.bin"});
  std::unique_ptr<SimulatorClass> sim = MakeSimulator(args);
  sim->trace->addPVModel(sim->TheModel);
  sim->trace->AddTraceFile(&sink);
  sim->Run();
  std::exit(0);
}

void RemoveRunFiles(const std::string& dir) {
  for (const char* name : {"/out.txt", "/x.csv", "/x.bin"}) std::remove((dir + name).c_str());
  rmdir(dir.c_str());
}

}  // namespace

// A stop signal ends a steady-state run at the batch boundary where it is
// seen, before the next firing: the final report holds every batch closed,
// the result files are complete and the status is 128 + the signal number.
// Here (firings at 1, 2, 3, ..., each after the boundaries of its time)
// the signal comes at the 8th mark: the start, then the boundaries of two
// variables with batches of 1 and 3 at 1, 2, 3, 3, 4, 5 and 6; the other
// boundary at 6 is still closed, and the event at 6 does not fire. The run
// would otherwise go on for a thousand firings.
TEST(SteadyStateRunDeathTest, AStopSignalEndsTheRunAtABatchBoundary) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    Config().fuel = 1000;
    Config().delays = {1.0};
    Config().variables = {Steady("fast", 0.0, 1.0, 1.0, 0.0), Steady("slow", 0.0, 3.0, 1.0, 0.0)};
    std::string dir = MakeTempDir();
    SignalSink sink;
    sink.at = 8;
    sink.sig = sig;
    EXPECT_EXIT(RunWithSink(dir, {"-t", "0", "-n", "2"}, sink), testing::ExitedWithCode(128 + sig), "");
    RunFiles f = ReadRunFiles(dir + "/x.csv", dir + "/x.bin");
    ASSERT_TRUE(f.binParsed);
    // Fast closed 6 batches, slow 2: every one is in the files.
    EXPECT_EQ(Observations(f, 0), (std::vector<double>{0.0, 1.0, 1.0, 1.0, 1.0, 1.0}));
    EXPECT_EQ(Observations(f, 1), (std::vector<double>{2.0, 3.0}));
    EXPECT_EQ(MetaLine(f.csv), "#META_DATA,BATCHES=2\n");
    EXPECT_NE(f.header.find(",BATCHES=2,,"), std::string::npos);
    // The firings at 1 to 5, none after the stop.
    std::string out = ReadFile(dir + "/out.txt");
    EXPECT_EQ(ActionsFired(out), 5) << out;
    RemoveRunFiles(dir);
  }
}

// Without a steady-state variable no batch boundary comes: the stop is
// looked for before every firing. A stop signal during the 5th of a
// thousand firings ends the run there, with complete files (no observation,
// so no record either) and status 128 + the signal number.
TEST(SteadyStateRunDeathTest, WithoutSteadyStateVariablesAStopSignalEndsTheRunAtTheNextStep) {
  Config().fuel = 1000;
  Config().delays = {1.0};
  Config().variables = {{"a", terminating, 0.0, 1.0, 1.0, 0.0}};
  std::string dir = MakeTempDir();
  SignalSink sink;
  sink.atFiring = 5;
  EXPECT_EXIT(RunWithSink(dir, {"-t", "0"}, sink), testing::ExitedWithCode(128 + SIGTERM), "");
  std::string out = ReadFile(dir + "/out.txt");
  EXPECT_EQ(ActionsFired(out), 5) << out;
  EXPECT_EQ(Count(out, AbsorbingLine), 0) << out;
  RunFiles f = ReadRunFiles(dir + "/x.csv", dir + "/x.bin");
  EXPECT_EQ(MetaLine(f.csv), "#META_DATA,BATCHES=0\n");
  ASSERT_TRUE(f.binParsed);
  EXPECT_TRUE(f.records.empty());
  RemoveRunFiles(dir);
}

namespace {

// A stream buffer that takes `lines` lines and fails at the first character
// after them, as a trace on a full disk does.
class LinesThenFull : public std::streambuf {
 public:
  explicit LinesThenFull(int lines) : left(lines) {}

 protected:
  int_type overflow(int_type c) override {
    if (left == 0) return traits_type::eof();
    if (c == '\n') left--;
    return c;
  }

 private:
  int left;
};

}  // namespace

// The next event lies ten million batches ahead: a stop signal, or a trace
// that stops taking lines, at a boundary ends the run there. The other
// boundary of the same time is still closed (two variables with batches of
// 1 close theirs at 1, 2, 3, ...; the 6th mark is the first boundary at 3),
// no later one is, and both result files hold exactly the batches closed.
TEST(SteadyStateRunDeathTest, AStopEndsTheRunAtTheBoundaryWhereItIsSeen) {
  const struct {
    const char* what;
    bool signal;  // else the trace fails
    int status;
    const char* err;
  } cases[] = {
      {"SIGTERM", true, 128 + SIGTERM, ""},
      {"trace write failure", false, 1,
       "^ERROR: Writing the trace to standard output failed; the trace is incomplete\n$"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Config().fuel = 5;
    Config().delays = {0.5, 1e7};  // firings at 0.5 and 1e7 + 0.5
    Config().variables = {Steady("a", 0.0, 1.0, 1.0, 0.0), Steady("b", 0.0, 1.0, 1.0, 0.0)};
    std::string dir = MakeTempDir();
    auto run = [&dir, &c]() {
      alarm(60);  // a run that does not stop fails the test instead of hanging it
      InstallStopSignalHandlers();
      std::unique_ptr<SimulatorClass> sim =
          MakeSimulator({"-t", "0", "-a", dir + "/x.csv", "-b", dir + "/x.bin"});
      sim->trace->addPVModel(sim->TheModel);
      sim->trace->setTraceLevel(0);
      SignalSink marks;
      LinesThenFull full(5);
      std::ostream out(&full);
      if (c.signal) {
        marks.at = 6;
        sim->trace->AddTraceFile(&marks);
      } else {
        sim->traceVarnex = new TraceFileVarnex(&out);  // one line per mark
        sim->trace->AddTraceFile(sim->traceVarnex);
      }
      sim->Run();
      std::exit(0);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(c.status), c.err);
    RunFiles f = ReadRunFiles(dir + "/x.csv", dir + "/x.bin");
    ASSERT_TRUE(f.binParsed);
    EXPECT_EQ(Observations(f, 0), (std::vector<double>{1.0, 0.0, 0.0}));
    EXPECT_EQ(Observations(f, 1), (std::vector<double>{1.0, 0.0, 0.0}));
    EXPECT_EQ(MetaLine(f.csv), "#META_DATA,BATCHES=3\n");
    EXPECT_NE(f.header.find(",BATCHES=3,,"), std::string::npos);
    RemoveRunFiles(dir);
  }
}
