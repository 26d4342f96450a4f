#ifndef PVMODEL_H
#define PVMODEL_H

#include <iosfwd>
#include <vector>

#include "BaseClasses/BaseActionClass.h"
#include "BaseClasses/BaseModelClass.h"
#include "BaseClasses/FastSet.h"
#include "BaseClasses/List.h"
#include "Performance_Variables/PerformanceVariableNode.h"

class BaseGroupClass;
class BaseStateVariableClass;

// The reward model: the model the engine runs. It owns the composed model
// (TheModel) and the performance variable nodes, binds the nodes to the
// composed model by name once (Initialize), passes list and state requests
// on to the composed model and books rewards around every firing.
//
// A generated reward model's constructor runs this constructor, creates
// TheModel, names itself, sets StateMode, then calls CreatePVList and
// Initialize; it supplies createPVNode.
class PVModel : public BaseModelClass {
 public:
  PerformanceVariableNode** PerformanceVariableList;  // position = variable number
  int Number_Of_Performance_Variables;
  int Trace;
  BaseModelClass* TheModel;
  BaseActionClass* LastAction;  // ZeroImpulseAction before the first firing
  BaseActionClass** PVListOfActions;
  double Simulation_Stop_Time;
  double AccumulateStartTime;
  double AccumulateStopTime;
  BaseActionClass** AffectingActions;
  FastSet** ListOfAffectedLists;
  int NumAffectingActions;
  int NumActionsWithImpulseAffects;
  int TotalNumAffectingActions;
  int PVStateIndexLength;
  int ModelStateSize;
  int PVModelStateSize;
  int AdditionalStateSize;
  int StateMode;  // 1: the last fired action's position + 1 is part of the state
  void** PVStateIndex;
  BaseActionClass ZeroImpulseAction;  // "No Action Fired Yet": books nothing
  BaseActionClass StateLastAction;
  std::vector<PerformanceVariableNode*> RelevantNodes;

  PVModel();
  ~PVModel() override;

  void listModels(const char* name, List<BaseModelClass>* out) override;
  void CurrentState(void* Location) override;
  void listActions(List<BaseActionClass>* out) override;
  void listGroups(List<BaseGroupClass>* out) override;
  void SetState(void* Location) override;
  bool PlanState(StateCellList& plan, int offset) override;
  int StateSize() override;
  bool CompareState(void* state1, void* state2) override;
  void listActions(const char* name, List<BaseActionClass>* out) override;
  void listSVs(const char* model, const char* sv, List<BaseStateVariableClass>* svs,
               List<BaseModelClass>* models) override;
  void printState(std::ostream* strm) override;
  using BaseModelClass::printState;

  // Construction, from the generated constructor.
  void CreatePVList(int numPVs, bool expandtimearrays);
  void Initialize();

  // The run.
  void ConsiderOnly(int* NodeIndices, int size);
  void Accumulate(double new_time);
  BaseActionClass* FireAction(BaseActionClass* TheAction, double FiringTime);
  void EndAccumulate(double finish_time);
  void PVReset();

  int BytesFor(int TheNumber);
  void GetPVState(void* PVStatePntr);

  // Not used by a simulation run.
  void SteadyState();
  void PutPVState(void* PVStatePntr);
  BaseActionClass* StateIndexLookup(void* PVStatePntr);
  void FireAction(void* TheState, BaseActionClass* TheAction);
  void AgeAction(char* TheState, BaseActionClass* TheAction);
  void RemakeAffectedLists();
  void WritePVTypeFile(const char* filename);

 protected:
  virtual PerformanceVariableNode* createPVNode(int pvindex, int timeindex) = 0;

  void MakeAffectedLists();
  void MakeImpulseAffectedLists();
  void CreateAffectedLists();
  void CreateTotalPVAffectsList(BaseActionClass* Action);
  void CreatePVStateIndex();
  void IndexImpulseBookings();
  void Destruct();

 private:
  // Worked out once by IndexImpulseBookings: for each action that can fire,
  // one row holding, per node id, the entries of BookedWorkers that its
  // firing books for that node.
  struct BookingSpan {
    int first;
    int last;
  };
  int* BookingRowOf;  // per action id: its row number, -1: the nodes search the tables
  int NumBookingRows;    // entries of BookingRowOf
  int NumRows;
  BookingSpan* BookingSpans;  // row r: NumNodes spans from r * NumNodes, by node id
  ImpulseNodeClass** BookedWorkers;

  // Worked out once by PlanVisits, after the relevant nodes are known: per
  // row, the relevant nodes that have work at that action's booking (booked
  // workers or rate workers), in the order of RelevantNodes. A node without
  // work only changes when its window opens or closes, so while no window
  // can do so at the booking time, the row's nodes are all there is to do.
  struct BookingVisit {
    PerformanceVariableNode* node;
    int first;
    int last;
  };
  struct VisitRange {
    const BookingVisit* begin;  // null: the action has no row
    const BookingVisit* end;
    // The booked workers of all the visits, in visit order; null when a
    // visited node has rate workers.
    ImpulseNodeClass* const* flatBegin;
    ImpulseNodeClass* const* flatEnd;
  };
  VisitRange* VisitsOf;  // per action id, NumBookingRows entries
  BookingVisit* Visits;
  ImpulseNodeClass** FlatWorkers;
  // Set when the relevant nodes move only through this model (terminating
  // variables); steady-state windows are also moved by the engine itself.
  bool VisitPlanUsable;
  // A booking time below this opens and closes no window, as the last full
  // pass left the windows; minus infinity when not known.
  double QuietBefore;
  // Below QuietBefore, a booking time at or above this finds every relevant
  // node open (the latest start of them all); plus infinity when some node
  // is not open or the last full pass did not say.
  double OpenFrom;

  // The action's row number, or -1 when it has none.
  int BookingRowNumber(BaseActionClass* Action) const;
  void PlanVisits();
  void LearnWindows();
  void AccumulateAll(double new_time);
  const VisitRange* PlannedVisits(BaseActionClass* Action) const;
  void ForgetVisits();
  // Forgets and frees the visit plan; the full pass books until the next.
  void DropVisits();
};

#endif
