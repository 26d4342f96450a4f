/*
 * Builds a SAN model with two cased instantaneous activities that each move one token per firing.
 * READ_FROM moves a token from READ_RESULT_MEMORY into READ_DRAM, READ_L2 or READ_L1. WRITE_TO
 * moves a token from WRITE_RESULT_MEMORY into WRITE_DRAM, WRITE_L2 or WRITE_L1. Each case is its
 * own Activity object whose weight is read from a global rate, and each activity's cases are
 * gathered into a PostselectGroup handed to the model. The constructor runs in a fixed order:
 * groups, places, initializeSANModelNow, pointer assignment, arcs, LinkVariables. All cases of one
 * activity test the same source place, so they are enabled and disabled together.
 */
#include "GPU/Atomic/RESULT_MEMORY_MODEL_PHYSICAL/RESULT_MEMORY_MODEL_PHYSICALSAN.h"

#include "GPU/Study/GPU_COMPOSED_PHYSICAL_STUDY/GPU_COMPOSED_PHYSICAL_STUDYGlobalVariables.h"

// Arcs as (place index, activity position) pairs, in declaration order.
static const int AffectArcs[12][2] = {{1, 0}, {2, 0}, {1, 1}, {3, 1}, {1, 2}, {4, 2}, {0, 3},
    {5, 3}, {0, 4}, {6, 4}, {0, 5}, {7, 5}};
// Each pair is (index into InitialPlaces, index into InitialActionList). Every case has two affect
// arcs, one to its source and one to its target, and one enable arc from its source. For example,
// {0, 5} and {7, 5} are WRITE_TO_case3 moving tokens from WRITE_RESULT_MEMORY to WRITE_L1. Editing
// a case's Fire or Enabled means editing its rows here too.
static const int EnableArcs[6][2] = {{1, 0}, {1, 1}, {1, 2}, {0, 3}, {0, 4}, {0, 5}};

RESULT_MEMORY_MODEL_PHYSICALSAN::RESULT_MEMORY_MODEL_PHYSICALSAN() {
  // The count 3 matches the three appendGroup calls that follow, and the cases are appended in
  // case order.
  READ_FROMGroup.initialize(3, "READ_FROMGroup");
  READ_FROMGroup.appendGroup(&READ_FROM_case1);
  READ_FROMGroup.appendGroup(&READ_FROM_case2);
  READ_FROMGroup.appendGroup(&READ_FROM_case3);
  WRITE_TOGroup.initialize(3, "WRITE_TOGroup");
  WRITE_TOGroup.appendGroup(&WRITE_TO_case1);
  WRITE_TOGroup.appendGroup(&WRITE_TO_case2);
  WRITE_TOGroup.appendGroup(&WRITE_TO_case3);

  // This order fixes the activity positions used by the arc tables: the READ_FROM cases are 0 to 2
  // and the WRITE_TO cases are 3 to 5.
  Activity* InitialActionList[6] = {&READ_FROM_case1, &READ_FROM_case2, &READ_FROM_case3,
      &WRITE_TO_case1, &WRITE_TO_case2, &WRITE_TO_case3};
  BaseGroupClass* InitialGroupList[2] = {&READ_FROMGroup, &WRITE_TOGroup};

  WRITE_RESULT_MEMORY = new Place("WRITE_RESULT_MEMORY", 0);
  READ_RESULT_MEMORY = new Place("READ_RESULT_MEMORY", 0);
  READ_DRAM = new Place("READ_DRAM", 0);
  READ_L2 = new Place("READ_L2", 0);
  READ_L1 = new Place("READ_L1", 0);
  WRITE_DRAM = new Place("WRITE_DRAM", 0);
  WRITE_L2 = new Place("WRITE_L2", 0);
  WRITE_L1 = new Place("WRITE_L1", 0);
  // These positions are the place indices used by both the arc tables and
  // assignPlacesToActivitiesInst, e.g. 4 is READ_L1 and 7 is WRITE_L1. Reordering this list means
  // renumbering both.
  BaseStateVariableClass* InitialPlaces[8] = {WRITE_RESULT_MEMORY, READ_RESULT_MEMORY, READ_DRAM,
      READ_L2, READ_L1, WRITE_DRAM, WRITE_L2, WRITE_L1};
  BaseStateVariableClass* InitialROPlaces[1] = {nullptr};  // no read-only places

  // The counts must equal the array lengths: 8 places, 0 read-only places, 6 activities and 2
  // groups. The one-element read-only array holds only nullptr.
  initializeSANModelNow("RESULT_MEMORY_MODEL_PHYSICAL", 8, InitialPlaces, 0, InitialROPlaces, 6,
                        InitialActionList, 2, InitialGroupList);
  // LinkVariables below dereferences the Place pointers assigned here, so this call must come
  // before it.
  assignPlacesToActivitiesInst();
  assignPlacesToActivitiesTimed();

  for (const auto& arc : AffectArcs) {
    AddAffectArc(InitialPlaces[arc[0]], InitialActionList[arc[1]]);
  }
  for (const auto& arc : EnableArcs) {
    AddEnableArc(InitialPlaces[arc[0]], InitialActionList[arc[1]]);
  }

  // Until this runs, every case's Varnex_Mark pointers are still null from its constructor, and
  // both Enabled and Fire dereference them.
  for (Activity* a : InitialActionList) a->LinkVariables();
  CustomInitialization();
}

