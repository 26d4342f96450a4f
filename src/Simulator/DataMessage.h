#ifndef DATAMESSAGE_H
#define DATAMESSAGE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/FixedWidth.h"

class DataPacket;

// Network (big-endian) byte order for the manager link and the binary
// result file. Each writes the bytes at out and returns their count.
inline int PutInt32BE(char* out, std::uint32_t v) {
  out[0] = static_cast<char>((v >> 24) & 0xFF);
  out[1] = static_cast<char>((v >> 16) & 0xFF);
  out[2] = static_cast<char>((v >> 8) & 0xFF);
  out[3] = static_cast<char>(v & 0xFF);
  return 4;
}
inline int PutInt16BE(char* out, std::uint16_t v) {
  out[0] = static_cast<char>((v >> 8) & 0xFF);
  out[1] = static_cast<char>(v & 0xFF);
  return 2;
}
// IEEE 754 binary64, most significant byte first.
int PutDoubleBE(char* out, double d);

// One report as a data message: int32 total length (this field included),
// int8 client id, int16 experiment number, int16 block count, then one
// block per variable of dp holding at least one observation (int16 variable
// number, int8 kind 1, int32 count, the doubles), and the same with kind 2
// for dpsqr when given.

// Takes a message in pieces, in order.
class DataMessageSink {
 public:
  virtual void Put(const char* bytes, std::size_t n) = 0;

 protected:
  ~DataMessageSink() = default;
};

// The largest piece WriteDataMessage hands over.
constexpr std::size_t DataMessagePieceBytes = 8192;

// Gives the message to sink in pieces of at most DataMessagePieceBytes,
// converted from the packets as it goes: a report of any size costs no
// second copy of its observations. Returns the message length.
std::size_t WriteDataMessage(DataMessageSink& sink, int clientId, vulong experiment,
                             const DataPacket& dp, const DataPacket* dpsqr);

// The whole message in buf (its previous contents replaced); returns its
// length.
std::size_t EncodeDataMessage(std::vector<char>& buf, int clientId, vulong experiment,
                              const DataPacket& dp, const DataPacket* dpsqr);

#endif
