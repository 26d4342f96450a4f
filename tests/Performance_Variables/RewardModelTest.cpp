// The reward model on a hand-built Join of small SANs: construction order,
// binding by (submodel, action) name per instance, worker tuples, booking
// one event late, the extended state vector and the binding faults.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Support/TempFolder.h"
#include "TestRewardModel.h"

namespace {

// One replication as the engine drives it: per event Accumulate, then
// FireAction; EndAccumulate at the end.
void RunReplication(PVModel& pv, const std::vector<std::pair<double, BaseActionClass*>>& events,
                    double end) {
  for (const auto& e : events) {
    pv.Accumulate(e.first);
    pv.FireAction(e.second, e.first);
  }
  pv.EndAccumulate(end);
}

std::int32_t ExtraStateBytes(PVModel& pv) {
  std::vector<char> buf(static_cast<size_t>(pv.StateSize()));
  pv.CurrentState(buf.data());
  std::int32_t x = -1;
  std::memcpy(&x, buf.data() + pv.ModelStateSize, 4);
  return x;
}

}  // namespace

TEST(PVModel, PlaceholdersAreBuiltBeforeTheComposedModel) {
  TestPVModel pv({"A", "B"}, {Window(0, 1, {{"go", "A", 1.0, {}}})});
  EXPECT_STREQ(pv.ZeroImpulseAction.ActionName, "No Action Fired Yet");
  EXPECT_EQ(pv.StateLastAction.getID(), pv.ZeroImpulseAction.getID() + 1);
  ASSERT_EQ(pv.NumActions, 4);
  for (int a = 0; a < pv.NumActions; a++) EXPECT_GT(pv.PVListOfActions[a]->getID(), pv.StateLastAction.getID());
  EXPECT_GT(pv.join->InstantaneousActions.getID(), pv.StateLastAction.getID());
  EXPECT_EQ(pv.LastAction, &pv.ZeroImpulseAction);
  EXPECT_EQ(pv.NumGroups, 4);
  EXPECT_EQ(pv.GroupList, pv.join->getGroupList());
  EXPECT_EQ(pv.NumStateVariables, pv.join->getNumStateVariables());
  EXPECT_EQ(pv.NumSharedStateVariables, 0);
  EXPECT_EQ(pv.node(0)->composed, pv.join);
  EXPECT_EQ(pv.Simulation_Stop_Time, 1.0);
  EXPECT_EQ(pv.AccumulateStartTime, 0.0);

  List<BaseActionClass> actions;
  pv.listActions(&actions);
  EXPECT_EQ(actions.getNumItems(), 4);
  List<BaseModelClass> models;
  pv.listModels("B", &models);
  ASSERT_EQ(models.getNumItems(), 1);
  EXPECT_EQ(models.getItem(0), pv.child(1));
}

