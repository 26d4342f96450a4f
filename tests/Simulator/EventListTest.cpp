// The future event list: heap layout and tie-break checked against a plain
// reference heap built from the same rules, and a table of tie-breaks.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <random>
#include <sstream>
#include <vector>

#include "BaseClasses/BaseActionClass.h"
#include "BaseClasses/DistributionDefinition.h"
#include "Simulator/EventList.h"
#include "Simulator/PAddress.h"
#include "Simulator/RandomNumberGenerator.h"

namespace {

// A group as the event list sees it: a rank, a weight and a handle.
class TieAction : public BaseActionClass {
 public:
  TieAction() { EventPointer = &handle; }
  int Rank() override { return rank; }
  double Weight() override { return weight; }
  int rank = 1;
  double weight = 1.0;
  PAddress handle;
};

// Uniform source under the test's control: a script first, then a seeded
// stream; every draw is counted and recorded.
class ScriptedUniforms : public RandomNumberGenerator {
 public:
  double rnd() override {
    double u;
    if (!script.empty()) {
      u = script.front();
      script.pop_front();
    } else {
      u = dist(engine);
    }
    drawn.push_back(u);
    return u;
  }
  void srnd(vulong) override {}
  std::deque<double> script;
  std::vector<double> drawn;
  std::mt19937 engine{12345};
  std::uniform_real_distribution<double> dist{0.0, 1.0};
};

// Installs the scripted source as the process-wide generator for one test.
class EventListFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = TheDistribution->RNG;
    TheDistribution->RNG = &uniforms;
  }
  void TearDown() override { TheDistribution->RNG = saved; }

  ScriptedUniforms uniforms;
  RandomNumberGenerator* saved = nullptr;
};

Event makeEvent(double exec, double start, BaseActionClass* a) {
  Event e;
  e.exec_time = exec;
  e.start_time = start;
  e.action_ptr = a;
  return e;
}

// Reference heap: group numbers in heap order, the same rules written
// plainly. Keys are read from the reference's own copy of the times.
struct ReferenceHeap {
  std::vector<TieAction>* groups;
  std::vector<double> time;  // per group
  std::vector<int> heap;     // group numbers

  bool earlier(int g1, int g2) const {
    if (time[g1] < time[g2]) return true;
    if (time[g1] != time[g2]) return false;
    return (*groups)[g1].rank > (*groups)[g2].rank;
  }
  bool equal(int g1, int g2) const { return time[g1] == time[g2] && (*groups)[g1].rank == (*groups)[g2].rank; }
  int up(int i) {
    while (i > 0 && earlier(heap[i], heap[(i - 1) / 2])) {
      std::swap(heap[i], heap[(i - 1) / 2]);
      i = (i - 1) / 2;
    }
    return i;
  }
  void down(int i) {
    int n = static_cast<int>(heap.size());
    for (;;) {
      int c = 2 * i + 1;
      if (c >= n) return;
      if (c + 1 < n && earlier(heap[c + 1], heap[c])) c = c + 1;
      if (!earlier(heap[c], heap[i])) return;
      std::swap(heap[c], heap[i]);
      i = c;
    }
  }
  int position(int g) const {
    for (size_t i = 0; i < heap.size(); i++)
      if (heap[i] == g) return static_cast<int>(i);
    return -1;
  }
  void insert(int g, double t) {
    time[g] = t;
    heap.push_back(g);
    up(static_cast<int>(heap.size()) - 1);
  }
  void remove(int g) {
    int p = position(g);
    int last = static_cast<int>(heap.size()) - 1;
    if (p == last) {
      heap.pop_back();
      return;
    }
    heap[p] = heap[last];
    heap.pop_back();
    if (up(p) == p) down(p);
  }
  void modify(int g, double t) {
    time[g] = t;
    int p = position(g);
    if (up(p) == p) down(p);
  }
  void ties(int i, std::vector<int>& out) const {
    out.push_back(i);
    int n = static_cast<int>(heap.size());
    if (2 * i + 1 < n && equal(heap[i], heap[2 * i + 1])) ties(2 * i + 1, out);
    if (2 * i + 2 < n && equal(heap[i], heap[2 * i + 2])) ties(2 * i + 2, out);
  }
};

