#ifndef SHARABLESV_H
#define SHARABLESV_H

#include <iostream>

#include "BaseClasses/BaseStateVariableClass.h"
#include "BaseClasses/state/SharedPointer.h"

// Scalar state variable whose value lives in a storage cell that equivalence
// sharing can merge with the cells of other variables. Every pointer
// registered with the variable follows the cell when a merge moves it.
// Only SharableSV<short> exists.
template <class T>
class SharableSV : public BaseStateVariableClass {
 public:
  SharableSV();
  ~SharableSV() override;

  int StateSize() override;
  void SetState(void* location) override;
  bool PlanState(StateCellList& plan, int offset) override;
  void CurrentState(void* location) override;
  using BaseStateVariableClass::printState;
  void printState(std::ostream* strm) override;
  void printStateVal(std::ostream* strm) override;
  void share(BaseStateVariableClass* other) override;
  void appendAffectingAction(BaseActionClass* action) override;

  void registerMyself();
  // Register an outside pointer: it receives the current cell at once and
  // follows every later merge. On a variable already absorbed the pointer is
  // registered with the variable that now holds the cell.
  void Register(T** pointer);
  // This variable absorbs the other one (both taken at their roots).
  void Register(SharableSV<T>* other);
  // Equivalence-share this variable with the other one.
  void ShareWith(SharableSV<T>* other);
  void setPointer(T* cell);

  T getState() const { return *TheState; }
  void setState(T value) { *TheState = value; }
  SharableSV<T>* getLeader() const { return Leader; }
  void setLeader(SharableSV<T>* leader) { Leader = leader; }
  SharedPointer<T>* getHead() const { return Head; }
  void setHeadToNull() { Head = nullptr; }

 protected:
  T* TheState;
  SharedPointer<T>* Head;
  SharableSV<T>* Leader;

 private:
  // The variable that holds the cell this one uses: its Leader chain's end.
  SharableSV<T>* root();
  void absorb(SharableSV<T>* other);
};

extern template class SharableSV<short>;

#endif
