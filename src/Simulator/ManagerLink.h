#ifndef GPUSIM_SIMULATOR_MANAGERLINK_H
#define GPUSIM_SIMULATOR_MANAGERLINK_H

// How long the link waits on the manager's side of the connection.

// A connection that shows within a grace after its greeting that it has
// gone (a port scan, a health check that connects and closes: the greeting
// bounces), or whose first byte is no command, is not the manager. The
// grace is what a stray's close takes to arrive: a few of the connection's
// round trips as measured at its handshake, with a floor for the time the
// stray's process may wait to be scheduled, and at most this long, which is
// also the grace when the system gives no round-trip figure.
constexpr int StrayConnectionGraceMs = 200;
constexpr int StrayGraceRoundTrips = 4;
constexpr int StrayGraceFloorMs = 20;
// At the end of the run the manager gets what was sent to it unless it
// takes none of it (acknowledges no byte) for this long; what it sends
// meanwhile is discarded and does not count.
constexpr int LinkDrainIdleMs = 5000;
// A run stopped from outside ends within moments: after a stop signal the
// manager gets at most this long to take what was sent to it.
constexpr int LinkDrainAfterStopMs = 1000;

#endif
