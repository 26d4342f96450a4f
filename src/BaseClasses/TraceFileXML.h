#ifndef TRACEFILEXML_H
#define TRACEFILEXML_H

#include <sstream>
#include <string>
#include <vector>

#include "BaseClasses/TraceFile.h"

class BaseStateVariableClass;

// The XML trace: one document that declares the model as processes with
// their actions and variables, lists the actions that touch shared
// variables as interactions, then records the initial state and every
// firing of the first replication (or of a steady-state run up to its first
// batch boundary). Later replications add nothing.
//
// The document is always closed: at the end of the first replication or
// batch, else by printFooter, by the destructor, or, when the process ends
// through exit() while the document is open (a failed allocation, invalid
// distribution parameters, a result file that stopped taking data), by an
// exit hook. Only an abort leaves it open. Names and values are escaped as
// XML requires.
class TraceFileXML : public TraceFile {
 public:
  TraceFileXML();
  // Opens (truncating) the file; one that cannot be opened ends the process
  // as for the text trace.
  explicit TraceFileXML(const char* fname);
  explicit TraceFileXML(std::ostream* s);
  ~TraceFileXML() override;

  void printHeader(PVModel* model) override;
  void printFooter() override;
  void printInitialState(BaseModelClass* model) override;
  void printState(BaseModelClass* model) override;
  // Nothing: the full state after a step belongs to the text trace; here it
  // would be V elements outside any S element.
  void printState(PVModel* model) override;
  void printFireAction(BaseActionClass* action, double time) override;
  void printPreFireAction(BaseActionClass* action) override;
  void printPostFireAction(BaseActionClass* curr, BaseActionClass* fired) override;
  void newBatch() override;

  // Process declarations of the tree under `model`, pre-order; a composed
  // model declares the shared variables no model above it has declared.
  void printHeader(BaseModelClass* model, int parentId);
  // The actions that touch a declared shared variable, with the processes
  // they touch.
  void printHeaderInteractions(BaseModelClass* model);
  // Id of the most recently declared model, not above `modelId`, that
  // declared a variable of this full name; -1 when there is none.
  int getModelMap(const char* name, int modelId) const;
  // Records a shared variable declared by model `nameId`; false when a model
  // not below `parentId` has declared it already.
  bool addUsedStateName(const char* name, int parentId, int nameId);
  bool inUsedStateName(const char* name) const;
  bool addState(char* name);

  // -1 before the run starts, 0 during the first replication or batch, 1
  // once the document is closed (it counts no further).
  int getRunNum() const { return runNum; }
  // True from the header until E1 and E2 are written.
  bool isDocumentOpen() const { return documentOpen; }

 private:
  struct ModelMapEntry {
    BaseModelClass* model;
    std::vector<BaseStateVariableClass*> vars;
  };

  std::vector<char*> stateNames;
  std::vector<std::string> UsedStateNames;
  std::vector<const char*> UsedActionNames;  // compared by pointer: one per action
  std::vector<std::vector<int>> UsedStateNamesIds;
  int runNum;
  double LastActionTime;
  // In the order added; scanned from the back, so the most recently added
  // model is met first.
  std::vector<ModelMapEntry> ModelMap;

  bool documentOpen = false;
  // Closing tag of the S or A element being written, or null.
  const char* openElement = nullptr;
  // Scratch for a value, formatted as on the sink's stream, then escaped.
  std::ostringstream valueText;
  // Sinks with an open document, for the exit hook.
  TraceFileXML* nextOpen = nullptr;

  void openDocument();
  void closeDocument();
  void writeValue(BaseStateVariableClass* sv);
  bool usedActionName(const char* name) const;
  static void CloseOpenDocumentsAtExit();
};

#endif
