// The main window as a user meets it: its title, minimised documents chosen
// again by every route, tiling many documents, and the order Save All and
// Save As go through the documents.
#include <gtest/gtest.h>

#include "core/editor/SynEdit.h"
#include "core/Routines.h"
#include "assist/DescriptionPanel.h"
#include "platform/Registry.h"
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
#include <QStackedWidget>
#include <QTest>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <Qsci/qsciscintillabase.h>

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

// The preview button shows the page of the document in front: with no
// document it is never left pressed, whether the last one closed on its
// preview page or the button is clicked with nothing open.
TEST_F(WindowPaths, PreviewButtonIsUpWithNoDocument)
{
    TfmZKLMain* m = StartShown();
    QAction* preview = m->FindCommand(QStringLiteral("dxPreviewOrEdit"));
    ASSERT_NE(preview, nullptr);
    ASSERT_NE(m->ActiveDocWindow(), nullptr);
    preview->setChecked(true); // as after F9 in the last document
    m->ActiveDocWindow()->close();
    QApplication::processEvents();
    ASSERT_EQ(m->ActiveDocWindow(), nullptr);
    EXPECT_FALSE(preview->isChecked());
    preview->trigger(); // F9 with nothing open
    EXPECT_FALSE(preview->isChecked());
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

// Eight or nine documents in a work area as small as a 1280 by 900 screen
// leaves: no window lies over another's bottom row, every row stays whole.
TEST_F(WindowPaths, VerticalTilingKeepsEveryBottomRowInSight)
{
    const struct {
        QSize area;
        int count;
    } cases[] = {{{1020, 610}, 8}, {{1020, 610}, 9}, {{1200, 700}, 9}, {{1020, 560}, 9}};
    TfmZKLMain* m = StartShown();
    QList<TfmEditor*> docs;
    for (int i = 1; i <= 9; ++i) {
        const QString path = WriteFile(QStringLiteral("tile%1.html").arg(i), "<p>x</p>\n");
        m->CreateDocWindow(false, path, 0, true);
        docs << m->FindDocWindow(path);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.area.width() << "x" << c.area.height() << " " << c.count);
        for (int i = 0; i < docs.size(); ++i) {
            if (i < c.count)
                docs[i]->showNormal();
            else
                docs[i]->showMinimized();
        }
        m->mdiArea->setFixedSize(c.area);
        QApplication::processEvents();
        Run("dxVTile");
        QApplication::processEvents();
        const QRect area = m->mdiArea->viewport()->rect();
        for (int i = 0; i < c.count; ++i) {
            TfmEditor* w = docs[i];
            SCOPED_TRACE(i);
            EXPECT_TRUE(area.contains(w->geometry())) << w->geometry().y() << "+" << w->geometry().height();
            EXPECT_GE(w->dxStatusBarBrowser->width(), w->dxStatusBarBrowser->minimumSizeHint().width());
            EXPECT_GE(w->dxStatusBarBrowser->height(), w->dxStatusBarBrowser->minimumSizeHint().height());
            for (int j = i + 1; j < c.count; ++j)
                EXPECT_FALSE(w->geometry().intersects(docs[j]->geometry())) << j;
        }
    }
    m->mdiArea->setMinimumSize(0, 0);
    m->mdiArea->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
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

// A copy whose program folder takes no files (installed under /usr): its
// data folder is the user's own, without a warning, and documents are
// coloured from the schemes installed there.
TEST_F(WindowPaths, InstalledCopyKeepsItsDataInTheUsersDataFolder)
{
    QTemporaryDir userData;
    ASSERT_TRUE(userData.isValid());
    const QByteArray oldXdg = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", userData.path().toLocal8Bit());
    const QString program = QDir(prog_.path()).absolutePath();
    // The probe must not ask itself: the system's answer for other folders.
    SetFolderWritableProbe([program](const QString& folder) {
        if (QDir(folder).absolutePath().startsWith(program))
            return false;
        QTemporaryFile f(QDir(folder).filePath(QStringLiteral("probe-XXXXXX")));
        return f.open();
    });
    const QString expected = userData.path() + QStringLiteral("/Zelkora/ZKL_Main");
    EXPECT_EQ(DataDir(), expected);

    zkl::test::MessageRecorder boxes;
    TfmZKLMain* m = StartShown();
    EXPECT_TRUE(m->ProgramFolderWritable);
    for (const auto& b : boxes.shown())
        EXPECT_FALSE(b.text.contains(QStringLiteral("ограниченными правами"))) << b.text.toStdString();
    EXPECT_FALSE(QDir(expected + QStringLiteral("/HL")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(program + QStringLiteral("/ZKL_Main")));
    ASSERT_TRUE(m->SchemeNames.contains(QStringLiteral("HTML")));

    const QString page = WriteFile(QStringLiteral("page.html"), "<b class=\"x\">text</b>\n");
    m->CreateDocWindow(false, page, 0, true);
    TfmEditor* w = m->ActiveDocWindow();
    ASSERT_NE(w, nullptr);
    w->seEditor->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
    QSet<int> styles;
    for (int i = 0; i < 20; ++i)
        styles << int(w->seEditor->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, i));
    EXPECT_GT(styles.size(), 1) << "the document is not coloured";

    main_.reset();
    SetFolderWritableProbe(nullptr);
    qputenv("XDG_DATA_HOME", oldXdg);
    if (oldXdg.isEmpty())
        qunsetenv("XDG_DATA_HOME");
}

// The declaration the code explorer showed for one document goes when
// another comes to the front.
TEST_F(WindowPaths, DeclarationTextLeavesWithItsDocument)
{
    TfmZKLMain* m = StartShown();
    m->CreateDocWindow(false, WriteFile(QStringLiteral("a.php"), "<?php function usable() {} ?>\n"), 0, true);
    m->CreateDocWindow(false, WriteFile(QStringLiteral("b.html"), "<p>x</p>\n"), 0, true);
    ASSERT_EQ(m->tcChildrenTabs->count(), 2);
    m->SetStatusPanel(9, QStringLiteral("function usable()"));
    const int other = m->tcChildrenTabs->currentIndex() == 0 ? 1 : 0;
    QTest::mouseClick(m->tcChildrenTabs, Qt::LeftButton, {}, m->tcChildrenTabs->tabRect(other).center());
    QApplication::processEvents();
    EXPECT_EQ(m->tcChildrenTabs->currentIndex(), other);
    EXPECT_EQ(m->StatusPanelText(9), QString());
}

// The description panel's colour option reaches the panel at start-up.
TEST_F(WindowPaths, InfoPanelColourIsApplied)
{
    MarkCurrentVersion();
    {
        TRegistry r;
        ASSERT_TRUE(r.OpenKey(ZklSubKey(QStringLiteral("Application")), true));
        r.WriteString(QStringLiteral("InfoPanelColor"), QStringLiteral("$00FFCC99")); // BGR
    }
    TfmZKLMain* m = Start();
    EXPECT_EQ(m->AppOptions.InfoPanelColor, 0x00FFCC99);
    EXPECT_EQ(m->DescriptionPanel->meHintDesc->palette().color(QPalette::Base), QColor(0x99, 0xCC, 0xFF));
}
