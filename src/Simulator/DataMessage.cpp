/*
 * Encodes one report, and optionally its squares, as the big-endian data message and streams it to
 * a sink in bounded pieces. WriteDataMessage first counts the non-empty variables of both packets
 * to get the length and block count for the header. PutBlocks then writes each block through
 * Pieces, which buffers bytes on the stack and passes them to the sink whenever the next write
 * would not fit. The closing Flush sends the last partial piece. EncodeDataMessage collects the
 * same output in a vector through VectorSink.
 */
#include "Simulator/DataMessage.h"

#include <cstring>

#include "Simulator/DataPacket.h"

// The bits are copied into an integer and written from the last byte backwards, so out[0] gets the
// most significant byte whatever the host byte order.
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

// Only variables with at least one observation count, the same test PutBlocks uses, so the
// header's length and block count match the blocks written.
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

// Collects bytes into a piece on the stack and hands each full piece on.
class Pieces {
 public:
  explicit Pieces(DataMessageSink& sink) : _sink(sink) {}
  // Room for n more bytes (n is at most a block head or one double).
  char* Room(std::size_t n) {
    // Flushing before an overflowing write keeps a block head or a double whole inside one piece,
    // so a piece may be shorter than DataMessagePieceBytes.
    if (_used + n > sizeof _piece) Flush();
    return _piece + _used;
  }
  void Used(std::size_t n) { _used += n; }
  void Flush() {
    if (_used > 0) _sink.Put(_piece, _used);
    _used = 0;
  }

 private:
  DataMessageSink& _sink;
  char _piece[DataMessagePieceBytes];
  std::size_t _used = 0;
};

void PutBlocks(Pieces& out, const DataPacket* dp, char kind) {
  if (dp == nullptr) return;
  for (int i = 0; i < dp->GetNumPV(); i++) {
    int n = dp->GetNumObs(i);
    if (n <= 0) continue;
    char* p = out.Room(BlockBytes);
    p += PutInt16BE(p, static_cast<std::uint16_t>(i));
    *p++ = kind;
    PutInt32BE(p, static_cast<std::uint32_t>(n));
    out.Used(BlockBytes);
    const double* obs = dp->GetObsArray(i);
    // Each double asks for its own room, so one block's values may span several pieces.
    for (int k = 0; k < n; k++) out.Used(static_cast<std::size_t>(PutDoubleBE(out.Room(8), obs[k])));
  }
}

class VectorSink final : public DataMessageSink {
 public:
  explicit VectorSink(std::vector<char>& buf) : _buf(buf) {}
  void Put(const char* bytes, std::size_t n) override { _buf.insert(_buf.end(), bytes, bytes + n); }

 private:
  std::vector<char>& _buf;
};

}  // namespace

std::size_t WriteDataMessage(DataMessageSink& sink, int clientId, vulong experiment,
                             const DataPacket& dp, const DataPacket* dpsqr) {
  std::size_t blocks = 0;
  std::size_t values = 0;
  Count(&dp, blocks, values);
  Count(dpsqr, blocks, values);
  // Example: dp with one variable holding 3 observations and no dpsqr gives 9 + 7 + 24 = 40 bytes.
  std::size_t length = HeaderBytes + BlockBytes * blocks + 8 * values;

  // The wire keeps the low 8 bits of the client id and the low 16 bits of
  // the experiment number.
  Pieces out(sink);
  char* p = out.Room(HeaderBytes);
  p += PutInt32BE(p, static_cast<std::uint32_t>(length));
  *p++ = static_cast<char>(clientId & 0xFF);
  p += PutInt16BE(p, static_cast<std::uint16_t>(experiment & 0xFFFF));
  PutInt16BE(p, static_cast<std::uint16_t>(blocks));
  out.Used(HeaderBytes);
  PutBlocks(out, &dp, 1);
  PutBlocks(out, dpsqr, 2);
  out.Flush();
  return length;
}

std::size_t EncodeDataMessage(std::vector<char>& buf, int clientId, vulong experiment,
                              const DataPacket& dp, const DataPacket* dpsqr) {
  buf.clear();
  VectorSink sink(buf);
  return WriteDataMessage(sink, clientId, experiment, dp, dpsqr);
}