void expectSameLayout(const EventList& list, const ReferenceHeap& ref, std::vector<TieAction>& groups) {
  ASSERT_EQ(list.IsValid(), 0);
  ASSERT_EQ(list.getSize(), static_cast<int>(ref.heap.size()));
  for (int i = 0; i < list.getSize(); i++) {
    ASSERT_EQ(list.at(i)->action_ptr, &groups[ref.heap[i]]) << "heap position " << i;
    ASSERT_EQ(list.at(i)->exec_time, ref.time[ref.heap[i]]);
  }
  for (size_t g = 0; g < groups.size(); g++) {
    int p = ref.position(static_cast<int>(g));
    if (p < 0)
      ASSERT_EQ(groups[g].handle.event, nullptr);
    else
      ASSERT_EQ(*groups[g].handle.event, list.at(p));
  }
}

TEST_F(EventListFixture, RandomSequencesMatchTheReferenceHeap) {
  const int numGroups = 40;
  std::mt19937 rng(2024);
  for (int round = 0; round < 20; round++) {
    std::vector<TieAction> groups(numGroups);
    for (auto& g : groups) {
      g.rank = static_cast<int>(rng() % 3);
      g.weight = (rng() % 5 == 0) ? 0.0 : 1.0 + static_cast<double>(rng() % 3);
    }
    EventList list(numGroups + 1);
    ReferenceHeap ref{&groups, std::vector<double>(numGroups, 0.0), {}};
    const double times[] = {0.0, 0.0, 0.0, 1.0, 2.5};
    for (int op = 0; op < 3000; op++) {
      int kind = static_cast<int>(rng() % 10);
      int g = static_cast<int>(rng() % numGroups);
      bool scheduled = groups[g].handle.event != nullptr;
      if (kind < 4 && !scheduled) {
        double t = times[rng() % 5];
        Event e = makeEvent(t, 0.5, &groups[g]);
        list.Insert(&e);
        EXPECT_EQ(e.exec_time, t);  // the caller's event is only copied
        ref.insert(g, t);
      } else if (kind < 6 && scheduled) {
        list.Remove(groups[g].handle.event);
        ref.remove(g);
      } else if (kind < 8 && scheduled) {
        double t = times[rng() % 5];
        (*groups[g].handle.event)->exec_time = t;
        list.ModifyKey(groups[g].handle.event);
        ref.modify(g, t);
      } else if (kind < 10) {
        // Take the earliest event and fire it, as the step does.
        std::vector<int> ties;
        if (!ref.heap.empty()) ref.ties(0, ties);
        size_t drawsBefore = uniforms.drawn.size();
        Event** slot = list.Earliest();
        if (ref.heap.empty()) {
          ASSERT_EQ(slot, nullptr);
          ASSERT_EQ(uniforms.drawn.size(), drawsBefore);
          continue;
        }
        int expected = ties[0];
        if (ties.size() == 1) {
          ASSERT_EQ(uniforms.drawn.size(), drawsBefore);
        } else {
          ASSERT_EQ(uniforms.drawn.size(), drawsBefore + 1);
          double total = 0.0;
          for (int p : ties) total += groups[ref.heap[p]].weight;
          double target = uniforms.drawn.back() * total;
          double run = 0.0;
          expected = ties.back();
          for (int p : ties) {
            run += groups[ref.heap[p]].weight;
            if (run > target) {
              expected = p;
              break;
            }
          }
        }
        ASSERT_EQ(slot, groups[ref.heap[expected]].handle.event);
        int fired = ref.heap[expected];
        list.Remove(slot);
        ref.remove(fired);
      }
      if (op % 500 == 499 && rng() % 2 == 0) {
        list.ClearEventList();
        ref.heap.clear();
      }
      expectSameLayout(list, ref, groups);
      if (HasFatalFailure()) return;
    }
  }
}

