// Base state variables, shareable scalars and equivalence sharing, places.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BaseClasses/BaseActionClass.h"
#include "BaseClasses/SAN/ExtendedPlace.h"
#include "BaseClasses/SAN/Place.h"
#include "BaseClasses/state/SharableSV.h"

namespace {

std::vector<BaseActionClass*> items(List<BaseActionClass>* list) {
  std::vector<BaseActionClass*> out;
  for (int i = 0; i < list->getNumItems(); i++) out.push_back(list->getItem(i));
  return out;
}

std::vector<BaseStateVariableClass*> affectedSVs(BaseActionClass* a) {
  std::vector<BaseStateVariableClass*> out;
  for (int i = 0; i < a->getNumAffectedSVs(); i++) out.push_back(a->getAffectedSV(i));
  return out;
}

std::vector<BaseStateVariableClass*> enablingSVs(BaseActionClass* a) {
  std::vector<BaseStateVariableClass*> out;
  for (int i = 0; i < a->getNumEnablingSVs(); i++) out.push_back(a->getEnablingSV(i));
  return out;
}

// A scalar variable that is not shareable, to feed `share` the wrong kind.
class PlainVariable : public BaseStateVariableClass {
 public:
  PlainVariable() : BaseStateVariableClass() {}
  int StateSize() override { return 0; }
  void SetState(void*) override {}
  void CurrentState(void*) override {}
  void share(BaseStateVariableClass*) override {}
};

}  // namespace

// ----------------------------------------------------------------------------
// Names and full names

TEST(StateVariable, DefaultNameAndFullNames) {
  PlainVariable unnamed;
  EXPECT_STREQ(unnamed.StateVariableName, "default");
  EXPECT_STREQ(unnamed.getFullyQualifiedName(), "default");

  ExtendedPlace<short> zero("0", "SCHEDULER", 0);
  ExtendedPlace<short> three("3", "SCHEDULER", 0);
  const char* first = zero.getFullyQualifiedName();
  const char* second = three.getFullyQualifiedName();
  // Both texts stay readable and distinct when used together.
  EXPECT_STREQ(first, "SCHEDULER.0");
  EXPECT_STREQ(second, "SCHEDULER.3");
  EXPECT_NE(first, second);

  // A renamed variable's full name follows; a removed prefix leaves the name alone.
  zero.SetName("12");
  EXPECT_STREQ(zero.getFullyQualifiedName(), "SCHEDULER.12");
  zero.SetPrefix("");
  EXPECT_STREQ(zero.getFullyQualifiedName(), "12");
  zero.SetName(zero.StateVariableName);  // its own text as the new name
  EXPECT_STREQ(zero.StateVariableName, "12");
}

TEST(StateVariable, FlagsListsAndLeaves) {
  Place p("READ_DRAM", 0);
  EXPECT_TRUE(p.getStored());
  EXPECT_FALSE(p.getShared());
  p.setFunctionallyShared(true);
  EXPECT_TRUE(p.getFunctionallyShared());
  EXPECT_TRUE(p.getStored());
  EXPECT_FALSE(p.getShared());

  BaseActionClass a, b;
  p.appendEnabledAction(&a);
  p.appendEnabledAction(&a);
  p.appendAffectingAction(&b);
  p.appendAffectingAction(&b);
  EXPECT_EQ(p.getNumEnabledActions(), 1);
  EXPECT_EQ(p.getNumAffectingActions(), 1);
  EXPECT_EQ(p.getEnabledAction(0), &a);
  EXPECT_EQ(p.getAffectingAction(0), &b);

  std::unique_ptr<List<BaseStateVariableClass>> leaves(p.getLeafNodes());
  ASSERT_EQ(leaves->getNumItems(), 1);
  EXPECT_EQ(leaves->getItem(0), &p);
  EXPECT_EQ(p.getNumLeafNodes(), 1);
  EXPECT_TRUE(p.isLeafNode());

  // A leaf adds itself to an action's lists directly.
  BaseActionClass c;
  p.addSelfAsEnablingSVToAction(&c);
  p.addSelfAsAffectedSVToAction(&c);
  EXPECT_EQ(enablingSVs(&c), std::vector<BaseStateVariableClass*>{&p});
  EXPECT_EQ(affectedSVs(&c), std::vector<BaseStateVariableClass*>{&p});
  p.removeSelfFromEnablingSVOfAction(&c);
  p.removeSelfFromAffectedSVOfAction(&c);
  EXPECT_EQ(c.getNumEnablingSVs(), 0);
  EXPECT_EQ(c.getNumAffectedSVs(), 0);
}

