/*
 * Tests the framework's low-level helpers. It checks the templates that copy single values and
 * arrays into unaligned state buffers, the zero default and non-copyability of the global-variable
 * wrappers, and the exact text and exit code of two standard error reports. RoundTripAtEveryOffset
 * writes one value at eight offsets, reads it back, and checks that the bytes around it are
 * untouched.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include "BaseClasses/GlobalVariables.h"
#include "BaseClasses/StandardErrors.h"
#include "BaseClasses/Utility.h"

namespace {

// A state vector is an unaligned byte string: every value must survive a
// round trip at every offset and leave its neighbours alone.
template <class T>
void RoundTripAtEveryOffset(T value) {
  // Offsets 0 to 7 cover every alignment for values of up to eight bytes. A double at offset 7
  // ends at byte 14, well inside the 32-byte buffer.
  for (int offset = 0; offset < 8; offset++) {
    unsigned char buffer[32];
    std::memset(buffer, 0xA5, sizeof buffer);
    writeMemory<T>(value, buffer + offset);
    T back{};
    readMemory2<T>(buffer + offset, &back);
    EXPECT_EQ(std::memcmp(&back, &value, sizeof(T)), 0) << "offset " << offset;
    // The written bytes must equal the value's own memory, so the state vector holds host byte
    // order with no conversion.
    EXPECT_EQ(std::memcmp(buffer + offset, &value, sizeof(T)), 0) << "host byte order";
    for (int i = 0; i < 32; i++) {
      // Only bytes outside [offset, offset + sizeof(T)) must still hold the fill byte. For
      // example, a short at offset 3 may change only bytes 3 and 4.
      if (i < offset || i >= offset + static_cast<int>(sizeof(T))) {
        ASSERT_EQ(buffer[i], 0xA5) << "byte " << i << " at offset " << offset;
      }
    }
  }
}

TEST(Utility, SingleValuesAtOddOffsets) {
  for (short s : {static_cast<short>(0), static_cast<short>(1), static_cast<short>(-1),
                  std::numeric_limits<short>::min(), std::numeric_limits<short>::max(),
                  static_cast<short>(0x1234)})
    RoundTripAtEveryOffset<short>(s);
  RoundTripAtEveryOffset<bool>(true);
  RoundTripAtEveryOffset<char>('\x80');
  RoundTripAtEveryOffset<int>(-123456789);
  // -0.0f differs from 0.0f only in its sign bit, which the byte comparison sees and == would not.
  RoundTripAtEveryOffset<float>(-0.0f);
  RoundTripAtEveryOffset<double>(1.0 / 3.0);
  RoundTripAtEveryOffset<double>(std::numeric_limits<double>::denorm_min());
}

TEST(Utility, ArraysAtOddOffsetsAndEmptyCopies) {
  const double values[3] = {1.5, -2.25, 1e300};
  std::vector<unsigned char> buffer(40, 0x5A);
  writeArray<double>(values, buffer.data() + 3, 3);
  double back[3] = {0, 0, 0};
  readArray<double>(back, buffer.data() + 3, 3);
  EXPECT_EQ(std::memcmp(back, values, sizeof values), 0);
  // Three doubles at offset 3 fill bytes 3 to 26, so bytes 2 and 27 are the neighbours just
  // outside.
  EXPECT_EQ(buffer[2], 0x5A);
  EXPECT_EQ(buffer[27], 0x5A);

  std::vector<unsigned char> untouched(buffer);
  // A zero count must write nothing and read nothing, whatever the offset.
  writeArray<double>(values, buffer.data() + 1, 0);
  EXPECT_EQ(buffer, untouched);
  double one = 7.0;
  readArray<double>(&one, buffer.data(), 0);
  EXPECT_EQ(one, 7.0);
}

TEST(GlobalVariables, UnsetReadsZeroAndWrappersCannotBeCopied) {
  Float f;
  Short s;
  EXPECT_EQ(static_cast<float>(f), 0.0f);
  EXPECT_EQ(static_cast<short>(s), 0);
  // These are compile-time checks: a copyable wrapper fails the build, not the test run.
  static_assert(!std::is_copy_constructible<Float>::value, "one object per global variable");
  static_assert(!std::is_copy_assignable<Short>::value, "one object per global variable");
}

TEST(StandardErrors, SyncErrorWritesOneLine) {
  testing::internal::CaptureStderr();
  SyncError::WrongDistributionType();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "You can only synchronize actions from one type,either exponential or instantenous\n");
}

// EXPECT_EXIT runs the call in a child process. The ^ and $ anchors require the whole stderr text
// to be exactly these two lines.
TEST(StandardErrorsDeathTest, MemoryAllocationErrorExitsWithOne) {
  EXPECT_EXIT(MemoryAllocationError(), testing::ExitedWithCode(1),
              "^Insufficient Memory to allocate dynamic data structures from heap memory\n"
              "Exiting program...\n$");
}

}  // namespace
