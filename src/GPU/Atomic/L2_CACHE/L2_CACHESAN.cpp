/*
 * Builds the L2_CACHE SAN model and defines its eight instantaneous activities. The constructor
 * creates eleven places with zero marking and passes them, the activities and seven groups to
 * initializeSANModelNow. It then points each activity at its places, adds affect and enable arcs
 * from two index tables, and links each activity's mark pointers. That order matters, because
 * LinkVariables dereferences the Place pointers and Enabled and Fire dereference the mark
 * pointers. Tokens flow from READ_L2 through one of the two READ_FROM cases into MEMORY_OK or
 * MEMORY_KO, then on to MEM_OP_COMPLETE plus OK_READ or KO_READ; WRITE_L2 combined with RESULT_OK
 * or RESULT_KO yields OK_CONTENT or KO_CONTENT, which then yields MEM_OP_COMPLETE.
 */
#include "GPU/Atomic/L2_CACHE/L2_CACHESAN.h"

// Arcs as (place index, activity position) pairs, in declaration order.
static const int AffectArcs[20][2] = {{0, 0}, {1, 0}, {2, 1}, {1, 1}, {8, 2}, {3, 2}, {2, 2},
    {3, 3}, {6, 3}, {0, 3}, {5, 4}, {1, 4}, {4, 4}, {7, 5}, {9, 5}, {7, 6}, {5, 6}, {9, 7},
    {1, 7}, {10, 7}};
// For each activity, these pairs list exactly the places its Enabled reads. WRITE_WITH_OK_DATA
// (position 2) gets two entries, RESULT_OK (8) and WRITE_L2 (3), while each single-test activity
// gets one.
static const int EnableArcs[10][2] = {{0, 0}, {2, 1}, {8, 2}, {3, 2}, {3, 3}, {6, 3}, {5, 4},
    {7, 5}, {7, 6}, {9, 7}};

L2_CACHESAN::L2_CACHESAN() {
  // READ_FROM is the only activity here with cases, so it is the only group that is initialised,
  // sized 2, and filled with its two case objects.
  READ_FROMGroup.initialize(2, "READ_FROMGroup");
  READ_FROMGroup.appendGroup(&READ_FROM_case1);
  READ_FROMGroup.appendGroup(&READ_FROM_case2);

  // Positions in this list are the activity indices used by both arc tables, so reordering it
  // silently rewires every arc.
  Activity* InitialActionList[8] = {&Instantaneous_Activity23, &Instantaneous_Activity12,
      &WRITE_WITH_OK_DATA, &WRITE_WITH_KO_DATA, &Instantaneous_Activity2, &READ_FROM_case1,
      &READ_FROM_case2, &Instantaneous_Activity1};
  // The single-case activities stand in as their own groups. ActivityInitialize's second argument
  // matches positions in this list, which is why both READ_FROM cases pass 5 and
  // Instantaneous_Activity1 passes 6 even though its action position is 7.
  BaseGroupClass* InitialGroupList[7] = {&Instantaneous_Activity23, &Instantaneous_Activity12,
      &WRITE_WITH_OK_DATA, &WRITE_WITH_KO_DATA, &Instantaneous_Activity2, &READ_FROMGroup,
      &Instantaneous_Activity1};

  // Every place starts with a marking of 0, and nothing in this file adds a token, so no activity
  // is enabled until a marking is set from outside.
  KO_CONTENT = new Place("KO_CONTENT", 0);
  MEM_OP_COMPLETE = new Place("MEM_OP_COMPLETE", 0);
  OK_CONTENT = new Place("OK_CONTENT", 0);
  WRITE_L2 = new Place("WRITE_L2", 0);
  KO_READ = new Place("KO_READ", 0);
  MEMORY_KO = new Place("MEMORY_KO", 0);
  RESULT_KO = new Place("RESULT_KO", 0);
  READ_L2 = new Place("READ_L2", 0);
  RESULT_OK = new Place("RESULT_OK", 0);
  MEMORY_OK = new Place("MEMORY_OK", 0);
  OK_READ = new Place("OK_READ", 0);
  // This order fixes each place's index, and AffectArcs, EnableArcs and
  // assignPlacesToActivitiesInst all depend on it; for example, 7 is READ_L2 and 8 is RESULT_OK.
  BaseStateVariableClass* InitialPlaces[11] = {KO_CONTENT, MEM_OP_COMPLETE, OK_CONTENT, WRITE_L2,
      KO_READ, MEMORY_KO, RESULT_KO, READ_L2, RESULT_OK, MEMORY_OK, OK_READ};
  // The read-only count passed below is 0; the single nullptr entry exists only because C++ does
  // not allow an array with zero elements.
  BaseStateVariableClass* InitialROPlaces[1] = {nullptr};  // no read-only places

  // The arguments are the model name, then 11 places, 0 read-only places, 8 activities and 7
  // groups, each count matching the length of the array that follows it.
  initializeSANModelNow("L2_CACHE", 11, InitialPlaces, 0, InitialROPlaces, 8,
                        InitialActionList, 7, InitialGroupList);
  // This runs after initializeSANModelNow has been given the places, and it reads them back by the
  // same indices. It must run before LinkVariables, which dereferences the Place pointers that it
  // sets.
  assignPlacesToActivitiesInst();
  assignPlacesToActivitiesTimed();

  for (const auto& arc : AffectArcs) {
    AddAffectArc(InitialPlaces[arc[0]], InitialActionList[arc[1]]);
  }
  for (const auto& arc : EnableArcs) {
    AddEnableArc(InitialPlaces[arc[0]], InitialActionList[arc[1]]);
  }

  // Until LinkVariables runs, every mark pointer is still the nullptr set in its constructor, so
  // Enabled or Fire must not be called before this loop.
  for (Activity* a : InitialActionList) a->LinkVariables();
  CustomInitialization();
}

