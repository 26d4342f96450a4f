/*
 * Default behaviour of a generated study's base, and the parser for override text. overrideGVs
 * keeps a copy of the text in OverrideCopies and splits it in place into type:name:value triples
 * with NextToken. For each triple it checks the type letter against the variable's declared type,
 * found through FindGV and GVTypes. It then reads the value with the strict Scan helpers into a
 * local of that letter's width and hands the local's address to the virtual OverrideGVValue. A
 * refused or unknown triple prints a message and parsing goes on with the next one; a short tail
 * ends the parse. The virtual hooks here do nothing or return null.
 */
#include "Study/BaseStudyClass.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "Performance_Variables/PVAllocation.h"

namespace {

// Trailing whitespace is allowed, so "12 " reads as 12 but "12x" is refused; an empty rest counts
// as only space.
bool OnlySpaceLeft(const char* p) {
  for (; *p != '\0'; ++p)
    if (!std::isspace(static_cast<unsigned char>(*p))) return false;
  return true;
}

// The integer conversions "%i", "%li" and "%hi" read: optional sign, then a
// leading "0x" for hexadecimal, a leading "0" for octal, else decimal.
// The whole text must be the number, and the number must fit the type.
bool ScanInteger(const char* text, long lo, long hi, long* out) {
  char* end = nullptr;
  // strtol sets errno only on a range error, so a stale ERANGE left by an earlier call would
  // refuse a good value.
  errno = 0;
  // Base 0 lets the prefix pick the base: "0x10" is 16, "010" is 8, "10" is 10.
  long v = std::strtol(text, &end, 0);
  // For example, the letter 's' with "70000" is above SHRT_MAX and refused, and "0x1G" stops at G,
  // leaving text that is not space.
  if (end == text || errno == ERANGE || v < lo || v > hi || !OnlySpaceLeft(end)) return false;
  *out = v;
  return true;
}

bool ScanFloat(const char* text, float* out) {
  char* end = nullptr;
  // strtof also accepts forms such as "inf" and "nan"; overrideGVs refuses them later only for a
  // variable declared float.
  float v = std::strtof(text, &end);
  if (end == text || !OnlySpaceLeft(end)) return false;
  *out = v;
  return true;
}

bool ScanDouble(const char* text, double* out) {
  char* end = nullptr;
  double v = std::strtod(text, &end);
  if (end == text || !OnlySpaceLeft(end)) return false;
  *out = v;
  return true;
}

// The type letter that a global variable of the given type name takes, or
// 0 for a type name this parser does not know (no check then).
char LetterOfType(const char* typeName) {
  // Names must match exactly, so a declared type such as "unsigned int" gets 0 and its overrides
  // are not type-checked.
  static const struct {
    const char* name;
    char letter;
  } kTypes[] = {{"bool", 'b'},  {"char", 'c'}, {"double", 'd'}, {"float", 'f'},
                {"int", 'i'},   {"long", 'l'}, {"short", 's'}};
  // A name not found among the globals arrives here as null.
  if (typeName == nullptr) return 0;
  for (const auto& t : kTypes)
    if (std::strcmp(t.name, typeName) == 0) return t.letter;
  return 0;
}

const char* KindOfLetter(char letter) {
  // 'b' is named as 16-bit because booleans are scanned in the short range; 'i', 'l' and any other
  // letter fall to the default.
  switch (letter) {
    case 'b':
    case 's':
      return "a 16-bit integer";
    case 'c':
      return "a single character";
    case 'd':
      return "a double";
    case 'f':
      return "a float";
    default:
      return "a 32-bit integer";
  }
}

void Refuse(const char* typeTok, const char* name, const char* value) {
  // Only the prefix is printed; each caller finishes the line with its own reason and std::endl.
  std::cerr << "!! Override \"" << typeTok << ':' << name << ':' << value << "\" refused: ";
}

// Next token of the copy, cut at ':' in place; runs of ':' are one separator.
char* NextToken(char** cursor) {
  // For example, "d::x:1.5" yields "d", "x" and "1.5". The text is cut by writing NULs into it, so
  // it must be a writable copy.
  char* p = *cursor;
  while (*p == ':') ++p;
  if (*p == '\0') {
    *cursor = p;
    return nullptr;
  }
  char* tok = p;
  while (*p != '\0' && *p != ':') ++p;
  // At the end of the text p stays on the NUL, so the next call returns nullptr instead of reading
  // past it.
  if (*p == ':') *p++ = '\0';
  *cursor = p;
  return tok;
}

}  // namespace

// With NumGVs 0 and both arrays null, the destructor's loop does nothing.
BaseStudyClass::BaseStudyClass()
    : GVNames(nullptr), GVTypes(nullptr), ThePVModel(nullptr), NumGVs(0), NumExps(0) {}

BaseStudyClass::~BaseStudyClass() {
  // Each name and each type name is freed on its own; either array may be null.
  for (vulong i = 0; i < NumGVs; i++) {
    if (GVNames != nullptr) delete[] GVNames[i];
    if (GVTypes != nullptr) delete[] GVTypes[i];
  }
  delete[] GVNames;
  delete[] GVTypes;
  for (char* copy : OverrideCopies) delete[] copy;
}

PVModel* BaseStudyClass::GetPVModel(bool) { return ThePVModel; }

void BaseStudyClass::SetGVs(int) { std::cout << "basestudyclass::SetGVs" << std::endl; }

void BaseStudyClass::PrintGlobalValues(int) {}

