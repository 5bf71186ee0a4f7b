// The References dialog: the delayed first fill, searches, details, the
// pop-up tree, Esc during a fill and the stored placement.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "RefUiEnv.h"
#include "platform/Registry.h"
#include "reference/RefTree.h"
#include "reference/RefTreePanel.h"
#include "reference/ReferencesDialog.h"
#include "tests/support/TestEnv.h"

using namespace zkl;
using zkl::test::RefUi;

namespace {

// Looks at all depths for exactly this text and gives the first match, or null when there is none.
QTreeWidgetItem* FindNode(QTreeWidget* tree, const QString& text)
{
    const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive, ManualCol);
    return found.value(0);
}

// Removes the stored placement before each test, so that the dialog opens with its defaults and
// not where another test has left it.
class ManualsDialog : public RefUi {
protected:
    void SetUp() override { TRegistry().DeleteKey(ManualsKey()); }
};

} // namespace

TEST_F(ManualsDialog, FirstFillComesAfterTheDialogIsShown)
{
    TfmManuals dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Справочники"));
    dlg.show();
    // Showing the dialog only starts a timer of 200 ms, so the window appears before the long fill
    // begins. Until then the tree is empty and the count is "0 из 0".
    EXPECT_EQ(dlg.tlManuals->topLevelItemCount(), 0);
    EXPECT_EQ(dlg.lbCnt->text(), QStringLiteral("0 из 0"));
    EXPECT_TRUE(dlg.tmBuildManual->isActive());
    EXPECT_EQ(dlg.tmBuildManual->interval(), 200);
    // Polls while events are processed, for up to 3 seconds, which covers the delay and the fill.
    // The label gives the items listed and the items in all, equal here because there is no search
    // text.
    QTRY_COMPARE_WITH_TIMEOUT(dlg.lbCnt->text(), QStringLiteral("2797 из 2797"), 3000);
    EXPECT_EQ(dlg.tlManuals->topLevelItemCount(), 11);
    EXPECT_TRUE(dlg.sbFind->isEnabled());
    EXPECT_FALSE(dlg.tmBuildManual->isActive());
}

TEST_F(ManualsDialog, TheTimerDiesWithADialogClosedBeforeItFires)
{
    // QPointer turns null when its object is destroyed, so it shows that the timer went together
    // with the dialog.
    QPointer<QTimer> timer;
    {
        TfmManuals dlg;
        dlg.show();
        timer = dlg.tmBuildManual;
        dlg.reject();
    }
    EXPECT_TRUE(timer.isNull());
    // The wait is longer than the 200 ms interval, so a timer still alive would have fired within
    // it.
    QTest::qWait(250); // nothing fires into a dead dialog
}

TEST_F(ManualsDialog, SearchThatFindsNothingAndEnterDuringAFill)
{
    TfmManuals dlg;
    dlg.show();
    // Stops the delayed first fill, so that the only fill is the one the test starts itself.
    dlg.tmBuildManual->stop();
    zkl::test::MessageRecorder boxes;
    // The outer blanks are trimmed and the inner one is kept: the message below quotes "zzqqxx
    // нет".
    dlg.edFind->setText(QStringLiteral("  zzqqxx нет  "));
    int presses = 0;
    reftest::SetRefPumpInterval(0);
    reftest::SetRefPumpHook([&] {
        // Enter is pressed on the first three passes of the running fill. If one of them were let
        // through, a second search would run and a second message would be recorded.
        if (presses++ < 3) {
            EXPECT_FALSE(dlg.sbFind->isEnabled());
            QTest::keyClick(dlg.edFind, Qt::Key_Return); // refused: a fill runs
        }
    });
    QTest::keyClick(dlg.edFind, Qt::Key_Return);
    reftest::SetRefPumpHook({});
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text,
              QStringLiteral("Не найдено ни одного элемента,\n\rсодержащего слова: \"zzqqxx нет\"!"));
    EXPECT_EQ(dlg.tlManuals->topLevelItemCount(), 0);
    // The total is known even when nothing matches, unlike the "0 из 0" before the first fill.
    EXPECT_EQ(dlg.lbCnt->text(), QStringLiteral("0 из 2797"));
    EXPECT_TRUE(dlg.isVisible()); // Enter never closed the dialog
    EXPECT_TRUE(dlg.sbFind->isEnabled());
}

