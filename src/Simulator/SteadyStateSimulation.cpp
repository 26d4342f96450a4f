#include <climits>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <new>
#include <utility>

#include "BaseClasses/BaseActionClass.h"
#include "BaseClasses/CPUTime.h"
#include "BaseClasses/StandardErrors.h"
#include "BaseClasses/TraceFile.h"
#include "BaseClasses/TraceFileContainer.h"
#include "Performance_Variables/PVModel.h"
#include "Performance_Variables/PerformanceVariableNode.h"
#include "Simulator/DataPacket.h"
#include "Simulator/Event.h"
#include "Simulator/EventList.h"
#include "Simulator/Heap.h"
#include "Simulator/SimulatorClass.h"

// The steady-state run: one long trajectory, cut into batches separately for
// every steady-state performance variable. Each variable's next batch
// boundary (the end of its current window) waits in StopTimes and its
// completed-batch count in CompletedBatches, both keyed by the variable's
// number; a variable whose window starts after time 0 first passes its
// start without an observation (count -1, warm-up).
//
// Boundaries are tested before every step, at the time of the event about
// to fire; a step costs one look at the least boundary. A run with no
// steady-state variable has nothing to cut: it follows the trajectory to an
// absorbing state (or until it is stopped) and reports no observation.

namespace {

const char* const AbsorbingStateLine =
    "Simulator encountered an absorbing state and is unable to proceed.  Terminating run.";

// A window whose end has grown so large that adding the batch size no
// longer moves it: the run cannot go on measuring. It finishes (its reports
// so far are written) and ends with status 1.
void StuckBatchWindow(SimulatorClass& sim, const PerformanceVariableNode* node, double boundary) {
  std::cout.flush();
  std::cerr << "ERROR: The batch window of steady-state performance variable "
            << (node->Name != nullptr ? node->Name : "(unnamed)") << " no longer moves at time "
            << boundary << "; the run ends here" << std::endl;
  sim.BatchWindowStuck = true;
  sim.FinishRun();
}

}  // namespace

void SimulatorClass::SteadyStateSimulation() {
  // 1.
  CurrEvent = new (std::nothrow) Event();
  NullAction = new (std::nothrow) BaseActionClass();
  if (CurrEvent == nullptr || NullAction == nullptr) MemoryAllocationError();

  // 2.
  int* ResultCounters = new (std::nothrow) int[NumPVs > 0 ? NumPVs : 1]();
  int* ResultSqrCounters = new (std::nothrow) int[NumPVs > 0 ? NumPVs : 1]();
  if (ResultCounters == nullptr || ResultSqrCounters == nullptr) MemoryAllocationError();
  CurrentTime = 0.0;

  // 3-4. The initial list is not used here, but its Enabled() calls belong
  // to the groups' enabling history.
  GenerateInitialEnabledList();
  if (GenerateCompleteEventListSS() != 0) std::cerr << "ERROR: unable to generate event list\n";

  // 5.
  CurrAction = NullAction;

  // 6-7. One boundary and one count per steady-state variable.
  PerformanceVariableNode** nodes = TheModel->PerformanceVariableList;
  int numSteadyState = 0;
  for (int j = 0; j < NumPVs; j++)
    if (nodes[j]->Type == steady_state) numSteadyState++;
  StopTimes = new (std::nothrow) Heap<double>(numSteadyState);
  CompletedBatches = new (std::nothrow) Heap<int>(numSteadyState);
  if (StopTimes == nullptr || CompletedBatches == nullptr) MemoryAllocationError();
  for (int j = 0; j < NumPVs; j++) {
    if (nodes[j]->Type != steady_state) continue;
    if (nodes[j]->Start == 0.0) {
      StopTimes->Insert(nodes[j]->Stop, j);
      CompletedBatches->Insert(0, j);
    } else {
      StopTimes->Insert(nodes[j]->Start, j);
      CompletedBatches->Insert(-1, j);
    }
  }

  // 8.
  trace->newBatch();

  // 9. Packets sized by the report size alone (see CreateDataPacket).
  delete CurPacket;
  delete CurSqrPacket;
  CurPacket = CreateDataPacket(NumPVs);
  // Squares are never written: holding them would double the first
  // report's memory.
  CurSqrPacket = CreateDataPacket(NumPVs, false);

  // 10. The stopwatch runs also when there is no event: the final report
  // and the closing lines read it.
  delete _cpuTimer;
  _cpuTimer = new (std::nothrow) CPUTime();
  if (_cpuTimer == nullptr) MemoryAllocationError();
  _cpuTimer->Start();
  NextEvent = TheEventList->Earliest();
  if (NextEvent != nullptr) {
    CurrentTime = (*NextEvent)->exec_time;
    CurrAction = (*NextEvent)->action_ptr;
  } else {
    FinishRun();
  }

  // 11.
  if (trace->getTraceLevel() > 0) trace->printInitialState();

  bool measuring = numSteadyState > 0;
  bool stopped = false;
  std::pair<int, int> least;
  while (SimControl == 0) {
    if (measuring) {
      CheckCompletedBatches(nodes, ResultCounters, ResultSqrCounters);
      // The run ends one step after the least count reaches the limit.
      CompletedBatches->Earliest(least);
      if (MaxNumOfBatches > 0 && least.first >= MaxNumOfBatches) FinishRun();
    }
    // A stop (see StopRequested) ends the run before the next firing; the
    // batches in progress are abandoned.
    if (StopRequested()) {
      stopped = true;
      break;
    }
    if (!SimStepSS()) {
      FinishRun();
      std::cout << AbsorbingStateLine << std::endl;
      Traceprintf(0, "%s\n", AbsorbingStateLine);
    }
    if (trace->getTraceLevel() > 2) trace->printState();
  }

  if (!stopped) {
    SendSSResults(ResultCounters, ResultSqrCounters);
  } else {
    // Every batch closed is written; the batches in progress are not.
    bool pending = false;
    for (int j = 0; j < NumPVs; j++) pending = pending || ResultCounters[j] > 0;
    WriteReportsAtStop(pending, [&]() { SendSSResults(ResultCounters, ResultSqrCounters); });
  }

  delete StopTimes;
  StopTimes = nullptr;
  delete CompletedBatches;
  CompletedBatches = nullptr;
  delete[] ResultCounters;
  delete[] ResultSqrCounters;
  delete CurrEvent;
  CurrEvent = nullptr;
  if (CurrAction == NullAction) CurrAction = nullptr;
  delete NullAction;
  NullAction = nullptr;
}

