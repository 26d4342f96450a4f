// A structure's size against the fields it writes, whichever constructor
// made it; and sharing in a row, where every variable absorbed on the way
// ends with the last keeper's action lists.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BaseClasses/BaseActionClass.h"
#include "BaseClasses/SAN/Place.h"
#include "BaseClasses/state/StructStateVariable.h"

namespace {

// An eight-byte scalar for a double field.
class Cell8 : public BaseStateVariableClass {
 public:
  double value = 0;
  int StateSize() override { return 8; }
  void SetState(void* p) override { std::memcpy(&value, p, 8); }
  void CurrentState(void* p) override { std::memcpy(p, &value, 8); }
  void share(BaseStateVariableClass*) override {}
};

const ArrayType Types[] = {ArrayType_SHORT, ArrayType_DOUBLE, ArrayType_SHORT};

// A structure of a short, a double and a short, made by one of the three
// base constructors; the derived class adds or sets the fields afterwards,
// as a generated structure does.
class Record : public BaseStructStateVariable {
 public:
  Place small{"small", 7};
  Cell8 big;
  Place more{"more", -3};

  Record() : BaseStructStateVariable() {}
  explicit Record(const char* name) : BaseStructStateVariable(name, "") {}
  Record(const char* name, int typed) : BaseStructStateVariable(name, "", Types, typed) {}

  BaseStateVariableClass* variable(size_t i) {
    BaseStateVariableClass* v[] = {&small, &big, &more};
    return v[i];
  }
  void addField(size_t i) { fields.push_back(field(Types[i], variable(i))); }
  void setFields() {
    for (size_t i = 0; i < fields.size(); i++) fields[i].field = variable(i);
  }
};

std::vector<unsigned char> Expected(size_t fieldsWritten) {
  std::vector<unsigned char> out;
  short s = 7;
  double d = 2.5;
  short m = -3;
  const unsigned char* parts[] = {reinterpret_cast<const unsigned char*>(&s),
                                  reinterpret_cast<const unsigned char*>(&d),
                                  reinterpret_cast<const unsigned char*>(&m)};
  const size_t sizes[] = {2, 8, 2};
  for (size_t i = 0; i < fieldsWritten; i++) out.insert(out.end(), parts[i], parts[i] + sizes[i]);
  return out;
}

}  // namespace

TEST(StructSize, FollowsTheFieldsWhicheverConstructorMadeIt) {
  enum Kind { Default, Named, Typed };
  for (Kind kind : {Default, Named, Typed}) {
    SCOPED_TRACE(kind);
    std::unique_ptr<Record> r(kind == Default ? new Record()
                                              : kind == Named ? new Record("rec") : new Record("rec", 3));
    r->big.value = 2.5;
    const size_t sizes[] = {0, 2, 10, 12};
    if (kind == Typed) {
      EXPECT_EQ(r->StateSize(), 12);  // the types alone size it
      r->setFields();
    } else {
      for (size_t n = 0; n < 3; n++) {
        // Asked before every field is there, the size still follows each one added.
        EXPECT_EQ(r->StateSize(), static_cast<int>(sizes[n]));
        r->addField(n);
      }
    }
    ASSERT_EQ(r->getSize(), 3);
    ASSERT_EQ(r->StateSize(), 12);

    // Exactly sized buffers: AddressSanitizer reports a write or read past them.
    std::vector<unsigned char> bytes(static_cast<size_t>(r->StateSize()));
    r->CurrentState(bytes.data());
    EXPECT_EQ(bytes, Expected(3));
    r->small.setMark(1);
    r->big.value = 0;
    r->SetState(bytes.data());
    EXPECT_EQ(r->small.getMark(), 7);
    EXPECT_EQ(r->big.value, 2.5);
    EXPECT_EQ(r->more.getMark(), -3);
  }
}

TEST(SharingInARow, EveryAbsorbedVariableEndsWithTheKeepersLists) {
  // x absorbs y, z absorbs x, w absorbs z: one cell, one pair of lists, and
  // every action that named any of them names w.
  Place w("W", 4), z("Z", 3), x("X", 1), y("Y", 2);
  Place* all[] = {&w, &z, &x, &y};
  BaseActionClass affects[4], enabled[4];
  for (int i = 0; i < 4; i++) {
    all[i]->appendAffectingAction(&affects[i]);
    affects[i].addAffectedSV(all[i]);
    all[i]->appendEnabledAction(&enabled[i]);
    enabled[i].addEnablingSV(all[i]);
  }
  x.ShareWith(&y);
  z.ShareWith(&x);
  w.ShareWith(&z);

  // The keeper's lists: its own action, then z's, x's and y's, in merge order.
  std::vector<BaseActionClass*> affecting, enabling;
  for (int i = 0; i < w.getNumAffectingActions(); i++) affecting.push_back(w.getAffectingAction(i));
  for (int i = 0; i < w.getNumEnabledActions(); i++) enabling.push_back(w.getEnabledAction(i));
  EXPECT_EQ(affecting, (std::vector<BaseActionClass*>{&affects[0], &affects[1], &affects[2], &affects[3]}));
  EXPECT_EQ(enabling, (std::vector<BaseActionClass*>{&enabled[0], &enabled[1], &enabled[2], &enabled[3]}));
  for (Place* p : {&z, &x, &y}) {
    SCOPED_TRACE(p->StateVariableName);
    EXPECT_EQ(p->getAffectingActions(), w.getAffectingActions());
    EXPECT_EQ(p->getEnabledActions(), w.getEnabledActions());
    EXPECT_FALSE(p->getStored());
  }
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(affects[i].getAffectedSV(0), &w);
    EXPECT_EQ(enabled[i].getEnablingSV(0), &w);
  }
  // An action appended later through the first variable absorbed lands on
  // the one list every variable uses.
  BaseActionClass late;
  w.appendAffectingAction(&late);
  EXPECT_EQ(y.getNumAffectingActions(), 5);
  EXPECT_EQ(y.getAffectingAction(4), &late);
  y.Mark() = 9;
  for (Place* p : all) EXPECT_EQ(p->getMark(), 9);
}
