// Reward bookkeeping at its edges: the last fired action's position in the
// state vector for any action count, a closed variable that has workers, the
// last firing booked for a window that never opened, the rate-reward square
// sum and the order in which one firing books its workers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "TestRewardModel.h"

namespace {

std::vector<char> StateOf(PVModel& pv) {
  std::vector<char> buf(static_cast<size_t>(pv.StateSize()));
  pv.CurrentState(buf.data());
  return buf;
}

// What a node and its workers hold; equal snapshots mean nothing changed.
struct NodeSnapshot {
  int accumulating;
  double total, totalSqr, totalImpulse, totalImpulseSqr;
  std::vector<double> rewards, impulses;
  std::vector<std::vector<double>> booked;
  bool operator==(const NodeSnapshot& o) const {
    return accumulating == o.accumulating && total == o.total && totalSqr == o.totalSqr &&
           totalImpulse == o.totalImpulse && totalImpulseSqr == o.totalImpulseSqr &&
           rewards == o.rewards && impulses == o.impulses && booked == o.booked;
  }
};

NodeSnapshot Snapshot(TestNode* node) {
  NodeSnapshot s{node->Accumulating, node->TotalReward, node->TotalRewardSqr, node->TotalImpulse,
                 node->TotalImpulseSqr, {}, {}, {}};
  for (int w = 0; w < node->NumberOfWorkers; w++) s.rewards.push_back(node->WorkerList[w]->Reward);
  for (int i = 0; i < node->NumberOfImpulses; i++) {
    for (int w = 0; w < node->NumberOfImpulseWorkers[i]; w++) {
      s.impulses.push_back(node->worker(i, w)->Impulse);
      s.booked.push_back(node->worker(i, w)->booked);
    }
  }
  return s;
}

}  // namespace

TEST(LastActionPosition, EveryPositionReadsBackAsItselfForEveryActionCount) {
  // Each submodel has two actions ("go", "stay") that take from the same
  // place, so firing either from the same restored state leaves the same
  // composed state: only the reward model's own bytes tell them apart.
  for (int actions : {2, 254, 256, 258, 512}) {
    SCOPED_TRACE(actions);
    std::vector<std::string> names;
    for (int i = 0; i < actions / 2; i++) names.push_back("M" + std::to_string(i));
    TestPVModel pv(names, {Window(0, 1, {})});
    ASSERT_EQ(pv.NumActions, actions);
    EXPECT_EQ(pv.AdditionalStateSize, 4);
    EXPECT_EQ(pv.StateSize(), pv.join->StateSize() + 4);

    std::vector<char> initial(static_cast<size_t>(pv.join->StateSize()));
    pv.join->CurrentState(initial.data());
    std::vector<std::vector<char>> states;
    for (int a = 0; a < actions; a++) {
      pv.SetState(initial.data());
      pv.FireAction(pv.PVListOfActions[a], 0.0);
      states.push_back(StateOf(pv));
      const char* extra = states.back().data() + pv.ModelStateSize;
      // The position + 1 in host byte order, as for the 37 actions of the GPU model.
      std::int32_t stored = 0;
      std::memcpy(&stored, extra, 4);
      ASSERT_EQ(stored, a + 1);
      ASSERT_EQ(pv.StateIndexLookup(const_cast<char*>(extra)), pv.PVListOfActions[a]);
    }
    for (int a = 0; a + 1 < actions; a += 2) {
      ASSERT_EQ(std::memcmp(states[a].data(), states[a + 1].data(), static_cast<size_t>(pv.ModelStateSize)), 0);
      ASSERT_FALSE(pv.CompareState(states[a].data(), states[a + 1].data())) << "positions " << a + 1;
    }
    pv.PVReset();
    std::int32_t none = -1;
    std::memcpy(&none, StateOf(pv).data() + pv.ModelStateSize, 4);
    EXPECT_EQ(none, 0);
  }
}

