#include "assist/MemoryTrim.h"
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zkl {

void ReturnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace zkl
