#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "OutputFixture.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Reports are queued in pairs (values, squares).
void PreQueue(OutputEngine& e, int packets) {
  for (int i = 0; i < packets; i++) e.OutputPackets->Push(e.CreateDataPacket(e.NumPVs));
}

}  // namespace

TEST(ReportCycle, HoldingRuleTable) {
  struct Row {
    const char* what;
    vlong passCounter;  // NumberReports before the call
    double seconds;
    int queuedBefore;  // packets waiting before this report's pair is pushed
    int runState;
    bool written;
  };
  const Row rows[] = {
      {"first pass, no time", 1, 0.0, 0, 0, true},
      {"tenth pass still written", 10, 0.0, 0, 0, true},
      {"eleventh pass held when cheap", 11, 0.0, 0, 0, false},
      {"held just under 0.2 s per pass", 11, 2.19, 0, 0, false},
      // 2.3 s over 11 passes is 0.209; over 12 it would be 0.192 and held.
      {"ratio from the counter before its increment", 11, 2.3, 0, 0, true},
      {"costly passes are written", 500, 1000.0, 0, 0, true},
      // 46 waiting plus this pair is 48, under 50.
      {"held below the queue limit", 20, 0.0, 46, 0, false},
      // 48 waiting plus this pair is 50: counted after the push.
      {"queue full after the push", 20, 0.0, 48, 0, true},
      {"finishing overrides holding", 20, 0.0, 10, 1, true},
      {"a stopped run holds like a running one", 20, 0.0, 0, 2, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    OutputEngine e(2, 1);
    std::ostringstream csv;
    e.FileCSV = &csv;
    e.NumberReports = r.passCounter;
    PreQueue(e, r.queuedBefore);
    e.SimControl = r.runState;
    e.CurPacket->SetNumObs(0, 1);

    bool passed = CheckReportSizeOf(e, r.seconds);

    EXPECT_EQ(passed, r.written);
    EXPECT_EQ(e.passes, r.written ? 1 : 0);
    EXPECT_EQ(e.NumberReports, r.passCounter + (r.written ? 1 : 0));
    EXPECT_EQ(e.OutputPackets->GetCount(), r.written ? 0 : r.queuedBefore + 2);
    if (r.written) {
      EXPECT_EQ(Lines(csv.str()).size(), 1u);  // only this report has an observation
    }
    int expectedState = (r.runState == 1 && r.written) ? 2 : r.runState;
    EXPECT_EQ(e.SimControl, expectedState);
    // A fresh pair is always ready for the next report.
    EXPECT_NE(e.CurPacket, nullptr);
    EXPECT_NE(e.CurSqrPacket, nullptr);
    EXPECT_NE(e.CurPacket, e.CurSqrPacket);
  }
}

TEST(ReportCycle, HeldReportsGoOutInOrderAndAFinishingRunDrainsTheQueue) {
  OutputEngine e(1, 1);
  std::ostringstream csv;
  e.FileCSV = &csv;
  e.MaxNumOfBatches = 15;
  for (int r = 1; r <= 15; r++) {
    e.Replicate({static_cast<double>(r)});
    if (r <= 10) {
      EXPECT_EQ(e.passes, r) << "the first ten reports go out at once";
    } else if (r < 15) {
      EXPECT_EQ(e.passes, 10) << "held at report " << r;
    }
  }
  // The -N limit made the run finish: everything queued went out, then it stopped.
  EXPECT_EQ(e.passes, 11);
  EXPECT_EQ(e.SimControl, 2);
  EXPECT_EQ(e.OutputPackets->GetCount(), 0);
  std::vector<std::string> lines = Lines(csv.str());
  ASSERT_EQ(lines.size(), 15u);
  for (int r = 1; r <= 15; r++) EXPECT_EQ(lines[r - 1], "0," + std::to_string(r) + ".0");
  // Four reports waited: their packets were made once, then they circulate.
  EXPECT_EQ(e.created, 12);
  EXPECT_EQ(e.UnusedPackets->GetCount(), 10);
}

TEST(ReportCycle, PacketsAreReusedWhenEveryReportIsWritten) {
  OutputEngine e(3, 2);
  for (int r = 0; r < 2000; r++) e.Replicate({1.0, 2.0, 3.0}, 1e6);
  EXPECT_EQ(e.passes, 1000);
  EXPECT_EQ(e.created, 4);  // the current pair and one pair in circulation
}

TEST(ReportCycle, ReportSizesAndFilesForTwoPerReportAndALimitOfFive) {
  OutputEngine e(2, 2);
  e.MaxNumOfBatches = 5;
  std::ostringstream csv;
  std::stringstream bin;
  e.FileCSV = &csv;
  e.FileBin = &bin;
  e.UpdateBinFileHeader(bin);  // as the file is created

  std::vector<std::string> headers;
  for (int r = 0; r < 5; r++) {
    if (e.Replicate({r + 0.5, -r - 1.0})) headers.push_back(bin.str().substr(0, 256));
  }
  EXPECT_EQ(e.SimControl, 2);

  EXPECT_EQ(Lines(csv.str()), (std::vector<std::string>{
                                  "0,0.5", "0,1.5", "1,-1.0", "1,-2.0",  // report 1
                                  "0,2.5", "0,3.5", "1,-3.0", "1,-4.0",  // report 2
                                  "0,4.5", "1,-5.0",                     // report 3: one left
                              }));

  // The header shows the replications done at each pass.
  ASSERT_EQ(headers.size(), 3u);
  const char* batches[] = {"BATCHES=2,,", "BATCHES=4,,", "BATCHES=5,,"};
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(headers[i].size(), 256u);
    EXPECT_NE(headers[i].find(batches[i]), std::string::npos) << headers[i].c_str();
  }

  // Records: 9 + 7 per block + 8 per value; 2, 2 and 1 observations per variable.
  std::string body = bin.str().substr(256);
  const std::size_t lengths[] = {9 + 14 + 32, 9 + 14 + 32, 9 + 14 + 16};
  std::size_t at = 0;
  for (std::size_t len : lengths) {
    ASSERT_LE(at + 4, body.size());
    std::uint32_t field = 0;
    for (int k = 0; k < 4; k++) field = (field << 8) | static_cast<unsigned char>(body[at + k]);
    EXPECT_EQ(field, len);
    at += len;
  }
  EXPECT_EQ(at, body.size());
}

