/*
 * Wraps a composed model as a reward model. CreatePVList builds the performance variable nodes,
 * then Initialize binds them to TheModel's actions: rate and impulse tables on each action,
 * dependent actions on each node, an optional encoding of the last action in the state, and a
 * per-action index of booked impulse workers. During a run FireAction records the action and time
 * that Accumulate and EndAccumulate then hand to the nodes chosen by ConsiderOnly, through a
 * precomputed visit plan while LearnWindows shows no window can change. Destruct frees the action
 * tables before the nodes and TheModel.
 */
#include "Performance_Variables/PVModel.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <new>

#include "BaseClasses/BaseGroupClass.h"
#include "BaseClasses/BaseStateVariableClass.h"
#include "BaseClasses/StandardErrors.h"
#include "Performance_Variables/PVAllocation.h"
#include "Platform/Checks.h"

namespace {

// A binding that cannot be made: say what, and stop before anything is
// dereferenced.
template <class... Parts>
[[noreturn]] void RewardModelFault(const Parts&... parts) {
  // Standard output is flushed first so that what was already printed appears before the error
  // line; exit(1) then ends the process, as the noreturn declaration promises.
  std::cout.flush();
  std::cerr << "!! Reward model: ";
  (std::cerr << ... << parts);
  std::cerr << std::endl;
  std::exit(1);
}

}  // namespace

// The two placeholder actions are built before the composed model exists,
// so they take the first action ids.
PVModel::PVModel()
    : BaseModelClass(),
      PerformanceVariableList(nullptr),
      Number_Of_Performance_Variables(0),
      Trace(0),
      TheModel(nullptr),
      LastAction(nullptr),
      PVListOfActions(nullptr),
      Simulation_Stop_Time(0.0),
      AccumulateStartTime(0.0),
      AccumulateStopTime(0.0),
      AffectingActions(nullptr),
      ListOfAffectedLists(nullptr),
      NumAffectingActions(0),
      NumActionsWithImpulseAffects(0),
      TotalNumAffectingActions(0),
      PVStateIndexLength(0),
      ModelStateSize(0),
      PVModelStateSize(0),
      AdditionalStateSize(0),
      StateMode(0),
      PVStateIndex(nullptr),
      ZeroImpulseAction(),
      StateLastAction(),
      RelevantNodes(),
      BookingRowOf(nullptr),
      NumBookingRows(0),
      NumRows(0),
      BookingSpans(nullptr),
      BookedWorkers(nullptr),
      VisitsOf(nullptr),
      Visits(nullptr),
      FlatWorkers(nullptr),
      VisitPlanUsable(false),
      QuietBefore(-std::numeric_limits<double>::infinity()),
      OpenFrom(std::numeric_limits<double>::infinity()) {
  // Until the first firing, booking and state encoding see the placeholder; Initialize gives it
  // empty, frozen tables, and PVReset restores this same action and time.
  LastAction = &ZeroImpulseAction;
  ZeroImpulseAction.defineName("No Action Fired Yet");
  BaseModelClass::LastActionTime = 0.0;
}

PVModel::~PVModel() { Destruct(); }

// Order matters: actions point into the visit arrays, so those go first, and the per-impulse
// worker arrays are sized by each node's NumberOfImpulses, so they are freed before the nodes are
// deleted.
void PVModel::Destruct() {
  DropVisits();
  ZeroImpulseAction.DeallocatePVRateDS();
  ZeroImpulseAction.DeallocatePVImpulseDS();

  if (PVListOfActions != nullptr) {
    for (int a = 0; a < NumActions; a++) {
      BaseActionClass* action = PVListOfActions[a];
      action->DeallocatePVRateDS();
      // An action whose impulse tables were never allocated has no worker arrays; continue also
      // skips DeallocatePVImpulseDS for it.
      if (!action->IsPVImpulseDSAllocated()) continue;
      for (int p = 0; p < Number_Of_Performance_Variables; p++) {
        if (action->AffectedImpulseWorkers[p] != nullptr) {
          // One array per impulse, matching the NumberOfImpulses pointers allocated in
          // MakeImpulseAffectedLists.
          int impulses = PerformanceVariableList[p]->NumberOfImpulses;
          for (int i = 0; i < impulses; i++) delete[] action->AffectedImpulseWorkers[p][i];
        }
        delete[] action->AffectedImpulseWorkers[p];
        delete[] action->NumAffectedImpulseWorkers[p];
        action->AffectedImpulseWorkers[p] = nullptr;
        action->NumAffectedImpulseWorkers[p] = nullptr;
      }
      action->DeallocatePVImpulseDS();
    }
  }
  // These arrays came from TheModel in Initialize (PVStateIndex is the action list itself), so
  // they are only cleared here.
  PVListOfActions = nullptr;
  ActionList = nullptr;
  GroupList = nullptr;
  PVStateIndex = nullptr;

  for (int p = 0; p < Number_Of_Performance_Variables; p++) {
    delete[] PerformanceVariableList[p]->ActionDependencies;
    PerformanceVariableList[p]->ActionDependencies = nullptr;
  }
  delete[] AffectingActions;
  AffectingActions = nullptr;
  delete[] ListOfAffectedLists;
  ListOfAffectedLists = nullptr;
  RelevantNodes.clear();
  delete[] BookingRowOf;
  BookingRowOf = nullptr;
  NumBookingRows = 0;
  delete[] BookingSpans;
  BookingSpans = nullptr;
  delete[] BookedWorkers;
  BookedWorkers = nullptr;
  NumRows = 0;
  for (int p = 0; p < Number_Of_Performance_Variables; p++) delete PerformanceVariableList[p];
  delete[] PerformanceVariableList;
  PerformanceVariableList = nullptr;
  Number_Of_Performance_Variables = 0;
  // TheModel goes last because the actions whose tables were released above belong to it.
  delete TheModel;
  TheModel = nullptr;
}

