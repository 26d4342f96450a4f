#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include "BaseClasses/VarnexSocket.h"
#include "Platform/Socket.h"
#include "Platform/StopSignals.h"
#include "Simulator/ManagerCommands.h"

// The socket wrapper and the manager's command reader on a local socket
// pair: `peer` is the manager's end.

namespace {

struct Pair {
  VarnexSocket link{false};
  int peer = -1;
  Pair() {
    int fds[2];
    if (platform::SocketPair(fds) != 0) throw std::runtime_error("socketpair");
    link.Adopt(fds[0]);
    peer = fds[1];
  }
  ~Pair() {
    if (peer >= 0) close(peer);
  }
  void Write(const std::string& bytes) {
    ASSERT_EQ(static_cast<ssize_t>(bytes.size()), write(peer, bytes.data(), bytes.size()));
  }
  void ClosePeer() {
    close(peer);
    peer = -1;
  }
  std::string ReadPeer(std::size_t n) {
    std::string out(n, '\0');
    std::size_t got = 0;
    while (got < n) {
      ssize_t r = read(peer, &out[got], n - got);
      if (r <= 0) break;
      got += static_cast<std::size_t>(r);
    }
    out.resize(got);
    return out;
  }
};

std::string B(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

}  // namespace

TEST(VarnexSocket, PollsAndReceivesWithoutWaitingOrReadingPastTheTerminator) {
  Pair p;
  EXPECT_FALSE(p.link.Select(0)) << "nothing to read: a pure poll returns at once";
  EXPECT_EQ(nullptr, p.link.GetErrorString());
  EXPECT_FALSE(p.link.LastCallFailed());

  // The terminator split across two writes; the byte after it stays unread.
  char buf[64];
  p.Write("name;5");
  p.Write(";;");
  p.Write(B({1}));
  EXPECT_EQ(8, p.link.RecvBlock(buf, 63, ";;", 5000));
  EXPECT_STREQ("name;5;;", buf);
  EXPECT_EQ(VarnexSocket::RecvTerminated, p.link.LastRecvEnd());
  char next = 0;
  EXPECT_EQ(1, p.link.RecvBlock(&next, 1));
  EXPECT_EQ(1, next);

  // How a text up to ";;" ends when the bytes are already there; none is a
  // failure, and nothing past the end is taken. A limit of 0 is up at the
  // call, yet what has come is still taken: a ";;" that came while the
  // process was stopped across the limit ends the text.
  const struct {
    const char* what;
    const char* written;
    int buflen;
    int limitMs;
    const char* taken;
    VarnexSocket::RecvEnd end;
    int leftOver;  // bytes still unread after it
  } texts[] = {
      {"a text that never ends", "abc;", 63, 100, "abc;", VarnexSocket::RecvTimeUp, 0},
      {"time up at the call, the text whole", "late;;", 63, 0, "late;;", VarnexSocket::RecvTerminated, 0},
      {"time up at the call, a part", "ab", 63, 0, "ab", VarnexSocket::RecvTimeUp, 0},
      {"a full buffer", "abcdef", 4, 5000, "abcd", VarnexSocket::RecvFull, 2},
  };
  for (const auto& t : texts) {
    SCOPED_TRACE(t.what);
    p.Write(t.written);
    EXPECT_EQ(static_cast<int>(std::strlen(t.taken)), p.link.RecvBlock(buf, t.buflen, ";;", t.limitMs));
    EXPECT_STREQ(t.taken, buf);
    EXPECT_EQ(t.end, p.link.LastRecvEnd());
    EXPECT_FALSE(p.link.LastCallFailed());
    if (t.leftOver > 0) {
      EXPECT_EQ(t.leftOver, p.link.RecvBlock(buf, t.leftOver));
    }
  }

  // The peer's end: readable, then 0 bytes without a failure.
  p.Write("xy;");
  p.ClosePeer();
  EXPECT_EQ(3, p.link.RecvBlock(buf, 63, ";;", 5000));
  EXPECT_EQ(VarnexSocket::RecvPeerClosed, p.link.LastRecvEnd());
  EXPECT_FALSE(p.link.LastCallFailed());
  EXPECT_TRUE(p.link.Select(0));
  EXPECT_EQ(0, p.link.RecvBlock(buf, 1));
  EXPECT_FALSE(p.link.LastCallFailed());
}

// A stop signal ends a wait for the manager (Select) or for the rest of a
// text (RecvBlock) at once, also one that came before the call and however
// long the wait would be: as a time up, without an error. What has arrived
// already is still taken.
TEST(VarnexSocket, AStopSignalEndsTheWaitsAtOnce) {
  alarm(60);  // a wait that goes on fails the test instead of hanging it
  Pair p;
  FirstStopSignal = SIGTERM;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(p.link.Select(3600 * 1000));
  EXPECT_FALSE(p.link.LastCallFailed());
  EXPECT_EQ(nullptr, p.link.GetErrorString());
  char buf[64];
  p.Write("name;");
  EXPECT_EQ(5, p.link.RecvBlock(buf, 63, ";;", -1));
  EXPECT_STREQ("name;", buf);
  EXPECT_EQ(VarnexSocket::RecvStopped, p.link.LastRecvEnd());
  EXPECT_FALSE(p.link.LastCallFailed());
  p.Write(";");
  EXPECT_TRUE(p.link.Select(3600 * 1000)) << "a byte that has come is readable";
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
  FirstStopSignal = 0;
  alarm(0);
}

TEST(VarnexSocket, SendsWholeMessagesAndAFailedSendLeavesTheLinkDead) {
  Pair p;
  std::string big(1 << 20, 'x');  // more than the socket buffers hold at once
  std::string got;
  std::thread reader([&] { got = p.ReadPeer(big.size()); });
  EXPECT_EQ(static_cast<int>(big.size()), p.link.Send(big.data(), static_cast<int>(big.size())));
  reader.join();
  EXPECT_EQ(big, got);
  EXPECT_FALSE(p.link.LinkDead());

  // A peer that has gone: the send fails (no SIGPIPE ends the process),
  // and every later send fails at once.
  p.ClosePeer();
  EXPECT_EQ(-1, p.link.Send("abcd", 4));
  EXPECT_TRUE(p.link.LinkDead());
  EXPECT_EQ(-1, p.link.Send("abcd", 4));
  // Closing a link whose peer has gone writes no error.
  testing::internal::CaptureStderr();
  p.link.Close();
  p.link.Close();
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
  EXPECT_FALSE(p.link.HoldsSocket());
}

TEST(VarnexSocket, BindListenAndAccept) {
  VarnexSocket holder(true);
  ASSERT_TRUE(holder.Bind(0));
  int port = holder.LocalPort();
  ASSERT_GT(port, 0);
  ASSERT_TRUE(holder.Listen(5));

  // A port in use: false, and nothing written.
  VarnexSocket second(true);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(second.Bind(port));
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
  EXPECT_EQ(nullptr, second.GetErrorString());

  // Accepting on a socket that does not listen fails; the target holds no
  // socket and closing it does nothing.
  VarnexSocket target(false);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(second.Accept(target));
  EXPECT_EQ("error in accept: \n", testing::internal::GetCapturedStderr());
  EXPECT_STREQ("error in accept: ", second.GetErrorString());
  EXPECT_FALSE(target.HoldsSocket());
  target.Close();

  // A pending connection is seen by Select and accepted.
  EXPECT_FALSE(holder.Select(0));
  int client = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(0, connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr));
  EXPECT_TRUE(holder.Select(2000));
  EXPECT_TRUE(holder.Accept(target));
  EXPECT_TRUE(target.HoldsSocket());
  EXPECT_TRUE(SendHelloMessage(target, -2, 2));
  char hello[10];
  ASSERT_EQ(10, read(client, hello, 10));
  EXPECT_EQ(B({0, 0, 0, 10, 0xFE, 0x02}), std::string(hello, 6));
  std::uint32_t pid = (static_cast<std::uint32_t>(static_cast<unsigned char>(hello[6])) << 24) |
                      (static_cast<std::uint32_t>(static_cast<unsigned char>(hello[7])) << 16) |
                      (static_cast<std::uint32_t>(static_cast<unsigned char>(hello[8])) << 8) |
                      static_cast<unsigned char>(hello[9]);
  EXPECT_EQ(static_cast<std::uint32_t>(getpid()), pid);
  close(client);
}

