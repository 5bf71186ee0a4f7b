#include "platform/MessageBox.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>
#include <xcb/xcb.h>

// Qt's own way of offering a key to the shortcuts first, as a key from the
// system is (exported by QtGui; its tests use it too).
bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                  const QString& text, bool autorep, ushort count);

namespace zkl {

namespace {
MessageHook& hookSlot()
{
    static MessageHook hook;
    return hook;
}
HelpOpener& helpSlot()
{
    static HelpOpener opener;
    return opener;
}
} // namespace

MessageHook SetMessageHook(MessageHook hook)
{
    MessageHook previous = std::move(hookSlot());
    hookSlot() = std::move(hook);
    return previous;
}

void SetHelpOpener(HelpOpener opener)
{
    helpSlot() = std::move(opener);
}

void OpenHelpContext(int helpContext)
{
    if (helpSlot())
        helpSlot()(helpContext);
}

QString DisplayText(const QString& designText)
{
    QString s = designText;
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

QString FormatText(const QString& designText, const QStringList& args)
{
    QString out;
    out.reserve(designText.size() + 64);
    int next = 0;
    for (int i = 0; i < designText.size(); ++i) {
        if (designText[i] == QLatin1Char('%') && i + 1 < designText.size()
            && designText[i + 1] == QLatin1Char('s') && next < args.size()) {
            out += args[next++];
            ++i;
        } else {
            out += designText[i];
        }
    }
    return out;
}

// The caption asked for by the captioned form, taken by the next box; and
// the caption of the box being shown.
static QString& pendingCaption()
{
    static QString caption;
    return caption;
}
static QString& currentCaption()
{
    static QString caption;
    return caption;
}

static QString DefaultCaption(MsgKind kind)
{
    if (kind == MsgKind::Confirmation)
        return QStringLiteral("Подтверждение");
    return QApplication::applicationDisplayName().isEmpty() ? QStringLiteral("Zelkora")
                                                            : QApplication::applicationDisplayName();
}

QString CurrentMessageCaption() { return currentCaption(); }

MsgAnswer ShowMessage(const QString& caption, MsgKind kind, const QString& text, MsgButtons buttons,
                      QWidget* parent)
{
    pendingCaption() = caption;
    return ShowMessage(kind, text, buttons, parent, 0);
}

namespace {

bool& unaskedSlot()
{
    static bool unasked = false;
    return unasked;
}
std::optional<MsgAnswer>& keepSlot()
{
    static std::optional<MsgAnswer> keep;
    return keep;
}
MessageClock& clockSlot()
{
    static MessageClock clock;
    return clock;
}
std::function<QWidget*()>& fallbackSlot()
{
    static std::function<QWidget*()> fallback;
    return fallback;
}
int& guardedCount()
{
    static int count = 0;
    return count;
}
qint64 Now()
{
    if (clockSlot())
        return clockSlot()();
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

// The caption and kind of the box being shown, restored when it ends
// (boxes may nest: a box's own handlers).
struct TShownBox {
    explicit TShownBox(MsgKind kind, bool unasked, std::optional<MsgAnswer> keep = std::nullopt)
        : outerCaption(currentCaption()), outerUnasked(unaskedSlot()), outerKeep(keepSlot())
    {
        QString caption = std::exchange(pendingCaption(), QString());
        currentCaption() = caption.isEmpty() ? DefaultCaption(kind) : caption;
        unaskedSlot() = unasked;
        keepSlot() = keep;
    }
    ~TShownBox()
    {
        currentCaption() = outerCaption;
        unaskedSlot() = outerUnasked;
        keepSlot() = outerKeep;
    }
    QString outerCaption;
    bool outerUnasked;
    std::optional<MsgAnswer> outerKeep;
};

// A message box that a plain letter never answers: Qt's own clicks the
// button whose mnemonic it is ("н" for "&Нет"), so a word typed on into
// the box would answer it. Alt with the letter still does.
class TMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // Keys below Qt's special ones are characters.
        const bool character = e->key() < Qt::Key_Escape && e->key() != Qt::Key_Space;
        if (character && !(e->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier))) {
            e->accept();
            return;
        }
        QMessageBox::keyPressEvent(e);
    }
};

struct TBoxButtons {
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* help = nullptr;
};

TBoxButtons FillBox(QMessageBox& box, MsgKind kind, const QString& text, MsgButtons buttons)
{
    box.setTextFormat(Qt::PlainText);
    box.setText(DisplayText(text));
    box.setWindowTitle(currentCaption());
    switch (kind) {
    case MsgKind::Information: box.setIcon(QMessageBox::Information); break;
    case MsgKind::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgKind::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgKind::Confirmation: box.setIcon(QMessageBox::Question); break;
    }
    TBoxButtons b;
    switch (buttons) {
    case MsgButtons::Ok:
        b.ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.setEscapeButton(b.ok);
        break;
    case MsgButtons::OkHelp:
        b.ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        b.help = box.addButton(QStringLiteral("&Справка"), QMessageBox::HelpRole);
        box.setEscapeButton(b.ok);
        break;
    case MsgButtons::OkCancel:
        b.ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        b.cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
        box.setEscapeButton(b.cancel);
        break;
    case MsgButtons::YesNo:
        b.yes = box.addButton(QStringLiteral("&Да"), QMessageBox::YesRole);
        b.no = box.addButton(QStringLiteral("&Нет"), QMessageBox::NoRole);
        box.setEscapeButton(b.no);
        break;
    case MsgButtons::YesNoCancel:
        b.yes = box.addButton(QStringLiteral("&Да"), QMessageBox::YesRole);
        b.no = box.addButton(QStringLiteral("&Нет"), QMessageBox::NoRole);
        b.cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
        box.setEscapeButton(b.cancel);
        break;
    }
    return b;
}

// The answer of a clicked button; nothing for none (closed by the window
// manager) or for Help.
std::optional<MsgAnswer> AnswerOf(const TBoxButtons& b, QAbstractButton* clicked)
{
    if (!clicked)
        return std::nullopt;
    if (clicked == b.yes) return MsgAnswer::Yes;
    if (clicked == b.no) return MsgAnswer::No;
    if (clicked == b.ok) return MsgAnswer::Ok;
    if (clicked == b.cancel) return MsgAnswer::Cancel;
    return std::nullopt;
}

MsgAnswer EscapeAnswer(MsgButtons buttons)
{
    if (buttons == MsgButtons::YesNo) return MsgAnswer::No;
    if (buttons == MsgButtons::Ok || buttons == MsgButtons::OkHelp) return MsgAnswer::Ok;
    return MsgAnswer::Cancel;
}

QPushButton* ButtonOf(const TBoxButtons& b, MsgAnswer answer)
{
    switch (answer) {
    case MsgAnswer::Yes: return b.yes;
    case MsgAnswer::No: return b.no;
    case MsgAnswer::Ok: return b.ok;
    case MsgAnswer::Cancel: return b.cancel;
    case MsgAnswer::Help: return b.help;
    }
    return nullptr;
}

} // namespace

