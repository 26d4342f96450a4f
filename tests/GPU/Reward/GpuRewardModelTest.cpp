// The GPU reward model's structure: its twelve variables in catalogue order,
// their 37 impulses, where each impulse is bound in the composed model, and
// the worker copies that the prototypes make.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <typeinfo>
#include <vector>

#include "GPU/Reward/GPU_COMPOSED_PHYSICAL_REWARD/GPU_COMPOSED_PHYSICAL_REWARDPVModel.h"
#include "GPU/Reward/GPU_COMPOSED_PHYSICAL_REWARD/GPU_COMPOSED_PHYSICAL_REWARDPVNodes.h"
#include "GpuRewardCatalogue.h"

namespace {

// A typed submodel pointer of an impulse object: the submodel it is named
// after, its address and what it holds.
struct TypedSlot {
  // This is the member's own name as text, taken from the macro's stringizing, so it can be
  // matched against the catalogue's model names.
  std::string model;
  // This is where the pointer lives inside the impulse object, compared with the worker's
  // TheModelPtr entries.
  BaseModelClass** address;
  BaseModelClass* value;
};
using Slots = std::vector<TypedSlot>;
using SlotReader = std::function<Slots(ImpulseNodeClass*)>;

// #MEMBER turns the member name into the slot's model string. The address is reinterpreted as
// BaseModelClass** so it compares directly with TheModelPtr entries.
#define SLOT(w, MEMBER) \
  TypedSlot { #MEMBER, reinterpret_cast<BaseModelClass**>(&(w)->MEMBER), (w)->MEMBER }
// Empty when the object is not of that class.
#define ONE(CLASS, MEMBER)                        \
  [](ImpulseNodeClass* b) {                       \
    auto* w = dynamic_cast<CLASS*>(b);            \
    return w ? Slots{SLOT(w, MEMBER)} : Slots{};  \
  }
// These readers are for variable 1's impulses, which hold all four physical submodel pointers. The
// slots always come out in COMPUTE_UNIT, DRAM, L2_CACHE, L1_CACHE order, whatever the catalogue
// row's order, so the test looks them up by name.
#define FOUR(CLASS)                                                                   \
  [](ImpulseNodeClass* b) {                                                           \
    auto* w = dynamic_cast<CLASS*>(b);                                                \
    return w ? Slots{SLOT(w, COMPUTE_UNIT), SLOT(w, DRAM), SLOT(w, L2_CACHE),         \
                     SLOT(w, L1_CACHE)}                                               \
             : Slots{};                                                               \
  }

// Aligned with Impulses(): the class each impulse must have, and its pointers.
const std::vector<SlotReader>& SlotReaders() {
  // Reader r must belong to row r of Impulses(). It both checks the class through dynamic_cast,
  // giving no slots on a mismatch, and lists the pointers a correct object holds. Reordering
  // either table breaks the pairing.
  static const std::vector<SlotReader> readers = {
      ONE(GPU_COMPOSED_PHYSICAL_REWARDPV0Impulse0, COMPUTE_UNIT),
      FOUR(GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse0),
      FOUR(GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse1),
      FOUR(GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse2),
      FOUR(GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse3),
      FOUR(GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse4),
      FOUR(GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse5),
      FOUR(GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse6),
      FOUR(GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse7),
      FOUR(GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse8),
      FOUR(GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse9),
      FOUR(GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse10),
      FOUR(GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse11),
      FOUR(GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse12),
      FOUR(GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse13),
      FOUR(GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse14),
      ONE(GPU_COMPOSED_PHYSICAL_REWARDPV2Impulse0, OUTPUT_MEMORY_PHYSICAL),
      ONE(GPU_COMPOSED_PHYSICAL_REWARDPV3Impulse0, RESULT_MEMORY_MODEL_PHYSICAL),
      ONE(GPU_COMPOSED_PHYSICAL_REWARDPV3Impulse1, RESULT_MEMORY_MODEL_PHYSICAL),
      ONE(GPU_COMPOSED_PHYSICAL_REWARDPV3Impulse2, RESULT_MEMORY_MODEL_PHYSICAL),
      ONE(GPU_COMPOSED_PHYSICAL_REWARDPV4Impulse0, RESULT_MEMORY_MODEL_PHYSICAL),
      ONE(GPU_COMPOSED_PHYSICAL_REWARDPV4Impulse1, RESULT_MEMORY_MODEL_PHYSICAL),
      ONE(GPU_COMPOSED_PHYSICAL_REWARDPV4Impulse2, RESULT_MEMORY_MODEL_PHYSICAL),
      ONE(GPU_COMPOSED_PHYSICAL_REWARDPV5Impulse0, TOTAL_MEMORY_MODEL_PHYSICAL),
      ONE(GPU_COMPOSED_PHYSICAL_REWARDPV5Impulse1, TOTAL_MEMORY_MODEL_PHYSICAL),
      ONE(GPU_COMPOSED_PHYSICAL_REWARDPV6Impulse0, DRAM),
      ONE(GPU_COMPOSED_PHYSICAL_REWARDPV6Impulse1, DRAM),
      ONE(GPU_COMPOSED_PHYSICAL_REWARDPV7Impulse0, DRAM),
      ONE(GPU_COMPOSED_PHYSICAL_REWARDPV7Impulse1, DRAM),
      ONE(GPU_COMPOSED_PHYSICAL_REWARDPV8Impulse0, L2_CACHE),
      ONE(GPU_COMPOSED_PHYSICAL_REWARDPV8Impulse1, L2_CACHE),
      ONE(GPU_COMPOSED_PHYSICAL_REWARDPV9Impulse0, L2_CACHE),
      ONE(GPU_COMPOSED_PHYSICAL_REWARDPV9Impulse1, L2_CACHE),
      ONE(GPU_COMPOSED_PHYSICAL_REWARDPV10Impulse0, L1_CACHE),
      ONE(GPU_COMPOSED_PHYSICAL_REWARDPV10Impulse1, L1_CACHE),
      ONE(GPU_COMPOSED_PHYSICAL_REWARDPV11Impulse0, L1_CACHE),
      ONE(GPU_COMPOSED_PHYSICAL_REWARDPV11Impulse1, L1_CACHE)};
  return readers;
}

const std::vector<const std::type_info*>& NodeTypes() {
  // These are the exact types expected at each position of the PV list. They are compared with
  // typeid of the dereferenced node, so a further subclass would not match.
  static const std::vector<const std::type_info*> types = {
      &typeid(GPU_COMPOSED_PHYSICAL_REWARDPV0), &typeid(GPU_COMPOSED_PHYSICAL_REWARDPV1),
      &typeid(GPU_COMPOSED_PHYSICAL_REWARDPV2), &typeid(GPU_COMPOSED_PHYSICAL_REWARDPV3),
      &typeid(GPU_COMPOSED_PHYSICAL_REWARDPV4), &typeid(GPU_COMPOSED_PHYSICAL_REWARDPV5),
      &typeid(GPU_COMPOSED_PHYSICAL_REWARDPV6), &typeid(GPU_COMPOSED_PHYSICAL_REWARDPV7),
      &typeid(GPU_COMPOSED_PHYSICAL_REWARDPV8), &typeid(GPU_COMPOSED_PHYSICAL_REWARDPV9),
      &typeid(GPU_COMPOSED_PHYSICAL_REWARDPV10), &typeid(GPU_COMPOSED_PHYSICAL_REWARDPV11)};
  return types;
}

// The composed-model member of a node of any of the twelve classes.
template <class... Node>
GPU_PHYSICALRJ* ComposedOfAny(PerformanceVariableNode* node) {
  // The comma fold tries each Node type in turn. The first dynamic_cast that succeeds sets found,
  // and the found == nullptr guard keeps later types from overriding it. A node of none of the
  // types yields nullptr.
  GPU_PHYSICALRJ* found = nullptr;
  ((found == nullptr && dynamic_cast<Node*>(node) != nullptr
        ? (found = dynamic_cast<Node*>(node)->TheGPU_PHYSICALRJ, 0)
        : 0),
   ...);
  return found;
}
GPU_PHYSICALRJ* ComposedOf(PerformanceVariableNode* node) {
  // All twelve generated node classes are listed because TheGPU_PHYSICALRJ is reached through each
  // concrete class.
  return ComposedOfAny<GPU_COMPOSED_PHYSICAL_REWARDPV0, GPU_COMPOSED_PHYSICAL_REWARDPV1,
                       GPU_COMPOSED_PHYSICAL_REWARDPV2, GPU_COMPOSED_PHYSICAL_REWARDPV3,
                       GPU_COMPOSED_PHYSICAL_REWARDPV4, GPU_COMPOSED_PHYSICAL_REWARDPV5,
                       GPU_COMPOSED_PHYSICAL_REWARDPV6, GPU_COMPOSED_PHYSICAL_REWARDPV7,
                       GPU_COMPOSED_PHYSICAL_REWARDPV8, GPU_COMPOSED_PHYSICAL_REWARDPV9,
                       GPU_COMPOSED_PHYSICAL_REWARDPV10, GPU_COMPOSED_PHYSICAL_REWARDPV11>(node);
}

void ExpectCatalogue(PVModel* model) {
  // Asserting the count first stops the loop below from indexing past a shorter list.
  ASSERT_EQ(12, model->Number_Of_Performance_Variables);
  EXPECT_EQ(1.0, model->Simulation_Stop_Time);
  EXPECT_STREQ("GPU_COMPOSED_PHYSICAL_REWARDPVModel", model->getName());
  EXPECT_EQ(1, model->StateMode);
  // Every node must carry the same timing, one terminating interval from 0 to 1. It must also
  // carry no workers, variable names or model names at node level.
  for (int p = 0; p < 12; p++) {
    SCOPED_TRACE(p);
    PerformanceVariableNode* node = model->PerformanceVariableList[p];
    EXPECT_TRUE(typeid(*node) == *NodeTypes()[p]);
    EXPECT_EQ(p, node->id);
    EXPECT_STREQ(Nodes()[p].name, node->Name);
    EXPECT_EQ(Nodes()[p].impulses, node->NumberOfImpulses);
    EXPECT_EQ(INTERVAL_OF_TIME, node->PVRewardType);
    EXPECT_EQ(terminating, node->Type);
    EXPECT_EQ(1, node->NumTimes);
    EXPECT_EQ(0.0, node->Start);
    EXPECT_EQ(1.0, node->Stop);
    EXPECT_EQ(0, node->NumberOfWorkers);
    EXPECT_EQ(0, node->NumberOfVarNames);
    EXPECT_EQ(0, node->NumberOfModelNames);
    // The node's own composed-model pointer was bound through TheModelPtr.
    GPU_PHYSICALRJ* composed = ComposedOf(node);
    ASSERT_NE(nullptr, composed);
    EXPECT_EQ(model->TheModel, static_cast<BaseModelClass*>(composed));
  }
}

TEST(GpuRewardModel, TwelveVariablesInCatalogueOrder) {
  GpuRewardModelFixture f;
  ExpectCatalogue(f.Build(true));
}

// The flag only matters for variables with several time points.
TEST(GpuRewardModel, SameListWithoutExpandedTimeArrays) {
  GpuRewardModelFixture f;
  ExpectCatalogue(f.Build(false));
}

// Every impulse: its pair of names, its class, its one worker copy bound to
// the named submodel's instance, with each typed pointer holding the
// instance it is named after. The prototypes themselves stay unbound.
TEST(GpuRewardModel, EveryImpulseHasOneWorkerBoundToTheNamedInstances) {
  GpuRewardModelFixture f;
  PVModel* model = f.Build();
  // 37 is the sum of the impulse counts in Nodes(). Checking it first keeps r in range of
  // SlotReaders(), which has one reader per row.
  ASSERT_EQ(37u, Impulses().size());
  for (size_t r = 0; r < Impulses().size(); r++) {
    const ImpulseRow& row = Impulses()[r];
    SCOPED_TRACE(std::to_string(row.pv) + "/" + std::to_string(row.impulse));
    PerformanceVariableNode* node = model->PerformanceVariableList[row.pv];
    int i = row.impulse;
    // This guard comes before every per-impulse array of the node is indexed with i.
    ASSERT_LT(i, node->NumberOfImpulses);
    EXPECT_STREQ(row.action, node->ActionNamesList[i].ActionName);
    EXPECT_STREQ(row.model, node->ActionNamesList[i].ModelName);
    // Model names are compared by position, so the action's own submodel must come first in the
    // node's list, as it does in the catalogue.
    ASSERT_EQ(static_cast<int>(row.models.size()), node->NumberOfImpulseModelNames[i]);
    for (size_t j = 0; j < row.models.size(); j++)
      EXPECT_EQ(row.models[j], node->ImpulseModelNamesList[i][j]);

    ImpulseNodeClass* prototype = node->ImpulseNodeList[i];
    EXPECT_EQ(static_cast<int>(row.models.size()), prototype->NumberOfModelDependencies);
    // Reading the prototype through its row's reader also checks its class: a wrong class gives an
    // empty slot list, and the ASSERT below stops this row.
    Slots protoSlots = SlotReaders()[r](prototype);
    ASSERT_EQ(row.models.size(), protoSlots.size()) << "impulse of the wrong class";
    for (const TypedSlot& s : protoSlots) EXPECT_EQ(nullptr, s.value) << s.model;

    // There is exactly one worker per impulse after Build, so index 0 below is the only one.
    ASSERT_EQ(1, node->NumberOfImpulseWorkers[i]);
    ImpulseNodeClass* worker = node->ImpulseWorkersList[i][0];
    ASSERT_NE(nullptr, worker);
    EXPECT_NE(prototype, worker);
    // ContainingModel is the instance that owns the action; for impulse 1/4 (L1_CACHE's
    // WRITE_WITH_OK_DATA) that is the L1_CACHE instance.
    EXPECT_EQ(Instance(f.rj, row.model), worker->ContainingModel);
    EXPECT_EQ(row.pv, worker->id);
    EXPECT_EQ(0.0, worker->Start);
    EXPECT_EQ(1.0, worker->Stop);
    ASSERT_EQ(static_cast<int>(row.models.size()), worker->NumberOfModelDependencies);

    Slots slots = SlotReaders()[r](worker);
    ASSERT_EQ(row.models.size(), slots.size()) << "worker of the wrong class";
    // Slots are keyed by member name so they can be looked up in catalogue order, which differs
    // from the reader's fixed order.
    std::map<std::string, TypedSlot> byName;
    for (const TypedSlot& s : slots) byName[s.model] = s;
    for (size_t j = 0; j < row.models.size(); j++) {
      ASSERT_EQ(1u, byName.count(row.models[j])) << row.models[j];
      const TypedSlot& s = byName[row.models[j]];
      // Entry j of the table is the pointer named after the j-th model name.
      EXPECT_EQ(s.address, worker->TheModelPtr[j]) << row.models[j];
      EXPECT_EQ(Instance(f.rj, row.models[j]), s.value) << row.models[j];
      // The typed pointers are declared in the order of the model names.
      if (j > 0) {
        // Taken together, the j-th entry must point at the member named row.models[j], and the
        // entries' addresses rise with j. For impulse 1/4 this means L1_CACHE lies below
        // COMPUTE_UNIT, DRAM and L2_CACHE.
        EXPECT_LT(worker->TheModelPtr[j - 1], worker->TheModelPtr[j]) << row.models[j];
      }
    }
  }
}

// Several submodels have actions of the same names: each impulse must reach
// the action of its own submodel's instance and no other. Every action of
// the composed model carries exactly the (variable, impulse) pairs that
// name it.
TEST(GpuRewardModel, EachImpulseIsAttachedToItsActionInItsSubmodelOnly) {
  GpuRewardModelFixture f;
  f.Build();
  // The key is the pair (submodel, action) because names such as READ_FROM_case1 occur in several
  // submodels. The value gathers every (variable, impulse) naming that action; for example
  // DRAM:READ_FROM_case1 gets {1,0} and {6,0}.
  std::map<std::pair<std::string, std::string>, std::set<std::pair<int, int>>> expected;
  for (const ImpulseRow& row : Impulses()) {
    BaseModelClass* instance = Instance(f.rj, row.model);
    List<BaseActionClass> named;
    instance->listActions(row.action, &named);
    // Each named action must exist exactly once in its submodel instance, or the impulse would
    // have no single action to attach to.
    EXPECT_EQ(1, named.getNumItems()) << row.model << ":" << row.action;
    expected[{row.model, row.action}].insert({row.pv, row.impulse});
  }
  int pairs = 0;
  // The walk covers every action of every child, including those no impulse names, and each of
  // those must carry an empty set.
  for (int c = 0; c < f.rj->GetNumberOfChildren(); c++) {
    BaseModelClass* child = f.rj->GetChild(c);
    for (int a = 0; a < child->getNumActions(); a++) {
      BaseActionClass* action = child->getActionList()[a];
      std::set<std::pair<int, int>> carried;
      ASSERT_TRUE(action->IsPVImpulseDSAllocated());
      for (int p = 0; p < 12; p++) {
        // For variable p, this lists the impulse indexes attached to this action.
        for (int k = 0; k < action->AffectedImpulseRewards[p].size(); k++) {
          int i = action->AffectedImpulseRewards[p][k];
          carried.insert({p, i});
          // The one worker of that impulse serves this action.
          ASSERT_EQ(1, action->NumAffectedImpulseWorkers[p][i]);
          EXPECT_EQ(0, action->AffectedImpulseWorkers[p][i][0]);
        }
      }
      std::pair<std::string, std::string> key{child->getName(), action->ActionName};
      auto it = expected.find(key);
      const std::set<std::pair<int, int>> want =
          (it == expected.end()) ? std::set<std::pair<int, int>>() : it->second;
      EXPECT_EQ(want, carried)
          << key.first << ":" << key.second;
      pairs += static_cast<int>(carried.size());
    }
  }
  // Each catalogue pair counts once. A total of 37 shows that no pair was left on an action the
  // walk did not reach.
  EXPECT_EQ(37, pairs);
}

TEST(GpuRewardModel, ImpulseValuesIgnoreTheFiringTime) {
  GpuRewardModelFixture f;
  PVModel* model = f.Build();
  for (const ImpulseRow& row : Impulses()) {
    PerformanceVariableNode* node = model->PerformanceVariableList[row.pv];
    // The times include 0, both ends of the interval, and points past Stop. Each impulse must
    // return the same constant at all of them, for example 600 for L2_CACHE's READ_FROM_case1.
    for (double t : {0.0, 0.5, 1.0, 3.5, 7.0}) {
      EXPECT_EQ(row.value, node->ImpulseNodeList[row.impulse]->Impulse_Function(t));
      EXPECT_EQ(row.value, node->ImpulseWorkersList[row.impulse][0]->Impulse_Function(t));
    }
  }
}

// A prototype made on its own: its copies are fresh objects of its class,
// each with its own pointer table; the prototype frees them.
TEST(GpuRewardImpulse, WorkerCopiesAreFreshObjectsOfTheSameClass) {
  // This prototype is built without a study or a composed model. Its constructor alone fills the
  // pointer table, in catalogue order for impulse 1/4 with L1_CACHE first.
  GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse4 prototype;
  EXPECT_EQ(4, prototype.NumberOfModelDependencies);
  EXPECT_EQ(reinterpret_cast<BaseModelClass**>(&prototype.L1_CACHE), prototype.TheModelPtr[0]);
  EXPECT_EQ(reinterpret_cast<BaseModelClass**>(&prototype.COMPUTE_UNIT), prototype.TheModelPtr[1]);
  EXPECT_EQ(reinterpret_cast<BaseModelClass**>(&prototype.DRAM), prototype.TheModelPtr[2]);
  EXPECT_EQ(reinterpret_cast<BaseModelClass**>(&prototype.L2_CACHE), prototype.TheModelPtr[3]);
  EXPECT_EQ(0, prototype.GetImpulseWorkerListLength());

  // Asking for three copies sets the prototype's list length to 3. Each copy is then checked to be
  // a distinct object whose table points at its own members.
  ImpulseNodeClass** copies = prototype.CreateImpulseWorkerList(3);
  ASSERT_NE(nullptr, copies);
  EXPECT_EQ(3, prototype.GetImpulseWorkerListLength());
  std::set<ImpulseNodeClass*> distinct;
  std::set<BaseModelClass***> tables;
  for (int k = 0; k < 3; k++) {
    auto* copy = dynamic_cast<GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse4*>(copies[k]);
    ASSERT_NE(nullptr, copy);
    EXPECT_NE(static_cast<ImpulseNodeClass*>(&prototype), copies[k]);
    distinct.insert(copies[k]);
    tables.insert(copy->TheModelPtr);
    EXPECT_EQ(0, copy->GetImpulseWorkerListLength());
    EXPECT_EQ(reinterpret_cast<BaseModelClass**>(&copy->L1_CACHE), copy->TheModelPtr[0]);
    // Copies return the same constant as the prototype: 32 for an L1 write with good data.
    EXPECT_EQ(32.0, copy->Impulse_Function(0.25));
  }
  EXPECT_EQ(3u, distinct.size());
  // There are three distinct tables and none is the prototype's, so binding one copy's pointers
  // cannot rebind another's.
  EXPECT_EQ(3u, tables.size());
  EXPECT_EQ(0u, tables.count(prototype.TheModelPtr));
}

TEST(GpuRewardImpulse, NoWorkersGivesAnEmptyList) {
  GPU_COMPOSED_PHYSICAL_REWARDPV0Impulse0 prototype;
  EXPECT_EQ(1, prototype.NumberOfModelDependencies);
  EXPECT_EQ(reinterpret_cast<BaseModelClass**>(&prototype.COMPUTE_UNIT), prototype.TheModelPtr[0]);
  // With zero workers the call still returns a non-null list, and the length stays 0.
  EXPECT_NE(nullptr, prototype.CreateImpulseWorkerList(0));
  EXPECT_EQ(0, prototype.GetImpulseWorkerListLength());
}

// createPVNode, which only the list builder calls, seen from a subclass.
class ReachableRewardModel : public GPU_COMPOSED_PHYSICAL_REWARDPVModel {
 public:
  ReachableRewardModel() : GPU_COMPOSED_PHYSICAL_REWARDPVModel(true) {}
  using GPU_COMPOSED_PHYSICAL_REWARDPVModel::createPVNode;
};

TEST(GpuRewardModel, CreatePVNodeKnowsTwelveVariables) {
  // The study must exist, with experiment 0's values set, before any node is made. DestructStudy
  // at the end releases it.
  BaseStudyClass* study = GenerateStudy();
  study->SetGVs(0);
  ReachableRewardModel model;
  // Indexes outside 0..11 give nullptr, both just past the end and negative.
  EXPECT_EQ(nullptr, model.createPVNode(12, 0));
  EXPECT_EQ(nullptr, model.createPVNode(-1, 0));
  PerformanceVariableNode* node = model.createPVNode(0, 0);
  ASSERT_NE(nullptr, node);
  EXPECT_STREQ("token_game", node->Name);
  EXPECT_EQ(1, node->NumberOfImpulses);
  EXPECT_EQ(12, node->id);  // the counter runs on past the model's own twelve
  // The node returned here belongs to the caller, so it is deleted before the study is torn down.
  delete node;
  DestructStudy();
}

}  // namespace
