// The XML trace sink on a small model whose two submodels share their model
// name and their action names: the whole document of a run, what each sink
// call writes and when, the header's bookkeeping, escaping, and the document
// closed however the process ends.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "BaseClasses/StandardErrors.h"
#include "BaseClasses/Trace/TwinModel.h"
#include "BaseClasses/Trace/XmlDocument.h"
#include "BaseClasses/TraceFileContainer.h"
#include "BaseClasses/TraceFileXML.h"
#include "BaseClasses/Utility.h"
#include "Platform/StopSignals.h"
#include "Simulator/GpusimProcess.h"
#include "Simulator/SimulatorClass.h"

namespace {

std::string P(BaseModelClass* m) { return "p" + std::to_string(m->getId()); }
std::string A(BaseActionClass* a) { return "a" + std::to_string(a->getID()); }

// Builds the simulator as main does, on the small model's study.
struct Simulator {
  explicit Simulator(std::vector<std::string> args) : text(std::move(args)) {
    text.insert(text.begin(), "gpusim");
    for (std::string& s : text) argv.push_back(&s[0]);
    sim = new SimulatorClass(static_cast<int>(argv.size()), argv.data());
  }
  ~Simulator() { delete sim; }
  TwinJoin* join() { return static_cast<TwinPVModel*>(sim->TheModel)->join(); }

