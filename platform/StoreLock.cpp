#include "platform/StoreLock.h"

#include <cerrno>
#include <cstddef>
#include <mutex>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#ifndef F_OFD_SETLK
#error "open-file-description locks (Linux 3.15+) are needed for the settings store"
#endif

namespace zkl {

namespace {

// SQLite's lock bytes, the same as its Unix layer uses, so that its locks
// and ours guard the same ranges.
constexpr off_t kPendingByte = 0x40000000;
constexpr off_t kReservedByte = kPendingByte + 1;
constexpr off_t kSharedFirst = kPendingByte + 2;
constexpr off_t kSharedSize = 510;

struct LockedFile {
    sqlite3_file base; // our methods
    sqlite3_file* real; // the Unix layer's file, kept right behind this struct
    int lockFd;        // the main database's own locking descriptor, else -1
    int level;
};
constexpr size_t kHeadSize = (sizeof(LockedFile) + 7) & ~size_t(7);

sqlite3_vfs* g_unix = nullptr;
sqlite3_vfs g_vfs;
sqlite3_io_methods g_methods;

LockedFile* Of(sqlite3_file* f) { return reinterpret_cast<LockedFile*>(f); }
sqlite3_file* Real(sqlite3_file* f) { return Of(f)->real; }

// 0 or the errno of the failed request. Never waits: SQLite's busy handler
// decides about waiting.
int SetLock(int fd, short type, off_t start, off_t len)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    fl.l_pid = 0;
    while (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

int LockFailure(int err)
{
    return (err == EAGAIN || err == EACCES) ? SQLITE_BUSY : SQLITE_IOERR_LOCK;
}

// The lock steps of SQLite's Unix layer, on our own descriptor.
int Lock(sqlite3_file* f, int want)
{
    LockedFile* p = Of(f);
    if (p->lockFd < 0)
        return p->real->pMethods->xLock(p->real, want);
    if (p->level >= want)
        return SQLITE_OK;
    const int fd = p->lockFd;
    if (want == SQLITE_LOCK_SHARED) {
        // A read lock on the pending byte first: a writer waiting for its
        // exclusive lock holds that byte and keeps new readers out.
        if (int e = SetLock(fd, F_RDLCK, kPendingByte, 1))
            return LockFailure(e);
        const int e = SetLock(fd, F_RDLCK, kSharedFirst, kSharedSize);
        SetLock(fd, F_UNLCK, kPendingByte, 1);
        if (e)
            return LockFailure(e);
        p->level = SQLITE_LOCK_SHARED;
        return SQLITE_OK;
    }
    if (want == SQLITE_LOCK_RESERVED) {
        if (int e = SetLock(fd, F_WRLCK, kReservedByte, 1))
            return LockFailure(e);
        p->level = SQLITE_LOCK_RESERVED;
        return SQLITE_OK;
    }
    // Exclusive: from reserved through pending, so that no new reader comes
    // in while the present ones finish.
    if (p->level == SQLITE_LOCK_RESERVED) {
        if (int e = SetLock(fd, F_WRLCK, kPendingByte, 1))
            return LockFailure(e);
        p->level = SQLITE_LOCK_PENDING;
    }
    if (int e = SetLock(fd, F_WRLCK, kSharedFirst, kSharedSize))
        return LockFailure(e);
    p->level = SQLITE_LOCK_EXCLUSIVE;
    return SQLITE_OK;
}

int Unlock(sqlite3_file* f, int want)
{
    LockedFile* p = Of(f);
    if (p->lockFd < 0)
        return p->real->pMethods->xUnlock(p->real, want);
    if (p->level <= want)
        return SQLITE_OK;
    const int fd = p->lockFd;
    if (p->level > SQLITE_LOCK_SHARED) {
        if (want == SQLITE_LOCK_SHARED && SetLock(fd, F_RDLCK, kSharedFirst, kSharedSize))
            return SQLITE_IOERR_RDLOCK;
        if (SetLock(fd, F_UNLCK, kPendingByte, 2)) // pending and reserved
            return SQLITE_IOERR_UNLOCK;
        p->level = SQLITE_LOCK_SHARED;
    }
    if (want == SQLITE_LOCK_NONE) {
        if (SetLock(fd, F_UNLCK, 0, 0))
            return SQLITE_IOERR_UNLOCK;
        p->level = SQLITE_LOCK_NONE;
    }
    return SQLITE_OK;
}

int CheckReservedLock(sqlite3_file* f, int* out)
{
    LockedFile* p = Of(f);
    if (p->lockFd < 0)
        return p->real->pMethods->xCheckReservedLock(p->real, out);
    if (p->level > SQLITE_LOCK_SHARED) {
        *out = 1;
        return SQLITE_OK;
    }
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kReservedByte;
    fl.l_len = 1;
    fl.l_pid = 0;
    if (::fcntl(p->lockFd, F_OFD_GETLK, &fl) != 0)
        return SQLITE_IOERR_CHECKRESERVEDLOCK;
    *out = fl.l_type != F_UNLCK;
    return SQLITE_OK;
}

int Close(sqlite3_file* f)
{
    LockedFile* p = Of(f);
    int rc = SQLITE_OK;
    if (p->real->pMethods)
        rc = p->real->pMethods->xClose(p->real);
    if (p->lockFd >= 0)
        ::close(p->lockFd); // releases this description's locks, and only them
    p->lockFd = -1;
    p->level = SQLITE_LOCK_NONE;
    return rc;
}

int FileControl(sqlite3_file* f, int op, void* arg)
{
    LockedFile* p = Of(f);
    if (op == SQLITE_FCNTL_LOCKSTATE && p->lockFd >= 0) {
        *static_cast<int*>(arg) = p->level;
        return SQLITE_OK;
    }
    return p->real->pMethods->xFileControl(p->real, op, arg);
}

int Read(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) { return Real(f)->pMethods->xRead(Real(f), buf, n, off); }
int Write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) { return Real(f)->pMethods->xWrite(Real(f), buf, n, off); }
int Truncate(sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); }
int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }

