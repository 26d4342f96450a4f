#ifndef RESULTFILES_H
#define RESULTFILES_H

#include <cstdint>
#include <functional>
#include <ios>
#include <memory>
#include <string>
#include <vector>

#include "Platform/FixedWidth.h"

class DataPacket;
class FileOutStream;
class SimulatorClass;

// The two result files' formats, given the run fields they show. The
// simulator's result-file operations (CreateBinFile ... CloseBinFile) write
// through these.

// Format version of both files.
constexpr int BinFileVersion = 1;
// The binary file's header: this many bytes of text padded with NULs.
constexpr int BinFileHeaderSize = 256;
// The program version both headers show.
extern const char* const VarnexVersionText;

// The files a start-up makes, made so that an existing file of any of their
// names keeps its contents unless all of them are made: regular files are
// written under temporary names beside their own and take their names in
// Publish; devices and pipes are opened after them, and files that must be
// written in place (other hard links, another owner) after those. Each file
// is opened once, in Open, and comes with the operation that takes its
// stream and writes its header: in Open for the first two kinds, in Publish
// for a file written in place, which nothing truncates or writes before the
// last point where a stop signal can still end the start-up.
class StartUpFiles {
 public:
  // Takes the file's stream, just opened (it passes to the caller's care),
  // and writes the header; false when that failed, its line already on
  // standard error.
  using Start = std::function<bool(FileOutStream* stream)>;
  // Says why the file cannot be made (an errno value), on standard error.
  using Refusal = std::function<void(int reason)>;

  StartUpFiles();
  ~StartUpFiles();
  StartUpFiles(const StartUpFiles&) = delete;
  StartUpFiles& operator=(const StartUpFiles&) = delete;

  // kind ("CSV", "binary") and name as the result files' messages show
  // them; another output gives its own refusal. mode: the stream's, such
  // as std::ios::binary.
  void Add(const char* kind, const char* name, std::ios::openmode mode, Start start,
           Refusal refuse = nullptr);
  // Decides how each file is written and opens them all in the order above.
  // The first that cannot be made ends the process with status 1; its
  // temporary files and those of the others go with it. A stop signal
  // received before an open, or while one waits for a FIFO's reader, ends
  // the process the same way but with status 128 + its number and no
  // message.
  void Open();
  // The last point where a stop signal ends the start-up (as in Open, and
  // no file written in place has changed); then each file written in place
  // is truncated and gets its header, and every file takes its name. A
  // failed truncation or header ends the process with status 1 and no file
  // renamed. A stop signal that comes after that point is left to the run.
  void Publish();

  // For tests: called with each file's name right after its open in Open.
  static void (*AfterOpen)(const char* name);

 private:
  struct Entry;
  std::vector<std::unique_ptr<Entry>> _entries;
};

// Adds the result files that -a and -b name to the start-up files, each
// opened with its header. A file that cannot be made or take its header
// ends the process (in Open) with its line on standard error and status 1.
void AddResultFiles(SimulatorClass& sim, StartUpFiles& files);

// "ERROR: Unable to create <kind> result file <name>: <reason>" on standard
// error (the reason is left out when it is 0).
void ReportUncreatableResultFile(const char* kind, const char* filename, int reason);

// A seed of 0 means the seed actually used, 31415.
inline vulong ShownSeed(vulong seed) { return seed == 0 ? 31415u : seed; }

// CSV: the header line and the format line.
void WriteAsciiFileHeader(std::ostream& out, vulong experiment, vulong seed,
                          const std::string& generatorName);
// CSV: one line "<variable>,<value>" per observation of dp, grouped per
// variable in number order, plus ",<square>" from dpsqr when given; then a
// flush.
void WriteAsciiObservations(std::ostream& out, const DataPacket& dp, const DataPacket* dpsqr);
// CSV: the closing "#META_DATA,BATCHES=<n>" line.
void WriteAsciiClosingLine(std::ostream& out, std::int64_t batches);

// Binary: the 256-byte header.
std::string BuildBinFileHeader(int version, vulong experiment, vulong seed,
                               const std::string& generatorName, std::int64_t batches);
// Binary: writes the header over the first 256 bytes, returns to the end of
// the file and flushes, so a file cut off after this point is consistent.
void RewriteBinFileHeader(std::ostream& out, const std::string& header);

#endif
