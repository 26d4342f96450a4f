/*
 * Builds a SAN model with one instantaneous activity, READ_FROM, split into two cases that each
 * move a token out of READ_TOTAL_MEMORY. Case1 moves it into READ_DRAM with weight
 * dram_total_read_rate. Case2 moves it into READ_L2 with weight l2_total_read_rate. Both cases sit
 * in READ_FROMGroup, the model's only group. Both test the same place, so they are enabled
 * together whenever READ_TOTAL_MEMORY is positive.
 */
#include "GPU/Atomic/TOTAL_MEMORY_MODEL_PHYSICAL/TOTAL_MEMORY_MODEL_PHYSICALSAN.h"

#include "GPU/Study/GPU_COMPOSED_PHYSICAL_STUDY/GPU_COMPOSED_PHYSICAL_STUDYGlobalVariables.h"

// Arcs as (place index, activity position) pairs, in declaration order.
static const int AffectArcs[4][2] = {{0, 0}, {1, 0}, {0, 1}, {2, 1}};
// Rows are (place, activity) indices. READ_TOTAL_MEMORY (0) enables both cases and is changed by
// both. READ_DRAM (1) is changed only by case1, and READ_L2 (2) only by case2.
static const int EnableArcs[2][2] = {{0, 0}, {0, 1}};

TOTAL_MEMORY_MODEL_PHYSICALSAN::TOTAL_MEMORY_MODEL_PHYSICALSAN() {
  // The count 2 matches the two appendGroup calls, so adding a case means raising it.
  READ_FROMGroup.initialize(2, "READ_FROMGroup");
  READ_FROMGroup.appendGroup(&READ_FROM_case1);
  READ_FROMGroup.appendGroup(&READ_FROM_case2);

  Activity* InitialActionList[2] = {&READ_FROM_case1, &READ_FROM_case2};
  BaseGroupClass* InitialGroupList[1] = {&READ_FROMGroup};

  READ_TOTAL_MEMORY = new Place("READ_TOTAL_MEMORY", 0);
  READ_DRAM = new Place("READ_DRAM", 0);
  READ_L2 = new Place("READ_L2", 0);
  BaseStateVariableClass* InitialPlaces[3] = {READ_TOTAL_MEMORY, READ_DRAM, READ_L2};
  BaseStateVariableClass* InitialROPlaces[1] = {nullptr};  // no read-only places

  // The counts are 3 places, 0 read-only places, 2 activities and 1 group, matching the array
  // sizes above.
  initializeSANModelNow("TOTAL_MEMORY_MODEL_PHYSICAL", 3, InitialPlaces, 0, InitialROPlaces, 2,
                        InitialActionList, 1, InitialGroupList);
  assignPlacesToActivitiesInst();
  assignPlacesToActivitiesTimed();

  for (const auto& arc : AffectArcs) {
    AddAffectArc(InitialPlaces[arc[0]], InitialActionList[arc[1]]);
  }
  for (const auto& arc : EnableArcs) {
    AddEnableArc(InitialPlaces[arc[0]], InitialActionList[arc[1]]);
  }

  // This comes last because it dereferences the Place pointers assigned above.
  for (Activity* a : InitialActionList) a->LinkVariables();
  CustomInitialization();
}

TOTAL_MEMORY_MODEL_PHYSICALSAN::~TOTAL_MEMORY_MODEL_PHYSICALSAN() {
  // Every place this model created. A place that the Join merged gave up
  // the merged storage, so deleting it touches nothing shared.
  if (LocalStateVariables != nullptr) {
    // When NumStateVariables is 3 and nothing is read-only, this deletes the three places created
    // in the constructor.
    for (int i = 0; i < NumStateVariables - NumReadOnlyPlaces; i++) {
      delete LocalStateVariables[i];
    }
  }
}

void TOTAL_MEMORY_MODEL_PHYSICALSAN::CustomInitialization() {}

void TOTAL_MEMORY_MODEL_PHYSICALSAN::assignPlacesToActivitiesInst() {
  // Index 0 is the source shared by both cases; indices 1 and 2 are their targets.
  READ_FROM_case1.READ_TOTAL_MEMORY = static_cast<Place*>(LocalStateVariables[0]);
  READ_FROM_case1.READ_DRAM = static_cast<Place*>(LocalStateVariables[1]);
  READ_FROM_case2.READ_TOTAL_MEMORY = static_cast<Place*>(LocalStateVariables[0]);
  READ_FROM_case2.READ_L2 = static_cast<Place*>(LocalStateVariables[2]);
}

