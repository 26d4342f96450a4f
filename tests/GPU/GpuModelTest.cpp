// Structure of the GPU model: the seven atomic models and their Join.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GpuTestSupport.h"

namespace {

// Expected shape of one atomic child, in the order the Join returns its children. The test of the
// Join compares the first four counts with what each child reports. The id test uses activities
// and declaredGroups to count ids.
struct ChildShape {
  const char* name;
  int places;      // including the compute unit's instruction array
  int activities;
  // The number each child answers from getNumGroups. For every row it equals declaredGroups.
  int groups;
  int declaredGroups;  // PostselectGroup members, listed or not
};

// The columns add up to the Join's totals: places 59, activities 37, groups 29. Each row's
// activities + 1 + declaredGroups gives 9, 4, 16, 3, 9, 16, 16, which sum to the 73 ids checked
// later.
const ChildShape kChildren[] = {
    {"COMPUTE_UNIT", 13, 4, 4, 4},
    {"TOTAL_MEMORY_MODEL_PHYSICAL", 3, 2, 1, 1},
    {"DRAM", 11, 8, 7, 7},
    {"OUTPUT_MEMORY_PHYSICAL", 2, 1, 1, 1},
    {"RESULT_MEMORY_MODEL_PHYSICAL", 8, 6, 2, 2},
    {"L2_CACHE", 11, 8, 7, 7},
    {"L1_CACHE", 11, 8, 7, 7},
};

// The composed action list: "MODEL:ACTION" and the group number of each.
struct ComposedAction {
  // Fully qualified "MODEL:ACTION" text, compared with Qualified() of the composed action at the
  // same index.
  const char* name;
  // Index into the Join's group list. Cases of one activity repeat the same number, so the 37
  // actions use the numbers 0 to 28.
  int group;
};

// Row i must match getActionList()[i] of the Join. Both the group test and the kArcs table below
// are indexed by the same position.
const ComposedAction kActions[37] = {
    {"COMPUTE_UNIT:DISPATCHER", 0},
    {"COMPUTE_UNIT:COMPUTE_WITH_OK_DATA", 1},
    {"COMPUTE_UNIT:COMPUTE_WITH_KO_DATA", 2},
    {"COMPUTE_UNIT:Instantaneous_Activity1", 3},
    {"TOTAL_MEMORY_MODEL_PHYSICAL:READ_FROM_case1", 4},
    {"TOTAL_MEMORY_MODEL_PHYSICAL:READ_FROM_case2", 4},
    {"DRAM:Instantaneous_Activity2", 5},
    {"DRAM:Instantaneous_Activity1", 6},
    {"DRAM:READ_FROM_case1", 7},
    {"DRAM:READ_FROM_case2", 7},
    {"DRAM:Instantaneous_Activity12", 8},
    {"DRAM:Instantaneous_Activity23", 9},
    {"DRAM:WRITE_WITH_OK_DATA", 10},
    {"DRAM:WRITE_WITH_KO_DATA", 11},
    {"OUTPUT_MEMORY_PHYSICAL:WRITE_TO", 12},
    {"RESULT_MEMORY_MODEL_PHYSICAL:READ_FROM_case1", 13},
    {"RESULT_MEMORY_MODEL_PHYSICAL:READ_FROM_case2", 13},
    {"RESULT_MEMORY_MODEL_PHYSICAL:READ_FROM_case3", 13},
    {"RESULT_MEMORY_MODEL_PHYSICAL:WRITE_TO_case1", 14},
    {"RESULT_MEMORY_MODEL_PHYSICAL:WRITE_TO_case2", 14},
    {"RESULT_MEMORY_MODEL_PHYSICAL:WRITE_TO_case3", 14},
    {"L2_CACHE:Instantaneous_Activity23", 15},
    {"L2_CACHE:Instantaneous_Activity12", 16},
    {"L2_CACHE:WRITE_WITH_OK_DATA", 17},
    {"L2_CACHE:WRITE_WITH_KO_DATA", 18},
    {"L2_CACHE:Instantaneous_Activity2", 19},
    {"L2_CACHE:READ_FROM_case1", 20},
    {"L2_CACHE:READ_FROM_case2", 20},
    {"L2_CACHE:Instantaneous_Activity1", 21},
    {"L1_CACHE:Instantaneous_Activity23", 22},
    {"L1_CACHE:Instantaneous_Activity12", 23},
    {"L1_CACHE:WRITE_WITH_OK_DATA", 24},
    {"L1_CACHE:WRITE_WITH_KO_DATA", 25},
    {"L1_CACHE:Instantaneous_Activity2", 26},
    {"L1_CACHE:READ_FROM_case1", 27},
    {"L1_CACHE:READ_FROM_case2", 27},
    {"L1_CACHE:Instantaneous_Activity1", 28},
};

// Sorted by name, which is the order in which GetSharedStateVariables returns the Join's shared
// places and ChildrenSharedSVList is indexed.
const char* const kSharedNames[15] = {
    "KO_READ",  "MEM_OP_COMPLETE",    "OK_READ",           "READ_DRAM", "READ_L1",
    "READ_L2",  "READ_RESULT_MEMORY", "READ_TOTAL_MEMORY", "RESULT_KO", "RESULT_OK",
    "WRITE_DRAM", "WRITE_L1",         "WRITE_L2",          "WRITE_OUTPUT_MEMORY",
    "WRITE_RESULT_MEMORY"};

// Sets the study's experiment values before constructing, so the globals, above all size, hold
// them while the models are built. The default of 13 equals the length of the instruction program.
std::unique_ptr<GPU_PHYSICALRJ> BuildWithStudyValues(short elements = 13) {
  TestStudy study;
  study.SetExperimentValues(elements);
  return std::make_unique<GPU_PHYSICALRJ>();
}

// Collects the affected places in arc order. An element of the instruction array is named
// "SCHEDULER.i", so the dispatcher's list has one entry per element.
std::vector<std::string> AffectedNames(BaseActionClass* a) {
  std::vector<std::string> names;
  for (int i = 0; i < a->getNumAffectedSVs(); i++)
    names.push_back(a->getAffectedSV(i)->getFullyQualifiedName());
  return names;
}

// Same as AffectedNames, but over the enabling places, which are the places an action's predicate
// reads.
std::vector<std::string> EnablingNames(BaseActionClass* a) {
  std::vector<std::string> names;
  for (int i = 0; i < a->getNumEnablingSVs(); i++)
    names.push_back(a->getEnablingSV(i)->getFullyQualifiedName());
  return names;
}

}  // namespace

