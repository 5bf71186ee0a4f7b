// Whatever moves the user between documents, the next key typed lands in
// the document in front: keys go in through the window system (to whatever
// holds the focus), never straight to an editor.
#include <gtest/gtest.h>

#include "app/document/DocumentWindow.h"
#include "app/mainwindow/DocumentFocus.h"
#include "app/mainwindow/MainWindow.h"
#include "app/preview/PreviewPage.h"
#include "app/tools/ColorChooser.h"
#include "core/editor/SynEdit.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QWindow>
#include <functional>

using namespace zkl;

namespace {

class DocumentFocus : public zkl::test::MainWindowFixture {
protected:
    void TearDown() override
    {
        ForgetChanges();
        MainWindowFixture::TearDown();
    }

    // A file and two new documents, typed into as a user does: the file
    // opened, a click into its editor, Ctrl+N, "N1".
    TfmZKLMain* StartWithDocs()
    {
        TfmZKLMain* m = Start();
        m->resize(1000, 700);
        m->show();
        m->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m));
        file_ = WriteFile(QStringLiteral("a.txt"), "file\n");
        m->CreateDocWindow(false, file_, 0, true);
        TfmEditor* a = m->FindDocWindow(file_);
        QTest::mouseClick(a->seEditor->viewport(), Qt::LeftButton, {}, QPoint(200, 5));
        Press(Qt::Key_N, Qt::ControlModifier);
        Type("N1");
        EXPECT_EQ(m->ActiveDocWindow()->seEditor->Text(), QStringLiteral("N1"));
        Press(Qt::Key_N, Qt::ControlModifier);
        EXPECT_EQ(m->DocWindows().size(), 3);
        return m;
    }

    // Keys as the window system hands them over: to the focus of the
    // active window, through the shortcuts; to an open menu, which holds
    // the keyboard (the offscreen platform moves its window focus late).
    void Press(Qt::Key key, Qt::KeyboardModifiers mods = {})
    {
        QWidget* popup = QApplication::activePopupWidget();
        QWindow* target = popup ? popup->windowHandle() : QGuiApplication::focusWindow();
        ASSERT_NE(target, nullptr) << "no window has the keyboard";
        QTest::keyClick(target, key, mods);
        QApplication::processEvents();
    }
    void Type(const char* text)
    {
        for (const char* c = text; *c; ++c) {
            QWindow* target = QGuiApplication::focusWindow();
            ASSERT_NE(target, nullptr) << "no window has the keyboard";
            QTest::keyClick(target, *c);
        }
        QApplication::processEvents();
    }

    // Types a mark and checks that it reached the document in front, and
    // no other.
    void ExpectTypingReachesFront(const std::string& path)
    {
        TfmEditor* front = main_->ActiveDocWindow();
        ASSERT_NE(front, nullptr) << path;
        const QString mark = QStringLiteral("Z%1").arg(++marks_);
        QWidget* focus = QApplication::focusWidget();
        const std::string where = focus ? focus->metaObject()->className() : "nothing";
        Type(mark.toLatin1().constData());
        for (TfmEditor* w : main_->DocWindows()) {
            if (w == front) {
                EXPECT_TRUE(w->seEditor->Text().contains(mark)) << path << ": not in the document in front; the keys went to " << where;
                EXPECT_TRUE(w->seEditor->Modified()) << path;
            } else {
                EXPECT_FALSE(w->seEditor->Text().contains(mark)) << path;
            }
        }
    }

    void ClickMenuItem(QMenu* menu, const QString& command)
    {
        QAction* action = main_->FindCommand(command);
        menu->popup(main_->mapToGlobal(QPoint(20, 20)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        QApplication::processEvents();
    }

    QString file_;
    int marks_ = 0;
};

} // namespace

