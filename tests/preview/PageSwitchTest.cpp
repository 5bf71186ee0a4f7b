// The editor and preview pages as the user switches them: by F9, by a click
// on either page tab and by the menu command, with the save before a preview
// on and off. The tab bar and the page shown must agree after every step,
// and a preview never keeps the main window from closing.
#include <gtest/gtest.h>

#include "core/editor/SynEdit.h"
#include "app/document/DocumentWindow.h"
#include "app/mainwindow/MainWindow.h"
#include "app/preview/PreviewPage.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QWebEngineView>
#include <QWindow>

using namespace zkl;

namespace {

class PageSwitch : public zkl::test::MainWindowFixture {
protected:
    TfmEditor* OpenPage(bool saveForPreview)
    {
        const QString path = WriteFile(QStringLiteral("page.html"), "<html><body><p>x</p></body></html>\n");
        TfmZKLMain* m = Start();
        m->AppOptions.SaveForPreview = saveForPreview;
        m->show();
        m->CreateDocWindow(false, path);
        m->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m));
        return m->FindDocWindow(path);
    }
    void PressF9(TfmEditor* w)
    {
        w->seEditor->setFocus();
        QTest::keyClick(w->seEditor, Qt::Key_F9);
        QApplication::processEvents();
    }
    void ClickTab(TfmEditor* w, int index)
    {
        QTest::mouseClick(w->TabSet, Qt::LeftButton, {}, w->TabSet->tabRect(index).center());
        QApplication::processEvents();
    }
    // The tab bar, the page stack, the menu check and the page number agree.
    static void ExpectPage(TfmZKLMain* m, TfmEditor* w, int page, const char* step)
    {
        SCOPED_TRACE(step);
        EXPECT_EQ(w->TabSet->currentIndex(), page);
        EXPECT_EQ(w->Notebook->currentIndex(), page);
        EXPECT_EQ(w->Page(), page);
        if (QAction* a = m->FindCommand(QStringLiteral("dxPreviewOrEdit")))
            EXPECT_EQ(a->isChecked(), page == 1);
    }
};

} // namespace

TEST_F(PageSwitch, EveryRouteLeavesTabsAndPageInAgreement)
{
    for (const bool save : {true, false}) {
        for (const bool modified : {false, true}) {
            SCOPED_TRACE(testing::Message() << "SaveForPreview=" << save << " modified=" << modified);
            TfmEditor* w = OpenPage(save);
            ASSERT_NE(w, nullptr);
            TfmZKLMain* m = main_.get();
            QAction* menu = m->FindCommand(QStringLiteral("dxPreviewOrEdit"));
            ASSERT_NE(menu, nullptr);
            zkl::test::MessageRecorder boxes;
            const auto dirty = [&] {
                if (!modified)
                    return;
                w->seEditor->setFocus();
                QTest::keyClick(w->seEditor, Qt::Key_End, Qt::ControlModifier);
                QTest::keyClicks(w->seEditor, QStringLiteral("<!-- y -->"));
            };
            dirty();
            PressF9(w);
            ExpectPage(m, w, 1, "F9 to the preview");
            PressF9(w);
            ExpectPage(m, w, 0, "F9 back to the editor");
            dirty();
            ClickTab(w, 1);
            ExpectPage(m, w, 1, "click on Просмотр");
            ClickTab(w, 0);
            ExpectPage(m, w, 0, "click on Редактор");
            dirty();
            menu->trigger();
            ExpectPage(m, w, 1, "menu to the preview");
            ClickTab(w, 0);
            ExpectPage(m, w, 0, "click on Редактор after the menu");
            ClickTab(w, 1);
            ExpectPage(m, w, 1, "click on Просмотр again");
            menu->trigger();
            ExpectPage(m, w, 0, "menu back to the editor");
            if (save)
                EXPECT_FALSE(w->seEditor->Modified());
            w->seEditor->SetModified(false);
            main_.reset();
        }
    }
}

TEST_F(PageSwitch, AfterALoadedPreviewTheMainWindowStillCloses)
{
    TfmEditor* w = OpenPage(true);
    ASSERT_NE(w, nullptr);
    TfmZKLMain* m = main_.get();
    PressF9(w);
    ASSERT_EQ(w->Page(), 1);
    // Wait until the page has loaded.
    QTRY_VERIFY_WITH_TIMEOUT(!w->Preview->Loading() && w->Preview->LoadsFinished() > 0, 20000);
    QTest::qWait(300);
    zkl::test::MessageRecorder boxes;
    // A close request as the window manager sends it, twice.
    QCloseEvent first;
    QApplication::sendEvent(m, &first);
    EXPECT_TRUE(first.isAccepted());
    EXPECT_TRUE(m->close());
    EXPECT_TRUE(boxes.shown().empty());
}

// The first preview puts the browser's page into the main window. The
// window the window manager knows must stay the same one: a close request
// sent to it still reaches the program and asks about the unsaved document.
// (Offscreen the browser has no graphics to switch to; the same walk on a
// real X display with a window manager is tests/preview_window_check.sh.)
TEST_F(PageSwitch, TheFirstPreviewKeepsTheMainWindowsOwnWindow)
{
    TfmEditor* w = OpenPage(false);
    ASSERT_NE(w, nullptr);
    TfmZKLMain* m = main_.get();
    const WId id = m->winId();
    const QPointer<QWindow> handle = m->windowHandle();
    ASSERT_FALSE(handle.isNull());
    w->seEditor->setFocus();
    QTest::keyClick(w->seEditor, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(w->seEditor, QStringLiteral("<!-- y -->"));
    ASSERT_TRUE(w->seEditor->Modified());

    PressF9(w);
    ASSERT_EQ(w->Page(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!w->Preview->Loading() && w->Preview->LoadsFinished() > 0, 20000);
    // The page is drawn by a widget that the view makes inside itself.
    QTRY_VERIFY_WITH_TIMEOUT(w->Preview->WebBrowser && w->Preview->WebBrowser->focusProxy(), 20000);
    QTest::qWait(200);
    ASSERT_FALSE(handle.isNull()) << "the main window's native window was destroyed by the preview";
    EXPECT_EQ(m->windowHandle(), handle.data());
    EXPECT_EQ(m->winId(), id);
    EXPECT_EQ(handle->winId(), id);

    // The window manager's close request, to the window it was shown: Cancel
    // keeps everything open, No closes.
    {
        zkl::test::MessageRecorder boxes(MsgAnswer::Cancel);
        QCloseEvent request;
        QApplication::sendEvent(handle.data(), &request);
        EXPECT_FALSE(request.isAccepted());
        ASSERT_EQ(boxes.shown().size(), 1U);
        EXPECT_TRUE(boxes.shown().front().text.contains(QStringLiteral("Сохранить изменения?")));
        EXPECT_TRUE(m->isVisible());
    }
    zkl::test::MessageRecorder boxes(MsgAnswer::No);
    QCloseEvent request;
    QApplication::sendEvent(handle.data(), &request);
    EXPECT_TRUE(request.isAccepted());
    EXPECT_EQ(boxes.shown().size(), 1U);
    EXPECT_FALSE(m->isVisible());
}
