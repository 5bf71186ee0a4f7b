// Copy as HTML/RTF/TeX, the text tools and the marks commands on a 50 MB
// page in the real main window, each timed from its command to its end,
// beside the editing component's own bulk read of the whole text (the floor
// any whole-document command stands on). Marks are set on a few lines far
// apart first, as a user has them. Then collapsing and expanding every fold.
// Run by hand; ZKL_BENCH_MB sets the size.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "bench/BenchCorpus.h"
#include "app/document/DocumentWindow.h"
#include "app/mainwindow/MainWindow.h"
#include "app/tools/MacroCommands.h"
#include "core/editor/SynEdit.h"
#include "platform/MessageBox.h"

namespace {

using B = QsciScintillaBase;

int Megabytes()
{
    const int mb = qEnvironmentVariableIntValue("ZKL_BENCH_MB");
    return mb > 0 ? mb : 50;
}

struct Program {
    Program()
    {
        QDir().mkpath(dir.filePath(QStringLiteral("program")));
        qputenv("ZKL_REGISTRY", dir.filePath(QStringLiteral("registry.db")).toLocal8Bit());
        qputenv("ZKL_PROGRAM_DIR", dir.filePath(QStringLiteral("program")).toLocal8Bit());
        zkl::SetMessageHook([](zkl::MsgKind, const QString&, zkl::MsgButtons) { return zkl::MsgAnswer::Ok; });
        main = std::make_unique<zkl::TfmZKLMain>();
        main->FormCreate();
        main->FormShow();
        const QString file = dir.filePath(QStringLiteral("big.html"));
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(zkl::bench::ShopPage(qsizetype(Megabytes()) << 20));
        f.close();
        main->CreateDocWindow(false, file, 0, true);
        window = main->ActiveDocWindow();
        e = window->seEditor;
        lines = int(e->SendScintilla(B::SCI_GETLINECOUNT));
        // Marks on a few lines far apart: a bookmark with its line mark.
        for (int i = 1; i <= 5; ++i) {
            e->SetCaretXY(1, lines * i / 6);
            main->Command(QStringLiteral("dxSetMark"))->trigger();
        }
        QCoreApplication::processEvents();
    }
    QTemporaryDir dir;
    std::unique_ptr<zkl::TfmZKLMain> main;
    zkl::TfmEditor* window = nullptr;
    zkl::TSynEdit* e = nullptr;
    int lines = 0;
};

// Made on first use and closed before the application object goes.
std::unique_ptr<Program> g_program;

Program& App()
{
    if (!g_program)
        g_program = std::make_unique<Program>();
    return *g_program;
}

double Seconds(const std::function<void()>& work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e9;
}

void Report(benchmark::State& state, const char* what, double s)
{
    state.counters["s"] = s;
    std::printf("%-34s %8.3f s\n", what, s);
}

// The floor: the whole text out of the component in one call.
void BM_ComponentReadsTheText(benchmark::State& state)
{
    Program& p = App();
    double s = 0;
    for (auto _ : state)
        s = Seconds([&] {
            const long n = p.e->SendScintilla(B::SCI_GETLENGTH);
            QByteArray bytes(n + 1, Qt::Uninitialized);
            p.e->SendScintilla(B::SCI_GETTEXT, n + 1, bytes.data());
            benchmark::DoNotOptimize(bytes.data());
        });
    Report(state, "component reads the whole text", s);
}
BENCHMARK(BM_ComponentReadsTheText)->Iterations(1)->Unit(benchmark::kMillisecond);

void CopyAs(benchmark::State& state, const char* command)
{
    Program& p = App();
    p.e->SendScintilla(B::SCI_SETEMPTYSELECTION, 0L);
    double s = 0;
    for (auto _ : state)
        s = Seconds([&] { p.main->Command(QString::fromLatin1(command))->trigger(); });
    Report(state, command, s);
    QApplication::clipboard()->clear();
}
void BM_CopyAsHtml(benchmark::State& state) { CopyAs(state, "dxCopyAsHTML"); }
void BM_CopyAsRtf(benchmark::State& state) { CopyAs(state, "dxCopyAsRTF"); }
void BM_CopyAsTex(benchmark::State& state) { CopyAs(state, "dxCopyAsTex"); }
BENCHMARK(BM_CopyAsHtml)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyAsRtf)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyAsTex)->Iterations(1)->Unit(benchmark::kMillisecond);

