#include <cstdint>
#include <cstring>
#include <fstream>
#include <ostream>
#include <vector>

#include "BaseClasses/VarnexSocket.h"
#include "Platform/FileOutStream.h"
#include "Simulator/DataMessage.h"
#include "Simulator/DataPacket.h"
#include "Simulator/SimulatorClass.h"

// Output primitives of the manager link and the binary result file: the
// same big-endian bytes go to the link and to the stream, whichever is
// given. A failed send stops the run; the stream still gets its copy.

namespace {

// The whole message, or a failure (the link is then dead for good).
int SendOnLink(VarnexSocket* ms, const char* bytes, int n) { return ms->Send(bytes, n); }

std::vector<char> DoubleBuffer(100 * sizeof(double));

}  // namespace

namespace {
int Emit(SimulatorClass& sim, VarnexSocket* ms, std::ostream* ostr, const char* bytes, int n) {
  int result = n;
  if (ms != nullptr && SendOnLink(ms, bytes, n) < 1) {
    sim.ManagerSendFailed(*ms);
    result = -1;
  }
  if (ostr != nullptr) ostr->write(bytes, n);
  return result;
}
}  // namespace

int SimulatorClass::OutputInt(VarnexSocket* ms, std::ostream* ostr, vlong value) {
  char bytes[4];
  PutInt32BE(bytes, static_cast<std::uint32_t>(value));
  return Emit(*this, ms, ostr, bytes, 4);
}

int SimulatorClass::OutputShort(VarnexSocket* ms, std::ostream* ostr, short value) {
  char bytes[2];
  PutInt16BE(bytes, static_cast<std::uint16_t>(value));
  return Emit(*this, ms, ostr, bytes, 2);
}

int SimulatorClass::OutputByte(VarnexSocket* ms, std::ostream* ostr, char value) {
  return Emit(*this, ms, ostr, &value, 1);
}

int SimulatorClass::Output(VarnexSocket* ms, std::ostream* ostr, const double* array, int n) {
  if (n <= 0) return 0;
  std::size_t bytes = static_cast<std::size_t>(n) * sizeof(double);
  if (DoubleBuffer.size() < bytes) DoubleBuffer.resize(bytes);
  char* p = DoubleBuffer.data();
  for (int i = 0; i < n; i++) p += PutDoubleBE(p, array[i]);
  return Emit(*this, ms, ostr, DoubleBuffer.data(), static_cast<int>(bytes));
}

double SimulatorClass::EndianConvertDouble(double value) {
  char bytes[8];
  PutDoubleBE(bytes, value);
  double converted;
  std::memcpy(&converted, bytes, sizeof converted);
  return converted;
}

int SimulatorClass::OutputCPUTime(VarnexSocket* ms, double cpuSeconds) {
  if (ms == nullptr) return 0;
  // Length 12 (the bytes after the field), marker -2, client id, experiment
  // number, the seconds: one buffer, sent whole.
  char bytes[16];
  PutInt32BE(bytes, 12u);
  bytes[4] = static_cast<char>(-2);
  bytes[5] = static_cast<char>(MyClientID);
  PutInt16BE(bytes + 6, static_cast<std::uint16_t>(TheExperimentNumber));
  PutDoubleBE(bytes + 8, cpuSeconds);
  return Emit(*this, ms, nullptr, bytes, 16) < 0 ? -1 : 16;
}

int SimulatorClass::OutputDataBinary(VarnexSocket* ms, std::ostream* ostr, DataPacket* dp,
                                     DataPacket* dpsqr) {
  if (dp == nullptr) return 0;
  // The message goes out in pieces as it is converted: the same bytes to
  // the link and the file. After a failed send the link gets no more of it.
  struct Sink final : DataMessageSink {
    Sink(SimulatorClass& sim, VarnexSocket* ms, std::ostream* ostr) : sim(sim), ms(ms), ostr(ostr) {}
    void Put(const char* bytes, std::size_t n) override {
      if (Emit(sim, ms, ostr, bytes, static_cast<int>(n)) < 0) {
        ms = nullptr;
        failed = true;
      }
    }
    SimulatorClass& sim;
    VarnexSocket* ms;
    std::ostream* ostr;
    bool failed = false;
  } sink(*this, ms, ostr);
  std::size_t length = WriteDataMessage(sink, MyClientID, TheExperimentNumber, *dp, dpsqr);
  if (ostr != nullptr) ostr->flush();
  // The record first, then the header that counts it: a file cut off at any
  // point (a full disk, a killed process) never counts a record that is not
  // all there. A file that stopped taking data finishes the run.
  if (ostr != nullptr && ostr == FileBin) {
    if (!FileBin->fail()) {
      BinFileBatches = dp->GetBatches();
      UpdateBinFileHeader(*FileBin);
    }
    if (FileBin->fail()) FinishRun();
  }
  // The CPU-time message went before it: a report is on the link in full.
  if (ms != nullptr && !sink.failed) ReportsSentToManager++;
  return sink.failed ? -1 : static_cast<int>(length);
}
