#ifndef GPU_TEST_SUPPORT_H
#define GPU_TEST_SUPPORT_H

#include <cstring>
#include <string>
#include <vector>

#include "BaseClasses/BaseModelClass.h"
#include "BaseClasses/DistributionDefinition.h"
#include "GPU/Composed/GPU_PHYSICAL/GPU_PHYSICALRJ.h"
#include "GPU/Study/GPU_COMPOSED_PHYSICAL_STUDY/GPU_COMPOSED_PHYSICAL_STUDYGlobalVariables.h"
#include "Simulator/RandomNumberGenerator.h"
#include "Study/BaseStudyClass.h"

// Sets the GPU model's global variables the way a study does, without a
// reward model or experiments of its own.
class TestStudy : public BaseStudyClass {
 public:
  TestStudy() {
    GVNames = nullptr;
    GVTypes = nullptr;
    NumGVs = 0;
    NumExps = 0;
  }
  // The values of the GPU study's one experiment.
  void SetExperimentValues(short elements = 13) {
    SetGvValue(dram_result_read_rate, 0.0f);
    SetGvValue(dram_result_write_rate, 0.0f);
    SetGvValue(dram_total_read_rate, 0.0f);
    SetGvValue(l1_result_read_rate, 1.0f);
    SetGvValue(l1_result_write_rate, 1.0f);
    SetGvValue(l2_result_read_rate, 0.0f);
    SetGvValue(l2_result_write_rate, 0.0f);
    SetGvValue(l2_total_read_rate, 1.0f);
    SetGvValue(::size, elements);
  }
  void Set(Float& gv, float value) { SetGvValue(gv, value); }
  void Set(Short& gv, short value) { SetGvValue(gv, value); }
};

// A uniform source that hands out a fixed script and counts the draws; a
// draw past the end of the script fails the test that made it.
class ScriptedUniforms : public RandomNumberGenerator {
 public:
  explicit ScriptedUniforms(std::vector<double> script) : Script(std::move(script)) {}
  double rnd() override {
    ++Draws;
    if (Draws > Script.size()) {
      Overdrawn = true;
      return 0.0;
    }
    return Script[Draws - 1];
  }
  std::vector<double> Script;
  size_t Draws = 0;
  bool Overdrawn = false;
};

// Installs a scripted source as the process-wide generator (which then owns it).
inline ScriptedUniforms* InstallScript(std::vector<double> script) {
  ScriptedUniforms* source = new ScriptedUniforms(std::move(script));
  delete TheDistribution->RNG;
  TheDistribution->RNG = source;
  return source;
}

inline std::vector<unsigned char> StateBytes(BaseModelClass* model) {
  std::vector<unsigned char> bytes(static_cast<size_t>(model->StateSize()));
  model->CurrentState(bytes.data());
  return bytes;
}

inline short ShortAt(const std::vector<unsigned char>& bytes, size_t offset) {
  short value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// "MODEL:ACTION" of an action that belongs to an atomic model.
inline std::string Qualified(BaseActionClass* action) {
  return std::string(static_cast<BaseModelClass*>(action->TheModel)->getName()) + ":" +
         action->ActionName;
}

#endif
