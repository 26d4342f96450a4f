/*
 * Checks an XML trace against the text trace of the same run. ParseXml copies a libxml2 document
 * into a plain XmlElement tree. ReadTraceHeader maps process, variable and action ids from the
 * tree's root. ReadTextTrace collects model names, the first initial state and every firing from
 * the text. ExpectDocumentMatchesTextTrace uses all three and compares the XML's single sequence,
 * firing by firing, with the first firings of the text.
 */
#include "BaseClasses/Trace/XmlDocument.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdarg>
#include <cstdio>
#include <set>
#include <sstream>

namespace {

// libxml error callback: each message is formatted into a 1024-byte buffer, so longer ones are
// cut, and appended to the string given as context, so all messages of one parse accumulate.
void collectError(void* context, const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  static_cast<std::string*>(context)->append(text);
}

// A null libxml string becomes "", so absent names and contents compare as empty.
std::string str(const xmlChar* s) { return s != nullptr ? reinterpret_cast<const char*>(s) : ""; }

// Copies the subtree recursively. Attribute values are read with entity substitution and freed
// once copied. Text children are concatenated into text, and node types other than element and
// text are dropped.
XmlElement convert(xmlNode* node) {
  XmlElement e;
  e.name = str(node->name);
  for (xmlAttr* a = node->properties; a != nullptr; a = a->next) {
    xmlChar* value = xmlNodeListGetString(node->doc, a->children, 1);
    e.attrs.emplace_back(str(a->name), str(value));
    xmlFree(value);
  }
  for (xmlNode* c = node->children; c != nullptr; c = c->next) {
    if (c->type == XML_ELEMENT_NODE)
      e.children.push_back(convert(c));
    else if (c->type == XML_TEXT_NODE)
      e.text += str(c->content);
  }
  return e;
}

}  // namespace

std::string XmlElement::attr(const std::string& key) const {
  for (const auto& a : attrs)
    if (a.first == key) return a.second;
  return "<none>";
}

// Searches direct children only; the pointers point into children and stay valid only while this
// element is unchanged.
std::vector<const XmlElement*> XmlElement::all(const std::string& childName) const {
  std::vector<const XmlElement*> out;
  for (const XmlElement& c : children)
    if (c.name == childName) out.push_back(&c);
  return out;
}

XmlDocument ParseXml(const std::string& text) {
  XmlDocument result;
  // The error handler is installed only around the read and cleared right after, so messages from
  // later libxml calls do not land in result.error.
  xmlSetGenericErrorFunc(&result.error, collectError);
  // No network and no external DTD: the document must stand on its own.
  xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "trace.xml", nullptr, XML_PARSE_NONET);
  xmlSetGenericErrorFunc(nullptr, nullptr);
  // On a parse failure ok stays false and error holds the messages.
  if (doc == nullptr) return result;
  // For <!DOCTYPE Trace SYSTEM "x"> this gives doctype "Trace" and systemId "x".
  if (doc->intSubset != nullptr) {
    result.doctype = str(doc->intSubset->name);
    result.systemId = str(doc->intSubset->SystemID);
  }
  xmlNode* root = xmlDocGetRootElement(doc);
  if (root != nullptr) {
    result.root = convert(root);
    result.ok = true;
  }
  // The tree has been fully copied, so the libxml document can be freed; the parser's global state
  // is released after every parse.
  xmlFreeDoc(doc);
  xmlCleanupParser();
  return result;
}

