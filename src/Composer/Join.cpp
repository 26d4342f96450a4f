/*
 * Implements the Join composer. Its state holds each child's state in child order, followed by the
 * bytes of the shared variables that store their own value. SubmodelStateSize caches each child's
 * size for stepping through the buffer; while it is unset, the child is asked directly. Setup
 * fills the cache after GeneralSetup, and RecordStateSizes refreshes it. Setup also counts the
 * distinct action names and builds an open-addressed table that maps each name to the number of
 * actions carrying it. LocalState snapshots only the shared part and checks on each transfer that
 * the Join's shared size still matches.
 */
#include "Composer/Join.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>

#include "BaseClasses/BaseActionClass.h"
#include "BaseClasses/BaseStateVariableClass.h"
#include "BaseClasses/StandardErrors.h"
#include "BaseClasses/Utility.h"
#include "Platform/Checks.h"

namespace {
const char* const kFile = "Join";
}  // namespace

Join::Join(const char* name, int numModels, int numShared, const char* const* sharedNames)
    : BaseComposerClass(name, numModels, numShared, sharedNames),
      ActionNameTableSize(0),
      ActionNameHashTable(nullptr),
      ActionNameCardinalities(nullptr),
      SubmodelStateSize(nullptr),
      LookForward(true),
      currentStateIndex(0),
      currentStateCounter(0),
      stateSizeCounter(0),
      stateSizeTotal(0),
      hashActionsCounter(0),
      hashActionsIndex(0),
      numActionsCounter(0),
      numActionsIndex(0),
      numModelsCounter(0),
      numModelsIndex(0),
      setStateIndex(0),
      setStateCounter(0) {}

// freeTables nulls each pointer, so running it from both Setup and the destructor does not free
// anything twice.
Join::~Join() { freeTables(); }

void Join::freeTables() {
  delete[] ActionNameHashTable;
  ActionNameHashTable = nullptr;
  delete[] ActionNameCardinalities;
  ActionNameCardinalities = nullptr;
  delete[] SubmodelStateSize;
  SubmodelStateSize = nullptr;
  ActionNameTableSize = 0;
}

// ActionList must already have been built by SetupActions. GeneralSetup runs first, then the old
// tables are dropped and rebuilt from the current children and actions.
void Join::Setup() {
  GeneralSetup();
  freeTables();

  SubmodelStateSize = NewArray<int>(NumModels);
  for (counter = 0; counter < NumModels; counter++)
    SubmodelStateSize[counter] = ModelArray[counter]->StateSize();

  ObjectCounter = 0;
  // Counts distinct action names with a quadratic scan; for names A, B, A the count is 2.
  for (counter = 0; counter < NumActions; counter++) {
    bool seen = false;
    for (index = 0; index < counter && !seen; index++)
      seen = std::strcmp(ActionList[index]->ActionName, ActionList[counter]->ActionName) == 0;
    if (!seen) ObjectCounter++;
  }
  HashActions();
}

