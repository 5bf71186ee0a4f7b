#pragma once
// A user at the keyboard, driven by a timer so that the typing goes on
// while a box that appeared by itself waits in a loop of its own: keys go
// to the window the system gives them to (the one with the keyboard), at
// about 15 a second; then, after a pause, the user turns to the box and
// presses a key on it.
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "platform/MessageBox.h"

namespace zkl::test {

inline QMessageBox* ShownMessageBox()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            return box;
    return nullptr;
}

// The guard's clock of boxes, moved by the test: "0.5 s later" without
// waiting.
struct FakeMessageClock {
    FakeMessageClock() { previous = SetMessageClock([this] { return now; }); }
    ~FakeMessageClock() { SetMessageClock(previous); }
    qint64 now = 0;
    MessageClock previous;
};

// Runs `act` once on the first box shown (whose text holds `text`, when
// given). A poll of single shots: it goes on while a box runs its own loop.
inline void WhenShown(std::function<void(QMessageBox*)> act, const QString& text = QString())
{
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, act = std::move(act), text] {
        QMessageBox* box = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible() && b->text().contains(text))
                box = b;
        if (!box)
            return;
        poll->stop();
        poll->deleteLater();
        act(box);
    });
    poll->start();
}

class TypingUser {
public:
    struct Key {
        char Char;
        Qt::KeyboardModifiers Mods = Qt::NoModifier;
    };
    // Types `keys`; `afterKey(i)` runs after key i (a test's outside writer).
    // Once done, `typed()` runs, then after `pauseMs` the user activates
    // the box on screen and presses `answerKey` on it (none: Qt::Key_unknown).
    TypingUser(QList<Key> keys, std::function<void(int)> afterKey, std::function<void()> typed, int pauseMs,
               Qt::Key answerKey)
        : keys_(std::move(keys)), afterKey_(std::move(afterKey)), typed_(std::move(typed)), pauseMs_(pauseMs),
          answerKey_(answerKey)
    {
        Schedule();
    }
    static QList<Key> Text(const QByteArray& text)
    {
        QList<Key> keys;
        for (char c : text)
            keys << Key{c};
        return keys;
    }
    bool Typed() const { return next_ >= keys_.size(); }
    bool Answered() const { return answered_; }

private:
    // Each step is a timer of its own, set before the key goes: a box that a
    // key brings up runs a loop of its own inside this step, and Qt never
    // fires a repeating timer again while its handler is on the stack, so a
    // single repeating timer would stop the user there for good.
    void Schedule() { QTimer::singleShot(66, &context_, [this] { Step(); }); }

    void Step()
    {
        if (answered_)
            return;
        if (next_ < keys_.size()) {
            const qsizetype i = next_++;
            const bool last = next_ == keys_.size();
            Schedule();
            if (QWindow* target = QGuiApplication::focusWindow())
                QTest::keyClick(target, keys_[i].Char, keys_[i].Mods);
            if (afterKey_)
                afterKey_(int(i));
            if (last) {
                if (typed_)
                    typed_();
                pause_.start();
            }
            return;
        }
        Schedule();
        if (answerKey_ == Qt::Key_unknown || !pause_.isValid() || pause_.elapsed() < pauseMs_)
            return;
        QMessageBox* box = ShownMessageBox();
        if (!box)
            return;
        if (!box->isActiveWindow()) {
            // The box counts its first moment from when it has the keyboard.
            box->activateWindow();
            pause_.start();
            return;
        }
        answered_ = true;
        QTest::keyClick(box->windowHandle(), answerKey_);
    }

    QList<Key> keys_;
    std::function<void(int)> afterKey_;
    std::function<void()> typed_;
    int pauseMs_;
    Qt::Key answerKey_;
    QObject context_;
    QElapsedTimer pause_;
    qsizetype next_ = 0;
    bool answered_ = false;
};

} // namespace zkl::test
