#include "Simulator/SimulatorClass.h"

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <string>

#include "BaseClasses/CPUTime.h"
#include "BaseClasses/DistributionDefinition.h"
#include "BaseClasses/TraceFileContainer.h"
#include "BaseClasses/TraceFileVarnex.h"
#include "BaseClasses/VarnexQueue.h"
#include "Simulator/DataPacket.h"

// Start-up, run and tear-down of the simulation object. Steps whose pieces
// are not part of the program yet are marked "start-up continues:",
// "run continues:" or "tear-down continues:" at the place where they belong;
// each is a call of an operation defined with its own subsystem.

SimulatorClass::SimulatorClass() {
  TheGroupContainer = new List<BaseGroupClass>;
  TheActionContainer = new List<BaseActionClass>;
  std::exit(1);
}

SimulatorClass::SimulatorClass(int argc, char** argv) {
  // 1. Empty reactivation list (a member), no override text, empty lists.
  TheGroupContainer = new List<BaseGroupClass>;
  TheActionContainer = new List<BaseActionClass>;

  // 2. The process-wide generator (always there in this program).
  if (TheDistribution == nullptr || TheDistribution->RNG == nullptr)
    TheDistribution = new UserDistributions(0, 31415);

  // 3. The defaults are the member initializers; then the packet queues.
  UnusedPackets = new VarnexQueue<DataPacket*>(MaxDataPackets);
  OutputPackets = new VarnexQueue<DataPacket*>(MaxDataPackets);

  // 4. Options.
  if (ParseCommandLineOptions(argc, argv) != 0) {
    PrintUsage();
    std::cerr << "ERROR: Parsing command line options" << std::endl;
    std::exit(1);
  }

  // Steady-state runs (-t 0) are not available: refused before any file is
  // made, rather than ending as if a run had taken place.
  if (isTerminatingSimulation == 0) {
    std::cerr << "ERROR: Steady-state simulation (-t 0) is not available; use -t 1" << std::endl;
    std::exit(1);
  }

  // 5. Result files. One that cannot be created ends the run before any
  // replication (the reason is already on standard error).
  if (ASCIIFilename != nullptr) {
    FileCSV = CreateAsciiFile(ASCIIFilename);
    if (FileCSV == nullptr) std::exit(1);
  }
  if (BinFilename != nullptr) {
    FileBin = CreateBinFile(BinFilename);
    if (FileBin == nullptr) std::exit(1);
  }

  // 6. Trace container and its sinks, the text sink before the XML sink. A
  // trace file that cannot be opened ends the process here.
  trace = new TraceFileContainer();
  bool traced = EnableVarnexTrace || EnableXMLTrace;
  if (traced) {
    trace->setTraceLevel(TraceLevel);
    std::string base = (TraceFilename != nullptr) ? TraceFilename : "";
    if (EnableVarnexTrace) {
      if (TraceFilename != nullptr) {
        traceVarnex = new TraceFileVarnex((base + ".txt").c_str());
      } else {
        std::cout << "Adding cout: " << std::endl;
        traceVarnex = new TraceFileVarnex(&std::cout);
      }
      traceVarnex->setTraceLevel(TraceLevel);
      trace->AddTraceFile(traceVarnex);
    }
    // start-up continues: -x adds a TraceFileXML on <name>.xml (or standard
    //   output) at TraceLevel.
  }

  // start-up continues: study and reward model
  //   TheStudy = GenerateStudy(); TheStudy->SetGVs(TheExperimentNumber);
  //   -O: TheStudy->overrideGVs(OverrideString) and its line;
  //   TheModel = TheStudy->GetPVModel(true); trace->addPVModel / printHeader;
  //   PVList, the run kind's selection and TheModel->ConsiderOnly.

  // start-up continues: groups and event handles
  //   TheModel->listGroups(TheGroupContainer); GroupList; EventPointerArray.

  // start-up continues: affects lists chosen by SIMTEST, timed and reported
  //   GenerateConnectivityList() / GenerateConnectivityListOld().

  // start-up continues: event list, generator choice, action list, seeding
  //   TheEventList = new EventList(NumGroups + 1); Tausworthe/MersenneTwister;
  //   ActionList with every Reactivation flag cleared; srnd(seed or 31415);
  //   NumPVs.
}

void SimulatorClass::Run() {
  // run continues: with -w, SimMgrSocket = WaitForSimMgrConnection(60000),
  //   and SimControl = 2 when no manager connects.

  // run continues: isTerminatingSimulation ? TerminatingSimulation()
  //   : SteadyStateSimulation(); each makes and starts _cpuTimer.

  // 3. The binary file's header shows the final count.
  if (FileBin != nullptr) {
    CloseBinFile(*FileBin);
    delete FileBin;
    FileBin = nullptr;
  }

  // 4.
  trace->printFooter();

  // A run that never started its stopwatch spent no time on replications.
  double runSeconds = (_cpuTimer != nullptr) ? _cpuTimer->GetTime() : 0.0;
  std::cout << "Actions fired: " << _fireActionCount << std::endl;
  std::cout << "CPU time (s): " << runSeconds << std::endl;
}

SimulatorClass::~SimulatorClass() {
  delete TheGroupContainer;
  delete TheActionContainer;
  // tear-down continues: TheEventList, EventPointerArray, SimMgrSocket,
  //   ConnectionSocket.
  delete trace;
  // The container does not own its sinks; the text sink goes with it here
  // (every line it wrote is already flushed).
  delete traceVarnex;
  // tear-down continues: traceXML.
  if (FileCSV != nullptr) {
    CloseAsciiFile(*FileCSV);
    delete FileCSV;
    FileCSV = nullptr;
  }
  if (FileBin != nullptr) {
    CloseBinFile(*FileBin);
    delete FileBin;
    FileBin = nullptr;
  }
  // Reports still queued here are never written.
  for (VarnexQueue<DataPacket*>* queue : {OutputPackets, UnusedPackets}) {
    if (queue == nullptr) continue;
    while (DataPacket* packet = queue->Pop()) delete packet;
    delete queue;
  }
  delete CurPacket;
  delete CurSqrPacket;
  delete[] OverrideString;
  delete[] ASCIIFilename;
  delete[] BinFilename;
  delete[] TraceFilename;
  delete[] InitiallyEnabled;
  delete _cpuTimer;
  // tear-down continues: DestructConnectivityList(), DestructStudy().
}
