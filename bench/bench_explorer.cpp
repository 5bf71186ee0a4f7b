// One code explorer pass over a 20,000-line PHP document that includes ten
// files, the tree fill from its records and the panel's refill of the tree
// widget (run with QT_QPA_PLATFORM=offscreen where no display is at hand).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTreeWidget>
#include <QFile>
#include <QTemporaryDir>

#include "assist/CodeExplorerPanel.h"
#include "assist/CodeExplorerScan.h"
#include "assist/CodeExplorerTree.h"

using namespace zkl;

namespace {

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
    Fixture()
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
        for (int b = 0; lines < 20000; ++b) {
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
    static int argc = 1;
    static char name[] = "bench_explorer";
    static char* argv[] = {name, nullptr};
    static QApplication* app = qApp ? nullptr : new QApplication(argc, argv);
    (void)app;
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

} // namespace

BENCHMARK_MAIN();
