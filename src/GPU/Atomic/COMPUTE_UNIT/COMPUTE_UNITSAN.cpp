/*
 * Builds the compute-unit model. It first checks that the global size can hold a fixed instruction
 * program, then creates twelve token places and the SCHEDULER instruction array and links them to
 * four instantaneous activities through arc tables. Last, it writes the program into SCHEDULER. At
 * run time DISPATCHER issues the program one entry at a time, using INST_COUNTER as the position.
 * Each issue spends the single INSTRUCTION_READY token, and only COMPUTE_WITH_OK_DATA,
 * COMPUTE_WITH_KO_DATA or Instantaneous_Activity1 gives it back, so after each dispatch DISPATCHER
 * stays disabled until one of those three fires.
 */
#include "GPU/Atomic/COMPUTE_UNIT/COMPUTE_UNITSAN.h"

#include <cstdlib>
#include <iostream>

#include "GPU/Study/GPU_COMPOSED_PHYSICAL_STUDY/GPU_COMPOSED_PHYSICAL_STUDYGlobalVariables.h"

// Arcs as (place index, activity position) pairs, in declaration order.
static const int AffectArcs[18][2] = {{2, 0}, {10, 0}, {0, 0}, {1, 0}, {5, 0}, {4, 0}, {3, 0},
    {12, 0}, {3, 1}, {6, 1}, {9, 1}, {10, 1}, {3, 2}, {7, 2}, {8, 2}, {10, 2}, {11, 3}, {10, 3}};
// Row {2, 0} of AffectArcs, for example, joins InitialPlaces[2], INST_COUNTER, to
// InitialActionList[0], DISPATCHER. Every EnableArcs row names a place that the matching
// activity's Enabled reads.
static const int EnableArcs[7][2] = {{2, 0}, {10, 0}, {3, 1}, {6, 1}, {3, 2}, {7, 2}, {11, 3}};

COMPUTE_UNITSAN::COMPUTE_UNITSAN() {
  RequireProgramFits();

  // No activity here has cases, so the same four objects make up both the action list and the
  // group list.
  Activity* InitialActionList[4] = {&DISPATCHER, &COMPUTE_WITH_OK_DATA, &COMPUTE_WITH_KO_DATA,
      &Instantaneous_Activity1};
  BaseGroupClass* InitialGroupList[4] = {&DISPATCHER, &COMPUTE_WITH_OK_DATA,
      &COMPUTE_WITH_KO_DATA, &Instantaneous_Activity1};

  READ_TOTAL_MEMORY = new Place("READ_TOTAL_MEMORY", 0);
  READ_RESULT_MEMORY = new Place("READ_RESULT_MEMORY", 0);
  // Starting one before the first entry means the first DISPATCHER firing raises the counter to 0
  // and issues Program[0].
  INST_COUNTER = new Place("INST_COUNTER", -1);
  ALU_INSTRUCTION = new Place("ALU_INSTRUCTION", 0);
  WRITE_OUTPUT_MEMORY = new Place("WRITE_OUTPUT_MEMORY", 0);
  WRITE_RESULT_MEMORY = new Place("WRITE_RESULT_MEMORY", 0);
  OK_READ = new Place("OK_READ", 0);
  KO_READ = new Place("KO_READ", 0);
  RESULT_KO = new Place("RESULT_KO", 0);
  RESULT_OK = new Place("RESULT_OK", 0);
  // One token lets DISPATCHER fire once, then wait for another activity to return it.
  INSTRUCTION_READY = new Place("INSTRUCTION_READY", 1);
  MEM_OP_COMPLETE = new Place("MEM_OP_COMPLETE", 0);
  // The Instructions constructor takes a non-const short reference, which cannot bind to a
  // literal, so the value is held in a local; each element is built from this 0.
  short temp_SCHEDULERInstructionsvalue = 0;
  SCHEDULER = new Instructions("SCHEDULER", temp_SCHEDULERInstructionsvalue);
  // This order fixes the indices used by both arc tables and by assignPlacesToActivitiesInst: 2 is
  // INST_COUNTER, 10 INSTRUCTION_READY and 12 SCHEDULER.
  BaseStateVariableClass* InitialPlaces[13] = {READ_TOTAL_MEMORY, READ_RESULT_MEMORY,
      INST_COUNTER, ALU_INSTRUCTION, WRITE_OUTPUT_MEMORY, WRITE_RESULT_MEMORY, OK_READ, KO_READ,
      RESULT_KO, RESULT_OK, INSTRUCTION_READY, MEM_OP_COMPLETE, SCHEDULER};
  BaseStateVariableClass* InitialROPlaces[1] = {nullptr};  // no read-only places

  initializeSANModelNow("COMPUTE_UNIT", 13, InitialPlaces, 0, InitialROPlaces, 4,
                        InitialActionList, 4, InitialGroupList);
  // Must follow initializeSANModelNow, because it reads LocalStateVariables, and must precede
  // LinkVariables, because the activities' place pointers stay null until it sets them.
  assignPlacesToActivitiesInst();
  assignPlacesToActivitiesTimed();

  for (const auto& arc : AffectArcs) {
    AddAffectArc(InitialPlaces[arc[0]], InitialActionList[arc[1]]);
  }
  for (const auto& arc : EnableArcs) {
    AddEnableArc(InitialPlaces[arc[0]], InitialActionList[arc[1]]);
  }

  // Three of the activities dereference the pointers registered here in Enabled and Fire, so none
  // of them may be evaluated before this loop.
  for (Activity* a : InitialActionList) a->LinkVariables();
  CustomInitialization();
}

