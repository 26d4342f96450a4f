// Affects lists of the toy model from each builder that "SIMTEST" chooses:
// the same groups per action, in each builder's own order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "BaseClasses/BaseStateVariableClass.h"
#include "Simulator/SimulatorClass.h"
#include "Simulator/Step/ToyModel.h"

namespace {

typedef std::vector<std::string> Names;

Names affects(BaseActionClass* a) {
  Names out;
  for (ActionAffectsElement* e = a->Affects; e != nullptr; e = e->next) out.push_back(e->Action->ActionName);
  return out;
}

struct Expected {
  const char* simtest;  // null: unset
  Names emit, idle, take1, take2, flush;
};

void PrintTo(const Expected& e, std::ostream* os) { *os << "SIMTEST=" << (e.simtest ? e.simtest : "(unset)"); }

class AffectsFixture : public ::testing::TestWithParam<Expected> {
 protected:
  void SetUp() override {
    if (GetParam().simtest != nullptr)
      setenv("SIMTEST", GetParam().simtest, 1);
    else
      unsetenv("SIMTEST");
    char* argv[] = {const_cast<char*>("gpusim"), const_cast<char*>("-N"), const_cast<char*>("1")};
    ::testing::internal::CaptureStdout();
    sim = new SimulatorClass(3, argv);
    startup = ::testing::internal::GetCapturedStdout();
    toy = static_cast<ToyPVModel*>(CurrentToyStudy()->GetPVModel(true))->join();
  }
  void TearDown() override { delete sim; }

  SimulatorClass* sim = nullptr;
  ToyJoin* toy = nullptr;
  std::string startup;  // what the constructor wrote on standard output
};

Names names(BaseStateVariableClass* sv, bool enabled) {
  Names out;
  int n = enabled ? sv->getNumEnabledActions() : sv->getNumAffectingActions();
  for (int i = 0; i < n; i++)
    out.push_back((enabled ? sv->getEnabledAction(i) : sv->getAffectingAction(i))->ActionName);
  return out;
}

TEST_P(AffectsFixture, ListsInBuilderOrder) {
  // The relations the builders read: after sharing, the Join's place holds
  // the merged lists of both children's places.
  ASSERT_EQ(names(toy->SHARED, true), (Names{"TAKE_case1", "TAKE_case2", "FLUSH"}));
  ASSERT_EQ(names(toy->SHARED, false), (Names{"EMIT", "TAKE_case1", "TAKE_case2", "FLUSH"}));

  const Expected& want = GetParam();
  // The builder is announced before it runs; the time line comes whatever
  // was chosen, also when nothing was built.
  std::string time = "GenerateConnectivityList() Time=";
  std::string simtest = want.simtest != nullptr ? want.simtest : "2";
  std::string announced;
  if (!want.emit.empty())
    announced = simtest == "2" ? "GenerateConnectivityList()\n" : "GenerateConnectivityListOld()\n";
  std::string::size_type at = startup.find(time);
  ASSERT_NE(at, std::string::npos) << startup;
  EXPECT_EQ(startup.find("GenerateConnectivityList"), at - announced.size()) << startup;
  EXPECT_EQ(startup.substr(at - announced.size(), announced.size()), announced);
  EXPECT_EQ(startup.back(), '\n');
  EXPECT_EQ(affects(&toy->SOURCE->EMIT), want.emit);
  EXPECT_EQ(affects(&toy->SOURCE->IDLE), want.idle);
  EXPECT_EQ(affects(&toy->SINK->TAKE_case1), want.take1);
  EXPECT_EQ(affects(&toy->SINK->TAKE_case2), want.take2);
  EXPECT_EQ(affects(&toy->SINK->FLUSH), want.flush);
  // Groups get no lists of their own.
  EXPECT_EQ(toy->SINK->TAKEGroup.Affects, nullptr);

  sim->DestructConnectivityList();
  for (int i = 0; i < sim->TheModel->getNumActions(); i++)
    EXPECT_EQ(sim->TheModel->getActionList()[i]->Affects, nullptr);
}

// Default: each list filled from the affected side, prepended, so the own
// group comes last. "0": driven from the enabled side in action-list order,
// appended, so a group stands where the first action brought it. "1": the
// same discovery prepended. IDLE changes LOG, which enables nothing.
const Expected Builders[] = {
    {nullptr,
     {"FLUSH", "TAKEGroup", "EMIT"},
     {"IDLE"},
     {"FLUSH", "TAKEGroup"},
     {"FLUSH", "TAKEGroup"},
     {"TAKEGroup", "FLUSH"}},
    {"2",
     {"FLUSH", "TAKEGroup", "EMIT"},
     {"IDLE"},
     {"FLUSH", "TAKEGroup"},
     {"FLUSH", "TAKEGroup"},
     {"TAKEGroup", "FLUSH"}},
    {"0",
     {"EMIT", "TAKEGroup", "FLUSH"},
     {"IDLE"},
     {"TAKEGroup", "FLUSH"},
     {"TAKEGroup", "FLUSH"},
     {"TAKEGroup", "FLUSH"}},
    {"1",
     {"FLUSH", "TAKEGroup", "EMIT"},
     {"IDLE"},
     {"FLUSH", "TAKEGroup"},
     {"FLUSH", "TAKEGroup"},
     {"FLUSH", "TAKEGroup"}},
    // Read as a number: empty or not numeric is 0.
    {"",
     {"EMIT", "TAKEGroup", "FLUSH"},
     {"IDLE"},
     {"TAKEGroup", "FLUSH"},
     {"TAKEGroup", "FLUSH"},
     {"TAKEGroup", "FLUSH"}},
    {"abc",
     {"EMIT", "TAKEGroup", "FLUSH"},
     {"IDLE"},
     {"TAKEGroup", "FLUSH"},
     {"TAKEGroup", "FLUSH"},
     {"TAKEGroup", "FLUSH"}},
    {"7", {}, {}, {}, {}, {}},
    {"-1", {}, {}, {}, {}, {}},
    // Too large for an int: names no builder (it does not wrap round to 2).
    {"4294967298", {}, {}, {}, {}, {}},
};

INSTANTIATE_TEST_SUITE_P(Simtest, AffectsFixture, ::testing::ValuesIn(Builders),
                         [](const ::testing::TestParamInfo<Expected>& info) {
                           std::string s = info.param.simtest ? info.param.simtest : "unset";
                           if (s.empty()) s = "empty";
                           return std::string("SIMTEST_") + (s == "-1" ? "minus1" : s);
                         });

}  // namespace
