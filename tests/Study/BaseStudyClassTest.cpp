// The study base: experiment names and the -O override text, on a small
// study whose global variables cover every type letter.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "BaseClasses/GlobalVariables.h"
#include "Performance_Variables/PVAllocation.h"
#include "Study/BaseStudyClass.h"

namespace {

Float rate;
Short size;

// Declares seven global variables, one per type word. OverrideGVValue dispatches on the name it
// receives. It records every name pointer in passedNames and any name it does not know in unknown.
class TestStudy : public BaseStudyClass {
 public:
  std::int32_t cnt = 0;
  std::int32_t big = 0;
  bool flag = false;
  char ch = '-';
  double dbl = 0.0;
  std::vector<std::string> unknown;
  std::vector<char*> passedNames;

  TestStudy() {
    // Names and type words are paired by index; the refusal texts below show that a letter is
    // checked against the first letter of the matching type word.
    static const char* names[] = {"rate", "size", "cnt", "big", "flag", "ch", "dbl"};
    static const char* types[] = {"float", "short", "int", "long", "bool", "char", "double"};
    NumGVs = 7;
    NumExps = 1;
    GVNames = new char*[NumGVs];
    GVTypes = new char*[NumGVs];
    for (vulong i = 0; i < NumGVs; i++) {
      GVNames[i] = CopyName(names[i]);
      GVTypes[i] = CopyName(types[i]);
    }
    SetGvValue(rate, 0.25f);
    SetGvValue(size, static_cast<short>(13));
  }

  // value points at the type its letter chose: float for f, short for s, a 32-bit int for both i
  // and l, bool for b, char for c and double for d.
  void OverrideGVValue(char* name, void* value) override {
    passedNames.push_back(name);
    if (std::strcmp(name, "rate") == 0) SetGvValue(rate, *static_cast<float*>(value));
    else if (std::strcmp(name, "size") == 0) SetGvValue(size, *static_cast<short*>(value));
    else if (std::strcmp(name, "cnt") == 0) cnt = *static_cast<std::int32_t*>(value);
    else if (std::strcmp(name, "big") == 0) big = *static_cast<std::int32_t*>(value);
    else if (std::strcmp(name, "flag") == 0) flag = *static_cast<bool*>(value);
    else if (std::strcmp(name, "ch") == 0) ch = *static_cast<char*>(value);
    else if (std::strcmp(name, "dbl") == 0) dbl = *static_cast<double*>(value);
    else unknown.push_back(name);
  }
};

struct Outcome {
  std::string out;
  std::string err;
};

// Captures both streams around one overrideGVs call and flushes the C++ and C buffers first, so
// that nothing printed is lost before capture ends.
Outcome Apply(TestStudy& study, const char* text) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  study.overrideGVs(text);
  std::cout.flush();
  std::cerr.flush();
  std::fflush(stdout);
  Outcome o;
  o.err = testing::internal::GetCapturedStderr();
  o.out = testing::internal::GetCapturedStdout();
  return o;
}

}  // namespace

// GetExpName writes into one shared buffer and numbers from 1, so index 41 gives "Experiment 42",
// and the pointer from the first call now reads that text too.
TEST(BaseStudyClass, ExperimentNameSharesOneBuffer) {
  TestStudy study;
  char* first = study.GetExpName(0);
  EXPECT_STREQ(first, "Experiment 1");
  char* second = study.GetExpName(41);
  EXPECT_EQ(first, second);
  EXPECT_STREQ(first, "Experiment 42");
}

TEST(BaseStudyClass, FieldQueriesAndBaseDefaults) {
  TestStudy study;
  EXPECT_EQ(study.GetNumGVs(), 7u);
  EXPECT_EQ(study.GetNumExps(), 1u);
  EXPECT_STREQ(study.GetGVName(1), "size");
  EXPECT_STREQ(study.GetGVType(0), "float");
  // Indices outside 0 to 6, such as 7 or -1, give null rather than failing.
  EXPECT_EQ(study.GetGVName(7), nullptr);
  EXPECT_EQ(study.GetGVType(-1), nullptr);
  EXPECT_EQ(study.GetPVModel(true), nullptr);
  EXPECT_EQ(study.GetGVValue(const_cast<char*>("rate")), nullptr);
  testing::internal::CaptureStdout();
  // The qualified call reaches the base version, which only prints its own name.
  study.BaseStudyClass::SetGVs(0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "basestudyclass::SetGVs\n");
}