L2_CACHESAN::~L2_CACHESAN() {
  // Every place this model created. A place that the Join merged gave up
  // the merged storage, so deleting it touches nothing shared.
  if (LocalStateVariables != nullptr) {
    // The loop deletes places but skips read-only ones. If NumStateVariables holds the 11 and
    // NumReadOnlyPlaces the 0 passed above, it deletes indices 0 to 10.
    for (int i = 0; i < NumStateVariables - NumReadOnlyPlaces; i++) {
      delete LocalStateVariables[i];
    }
  }
}

// Empty, so the zero initial markings set in the constructor stand.
void L2_CACHESAN::CustomInitialization() {}

// Reuses the index order of InitialPlaces, so READ_FROM_case1 gets READ_L2 from 7 and MEMORY_OK
// from 9. Both cases share index 7, and four activities share MEM_OP_COMPLETE at 1.
void L2_CACHESAN::assignPlacesToActivitiesInst() {
  Instantaneous_Activity23.KO_CONTENT = static_cast<Place*>(LocalStateVariables[0]);
  Instantaneous_Activity23.MEM_OP_COMPLETE = static_cast<Place*>(LocalStateVariables[1]);
  Instantaneous_Activity12.OK_CONTENT = static_cast<Place*>(LocalStateVariables[2]);
  Instantaneous_Activity12.MEM_OP_COMPLETE = static_cast<Place*>(LocalStateVariables[1]);
  WRITE_WITH_OK_DATA.RESULT_OK = static_cast<Place*>(LocalStateVariables[8]);
  WRITE_WITH_OK_DATA.WRITE_L2 = static_cast<Place*>(LocalStateVariables[3]);
  WRITE_WITH_OK_DATA.OK_CONTENT = static_cast<Place*>(LocalStateVariables[2]);
  WRITE_WITH_KO_DATA.WRITE_L2 = static_cast<Place*>(LocalStateVariables[3]);
  WRITE_WITH_KO_DATA.RESULT_KO = static_cast<Place*>(LocalStateVariables[6]);
  WRITE_WITH_KO_DATA.KO_CONTENT = static_cast<Place*>(LocalStateVariables[0]);
  Instantaneous_Activity2.MEMORY_KO = static_cast<Place*>(LocalStateVariables[5]);
  Instantaneous_Activity2.MEM_OP_COMPLETE = static_cast<Place*>(LocalStateVariables[1]);
  Instantaneous_Activity2.KO_READ = static_cast<Place*>(LocalStateVariables[4]);
  READ_FROM_case1.READ_L2 = static_cast<Place*>(LocalStateVariables[7]);
  READ_FROM_case1.MEMORY_OK = static_cast<Place*>(LocalStateVariables[9]);
  READ_FROM_case2.READ_L2 = static_cast<Place*>(LocalStateVariables[7]);
  READ_FROM_case2.MEMORY_KO = static_cast<Place*>(LocalStateVariables[5]);
  Instantaneous_Activity1.MEMORY_OK = static_cast<Place*>(LocalStateVariables[9]);
  Instantaneous_Activity1.MEM_OP_COMPLETE = static_cast<Place*>(LocalStateVariables[1]);
  Instantaneous_Activity1.OK_READ = static_cast<Place*>(LocalStateVariables[10]);
}