TEST(StateVariableDeathTest, IndexedGettersCheckTheirBounds) {
  Place p("P", 0);
  BaseActionClass a;
  p.appendAffectingAction(&a);
  p.appendEnabledAction(&a);
  EXPECT_DEATH(p.getAffectingAction(1),
               "!! Assertion failed in file BaseStateVariableClass, line 298");
  EXPECT_DEATH(p.getEnabledAction(1),
               "!! Assertion failed in file BaseStateVariableClass, line 281");
  EXPECT_DEATH(p.getAffectingAction(-1), "!! Assertion failed in file ../List, line 122");
}

TEST(StateVariable, PrintedForms) {
  Place p("queue", 2);
  std::ostringstream line, value;
  p.printState(&line);
  p.printStateVal(&value);
  EXPECT_EQ(line.str(), "queue = 2\n");
  EXPECT_EQ(value.str(), "2");

  testing::internal::CaptureStdout();
  p.printAffectingActions();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "Affecting actions for queue:\nNo items in the list\n");
}

// ----------------------------------------------------------------------------
// Places

TEST(Place, NewPlacesAndTheirStateBytes) {
  Place p("READ_DRAM", 0);
  EXPECT_STREQ(p.getFullyQualifiedName(), "READ_DRAM");
  EXPECT_EQ(p.getMark(), 0);
  EXPECT_EQ(p.getSharingCount(), 2);
  EXPECT_EQ(p.getLeader(), &p);
  p.Mark() = 3;
  EXPECT_EQ(p.getMark(), 3);
  EXPECT_EQ(p.getState(), 3);
  EXPECT_EQ(p.StateSize(), 2);

  Place minus("M", -1);
  unsigned char bytes[3] = {0xAA, 0xAA, 0xAA};
  minus.CurrentState(bytes + 1);  // unaligned position
  short expected = -1;
  EXPECT_EQ(std::memcmp(bytes + 1, &expected, 2), 0);
  EXPECT_EQ(bytes[0], 0xAA);
  short restored = 300;
  minus.SetState(&restored);
  EXPECT_EQ(minus.Mark(), 300);

  Place unnamed;
  EXPECT_STREQ(unnamed.StateVariableName, "default");
  Place joinPlace("KO_READ");
  EXPECT_EQ(joinPlace.getMark(), 0);
  EXPECT_EQ(joinPlace.getSharingCount(), 2);
}

TEST(Place, ExtendedPlaceIsAnArrayElement) {
  ExtendedPlace<short> e("4", "SCHEDULER", 2);
  EXPECT_STREQ(e.getFullyQualifiedName(), "SCHEDULER.4");
  EXPECT_EQ(e.Mark(), 2);
  EXPECT_EQ(e.getSharingCount(), 2);
  EXPECT_TRUE(e.getStored());
  EXPECT_FALSE(e.getShared());
  char buf[2];
  e.Mark() = 9;
  e.CurrentState(buf);
  short back;
  std::memcpy(&back, buf, 2);
  EXPECT_EQ(back, 9);
}

TEST(SharableSV, RegisterHandsOutTheCell) {
  SharableSV<short> v;
  EXPECT_EQ(v.getSharingCount(), 1);
  EXPECT_STREQ(v.StateVariableName, "default");
  short* outside = nullptr;
  v.Register(&outside);
  EXPECT_EQ(v.getSharingCount(), 2);
  ASSERT_NE(outside, nullptr);
  *outside = 42;
  EXPECT_EQ(v.getState(), 42);
}

