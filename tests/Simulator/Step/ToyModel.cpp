/*
 * Builds the toy model that the header lays out. ToyActivity works from two tables: its enabling
 * places, checked in Enabled, and its place changes, applied in Fire. SampleDistribution returns
 * the fixed delay unless a test has set reject text. Each SAN constructor sets up its activities
 * and places, registers them through initializeSANModelNow, fills the tables and only then
 * declares arcs, because arcs reads those tables. ToyJoin builds both SANs and merges their SHARED
 * places into its own. The free functions at the end expose the study singleton to the engine and
 * to tests.
 */
#include "Simulator/Step/ToyModel.h"

#include "Study/StudyEntryPoints.h"

// Every toy activity is initialized as exponential and race-enabled; delay and weight are only
// stored here, for SampleDistribution and Weight to return.
void ToyActivity::setup(const char* name, int gid, double d, double w) {
  ActivityInitialize(name, gid, Exponential, RaceEnabled, 0, 0, false);
  delay = d;
  weight = w;
}

// OldEnabled takes the previous result before it is recomputed, so the pair always holds the last
// two evaluations. An activity with no enabling places is always enabled. enabledCalls lets a test
// count how often the engine evaluated it.
bool ToyActivity::Enabled() {
  enabledCalls++;
  OldEnabled = NewEnabled;
  bool on = true;
  for (Place* p : enabling) on = on && p->Mark() > 0;
  NewEnabled = on;
  return NewEnabled;
}

double ToyActivity::SampleDistribution() {
  samples++;
  // The thrown value is the std::string itself, and samples has already been counted when it is
  // thrown.
  if (!rejectText.empty()) throw rejectText;
  return delay;
}

BaseActionClass* ToyActivity::Fire() {
  // Mark() is written through, so each delta changes the place directly; for example, EMIT on the
  // start state takes TOKENS from 2 to 1 and SHARED from 0 to 1.
  for (auto& e : effects) e.first->Mark() = static_cast<short>(e.first->Mark() + e.second);
  return this;
}

namespace {

// Declares one affect arc per listed change and one enable arc per enabling place, so it must run
// after enabledBy and changes have filled the activity's tables.
void arcs(SANModel* model, ToyActivity& a) {
  for (auto& e : a.effects) model->AddAffectArc(e.first, &a);
  for (Place* p : a.enabling) model->AddEnableArc(p, &a);
}

// Passed with a count of 0 wherever a model takes its read-only places.
BaseStateVariableClass* NoReadOnlyPlaces[1] = {nullptr};

}  // namespace

SourceSAN::SourceSAN() {
  EMIT.setup("EMIT", 0, 1.0, 1.0);
  IDLE.setup("IDLE", 1, 2.5, 1.0);
  TOKENS = new Place("TOKENS", 2);
  SHARED = new Place("SHARED", 0);
  SPARE = new Place("SPARE", 1);
  LOG = new Place("LOG", 0);
  BaseStateVariableClass* places[] = {TOKENS, SHARED, SPARE, LOG};
  Activity* actions[] = {&EMIT, &IDLE};
  BaseGroupClass* groups[] = {&EMIT, &IDLE};
  // The counts must match the arrays: 4 places, 0 read-only, 2 actions and 2 groups, with each
  // activity serving as its own group.
  initializeSANModelNow("SOURCE", 4, places, 0, NoReadOnlyPlaces, 2, actions, 2, groups);
  EMIT.enabledBy(TOKENS);
  EMIT.changes(TOKENS, -1);
  EMIT.changes(SHARED, 1);
  IDLE.enabledBy(SPARE);
  IDLE.changes(SPARE, -1);
  IDLE.changes(LOG, 1);
  arcs(this, EMIT);
  arcs(this, IDLE);
}

SourceSAN::~SourceSAN() {
  delete TOKENS;
  delete SHARED;
  delete SPARE;
  delete LOG;
}

SinkSAN::SinkSAN() {
  // Both cases share gid 0 and differ only in weight, 1 against 3; TAKEGroup below gathers them.
  TAKE_case1.setup("TAKE_case1", 0, 0.5, 1.0);
  TAKE_case2.setup("TAKE_case2", 0, 0.5, 3.0);
  FLUSH.setup("FLUSH", 1, 0.25, 1.0);
  TAKEGroup.initialize(2, "TAKEGroup");
  TAKEGroup.appendGroup(&TAKE_case1);
  TAKEGroup.appendGroup(&TAKE_case2);
  SHARED = new Place("SHARED", 0);
  DONE = new Place("DONE", 0);
  BaseStateVariableClass* places[] = {SHARED, DONE};
  Activity* actions[] = {&TAKE_case1, &TAKE_case2, &FLUSH};
  BaseGroupClass* groups[] = {&TAKEGroup, &FLUSH};
  // Three actions but two groups, since the two TAKE cases are one group.
  initializeSANModelNow("SINK", 2, places, 0, NoReadOnlyPlaces, 3, actions, 2, groups);
  TAKE_case1.enabledBy(SHARED);
  TAKE_case1.changes(SHARED, -1);
  TAKE_case1.changes(DONE, 1);
  TAKE_case2.enabledBy(SHARED);
  TAKE_case2.changes(SHARED, -1);
  // FLUSH needs both SHARED and DONE above 0, and it takes one from each.
  FLUSH.enabledBy(SHARED);
  FLUSH.enabledBy(DONE);
  FLUSH.changes(SHARED, -1);
  FLUSH.changes(DONE, -1);
  arcs(this, TAKE_case1);
  arcs(this, TAKE_case2);
  arcs(this, FLUSH);
}

SinkSAN::~SinkSAN() {
  delete SHARED;
  delete DONE;
}

namespace {
const char* const ToySharedNames[] = {"SHARED"};
}

// Two submodels and one shared place name, matching the one entry in ToySharedNames.
ToyJoin::ToyJoin() : Join("Toy", 2, 1, ToySharedNames) {
  SOURCE = new SourceSAN;
  SINK = new SinkSAN;
  ModelArray[0] = SOURCE;
  ModelArray[1] = SINK;
  // ModelArray is filled before SetupActions; the places are shared before the final Setup call.
  SetupActions();
  SHARED = new Place("SHARED");
  // Joins each SAN's own SHARED place, paired with its model, to the join-level SHARED.
  SharePlace(*this, SHARED, "SHARED", {{SOURCE->SHARED, SOURCE}, {SINK->SHARED, SINK}});
  Setup();
}

// Deleting each SAN runs its destructor, which frees that SAN's places; the join then frees only
// its own SHARED.
ToyJoin::~ToyJoin() {
  delete SOURCE;
  delete SINK;
  delete SHARED;
}

ToyStudy* CurrentToyStudy() { return ToyStudy::Current(); }

// The engine's entry point for building the study; CurrentToyStudy returns the same instance
// afterwards.
BaseStudyClass* GenerateStudy() { return ToyStudy::Generate(); }

void DestructStudy() { ToyStudy::Destruct(); }
