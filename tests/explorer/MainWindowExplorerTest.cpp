// The code explorer in the running main window: the worker started at
// start-up, the panel filled from the active document, refreshed by typing
// and by document switches, jumps, insertion, files and addresses from the
// panel, emptied when the documents close, and a shut-down that never hangs.
#include <gtest/gtest.h>

#include "QtPrint.h"

#include "core/editor/SynEdit.h"
#include "app/mainwindow/CodeExplorerHooks.h"
#include "app/document/DocumentWindow.h"
#include "core/Routines.h"
#include "app/files/PositionHistory.h"
#include "app/mainwindow/MainWindow.h"
#include "assist/CodeExplorerPanel.h"
#include "assist/CodeExplorerThread.h"
#include "platform/CodePage.h"
#include "platform/Registry.h"
#include "reference/RefTreePanel.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/TestEnv.h"

#include <QAction>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <Qsci/qsciscintillabase.h>
#include <memory>

using namespace zkl;

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

// Bounded wait for the worker's queued hand-back.
bool WaitFor(const std::function<bool()>& done)
{
    return QTest::qWaitFor(done, 10000);
}

QTreeWidgetItem* Item(QTreeWidget* tree, const QString& group, const QString& name)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* g = tree->topLevelItem(i);
        if (g->text(0) != group)
            continue;
        for (int j = 0; j < g->childCount(); ++j)
            if (g->child(j)->text(0) == name)
                return g->child(j);
    }
    return nullptr;
}

class MainWindowExplorer : public zkl::test::MainWindowFixture {
protected:
    void TearDown() override
    {
        SetUrlOpener({});
        MainWindowFixture::TearDown();
    }
    QTemporaryDir prog_, docs_;
    std::unique_ptr<TfmZKLMain> main_;
};

const char* kPage = "<?php\n"
                    "include 'lib.php';\n"
                    "function draw($a) {\n"
                    "  return $a;\n"
                    "}\n"
                    "$count = 1;\n"
                    "?>\n"
                    "<a href=\"http://example.com/\">x</a>\n";
const char* kLib = "<?php\n"
                   "function helper($x) {\n"
                   "}\n";

} // namespace