// The client side, which the program itself does not use: Connect reaches
// a listening socket by host and port, and Recv gives what one receive
// takes (at most n bytes, without waiting for more; 0 once the peer has
// gone). A port that takes no connection fails with its line on standard
// error.
TEST(VarnexSocket, ConnectAndRecv) {
  VarnexSocket holder(true);
  ASSERT_TRUE(holder.Bind(0));
  ASSERT_TRUE(holder.Listen(5));
  VarnexSocket client(true);
  ASSERT_TRUE(client.Connect("127.0.0.1", holder.LocalPort()));
  VarnexSocket server(false);
  ASSERT_TRUE(holder.Select(30000));
  ASSERT_TRUE(holder.Accept(server));
  ASSERT_EQ(5, server.Send("hello", 5));
  alarm(60);  // a Recv that waits for more than has come ends the test
  char buf[64];
  ASSERT_EQ(3, client.Recv(buf, 3));
  EXPECT_EQ("hel", std::string(buf, 3));
  ASSERT_EQ(2, client.Recv(buf, sizeof buf));
  EXPECT_EQ("lo", std::string(buf, 2));
  EXPECT_EQ(0, client.Recv(buf, 0));
  server.Close();
  EXPECT_EQ(0, client.Recv(buf, sizeof buf));
  alarm(0);
  EXPECT_EQ(nullptr, client.GetErrorString());

  // A port bound by a socket that does not listen refuses the connection.
  VarnexSocket bound(true);
  ASSERT_TRUE(bound.Bind(0));
  VarnexSocket refused(true);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(refused.Connect("127.0.0.1", bound.LocalPort()));
  EXPECT_EQ("error in connect: errno=" + std::to_string(ECONNREFUSED) + "\n",
            testing::internal::GetCapturedStderr());
  EXPECT_STREQ("error in connect: errno=", refused.GetErrorString());
}