// Empty because every activity here is instantaneous, so there are no timed activities to wire.
void L2_CACHESAN::assignPlacesToActivitiesTimed() {}

// --------------------------------------------------------------------------
// Instantaneous_Activity23

L2_CACHESAN::Instantaneous_Activity23Activity::Instantaneous_Activity23Activity()
    : KO_CONTENT(nullptr),
      KO_CONTENT_Varnex_Mark(nullptr),
      MEM_OP_COMPLETE(nullptr),
      MEM_OP_COMPLETE_Varnex_Mark(nullptr),
      TheDistributionParameters(nullptr) {
  // The fifth and sixth arguments, 2 and 1, equal this activity's counts of affect arcs and enable
  // arcs in the tables; the other activities follow the same pattern, for example 3 and 2 for the
  // WRITE_WITH pair.
  ActivityInitialize("Instantaneous_Activity23", 0, Instantaneous, RaceEnabled, 2, 1, false);
}

L2_CACHESAN::Instantaneous_Activity23Activity::~Instantaneous_Activity23Activity() {}

bool L2_CACHESAN::Instantaneous_Activity23Activity::Enabled() {
  // The previous result is kept in OldEnabled before the new test overwrites NewEnabled. The
  // activity is enabled as soon as KO_CONTENT holds at least one token.
  OldEnabled = NewEnabled;
  NewEnabled = (*KO_CONTENT_Varnex_Mark > 0);
  return NewEnabled;
}

double L2_CACHESAN::Instantaneous_Activity23Activity::Weight() { return 1.0; }

// Returns 0 because an instantaneous activity has no firing rate, and likewise no sample or
// distribution parameters.
double L2_CACHESAN::Instantaneous_Activity23Activity::Rate() { return 0.0; }

bool L2_CACHESAN::Instantaneous_Activity23Activity::ReactivationPredicate() { return false; }

bool L2_CACHESAN::Instantaneous_Activity23Activity::ReactivationFunction() { return false; }

double L2_CACHESAN::Instantaneous_Activity23Activity::SampleDistribution() { return 0.0; }

double* L2_CACHESAN::Instantaneous_Activity23Activity::ReturnDistributionParameters() {
  return nullptr;
}

BaseActionClass* L2_CACHESAN::Instantaneous_Activity23Activity::Fire() {
  // Moves one token from KO_CONTENT to MEM_OP_COMPLETE; because Enabled requires a mark above 0,
  // the decrement never takes KO_CONTENT below 0.
  --*KO_CONTENT_Varnex_Mark;
  ++*MEM_OP_COMPLETE_Varnex_Mark;
  return this;
}

// Every activity in this model returns rank 1, so rank never orders one activity before another
// here.
int L2_CACHESAN::Instantaneous_Activity23Activity::Rank() { return 1; }

void L2_CACHESAN::Instantaneous_Activity23Activity::LinkVariables() {
  // Passes the address of each mark pointer to its place, and Enabled and Fire read through these
  // pointers afterwards.
  KO_CONTENT->Register(&KO_CONTENT_Varnex_Mark);
  MEM_OP_COMPLETE->Register(&MEM_OP_COMPLETE_Varnex_Mark);
}

// --------------------------------------------------------------------------
// Instantaneous_Activity12

L2_CACHESAN::Instantaneous_Activity12Activity::Instantaneous_Activity12Activity()
    : OK_CONTENT(nullptr),
      OK_CONTENT_Varnex_Mark(nullptr),
      MEM_OP_COMPLETE(nullptr),
      MEM_OP_COMPLETE_Varnex_Mark(nullptr),
      TheDistributionParameters(nullptr) {
  ActivityInitialize("Instantaneous_Activity12", 1, Instantaneous, RaceEnabled, 2, 1, false);
}

