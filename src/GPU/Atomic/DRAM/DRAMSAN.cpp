/*
 * Builds the DRAM model: eleven places that all start empty, eight instantaneous activities and
 * one two-case group, connected by arc tables. A token in READ_DRAM takes one of two cases, to
 * MEMORY_OK or to MEMORY_KO. A follow-up activity then turns it into an OK_READ or KO_READ token
 * plus a MEM_OP_COMPLETE token. A write needs a WRITE_DRAM token together with a RESULT_OK or
 * RESULT_KO token; it passes through OK_CONTENT or KO_CONTENT and also ends as a MEM_OP_COMPLETE
 * token. No activity here adds to READ_DRAM, WRITE_DRAM, RESULT_OK or RESULT_KO, so the model
 * stays idle until those places get tokens by other means.
 */
#include "GPU/Atomic/DRAM/DRAMSAN.h"

// Arcs as (place index, activity position) pairs, in declaration order.
static const int AffectArcs[20][2] = {{4, 0}, {0, 0}, {1, 0}, {3, 1}, {1, 1}, {2, 1}, {5, 2},
    {3, 2}, {5, 3}, {4, 3}, {6, 4}, {1, 4}, {7, 5}, {1, 5}, {8, 6}, {10, 6}, {6, 6}, {10, 7},
    {9, 7}, {7, 7}};
// Row {5, 2} of AffectArcs, for example, joins InitialPlaces[5], READ_DRAM, to
// InitialActionList[2], READ_FROM_case1. Every EnableArcs row names a place that the matching
// activity's Enabled reads.
static const int EnableArcs[10][2] = {{4, 0}, {3, 1}, {5, 2}, {5, 3}, {6, 4}, {7, 5}, {8, 6},
    {10, 6}, {10, 7}, {9, 7}};

DRAMSAN::DRAMSAN() {
  // The group is filled with both cases before InitialGroupList takes its address, so it holds
  // both when handed to initializeSANModelNow; the 2 matches the two appends.
  READ_FROMGroup.initialize(2, "READ_FROMGroup");
  READ_FROMGroup.appendGroup(&READ_FROM_case1);
  READ_FROMGroup.appendGroup(&READ_FROM_case2);

  // There are eight actions but seven groups: the two READ_FROM cases appear separately here and
  // together as READ_FROMGroup below, while every other activity is its own group.
  Activity* InitialActionList[8] = {&Instantaneous_Activity2, &Instantaneous_Activity1,
      &READ_FROM_case1, &READ_FROM_case2, &Instantaneous_Activity12, &Instantaneous_Activity23,
      &WRITE_WITH_OK_DATA, &WRITE_WITH_KO_DATA};
  BaseGroupClass* InitialGroupList[7] = {&Instantaneous_Activity2, &Instantaneous_Activity1,
      &READ_FROMGroup, &Instantaneous_Activity12, &Instantaneous_Activity23, &WRITE_WITH_OK_DATA,
      &WRITE_WITH_KO_DATA};

  KO_READ = new Place("KO_READ", 0);
  MEM_OP_COMPLETE = new Place("MEM_OP_COMPLETE", 0);
  OK_READ = new Place("OK_READ", 0);
  MEMORY_OK = new Place("MEMORY_OK", 0);
  MEMORY_KO = new Place("MEMORY_KO", 0);
  READ_DRAM = new Place("READ_DRAM", 0);
  OK_CONTENT = new Place("OK_CONTENT", 0);
  KO_CONTENT = new Place("KO_CONTENT", 0);
  RESULT_OK = new Place("RESULT_OK", 0);
  RESULT_KO = new Place("RESULT_KO", 0);
  WRITE_DRAM = new Place("WRITE_DRAM", 0);
  // This order fixes the indices used by the arc tables and by assignPlacesToActivitiesInst: 1 is
  // MEM_OP_COMPLETE, 5 READ_DRAM and 10 WRITE_DRAM.
  BaseStateVariableClass* InitialPlaces[11] = {KO_READ, MEM_OP_COMPLETE, OK_READ, MEMORY_OK,
      MEMORY_KO, READ_DRAM, OK_CONTENT, KO_CONTENT, RESULT_OK, RESULT_KO, WRITE_DRAM};
  BaseStateVariableClass* InitialROPlaces[1] = {nullptr};  // no read-only places

  // The counts are 11 places, 0 read-only places, 8 activities and 7 groups, matching the array
  // sizes above.
  initializeSANModelNow("DRAM", 11, InitialPlaces, 0, InitialROPlaces, 8,
                        InitialActionList, 7, InitialGroupList);
  // Assignment needs LocalStateVariables, which is filled by the call above, and LinkVariables
  // dereferences the place pointers that start null, so these three steps must run in this order.
  assignPlacesToActivitiesInst();
  assignPlacesToActivitiesTimed();

  for (const auto& arc : AffectArcs) {
    AddAffectArc(InitialPlaces[arc[0]], InitialActionList[arc[1]]);
  }
  for (const auto& arc : EnableArcs) {
    AddEnableArc(InitialPlaces[arc[0]], InitialActionList[arc[1]]);
  }

  for (Activity* a : InitialActionList) a->LinkVariables();
  // The method is empty, so the initial marking is exactly the zeros given to the places above.
  CustomInitialization();
}