TEST_F(DocumentFocus, TypedTextReachesTheDocumentInFrontAfterEverySwitch)
{
    TfmZKLMain* m = StartWithDocs();
    ASSERT_TRUE(m->FindDocWindow(file_));
    m->ShowDockPanel(m->dpFilesList, 1);
    QApplication::processEvents();

    const struct {
        const char* path;
        std::function<void()> act;
    } paths[] = {
        {"Ctrl+Tab", [&] { Press(Qt::Key_Tab, Qt::ControlModifier); }},
        {"Ctrl+Shift+Tab", [&] { Press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier); }},
        {"Окно > Следующее окно", [&] { ClickMenuItem(m->Menus.miWindow, QStringLiteral("dxNextWindow")); }},
        {"a click on another tab",
         [&] {
             const int i = (m->tcChildrenTabs->currentIndex() + 1) % m->tcChildrenTabs->count();
             QTest::mouseClick(m->tcChildrenTabs, Qt::LeftButton, {}, m->tcChildrenTabs->tabRect(i).center());
         }},
        {"a click on the tab in front",
         [&] {
             QTest::mouseClick(m->tcChildrenTabs, Qt::LeftButton, {},
                               m->tcChildrenTabs->tabRect(m->tcChildrenTabs->currentIndex()).center());
         }},
        {"a click on an entry of Активные окна",
         [&] {
             QListWidget* list = m->lbFilesList;
             const int i = (list->currentRow() + 1) % list->count();
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(i)).center());
         }},
        {"Окно > the window list",
         [&] {
             // The list is filled as the menu opens.
             emit m->Menus.dxChildren->aboutToShow();
             QAction* other = nullptr;
             for (QAction* a : m->Menus.dxChildren->actions())
                 if (!a->isChecked())
                     other = a;
             ASSERT_NE(other, nullptr);
             other->trigger();
         }},
        {"Окно > Мозаика", [&] { m->FindCommand(QStringLiteral("dxVTile"))->trigger(); }},
        {"a click on the frame of a tiled window",
         [&] {
             QMdiSubWindow* other = nullptr;
             for (TfmEditor* w : m->DocWindows())
                 if (w != m->ActiveDocWindow())
                     other = w;
             QTest::mouseClick(other, Qt::LeftButton, {}, QPoint(other->width() / 2, 5));
         }},
        {"Окно > Каскад", [&] { m->FindCommand(QStringLiteral("dxCascade"))->trigger(); }},
        {"a minimised document restored",
         [&] {
             TfmEditor* w = m->ActiveDocWindow();
             w->showMinimized();
             QApplication::processEvents();
             w->showNormal();
         }},
        {"Ctrl+F4", [&] { Press(Qt::Key_F4, Qt::ControlModifier); }},
    };
    zkl::test::MessageRecorder boxes(MsgAnswer::No); // Ctrl+F4 on a typed document
    for (const auto& p : paths) {
        TfmEditor* before = m->ActiveDocWindow();
        p.act();
        QApplication::processEvents();
        if (std::string(p.path).find("Tab") != std::string::npos && std::string(p.path).find("front") == std::string::npos)
            EXPECT_NE(m->ActiveDocWindow(), before) << p.path << ": no switch";
        ExpectTypingReachesFront(p.path);
    }
}

TEST_F(DocumentFocus, TypedTextReachesTheDocumentAfterADialogOrAToolWindow)
{
    TfmZKLMain* m = StartWithDocs();
    // A modal box, closed by its key.
    QTimer::singleShot(0, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            QTest::keyClick(box, Qt::Key_Escape);
    });
    m->FindCommand(QStringLiteral("dxAbout"))->trigger();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
    m->activateWindow(); // the window manager's part as a box closes
    ASSERT_TRUE(QTest::qWaitForWindowActive(m));
    ExpectTypingReachesFront("after the About box");

    // The colour chooser, closed by Esc: the main window takes the keys again.
    m->FindCommand(QStringLiteral("dxColorsCodes"))->trigger();
    TfmColors* chooser = ColorChooserOf(m, false);
    ASSERT_NE(chooser, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(chooser));
    QTest::keyClick(chooser, Qt::Key_Escape);
    ASSERT_FALSE(chooser->isVisible());
    m->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m));
    ExpectTypingReachesFront("after the colour chooser");
}

// The page a document shows takes the keys: on the preview page that is
// the page, not the hidden editor.
TEST_F(DocumentFocus, TheShownPageTakesTheKeys)
{
    TfmZKLMain* m = StartWithDocs();
    TfmEditor* w = m->ActiveDocWindow();
    EXPECT_EQ(DocFocusTarget(w), w->seEditor);
    w->Notebook->setCurrentIndex(1);
    w->TabSet->blockSignals(true);
    w->TabSet->setCurrentIndex(1);
    w->TabSet->blockSignals(false);
    EXPECT_EQ(DocFocusTarget(w), w->Preview->FocusTarget());
    Press(Qt::Key_Tab, Qt::ControlModifier);
    Press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(m->ActiveDocWindow(), w);
    QWidget* target = w->Preview->FocusTarget();
    EXPECT_TRUE(target == QApplication::focusWidget() || target->isAncestorOf(QApplication::focusWidget()));
}

