#ifndef BASESTUDYCLASS_H
#define BASESTUDYCLASS_H

#include <vector>

#include "BaseClasses/GlobalVariables.h"
#include "Platform/FixedWidth.h"

class PVModel;

// Base of a generated study: names the model's global variables, sets them
// per experiment, applies the -O override text and builds the reward model.
class BaseStudyClass {
 protected:
  char** GVNames;        // NumGVs owned names
  char** GVTypes;        // NumGVs owned type names ("float", "short", ...)
  PVModel* ThePVModel;   // deleted by the concrete study
  vulong NumGVs;
  vulong NumExps;

 public:
  BaseStudyClass();
  virtual ~BaseStudyClass();

  virtual PVModel* GetPVModel(bool expandTimeArrays);
  virtual void SetGVs(int expNum);
  virtual void PrintGlobalValues(int expNum);
  virtual void* GetGVValue(char* TheGVName);
  virtual void OverrideGVValue(char* TheGVName, void* TheGVValue);

  vulong GetNumGVs();
  vulong GetNumExps();
  char* GetGVName(int index);
  char* GetGVType(int index);

  // "Experiment <expnum + 1>" in one buffer shared by every call.
  char* GetExpName(int expnum);

  // Colon-separated triples <type letter>:<name>:<value>.
  void overrideGVs(const char* TheOverrideString);

  void SetGvValue(Float& TheGV, float TheValue);
  void SetGvValue(Short& TheGV, short TheValue);

  BaseStudyClass(const BaseStudyClass&) = delete;
  BaseStudyClass& operator=(const BaseStudyClass&) = delete;

 private:
  // Token copies of every override text: the names handed to
  // OverrideGVValue point into them and stay valid as long as the study.
  std::vector<char*> OverrideCopies;

  // Index of a global variable by exact name, or -1.
  int FindGV(const char* TheGVName) const;
};

#endif