DRAMSAN::~DRAMSAN() {
  // Every place this model created. A place that the Join merged gave up
  // the merged storage, so deleting it touches nothing shared.
  if (LocalStateVariables != nullptr) {
    for (int i = 0; i < NumStateVariables - NumReadOnlyPlaces; i++) {
      delete LocalStateVariables[i];
    }
  }
}

void DRAMSAN::CustomInitialization() {}

void DRAMSAN::assignPlacesToActivitiesInst() {
  // Each index is the place's position in InitialPlaces. Index 1 (MEM_OP_COMPLETE) goes to four
  // activities, 5 (READ_DRAM) to both read cases and 10 (WRITE_DRAM) to both write activities, so
  // those activities share the same Place objects.
  Instantaneous_Activity2.MEMORY_KO = static_cast<Place*>(LocalStateVariables[4]);
  Instantaneous_Activity2.KO_READ = static_cast<Place*>(LocalStateVariables[0]);
  Instantaneous_Activity2.MEM_OP_COMPLETE = static_cast<Place*>(LocalStateVariables[1]);
  Instantaneous_Activity1.MEMORY_OK = static_cast<Place*>(LocalStateVariables[3]);
  Instantaneous_Activity1.MEM_OP_COMPLETE = static_cast<Place*>(LocalStateVariables[1]);
  Instantaneous_Activity1.OK_READ = static_cast<Place*>(LocalStateVariables[2]);
  READ_FROM_case1.READ_DRAM = static_cast<Place*>(LocalStateVariables[5]);
  READ_FROM_case1.MEMORY_OK = static_cast<Place*>(LocalStateVariables[3]);
  READ_FROM_case2.READ_DRAM = static_cast<Place*>(LocalStateVariables[5]);
  READ_FROM_case2.MEMORY_KO = static_cast<Place*>(LocalStateVariables[4]);
  Instantaneous_Activity12.OK_CONTENT = static_cast<Place*>(LocalStateVariables[6]);
  Instantaneous_Activity12.MEM_OP_COMPLETE = static_cast<Place*>(LocalStateVariables[1]);
  Instantaneous_Activity23.KO_CONTENT = static_cast<Place*>(LocalStateVariables[7]);
  Instantaneous_Activity23.MEM_OP_COMPLETE = static_cast<Place*>(LocalStateVariables[1]);
  WRITE_WITH_OK_DATA.RESULT_OK = static_cast<Place*>(LocalStateVariables[8]);
  WRITE_WITH_OK_DATA.WRITE_DRAM = static_cast<Place*>(LocalStateVariables[10]);
  WRITE_WITH_OK_DATA.OK_CONTENT = static_cast<Place*>(LocalStateVariables[6]);
  WRITE_WITH_KO_DATA.WRITE_DRAM = static_cast<Place*>(LocalStateVariables[10]);
  WRITE_WITH_KO_DATA.RESULT_KO = static_cast<Place*>(LocalStateVariables[9]);
  WRITE_WITH_KO_DATA.KO_CONTENT = static_cast<Place*>(LocalStateVariables[7]);
}

void DRAMSAN::assignPlacesToActivitiesTimed() {}

// --------------------------------------------------------------------------
// Instantaneous_Activity2

