// The edit menu of the pages' text fields and the sample editor's menu,
// each enabling what it can do as it shows.
#include "app/designer/SchemeDesigner.h"
#include "app/designer/DesignerParts.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTextCursor>

#include "core/editor/SynEdit.h"

namespace zkl {

// Builds two context menus, one shared by the pages' text fields and one for the sample editor,
// and sets which items are enabled just before they show. PopupEditMenu stores the clicked field
// in editTarget_ and then opens popStandard, whose enabling code and item handlers look the field
// up there. The sample menu works on SampleMemo directly. Both enabling methods address items by
// position, separators included, so a change to the order in BuildEditMenus has to be carried into
// their indexes.
QString DesignerMenuText(const char* text, const char* shortcut)
{
    // Shortcuts are shown, not bound: the tree's key handler runs them, so
    // Delete in an edit box never deletes a rule.
    QString s = QString::fromUtf8(text);
    // QMenu draws the text after a tab in its shortcut column. A null shortcut leaves the caption
    // as it is.
    if (shortcut)
        s += QLatin1Char('\t') + QString::fromLatin1(shortcut);
    return s;
}

// ---- menus of the text fields ---------------------------------------------------

void TfmDesigner::BuildEditMenus()
{
    // The edit menu of the edit boxes and the keyword memo.
    popStandard = new QMenu(this);
    auto item = [](QMenu* m, const char* text, const char* shortcut) { return m->addAction(DesignerMenuText(text, shortcut)); };
    // The positions that SetPopupMenuEnables uses start here: undo 0, cut 2, copy 3, paste 4,
    // delete 5 and select all 7, with separators at 1 and 6.
    QAction* undo = item(popStandard, "Отменить", "Ctrl+Z");
    popStandard->addSeparator();
    QAction* cut = item(popStandard, "Вырезать", "Ctrl+X");
    QAction* copy = item(popStandard, "Копировать", "Ctrl+C");
    QAction* paste = item(popStandard, "Вставить", "Ctrl+V");
    QAction* del = item(popStandard, "Удалить", "Del");
    popStandard->addSeparator();
    QAction* all = item(popStandard, "Выделить все", "Ctrl+A");
    connect(popStandard, &QMenu::aboutToShow, this, [this] { SetPopupMenuEnables(); });
    // Wraps an action for either kind of field. The target is looked up when the item is
    // triggered, and f runs with exactly one non-null pointer, so the handlers test just `l`.
    // Without a target nothing runs.
    auto on = [this](QAction* a, std::function<void(QLineEdit*, QPlainTextEdit*)> f) {
        connect(a, &QAction::triggered, this, [this, f = std::move(f)] {
            auto* line = qobject_cast<QLineEdit*>(editTarget_.data());
            auto* memo = qobject_cast<QPlainTextEdit*>(editTarget_.data());
            if (line || memo)
                Guard([&] { f(line, memo); });
        });
    };
    on(undo, [](QLineEdit* l, QPlainTextEdit* m) { l ? l->undo() : m->undo(); });
    on(cut, [](QLineEdit* l, QPlainTextEdit* m) { l ? l->cut() : m->cut(); });
    on(copy, [](QLineEdit* l, QPlainTextEdit* m) { l ? l->copy() : m->copy(); });
    on(paste, [](QLineEdit* l, QPlainTextEdit* m) { l ? l->paste() : m->paste(); });
    on(all, [](QLineEdit* l, QPlainTextEdit* m) { l ? l->selectAll() : m->selectAll(); });
    on(del, [](QLineEdit* l, QPlainTextEdit* m) {
        // With nothing selected, the one character after the caret goes.
        if (l) {
            // Selects one character to the right. At the end of the text there is none, so del()
            // has nothing to remove.
            if (!l->hasSelectedText())
                l->cursorForward(true, 1);
            l->del();
        } else {
            // textCursor() returns a copy, so extending its selection does not move the visible
            // one, but removing text through it still edits the document.
            QTextCursor c = m->textCursor();
            if (!c.hasSelection())
                c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
            c.removeSelectedText();
        }
    });

    // The sample editor's menu.
    popSampleMemoMenu = new QMenu(this);
    // Positions for SetPopupMenuEnables2: add 0, undo 2, cut 4, copy 5, paste 6, delete 7 and
    // select all 9.
    QAction* add = popSampleMemoMenu->addAction(QStringLiteral("Add to Keywords"));
    popSampleMemoMenu->addSeparator();
    QAction* sUndo = item(popSampleMemoMenu, "&Undo", "Ctrl+Z");
    popSampleMemoMenu->addSeparator();
    QAction* sCut = item(popSampleMemoMenu, "Cu&t", "Ctrl+X");
    QAction* sCopy = item(popSampleMemoMenu, "&Copy", "Ctrl+C");
    QAction* sPaste = item(popSampleMemoMenu, "&Paste", "Ctrl+V");
    QAction* sDel = popSampleMemoMenu->addAction(QStringLiteral("&Delete"));
    popSampleMemoMenu->addSeparator();
    item(popSampleMemoMenu, "Select &All", "Ctrl+A");
    connect(popSampleMemoMenu, &QMenu::aboutToShow, this, [this] { SetPopupMenuEnables2(); });
    connect(add, &QAction::triggered, this, [this] {
        Guard([this] {
            if (PageControl->currentWidget() != tabKeywords)
                return;
            // Puts the selection on a line of its own: "if" in the memo and "else" selected give
            // "if", a line break and "else". A memo that already ends in a break gets no second
            // one.
            QString t = Memo->toPlainText();
            if (!t.isEmpty() && !t.endsWith(QLatin1Char('\n')))
                t += QLatin1Char('\n');
            // setPlainText emits textChanged, so KeywordsChange has dealt with the new text before
            // TotalUpdate runs.
            Memo->setPlainText(t + SampleMemo->SelText());
            TotalUpdate();
        });
    });
    connect(sUndo, &QAction::triggered, this, [this] { SampleMemo->undo(); });
    connect(sCut, &QAction::triggered, this, [this] { SampleMemo->cut(); });
    connect(sCopy, &QAction::triggered, this, [this] { SampleMemo->copy(); });
    connect(sPaste, &QAction::triggered, this, [this] { SampleMemo->paste(); });
    connect(sDel, &QAction::triggered, this, [this] { SampleMemo->removeSelectedText(); });
    // "Select All" was added without keeping its pointer and is found as the last action. An item
    // appended before this line would take over its handler.
    connect(popSampleMemoMenu->actions().last(), &QAction::triggered, this, [this] { SampleMemo->selectAll(); });
}

void TfmDesigner::SetPopupMenuEnables()
{
    auto* line = qobject_cast<QLineEdit*>(editTarget_.data());
    auto* memo = qobject_cast<QPlainTextEdit*>(editTarget_.data());
    const QList<QAction*> a = popStandard->actions();
    // With no text field as target, the whole menu is disabled.
    if (!line && !memo) {
        for (QAction* x : a)
            x->setEnabled(false);
        return;
    }
    const QString text = line ? line->text() : memo->toPlainText();
    // A memo's selection reads its line breaks as U+2029.
    const QString sel = line ? line->selectedText()
                             : memo->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    a[0]->setEnabled(line ? line->isUndoAvailable() : memo->document()->isUndoAvailable());
    a[2]->setEnabled(!sel.isEmpty());
    a[3]->setEnabled(!sel.isEmpty());
    a[4]->setEnabled(!QApplication::clipboard()->text().isEmpty());
    // Needs text but no selection, unlike cut and copy, because delete can take the character
    // after the caret.
    a[5]->setEnabled(!text.isEmpty());
    // Off when everything is selected already, and also for an empty field, where both strings are
    // empty.
    a[7]->setEnabled(text != sel);
}

void TfmDesigner::SetPopupMenuEnables2()
{
    const QList<QAction*> a = popSampleMemoMenu->actions();
    // "Add to Keywords" and its separator only on the keyword page.
    const bool keywords = PageControl->currentWidget() == tabKeywords;
    // Hidden actions stay in actions(), so the indexes below hold on the other pages too.
    a[0]->setVisible(keywords);
    a[1]->setVisible(keywords);
    const bool hasSel = SampleMemo->hasSelectedText();
    a[0]->setEnabled(hasSel);
    a[2]->setEnabled(SampleMemo->isUndoAvailable());
    a[4]->setEnabled(hasSel);
    a[5]->setEnabled(hasSel);
    a[6]->setEnabled(!QApplication::clipboard()->text().isEmpty());
    a[7]->setEnabled(hasSel);
    a[9]->setEnabled(SampleMemo->text() != SampleMemo->SelText());
}

void TfmDesigner::PopupEditMenu(QWidget* edit, const QPoint& globalPos)
{
    // Must come before exec(), which emits aboutToShow and so runs SetPopupMenuEnables on this
    // target.
    editTarget_ = edit;
    popStandard->exec(globalPos);
}

void TfmDesigner::PopupSampleMenu(const QPoint& globalPos) { popSampleMemoMenu->exec(globalPos); }

} // namespace zkl
