#ifndef FASTSET_H
#define FASTSET_H

#include <set>

#include "Platform/Checks.h"

// A set of integers built by insertion (tree form) and then frozen into a
// sorted array (array form) for fast indexed reading.
class FastSet {
 public:
  FastSet();
  ~FastSet();
  FastSet(const FastSet&) = delete;
  FastSet& operator=(const FastSet&) = delete;

  bool insert(const int& v);
  bool find(const int& v) const;
  bool empty() const;
  void NoMoreModifications();
  // Read at every firing by the reward model: kept inline, checks included.
  int& operator[](int i) {
    STD_ASSERT(is_vec_rep, "is_vec_rep", "FastSet", 65);
    return rep.vec_rep.vec[i];
  }
  int size() const {
    STD_ASSERT(is_vec_rep, "is_vec_rep", "FastSet", 70);
    return rep.vec_rep.size;
  }
  void clear();

 private:
  bool is_vec_rep;
  union Rep {
    std::set<int>* set_rep;
    struct {
      int* vec;
      int size;
    } vec_rep;
  } rep;
};

#endif
