// The main window's frame: menus and commands, the tab strip and the window
// list in one order, the strip's own double click, the highlighter menu, the
// dock-panel and progress services, and keys that the menus own.
#include <gtest/gtest.h>

#include "platform/OpenAddress.h"
#include <QScopeGuard>

#include "core/editor/SynEdit.h"
#include "app/document/DocumentWindow.h"
#include "app/document/EditorServices.h"
#include "app/files/Worksets.h"
#include "app/shell/Menus.h"
#include "app/shell/Shell.h"
#include "app/shell/StatusBar.h"
#include "app/mainwindow/MainWindow.h"
#include "core/Stores.h"
#include "platform/CodePage.h"
#include "platform/Registry.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/TestEnv.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QDialog>
#include <QDockWidget>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <memory>

using namespace zkl;

namespace {

// The helpers read the window through main_, so a test calls Start() (or fills main_ itself)
// before it uses them. Both name helpers cut paths down to bare file names or tab texts, which
// lets a test compare the list and the strip directly.
class ShellTest : public zkl::test::MainWindowFixture {
protected:
    // Opens a.html, b.html, ... in place of the blank start document.
    QStringList OpenDocs(int n)
    {
        QStringList paths;
        for (int i = 0; i < n; ++i) {
            // Letter and body both come from i: for i = 2 the file is c.html and holds <p>2</p>.
            // The names depend on nothing else, so a second call writes and opens the same paths
            // again.
            paths << WriteDoc(QString(QChar(u'a' + i)) + QStringLiteral(".html"), QStringLiteral("<p>%1</p>").arg(i));
            main_->CreateDocWindow(false, paths.last(), 0, true);
        }
        return paths;
    }

    QStringList ListNames() const
    {
        // The list's items hold full paths, which other tests pass straight to ShowDocWindow; only
        // the file name is kept here so that the result can equal TabNames().
        QStringList out;
        for (int i = 0; i < main_->lbFilesList->count(); ++i)
            out << QFileInfo(main_->lbFilesList->item(i)->text()).fileName();
        return out;
    }
    QStringList TabNames() const
    {
        QStringList out;
        for (int i = 0; i < main_->tcChildrenTabs->count(); ++i)
            out << main_->tcChildrenTabs->tabText(i);
        return out;
    }
    // The cast is unchecked: it holds only as long as the main window creates its strip as a
    // TChildrenTabs. The tests need it to reach DropAt without a real drag.
    TChildrenTabs* Tabs() const { return static_cast<TChildrenTabs*>(main_->tcChildrenTabs); }
    QString ActiveName() const
    {
        // With no active window the result is an empty string, so a comparison fails with a
        // message instead of the test crashing on a null pointer.
        TfmEditor* w = main_->ActiveDocWindow();
        return w ? QFileInfo(w->FileName).fileName() : QString();
    }
    // The point is in the strip's own coordinates, as DropAt and the simulated mouse clicks take
    // it. The index must be that of an existing tab, since tabRect gives an empty rectangle for
    // others.
    QPoint TabCentre(int i) const { return main_->tcChildrenTabs->tabRect(i).center(); }

};

QStringList MenuTexts(const QMenu* m)
{
    // Separators become "|", so one list comparison checks captions, their order and the grouping
    // together. A caption that moves to the other side of a separator fails the test.
    QStringList out;
    for (QAction* a : m->actions())
        out << (a->isSeparator() ? QStringLiteral("|") : a->text());
    return out;
}

} // namespace

TEST_F(ShellTest, MenuBarHasEveryTopMenuWithItsCaptionInOrder)
{
    TfmZKLMain* m = Start();
    QStringList captions;
    for (QAction* a : m->menuBar()->actions())
        captions << a->text();
    EXPECT_EQ(captions, (QStringList{"&Файл", "&Правка", "По&иск", "&Вид", "С&ервис", "&Окно", "&Справка"}));

    // A few items checked whole: order, separators, captions and keys.
    EXPECT_EQ(MenuTexts(m->Menus.miWindow),
              (QStringList{"&Открытые формы", "&Дублировать окно", "|", "Окна &каскадом", "&Горизонтальная черепица",
                           "&Вертикальная черепица", "|", "&Предыдущее", "&Следующее окно", "|",
                           "&Упорядочить значки", "Св&ернуть все окна", "|", "Оставить текущее",
                           "&Закрыть все окна", "&Закрыть окно"}));
    EXPECT_EQ(MenuTexts(m->Menus.miHelp),
              (QStringList{"Справо&чники...", "|", "&Вывести подсказку", "|", "Новое в версии...",
                           "Полезные советы...", "|", "&Благодарности...", "|", "Перейти на &сайт проекта",
                           "Написать &письмо автору", "|", "&Вызов справки", "&О программе..."}));
    // Keys are written as portable key text; an empty string states that the command has no
    // shortcut, as for dxRevert and dxCompareFiles.
    const struct { const char* name; const char* caption; const char* keys; } items[] = {
        {"dxExit", "В&ыход", "Alt+F4"},
        {"dxSaveAs", "Сохранить &как...", "Ctrl+Shift+S"},
        {"dxRevert", "&Вернуть ", ""},
        {"dxCloseWG", "Закрыть проект", "Ctrl+W"},
        {"dxColorsCodes", "&HTML-Код цвета...", "Ctrl+Shift+C"},
        {"dxFindPrior", "Пр&едыдущее", "Ctrl+F3"},
        {"dxGo", "Перей&ти на строку...", "Alt+G"},
        {"dxPreviewInBrowser", "Вне&шний просмотр", "Ctrl+F9"},
        {"dxPriorWindow", "&Предыдущее", "Ctrl+Shift+Tab"},
        {"dxClose", "&Закрыть окно", "Ctrl+F4"},
        {"dxWhatText", "&Вывести подсказку", "F1"},
        {"dxCheckCode", "Про&верка кода", "F8"},
        {"dxCompareFiles", "Сра&внение файлов...", ""},
    };
    for (const auto& it : items) {
        QAction* a = m->FindCommand(QString::fromLatin1(it.name));
        // A missing command ends the test here, because the next lines would dereference the null
        // pointer.
        ASSERT_NE(a, nullptr) << it.name;
        EXPECT_EQ(a->text(), QString::fromUtf8(it.caption)) << it.name;
        // PortableText spells keys the same way on each platform and in each interface language,
        // so the table can hold plain "Ctrl+Shift+S".
        EXPECT_EQ(a->shortcut().toString(QKeySequence::PortableText), QString::fromLatin1(it.keys)) << it.name;
    }
    // Every command of the table stands in some menu or pop-up.
    QSet<QAction*> placed;
    // findChildren searches at any depth, so submenus and pop-up menus count as well, provided
    // that they descend from the main window.
    const QList<QMenu*> menus = m->findChildren<QMenu*>();
    for (QMenu* mn : menus)
        for (QAction* a : mn->actions())
            placed.insert(a);
    // A command missing from the window fails here too: FindCommand then gives null, and null is
    // never put into the set.
    for (const TCommandText& c : CommandTable())
        EXPECT_TRUE(placed.contains(m->FindCommand(QString::fromLatin1(c.name)))) << c.name;
    // The two placeholders, never a guessed real address.
    EXPECT_EQ(m->FindCommand(QStringLiteral("dxGoToSite"))->statusTip(), QStringLiteral("https://example.org/"));
    EXPECT_EQ(m->FindCommand(QStringLiteral("dxSendEmail"))->statusTip(),
              QStringLiteral("mailto:author@example.org"));
    // The toolbars are the designed two, made of the same actions.
    auto* standard = m->findChild<QToolBar*>(QStringLiteral("Файл"));
    // The toolbars are looked up by object name, which differs from the title on screen: the
    // object "Правка" is titled "Редактирование".
    auto* editing = m->findChild<QToolBar*>(QStringLiteral("Правка"));
    ASSERT_NE(standard, nullptr);
    ASSERT_NE(editing, nullptr);
    EXPECT_EQ(standard->windowTitle(), QStringLiteral("Стандартная"));
    EXPECT_EQ(editing->windowTitle(), QStringLiteral("Редактирование"));
    // Pointers are compared, not captions: the button has to be the very action of the menu, so
    // that enabling it or changing its handler acts on both places at once.
    EXPECT_EQ(standard->actions().first(), m->FindCommand(QStringLiteral("dxNew")));
    EXPECT_EQ(editing->actions().last(), m->FindCommand(QStringLiteral("dxParams")));
}