// The zero checks hold only while no earlier test in the same process has set these globals, so
// this test reads their state before any study.
TEST(GpuGlobalVariables, ReadZeroUntilTheStudySetsThemThenTheSetValues) {
  const Float* rates[] = {&dram_result_read_rate, &dram_result_write_rate,
                          &dram_total_read_rate,  &l1_result_read_rate,
                          &l1_result_write_rate,  &l2_result_read_rate,
                          &l2_result_write_rate,  &l2_total_read_rate};
  for (const Float* rate : rates) EXPECT_EQ(0.0f, static_cast<float>(*rate));
  // The global named size, the length wanted for the compute unit's instruction array.
  EXPECT_EQ(0, static_cast<short>(::size));

  TestStudy study;
  // With no argument the size is 13, as checked below. Of the rates shown, three read 1 and
  // dram_total_read_rate reads 0.
  study.SetExperimentValues();
  EXPECT_EQ(1.0f, static_cast<float>(l2_total_read_rate));
  EXPECT_EQ(1.0f, static_cast<float>(l1_result_read_rate));
  EXPECT_EQ(1.0f, static_cast<float>(l1_result_write_rate));
  EXPECT_EQ(0.0f, static_cast<float>(dram_total_read_rate));
  EXPECT_EQ(13, static_cast<short>(::size));
}

TEST(GpuJoin, ChildrenCountsAndComposedListsFollowTheChildOrder) {
  auto join = BuildWithStudyValues();
  EXPECT_STREQ("Join", join->getName());
  EXPECT_EQ(BaseModelClass::JoinModel, join->GetModelType());
  // ASSERT rather than EXPECT, because the loop below indexes kChildren by the child number.
  ASSERT_EQ(7, join->GetNumberOfChildren());
  for (int c = 0; c < 7; c++) {
    BaseModelClass* child = join->GetChild(c);
    SCOPED_TRACE(kChildren[c].name);
    EXPECT_STREQ(kChildren[c].name, child->getName());
    EXPECT_EQ(BaseModelClass::AtomicModel, child->GetModelType());
    EXPECT_EQ(kChildren[c].places, child->getNumStateVariables());
    EXPECT_EQ(kChildren[c].activities, child->getNumActions());
    EXPECT_EQ(kChildren[c].groups, child->getNumGroups());
  }
  // The named member pointers are the same objects as the children at positions 0 and 6.
  EXPECT_EQ(join->COMPUTE_UNIT, join->GetChild(0));
  EXPECT_EQ(join->L1_CACHE, join->GetChild(6));

  ASSERT_EQ(37, join->getNumActions());
  ASSERT_EQ(29, join->getNumGroups());
  // 59 child places, minus the 43 that merge into shared ones, plus the 15 shared places, gives
  // 31.
  EXPECT_EQ(31, join->getNumStateVariables());  // 59 - 43 merged + 15 shared
  // 86 bytes are 43 two-byte markings. They are the 31 state variables with SCHEDULER counted as
  // its 13 elements: 31 - 1 + 13 = 43.
  EXPECT_EQ(86, join->StateSize());

  BaseActionClass** actions = join->getActionList();
  BaseGroupClass** groups = join->getGroupList();
  for (int i = 0; i < 37; i++) {
    SCOPED_TRACE(kActions[i].name);
    EXPECT_EQ(kActions[i].name, Qualified(actions[i]));
    EXPECT_EQ(kActions[i].group, actions[i]->GroupID);
    // The group list is indexed by group number, not by action position.
    BaseGroupClass* group = groups[kActions[i].group];
    // A one-case activity is its own group; a case is a member of its group.
    const bool cased = std::string(kActions[i].name).find("_case") != std::string::npos;
    if (cased) {
      EXPECT_NE(static_cast<BaseActionClass*>(group), actions[i]);
      EXPECT_TRUE(group->IsAMember(actions[i]));
    } else {
      EXPECT_EQ(static_cast<BaseActionClass*>(group), actions[i]);
    }
  }
  // The groups of cased activities share their number with their cases.
  EXPECT_EQ(3, groups[13]->getNumMembers());
  EXPECT_STREQ("READ_FROMGroup", groups[13]->ActionName);
  EXPECT_STREQ("WRITE_TOGroup", groups[14]->ActionName);
  // Group 14 holds WRITE_TO_case1..3, which are actions 18 to 20, in that order.
  EXPECT_EQ(actions[18], groups[14]->getMember(0));
  EXPECT_EQ(actions[20], groups[14]->getMember(2));
  // Group 20 is L2_CACHE's READ_FROM, holding actions 26 and 27.
  EXPECT_EQ(2, groups[20]->getNumMembers());
  EXPECT_EQ(actions[26], groups[20]->getMember(0));

  // The listing operations answer the same lists.
  List<BaseActionClass> listed;
  join->listActions(&listed);
  EXPECT_EQ(37, listed.getNumItems());
  List<BaseActionClass> byName;
  // The five children are TOTAL_MEMORY, DRAM, RESULT_MEMORY, L2 and L1. The other two have no
  // READ_FROM.
  join->listActions("READ_FROM_case2", &byName);
  EXPECT_EQ(5, byName.getNumItems());  // one per child that has it
}

