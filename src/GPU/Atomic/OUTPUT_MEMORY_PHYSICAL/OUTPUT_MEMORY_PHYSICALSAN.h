#ifndef OUTPUT_MEMORY_PHYSICALSAN_H
#define OUTPUT_MEMORY_PHYSICALSAN_H

#include "BaseClasses/PostselectGroup.h"
#include "BaseClasses/PreselectGroup.h"
#include "BaseClasses/SAN/Activity.h"
#include "BaseClasses/SAN/Place.h"
#include "BaseClasses/SAN/SANModel.h"

// Atomic model "OUTPUT_MEMORY_PHYSICAL".
// It owns its places; its activities and groups live inside the object.
// Every activity is instantaneous, rank 1.
class OUTPUT_MEMORY_PHYSICALSAN : public SANModel {
 public:
  class WRITE_TOActivity : public Activity {
   public:
    Place* WRITE_OUTPUT_MEMORY;
    short* WRITE_OUTPUT_MEMORY_Varnex_Mark;
    Place* WRITE_DRAM;
    short* WRITE_DRAM_Varnex_Mark;
    double* TheDistributionParameters;

    WRITE_TOActivity();
    ~WRITE_TOActivity() override;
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
  Place* WRITE_DRAM;
  Place* WRITE_OUTPUT_MEMORY;

  // Activities (one object per case), in activity order.
  WRITE_TOActivity WRITE_TO;

  // Built and destroyed only; never handed to the model.
  PreselectGroup ImmediateGroup;
  // One group per activity name; only the groups of cased activities are
  // initialised and listed, a one-case activity is its own group.
  PostselectGroup WRITE_TOGroup;

  OUTPUT_MEMORY_PHYSICALSAN();
  ~OUTPUT_MEMORY_PHYSICALSAN() override;

  void CustomInitialization();
  void assignPlacesToActivitiesInst();
  void assignPlacesToActivitiesTimed();
};

#endif
