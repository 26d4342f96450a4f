/*
 * Implements a set of integers used in two phases. It begins as a std::set that accepts insert and
 * find, and NoMoreModifications turns it once into a sorted array read by index and size. The
 * union holds one form at a time, and is_vec_rep tells the destructor and clear which form to
 * release.
 */
#include "BaseClasses/FastSet.h"

#include <new>

#include "BaseClasses/StandardErrors.h"
#include "Platform/Checks.h"

FastSet::FastSet() : is_vec_rep(false) {
  rep.set_rep = new (std::nothrow) std::set<int>();
  if (rep.set_rep == nullptr) MemoryAllocationError();
}

FastSet::~FastSet() {
  if (is_vec_rep)
    delete[] rep.vec_rep.vec;
  else
    delete rep.set_rep;
}

bool FastSet::insert(const int& v) {
  STD_ASSERT(!is_vec_rep, "!is_vec_rep", "FastSet", 49);
  return rep.set_rep->insert(v).second;
}

bool FastSet::find(const int& v) const {
  STD_ASSERT(!is_vec_rep, "!is_vec_rep", "FastSet", 55);
  return rep.set_rep->count(v) != 0;
}

bool FastSet::empty() const {
  STD_ASSERT(!is_vec_rep, "!is_vec_rep", "FastSet", 60);
  return rep.set_rep->empty();
}

void FastSet::NoMoreModifications() {
  STD_ASSERT(!is_vec_rep, "!is_vec_rep", "FastSet", 75);
  std::set<int>* tree = rep.set_rep;
  int n = static_cast<int>(tree->size());
  int* vec = nullptr;
  if (n > 0) {
    vec = new (std::nothrow) int[n];
    if (vec == nullptr) MemoryAllocationError();
    int i = 0;
    // std::set iterates in ascending order, so {7,2,5} becomes [2,5,7]. An empty set leaves vec
    // null with size 0.
    for (int v : *tree) vec[i++] = v;
  }
  delete tree;
  is_vec_rep = true;
  rep.vec_rep.vec = vec;
  rep.vec_rep.size = n;
}

// Clearing keeps the current form, so a frozen set stays an empty array.
void FastSet::clear() {
  if (is_vec_rep) {
    delete[] rep.vec_rep.vec;
    rep.vec_rep.vec = nullptr;
    rep.vec_rep.size = 0;
  } else {
    rep.set_rep->clear();
  }
}
