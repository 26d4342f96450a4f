/*
 * Builds the GPU's composed model from seven atomic SAN children and merges their same-named
 * places into 15 shared places. The constructor fills the child slots 0 to 6, runs SetupActions,
 * then, unless every child is empty, creates each shared place, registers it and links it to each
 * child that has a place of that name, and finally calls Setup. shareChildPlace links one child
 * place and records the link, skipping children with no state variables. The destructor removes
 * the shared places before the children.
 */
#include "GPU/Composed/GPU_PHYSICAL/GPU_PHYSICALRJ.h"

// The shared names; the Join requires its places registered in this order.
static const char* const GPU_PHYSICALRJ__SharedNames[15] = {
    "KO_READ",
    "MEM_OP_COMPLETE",
    "OK_READ",
    "READ_DRAM",
    "READ_L1",
    "READ_L2",
    "READ_RESULT_MEMORY",
    "READ_TOTAL_MEMORY",
    "RESULT_KO",
    "RESULT_OK",
    "WRITE_DRAM",
    "WRITE_L1",
    "WRITE_L2",
    "WRITE_OUTPUT_MEMORY",
    "WRITE_RESULT_MEMORY",
};

// The 7 and the 15 match the child slots filled below and the length of the name table; every
// pointer starts null until its object is made.
GPU_PHYSICALRJ::GPU_PHYSICALRJ()
    : Join("Join", 7, 15, GPU_PHYSICALRJ__SharedNames),
      COMPUTE_UNIT(nullptr),
      TOTAL_MEMORY_MODEL_PHYSICAL(nullptr),
      DRAM(nullptr),
      OUTPUT_MEMORY_PHYSICAL(nullptr),
      RESULT_MEMORY_MODEL_PHYSICAL(nullptr),
      L2_CACHE(nullptr),
      L1_CACHE(nullptr),
      KO_READ(nullptr),
      MEM_OP_COMPLETE(nullptr),
      OK_READ(nullptr),
      READ_DRAM(nullptr),
      READ_L1(nullptr),
      READ_L2(nullptr),
      READ_RESULT_MEMORY(nullptr),
      READ_TOTAL_MEMORY(nullptr),
      RESULT_KO(nullptr),
      RESULT_OK(nullptr),
      WRITE_DRAM(nullptr),
      WRITE_L1(nullptr),
      WRITE_L2(nullptr),
      WRITE_OUTPUT_MEMORY(nullptr),
      WRITE_RESULT_MEMORY(nullptr) {
  // Each child goes into a fixed ModelArray slot and is named there, in the same order as the
  // child members are declared.
  COMPUTE_UNIT = new COMPUTE_UNITSAN();
  ModelArray[0] = COMPUTE_UNIT;
  ModelArray[0]->DefineName("COMPUTE_UNIT");
  TOTAL_MEMORY_MODEL_PHYSICAL = new TOTAL_MEMORY_MODEL_PHYSICALSAN();
  ModelArray[1] = TOTAL_MEMORY_MODEL_PHYSICAL;
  ModelArray[1]->DefineName("TOTAL_MEMORY_MODEL_PHYSICAL");
  DRAM = new DRAMSAN();
  ModelArray[2] = DRAM;
  ModelArray[2]->DefineName("DRAM");
  OUTPUT_MEMORY_PHYSICAL = new OUTPUT_MEMORY_PHYSICALSAN();
  ModelArray[3] = OUTPUT_MEMORY_PHYSICAL;
  ModelArray[3]->DefineName("OUTPUT_MEMORY_PHYSICAL");
  RESULT_MEMORY_MODEL_PHYSICAL = new RESULT_MEMORY_MODEL_PHYSICALSAN();
  ModelArray[4] = RESULT_MEMORY_MODEL_PHYSICAL;
  ModelArray[4]->DefineName("RESULT_MEMORY_MODEL_PHYSICAL");
  L2_CACHE = new L2_CACHESAN();
  ModelArray[5] = L2_CACHE;
  ModelArray[5]->DefineName("L2_CACHE");
  L1_CACHE = new L1_CACHESAN();
  ModelArray[6] = L1_CACHE;
  ModelArray[6]->DefineName("L1_CACHE");

  // Runs once all seven slots are filled and before any place is shared.
  SetupActions();

  // With every child empty no shared place is made, so the pointers stay null; the destructor
  // tests the same condition to skip deleting them.
  if (AllChildrenEmpty()) {
    NumSharedStateVariables = 0;
  } else {
    // Every shared place follows the same steps: create it, register it under its name, then link
    // it to each child that declares that place. KO_READ has four partners: the compute unit and
    // the three memory cells.
    KO_READ = new Place("KO_READ");
    addSharedPtr(KO_READ, "KO_READ");
    shareChildPlace(KO_READ, COMPUTE_UNIT->KO_READ, COMPUTE_UNIT);
    shareChildPlace(KO_READ, DRAM->KO_READ, DRAM);
    shareChildPlace(KO_READ, L2_CACHE->KO_READ, L2_CACHE);
    shareChildPlace(KO_READ, L1_CACHE->KO_READ, L1_CACHE);

    MEM_OP_COMPLETE = new Place("MEM_OP_COMPLETE");
    addSharedPtr(MEM_OP_COMPLETE, "MEM_OP_COMPLETE");
    shareChildPlace(MEM_OP_COMPLETE, COMPUTE_UNIT->MEM_OP_COMPLETE, COMPUTE_UNIT);
    shareChildPlace(MEM_OP_COMPLETE, DRAM->MEM_OP_COMPLETE, DRAM);
    shareChildPlace(MEM_OP_COMPLETE, L2_CACHE->MEM_OP_COMPLETE, L2_CACHE);
    shareChildPlace(MEM_OP_COMPLETE, L1_CACHE->MEM_OP_COMPLETE, L1_CACHE);

    OK_READ = new Place("OK_READ");
    addSharedPtr(OK_READ, "OK_READ");
    shareChildPlace(OK_READ, COMPUTE_UNIT->OK_READ, COMPUTE_UNIT);
    shareChildPlace(OK_READ, DRAM->OK_READ, DRAM);
    shareChildPlace(OK_READ, L2_CACHE->OK_READ, L2_CACHE);
    shareChildPlace(OK_READ, L1_CACHE->OK_READ, L1_CACHE);

    // READ_DRAM and READ_L2 are the places that TOTAL_MEMORY_MODEL_PHYSICAL's two READ_FROM cases
    // hold, so sharing them with DRAM and L2_CACHE gives those cells a view of the total memory
    // model's marking.
    READ_DRAM = new Place("READ_DRAM");
    addSharedPtr(READ_DRAM, "READ_DRAM");
    shareChildPlace(READ_DRAM, TOTAL_MEMORY_MODEL_PHYSICAL->READ_DRAM, TOTAL_MEMORY_MODEL_PHYSICAL);
    shareChildPlace(READ_DRAM, DRAM->READ_DRAM, DRAM);
    shareChildPlace(READ_DRAM, RESULT_MEMORY_MODEL_PHYSICAL->READ_DRAM,
                    RESULT_MEMORY_MODEL_PHYSICAL);

    // READ_L1 is shared only between the result memory model and L1_CACHE; the total memory model
    // declares no such place.
    READ_L1 = new Place("READ_L1");
    addSharedPtr(READ_L1, "READ_L1");
    shareChildPlace(READ_L1, RESULT_MEMORY_MODEL_PHYSICAL->READ_L1, RESULT_MEMORY_MODEL_PHYSICAL);
    shareChildPlace(READ_L1, L1_CACHE->READ_L1, L1_CACHE);

    READ_L2 = new Place("READ_L2");
    addSharedPtr(READ_L2, "READ_L2");
    shareChildPlace(READ_L2, TOTAL_MEMORY_MODEL_PHYSICAL->READ_L2, TOTAL_MEMORY_MODEL_PHYSICAL);
    shareChildPlace(READ_L2, RESULT_MEMORY_MODEL_PHYSICAL->READ_L2, RESULT_MEMORY_MODEL_PHYSICAL);
    shareChildPlace(READ_L2, L2_CACHE->READ_L2, L2_CACHE);

    READ_RESULT_MEMORY = new Place("READ_RESULT_MEMORY");
    addSharedPtr(READ_RESULT_MEMORY, "READ_RESULT_MEMORY");
    shareChildPlace(READ_RESULT_MEMORY, COMPUTE_UNIT->READ_RESULT_MEMORY, COMPUTE_UNIT);
    shareChildPlace(READ_RESULT_MEMORY, RESULT_MEMORY_MODEL_PHYSICAL->READ_RESULT_MEMORY,
                    RESULT_MEMORY_MODEL_PHYSICAL);

    // This is the one shared place that links the compute unit with the total memory model.
    READ_TOTAL_MEMORY = new Place("READ_TOTAL_MEMORY");
    addSharedPtr(READ_TOTAL_MEMORY, "READ_TOTAL_MEMORY");
    shareChildPlace(READ_TOTAL_MEMORY, COMPUTE_UNIT->READ_TOTAL_MEMORY, COMPUTE_UNIT);
    shareChildPlace(READ_TOTAL_MEMORY, TOTAL_MEMORY_MODEL_PHYSICAL->READ_TOTAL_MEMORY,
                    TOTAL_MEMORY_MODEL_PHYSICAL);

    RESULT_KO = new Place("RESULT_KO");
    addSharedPtr(RESULT_KO, "RESULT_KO");
    shareChildPlace(RESULT_KO, COMPUTE_UNIT->RESULT_KO, COMPUTE_UNIT);
    shareChildPlace(RESULT_KO, DRAM->RESULT_KO, DRAM);
    shareChildPlace(RESULT_KO, L2_CACHE->RESULT_KO, L2_CACHE);
    shareChildPlace(RESULT_KO, L1_CACHE->RESULT_KO, L1_CACHE);

    RESULT_OK = new Place("RESULT_OK");
    addSharedPtr(RESULT_OK, "RESULT_OK");
    shareChildPlace(RESULT_OK, COMPUTE_UNIT->RESULT_OK, COMPUTE_UNIT);
    shareChildPlace(RESULT_OK, DRAM->RESULT_OK, DRAM);
    shareChildPlace(RESULT_OK, L2_CACHE->RESULT_OK, L2_CACHE);
    shareChildPlace(RESULT_OK, L1_CACHE->RESULT_OK, L1_CACHE);

    // The write places pair each cell with the result memory model, and WRITE_DRAM also includes
    // the output memory model.
    WRITE_DRAM = new Place("WRITE_DRAM");
    addSharedPtr(WRITE_DRAM, "WRITE_DRAM");
    shareChildPlace(WRITE_DRAM, DRAM->WRITE_DRAM, DRAM);
    shareChildPlace(WRITE_DRAM, OUTPUT_MEMORY_PHYSICAL->WRITE_DRAM, OUTPUT_MEMORY_PHYSICAL);
    shareChildPlace(WRITE_DRAM, RESULT_MEMORY_MODEL_PHYSICAL->WRITE_DRAM,
                    RESULT_MEMORY_MODEL_PHYSICAL);

    WRITE_L1 = new Place("WRITE_L1");
    addSharedPtr(WRITE_L1, "WRITE_L1");
    shareChildPlace(WRITE_L1, RESULT_MEMORY_MODEL_PHYSICAL->WRITE_L1, RESULT_MEMORY_MODEL_PHYSICAL);
    shareChildPlace(WRITE_L1, L1_CACHE->WRITE_L1, L1_CACHE);

    WRITE_L2 = new Place("WRITE_L2");
    addSharedPtr(WRITE_L2, "WRITE_L2");
    shareChildPlace(WRITE_L2, RESULT_MEMORY_MODEL_PHYSICAL->WRITE_L2, RESULT_MEMORY_MODEL_PHYSICAL);
    shareChildPlace(WRITE_L2, L2_CACHE->WRITE_L2, L2_CACHE);

    WRITE_OUTPUT_MEMORY = new Place("WRITE_OUTPUT_MEMORY");
    addSharedPtr(WRITE_OUTPUT_MEMORY, "WRITE_OUTPUT_MEMORY");
    shareChildPlace(WRITE_OUTPUT_MEMORY, COMPUTE_UNIT->WRITE_OUTPUT_MEMORY, COMPUTE_UNIT);
    shareChildPlace(WRITE_OUTPUT_MEMORY, OUTPUT_MEMORY_PHYSICAL->WRITE_OUTPUT_MEMORY,
                    OUTPUT_MEMORY_PHYSICAL);

    WRITE_RESULT_MEMORY = new Place("WRITE_RESULT_MEMORY");
    addSharedPtr(WRITE_RESULT_MEMORY, "WRITE_RESULT_MEMORY");
    shareChildPlace(WRITE_RESULT_MEMORY, COMPUTE_UNIT->WRITE_RESULT_MEMORY, COMPUTE_UNIT);
    shareChildPlace(WRITE_RESULT_MEMORY, RESULT_MEMORY_MODEL_PHYSICAL->WRITE_RESULT_MEMORY,
                    RESULT_MEMORY_MODEL_PHYSICAL);
  }

  // Runs last, after every shared place has been made and linked.
  Setup();
}

