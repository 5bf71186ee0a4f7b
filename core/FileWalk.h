#pragma once
// Reading other people's folders safely: the kernel's pseudo file systems
// are never entered, and a file is read only when it is a regular file,
// opened so that no read can block.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <atomic>
#include <sys/types.h>

class QFile;

namespace zkl {

// The mounts of /proc, /sys, /dev and their kind (cgroups, debugfs, ...),
// whose files are not files: reading one may block for ever (/proc/kmsg)
// or never end.
class TPseudoFileSystems {
public:
    TPseudoFileSystems(); // reads the mount table once
    // A folder at `path` on device `dev` belongs to one of them.
    bool Contains(const QByteArray& path, dev_t dev) const;

private:
    QHash<dev_t, bool> devices_;
};

// A path inside a pseudo file system (a single check, for dialogs and callers
// that look at one path).
bool IsOnPseudoFileSystem(const QString& path);

enum class TReadOutcome { Read, Gone, Unreadable, Stopped };
// Reads a regular file whole: opened without blocking and without becoming
// the controlling terminal; anything else (a FIFO, a device, a socket put
// there since the listing) is Unreadable; a vanished file is Gone. Reads
// in pieces and gives up when `cancel` comes on.
TReadOutcome ReadRegularFile(const QString& path, QByteArray& out, const std::atomic<bool>* cancel = nullptr);
// The same file opened for reading in pieces (the caller closes `fd`):
// Read, or Gone or Unreadable as above. `native` is the path's own bytes,
// which may be no UTF-8.
TReadOutcome OpenRegularFile(const QByteArray& native, int& fd);
// The same, opened into `file` (named already) for reading through QFile:
// false for anything but a regular file; a read that would block fails.
bool OpenRegularFile(QFile& file);

} // namespace zkl
