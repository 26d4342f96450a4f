// libFuzzer target: arbitrary bytes from the manager, through a local
// socket pair, into the command reader, which must never read or write
// outside its buffers nor hang. Built and run by `make fuzz`.

#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "BaseClasses/VarnexSocket.h"
#include "Platform/Socket.h"
#include "Simulator/ManagerCommands.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The whole stream fits the socket buffers: written at once, then the
  // manager's side stops sending so that every read ends.
  if (size > 65536) return 0;
  int fds[2];
  if (platform::SocketPair(fds) != 0) std::abort();
  if (size > 0 && write(fds[1], data, size) != static_cast<ssize_t>(size)) std::abort();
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
      // The name lies within the text, NUL-terminated.
      if (command.name < command.text ||
          command.name + std::strlen(command.name) > command.text + SwitchTextCapacity)
        std::abort();
    }
    if (kind == ManagerCommand::Ping || kind == ManagerCommand::Quit ||
        kind == ManagerCommand::Switch) {
      SendHelloMessage(link, -1, 1);
      while (recv(fds[1], drain, sizeof drain, MSG_DONTWAIT) > 0) {
      }
    }
  }
  close(fds[1]);
  return 0;
}
