// Composer and Join on small hand-built models: atomic SANs made from tables of
// places and token-moving activities, joined the way a generated Join does it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BaseClasses/PostselectGroup.h"
#include "BaseClasses/SAN/Activity.h"
#include "BaseClasses/SAN/Place.h"
#include "BaseClasses/SAN/SANModel.h"
#include "BaseClasses/StatePlan.h"
#include "Composer/Join.h"

namespace {

// Enabled while every input place holds a token; firing moves one token from
// each input to each output, through the activity's own mark pointers.
class Move : public Activity {
 public:
  std::vector<Place*> in, out;
  std::vector<short*> inMark, outMark;
  bool blocked = false;

  Move(const std::string& name, int gid) {
    ActivityInitialize(name.c_str(), gid, Instantaneous, RaceEnabled, 0, 0, false);
  }
  bool Enabled() override {
    OldEnabled = NewEnabled;
    bool enabled = !blocked;
    for (short* m : inMark) enabled = enabled && *m > 0;
    NewEnabled = enabled;
    return enabled;
  }
  double Weight() override { return 1.0; }
  int Rank() override { return 1; }
  BaseActionClass* Fire() override {
    for (short* m : inMark) --*m;
    for (short* m : outMark) ++*m;
    return this;
  }
  void LinkVariables() override {
    inMark.assign(in.size(), nullptr);  // sized once: the registered addresses must stay put
    outMark.assign(out.size(), nullptr);
    for (size_t i = 0; i < in.size(); i++) in[i]->Register(&inMark[i]);
    for (size_t i = 0; i < out.size(); i++) out[i]->Register(&outMark[i]);
  }
};

struct PlaceDef {
  const char* name;
  short marking;
};

struct ActDef {
  const char* name;
  int group;  // activities of one group are the cases of one activity
  std::vector<const char*> in, out;
};

// An atomic model in the generated pattern: it owns its places, holds its
// activities and groups, and numbers its groups from 0 in list order.
class TableSAN : public SANModel {
 public:
  std::vector<Place*> places;
  std::vector<std::unique_ptr<Move>> acts;
  std::vector<std::unique_ptr<PostselectGroup>> caseGroups;

  TableSAN(const char* name, const std::vector<PlaceDef>& placeDefs,
           const std::vector<ActDef>& actDefs) {
    for (const ActDef& a : actDefs) acts.emplace_back(new Move(a.name, a.group));
    std::vector<BaseGroupClass*> groupList;
    for (int g = 0;; g++) {
      std::vector<Move*> members;
      for (auto& m : acts)
        if (m->GroupID == g) members.push_back(m.get());
      if (members.empty()) break;
      if (members.size() == 1) {
        groupList.push_back(members[0]);
        continue;
      }
      caseGroups.emplace_back(new PostselectGroup);
      std::string groupName = std::string(name) + "Group" + std::to_string(g);
      caseGroups.back()->initialize(static_cast<int>(members.size()), groupName.c_str());
      for (Move* m : members) caseGroups.back()->appendGroup(m);
      groupList.push_back(caseGroups.back().get());
    }
    for (const PlaceDef& p : placeDefs) places.push_back(new Place(p.name, p.marking));

    std::vector<BaseStateVariableClass*> placeArray(places.begin(), places.end());
    std::vector<Activity*> actArray;
    for (auto& m : acts) actArray.push_back(m.get());
    BaseStateVariableClass* noReadOnly[1] = {nullptr};
    initializeSANModelNow(name, static_cast<int>(places.size()), placeArray.data(), 0, noReadOnly,
                          static_cast<int>(actArray.size()), actArray.data(),
                          static_cast<int>(groupList.size()), groupList.data());

    for (size_t i = 0; i < actDefs.size(); i++) {
      Move* m = acts[i].get();
      for (const char* p : actDefs[i].in) m->in.push_back(place(p));
      for (const char* p : actDefs[i].out) m->out.push_back(place(p));
      for (Place* p : m->in) AddAffectArc(p, m);
      for (Place* p : m->out) AddAffectArc(p, m);
      for (Place* p : m->in) AddEnableArc(p, m);
    }
    for (auto& m : acts) m->LinkVariables();
  }
  ~TableSAN() override {
    for (Place* p : places) delete p;
  }
  Place* place(const char* n) {
    for (Place* p : places)
      if (std::strcmp(p->StateVariableName, n) == 0) return p;
    return nullptr;
  }
  Move* act(const char* n) {
    for (auto& m : acts)
      if (std::strcmp(m->ActionName, n) == 0) return m.get();
    return nullptr;
  }
};

// A Join driven through the composition protocol. The children are made by
// the given factories after the Join itself (so the Join's id comes first).
class TableJoin : public Join {
 public:
  std::vector<BaseModelClass*> children;
  std::vector<Place*> shared;
  bool childrenFirst = false;  // tear-down order

