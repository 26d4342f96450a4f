#include "BaseClasses/SAN/SANModel.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>

#include "BaseClasses/BaseStateVariableClass.h"
#include "BaseClasses/SAN/Activity.h"
#include "BaseClasses/SAN/Place.h"
#include "BaseClasses/StandardErrors.h"
#include "BaseClasses/Utility.h"
#include "Platform/Checks.h"

namespace {

template <class T>
T** NewPointerArray(int n) {
  T** array = new (std::nothrow) T*[n > 0 ? n : 1];
  if (array == nullptr) MemoryAllocationError();
  for (int i = 0; i < n; i++) array[i] = nullptr;
  return array;
}

// A new array of the n entries of `from`. An empty array may come as a null
// pointer; a non-empty one fails the check at arrayLine, and a null entry the
// one at entryLine.
template <class T, class From>
T** CheckedCopy(From** from, int n, int arrayLine, int entryLine) {
  VARNEX_CHECK(n <= 0 || from != nullptr, "SANModel", arrayLine);
  T** array = NewPointerArray<T>(n);
  for (int i = 0; i < n; i++) {
    VARNEX_CHECK(from[i] != nullptr, "SANModel", entryLine);
    array[i] = from[i];
  }
  return array;
}

bool SameName(const char* a, const char* b) {
  return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}

}  // namespace

SANModel::SANModel() : LocalStateVariables(nullptr), ReadOnlyPlaces(nullptr), NumReadOnlyPlaces(0) {}

SANModel::SANModel(const char* ModelName, int NPlaces, BaseStateVariableClass** Places,
                   int NReadOnlyPlaces, BaseStateVariableClass** ROPlaces, int NActions,
                   Activity** Activities, int NGroups, BaseGroupClass** Groups)
    : SANModel() {
  initializeSANModelNow(ModelName, NPlaces, Places, NReadOnlyPlaces, ROPlaces, NActions,
                        Activities, NGroups, Groups);
}

SANModel::~SANModel() {
  delete[] LocalStateVariables;
  delete[] ReadOnlyPlaces;
  delete[] ActionList;
  delete[] GroupList;
}

void SANModel::initializeSANModelNow(const char* ModelName, int NPlaces,
                                     BaseStateVariableClass** Places, int NReadOnlyPlaces,
                                     BaseStateVariableClass** ROPlaces, int NActions,
                                     Activity** Activities, int NGroups,
                                     BaseGroupClass** Groups) {
  DefineName(ModelName);
  NumStateVariables = NPlaces + NReadOnlyPlaces;
  NumReadOnlyPlaces = NReadOnlyPlaces;
  NumActions = NActions;
  NumGroups = NGroups;
  NumSharedStateVariables = 0;
  SetPlaces(Places);
  SetReadOnlyPlaces(ROPlaces);
  SetActions(Activities);
  SetGroups(Groups);
}

void SANModel::SetPlaces(BaseStateVariableClass** Places) {
  BaseStateVariableClass** array =
      CheckedCopy<BaseStateVariableClass>(Places, NumStateVariables - NumReadOnlyPlaces, 105, 108);
  delete[] LocalStateVariables;
  LocalStateVariables = array;
}

void SANModel::SetReadOnlyPlaces(BaseStateVariableClass** ROPlaces) {
  BaseStateVariableClass** array =
      CheckedCopy<BaseStateVariableClass>(ROPlaces, NumReadOnlyPlaces, 118, 121);
  delete[] ReadOnlyPlaces;
  ReadOnlyPlaces = array;
}

void SANModel::SetActions(Activity** Activities) {
  BaseActionClass** array = CheckedCopy<BaseActionClass>(Activities, NumActions, 133, 137);
  for (int i = 0; i < NumActions; i++) Activities[i]->TheModel = this;
  delete[] ActionList;
  ActionList = array;
}

void SANModel::SetGroups(BaseGroupClass** Groups) {
  BaseGroupClass** array = CheckedCopy<BaseGroupClass>(Groups, NumGroups, 148, 151);
  for (int i = 0; i < NumGroups; i++) Groups[i]->TheModel = this;
  delete[] GroupList;
  GroupList = array;
}

void SANModel::listModels(const char* name, List<BaseModelClass>* out) {
  if (SameName(Name, name)) out->append(this);
}

