// Array and structure state variables.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

#include "BaseClasses/BaseActionClass.h"
#include "BaseClasses/SAN/ExtendedPlace.h"
#include "BaseClasses/SAN/Place.h"
#include "BaseClasses/state/ArrayStateVariable.h"
#include "BaseClasses/state/StructStateVariable.h"

namespace {

// An array of places in the way a generated model builds one: elements named
// by their index, prefixed by the array's name, deleted by the array's owner.
class Places : public ArrayStateVariable<ExtendedPlace<short>> {
 public:
  // Builds n ExtendedPlace<short> elements named by index under the array's name, with marking 10
  // times the index; element 4 of "SCHEDULER" is "SCHEDULER.4" with marking 40. For n of zero or
  // less the loop adds nothing.
  Places(const char* name, int n, ArrayType type = ArrayType_SHORT)
      : ArrayStateVariable<ExtendedPlace<short>>(name, "", type, n) {
    for (int i = 0; i < n; i++) {
      // Twelve bytes hold the longest int text, "-2147483648", plus its terminator.
      char varname[12];
      std::snprintf(varname, sizeof varname, "%d", i);
      fields.push_back(new ExtendedPlace<short>(varname, name, static_cast<short>(10 * i)));
    }
  }
  // Deletes every element still in fields, so elements passed to add() must be taken out with
  // release() first.
  ~Places() override {
    for (BaseStateVariableClass* e : fields) delete e;
  }
  BaseStateVariableClass* element(int i) { return fields[static_cast<size_t>(i)]; }
  // Elements added from outside stay the caller's: take them out with release().
  void add(BaseStateVariableClass* v) { fields.push_back(v); }
  // Drops the last element without deleting it; call once for each add() before the array is
  // destroyed.
  void release() { fields.pop_back(); }
};

// A four-byte scalar, to give an array elements that its declared type does not describe.
class Wide : public BaseStateVariableClass {
 public:
  int value = 0;
  // Four bytes whatever the array's declared type; memcpy lets the state sit at any byte offset.
  int StateSize() override { return 4; }
  void SetState(void* p) override { std::memcpy(&value, p, 4); }
  void CurrentState(void* p) override { std::memcpy(p, &value, 4); }
  void share(BaseStateVariableClass*) override {}
};

class Record : public BaseStructStateVariable {
 public:
  Record(const ArrayType* types, int n) : BaseStructStateVariable("rec", "", types, n) {}
  // Replaces the variable in a slot the base constructor already made from the type list; the
  // record does not own it.
  void set(int i, BaseStateVariableClass* v) { fields[static_cast<size_t>(i)].field = v; }
};

// Collects an action's affected variables in list order so they can be compared as a whole.
std::vector<BaseStateVariableClass*> affected(BaseActionClass* a) {
  std::vector<BaseStateVariableClass*> out;
  for (int i = 0; i < a->getNumAffectedSVs(); i++) out.push_back(a->getAffectedSV(i));
  return out;
}

}  // namespace

TEST(Array, StateLayoutRoundTrip) {
  Places program("SCHEDULER", 13);
  EXPECT_EQ(program.getSize(), 13);
  EXPECT_EQ(program.getType(), ArrayType_SHORT);
  // 13 shorts at 2 bytes each give 26 bytes.
  EXPECT_EQ(program.StateSize(), 26);
  EXPECT_STREQ(program.Index(4)->getFullyQualifiedName(), "SCHEDULER.4");

  // One byte more than the state, so the state can start at odd offset 1.
  char buf[27];
  program.CurrentState(buf + 1);  // any byte offset
  for (int i = 0; i < 13; i++) {
    short v;
    std::memcpy(&v, buf + 1 + 2 * i, 2);
    EXPECT_EQ(v, 10 * i);
  }
  for (int i = 0; i < 13; i++) {
    short v = static_cast<short>(-i);
    std::memcpy(buf + 1 + 2 * i, &v, 2);
  }
  program.SetState(buf + 1);
  for (int i = 0; i < 13; i++) EXPECT_EQ(program.Index(i)->Mark(), -i);

  std::ostringstream out;
  program.printState(&out);
  // The first 27 characters are the header line (14) plus "0 = 0\n" (6) plus "1 = -1\n" (7).
  EXPECT_EQ(out.str().substr(0, 27), "SCHEDULER = {\n0 = 0\n1 = -1\n");
  EXPECT_EQ(out.str().substr(out.str().size() - 2), "}\n");
}

