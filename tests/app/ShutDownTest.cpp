// Shut-down and "Закрыть все окна" with every panel shown and filled and the
// completion on an editor: nothing watching the panels or the editors may
// be called on a widget that is already being destroyed (run under the
// sanitizers, a call like that ends the test).
#include <gtest/gtest.h>

#include "app/document/DocumentWindow.h"
#include "app/mainwindow/MainWindow.h"
#include "core/editor/SynEdit.h"
#include "reference/RefTables.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/TestEnv.h"

#include <QApplication>
#include <QDockWidget>
#include <QTest>
#include <QTreeWidget>
#include <memory>

using namespace zkl;
using zkl::test::MessageRecorder;

namespace {

class ShutDownTest : public zkl::test::MainWindowFixture {
protected:
    // Both panels shown, both trees filled and opened, the mouse over each,
    // and the editor of a PHP page typed into.
    TfmEditor* FillEverything()
    {
        // The main window builds the reference tables itself, as at a start.
        reftest::ResetAll();
        TfmZKLMain* m = Start();
        m->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m));
        const QString page = WriteDoc(QStringLiteral("page.php"),
                                      QStringLiteral("<?php\nfunction draw($a) {\n  return $a;\n}\n$count = 1;\n?>\n"
                                                     "<a href=\"http://example.com/\">x</a>\n"));
        m->CreateDocWindow(false, page, 0, true);
        TfmEditor* w = m->FindDocWindow(page);
        EXPECT_NE(w, nullptr);
        m->ShowDockPanel(m->dpCodeExplorer, 1);
        m->ShowDockPanel(m->dpManuals, 1);
        EXPECT_TRUE(QTest::qWaitFor([m] { return m->tlCodeExplorer->topLevelItemCount() >= 2; }, 10000));
        EXPECT_GT(m->tlManuals->topLevelItemCount(), 0);
        for (QTreeWidget* tree : {m->tlCodeExplorer, m->tlManuals}) {
            EXPECT_TRUE(tree->isVisible());
            tree->expandAll();
            tree->setCurrentItem(tree->topLevelItem(0));
            QTest::mouseMove(tree->viewport(), QPoint(20, 10));
        }
        if (w) {
            w->seEditor->setFocus();
            QTest::keyClicks(w->seEditor, QStringLiteral("$c"));
            QApplication::processEvents();
        }
        return w;
    }
};

} // namespace

TEST_F(ShutDownTest, ClosingTheMainWindowWithThePanelsShownAndFilled)
{
    ASSERT_NE(FillEverything(), nullptr);
    MessageRecorder boxes(MsgAnswer::No);
    EXPECT_TRUE(main_->close());
    main_.reset();
}

TEST_F(ShutDownTest, CloseAllWindowsWithTheCompletionOnTheEditor)
{
    ASSERT_NE(FillEverything(), nullptr);
    MessageRecorder boxes(MsgAnswer::No);
    main_->Command(QStringLiteral("dxCloseAllWindows"))->trigger();
    EXPECT_TRUE(main_->DocWindows().isEmpty());
    QApplication::processEvents();
    // Typing goes on in a new document after the others are gone.
    main_->Command(QStringLiteral("dxNew"))->trigger();
    ASSERT_NE(main_->ActiveDocWindow(), nullptr);
    main_->ActiveDocWindow()->seEditor->setFocus();
    QTest::keyClicks(main_->ActiveDocWindow()->seEditor, QStringLiteral("ab"));
    EXPECT_EQ(main_->ActiveDocWindow()->seEditor->Text(), QStringLiteral("ab"));
    EXPECT_TRUE(main_->close());
    main_.reset();
}