// Windows and firing times, each booked when the next event is processed
// and the last one at the end of the replication.
TEST(PVModel, BookingTable) {
  struct Row {
    double start, stop;
    std::vector<double> firings;
    double end;
    std::vector<double> booked;  // firing times the window counts
    int stateBeforeEnd;
    std::vector<double> bookedBeforeEnd;  // the last firing waits for EndAccumulate
  } rows[] = {
      {0, 1, {0, 0, 0}, 1, {0, 0, 0}, acc_now, {0, 0}},                // the GPU model's case
      {1, 2, {0.5, 1, 1.5, 2, 2.5}, 3, {1, 1.5, 2}, acc_done, {1, 1.5, 2}},  // both ends counted
      {1, 2, {0.5}, 2, {}, acc_later, {}},                        // booked after Start, fired before
      {1, 2, {1, 3}, 3, {1}, acc_done, {1}},                      // closed by the event at 3
      {5, 6, {0, 1}, 6, {}, acc_later, {}},                       // never reached: totals 0
      {0, 10, {1, 2}, 3, {1, 2}, acc_now, {1}},                   // the end closes it all the same
      {0, 1, {}, 1, {}, acc_later, {}},                           // no event: the placeholder books nothing
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "window [" << r.start << ", " << r.stop << "], "
                                    << r.firings.size() << " firings");
    TestPVModel pv({"A"}, {Window(r.start, r.stop, {{"go", "A", 2.0, {}}})}, 1, true, 10);
    pv.ConsiderOnly(nullptr, 0);
    std::vector<std::pair<double, BaseActionClass*>> events;
    for (double t : r.firings) events.push_back({t, &pv.child(0)->go});
    for (int replication = 0; replication < 2; replication++) {
      for (const auto& e : events) {
        pv.Accumulate(e.first);
        pv.FireAction(e.second, e.first);
      }
      EXPECT_EQ(pv.node(0)->Accumulating, r.stateBeforeEnd);
      EXPECT_EQ(pv.node(0)->worker(0, 0)->booked, r.bookedBeforeEnd);
      pv.EndAccumulate(r.end);
      TestNode* node = pv.node(0);
      double total = 2.0 * static_cast<double>(r.booked.size());
      EXPECT_EQ(node->Accumulating, acc_done);
      EXPECT_EQ(node->TotalReward, total);
      EXPECT_EQ(node->TotalRewardSqr, total * total);
      EXPECT_EQ(node->TotalImpulse, total);
      EXPECT_EQ(node->worker(0, 0)->booked, r.booked);
      node->worker(0, 0)->booked.clear();
      pv.PVReset();  // the next replication starts afresh
      EXPECT_EQ(node->Accumulating, acc_later);
      EXPECT_EQ(node->TotalReward, 0.0);
      EXPECT_EQ(pv.LastAction, &pv.ZeroImpulseAction);
      EXPECT_EQ(BaseModelClass::LastActionTime, 0.0);
    }
  }
}

// Bookings visit only the variables an action books into, except when a
// window opens or closes at the booking time: then every variable moves,
// also one that the fired action never books. Variable 0 ([1, 2], "go") is
// opened and closed by firings of "stay", which only variable 1 books.
TEST(PVModel, WindowsMoveAtFiringsOfOtherActions) {
  TestPVModel pv({"A"}, {Window(1, 2, {{"go", "A", 1.0, {}}}), Window(0, 10, {{"stay", "A", 3.0, {}}})});
  pv.ConsiderOnly(nullptr, 0);
  TestSAN* a = pv.child(0);
  struct Step {
    double time;
    BaseActionClass* fired;
    int first;   // variable 0's state after the booking at `time`
    int second;  // variable 1's
  } steps[] = {
      {0.5, &a->stay, acc_later, acc_now}, {0.75, &a->stay, acc_later, acc_now},
      {1.0, &a->stay, acc_now, acc_now},   {1.5, &a->go, acc_now, acc_now},
      {2.0, &a->stay, acc_now, acc_now},   {2.0, &a->stay, acc_now, acc_now},
      {2.5, &a->stay, acc_done, acc_now},  {3.0, &a->go, acc_done, acc_now},
  };
  for (int replication = 0; replication < 2; replication++) {
    SCOPED_TRACE(replication);
    for (const Step& step : steps) {
      pv.Accumulate(step.time);
      pv.FireAction(step.fired, step.time);
      EXPECT_EQ(pv.node(0)->Accumulating, step.first) << "at " << step.time;
      EXPECT_EQ(pv.node(1)->Accumulating, step.second) << "at " << step.time;
    }
    // Variable 0 closed at 2.5 with the one "go" of 1.5 (the one of 3 came
    // after its window); variable 1 books every "stay" but the last, whose
    // booking waits for the end.
    EXPECT_EQ(pv.node(0)->TotalReward, 1.0);
    EXPECT_EQ(pv.node(0)->worker(0, 0)->booked, std::vector<double>({1.5}));
    pv.EndAccumulate(4.0);
    EXPECT_EQ(pv.node(0)->TotalReward, 1.0);
    EXPECT_EQ(pv.node(1)->TotalReward, 3.0 * 6);
    pv.node(0)->worker(0, 0)->booked.clear();
    pv.PVReset();
  }
}