bool CurrentMessageUnasked() { return unaskedSlot(); }
std::optional<MsgAnswer> CurrentMessageKeep() { return keepSlot(); }
int GuardedBoxesShown() { return guardedCount(); }

void SetKeyFallback(std::function<QWidget*()> fallback)
{
    fallbackSlot() = std::move(fallback);
}

MessageClock SetMessageClock(MessageClock clock)
{
    MessageClock previous = std::move(clockSlot());
    clockSlot() = std::move(clock);
    return previous;
}

MsgAnswer ShowMessage(MsgKind kind, const QString& text, MsgButtons buttons,
                      QWidget* parent, int helpContext)
{
    TShownBox shown(kind, false);
    if (hookSlot())
        return hookSlot()(kind, text, buttons);

    TMessageBox box(parent ? parent : QApplication::activeWindow());
    const TBoxButtons b = FillBox(box, kind, text, buttons);
    for (;;) {
        box.exec();
        QAbstractButton* clicked = box.clickedButton();
        if (b.help && clicked == b.help) {
            OpenHelpContext(helpContext);
            if (buttons == MsgButtons::OkHelp)
                return MsgAnswer::Help;
            continue;
        }
        // Closed by the window manager: the escape answer.
        return AnswerOf(b, clicked).value_or(EscapeAnswer(buttons));
    }
}

