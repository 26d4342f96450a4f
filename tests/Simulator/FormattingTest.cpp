#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "BaseClasses/BaseActionClass.h"
#include "Simulator/SimulatorClass.h"

namespace {

std::string Format(double d, std::size_t size = TRAILING_ZEROS_BUFFER_SIZE) {
  std::vector<char> buffer(size, '#');
  RemoveTrailingZeros(buffer.data(), d, size);
  return std::string(buffer.data());
}

// The CSV text by its definition: ten decimals, then trailing zeros cut
// while a digit would remain after the point.
std::string Reference(double d) {
  char text[512];
  std::snprintf(text, sizeof text, "%.10lf", d);
  std::string s = text;
  std::string::size_type point = s.find('.');
  while (point != std::string::npos && s.size() > point + 2 && s.back() == '0') s.pop_back();
  return s;
}

TEST(RemoveTrailingZeros, Table) {
  struct Row {
    double value;
    const char* text;
  } rows[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {3.0, "3.0"},
      {2.5, "2.5"},
      {-1.5, "-1.5"},
      {0.125, "0.125"},
      {2.5e-11, "0.0"},
      {-2.5e-11, "-0.0"},
      {1e-10, "0.0000000001"},
      {0.1, "0.1"},
      {1.0 / 3.0, "0.3333333333"},
      {0.99999999999, "1.0"},
      {10.0, "10.0"},
      {100.5, "100.5"},
      {56.0, "56.0"},
      {1e15, "1000000000000000.0"},
      {9007199254740992.0, "9007199254740992.0"},
      {-123456789.0, "-123456789.0"},
      {123456789.987654321, "123456789.9876543283"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(Format(row.value), row.text);
  }
}

// Whole numbers take a shortcut; it must give exactly the defined text.
TEST(RemoveTrailingZeros, AgreesWithItsDefinitionOverManyValues) {
  std::mt19937_64 random(12345);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < 20000; i++) {
    double magnitude = std::pow(10.0, static_cast<int>(unit(random) * 40) - 15);
    double d = (unit(random) - 0.5) * magnitude;
    if (i % 2 == 0) d = std::round(d);
    if (i % 7 == 0) d = std::nextafter(std::round(d), 1e300);
    ASSERT_EQ(Format(d), Reference(d)) << d;
  }
}

TEST(RemoveTrailingZeros, NeverOverrunsTheBuffer) {
  // 1e115 still fits in 127 characters; above it the fixed-point text would
  // not, and the value is written in exponent form instead of being cut.
  EXPECT_EQ(Format(1e115), Reference(1e115));
  EXPECT_EQ(Format(1e115).size(), 118u);  // 116 digits and ".0"
  EXPECT_EQ(Format(1e116), "1e+116");
  EXPECT_EQ(Format(std::numeric_limits<double>::max()), "1.7976931348623157e+308");
  EXPECT_EQ(Format(-1e308), "-1e+308");
  EXPECT_EQ(Format(std::numeric_limits<double>::infinity()), "inf");
  // A small buffer gets a terminated text that fits.
  for (std::size_t size : {1u, 2u, 3u, 4u, 8u}) {
    SCOPED_TRACE(size);
    std::string text = Format(-12345.678, size);
    EXPECT_LT(text.size(), size);
  }
  EXPECT_EQ(Format(2.5, 4), "2.5");
}

TEST(GeneratorNames, EachKindAndUnknown) {
  EXPECT_EQ(to_string(SimulatorClass::LAGGED_FIBONACCI), "Lagged Fibonacci");
  EXPECT_EQ(to_string(SimulatorClass::TAUSWORTHE), "Tausworthe");
  EXPECT_EQ(to_string(SimulatorClass::MERSENNE_TWISTER), "Mersenne Twister");
  EXPECT_EQ(to_string(SimulatorClass::MAX_NUM_GENERATORS), "Unknown");
  EXPECT_EQ(to_string(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(to_string(4294967295u), "4294967295");
}

TEST(InvalidDistParamsDeathTest, OneLineNamingTheActionThenStatusOne) {
  BaseActionClass action("READ_FROM_case1", 0, Exponential, RaceEnabled, 0, 0, false);
  // The blank after the comma comes from the thrown text.
  EXPECT_EXIT(HandleInvalidDistParams(&action, "INVALID_DIST_PARAMS: rate is non-positive"),
              testing::ExitedWithCode(1),
              "^FATAL ERROR: In action READ_FROM_case1, rate is non-positive\n$");
  // Only the first occurrence of the prefix is removed, wherever it stands.
  EXPECT_EXIT(HandleInvalidDistParams(&action, "x INVALID_DIST_PARAMS:INVALID_DIST_PARAMS:"),
              testing::ExitedWithCode(1),
              "^FATAL ERROR: In action READ_FROM_case1,x INVALID_DIST_PARAMS:\n$");
  // A text from anywhere but a sampler is an internal error.
  EXPECT_DEATH(HandleInvalidDistParams(&action, "bad_alloc"),
               "^Assertion failed: false, file SimulatorClass, line 1446\n$");
}

}  // namespace