// An action that books several variables whose windows open at different
// times books each only once its window is open, whether or not another
// variable the action visits earns a rate reward; every booking time and
// total is the same in the second replication.
TEST(PVModel, AnActionBookingVariablesOpenedAtDifferentTimes) {
  for (bool withRate : {false, true}) {
    SCOPED_TRACE(withRate ? "with a rate variable" : "impulses only");
    std::vector<NodeDef> nodeDefs = {Window(0, 10, {{"go", "A", 1.0, {}}}),
                                   Window(5, 10, {{"go", "A", 2.0, {}}, {"go", "A", 4.0, {}}})};
    if (withRate) {
      NodeDef rate = Window(0, 10, {});
      rate.rateVars = {{"tokens", "A"}};
      nodeDefs.push_back(rate);
    }
    TestPVModel pv({"A"}, nodeDefs, 1, true, 10);
    pv.ConsiderOnly(nullptr, 0);
    TestSAN* a = pv.child(0);
    std::vector<std::pair<double, BaseActionClass*>> events;
    for (double t : {1.0, 2.0, 3.0, 6.0, 7.0, 8.0, 8.0}) events.push_back({t, &a->go});
    for (int replication = 0; replication < 2; replication++) {
      SCOPED_TRACE(replication);
      RunReplication(pv, events, 10);
      EXPECT_EQ(pv.node(0)->worker(0, 0)->booked, std::vector<double>({1, 2, 3, 6, 7, 8, 8}));
      EXPECT_EQ(pv.node(1)->worker(0, 0)->booked, std::vector<double>({6, 7, 8, 8}));
      EXPECT_EQ(pv.node(1)->worker(1, 0)->booked, std::vector<double>({6, 7, 8, 8}));
      EXPECT_EQ(pv.node(0)->TotalReward, 7.0);
      EXPECT_EQ(pv.node(1)->TotalReward, 24.0);
      pv.node(0)->worker(0, 0)->booked.clear();
      pv.node(1)->worker(0, 0)->booked.clear();
      pv.node(1)->worker(1, 0)->booked.clear();
      pv.PVReset();
    }
  }
}

// "go" exists in both submodels: each impulse books only its own instance.
TEST(PVModel, SameActionNameInTwoSubmodels) {
  TestPVModel pv({"A", "B"},
                 {Window(0, 1, {{"go", "A", 1.0, {}}, {"go", "B", 10.0, {}}, {"stay", "A", 100.0, {}}}),
                  Window(0, 1, {{"go", "A", 5.0, {}}})});
  pv.ConsiderOnly(nullptr, 0);
  TestSAN* a = pv.child(0);
  TestSAN* b = pv.child(1);

  EXPECT_EQ(pv.node(0)->worker(0, 0)->ContainingModel, a);
  EXPECT_EQ(pv.node(0)->worker(1, 0)->ContainingModel, b);
  EXPECT_EQ(pv.node(0)->worker(1, 0)->models[0], b);
  ASSERT_EQ(a->go.AffectedImpulseRewards[0].size(), 1);
  EXPECT_EQ(a->go.AffectedImpulseRewards[0][0], 0);
  EXPECT_EQ(b->go.AffectedImpulseRewards[0][0], 1);
  EXPECT_EQ(a->stay.AffectedImpulseRewards[0][0], 2);
  EXPECT_EQ(b->stay.AffectedNodesByImpulseReward.size(), 0);
  ASSERT_EQ(a->go.AffectedNodes.size(), 2);  // both variables
  EXPECT_EQ(b->go.AffectedNodes.size(), 1);
  EXPECT_EQ(pv.TotalNumAffectingActions, 3);
  EXPECT_EQ(pv.AffectingActions[0], &a->go);
  EXPECT_EQ(pv.AffectingActions[1], &a->stay);
  EXPECT_EQ(pv.AffectingActions[2], &b->go);
  EXPECT_EQ(pv.ListOfAffectedLists[2], &b->go.AffectedNodes);
  ASSERT_EQ(pv.node(0)->NumberOfActionDependencies, 3);
  EXPECT_EQ(pv.node(0)->ActionDependencies[2], &b->go);
  ASSERT_EQ(pv.node(1)->NumberOfActionDependencies, 1);
  EXPECT_EQ(pv.node(1)->ActionDependencies[0], &a->go);

  RunReplication(pv, {{0, &a->go}, {0, &a->go}, {0, &b->go}, {0, &a->stay}, {0, &b->stay}}, 1);
  EXPECT_EQ(pv.node(0)->TotalReward, 112.0);             // 2*1 + 10 + 100
  EXPECT_EQ(pv.node(0)->TotalRewardSqr, 4.0 + 100.0 + 10000.0);  // squares of the workers' values
  EXPECT_EQ(pv.node(1)->TotalReward, 10.0);
  EXPECT_EQ(pv.node(1)->TotalRewardSqr, 100.0);
}

