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
      // A stop (the manager's quit, a failed link) loses no report.
      {"a stopped run is never held", 20, 0.0, 0, 2, true},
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
  EXPECT_EQ(e.created, 10);
  EXPECT_EQ(e.UnusedPackets->GetCount(), 8);
}

TEST(ReportCycle, PacketsAreReusedWhenEveryReportIsWritten) {
  OutputEngine e(3, 2);
  for (int r = 0; r < 2000; r++) e.Replicate({1.0, 2.0, 3.0}, 1e6);
  EXPECT_EQ(e.passes, 1000);
  EXPECT_EQ(e.created, 2);  // the written pair comes back as the current one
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

// A limit raised by the manager mid-run: every packet in circulation grows
// to hold a full report, keeping what it holds and the queues' order.
TEST(ReportCycle, PacketsGrowForANewLimitKeepingTheirObservations) {
  OutputEngine e(2, 4);
  DataPacket* queued[2];
  for (int i = 0; i < 2; i++) {
    queued[i] = e.CreateDataPacket(2);
    for (int pv = 0; pv < 2; pv++) {
      for (int r = 0; r < 4; r++) queued[i]->SetObs(pv, r, 100 * i + 10 * pv + r);
      queued[i]->SetNumObs(pv, 4);
    }
    e.OutputPackets->Push(queued[i]);
  }
  DataPacket* spare = e.CreateDataPacket(2);
  e.UnusedPackets->Push(spare);
  e.CurPacket->SetObs(1, 3, 7.5);

  GrowPacketsOf(e, 9);
  GrowPacketsOf(e, 3);  // a smaller size changes nothing

  for (DataPacket* p : {e.CurPacket, e.CurSqrPacket, queued[0], queued[1], spare})
    EXPECT_EQ(9, p->GetMaxNumReports());
  EXPECT_EQ(7.5, e.CurPacket->GetObsArray(1)[3]);
  ASSERT_EQ(2, e.OutputPackets->GetCount());
  for (int i = 0; i < 2; i++) {
    DataPacket* p = e.OutputPackets->Pop();
    ASSERT_EQ(queued[i], p) << "queue order kept";
    for (int pv = 0; pv < 2; pv++) {
      EXPECT_EQ(4, p->GetNumObs(pv));
      for (int r = 0; r < 4; r++) EXPECT_EQ(100 * i + 10 * pv + r, p->GetObsArray(pv)[r]);
      // The new slots are written without touching the other variable's.
      p->SetObs(pv, 8, -1.0);
    }
    EXPECT_EQ(3.0, p->GetObsArray(0)[3] - 100 * i);
    EXPECT_EQ(13.0, p->GetObsArray(1)[3] - 100 * i);
    e.UnusedPackets->Push(p);
  }
  DataPacket* first = e.UnusedPackets->Pop();
  EXPECT_EQ(spare, first);
  e.UnusedPackets->Push(first);
}

// Held reports never take more than MaxHeldReportBytes of observations:
// the report that would take more makes the pass at once. Large packets are
// made but never filled here, so their pages are never touched.
TEST(ReportCycle, HeldReportsStayWithinTheirMemoryBound) {
  struct Case {
    int reportSize;    // with 12 variables: 96 bytes of values per slot and report
    int reports;       // made after the first ten, at no CPU time
    int passesAfter;   // passes made by these reports
    int createdAfter;  // packets made in all
  };
  const Case cases[] = {
      {1000, 24, 0, 2 + 48},  // 24 reports wait, well within the bound
      {1000, 25, 1, 2 + 48},  // the 25th fills the queue's 50 packets
      {500000, 5, 0, 2 + 10},  // five reports: 229 MiB
      {500000, 6, 1, 2 + 10},  // a sixth would make 275 MiB
      {static_cast<int>(MaxHeldReportBytes / 96) + 1, 1, 1, 2},  // one is already too large
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("report size " + std::to_string(c.reportSize) + ", " + std::to_string(c.reports));
    OutputEngine e(12, c.reportSize);
    auto report = [&e]() {
      for (int j = 0; j < 12; j++) {
        e.CurPacket->SetNumObs(j, 0);
        e.CurSqrPacket->SetNumObs(j, 0);
      }
      return CheckReportSizeOf(e, 0.0);
    };
    for (int r = 0; r < 10; r++) ASSERT_TRUE(report());
    ASSERT_EQ(e.passes, 10);
    for (int r = 0; r < c.reports; r++) report();
    EXPECT_EQ(e.passes, 10 + c.passesAfter);
    EXPECT_EQ(e.created, c.createdAfter);
    std::size_t bytes = static_cast<std::size_t>(e.OutputPackets->GetCount() / 2) * 12u * 8u *
                        static_cast<std::size_t>(c.reportSize);
    EXPECT_LE(bytes, MaxHeldReportBytes);
  }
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
