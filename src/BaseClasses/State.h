#ifndef STATE_H
#define STATE_H

#include <cstdio>

class BaseModelClass;

// The first 256 primes, 2 to 1619, ascending: the weights of the snapshot hash.
extern const int primes[256];

// Abstract snapshot of one model's local state.
class State {
 public:
  State() = default;
  State(const State&) = delete;

  // Virtual operations, in their fixed slot order.
  virtual int hash();
  virtual int compare(const State& other) const;
  virtual void print() = 0;
  virtual int fwriteState(FILE* f) = 0;
  virtual int freadState(FILE* f) = 0;
  virtual const State& operator=(const State& other) = 0;
  virtual ~State();
  virtual void SetState(const BaseModelClass* model) = 0;
  virtual void GetState(const BaseModelClass* model) = 0;
  virtual void* GetStatePtr() = 0;
};

// Helpers shared by the byte-image snapshots (atomic model and Join).

// Sum over the bytes of (byte as signed 8-bit) * primes[i mod 256], wrapping
// in 32 bits.
int SnapshotHash(const char* bytes, int size);
// Byte comparison as unsigned bytes: 0 when equal, else the sign of the first
// difference.
int SnapshotCompare(const char* a, const char* b, int size);
// Snapshots of two sizes: the first difference over the bytes they share,
// else the shorter one sorts first. Never reads past the shorter one.
int SnapshotCompare(const char* a, int aSize, const char* b, int bSize);
// Assignment of a snapshot's `size` bytes from another snapshot of its kind
// (`from` null when the other is of another kind). One of another kind or
// size fails the standard assertion "size == _localS->size" at file, line.
void SnapshotAssign(char* to, int size, const char* from, int fromSize, const char* file, int line);
// Every byte as a signed number in "%5d", then a newline, on standard output.
void SnapshotPrint(const char* bytes, int size);
// Writes the record: size as a 4-byte host-order integer, then the bytes.
// Returns 1 when anything was written short, else 0.
int SnapshotWrite(FILE* f, const char* bytes, int size);
// Reads a record written by SnapshotWrite into a buffer of `size` bytes.
// Returns 1, leaving the buffer as it was, on a short read or when the
// record's size differs from `size`; else 0.
int SnapshotRead(FILE* f, char* bytes, int size);

#endif
