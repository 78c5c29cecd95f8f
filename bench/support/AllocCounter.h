#pragma once
// Heap allocations made by the whole benchmark binary so far. The global allocation functions are
// replaced in AllocCounter.cpp, which every benchmark links; a benchmark reads the count before
// and after the frames it measures.
namespace benchsupport {

long HeapAllocations();

}  // namespace benchsupport