TEST(ClosedVariable, FurtherAccumulationChangesNothingWhenItHasWorkers) {
  // Two instances of A: two rate workers over A's "tokens", and impulses on
  // both actions of A.
  NodeDef nodeDef = Window(0, 1, {{"go", "A", 2.0, {}}, {"stay", "A", 5.0, {}}});
  nodeDef.rateVars = {{"tokens", "A"}};
  TestPVModel pv({"A", "A"}, {nodeDef}, 1, true, 10);
  pv.ConsiderOnly(nullptr, 0);
  TestNode* node = pv.node(0);
  ASSERT_EQ(node->NumberOfWorkers, 2);

  pv.Accumulate(0);
  pv.FireAction(&pv.child(0)->go, 0);
  pv.Accumulate(1.5);  // books the firing at 0, then closes the window
  ASSERT_EQ(node->Accumulating, acc_done);
  const NodeSnapshot closed = Snapshot(node);
  // Rate R = 2 at 0 and R = 4 at 1.5 (fraction 1), then go's impulse 2.
  EXPECT_EQ(closed.total, 2.0 + 4.0 + 2.0);
  EXPECT_EQ(closed.booked, (std::vector<std::vector<double>>{{0}, {}, {}, {}}));

  pv.FireAction(&pv.child(1)->stay, 1.5);
  pv.Accumulate(2);
  pv.FireAction(&pv.child(0)->go, 2);
  pv.EndAccumulate(3);
  EXPECT_TRUE(Snapshot(node) == closed);
  // Told directly, with firing times inside the window.
  node->Accumulate(0.5, 0.5, &pv.child(0)->go);
  node->EndAccumulate(1.0, 0.0, &pv.child(1)->stay);
  EXPECT_TRUE(Snapshot(node) == closed);
}

TEST(EndAccumulate, BooksTheLastFiringOfAWindowThatNeverOpened) {
  // No Accumulate before the end: the window is still waiting when the
  // replication's end books its only firing and closes it.
  struct Row {
    double start, stop, fired, end;
    std::vector<double> booked;
  } rows[] = {
      {0, 1, 0, 1, {0}},
      {0, 1, 1, 1, {1}},
      {2, 3, 2.5, 3, {2.5}},
      {2, 3, 1, 3, {}},  // booked but fired before the window: counts nothing
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "[" << r.start << ", " << r.stop << "] fired at " << r.fired);
    NodeDef nodeDef = Window(r.start, r.stop, {{"go", "A", 2.0, {}}});
    nodeDef.rateVars = {{"tokens", "A"}};
    TestPVModel pv({"A"}, {nodeDef}, 1, true, 10);
    pv.ConsiderOnly(nullptr, 0);
    TestNode* node = pv.node(0);
    pv.FireAction(&pv.child(0)->go, r.fired);
    ASSERT_EQ(node->Accumulating, acc_later);
    pv.EndAccumulate(r.end);
    EXPECT_EQ(node->Accumulating, acc_done);
    EXPECT_EQ(node->worker(0, 0)->booked, r.booked);
    EXPECT_EQ(node->WorkerList[0]->Reward, 1.0);  // the rate workers were advanced once
    EXPECT_EQ(node->TotalImpulse, 2.0 * static_cast<double>(r.booked.size()));
    EXPECT_EQ(node->TotalReward, 1.0 + node->TotalImpulse);
  }
}

TEST(RateReward, SquareSumTakesTheFirstWorkersFraction) {
  // Two rate workers each earn 1 per accumulation, so R is 2, 4, 6, 8 over
  // the three events and the end. The first worker's fraction 0.5 weighs
  // both the total (f R) and the square sum (R² f); the second's is unused.
  struct Row {
    RewardType type;
    double total, totalSqr;
  } rows[] = {
      {INTERVAL_OF_TIME, 0.5 * (2 + 4 + 6 + 8), 0.5 * (4 + 16 + 36 + 64)},
      {INSTANT_OF_TIME, 0.5 * 8, 0.5 * 64},  // only R at the close
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.type);
    NodeDef nodeDef = Window(0, 1, {});
    nodeDef.rateVars = {{"tokens", "A"}};
    nodeDef.type = r.type;
    TestPVModel pv({"A", "A"}, {nodeDef}, 1, true, 10);
    pv.ConsiderOnly(nullptr, 0);
    TestNode* node = pv.node(0);
    ASSERT_EQ(node->NumberOfWorkers, 2);
    node->WorkerList[0]->RewardFraction = 0.5;
    node->WorkerList[1]->RewardFraction = 0.25;
    for (double t : {0.0, 0.5, 1.0}) {
      pv.Accumulate(t);
      pv.FireAction(&pv.child(0)->go, t);
    }
    pv.EndAccumulate(1);
    EXPECT_EQ(node->TotalReward, r.total);
    EXPECT_EQ(node->TotalRewardSqr, r.totalSqr);
  }
}

