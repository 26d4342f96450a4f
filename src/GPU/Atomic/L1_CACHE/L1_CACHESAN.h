/*
 * Declares the SAN atomic model for L1_CACHE as a SANModel subclass that holds eleven place
 * pointers, eight activity objects and the groups that bundle them. Each nested activity class
 * derives from Activity and overrides the same hooks: enabling, weight, rate, reactivation,
 * distribution sampling, firing, rank and variable linking. Each Place* field of an activity sits
 * next to a short* field named after it, so an activity carries one pointer pair for each place it
 * uses. The READ_FROM activity is split into two case classes that share READ_L1 and differ only
 * in whether their second place is MEMORY_OK or MEMORY_KO.
 */
#ifndef L1_CACHESAN_H
#define L1_CACHESAN_H

#include "BaseClasses/PostselectGroup.h"
#include "BaseClasses/PreselectGroup.h"
#include "BaseClasses/SAN/Activity.h"
#include "BaseClasses/SAN/Place.h"
#include "BaseClasses/SAN/SANModel.h"

// Atomic model "L1_CACHE".
// It owns its places; its activities and groups live inside the object.
// Every activity is instantaneous, rank 1.
class L1_CACHESAN : public SANModel {
 public:
  // Uses two places, KO_CONTENT and MEM_OP_COMPLETE, and keeps no state of its own beyond these
  // pointer pairs, its distribution pointer and what Activity itself holds.
  class Instantaneous_Activity23Activity : public Activity {
   public:
    Place* KO_CONTENT;
    // A pointer to a mark, not the mark itself, so the activity owns no marking storage; because
    // the mark type is short, the marking it reaches is bounded by the short range.
    short* KO_CONTENT_Varnex_Mark;
    Place* MEM_OP_COMPLETE;
    short* MEM_OP_COMPLETE_Varnex_Mark;
    // Has the same type as the result of ReturnDistributionParameters, and each activity class
    // declares its own copy rather than sharing one.
    double* TheDistributionParameters;

    Instantaneous_Activity23Activity();
    ~Instantaneous_Activity23Activity() override;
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

  // Same shape as Instantaneous_Activity23Activity, except that its first place is OK_CONTENT
  // instead of KO_CONTENT.
  class Instantaneous_Activity12Activity : public Activity {
   public:
    Place* OK_CONTENT;
    short* OK_CONTENT_Varnex_Mark;
    Place* MEM_OP_COMPLETE;
    short* MEM_OP_COMPLETE_Varnex_Mark;
    double* TheDistributionParameters;

    Instantaneous_Activity12Activity();
    ~Instantaneous_Activity12Activity() override;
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

  // Holds three places, RESULT_OK, WRITE_L1 and OK_CONTENT, which is one more pointer pair than
  // the two-place activities.
  class WRITE_WITH_OK_DATAActivity : public Activity {
   public:
    Place* RESULT_OK;
    short* RESULT_OK_Varnex_Mark;
    Place* WRITE_L1;
    short* WRITE_L1_Varnex_Mark;
    Place* OK_CONTENT;
    short* OK_CONTENT_Varnex_Mark;
    double* TheDistributionParameters;

    WRITE_WITH_OK_DATAActivity();
    ~WRITE_WITH_OK_DATAActivity() override;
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

  // KO-side mirror of WRITE_WITH_OK_DATAActivity, holding WRITE_L1, RESULT_KO and KO_CONTENT.
  class WRITE_WITH_KO_DATAActivity : public Activity {
   public:
    Place* WRITE_L1;
    short* WRITE_L1_Varnex_Mark;
    Place* RESULT_KO;
    short* RESULT_KO_Varnex_Mark;
    Place* KO_CONTENT;
    short* KO_CONTENT_Varnex_Mark;
    double* TheDistributionParameters;

    WRITE_WITH_KO_DATAActivity();
    ~WRITE_WITH_KO_DATAActivity() override;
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

