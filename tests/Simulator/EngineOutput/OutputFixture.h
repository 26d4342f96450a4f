/*
 * Stands in for the simulator engine with only the members its report cycle reads and writes, so
 * OutputPassOf, CheckReportSizeOf and GrowPacketsOf can run on it in tests. Replicate stores one
 * run's totals and their squares in the current packet pair at slot counter. When the report size
 * or the -N limit is reached it sets the counts and calls CheckReportSizeOf. OutputThreadFunc runs
 * a pass that writes through OutputDataBinary and OutputDataCSV with the simulator's own encoders.
 * The passes and created counters let tests see how many passes ran and how many packets were
 * made.
 */
#ifndef TESTS_ENGINE_OUTPUT_FIXTURE_H
#define TESTS_ENGINE_OUTPUT_FIXTURE_H

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "BaseClasses/VarnexQueue.h"
#include "Simulator/DataMessage.h"
#include "Simulator/DataPacket.h"
#include "Simulator/OutputPolicy.h"
#include "Simulator/ResultFiles.h"

class VarnexSocket;

// An engine with the simulator's output members, writing through the same
// formats, so the report cycle runs without a model.
struct OutputEngine {
  // Both queues are sized by MaxDataPackets, which already holds 50 because in-class initializers
  // run before the constructor body.
  explicit OutputEngine(int numPVs, int reportSize)
      : NumPVs(numPVs), ReportSize(reportSize) {
    UnusedPackets = new VarnexQueue<DataPacket*>(MaxDataPackets);
    OutputPackets = new VarnexQueue<DataPacket*>(MaxDataPackets);
    CurPacket = CreateDataPacket(NumPVs);
    CurSqrPacket = CreateDataPacket(NumPVs, false);  // as the runs make it
  }
  // Deletes every packet still queued in either queue, then the current pair.
  ~OutputEngine() {
    for (VarnexQueue<DataPacket*>* q : {OutputPackets, UnusedPackets}) {
      while (DataPacket* p = q->Pop()) delete p;
      delete q;
    }
    delete CurPacket;
    delete CurSqrPacket;
  }
  OutputEngine(const OutputEngine&) = delete;
  OutputEngine& operator=(const OutputEngine&) = delete;

  // created counts every packet made, so tests can check that the pools reuse packets.
  DataPacket* CreateDataPacket(int numPV, bool keepObservations = true) {
    created++;
    DataPacket* p = new DataPacket(-1, -1, numPV, ReportSize, keepObservations);
    p->SetClientId(MyClientID);
    p->SetExperimentNum(static_cast<int>(TheExperimentNumber));
    return p;
  }
  // passes counts the passes that actually ran.
  int OutputThreadFunc() {
    passes++;
    return OutputPassOf(*this);
  }
  int OutputCPUTime(VarnexSocket*, double) { return 0; }
  void ListenToSimMgr(VarnexSocket*) {}
  // Encodes into the reused message buffer and returns the record's byte count, writing it only
  // when a stream is given.
  int OutputDataBinary(VarnexSocket*, std::ostream* ostr, DataPacket* dp, DataPacket* dpsqr) {
    std::size_t n = EncodeDataMessage(message, MyClientID, TheExperimentNumber, *dp, dpsqr);
    if (ostr != nullptr) {
      ostr->write(message.data(), static_cast<std::streamsize>(n));
      ostr->flush();
    }
    return static_cast<int>(n);
  }
  void OutputDataCSV(std::ostream& ostr, DataPacket* dp, DataPacket* dpsqr) {
    WriteAsciiObservations(ostr, *dp, dpsqr);
  }
  void UpdateBinFileHeader(std::ostream& ostr) {
    RewriteBinFileHeader(ostr, BuildBinFileHeader(BinFileVersion, TheExperimentNumber,
                                                  RandomNumberSeed, "Lagged Fibonacci", BatchRuns));
  }

  // One replication's observations, as the terminating run stores them; a
  // report when the packet is full or the -N limit is reached.
  bool Replicate(const std::vector<double>& totals, double seconds = 0.0) {
    for (int j = 0; j < NumPVs; j++) {
      CurPacket->SetObs(j, counter, totals[j]);
      CurSqrPacket->SetObs(j, counter, totals[j] * totals[j]);
    }
    counter++;
    BatchRuns++;
    bool report = counter == ReportSize;
    // Reaching the -N limit sets SimControl to 1 and forces a report, even with the packet not
    // full.
    if (MaxNumOfBatches > 0 && BatchRuns >= MaxNumOfBatches) {
      SimControl = 1;
      report = true;
    }
    if (!report) return false;
    // The counts are set only now, when the report is due; until then the slots just fill.
    for (int j = 0; j < NumPVs; j++) {
      CurPacket->SetNumObs(j, counter);
      CurSqrPacket->SetNumObs(j, counter);
    }
    CPUSeconds = seconds;
    CheckReportSizeOf(*this, seconds);
    // The next replication starts at slot 0 of whatever pair is current after the check.
    counter = 0;
    return true;
  }

  VarnexSocket* SimMgrSocket = nullptr;
  VarnexQueue<DataPacket*>* UnusedPackets = nullptr;
  VarnexQueue<DataPacket*>* OutputPackets = nullptr;
  DataPacket* CurPacket = nullptr;
  DataPacket* CurSqrPacket = nullptr;
  int MaxDataPackets = 50;
  vlong NumberReports = 1;
  int NumPVs;
  int ReportSize;
  int MyClientID = 0;
  vulong TheExperimentNumber = 0;
  vulong RandomNumberSeed = 31415;
  double CPUSeconds = 0.0;
  int SimControl = 0;
  int MaxNumOfBatches = 0;
  std::int64_t BatchRuns = 0;
  std::ostream* FileBin = nullptr;
  std::ostream* FileCSV = nullptr;

  int counter = 0;
  int passes = 0;
  int created = 0;
  std::vector<char> message;
};

#endif