// A's two activities are both named "go": the impulse takes the first that
// the instance lists and never the second.
TEST(PVModel, ImpulseBindsTheFirstActionOfItsNameInEachInstance) {
  auto twoGos = [](TestPVModel& m) { m.child(0)->stay.defineName("go"); };
  TestPVModel pv({"A", "A"}, {Window(0, 1, {{"go", "A", 1.0, {}}})}, 1, true, 5, twoGos);
  pv.ConsiderOnly(nullptr, 0);
  TestSAN* first = pv.child(0);
  TestSAN* second = pv.child(1);
  EXPECT_EQ(first->go.AffectedNodesByImpulseReward.size(), 1);
  EXPECT_EQ(first->stay.AffectedNodesByImpulseReward.size(), 0);
  EXPECT_EQ(second->go.AffectedNodesByImpulseReward.size(), 1);
  EXPECT_EQ(pv.TotalNumAffectingActions, 2);
  RunReplication(pv, {{0, &first->stay}, {0, &first->go}, {0, &second->go}, {0, &first->stay}}, 1);
  EXPECT_EQ(pv.node(0)->TotalReward, 2.0);
  EXPECT_EQ(pv.node(0)->worker(0, 0)->Impulse, 1.0);
  EXPECT_EQ(pv.node(0)->worker(0, 1)->Impulse, 1.0);
}

// Two instances of A, three of B: an impulse on A's "go" that also reads B
// gets one worker per (A, B) pair; block c serves the c-th A.
TEST(PVModel, ImpulseWorkersPerInstanceTuple) {
  TestPVModel pv({"A", "B", "A", "B", "B"}, {Window(0, 1, {{"go", "A", 1.0, {"B"}}})});
  pv.ConsiderOnly(nullptr, 0);
  TestNode* node = pv.node(0);
  TestSAN* A[2] = {pv.child(0), pv.child(2)};
  TestSAN* B[3] = {pv.child(1), pv.child(3), pv.child(4)};
  ASSERT_EQ(node->NumberOfImpulseWorkers[0], 6);
  EXPECT_EQ(node->NumberOfImpulseActions[0], 2);
  for (int w = 0; w < 6; w++) {
    SCOPED_TRACE(w);
    TestImpulse* worker = node->worker(0, w);
    EXPECT_EQ(worker->ContainingModel, A[w / 3]);
    EXPECT_EQ(worker->models[0], A[w / 3]);
    EXPECT_EQ(worker->models[1], B[w % 3]);
    EXPECT_EQ(worker->WorkerNumber, w);
    EXPECT_EQ(worker->ImpulseNumber, 0);
    EXPECT_EQ(worker->id, node->id);
    EXPECT_STREQ(worker->Name, "pv");
    EXPECT_EQ(worker->Start, 0.0);
    EXPECT_EQ(worker->Stop, 1.0);
  }
  ASSERT_EQ(A[1]->go.NumAffectedImpulseWorkers[0][0], 3);
  EXPECT_EQ(A[1]->go.AffectedImpulseWorkers[0][0][0], 3);
  EXPECT_EQ(A[1]->go.AffectedImpulseWorkers[0][0][2], 5);

  RunReplication(pv, {{0, &A[1]->go}}, 1);
  EXPECT_EQ(node->TotalReward, 3.0);
  EXPECT_EQ(node->TotalRewardSqr, 3.0);
  EXPECT_TRUE(node->worker(0, 0)->booked.empty());
  EXPECT_EQ(node->worker(0, 4)->Impulse, 1.0);
}