TEST(Array, SizeFollowsElementsThatDoNotMatchTheDeclaredType) {
  Places mixed("M", 0, ArrayType_CHAR);
  Wide a, b;
  a.value = 7;
  b.value = -8;
  mixed.add(&a);
  mixed.add(&b);
  // Two four-byte elements give 8 although CHAR would give 2: the size is summed from the
  // elements.
  EXPECT_EQ(mixed.StateSize(), 8);
  char buf[8];
  mixed.CurrentState(buf);
  // Cleared so that the checks below can only pass if SetState writes the values back.
  a.value = b.value = 0;
  mixed.SetState(buf);
  EXPECT_EQ(a.value, 7);
  EXPECT_EQ(b.value, -8);
  mixed.release();
  mixed.release();
}

TEST(Array, LeavesAndActions) {
  Places empty("E", 0);
  // An array with no elements counts as one leaf, itself, with no state bytes.
  EXPECT_TRUE(empty.isLeafNode());
  EXPECT_EQ(empty.getNumLeafNodes(), 1);
  EXPECT_EQ(empty.StateSize(), 0);

  Places program("P", 13);
  EXPECT_FALSE(program.isLeafNode());
  EXPECT_EQ(program.getNumLeafNodes(), 13);
  // The leaf list is a new list that the test owns and frees.
  std::unique_ptr<List<BaseStateVariableClass>> leaves(program.getLeafNodes());
  ASSERT_EQ(leaves->getNumItems(), 13);
  for (int i = 0; i < 13; i++) EXPECT_EQ(leaves->getItem(i), program.element(i));

  BaseActionClass changes, reads;
  program.appendAffectingAction(&changes);
  program.appendEnabledAction(&reads);
  // Affecting actions go only to the elements, while enabled actions are kept by the array and by
  // each element.
  EXPECT_EQ(program.getNumAffectingActions(), 0);
  EXPECT_EQ(program.getNumEnabledActions(), 1);
  for (int i = 0; i < 13; i++) {
    EXPECT_EQ(program.element(i)->getNumAffectingActions(), 1);
    EXPECT_EQ(program.element(i)->getNumEnabledActions(), 1);
  }

  // An action lists the leaves of a composite variable, not the variable.
  changes.addAffectedSV(&program);
  std::vector<BaseStateVariableClass*> expected;
  for (int i = 0; i < 13; i++) expected.push_back(program.element(i));
  EXPECT_EQ(affected(&changes), expected);
  // Removing the composite removes all 13 of its leaves from the action.
  changes.removeAffectedSV(&program);
  EXPECT_EQ(changes.getNumAffectedSVs(), 0);
}

TEST(Array, ElementWiseSharing) {
  Places left("L", 3), right("R", 3);
  // Pairs element i of left with element i of right; left's elements keep the storage and right's
  // follow them.
  left.share(&right);
  for (int i = 0; i < 3; i++) {
    EXPECT_TRUE(left.Index(i)->getStored());
    EXPECT_FALSE(right.Index(i)->getStored());
    EXPECT_EQ(right.Index(i)->getLeader(), left.Index(i));
    right.Index(i)->Mark() = static_cast<short>(100 + i);
    EXPECT_EQ(left.Index(i)->Mark(), 100 + i);
  }
  EXPECT_FALSE(left.getShared());  // the arrays' own flags are not merged
  EXPECT_TRUE(right.getStored());
}

