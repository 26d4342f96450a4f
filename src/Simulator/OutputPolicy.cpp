#include "Simulator/OutputPolicy.h"

#include <fstream>

#include "BaseClasses/VarnexQueue.h"
#include "Platform/FileOutStream.h"
#include "Simulator/DataPacket.h"
#include "Simulator/SimulatorClass.h"

DataPacket* SimulatorClass::CreateDataPacket(int numPV, bool keepObservations) {
  // A terminating report never holds more observations per variable than
  // the run makes in all (-N), so a large -n with a small -N does not
  // reserve memory that no observation will use. In a steady-state run -N
  // bounds only the least batch count, and one event can close any number
  // of another variable's batches: only -n bounds a report there.
  int capacity = ReportSize;
  if (isTerminatingSimulation != 0 && MaxNumOfBatches > 0 && MaxNumOfBatches < capacity)
    capacity = MaxNumOfBatches;
  DataPacket* packet = new DataPacket(-1, -1, numPV, capacity, keepObservations);
  packet->SetClientId(MyClientID);
  packet->SetExperimentNum(static_cast<int>(TheExperimentNumber));
  return packet;
}

bool SimulatorClass::CheckReportSize(double seconds) { return CheckReportSizeOf(*this, seconds); }

int SimulatorClass::OutputThreadFunc() { return OutputPassOf(*this); }

void SimulatorClass::WriteReportsAtStop(bool observationsPending,
                                        const std::function<void()>& report) {
  FinishRun();
  if (observationsPending)
    report();
  else
    OutputThreadFunc();
}

void SimulatorClass::ResetDataPacketBuffer() {
  while (DataPacket* packet = OutputPackets->Pop()) UnusedPackets->Push(packet);
}

vulong SimulatorClass::StaticOutputThreadFunc(void* simulator) {
  SimulatorClass* sim = static_cast<SimulatorClass*>(simulator);
  while (sim->SimControl != 2) sim->OutputThreadFunc();
  return 0;
}