TEST_F(ManualsDialog, DetailsFollowTheItemsAndKeepThemOnCategories)
{
    TfmManuals dlg;
    dlg.show();
    dlg.tmBuildManual->stop();
    dlg.edFind->setText(QStringLiteral("table"));
    dlg.sbFindClick();
    QTreeWidgetItem* table = FindNode(dlg.tlManuals, QStringLiteral("<table>"));
    ASSERT_NE(table, nullptr);
    dlg.tlManuals->setCurrentItem(table);
    EXPECT_EQ(dlg.edName->text(), QStringLiteral("<table>"));
    EXPECT_EQ(dlg.edCat->text(), QStringLiteral("HTML тег"));
    EXPECT_EQ(dlg.edCat->palette().color(QPalette::Text), QColor(0xDF, 0, 0));
    EXPECT_FALSE(dlg.meDesc->toPlainText().contains(QLatin1Char('\r')));
    const QString shown = dlg.meDesc->toPlainText();
    // Moving to the parent must not blank the fields, as a category has no description of its own.
    dlg.tlManuals->setCurrentItem(table->parent()); // a category
    EXPECT_EQ(dlg.edName->text(), QStringLiteral("<table>"));
    EXPECT_EQ(dlg.meDesc->toPlainText(), shown);
    // An item whose description is empty keeps the details too.
    const QString saved = EventTable[0].Description;
    EventTable[0].Description.clear();
    // This item is never put into the tree. Its name and kind lead to the row that has just been
    // emptied, and the handler is called with it directly.
    TRefTreeItem empty(EventTable[0].Name, rikEvent);
    dlg.tlManualsChangeNode(&empty);
    // The shared table is whole again before the check, whatever the check finds.
    EventTable[0].Description = saved;
    EXPECT_EQ(dlg.edName->text(), QStringLiteral("<table>"));
}

TEST_F(ManualsDialog, EscapeDuringAFillStopsItPromptly)
{
    TfmManuals dlg;
    dlg.show();
    dlg.tmBuildManual->stop();
    int passes = 0;
    reftest::SetRefPumpInterval(0);
    reftest::SetRefPumpHook([&] {
        // By the 20th pass the fill is under way, so the key arrives inside the running
        // sbFindClick.
        if (++passes == 20)
            QTest::keyClick(&dlg, Qt::Key_Escape);
    });
    dlg.sbFindClick();
    // The limit shows that the fill gave up soon after the key and did not run to its end behind a
    // closed dialog.
    EXPECT_LT(passes, 1000);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(dlg.Filling());
    // The nodes built up to that point are not left behind as half a tree.
    EXPECT_EQ(dlg.tlManuals->topLevelItemCount(), 0);
}

TEST_F(ManualsDialog, PlacementIsStoredAndRestored)
{
    {
        TfmManuals dlg;
        dlg.show();
        dlg.tmBuildManual->stop();
        dlg.resize(800, 500);
        dlg.move(40, 30);
        dlg.Splitter->setSizes({210, 590});
        // Lets pending resize and move events be handled before the dialog closes and its
        // placement is stored.
        QTest::qWait(1);
        dlg.reject();
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(ManualsKey(), false));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("W")), 800);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("H")), 500);
    // "TL" holds the width of the tree, the left part of the splitter.
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("TL")), 210);
    // The stored position is read back and not taken to be (40, 30), because the window system may
    // have put the window elsewhere.
    const int left = *reg.ReadInteger(QStringLiteral("L"));
    const int top = *reg.ReadInteger(QStringLiteral("T"));
    TfmManuals again;
    again.show();
    again.tmBuildManual->stop();
    EXPECT_EQ(again.size(), QSize(800, 500));
    EXPECT_EQ(again.pos(), QPoint(left, top));
    EXPECT_EQ(again.TreeWidth(), 210);
    again.reject();
}

TEST_F(ManualsDialog, APlacementOffEveryScreenIsNotRestored)
{
    {
        TRegistry reg;
        // The key was deleted in SetUp, so it is created here, with a position but no size.
        ASSERT_TRUE(reg.OpenKey(ManualsKey(), true));
        reg.WriteInteger(QStringLiteral("L"), -30000);
        reg.WriteInteger(QStringLiteral("T"), -30000);
    }
    TfmManuals dlg;
    dlg.show();
    dlg.tmBuildManual->stop();
    EXPECT_NE(dlg.pos(), QPoint(-30000, -30000));
    dlg.reject();
}

TEST_F(ManualsDialog, PopupTreeForgetsTheDialogsTree)
{
    {
        TfmManuals dlg;
        dlg.show();
        dlg.tmBuildManual->stop();
        // Opening the menu makes the dialog's tree the one the shared items act on. Once the
        // dialog is gone, PopupTree() must be null, or those items would reach into a destroyed
        // widget.
        dlg.pmManualPopup();
        EXPECT_EQ(PopupTree(), dlg.tlManuals);
        dlg.reject();
    }
    EXPECT_EQ(PopupTree(), nullptr);
    ExpandAllNodes(PopupTree()); // nothing to act on, no crash
}

TEST_F(ManualsDialog, HelpButtonWithoutAHelpFileDoesNothing)
{
    int opened = 0;
    // Counts the calls in place of opening help. The lambda refers to a local counter, so it is
    // taken out again at the end.
    SetHelpOpener([&](int) { ++opened; });
    TfmManuals dlg;
    dlg.btHelp2->click();
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(dlg.HelpContext(), 10);
    SetHelpOpener({});
}
