#pragma once
// One pass of the code explorer over a text: keyword hits turned into
// records, class bodies rescanned for their members, included files read and
// scanned one level deep. Plain code without threads; the worker thread runs
// it on its own copy of the document.
//
// Coordinates: Line counts from 1; Column is the 1-based character index in
// its line (a TAB counts as one); offsets count from 0 in the lines joined
// with CR LF, whatever the file's own line ends. A class body range in an
// included file is relative to that file.
#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace zkl {

struct TCodeExplRec {
    QString Category;
    QString Name;
    QString Extra;
    QString Keyword;
    QString OwnerClass;
    QString FileName;
    int Line = 0;
    int Column = 0;
    bool operator==(const TCodeExplRec&) const = default;
};

// The group captions.
namespace ExplorerCat {
inline const QString Variables = QStringLiteral("Переменные");
inline const QString Functions = QStringLiteral("Функции");
inline const QString Classes = QStringLiteral("Классы");
inline const QString Addresses = QStringLiteral("Адреса");
inline const QString Files = QStringLiteral("Файлы");
inline const QString Identifiers = QStringLiteral("Идентификаторы");
} // namespace ExplorerCat

// Included files larger than this are not read.
inline constexpr qint64 kMaxIncludedFileSize = 4 * 1024 * 1024;

// Reads an included file for scanning: only a regular file (never a FIFO or
// a device, even one put in its place after a check) of at most `maxSize`
// bytes, as Windows-1251 text. False when it is none of that.
bool ReadIncludedFile(const QString& path, QString& text, qint64 maxSize = kMaxIncludedFileSize);

class TCodeExplorerScan {
public:
    // Polled per line, per hit and between included files; true abandons the
    // pass.
    using CancelFn = std::function<bool()>;
    explicit TCodeExplorerScan(CancelFn cancel = {});

    // The whole pass over a document text and its key (file path, or the
    // caption of an unnamed document). False when it was abandoned; the
    // records are then incomplete and must not be shown.
    bool Run(const QString& text, const QString& docKey);
    // The same over the text as UTF-8 bytes, decoded straight into the
    // scanned form; the bytes are let go as soon as they are decoded.
    bool RunUtf8(QByteArray utf8, const QString& docKey);
    // Lets go of the scanned text and the lookup of a finished pass; the
    // records stay.
    void ReleaseText();
    const QList<TCodeExplRec>& Records() const { return records; }
    QList<TCodeExplRec> TakeRecords() { return std::move(records); }

    // The parts of a pass, for tests: scan the current text for one keyword,
    // with or without the whole-word rule.
    void SetText(const QString& text, const QString& key);
    void SetTextUtf8(QByteArrayView utf8, const QString& key);
    bool ScanKeyword(const QString& keyword, bool wholeWord);
    int FindRecord(const QString& name, const QString& cls, int line, int column) const;

    // The text being scanned, as its lines joined with CR LF.
    const QString& ScanText() const { return joined_; }

private:
    bool CollectHit(const QString& keyword, int line, int column, int offset);
    bool RescanClass(const TCodeExplRec& cls);
    void Begin(const QString& docKey);
    bool ScanAll(const QString& docKey);
    void AddLine(qsizetype start, qsizetype length);
    // With `releaseRead`, the pages of bytes already decoded go back to the
    // system as the decoding goes on (the caller owns the bytes alone).
    void DecodeUtf8(QByteArrayView utf8, const QString& key, bool releaseRead);
    bool Cancelled() const { return cancel_ && cancel_(); }
    static quint64 PositionKey(int line, int column) { return (quint64(quint32(line)) << 32) | quint32(column); }

    CancelFn cancel_;
    QList<TCodeExplRec> records;
    // FindRecord's lookup: the first record at each position, and for every
    // record the next one at the same position (-1: none). Names are
    // compared only among the few records of one position, so a pass keeps
    // no key string per record.
    QHash<quint64, int> firstAt_;
    std::vector<int> nextAt_;
    QString className;
    int rangeStart = 0, rangeEnd = 0;
    QString scanFile;
    QString docFile;
    QString joined_;
    QList<int> lineStarts_; // offset of each line in joined_
    QList<int> lineLengths_;
    bool abandoned_ = false;
};

} // namespace zkl
