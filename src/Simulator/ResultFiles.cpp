#include "Simulator/ResultFiles.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>

#include <unistd.h>

#include "BaseClasses/StandardErrors.h"
#include "Platform/FileOutStream.h"
#include "Platform/NewFile.h"
#include "Platform/StagedFile.h"
#include "Platform/StopSignals.h"
#include "Simulator/DataPacket.h"
#include "Simulator/SimulatorClass.h"

const char* const VarnexVersionText = "Version 2.5";

void ReportUncreatableResultFile(const char* kind, const char* filename, int reason) {
  std::cout.flush();
  std::cerr << "ERROR: Unable to create " << kind << " result file " << filename;
  if (reason != 0) std::cerr << ": " << std::strerror(reason);
  std::cerr << std::endl;
}

void SimulatorClass::ReportUnwrittenFile(const char* kind, const char* name) {
  std::cout.flush();
  std::cerr << "ERROR: Writing the " << kind << " result file " << (name != nullptr ? name : "")
            << " failed; the file is incomplete" << std::endl;
}

void WriteAsciiFileHeader(std::ostream& out, vulong experiment, vulong seed,
                          const std::string& generatorName) {
  out << "#VARNEX_SIM_ASCII_FILE," << "VARNEX_VER=" << VarnexVersionText << ","
      << "FILE_VER=" << BinFileVersion << "," << "EXPERIMENTS=" << experiment << ","
      << "SEED=" << ShownSeed(seed) << "," << "RANDOMGEN=" << generatorName << "\n";
  out << "#FORMAT: (PV ID Number),(PV Value)\n";
  out.flush();
}

namespace {

// Decimal digits of a non-negative int; returns the count.
int PutDecimal(char* out, int value) {
  char digits[12];
  int n = 0;
  unsigned int v = static_cast<unsigned int>(value);
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  for (int i = 0; i < n; i++) out[i] = digits[n - 1 - i];
  return n;
}

}  // namespace

void WriteAsciiObservations(std::ostream& out, const DataPacket& dp, const DataPacket* dpsqr) {
  // The lines are gathered into a block and written a block at a time (one
  // write for a report of the usual size) rather than one write per line.
  const std::size_t lineSize = 16 + 2 * TRAILING_ZEROS_BUFFER_SIZE;
  char block[65536];
  char* const blockEnd = block + sizeof block;
  char* p = block;
  for (int pv = 0; pv < dp.GetNumPV(); pv++) {
    int n = dp.GetNumObs(pv);
    const double* values = dp.GetObsArray(pv);
    const double* squares = dpsqr != nullptr ? dpsqr->GetObsArray(pv) : nullptr;
    for (int k = 0; k < n; k++) {
      if (static_cast<std::size_t>(blockEnd - p) < lineSize) {
        out.write(block, p - block);
        p = block;
      }
      // One line: variable number, two formatted values and their separators.
      p += PutDecimal(p, pv);
      *p++ = ',';
      RemoveTrailingZeros(p, values[k], TRAILING_ZEROS_BUFFER_SIZE);
      p += std::strlen(p);
      if (squares != nullptr) {
        *p++ = ',';
        RemoveTrailingZeros(p, squares[k], TRAILING_ZEROS_BUFFER_SIZE);
        p += std::strlen(p);
      }
      *p++ = '\n';
    }
  }
  if (p != block) out.write(block, p - block);
  out.flush();
}

void WriteAsciiClosingLine(std::ostream& out, std::int64_t batches) {
  out << "#META_DATA," << "BATCHES=" << batches << "\n";
  out.flush();
}

std::string BuildBinFileHeader(int version, vulong experiment, vulong seed,
                               const std::string& generatorName, std::int64_t batches) {
  const std::size_t size = BinFileHeaderSize;
  std::string text = "VARNEX_SIM_BIN_FILE,";
  text += std::to_string(BinFileHeaderSize);
  text += ",VARNEX_VER=";
  text += VarnexVersionText;
  text += ",FILE_VER=";
  text += std::to_string(version);
  text += ",EXPERIMENTS=";
  text += std::to_string(experiment);
  // The optional fields go in while they fit; the first that does not fit
  // drops itself and every field after it.
  if (text.size() < size) {
    const std::string pieces[] = {
        ",SEED=" + std::to_string(ShownSeed(seed)),
        ",RANDOMGEN=" + generatorName,
        ",BATCHES=" + std::to_string(batches) + ",",
    };
    for (const std::string& piece : pieces) {
      if (text.size() + piece.size() >= size) break;
      text += piece;
    }
  }
  text += ",";
  text.resize(size, '\0');
  return text;
}

void RewriteBinFileHeader(std::ostream& out, const std::string& header) {
  out.seekp(0, std::ios::beg);
  out.write(header.data(), static_cast<std::streamsize>(header.size()));
  out.seekp(0, std::ios::end);
  out.flush();
}

// ---- the simulator's result-file operations ----

void SimulatorClass::OutputDataCSV(std::ostream& ostr, DataPacket* dp, DataPacket* dpsqr) {
  if (dp != nullptr) WriteAsciiObservations(ostr, *dp, dpsqr);
  // A file that stopped taking data finishes the run: what is queued is
  // still written to the other outputs, then the run ends.
  if (ostr.fail()) FinishRun();
}

void SimulatorClass::CloseAsciiFile(FileOutStream& ostr) {
  WriteAsciiClosingLine(ostr, BatchRuns);
  ostr.close();
}

std::string SimulatorClass::CreateBinFileHeader(int version) {
  return BuildBinFileHeader(version, TheExperimentNumber, RandomNumberSeed,
                            to_string(RandomNumberGenerator), BinFileBatches);
}

