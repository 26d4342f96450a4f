#ifndef GPUSIM_PLATFORM_FILEIDENTITY_H
#define GPUSIM_PLATFORM_FILEIDENTITY_H

#include <string>

// The name a write would reach: a symbolic link (also one whose target does
// not exist yet, which opening for writing creates) is replaced by its target,
// read relative to the link's directory, until the name is no link. A chain
// that does not end is returned as it stands (opening it fails).
std::string FollowLinks(const char* name);

// True when writing to both names would write one regular file: both name
// the same existing regular file (through links or other spellings of the
// path), or neither exists yet and both would be created at the same place
// (dangling links are followed to that place). Devices such as /dev/null are
// never reported.
bool NamesSameRegularFile(const char* a, const char* b);

// True when the name is the file that this process's descriptor fd (its
// standard output, 1, or standard error, 2) writes to: a file, a pipe or a
// terminal reached under another name, such as /dev/stdout. The null device
// is never reported: nothing written there can mix.
bool NamesOwnStream(const char* name, int fd);

// Puts the null device on each of standard input, output and error that the
// process was started without, so that no file it opens later takes that
// number and gets the program's messages mixed into it.
void OccupyClosedStandardStreams();

// True when OccupyClosedStandardStreams found descriptor fd (0, 1 or 2)
// closed: what goes there now reaches nobody.
bool StandardStreamStartedClosed(int fd);

// The standard descriptor (0, 1 or 2) that the process was started
// without and that a write to this name would reach, or -1. Each step of
// the name's link chain is looked at, not only its end: the null device
// standing in for a closed stream cannot be told from /dev/null by the file,
// only by a step that is one of this process's descriptor entries under
// /proc (/dev/stdout, /dev/fd/1, /proc/self/fd/1, /proc/thread-self/fd/1,
// /proc/<own id>/fd/1, or a name under a link to one of their folders).
int ClosedStandardStreamReached(const char* name);

// Whether a file of this name could be opened for writing, checked without
// changing anything: an existing regular file is opened without truncation,
// a name not yet there (or the target of a dangling link) is created and
// removed again, a directory is refused, and anything else (a device, a pipe)
// is left for the real open to judge. Returns 0 when it could, else the
// reason (an errno value).
int ProbeWritableFile(const char* name);

#endif