// ----------------------------------------------------------------------------
// Equivalence sharing: one receiver, 1 to 4 children.

struct SharingCase {
  const char* label;
  std::vector<short> markings;  // one per child, in the order shared
  std::vector<int> pointers;    // outside pointers registered on each child
  bool receiverFirst;           // destroy the receiver before the children
};

void PrintTo(const SharingCase& c, std::ostream* os) { *os << c.label; }

class ShareTable : public testing::TestWithParam<SharingCase> {};

TEST_P(ShareTable, OneCellOneListEveryPointerFollows) {
  const SharingCase& c = GetParam();
  const size_t n = c.markings.size();

  Place* receiver = new Place("S");
  BaseActionClass receiverAction;  // already on the receiver's list
  receiver->appendAffectingAction(&receiverAction);
  receiverAction.addAffectedSV(receiver);

  std::vector<Place*> children;
  std::vector<std::vector<short*>> pointers(n);
  // Per child: its own affecting actions (one shared with the next child)
  // and one enabled action; every action lists the child in a middle slot.
  std::vector<std::unique_ptr<BaseActionClass>> actions;
  std::vector<BaseActionClass*> expectedAffecting{&receiverAction};
  std::vector<BaseActionClass*> expectedEnabled;
  BaseStateVariableClass* before = new Place("before", 0);
  BaseStateVariableClass* after = new Place("after", 0);
  BaseActionClass* carried = nullptr;
  for (size_t i = 0; i < n; i++) {
    Place* child = new Place("S", c.markings[i]);
    children.push_back(child);
    pointers[i].resize(static_cast<size_t>(c.pointers[i]));
    for (short*& p : pointers[i]) child->Register(&p);

    actions.emplace_back(new BaseActionClass);
    BaseActionClass* own = actions.back().get();
    actions.emplace_back(new BaseActionClass);
    BaseActionClass* enabler = actions.back().get();
    for (BaseActionClass* a : {carried, own}) {
      if (a == nullptr) continue;
      child->appendAffectingAction(a);
      a->addAffectedSV(before);
      a->addAffectedSV(child);
      a->addAffectedSV(after);
    }
    child->appendEnabledAction(enabler);
    enabler->addEnablingSV(child);
    expectedAffecting.push_back(own);
    expectedEnabled.push_back(enabler);
    carried = own;
  }

  int expectedCount = receiver->getSharingCount();
  for (size_t i = 0; i < n; i++) {
    expectedCount += children[i]->getSharingCount();
    receiver->ShareWith(children[i]);
  }

  // The last child shared wins.
  EXPECT_EQ(receiver->getMark(), c.markings.back()) << c.label;
  EXPECT_TRUE(receiver->getShared());
  EXPECT_TRUE(receiver->getStored());
  EXPECT_EQ(receiver->getLeader(), receiver);
  EXPECT_EQ(receiver->getSharingCount(), expectedCount);
  for (Place* child : children) {
    EXPECT_TRUE(child->getShared());
    EXPECT_FALSE(child->getStored());
    EXPECT_EQ(child->getLeader(), receiver);
    EXPECT_EQ(child->getHead(), nullptr);
    EXPECT_EQ(child->getAffectingActions(), receiver->getAffectingActions());
    EXPECT_EQ(child->getEnabledActions(), receiver->getEnabledActions());
  }

  // Merged lists: the receiver's own, then each child's in child order.
  EXPECT_EQ(items(receiver->getAffectingActions()), expectedAffecting);
  EXPECT_EQ(items(receiver->getEnabledActions()), expectedEnabled);

  // Every action names the receiver in the child's slot.
  for (size_t i = 0; i < actions.size(); i += 2) {
    std::vector<BaseStateVariableClass*> slots{before, receiver, after};
    EXPECT_EQ(affectedSVs(actions[i].get()), slots);
    EXPECT_EQ(enablingSVs(actions[i + 1].get()),
              std::vector<BaseStateVariableClass*>{receiver});
  }

  // A write through any pointer is seen through all.
  short value = 10;
  auto seenEverywhere = [&](short v) {
    EXPECT_EQ(receiver->getMark(), v);
    for (size_t i = 0; i < n; i++) {
      EXPECT_EQ(children[i]->Mark(), v);
      EXPECT_EQ(children[i]->getState(), v);
      for (short* p : pointers[i]) EXPECT_EQ(*p, v);
    }
  };
  for (size_t i = 0; i < n; i++) {
    for (short* p : pointers[i]) {
      *p = ++value;
      seenEverywhere(value);
    }
    children[i]->Mark() = ++value;
    seenEverywhere(value);
  }
  receiver->Mark() = ++value;
  seenEverywhere(value);

  // Appending through an absorbed variable adds nothing; through the receiver, once.
  BaseActionClass late;
  children[0]->appendAffectingAction(&late);
  EXPECT_EQ(receiver->getNumAffectingActions(), static_cast<int>(expectedAffecting.size()));
  receiver->appendAffectingAction(&late);
  EXPECT_EQ(receiver->getNumAffectingActions(), static_cast<int>(expectedAffecting.size()) + 1);

  if (c.receiverFirst) {
    delete receiver;
    for (Place* child : children) delete child;
  } else {
    for (Place* child : children) delete child;
    delete receiver;
  }
  delete before;
  delete after;
}