L2_CACHESAN::Instantaneous_Activity12Activity::~Instantaneous_Activity12Activity() {}

bool L2_CACHESAN::Instantaneous_Activity12Activity::Enabled() {
  OldEnabled = NewEnabled;
  // Fires on any OK_CONTENT token, which WRITE_WITH_OK_DATA produces.
  NewEnabled = (*OK_CONTENT_Varnex_Mark > 0);
  return NewEnabled;
}

double L2_CACHESAN::Instantaneous_Activity12Activity::Weight() { return 1.0; }

double L2_CACHESAN::Instantaneous_Activity12Activity::Rate() { return 0.0; }

bool L2_CACHESAN::Instantaneous_Activity12Activity::ReactivationPredicate() { return false; }

bool L2_CACHESAN::Instantaneous_Activity12Activity::ReactivationFunction() { return false; }

double L2_CACHESAN::Instantaneous_Activity12Activity::SampleDistribution() { return 0.0; }

double* L2_CACHESAN::Instantaneous_Activity12Activity::ReturnDistributionParameters() {
  return nullptr;
}

BaseActionClass* L2_CACHESAN::Instantaneous_Activity12Activity::Fire() {
  // Moves one token from OK_CONTENT to MEM_OP_COMPLETE, the OK-side counterpart of
  // Instantaneous_Activity23.
  --*OK_CONTENT_Varnex_Mark;
  ++*MEM_OP_COMPLETE_Varnex_Mark;
  return this;
}

int L2_CACHESAN::Instantaneous_Activity12Activity::Rank() { return 1; }

void L2_CACHESAN::Instantaneous_Activity12Activity::LinkVariables() {
  OK_CONTENT->Register(&OK_CONTENT_Varnex_Mark);
  MEM_OP_COMPLETE->Register(&MEM_OP_COMPLETE_Varnex_Mark);
}

// --------------------------------------------------------------------------
// WRITE_WITH_OK_DATA

L2_CACHESAN::WRITE_WITH_OK_DATAActivity::WRITE_WITH_OK_DATAActivity()
    : RESULT_OK(nullptr),
      RESULT_OK_Varnex_Mark(nullptr),
      WRITE_L2(nullptr),
      WRITE_L2_Varnex_Mark(nullptr),
      OK_CONTENT(nullptr),
      OK_CONTENT_Varnex_Mark(nullptr),
      TheDistributionParameters(nullptr) {
  ActivityInitialize("WRITE_WITH_OK_DATA", 2, Instantaneous, RaceEnabled, 3, 2, false);
}

L2_CACHESAN::WRITE_WITH_OK_DATAActivity::~WRITE_WITH_OK_DATAActivity() {}

bool L2_CACHESAN::WRITE_WITH_OK_DATAActivity::Enabled() {
  OldEnabled = NewEnabled;
  // Needs a token in both places; for example, with RESULT_OK at 1 and WRITE_L2 at 0, it stays
  // disabled.
  NewEnabled = (*RESULT_OK_Varnex_Mark > 0) && (*WRITE_L2_Varnex_Mark > 0);
  return NewEnabled;
}

double L2_CACHESAN::WRITE_WITH_OK_DATAActivity::Weight() { return 1.0; }

double L2_CACHESAN::WRITE_WITH_OK_DATAActivity::Rate() { return 0.0; }

bool L2_CACHESAN::WRITE_WITH_OK_DATAActivity::ReactivationPredicate() { return false; }

bool L2_CACHESAN::WRITE_WITH_OK_DATAActivity::ReactivationFunction() { return false; }

double L2_CACHESAN::WRITE_WITH_OK_DATAActivity::SampleDistribution() { return 0.0; }

double* L2_CACHESAN::WRITE_WITH_OK_DATAActivity::ReturnDistributionParameters() { return nullptr; }

// Consumes one token from each input and puts one in OK_CONTENT, which enables
// Instantaneous_Activity12 and so leads to MEM_OP_COMPLETE.
BaseActionClass* L2_CACHESAN::WRITE_WITH_OK_DATAActivity::Fire() {
  --*RESULT_OK_Varnex_Mark;
  --*WRITE_L2_Varnex_Mark;
  ++*OK_CONTENT_Varnex_Mark;
  return this;
}