// Three events at one time and rank with weights 1, 1, 2, in tie order.
TEST_F(EventListFixture, WeightedTieBreakTable) {
  struct Case {
    double u;
    int chosen;
  };
  const Case cases[] = {{0.0, 0}, {0.2499, 0}, {0.25, 1}, {0.4999, 1}, {0.5, 2}, {0.9999, 2}};
  for (const Case& c : cases) {
    std::vector<TieAction> g(3);
    g[2].weight = 2.0;
    EventList list(4);
    for (auto& a : g) {
      Event e = makeEvent(0.0, 0.0, &a);
      list.Insert(&e);
    }
    uniforms.script.push_back(c.u);
    size_t before = uniforms.drawn.size();
    EXPECT_EQ(list.Earliest(), g[c.chosen].handle.event) << "u = " << c.u;
    EXPECT_EQ(uniforms.drawn.size(), before + 1);
  }
}

// Ties are walked in pre-order of the heap: node, left subtree, right subtree.
TEST_F(EventListFixture, TieSetIsWalkedInPreOrder) {
  std::vector<TieAction> g(7);
  EventList list(8);
  for (auto& a : g) {
    Event e = makeEvent(0.0, 0.0, &a);
    list.Insert(&e);
  }
  // Equal events never bubble: heap position i holds group i.
  for (int i = 0; i < 7; i++) ASSERT_EQ(list.at(i)->action_ptr, &g[i]);
  // Pre-order 0, 1, 3, 4, 2, 5, 6 with unit weights: a target of 2.5 ends
  // on the third entry, position 3; a target of 4.5 on position 2.
  uniforms.script = {2.5 / 7.0, 4.5 / 7.0, 6.5 / 7.0};
  EXPECT_EQ(list.Earliest(), g[3].handle.event);
  EXPECT_EQ(list.Earliest(), g[2].handle.event);
  EXPECT_EQ(list.Earliest(), g[6].handle.event);
}

TEST_F(EventListFixture, NoDrawWithoutATie) {
  std::vector<TieAction> g(3);
  g[0].rank = 1;
  g[1].rank = 2;
  g[2].rank = 2;
  EventList list(4);
  Event e0 = makeEvent(0.0, 0.0, &g[0]);
  Event e1 = makeEvent(0.0, 0.0, &g[1]);
  Event e2 = makeEvent(1.0, 0.0, &g[2]);
  EXPECT_EQ(list.Earliest(), nullptr);  // empty
  list.Insert(&e0);
  list.Insert(&e1);
  list.Insert(&e2);
  // Equal times: the higher rank is earliest; a later event of the same
  // rank does not tie.
  EXPECT_EQ(list.Earliest(), g[1].handle.event);
  EXPECT_TRUE(uniforms.drawn.empty());
}

// A total weight that is never exceeded (0, or NaN) takes the last entry of
// the tie set.
TEST_F(EventListFixture, UnexceededTotalTakesTheLastTie) {
  const double weights[][3] = {{0.0, 0.0, 0.0}, {1.0, std::numeric_limits<double>::quiet_NaN(), 1.0}};
  for (const auto& w : weights) {
    std::vector<TieAction> g(3);
    EventList list(4);
    for (int i = 0; i < 3; i++) {
      g[i].weight = w[i];
      Event e = makeEvent(0.0, 0.0, &g[i]);
      list.Insert(&e);
    }
    uniforms.script.push_back(0.0);
    EXPECT_EQ(list.Earliest(), g[2].handle.event);
  }
}

