// What the simulator object's constructor leaves for the run, on the run
// model's study: the variables of the run's kind, the actions' reactivation
// flags, the generator that -r chooses and its one seeding.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "BaseClasses/BaseActionClass.h"
#include "BaseClasses/DistributionDefinition.h"
#include "Performance_Variables/PVModel.h"
#include "Performance_Variables/PerformanceVariableNode.h"
#include "Platform/StopSignals.h"
#include "Simulator/GpusimProcess.h"
#include "Simulator/ResultFiles.h"
#include "Simulator/MersenneTwister.h"
#include "Simulator/Run/RunHarness.h"
#include "Simulator/Run/RunModel.h"
#include "Simulator/SimulatorClass.h"
#include "Simulator/Tausworthe.h"
#include "Study/StudyEntryPoints.h"

namespace {

std::unique_ptr<SimulatorClass> StartUp(const std::vector<std::string>& args) {
  testing::internal::CaptureStdout();
  std::unique_ptr<SimulatorClass> sim = MakeSimulator(args);
  testing::internal::GetCapturedStdout();
  return sim;
}

std::vector<double> Draws(RandomNumberGenerator& g) {
  std::vector<double> d;
  for (int i = 0; i < 5; i++) d.push_back(g.rnd());
  return d;
}

}  // namespace

// A variable of the other kind keeps out of the run: its window never
// closes and it books nothing, while the reward model's stop time, fixed
// when it was built, still ends each replication.
TEST(StartUp, OnlyTheVariablesOfTheRunsKindAccumulate) {
  PVModel* model = GenerateStudy()->GetPVModel(true);
  model->PerformanceVariableList[2]->Type = steady_state;  // "drained"
  RunFiles f = RunWithFiles({"-n", "3", "-N", "3"}, [](SimulatorClass& sim) {
    PerformanceVariableNode** pv = sim.TheModel->PerformanceVariableList;
    EXPECT_EQ(pv[2]->Stop, std::numeric_limits<double>::max());
    for (int i : {0, 1, 3}) EXPECT_EQ(pv[i]->Stop, 1.0) << i;
    EXPECT_EQ(sim.TheModel->Simulation_Stop_Time, 1.0);
  });
  ASSERT_TRUE(f.binParsed);
  ASSERT_EQ(f.records.size(), 1u);
  const std::vector<RunRecord::Block>& blocks = f.records[0].blocks;
  ASSERT_EQ(blocks.size(), 4u);
  EXPECT_EQ(blocks[1].values, (std::vector<double>{3.0, 3.0, 3.0}));  // firings
  EXPECT_EQ(blocks[2].values, (std::vector<double>{0.0, 0.0, 0.0}));  // drained: left out
}

// No action waits for reactivation when the run begins, whatever the model
// left in the flags.
TEST(StartUp, EveryActionsReactivationFlagIsCleared) {
  PVModel* model = GenerateStudy()->GetPVModel(true);
  BaseActionClass** actions = model->getActionList();
  for (int a = 0; a < model->getNumActions(); a++) actions[a]->Reactivation = true;
  std::unique_ptr<SimulatorClass> sim = StartUp({"-N", "1"});
  ASSERT_GT(sim->TheActionContainer->getNumItems(), 0);
  for (int a = 0; a < sim->TheActionContainer->getNumItems(); a++)
    EXPECT_FALSE(sim->ActionList[a]->Reactivation) << sim->ActionList[a]->ActionName;
}