// ------------------------------------------------------- requests to TheModel

void PVModel::listModels(const char* name, List<BaseModelClass>* out) { TheModel->listModels(name, out); }

void PVModel::listActions(List<BaseActionClass>* out) {
  for (int a = 0; a < NumActions; a++) out->append(PVListOfActions[a]);
}

void PVModel::listGroups(List<BaseGroupClass>* out) {
  for (int g = 0; g < NumGroups; g++) out->append(GroupList[g]);
}

void PVModel::listActions(const char* name, List<BaseActionClass>* out) { TheModel->listActions(name, out); }

void PVModel::listSVs(const char* model, const char* sv, List<BaseStateVariableClass>* svs,
                      List<BaseModelClass>* models) {
  TheModel->listSVs(model, sv, svs, models);
}

void PVModel::printState(std::ostream* strm) { TheModel->printState(strm); }

// ------------------------------------------------------------------ state

void PVModel::CurrentState(void* Location) {
  TheModel->CurrentState(Location);
  GetPVState(static_cast<char*>(Location) + ModelStateSize);
}

// The last action is restored separately, by PutPVState or AgeAction reading the bytes after
// ModelStateSize.
void PVModel::SetState(void* Location) { TheModel->SetState(Location); }

// SetState puts back the composed model's part only.
bool PVModel::PlanState(StateCellList& plan, int offset) { return TheModel->PlanState(plan, offset); }

int PVModel::StateSize() { return PVModelStateSize; }

// With StateMode 0 two states are equal when the composed model says so; otherwise the encoded
// last actions must also match byte for byte.
bool PVModel::CompareState(void* state1, void* state2) {
  if (!TheModel->CompareState(state1, state2)) return false;
  if (StateMode == 0) return true;
  return std::memcmp(static_cast<char*>(state1) + ModelStateSize,
                     static_cast<char*>(state2) + ModelStateSize,
                     static_cast<size_t>(AdditionalStateSize)) == 0;
}

// 4 minus the position, in memory, of the first non-zero byte of the 32-bit
// integer; 0 for 0.
int PVModel::BytesFor(int TheNumber) {
  std::int32_t n = TheNumber;
  unsigned char bytes[4];
  std::memcpy(bytes, &n, 4);
  for (int i = 0; i < 4; i++)
    if (bytes[i] != 0) return 4 - i;
  return 0;
}

// Encodes LastAction as its position plus one in PVStateIndex, or 0 when it is not there, as for
// the placeholder. Example: the third action gives 3. Only the last AdditionalStateSize bytes of
// the integer's memory image are written.
void PVModel::GetPVState(void* PVStatePntr) {
  if (StateMode != 1) return;
  std::int32_t x = 0;
  for (int a = 0; a < PVStateIndexLength; a++) {
    if (PVStateIndex[a] == static_cast<void*>(LastAction)) {
      x = a + 1;
      break;
    }
  }
  unsigned char bytes[4];
  std::memcpy(bytes, &x, 4);
  std::memcpy(PVStatePntr, bytes + (4 - AdditionalStateSize), static_cast<size_t>(AdditionalStateSize));
}

// The inverse of GetPVState: the stored bytes are right-aligned into a zeroed integer, and any
// value outside 1..PVStateIndexLength, 0 included, gives null, which callers replace with the
// placeholder.
BaseActionClass* PVModel::StateIndexLookup(void* PVStatePntr) {
  unsigned char bytes[4] = {0, 0, 0, 0};
  std::memcpy(bytes + (4 - AdditionalStateSize), PVStatePntr, static_cast<size_t>(AdditionalStateSize));
  std::int32_t x;
  std::memcpy(&x, bytes, 4);
  if (x < 1 || x > PVStateIndexLength) return nullptr;
  return static_cast<BaseActionClass*>(PVStateIndex[x - 1]);
}

// ------------------------------------------------------------- construction

