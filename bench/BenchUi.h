#pragma once
// Timing a window's work for the benchmarks that drive a real editor: the
// main thread's CPU time (other load on the machine does not stretch it), a
// paint waited for, and a key sent with its paint.
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWindow>
#include <ctime>
#include <functional>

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

} // namespace bench
