#include "bench/allocation_count.h"

#include <cstdlib>
#include <new>

namespace {
size_t g_allocations = 0;  // one thread: the benchmarks run one after the other
}  // namespace

void* operator new(std::size_t size) {
  ++g_allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace bench {

size_t AllocationCount() { return g_allocations; }

}  // namespace bench