void PVModel::CreatePVList(int numPVs, bool expandtimearrays) {
  int capacity = 100;
  delete[] PerformanceVariableList;
  PerformanceVariableList = NewArray<PerformanceVariableNode*>(capacity);
  int p = 0;
  for (int n = 0; n < numPVs; n++) {
    PerformanceVariableNode* node = createPVNode(n, 0);
    if (node == nullptr) RewardModelFault("createPVNode made no node for a variable of the list");
    int t = node->GetNumTimePoints();
    if (p + t >= capacity) {
      int grown = 2 * (capacity + t);
      PerformanceVariableNode** list = NewArray<PerformanceVariableNode*>(grown);
      for (int k = 0; k < p; k++) list[k] = PerformanceVariableList[k];
      delete[] PerformanceVariableList;
      PerformanceVariableList = list;
      capacity = grown;
    }
    PerformanceVariableList[p++] = node;
    if (expandtimearrays) {
      for (int k = 1; k < t; k++) {
        PerformanceVariableNode* timeNode = createPVNode(n, k);
        if (timeNode == nullptr) RewardModelFault("createPVNode made no node for a time point");
        PerformanceVariableList[p++] = timeNode;
      }
    }
  }
  Number_Of_Performance_Variables = p;
}

// The steps depend on each other: references are fixed before the tables are built,
// CreateAffectedLists needs the counts left by both table builders, and IndexImpulseBookings needs
// the impulse tables they allocate.
void PVModel::Initialize() {
  if (TheModel == nullptr) RewardModelFault("no composed model to bind the variables to");
  int N = Number_Of_Performance_Variables;
  // The actions' tables are filled by list position and read by node id: a
  // node numbered otherwise (a second reward model in the process) would
  // book nothing or write past the tables.
  for (int p = 0; p < N; p++) {
    PerformanceVariableNode* node = PerformanceVariableList[p];
    if (node->id != p)
      RewardModelFault("performance variable ", node->Name != nullptr ? node->Name : "(unnamed)",
                       " is numbered ", node->id, " but stands at position ", p,
                       " of the list; a process builds one reward model");
  }

  // The placeholder gets one empty, frozen table per node, so the no-action case reads empty
  // entries rather than unallocated ones.
  ZeroImpulseAction.AllocatePVRateDS(N);
  ZeroImpulseAction.AllocatePVImpulseDS(N);
  for (int p = 0; p < N; p++) {
    ZeroImpulseAction.AffectedRateWorkers[p].NoMoreModifications();
    ZeroImpulseAction.AffectedImpulseRewards[p].NoMoreModifications();
  }
  ZeroImpulseAction.AffectedNodesByRateReward.NoMoreModifications();
  ZeroImpulseAction.AffectedNodesByImpulseReward.NoMoreModifications();

  GroupList = TheModel->getGroupList();
  NumGroups = TheModel->getNumGroups();
  NumStateVariables = TheModel->getNumStateVariables();
  ActionList = TheModel->getActionList();
  NumActions = TheModel->getNumActions();
  PVListOfActions = ActionList;
  NumSharedStateVariables = 0;

  for (int p = 0; p < N; p++) PerformanceVariableList[p]->FixReferences(TheModel);

  // Simulation_Stop_Time only rises here, ending at the largest Stop of any node.
  for (int p = 0; p < N; p++)
    if (PerformanceVariableList[p]->Stop > Simulation_Stop_Time)
      Simulation_Stop_Time = PerformanceVariableList[p]->Stop;

  MakeAffectedLists();
  MakeImpulseAffectedLists();
  CreateAffectedLists();
  CreatePVStateIndex();
  IndexImpulseBookings();
}

// Every action that can be the last fired one, the placeholder included,
// gets one row of spans, one per node, into BookedWorkers: booking a firing
// then searches no table. Synchronised actions are left to the nodes'
// search, which also books their superposed actions.
void PVModel::IndexImpulseBookings() {
  delete[] BookingRowOf;
  delete[] BookingSpans;
  delete[] BookedWorkers;
  int N = Number_Of_Performance_Variables;
  BaseActionClass** actions = NewArray<BaseActionClass*>(NumActions + 1);
  actions[0] = &ZeroImpulseAction;
  for (int a = 0; a < NumActions; a++) actions[a + 1] = PVListOfActions[a];
  int rows = 0;
  int maxID = -1;
  int booked = 0;
  for (int a = 0; a <= NumActions; a++) {
    BaseActionClass* action = actions[a];
    if (action->isSync() || !action->IsPVImpulseDSAllocated()) continue;
    rows++;
    if (action->getID() > maxID) maxID = action->getID();
    for (int p = 0; p < N; p++) booked += PerformanceVariableList[p]->ListBookedWorkers(action, nullptr);
  }
  NumBookingRows = maxID + 1;
  BookingRowOf = NewArray<int>(NumBookingRows);
  for (int k = 0; k < NumBookingRows; k++) BookingRowOf[k] = -1;
  BookingSpans = NewArray<BookingSpan>(rows * N);
  BookedWorkers = NewArray<ImpulseNodeClass*>(booked);
  int row = 0;
  int next = 0;
  for (int a = 0; a <= NumActions; a++) {
    BaseActionClass* action = actions[a];
    if (action->isSync() || !action->IsPVImpulseDSAllocated()) continue;
    BookingRowOf[action->getID()] = row;
    for (int p = 0; p < N; p++) {
      BookingSpan& span = BookingSpans[row * N + p];
      span.first = next;
      next += PerformanceVariableList[p]->ListBookedWorkers(action, BookedWorkers + next);
      span.last = next;
    }
    row++;
  }
  NumRows = rows;
  delete[] actions;
  PlanVisits();
}

