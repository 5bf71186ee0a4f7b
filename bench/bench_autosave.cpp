// Autosave and saving of big modified documents: what a tick and a save
// cost the window's thread (its longest single hold, the text being read a
// slice at a time between events), and how long until the copy or the file
// is complete on disk (encoding and writing happen off the window's thread).
// A tick over the unchanged document reads nothing. The holds at 5, 50 and
// 200 MB show that no turn grows with the document (goal: one 16 ms frame).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <QEvent>
#include <QKeyEvent>

#include <cstdio>
#include <functional>
#include <time.h>

#include "core/editor/SynEdit.h"
#include "app/files/Autosave.h"
#include "app/files/Saving.h"
#include "app/document/DocumentWindow.h"
#include "app/mainwindow/MainWindow.h"
#include "assist/CodeExplorerThread.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "bench/BenchUi.h"

namespace {

struct BigDocument {
    explicit BigDocument(int megabytes = 50)
    {
        qputenv("ZKL_REGISTRY", dir.filePath(QStringLiteral("registry.db")).toLocal8Bit());
        qputenv("ZKL_PROGRAM_DIR", dir.filePath(QStringLiteral("program")).toLocal8Bit());
        zkl::SetMessageHook([](zkl::MsgKind, const QString&, zkl::MsgButtons) { return zkl::MsgAnswer::Ok; });
        path = dir.filePath(QStringLiteral("big.html"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        const QByteArray line = "<tr><td class=\"cell\">строка таблицы с текстом</td><td>12345</td></tr>\n";
        QByteArray chunk;
        while (chunk.size() < (1 << 20))
            chunk += line;
        for (int i = 0; i < megabytes; ++i)
            f.write(chunk);
        f.close();
        main = std::make_unique<zkl::TfmZKLMain>();
        main->FormCreate();
        main->FormShow();
        main->CreateDocWindow(false, path, 0, true);
        window = main->FindDocWindow(path);
        autoSave = zkl::AutoSaveOf(main.get());
        autoSave->Stop();
    }
    ~BigDocument()
    {
        window->seEditor->SetModified(false);
        main.reset();
        zkl::SetMessageHook({});
    }
    void TypeOneKey()
    {
        window->seEditor->SetSelStart(window->seEditor->TextLength() / 2);
        window->seEditor->SetSelText(QStringLiteral("x"));
    }
    // The key's own after-work in the event loop (status, styling, the
    // explorer's request) is done before a measured tick begins: the holds
    // are the tick's and the save's alone (BM_HoldAfterOneKey shows the
    // key's).
    static void Settle()
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<zkl::TfmZKLMain> main;
    zkl::TfmEditor* window = nullptr;
    zkl::TAutoSave* autoSave = nullptr;
};

BigDocument& Doc()
{
    static BigDocument doc;
    return doc;
}

qint64 ThreadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The longest time the window's thread went without coming back to its
// event loop while `work` ran, seen two ways. A 1 ms timer notes each turn
// of the loop it gets (the nested ones of a save included): both the wall
// time (what the user waits, stretched by a loaded machine) and the
// thread's own CPU time of its longest turn; the event loop may put timers
// behind a chain of posted events, so its turns can be longer than the
// work's. A posted event that posts itself again is taken at every turn of
// the loop: the longest gap between two of them is the longest time any
// one piece of work held the thread (the loop spins meanwhile, so this
// probe's own CPU time is no measure).
struct HoldProbe {
    struct Ping : QObject {
        std::function<void()> Arrived;
        bool event(QEvent* e) override
        {
            if (e->type() != QEvent::User)
                return QObject::event(e);
            Arrived();
            return true;
        }
    };
    HoldProbe()
    {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [this] { Turn(); });
        ping.Arrived = [this] {
            const qint64 now = clock.nsecsElapsed();
            longestPing = qMax(longestPing, now - lastPing);
            // ZKL_PING_TRACE=N prints each turn over N ms with its end on
            // the monotonic clock, to find it in `perf record -k CLOCK_MONOTONIC`.
            static const qint64 traceNs = qEnvironmentVariableIntValue("ZKL_PING_TRACE") * qint64(1000000);
            if (traceNs > 0 && now - lastPing > traceNs) {
                timespec t{};
                clock_gettime(CLOCK_MONOTONIC, &t);
                fprintf(stderr, "long turn %.1f ms ending at %ld.%06ld\n", (now - lastPing) / 1e6, long(t.tv_sec), long(t.tv_nsec / 1000));
            }
            lastPing = now;
            if (timer.isActive())
                QCoreApplication::postEvent(&ping, new QEvent(QEvent::User));
        };
    }
    void Start()
    {
        longest = longestCpu = longestPing = 0;
        turns = 0;
        clock.start();
        last = lastPing = 0;
        lastCpu = ThreadCpuNs();
        timer.start();
        QCoreApplication::postEvent(&ping, new QEvent(QEvent::User));
    }
    void Turn()
    {
        const qint64 now = clock.nsecsElapsed();
        const qint64 cpu = ThreadCpuNs();
        longest = qMax(longest, now - last);
        longestCpu = qMax(longestCpu, cpu - lastCpu);
        last = now;
        lastCpu = cpu;
        ++turns;
    }
    void Stop()
    {
        Turn();
        timer.stop();
        QCoreApplication::sendPostedEvents(&ping, QEvent::User);
        longestPing = qMax(longestPing, clock.nsecsElapsed() - lastPing);
    }
    double LongestMs() const { return double(longest) / 1e6; }
    double LongestCpuMs() const { return double(longestCpu) / 1e6; }
    double LongestPingMs() const { return double(longestPing) / 1e6; }

    QTimer timer;
    Ping ping;
    QElapsedTimer clock;
    qint64 last = 0, longest = 0, lastCpu = 0, longestCpu = 0, lastPing = 0, longestPing = 0;
    int turns = 0;
};

// The window thread's longest hold while `run` works after one key typed in
// the middle (the counters: hold_ms, its mean; worst_hold_ms and
// worst_hold_cpu_ms, the worst of all runs; worst_turn_ms, the longest
// single turn of all runs).
void MeasureHold(benchmark::State& state, BigDocument& d, const std::function<void()>& run)
{
    HoldProbe probe;
    double worst = 0, sum = 0, worstCpu = 0, worstPing = 0;
    for (auto _ : state) {
        state.PauseTiming();
        d.autoSave->WaitIdle();
        d.TypeOneKey();
        d.Settle();
        state.ResumeTiming();
        probe.Start();
        run();
        probe.Stop();
        worst = qMax(worst, probe.LongestMs());
        worstCpu = qMax(worstCpu, probe.LongestCpuMs());
        worstPing = qMax(worstPing, probe.LongestPingMs());
        sum += probe.LongestMs();
    }
    state.counters["hold_ms"] = sum / double(state.iterations());
    state.counters["worst_hold_ms"] = worst;
    state.counters["worst_hold_cpu_ms"] = worstCpu;
    state.counters["worst_turn_ms"] = worstPing;
}

// A tick, until its copy is complete on disk.
void AutosaveTickHold(benchmark::State& state, BigDocument& d)
{
    MeasureHold(state, d, [&] {
        d.autoSave->tmAutoSaveTimer();
        while (d.autoSave->Busy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    });
}

// Ctrl+S's save, until the file is written.
void SaveHold(benchmark::State& state, BigDocument& d)
{
    MeasureHold(state, d, [&] {
        zkl::SaveDoc(d.window);
        if (d.window->seEditor->Modified())
            state.SkipWithError("the save failed");
    });
}

// The code explorer takes its own copy of the text a moment after a key
// (BM_EditorBytesAfterOneKey50MB measures it); the holds here are the
// tick's and the save's alone.
void QuietExplorer(BigDocument& d)
{
    if (d.main->CodeExplorerThread)
        d.main->CodeExplorerThread->SetSnapshotProvider([] { return zkl::TExplorerSnapshot{}; });
}

void BM_AutosaveTickHold(benchmark::State& state)
{
    BigDocument d(int(state.range(0)));
    QuietExplorer(d);
    AutosaveTickHold(state, d);
}
BENCHMARK(BM_AutosaveTickHold)->Arg(5)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_SaveHold(benchmark::State& state)
{
    BigDocument d(int(state.range(0)));
    QuietExplorer(d);
    SaveHold(state, d);
}
BENCHMARK(BM_SaveHold)->Arg(5)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The window thread's longest holds from one key typed in the middle until
// `ended` (given the milliseconds since the key) says the work after it is
// over; `prepare` runs before each key, untimed, and `afterKey` right after
// it (counters: worst_hold_ms, worst_hold_cpu_ms and worst_turn_ms, the
// worst of all runs).
void MeasureKeyHolds(benchmark::State& state, BigDocument& d, const std::function<void()>& prepare,
                     const std::function<void()>& afterKey, const std::function<bool(qint64 ms)>& ended)
{
    HoldProbe probe;
    double worst = 0, worstCpu = 0, worstPing = 0;
    for (auto _ : state) {
        state.PauseTiming();
        d.Settle();
        prepare();
        state.ResumeTiming();
        probe.Start();
        d.TypeOneKey();
        afterKey();
        QElapsedTimer t;
        t.start();
        while (!ended(t.elapsed()))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        probe.Stop();
        worst = qMax(worst, probe.LongestMs());
        worstCpu = qMax(worstCpu, probe.LongestCpuMs());
        worstPing = qMax(worstPing, probe.LongestPingMs());
    }
    state.counters["worst_hold_ms"] = worst;
    state.counters["worst_hold_cpu_ms"] = worstCpu;
    state.counters["worst_turn_ms"] = worstPing;
}

// For comparison: the window thread's longest hold in the second after one
// key, with no tick and no save (the editor's and the program's own work
// after a key).
void BM_HoldAfterOneKey(benchmark::State& state)
{
    BigDocument d(int(state.range(0)));
    QuietExplorer(d);
    MeasureKeyHolds(state, d, [] {}, [] {}, [](qint64 ms) { return ms >= 1000; });
}
BENCHMARK(BM_HoldAfterOneKey)->Arg(5)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The same with the code explorer at work: from one key typed in the
// middle until the explorer's pass after it has ended and its tree is in
// (the copy taken in slices, the scan on its thread, its memory handed back
// there). Nothing else is running: the holds are the key's and the pass's.
void BM_HoldWhileExplorerRuns(benchmark::State& state)
{
    BigDocument d(int(state.range(0)));
    d.autoSave->Stop();
    zkl::TCodeExplorerThread* explorer = d.main->CodeExplorerThread;
    if (!explorer) {
        state.SkipWithError("no code explorer");
        return;
    }
    int completed = 0;
    MeasureKeyHolds(
        state, d,
        [&] {
            QElapsedTimer wait;
            wait.start();
            while (explorer->PassesRun() != explorer->PassesCompleted() + explorer->PassesAbandoned()
                   && wait.elapsed() < 60000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            completed = explorer->PassesCompleted();
        },
        [&] {
            // The key's release asks for the explorer's pass, as typing does.
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            QCoreApplication::sendEvent(d.window->seEditor, &release);
        },
        [&](qint64 ms) { return explorer->PassesCompleted() != completed || ms >= 30000; });
}
BENCHMARK(BM_HoldWhileExplorerRuns)->Arg(5)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The tick's own call after one key typed in the middle (the first slice of
// the reading; the rest come in later turns of the event loop).
void BM_AutosaveTickUiThread50MB(benchmark::State& state)
{
    BigDocument& d = Doc();
    for (auto _ : state) {
        state.PauseTiming();
        d.autoSave->WaitIdle();
        d.TypeOneKey();
        state.ResumeTiming();
        d.autoSave->tmAutoSaveTimer();
    }
    d.autoSave->WaitIdle();
}
BENCHMARK(BM_AutosaveTickUiThread50MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// From the tick until the copy is complete on disk and the key records it.
void BM_AutosaveTickUntilCopyComplete50MB(benchmark::State& state)
{
    BigDocument& d = Doc();
    for (auto _ : state) {
        state.PauseTiming();
        d.autoSave->WaitIdle();
        d.TypeOneKey();
        state.ResumeTiming();
        d.autoSave->tmAutoSaveTimer();
        d.autoSave->WaitIdle();
    }
}
BENCHMARK(BM_AutosaveTickUntilCopyComplete50MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// Of the UI thread's part, the copy of the editor's bytes alone: a 50 MB
// copy into fresh memory (its page faults are most of it on some machines).
void BM_EditorBytesAfterOneKey50MB(benchmark::State& state)
{
    BigDocument& d = Doc();
    d.autoSave->WaitIdle();
    for (auto _ : state) {
        state.PauseTiming();
        d.TypeOneKey();
        state.ResumeTiming();
        benchmark::DoNotOptimize(d.window->seEditor->Utf8Bytes());
    }
}
BENCHMARK(BM_EditorBytesAfterOneKey50MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// A tick when nothing changed since the last copy: nothing is read.
void BM_AutosaveTickUnchanged50MB(benchmark::State& state)
{
    BigDocument& d = Doc();
    d.TypeOneKey();
    d.autoSave->tmAutoSaveTimer();
    d.autoSave->WaitIdle();
    for (auto _ : state) {
        d.autoSave->tmAutoSaveTimer();
        d.autoSave->WaitIdle();
    }
}
BENCHMARK(BM_AutosaveTickUnchanged50MB)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return bench::Main(argc, argv);
}
