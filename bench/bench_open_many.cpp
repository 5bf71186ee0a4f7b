// Opening many small files at once: a workset of 300 files, the same 300
// files named on the command line, and one of them opened alone into a
// window that holds nothing else (the yardstick: a file of a batch should
// cost far less than that). Each figure is the window thread's hold until
// its queued work (layout, painting, the explorer's request) is done.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "app/document/DocumentWindow.h"
#include "app/files/Worksets.h"
#include "app/mainwindow/MainWindow.h"
#include "core/editor/SynEdit.h"
#include "platform/MessageBox.h"
#include "bench/BenchUi.h"

namespace {

constexpr int kFiles = 300;

// A small page of a site: a few KB of markup, style, script or PHP.
QByteArray SmallFile(int i, const QString& ext)
{
    QByteArray b;
    if (ext == u"html") {
        b += "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n<title>Страница "
             + QByteArray::number(i) + "</title>\n<link rel=\"stylesheet\" href=\"site.css\">\n</head>\n<body>\n";
        for (int k = 0; k < 40; ++k)
            b += "  <div class=\"row r" + QByteArray::number(k) + "\"><a href=\"page" + QByteArray::number(k)
                 + ".html\">Раздел " + QByteArray::number(k) + "</a> <span>текст строки</span></div>\n";
        b += "</body>\n</html>\n";
    } else if (ext == u"css") {
        for (int k = 0; k < 60; ++k)
            b += ".r" + QByteArray::number(k) + " a:hover { color: #" + QByteArray::number(0x102030 + k * 7, 16)
                 + "; margin: 0 " + QByteArray::number(k % 9) + "px; }\n";
    } else if (ext == u"js") {
        b += "'use strict';\n";
        for (int k = 0; k < 40; ++k)
            b += "function handler" + QByteArray::number(k) + "(event) {\n  const el = document.getElementById('r"
                 + QByteArray::number(k) + "');\n  if (el) el.classList.toggle('open');\n}\n";
    } else {
        b += "<?php\n";
        for (int k = 0; k < 40; ++k)
            b += "function page_" + QByteArray::number(k) + "($db) {\n    return $db->query(\"SELECT * FROM t WHERE id = "
                 + QByteArray::number(k) + "\");\n}\n";
        b += "?>\n";
    }
    return b;
}

struct Files {
    Files()
    {
        qputenv("ZKL_REGISTRY", dir.filePath(QStringLiteral("registry.db")).toLocal8Bit());
        qputenv("ZKL_PROGRAM_DIR", dir.filePath(QStringLiteral("program")).toLocal8Bit());
        zkl::SetMessageHook([](zkl::MsgKind, const QString&, zkl::MsgButtons) { return zkl::MsgAnswer::Ok; });
        QDir().mkpath(dir.filePath(QStringLiteral("site")));
        const QString exts[] = {QStringLiteral("html"), QStringLiteral("css"), QStringLiteral("js"),
                                QStringLiteral("php")};
        QList<zkl::TWorksetLine> lines;
        for (int i = 0; i < kFiles; ++i) {
            const QString& ext = exts[i % 4];
            const QString path = dir.filePath(QStringLiteral("site/file%1.%2").arg(i, 3, 10, QChar(u'0')).arg(ext));
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(SmallFile(i, ext));
            paths << path;
            lines.append({path, 0, 0, i == kFiles - 1});
        }
        workset = dir.filePath(QStringLiteral("site.wg"));
        QFile w(workset);
        w.open(QIODevice::WriteOnly);
        w.write(zkl::WorksetFileBytes(lines, dir.filePath(QStringLiteral("site"))));
    }
    QTemporaryDir dir;
    QStringList paths;
    QString workset;
};

Files& TheFiles()
{
    static Files files;
    return files;
}

// Events queued by the work (layout, painting, deferred requests) run
// until none is left for a moment.
void Drain()
{
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

std::unique_ptr<zkl::TfmZKLMain> Started(const QStringList& commandLine = {}, bool show = true)
{
    // The last workset the previous window left is not reopened: each run
    // starts with the window's blank page.
    QFile::remove(zkl::ReservedWorksetPath());
    auto main = std::make_unique<zkl::TfmZKLMain>();
    main->SetCommandLine(commandLine);
    main->FormCreate();
    if (show) {
        main->FormShow();
        Drain();
    }
    return main;
}

void Finish(std::unique_ptr<zkl::TfmZKLMain>& main)
{
    for (zkl::TfmEditor* w : main->DocWindows())
        w->seEditor->SetModified(false);
    main.reset();
    Drain();
}

// Each iteration: `prepare` makes a window (not timed), `run` works in it
// (timed, with the events it queued), and the window goes (not timed).
// `files` documents are expected open after `run`; 0 asks nothing.
void Measure(benchmark::State& state, const std::function<std::unique_ptr<zkl::TfmZKLMain>()>& prepare,
             const std::function<void(zkl::TfmZKLMain*)>& run, int files)
{
    double ms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto main = prepare();
        state.ResumeTiming();
        QElapsedTimer timed;
        timed.start();
        run(main.get());
        Drain();
        ms += timed.nsecsElapsed() / 1e6;
        state.PauseTiming();
        if (files > 0 && main->DocWindows().size() != files)
            state.SkipWithError("not all files opened");
        Finish(main);
        state.ResumeTiming();
    }
    if (files > 1)
        state.counters["ms_per_file"] = benchmark::Counter(ms / files, benchmark::Counter::kAvgIterations);
}

// «Проекты»: the workset of 300 files, everything open closed first.
void BM_Workset300(benchmark::State& state)
{
    Measure(state, [] { return Started(); },
            [](zkl::TfmZKLMain* main) { zkl::LoadWorkset(main, TheFiles().workset, true); }, kFiles);
}
BENCHMARK(BM_Workset300)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The same workset loaded over itself: the 300 open documents are closed
// first, then opened again.
void BM_Workset300Over300(benchmark::State& state)
{
    Measure(
        state,
        [] {
            auto main = Started();
            zkl::LoadWorkset(main.get(), TheFiles().workset, true);
            Drain();
            return main;
        },
        [](zkl::TfmZKLMain* main) { zkl::LoadWorkset(main, TheFiles().workset, true); }, kFiles);
}
BENCHMARK(BM_Workset300Over300)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The same 300 files named on the command line: start-up's opening of them
// (the window created and its settings read beforehand).
void BM_CommandLine300(benchmark::State& state)
{
    Measure(state, [] { return Started(TheFiles().paths, false); },
            [](zkl::TfmZKLMain* main) { main->FormShow(); }, kFiles);
}
BENCHMARK(BM_CommandLine300)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Start-up with nothing named: what BM_CommandLine300 costs beside its files.
void BM_CommandLineNone(benchmark::State& state)
{
    Measure(state, [] { return Started({}, false); }, [](zkl::TfmZKLMain* main) { main->FormShow(); }, 0);
}
BENCHMARK(BM_CommandLineNone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The yardstick: one of the files opened alone («Открыть...») into the
// window with its blank page.
void BM_OneFileAlone(benchmark::State& state)
{
    int i = 0;
    Measure(state, [] { return Started(); },
            [&i](zkl::TfmZKLMain* main) { main->CreateDocWindow(false, TheFiles().paths[i++ % 4], 0, true); }, 1);
}
BENCHMARK(BM_OneFileAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

} // namespace

int main(int argc, char** argv)
{
    return bench::Main(argc, argv);
}
