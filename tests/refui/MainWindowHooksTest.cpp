// The reference in the main window: the docked tree filled at start-up,
// F1 with and without a document, and insertion of a node at the caret.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QDockWidget>
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>

#include "RefUiEnv.h"
#include "core/editor/SynEdit.h"
#include "app/document/DocumentWindow.h"
#include "app/mainwindow/MainWindow.h"
#include "assist/DescriptionHint.h"
#include "assist/DescriptionPanel.h"
#include "platform/Registry.h"
#include "reference/RefTree.h"
#include "reference/RefTreePanel.h"
#include "reference/ReferencesDialog.h"

using namespace zkl;

namespace {

// Runs each test against a main window of its own, with a temporary program directory and no
// stored settings. The window is built through FormCreate and FormShow without show(), so tests
// that use the mouse or need laid-out widgets show it themselves.
class MainWindowReference : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(prog_.isValid());
        // The directory and the empty registry key have to be in place before the window is
        // created, or it could start with the settings of an earlier run.
        qputenv("ZKL_PROGRAM_DIR", prog_.path().toLocal8Bit());
        TRegistry().DeleteKey(ZklKey());
        // The main window builds the tables itself, as at a start.
        reftest::ResetAll();
        main_ = std::make_unique<TfmZKLMain>();
        main_->FormCreate();
        main_->FormShow();
    }
    // The window goes first, while the program directory is still set. The reference tables belong
    // to the whole process, so if a test leaves them unfinished they are emptied and loaded again
    // for the fixtures that expect them ready.
    void TearDown() override
    {
        main_.reset();
        qunsetenv("ZKL_PROGRAM_DIR");
        if (!ReferenceReady()) {
            reftest::ResetAll();
            LoadReferenceTables();
        }
    }
    // Opens a new document, which becomes the active one, and fills its editor. The result may be
    // null: a function that returns a value cannot use ASSERT, so the failure is only recorded
    // here and the caller has to check the pointer.
    TfmEditor* Document(const QString& text)
    {
        main_->CreateDocWindow(false, QString());
        TfmEditor* doc = main_->ActiveDocWindow();
        EXPECT_NE(doc, nullptr);
        if (doc)
            doc->seEditor->SetText(text);
        return doc;
    }
    // Makes the first node with exactly this text, at any depth, the only selected one. The old
    // selection is cleared first because describing and inserting work on a single selected node.
    // An ASSERT in here ends this helper and not the test that called it.
    void SelectNode(const QString& text)
    {
        QTreeWidgetItem* node =
            main_->tlManuals->findItems(text, Qt::MatchExactly | Qt::MatchRecursive, ManualCol).value(0);
        ASSERT_NE(node, nullptr) << text.toStdString();
        main_->tlManuals->clearSelection();
        node->setSelected(true);
    }
    // Triggers the command's action directly and sends no key press, so it works without keyboard
    // focus. That the F1 key belongs to this command is checked in
    // TheReferenceCommandsAreConnected.
    void F1()
    {
        QAction* command = main_->FindCommand(QStringLiteral("dxWhatText"));
        ASSERT_NE(command, nullptr);
        ASSERT_TRUE(command->isEnabled());
        command->trigger();
    }
    void CloseAllDocuments()
    {
        for (TfmEditor* w : main_->DocWindows()) {
            // An editor marked as unmodified can close without a question about saving, which
            // would hold up the test.
            w->seEditor->setModified(false);
            w->close();
        }
    }

    // Declared before main_ and so destroyed after it: the directory outlives the window that uses
    // it.
    QTemporaryDir prog_;
    std::unique_ptr<TfmZKLMain> main_;
};

} // namespace