RESULT_MEMORY_MODEL_PHYSICALSAN::~RESULT_MEMORY_MODEL_PHYSICALSAN() {
  // Every place this model created. A place that the Join merged gave up
  // the merged storage, so deleting it touches nothing shared.
  if (LocalStateVariables != nullptr) {
    // With no read-only places, the bound is NumStateVariables itself. If it is 8, as passed at
    // construction, indices 0 to 7 are deleted.
    for (int i = 0; i < NumStateVariables - NumReadOnlyPlaces; i++) {
      delete LocalStateVariables[i];
    }
  }
}

void RESULT_MEMORY_MODEL_PHYSICALSAN::CustomInitialization() {}

void RESULT_MEMORY_MODEL_PHYSICALSAN::assignPlacesToActivitiesInst() {
  // All three READ_FROM cases share the source READ_RESULT_MEMORY (index 1), and each gets its own
  // target: 2, 3 or 4.
  READ_FROM_case1.READ_RESULT_MEMORY = static_cast<Place*>(LocalStateVariables[1]);
  READ_FROM_case1.READ_DRAM = static_cast<Place*>(LocalStateVariables[2]);
  READ_FROM_case2.READ_RESULT_MEMORY = static_cast<Place*>(LocalStateVariables[1]);
  READ_FROM_case2.READ_L2 = static_cast<Place*>(LocalStateVariables[3]);
  READ_FROM_case3.READ_RESULT_MEMORY = static_cast<Place*>(LocalStateVariables[1]);
  READ_FROM_case3.READ_L1 = static_cast<Place*>(LocalStateVariables[4]);
  // In the same way, WRITE_RESULT_MEMORY (index 0) is the source for all three WRITE_TO cases,
  // with targets 5, 6 and 7.
  WRITE_TO_case1.WRITE_RESULT_MEMORY = static_cast<Place*>(LocalStateVariables[0]);
  WRITE_TO_case1.WRITE_DRAM = static_cast<Place*>(LocalStateVariables[5]);
  WRITE_TO_case2.WRITE_RESULT_MEMORY = static_cast<Place*>(LocalStateVariables[0]);
  WRITE_TO_case2.WRITE_L2 = static_cast<Place*>(LocalStateVariables[6]);
  WRITE_TO_case3.WRITE_RESULT_MEMORY = static_cast<Place*>(LocalStateVariables[0]);
  WRITE_TO_case3.WRITE_L1 = static_cast<Place*>(LocalStateVariables[7]);
}