TEST_F(MainWindowExplorer, ThePanelFollowsTheActiveDocumentFromOpenToShutDown)
{
    TfmZKLMain* m = Start();
    ASSERT_NE(m->CodeExplorerThread, nullptr);
    TCodeExplorerPanel* panel = MainCodeExplorerPanel(m);
    ASSERT_NE(panel, nullptr);
    QTreeWidget* tree = m->tlCodeExplorer;
    const QString lib = WriteDoc(S("lib.php"), S(kLib));
    const QString page = WriteDoc(S("page.php"), S(kPage));

    m->CreateDocWindow(false, page, 0, true);
    TfmEditor* doc = m->FindDocWindow(page);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(WaitFor([&] {
        return Item(tree, S("Функции"), S("draw()")) && Item(tree, S("Переменные"), S("$count"))
               && Item(tree, S("Функции"), S("helper()"));
    }));
    EXPECT_NE(Item(tree, S("Файлы"), S("\"lib.php\"")), nullptr);
    EXPECT_NE(Item(tree, S("Адреса"), S("\"http://example.com/\"")), nullptr);

    // Going to a declaration: caret on its line, both places in the history.
    tree->clearSelection();
    Item(tree, S("Функции"), S("draw()"))->setSelected(true);
    panel->tlCodeExplorerDblClick();
    EXPECT_EQ(m->ActiveDocWindow(), doc);
    EXPECT_EQ(doc->seEditor->CaretY(), 3);
    ASSERT_FALSE(m->PositionHistory.isEmpty());
    EXPECT_EQ(m->PositionHistory.last(), page + S(" <3-1>"));

    // A line inside a collapsed fold: the caret stands on the fold's first
    // line, column 1, and the fold stays collapsed.
    {
        TSynEdit* e = doc->seEditor;
        // Only lines 4 and 5 folded under line 3, whatever the scheme made.
        e->SendScintilla(QsciScintillaBase::SCI_FOLDALL, 1 /* expand */);
        for (int i = 0; i < e->lines(); ++i)
            e->SendScintilla(QsciScintillaBase::SCI_SETFOLDLEVEL, i, 0x400);
        e->SendScintilla(QsciScintillaBase::SCI_SETFOLDLEVEL, 2, 0x400 | 0x2000);
        e->SendScintilla(QsciScintillaBase::SCI_SETFOLDLEVEL, 3, 0x401);
        e->SendScintilla(QsciScintillaBase::SCI_SETFOLDLEVEL, 4, 0x401);
        e->SendScintilla(QsciScintillaBase::SCI_FOLDLINE, 2, 0L /* contract */);
        ASSERT_FALSE(e->SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, 3));
        JumpToPosition(4, page, 5, 0, true);
        EXPECT_EQ(e->CaretY(), 3);
        EXPECT_EQ(e->CaretX(), 1);
        EXPECT_FALSE(e->SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, 3));
        JumpToPosition(6, page, 2, 0, true); // below the fold: as asked
        EXPECT_EQ(e->CaretY(), 6);
        EXPECT_EQ(e->CaretX(), 2);
        JumpToPosition(0, page, 1, 0, true); // no line: nothing
        EXPECT_EQ(e->CaretY(), 6);
        e->SendScintilla(QsciScintillaBase::SCI_FOLDALL, 1 /* expand */);
        e->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1); // the scheme's levels again
    }

    // Ctrl+Enter on a name inserts it at the caret.
    doc->seEditor->SetCaretXY(1, 6);
    tree->clearSelection();
    Item(tree, S("Переменные"), S("$count"))->setSelected(true);
    QTest::keyClick(tree, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(doc->seEditor->LineText(6), S("$count$count = 1;"));
    // The program moved the focus into the editor: one key release is
    // skipped, and typing refreshes again after it.
    EXPECT_TRUE(m->SkipExplorerRefresh);

    // An edit shows up after the next key releases.
    doc->seEditor->SetCaretXY(1, 8);
    doc->seEditor->SetSelText(S("function paint() {}\n"));
    QTest::keyClick(doc->seEditor, Qt::Key_Home);
    EXPECT_FALSE(m->SkipExplorerRefresh);
    QTest::keyClick(doc->seEditor, Qt::Key_Home);
    ASSERT_TRUE(WaitFor([&] { return Item(tree, S("Функции"), S("paint()")) != nullptr; }));

    // The address opens in the system, the included file as a document.
    QList<QUrl> opened;
    SetUrlOpener([&](const QUrl& u) {
        opened << u;
        return true;
    });
    tree->clearSelection();
    Item(tree, S("Адреса"), S("\"http://example.com/\""))->setSelected(true);
    panel->dxGoToAddrClick();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl(S("http://example.com/")));

    tree->clearSelection();
    Item(tree, S("Файлы"), S("\"lib.php\""))->setSelected(true);
    panel->dxOpenFileClick();
    ASSERT_NE(m->FindDocWindow(lib), nullptr);
    EXPECT_EQ(m->ActiveDocWindow(), m->FindDocWindow(lib));
    // The switch to the other document refills the tree with its entries.
    ASSERT_TRUE(WaitFor([&] {
        return Item(tree, S("Функции"), S("helper()")) && !Item(tree, S("Функции"), S("draw()"));
    }));

    // Closing every document empties the tree (the edited one not saved).
    test::MessageRecorder boxes(MsgAnswer::No);
    m->dxCloseAllWindowsClick();
    EXPECT_TRUE(m->DocWindows().isEmpty());
    ASSERT_TRUE(WaitFor([&] { return tree->topLevelItemCount() == 0; }));

    // A request under way at shut-down: the window closes, the worker is gone.
    m->CreateDocWindow(false, page, 0, true);
    m->CodeExplorerThread->RequestRefresh();
    EXPECT_TRUE(m->close());
    EXPECT_EQ(m->CodeExplorerThread, nullptr);
}

