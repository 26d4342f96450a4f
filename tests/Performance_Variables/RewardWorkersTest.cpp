// Reward workers, name holders and performance variable nodes on their own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "TestRewardModel.h"
#include "Performance_Variables/ActionModelPairClass.h"
#include "Performance_Variables/ModelGroupClass.h"
#include "Performance_Variables/VarModelPairClass.h"

namespace {

// Registration only: no composed model is bound.
class BareNode : public PerformanceVariableNode {
 public:
  // CreateWorkerList is empty, so Initialize and the registration calls can be checked without a
  // composed model and without building any workers.
  void CreateWorkerList() override {}
};

// Builds a one-window interval-of-time variable named "bare" at time index 0, with no room for
// rate names; impulses sets how many impulse registrations it has room for.
void InitBare(BareNode& node, double start, double stop, int impulses = 0) {
  double s[1] = {start};
  double e[1] = {stop};
  node.Initialize("bare", INTERVAL_OF_TIME, 1, s, e, 0, impulses, 0, 0);
}

}  // namespace

// Each firing is worth 2 and the window is 1 to 2; the second Accumulate argument is the firing
// time that gets booked.
TEST(IntervalOfTimeImpulse, CountsFiringsInsideTheClosedWindow) {
  TestImpulse imp(2.0, 1);
  imp.Start = 1.0;
  imp.Stop = 2.0;
  EXPECT_EQ(imp.Accumulating, acc_later);
  EXPECT_FALSE(imp.TimeAveraged);
  for (double t : {0.5, 1.0, 1.5, 2.0, 2.5}) imp.Accumulate(99.0, t);  // new_time is not used
  // Only 1.0, 1.5 and 2.0 are booked, so both ends of the window count and 3 × 2 = 6; 0.5 and 2.5
  // add nothing.
  EXPECT_EQ(imp.Impulse, 6.0);
  EXPECT_EQ(imp.booked, (std::vector<double>{1.0, 1.5, 2.0}));
  EXPECT_EQ(imp.ImpulseSqr, 0.0);
  imp.Reset();
  EXPECT_EQ(imp.Impulse, 0.0);
  EXPECT_EQ(imp.Accumulating, acc_later);
}

// completeAccumulation divides only when TimeAveraged is set, and the divisor is the window
// clipped at the closing time.
TEST(IntervalOfTimeImpulse, TimeAveragedDividesByTheWindowUpToTheEnd) {
  TestImpulse imp(1.0, 1);
  imp.Start = 0.0;
  imp.Stop = 1.0;
  imp.Impulse = 3.0;
  imp.completeAccumulation(2.0);
  EXPECT_EQ(imp.Impulse, 3.0);  // not averaged
  imp.TimeAveraged = true;
  imp.completeAccumulation(2.0);
  EXPECT_EQ(imp.Impulse, 3.0);  // 3 / (min(2, 1) - 0)
  imp.Impulse = 3.0;
  // Closing at 0.5 clips the span to min(0.5, 1) - 0 = 0.5, so 3 / 0.5 = 6.
  imp.completeAccumulation(0.5);
  EXPECT_EQ(imp.Impulse, 6.0);
  // The test expects CurrentImpulse to leave Impulse at 1, the same as the constant value 1.0 this
  // worker was built with.
  imp.CurrentImpulse();
  EXPECT_EQ(imp.Impulse, 1.0);
}

// A window closed at or before its start has nothing to average over: the
// total stays as it is instead of turning infinite, NaN or negative.
TEST(IntervalOfTimeImpulse, TimeAveragingNeedsAPositiveSpan) {
  // Each case gives start, stop, closing time and the expected total after averaging a total of 3;
  // in the last case the span is min(2, 4) - 0 = 2, so 3 / 2 = 1.5.
  const struct {
    double start, stop, doneTime, expected;
  } cases[] = {
      {1.0, 1.0, 2.0, 3.0},   // empty window
      {1.0, 2.0, 1.0, 3.0},   // closed at its start
      {1.0, 2.0, 0.5, 3.0},   // closed before its start: no sign flip
      {2.0, 1.0, 3.0, 3.0},   // reversed window
      {0.0, 1.0, std::nan(""), 3.0},
      {0.0, 4.0, 2.0, 1.5},   // a positive span still averages
  };
  for (const auto& c : cases) {
    TestImpulse imp(1.0, 1);
    imp.TimeAveraged = true;
    imp.Start = c.start;
    imp.Stop = c.stop;
    imp.Impulse = 3.0;
    imp.completeAccumulation(c.doneTime);
    // The streamed text names the failing case, since the loop runs every case in one test.
    EXPECT_EQ(imp.Impulse, c.expected) << c.start << ".." << c.stop << " closed at " << c.doneTime;
  }
}

