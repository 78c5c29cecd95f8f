#pragma once
// Heap allocations made so far. The global allocation functions are replaced in AllocCounter.cpp,
// which the benchmarks that include this header and the test binary link; a caller reads the count
// before and after the frames it measures.
namespace benchsupport {

long HeapAllocations();        // by every thread of the program
long ThreadHeapAllocations();  // by the calling thread

}  // namespace benchsupport
