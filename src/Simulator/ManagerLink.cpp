#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>

#include "BaseClasses/VarnexQueue.h"
#include "BaseClasses/VarnexSocket.h"
#include "Platform/FileOutStream.h"
#include "Platform/NewFile.h"
#include "Platform/Socket.h"
#include "Platform/StopSignals.h"
#include "Simulator/DataPacket.h"
#include "Simulator/ManagerCommands.h"
#include "Simulator/ManagerLink.h"
#include "Simulator/OutputPolicy.h"
#include "Simulator/ResultFiles.h"
#include "Simulator/SimulatorClass.h"

// The simulator as a TCP server for the simulation manager: the wait for
// its connection and the commands it sends before every report.

namespace {

// How long a connection just greeted is watched for a sign that it is a
// stray: a few round trips, within the floor and the ceiling.
int StrayGraceMs(unsigned roundTripUs) {
  if (roundTripUs == 0) return StrayConnectionGraceMs;
  const unsigned long long us =
      static_cast<unsigned long long>(roundTripUs) * StrayGraceRoundTrips;
  const unsigned long long ms = (us + 999) / 1000;
  if (ms < static_cast<unsigned long long>(StrayGraceFloorMs)) return StrayGraceFloorMs;
  if (ms > static_cast<unsigned long long>(StrayConnectionGraceMs)) return StrayConnectionGraceMs;
  return static_cast<int>(ms);
}

// Whether a connection just greeted is a stray: it has gone within the
// grace, though bytes may wait in it (a request sent, then a reset), or its
// first byte is none a manager sends (which shows at once). A peer that
// stays silent, has sent a command or has only closed its sending side is
// taken for the manager once the grace is over.
bool IsStrayConnection(VarnexSocket& connection) {
  const int grace = StrayGraceMs(connection.RoundTripUs());
  const std::int64_t end = platform::MonotonicMs() + grace;
  unsigned char first = 0;
  switch (connection.FirstSignWithin(grace, &first)) {
    case VarnexSocket::PeerGone:
      return true;
    case VarnexSocket::PeerSilent:
      return false;
    case VarnexSocket::PeerSentByte:
      break;
  }
  if (!IsManagerCommandByte(first)) return true;
  const std::int64_t left = end - platform::MonotonicMs();
  return connection.PeerGoneWithin(left > 0 ? static_cast<int>(left) : 0);
}

}  // namespace

VarnexSocket* SimulatorClass::WaitForSimMgrConnection(int timeout_ms) {
  delete ConnectionSocket;
  ConnectionSocket = new VarnexSocket(true);
  // A socket that cannot be created has said so on standard error.
  if (!ConnectionSocket->HoldsSocket()) return nullptr;

  // The first port from -p upward that can be bound, in 16-bit unsigned
  // arithmetic: it stops at 65535 and never wraps. Port 0 asks the system
  // for a free port. Ports refused for another reason than being in use
  // are reported once for the whole search.
  const std::uint16_t first = static_cast<std::uint16_t>(SocketPort);
  std::uint16_t port = first;
  int lastError = 0;
  for (;;) {
    if (ConnectionSocket->Bind(port, false)) break;
    lastError = errno;
    if (port == 65535) {
      std::cout.flush();
      std::cerr << "ERROR: No port from " << first
                << " to 65535 can be bound for the simulation manager";
      if (lastError != 0) std::cerr << ": " << std::strerror(lastError);
      std::cerr << std::endl;
      return nullptr;
    }
    port++;
  }
  int bound = ConnectionSocket->LocalPort();
  if (bound > 0) port = static_cast<std::uint16_t>(bound);
  SocketPort = static_cast<short>(port);

  // The port accepts before it is announced: a manager may connect as soon
  // as it reads the line.
  if (!ConnectionSocket->Listen(100)) return nullptr;

  // What the manager waits for.
  std::cout << "REGISTER:  Port: [" << static_cast<unsigned>(port) << "]" << std::endl;
  std::cout.flush();

  // The wait is a deadline on a clock that never goes back: a poll that
  // returns early does not shorten it.
  const std::int64_t deadline = platform::MonotonicMs() + (timeout_ms > 0 ? timeout_ms : 0);
  VarnexSocket* manager = new VarnexSocket(false);
  bool connected = false;
  bool waitFailed = false;
  // A stop signal ends the wait.
  while (SimControl == 0 && !connected && StopSignalReceived() == 0) {
    int wait = AcceptSelectDelay;
    if (timeout_ms != -1) {
      std::int64_t left = deadline - platform::MonotonicMs();
      if (left <= 0) break;
      if (left < wait) wait = static_cast<int>(left);
    }
    const std::int64_t pollEnd = platform::MonotonicMs() + wait;
    if (BeforeAcceptWait != nullptr) BeforeAcceptWait();
    // A stop signal ends the wait wherever it lands, also between the look
    // above and the wait.
    if (!ConnectionSocket->Select(wait)) {
      if (ConnectionSocket->LastCallFailed()) {
        waitFailed = true;  // said on standard error
        break;
      }
      continue;
    }
    // A stop that came with a connection pending does not first cost a
    // greeting and the stray grace.
    if (StopSignalReceived() != 0) break;
    if (!ConnectionSocket->Accept(*manager)) {
      // The connection stays pending (no descriptor left, say): the failed
      // poll takes its full time, so the wait does not spin on it writing
      // one error line after another.
      platform::SleepUntilMs(pollEnd);
      continue;
    }
    // A connection that cannot take the greeting is not the manager, nor is
    // a stray (see StrayConnectionGraceMs): it is closed and the wait goes
    // on for the time left. Nothing is read: a manager's first command
    // stays for its poll.
    if (SendHelloMessage(*manager, -1, 1) && !IsStrayConnection(*manager))
      connected = true;
    else
      manager->Close();
  }

  if (!connected) {
    delete manager;
    if (SimControl == 0 && !waitFailed && StopSignalReceived() == 0) {
      std::cout.flush();
      std::cerr << "ERROR: No simulation manager connected within " << timeout_ms / 1000
                << " s; no replication was run" << std::endl;
    }
    return nullptr;
  }
  // One manager only: a second client is refused rather than left waiting.
  ConnectionSocket->Close();
  return manager;
}

