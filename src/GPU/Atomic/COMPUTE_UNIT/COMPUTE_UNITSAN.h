#ifndef COMPUTE_UNITSAN_H
#define COMPUTE_UNITSAN_H

#include "BaseClasses/PostselectGroup.h"
#include "BaseClasses/PreselectGroup.h"
#include "BaseClasses/SAN/Activity.h"
#include "BaseClasses/SAN/Place.h"
#include "BaseClasses/SAN/SANModel.h"

#include "GPU/Atomic/COMPUTE_UNIT/Instructions.h"

// Atomic model "COMPUTE_UNIT".
// It owns its places; its activities and groups live inside the object.
// Every activity is instantaneous, rank 1.
class COMPUTE_UNITSAN : public SANModel {
 public:
  class DISPATCHERActivity : public Activity {
   public:
    Place* INST_COUNTER;
    short* INST_COUNTER_Varnex_Mark;
    Place* INSTRUCTION_READY;
    short* INSTRUCTION_READY_Varnex_Mark;
    Place* READ_TOTAL_MEMORY;
    short* READ_TOTAL_MEMORY_Varnex_Mark;
    Place* READ_RESULT_MEMORY;
    short* READ_RESULT_MEMORY_Varnex_Mark;
    Place* WRITE_RESULT_MEMORY;
    short* WRITE_RESULT_MEMORY_Varnex_Mark;
    Place* WRITE_OUTPUT_MEMORY;
    short* WRITE_OUTPUT_MEMORY_Varnex_Mark;
    Place* ALU_INSTRUCTION;
    short* ALU_INSTRUCTION_Varnex_Mark;
    Instructions* SCHEDULER;
    double* TheDistributionParameters;

    DISPATCHERActivity();
    ~DISPATCHERActivity() override;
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

  class COMPUTE_WITH_OK_DATAActivity : public Activity {
   public:
    Place* ALU_INSTRUCTION;
    short* ALU_INSTRUCTION_Varnex_Mark;
    Place* OK_READ;
    short* OK_READ_Varnex_Mark;
    Place* RESULT_OK;
    short* RESULT_OK_Varnex_Mark;
    Place* INSTRUCTION_READY;
    short* INSTRUCTION_READY_Varnex_Mark;
    double* TheDistributionParameters;

    COMPUTE_WITH_OK_DATAActivity();
    ~COMPUTE_WITH_OK_DATAActivity() override;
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

  class COMPUTE_WITH_KO_DATAActivity : public Activity {
   public:
    Place* ALU_INSTRUCTION;
    short* ALU_INSTRUCTION_Varnex_Mark;
    Place* KO_READ;
    short* KO_READ_Varnex_Mark;
    Place* RESULT_KO;
    short* RESULT_KO_Varnex_Mark;
    Place* INSTRUCTION_READY;
    short* INSTRUCTION_READY_Varnex_Mark;
    double* TheDistributionParameters;

    COMPUTE_WITH_KO_DATAActivity();
    ~COMPUTE_WITH_KO_DATAActivity() override;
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

  class Instantaneous_Activity1Activity : public Activity {
   public:
    Place* MEM_OP_COMPLETE;
    short* MEM_OP_COMPLETE_Varnex_Mark;
    Place* INSTRUCTION_READY;
    short* INSTRUCTION_READY_Varnex_Mark;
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
  Place* READ_TOTAL_MEMORY;
  Place* READ_RESULT_MEMORY;
  Place* INST_COUNTER;
  Place* ALU_INSTRUCTION;
  Place* WRITE_OUTPUT_MEMORY;
  Place* WRITE_RESULT_MEMORY;
  Place* OK_READ;
  Place* KO_READ;
  Place* RESULT_KO;
  Place* RESULT_OK;
  Place* INSTRUCTION_READY;
  Place* MEM_OP_COMPLETE;
  Instructions* SCHEDULER;

  // Activities (one object per case), in activity order.
  DISPATCHERActivity DISPATCHER;
  COMPUTE_WITH_OK_DATAActivity COMPUTE_WITH_OK_DATA;
  COMPUTE_WITH_KO_DATAActivity COMPUTE_WITH_KO_DATA;
  Instantaneous_Activity1Activity Instantaneous_Activity1;

  // Built and destroyed only; never handed to the model.
  PreselectGroup ImmediateGroup;
  // One group per activity name; only the groups of cased activities are
  // initialised and listed, a one-case activity is its own group.
  PostselectGroup DISPATCHERGroup;
  PostselectGroup COMPUTE_WITH_OK_DATAGroup;
  PostselectGroup COMPUTE_WITH_KO_DATAGroup;
  PostselectGroup Instantaneous_Activity1Group;

  COMPUTE_UNITSAN();
  ~COMPUTE_UNITSAN() override;

  void CustomInitialization();
  void assignPlacesToActivitiesInst();
  void assignPlacesToActivitiesTimed();

  // Number of instructions of the program that CustomInitialization writes;
  // the instruction array must hold at least this many.
  static const int ProgramLength = 13;

 private:
  // Ends the process (status 1) when `size` cannot hold the program.
  static void RequireProgramFits();
};

#endif
