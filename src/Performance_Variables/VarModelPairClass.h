#ifndef VARMODELPAIRCLASS_H
#define VARMODELPAIRCLASS_H

// A state variable named in a submodel, by names (owned copies).
class VarModelPairClass {
 public:
  char* ModelName;
  char* VarName;

  VarModelPairClass();
  ~VarModelPairClass();
  VarModelPairClass(const VarModelPairClass&) = delete;
  VarModelPairClass& operator=(const VarModelPairClass&) = delete;

  void SetPair(const char* TheVarName, const char* TheModelName);
};

#endif
