#ifndef TESTS_SIMULATOR_RUN_RUNHARNESS_H
#define TESTS_SIMULATOR_RUN_RUNHARNESS_H

// Builds the simulator on the run model's study from a command line, the
// way main does, and reads back what a run leaves behind.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Simulator/DataRecords.h"

class SimulatorClass;

using RunRecord = DataRecord;

struct RunFiles {
  std::string out;           // standard output of the constructor, Run and the destructor
  std::string csv;           // the -a file
  std::string bin;           // the -b file
  std::string header;        // its first 256 bytes
  std::vector<RunRecord> records;
  bool binParsed = false;    // the records fill the file exactly
  std::int64_t batchRuns = 0;
  int simControl = -1;
};

// The simulator made from the command line "gpusim <args>", as main makes
// it (it keeps copies of the texts it needs).
std::unique_ptr<SimulatorClass> MakeSimulator(std::vector<std::string> args);

// Runs "gpusim <args> -a <dir>/run.csv -b <dir>/run.bin". `beforeRun` may
// adjust the simulator after start-up; `afterRun` looks at it before the
// tear-down.
RunFiles RunWithFiles(const std::vector<std::string>& args,
                      const std::function<void(SimulatorClass&)>& beforeRun = nullptr,
                      const std::function<void(SimulatorClass&)>& afterRun = nullptr);

// Reads back the CSV and binary files a run left (out, batchRuns and
// simControl are not set).
RunFiles ReadRunFiles(const std::string& csvPath, const std::string& binPath);

// Decodes a data message stream (records after the 256-byte header).
bool ParseRecords(const std::string& bytes, std::vector<RunRecord>& out);

// "Actions fired: <n>" from standard output, or -1.
long long ActionsFired(const std::string& out);

#endif