  TableJoin(const char* name, const std::vector<std::function<BaseModelClass*()>>& makers,
            const std::vector<const char*>& sharedNames,
            const std::vector<std::function<Place*(BaseModelClass*, const char*)>>& lookups)
      : Join(name, static_cast<int>(makers.size()), static_cast<int>(sharedNames.size()),
             sharedNames.data()) {
    for (size_t i = 0; i < makers.size(); i++) {
      children.push_back(makers[i]());
      ModelArray[i] = children.back();
    }
    SetupActions();
    if (!AllChildrenEmpty()) {
      for (const char* n : sharedNames) {
        Place* mine = new Place(n);
        shared.push_back(mine);
        addSharedPtr(mine, n);
        for (size_t i = 0; i < children.size(); i++) {
          Place* theirs = lookups[i](children[i], n);
          if (theirs == nullptr || children[i]->NumStateVariables <= 0) continue;
          mine->ShareWith(getSharableSVPointer(theirs));
          addSharingInfo(theirs, mine, children[i]);
        }
      }
    } else {
      NumSharedStateVariables = 0;
    }
    Setup();
  }
  ~TableJoin() override {
    if (!childrenFirst)
      for (Place* p : shared) delete p;
    for (BaseModelClass* c : children) delete c;
    if (childrenFirst)
      for (Place* p : shared) delete p;
  }
};

Place* sanPlace(BaseModelClass* m, const char* n) { return static_cast<TableSAN*>(m)->place(n); }

// Model A: p feeds s1; the two cases of a_case take s1 to s2 or back to p.
TableSAN* makeA() {
  TableSAN* a = new TableSAN("A", {{"p", 3}, {"s1", 1}, {"s2", 0}},
                             {{"a_move", 0, {"p"}, {"s1"}},
                              {"a_case1", 1, {"s1"}, {"s2"}},
                              {"a_case2", 1, {"s1"}, {"p"}}});
  a->DefineName("A");
  return a;
}

// Model B: b_take takes s2 to q; b_back takes s1 to q; b_idle never fires.
TableSAN* makeB() {
  TableSAN* b = new TableSAN("B", {{"s1", 0}, {"q", 0}, {"s2", 5}},
                             {{"b_take", 0, {"s2"}, {"q"}},
                              {"b_back", 1, {"s1"}, {"q"}},
                              {"b_idle", 2, {}, {}}});
  b->act("b_idle")->blocked = true;
  b->DefineName("B");
  return b;
}

TableJoin* makeJoin() {
  return new TableJoin("Join", {makeA, makeB}, {"s1", "s2"}, {sanPlace, sanPlace});
}

std::vector<unsigned char> stateOf(BaseModelClass* m) {
  std::vector<unsigned char> buf(static_cast<size_t>(m->StateSize()));
  m->CurrentState(buf.data());
  return buf;
}

std::vector<unsigned char> shorts(std::initializer_list<short> values) {
  std::vector<unsigned char> out;
  for (short v : values) {
    unsigned char b[2];
    std::memcpy(b, &v, 2);
    out.push_back(b[0]);
    out.push_back(b[1]);
  }
  return out;
}

template <class T>
std::vector<T*> items(List<T>* list) {
  std::vector<T*> out;
  for (int i = 0; i < list->getNumItems(); i++) out.push_back(list->getItem(i));
  return out;
}

}  // namespace