// ---- The order in which one firing books its workers ----

namespace {

std::vector<int> BookingLog;

// An impulse whose workers log a tag (node, impulse, worker) when booked.
class LoggingImpulse : public TestImpulse {
 public:
  int tag = 0;
  std::vector<std::unique_ptr<LoggingImpulse>> made;
  std::vector<ImpulseNodeClass*> array;
  LoggingImpulse(int tagBase, int deps) : TestImpulse(1.0, deps), tag(tagBase) {}
  double Impulse_Function(double) override {
    BookingLog.push_back(tag);
    return 1.0;
  }
  ImpulseNodeClass** CreateImpulseWorkerList(int n) override {
    for (int i = 0; i < n; i++) {
      made.emplace_back(new LoggingImpulse(tag + i, NumberOfModelDependencies));
      array.push_back(made.back().get());
    }
    return array.data();
  }
};

struct LoggedImpulse {
  const char* action;
  const char* model;
  std::vector<const char*> more;
};

class LoggingNode : public PerformanceVariableNode {
 public:
  BaseModelClass* composed = nullptr;
  std::vector<std::unique_ptr<LoggingImpulse>> prototypes;
  LoggingNode(int number, const std::vector<LoggedImpulse>& impulses) {
    TheModelPtr = &composed;
    double start = 0, stop = 1;
    Initialize("logged", INTERVAL_OF_TIME, 1, &start, &stop, 0, static_cast<int>(impulses.size()), 0, 0);
    for (size_t i = 0; i < impulses.size(); i++)
      prototypes.emplace_back(new LoggingImpulse(100 * number + 10 * static_cast<int>(i),
                                                 1 + static_cast<int>(impulses[i].more.size())));
    for (size_t i = 0; i < impulses.size(); i++) {
      AddImpulse(impulses[i].action, impulses[i].model, prototypes[i].get());
      for (const char* m : impulses[i].more) AddImpulseModelDependency(m, prototypes[i].get());
    }
  }
  void CreateWorkerList() override {}
};

class LoggingPVModel : public PVModel {
 public:
  std::vector<std::vector<LoggedImpulse>> nodes;
  TestJoin* join;
  LoggingPVModel(const std::vector<std::string>& submodels,
                 std::vector<std::vector<LoggedImpulse>> nodeDefs)
      : nodes(std::move(nodeDefs)) {
    join = new TestJoin(submodels, 10);
    TheModel = join;
    DefineName("LoggingPVModel");
    StateMode = 1;
    ResetNodeNumbering();
    CreatePVList(static_cast<int>(nodes.size()), true);
    Initialize();
  }

 protected:
  PerformanceVariableNode* createPVNode(int pvindex, int) override {
    return new LoggingNode(pvindex, nodes[static_cast<size_t>(pvindex)]);
  }
};

}  // namespace

TEST(ImpulseBooking, OneFiringBooksNodeByNodeImpulseByImpulseWorkerByWorker) {
  // A has one instance and B three: an impulse on A's "go" that also reads
  // B has three workers, all served by A's one instance.
  LoggingPVModel pv({"A", "B", "B", "B"},
                    {{{"stay", "A", {}}, {"go", "A", {"B"}}, {"go", "A", {}}},
                     {{"go", "B", {}}},
                     {{"go", "A", {}}, {"go", "A", {"B"}}}});
  pv.ConsiderOnly(nullptr, 0);
  BookingLog.clear();
  pv.Accumulate(0);
  pv.FireAction(&pv.join->children[0]->go, 0);
  pv.Accumulate(0.5);
  EXPECT_EQ(BookingLog, (std::vector<int>{10, 11, 12, 20, 200, 210, 211, 212}));

  // Considered in another order, the nodes book in that order.
  LoggingPVModel again({"A", "B", "B", "B"},
                       {{{"go", "A", {}}}, {{"go", "A", {"B"}}}});
  int order[] = {1, 0};
  again.ConsiderOnly(order, 2);
  BookingLog.clear();
  again.Accumulate(0);
  again.FireAction(&again.join->children[0]->go, 0);
  again.EndAccumulate(1);
  EXPECT_EQ(BookingLog, (std::vector<int>{100, 101, 102, 0}));
}
