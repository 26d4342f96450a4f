// The GPU study on its own: its table of global variables, the values of its
// one experiment, the override path and the study's lifetime.
#include <gtest/gtest.h>

#include <string>

#include "GPU/Study/GPU_COMPOSED_PHYSICAL_STUDY/GPU_COMPOSED_PHYSICAL_STUDYGlobalVariables.h"
#include "GPU/Study/GPU_COMPOSED_PHYSICAL_STUDY/GPU_COMPOSED_PHYSICAL_STUDYSetStudy.h"
#include "Performance_Variables/PVModel.h"

namespace {

// One field per global variable in the study's table order: the eight float routing rates, then
// size as a short, matching the types checked in NamesTypesAndOneExperiment.
struct Values {
  float drr, drw, dtr, l1r, l1w, l2r, l2w, l2t;
  short size;
};

// Snapshot of the live global objects in table order; ::size names the object in the global
// namespace explicitly, so no other size in scope can be picked up.
Values Live() {
  return {dram_result_read_rate, dram_result_write_rate, dram_total_read_rate,
          l1_result_read_rate,   l1_result_write_rate,   l2_result_read_rate,
          l2_result_write_rate,  l2_total_read_rate,     ::size};
}

// Compares field by field with exact equality, so a failure names the one variable that differs
// rather than the whole struct.
void ExpectValues(const Values& want) {
  Values got = Live();
  EXPECT_EQ(want.drr, got.drr);
  EXPECT_EQ(want.drw, got.drw);
  EXPECT_EQ(want.dtr, got.dtr);
  EXPECT_EQ(want.l1r, got.l1r);
  EXPECT_EQ(want.l1w, got.l1w);
  EXPECT_EQ(want.l2r, got.l2r);
  EXPECT_EQ(want.l2w, got.l2w);
  EXPECT_EQ(want.l2t, got.l2t);
  EXPECT_EQ(want.size, got.size);
}

// What SetGVs(0) writes into the objects: result reads and writes routed to L1, total reads to L2,
// and a 13-element program, as the printed table below also shows.
const Values kExperiment1 = {0, 0, 0, 1, 1, 0, 0, 1, 13};

// Each test gets a study from GenerateStudy and destroys it in TearDown, so GlobalStudyPtr is null
// again for the next test and for the lifetime tests.
class GpuStudy : public ::testing::Test {
 protected:
  void SetUp() override { study = GenerateStudy(); }
  void TearDown() override { DestructStudy(); }
  BaseStudyClass* study = nullptr;
};

TEST_F(GpuStudy, NamesTypesAndOneExperiment) {
  // The factory must hand back the GPU study's own class, not merely some BaseStudyClass.
  ASSERT_NE(nullptr, dynamic_cast<GPU_COMPOSED_PHYSICAL_STUDYSetStudy*>(study));
  const char* names[] = {"dram_result_read_rate", "dram_result_write_rate", "dram_total_read_rate",
                         "l1_result_read_rate",   "l1_result_write_rate",   "l2_result_read_rate",
                         "l2_result_write_rate",  "l2_total_read_rate",     "size"};
  // Asserted rather than expected, so the loop over indices 0 to 8 never reads past the table;
  // index 8 is size, the only short.
  ASSERT_EQ(9u, study->GetNumGVs());
  EXPECT_EQ(1u, study->GetNumExps());
  for (int i = 0; i < 9; i++) {
    EXPECT_STREQ(names[i], study->GetGVName(i));
    EXPECT_STREQ(i < 8 ? "float" : "short", study->GetGVType(i));
  }
  EXPECT_STREQ("Experiment 1", study->GetExpName(0));
}

TEST_F(GpuStudy, SetGVsPutsTheExperimentsValuesInTheObjects) {
  ExpectValues({0, 0, 0, 0, 0, 0, 0, 0, 0});  // nothing set yet
  study->SetGVs(0);
  ExpectValues(kExperiment1);
}

TEST_F(GpuStudy, PrintGlobalValuesListsExperimentOne) {
  // Each printed row is name, type and value separated by tabs, after one header line naming the
  // experiment.
  testing::internal::CaptureStdout();
  study->PrintGlobalValues(0);
  EXPECT_EQ(
      "The Global Variable values for experiment Experiment 1 are:\n"
      "dram_result_read_rate\tfloat\t0\n"
      "dram_result_write_rate\tfloat\t0\n"
      "dram_total_read_rate\tfloat\t0\n"
      "l1_result_read_rate\tfloat\t1\n"
      "l1_result_write_rate\tfloat\t1\n"
      "l2_result_read_rate\tfloat\t0\n"
      "l2_result_write_rate\tfloat\t0\n"
      "l2_total_read_rate\tfloat\t1\n"
      "size\tshort\t13\n",
      testing::internal::GetCapturedStdout());
  ExpectValues(kExperiment1);  // it sets them first
}

TEST_F(GpuStudy, GetGVValueFindsTheObjectByExactName) {
  char sizeName[] = "size";
  char rateName[] = "l1_result_write_rate";
  // The lookup is case-sensitive: "Size" differs from "size" in its first letter only, and must
  // yield null with one line on standard error.
  char wrongCase[] = "Size";
  // A pointer comparison proves the lookup returns the live object itself, the same address that
  // SetGVs and overrides write through.
  EXPECT_EQ(static_cast<void*>(&::size), study->GetGVValue(sizeName));
  EXPECT_EQ(static_cast<void*>(&l1_result_write_rate), study->GetGVValue(rateName));
  testing::internal::CaptureStderr();
  EXPECT_EQ(nullptr, study->GetGVValue(wrongCase));
  EXPECT_EQ("!! GPU_COMPOSED_PHYSICAL_STUDYSetStudy::GetGVValue: Global Variable Size does not exist.\n",
            testing::internal::GetCapturedStderr());
}

// The experiment's values are mostly 0 and 1, so a name, an array or a
// printed line taken for its neighbour's would go unnoticed: with a distinct
// value per variable, each name, value array and printed line must reach its
// own object, in table order.
TEST_F(GpuStudy, EveryNameArrayAndLineReachesItsOwnVariable) {
  // The concrete type is needed to reach the per-experiment value arrays, which BaseStudyClass
  // does not expose.
  auto* gpu = dynamic_cast<GPU_COMPOSED_PHYSICAL_STUDYSetStudy*>(study);
  ASSERT_NE(nullptr, gpu);
  struct Row {
    const char* name;
    void* object;
    float* entry;  // null for size
  };
  const Row rows[] = {
      {"dram_result_read_rate", &dram_result_read_rate, gpu->dram_result_read_rateValues},
      {"dram_result_write_rate", &dram_result_write_rate, gpu->dram_result_write_rateValues},
      {"dram_total_read_rate", &dram_total_read_rate, gpu->dram_total_read_rateValues},
      {"l1_result_read_rate", &l1_result_read_rate, gpu->l1_result_read_rateValues},
      {"l1_result_write_rate", &l1_result_write_rate, gpu->l1_result_write_rateValues},
      {"l2_result_read_rate", &l2_result_read_rate, gpu->l2_result_read_rateValues},
      {"l2_result_write_rate", &l2_result_write_rate, gpu->l2_result_write_rateValues},
      {"l2_total_read_rate", &l2_total_read_rate, gpu->l2_total_read_rateValues},
      {"size", &::size, nullptr}};
  // Every value is a binary fraction exactly representable as a float, so exact comparisons and
  // printed text such as 0.125 hold; 21 differs from the default 13.
  const Values distinct = {0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f, 1.5f, 21};
  const float floats[] = {distinct.drr, distinct.drw, distinct.dtr, distinct.l1r,
                          distinct.l1w, distinct.l2r, distinct.l2w, distinct.l2t};

  for (const Row& row : rows) {
    std::string name = row.name;
    // Copying into a std::string gives a buffer distinct from the literal, so the match must be by
    // content, not by pointer.
    EXPECT_EQ(row.object, study->GetGVValue(&name[0])) << row.name;
  }

  // Writing element 0 of each array changes experiment 0 itself; SetGVs then copies each array
  // into its object, and a swapped pair of names would show as two wrong fields.
  for (int i = 0; i < 8; i++) rows[i].entry[0] = floats[i];
  gpu->sizeValues[0] = distinct.size;
  study->SetGVs(0);
  ExpectValues(distinct);

  testing::internal::CaptureStdout();
  study->PrintGlobalValues(0);
  EXPECT_EQ(
      "The Global Variable values for experiment Experiment 1 are:\n"
      "dram_result_read_rate\tfloat\t0.125\n"
      "dram_result_write_rate\tfloat\t0.25\n"
      "dram_total_read_rate\tfloat\t0.375\n"
      "l1_result_read_rate\tfloat\t0.5\n"
      "l1_result_write_rate\tfloat\t0.625\n"
      "l2_result_read_rate\tfloat\t0.75\n"
      "l2_result_write_rate\tfloat\t0.875\n"
      "l2_total_read_rate\tfloat\t1.5\n"
      "size\tshort\t21\n",
      testing::internal::GetCapturedStdout());

  // An override of one name changes that object and no other.
  for (int i = 0; i < 9; i++) {
    // SCOPED_TRACE names the variable whose override failed.
    SCOPED_TRACE(rows[i].name);
    // Resetting to the distinct values first makes each override judged alone, not on top of the
    // previous round's.
    study->SetGVs(0);
    std::string name = rows[i].name;
    float four = 4.0f;
    short nineteen = 19;
    // Floats get a float and size a short, matching the types in the table, since the override
    // writes through the object's own type.
    study->OverrideGVValue(&name[0], i < 8 ? static_cast<void*>(&four) : &nineteen);
    Values want = distinct;
    // Maps index i to its field in table order; for example, i = 2 sets want.dtr to 4 and leaves
    // the other seven rates and size as they were.
    float* wanted[] = {&want.drr, &want.drw, &want.dtr, &want.l1r,
                       &want.l1w, &want.l2r, &want.l2w, &want.l2t};
    if (i < 8)
      *wanted[i] = 4.0f;
    else
      want.size = 19;
    ExpectValues(want);
  }
}

// An override changes the live object only: SetGVs puts the experiment's
// value back.
TEST_F(GpuStudy, OverrideChangesTheObjectNotTheExperiment) {
  auto* gpu = dynamic_cast<GPU_COMPOSED_PHYSICAL_STUDYSetStudy*>(study);
  ASSERT_NE(nullptr, gpu);
  study->SetGVs(0);
  char rate[] = "l2_total_read_rate";
  char sizeName[] = "size";
  float half = 0.5f;
  short twenty = 20;
  study->OverrideGVValue(rate, &half);
  study->OverrideGVValue(sizeName, &twenty);
  // The objects now hold 0.5 and 20, while the experiment's arrays below still hold 1 and 13.
  EXPECT_EQ(0.5f, static_cast<float>(l2_total_read_rate));
  EXPECT_EQ(20, static_cast<short>(::size));
  EXPECT_EQ(1.0f, gpu->l2_total_read_rateValues[0]);
  EXPECT_EQ(13, gpu->sizeValues[0]);
  // Re-applying experiment 0 undoes both overrides, which is how a later replication would get the
  // study's values back.
  study->SetGVs(0);
  ExpectValues(kExperiment1);
}

TEST_F(GpuStudy, OverrideOfAnUnknownNameChangesNothing) {
  study->SetGVs(0);
  char unknown[] = "l3_total_read_rate";
  float one = 1.0f;
  testing::internal::CaptureStderr();
  // The unknown name yields exactly one stderr line and leaves every object at kExperiment1.
  study->OverrideGVValue(unknown, &one);
  EXPECT_EQ(
      "!! GPU_COMPOSED_PHYSICAL_STUDYSetStudy::OverrideGVValue: Global Variable "
      "l3_total_read_rate does not exist.\n",
      testing::internal::GetCapturedStderr());
  ExpectValues(kExperiment1);
}

// The -O text reaches the objects through the study's override.
TEST_F(GpuStudy, OverrideTextSetsFloatsAndShorts) {
  study->SetGVs(0);
  // The text is a run of type, name, value triples joined by colons; 020 with a leading zero is
  // read as octal, 2 × 8 = 16.
  study->overrideGVs("f:l2_total_read_rate:0.5:s:size:020:f:dram_total_read_rate:1");
  Values want = kExperiment1;
  want.l2t = 0.5f;
  want.dtr = 1.0f;
  want.size = 16;  // octal
  ExpectValues(want);
}

// Experiment numbers other than 0 name no experiment: the arrays are not
// read past, the objects keep their values and the caller is told.
TEST_F(GpuStudy, ANumberThatIsNoExperimentIsRefused) {
  // The objects are set first so that a refused number can be seen to leave them at kExperiment1.
  study->SetGVs(0);
  // Includes a negative number and a large one, so neither end of the range slips past the check.
  for (int bad : {1, 2, -1, 1000000}) {
    testing::internal::CaptureStderr();
    study->SetGVs(bad);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find("Experiment number " + std::to_string(bad) +
                                          " does not exist"))
        << err;
    ExpectValues(kExperiment1);
  }
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // Unlike experiment 0, a refused number prints no table at all, only a complaint on standard
  // error.
  study->PrintGlobalValues(1);
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
  EXPECT_NE("", testing::internal::GetCapturedStderr());
}