TEST_F(EventListFixture, RemoveLastAndRemoveRoot) {
  std::vector<TieAction> g(5);
  EventList list(6);
  const double t[] = {1.0, 2.0, 3.0, 4.0, 5.0};
  for (int i = 0; i < 5; i++) {
    Event e = makeEvent(t[i], 0.0, &g[i]);
    list.Insert(&e);
  }
  const Event* gone = *g[4].handle.event;
  list.Remove(g[4].handle.event);  // the last slot
  EXPECT_EQ(g[4].handle.event, nullptr);
  // Spare events are reused last in, first out.
  EXPECT_EQ(list.nextFree(), gone);
  for (int i = 0; i < 4; i++) EXPECT_EQ(list.at(i)->action_ptr, &g[i]);
  EXPECT_EQ(list.at(4), nullptr);
  const Event* root = list.at(0);
  list.Remove(g[0].handle.event);  // the root: the last event moves up and sinks
  EXPECT_EQ(list.IsValid(), 0);
  EXPECT_EQ(list.nextFree(), root);
  EXPECT_EQ(list.at(0)->action_ptr, &g[1]);
  EXPECT_EQ(list.at(1)->action_ptr, &g[3]);
  EXPECT_EQ(list.at(2)->action_ptr, &g[2]);
  // Remove through the handle itself.
  list.Remove(static_cast<void*>(&g[3].handle));
  EXPECT_EQ(list.getSize(), 2);
  EXPECT_EQ(list.IsValid(), 0);
}

TEST_F(EventListFixture, ModifyKeyMovesBothWays) {
  std::vector<TieAction> g(4);
  EventList list(5);
  for (int i = 0; i < 4; i++) {
    Event e = makeEvent(static_cast<double>(i), 0.0, &g[i]);
    list.Insert(&e);
  }
  (*g[3].handle.event)->exec_time = -1.0;
  list.ModifyKey(g[3].handle.event);
  EXPECT_EQ(list.at(0)->action_ptr, &g[3]);
  (*g[3].handle.event)->exec_time = 10.0;
  list.ModifyKey(g[3].handle.event);
  EXPECT_EQ(list.at(0)->action_ptr, &g[0]);
  EXPECT_EQ(list.IsValid(), 0);
}

TEST_F(EventListFixture, ClearEmptiesHandlesAndReusesTheLastEvent) {
  std::vector<TieAction> g(3);
  EventList list(4);
  EXPECT_EQ(list.getNumFree(), 4);
  for (auto& a : g) {
    Event e = makeEvent(0.0, 0.0, &a);
    list.Insert(&e);
  }
  g[1].handle.setReact(ReactivationList::iterator());
  const Event* last = list.at(2);
  list.ClearEventList();
  EXPECT_EQ(list.getSize(), 0);
  EXPECT_EQ(list.getNumFree(), 4);
  for (auto& a : g) {
    EXPECT_EQ(a.handle.event, nullptr);
    EXPECT_TRUE(a.handle.isReactNull());
  }
  EXPECT_EQ(list.nextFree(), last);
  Event e = makeEvent(3.0, 1.0, &g[0]);
  list.Insert(&e);
  EXPECT_EQ(list.at(0), last);
  EXPECT_EQ(list.IsValid(), 0);
}

TEST_F(EventListFixture, NaNTimeIsNeverEarlier) {
  std::vector<TieAction> g(2);
  EventList list(3);
  Event e0 = makeEvent(std::numeric_limits<double>::quiet_NaN(), 0.0, &g[0]);
  Event e1 = makeEvent(5.0, 0.0, &g[1]);
  list.Insert(&e0);
  list.Insert(&e1);
  // Neither is earlier than the other: the NaN event keeps the root, the
  // two do not tie, and nothing is drawn.
  EXPECT_EQ(list.Earliest(), g[0].handle.event);
  EXPECT_TRUE(uniforms.drawn.empty());
}

TEST_F(EventListFixture, PrintListFormat) {
  std::vector<TieAction> g(2);
  g[0].defineName(const_cast<char*>("first"));
  g[1].defineName(const_cast<char*>("second"));
  EventList list(3);
  Event e0 = makeEvent(2.5, 1.0, &g[0]);
  Event e1 = makeEvent(3.0, 0.0, &g[1]);
  list.Insert(&e0);
  list.Insert(&e1);
  std::ostringstream out;
  list.PrintList(out);
  EXPECT_EQ(out.str(),
            "------------------Event List-----------------\n"
            "(first) 1 --> 2.5\n"
            "(second) 0 --> 3\n"
            "---------------------------------------------\n\n");
}

}  // namespace
