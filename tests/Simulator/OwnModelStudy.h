#ifndef TESTS_SIMULATOR_OWNMODELSTUDY_H
#define TESTS_SIMULATOR_OWNMODELSTUDY_H

#include "Performance_Variables/PVModel.h"
#include "Study/BaseStudyClass.h"

// The study of an engine test's own small model, which the simulator reaches
// through GenerateStudy(): one experiment, no global variables, and the
// reward model RewardModel, made when it is first asked for. A test program
// has one at a time: Generate() makes it once, Destruct() deletes it.
template <class RewardModel>
class OwnModelStudy : public BaseStudyClass {
 public:
  OwnModelStudy() {
    NumGVs = 0;
    NumExps = 1;
  }
  ~OwnModelStudy() override { delete ThePVModel; }

  PVModel* GetPVModel(bool) override {
    if (ThePVModel == nullptr) ThePVModel = new RewardModel;
    return ThePVModel;
  }
  void SetGVs(int) override {}

  // The study Generate() made, or null.
  static OwnModelStudy* Current() { return current; }
  static BaseStudyClass* Generate() {
    if (current == nullptr) current = new OwnModelStudy;
    return current;
  }
  static void Destruct() {
    delete current;
    current = nullptr;
  }

 private:
  static inline OwnModelStudy* current = nullptr;
};

#endif