int L2_CACHESAN::WRITE_WITH_OK_DATAActivity::Rank() { return 1; }

void L2_CACHESAN::WRITE_WITH_OK_DATAActivity::LinkVariables() {
  RESULT_OK->Register(&RESULT_OK_Varnex_Mark);
  WRITE_L2->Register(&WRITE_L2_Varnex_Mark);
  OK_CONTENT->Register(&OK_CONTENT_Varnex_Mark);
}

// --------------------------------------------------------------------------
// WRITE_WITH_KO_DATA

L2_CACHESAN::WRITE_WITH_KO_DATAActivity::WRITE_WITH_KO_DATAActivity()
    : WRITE_L2(nullptr),
      WRITE_L2_Varnex_Mark(nullptr),
      RESULT_KO(nullptr),
      RESULT_KO_Varnex_Mark(nullptr),
      KO_CONTENT(nullptr),
      KO_CONTENT_Varnex_Mark(nullptr),
      TheDistributionParameters(nullptr) {
  ActivityInitialize("WRITE_WITH_KO_DATA", 3, Instantaneous, RaceEnabled, 3, 2, false);
}

L2_CACHESAN::WRITE_WITH_KO_DATAActivity::~WRITE_WITH_KO_DATAActivity() {}

bool L2_CACHESAN::WRITE_WITH_KO_DATAActivity::Enabled() {
  OldEnabled = NewEnabled;
  // Same two-input test as WRITE_WITH_OK_DATA, but with RESULT_KO; if both result places hold a
  // token alongside a single WRITE_L2 token, both WRITE_WITH activities are enabled at once.
  NewEnabled = (*WRITE_L2_Varnex_Mark > 0) && (*RESULT_KO_Varnex_Mark > 0);
  return NewEnabled;
}

double L2_CACHESAN::WRITE_WITH_KO_DATAActivity::Weight() { return 1.0; }

double L2_CACHESAN::WRITE_WITH_KO_DATAActivity::Rate() { return 0.0; }

bool L2_CACHESAN::WRITE_WITH_KO_DATAActivity::ReactivationPredicate() { return false; }

bool L2_CACHESAN::WRITE_WITH_KO_DATAActivity::ReactivationFunction() { return false; }

double L2_CACHESAN::WRITE_WITH_KO_DATAActivity::SampleDistribution() { return 0.0; }

double* L2_CACHESAN::WRITE_WITH_KO_DATAActivity::ReturnDistributionParameters() { return nullptr; }

BaseActionClass* L2_CACHESAN::WRITE_WITH_KO_DATAActivity::Fire() {
  // Consumes WRITE_L2 and RESULT_KO and produces KO_CONTENT, which in turn enables
  // Instantaneous_Activity23.
  --*WRITE_L2_Varnex_Mark;
  --*RESULT_KO_Varnex_Mark;
  ++*KO_CONTENT_Varnex_Mark;
  return this;
}

int L2_CACHESAN::WRITE_WITH_KO_DATAActivity::Rank() { return 1; }

void L2_CACHESAN::WRITE_WITH_KO_DATAActivity::LinkVariables() {
  WRITE_L2->Register(&WRITE_L2_Varnex_Mark);
  RESULT_KO->Register(&RESULT_KO_Varnex_Mark);
  KO_CONTENT->Register(&KO_CONTENT_Varnex_Mark);
}

// --------------------------------------------------------------------------
// Instantaneous_Activity2

L2_CACHESAN::Instantaneous_Activity2Activity::Instantaneous_Activity2Activity()
    : MEMORY_KO(nullptr),
      MEMORY_KO_Varnex_Mark(nullptr),
      MEM_OP_COMPLETE(nullptr),
      MEM_OP_COMPLETE_Varnex_Mark(nullptr),
      KO_READ(nullptr),
      KO_READ_Varnex_Mark(nullptr),
      TheDistributionParameters(nullptr) {
  ActivityInitialize("Instantaneous_Activity2", 4, Instantaneous, RaceEnabled, 3, 1, false);
}

L2_CACHESAN::Instantaneous_Activity2Activity::~Instantaneous_Activity2Activity() {}

bool L2_CACHESAN::Instantaneous_Activity2Activity::Enabled() {
  OldEnabled = NewEnabled;
  NewEnabled = (*MEMORY_KO_Varnex_Mark > 0);
  return NewEnabled;
}

