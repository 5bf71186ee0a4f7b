/*
 * Hands memory back to the system: freed heap under glibc, pages of an already read range under
 * Linux.
 */
#include "assist/MemoryTrim.h"
#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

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

const char* ReleaseReadPages(const char* begin, const char* end)
{
#if defined(__linux__)
    static const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    // Rounding inwards spares neighbours' bytes on the edge pages: with 4096-byte pages, 5000 to
    // 13000 becomes 8192 to 12288.
    const std::uintptr_t from = (std::uintptr_t(begin) + page - 1) & ~(page - 1);
    const std::uintptr_t to = std::uintptr_t(end) & ~(page - 1);
    if (to > from && madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED) == 0)
        return begin + (to - std::uintptr_t(begin));
#else
    (void)end;
#endif
    return begin;
}

} // namespace zkl
