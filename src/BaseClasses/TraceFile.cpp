#include "BaseClasses/TraceFile.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <new>

#include "BaseClasses/StandardErrors.h"
#include "Performance_Variables/PVModel.h"

int TraceLevel = 0;
std::ostream* trout = &std::cout;

namespace {
const int TraceTextSize = 1000;
}

int Traceprintf(int level, const char* format, ...) {
  if (::TraceLevel < level) return 0;
  // This platform's printf takes "%lld" for 64-bit integers as it stands, so
  // the format is used unchanged. vsnprintf cuts the text at the buffer.
  char text[TraceTextSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  *trout << text << std::flush;
  if (level == 0 && trout != &std::cout) std::cout << text << std::flush;
  return 0;
}

void ReportUnopenableTraceFile(const char* fname, int reason) {
  std::cout.flush();
  std::cerr << "ERROR: Unable to open trace file " << fname;
  if (reason != 0) std::cerr << ": " << std::strerror(reason);
  std::cerr << std::endl;
}

TraceFile::TraceFile() : TraceLevel(1), tracefileout(nullptr), ownedStream(nullptr) { ::TraceLevel = 1; }

TraceFile::TraceFile(const char* fname) : TraceLevel(0), tracefileout(nullptr), ownedStream(nullptr) {
  errno = 0;
  std::ofstream* file = new (std::nothrow) std::ofstream(fname, std::ios::out | std::ios::trunc);
  if (file == nullptr) MemoryAllocationError();
  if (!file->is_open()) {
    ReportUnopenableTraceFile(fname, errno);
    delete file;
    std::exit(1);
  }
  ownedStream = file;
  tracefileout = file;
}

TraceFile::TraceFile(std::ostream* s) : TraceLevel(0), tracefileout(s), ownedStream(nullptr) {}

TraceFile::~TraceFile() {
  if (ownedStream != nullptr) {
    if (trout == ownedStream) trout = &std::cout;
    delete ownedStream;
  }
}

void TraceFile::printHeader(PVModel*) {}
void TraceFile::printFooter() {}
void TraceFile::printInitialState(BaseModelClass*) {}
void TraceFile::printState(BaseModelClass*) {}
void TraceFile::printState(PVModel* model) { printState(model->TheModel); }
void TraceFile::printFireAction(BaseActionClass*, double) {}
void TraceFile::printPreFireAction(BaseActionClass*) {}
void TraceFile::printPostFireAction(BaseActionClass*, BaseActionClass*) {}
void TraceFile::newBatch() {}
int TraceFile::printf(int, const char*, ...) { return 0; }
void TraceFile::printStr(int, const char*) {}

bool TraceFile::WriteFailed() const { return tracefileout != nullptr && tracefileout->fail(); }

void TraceFile::setTraceLevel(int level) {
  TraceLevel = level;
  ::TraceLevel = level;
}