double L2_CACHESAN::Instantaneous_Activity2Activity::Weight() { return 1.0; }

double L2_CACHESAN::Instantaneous_Activity2Activity::Rate() { return 0.0; }

bool L2_CACHESAN::Instantaneous_Activity2Activity::ReactivationPredicate() { return false; }

bool L2_CACHESAN::Instantaneous_Activity2Activity::ReactivationFunction() { return false; }

double L2_CACHESAN::Instantaneous_Activity2Activity::SampleDistribution() { return 0.0; }

double* L2_CACHESAN::Instantaneous_Activity2Activity::ReturnDistributionParameters() {
  return nullptr;
}

// One MEMORY_KO token becomes two, one in MEM_OP_COMPLETE and one in KO_READ.
BaseActionClass* L2_CACHESAN::Instantaneous_Activity2Activity::Fire() {
  --*MEMORY_KO_Varnex_Mark;
  ++*MEM_OP_COMPLETE_Varnex_Mark;
  ++*KO_READ_Varnex_Mark;
  return this;
}

int L2_CACHESAN::Instantaneous_Activity2Activity::Rank() { return 1; }

void L2_CACHESAN::Instantaneous_Activity2Activity::LinkVariables() {
  MEMORY_KO->Register(&MEMORY_KO_Varnex_Mark);
  MEM_OP_COMPLETE->Register(&MEM_OP_COMPLETE_Varnex_Mark);
  KO_READ->Register(&KO_READ_Varnex_Mark);
}

// --------------------------------------------------------------------------
// READ_FROM_case1

L2_CACHESAN::READ_FROMActivity_case1::READ_FROMActivity_case1()
    : READ_L2(nullptr),
      READ_L2_Varnex_Mark(nullptr),
      MEMORY_OK(nullptr),
      MEMORY_OK_Varnex_Mark(nullptr),
      TheDistributionParameters(nullptr) {
  ActivityInitialize("READ_FROM_case1", 5, Instantaneous, RaceEnabled, 2, 1, false);
}

L2_CACHESAN::READ_FROMActivity_case1::~READ_FROMActivity_case1() {}

bool L2_CACHESAN::READ_FROMActivity_case1::Enabled() {
  OldEnabled = NewEnabled;
  NewEnabled = (*READ_L2_Varnex_Mark > 0);
  return NewEnabled;
}

// The two READ_FROM cases weigh 0.5 each, so their weights sum to 1.
double L2_CACHESAN::READ_FROMActivity_case1::Weight() { return 0.5; }

double L2_CACHESAN::READ_FROMActivity_case1::Rate() { return 0.0; }

bool L2_CACHESAN::READ_FROMActivity_case1::ReactivationPredicate() { return false; }

bool L2_CACHESAN::READ_FROMActivity_case1::ReactivationFunction() { return false; }

double L2_CACHESAN::READ_FROMActivity_case1::SampleDistribution() { return 0.0; }

double* L2_CACHESAN::READ_FROMActivity_case1::ReturnDistributionParameters() { return nullptr; }

BaseActionClass* L2_CACHESAN::READ_FROMActivity_case1::Fire() {
  // Turns a READ_L2 token into a MEMORY_OK token, which enables Instantaneous_Activity1.
  --*READ_L2_Varnex_Mark;
  ++*MEMORY_OK_Varnex_Mark;
  return this;
}

int L2_CACHESAN::READ_FROMActivity_case1::Rank() { return 1; }

void L2_CACHESAN::READ_FROMActivity_case1::LinkVariables() {
  READ_L2->Register(&READ_L2_Varnex_Mark);
  MEMORY_OK->Register(&MEMORY_OK_Varnex_Mark);
}

// --------------------------------------------------------------------------
// READ_FROM_case2

L2_CACHESAN::READ_FROMActivity_case2::READ_FROMActivity_case2()
    : READ_L2(nullptr),
      READ_L2_Varnex_Mark(nullptr),
      MEMORY_KO(nullptr),
      MEMORY_KO_Varnex_Mark(nullptr),
      TheDistributionParameters(nullptr) {
  ActivityInitialize("READ_FROM_case2", 5, Instantaneous, RaceEnabled, 2, 1, false);
}

L2_CACHESAN::READ_FROMActivity_case2::~READ_FROMActivity_case2() {}

