#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <fstream>
#include <vector>

#include "Simulator/DataMessage.h"
#include "Simulator/DataPacket.h"
#include "Platform/FileOutStream.h"
#include "Platform/StopSignals.h"
#include "Simulator/GpusimProcess.h"
#include "Simulator/ResultFiles.h"
#include "Simulator/SimulatorClass.h"

namespace {

std::string Hex(const char* p, std::size_t n) {
  std::string out;
  char b[4];
  for (std::size_t i = 0; i < n; i++) {
    std::snprintf(b, sizeof b, "%02X", static_cast<unsigned char>(p[i]));
    if (!out.empty()) out += ' ';
    out += b;
  }
  return out;
}

std::unique_ptr<DataPacket> Packet(const std::vector<std::vector<double>>& perVariable,
                                   int reportSize) {
  auto owned = std::make_unique<DataPacket>(-1, -1, static_cast<int>(perVariable.size()), reportSize);
  DataPacket& p = *owned;
  for (std::size_t v = 0; v < perVariable.size(); v++) {
    for (std::size_t k = 0; k < perVariable[v].size(); k++) {
      p.SetObs(static_cast<int>(v), static_cast<int>(k), perVariable[v][k]);
    }
    p.SetNumObs(static_cast<int>(v), static_cast<int>(perVariable[v].size()));
  }
  return owned;
}

}  // namespace

TEST(DataPacket, EachVariablesObservationsAreContiguous) {
  DataPacket p(4, 2, 3, 5);
  EXPECT_EQ(p.GetNumObs(2), 0);
  p.SetObs(0, 4, 1.5);
  p.SetObs(1, 0, 2.5);
  EXPECT_EQ(p.GetObsArray(1), p.GetObsArray(0) + 5);
  EXPECT_EQ(p.GetObsArray(0)[5], 2.5);
  EXPECT_EQ(p.GetObsArray(0)[4], 1.5);
  EXPECT_EQ(p.GetObsArray(2)[4], 0.0);
}

TEST(CsvFile, HeaderFormatLineAndClosingLine) {
  std::ostringstream out;
  WriteAsciiFileHeader(out, 0, 31415, "Lagged Fibonacci");
  WriteAsciiClosingLine(out, 42);
  EXPECT_EQ(out.str(),
            "#VARNEX_SIM_ASCII_FILE,VARNEX_VER=Version 2.5,FILE_VER=1,EXPERIMENTS=0,SEED=31415,"
            "RANDOMGEN=Lagged Fibonacci\n"
            "#FORMAT: (PV ID Number),(PV Value)\n"
            "#META_DATA,BATCHES=42\n");

  std::ostringstream other;
  WriteAsciiFileHeader(other, 4294967295u, 0, "Mersenne Twister");
  EXPECT_EQ(other.str().substr(0, other.str().find('\n')),
            "#VARNEX_SIM_ASCII_FILE,VARNEX_VER=Version 2.5,FILE_VER=1,EXPERIMENTS=4294967295,"
            "SEED=31415,RANDOMGEN=Mersenne Twister");
}

TEST(CsvFile, ObservationsGroupedPerVariableWithTrimmedValues) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {3.0, "3.0"},         {0.125, "0.125"},           {2.5e-11, "0.0"},
      {0.0, "0.0"},         {-1.5, "-1.5"},             {-0.0, "-0.0"},
      {1e-10, "0.0000000001"}, {1.0 / 3.0, "0.3333333333"}, {0.99999999999, "1.0"},
      {123456789012.0, "123456789012.0"}, {1e20, "100000000000000000000.0"},
      {-7.25e15, "-7250000000000000.0"},
  };
  std::vector<double> values;
  std::string expected;
  for (const Case& c : cases) values.push_back(c.value);
  auto dp = Packet({values, {}, {1.0, 2.0}}, static_cast<int>(values.size()));
  for (const Case& c : cases) expected += std::string("0,") + c.text + "\n";
  expected += "2,1.0\n2,2.0\n";  // variable 1 holds nothing this report

  std::ostringstream out;
  WriteAsciiObservations(out, *dp, nullptr);
  EXPECT_EQ(out.str(), expected);

  // With a squares packet each line gets a third column.
  auto sq = Packet({{9.0, 0.015625}}, 2);
  auto v = Packet({{3.0, 0.125}}, 2);
  std::ostringstream both;
  WriteAsciiObservations(both, *v, sq.get());
  EXPECT_EQ(both.str(), "0,3.0,9.0\n0,0.125,0.015625\n");
}