TEST(GpuJoin, UnlistedGroupsStillTakeActionIds) {
  // The id counter is process-wide, so the test measures the increase across one construction
  // rather than absolute ids.
  const int before = BaseActionClass::getMaxID();
  auto join = BuildWithStudyValues();
  // Every activity, ImmediateGroup and PostselectGroup of the seven models
  // takes an id, listed or not, and so does the composer's own group.
  int declared = 0;
  // Per child: its activities, one ImmediateGroup, and every declared PostselectGroup.
  for (const ChildShape& c : kChildren) declared += c.activities + 1 + c.declaredGroups;
  EXPECT_EQ(73, declared);
  // The extra 1 is the Join's own group.
  EXPECT_EQ(before + declared + 1, BaseActionClass::getMaxID());

  // Inside a model the ids run in declaration order: the activities, then
  // ImmediateGroup, then one group per activity name.
  DRAMSAN* dram = join->DRAM;
  // DRAM's activities run Inst2, Inst1, READ_case1, READ_case2, Inst12, Inst23, WRITE_OK,
  // WRITE_KO, taking first to first + 7. ImmediateGroup takes first + 8, and the seven groups take
  // first + 9 to first + 15 in the same order.
  const int first = dram->Instantaneous_Activity2.getID();
  EXPECT_EQ(first + 3, dram->READ_FROM_case2.getID());
  EXPECT_EQ(first + 7, dram->WRITE_WITH_KO_DATA.getID());
  EXPECT_EQ(first + 8, dram->ImmediateGroup.getID());
  EXPECT_EQ(first + 9, dram->Instantaneous_Activity2Group.getID());
  EXPECT_EQ(first + 11, dram->READ_FROMGroup.getID());
  EXPECT_EQ(first + 15, dram->WRITE_WITH_KO_DATAGroup.getID());
  // Ids continue without a gap into the next child. OUTPUT_MEMORY_PHYSICAL's only activity takes
  // first + 16.
  EXPECT_EQ(first + 16, join->OUTPUT_MEMORY_PHYSICAL->WRITE_TO.getID());

  // Groups of one-case activities and ImmediateGroup: built, empty, unlisted.
  List<BaseGroupClass> listed;
  join->listGroups(&listed);
  // Groups for uncased activities, together with ImmediateGroup, stay empty and are not in the
  // group list. Their ids were still counted above.
  BaseGroupClass* unlisted[] = {&join->COMPUTE_UNIT->ImmediateGroup,
                                &join->COMPUTE_UNIT->DISPATCHERGroup,
                                &join->OUTPUT_MEMORY_PHYSICAL->WRITE_TOGroup,
                                &dram->Instantaneous_Activity1Group,
                                &join->L1_CACHE->WRITE_WITH_OK_DATAGroup};
  for (BaseGroupClass* g : unlisted) {
    EXPECT_FALSE(listed.contains(g));
    EXPECT_EQ(0, g->getNumMembers());
  }
  // A group with real cases is listed.
  EXPECT_TRUE(listed.contains(&dram->READ_FROMGroup));
}

TEST(GpuJoin, InitialStateVectorHoldsTheLocalPlacesThenTheSharedOnes) {
  auto join = BuildWithStudyValues();
  std::vector<unsigned char> bytes = StateBytes(join.get());
  ASSERT_EQ(86u, bytes.size());
  // 43 markings; everything not set below starts at 0, including every DRAM and cache place and
  // every shared place.
  std::vector<short> expected(43, 0);
  // The counter starts at -1, so the first dispatch reads element 0.
  expected[0] = -1;  // INST_COUNTER
  expected[1] = 0;   // ALU_INSTRUCTION
  expected[2] = 1;   // INSTRUCTION_READY
  const short program[13] = {0, 0, 4, 2, 0, 1, 4, 2, 1, 0, 0, 4, 3};
  // The program occupies markings 3 to 15, right after the compute unit's three unshared places.
  for (int i = 0; i < 13; i++) expected[3 + i] = program[i];
  for (size_t i = 0; i < expected.size(); i++) {
    // ShortAt reads marking i from its two bytes at offset 2*i.
    EXPECT_EQ(expected[i], ShortAt(bytes, 2 * i)) << "marking " << i;
  }
  // Two snapshots of the same state compare equal.
  EXPECT_TRUE(join->CompareState(bytes.data(), StateBytes(join.get()).data()));

  // The shared places are the Join's own, in the order of their names.
  BaseStateVariableClass** shared = join->GetSharedStateVariables();
  for (int i = 0; i < 15; i++) EXPECT_STREQ(kSharedNames[i], shared[i]->StateVariableName);
  EXPECT_EQ(join->KO_READ, shared[0]);
  EXPECT_EQ(join->WRITE_RESULT_MEMORY, shared[14]);
  size_t merged = 0;
  // Each list holds the child places merged into shared place i. Their total, 43, is the figure
  // subtracted in the place count of the Join test.
  for (int i = 0; i < 15; i++) merged += join->ChildrenSharedSVList[i].size();
  EXPECT_EQ(43u, merged);
}

