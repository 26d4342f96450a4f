#include <cstdlib>
#include <iostream>
#include <string>

#include "BaseClasses/BaseActionClass.h"
#include "Platform/Checks.h"
#include "Simulator/SimulatorClass.h"

// Kept apart from the formatting routines: only the sampling sites need it,
// and it is the one engine routine that reads an action.
void HandleInvalidDistParams(BaseActionClass* action, const std::string& text) {
  static const char Prefix[] = "INVALID_DIST_PARAMS:";
  std::string::size_type at = text.find(Prefix);
  // Only samplers throw texts here, and theirs all carry the prefix.
  STD_ASSERT(at != std::string::npos, "false", "SimulatorClass", 1446);
  std::string reason = text;
  reason.erase(at, sizeof Prefix - 1);
  const char* name = (action != nullptr && action->ActionName != nullptr) ? action->ActionName : "";
  std::cout.flush();
  std::cerr << "FATAL ERROR: In action " << name << "," << reason << std::endl;
  std::exit(1);
}
