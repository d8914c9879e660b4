// Every allocation of the benchmark program is counted, so that a benchmark can say how
// many its loop made: the global operator new of this program counts as it allocates.
#pragma once

namespace bench {

long AllocationCount();

}  // namespace bench
