// Every tip names menus, option pages and keys that exist in the program the
// user runs: the menus and key bindings are read off the real main window.
#include <gtest/gtest.h>

#include "app/info/InfoDialogs.h"
#include "app/options/OptionsDialog.h"
#include "app/document/DocumentWindow.h"
#include "core/editor/SynEdit.h"
#include "tests/support/MainWindowFixture.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>
#include <QShortcut>
#include <QTabWidget>

using namespace zkl;

namespace {

QString Plain(QString caption)
{
    caption.remove(u'&');
    caption = caption.trimmed();
    while (caption.endsWith(u'.'))
        caption.chop(1);
    return caption.trimmed();
}

void CollectPaths(QMenu* menu, const QString& prefix, QSet<QString>* out)
{
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        const QString path = prefix + QStringLiteral(" > ") + Plain(a->text());
        out->insert(path);
        if (a->menu())
            CollectPaths(a->menu(), path, out);
    }
}

// "Ctrl+Alt+0..9" stands for ten keys.
QStringList Expand(const QString& key)
{
    static const QRegularExpression range(QStringLiteral("^(.*)0\\.\\.9$"));
    const auto m = range.match(key);
    if (!m.hasMatch())
        return {key};
    QStringList out;
    for (int d = 0; d <= 9; ++d)
        out << m.captured(1) + QString::number(d);
    return out;
}

// Keys the document window and the panels take in their own key handlers,
// not through a menu command or the editor's key map, with their handlers.
const QSet<QString>& HandlerKeys()
{
    static const QSet<QString> keys = [] {
        QSet<QString> k = {
            QStringLiteral("Ctrl+Space"),       // completion list (assist/CompletionController)
            QStringLiteral("Ctrl+Shift+Space"), // parameter hint again (assist/CompletionController)
            QStringLiteral("Alt+D"),            // close the last open tag (TfmEditor::seEditorKeyDown)
            QStringLiteral("Ctrl+B"),           // tag hot keys (TfmEditor::HtmlHotKeys)
            QStringLiteral("Ctrl+I"),
            QStringLiteral("Ctrl+U"),
            QStringLiteral("Ctrl+Enter"),       // <br>; next hit in the references; path from the file panel
            QStringLiteral("Shift+Ctrl+Enter"), // previous hit in the references (reference/RefTreePanel)
            QStringLiteral("Ctrl+Shift+Down"),  // word at the caret (TfmEditor::seEditorKeyUp)
            QStringLiteral("Ctrl+Shift+Up"),
        };
        for (int d = 0; d <= 9; ++d) // user buffer cells (TfmEditor::UserBufferKey)
            k << QStringLiteral("Ctrl+Alt+%1").arg(d) << QStringLiteral("Ctrl+Alt+Shift+%1").arg(d);
        return k;
    }();
    return keys;
}

class TipsTruthTest : public zkl::test::MainWindowFixture {};

} // namespace

TEST_F(TipsTruthTest, EveryMenuPathOptionPageAndKeyATipNamesExists)
{
    TfmZKLMain* m = Start();
    QSet<QString> paths;
    for (QAction* top : m->menuBar()->actions()) {
        if (!top->menu())
            continue;
        const QString name = Plain(top->text());
        paths.insert(name);
        CollectPaths(top->menu(), name, &paths);
    }
    ASSERT_TRUE(paths.contains(QStringLiteral("Сервис > Параметры")));

    QSet<QString> keys = HandlerKeys();
    // The editing component's own keys, as the program leaves them.
    TSynEdit* editor = m->ActiveDocWindow()->seEditor;
    for (QsciCommand* c : editor->standardCommands()->commands())
        for (int k : {c->key(), c->alternateKey()})
            if (k)
                keys.insert(QKeySequence(k).toString(QKeySequence::PortableText));
    for (QAction* a : m->findChildren<QAction*>())
        for (const QKeySequence& k : a->shortcuts())
            keys.insert(k.toString(QKeySequence::PortableText));
    for (QShortcut* s : m->findChildren<QShortcut*>())
        keys.insert(s->key().toString(QKeySequence::PortableText));

    QSet<QString> pages;
    {
        TfmParams options(m);
        for (int i = 0; i < options.cxPageControl->count(); ++i)
            pages.insert(Plain(options.cxPageControl->tabText(i)));
    }

    static const QRegularExpression menuPath(QStringLiteral("[Мм]еню ((?:\"[^\"]+\"(?: > )?)+)"));
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]+)\""));
    static const QRegularExpression page(QStringLiteral("вкладк[аеиу],? \"([^\"]+)\""));
    static const QRegularExpression key(
        QStringLiteral("\\b((?:(?:Shift|Ctrl|Alt)\\+)+(?:F\\d+|[A-Z]\\b|0\\.\\.9|\\d\\b|Space|Enter|Tab|Left|Right|Up|Down|Home|End|Del|Ins)"
                       "|F\\d+\\b)"));
    const QList<TAdvices> tips = AdviceList();
    for (int i = 0; i < tips.size(); ++i) {
        const QString text = tips[i].Text.join(u' ');
        const std::string where = QStringLiteral("tip %1 \"%2\"").arg(i + 1).arg(tips[i].Caption).toStdString();
        for (auto it = menuPath.globalMatch(text); it.hasNext();) {
            QStringList parts;
            for (auto q = quoted.globalMatch(it.next().captured(1)); q.hasNext();)
                parts << Plain(q.next().captured(1));
            EXPECT_TRUE(paths.contains(parts.join(QStringLiteral(" > ")))) << where << ": " << parts.join(" > ").toStdString();
        }
        for (auto it = page.globalMatch(text); it.hasNext();) {
            const QString name = it.next().captured(1);
            EXPECT_TRUE(pages.contains(name)) << where << ": page " << name.toStdString();
        }
        for (auto it = key.globalMatch(text); it.hasNext();) {
            for (QString k : Expand(it.next().captured(1))) {
                // Written as the user reads it; compared as Qt writes it.
                const QString portable = QKeySequence(k).toString(QKeySequence::PortableText);
                const QKeySequence seq(k);
                QKeyEvent press(QEvent::KeyPress, seq[0].key(), seq[0].keyboardModifiers());
                const bool editorKit = editor->CommandForKey(&press) != 0;
                EXPECT_TRUE(editorKit || keys.contains(portable) || keys.contains(k)) << where << ": key " << k.toStdString();
            }
        }
    }
}
