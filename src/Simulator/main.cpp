#include <csignal>
#include <iostream>
#include <new>

#include "BaseClasses/StandardErrors.h"
#include "Platform/FileIdentity.h"
#include "Platform/StopSignals.h"
#include "Simulator/SimulatorClass.h"

namespace {

int RunSimulator(int argc, char** argv) {
  SimulatorClass simulator(argc, argv);
  std::cout << "SIMULATOR::Preparing to run()" << std::endl;
  simulator.Run();
  std::cout << "SIMULATOR::MAIN()-GOOD EXIT" << std::endl;
  std::cerr << "SIMULATOR::MAIN()-GOOD EXIT" << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Started with standard output closed, the first result file opened would
  // take its place and get the status lines.
  OccupyClosedStandardStreams();
  // From here on SIGINT and SIGTERM stop the run before its next firing,
  // with complete files, also when the process was started with them
  // blocked.
  InstallStopSignalHandlers();
  // A reader that has gone (`| head`) makes a write fail like any other
  // (EPIPE) instead of ending the process before its files are closed.
  std::signal(SIGPIPE, SIG_IGN);
  // An allocation that fails anywhere ends the program with the framework's
  // allocation report and status 1.
  try {
    return RunSimulator(argc, argv);
  } catch (const std::bad_alloc&) {
    MemoryAllocationError();
  }
}
