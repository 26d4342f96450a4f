// Whole replications of the GPU model played through the reward model, the
// way the engine plays them: at time 0 any enabled group fires (the order
// does not matter for the counts), the previous firing's impulses are booked
// before each firing, the last firing's at the end, then the totals are read
// and the model is put back to its initial state.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "BaseClasses/BaseGroupClass.h"
#include "GPU/Study/GPU_COMPOSED_PHYSICAL_STUDY/GPU_COMPOSED_PHYSICAL_STUDYGlobalVariables.h"
#include "GpuObservations.h"
#include "GpuRewardCatalogue.h"

namespace {

struct Replication {
  std::vector<double> values;  // one per variable
  int firings = 0;
};

class TokenGame {
 public:
  explicit TokenGame(PVModel* model) : model(model), initial(model->StateSize()) {
    std::vector<int> all;
    for (int p = 0; p < model->Number_Of_Performance_Variables; p++) all.push_back(p);
    model->ConsiderOnly(all.data(), static_cast<int>(all.size()));
    model->listGroups(&groups);
    model->CurrentState(initial.data());
  }

  Replication Play(std::mt19937& order) {
    Replication r;
    for (;;) {
      std::vector<BaseGroupClass*> enabled;
      for (int g = 0; g < groups.getNumItems(); g++)
        if (groups.getItem(g)->Enabled()) enabled.push_back(groups.getItem(g));
      if (enabled.empty() || r.firings > 1000) break;
      BaseGroupClass* group = enabled[order() % enabled.size()];
      model->Accumulate(0.0);
      model->FireAction(group, 0.0);
      r.firings++;
    }
    model->EndAccumulate(model->Simulation_Stop_Time);
    for (int p = 0; p < model->Number_Of_Performance_Variables; p++)
      r.values.push_back(model->PerformanceVariableList[p]->TotalReward);
    model->SetState(initial.data());
    model->PVReset();
    return r;
  }

 private:
  PVModel* model;
  std::vector<char> initial;
  List<BaseGroupClass> groups;
};

TEST(GpuRewardTokenGame, DefaultStudyGivesTheSameObservationsEveryReplication) {
  GpuRewardModelFixture f;
  TokenGame game(f.Build());
  std::mt19937 order(7);
  const std::vector<double> expected = StudyObservations();
  for (int rep = 0; rep < 20; rep++) {
    Replication r = game.Play(order);
    EXPECT_EQ(56, r.firings);
    EXPECT_EQ(expected, r.values) << "replication " << rep;
  }
}

TEST(GpuRewardTokenGame, TotalReadsRoutedToDramCostHalfAsMuch) {
  GpuRewardModelFixture f;
  float one = 1.0f, zero = 0.0f;
  char dramTotal[] = "dram_total_read_rate";
  char l2Total[] = "l2_total_read_rate";
  f.study->OverrideGVValue(dramTotal, &one);
  f.study->OverrideGVValue(l2Total, &zero);
  f.Build();
  TokenGame game(f.model);
  std::mt19937 order(11);
  const std::vector<double> expected = {13, 1919, 1, 2, 2, 5, 5, 1, 0, 0, 2, 2};
  for (int rep = 0; rep < 5; rep++) EXPECT_EQ(expected, game.Play(order).values);
}

// Any positive weights: reads and writes are conserved from the routers to
// the cells, and clock_cycles is the weighted sum of what the cells served.
TEST(GpuRewardTokenGame, IdentitiesHoldForAnyWeights) {
  GpuRewardModelFixture f;
  TokenGame game(f.Build());
  std::mt19937 order(3);
  std::uniform_real_distribution<float> weight(0.01f, 5.0f);
  char names[8][32] = {"dram_result_read_rate", "dram_result_write_rate", "dram_total_read_rate",
                       "l1_result_read_rate",   "l1_result_write_rate",   "l2_result_read_rate",
                       "l2_result_write_rate",  "l2_total_read_rate"};
  bool sawDram = false, sawL2 = false;
  for (int rep = 0; rep < 60; rep++) {
    // The routers read their weights at every draw, so they may change
    // between replications.
    for (auto& name : names) {
      float w = weight(order);
      f.study->OverrideGVValue(name, &w);
    }
    Replication r = game.Play(order);
    const std::vector<double>& v = r.values;
    SCOPED_TRACE(rep);
    EXPECT_EQ(56, r.firings);
    ExpectIdentities(v);
    sawDram = sawDram || v[dram_reads] > 0;
    sawL2 = sawL2 || v[l2_writes] > 0;
  }
  // The weights did route somewhere other than the defaults.
  EXPECT_TRUE(sawDram);
  EXPECT_TRUE(sawL2);
}

// The study's values, and an override, are in place before the reward model
// builds the compute unit, whose instruction array has `size` elements: the
// two extra elements are dispatched as total-memory reads.
TEST(GpuRewardTokenGame, SizeSetBeforeTheModelIsBuiltShapesTheProgram) {
  GpuRewardModelFixture f;
  f.study->overrideGVs("s:size:15");
  TokenGame game(f.Build());
  std::mt19937 order(5);
  Replication r = game.Play(order);
  EXPECT_EQ(66, r.firings);
  EXPECT_EQ(15, r.values[token_game]);
  EXPECT_EQ(7, r.values[total_reads]);
  EXPECT_EQ(7, r.values[l2_reads]);
  EXPECT_EQ(3419 + 2 * 600 + 2 * 1, r.values[clock_cycles]);
}

}  // namespace
