// The XML trace of a steady-state run, its sink attached by the engine's own
// start-up (-x -f): the document holds the run up to the first batch
// boundary of any variable, a warm-up boundary included, and is closed
// there; the later boundaries, the rest of the trajectory and the footer add
// nothing to it. Read back through libxml2.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BaseClasses/BaseModelClass.h"
#include "BaseClasses/Trace/XmlDocument.h"
#include "Performance_Variables/PVModel.h"
#include "Simulator/GpusimProcess.h"
#include "Simulator/Run/RunHarness.h"
#include "Simulator/SimulatorClass.h"
#include "Simulator/SteadyState/SteadyModel.h"

namespace {

const char* const Closing = "</Sequence>\n</Trace>\n";

SteadyVariable Steady(const char* name, double start, double stop) {
  return {name, steady_state, start, stop, 1.0, 0.0};
}

// A whole steady-state run of the small model with "-x -f" and the level
// given; the document it leaves, and the id of its one model.
struct TracedRun {
  RunFiles files;
  std::string document;
  int clock = -1;
};

TracedRun RunTraced(const char* level) {
  std::string dir = MakeTempDir();
  std::string base = dir + "/trace";
  TracedRun run;
  run.files = RunWithFiles({"-t", "0", "-x", "-f", base, "-l", level},
                           [&](SimulatorClass& sim) { run.clock = sim.TheModel->TheModel->getId(); });
  run.document = ReadFile(base + ".xml");
  std::remove((base + ".xml").c_str());
  rmdir(dir.c_str());
  return run;
}

}  // namespace

// TICK fires at 1, 2, 3, ... while fuel lasts. A boundary is tested before
// the firing of its own time, so a firing at the boundary is already past
// it. Every case runs on (to its absorbing state) well after the document
// is closed.
TEST(SteadyStateXmlTrace, DocumentEndsAtTheFirstBoundaryOfAnyVariable) {
  const struct Case {
    const char* what;
    int fuel;
    std::vector<SteadyVariable> variables;
    const char* level;
    std::vector<std::string> times;  // of the firings in the document
  } cases[] = {
      {"a batch boundary", 10, {Steady("v", 0.0, 3.0)}, "1", {"1", "2"}},
      {"a warm-up boundary", 10, {Steady("v", 5.0, 6.0)}, "1", {"1", "2", "3", "4"}},
      {"a warm-up boundary before the other's batch boundary", 10,
       {Steady("batch", 0.0, 7.0), Steady("warm", 2.5, 20.0)}, "3", {"1", "2"}},
      {"a batch boundary before the other's warm-up", 10,
       {Steady("warm", 6.0, 8.0), Steady("batch", 0.0, 4.0)}, "0", {"1", "2", "3"}},
      {"a warm-up boundary before the first firing", 10, {Steady("v", 0.5, 1.5)}, "1", {}},
      {"the absorbing state before any boundary", 3, {Steady("v", 0.0, 100.0)}, "1", {"1", "2", "3"}},
      {"no event at the start", 0, {Steady("v", 0.0, 1.0)}, "1", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Config().fuel = c.fuel;
    Config().delays = {1.0};
    Config().variables = c.variables;
    TracedRun run = RunTraced(c.level);
    EXPECT_EQ(c.fuel, ActionsFired(run.files.out)) << "the run itself goes on to its end";

    // Closed once, nothing after it.
    const std::string& document = run.document;
    ASSERT_GE(document.size(), std::string(Closing).size());
    EXPECT_EQ(document.size() - std::string(Closing).size(), document.find(Closing)) << document;
    XmlDocument doc = ParseXml(document);
    ASSERT_TRUE(doc.ok) << doc.error << document;
    ASSERT_EQ("Trace", doc.root.name);

    // The one process, its action and its place.
    std::string p = "p" + std::to_string(run.clock);
    std::string fuel = p + "fuel";
    TraceHeader h = ReadTraceHeader(doc.root);
    EXPECT_TRUE(h.errors.empty()) << h.errors.front();
    EXPECT_EQ(std::vector<std::string>{p}, h.processIds);
    EXPECT_EQ("CLOCK" + std::to_string(run.clock), h.processNames[p]);
    EXPECT_EQ(std::vector<std::string>{fuel}, h.varIds);
    ASSERT_EQ(1u, h.actions.size());
    std::string tick = h.actions.begin()->first;
    EXPECT_EQ("TICK", h.actions.begin()->second.name);
    EXPECT_EQ(p, h.actions.begin()->second.process);

    // The initial state above level 0, then the firings before the boundary,
    // each with the fuel it left.
    std::vector<const XmlElement*> sequences = doc.root.all("Sequence");
    ASSERT_EQ(1u, sequences.size());
    const std::vector<XmlElement>& seq = sequences[0]->children;
    size_t states = (std::string(c.level) == "0") ? 0 : 1;
    ASSERT_EQ(states + c.times.size(), seq.size());
    if (states == 1) {
      ASSERT_EQ("S", seq[0].name);
      ASSERT_EQ(1u, seq[0].children.size());
      EXPECT_EQ(fuel, seq[0].children[0].attr("id"));
      EXPECT_EQ(std::to_string(c.fuel), seq[0].children[0].attr("val"));
    }
    for (size_t k = 0; k < c.times.size(); k++) {
      SCOPED_TRACE("firing " + std::to_string(k));
      const XmlElement& a = seq[states + k];
      ASSERT_EQ("A", a.name);
      EXPECT_EQ(tick, a.attr("id"));
      EXPECT_EQ(c.times[k], a.attr("t"));
      ASSERT_EQ(1u, a.children.size());
      EXPECT_EQ(fuel, a.children[0].attr("id"));
      EXPECT_EQ(std::to_string(c.fuel - 1 - static_cast<int>(k)), a.children[0].attr("val"));
    }
  }
}
