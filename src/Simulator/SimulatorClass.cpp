#include "Simulator/SimulatorClass.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <initializer_list>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "BaseClasses/BaseGroupClass.h"
#include "BaseClasses/CPUTime.h"
#include "BaseClasses/DistributionDefinition.h"
#include "BaseClasses/StandardErrors.h"
#include "BaseClasses/TraceFileContainer.h"
#include "BaseClasses/TraceFileVarnex.h"
#include "BaseClasses/TraceFileXML.h"
#include "BaseClasses/VarnexQueue.h"
#include "BaseClasses/VarnexSocket.h"
#include "Performance_Variables/PVModel.h"
#include "Platform/FileIdentity.h"
#include "Platform/FileOutStream.h"
#include "Platform/StopSignals.h"
#include "Simulator/ResultFiles.h"
#include "Simulator/DataPacket.h"
#include "Simulator/EventList.h"
#include "Simulator/MersenneTwister.h"
#include "Simulator/Tausworthe.h"
#include "Study/BaseStudyClass.h"
#include "Study/StudyEntryPoints.h"

// Start-up, run and tear-down of the simulation object. Steps whose pieces
// are not part of the program yet are marked "start-up continues:",
// "run continues:" or "tear-down continues:" at the place where they belong;
// each is a call of an operation defined with its own subsystem.

namespace {

struct OutputFile {
  const char* what;
  std::string name;
  bool result;  // a result file (-a, -b), not a trace file
  // What it is and its name in quotes, as the refusals show it; capitalized
  // where it opens the sentence.
  std::string Shown(bool opening) const {
    std::string shown = std::string(what) + " \"" + name + "\"";
    if (opening) shown[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(shown[0])));
    return shown;
  }
};

const char* const StandardStreamNames[] = {"standard input", "standard output", "standard error"};

}  // namespace

void SimulatorClass::RefuseSharedOutputFiles() const {
  std::vector<OutputFile> files;
  if (ASCIIFilename != nullptr) files.push_back({"the CSV result file (-a)", ASCIIFilename, true});
  if (BinFilename != nullptr) files.push_back({"the binary result file (-b)", BinFilename, true});
  if (TraceFilename != nullptr && EnableVarnexTrace)
    files.push_back({"the text trace file (-f)", std::string(TraceFilename) + ".txt", false});
  if (TraceFilename != nullptr && EnableXMLTrace)
    files.push_back({"the XML trace file (-f)", std::string(TraceFilename) + ".xml", false});
  for (std::size_t i = 0; i < files.size(); i++) {
    for (std::size_t j = i + 1; j < files.size(); j++) {
      if (!NamesSameRegularFile(files[i].name.c_str(), files[j].name.c_str())) continue;
      std::cerr << "ERROR: " << files[i].Shown(true) << " and " << files[j].Shown(false)
                << " are one file; each output needs a file of its own" << std::endl;
      std::exit(1);
    }
  }
  // A trace meant for standard output would go to the null device that
  // stands in for it, and the run would seem to have written it.
  if ((EnableVarnexTrace || EnableXMLTrace) && TraceFilename == nullptr &&
      StandardStreamStartedClosed(1)) {
    std::cerr << "ERROR: The trace would go to standard output, which is closed; name a trace "
                 "file with -f"
              << std::endl;
    std::exit(1);
  }
  // The same for a file whose name leads to the null device standing in
  // for a closed stream (/dev/stdout, /dev/fd/1 and the like): the file
  // itself is /dev/null, which is accepted, so only the name tells.
  for (const OutputFile& f : files) {
    int fd = ClosedStandardStreamReached(f.name.c_str());
    if (fd < 0) continue;
    std::cerr << "ERROR: " << f.Shown(true) << " would go to " << StandardStreamNames[fd]
              << ", which is closed; name another file" << std::endl;
    std::exit(1);
  }
  // The status and exit lines would be mixed into the results.
  for (const OutputFile& f : files) {
    for (int fd : {1, 2}) {
      if (!f.result || !NamesOwnStream(f.name.c_str(), fd)) continue;
      std::cerr << "ERROR: " << f.Shown(true) << " and " << StandardStreamNames[fd]
                << " are one file; each output needs a file of its own" << std::endl;
      std::exit(1);
    }
  }
}

