#ifndef SANMODEL_H
#define SANMODEL_H

#include "BaseClasses/BaseModelClass.h"
#include "BaseClasses/State.h"

class Activity;
class Place;

// The atomic SAN model. It lists (never owns) its places, activities and
// groups; its state vector is the markings of its unshared places, 2 bytes
// each in host byte order, in declaration order.
class SANModel : public BaseModelClass {
 public:
  // Byte snapshot of an atomic model's state vector.
  class LocalState : public State {
   public:
    explicit LocalState(SANModel* model);

    int hash() override;
    int compare(const State& other) const override;
    void print() override;
    int fwriteState(FILE* f) override;
    int freadState(FILE* f) override;
    const State& operator=(const State& other) override;
    ~LocalState() override;
    void* GetStatePtr() override;

   protected:
    void SetState(const BaseModelClass* model) override;
    void GetState(const BaseModelClass* model) override;

   private:
    char* state;
    int size;

    friend class SANModel;
  };

  SANModel();
  SANModel(const char* ModelName, int NPlaces, BaseStateVariableClass** Places,
           int NReadOnlyPlaces, BaseStateVariableClass** ROPlaces, int NActions,
           Activity** Activities, int NGroups, BaseGroupClass** Groups);

  // Virtual operations, in their fixed slot order.
  ~SANModel() override;
  void listModels(const char* name, List<BaseModelClass>* out) override;
  void CurrentState(void* buf) override;
  void listActions(List<BaseActionClass>* out) override;
  void listGroups(List<BaseGroupClass>* out) override;
  void SetState(void* buf) override;
  bool PlanState(StateCellList& plan, int offset) override;
  int StateSize() override;
  bool CompareState(void* a, void* b) override;
  void listActions(const char* name, List<BaseActionClass>* out) override;
  void listSVs(const char* model, const char* sv, List<BaseStateVariableClass>* svs,
               List<BaseModelClass>* models) override;
  void printState(std::ostream* strm) override;
  using BaseModelClass::printState;
  BaseStateVariableClass** GetLocalStateVariables(std::ostream* strm) override;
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

  void initializeSANModelNow(const char* ModelName, int NPlaces,
                             BaseStateVariableClass** Places, int NReadOnlyPlaces,
                             BaseStateVariableClass** ROPlaces, int NActions,
                             Activity** Activities, int NGroups, BaseGroupClass** Groups);
  void PrintSANModelInfo();

 protected:
  BaseStateVariableClass** LocalStateVariables;
  BaseStateVariableClass** ReadOnlyPlaces;
  int NumReadOnlyPlaces;

  void SetPlaces(BaseStateVariableClass** Places);
  void SetReadOnlyPlaces(BaseStateVariableClass** ROPlaces);
  void SetActions(Activity** Activities);
  void SetGroups(BaseGroupClass** Groups);

  friend bool checkLocalSVs(SANModel*, Place**);
  friend bool checkReadOnlyPlaces(SANModel*, BaseStateVariableClass**);
  friend bool checkLocalActions(SANModel*, Activity**);
};

bool checkLocalSVs(SANModel* model, Place** places);
bool checkReadOnlyPlaces(SANModel* model, BaseStateVariableClass** places);
bool checkLocalActions(SANModel* model, Activity** activities);

#endif
