#include "Platform/StopSignals.h"

#include <signal.h>

#include "Platform/StagedFile.h"

namespace {

volatile sig_atomic_t FirstStopSignal = 0;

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
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  // Interrupted writes and opens go on: the run stops at a boundary of its
  // own, not inside a write.
  action.sa_flags = SA_RESTART;
  for (int sig : {SIGINT, SIGTERM}) {
    struct sigaction old;
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    sigaction(sig, &action, nullptr);
  }
}

int StopSignalReceived() { return FirstStopSignal; }