TEST(Join, ComposesActionsGroupsAndIds) {
  std::unique_ptr<TableJoin> join(makeJoin());
  TableSAN* a = static_cast<TableSAN*>(join->children[0]);
  TableSAN* b = static_cast<TableSAN*>(join->children[1]);

  // Ids in construction order, the Join before its children; every action
  // has one, the Join's InstantaneousActions group first.
  EXPECT_EQ(a->Id, join->Id + 1);
  EXPECT_EQ(b->Id, join->Id + 2);
  EXPECT_LT(join->InstantaneousActions.getID(), a->act("a_move")->getID());
  EXPECT_EQ(join->GetModelType(), BaseModelClass::JoinModel);
  EXPECT_EQ(join->GetNumberOfChildren(), 2);
  EXPECT_EQ(join->GetChild(1), b);

  ASSERT_EQ(join->getNumActions(), 6);
  std::vector<const char*> names{"a_move", "a_case1", "a_case2", "b_take", "b_back", "b_idle"};
  for (int i = 0; i < 6; i++) EXPECT_STREQ(join->getActionList()[i]->ActionName, names[i]);

  // Groups: A's 0 and 1 (the cased activity), B's 2 to 4.
  ASSERT_EQ(join->getNumGroups(), 5);
  EXPECT_EQ(join->GroupList[0], a->act("a_move"));
  EXPECT_EQ(join->GroupList[1], a->caseGroups[0].get());
  EXPECT_EQ(join->GroupList[2], b->act("b_take"));
  EXPECT_EQ(join->GroupList[4], b->act("b_idle"));
  std::vector<int> groupIds;
  for (int i = 0; i < 6; i++) groupIds.push_back(join->getActionList()[i]->GroupID);
  EXPECT_EQ(groupIds, (std::vector<int>{0, 1, 1, 2, 3, 4}));

  List<BaseActionClass> actions;
  join->listActions(&actions);
  EXPECT_EQ(actions.getNumItems(), 6);
  List<BaseGroupClass> groups;
  join->listGroups(&groups);
  EXPECT_EQ(groups.getNumItems(), 5);
  List<BaseActionClass> byName;
  join->listActions("b_back", &byName);
  EXPECT_EQ(items(&byName), (std::vector<BaseActionClass*>{b->act("b_back")}));
  List<BaseModelClass> models;
  join->listModels("B", &models);
  EXPECT_EQ(items(&models), (std::vector<BaseModelClass*>{b}));
  List<BaseStateVariableClass> svs;
  List<BaseModelClass> owners;
  join->listSVs("A", "s1", &svs, &owners);
  EXPECT_EQ(items(&svs), (std::vector<BaseStateVariableClass*>{a->place("s1")}));
}