namespace {

// No template stored: "<нет шаблонов>" is the item "Новый по шаблону" shows
// (hidden while there are templates, it is disabled too).
void ForgetTemplates()
{
    // The stored key goes first and the notice second; in the other order a listener that rereads
    // the templates on the notice would still find the old ones.
    TRegistry().DeleteKey(ZklSubKey(QStringLiteral("Templates")));
    NotifyTemplatesChanged();
}

} // namespace

TEST_F(ShellTest, CommandWithoutOwnerIsDisabledUntilConnected)
{
    TfmZKLMain* m = Start();
    ForgetTemplates();
    // Every designed command has its owner now; a new one waits for its own.
    QAction* unowned = m->Command(QStringLiteral("dxNotConnectedYet"));
    // Command has to hand out an action even for a name that nobody has connected, and that action
    // starts disabled, so a menu item without a handler can't be chosen.
    ASSERT_NE(unowned, nullptr);
    EXPECT_FALSE(unowned->isEnabled());
    for (const char* name : {"dxRecord", "dxStopRecord", "dxChooseMacro", "dxPlayMacros", "dxAutoComplete",
                             "dxAutoCorrect", "dxUserBuffer", "dxTemplates", "dxNoTemplates"})
        EXPECT_TRUE(m->FindCommand(QString::fromLatin1(name))->isEnabled()) << name;
    for (const char* name : {"dxNew", "dxOpen", "dxSave", "dxUndo", "dxClose", "dxNextWindow", "dxAbout", "dxExit", "dxFind", "dxReplace"})
        EXPECT_TRUE(m->FindCommand(QString::fromLatin1(name))->isEnabled()) << name;
    for (const char* name : {"dxNewInVer", "dxThanks", "dxAdvices", "dxParams", "dxExtAssociate", "dxColorsCodes", "dxSymbols", "dxHighlighters"})
        EXPECT_TRUE(m->FindCommand(QString::fromLatin1(name))->isEnabled()) << name;
    for (const char* name : {"dxCheckCode", "dxCompareFiles"})
        EXPECT_TRUE(m->FindCommand(QString::fromLatin1(name))->isEnabled()) << name;
    int runs = 0;
    // dxNewInVer was found enabled above, so it has a handler already. SetCommand is used here on
    // a connected command, and one trigger must run the new handler exactly once.
    m->SetCommand(QStringLiteral("dxNewInVer"), [&] { ++runs; });
    m->FindCommand(QStringLiteral("dxNewInVer"))->trigger();
    EXPECT_EQ(runs, 1);
}

TEST_F(ShellTest, SevenDockPanelsWithDesignedNamesAndCaptions)
{
    TfmZKLMain* m = Start();
    const struct { const char* name; const char* caption; } panels[] = {
        {"dpCodeExplorer", "Исследование кода"}, {"dpFilesManager", "Проводник"}, {"dpManuals", "Справочники"},
        {"dpFilesList", "Активные окна"},       {"dpFindInFiles", "Поиск в файлах"}, {"dpClipboards", "Буфер обмена"},
        {"dpDescriptionHint", "Подсказка"},
    };
    // The size is asserted before the loop because DockPanels() is indexed with i below; a shorter
    // list would be read past its end.
    ASSERT_EQ(m->DockPanels().size(), 7);
    for (int i = 0; i < 7; ++i) {
        auto* d = m->findChild<QDockWidget*>(QString::fromLatin1(panels[i].name));
        ASSERT_NE(d, nullptr) << panels[i].name;
        // The table's order is part of the check: the panel found by its object name must also
        // stand at the same index in DockPanels().
        EXPECT_EQ(d, m->DockPanels()[i]);
        EXPECT_EQ(d->windowTitle(), QString::fromUtf8(panels[i].caption));
        EXPECT_NE(d->widget(), nullptr);
    }
    // The window list is itself the dock's content, with no container between them, so code that
    // replaces the dock's widget would take the list away.
    EXPECT_EQ(m->dpFilesList->widget(), m->lbFilesList);
}

TEST_F(ShellTest, ShowDockPanelModesAndViewItems)
{
    // isHidden is asked throughout instead of isVisible, because it reads the panel's own state
    // and does not depend on the main window being on screen.
    TfmZKLMain* m = Start();
    QDockWidget* d = m->dpClipboards;
    m->ShowDockPanel(d, 1);
    EXPECT_FALSE(d->isHidden());
    m->ShowDockPanel(d, 5); // changes nothing
    EXPECT_FALSE(d->isHidden());
    // Mode -1 is tried here only on a panel that is shown, and it hides it.
    m->ShowDockPanel(d, -1);
    EXPECT_TRUE(d->isHidden());
    // Mode 5 is tried on a hidden panel as well as on a shown one; either call alone could not
    // tell "leave as it is" from "show" or "hide".
    m->ShowDockPanel(d, 5);
    EXPECT_TRUE(d->isHidden());
    m->ShowDockPanel(d, 0);
    EXPECT_TRUE(d->isHidden());
    m->ShowDockPanel(nullptr, 1); // a missing panel does nothing
    // The View item toggles, and shows the state when the menu opens.
    QAction* item = m->FindCommand(QStringLiteral("dxUserClipboard"));
    item->trigger();
    EXPECT_FALSE(d->isHidden());
    m->ShowDockPanel(d, 0);
    // The signal is emitted by hand, so no menu really opens. The item's check mark is brought up
    // to date at this moment, which is why each change by ShowDockPanel is followed by an emit
    // before the check is read.
    emit m->Menus.miView->aboutToShow();
    EXPECT_FALSE(item->isChecked());
    m->ShowDockPanel(d, 1);
    emit m->Menus.miView->aboutToShow();
    EXPECT_TRUE(item->isChecked());
}

