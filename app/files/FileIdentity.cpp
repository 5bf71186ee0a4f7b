#include "app/files/FileIdentity.h"

#include "app/document/DocumentWindow.h"

#include <QFile>
#include <QHash>
#include <QObject>

#include <sys/stat.h>

namespace zkl {

namespace {

TFileSnapshot FromStat(const struct stat& st)
{
    TFileSnapshot s;
    if (!S_ISREG(st.st_mode))
        return s;
    s.Exists = true;
    s.Device = quint64(st.st_dev);
    s.Inode = quint64(st.st_ino);
    s.Size = qint64(st.st_size);
    s.MtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000LL + qint64(st.st_mtim.tv_nsec);
    s.Links = quint64(st.st_nlink);
    return s;
}

// Kept beside the windows rather than in them: only saving and the watch
// read it.
QHash<const TfmEditor*, TFileSnapshot>& Known()
{
    static QHash<const TfmEditor*, TFileSnapshot> known;
    return known;
}

} // namespace

TFileSnapshot TakeFileSnapshot(const QString& path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return FromStat(st);
}

TFileSnapshot TakeFileSnapshot(const QFile& open)
{
    struct stat st {};
    if (open.handle() < 0 || ::fstat(open.handle(), &st) != 0)
        return {};
    return FromStat(st);
}

std::optional<TFileSnapshot> KnownFileOf(const TfmEditor* window)
{
    const auto it = Known().constFind(window);
    if (it == Known().constEnd())
        return std::nullopt;
    return *it;
}

void SetKnownFile(TfmEditor* window, const TFileSnapshot& file)
{
    if (!window)
        return;
    if (!Known().contains(window))
        QObject::connect(window, &QObject::destroyed, [window] { Known().remove(window); });
    Known().insert(window, file);
}

} // namespace zkl