TEST(GpuJoin, EachSharedNameHasOneMarkingWhicheverChildWritesIt) {
  auto join = BuildWithStudyValues();
  BaseStateVariableClass** shared = join->GetSharedStateVariables();
  for (int i = 0; i < 15; i++) {
    Place* joined = static_cast<Place*>(shared[i]);
    EXPECT_TRUE(joined->getShared());
    EXPECT_TRUE(joined->getStored());
    // Starts at 1 so the first write gives 2. Each child writes a different value, which shows it
    // is not a leftover from a sibling.
    short value = 1;
    for (BaseStateVariableClass* sv : join->ChildrenSharedSVList[i]) {
      Place* child = static_cast<Place*>(sv);
      SCOPED_TRACE(std::string(kSharedNames[i]));
      EXPECT_TRUE(child->getShared());
      EXPECT_FALSE(child->getStored());
      // A write through any child's place shows in the Join's place and in every sibling, so all
      // of them share one marking.
      child->Mark() = ++value;
      EXPECT_EQ(value, joined->Mark());
      for (BaseStateVariableClass* other : join->ChildrenSharedSVList[i])
        EXPECT_EQ(value, static_cast<Place*>(other)->Mark());
    }
    // Cleared so the check of the compute unit below starts from zero shared markings.
    joined->Mark() = 0;
  }
  // A cell's completion reaches the compute unit.
  EXPECT_FALSE(join->COMPUTE_UNIT->Instantaneous_Activity1.Enabled());
  // DRAM's Instantaneous_Activity1 is enabled by MEMORY_OK and affects MEMORY_OK, MEM_OP_COMPLETE
  // and OK_READ, as listed in kArcs.
  join->DRAM->MEMORY_OK->Mark() = 1;
  join->DRAM->Instantaneous_Activity1.Fire();
  EXPECT_EQ(1, join->MEM_OP_COMPLETE->Mark());
  EXPECT_EQ(1, join->OK_READ->Mark());
  // The compute unit's Instantaneous_Activity1 is enabled by MEM_OP_COMPLETE, which the DRAM write
  // reached through the shared place.
  EXPECT_TRUE(join->COMPUTE_UNIT->Instantaneous_Activity1.Enabled());
}

TEST(GpuJoin, ArcsFollowTheDeclaredMemberOrderAndReachTheSharedPlaces) {
  auto join = BuildWithStudyValues();
  // The completion of a corrupted read: DRAM and the caches differ in order.
  EXPECT_EQ((std::vector<std::string>{"MEMORY_KO", "KO_READ", "MEM_OP_COMPLETE"}),
            AffectedNames(&join->DRAM->Instantaneous_Activity2));
  EXPECT_EQ((std::vector<std::string>{"MEMORY_KO", "MEM_OP_COMPLETE", "KO_READ"}),
            AffectedNames(&join->L2_CACHE->Instantaneous_Activity2));
  EXPECT_EQ((std::vector<std::string>{"MEMORY_KO", "MEM_OP_COMPLETE", "KO_READ"}),
            AffectedNames(&join->L1_CACHE->Instantaneous_Activity2));
  // The affected place at a shared name is the Join's object.
  EXPECT_EQ(join->KO_READ, join->DRAM->Instantaneous_Activity2.getAffectedSV(1));
  // A local place stays the child's own.
  EXPECT_EQ(join->DRAM->MEMORY_KO, join->DRAM->Instantaneous_Activity2.getAffectedSV(0));
  EXPECT_EQ((std::vector<std::string>{"WRITE_L1", "RESULT_KO"}),
            EnablingNames(&join->L1_CACHE->WRITE_WITH_KO_DATA));
  EXPECT_EQ((std::vector<std::string>{"RESULT_OK", "WRITE_DRAM"}),
            EnablingNames(&join->DRAM->WRITE_WITH_OK_DATA));

  // The dispatcher changes its seven places and every instruction element.
  std::vector<std::string> dispatcher = AffectedNames(&join->COMPUTE_UNIT->DISPATCHER);
  // 20 = the 7 scalar places plus the 13 array elements.
  ASSERT_EQ(20u, dispatcher.size());
  EXPECT_EQ("INST_COUNTER", dispatcher[0]);
  EXPECT_EQ("ALU_INSTRUCTION", dispatcher[6]);
  // The array elements follow the seven scalar arcs, starting at position 7.
  EXPECT_EQ("SCHEDULER.0", dispatcher[7]);
  EXPECT_EQ("SCHEDULER.12", dispatcher[19]);
  EXPECT_EQ((std::vector<std::string>{"INST_COUNTER", "INSTRUCTION_READY"}),
            EnablingNames(&join->COMPUTE_UNIT->DISPATCHER));

  // Arc totals per model (the instruction array counts by its 13 elements).
  const int affect[7] = {18 - 1 + 13, 4, 20, 2, 12, 20, 20};
  // Enabling arcs: DRAM has six actions with one arc and two with two, giving 10.
  const int enable[7] = {7, 2, 10, 1, 6, 10, 10};
  for (int c = 0; c < 7; c++) {
    BaseModelClass* child = join->GetChild(c);
    int a = 0, e = 0;
    for (int i = 0; i < child->getNumActions(); i++) {
      a += child->getActionList()[i]->getNumAffectedSVs();
      e += child->getActionList()[i]->getNumEnablingSVs();
    }
    EXPECT_EQ(affect[c], a) << child->getName();
    EXPECT_EQ(enable[c], e) << child->getName();
  }

  // Merged places unite their children's action lists.
  EXPECT_EQ(13, join->MEM_OP_COMPLETE->getNumAffectingActions());
  EXPECT_EQ(1, join->MEM_OP_COMPLETE->getNumEnabledActions());
  // The compute step is COMPUTE_WITH_KO_DATA, which is also the one action enabled by KO_READ.
  EXPECT_EQ(4, join->KO_READ->getNumAffectingActions());  // the compute step and 3 cells
  EXPECT_EQ(1, join->KO_READ->getNumEnabledActions());
}

TEST(GpuComputeUnit, ProgramSitsInTheNamedInstructionElements) {
  auto join = BuildWithStudyValues();
  Instructions* scheduler = join->COMPUTE_UNIT->SCHEDULER;
  ASSERT_EQ(13, scheduler->getSize());
  // 26 bytes: two per element.
  EXPECT_EQ(26, scheduler->StateSize());
  EXPECT_STREQ("SCHEDULER", scheduler->StateVariableName);
  const short program[13] = {0, 0, 4, 2, 0, 1, 4, 2, 1, 0, 0, 4, 3};
  for (int i = 0; i < 13; i++) {
    EXPECT_EQ(std::string("SCHEDULER.") + std::to_string(i),
              scheduler->Index(i)->getFullyQualifiedName());
    EXPECT_EQ(program[i], scheduler->Index(i)->Mark());
  }
}