TEST(BinFile, HeaderTextPaddedToExactly256Bytes) {
  std::string h = BuildBinFileHeader(BinFileVersion, 0, 0, "Lagged Fibonacci", 0);
  const std::string text =
      "VARNEX_SIM_BIN_FILE,256,VARNEX_VER=Version 2.5,FILE_VER=1,EXPERIMENTS=0,SEED=31415,"
      "RANDOMGEN=Lagged Fibonacci,BATCHES=0,,";
  ASSERT_EQ(h.size(), 256u);
  EXPECT_EQ(h.substr(0, text.size()), text);
  EXPECT_EQ(h.find_first_not_of('\0', text.size()), std::string::npos);

  std::string later = BuildBinFileHeader(BinFileVersion, 7, 99, "Tausworthe", 123456789012LL);
  EXPECT_EQ(later.substr(0, later.find('\0')),
            "VARNEX_SIM_BIN_FILE,256,VARNEX_VER=Version 2.5,FILE_VER=1,EXPERIMENTS=7,SEED=99,"
            "RANDOMGEN=Tausworthe,BATCHES=123456789012,,");
}

TEST(BinFile, OptionalFieldsDropFromTheFirstThatDoesNotFit) {
  const std::string fixed =
      "VARNEX_SIM_BIN_FILE,256,VARNEX_VER=Version 2.5,FILE_VER=1,EXPERIMENTS=0,SEED=31415";
  const std::size_t room = 255 - fixed.size() - std::strlen(",RANDOMGEN=");
  // Text plus the generator piece is 255: it fits, the batches piece does
  // not, and the final comma makes exactly 256 bytes without padding.
  std::string fits = BuildBinFileHeader(1, 0, 31415, std::string(room, 'g'), 5);
  EXPECT_EQ(fits, fixed + ",RANDOMGEN=" + std::string(room, 'g') + ",");
  // One more character: the generator and everything after it are dropped.
  std::string dropped = BuildBinFileHeader(1, 0, 31415, std::string(room + 1, 'g'), 5);
  EXPECT_EQ(dropped.substr(0, dropped.find('\0')), fixed + ",");
  EXPECT_EQ(dropped.size(), 256u);
}

TEST(BinFile, HeaderRewriteKeepsTheRecordsAndAppendsAfterThem) {
  std::stringstream file;
  RewriteBinFileHeader(file, BuildBinFileHeader(1, 0, 31415, "Lagged Fibonacci", 0));
  file.write("RECORD1", 7);
  RewriteBinFileHeader(file, BuildBinFileHeader(1, 0, 31415, "Lagged Fibonacci", 1));
  file.write("RECORD2", 7);
  std::string all = file.str();
  ASSERT_EQ(all.size(), 256u + 14u);
  EXPECT_NE(all.substr(0, 256).find(",BATCHES=1,,"), std::string::npos);
  EXPECT_EQ(all.substr(256), "RECORD1RECORD2");
}

TEST(DataMessage, LayoutLengthsAndBigEndianNumbers) {
  std::vector<char> buf;
  // Two variables with 3 observations each: 9 + 2 * 7 + 6 * 8 = 71 bytes.
  auto two = Packet({{1.0, 2.0, 3.0}, {-2.0, 0.5, 0.0}}, 4);
  ASSERT_EQ(EncodeDataMessage(buf, 0, 0, *two, nullptr), 71u);
  EXPECT_EQ(Hex(buf.data(), 9), "00 00 00 47 00 00 00 00 02");
  EXPECT_EQ(Hex(buf.data() + 9, 7 + 8), "00 00 01 00 00 00 03 3F F0 00 00 00 00 00 00");
  EXPECT_EQ(Hex(buf.data() + 9 + 7 + 24, 7 + 8), "00 01 01 00 00 00 03 C0 00 00 00 00 00 00 00");

  // Only the low 8 bits of the client id and 16 of the experiment go out; a
  // variable without observations has no block; squares come after, kind 2.
  auto gap = Packet({{}, {4.0}}, 2);
  auto sq = Packet({{}, {16.0}}, 2);
  ASSERT_EQ(EncodeDataMessage(buf, 300, 70000, *gap, sq.get()), 9u + 2 * 7 + 2 * 8);
  EXPECT_EQ(Hex(buf.data(), 9), "00 00 00 27 2C 11 70 00 02");
  EXPECT_EQ(Hex(buf.data() + 9, 15), "00 01 01 00 00 00 01 40 10 00 00 00 00 00 00");
  EXPECT_EQ(Hex(buf.data() + 24, 15), "00 01 02 00 00 00 01 40 30 00 00 00 00 00 00");

  // A report without any observation is the 9-byte head with no block.
  DataPacket empty(0, 0, 3, 5);
  ASSERT_EQ(EncodeDataMessage(buf, 1, 2, empty, nullptr), 9u);
  EXPECT_EQ(Hex(buf.data(), 9), "00 00 00 09 01 00 02 00 00");
}

TEST(DataMessage, EndianConvertDoubleGivesNetworkOrder) {
  double converted = SimulatorClass::EndianConvertDouble(1.0);
  char bytes[8];
  std::memcpy(bytes, &converted, 8);
  EXPECT_EQ(Hex(bytes, 8), "3F F0 00 00 00 00 00 00");
}