// A menu of the menu bar left with one Escape, however it was opened (a
// click on its title, its Alt key): the next keys go to the document, not
// to the menu bar.
TEST_F(DocumentFocus, OneEscapeOutOfAMenuGivesTheKeysBackToTheDocument)
{
    TfmZKLMain* m = StartWithDocs();
    QMenuBar* bar = m->menuBar();
    for (QAction* top : bar->actions()) {
        QMenu* menu = top->menu();
        ASSERT_NE(menu, nullptr);
        const std::string title = top->text().toStdString();
        for (const bool byKey : {false, true}) {
            const std::string how = title + (byKey ? " (Alt key)" : " (click)");
            if (byKey) {
                // A Cyrillic letter: QTest knows no text for it.
                const QKeyCombination key = QKeySequence::mnemonic(top->text())[0];
                ASSERT_EQ(key.keyboardModifiers(), Qt::AltModifier) << how;
                QWindow* target = QGuiApplication::focusWindow();
                ASSERT_NE(target, nullptr) << how;
                QTest::sendKeyEvent(QTest::Click, target, key.key(), QString(QChar(key.key()).toLower()),
                                    Qt::AltModifier);
            } else {
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
            }
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == menu; })) << how;
            // The offscreen platform activates a pop-up's window late; X11 never does.
            QApplication::processEvents();
            Press(Qt::Key_Escape);
            ASSERT_EQ(QApplication::activePopupWidget(), nullptr) << how;
            ExpectTypingReachesFront(how);
        }
    }
    // A sub-menu: its Escape goes back to its menu, the next closes that one.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(m->Menus.miService->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == m->Menus.miService; }));
    QMenu* macros = m->Menus.miService->findChild<QMenu*>(QStringLiteral("dxMacros"));
    ASSERT_NE(macros, nullptr);
    QApplication::processEvents();
    m->Menus.miService->setActiveAction(macros->menuAction()); // opens it
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == macros; }));
    QApplication::processEvents();
    Press(Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), m->Menus.miService);
    Press(Qt::Key_Escape);
    ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
    ExpectTypingReachesFront("Сервис > Макросы, two Escapes");
}

// With a tool window in front and holding the keyboard, the main window's
// command keys still work: Ctrl+S saves the document (the bytes on disk
// show it); the window's own keys stay its own: Ctrl+Tab in the chooser's
// pages turns them, Esc closes the window, also while Esc stops a macro
// recording.
TEST_F(DocumentFocus, MainWindowsKeysWorkFromTheToolWindows)
{
    TfmZKLMain* m = StartWithDocs();
    TfmEditor* file = m->FindDocWindow(file_);
    ASSERT_NE(file, nullptr);
    m->ShowDocWindow(file_, false);
    QApplication::processEvents();
    ASSERT_EQ(m->ActiveDocWindow(), file);
    const struct {
        const char* command;
        std::function<QDialog*()> window;
    } tools[] = {
        {"dxColorsCodes", [&] { return static_cast<QDialog*>(ColorChooserOf(m, false)); }},
        {"dxSymbols", [&] { return static_cast<QDialog*>(SymbolsWindowOf(m, false)); }},
    };
    int n = 0;
    for (const auto& t : tools) {
        ExpectTypingReachesFront(t.command);
        m->FindCommand(QString::fromLatin1(t.command))->trigger();
        QDialog* tool = t.window();
        ASSERT_NE(tool, nullptr) << t.command;
        ASSERT_TRUE(QTest::qWaitForWindowActive(tool)) << t.command;
        QApplication::processEvents();
        ASSERT_EQ(QGuiApplication::focusWindow(), tool->windowHandle()) << t.command;

        Press(Qt::Key_S, Qt::ControlModifier);
        QFile f(file_);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray onDisk = f.readAll();
        EXPECT_TRUE(onDisk.contains(QStringLiteral("Z%1").arg(marks_).toLatin1()))
            << t.command << ": not saved, the file holds " << onDisk.toStdString();
        EXPECT_FALSE(file->seEditor->Modified()) << t.command;
        EXPECT_TRUE(tool->isVisible()) << t.command;

        if (auto* chooser = qobject_cast<TfmColors*>(tool)) {
            const int page = chooser->pcMain->currentIndex();
            chooser->pcMain->currentWidget()->setFocus(); // a click into the page
            Press(Qt::Key_Tab, Qt::ControlModifier);
            EXPECT_NE(chooser->pcMain->currentIndex(), page) << "Ctrl+Tab in the chooser";
            EXPECT_EQ(m->ActiveDocWindow(), file) << "Ctrl+Tab in the chooser";
        }

        // Esc closes the window, though a recording gives Esc to "stop".
        QAction* stop = m->FindCommand(QStringLiteral("dxStopRecord"));
        int stops = 0;
        QObject::connect(stop, &QAction::triggered, tool, [&] { ++stops; });
        m->SetMacroRecording(n++ == 1);
        Press(Qt::Key_Escape);
        m->SetMacroRecording(false);
        EXPECT_FALSE(tool->isVisible()) << t.command;
        EXPECT_EQ(stops, 0) << t.command;
        m->activateWindow(); // the window manager's part as a window closes
        ASSERT_TRUE(QTest::qWaitForWindowActive(m));
    }
    ExpectTypingReachesFront("after the tool windows");
}
