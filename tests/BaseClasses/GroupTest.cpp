/*
 * Tests how groups choose among member activities. Selection builds a cumulative weight table from
 * enabled members of the highest rank, draws one uniform U, and picks the first entry whose
 * running total exceeds r = U times the total. The tests pin the exact order and count of
 * Enabled() calls each group operation makes, since those calls move each activity's enabling
 * history. They also cover the query defaults of base, postselect and preselect groups. Members
 * builds a postselect group from parallel vectors of weight, rank and predicate, and
 * ScopedUniforms feeds the listed uniforms to the draws and counts them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BaseClasses/BaseGroupClass.h"
#include "BaseClasses/PostselectGroup.h"
#include "BaseClasses/PreselectGroup.h"
#include "BaseClasses/TestActivities.h"

namespace {

// The group is declared after acts, so it is destroyed first and never outlives the activities it
// points to. The unique_ptrs keep each activity's address fixed while the group holds raw
// pointers.
struct Members {
  std::vector<std::unique_ptr<FakeActivity>> acts;
  PostselectGroup group;

  // The three vectors must have the same length; entry i configures member "m<i>".
  Members(const std::vector<double>& weights, const std::vector<int>& ranks,
          const std::vector<bool>& enabled) {
    // The group is sized for exactly the number of members before appending, so appendGroup does
    // not grow it. The name "G" is the one the death test expects in its abort message.
    group.initialize(static_cast<int>(weights.size()), "G");
    for (size_t i = 0; i < weights.size(); i++) {
      std::string name = "m" + std::to_string(i);
      acts.emplace_back(new FakeActivity(name.c_str()));
      acts[i]->weight = weights[i];
      acts[i]->rank = ranks[i];
      acts[i]->predicate = enabled[i];
      group.appendGroup(acts[i].get());
    }
  }
  // Returns -1 for any pointer not held in acts, including a null selection.
  int indexOf(BaseActionClass* a) const {
    for (size_t i = 0; i < acts.size(); i++)
      if (acts[i].get() == a) return static_cast<int>(i);
    return -1;
  }
};

}  // namespace

// (weights, ranks, enabled, U) -> (chosen member or -1, total, Disabled flags)
TEST(GroupSelection, TableOfCases) {
  struct Case {
    const char* what;
    std::vector<double> weights;
    std::vector<int> ranks;
    std::vector<bool> enabled;
    double u;
    // chosen is a member index, or -1 when selection must fail. total is the last cumulative
    // weight. disabled lists each member's expected Disabled flag afterwards.
    int chosen;
    double total;
    std::vector<bool> disabled;
  };
  // r = U times total. For weights 5,1,1 with ranks 1,2,2, only the two rank-2 members count, so
  // the total is 2 and U = 0.6 gives r = 1.2, past member 1's running total of 1, which picks
  // member 2. Members left out of the table, whether disabled or of lower rank, end with Disabled
  // set.
  const std::vector<Case> cases = {
      {"r=0.8 below first cumulative 1", {1, 3}, {1, 1}, {true, true}, 0.2, 0, 4, {false, false}},
      {"r=1.0 equal to first cumulative: strictly greater wins", {1, 3}, {1, 1}, {true, true}, 0.25, 1, 4, {false, false}},
      {"r just below total", {1, 3}, {1, 1}, {true, true}, 0.999, 1, 4, {false, false}},
      {"zero weights around a positive one, U=0", {0, 2, 0}, {1, 1, 1}, {true, true, true}, 0.0, 1, 2, {false, false, false}},
      {"zero weights around a positive one, U=0.99", {0, 2, 0}, {1, 1, 1}, {true, true, true}, 0.99, 1, 2, {false, false, false}},
      {"all zero: last entry", {0, 0, 0}, {1, 1, 1}, {true, true, true}, 0.5, 2, 0, {false, false, false}},
      {"higher rank restarts the table", {5, 1, 1}, {1, 2, 2}, {true, true, true}, 0.0, 1, 2, {false, false, false}},
      {"higher rank restarts the table, upper half", {5, 1, 1}, {1, 2, 2}, {true, true, true}, 0.6, 2, 2, {false, false, false}},
      {"lower rank after the highest never chosen", {1, 100, 1}, {2, 1, 2}, {true, true, true}, 0.6, 2, 2, {false, true, false}},
      {"disabled members skipped", {1, 1, 1}, {1, 1, 1}, {false, true, true}, 0.4, 1, 2, {true, false, false}},
      {"single enabled member", {3, 7, 3}, {1, 1, 1}, {false, true, false}, 0.9, 1, 7, {true, false, true}},
      {"nothing enabled, U=0", {1, 1}, {1, 1}, {false, false}, 0.0, -1, -1, {true, true}},
      {"nothing enabled, U=0.7", {1, 1}, {1, 1}, {false, false}, 0.7, -1, -1, {true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Members m(c.weights, c.ranks, c.enabled);
    ScopedUniforms uniforms({c.u});
    bool selected = m.group.SelectAction();
    // Exactly one draw happens even when nothing is enabled.
    EXPECT_EQ(uniforms.draws(), 1);
    EXPECT_EQ(selected, c.chosen >= 0);
    if (c.chosen >= 0) {
      EXPECT_EQ(m.indexOf(m.group.SelectedAction), c.chosen);
      // The last table entry's cumulative weight is the sum over the selectable members.
      EXPECT_DOUBLE_EQ(m.group.ActionWeights[m.group.NumSelectableActions - 1].Weight, c.total);
    } else {
      EXPECT_EQ(m.group.SelectedAction, nullptr);
    }
    for (size_t i = 0; i < c.disabled.size(); i++)
      EXPECT_EQ(m.acts[i]->Disabled, c.disabled[i]) << "member " << i;
  }
}

TEST(GroupSelection, WeightTableReturnsTotalOrMinusOne) {
  // Member 2 has rank 0, below the highest rank 1, so the table holds only 1 and 1 + 3 = 4.
  Members m({1, 3, 2}, {1, 1, 0}, {true, true, true});
  EXPECT_DOUBLE_EQ(m.group.CalculateWeightDistribution(), 4.0);
  EXPECT_EQ(m.group.NumSelectableActions, 2);
  EXPECT_EQ(m.group.HighestRank, 1);
  EXPECT_DOUBLE_EQ(m.group.ActionWeights[0].Weight, 1.0);
  EXPECT_DOUBLE_EQ(m.group.ActionWeights[1].Weight, 4.0);

  // Nothing enabled: -1, and the previous table figures stay.
  for (auto& a : m.acts) a->predicate = false;
  // With no enabled member, the call returns -1 and leaves NumSelectableActions and HighestRank
  // from the previous table.
  EXPECT_DOUBLE_EQ(m.group.CalculateWeightDistribution(), -1.0);
  EXPECT_EQ(m.group.NumSelectableActions, 2);
  EXPECT_EQ(m.group.HighestRank, 1);
}

TEST(GroupSelection, SingleWidenedFloatWeightsAreSummedAsTheyAre) {
  // 0.1f widened to double is not 0.1, so the sum differs from 0.1 + 0.2. This shows the weights
  // are summed exactly as given.
  Members m({static_cast<double>(0.1f), static_cast<double>(0.2f)}, {1, 1}, {true, true});
  double total = m.group.CalculateWeightDistribution();
  EXPECT_EQ(total, static_cast<double>(0.1f) + static_cast<double>(0.2f));
  EXPECT_NE(total, 0.1 + 0.2);
}

TEST(GroupSelection, EveryEmptyOrFailedSelectionStillDrawsOnce) {
  // A default-constructed group has no members at all.
  PostselectGroup empty;
  ScopedUniforms uniforms({0.5, 0.5, 0.5});
  EXPECT_FALSE(empty.SelectAction());
  EXPECT_EQ(uniforms.draws(), 1);
  Members none({1}, {1}, {false});
  EXPECT_FALSE(none.group.SelectAction());
  EXPECT_EQ(uniforms.draws(), 2);
  Members one({1}, {1}, {true});
  EXPECT_TRUE(one.group.SelectAction());
  EXPECT_EQ(uniforms.draws(), 3);
}

// Enabled() moves an activity's enabling history, so the number and order
// of calls each operation makes are part of the behaviour.
TEST(GroupEnabledCalls, EachOperationCallsEveryMemberInOrder) {
  // m1 starts disabled, so the first EnablingChange below sees it change.
  Members m({1, 1, 1}, {1, 1, 1}, {true, false, true});
  std::vector<std::string> log;
  for (auto& a : m.acts) a->log = &log;

  EXPECT_TRUE(m.group.Enabled());  // no early exit after m0
  EXPECT_EQ(log, (std::vector<std::string>{"m0.Enabled", "m1.Enabled", "m2.Enabled"}));

  log.clear();
  m.acts[1]->predicate = true;
  EXPECT_TRUE(m.group.EnablingChange());  // m1 changed; m2 is still asked
  EXPECT_EQ(log, (std::vector<std::string>{"m0.Enabled", "m1.Enabled", "m2.Enabled"}));

  log.clear();
  // Nothing has changed since the previous call, and all three members are still asked.
  EXPECT_FALSE(m.group.EnablingChange());
  EXPECT_EQ(log.size(), 3u);

  log.clear();
  {
    ScopedUniforms uniforms({0.5});  // r = 1.5 of 3: the second member
    EXPECT_TRUE(m.group.SelectAction());
  }
  // One call each for the table, then one more from the chosen activity's
  // own selection.
  EXPECT_EQ(log, (std::vector<std::string>{"m0.Enabled", "m1.Enabled", "m2.Enabled", "m1.Enabled"}));

  log.clear();
  {
    ScopedUniforms uniforms({0.9});
    // All three members are enabled, so the total is 3 and U = 0.9 gives r = 2.7, past the running
    // total of 2, which picks m2. Fire selects and then fires in one call, using one draw.
    EXPECT_EQ(m.group.Fire(), m.acts[2].get());
    EXPECT_EQ(uniforms.draws(), 1);
  }
  // Three calls build the table, one comes from m2's own selection, and then m2 fires.
  EXPECT_EQ(log, (std::vector<std::string>{"m0.Enabled", "m1.Enabled", "m2.Enabled", "m2.Enabled",
                                           "m2.Fire"}));
  // Firing a postselect group clears its selection.
  EXPECT_EQ(m.group.SelectedAction, nullptr);
}

// Every group size and every pattern of enabled members: the group is
// enabled when any member is, and each member is asked once, in order.
TEST(GroupEnabledCalls, EverySizeAndPatternAsksEachMemberOnce) {
  for (int size = 1; size <= 5; size++) {
    // Bit i of pattern enables member i, so a size of n gives 2^n patterns; 5 members give 32.
    for (int pattern = 0; pattern < (1 << size); pattern++) {
      SCOPED_TRACE(testing::Message() << size << " members, pattern " << pattern);
      std::vector<bool> enabled;
      for (int i = 0; i < size; i++) enabled.push_back(((pattern >> i) & 1) != 0);
      Members m(std::vector<double>(size, 1.0), std::vector<int>(size, 1), enabled);
      std::vector<std::string> log;
      for (auto& a : m.acts) a->log = &log;
      EXPECT_EQ(m.group.Enabled(), pattern != 0);
      std::vector<std::string> asked;
      for (int i = 0; i < size; i++) asked.push_back("m" + std::to_string(i) + ".Enabled");
      EXPECT_EQ(log, asked);
    }
  }
}

TEST(GroupEnabledCalls, EnablingChangeComparesWithWhoeverAskedLast) {
  Members m({1}, {1}, {true});
  FakeActivity& a = *m.acts[0];
  // Each EnablingChange below makes one Enabled call, so the count is 1 here, then 2, 3 from the
  // group, 4 and 5.
  a.Enabled();
  EXPECT_FALSE(a.EnablingChange());  // enabled before, enabled now
  a.predicate = false;
  m.group.Enabled();                // the group's call moves the history
  EXPECT_FALSE(a.EnablingChange());  // so no change is left to see
  a.predicate = true;
  EXPECT_TRUE(a.EnablingChange());
  EXPECT_EQ(a.enabledCalls, 5);
}

TEST(GroupEnabledCalls, GroupWithoutMembersIsNeverEnabled) {
  PostselectGroup g;
  EXPECT_FALSE(g.Enabled());
  EXPECT_FALSE(g.EnablingChange());
}

TEST(PostselectGroup, OffersRankOneWeightOneAndTheFirstMembersDelay) {
  // Although both members have rank 3 and weights 0.25 and 4, the group itself reports rank 1 and
  // weight 1. None of these queries calls Enabled on any member.
  Members m({0.25, 4}, {3, 3}, {false, true});
  m.acts[0]->delay = 2.5;
  m.acts[1]->delay = 9.0;
  EXPECT_EQ(m.group.Rank(), 1);
  EXPECT_DOUBLE_EQ(m.group.Weight(), 1.0);
  EXPECT_DOUBLE_EQ(m.group.SampleDistribution(), 2.5);  // first member, though disabled
  EXPECT_FALSE(m.group.ReactivationPredicate());
  EXPECT_EQ(m.acts[0]->enabledCalls + m.acts[1]->enabledCalls, 0);
}

TEST(PostselectGroup, SetGroupIdReachesMembersOnly) {
  Members m({1, 1}, {1, 1}, {true, true});
  m.group.GroupID = 3;
  // The new id reaches the members but leaves the group's own GroupID at 3.
  m.group.setGroupId(7);
  EXPECT_EQ(m.group.GroupID, 3);
  EXPECT_EQ(m.acts[0]->GroupID, 7);
  EXPECT_EQ(m.acts[1]->GroupID, 7);
}

TEST(PostselectGroupDeathTest, FiringWithNoEnabledMemberAborts) {
  Members m({1, 1}, {1, 1}, {false, false});
  ScopedUniforms uniforms({0.5});
  // Selection fails first, then Fire aborts with a message naming the group.
  EXPECT_DEATH(m.group.Fire(), "no enabled member to fire in group G");
}

TEST(BaseGroup, QueriesWithoutSelectionGiveActionDefaults) {
  // A base group with one member and no selection yet.
  BaseGroupClass g;
  FakeActivity a("a");
  a.weight = 5;
  a.rank = 4;
  a.delay = 3;
  g.appendGroup(&a);
  EXPECT_EQ(g.SelectedAction, nullptr);
  EXPECT_DOUBLE_EQ(g.Weight(), 0.0);
  EXPECT_DOUBLE_EQ(g.Rate(), 0.0);
  EXPECT_DOUBLE_EQ(g.SampleDistribution(), 0.0);
  EXPECT_EQ(g.Rank(), 0);
  // Fire without a selection returns null and does not touch the member.
  EXPECT_EQ(g.Fire(), nullptr);
  EXPECT_EQ(a.fireCalls, 0);

  // After a selection they answer for the selected member.
  a.predicate = true;
  // With one enabled member of weight 5, any uniform picks it.
  ScopedUniforms uniforms({0.1});
  ASSERT_TRUE(g.SelectAction());
  EXPECT_DOUBLE_EQ(g.Weight(), 5.0);
  EXPECT_EQ(g.Rank(), 4);
  EXPECT_DOUBLE_EQ(g.SampleDistribution(), 3.0);
  EXPECT_EQ(g.Fire(), &a);
  // Firing the base group also clears its selection.
  EXPECT_EQ(g.SelectedAction, nullptr);
}

TEST(BaseGroup, ProbabilityOfAMember) {
  // Member 2 has rank 0 and is excluded, so the total is 4 and the shares are 1/4 and 3/4.
  Members m({1, 3, 8}, {1, 1, 0}, {true, true, true});
  FakeActivity outsider("x");
  EXPECT_DOUBLE_EQ(m.group.Probability(m.acts[0].get()), 0.25);
  EXPECT_DOUBLE_EQ(m.group.Probability(m.acts[1].get()), 0.75);
  EXPECT_DOUBLE_EQ(m.group.Probability(m.acts[2].get()), 0.0);  // lower rank
  EXPECT_DOUBLE_EQ(m.group.Probability(&outsider), 0.0);
}

TEST(BaseGroup, ProbabilityWithZeroTotalPrintsAndReturnsZero) {
  // The best rank's weights sum to zero, so Probability prints a notice instead of dividing.
  Members m({0, 0}, {1, 1}, {true, true});
  testing::internal::CaptureStdout();
  double p = m.group.Probability(m.acts[0].get());
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "BaseGroupClass::Probability() TotalWeight is zero.\n");
  EXPECT_EQ(p, 0.0);

  // A member below the best rank has no share: 0.0 before any division, so
  // nothing is printed even though the best rank's weights sum to zero.
  Members lower({0, 5}, {2, 1}, {true, true});
  testing::internal::CaptureStdout();
  p = lower.group.Probability(lower.acts[1].get());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(p, 0.0);
}

TEST(BaseGroup, MembersGrowAndSetMemberChecksBothBounds) {
  FakeActivity a("a"), b("b"), c("c");
  PostselectGroup g;
  g.appendGroup(&a);  // no room yet: grows by one
  g.appendGroup(&b);
  EXPECT_EQ(g.getNumMembers(), 2);
  EXPECT_EQ(g.getMember(1), &b);
  EXPECT_TRUE(g.IsAMember(&b));
  EXPECT_FALSE(g.IsAMember(&c));
  // getPrintedAction returns the first member, or the group itself when it has none.
  EXPECT_EQ(g.getPrintedAction(), &a);

  // For two members, both -1 and 2 are out of range. Each bad index prints one error line and
  // leaves the members as they were.
  for (int bad : {-1, 2}) {
    testing::internal::CaptureStderr();
    g.setMember(&c, bad);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Array out of bounds error at Array out of bounds (BaseGroupClass::setMember()\n");
  }
  EXPECT_EQ(g.getMember(0), &a);
  EXPECT_EQ(g.getMember(1), &b);
  g.setMember(&c, 1);
  EXPECT_EQ(g.getMember(1), &c);

  PostselectGroup empty;
  EXPECT_EQ(empty.getPrintedAction(), &empty);
}

TEST(BaseGroupDeathTest, InternalChecks) {
  FakeActivity a("a");
  PostselectGroup g;
  g.appendGroup(&a);
  // Each expected message is the exact assertion text its check prints.
  EXPECT_DEATH(g.getMember(-1), "!! Assertion failed in file BaseGroupClass, line 381");
  EXPECT_DEATH(g.getMember(1), "!! Assertion failed in file BaseGroupClass, line 384");
  PostselectGroup empty;
  EXPECT_DEATH(empty.Probability(&a), "!! Assertion failed in file BaseGroupClass, line 434");
  EXPECT_DEATH(empty.Check(), "!! Assertion failed in file BaseGroupClass, line 511");

  // Storing a null member makes the next getMember on that slot abort.
  g.setMember(nullptr, 0);
  EXPECT_DEATH(g.getMember(0), "!! Assertion failed in file BaseGroupClass, line 385");

  // Members counted but no member array.
  PostselectGroup hollow;
  // The count is set directly with no member array behind it.
  hollow.NumActions = 1;
  EXPECT_DEATH(hollow.Check(), "!! Assertion failed in file BaseGroupClass, line 513");
  EXPECT_DEATH(hollow.CalculateWeightDistribution(),
               "!! Assertion failed in file BaseGroupClass, line 241");
  // More members counted than there is room for.
  EXPECT_DEATH(hollow.appendGroup(&a), "!! Assertion failed in file BaseGroupClass, line 105");
  EXPECT_DEATH(hollow.appendMembers(&g), "!! Assertion failed in file BaseGroupClass, line 130");
  hollow.NumActions = 0;

  // Growable exposes the protected enlargeArrays. Asking a second time for the size already held
  // aborts.
  struct Growable : PostselectGroup {
    void enlargeTo(int n) { enlargeArrays(n); }
  } growable;
  growable.enlargeTo(2);
  EXPECT_DEATH(growable.enlargeTo(2), "!! Assertion failed in file BaseGroupClass, line 534");
}

TEST(PreselectGroup, SelectsWhenStaleAndAgainAfterFiring) {
  FakeActivity a("a"), b("b");
  a.predicate = b.predicate = true;
  a.rank = 2;
  b.rank = 2;
  PreselectGroup g;
  g.initialize(2, "P");
  g.appendGroup(&a);
  g.appendGroup(&b);
  // Both members have rank 2 and weight 1, so the total is 2. U = 0.75 gives r = 1.5, which picks
  // b; U = 0.1 gives r = 0.2, which picks a.
  ScopedUniforms uniforms({0.75, 0.1});
  // Rank triggers a selection only when the current one is stale.
  EXPECT_EQ(g.Rank(), 2);  // selects: b
  EXPECT_EQ(uniforms.draws(), 1);
  EXPECT_EQ(g.Rank(), 2);  // selection is current: no draw
  EXPECT_EQ(uniforms.draws(), 1);
  EXPECT_EQ(g.Fire(), &b);
  EXPECT_EQ(g.SelectedAction, &b);  // stays set, but stale
  // Enabled on a stale selection selects again before answering.
  EXPECT_TRUE(g.Enabled());         // reselects: a
  EXPECT_EQ(uniforms.draws(), 2);
  EXPECT_EQ(g.SelectedAction, &a);
}

TEST(PreselectGroup, FailedSelectionStaysStaleAndIsNotFollowed) {
  FakeActivity a("a");
  PreselectGroup g;
  g.appendGroup(&a);
  ScopedUniforms uniforms({0.5, 0.5, 0.5});
  // Member a's predicate is left unset, and the group reports not enabled.
  EXPECT_FALSE(g.Enabled());
  EXPECT_EQ(uniforms.draws(), 1);
  EXPECT_FALSE(g.ReactivationPredicate());  // still stale: selects again, fails again
  EXPECT_FALSE(g.ReactivationFunction());
  // The failed selection stays stale, so each of the two reactivation calls selects again, taking
  // the draws from 1 to 3.
  EXPECT_EQ(uniforms.draws(), 3);
}

TEST(PreselectGroupDeathTest, QueriesWithoutSelectionAbort) {
  // A group with no members and no selection, whose queries must abort.
  PreselectGroup g;
  ScopedUniforms uniforms({0.5, 0.5, 0.5});
  EXPECT_DEATH(g.SampleDistribution(), "!! Assertion failed in file PreselectGroup, line 95");
  EXPECT_DEATH(g.Fire(), "!! Assertion failed in file PreselectGroup, line 106");
  EXPECT_DEATH(g.Rank(), "!! Assertion failed in file PreselectGroup, line 119");
}