TEST(GpuComputeUnit, LongerArrayHoldsTotalMemoryReadsPastTheProgram) {
  // With size 16, elements 13 to 15 follow the program and start at zero.
  auto join = BuildWithStudyValues(16);
  Instructions* scheduler = join->COMPUTE_UNIT->SCHEDULER;
  ASSERT_EQ(16, scheduler->getSize());
  // Element 12 still holds the last program code, 3.
  EXPECT_EQ(3, scheduler->Index(12)->Mark());
  for (int i = 13; i < 16; i++) EXPECT_EQ(0, scheduler->Index(i)->Mark());
  // 86 + 3 elements × 2 bytes = 92.
  EXPECT_EQ(92, join->StateSize());
}

TEST(GpuComputeUnit, SizeTooSmallForTheProgramIsRefused) {
  for (short elements : {12, 1, 0, -1, -32768}) {
    SCOPED_TRACE(elements);
    // The construction runs in a child process. Any size below 13, including zero, negative and
    // the smallest short, ends it with exit code 1 and the given message on stderr.
    EXPECT_EXIT(
        {
          TestStudy study;
          study.SetExperimentValues(elements);
          GPU_PHYSICALRJ join;
        },
        ::testing::ExitedWithCode(1),
        "COMPUTE_UNIT cannot be built: global variable size is " + std::to_string(elements) +
            ", the instruction program needs at least 13 elements");
  }
}

TEST(GpuComputeUnit, DispatcherComparesStrictlyWithSizeMinusOne) {
  auto join = BuildWithStudyValues();
  COMPUTE_UNITSAN* cu = join->COMPUTE_UNIT;
  // Right after construction only the dispatcher is enabled.
  EXPECT_TRUE(cu->DISPATCHER.Enabled());
  EXPECT_FALSE(cu->COMPUTE_WITH_OK_DATA.Enabled());
  EXPECT_FALSE(cu->COMPUTE_WITH_KO_DATA.Enabled());
  EXPECT_FALSE(cu->Instantaneous_Activity1.Enabled());

  // With size 13 the dispatcher needs INST_COUNTER < 12, so 11 passes and 12 fails.
  cu->INST_COUNTER->Mark() = 11;  // instruction 12 is still to come
  EXPECT_TRUE(cu->DISPATCHER.Enabled());
  cu->INST_COUNTER->Mark() = 12;
  EXPECT_FALSE(cu->DISPATCHER.Enabled());
  EXPECT_TRUE(cu->DISPATCHER.OldEnabled);
  EXPECT_FALSE(cu->DISPATCHER.EnablingChange());  // disabled, and was disabled
  cu->INST_COUNTER->Mark() = 0;
  cu->INSTRUCTION_READY->Mark() = 0;
  // The counter is in range, but INSTRUCTION_READY must also be above 0.
  EXPECT_FALSE(cu->DISPATCHER.Enabled());

  // Firing takes the instruction after the counter: element 2 is a compute step.
  cu->INST_COUNTER->Mark() = 1;
  cu->INSTRUCTION_READY->Mark() = 1;
  // Fire() does not check enabling and returns the action itself.
  EXPECT_EQ(&cu->DISPATCHER, cu->DISPATCHER.Fire());
  EXPECT_EQ(2, cu->INST_COUNTER->Mark());
  EXPECT_EQ(0, cu->INSTRUCTION_READY->Mark());
  EXPECT_EQ(1, cu->ALU_INSTRUCTION->Mark());
  // Element 12 is the output write; through Mark() it reaches the shared place.
  cu->INST_COUNTER->Mark() = 11;
  cu->DISPATCHER.Fire();
  EXPECT_EQ(1, join->WRITE_OUTPUT_MEMORY->Mark());
  // An unknown code issues nothing.
  cu->SCHEDULER->Index(5)->Mark() = 9;
  cu->INST_COUNTER->Mark() = 4;
  std::vector<unsigned char> before = StateBytes(join.get());
  cu->DISPATCHER.Fire();
  std::vector<unsigned char> after = StateBytes(join.get());
  // The counter still advances from 4 to 5 on an unknown code.
  EXPECT_EQ(5, ShortAt(after, 0));
  // Bytes 2 to 5 (ALU_INSTRUCTION and INSTRUCTION_READY) are left out. From byte 6 onward,
  // covering the array and everything after it, nothing changes.
  for (size_t i = 6; i < after.size(); i++) EXPECT_EQ(before[i], after[i]) << "byte " << i;
}

TEST(GpuComputeUnit, DispatcherStaysInsideTheArrayWhenSizeChangesLater) {
  TestStudy study;
  auto join = BuildWithStudyValues();
  COMPUTE_UNITSAN* cu = join->COMPUTE_UNIT;
  // The array keeps its 13 elements. Only the enabling bound reads the new value.
  study.Set(::size, 20);  // raised after the 13 elements were built
  cu->INST_COUNTER->Mark() = 11;
  EXPECT_TRUE(cu->DISPATCHER.Enabled());
  cu->INST_COUNTER->Mark() = 12;
  // The bound is the smaller of the array's length and size, minus one. With size 20 the limit is
  // 13 - 1 = 12, so counter 12 fails.
  EXPECT_FALSE(cu->DISPATCHER.Enabled());  // no element 13 to dispatch
  // With size 5 the limit is 4, so 4 fails and 3 passes.
  study.Set(::size, 5);  // lowered: the dispatcher stops after element 4
  cu->INST_COUNTER->Mark() = 4;
  EXPECT_FALSE(cu->DISPATCHER.Enabled());
  cu->INST_COUNTER->Mark() = 3;
  EXPECT_TRUE(cu->DISPATCHER.Enabled());
}

