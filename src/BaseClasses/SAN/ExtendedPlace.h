#ifndef EXTENDEDPLACE_H
#define EXTENDEDPLACE_H

#include "BaseClasses/state/SharableSV.h"

// A place used as the element of an array state variable, named by its index
// with the array's name as prefix. Its own cell pointer is registered a second
// time, as an outside pointer, so a new element has SharingCount 2 like a Place.
// Only ExtendedPlace<short> exists.
template <class T>
class ExtendedPlace : public SharableSV<T> {
 public:
  ExtendedPlace(const char* name, const char* prefix, T initialMarking);
  ~ExtendedPlace() override;

  int StateSize() override;
  void SetState(void* location) override;
  bool PlanState(StateCellList& plan, int offset) override;
  void CurrentState(void* location) override;

  T& Mark() { return *this->TheState; }
};

extern template class ExtendedPlace<short>;

#endif