TEST_F(MainWindowExplorer, ARunOfKeysCostsOneCopyOfTheTextAfterThePause)
{
    TfmZKLMain* m = Start();
    m->show();
    const QString page = WriteDoc(S("page.php"), S(kPage));
    m->CreateDocWindow(false, page, 0, true);
    TfmEditor* doc = m->FindDocWindow(page);
    ASSERT_NE(doc, nullptr);
    QTreeWidget* tree = m->tlCodeExplorer;
    ASSERT_TRUE(WaitFor([&] { return Item(tree, S("Функции"), S("draw()")) != nullptr; }));
    TCodeExplorerThread* t = m->CodeExplorerThread;
    QTest::qWait(500); // the passes of the opening are over
    const int before = t->PassesRun();

    // A new function typed key by key at the end of the text, the event
    // loop running between the keys as it does for a user.
    doc->seEditor->setFocus();
    doc->seEditor->SetCaretXY(1, 9);
    m->SkipExplorerRefresh = false;
    const QString typed = S("<?php function sketch() {} ?>");
    for (const QChar c : typed) {
        QTest::keyClick(doc->seEditor, c.toLatin1());
        QTest::qWait(20);
    }
    EXPECT_EQ(doc->seEditor->LineText(9), typed);
    // A copy of the whole text a key was the rule: now one after the keys
    // pause (a few more only when the machine held the keys apart).
    EXPECT_LT(t->PassesRun() - before, int(typed.size()) / 2);
    ASSERT_TRUE(WaitFor([&] { return Item(tree, S("Функции"), S("sketch()")) != nullptr; }));
}

// Keys that change no text start no pass over it, in a page as in a plain
// text (which the explorer reads too: its keywords are looked for in any
// text); a key that types, or an undo, does.
TEST_F(MainWindowExplorer, CaretKeysCostNoPassAndTypingStillRefreshes)
{
    struct Case {
        const char* file;
        const char* text;
        const char* found; // a function the explorer lists for it
    };
    const Case cases[] = {
        {"page.php", kPage, "draw()"},
        {"notes.txt", "Заметки: function noted() и name = \"first\"\nвторая строка\nтретья строка\n", "noted()"},
    };
    TfmZKLMain* m = Start();
    m->show();
    QTreeWidget* tree = m->tlCodeExplorer;
    TCodeExplorerThread* t = m->CodeExplorerThread;
    QStringList paths;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = WriteDoc(S(c.file), S(c.text));
        paths << path;
        m->CreateDocWindow(false, path, 0, true);
        TfmEditor* doc = m->FindDocWindow(path);
        ASSERT_NE(doc, nullptr);
        ASSERT_TRUE(WaitFor([&] { return Item(tree, S("Функции"), S(c.found)) != nullptr; }));
        QTest::qWait(700); // the passes of the opening are over
        const int passes = t->PassesRun(), abandoned = t->PassesAbandoned();

        doc->seEditor->setFocus();
        doc->seEditor->SetCaretXY(1, 1);
        m->SkipExplorerRefresh = false;
        const std::pair<Qt::Key, Qt::KeyboardModifiers> moves[] = {
            {Qt::Key_Down, Qt::NoModifier},  {Qt::Key_Down, Qt::NoModifier},  {Qt::Key_Right, Qt::NoModifier},
            {Qt::Key_End, Qt::NoModifier},   {Qt::Key_Home, Qt::NoModifier},  {Qt::Key_Right, Qt::ShiftModifier},
            {Qt::Key_PageDown, Qt::NoModifier}, {Qt::Key_Up, Qt::NoModifier}, {Qt::Key_Home, Qt::ControlModifier},
        };
        for (const auto& [key, mods] : moves) {
            QTest::keyClick(doc->seEditor, key, mods);
            QTest::qWait(20);
        }
        QTest::qWait(800); // longer than the pause after which typing asks
        EXPECT_EQ(t->PassesRun(), passes);
        EXPECT_EQ(t->PassesAbandoned(), abandoned);

        // Typing still refreshes the tree, and so does deleting what was typed.
        doc->seEditor->SetCaretXY(1, doc->seEditor->lines());
        for (const QChar ch : S("function typed() {}"))
            QTest::keyClick(doc->seEditor, ch.toLatin1());
        ASSERT_TRUE(WaitFor([&] { return Item(tree, S("Функции"), S("typed()")) != nullptr; }));
        EXPECT_GT(t->PassesRun(), passes);
        QTest::keyClick(doc->seEditor, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClick(doc->seEditor, Qt::Key_Delete);
        EXPECT_EQ(doc->seEditor->LineText(doc->seEditor->lines()), QString());
        ASSERT_TRUE(WaitFor([&] { return Item(tree, S("Функции"), S("typed()")) == nullptr; }));
    }
    // Back to the first document: its own tree, not the text one's.
    m->ActivateDoc(paths[0]);
    ASSERT_EQ(m->ActiveDocWindow(), m->FindDocWindow(paths[0]));
    ASSERT_TRUE(WaitFor([&] { return Item(tree, S("Функции"), S("draw()")) != nullptr; }));
    ForgetChanges();
}