DRAMSAN::Instantaneous_Activity2Activity::Instantaneous_Activity2Activity()
    : MEMORY_KO(nullptr),
      MEMORY_KO_Varnex_Mark(nullptr),
      KO_READ(nullptr),
      KO_READ_Varnex_Mark(nullptr),
      MEM_OP_COMPLETE(nullptr),
      MEM_OP_COMPLETE_Varnex_Mark(nullptr),
      TheDistributionParameters(nullptr) {
  // The 3 and 1 equal its affect rows (MEMORY_KO, KO_READ, MEM_OP_COMPLETE) and its single enable
  // row (MEMORY_KO); the 0 is its position in both lists.
  ActivityInitialize("Instantaneous_Activity2", 0, Instantaneous, RaceEnabled, 3, 1, false);
}

DRAMSAN::Instantaneous_Activity2Activity::~Instantaneous_Activity2Activity() {}

bool DRAMSAN::Instantaneous_Activity2Activity::Enabled() {
  OldEnabled = NewEnabled;
  // Within this model, only READ_FROM_case2 adds tokens to MEMORY_KO.
  NewEnabled = (*MEMORY_KO_Varnex_Mark > 0);
  return NewEnabled;
}

// The weight is 1.0 because this activity forms its own one-member group; rate and sampled delay
// are 0.0, as for every instantaneous activity here.
double DRAMSAN::Instantaneous_Activity2Activity::Weight() { return 1.0; }

double DRAMSAN::Instantaneous_Activity2Activity::Rate() { return 0.0; }

bool DRAMSAN::Instantaneous_Activity2Activity::ReactivationPredicate() { return false; }

bool DRAMSAN::Instantaneous_Activity2Activity::ReactivationFunction() { return false; }

double DRAMSAN::Instantaneous_Activity2Activity::SampleDistribution() { return 0.0; }

double* DRAMSAN::Instantaneous_Activity2Activity::ReturnDistributionParameters() { return nullptr; }

BaseActionClass* DRAMSAN::Instantaneous_Activity2Activity::Fire() {
  // From MEMORY_KO 1, KO_READ 0, MEM_OP_COMPLETE 0 this leaves 0, 1, 1, so a failed read produces
  // both a data token and a completion token.
  --*MEMORY_KO_Varnex_Mark;
  ++*KO_READ_Varnex_Mark;
  ++*MEM_OP_COMPLETE_Varnex_Mark;
  return this;
}

int DRAMSAN::Instantaneous_Activity2Activity::Rank() { return 1; }

// Fire writes through all three of these pointers, and each starts null, so registration must come
// first.
void DRAMSAN::Instantaneous_Activity2Activity::LinkVariables() {
  MEMORY_KO->Register(&MEMORY_KO_Varnex_Mark);
  KO_READ->Register(&KO_READ_Varnex_Mark);
  MEM_OP_COMPLETE->Register(&MEM_OP_COMPLETE_Varnex_Mark);
}

// --------------------------------------------------------------------------
// Instantaneous_Activity1

DRAMSAN::Instantaneous_Activity1Activity::Instantaneous_Activity1Activity()
    : MEMORY_OK(nullptr),
      MEMORY_OK_Varnex_Mark(nullptr),
      MEM_OP_COMPLETE(nullptr),
      MEM_OP_COMPLETE_Varnex_Mark(nullptr),
      OK_READ(nullptr),
      OK_READ_Varnex_Mark(nullptr),
      TheDistributionParameters(nullptr) {
  // Same arc counts as Instantaneous_Activity2; the 1 is its position in both lists.
  ActivityInitialize("Instantaneous_Activity1", 1, Instantaneous, RaceEnabled, 3, 1, false);
}

DRAMSAN::Instantaneous_Activity1Activity::~Instantaneous_Activity1Activity() {}

bool DRAMSAN::Instantaneous_Activity1Activity::Enabled() {
  OldEnabled = NewEnabled;
  // Within this model, only READ_FROM_case1 adds tokens to MEMORY_OK.
  NewEnabled = (*MEMORY_OK_Varnex_Mark > 0);
  return NewEnabled;
}

double DRAMSAN::Instantaneous_Activity1Activity::Weight() { return 1.0; }

