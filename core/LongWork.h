#pragma once
// Long work with its progress window: the window shows after a moment, and
// its "&Отмена" stops the work.

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <atomic>
#include <functional>

class QWidget;

namespace zkl {

class TRunKeyHold;

class TLongWork {
public:
    // `label` is the window's text, `title` its caption and `name` its
    // object name; it shows `delayMs` after the work began.
    TLongWork(QWidget* parent, const QString& title, const QString& label, const QString& name, int delayMs);
    ~TLongWork();
    TLongWork(const TLongWork&) = delete;
    TLongWork& operator=(const TLongWork&) = delete;

    // How far the work is (`total` 0: not known); shows the window once the
    // delay has passed and lets the window's events run then. False once
    // stopped.
    bool Step(qint64 done, qint64 total);
    // Runs `work` on a thread of its own while the window's events go on;
    // input waits until the progress window shows, which then takes it as
    // a modal window does. `stop` turns true when the user stops the work,
    // which should then end early. False when stopped.
    bool RunAside(const std::function<void(const std::atomic_bool& stop)>& work);
    // The last part, which cannot be stopped: the window (if shown) loses
    // its button and says `label`.
    void Finishing(const QString& label);
    bool Stopped() const { return stop_; }
    // Keys typed meanwhile wait in `hold`, which watches the window too:
    // none stops the work before the window could be read.
    void HoldKeysWith(TRunKeyHold* hold) { hold_ = hold; }
    bool Shown() const { return !window_.isNull(); }

private:
    bool Due() const;
    void Show();
    void Poll();

    QPointer<QWidget> parent_;
    QString title_, label_, name_;
    int delayMs_;
    QElapsedTimer clock_;
    QPointer<QProgressDialog> window_;
    std::atomic_bool stop_ = false;
    bool parentWasActive_ = false;
    TRunKeyHold* hold_ = nullptr;
};

} // namespace zkl
