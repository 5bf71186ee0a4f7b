#pragma once
// The code explorer's background worker: one per main window. The main
// thread asks for a pass (RequestRefresh); the worker takes a copy of the
// active document's text and key through a queued call run on the main
// thread, scans its own copy, and hands the records back queued. Every
// request raises a generation number: a pass whose generation is no longer
// the newest is abandoned at its next line or hit and its result is never
// shown. Neither side ever blocks on the other, so shut-down (StopThread,
// then wait) returns promptly even in the middle of a pass.
#include <QList>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>
#include <QByteArray>
#include <atomic>
#include <functional>
#include <memory>

#include "assist/CodeExplorerQueries.h"
#include "assist/CodeExplorerScan.h"
#include "core/editor/TextSnapshot.h"

namespace zkl {

struct TExplorerView;

// What a pass reads: the active document's key and a number that changes
// with every edit of its text (a new number per edit, never reused). A
// stamp with no number is unknown: its text is always scanned.
struct TExplorerTextStamp {
    QString DocKey;
    quint64 Text = 0;
    bool Known() const { return Text != 0; }
    bool operator==(const TExplorerTextStamp&) const = default;
};

// The text of the active document and its key (DocKey), taken together on
// the main thread; both empty when no document is active. A big document is
// handed over as the editor's UTF-8 bytes (one memcpy on the main thread)
// and decoded by the worker.
struct TExplorerSnapshot {
    QString Text;
    QString DocKey;
    QByteArray Utf8; // used when Text is empty
    // A big document is copied a slice at a time across turns of the main
    // thread (see TTextSnapshot); the pieces become Utf8 on the worker.
    std::shared_ptr<TTextSnapshot> Sliced;
    TTextPieces Pieces;
    // When set, the worker also builds the panel's next refill from the
    // records (see TCodeExplorerPanel::MakeBuilder); it gives up and
    // returns null once `stale` says so.
    using BuildFn = std::function<std::shared_ptr<TExplorerView>(
        const QList<TCodeExplRec>& records, const QString& docFile,
        const std::function<bool()>& stale)>;
    BuildFn Build;
    // The text is the one the tree already shows: no copy was taken and
    // the worker has nothing to scan.
    bool Unchanged = false;
};

class TCodeExplorerThread : public QThread {
    Q_OBJECT
public:
    explicit TCodeExplorerThread(QObject* parent = nullptr);
    // Options are read on the main thread when they are used (fill, draw);
    // the worker keeps no copies, so these two switches are not kept.
    TCodeExplorerThread(bool collapseCats, bool failPaths, QObject* parent = nullptr);
    // Stops the worker and waits for it.
    ~TCodeExplorerThread() override;

    // Raised at shut-down: a pass under way ends at its next line or hit.
    std::atomic<bool> Stop{false};

    // Main thread: where a pass takes its copy of the active document.
    using SnapshotFn = std::function<TExplorerSnapshot()>;
    void SetSnapshotProvider(SnapshotFn provider);
    // Main thread: the stamp of the active document's text, cheap to take.
    // With it a request for a text the tree shows, or one a pass under way
    // already reads, is dropped: keys that move the caret cost no pass.
    using StampFn = std::function<TExplorerTextStamp()>;
    void SetStampProvider(StampFn provider);
    // Main thread: the tree no longer shows what the last pass found (the
    // panel kept its older tree once); the next request scans again.
    void ForgetShown();
    // Main thread: the text and key to scan while no provider is set (both
    // dropped once Stop is raised).
    void CopyActiveDocument(const QString& text, const QString& key);

    // Main thread, inside the provider: a buffer the worker made ready for the
    // copy of the text (its pages already touched, so the copy costs the
    // main thread one memcpy), sized after the last copy; empty when there
    // is none. It lives for one pass only.
    QByteArray TakeSpareBuffer();

    // Main thread: asks for a pass; returns at once and never blocks. With
    // a stamp provider, a request for the text already shown or already
    // being scanned is dropped (checked again once the current event is
    // over: a window being destroyed may still count as the active one).
    void RequestRefresh();
    // Main thread: the active text may have changed, and a pass will be
    // asked for later (typing asks once the keys pause): a pass under way
    // is abandoned, and no copy is taken until that request. Nothing
    // happens when the stamp shows the text did not change.
    void MarkStale();
    // Main thread: tells the worker to end and wakes it; returns at once.
    // The caller then waits (wait()).
    void StopThread();

    // The number of the newest request.
    quint64 Generation() const { return generation_.load(); }
    // Passes started, completed and abandoned so far (for tests and the
    // benchmark).
    int PassesRun() const { return passes_.load(); }
    int PassesCompleted() const { return completed_.load(); }
    int PassesAbandoned() const { return abandoned_.load(); }
    // Requests that reached the worker and found the text already shown.
    int PassesSkipped() const { return skipped_.load(); }

signals:
    // Main thread, after a complete pass that no newer request has made
    // stale: the records and the key of the document scanned.
    void PassCompleted(const QList<zkl::TCodeExplRec>& records, const QString& docFile);
    // Instead of PassCompleted when the snapshot asked for a built refill.
    void ViewReady(std::shared_ptr<zkl::TExplorerView> view);

protected:
    void run() override;

private:
    bool TakeSnapshot(TExplorerSnapshot& snap, quint64& gen);
    // Main thread: copies a slice of a sliced snapshot per turn, then hands
    // it over.
    void ContinueSlicing(std::shared_ptr<TExplorerSnapshot> snap, quint64 gen);
    void HandOver(TExplorerSnapshot snap, quint64 gen);
    void Deliver(quint64 gen, QList<TCodeExplRec> records, const QString& docFile,
                 std::shared_ptr<TExplorerView> view);
    bool Ending() const { return Stop.load() || terminate_.load(); }
    // Main thread: the stamp of the active text; unknown without a provider.
    TExplorerTextStamp CurrentStamp() const;
    // Main thread: the text stamped needs no pass: the newest copy taken
    // (still current) is of it, or none is current and the tree shows it.
    bool Unchanged(const TExplorerTextStamp& stamp) const;
    void Request();

    SnapshotFn provider_;
    StampFn stampProvider_;
    // Main thread only: the stamp and generation of the newest copy taken,
    // and the stamp of the text whose records the tree shows.
    TExplorerTextStamp takenStamp_;
    quint64 takenGen_ = 0;
    TExplorerTextStamp shown_;
    bool recheckQueued_ = false;
    TExplorerSnapshot pushed_;

    QMutex mutex_;
    QWaitCondition wake_;
    bool signaled_ = false;   // the auto-reset event
    bool snapshotReady_ = false;
    TExplorerSnapshot snapshot_;
    quint64 snapshotGen_ = 0;
    QByteArray spare_;        // see TakeSpareBuffer
    qsizetype lastBytes_ = 0; // size of the last copy taken

    std::atomic<bool> terminate_{false};
    std::atomic<quint64> generation_{0};
    std::atomic<int> passes_{0}, completed_{0}, abandoned_{0}, skipped_{0};
};

} // namespace zkl

Q_DECLARE_METATYPE(QList<zkl::TCodeExplRec>)