TEST(Join, SharedPlacesMergeMarkingsListsAndFlags) {
  std::unique_ptr<TableJoin> join(makeJoin());
  TableSAN* a = static_cast<TableSAN*>(join->children[0]);
  TableSAN* b = static_cast<TableSAN*>(join->children[1]);
  Place* s1 = join->shared[0];
  Place* s2 = join->shared[1];

  // The last child shared wins: B's markings.
  EXPECT_EQ(s1->getMark(), 0);
  EXPECT_EQ(s2->getMark(), 5);
  for (TableSAN* child : {a, b}) {
    for (const char* n : {"s1", "s2"}) {
      EXPECT_TRUE(child->place(n)->getShared());
      EXPECT_FALSE(child->place(n)->getStored());
    }
    EXPECT_FALSE(child->place(child == a ? "p" : "q")->getShared());
  }
  EXPECT_TRUE(s1->getShared());
  EXPECT_TRUE(s1->getStored());
  EXPECT_EQ(join->NumStateVariables, 3 + 3 - 4 + 2);

  // Merged lists: A's actions, then B's.
  EXPECT_EQ(items(s1->getAffectingActions()),
            (std::vector<BaseActionClass*>{a->act("a_move"), a->act("a_case1"),
                                           a->act("a_case2"), b->act("b_back")}));
  EXPECT_EQ(items(s1->getEnabledActions()),
            (std::vector<BaseActionClass*>{a->act("a_case1"), a->act("a_case2"),
                                           b->act("b_back")}));
  // The actions name the Join's place in the child place's slot.
  EXPECT_EQ(a->act("a_move")->getAffectedSV(0), a->place("p"));
  EXPECT_EQ(a->act("a_move")->getAffectedSV(1), s1);
  EXPECT_EQ(b->act("b_take")->getEnablingSV(0), s2);

  // One marking per shared name, whichever child's activity changes it.
  EXPECT_FALSE(b->act("b_back")->Enabled());
  EXPECT_FALSE(a->act("a_case1")->Enabled());
  a->act("a_move")->Fire();
  EXPECT_EQ(s1->getMark(), 1);
  EXPECT_TRUE(b->act("b_back")->Enabled());
  EXPECT_TRUE(a->act("a_case1")->Enabled());
  b->act("b_back")->Fire();
  EXPECT_FALSE(a->act("a_case1")->Enabled());
  EXPECT_TRUE(a->act("a_case1")->EnablingChange() == false);
  EXPECT_EQ(b->place("q")->getMark(), 1);
  a->act("a_move")->Fire();
  a->act("a_case1")->Fire();  // s1 -> s2, seen by B
  EXPECT_EQ(b->place("s2")->Mark(), 6);
  EXPECT_EQ(a->place("s2")->Mark(), 6);

  // Lookups of the merge record.
  EXPECT_EQ(join->getMainSharedVariable(b->place("s2")), s2);
  EXPECT_EQ(join->getMainSharedVariable(a->place("p")), nullptr);
  SharedStateVarLink* chain = join->getListOfSharedVariables(s1);
  ASSERT_NE(chain, nullptr);
  EXPECT_EQ(chain->getStateVar(), a->place("s1"));
  EXPECT_EQ(chain->getParent(), a);
  ASSERT_NE(chain->getNext(), nullptr);
  EXPECT_EQ(chain->getNext()->getStateVar(), b->place("s1"));
  EXPECT_EQ(chain->getNext()->getNext(), nullptr);
  EXPECT_EQ(join->getListOfSharedVariables(a->place("s1")), nullptr);
}

TEST(Join, StateVectorRoundTrip) {
  std::unique_ptr<TableJoin> join(makeJoin());
  TableSAN* a = static_cast<TableSAN*>(join->children[0]);
  TableSAN* b = static_cast<TableSAN*>(join->children[1]);

  // Children's unshared places at their offsets (A: p, B: q), then the
  // shared places in slot order.
  EXPECT_EQ(join->StateSize(), 8);
  EXPECT_EQ(join->MyStateSize, 8);
  EXPECT_EQ(join->SubmodelStateSize[0], 2);
  EXPECT_EQ(join->SubmodelStateSize[1], 2);
  std::vector<unsigned char> initial = stateOf(join.get());
  EXPECT_EQ(initial, shorts({3, 0, 0, 5}));

  a->act("a_move")->Fire();
  b->act("b_take")->Fire();
  b->act("b_take")->Fire();
  std::vector<unsigned char> later = stateOf(join.get());
  EXPECT_EQ(later, shorts({2, 2, 1, 3}));
  EXPECT_FALSE(join->CompareState(initial.data(), later.data()));

  join->SetState(initial.data());
  EXPECT_EQ(a->place("p")->getMark(), 3);
  EXPECT_EQ(a->place("s2")->getMark(), 5);
  EXPECT_EQ(b->place("q")->getMark(), 0);
  std::vector<unsigned char> again = stateOf(join.get());
  EXPECT_TRUE(join->CompareState(initial.data(), again.data()));

  // Bytes beyond the state size are not compared.
  std::vector<unsigned char> x(initial), y(initial);
  x.push_back(1);
  y.push_back(2);
  EXPECT_TRUE(join->CompareState(x.data(), y.data()));

  std::ostringstream out;
  join->printState(&out);
  std::string expected = "Model: (" + std::to_string(join->Id) + ")Join\n";
  EXPECT_EQ(out.str().substr(0, expected.size()), expected);
  const std::string tail = "Shared Variables:\n  s1 = 0\n  s2 = 5\n";
  ASSERT_GE(out.str().size(), tail.size());
  EXPECT_EQ(out.str().substr(out.str().size() - tail.size()), tail);
}