// Where early keys go: the widget typed in while it is there to be seen,
// else the document in front (never a window of `box`).
static QWidget* KeyTarget(QWidget* typedIn, const QWidget* box)
{
    if (typedIn && typedIn->isVisible())
        return typedIn;
    if (fallbackSlot())
        if (QWidget* f = fallbackSlot()(); f && f->isVisible() && (!box || f->window() != box))
            return f;
    return nullptr;
}

// Takes a key press's offer to the shortcuts while a key is given to a
// widget: a key press sent (not typed) is offered to them once more, and
// those of the active window would be asked, a box's own "&Нет" among them.
class TNoShortcut : public QObject {
public:
    explicit TNoShortcut(QObject* target) : target_(target) { target_->installEventFilter(this); }
    ~TNoShortcut() override
    {
        if (target_)
            target_->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::ShortcutOverride || watched != target_)
            return false;
        e->accept();
        return true;
    }

private:
    QPointer<QObject> target_;
};

// A key given to `target` as if typed there: its shortcut first, while
// its window is the active one. While another window (a box) is active,
// the key goes to the widget alone.
static void DeliverKey(QWidget* target, QEvent* e)
{
    auto* key = static_cast<QKeyEvent*>(e);
    if (e->type() == QEvent::KeyPress && QApplication::activeWindow() == target->window()
        && qt_sendShortcutOverrideEvent(target, key->timestamp(), key->key(), key->modifiers(), key->text(),
                                        key->isAutoRepeat(), ushort(key->count())))
        return;
    TNoShortcut noShortcut(target);
    // Alt with a letter was meant for the box's button, not typed: the
    // widget gets the key without its letter.
    if ((key->modifiers() & (Qt::AltModifier | Qt::MetaModifier)) && !key->text().isEmpty()) {
        QKeyEvent bare(key->type(), key->key(), key->modifiers(), QString(), key->isAutoRepeat(), ushort(key->count()));
        QCoreApplication::sendEvent(target, &bare);
        return;
    }
    QCoreApplication::sendEvent(target, e);
}

// Whether `o` is `box` or a widget inside it, told by its address alone:
// the event filters see every object's events, the browser engine's own
// input objects included, whose classes carry no type information that a
// cast or a call through them could read.
static bool IsPartOf(const QObject* o, const QWidget* box)
{
    if (!o || !box)
        return false;
    if (o == box)
        return true;
    const QList<QWidget*> parts = box->findChildren<QWidget*>();
    return std::any_of(parts.begin(), parts.end(), [o](const QWidget* w) { return w == o; });
}

// A top-level widget of ours, told by its address alone (as above).
static bool IsTopLevel(const QObject* o)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [o](const QWidget* w) { return w == o; });
}

