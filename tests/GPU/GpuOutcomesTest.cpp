// The choices the GPU model leaves to chance, and a code the program does
// not define: a read is good or corrupted with probability 1/2 in each
// memory cell, the two compute activities weigh the same, and the
// dispatcher issues nothing for an unknown code.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GpuTestSupport.h"

namespace {

std::unique_ptr<GPU_PHYSICALRJ> Build() {
  TestStudy study;
  study.SetExperimentValues();
  return std::make_unique<GPU_PHYSICALRJ>();
}

}  // namespace

TEST(GpuOutcomes, EveryCellReadsGoodOrCorruptedWithEqualWeight) {
  struct Cell {
    const char* name;
    Place* request;
    PostselectGroup* read;
    BaseActionClass *good, *corrupted;
    Place *goodPlace, *corruptedPlace;
  };
  auto join = Build();
  const std::vector<Cell> cells = {
      {"DRAM", join->READ_DRAM, &join->DRAM->READ_FROMGroup, &join->DRAM->READ_FROM_case1,
       &join->DRAM->READ_FROM_case2, join->DRAM->MEMORY_OK, join->DRAM->MEMORY_KO},
      {"L2_CACHE", join->READ_L2, &join->L2_CACHE->READ_FROMGroup, &join->L2_CACHE->READ_FROM_case1,
       &join->L2_CACHE->READ_FROM_case2, join->L2_CACHE->MEMORY_OK, join->L2_CACHE->MEMORY_KO},
      {"L1_CACHE", join->READ_L1, &join->L1_CACHE->READ_FROMGroup, &join->L1_CACHE->READ_FROM_case1,
       &join->L1_CACHE->READ_FROM_case2, join->L1_CACHE->MEMORY_OK, join->L1_CACHE->MEMORY_KO},
  };
  // The uniform that the group draws: below one half gives good data, one
  // half and above corrupted data.
  const struct {
    double u;
    bool good;
  } draws[] = {{0.0, true}, {0.499999, true}, {0.5, false}, {0.75, false}, {0.999999, false}};
  for (const Cell& c : cells) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.good->Weight(), 0.5);
    EXPECT_EQ(c.corrupted->Weight(), 0.5);
    EXPECT_EQ(c.good->Rank(), c.corrupted->Rank());
    for (const auto& d : draws) {
      SCOPED_TRACE(d.u);
      ScriptedUniforms* source = InstallScript({d.u});
      c.goodPlace->Mark() = 0;
      c.corruptedPlace->Mark() = 0;
      c.request->Mark() = 1;
      ASSERT_TRUE(c.read->Enabled());
      BaseActionClass* fired = c.read->Fire();
      EXPECT_EQ(fired, d.good ? c.good : c.corrupted);
      EXPECT_EQ(c.goodPlace->Mark(), d.good ? 1 : 0);
      EXPECT_EQ(c.corruptedPlace->Mark(), d.good ? 0 : 1);
      EXPECT_EQ(c.request->Mark(), 0);
      EXPECT_EQ(source->Draws, 1u);
    }
  }
}

TEST(GpuOutcomes, BothComputeActivitiesWeighTheSame) {
  auto join = Build();
  COMPUTE_UNITSAN* cu = join->COMPUTE_UNIT;
  join->COMPUTE_UNIT->ALU_INSTRUCTION->Mark() = 1;
  join->OK_READ->Mark() = 1;
  join->KO_READ->Mark() = 1;
  ASSERT_TRUE(cu->COMPUTE_WITH_OK_DATA.Enabled());
  ASSERT_TRUE(cu->COMPUTE_WITH_KO_DATA.Enabled());
  EXPECT_EQ(cu->COMPUTE_WITH_OK_DATA.Weight(), 1.0);
  EXPECT_EQ(cu->COMPUTE_WITH_KO_DATA.Weight(), 1.0);
  EXPECT_EQ(cu->COMPUTE_WITH_OK_DATA.Rank(), cu->COMPUTE_WITH_KO_DATA.Rank());
}

TEST(GpuDispatcher, AnUnknownCodeIssuesNothing) {
  // Each code's request place, or none: every other state byte stays.
  struct Row {
    short code;
    const char* request;  // the place that gets the token, or null
  } rows[] = {{0, "READ_TOTAL_MEMORY"}, {1, "READ_RESULT_MEMORY"}, {2, "WRITE_RESULT_MEMORY"},
              {3, "WRITE_OUTPUT_MEMORY"}, {4, "ALU_INSTRUCTION"},  {5, nullptr},
              {-1, nullptr},              {7, nullptr},            {32767, nullptr},
              {-32768, nullptr}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.code);
    auto join = Build();
    COMPUTE_UNITSAN* cu = join->COMPUTE_UNIT;
    cu->SCHEDULER->Index(0)->Mark() = r.code;
    const std::vector<unsigned char> before = StateBytes(join.get());
    ASSERT_TRUE(cu->DISPATCHER.Enabled());
    EXPECT_EQ(cu->DISPATCHER.Fire(), &cu->DISPATCHER);
    EXPECT_EQ(cu->INST_COUNTER->Mark(), 0);
    EXPECT_EQ(cu->INSTRUCTION_READY->Mark(), 0);
    // Undo what every dispatch does, and the request if there is one; the
    // whole state vector must then be what it was.
    cu->INST_COUNTER->Mark() = -1;
    cu->INSTRUCTION_READY->Mark() = 1;
    if (r.request != nullptr) {
      Place* requested = nullptr;
      for (Place* p : {cu->READ_TOTAL_MEMORY, cu->READ_RESULT_MEMORY, cu->WRITE_RESULT_MEMORY,
                       cu->WRITE_OUTPUT_MEMORY, cu->ALU_INSTRUCTION})
        if (std::string(p->StateVariableName) == r.request) requested = p;
      ASSERT_NE(requested, nullptr);
      EXPECT_EQ(requested->Mark(), 1);
      requested->Mark() = 0;
    }
    EXPECT_EQ(StateBytes(join.get()), before);
  }
}
