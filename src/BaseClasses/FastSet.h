#ifndef FASTSET_H
#define FASTSET_H

#include <set>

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
  int& operator[](int i);
  int size() const;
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