// Walks the Process elements in order. Duplicate process, variable and action ids are recorded in
// errors and the first declaration is kept, except varName, where the last name wins.
TraceHeader ReadTraceHeader(const XmlElement& trace) {
  TraceHeader h;
  auto addAction = [&h](const std::string& id, const DeclaredAction& a) {
    if (!h.actions.emplace(id, a).second) h.errors.push_back("action declared twice: " + id);
  };
  for (const XmlElement* p : trace.all("Process")) {
    std::string pid = p->attr("id");
    h.processIds.push_back(pid);
    if (!h.processNames.emplace(pid, p->attr("name")).second) h.errors.push_back("process twice: " + pid);
    for (const XmlElement& c : p->children) {
      if (c.name == "Var") {
        std::string vid = c.attr("id");
        h.varIds.push_back(vid);
        if (!h.varProcess.emplace(vid, pid).second) h.errors.push_back("variable declared twice: " + vid);
        h.varName[vid] = c.attr("name");
      } else if (c.name == "Action") {
        addAction(c.attr("id"), DeclaredAction{c.attr("name"), pid, false});
      } else {
        h.errors.push_back("unexpected element in a process: " + c.name);
      }
    }
  }
  std::vector<const XmlElement*> interactions = trace.all("Interactions");
  // Without exactly one Interactions element the header is returned with no interaction actions.
  if (interactions.size() != 1) {
    h.errors.push_back("not one Interactions element");
    return h;
  }
  for (const XmlElement& u : interactions[0]->children) {
    std::vector<const XmlElement*> touches = u.all("Touch");
    // An interaction must be an Undiraction whose children are all Touch elements, with at least
    // one.
    if (u.name != "Undiraction" || touches.empty() || touches.size() != u.children.size()) {
      h.errors.push_back("malformed interaction " + u.attr("id"));
      continue;
    }
    // The touch list ends with the action's own process.
    addAction(u.attr("id"), DeclaredAction{u.attr("name"), touches.back()->text, true});
  }
  return h;
}

// Tracks which block the last heading opened. Places of the initial state are indented four
// spaces, affected places two. Any other line ends the block. Only the first "Initial Model State"
// is stored; later ones are only counted. A Firing line keeps its time for the next After line,
// which records the firing. For example, "#### After: (4)TAKEGroup->TAKE_case2" gives model 4 and
// action "TAKE_case2". Each %511s stops at the first space.
TextTrace ReadTextTrace(const std::string& text) {
  TextTrace t;
  std::istringstream in(text);
  std::string line;
  enum { None, Initial, Affected } block = None;
  int model = 0;
  std::string time;
  while (std::getline(in, line)) {
    int id = 0;
    char rest[512];
    if (line == "Initial Model State:") {
      block = Initial;
      t.initialStates++;
      continue;
    }
    if (line == "Affected state after firing: ") {
      block = Affected;
      continue;
    }
    if (block == Initial && std::sscanf(line.c_str(), "  Model: (%d)%511s", &id, rest) == 2) {
      model = id;
      if (t.initialStates == 1) t.modelNames[id] = rest;
      continue;
    }
    std::string::size_type eq = line.find(" = ");
    if (block == Initial && line.rfind("    ", 0) == 0 && eq != std::string::npos) {
      if (t.initialStates == 1) t.initialState.push_back({model, line.substr(4, eq - 4), line.substr(eq + 3)});
      continue;
    }
    if (block == Affected && line.rfind("  ", 0) == 0 && eq != std::string::npos) {
      t.firings.back().affected.emplace_back(line.substr(2, eq - 2), line.substr(eq + 3));
      continue;
    }
    block = None;
    if (std::sscanf(line.c_str(), "#### Firing: %511s", rest) == 1) {
      time = rest;
    } else if (std::sscanf(line.c_str(), "#### After: (%d)%511s", &id, rest) == 2) {
      std::string r = rest;
      std::string::size_type arrow = r.find("->");
      t.firings.push_back({time, id, arrow == std::string::npos ? r : r.substr(arrow + 2), {}});
    }
  }
  return t;
}

