#ifndef UTILITY_H
#define UTILITY_H

#include <cstring>

// Debug level of the whole process; nothing raises it from 0, so the debug
// output guarded by it stays silent.
extern int GlobalDebugLevel;

// Typed copies into and out of untyped state buffers. They are byte copies:
// the buffer needs no alignment and keeps host byte order.
template <class T>
inline void writeMemory(T TheValue, void* TheLocation) {
  std::memcpy(TheLocation, &TheValue, sizeof(T));
}

template <class T>
inline void readMemory2(const void* TheLocation, T* TheValue) {
  std::memcpy(TheValue, TheLocation, sizeof(T));
}

template <class T>
inline void writeArray(const T* TheValue, void* TheLocation, int TheSize) {
  if (TheSize > 0) std::memcpy(TheLocation, TheValue, sizeof(T) * static_cast<size_t>(TheSize));
}

template <class T>
inline void readArray(T* TheValue, const void* TheLocation, int TheSize) {
  if (TheSize > 0) std::memcpy(TheValue, TheLocation, sizeof(T) * static_cast<size_t>(TheSize));
}

#endif
