#ifndef GPUSIM_PLATFORM_FILEIDENTITY_H
#define GPUSIM_PLATFORM_FILEIDENTITY_H

// True when writing to both names would write one regular file: both name
// the same existing regular file (through links or other spellings of the
// path), or neither exists yet and both would be created at the same place.
// Devices such as /dev/null are never reported.
bool NamesSameRegularFile(const char* a, const char* b);

#endif