  std::vector<std::string> text;
  std::vector<char*> argv;
  SimulatorClass* sim;
};

// The whole document of a run of two replications at level 1: every line of
// every template, the first replication only.
TEST(XmlTraceRun, WholeDocument) {
  std::string base = MakeTempDir() + "/twin";
  {
    Simulator s({"-N", "2", "-x", "-f", base});
    TwinJoin* j = s.join();
    CellSAN* a = j->FIRST;
    CellSAN* b = j->SECOND;
    s.sim->Run();
    std::string J = P(j), PA = P(a), PB = P(b);
    std::string expected =
        "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
        "<!DOCTYPE Trace\n"
        "  SYSTEM \"Trace.dtd\">\n"
        "<Trace model=\"Example_Varnex\" generator=\"manually_generated\" >\n"
        "<Comment> Purpose of this trace: demonstration </Comment>\n"
        "<!-- TESTING declaration of processes -->\n"
        "<!-- Trace file of model Example_Varnex -->\n"
        "<Process id=\"" + J + "\" name=\"Twin\" >\n"
        "<Var id=\"" + J + "REQ\" name=\"REQ\" />\n"
        "</Process>\n"
        "<Process id=\"" + PA + "\" name=\"CELL" + std::to_string(a->getId()) + "\" >\n"
        "<Action id=\"" + A(&a->TICK) + "\" name=\"TICK\" />\n"
        "<Var id=\"" + PA + "DATA\" name=\"DATA\" />\n"
        "<Var id=\"" + PA + "TIMER\" name=\"TIMER\" />\n"
        "</Process>\n"
        "<Process id=\"" + PB + "\" name=\"CELL" + std::to_string(b->getId()) + "\" >\n"
        "<Action id=\"" + A(&b->TICK) + "\" name=\"TICK\" />\n"
        "<Var id=\"" + PB + "DATA\" name=\"DATA\" />\n"
        "<Var id=\"" + PB + "TIMER\" name=\"TIMER\" />\n"
        "</Process>\n"
        "<Interactions>\n"
        "<Undiraction id=\"" + A(&a->WRITE) + "\" name=\"WRITE\">\n"
        "<Touch>" + J + "</Touch><Touch>" + PA + "</Touch></Undiraction>\n"
        "<Undiraction id=\"" + A(&b->WRITE) + "\" name=\"WRITE\">\n"
        "<Touch>" + J + "</Touch><Touch>" + PB + "</Touch></Undiraction>\n"
        "</Interactions>\n"
        "<!-- process sequence -->\n"
        "<Sequence type=\"StateActionType\">\n"
        "<S>\n"
        "<V id=\"" + J + "REQ\" val=\"0\" />\n"
        "<V id=\"" + PA + "DATA\" val=\"1\" />\n"
        "<V id=\"" + PA + "TIMER\" val=\"1\" />\n"
        "<V id=\"" + PB + "DATA\" val=\"1\" />\n"
        "<V id=\"" + PB + "TIMER\" val=\"1\" />\n"
        "</S>\n"
        "<A id=\"" + A(&b->TICK) + "\" t=\"0.5\">\n"
        "  <V id=\"" + PB + "TIMER\"  val=\"0\" />\n"
        "</A>\n"
        "<A id=\"" + A(&a->WRITE) + "\" t=\"1\">\n"
        "  <V id=\"" + PA + "DATA\"  val=\"0\" />\n"
        "  <V id=\"" + J + "REQ\"  val=\"1\" />\n"
        "</A>\n"
        "<A id=\"" + A(&b->WRITE) + "\" t=\"1.5\">\n"
        "  <V id=\"" + PB + "DATA\"  val=\"0\" />\n"
        "  <V id=\"" + J + "REQ\"  val=\"2\" />\n"
        "</A>\n"
        "<A id=\"" + A(&a->TICK) + "\" t=\"2\">\n"
        "  <V id=\"" + PA + "TIMER\"  val=\"0\" />\n"
        "</A>\n"
        "</Sequence>\n"
        "</Trace>\n";
    EXPECT_EQ(expected, ReadFile(base + ".xml"));
  }
}

// With the text trace beside it: the same firings, each action of the
// document found by its id among the two alike submodels, their ids read
// from the document.
TEST(XmlTraceRun, MatchesTheTextTrace) {
  std::string base = MakeTempDir() + "/twin";
  {
    Simulator s({"-N", "3", "-x", "-m", "-f", base, "-l", "2"});
    s.sim->Run();
  }
  TextTrace text = ReadTextTrace(ReadFile(base + ".txt"));
  ASSERT_EQ(12u, text.firings.size());
  XmlDocument doc = ParseXml(ReadFile(base + ".xml"));
  ASSERT_TRUE(doc.ok) << doc.error;
  ASSERT_FALSE(doc.root.all("Process").empty());
  int composedId = std::atoi(doc.root.all("Process")[0]->attr("id").c_str() + 1);
  ExpectDocumentMatchesTextTrace(doc, text, 4, composedId);
  // Both submodels' actions are named alike, yet four distinct actions fired.
  std::vector<std::string> fired;
  for (const XmlElement* a : doc.root.all("Sequence")[0]->all("A")) fired.push_back(a->attr("id"));
  std::sort(fired.begin(), fired.end());
  EXPECT_EQ(fired.end(), std::unique(fired.begin(), fired.end()));
}

// A run stopped by invalid distribution parameters in its first replication
// leaves a closed document holding the firings made until then.
TEST(XmlTraceRun, ClosedWhenAFiringEndsTheRun) {
  std::string base = MakeTempDir() + "/twin";
  EXPECT_EXIT(
      {
        Simulator s({"-N", "2", "-x", "-f", base});
        // The first cell ticks twice, and the second tick's delay is refused.
        s.join()->FIRST->TIMER->Mark() = 2;
        s.join()->FIRST->TICK.rejectAfter = 1;
        s.sim->Run();
      },
      ::testing::ExitedWithCode(1), "FATAL ERROR: In action TICK, rejected");
  XmlDocument doc = ParseXml(ReadFile(base + ".xml"));
  ASSERT_TRUE(doc.ok) << doc.error;
  const XmlElement& seq = *doc.root.all("Sequence").at(0);
  EXPECT_EQ(1u, seq.all("S").size());
  EXPECT_EQ(4u, seq.all("A").size());
  EXPECT_EQ("2", seq.children.back().attr("t"));
}

// Raises a signal at a given firing.
class SignalAtFiring : public TraceFile {
 public:
  SignalAtFiring(int firing, int sig) : firing(firing), sig(sig) {}
  void printFireAction(BaseActionClass*, double) override {
    if (++fired == firing) raise(sig);
  }

 private:
  int firing;
  int sig;
  int fired = 0;
};

// SIGTERM during the first replication: the run stops (the replication
// finished or abandoned), the document is whole and closed with what it
// holds, and the status is 128 + SIGTERM.
TEST(XmlTraceRun, ClosedWhenAStopSignalComesInTheFirstReplication) {
  std::string base = MakeTempDir() + "/twin";
  EXPECT_EXIT(
      {
        InstallStopSignalHandlers();
        Simulator s({"-N", "3", "-x", "-f", base});
        SignalAtFiring sink(2, SIGTERM);
        s.sim->trace->AddTraceFile(&sink);
        s.sim->Run();
        std::exit(0);
      },
      ::testing::ExitedWithCode(128 + SIGTERM), "");
  std::string document = ReadFile(base + ".xml");
  const std::string end = "</Sequence>\n</Trace>\n";
  ASSERT_GE(document.size(), end.size());
  EXPECT_EQ(end, document.substr(document.size() - end.size())) << document;
  XmlDocument doc = ParseXml(document);
  ASSERT_TRUE(doc.ok) << doc.error << document;
  const XmlElement& seq = *doc.root.all("Sequence").at(0);
  EXPECT_EQ(1u, seq.all("S").size());
  EXPECT_FALSE(seq.all("A").empty());
}

class XmlSink : public ::testing::Test {
 protected:
  void SetUp() override {
    model = new TwinPVModel;
    twin = model->join();
  }
  void TearDown() override { delete model; }