// Checks the doctype and root attributes, then the element shape, the header, the process names,
// the variable declarations against the initial state, and finally each of the first `firings`
// firings against the text.
void ExpectDocumentMatchesTextTrace(const XmlDocument& doc, const TextTrace& text, size_t firings,
                                    int composedId) {
  ASSERT_TRUE(doc.ok) << doc.error;
  EXPECT_EQ("Trace", doc.doctype);
  EXPECT_FALSE(doc.systemId.empty());
  const XmlElement& trace = doc.root;
  ASSERT_EQ("Trace", trace.name);
  EXPECT_EQ("Example_Varnex", trace.attr("model"));
  EXPECT_EQ("manually_generated", trace.attr("generator"));

  // Comment, the processes, Interactions, Sequence: nothing else, nothing
  // after.
  std::string shape, last;
  // Runs of Process collapse to one entry. For example, Comment, Process, Process, Interactions,
  // Sequence gives "Comment,Process,Interactions,Sequence,".
  for (const XmlElement& c : trace.children) {
    if (c.name != "Process" || last != "Process") shape += c.name + ",";
    last = c.name;
  }
  EXPECT_EQ("Comment,Process,Interactions,Sequence,", shape);

  TraceHeader h = ReadTraceHeader(trace);
  EXPECT_TRUE(h.errors.empty()) << h.errors.front();
  // Process ids are "p" followed by the model id.
  std::string composed = "p" + std::to_string(composedId);

  // One process per model of the tree: the composed model by its name, an
  // atomic one by its name and id.
  ASSERT_FALSE(h.processIds.empty());
  EXPECT_EQ(composed, h.processIds.front());
  EXPECT_EQ(text.modelNames.size(), h.processIds.size());
  for (const auto& m : text.modelNames) {
    std::string pid = "p" + std::to_string(m.first);
    // The composed model is named by its name alone, and an atomic model by its name followed by
    // its id: CELL with id 3 is "CELL3".
    std::string expected = (m.first == composedId) ? m.second : m.second + std::to_string(m.first);
    EXPECT_EQ(expected, h.processNames[pid]) << pid;
  }

  // Every place of every model, declared once: by its own model, or by the
  // composed model when it is shared.
  std::map<std::string, std::string> initialValue;
  // Variable ids are a process id followed by the place name, e.g. "p3DATA" for an own place or
  // "p1REQ" for a place shared by composed model 1. A shared place appears in every child's
  // initial state, so each repeat must carry the same value.
  for (const TextVariable& v : text.initialState) {
    std::string own = "p" + std::to_string(v.model) + v.name;
    std::string shared = composed + v.name;
    std::string id;
    if (h.varProcess.count(own) != 0 && h.varProcess[own] == "p" + std::to_string(v.model))
      id = own;
    else if (h.varProcess.count(shared) != 0 && h.varProcess[shared] == composed)
      id = shared;
    ASSERT_FALSE(id.empty()) << "no declaration of " << v.name << " of model " << v.model;
    EXPECT_EQ(v.name, h.varName[id]);
    auto known = initialValue.emplace(id, v.value);
    if (!known.second) {
      EXPECT_EQ(known.first->second, v.value) << "shared " << id;
    }
  }
  // Every declaration must have been matched by some place of the text's initial state.
  EXPECT_EQ(initialValue.size(), h.varIds.size()) << "declared variables the model does not have";

  std::vector<const XmlElement*> sequences = trace.all("Sequence");
  ASSERT_EQ(1u, sequences.size());
  const XmlElement& seq = *sequences[0];
  EXPECT_EQ("StateActionType", seq.attr("type"));
  ASSERT_FALSE(seq.children.empty());

  // One initial state: every declared variable in declaration order.
  const XmlElement& state = seq.children.front();
  ASSERT_EQ("S", state.name);
  ASSERT_EQ(h.varIds.size(), state.children.size());
  for (size_t i = 0; i < state.children.size(); i++) {
    const XmlElement& v = state.children[i];
    EXPECT_EQ("V", v.name);
    EXPECT_EQ(h.varIds[i], v.attr("id"));
    EXPECT_EQ(initialValue[h.varIds[i]], v.attr("val")) << h.varIds[i];
  }

  // Then one firing element per firing of the first replication only.
  ASSERT_EQ(firings + 1, seq.children.size());
  ASSERT_LE(firings, text.firings.size());
  for (size_t k = 0; k < firings; k++) {
    SCOPED_TRACE("firing " + std::to_string(k));
    const XmlElement& a = seq.children[k + 1];
    const TextFiring& f = text.firings[k];
    ASSERT_EQ("A", a.name);
    ASSERT_EQ(1u, h.actions.count(a.attr("id"))) << a.attr("id");
    const DeclaredAction& d = h.actions[a.attr("id")];
    EXPECT_EQ(f.fired, d.name);
    EXPECT_EQ("p" + std::to_string(f.model), d.process);
    EXPECT_EQ(f.time, a.attr("t"));
    ASSERT_EQ(f.affected.size(), a.children.size());
    for (size_t i = 0; i < a.children.size(); i++) {
      const XmlElement& v = a.children[i];
      // An affected place may be named by the firing model's own id or by the composed model's
      // shared id.
      std::string own = "p" + std::to_string(f.model) + f.affected[i].first;
      std::string shared = composed + f.affected[i].first;
      EXPECT_TRUE(v.attr("id") == own || v.attr("id") == shared) << v.attr("id");
      EXPECT_EQ(1u, h.varProcess.count(v.attr("id"))) << v.attr("id");
      EXPECT_EQ(f.affected[i].second, v.attr("val")) << v.attr("id");
    }
  }
}
