#include "platform/MemoryTrim.h"
#include "platform/Sanitized.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#if defined(__linux__)
#include <sys/auxv.h>
#include <sys/mman.h>
#include <sys/prctl.h>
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

namespace {

// Set across the second start: "=" and the variable's old value, or "-"
// when it was not set; and the process's name in the first.
constexpr char kTunablesWere[] = "ZKL_TUNABLES_WERE";
constexpr char kNameWas[] = "ZKL_NAME_WAS";
constexpr char kTunables[] = "GLIBC_TUNABLES";
constexpr char kHugePageTunable[] = "glibc.malloc.hugetlb";

void PutTunablesBack(const char* were)
{
    if (were[0] == '=')
        setenv(kTunables, were + 1, 1);
    else
        unsetenv(kTunables);
    unsetenv(kTunablesWere);
    unsetenv(kNameWas);
}

// "always" or "madvise" chosen: the allocator's request is then heard.
bool KernelGivesHugePages()
{
    std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(in, modes);
    return modes.find("[always]") != std::string::npos || modes.find("[madvise]") != std::string::npos;
}

} // namespace

void AskHugePagesForBigBlocks(char** argv)
{
// A sanitized build keeps the sanitizer's own allocator.
#if defined(__GLIBC__) && defined(__linux__) && !defined(ZKL_SANITIZED)
    if (const char* were = getenv(kTunablesWere)) {
        // The name it was started under (a link's own name), not the file's.
        if (const char* name = getenv(kNameWas))
            prctl(PR_SET_NAME, name);
        PutTunablesBack(were);
        return;
    }
    // Run through the dynamic loader (ld.so zelkora ...): its own file is
    // the loader, which would take the first argument for the program.
    if (getauxval(AT_BASE) == 0)
        return;
    const char* now = getenv(kTunables);
    if ((now && std::strstr(now, kHugePageTunable)) || !KernelGivesHugePages())
        return;
    // A tool that watches the process from a preloaded library (valgrind,
    // heaptrack) would lose it, or watch only its first moment.
    if (const char* preload = getenv("LD_PRELOAD"); preload && *preload)
        return;
    // Started by its own path, not /proc/self/exe, and given back the name
    // it had: ps, pkill and the system monitor know it as before.
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return;
    self[length] = '\0';
    char name[17] = {};
    if (prctl(PR_GET_NAME, name) == 0)
        setenv(kNameWas, name, 1);
    const std::string were = now ? std::string("=") + now : std::string("-");
    std::string asked = now && *now ? std::string(now) + ":" : std::string();
    asked += std::string(kHugePageTunable) + "=1";
    setenv(kTunablesWere, were.c_str(), 1);
    setenv(kTunables, asked.c_str(), 1);
    execv(self, argv);
    // Not started again (the file moved or gone): go on as before.
    PutTunablesBack(were.c_str());
#else
    (void)argv;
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
