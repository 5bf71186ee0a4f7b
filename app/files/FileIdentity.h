#pragma once
// What a document's file was when the program last read or wrote it: its
// device, inode, size and modification time. Another program may write the
// file at any moment; a save compares the file with this first, and the
// watch for outside changes judges its events by it.
#include <QtGlobal>
#include <QString>
#include <optional>

class QFile;

namespace zkl {

class TfmEditor;

struct TFileSnapshot {
    bool Exists = false;
    quint64 Device = 0;
    quint64 Inode = 0;
    qint64 Size = 0;
    qint64 MtimeNs = 0;
    quint64 Links = 0; // not part of the identity: a new link leaves the text as it is
    bool operator==(const TFileSnapshot& o) const
    {
        return Exists == o.Exists && Device == o.Device && Inode == o.Inode && Size == o.Size
            && MtimeNs == o.MtimeNs;
    }
};
// The regular file at the path (a missing file or a special one: Exists false).
TFileSnapshot TakeFileSnapshot(const QString& path);
// The file an open handle reads: taken before its bytes are read, a change
// during the read is a change the program has not seen.
TFileSnapshot TakeFileSnapshot(const QFile& open);

// The file as the window's document last knew it; nothing when the window
// never read or wrote one.
std::optional<TFileSnapshot> KnownFileOf(const TfmEditor* window);
void SetKnownFile(TfmEditor* window, const TFileSnapshot& file);

} // namespace zkl