// A big document is copied for the pass a slice at a time; lines typed at
// its start while the copy goes on are in the tree the pass makes.
TEST_F(MainWindowExplorer, ABigDocumentsTreeFollowsLinesTypedWhileItIsCopied)
{
    TfmZKLMain* m = Start();
    m->show();
    QString text = S("<?php function first() {} ?>\n");
    const QString filler = S("<p>Строка текста страницы, чтобы документ был большим.</p>\n");
    while (text.size() < 3'000'000)
        text += filler;
    text += S("<?php function last() {} ?>\n");
    const int lastLine = int(text.count(QLatin1Char('\n')));
    const QString page = WriteDoc(S("big.php"), text);
    m->CreateDocWindow(false, page, 0, true);
    TfmEditor* doc = m->FindDocWindow(page);
    ASSERT_NE(doc, nullptr);
    QTreeWidget* tree = m->tlCodeExplorer;
    const auto lineOfLast = [&] {
        QTreeWidgetItem* last = Item(tree, S("Функции"), S("last()"));
        if (!last)
            return QString();
        last->setExpanded(true);
        return last->childCount() ? last->child(0)->text(0) : QString();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lineOfLast().isEmpty(); }, zkl::test::HangGuardMs(60000)));
    EXPECT_EQ(lineOfLast(), S("Строка %1").arg(lastLine));

    // Keys at the start, the event loop running between them: some land
    // while a pass's copy is under way.
    doc->seEditor->setFocus();
    doc->seEditor->SetCaretXY(1, 1);
    m->SkipExplorerRefresh = false;
    const QString typed = S("<?php function typed() {} ?>");
    for (const QChar c : typed) {
        QTest::keyClick(doc->seEditor, c.toLatin1());
        QTest::qWait(15);
    }
    QTest::keyClick(doc->seEditor, Qt::Key_Return);
    EXPECT_EQ(doc->seEditor->LineText(1), typed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Item(tree, S("Функции"), S("typed()")) != nullptr; },
                                zkl::test::HangGuardMs(60000)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return lineOfLast() == S("Строка %1").arg(lastLine + 1); },
                                zkl::test::HangGuardMs(60000)));
    EXPECT_NE(Item(tree, S("Функции"), S("first()")), nullptr);
}

