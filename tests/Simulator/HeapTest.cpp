// The addressable min-heap of the steady-state run, against a reference that
// applies the same position rules on plain vectors: the least key and its
// index, where equal keys end up, growth of both arrays, and key changes in
// both directions.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Simulator/Heap.h"

namespace {

// A plain restatement of the position rules: strict less-than going up, the
// left child on ties going down.
struct Reference {
  std::vector<double> key;  // by position
  std::vector<int> index;   // by position

  void swap(int i, int j) {
    std::swap(key[i], key[j]);
    std::swap(index[i], index[j]);
  }
  int up(int i) {
    while (i > 0 && key[i] < key[(i - 1) / 2]) {
      swap(i, (i - 1) / 2);
      i = (i - 1) / 2;
    }
    return i;
  }
  void down(int i) {
    int n = static_cast<int>(key.size());
    for (int c = 2 * i + 1; c < n; c = 2 * i + 1) {
      if (c + 1 < n && key[c + 1] < key[c]) c++;
      if (!(key[c] < key[i])) return;
      swap(c, i);
      i = c;
    }
  }
  void insert(double k, int idx) {
    key.push_back(k);
    index.push_back(idx);
    up(static_cast<int>(key.size()) - 1);
  }
  void modify(int idx, double k) {
    int p = 0;
    while (index[p] != idx) p++;
    key[p] = k;
    if (up(p) == p) down(p);
  }
};

struct Op {
  char what;  // 'i' insert, 'm' modify
  int index;
  double key;
};

void ExpectSame(const Heap<double>& h, const Reference& r, const std::string& step) {
  ASSERT_EQ(h.getSize(), static_cast<int>(r.key.size())) << step;
  for (int p = 0; p < h.getSize(); p++) {
    EXPECT_EQ(h.at(p), r.key[p]) << step << ", position " << p;
    EXPECT_EQ(h.indexAt(p), r.index[p]) << step << ", position " << p;
    EXPECT_EQ(h.getElement(r.index[p]), r.key[p]) << step << ", index " << r.index[p];
  }
  std::pair<double, int> least;
  h.Earliest(least);
  EXPECT_EQ(least.first, r.key[0]) << step;
  EXPECT_EQ(least.second, r.index[0]) << step;
}

TEST(Heap, FollowsTheReferenceThroughInsertsAndKeyChanges) {
  struct Case {
    const char* name;
    int capacity;
    std::vector<Op> ops;
  };
  const Case cases[] = {
      // Equal keys: the first inserted stays on top; an equal key moved up
      // stays below its equal parent; going down the left child wins.
      {"ties", 4,
       {{'i', 0, 2}, {'i', 1, 2}, {'i', 2, 2}, {'i', 3, 1}, {'m', 3, 2}, {'m', 0, 3}, {'m', 1, 3}}},
      // A key grown past two equal children sinks to the left: the left
      // child rises.
      {"equal children below a larger key", 3, {{'i', 0, 1}, {'i', 1, 2}, {'i', 2, 2}, {'m', 0, 3}}},
      // The boundaries of batch sizes 1 and 2 moving on: the smaller index
      // is found first only while it sits higher.
      {"two batch sizes", 2,
       {{'i', 0, 1}, {'i', 1, 2}, {'m', 0, 2}, {'m', 0, 3}, {'m', 1, 4}, {'m', 0, 4}, {'m', 0, 5}}},
      // Capacity 1 doubles to 2, 4 and 8; indices up to 40 grow KeyPointers.
      {"growth", 1,
       {{'i', 7, 5}, {'i', 3, 4}, {'i', 40, 9}, {'i', 0, 1}, {'i', 12, 3}, {'i', 5, 8}, {'i', 9, 0},
        {'m', 9, 10}, {'m', 40, -1}, {'m', 3, 4}}},
      // A heap made empty grows to one slot, then doubles.
      {"capacity 0", 0, {{'i', 2, 3}, {'i', 0, 1}, {'i', 1, 2}}},
      {"keys up and down", 6,
       {{'i', 0, 10}, {'i', 1, 20}, {'i', 2, 30}, {'i', 3, 40}, {'i', 4, 50}, {'i', 5, 60},
        {'m', 5, 5}, {'m', 5, 70}, {'m', 0, 35}, {'m', 2, 1}, {'m', 3, 40}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Heap<double> h(c.capacity);
    Reference r;
    int step = 0;
    for (const Op& op : c.ops) {
      if (op.what == 'i') {
        h.Insert(op.key, op.index);
        r.insert(op.key, op.index);
      } else {
        h.ModifyKey(op.index, op.key);
        r.modify(op.index, op.key);
      }
      ExpectSame(h, r, "step " + std::to_string(step++));
    }
  }
}

TEST(Heap, BothArraysGrowByDoubling) {
  Heap<int> h(2);
  EXPECT_EQ(h.getCapacity(), 2);
  EXPECT_EQ(h.getMaxIndex(), 2);
  h.Insert(5, 0);
  h.Insert(4, 1);
  h.Insert(3, 2);  // full: A and InvKeyPointers double; index 2 doubles KeyPointers
  EXPECT_EQ(h.getCapacity(), 4);
  EXPECT_EQ(h.getMaxIndex(), 4);
  h.Insert(2, 17);  // KeyPointers doubles until it exceeds 17
  EXPECT_EQ(h.getCapacity(), 4);
  EXPECT_EQ(h.getMaxIndex(), 32);
  h.Insert(1, 3);
  EXPECT_EQ(h.getCapacity(), 8);
  std::pair<int, int> least;
  h.Earliest(least);
  EXPECT_EQ(least, std::make_pair(1, 3));
  EXPECT_EQ(h.getElement(17), 2);
  EXPECT_EQ(h.getElement(0), 5);
}

TEST(HeapDeathTest, TheLeastOfAnEmptyHeapFailsItsAssertion) {
  Heap<int> h(3);
  std::pair<int, int> least;
  EXPECT_DEATH(h.Earliest(least), "Assertion failed: size > 0, file Heap, line 171");
}

}  // namespace
