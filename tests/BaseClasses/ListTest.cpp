/*
 * Tests List and FastSet. List is a pointer list that holds each item at most once, grows by
 * doubling, removes by moving its last item into the gap, and answers membership from a set once
 * the list is long. FastSet is an integer set that is filled first and then frozen into a sorted
 * array. A seeded random run checks List against a vector doing the same operations by hand, and
 * death tests pin the messages of the bound and form checks.
 */
#include <gtest/gtest.h>

#include <vector>

#include "BaseClasses/FastSet.h"
#include "BaseClasses/List.h"

namespace {
struct Item {
  int tag;
};

// The tags are copied in list order so that a whole list compares with one EXPECT_EQ.
std::vector<int> tags(List<Item>& l) {
  std::vector<int> out;
  for (int i = 0; i < l.getNumItems(); i++) out.push_back(l[i]->tag);
  return out;
}

// Capacity exposes the protected ArraySize.
struct Capacity : List<Item> {
  using List<Item>::List;
  int capacity() const { return ArraySize; }
};
}  // namespace

TEST(List, AppendSkipsDuplicatesAndDoublesWhenFull) {
  Item items[25];
  Capacity l;
  for (int i = 0; i < 10; i++) l.append(&items[i]);
  EXPECT_EQ(l.capacity(), 10);
  l.append(&items[0]);  // duplicate into a full list: grows anyway, holds once
  EXPECT_EQ(l.capacity(), 20);
  EXPECT_EQ(l.getNumItems(), 10);
  // Eleven more items make 21, past a capacity of 20, so the capacity doubles to 40.
  for (int i = 10; i < 21; i++) l.append(&items[i]);
  EXPECT_EQ(l.capacity(), 40);
  EXPECT_EQ(l.getNumItems(), 21);
}

TEST(List, RemoveMovesTheLastItemIntoTheGapAndReplaceKeepsTheSlot) {
  Item a{1}, b{2}, c{3}, d{4}, e{5};
  struct Case {
    const char* what;
    std::vector<Item*> start;
    int op;  // 0 remove(x), 1 replace(x, y)
    Item* x;
    Item* y;
    std::vector<int> expect;
  };
  // Removing b from a,b,c,d moves d into b's slot, giving 1,4,3. Replacing b by c when c is
  // already held removes b the same way, giving 1,3.
  std::vector<Case> cases = {
      {"remove middle moves last into gap", {&a, &b, &c, &d}, 0, &b, nullptr, {1, 4, 3}},
      {"remove missing is a no-op", {&a, &b}, 0, &c, nullptr, {1, 2}},
      {"replace keeps the slot", {&a, &b, &c}, 1, &b, &e, {1, 5, 3}},
      {"replace by held item removes old", {&a, &b, &c}, 1, &b, &c, {1, 3}},
      {"replace of item not held", {&a, &b, &c}, 1, &d, &e, {1, 2, 3}},
      {"replace by itself", {&a, &b, &c}, 1, &b, &b, {1, 2, 3}},
  };
  for (auto& k : cases) {
    List<Item> l;
    for (Item* it : k.start) l.append(it);
    if (k.op == 0)
      l.remove(k.x);
    else
      l.replaceItem(k.x, k.y);
    EXPECT_EQ(tags(l), k.expect) << k.what;
  }
}

TEST(List, AppendListSkipsHeldItemsAndSelfAppendIsHarmless) {
  Item a{1}, b{2}, c{3};
  List<Item> l, other, empty;
  l.append(&a);
  l.append(&b);
  other.append(&b);
  other.append(&c);
  l.append(&other);
  l.append(&empty);
  // other adds only c, the empty list adds nothing, and appending the list to itself adds nothing.
  l.append(&l);
  EXPECT_EQ(tags(l), (std::vector<int>{1, 2, 3}));
}