TEST_F(MainWindowExplorer, JumpIntoAnotherFileOpensItAndTheToggleShowsAndHidesThePanel)
{
    TfmZKLMain* m = Start();
    m->show();
    const QString lib = WriteDoc(S("lib.php"), S(kLib));
    const QString page = WriteDoc(S("page.php"), S(kPage));
    m->CreateDocWindow(false, page, 0, true);
    QTreeWidget* tree = m->tlCodeExplorer;
    ASSERT_TRUE(WaitFor([&] { return Item(tree, S("Функции"), S("helper()")) != nullptr; }));

    // The entry from the included file: its occurrence names the file and
    // leads into it, opened for the jump.
    QTreeWidgetItem* helper = Item(tree, S("Функции"), S("helper()"));
    ASSERT_EQ(helper->childCount(), 1);
    EXPECT_EQ(helper->child(0)->text(0), S("Строка 2 - (lib.php)"));
    tree->clearSelection();
    helper->child(0)->setSelected(true);
    MainCodeExplorerPanel(m)->dxGoToEnteredClick();
    TfmEditor* libDoc = m->FindDocWindow(lib);
    ASSERT_NE(libDoc, nullptr);
    EXPECT_EQ(m->ActiveDocWindow(), libDoc);
    EXPECT_EQ(libDoc->seEditor->CaretY(), 2);

    // The word under the mouse is looked up in the tree; a word the tree
    // does not know leaves no stale target behind.
    auto pointOf = [&](int line, int column) {
        TSynEdit* e = libDoc->seEditor;
        const long pos = e->SendScintilla(QsciScintillaBase::SCI_FINDCOLUMN, line - 1, column - 1);
        return QPoint(int(e->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, pos)) + 2,
                      int(e->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, pos)) + 2);
    };
    ASSERT_TRUE(libDoc->WordUnderMouse(pointOf(2, 11))); // "helper"
    EXPECT_EQ(libDoc->ElemSubMouse.Category, S("Функции"));
    EXPECT_EQ(libDoc->ElemSubMouse.FileName, lib);
    EXPECT_EQ(libDoc->ElemSubMouse.Line, 2);
    EXPECT_FALSE(libDoc->WordUnderMouse(pointOf(2, 2))); // "function"
    EXPECT_TRUE(libDoc->ElemSubMouse.Category.isEmpty());
    EXPECT_TRUE(libDoc->ElemSubMouse.FileName.isEmpty());
    EXPECT_EQ(libDoc->ElemSubMouse.Line, 0);

    // The declaration under the mouse is shown as plain text.
    EXPECT_EQ(m->StatusPanels[9]->textFormat(), Qt::PlainText);

    // The panel toggle: a command of its own, checkable, in step with the panel.
    QAction* toggle = m->FindCommand(S("dxCodeExplorer"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->isEnabled());
    EXPECT_TRUE(toggle->isCheckable());
    ASSERT_TRUE(m->dpCodeExplorer->isVisible());
    EXPECT_TRUE(toggle->isChecked());
    toggle->trigger();
    EXPECT_TRUE(m->dpCodeExplorer->isHidden());
    EXPECT_FALSE(toggle->isChecked());
    toggle->trigger();
    EXPECT_TRUE(m->dpCodeExplorer->isVisible());
    EXPECT_TRUE(toggle->isChecked());

    // Nodes of the explorer tree may be dropped on the editors.
    bool registered = false;
    for (TTreeDropOnEditors* d : m->findChildren<TTreeDropOnEditors*>())
        registered = registered || d->IsSourceTree(tree);
    EXPECT_TRUE(registered);

    // The explorer items sit in the tree's pop-up menu.
    QMenu* menu = nullptr;
    for (QMenu* candidate : tree->findChildren<QMenu*>())
        if (candidate->actions().contains(MainCodeExplorerPanel(m)->dxGoToEntered))
            menu = candidate;
    if (!menu)
        for (QMenu* candidate : m->findChildren<QMenu*>())
            if (candidate->actions().contains(MainCodeExplorerPanel(m)->dxGoToEntered))
                menu = candidate;
    EXPECT_NE(menu, nullptr);
}

// The explorer joins the reference tree's pop-up menu and the drop filter
// of the trees, and a second call starts nothing more.
TEST_F(MainWindowExplorer, TheSharedMenuAndDropFilterAreJoined)
{
    auto main = std::make_unique<TfmZKLMain>();
    ASSERT_NE(main->ManualsTree, nullptr);
    ASSERT_NE(main->TreeDrops, nullptr);
    AttachCodeExplorer(main.get());
    TCodeExplorerPanel* panel = MainCodeExplorerPanel(main.get());
    ASSERT_NE(panel, nullptr);
    TManualsTree* manuals = main->ManualsTree;
    EXPECT_EQ(manuals->CodeExplorerItems,
              (QList<QAction*>{panel->dxGoToEntered, panel->dxOpenFile, panel->dxGoToAddr}));
    EXPECT_TRUE(manuals->pmManual->actions().contains(panel->dxGoToAddr));
    EXPECT_EQ(main->findChildren<TTreeDropOnEditors*>().size(), 1);
    EXPECT_TRUE(main->TreeDrops->IsSourceTree(main->tlCodeExplorer));
    TCodeExplorerThread* thread = main->CodeExplorerThread;
    ASSERT_NE(thread, nullptr);
    AttachCodeExplorer(main.get());
    EXPECT_EQ(main->CodeExplorerThread, thread);
    EXPECT_EQ(manuals->CodeExplorerItems.size(), 3);
    main.reset(); // the worker is stopped and waited for
}