// -r 1 and -r 2 replace the process-wide generator before the one seeding;
// -r 0 keeps the generator already there. A seed of 0 seeds with 31415.
TEST(StartUp, GeneratorChosenThenSeededOnce) {
  struct Case {
    std::vector<std::string> args;
    int kind;
    vulong seed;
  };
  const Case cases[] = {
      {{"-r", "1", "-s", "77"}, 1, 77},
      {{"-r", "2", "-s", "0"}, 2, 31415},
      {{"-r", "2"}, 2, 31415},
      {{"-r", "2", "-s", "4294967295"}, 2, 4294967295u},
      {{"-r", "0", "-s", "5"}, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1] + (c.args.size() > 2 ? " -s " + c.args[3] : ""));
    RandomNumberGenerator* before = TheDistribution->RNG;
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-N", "1"});
    std::unique_ptr<SimulatorClass> sim = StartUp(args);
    RandomNumberGenerator* rng = TheDistribution->RNG;
    std::unique_ptr<RandomNumberGenerator> fresh;
    if (c.kind == 1) {
      EXPECT_NE(dynamic_cast<Tausworthe*>(rng), nullptr);
      fresh.reset(new Tausworthe());
    } else if (c.kind == 2) {
      EXPECT_NE(dynamic_cast<MersenneTwister*>(rng), nullptr);
      fresh.reset(new MersenneTwister());
    } else {
      EXPECT_EQ(rng, before);
      continue;  // a lagged Fibonacci generator re-seeded in one process keeps its read index
    }
    fresh->srnd(c.seed);
    EXPECT_EQ(Draws(*rng), Draws(*fresh));
    sim.reset();
  }
}

namespace {

// The output whose open raises a stop signal (see RaiseStopAtItsOpen).
std::string StopAtOpenOf;

void RaiseStopAtItsOpen(const char* name) {
  if (StopAtOpenOf == name) raise(SIGTERM);
}

}  // namespace

// A file written in place (here: one with another hard link) loses nothing
// to a stop signal that comes while the start-up opens its outputs: right
// after its own open, or at the open of a second such file after it. Every
// output keeps its old contents byte for byte, under both names, no
// temporary file is left, and the status is 128 + the signal.
TEST(StartUpDeathTest, AStopAtTheOpensLeavesFilesWrittenInPlaceAsTheyWere) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* stopAt;
  } cases[] = {
      {"-a in place, stop at its open", {"-a", "k.csv", "-b", "s.bin"}, "k.csv"},
      {"-a and -b in place, stop at the second", {"-a", "k.csv", "-b", "k.bin"}, "k.bin"},
      {"the trace file in place", {"-m", "-f", "t", "-a", "s.csv"}, "t.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string dir = MakeTempDir();
    // k.* and t.txt have a second name (written in place); s.* do not.
    const std::vector<std::string> earlier = {"k.csv", "k.bin", "t.txt", "s.csv", "s.bin"};
    for (const std::string& name : earlier) {
      std::ofstream(dir + "/" + name) << "earlier " << name << "\n";
      if (name[0] != 's') {
        ASSERT_EQ(link((dir + "/" + name).c_str(), (dir + "/" + name + ".2").c_str()), 0);
      }
    }
    std::vector<std::string> before = NamesIn(dir);
    std::vector<std::string> args = {"-N", "2"};
    for (const std::string& a : c.args)
      args.push_back(a[0] == '-' ? a : dir + "/" + a);
    StopAtOpenOf = dir + "/" + c.stopAt;
    auto run = [&args]() {
      InstallStopSignalHandlers();
      StartUpFiles::AfterOpen = RaiseStopAtItsOpen;
      std::unique_ptr<SimulatorClass> sim = MakeSimulator(args);
      std::exit(0);  // the start-up went on: not expected
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(128 + SIGTERM), "");
    EXPECT_EQ(NamesIn(dir), before);
    for (const std::string& name : earlier) {
      EXPECT_EQ(ReadFile(dir + "/" + name), "earlier " + name + "\n") << name;
      if (name[0] != 's') {
        EXPECT_EQ(ReadFile(dir + "/" + name + ".2"), "earlier " + name + "\n");
      }
    }
    for (const std::string& name : NamesIn(dir)) std::remove((dir + "/" + name).c_str());
    rmdir(dir.c_str());
  }
}
