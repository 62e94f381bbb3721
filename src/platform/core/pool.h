// Small blocks for what the frame makes and frees all the time: objects, components and their
// small lists. Blocks come in size classes of 16 bytes up to 1 KiB, carved from slabs (4 KiB
// growing to 64 KiB per class, cut from 1 MiB regions) and kept on free lists once freed, so a
// steady game reuses its memory instead of asking the heap (larger blocks go to the heap).
// Slabs are never given back. Main thread only, like
// everything that lives in a world.
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class SmallPool {
 public:
  static void* Allocate(std::size_t size);
  // `size` is the one given to Allocate.
  static void Free(void* p, std::size_t size);
};

// A standard allocator over SmallPool.
template <class T>
struct PoolAllocator {
  using value_type = T;
  PoolAllocator() = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(SmallPool::Allocate(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) { SmallPool::Free(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const PoolAllocator<U>&) const {
    return true;
  }
};

template <class T>
using PoolVector = std::vector<T, PoolAllocator<T>>;

}  // namespace engine
