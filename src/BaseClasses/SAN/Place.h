#ifndef PLACE_H
#define PLACE_H

#include "BaseClasses/state/SharableSV.h"

// A place: a named marking of a SAN. TheMark is a second pointer to the
// marking's cell, registered so that it follows the cell when a Join's place
// absorbs this one.
class Place : public SharableSV<short> {
 public:
  short* TheMark;

  Place(const char* name, short initialMarking);
  explicit Place(const char* name);
  Place();
  ~Place() override;

  short& Mark() { return *TheMark; }
  short getMark() const { return *TheMark; }
  void setMark(short value) { *TheMark = value; }
  void test() {}
};

#endif
