#ifndef PADDRESS_H
#define PADDRESS_H

#include <cstddef>
#include <list>

class BaseActionClass;
class Event;

// The engine's list of actions waiting for a reactivation test. Entries are
// reached through stable iterators kept in the groups' handles, so an action
// is unlisted in constant time. Nodes that leave the list are kept on a spare
// list and reused by later insertions: once the list has held as many entries
// as it ever will, listing and unlisting allocate nothing.
class ReactivationList {
 public:
  typedef std::list<BaseActionClass*>::iterator iterator;

  ReactivationList() {}
  ReactivationList(const ReactivationList&) = delete;
  ReactivationList& operator=(const ReactivationList&) = delete;

  // Keeps n nodes ready so that the first n insertions allocate nothing.
  void reserve(std::size_t n) {
    while (Spare.size() + Active.size() < n) Spare.push_front(nullptr);
  }

  // New entries go to the front; the returned iterator stays valid until the
  // entry is erased.
  iterator push_front(BaseActionClass* action) {
    if (Spare.empty()) {
      Active.push_front(action);
    } else {
      Active.splice(Active.begin(), Spare, Spare.begin());
      Active.front() = action;
    }
    return Active.begin();
  }

  void erase(iterator it) { Spare.splice(Spare.begin(), Active, it); }
  void clear() { Spare.splice(Spare.begin(), Active); }

  iterator begin() { return Active.begin(); }
  iterator end() { return Active.end(); }
  bool empty() const { return Active.empty(); }
  std::size_t size() const { return Active.size(); }

 private:
  std::list<BaseActionClass*> Active;
  std::list<BaseActionClass*> Spare;
};

// A group's event handle: the heap slot that holds its event (null when it
// has none) and its entry on the reactivation list, valid only while
// reactIsNull is false. Only the engine reads or writes it.
class PAddress {
 public:
  Event** event;
  bool reactIsNull;
  ReactivationList::iterator react;

  PAddress() { clear(); }

  // The reactivation entry is left as it is: callers test reactIsNull first.
  void clear() {
    event = nullptr;
    reactIsNull = true;
  }
  bool isReactNull() const { return reactIsNull; }
  void setReactNull() { reactIsNull = true; }
  ReactivationList::iterator getReact() const { return react; }
  void setReact(ReactivationList::iterator it) {
    react = it;
    reactIsNull = false;
  }
};

#endif