// The restore plan puts back exactly the bytes SetState would: the
// children's own places and the shared ones, whichever child moved them.
TEST(Join, RestorePlanPutsBackWhatSetStateDoes) {
  std::unique_ptr<TableJoin> join(makeJoin());
  TableSAN* a = static_cast<TableSAN*>(join->children[0]);
  TableSAN* b = static_cast<TableSAN*>(join->children[1]);
  std::vector<unsigned char> initial = stateOf(join.get());
  StatePlan plan;
  ASSERT_TRUE(plan.Build(join.get(), join->StateSize()));
  for (int round = 0; round < 3; round++) {
    a->act("a_move")->Fire();
    b->act("b_take")->Fire();
    ASSERT_NE(stateOf(join.get()), initial);
    plan.Restore(reinterpret_cast<const char*>(initial.data()));
    EXPECT_EQ(stateOf(join.get()), initial);
    EXPECT_EQ(a->place("p")->getMark(), 3);
    EXPECT_EQ(b->place("q")->getMark(), 0);
  }
  // A saved state too short for the cells is refused: the run uses SetState.
  StatePlan shorter;
  EXPECT_FALSE(shorter.Build(join.get(), join->StateSize() - 1));
  EXPECT_FALSE(shorter.usable());
}

TEST(Join, LocalStateSnapshot) {
  std::unique_ptr<TableJoin> join(makeJoin());
  EXPECT_TRUE(join->HasLocalState());
  State* snap = nullptr;
  join->ConstructLocalState(snap);
  ASSERT_NE(snap, nullptr);
  // A new snapshot holds zeros until it takes the state.
  EXPECT_EQ(std::vector<char>(static_cast<char*>(snap->GetStatePtr()),
                              static_cast<char*>(snap->GetStatePtr()) + 4),
            std::vector<char>(4, 0));
  join->GetLocalState(snap);
  std::vector<unsigned char> bytes(static_cast<unsigned char*>(snap->GetStatePtr()),
                                   static_cast<unsigned char*>(snap->GetStatePtr()) + 4);
  EXPECT_EQ(bytes, shorts({0, 5}));
  EXPECT_EQ(snap->hash(), SnapshotHash(static_cast<char*>(snap->GetStatePtr()), 4));

  join->shared[0]->Mark() = 9;
  join->SetLocalState(snap);
  EXPECT_EQ(join->shared[0]->getMark(), 0);

  State* other = nullptr;
  join->ConstructLocalState(other);
  EXPECT_NE(other->compare(*snap), 0);
  *other = *snap;
  EXPECT_EQ(other->compare(*snap), 0);

  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(snap->fwriteState(f), 0);
  std::rewind(f);
  join->DestructLocalState(other);
  other = nullptr;
  join->ConstructLocalState(other);
  EXPECT_EQ(other->freadState(f), 0);
  EXPECT_EQ(other->compare(*snap), 0);
  std::fclose(f);

  join->DestructLocalState(other);
  join->DestructLocalState(snap);
  join->DestructLocalState(nullptr);
}

// Both tear-down orders leave AddressSanitizer nothing to report.
TEST(Join, TearDownInEitherOrder) {
  for (bool childrenFirst : {false, true}) {
    TableJoin* join = makeJoin();
    join->childrenFirst = childrenFirst;
    static_cast<TableSAN*>(join->children[0])->act("a_move")->Fire();
    delete join;
  }
}

TEST(Join, ThreeChildrenRenumberGroups) {
  auto model = [](const char* name, int groups) {
    return [name, groups]() -> BaseModelClass* {
      std::vector<ActDef> acts;
      for (int g = 0; g < groups; g++) {
        acts.push_back({"x", g, {"t"}, {}});
        if (g == 1) acts.push_back({"x2", g, {"t"}, {}});  // a cased activity
      }
      return new TableSAN(name, {{"t", 1}}, acts);
    };
  };
  TableJoin join("J", {model("M0", 4), model("M1", 1), model("M2", 7)}, {"t"},
                 {sanPlace, sanPlace, sanPlace});
  ASSERT_EQ(join.getNumGroups(), 12);
  TableSAN* third = static_cast<TableSAN*>(join.children[2]);
  for (int k = 0; k < 7; k++) EXPECT_EQ(third->getGroupList()[k], join.GroupList[5 + k]);
  // Both cases of the third child's cased activity take its group's number.
  EXPECT_EQ(third->acts[1]->GroupID, 6);
  EXPECT_EQ(third->acts[2]->GroupID, 6);
  EXPECT_EQ(third->acts[7]->GroupID, 11);
  EXPECT_EQ(join.NumStateVariables, 1);
  EXPECT_EQ(join.StateSize(), 2);
}