// A plan is made only when every relevant node is terminating. Each row keeps one visit per
// relevant node that has booked workers or a non-zero NumberOfWorkers, plus a flat copy of the
// row's booked workers; VisitsOf, indexed by action id, points at both.
void PVModel::PlanVisits() {
  DropVisits();
  // With no rows or no relevant nodes the plan stays dropped, so Accumulate always takes the full
  // pass.
  if (NumRows == 0 || RelevantNodes.empty()) return;
  for (PerformanceVariableNode* node : RelevantNodes)
    if (node->Type != terminating) return;
  int N = Number_Of_Performance_Variables;
  int count = 0;
  for (int r = 0; r < NumRows; r++)
    for (PerformanceVariableNode* node : RelevantNodes) {
      const BookingSpan& span = BookingSpans[r * N + node->id];
      if (span.first != span.last || node->NumberOfWorkers != 0) count++;
    }
  int* rowStart = NewArray<int>(NumRows + 1);
  // At least one element, so a row with no visits still gets a non-null begin; PlannedVisits reads
  // a null begin as an action without a row.
  Visits = NewArray<BookingVisit>(count > 0 ? count : 1);
  int next = 0;
  for (int r = 0; r < NumRows; r++) {
    rowStart[r] = next;
    for (PerformanceVariableNode* node : RelevantNodes) {
      const BookingSpan& span = BookingSpans[r * N + node->id];
      if (span.first != span.last || node->NumberOfWorkers != 0) Visits[next++] = {node, span.first, span.last};
    }
  }
  rowStart[NumRows] = next;
  // Each row's booked workers once more, one after the other.
  int flatCount = 0;
  for (int v = 0; v < next; v++) flatCount += Visits[v].last - Visits[v].first;
  FlatWorkers = NewArray<ImpulseNodeClass*>(flatCount > 0 ? flatCount : 1);
  int* flatStart = NewArray<int>(NumRows + 1);
  bool* flatUsable = NewArray<bool>(NumRows);
  int flat = 0;
  for (int r = 0; r < NumRows; r++) {
    flatStart[r] = flat;
    flatUsable[r] = true;
    for (int v = rowStart[r]; v < rowStart[r + 1]; v++) {
      const BookingVisit& visit = Visits[v];
      // A node with a non-zero NumberOfWorkers needs its own AccumulateWhileOpen call, so its row
      // cannot use the flat list.
      if (visit.node->NumberOfWorkers != 0) flatUsable[r] = false;
      for (int k = visit.first; k < visit.last; k++) FlatWorkers[flat++] = BookedWorkers[k];
    }
  }
  flatStart[NumRows] = flat;
  VisitsOf = NewArray<VisitRange>(NumBookingRows > 0 ? NumBookingRows : 1);
  for (int id = 0; id < NumBookingRows; id++) {
    int r = BookingRowOf[id];
    // An id with no row gets a null range; PlannedVisits then returns null and Accumulate falls
    // back to AccumulateAll.
    if (r < 0) {
      VisitsOf[id] = {nullptr, nullptr, nullptr, nullptr};
    } else if (flatUsable[r]) {
      VisitsOf[id] = {Visits + rowStart[r], Visits + rowStart[r + 1], FlatWorkers + flatStart[r],
                      FlatWorkers + flatStart[r + 1]};
    } else {
      VisitsOf[id] = {Visits + rowStart[r], Visits + rowStart[r + 1], nullptr, nullptr};
    }
  }
  delete[] rowStart;
  delete[] flatStart;
  delete[] flatUsable;
  // Each action keeps a pointer into VisitsOf; DropVisits clears these before freeing the arrays.
  ZeroImpulseAction.RewardVisits = PlannedVisits(&ZeroImpulseAction);
  for (int a = 0; a < NumActions; a++) PVListOfActions[a]->RewardVisits = PlannedVisits(PVListOfActions[a]);
  VisitPlanUsable = true;
}

const PVModel::VisitRange* PVModel::PlannedVisits(BaseActionClass* Action) const {
  // The unsigned cast makes a negative id fail the bound test too: -1 becomes a value no smaller
  // than NumBookingRows.
  unsigned id = static_cast<unsigned>(Action->getID());
  if (VisitsOf == nullptr || id >= static_cast<unsigned>(NumBookingRows) || VisitsOf[id].begin == nullptr)
    return nullptr;
  return &VisitsOf[id];
}

