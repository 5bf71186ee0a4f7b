#pragma once
// The code explorer's background parser of the active document.
#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>
#include <atomic>

namespace zkl {

class TCodeExplorerThread : public QThread {
    Q_OBJECT
public:
    // Copies the two switches and starts the thread.
    TCodeExplorerThread(bool collapseCats, bool failPaths, QObject* parent = nullptr);
    ~TCodeExplorerThread() override;

    std::atomic<bool> Stop{false};
    std::atomic<bool> CollapseCats{true};
    std::atomic<bool> FailPaths{true};

    // Main thread: hands the active document's text and key to the thread
    // (a plain copy: the thread never touches a widget). Empty text and key
    // when there is no active document or the stop flag is raised.
    void CopyActiveDocument(const QString& text, const QString& key);
    // Asks for a re-parse; never blocks.
    void RequestRefresh();
    // Tells the thread to end and wakes it. Callers then wait().
    void StopThread();

    int PassesRun() const { return passes_.load(); }

protected:
    void run() override;

private:
    QMutex mutex_;
    QWaitCondition wake_;
    bool requested_ = false;
    bool terminate_ = false;
    QString text_, key_;
    bool bufferModified_ = false;
    std::atomic<int> passes_{0};
};

// The explorer entry of a word (the word under the mouse): category, file,
// extra text, line and column. False while the explorer holds nothing.
bool FindCodeExplorerSymbol(const QString& word, QString& category, QString& file,
                            QString& extra, int& line, int& column);

} // namespace zkl