void RESULT_MEMORY_MODEL_PHYSICALSAN::assignPlacesToActivitiesTimed() {}

// --------------------------------------------------------------------------
// READ_FROM_case1

RESULT_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case1::READ_FROMActivity_case1()
    : READ_RESULT_MEMORY(nullptr),
      READ_RESULT_MEMORY_Varnex_Mark(nullptr),
      READ_DRAM(nullptr),
      READ_DRAM_Varnex_Mark(nullptr),
      TheDistributionParameters(nullptr) {
  // The second argument is 0 for the READ_FROM cases and 1 for the WRITE_TO cases, matching the
  // positions of their groups in InitialGroupList. The 2 and 1 equal this case's rows in
  // AffectArcs and EnableArcs.
  ActivityInitialize("READ_FROM_case1", 0, Instantaneous, RaceEnabled, 2, 1, false);
}

RESULT_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case1::~READ_FROMActivity_case1() {}

bool RESULT_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case1::Enabled() {
  OldEnabled = NewEnabled;
  // Only the source mark is tested and READ_DRAM is never checked. OldEnabled keeps the previous
  // result so the two can be compared.
  NewEnabled = (*READ_RESULT_MEMORY_Varnex_Mark > 0);
  return NewEnabled;
}

double RESULT_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case1::Weight() {
  // The global rate is narrowed to float before being widened back to double, so 0.1 comes back as
  // about 0.10000000149. The global is read on each call, so a new value takes effect at the next
  // Weight call.
  return static_cast<double>(static_cast<float>(::dram_result_read_rate));
}

// Rate, SampleDistribution and ReturnDistributionParameters return neutral values because this
// case is set up as Instantaneous, which is also why TheDistributionParameters stays null.
double RESULT_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case1::Rate() { return 0.0; }

bool RESULT_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case1::ReactivationPredicate() {
  return false;
}

bool RESULT_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case1::ReactivationFunction() {
  return false;
}

double RESULT_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case1::SampleDistribution() {
  return 0.0;
}

double* RESULT_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case1::ReturnDistributionParameters() {
  return nullptr;
}

BaseActionClass* RESULT_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case1::Fire() {
  // The decrement and increment move one token. With READ_RESULT_MEMORY at 3 and READ_DRAM at 0,
  // one firing leaves 2 and 1.
  --*READ_RESULT_MEMORY_Varnex_Mark;
  ++*READ_DRAM_Varnex_Mark;
  return this;
}

int RESULT_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case1::Rank() { return 1; }

void RESULT_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case1::LinkVariables() {
  // Hands each place the address of the matching mark pointer. Enabled and Fire reach the marks
  // only through these pointers.
  READ_RESULT_MEMORY->Register(&READ_RESULT_MEMORY_Varnex_Mark);
  READ_DRAM->Register(&READ_DRAM_Varnex_Mark);
}

// --------------------------------------------------------------------------
// READ_FROM_case2

RESULT_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case2::READ_FROMActivity_case2()
    : READ_RESULT_MEMORY(nullptr),
      READ_RESULT_MEMORY_Varnex_Mark(nullptr),
      READ_L2(nullptr),
      READ_L2_Varnex_Mark(nullptr),
      TheDistributionParameters(nullptr) {
  ActivityInitialize("READ_FROM_case2", 0, Instantaneous, RaceEnabled, 2, 1, false);
}

RESULT_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case2::~READ_FROMActivity_case2() {}

bool RESULT_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case2::Enabled() {
  OldEnabled = NewEnabled;
  NewEnabled = (*READ_RESULT_MEMORY_Varnex_Mark > 0);
  return NewEnabled;
}

double RESULT_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case2::Weight() {
  // Uses the same float narrowing as case1, applied to l2_result_read_rate.
  return static_cast<double>(static_cast<float>(::l2_result_read_rate));
}

double RESULT_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case2::Rate() { return 0.0; }

bool RESULT_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case2::ReactivationPredicate() {
  return false;
}

