/*
 * Tells file systems made up by the kernel from those that hold stored files, and reads regular
 * files without getting stuck on a pipe or device. TPseudoFileSystems takes the mount table once
 * into a map from device number to a flag; Contains asks that map first and the file system's
 * magic number second. Both the QFile overload and ReadRegularFile get their descriptor from the
 * OpenRegularFile that takes a native path, so its check of the file type holds for both.
 */
#include "core/FileWalk.h"

#include <QFile>
#include <QSet>
#include <cerrno>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace zkl {
namespace {

// tmpfs is not in the list, as it holds ordinary files; one mounted at /dev is caught by its mount
// point instead.
bool IsPseudoType(const QByteArray& type)
{
    static const QSet<QByteArray> types{"proc",     "sysfs",      "devtmpfs",   "devpts",  "cgroup",
                                        "cgroup2",  "debugfs",    "tracefs",    "securityfs", "pstore",
                                        "bpf",      "configfs",   "fusectl",    "mqueue",  "hugetlbfs",
                                        "autofs",   "binfmt_misc", "efivarfs",  "selinuxfs", "rpc_pipefs",
                                        "nsfs",     "devfs"};
    return types.contains(type);
}

// The same by the file system's magic number, where the mount table is not
// readable (no /proc).
bool IsPseudoMagic(long type)
{
    // Some magics have bit 31 set and would be negative in a 32-bit long; unsigned, they match
    // their labels.
    switch (static_cast<unsigned long>(type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case PSTOREFS_MAGIC:
    case BPF_FS_MAGIC:
    case 0x62656570: // configfs
    case 0x19800202: // mqueue
    case BINFMTFS_MAGIC:
    case EFIVARFS_MAGIC:
    case SELINUX_MAGIC:
    case NSFS_MAGIC:
    case 0x65735543: // fusectl
    case HUGETLBFS_MAGIC:
    case AUTOFS_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

} // namespace

TPseudoFileSystems::TPseudoFileSystems()
{
    // "id parent major:minor root mountpoint options ... - type source ..."
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    // Without the table the map stays empty and Contains falls back to statfs.
    if (!table.open(QIODevice::ReadOnly))
        return;
    const QList<QByteArray> lines = table.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> f = line.split(' ');
        // The number of optional fields before the dash varies, so the type is found from the
        // dash: in "36 35 0:22 / /proc rw shared:13 - proc proc rw" the dash is field 7 and the
        // type field 8.
        const qsizetype dash = f.indexOf("-");
        if (f.size() < 5 || dash < 0 || dash + 1 >= f.size())
            continue;
        const QList<QByteArray> mm = f[2].split(':');
        if (mm.size() != 2)
            continue;
        const dev_t dev = makedev(mm[0].toUInt(), mm[1].toUInt());
        const bool pseudo = IsPseudoType(f[dash + 1]) || f[4] == "/dev";
        // One device can be mounted in several places; once any of its lines marks it pseudo,
        // later lines cannot clear that.
        devices_[dev] = devices_.value(dev) || pseudo;
    }
}

bool TPseudoFileSystems::Contains(const QByteArray& path, dev_t dev) const
{
    // /dev holds device nodes whatever is mounted there (a plain tmpfs in
    // a container).
    if (path == "/dev" || path == "/proc" || path == "/sys")
        return true;
    // A device mounted after the table was read is not in the map and is judged by its magic; a
    // failing statfs counts as not pseudo.
    const auto it = devices_.constFind(dev);
    if (it != devices_.constEnd())
        return it.value();
    struct statfs fs {};
    return ::statfs(path.constData(), &fs) == 0 && IsPseudoMagic(long(fs.f_type));
}

bool IsOnPseudoFileSystem(const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    struct stat sb {};
    if (::stat(p.constData(), &sb) != 0)
        return false;
    if (p == "/dev" || p.startsWith("/dev/") || p == "/proc" || p.startsWith("/proc/") || p == "/sys"
        || p.startsWith("/sys/"))
        return true;
    // stat followed symbolic links, so a link from elsewhere into /proc is caught by its device.
    // The mount table is read anew at each call; for many paths, keep one object and ask Contains.
    return TPseudoFileSystems().Contains(p, sb.st_dev);
}

TReadOutcome OpenRegularFile(const QByteArray& native, int& fd)
{
    // O_NONBLOCK lets the open of a pipe without a writer return at once, O_NOCTTY keeps a
    // terminal from becoming the controlling one, and O_CLOEXEC keeps the descriptor out of
    // programs started later.
    fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? TReadOutcome::Gone : TReadOutcome::Unreadable;
    struct stat sb {};
    // The type is asked of the open descriptor, not the path, so a file swapped in between cannot
    // slip past the test.
    if (::fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode)) {
        ::close(fd);
        fd = -1;
        return TReadOutcome::Unreadable;
    }
    return TReadOutcome::Read;
}

bool OpenRegularFile(QFile& file)
{
    int fd = -1;
    if (OpenRegularFile(QFile::encodeName(file.fileName()), fd) != TReadOutcome::Read)
        return false;
    // On success the QFile owns the descriptor and closes it; on failure it is still ours to
    // close.
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return true;
    ::close(fd);
    return false;
}

TReadOutcome ReadRegularFile(const QString& path, QByteArray& out, const std::atomic<bool>* cancel)
{
    out.resize(0); // keeps the buffer a caller reuses
    int fd = -1;
    if (const TReadOutcome opened = OpenRegularFile(QFile::encodeName(path), fd); opened != TReadOutcome::Read)
        return opened;
    struct stat sb {};
    ::fstat(fd, &sb);
    constexpr qsizetype kPiece = 4 << 20; // a cancel is looked at between pieces
    // The spare byte lets the end be seen without growing the buffer: 10000 bytes get 10001, and
    // the second read, with one byte of room, returns 0.
    const qsizetype want = qMax<qsizetype>(qsizetype(sb.st_size) + 1, 4096);
    if (want > out.capacity())
        out = QByteArray(); // a bigger buffer without copying the last file into it
    out.resize(want);
    qsizetype length = 0;
    TReadOutcome outcome = TReadOutcome::Read;
    for (;;) {
        if (cancel && *cancel) {
            outcome = TReadOutcome::Stopped;
            break;
        }
        // A read into no room would return 0 and pass for the end of the file.
        if (length == out.size())
            out.resize(out.size() * 2); // the file grew since
        const ssize_t n = ::read(fd, out.data() + length, size_t(qMin(out.size() - length, kPiece)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            break;
        if (n < 0) { // EAGAIN from a file that would block, or an I/O error
            outcome = TReadOutcome::Unreadable;
            break;
        }
        length += n;
    }
    out.resize(length);
    ::close(fd);
    // A stopped or failed read hands out no partial content.
    if (outcome != TReadOutcome::Read)
        out.resize(0); // the buffer stays for the next file
    return outcome;
}

} // namespace zkl
