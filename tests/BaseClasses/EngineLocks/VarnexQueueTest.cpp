#include <gtest/gtest.h>

#include <vector>

#include "BaseClasses/VarnexQueue.h"

namespace {
std::vector<int> Drain(VarnexQueue<int*>& q) {
  std::vector<int> out;
  while (int* p = q.Pop()) out.push_back(*p);
  return out;
}
}  // namespace

TEST(VarnexQueue, FullAndEmptyAtEqualIndicesAcrossWrapArounds) {
  int items[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  VarnexQueue<int*> q(3);
  EXPECT_EQ(q.GetCount(), 0);
  EXPECT_EQ(q.Pop(), nullptr);

  // Fill: the end index wraps to 0, the front is still 0, so it is full.
  q.Push(&items[0]);
  q.Push(&items[1]);
  q.Push(&items[2]);
  EXPECT_EQ(q.GetCount(), 3);
  q.Push(&items[3]);  // dropped
  EXPECT_EQ(q.GetCount(), 3);

  // Front 1, end 0: the end is below the front.
  EXPECT_EQ(*q.Pop(), 0);
  EXPECT_EQ(q.GetCount(), 2);
  q.Push(&items[4]);  // end 1 == front 1 again: full
  EXPECT_EQ(q.GetCount(), 3);
  q.Push(&items[5]);  // dropped
  EXPECT_EQ(Drain(q), (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(q.GetCount(), 0);

  // Several more laps, one item in flight, then two.
  for (int lap = 0; lap < 7; lap++) {
    q.Push(&items[lap]);
    EXPECT_EQ(q.GetCount(), 1);
    EXPECT_EQ(*q.Pop(), lap);
    EXPECT_EQ(q.GetCount(), 0);
    EXPECT_EQ(q.Pop(), nullptr);
  }
  for (int lap = 0; lap < 5; lap++) {
    q.Push(&items[lap]);
    q.Push(&items[lap + 1]);
    EXPECT_EQ(q.GetCount(), 2);
    EXPECT_EQ(Drain(q), (std::vector<int>{lap, lap + 1}));
  }
}

TEST(VarnexQueue, CapacityOneAndZero) {
  int a = 1, b = 2;
  VarnexQueue<int*> one(1);
  one.Push(&a);
  one.Push(&b);
  EXPECT_EQ(one.GetCount(), 1);
  EXPECT_EQ(one.Pop(), &a);
  EXPECT_EQ(one.Pop(), nullptr);
  one.Push(&b);
  EXPECT_EQ(one.Pop(), &b);

  VarnexQueue<int*> none(0);
  none.Push(&a);
  EXPECT_EQ(none.GetCount(), 0);
  EXPECT_EQ(none.Pop(), nullptr);
}

TEST(VarnexQueue, TakesItsOwnNumberedLock) {
  VarnexQueue<int*> unused(50);
  VarnexQueue<int*> output(50);
  VarnexMutex next;
  EXPECT_STREQ(next.GetName(), "mutex3");
}