// A new impulse starts with -1 numbers and no name or model; a second DefineName replaces the name
// and both numbers, so only "second", 3 and 4 remain.
TEST(ImpulseNodeClass, ConstructionAndNaming) {
  TestImpulse imp(1.0, 1);
  EXPECT_EQ(imp.WorkerNumber, -1);
  EXPECT_EQ(imp.ImpulseNumber, -1);
  EXPECT_EQ(imp.id, -1);
  EXPECT_EQ(imp.Name, nullptr);
  EXPECT_EQ(imp.ContainingModel, nullptr);
  imp.DefineName("first", 1, 2);
  imp.DefineName("second", 3, 4);
  EXPECT_STREQ(imp.Name, "second");
  EXPECT_EQ(imp.ImpulseNumber, 3);
  EXPECT_EQ(imp.WorkerNumber, 4);
  EXPECT_EQ(imp.min(1.0, 2.0), 1.0);
  EXPECT_EQ(imp.max(1.0, 2.0), 2.0);
}

TEST(PerformanceVariableWorker, DefaultsResetAndCurrentReward) {
  // Built with no model-name slots, because only Reset, naming and the base CurrentReward are
  // used.
  TestRateWorker w(0);
  EXPECT_EQ(w.Number, -1);
  EXPECT_EQ(w.id, -1);
  w.DefineName("a", 1);
  w.DefineName("b", 2);  // renaming keeps only the new name
  EXPECT_STREQ(w.Name, "b");
  EXPECT_EQ(w.Number, 2);
  w.Reward = 3.0;
  w.RewardSqr = 9.0;
  w.Reset();
  EXPECT_EQ(w.Reward, 0.0);
  EXPECT_EQ(w.RewardSqr, 0.0);
  // The base CurrentReward only writes a notice to stderr; the exact text, newline included, is
  // compared.
  testing::internal::CaptureStderr();
  w.CurrentReward();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "!! Calling PerformanceVariableWorker::CurrentReward()\n");
  // The test itself frees the name array that DefineName gave the worker.
  delete[] w.Name;
}

TEST(NameHolders, PairsKeepTheirLastNamesAndGroupsCompareIdentity) {
  ActionModelPairClass action;
  EXPECT_EQ(action.ActionName, nullptr);
  action.SetPair("go", "A");
  action.SetPair("stay", "B");
  EXPECT_STREQ(action.ActionName, "stay");
  EXPECT_STREQ(action.ModelName, "B");

  VarModelPairClass var;
  var.SetPair("tokens", "A");
  EXPECT_STREQ(var.VarName, "tokens");
  EXPECT_STREQ(var.ModelName, "A");

  // a2 has the same name and start marking as a1, so the last check shows IsDependentOnModel
  // compares instances, not names.
  TestSAN a1("A", 1);
  TestSAN a2("A", 1);  // same name, another instance
  ModelGroupClass group;
  EXPECT_EQ(group.ModelList, nullptr);
  group.CreateModelList(2);
  group.SetModel(0, &a1);
  // Setting the same model in both slots still leaves two entries.
  group.SetModel(1, &a1);
  EXPECT_EQ(group.NumModels, 2);
  EXPECT_TRUE(group.IsDependentOnModel(&a1));
  EXPECT_FALSE(group.IsDependentOnModel(&a2));
}

TEST(PerformanceVariableNode, IdsFollowTheNeverResetCounter) {
  // the_id is shared by every node and never reset here, so the test reads its current value
  // first.
  int first = PerformanceVariableNode::the_id;
  BareNode a, b, c;
  EXPECT_EQ(a.id, -1);
  EXPECT_EQ(a.Start, -1.0);
  // Ids are handed out by Initialize in call order, not at construction, which is why id and Start
  // read -1 before it.
  InitBare(a, 0, 1);
  InitBare(b, 0, 1);
  InitBare(c, 0, 1);
  EXPECT_EQ(a.id, first);
  EXPECT_EQ(b.id, first + 1);
  EXPECT_EQ(c.id, first + 2);
  EXPECT_EQ(PerformanceVariableNode::the_id, first + 3);
}

