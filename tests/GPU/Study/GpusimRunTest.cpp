// The real gpusim running the GPU study: what a user sees on the terminal
// and in the result files, for the study's experiment, for routings chosen
// with -O, and for the inputs it refuses.
//
// Every replication of the model runs the compute unit's program of 13
// instructions: 5 total-memory reads, 2 result-memory reads, 2 result-memory
// writes, 1 output-memory write and 3 compute steps. Each dispatch, routing,
// cell operation and completion is one firing: 56 per replication.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "GPU/Reward/GpuObservations.h"
#include "Simulator/GpusimProcess.h"

namespace {

// The CSV file's observations: obs[pv][k] is variable pv in replication k.
struct Observations {
  std::vector<std::vector<double>> obs = std::vector<std::vector<double>>(kNumGpuVariables);
  std::string meta;
};

Observations ReadCsv(const std::string& path) {
  Observations o;
  std::istringstream in(ReadFile(path));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (line[0] == '#') {
      if (line.rfind("#META_DATA,", 0) == 0) o.meta = line;
      continue;
    }
    int pv = -1;
    double value = 0.0;
    if (std::sscanf(line.c_str(), "%d,%lf", &pv, &value) != 2 || pv < 0 || pv >= kNumGpuVariables) {
      ADD_FAILURE() << "unexpected CSV line: " << line;
      continue;
    }
    o.obs[pv].push_back(value);
  }
  return o;
}

// One replication's twelve values.
std::vector<double> Replication(const Observations& o, size_t k) {
  std::vector<double> values;
  for (int pv = 0; pv < kNumGpuVariables; pv++) values.push_back(o.obs[pv].at(k));
  return values;
}

struct RunOutput {
  GpusimResult result;
  Observations csv;
};