TEST(ManagerCommandReader, ReadsOneCommandPerPoll) {
  struct Case {
    const char* what;
    std::string bytes;
    ManagerCommand::Kind kind;
    const char* name;  // switch only
    int limit;
  } cases[] = {
      {"nothing waiting", "", ManagerCommand::Nothing, nullptr, 0},
      {"ping", B({1}), ManagerCommand::Ping, nullptr, 0},
      {"quit", B({2}), ManagerCommand::Quit, nullptr, 0},
      {"an unknown byte", B({0}), ManagerCommand::Invalid, nullptr, 0},
      {"a high byte", B({0xFF}), ManagerCommand::Invalid, nullptr, 0},
      {"switch with a limit", B({3}) + "out.bin;50;;", ManagerCommand::Switch, "out.bin", 50},
      {"switch without a limit", B({3}) + "out.bin;;", ManagerCommand::Switch, "out.bin", 0},
      {"switch with an empty name", B({3}) + ";50;;", ManagerCommand::Switch, "", 50},
      // As on the command line: the low 32 bits of the number.
      {"a limit past 32 bits", B({3}) + "f;99999999999999999999;;", ManagerCommand::Switch, "f",
       1661992959},
      {"a negative limit", B({3}) + "f;-7;;", ManagerCommand::Switch, "f", -7},
      // Any byte but a control byte may be part of a name.
      {"bytes from 0x80 and a slash", B({3}) + "sub/\x80\xff.bin;4;;", ManagerCommand::Switch,
       "sub/\x80\xff.bin", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pair p;
    p.Write(c.bytes);
    p.ClosePeer();  // an incomplete text ends with the link, not the time limit
    ManagerCommand cmd;
    ASSERT_EQ(c.kind, ReadManagerCommand(p.link, 0, cmd));
    if (c.name != nullptr) {
      EXPECT_STREQ(c.name, cmd.name);
      EXPECT_EQ(c.limit, cmd.limit);
    }
  }
}

// A switch text is taken only whole: one that does not end in ";;" says how
// it ended, and one with a control byte anywhere (also after a NUL) is
// refused with the first such byte and its place.
TEST(ManagerCommandReader, TakesASwitchTextOnlyWhole) {
  struct Case {
    const char* what;
    std::string text;
    bool peerReset;  // the peer goes with input unread: a receive fails
    ManagerCommand::Kind kind;
    ManagerCommand::TextEnd end;  // SwitchIncomplete
    int controlAt;                // SwitchRefused
    int controlByte;
  } cases[] = {
      {"a text cut off by the peer's end", "out.bin;5;", false, ManagerCommand::SwitchIncomplete,
       ManagerCommand::TextLinkClosed, -1, 0},
      {"a text cut off by a failed receive", "out.bin;5;", true, ManagerCommand::SwitchIncomplete,
       ManagerCommand::TextLinkFailed, -1, 0},
      {"a text longer than its buffer", std::string(600, 'a') + ";;", false,
       ManagerCommand::SwitchIncomplete, ManagerCommand::TextFull, -1, 0},
      {"a NUL in the name", std::string("sw\0evil.bin;7;;", 15), false, ManagerCommand::SwitchRefused,
       ManagerCommand::TextFull, 2, 0x00},
      {"a control byte after a NUL", std::string("sw\0a\x1f;;", 7), false,
       ManagerCommand::SwitchRefused, ManagerCommand::TextFull, 2, 0x00},
      {"unit separator", "a\x1f;;", false, ManagerCommand::SwitchRefused, ManagerCommand::TextFull, 1,
       0x1F},
      {"DEL in the limit", "a;7\x7f;;", false, ManagerCommand::SwitchRefused, ManagerCommand::TextFull,
       3, 0x7F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pair p;
    p.Write(B({3}) + c.text);
    if (c.peerReset) {
      ASSERT_EQ(4, p.link.Send("left", 4));
    }
    p.ClosePeer();
    ManagerCommand cmd;
    ASSERT_EQ(c.kind, ReadManagerCommand(p.link, 0, cmd));
    if (c.kind == ManagerCommand::SwitchIncomplete) {
      EXPECT_EQ(c.end, cmd.textEnd);
    } else {
      EXPECT_EQ(c.controlAt, cmd.controlAt);
      EXPECT_EQ(c.controlByte, cmd.controlByte);
    }
  }
}

TEST(ManagerCommandReader, CommandsAfterASwitchTextStayForTheNextPoll) {
  Pair p;
  p.Write(B({3}) + "a.bin;;" + B({1, 2}));
  ManagerCommand cmd;
  EXPECT_EQ(ManagerCommand::Switch, ReadManagerCommand(p.link, 0, cmd));
  EXPECT_STREQ("a.bin", cmd.name);
  EXPECT_EQ(ManagerCommand::Ping, ReadManagerCommand(p.link, 0, cmd));
  EXPECT_EQ(ManagerCommand::Quit, ReadManagerCommand(p.link, 0, cmd));
  EXPECT_EQ(ManagerCommand::Nothing, ReadManagerCommand(p.link, 0, cmd));
}
