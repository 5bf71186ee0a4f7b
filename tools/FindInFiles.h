#pragma once
// Find in files: the hit list's texts, the search of open documents or of a
// folder's files on a worker thread, and the saved list.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <atomic>
#include <functional>

#include "tools/SearchEngine.h"

namespace zkl {

// One hit of the list. The item's text and value are the design's; the
// list opens a hit from Path, Line and Column, never by parsing the text
// (a Linux file name may hold "): ").
struct TFileHit {
    QString Path;     // the file, or the document key of an open document
    int Line = 0;     // 1-based
    qint64 Column = 0; // 1-based; a line may run past 2^31 characters
    int Length = 0;   // the search text's length, whatever a regex matched
    QString Text;     // the item text
    QString Value;    // "(start)length-column"
};

// The item text: path "(" line "): " line text; when that would pass 256
// characters, the line text is cut to 350 pixels by `fit` first.
QString HitItemText(const QString& path, int line, const QString& lineText,
                    const std::function<QString(const QString&, int)>& fit);
QString HitItemValue(qint64 start, int length, qint64 column);
// Reads a value back: start (1 when not a number), length (0), column.
void ParseHitValue(const QString& value, qint64& start, int& length, qint64& column);
// The head of an item text up to the line group's colon, for drawing.
int HitHeadColonIndex(const QString& itemText);

// The saved list: every item text and CR LF, in Windows-1251 ("?" for a
// character outside it).
QByteArray HitListBytes(const QStringList& itemTexts);

// The regular files of a folder whose extension the mask takes ("*.*", or
// a mask without "." takes all). Hidden files are included; FIFOs, devices
// and sockets never; a link to a folder already listed is not entered
// again. Stops when `cancel` comes on.
QStringList ListSearchFiles(const QString& folder, const QString& mask, bool recurse,
                            const std::atomic<bool>* cancel = nullptr, int* unreadableFolders = nullptr);

// What a run could not read, told at its end.
struct TFindInFilesSkipped {
    int Files = 0;
    int Folders = 0;
    // Not 0 when the run stopped at the most hits one run keeps: the
    // number of hits handed on.
    int StoppedAtHits = 0;
    // Files (or open documents) on a line of which the regular expression
    // gave up (too much backtracking): that line was passed over, the rest searched.
    int GaveUpFiles = 0;
};

// The most hits one run keeps (each costs a few hundred bytes in the list).
constexpr int kMaxFindInFilesHits = 100000;

struct TFindInFilesRequest {
    QString SearchText;
    bool RegExp = false, MatchCase = false, WholeWords = false;
    // Either open documents (names and texts) or a folder.
    QStringList DocNames;
    QStringList DocTexts;
    bool InFolder = false;
    QString Folder, Mask;
    bool Recurse = true;
    // Threads that search a folder's files; 0: as many as help.
    int Threads = 0;
    // The most hits kept; 0: kMaxFindInFilesHits.
    int MaxHits = 0;
    // The size of the pieces a file is read in; 0: the usual (tests make
    // it small).
    qsizetype PieceBytes = 0;
};

// The hits of one text, made into items; with a budget, no more hits than
// it holds (each hit taken from it; negative once a hit was refused).
// A line on which a regular expression gives up is passed over and told
// through `gaveUp`.
QVector<TFileHit> HitsOfText(const QString& name, const QString& text, const TSearchPattern& pattern,
                             int searchLength, const std::function<QString(const QString&, int)>& fit,
                             const std::atomic<bool>* cancel = nullptr, std::atomic<qint64>* budget = nullptr,
                             bool* gaveUp = nullptr);

// A hit's line cut to `width` pixels of the application font, ending with
// "..." (the item text of a long line); measured without a widget, so any
// thread may call it, in time proportional to what is kept.
QString FitHitLine(const QString& text, int width);

// Runs a request on a thread of its own. Signals arrive queued on the
// thread that made the worker.
class TFindInFilesWorker : public QObject {
    Q_OBJECT
public:
    explicit TFindInFilesWorker(TFindInFilesRequest request, QObject* parent = nullptr);
    ~TFindInFilesWorker() override;
    void Start();
    void Cancel() { cancel_ = true; }
    bool IsCancelled() const { return cancel_; }
    bool IsRunning() const;
    // Blocks until the thread has ended.
    void Wait();
    // Synchronous run on the calling thread (benchmarks, tests); without
    // `keepHits` the hits only go to `step`. The list holds the first hits
    // in the listed order up to the limit, the same in every run.
    // `searching` gets each document or file as the run waits for its hits.
    static QVector<TFileHit> RunNow(const TFindInFilesRequest& request, const std::atomic<bool>* cancel = nullptr,
                                    const std::function<void(int done, int total, const QVector<TFileHit>&)>& step = {},
                                    TFindInFilesSkipped* skipped = nullptr, bool keepHits = true,
                                    const std::function<void(const QString& file)>& searching = {});
    // What the last run could not read (valid once it has finished).
    TFindInFilesSkipped Skipped() const { return skipped_; }

Q_SIGNALS:
    void listed(int total);
    // The document or file being searched now (a few times a second at most).
    void searchingFile(const QString& file);
    void progress(int done, int total, const QString& file);
    void hitsFound(const QVector<zkl::TFileHit>& hits);
    void finished();

private:
    TFindInFilesRequest request_;
    std::atomic<bool> cancel_{false};
    TFindInFilesSkipped skipped_;
    class QThread* thread_ = nullptr;
};

} // namespace zkl

// Lists of hits grow by moving their bytes, not by copying every string.
Q_DECLARE_TYPEINFO(zkl::TFileHit, Q_RELOCATABLE_TYPE);
Q_DECLARE_METATYPE(zkl::TFileHit)