COMPUTE_UNITSAN::~COMPUTE_UNITSAN() {
  // Every place this model created. A place that the Join merged gave up
  // the merged storage, so deleting it touches nothing shared.
  if (LocalStateVariables != nullptr) {
    for (int i = 0; i < NumStateVariables - NumReadOnlyPlaces; i++) {
      delete LocalStateVariables[i];
    }
  }
}

void COMPUTE_UNITSAN::RequireProgramFits() {
  // Refused before anything is allocated: an array shorter than the program
  // would be written out of bounds by CustomInitialization.
  const int elements = ::size;
  // With size 10 the check fails (10 < 13); with 13 or more it passes, and elements past index 12
  // keep their initial 0.
  if (elements < ProgramLength) {
    std::cerr << "ERROR: COMPUTE_UNIT cannot be built: global variable size is " << elements
              << ", the instruction program needs at least " << ProgramLength << " elements"
              << std::endl;
    // std::exit ends the process without unwinding the stack, so no caller can catch this case.
    std::exit(1);
  }
}

void COMPUTE_UNITSAN::CustomInitialization() {
  // Instruction codes: 0 read total memory, 1 read result memory, 2 write
  // result memory, 3 write output memory, 4 compute.
  static const short Program[ProgramLength] = {0, 0, 4, 2, 0, 1, 4, 2, 1, 0, 0, 4, 3};
  // Index(12) is the last element written, which RequireProgramFits has already guaranteed exists.
  for (int i = 0; i < ProgramLength; i++) SCHEDULER->Index(i)->Mark() = Program[i];
}

