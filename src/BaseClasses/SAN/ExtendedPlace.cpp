/*
 * Implements a place used as an array element, stored in SharableSV's cell. Its state is saved and
 * restored as exactly sizeof(T) bytes at that cell, and PlanState describes the same copy so a
 * caller can copy the bytes directly instead of calling SetState.
 */
#include "BaseClasses/SAN/ExtendedPlace.h"

#include "BaseClasses/Utility.h"

template <class T>
ExtendedPlace<T>::ExtendedPlace(const char* name, const char* prefix, T initialMarking)
    : SharableSV<T>() {
  this->SetName(name);
  // With the array's name as prefix, FullName becomes prefix.name.
  this->SetPrefix(prefix);
  // The element's own cell pointer once more, as an outside pointer: it
  // stands where a Place registers its mirror.
  this->Register(&this->TheState);
  *this->TheState = initialMarking;
}

template <class T>
ExtendedPlace<T>::~ExtendedPlace() {}

template <class T>
int ExtendedPlace<T>::StateSize() {
  return static_cast<int>(sizeof(T));
}

template <class T>
void ExtendedPlace<T>::SetState(void* location) {
  readMemory2<T>(location, this->TheState);
}

template <class T>
bool ExtendedPlace<T>::PlanState(StateCellList& plan, int offset) {
  plan.push_back({reinterpret_cast<char*>(this->TheState), offset, static_cast<int>(sizeof(T))});
  return true;
}

template <class T>
void ExtendedPlace<T>::CurrentState(void* location) {
  writeMemory<T>(*this->TheState, location);
}

// Explicit instantiation: the short element is the only one built here.
template class ExtendedPlace<short>;