void SimulatorClass::ListenToSimMgr(VarnexSocket* ms) {
  if (ms == nullptr) return;
  ManagerCommand command;
  switch (ReadManagerCommand(*ms, ReadSelectDelay, command)) {
    case ManagerCommand::Nothing:
      return;
    case ManagerCommand::SelectFailed:
      std::cout << "Error reading socket 'select'... Exiting." << std::endl;
      LoseManagerLink();
      return;
    case ManagerCommand::ReadFailed:
      std::cout << "Error reading socket 'read'... Exiting." << std::endl;
      LoseManagerLink();
      return;
    case ManagerCommand::Ping:
      if (!SendHelloMessage(*ms, -1, 1)) ManagerSendFailed(*ms);
      return;
    case ManagerCommand::Quit:
      // The manager asked for the end: an answer it does not take is no
      // lost link.
      std::cout << "SOCKET::Quit" << std::endl;
      SendHelloMessage(*ms, -2, 2);
      SimControl = 2;
      return;
    case ManagerCommand::Invalid:
      std::cout.flush();
      std::cerr << "!! Invalid Response Received by Client " << std::endl;
      std::cerr << "!! Simulation" << std::endl;
      return;
    case ManagerCommand::SwitchIncomplete:
      // Answered like any switch; a failed answer or a failed receive ends
      // the link.
      if (!SendHelloMessage(*ms, -1, 3))
        ManagerSendFailed(*ms);
      else if (command.textEnd == ManagerCommand::TextLinkFailed)
        LoseManagerLink();
      ReportSwitchWithoutFile(command);
      break;
    case ManagerCommand::SwitchRefused:
      // Refused whole, name and limit: a control byte would make the name
      // another than the one shown, or cut off the limit.
      if (!SendHelloMessage(*ms, -1, 3)) ManagerSendFailed(*ms);
      ReportSwitchWithoutFile(command);
      break;
    case ManagerCommand::Switch:
      // A failed answer is a failed link: the run stops after this report
      // (which still goes to the result files, the new one included).
      if (!SendHelloMessage(*ms, -1, 3)) ManagerSendFailed(*ms);
      // A binary file named already (-b, an earlier switch) stays the one.
      if (BinFilename == nullptr && command.name[0] != '\0')
        SwitchToBinaryFile(command.name, command.limit);
      else if (BinFilename == nullptr)
        ReportSwitchWithoutFile(command);
      break;
  }
  // After a switch the reports go to the result files only. What the
  // manager sent after its switch is discarded before the close (unread
  // input would make the close a reset that drops the answer); the run does
  // not wait for it.
  ms->CloseAfterDrain(0);
  delete SimMgrSocket;
  SimMgrSocket = nullptr;
  // A switch cut short by a stop signal is no reason of its own to end the
  // run: the stop ends it, with the stop's status.
  const bool cutByStop = command.kind == ManagerCommand::SwitchIncomplete &&
                         command.textEnd == ManagerCommand::TextStopped;
  if (FileBin == nullptr && FileCSV == nullptr && !cutByStop) {
    std::cout.flush();
    std::cerr << "ERROR: No result file is left to write the reports to; the run ends"
              << std::endl;
    NoOutputLeft = true;
    SimControl = 2;
  }
}