void COMPUTE_UNITSAN::assignPlacesToActivitiesInst() {
  // Each index is the place's position in InitialPlaces. As a result, index 3 (ALU_INSTRUCTION)
  // goes to DISPATCHER and to both compute activities, and index 10 (INSTRUCTION_READY) goes to
  // all four activities, so they all use the same Place objects.
  DISPATCHER.INST_COUNTER = static_cast<Place*>(LocalStateVariables[2]);
  DISPATCHER.INSTRUCTION_READY = static_cast<Place*>(LocalStateVariables[10]);
  DISPATCHER.READ_TOTAL_MEMORY = static_cast<Place*>(LocalStateVariables[0]);
  DISPATCHER.READ_RESULT_MEMORY = static_cast<Place*>(LocalStateVariables[1]);
  DISPATCHER.WRITE_RESULT_MEMORY = static_cast<Place*>(LocalStateVariables[5]);
  DISPATCHER.WRITE_OUTPUT_MEMORY = static_cast<Place*>(LocalStateVariables[4]);
  DISPATCHER.ALU_INSTRUCTION = static_cast<Place*>(LocalStateVariables[3]);
  DISPATCHER.SCHEDULER = static_cast<Instructions*>(LocalStateVariables[12]);
  COMPUTE_WITH_OK_DATA.ALU_INSTRUCTION = static_cast<Place*>(LocalStateVariables[3]);
  COMPUTE_WITH_OK_DATA.OK_READ = static_cast<Place*>(LocalStateVariables[6]);
  COMPUTE_WITH_OK_DATA.RESULT_OK = static_cast<Place*>(LocalStateVariables[9]);
  COMPUTE_WITH_OK_DATA.INSTRUCTION_READY = static_cast<Place*>(LocalStateVariables[10]);
  COMPUTE_WITH_KO_DATA.ALU_INSTRUCTION = static_cast<Place*>(LocalStateVariables[3]);
  COMPUTE_WITH_KO_DATA.KO_READ = static_cast<Place*>(LocalStateVariables[7]);
  COMPUTE_WITH_KO_DATA.RESULT_KO = static_cast<Place*>(LocalStateVariables[8]);
  COMPUTE_WITH_KO_DATA.INSTRUCTION_READY = static_cast<Place*>(LocalStateVariables[10]);
  Instantaneous_Activity1.MEM_OP_COMPLETE = static_cast<Place*>(LocalStateVariables[11]);
  Instantaneous_Activity1.INSTRUCTION_READY = static_cast<Place*>(LocalStateVariables[10]);
}

void COMPUTE_UNITSAN::assignPlacesToActivitiesTimed() {}

// --------------------------------------------------------------------------
// DISPATCHER

COMPUTE_UNITSAN::DISPATCHERActivity::DISPATCHERActivity()
    : INST_COUNTER(nullptr),
      INST_COUNTER_Varnex_Mark(nullptr),
      INSTRUCTION_READY(nullptr),
      INSTRUCTION_READY_Varnex_Mark(nullptr),
      READ_TOTAL_MEMORY(nullptr),
      READ_TOTAL_MEMORY_Varnex_Mark(nullptr),
      READ_RESULT_MEMORY(nullptr),
      READ_RESULT_MEMORY_Varnex_Mark(nullptr),
      WRITE_RESULT_MEMORY(nullptr),
      WRITE_RESULT_MEMORY_Varnex_Mark(nullptr),
      WRITE_OUTPUT_MEMORY(nullptr),
      WRITE_OUTPUT_MEMORY_Varnex_Mark(nullptr),
      ALU_INSTRUCTION(nullptr),
      ALU_INSTRUCTION_Varnex_Mark(nullptr),
      SCHEDULER(nullptr),
      TheDistributionParameters(nullptr) {
  // The 8 and 2 equal the number of AffectArcs and EnableArcs rows that name activity position 0;
  // the 0 is DISPATCHER's position in both lists.
  ActivityInitialize("DISPATCHER", 0, Instantaneous, RaceEnabled, 8, 2, false);
}

COMPUTE_UNITSAN::DISPATCHERActivity::~DISPATCHERActivity() {}

// All four activities here have weight 1.0, rate 0.0 and sampled delay 0.0; they differ only in
// Enabled and Fire.
double COMPUTE_UNITSAN::DISPATCHERActivity::Weight() { return 1.0; }

double COMPUTE_UNITSAN::DISPATCHERActivity::Rate() { return 0.0; }

bool COMPUTE_UNITSAN::DISPATCHERActivity::ReactivationPredicate() { return false; }

bool COMPUTE_UNITSAN::DISPATCHERActivity::ReactivationFunction() { return false; }

double COMPUTE_UNITSAN::DISPATCHERActivity::SampleDistribution() { return 0.0; }

double* COMPUTE_UNITSAN::DISPATCHERActivity::ReturnDistributionParameters() { return nullptr; }

int COMPUTE_UNITSAN::DISPATCHERActivity::Rank() { return 1; }

void COMPUTE_UNITSAN::DISPATCHERActivity::LinkVariables() {
  INST_COUNTER->Register(&INST_COUNTER_Varnex_Mark);
  INSTRUCTION_READY->Register(&INSTRUCTION_READY_Varnex_Mark);
  READ_TOTAL_MEMORY->Register(&READ_TOTAL_MEMORY_Varnex_Mark);
  READ_RESULT_MEMORY->Register(&READ_RESULT_MEMORY_Varnex_Mark);
  WRITE_RESULT_MEMORY->Register(&WRITE_RESULT_MEMORY_Varnex_Mark);
  WRITE_OUTPUT_MEMORY->Register(&WRITE_OUTPUT_MEMORY_Varnex_Mark);
  ALU_INSTRUCTION->Register(&ALU_INSTRUCTION_Varnex_Mark);
}

