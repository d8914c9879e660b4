// Every heap allocation of the benchmark program is counted, so that a benchmark can
// report how many its measured code makes (the standard library's other forms of new end
// up in the counted one).
#pragma once

#include <cstddef>

namespace bench {

// Allocations through operator new since the program started.
size_t AllocationCount();

}  // namespace bench
