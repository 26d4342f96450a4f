#ifndef BASECOMPOSERCLASS_H
#define BASECOMPOSERCLASS_H

#include <iosfwd>
#include <list>

#include "BaseClasses/BaseModelClass.h"
#include "BaseClasses/PreselectGroup.h"
#include "BaseClasses/state/SharableSV.h"
#include "Composer/SharedStateVarLink.h"

// A model made of child models: their actions and groups concatenated in
// child order (groups renumbered to their composed positions), the
// composer's own shared variables and the record of the child variables
// merged into each of them. The children and the shared variables are
// created and deleted by the generated subclass; the composer owns only its
// arrays, name copies and chains.
class BaseComposerClass : public BaseModelClass {
 public:
  BaseModelClass** ModelArray;
  int NumModels;
  int counter;
  BaseStateVariableClass** SharedStatePtrs;
  SharedStateVarLink** SharedStateVarList;
  std::list<BaseStateVariableClass*>* ChildrenSharedSVList;
  char** SharedStateNames;
  unsigned int AddedSharedPtrs;
  char* stateindex;
  int index;
  int MyStateSize;
  int ObjectCounter;
  PreselectGroup InstantaneousActions;

  // Model name, number of children, number of shared names and the names in
  // the order in which the shared variables must be registered.
  BaseComposerClass(const char* name, int numModels, int numShared,
                    const char* const* sharedNames);

  // Virtual operations, in the slot order of BaseModelClass.
  ~BaseComposerClass() override;
  void listModels(const char* name, List<BaseModelClass>* out) override;
  void listActions(List<BaseActionClass>* out) override;
  void listGroups(List<BaseGroupClass>* out) override;
  bool CompareState(void* a, void* b) override;
  void listActions(const char* name, List<BaseActionClass>* out) override;
  void listSVs(const char* model, const char* sv, List<BaseStateVariableClass>* svs,
               List<BaseModelClass>* models) override;
  using BaseModelClass::printState;
  void printState(std::ostream* strm) override;
  BaseStateVariableClass** GetSharedStateVariables() override;
  BaseStateVariableClass* getMainSharedVariable(BaseStateVariableClass* sv) override;
  SharedStateVarLink* getListOfSharedVariables(BaseStateVariableClass* sv) override;

  // Composition protocol (driven by the generated subclass).
  void SetupActions();
  void addSharedPtr(BaseStateVariableClass* var, const char* VarName);
  void addSharingInfo(BaseStateVariableClass* childVar, BaseStateVariableClass* composerVar,
                      BaseModelClass* child);
  bool AllChildrenEmpty();
  template <class T>
  SharableSV<T>* getSharableSVPointer(SharableSV<T>* sv) {
    return sv;
  }

  void GeneralSetup();
  // Records the state size (and a Join its children's sizes) again, after
  // those of every child composer: absorbing a child composer's shared
  // variable shrinks that child's part of the state vector.
  virtual void RecordStateSizes();
  // Bytes of the registered shared variables that hold their own storage.
  int SharedStateSize() const;
  // h = h*32 + c over the name's characters (signed), modulo size.
  static unsigned int Hash(const char* name, int size);
  void printAllSharedVariables();

 private:
  // Number of shared slots allocated at construction (a subclass may set
  // NumSharedStateVariables to 0 afterwards; the slots are freed all the same).
  int NumSharedSlots;
};

#endif
