#ifndef ACTIONMODELPAIRCLASS_H
#define ACTIONMODELPAIRCLASS_H

// An action named in a submodel, by names (owned copies).
class ActionModelPairClass {
 public:
  char* ModelName;
  char* ActionName;

  ActionModelPairClass();
  ~ActionModelPairClass();
  ActionModelPairClass(const ActionModelPairClass&) = delete;
  ActionModelPairClass& operator=(const ActionModelPairClass&) = delete;

  // Replaces both names; a second call keeps only the second pair.
  void SetPair(const char* TheActionName, const char* TheModelName);
};

#endif
