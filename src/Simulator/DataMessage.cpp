#include "Simulator/DataMessage.h"

#include <cstring>

#include "Simulator/DataPacket.h"

int PutDoubleBE(char* out, double d) {
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  for (int i = 7; i >= 0; i--) {
    out[i] = static_cast<char>(bits & 0xFF);
    bits >>= 8;
  }
  return 8;
}

namespace {

const std::size_t HeaderBytes = 9;  // length, client id, experiment, blocks
const std::size_t BlockBytes = 7;   // variable, kind, count

void Count(const DataPacket* dp, std::size_t& blocks, std::size_t& values) {
  if (dp == nullptr) return;
  for (int i = 0; i < dp->GetNumPV(); i++) {
    int n = dp->GetNumObs(i);
    if (n > 0) {
      blocks++;
      values += static_cast<std::size_t>(n);
    }
  }
}

char* PutBlocks(char* p, const DataPacket* dp, char kind) {
  if (dp == nullptr) return p;
  for (int i = 0; i < dp->GetNumPV(); i++) {
    int n = dp->GetNumObs(i);
    if (n <= 0) continue;
    p += PutInt16BE(p, static_cast<std::uint16_t>(i));
    *p++ = kind;
    p += PutInt32BE(p, static_cast<std::uint32_t>(n));
    const double* obs = dp->GetObsArray(i);
    for (int k = 0; k < n; k++) p += PutDoubleBE(p, obs[k]);
  }
  return p;
}

}  // namespace

std::size_t EncodeDataMessage(std::vector<char>& buf, int clientId, vulong experiment,
                              const DataPacket& dp, const DataPacket* dpsqr) {
  std::size_t blocks = 0;
  std::size_t values = 0;
  Count(&dp, blocks, values);
  Count(dpsqr, blocks, values);
  std::size_t length = HeaderBytes + BlockBytes * blocks + 8 * values;
  if (buf.size() < length) buf.resize(length);

  // The wire keeps the low 8 bits of the client id and the low 16 bits of
  // the experiment number.
  char* p = buf.data();
  p += PutInt32BE(p, static_cast<std::uint32_t>(length));
  *p++ = static_cast<char>(clientId & 0xFF);
  p += PutInt16BE(p, static_cast<std::uint16_t>(experiment & 0xFFFF));
  p += PutInt16BE(p, static_cast<std::uint16_t>(blocks));
  p = PutBlocks(p, &dp, 1);
  PutBlocks(p, dpsqr, 2);
  return length;
}
