#include "Simulator/EventList.h"

#include <new>
#include <ostream>

#include "BaseClasses/BaseActionClass.h"
#include "BaseClasses/DistributionDefinition.h"
#include "BaseClasses/StandardErrors.h"
#include "Platform/Checks.h"
#include "Simulator/PAddress.h"
#include "Simulator/RandomNumberGenerator.h"


EventList::EventList(int cap)
    : FreeList(nullptr), NumFree(0), capacity(cap), A(nullptr), size(0), Equalities(nullptr), EqSize(0) {
  if (capacity < 0) capacity = 0;
  A = new (std::nothrow) Event*[capacity > 0 ? capacity : 1];
  FreeList = new (std::nothrow) Event*[capacity > 0 ? capacity : 1];
  Equalities = new (std::nothrow) int[capacity > 0 ? capacity : 1];
  if (A == nullptr || FreeList == nullptr || Equalities == nullptr) MemoryAllocationError();
  for (int i = 0; i < capacity; i++) A[i] = nullptr;
  // Each new event goes to the front of the free list.
  for (int i = 0; i < capacity; i++) {
    Event* e = new (std::nothrow) Event();
    if (e == nullptr) MemoryAllocationError();
    FreeList[NumFree++] = e;
  }
}

EventList::~EventList() {
  ClearEventList();
  for (int i = 0; i < NumFree; i++) delete FreeList[i];
  delete[] FreeList;
  delete[] A;
  delete[] Equalities;
}


void EventList::Swap(int i, int j) {
  Event* t = A[i];
  A[i] = A[j];
  A[j] = t;
  setHandle(A[j], &A[j]);
  setHandle(A[i], &A[i]);
}

int EventList::BubbleUp(int i) {
  while (i > 0) {
    int parent = (i - 1) / 2;
    if (!EvEarlier(A[i], A[parent])) break;  // an equal event stays below its parent
    Swap(i, parent);
    i = parent;
  }
  return i;
}

void EventList::BubbleDown(int i) {
  int child = 2 * i + 1;
  while (child < size) {
    // The left child wins ties.
    if (child + 1 < size && EvEarlier(A[child + 1], A[child])) child++;
    if (!EvEarlier(A[child], A[i])) return;
    Swap(child, i);
    i = child;
    child = 2 * i + 1;
  }
}

void EventList::InsertOrdered(Event* e) {
  // At most one event per group and capacity = groups + 1: an empty free
  // list means the caller scheduled a group twice.
  STD_ASSERT(NumFree > 0 && size < capacity, "NumFree > 0", "EventList", 120);
  Event* ev = FreeList[--NumFree];
  *ev = *e;
  int pos = size++;
  A[pos] = ev;
  setHandle(ev, &A[pos]);
  BubbleUp(pos);
}

void EventList::RemoveOrdered(Event** slot) {
  int p = static_cast<int>(slot - A);
  Event* gone = A[p];
  FreeList[NumFree++] = gone;
  setHandle(gone, nullptr);
  size--;
  if (p == size) {
    A[p] = nullptr;
    return;
  }
  A[p] = A[size];
  setHandle(A[p], &A[p]);
  A[size] = nullptr;
  if (BubbleUp(p) == p) BubbleDown(p);
}

void EventList::Remove(void* handle) { Remove(static_cast<PAddress*>(handle)->event); }

void EventList::ModifyKey(Event** slot) {
  int p = static_cast<int>(slot - A);
  if (BubbleUp(p) == p) BubbleDown(p);
}

void EventList::ClearEventList() {
  for (int i = 0; i < size; i++) {
    FreeList[NumFree++] = A[i];
    static_cast<PAddress*>(A[i]->action_ptr->EventPointer)->clear();
    A[i] = nullptr;
  }
  size = 0;
}

// Pre-order: a node, then its left subtree, then its right subtree. Heap
// order makes the set of events equal to the root closed downwards.
void EventList::FindEquals(int i) {
  Equalities[EqSize++] = i;
  int left = 2 * i + 1;
  if (left < size && EvEqual(A[i], A[left])) FindEquals(left);
  int right = left + 1;
  if (right < size && EvEqual(A[i], A[right])) FindEquals(right);
}

Event** EventList::EarliestOfTie() {
  FindEquals(0);
  if (EqSize == 1) {
    EqSize = 0;
    return &A[0];
  }
  double total = 0.0;
  for (int k = 0; k < EqSize; k++) total += A[Equalities[k]]->action_ptr->Weight();
  double target = TheDistribution->RNG->rnd() * total;
  // A total of 0 (or NaN) is never exceeded: the last entry of the tie set
  // is taken, as a group takes the last entry of its weight table.
  int chosen = Equalities[EqSize - 1];
  double running = 0.0;
  for (int k = 0; k < EqSize; k++) {
    running += A[Equalities[k]]->action_ptr->Weight();
    if (running > target) {
      chosen = Equalities[k];
      break;
    }
  }
  EqSize = 0;
  return &A[chosen];
}

void EventList::PrintList(std::ostream& out) const {
  out << "------------------Event List-----------------" << std::endl;
  for (int i = 0; i < size; i++) {
    out << "(" << A[i]->action_ptr->ActionName << ") " << A[i]->start_time << " --> " << A[i]->exec_time
        << std::endl;
  }
  out << "---------------------------------------------" << std::endl << std::endl;
}

int EventList::IsValid() const {
  if (size < 0 || size > capacity || NumFree < 0 || size + NumFree != capacity) return 1;
  for (int i = 0; i < size; i++) {
    if (A[i] == nullptr || A[i]->action_ptr == nullptr) return 2;
    if (i > 0 && EvEarlier(A[i], A[(i - 1) / 2])) return 3;
    const PAddress* h = static_cast<const PAddress*>(A[i]->action_ptr->EventPointer);
    if (h == nullptr || h->event != &A[i]) return 4;
  }
  for (int i = size; i < capacity; i++)
    if (A[i] != nullptr) return 5;
  for (int i = 0; i < NumFree; i++) {
    if (FreeList[i] == nullptr) return 6;
    for (int j = 0; j < size; j++)
      if (A[j] == FreeList[i]) return 7;
  }
  return 0;
}
