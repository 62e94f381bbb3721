#include "platform/core/pool.h"

#include <algorithm>
#include <new>

namespace engine {
namespace {

class Pool {
 public:
  static constexpr std::size_t kGranule = 16;
  static constexpr std::size_t kMaxSize = 1024;
  static constexpr std::size_t kFirstSlab = 4 * 1024;
  static constexpr std::size_t kMaxSlab = 64 * 1024;
  static constexpr std::size_t kRegion = 1024 * 1024;

  void* Allocate(std::size_t size) {
    if (size > kMaxSize) return ::operator new(size);
    std::size_t cls = (size + kGranule - 1) / kGranule;
    if (cls == 0) cls = 1;
    Bin& bin = bins_[cls];
    if (bin.free) {
      FreeNode* n = bin.free;
      bin.free = n->next;
      return n;
    }
    std::size_t bytes = cls * kGranule;
    if (bin.left < bytes) {
      // A size class's slabs start small and double, so that a class first used late in a
      // game (a dialog, a rare effect) costs a little of the region and no heap call.
      const std::size_t slab = std::max(bin.nextSlab, bytes);
      bin.cursor = TakeFromRegion(slab);
      bin.left = slab;
      bin.nextSlab = std::min(slab * 2, kMaxSlab);
    }
    void* p = bin.cursor;
    bin.cursor += bytes;
    bin.left -= bytes;
    return p;
  }

  void Free(void* p, std::size_t size) {
    if (!p) return;
    if (size > kMaxSize) {
      ::operator delete(p);
      return;
    }
    std::size_t cls = (size + kGranule - 1) / kGranule;
    if (cls == 0) cls = 1;
    auto* n = static_cast<FreeNode*>(p);
    n->next = bins_[cls].free;
    bins_[cls].free = n;
  }

 private:
  struct FreeNode {
    FreeNode* next;
  };
  struct Bin {
    FreeNode* free = nullptr;
    char* cursor = nullptr;
    std::size_t left = 0;
    std::size_t nextSlab = kFirstSlab;
  };

  // Slabs are carved from large regions: the heap is asked once per region, not per slab.
  char* TakeFromRegion(std::size_t bytes) {
    if (regionLeft_ < bytes) {
      region_ = static_cast<char*>(::operator new (kRegion, std::align_val_t{64}));
      regionLeft_ = kRegion;
    }
    char* p = region_;
    region_ += bytes;
    regionLeft_ -= bytes;
    return p;
  }

  Bin bins_[kMaxSize / kGranule + 1];
  char* region_ = nullptr;
  std::size_t regionLeft_ = 0;
};

Pool& ThePool() {
  static Pool* pool = new Pool();  // never freed: blocks may outlive other statics
  return *pool;
}

}  // namespace

void* SmallPool::Allocate(std::size_t size) {
  return ThePool().Allocate(size);
}

void SmallPool::Free(void* p, std::size_t size) {
  ThePool().Free(p, size);
}

}  // namespace engine