double DRAMSAN::Instantaneous_Activity1Activity::Rate() { return 0.0; }

bool DRAMSAN::Instantaneous_Activity1Activity::ReactivationPredicate() { return false; }

bool DRAMSAN::Instantaneous_Activity1Activity::ReactivationFunction() { return false; }

double DRAMSAN::Instantaneous_Activity1Activity::SampleDistribution() { return 0.0; }

double* DRAMSAN::Instantaneous_Activity1Activity::ReturnDistributionParameters() { return nullptr; }

BaseActionClass* DRAMSAN::Instantaneous_Activity1Activity::Fire() {
  // This is the success counterpart: MEMORY_OK loses one token, and MEM_OP_COMPLETE and OK_READ
  // gain one each.
  --*MEMORY_OK_Varnex_Mark;
  ++*MEM_OP_COMPLETE_Varnex_Mark;
  ++*OK_READ_Varnex_Mark;
  return this;
}

int DRAMSAN::Instantaneous_Activity1Activity::Rank() { return 1; }

void DRAMSAN::Instantaneous_Activity1Activity::LinkVariables() {
  MEMORY_OK->Register(&MEMORY_OK_Varnex_Mark);
  MEM_OP_COMPLETE->Register(&MEM_OP_COMPLETE_Varnex_Mark);
  OK_READ->Register(&OK_READ_Varnex_Mark);
}

// --------------------------------------------------------------------------
// READ_FROM_case1

DRAMSAN::READ_FROMActivity_case1::READ_FROMActivity_case1()
    : READ_DRAM(nullptr),
      READ_DRAM_Varnex_Mark(nullptr),
      MEMORY_OK(nullptr),
      MEMORY_OK_Varnex_Mark(nullptr),
      TheDistributionParameters(nullptr) {
  // Both cases pass 2, READ_FROMGroup's position in InitialGroupList, even though case1 is at 2
  // and case2 at 3 in InitialActionList. For every activity in this model, this argument follows
  // the group list.
  ActivityInitialize("READ_FROM_case1", 2, Instantaneous, RaceEnabled, 2, 1, false);
}

DRAMSAN::READ_FROMActivity_case1::~READ_FROMActivity_case1() {}

bool DRAMSAN::READ_FROMActivity_case1::Enabled() {
  OldEnabled = NewEnabled;
  // Both cases test the same condition, so they are enabled together whenever READ_DRAM holds a
  // token.
  NewEnabled = (*READ_DRAM_Varnex_Mark > 0);
  return NewEnabled;
}

// The two case weights, 0.5 and 0.5, are equal and sum to 1.
double DRAMSAN::READ_FROMActivity_case1::Weight() { return 0.5; }

double DRAMSAN::READ_FROMActivity_case1::Rate() { return 0.0; }

bool DRAMSAN::READ_FROMActivity_case1::ReactivationPredicate() { return false; }

bool DRAMSAN::READ_FROMActivity_case1::ReactivationFunction() { return false; }

double DRAMSAN::READ_FROMActivity_case1::SampleDistribution() { return 0.0; }

double* DRAMSAN::READ_FROMActivity_case1::ReturnDistributionParameters() { return nullptr; }

BaseActionClass* DRAMSAN::READ_FROMActivity_case1::Fire() {
  // Either case removes one READ_DRAM token; this one sends it to MEMORY_OK, so READ_DRAM 2
  // becomes 1 with MEMORY_OK 1.
  --*READ_DRAM_Varnex_Mark;
  ++*MEMORY_OK_Varnex_Mark;
  return this;
}

int DRAMSAN::READ_FROMActivity_case1::Rank() { return 1; }

void DRAMSAN::READ_FROMActivity_case1::LinkVariables() {
  READ_DRAM->Register(&READ_DRAM_Varnex_Mark);
  MEMORY_OK->Register(&MEMORY_OK_Varnex_Mark);
}

// --------------------------------------------------------------------------
// READ_FROM_case2

DRAMSAN::READ_FROMActivity_case2::READ_FROMActivity_case2()
    : READ_DRAM(nullptr),
      READ_DRAM_Varnex_Mark(nullptr),
      MEMORY_KO(nullptr),
      MEMORY_KO_Varnex_Mark(nullptr),
      TheDistributionParameters(nullptr) {
  // The index is again 2 because both cases belong to READ_FROMGroup.
  ActivityInitialize("READ_FROM_case2", 2, Instantaneous, RaceEnabled, 2, 1, false);
}

