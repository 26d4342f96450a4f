#ifndef TRACEFILE_H
#define TRACEFILE_H

#include <iosfwd>

class BaseActionClass;
class BaseModelClass;
class PVModel;

// Level that Traceprintf compares against: the value of the last
// setTraceLevel or TraceFile() call.
extern int TraceLevel;
// Stream that Traceprintf writes to: standard output until a text trace is
// built on a file or a stream.
extern std::ostream* trout;

// Writes the formatted text to `trout` (and, for level 0 on another stream,
// to standard output too) when the global TraceLevel is at least `level`.
// The text is cut at 999 characters. Returns 0.
int Traceprintf(int level, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// "ERROR: Unable to open trace file <fname>: <reason>" on standard error
// (the reason, an errno value, is left out when it is 0).
void ReportUnopenableTraceFile(const char* fname, int reason);

// A trace sink. The base writes nothing; derived sinks write what each call
// means in their format. The engine talks to one TraceFileContainer, which
// forwards every call to the sinks added to it.
class TraceFile {
 public:
  TraceFile();
  // Opens (truncating) a text file as the sink's stream. A file that cannot
  // be opened ends the process with status 1 after a message on standard
  // error: a trace is asked for before any run starts, so nothing is lost.
  explicit TraceFile(const char* fname);
  explicit TraceFile(std::ostream* s);
  virtual ~TraceFile();
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  virtual void printHeader(PVModel* model);
  virtual void printFooter();
  virtual void printInitialState(BaseModelClass* model);
  virtual void printState(BaseModelClass* model);
  virtual void printState(PVModel* model);
  virtual void printFireAction(BaseActionClass* action, double time);
  virtual void printPreFireAction(BaseActionClass* action);
  virtual void printPostFireAction(BaseActionClass* curr, BaseActionClass* fired);
  virtual void newBatch();
  virtual int printf(int level, const char* format, ...);
  virtual void printStr(int level, const char* text);

  // Sets the sink's level and the global TraceLevel.
  void setTraceLevel(int level);
  int getTraceLevel() const { return TraceLevel; }
  // True once a write to the sink's stream has failed: what it wrote since
  // is lost.
  bool WriteFailed() const;
  // The sink deletes its stream with itself: one the engine opened for it
  // (on a staged file) and handed over.
  void AdoptStream() { ownedStream = tracefileout; }

 protected:
  int TraceLevel;
  std::ostream* tracefileout;

 private:
  // The stream opened by TraceFile(fname). Every line is flushed as it is
  // written; the stream is released with the sink.
  std::ostream* ownedStream;
};

#endif
