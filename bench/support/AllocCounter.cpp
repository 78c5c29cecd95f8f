/*
 * Sends the replaced forms of new through one function that counts the request, hands its size to
 * the hook and takes the block from malloc; the delete forms only free, so the counts never go
 * down.
 */
#include "bench/support/AllocCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> g_allocations{0};
thread_local long t_allocations = 0;
std::atomic<benchsupport::AllocationHook> g_hook{nullptr};

// Counts before malloc runs, so a failed request is counted too. A hook that allocated would land
// here again and recurse without end.
void* Count(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  ++t_allocations;
  if (benchsupport::AllocationHook hook = g_hook.load(std::memory_order_relaxed)) hook(n);
  // malloc(0) may return null, which the throwing form would take for a failure, so 0 bytes become
  // 1.
  return std::malloc(n ? n : 1);
}
}  // namespace

long benchsupport::HeapAllocations() { return g_allocations.load(std::memory_order_relaxed); }
long benchsupport::ThreadHeapAllocations() { return t_allocations; }
void benchsupport::SetAllocationHook(AllocationHook hook) { g_hook.store(hook, std::memory_order_relaxed); }

// The counting operators pair malloc with free themselves.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t n) {
  if (void* p = Count(n)) return p;
  throw std::bad_alloc();
}
// Forwards to the single-object form, which counts the array once and throws on failure.
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Count(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Count(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
