// One code explorer pass over a 20,000-line PHP document that includes ten
// files, the tree fill from its records and the panel's refill of the tree
// widget (run with QT_QPA_PLATFORM=offscreen where no display is at hand).
// BM_ExplorerSwapIn is what a refill costs the main thread now that the
// worker builds it: the swap of a ready view, with the biggest group open,
// up to about 64,000 records (the pass of a document after a pause in
// typing: the same rows, new places); its times should stay within half a
// frame (8 ms). BM_ExplorerRefillMemory is what a refill of a 50 MB page
// holds: the records per character of the text while the tree is built,
// the shown tree per character, and the memory the allocator keeps free
// after refills (fragmentation; the program hands it back after big work).
// BM_ExplorerKeyCost is what one key costs in the real main window with a
// 50 MB plain text open (ZKL_BENCH_MB sets the size): a caret move (Down,
// Up) beside a typed character, counted as the explorer passes it starts,
// the window thread's CPU and the CPU of the other threads (the worker)
// until the pass it asked for is over (or 4.5 s went by without one).
#include <benchmark/benchmark.h>

#include <time.h>

#include <malloc.h>

#include <QApplication>
#include <QDir>
#include <QTreeWidget>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <thread>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <memory>

#include "app/document/DocumentWindow.h"
#include "app/mainwindow/MainWindow.h"
#include "assist/CodeExplorerPanel.h"
#include "assist/CodeExplorerThread.h"
#include "core/editor/SynEdit.h"
#include "platform/MessageBox.h"
#include "assist/CodeExplorerScan.h"
#include "assist/CodeExplorerTree.h"
#include "platform/MemoryTrim.h"
#include "bench/BenchCorpus.h"

using namespace zkl;

namespace {

QApplication& App();

QString PhpBlock(int n)
{
    return QStringLiteral(
               "class Item%1 extends Base {\r\n"
               "  var $name;\r\n"
               "  var $price = 0;\r\n"
               "  function Item%1($name, $price) {\r\n"
               "    $this->name = $name;\r\n"
               "    $this->price = $price;\r\n"
               "  }\r\n"
               "  function total($count) { return $this->price * $count; }\r\n"
               "}\r\n"
               "$items[%1] = new Item%1('a', %1);\r\n"
               "echo '<a href=\"page%1.php?id=1\">x</a><img src=\"img/p%1.gif\">';\r\n"
               "echo '<input name=\"field%1\" id=\"f%1\">';\r\n"
               "// plain lines without any of the keywords, as most code is\r\n"
               "$sum = $sum + $items[%1]->total(2);\r\n"
               "if ($sum > 100) { print \"big\"; }\r\n"
               "\r\n"
               "function helper%1($a, $b)\r\n"
               "{\r\n"
               "  return $a . $b;\r\n"
               "}\r\n")
        .arg(n);
}

struct Fixture {
    QTemporaryDir dir;
    QString doc;
    QString text;
    explicit Fixture(int totalLines = 20000)
    {
        doc = dir.filePath(QStringLiteral("index.php"));
        for (int i = 0; i < 10; ++i) {
            text += QStringLiteral("include 'lib/inc%1.php';\r\n").arg(i);
            QString inc;
            for (int b = 0; b < 50; ++b)
                inc += PhpBlock(1000 + i * 100 + b);
            QDir(dir.path()).mkpath(QStringLiteral("lib"));
            QFile f(dir.filePath(QStringLiteral("lib/inc%1.php").arg(i)));
            if (f.open(QIODevice::WriteOnly))
                f.write(inc.toLatin1());
        }
        int lines = 10;
        for (int b = 0; lines < totalLines; ++b) {
            text += PhpBlock(b);
            lines += 20;
        }
    }
};

Fixture& TheFixture()
{
    static Fixture f;
    return f;
}

void BM_ExplorerPass(benchmark::State& state)
{
    Fixture& f = TheFixture();
    qsizetype records = 0;
    for (auto _ : state) {
        TCodeExplorerScan scan;
        scan.Run(f.text, f.doc);
        records = scan.Records().size();
        benchmark::DoNotOptimize(records);
    }
    state.counters["records"] = double(records);
}
BENCHMARK(BM_ExplorerPass)->Unit(benchmark::kMillisecond);

void BM_ExplorerTreeFill(benchmark::State& state)
{
    Fixture& f = TheFixture();
    TCodeExplorerScan scan;
    scan.Run(f.text, f.doc);
    const QList<TCodeExplRec> recs = scan.Records();
    TExplorerTree tree;
    for (auto _ : state) {
        tree.Fill(recs, f.doc, true);
        benchmark::DoNotOptimize(tree.TopCount());
    }
}
BENCHMARK(BM_ExplorerTreeFill)->Unit(benchmark::kMillisecond);

// What the main thread does after a pass: the model fill and the widget.
void BM_ExplorerPanelRefill(benchmark::State& state)
{
    App();
    Fixture& f = TheFixture();
    TCodeExplorerScan scan;
    scan.Run(f.text, f.doc);
    const QList<TCodeExplRec> recs = scan.Records();
    QTreeWidget widget;
    TCodeExplorerHost host;
    host.CollapseCats = [] { return true; };
    TCodeExplorerPanel panel(&widget, host);
    for (auto _ : state) {
        panel.FillExplorerTree(recs, f.doc);
        benchmark::DoNotOptimize(widget.topLevelItemCount());
    }
}
BENCHMARK(BM_ExplorerPanelRefill)->Unit(benchmark::kMillisecond);

QApplication& App()
{
    static int argc = 1;
    static char name[] = "bench_explorer";
    static char* argv[] = {name, nullptr};
    static QApplication* app = qobject_cast<QApplication*>(qApp) ? nullptr : new QApplication(argc, argv);
    return app ? *app : *qobject_cast<QApplication*>(qApp);
}

// The main thread's part of a refill built on the worker, by document size.
void BM_ExplorerSwapIn(benchmark::State& state)
{
    App();
    Fixture f(int(state.range(0)));
    TCodeExplorerScan scan;
    scan.Run(f.text, f.doc);
    const QList<TCodeExplRec> recs = scan.Records();
    QTreeWidget widget;
    widget.resize(300, 600);
    widget.show();
    TCodeExplorerHost host;
    host.CollapseCats = [] { return true; };
    TCodeExplorerPanel panel(&widget, host);
    panel.FillExplorerTree(recs, f.doc);
    // The biggest group open, as a user who looks through it has it.
    QTreeWidgetItem* biggest = nullptr;
    for (int i = 0; i < widget.topLevelItemCount(); ++i)
        if (!biggest || widget.topLevelItem(i)->childCount() > biggest->childCount())
            biggest = widget.topLevelItem(i);
    const int rows = biggest ? biggest->childCount() : 0;
    if (biggest)
        biggest->setExpanded(true);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        // Built on another thread as the worker does, with the last refill's
        // leftovers freed first, so only the main thread's part is timed.
        QThreadPool::globalInstance()->waitForDone();
        std::shared_ptr<TExplorerView> view;
        std::thread worker([&, build = panel.MakeBuilder()] { view = build(recs, f.doc, {}); });
        worker.join();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        panel.SwapIn(std::move(view));
        // The layout and drawing the swap leads to.
        QCoreApplication::processEvents();
    }
    state.counters["records"] = double(recs.size());
    state.counters["open_rows"] = double(rows);
}
BENCHMARK(BM_ExplorerSwapIn)->Arg(5000)->Arg(10000)->Arg(20000)->Arg(25000)->Arg(25620)
    ->Unit(benchmark::kMillisecond);