void SimulatorClass::RefuseUnwritableResultFiles() const {
  struct {
    const char* kind;
    const char* name;
  } files[] = {{"CSV", ASCIIFilename}, {"binary", BinFilename}};
  for (const auto& f : files) {
    if (f.name == nullptr) continue;
    int reason = ProbeWritableFile(f.name);
    if (reason == 0) continue;
    ReportUncreatableResultFile(f.kind, f.name, reason);
    std::exit(1);
  }
}

bool SimulatorClass::TraceWriteFailed() const {
  return (traceVarnex != nullptr && traceVarnex->WriteFailed()) ||
         (traceXML != nullptr && traceXML->WriteFailed());
}

bool SimulatorClass::StopRequested() const { return StopSignalReceived() != 0 || TraceWriteFailed(); }

SimulatorClass::SimulatorClass() {
  TheGroupContainer = new List<BaseGroupClass>;
  TheActionContainer = new List<BaseActionClass>;
  std::exit(1);
}

namespace {

void ReportUnwrittenTraceFile(const std::string& name) {
  std::cout.flush();
  std::cerr << "ERROR: Writing the trace file " << name << " failed; the file is incomplete" << std::endl;
}

}  // namespace

// A result or trace file that cannot be created ends the run before any
// replication (the reason is already on standard error), and so does one
// whose header cannot be written (a full device; a pipe, where the binary
// header cannot be rewritten). The trace files' sinks are made here, the
// text sink before the XML sink, each writing its header as its file is
// started.
void SimulatorClass::OpenOutputFiles() {
  StartUpFiles files;
  bool traceFiles = TraceFilename != nullptr && (EnableVarnexTrace || EnableXMLTrace);
  std::string textName = traceFiles ? std::string(TraceFilename) + ".txt" : "";
  std::string xmlName = traceFiles ? std::string(TraceFilename) + ".xml" : "";
  TraceFileVarnex* text = nullptr;
  TraceFileXML* xml = nullptr;
  // Makes the sink on its stream, which it takes over, and writes its
  // header.
  auto start = [this](const std::string& name, auto make) {
    return [this, name, make](FileOutStream* stream) {
      TraceFile* sink = make(stream);
      sink->AdoptStream();
      sink->setTraceLevel(TraceLevel);
      sink->printHeader(TheModel);
      if (!sink->WriteFailed()) return true;
      ReportUnwrittenTraceFile(name);
      return false;
    };
  };
  auto refusal = [](const std::string& name) {
    return [name](int reason) { ReportUnopenableTraceFile(name.c_str(), reason); };
  };
  if (traceFiles && EnableVarnexTrace) {
    files.Add("trace", textName.c_str(), std::ios::out,
              start(textName, [&text](std::ostream* s) { return text = new TraceFileVarnex(s); }),
              refusal(textName));
  }
  if (traceFiles && EnableXMLTrace) {
    files.Add("trace", xmlName.c_str(), std::ios::out,
              start(xmlName, [&xml](std::ostream* s) { return xml = new TraceFileXML(s); }),
              refusal(xmlName));
  }
  AddResultFiles(*this, files);
  files.Open();
  files.Publish();
  // A trace file written in place gets its sink in Publish.
  if (text != nullptr) trace->AddTraceFile(traceVarnex = text);
  if (xml != nullptr) trace->AddTraceFile(traceXML = xml);
  if (traceFiles) trace->addPVModel(TheModel);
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

  // An experiment the study does not have is refused here, before any file
  // is made: the study's value arrays hold one entry per experiment. The
  // study made now is the one step 7 gets.
  TheStudy = GenerateStudy();
  if (TheExperimentNumber >= TheStudy->GetNumExps()) {
    std::cerr << "ERROR: Experiment " << TheExperimentNumber
              << " does not exist: the study's experiments are numbered from 0 to "
              << static_cast<long long>(TheStudy->GetNumExps()) - 1 << std::endl;
    std::exit(1);
  }

  // A seed on which the chosen generator can only repeat one value would
  // make every random choice of the run go the same way: refused before any
  // file is made.
  if (RandomNumberGenerator == TAUSWORTHE &&
      Tausworthe::SeedGivesOneValue(RandomNumberSeed != 0 ? RandomNumberSeed : 31415)) {
    std::cerr << "ERROR: Random Number Seed " << RandomNumberSeed
              << " gives the Tausworthe generator (-r 1) only the value 0; choose another seed"
              << std::endl;
    std::exit(1);
  }

  // Two outputs written to one file would interleave into a file that is
  // neither: refused before any file is made, so nothing is truncated.
  RefuseSharedOutputFiles();
  // Both result files must be writable before either is made: a -b path
  // that cannot be created must not cost an existing -a file its contents.
  RefuseUnwritableResultFiles();

  // The trace files too are known to be writable before any file is made.
  bool traced = EnableVarnexTrace || EnableXMLTrace;
  std::string traceText = (TraceFilename != nullptr) ? std::string(TraceFilename) + ".txt" : "";
  std::string traceXMLName = (TraceFilename != nullptr) ? std::string(TraceFilename) + ".xml" : "";
  if (TraceFilename != nullptr) {
    for (const std::string* name : {EnableVarnexTrace ? &traceText : nullptr,
                                    EnableXMLTrace ? &traceXMLName : nullptr}) {
      if (name == nullptr) continue;
      int reason = ProbeWritableFile(name->c_str());
      if (reason == 0) continue;
      ReportUnopenableTraceFile(name->c_str(), reason);
      std::exit(1);
    }
  }

  // 6. The trace container. Its sinks are made once the model is built (a
  // refusal while it is built must not truncate a trace file), just before
  // the header.
  trace = new TraceFileContainer();
  if (EnableVarnexTrace && TraceFilename == nullptr) std::cout << "Adding cout: " << std::endl;

  // 7-9. The experiment's global variables, then the override text: both
  // are final before the reward model builds the composed model, which reads
  // them from its construction on.
  TheStudy = GenerateStudy();
  TheStudy->SetGVs(static_cast<int>(TheExperimentNumber));
  if (OverrideString != nullptr) {
    TheStudy->overrideGVs(OverrideString);
    std::cout << "Overriding global variables in simulator" << std::endl;
  }

  // 10. The reward model (owned by the study) and the trace header.
  TheModel = TheStudy->GetPVModel(true);
  // A steady-state variable whose window cannot move is refused before any
  // file is made.
  if (isTerminatingSimulation == 0) CheckSteadyStateVariables();
  // The sinks on standard output, the text sink before the XML sink. Those
  // on files are made with the result files (OpenOutputFiles), which write
  // their headers.
  if (traced) trace->setTraceLevel(TraceLevel);
  if (traced && TraceFilename == nullptr) {
    if (EnableVarnexTrace) {
      traceVarnex = new TraceFileVarnex(&std::cout);
      traceVarnex->setTraceLevel(TraceLevel);
      trace->AddTraceFile(traceVarnex);
    }
    if (EnableXMLTrace) {
      traceXML = new TraceFileXML(&std::cout);
      traceXML->setTraceLevel(TraceLevel);
      trace->AddTraceFile(traceXML);
    }
    trace->addPVModel(TheModel);
  }
  if (!traced || TraceFilename == nullptr) trace->printHeader();

  // 5. Result files, made once the model is built: a refusal while it is
  // built (such as a size the program does not fit in) must not truncate a
  // file of the same name. An existing file keeps its contents unless every
  // result file is made with its header; else the start-up ends here, before
  // any replication, with the reason on standard error. With -w they are
  // made once a manager is connected, so a wait that finds none leaves
  // existing files alone.
  if (!WaitForSocket) OpenOutputFiles();

  // 11-12. Only the variables of the run's kind are accumulated; the others
  // get a window that never closes. The reward model's stop time was fixed
  // when it was built and does not move.
  PVType wanted = (isTerminatingSimulation != 0) ? terminating : steady_state;
  PVList = TheModel->PerformanceVariableList;
  std::vector<int> selected;
  for (int i = 0; i < TheModel->Number_Of_Performance_Variables; i++) {
    if (PVList[i]->Type == wanted)
      selected.push_back(i);
    else
      PVList[i]->Stop = 1.7976931348623157e308;
  }
  // An empty selection must still be a list: a null one means "every
  // variable".
  static int noVariable = 0;
  TheModel->ConsiderOnly(selected.empty() ? &noVariable : selected.data(),
                         static_cast<int>(selected.size()));

  // 13-14. The groups, and one event handle per group.
  TheModel->listGroups(TheGroupContainer);
  GroupList = TheGroupContainer->getList();
  int numGroups = TheModel->getNumGroups();
  EventPointerArray = new (std::nothrow) PAddress[numGroups > 0 ? numGroups : 1];
  if (EventPointerArray == nullptr) MemoryAllocationError();
  for (int g = 0; g < numGroups; g++) GroupList[g]->EventPointer = &EventPointerArray[g];
  // A group waits for reactivation at most once: with this many nodes ready
  // the step never allocates for the list.
  TheReactivationList.reserve(static_cast<std::size_t>(numGroups > 0 ? numGroups : 0));

  // 15-16. The affects lists, by the builder that SIMTEST names (unset: 2;
  // any other number builds none), and the time the build took.
  CPUTime buildTimer;
  buildTimer.Start();
  const char* simtest = std::getenv("SIMTEST");
  // Read as a decimal integer; a value too large for an int (where atoi has
  // no defined result) names no builder.
  int builder = 2;
  if (simtest != nullptr) {
    errno = 0;
    long long v = std::strtoll(simtest, nullptr, 10);
    builder = (errno == ERANGE || v < INT_MIN || v > INT_MAX) ? -1 : static_cast<int>(v);
  }
  short built = 0;
  if (builder == 2) {
    std::cout << "GenerateConnectivityList()" << std::endl;
    built = GenerateConnectivityList();
  } else if (builder == 0 || builder == 1) {
    std::cout << "GenerateConnectivityListOld()" << std::endl;
    built = GenerateConnectivityListOld();
  }
  if (built != 0) {
    std::cerr << "Error Generating Connectivity List\n";
    std::exit(1);
  }
  std::cout << "GenerateConnectivityList() Time=" << buildTimer.GetTime() << std::endl;
  std::cout.flush();

  // 17. The event list: room for one event per group, and one more.
  TheEventList = new (std::nothrow) EventList(numGroups + 1);
  if (TheEventList == nullptr) MemoryAllocationError();

  // 18. The generator that -r chose; the lagged Fibonacci one is already there.
  if (RandomNumberGenerator == TAUSWORTHE || RandomNumberGenerator == MERSENNE_TWISTER) {
    ::RandomNumberGenerator* chosen = nullptr;  // the class, not the member
    if (RandomNumberGenerator == TAUSWORTHE)
      chosen = new (std::nothrow) Tausworthe();
    else
      chosen = new (std::nothrow) MersenneTwister();
    if (chosen == nullptr) MemoryAllocationError();
    delete TheDistribution->RNG;
    TheDistribution->RNG = chosen;
  }

  // 19. The action list; no action waits for reactivation yet.
  TheModel->listActions(TheActionContainer);
  ActionList = TheActionContainer->getList();
  for (int a = 0; a < TheActionContainer->getNumItems(); a++) ActionList[a]->Reactivation = false;

  // 20. The one seeding of the run: the stream runs on across replications.
  TheDistribution->RNG->srnd(RandomNumberSeed != 0 ? RandomNumberSeed : 31415);

  // 21.
  NumPVs = TheModel->Number_Of_Performance_Variables;
}