DRAMSAN::READ_FROMActivity_case2::~READ_FROMActivity_case2() {}

bool DRAMSAN::READ_FROMActivity_case2::Enabled() {
  OldEnabled = NewEnabled;
  NewEnabled = (*READ_DRAM_Varnex_Mark > 0);
  return NewEnabled;
}

double DRAMSAN::READ_FROMActivity_case2::Weight() { return 0.5; }

double DRAMSAN::READ_FROMActivity_case2::Rate() { return 0.0; }

bool DRAMSAN::READ_FROMActivity_case2::ReactivationPredicate() { return false; }

bool DRAMSAN::READ_FROMActivity_case2::ReactivationFunction() { return false; }

double DRAMSAN::READ_FROMActivity_case2::SampleDistribution() { return 0.0; }

double* DRAMSAN::READ_FROMActivity_case2::ReturnDistributionParameters() { return nullptr; }

// The token goes to MEMORY_KO, which enables Instantaneous_Activity2.
BaseActionClass* DRAMSAN::READ_FROMActivity_case2::Fire() {
  --*READ_DRAM_Varnex_Mark;
  ++*MEMORY_KO_Varnex_Mark;
  return this;
}

int DRAMSAN::READ_FROMActivity_case2::Rank() { return 1; }

void DRAMSAN::READ_FROMActivity_case2::LinkVariables() {
  READ_DRAM->Register(&READ_DRAM_Varnex_Mark);
  MEMORY_KO->Register(&MEMORY_KO_Varnex_Mark);
}

// --------------------------------------------------------------------------
// Instantaneous_Activity12

DRAMSAN::Instantaneous_Activity12Activity::Instantaneous_Activity12Activity()
    : OK_CONTENT(nullptr),
      OK_CONTENT_Varnex_Mark(nullptr),
      MEM_OP_COMPLETE(nullptr),
      MEM_OP_COMPLETE_Varnex_Mark(nullptr),
      TheDistributionParameters(nullptr) {
  // The 2 and 1 cover OK_CONTENT and MEM_OP_COMPLETE as affected places and OK_CONTENT as the
  // enabling place; the 3 is its group position, while its action position is 4.
  ActivityInitialize("Instantaneous_Activity12", 3, Instantaneous, RaceEnabled, 2, 1, false);
}

DRAMSAN::Instantaneous_Activity12Activity::~Instantaneous_Activity12Activity() {}

bool DRAMSAN::Instantaneous_Activity12Activity::Enabled() {
  OldEnabled = NewEnabled;
  // Within this model, only WRITE_WITH_OK_DATA adds tokens to OK_CONTENT.
  NewEnabled = (*OK_CONTENT_Varnex_Mark > 0);
  return NewEnabled;
}

double DRAMSAN::Instantaneous_Activity12Activity::Weight() { return 1.0; }

double DRAMSAN::Instantaneous_Activity12Activity::Rate() { return 0.0; }

bool DRAMSAN::Instantaneous_Activity12Activity::ReactivationPredicate() { return false; }

bool DRAMSAN::Instantaneous_Activity12Activity::ReactivationFunction() { return false; }

double DRAMSAN::Instantaneous_Activity12Activity::SampleDistribution() { return 0.0; }

double* DRAMSAN::Instantaneous_Activity12Activity::ReturnDistributionParameters() {
  return nullptr;
}

BaseActionClass* DRAMSAN::Instantaneous_Activity12Activity::Fire() {
  // This completes an OK write: one OK_CONTENT token becomes one MEM_OP_COMPLETE token.
  --*OK_CONTENT_Varnex_Mark;
  ++*MEM_OP_COMPLETE_Varnex_Mark;
  return this;
}

int DRAMSAN::Instantaneous_Activity12Activity::Rank() { return 1; }

void DRAMSAN::Instantaneous_Activity12Activity::LinkVariables() {
  OK_CONTENT->Register(&OK_CONTENT_Varnex_Mark);
  MEM_OP_COMPLETE->Register(&MEM_OP_COMPLETE_Varnex_Mark);
}

