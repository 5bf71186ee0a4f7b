/*
 * Takes snapshots of files with stat, compares them, turns them into text and back, and keeps for
 * each editor window what the program knows of its file. The setters reach a window's record
 * through FileOf, which creates it on first use and ties its removal to the window's destruction;
 * the getters only look it up, so asking never creates one. SetKnownFile starts a new state: it
 * replaces the known file and drops both the answered question and the unsure mark.
 */
#include "app/files/FileIdentity.h"

#include "app/document/DocumentWindow.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <fcntl.h>
#include <sys/stat.h>

namespace zkl {

namespace {

// A folder, device or pipe leaves the snapshot at its defaults, so callers see it just as they see
// a missing file.
TFileSnapshot FromStat(const struct stat& st)
{
    TFileSnapshot s;
    if (!S_ISREG(st.st_mode))
        return s;
    s.Exists = true;
    s.Device = quint64(st.st_dev);
    s.Inode = quint64(st.st_ino);
    s.Size = qint64(st.st_size);
    // One number for the whole time: 5 s and 20 ns become 5000000020.
    s.MtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000LL + qint64(st.st_mtim.tv_nsec);
    s.Links = quint64(st.st_nlink);
    return s;
}

// The birth of the file at the path, where the file system keeps one.
qint64 BirthOf(int dirFd, const char* path, int flags)
{
#ifdef STATX_BTIME
    struct statx sx {};
    // statx may succeed without knowing the birth, so the returned mask is tested too. Otherwise
    // the result is 0, which SameFile takes as unknown.
    if (::statx(dirFd, path, flags, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
        return qint64(sx.stx_btime.tv_sec) * 1000000000LL + qint64(sx.stx_btime.tv_nsec);
#else
    Q_UNUSED(dirFd);
    Q_UNUSED(path);
    Q_UNUSED(flags);
#endif
    return 0;
}

// Where a path that is a symbolic link leads, "" for any other path.
QString LinkTargetOf(const QString& path)
{
    // Only the last part of the path counts: a plain file inside a linked folder gives "".
    const QFileInfo info(path);
    if (!info.isSymLink())
        return {};
    const QString resolved = info.canonicalFilePath();
    // canonicalFilePath is empty when the target does not exist; the target as the link names it
    // serves then.
    return resolved.isEmpty() ? info.symLinkTarget() : resolved;
}

// Known and Asked are empty until set, which differs from a snapshot of a missing file.
// CopyProblem is autosave's own and outlives SetKnownFile.
struct TDocumentFile {
    std::optional<TFileSnapshot> Known;
    std::optional<TFileSnapshot> Asked;
    QString ReadLinkTarget;
    QString CopyProblem;
    bool Unsure = false;
};

// Kept beside the windows rather than in them: only the file services
// read it.
QHash<const TfmEditor*, TDocumentFile>& Files()
{
    static QHash<const TfmEditor*, TDocumentFile> files;
    return files;
}

TDocumentFile& FileOf(TfmEditor* window)
{
    // Connected only when the record is about to be made, so once per window. Without the removal
    // a later window at the same address would inherit the old record. The pointer serves only as
    // a key there. The returned reference holds until the table next changes.
    if (!Files().contains(window))
        QObject::connect(window, &QObject::destroyed, [window] { Files().remove(window); });
    return Files()[window];
}

} // namespace

TFileSnapshot TakeFileSnapshot(const QString& path)
{
    struct stat st {};
    if (path.isEmpty())
        return {};
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &st) != 0)
        return {};
    TFileSnapshot s = FromStat(st);
    if (s.Exists) {
        // With flags 0 statx follows links as stat does, so the birth belongs to the same file as
        // the other fields.
        s.BirthNs = BirthOf(AT_FDCWD, name.constData(), 0);
        s.LinkTarget = LinkTargetOf(path);
    }
    return s;
}

TFileSnapshot TakeFileSnapshot(const QFile& open)
{
    struct stat st {};
    if (open.handle() < 0 || ::fstat(open.handle(), &st) != 0)
        return {};
    TFileSnapshot s = FromStat(st);
    if (s.Exists) {
#ifdef AT_EMPTY_PATH
        // An empty name with this flag asks about the descriptor itself, so the birth is that of
        // the open file even if its name now leads to another.
        s.BirthNs = BirthOf(open.handle(), "", AT_EMPTY_PATH);
#endif
        s.LinkTarget = LinkTargetOf(open.fileName());
    }
    return s;
}

namespace {
const QString kSnapshotTag = QStringLiteral("file 1 ");
} // namespace

QString FileSnapshotText(const TFileSnapshot& file)
{
    // The link target last: it is the only field that may hold blanks.
    return kSnapshotTag
        + QStringLiteral("%1 %2 %3 %4 %5 %6 %7 ")
              .arg(file.Exists ? 1 : 0)
              .arg(file.Device)
              .arg(file.Inode)
              .arg(file.Size)
              .arg(file.MtimeNs)
              .arg(file.Links)
              .arg(file.BirthNs)
        + file.LinkTarget;
}

std::optional<TFileSnapshot> FileSnapshotFromText(const QString& text)
{
    if (!text.startsWith(kSnapshotTag))
        return std::nullopt;
    const QStringList parts = text.mid(kSnapshotTag.size()).split(u' ');
    // Seven numbers and the link target. For "1 2049 77 120 5000000020 1 0 " split keeps the empty
    // piece after the last blank, so a path that is no link still gives eight parts.
    if (parts.size() < 8)
        return std::nullopt;
    bool ok[7] = {};
    TFileSnapshot s;
    const int exists = parts[0].toInt(&ok[0]);
    s.Device = parts[1].toULongLong(&ok[1]);
    s.Inode = parts[2].toULongLong(&ok[2]);
    s.Size = parts[3].toLongLong(&ok[3]);
    s.MtimeNs = parts[4].toLongLong(&ok[4]);
    s.Links = parts[5].toULongLong(&ok[5]);
    s.BirthNs = parts[6].toLongLong(&ok[6]);
    for (const bool b : ok)
        if (!b)
            return std::nullopt;
    if (exists != 0 && exists != 1)
        return std::nullopt;
    s.Exists = exists == 1;
    // A target with blanks was cut by split: "/a/my" and "file" become "/a/my file" again.
    s.LinkTarget = parts.mid(7).join(u' ');
    return s;
}

bool SameFile(const TFileSnapshot& a, const TFileSnapshot& b)
{
    // A missing file is never the same as another, not even as a second missing one.
    if (!a.Exists || !b.Exists || a.Device != b.Device || a.Inode != b.Inode)
        return false;
    // Births decide alone when both are known: inode 77 born at 100 and again at 200 is two files,
    // while an edit in place keeps the file the same whatever its size.
    if (a.BirthNs != 0 && b.BirthNs != 0)
        return a.BirthNs == b.BirthNs;
    return a.Size == b.Size && a.MtimeNs == b.MtimeNs;
}

std::optional<TFileSnapshot> KnownFileOf(const TfmEditor* window)
{
    const auto it = Files().constFind(window);
    // A record may exist without a known file, as when only SetCopyProblem made it; that gives
    // nothing too.
    return it == Files().constEnd() ? std::nullopt : it->Known;
}

void SetKnownFile(TfmEditor* window, const TFileSnapshot& file)
{
    if (!window)
        return;
    TDocumentFile& f = FileOf(window);
    f.Known = file;
    f.Asked.reset();
    f.ReadLinkTarget = file.LinkTarget;
    f.Unsure = false;
}

void SetKnownFileUnsure(TfmEditor* window)
{
    if (window)
        FileOf(window).Unsure = true;
}

bool KnownFileUnsure(const TfmEditor* window)
{
    const auto it = Files().constFind(window);
    return it != Files().constEnd() && it->Unsure;
}

void NoteAskedFile(TfmEditor* window, const TFileSnapshot& file)
{
    if (window)
        FileOf(window).Asked = file;
}

std::optional<TFileSnapshot> AskedFileOf(const TfmEditor* window)
{
    const auto it = Files().constFind(window);
    if (it == Files().constEnd())
        return std::nullopt;
    return it->Asked ? it->Asked : it->Known;
}

QString ReadLinkTargetOf(const TfmEditor* window)
{
    const auto it = Files().constFind(window);
    return it == Files().constEnd() ? QString() : it->ReadLinkTarget;
}

QString CopyProblemOf(const TfmEditor* window)
{
    const auto it = Files().constFind(window);
    return it == Files().constEnd() ? QString() : it->CopyProblem;
}

void SetCopyProblem(TfmEditor* window, const QString& problem)
{
    if (window)
        FileOf(window).CopyProblem = problem;
}

TfmEditor* DocumentWithFile(const QList<TfmEditor*>& windows, const QString& path, const TfmEditor* except)
{
    if (path.isEmpty())
        return nullptr;
    // Names are compared first: this needs no disk access and also finds a document whose file is
    // gone.
    for (TfmEditor* w : windows)
        if (w != except && !w->FileName.isEmpty() && w->FileName == path)
            return w;
    // Another name of the same file (a linked folder, a hard link): the
    // same device and inode. One stat per open document, as each of a
    // workset's hundreds of files is opened: resolving each name's links
    // cost ten times as much and tells nothing more.
    struct stat file {};
    if (::stat(QFile::encodeName(path).constData(), &file) != 0)
        return nullptr;
    for (TfmEditor* w : windows) {
        if (w == except || w->FileName.isEmpty())
            continue;
        struct stat other {};
        if (::stat(QFile::encodeName(w->FileName).constData(), &other) == 0 && other.st_dev == file.st_dev
            && other.st_ino == file.st_ino)
            return w;
    }
    return nullptr;
}

TDocumentFiles* TDocumentFiles::Instance()
{
    // Never deleted, so it outlasts the windows and stays valid for late calls at exit.
    static TDocumentFiles* files = new TDocumentFiles;
    return files;
}

} // namespace zkl
