/*
 * Builds the run model on the framework. Each SAN constructor creates its places, connects its
 * activities, registers places, actions and groups through initializeSANModelNow, and then adds
 * the arcs. RunJoin owns both SANs, puts them in ModelArray, and merges their "tokens" places into
 * one shared place before Setup. RunPVModel builds the join first and then creates one impulse
 * variable per index through createPVNode. The study entry points forward to RunStudy's static
 * instance.
 */
#include "Simulator/Run/RunModel.h"

#include "Study/StudyEntryPoints.h"

MoveActivity::MoveActivity(const char* name, double d, double w) : delay(d), weight(w) {
  ActivityInitialize(name, 0, Deterministic, RaceEnabled, 2, 1, false);
}

bool MoveActivity::Enabled() {
  OldEnabled = NewEnabled;
  // OldEnabled keeps the previous answer; the activity is enabled only while its source place
  // holds a token.
  NewEnabled = source->Mark() > 0;
  return NewEnabled;
}

std::function<void()> OnMoveFiring;

BaseActionClass* MoveActivity::Fire() {
  // The hook runs before the markings change, so a hook that ends the process leaves this firing
  // without effect.
  if (OnMoveFiring) OnMoveFiring();
  source->Mark()--;
  target->Mark()++;
  return this;
}

namespace {

// Enabled reads only the source place, so only the source gets an enable arc; Fire changes both
// places, so both get affect arcs.
void arcs(SANModel* model, MoveActivity& a) {
  model->AddEnableArc(a.source, &a);
  model->AddAffectArc(a.source, &a);
  model->AddAffectArc(a.target, &a);
}

const char* const SharedNames[] = {"tokens"};

}  // namespace

SrcSAN::SrcSAN() {
  tokens = new Place("tokens", 4);
  good = new Place("good", 0);
  bad = new Place("bad", 0);
  PICK_case1.connect(tokens, good);
  PICK_case2.connect(tokens, bad);
  PICKGroup.initialize(2, "PICKGroup");
  PICKGroup.appendGroup(&PICK_case1);
  PICKGroup.appendGroup(&PICK_case2);
  BaseStateVariableClass* places[] = {tokens, good, bad};
  Activity* actions[] = {&PICK_case1, &PICK_case2};
  BaseGroupClass* groups[] = {&PICKGroup};
  initializeSANModelNow("SRC", 3, places, 0, nullptr, 2, actions, 1, groups);
  arcs(this, PICK_case1);
  arcs(this, PICK_case2);
}

SrcSAN::~SrcSAN() {
  delete tokens;
  delete good;
  delete bad;
}

DrainSAN::DrainSAN() {
  tokens = new Place("tokens", 4);
  drained = new Place("drained", 0);
  DRAIN.connect(tokens, drained);
  DRAIN.reactivationPredicate = true;
  BaseStateVariableClass* places[] = {tokens, drained};
  Activity* actions[] = {&DRAIN};
  // DRAIN is listed as its own group, as the only member.
  BaseGroupClass* groups[] = {&DRAIN};
  initializeSANModelNow("DRAIN", 2, places, 0, nullptr, 1, actions, 1, groups);
  arcs(this, DRAIN);
}

DrainSAN::~DrainSAN() {
  delete tokens;
  delete drained;
}

RunJoin::RunJoin() : Join("Sys", 2, 1, SharedNames) {
  SRC = new SrcSAN;
  DRAINING = new DrainSAN;
  ModelArray[0] = SRC;
  ModelArray[1] = DRAINING;
  SetupActions();
  tokens = new Place("tokens");
  // The "tokens" places of SRC and DRAIN become the join's one place, named as in SharedNames.
  SharePlace(*this, tokens, "tokens", {{SRC->tokens, SRC}, {DRAINING->tokens, DRAINING}});
  Setup();
}

RunJoin::~RunJoin() {
  delete SRC;
  delete DRAINING;
  delete tokens;
}

namespace {

// A terminating variable over the window 0 to 1 that books the given impulses.
PerformanceVariableNode* CountNode(const char* name, const std::vector<ImpulseOn>& impulses,
                                   int timeindex) {
  return new ImpulseNode(name, terminating, 0.0, 1.0, timeindex, impulses);
}

}  // namespace

RunPVModel::RunPVModel() {
  TheModel = new RunJoin;
  DefineName("RunReward");
  StateMode = 1;
  // Node ids must equal their positions; a test process may build more than
  // one reward model when the test binary is run outside CTest.
  PerformanceVariableNode::the_id = 0;
  CreatePVList(RunModelPVs, true);
  Initialize();
}

// Indexes 0 to 2 have their own cases and any other index gives "bad", which is index 3 with
// RunModelPVs at 4. For example, "firings" books 1 for each of the three action names, so a
// replication with PICK, DRAIN and PICK books 3.
PerformanceVariableNode* RunPVModel::createPVNode(int pvindex, int timeindex) {
  switch (pvindex) {
    case 0:
      return CountNode("good", {{"PICK_case1", "SRC", 1.0}}, timeindex);
    case 1:
      return CountNode(
          "firings",
          {{"PICK_case1", "SRC", 1.0}, {"PICK_case2", "SRC", 1.0}, {"DRAIN", "DRAIN", 1.0}},
          timeindex);
    case 2:
      // Each DRAIN books 2.5, which gives 2.5 per replication with its one DRAIN.
      return CountNode("drained", {{"DRAIN", "DRAIN", 2.5}}, timeindex);
    default:
      return CountNode("bad", {{"PICK_case2", "SRC", 1.0}}, timeindex);
  }
}

RunStudy* CurrentRunStudy() { return RunStudy::Current(); }

// The simulator reaches the study through these entry points; Generate creates it only once.
BaseStudyClass* GenerateStudy() { return RunStudy::Generate(); }

void DestructStudy() { RunStudy::Destruct(); }
