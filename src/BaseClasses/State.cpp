#include "BaseClasses/State.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "BaseClasses/StandardErrors.h"
#include "Platform/Checks.h"

const int primes[256] = {
       2,    3,    5,    7,   11,   13,   17,   19,   23,   29,   31,   37,   41,   43,   47,   53,
      59,   61,   67,   71,   73,   79,   83,   89,   97,  101,  103,  107,  109,  113,  127,  131,
     137,  139,  149,  151,  157,  163,  167,  173,  179,  181,  191,  193,  197,  199,  211,  223,
     227,  229,  233,  239,  241,  251,  257,  263,  269,  271,  277,  281,  283,  293,  307,  311,
     313,  317,  331,  337,  347,  349,  353,  359,  367,  373,  379,  383,  389,  397,  401,  409,
     419,  421,  431,  433,  439,  443,  449,  457,  461,  463,  467,  479,  487,  491,  499,  503,
     509,  521,  523,  541,  547,  557,  563,  569,  571,  577,  587,  593,  599,  601,  607,  613,
     617,  619,  631,  641,  643,  647,  653,  659,  661,  673,  677,  683,  691,  701,  709,  719,
     727,  733,  739,  743,  751,  757,  761,  769,  773,  787,  797,  809,  811,  821,  823,  827,
     829,  839,  853,  857,  859,  863,  877,  881,  883,  887,  907,  911,  919,  929,  937,  941,
     947,  953,  967,  971,  977,  983,  991,  997, 1009, 1013, 1019, 1021, 1031, 1033, 1039, 1049,
    1051, 1061, 1063, 1069, 1087, 1091, 1093, 1097, 1103, 1109, 1117, 1123, 1129, 1151, 1153, 1163,
    1171, 1181, 1187, 1193, 1201, 1213, 1217, 1223, 1229, 1231, 1237, 1249, 1259, 1277, 1279, 1283,
    1289, 1291, 1297, 1301, 1303, 1307, 1319, 1321, 1327, 1361, 1367, 1373, 1381, 1399, 1409, 1423,
    1427, 1429, 1433, 1439, 1447, 1451, 1453, 1459, 1471, 1481, 1483, 1487, 1489, 1493, 1499, 1511,
    1523, 1531, 1543, 1549, 1553, 1559, 1567, 1571, 1579, 1583, 1597, 1601, 1607, 1609, 1613, 1619,
};

int State::hash() { return 1; }

int State::compare(const State&) const { return 1; }

State::~State() {}

int SnapshotHash(const char* bytes, int size) {
  // Unsigned arithmetic wraps without overflow; the result is the same bit
  // pattern as a wrapping signed 32-bit sum.
  std::uint32_t sum = 0;
  for (int i = 0; i < size; i++) {
    std::int32_t byte = static_cast<signed char>(bytes[i]);
    sum += static_cast<std::uint32_t>(byte) * static_cast<std::uint32_t>(primes[i % 256]);
  }
  return static_cast<int>(static_cast<std::int32_t>(sum));
}

int SnapshotCompare(const char* a, const char* b, int size) {
  if (size <= 0) return 0;
  int c = std::memcmp(a, b, static_cast<size_t>(size));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int SnapshotCompare(const char* a, int aSize, const char* b, int bSize) {
  int c = SnapshotCompare(a, b, aSize < bSize ? aSize : bSize);
  if (c != 0) return c;
  return aSize < bSize ? -1 : (aSize > bSize ? 1 : 0);
}

void SnapshotAssign(char* to, int size, const char* from, int fromSize, const char* file,
                    int line) {
  STD_ASSERT(from != nullptr && size == fromSize, "size == _localS->size", file, line);
  if (size > 0) std::memcpy(to, from, static_cast<size_t>(size));
}

void SnapshotPrint(const char* bytes, int size) {
  for (int i = 0; i < size; i++) std::printf("%5d", static_cast<int>(static_cast<signed char>(bytes[i])));
  std::printf("\n");
}

int SnapshotWrite(FILE* f, const char* bytes, int size) {
  std::int32_t recordSize = size;
  if (std::fwrite(&recordSize, sizeof recordSize, 1, f) != 1) return 1;
  if (size > 0 && std::fwrite(bytes, 1, static_cast<size_t>(size), f) != static_cast<size_t>(size))
    return 1;
  return 0;
}

int SnapshotRead(FILE* f, char* bytes, int size) {
  std::int32_t recordSize = 0;
  if (std::fread(&recordSize, sizeof recordSize, 1, f) != 1) return 1;
  // A record of another size belongs to another model: never read it into
  // this buffer.
  if (recordSize != size) return 1;
  if (size <= 0) return 0;
  // Read into scratch first so that a short read leaves the snapshot intact.
  char* scratch = new (std::nothrow) char[static_cast<size_t>(size)];
  if (scratch == nullptr) MemoryAllocationError();
  size_t got = std::fread(scratch, 1, static_cast<size_t>(size), f);
  if (got == static_cast<size_t>(size)) std::memcpy(bytes, scratch, static_cast<size_t>(size));
  delete[] scratch;
  return got == static_cast<size_t>(size) ? 0 : 1;
}