TEST_F(ShellTest, ProgressMessageShowsAndBlankTextHidesPanels)
{
    TfmZKLMain* m = Start();
    m->ShowProgressMessage(QStringLiteral("Запись макроса..."));
    EXPECT_EQ(m->StatusPanelText(1), QStringLiteral("Запись макроса..."));
    EXPECT_FALSE(m->StatusPanels[1]->isHidden());
    EXPECT_FALSE(m->pbStatus->isHidden());
    // While a message stands the bar is full: it marks that something is running and does not
    // measure progress.
    EXPECT_EQ(m->pbStatus->value(), m->pbStatus->maximum());
    // Three spaces count as no text. The stored text becomes empty, not blank, and the panel and
    // the bar are hidden together.
    m->ShowProgressMessage(QStringLiteral("   "));
    EXPECT_TRUE(m->StatusPanelText(1).isEmpty());
    EXPECT_TRUE(m->StatusPanels[1]->isHidden());
    EXPECT_TRUE(m->pbStatus->isHidden());

    // A text longer than the bar has room for is cut beside the progress
    // bar and the caret's panel, never drawn over them.
    m->resize(1500, 500);
    // Geometry means something only after a layout, so the window is shown and its pending events
    // are handled before positions are compared.
    m->show();
    QApplication::processEvents();
    const QString longText = QStringLiteral("Запись макроса... Изменение текста не записано в макрос: при "
                                            "воспроизведении его не будет. ")
                                 .repeated(4);
    m->ShowProgressMessage(longText);
    QApplication::processEvents();
    // The panel still reports the whole text although only part of it fits; the cut is a matter of
    // drawing and does not touch the stored value.
    EXPECT_EQ(m->StatusPanelText(1), longText);
    // right() is the last pixel inside a rectangle: a panel at 0 that is 100 wide gives 99, and
    // its neighbour may start at 100. The three checks go along the bar from left to right:
    // message, progress bar, caret panel, end of the bar.
    EXPECT_LE(m->StatusPanels[1]->geometry().right(), m->pbStatus->geometry().left());
    EXPECT_LE(m->pbStatus->geometry().right(), m->StatusPanels[3]->geometry().left());
    EXPECT_LE(m->StatusPanels[3]->geometry().right(), m->statusBar()->width());
}

TEST_F(ShellTest, TabStripAndWindowListKeepOneOrderThroughOpenSwapAndClose)
{
    TfmZKLMain* m = Start();
    OpenDocs(4); // the untouched blank goes with the first file
    const QStringList opened{"a.html", "b.html", "c.html", "d.html"};
    EXPECT_EQ(TabNames(), opened);
    EXPECT_EQ(ListNames(), opened);

    // Onto itself and beside the tabs: nothing changes.
    Tabs()->DropAt(1, TabCentre(1));
    // Two pixels from the right edge lies past the last tab as long as four short tabs do not fill
    // the strip.
    Tabs()->DropAt(1, QPoint(m->tcChildrenTabs->width() - 2, 2));
    EXPECT_EQ(TabNames(), opened);

    // First onto last: an exchange; the middle two keep their places.
    m->tcChildrenTabs->setCurrentIndex(0);
    // A drop exchanges two entries and does not insert: dragging index 0 onto index 3 turns a, b,
    // c, d into d, b, c, a, where an insertion would give b, c, d, a.
    Tabs()->DropAt(0, TabCentre(3));
    const QStringList swapped{"d.html", "b.html", "c.html", "a.html"};
    EXPECT_EQ(TabNames(), swapped);
    EXPECT_EQ(ListNames(), swapped);
    // The selection follows the document, not the position: a.html was current at index 0 and has
    // moved to 3, so both strip and list must now point at 3.
    EXPECT_EQ(m->tcChildrenTabs->currentIndex(), 3);
    EXPECT_EQ(m->lbFilesList->currentRow(), 3);
    EXPECT_EQ(ActiveName(), QStringLiteral("a.html"));
    // Each entry still leads to its own document.
    m->tcChildrenTabs->setCurrentIndex(0);
    // Selecting index 0 must bring up d.html. If the swap had exchanged only the captions, a.html
    // would stay in front here.
    EXPECT_EQ(ActiveName(), QStringLiteral("d.html"));

    // Closing one keeps both in the same order.
    m->ShowDocWindow(m->lbFilesList->item(1)->text(), false);
    // dxClose acts on the active window, so row 1, now b.html, is brought to front first. What is
    // left is d, c, a.
    m->FindCommand(QStringLiteral("dxClose"))->trigger();
    EXPECT_EQ(TabNames(), (QStringList{"d.html", "c.html", "a.html"}));
    EXPECT_EQ(ListNames(), TabNames());

    // A foreign drop (files from another program) swaps nothing.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(docs_.filePath(QStringLiteral("a.html")))});
    // The drop also carries tab data with the text "0". Taken as a drag of tab 0 onto tab 2, it
    // would turn d, c, a into a, c, d.
    files.setData(QStringLiteral("application/x-zelkora-tab"), "0");
    // The event is built by hand with no drag running in this program, so it has no source widget,
    // just as when files come from outside.
    QDropEvent drop(QPointF(TabCentre(2)), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m->tcChildrenTabs, &drop);
    EXPECT_EQ(TabNames(), (QStringList{"d.html", "c.html", "a.html"}));
}

// The rule compares the previous press (index, time, position) with the new one. It asks for the
// same tab, the same pixel and the same second on the clock; the length of the pause is not what
// counts.
TEST(TabDoubleClickRule, SameIndexSecondAndPixel)
{
    const QTime t(10, 0, 0, 100);
    const QPoint p(30, 5);
    // From 10:00:00.100 a press at .900 is accepted after 800 ms, while one at 10:00:01.005 is
    // refused after 905 ms because the second has changed.
    const struct { int index; QTime now; QPoint pos; bool dbl; } cases[] = {
        {2, QTime(10, 0, 0, 900), p, true},            // same second
        {2, QTime(10, 0, 1, 5), p, false},             // next second
        {2, QTime(10, 0, 0, 900), QPoint(31, 5), false}, // one pixel off
        {1, QTime(10, 0, 0, 900), p, false},           // another tab
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsTabDoubleClick(2, t, p, c.index, c.now, c.pos), c.dbl) << c.now.toString().toStdString();
    // Presses 10 ms apart across a second boundary are no double click.
    EXPECT_FALSE(IsTabDoubleClick(-1, QTime(9, 59, 59, 995), p, -1, QTime(10, 0, 0, 5), p));
}