// --------------------------------------------------------------------------
// Instantaneous_Activity23

DRAMSAN::Instantaneous_Activity23Activity::Instantaneous_Activity23Activity()
    : KO_CONTENT(nullptr),
      KO_CONTENT_Varnex_Mark(nullptr),
      MEM_OP_COMPLETE(nullptr),
      MEM_OP_COMPLETE_Varnex_Mark(nullptr),
      TheDistributionParameters(nullptr) {
  // Its group position is 4 and its action position is 5; the arc counts are the same as for
  // Instantaneous_Activity12.
  ActivityInitialize("Instantaneous_Activity23", 4, Instantaneous, RaceEnabled, 2, 1, false);
}

DRAMSAN::Instantaneous_Activity23Activity::~Instantaneous_Activity23Activity() {}

bool DRAMSAN::Instantaneous_Activity23Activity::Enabled() {
  OldEnabled = NewEnabled;
  NewEnabled = (*KO_CONTENT_Varnex_Mark > 0);
  return NewEnabled;
}

double DRAMSAN::Instantaneous_Activity23Activity::Weight() { return 1.0; }

double DRAMSAN::Instantaneous_Activity23Activity::Rate() { return 0.0; }

bool DRAMSAN::Instantaneous_Activity23Activity::ReactivationPredicate() { return false; }

bool DRAMSAN::Instantaneous_Activity23Activity::ReactivationFunction() { return false; }

double DRAMSAN::Instantaneous_Activity23Activity::SampleDistribution() { return 0.0; }

double* DRAMSAN::Instantaneous_Activity23Activity::ReturnDistributionParameters() {
  return nullptr;
}

BaseActionClass* DRAMSAN::Instantaneous_Activity23Activity::Fire() {
  // This completes a KO write: KO_CONTENT 1, MEM_OP_COMPLETE 0 becomes 0, 1.
  --*KO_CONTENT_Varnex_Mark;
  ++*MEM_OP_COMPLETE_Varnex_Mark;
  return this;
}

int DRAMSAN::Instantaneous_Activity23Activity::Rank() { return 1; }

void DRAMSAN::Instantaneous_Activity23Activity::LinkVariables() {
  KO_CONTENT->Register(&KO_CONTENT_Varnex_Mark);
  MEM_OP_COMPLETE->Register(&MEM_OP_COMPLETE_Varnex_Mark);
}

// --------------------------------------------------------------------------
// WRITE_WITH_OK_DATA

DRAMSAN::WRITE_WITH_OK_DATAActivity::WRITE_WITH_OK_DATAActivity()
    : RESULT_OK(nullptr),
      RESULT_OK_Varnex_Mark(nullptr),
      WRITE_DRAM(nullptr),
      WRITE_DRAM_Varnex_Mark(nullptr),
      OK_CONTENT(nullptr),
      OK_CONTENT_Varnex_Mark(nullptr),
      TheDistributionParameters(nullptr) {
  // The 3 and 2 equal its affect rows (RESULT_OK, WRITE_DRAM, OK_CONTENT) and its enable rows
  // (RESULT_OK, WRITE_DRAM); the 5 is its group position.
  ActivityInitialize("WRITE_WITH_OK_DATA", 5, Instantaneous, RaceEnabled, 3, 2, false);
}

DRAMSAN::WRITE_WITH_OK_DATAActivity::~WRITE_WITH_OK_DATAActivity() {}

bool DRAMSAN::WRITE_WITH_OK_DATAActivity::Enabled() {
  OldEnabled = NewEnabled;
  // A write request and an OK result are both needed: WRITE_DRAM 1 with RESULT_OK 0 stays
  // disabled.
  NewEnabled = (*RESULT_OK_Varnex_Mark > 0) && (*WRITE_DRAM_Varnex_Mark > 0);
  return NewEnabled;
}

double DRAMSAN::WRITE_WITH_OK_DATAActivity::Weight() { return 1.0; }

double DRAMSAN::WRITE_WITH_OK_DATAActivity::Rate() { return 0.0; }

bool DRAMSAN::WRITE_WITH_OK_DATAActivity::ReactivationPredicate() { return false; }

bool DRAMSAN::WRITE_WITH_OK_DATAActivity::ReactivationFunction() { return false; }

