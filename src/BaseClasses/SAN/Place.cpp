/*
 * Builds SAN places over SharableSV<short>. Each constructor sets the name, registers TheMark so
 * that it points at the marking cell, and then writes the initial marking through it, printing
 * trace output at higher debug levels.
 */
#include "BaseClasses/SAN/Place.h"

#include <iostream>

#include "BaseClasses/Utility.h"
#include "Platform/Checks.h"

namespace {
// Runs only when the debug level is above 2 and shows where TheMark points after registration.
void traceMirror(const Place& place) {
  if (GlobalDebugLevel > 2)
    std::cout << "** mirror of " << place.StateVariableName << " at "
              << static_cast<const void*>(place.TheMark) << std::endl;
}

void traceInitialMarking(const Place& place, short marking) {
  if (GlobalDebugLevel > 1)
    std::cout << "Initial Marking for " << place.StateVariableName << " is " << marking
              << std::endl;
}
}  // namespace

Place::Place(const char* name, short initialMarking) : SharableSV<short>(), TheMark(nullptr) {
  SetName(name);
  // Registration must come before the marking is written, because TheMark stays null until
  // Register sets it.
  Register(&TheMark);
  traceMirror(*this);
  *TheMark = initialMarking;
  traceInitialMarking(*this, initialMarking);
}

Place::Place(const char* name) : SharableSV<short>(), TheMark(nullptr) {
  SetName(name);
  Register(&TheMark);
  // Confirms that Register gave TheMark a cell before it is written through.
  VARNEX_CHECK(TheMark != nullptr, "Place", 40);
  traceMirror(*this);
  *TheMark = 0;
  traceInitialMarking(*this, 0);
}

Place::Place() : SharableSV<short>(), TheMark(nullptr) {
  SetName("default");
  Register(&TheMark);
  VARNEX_CHECK(TheMark != nullptr, "Place", 30);
  traceMirror(*this);
  *TheMark = 0;
  traceInitialMarking(*this, 0);
}

Place::~Place() {}
