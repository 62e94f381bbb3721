/*
 * Routes the global operator new and delete through malloc and free, counting on the way in. The
 * plain and array forms share Allocate, the aligned ones AllocateAligned; both add to a per-thread
 * and a process-wide counter before asking for memory. Deletes leave the counters alone, so they
 * tell how many allocations were requested, not how many are alive. A caller measures a stretch of
 * code by the difference between two readings.
 */
#include "platform/core/heap_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace engine {
namespace {

thread_local std::uint64_t t_allocations = 0;
std::atomic<std::uint64_t> g_allocations{0};

// Nothing here may use operator new, or counting would call itself without end. Relaxed order is
// enough because the total guards no other data.
void Count() {
  ++t_allocations;
  g_allocations.fetch_add(1, std::memory_order_relaxed);
}

void* Allocate(std::size_t size) {
  Count();
  // malloc(0) may return null, which the loop below would take for a lack of memory.
  if (size == 0) size = 1;
  for (;;) {
    if (void* p = std::malloc(size)) return p;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    // The handler is expected to free memory, throw or end the program; if it returns, the
    // allocation is tried again. It is fetched anew each round because a handler may install
    // another.
    handler();
  }
}

void* AllocateAligned(std::size_t size, std::size_t alignment) {
  Count();
  if (alignment < sizeof(void*)) alignment = sizeof(void*);
  // aligned_alloc wants a size that is a multiple of the alignment.
  size = (size + alignment - 1) / alignment * alignment;
  // Rounding up keeps zero at zero (with alignment 16, 40 becomes 48 but 0 stays 0), so an empty
  // request takes one full unit.
  if (size == 0) size = alignment;
  for (;;) {
    if (void* p = std::aligned_alloc(alignment, size)) return p;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

}  // namespace

std::uint64_t HeapCount::ThisThread() {
  return t_allocations;
}

std::uint64_t HeapCount::Total() {
  return g_allocations.load(std::memory_order_relaxed);
}

}  // namespace engine

// The replacements. Every form is given, so that no library default that pairs differently
// (an aligned delete with a plain new, say) is ever mixed with these.
// GCC cannot see that malloc pairs with the free below and warns; the pairing is right.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  return engine::Allocate(size);
}
void* operator new[](std::size_t size) {
  return engine::Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  // Both the missing handler and a handler that gives up end in an exception, which must become
  // null here because the function is noexcept.
  try {
    return engine::Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return engine::Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t al) {
  return engine::AllocateAligned(size, static_cast<std::size_t>(al));
}
void* operator new[](std::size_t size, std::align_val_t al) {
  return engine::AllocateAligned(size, static_cast<std::size_t>(al));
}
void* operator new(std::size_t size, std::align_val_t al, const std::nothrow_t&) noexcept {
  try {
    return engine::AllocateAligned(size, static_cast<std::size_t>(al));
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, std::align_val_t al, const std::nothrow_t&) noexcept {
  try {
    return engine::AllocateAligned(size, static_cast<std::size_t>(al));
  } catch (...) {
    return nullptr;
  }
}

// One free serves all the forms below, since memory from malloc and aligned_alloc is released
// alike; size and alignment are not needed, and null is ignored.
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
// The language calls the nothrow forms itself when a constructor throws inside a nothrow new
// expression.
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(p);
}
#pragma GCC diagnostic pop
