/*
 * Writes the XML trace as one document per sink, in stages driven by runNum. While runNum is -1,
 * printHeader declares the process tree and its interactions. The first newBatch sets runNum to 0,
 * so the initial state and each firing are recorded, and the second closes the document.
 * Declaration fills UsedStateNames, UsedActionNames and ModelMap, which later V elements for
 * shared variables use to find the process that declared them. Each open document is linked into a
 * file-wide list that an exit hook walks, so a process ending through exit() still writes the
 * closing tags.
 */
#include "BaseClasses/TraceFileXML.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ostream>

#include "BaseClasses/BaseActionClass.h"
#include "BaseClasses/BaseModelClass.h"
#include "BaseClasses/BaseStateVariableClass.h"
#include "BaseClasses/List.h"
#include "Performance_Variables/PVModel.h"

namespace {

// Where the trace document type is said to live; nothing here reads it.
const char* const TraceDTDLocation = "Trace.dtd";

// Head of the sinks whose document is open, for the exit hook.
TraceFileXML* firstOpenDocument = nullptr;
bool exitHookInstalled = false;

// Text in an attribute or element, escaped as XML requires.
void putEscaped(std::ostream& out, const char* text) {
  if (text == nullptr) return;
  for (const char* p = text; *p != '\0'; ++p) {
    switch (*p) {
      case '&':
        out << "&amp;";
        break;
      case '<':
        out << "&lt;";
        break;
      case '>':
        out << "&gt;";
        break;
      case '"':
        out << "&quot;";
        break;
      case '\'':
        out << "&apos;";
        break;
      default:
        out.put(*p);
    }
  }
}

BaseModelClass* modelOf(BaseActionClass* action) { return static_cast<BaseModelClass*>(action->TheModel); }

bool isAtomic(BaseModelClass* model) { return model->GetModelType() == BaseModelClass::AtomicModel; }

// Calls f on every leaf of the `count` variables of `svs` whose shared flag
// equals `shared`.
template <class F>
void forLeaves(BaseStateVariableClass** svs, int count, bool shared, F f) {
  if (svs == nullptr) return;
  for (int i = 0; i < count; i++) {
    if (svs[i] == nullptr) continue;
    List<BaseStateVariableClass>* leaves = svs[i]->getLeafNodes();
    for (int j = 0; j < leaves->getNumItems(); j++) {
      BaseStateVariableClass* leaf = leaves->getItem(j);
      if (leaf->getShared() == shared) f(leaf);
    }
    delete leaves;
  }
}

}  // namespace

TraceFileXML::TraceFileXML() : TraceFile(), runNum(-1), LastActionTime(0.0) {}

TraceFileXML::TraceFileXML(const char* fname) : TraceFile(fname), runNum(-1), LastActionTime(0.0) {}

TraceFileXML::TraceFileXML(std::ostream* s) : TraceFile(s), runNum(-1), LastActionTime(0.0) {}

TraceFileXML::~TraceFileXML() { closeDocument(); }

void TraceFileXML::CloseOpenDocumentsAtExit() {
  while (firstOpenDocument != nullptr) firstOpenDocument->closeDocument();
}

void TraceFileXML::openDocument() {
  documentOpen = true;
  nextOpen = firstOpenDocument;
  firstOpenDocument = this;
  if (!exitHookInstalled) {
    exitHookInstalled = true;
    std::atexit(CloseOpenDocumentsAtExit);
  }
}

void TraceFileXML::closeDocument() {
  if (!documentOpen) return;
  documentOpen = false;
  // Walks the list through the link pointing at each node, so unlinking the head and an inner node
  // take the same step.
  for (TraceFileXML** at = &firstOpenDocument; *at != nullptr; at = &(*at)->nextOpen) {
    if (*at == this) {
      *at = nextOpen;
      break;
    }
  }
  nextOpen = nullptr;
  // Raising runNum to at least 1 makes every writer, which needs runNum 0 or -1, do nothing from
  // here on, and keeps printHeader from opening a second document.
  if (runNum < 1) runNum = 1;
  if (tracefileout == nullptr) return;
  std::ostream& out = *tracefileout;
  // An exit during an S or A element leaves its closing tag pending; writing it first keeps the
  // document well formed.
  if (openElement != nullptr) out << openElement << '\n';
  openElement = nullptr;
  out << "</Sequence>\n</Trace>\n";
  out.flush();
}

void TraceFileXML::writeValue(BaseStateVariableClass* sv) {
  // The scratch stream is emptied and its error flags cleared, then given the sink's format
  // settings, so a double prints with the trace's precision.
  valueText.str(std::string());
  valueText.clear();
  valueText.copyfmt(*tracefileout);
  sv->printStateVal(&valueText);
  putEscaped(*tracefileout, valueText.str().c_str());
}

bool TraceFileXML::usedActionName(const char* name) const {
  return std::find(UsedActionNames.begin(), UsedActionNames.end(), name) != UsedActionNames.end();
}

