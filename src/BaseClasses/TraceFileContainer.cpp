#include "BaseClasses/TraceFileContainer.h"

#include <cstdarg>
#include <cstdio>

#include "Performance_Variables/PVModel.h"

TraceFileContainer::TraceFileContainer() : TraceFile(), PVmodel(nullptr) {}

TraceFileContainer::~TraceFileContainer() {}

int TraceFileContainer::AddTraceFile(TraceFile* sink) {
  traceFileVec.push_back(sink);
  return 0;
}

int TraceFileContainer::RemoveTraceFile(TraceFile*) { return 0; }

void TraceFileContainer::printHeader() {
  for (TraceFile* sink : traceFileVec) sink->printHeader(PVmodel);
}

void TraceFileContainer::printState() {
  for (TraceFile* sink : traceFileVec) sink->printState(PVmodel);
}

void TraceFileContainer::printInitialState() {
  // Without a sink the container has no reward model: look at it only when
  // there is a sink to hand it to.
  for (TraceFile* sink : traceFileVec) sink->printInitialState(PVmodel->TheModel);
}

void TraceFileContainer::printHeader(PVModel*) {}
void TraceFileContainer::printState(BaseModelClass*) {}
void TraceFileContainer::printState(PVModel*) {}

void TraceFileContainer::printFooter() {
  for (TraceFile* sink : traceFileVec) sink->printFooter();
}

void TraceFileContainer::printFireAction(BaseActionClass* action, double time) {
  for (TraceFile* sink : traceFileVec) sink->printFireAction(action, time);
}

void TraceFileContainer::printPreFireAction(BaseActionClass* action) {
  for (TraceFile* sink : traceFileVec) sink->printPreFireAction(action);
}

void TraceFileContainer::printPostFireAction(BaseActionClass* curr, BaseActionClass* fired) {
  for (TraceFile* sink : traceFileVec) sink->printPostFireAction(curr, fired);
}

void TraceFileContainer::newBatch() {
  for (TraceFile* sink : traceFileVec) sink->newBatch();
}

int TraceFileContainer::printf(int level, const char* format, ...) {
  char text[1000];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  for (TraceFile* sink : traceFileVec) sink->printStr(level, text);
  return 0;
}

void TraceFileContainer::printStr(int level, const char* text) {
  for (TraceFile* sink : traceFileVec) sink->printStr(level, text);
}
