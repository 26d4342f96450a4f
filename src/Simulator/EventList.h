#ifndef EVENTLIST_H
#define EVENTLIST_H

#include <iosfwd>

#include "Simulator/Event.h"

class BaseActionClass;

// Earlier time first; at equal times the higher rank first. A NaN time is
// never earlier than anything.
struct EventEarlier {
  bool operator()(const Event* e1, const Event* e2) const;
};

// Same time and same rank: the events tie for the front of the list.
struct EventEqual {
  bool operator()(const Event* e1, const Event* e2) const;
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
  void Insert(Event* e);
  // Removes the event held in that slot and empties its group's handle.
  void Remove(Event** slot);
  // Remove of the event of the given PAddress.
  void Remove(void* handle);
  // Restores the heap order after the caller changed the event's exec_time.
  void ModifyKey(Event** slot);
  // The slot of the event that fires next, or null when the list is empty.
  // Draws one uniform when two or more events tie at the front.
  Event** Earliest();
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
  void FindEquals(int i);
  int BubbleUp(int i);
  void BubbleDown(int i);
  void Swap(int i, int j);
  void setHandle(Event* e, Event** slot);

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
