/*
 * Builds the two-cell test model and hands its study to the engine. Each TwinActivity is enabled
 * while its enabling place's mark is positive, samples a fixed delay, and on firing adds each
 * effect's amount to that effect's place. CellSAN registers its three places and two activities
 * with the framework, then wires each activity to its places and adds the matching arcs. TwinJoin
 * builds two cells with different delays and joins their REQ places under one shared place.
 */
#include "BaseClasses/Trace/TwinModel.h"

#include <string>

#include "Study/StudyEntryPoints.h"

void TwinActivity::setup(const char* name, int gid, double d) {
  ActivityInitialize(name, gid, Exponential, RaceEnabled, 0, 0, false);
  delay = d;
}

bool TwinActivity::Enabled() {
  OldEnabled = NewEnabled;
  NewEnabled = enabling->Mark() > 0;
  return NewEnabled;
}

double TwinActivity::SampleDistribution() {
  // Only successful samples are counted, so with rejectAfter 2 the first two calls return the
  // delay and the third throws.
  if (rejectAfter >= 0 && samples >= rejectAfter) throw std::string("INVALID_DIST_PARAMS: rejected");
  samples++;
  return delay;
}

BaseActionClass* TwinActivity::Fire() {
  // The sum is taken as int and cast back to short, so a mark of 0 with effect -1 becomes -1.
  for (auto& e : effects) e.first->Mark() = static_cast<short>(e.first->Mark() + e.second);
  return this;
}

namespace {

BaseStateVariableClass* NoReadOnlyPlaces[1] = {nullptr};

void arcs(SANModel* model, TwinActivity& a) {
  for (auto& e : a.effects) model->AddAffectArc(e.first, &a);
  model->AddEnableArc(a.enabling, &a);
}

}  // namespace

CellSAN::CellSAN(double writeDelay, double tickDelay) {
  WRITE.setup("WRITE", 0, writeDelay);
  TICK.setup("TICK", 1, tickDelay);
  DATA = new Place("DATA", 1);
  TIMER = new Place("TIMER", 1);
  REQ = new Place("REQ", 0);
  BaseStateVariableClass* places[] = {DATA, TIMER, REQ};
  Activity* actions[] = {&WRITE, &TICK};
  BaseGroupClass* groups[] = {&WRITE, &TICK};
  initializeSANModelNow("CELL", 3, places, 0, NoReadOnlyPlaces, 2, actions, 2, groups);
  // The enabling place and effects must be set before arcs(), which reads them to add the enable
  // and affect arcs.
  WRITE.enabling = DATA;
  WRITE.effects = {{DATA, -1}, {REQ, 1}};
  TICK.enabling = TIMER;
  TICK.effects = {{TIMER, -1}};
  arcs(this, WRITE);
  arcs(this, TICK);
}

CellSAN::~CellSAN() {
  delete DATA;
  delete TIMER;
  delete REQ;
}

namespace {
const char* const TwinSharedNames[] = {"REQ"};
}

TwinJoin::TwinJoin() : Join("Twin", 2, 1, TwinSharedNames) {
  FIRST = new CellSAN(1.0, 2.0);
  SECOND = new CellSAN(1.5, 0.5);
  ModelArray[0] = FIRST;
  ModelArray[1] = SECOND;
  SetupActions();
  REQ = new Place("REQ");
  // Both cells' REQ places become the Join's one REQ, under the name listed in TwinSharedNames.
  SharePlace(*this, REQ, "REQ", {{FIRST->REQ, FIRST}, {SECOND->REQ, SECOND}});
  Setup();
}

TwinJoin::~TwinJoin() {
  delete FIRST;
  delete SECOND;
  delete REQ;
}

BaseStudyClass* GenerateStudy() { return TwinStudy::Generate(); }

void DestructStudy() { TwinStudy::Destruct(); }
