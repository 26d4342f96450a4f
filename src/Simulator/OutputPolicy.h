#ifndef OUTPUTPOLICY_H
#define OUTPUTPOLICY_H

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "Platform/FixedWidth.h"
#include "Simulator/DataPacket.h"

// The report cycle of the output path. The simulator's CheckReportSize and
// OutputThreadFunc run these on itself; they are written over any engine
// with the simulator's member names so that the cycle can be exercised on
// its own.

// Observations that held reports may take in all (the values; squares
// packets keep none): beyond it the queued reports go out at once, however
// cheap the run.
constexpr std::size_t MaxHeldReportBytes = std::size_t{256} << 20;

// Holding rule: once ten output passes have been made, a report is held
// while the run's CPU time per pass (counting the next) is under 0.2 s,
// fewer than maxPackets packets wait and their observations take no more
// than MaxHeldReportBytes. Only a running run (simControl 0) holds: a
// finishing or stopped one (the -N limit, the manager's quit, a failed link)
// writes every report it has made.
inline bool HoldReports(vlong numberReports, double ratio, int queuedPackets, int maxPackets,
                        int simControl, std::size_t heldBytes) {
  return numberReports > 10 && ratio < 0.2 && queuedPackets < maxPackets && simControl == 0 &&
         heldBytes <= MaxHeldReportBytes;
}

// Queues the current report (values and squares), then either holds the
// queued reports (false) or makes an output pass (true), and takes a fresh
// pair.
template <class Engine>
bool CheckReportSizeOf(Engine& e, double seconds) {
  // One command from the manager; it may stop the run or switch to a
  // binary file. A stopped run asks the manager nothing more.
  if (e.SimMgrSocket != nullptr && e.SimControl != 2) e.ListenToSimMgr(e.SimMgrSocket);

  // The ratio uses the pass counter before this report changes it.
  double ratio = seconds / e.NumberReports;

  // Every values packet of the run has the size of the current one; each
  // queued report is a values packet and a squares packet that keeps none.
  std::size_t packetBytes = sizeof(double) * static_cast<std::size_t>(e.CurPacket->GetNumPV()) *
                            static_cast<std::size_t>(e.CurPacket->GetMaxNumReports());
  e.CurPacket->SetBatches(e.BatchRuns);
  e.OutputPackets->Push(e.CurPacket);
  e.OutputPackets->Push(e.CurSqrPacket);

  // The queue is counted with this report in it.
  int queued = e.OutputPackets->GetCount();
  bool hold = HoldReports(e.NumberReports, ratio, queued, e.MaxDataPackets, e.SimControl,
                          static_cast<std::size_t>(queued / 2) * packetBytes);
  if (!hold) {
    // The pass counter stops at its 32-bit limit instead of wrapping.
    if (e.NumberReports < INT32_MAX) e.NumberReports++;
    e.OutputThreadFunc();
  }

  // The fresh pair is taken once the pass has handed the written packets
  // back, so a run whose reports all go out at once keeps one pair of
  // packets, not two. Reused packets keep their old contents; the runs
  // overwrite what the next report uses.
  e.CurPacket = e.UnusedPackets->Pop();
  if (e.CurPacket == nullptr) e.CurPacket = e.CreateDataPacket(e.NumPVs);
  e.CurSqrPacket = e.UnusedPackets->Pop();
  if (e.CurSqrPacket == nullptr) e.CurSqrPacket = e.CreateDataPacket(e.NumPVs, false);
  // Squares are never written, so their packet keeps no observations. The
  // pool gives back a report's values packet before its squares: in a run
  // nothing is swapped, dropped or made again here.
  if (!e.CurPacket->KeepsObservations() && e.CurSqrPacket->KeepsObservations()) {
    DataPacket* values = e.CurSqrPacket;
    e.CurSqrPacket = e.CurPacket;
    e.CurPacket = values;
  }
  e.CurPacket->KeepObservations();
  e.CurSqrPacket->DropObservations();
  return !hold;
}

// One output pass: every queued report, in queue order, to the manager and
// the result files; a finishing run stops once its queue is empty; the
// binary header is rewritten. Squares packets are recycled, never written.
// A stopped run (the manager's quit, a failed send, also one in this pass)
// writes to the result files only.
template <class Engine>
int OutputPassOf(Engine& e) {
  while (DataPacket* dp = e.OutputPackets->Pop()) {
    DataPacket* dpsqr = e.OutputPackets->Pop();
    if (e.SimMgrSocket != nullptr && e.SimControl != 2)
      e.OutputCPUTime(e.SimMgrSocket, e.CPUSeconds);
    auto* link = (e.SimControl != 2) ? e.SimMgrSocket : nullptr;
    if (link != nullptr || e.FileBin != nullptr) e.OutputDataBinary(link, e.FileBin, dp, nullptr);
    if (e.FileCSV != nullptr) e.OutputDataCSV(*e.FileCSV, dp, nullptr);
    e.UnusedPackets->Push(dp);
    if (dpsqr != nullptr) e.UnusedPackets->Push(dpsqr);
  }
  if (e.SimControl == 1 && e.OutputPackets->GetCount() == 0) e.SimControl = 2;
  if (e.FileBin != nullptr) e.UpdateBinFileHeader(*e.FileBin);
  return 0;
}

// After the manager changes the -N limit: every packet in circulation (the
// current pair and both queues) holds at least `capacity` observations per
// variable, so no report made under the new limit outgrows its packet.
template <class Engine>
void GrowPacketsOf(Engine& e, int capacity) {
  if (e.CurPacket != nullptr) e.CurPacket->Grow(capacity);
  if (e.CurSqrPacket != nullptr) e.CurSqrPacket->Grow(capacity);
  for (auto* queue : {e.OutputPackets, e.UnusedPackets}) {
    // One turn through the queue keeps its order.
    int n = queue->GetCount();
    for (int i = 0; i < n; i++) {
      DataPacket* p = queue->Pop();
      p->Grow(capacity);
      queue->Push(p);
    }
  }
}

#endif