void SimulatorClass::CheckCompletedBatches(PerformanceVariableNode** ThePVList, int* ResultCounters,
                                           int* ResultSqrCounters) {
  std::pair<double, int> next;
  StopTimes->Earliest(next);
  bool closedAny = false;
  double closedAt = 0.0;
  while (CurrentTime >= next.first) {
    // A run that must end (see StopRequested) closes the other boundaries
    // of the time just closed and no later one: an event far ahead cannot
    // keep it closing batches, and which batches are closed does not depend
    // on how the heap orders equal times.
    if ((!closedAny || next.first != closedAt) && StopRequested()) return;
    int j = next.second;
    PerformanceVariableNode* node = ThePVList[j];
    int count = CompletedBatches->getElement(j);
    double boundary = next.first;
    if (count != -1) {
      // A time after the window's end closes it and totals it. So far out
      // that adding 1 no longer changes the end, the next larger time does:
      // else the batch would be recorded without its total.
      double after = node->Stop + 1.0;
      if (!(after > node->Stop)) after = std::nextafter(node->Stop, std::numeric_limits<double>::infinity());
      node->Accumulate(after, BaseModelClass::LastActionTime, TheModel->LastAction);
      if (ResultCounters[j] == ReportSize) SendSSResults(ResultCounters, ResultSqrCounters);
      // A packet that is still full after the report (which cannot happen
      // while every report is sent) takes no more: never written past.
      if (ResultCounters[j] < ReportSize) {
        CurPacket->SetObs(j, ResultCounters[j]++, node->TotalReward);
        CurSqrPacket->SetObs(j, ResultSqrCounters[j]++, node->TotalRewardSqr);
      }
      node->Reset();
    }
    StopTimes->ModifyKey(j, node->Stop);
    // The count stops at the int limit rather than wrap (one event can close
    // any number of a short window's batches).
    CompletedBatches->ModifyKey(j, count < INT_MAX ? count + 1 : count);
    trace->newBatch();
    closedAny = true;
    closedAt = boundary;
    // A window that no longer moves (its end too large for the batch size
    // to change it) would make this boundary come back for ever.
    if (!(node->Stop > boundary)) {
      StuckBatchWindow(*this, node, boundary);
      return;
    }
    StopTimes->Earliest(next);
  }
}

// A stopped run (the manager's quit, a failed link) still sends: the
// output pass then writes to the result files only, so no batch already
// closed is lost.
void SimulatorClass::SendSSResults(int* ResultCounters, int* ResultSqrCounters) {
  for (int j = 0; j < NumPVs; j++) {
    CurPacket->SetNumObs(j, ResultCounters[j]);
    CurSqrPacket->SetNumObs(j, ResultSqrCounters[j]);
    ResultCounters[j] = 0;
    ResultSqrCounters[j] = 0;
  }
  // The result files' batch count: the least completed-batch count, the
  // number that -N is compared with (a variable still warming up counts 0).
  if (CompletedBatches != nullptr && CompletedBatches->getSize() > 0) {
    std::pair<int, int> least;
    CompletedBatches->Earliest(least);
    BatchRuns = (least.first > 0) ? least.first : 0;
  }
  CPUSeconds = _cpuTimer->GetTime();
  CheckReportSize(CPUSeconds);
}

void SimulatorClass::CheckSteadyStateVariables() const {
  int numSteadyState = 0;
  for (int j = 0; j < TheModel->Number_Of_Performance_Variables; j++) {
    const PerformanceVariableNode* node = TheModel->PerformanceVariableList[j];
    if (node->Type != steady_state) continue;
    numSteadyState++;
    // Each batch moves the window on by its length: a length that is not a
    // positive finite number, or one too small to change the window's end,
    // would close the same batch for ever.
    double length = node->batchSize;
    bool moves = length > 0.0 && std::isfinite(length) && std::isfinite(node->Start) &&
                 node->Stop + length > node->Stop;
    if (moves) continue;
    std::cout.flush();
    std::cerr << "ERROR: Steady-state performance variable "
              << (node->Name != nullptr ? node->Name : "(unnamed)") << " has the batch window "
              << node->Start << " to " << node->Stop << " (length " << length
              << "), which cannot move from batch to batch" << std::endl;
    std::exit(1);
  }
  if (numSteadyState == 0 && MaxNumOfBatches > 0) {
    std::cout.flush();
    std::cerr << "WARNING: The model has no steady-state performance variable, so -N cannot end "
                 "the run: it ends only at an absorbing state or when stopped"
              << std::endl;
  }
}
