#include "Simulator/ManagerCommands.h"

#include <cstdint>
#include <cstring>

#include "BaseClasses/VarnexSocket.h"
#include "Platform/Socket.h"
#include "Simulator/DataMessage.h"
#include "Simulator/SimulatorClass.h"

namespace {

// Reads the switch text into out.text, nothing after its ";;", until it
// ends in ";;", fills the buffer, or the link ends or fails, its time is up
// or a stop signal comes while more is awaited; out.textEnd says which of
// the last four. Returns the bytes received.
int ReadSwitchText(VarnexSocket& ms, ManagerCommand& out) {
  int n = ms.RecvBlock(out.text, SwitchTextCapacity, ";;", SwitchTextTimeoutMs);
  switch (ms.LastRecvEnd()) {
    case VarnexSocket::RecvTerminated:  // complete: textEnd is not looked at
    case VarnexSocket::RecvFull:
      out.textEnd = ManagerCommand::TextFull;
      break;
    case VarnexSocket::RecvTimeUp:
      out.textEnd = ManagerCommand::TextTimeUp;
      break;
    case VarnexSocket::RecvStopped:
      out.textEnd = ManagerCommand::TextStopped;
      break;
    case VarnexSocket::RecvPeerClosed:
      out.textEnd = ManagerCommand::TextLinkClosed;
      break;
    case VarnexSocket::RecvFailed:
      out.textEnd = ManagerCommand::TextLinkFailed;
      break;
  }
  out.length = n;
  return n;
}

}  // namespace

ManagerCommand::Kind ReadManagerCommand(VarnexSocket& ms, int selectDelayMs, ManagerCommand& out) {
  out.kind = ManagerCommand::Nothing;
  out.name = nullptr;
  out.limit = 0;
  out.text[0] = '\0';
  out.length = 0;
  out.textEnd = ManagerCommand::TextFull;
  out.controlAt = -1;
  out.controlByte = 0;
  if (!ms.Select(selectDelayMs)) {
    if (ms.LastCallFailed()) out.kind = ManagerCommand::SelectFailed;
    return out.kind;
  }
  char data = 0;
  if (ms.RecvBlock(&data, 1) != 1) {
    // A closed link reads 0 bytes without an error: nothing to act on.
    if (ms.LastCallFailed()) out.kind = ManagerCommand::ReadFailed;
    return out.kind;
  }
  out.byte = static_cast<unsigned char>(data);
  switch (out.byte) {
    case 1:
      out.kind = ManagerCommand::Ping;
      break;
    case 2:
      out.kind = ManagerCommand::Quit;
      break;
    case 3: {
      int n = ReadSwitchText(ms, out);
      bool complete = n >= 2 && out.text[n - 2] == ';' && out.text[n - 1] == ';';
      if (!complete) {
        out.kind = ManagerCommand::SwitchIncomplete;
        break;
      }
      // Every byte received counts, also those after a NUL: a text with a
      // control byte anywhere would name another file than it shows, or
      // drop its limit.
      for (int i = 0; i < n; i++) {
        unsigned char c = static_cast<unsigned char>(out.text[i]);
        if (c <= 0x1F || c == 0x7F) {
          out.kind = ManagerCommand::SwitchRefused;
          out.controlAt = i;
          out.controlByte = c;
          break;
        }
      }
      if (out.kind == ManagerCommand::SwitchRefused) break;
      SplitSwitchText(out.text, &out.name, &out.limit);
      out.kind = ManagerCommand::Switch;
      break;
    }
    default:
      out.kind = ManagerCommand::Invalid;
      break;
  }
  return out.kind;
}

void SplitSwitchText(char* text, const char** name, int* limit) {
  *name = text;
  *limit = 0;
  char* semicolon = std::strchr(text, ';');
  if (semicolon == nullptr) return;
  *semicolon = '\0';
  // The limit stops at the next ';' (or any other non-digit), as a number
  // on the command line does.
  *limit = ReadCommandLineInt(semicolon + 1);
}

bool SendHelloMessage(VarnexSocket& ms, signed char marker, signed char code) {
  char bytes[10];
  PutInt32BE(bytes, 10u);
  bytes[4] = static_cast<char>(marker);
  bytes[5] = static_cast<char>(code);
  PutInt32BE(bytes + 6, static_cast<std::uint32_t>(platform::ProcessId()));
  return ms.Send(bytes, 10) == 10;
}
