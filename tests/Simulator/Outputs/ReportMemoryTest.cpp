// One report costs 96 bytes per unit of -n (8 bytes for the value of each
// of the 12 variables; the squares of the values are never written, so they
// are not kept), i.e. 96 × -n bytes: 96 KB with -n 1000. A run whose reports
// are written at once holds that once: the report being filled is the one
// just written, the binary record goes out in pieces, and the most memory
// held stays where it is however many reports follow.
//
// Measured as the most heap the run's own objects held: the engine runs the
// GPU study in this process and every allocation of this test program is
// counted, so neither the machine's load nor the sanitizers' allocator
// (shadow memory, quarantine of freed blocks) adds to the figures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Performance_Variables/PerformanceVariableNode.h"
#include "Simulator/CountedAllocations.h"
#include "Simulator/Run/RunHarness.h"
#include "Simulator/SimulatorClass.h"

namespace {

// The most heap bytes held from the start of the run of "gpusim <args>"
// (the report packets are made there) to its end, beyond those held before
// its start-up; the run must make `reports` reports.
long long PeakBytesOfRun(const std::vector<std::string>& args, std::size_t reports) {
  // Variable numbers count from 0 in every reward model built.
  PerformanceVariableNode::the_id = 0;
  long long before = LiveBytes();
  long long peak = -1;
  RunFiles f = RunWithFiles(
      args, [](SimulatorClass&) { ResetPeakLiveBytes(); },
      [&peak](SimulatorClass&) { peak = PeakLiveBytes(); });
  EXPECT_TRUE(f.binParsed);
  EXPECT_EQ(f.records.size(), reports);
  return peak - before;
}

}  // namespace

TEST(ReportMemory, PeakStaysAtOneReportAcrossSeveralReports) {
  const long long reportSize = 25000;
  const long long report = 96 * reportSize;
  const std::string n = std::to_string(reportSize);
  long long base = PeakBytesOfRun({"-n", "1", "-N", "1"}, 1);
  long long one = PeakBytesOfRun({"-n", n, "-N", n}, 1);
  long long three = PeakBytesOfRun({"-n", n, "-N", std::to_string(3 * reportSize)}, 3);
  // The report is there, and a second one held in memory (two values
  // packets) would show beyond one and a half reports.
  EXPECT_GE(one - base, report) << base << " bytes without reports";
  EXPECT_LE(one - base, report + report / 2) << base << " bytes without reports";
  EXPECT_LE(three - base, report + report / 2) << base << " bytes without reports";
  EXPECT_LE(three - one, report / 4);
}