TEST(GpuRouting, CaseWeightsAreTheGlobalVariablesReadOnEveryCall) {
  TestStudy study;
  auto join = BuildWithStudyValues();
  struct Case {
    BaseActionClass* action;
    Float* rate;
  } cases[] = {
      {&join->TOTAL_MEMORY_MODEL_PHYSICAL->READ_FROM_case1, &dram_total_read_rate},
      {&join->TOTAL_MEMORY_MODEL_PHYSICAL->READ_FROM_case2, &l2_total_read_rate},
      {&join->RESULT_MEMORY_MODEL_PHYSICAL->READ_FROM_case1, &dram_result_read_rate},
      {&join->RESULT_MEMORY_MODEL_PHYSICAL->READ_FROM_case2, &l2_result_read_rate},
      {&join->RESULT_MEMORY_MODEL_PHYSICAL->READ_FROM_case3, &l1_result_read_rate},
      {&join->RESULT_MEMORY_MODEL_PHYSICAL->WRITE_TO_case1, &dram_result_write_rate},
      {&join->RESULT_MEMORY_MODEL_PHYSICAL->WRITE_TO_case2, &l2_result_write_rate},
      {&join->RESULT_MEMORY_MODEL_PHYSICAL->WRITE_TO_case3, &l1_result_write_rate},
  };
  float value = 0.125f;
  // The rates take 0.375, 0.625, …, 2.125, a distinct value per case. Each is exact in single
  // precision.
  for (const Case& c : cases) study.Set(*c.rate, value += 0.25f);
  value = 0.125f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action->ActionName);
    EXPECT_EQ(static_cast<double>(value += 0.25f), c.action->Weight());
    // Changing the global after the first read changes the next Weight(), so the weight is not
    // stored at construction.
    study.Set(*c.rate, 0.1f);
    // 0.1f widened to double is not 0.1, so this equality shows the weight comes from the
    // single-precision global.
    EXPECT_EQ(static_cast<double>(0.1f), c.action->Weight());  // single precision, widened
  }
  // These weights are fixed numbers, not globals.
  EXPECT_EQ(1.0, join->OUTPUT_MEMORY_PHYSICAL->WRITE_TO.Weight());
  EXPECT_EQ(0.5, join->L2_CACHE->READ_FROM_case2.Weight());
  EXPECT_EQ(1.0, join->L2_CACHE->WRITE_WITH_KO_DATA.Weight());
  EXPECT_EQ(1.0, join->COMPUTE_UNIT->COMPUTE_WITH_KO_DATA.Weight());

  // Every activity is instantaneous, rank 1, with no delay.
  for (int i = 0; i < join->getNumActions(); i++) {
    BaseActionClass* a = join->getActionList()[i];
    EXPECT_EQ(1, a->Rank());
    EXPECT_EQ(0.0, a->SampleDistribution());
    EXPECT_EQ(0.0, a->Rate());
    EXPECT_EQ(Instantaneous, a->DistributionType);
    EXPECT_EQ(RaceEnabled, a->ExecutionPolicy);
    EXPECT_FALSE(a->ReactivationPredicate());
    EXPECT_EQ(nullptr, a->ReturnDistributionParameters());
  }
}

TEST(GpuCells, PredicatesNeedEveryTestedMarkingAboveZero) {
  auto join = BuildWithStudyValues();
  L1_CACHESAN* l1 = join->L1_CACHE;
  EXPECT_FALSE(l1->WRITE_WITH_OK_DATA.Enabled());
  // WRITE_WITH_OK_DATA also needs RESULT_OK, and WRITE_WITH_KO_DATA needs RESULT_KO, so the
  // request alone enables neither.
  join->WRITE_L1->Mark() = 1;  // a write request waits for its result
  EXPECT_FALSE(l1->WRITE_WITH_OK_DATA.Enabled());
  EXPECT_FALSE(l1->WRITE_WITH_KO_DATA.Enabled());
  // A negative marking counts as absent, just like zero.
  join->RESULT_KO->Mark() = -1;
  EXPECT_FALSE(l1->WRITE_WITH_KO_DATA.Enabled());
  join->RESULT_KO->Mark() = 1;
  EXPECT_TRUE(l1->WRITE_WITH_KO_DATA.Enabled());
  // The L2 and DRAM writes read WRITE_L2 and WRITE_DRAM, which are still zero.
  EXPECT_FALSE(join->L2_CACHE->WRITE_WITH_KO_DATA.Enabled());  // no request there
  EXPECT_FALSE(join->DRAM->WRITE_WITH_KO_DATA.Enabled());
  // Firing clears both enabling places and marks KO_CONTENT, which is the only enabling place of
  // L1's Instantaneous_Activity23.
  l1->WRITE_WITH_KO_DATA.Fire();
  EXPECT_EQ(0, join->WRITE_L1->Mark());
  EXPECT_EQ(0, join->RESULT_KO->Mark());
  EXPECT_EQ(1, l1->KO_CONTENT->Mark());
  EXPECT_TRUE(l1->Instantaneous_Activity23.Enabled());
  EXPECT_FALSE(l1->Instantaneous_Activity23.EnablingChange());  // still enabled
}