INSTANTIATE_TEST_SUITE_P(
    Children, ShareTable,
    testing::Values(SharingCase{"one", {5}, {0}, true},
                    SharingCase{"two", {0, 5}, {1, 2}, false},
                    SharingCase{"three_last_one", {0, 0, 1}, {2, 0, 1}, true},
                    SharingCase{"three_last_zero", {1, 0, 0}, {0, 3, 0}, false},
                    SharingCase{"four", {-3, 7, 2, 9}, {1, 1, 2, 2}, true}),
    [](const testing::TestParamInfo<SharingCase>& info) { return std::string(info.param.label); });

TEST(SharableSV, TwoFreshVariables) {
  Place a("A", 0), b("B", 5);
  short* onB = nullptr;
  b.Register(&onB);
  BaseActionClass namesB, namesBoth;
  b.appendAffectingAction(&namesB);
  namesB.addAffectedSV(&b);
  a.appendAffectingAction(&namesBoth);
  b.appendAffectingAction(&namesBoth);
  namesBoth.addAffectedSV(&a);
  namesBoth.addAffectedSV(&b);

  a.ShareWith(&b);
  EXPECT_TRUE(a.getShared());
  EXPECT_TRUE(a.getStored());
  EXPECT_EQ(a.getMark(), 5);
  EXPECT_TRUE(b.getShared());
  EXPECT_FALSE(b.getStored());
  EXPECT_EQ(b.getLeader(), &a);
  *onB = 7;
  EXPECT_EQ(a.getMark(), 7);
  EXPECT_EQ(b.getMark(), 7);
  EXPECT_EQ(affectedSVs(&namesB), std::vector<BaseStateVariableClass*>{&a});
  EXPECT_EQ(affectedSVs(&namesBoth), std::vector<BaseStateVariableClass*>{&a});
}

TEST(SharableSV, ReceiverCountWithMarkPointers) {
  Place receiver("R"), c1("R", 0), c2("R", 0);
  short *m1, *m2, *m3, *m4;
  c1.Register(&m1);
  c1.Register(&m2);
  c2.Register(&m3);
  c2.Register(&m4);
  receiver.ShareWith(&c1);
  receiver.ShareWith(&c2);
  EXPECT_EQ(receiver.getSharingCount(), 2 + 4 + 4);
}

