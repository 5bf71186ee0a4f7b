#include "assist/CodeExplorerThread.h"

#include "platform/MemoryTrim.h"

#include <QMetaObject>
#include <QTimer>
#include <QThreadPool>
#include <algorithm>
#include <cstring>
#include <utility>

namespace zkl {

TCodeExplorerThread::TCodeExplorerThread(QObject* parent)
    : QThread(parent)
{
    start(QThread::LowPriority);
}

TCodeExplorerThread::TCodeExplorerThread(bool /*collapseCats*/, bool /*failPaths*/, QObject* parent)
    : TCodeExplorerThread(parent)
{
}

TCodeExplorerThread::~TCodeExplorerThread()
{
    StopThread();
    wait();
}

void TCodeExplorerThread::SetSnapshotProvider(SnapshotFn provider)
{
    provider_ = std::move(provider);
}

void TCodeExplorerThread::SetStampProvider(StampFn provider)
{
    stampProvider_ = std::move(provider);
}

TExplorerTextStamp TCodeExplorerThread::CurrentStamp() const
{
    return stampProvider_ && !Stop.load() ? stampProvider_() : TExplorerTextStamp{};
}

bool TCodeExplorerThread::Unchanged(const TExplorerTextStamp& stamp) const
{
    if (!stamp.Known())
        return false;
    // A copy taken before the newest request is stale: what counts then is
    // the tree shown (the request's own copy is checked when taken).
    return takenGen_ == generation_.load() ? stamp == takenStamp_ : stamp == shown_;
}

void TCodeExplorerThread::ForgetShown()
{
    shown_ = {};
    takenStamp_ = {};
}

void TCodeExplorerThread::CopyActiveDocument(const QString& text, const QString& key)
{
    if (Stop.load())
        pushed_ = {};
    else
        pushed_ = {text, key};
}

void TCodeExplorerThread::RequestRefresh()
{
    if (!Unchanged(CurrentStamp())) {
        Request();
        return;
    }
    // A key that changed no text (a caret move) asks for nothing. Looked at
    // again after the current event: a document window asks from its
    // destructor while it may still count as the active one.
    if (recheckQueued_)
        return;
    recheckQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            recheckQueued_ = false;
            if (!Unchanged(CurrentStamp()))
                Request();
        },
        Qt::QueuedConnection);
}

void TCodeExplorerThread::Request()
{
    // The new generation makes any pass under way stale at once.
    generation_.fetch_add(1);
    QMutexLocker lock(&mutex_);
    signaled_ = true;
    wake_.wakeAll();
}

void TCodeExplorerThread::MarkStale()
{
    // Keys that change no text leave the pass under way alone.
    if (Unchanged(CurrentStamp()))
        return;
    generation_.fetch_add(1);
}

void TCodeExplorerThread::StopThread()
{
    terminate_ = true;
    QMutexLocker lock(&mutex_);
    wake_.wakeAll();
}

QByteArray TCodeExplorerThread::TakeSpareBuffer()
{
    QMutexLocker lock(&mutex_);
    return std::exchange(spare_, QByteArray());
}

bool TCodeExplorerThread::TakeSnapshot(TExplorerSnapshot& snap, quint64& gen)
{
    // Fresh memory costs a page fault per page on its first touch: hundreds
    // of milliseconds for a big text. Touched here, off the main thread.
    QByteArray spare;
    if (lastBytes_ > 0) {
        spare.resize(lastBytes_ + lastBytes_ / 16 + 4096);
        memset(spare.data(), 0, size_t(spare.size()));
        spare.resize(0);
    }
    {
        QMutexLocker lock(&mutex_);
        snapshotReady_ = false;
        spare_ = std::move(spare);
    }
    // The copy is taken on the main thread, where the documents live; the
    // call is queued, so a main thread busy shutting down is never waited for.
    QMetaObject::invokeMethod(
        this,
        [this] {
            const quint64 g = generation_.load();
            const TExplorerTextStamp stamp = CurrentStamp();
            takenGen_ = g;
            takenStamp_ = stamp;
            TExplorerSnapshot s;
            if (stamp.Known() && stamp == shown_) {
                // Back on the text the tree shows (a switch and a switch
                // back): nothing to copy or scan.
                s.Unchanged = true;
                HandOver(std::move(s), g);
                return;
            }
            if (!Stop.load())
                s = provider_ ? provider_() : pushed_;
            if (s.Sliced) {
                // A request made while the slices are copied makes the pass
                // stale (the generation is the one of the start), so a
                // window switch meanwhile never shows one document's tree
                // for another.
                ContinueSlicing(std::make_shared<TExplorerSnapshot>(std::move(s)), g);
                return;
            }
            HandOver(std::move(s), g);
        },
        Qt::QueuedConnection);
    QMutexLocker lock(&mutex_);
    while (!snapshotReady_ && !Ending())
        wake_.wait(&mutex_);
    if (!snapshotReady_)
        return false;
    snap = std::move(snapshot_);
    snapshot_ = {};
    gen = snapshotGen_;
    // Not taken by a copy made in one piece: the pieces are joined into it.
    QByteArray joined = std::exchange(spare_, QByteArray());
    lock.unlock();
    if (!snap.Pieces.empty()) {
        // Joined here, off the window's thread, each piece let go once copied.
        snap.Utf8 = std::move(joined);
        snap.Utf8.resize(0);
        snap.Utf8.reserve(PiecesSize(snap.Pieces));
        for (QByteArray& piece : snap.Pieces) {
            snap.Utf8.append(piece);
            piece = QByteArray();
        }
        snap.Pieces.clear();
    }
    if (!snap.Unchanged)
        lastBytes_ = snap.Utf8.size();
    return true;
}