RunOutput Gpusim(std::vector<std::string> args, const std::string& env = "") {
  std::string dir = MakeTempDir();
  args.push_back("-a");
  args.push_back("out.csv");
  RunOutput run;
  run.result = RunGpusim(args, dir, env, 60);
  run.csv = ReadCsv(dir + "/out.csv");
  std::remove((dir + "/out.csv").c_str());
  std::remove(dir.c_str());
  return run;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

void ExpectNormalEnd(const GpusimResult& r, int replications) {
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_TRUE(Contains(r.out, "SIMULATOR::Preparing to run()\n")) << r.out;
  EXPECT_TRUE(Contains(r.out, "Actions fired: " + std::to_string(56 * replications) + "\n"))
      << r.out;
  EXPECT_TRUE(Contains(r.out, "SIMULATOR::MAIN()-GOOD EXIT\n")) << r.out;
  EXPECT_TRUE(Contains(r.err, "SIMULATOR::MAIN()-GOOD EXIT\n")) << r.err;
}

// The study's experiment: total reads go to L2, result reads and writes to
// L1, the output write to DRAM.
TEST(GpusimRun, StudyExperimentGivesTheSameObservationsEveryReplication) {
  RunOutput run = Gpusim({"-N", "12", "-n", "5"});
  ExpectNormalEnd(run.result, 12);
  EXPECT_EQ("#META_DATA,BATCHES=12", run.csv.meta);
  const std::vector<double> expected = StudyObservations();
  ASSERT_EQ(12u, run.csv.obs[token_game].size());
  for (size_t k = 0; k < 12; k++) EXPECT_EQ(expected, Replication(run.csv, k)) << "replication " << k;
}

// -t chooses a steady-state run only with 0: any other number replicates.
TEST(GpusimRun, EveryRunKindButZeroReplicates) {
  for (const char* kind : {"-t1", "-t5", "-t-1"}) {
    SCOPED_TRACE(kind);
    RunOutput run = Gpusim({kind, "-N", "3"});
    ExpectNormalEnd(run.result, 3);
    EXPECT_EQ("#META_DATA,BATCHES=3", run.csv.meta);
    ASSERT_EQ(3u, run.csv.obs[token_game].size());
    for (size_t k = 0; k < 3; k++) EXPECT_EQ(StudyObservations(), Replication(run.csv, k));
  }
}

// Routings chosen on the command line: every operation of a kind goes to the
// one cell whose rate is 1.
TEST(GpusimRun, OverrideTextRoutesTheOperations) {
  struct Case {
    const char* name;
    const char* override;
    std::vector<double> expected;
  };
  const std::vector<Case> cases = {
      {"total reads to DRAM", "f:dram_total_read_rate:1:f:l2_total_read_rate:0",
       {13, 1919, 1, 2, 2, 5, 5, 1, 0, 0, 2, 2}},
      {"result operations to L2",
       "f:l2_result_read_rate:1:f:l1_result_read_rate:0:f:l2_result_write_rate:1:"
       "f:l1_result_write_rate:0",
       {13, 4841, 1, 2, 2, 5, 0, 1, 7, 2, 0, 0}},
      // Reads and writes of result memory have rates of their own.
      {"result reads to DRAM, result writes to L2",
       "f:dram_result_read_rate:1:f:l1_result_read_rate:0:f:l2_result_write_rate:1:"
       "f:l1_result_write_rate:0",
       {13, 4241, 1, 2, 2, 5, 2, 1, 5, 2, 0, 0}},
      {"result reads to L2, result writes to DRAM",
       "f:l2_result_read_rate:1:f:l1_result_read_rate:0:f:dram_result_write_rate:1:"
       "f:l1_result_write_rate:0",
       {13, 4891, 1, 2, 2, 5, 0, 3, 7, 0, 0, 0}},
      {"everything to DRAM",
       "f:dram_total_read_rate:1:f:l2_total_read_rate:0:f:dram_result_read_rate:1:"
       "f:l1_result_read_rate:0:f:dram_result_write_rate:1:f:l1_result_write_rate:0",
       {13, 2791, 1, 2, 2, 5, 7, 3, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunOutput run = Gpusim({"-N", "4", "-O", c.override});
    ExpectNormalEnd(run.result, 4);
    EXPECT_TRUE(Contains(run.result.out, "Overriding global variables in simulator\n"));
    ASSERT_EQ(4u, run.csv.obs[token_game].size());
    for (size_t k = 0; k < 4; k++) EXPECT_EQ(c.expected, Replication(run.csv, k));
    EXPECT_EQ(CyclesFromCounts(c.expected), c.expected[clock_cycles]);
  }
}

// The program's length is fixed when the compute unit is built, after the
// override text: two more elements are two more total reads.
TEST(GpusimRun, SizeFromTheOverrideTextShapesTheProgram) {
  RunOutput run = Gpusim({"-N", "3", "-O", "s:size:15"});
  EXPECT_EQ(0, run.result.status) << run.result.err;
  EXPECT_TRUE(Contains(run.result.out, "Actions fired: " + std::to_string(3 * 66) + "\n"));
  const std::vector<double> expected = {15, 3419 + 2 * 601, 1, 2, 2, 7, 0, 1, 7, 0, 2, 2};
  ASSERT_EQ(3u, run.csv.obs[token_game].size());
  for (size_t k = 0; k < 3; k++) EXPECT_EQ(expected, Replication(run.csv, k));
}

// Any positive weights, any generator: reads and writes reach exactly one
// cell each, the program's counts stay, and clock_cycles is the weighted sum
// of what the cells served, in every replication.
TEST(GpusimRun, IdentitiesHoldInEveryReplicationForAnyWeights) {
  const char* names[] = {"dram_result_read_rate", "dram_result_write_rate", "dram_total_read_rate",
                         "l1_result_read_rate",   "l1_result_write_rate",   "l2_result_read_rate",
                         "l2_result_write_rate",  "l2_total_read_rate"};
  std::mt19937 pick(2024);
  std::uniform_real_distribution<double> weight(0.05, 4.0);
  for (int generator = 0; generator < 3; generator++) {
    std::ostringstream text;
    for (const char* name : names) text << "f:" << name << ':' << weight(pick) << ':';
    SCOPED_TRACE(text.str() + " -r " + std::to_string(generator));
    const int n = 40;
    RunOutput run = Gpusim({"-N", std::to_string(n), "-n", "16", "-r", std::to_string(generator), "-s",
                      std::to_string(100 + generator), "-O", text.str()});
    ExpectNormalEnd(run.result, n);
    ASSERT_EQ(static_cast<size_t>(n), run.csv.obs[clock_cycles].size());
    std::map<int, int> dramReadCounts;
    for (size_t k = 0; k < static_cast<size_t>(n); k++) {
      std::vector<double> v = Replication(run.csv, k);
      ExpectIdentities(v);
      dramReadCounts[static_cast<int>(v[dram_reads])]++;
    }
    // The routing really is random under these weights.
    EXPECT_GT(dramReadCounts.size(), 1u);
  }
}

// A fixed seed and generator give the same observations; another seed, with
// random routing, other ones.
TEST(GpusimRun, SameSeedAndGeneratorRepeatTheRun) {
  const std::string even =
      "f:dram_total_read_rate:1:f:l2_total_read_rate:1:f:dram_result_read_rate:1:"
      "f:l2_result_read_rate:1:f:l1_result_read_rate:1:f:dram_result_write_rate:1:"
      "f:l2_result_write_rate:1:f:l1_result_write_rate:1";
  for (const char* generator : {"0", "1", "2"}) {
    SCOPED_TRACE(generator);
    RunOutput a = Gpusim({"-N", "30", "-r", generator, "-s", "777", "-O", even});
    RunOutput b = Gpusim({"-N", "30", "-r", generator, "-s", "777", "-O", even});
    RunOutput c = Gpusim({"-N", "30", "-r", generator, "-s", "778", "-O", even});
    EXPECT_EQ(0, a.result.status);
    ASSERT_EQ(30u, a.csv.obs[clock_cycles].size());
    EXPECT_EQ(a.csv.obs, b.csv.obs);
    EXPECT_NE(a.csv.obs, c.csv.obs);
  }
  // Seed 0 stands for 31415, the default.
  RunOutput zero = Gpusim({"-N", "30", "-s", "0", "-O", even});
  RunOutput standard = Gpusim({"-N", "30", "-O", even});
  EXPECT_EQ(standard.csv.obs, zero.csv.obs);
}

// Every affects-list builder gives the same counts. SIMTEST is read as a
// number: empty or not numeric, it chooses builder 0.
TEST(GpusimRun, EveryAffectsListBuilderRunsTheWholeProgram) {
  const std::string older = "\nGenerateConnectivityListOld()\n";
  const struct {
    const char* simtest;
    std::string announced;
  } cases[] = {{"SIMTEST=0", older},
               {"SIMTEST=1", older},
               {"SIMTEST=2", "\nGenerateConnectivityList()\n"},
               {"SIMTEST=", older},
               {"SIMTEST=abc", older}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.simtest);
    RunOutput run = Gpusim({"-N", "5"}, c.simtest);
    ExpectNormalEnd(run.result, 5);
    EXPECT_TRUE(Contains(run.result.out, c.announced)) << run.result.out;
    ASSERT_EQ(5u, run.csv.obs[clock_cycles].size());
    for (size_t k = 0; k < 5; k++)
      EXPECT_EQ(StudyObservations(), Replication(run.csv, k));
  }
}

// The study has one experiment, number 0: any other is refused before
// anything is made or run, with one line on standard error.
TEST(GpusimRun, AnExperimentTheStudyDoesNotHaveIsRefused) {
  for (const char* experiment : {"1", "2", "4294967295"}) {
    SCOPED_TRACE(experiment);
    std::string dir = MakeTempDir();
    GpusimResult r = RunGpusim({"-e", experiment, "-N", "5", "-a", "out.csv"}, dir);
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(std::string("ERROR: Experiment ") + experiment +
                  " does not exist: the study's experiments are numbered from 0 to 0\n",
              r.err);
    EXPECT_FALSE(Contains(r.out, "Preparing to run"));
    EXPECT_FALSE(Contains(r.out, "Actions fired"));
    EXPECT_EQ("", ReadFile(dir + "/out.csv"));  // no file was made
    std::remove(dir.c_str());
  }
  RunOutput zero = Gpusim({"-e", "0", "-N", "2"});
  ExpectNormalEnd(zero.result, 2);
}

// A name the study does not have is reported and changes nothing; the run
// goes on with the experiment's values.
TEST(GpusimRun, AnUnknownGlobalVariableIsReportedAndIgnored) {
  RunOutput run = Gpusim({"-N", "2", "-O", "f:l3_total_read_rate:1"});
  ExpectNormalEnd(run.result, 2);
  EXPECT_TRUE(Contains(run.result.err,
                       "!! GPU_COMPOSED_PHYSICAL_STUDYSetStudy::OverrideGVValue: Global Variable "
                       "l3_total_read_rate does not exist.\n"))
      << run.result.err;
  ASSERT_EQ(2u, run.csv.obs[clock_cycles].size());
  EXPECT_EQ(3419, run.csv.obs[clock_cycles][0]);
}

}  // namespace

namespace {

// Start-up refusals that come after option parsing: each is one line on
// standard error, status 1, no run, and a result file that already exists
// keeps what it held.
TEST(GpusimRun, StartUpRefusalsLeaveExistingResultFilesAlone) {
  struct Case {
    std::vector<std::string> args;
    std::string errStart;
  } cases[] = {
      {{"-O", "s:size:12"}, "ERROR: COMPUTE_UNIT cannot be built"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.errStart);
    std::string dir = MakeTempDir();
    {
      FILE* f = std::fopen((dir + "/old.csv").c_str(), "w");
      ASSERT_NE(nullptr, f);
      std::fputs("earlier results\n", f);
      std::fclose(f);
    }
    std::vector<std::string> args = {"-N", "2", "-a", "old.csv", "-b", "new.bin"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    GpusimResult r = RunGpusim(args, dir);
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(0u, r.err.rfind(c.errStart, 0)) << r.err;
    EXPECT_EQ(1, std::count(r.err.begin(), r.err.end(), '\n')) << r.err;
    EXPECT_FALSE(Contains(r.out, "Actions fired"));
    EXPECT_EQ("earlier results\n", ReadFile(dir + "/old.csv"));
    FILE* bin = std::fopen((dir + "/new.bin").c_str(), "rb");
    EXPECT_EQ(nullptr, bin) << "no binary file is made";
    if (bin != nullptr) std::fclose(bin);
  }
}

}  // namespace

namespace {

// The largest report size with a short run: the report holds the run's
// observations, and the packets are not sized for observations that the
// run never makes.
TEST(GpusimRun, LargestReportSizeWithAShortRun) {
  RunOutput run = Gpusim({"-N", "3", "-n", "22369619"});
  ExpectNormalEnd(run.result, 3);
  for (size_t k = 0; k < 3; k++) EXPECT_EQ(StudyObservations(), Replication(run.csv, k));
  EXPECT_EQ("#META_DATA,BATCHES=3", run.csv.meta);
}

}  // namespace

namespace {

// A reader of the binary result file written from the README's description
// alone (not from DataRecords.h), so that a wrong word there shows here: the
// 256-byte header, then records whose first 4 bytes give the whole record's
// length, every number big-endian.
struct ReadmeBinaryFile {
  std::map<std::string, std::string> header;  // KEY=value fields
  std::vector<std::string> headerFields;      // every comma-separated field
  bool headerPaddedWithNul = true;
  struct Record {
    std::uint32_t length = 0;
    int clientId = 0;
    unsigned experiment = 0;
    std::vector<int> variables;  // block by block
    std::vector<int> kinds;
    std::vector<std::vector<double>> values;
  };
  std::vector<Record> records;
  std::string fault;  // empty when every byte was accounted for
};

std::uint64_t BigEndian(const std::string& bytes, size_t at, size_t size) {
  std::uint64_t v = 0;
  for (size_t i = 0; i < size; i++) v = (v << 8) | static_cast<unsigned char>(bytes.at(at + i));
  return v;
}

ReadmeBinaryFile ReadBinaryFileAsDescribed(const std::string& bytes) {
  ReadmeBinaryFile f;
  if (bytes.size() < 256) {
    f.fault = "shorter than its header";
    return f;
  }
  std::string text = bytes.substr(0, 256);
  size_t nul = text.find('\0');
  if (nul != std::string::npos) {
    f.headerPaddedWithNul = text.find_first_not_of('\0', nul) == std::string::npos;
    text.resize(nul);
  }
  std::istringstream fields(text);  // each field ends with a comma
  for (std::string field; std::getline(fields, field, ',');) {
    f.headerFields.push_back(field);
    size_t eq = field.find('=');
    if (eq != std::string::npos) f.header[field.substr(0, eq)] = field.substr(eq + 1);
  }
  size_t at = 256;
  while (at < bytes.size()) {
    if (bytes.size() - at < 9) {
      f.fault = "torn record head at " + std::to_string(at);
      return f;
    }
    ReadmeBinaryFile::Record r;
    r.length = static_cast<std::uint32_t>(BigEndian(bytes, at, 4));
    if (r.length < 9 || r.length > bytes.size() - at) {
      f.fault = "record at " + std::to_string(at) + " says " + std::to_string(r.length) + " bytes";
      return f;
    }
    r.clientId = static_cast<signed char>(bytes[at + 4]);
    r.experiment = static_cast<unsigned>(BigEndian(bytes, at + 5, 2));
    unsigned blocks = static_cast<unsigned>(BigEndian(bytes, at + 7, 2));
    size_t p = at + 9;
    const size_t end = at + r.length;
    for (unsigned b = 0; b < blocks; b++) {
      if (end - p < 7) {
        f.fault = "block beyond its record at " + std::to_string(at);
        return f;
      }
      r.variables.push_back(static_cast<int>(BigEndian(bytes, p, 2)));
      r.kinds.push_back(static_cast<unsigned char>(bytes[p + 2]));
      std::uint64_t n = BigEndian(bytes, p + 3, 4);
      p += 7;
      if ((end - p) / 8 < n) {
        f.fault = "values beyond their record at " + std::to_string(at);
        return f;
      }
      std::vector<double> values;
      for (std::uint64_t k = 0; k < n; k++, p += 8) {
        std::uint64_t bits = BigEndian(bytes, p, 8);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        values.push_back(d);
      }
      r.values.push_back(values);
    }
    if (p != end) {
      f.fault = "blocks do not fill the record at " + std::to_string(at);
      return f;
    }
    f.records.push_back(r);
    at = end;
  }
  return f;
}

// The real gpusim's binary file, read as the README describes it, holds the
// run's settings in its header and, record by record, exactly the
// observations of the CSV file of the same run.
TEST(GpusimBinaryFile, DescribedLayoutReadsBackTheCsvObservations) {
  struct Case {
    std::vector<std::string> args;
    int clientId;             // as the record holds it: the low 8 bits, signed
    std::string seed, generator;
    int replications;
    std::vector<int> counts;  // observations per variable, report by report
  };
  const std::vector<Case> cases = {
      // Random routing, so the values differ from replication to replication;
      // the last report holds what is left.
      {{"-N", "7", "-n", "3", "-c", "300", "-s", "7", "-r", "2", "-O", "f:dram_total_read_rate:1"},
       44, "7", "Mersenne Twister", 7, {3, 3, 1}},
      {{"-N", "4", "-n", "4", "-c-3", "-s", "0", "-r", "1"}, -3, "31415", "Tausworthe", 4, {4}},
      // A steady-state run of the GPU study observes nothing: its one report
      // is a record without blocks.
      {{"-t", "0", "-N", "2"}, 0, "31415", "Lagged Fibonacci", 0, {0}},
  };
  for (const Case& c : cases) {
    std::string dir = MakeTempDir();
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-a", "out.csv", "-b", "out.bin"});
    SCOPED_TRACE(::testing::PrintToString(args));
    GpusimResult r = RunGpusim(args, dir, "", 60);
    ASSERT_EQ(0, r.status) << r.err;
    const std::string bytes = ReadFile(dir + "/out.bin");
    Observations csv = ReadCsv(dir + "/out.csv");
    ReadmeBinaryFile f = ReadBinaryFileAsDescribed(bytes);
    EXPECT_EQ("", f.fault) << bytes.size() << " bytes";

    const std::string batches = std::to_string(c.replications);
    const std::vector<std::string> fields = {
        "VARNEX_SIM_BIN_FILE", "256", "VARNEX_VER=Version 2.5", "FILE_VER=1", "EXPERIMENTS=0",
        "SEED=" + c.seed, "RANDOMGEN=" + c.generator, "BATCHES=" + batches, ""};
    EXPECT_EQ(fields, f.headerFields);
    EXPECT_TRUE(f.headerPaddedWithNul);
    EXPECT_EQ("#META_DATA,BATCHES=" + batches, csv.meta);

    ASSERT_EQ(c.counts.size(), f.records.size());
    std::vector<std::vector<double>> fromRecords(kNumGpuVariables);
    size_t total = 256;
    for (size_t i = 0; i < f.records.size(); i++) {
      const ReadmeBinaryFile::Record& rec = f.records[i];
      SCOPED_TRACE("record " + std::to_string(i));
      total += rec.length;
      EXPECT_EQ(c.clientId, rec.clientId);
      EXPECT_EQ(0u, rec.experiment);
      const int blocks = c.counts[i] > 0 ? kNumGpuVariables : 0;
      ASSERT_EQ(static_cast<size_t>(blocks), rec.variables.size());
      for (int b = 0; b < blocks; b++) {
        EXPECT_EQ(b, rec.variables[b]);
        EXPECT_EQ(1, rec.kinds[b]);
        EXPECT_EQ(static_cast<size_t>(c.counts[i]), rec.values[b].size());
        fromRecords[b].insert(fromRecords[b].end(), rec.values[b].begin(), rec.values[b].end());
      }
      EXPECT_EQ(static_cast<std::uint32_t>(9 + 7 * blocks + 8 * blocks * c.counts[i]), rec.length);
    }
    EXPECT_EQ(bytes.size(), total);
    EXPECT_EQ(csv.obs, fromRecords);
    for (int pv = 0; pv < kNumGpuVariables; pv++)
      EXPECT_EQ(static_cast<size_t>(c.replications), fromRecords[pv].size());
  }
}

}  // namespace
