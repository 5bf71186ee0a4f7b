// The main window as a user meets it: its title, minimised documents chosen
// again by every route, tiling many documents, and the order Save All and
// Save As go through the documents.
#include <gtest/gtest.h>

#include "core/editor/SynEdit.h"
#include "app/document/DocumentWindow.h"
#include "app/files/Saving.h"
#include "app/mainwindow/MainWindow.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>

using namespace zkl;

namespace {

class WindowPaths : public zkl::test::MainWindowFixture {
protected:
    void TearDown() override
    {
        SetSaveFileChooser({});
        if (main_)
            for (TfmEditor* w : main_->DocWindows())
                w->seEditor->SetModified(false);
        MainWindowFixture::TearDown();
    }
    TfmZKLMain* StartShown()
    {
        TfmZKLMain* m = Start();
        m->resize(1200, 850);
        m->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m));
        return m;
    }
    // Eight named documents; the untouched blank of the start gives way.
    QList<TfmEditor*> OpenEight()
    {
        QList<TfmEditor*> out;
        for (int i = 1; i <= 8; ++i) {
            const QString path = WriteFile(QStringLiteral("doc%1.html").arg(i), "<p>x</p>\n");
            main_->CreateDocWindow(false, path, 0, true);
            out << main_->FindDocWindow(path);
        }
        return out;
    }
    void Run(const char* command) { main_->FindCommand(QString::fromLatin1(command))->trigger(); }
    // Every minimised window's icon lies inside the work area.
    void ExpectIconsInside()
    {
        const QRect area = main_->mdiArea->viewport()->rect();
        for (QMdiSubWindow* sw : main_->mdiArea->subWindowList())
            if (sw->isMinimized())
                EXPECT_TRUE(area.contains(sw->geometry())) << sw->windowTitle().toStdString();
    }
};

} // namespace

TEST_F(WindowPaths, TitleIsThePartsTextAfterOpenSaveAsAndClose)
{
    TfmZKLMain* m = StartShown();
    ASSERT_NE(m->ActiveDocWindow(), nullptr); // the start's blank
    EXPECT_EQ(m->windowTitle(), QStringLiteral("Zelkora - [") + m->ActiveDocWindow()->windowTitle() + u']');
    const QString path = WriteFile(QStringLiteral("edit.html"), "<p>x</p>\n");
    m->CreateDocWindow(false, path, 0, true);
    TfmEditor* w = m->FindDocWindow(path);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isMaximized());
    EXPECT_EQ(m->windowTitle(), QStringLiteral("Zelkora - [edit.html]"));

    const QString target = docs_.filePath(QStringLiteral("saved-as.html"));
    SetSaveFileChooser([&](QWidget*, const QString&) { return target; });
    ASSERT_TRUE(SaveDocAs(w, false));
    EXPECT_EQ(m->windowTitle(), QStringLiteral("Zelkora - [saved-as.html]"));

    // Another document in front, then back.
    m->dxNewClick();
    TfmEditor* blank = m->ActiveDocWindow();
    ASSERT_NE(blank, w);
    EXPECT_EQ(m->windowTitle(), QStringLiteral("Zelkora - [") + blank->windowTitle() + u']');
    blank->close();
    QApplication::processEvents();
    m->ShowDocWindow(target, false);
    EXPECT_EQ(m->windowTitle(), QStringLiteral("Zelkora - [saved-as.html]"));
    w->close();
    QApplication::processEvents();
    EXPECT_EQ(m->windowTitle(), QStringLiteral("Zelkora"));
}

