// libFuzzer target: arbitrary bytes from the manager, through a local
// socket pair, first into the command reader on its own, then into the
// simulator's command handling (ListenToSimMgr) with the bytes arriving in
// pieces. Neither may read or write outside its buffers, hang, leak, or make
// a file whose name holds a control byte. Built and run by `make fuzz`.

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "BaseClasses/VarnexSocket.h"
#include "Platform/FileOutStream.h"
#include "Platform/Socket.h"
#include "Simulator/ManagerCommands.h"
#include "Simulator/SimulatorClass.h"
#include "Support/TempFolder.h"

namespace {

// Streams longer than this add nothing but time.
constexpr std::size_t MaxStream = 4096;

bool IsControlByte(char byte) {
  unsigned char c = static_cast<unsigned char>(byte);
  return c <= 0x1F || c == 0x7F;
}

bool HasControlByte(const char* text) {
  for (const char* p = text; *p != '\0'; p++) {
    if (IsControlByte(*p)) return true;
  }
  return false;
}

// The reader alone: the whole stream written at once, then the manager's
// side stops sending so that every read ends.
void FuzzReader(const std::uint8_t* data, std::size_t size) {
  int fds[2];
  if (platform::SocketPair(fds) != 0) std::abort();
  if (size > 0 && send(fds[1], data, size, MSG_NOSIGNAL) != static_cast<ssize_t>(size)) std::abort();
  shutdown(fds[1], SHUT_WR);

  VarnexSocket link(false);
  link.Adopt(fds[0]);
  ManagerCommand command;
  char drain[4096];
  for (std::size_t polls = 0; polls <= size; polls++) {
    ManagerCommand::Kind kind = ReadManagerCommand(link, 0, command);
    if (kind == ManagerCommand::Nothing || kind == ManagerCommand::SelectFailed ||
        kind == ManagerCommand::ReadFailed)
      break;
    if (kind == ManagerCommand::Switch) {
      // The name is the text up to its first ';' (which the split made its
      // end), and no byte received is a control byte.
      std::size_t nameLength = std::strlen(command.name);
      if (command.name != command.text || command.length < 2 ||
          command.length > SwitchTextCapacity ||
          nameLength >= static_cast<std::size_t>(command.length))
        std::abort();
      for (std::size_t i = 0; i < static_cast<std::size_t>(command.length); i++) {
        if (i == nameLength) continue;
        if (IsControlByte(command.text[i]) || (i < nameLength && command.text[i] == ';'))
          std::abort();
      }
    }
    if (kind == ManagerCommand::Ping || kind == ManagerCommand::Quit ||
        kind == ManagerCommand::Switch) {
      SendHelloMessage(link, -1, 1);
      while (recv(fds[1], drain, sizeof drain, MSG_DONTWAIT) > 0) {
      }
    }
  }
  close(fds[1]);
}

// The simulator, made once (its reward model can be built once per process).
// Its files go to a temporary directory, its working directory while it
// handles commands (libFuzzer's own paths may be relative to the one it was
// started in).
SimulatorClass* Simulator = nullptr;
std::string WorkingDirectory;  // under $TMPDIR
int StartDirectory = -1;

void RemoveMadeFiles() {
  DIR* d = opendir(".");
  if (d == nullptr) std::abort();
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    // A file named with a control byte is one the switch should have refused.
    if (HasControlByte(name.c_str())) std::abort();
    names.push_back(name);
  }
  closedir(d);
  for (const std::string& name : names) unlink(name.c_str());
}

// The simulator's command handling on a link it owns, the stream arriving in
// pieces from a writer that then closes its sending side (so an unfinished
// switch text ends at once instead of after its time limit).
void FuzzSimulator(const std::uint8_t* data, std::size_t size) {
  // Names with '/' could reach outside the working directory.
  if (std::memchr(data, '/', size) != nullptr) return;
  if (chdir(WorkingDirectory.c_str()) != 0) std::abort();
  SimulatorClass& sim = *Simulator;
  sim.SimControl = 0;
  sim.MaxNumOfBatches = 0;
  sim.NoOutputLeft = false;
  sim.ManagerLinkLost = false;

  int fds[2];
  if (platform::SocketPair(fds) != 0) std::abort();
  sim.SimMgrSocket = new VarnexSocket(false);
  sim.SimMgrSocket->Adopt(fds[0]);

  const std::size_t piece = size > 0 ? 1 + data[0] % 16 : 1;
  std::atomic<bool> written{false};
  std::thread writer([&] {
    for (std::size_t at = 0; at < size; at += piece) {
      std::size_t n = size - at < piece ? size - at : piece;
      // The simulator may close its end first (a switch): no SIGPIPE.
      if (send(fds[1], data + at, n, MSG_NOSIGNAL) != static_cast<ssize_t>(n)) break;
      sched_yield();
    }
    shutdown(fds[1], SHUT_WR);
    written = true;
  });
  // Once everything is written, each poll takes a byte or finds the end.
  // The answers are taken as they come: small messages fill a local
  // socket's buffer long before their bytes do.
  std::size_t pollsAfter = 0;
  char answers[4096];
  while (sim.SimMgrSocket != nullptr && sim.SimControl != 2) {
    bool done = written;
    sim.ListenToSimMgr(sim.SimMgrSocket);
    while (recv(fds[1], answers, sizeof answers, MSG_DONTWAIT) > 0) {
    }
    if (done && ++pollsAfter > size + 1) break;
  }
  // A simulator that stops reading (a quit) closes its end, so a writer
  // with pieces left fails instead of waiting for room.
  delete sim.SimMgrSocket;
  sim.SimMgrSocket = nullptr;
  writer.join();

  // A file is made only for a name the stream holds whole, as a switch's
  // text up to its first ';'.
  if (sim.BinFilename != nullptr) {
    std::string named = "\x03" + std::string(sim.BinFilename) + ";";
    std::string stream(reinterpret_cast<const char*>(data), size);
    if (HasControlByte(sim.BinFilename) || stream.find(named) == std::string::npos) std::abort();
  }
  close(fds[1]);
  if (sim.FileBin != nullptr) {
    sim.FileBin->close();
    delete sim.FileBin;
    sim.FileBin = nullptr;
  }
  delete[] sim.BinFilename;
  sim.BinFilename = nullptr;
  RemoveMadeFiles();
  if (fchdir(StartDirectory) != 0) std::abort();
}

// At a normal end; after a crash the folder stays, with what the input made.
void RemoveWorkingDirectory() { RemoveTree(WorkingDirectory); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartDirectory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (StartDirectory < 0) std::abort();
  WorkingDirectory = MakeFolderUnderTmp("gpusim-fuzz");
  std::atexit(RemoveWorkingDirectory);
  // The simulator's lines (one per refused command) would only slow the run;
  // sanitizer reports go to the descriptor itself.
  std::cout.rdbuf(nullptr);
  std::cerr.rdbuf(nullptr);
  static char arg0[] = "gpusim";
  static char arg1[] = "-n";
  static char arg2[] = "2";
  static char* argv[] = {arg0, arg1, arg2, nullptr};
  Simulator = new SimulatorClass(3, argv);
  Simulator->ReadSelectDelay = 1;  // the writer may still be sending
  Simulator->CurPacket = Simulator->CreateDataPacket(Simulator->NumPVs);
  Simulator->CurSqrPacket = Simulator->CreateDataPacket(Simulator->NumPVs);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > MaxStream) return 0;
  FuzzReader(data, size);
  FuzzSimulator(data, size);
  return 0;
}