  // The firing of the first cell's WRITE, as the engine reports it.
  void fireWrite(TraceFile& sink) {
    sink.printPreFireAction(&twin->FIRST->WRITE);
    sink.printFireAction(&twin->FIRST->WRITE, 1.0);
    twin->FIRST->WRITE.Fire();
    sink.printPostFireAction(&twin->FIRST->WRITE, &twin->FIRST->WRITE);
  }
  std::string sequenceOf(const std::string& document) {
    std::string::size_type at = document.find("<Sequence");
    return at == std::string::npos ? "" : document.substr(at);
  }

  TwinPVModel* model = nullptr;
  TwinJoin* twin = nullptr;
};

const std::string Open = "<Sequence type=\"StateActionType\">\n";
const std::string Close = "</Sequence>\n</Trace>\n";

// What each run of calls leaves after the header: the engine's order for a
// terminating run, a steady-state run (the run's start, then a batch
// boundary), and runs that stop early. The document is always closed, and
// after its first replication or batch nothing more is written, however
// many boundaries follow.
TEST_F(XmlSink, DocumentLifecycle) {
  std::string state = "<S>\n<V id=\"" + P(twin) + "REQ\" val=\"0\" />\n<V id=\"" + P(twin->FIRST) +
                      "DATA\" val=\"1\" />\n<V id=\"" + P(twin->FIRST) + "TIMER\" val=\"1\" />\n<V id=\"" +
                      P(twin->SECOND) + "DATA\" val=\"1\" />\n<V id=\"" + P(twin->SECOND) +
                      "TIMER\" val=\"1\" />\n</S>\n";
  std::string firing = "<A id=\"" + A(&twin->FIRST->WRITE) + "\" t=\"1\">\n  <V id=\"" + P(twin->FIRST) +
                       "DATA\"  val=\"0\" />\n  <V id=\"" + P(twin) + "REQ\"  val=\"1\" />\n</A>\n";
  struct Case {
    const char* what;
    const char* calls;  // n newBatch, s initial state, f firing, t full state, F footer
    bool footerCloses;
    std::string sequence;
  } cases[] = {
      {"terminating", "nsftn", false, Open + state + firing + Close},
      {"later replications", "nsfnsfnnnnF", false, Open + state + firing + Close},
      {"steady state to its first boundary", "nsfnffn", false, Open + state + firing + Close},
      {"stopped before the run", "F", true, Open + Close},
      {"stopped in the first replication", "nsfF", true, Open + state + firing + Close},
      {"sink deleted without a footer", "nsf", true, Open + state + firing + Close},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One reward model per process: the firing's changes are undone instead.
    twin->FIRST->DATA->Mark() = 1;
    twin->REQ->Mark() = 0;
    std::ostringstream out;
    std::string beforeFooter;
    {
      TraceFileXML sink(&out);
      EXPECT_EQ(-1, sink.getRunNum());
      sink.printHeader(model);
      EXPECT_TRUE(sink.isDocumentOpen());
      for (const char* k = c.calls; *k != '\0'; k++) {
        if (*k == 'F') beforeFooter = out.str();
        switch (*k) {
          case 'n': sink.newBatch(); break;
          case 's': sink.printInitialState(twin); break;
          case 'f': fireWrite(sink); break;
          case 't': sink.printState(static_cast<PVModel*>(model)); break;
          case 'F': sink.printFooter(); break;
        }
      }
      if (std::string(c.calls).find('n') != std::string::npos) {
        EXPECT_NE(-1, sink.getRunNum());
      }
    }
    EXPECT_EQ(c.sequence, sequenceOf(out.str()));
    if (!beforeFooter.empty()) {
      EXPECT_EQ(c.footerCloses, beforeFooter != out.str());
    }
  }
}

// The run counter stops at 1: the document never reopens, also after a
// great many boundaries.
TEST_F(XmlSink, RunCounterStopsAtOne) {
  std::ostringstream out;
  TraceFileXML sink(&out);
  sink.printHeader(model);
  for (int i = 0; i < 100000; i++) sink.newBatch();
  EXPECT_EQ(1, sink.getRunNum());
  EXPECT_FALSE(sink.isDocumentOpen());
  std::string closed = out.str();
  sink.printHeader(model);
  sink.printInitialState(twin);
  fireWrite(sink);
  sink.printFooter();
  EXPECT_EQ(closed, out.str());
}

// Through the container at level 3 the engine asks for the full state
// after every step: the text sink writes it, the XML sink writes nothing.
TEST_F(XmlSink, FullStateAfterAStepIsNotWritten) {
  std::ostringstream out;
  TraceFileXML sink(&out);
  TraceFileContainer container;
  container.AddTraceFile(&sink);
  container.addPVModel(model);
  container.setTraceLevel(3);
  container.printHeader();
  container.newBatch();
  std::string before = out.str();
  container.printState();
  EXPECT_EQ(before, out.str());
}

// Names are escaped as XML requires, each of the five characters by its
// entity (a parser would also take a raw > or ' in a double-quoted
// attribute, so the bytes are compared), and read back unchanged: an
// action's, a variable's, an atomic and the composed model's name.
TEST_F(XmlSink, NamesAreEscaped) {
  const char* odd = "a&b<c>d\"e'f";
  const std::string escaped = "a&amp;b&lt;c&gt;d&quot;e&apos;f";
  ReplaceName(twin->FIRST->TICK.ActionName, odd);
  twin->FIRST->DATA->SetName(odd);
  twin->SECOND->DefineName(odd);
  twin->DefineName(odd);
  std::ostringstream out;
  {
    TraceFileXML sink(&out);
    sink.printHeader(model);
    sink.newBatch();
    sink.printInitialState(twin);
    sink.newBatch();
  }
  std::string document = out.str();
  for (const std::string& line :
       {"<Process id=\"" + P(twin) + "\" name=\"" + escaped + "\" >\n",
        "<Process id=\"" + P(twin->SECOND) + "\" name=\"" + escaped + std::to_string(twin->SECOND->getId()) +
            "\" >\n",
        "<Action id=\"" + A(&twin->FIRST->TICK) + "\" name=\"" + escaped + "\" />\n",
        "<Var id=\"" + P(twin->FIRST) + escaped + "\" name=\"" + escaped + "\" />\n",
        "<V id=\"" + P(twin->FIRST) + escaped + "\" val=\"1\" />\n"})
    EXPECT_NE(document.find("\n" + line), std::string::npos) << line << document;
  XmlDocument doc = ParseXml(document);
  ASSERT_TRUE(doc.ok) << doc.error << document;
  TraceHeader h = ReadTraceHeader(doc.root);
  EXPECT_EQ(odd, h.actions[A(&twin->FIRST->TICK)].name);
  EXPECT_EQ(odd, h.varName[P(twin->FIRST) + odd]);
  EXPECT_EQ(std::string(odd) + std::to_string(twin->SECOND->getId()), h.processNames[P(twin->SECOND)]);
  EXPECT_EQ(odd, h.processNames[P(twin)]);
  EXPECT_EQ(P(twin->FIRST) + odd, doc.root.all("Sequence")[0]->all("S")[0]->children[1].attr("id"));
}

// The header's bookkeeping: a shared name is declared once unless a model
// above the one that declared it declares it again, and a variable's model
// is the most recent declaring model not above the one asking.
TEST_F(XmlSink, DeclarationBookkeeping) {
  std::ostringstream out;
  TraceFileXML sink(&out);
  EXPECT_TRUE(sink.addUsedStateName("X", 5, 6));
  EXPECT_TRUE(sink.inUsedStateName("X"));
  EXPECT_FALSE(sink.inUsedStateName("Y"));
  EXPECT_FALSE(sink.addUsedStateName("X", 6, 7)) << "a model below the declaring one";
  EXPECT_FALSE(sink.addUsedStateName("X", 9, 2));
  EXPECT_TRUE(sink.addUsedStateName("X", 4, 4)) << "a model above it";

  sink.printHeader(model);
  int j = twin->getId(), a = twin->FIRST->getId(), b = twin->SECOND->getId();
  struct {
    const char* name;
    int asking;
    int found;
  } cases[] = {
      {"REQ", a, j},  {"REQ", b, j},  {"REQ", j, j},     {"REQ", j - 1, -1},
      {"DATA", b, b}, {"DATA", a, a}, {"DATA", j, -1},   {"NONE", b, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(c.found, sink.getModelMap(c.name, c.asking)) << c.name << " " << c.asking;
  EXPECT_EQ(j, twin->FIRST->getParentId()) << "the header records each model's parent";
  EXPECT_EQ(j, twin->getParentId());
}

// Actions are told apart by identity, not by name: a WRITE declared inside
// its process does not hide the other cell's WRITE, which touches the shared
// place.
TEST_F(XmlSink, ActionsComparedByIdentity) {
  ReplaceName(twin->FIRST->TICK.ActionName, "WRITE");
  std::ostringstream out;
  TraceFileXML sink(&out);
  sink.printHeader(model);
  sink.printFooter();
  XmlDocument doc = ParseXml(out.str());
  ASSERT_TRUE(doc.ok) << doc.error;
  TraceHeader h = ReadTraceHeader(doc.root);
  ASSERT_EQ(4u, h.actions.size());
  EXPECT_EQ("WRITE", h.actions[A(&twin->FIRST->TICK)].name);
  EXPECT_FALSE(h.actions[A(&twin->FIRST->TICK)].interaction);
  for (CellSAN* cell : {twin->FIRST, twin->SECOND}) {
    EXPECT_TRUE(h.actions[A(&cell->WRITE)].interaction);
    EXPECT_EQ(P(cell), h.actions[A(&cell->WRITE)].process);
  }
}

// A process that ends through exit() with the document open leaves it
// closed, the element being written included.
TEST_F(XmlSink, ClosedWhenTheProcessExits) {
  std::string path = MakeTempDir() + "/exit.xml";
  EXPECT_EXIT(
      {
        TraceFileXML* sink = new TraceFileXML(path.c_str());
        sink->printHeader(model);
        sink->newBatch();
        sink->printInitialState(twin);
        fireWrite(*sink);
        MemoryAllocationError();
      },
      ::testing::ExitedWithCode(1), "Insufficient Memory");
  std::string document = ReadFile(path);
  XmlDocument doc = ParseXml(document);
  ASSERT_TRUE(doc.ok) << doc.error << document;
  EXPECT_EQ(2u, doc.root.all("Sequence").at(0)->children.size());
}

// A stream that ends the process through exit() (status 1) once it has
// written a line beginning with `trigger`, as a failed allocation between
// two lines would; its bytes go to a file.
class ExitAfterLine : public std::streambuf {
 public:
  ExitAfterLine(const std::string& path, std::string trigger)
      : fd(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)), trigger(std::move(trigger)) {}

 protected:
  int overflow(int c) override {
    if (c == EOF) return 0;
    char ch = static_cast<char>(c);
    if (write(fd, &ch, 1) != 1) return EOF;
    if (ch != '\n') {
      line += ch;
      return c;
    }
    bool last = !exiting && line.rfind(trigger, 0) == 0;
    line.clear();
    if (last) {
      exiting = true;
      std::exit(1);
    }
    return c;
  }

 private:
  int fd;
  std::string trigger;
  std::string line;
  bool exiting = false;
};

// A process that ends through exit() inside the initial state's S element
// or a firing's A element, between two of its lines, leaves that element
// closed and the document whole.
TEST_F(XmlSink, AnElementOpenWhenTheProcessExitsIsClosed) {
  struct Case {
    const char* what;
    const char* trigger;  // the last line written begins so
    const char* element;
  } cases[] = {
      {"initial state", "<V id=", "S"},
      {"firing", "  <V id=", "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = MakeTempDir() + "/exit.xml";
    EXPECT_EXIT(
        {
          ExitAfterLine buffer(path, c.trigger);
          std::ostream stream(&buffer);
          TraceFileXML* sink = new TraceFileXML(&stream);
          sink->printHeader(model);
          sink->newBatch();
          sink->printInitialState(twin);
          fireWrite(*sink);
          std::exit(0);
        },
        ::testing::ExitedWithCode(1), "");
    std::string document = ReadFile(path);
    const std::string end = std::string("</") + c.element + ">\n</Sequence>\n</Trace>\n";
    ASSERT_GE(document.size(), end.size());
    EXPECT_EQ(end, document.substr(document.size() - end.size())) << document;
    XmlDocument doc = ParseXml(document);
    ASSERT_TRUE(doc.ok) << doc.error << document;
    const XmlElement& last = doc.root.all("Sequence").at(0)->children.back();
    EXPECT_EQ(c.element, last.name);
    EXPECT_EQ(1u, last.children.size()) << "the one V line written";
  }
}

}  // namespace