// A key that can answer a box: Return and Space on its focused button,
// Escape, moving between its buttons, and Alt with a letter. A plain
// letter never is (a message box takes one for its button's mnemonic):
// it is a word typed on. Modifiers alone answer nothing.
static bool AnswersABox(const QKeyEvent* k)
{
    switch (k->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return (k->modifiers() & Qt::AltModifier) && !(k->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
    }
}

static bool IsModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

// Keys the X server gives a window that a modal box blocks, while the
// window manager has not yet handed the box the keyboard (it may take a
// second when another box has just come up beside the user's typing): Qt
// drops them unread. They are held instead and sent to the box once it has
// the keyboard, where the guard gives them back to where they were typed;
// a box that waits too long for it is given the keyboard. Keys still held
// when the box goes are sent where they were typed.
class TBlockedKeys : public QAbstractNativeEventFilter {
public:
    explicit TBlockedKeys(QWidget* box) : box_(box)
    {
        if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>())
            connection_ = x11->connection();
        if (connection_)
            qApp->installNativeEventFilter(this);
    }
    ~TBlockedKeys() override
    {
        if (!connection_)
            return;
        qApp->removeNativeEventFilter(this);
        Send(false);
    }
    // The box has the keyboard: the held keys go to it, in order.
    void Release() { Send(true); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t" || !box_ || !box_->isVisible())
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const uint8_t type = event->response_type & 0x7f;
        if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
            return false;
        QWindow* boxWindow = box_->windowHandle();
        if (!boxWindow || QGuiApplication::modalWindow() != boxWindow || QGuiApplication::focusWindow() == boxWindow)
            return false;
        if (held_.empty())
            QTimer::singleShot(200, &context_, [this] { TakeKeyboard(); });
        held_.push_back(*reinterpret_cast<const xcb_key_press_event_t*>(event));
        return true;
    }

private:
    void TakeKeyboard()
    {
        if (held_.empty() || !box_ || !box_->isVisible() || QGuiApplication::focusWindow() == box_->windowHandle())
            return;
        xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_PARENT, xcb_window_t(box_->winId()), XCB_CURRENT_TIME);
        xcb_flush(connection_);
    }
    void Send(bool toBox)
    {
        if (held_.empty())
            return;
        const xcb_window_t boxId = toBox && box_ ? xcb_window_t(box_->winId()) : XCB_NONE;
        for (xcb_key_press_event_t k : std::exchange(held_, {})) {
            if (boxId != XCB_NONE)
                k.event = boxId;
            xcb_send_event(connection_, 0, k.event, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE,
                           reinterpret_cast<const char*>(&k));
        }
        xcb_flush(connection_);
    }

    QPointer<QWidget> box_;
    xcb_connection_t* connection_ = nullptr;
    std::vector<xcb_key_press_event_t> held_;
    QObject context_; // its timer goes with it
};

// Keys that reach a guarded box before the user could have turned to it
// go back to the widget they typed in (or, when that is gone or hidden, to
// the document the user sees), the box's own shortcuts never. The time
// counts from when the box has the keyboard, and again from each key given
// back, so steady typing never reaches it. A press or click in the box's
// first moment is no answer either (the second half of a double-click on
// the box before, a stray click), and each one counts the moment again.
// After that a click, or a key that answers a box (AnswersABox), is the
// user's own turn to it; at a message box a plain letter still goes back,
// as a word typed on, and counts the moment again (a dialog takes it).
class TKeyGiveBack : public QObject {
public:
    TKeyGiveBack(QWidget* box, QWidget* typedIn, bool modal)
        : box_(box), typedIn_(typedIn), hadTarget_(typedIn != nullptr), modal_(modal),
          messageBox_(qobject_cast<QMessageBox*>(box) != nullptr)
    {
        ++guardedCount();
        qApp->installEventFilter(this);
        if (modal_)
            blockedKeys_ = std::make_unique<TBlockedKeys>(box);
    }
    ~TKeyGiveBack() override
    {
        qApp->removeEventFilter(this);
        Deliver(); // none is lost when the box goes first
        --guardedCount();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        const QEvent::Type t = e->type();
        // The window given the keys back is active: they go to it first,
        // before any key typed into it from now on.
        if (t == QEvent::WindowActivate && !waiting_.empty() && watched != box_ && IsTopLevel(watched))
            Deliver();
        if (!box_)
            return false;
        if (watched == box_) {
            // Each showing is a box of its own, read anew.
            if (t == QEvent::Show) {
                shownAt_ = Now();
                earlyAt_ = -1;
            }
            // Each time it gets the keyboard (again) counts: a window
            // manager may hand it over at any moment.
            if (t == QEvent::WindowActivate) {
                keyboardAt_ = Now();
                if (blockedKeys_)
                    blockedKeys_->Release();
            }
        }
        const bool key = t == QEvent::KeyPress || t == QEvent::KeyRelease || t == QEvent::ShortcutOverride;
        const bool mouse =
            t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::MouseButtonDblClick;
        if (!key && !mouse)
            return false;
        if (!IsPartOf(watched, box_))
            return false;
        const qint64 now = Now();
        if (mouse) {
            if (shownAt_ < 0 || now - std::max(shownAt_, earlyAt_) < kUnaskedKeyGraceMs) {
                if (t != QEvent::MouseButtonRelease)
                    earlyAt_ = now;
                return true;
            }
            return false;
        }
        auto* k = static_cast<QKeyEvent*>(e);
        if (IsModifierKey(k->key()))
            return false; // nothing by itself; Alt's letter decides
        // A key is the surest sign that the box has the keyboard.
        if (keyboardAt_ < 0)
            keyboardAt_ = now;
        // Past its first moment, a dialog of the program's own (a prompt
        // with a line to type in) takes every key: only a message box
        // would take a plain letter for a button's.
        if (now - std::max(keyboardAt_, earlyAt_) >= kUnaskedKeyGraceMs && (AnswersABox(k) || !messageBox_))
            return false;
        if (t == QEvent::ShortcutOverride) {
            // The key itself comes next and goes back whole.
            e->accept();
            return true;
        }
        earlyAt_ = now;
        QWidget* target = Target();
        if (!target)
            return true; // typed for another program: never an answer here
        // A modal box keeps the keyboard; the keys still reach the widget.
        // Else the widget's window gets the keyboard back first: its
        // shortcuts (a Ctrl+S) work in the active window only. The keys
        // wait, in order, until it is active (or a moment has passed).
        std::unique_ptr<QEvent> copy(e->clone());
        if (!modal_ && (!waiting_.empty() || !target->window()->isActiveWindow())) {
            if (waiting_.empty()) {
                target->window()->activateWindow();
                QTimer::singleShot(300, this, [this] { Deliver(); });
            }
            waiting_.push_back(std::move(copy));
            return true;
        }
        Deliver(target, copy.get());
        return true;
    }

private:
    // The keys held for the window to be active, given to the widget now.
    void Deliver()
    {
        auto keys = std::exchange(waiting_, {});
        for (auto& key : keys)
            if (QWidget* target = Target())
                Deliver(target, key.get());
    }
    static void Deliver(QWidget* target, QEvent* e) { DeliverKey(target, e); }

private:
    QWidget* Target() const { return hadTarget_ ? KeyTarget(typedIn_, box_) : nullptr; }

