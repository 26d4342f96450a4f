#ifndef GPUSIM_PLATFORM_NEWFILE_H
#define GPUSIM_PLATFORM_NEWFILE_H

// Creates a new, empty regular file of this name, never opening anything
// that is already there (a file, a directory, a link, also a dangling one, a
// pipe or a device: nothing is truncated and nothing blocks). Returns 0 and
// the new file's descriptor, open for writing, in *fd (the caller writes
// through it and closes it: the name is never opened a second time, so
// nothing put in its place afterwards is reached); or the reason (an errno
// value; EEXIST for any existing name), *fd then -1.
int CreateNewRegularFile(const char* name, int* fd);

#endif