// Texts whose every triple is applied.
TEST(BaseStudyClass, OverrideTextsThatApply) {
  // Each case runs on a fresh study, so a field left at 0.25 or 13 shows that no triple touched
  // it; for example, "s:size:020" is read as octal and gives 16.
  struct Case {
    const char* text;
    float rate;
    short size;
  } cases[] = {
      {"f:rate:0.5", 0.5f, 13},
      {"s:size:020:f:rate:1", 1.0f, 16},  // octal
      {"s:size:0x1F", 0.25f, 31},         // hexadecimal
      {"s:size:-0x10", 0.25f, -16},
      {"short:size:7", 0.25f, 7},         // a whole type word: its first letter counts
      {"s::size:9", 0.25f, 9},            // a run of colons is one separator
      {"::s:size:9::f:rate:2e-1:", 0.2f, 9},
      {"f:rate:  0.75", 0.75f, 13},       // leading blanks, as a scan skips them
      {"f:rate:0", 0.0f, 13},
      {"", 0.25f, 13},
      {":::", 0.25f, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TestStudy study;
    Outcome o = Apply(study, c.text);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(static_cast<float>(rate), c.rate);
    EXPECT_EQ(static_cast<short>(size), c.size);
  }
}

TEST(BaseStudyClass, OverrideEveryTypeLetter) {
  TestStudy study;
  // l also takes a 32-bit value, so -2147483648 fits exactly. The second text runs on the same
  // study, so flag goes from true to false, and "010" as octal gives 8.
  Outcome o = Apply(study, "i:cnt:0x10:l:big:-2147483648:b:flag:0x2:c:ch:z:d:dbl:1e300");
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(study.cnt, 16);
  EXPECT_EQ(study.big, INT32_MIN);
  EXPECT_TRUE(study.flag);
  EXPECT_EQ(study.ch, 'z');
  EXPECT_EQ(study.dbl, 1e300);
  Apply(study, "b:flag:0:i:cnt:010");
  EXPECT_FALSE(study.flag);
  EXPECT_EQ(study.cnt, 8);
}

// The letter b scans a 16-bit integer and passes a bool that is true for
// any value but 0, including those whose low-order byte is 0.
TEST(BaseStudyClass, OverrideLetterBTakesABool) {
  const struct {
    const char* value;
    bool flag;
  } rows[] = {{"256", true},  {"0x100", true}, {"-256", true}, {"512", true}, {"1", true},
              {"-32768", true}, {"0", false},  {"00", false},  {"0x0", false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.value);
    // Running from both starting values shows that the result depends only on the text; one entry
    // in passedNames shows one call per triple.
    for (bool start : {false, true}) {
      TestStudy study;
      study.flag = start;
      std::string text = std::string("b:flag:") + r.value;
      Outcome o = Apply(study, text.c_str());
      EXPECT_EQ(o.out, "");
      EXPECT_EQ(o.err, "");
      EXPECT_EQ(study.flag, r.flag);
      ASSERT_EQ(study.passedNames.size(), 1u);
    }
  }
}

TEST(BaseStudyClass, NullTextDoesNothing) {
  TestStudy study;
  Outcome o = Apply(study, nullptr);
  EXPECT_EQ(o.out, "");
  EXPECT_TRUE(study.passedNames.empty());
}

TEST(BaseStudyClass, UnknownLetterSkipsOnlyItsTriple) {
  TestStudy study;
  // An unknown letter prints one line on standard output and skips only its own triple, so size
  // ends at 8 and rate stays 0.25.
  Outcome o = Apply(study, "x:size:7:s:size:8:q:rate:1");
  EXPECT_EQ(o.out, "Type x not recognized\nType q not recognized\n");
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(static_cast<short>(size), 8);
  EXPECT_EQ(static_cast<float>(rate), 0.25f);
}

TEST(BaseStudyClass, MissingTokensStopTheTextWithoutLineEnd) {
  struct Case {
    const char* text;
    short size;
  } cases[] = {{"f:size", 13}, {"s", 13}, {"s:size:5:f:rate", 5}, {"s:size:5:f:rate::", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TestStudy study;
    Outcome o = Apply(study, c.text);
    EXPECT_EQ(o.out, "Not enough double override tokens");
    EXPECT_EQ(static_cast<short>(size), c.size);
    EXPECT_EQ(static_cast<float>(rate), 0.25f);
  }
}

// Refused triples: one line on standard error naming the triple; the
// variable keeps its value and the text goes on.
TEST(BaseStudyClass, RefusedTriplesKeepTheValueAndGoOn) {
  // Bounds shown here: s takes -32768 to 32767, l takes 32 bits, c takes one character, and f
  // takes a finite value from 0 up to the float range, so 1e39 is refused.
  struct Case {
    const char* text;
    const char* reason;
  } cases[] = {
      {"f:size:7", "size is a short global variable, which takes the type letter s."},
      {"float:size:7", "size is a short global variable, which takes the type letter s."},
      {"s:rate:1", "rate is a float global variable, which takes the type letter f."},
      {"d:rate:1", "rate is a float global variable, which takes the type letter f."},
      {"f:rate:abc", "abc does not read as a float."},
      {"f:rate:0.5x", "0.5x does not read as a float."},
      {"s:size:12abc", "12abc does not read as a 16-bit integer."},
      {"s:size:08", "08 does not read as a 16-bit integer."},  // 8 is no octal digit
      {"s:size:0x", "0x does not read as a 16-bit integer."},
      {"s:size:70000", "70000 does not read as a 16-bit integer."},
      {"s:size:-32769", "-32769 does not read as a 16-bit integer."},
      {"l:big:2147483648", "2147483648 does not read as a 32-bit integer."},
      {"c:ch:zz", "zz does not read as a single character."},
      {"f:rate:-1", "a float global variable takes a finite value of at least 0."},
      {"f:rate:inf", "a float global variable takes a finite value of at least 0."},
      {"f:rate:nan", "a float global variable takes a finite value of at least 0."},
      {"f:rate:1e39", "a float global variable takes a finite value of at least 0."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TestStudy study;
    // The appended triple checks that parsing resumes after a refusal, ending with size at 21.
    std::string text = std::string(c.text) + ":s:size:21";
    Outcome o = Apply(study, text.c_str());
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "!! Override \"" + std::string(c.text) + "\" refused: " + c.reason + "\n");
    EXPECT_EQ(static_cast<float>(rate), 0.25f);
    EXPECT_EQ(study.big, 0);
    EXPECT_EQ(study.ch, '-');
    EXPECT_EQ(static_cast<short>(size), 21);  // the next triple still applies
  }
}

// passedNames keeps the raw pointers from the first text and reads them again after a second call,
// so names given to OverrideGVValue must stay valid after overrideGVs returns.
TEST(BaseStudyClass, UnknownNamesGoToTheStudyAndNamesOutliveTheCall) {
  TestStudy study;
  Apply(study, "f:nosuch:1:s:size:3");
  ASSERT_EQ(study.unknown.size(), 1u);
  EXPECT_EQ(study.unknown[0], "nosuch");
  ASSERT_EQ(study.passedNames.size(), 2u);
  EXPECT_STREQ(study.passedNames[0], "nosuch");
  EXPECT_STREQ(study.passedNames[1], "size");
  Apply(study, "s:size:4");
  EXPECT_STREQ(study.passedNames[0], "nosuch");  // an earlier text's names stay valid
}