GPU_PHYSICALRJ::~GPU_PHYSICALRJ() {
  // The shared places go first: the children's places they absorbed no
  // longer own any storage, so the children's destructors touch none of it.
  if (!AllChildrenEmpty()) {
    delete KO_READ;
    delete MEM_OP_COMPLETE;
    delete OK_READ;
    delete READ_DRAM;
    delete READ_L1;
    delete READ_L2;
    delete READ_RESULT_MEMORY;
    delete READ_TOTAL_MEMORY;
    delete RESULT_KO;
    delete RESULT_OK;
    delete WRITE_DRAM;
    delete WRITE_L1;
    delete WRITE_L2;
    delete WRITE_OUTPUT_MEMORY;
    delete WRITE_RESULT_MEMORY;
  }
  // The children are deleted in the same order in which they were created.
  delete COMPUTE_UNIT;
  delete TOTAL_MEMORY_MODEL_PHYSICAL;
  delete DRAM;
  delete OUTPUT_MEMORY_PHYSICAL;
  delete RESULT_MEMORY_MODEL_PHYSICAL;
  delete L2_CACHE;
  delete L1_CACHE;
}

void GPU_PHYSICALRJ::shareChildPlace(Place* sharedPlace, Place* childPlace,
                                     BaseModelClass* child) {
  // A child with zero or fewer state variables is left out: nothing is linked and no sharing info
  // is recorded. For example, if DRAM had none, KO_READ would link only three children.
  if (child->NumStateVariables <= 0) return;
  // The child's place is viewed as a SharableSV<short>, and the pointer that getSharableSVPointer
  // returns for it is the one that is shared.
  SharableSV<short>* childSV = getSharableSVPointer(static_cast<SharableSV<short>*>(childPlace));
  sharedPlace->ShareWith(childSV);
  // Records that childPlace in this child now maps to sharedPlace.
  addSharingInfo(childPlace, sharedPlace, child);
}