void TraceFileXML::printHeader(PVModel* model) {
  // Written once: a second call, a call after recording has begun, or a call with no stream does
  // nothing.
  if (runNum != -1 || documentOpen || tracefileout == nullptr) return;
  std::ostream& out = *tracefileout;
  // The document is registered as open before anything is written, so an exit during the header
  // still closes it.
  openDocument();
  out << "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
      << "<!DOCTYPE Trace\n"
      << "  SYSTEM \"" << TraceDTDLocation << "\">\n"
      << "<Trace model=\"Example_Varnex\" generator=\"manually_generated\" >\n"
      << "<Comment> Purpose of this trace: demonstration </Comment>\n"
      << "<!-- TESTING declaration of processes -->\n"
      << "<!-- Trace file of model Example_Varnex -->\n";
  BaseModelClass* top = model->TheModel;
  printHeader(top, top->Id);
  out << "<Interactions>\n";
  printHeaderInteractions(top);
  out << "</Interactions>\n"
      << "<!-- process sequence -->\n"
      << "<Sequence type=\"StateActionType\">\n";
  out.flush();
}

void TraceFileXML::printHeader(BaseModelClass* model, int parentId) {
  if (runNum != -1 || tracefileout == nullptr) return;
  std::ostream& out = *tracefileout;
  std::vector<BaseStateVariableClass*> declared;
  // Each declared leaf is kept for ModelMap; its id joins "p", the model id and the full name, so
  // model 3 and "buf.n" give "p3buf.n".
  auto declare = [&](BaseStateVariableClass* leaf) {
    declared.push_back(leaf);
    out << "<Var id=\"p" << model->Id;
    putEscaped(out, leaf->getFullyQualifiedName());
    out << "\" name=\"";
    putEscaped(out, leaf->getFullyQualifiedName());
    out << "\" />\n";
  };
  if (isAtomic(model)) {
    out << "<Process id=\"p" << model->Id << "\" name=\"";
    putEscaped(out, model->Name);
    // Atomic processes are named by name and id together, e.g. "Queue" and 4 give "Queue4";
    // composed ones use the name alone.
    out << model->Id << "\" >\n";
    model->SetParentId(parentId);
    BaseActionClass** actions = model->getActionList();
    for (int a = 0; a < model->getNumActions(); a++) {
      BaseActionClass* action = actions[a];
      bool touchesDeclared = false;
      for (int v = 0; v < action->getNumAffectedSVs() && !touchesDeclared; v++)
        touchesDeclared = inUsedStateName(action->getAffectedSV(v)->getFullyQualifiedName());
      // An action writing a shared variable already declared above is left out;
      // printHeaderInteractions writes it as an Undiraction. The others are recorded by name
      // pointer so that pass skips them.
      if (touchesDeclared) continue;
      UsedActionNames.push_back(action->ActionName);
      out << "<Action id=\"a" << action->getID() << "\" name=\"";
      putEscaped(out, action->ActionName);
      out << "\" />\n";
    }
    forLeaves(model->GetLocalStateVariables(tracefileout), model->NumStateVariables, false, declare);
    out << "</Process>\n";
  } else {
    out << "<Process id=\"p" << model->Id << "\" name=\"";
    putEscaped(out, model->Name);
    out << "\" >\n";
    model->SetParentId(parentId);
    forLeaves(model->GetSharedStateVariables(), model->NumSharedStateVariables, true,
              [&](BaseStateVariableClass* leaf) {
                // A shared leaf is declared only by the first composed model in pre-order to reach
                // it; addUsedStateName refuses the repeat further down.
                if (addUsedStateName(leaf->getFullyQualifiedName(), model->ParentId, model->Id)) declare(leaf);
              });
    out << "</Process>\n";
    for (int c = 0; c < model->GetNumberOfChildren(); c++) printHeader(model->GetChild(c), model->Id);
  }
  // A composed model's entry is pushed after its children's, so ModelMap holds the tree in
  // post-order.
  ModelMap.push_back(ModelMapEntry{model, std::move(declared)});
}

void TraceFileXML::printHeaderInteractions(BaseModelClass* model) {
  if (tracefileout == nullptr) return;
  if (!isAtomic(model)) {
    for (int c = 0; c < model->GetNumberOfChildren(); c++) printHeaderInteractions(model->GetChild(c));
    return;
  }
  std::ostream& out = *tracefileout;
  BaseActionClass** actions = model->getActionList();
  std::vector<int> touched;
  for (int a = 0; a < model->getNumActions(); a++) {
    BaseActionClass* action = actions[a];
    touched.clear();
    bool marked = false;
    for (int v = 0; v < action->getNumAffectedSVs(); v++) {
      const char* name = action->getAffectedSV(v)->getFullyQualifiedName();
      // Actions already declared in their process, and variables never declared as shared, add no
      // touch.
      if (usedActionName(action->ActionName) || !inUsedStateName(name)) continue;
      int d = getModelMap(name, model->Id);
      if (d == -1) continue;
      if (std::find(touched.begin(), touched.end(), d) == touched.end()) touched.push_back(d);
      marked = true;
    }
    if (!marked) continue;
    // The acting process is appended unless already present: an action of model 5 writing a
    // variable declared by model 2 gives <Touch>p2</Touch><Touch>p5</Touch>.
    if (std::find(touched.begin(), touched.end(), model->Id) == touched.end()) touched.push_back(model->Id);
    out << "<Undiraction id=\"a" << action->getID() << "\" name=\"";
    putEscaped(out, action->ActionName);
    out << "\">\n";
    for (int d : touched) out << "<Touch>p" << d << "</Touch>";
    out << "</Undiraction>\n";
  }
}