int Open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags)
{
    LockedFile* p = Of(f);
    p->base.pMethods = nullptr;
    p->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + kHeadSize);
    p->real->pMethods = nullptr;
    p->lockFd = -1;
    p->level = SQLITE_LOCK_NONE;
    int rc = g_unix->xOpen(g_unix, name, p->real, flags, outFlags);
    if (rc != SQLITE_OK)
        return rc;
    if ((flags & SQLITE_OPEN_MAIN_DB) && name) {
        // Write locks need a descriptor open for writing; a read-only store
        // only ever takes read locks.
        int fd = ::open(name, O_RDWR | O_CLOEXEC);
        if (fd < 0)
            fd = ::open(name, O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            p->real->pMethods->xClose(p->real);
            p->real->pMethods = nullptr;
            return SQLITE_CANTOPEN;
        }
        p->lockFd = fd;
    }
    p->base.pMethods = &g_methods;
    return SQLITE_OK;
}

} // namespace

const char* StoreVfsName()
{
    static std::once_flag once;
    static const char* name = nullptr;
    std::call_once(once, [] {
        g_unix = sqlite3_vfs_find("unix");
        if (!g_unix)
            return;
        g_methods = {};
        g_methods.iVersion = 1; // no shared memory, no memory mapping
        g_methods.xClose = Close;
        g_methods.xRead = Read;
        g_methods.xWrite = Write;
        g_methods.xTruncate = Truncate;
        g_methods.xSync = Sync;
        g_methods.xFileSize = FileSize;
        g_methods.xLock = Lock;
        g_methods.xUnlock = Unlock;
        g_methods.xCheckReservedLock = CheckReservedLock;
        g_methods.xFileControl = FileControl;
        g_methods.xSectorSize = SectorSize;
        g_methods.xDeviceCharacteristics = DeviceCharacteristics;

        g_vfs = *g_unix;
        g_vfs.pNext = nullptr;
        g_vfs.zName = "zelkora-ofd";
        g_vfs.szOsFile = int(kHeadSize) + g_unix->szOsFile;
        g_vfs.xOpen = Open;
        if (sqlite3_vfs_register(&g_vfs, 0) == SQLITE_OK)
            name = g_vfs.zName;
    });
    return name;
}

} // namespace zkl
