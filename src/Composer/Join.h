#ifndef JOIN_H
#define JOIN_H

#include <cstdio>

#include "BaseClasses/State.h"
#include "Composer/BaseComposerClass.h"

// The Join: its state vector is its children's vectors, each at the offset
// measured by Setup, followed by its own shared variables that hold their
// storage, in shared-slot order.
class Join : public BaseComposerClass {
 public:
  // Byte snapshot of a Join's own shared variables.
  class LocalState : public State {
   public:
    explicit LocalState(Join* join);

    int hash() override;
    int compare(const State& other) const override;
    void print() override;
    int fwriteState(FILE* f) override;
    int freadState(FILE* f) override;
    const State& operator=(const State& other) override;
    ~LocalState() override;
    void SetState(const BaseModelClass* model) override;
    void GetState(const BaseModelClass* model) override;
    void* GetStatePtr() override;

   private:
    char* state;
    int size;
  };

  int ActionNameTableSize;
  char** ActionNameHashTable;
  int* ActionNameCardinalities;
  int* SubmodelStateSize;
  bool LookForward;
  unsigned int currentStateIndex, currentStateCounter, stateSizeCounter, stateSizeTotal,
      hashActionsCounter, hashActionsIndex, numActionsCounter, numActionsIndex, numModelsCounter,
      numModelsIndex, setStateIndex, setStateCounter;

  Join(const char* name, int numModels, int numShared, const char* const* sharedNames);

  // Virtual operations, in the slot order of BaseModelClass.
  ~Join() override;
  void CurrentState(void* buf) override;
  void SetState(void* buf) override;
  bool PlanState(StateCellList& plan, int offset) override;
  int StateSize() override;
  ModelType GetModelType() override;
  int GetNumberOfChildren() override;
  BaseModelClass* GetChild(int i) override;
  void GetLocalActions(base_action_list_t& out) override;
  void GetGlobalActions(base_action_list_t& out) override;
  bool HasLocalState() override;
  void GetLocalState(State* s) override;
  void SetLocalState(const State* s) override;
  void ConstructLocalState(State*& s) override;
  void DestructLocalState(State* s) override;

  // Last step of the composition: sizes after sharing and the action-name table.
  void Setup();
  void RecordStateSizes() override;
  // The Join's own part of the state vector.
  void CurrentSharedState(void* buf) const;
  void SetSharedState(void* buf) const;

 private:
  void HashActions();
  void freeTables();
};

#endif
