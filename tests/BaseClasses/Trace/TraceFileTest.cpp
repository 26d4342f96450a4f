// The trace sinks: what the text trace writes for each call at each level,
// the container's fan-out, Traceprintf, and trace files.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "BaseClasses/TraceFile.h"
#include "BaseClasses/TraceFileContainer.h"
#include "BaseClasses/TraceFileVarnex.h"
#include "Simulator/GpusimProcess.h"
#include "Simulator/Step/ToyModel.h"

namespace {

class TraceFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    model = new ToyPVModel;
    toy = model->join();
  }
  void TearDown() override {
    trout = &std::cout;
    delete model;
  }
  std::string id(BaseModelClass* m) { return std::to_string(m->getId()); }

  ToyPVModel* model = nullptr;
  ToyJoin* toy = nullptr;
};

TEST_F(TraceFixture, HeaderBatchAndFooter) {
  std::ostringstream out;
  TraceFileVarnex sink(&out);
  EXPECT_EQ(trout, &out);
  sink.printHeader(model);
  sink.newBatch();
  sink.printFooter();
  EXPECT_EQ(out.str(),
            "**************************************\n"
            "\t\tTRACE\n"
            "**************************************\n"
            "##### NEW BATCH #####\n");
}

// One firing of the cased group at each level: nothing at 0, the Firing
// and After lines at 1, the enabling and affected blocks around them from 2.
TEST_F(TraceFixture, FiringLinesByLevel) {
  std::string sink = id(toy->SINK);
  std::string lines1 = "#### Firing: 1.5  Action: (" + sink + ")SINK->TAKEGroup\n#### After: (" + sink +
                       ")TAKEGroup->TAKE_case2\n";
  std::string lines2 = "Enabling state before action firing:\n  SHARED = 1\n#### Firing: 1.5  Action: (" + sink +
                       ")SINK->TAKEGroup\n#### After: (" + sink +
                       ")TAKEGroup->TAKE_case2\nAffected state after firing: \n  SHARED = 1\n";
  const std::string expected[] = {"", lines1, lines2, lines2};
  toy->SHARED->Mark() = 1;
  for (int level = 0; level <= 3; level++) {
    std::ostringstream out;
    TraceFileVarnex varnex(&out);
    varnex.setTraceLevel(level);
    EXPECT_EQ(TraceLevel, level);
    EXPECT_EQ(varnex.getTraceLevel(), level);
    varnex.printPreFireAction(&toy->SINK->TAKEGroup);
    varnex.printFireAction(&toy->SINK->TAKEGroup, 1.5);
    varnex.printPostFireAction(&toy->SINK->TAKEGroup, &toy->SINK->TAKE_case2);
    EXPECT_EQ(out.str(), expected[level]) << "level " << level;
  }
}

TEST_F(TraceFixture, FiringTimeInDefaultFormat) {
  std::ostringstream out;
  TraceFileVarnex varnex(&out);
  varnex.setTraceLevel(1);
  varnex.printFireAction(&toy->SOURCE->EMIT, 0.0);
  varnex.printFireAction(&toy->SOURCE->EMIT, 1234567.0);
  std::string src = id(toy->SOURCE);
  EXPECT_EQ(out.str(), "#### Firing: 0  Action: (" + src + ")SOURCE->EMIT\n#### Firing: 1.23457e+06  Action: (" +
                           src + ")SOURCE->EMIT\n");
}

// The tree of a Join with two atomic children: the Join's line, then each
// child's line and its places, all with the same indentation.
TEST_F(TraceFixture, StateOfTheModelTree) {
  toy->SOURCE->LOG->Mark() = -3;
  std::ostringstream out;
  TraceFileVarnex varnex(&out);
  varnex.printInitialState(toy);
  varnex.printState(model);
  std::string state = "  Model: (" + id(toy) + ")Toy\n  Model: (" + id(toy->SOURCE) +
                      ")SOURCE\n    TOKENS = 2\n    SHARED = 0\n    SPARE = 1\n    LOG = -3\n  Model: (" +
                      id(toy->SINK) + ")SINK\n    SHARED = 0\n    DONE = 0\n";
  EXPECT_EQ(out.str(), "Initial Model State:\n" + state + "Model State:\n" + state);
}