void SimulatorClass::Run() {
  // 1. With -w, no replication runs without a manager. A wait that finds
  // none has said why on standard error; it ends the run before any result
  // file is made.
  if (WaitForSocket) {
    SimMgrSocket = WaitForSimMgrConnection(60000);
    if (SimMgrSocket == nullptr) {
      SimControl = 2;
      // A stop signal ended the wait: nothing was made, nothing was run.
      int sig = StopSignalReceived();
      std::exit(sig != 0 ? 128 + sig : 1);
    }
    OpenOutputFiles();
  }

  // 2. The run of the kind chosen. It makes and starts _cpuTimer.
  if (isTerminatingSimulation != 0)
    TerminatingSimulation();
  else
    SteadyStateSimulation();

  // 3. The binary file's header shows the final count, and the CSV file
  // gets its closing line here rather than at tear-down: both files are
  // complete before the closing lines go to standard output, and a failed
  // end is known before anything says the run went well.
  bool binWritten = true;
  if (FileBin != nullptr) {
    CloseBinFile(*FileBin);
    binWritten = !FileBin->fail();
    delete FileBin;
    FileBin = nullptr;
  }
  // Both files are flushed after every report, so a stream in error here has
  // lost reports (a full disk, a device that refuses them). An intact CSV
  // file still gets its closing line; one with a gap does not.
  bool csvWritten = true;
  if (FileCSV != nullptr) {
    if (!FileCSV->fail()) CloseAsciiFile(*FileCSV);
    csvWritten = !FileCSV->fail();
    delete FileCSV;
    FileCSV = nullptr;
  }

  // The manager gets what was sent to it before the link closes, and a lost
  // link is said once, whichever kind of run it stopped.
  EndManagerLink();

  // 4.
  trace->printFooter();

  // A run that never started its stopwatch spent no time on replications.
  double runSeconds = (_cpuTimer != nullptr) ? _cpuTimer->GetTime() : 0.0;
  std::cout << "Actions fired: " << _fireActionCount << std::endl;
  std::cout << "CPU time (s): " << runSeconds << std::endl;

  // An incomplete file is no good end: no GOOD EXIT, status 1. A trace file that stopped taking lines is incomplete as well.
  bool traceWritten = true;
  if (TraceFilename != nullptr) {
    for (TraceFile* sink : {static_cast<TraceFile*>(traceVarnex), static_cast<TraceFile*>(traceXML)}) {
      if (sink == nullptr || !sink->WriteFailed()) continue;
      std::cout.flush();
      std::cerr << "ERROR: Writing the trace file " << TraceFilename
                << (sink == traceXML ? ".xml" : ".txt") << " failed; the file is incomplete" << std::endl;
      traceWritten = false;
    }
  } else if (TraceWriteFailed()) {
    // Both sinks write to standard output: one line says it.
    std::cerr << "ERROR: Writing the trace to standard output failed; the trace is incomplete"
              << std::endl;
    traceWritten = false;
  }
  if (!binWritten || !csvWritten || !traceWritten) {
    if (!binWritten) ReportUnwrittenFile("binary", BinFilename);
    if (!csvWritten) ReportUnwrittenFile("CSV", ASCIIFilename);
    std::exit(1);
  }
  // A steady-state run that ended on a window that stopped moving has its
  // reports written and its line on standard error; it is no good end.
  if (BatchWindowStuck) std::exit(1);
  // The manager's switch left nothing to write the reports to (said when it
  // happened).
  if (NoOutputLeft) std::exit(1);
  // Stopped from outside: every report made is written and the files are
  // closed, but the run did not end on its own.
  if (int sig = StopSignalReceived()) std::exit(128 + sig);
}