FileOutStream* SimulatorClass::CreateBinFile(int fd) {
  FileOutStream* file = new (std::nothrow) FileOutStream(fd, std::ios::out | std::ios::binary);
  if (file == nullptr) MemoryAllocationError();
  RewriteBinFileHeader(*file, CreateBinFileHeader(BinFileVersion));
  return file;
}

void SimulatorClass::UpdateBinFileHeader(std::ostream& ostr) {
  RewriteBinFileHeader(ostr, CreateBinFileHeader(BinFileVersion));
}

void SimulatorClass::CloseBinFile(FileOutStream& ostr) {
  UpdateBinFileHeader(ostr);
  ostr.close();
}

struct StartUpFiles::Entry {
  std::string name;
  std::ios::openmode mode;
  Start start;
  Refusal refuse;
  StagedFile file;
  // A file written in place, opened and not yet truncated; -1 otherwise.
  int inPlaceFd = -1;
};

void (*StartUpFiles::AfterOpen)(const char* name) = nullptr;

StartUpFiles::StartUpFiles() = default;

StartUpFiles::~StartUpFiles() {
  for (auto& e : _entries)
    if (e->inPlaceFd >= 0) ::close(e->inPlaceFd);
}

void StartUpFiles::Add(const char* kind, const char* name, std::ios::openmode mode, Start start,
                       Refusal refuse) {
  if (!refuse) {
    std::string shown = name;
    refuse = [kind, shown](int reason) { ReportUncreatableResultFile(kind, shown.c_str(), reason); };
  }
  _entries.push_back(
      std::unique_ptr<Entry>(new Entry{name, mode, std::move(start), std::move(refuse), {}, -1}));
}

namespace {

FileOutStream* StreamOn(int fd, std::ios::openmode mode) {
  FileOutStream* stream = new (std::nothrow) FileOutStream(fd, mode | std::ios::out);
  if (stream == nullptr) MemoryAllocationError();
  return stream;
}

}  // namespace

void StartUpFiles::Open() {
  // On any refusal below the process ends; the temporary files go with it.
  for (auto& e : _entries) {
    int reason = e->file.Prepare(e->name.c_str());
    if (reason == 0) continue;
    e->refuse(reason);
    std::exit(1);
  }
  for (StagedFile::Way way : {StagedFile::Staged, StagedFile::Late, StagedFile::InPlace}) {
    for (auto& e : _entries) {
      if (e->file.GetWay() != way) continue;
      // A file written in place keeps its contents until Publish: opening
      // it here only makes sure it can be written.
      const bool inPlace = way == StagedFile::InPlace;
      int fd = -1;
      int stop = 0;
      int reason = OpenOutputFile(e->file.OpenPath(), &fd, &stop,
                                  inPlace ? OutputContents::Keep : OutputContents::Truncate);
      if (stop != 0) std::exit(128 + stop);
      if (reason != 0) {
        e->refuse(reason);
        std::exit(1);
      }
      if (inPlace) e->inPlaceFd = fd;
      if (AfterOpen != nullptr) AfterOpen(e->name.c_str());
      if (!inPlace && !e->start(StreamOn(fd, e->mode))) std::exit(1);
    }
  }
}

void StartUpFiles::Publish() {
  {
    // A stop signal that came before, handled or held back, ends the
    // start-up here with every file as it was: no file written in place
    // has changed yet, and no file is renamed (the temporary files go at
    // exit). Held across the truncations too, so that none comes between
    // the look and them.
    StopSignalsHeld held;
    if (int sig = held.ReceivedOrPending()) std::exit(128 + sig);
    for (auto& e : _entries) {
      if (e->inPlaceFd < 0 || ::ftruncate(e->inPlaceFd, 0) == 0) continue;
      e->refuse(errno);
      std::exit(1);
    }
  }
  // The headers of the files written in place are written with the stop
  // signals let in, so a second one still ends the process at once; a
  // first one from here on ends the run before its first firing, with
  // every file complete.
  for (auto& e : _entries) {
    if (e->inPlaceFd < 0) continue;
    int fd = e->inPlaceFd;
    e->inPlaceFd = -1;
    if (!e->start(StreamOn(fd, e->mode))) std::exit(1);
  }
  // The files take their names all or none: a stop signal that comes
  // during the renames waits until they are done (a second one would
  // otherwise end the process between two of them).
  StopSignalsHeld held;
  for (auto& e : _entries) {
    int reason = e->file.Publish();
    if (reason == 0) continue;
    e->refuse(reason);
    std::exit(1);
  }
}

void AddResultFiles(SimulatorClass& sim, StartUpFiles& files) {
  // Keeps the stream and writes the header; a header that cannot be written
  // (a full device; a pipe, where the binary header cannot be rewritten in
  // place) ends the start-up.
  auto start = [&sim](const char* kind, const char* name, bool binary, FileOutStream** member) {
    return [&sim, kind, name, binary, member](FileOutStream* stream) {
      *member = stream;
      if (binary) {
        RewriteBinFileHeader(*stream, sim.CreateBinFileHeader(BinFileVersion));
      } else {
        WriteAsciiFileHeader(*stream, sim.TheExperimentNumber, sim.RandomNumberSeed,
                             to_string(sim.RandomNumberGenerator));
      }
      if (!stream->fail()) return true;
      SimulatorClass::ReportUnwrittenFile(kind, name);
      return false;
    };
  };
  if (sim.ASCIIFilename != nullptr)
    files.Add("CSV", sim.ASCIIFilename, std::ios::out,
              start("CSV", sim.ASCIIFilename, false, &sim.FileCSV));
  if (sim.BinFilename != nullptr)
    files.Add("binary", sim.BinFilename, std::ios::binary,
              start("binary", sim.BinFilename, true, &sim.FileBin));
}