TEST_F(WindowPaths, MinimisedEighthDocumentComesBackByEveryRoute)
{
    TfmZKLMain* m = StartShown();
    const QList<TfmEditor*> docs = OpenEight();
    ASSERT_EQ(m->DocWindows().size(), 8);
    TfmEditor* eighth = docs.last();
    const int eighthTab = m->tcChildrenTabs->count() - 1;
    ASSERT_EQ(m->lbFilesList->item(eighthTab)->text(), DocKey(eighth));

    struct Route {
        const char* name;
        std::function<void()> choose;
    };
    const std::vector<Route> routes = {
        {"tab click",
         [&] {
             // Another tab first, so that the click is a change.
             m->tcChildrenTabs->setCurrentIndex(0);
             QTest::mouseClick(m->tcChildrenTabs, Qt::LeftButton, {},
                               m->tcChildrenTabs->tabRect(eighthTab).center());
         }},
        {"window list",
         [&] {
             m->lbFilesList->setCurrentRow(eighthTab);
             QListWidgetItem* item = m->lbFilesList->item(eighthTab);
             QTest::mouseClick(m->lbFilesList->viewport(), Qt::LeftButton, {},
                               m->lbFilesList->visualItemRect(item).center());
         }},
        {"Ctrl+Tab",
         [&] {
             m->lbFilesList->setCurrentRow(eighthTab - 1);
             Run("dxNextWindow");
         }},
        {"windows menu",
         [&] {
             QMenu* list = m->Menus.dxChildren;
             emit list->aboutToShow();
             for (QAction* a : list->actions())
                 if (a->text() == eighth->windowTitle())
                     a->trigger();
         }},
        {"cascade",
         [&] {
             m->ShowDocWindow(DocKey(eighth), false);
             eighth->showMinimized();
             Run("dxCascade");
         }},
        {"vertical tiling",
         [&] {
             m->ShowDocWindow(DocKey(eighth), false);
             eighth->showMinimized();
             Run("dxVTile");
         }},
    };
    for (const Route& r : routes) {
        SCOPED_TRACE(r.name);
        Run("dxMinimizeAllWindows");
        QApplication::processEvents();
        ASSERT_TRUE(eighth->isMinimized());
        ExpectIconsInside();
        r.choose();
        QApplication::processEvents();
        EXPECT_EQ(m->ActiveDocWindow(), eighth);
        EXPECT_FALSE(eighth->isMinimized());
        EXPECT_TRUE(eighth->isVisible());
        EXPECT_TRUE(m->mdiArea->viewport()->rect().intersects(eighth->geometry()));
        ExpectIconsInside();
    }
}

TEST_F(WindowPaths, VerticalTilingGivesEachWindowRoomForItsBottomRow)
{
    TfmZKLMain* m = StartShown();
    const QList<TfmEditor*> docs = OpenEight();
    Run("dxVTile");
    QApplication::processEvents();
    const QRect area = m->mdiArea->viewport()->rect();
    for (int i = 0; i < docs.size(); ++i) {
        TfmEditor* w = docs[i];
        SCOPED_TRACE(i);
        EXPECT_TRUE(area.contains(w->geometry().topLeft()));
        EXPECT_LE(w->geometry().right(), area.right());
        // The page tabs, the size and the address stand in the window.
        EXPECT_GE(w->dxStatusBarBrowser->width(), w->dxStatusBarBrowser->minimumSizeHint().width());
        // Side by side in a row, never over one another.
        for (int j = i + 1; j < docs.size(); ++j)
            if (docs[j]->y() == w->y())
                EXPECT_FALSE(w->geometry().intersects(docs[j]->geometry())) << j;
    }
}

TEST_F(WindowPaths, SaveAllGoesFrontToBackAndSaveAsBringsItsWindowForward)
{
    TfmZKLMain* m = StartShown();
    m->dxNewClick();
    m->dxNewClick();
    const QList<TfmEditor*> docs = m->DocWindows(); // front first
    ASSERT_EQ(docs.size(), 3);
    for (TfmEditor* w : docs) {
        w->seEditor->setFocus();
        QTest::keyClicks(w->seEditor, QStringLiteral("x"));
    }
    // The oldest to the front: the frame's order is now oldest, newest, middle.
    TfmEditor* oldest = docs.last();
    m->ShowDocWindow(DocKey(oldest), false);
    const QList<TfmEditor*> order = m->DocWindows();
    ASSERT_EQ(order.first(), oldest);

    QStringList asked;
    QList<TfmEditor*> inFront;
    SetSaveFileChooser([&](QWidget*, const QString& proposed) {
        asked << proposed;
        inFront << m->ActiveDocWindow();
        return docs_.filePath(QStringLiteral("s%1.html").arg(asked.size()));
    });
    QStringList expected;
    for (TfmEditor* w : order)
        expected << DocKey(w);
    zkl::test::MessageRecorder boxes;
    Run("dxSaveAll");
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked, expected);
    // Each Save As dialog stands over its own document.
    EXPECT_EQ(inFront, order);
}