// A text tool over the whole text, selected as a stream, then undone.
void TextTool(benchmark::State& state, const char* command, const QList<long long>& args)
{
    Program& p = App();
    double s = 0, undo = 0;
    for (auto _ : state) {
        p.e->SendScintilla(B::SCI_SELECTALL);
        s = Seconds([&] { zkl::RunMacroCommand(p.e, QString::fromLatin1(command), args); });
        undo = Seconds([&] { p.e->undo(); });
    }
    Report(state, command, s);
    std::printf("%-34s %8.3f s\n", "  its undo", undo);
}
void BM_ChangeCase(benchmark::State& state) { TextTool(state, "dxChangeTextCase", {1}); }
void BM_Comment(benchmark::State& state) { TextTool(state, "dxComment", {1, 0}); }
void BM_Transliterate(benchmark::State& state) { TextTool(state, "dxRus2Eng", {}); }
void BM_SwapLayout(benchmark::State& state) { TextTool(state, "dxChangeLayout2Eng", {}); }
BENCHMARK(BM_ChangeCase)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Comment)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Transliterate)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwapLayout)->Iterations(1)->Unit(benchmark::kMillisecond);

// Indenting and unindenting the whole text, each undone.
void Indent(benchmark::State& state, const char* command)
{
    Program& p = App();
    double s = 0, undo = 0;
    for (auto _ : state) {
        p.e->SendScintilla(B::SCI_SELECTALL);
        s = Seconds([&] { p.main->Command(QString::fromLatin1(command))->trigger(); });
        undo = Seconds([&] { p.e->undo(); });
    }
    Report(state, command, s);
    std::printf("%-34s %8.3f s\n", "  its undo", undo);
}
void BM_Indent(benchmark::State& state) { Indent(state, "dxIndent"); }
void BM_UnIndent(benchmark::State& state) { Indent(state, "dxUnIndent"); }
BENCHMARK(BM_Indent)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnIndent)->Iterations(1)->Unit(benchmark::kMillisecond);

// Each marks command at the end of the document.
void BM_MarksCommands(benchmark::State& state)
{
    Program& p = App();
    for (auto _ : state) {
        for (const char* command : {"dxSetMark", "dxSetMark", "dxMarkBug", "dxDelMark", "dxSetMarker3",
                                    "dxGoToMarker0", "dxSetMarker3", "dxDelMarks"}) {
            if (QByteArray(command) != "dxGoToMarker0")
                p.e->SetCaretXY(1, p.lines - 1);
            Report(state, command, Seconds([&] { p.main->Command(QString::fromLatin1(command))->trigger(); }));
        }
    }
}
BENCHMARK(BM_MarksCommands)->Iterations(1)->Unit(benchmark::kMillisecond);

// Collapsing every fold and expanding them all again, with a second
// document open (the scroll bar's Ctrl-follows check then has work to do).
void BM_FoldAll(benchmark::State& state)
{
    Program& p = App();
    if (p.main->DocWindows().size() < 2) {
        p.main->CreateDocWindow(false, QString());
        p.main->ActivateDoc(zkl::DocKey(p.window));
    }
    p.e->SetCaretXY(1, 1);
    for (auto _ : state) {
        // The first collapse styles the whole page; the second finds it styled.
        for (const char* command : {"dxFoldingCollapse", "dxFoldingExpand", "dxFoldingCollapse", "dxFoldingExpand"})
            Report(state, command, Seconds([&] {
                       p.main->Command(QString::fromLatin1(command))->trigger();
                       QCoreApplication::processEvents();
                   }));
    }
}
BENCHMARK(BM_FoldAll)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_program.reset();
    return 0;
}