    QPointer<QWidget> box_;
    QPointer<QWidget> typedIn_;
    const bool hadTarget_;
    const bool modal_;
    const bool messageBox_;
    qint64 shownAt_ = -1;
    qint64 keyboardAt_ = -1;
    qint64 earlyAt_ = -1; // the last key or press that was no answer
    std::vector<std::unique_ptr<QEvent>> waiting_;
    std::unique_ptr<TBlockedKeys> blockedKeys_;
};

// A box never comes up under the pointer: a click meant for what was there
// (the box before it, in the same place) must not land on its buttons.
static void KeepOffPointer(QWidget* box)
{
    if (!box || !box->isVisible())
        return;
    const QPoint p = QCursor::pos();
    const QRect r = box->frameGeometry();
    constexpr int kMargin = 24;
    if (!r.adjusted(-kMargin, -kMargin, kMargin, kMargin).contains(p))
        return;
    const QScreen* screen = box->screen();
    const QRect avail = screen ? screen->availableGeometry() : QRect();
    auto fits = [&](const QRect& g) { return avail.isEmpty() || avail.contains(g); };
    QRect below = r;
    below.moveTop(p.y() + kMargin);
    QRect above = r;
    above.moveBottom(p.y() - kMargin);
    QRect right = r;
    right.moveLeft(p.x() + kMargin);
    QRect left = r;
    left.moveRight(p.x() - kMargin);
    for (const QRect& g : {below, above, right, left})
        if (fits(g)) {
            box->move(g.topLeft());
            return;
        }
    box->move(below.topLeft());
}