// Identical test to case1, so the same READ_L2 token enables both cases together.
bool L2_CACHESAN::READ_FROMActivity_case2::Enabled() {
  OldEnabled = NewEnabled;
  NewEnabled = (*READ_L2_Varnex_Mark > 0);
  return NewEnabled;
}

double L2_CACHESAN::READ_FROMActivity_case2::Weight() { return 0.5; }

double L2_CACHESAN::READ_FROMActivity_case2::Rate() { return 0.0; }

bool L2_CACHESAN::READ_FROMActivity_case2::ReactivationPredicate() { return false; }

bool L2_CACHESAN::READ_FROMActivity_case2::ReactivationFunction() { return false; }

double L2_CACHESAN::READ_FROMActivity_case2::SampleDistribution() { return 0.0; }

double* L2_CACHESAN::READ_FROMActivity_case2::ReturnDistributionParameters() { return nullptr; }

BaseActionClass* L2_CACHESAN::READ_FROMActivity_case2::Fire() {
  // Turns a READ_L2 token into a MEMORY_KO token, which enables Instantaneous_Activity2.
  --*READ_L2_Varnex_Mark;
  ++*MEMORY_KO_Varnex_Mark;
  return this;
}

int L2_CACHESAN::READ_FROMActivity_case2::Rank() { return 1; }

void L2_CACHESAN::READ_FROMActivity_case2::LinkVariables() {
  READ_L2->Register(&READ_L2_Varnex_Mark);
  MEMORY_KO->Register(&MEMORY_KO_Varnex_Mark);
}

// --------------------------------------------------------------------------
// Instantaneous_Activity1

L2_CACHESAN::Instantaneous_Activity1Activity::Instantaneous_Activity1Activity()
    : MEMORY_OK(nullptr),
      MEMORY_OK_Varnex_Mark(nullptr),
      MEM_OP_COMPLETE(nullptr),
      MEM_OP_COMPLETE_Varnex_Mark(nullptr),
      OK_READ(nullptr),
      OK_READ_Varnex_Mark(nullptr),
      TheDistributionParameters(nullptr) {
  // Passes group position 6, which differs from its action position 7 because both READ_FROM cases
  // share group position 5.
  ActivityInitialize("Instantaneous_Activity1", 6, Instantaneous, RaceEnabled, 3, 1, false);
}

L2_CACHESAN::Instantaneous_Activity1Activity::~Instantaneous_Activity1Activity() {}

bool L2_CACHESAN::Instantaneous_Activity1Activity::Enabled() {
  OldEnabled = NewEnabled;
  NewEnabled = (*MEMORY_OK_Varnex_Mark > 0);
  return NewEnabled;
}

double L2_CACHESAN::Instantaneous_Activity1Activity::Weight() { return 1.0; }

double L2_CACHESAN::Instantaneous_Activity1Activity::Rate() { return 0.0; }

bool L2_CACHESAN::Instantaneous_Activity1Activity::ReactivationPredicate() { return false; }

bool L2_CACHESAN::Instantaneous_Activity1Activity::ReactivationFunction() { return false; }

double L2_CACHESAN::Instantaneous_Activity1Activity::SampleDistribution() { return 0.0; }

double* L2_CACHESAN::Instantaneous_Activity1Activity::ReturnDistributionParameters() {
  return nullptr;
}

// One MEMORY_OK token becomes one token in MEM_OP_COMPLETE plus one in OK_READ, mirroring
// Instantaneous_Activity2.
BaseActionClass* L2_CACHESAN::Instantaneous_Activity1Activity::Fire() {
  --*MEMORY_OK_Varnex_Mark;
  ++*MEM_OP_COMPLETE_Varnex_Mark;
  ++*OK_READ_Varnex_Mark;
  return this;
}

int L2_CACHESAN::Instantaneous_Activity1Activity::Rank() { return 1; }

void L2_CACHESAN::Instantaneous_Activity1Activity::LinkVariables() {
  // Registers all three places, matching the three affect arcs listed for position 7 in
  // AffectArcs.
  MEMORY_OK->Register(&MEMORY_OK_Varnex_Mark);
  MEM_OP_COMPLETE->Register(&MEM_OP_COMPLETE_Varnex_Mark);
  OK_READ->Register(&OK_READ_Varnex_Mark);
}
