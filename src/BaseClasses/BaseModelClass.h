#ifndef BASEMODELCLASS_H
#define BASEMODELCLASS_H

#include <forward_list>
#include <iosfwd>

#include "BaseClasses/List.h"
#include "BaseClasses/StatePlan.h"

class BaseActionClass;
class BaseGroupClass;
class BaseStateVariableClass;
class SharedStateVarLink;
class State;

typedef std::forward_list<BaseActionClass*> base_action_list_t;

// Abstract node of the model tree: counts and arrays of the model's actions
// and groups, name and ids, and the operations through which the engine, the
// reward model and the traces see any model.
class BaseModelClass {
 public:
  enum ModelType {
    InvalidModel = 0,
    AtomicModel = 1,
    JoinModel = 2,
    RepModel = 3,
    GraphJoinModel = 4,
    GraphWrapperModel = 5
  };

  int NumStateVariables;
  int NumSharedStateVariables;
  int NumActions;
  int NumGroups;
  BaseGroupClass** GroupList;
  char* Name;
  int Id;
  int ParentId;
  int NumPVs;

  // Simulated time of the most recent firing (written by the reward model).
  static double LastActionTime;

  BaseModelClass();
  BaseModelClass(const BaseModelClass&) = delete;
  BaseModelClass& operator=(const BaseModelClass&) = delete;

  // Virtual operations, in their fixed slot order.
  virtual ~BaseModelClass();
  virtual int getNumStateVariables();
  virtual void listModels(const char* name, List<BaseModelClass>* out) = 0;
  virtual void CurrentState(void* buf) = 0;
  virtual void listActions(List<BaseActionClass>* out) = 0;
  virtual void listGroups(List<BaseGroupClass>* out) = 0;
  virtual void SetState(void* buf) = 0;
  virtual int StateSize() = 0;
  virtual bool CompareState(void* a, void* b) = 0;
  virtual void listActions(const char* name, List<BaseActionClass>* out) = 0;
  virtual void listSVs(const char* model, const char* sv, List<BaseStateVariableClass>* svs,
                       List<BaseModelClass>* models) = 0;
  virtual void printState(std::ostream* strm);
  virtual void printState();
  virtual BaseStateVariableClass** GetLocalStateVariables(std::ostream* strm);
  virtual BaseStateVariableClass** GetSharedStateVariables();
  virtual BaseStateVariableClass* getMainSharedVariable(BaseStateVariableClass* sv);
  virtual SharedStateVarLink* getListOfSharedVariables(BaseStateVariableClass* sv);
  virtual void AddAffectArc(BaseStateVariableClass* sv, BaseActionClass* a);
  virtual void AddEnableArc(BaseStateVariableClass* sv, BaseActionClass* a);
  virtual ModelType GetModelType();
  virtual int GetNumberOfChildren();
  virtual BaseModelClass* GetChild(int i);
  virtual void GetLocalActions(base_action_list_t& out);
  virtual void GetGlobalActions(base_action_list_t& out);
  virtual bool HasLocalState();
  virtual void GetLocalState(State* s);
  virtual void SetLocalState(const State* s);
  virtual void ConstructLocalState(State*& s);
  virtual void DestructLocalState(State* s);
  // As BaseStateVariableClass::PlanState, for the model's SetState; the
  // default lists nothing and answers false.
  virtual bool PlanState(StateCellList& plan, int offset);

  void DefineName(const char* name);
  char* getName() const { return Name; }
  int getId() const { return Id; }
  int getParentId() const { return ParentId; }
  void SetParentId(int id) { ParentId = id; }
  int getNumActions() const { return NumActions; }
  BaseActionClass** getActionList() const { return ActionList; }
  int getNumGroups() const { return NumGroups; }
  BaseGroupClass** getGroupList() const { return GroupList; }

 protected:
  BaseActionClass** ActionList;
};

#endif