TEST_F(MainWindowReference, TheDockedTreeHoldsTheWholeReference)
{
    EXPECT_EQ(main_->dpManuals->windowTitle(), QStringLiteral("Справочники"));
    // The fill at start-up must be complete by now, since nothing here waits for it. The
    // References dialog ends up with the same 11 top nodes.
    EXPECT_EQ(main_->tlManuals->topLevelItemCount(), 11);
    EXPECT_EQ(main_->tlManuals->topLevelItem(0)->text(ManualCol), QStringLiteral("ASP"));
    EXPECT_FALSE(main_->tlManuals->topLevelItem(0)->icon(ManualCol).isNull());
}

TEST_F(MainWindowReference, F1WithoutADocumentDoesNothing)
{
    CloseAllDocuments();
    ASSERT_EQ(main_->ActiveDocWindow(), nullptr);
    // The panel is hidden on purpose, so that finding it still hidden proves that F1 did not open
    // it.
    main_->dpDescriptionHint->hide();
    const QString before = main_->DescriptionPanel->meHintDesc->toPlainText();
    F1();
    EXPECT_TRUE(main_->dpDescriptionHint->isHidden());
    EXPECT_EQ(main_->DescriptionPanel->meHintDesc->toPlainText(), before);
}

TEST_F(MainWindowReference, F1DescribesTheWordAtTheCaretOrTheSelectionAsItIs)
{
    TfmEditor* doc = Document(QStringLiteral("a table b"));
    ASSERT_NE(doc, nullptr);
    // The text counts from 0: "table" takes positions 2 to 6, so caret 4 stands between "a" and
    // "b" of the word.
    doc->seEditor->SetSelStart(4); // inside "table"
    main_->dpDescriptionHint->hide();
    F1();
    // F1 also brings back a hidden panel, not only its text.
    EXPECT_FALSE(main_->dpDescriptionHint->isHidden());
    EXPECT_EQ(main_->DescriptionPanel->lnHintName->text(), QStringLiteral("<table>"));
    EXPECT_GT(main_->DescriptionPanel->Count(), 1);
    // A selection is taken untrimmed: " table " finds nothing.
    doc->seEditor->SetSelStart(1);
    // From 1, seven characters cover the word and the blank on either side of it. The selection
    // goes before the word at the caret, so its blanks reach the lookup and nothing matches.
    doc->seEditor->SetSelLength(7);
    EXPECT_EQ(doc->seEditor->SelText(), QStringLiteral(" table "));
    F1();
    EXPECT_EQ(main_->DescriptionPanel->Count(), 0);
    EXPECT_TRUE(main_->DescriptionPanel->lnHintName->text().isEmpty());
    // The panel's own button does what F1 does.
    doc->seEditor->SetSelStart(4);
    main_->DescriptionPanel->sbShowDesc->click();
    EXPECT_EQ(main_->DescriptionPanel->lnHintName->text(), QStringLiteral("<table>"));
}