// The container forwards in the order added; without a sink it has no
// reward model and must not look for one.
TEST_F(TraceFixture, ContainerFansOut) {
  TraceFileContainer empty;
  EXPECT_EQ(TraceLevel, 1);
  EXPECT_EQ(empty.getTraceLevel(), 1);
  empty.printHeader();
  empty.printInitialState();
  empty.printState();
  empty.printFireAction(&toy->SOURCE->EMIT, 1.0);
  empty.newBatch();

  std::ostringstream out1, out2;
  TraceFileVarnex first(&out1), second(&out2);
  first.setTraceLevel(1);
  second.setTraceLevel(0);
  TraceFileContainer trace;
  trace.setTraceLevel(2);
  trace.AddTraceFile(&first);
  trace.AddTraceFile(&second);
  trace.addPVModel(model);
  trace.printHeader();
  trace.printInitialState();
  trace.printFireAction(&toy->SOURCE->EMIT, 1.0);
  trace.printf(0, "text %d", 5);
  trace.printStr(0, "more text");
  trace.newBatch();
  trace.printFooter();
  const std::string header =
      "**************************************\n\t\tTRACE\n**************************************\n";
  // Each sink keeps its own level.
  EXPECT_EQ(out1.str().find("#### Firing: 1  Action: (" + id(toy->SOURCE) + ")SOURCE->EMIT\n") != std::string::npos,
            true);
  EXPECT_EQ(out2.str().find("#### Firing"), std::string::npos);
  for (const std::string& s : {out1.str(), out2.str()}) {
    EXPECT_EQ(s.substr(0, header.size()), header);
    EXPECT_NE(s.find("Initial Model State:\n  Model: ("), std::string::npos);
    EXPECT_EQ(s.find("text"), std::string::npos);  // no sink writes printf text
    EXPECT_EQ(s.substr(s.size() - 22), "##### NEW BATCH #####\n");
  }
}

TEST_F(TraceFixture, TraceprintfGatesOnTheGlobalLevel) {
  std::ostringstream out;
  trout = &out;
  TraceLevel = 1;
  EXPECT_EQ(Traceprintf(2, "hidden %d\n", 1), 0);
  Traceprintf(1, "shown %d %s %lld\n", 7, "x", 123456789012345LL);
  EXPECT_EQ(out.str(), "shown 7 x 123456789012345\n");

  // Level 0 on a stream other than standard output goes to both.
  ::testing::internal::CaptureStdout();
  Traceprintf(0, "absorbing\n");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "absorbing\n");
  EXPECT_EQ(out.str(), "shown 7 x 123456789012345\nabsorbing\n");

  // On standard output itself, once.
  trout = &std::cout;
  ::testing::internal::CaptureStdout();
  Traceprintf(0, "once\n");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "once\n");

  // A text longer than the buffer is cut at 999 characters.
  std::string longText(1500, 'a');
  trout = &out;
  out.str("");
  Traceprintf(1, "%s", longText.c_str());
  EXPECT_EQ(out.str(), std::string(999, 'a'));
}

// A trace file is truncated when opened, every line reaches it at once, and
// Traceprintf follows the text trace built on it.
TEST_F(TraceFixture, TraceFileIsFlushedLineByLine) {
  std::string path = MakeTempDir() + "/trace.txt";
  {
    std::ofstream old(path);
    old << "old content\n";
  }
  TraceFileVarnex* sink = new TraceFileVarnex(path.c_str());
  EXPECT_EQ(sink->getTraceLevel(), 0);
  EXPECT_EQ(ReadFile(path), "");
  sink->setTraceLevel(1);
  sink->printFireAction(&toy->SOURCE->IDLE, 2.5);
  EXPECT_EQ(ReadFile(path), "#### Firing: 2.5  Action: (" + id(toy->SOURCE) + ")SOURCE->IDLE\n");
  Traceprintf(1, "note\n");
  EXPECT_EQ(ReadFile(path).substr(ReadFile(path).size() - 5), "note\n");
  delete sink;
  EXPECT_EQ(trout, &std::cout);
  std::remove(path.c_str());
}

TEST(TraceFileOpen, UnopenableFileEndsTheProcess) {
  EXPECT_EXIT(TraceFileVarnex("/nonexistent-dir/trace.txt"), ::testing::ExitedWithCode(1),
              "ERROR: Unable to open trace file /nonexistent-dir/trace.txt: No such file or directory\n");
}

TEST(TraceFileBase, DefaultsWriteNothing) {
  TraceFile base;
  EXPECT_EQ(TraceLevel, 1);
  EXPECT_EQ(base.getTraceLevel(), 1);
  EXPECT_EQ(base.printf(0, "x"), 0);
  base.printStr(0, "x");
  base.newBatch();
  base.setTraceLevel(3);
  EXPECT_EQ(TraceLevel, 3);
}

}  // namespace
