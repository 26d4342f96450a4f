/*
 * Unit tests of BaseActionClass and the activity fake. They cover the process-wide id counter, the
 * defaults of a plain action, owned names, Erlang phases, and reward tables that may be freed
 * twice. They also check how an activity selects itself and reports enabling changes, and how the
 * enabling and affected lists flatten arrays into their leaf variables, drop duplicates and print.
 * Several expectations depend on the test running in a fresh process with no actions made before.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>

#include "BaseClasses/BaseActionClass.h"
#include "BaseClasses/PostselectGroup.h"
#include "BaseClasses/PreselectGroup.h"
#include "BaseClasses/SAN/ExtendedPlace.h"
#include "BaseClasses/SAN/Place.h"
#include "BaseClasses/state/ArrayStateVariable.h"
#include "BaseClasses/TestActivities.h"

// Each test runs in its own process, so the id counter starts at 0 here.
TEST(ActionIds, EveryConstructedActionTakesTheNextIdForGood) {
  // getMaxID is the next id to hand out, 0 before any action exists.
  EXPECT_EQ(BaseActionClass::getMaxID(), 0);
  BaseActionClass first;
  EXPECT_EQ(first.getID(), 0);
  {
    auto gone = std::make_unique<BaseActionClass>();
    EXPECT_EQ(gone->getID(), 1);
  }
  // Two actions were made, one of them already destroyed, and the counter still reads 2.
  EXPECT_EQ(BaseActionClass::getMaxID(), 2);  // destroying does not give ids back

  // Groups, activities and never-scheduled groups all take ids, in order.
  PostselectGroup post;
  PreselectGroup pre;
  FakeActivity act("a");
  // The full constructor takes the next id too, like the plain one.
  BaseActionClass named("n", 4, Deterministic, RaceAge, 1, 2, true);
  EXPECT_EQ(post.getID(), 2);
  EXPECT_EQ(pre.getID(), 3);
  EXPECT_EQ(act.getID(), 4);
  EXPECT_EQ(named.getID(), 5);
  // Six actions have been constructed in all, ids 0 to 5.
  EXPECT_EQ(BaseActionClass::getMaxID(), 6);
}

TEST(BaseAction, PlainInstanceIsACompleteNeverEnabledAction) {
  BaseActionClass a;
  BaseActionClass other;
  EXPECT_STREQ(a.ActionName, "default");
  EXPECT_EQ(a.GroupID, 0);
  EXPECT_EQ(a.ExecutionPolicy, RaceEnabled);
  EXPECT_EQ(a.DistributionType, Exponential);
  // A plain action starts disabled, and every query below answers with a neutral value.
  EXPECT_TRUE(a.Disabled);
  EXPECT_FALSE(a.Reactivation);
  EXPECT_FALSE(a.Fired);
  EXPECT_EQ(a.Affects, nullptr);
  EXPECT_EQ(a.EventPointer, nullptr);
  EXPECT_EQ(a.TheModel, nullptr);
  EXPECT_EQ(a.FractionComplete, 0.0);
  EXPECT_EQ(a.TotalNumCollected, 0);
  EXPECT_EQ(a.phase, 1);

  EXPECT_FALSE(a.isSync());
  EXPECT_FALSE(a.Enabled());
  EXPECT_EQ(a.Weight(), 0.0);
  EXPECT_EQ(a.Rate(), 0.0);
  EXPECT_FALSE(a.ReactivationPredicate());
  EXPECT_FALSE(a.ReactivationFunction());
  EXPECT_EQ(a.SampleDistribution(), 0.0);
  EXPECT_EQ(a.ReturnDistributionParameters(), nullptr);
  EXPECT_EQ(a.Fire(), nullptr);
  EXPECT_EQ(a.Rank(), 0);
  EXPECT_FALSE(a.EnablingChange());
  // Membership holds only for the action itself.
  EXPECT_TRUE(a.IsAMember(&a));
  EXPECT_FALSE(a.IsAMember(&other));
  // The answer is 1.0 for any argument, null included.
  EXPECT_EQ(a.Probability(&other), 1.0);
  EXPECT_EQ(a.Probability(nullptr), 1.0);
  EXPECT_EQ(a.getPrintedAction(), &a);
  EXPECT_EQ(a.ErlangParamM(), 1.0);
  EXPECT_EQ(a.getNumEnablingSVs(), 0);
  EXPECT_EQ(a.getNumAffectedSVs(), 0);

  // Any nonzero argument sets Fired.
  a.SetFired(2);
  EXPECT_TRUE(a.Fired);
  a.SetFired(0);
  EXPECT_FALSE(a.Fired);
}

TEST(BaseAction, InitializeSetsTheFieldsAndIgnoresTheCounts) {
  BaseActionClass a;
  // The two counts, 5 and 7, leave both lists empty; the last argument sets Reactivation.
  a.BaseActionClassInitialize("READ_FROM_case1", 9, Instantaneous, RaceResampling, 5, 7, true);
  EXPECT_STREQ(a.ActionName, "READ_FROM_case1");
  EXPECT_EQ(a.GroupID, 9);
  EXPECT_EQ(a.DistributionType, Instantaneous);
  EXPECT_EQ(a.ExecutionPolicy, RaceResampling);
  EXPECT_TRUE(a.Reactivation);
  EXPECT_EQ(a.getNumEnablingSVs(), 0);
  EXPECT_EQ(a.getNumAffectedSVs(), 0);
}

TEST(BaseAction, NamesAreOwnedCopiesAndMayBeRenamedFromThemselves) {
  char text[] = "first";
  BaseActionClass a;
  a.defineName(text);
  text[0] = 'X';
  EXPECT_STREQ(a.ActionName, "first");
  // If the old buffer were freed before copying, this call would read freed memory.
  a.defineName(a.ActionName);  // the old name is freed only after the copy
  EXPECT_STREQ(a.ActionName, "first");
}

TEST(BaseAction, ErlangPhases) {
  BaseActionClass a;
  // Phase 1 is ready; after Age the phase is 2 and the action is no longer ready.
  EXPECT_TRUE(a.ReadyToFire());
  a.Age();
  EXPECT_EQ(a.phase, 2);
  EXPECT_FALSE(a.ReadyToFire());
  a.ResetPhase();
  EXPECT_EQ(a.phase, 1);
}

TEST(RewardTables, AllocateFillWithEmptiesAndFreeingTwiceIsHarmless) {
  BaseActionClass a;
  EXPECT_FALSE(a.IsPVImpulseDSAllocated());
  EXPECT_FALSE(a.IsPVRateDSAllocated());

  // Each of the 12 slots starts empty, with null worker pointers.
  a.AllocatePVImpulseDS(12);
  ASSERT_TRUE(a.IsPVImpulseDSAllocated());
  for (int i = 0; i < 12; i++) {
    EXPECT_TRUE(a.AffectedImpulseRewards[i].empty());
    EXPECT_EQ(a.AffectedImpulseWorkers[i], nullptr);
    EXPECT_EQ(a.NumAffectedImpulseWorkers[i], nullptr);
  }
  a.AllocatePVRateDS(3);
  ASSERT_TRUE(a.IsPVRateDSAllocated());
  for (int i = 0; i < 3; i++) EXPECT_TRUE(a.AffectedRateWorkers[i].empty());

  a.DeallocatePVImpulseDS();
  a.DeallocatePVRateDS();
  EXPECT_FALSE(a.IsPVImpulseDSAllocated());
  EXPECT_FALSE(a.IsPVRateDSAllocated());
  EXPECT_EQ(a.AffectedImpulseWorkers, nullptr);
  EXPECT_EQ(a.NumAffectedImpulseWorkers, nullptr);
  // A second free of each table must leave no error.
  a.DeallocatePVImpulseDS();
  a.DeallocatePVRateDS();

  // Tables left allocated at destruction are the reward model's to free; a
  // second allocation replaces the first without leaking it.
  a.AllocatePVRateDS(2);
  // The second allocation replaces the first; the test relies on no leak here.
  a.AllocatePVRateDS(4);
  a.DeallocatePVRateDS();
}

TEST(Activity, IsAGroupThatSelectsItself) {
  FakeActivity a("act", 2);
  EXPECT_EQ(a.SelectedAction, &a);
  EXPECT_TRUE(a.Disabled);
  EXPECT_EQ(a.GroupID, 2);
  EXPECT_EQ(a.getPrintedAction(), &a);

  a.predicate = true;
  // SelectAction answers with Enabled, and the selected action stays the activity itself either
  // way; enabledCalls counts both calls.
  EXPECT_TRUE(a.SelectAction());
  EXPECT_EQ(a.SelectedAction, &a);
  a.predicate = false;
  EXPECT_FALSE(a.SelectAction());
  EXPECT_EQ(a.SelectedAction, &a);
  EXPECT_EQ(a.enabledCalls, 2);

  EXPECT_EQ(a.Probability(&a), 1.0);
  FakeActivity b("b");
  // Any action other than itself gets probability 0.
  EXPECT_EQ(a.Probability(&b), 0.0);

  a.setGroupId(4);
  EXPECT_EQ(a.GroupID, 4);
}

TEST(Activity, EnablingChangeSeesTheLastTwoAnswers) {
  FakeActivity a("act");
  a.predicate = true;
  // This first answer, true, is what the next EnablingChange compares against.
  a.Enabled();
  EXPECT_FALSE(a.EnablingChange());  // enabled before and still
  a.predicate = false;
  // Each EnablingChange asks Enabled again, so the following call compares false with false and
  // sees no change.
  EXPECT_TRUE(a.EnablingChange());  // enabled -> disabled
  EXPECT_FALSE(a.EnablingChange());
}

namespace {
// A two-element array of places, as a generated model would build one.
class PairOfPlaces : public ArrayStateVariable<ExtendedPlace<short>> {
 public:
  ExtendedPlace<short> e0{"0", "P", 4};
  ExtendedPlace<short> e1{"1", "P", 5};
  // The members are built before this body runs, so their addresses are ready to push into fields.
  PairOfPlaces() : ArrayStateVariable<ExtendedPlace<short>>("P", "", ArrayType_SHORT, 2) {
    fields.push_back(&e0);
    fields.push_back(&e1);
  }
};
}  // namespace

TEST(StateVariableLists, OnlyLeavesAreListedAndEachOnce) {
  BaseActionClass a;
  Place p("p", 1), q("q", 2);
  PairOfPlaces pair;

  a.addEnablingSV(&p);
  // Adding the same variable twice keeps one entry.
  a.addEnablingSV(&p);
  EXPECT_EQ(a.getNumEnablingSVs(), 1);

  // Only the array's two element places are listed, in order.
  a.addAffectedSV(&pair);  // the leaves, not the array
  ASSERT_EQ(a.getNumAffectedSVs(), 2);
  EXPECT_EQ(a.getAffectedSV(0), &pair.e0);
  EXPECT_EQ(a.getAffectedSV(1), &pair.e1);
  a.addAffectedSV(&q);

  std::ostringstream printed;
  a.printAffectedState(&printed);
  // The lines follow the order of adding, as name = value.
  EXPECT_EQ(printed.str(), "0 = 4\n1 = 5\nq = 2\n");

  // Removing the array removes both of its leaves.
  a.removeAffectedSV(&pair);
  ASSERT_EQ(a.getNumAffectedSVs(), 1);
  EXPECT_EQ(a.getAffectedSV(0), &q);

  // Replacing by a variable already held drops the old one.
  a.addEnablingSV(&q);
  // q is already held, so replacing p by q leaves a single q.
  a.replaceEnablingSV(&p, &q);
  ASSERT_EQ(a.getNumEnablingSVs(), 1);
  EXPECT_EQ(a.getEnablingSV(0), &q);
  a.replaceAffectedSV(&q, &p);
  EXPECT_EQ(a.getAffectedSV(0), &p);
  a.removeEnablingSV(&q);
  EXPECT_EQ(a.getNumEnablingSVs(), 0);
}

TEST(StateVariableListsDeathTest, BadIndexFailsTheListCheck) {
  BaseActionClass a;
  // Index 0 on an empty list and index -1 each fail the list's bounds assertion and end the
  // process.
  EXPECT_DEATH(a.getEnablingSV(0), "!! Assertion failed in file ../List, line 123");
  EXPECT_DEATH(a.getAffectedSV(-1), "!! Assertion failed in file ../List, line 122");
}