bool RESULT_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case2::ReactivationFunction() {
  return false;
}

double RESULT_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case2::SampleDistribution() {
  return 0.0;
}

double* RESULT_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case2::ReturnDistributionParameters() {
  return nullptr;
}

BaseActionClass* RESULT_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case2::Fire() {
  --*READ_RESULT_MEMORY_Varnex_Mark;
  // This case has the same source as cases 1 and 3, but its token goes to READ_L2.
  ++*READ_L2_Varnex_Mark;
  return this;
}

int RESULT_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case2::Rank() { return 1; }

void RESULT_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case2::LinkVariables() {
  READ_RESULT_MEMORY->Register(&READ_RESULT_MEMORY_Varnex_Mark);
  READ_L2->Register(&READ_L2_Varnex_Mark);
}

// --------------------------------------------------------------------------
// READ_FROM_case3

RESULT_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case3::READ_FROMActivity_case3()
    : READ_RESULT_MEMORY(nullptr),
      READ_RESULT_MEMORY_Varnex_Mark(nullptr),
      READ_L1(nullptr),
      READ_L1_Varnex_Mark(nullptr),
      TheDistributionParameters(nullptr) {
  ActivityInitialize("READ_FROM_case3", 0, Instantaneous, RaceEnabled, 2, 1, false);
}

RESULT_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case3::~READ_FROMActivity_case3() {}

bool RESULT_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case3::Enabled() {
  OldEnabled = NewEnabled;
  NewEnabled = (*READ_RESULT_MEMORY_Varnex_Mark > 0);
  return NewEnabled;
}

double RESULT_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case3::Weight() {
  // Takes its weight from l1_result_read_rate, narrowed through float as in case1.
  return static_cast<double>(static_cast<float>(::l1_result_read_rate));
}

double RESULT_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case3::Rate() { return 0.0; }

bool RESULT_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case3::ReactivationPredicate() {
  return false;
}

bool RESULT_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case3::ReactivationFunction() {
  return false;
}

double RESULT_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case3::SampleDistribution() {
  return 0.0;
}

double* RESULT_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case3::ReturnDistributionParameters() {
  return nullptr;
}

BaseActionClass* RESULT_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case3::Fire() {
  --*READ_RESULT_MEMORY_Varnex_Mark;
  ++*READ_L1_Varnex_Mark;
  return this;
}

int RESULT_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case3::Rank() { return 1; }

void RESULT_MEMORY_MODEL_PHYSICALSAN::READ_FROMActivity_case3::LinkVariables() {
  READ_RESULT_MEMORY->Register(&READ_RESULT_MEMORY_Varnex_Mark);
  READ_L1->Register(&READ_L1_Varnex_Mark);
}

// --------------------------------------------------------------------------
// WRITE_TO_case1

RESULT_MEMORY_MODEL_PHYSICALSAN::WRITE_TOActivity_case1::WRITE_TOActivity_case1()
    : WRITE_RESULT_MEMORY(nullptr),
      WRITE_RESULT_MEMORY_Varnex_Mark(nullptr),
      WRITE_DRAM(nullptr),
      WRITE_DRAM_Varnex_Mark(nullptr),
      TheDistributionParameters(nullptr) {
  // The second argument is 1 because the WRITE_TO cases belong to WRITE_TOGroup, the second entry
  // of InitialGroupList.
  ActivityInitialize("WRITE_TO_case1", 1, Instantaneous, RaceEnabled, 2, 1, false);
}

RESULT_MEMORY_MODEL_PHYSICALSAN::WRITE_TOActivity_case1::~WRITE_TOActivity_case1() {}

bool RESULT_MEMORY_MODEL_PHYSICALSAN::WRITE_TOActivity_case1::Enabled() {
  OldEnabled = NewEnabled;
  NewEnabled = (*WRITE_RESULT_MEMORY_Varnex_Mark > 0);
  return NewEnabled;
}

