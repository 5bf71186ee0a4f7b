#pragma once
// Timing a window's work for the benchmarks that drive a real editor: the
// main thread's CPU time (other load on the machine does not stretch it), a
// paint waited for, and a key sent with its paint; the program's main window
// started and ended for a run, and a benchmark program's main.
#include <benchmark/benchmark.h>
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QWindow>
#include <ctime>
#include <functional>
#include <memory>

#include "app/mainwindow/MainWindow.h"
#include "platform/MessageBox.h"

namespace bench {

inline qint64 ThreadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

inline double Ms(const std::function<void()>& work)
{
    const qint64 start = ThreadCpuNs();
    work();
    return double(ThreadCpuNs() - start) / 1e6;
}

inline void Painted(QsciScintilla* e)
{
    for (int i = 0; i < 100 && !(e->window()->windowHandle() && e->window()->windowHandle()->isExposed()); ++i)
        QApplication::processEvents();
    QApplication::processEvents();
    e->viewport()->repaint();
}

inline void Key(QsciScintilla* e, Qt::Key key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(e, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(e, &release);
    e->viewport()->repaint();
}

// The program's main window shown as a user starts it, its registry and
// settings kept in `dir` and every message box answered `answer`.
inline std::unique_ptr<zkl::TfmZKLMain> StartedMain(const QTemporaryDir& dir, zkl::MsgAnswer answer)
{
    qputenv("ZKL_REGISTRY", dir.filePath(QStringLiteral("registry.db")).toLocal8Bit());
    qputenv("ZKL_PROGRAM_DIR", dir.path().toLocal8Bit());
    zkl::SetMessageHook([answer](zkl::MsgKind, const QString&, zkl::MsgButtons) { return answer; });
    auto main = std::make_unique<zkl::TfmZKLMain>();
    main->FormCreate();
    main->FormShow();
    main->resize(1100, 800);
    main->show();
    return main;
}

inline void EndedMain(std::unique_ptr<zkl::TfmZKLMain>& main)
{
    main.reset();
    zkl::SetMessageHook({});
}

// Off screen unless the run asks for a display.
inline void OffscreenByDefault()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// A benchmark program's main: the application, then the benchmarks the
// program registered.
inline int Main(int argc, char** argv)
{
    OffscreenByDefault();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

} // namespace bench
