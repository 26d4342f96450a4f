#include <cstdlib>
#include <iostream>
#include <new>

#include "BaseClasses/BaseActionClass.h"
#include "BaseClasses/CPUTime.h"
#include "BaseClasses/StandardErrors.h"
#include "BaseClasses/StatePlan.h"
#include "BaseClasses/TraceFileContainer.h"
#include "Performance_Variables/PVModel.h"
#include "Performance_Variables/PerformanceVariableNode.h"
#include "Simulator/DataPacket.h"
#include "Simulator/Event.h"
#include "Simulator/EventList.h"
#include "Simulator/SimulatorClass.h"

// The terminating run: replications of the model from its initial state,
// one observation per performance variable each, gathered into reports of
// ReportSize replications.
//
// Everything a replication needs is made once before the first: the saved
// initial state, the list of initially enabled groups, the scratch event and
// the two report packets. A replication then costs its firings, one pass
// over the variables to store their totals and one restore of the saved
// bytes; reports reuse the packets that the output path hands back.

void SimulatorClass::TerminatingSimulation() {
  // Set-up, once.
  CurrEvent = new (std::nothrow) Event();
  NullAction = new (std::nothrow) BaseActionClass();
  if (CurrEvent == nullptr || NullAction == nullptr) MemoryAllocationError();

  // The initial state, restored at the end of every replication.
  int stateSize = TheModel->StateSize();
  char* savedState = new (std::nothrow) char[stateSize > 0 ? stateSize : 1];
  if (savedState == nullptr) MemoryAllocationError();
  TheModel->CurrentState(savedState);
  // Restored by plain copies where every variable can say where its bytes go.
  StatePlan restore;
  restore.Build(TheModel, stateSize);

  // Found once: every replication starts from this same state.
  GenerateInitialEnabledList();

  // The CPU time reported covers the replications, not the start-up.
  delete _cpuTimer;
  _cpuTimer = new (std::nothrow) CPUTime();
  if (_cpuTimer == nullptr) MemoryAllocationError();
  _cpuTimer->Start();

  delete CurPacket;
  delete CurSqrPacket;
  CurPacket = CreateDataPacket(NumPVs);
  CurSqrPacket = CreateDataPacket(NumPVs, false);  // squares are never written

  trace->newBatch();

  PerformanceVariableNode** nodes = TheModel->PerformanceVariableList;
  // Slot of the next observation in the report packets; below ReportSize.
  vlong replication = 0;
  // Queues the report of the replications stored since the last one; it
  // may be written at once or held back (see CheckReportSize).
  auto report = [&]() {
    for (int j = 0; j < NumPVs; j++) {
      CurPacket->SetNumObs(j, replication);
      CurSqrPacket->SetNumObs(j, replication);
    }
    CPUSeconds = _cpuTimer->GetTime();
    CheckReportSize(CPUSeconds);
    replication = 0;
  };

  while (SimControl == 0) {
    CurrentTime = 0.0;
    TheEventList->ClearEventList();
    for (BaseActionClass* action : TheReactivationList) action->Reactivation = false;
    TheReactivationList.clear();

    if (GenerateCompleteEventList() != 0) {
      std::cerr << "ERROR: unable to generate event list\n";
      std::exit(1);
    }
    CurrAction = NullAction;
    double stop = TheModel->Simulation_Stop_Time;

    if (trace->getTraceLevel() > 0) trace->printInitialState();

    // An event at exactly the stop time still fires; the first one after it
    // ends the replication unfired.
    NextEvent = TheEventList->Earliest();
    if (NextEvent != nullptr) {
      CurrentTime = (*NextEvent)->exec_time;
      CurrAction = (*NextEvent)->action_ptr;
      if (!SimStepsUntil(stop)) {
        // Stopped before a firing: the replication is abandoned, its
        // firings counted but no observation made of it.
        WriteReportsAtStop(replication > 0, report);
        break;
      }
    }

    trace->newBatch();
    TheModel->EndAccumulate(stop);

    for (int j = 0; j < NumPVs; j++) {
      CurPacket->SetObs(j, replication, nodes[j]->TotalReward);
      CurSqrPacket->SetObs(j, replication, nodes[j]->TotalRewardSqr);
    }
    replication++;
    BatchRuns++;

    bool full = (replication == ReportSize);
    if (MaxNumOfBatches > 0 && BatchRuns >= MaxNumOfBatches) {
      SimControl = 1;
      full = true;
    }
    // A stop that came during the replication's last firing ends the run
    // here, with this replication in its last report.
    if (SimControl == 0 && StopRequested()) {
      SimControl = 1;
      full = true;
    }
    if (full) report();

    // Only the composed model's part of the state is put back; the reward
    // model starts afresh from its placeholder action.
    if (restore.usable())
      restore.Restore(savedState);
    else
      TheModel->SetState(savedState);
    TheModel->PVReset();
  }

  delete CurrEvent;
  CurrEvent = nullptr;
  if (CurrAction == NullAction) CurrAction = nullptr;
  delete NullAction;
  NullAction = nullptr;
  delete[] savedState;
}
