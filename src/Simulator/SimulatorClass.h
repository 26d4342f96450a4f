#ifndef SIMULATORCLASS_H
#define SIMULATORCLASS_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <list>
#include <string>

#include "BaseClasses/List.h"
#include "Platform/FixedWidth.h"
#include "Simulator/PAddress.h"

// Classes of the other subsystems that the simulator object only points at.
class PVModel;
class PerformanceVariableNode;
class BaseActionClass;
class BaseGroupClass;
class BaseStudyClass;
class EventList;
class Event;
class PAddress;
class ActionAffectsElement;
class DataPacket;
class VarnexSocket;
class TraceFileContainer;
class TraceFileVarnex;
class TraceFileXML;
class CPUTime;
class FileOutStream;
struct ManagerCommand;
template <class T>
class VarnexQueue;
template <class Key>
class Heap;

// The one simulation object of the process: start-up (constructor), the run
// (Run) and tear-down (destructor). The definitions are split by concern:
//   SimulatorClass.cpp   constructor, destructor, Run
//   CommandLine.cpp      ParseCommandLineOptions, PrintUsage
//   Formatting.cpp       to_string, RemoveTrailingZeros
//   InvalidDistParams.cpp HandleInvalidDistParams
// and the step, affects lists, runs, output policy, result files and manager
// link each in a source file of their own.
//
// Every integer the interfaces declare "long" is 32 bits (vlong/vulong); the
// firing and replication counters are 64-bit so that a long run cannot wrap
// them (they print the same number).
class SimulatorClass {
 public:
  enum RandomNumberGeneratorType {
    LAGGED_FIBONACCI = 0,
    TAUSWORTHE = 1,
    MERSENNE_TWISTER = 2,
    MAX_NUM_GENERATORS = 3
  };

  // ---- start-up, run and tear-down (SimulatorClass.cpp) ----
  SimulatorClass(int argc, char** argv);
  SimulatorClass();  // nothing calls it: builds the lists, then exits with status 1
  ~SimulatorClass();
  void Run();
  // Ends the process with status 1 when two of the files that -a, -b and -f
  // name are one file, a result file is standard output or error, the trace
  // would go to standard output and the process was started without one, or
  // an output's name leads to a standard stream it was started without.
  void RefuseSharedOutputFiles() const;
  void RefuseUnwritableResultFiles() const;
  // "ERROR: Writing the <kind> result file <name> failed; ..." on standard
  // error (defined with the result files).
  static void ReportUnwrittenFile(const char* kind, const char* name);
  // Creates the -a and -b files and the trace files of -f, each with its
  // header, and only then gives each its name: a refusal on the way costs no
  // existing file its contents. With -w once the manager is connected.
  void OpenOutputFiles();
  // True once the run must end before its next firing: a stop signal came
  // (SIGINT, SIGTERM) or a trace stopped taking lines. The replication or
  // batch in progress is then abandoned and every report made is written.
  // (A result file that stops taking data finishes the run in the output
  // pass itself.)
  bool StopRequested() const;
  // A trace sink's stream stopped taking lines.
  bool TraceWriteFailed() const;

  SimulatorClass(const SimulatorClass&) = delete;
  SimulatorClass& operator=(const SimulatorClass&) = delete;

  // ---- command line (CommandLine.cpp) ----
  // 0 when every argument was accepted, 1 at the first rejected one.
  short ParseCommandLineOptions(int argc, char** argv);
  void PrintUsage();  // on standard error

  // ---- simulation step ----
  bool SimStep();
  // SimStep while the next event is due at or before `stop` and there is
  // one, the state printed after each firing above trace level 2. False when
  // a stop (StopRequested) came before a firing: the steps end there.
  bool SimStepsUntil(double stop);
  bool SimStepSS();
  short GenerateInitialEnabledList();
  short GenerateCompleteEventList();
  short GenerateCompleteEventListSS();
  void CheckReactivationList();
  void RemoveAffectedActions();
  void InsertAffectedActions();

  // ---- affects lists ----
  short GenerateConnectivityList();
  short GenerateConnectivityListOld();
  short AddActionAffects(BaseActionClass* group, BaseActionClass* action);
  short AddActionAffectsOld(BaseActionClass* group, BaseActionClass* action);
  void ClearActionAffectsList(BaseActionClass* action);
  void DestructConnectivityList();
  void PrintConnectivityList(std::ostream& out);