TEST_F(ShellTest, DoubleClickBesideTabsOpensOnTabCloses)
{
    TfmZKLMain* m = Start();
    OpenDocs(2);
    ASSERT_EQ(m->DocWindows().size(), 2);
    // The time is passed in, so the test does not depend on the real clock. The last press comes
    // at t + 700 ms, that is 12:00:00.800: all presses share one second, and only the index and
    // the position tell them apart.
    const QTime t(12, 0, 0, 100);
    // The handler gets the tab index from the caller, -1 for the space beside the tabs, so this
    // point serves only for comparison with the previous press.
    const QPoint beside(500, 3);
    m->tcChildrenTabsMouseDown(-1, beside, t);
    m->tcChildrenTabsMouseDown(-1, beside, t.addMSecs(200));
    EXPECT_EQ(m->DocWindows().size(), 3); // a new unnamed document
    // After a double click the remembered position is set back to 0, 0. The next press at 500, 3
    // therefore matches nothing and starts a new pair; without the reset each further press would
    // open another document.
    EXPECT_EQ(m->LastTabClickX, 0);
    EXPECT_EQ(m->LastTabClickY, 0);
    // A third press at the same place is no further double click.
    m->tcChildrenTabsMouseDown(-1, beside, t.addMSecs(300));
    EXPECT_EQ(m->DocWindows().size(), 3);
    // Two presses at different pixels do nothing.
    m->tcChildrenTabsMouseDown(-1, QPoint(400, 3), t.addMSecs(400));
    // 400 and 401 are one pixel apart, which is enough to make these two separate single clicks.
    m->tcChildrenTabsMouseDown(-1, QPoint(401, 3), t.addMSecs(500));
    // The count stays at 3: the two opened files and the one unnamed document made by the double
    // click.
    EXPECT_EQ(m->DocWindows().size(), 3);
    // On a tab: the first press selected it, the second closes it.
    m->tcChildrenTabs->setCurrentIndex(0);
    // The path is copied now, because the row is gone once its document is closed.
    const QString first = m->lbFilesList->item(0)->text();
    m->tcChildrenTabsMouseDown(0, QPoint(10, 4), t.addMSecs(600));
    m->tcChildrenTabsMouseDown(0, QPoint(10, 4), t.addMSecs(700));
    EXPECT_EQ(m->DocWindows().size(), 2);
    EXPECT_FALSE(m->IsDocOpen(first));
    EXPECT_EQ(ListNames().size(), m->tcChildrenTabs->count());
}

TEST_F(ShellTest, WindowListItemsCarryTheirWindow)
{
    TfmZKLMain* m = Start();
    OpenDocs(3);
    // The list's items are there after aboutToShow, so the signal is emitted in place of opening
    // the menu.
    emit m->Menus.dxChildren->aboutToShow();
    // The actions are kept in a list of pointers and are used after a window has closed. Closing a
    // document must therefore not delete the items of a list that is already open.
    const QList<QAction*> items = m->Menus.dxChildren->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), QStringLiteral("a.html"));
    // Close "a.html" while the list is open: the other items still lead to
    // their own windows, and the closed one's item does nothing.
    m->ShowDocWindow(m->lbFilesList->item(0)->text(), false);
    m->FindCommand(QStringLiteral("dxClose"))->trigger();
    items[2]->trigger();
    EXPECT_EQ(ActiveName(), QStringLiteral("c.html"));
    items[1]->trigger();
    EXPECT_EQ(ActiveName(), QStringLiteral("b.html"));
    items[0]->trigger();
    // b.html stays in front: the item of the closed a.html neither opens the file again nor moves
    // on to a neighbour. An item that kept a row number would lead to the wrong window here.
    EXPECT_EQ(ActiveName(), QStringLiteral("b.html"));
    // With no document the list is not offered.
    m->FindCommand(QStringLiteral("dxCloseAllWindows"))->trigger();
    // Whether the submenu is offered is settled when the parent menu opens, so the signal of
    // miWindow is needed and not that of the list itself.
    emit m->Menus.miWindow->aboutToShow();
    EXPECT_FALSE(m->Menus.dxChildren->menuAction()->isVisible());
}

TEST_F(ShellTest, HighlighterMenuWithoutSchemesShowsOnlyCancel)
{
    // Not started: no scheme names were collected.
    main_ = std::make_unique<TfmZKLMain>();
    // Only visible actions are collected; the group also holds the entries for schemes, which stay
    // hidden when no names are known.
    QStringList shown;
    for (QAction* a : main_->Menus.hlGroup->actions())
        if (a->isVisible())
            shown << a->text();
    EXPECT_EQ(shown, QStringList{QStringLiteral("&Отменить")});
}

TEST_F(ShellTest, SwitchingTheHighlighterRestylesTheDocument)
{
    TfmZKLMain* m = Start();
    // Both conditions are asserted first, because the rest of the test means nothing when the HTML
    // scheme was not found.
    ASSERT_TRUE(m->SchemeNames.contains(QStringLiteral("HTML")));
    ASSERT_TRUE(m->FindCommand(QStringLiteral("dxHLHTML"))->isVisible());
    const QString page = WriteDoc(QStringLiteral("page.html"), QStringLiteral("<b class=\"x\">text</b>\n"));
    m->CreateDocWindow(false, page, 0, true);
    TfmEditor* w = m->ActiveDocWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->LangCode(), 1);
    // Scintilla styles text lazily, as it is needed for display. SCI_COLOURISE over 0 to -1 styles
    // the whole document at once, so that the style bytes read next are current.
    auto styles = [w] {
        w->seEditor->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
        QList<int> out;
        // Ten characters cover exactly <b class=" with its opening quote, which is enough for a
        // tag, an attribute name and the start of a value.
        for (int i = 0; i < 10; ++i)
            out << int(w->seEditor->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, i));
        return out;
    };
    const QList<int> html = styles();
    emit m->Menus.mpHighlighters->aboutToShow();
    EXPECT_TRUE(m->FindCommand(QStringLiteral("dxHLHTML"))->isChecked());

    // The editor is styled from the scheme once its lexer is attached.
    const bool styled = w->seEditor->lexer() != nullptr;
    // Ten zeros are the styles of text that nothing has coloured; equality would mean that the
    // lexer is attached but had no effect.
    if (styled)
        EXPECT_NE(html, QList<int>(10, 0));
    m->FindCommand(QStringLiteral("dxHLNone"))->trigger();
    // Switching off changes two things together: the language code goes to 0 and
    // HighlighterEnabled goes false.
    EXPECT_EQ(w->LangCode(), 0);
    EXPECT_FALSE(w->HighlighterEnabled);
    if (styled)
        EXPECT_NE(styles(), html);
    emit m->Menus.mpHighlighters->aboutToShow();
    EXPECT_TRUE(m->FindCommand(QStringLiteral("dxHLNone"))->isChecked());
    EXPECT_FALSE(m->FindCommand(QStringLiteral("dxHLHTML"))->isChecked());

    m->FindCommand(QStringLiteral("dxHLCSS"))->trigger();
    EXPECT_EQ(w->LangCode(), 8);
    // Choosing a scheme from the off state switches highlighting on again; no separate command is
    // needed for that.
    EXPECT_TRUE(w->HighlighterEnabled);
    m->FindCommand(QStringLiteral("dxHLHTML"))->trigger();
    EXPECT_EQ(w->LangCode(), 1);
    // After HTML, none, CSS and HTML again the styles equal the first ones, so nothing of the CSS
    // lexer is left in the document.
    EXPECT_EQ(styles(), html);
}

