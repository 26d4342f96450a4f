#ifndef LIST_H
#define LIST_H

#include <iostream>
#include <new>
#include <unordered_set>

#include "BaseClasses/StandardErrors.h"
#include "Platform/Checks.h"

// Array list of object pointers: never holds a pointer twice, capacity 10
// unless given, doubles when full, removal moves the last item into the gap.
// The list owns its array, never the objects. A long list also keeps a set
// of its items, so that the duplicate test of every append does not walk
// it: building a list of n items costs about n steps, not n * n.
template <class T>
class List {
 public:
  List() : TheList(nullptr), NumItems(0), ArraySize(0) { allocate(10); }
  explicit List(int n) : TheList(nullptr), NumItems(0), ArraySize(0) { allocate(n); }
  ~List() {
    delete[] TheList;
    delete Members;
  }

  // A list owns its array: copying it would free the array twice.
  List(const List&) = delete;
  List& operator=(const List&) = delete;

  int getNumItems() const { return NumItems; }
  T** getList() { return TheList; }

  void append(T* item) {
    if (NumItems >= ArraySize) {
      VARNEX_CHECK(NumItems == ArraySize, "../List", 105);
      increaseArraySize(2 * ArraySize);
    }
    insertItem(item);
  }

  void append(List<T>* other) {
    int otherCount = other->getNumItems();
    if (NumItems + otherCount > ArraySize) increaseArraySize(2 * (NumItems + otherCount));
    for (int i = 0; i < otherCount; i++) insertItem(other->getItem(i));
  }

  void append(T** items, int n) {
    for (int i = 0; i < n; i++) append(items[i]);
  }

  T* getItem(int i) const {
    VARNEX_CHECK(i >= 0, "../List", 122);
    VARNEX_CHECK(i < NumItems, "../List", 123);
    VARNEX_CHECK(NumItems > 0, "../List", 124);
    VARNEX_CHECK(TheList != nullptr, "../List", 127);
    VARNEX_CHECK(TheList[i] != nullptr, "../List", 128);
    return TheList[i];
  }

  T* operator[](int i) const { return TheList[i]; }

  void clearList() {
    NumItems = 0;
    if (Members != nullptr) Members->clear();
  }

  void replaceItem(T* oldItem, T* newItem) {
    if (oldItem == newItem) return;  // nothing to replace; never remove the item itself
    int oldPos = -1;
    bool newHeld = false;
    for (int i = 0; i < NumItems && (oldPos < 0 || !newHeld); i++) {
      if (TheList[i] == oldItem) oldPos = i;
      if (TheList[i] == newItem) newHeld = true;
    }
    if (oldPos < 0) return;
    if (newHeld) {
      remove(oldItem);
    } else {
      TheList[oldPos] = newItem;
      if (Members != nullptr) {
        Members->erase(oldItem);
        Members->insert(newItem);
      }
    }
  }

  bool contains(const T* item) const {
    if (Members != nullptr) return Members->count(item) != 0;
    for (int i = 0; i < NumItems; i++)
      if (TheList[i] == item) return true;
    return false;
  }

  void remove(T* item) {
    if (Members != nullptr && Members->count(item) == 0) return;
    for (int i = 0; i < NumItems; i++) {
      if (TheList[i] == item) {
        TheList[i] = TheList[NumItems - 1];
        TheList[NumItems - 1] = nullptr;
        NumItems--;
        if (Members != nullptr) Members->erase(item);
        return;
      }
    }
  }

  void removeSetOfItems(const List<T>& set) {
    int kept = 0;
    for (int i = 0; i < NumItems; i++) {
      if (!set.contains(TheList[i]))
        TheList[kept++] = TheList[i];
      else if (Members != nullptr)
        Members->erase(TheList[i]);
    }
    for (int i = kept; i < NumItems; i++) TheList[i] = nullptr;
    NumItems = kept;
  }

  void printList() const {
    if (NumItems == 0) {
      std::cout << "No items in the list" << std::endl;
      return;
    }
    for (int i = 0; i < NumItems; i++)
      std::cout << "[" << i << "] " << static_cast<const void*>(TheList[i]) << std::endl;
  }

 protected:
  T** TheList;
  int NumItems;
  int ArraySize;

  void insertItem(T* item) {
    if (contains(item)) return;
    VARNEX_CHECK(NumItems < ArraySize, "../List", 151);
    TheList[NumItems++] = item;
    if (Members != nullptr) {
      Members->insert(item);
    } else if (NumItems > SetFrom) {
      Members = new std::unordered_set<const T*>(TheList, TheList + NumItems);
    }
  }

  void increaseArraySize(int n) {
    VARNEX_CHECK(n > ArraySize, "../List", 165);
    T** grown = new (std::nothrow) T*[n]();  // the slots past the items start null
    if (grown == nullptr) {
      std::cerr << "!! Crtical error in " << "List<C>::append(List*)"
                << " do to insufficient memory...exiting" << std::endl;
      MemoryAllocationError();
    }
    for (int i = 0; i < NumItems; i++) grown[i] = TheList[i];
    delete[] TheList;
    TheList = grown;
    ArraySize = n;
  }

 private:
  // Lists up to this length are searched; longer ones keep Members.
  static constexpr int SetFrom = 32;
  std::unordered_set<const T*>* Members = nullptr;

  void allocate(int n) {
    if (n <= 0) return;  // capacity 0: the first append fails its growth check
    TheList = new (std::nothrow) T*[n];
    if (TheList == nullptr) MemoryAllocationError();
    for (int i = 0; i < n; i++) TheList[i] = nullptr;
    ArraySize = n;
  }
};

#endif