void SimulatorClass::ReportSwitchWithoutFile(const ManagerCommand& command) {
  std::cout.flush();
  if (command.kind == ManagerCommand::SwitchRefused) {
    // The bytes are not printed, only where the first one is.
    static const char hex[] = "0123456789ABCDEF";
    std::cerr << "ERROR: The simulation manager's switch to a binary result file holds the"
                 " control byte 0x"
              << hex[command.controlByte >> 4] << hex[command.controlByte & 0xF]
              << " at position " << command.controlAt + 1
              << " of its text; no file is made and the limit is left as it was" << std::endl;
    return;
  }
  if (command.kind == ManagerCommand::Switch) {
    std::cerr << "ERROR: The simulation manager's switch names no binary result file;"
                 " no file is made"
              << std::endl;
    return;
  }
  std::cerr << "ERROR: The simulation manager's switch to a binary result file did not end"
               " in \";;\"";
  switch (command.textEnd) {
    case ManagerCommand::TextFull:
      std::cerr << " within " << SwitchTextCapacity << " bytes";
      break;
    case ManagerCommand::TextTimeUp:
      std::cerr << " within " << SwitchTextTimeoutMs / 1000 << " s";
      break;
    case ManagerCommand::TextLinkClosed:
      std::cerr << ": the simulation manager closed the link";
      break;
    case ManagerCommand::TextLinkFailed:
      std::cerr << ": the link failed";
      break;
    case ManagerCommand::TextStopped:
      std::cerr << ": a stop signal ended the run";
      break;
  }
  std::cerr << "; no file is made" << std::endl;
}

void (*SimulatorClass::AfterSwitchFileCreated)(const char* name) = nullptr;
void (*SimulatorClass::BeforeAcceptWait)() = nullptr;

void SimulatorClass::SwitchToBinaryFile(const char* name, int limit) {
  // The new limit holds whether or not the file can be made.
  MaxNumOfBatches = limit;
  // Reports made under the new limit fit every packet.
  int capacity = ReportSize;
  if (MaxNumOfBatches > 0 && MaxNumOfBatches < capacity) capacity = MaxNumOfBatches;
  GrowPacketsOf(*this, capacity);
  // Only a new regular file: nothing that exists (another file, the run's
  // own outputs, a pipe, a device) is opened or truncated. It is written
  // through the descriptor that created it: whatever is put in its name's
  // place afterwards is never reached.
  int fd = -1;
  int reason = CreateNewRegularFile(name, &fd);
  if (reason == EEXIST) {
    std::cout.flush();
    std::cerr << "ERROR: The simulation manager's binary result file " << name
              << " exists already; it is left untouched and no file is made" << std::endl;
    return;
  }
  if (reason != 0) {
    ReportUncreatableResultFile("binary", name, reason);
    return;
  }
  if (AfterSwitchFileCreated != nullptr) AfterSwitchFileCreated(name);
  // Its header shows the run's total so far.
  BinFileBatches = BatchRuns;
  FileBin = CreateBinFile(fd);
  if (FileBin != nullptr && FileBin->fail()) {
    ReportUnwrittenFile("binary", name);
    delete FileBin;
    FileBin = nullptr;
  }
  if (FileBin == nullptr) return;
  std::size_t n = std::strlen(name);
  BinFilename = new char[n + 1];
  std::memcpy(BinFilename, name, n + 1);
}

void SimulatorClass::LoseManagerLink() {
  ManagerLinkLost = true;
  SimControl = 2;
}

void SimulatorClass::ManagerSendFailed(const VarnexSocket& ms) {
  // The socket keeps why its first send failed, for every later send too:
  // nothing here depends on errno having survived the calls in between.
  if (ms.FirstSendFailure() == VarnexSocket::SendFailure::StopSignal) {
    // A manager that reads nothing does not hold a stopped run; the link
    // itself did not fail.
    ManagerSendGivenUpForStop = true;
    SimControl = 2;
  } else {
    LoseManagerLink();
  }
}

void SimulatorClass::EndManagerLink() {
  if (SimMgrSocket != nullptr) {
    SimMgrSocket->CloseAfterDrain(ManagerSendGivenUpForStop ? 0 : LinkDrainIdleMs,
                                  LinkDrainAfterStopMs);
    delete SimMgrSocket;
    SimMgrSocket = nullptr;
  }
  if (!ManagerLinkLost) return;
  std::cout.flush();
  std::cerr << "ERROR: The link to the simulation manager failed after " << ReportsSentToManager
            << (ReportsSentToManager == 1 ? " report was" : " reports were")
            << " sent to it in full; the run stopped there";
  if (ASCIIFilename != nullptr || BinFilename != nullptr)
    std::cerr << ", and the result files hold every report it made";
  std::cerr << std::endl;
}

void SimulatorClass::ListenToSimMgrLoop(VarnexSocket* ms) {
  while (SimControl == 0 && SimMgrSocket != nullptr) ListenToSimMgr(ms);
}

void SimulatorClass::SocketThreadFunc() {
  if (SimControl != 0) return;
  if (SimMgrSocket == nullptr) SimMgrSocket = WaitForSimMgrConnection(-1);
  if (SimMgrSocket != nullptr) ListenToSimMgrLoop(SimMgrSocket);
}

vulong SimulatorClass::StaticSocketThreadFunc(void* simulator) {
  static_cast<SimulatorClass*>(simulator)->SocketThreadFunc();
  return 0;
}