  // Holds three places: MEMORY_KO, MEM_OP_COMPLETE and KO_READ.
  class Instantaneous_Activity2Activity : public Activity {
   public:
    Place* MEMORY_KO;
    short* MEMORY_KO_Varnex_Mark;
    Place* MEM_OP_COMPLETE;
    short* MEM_OP_COMPLETE_Varnex_Mark;
    Place* KO_READ;
    short* KO_READ_Varnex_Mark;
    double* TheDistributionParameters;

    Instantaneous_Activity2Activity();
    ~Instantaneous_Activity2Activity() override;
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

  // First of two case classes for READ_FROM. Both hold READ_L1, and this one pairs it with
  // MEMORY_OK.
  class READ_FROMActivity_case1 : public Activity {
   public:
    Place* READ_L1;
    short* READ_L1_Varnex_Mark;
    Place* MEMORY_OK;
    short* MEMORY_OK_Varnex_Mark;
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

  // Second READ_FROM case, which pairs READ_L1 with MEMORY_KO. The model keeps one object per
  // case, and READ_FROMGroup is the single group declared for both.
  class READ_FROMActivity_case2 : public Activity {
   public:
    Place* READ_L1;
    short* READ_L1_Varnex_Mark;
    Place* MEMORY_KO;
    short* MEMORY_KO_Varnex_Mark;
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

  // OK-side counterpart of Instantaneous_Activity2Activity, holding MEMORY_OK, MEM_OP_COMPLETE and
  // OK_READ.
  class Instantaneous_Activity1Activity : public Activity {
   public:
    Place* MEMORY_OK;
    short* MEMORY_OK_Varnex_Mark;
    Place* MEM_OP_COMPLETE;
    short* MEM_OP_COMPLETE_Varnex_Mark;
    Place* OK_READ;
    short* OK_READ_Varnex_Mark;
    double* TheDistributionParameters;

    Instantaneous_Activity1Activity();
    ~Instantaneous_Activity1Activity() override;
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
  Place* KO_CONTENT;
  // Used by four activity classes, Instantaneous_Activity23, 12, 2 and 1, each of which carries a
  // MEM_OP_COMPLETE pointer.
  Place* MEM_OP_COMPLETE;
  Place* OK_CONTENT;
  // Held by both WRITE_WITH activity classes, in the same way that READ_L1 is held by both
  // READ_FROM cases.
  Place* WRITE_L1;
  Place* KO_READ;
  Place* MEMORY_KO;
  Place* RESULT_KO;
  Place* RESULT_OK;
  Place* READ_L1;
  Place* MEMORY_OK;
  Place* OK_READ;

  // Activities (one object per case), in activity order.
  Instantaneous_Activity23Activity Instantaneous_Activity23;
  // Activities are value members rather than pointers, so they are constructed before the model's
  // constructor body runs and are never deleted separately.
  Instantaneous_Activity12Activity Instantaneous_Activity12;
  WRITE_WITH_OK_DATAActivity WRITE_WITH_OK_DATA;
  WRITE_WITH_KO_DATAActivity WRITE_WITH_KO_DATA;
  Instantaneous_Activity2Activity Instantaneous_Activity2;
  READ_FROMActivity_case1 READ_FROM_case1;
  READ_FROMActivity_case2 READ_FROM_case2;
  Instantaneous_Activity1Activity Instantaneous_Activity1;

  // Built and destroyed only; never handed to the model.
  PreselectGroup ImmediateGroup;
  // One group per activity name; only the groups of cased activities are
  // initialised and listed, a one-case activity is its own group.
  PostselectGroup Instantaneous_Activity23Group;
  PostselectGroup Instantaneous_Activity12Group;
  PostselectGroup WRITE_WITH_OK_DATAGroup;
  PostselectGroup WRITE_WITH_KO_DATAGroup;
  PostselectGroup Instantaneous_Activity2Group;
  PostselectGroup READ_FROMGroup;
  PostselectGroup Instantaneous_Activity1Group;

  L1_CACHESAN();
  ~L1_CACHESAN() override;

  void CustomInitialization();
  void assignPlacesToActivitiesInst();
  void assignPlacesToActivitiesTimed();
};

#endif
