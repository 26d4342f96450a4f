#ifndef TRACEFILECONTAINER_H
#define TRACEFILECONTAINER_H

#include <vector>

#include "BaseClasses/TraceFile.h"

// The one sink the engine talks to: forwards every call to the sinks added
// to it, in the order added. It does not own them.
class TraceFileContainer : public TraceFile {
 public:
  TraceFileContainer();
  ~TraceFileContainer() override;

  int AddTraceFile(TraceFile* sink);
  int RemoveTraceFile(TraceFile* sink);
  void addPVModel(PVModel* model) { PVmodel = model; }

  // Fan-outs used by the engine; the reward model is read only when there is
  // a sink to give it to.
  void printHeader();
  void printState();
  void printInitialState();

  void printHeader(PVModel* model) override;
  void printFooter() override;
  using TraceFile::printInitialState;
  void printState(BaseModelClass* model) override;
  void printState(PVModel* model) override;
  void printFireAction(BaseActionClass* action, double time) override;
  void printPreFireAction(BaseActionClass* action) override;
  void printPostFireAction(BaseActionClass* curr, BaseActionClass* fired) override;
  void newBatch() override;
  int printf(int level, const char* format, ...) override;
  void printStr(int level, const char* text) override;

  int getNumTraceFiles() const { return static_cast<int>(traceFileVec.size()); }

 private:
  PVModel* PVmodel;
  std::vector<TraceFile*> traceFileVec;
};

#endif
