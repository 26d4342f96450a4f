/*
 * Declares the result-memory SAN model with six Activity subclasses, one for each case of
 * READ_FROM and WRITE_TO. Each subclass holds a pointer to its source place, one to its target
 * place, and a short* mark pointer for each. The model holds the eight places as raw pointers, and
 * holds the case objects and the two PostselectGroups by value. It also declares the assignment
 * and initialization hooks that its constructor calls. The order of members here must match the
 * index tables the constructor uses for arcs and LocalStateVariables.
 */
#ifndef RESULT_MEMORY_MODEL_PHYSICALSAN_H
#define RESULT_MEMORY_MODEL_PHYSICALSAN_H

#include "BaseClasses/PostselectGroup.h"
#include "BaseClasses/PreselectGroup.h"
#include "BaseClasses/SAN/Activity.h"
#include "BaseClasses/SAN/Place.h"
#include "BaseClasses/SAN/SANModel.h"

// Atomic model "RESULT_MEMORY_MODEL_PHYSICAL".
// It owns its places; its activities and groups live inside the object.
// Every activity is instantaneous, rank 1.
class RESULT_MEMORY_MODEL_PHYSICALSAN : public SANModel {
 public:
  // The first READ_FROM case, which moves a token from READ_RESULT_MEMORY to READ_DRAM with weight
  // dram_result_read_rate.
  class READ_FROMActivity_case1 : public Activity {
   public:
    Place* READ_RESULT_MEMORY;
    // Null until LinkVariables registers its address with READ_RESULT_MEMORY. Enabled and Fire
    // dereference it.
    short* READ_RESULT_MEMORY_Varnex_Mark;
    Place* READ_DRAM;
    short* READ_DRAM_Varnex_Mark;
    // Stays null, since the instantaneous cases return no distribution parameters.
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

  // The second READ_FROM case, with the same source and READ_L2 as its target.
  class READ_FROMActivity_case2 : public Activity {
   public:
    Place* READ_RESULT_MEMORY;
    short* READ_RESULT_MEMORY_Varnex_Mark;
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

  // The third READ_FROM case, with READ_L1 as its target.
  class READ_FROMActivity_case3 : public Activity {
   public:
    Place* READ_RESULT_MEMORY;
    short* READ_RESULT_MEMORY_Varnex_Mark;
    Place* READ_L1;
    short* READ_L1_Varnex_Mark;
    double* TheDistributionParameters;

    READ_FROMActivity_case3();
    ~READ_FROMActivity_case3() override;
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

  // The WRITE_TO cases mirror READ_FROM, moving tokens from WRITE_RESULT_MEMORY into WRITE_DRAM,
  // WRITE_L2 or WRITE_L1.
  class WRITE_TOActivity_case1 : public Activity {
   public:
    Place* WRITE_RESULT_MEMORY;
    short* WRITE_RESULT_MEMORY_Varnex_Mark;
    Place* WRITE_DRAM;
    short* WRITE_DRAM_Varnex_Mark;
    double* TheDistributionParameters;

    WRITE_TOActivity_case1();
    ~WRITE_TOActivity_case1() override;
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

  class WRITE_TOActivity_case2 : public Activity {
   public:
    Place* WRITE_RESULT_MEMORY;
    short* WRITE_RESULT_MEMORY_Varnex_Mark;
    Place* WRITE_L2;
    short* WRITE_L2_Varnex_Mark;
    double* TheDistributionParameters;

    WRITE_TOActivity_case2();
    ~WRITE_TOActivity_case2() override;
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

  class WRITE_TOActivity_case3 : public Activity {
   public:
    Place* WRITE_RESULT_MEMORY;
    short* WRITE_RESULT_MEMORY_Varnex_Mark;
    Place* WRITE_L1;
    short* WRITE_L1_Varnex_Mark;
    double* TheDistributionParameters;

    WRITE_TOActivity_case3();
    ~WRITE_TOActivity_case3() override;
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
  Place* WRITE_RESULT_MEMORY;
  // Index 1 in state order. All three READ_FROM cases point to this one place.
  Place* READ_RESULT_MEMORY;
  Place* READ_DRAM;
  Place* READ_L2;
  Place* READ_L1;
  Place* WRITE_DRAM;
  Place* WRITE_L2;
  Place* WRITE_L1;

  // Activities (one object per case), in activity order.
  READ_FROMActivity_case1 READ_FROM_case1;
  // These are objects, built before the model's constructor body runs. Their Place pointers stay
  // null until assignPlacesToActivitiesInst.
  READ_FROMActivity_case2 READ_FROM_case2;
  READ_FROMActivity_case3 READ_FROM_case3;
  WRITE_TOActivity_case1 WRITE_TO_case1;
  WRITE_TOActivity_case2 WRITE_TO_case2;
  WRITE_TOActivity_case3 WRITE_TO_case3;

  // Built and destroyed only; never handed to the model.
  PreselectGroup ImmediateGroup;
  // One group per activity name; only the groups of cased activities are
  // initialised and listed, a one-case activity is its own group.
  PostselectGroup READ_FROMGroup;
  // The constructor fills this group with the three WRITE_TO cases in case order.
  PostselectGroup WRITE_TOGroup;

  RESULT_MEMORY_MODEL_PHYSICALSAN();
  ~RESULT_MEMORY_MODEL_PHYSICALSAN() override;

  void CustomInitialization();
  // Reads LocalStateVariables by index. The constructor calls it right after initializeSANModelNow
  // and before LinkVariables.
  void assignPlacesToActivitiesInst();
  void assignPlacesToActivitiesTimed();
};

#endif
