#ifndef STANDARDERRORS_H
#define STANDARDERRORS_H

// The framework's standard error reports; every text goes to standard error.

[[noreturn]] void MemoryAllocationError();
void MemoryError();
void ErrorEmptyParameter(const char* txt);
void InconsistantState();
void UserError();
void ArrayTypeMismatchError(const char* Name1, const char* Name2);
void StructTypeMismatchError(const char* Name1, const char* Name2);
void InvalidArrayType();
[[noreturn]] void InvalidStructType();
void InvalidUnorderedType();
void ArrayOutOfBoundsError(const char* TheLocation);

class SyncError {
 public:
  static void WrongDistributionType();
  static void NoAction();
};

#endif