namespace {

MsgAnswer ShowGuardedBox(MsgKind kind, const QString& text, MsgButtons buttons, MsgAnswer keep, QWidget* parent,
                         bool unasked)
{
    TShownBox shown(kind, unasked, keep);
    if (hookSlot())
        return hookSlot()(kind, text, buttons);

    QWidget* typedIn = QApplication::focusWidget();
    if (!parent)
        parent = typedIn ? typedIn->window() : QApplication::activeWindow();
    // Owned by the window it belongs to, which may go while the box waits
    // (the program is closed): then the box goes with it, unanswered.
    QPointer<QMessageBox> box = new TMessageBox(parent);
    if (unasked) {
        box->setWindowModality(Qt::NonModal);
        box->setAttribute(Qt::WA_ShowWithoutActivating);
    } else {
        box->setWindowModality(Qt::ApplicationModal);
    }
    const TBoxButtons b = FillBox(*box, kind, text, buttons);
    if (QPushButton* keeper = ButtonOf(b, keep)) {
        box->setDefaultButton(keeper);
        box->setEscapeButton(keeper);
    }
    TKeyGiveBack giveBack(box, typedIn, !unasked);
    QEventLoop loop;
    QObject::connect(box, &QDialog::finished, &loop, &QEventLoop::quit);
    QObject::connect(box, &QObject::destroyed, &loop, &QEventLoop::quit);
    std::optional<MsgAnswer> answer;
    while (box && !answer) {
        box->show();
        KeepOffPointer(box);
        loop.exec();
        if (!box)
            break;
        QAbstractButton* clicked = box->clickedButton();
        if (b.help && clicked == b.help) {
            OpenHelpContext(0);
            continue;
        }
        answer = AnswerOf(b, clicked).value_or(keep);
    }
    delete box.data();
    return answer.value_or(keep);
}

} // namespace

MsgAnswer ShowUnaskedMessage(MsgKind kind, const QString& text, MsgButtons buttons, MsgAnswer keep, QWidget* parent)
{
    return ShowGuardedBox(kind, text, buttons, keep, parent, true);
}

MsgAnswer ShowGuardedMessage(MsgKind kind, const QString& text, MsgButtons buttons, MsgAnswer keep, QWidget* parent)
{
    return ShowGuardedBox(kind, text, buttons, keep, parent, false);
}