// Every action's name goes into the table at its hash slot, probing
// +1², -1², +2², -2², ... until a free slot or the slot of the same name.
void Join::HashActions() {
  ActionNameTableSize = 4 * ObjectCounter;
  // With no actions the table stays unallocated and nothing below runs.
  if (ActionNameTableSize <= 0) return;
  ActionNameHashTable = NewArray<char*>(ActionNameTableSize);
  ActionNameCardinalities = NewArray<int>(ActionNameTableSize);
  const std::uint32_t tableSize = static_cast<std::uint32_t>(ActionNameTableSize);

  for (hashActionsCounter = 0; hashActionsCounter < static_cast<unsigned int>(NumActions);
       hashActionsCounter++) {
    char* name = ActionList[hashActionsCounter]->ActionName;
    // For a table of 8, the name "ab" has home slot 3202 % 8 = 2.
    const std::uint32_t home = Hash(name, ActionNameTableSize);
    std::uint32_t slot = home;
    std::uint32_t step = 0;
    LookForward = true;
    // At most a quarter of the table is ever used; the probe bound only
    // guards against a sequence that cycles without reaching a free slot.
    std::uint32_t probes = 0;
    // Stops at an empty slot or at one already holding an equal name, so all actions with one name
    // land in one slot.
    while (ActionNameHashTable[slot] != nullptr &&
           std::strcmp(ActionNameHashTable[slot], name) != 0) {
      // Past 2 * tableSize probes, the search falls back to a linear scan from slot 0 for a free
      // or matching slot.
      if (++probes > 2 * tableSize) {
        slot = 0;
        while (ActionNameHashTable[slot] != nullptr &&
               std::strcmp(ActionNameHashTable[slot], name) != 0)
          slot++;
        break;
      }
      // Probes alternate, home + 1, home - 1, home + 4, home - 4 and so on, and the subtraction
      // wraps as unsigned before the modulo. With home 2 and table size 8, the probes go 3, 1, 6,
      // 6, 3, 1.
      if (LookForward) step++;
      const std::uint32_t offset = step * step;
      slot = (LookForward ? home + offset : home - offset) % tableSize;
      LookForward = !LookForward;
    }
    hashActionsIndex = slot;
    if (ActionNameHashTable[slot] == nullptr) {
      // The table stores a pointer to the action's own name, not a copy, and freeTables deletes
      // only the array.
      ActionNameHashTable[slot] = name;
      ActionNameCardinalities[slot] = 1;
    } else {
      // Names A, B, A end with a count of 2 in A's slot and 1 in B's.
      ActionNameCardinalities[slot]++;
    }
  }
}

void Join::RecordStateSizes() {
  BaseComposerClass::RecordStateSizes();
  // Before Setup has built the array there is nothing to refresh; after that the array follows the
  // children's new sizes.
  if (SubmodelStateSize == nullptr) return;
  for (int i = 0; i < NumModels; i++) SubmodelStateSize[i] = ModelArray[i]->StateSize();
}

int Join::StateSize() {
  int total = 0;
  for (int i = 0; i < NumModels; i++) total += ModelArray[i]->StateSize();
  // The shared bytes follow all children. Children of 8 and 12 bytes plus 4 stored shared bytes
  // give 24.
  return total + SharedStateSize();
}

void Join::CurrentState(void* buf) {
  char* position = static_cast<char*>(buf);
  for (int i = 0; i < NumModels; i++) {
    ModelArray[i]->CurrentState(position);
    // Once Setup has run the cached size is used, so it must match the child's current StateSize()
    // for the offsets to agree with StateSize().
    position += SubmodelStateSize != nullptr ? SubmodelStateSize[i] : ModelArray[i]->StateSize();
  }
  CurrentSharedState(position);
}

void Join::SetState(void* buf) {
  char* position = static_cast<char*>(buf);
  for (int i = 0; i < NumModels; i++) {
    // Uses the same offsets as CurrentState, so a buffer written there is read back in the same
    // layout.
    ModelArray[i]->SetState(position);
    position += SubmodelStateSize != nullptr ? SubmodelStateSize[i] : ModelArray[i]->StateSize();
  }
  SetSharedState(position);
}

// The submodels and the shared places as SetState walks them.
bool Join::PlanState(StateCellList& plan, int offset) {
  for (int i = 0; i < NumModels; i++) {
    if (!ModelArray[i]->PlanState(plan, offset)) return false;
    offset += SubmodelStateSize != nullptr ? SubmodelStateSize[i] : ModelArray[i]->StateSize();
  }
  for (unsigned int i = 0; i < AddedSharedPtrs; i++) {
    BaseStateVariableClass* shared = SharedStatePtrs[i];
    if (shared == nullptr || !shared->getStored()) continue;
    if (!shared->PlanState(plan, offset)) return false;
    offset += shared->StateSize();
  }
  return true;
}

void Join::CurrentSharedState(void* buf) const {
  char* position = static_cast<char*>(buf);
  // Packs the stored shared variables in registration order and skips the rest; SetSharedState
  // reads the same layout.
  for (unsigned int i = 0; i < AddedSharedPtrs; i++) {
    BaseStateVariableClass* shared = SharedStatePtrs[i];
    if (shared == nullptr || !shared->getStored()) continue;
    shared->CurrentState(position);
    position += shared->StateSize();
  }
}

