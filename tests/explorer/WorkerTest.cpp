// The explorer worker: passes on its own copy, stale passes dropped, prompt
// shut-down.
#include <gtest/gtest.h>

#include "QtPrint.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTimer>
#include <cstring>
#include <functional>

#include "assist/CodeExplorerThread.h"

using namespace zkl;

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }

QString BigText(int lines)
{
    QString t;
    t.reserve(lines * 12);
    for (int i = 0; i < lines; ++i)
        t += QStringLiteral("$v = $w;\r\n");
    return t;
}

// Runs the event loop until the predicate holds or the bound passes.
template <class Pred>
bool WaitFor(Pred pred, int ms = 10000)
{
    QDeadlineTimer deadline(ms);
    while (!pred() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return pred();
}
// The first copy is a big text, during whose scan `meanwhile` runs; every
// later copy is a short one. `copies` counts them.
void ProvideBigThenShort(TCodeExplorerThread& t, int& copies, std::function<void()> meanwhile)
{
    t.SetSnapshotProvider([&t, &copies, meanwhile] {
        ++copies;
        if (copies == 1) {
            QTimer::singleShot(0, &t, meanwhile);
            return TExplorerSnapshot{BigText(50000), S("first")};
        }
        return TExplorerSnapshot{S("$late = 1;"), S("second")};
    });
}
} // namespace

TEST(ExplorerWorker, APassScansTheCopyAndHandsTheRecordsBack)
{
    TCodeExplorerThread t;
    QSignalSpy spy(&t, &TCodeExplorerThread::PassCompleted);
    t.SetSnapshotProvider([] { return TExplorerSnapshot{S("var x;\nfunction f() {}\n"), S("/w/a.js")}; });
    t.RequestRefresh();
    ASSERT_TRUE(WaitFor([&] { return spy.count() == 1; }));
    const auto recs = spy.at(0).at(0).value<QList<TCodeExplRec>>();
    ASSERT_EQ(recs.size(), 2);
    EXPECT_EQ(recs[0].Name, S("x"));
    EXPECT_EQ(recs[1].Name, S("f()"));
    EXPECT_EQ(spy.at(0).at(1).toString(), S("/w/a.js"));

    // No active document: an empty pass empties the tree.
    t.SetSnapshotProvider([] { return TExplorerSnapshot{}; });
    t.RequestRefresh();
    ASSERT_TRUE(WaitFor([&] { return spy.count() == 2; }));
    EXPECT_TRUE(spy.at(1).at(0).value<QList<TCodeExplRec>>().isEmpty());
    EXPECT_TRUE(spy.at(1).at(1).toString().isEmpty());
}

TEST(ExplorerWorker, ARequestDuringAPassDropsItsResult)
{
    TCodeExplorerThread t;
    QSignalSpy spy(&t, &TCodeExplorerThread::PassCompleted);
    int copies = 0;
    // The user types on while the first copy is being scanned.
    ProvideBigThenShort(t, copies, [&t] { t.RequestRefresh(); });
    t.RequestRefresh();
    ASSERT_TRUE(WaitFor([&] { return spy.count() >= 1 && t.PassesRun() >= 2; }));
    // Let any late hand-over arrive.
    WaitFor([] { return false; }, 100);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(1).toString(), S("second"));
    const auto recs = spy.at(0).at(0).value<QList<TCodeExplRec>>();
    ASSERT_EQ(recs.size(), 1);
    EXPECT_EQ(recs[0].Name, S("$late"));
    EXPECT_EQ(copies, 2);
}

TEST(ExplorerWorker, TypingDropsAPassUnderWayAndCopiesAgainOnlyWhenAsked)
{
    TCodeExplorerThread t;
    QSignalSpy spy(&t, &TCodeExplorerThread::PassCompleted);
    int copies = 0;
    // A key while the first copy is being scanned.
    ProvideBigThenShort(t, copies, [&t] { t.MarkStale(); });
    t.RequestRefresh();
    ASSERT_TRUE(WaitFor([&] { return t.PassesAbandoned() == 1; }));
    // No copy a key: the worker waits for the request after the keys.
    WaitFor([] { return false; }, 200);
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(spy.count(), 0);
    t.RequestRefresh();
    ASSERT_TRUE(WaitFor([&] { return spy.count() == 1; }));
    EXPECT_EQ(spy.at(0).at(1).toString(), S("second"));
    EXPECT_EQ(copies, 2);
}

TEST(ExplorerWorker, ShutDownDuringAPassReturnsPromptly)
{
    auto* t = new TCodeExplorerThread;
    QSignalSpy spy(t, &TCodeExplorerThread::PassCompleted);
    t->SetSnapshotProvider([] { return TExplorerSnapshot{BigText(400000), S("big")}; });
    t->RequestRefresh();
    ASSERT_TRUE(WaitFor([&] { return t->PassesRun() == 1; }));
    t->Stop = true;
    t->StopThread();
    // A bound that only a hang can exceed: the pass ends at its next line.
    EXPECT_TRUE(t->wait(QDeadlineTimer(5000)));
    EXPECT_EQ(t->PassesCompleted(), 0);
    delete t;
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 0);
}

