#include "allocator.h"

#include <cstdlib> // defines __GLIBC__ on glibc systems

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace orvanel {

void keepLargeBuffersOutOfTheHeap()
{
#if defined(__GLIBC__)
    // glibc's own starting value; setting it at all turns the raising off.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

void releaseFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace orvanel