// The state vector holds the unshared local places in declaration order;
// a shared place's marking is written once, by the Join that holds it.
void SANModel::CurrentState(void* buf) {
  char* p = static_cast<char*>(buf);
  int n = NumStateVariables - NumReadOnlyPlaces;
  for (int i = 0; i < n; i++) {
    BaseStateVariableClass* place = LocalStateVariables[i];
    if (place->getShared()) continue;
    place->CurrentState(p);
    p += place->StateSize();
  }
}

void SANModel::SetState(void* buf) {
  char* p = static_cast<char*>(buf);
  int n = NumStateVariables - NumReadOnlyPlaces;
  for (int i = 0; i < n; i++) {
    BaseStateVariableClass* place = LocalStateVariables[i];
    if (place->getShared()) continue;
    place->SetState(p);
    p += place->StateSize();
  }
}

// The places SetState walks, at the positions it gives them.
bool SANModel::PlanState(StateCellList& plan, int offset) {
  int n = NumStateVariables - NumReadOnlyPlaces;
  for (int i = 0; i < n; i++) {
    BaseStateVariableClass* place = LocalStateVariables[i];
    if (place->getShared()) continue;
    if (!place->PlanState(plan, offset)) return false;
    offset += place->StateSize();
  }
  return true;
}

int SANModel::StateSize() {
  int size = 0;
  int n = NumStateVariables - NumReadOnlyPlaces;
  for (int i = 0; i < n; i++)
    if (LocalStateVariables[i]->getStored()) size += LocalStateVariables[i]->StateSize();
  return size;
}

bool SANModel::CompareState(void* a, void* b) {
  int size = StateSize();
  return size <= 0 || std::memcmp(a, b, static_cast<size_t>(size)) == 0;
}

void SANModel::listActions(List<BaseActionClass>* out) {
  for (int i = 0; i < NumActions; i++) out->append(ActionList[i]);
}

void SANModel::listGroups(List<BaseGroupClass>* out) {
  for (int i = 0; i < NumGroups; i++) out->append(GroupList[i]);
}

void SANModel::listActions(const char* name, List<BaseActionClass>* out) {
  // The first activity of that name only.
  for (int i = 0; i < NumActions; i++) {
    if (SameName(ActionList[i]->ActionName, name)) {
      out->append(ActionList[i]);
      return;
    }
  }
}

void SANModel::listSVs(const char* model, const char* sv, List<BaseStateVariableClass>* svs,
                       List<BaseModelClass>* models) {
  if (!SameName(Name, model)) return;
  int n = NumStateVariables - NumReadOnlyPlaces;
  for (int i = 0; i < n; i++) {
    if (SameName(LocalStateVariables[i]->StateVariableName, sv)) {
      svs->append(LocalStateVariables[i]);
      models->append(this);
    }
  }
  for (int i = 0; i < NumReadOnlyPlaces; i++) {
    if (SameName(ReadOnlyPlaces[i]->StateVariableName, sv)) {
      svs->append(ReadOnlyPlaces[i]);
      models->append(this);
    }
  }
}

void SANModel::printState(std::ostream* strm) {
  *strm << "Model: (" << Id << ")" << Name << std::endl;
  int n = NumStateVariables - NumReadOnlyPlaces;
  for (int i = 0; i < n; i++) {
    *strm << "  ";
    LocalStateVariables[i]->printState(strm);
  }
  for (int i = 0; i < NumReadOnlyPlaces; i++) {
    *strm << "  ";
    ReadOnlyPlaces[i]->printState(strm);
  }
}

BaseStateVariableClass** SANModel::GetLocalStateVariables(std::ostream*) {
  return LocalStateVariables;
}

BaseModelClass::ModelType SANModel::GetModelType() { return AtomicModel; }

int SANModel::GetNumberOfChildren() { return 0; }

BaseModelClass* SANModel::GetChild(int) {
  STD_ASSERT(false, "false", "SANModel", 337);
  return nullptr;
}

// An activity is global when a place whose storage moved to the Join (a
// local place that is no longer Stored) lists it.
static bool IsGlobalAction(BaseActionClass* a, BaseStateVariableClass** places, int n) {
  for (int i = 0; i < n; i++) {
    BaseStateVariableClass* place = places[i];
    if (place->getStored()) continue;
    if (place->getAffectingActions()->contains(a) || place->getEnabledActions()->contains(a))
      return true;
  }
  return false;
}

void SANModel::GetLocalActions(base_action_list_t& out) {
  int n = NumStateVariables - NumReadOnlyPlaces;
  for (int i = 0; i < NumActions; i++)
    if (!IsGlobalAction(ActionList[i], LocalStateVariables, n)) out.push_front(ActionList[i]);
}