TEST(ExplorerWorker, ShutDownWhileTheCopyIsAwaitedNeedsNoMainThread)
{
    // The main thread never returns to its event loop here: the worker's
    // queued request for a copy is never served, and the stop must still end
    // it.
    TCodeExplorerThread t;
    t.CopyActiveDocument(S("$a;"), S("doc"));
    t.RequestRefresh();
    QThread::msleep(20);
    t.Stop = true;
    t.CopyActiveDocument(S("$a;"), S("doc"));
    t.RequestRefresh();
    t.StopThread();
    EXPECT_TRUE(t.wait(QDeadlineTimer(5000)));
    EXPECT_EQ(t.PassesRun(), 0);
}

TEST(ExplorerWorker, PushedCopyIsScannedWithoutAProvider)
{
    TCodeExplorerThread t;
    QSignalSpy spy(&t, &TCodeExplorerThread::PassCompleted);
    t.CopyActiveDocument(S("<a href='x.html'>"), S("Документ 1"));
    t.RequestRefresh();
    ASSERT_TRUE(WaitFor([&] { return spy.count() == 1; }));
    const auto recs = spy.at(0).at(0).value<QList<TCodeExplRec>>();
    ASSERT_EQ(recs.size(), 1);
    EXPECT_EQ(recs[0].Category, S("Файлы"));
}

// The copy of a big text costs the main thread only a memcpy: from the
// second pass on the provider finds a buffer of room for the last copy,
// made ready by the worker; what the worker scans is what was copied.
TEST(ExplorerWorker, TheProviderGetsARoomyBufferAfterTheFirstCopy)
{
    TCodeExplorerThread t;
    QSignalSpy spy(&t, &TCodeExplorerThread::PassCompleted);
    const QByteArray text = QByteArray("$first = 1;\n").repeated(20000);
    QList<qsizetype> spareRoom;
    t.SetSnapshotProvider([&] {
        QByteArray spare = t.TakeSpareBuffer();
        spareRoom << (spare.isDetached() ? spare.capacity() : 0);
        EXPECT_TRUE(t.TakeSpareBuffer().isEmpty()); // handed out once
        TExplorerSnapshot snap;
        snap.DocKey = S("/w/big.php");
        if (spare.capacity() >= text.size()) {
            spare.resize(text.size());
            memcpy(spare.data(), text.constData(), size_t(text.size()));
            snap.Utf8 = spare;
        } else {
            snap.Utf8 = text;
        }
        return snap;
    });
    for (int pass = 1; pass <= 2; ++pass) {
        t.RequestRefresh();
        ASSERT_TRUE(WaitFor([&] { return spy.count() == pass; }));
        EXPECT_EQ(spy.at(pass - 1).at(0).value<QList<TCodeExplRec>>().size(), 20000);
    }
    ASSERT_EQ(spareRoom.size(), 2);
    EXPECT_EQ(spareRoom[0], 0);
    EXPECT_GE(spareRoom[1], text.size());
}

// With the stamp of the active text known, a request (or a key) for the text
// the tree shows or a pass already reads costs nothing; an edit, a switch
// or a kept-old tree still bring a pass.
TEST(ExplorerWorker, RequestsForTheTextShownOrBeingScannedStartNoPass)
{
    TCodeExplorerThread t;
    QSignalSpy spy(&t, &TCodeExplorerThread::PassCompleted);
    TExplorerTextStamp stamp{S("a"), 2};
    t.SetStampProvider([&stamp] { return stamp; });
    int copies = 0;
    // Caret keys while the first copy is being scanned: the pass goes on.
    ProvideBigThenShort(t, copies, [&t] {
        t.MarkStale();
        t.RequestRefresh();
    });
    t.RequestRefresh();
    ASSERT_TRUE(WaitFor([&] { return spy.count() == 1; }));
    EXPECT_EQ(spy.at(0).at(1).toString(), S("first"));
    EXPECT_EQ(t.PassesAbandoned(), 0);

    const auto settle = [] { WaitFor([] { return false; }, 150); };
    struct Step {
        const char* what;
        std::function<void()> act;
        int copies; // after the step
        int passes;
    };
    const Step steps[] = {
        {"keys that change nothing",
         [&] {
             for (int i = 0; i < 3; ++i) {
                 t.MarkStale();
                 t.RequestRefresh();
             }
         },
         1, 1},
        {"an edit", [&] { stamp.Text = 3; t.MarkStale(); t.RequestRefresh(); }, 2, 2},
        // A window asking from its destructor while it still counts as active.
        {"the active window goes", [&] { t.RequestRefresh(); stamp = {S("b"), 4}; }, 3, 3},
        // A switch and a switch back before the copy is taken.
        {"a switch and back", [&] { stamp = {S("c"), 5}; t.RequestRefresh(); stamp = {S("b"), 4}; }, 3, 3},
        {"the tree kept its older entries", [&] { t.ForgetShown(); t.RequestRefresh(); }, 4, 4},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        WaitFor([&] { return copies >= s.copies && spy.count() >= s.passes; });
        settle(); // anything more would come meanwhile
        EXPECT_EQ(copies, s.copies);
        EXPECT_EQ(t.PassesRun(), s.passes);
        EXPECT_EQ(spy.count(), s.passes);
    }
    EXPECT_EQ(t.PassesSkipped(), 1);
}