TEST_F(ShellTest, MenuKeysWinOverEditorAndFrameDefaults)
{
    TfmZKLMain* m = Start();
    OpenDocs(2);
    m->show();
    m->activateWindow();
    // Shortcuts reach their actions only in an active window, so without this wait the key presses
    // below could miss their commands.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m));
    TfmEditor* w = m->ActiveDocWindow();
    ASSERT_NE(w, nullptr);
    w->seEditor->setFocus();
    QApplication::processEvents();
    // The text is kept to find out whether the editor acted on a key as well; Ctrl+D, for one,
    // would duplicate a line in it.
    const QString before = w->seEditor->Text();
    // Keys that QScintilla (duplicate, upper case, line cut), the MDI area
    // (Ctrl+Tab) or the window's own menu (Ctrl+W, Ctrl+F4) also know.
    const struct { const char* command; int key; Qt::KeyboardModifiers mods; } keys[] = {
        {"dxDuplicateWindow", Qt::Key_D, Qt::ControlModifier},
        {"dxUnIndent", Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier},
        {"dxIndent", Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier},
        {"dxRedo", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
        {"dxColorsCodes", Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier},
        {"dxComment", Qt::Key_K, Qt::ControlModifier},
        {"dxCloseWG", Qt::Key_W, Qt::ControlModifier},
        {"dxClose", Qt::Key_F4, Qt::ControlModifier},
        {"dxNextWindow", Qt::Key_Tab, Qt::ControlModifier},
        {"dxPriorWindow", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier},
        {"dxGotoPrior", Qt::Key_Left, Qt::AltModifier},
        {"dxFindNext", Qt::Key_F3, Qt::NoModifier},
        {"dxSelectAll", Qt::Key_A, Qt::ControlModifier},
    };
    for (const auto& k : keys) {
        int runs = 0;
        // A counter takes the place of the real command, so the loop can press Ctrl+F4 and Ctrl+W
        // without closing the window that has the focus.
        m->SetCommand(QString::fromLatin1(k.command), [&runs] { ++runs; });
        QTest::keyClick(w->seEditor, Qt::Key(k.key), k.mods);
        EXPECT_EQ(runs, 1) << k.command;
        // The handler holds a reference to runs, which ends with this round, so it has to be taken
        // off before the next one.
        m->SetCommand(QString::fromLatin1(k.command), nullptr);
    }
    EXPECT_EQ(w->seEditor->Text(), before);
    // Both documents are still open: neither the MDI area nor the window's own menu acted on its
    // closing keys.
    EXPECT_EQ(m->DocWindows().size(), 2);

    // Esc stops a recording only while one runs.
    int stops = 0;
    m->SetCommand(QStringLiteral("dxStopRecord"), [&stops] { ++stops; });
    // The same key is pressed before, during and after a recording. Only the middle press may
    // count, so the total goes 0, 1, 1.
    QTest::keyClick(w->seEditor, Qt::Key_Escape);
    EXPECT_EQ(stops, 0);
    m->SetMacroRecording(true);
    QTest::keyClick(w->seEditor, Qt::Key_Escape);
    EXPECT_EQ(stops, 1);
    m->SetMacroRecording(false);
    QTest::keyClick(w->seEditor, Qt::Key_Escape);
    EXPECT_EQ(stops, 1);
}

TEST(FastOpenRule, AbsolutePathAsTypedOthersInTheShownFolder)
{
    // The rule is plain joining: a leading slash means the path is used as typed, "a:b.html" is an
    // ordinary relative name, a folder without its final slash gets one, and empty input stays
    // empty instead of naming the folder.
    EXPECT_EQ(FastOpenPath(QStringLiteral("/site/"), QStringLiteral("/abs/x.html")), QStringLiteral("/abs/x.html"));
    EXPECT_EQ(FastOpenPath(QStringLiteral("/site/"), QStringLiteral("a:b.html")), QStringLiteral("/site/a:b.html"));
    EXPECT_EQ(FastOpenPath(QStringLiteral("/site"), QStringLiteral("x.html")), QStringLiteral("/site/x.html"));
    EXPECT_EQ(FastOpenPath(QStringLiteral("/site/"), QString()), QString());
}

TEST_F(ShellTest, ExitAndTheWindowManagersCloseAskTheSameQuestion)
{
    TfmZKLMain* m = Start();
    const QString page = WriteDoc(QStringLiteral("page.html"), QStringLiteral("<p>x</p>"));
    m->CreateDocWindow(false, page, 0, true);
    m->ActiveDocWindow()->seEditor->SetText(QStringLiteral("<p>changed</p>"));
    // The modified mark is set explicitly after the text is changed from code, and it is what the
    // question on closing is about.
    m->SetDocModifiedMark(page, true);
    {
        // The recorder answers Cancel for as long as its block lasts. Each way of closing has a
        // recorder of its own, so each must show exactly one question, not two between them.
        test::MessageRecorder boxes(MsgAnswer::Cancel);
        m->FindCommand(QStringLiteral("dxExit"))->trigger();
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_TRUE(boxes.shown()[0].text.startsWith(QStringLiteral("Текст в файле \"page.html\" был изменен!")));
    }
    EXPECT_TRUE(m->IsDocOpen(page));
    // A cancelled exit must leave the command usable, or the user could not try again.
    EXPECT_TRUE(m->FindCommand(QStringLiteral("dxExit"))->isEnabled());
    {
        test::MessageRecorder boxes(MsgAnswer::Cancel);
        QCloseEvent close; // Alt+F4 of the window manager
        QApplication::sendEvent(m, &close);
        // Close events start out accepted, so a refused one shows that the window itself stopped
        // the closing.
        EXPECT_FALSE(close.isAccepted());
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_TRUE(boxes.shown()[0].text.startsWith(QStringLiteral("Текст в файле \"page.html\"")));
    }
    EXPECT_TRUE(m->IsDocOpen(page));
}

TEST_F(ShellTest, SideBySideComparesKeysExactly)
{
    TfmZKLMain* m = Start();
    // The two names differ only in case, so the test needs a file system that keeps A.html and
    // a.html apart. A comparison that ignored case would leave both windows open at the end.
    const QString upper = WriteDoc(QStringLiteral("A.html"), QStringLiteral("<p>A</p>"));
    const QString lower = WriteDoc(QStringLiteral("a.html"), QStringLiteral("<p>a</p>"));
    m->CreateDocWindow(false, upper, 0, true);
    m->CreateDocWindow(false, lower, 0, true);
    ASSERT_EQ(m->DocWindows().size(), 2);
    m->ShowDocsSideBySide(upper);
    EXPECT_FALSE(m->FindDocWindow(upper)->isMinimized());
    EXPECT_TRUE(m->FindDocWindow(lower)->isMinimized());
    // No keys: every window is minimised.
    m->ShowDocsSideBySide(QString());
    // Only the first window is asked about, since the other was minimised by the call before.
    EXPECT_TRUE(m->FindDocWindow(upper)->isMinimized());
}

TEST_F(ShellTest, EditorContextMenuIsTheProgramsOwn)
{
    TfmZKLMain* m = Start();
    TfmEditor* w = m->ActiveDocWindow();
    ASSERT_NE(w, nullptr);
    // With this policy Qt emits a signal on a right click and the editor's built-in menu does not
    // open, which leaves the program free to show pmEditor.
    EXPECT_EQ(w->seEditor->contextMenuPolicy(), Qt::CustomContextMenu);
    const QStringList items = MenuTexts(m->Menus.pmEditor);
    EXPECT_EQ(items.first(), QStringLiteral("&Вывести подсказку"));
    EXPECT_TRUE(items.contains(QStringLiteral("По&иск")));
    EXPECT_EQ(items.last(), QStringLiteral("&Параметры..."));
}

TEST_F(ShellTest, StatusBarShowsHintsAndRunsPanelClicks)
{
    TfmZKLMain* m = Start();
    // The application's hint goes to panel 9, the other panels stay.
    QStatusTipEvent tip(QStringLiteral("Сохранить файл"));
    // The event is sent to the window as Qt does when the pointer rests on a menu item; the main
    // window has to place it in a panel itself.
    QApplication::sendEvent(m, &tip);
    EXPECT_EQ(m->StatusPanelText(9), QStringLiteral("Сохранить файл"));

    int jumps = 0;
    m->SetCommand(QStringLiteral("dxGo"), [&jumps] { ++jumps; });
    QTest::mouseClick(m->StatusPanels[3], Qt::LeftButton);
    EXPECT_EQ(jumps, 1);

    // Panel 6: normal -> lines -> columns -> normal.
    TSynEdit* e = m->ActiveDocWindow()->seEditor;
    // The start is asserted because the three clicks below only describe a full circle when they
    // begin at Normal.
    ASSERT_EQ(e->SelectionMode(), TSelectionMode::Normal);
    QTest::mouseClick(m->StatusPanels[6], Qt::LeftButton);
    EXPECT_EQ(e->SelectionMode(), TSelectionMode::Line);
    QTest::mouseClick(m->StatusPanels[6], Qt::LeftButton);
    EXPECT_EQ(e->SelectionMode(), TSelectionMode::Column);
    QTest::mouseClick(m->StatusPanels[6], Qt::LeftButton);
    EXPECT_EQ(e->SelectionMode(), TSelectionMode::Normal);

    // Panel 7 toggles read-only.
    const bool ro = e->ReadOnly();
    // The state is compared with the one read before, so the test holds whichever way the document
    // was opened.
    QTest::mouseClick(m->StatusPanels[7], Qt::LeftButton);
    EXPECT_NE(e->ReadOnly(), ro);
}

// The panels a key changes are laid out once: typing and moving the caret
// within a line change their texts, never the status bar's layout, and a
// text that needs more room widens its panel so all of it shows.
TEST_F(ShellTest, KeysChangeThePanelTextsWithoutLayingOutTheStatusBar)
{
    TfmZKLMain* m = Start();
    m->show();
    const QStringList paths = OpenDocs(1);
    TSynEdit* e = m->ActiveDocWindow()->seEditor;
    e->setFocus();
    QCoreApplication::processEvents();
    struct LayoutCounter : QObject {
        int requests = 0;
        bool eventFilter(QObject*, QEvent* ev) override
        {
            // Layout requests are posted to the status bar as events. The filter counts them and
            // returns false, so they are still handled as usual.
            requests += ev->type() == QEvent::LayoutRequest;
            return false;
        }
    } counter;
    // Two-digit numbers from here on: the caret's panel has grown for them.
    for (Qt::Key k : {Qt::Key_End, Qt::Key_A, Qt::Key_B})
        QTest::keyClick(e, k);
    QCoreApplication::processEvents();
    // The filter goes in only after the warm-up keys, whose layout requests are allowed.
    m->statusBar()->installEventFilter(&counter);
    QStringList seen;
    for (Qt::Key k : {Qt::Key_C, Qt::Key_Left, Qt::Key_Backspace, Qt::Key_Insert, Qt::Key_Insert, Qt::Key_Home}) {
        QTest::keyClick(e, k);
        // Layout requests are delivered later, through the event loop, so the loop has to run
        // before the count is read after each key.
        QCoreApplication::processEvents();
        // The count is a running total, so 0 in the last entry means that no key of the six asked
        // for a layout.
        seen << m->StatusPanelText(3) + u' ' + m->StatusPanelText(4) + u' ' + m->StatusPanelText(5) + u' '
                    + QString::number(counter.requests);
    }
    // Traced from X=11: C gives 12, Left 11, Backspace 10. Insert then changes only the mode, to
    // overwrite and back, and Home gives X=1. X counts from 1 and Abs from 0, so on the first line
    // Abs is X - 1.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("X=12; Y=1; Abs=11; Sel=0 Вставка Изменен 0"),
                                 QStringLiteral("X=11; Y=1; Abs=10; Sel=0 Вставка Изменен 0"),
                                 QStringLiteral("X=10; Y=1; Abs=9; Sel=0 Вставка Изменен 0"),
                                 QStringLiteral("X=10; Y=1; Abs=9; Sel=0 Замена Изменен 0"),
                                 QStringLiteral("X=10; Y=1; Abs=9; Sel=0 Вставка Изменен 0"),
                                 QStringLiteral("X=1; Y=1; Abs=0; Sel=0 Вставка Изменен 0")}))
        << seen.join(u'|').toStdString();

    // A long caret text: the panel grows to show it whole.
    QLabel* caret = m->StatusPanels[3];
    const QString wide = QStringLiteral("X=1234567; Y=1234567; Abs=123456789; Sel=123456789");
    m->SetStatusPanel(3, wide);
    QCoreApplication::processEvents();
    // The measure comes from the label's own font, so the check holds whatever font the system
    // supplies.
    EXPECT_GE(caret->width(), caret->fontMetrics().horizontalAdvance(wide));
    m->statusBar()->removeEventFilter(&counter);
}

