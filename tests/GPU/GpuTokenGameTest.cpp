// Whole replications of the GPU model as token games, fired through the
// framework alone: at every step the enabled group of the highest rank with
// the lowest group number fires (all activities are instantaneous, rank 1),
// and a scripted uniform source stands in for the process-wide generator.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GpuTestSupport.h"

namespace {

struct Game {
  std::vector<std::string> fired;  // "MODEL:ACTION" in firing order
};

// Fires until no group is enabled (or maxSteps firings).
Game PlayOut(BaseModelClass* model, int maxSteps = 1000) {
  Game game;
  BaseGroupClass** groups = model->getGroupList();
  for (int step = 0; step < maxSteps; step++) {
    int chosen = -1;
    int rank = 0;
    for (int g = 0; g < model->getNumGroups(); g++) {
      if (!groups[g]->Enabled()) continue;
      if (chosen < 0 || groups[g]->Rank() > rank) {
        chosen = g;
        rank = groups[g]->Rank();
      }
    }
    if (chosen < 0) break;
    BaseActionClass* fired = groups[chosen]->Fire();
    if (fired == nullptr) {
      ADD_FAILURE() << "group " << chosen << " fired nothing";
      break;
    }
    EXPECT_EQ(chosen, fired->GroupID) << Qualified(fired);
    game.fired.push_back(Qualified(fired));
  }
  return game;
}

// The firings that one instruction causes under the study's routing.
class Expected {
 public:
  std::vector<std::string> seq;

  void ReadTotal(bool ok) {
    Add("COMPUTE_UNIT:DISPATCHER");
    Add("TOTAL_MEMORY_MODEL_PHYSICAL:READ_FROM_case2");
    Read("L2_CACHE", ok);
  }
  void ReadResult(bool ok) {
    Add("COMPUTE_UNIT:DISPATCHER");
    Add("RESULT_MEMORY_MODEL_PHYSICAL:READ_FROM_case3");
    Read("L1_CACHE", ok);
  }
  void Compute(bool ok) {
    Add("COMPUTE_UNIT:DISPATCHER");
    Add(ok ? "COMPUTE_UNIT:COMPUTE_WITH_OK_DATA" : "COMPUTE_UNIT:COMPUTE_WITH_KO_DATA");
  }
  void WriteResult(bool ok) {
    Add("COMPUTE_UNIT:DISPATCHER");
    Add("RESULT_MEMORY_MODEL_PHYSICAL:WRITE_TO_case3");
    Write("L1_CACHE", ok);
  }
  void WriteOutput(bool ok) {
    Add("COMPUTE_UNIT:DISPATCHER");
    Add("OUTPUT_MEMORY_PHYSICAL:WRITE_TO");
    Write("DRAM", ok);
  }

 private:
  void Add(const std::string& s) { seq.push_back(s); }
  void Read(const std::string& cell, bool ok) {
    Add(cell + (ok ? ":READ_FROM_case1" : ":READ_FROM_case2"));
    Add(cell + (ok ? ":Instantaneous_Activity1" : ":Instantaneous_Activity2"));
    Add("COMPUTE_UNIT:Instantaneous_Activity1");
  }
  void Write(const std::string& cell, bool ok) {
    Add(cell + (ok ? ":WRITE_WITH_OK_DATA" : ":WRITE_WITH_KO_DATA"));
    Add(cell + (ok ? ":Instantaneous_Activity12" : ":Instantaneous_Activity23"));
    Add("COMPUTE_UNIT:Instantaneous_Activity1");
  }
};

// Byte offsets of markings in the composed state vector (size 13).
const size_t kInstCounter = 0, kAluInstruction = 2, kInstructionReady = 4;
const size_t kKoRead = 56, kOkRead = 60;

}  // namespace

