#include <new>
#include <string>

#include "BaseClasses/BaseActionClass.h"
#include "BaseClasses/BaseGroupClass.h"
#include "BaseClasses/StandardErrors.h"
#include "BaseClasses/TraceFileContainer.h"
#include "Performance_Variables/PVModel.h"
#include "Platform/Checks.h"
#include "Platform/StopSignals.h"
#include "Simulator/Event.h"
#include "Simulator/EventList.h"
#include "Simulator/PAddress.h"
#include "Simulator/SimulatorClass.h"

// The inner loop: first scheduling, one firing, and bringing the event list
// up to date afterwards. After a firing only the groups on the fired
// action's affects list and the actions on the reactivation list are looked
// at. Nothing here allocates or looks anything up by name.

namespace {

inline PAddress* handleOf(BaseActionClass* action) { return static_cast<PAddress*>(action->EventPointer); }

// Every sampling site: a sampler that rejects its parameters throws a text,
// which ends the process with a message naming the action.
inline double sampleDelay(BaseActionClass* action) {
  try {
    return action->SampleDistribution();
  } catch (const std::string& text) {
    HandleInvalidDistParams(action, text);
  }
}

// Schedules `group` at now + its sampled delay, listing it for
// reactivation when its predicate holds. The event is built in its heap
// slot; the scratch event only has to exist.
inline void schedule(BaseActionClass* group, double now, Event*, EventList* events,
                     ReactivationList& reactivation) {
  double when = now + sampleDelay(group);
  if (group->ReactivationPredicate()) {
    group->Reactivation = true;
    handleOf(group)->setReact(reactivation.push_front(group));
  }
  events->Insert(when, now, group);
}

// One firing. Traced is whether a trace sink is added, which only the
// simulator's construction does: a run of steps asks once.
template <bool Traced>
[[gnu::always_inline]] inline bool step(SimulatorClass& sim) {
  sim.TheEventList->Remove(sim.NextEvent);
  sim.TheModel->Accumulate(sim.CurrentTime);
  if (Traced) {
    sim.trace->printPreFireAction(sim.CurrAction);
    sim.trace->printFireAction(sim.CurrAction, sim.CurrentTime);
  }
  sim.TempAction = sim.TheModel->FireAction(sim.CurrAction, sim.CurrentTime);
  sim._fireActionCount++;
  if (Traced) sim.trace->printPostFireAction(sim.CurrAction, sim.TempAction);
  // The affects list walked below is the one of the member that fired, not
  // of its group.
  sim.CheckReactivationList();
  sim.RemoveAffectedActions();
  sim.InsertAffectedActions();
  sim.NextEvent = sim.TheEventList->Earliest();
  if (sim.NextEvent == nullptr) return false;
  sim.CurrentTime = (*sim.NextEvent)->exec_time;
  sim.CurrAction = (*sim.NextEvent)->action_ptr;
  return true;
}

}  // namespace

bool SimulatorClass::SimStep() {
  // Without a sink the three trace calls would only walk an empty list.
  return trace->getNumTraceFiles() != 0 ? step<true>(*this) : step<false>(*this);
}

// The terminating run's loop: the step is inlined here, which saves a call
// and its register saves at every firing. A stop is looked for before every
// firing; without a trace sink only a stop signal can end the run.
[[gnu::flatten]] bool SimulatorClass::SimStepsUntil(double stop) {
  if (trace->getNumTraceFiles() == 0) {
    while (stop >= CurrentTime) {
      // The flag is volatile: it is read afresh before every firing, so a
      // signal handled during one firing is seen before the next.
      if (__builtin_expect(StopSignalReceived() > 0, 0)) return false;
      if (!step<false>(*this)) break;
    }
    return true;
  }
  bool printStates = trace->getTraceLevel() > 2;
  while (stop >= CurrentTime) {
    if (StopRequested()) return false;
    if (!step<true>(*this)) break;
    if (printStates) trace->printState();
  }
  return true;
}

// The steady-state step differs only in leaving the affects cursor to the
// two operations that walk the list, which set it themselves.
bool SimulatorClass::SimStepSS() { return SimStep(); }

