/*
 * Builds the SCHEDULER array as one short place per index, from 0 up to the global size, each made
 * from the same initial value; the array deletes its elements when it is destroyed.
 */
#include "GPU/Atomic/COMPUTE_UNIT/Instructions.h"

#include <cstdio>

#include "GPU/Study/GPU_COMPOSED_PHYSICAL_STUDY/GPU_COMPOSED_PHYSICAL_STUDYGlobalVariables.h"

Instructions::Instructions(const char* name, short& initialValue)
    : ArrayStateVariable<ExtendedPlace<short>>(name, "", ArrayType_SHORT, ::size) {
  for (int i = 0; i < ::size; i++) {
    char varname[12];
    std::snprintf(varname, sizeof varname, "%d", i);
    addElement(new ExtendedPlace<short>(varname, name, initialValue));
  }
}

Instructions::~Instructions() {
  for (BaseStateVariableClass* element : fields) delete element;
}