double RESULT_MEMORY_MODEL_PHYSICALSAN::WRITE_TOActivity_case1::Weight() {
  // Narrowed through float in the same way as the READ_FROM weights.
  return static_cast<double>(static_cast<float>(::dram_result_write_rate));
}

double RESULT_MEMORY_MODEL_PHYSICALSAN::WRITE_TOActivity_case1::Rate() { return 0.0; }

bool RESULT_MEMORY_MODEL_PHYSICALSAN::WRITE_TOActivity_case1::ReactivationPredicate() {
  return false;
}

bool RESULT_MEMORY_MODEL_PHYSICALSAN::WRITE_TOActivity_case1::ReactivationFunction() {
  return false;
}

double RESULT_MEMORY_MODEL_PHYSICALSAN::WRITE_TOActivity_case1::SampleDistribution() { return 0.0; }

double* RESULT_MEMORY_MODEL_PHYSICALSAN::WRITE_TOActivity_case1::ReturnDistributionParameters() {
  return nullptr;
}

BaseActionClass* RESULT_MEMORY_MODEL_PHYSICALSAN::WRITE_TOActivity_case1::Fire() {
  // Moves one token from WRITE_RESULT_MEMORY to WRITE_DRAM. When firing follows a true Enabled,
  // the source is at least 1 before the decrement.
  --*WRITE_RESULT_MEMORY_Varnex_Mark;
  ++*WRITE_DRAM_Varnex_Mark;
  return this;
}

int RESULT_MEMORY_MODEL_PHYSICALSAN::WRITE_TOActivity_case1::Rank() { return 1; }

void RESULT_MEMORY_MODEL_PHYSICALSAN::WRITE_TOActivity_case1::LinkVariables() {
  // Registers the shared source first and this case's own target second.
  WRITE_RESULT_MEMORY->Register(&WRITE_RESULT_MEMORY_Varnex_Mark);
  WRITE_DRAM->Register(&WRITE_DRAM_Varnex_Mark);
}

// --------------------------------------------------------------------------
// WRITE_TO_case2

RESULT_MEMORY_MODEL_PHYSICALSAN::WRITE_TOActivity_case2::WRITE_TOActivity_case2()
    : WRITE_RESULT_MEMORY(nullptr),
      WRITE_RESULT_MEMORY_Varnex_Mark(nullptr),
      WRITE_L2(nullptr),
      WRITE_L2_Varnex_Mark(nullptr),
      TheDistributionParameters(nullptr) {
  ActivityInitialize("WRITE_TO_case2", 1, Instantaneous, RaceEnabled, 2, 1, false);
}

RESULT_MEMORY_MODEL_PHYSICALSAN::WRITE_TOActivity_case2::~WRITE_TOActivity_case2() {}

bool RESULT_MEMORY_MODEL_PHYSICALSAN::WRITE_TOActivity_case2::Enabled() {
  OldEnabled = NewEnabled;
  NewEnabled = (*WRITE_RESULT_MEMORY_Varnex_Mark > 0);
  return NewEnabled;
}

double RESULT_MEMORY_MODEL_PHYSICALSAN::WRITE_TOActivity_case2::Weight() {
  // The weight for the L2 write case comes from l2_result_write_rate.
  return static_cast<double>(static_cast<float>(::l2_result_write_rate));
}

double RESULT_MEMORY_MODEL_PHYSICALSAN::WRITE_TOActivity_case2::Rate() { return 0.0; }

bool RESULT_MEMORY_MODEL_PHYSICALSAN::WRITE_TOActivity_case2::ReactivationPredicate() {
  return false;
}

bool RESULT_MEMORY_MODEL_PHYSICALSAN::WRITE_TOActivity_case2::ReactivationFunction() {
  return false;
}

double RESULT_MEMORY_MODEL_PHYSICALSAN::WRITE_TOActivity_case2::SampleDistribution() { return 0.0; }

double* RESULT_MEMORY_MODEL_PHYSICALSAN::WRITE_TOActivity_case2::ReturnDistributionParameters() {
  return nullptr;
}