TEST(ArrayDeathTest, ShortOtherArrayFailsAfterTheElementsItHas) {
  Places left("L", 3);
  Places right("R", 2);
  // The third element of left finds no partner in the two-element right array.
  EXPECT_DEATH(left.ShareWith(&right),
      "Assertion failed: otheri!=otherArray->fields.end\\(\\), file ArrayStateVariable, line 103");
  Places array("A", 1);
  Place scalar("S", 0);
  // A scalar is not an array, so the cast to an array fails.
  EXPECT_DEATH(array.share(&scalar),
               "Assertion failed: otherArray, file ArrayStateVariable, line 96");
}

TEST(ArrayDeathTest, IndexOutOfBoundsMessageThenAbort) {
  Places program("SCHEDULER", 13);
  EXPECT_DEATH(program.Index(13),
               "^Runtime error: index out of bounds\\. SCHEDULER\\[0\\.\\.12\\] indexed with 13\n"
               "Assertion failed: 0, file BaseClasses/state/ArrayStateVariable, line 211");
  EXPECT_DEATH(program.Index(-1),
               "^Runtime error: index out of bounds\\. SCHEDULER\\[0\\.\\.12\\] indexed with -1\n");
  Places empty("EMPTY", 0);
  // The upper bound is printed as the size minus one in unsigned 64-bit arithmetic, so an empty
  // array shows 18446744073709551615.
  EXPECT_DEATH(empty.Index(0),
               "EMPTY\\[0\\.\\.18446744073709551615\\] indexed with 0\n");
}

TEST(ArrayDeathTest, IndexNeverReturnsNull) {
  Places mixed("MIX", 1);
  Place plain("P", 0);
  mixed.add(&plain);  // a Place is not an ExtendedPlace<short>
  // The element at index 1 is not an ExtendedPlace<short>, so Index aborts instead of returning
  // null; index 0 still works.
  EXPECT_DEATH(mixed.Index(1), "file BaseClasses/state/ArrayStateVariable, line 211");
  EXPECT_EQ(mixed.Index(0)->Mark(), 0);
  mixed.release();
}

TEST(ArrayDeathTest, NegativeElementCountIsRefused) {
  // A negative count ends the process with exit code 1 and a message naming the array and the
  // count.
  EXPECT_EXIT(Places("NEG", -5), testing::ExitedWithCode(1),
              "array NEG declared with -5 elements");
}

TEST(Struct, SizeStateAndSharing) {
  const ArrayType types[] = {ArrayType_SHORT, ArrayType_STRUCT, ArrayType_SHORT};
  Record r(types, 3), s(types, 3);
  EXPECT_EQ(r.getSize(), 3);
  EXPECT_EQ(r.getType(1), ArrayType_STRUCT);
  // Asking for a type past the declared count gives ArrayType_EMPTY.
  EXPECT_EQ(r.getType(3), ArrayType_EMPTY);

  Place a("a", 1), c("c", 3), a2("a", 0), c2("c", 0);
  Places inner("inner", 2);
  Places inner2("inner", 2);
  r.set(0, &a);
  r.set(1, &inner);
  r.set(2, &c);
  s.set(0, &a2);
  s.set(1, &inner2);
  s.set(2, &c2);
  // The nested two-element array adds 4 bytes, so field c starts at byte 6.
  EXPECT_EQ(r.StateSize(), 2 + 4 + 2);
  char buf[8];
  r.CurrentState(buf);
  short v;
  std::memcpy(&v, buf + 6, 2);
  EXPECT_EQ(v, 3);

  BaseActionClass onS;
  s.appendEnabledAction(&onS);
  onS.addEnablingSV(&s);  // lists the leaves of s
  // Sharing the records pairs the fields slot by slot, the nested arrays included, and makes s use
  // r's enabled-action list.
  r.share(&s);
  EXPECT_TRUE(s.getShared());
  EXPECT_FALSE(s.getStored());
  EXPECT_EQ(s.getEnabledActions(), r.getEnabledActions());
  EXPECT_EQ(r.getNumEnabledActions(), 1);
  c2.Mark() = 9;
  EXPECT_EQ(c.Mark(), 9);
  inner2.Index(1)->Mark() = 4;
  EXPECT_EQ(inner.Index(1)->Mark(), 4);
  r.share(&s);  // sharing again changes nothing
  EXPECT_EQ(r.getNumEnabledActions(), 1);
}