  // ---- terminating and steady-state runs ----
  void TerminatingSimulation();
  void SteadyStateSimulation();
  void CheckCompletedBatches(PerformanceVariableNode** ThePVList, int* ResultCounters,
                             int* ResultSqrCounters);
  void SendSSResults(int* ResultCounters, int* ResultSqrCounters);
  // What a run stopped before a firing (see StopRequested) writes: it
  // finishes, and every report made is written, held ones too (a finishing
  // run holds nothing back). Observations stored since the last report make
  // one more report, which `report` queues; without any, the held reports go
  // out alone, with no empty record after them.
  void WriteReportsAtStop(bool observationsPending, const std::function<void()>& report);
  // The run finishes (SimControl 1) unless it is stopped already: finishing
  // never undoes a stop (by the manager, a lost link), after which the run
  // writes nothing more.
  void FinishRun() {
    if (SimControl == 0) SimControl = 1;
  }
  // Start-up of a steady-state run: ends the process with status 1 when a
  // steady-state variable's batch window cannot move from batch to batch,
  // and says on standard error when -N cannot end the run.
  void CheckSteadyStateVariables() const;

  // ---- report packets and output policy ----
  // keepObservations false: a report's squares packet, which is never
  // written and so holds no observations.
  DataPacket* CreateDataPacket(int numPV, bool keepObservations = true);
  bool CheckReportSize(double seconds);
  int OutputThreadFunc();
  void ResetDataPacketBuffer();
  // Threaded variant; nothing starts it.
  static vulong StaticOutputThreadFunc(void* simulator);
  static vulong StaticSocketThreadFunc(void* simulator);
  void SocketThreadFunc();

  // ---- result files ----
  // The -a and -b files are opened, with their headers, by OpenOutputFiles.
  void OutputDataCSV(std::ostream& ostr, DataPacket* dp, DataPacket* dpsqr);
  void CloseAsciiFile(FileOutStream& ostr);
  std::string CreateBinFileHeader(int version);
  // A binary file just created, written through fd (the stream takes it
  // over) and given its header.
  FileOutStream* CreateBinFile(int fd);
  void UpdateBinFileHeader(std::ostream& ostr);
  void CloseBinFile(FileOutStream& ostr);

  // ---- manager link and its output primitives ----
  // Each primitive writes the same big-endian bytes to the link and to the
  // stream, whichever is given; it returns the byte count, or -1 when the
  // send failed.
  VarnexSocket* WaitForSimMgrConnection(int timeout_ms);
  void ListenToSimMgr(VarnexSocket* ms);
  void ListenToSimMgrLoop(VarnexSocket* ms);
  // The link failed (a send, a poll, a read, an answer): the run stops, and
  // the end of the run says so.
  void LoseManagerLink();
  // A send to the manager (a report, a ping or switch answer) failed on ms:
  // given up for a stop signal, the run stops without a lost link;
  // otherwise the link is lost.
  void ManagerSendFailed(const VarnexSocket& ms);
  // At the end of the run: closes the link once the manager has what was
  // sent to it (or has stopped taking it; after a stop signal, within a
  // second), then says on standard error whether the link was lost and
  // after how many reports.
  void EndManagerLink();
  int OutputInt(VarnexSocket* ms, std::ostream* ostr, vlong value);
  int OutputShort(VarnexSocket* ms, std::ostream* ostr, short value);
  int OutputByte(VarnexSocket* ms, std::ostream* ostr, char value);
  int Output(VarnexSocket* ms, std::ostream* ostr, const double* array, int n);
  static double EndianConvertDouble(double value);
  int OutputCPUTime(VarnexSocket* ms, double cpuSeconds);
  int OutputDataBinary(VarnexSocket* ms, std::ostream* ostr, DataPacket* dp, DataPacket* dpsqr);

