#include "platform/core/pool.h"

#include <new>

namespace engine {
namespace {

class Pool {
 public:
  static constexpr std::size_t kGranule = 16;
  static constexpr std::size_t kMaxSize = 1024;
  static constexpr std::size_t kSlab = 64 * 1024;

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
      bin.cursor = static_cast<char*>(::operator new (kSlab, std::align_val_t{64}));
      bin.left = kSlab;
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
  };
  Bin bins_[kMaxSize / kGranule + 1];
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