TEST(PerformanceVariableNode, InitializeCopiesTheTimePoints) {
  BareNode node;
  double s[3] = {0.0, 2.0, 4.0};
  double e[3] = {1.0, 3.5, 5.0};
  // Time index 1 selects the second pair, so Start is 2.0, Stop is 3.5 and batchSize is their
  // span, 3.5 - 2.0 = 1.5.
  node.Initialize("three", INSTANT_OF_TIME, 3, s, e, 1, 0, 0, 0);
  s[1] = 100.0;  // the node keeps its own copy
  EXPECT_STREQ(node.Name, "three");
  EXPECT_EQ(node.GetRewardType(), INSTANT_OF_TIME);
  EXPECT_EQ(node.GetNumTimePoints(), 3);
  EXPECT_EQ(node.Start, 2.0);
  EXPECT_EQ(node.Stop, 3.5);
  EXPECT_EQ(node.batchSize, 1.5);
  EXPECT_EQ(node.GetStartTime(1), 2.0);
  EXPECT_EQ(node.GetStopTime(2), 5.0);
  EXPECT_EQ(node.Type, terminating);
}

TEST(PerformanceVariableNode, AddingOnePrototypeTwiceKeepsOneImpulse) {
  BareNode node;
  // There is room for two impulses, but one prototype registered twice takes a single slot, 0.
  InitBare(node, 0, 1, 2);
  TestImpulse proto(1.0, 2);
  TestImpulse other(1.0, 1);
  node.AddImpulse("go", "A", &proto);
  // The second call overwrites the action and model names in slot 0 and appends "B" to its model
  // names, giving "A", "B".
  node.AddImpulse("stay", "B", &proto);
  EXPECT_EQ(node.NumberOfImpulses, 1);
  EXPECT_EQ(node.GetImpulseNumber(&proto), 0);
  EXPECT_EQ(node.GetImpulseNumber(&other), -1);
  EXPECT_STREQ(node.ActionNamesList[0].ActionName, "stay");
  EXPECT_STREQ(node.ActionNamesList[0].ModelName, "B");
  ASSERT_EQ(node.NumberOfImpulseModelNames[0], 2);
  EXPECT_STREQ(node.ImpulseModelNamesList[0][0], "A");
  EXPECT_STREQ(node.ImpulseModelNamesList[0][1], "B");
  // A model name already listed for the impulse is not added again.
  node.AddImpulseModelDependency("A", &proto);  // already there
  EXPECT_EQ(node.NumberOfImpulseModelNames[0], 2);
  EXPECT_TRUE(node.IsDependentOnImpulseModel("B", 0));
  EXPECT_FALSE(node.IsDependentOnImpulseModel("C", 0));
}

TEST(PerformanceVariableNode, RateModelNamesAreKeptOnce) {
  BareNode node;
  double s[1] = {0.0};
  double e[1] = {1.0};
  // Every (variable, model) pair is kept, giving three variable names, while the model names A and
  // B are each kept once.
  node.Initialize("rate", INTERVAL_OF_TIME, 1, s, e, 0, 0, 2, 3);
  node.AddVariableDependency("x", "A");
  node.AddVariableDependency("y", "A");
  node.AddVariableDependency("x", "B");
  EXPECT_EQ(node.NumberOfVarNames, 3);
  EXPECT_EQ(node.NumberOfModelNames, 2);
  EXPECT_TRUE(node.IsDependentOnModel("B"));
  EXPECT_STREQ(node.VarNamesList[1].VarName, "y");
}

// The window is 0 to 1: it opens at the start time and stays open at exactly 1.
TEST(PerformanceVariableNode, WindowOpensAtStartAndClosesAfterStop) {
  BareNode node;
  InitBare(node, 0.0, 1.0);
  BaseActionClass none;
  node.Accumulate(-0.5, 0.0, &none);
  EXPECT_EQ(node.Accumulating, acc_later);
  node.Accumulate(0.0, 0.0, &none);
  EXPECT_EQ(node.Accumulating, acc_now);
  node.Accumulate(1.0, 0.0, &none);
  EXPECT_EQ(node.Accumulating, acc_now);  // 1 is not after the stop
  // The totals are set by hand so that any later change to them would show.
  node.TotalReward = 5.0;                 // anything the totalling adds to
  node.Accumulate(1.5, 0.0, &none);
  EXPECT_EQ(node.Accumulating, acc_done);
  EXPECT_EQ(node.TotalReward, 5.0);
  node.TotalReward = 7.0;
  node.Accumulate(2.0, 0.0, &none);
  node.EndAccumulate(2.0, 0.0, &none);
  EXPECT_EQ(node.TotalReward, 7.0);  // closed: nothing more changes
  // Reset returns the node to waiting with a zero total; a terminating node keeps its window.
  node.Reset();
  EXPECT_EQ(node.Accumulating, acc_later);
  EXPECT_EQ(node.TotalReward, 0.0);
  EXPECT_EQ(node.Start, 0.0);
  EXPECT_EQ(node.Stop, 1.0);
}

