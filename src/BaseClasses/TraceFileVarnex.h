#ifndef TRACEFILEVARNEX_H
#define TRACEFILEVARNEX_H

#include "BaseClasses/TraceFile.h"

// The human-readable text trace. Every line is flushed as it is written.
// Building it on a file or a stream makes that stream the one Traceprintf
// writes to.
class TraceFileVarnex : public TraceFile {
 public:
  TraceFileVarnex();
  explicit TraceFileVarnex(const char* fname);
  explicit TraceFileVarnex(std::ostream* s);

  void printHeader(PVModel* model) override;
  void printFooter() override;
  void printInitialState(BaseModelClass* model) override;
  void printState(BaseModelClass* model) override;
  void printState(PVModel* model) override;
  void printFireAction(BaseActionClass* action, double time) override;
  void printPreFireAction(BaseActionClass* action) override;
  void printPostFireAction(BaseActionClass* curr, BaseActionClass* fired) override;
  void newBatch() override;
};

#endif