// Squares are never written, so the current squares packet keeps no
// observations after every report, also when the pool hands the two kinds
// back the other way round, and the values packet always keeps them.
TEST(ReportCycle, SquaresPacketsKeepNoObservations) {
  OutputEngine e(3, 4);
  std::ostringstream csv;
  e.FileCSV = &csv;
  for (int report = 0; report < 6; report++) {
    SCOPED_TRACE(report);
    if (report == 0 || report == 3) {
      // A pool that hands out a squares packet first: at report 0 it is the
      // only one (the values packet is made afresh), at 3 it is queued ahead
      // of the last report's pair.
      DataPacket* squares = e.CreateDataPacket(e.NumPVs);
      squares->DropObservations();
      if (report == 3) {
        while (DataPacket* p = e.UnusedPackets->Pop()) e.OutputPackets->Push(p);
        e.UnusedPackets->Push(squares);
        while (DataPacket* p = e.OutputPackets->Pop()) e.UnusedPackets->Push(p);
      } else {
        e.UnusedPackets->Push(squares);
      }
    }
    for (int pv = 0; pv < 3; pv++) {
      e.CurPacket->SetObs(pv, 0, 10.0 * report + pv);
      e.CurPacket->SetNumObs(pv, 1);
      e.CurSqrPacket->SetObs(pv, 0, 1.0);  // stores nothing once dropped
      e.CurSqrPacket->SetNumObs(pv, 1);
    }
    CheckReportSizeOf(e, 0.0);
    ASSERT_TRUE(e.CurPacket->KeepsObservations());
    EXPECT_FALSE(e.CurSqrPacket->KeepsObservations());
    EXPECT_EQ(e.CurSqrPacket->GetObsArray(0), nullptr);
  }
  // Every report's values went out, none of the squares.
  std::vector<std::string> lines = Lines(csv.str());
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(lines[0], "0,0.0");
  EXPECT_EQ(lines[17], "2,52.0");
}
