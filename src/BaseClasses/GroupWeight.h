#ifndef GROUPWEIGHT_H
#define GROUPWEIGHT_H

class BaseGroupClass;

// One entry of a group's weight table: the cumulative weight of this entry
// and all entries before it, and the member of this entry.
struct GroupWeight {
  double Weight;
  BaseGroupClass* AssociatedAction;
};

#endif
