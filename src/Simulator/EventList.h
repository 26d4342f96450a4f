#ifndef EVENTLIST_H
#define EVENTLIST_H

#include <iosfwd>

#include "Simulator/Event.h"
#include "Simulator/PAddress.h"
#include "BaseClasses/BaseActionClass.h"

class BaseActionClass;

// Earlier time first; at equal times the higher rank first. A NaN time is
// never earlier than anything.
struct EventEarlier {
  bool operator()(const Event* e1, const Event* e2) const {
    if (e1->exec_time < e2->exec_time) return true;
    if (e1->exec_time != e2->exec_time) return false;  // later, or a NaN
    return e1->action_ptr->Rank() > e2->action_ptr->Rank();
  }
};

// Same time and same rank: the events tie for the front of the list.
struct EventEqual {
  bool operator()(const Event* e1, const Event* e2) const {
    if (e1->exec_time != e2->exec_time) return false;
    return e1->action_ptr->Rank() == e2->action_ptr->Rank();
  }
};

// The future event list: an addressable binary min-heap of events, at most
// one per group. Every group's EventPointer is a PAddress whose `event` is
// kept equal to the slot that holds the group's event, so that removal and
// rescheduling need no search. Ties at the front are broken by a weighted
// draw from the process-wide generator. Nothing is allocated after
// construction: events come from a free list of `capacity` preallocated
// objects and the tie set uses a preallocated scratch array.
class EventList {
 public:
  explicit EventList(int capacity);
  ~EventList();
  EventList(const EventList&) = delete;
  EventList& operator=(const EventList&) = delete;

  // Schedules a copy of *e; the caller keeps *e.
  void Insert(Event* e) {
    // Most insertions find the list empty: nothing to order.
    if (size == 0 && NumFree > 0) {
      Event* ev = FreeList[--NumFree];
      *ev = *e;
      size = 1;
      A[0] = ev;
      setHandle(ev, &A[0]);
      return;
    }
    InsertOrdered(e);
  }
  // The same for an event given by its parts, built in place.
  void Insert(double exec_time, double start_time, BaseActionClass* action) {
    if (size == 0 && NumFree > 0) {
      Event* ev = FreeList[--NumFree];
      ev->exec_time = exec_time;
      ev->start_time = start_time;
      ev->action_ptr = action;
      size = 1;
      A[0] = ev;
      setHandle(ev, &A[0]);
      return;
    }
    Event e(exec_time, start_time, action);
    InsertOrdered(&e);
  }
  // Removes the event held in that slot and empties its group's handle.
  void Remove(Event** slot) {
    // Most removals take the last slot: nothing to reorder.
    if (slot == &A[size - 1]) {
      Event* gone = *slot;
      FreeList[NumFree++] = gone;
      setHandle(gone, nullptr);
      size--;
      *slot = nullptr;
      return;
    }
    RemoveOrdered(slot);
  }
  // Remove of the event of the given PAddress.
  void Remove(void* handle);
  // Restores the heap order after the caller changed the event's exec_time.
  void ModifyKey(Event** slot);
  // The slot of the event that fires next, or null when the list is empty.
  // Draws one uniform when two or more events tie at the front.
  Event** Earliest() {
    if (size == 0) return nullptr;
    // A front event that no child ties with is the only candidate: no draw.
    if (size == 1 || (!EvEqual(A[0], A[1]) && (size == 2 || !EvEqual(A[0], A[2])))) return &A[0];
    return EarliestOfTie();
  }
  // Removes every event at once and clears every handle.
  void ClearEventList();

  void PrintList(std::ostream& out) const;
  // 0 when the heap order, the handles, the empty slots and the free list
  // all hold; otherwise the number of the first failed check.
  int IsValid() const;

  int getSize() const { return size; }
  int getCapacity() const { return capacity; }
  // Number of spare Event objects.
  int getNumFree() const { return NumFree; }
  // The spare event that the next Insert will use (null when none).
  const Event* nextFree() const { return NumFree > 0 ? FreeList[NumFree - 1] : nullptr; }
  // Heap position i (for inspection and tests).
  Event* at(int i) const { return A[i]; }

 private:
  void InsertOrdered(Event* e);
  void RemoveOrdered(Event** slot);
  Event** EarliestOfTie();
  void FindEquals(int i);
  int BubbleUp(int i);
  void BubbleDown(int i);
  void Swap(int i, int j);
  static void setHandle(Event* e, Event** slot) { static_cast<PAddress*>(e->action_ptr->EventPointer)->event = slot; }

  EventEarlier EvEarlier;
  EventEqual EvEqual;
  // The spare events, used last-in first-out: the top of the stack is the
  // front of the list.
  Event** FreeList;
  int NumFree;
  int capacity;
  Event** A;
  int size;
  int* Equalities;
  int EqSize;
};

#endif
