#ifndef STATEPLAN_H
#define STATEPLAN_H

#include <cstring>
#include <vector>

// Where the bytes of a saved model state go: each cell is one variable's
// storage and the position of its bytes in the saved state. A model that
// can list its cells is restored by plain copies, with the effect of its
// SetState but without the walk through the models and variables.
struct StateCell {
  char* where;
  int offset;
  int size;
};

typedef std::vector<StateCell> StateCellList;

// The cells of one model, listed once; Restore then copies the saved bytes.
class StatePlan {
 public:
  // True when every variable listed its cells and all of them lie within
  // the first `stateSize` bytes of a saved state.
  template <class Model>
  bool Build(Model* model, int stateSize) {
    Cells.clear();
    Usable = model->PlanState(Cells, 0);
    for (const StateCell& c : Cells)
      if (c.where == nullptr || c.offset < 0 || c.size < 0 || c.size > stateSize - c.offset) Usable = false;
    if (!Usable) Cells.clear();
    AllShort = true;
    for (const StateCell& c : Cells)
      if (c.size != 2) AllShort = false;
    return Usable;
  }
  bool usable() const { return Usable; }
  void Restore(const char* saved) const {
    if (AllShort) {
      // Places only (shorts): the size is not even looked at.
      for (const StateCell& c : Cells) std::memcpy(c.where, saved + c.offset, 2);
      return;
    }
    for (const StateCell& c : Cells) {
      // Places are shorts: a constant size copies without a call.
      if (c.size == 2)
        std::memcpy(c.where, saved + c.offset, 2);
      else
        std::memcpy(c.where, saved + c.offset, static_cast<size_t>(c.size));
    }
  }

 private:
  StateCellList Cells;
  bool Usable = false;
  bool AllShort = false;
};

#endif