void PVModel::ForgetVisits() {
  // PVListOfActions is null before Initialize and after Destruct, so only the placeholder is
  // cleared then.
  ZeroImpulseAction.RewardVisits = nullptr;
  if (PVListOfActions != nullptr)
    for (int a = 0; a < NumActions; a++) PVListOfActions[a]->RewardVisits = nullptr;
}

// The actions forget their visits first: they point into these arrays.
void PVModel::DropVisits() {
  ForgetVisits();
  delete[] VisitsOf;
  VisitsOf = nullptr;
  delete[] Visits;
  Visits = nullptr;
  delete[] FlatWorkers;
  FlatWorkers = nullptr;
  VisitPlanUsable = false;
  // These values switch the shortcut off: no time is below minus infinity, and no time reaches
  // infinity for the flat path.
  QuietBefore = -std::numeric_limits<double>::infinity();
  OpenFrom = std::numeric_limits<double>::infinity();
}

// Comparisons written so that a window with a NaN end, which the nodes'
// own tests never open or close, never asks for a full pass either.
void PVModel::LearnWindows() {
  QuietBefore = -std::numeric_limits<double>::infinity();
  OpenFrom = std::numeric_limits<double>::infinity();
  double opening = std::numeric_limits<double>::infinity();
  double closing = std::numeric_limits<double>::infinity();
  for (PerformanceVariableNode* node : RelevantNodes) {
    if (node->Accumulating == acc_later) {
      if (node->Start < opening) opening = node->Start;
    } else if (node->Accumulating == acc_now) {
      if (node->Stop < closing) closing = node->Stop;
    } else if (node->Accumulating != acc_done) {
      return;  // a state the nodes never take: no shortcut
    }
  }
  // A window closes at a time after its stop: the first time that does is
  // the one just above the earliest stop.
  double closes = std::nextafter(closing, std::numeric_limits<double>::infinity());
  QuietBefore = (opening < closes) ? opening : closes;
  // Open nodes stay open below QuietBefore; a NaN start never counts as open.
  double latestStart = -std::numeric_limits<double>::infinity();
  // OpenFrom is set only when every relevant node is open, to the latest Start. Example: Starts 2
  // and 4 give 4. Otherwise it stays infinity.
  for (PerformanceVariableNode* node : RelevantNodes) {
    if (node->Accumulating != acc_now || node->Start != node->Start) return;
    if (node->Start > latestStart) latestStart = node->Start;
  }
  OpenFrom = latestStart;
}

// Rate rewards: the actions that affect a state variable a variable reads.
void PVModel::MakeAffectedLists() {
  int N = Number_Of_Performance_Variables;
  List<BaseStateVariableClass> svs;
  List<BaseModelClass> models;
  for (int p = 0; p < N; p++) {
    PerformanceVariableNode* node = PerformanceVariableList[p];
    node->CreateModelGroupList();
    node->CreateWorkerList();
    node->FixWorkerList();
    for (int k = 0; k < node->NumberOfVarNames; k++) {
      svs.clearList();
      models.clearList();
      TheModel->listSVs(node->VarNamesList[k].ModelName, node->VarNamesList[k].VarName, &svs, &models);
      for (int s = 0; s < svs.getNumItems(); s++) {
        BaseStateVariableClass* sv = svs.getItem(s);
        // The models list may be shorter than the state variables; the workers are then added with
        // a null model.
        BaseModelClass* model = (s < models.getNumItems()) ? models.getItem(s) : nullptr;
        for (int j = 0; j < sv->getNumAffectingActions(); j++) {
          BaseActionClass* action = sv->getAffectingAction(j);
          if (!action->IsPVRateDSAllocated()) {
            action->AllocatePVRateDS(N);
            NumAffectingActions++;
          }
          if (action->AffectedRateWorkers[p].empty()) {
            bool inserted = action->AffectedNodesByRateReward.insert(p);
            STD_ASSERT(inserted, "Action->AffectedNodesByRateReward.insert(PVCounter)", "PVModel", 173);
            node->NumberOfActionDependencies++;
          }
          node->AddPVWorkersToAction(action, model);
        }
      }
    }
  }
  for (int a = 0; a < NumActions; a++) {
    BaseActionClass* action = PVListOfActions[a];
    if (!action->IsPVRateDSAllocated()) action->AllocatePVRateDS(N);
    for (int p = 0; p < N; p++) action->AffectedRateWorkers[p].NoMoreModifications();
    action->AffectedNodesByRateReward.NoMoreModifications();
  }
}

namespace {

// Ensures every action, used or not, has allocated and frozen impulse tables.
void FreezeImpulseTables(BaseActionClass* action, int N) {
  if (!action->IsPVImpulseDSAllocated()) action->AllocatePVImpulseDS(N);
  for (int p = 0; p < N; p++) action->AffectedImpulseRewards[p].NoMoreModifications();
  action->AffectedNodesByImpulseReward.NoMoreModifications();
}

}  // namespace

