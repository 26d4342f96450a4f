#ifndef TESTS_SIMULATOR_DATARECORDS_H
#define TESTS_SIMULATOR_DATARECORDS_H

// Reads the big-endian data records that the simulator writes to the binary
// result file and sends to the manager: a 4-byte length (the whole record),
// the client id (1 byte), the experiment (2 bytes), the block count (2
// bytes), then per block the variable (2 bytes), the kind (1 byte), the
// value count (4 bytes) and the values (8 bytes each).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct DataRecord {
  std::uint32_t length = 0;
  int clientId = 0;
  int experiment = 0;
  struct Block {
    int variable = 0;
    int kind = 0;
    std::vector<double> values;
  };
  std::vector<Block> blocks;
};

inline std::uint32_t BigEndian32(const std::string& s, std::size_t at) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 1])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 2])) << 8) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 3]));
}

inline int BigEndian16(const std::string& s, std::size_t at) {
  return (static_cast<unsigned char>(s[at]) << 8) | static_cast<unsigned char>(s[at + 1]);
}

inline double BigEndianDouble(const std::string& s, std::size_t at) {
  std::uint64_t bits = (static_cast<std::uint64_t>(BigEndian32(s, at)) << 32) | BigEndian32(s, at + 4);
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// Decodes the record that starts at `at`; its length, or 0 when it is cut
// short or its blocks do not fill it exactly.
inline std::size_t DecodeDataRecord(const std::string& s, std::size_t at, DataRecord& r) {
  if (at > s.size() || s.size() - at < 9) return 0;
  r = DataRecord();
  r.length = BigEndian32(s, at);
  if (r.length < 9 || r.length > s.size() - at) return 0;
  r.clientId = static_cast<signed char>(s[at + 4]);
  r.experiment = BigEndian16(s, at + 5);
  int blocks = BigEndian16(s, at + 7);
  std::size_t end = at + r.length;
  std::size_t p = at + 9;
  for (int b = 0; b < blocks; b++) {
    if (end - p < 7) return 0;
    DataRecord::Block block;
    block.variable = BigEndian16(s, p);
    block.kind = static_cast<signed char>(s[p + 2]);
    std::uint32_t n = BigEndian32(s, p + 3);
    p += 7;
    if ((end - p) / 8 < n) return 0;
    for (std::uint32_t k = 0; k < n; k++, p += 8) block.values.push_back(BigEndianDouble(s, p));
    r.blocks.push_back(block);
  }
  return p == end ? r.length : 0;
}

#endif
