#include "BaseClasses/VarnexMutex.h"

#include <cstdio>

int VarnexMutex::_globalID = 0;

VarnexMutex::VarnexMutex() {
  // Locks are made on the main thread only, so the counter needs no lock.
  _globalID++;
  std::snprintf(_name, sizeof _name, "mutex%d", _globalID);
}

VarnexMutex::~VarnexMutex() {}

void VarnexMutex::Get() { _mutex.Lock(); }

void VarnexMutex::Release() { _mutex.Unlock(); }
