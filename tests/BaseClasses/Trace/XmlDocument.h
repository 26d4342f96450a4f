#ifndef TESTS_BASECLASSES_TRACE_XMLDOCUMENT_H
#define TESTS_BASECLASSES_TRACE_XMLDOCUMENT_H

// XML trace documents read back through a real XML parser (libxml2, no
// network, no external DTD), and the text trace lines they are checked
// against.

#include <map>
#include <string>
#include <vector>

struct XmlElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attrs;
  std::string text;  // the element's own character data
  std::vector<XmlElement> children;

  // The attribute's value, or "<none>".
  std::string attr(const std::string& key) const;
  std::vector<const XmlElement*> all(const std::string& childName) const;
};

struct XmlDocument {
  bool ok = false;
  std::string error;     // the parser's messages when not ok
  std::string doctype;   // name of the DOCTYPE, if any
  std::string systemId;  // its SYSTEM identifier
  XmlElement root;
};

XmlDocument ParseXml(const std::string& text);

// What the header of a trace document says of one action.
struct DeclaredAction {
  std::string name;
  std::string process;  // "p<id>" of the process the action belongs to
  bool interaction = false;
};

// The header of a trace document, read back.
struct TraceHeader {
  std::vector<std::string> processIds;                   // in document order
  std::map<std::string, std::string> processNames;       // id -> name
  std::vector<std::string> varIds;                       // in document order
  std::map<std::string, std::string> varProcess;         // var id -> process id
  std::map<std::string, std::string> varName;            // var id -> name
  std::map<std::string, DeclaredAction> actions;         // "a<ID>" -> action
  std::vector<std::string> errors;                       // duplicates and the like
};

TraceHeader ReadTraceHeader(const XmlElement& trace);

// Lines of a text trace at level 2.
struct TextVariable {
  int model = 0;
  std::string name;
  std::string value;
};
struct TextFiring {
  std::string time;       // as the Firing line shows it
  int model = 0;          // the After line's model id
  std::string fired;      // the action that fired
  std::vector<std::pair<std::string, std::string>> affected;  // name, value
};
struct TextTrace {
  std::map<int, std::string> modelNames;           // from the first initial state
  std::vector<TextVariable> initialState;          // the first one
  int initialStates = 0;
  std::vector<TextFiring> firings;                 // all, in order
};

TextTrace ReadTextTrace(const std::string& text);

// Checks a whole trace document against the text trace of the same run at
// level 2: every process and variable, the initial state, and the first
// `firings` firings, each action found through the document's own header.
// `composedId` is the id of the top composed model.
void ExpectDocumentMatchesTextTrace(const XmlDocument& doc, const TextTrace& text, size_t firings,
                                    int composedId);

#endif