// --------------------------------------------------------------------------
// COMPUTE_WITH_OK_DATA

COMPUTE_UNITSAN::COMPUTE_WITH_OK_DATAActivity::COMPUTE_WITH_OK_DATAActivity()
    : ALU_INSTRUCTION(nullptr),
      ALU_INSTRUCTION_Varnex_Mark(nullptr),
      OK_READ(nullptr),
      OK_READ_Varnex_Mark(nullptr),
      RESULT_OK(nullptr),
      RESULT_OK_Varnex_Mark(nullptr),
      INSTRUCTION_READY(nullptr),
      INSTRUCTION_READY_Varnex_Mark(nullptr),
      TheDistributionParameters(nullptr) {
  // The 4 and 2 equal its affect rows (ALU_INSTRUCTION, OK_READ, RESULT_OK, INSTRUCTION_READY) and
  // its enable rows (the first two of them).
  ActivityInitialize("COMPUTE_WITH_OK_DATA", 1, Instantaneous, RaceEnabled, 4, 2, false);
}

COMPUTE_UNITSAN::COMPUTE_WITH_OK_DATAActivity::~COMPUTE_WITH_OK_DATAActivity() {}

bool COMPUTE_UNITSAN::COMPUTE_WITH_OK_DATAActivity::Enabled() {
  // The previous result is saved before it is recomputed, so OldEnabled and NewEnabled together
  // show whether this call changed the answer.
  OldEnabled = NewEnabled;
  // ALU_INSTRUCTION 1 with OK_READ 0 stays disabled; no activity in this model adds to OK_READ.
  NewEnabled = (*ALU_INSTRUCTION_Varnex_Mark > 0) && (*OK_READ_Varnex_Mark > 0);
  return NewEnabled;
}

double COMPUTE_UNITSAN::COMPUTE_WITH_OK_DATAActivity::Weight() { return 1.0; }

double COMPUTE_UNITSAN::COMPUTE_WITH_OK_DATAActivity::Rate() { return 0.0; }

bool COMPUTE_UNITSAN::COMPUTE_WITH_OK_DATAActivity::ReactivationPredicate() { return false; }

bool COMPUTE_UNITSAN::COMPUTE_WITH_OK_DATAActivity::ReactivationFunction() { return false; }

double COMPUTE_UNITSAN::COMPUTE_WITH_OK_DATAActivity::SampleDistribution() { return 0.0; }

double* COMPUTE_UNITSAN::COMPUTE_WITH_OK_DATAActivity::ReturnDistributionParameters() {
  return nullptr;
}

BaseActionClass* COMPUTE_UNITSAN::COMPUTE_WITH_OK_DATAActivity::Fire() {
  // Decrements without checking, relying on Enabled having seen both counts above 0. From
  // ALU_INSTRUCTION 1, OK_READ 1, RESULT_OK 0, INSTRUCTION_READY 0 it leaves 0, 0, 1, 1, which
  // returns DISPATCHER's token.
  --*ALU_INSTRUCTION_Varnex_Mark;
  --*OK_READ_Varnex_Mark;
  ++*RESULT_OK_Varnex_Mark;
  ++*INSTRUCTION_READY_Varnex_Mark;
  return this;
}

int COMPUTE_UNITSAN::COMPUTE_WITH_OK_DATAActivity::Rank() { return 1; }

void COMPUTE_UNITSAN::COMPUTE_WITH_OK_DATAActivity::LinkVariables() {
  ALU_INSTRUCTION->Register(&ALU_INSTRUCTION_Varnex_Mark);
  OK_READ->Register(&OK_READ_Varnex_Mark);
  RESULT_OK->Register(&RESULT_OK_Varnex_Mark);
  INSTRUCTION_READY->Register(&INSTRUCTION_READY_Varnex_Mark);
}

// --------------------------------------------------------------------------
// COMPUTE_WITH_KO_DATA

