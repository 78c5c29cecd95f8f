#pragma once
// Heap allocations made so far. The global allocation functions are replaced in AllocCounter.cpp,
// which the benchmarks that include this header and the test binary link; a caller reads the count
// before and after the frames it measures.
#include <cstddef>

namespace benchsupport {

long HeapAllocations();        // by every thread of the program
long ThreadHeapAllocations();  // by the calling thread

// Called with the size of every allocation while set (null: none); for a benchmark that shows
// where the blocks of a frame come from. It must not allocate itself.
using AllocationHook = void (*)(std::size_t);
void SetAllocationHook(AllocationHook hook);

}  // namespace benchsupport
