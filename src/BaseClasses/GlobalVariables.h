#ifndef GLOBALVARIABLES_H
#define GLOBALVARIABLES_H

class BaseStudyClass;

// Wrapper of one global variable of a study. Not copyable: every reader sees
// the one object. Only the study base class sets a value.
template <class T>
class PrimitiveType {
 public:
  PrimitiveType() : mVar(0) {}
  operator T() const { return mVar; }

 protected:
  T mVar;

 private:
  PrimitiveType(const PrimitiveType&);
  PrimitiveType& operator=(const PrimitiveType&);
};

class Float : public PrimitiveType<float> {
 public:
  Float() {}

 private:
  friend class BaseStudyClass;
  void Set(float f) { mVar = f; }
};

class Short : public PrimitiveType<short> {
 public:
  Short() {}

 private:
  friend class BaseStudyClass;
  void Set(short s) { mVar = s; }
};

#endif