// Selecting another document's tab, or closing a document, empties the panel
// and shows "0"; the list of matches keeps the old entries, which the count
// button no longer opens.
TEST_F(MainWindowReference, TabChangeAndCloseClearTheDescriptionButKeepTheMatches)
{
    TfmEditor* first = Document(QStringLiteral("first"));
    TfmEditor* second = Document(QStringLiteral("a table b"));
    ASSERT_TRUE(first && second);
    // The clicks below aim at tab rectangles, which are dependable only after the window has been
    // laid out and exposed.
    main_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
    TDescriptionHint* panel = main_->DescriptionPanel;
    // Fills the panel from the second document. F1 works on the active document, so that one must
    // be active at each call. The step is done twice because each way of clearing has to start
    // from a filled panel.
    const auto describe = [&] {
        second->seEditor->SetSelStart(4);
        F1();
        ASSERT_EQ(panel->lnHintName->text(), QStringLiteral("<table>"));
        ASSERT_GT(panel->Count(), 1);
    };
    // Checks that labels, memo and count are empty while the menu still has its old number of
    // actions. The text in "how" names the step in a failure message.
    const auto expectCleared = [&](const char* how, int entries) {
        EXPECT_TRUE(panel->lnHintName->text().isEmpty()) << how;
        EXPECT_TRUE(panel->lnHintRazdel->text().isEmpty()) << how;
        EXPECT_TRUE(panel->meHintDesc->toPlainText().isEmpty()) << how;
        EXPECT_EQ(panel->sbDescCnt->text(), QStringLiteral("0")) << how;
        EXPECT_EQ(int(panel->pmDesc->actions().size()), entries) << how;
    };
    describe();
    // Both rounds describe the same word, so this one number serves for the tab click and for the
    // close.
    const int entries = int(panel->pmDesc->actions().size());
    QTabBar* tabs = main_->tcChildrenTabs;
    // The window list holds the keys in the order of the tabs.
    const auto tabOf = [this](TfmEditor* w) {
        const auto items = main_->lbFilesList->findItems(DocKey(w), Qt::MatchExactly);
        return items.isEmpty() ? -1 : main_->lbFilesList->row(items.first());
    };
    // The positions are looked up once. They hold for both clicks because no document is opened or
    // closed in between.
    const int firstTab = tabOf(first);
    const int secondTab = tabOf(second);
    ASSERT_GE(firstTab, 0);
    ASSERT_GE(secondTab, 0);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(firstTab).center());
    ASSERT_EQ(main_->ActiveDocWindow(), first);
    expectCleared("tab click", entries);

    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(secondTab).center());
    ASSERT_EQ(main_->ActiveDocWindow(), second);
    describe();
    first->seEditor->setModified(false);
    // The closed document is not the active one. The panel is emptied all the same, although the
    // second document stays in front.
    first->close();
    // Gives work that the close has left in the event queue a chance to run before the panel is
    // checked.
    QApplication::processEvents();
    expectCleared("close", entries);
}

// Both insertions go through the double-click handler, and the second one depends on where the
// first has left the caret.
TEST_F(MainWindowReference, InsertingANodeWithBracketsLeavesTheCaretBetweenThem)
{
    TfmEditor* doc = Document(QString());
    ASSERT_NE(doc, nullptr);
    SelectNode(QStringLiteral("strlen()"));
    tlManualsDblClick(main_->tlManuals);
    EXPECT_EQ(doc->seEditor->Text(), QStringLiteral("strlen()"));
    // "strlen()" has 8 characters, and the caret goes one back from its end, to 7, ready for an
    // argument.
    EXPECT_EQ(doc->seEditor->CaretIndex(), 7);
    SelectNode(QStringLiteral("<table>"));
    tlManualsDblClick(main_->tlManuals);
    EXPECT_EQ(doc->seEditor->Text(), QStringLiteral("strlen(<table>)"));
    // "<table>" adds 7 characters at position 7, so the caret is at 14, behind the inserted text
    // and before ")". Text that does not end in brackets leaves the caret at its end.
    EXPECT_EQ(doc->seEditor->CaretIndex(), 14);
}

TEST_F(MainWindowReference, InsertionWithoutADocumentDoesNothing)
{
    CloseAllDocuments();
    // A node that could be inserted is selected, so that only the lack of a document can stop the
    // insertion.
    SelectNode(QStringLiteral("strlen()"));
    tlManualsDblClick(main_->tlManuals); // no crash, nothing to insert into
    EXPECT_EQ(main_->ActiveDocWindow(), nullptr);
}

TEST_F(MainWindowReference, AClickInTheTreeDescribesAndSetsTheCountToOne)
{
    // Nothing is typed into this document. It is opened so that there is one to close at the end
    // of the test.
    Document(QString());
    main_->DescriptionPanel->DescribeWord(QStringLiteral("table"));
    ASSERT_GT(main_->DescriptionPanel->Entries().size(), 1);
    SelectNode(QStringLiteral("strlen()"));
    tlManualsClick(main_->tlManuals);
    EXPECT_EQ(main_->DescriptionPanel->lnHintName->text(), QStringLiteral("strlen()"));
    EXPECT_EQ(main_->DescriptionPanel->Count(), 1);
    EXPECT_TRUE(main_->DescriptionPanel->Entries().isEmpty());
    // Closing a document clears the panel; its entries stay.
    main_->DescriptionPanel->DescribeWord(QStringLiteral("table"));
    const int entries = main_->DescriptionPanel->Entries().size();
    CloseAllDocuments();
    // Count() follows the number on the button and Entries() the list, so after a close they may
    // differ: 0 against the full list.
    EXPECT_EQ(main_->DescriptionPanel->Count(), 0);
    EXPECT_EQ(main_->DescriptionPanel->Entries().size(), entries);
}