void SANModel::GetGlobalActions(base_action_list_t& out) {
  int n = NumStateVariables - NumReadOnlyPlaces;
  for (int i = 0; i < NumActions; i++)
    if (IsGlobalAction(ActionList[i], LocalStateVariables, n)) out.push_front(ActionList[i]);
}

bool SANModel::HasLocalState() { return StateSize() > 0; }

void SANModel::GetLocalState(State* s) { s->GetState(this); }

void SANModel::SetLocalState(const State* s) { const_cast<State*>(s)->SetState(this); }

void SANModel::ConstructLocalState(State*& s) {
  s = new (std::nothrow) LocalState(this);
  if (s == nullptr) MemoryAllocationError();
}

void SANModel::DestructLocalState(State* s) { delete s; }

void SANModel::PrintSANModelInfo() {
  int n = NumStateVariables - NumReadOnlyPlaces;
  std::cout << "SAN model " << Name << " (id " << Id << "): " << NumActions << " actions, "
            << NumGroups << " groups, " << n << " places, " << NumReadOnlyPlaces
            << " read-only places" << std::endl;
  for (int i = 0; i < NumActions; i++) std::cout << "  action " << ActionList[i]->ActionName << std::endl;
  for (int i = 0; i < NumGroups; i++) std::cout << "  group " << GroupList[i]->ActionName << std::endl;
  for (int i = 0; i < n; i++)
    std::cout << "  place " << LocalStateVariables[i]->StateVariableName << std::endl;
  for (int i = 0; i < NumReadOnlyPlaces; i++)
    std::cout << "  read-only place " << ReadOnlyPlaces[i]->StateVariableName << std::endl;
}

bool checkLocalSVs(SANModel* model, Place** places) {
  int n = model->NumStateVariables - model->NumReadOnlyPlaces;
  for (int i = 0; i < n; i++)
    if (model->LocalStateVariables[i] != places[i]) return false;
  return true;
}

bool checkReadOnlyPlaces(SANModel* model, BaseStateVariableClass** places) {
  for (int i = 0; i < model->NumReadOnlyPlaces; i++)
    if (model->ReadOnlyPlaces[i] != places[i]) return false;
  return true;
}

bool checkLocalActions(SANModel* model, Activity** activities) {
  for (int i = 0; i < model->NumActions; i++)
    if (model->ActionList[i] != activities[i]) return false;
  return true;
}

// Snapshot of an atomic model's state vector. A new snapshot holds zeros.
SANModel::LocalState::LocalState(SANModel* model) : state(nullptr), size(model->StateSize()) {
  if (size < 0) size = 0;
  state = NewArray<char>(size);
}

SANModel::LocalState::~LocalState() { delete[] state; }

int SANModel::LocalState::hash() { return SnapshotHash(state, size); }

int SANModel::LocalState::compare(const State& other) const {
  const LocalState* o = dynamic_cast<const LocalState*>(&other);
  return o == nullptr ? 1 : SnapshotCompare(state, size, o->state, o->size);
}

void SANModel::LocalState::print() { SnapshotPrint(state, size); }

int SANModel::LocalState::fwriteState(FILE* f) { return SnapshotWrite(f, state, size); }

int SANModel::LocalState::freadState(FILE* f) { return SnapshotRead(f, state, size); }

const State& SANModel::LocalState::operator=(const State& other) {
  const LocalState* o = dynamic_cast<const LocalState*>(&other);
  if (o != this)
    SnapshotAssign(state, size, o != nullptr ? o->state : nullptr, o != nullptr ? o->size : 0,
                   "SANModel", 469);
  return *this;
}

// The model's state vector must still have the snapshot's size: otherwise
// the copy would run past one of the two buffers.
static SANModel* CheckedModel(const BaseModelClass* model, int size) {
  SANModel* san = const_cast<SANModel*>(dynamic_cast<const SANModel*>(model));
  if (san == nullptr || san->StateSize() != size) {
    std::cerr << "!! SANModel::LocalState: snapshot of " << size
              << " bytes does not match the model's state" << std::endl;
    std::abort();
  }
  return san;
}

void SANModel::LocalState::SetState(const BaseModelClass* model) {
  CheckedModel(model, size)->SetState(state);
}

void SANModel::LocalState::GetState(const BaseModelClass* model) {
  CheckedModel(model, size)->CurrentState(state);
}

void* SANModel::LocalState::GetStatePtr() { return state; }
