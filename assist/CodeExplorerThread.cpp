#include "assist/CodeExplorerThread.h"

namespace zkl {

TCodeExplorerThread::TCodeExplorerThread(bool collapseCats, bool failPaths, QObject* parent)
    : QThread(parent)
{
    CollapseCats = collapseCats;
    FailPaths = failPaths;
    start(QThread::LowPriority);
}

TCodeExplorerThread::~TCodeExplorerThread()
{
    StopThread();
    wait();
}

void TCodeExplorerThread::CopyActiveDocument(const QString& text, const QString& key)
{
    QMutexLocker lock(&mutex_);
    if (Stop) {
        text_.clear();
        key_.clear();
    } else {
        text_ = text;
        key_ = key;
    }
    bufferModified_ = false;
}

void TCodeExplorerThread::RequestRefresh()
{
    QMutexLocker lock(&mutex_);
    bufferModified_ = true;
    requested_ = true;
    wake_.wakeOne();
}

void TCodeExplorerThread::StopThread()
{
    QMutexLocker lock(&mutex_);
    terminate_ = true;
    wake_.wakeOne();
}

void TCodeExplorerThread::run()
{
    for (;;) {
        QMutexLocker lock(&mutex_);
        while (!requested_ && !terminate_)
            wake_.wait(&mutex_);
        if (terminate_)
            return;
        requested_ = false;
        // The parser arrives with the code explorer work; a pass does
        // nothing yet and never calls back into the main thread.
        ++passes_;
    }
}

bool FindCodeExplorerSymbol(const QString& /*word*/, QString& category, QString& file,
                            QString& extra, int& line, int& column)
{
    category.clear();
    file.clear();
    extra.clear();
    line = 0;
    column = 0;
    return false;
}

} // namespace zkl