class TRunKeyHold::TFilter : public QObject {
public:
    explicit TFilter(QWidget* typedIn) : typedIn_(typedIn) { qApp->installEventFilter(this); }
    ~TFilter() override { qApp->removeEventFilter(this); }
    void Watch(QWidget* box, bool stopOnly) { boxes_.push_back({box, stopOnly}); }
    bool HasKeys() const { return !held_.empty(); }
    // The command has ended: the held keys go to where the user typed once
    // its window is active (at once when it is; else when it becomes so,
    // before any key typed from then on, or after a moment). Then it goes.
    void Finish()
    {
        boxes_.clear();
        finishing_ = true;
        QWidget* target = Target();
        if (!target || held_.empty()) {
            held_.clear();
            deleteLater();
            return;
        }
        if (target->window()->isActiveWindow()) {
            DeliverAll();
            return;
        }
        target->window()->activateWindow();
        QTimer::singleShot(300, this, [this] { DeliverAll(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        const QEvent::Type t = e->type();
        if (finishing_) {
            const bool activated = t == QEvent::WindowActivate && IsTopLevel(watched);
            if (activated || t == QEvent::KeyPress || t == QEvent::ShortcutOverride)
                DeliverAll(); // the held keys first, in order
            return false;
        }
        const bool key = t == QEvent::KeyPress || t == QEvent::KeyRelease || t == QEvent::ShortcutOverride;
        const bool mouse =
            t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::MouseButtonDblClick;
        if (!key && !mouse && t != QEvent::Show && t != QEvent::WindowActivate && t != QEvent::Close)
            return false;
        bool boxWindow = false;
        TBox* box = BoxOf(watched, boxWindow);
        if (box && watched == box->Widget) {
            // Each showing (the next hit's question in the same box) is
            // read anew.
            if (t == QEvent::Show) {
                box->ShownAt = Now();
                box->KeyboardAt = -1;
                box->EarlyAt = -1;
            }
            if (t == QEvent::WindowActivate)
                box->KeyboardAt = Now();
        }
        // Closed by the window manager (Alt+F4, its close button) before it
        // could be read: no answer and no stop either. The program's own
        // closing is never spontaneous.
        if (t == QEvent::Close && box && e->spontaneous() && Unread(*box, Now())) {
            e->ignore();
            return true;
        }
        if (mouse) {
            if (!box || !Unread(*box, Now()))
                return false;
            if (t != QEvent::MouseButtonRelease)
                box->EarlyAt = Now(); // each press counts the moment again
            return true;
        }
        if (!key)
            return false;
        if (box) {
            if (boxWindow)
                return false; // its widget decides
            const qint64 now = Now();
            if (IsModifierKey(static_cast<QKeyEvent*>(e)->key()))
                return false; // nothing by itself; Alt's letter decides
            if (box->KeyboardAt < 0)
                box->KeyboardAt = now;
            // A progress window's one answer, Escape, is the user's once the
            // window could be read, however they typed before it.
            const bool read = box->StopOnly ? !Unread(*box, now)
                                            : now - std::max(box->KeyboardAt, box->EarlyAt) >= kUnaskedKeyGraceMs;
            if (read && Answers(*box, static_cast<QKeyEvent*>(e)))
                return false; // the user's own turn to the box
            box->KeyboardAt = now;
        }
        if (t == QEvent::ShortcutOverride) {
            e->accept(); // no shortcut now: the key itself comes next and waits
            return true;
        }
        held_.push_back(std::unique_ptr<QEvent>(e->clone()));
        return true;
    }

private:
    struct TBox {
        QPointer<QWidget> Widget;
        bool StopOnly = false;
        qint64 ShownAt = -1;
        qint64 KeyboardAt = -1;
        qint64 EarlyAt = -1; // the last press that was no answer
    };
    // Not yet shown, or shown (or pressed on) too short a time ago to have
    // been read.
    static bool Unread(const TBox& box, qint64 now)
    {
        return box.ShownAt < 0 || now - std::max(box.ShownAt, box.EarlyAt) < kUnaskedKeyGraceMs;
    }
    static bool Answers(const TBox& box, const QKeyEvent* k)
    {
        return box.StopOnly ? k->key() == Qt::Key_Escape : AnswersABox(k);
    }
    // The box `o` belongs to: its window (`window` set) or a widget in it.
    TBox* BoxOf(const QObject* o, bool& window)
    {
        for (TBox& b : boxes_) {
            if (!b.Widget)
                continue;
            window = o == b.Widget->windowHandle();
            if (window || IsPartOf(o, b.Widget))
                return &b;
        }
        window = false;
        return nullptr;
    }
    QWidget* Target() const { return KeyTarget(typedIn_, nullptr); }
    void DeliverAll()
    {
        if (delivered_)
            return;
        delivered_ = true;
        qApp->removeEventFilter(this);
        auto keys = std::exchange(held_, {});
        if (QWidget* target = Target())
            for (auto& key : keys)
                DeliverKey(target, key.get());
        deleteLater();
    }

    QPointer<QWidget> typedIn_;
    std::vector<TBox> boxes_;
    std::vector<std::unique_ptr<QEvent>> held_;
    bool finishing_ = false;
    bool delivered_ = false;
};

TRunKeyHold::TRunKeyHold(QWidget* typedIn) : filter_(std::make_unique<TFilter>(typedIn)) {}

TRunKeyHold::~TRunKeyHold()
{
    filter_.release()->Finish(); // it goes by itself once the keys are given
}

void TRunKeyHold::Watch(QWidget* box, bool stopOnly)
{
    filter_->Watch(box, stopOnly);
}

bool TRunKeyHold::HasKeys() const
{
    return filter_->HasKeys();
}

int RunGuardedDialog(QDialog* dialog)
{
    if (!dialog)
        return QDialog::Rejected;
    TKeyGiveBack giveBack(dialog, QApplication::focusWidget(), true);
    QPointer<QDialog> guard(dialog);
    QTimer::singleShot(0, dialog, [guard] { KeepOffPointer(guard); });
    return dialog->exec();
}

} // namespace zkl