COMPUTE_UNITSAN::COMPUTE_WITH_KO_DATAActivity::COMPUTE_WITH_KO_DATAActivity()
    : ALU_INSTRUCTION(nullptr),
      ALU_INSTRUCTION_Varnex_Mark(nullptr),
      KO_READ(nullptr),
      KO_READ_Varnex_Mark(nullptr),
      RESULT_KO(nullptr),
      RESULT_KO_Varnex_Mark(nullptr),
      INSTRUCTION_READY(nullptr),
      INSTRUCTION_READY_Varnex_Mark(nullptr),
      TheDistributionParameters(nullptr) {
  ActivityInitialize("COMPUTE_WITH_KO_DATA", 2, Instantaneous, RaceEnabled, 4, 2, false);
}

COMPUTE_UNITSAN::COMPUTE_WITH_KO_DATAActivity::~COMPUTE_WITH_KO_DATAActivity() {}

// Same test as COMPUTE_WITH_OK_DATA with KO_READ in place of OK_READ. If both read places hold
// tokens alongside one instruction token, both compute activities are enabled at once.
bool COMPUTE_UNITSAN::COMPUTE_WITH_KO_DATAActivity::Enabled() {
  OldEnabled = NewEnabled;
  NewEnabled = (*ALU_INSTRUCTION_Varnex_Mark > 0) && (*KO_READ_Varnex_Mark > 0);
  return NewEnabled;
}

double COMPUTE_UNITSAN::COMPUTE_WITH_KO_DATAActivity::Weight() { return 1.0; }

double COMPUTE_UNITSAN::COMPUTE_WITH_KO_DATAActivity::Rate() { return 0.0; }

bool COMPUTE_UNITSAN::COMPUTE_WITH_KO_DATAActivity::ReactivationPredicate() { return false; }

bool COMPUTE_UNITSAN::COMPUTE_WITH_KO_DATAActivity::ReactivationFunction() { return false; }

double COMPUTE_UNITSAN::COMPUTE_WITH_KO_DATAActivity::SampleDistribution() { return 0.0; }

double* COMPUTE_UNITSAN::COMPUTE_WITH_KO_DATAActivity::ReturnDistributionParameters() {
  return nullptr;
}

// ALU_INSTRUCTION and KO_READ lose one token each; RESULT_KO and INSTRUCTION_READY gain one each.
BaseActionClass* COMPUTE_UNITSAN::COMPUTE_WITH_KO_DATAActivity::Fire() {
  --*ALU_INSTRUCTION_Varnex_Mark;
  --*KO_READ_Varnex_Mark;
  ++*RESULT_KO_Varnex_Mark;
  ++*INSTRUCTION_READY_Varnex_Mark;
  return this;
}

int COMPUTE_UNITSAN::COMPUTE_WITH_KO_DATAActivity::Rank() { return 1; }

void COMPUTE_UNITSAN::COMPUTE_WITH_KO_DATAActivity::LinkVariables() {
  ALU_INSTRUCTION->Register(&ALU_INSTRUCTION_Varnex_Mark);
  KO_READ->Register(&KO_READ_Varnex_Mark);
  RESULT_KO->Register(&RESULT_KO_Varnex_Mark);
  INSTRUCTION_READY->Register(&INSTRUCTION_READY_Varnex_Mark);
}

// --------------------------------------------------------------------------
// Instantaneous_Activity1

COMPUTE_UNITSAN::Instantaneous_Activity1Activity::Instantaneous_Activity1Activity()
    : MEM_OP_COMPLETE(nullptr),
      MEM_OP_COMPLETE_Varnex_Mark(nullptr),
      INSTRUCTION_READY(nullptr),
      INSTRUCTION_READY_Varnex_Mark(nullptr),
      TheDistributionParameters(nullptr) {
  // The 2 and 1 match its affect rows (MEM_OP_COMPLETE, INSTRUCTION_READY) and its single enable
  // row (MEM_OP_COMPLETE).
  ActivityInitialize("Instantaneous_Activity1", 3, Instantaneous, RaceEnabled, 2, 1, false);
}

COMPUTE_UNITSAN::Instantaneous_Activity1Activity::~Instantaneous_Activity1Activity() {}

