// Growing arrays of pointers kept as a bare array plus a separate count, the way the
// colour ramps hold their keys. The array always has at least `count` entries; it grows
// by one entry per append or insert and never shrinks. The owner frees it with delete[].
#pragma once

#include <cstdint>
#include <new>

namespace velmora::host {

inline constexpr int32_t kPointerArrayDone = 0;
inline constexpr int32_t kPointerArrayNoMemory = 5;

// Puts `pointer` at `position` (at the end when the position is at or past the count,
// at the front when it is negative). 5 when memory runs out: array and count unchanged.
template <typename T>
int32_t InsertPointer(T**& array, int32_t& count, T* pointer, int32_t position) {
  if (count < 0) count = 0;
  if (position < 0) position = 0;
  if (position > count) position = count;
  T** grown = new (std::nothrow) T*[static_cast<size_t>(count) + 1];
  if (!grown) return kPointerArrayNoMemory;
  for (int32_t i = 0; i < position; ++i) grown[i] = array[i];
  grown[position] = pointer;
  for (int32_t i = position; i < count; ++i) grown[i + 1] = array[i];
  delete[] array;
  array = grown;
  ++count;
  return kPointerArrayDone;
}

template <typename T>
int32_t AppendPointer(T**& array, int32_t& count, T* pointer) {
  return InsertPointer(array, count, pointer, count < 0 ? 0 : count);
}

// Closes the gap at `position`; the array keeps its size and the removed pointer is
// not freed. A position outside the array changes nothing.
template <typename T>
int32_t RemovePointer(T** array, int32_t& count, int32_t position) {
  if (!array || position < 0 || position >= count) return kPointerArrayDone;
  for (int32_t i = position; i + 1 < count; ++i) array[i] = array[i + 1];
  --count;
  return kPointerArrayDone;
}

}  // namespace velmora::host