  // ---- members, in this order ----
  char* OverrideString = nullptr;  // owned copy of the -O text
  Heap<double>* StopTimes = nullptr;
  Heap<int>* CompletedBatches = nullptr;
  CPUTime* _cpuTimer = nullptr;
  PerformanceVariableNode** PVList = nullptr;  // not owned
  BaseActionClass** ActionList = nullptr;      // array of TheActionContainer
  List<BaseGroupClass>* TheGroupContainer = nullptr;
  List<BaseActionClass>* TheActionContainer = nullptr;
  Event* CurrEvent = nullptr;
  Event** NextEvent = nullptr;
  BaseActionClass* CurrAction = nullptr;
  BaseActionClass* TempAction = nullptr;
  BaseActionClass* NullAction = nullptr;
  ActionAffectsElement* AffectsAction = nullptr;
  EventList* TheEventList = nullptr;
  PAddress* EventPointerArray = nullptr;  // one handle per group, owned
  BaseGroupClass** GroupList = nullptr;   // array of TheGroupContainer
  BaseActionClass** InitiallyEnabled = nullptr;
  // A linked list: the iterators kept in the groups' handles stay valid while
  // other entries come and go; its nodes are recycled, so the step allocates
  // nothing once the list has reached its largest size.
  ReactivationList TheReactivationList;
  int NumInitiallyEnabled = 0;
  int SimControl = 0;  // 0 running, 1 finishing, 2 stopped
  double CurrentTime = 0.0;
  PVModel* TheModel = nullptr;         // owned by the study
  BaseStudyClass* TheStudy = nullptr;  // released by DestructStudy()
  VarnexQueue<DataPacket*>* UnusedPackets = nullptr;
  VarnexQueue<DataPacket*>* OutputPackets = nullptr;
  DataPacket* CurPacket = nullptr;
  DataPacket* CurSqrPacket = nullptr;
  int MaxDataPackets = 50;
  vlong NumberReports = 1;  // one more than the output passes made
  VarnexSocket* SimMgrSocket = nullptr;
  VarnexSocket* ConnectionSocket = nullptr;
  int AcceptSelectDelay = 2000;  // ms
  int ReadSelectDelay = 0;       // ms
  vlong ReportSize = 1000;       // DEFAULT_REPORT_SIZE
  short SocketPort = 10000;
  int MyClientID = 0;
  vulong TheExperimentNumber = 0;
  int NumPVs = 0;
  double CPUSeconds = 0.0;
  int isTerminatingSimulation = 1;
  char* TraceFilename = nullptr;
  int TraceLevel = 1;
  bool EnableVarnexTrace = false;
  bool EnableXMLTrace = false;
  TraceFileContainer* trace = nullptr;
  TraceFileVarnex* traceVarnex = nullptr;
  TraceFileXML* traceXML = nullptr;
  vulong RandomNumberSeed = 31415;  // 0 means 31415
  short EventListType = 0;
  int MaxNumOfBatches = 0;  // 0 or less: no limit
  char* ASCIIFilename = nullptr;
  char* BinFilename = nullptr;
  bool WaitForSocket = false;
  std::int64_t _fireActionCount = 0;
  RandomNumberGeneratorType RandomNumberGenerator = LAGGED_FIBONACCI;
  FileOutStream* FileCSV = nullptr;
  FileOutStream* FileBin = nullptr;
  std::int64_t BatchRuns = 0;  // replications (or batches) of the whole run
  // The binary file header's count: BatchRuns as of the last record written
  // in full, so a record cut short is never counted.
  std::int64_t BinFileBatches = 0;
  // A steady-state window stopped moving during the run: status 1 at the end.
  bool BatchWindowStuck = false;
  // The manager's switch closed the link and left no result file: the run
  // stops and ends with status 1.
  bool NoOutputLeft = false;
  // The manager link failed during the run (not a quit, not a switch, not
  // the manager's end of stream), and the reports it had taken in full.
  bool ManagerLinkLost = false;
  std::int64_t ReportsSentToManager = 0;
  // A send to the manager was given up for a stop signal: the link ends
  // without waiting for the manager to take what was sent.
  bool ManagerSendGivenUpForStop = false;

 private:
  // ---- the manager's switch to a binary result file (ManagerLink.cpp) ----
  // The line on standard error for a switch that makes no file by itself:
  // its text incomplete or refused, or no file named.
  static void ReportSwitchWithoutFile(const ManagerCommand& command);
  // Sets the limit and makes the new binary file `name`, or says why none.
  void SwitchToBinaryFile(const char* name, int limit);
  // Called, when set, between the switch file's creation and its first
  // write; set only by tests (through SwitchFileSeam), to put another file
  // in the name's place.
  static void (*AfterSwitchFileCreated)(const char* name);
  friend struct SwitchFileSeam;
  // Called, when set, in the wait for the manager's connection between the
  // look for a stop signal and each wait; set only by tests (through
  // AcceptWaitSeam), to raise one there.
  static void (*BeforeAcceptWait)();
  friend struct AcceptWaitSeam;
};

// Report sizes beyond this make a data message's 32-bit length overflow.
constexpr vlong MAX_REPORT_SIZE = 22369619;

// Reads a number as the command line does (atoi's reading, low 32 bits
// kept, no undefined overflow).
int ReadCommandLineInt(const char* text);

// ---- formatting (Formatting.cpp) ----

// "Lagged Fibonacci", "Tausworthe", "Mersenne Twister"; "Unknown" otherwise.
std::string to_string(SimulatorClass::RandomNumberGeneratorType type);
// Decimal texts; vlong and vulong are these same 32-bit types.
std::string to_string(int value);
std::string to_string(unsigned int value);

// Size of the text buffer the CSV writer formats each value in.
constexpr std::size_t TRAILING_ZEROS_BUFFER_SIZE = 128;

// Writes d as "%.10lf" into str (size bytes, NUL included), then cuts the
// trailing '0' characters, keeping the one right after the '.': 2.5 -> "2.5",
// 3 -> "3.0". A fixed-point text that would not fit (|d| of about 1e115 and
// above for a 128-byte buffer) is written as "%.17g" instead, so the value is
// never cut short and the buffer never overrun.
void RemoveTrailingZeros(char* str, double d, std::size_t size);

// Every sampling site catches the text a sampler throws and ends here:
// "FATAL ERROR: In action <name>,<text after INVALID_DIST_PARAMS:>" on
// standard error, exit status 1.
[[noreturn]] void HandleInvalidDistParams(BaseActionClass* action, const std::string& text);

#endif