TEST(GpuStudyLifetime, OneStudyUntilDestructed) {
  // Null here relies on the fixture tests' TearDown having destroyed their studies.
  EXPECT_EQ(nullptr, GlobalStudyPtr);
  BaseStudyClass* first = GenerateStudy();
  ASSERT_NE(nullptr, first);
  // While a study exists, GenerateStudy returns the same one rather than making another.
  EXPECT_EQ(first, GenerateStudy());
  EXPECT_EQ(first, GlobalStudyPtr);
  DestructStudy();
  EXPECT_EQ(nullptr, GlobalStudyPtr);
  // A second DestructStudy finds GlobalStudyPtr null and must leave it null without failing.
  DestructStudy();  // nothing left to delete
  EXPECT_EQ(nullptr, GlobalStudyPtr);
  BaseStudyClass* second = GenerateStudy();
  ASSERT_NE(nullptr, second);
  EXPECT_EQ(second, GlobalStudyPtr);
  DestructStudy();
}

// The study owns the reward model it builds; destructing the study frees it
// (the sanitizer build checks nothing leaks).
TEST(GpuStudyLifetime, TheStudyOwnsItsRewardModel) {
  BaseStudyClass* study = GenerateStudy();
  // Experiment 0's values are put in place before the reward model is requested.
  study->SetGVs(0);
  PVModel* model = study->GetPVModel(true);
  ASSERT_NE(nullptr, model);
  EXPECT_STREQ("GPU_COMPOSED_PHYSICAL_REWARDPVModel", model->getName());
  // Twelve performance variables, the same count the reward tests read per replication.
  EXPECT_EQ(12, model->Number_Of_Performance_Variables);
  DestructStudy();
}

}  // namespace
