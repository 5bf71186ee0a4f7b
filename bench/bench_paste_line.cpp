// One line of 3,000,000 characters pasted into a new document of the real
// main window (where it goes in broken into lines of the bound), then End
// and one key typed there, each with its paint, then two seconds of rest;
// beside the bare editing component given the same paste whole, as the
// yardstick of what the line costs unbroken. Times are the main thread's
// CPU time, so other load on the machine does not stretch them. Run by
// hand; prints a table.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QTimer>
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

// The window's events run for a second of wall time: the CPU that costs is
// what the window spends at rest (idle styling, layout, timers).
double RestMs()
{
    return Ms([] {
        QEventLoop loop;
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
    });
}

struct Row {
    double paste = -1, end = -1, key = -1, rest = -1, later = -1;
};
std::map<std::string, Row> g_rows;

void Keep(Row& best, const Row& r)
{
    auto min = [](double a, double b) { return a < 0 ? b : std::min(a, b); };
    best.paste = min(best.paste, r.paste);
    best.end = min(best.end, r.end);
    best.key = min(best.key, r.key);
    best.rest = min(best.rest, r.rest);
    best.later = min(best.later, r.later);
}

QString PastedLine(qsizetype length)
{
    QByteArray line;
    while (line.size() < length)
        line += "var a=b+c;";
    line.truncate(length);
    return QString::fromLatin1(line);
}

// Ours: the main window's paste command into a new document.
void Ours(benchmark::State& state, qsizetype length, qsizetype bound, const std::string& name)
{
    QTemporaryDir dir;
    QApplication::clipboard()->setText(PastedLine(length));
    auto main = bench::StartedMain(dir, zkl::MsgAnswer::No);
    for (auto _ : state) {
        Row r;
        main->CreateDocWindow(false, QString());
        zkl::TSynEdit* e = main->ActiveDocWindow()->seEditor;
        if (bound > 0)
            e->SetMaxLine(bound);
        Painted(e);
        e->setFocus();
        r.paste = Ms([&] {
            main->FindCommand(QStringLiteral("dxPaste"))->trigger();
            e->viewport()->repaint();
        });
        if (e->TextLength() < length)
            state.SkipWithError("the paste did not reach the document");
        e->SetCaretXY(1, 1);
        r.end = Ms([&] { Key(e, Qt::Key_End); });
        r.key = Ms([&] { Key(e, Qt::Key_A, QStringLiteral("a")); });
        r.rest = RestMs();
        r.later = RestMs();
        Keep(g_rows[name], r);
        state.SetIterationTime((r.paste + r.end + r.key) / 1e3);
        e->SetModified(false);
        main->ActiveDocWindow()->close();
        QApplication::processEvents();
    }
    bench::EndedMain(main);
}

// The yardstick: the bare widget given the same paste, whole.
void Bare(benchmark::State& state, qsizetype length, const std::string& name)
{
    QApplication::clipboard()->setText(PastedLine(length));
    for (auto _ : state) {
        Row r;
        auto e = std::make_unique<QsciScintilla>();
        e->setUtf8(true);
        e->resize(900, 700);
        e->show();
        Painted(e.get());
        e->setFocus();
        r.paste = Ms([&] {
            e->paste();
            e->viewport()->repaint();
        });
        e->SendScintilla(B::SCI_GOTOPOS, 0UL);
        r.end = Ms([&] { Key(e.get(), Qt::Key_End); });
        r.key = Ms([&] { Key(e.get(), Qt::Key_A, QStringLiteral("a")); });
        r.rest = RestMs();
        r.later = RestMs();
        Keep(g_rows[name], r);
        state.SetIterationTime((r.paste + r.end + r.key) / 1e3);
    }
}

constexpr qsizetype kThreeMB = 3000000;

} // namespace

int main(int argc, char** argv)
{
    bench::OffscreenByDefault();
    QApplication app(argc, argv);
    benchmark::RegisterBenchmark("Paste3MB/ours", [](benchmark::State& s) { Ours(s, kThreeMB, 0, "3 MB paste, ours"); })
        ->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
    // Other bounds beside the program's own, to show what a line's length
    // costs a key.
    for (const qsizetype kb : {1024, 256, 128, 8}) {
        const std::string name = "3 MB paste, at " + std::to_string(kb) + " KB";
        benchmark::RegisterBenchmark(("Paste3MB/bound" + std::to_string(kb)).c_str(),
                                     [kb, name](benchmark::State& s) { Ours(s, kThreeMB, kb * 1024, name); })
            ->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();
    }
    benchmark::RegisterBenchmark("Paste3MB/bare", [](benchmark::State& s) { Bare(s, kThreeMB, "3 MB paste, bare"); })
        ->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n%-24s %10s %10s %10s %12s %12s\n", "(ms, main thread CPU)", "paste", "End", "one key",
                "next 1 s", "the 1 s after");
    for (const auto& [name, r] : g_rows)
        std::printf("%-24s %10.1f %10.1f %10.1f %12.1f %12.1f\n", name.c_str(), r.paste, r.end, r.key, r.rest,
                    r.later);
    std::printf("(best of the runs; ours breaks the line into lines of %lld bytes; each step with its paint)\n",
                static_cast<long long>(zkl::TSynEdit().MaxLine()));
    return 0;
}
