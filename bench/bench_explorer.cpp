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
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <QApplication>
#include <QDir>
#include <QTreeWidget>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <thread>

#include "assist/CodeExplorerPanel.h"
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

} // namespace

BENCHMARK_MAIN();