// Each panel can be closed by its command or by its own button, and the check mark of the command
// must follow in both cases.
TEST_F(MainWindowReference, PanelTogglesFollowThePanels)
{
    struct Case {
        const char* command;
        QDockWidget* panel;
    };
    main_->show();
    for (const Case& c : {Case{"dxManuals", main_->dpManuals}, Case{"dxDescriptionHint", main_->dpDescriptionHint}}) {
        SCOPED_TRACE(c.command);
        QAction* toggle = main_->FindCommand(QString::fromLatin1(c.command));
        ASSERT_NE(toggle, nullptr);
        EXPECT_TRUE(toggle->isEnabled());
        EXPECT_TRUE(toggle->isCheckable());
        // A first start (no stored layout) hides the reference panel.
        EXPECT_EQ(toggle->isChecked(), !c.panel->isHidden());
        // Whatever the start-up state was, both panels go through the steps below from an open
        // state.
        if (c.panel->isHidden())
            main_->ShowDockPanel(c.panel, 1);
        EXPECT_TRUE(toggle->isChecked());
        // A dock that is tabbed behind another one does not count as hidden, yet cannot be seen.
        // Raising it puts it in front before the command is tried.
        c.panel->raise();
        // Closed by the command, then by the panel's own close button, then
        // opened by the command again: the check always tells the truth.
        toggle->trigger();
        EXPECT_TRUE(c.panel->isHidden());
        EXPECT_FALSE(toggle->isChecked());
        toggle->trigger();
        EXPECT_FALSE(c.panel->isHidden());
        EXPECT_TRUE(toggle->isChecked());
        // The command takes no part in this close, so its check can change only by following the
        // panel.
        c.panel->close();
        EXPECT_FALSE(toggle->isChecked());
        toggle->trigger();
        EXPECT_FALSE(c.panel->isHidden());
        EXPECT_TRUE(toggle->isChecked());
    }
}

TEST_F(MainWindowReference, TheReferenceCommandsAreConnected)
{
    for (const char* name : {"dxWhatText", "dxShowManuals"}) {
        QAction* command = main_->FindCommand(QString::fromLatin1(name));
        ASSERT_NE(command, nullptr) << name;
        EXPECT_TRUE(command->isEnabled()) << name;
    }
    // The other tests trigger the action directly, so the key itself is checked here.
    EXPECT_EQ(main_->FindCommand(QStringLiteral("dxWhatText"))->shortcut(), QKeySequence(Qt::Key_F1));
}

