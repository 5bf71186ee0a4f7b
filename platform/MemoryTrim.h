#pragma once
// Hands memory freed after big work back to the system. The allocator keeps
// freed blocks for reuse, so after a big document's pass or close the
// program would otherwise stay as large as at its peak.
#include <QByteArray>
#include <QString>
#include <cstddef>

namespace zkl {

// Blocks of a megabyte and more are mapped apart and unmapped when freed
// (copies of a document's text for a pass, a save or an autosave go straight
// back to the system). Left to itself the allocator raises this bound to the
// size of the last big block freed, and the next copies then stay in its
// heaps after they are freed. Set once at start, by the program and by the
// benchmarks that time it as it runs (fresh pages are dear: each costs a
// fault when first written). From then on, such blocks taken with operator
// new (the editing component's text and undo copies) start on a 2 MB
// boundary, so the kernel's 2 MB pages cover them whole.
void MapBigBlocksApart();

// Asks the allocator to put its big blocks on the kernel's 2 MB pages, where
// the kernel gives them on request: one fault then writes 2 MB instead of
// 4 KB. A replace-all over 50 MB writes some 100 MB of fresh undo copies,
// and on a virtual machine each 4 KB fault costs up to 13 us (a third of the
// run). The allocator reads this setting only when the process starts, so
// the first call starts the program again in the same process with it added
// to GLIBC_TUNABLES (argv as given); in that second start the variable is
// put back as it was, for the programs this one starts, and the process
// takes back the name it was started under. Does nothing when
// the user set that tunable, when the kernel gives no such pages, when run
// through the dynamic loader, under a preloaded library (a memory tool) or
// in a sanitized build. Call first thing in main, before any thread.
void AskHugePagesForBigBlocks(char** argv);

// Returns the free pages of every allocator arena to the system; a few
// milliseconds after big work, so call it off the main thread where possible.
void ReturnFreedMemory();

// Gives the whole pages inside [begin, end) back to the system while their
// block stays allocated: for a big buffer read once from front to back, so
// its read part costs nothing while the rest is worked on. The bytes there
// read as zero afterwards; never use it on a buffer another owner reads.
// Returns where the released pages end (`begin` when none was whole).
const char* ReleaseReadPages(const char* begin, const char* end);

// Empties a big buffer whose memory is handed back a megabyte at a time
// first (when it was the buffer's only holder). For work off the window's
// thread: freeing hundreds of megabytes in one go unmaps them in one call,
// which holds the process's memory map for tens of milliseconds, and the
// window's thread waits meanwhile without painting or taking a key.
void ReleaseInSteps(QByteArray& bytes);
void ReleaseInSteps(QString& text);

// Above this many explorer nodes freed at once, returning is worth its cost.
inline constexpr std::size_t kTrimAfterNodes = 2000;
// Above this many bytes of text scanned, returning after the pass is worth it.
inline constexpr long long kTrimAfterBytes = 4LL << 20;

} // namespace zkl
