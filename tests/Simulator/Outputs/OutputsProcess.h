#ifndef TESTS_SIMULATOR_OUTPUTS_OUTPUTSPROCESS_H
#define TESTS_SIMULATOR_OUTPUTS_OUTPUTSPROCESS_H

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// Runs the real gpusim under conditions a user can make from a shell:
// standard output redirected to a file of the test's choice or to a pipe
// that is closed early, a file size limit with SIGXFSZ ignored. Standard
// input is the null device unless closed; a run still going after
// `timeoutSeconds` is killed.
struct Launch {
  // "<pid>" in an argument stands for the program's own process id.
  std::vector<std::string> args;
  std::string dir;              // working directory
  std::string stdoutPath;       // empty: captured in dir/.stdout
  bool appendStdout = false;    // open stdoutPath for appending, as `>>` does
  bool stdoutPipe = false;      // standard output is a pipe read by the test
  bool closeStdin = false;      // started with standard input closed (`<&-`)
  bool closeStdout = false;     // started with standard output closed (`>&-`)
  bool closeStderr = false;     // started with standard error closed (`2>&-`)
  std::string closePipeAfter;   // with stdoutPipe: close the reading end once this text was read
  long long fileSizeLimit = -1; // bytes; -1: none
  int timeoutSeconds = 120;
  // Sent to the running program, in order, once signalWhen() holds (asked
  // every few milliseconds; it may read the files of dir and the captured
  // standard output); each signal is sent once the one before was
  // delivered. Not with stdoutPipe.
  std::function<bool()> signalWhen;
  std::vector<int> signals;
  // Set to the program's process id as soon as it is started, for
  // signalWhen to look at (its state in /proc).
  pid_t* startedPid = nullptr;
  // Started with these signals blocked, as a supervisor passes its mask on;
  // with pendingAtExec each is also raised just before exec, so that it
  // waits there.
  std::vector<int> blockedSignals;
  bool pendingAtExec = false;
  // Started with these signals ignored, as a background job's SIGINT is.
  std::vector<int> ignoredSignals;
};

struct Outcome {
  std::string out;  // what standard output got (the file, or what was read from the pipe)
  std::string err;
  int status = -1;  // exit status, or -1 when ended by a signal
  int signal = 0;
};

Outcome Start(const Launch& launch);

#endif