TEST_F(ShellTest, NextAndPriorWindowNeedTwoDocuments)
{
    TfmZKLMain* m = Start();
    OpenDocs(1);
    // With a single document the command must leave it in front and not fail on the lack of a
    // neighbour.
    m->FindCommand(QStringLiteral("dxNextWindow"))->trigger();
    EXPECT_EQ(ActiveName(), QStringLiteral("a.html"));
    OpenDocs(3); // a.html again (only activated), b.html, c.html
    EXPECT_EQ(ListNames(), (QStringList{"a.html", "b.html", "c.html"}));
    EXPECT_EQ(ActiveName(), QStringLiteral("c.html"));
    // The order is a ring: from c.html, the last, next goes to a.html, and prior from there goes
    // back to c.html.
    m->FindCommand(QStringLiteral("dxNextWindow"))->trigger();
    EXPECT_EQ(ActiveName(), QStringLiteral("a.html"));
    m->FindCommand(QStringLiteral("dxPriorWindow"))->trigger();
    EXPECT_EQ(ActiveName(), QStringLiteral("c.html"));
}

TEST_F(ShellTest, RightClickOnATabSelectsItAndOpensTheWindowsMenu)
{
    TfmZKLMain* m = Start();
    OpenDocs(3);
    m->resize(900, 600);
    m->show();
    // The clicks use real tab positions, so the window must be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m));
    // QTabBar itself selects only on the left button, so the selection on a right press is the
    // strip's own work. It comes together with the menu, so that the menu's commands apply to the
    // tab under the pointer.
    QTest::mouseClick(m->tcChildrenTabs, Qt::RightButton, Qt::NoModifier, TabCentre(0));
    EXPECT_EQ(m->tcChildrenTabs->currentIndex(), 0);
    EXPECT_EQ(ActiveName(), QStringLiteral("a.html"));
    // The menu is still open after the click call has returned, so it is popped up without waiting
    // for a choice; a waiting menu would block the test here.
    EXPECT_TRUE(m->Menus.pmWindows->isVisible());
    // An open pop-up would catch the next press, so it is hidden before the left click is tried.
    m->Menus.pmWindows->hide();
    // A left press selects its tab and is recorded for the double click.
    QTest::mousePress(m->tcChildrenTabs, Qt::LeftButton, Qt::NoModifier, TabCentre(2));
    QTest::mouseRelease(m->tcChildrenTabs, Qt::LeftButton, Qt::NoModifier, TabCentre(2));
    EXPECT_EQ(m->LastTabClickIndex, 2);
    EXPECT_EQ(ActiveName(), QStringLiteral("c.html"));
    EXPECT_FALSE(m->Menus.pmWindows->isVisible());
}

