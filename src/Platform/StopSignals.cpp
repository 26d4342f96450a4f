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

}  // namespace

void InstallStopSignalHandlers() {
  struct sigaction action;
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (int sig : StopSignalNumbers) sigaddset(&action.sa_mask, sig);
  // Interrupted writes and opens go on: the run stops before a firing of
  // its own, not inside a write.
  action.sa_flags = SA_RESTART;
  sigset_t handled;
  sigemptyset(&handled);
  for (int sig : StopSignalNumbers) {
    struct sigaction old;
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    if (sigaction(sig, &action, nullptr) == 0) sigaddset(&handled, sig);
  }
  // Left blocked, a stop signal would never end the run. One pending since
  // the start is handled as this returns, and the start-up ends at its next
  // check.
  pthread_sigmask(SIG_UNBLOCK, &handled, nullptr);
}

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
