// Find in files as the user meets it, from the click on OK to the last hit
// listed in the panel (reading, searching, the list and the progress
// window), side by side with grep over the same real tree:
//   plain text, case kept:    grep -rn -F WORD TREE
//   plain text, case ignored: grep -rni -F WORD TREE
//   regular expression:       grep -rniE RE TREE
// The tree is /usr/include unless ZKL_BENCH_TREE names another. Each case
// runs grep once first to warm the page cache for both alike.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "app/mainwindow/MainWindow.h"
#include "app/mainwindow/ToolHooks.h"
#include "platform/MessageBox.h"
#include "tools/FindInFilesPanel.h"

namespace {

QString Tree()
{
    const QByteArray t = qgetenv("ZKL_BENCH_TREE");
    return t.isEmpty() ? QStringLiteral("/usr/include") : QString::fromLocal8Bit(t);
}

struct Program {
    Program()
    {
        qputenv("ZKL_REGISTRY", dir.filePath(QStringLiteral("registry.db")).toLocal8Bit());
        // A program folder of its own (made, so that it is writable): the
        // user's data folder and its last workset stay out of the run.
        QDir().mkpath(dir.filePath(QStringLiteral("program")));
        qputenv("ZKL_PROGRAM_DIR", dir.filePath(QStringLiteral("program")).toLocal8Bit());
        zkl::SetMessageHook([](zkl::MsgKind, const QString&, zkl::MsgButtons) { return zkl::MsgAnswer::Ok; });
        main = std::make_unique<zkl::TfmZKLMain>();
        main->FormCreate();
        main->FormShow();
        hooks = zkl::ToolHooksOf(main.get());
        hooks->EndPauseMs = 0; // the design's one-second pause is not the search
    }
    QTemporaryDir dir;
    std::unique_ptr<zkl::TfmZKLMain> main;
    zkl::TToolHooks* hooks = nullptr;
};

Program& App()
{
    static Program p;
    return p;
}

double Grep(const QStringList& args, qsizetype* lines)
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("grep"), args);
    p.waitForFinished(-1);
    const double s = t.nsecsElapsed() / 1e9;
    if (lines)
        *lines = p.readAllStandardOutput().count('\n');
    return s;
}

void Compare(benchmark::State& state, const QString& text, bool matchCase, bool regExp, const QStringList& grepArgs)
{
    Program& app = App();
    zkl::TSearchSettings& s = app.hooks->Settings;
    s.SearchText = text;
    s.MatchCase = matchCase;
    s.RegExpSearch = regExp;
    s.WholeWordsOnly = false;
    app.main->Search.gsMaskSearch = QStringLiteral("*.*");
    app.main->Search.gbSearchInSubDirs = true;
    const QStringList args = grepArgs + QStringList{QStringLiteral("--"), text, Tree()};
    double ours = 0, grep = 0;
    qsizetype hits = 0, grepLines = 0;
    for (auto _ : state) {
        Grep(args, nullptr); // warm the page cache
        QElapsedTimer t;
        t.start();
        app.hooks->RunFindInFiles(true, Tree());
        ours = t.nsecsElapsed() / 1e9;
        hits = app.hooks->lbFindInFiles->count();
        grep = Grep(args, &grepLines);
        // The engine alone, on this thread, for where the time goes.
        zkl::TFindInFilesRequest r;
        r.SearchText = text;
        r.MatchCase = matchCase;
        r.RegExp = regExp;
        r.InFolder = true;
        r.Folder = Tree();
        r.Mask = QStringLiteral("*.*");
        t.restart();
        zkl::TFindInFilesWorker::RunNow(r);
        const double engine = t.nsecsElapsed() / 1e9;
        r.Threads = 1;
        t.restart();
        zkl::TFindInFilesWorker::RunNow(r);
        std::printf("  engine alone %.3f s, on one thread %.3f s (%.2f of grep)\n", engine, t.nsecsElapsed() / 1e9,
                    t.nsecsElapsed() / 1e9 / grep);
    }
    state.counters["program_s"] = ours;
    state.counters["grep_s"] = grep;
    state.counters["ratio"] = grep > 0 ? ours / grep : 0;
    std::printf("%-12s program %.3f s, grep %s %.3f s, ratio %.2f (%lld hits, grep %lld lines)\n",
                qPrintable(text), ours, qPrintable(grepArgs.join(u' ')), grep, grep > 0 ? ours / grep : 0.0,
                (long long)hits, (long long)grepLines);
}

void BM_PlainMatchCase(benchmark::State& state)
{
    Compare(state, QStringLiteral("isFunction"), true, false, {QStringLiteral("-rn"), QStringLiteral("-F")});
}
void BM_PlainManyHits(benchmark::State& state)
{
    Compare(state, QStringLiteral("struct"), true, false, {QStringLiteral("-rn"), QStringLiteral("-F")});
}
void BM_PlainIgnoreCase(benchmark::State& state)
{
    Compare(state, QStringLiteral("mutex"), false, false, {QStringLiteral("-rni"), QStringLiteral("-F")});
}
void BM_RegExp(benchmark::State& state)
{
    Compare(state, QStringLiteral("pthread_[a-z]+_init"), false, true, {QStringLiteral("-rniE")});
}
BENCHMARK(BM_PlainMatchCase)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainManyHits)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainIgnoreCase)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegExp)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
