#include "app/document/EditorServices.h"

#include "core/editor/SynEdit.h"
#include "app/document/DocumentWindow.h"
#include "app/mainwindow/MainWindow.h"
#include "tools/LineMarks.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QPointer>

namespace zkl {

QString DefaultBracketPairs()
{
    return QStringLiteral("''\"\"(){}[]<>");
}

TfmEditor* WindowOfEditor(TSynEdit* editor)
{
    for (QObject* o = editor; o; o = o->parent())
        if (auto* w = qobject_cast<TfmEditor*>(o))
            return w;
    return nullptr;
}

void ExecEditorCommand(int command)
{
    if (!fmZKLMain)
        return;
    TfmEditor* w = fmZKLMain->ActiveDocWindow();
    if (!w)
        return;
    w->SetPage(0);
    // The editor reports the command as processed, which runs
    // AfterEditorCommand through the window.
    w->seEditor->ExecuteCommand(command);
}

void AfterEditorCommand(TSynEdit* editor, int command)
{
    if (!editor || command < ecSetMarker0 || command > ecSetMarker9)
        return;
    AddImageMark(editor, CurrentMarkKind());
    if (TfmEditor* w = WindowOfEditor(editor))
        w->RefreshSpecialLines();
}

void FocusEditor(TSynEdit* editor)
{
    if (!editor)
        return;
    if (TfmEditor* w = WindowOfEditor(editor))
        w->SetPage(0);
    if (fmZKLMain)
        fmZKLMain->SkipExplorerRefresh = true;
    // From a window beside the main window (the colour chooser, the
    // special characters, a floating panel) the keys go back to the editor's
    // window. A modal box keeps them, and another program is never robbed.
    // (A window of its own counts as active for Qt while one of its tool
    // windows is: the active window itself is compared.)
    QWidget* top = editor->window();
    QWidget* active = QApplication::activeWindow();
    if (active && active != top && !QApplication::activeModalWidget() && top->isVisible())
        top->activateWindow();
    // The focus is given directly: a faked click could land in the gutter.
    editor->setFocus(Qt::OtherFocusReason);
}

void InsertAtCaret(TfmEditor* window, const QString& text, bool select)
{
    if (!window || text.isEmpty())
        return;
    TSynEdit* e = window->seEditor;
    const int a = e->SelStart();
    e->SetSelText(text);
    FocusEditor(e);
    const int length = e->SelStart() - a; // the text's length in the editor's units
    if (select)
        e->Select(a, length);
    else
        e->SetSelStart(a + length);
    if (!select && text.size() > 1 && text.endsWith(QStringLiteral("()")))
        e->SetSelStart(e->SelStart() - 1);
    window->SetPage(0);
}

void SendKey(int virtualKey, Qt::KeyboardModifiers shift, bool /*extended*/)
{
    QWidget* target = QApplication::focusWidget();
    if (!target)
        return;
    QPointer<QWidget> guard(target);
    // Posted, so they are handled after the current event, as typed keys.
    Qt::KeyboardModifiers held;
    const std::pair<Qt::KeyboardModifier, int> mods[] = {
        {Qt::ControlModifier, Qt::Key_Control}, {Qt::ShiftModifier, Qt::Key_Shift}, {Qt::AltModifier, Qt::Key_Alt}};
    for (const auto& [mod, key] : mods)
        if (shift & mod) {
            held |= mod;
            QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, held));
        }
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, virtualKey, held));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, virtualKey, held));
    for (int i = 2; i >= 0; --i)
        if (shift & mods[i].first) {
            held &= ~mods[i].first;
            QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, mods[i].second, held));
        }
}

TSynEdit* CreateScratchEditor()
{
    auto* e = new TSynEdit(fmZKLMain);
    e->setGeometry(-900, -500, 400, 200);
    if (fmZKLMain)
        e->show();
    return e;
}

QString ClosingPairOf(QChar ch, const QString& bracketPairs)
{
    const QString pairs = bracketPairs.isEmpty() ? DefaultBracketPairs() : bracketPairs;
    for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
        if (pairs.at(i) == ch)
            return QString(pairs.at(i + 1));
    return {};
}

QString TagNameAtStart(const QString& text)
{
    auto isLatin = [](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };
    auto isNameChar = [&](QChar c, bool first) {
        if (isLatin(c) || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-' || c == u'!')
            return true;
        // Prefixed names (xsl:template) and dotted names close whole.
        return !first && (c == u':' || c == u'.');
    };
    qsizetype i = 0;
    while (i < text.size() && (text.at(i) == u' ' || text.at(i) == u'\t' || text.at(i) == u'\r' || text.at(i) == u'\n'))
        ++i;
    const qsizetype start = i;
    while (i < text.size() && isNameChar(text.at(i), i == start))
        ++i;
    const QString name = text.mid(start, i - start);
    if (name.isEmpty() || !(isLatin(name.at(0)) || name.at(0) == u'_'))
        return {};
    return name;
}

QString SelectionModeName(int mode)
{
    if (mode == 1)
        return QStringLiteral("Выделение строк");
    if (mode == 2)
        return QStringLiteral("Выделение столбцов");
    return {};
}

void InsertLinesAt(TSynEdit* source, TSynEdit* target)
{
    if (!source || !target)
        return;
    const QStringList lines = source->Lines();
    if (lines.isEmpty())
        return;
    const int at = target->IndexOfLineStart(target->CaretY());
    const int caret = target->CaretIndex();
    target->Select(at, 0);
    const QString text = lines.join(target->LineBreak()) + target->LineBreak();
    target->SetSelText(text);
    target->SetSelStart(caret + int(text.size()));
}

} // namespace zkl
