#ifndef GPUSIM_PLATFORM_NEWFILE_H
#define GPUSIM_PLATFORM_NEWFILE_H

// Creates a new, empty regular file of this name, never opening anything
// that is already there (a file, a link, a pipe or a device: nothing is
// truncated and nothing blocks). Returns 0, or the reason (an errno value;
// EEXIST for any existing name).
int CreateNewRegularFile(const char* name);

#endif
