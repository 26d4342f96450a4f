#include "BaseClasses/Utility.h"

int GlobalDebugLevel = 0;
