// Counts heap allocations: the program replaces the global operator new with one that counts
// every call, per thread and in total. Component and object pools refill from the heap in
// large slabs, so a steady frame that reuses its storage shows no allocations at all. Memory
// that C libraries take with malloc (Box2D's block allocator, the GL driver) is not counted.
#pragma once

#include <cstdint>

namespace engine {

class HeapCount {
 public:
  // operator new calls made on the calling thread so far.
  static std::uint64_t ThisThread();
  // operator new calls made on every thread so far.
  static std::uint64_t Total();
};

}  // namespace engine