void Join::SetSharedState(void* buf) const {
  char* position = static_cast<char*>(buf);
  for (unsigned int i = 0; i < AddedSharedPtrs; i++) {
    BaseStateVariableClass* shared = SharedStatePtrs[i];
    if (shared == nullptr || !shared->getStored()) continue;
    shared->SetState(position);
    position += shared->StateSize();
  }
}

BaseModelClass::ModelType Join::GetModelType() { return JoinModel; }

int Join::GetNumberOfChildren() { return NumModels; }

// Both bounds are asserted before ModelArray is indexed.
BaseModelClass* Join::GetChild(int i) {
  STD_ASSERT(i >= 0, "i >= 0", kFile, 194);
  STD_ASSERT(i < GetNumberOfChildren(), "i < GetNumberOfChildren()", kFile, 194);
  return ModelArray[i];
}

// A Join lists no actions of its own; reaching either of these two methods fails an assertion.
void Join::GetLocalActions(base_action_list_t&) { STD_ASSERT(false, "false", kFile, 200); }

void Join::GetGlobalActions(base_action_list_t&) { STD_ASSERT(false, "false", kFile, 205); }

// Only stored shared variables count as local state, so a Join with none reports none.
bool Join::HasLocalState() { return SharedStateSize() > 0; }

void Join::GetLocalState(State* s) {
  if (s != nullptr) s->GetState(this);
}

void Join::SetLocalState(const State* s) {
  // The snapshot restores the model; it does not change itself.
  if (s != nullptr) const_cast<State*>(s)->SetState(this);
}

// The snapshot is sized from the shared state at this moment; DestructLocalState deletes it.
void Join::ConstructLocalState(State*& s) {
  s = new (std::nothrow) Join::LocalState(this);
  if (s == nullptr) MemoryAllocationError();
}

void Join::DestructLocalState(State* s) { delete s; }

// ---------------------------------------------------------------------------

Join::LocalState::LocalState(Join* join) : State(), state(nullptr), size(join->SharedStateSize()) {
  state = NewArray<char>(size);  // zeros until taken
}

Join::LocalState::~LocalState() { delete[] state; }

int Join::LocalState::hash() { return SnapshotHash(state, size); }

// A State of another kind compares as different (1); two LocalStates hand both buffers and sizes
// to SnapshotCompare.
int Join::LocalState::compare(const State& other) const {
  const LocalState* o = dynamic_cast<const LocalState*>(&other);
  return o == nullptr ? 1 : SnapshotCompare(state, size, o->state, o->size);
}

void Join::LocalState::print() { SnapshotPrint(state, size); }

int Join::LocalState::fwriteState(FILE* f) { return SnapshotWrite(f, state, size); }

int Join::LocalState::freadState(FILE* f) { return SnapshotRead(f, state, size); }

const State& Join::LocalState::operator=(const State& other) {
  const LocalState* o = dynamic_cast<const LocalState*>(&other);
  // Self-assignment does nothing. Assigning from a State of another kind hands SnapshotAssign a
  // null buffer of size 0.
  if (o != this)
    SnapshotAssign(state, size, o != nullptr ? o->state : nullptr, o != nullptr ? o->size : 0,
                   kFile, 283);
  return *this;
}

// The Join's shared part must still have the snapshot's size: otherwise the
// copy would run past one of the two buffers.
static const Join* CheckedJoin(const BaseModelClass* model, int size) {
  // A model that is not a Join, or whose shared size differs from the snapshot's, makes the code
  // flush stdout, report on stderr and abort.
  const Join* join = dynamic_cast<const Join*>(model);
  if (join == nullptr || join->SharedStateSize() != size) {
    std::cout.flush();
    std::cerr << "!! Join::LocalState: snapshot of " << size
              << " bytes does not match the Join's shared state" << std::endl;
    std::abort();
  }
  return join;
}

void Join::LocalState::SetState(const BaseModelClass* model) {
  // Loads this snapshot's bytes into the Join's stored shared variables after the size check.
  CheckedJoin(model, size)->SetSharedState(state);
}

void Join::LocalState::GetState(const BaseModelClass* model) {
  // Copies the Join's stored shared variables into this snapshot after the same check.
  CheckedJoin(model, size)->CurrentSharedState(state);
}

void* Join::LocalState::GetStatePtr() { return state; }
