/*
 * Supports tests with event-loop waits, data paths, planted schemes, FIFOs, scripted message
 * answers and a hang guard. The wait pumps Qt events on the calling thread, while the guard counts
 * on a thread of its own, because a blocked test thread can check nothing. The recorder takes over
 * the message hook when built and puts the earlier one back when destroyed, so nested recorders
 * must end in reverse order.
 */
#include "tests/support/TestEnv.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

#include "core/Routines.h"

namespace zkl::test {

bool WaitFor(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents leaves deferred deletions queued, so objects released with deleteLater go
        // only through this explicit send.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}


QString DataPath(const QString& relative)
{
    return QDir(QStringLiteral(ZKL_TEST_DATA_DIR)).filePath(relative);
}

bool PlantCarriedSchemes(const QString& programDir, const QStringList& patterns)
{
    qputenv("ZKL_PROGRAM_DIR", programDir.toLocal8Bit());
    if (!QDir().mkpath(SchemesDir()))
        return false;
    const QDir src(QStringLiteral(ZKL_SOURCE_DIR "/data/schemes"));
    // QFile::copy never overwrites, so planting the same scheme twice into one folder returns
    // false.
    for (const QString& f : src.entryList(patterns, QDir::Files))
        if (!QFile::copy(src.filePath(f), SchemesDir() + QLatin1Char('/') + f))
            return false;
    return true;
}

MessageRecorder::MessageRecorder(MsgAnswer answer)
    : default_(answer)
{
    previous_ = SetMessageHook([this](MsgKind kind, const QString& text, MsgButtons buttons) {
        shown_.push_back({kind, text, buttons, CurrentMessageCaption()});
        if (!queue_.empty()) {
            MsgAnswer a = queue_.front();
            queue_.erase(queue_.begin());
            return a;
        }
        return default_;
    });
}

MessageRecorder::~MessageRecorder()
{
    SetMessageHook(previous_);
}

void MessageRecorder::QueueAnswers(std::vector<MsgAnswer> answers)
{
    queue_ = std::move(answers);
}

BlockedReadGuard::BlockedReadGuard(const char* what)
    : watch_([this, what] {
          // The flag is polled every 100 ms, so the join in the destructor waits about that long
          // at most.
          for (int i = 0; i < HangGuardMs(30000) / 100 && !done_; ++i)
              std::this_thread::sleep_for(std::chrono::milliseconds(100));
          if (!done_) {
              std::fprintf(stderr, "%s: still waiting for a read after 30 s\n", what);
              std::_Exit(1);
          }
      })
{
}

BlockedReadGuard::~BlockedReadGuard()
{
    done_ = true;
    watch_.join();
}

QString MakeFifo(const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? path : QString();
}

} // namespace zkl::test