TEST_F(ShellTest, TabStripMovesToTheTopAndBack)
{
    TfmZKLMain* m = Start();
    auto* lay = qobject_cast<QBoxLayout*>(m->centralWidget()->layout());
    ASSERT_NE(lay, nullptr);
    // The position in the box layout is the whole difference: index 1 puts the strip after the
    // document area, index 0 before it. The tab shape has to change with it, so that the tabs are
    // rounded on the outer side.
    EXPECT_EQ(lay->indexOf(m->tcChildrenTabs), 1);
    m->SetTabsPosition(true);
    EXPECT_EQ(lay->indexOf(m->tcChildrenTabs), 0);
    EXPECT_EQ(m->tcChildrenTabs->shape(), QTabBar::RoundedNorth);
    m->SetTabsPosition(false);
    EXPECT_EQ(lay->indexOf(m->tcChildrenTabs), 1);
    EXPECT_EQ(m->tcChildrenTabs->shape(), QTabBar::RoundedSouth);
}

TEST_F(ShellTest, NoTemplatesItemFollowsTheTemplatesCommand)
{
    TfmZKLMain* m = Start();
    ForgetTemplates();
    QAction* none = m->FindCommand(QStringLiteral("dxNoTemplates"));
    EXPECT_TRUE(none->isEnabled());
    // Taking the handler off dxTemplates also disables the placeholder item, because that item has
    // no work of its own.
    m->SetCommand(QStringLiteral("dxTemplates"), nullptr);
    EXPECT_FALSE(none->isEnabled());
    int opened = 0;
    m->SetCommand(QStringLiteral("dxTemplates"), [&opened] { ++opened; });
    EXPECT_TRUE(none->isEnabled());
    // The placeholder passes its trigger on to the handler that dxTemplates has at this moment, so
    // the replaced one is counted.
    none->trigger();
    EXPECT_EQ(opened, 1);
}

TEST_F(ShellTest, LockKeysPanelStaysEmptyWithoutASource)
{
    // Offscreen (as under Wayland) nothing tells the lock states.
    TLockStates s;
    // False means "not known", which differs from "all off": the panel then stays empty and does
    // not claim that the keys are off.
    EXPECT_FALSE(ReadLockStates(s));
    TfmZKLMain* m = Start();
    EXPECT_TRUE(m->StatusPanelText(0).isEmpty());
    // Where there is a source, all three are named and the ones off dimmed.
    s.Num = true;
    // Keys that are off are wrapped in a span of the given colour, and Num stands outside such a
    // span. The text therefore keeps all three names whatever the states are.
    const QString text = LockStatesText(s, QStringLiteral("#808080"));
    EXPECT_TRUE(text.contains(QStringLiteral("<span style=\"color:#808080\">CAPS</span>")));
    EXPECT_TRUE(text.contains(QStringLiteral("NUM")));
    EXPECT_FALSE(text.contains(QStringLiteral("#808080\">NUM")));
    EXPECT_TRUE(text.contains(QStringLiteral("#808080\">SCRL")));
}

TEST_F(ShellTest, DropDownItemRunsItsCommandOnClickAndOffersItsMenu)
{
    TfmZKLMain* m = Start();
    m->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m));
    int runs = 0;
    m->SetCommand(QStringLiteral("dxSetMark"), [&runs] { ++runs; });
    QAction* setMark = m->FindCommand(QStringLiteral("dxSetMark"));
    // In a QMenu, a click on an item that has a submenu normally just opens it. This item must run
    // its command as well, so the menu has to handle the click itself.
    EXPECT_EQ(setMark->menu(), m->Menus.pmMarks);
    QMenu* search = m->Menus.dxSearch;
    // popup returns at once, while exec would hold the test until the menu was closed.
    search->popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(search));
    const QPoint at = search->actionGeometry(setMark).center();
    // The move makes the item current before the click, as a real pointer would.
    QTest::mouseMove(search, at);
    QTest::mouseClick(search, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(search->isVisible());
    // Neither the search menu nor the drop-down of marks may be left open.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// A hover over a drop-down item arms its drop-down; the command's dialog must
// find every menu closed and leave nothing to pop up behind it. Return runs
// the command as a click does.
TEST_F(ShellTest, DropDownItemsCommandOpensItsDialogWithEveryMenuClosed)
{
    TfmZKLMain* m = Start();
    m->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m));
    const struct {
        QMenu* menu;
        const char* command;
        QMenu* dropDown;
    } cases[] = {
        {m->Menus.miFiles, "dxOpen", m->Menus.pmRecentFiles},
        {m->Menus.dxSearch, "dxSetMark", m->Menus.pmMarks},
    };
    for (const auto& c : cases) {
        // Two items, each by click and by Return, make four rounds with fresh counters.
        for (const bool byKey : {false, true}) {
            SCOPED_TRACE(std::string(c.command) + (byKey ? " by Return" : " by click"));
            int runs = 0;
            // These start with the values that a good run also ends with, so they prove nothing
            // alone; runs being 1 shows that the dialog was really reached.
            QWidget* popupInDialog = nullptr;
            bool dropDownInDialog = false;
            m->SetCommand(QString::fromLatin1(c.command), [&] {
                ++runs;
                QDialog dialog(m);
                // Longer than any pop-up delay of the menus.
                QTimer::singleShot(400, &dialog, [&] {
                    popupInDialog = QApplication::activePopupWidget();
                    dropDownInDialog = c.dropDown->isVisible();
                    dialog.reject();
                });
                dialog.exec();
            });
            QAction* item = m->FindCommand(QString::fromLatin1(c.command));
            c.menu->popup(QPoint(10, 10));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(c.menu));
            const QPoint at = c.menu->actionGeometry(item).center();
            QTest::mouseMove(c.menu, at);
            if (byKey) {
                // For the keyboard round the item is made current explicitly, so that Return goes
                // to it and does not rely on the pointer.
                c.menu->setActiveAction(item);
                QTest::keyClick(c.menu, Qt::Key_Return);
            } else {
                QTest::mouseClick(c.menu, Qt::LeftButton, Qt::NoModifier, at);
            }
            EXPECT_EQ(runs, 1);
            EXPECT_EQ(popupInDialog, nullptr);
            EXPECT_FALSE(dropDownInDialog);
            // A drop-down armed by the hover could still open after the dialog has closed, so the
            // test waits before it looks again.
            QTest::qWait(300);
            EXPECT_FALSE(c.dropDown->isVisible());
            EXPECT_FALSE(c.menu->isVisible());
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            // The handler refers to variables of this round, so it is removed before they go.
            m->SetCommand(QString::fromLatin1(c.command), nullptr);
            // Any menu left open by a failed round is closed here, so that it can't spoil the next
            // one.
            while (QWidget* p = QApplication::activePopupWidget())
                p->close();
        }
    }
}

