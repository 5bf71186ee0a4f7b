#include "core/LongWork.h"

#include "platform/MessageBox.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <thread>

namespace zkl {

TLongWork::TLongWork(QWidget* parent, const QString& title, const QString& label, const QString& name, int delayMs)
    : parent_(parent), title_(title), label_(label), name_(name), delayMs_(qMax(0, delayMs))
{
    clock_.start();
}

TLongWork::~TLongWork()
{
    if (!window_)
        return;
    // Input that came while the window was up is the window's (a late click
    // on its button must not land in the document under it).
    QCoreApplication::processEvents();
    delete window_;
    // The keys go back to the window the work was done for.
    if (parentWasActive_ && parent_ && !QApplication::activeWindow())
        parent_->window()->activateWindow();
}

bool TLongWork::Due() const
{
    return clock_.elapsed() >= delayMs_;
}

void TLongWork::Show()
{
    parentWasActive_ = parent_ && parent_->window()->isActiveWindow();
    window_ = new QProgressDialog(label_, QStringLiteral("&Отмена"), 0, 1000, parent_);
    window_->setObjectName(name_);
    if (hold_)
        hold_->Watch(window_, true);
    window_->setWindowTitle(title_);
    window_->setWindowModality(Qt::WindowModal);
    window_->setMinimumDuration(0);
    window_->setAutoClose(false);
    window_->setAutoReset(false);
    // Stopped at the click, not at the next look: work on another thread
    // may be about to finish.
    QObject::connect(window_, &QProgressDialog::canceled, window_, [this] { stop_ = true; });
    window_->show();
}

void TLongWork::Poll()
{
    if (window_ && window_->wasCanceled())
        stop_ = true;
}

void TLongWork::Finishing(const QString& label)
{
    if (!window_)
        return;
    window_->setCancelButton(nullptr);
    window_->setLabelText(label);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool TLongWork::Step(qint64 done, qint64 total)
{
    if (stop_)
        return false;
    if (!window_ && !Due())
        return true;
    if (!window_)
        Show();
    if (total <= 0)
        window_->setRange(0, 0); // busy: the end is not known in advance
    else if (window_->maximum() == 0)
        window_->setRange(0, 1000);
    if (total > 0)
        window_->setValue(int(qBound(qint64(0), done * 1000 / total, qint64(999))));
    QCoreApplication::processEvents();
    Poll();
    return !stop_;
}

bool TLongWork::RunAside(const std::function<void(const std::atomic_bool& stop)>& work)
{
    if (stop_)
        return false;
    QObject waker;
    QEventLoop* current = nullptr;
    std::atomic_bool finished = false;
    std::thread thread([&] {
        work(stop_);
        finished = true;
        QMetaObject::invokeMethod(&waker, [&] {
            if (current)
                current->quit();
        }, Qt::QueuedConnection);
    });
    QTimer tick;
    tick.setInterval(50);
    QObject::connect(&tick, &QTimer::timeout, &waker, [&] {
        Poll();
        // The window is due: the loop starts again, taking input now.
        if (!window_ && Due() && current)
            current->quit();
    });
    tick.start();
    while (!finished) {
        if (!window_ && Due())
            Show();
        if (window_)
            window_->setRange(0, 0);
        QEventLoop loop;
        current = &loop;
        if (!finished)
            loop.exec(window_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        current = nullptr;
    }
    thread.join();
    // A message still queued for the waker goes with it.
    QCoreApplication::removePostedEvents(&waker);
    Poll();
    return !stop_;
}

} // namespace zkl
