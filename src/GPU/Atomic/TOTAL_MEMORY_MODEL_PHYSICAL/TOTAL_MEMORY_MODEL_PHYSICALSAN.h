#ifndef TOTAL_MEMORY_MODEL_PHYSICALSAN_H
#define TOTAL_MEMORY_MODEL_PHYSICALSAN_H

#include "BaseClasses/PostselectGroup.h"
#include "BaseClasses/PreselectGroup.h"
#include "BaseClasses/SAN/Activity.h"
#include "BaseClasses/SAN/Place.h"
#include "BaseClasses/SAN/SANModel.h"

// Atomic model "TOTAL_MEMORY_MODEL_PHYSICAL".
// It owns its places; its activities and groups live inside the object.
// Every activity is instantaneous, rank 1.
class TOTAL_MEMORY_MODEL_PHYSICALSAN : public SANModel {
 public:
  class READ_FROMActivity_case1 : public Activity {
   public:
    Place* READ_TOTAL_MEMORY;
    short* READ_TOTAL_MEMORY_Varnex_Mark;
    Place* READ_DRAM;
    short* READ_DRAM_Varnex_Mark;
    double* TheDistributionParameters;

    READ_FROMActivity_case1();
    ~READ_FROMActivity_case1() override;
    bool Enabled() override;
    double Weight() override;
    double Rate() override;
    bool ReactivationPredicate() override;
    bool ReactivationFunction() override;
    double SampleDistribution() override;
    double* ReturnDistributionParameters() override;
    BaseActionClass* Fire() override;
    int Rank() override;
    void LinkVariables() override;
  };

  class READ_FROMActivity_case2 : public Activity {
   public:
    Place* READ_TOTAL_MEMORY;
    short* READ_TOTAL_MEMORY_Varnex_Mark;
    Place* READ_L2;
    short* READ_L2_Varnex_Mark;
    double* TheDistributionParameters;

    READ_FROMActivity_case2();
    ~READ_FROMActivity_case2() override;
    bool Enabled() override;
    double Weight() override;
    double Rate() override;
    bool ReactivationPredicate() override;
    bool ReactivationFunction() override;
    double SampleDistribution() override;
    double* ReturnDistributionParameters() override;
    BaseActionClass* Fire() override;
    int Rank() override;
    void LinkVariables() override;
  };

  // Places, in the model's place (and state-vector) order.
  Place* READ_TOTAL_MEMORY;
  Place* READ_DRAM;
  Place* READ_L2;

  // Activities (one object per case), in activity order.
  READ_FROMActivity_case1 READ_FROM_case1;
  READ_FROMActivity_case2 READ_FROM_case2;

  // Built and destroyed only; never handed to the model.
  PreselectGroup ImmediateGroup;
  // One group per activity name; only the groups of cased activities are
  // initialised and listed, a one-case activity is its own group.
  PostselectGroup READ_FROMGroup;

  TOTAL_MEMORY_MODEL_PHYSICALSAN();
  ~TOTAL_MEMORY_MODEL_PHYSICALSAN() override;

  void CustomInitialization();
  void assignPlacesToActivitiesInst();
  void assignPlacesToActivitiesTimed();
};

#endif