// A steady-state Reset moves the window forward by its own length: 10 to 15 becomes 15 to 20.
TEST(PerformanceVariableNode, SteadyStateResetMovesToTheNextBatch) {
  BareNode node;
  InitBare(node, 10.0, 15.0);
  node.Type = steady_state;
  node.Reset();
  EXPECT_EQ(node.Start, 15.0);
  EXPECT_EQ(node.Stop, 20.0);
}

// The workers test their own copy of the window: a steady-state batch moves
// theirs with the variable's (exactly: the variable's new values are copied),
// a terminating variable's Reset leaves every window where it was.
TEST(PerformanceVariableNode, SteadyStateResetMovesTheWorkersWindows) {
  // Both types run the same setup; only steady state is expected to move the window.
  for (PVType type : {steady_state, terminating}) {
    BareNode node;
    InitBare(node, 0.1, 0.4, 1);
    node.Type = type;
    TestImpulse proto(1.0, 1);
    node.AddImpulse("go", "A", &proto);
    TestImpulse w0(1.0, 1), w1(1.0, 1);
    ImpulseNodeClass* impulseWorkers[] = {&w0, &w1};
    node.ImpulseWorkersList[0] = impulseWorkers;
    node.NumberOfImpulseWorkers[0] = 2;
    TestRateWorker rate(0);
    node.NumberOfWorkers = 1;
    node.WorkerList = new PerformanceVariableWorker*[1]{&rate};
    // The workers get their windows by hand here, because BareNode builds no workers of its own.
    for (ImpulseNodeClass* w : impulseWorkers) {
      w->Start = node.Start;
      w->Stop = node.Stop;
    }
    rate.Start = node.Start;
    rate.Stop = node.Stop;
    // Fifty batches of 0.3 each add up rounding; EXPECT_EQ below compares the values exactly.
    for (int batch = 0; batch < 50; batch++) node.Reset();
    if (type == steady_state) {
      EXPECT_NE(node.Start, 0.1);
    }
    for (ImpulseNodeClass* w : impulseWorkers) {
      EXPECT_EQ(w->Start, node.Start);
      EXPECT_EQ(w->Stop, node.Stop);
    }
    EXPECT_EQ(rate.Start, node.Start);
    EXPECT_EQ(rate.Stop, node.Stop);
  }
}

// A dependency on a prototype that was never passed to AddImpulse ends the process with status 0,
// and the anchored pattern must match the whole message.
TEST(PerformanceVariableNodeDeathTest, DependencyOnAnImpulseNeverAddedEndsWithStatusZero) {
  BareNode node;
  InitBare(node, 0, 1, 1);
  TestImpulse proto(1.0, 1);
  EXPECT_EXIT(node.AddImpulseModelDependency("A", &proto), testing::ExitedWithCode(0),
              "^Model Dependency requested on undefined impulse\\.  Check code generator\\.  "
              "Error code GP0001\\.\n$");
}

// Each refusal exits with status 1, and the message starts with the variable's name.
TEST(PerformanceVariableNodeDeathTest, RegistrationsBeyondTheRoomAreRefused) {
  BareNode node;
  InitBare(node, 0, 1, 1);
  TestImpulse first(1.0, 1);
  TestImpulse second(1.0, 1);
  TestImpulse none(1.0, 0);
  node.AddImpulse("go", "A", &first);
  EXPECT_EXIT(node.AddImpulse("go", "B", &second), testing::ExitedWithCode(1),
              "bare: more impulses registered than the variable was initialised for");
  // first depends on one model and "A" already fills that slot, so "B" goes beyond it.
  EXPECT_EXIT(node.AddImpulseModelDependency("B", &first), testing::ExitedWithCode(1),
              "bare: an impulse names more submodels than its NumberOfModelDependencies");
  BareNode empty;
  InitBare(empty, 0, 1, 1);
  // none was built with zero model dependencies.
  EXPECT_EXIT(empty.AddImpulse("go", "A", &none), testing::ExitedWithCode(1),
              "bare: an impulse has no model dependency");
  // rate is never initialised, so it has no room for state variables.
  BareNode rate;
  EXPECT_EXIT(rate.AddVariableDependency("x", "A"), testing::ExitedWithCode(1),
              "more state variables registered");
  BareNode badTime;
  double s[1] = {0.0};
  // Time index 1 with only one time point lies outside the points given.
  EXPECT_EXIT(badTime.Initialize("t", INTERVAL_OF_TIME, 1, s, s, 1, 0, 0, 0),
              testing::ExitedWithCode(1), "t: time index outside its time points");
}