short SimulatorClass::GenerateInitialEnabledList() {
  int numGroups = TheModel->getNumGroups();
  NumInitiallyEnabled = 0;
  delete[] InitiallyEnabled;
  InitiallyEnabled = new (std::nothrow) BaseActionClass*[numGroups > 0 ? numGroups : 1];
  if (InitiallyEnabled == nullptr) MemoryAllocationError();
  for (int i = 0; i < numGroups; i++) {
    CurrAction = GroupList[i];
    if (CurrAction->Enabled()) InitiallyEnabled[NumInitiallyEnabled++] = CurrAction;
  }
  if (NumInitiallyEnabled < numGroups / 2) {
    BaseActionClass** exact = new (std::nothrow) BaseActionClass*[NumInitiallyEnabled > 0 ? NumInitiallyEnabled : 1];
    if (exact == nullptr) MemoryAllocationError();
    for (int i = 0; i < NumInitiallyEnabled; i++) exact[i] = InitiallyEnabled[i];
    delete[] InitiallyEnabled;
    InitiallyEnabled = exact;
  }
  return 0;
}

short SimulatorClass::GenerateCompleteEventList() {
  for (int i = 0; i < NumInitiallyEnabled; i++) {
    CurrAction = InitiallyEnabled[i];
    VARNEX_CHECK(CurrAction->Enabled(), "SimStep", 134);
    // The second call is part of the enabling history that EnablingChange()
    // compares against.
    CurrAction->Enabled();
    VARNEX_CHECK(CurrEvent != nullptr, "SimStep", 135);
    schedule(CurrAction, CurrentTime, CurrEvent, TheEventList, TheReactivationList);
  }
  return 0;
}

short SimulatorClass::GenerateCompleteEventListSS() {
  int numGroups = TheModel->getNumGroups();
  for (int i = 0; i < numGroups; i++) {
    CurrAction = GroupList[i];
    if (CurrAction->Enabled()) {
      VARNEX_CHECK(CurrEvent != nullptr, "SimStepSS", 135);
      schedule(CurrAction, CurrentTime, CurrEvent, TheEventList, TheReactivationList);
    }
  }
  return 0;
}

void SimulatorClass::CheckReactivationList() {
  ReactivationList::iterator it = TheReactivationList.begin();
  while (it != TheReactivationList.end()) {
    // Take the successor first: the entry may be erased, and a re-listed
    // action goes to the front, behind this pass.
    ReactivationList::iterator next = it;
    ++next;
    BaseActionClass* action = *it;
    PAddress* handle = handleOf(action);
    if (handle->event == nullptr) {
      handle->setReactNull();
      action->Reactivation = false;
      TheReactivationList.erase(it);
    } else if (!action->Enabled()) {
      TheEventList->Remove(handle->event);
      handle->setReactNull();
      action->Reactivation = false;
      TheReactivationList.erase(it);
    } else if (action->ReactivationFunction()) {
      Event* ev = *handle->event;
      ev->exec_time = CurrentTime + sampleDelay(action);
      ev->start_time = CurrentTime;
      TheEventList->ModifyKey(handle->event);
      action->Reactivation = false;
      handle->setReactNull();
      TheReactivationList.erase(it);
      if (action->ReactivationPredicate()) {
        action->Reactivation = true;
        handle->setReact(TheReactivationList.push_front(action));
      }
    }
    it = next;
  }
}

// Both walks keep their cursor in a local, which the calls into the model
// cannot change, and leave the member where the walk ends.
void SimulatorClass::RemoveAffectedActions() {
  ActionAffectsElement* entry = (TempAction != nullptr) ? TempAction->Affects : nullptr;
  AffectsAction = nullptr;
  // Only a group with an event has anything to remove: with the list empty,
  // as after most firings, no entry has.
  if (TheEventList->getSize() == 0) return;
  for (; entry != nullptr; entry = entry->next) {
    BaseActionClass* group = entry->Action;
    PAddress* handle = handleOf(group);
    if (handle->event == nullptr) continue;  // always so for the group that fired
    if (group->EnablingChange() || (group->Reactivation && group->ReactivationFunction())) {
      group->Reactivation = false;
      TheEventList->Remove(handle->event);
      if (!handle->isReactNull()) {
        TheReactivationList.erase(handle->getReact());
        handle->setReactNull();
      }
    }
  }
}

void SimulatorClass::InsertAffectedActions() {
  ActionAffectsElement* entry = (TempAction != nullptr) ? TempAction->Affects : nullptr;
  AffectsAction = nullptr;
  for (; entry != nullptr; entry = entry->next) {
    BaseActionClass* group = entry->Action;
    // Enabled() is asked of every entry: each call is part of the group's
    // enabling history.
    if (group->Enabled() && handleOf(group)->event == nullptr)
      schedule(group, CurrentTime, CurrEvent, TheEventList, TheReactivationList);
  }
}
