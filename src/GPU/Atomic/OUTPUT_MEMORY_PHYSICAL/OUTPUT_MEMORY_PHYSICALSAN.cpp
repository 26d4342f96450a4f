/*
 * Builds a small SAN model with one instantaneous activity, WRITE_TO, which moves one token from
 * WRITE_OUTPUT_MEMORY to WRITE_DRAM each time it fires. The constructor creates both places and
 * hands them, with the activity, to initializeSANModelNow. It then points the activity at the
 * model's state variables, adds the arcs from the two tables, and only then links the activity's
 * mark pointers. WRITE_TO is enabled while WRITE_OUTPUT_MEMORY is above zero. Starting from 2 and
 * 0, it can fire twice and ends at 0 and 2.
 */
#include "GPU/Atomic/OUTPUT_MEMORY_PHYSICAL/OUTPUT_MEMORY_PHYSICALSAN.h"

// Arcs as (place index, activity position) pairs, in declaration order.
static const int AffectArcs[2][2] = {{1, 0}, {0, 0}};
// Each pair indexes InitialPlaces and InitialActionList below. WRITE_TO's Fire changes both
// WRITE_DRAM (0) and WRITE_OUTPUT_MEMORY (1), and its Enabled reads only WRITE_OUTPUT_MEMORY, so
// these tables must change together with those methods.
static const int EnableArcs[1][2] = {{1, 0}};

OUTPUT_MEMORY_PHYSICALSAN::OUTPUT_MEMORY_PHYSICALSAN() {
  Activity* InitialActionList[1] = {&WRITE_TO};
  BaseGroupClass* InitialGroupList[1] = {&WRITE_TO};

  WRITE_DRAM = new Place("WRITE_DRAM", 0);
  WRITE_OUTPUT_MEMORY = new Place("WRITE_OUTPUT_MEMORY", 0);
  BaseStateVariableClass* InitialPlaces[2] = {WRITE_DRAM, WRITE_OUTPUT_MEMORY};
  BaseStateVariableClass* InitialROPlaces[1] = {nullptr};  // no read-only places

  initializeSANModelNow("OUTPUT_MEMORY_PHYSICAL", 2, InitialPlaces, 0, InitialROPlaces, 1,
                        InitialActionList, 1, InitialGroupList);
  assignPlacesToActivitiesInst();
  assignPlacesToActivitiesTimed();

  for (const auto& arc : AffectArcs) {
    AddAffectArc(InitialPlaces[arc[0]], InitialActionList[arc[1]]);
  }
  for (const auto& arc : EnableArcs) {
    AddEnableArc(InitialPlaces[arc[0]], InitialActionList[arc[1]]);
  }

  // This comes last because LinkVariables dereferences the Place pointers set by
  // assignPlacesToActivitiesInst, and those start null.
  for (Activity* a : InitialActionList) a->LinkVariables();
  CustomInitialization();
}

OUTPUT_MEMORY_PHYSICALSAN::~OUTPUT_MEMORY_PHYSICALSAN() {
  // Every place this model created. A place that the Join merged gave up
  // the merged storage, so deleting it touches nothing shared.
  if (LocalStateVariables != nullptr) {
    for (int i = 0; i < NumStateVariables - NumReadOnlyPlaces; i++) {
      delete LocalStateVariables[i];
    }
  }
}

void OUTPUT_MEMORY_PHYSICALSAN::CustomInitialization() {}

void OUTPUT_MEMORY_PHYSICALSAN::assignPlacesToActivitiesInst() {
  // Indices follow InitialPlaces order: 1 is WRITE_OUTPUT_MEMORY and 0 is WRITE_DRAM.
  WRITE_TO.WRITE_OUTPUT_MEMORY = static_cast<Place*>(LocalStateVariables[1]);
  WRITE_TO.WRITE_DRAM = static_cast<Place*>(LocalStateVariables[0]);
}

void OUTPUT_MEMORY_PHYSICALSAN::assignPlacesToActivitiesTimed() {}

// --------------------------------------------------------------------------
// WRITE_TO

OUTPUT_MEMORY_PHYSICALSAN::WRITE_TOActivity::WRITE_TOActivity()
    : WRITE_OUTPUT_MEMORY(nullptr),
      WRITE_OUTPUT_MEMORY_Varnex_Mark(nullptr),
      WRITE_DRAM(nullptr),
      WRITE_DRAM_Varnex_Mark(nullptr),
      TheDistributionParameters(nullptr) {
  ActivityInitialize("WRITE_TO", 0, Instantaneous, RaceEnabled, 2, 1, false);
}

OUTPUT_MEMORY_PHYSICALSAN::WRITE_TOActivity::~WRITE_TOActivity() {}

bool OUTPUT_MEMORY_PHYSICALSAN::WRITE_TOActivity::Enabled() {
  OldEnabled = NewEnabled;
  NewEnabled = (*WRITE_OUTPUT_MEMORY_Varnex_Mark > 0);
  return NewEnabled;
}

double OUTPUT_MEMORY_PHYSICALSAN::WRITE_TOActivity::Weight() { return 1.0; }

double OUTPUT_MEMORY_PHYSICALSAN::WRITE_TOActivity::Rate() { return 0.0; }

bool OUTPUT_MEMORY_PHYSICALSAN::WRITE_TOActivity::ReactivationPredicate() { return false; }

bool OUTPUT_MEMORY_PHYSICALSAN::WRITE_TOActivity::ReactivationFunction() { return false; }

double OUTPUT_MEMORY_PHYSICALSAN::WRITE_TOActivity::SampleDistribution() { return 0.0; }

double* OUTPUT_MEMORY_PHYSICALSAN::WRITE_TOActivity::ReturnDistributionParameters() {
  return nullptr;
}

BaseActionClass* OUTPUT_MEMORY_PHYSICALSAN::WRITE_TOActivity::Fire() {
  --*WRITE_OUTPUT_MEMORY_Varnex_Mark;
  ++*WRITE_DRAM_Varnex_Mark;
  return this;
}

int OUTPUT_MEMORY_PHYSICALSAN::WRITE_TOActivity::Rank() { return 1; }

void OUTPUT_MEMORY_PHYSICALSAN::WRITE_TOActivity::LinkVariables() {
  WRITE_OUTPUT_MEMORY->Register(&WRITE_OUTPUT_MEMORY_Varnex_Mark);
  WRITE_DRAM->Register(&WRITE_DRAM_Varnex_Mark);
}
