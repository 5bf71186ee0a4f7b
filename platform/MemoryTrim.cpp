#include "platform/MemoryTrim.h"
#include "platform/Sanitized.h"
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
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

// The program's own big blocks (operator new), mapped on 2 MB boundaries.
// The allocator's big blocks are mapped where the kernel puts them: a 4 MB
// block then holds at most one whole 2 MB page and is written 4 KB a fault
// for the rest (a replace-all's undo copies, of every size, took 7,000
// faults a run so). Sanitizers keep their own operator new.
#if defined(__linux__) && !defined(ZKL_SANITIZED)
#define ZKL_BIG_BLOCKS 1
namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kBigBlock = std::size_t(1) << 20;
// Before each block: its mark and its mapping's length. The block starts
// this far into a 2 MB page, so a pointer that does not cannot be one.
constexpr std::size_t kBlockHead = 64;

std::atomic<bool> bigBlocksApart{false};

struct TBlockHead {
    std::uintptr_t Mark;
    std::size_t Length;
};

// A secret of this run (the kernel's random bytes given at start): a block
// of the allocator that happens to start at the same place in a page does
// not carry it.
std::uintptr_t MarkOf(const void* block)
{
    static const std::uintptr_t secret = [] {
        std::uintptr_t s = 0x9e3779b97f4a7c15u;
        if (const auto* random = reinterpret_cast<const unsigned char*>(getauxval(AT_RANDOM)))
            std::memcpy(&s, random + 8, sizeof s); // the first 8 are the stack guard's
        return s;
    }();
    return secret ^ std::uintptr_t(block);
}

void* NewBigBlock(std::size_t size)
{
    static const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    std::size_t length = (size + kBlockHead + page - 1) & ~(page - 1);
    if (length < size)
        return nullptr;
    // A last 2 MB page mostly used is taken whole: only a whole one can be
    // had, and its unused part costs little beside the faults it saves.
    if (const std::size_t tail = length & (kHugePage - 1); tail && kHugePage - tail <= length / 8)
        length += kHugePage - tail;
    void* raw = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const std::uintptr_t from = std::uintptr_t(raw);
    const std::uintptr_t start = (from + kHugePage - 1) & ~(kHugePage - 1);
    if (start > from)
        munmap(raw, start - from);
    if (const std::uintptr_t end = from + length + kHugePage; end > start + length)
        munmap(reinterpret_cast<void*>(start + length), end - start - length);
    // Only the whole 2 MB pages: a last page mostly unused would cost 2 MB
    // (and a part of one cannot be had).
    if (const std::size_t whole = length & ~(kHugePage - 1))
        madvise(reinterpret_cast<void*>(start), whole, MADV_HUGEPAGE);
    auto* head = reinterpret_cast<TBlockHead*>(start);
    void* block = reinterpret_cast<char*>(start) + kBlockHead;
    *head = {MarkOf(block), length};
    return block;
}

bool DeleteBigBlock(void* block)
{
    if ((std::uintptr_t(block) & (kHugePage - 1)) != kBlockHead)
        return false;
    // The same 4 KB page as the block: readable whoever made it.
    auto* head = reinterpret_cast<TBlockHead*>(static_cast<char*>(block) - kBlockHead);
    if (head->Mark != MarkOf(block))
        return false;
    head->Mark = 0;
    munmap(head, head->Length);
    return true;
}

void* NewBlock(std::size_t size)
{
    if (size >= kBigBlock && bigBlocksApart.load(std::memory_order_relaxed))
        if (void* block = NewBigBlock(size))
            return block;
    for (;;) {
        if (void* block = std::malloc(size ? size : 1))
            return block;
        const std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

void DeleteBlock(void* block) noexcept
{
    if (block && !DeleteBigBlock(block))
        std::free(block);
}

} // namespace

void* operator new(std::size_t size)
{
    return NewBlock(size);
}

void* operator new[](std::size_t size)
{
    return NewBlock(size);
}

void operator delete(void* block) noexcept
{
    DeleteBlock(block);
}

void operator delete[](void* block) noexcept
{
    DeleteBlock(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    DeleteBlock(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    DeleteBlock(block);
}
#endif

namespace zkl {

void MapBigBlocksApart()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
#if defined(ZKL_BIG_BLOCKS)
    bigBlocksApart.store(true, std::memory_order_relaxed);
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
