#include "tests/support/TestEnv.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include "core/Routines.h"

namespace zkl::test {

bool WaitFor(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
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

} // namespace zkl::test