// Impulse rewards: each impulse is bound, in every instance of its
// submodel, to the first action of its name in that instance.
void PVModel::MakeImpulseAffectedLists() {
  int N = Number_Of_Performance_Variables;
  List<BaseModelClass> instances;
  List<BaseActionClass> named;
  for (int p = 0; p < N; p++) {
    PerformanceVariableNode* node = PerformanceVariableList[p];
    node->CreateImpulseModelGroupList();
    node->CreateImpulseWorkerLists();
    node->FixImpulseWorkerLists();
    for (int i = 0; i < node->NumberOfImpulses; i++) {
      const char* actionName = node->ActionNamesList[i].ActionName;
      const char* modelName = node->ActionNamesList[i].ModelName;
      int W = node->NumberOfImpulseWorkers[i];
      instances.clearList();
      TheModel->listModels(modelName, &instances);
      for (int m = 0; m < instances.getNumItems(); m++) {
        BaseModelClass* instance = instances.getItem(m);
        named.clearList();
        instance->listActions(actionName, &named);
        // An instance lacking the named action ends the process rather than leaving the impulse
        // unbound.
        if (named.getNumItems() == 0)
          RewardModelFault("performance variable ", node->Name, " names action ", actionName,
                           ", which an instance of submodel ", modelName, " does not have");
        BaseActionClass* action = named.getItem(0);
        if (!action->IsPVImpulseDSAllocated()) {
          action->AllocatePVImpulseDS(N);
          NumActionsWithImpulseAffects++;
        }
        // The first time this action meets this node, the node is recorded and the action gets
        // NumberOfImpulses slots for worker arrays and counts.
        if (action->AffectedImpulseRewards[p].empty()) {
          action->AffectedNodesByImpulseReward.insert(p);
          node->NumberOfActionDependencies++;
          action->AffectedImpulseWorkers[p] = NewArray<int*>(node->NumberOfImpulses);
          action->NumAffectedImpulseWorkers[p] = NewArray<int>(node->NumberOfImpulses);
        }
        if (action->AffectedImpulseWorkers[p][i] == nullptr) {
          action->AffectedImpulseRewards[p].insert(i);
          action->AffectedImpulseWorkers[p][i] = NewArray<int>(W);
        }
        for (int w = 0; w < W; w++) {
          if (node->ImpulseWorkersList[i][w]->ContainingModel != instance) continue;
          int& count = action->NumAffectedImpulseWorkers[p][i];
          // A count reaching W would write past the W slots allocated for this impulse, so the
          // process ends instead.
          if (count >= W) RewardModelFault("performance variable ", node->Name, " books a worker twice");
          action->AffectedImpulseWorkers[p][i][count++] = w;
        }
      }
    }
  }
  for (int a = 0; a < NumActions; a++) {
    BaseActionClass* action = PVListOfActions[a];
    FreezeImpulseTables(action, N);
    if (action->isSync()) {
      BaseSyncActionClass* sync = static_cast<BaseSyncActionClass*>(action);
      // Superposed actions of a synchronised action are frozen as well, since they may not appear
      // in the action list.
      for (int s = 0; s < sync->getNumSuperposedActions(); s++)
        FreezeImpulseTables(sync->getSuperposedAction(s), N);
    }
  }
}

// The dependency counts gathered while building the tables size each node's ActionDependencies,
// then are zeroed and reused as fill positions. M sums the two counters, which count an action
// once for each kind of table allocated for it, so M can exceed TotalNumAffectingActions.
void PVModel::CreateAffectedLists() {
  int N = Number_Of_Performance_Variables;
  for (int p = 0; p < N; p++) {
    PerformanceVariableNode* node = PerformanceVariableList[p];
    if (node->NumberOfActionDependencies != 0) {
      delete[] node->ActionDependencies;
      node->ActionDependencies = NewArray<BaseActionClass*>(node->NumberOfActionDependencies);
      node->NumberOfActionDependencies = 0;
    }
  }
  int M = NumAffectingActions + NumActionsWithImpulseAffects;
  // With no affecting actions, AffectingActions and ListOfAffectedLists stay null and the nodes'
  // dependency counts stay 0.
  if (M == 0) return;
  AffectingActions = NewArray<BaseActionClass*>(M);
  ListOfAffectedLists = NewArray<FastSet*>(M);
  for (int a = 0; a < NumActions; a++) {
    BaseActionClass* action = PVListOfActions[a];
    if (action->AffectedNodesByRateReward.size() == 0 && action->AffectedNodesByImpulseReward.size() == 0)
      continue;
    CreateTotalPVAffectsList(action);
    AffectingActions[TotalNumAffectingActions] = action;
    ListOfAffectedLists[TotalNumAffectingActions] = &action->AffectedNodes;
    TotalNumAffectingActions++;
    for (int k = 0; k < action->AffectedNodes.size(); k++) {
      PerformanceVariableNode* node = PerformanceVariableList[action->AffectedNodes[k]];
      node->ActionDependencies[node->NumberOfActionDependencies++] = action;
    }
  }
}

