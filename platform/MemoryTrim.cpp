#include "platform/MemoryTrim.h"
#include <cstddef>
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

void MapBigBlocksApart()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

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
    const std::uintptr_t from = (std::uintptr_t(begin) + page - 1) & ~(page - 1);
    const std::uintptr_t to = std::uintptr_t(end) & ~(page - 1);
    if (to > from && madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED) == 0)
        return begin + (to - std::uintptr_t(begin));
#else
    (void)end;
#endif
    return begin;
}

namespace {

// Below this a free is quick anyway.
constexpr std::size_t kReleaseWorthIt = std::size_t(8) << 20;
constexpr std::size_t kReleaseStep = std::size_t(1) << 20;

void ReleasePagesInSteps(const char* begin, std::size_t size)
{
    if (size < kReleaseWorthIt)
        return;
    const char* end = begin + size;
    for (const char* at = begin; at < end;) {
        const char* stepEnd = end - at > std::ptrdiff_t(kReleaseStep) ? at + kReleaseStep : end;
        const char* released = ReleaseReadPages(at, stepEnd);
        // The last bit before a page boundary is released with the next step.
        at = released > at ? released : stepEnd;
    }
}

} // namespace

void ReleaseInSteps(QByteArray& bytes)
{
    if (bytes.isDetached())
        ReleasePagesInSteps(bytes.constData(), std::size_t(bytes.size()));
    bytes = QByteArray();
}

void ReleaseInSteps(QString& text)
{
    if (text.isDetached())
        ReleasePagesInSteps(reinterpret_cast<const char*>(text.constData()), std::size_t(text.size()) * sizeof(QChar));
    text = QString();
}

} // namespace zkl