void* BaseStudyClass::GetGVValue(char*) { return nullptr; }

void BaseStudyClass::OverrideGVValue(char*, void*) {}

vulong BaseStudyClass::GetNumGVs() { return NumGVs; }

vulong BaseStudyClass::GetNumExps() { return NumExps; }

char* BaseStudyClass::GetGVName(int index) {
  // A negative index is refused before the cast, where it would turn into a huge unsigned value.
  if (index < 0 || static_cast<vulong>(index) >= NumGVs || GVNames == nullptr) return nullptr;
  return GVNames[index];
}

char* BaseStudyClass::GetGVType(int index) {
  if (index < 0 || static_cast<vulong>(index) >= NumGVs || GVTypes == nullptr) return nullptr;
  return GVTypes[index];
}

char* BaseStudyClass::GetExpName(int expnum) {
  static char ExpName[128];
  // The + 1 is done in long long, so INT_MAX does not overflow; expnum 0 gives "Experiment 1".
  std::snprintf(ExpName, sizeof ExpName, "Experiment %lld", static_cast<long long>(expnum) + 1);
  return ExpName;
}

void BaseStudyClass::SetGvValue(Float& TheGV, float TheValue) { TheGV.Set(TheValue); }

void BaseStudyClass::SetGvValue(Short& TheGV, short TheValue) { TheGV.Set(TheValue); }

int BaseStudyClass::FindGV(const char* TheGVName) const {
  if (GVNames == nullptr) return -1;
  // The first exact match wins; a null entry is skipped.
  for (vulong i = 0; i < NumGVs; i++)
    if (GVNames[i] != nullptr && std::strcmp(GVNames[i], TheGVName) == 0) return static_cast<int>(i);
  return -1;
}

void BaseStudyClass::overrideGVs(const char* TheOverrideString) {
  if (TheOverrideString == nullptr) return;

  // The copy is stored before parsing because the names handed to OverrideGVValue point into it,
  // even when a later triple is refused.
  char* copy = CopyName(TheOverrideString);
  OverrideCopies.push_back(copy);

  char* cursor = copy;
  for (;;) {
    char* typeTok = NextToken(&cursor);
    if (typeTok == nullptr) return;
    // Only the first character of the type token counts, so "double" reads as 'd'.
    char letter = typeTok[0];
    char* name = NextToken(&cursor);
    char* value = (name == nullptr) ? nullptr : NextToken(&cursor);
    // Triples before a short tail have already been applied; nothing after it is.
    if (name == nullptr || value == nullptr) {
      std::cout << "Not enough double override tokens";
      return;
    }

    // NextToken never returns an empty token, so the letter is never the terminator that strchr
    // would also match.
    if (std::strchr("bcdfils", letter) == nullptr) {
      std::printf("Type %c not recognized\n", letter);
      std::fflush(stdout);
      // The name and value were already taken, so parsing resumes at the next triple.
      continue;
    }

    // A study reads the value as its variable's own type, so a value of
    // another type would be read as the wrong bytes.
    int gv = FindGV(name);
    const char* typeName = (gv >= 0 && GVTypes != nullptr) ? GVTypes[gv] : nullptr;
    char wanted = LetterOfType(typeName);
    // For example, "i:rate:2", where rate is declared float, has wanted 'f' against letter 'i' and
    // is refused.
    if (wanted != 0 && wanted != letter) {
      Refuse(typeTok, name, value);
      std::cerr << name << " is a " << typeName << " global variable, which takes the type letter "
                << wanted << '.' << std::endl;
      continue;
    }

    bool asBool = false;
    char asChar = 0;
    double asDouble = 0.0;
    float asFloat = 0.0f;
    std::int32_t asInt = 0;
    short asShort = 0;
    long scanned = 0;
    void* where = nullptr;
    bool ok = false;
    switch (letter) {
      case 'b':
        // Any nonzero value in the short range is true, so "2" and "-1" both set true.
        ok = ScanInteger(value, SHRT_MIN, SHRT_MAX, &scanned);
        asBool = (scanned != 0);
        where = &asBool;
        break;
      case 'c':
        // Exactly one character is taken; "ab" is refused.
        ok = (value[1] == '\0');
        asChar = value[0];
        where = &asChar;
        break;
      case 'd':
        ok = ScanDouble(value, &asDouble);
        where = &asDouble;
        break;
      case 'f':
        ok = ScanFloat(value, &asFloat);
        where = &asFloat;
        break;
      case 'i':
      case 'l':
        // 'l' is read with the same 32-bit range as 'i', so "3000000000" is refused for both.
        ok = ScanInteger(value, INT32_MIN, INT32_MAX, &scanned);
        asInt = static_cast<std::int32_t>(scanned);
        where = &asInt;
        break;
      case 's':
        ok = ScanInteger(value, SHRT_MIN, SHRT_MAX, &scanned);
        asShort = static_cast<short>(scanned);
        where = &asShort;
        break;
    }
    if (!ok) {
      Refuse(typeTok, name, value);
      std::cerr << value << " does not read as " << KindOfLetter(letter) << '.' << std::endl;
      continue;
    }
    // Float globals of a study are weights and rates.
    if (wanted == 'f' && !(std::isfinite(asFloat) && asFloat >= 0.0f)) {
      Refuse(typeTok, name, value);
      std::cerr << "a float global variable takes a finite value of at least 0." << std::endl;
      continue;
    }
    // where points at a local of this iteration, so OverrideGVValue has to read the value before
    // returning.
    OverrideGVValue(name, where);
  }
}
