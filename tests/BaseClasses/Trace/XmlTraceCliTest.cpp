// The XML trace as a user meets it: the real gpusim on the GPU model, its
// document read back by an XML parser and checked against the text trace of
// the same run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "BaseClasses/Trace/XmlDocument.h"
#include "Simulator/GpusimProcess.h"

namespace {

// Every replication of the GPU model is 56 firings; the Join is model 2.
const size_t GpuFirings = 56;
const int JoinId = 2;

bool Contains(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

void WriteText(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(nullptr, f) << path;
  std::fputs(text.c_str(), f);
  std::fclose(f);
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

size_t CountElements(const XmlElement& e, const std::string& name) {
  size_t n = (e.name == name) ? 1 : 0;
  for (const XmlElement& c : e.children) n += CountElements(c, name);
  return n;
}

// -x -m -f: both files, the document in full agreement with the text trace
// at level 2 (which shows every affected value): the first replication only,
// though two run, with two different seeds.
TEST(XmlTraceCli, DocumentMatchesTheTextTraceOfTheSameRun) {
  for (const char* seed : {"31415", "8"}) {
    SCOPED_TRACE(seed);
    std::string dir = MakeTempDir();
    GpusimResult r = RunGpusim({"-N", "2", "-s", seed, "-x", "-m", "-f", "run", "-l", "2"}, dir);
    ASSERT_EQ(0, r.status) << r.err;
    TextTrace text = ReadTextTrace(ReadFile(dir + "/run.txt"));
    ASSERT_EQ(2 * GpuFirings, text.firings.size());
    ASSERT_EQ(2, text.initialStates);
    XmlDocument doc = ParseXml(ReadFile(dir + "/run.xml"));
    ExpectDocumentMatchesTextTrace(doc, text, GpuFirings, JoinId);
    // The fifteen shared places of the Join, declared by the Join alone.
    TraceHeader h = ReadTraceHeader(doc.root);
    size_t shared = 0;
    for (const auto& v : h.varProcess) shared += (v.second == "p2") ? 1 : 0;
    EXPECT_EQ(15u, shared);
    // Nothing of the trace reaches standard output.
    EXPECT_FALSE(Contains(r.out, "<?xml"));
  }
}

// A steady-state run of the GPU study: no steady-state variable, so no batch
// boundary cuts its one trajectory. The document holds all 56 firings, the
// footer closes it, and the absorbing-state line stays out of it.
TEST(XmlTraceCli, SteadyStateRunWithoutBoundariesClosedByTheFooter) {
  std::string dir = MakeTempDir();
  GpusimResult r = RunGpusim({"-t", "0", "-x", "-m", "-f", "run", "-l", "2"}, dir, "", 60);
  ASSERT_EQ(0, r.status) << r.err;
  std::string text = ReadFile(dir + "/run.txt");
  EXPECT_TRUE(Contains(text, "Simulator encountered an absorbing state")) << text;
  TextTrace trace = ReadTextTrace(text);
  ASSERT_EQ(GpuFirings, trace.firings.size());
  std::string document = ReadFile(dir + "/run.xml");
  ExpectDocumentMatchesTextTrace(ParseXml(document), trace, GpuFirings, JoinId);
  const std::string closing = "</A>\n</Sequence>\n</Trace>\n";
  ASSERT_GE(document.size(), closing.size());
  EXPECT_EQ(document.size() - closing.size(), document.find(closing)) << "closed once, nothing after it";
  EXPECT_FALSE(Contains(document, "absorbing"));
}

// The initial state is written only above level 0, and the state that level
// 3 adds after every step never reaches the document.
TEST(XmlTraceCli, InitialStateByLevel) {
  struct Case {
    const char* level;
    size_t states;
  } cases[] = {{"0", 0}, {"1", 1}, {"3", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("level ") + c.level);
    std::string dir = MakeTempDir();
    GpusimResult r = RunGpusim({"-N", "3", "-x", "-f", "run", "-l", c.level}, dir);
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_FALSE(Exists(dir + "/run.txt")) << "-f with -x alone gives no text trace";
    XmlDocument doc = ParseXml(ReadFile(dir + "/run.xml"));
    ASSERT_TRUE(doc.ok) << doc.error;
    const XmlElement& seq = *doc.root.all("Sequence").at(0);
    EXPECT_EQ(c.states, seq.all("S").size());
    EXPECT_EQ(GpuFirings, seq.all("A").size());
    EXPECT_EQ(c.states + GpuFirings, seq.children.size()) << "only S and A in the sequence";
    size_t declared = ReadTraceHeader(doc.root).varIds.size();
    size_t inFirings = 0;
    for (const XmlElement* a : seq.all("A")) inFirings += a->children.size();
    EXPECT_EQ(c.states * declared + inFirings, CountElements(doc.root, "V")) << "a V element outside S and A";
  }
}

// Without -f the document goes to standard output, where the start-up lines
// that come between its header and its first replication stay in it; with
// them taken out it is the document a file would hold.
TEST(XmlTraceCli, WithoutFileNameOnStandardOutput) {
  std::string dir = MakeTempDir();
  GpusimResult r = RunGpusim({"-N", "2", "-x"}, dir);
  ASSERT_EQ(0, r.status) << r.err;
  std::string::size_type begin = r.out.find("<?xml");
  std::string::size_type end = r.out.find("</Trace>\n");
  ASSERT_NE(std::string::npos, begin);
  ASSERT_NE(std::string::npos, end);
  EXPECT_EQ(0u, r.out.find("Max Number of Batches: 2\n<?xml"));
  EXPECT_EQ(end + 9, r.out.find("Actions fired: 112\n"));
  std::string document = r.out.substr(begin, end + 9 - begin);
  const std::string sequence = "<Sequence type=\"StateActionType\">\n";
  const std::string prepare = "SIMULATOR::Preparing to run()\n";
  std::string::size_type lines = document.find("GenerateConnectivityList()\n");
  std::string::size_type prepared = document.find(prepare);
  ASSERT_NE(std::string::npos, lines);
  ASSERT_NE(std::string::npos, prepared);
  EXPECT_EQ(lines, document.find(sequence) + sequence.size()) << "the header ends before them";
  document.erase(lines, prepared + prepare.size() - lines);
  XmlDocument doc = ParseXml(document);
  ASSERT_TRUE(doc.ok) << doc.error;
  EXPECT_EQ(GpuFirings, doc.root.all("Sequence").at(0)->all("A").size());
  EXPECT_EQ(std::string::npos, r.out.find("<?xml", begin + 1)) << "one document";
  EXPECT_FALSE(Contains(r.out, "Adding cout"));
  EXPECT_FALSE(Exists(dir + "/.xml"));
}

// A start-up refusal, an XML trace file that cannot be opened: nothing is
// made or truncated, neither trace file nor result file.
TEST(XmlTraceCli, StartUpRefusalsLeaveExistingTraceFilesAlone) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    bool xmlIsDirectory;
    std::string err;
  } cases[] = {
      {"model refused", {"-O", "s:size:12"}, false, "ERROR: COMPUTE_UNIT cannot be built"},
      {"XML file unopenable", {}, true, "ERROR: Unable to open trace file run.xml: Is a directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string dir = MakeTempDir();
    WriteText(dir + "/run.txt", "earlier text trace\n");
    WriteText(dir + "/old.csv", "earlier results\n");
    if (c.xmlIsDirectory)
      ASSERT_EQ(0, mkdir((dir + "/run.xml").c_str(), 0755));
    else
      WriteText(dir + "/run.xml", "earlier XML trace\n");
    std::vector<std::string> args = {"-N", "2", "-m", "-x", "-f", "run", "-a", "old.csv"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    GpusimResult r = RunGpusim(args, dir);
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(0u, r.err.rfind(c.err, 0)) << r.err;
    EXPECT_FALSE(Contains(r.out, "Preparing to run"));
    EXPECT_EQ("earlier text trace\n", ReadFile(dir + "/run.txt"));
    EXPECT_EQ("earlier results\n", ReadFile(dir + "/old.csv"));
    if (!c.xmlIsDirectory) {
      EXPECT_EQ("earlier XML trace\n", ReadFile(dir + "/run.xml"));
    }
  }
}

TEST(XmlTraceCli, UnopenableXmlTraceFileEndsBeforeAnyRun) {
  std::string dir = MakeTempDir();
  GpusimResult r = RunGpusim({"-N", "1", "-x", "-f", "missing-dir/run"}, dir);
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("ERROR: Unable to open trace file missing-dir/run.xml: No such file or directory\n", r.err);
  EXPECT_FALSE(Contains(r.out, "Preparing to run"));
}

// A trace file that cannot take its header is refused at start-up like a
// result file: its line on standard error, status 1, no replication and no
// result file made.
TEST(XmlTraceCli, TraceFileWriteFailureIsReported) {
  if (!Exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  struct Case {
    const char* option;
    const char* file;
  } cases[] = {{"-x", "run.xml"}, {"-m", "run.txt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string dir = MakeTempDir();
    ASSERT_EQ(0, symlink("/dev/full", (dir + "/" + c.file).c_str()));
    GpusimResult r = RunGpusim({"-N", "2", c.option, "-f", "run", "-a", "out.csv"}, dir);
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(r.err, std::string("ERROR: Writing the trace file ") + c.file + " failed; the file is incomplete\n");
    EXPECT_FALSE(Contains(r.out, "Preparing to run"));
    EXPECT_FALSE(Exists(dir + "/out.csv"));
  }
}

// A refusal after the trace header was written (here a CSV file whose
// header cannot be written) costs an earlier trace file nothing: the new
// document was written aside and goes with the refusal.
TEST(XmlTraceCli, ARefusedStartUpKeepsTheEarlierTraceFile) {
  if (!Exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  std::string dir = MakeTempDir();
  { std::ofstream(dir + "/run.xml") << "earlier trace\n"; }
  GpusimResult r = RunGpusim({"-N", "2", "-x", "-f", "run", "-a", "/dev/full"}, dir);
  EXPECT_EQ(1, r.status);
  EXPECT_TRUE(Contains(r.err, "ERROR: Writing the CSV result file /dev/full failed")) << r.err;
  EXPECT_EQ(ReadFile(dir + "/run.xml"), "earlier trace\n");
}

}  // namespace