SimulatorClass::~SimulatorClass() {
  delete TheGroupContainer;
  delete TheActionContainer;
  delete TheEventList;
  delete[] EventPointerArray;
  delete SimMgrSocket;
  SimMgrSocket = nullptr;
  delete ConnectionSocket;
  ConnectionSocket = nullptr;
  delete trace;
  // The container does not own its sinks; they go with it here (every line
  // the text sink wrote is already flushed, and the XML document was closed
  // by the footer).
  delete traceVarnex;
  delete traceXML;
  // A closing line that cannot be written leaves an incomplete file: said,
  // and the status is 1 even though the run itself ended well.
  bool filesWritten = true;
  if (FileCSV != nullptr) {
    CloseAsciiFile(*FileCSV);
    if (FileCSV->fail()) {
      ReportUnwrittenFile("CSV", ASCIIFilename);
      filesWritten = false;
    }
    delete FileCSV;
    FileCSV = nullptr;
  }
  if (FileBin != nullptr) {
    CloseBinFile(*FileBin);
    if (FileBin->fail()) {
      ReportUnwrittenFile("binary", BinFilename);
      filesWritten = false;
    }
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
  // The affects lists hang on the model's actions: freed before the study
  // deletes the reward model and with it the composed model.
  DestructConnectivityList();
  DestructStudy();
  TheStudy = nullptr;
  TheModel = nullptr;
  if (!filesWritten) std::exit(1);
}