BaseActionClass* RESULT_MEMORY_MODEL_PHYSICALSAN::WRITE_TOActivity_case2::Fire() {
  --*WRITE_RESULT_MEMORY_Varnex_Mark;
  // Same source as the other WRITE_TO cases; here the token goes to WRITE_L2.
  ++*WRITE_L2_Varnex_Mark;
  return this;
}

int RESULT_MEMORY_MODEL_PHYSICALSAN::WRITE_TOActivity_case2::Rank() { return 1; }

void RESULT_MEMORY_MODEL_PHYSICALSAN::WRITE_TOActivity_case2::LinkVariables() {
  WRITE_RESULT_MEMORY->Register(&WRITE_RESULT_MEMORY_Varnex_Mark);
  WRITE_L2->Register(&WRITE_L2_Varnex_Mark);
}

// --------------------------------------------------------------------------
// WRITE_TO_case3

RESULT_MEMORY_MODEL_PHYSICALSAN::WRITE_TOActivity_case3::WRITE_TOActivity_case3()
    : WRITE_RESULT_MEMORY(nullptr),
      WRITE_RESULT_MEMORY_Varnex_Mark(nullptr),
      WRITE_L1(nullptr),
      WRITE_L1_Varnex_Mark(nullptr),
      TheDistributionParameters(nullptr) {
  ActivityInitialize("WRITE_TO_case3", 1, Instantaneous, RaceEnabled, 2, 1, false);
}

RESULT_MEMORY_MODEL_PHYSICALSAN::WRITE_TOActivity_case3::~WRITE_TOActivity_case3() {}

bool RESULT_MEMORY_MODEL_PHYSICALSAN::WRITE_TOActivity_case3::Enabled() {
  OldEnabled = NewEnabled;
  NewEnabled = (*WRITE_RESULT_MEMORY_Varnex_Mark > 0);
  return NewEnabled;
}

double RESULT_MEMORY_MODEL_PHYSICALSAN::WRITE_TOActivity_case3::Weight() {
  // The weight for the L1 write case comes from l1_result_write_rate.
  return static_cast<double>(static_cast<float>(::l1_result_write_rate));
}

double RESULT_MEMORY_MODEL_PHYSICALSAN::WRITE_TOActivity_case3::Rate() { return 0.0; }

bool RESULT_MEMORY_MODEL_PHYSICALSAN::WRITE_TOActivity_case3::ReactivationPredicate() {
  return false;
}

bool RESULT_MEMORY_MODEL_PHYSICALSAN::WRITE_TOActivity_case3::ReactivationFunction() {
  return false;
}

double RESULT_MEMORY_MODEL_PHYSICALSAN::WRITE_TOActivity_case3::SampleDistribution() { return 0.0; }

double* RESULT_MEMORY_MODEL_PHYSICALSAN::WRITE_TOActivity_case3::ReturnDistributionParameters() {
  return nullptr;
}

BaseActionClass* RESULT_MEMORY_MODEL_PHYSICALSAN::WRITE_TOActivity_case3::Fire() {
  --*WRITE_RESULT_MEMORY_Varnex_Mark;
  // With WRITE_RESULT_MEMORY at 1 and WRITE_L1 at 0, firing leaves 0 and 1, and that disables all
  // three WRITE_TO cases.
  ++*WRITE_L1_Varnex_Mark;
  return this;
}

int RESULT_MEMORY_MODEL_PHYSICALSAN::WRITE_TOActivity_case3::Rank() { return 1; }

void RESULT_MEMORY_MODEL_PHYSICALSAN::WRITE_TOActivity_case3::LinkVariables() {
  WRITE_RESULT_MEMORY->Register(&WRITE_RESULT_MEMORY_Varnex_Mark);
  // Follows the same pattern as every case here: shared source first, own target second.
  WRITE_L1->Register(&WRITE_L1_Varnex_Mark);
}
