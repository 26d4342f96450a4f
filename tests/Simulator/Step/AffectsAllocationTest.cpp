// An affects list that cannot get a node ends the program through the
// allocation report, whichever builder "SIMTEST" chose: a run on incomplete
// lists would re-examine too few groups after a firing. The single-object
// nothrow allocation of this test program can be made to fail on demand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "Simulator/SimulatorClass.h"
#include "Simulator/Step/ToyModel.h"

namespace {
// 0: every allocation succeeds; n > 0: the n-th from now fails, and every later one.
long FailFrom = 0;
}  // namespace

void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  if (FailFrom > 0 && --FailFrom == 0) {
    FailFrom = 1;
    return nullptr;
  }
  try {
    return ::operator new(n);
  } catch (...) {
    return nullptr;
  }
}

namespace {

struct Row {
  const char* simtest;
  long failAt;
};

void PrintTo(const Row& r, std::ostream* os) { *os << "SIMTEST=" << r.simtest << " node " << r.failAt; }

class AffectsAllocation : public ::testing::TestWithParam<Row> {
 protected:
  void SetUp() override {
    unsetenv("SIMTEST");
    char* argv[] = {const_cast<char*>("gpusim"), const_cast<char*>("-N"), const_cast<char*>("1")};
    ::testing::internal::CaptureStdout();
    sim = new SimulatorClass(3, argv);
    ::testing::internal::GetCapturedStdout();
    // Lists built anew from nothing, by the builder of the row.
    sim->DestructConnectivityList();
    setenv("SIMTEST", GetParam().simtest, 1);
  }
  void TearDown() override {
    delete sim;
    unsetenv("SIMTEST");
  }
  short build() {
    return std::string(GetParam().simtest) == "2" ? sim->GenerateConnectivityList()
                                                  : sim->GenerateConnectivityListOld();
  }
  SimulatorClass* sim = nullptr;
};

TEST_P(AffectsAllocation, AFailedNodeEndsTheProgram) {
  EXPECT_EXIT(
      {
        FailFrom = GetParam().failAt;
        build();
        std::exit(0);
      },
      ::testing::ExitedWithCode(1),
      "Insufficient Memory to allocate dynamic data structures from heap memory\nExiting program");

  // Without a failure the same builder completes the lists: the toy model's
  // actions get ten nodes in all (see the builders' table).
  EXPECT_EQ(build(), 0);
  int nodes = 0;
  for (int i = 0; i < sim->TheModel->getNumActions(); i++)
    for (ActionAffectsElement* e = sim->TheModel->getActionList()[i]->Affects; e != nullptr; e = e->next)
      nodes++;
  EXPECT_EQ(nodes, 10);
}

INSTANTIATE_TEST_SUITE_P(Builders, AffectsAllocation,
                         ::testing::Values(Row{"2", 1}, Row{"2", 4}, Row{"1", 1}, Row{"1", 6},
                                           Row{"0", 1}, Row{"0", 10}),
                         [](const ::testing::TestParamInfo<Row>& info) {
                           return std::string("SIMTEST_") + info.param.simtest + "_node" +
                                  std::to_string(info.param.failAt);
                         });

}  // namespace
