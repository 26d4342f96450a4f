#include "Platform/StopSignals.h"

#include <signal.h>

#include "Platform/StagedFile.h"

volatile std::sig_atomic_t FirstStopSignal = 0;

namespace {

const int StopSignalNumbers[] = {SIGINT, SIGTERM};

// Only async-signal-safe calls.
void OnStopSignal(int sig) {
  if (FirstStopSignal == 0) {
    FirstStopSignal = sig;
    return;
  }
  DiscardStagedFiles();
  struct sigaction dfl;
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  dfl.sa_flags = 0;
  sigaction(sig, &dfl, nullptr);
  // Blocked while this handler runs: delivered, with its default action,
  // as the handler returns.
  raise(sig);
}

// Installs the handler with these flags on each stop signal that has it
// already (or, with `always`, that the process was not started ignoring).
void SetHandler(int flags, bool always) {
  struct sigaction action;
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (int sig : StopSignalNumbers) sigaddset(&action.sa_mask, sig);
  action.sa_flags = flags;
  for (int sig : StopSignalNumbers) {
    struct sigaction old;
    if (sigaction(sig, nullptr, &old) != 0) continue;
    if (always ? old.sa_handler == SIG_IGN : old.sa_handler != OnStopSignal) continue;
    sigaction(sig, &action, nullptr);
  }
}

}  // namespace

void InstallStopSignalHandlers() {
  // Interrupted writes and opens go on: the run stops before a firing of
  // its own, not inside a write.
  SetHandler(SA_RESTART, true);
}

StopSignalsInterrupt::StopSignalsInterrupt() { SetHandler(0, false); }

StopSignalsInterrupt::~StopSignalsInterrupt() { SetHandler(SA_RESTART, false); }

StopSignalsHeld::StopSignalsHeld() {
  sigset_t stops;
  sigemptyset(&stops);
  for (int sig : StopSignalNumbers) sigaddset(&stops, sig);
  pthread_sigmask(SIG_BLOCK, &stops, &_before);
}

StopSignalsHeld::~StopSignalsHeld() { pthread_sigmask(SIG_SETMASK, &_before, nullptr); }

int StopSignalsHeld::ReceivedOrPending() const {
  if (int sig = StopSignalReceived()) return sig;
  sigset_t pending;
  if (sigpending(&pending) != 0) return 0;
  for (int sig : StopSignalNumbers) {
    // One the process ignores is discarded, never handled.
    struct sigaction current;
    if (sigismember(&pending, sig) == 1 && sigaction(sig, nullptr, &current) == 0 &&
        current.sa_handler != SIG_IGN)
      return sig;
  }
  return 0;
}