void PVModel::CreateTotalPVAffectsList(BaseActionClass* Action) {
  // The assertion stops a second merge into the same set; the union is deduplicated by FastSet, so
  // a node reached by both rate and impulse rewards appears once.
  STD_ASSERT(Action->AffectedNodes.empty(), "Action->AffectedNodes.empty()", "PVModel", 32);
  for (int k = 0; k < Action->AffectedNodesByRateReward.size(); k++)
    Action->AffectedNodes.insert(Action->AffectedNodesByRateReward[k]);
  for (int k = 0; k < Action->AffectedNodesByImpulseReward.size(); k++)
    Action->AffectedNodes.insert(Action->AffectedNodesByImpulseReward[k]);
  Action->AffectedNodes.NoMoreModifications();
}

// With StateMode 1 the encoding indexes the action list itself, so positions follow TheModel's
// action order; in any other mode AdditionalStateSize is left as it is.
void PVModel::CreatePVStateIndex() {
  ModelStateSize = TheModel->StateSize();
  if (StateMode == 1) {
    VARNEX_CHECK(PVListOfActions != nullptr, "PVModel", 709);
    PVStateIndex = reinterpret_cast<void**>(PVListOfActions);
    PVStateIndexLength = NumActions;
    // The whole 32-bit position in host order, as BytesFor gives it for any
    // count whose low-order byte is not 0. For the other counts it would keep
    // only the high-order bytes, and positions below 256 would read back as 0.
    AdditionalStateSize = NumActions != 0 ? 4 : 0;
  }
  PVModelStateSize = ModelStateSize + AdditionalStateSize;
}

// ---------------------------------------------------------------------- run

void PVModel::ConsiderOnly(int* NodeIndices, int size) {
  if (NodeIndices == nullptr) {
    RelevantNodes.reserve(RelevantNodes.size() + static_cast<size_t>(Number_Of_Performance_Variables));
    for (int p = 0; p < Number_Of_Performance_Variables; p++) RelevantNodes.push_back(PerformanceVariableList[p]);
    PlanVisits();
    return;
  }
  for (int k = 0; k < size; k++) {
    int p = NodeIndices[k];
    if (p < 0 || p >= Number_Of_Performance_Variables)
      RewardModelFault("ConsiderOnly given a variable number outside the list");
    RelevantNodes.push_back(PerformanceVariableList[p]);
  }
  PlanVisits();
}

// Returns -1 for a null action, an id beyond the table, or an action without a row, such as a
// synchronised one.
int PVModel::BookingRowNumber(BaseActionClass* Action) const {
  if (Action == nullptr) return -1;
  unsigned id = static_cast<unsigned>(Action->getID());
  if (id >= static_cast<unsigned>(NumBookingRows)) return -1;
  return BookingRowOf[id];
}

void PVModel::Accumulate(double new_time) {
  // No window opens or closes at this time: the nodes without work for this
  // action would not change, and those with work stay open, so only the
  // row's nodes are visited, for their bookings.
  BaseActionClass* action = LastAction;
  // QuietBefore is minus infinity after a reset, EndAccumulate or a dropped plan, so the first
  // call after these takes AccumulateAll, which relearns the windows.
  if (new_time < QuietBefore && action != nullptr && action->RewardVisits != nullptr) {
    double last_time = BaseModelClass::LastActionTime;
    ImpulseNodeClass* const* booked = BookedWorkers;
    const VisitRange& range = *static_cast<const VisitRange*>(action->RewardVisits);
    // Every node open at this time: each visit only books its workers.
    if (range.flatBegin != nullptr && new_time >= OpenFrom) {
      for (ImpulseNodeClass* const* w = range.flatBegin; w != range.flatEnd; ++w)
        (*w)->Accumulate(new_time, last_time);
      return;
    }
    for (const BookingVisit* visit = range.begin; visit != range.end; ++visit)
      visit->node->AccumulateWhileOpen(new_time, last_time, booked + visit->first, booked + visit->last);
    return;
  }
  // Also reached when the action has no planned visits.
  AccumulateAll(new_time);
}

// An action with a row passes each node its slice of BookedWorkers; otherwise each node searches
// for the action's workers itself.
void PVModel::AccumulateAll(double new_time) {
  BaseActionClass* action = LastAction;
  double last_time = BaseModelClass::LastActionTime;
  int rowNumber = BookingRowNumber(action);
  ImpulseNodeClass* const* booked = BookedWorkers;
  if (rowNumber < 0) {
    for (PerformanceVariableNode* node : RelevantNodes) node->Accumulate(new_time, last_time, action);
  } else {
    const BookingSpan* row = BookingSpans + rowNumber * Number_Of_Performance_Variables;
    for (PerformanceVariableNode* node : RelevantNodes) {
      const BookingSpan& span = row[node->id];
      node->AccumulateBooked(new_time, last_time, booked + span.first, booked + span.last);
    }
  }
  // The windows are relearnt after the full pass, from the nodes' states as they now stand.
  if (VisitPlanUsable) LearnWindows();
}

