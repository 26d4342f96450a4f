#ifndef OUTPUTPOLICY_H
#define OUTPUTPOLICY_H

#include <cstdint>

#include "Platform/FixedWidth.h"
#include "Simulator/DataPacket.h"

// The report cycle of the output path. The simulator's CheckReportSize and
// OutputThreadFunc run these on itself; they are written over any engine
// with the simulator's member names so that the cycle can be exercised on
// its own.

// Holding rule: once ten output passes have been made, a report is held
// while the run's CPU time per pass (counting the next) is under 0.2 s and
// fewer than maxPackets packets wait; a finishing run (simControl 1) is
// never held, so its last reports always go out.
inline bool HoldReports(vlong numberReports, double ratio, int queuedPackets, int maxPackets,
                        int simControl) {
  return numberReports > 10 && ratio < 0.2 && queuedPackets < maxPackets && simControl != 1;
}

// Queues the current report (values and squares), takes a fresh pair, and
// either holds the queued reports (false) or makes an output pass (true).
template <class Engine>
bool CheckReportSizeOf(Engine& e, double seconds) {
  // manager link continues: if (e.SimMgrSocket) e.ListenToSimMgr(e.SimMgrSocket);
  //   polls one command; it may stop the run or switch to a binary file.

  // The ratio uses the pass counter before this report changes it.
  double ratio = seconds / e.NumberReports;

  e.OutputPackets->Push(e.CurPacket);
  e.OutputPackets->Push(e.CurSqrPacket);

  // Reused packets keep their old contents; the runs overwrite what the
  // next report uses.
  e.CurPacket = e.UnusedPackets->Pop();
  if (e.CurPacket == nullptr) e.CurPacket = e.CreateDataPacket(e.NumPVs);
  e.CurSqrPacket = e.UnusedPackets->Pop();
  if (e.CurSqrPacket == nullptr) e.CurSqrPacket = e.CreateDataPacket(e.NumPVs);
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

  // The queue is counted with this report in it.
  if (HoldReports(e.NumberReports, ratio, e.OutputPackets->GetCount(), e.MaxDataPackets,
                  e.SimControl)) {
    return false;
  }
  // The pass counter stops at its 32-bit limit instead of wrapping.
  if (e.NumberReports < INT32_MAX) e.NumberReports++;
  e.OutputThreadFunc();
  return true;
}

// One output pass: every queued report, in queue order, to the manager and
// the result files; a finishing run stops once its queue is empty; the
// binary header is rewritten. Squares packets are recycled, never written.
template <class Engine>
int OutputPassOf(Engine& e) {
  while (DataPacket* dp = e.OutputPackets->Pop()) {
    DataPacket* dpsqr = e.OutputPackets->Pop();
    if (e.SimMgrSocket != nullptr) e.OutputCPUTime(e.SimMgrSocket, e.CPUSeconds);
    if (e.SimMgrSocket != nullptr || e.FileBin != nullptr) {
      e.OutputDataBinary(e.SimMgrSocket, e.FileBin, dp, nullptr);
    }
    if (e.FileCSV != nullptr) e.OutputDataCSV(*e.FileCSV, dp, nullptr);
    e.UnusedPackets->Push(dp);
    if (dpsqr != nullptr) e.UnusedPackets->Push(dpsqr);
  }
  if (e.SimControl == 1 && e.OutputPackets->GetCount() == 0) e.SimControl = 2;
  if (e.FileBin != nullptr) e.UpdateBinFileHeader(*e.FileBin);
  return 0;
}

#endif