TEST(ResultFilesRun, AResultFileThatCannotBeCreatedEndsTheRunWithStatus1) {
  struct Case {
    const char* option;
    const char* message;
  };
  const Case cases[] = {
      {"-a", "ERROR: Unable to create CSV result file /nonexistent-dir/r.csv"},
      {"-b", "ERROR: Unable to create binary result file /nonexistent-dir/r.csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    GpusimResult r = RunGpusim({c.option, "/nonexistent-dir/r.csv", "-N", "1"}, MakeTempDir());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(std::string(c.message) + ": No such file or directory\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out.find("Preparing to run"), std::string::npos) << r.out;
  }
}

// Either result file that cannot be created stops the start-up before the
// other one is made: an existing file of the other name keeps its contents,
// and no new file is left behind.
TEST(ResultFilesRun, AnUncreatableResultFileCostsTheOtherOneNothing) {
  struct Case {
    std::vector<std::string> args;
    const char* kept;     // existing file that must stay as it was
    const char* notMade;  // file that must not appear
  };
  const Case cases[] = {
      {{"-a", "old.csv", "-b", "/nonexistent-dir/r.bin"}, "old.csv", nullptr},
      {{"-a", "/nonexistent-dir/r.csv", "-b", "old.bin"}, "old.bin", nullptr},
      {{"-a", "new.csv", "-b", "/nonexistent-dir/r.bin"}, nullptr, "new.csv"},
      {{"-b", "new.bin", "-a", "/nonexistent-dir/r.csv"}, nullptr, "new.bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + c.args[3]);
    std::string dir = MakeTempDir();
    if (c.kept != nullptr) {
      std::ofstream(dir + "/" + c.kept) << "earlier results\n";
    }
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-N", "1"});
    GpusimResult r = RunGpusim(args, dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("ERROR: Unable to create "), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("Preparing to run"), std::string::npos) << r.out;
    if (c.kept != nullptr) {
      EXPECT_EQ(ReadFile(dir + "/" + c.kept), "earlier results\n");
    }
    if (c.notMade != nullptr) {
      std::ifstream made(dir + "/" + c.notMade);
      EXPECT_FALSE(made.is_open()) << c.notMade << " was made";
    }
  }
}

namespace {

struct PieceRecorder final : DataMessageSink {
  void Put(const char* bytes, std::size_t n) override {
    sizes.push_back(n);
    all.append(bytes, n);
  }
  std::vector<std::size_t> sizes;
  std::string all;
};

}  // namespace

// A large report goes out in pieces of bounded size whose bytes are the
// whole message's, in order.
TEST(DataMessage, LargeReportsGoOutInBoundedPiecesOfTheSameBytes) {
  const int size = 5000;  // 3 variables: 9 + 3 * 7 + 3 * 5000 * 8 bytes
  std::vector<std::vector<double>> values(3);
  for (int v = 0; v < 3; v++)
    for (int k = 0; k < size; k++) values[v].push_back(v * 1e6 + k * 0.5 - 7);
  auto dp = Packet(values, size);
  auto sq = Packet({{}, {1.0, 2.0}, {}}, 2);
  std::vector<char> whole;
  std::size_t length = EncodeDataMessage(whole, 9, 3, *dp, sq.get());
  ASSERT_EQ(length, 9u + 4 * 7 + 8u * (3 * size + 2));
  PieceRecorder pieces;
  EXPECT_EQ(WriteDataMessage(pieces, 9, 3, *dp, sq.get()), length);
  EXPECT_EQ(pieces.all, std::string(whole.data(), length));
  EXPECT_GT(pieces.sizes.size(), length / DataMessagePieceBytes);
  for (std::size_t n : pieces.sizes) EXPECT_LE(n, DataMessagePieceBytes);
  // The encoder's value of 0.5 at slot 1 of variable 0: after the head and a block head.
  EXPECT_EQ(Hex(whole.data() + 9 + 7 + 8, 8), "C0 1A 00 00 00 00 00 00");
}

// A stop signal that came during the start-up and is still held back when
// its files are to take their names ends the start-up with none renamed
// (status 128 + the signal number; the temporary files go with the
// process): the names are taken all or none.
TEST(StartUpFilesDeathTest, AStopSignalHeldBackAtPublishingRenamesNothing) {
  std::string dir = MakeTempDir();
  const std::vector<std::string> names = {dir + "/a.csv", dir + "/b.bin"};
  for (const std::string& name : names) std::ofstream(name) << "previous\n";
  auto run = [&names]() {
    InstallStopSignalHandlers();
    StartUpFiles files;
    for (const std::string& name : names)
      files.Add("CSV", name.c_str(), std::ios::out, [](FileOutStream* s) {
        std::unique_ptr<FileOutStream> stream(s);
        return bool(*stream << "new\n" << std::flush);
      });
    files.Open();
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    raise(SIGTERM);  // waits, unhandled
    files.Publish();
    std::exit(0);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(128 + SIGTERM), "");
  for (const std::string& name : names) EXPECT_EQ(ReadFile(name), "previous\n") << name;
  for (const std::string& name : names) std::remove(name.c_str());
  EXPECT_EQ(rmdir(dir.c_str()), 0) << "a temporary file was left behind";
}