// The time is set before Fire, and LastAction is whatever Fire returns; Accumulate and
// EndAccumulate read this pair later.
BaseActionClass* PVModel::FireAction(BaseActionClass* TheAction, double FiringTime) {
  BaseModelClass::LastActionTime = FiringTime;
  LastAction = TheAction->Fire();
  return LastAction;
}

void PVModel::EndAccumulate(double finish_time) {
  // Nodes already done are skipped, and QuietBefore is reset so that any later Accumulate takes
  // the full pass.
  BaseActionClass* action = LastAction;
  double last_time = BaseModelClass::LastActionTime;
  int rowNumber = BookingRowNumber(action);
  const BookingSpan* row =
      (rowNumber < 0) ? nullptr : BookingSpans + rowNumber * Number_Of_Performance_Variables;
  QuietBefore = -std::numeric_limits<double>::infinity();
  for (PerformanceVariableNode* node : RelevantNodes) {
    if (node->Accumulating == acc_done) continue;
    if (row == nullptr) {
      node->EndAccumulate(finish_time, last_time, action);
    } else {
      const BookingSpan& span = row[node->id];
      node->EndAccumulateBooked(finish_time, last_time, BookedWorkers + span.first, BookedWorkers + span.last);
    }
  }
}

// Only nodes open or done are reset; nodes still waiting keep their state.
void PVModel::PVReset() {
  for (int p = 0; p < Number_Of_Performance_Variables; p++) {
    PerformanceVariableNode* node = PerformanceVariableList[p];
    if (node->Accumulating == acc_now || node->Accumulating == acc_done) node->Reset();
  }
  LastAction = &ZeroImpulseAction;
  BaseModelClass::LastActionTime = 0.0;
  QuietBefore = -std::numeric_limits<double>::infinity();
}

// ------------------------------------------------ not used by a simulation run

void PVModel::SteadyState() {
  PVReset();
  for (int p = 0; p < Number_Of_Performance_Variables; p++)
    if (PerformanceVariableList[p]->Type == steady_state) PerformanceVariableList[p]->Accumulating = acc_now;
}

// With StateMode 1 the last action is decoded from the state bytes, falling back to the
// placeholder; otherwise the placeholder is used and each node's TotalImpulse is cleared.
void PVModel::PutPVState(void* PVStatePntr) {
  if (StateMode == 1) {
    BaseActionClass* action = StateIndexLookup(PVStatePntr);
    LastAction = (action != nullptr) ? action : &ZeroImpulseAction;
    for (PerformanceVariableNode* node : RelevantNodes) node->CurrentReward(LastAction);
  } else {
    for (PerformanceVariableNode* node : RelevantNodes) {
      node->CurrentReward(&ZeroImpulseAction);
      node->TotalImpulse = 0.0;
    }
  }
}

// Here LastAction is the given action, not what Fire returns; the rewards are set before
// CurrentState writes the state with its encoding.
void PVModel::FireAction(void* TheState, BaseActionClass* TheAction) {
  TheAction->Fire();
  LastAction = TheAction;
  for (PerformanceVariableNode* node : RelevantNodes) node->CurrentReward(TheAction);
  CurrentState(TheState);
}

// The second argument is not used; the last action is read back from the bytes after
// ModelStateSize.
void PVModel::AgeAction(char* TheState, BaseActionClass*) {
  BaseActionClass* action = (StateMode == 1) ? StateIndexLookup(TheState + ModelStateSize) : nullptr;
  LastAction = (action != nullptr) ? action : &ZeroImpulseAction;
  for (PerformanceVariableNode* node : RelevantNodes) node->CurrentReward(LastAction);
}

void PVModel::RemakeAffectedLists() {}

// Writes one key:value line per item, with a Start and a Stop line per time point; if the file
// cannot be opened, a message is printed and nothing is written.
void PVModel::WritePVTypeFile(const char* filename) {
  std::ofstream out(filename, std::ios::out | std::ios::trunc);
  if (!out) {
    std::cerr << "!! Cannot write the performance variable type file " << filename << std::endl;
    return;
  }
  out << "Version:1" << std::endl;
  out << "NumPV:" << Number_Of_Performance_Variables << std::endl;
  for (int p = 0; p < Number_Of_Performance_Variables; p++) {
    PerformanceVariableNode* node = PerformanceVariableList[p];
    out << "Name:" << node->Name << std::endl;
    out << "Type:" << static_cast<int>(node->PVRewardType) << std::endl;
    out << "NumTimes:" << node->NumTimes << std::endl;
    for (int k = 0; k < node->NumTimes; k++) {
      out << "Start:" << node->StartList[k] << std::endl;
      out << "Stop:" << node->StopList[k] << std::endl;
    }
  }
}
