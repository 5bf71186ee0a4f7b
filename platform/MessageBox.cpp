#include "platform/MessageBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>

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

// The caption and kind of the box being shown, restored when it ends
// (boxes may nest: a box's own handlers).
struct TShownBox {
    explicit TShownBox(MsgKind kind, bool unasked)
        : outerCaption(currentCaption()), outerUnasked(unaskedSlot())
    {
        QString caption = std::exchange(pendingCaption(), QString());
        currentCaption() = caption.isEmpty() ? DefaultCaption(kind) : caption;
        unaskedSlot() = unasked;
    }
    ~TShownBox()
    {
        currentCaption() = outerCaption;
        unaskedSlot() = outerUnasked;
    }
    QString outerCaption;
    bool outerUnasked;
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

MsgAnswer ShowMessage(MsgKind kind, const QString& text, MsgButtons buttons,
                      QWidget* parent, int helpContext)
{
    TShownBox shown(kind, false);
    if (hookSlot())
        return hookSlot()(kind, text, buttons);

    QMessageBox box(parent ? parent : QApplication::activeWindow());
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

// Keys that reach an unasked box before the user could have turned to it
// go back to the widget they typed in, shortcuts included, and that
// widget's window gets the keyboard back. A click on the box, or a key
// after a quiet moment, is the user's own turn to it.
class TKeyGiveBack : public QObject {
public:
    TKeyGiveBack(QWidget* box, QWidget* typedIn) : box_(box), typedIn_(typedIn)
    {
        clock_.start();
        qApp->installEventFilter(this);
    }
    ~TKeyGiveBack() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        const QEvent::Type t = e->type();
        if (t != QEvent::KeyPress && t != QEvent::KeyRelease && t != QEvent::ShortcutOverride
            && t != QEvent::MouseButtonPress)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (turned_ || !box_ || !w || w->window() != box_)
            return false;
        if (t == QEvent::MouseButtonPress) {
            turned_ = true;
            return false;
        }
        if (clock_.elapsed() >= kUnaskedKeyGraceMs) {
            turned_ = true;
            return false;
        }
        if (t == QEvent::ShortcutOverride) {
            // The key itself comes next and goes back whole.
            e->accept();
            return true;
        }
        clock_.restart();
        QWidget* target = typedIn_;
        if (!target)
            return true; // typed for another program: never an answer here
        if (!target->window()->isActiveWindow())
            target->window()->activateWindow();
        auto* key = static_cast<QKeyEvent*>(e);
        if (t == QEvent::KeyPress
            && qt_sendShortcutOverrideEvent(target, key->timestamp(), key->key(), key->modifiers(), key->text(),
                                            key->isAutoRepeat(), ushort(key->count())))
            return true;
        std::unique_ptr<QEvent> copy(e->clone());
        QCoreApplication::sendEvent(target, copy.get());
        return true;
    }

private:
    QPointer<QWidget> box_;
    QPointer<QWidget> typedIn_;
    QElapsedTimer clock_;
    bool turned_ = false;
};

MsgAnswer ShowUnaskedMessage(MsgKind kind, const QString& text, MsgButtons buttons, MsgAnswer keep, QWidget* parent)
{
    TShownBox shown(kind, true);
    if (hookSlot())
        return hookSlot()(kind, text, buttons);

    QWidget* typedIn = QApplication::focusWidget();
    if (!parent)
        parent = typedIn ? typedIn->window() : QApplication::activeWindow();
    // Owned by the window it belongs to, which may go while the box waits
    // (the program is closed): then the box goes with it, unanswered.
    QPointer<QMessageBox> box = new QMessageBox(parent);
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    const TBoxButtons b = FillBox(*box, kind, text, buttons);
    if (QPushButton* keeper = ButtonOf(b, keep)) {
        box->setDefaultButton(keeper);
        box->setEscapeButton(keeper);
    }
    TKeyGiveBack giveBack(box, typedIn);
    QEventLoop loop;
    QObject::connect(box, &QDialog::finished, &loop, &QEventLoop::quit);
    QObject::connect(box, &QObject::destroyed, &loop, &QEventLoop::quit);
    std::optional<MsgAnswer> answer;
    while (box && !answer) {
        box->show();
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

} // namespace zkl