void TOTAL_MEMORY_MODEL_PHYSICALSAN::assignPlacesToActivitiesTimed() {}

// --------------------------------------------------------------------------
// READ_FROM_case1

TOTAL_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case1::READ_FROMActivity_case1()
    : READ_TOTAL_MEMORY(nullptr),
      READ_TOTAL_MEMORY_Varnex_Mark(nullptr),
      READ_DRAM(nullptr),
      READ_DRAM_Varnex_Mark(nullptr),
      TheDistributionParameters(nullptr) {
  // The 0 matches READ_FROMGroup's position in InitialGroupList. The 2 and 1 equal this case's
  // affect and enable arc counts.
  ActivityInitialize("READ_FROM_case1", 0, Instantaneous, RaceEnabled, 2, 1, false);
}

TOTAL_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case1::~READ_FROMActivity_case1() {}

bool TOTAL_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case1::Enabled() {
  OldEnabled = NewEnabled;
  // Only READ_TOTAL_MEMORY is tested, so case2 is always enabled exactly when this case is.
  NewEnabled = (*READ_TOTAL_MEMORY_Varnex_Mark > 0);
  return NewEnabled;
}

double TOTAL_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case1::Weight() {
  // Narrowed through float, so a rate of 0.1 becomes about 0.10000000149.
  return static_cast<double>(static_cast<float>(::dram_total_read_rate));
}

double TOTAL_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case1::Rate() { return 0.0; }

bool TOTAL_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case1::ReactivationPredicate() {
  return false;
}

bool TOTAL_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case1::ReactivationFunction() {
  return false;
}

double TOTAL_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case1::SampleDistribution() { return 0.0; }

double* TOTAL_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case1::ReturnDistributionParameters() {
  return nullptr;
}

BaseActionClass* TOTAL_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case1::Fire() {
  // With READ_TOTAL_MEMORY at 1 and READ_DRAM at 0, firing leaves 0 and 1, and that disables both
  // cases.
  --*READ_TOTAL_MEMORY_Varnex_Mark;
  ++*READ_DRAM_Varnex_Mark;
  return this;
}

int TOTAL_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case1::Rank() { return 1; }

void TOTAL_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case1::LinkVariables() {
  READ_TOTAL_MEMORY->Register(&READ_TOTAL_MEMORY_Varnex_Mark);
  READ_DRAM->Register(&READ_DRAM_Varnex_Mark);
}

// --------------------------------------------------------------------------
// READ_FROM_case2

TOTAL_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case2::READ_FROMActivity_case2()
    : READ_TOTAL_MEMORY(nullptr),
      READ_TOTAL_MEMORY_Varnex_Mark(nullptr),
      READ_L2(nullptr),
      READ_L2_Varnex_Mark(nullptr),
      TheDistributionParameters(nullptr) {
  ActivityInitialize("READ_FROM_case2", 0, Instantaneous, RaceEnabled, 2, 1, false);
}

TOTAL_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case2::~READ_FROMActivity_case2() {}

bool TOTAL_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case2::Enabled() {
  OldEnabled = NewEnabled;
  NewEnabled = (*READ_TOTAL_MEMORY_Varnex_Mark > 0);
  return NewEnabled;
}

double TOTAL_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case2::Weight() {
  // The L2 weight goes through the same float narrowing as case1.
  return static_cast<double>(static_cast<float>(::l2_total_read_rate));
}

double TOTAL_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case2::Rate() { return 0.0; }

bool TOTAL_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case2::ReactivationPredicate() {
  return false;
}

bool TOTAL_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case2::ReactivationFunction() {
  return false;
}

double TOTAL_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case2::SampleDistribution() { return 0.0; }

double* TOTAL_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case2::ReturnDistributionParameters() {
  return nullptr;
}

BaseActionClass* TOTAL_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case2::Fire() {
  // Takes a token from the same source as case1 but adds it to READ_L2.
  --*READ_TOTAL_MEMORY_Varnex_Mark;
  ++*READ_L2_Varnex_Mark;
  return this;
}

int TOTAL_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case2::Rank() { return 1; }

void TOTAL_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case2::LinkVariables() {
  // Registers the shared source first and READ_L2 second. Until then, both mark pointers are null.
  READ_TOTAL_MEMORY->Register(&READ_TOTAL_MEMORY_Varnex_Mark);
  READ_L2->Register(&READ_L2_Varnex_Mark);
}
