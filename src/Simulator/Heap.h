#ifndef HEAP_H
#define HEAP_H

#include <climits>
#include <new>
#include <utility>

#include "BaseClasses/StandardErrors.h"
#include "Platform/Checks.h"

// An addressable binary min-heap whose keys are named by an external index
// (the steady-state run uses the performance variable number): the least
// key and its index are found in O(1), and the key of any index can be
// changed in O(log n). Equal keys keep their positions: a key moves up only
// while strictly smaller than its parent, and going down the right child is
// taken only when strictly smaller than the left.
//
// A and InvKeyPointers have `capacity` slots and double when full;
// KeyPointers has MaxIndex entries and doubles until it covers the index
// inserted. Growth happens only while the heap is filled; ModifyKey,
// Earliest and getElement allocate nothing.
template <class Key>
class Heap {
 public:
  explicit Heap(int cap);
  ~Heap();
  Heap(const Heap&) = delete;
  Heap& operator=(const Heap&) = delete;

  // Adds `key` under `index`; the index must not be in the heap yet.
  void Insert(Key key, int index);
  // Replaces the key of an index in the heap.
  void ModifyKey(int index, Key key);
  // out = (least key, its index). The heap must not be empty.
  void Earliest(std::pair<Key, int>& out) const;
  // The key stored for an index in the heap.
  Key getElement(int index) const;

  int getSize() const { return size; }
  int getCapacity() const { return capacity; }
  int getMaxIndex() const { return MaxIndex; }
  // The key at heap position i (inspection and tests).
  Key at(int i) const { return A[i]; }
  // The index whose key sits at heap position i.
  int indexAt(int i) const { return InvKeyPointers[i]; }

 private:
  int BubbleUp(int i);
  void BubbleDown(int i);
  void Swap(int i, int j);
  void CheckIndex(int index) const {
    STD_ASSERT(index >= 0 && index < MaxIndex, "index >= 0 && index < MaxIndex", "Heap", 120);
  }

  template <class T>
  static T* NewZeroed(int n) {
    T* p = new (std::nothrow) T[n > 0 ? n : 1]();
    if (p == nullptr) MemoryAllocationError();
    return p;
  }

  int capacity;
  Key* A;
  int* KeyPointers;
  int* InvKeyPointers;
  int MaxIndex;
  int size;
};

template <class Key>
Heap<Key>::Heap(int cap)
    : capacity(cap > 0 ? cap : 0),
      A(nullptr),
      KeyPointers(nullptr),
      InvKeyPointers(nullptr),
      MaxIndex(cap > 0 ? cap : 0),
      size(0) {
  A = NewZeroed<Key>(capacity);
  KeyPointers = NewZeroed<int>(MaxIndex);
  InvKeyPointers = NewZeroed<int>(capacity);
}

template <class Key>
Heap<Key>::~Heap() {
  delete[] A;
  delete[] KeyPointers;
  delete[] InvKeyPointers;
}

template <class Key>
void Heap<Key>::Insert(Key key, int index) {
  STD_ASSERT(index >= 0, "index >= 0", "Heap", 60);
  if (size == capacity) {
    // Doubling an empty heap's capacity would leave it at 0 and the key
    // would go past the arrays: it grows to one slot instead.
    STD_ASSERT(capacity <= INT_MAX / 2, "capacity <= INT_MAX / 2", "Heap", 62);
    int grown = (capacity > 0) ? 2 * capacity : 1;
    Key* a = NewZeroed<Key>(grown);
    int* inv = NewZeroed<int>(grown);
    for (int i = 0; i < size; i++) {
      a[i] = A[i];
      inv[i] = InvKeyPointers[i];
    }
    delete[] A;
    delete[] InvKeyPointers;
    A = a;
    InvKeyPointers = inv;
    capacity = grown;
  }
  if (index >= MaxIndex) {
    // Doubling from 0 never covers an index, and doubling near the int
    // limit would wrap: both stop at the index itself.
    int grown = (MaxIndex > 0) ? MaxIndex : 1;
    while (grown <= index) grown = (grown <= INT_MAX / 2) ? 2 * grown : index + 1;
    int* kp = NewZeroed<int>(grown);
    for (int i = 0; i < MaxIndex; i++) kp[i] = KeyPointers[i];
    delete[] KeyPointers;
    KeyPointers = kp;
    MaxIndex = grown;
  }
  A[size] = key;
  KeyPointers[index] = size;
  InvKeyPointers[size] = index;
  size++;
  BubbleUp(size - 1);
}

template <class Key>
void Heap<Key>::ModifyKey(int index, Key key) {
  CheckIndex(index);
  int p = KeyPointers[index];
  STD_ASSERT(p >= 0 && p < size && InvKeyPointers[p] == index, "InvKeyPointers[p] == index", "Heap", 140);
  A[p] = key;
  if (BubbleUp(p) == p) BubbleDown(p);
}

template <class Key>
void Heap<Key>::Earliest(std::pair<Key, int>& out) const {
  STD_ASSERT(size > 0, "size > 0", "Heap", 171);
  out.first = A[0];
  out.second = InvKeyPointers[0];
}

template <class Key>
Key Heap<Key>::getElement(int index) const {
  CheckIndex(index);
  return A[KeyPointers[index]];
}

template <class Key>
int Heap<Key>::BubbleUp(int i) {
  while (i > 0) {
    int parent = (i - 1) / 2;
    if (!(A[i] < A[parent])) break;  // an equal key stays below its parent
    Swap(i, parent);
    i = parent;
  }
  return i;
}

template <class Key>
void Heap<Key>::BubbleDown(int i) {
  int child = 2 * i + 1;
  while (child < size) {
    // The left child wins ties.
    if (child + 1 < size && A[child + 1] < A[child]) child++;
    if (!(A[child] < A[i])) return;
    Swap(child, i);
    i = child;
    child = 2 * i + 1;
  }
}

template <class Key>
void Heap<Key>::Swap(int i, int j) {
  Key k = A[i];
  A[i] = A[j];
  A[j] = k;
  int ii = InvKeyPointers[i];
  int ij = InvKeyPointers[j];
  KeyPointers[ii] = j;
  KeyPointers[ij] = i;
  InvKeyPointers[i] = ij;
  InvKeyPointers[j] = ii;
}

#endif