TEST_F(MainWindowReference, TheMemoTakesDropsOfTheTreeAndOfAnyEditor)
{
    TfmEditor* first = Document(QStringLiteral("alpha table"));
    ASSERT_NE(first, nullptr);
    // "alpha " takes six characters, so start 6 and length 5 select "table".
    first->seEditor->SetSelStart(6);
    first->seEditor->SetSelLength(5);
    // The second document is active and holds a different word. If the drop read the active
    // editor, the panel would show strlen.
    TfmEditor* second = Document(QStringLiteral("strlen"));
    ASSERT_EQ(main_->ActiveDocWindow(), second);
    THintMemo* memo = main_->DescriptionPanel->meHintDesc;
    // The selection of the editor the drag came from, not the active one's.
    EXPECT_TRUE(memo->Drop(first->seEditor->viewport()));
    EXPECT_EQ(main_->DescriptionPanel->lnHintName->text(), QStringLiteral("<table>"));
    EXPECT_GT(main_->DescriptionPanel->Count(), 1);
    // A node of the reference tree: the tree's selected node is described.
    SelectNode(QStringLiteral("strlen()"));
    // The memo is told only which widget the drag came from. The node is taken from the tree's
    // selection, so it must be selected before the drop.
    EXPECT_TRUE(memo->Drop(main_->tlManuals));
    EXPECT_EQ(main_->DescriptionPanel->lnHintName->text(), QStringLiteral("strlen()"));
    EXPECT_EQ(main_->DescriptionPanel->Count(), 1);
    // Anything else, another program's drags included, is refused.
    QTreeWidget otherTree;
    EXPECT_FALSE(memo->Drop(&otherTree));
    EXPECT_FALSE(memo->Drop(main_->lbFilesList));
    EXPECT_FALSE(memo->Drop(nullptr));
    // A refused drop leaves the description as it was.
    EXPECT_EQ(main_->DescriptionPanel->lnHintName->text(), QStringLiteral("strlen()"));
}

TEST_F(MainWindowReference, ATreeNodeDroppedOnAnEditorGoesInAtTheCaret)
{
    TfmEditor* doc = Document(QStringLiteral("ab"));
    ASSERT_NE(doc, nullptr);
    // The caret stands between "a" and "b". It decides where the text goes, not the drop point (5,
    // 5) of the events below.
    doc->seEditor->SetSelStart(1);
    SelectNode(QStringLiteral("<table>"));
    QMimeData mime;
    // A drop event keeps only a pointer to its mime data, so that object is shared by reference
    // and has to outlive the events. Each attempt gets an event of its own, because being accepted
    // changes its state.
    auto drop = [&mime] {
        return QDropEvent(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier, QEvent::Drop);
    };
    // Drops on a scroll area arrive at its viewport, so that is the target the filter has to trace
    // back to an editor.
    QWidget* area = doc->seEditor->viewport();
    QDropEvent fromTree = drop();
    // The result tells whether the filter has dealt with the event. False leaves it to the normal
    // handling.
    EXPECT_TRUE(main_->TreeDrops->HandleDrag(area, &fromTree, main_->tlManuals));
    EXPECT_TRUE(fromTree.isAccepted());
    EXPECT_EQ(doc->seEditor->Text(), QStringLiteral("a<table>b"));
    // Other trees, other programs and targets that are no editor are left alone.
    QTreeWidget otherTree;
    QDropEvent fromOther = drop(), fromOutside = drop(), onList = drop();
    EXPECT_FALSE(main_->TreeDrops->HandleDrag(area, &fromOther, &otherTree));
    EXPECT_FALSE(main_->TreeDrops->HandleDrag(area, &fromOutside, nullptr));
    EXPECT_FALSE(main_->TreeDrops->HandleDrag(main_->lbFilesList, &onList, main_->tlManuals));
    EXPECT_EQ(doc->seEditor->Text(), QStringLiteral("a<table>b"));
}

TEST_F(MainWindowReference, TheReferencesCommandShowsTheDialogAndForgetsItsTree)
{
    bool shown = false;
    // The command opens a modal dialog and returns only after it closes. The check is therefore
    // queued beforehand and runs inside the dialog's own event loop.
    QTimer::singleShot(0, [&shown] {
        auto* dialog = qobject_cast<TfmManuals*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        shown = true;
        dialog->pmManualPopup(); // the shared items now act on the dialog's tree
        EXPECT_EQ(PopupTree(), dialog->tlManuals);
        // Ends the modal loop, without which trigger() below would not return.
        dialog->reject();
    });
    main_->FindCommand(QStringLiteral("dxShowManuals"))->trigger();
    EXPECT_TRUE(shown);
    // The dialog's tree is gone by now, so the shared menu items must hold null and not its old
    // address.
    EXPECT_EQ(PopupTree(), nullptr);
    ExpandAllNodes(PopupTree()); // nothing to act on, no crash
}
