#ifndef GPU_COMPOSED_PHYSICAL_STUDYSETSTUDY_H
#define GPU_COMPOSED_PHYSICAL_STUDYSETSTUDY_H

#include "Study/BaseStudyClass.h"
#include "Study/StudyEntryPoints.h"

// The GPU study: the model's nine global variables with their values for
// its one experiment ("Experiment 1", number 0). It sets them and builds
// the reward model GPU_COMPOSED_PHYSICAL_REWARDPVModel, which it owns.
//
// The variables, in the order of every table below: dram_result_read_rate,
// dram_result_write_rate, dram_total_read_rate, l1_result_read_rate,
// l1_result_write_rate, l2_result_read_rate, l2_result_write_rate,
// l2_total_read_rate (float) and size (short).
class GPU_COMPOSED_PHYSICAL_STUDYSetStudy : public BaseStudyClass {
 public:
  GPU_COMPOSED_PHYSICAL_STUDYSetStudy();
  ~GPU_COMPOSED_PHYSICAL_STUDYSetStudy() override;

  // Deletes the previous reward model, if any, and builds a new one. The
  // node ids come from a counter that is never reset: call it once.
  PVModel* GetPVModel(bool expandTimeArrays) override;
  // Sets the nine objects to experiment expNum's values. A number that is
  // not an experiment of the study is reported and changes nothing.
  void SetGVs(int expNum) override;
  void PrintGlobalValues(int expNum) override;
  // The global-variable object of that exact name, or null (with a message).
  void* GetGVValue(char* TheGVName) override;
  // Sets the live object (not the experiment's value) from a float, or for
  // size from a 16-bit integer, stored at TheGVValue.
  void OverrideGVValue(char* TheGVName, void* TheGVValue) override;

  void SetValues_dram_result_read_rate();
  void SetValues_dram_result_write_rate();
  void SetValues_dram_total_read_rate();
  void SetValues_l1_result_read_rate();
  void SetValues_l1_result_write_rate();
  void SetValues_l2_result_read_rate();
  void SetValues_l2_result_write_rate();
  void SetValues_l2_total_read_rate();
  void SetValues_size();

  // One entry per experiment; owned.
  float* dram_result_read_rateValues;
  float* dram_result_write_rateValues;
  float* dram_total_read_rateValues;
  float* l1_result_read_rateValues;
  float* l1_result_write_rateValues;
  float* l2_result_read_rateValues;
  float* l2_result_write_rateValues;
  float* l2_total_read_rateValues;
  short* sizeValues;

 private:
  bool IsExperiment(int expNum) const;
};

// The process's one study, made by GenerateStudy and released by
// DestructStudy; null before and after.
extern BaseStudyClass* GlobalStudyPtr;

#endif
