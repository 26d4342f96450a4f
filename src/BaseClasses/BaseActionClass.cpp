/*
 * Supplies the default behaviour of an action. Construction gives each instance the next id from
 * the shared MaxID counter. Every virtual query answers a fixed value, so a bare instance is never
 * enabled and fires nothing. Enabling and affected state variables are kept in two lists that hold
 * only leaf variables; a composite variable is handed the action so that it can register its own
 * leaves. The reward bookkeeping arrays are built in full before the previous ones are released,
 * and each deallocation nulls its pointers so that the IsAllocated queries see them as gone.
 */
#include "BaseClasses/BaseActionClass.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>

#include "BaseClasses/BaseStateVariableClass.h"
#include "BaseClasses/StandardErrors.h"
#include "BaseClasses/Utility.h"

// Shared by all actions: it is the id that the next constructed action receives, and so also the
// number of actions constructed so far.
int BaseActionClass::MaxID = 0;

BaseActionClass::BaseActionClass()
    : GroupID(0),
      ExecutionPolicy(RaceEnabled),
      Disabled(true),
      Reactivation(false),
      ActionName(nullptr),
      Affects(nullptr),
      Fired(false),
      DistributionType(Exponential),
      EventPointer(nullptr),
      FractionComplete(0.0),
      TheModel(nullptr),
      AffectedImpulseRewards(nullptr),
      AffectedImpulseWorkers(nullptr),
      NumAffectedImpulseWorkers(nullptr),
      AffectedRateWorkers(nullptr),
      TotalNumCollected(0),
      phase(1),
      ID(0) {
  // Every action starts out named "default". The delegating constructor then renames it through
  // BaseActionClassInitialize.
  defineName("default");
  // Ids are handed out in construction order and never reused.
  ID = MaxID;
  MaxID++;
}

BaseActionClass::BaseActionClass(const char* TheName, int GroupIDNum, Distribution DistType,
                                 ExecutionPolicyType ExPolicy, int NumAffectedSVs,
                                 int NumEnablingSVs, bool TheReactivation)
    : BaseActionClass() {
  // This runs after the default constructor has already taken an id, so both constructors number
  // actions in the same order.
  BaseActionClassInitialize(TheName, GroupIDNum, DistType, ExPolicy, NumAffectedSVs,
                            NumEnablingSVs, TheReactivation);
}

BaseActionClass::~BaseActionClass() { delete[] ActionName; }

// The state variable lists are not sized here; they grow only through the add methods below.
void BaseActionClass::BaseActionClassInitialize(const char* TheName, int GroupIDNum,
                                                Distribution DistType,
                                                ExecutionPolicyType ExPolicy, int, int,
                                                bool TheReactivation) {
  defineName(TheName);
  Reactivation = TheReactivation;
  GroupID = GroupIDNum;
  DistributionType = DistType;
  ExecutionPolicy = ExPolicy;
}

void BaseActionClass::defineName(const char* name) {
  // A null name is passed on as the empty string.
  ReplaceName(ActionName, name != nullptr ? name : "");
}

bool BaseActionClass::isSync() { return false; }
bool BaseActionClass::Enabled() { return false; }
double BaseActionClass::Weight() { return 0.0; }
double BaseActionClass::Rate() { return 0.0; }
bool BaseActionClass::ReactivationPredicate() { return false; }
bool BaseActionClass::ReactivationFunction() { return false; }
double BaseActionClass::SampleDistribution() { return 0.0; }
double* BaseActionClass::ReturnDistributionParameters() { return nullptr; }
// Any nonzero value counts as fired; for example, SetFired(2) sets Fired to true.
void BaseActionClass::SetFired(int value) { Fired = (value != 0); }
BaseActionClass* BaseActionClass::Fire() { return nullptr; }
int BaseActionClass::Rank() { return 0; }
bool BaseActionClass::EnablingChange() { return false; }
// A plain action is a member only of itself, whereas groups search their members.
bool BaseActionClass::IsAMember(BaseActionClass* a) { return a == this; }
// The answer is 1 because BaseGroupClass::Probability multiplies its weight share by the holder's
// Probability; a leaf therefore ends that product without changing it.
double BaseActionClass::Probability(BaseActionClass*) { return 1.0; }

void BaseActionClass::printAffectedState(std::ostream* strm) {
  for (int i = 0; i < AffectedStateVariables.getNumItems(); i++)
    AffectedStateVariables[i]->printState(strm);
}