bool COMPUTE_UNITSAN::Instantaneous_Activity1Activity::Enabled() {
  OldEnabled = NewEnabled;
  // No activity in this model adds to MEM_OP_COMPLETE, so this activity becomes enabled only once
  // the place gets a token by other means.
  NewEnabled = (*MEM_OP_COMPLETE_Varnex_Mark > 0);
  return NewEnabled;
}

double COMPUTE_UNITSAN::Instantaneous_Activity1Activity::Weight() { return 1.0; }

double COMPUTE_UNITSAN::Instantaneous_Activity1Activity::Rate() { return 0.0; }

bool COMPUTE_UNITSAN::Instantaneous_Activity1Activity::ReactivationPredicate() { return false; }

bool COMPUTE_UNITSAN::Instantaneous_Activity1Activity::ReactivationFunction() { return false; }

double COMPUTE_UNITSAN::Instantaneous_Activity1Activity::SampleDistribution() { return 0.0; }

double* COMPUTE_UNITSAN::Instantaneous_Activity1Activity::ReturnDistributionParameters() {
  return nullptr;
}

// Each firing turns one MEM_OP_COMPLETE token into one INSTRUCTION_READY token.
BaseActionClass* COMPUTE_UNITSAN::Instantaneous_Activity1Activity::Fire() {
  --*MEM_OP_COMPLETE_Varnex_Mark;
  ++*INSTRUCTION_READY_Varnex_Mark;
  return this;
}

int COMPUTE_UNITSAN::Instantaneous_Activity1Activity::Rank() { return 1; }

void COMPUTE_UNITSAN::Instantaneous_Activity1Activity::LinkVariables() {
  MEM_OP_COMPLETE->Register(&MEM_OP_COMPLETE_Varnex_Mark);
  INSTRUCTION_READY->Register(&INSTRUCTION_READY_Varnex_Mark);
}

// The dispatcher reads and writes through each place's Mark(), which follows
// the shared storage once the Join has merged a place.

bool COMPUTE_UNITSAN::DISPATCHERActivity::Enabled() {
  OldEnabled = NewEnabled;
  // INST_COUNTER is the index of the last dispatched instruction, so the next
  // one exists while it is strictly below size - 1. The array's own length
  // bounds it as well, should size be raised after the array was built.
  const int counter = INST_COUNTER->Mark();
  // With size 13, the counter takes the values -1 through 11 while this holds, allowing 13
  // dispatches, and it fails once the counter reaches 12. size is narrowed to short before 1 is
  // subtracted.
  NewEnabled = counter < static_cast<int>(static_cast<short>(::size)) - 1 &&
               counter < SCHEDULER->getSize() - 1 && INSTRUCTION_READY->Mark() > 0;
  return NewEnabled;
}

BaseActionClass* COMPUTE_UNITSAN::DISPATCHERActivity::Fire() {
  // The counter rises before the lookup, so it names the entry being issued: -1 becomes 0 and
  // Program[0] is read.
  ++INST_COUNTER->Mark();
  // The token is spent even for an unknown code, which then leaves DISPATCHER disabled until
  // another activity returns the token.
  --INSTRUCTION_READY->Mark();
  const int next = INST_COUNTER->Mark();
  // When Enabled held, next already lies in 0 to getSize() - 1; if this early return is taken, the
  // counter and token changes above still stand.
  if (next < 0 || next >= SCHEDULER->getSize()) return this;  // never outside the array
  // With the stored program, entry 2 holds 4, so the third dispatch adds an ALU_INSTRUCTION token;
  // entry 12 holds 3, so the last dispatch adds one to WRITE_OUTPUT_MEMORY.
  switch (SCHEDULER->Index(next)->Mark()) {
    case 0:
      ++READ_TOTAL_MEMORY->Mark();
      break;
    case 1:
      ++READ_RESULT_MEMORY->Mark();
      break;
    case 2:
      ++WRITE_RESULT_MEMORY->Mark();
      break;
    case 3:
      ++WRITE_OUTPUT_MEMORY->Mark();
      break;
    case 4:
      ++ALU_INSTRUCTION->Mark();
      break;
    default:  // an unknown code issues nothing
      break;
  }
  return this;
}
