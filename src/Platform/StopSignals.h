#ifndef GPUSIM_PLATFORM_STOPSIGNALS_H
#define GPUSIM_PLATFORM_STOPSIGNALS_H

#include <csignal>

// Stopping a run from outside. The first SIGINT or SIGTERM is only noted:
// the run ends before its next firing (the replication or batch in progress
// is abandoned) with every report it made written and its files complete,
// and the process then ends with status 128 + the signal number. A second
// one ends the process at once, by that signal, after removing the staged
// files not yet published. A signal the process was started with ignored (a
// background job's SIGINT) stays ignored; one it was started with blocked
// (a supervisor passes its mask on) is let in here, and one already pending
// then counts as received now.
void InstallStopSignalHandlers();

// The number of the first stop signal received, or 0. Read where it is
// needed, never copied: the run looks at it before every firing.
extern volatile std::sig_atomic_t FirstStopSignal;
inline int StopSignalReceived() { return FirstStopSignal; }

// While one of these lives, the stop signals are held back; those that come
// meanwhile are handled when it ends.
class StopSignalsHeld {
 public:
  StopSignalsHeld();
  ~StopSignalsHeld();
  StopSignalsHeld(const StopSignalsHeld&) = delete;
  StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;
  // The first stop signal received, else one held back now, else 0.
  int ReceivedOrPending() const;
  // The signal mask in force before: what a wait that a stop signal must
  // end (ppoll) puts in place while it waits.
  const sigset_t& Before() const { return _before; }

 private:
  sigset_t _before;
};

#endif
