#include "platform/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <utility>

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

MsgAnswer ShowMessage(MsgKind kind, const QString& text, MsgButtons buttons,
                      QWidget* parent, int helpContext)
{
    QString caption = std::exchange(pendingCaption(), QString());
    if (caption.isEmpty())
        caption = DefaultCaption(kind);
    // Boxes may nest (a box's own handlers); each shows its own caption.
    struct Restore {
        QString outer;
        ~Restore() { currentCaption() = outer; }
    } restore{std::exchange(currentCaption(), caption)};
    if (hookSlot())
        return hookSlot()(kind, text, buttons);

    QMessageBox box(parent ? parent : QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.setText(DisplayText(text));
    box.setWindowTitle(caption);
    switch (kind) {
    case MsgKind::Information: box.setIcon(QMessageBox::Information); break;
    case MsgKind::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgKind::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgKind::Confirmation:
        box.setIcon(QMessageBox::Question);
        break;
    }
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* help = nullptr;
    switch (buttons) {
    case MsgButtons::Ok:
        ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.setEscapeButton(ok);
        break;
    case MsgButtons::OkHelp:
        ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        help = box.addButton(QStringLiteral("&Справка"), QMessageBox::HelpRole);
        box.setEscapeButton(ok);
        break;
    case MsgButtons::OkCancel:
        ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
        box.setEscapeButton(cancel);
        break;
    case MsgButtons::YesNo:
        yes = box.addButton(QStringLiteral("&Да"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("&Нет"), QMessageBox::NoRole);
        box.setEscapeButton(no);
        break;
    case MsgButtons::YesNoCancel:
        yes = box.addButton(QStringLiteral("&Да"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("&Нет"), QMessageBox::NoRole);
        cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
        box.setEscapeButton(cancel);
        break;
    }
    for (;;) {
        box.exec();
        QAbstractButton* clicked = box.clickedButton();
        if (help && clicked == help) {
            OpenHelpContext(helpContext);
            if (buttons == MsgButtons::OkHelp)
                return MsgAnswer::Help;
            continue;
        }
        if (clicked == yes) return MsgAnswer::Yes;
        if (clicked == no) return MsgAnswer::No;
        if (clicked == ok) return MsgAnswer::Ok;
        if (clicked == cancel) return MsgAnswer::Cancel;
        // Closed by the window manager: the escape answer.
        if (buttons == MsgButtons::YesNo) return MsgAnswer::No;
        if (buttons == MsgButtons::Ok || buttons == MsgButtons::OkHelp) return MsgAnswer::Ok;
        return MsgAnswer::Cancel;
    }
}

} // namespace zkl
