/*
 * Tests the model layer: model ids, BaseModelClass defaults and the operations it leaves abstract,
 * arcs between places and activities, and SANModel's initialization, state vector, place sharing,
 * lookups by name, printing and local snapshots. TinySAN builds a net of two places and three
 * activities whose activities reach markings through pointers registered with the places, so
 * sharing a place redirects them. Vector and Bytes turn a model's state and a list of expected
 * marks into byte vectors that compare directly. Snapshots are made by ConstructLocalState, filled
 * and applied by GetLocalState and SetLocalState, and freed by DestructLocalState.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BaseClasses/BaseModelClass.h"
#include "BaseClasses/PostselectGroup.h"
#include "BaseClasses/SAN/Activity.h"
#include "BaseClasses/SAN/Place.h"
#include "BaseClasses/SAN/SANModel.h"

namespace {

// Moves one token from `in` to `out`, through pointers registered with the
// places so that they follow any sharing.
class TokenActivity : public Activity {
 public:
  // Each Place pointer is paired with a short* that Register fills in; Enabled and Fire use only
  // the short*.
  Place* in = nullptr;
  short* in_Mark = nullptr;
  Place* out = nullptr;
  short* out_Mark = nullptr;

  TokenActivity(const char* name, int gid) {
    ActivityInitialize(name, gid, Instantaneous, RaceEnabled, 2, 1, false);
  }
  // The previous answer is kept in OldEnabled before the new one is computed, which is how a later
  // enabling change is seen.
  bool Enabled() override {
    OldEnabled = NewEnabled;
    NewEnabled = *in_Mark > 0;
    return NewEnabled;
  }
  double Weight() override { return 1.0; }
  double Rate() override { return 0.0; }
  bool ReactivationPredicate() override { return false; }
  bool ReactivationFunction() override { return false; }
  double SampleDistribution() override { return 0.0; }
  double* ReturnDistributionParameters() override { return nullptr; }
  // Fire moves a token without checking the input, so callers fire only when in is marked.
  BaseActionClass* Fire() override {
    (*in_Mark)--;
    (*out_Mark)++;
    return this;
  }
  int Rank() override { return 1; }
  // Must run after in and out are set, since it registers with those places.
  void LinkVariables() override {
    in->Register(&in_Mark);
    out->Register(&out_Mark);
  }
};

// Places a = 1 and b = 300; "move" moves a token a -> b; the two cases of
// "back" (both named "back") move b -> a and are held by one group.
class TinySAN : public SANModel {
 public:
  Place* a;
  Place* b;
  TokenActivity move{"move", 0};
  TokenActivity back1{"back", 1};
  TokenActivity back2{"back", 1};
  PostselectGroup backGroup;

  TinySAN() {
    // The two "back" activities share one group, while move is passed as a group by itself.
    backGroup.initialize(2, "backGroup");
    backGroup.appendGroup(&back1);
    backGroup.appendGroup(&back2);
    // The places are deleted in the destructor. Their order in the places array fixes their order
    // in the state vector.
    a = new Place("a", 1);
    b = new Place("b", 300);
    BaseStateVariableClass* places[] = {a, b};
    Activity* acts[] = {&move, &back1, &back2};
    BaseGroupClass* groups[] = {&move, &backGroup};
    // Each count comes before its array: 2 places, 0 for the second array, 3 activities and 2
    // groups.
    initializeSANModelNow("Tiny", 2, places, 0, nullptr, 3, acts, 2, groups);
    move.in = a;
    move.out = b;
    for (TokenActivity* t : {&back1, &back2}) {
      t->in = b;
      t->out = a;
    }
    // Each activity is enabled by its input and affects both its places. LinkVariables comes last,
    // once in and out are set.
    for (TokenActivity* t : {&move, &back1, &back2}) {
      AddEnableArc(t->in, t);
      AddAffectArc(t->in, t);
      AddAffectArc(t->out, t);
      t->LinkVariables();
    }
  }
  ~TinySAN() override {
    delete a;
    delete b;
  }
};

// The buffer is sized from StateSize before CurrentState fills it.
std::vector<unsigned char> Vector(SANModel& m) {
  std::vector<unsigned char> v(static_cast<size_t>(m.StateSize()));
  m.CurrentState(v.data());
  return v;
}

// Each mark is copied as two host-order bytes, the same layout the model's vector uses.
std::vector<unsigned char> Bytes(std::vector<short> marks) {
  std::vector<unsigned char> v(marks.size() * 2);
  std::memcpy(v.data(), marks.data(), v.size());
  return v;
}

std::string Printed(BaseModelClass& m) {
  std::ostringstream out;
  m.printState(&out);
  return out.str();
}

// Minimal model: answers the pure operations and nothing more.
class PlainModel : public BaseModelClass {
 public:
  void listModels(const char*, List<BaseModelClass>*) override {}
  void CurrentState(void*) override {}
  void listActions(List<BaseActionClass>*) override {}
  void listGroups(List<BaseGroupClass>*) override {}
  void SetState(void*) override {}
  int StateSize() override { return 0; }
  bool CompareState(void*, void*) override { return true; }
  void listActions(const char*, List<BaseActionClass>*) override {}
  void listSVs(const char*, const char*, List<BaseStateVariableClass>*,
               List<BaseModelClass>*) override {}
};

}  // namespace

// Each test runs in its own process, so the model counter starts afresh.
TEST(ModelIds, FollowConstructionOrderFromOne) {
  {
    // The first model gets id 1 and a parent id equal to its own id. Its destruction does not free
    // that id, so the next model gets 2.
    PlainModel first;
    EXPECT_EQ(first.getId(), 1);
    EXPECT_EQ(first.getParentId(), 1);
  }
  TinySAN second;
  PlainModel third;
  EXPECT_EQ(second.getId(), 2);
  EXPECT_EQ(third.getId(), 3);
  EXPECT_EQ(third.getParentId(), 3);
  // SetParentId changes only the parent id.
  third.SetParentId(8);
  EXPECT_EQ(third.getParentId(), 8);
  EXPECT_EQ(third.getId(), 3);
}

TEST(BaseModel, PlainModelDefaults) {
  PlainModel m;
  EXPECT_EQ(m.getName(), nullptr);
  EXPECT_EQ(m.getNumActions(), 0);
  EXPECT_EQ(m.getNumGroups(), 0);
  EXPECT_EQ(m.getActionList(), nullptr);
  EXPECT_EQ(m.getGroupList(), nullptr);
  EXPECT_EQ(m.NumPVs, 0);
  EXPECT_EQ(m.GetSharedStateVariables(), nullptr);
  EXPECT_EQ(m.GetLocalStateVariables(nullptr), nullptr);
  EXPECT_EQ(m.getMainSharedVariable(nullptr), nullptr);
  EXPECT_EQ(m.getListOfSharedVariables(nullptr), nullptr);
  EXPECT_EQ(Printed(m), "");
  testing::internal::CaptureStdout();
  m.printState();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  m.DefineName("M");
  m.DefineName(m.getName());  // renaming from its own name is safe
  EXPECT_STREQ(m.getName(), "M");
}

TEST(BaseModelDeathTest, TreeAndSnapshotOperationsMustBeProvided) {
  PlainModel m;
  base_action_list_t actions;
  State* s = nullptr;
  // Each tree or snapshot operation the model does not provide aborts on its assertion.
  EXPECT_DEATH(m.GetModelType(), "Assertion failed: false, file BaseModelClass, line 97");
  EXPECT_DEATH(m.GetNumberOfChildren(), "file BaseModelClass, line 102");
  EXPECT_DEATH(m.GetChild(0), "file BaseModelClass, line 107");
  EXPECT_DEATH(m.GetLocalActions(actions), "file BaseModelClass, line 113");
  EXPECT_DEATH(m.GetGlobalActions(actions), "file BaseModelClass, line 117");
  EXPECT_DEATH(m.HasLocalState(), "file BaseModelClass, line 121");
  EXPECT_DEATH(m.GetLocalState(s), "file BaseModelClass, line 126");
  EXPECT_DEATH(m.SetLocalState(s), "file BaseModelClass, line 130");
  EXPECT_DEATH(m.ConstructLocalState(s), "file BaseModelClass, line 134");
  EXPECT_DEATH(m.DestructLocalState(s), "file BaseModelClass, line 138");
}

TEST(Arcs, ThePlaceAndTheActionListEachOtherOnce) {
  PlainModel m;
  Place p("p", 0);
  TokenActivity a("a", 0);
  m.AddEnableArc(&p, &a);
  // The duplicate arc is recorded only once, on both the place and the activity.
  m.AddEnableArc(&p, &a);
  EXPECT_EQ(p.getNumEnabledActions(), 1);
  EXPECT_EQ(p.getEnabledAction(0), &a);
  EXPECT_EQ(a.getNumEnablingSVs(), 1);
  EXPECT_EQ(a.getEnablingSV(0), &p);
  m.AddAffectArc(&p, &a);
  EXPECT_EQ(p.getNumAffectingActions(), 1);
  EXPECT_EQ(a.getNumAffectedSVs(), 1);
  EXPECT_TRUE(a.IsAnAffectingStateVariable(&p));
}

TEST(SANModel, InitializationFillsCountsArraysAndOwners) {
  TinySAN m;
  EXPECT_STREQ(m.getName(), "Tiny");
  EXPECT_EQ(m.getNumStateVariables(), 2);
  EXPECT_EQ(m.NumSharedStateVariables, 0);
  EXPECT_EQ(m.getNumActions(), 3);
  EXPECT_EQ(m.getNumGroups(), 2);
  EXPECT_EQ(m.GetModelType(), BaseModelClass::AtomicModel);
  EXPECT_EQ(m.GetNumberOfChildren(), 0);
  BaseStateVariableClass** places = m.GetLocalStateVariables(nullptr);
  EXPECT_EQ(places[0], m.a);
  EXPECT_EQ(places[1], m.b);
  std::vector<BaseActionClass*> held = {&m.move, &m.back1, &m.back2, &m.backGroup};
  // Initialization makes the model the owner of every activity and of the group.
  for (BaseActionClass* a : held) EXPECT_EQ(a->TheModel, &m);
  Place* expected[] = {m.a, m.b};
  EXPECT_TRUE(checkLocalSVs(&m, expected));
  Activity* acts[] = {&m.move, &m.back1, &m.back2};
  EXPECT_TRUE(checkLocalActions(&m, acts));
  EXPECT_TRUE(checkReadOnlyPlaces(&m, nullptr));
}

TEST(SANModel, StateVectorIsTheUnsharedMarkingsInDeclarationOrder) {
  TinySAN m;
  // Two unshared shorts make four bytes.
  EXPECT_EQ(m.StateSize(), 4);
  EXPECT_TRUE(m.HasLocalState());
  EXPECT_EQ(Vector(m), Bytes({1, 300}));
  const unsigned short probe = 1;
  // The probe's first byte is 1 only on a little-endian host. There 1 is 01 00 and 300, which is
  // 0x012C, is 2C 01.
  if (*reinterpret_cast<const unsigned char*>(&probe) == 1) {
    EXPECT_EQ(Vector(m), (std::vector<unsigned char>{0x01, 0x00, 0x2C, 0x01}));
  }

  // Round trip at an unaligned offset.
  std::vector<unsigned char> saved(7, 0xAA);
  m.CurrentState(saved.data() + 1);
  EXPECT_EQ(saved[0], 0xAA);
  EXPECT_EQ(saved[5], 0xAA);
  m.move.Fire();
  EXPECT_EQ(Vector(m), Bytes({0, 301}));
  EXPECT_FALSE(m.CompareState(saved.data() + 1, Vector(m).data()));
  // Restoring the saved vector puts the marks back to 1 and 300.
  m.SetState(saved.data() + 1);
  EXPECT_EQ(m.a->getMark(), 1);
  EXPECT_EQ(m.b->getMark(), 300);
  std::vector<unsigned char> now = Vector(m);
  now.push_back(0x55);  // bytes past the state vector are not compared
  std::vector<unsigned char> other(saved.begin() + 1, saved.end());
  // other[4] lies past the four state bytes, so changing it does not affect the comparison.
  other[4] = 0x66;
  EXPECT_TRUE(m.CompareState(other.data(), now.data()));
}

TEST(SANModel, SharedPlacesLeaveTheVector) {
  TinySAN m;
  Place joinPlace("b");
  // Sharing b removes it from this model's vector, leaving only a's two bytes.
  joinPlace.ShareWith(m.b);
  EXPECT_EQ(m.StateSize(), 2);
  EXPECT_EQ(Vector(m), Bytes({1}));
  std::vector<unsigned char> saved = Vector(m);
  m.move.Fire();  // writes the shared marking through the moved pointer
  EXPECT_EQ(joinPlace.getMark(), 301);
  m.SetState(saved.data());
  EXPECT_EQ(m.a->getMark(), 1);
  EXPECT_EQ(joinPlace.getMark(), 301);  // not part of this model's vector

  // Activities named by the moved place are global, the rest local.
  base_action_list_t global, local;
  m.GetGlobalActions(global);
  m.GetLocalActions(local);
  // After sharing, all three activities touch b, so all three are global and none is local.
  EXPECT_EQ(std::distance(global.begin(), global.end()), 3);
  EXPECT_TRUE(local.empty());
}

TEST(SANModel, GlobalAndLocalActionsBeforeSharing) {
  TinySAN m;
  base_action_list_t global, local;
  m.GetGlobalActions(global);
  m.GetLocalActions(local);
  EXPECT_TRUE(global.empty());
  // Before any sharing, all three activities are local.
  EXPECT_EQ(std::distance(local.begin(), local.end()), 3);
}

TEST(SANModel, ListsByNameTakeTheFirstMatch) {
  TinySAN m;
  List<BaseActionClass> actions;
  m.listActions(&actions);
  ASSERT_EQ(actions.getNumItems(), 3);
  EXPECT_EQ(actions[2], &m.back2);

  List<BaseActionClass> named;
  // A name lookup takes only the first activity named "back". A failed lookup adds nothing and
  // keeps what the list already holds.
  m.listActions("back", &named);
  ASSERT_EQ(named.getNumItems(), 1);
  EXPECT_EQ(named[0], &m.back1);
  m.listActions("nothing", &named);
  EXPECT_EQ(named.getNumItems(), 1);

  List<BaseGroupClass> groups;
  m.listGroups(&groups);
  ASSERT_EQ(groups.getNumItems(), 2);
  // move is listed as a group in its own right, ahead of backGroup.
  EXPECT_EQ(groups[0], &m.move);
  EXPECT_EQ(groups[1], &m.backGroup);

  List<BaseModelClass> models;
  m.listModels("Other", &models);
  EXPECT_EQ(models.getNumItems(), 0);
  m.listModels("Tiny", &models);
  EXPECT_EQ(models.getNumItems(), 1);

  List<BaseStateVariableClass> svs;
  List<BaseModelClass> owners;
  m.listSVs("Other", "b", &svs, &owners);
  EXPECT_EQ(svs.getNumItems(), 0);
  // A match on both the model name and the place name returns the place and, in the parallel list,
  // its owning model.
  m.listSVs("Tiny", "b", &svs, &owners);
  ASSERT_EQ(svs.getNumItems(), 1);
  EXPECT_EQ(svs[0], m.b);
  EXPECT_EQ(owners[0], &m);
}

TEST(SANModel, PrintStateWritesTheModelLineAndEveryPlace) {
  TinySAN m;
  // The model line carries the id in parentheses, and each place follows on an indented line.
  EXPECT_EQ(Printed(m), "Model: (" + std::to_string(m.getId()) + ")Tiny\n  a = 1\n  b = 300\n");
}

TEST(SANModel, EmptyModelAcceptsNullArraysWithZeroCounts) {
  // Zero counts allow null arrays throughout.
  SANModel m("Empty", 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr);
  EXPECT_EQ(m.StateSize(), 0);
  EXPECT_FALSE(m.HasLocalState());
  List<BaseActionClass> actions;
  m.listActions(&actions);
  EXPECT_EQ(actions.getNumItems(), 0);
  EXPECT_EQ(Printed(m), "Model: (" + std::to_string(m.getId()) + ")Empty\n");
}

TEST(SANModelDeathTest, InitializationChecks) {
  Place p("p", 0);
  TokenActivity t("t", 0);
  BaseStateVariableClass* nullPlace[] = {nullptr};
  BaseStateVariableClass* onePlace[] = {&p};
  Activity* nullAct[] = {nullptr};
  Activity* oneAct[] = {&t};
  BaseGroupClass* nullGroup[] = {nullptr};
  struct Case {
    int line;
    int np;
    BaseStateVariableClass** places;
    int nro;
    BaseStateVariableClass** ro;
    int na;
    Activity** acts;
    int ng;
    BaseGroupClass** groups;
  };
  // Each case pairs a nonzero count with a null array or an array holding null, and names the
  // check expected to fire.
  const Case cases[] = {
      {105, 1, nullptr, 0, nullptr, 0, nullptr, 0, nullptr},
      {108, 1, nullPlace, 0, nullptr, 0, nullptr, 0, nullptr},
      {118, 1, onePlace, 1, nullptr, 0, nullptr, 0, nullptr},
      {121, 1, onePlace, 1, nullPlace, 0, nullptr, 0, nullptr},
      {133, 1, onePlace, 0, nullptr, 1, nullptr, 0, nullptr},
      {137, 1, onePlace, 0, nullptr, 1, nullAct, 0, nullptr},
      {148, 1, onePlace, 0, nullptr, 1, oneAct, 1, nullptr},
      {151, 1, onePlace, 0, nullptr, 1, oneAct, 1, nullGroup},
  };
  for (const Case& c : cases) {
    std::string expected = "!! Assertion failed in file SANModel, line " + std::to_string(c.line);
    EXPECT_DEATH(
        {
          SANModel m;
          m.initializeSANModelNow("M", c.np, c.places, c.nro, c.ro, c.na, c.acts, c.ng, c.groups);
        },
        expected);
  }
  SANModel m;
  // A plain SAN model has no children, so GetChild aborts.
  EXPECT_DEATH(m.GetChild(0), "Assertion failed: false, file SANModel, line 337");
}

TEST(SANModelLocalState, SnapshotTakesRestoresComparesAndHashes) {
  TinySAN m;
  State* s = nullptr;
  // A new snapshot holds zeros and hashes to 0.
  m.ConstructLocalState(s);
  ASSERT_NE(s, nullptr);
  const unsigned char* bytes = static_cast<const unsigned char*>(s->GetStatePtr());
  for (int i = 0; i < 4; i++) EXPECT_EQ(bytes[i], 0) << "a new snapshot holds zeros";
  EXPECT_EQ(s->hash(), 0);

  // GetLocalState copies the current vector, and the hash matches SnapshotHash over its four
  // bytes.
  m.GetLocalState(s);
  EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 4), Vector(m));
  EXPECT_EQ(s->hash(), SnapshotHash(static_cast<const char*>(s->GetStatePtr()), 4));

  State* t = nullptr;
  m.ConstructLocalState(t);
  // The snapshot holding 1 and 300 compares greater than the all-zero one, and the comparison runs
  // both ways.
  EXPECT_GT(s->compare(*t), 0);
  EXPECT_LT(t->compare(*s), 0);
  *t = *s;
  EXPECT_EQ(t->compare(*s), 0);

  m.move.Fire();
  // After move fires, restoring s puts back 1 and 300.
  m.SetLocalState(s);
  EXPECT_EQ(m.a->getMark(), 1);
  EXPECT_EQ(m.b->getMark(), 300);

  // File record round trip.
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  // fwriteState and freadState return 0 on success.
  EXPECT_EQ(s->fwriteState(f), 0);
  std::rewind(f);
  State* u = nullptr;
  m.ConstructLocalState(u);
  EXPECT_EQ(u->freadState(f), 0);
  EXPECT_EQ(u->compare(*s), 0);
  std::fclose(f);

  testing::internal::CaptureStdout();
  s->print();
  std::string printed = testing::internal::GetCapturedStdout();
  // Four bytes print as 21 characters: five per byte plus a newline.
  EXPECT_EQ(printed.size(), 4u * 5 + 1);

  m.DestructLocalState(s);
  m.DestructLocalState(t);
  m.DestructLocalState(u);
  // A null snapshot is accepted.
  m.DestructLocalState(nullptr);
}

TEST(SANModelLocalStateDeathTest, AssigningSnapshotsOfDifferentSizesAborts) {
  TinySAN m;
  SANModel empty("Empty", 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr);
  // LocalState takes its size from the model: 4 bytes for TinySAN, 0 for the empty model.
  SANModel::LocalState big(&m);
  SANModel::LocalState small(&empty);
  State& target = big;
  // Assignment through a State reference checks that the sizes match.
  EXPECT_DEATH(target = small, "Assertion failed: size == _localS->size, file SANModel, line 469");
  EXPECT_NE(big.compare(small), 0);  // compares no further than the shorter one
}

TEST(SANModelLocalState, RecordOfAnotherSizeIsRefused) {
  TinySAN m;
  SANModel empty("Empty", 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr);
  SANModel::LocalState big(&m);
  SANModel::LocalState small(&empty);
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(small.fwriteState(f), 0);
  std::rewind(f);
  // Reading a zero-byte record into a four-byte snapshot returns 1.
  EXPECT_EQ(big.freadState(f), 1);
  std::fclose(f);
}