// Rate workers: one per combination of instances, the first name slowest.
TEST(PVModel, RateWorkerTupleOrder) {
  NodeDef nodeDef = Window(0, 1, {});
  nodeDef.rateVars = {{"tokens", "A"}, {"tokens", "B"}};
  TestPVModel pv({"A", "B", "A", "B", "B"}, {nodeDef});
  TestNode* node = pv.node(0);
  TestSAN* A[2] = {pv.child(0), pv.child(2)};
  TestSAN* B[3] = {pv.child(1), pv.child(3), pv.child(4)};
  ASSERT_EQ(node->NumberOfWorkers, 6);
  for (int w = 0; w < 6; w++) {
    SCOPED_TRACE(w);
    TestRateWorker* worker = static_cast<TestRateWorker*>(node->WorkerList[w]);
    EXPECT_EQ(node->ModelList[w].ModelList[0], A[w / 3]);
    EXPECT_EQ(node->ModelList[w].ModelList[1], B[w % 3]);
    EXPECT_EQ(worker->models[0], A[w / 3]);
    EXPECT_EQ(worker->models[1], B[w % 3]);
    EXPECT_EQ(worker->Number, w);
    EXPECT_EQ(worker->id, node->id);
  }
  ASSERT_EQ(A[0]->go.AffectedRateWorkers[0].size(), 3);
  EXPECT_EQ(A[0]->go.AffectedRateWorkers[0][0], 0);
  EXPECT_EQ(A[0]->go.AffectedRateWorkers[0][2], 2);
  ASSERT_EQ(B[1]->stay.AffectedRateWorkers[0].size(), 2);
  EXPECT_EQ(B[1]->stay.AffectedRateWorkers[0][0], 1);
  EXPECT_EQ(B[1]->stay.AffectedRateWorkers[0][1], 4);
  EXPECT_EQ(node->NumberOfActionDependencies, 10);
  EXPECT_EQ(pv.NumAffectingActions, 10);

  pv.ConsiderOnly(nullptr, 0);
  pv.Accumulate(0.0);
  EXPECT_EQ(node->TotalReward, 6.0);  // six workers earned 1 each, fraction 1
}

// A synchronised action books, after its own tables, each superposed action
// as if it had fired itself, rate workers included; an action the reward
// model never bound books nothing.
TEST(PVModel, SynchronisedAndUnboundActionsBookThroughTheTables) {
  class Superposed : public BaseSyncActionClass {
   public:
    BaseActionClass* parts[2];
    Superposed(BaseActionClass* a, BaseActionClass* b) : parts{a, b} {}
    bool isSync() override { return true; }
    BaseActionClass* Fire() override { return this; }
    int getNumSuperposedActions() override { return 2; }
    BaseActionClass* getSuperposedAction(int i) override { return parts[i]; }
  };
  NodeDef nodeDef = Window(0, 1, {{"go", "A", 1.0, {}}, {"go", "B", 10.0, {}}});
  nodeDef.rateVars = {{"tokens", "A"}};
  TestPVModel pv({"A", "B"}, {nodeDef});
  pv.ConsiderOnly(nullptr, 0);
  Superposed both(&pv.child(0)->go, &pv.child(1)->go);
  BaseActionClass unbound;
  TestNode* node = pv.node(0);
  PerformanceVariableWorker* rate = node->WorkerList[0];

  pv.Accumulate(0.0);
  pv.FireAction(&both, 0.25);
  pv.Accumulate(0.5);
  EXPECT_EQ(rate->Reward, 4.0);  // once per Accumulate, once more per superposed action
  EXPECT_EQ(node->worker(0, 0)->booked, std::vector<double>{0.25});
  EXPECT_EQ(node->worker(1, 0)->booked, std::vector<double>{0.25});

  pv.FireAction(&unbound, 0.5);
  pv.Accumulate(0.75);
  pv.FireAction(&pv.child(1)->go, 0.75);
  pv.EndAccumulate(1.0);
  EXPECT_EQ(rate->Reward, 6.0);
  EXPECT_EQ(node->worker(0, 0)->booked, std::vector<double>{0.25});
  EXPECT_EQ(node->worker(1, 0)->booked, (std::vector<double>{0.25, 0.75}));
  EXPECT_EQ(node->TotalImpulse, 21.0);
}