void TCodeExplorerThread::ContinueSlicing(std::shared_ptr<TExplorerSnapshot> snap, quint64 gen)
{
    TTextSnapshot& sliced = *snap->Sliced;
    if (Stop.load() || sliced.Lost()) {
        HandOver(TExplorerSnapshot{}, gen);
        return;
    }
    const qint64 before = sliced.Copied();
    if (!sliced.StepNs(TTextSnapshot::kBesideTypingNs)) {
        // No progress: the memory for the next slice is not ready yet.
        const bool waiting = sliced.Copied() == before;
        QTimer::singleShot(waiting ? 1 : 0, this,
                           [this, snap = std::move(snap), gen]() mutable { ContinueSlicing(std::move(snap), gen); });
        return;
    }
    snap->Pieces = sliced.Take();
    snap->Sliced.reset();
    HandOver(std::move(*snap), gen);
}

void TCodeExplorerThread::HandOver(TExplorerSnapshot snap, quint64 gen)
{
    QMutexLocker lock(&mutex_);
    snapshot_ = std::move(snap);
    snapshotGen_ = gen;
    snapshotReady_ = true;
    wake_.wakeAll();
}

void TCodeExplorerThread::Deliver(quint64 gen, QList<TCodeExplRec> records, const QString& docFile,
                                  std::shared_ptr<TExplorerView> view)
{
    QMetaObject::invokeMethod(
        this,
        [this, gen, records = std::move(records), docFile, view = std::move(view)]() mutable {
            // A request that came after the copy was taken makes this result
            // stale even when the pass had already ended.
            if (Stop.load() || gen != generation_.load()) {
                // A stale refill is a whole tree: freed off the main thread.
                if (view)
                    QThreadPool::globalInstance()->start([view = std::move(view)]() mutable {
                        view.reset();
                        ReturnFreedMemory();
                    });
                return;
            }
            ++completed_;
            // Set before the panel takes it: the panel may keep its older
            // tree and say so (ForgetShown).
            shown_ = takenGen_ == gen ? takenStamp_ : TExplorerTextStamp{};
            if (view)
                emit ViewReady(view);
            else
                emit PassCompleted(records, docFile);
        },
        Qt::QueuedConnection);
}

void TCodeExplorerThread::run()
{
    for (;;) {
        {
            QMutexLocker lock(&mutex_);
            while (!signaled_ && !Ending())
                wake_.wait(&mutex_);
            if (Ending())
                return;
        }
        for (;;) {
            {
                // Reset the event: the requests this pass answers are merged.
                QMutexLocker lock(&mutex_);
                signaled_ = false;
            }
            if (Ending())
                return;
            TExplorerSnapshot snap;
            quint64 gen = 0;
            if (!TakeSnapshot(snap, gen))
                return;
            if (snap.Unchanged) {
                ++skipped_;
                QMutexLocker lock(&mutex_);
                if (!signaled_)
                    break;
                continue;
            }
            ++passes_;
            const auto stale = [this, gen] { return Ending() || generation_.load() != gen; };
            TCodeExplorerScan scan(stale);
            // The bytes are decoded straight into the scanned text and let go;
            // only one full copy of the document lives here at a time.
            const qsizetype scanned = std::max(snap.Text.size() * 2, snap.Utf8.size());
            bool complete = snap.Text.isEmpty() ? scan.RunUtf8(std::move(snap.Utf8), snap.DocKey)
                                                : scan.Run(snap.Text, snap.DocKey);
            ReleaseInSteps(snap.Text);
            ReleaseInSteps(snap.Utf8);
            scan.ReleaseText();
            std::shared_ptr<TExplorerView> view;
            QList<TCodeExplRec> records;
            if (complete && !stale()) {
                records = scan.TakeRecords();
                if (snap.Build) {
                    view = snap.Build(records, snap.DocKey, stale);
                    complete = view != nullptr;
                    // The view keeps its own reference: the records die with
                    // it, off the main thread, before memory is handed back.
                    records = QList<TCodeExplRec>();
                }
            }
            // The builder holds what it took from the panel; it goes here.
            snap.Build = nullptr;
            // The line tables and lookups of a big text are gone now: the
            // allocator would keep their pages for the next pass.
            if (scanned >= kTrimAfterBytes)
                ReturnFreedMemory();
            if (Ending())
                return;
            if (!complete || stale()) {
                ++abandoned_;
                // A fresh copy at once when a pass was asked for meanwhile;
                // made stale by typing alone, the pass waits for its request.
                QMutexLocker lock(&mutex_);
                if (!signaled_)
                    break;
                continue;
            }
            Deliver(gen, std::move(records), snap.DocKey, std::move(view));
            break;
        }
    }
}

} // namespace zkl
