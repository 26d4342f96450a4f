#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "BaseClasses/State.h"

TEST(Primes, FirstTwoHundredFiftySixAscending) {
  EXPECT_EQ(primes[0], 2);
  EXPECT_EQ(primes[1], 3);
  EXPECT_EQ(primes[255], 1619);
  for (int i = 0; i < 256; i++) {
    if (i > 0) {
      EXPECT_LT(primes[i - 1], primes[i]);
    }
    for (int d = 2; d * d <= primes[i]; d++) EXPECT_NE(primes[i] % d, 0) << primes[i];
  }
}

TEST(SnapshotHash, Examples) {
  EXPECT_EQ(SnapshotHash(nullptr, 0), 0);
  const char two[] = {1, static_cast<char>(0xFF)};
  EXPECT_EQ(SnapshotHash(two, 2), -1);  // 1*2 + (-1)*3

  std::vector<char> image(257, 0);
  image[256] = 1;  // weighted by primes[0] again
  EXPECT_EQ(SnapshotHash(image.data(), 257), 2);
}

TEST(SnapshotHash, WrapsInThirtyTwoBits) {
  // 2^16 bytes of 127 sum to far more than 2^31: the result is the sum
  // reduced modulo 2^32 and read as signed.
  std::vector<char> image(1 << 16, 127);
  std::uint32_t expected = 0;
  for (size_t i = 0; i < image.size(); i++)
    expected += 127u * static_cast<std::uint32_t>(primes[i % 256]);
  EXPECT_EQ(SnapshotHash(image.data(), static_cast<int>(image.size())),
            static_cast<std::int32_t>(expected));
}

TEST(SnapshotRecord, RoundTripAndFaults) {
  const char bytes[] = {1, 0, 44, 1, -3};
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(SnapshotWrite(f, bytes, 5), 0);
  std::rewind(f);
  char back[5] = {};
  EXPECT_EQ(SnapshotRead(f, back, 5), 0);
  EXPECT_EQ(SnapshotCompare(bytes, back, 5), 0);

  // A record of another size is refused and the buffer keeps its bytes.
  std::rewind(f);
  char other[4] = {9, 9, 9, 9};
  EXPECT_EQ(SnapshotRead(f, other, 4), 1);
  EXPECT_EQ(other[0], 9);
  EXPECT_EQ(other[3], 9);
  std::fclose(f);

  // A truncated record is a short read; the buffer keeps its bytes.
  f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  std::int32_t size = 5;
  std::fwrite(&size, sizeof size, 1, f);
  std::fwrite(bytes, 1, 3, f);
  std::rewind(f);
  char partial[5] = {7, 7, 7, 7, 7};
  EXPECT_EQ(SnapshotRead(f, partial, 5), 1);
  EXPECT_EQ(partial[0], 7);
  std::fclose(f);

  // An empty file has no size field.
  f = std::tmpfile();
  EXPECT_EQ(SnapshotRead(f, partial, 5), 1);
  std::fclose(f);
}

TEST(SnapshotRecord, ShortWriteIsReported) {
  FILE* f = std::fopen("/dev/full", "w");
  if (f == nullptr) GTEST_SKIP() << "no /dev/full";
  std::setvbuf(f, nullptr, _IONBF, 0);
  const char bytes[] = {1, 2};
  EXPECT_EQ(SnapshotWrite(f, bytes, 2), 1);
  std::fclose(f);
}

TEST(SnapshotCompare, SignOfFirstDifferenceAsUnsignedBytes) {
  const char a[] = {1, 2, 3};
  const char b[] = {1, static_cast<char>(0x80), 0};
  EXPECT_LT(SnapshotCompare(a, b, 3), 0);  // 2 < 0x80 unsigned
  EXPECT_GT(SnapshotCompare(b, a, 3), 0);
  EXPECT_EQ(SnapshotCompare(a, b, 1), 0);
}

TEST(SnapshotPrint, SignedFiveWideFields) {
  const char bytes[] = {1, -1, 100};
  testing::internal::CaptureStdout();
  SnapshotPrint(bytes, 3);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "    1   -1  100\n");
}