TEST(PVModel, ImpulseValuesTotalAsSumsOfSquares) {
  TestPVModel pv({"A", "B"}, {Window(0, 1, {{"go", "A", 1.0, {}}, {"go", "B", 2.0, {}}, {"stay", "B", 3.0, {}}})});
  pv.ConsiderOnly(nullptr, 0);
  RunReplication(pv, {{0, &pv.child(0)->go}, {0, &pv.child(1)->go}, {0, &pv.child(1)->stay}}, 1);
  EXPECT_EQ(pv.node(0)->TotalReward, 6.0);
  EXPECT_EQ(pv.node(0)->TotalRewardSqr, 14.0);
}

TEST(PVModel, StateVectorCarriesTheLastFiredAction) {
  TestPVModel pv({"A", "B"}, {Window(0, 1, {{"go", "A", 1.0, {}}})});
  EXPECT_EQ(pv.AdditionalStateSize, 4);
  EXPECT_EQ(pv.ModelStateSize, pv.join->StateSize());
  EXPECT_EQ(pv.StateSize(), pv.join->StateSize() + 4);
  EXPECT_EQ(ExtraStateBytes(pv), 0);
  BaseActionClass* fired = pv.FireAction(&pv.child(1)->go, 0.25);  // position 2
  EXPECT_EQ(fired, &pv.child(1)->go);
  EXPECT_EQ(BaseModelClass::LastActionTime, 0.25);
  EXPECT_EQ(ExtraStateBytes(pv), 3);
  pv.FireAction(&pv.child(0)->go, 0.5);
  EXPECT_EQ(ExtraStateBytes(pv), 1);

  std::vector<char> a(static_cast<size_t>(pv.StateSize())), b(a.size());
  pv.CurrentState(a.data());
  b = a;
  std::int32_t five = 5;
  std::memcpy(b.data() + pv.ModelStateSize, &five, 4);
  EXPECT_FALSE(pv.CompareState(a.data(), b.data()));
  pv.SetState(b.data());  // the reward model's own bytes are not read back
  EXPECT_EQ(pv.LastAction, &pv.child(0)->go);
  EXPECT_TRUE(pv.CompareState(a.data(), a.data()));
  EXPECT_EQ(pv.StateIndexLookup(b.data() + pv.ModelStateSize), nullptr);  // no fifth action
  std::int32_t four = 4;
  std::memcpy(b.data() + pv.ModelStateSize, &four, 4);
  EXPECT_EQ(pv.StateIndexLookup(b.data() + pv.ModelStateSize), &pv.child(1)->stay);

  short marks = pv.child(0)->tokens->getMark();
  b[0] = static_cast<char>(b[0] + 1);
  pv.SetState(b.data());
  EXPECT_NE(pv.child(0)->tokens->getMark(), marks);
  EXPECT_FALSE(pv.CompareState(a.data(), b.data()));

  pv.PVReset();
  EXPECT_EQ(ExtraStateBytes(pv), 0);
}

TEST(PVModel, StateModeZeroAddsNoBytes) {
  TestPVModel pv({"A"}, {Window(0, 1, {})}, 0);
  EXPECT_EQ(pv.AdditionalStateSize, 0);
  EXPECT_EQ(pv.StateSize(), pv.join->StateSize());
  std::vector<char> a(static_cast<size_t>(pv.StateSize()) + 4, 0), b(a.size(), 0);
  pv.CurrentState(a.data());
  pv.CurrentState(b.data());
  b[a.size() - 1] = 9;  // beyond the state: not compared
  EXPECT_TRUE(pv.CompareState(a.data(), b.data()));
}

