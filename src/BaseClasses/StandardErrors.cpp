#include "BaseClasses/StandardErrors.h"

#include <cstdlib>
#include <iostream>

namespace {
void line(const char* text) { std::cerr << text << std::endl; }
}  // namespace

void MemoryAllocationError() {
  std::cout.flush();
  line("Insufficient Memory to allocate dynamic data structures from heap memory");
  line("Exiting program...");
  std::exit(1);
}

void MemoryError() { line("Memory Error"); }

void ErrorEmptyParameter(const char* txt) {
  std::cerr << txt << ": Parameter was an empty reference" << std::endl;
}

void SyncError::WrongDistributionType() {
  std::cerr << "You can only synchronize actions from one type,"
            << "either exponential or instantenous" << std::endl;
}

void SyncError::NoAction() { line(" no Action found in model"); }

void InconsistantState() {
  line("This program has entered into an inconsistant state. Please report this bug.");
}

void UserError() { line("A user error has been detected"); }

void ArrayTypeMismatchError(const char* Name1, const char* Name2) {
  line("Array types for equivalence sharing do not match for state variables: ");
  std::cerr << "  " << Name1 << std::endl << "  " << Name2 << std::endl;
}

void StructTypeMismatchError(const char* Name1, const char* Name2) {
  line("Struct types for equivalence sharing do not match for state variables: ");
  std::cerr << "  " << Name1 << std::endl << "  " << Name2 << std::endl;
}

void InvalidArrayType() { line("ArrayType is not valid"); }

void InvalidStructType() {
  line("ArrayType is invalid for struct element");
  line("preparing to segfault");
  std::abort();
}

void InvalidUnorderedType() { line("ArrayType is invalid for unordered element"); }

void ArrayOutOfBoundsError(const char* TheLocation) {
  std::cerr << "Array out of bounds error at " << TheLocation << std::endl;
}
