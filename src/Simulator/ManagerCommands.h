#ifndef MANAGERCOMMANDS_H
#define MANAGERCOMMANDS_H

class VarnexSocket;

// The manager's side of the link as bytes: the one-byte commands it sends
// and the 10-byte greeting and answers it receives. Nothing the manager
// sends is read outside the command's own buffer.

// The switch text: a file name and an optional limit, up to ";;".
constexpr int SwitchTextCapacity = 511;
// The whole switch text must arrive within this time; a stop signal ends
// the wait for it sooner.
constexpr int SwitchTextTimeoutMs = 10000;

struct ManagerCommand {
  enum Kind {
    Nothing,           // no byte waiting, or the manager has closed the link
    SelectFailed,      // this poll failed
    ReadFailed,        // reading the command byte failed
    Ping,              // 1
    Quit,              // 2
    Switch,            // 3 with its complete text
    SwitchIncomplete,  // 3 whose text did not end in ";;" (see textEnd)
    SwitchRefused,     // 3 whose complete text holds a control byte
    Invalid            // any other byte
  };
  // How an incomplete switch text ended.
  enum TextEnd {
    TextFull,        // SwitchTextCapacity bytes without ";;"
    TextTimeUp,      // SwitchTextTimeoutMs passed
    TextLinkClosed,  // the manager closed the link
    TextLinkFailed,  // receiving failed
    TextStopped      // a stop signal came while the rest was awaited
  };
  Kind kind = Nothing;
  unsigned char byte = 0;
  char text[SwitchTextCapacity + 1] = {0};
  // The bytes of text received (NULs among them count).
  int length = 0;
  TextEnd textEnd = TextFull;
  // SwitchRefused: the position in the text and the value of its first
  // control byte (0x00 to 0x1F, 0x7F).
  int controlAt = -1;
  unsigned char controlByte = 0;
  // Switch only: the file name (empty: none) and the -N limit (0: none),
  // split from text at its first ';'.
  const char* name = nullptr;
  int limit = 0;
};

// Polls the link once (waiting up to selectDelayMs) and reads at most one
// command. The result reflects this call only.
ManagerCommand::Kind ReadManagerCommand(VarnexSocket& ms, int selectDelayMs, ManagerCommand& out);

// Whether a connection's first byte can start a manager's talk: one of the
// command bytes (1, 2, 3).
inline bool IsManagerCommandByte(unsigned char byte) { return byte >= 1 && byte <= 3; }

// Splits a switch text "name;limit;;" in place at its first ';': the name
// before it (possibly empty), the limit read as the command line reads
// numbers (absent: 0).
void SplitSwitchText(char* text, const char** name, int* limit);

// The greeting and the answers: length 10, marker, code, process id; sent
// whole. False when the send failed.
bool SendHelloMessage(VarnexSocket& ms, signed char marker, signed char code);

#endif