double DRAMSAN::WRITE_WITH_OK_DATAActivity::SampleDistribution() { return 0.0; }

double* DRAMSAN::WRITE_WITH_OK_DATAActivity::ReturnDistributionParameters() { return nullptr; }

BaseActionClass* DRAMSAN::WRITE_WITH_OK_DATAActivity::Fire() {
  // One token is taken from each input: RESULT_OK 1, WRITE_DRAM 1, OK_CONTENT 0 become 0, 0, 1,
  // which enables Instantaneous_Activity12.
  --*RESULT_OK_Varnex_Mark;
  --*WRITE_DRAM_Varnex_Mark;
  ++*OK_CONTENT_Varnex_Mark;
  return this;
}

int DRAMSAN::WRITE_WITH_OK_DATAActivity::Rank() { return 1; }

void DRAMSAN::WRITE_WITH_OK_DATAActivity::LinkVariables() {
  RESULT_OK->Register(&RESULT_OK_Varnex_Mark);
  WRITE_DRAM->Register(&WRITE_DRAM_Varnex_Mark);
  OK_CONTENT->Register(&OK_CONTENT_Varnex_Mark);
}

// --------------------------------------------------------------------------
// WRITE_WITH_KO_DATA

DRAMSAN::WRITE_WITH_KO_DATAActivity::WRITE_WITH_KO_DATAActivity()
    : WRITE_DRAM(nullptr),
      WRITE_DRAM_Varnex_Mark(nullptr),
      RESULT_KO(nullptr),
      RESULT_KO_Varnex_Mark(nullptr),
      KO_CONTENT(nullptr),
      KO_CONTENT_Varnex_Mark(nullptr),
      TheDistributionParameters(nullptr) {
  // Same arc counts as WRITE_WITH_OK_DATA; the 6 is its group position.
  ActivityInitialize("WRITE_WITH_KO_DATA", 6, Instantaneous, RaceEnabled, 3, 2, false);
}

DRAMSAN::WRITE_WITH_KO_DATAActivity::~WRITE_WITH_KO_DATAActivity() {}

bool DRAMSAN::WRITE_WITH_KO_DATAActivity::Enabled() {
  OldEnabled = NewEnabled;
  // This activity shares WRITE_DRAM with WRITE_WITH_OK_DATA. With WRITE_DRAM 1 and both RESULT_OK
  // and RESULT_KO positive, both write activities are enabled, and a firing of either empties
  // WRITE_DRAM, which disables the other.
  NewEnabled = (*WRITE_DRAM_Varnex_Mark > 0) && (*RESULT_KO_Varnex_Mark > 0);
  return NewEnabled;
}

double DRAMSAN::WRITE_WITH_KO_DATAActivity::Weight() { return 1.0; }

double DRAMSAN::WRITE_WITH_KO_DATAActivity::Rate() { return 0.0; }

bool DRAMSAN::WRITE_WITH_KO_DATAActivity::ReactivationPredicate() { return false; }

bool DRAMSAN::WRITE_WITH_KO_DATAActivity::ReactivationFunction() { return false; }

double DRAMSAN::WRITE_WITH_KO_DATAActivity::SampleDistribution() { return 0.0; }

double* DRAMSAN::WRITE_WITH_KO_DATAActivity::ReturnDistributionParameters() { return nullptr; }

BaseActionClass* DRAMSAN::WRITE_WITH_KO_DATAActivity::Fire() {
  // RESULT_KO and WRITE_DRAM lose one token each and KO_CONTENT gains one, which enables
  // Instantaneous_Activity23.
  --*WRITE_DRAM_Varnex_Mark;
  --*RESULT_KO_Varnex_Mark;
  ++*KO_CONTENT_Varnex_Mark;
  return this;
}

int DRAMSAN::WRITE_WITH_KO_DATAActivity::Rank() { return 1; }

// Enabled reads two of these pointers and Fire reads all three, so this must run before either of
// them.
void DRAMSAN::WRITE_WITH_KO_DATAActivity::LinkVariables() {
  WRITE_DRAM->Register(&WRITE_DRAM_Varnex_Mark);
  RESULT_KO->Register(&RESULT_KO_Varnex_Mark);
  KO_CONTENT->Register(&KO_CONTENT_Varnex_Mark);
}