namespace {

// Each model's place order: the order of its place array and of its part of
// the state vector. DRAM and the caches differ, and so do L2 and L1.
const std::vector<std::string> kPlaceOrder[7] = {
    {"READ_TOTAL_MEMORY", "READ_RESULT_MEMORY", "INST_COUNTER", "ALU_INSTRUCTION",
     "WRITE_OUTPUT_MEMORY", "WRITE_RESULT_MEMORY", "OK_READ", "KO_READ", "RESULT_KO",
     "RESULT_OK", "INSTRUCTION_READY", "MEM_OP_COMPLETE", "SCHEDULER"},
    {"READ_TOTAL_MEMORY", "READ_DRAM", "READ_L2"},
    {"KO_READ", "MEM_OP_COMPLETE", "OK_READ", "MEMORY_OK", "MEMORY_KO", "READ_DRAM",
     "OK_CONTENT", "KO_CONTENT", "RESULT_OK", "RESULT_KO", "WRITE_DRAM"},
    {"WRITE_DRAM", "WRITE_OUTPUT_MEMORY"},
    {"WRITE_RESULT_MEMORY", "READ_RESULT_MEMORY", "READ_DRAM", "READ_L2", "READ_L1",
     "WRITE_DRAM", "WRITE_L2", "WRITE_L1"},
    {"KO_CONTENT", "MEM_OP_COMPLETE", "OK_CONTENT", "WRITE_L2", "KO_READ", "MEMORY_KO",
     "RESULT_KO", "READ_L2", "RESULT_OK", "MEMORY_OK", "OK_READ"},
    {"KO_CONTENT", "MEM_OP_COMPLETE", "OK_CONTENT", "WRITE_L1", "KO_READ", "MEMORY_KO",
     "RESULT_KO", "RESULT_OK", "READ_L1", "MEMORY_OK", "OK_READ"},
};

// Affected and enabling places of every composed action, in arc order.
struct ActionArcs {
  // Space-separated names of the affected places, in arc order. For action 0 the array elements
  // are appended separately.
  const char* affected;
  // Space-separated names of the enabling places, in arc order.
  const char* enabling;
};

// Starts with a space so it can be appended directly to the dispatcher's affected text.
const char* const kSchedulerElements =
    " SCHEDULER.0 SCHEDULER.1 SCHEDULER.2 SCHEDULER.3 SCHEDULER.4 SCHEDULER.5 SCHEDULER.6"
    " SCHEDULER.7 SCHEDULER.8 SCHEDULER.9 SCHEDULER.10 SCHEDULER.11 SCHEDULER.12";

// Row i belongs to kActions[i] and to the Join's action i.
const ActionArcs kArcs[37] = {
    // COMPUTE_UNIT (the dispatcher's last arc is the instruction array)
    {"INST_COUNTER INSTRUCTION_READY READ_TOTAL_MEMORY READ_RESULT_MEMORY WRITE_RESULT_MEMORY "
     "WRITE_OUTPUT_MEMORY ALU_INSTRUCTION",
     "INST_COUNTER INSTRUCTION_READY"},
    {"ALU_INSTRUCTION OK_READ RESULT_OK INSTRUCTION_READY", "ALU_INSTRUCTION OK_READ"},
    {"ALU_INSTRUCTION KO_READ RESULT_KO INSTRUCTION_READY", "ALU_INSTRUCTION KO_READ"},
    {"MEM_OP_COMPLETE INSTRUCTION_READY", "MEM_OP_COMPLETE"},
    // TOTAL_MEMORY_MODEL_PHYSICAL
    {"READ_TOTAL_MEMORY READ_DRAM", "READ_TOTAL_MEMORY"},
    {"READ_TOTAL_MEMORY READ_L2", "READ_TOTAL_MEMORY"},
    // DRAM
    {"MEMORY_KO KO_READ MEM_OP_COMPLETE", "MEMORY_KO"},
    {"MEMORY_OK MEM_OP_COMPLETE OK_READ", "MEMORY_OK"},
    {"READ_DRAM MEMORY_OK", "READ_DRAM"},
    {"READ_DRAM MEMORY_KO", "READ_DRAM"},
    {"OK_CONTENT MEM_OP_COMPLETE", "OK_CONTENT"},
    {"KO_CONTENT MEM_OP_COMPLETE", "KO_CONTENT"},
    {"RESULT_OK WRITE_DRAM OK_CONTENT", "RESULT_OK WRITE_DRAM"},
    {"WRITE_DRAM RESULT_KO KO_CONTENT", "WRITE_DRAM RESULT_KO"},
    // OUTPUT_MEMORY_PHYSICAL
    {"WRITE_OUTPUT_MEMORY WRITE_DRAM", "WRITE_OUTPUT_MEMORY"},
    // RESULT_MEMORY_MODEL_PHYSICAL
    {"READ_RESULT_MEMORY READ_DRAM", "READ_RESULT_MEMORY"},
    {"READ_RESULT_MEMORY READ_L2", "READ_RESULT_MEMORY"},
    {"READ_RESULT_MEMORY READ_L1", "READ_RESULT_MEMORY"},
    {"WRITE_RESULT_MEMORY WRITE_DRAM", "WRITE_RESULT_MEMORY"},
    {"WRITE_RESULT_MEMORY WRITE_L2", "WRITE_RESULT_MEMORY"},
    {"WRITE_RESULT_MEMORY WRITE_L1", "WRITE_RESULT_MEMORY"},
    // L2_CACHE
    {"KO_CONTENT MEM_OP_COMPLETE", "KO_CONTENT"},
    {"OK_CONTENT MEM_OP_COMPLETE", "OK_CONTENT"},
    {"RESULT_OK WRITE_L2 OK_CONTENT", "RESULT_OK WRITE_L2"},
    {"WRITE_L2 RESULT_KO KO_CONTENT", "WRITE_L2 RESULT_KO"},
    {"MEMORY_KO MEM_OP_COMPLETE KO_READ", "MEMORY_KO"},
    {"READ_L2 MEMORY_OK", "READ_L2"},
    {"READ_L2 MEMORY_KO", "READ_L2"},
    {"MEMORY_OK MEM_OP_COMPLETE OK_READ", "MEMORY_OK"},
    // L1_CACHE
    {"KO_CONTENT MEM_OP_COMPLETE", "KO_CONTENT"},
    {"OK_CONTENT MEM_OP_COMPLETE", "OK_CONTENT"},
    {"RESULT_OK WRITE_L1 OK_CONTENT", "RESULT_OK WRITE_L1"},
    {"WRITE_L1 RESULT_KO KO_CONTENT", "WRITE_L1 RESULT_KO"},
    {"MEMORY_KO MEM_OP_COMPLETE KO_READ", "MEMORY_KO"},
    {"READ_L1 MEMORY_OK", "READ_L1"},
    {"READ_L1 MEMORY_KO", "READ_L1"},
    {"MEMORY_OK MEM_OP_COMPLETE OK_READ", "MEMORY_OK"},
};

// Joins with single spaces and no leading or trailing space, matching the text in kArcs.
std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += (text.empty() ? "" : " ") + n;
  return text;
}

}  // namespace

