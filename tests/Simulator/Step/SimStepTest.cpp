// The simulation step on the toy model: which events are kept, removed and
// rescheduled after each firing, the reactivation list, the enabling calls,
// and the failures of the scheduling sites.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "BaseClasses/DistributionDefinition.h"
#include "Simulator/Event.h"
#include "Simulator/EventList.h"
#include "Simulator/PAddress.h"
#include "Simulator/RandomNumberGenerator.h"
#include "Simulator/SimulatorClass.h"
#include "Simulator/Step/ToyModel.h"

// Allocations made while `CountingAllocations` is set, for the test that the
// step allocates nothing. Replaces the global allocation functions of this
// test program only.
namespace {
bool CountingAllocations = false;
int Allocations = 0;

void* countedAllocation(std::size_t n) {
  if (CountingAllocations) Allocations++;
  void* p = std::malloc(n > 0 ? n : 1);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
}  // namespace

void* operator new(std::size_t n) { return countedAllocation(n); }
void* operator new[](std::size_t n) { return countedAllocation(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  if (CountingAllocations) Allocations++;
  return std::malloc(n > 0 ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  if (CountingAllocations) Allocations++;
  return std::malloc(n > 0 ? n : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

class ScriptedUniforms : public RandomNumberGenerator {
 public:
  double rnd() override {
    draws++;
    if (script.empty()) return 0.0;
    double u = script.front();
    script.pop_front();
    return u;
  }
  void srnd(vulong) override {}
  std::deque<double> script;
  int draws = 0;
};

struct Scheduled {
  double start;
  double exec;
  bool operator==(const Scheduled& o) const { return start == o.start && exec == o.exec; }
};

std::ostream& operator<<(std::ostream& os, const Scheduled& s) { return os << s.start << " --> " << s.exec; }

typedef std::map<std::string, Scheduled> Events;

// Builds the simulator on the toy study as the program does, then drives
// the step by hand the way a terminating run does.
class StepFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char* argv[] = {const_cast<char*>("gpusim"), const_cast<char*>("-N"), const_cast<char*>("1")};
    sim = new SimulatorClass(3, argv);
    model = CurrentToyStudy()->GetPVModel(true);
    toy = static_cast<ToyPVModel*>(model)->join();
    saved = TheDistribution->RNG;
    TheDistribution->RNG = &uniforms;
    sim->CurrEvent = new Event();
    sim->NullAction = new BaseActionClass();
    initialState.resize(model->StateSize());
    model->CurrentState(initialState.data());
  }
  void TearDown() override {
    TheDistribution->RNG = saved;
    delete sim->CurrEvent;
    delete sim->NullAction;
    sim->CurrEvent = nullptr;
    sim->NullAction = nullptr;
    delete sim;
  }

  // Replication start: schedule the initially enabled groups and take the
  // first event. The first call also lists the initially enabled groups.
  void startReplication() {
    if (!listed) {
      ASSERT_EQ(sim->GenerateInitialEnabledList(), 0);
      listed = true;
    }
    model->SetState(initialState.data());
    model->PVReset();
    sim->CurrentTime = 0.0;
    sim->TheEventList->ClearEventList();
    for (BaseActionClass* a : sim->TheReactivationList) a->Reactivation = false;
    sim->TheReactivationList.clear();
    ASSERT_EQ(sim->GenerateCompleteEventList(), 0);
    sim->CurrAction = sim->NullAction;
    sim->NextEvent = sim->TheEventList->Earliest();
    ASSERT_NE(sim->NextEvent, nullptr);
    sim->CurrentTime = (*sim->NextEvent)->exec_time;
    sim->CurrAction = (*sim->NextEvent)->action_ptr;
  }

  Events events() {
    Events out;
    EXPECT_EQ(sim->TheEventList->IsValid(), 0);
    for (int i = 0; i < sim->TheEventList->getSize(); i++) {
      Event* e = sim->TheEventList->at(i);
      out[e->action_ptr->ActionName] = Scheduled{e->start_time, e->exec_time};
    }
    return out;
  }

  // Fires the next event; returns the name of the action that fired.
  std::string step(bool expectMore = true) {
    EXPECT_EQ(sim->SimStep(), expectMore);
    return sim->TempAction->ActionName;
  }

  std::vector<std::string> reactivationList() {
    std::vector<std::string> names;
    for (BaseActionClass* a : sim->TheReactivationList) names.push_back(a->ActionName);
    return names;
  }

  PAddress* handle(BaseActionClass* a) { return static_cast<PAddress*>(a->EventPointer); }

  SimulatorClass* sim = nullptr;
  PVModel* model = nullptr;
  ToyJoin* toy = nullptr;
  ScriptedUniforms uniforms;
  RandomNumberGenerator* saved = nullptr;
  std::vector<char> initialState;
  bool listed = false;
};

TEST_F(StepFixture, KeptRemovedAndRescheduledEvents) {
  startReplication();
  EXPECT_EQ(events(), (Events{{"EMIT", {0, 1}}, {"IDLE", {0, 2.5}}}));

  // EMIT fires and is still enabled: a fresh event from the firing time.
  // IDLE's enabling did not change: it keeps its sampled time.
  EXPECT_EQ(step(), "EMIT");
  EXPECT_EQ(events(), (Events{{"EMIT", {1, 2}}, {"IDLE", {0, 2.5}}, {"TAKEGroup", {1, 1.5}}}));

  // The group draws its case: 0.1 x total weight 4 falls on case 1.
  uniforms.script = {0.1};
  EXPECT_EQ(step(), "TAKE_case1");
  EXPECT_EQ(uniforms.draws, 1);
  EXPECT_EQ(events(), (Events{{"EMIT", {1, 2}}, {"IDLE", {0, 2.5}}}));

  EXPECT_EQ(step(), "EMIT");
  EXPECT_EQ(events(), (Events{{"FLUSH", {2, 2.25}}, {"IDLE", {0, 2.5}}, {"TAKEGroup", {2, 2.5}}}));

  // FLUSH empties SHARED: the group of TAKE is disabled and loses its event.
  EXPECT_EQ(step(), "FLUSH");
  EXPECT_EQ(events(), (Events{{"IDLE", {0, 2.5}}}));
  EXPECT_EQ(handle(&toy->SINK->TAKEGroup)->event, nullptr);

  // The last event: nothing is left and the time stays at the firing's.
  EXPECT_EQ(step(false), "IDLE");
  EXPECT_EQ(sim->CurrentTime, 2.5);
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(sim->_fireActionCount, 5);
  EXPECT_EQ(uniforms.draws, 1);
}

// With case 2 the group and IDLE tie at 2.5. IDLE was scheduled first and
// holds the root, so it is first in tie order; the draw at the end of the
// step that made the tie picks by weight (1 and 1).
TEST_F(StepFixture, SimultaneousEventsAreDrawnInHeapOrder) {
  const struct {
    double u;
    const char* next;
  } cases[] = {{0.0, "IDLE"}, {0.4999, "IDLE"}, {0.5, "TAKEGroup"}, {0.99, "TAKEGroup"}};
  for (const auto& c : cases) {
    startReplication();
    EXPECT_EQ(step(), "EMIT");
    uniforms.script = {0.9};  // case 2: SHARED back to 0, DONE stays 0
    EXPECT_EQ(step(), "TAKE_case2");
    int before = uniforms.draws;
    uniforms.script = {c.u};
    EXPECT_EQ(step(), "EMIT");
    EXPECT_EQ(uniforms.draws, before + 1);
    EXPECT_EQ(events(), (Events{{"IDLE", {0, 2.5}}, {"TAKEGroup", {2, 2.5}}}));
    EXPECT_STREQ(sim->TheEventList->at(0)->action_ptr->ActionName, "IDLE");
    EXPECT_STREQ(sim->CurrAction->ActionName, c.next) << "u = " << c.u;
    while (sim->SimStep()) {
    }
  }
}

// The list walked after a firing is the one of the member that fired: the
// group of the cases has no list of its own, yet it is rescheduled when its
// fired case leaves it enabled.
TEST_F(StepFixture, FiredMembersListIsWalked) {
  EXPECT_EQ(toy->SINK->TAKEGroup.Affects, nullptr);
  toy->SOURCE->IDLE.delay = 100.0;
  toy->SINK->TAKE_case1.delay = 1.5;  // the group is timed by its first member
  startReplication();
  EXPECT_EQ(step(), "EMIT");  // t = 1: SHARED 1
  EXPECT_EQ(step(), "EMIT");  // t = 2: SHARED 2; the group keeps its event
  EXPECT_EQ(events()["TAKEGroup"], (Scheduled{1, 2.5}));
  uniforms.script = {0.9};
  EXPECT_EQ(step(), "TAKE_case2");  // t = 2.5: SHARED 1, still enabled
  EXPECT_EQ(events(), (Events{{"IDLE", {0, 100}}, {"TAKEGroup", {2.5, 4}}}));
}

// A listed group that fires leaves the list in the same step; a listed group
// found disabled loses its event and its entry.
TEST_F(StepFixture, ReactivationListFollowsTheEvents) {
  toy->SINK->TAKE_case1.reactivationPredicate = true;  // the group asks its first member
  BaseActionClass* take = &toy->SINK->TAKEGroup;
  startReplication();
  EXPECT_TRUE(reactivationList().empty());
  EXPECT_EQ(step(), "EMIT");
  EXPECT_EQ(reactivationList(), std::vector<std::string>{"TAKEGroup"});
  EXPECT_TRUE(take->Reactivation);
  EXPECT_FALSE(handle(take)->isReactNull());
  EXPECT_EQ(*handle(take)->getReact(), take);

  uniforms.script = {0.1};
  EXPECT_EQ(step(), "TAKE_case1");
  EXPECT_TRUE(reactivationList().empty());
  EXPECT_FALSE(take->Reactivation);
  EXPECT_TRUE(handle(take)->isReactNull());

  EXPECT_EQ(step(), "EMIT");  // rescheduled and listed again
  EXPECT_EQ(reactivationList(), std::vector<std::string>{"TAKEGroup"});

  EXPECT_EQ(step(), "FLUSH");  // SHARED 0: the group is disabled
  EXPECT_TRUE(reactivationList().empty());
  EXPECT_FALSE(take->Reactivation);
  EXPECT_EQ(handle(take)->event, nullptr);
  EXPECT_EQ(events(), (Events{{"IDLE", {0, 2.5}}}));
}

// A listed action whose reactivation function holds is resampled in place at
// every step and listed again while its predicate holds.
TEST_F(StepFixture, ReactivationResamplesInPlace) {
  ToyActivity& idle = toy->SOURCE->IDLE;
  idle.reactivationPredicate = true;
  idle.reactivationFunction = true;
  startReplication();
  EXPECT_EQ(step(), "EMIT");
  EXPECT_EQ(events()["IDLE"], (Scheduled{1, 3.5}));
  EXPECT_EQ(reactivationList(), std::vector<std::string>{"IDLE"});
  idle.reactivationPredicate = false;
  EXPECT_EQ(step(), "TAKE_case1");
  EXPECT_EQ(events()["IDLE"], (Scheduled{1.5, 4}));
  EXPECT_TRUE(reactivationList().empty());
  EXPECT_FALSE(idle.Reactivation);
}

// A listed group on the fired action's list whose reactivation function
// holds is removed and scheduled afresh: two samples in the step.
TEST_F(StepFixture, ReactivatedGroupOnTheListIsRescheduled) {
  ToyActivity& take1 = toy->SINK->TAKE_case1;
  take1.delay = 1.5;
  toy->SOURCE->IDLE.delay = 100.0;
  startReplication();
  EXPECT_EQ(step(), "EMIT");  // t = 1: TAKE at 2.5, one sample
  EXPECT_EQ(take1.samples, 1);
  take1.reactivationPredicate = true;
  take1.reactivationFunction = true;
  toy->SINK->TAKEGroup.Reactivation = true;
  handle(&toy->SINK->TAKEGroup)->setReact(sim->TheReactivationList.push_front(&toy->SINK->TAKEGroup));
  EXPECT_EQ(step(), "EMIT");  // t = 2
  // Resampled on the reactivation list, then removed and scheduled again
  // from EMIT's list.
  EXPECT_EQ(take1.samples, 3);
  EXPECT_EQ(events()["TAKEGroup"], (Scheduled{2, 3.5}));
  EXPECT_EQ(reactivationList(), std::vector<std::string>{"TAKEGroup"});
}

// Enabled() is asked exactly as often as the schedule needs: once per group
// for the initial list, twice per initial group per replication, once per
// entry of the fired action's list; its history feeds EnablingChange().
TEST_F(StepFixture, EnablingCallsPerPhase) {
  ToyActivity* acts[] = {&toy->SOURCE->EMIT, &toy->SOURCE->IDLE, &toy->SINK->TAKE_case1,
                         &toy->SINK->TAKE_case2, &toy->SINK->FLUSH};
  for (ToyActivity* a : acts) a->enabledCalls = 0;
  ASSERT_EQ(sim->GenerateInitialEnabledList(), 0);
  listed = true;
  EXPECT_EQ(sim->NumInitiallyEnabled, 2);
  for (ToyActivity* a : acts) EXPECT_EQ(a->enabledCalls, 1) << a->ActionName;
  startReplication();
  const int afterSchedule[] = {3, 3, 1, 1, 1};
  for (int i = 0; i < 5; i++) EXPECT_EQ(acts[i]->enabledCalls, afterSchedule[i]) << acts[i]->ActionName;
  EXPECT_EQ(step(), "EMIT");
  const int afterStep[] = {4, 3, 2, 2, 2};
  for (int i = 0; i < 5; i++) EXPECT_EQ(acts[i]->enabledCalls, afterStep[i]) << acts[i]->ActionName;
}

// A group on the fired action's list that already holds an event is asked
// Enabled() all the same when the inserts run (after the removal phase's
// EnablingChange(), which asks once too), and keeps its event and its
// sampled time; the groups without an event are asked once.
TEST_F(StepFixture, AffectedGroupHoldingAnEventIsStillAsked) {
  toy->SINK->TAKE_case1.delay = 5.0;  // TAKEGroup's event outlives EMIT's next firing
  ToyActivity* acts[] = {&toy->SOURCE->EMIT, &toy->SOURCE->IDLE, &toy->SINK->TAKE_case1,
                         &toy->SINK->TAKE_case2, &toy->SINK->FLUSH};
  startReplication();
  EXPECT_EQ(step(), "EMIT");  // at 1: TAKEGroup scheduled for 6
  EXPECT_EQ(events(), (Events{{"EMIT", {1, 2}}, {"IDLE", {0, 2.5}}, {"TAKEGroup", {1, 6}}}));
  int before[5];
  for (int i = 0; i < 5; i++) before[i] = acts[i]->enabledCalls;
  EXPECT_EQ(step(), "EMIT");  // at 2: FLUSH, TAKEGroup and EMIT are re-examined
  const int asked[] = {1, 0, 2, 2, 1};
  for (int i = 0; i < 5; i++) EXPECT_EQ(acts[i]->enabledCalls - before[i], asked[i]) << acts[i]->ActionName;
  EXPECT_EQ(events(), (Events{{"IDLE", {0, 2.5}}, {"TAKEGroup", {1, 6}}}));
}

TEST_F(StepFixture, SteadyStateScheduleTakesEveryEnabledGroup) {
  toy->SINK->SHARED->Mark() = 1;
  sim->CurrentTime = 0.0;
  ASSERT_EQ(sim->GenerateCompleteEventListSS(), 0);
  EXPECT_EQ(events(), (Events{{"EMIT", {0, 1}}, {"IDLE", {0, 2.5}}, {"TAKEGroup", {0, 0.5}}}));
  EXPECT_EQ(toy->SOURCE->EMIT.enabledCalls, 1);
  sim->NextEvent = sim->TheEventList->Earliest();
  sim->CurrentTime = (*sim->NextEvent)->exec_time;
  sim->CurrAction = (*sim->NextEvent)->action_ptr;
  uniforms.script = {0.0};
  EXPECT_TRUE(sim->SimStepSS());
  EXPECT_STREQ(sim->TempAction->ActionName, "TAKE_case1");
  EXPECT_EQ(events(), (Events{{"EMIT", {0, 1}}, {"IDLE", {0, 2.5}}}));
}

TEST_F(StepFixture, InitialGroupNoLongerEnabledAborts) {
  ASSERT_EQ(sim->GenerateInitialEnabledList(), 0);
  toy->SOURCE->TOKENS->Mark() = 0;
  EXPECT_DEATH(sim->GenerateCompleteEventList(), "!! Assertion failed in file SimStep, line 134");
}

// Every sampling site turns a rejected parameter into a fatal error naming
// the action, with exit status 1.
TEST_F(StepFixture, InvalidDistributionAtEverySamplingSite) {
  // exit() runs the static destructors, which delete the installed
  // generator: leave the process's own in place.
  TheDistribution->RNG = saved;
  const std::string reject = "INVALID_DIST_PARAMS: rate is non-positive";
  EXPECT_EXIT(
      {
        toy->SOURCE->EMIT.rejectText = reject;
        startReplication();
      },
      ::testing::ExitedWithCode(1), "FATAL ERROR: In action EMIT, rate is non-positive");
  EXPECT_EXIT(
      {
        toy->SOURCE->EMIT.rejectText = reject;
        sim->GenerateCompleteEventListSS();
      },
      ::testing::ExitedWithCode(1), "FATAL ERROR: In action EMIT, rate is non-positive");
  EXPECT_EXIT(
      {
        startReplication();
        toy->SOURCE->EMIT.rejectText = reject;
        sim->SimStep();  // EMIT rescheduled from its list
      },
      ::testing::ExitedWithCode(1), "FATAL ERROR: In action EMIT, rate is non-positive");
  EXPECT_EXIT(
      {
        toy->SOURCE->IDLE.reactivationPredicate = true;
        toy->SOURCE->IDLE.reactivationFunction = true;
        startReplication();
        toy->SOURCE->IDLE.rejectText = "INVALID_DIST_PARAMS: value is non-positive";
        sim->SimStep();  // IDLE resampled on the reactivation list
      },
      ::testing::ExitedWithCode(1), "FATAL ERROR: In action IDLE, value is non-positive");
}

// Once a replication is scheduled, its steps allocate nothing: events come
// from the event list's spares, reactivation entries from the nodes kept
// ready at start-up. The list has room for every group and one more.
TEST_F(StepFixture, StepsAllocateNothing) {
  EXPECT_EQ(sim->TheEventList->getCapacity(), sim->TheModel->getNumGroups() + 1);
  toy->SOURCE->IDLE.reactivationPredicate = true;
  toy->SOURCE->IDLE.reactivationFunction = true;
  toy->SINK->TAKE_case1.reactivationPredicate = true;
  for (int replication = 0; replication < 2; replication++) {
    startReplication();
    uniforms.script = {0.1, 0.9, 0.1, 0.9};
    Allocations = 0;
    CountingAllocations = true;
    int steps = 0;
    bool more = true;
    while (more && steps < 50) {
      more = sim->SimStep();
      steps++;
    }
    CountingAllocations = false;
    EXPECT_GT(steps, 3);
    EXPECT_EQ(Allocations, 0) << "replication " << replication;
  }
}

// The fired action's affects list fixes the order in which groups enter the
// heap, and so the tie order: EMIT's second firing schedules FLUSH and the
// cases' group at 2.5, beside IDLE's event already there. The default and
// the "1" builder list FLUSH before the group, the "0" builder after it;
// a draw that picks the second of three equal weights shows which.
class TieOrderFixture : public StepFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    setenv("SIMTEST", GetParam(), 1);
    StepFixture::SetUp();
  }
  void TearDown() override {
    StepFixture::TearDown();
    unsetenv("SIMTEST");
  }
};

TEST_P(TieOrderFixture, AffectsOrderDecidesTheTie) {
  toy->SINK->FLUSH.delay = 0.5;
  startReplication();
  EXPECT_EQ(step(), "EMIT");
  uniforms.script = {0.1};
  EXPECT_EQ(step(), "TAKE_case1");  // DONE 1
  uniforms.script = {0.5};
  int before = uniforms.draws;
  EXPECT_EQ(step(), "EMIT");  // SHARED 1: FLUSH and the group at 2.5
  EXPECT_EQ(uniforms.draws, before + 1);
  std::string second = (std::string(GetParam()) == "0") ? "TAKEGroup" : "FLUSH";
  std::string third = (second == "FLUSH") ? "TAKEGroup" : "FLUSH";
  ASSERT_EQ(sim->TheEventList->getSize(), 3);
  EXPECT_STREQ(sim->TheEventList->at(0)->action_ptr->ActionName, "IDLE");
  EXPECT_EQ(sim->TheEventList->at(1)->action_ptr->ActionName, second);
  EXPECT_EQ(sim->TheEventList->at(2)->action_ptr->ActionName, third);
  EXPECT_EQ(sim->CurrAction->ActionName, second);
}

INSTANTIATE_TEST_SUITE_P(Builders, TieOrderFixture, ::testing::Values("2", "1", "0"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string("SIMTEST_") + info.param;
                         });

class NoAffectsFixture : public StepFixture {
 protected:
  void SetUp() override {
    setenv("SIMTEST", "7", 1);
    StepFixture::SetUp();
  }
};

// Without affects lists only the initial events fire.
TEST_F(NoAffectsFixture, OnlyInitialEventsFire) {
  startReplication();
  EXPECT_EQ(step(), "EMIT");
  EXPECT_EQ(events(), (Events{{"IDLE", {0, 2.5}}}));
  EXPECT_EQ(step(false), "IDLE");
  EXPECT_EQ(sim->_fireActionCount, 2);
}

}  // namespace