// A Join whose child is a Join: the merge record traces through the inner
// Join's chain, and each Join frees only what it made.
TEST(Join, NestedJoinTracesTheInnerChain) {
  auto inner = []() -> BaseModelClass* { return makeJoin(); };
  auto third = []() -> BaseModelClass* {
    return new TableSAN("C", {{"s2", 7}, {"r", 1}}, {{"c_use", 0, {"s2"}, {"r"}}});
  };
  auto innerPlace = [](BaseModelClass* m, const char* n) -> Place* {
    TableJoin* j = static_cast<TableJoin*>(m);
    for (Place* p : j->shared)
      if (std::strcmp(p->StateVariableName, n) == 0) return p;
    return nullptr;
  };
  TableJoin outer("Outer", {inner, third}, {"s2"}, {innerPlace, sanPlace});
  TableJoin* in = static_cast<TableJoin*>(outer.children[0]);
  TableSAN* c = static_cast<TableSAN*>(outer.children[1]);
  TableSAN* a = static_cast<TableSAN*>(in->children[0]);
  TableSAN* b = static_cast<TableSAN*>(in->children[1]);
  Place* s2 = outer.shared[0];

  std::vector<BaseStateVariableClass*> chain;
  for (SharedStateVarLink* l = outer.getListOfSharedVariables(s2); l; l = l->getNext())
    chain.push_back(l->getStateVar());
  EXPECT_EQ(chain, (std::vector<BaseStateVariableClass*>{in->shared[1], a->place("s2"),
                                                         b->place("s2"), c->place("s2")}));
  EXPECT_EQ(outer.getMainSharedVariable(b->place("s2")), s2);
  EXPECT_EQ(outer.getMainSharedVariable(b->place("s1")), in->shared[0]);

  // Group numbers: the inner Join's five, then C's.
  EXPECT_EQ(c->act("c_use")->GroupID, 5);
  // State: A.p, B.q, inner s1, then C.r, then the outer s2.
  EXPECT_EQ(stateOf(&outer), shorts({3, 0, 0, 1, 7}));
  a->act("a_move")->Fire();
  a->act("a_case1")->Fire();
  EXPECT_EQ(c->place("s2")->getMark(), 8);
}

TEST(Composer, NoChildrenMeansNoSharedSlots) {
  const char* names[] = {"a", "b"};
  Join empty("E", 0, 2, names);
  EXPECT_EQ(empty.NumSharedStateVariables, 0);
  EXPECT_TRUE(empty.AllChildrenEmpty());
  empty.SetupActions();
  empty.Setup();
  EXPECT_EQ(empty.StateSize(), 0);
  EXPECT_FALSE(empty.HasLocalState());
}

TEST(Composer, HashOfANameInThirtyTwoBits) {
  // h = h*32 + c, characters signed, modulo the size.
  EXPECT_EQ(BaseComposerClass::Hash("ab", 1000), (97u * 32u + 98u) % 1000u);
  EXPECT_EQ(BaseComposerClass::Hash("\xff", 7), static_cast<unsigned int>(-1) % 7u);
}

TEST(ComposerDeathTest, ProtocolChecks) {
  const char* names[] = {"s1", "s2"};
  Place p1("s1"), p2("s2"), p3("s3");
  EXPECT_DEATH(
      {
        Join j("J", 1, 2, names);
        j.addSharedPtr(&p2, "s2");
      },
      "Assertion failed: 0 == strcmp\\(VarName, SharedStateNames\\[AddedSharedPtrs\\]\\), file "
      "BaseComposerClass, line 415");
  EXPECT_DEATH(
      {
        Join j("J", 1, 2, names);
        j.addSharedPtr(&p1, "s1");
        j.addSharedPtr(&p2, "s2");
        j.addSharedPtr(&p3, "s3");
      },
      "Assertion failed: AddedSharedPtrs < NumSharedStateVariables, file BaseComposerClass, line "
      "414");
  EXPECT_DEATH(
      {
        Join j("J", 1, 2, names);
        j.addSharedPtr(&p1, "s1");
        j.addSharingInfo(&p3, &p2, nullptr);
      },
      "Assertion failed: VarIndex != -1, file BaseComposerClass, line 377");
  const char* missing[] = {"s1", nullptr};
  EXPECT_DEATH({ Join j("J", 1, 2, missing); },
               "!! Assertion failed in file BaseComposerClass, line 57");
}

