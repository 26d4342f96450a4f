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

// Whether an output's earlier contents go at its open.
enum class OutputContents {
  Truncate,
  // Left as they are: the caller truncates the file once nothing can end
  // the start-up any more (an open alone changes nothing).
  Keep,
};

// Opens an output of the start-up for writing, truncating it or not (a name
// not there yet is made with 0666 less the umask, as any new file), once:
// the caller makes its stream on the descriptor. Returns 0 and the descriptor,
// with blocking writes, in *fd; or the reason (an errno value), *fd then -1.
// A FIFO that has no reader yet is waited for, 50 ms at a time; the stop
// signals are held back except during those waits, so a stop signal that
// came before the open or comes while it waits ends it: EINTR, with the
// signal in *stopSignal (0 otherwise). Nothing else waits: a UNIX socket's
// file fails at once (ENXIO).
int OpenOutputFile(const char* name, int* fd, int* stopSignal,
                   OutputContents contents = OutputContents::Truncate);

#endif