TEST(PVModel, BytesForLooksAtTheIntegersBytesInMemoryOrder) {
  TestPVModel pv({"A"}, {Window(0, 1, {})});
  std::int32_t one = 1;
  unsigned char first;
  std::memcpy(&first, &one, 1);
  if (first != 1) GTEST_SKIP() << "big-endian host";
  EXPECT_EQ(pv.BytesFor(37), 4);
  EXPECT_EQ(pv.BytesFor(256), 3);
  EXPECT_EQ(pv.BytesFor(65536), 2);
  EXPECT_EQ(pv.BytesFor(0), 0);
}

TEST(PVModel, ConsiderOnlyChoosesTheNodesThatAccumulate) {
  TestPVModel pv({"A"}, {Window(0, 1, {{"go", "A", 1.0, {}}}), Window(0, 1, {{"go", "A", 1.0, {}}})});
  int only[1] = {1};
  pv.ConsiderOnly(only, 1);
  ASSERT_EQ(pv.RelevantNodes.size(), 1u);
  RunReplication(pv, {{0, &pv.child(0)->go}}, 1);
  EXPECT_EQ(pv.node(0)->Accumulating, acc_later);
  EXPECT_EQ(pv.node(0)->TotalReward, 0.0);
  EXPECT_EQ(pv.node(1)->TotalReward, 1.0);
}

TEST(PVModel, EmptyConsiderOnlyAccumulatesNothingButResetStillResets) {
  TestPVModel pv({"A"}, {Window(0, 1, {{"go", "A", 1.0, {}}}), Window(0, 1, {})});
  int none[1] = {0};
  pv.ConsiderOnly(none, 0);
  EXPECT_TRUE(pv.RelevantNodes.empty());
  RunReplication(pv, {{0, &pv.child(0)->go}}, 1);
  EXPECT_EQ(pv.node(0)->Accumulating, acc_later);
  pv.node(1)->Accumulate(0.0, 0.0, &pv.ZeroImpulseAction);  // as a steady-state engine would
  EXPECT_EQ(pv.node(1)->Accumulating, acc_now);
  pv.PVReset();
  EXPECT_EQ(pv.node(1)->Accumulating, acc_later);
}

TEST(PVModel, CreatePVListGrowsAndExpandsTimePoints) {
  NodeDef two;
  two.starts = {0.0, 1.0};
  two.stops = {1.0, 2.5};
  TestPVModel pv({"A"}, std::vector<NodeDef>(60, two));
  ASSERT_EQ(pv.Number_Of_Performance_Variables, 120);
  for (int p = 0; p < 120; p++) {
    EXPECT_EQ(pv.node(p)->id, p);
    EXPECT_EQ(pv.node(p)->Start, p % 2 == 0 ? 0.0 : 1.0);
  }
  EXPECT_EQ(pv.Simulation_Stop_Time, 2.5);
}

TEST(PVModel, CreatePVListWithoutExpansionMakesOneNodePerVariable) {
  NodeDef three;
  three.starts = {0.0, 1.0, 2.0};
  three.stops = {1.0, 2.0, 3.0};
  TestPVModel pv({"A"}, std::vector<NodeDef>(3, three), 1, false);
  ASSERT_EQ(pv.Number_Of_Performance_Variables, 3);
  for (int p = 0; p < 3; p++) EXPECT_EQ(pv.node(p)->Start, 0.0);
  EXPECT_EQ(pv.Simulation_Stop_Time, 1.0);
}

TEST(PVModel, ImpulseOnASubmodelWithoutInstanceBooksNothing) {
  TestPVModel pv({"A"}, {Window(0, 1, {{"go", "Z", 1.0, {}}})});
  pv.ConsiderOnly(nullptr, 0);
  EXPECT_EQ(pv.node(0)->NumberOfImpulseWorkers[0], 0);
  EXPECT_EQ(pv.node(0)->NumberOfActionDependencies, 0);
  RunReplication(pv, {{0, &pv.child(0)->go}}, 1);
  EXPECT_EQ(pv.node(0)->TotalReward, 0.0);
  EXPECT_EQ(pv.node(0)->Accumulating, acc_done);
}