TEST(JoinDeathTest, TreeAndSnapshotChecks) {
  std::unique_ptr<TableJoin> join(makeJoin());
  EXPECT_DEATH(join->GetChild(2), "Assertion failed: i < GetNumberOfChildren\\(\\), file Join, line 194");
  EXPECT_DEATH(join->GetChild(-1), "file Join, line 194");
  base_action_list_t out;
  EXPECT_DEATH(join->GetLocalActions(out), "Assertion failed: false, file Join, line 200");
  EXPECT_DEATH(join->GetGlobalActions(out), "Assertion failed: false, file Join, line 205");

  TableJoin small("Small", {makeA}, {"s1"}, {sanPlace});
  State* big = nullptr;
  State* little = nullptr;
  join->ConstructLocalState(big);
  small.ConstructLocalState(little);
  EXPECT_DEATH(*big = *little, "Assertion failed: size == _localS->size, file Join, line 283");
  // An atomic child's snapshot is of another kind: never equal, never assigned.
  State* atomic = nullptr;
  join->GetChild(0)->ConstructLocalState(atomic);
  EXPECT_EQ(big->compare(*atomic), 1);
  EXPECT_EQ(atomic->compare(*big), 1);
  EXPECT_DEATH(*big = *atomic, "Assertion failed: size == _localS->size, file Join, line 283");
  EXPECT_DEATH(*atomic = *big, "Assertion failed: size == _localS->size, file SANModel, line 469");
  join->GetChild(0)->DestructLocalState(atomic);
  EXPECT_DEATH(join->GetLocalState(little), "snapshot of 2 bytes does not match");
  EXPECT_DEATH(join->SetLocalState(little), "snapshot of 2 bytes does not match");
  join->DestructLocalState(big);
  small.DestructLocalState(little);
}

// ---------------------------------------------------------------------------
// A Join inside a Join, once the outer one has absorbed the inner one's
// shared place: the inner Join's recorded sizes, its state comparison and
// the shared variables each Join prints.

namespace {

Place* innerShared(BaseModelClass* m, const char* n) {
  TableJoin* j = static_cast<TableJoin*>(m);
  for (Place* p : j->shared)
    if (std::strcmp(p->StateVariableName, n) == 0) return p;
  return nullptr;
}

TableJoin* makeNested() {
  auto inner = []() -> BaseModelClass* { return makeJoin(); };
  auto third = []() -> BaseModelClass* {
    return new TableSAN("C", {{"s2", 7}, {"r", 1}}, {{"c_use", 0, {"s2"}, {"r"}}});
  };
  return new TableJoin("Outer", {inner, third}, {"s2"}, {innerShared, sanPlace});
}

}  // namespace

TEST(NestedJoin, InnerSizesFollowTheAbsorbedSharedPlace) {
  std::unique_ptr<TableJoin> outer(makeNested());
  TableJoin* in = static_cast<TableJoin*>(outer->children[0]);
  // The inner Join keeps A.p, B.q and s1; s2 is stored by the outer Join.
  EXPECT_FALSE(in->shared[1]->getStored());
  EXPECT_EQ(in->StateSize(), 6);
  EXPECT_EQ(in->MyStateSize, in->StateSize());
  EXPECT_EQ(outer->MyStateSize, outer->StateSize());
  EXPECT_EQ(outer->SubmodelStateSize[0], 6);
  EXPECT_EQ(outer->SubmodelStateSize[1], 2);

  // The comparison reads only the inner state's bytes (buffers of exactly
  // that size: AddressSanitizer reports any read past them).
  std::vector<unsigned char> x = stateOf(in);
  EXPECT_EQ(x, shorts({3, 0, 0}));
  std::vector<unsigned char> y(x);
  EXPECT_TRUE(in->CompareState(x.data(), y.data()));
  y.back() = 1;
  EXPECT_FALSE(in->CompareState(x.data(), y.data()));

  // The outer vector round-trips through both levels.
  std::vector<unsigned char> before = stateOf(outer.get());
  static_cast<TableSAN*>(in->children[0])->act("a_move")->Fire();
  std::vector<unsigned char> after = stateOf(outer.get());
  EXPECT_EQ(after, shorts({2, 0, 1, 1, 7}));
  EXPECT_FALSE(outer->CompareState(before.data(), after.data()));
  outer->SetState(before.data());
  EXPECT_EQ(stateOf(outer.get()), before);
}