// Long lists answer membership from a set of their items; every operation
// must keep the order and the no-duplicate rule of a plain walk. A random
// mix of operations on lists that grow past and shrink below that length,
// against a vector doing the same by hand.
TEST(List, LongListsBehaveAsShortOnes) {
  Item items[200];
  std::vector<Item*> model;
  auto find = [&model](Item* it) {
    for (size_t i = 0; i < model.size(); i++)
      if (model[i] == it) return static_cast<int>(i);
    return -1;
  };
  List<Item> l;
  // A fixed seed makes all 20000 steps the same on every run. The high bits are used because the
  // low bits of this generator repeat quickly.
  unsigned seed = 12345;
  auto next = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int step = 0; step < 20000; step++) {
    Item* a = &items[next(200)];
    Item* b = &items[next(200)];
    // Choice 0 removes, 1 replaces, 2 clears in one of 50 tries, and 3 to 11 append. Appends
    // dominate, so the list grows long and is emptied now and then.
    switch (next(12)) {
      case 0:
        l.remove(a);
        if (find(a) >= 0) {
          model[find(a)] = model.back();
          model.pop_back();
        }
        break;
      case 1:
        l.replaceItem(a, b);
        // The model does nothing when a equals b or a is absent. When b is already held, a's slot
        // is filled by the last item; otherwise b takes a's slot.
        if (a != b && find(a) >= 0) {
          if (find(b) >= 0) {
            model[find(a)] = model.back();
            model.pop_back();
          } else {
            model[find(a)] = b;
          }
        }
        break;
      case 2:
        if (next(50) == 0) {
          l.clearList();
          model.clear();
        }
        break;
      default:
        l.append(a);
        if (find(a) < 0) model.push_back(a);
        break;
    }
    ASSERT_EQ(l.getNumItems(), static_cast<int>(model.size())) << "step " << step;
    // Every position is compared at every step, so order is checked as well as size.
    for (size_t i = 0; i < model.size(); i++) ASSERT_EQ(l[static_cast<int>(i)], model[i]) << "step " << step;
    ASSERT_EQ(l.contains(a), find(a) >= 0);
    ASSERT_EQ(l.contains(b), find(b) >= 0);
  }
  // Removing a set from a long list keeps the others in order.
  List<Item> big;
  List<Item> odd;
  for (int i = 0; i < 100; i++) big.append(&items[i]);
  for (int i = 1; i < 100; i += 2) odd.append(&items[i]);
  // Removing the 50 odd items leaves the even ones in order, with big[i] equal to items[2i].
  big.removeSetOfItems(odd);
  ASSERT_EQ(big.getNumItems(), 50);
  for (int i = 0; i < 50; i++) EXPECT_EQ(big[i], &items[2 * i]);
  EXPECT_FALSE(big.contains(&items[1]));
  // The removed item is appended at the end again, so the membership set no longer held it.
  big.append(&items[1]);
  EXPECT_EQ(big[50], &items[1]);
}

TEST(ListDeath, GetItemChecksReportTheirLine) {
  List<Item> l;
  EXPECT_DEATH(l.getItem(0), "!! Assertion failed in file \\.\\./List, line 123");
  EXPECT_DEATH(l.getItem(-1), "!! Assertion failed in file \\.\\./List, line 122");
  Item a{1};
  // A list constructed with capacity zero does not grow on append; its check aborts instead.
  List<Item> zero(0);
  EXPECT_DEATH(zero.append(&a), "!! Assertion failed in file \\.\\./List, line 165");
}

TEST(FastSet, FreezesIntoSortedArray) {
  FastSet s;
  EXPECT_TRUE(s.insert(5));
  EXPECT_TRUE(s.insert(1));
  // Inserting a duplicate returns false and adds nothing.
  EXPECT_FALSE(s.insert(5));
  EXPECT_TRUE(s.insert(3));
  // Freezing sorts the insertions 5, 1, 3 into 1, 3, 5.
  s.NoMoreModifications();
  ASSERT_EQ(s.size(), 3);
  EXPECT_EQ(s[0], 1);
  EXPECT_EQ(s[1], 3);
  EXPECT_EQ(s[2], 5);
  s.clear();
  EXPECT_EQ(s.size(), 0);

  FastSet none;
  none.NoMoreModifications();
  EXPECT_EQ(none.size(), 0);
}

TEST(FastSetDeath, WrongFormAborts) {
  FastSet s;
  // size needs the frozen form, and insert needs the unfrozen one.
  EXPECT_DEATH(s.size(), "Assertion failed: is_vec_rep, file FastSet, line 70");
  s.NoMoreModifications();
  EXPECT_DEATH(s.insert(1), "Assertion failed: !is_vec_rep, file FastSet, line 49");
}