// What the main thread spends to start a pass (the builder's copy of the
// expanded states; the text is the editor's bytes, one memcpy elsewhere).
void BM_ExplorerSnapshot(benchmark::State& state)
{
    App();
    Fixture f(int(state.range(0)));
    TCodeExplorerScan scan;
    scan.Run(f.text, f.doc);
    QTreeWidget widget;
    TCodeExplorerHost host;
    host.CollapseCats = [] { return true; };
    TCodeExplorerPanel panel(&widget, host);
    panel.FillExplorerTree(scan.Records(), f.doc);
    for (auto _ : state)
        benchmark::DoNotOptimize(panel.MakeBuilder());
    state.counters["records"] = double(scan.Records().size());
}
BENCHMARK(BM_ExplorerSnapshot)->Arg(5000)->Arg(25000)->Unit(benchmark::kMillisecond);

double ResidentMiB()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096 / 1048576 : 0;
}
double HeapInUse() { return double(mallinfo2().uordblks); }

void BM_ExplorerRefillMemory(benchmark::State& state)
{
    App();
    const QByteArray& text = bench::RealText(bench::Languages().front(), qsizetype(state.range(0)) << 20);
    const QString doc = QStringLiteral("/w/page.html");
    QTreeWidget widget;
    widget.resize(300, 600);
    widget.show();
    TCodeExplorerHost host;
    host.CollapseCats = [] { return false; }; // every group open, as shown
    TCodeExplorerPanel panel(&widget, host);
    QCoreApplication::processEvents();
    ReturnFreedMemory();
    // Without a tree: what a refill adds is measured from here.
    const double heapStart = HeapInUse(), rssStart = ResidentMiB();
    double recordsPerChar = 0, treePerChar = 0, retained = 0, records = 0;
    for (auto _ : state) {
        // The worker's steps: its own copy of the bytes, the pass, the build.
        const double before = HeapInUse();
        QByteArray copy = text;
        copy.detach();
        TCodeExplorerScan scan;
        scan.RunUtf8(std::move(copy), doc);
        scan.ReleaseText();
        QList<TCodeExplRec> recs = scan.TakeRecords();
        records = double(recs.size());
        recordsPerChar = (HeapInUse() - before) / double(text.size());
        auto view = panel.MakeBuilder()(recs, doc, {});
        recs = QList<TCodeExplRec>();
        panel.SwapIn(std::move(view));
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        ReturnFreedMemory();
        const double heapGrowth = HeapInUse() - heapStart;
        treePerChar = heapGrowth / double(text.size());
        // Resident beyond what live blocks explain: what the allocator kept.
        retained = ResidentMiB() - rssStart - heapGrowth / 1048576;
    }
    state.counters["records"] = records;
    state.counters["record_bytes_per_char"] = recordsPerChar;
    state.counters["tree_bytes_per_char"] = treePerChar;
    state.counters["retained_MiB"] = retained;
}
BENCHMARK(BM_ExplorerRefillMemory)->Arg(5)->Arg(50)->Iterations(3)->Unit(benchmark::kMillisecond);