TEST(NestedJoin, EachJoinPrintsOnlyTheSharedVariablesItStores) {
  std::unique_ptr<TableJoin> outer(makeNested());
  TableJoin* in = static_cast<TableJoin*>(outer->children[0]);
  auto heading = [](BaseModelClass* m) {
    return "Model: (" + std::to_string(m->Id) + ")" + m->getName() + "\n";
  };
  // The atomic models list every place of theirs, shared or not; each Join
  // lists the shared variables it stores: the inner one s1 alone, since the
  // outer one took s2 over.
  const std::string innerText = heading(in) + heading(in->children[0]) +
                                "  p = 3\n  s1 = 0\n  s2 = 7\n" + heading(in->children[1]) +
                                "  s1 = 0\n  q = 0\n  s2 = 7\n" +
                                "Shared Variables:\n  s1 = 0\n";
  std::ostringstream inner;
  in->printState(&inner);
  EXPECT_EQ(inner.str(), innerText);

  std::ostringstream out;
  outer->printState(&out);
  EXPECT_EQ(out.str(), heading(outer.get()) + innerText + heading(outer->children[1]) +
                           "  s2 = 7\n  r = 1\n" + "Shared Variables:\n  s2 = 7\n");
}

TEST(Join, ActionNameTableProbesOnCollisionsAndCountsRepeatedNames) {
  // Four distinct names, so the table has 16 slots; with the hash h*32 + c
  // all four single letters fall on slot 1 (97, 113, 65 and 81 modulo 16).
  // The probes go +1², -1², +2², -2²...: slots 1, 2, 0 and 5. "a" is the
  // name of an action in both children.
  auto first = []() -> BaseModelClass* {
    return new TableSAN("F", {{"t", 1}},
                        {{"a", 0, {"t"}, {}}, {"q", 1, {"t"}, {}}, {"A", 2, {"t"}, {}}});
  };
  auto second = []() -> BaseModelClass* {
    return new TableSAN("G", {{"t", 1}}, {{"Q", 0, {"t"}, {}}, {"a", 1, {"t"}, {}}});
  };
  TableJoin join("J", {first, second}, {"t"}, {sanPlace, sanPlace});
  ASSERT_EQ(join.ObjectCounter, 4);
  ASSERT_EQ(join.ActionNameTableSize, 16);
  std::vector<std::string> names(16);
  std::vector<int> counts(16, 0);
  for (int i = 0; i < 16; i++) {
    if (join.ActionNameHashTable[i] != nullptr) {
      names[static_cast<size_t>(i)] = join.ActionNameHashTable[i];
      counts[static_cast<size_t>(i)] = join.ActionNameCardinalities[i];
    }
  }
  std::vector<std::string> expectedNames(16);
  std::vector<int> expectedCounts(16, 0);
  expectedNames[1] = "a";
  expectedCounts[1] = 2;
  expectedNames[2] = "q";
  expectedCounts[2] = 1;
  expectedNames[0] = "A";
  expectedCounts[0] = 1;
  expectedNames[5] = "Q";
  expectedCounts[5] = 1;
  EXPECT_EQ(names, expectedNames);
  EXPECT_EQ(counts, expectedCounts);
  // The table holds the actions' own name texts.
  EXPECT_EQ(join.ActionNameHashTable[1], join.getActionList()[0]->ActionName);
}
