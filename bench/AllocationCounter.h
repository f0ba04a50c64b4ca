#pragma once

namespace sixdice {

// Heap allocations through operator new since the program started; linking AllocationCounter.cpp
// into a benchmark counts them.
long AllocationCount();

}  // namespace sixdice