void BaseActionClass::printEnablingState(std::ostream* strm) {
  for (int i = 0; i < EnablingStateVariables.getNumItems(); i++)
    EnablingStateVariables[i]->printState(strm);
}

BaseActionClass* BaseActionClass::getPrintedAction() { return this; }
// With one phase, ReadyToFire is true while phase is 1, which is right after ResetPhase.
double BaseActionClass::ErlangParamM() { return 1.0; }

void BaseActionClass::PrintInfo() {
  std::cout << "Action " << ActionName << " (id " << ID << ", group " << GroupID
            << ", distribution " << DistributionType << ", policy " << ExecutionPolicy
            << ", " << EnablingStateVariables.getNumItems() << " enabling and "
            << AffectedStateVariables.getNumItems() << " affected state variables)" << std::endl;
}

// Only leaves stand in the two lists: a composite variable registers its
// leaves through its own operations.
void BaseActionClass::addEnablingSV(BaseStateVariableClass* sv) {
  if (sv->isLeafNode())
    EnablingStateVariables.append(sv);
  else
    sv->addSelfAsEnablingSVToAction(this);
}

void BaseActionClass::addAffectedSV(BaseStateVariableClass* sv) {
  if (sv->isLeafNode())
    AffectedStateVariables.append(sv);
  else
    sv->addSelfAsAffectedSVToAction(this);
}

void BaseActionClass::removeEnablingSV(BaseStateVariableClass* sv) {
  if (sv->isLeafNode())
    EnablingStateVariables.remove(sv);
  else
    sv->removeSelfFromEnablingSVOfAction(this);
}

void BaseActionClass::removeAffectedSV(BaseStateVariableClass* sv) {
  if (sv->isLeafNode())
    AffectedStateVariables.remove(sv);
  else
    sv->removeSelfFromAffectedSVOfAction(this);
}

void BaseActionClass::replaceEnablingSV(BaseStateVariableClass* oldSV,
                                        BaseStateVariableClass* newSV) {
  // Unlike add and remove, there is no leaf check here: the variables are swapped in the list
  // exactly as given.
  EnablingStateVariables.replaceItem(oldSV, newSV);
}

void BaseActionClass::replaceAffectedSV(BaseStateVariableClass* oldSV,
                                        BaseStateVariableClass* newSV) {
  AffectedStateVariables.replaceItem(oldSV, newSV);
}

void BaseActionClass::AllocatePVRateDS(int n) {
  // A negative count is treated as zero. The nothrow form lets a failure be reported and the
  // program ended instead of throwing.
  FastSet* sets = new (std::nothrow) FastSet[n > 0 ? n : 0];
  if (sets == nullptr) {
    std::cerr << "!! Memory allocation error in BaseActionClass::AllocatePVRateDS()" << std::endl;
    std::exit(1);
  }
  delete[] AffectedRateWorkers;  // a second allocation must not leak the first
  AffectedRateWorkers = sets;
}

void BaseActionClass::AllocatePVImpulseDS(int n) {
  int count = n > 0 ? n : 0;
  FastSet* sets = new (std::nothrow) FastSet[count];
  int*** workers = new (std::nothrow) int**[count];
  int** numWorkers = new (std::nothrow) int*[count];
  if (sets == nullptr || workers == nullptr || numWorkers == nullptr) {
    std::cerr << "!! Memory allocation error in BaseActionClass::AllocatePVImpulseDS()"
              << std::endl;
    std::exit(1);
  }
  for (int i = 0; i < count; i++) {
    workers[i] = nullptr;
    numWorkers[i] = nullptr;
  }
  // The old arrays are freed only once all three new ones exist. The three pointers are then set
  // together, so IsPVImpulseDSAllocated speaks for all of them.
  DeallocatePVImpulseDS();
  AffectedImpulseRewards = sets;
  AffectedImpulseWorkers = workers;
  NumAffectedImpulseWorkers = numWorkers;
}

void BaseActionClass::DeallocatePVRateDS() {
  delete[] AffectedRateWorkers;
  // Nulling the pointer makes IsPVRateDSAllocated answer false, and it lets a repeated call, or
  // the delete in AllocatePVRateDS, delete nothing a second time.
  AffectedRateWorkers = nullptr;
}

void BaseActionClass::DeallocatePVImpulseDS() {
  delete[] AffectedImpulseRewards;
  AffectedImpulseRewards = nullptr;
  delete[] AffectedImpulseWorkers;
  AffectedImpulseWorkers = nullptr;
  delete[] NumAffectedImpulseWorkers;
  NumAffectedImpulseWorkers = nullptr;
}