int TraceFileXML::getModelMap(const char* name, int modelId) const {
  // Scanning from the back meets the latest entries first; entries of models with an id above
  // modelId are passed over.
  for (auto entry = ModelMap.rbegin(); entry != ModelMap.rend(); ++entry) {
    if (entry->model->Id > modelId) continue;
    for (BaseStateVariableClass* sv : entry->vars)
      if (std::strcmp(sv->getFullyQualifiedName(), name) == 0) return entry->model->Id;
  }
  return -1;
}

bool TraceFileXML::addUsedStateName(const char* name, int parentId, int nameId) {
  // Refused when the name exists and parentId is not below its first declarer: if model 1 declared
  // it, a model whose parent is 1 is refused, while one whose parent is 0 adds a second entry.
  for (std::size_t j = 0; j < UsedStateNames.size(); j++)
    if (UsedStateNames[j] == name && parentId >= UsedStateNamesIds[j][0]) return false;
  UsedStateNames.emplace_back(name);
  UsedStateNamesIds.push_back(std::vector<int>(1, nameId));
  return true;
}

bool TraceFileXML::inUsedStateName(const char* name) const {
  return std::find(UsedStateNames.begin(), UsedStateNames.end(), name) != UsedStateNames.end();
}

bool TraceFileXML::addState(char* name) {
  for (char* s : stateNames)
    if (std::strcmp(s, name) == 0) return false;
  // Stores the caller's pointer, not a copy; names are compared by content.
  stateNames.push_back(name);
  return true;
}

void TraceFileXML::printFooter() { closeDocument(); }

void TraceFileXML::printInitialState(BaseModelClass* model) {
  if (runNum != 0 || !documentOpen || tracefileout == nullptr) return;
  std::ostream& out = *tracefileout;
  out << "<S>\n";
  // Marks S as open so that an exit during the dump still closes it.
  openElement = "</S>";
  printState(model);
  out << "</S>\n";
  openElement = nullptr;
  out.flush();
  stateNames.clear();
}

void TraceFileXML::printState(BaseModelClass* model) {
  if (runNum != 0 || !documentOpen || tracefileout == nullptr) return;
  std::ostream& out = *tracefileout;
  auto write = [&](BaseStateVariableClass* leaf, int d) {
    out << "<V id=\"p" << d;
    putEscaped(out, leaf->getFullyQualifiedName());
    out << "\" val=\"";
    writeValue(leaf);
    out << "\" />\n";
  };
  if (isAtomic(model)) {
    // An atomic model's variables are labelled with its own id; a composed model's shared ones
    // with the id of their declarer, found through ModelMap.
    forLeaves(model->GetLocalStateVariables(tracefileout), model->NumStateVariables, false,
              [&](BaseStateVariableClass* leaf) { write(leaf, model->Id); });
  } else {
    forLeaves(model->GetSharedStateVariables(), model->NumSharedStateVariables, true,
              [&](BaseStateVariableClass* leaf) {
                write(leaf, getModelMap(leaf->getFullyQualifiedName(), model->Id));
              });
    for (int c = 0; c < model->GetNumberOfChildren(); c++) printState(model->GetChild(c));
  }
}

void TraceFileXML::printState(PVModel*) {}

// Only the time is kept; printPostFireAction writes it as the t attribute, so the two must come in
// that order for each firing.
void TraceFileXML::printFireAction(BaseActionClass*, double time) { LastActionTime = time; }

void TraceFileXML::printPreFireAction(BaseActionClass*) {}

void TraceFileXML::printPostFireAction(BaseActionClass* curr, BaseActionClass* fired) {
  if (runNum != 0 || !documentOpen || tracefileout == nullptr) return;
  std::ostream& out = *tracefileout;
  out << "<A id=\"a" << fired->getID() << "\" t=\"" << LastActionTime << "\">\n";
  openElement = "</A>";
  BaseModelClass* m = modelOf(curr);
  for (int v = 0; v < fired->getNumAffectedSVs(); v++) {
    BaseStateVariableClass* sv = fired->getAffectedSV(v);
    // A shared variable is labelled by the process that declared it, else by the firing action's
    // own model.
    int d = sv->getShared() ? getModelMap(sv->getFullyQualifiedName(), m->Id) : m->Id;
    out << "  <V id=\"p" << d;
    putEscaped(out, sv->getFullyQualifiedName());
    out << "\"  val=\"";
    writeValue(sv);
    out << "\" />\n";
  }
  out << "</A>\n";
  openElement = nullptr;
  out.flush();
}

void TraceFileXML::newBatch() {
  if (runNum >= 1) return;  // the document is closed; counting on could only wrap
  // The first call, before the run, starts recording with runNum 0; the second ends the first
  // replication or batch and closes the document.
  runNum++;
  if (runNum == 1) closeDocument();
}