TEST(PVModel, WritesTheTypeFile) {
  NodeDef nodeDef = Window(0, 1.5, {});
  nodeDef.name = "count";
  TestPVModel pv({"A"}, {nodeDef});
  std::string path = MakeTempDir() + "/pvtypes.txt";
  pv.WritePVTypeFile(path.c_str());
  FILE* f = std::fopen(path.c_str(), "r");
  ASSERT_NE(f, nullptr);
  char buf[256] = {0};
  size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  EXPECT_EQ(std::string(buf, n), "Version:1\nNumPV:1\nName:count\nType:1\nNumTimes:1\nStart:0\nStop:1.5\n");
}

TEST(PVModelDeathTest, RateRewardOnAMissingSubmodelEndsWithStatusZero) {
  NodeDef nodeDef = Window(0, 1, {});
  nodeDef.rateVars = {{"tokens", "Z"}};
  EXPECT_EXIT(TestPVModel({"A"}, {nodeDef}), testing::ExitedWithCode(0),
              "^Number of Z's was 0\\.  Model cannot be created\\.\nModel Name was: Sys\n\\.$");
}

TEST(PVModelDeathTest, ImpulseActionMissingFromAnInstanceIsReported) {
  EXPECT_EXIT(TestPVModel({"A", "B"}, {Window(0, 1, {{"jump", "B", 1.0, {}}})}),
              testing::ExitedWithCode(1),
              "performance variable pv names action jump, which an instance of submodel B does "
              "not have");
}

TEST(PVModelDeathTest, ImpulsePrototypeWithoutModelDependencyIsReported) {
  ImpulseDef imp{"go", "A", 1.0, {}};
  imp.deps = 0;
  EXPECT_EXIT(TestPVModel({"A"}, {Window(0, 1, {imp})}), testing::ExitedWithCode(1),
              "an impulse has no model dependency");
}

// The actions' tables are filled by list position and read by node id: a
// reward model whose nodes are numbered from elsewhere is refused.
TEST(PVModelDeathTest, NodesNumberedOtherThanTheirPositionsAreRefused) {
  auto secondModel = [](TestPVModel&) { PerformanceVariableNode::the_id = 1; };
  EXPECT_EXIT(TestPVModel({"A"}, {Window(0, 1, {{"go", "A", 1.0, {}}})}, 1, true, 5, secondModel),
              testing::ExitedWithCode(1),
              "performance variable pv is numbered 1 but stands at position 0 of the list");
}

// The binding's internal checks, each with its file and line.
TEST(PVModelDeathTest, BindingChecksReportTheirFileAndLine) {
  NodeDef rate = Window(0, 1, {});
  rate.rateVars = {{"tokens", "A"}};
  auto rateNodeTaken = [](TestPVModel& m) { m.child(0)->go.AffectedNodesByRateReward.insert(0); };
  EXPECT_DEATH(TestPVModel({"A"}, {rate}, 1, true, 5, rateNodeTaken),
               "^Assertion failed: Action->AffectedNodesByRateReward\\.insert\\(PVCounter\\), file PVModel, "
               "line 173\n$");

  auto nodesTaken = [](TestPVModel& m) { m.child(0)->go.AffectedNodes.insert(3); };
  EXPECT_DEATH(TestPVModel({"A"}, {Window(0, 1, {{"go", "A", 1.0, {}}})}, 1, true, 5, nodesTaken),
               "^Assertion failed: Action->AffectedNodes\\.empty\\(\\), file PVModel, line 32\n$");

  auto noActionList = [](TestPVModel& m) {
    delete m.join;
    m.join = nullptr;
    m.TheModel = new Join("Sys", 0, 0, nullptr);  // never set up: no action list
  };
  EXPECT_DEATH(TestPVModel({"A"}, {Window(0, 1, {})}, 1, true, 5, noActionList),
               "^!! Assertion failed in file PVModel, line 709\n$");
}
