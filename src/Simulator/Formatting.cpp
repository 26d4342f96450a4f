#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Simulator/SimulatorClass.h"

std::string to_string(SimulatorClass::RandomNumberGeneratorType type) {
  switch (type) {
    case SimulatorClass::LAGGED_FIBONACCI:
      return "Lagged Fibonacci";
    case SimulatorClass::TAUSWORTHE:
      return "Tausworthe";
    case SimulatorClass::MERSENNE_TWISTER:
      return "Mersenne Twister";
    default:
      return "Unknown";
  }
}

std::string to_string(int value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%d", value);
  return buffer;
}

std::string to_string(unsigned int value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%u", value);
  return buffer;
}

namespace {

// Whole numbers (the counts the reward model produces) skip the general
// formatter: their ten-decimal text trimmed is always "<digits>.0".
bool FormatWholeNumber(char* str, double d, std::size_t size) {
  if (!(std::fabs(d) < 1e15) || d != std::floor(d)) return false;
  char digits[24];
  int n = 0;
  std::uint64_t v = static_cast<std::uint64_t>(std::fabs(d));
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  std::size_t needed = static_cast<std::size_t>(n) + (std::signbit(d) ? 1 : 0) + 3;  // ".0" NUL
  if (needed > size) return false;
  char* p = str;
  if (std::signbit(d)) *p++ = '-';  // -0.0 prints as "-0.0", as "%.10lf" does
  while (n > 0) *p++ = digits[--n];
  *p++ = '.';
  *p++ = '0';
  *p = '\0';
  return true;
}

}  // namespace

void RemoveTrailingZeros(char* str, double d, std::size_t size) {
  if (size == 0) return;
  if (FormatWholeNumber(str, d, size)) return;

  int written = std::snprintf(str, size, "%.10lf", d);
  if (written < 0 || static_cast<std::size_t>(written) >= size) {
    // The fixed-point text does not fit: keep every significant digit in
    // exponent form rather than cut the number short.
    std::snprintf(str, size, "%.17g", d);
    return;
  }
  char* point = std::strchr(str, '.');
  if (point == nullptr) return;  // "inf", "nan": nothing to trim
  char* end = str + written - 1;
  while (end > point + 1 && *end == '0') *end-- = '\0';
}
