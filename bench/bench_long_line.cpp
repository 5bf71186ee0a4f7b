// One long line in the real main window: a file of one 10 MB line (shown cut,
// read-only) and one of a line at the bound (shown whole and edited), each
// timed from CreateDocWindow to a painted window, then End with its paint,
// then one key typed at the end with its paint; beside the bare editing
// component holding the same line (no lexer, no undo copy) as the yardstick.
// Times are the main thread's CPU time, so other load on the machine does not
// stretch them. Run by hand; prints a table.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QWindow>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <memory>

#include "app/document/DocumentWindow.h"
#include "bench/BenchUi.h"
#include "app/mainwindow/MainWindow.h"
#include "core/DocumentFile.h"
#include "core/editor/SynEdit.h"
#include "platform/MessageBox.h"

namespace {

using B = QsciScintillaBase;

using bench::Key;
using bench::Ms;
using bench::Painted;

struct Row {
    double open = -1, end = -1, key = -1;
};
std::map<std::string, Row> g_rows;

void Keep(Row& best, const Row& r)
{
    auto min = [](double a, double b) { return a < 0 ? b : std::min(a, b); };
    best.open = min(best.open, r.open);
    best.end = min(best.end, r.end);
    best.key = min(best.key, r.key);
}

// Ours: the program's main window opening the file as a user does.
void Ours(benchmark::State& state, qsizetype length, const std::string& name)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("line.js"));
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(length, 'x') + "\n");
    }
    auto main = bench::StartedMain(dir, zkl::MsgAnswer::Ok);
    for (auto _ : state) {
        Row r;
        zkl::TSynEdit* e = nullptr;
        r.open = Ms([&] {
            main->CreateDocWindow(false, file, 0, true);
            e = main->ActiveDocWindow()->seEditor;
            Painted(e);
        });
        e->setFocus();
        if (!e->isVisible() || e->viewport()->height() < 100)
            state.SkipWithError("the document is not shown");
        r.end = Ms([&] { Key(e, Qt::Key_End); });
        const int before = e->TextLength();
        r.key = Ms([&] { Key(e, Qt::Key_A, QStringLiteral("a")); });
        if (e->TextLength() == before && !e->ReadOnly())
            state.SkipWithError("the key did not reach the document");
        Keep(g_rows[name], r);
        state.SetIterationTime((r.open + r.end + r.key) / 1e3);
        e->SetModified(false);
        main->ActiveDocWindow()->close();
        QApplication::processEvents();
    }
    bench::EndedMain(main);
}

// The yardstick: the bare widget holding the same line.
void Bare(benchmark::State& state, qsizetype length, const std::string& name)
{
    const QByteArray bytes = QByteArray(length, 'x') + "\n";
    for (auto _ : state) {
        Row r;
        std::unique_ptr<QsciScintilla> e;
        r.open = Ms([&] {
            e = std::make_unique<QsciScintilla>();
            e->setUtf8(true);
            e->resize(900, 700);
            e->SendScintilla(B::SCI_SETUNDOCOLLECTION, 0UL);
            e->SendScintilla(B::SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()), bytes.constData());
            e->SendScintilla(B::SCI_SETUNDOCOLLECTION, 1UL);
            e->show();
            Painted(e.get());
        });
        e->setFocus();
        r.end = Ms([&] { Key(e.get(), Qt::Key_End); });
        r.key = Ms([&] { Key(e.get(), Qt::Key_A, QStringLiteral("a")); });
        Keep(g_rows[name], r);
        state.SetIterationTime((r.open + r.end + r.key) / 1e3);
    }
}

constexpr qsizetype kTenMB = 10000000;

} // namespace

int main(int argc, char** argv)
{
    bench::OffscreenByDefault();
    QApplication app(argc, argv);
    const qsizetype bound = zkl::kMaxShownLine;
    benchmark::RegisterBenchmark("Line10MB/ours", [](benchmark::State& s) { Ours(s, kTenMB, "10 MB line, ours (cut)"); })
        ->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
    benchmark::RegisterBenchmark("Line10MB/bare", [](benchmark::State& s) { Bare(s, kTenMB, "10 MB line, bare"); })
        ->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
    benchmark::RegisterBenchmark("LineAtBound/ours", [bound](benchmark::State& s) { Ours(s, bound, "1 MB line, ours"); })
        ->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
    benchmark::RegisterBenchmark("LineAtBound/bare", [bound](benchmark::State& s) { Bare(s, bound, "1 MB line, bare"); })
        ->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n%-24s %12s %12s %12s\n", "(ms, main thread CPU)", "open", "End", "one key");
    for (const auto& [name, r] : g_rows)
        std::printf("%-24s %12.1f %12.1f %12.1f\n", name.c_str(), r.open, r.end, r.key);
    std::printf("(best of the runs; open: from the open command to the painted window; End and the key each with "
                "their paint)\n");
    return 0;
}