double CpuMs(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Program {
    Program()
    {
        App();
        QDir().mkpath(dir.filePath(QStringLiteral("program")));
        qputenv("ZKL_REGISTRY", dir.filePath(QStringLiteral("registry.db")).toLocal8Bit());
        qputenv("ZKL_PROGRAM_DIR", dir.filePath(QStringLiteral("program")).toLocal8Bit());
        SetMessageHook([](MsgKind, const QString&, MsgButtons) { return MsgAnswer::No; });
        main = std::make_unique<TfmZKLMain>();
        main->FormCreate();
        main->FormShow();
        const int mb = qEnvironmentVariableIntValue("ZKL_BENCH_MB");
        const qsizetype bytes = qsizetype(mb > 0 ? mb : 50) << 20;
        const QString file = dir.filePath(QStringLiteral("big.txt"));
        QFile f(file);
        if (f.open(QIODevice::WriteOnly)) {
            QByteArray text;
            text.reserve(bytes + 100);
            for (int n = 0; text.size() < bytes; ++n)
                text += QStringLiteral("Строка обычного текста номер %1, без разметки и без кода.\n").arg(n).toUtf8();
            f.write(text);
        }
        f.close();
        main->CreateDocWindow(false, file, 0, true);
        editor = main->ActiveDocWindow()->seEditor;
        thread = main->CodeExplorerThread;
        editor->SetCaretXY(1, 1000);
        // The passes of the opening are over before anything is counted.
        QElapsedTimer t;
        t.start();
        while (thread->PassesCompleted() == 0 && t.elapsed() < 60000)
            Turn();
        Pump(1000);
    }
    // The event loop for about 50 ms, asleep while nothing comes (so the
    // window thread's CPU is its work, not the wait).
    static void Turn()
    {
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
    }
    static void Pump(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            Turn();
    }
    void Key(int key, const QString& text = {})
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(editor, &press);
        QApplication::sendEvent(editor, &release);
    }
    QTemporaryDir dir;
    std::unique_ptr<TfmZKLMain> main;
    TSynEdit* editor = nullptr;
    TCodeExplorerThread* thread = nullptr;
};

std::unique_ptr<Program> g_program;

// Arg 0: a caret move (Down and Up in turn); arg 1: a typed character;
// arg 2: no key, the same wait (what the idle program costs meanwhile).
// key_ms is the window thread's CPU inside the key's own handling.
void BM_ExplorerKeyCost(benchmark::State& state)
{
    if (!g_program)
        g_program = std::make_unique<Program>();
    Program& p = *g_program;
    const bool typing = state.range(0) == 1;
    double mainMs = 0, otherMs = 0, passes = 0, keyMs = 0;
    int n = 0;
    for (auto _ : state) {
        const int before = p.thread->PassesRun();
        const int ended = p.thread->PassesCompleted() + p.thread->PassesAbandoned();
        const double main0 = CpuMs(CLOCK_THREAD_CPUTIME_ID), all0 = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
        if (typing)
            p.Key(Qt::Key_X, QStringLiteral("x"));
        else if (state.range(0) == 0)
            p.Key(n % 2 ? Qt::Key_Up : Qt::Key_Down);
        keyMs += CpuMs(CLOCK_THREAD_CPUTIME_ID) - main0;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 4500 && p.thread->PassesCompleted() + p.thread->PassesAbandoned() == ended)
            Program::Turn();
        // The refill the pass hands back.
        Program::Pump(200);
        const double main1 = CpuMs(CLOCK_THREAD_CPUTIME_ID), all1 = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
        mainMs += main1 - main0;
        otherMs += (all1 - all0) - (main1 - main0);
        passes += p.thread->PassesRun() - before;
        ++n;
    }
    state.counters["passes_per_key"] = passes / n;
    state.counters["window_thread_cpu_ms"] = mainMs / n;
    state.counters["key_ms"] = keyMs / n;
    state.counters["other_threads_cpu_ms"] = otherMs / n;
}
BENCHMARK(BM_ExplorerKeyCost)->Arg(0)->Arg(1)->Arg(2)->Iterations(4)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    App();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The main window goes while the application object still lives.
    if (g_program)
        for (TfmEditor* w : g_program->main->DocWindows())
            w->seEditor->SetModified(false);
    g_program.reset();
    return 0;
}
