#ifndef SHAREDPOINTER_H
#define SHAREDPOINTER_H

class BaseStateVariableClass;

// One element of a shareable variable's pointer list: the address of a
// pointer that must always point at the variable's current storage cell.
template <class T>
class SharedPointer {
 public:
  SharedPointer() : TheSharedPointer(nullptr), Owner(nullptr), Next(nullptr) {}
  ~SharedPointer() {}

  SharedPointer(const SharedPointer&) = delete;
  SharedPointer& operator=(const SharedPointer&) = delete;

  T** getPointer() const { return TheSharedPointer; }
  void setPointer(T** pointer) { TheSharedPointer = pointer; }
  SharedPointer<T>* getNeighbor() const { return Next; }
  void setNeighbor(SharedPointer<T>* next) { Next = next; }
  // The variable whose own cell pointer this element records; null for a
  // pointer registered from outside (a place's mirror, an activity's mark).
  BaseStateVariableClass* getOwner() const { return Owner; }
  void setOwner(BaseStateVariableClass* owner) { Owner = owner; }

  // Make the recorded pointer point at the given cell.
  void changePointer(T* cell) { *TheSharedPointer = cell; }

 private:
  T** TheSharedPointer;
  BaseStateVariableClass* Owner;
  SharedPointer<T>* Next;
};

#endif
