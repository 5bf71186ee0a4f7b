#pragma once
// What the program knows of a document's file, in one place that saving,
// autosave and the watch for outside changes all read: the file as the
// program last read or wrote it (device, inode, size, modification time,
// and where the path led when it was a link), and whether autosave can
// write the document's copy. Another program may write the file at any
// moment; a save compares the file with this first, and the watch judges
// its events by it. Saving tells here when it wrote or read a file; the
// watch and autosave listen, so the save path reads one way down.
#include <QObject>
#include <QString>
#include <QtGlobal>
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
    quint64 Links = 0;  // not part of the identity: a new link leaves the text as it is
    qint64 BirthNs = 0; // when the file was made; 0 where the file system does not say
    // The path is a symbolic link to this file ("" when it is not a link);
    // the other fields are the file it leads to.
    QString LinkTarget;
    bool operator==(const TFileSnapshot& o) const
    {
        return Exists == o.Exists && Device == o.Device && Inode == o.Inode && Size == o.Size
            && MtimeNs == o.MtimeNs && LinkTarget == o.LinkTarget;
    }
};
// The regular file at the path, through a link (a missing file or a
// special one: Exists false).
TFileSnapshot TakeFileSnapshot(const QString& path);
// The file an open handle reads: taken before its bytes are read, a change
// during the read is a change the program has not seen. `path` tells
// whether the name it was opened by is a link.
TFileSnapshot TakeFileSnapshot(const QFile& open);

// The snapshot as one line of text, for the list of autosave copies: a
// copy remembers the file its text was read from. FileSnapshotFromText
// gives nothing for a text that is not one (what earlier versions listed).
QString FileSnapshotText(const TFileSnapshot& file);
std::optional<TFileSnapshot> FileSnapshotFromText(const QString& text);

// One file under two names or at two moments: the same device and inode,
// and the same birth (or, where the file system keeps none, the same size
// and modification time). A freed inode given to a new file is not the
// file that was read.
bool SameFile(const TFileSnapshot& a, const TFileSnapshot& b);

// The file as the window's document last knew it; nothing when the window
// never read or wrote one.
std::optional<TFileSnapshot> KnownFileOf(const TfmEditor* window);
// The program read or wrote the window's file: this is its text's file,
// and where the path led then is where a save may write.
void SetKnownFile(TfmEditor* window, const TFileSnapshot& file);
// The user answered the watch's question about the file as it was then:
// the watch judges later events by it, so it never asks twice about one
// change. A save still compares with the known file: keeping one's text
// is no consent to write over what another program wrote.
void NoteAskedFile(TfmEditor* window, const TFileSnapshot& file);
// The document was brought back from an autosave copy that does not say
// what its file held then: whether another program wrote the file since
// cannot be told, so a save asks. Reading or writing the file ends it.
void SetKnownFileUnsure(TfmEditor* window);
bool KnownFileUnsure(const TfmEditor* window);
// What the watch last asked about, or else the known file.
std::optional<TFileSnapshot> AskedFileOf(const TfmEditor* window);
// Where the path led when the program last read or wrote it ("" when it
// was no link).
QString ReadLinkTargetOf(const TfmEditor* window);

// Why autosave cannot write the document's copy ("" when it can).
QString CopyProblemOf(const TfmEditor* window);
void SetCopyProblem(TfmEditor* window, const QString& problem);

// The open document whose file is the one at `path`, reached by whatever
// path: the same resolved path, or the same device and inode.
TfmEditor* DocumentWithFile(const QList<TfmEditor*>& windows, const QString& path,
                            const TfmEditor* except = nullptr);

// Told each time the program itself wrote a document's file or read it
// again, so the watch takes the file as known and autosave drops what
// the save made old.
class TDocumentFiles : public QObject {
    Q_OBJECT
public:
    static TDocumentFiles* Instance();
signals:
    // `path` now holds a document's text: the document `savedKey` had
    // before the save ("" for a copy saved elsewhere).
    void Written(const QString& path, const QString& savedKey);
    // The document's text was read again from `path` (revert, reload).
    void Read(const QString& path);
};

} // namespace zkl