TEST_F(ShellTest, PreviewButtonFollowsTheWindowBroughtToFront)
{
    Start();
    const QStringList paths = OpenDocs(2);
    QAction* preview = main_->FindCommand(QStringLiteral("dxPreviewOrEdit"));
    ASSERT_NE(preview, nullptr);
    // setChecked has no effect on an action that is not checkable, and the final check would then
    // pass without testing anything.
    ASSERT_TRUE(preview->isCheckable());
    preview->setChecked(true); // as left by a window showing its preview
    // OpenDocs leaves b.html in front, so bringing up a.html is a real change of window, and that
    // change has to refresh the button.
    main_->ActivateDoc(paths[0]);
    EXPECT_FALSE(preview->isChecked()); // that window shows its editor
}

// When the system's launcher fails (no browser, no mail program), the site
// and mail commands tell the user instead of doing nothing.
TEST_F(ShellTest, SiteAndMailSayWhenTheSystemCannotOpenThem)
{
    TfmZKLMain* m = Start();
    // /bin/false ends with an error whatever it is given, which stands for a system without a
    // browser or mail program.
    SetAddressLauncher(QStringLiteral("/bin/false"));
    // The guard also runs when an ASSERT leaves the test early. /bin/true succeeds and opens
    // nothing, so later tests start no real program.
    auto restore = qScopeGuard([] { SetAddressLauncher(QStringLiteral("/bin/true")); });
    for (const char* command : {"dxGoToSite", "dxSendEmail"}) {
        SCOPED_TRACE(command);
        zkl::test::MessageRecorder boxes;
        m->FindCommand(QString::fromLatin1(command))->trigger();
        // The failure is awaited and not expected at once, for up to 20 seconds; after that the
        // test fails instead of hanging.
        ASSERT_TRUE(zkl::test::WaitFor([&] { return !boxes.shown().empty(); }, 20000));
        // One failed launch must give one message; a second would mean that the failure was
        // reported twice.
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].kind, MsgKind::Warning);
        EXPECT_TRUE(boxes.shown()[0].text.startsWith(QStringLiteral("Не удалось открыть"))) << boxes.shown()[0].text.toStdString();
    }
}


// A copy made with «Дублировать окно» while the caret ends a short line
// shows the line from its first column, as the original does: the copy's
// caret is placed once the window has its real width, not while it is
// still a sliver that scrolls the whole line out of sight.
TEST_F(ShellTest, ADuplicateShowsItsLinesFromTheFirstColumn)
{
    TfmZKLMain* m = Start();
    // The window has to be on screen, since the widths and the scroll offset below depend on a
    // real layout.
    ASSERT_TRUE(ShowActive());
    m->resize(1200, 900);
    const QString line = QStringLiteral("  return s.replace(/x/g, '');");
    const QString path = WriteDoc(QStringLiteral("t.js"), QStringLiteral("function re(s) {\n") + line + QStringLiteral("\n}\n"));
    m->CreateDocWindow(false, path, 0, true);
    TfmEditor* original = m->ActiveDocWindow();
    ASSERT_NE(original, nullptr);
    QCoreApplication::processEvents();
    // The first line with its line break has 17 characters and the second 29, so the caret goes to
    // 46, the end of the second line. All characters are ASCII, so characters and bytes count
    // alike.
    const int lineEnd = int(QStringLiteral("function re(s) {\n").size() + line.size());
    original->seEditor->SetSelStart(lineEnd);
    // The original must start unscrolled, or an offset in the copy would say nothing about how the
    // copy was made.
    ASSERT_EQ(original->seEditor->SendScintilla(QsciScintillaBase::SCI_GETXOFFSET), 0);
    m->FindCommand(QStringLiteral("dxDuplicateWindow"))->trigger();
    // The copy gets its width and its caret through the event loop, so the events are handled
    // before either is read.
    QCoreApplication::processEvents();
    TfmEditor* copy = m->ActiveDocWindow();
    ASSERT_NE(copy, original);
    // This rules out a sliver: with a narrow view the zero offset checked below would not show the
    // intended case.
    EXPECT_GT(copy->seEditor->width(), 600);
    // The caret must have arrived at 46 as well. A copy that left it at 0 would also be unscrolled
    // and would hide the fault that this test looks for.
    EXPECT_EQ(copy->seEditor->SelStart(), lineEnd);
    EXPECT_EQ(copy->seEditor->SendScintilla(QsciScintillaBase::SCI_GETXOFFSET), 0);
    ForgetChanges();
}

// Documents of a workset come up unmaximised and are maximised later: each
// one whose stored caret ends a short line shows it from the first column.
TEST_F(ShellTest, AWorksetsDocumentsShowTheirLinesFromTheFirstColumn)
{
    TfmZKLMain* m = Start();
    ASSERT_TRUE(ShowActive());
    m->resize(1200, 900);
    const QString head = QStringLiteral("function re(s) {\n");
    // Wider than a window unmaximised, narrower than one maximised.
    const QString line = QStringLiteral("  return s.replace(/x/g, '').replace(/y/g, 'z').replace(/w/g, 'v').trim();");
    // Here the line has 74 characters after the 17 of the head, so each stored caret stands at 91.
    const int lineEnd = int(head.size() + line.size());
    QStringList paths;
    QByteArray workset;
    for (const char* name : {"a.js", "b.js", "c.js"}) {
        paths << WriteDoc(QString::fromLatin1(name), head + line + QStringLiteral("\n}\n"));
        // A record is path, caret, 0 and a flag, divided by "|" and ended by CR LF. The path is
        // appended before the size is read, so c.js alone, the third, gets the flag 1:
        // path|91|0|1.
        workset += paths.last().toUtf8() + "|" + QByteArray::number(lineEnd) + "|0|"
                   + (paths.size() == 3 ? "1" : "0") + "\r\n";
    }
    const QString wg = WriteFile(QStringLiteral("walk.wg"), workset + "// \r\n");
    LoadWorkset(m, wg, true);
    QCoreApplication::processEvents();
    // If loading found no document, the message prints the workset's text, which shows at once
    // whether a record was put together wrongly.
    ASSERT_NE(m->FindDocWindow(paths.last()), nullptr) << workset.constData();
    // Each document has its own scroll offset, so each is brought to front and checked; looking
    // only at the last would miss those that got their width later.
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        m->ShowDocWindow(path, false);
        QCoreApplication::processEvents();
        TfmEditor* w = m->ActiveDocWindow();
        ASSERT_NE(w, nullptr);
        // Makes sure that the window in front is the one asked for, since the caret is at 91 in
        // all three and could not tell them apart.
        ASSERT_EQ(w->FileName, path);
        EXPECT_GT(w->seEditor->width(), 600);
        EXPECT_EQ(w->seEditor->SelStart(), lineEnd);
        EXPECT_EQ(w->seEditor->SendScintilla(QsciScintillaBase::SCI_GETXOFFSET), 0);
    }
}