TEST(GpuTokenGame, OneReplicationFiresTheProgramThroughTheHierarchy) {
  TestStudy study;
  study.SetExperimentValues();
  auto join = std::make_unique<GPU_PHYSICALRJ>();
  const std::vector<unsigned char> initial = StateBytes(join.get());

  // One uniform per firing of a group of cases, and none for anything else.
  // Router draws may be anything: the study's weights leave one case.
  // A cell read takes case 1 (good data) for a uniform below 0.5.
  ScriptedUniforms* source = InstallScript({
      0.3, 0.75,   // instruction 0: total read, corrupted
      0.9, 0.5,    // instruction 1: total read, corrupted (0.5 is not below 0.5)
      0.0,         // instruction 3: result write
      0.5, 0.49,   // instruction 4: total read, good
      0.99, 0.0,   // instruction 5: result read, good
      0.1,         // instruction 7: result write
      0.2, 0.6,    // instruction 8: result read, corrupted
      0.7, 0.25,   // instruction 9: total read, good
      0.4, 0.999,  // instruction 10: total read, corrupted
  });

  Game game = PlayOut(join.get());

  Expected e;
  e.ReadTotal(false);    // 0: 0
  e.ReadTotal(false);    // 1: 0
  e.Compute(false);      // 2: 4, only corrupted data at hand
  e.WriteResult(false);  // 3: 2
  e.ReadTotal(true);     // 4: 0
  e.ReadResult(true);    // 5: 1
  e.Compute(true);       // 6: 4, good and corrupted at hand: the lower group
  e.WriteResult(true);   // 7: 2
  e.ReadResult(false);   // 8: 1
  e.ReadTotal(true);     // 9: 0
  e.ReadTotal(false);    // 10: 0
  e.Compute(true);       // 11: 4
  e.WriteOutput(true);   // 12: 3
  ASSERT_EQ(56u, e.seq.size());
  EXPECT_EQ(e.seq, game.fired);
  EXPECT_EQ(16u, source->Draws);
  EXPECT_FALSE(source->Overdrawn);

  // Final marking: the program ran out; four read tokens are left over.
  std::vector<unsigned char> final = StateBytes(join.get());
  std::vector<unsigned char> expected = initial;
  const short last = 12, ready = 1, okRead = 1, koRead = 3;
  std::memcpy(&expected[kInstCounter], &last, 2);
  std::memcpy(&expected[kInstructionReady], &ready, 2);
  std::memcpy(&expected[kOkRead], &okRead, 2);
  std::memcpy(&expected[kKoRead], &koRead, 2);
  EXPECT_EQ(expected, final);
  EXPECT_EQ(0, ShortAt(final, kAluInstruction));
  EXPECT_EQ(12, join->COMPUTE_UNIT->INST_COUNTER->Mark());
  EXPECT_EQ(1, join->OK_READ->Mark());
  EXPECT_EQ(3, join->KO_READ->Mark());
  EXPECT_EQ(1, join->COMPUTE_UNIT->INSTRUCTION_READY->Mark());

  // Restoring the saved state starts the next replication afresh; its draws
  // change only the good-or-corrupted outcomes.
  join->SetState(const_cast<unsigned char*>(initial.data()));
  EXPECT_EQ(initial, StateBytes(join.get()));
  source->Script.assign(16, 0.0);  // every read good
  source->Draws = 0;
  Game second = PlayOut(join.get());
  EXPECT_EQ(56u, second.fired.size());
  EXPECT_EQ(16u, source->Draws);
  EXPECT_EQ(4, join->OK_READ->Mark());
  EXPECT_EQ(0, join->KO_READ->Mark());
  EXPECT_EQ(0, join->RESULT_OK->Mark());
  EXPECT_EQ(0, join->MEM_OP_COMPLETE->Mark());
}

TEST(GpuTokenGame, LongerArrayDispatchesItsExtraElementsAsTotalReads) {
  TestStudy study;
  study.SetExperimentValues(15);
  auto join = std::make_unique<GPU_PHYSICALRJ>();
  ScriptedUniforms* source = InstallScript(std::vector<double>(20, 0.25));
  Game game = PlayOut(join.get());
  EXPECT_EQ(56u + 2 * 5, game.fired.size());
  EXPECT_EQ(16u + 2 * 2, source->Draws);
  EXPECT_EQ(14, join->COMPUTE_UNIT->INST_COUNTER->Mark());
  EXPECT_EQ(6, join->OK_READ->Mark());  // 9 good reads, 3 taken by compute steps
  EXPECT_EQ("COMPUTE_UNIT:Instantaneous_Activity1", game.fired.back());
}

TEST(GpuTokenGame, RoutingFollowsTheRatesSetBeforeTheReplication) {
  TestStudy study;
  study.SetExperimentValues();
  auto join = std::make_unique<GPU_PHYSICALRJ>();
  const std::vector<unsigned char> initial = StateBytes(join.get());
  // Everything to DRAM now: the routers read their weights at every draw.
  study.Set(dram_total_read_rate, 1.0f);
  study.Set(l2_total_read_rate, 0.0f);
  study.Set(dram_result_read_rate, 1.0f);
  study.Set(l1_result_read_rate, 0.0f);
  study.Set(dram_result_write_rate, 1.0f);
  study.Set(l1_result_write_rate, 0.0f);
  ScriptedUniforms* source = InstallScript(std::vector<double>(16, 0.75));
  Game game = PlayOut(join.get());
  std::map<std::string, int> perModel;
  for (const std::string& f : game.fired) perModel[f.substr(0, f.find(':'))]++;
  EXPECT_EQ(56u, game.fired.size());
  EXPECT_EQ(16u, source->Draws);
  EXPECT_EQ(26, perModel["COMPUTE_UNIT"]);
  EXPECT_EQ(20, perModel["DRAM"]);  // 7 reads and 3 writes, two firings each
  EXPECT_EQ(0, perModel["L2_CACHE"]);
  EXPECT_EQ(0, perModel["L1_CACHE"]);
  EXPECT_EQ(4, join->KO_READ->Mark());

  // With every rate of a router at 0 the last enabled case is taken.
  join->SetState(const_cast<unsigned char*>(initial.data()));
  study.Set(dram_total_read_rate, 0.0f);
  study.Set(dram_result_read_rate, 0.0f);
  study.Set(dram_result_write_rate, 0.0f);
  source->Draws = 0;
  source->Script.assign(16, 0.75);
  game = PlayOut(join.get());
  perModel.clear();
  for (const std::string& f : game.fired) perModel[f.substr(0, f.find(':'))]++;
  EXPECT_EQ(56u, game.fired.size());
  EXPECT_EQ(10, perModel["L2_CACHE"]);  // total reads: case 2 of 2
  EXPECT_EQ(8, perModel["L1_CACHE"]);   // result reads and writes: case 3 of 3
  EXPECT_EQ(2, perModel["DRAM"]);       // the output write
}