TEST(SharableSV, SelfAndRepeatedSharingChangeNothing) {
  Place a("A", 1), b("B", 2);
  a.ShareWith(&a);
  EXPECT_FALSE(a.getShared());
  EXPECT_EQ(a.getSharingCount(), 2);

  a.ShareWith(&b);
  int count = a.getSharingCount();
  b.Mark() = 4;
  a.ShareWith(&b);  // already one root
  b.ShareWith(&a);
  a.Register(&b);
  EXPECT_EQ(a.getSharingCount(), count);
  EXPECT_EQ(a.getMark(), 4);
  EXPECT_TRUE(a.getStored());
  EXPECT_FALSE(b.getStored());
}

TEST(SharableSV, PointerRegisteredAfterAbsorptionGoesToTheRoot) {
  Place root("R", 0), child("R", 0), other("O", 0);
  root.ShareWith(&child);
  short* late = nullptr;
  child.Register(&late);
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(root.getSharingCount(), 2 + 2 + 1);
  *late = 6;
  EXPECT_EQ(root.getMark(), 6);

  // It follows a later merge of the root too.
  other.ShareWith(&root);
  *late = 8;
  EXPECT_EQ(other.getMark(), 8);
  EXPECT_EQ(child.getMark(), 8);
}

// The rows of the choice where a partner was absorbed before, including a
// partner whose Leader was itself absorbed later: one cell survives and no
// cell in use is freed (checked by AddressSanitizer).
TEST(SharableSV, SharingAlreadySharedVariablesKeepsOneCell) {
  Place x("X", 1), y("Y", 2), z("Z", 3), w("W", 4), v("V", 5);
  x.ShareWith(&y);  // x holds y
  z.ShareWith(&x);  // z holds x (and y; y's Leader stays x)
  EXPECT_EQ(y.getLeader(), &x);
  EXPECT_EQ(x.getLeader(), &z);

  y.ShareWith(&w);  // this absorbed, other Stored: z absorbs w
  EXPECT_EQ(w.getLeader(), &z);
  EXPECT_FALSE(w.getStored());
  EXPECT_EQ(z.getMark(), 2);  // the absorbing cell keeps its value

  v.ShareWith(&y);  // this Stored, other absorbed: z absorbs v
  EXPECT_EQ(v.getLeader(), &z);

  Place a("A", 0), b("B", 0), c("C", 0);
  a.ShareWith(&b);  // two roots a (count 4) and z (count 10)
  y.ShareWith(&b);  // both absorbed: the root with the larger count keeps
  EXPECT_FALSE(a.getStored());
  for (Place* p : {&x, &y, &z, &w, &v, &a, &b}) {
    p->Mark() = 11;
    for (Place* q : {&x, &y, &z, &w, &v, &a, &b}) EXPECT_EQ(q->getMark(), 11);
  }
  EXPECT_EQ(c.getMark(), 0);

  // A variable that absorbed another directly stays unshared when a share
  // through the absorbed one hands it a third variable: only sharing two
  // variables that both hold their storage marks the receiver Shared.
  Place r("R", 1), s("S", 2), t("T", 3);
  r.Register(&s);
  EXPECT_FALSE(r.getShared());
  EXPECT_TRUE(s.getShared());
  s.ShareWith(&t);  // this absorbed, other Stored: r absorbs t
  EXPECT_FALSE(r.getShared());
  EXPECT_TRUE(r.getStored());
  EXPECT_TRUE(t.getShared());
  EXPECT_FALSE(t.getStored());
  EXPECT_EQ(t.getLeader(), &r);
  EXPECT_EQ(r.getMark(), 1);  // no value is taken in this row
  t.Mark() = 12;
  EXPECT_EQ(s.getMark(), 12);
}

TEST(SharableSVDeathTest, ShareNeedsAShareableVariable) {
  Place p("P", 0);
  PlainVariable plain;
  EXPECT_DEATH(p.share(&plain),
               "Assertion failed: otherSV, file BaseClasses/state/../state/SharableSV, line 280");
}
