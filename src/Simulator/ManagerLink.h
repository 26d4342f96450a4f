#ifndef GPUSIM_SIMULATOR_MANAGERLINK_H
#define GPUSIM_SIMULATOR_MANAGERLINK_H

// How long the link waits on the manager's side of the connection.

// A connection whose greeting is answered by a reset within this time (a
// port scan, a health check that connects and closes) is not the manager.
constexpr int StrayConnectionGraceMs = 200;
// At the end of the run the manager gets what was sent to it unless it
// takes none of it (acknowledges no byte) for this long; what it sends
// meanwhile is discarded and does not count.
constexpr int LinkDrainIdleMs = 5000;
// A run stopped from outside ends within moments: after a stop signal the
// manager gets at most this long to take what was sent to it.
constexpr int LinkDrainAfterStopMs = 1000;

#endif
