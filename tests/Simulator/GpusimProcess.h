#ifndef TESTS_SIMULATOR_GPUSIMPROCESS_H
#define TESTS_SIMULATOR_GPUSIMPROCESS_H

#include <sys/types.h>

#include <string>
#include <vector>

#include "Support/TempFolder.h"  // MakeTempDir, for the runs' working folders

// Runs the real gpusim with the given arguments (no shell in between) in the
// working directory `dir`, standard input on the null device, and collects
// what a user sees. A run still going after `timeoutSeconds` is killed
// (status -1).
struct GpusimResult {
  std::string out;
  std::string err;
  int status = -1;     // exit status, or -1 when killed by a signal
  int signal = 0;      // the signal that ended it, if any
};

GpusimResult RunGpusim(const std::vector<std::string>& args, const std::string& dir,
                       const std::string& env = "", int timeoutSeconds = 120);

// Starts the real gpusim as RunGpusim does, its output going to
// dir/.stdout and dir/.stderr, and returns at once with its process id.
// `env` is "NAME=value" to set, "NAME" to unset, or empty. With stdoutPipe,
// standard output goes to a pipe instead, whose reading end (non-blocking,
// for the caller to read and close) is put there: a reader sees each line
// as soon as it is written.
pid_t StartGpusim(const std::vector<std::string>& args, const std::string& dir,
                  const std::string& env = "", int timeoutSeconds = 120,
                  int* stdoutPipe = nullptr);

std::string ReadFile(const std::string& path);

// The names in a directory, sorted, without "." and ".."; hidden ones (a
// temporary file, the captured standard streams) only with hiddenToo.
std::vector<std::string> NamesIn(const std::string& dir, bool hiddenToo = true);

// A CSV result file's observation lines and the count of its closing
// "#META_DATA,BATCHES=<n>" line (closed: that line ends the file; batches
// -1 without it).
struct CsvCounts {
  long long observations = 0;
  long long batches = -1;
  bool closed = false;
};
CsvCounts CountCsv(const std::string& csv);

// The state letter of process pid from /proc (R, S, T, ...), or 0 when it
// cannot be read.
char ProcessState(pid_t pid);

// Stops process pid (SIGSTOP) and waits, 30 s at most, until it shows as
// stopped; false when it did not.
bool StopProcess(pid_t pid);

#endif
