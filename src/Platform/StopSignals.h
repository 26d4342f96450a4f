#ifndef GPUSIM_PLATFORM_STOPSIGNALS_H
#define GPUSIM_PLATFORM_STOPSIGNALS_H

// Stopping a run from outside. The first SIGINT or SIGTERM is only noted:
// the run ends at its next replication or batch boundary with its files
// complete, and the process then ends with status 128 + the signal number.
// A second one ends the process at once, by that signal, after removing the
// staged files not yet published. A signal the process was started with
// ignored (a background job's SIGINT) stays ignored.
void InstallStopSignalHandlers();

// 0, or the number of the first stop signal received.
int StopSignalReceived();

#endif
