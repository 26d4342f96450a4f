#ifndef INSTRUCTIONS_H
#define INSTRUCTIONS_H

#include "BaseClasses/SAN/ExtendedPlace.h"
#include "BaseClasses/state/ArrayStateVariable.h"

// The compute unit's instruction array SCHEDULER: `size` places (the global
// variable, read when the array is built), element i named by i with the
// array's name as prefix. It creates its elements and deletes them.
class Instructions : public ArrayStateVariable<ExtendedPlace<short>> {
 public:
  Instructions(const char* name, short& initialValue);
  ~Instructions() override;
};

#endif
