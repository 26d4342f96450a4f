/*
 * Writes the plain-text trace: a banner header, model state as an indented tree of leaf variables,
 * one line per firing and, at higher trace levels, the variables an action reads before it fires
 * and writes after. Every print method first returns when there is no output stream, so a sink
 * with no file or stream writes nothing. The state dump handles a model and then each of its
 * children in turn, depth first.
 */
#include "BaseClasses/TraceFileVarnex.h"

#include <ostream>

#include "BaseClasses/BaseActionClass.h"
#include "BaseClasses/BaseModelClass.h"
#include "BaseClasses/BaseStateVariableClass.h"
#include "BaseClasses/List.h"
#include "Performance_Variables/PVModel.h"

TraceFileVarnex::TraceFileVarnex() : TraceFile() {}

TraceFileVarnex::TraceFileVarnex(const char* fname) : TraceFile(fname) { trout = tracefileout; }

TraceFileVarnex::TraceFileVarnex(std::ostream* s) : TraceFile(s) { trout = s; }

namespace {

BaseModelClass* modelOf(BaseActionClass* action) { return static_cast<BaseModelClass*>(action->TheModel); }

// "  <full name> = <value>", one line.
void printVariable(std::ostream& out, BaseStateVariableClass* sv) {
  out << "  " << sv->getFullyQualifiedName() << " = ";
  sv->printStateVal(&out);
  out << std::endl;
}

}  // namespace

void TraceFileVarnex::printHeader(PVModel*) {
  if (tracefileout == nullptr) return;
  std::ostream& out = *tracefileout;
  out << "**************************************" << std::endl;
  out << "\t\tTRACE" << std::endl;
  out << "**************************************" << std::endl;
}

void TraceFileVarnex::printFooter() {}

void TraceFileVarnex::printState(PVModel* model) {
  if (tracefileout == nullptr) return;
  *tracefileout << "Model State:" << std::endl;
  // The PV model form only adds the heading; the tree dump starts at the model it wraps.
  printState(model->TheModel);
}

void TraceFileVarnex::printInitialState(BaseModelClass* model) {
  if (tracefileout == nullptr) return;
  *tracefileout << "Initial Model State:" << std::endl;
  printState(model);
}

void TraceFileVarnex::printState(BaseModelClass* model) {
  if (tracefileout == nullptr) return;
  std::ostream& out = *tracefileout;
  // Each model prints its id and name and then its own variables at four spaces, so a composed
  // model's children follow its variables.
  out << "  Model: (" << model->getId() << ")" << model->getName() << std::endl;
  BaseStateVariableClass** svs = model->GetLocalStateVariables(tracefileout);
  if (svs != nullptr) {
    for (int i = 0; i < model->NumStateVariables; i++) {
      // A variable with parts is printed through its leaves; the list is deleted here once it has
      // been walked.
      List<BaseStateVariableClass>* leaves = svs[i]->getLeafNodes();
      for (int j = 0; j < leaves->getNumItems(); j++) {
        BaseStateVariableClass* leaf = leaves->getItem(j);
        out << "    " << leaf->getFullyQualifiedName() << " = ";
        leaf->printStateVal(tracefileout);
        out << std::endl;
      }
      delete leaves;
    }
  }
  int children = model->GetNumberOfChildren();
  for (int c = 0; c < children; c++) printState(model->GetChild(c));
}

void TraceFileVarnex::printFireAction(BaseActionClass* action, double time) {
  // Level 1 gives the firing line, naming the owning model, e.g. "#### Firing: 2.5  Action:
  // (3)Queue->arrive".
  if (tracefileout == nullptr || TraceLevel < 1) return;
  BaseModelClass* model = modelOf(action);
  *tracefileout << "#### Firing: " << time << "  Action: (" << model->getId() << ")" << model->getName() << "->"
                << action->ActionName << std::endl;
}

void TraceFileVarnex::printPreFireAction(BaseActionClass* action) {
  if (tracefileout == nullptr || TraceLevel < 2) return;
  std::ostream& out = *tracefileout;
  out << "Enabling state before action firing:" << std::endl;
  // Needs level 2; the enabling variables are read from the action getPrintedAction returns, in
  // place of the one passed.
  BaseActionClass* printed = action->getPrintedAction();
  int n = printed->getNumEnablingSVs();
  for (int i = 0; i < n; i++) printVariable(out, printed->getEnablingSV(i));
}

void TraceFileVarnex::printPostFireAction(BaseActionClass* curr, BaseActionClass* fired) {
  if (tracefileout == nullptr || TraceLevel < 1) return;
  std::ostream& out = *tracefileout;
  BaseModelClass* model = modelOf(curr);
  out << "#### After: (" << model->getId() << ")" << curr->ActionName << "->" << fired->ActionName << std::endl;
  // At level 1 only the "#### After" line is written; level 2 adds each variable the fired action
  // affects.
  if (TraceLevel < 2) return;
  out << "Affected state after firing: " << std::endl;
  int n = fired->getNumAffectedSVs();
  for (int i = 0; i < n; i++) printVariable(out, fired->getAffectedSV(i));
}

void TraceFileVarnex::newBatch() {
  if (tracefileout == nullptr) return;
  *tracefileout << "##### NEW BATCH #####" << std::endl;
}