TEST(GpuJoin, EveryModelKeepsItsOwnPlaceOrderInItsPartOfTheStateVector) {
  auto join = BuildWithStudyValues();
  // Distinct markings: every unshared place by model and position, every
  // shared place by its slot.
  std::vector<std::map<std::string, short>> local(7);
  for (int c = 0; c < 7; c++) {
    BaseModelClass* child = join->GetChild(c);
    BaseStateVariableClass** places = child->GetLocalStateVariables(nullptr);
    ASSERT_EQ(static_cast<int>(kPlaceOrder[c].size()), child->getNumStateVariables());
    for (size_t p = 0; p < kPlaceOrder[c].size(); p++) {
      SCOPED_TRACE(std::string(child->getName()) + " place " + std::to_string(p));
      EXPECT_EQ(kPlaceOrder[c][p], places[p]->StateVariableName);
      // The array is skipped so the program stays in place. Shared places are skipped because they
      // are marked once, through the Join, below.
      if (places[p] == join->COMPUTE_UNIT->SCHEDULER || places[p]->getShared()) continue;
      // For example, DRAM (c = 2) MEMORY_OK at p = 3 gets 303, so every unshared marking is
      // distinct.
      const short value = static_cast<short>(100 * (c + 1) + p);
      static_cast<Place*>(places[p])->Mark() = value;
      local[c][kPlaceOrder[c][p]] = value;
    }
  }
  BaseStateVariableClass** shared = join->GetSharedStateVariables();
  // Shared place i gets -10 - i, so it cannot be confused with any local marking.
  for (int i = 0; i < 15; i++) static_cast<Place*>(shared[i])->Mark() = static_cast<short>(-10 - i);

  // The layout of the composed vector: the children's unshared places in
  // their own orders (routers have none), then the shared places.
  const std::vector<unsigned char> bytes = StateBytes(join.get());
  ASSERT_EQ(86u, bytes.size());
  // The compute unit's unshared places appear in its own place order, followed by its 13 array
  // elements.
  std::vector<short> expected = {local[0]["INST_COUNTER"], local[0]["ALU_INSTRUCTION"],
                                 local[0]["INSTRUCTION_READY"]};
  const short program[13] = {0, 0, 4, 2, 0, 1, 4, 2, 1, 0, 0, 4, 3};
  expected.insert(expected.end(), program, program + 13);
  // DRAM's four unshared places in DRAM's order. TOTAL_MEMORY, OUTPUT_MEMORY and RESULT_MEMORY add
  // nothing, since all their places are shared.
  for (const char* name : {"MEMORY_OK", "MEMORY_KO", "OK_CONTENT", "KO_CONTENT"})
    expected.push_back(local[2][name]);
  // L2 and L1 list their unshared places in the same relative order, even though their full place
  // orders differ.
  for (int cache : {5, 6})
    for (const char* name : {"KO_CONTENT", "OK_CONTENT", "MEMORY_KO", "MEMORY_OK"})
      expected.push_back(local[cache][name]);
  for (int i = 0; i < 15; i++) expected.push_back(static_cast<short>(-10 - i));
  // 3 + 13 + 4 + 4 + 4 + 15 = 43.
  ASSERT_EQ(43u, expected.size());
  for (size_t i = 0; i < expected.size(); i++)
    EXPECT_EQ(expected[i], ShortAt(bytes, 2 * i)) << "marking " << i;

  // Restoring the vector after the markings moved on puts every one back.
  for (int i = 0; i < 15; i++) static_cast<Place*>(shared[i])->Mark() = 0;
  join->L2_CACHE->MEMORY_OK->Mark() = 0;
  join->COMPUTE_UNIT->SCHEDULER->Index(7)->Mark() = 9;
  // SetState takes a non-const pointer, hence the cast of the saved bytes.
  join->SetState(const_cast<unsigned char*>(bytes.data()));
  EXPECT_EQ(bytes, StateBytes(join.get()));
  EXPECT_EQ(local[5]["MEMORY_OK"], join->L2_CACHE->MEMORY_OK->Mark());
  EXPECT_EQ(-10, join->KO_READ->Mark());
}

TEST(GpuJoin, EveryActionListsItsArcsInDeclaredOrder) {
  auto join = BuildWithStudyValues();
  BaseActionClass** actions = join->getActionList();
  for (int i = 0; i < 37; i++) {
    SCOPED_TRACE(kActions[i].name);
    std::string affected = kArcs[i].affected;
    // Only the dispatcher affects the array.
    if (i == 0) affected += kSchedulerElements;
    EXPECT_EQ(affected, Joined(AffectedNames(actions[i])));
    EXPECT_EQ(kArcs[i].enabling, Joined(EnablingNames(actions[i])));
    // A shared name is listed as the Join's place, not the child's.
    for (int k = 0; k < actions[i]->getNumAffectedSVs(); k++) {
      BaseStateVariableClass* sv = actions[i]->getAffectedSV(k);
      // Child copies of shared places are not stored, so any shared place that does appear must be
      // the Join's own.
      EXPECT_TRUE(!sv->getShared() || sv->getStored()) << sv->StateVariableName;
    }
  }
}
