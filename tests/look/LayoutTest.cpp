// Window layouts between runs: the stored arrangement, a refused one, the
// factory one on request, the auto-hide state and floating panels.
#include <gtest/gtest.h>

#include "core/Settings.h"
#include "app/shell/AutoHide.h"
#include "core/Routines.h"
#include "app/shell/LookDialog.h"
#include "app/shell/Layouts.h"
#include "tests/look/LookEnv.h"
#include "tests/support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <memory>
#include <QGuiApplication>
#include <QScreen>
#include <QSet>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

using namespace zkl;
using zkl::test::MessageRecorder;

namespace {

// The literals in this file include Cyrillic text, so they are decoded as UTF-8 explicitly.
QString S(const char* s) { return QString::fromUtf8(s); }

// Adds two lists of dock names to the window fixture, one read from the live window and one
// expected. The two can be compared directly because both come out sorted by name. Both look the
// docks up in main_, so Start must have run first.
class Layouts : public zkl::test::LookFixture {
protected:
    QStringList Hidden() const
    {
        QStringList out;
        // The map is kept in a local because begin and end must come from the same container. QMap
        // iterates in key order, so the result is already sorted.
        const auto shown = PanelsShown();
        for (auto it = shown.begin(); it != shown.end(); ++it)
            if (!it.value())
                out << it.key();
        return out;
    }
    // The factory arrangement hides exactly these (of the panels that exist).
    QStringList FactoryHidden() const
    {
        QStringList out;
        // A panel that the window does not have is left out here, just as it cannot turn up in
        // Hidden, so the comparison holds with or without it.
        for (const char* n : {"dpClipboards", "dpFindInFiles", "dpManuals"})
            if (Dock(n))
                out << S(n);
        // Keeps the order equal to the key order of Hidden even if names are added above out of
        // order.
        out.sort();
        return out;
    }
};

} // namespace

// Looks at the window and the registry straight after Start with no shut-down, so the factory keys
// must be there already while the current ones are still absent.
TEST_F(Layouts, FirstStartHidesTheSeldomUsedPanelsAndWritesFactoryKeysOnce)
{
    Start();
    EXPECT_EQ(Hidden(), FactoryHidden());
    // Their view actions tell the truth although the window was never shown.
    for (QDockWidget* d : main_->findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
        EXPECT_EQ(d->toggleViewAction()->isChecked(), !d->isHidden()) << d->objectName().toStdString();
    TRegistry r;
    for (const QString& k : {kStyleFirstKey, kToolbarsFirstKey, kLayoutFirstKey})
        EXPECT_TRUE(r.KeyExists(ZklSubKey(k))) << k.toStdString();
    EXPECT_FALSE(r.KeyExists(ZklSubKey(kLayoutKey)));
    EXPECT_FALSE(r.KeyExists(ZklSubKey(kStyleKey)));
}

// Changes one panel in each way, shown, hidden and floating, plus the tab look, then lets a second
// window read back what the first one stored.
TEST_F(Layouts, RestoredLayoutShowsTheSamePanelsAndLook)
{
    Start();
    ASSERT_NE(Dock("dpManuals"), nullptr);
    Dock("dpManuals")->show();
    Dock("dpFilesList")->hide();
    Dock("dpDescriptionHint")->setFloating(true);
    // The order is style, native switch, kind: style 3, not native, kind 2.
    LookHostOf(main_.get())->Look.Tabs = {3, false, 2};
    // Taken before the shut-down, which destroys the window the names are read from.
    const auto before = PanelsShown();
    ShutDownAndClose();
    EXPECT_TRUE(TRegistry().KeyExists(ZklSubKey(kLayoutKey)));

    Start();
    EXPECT_EQ(PanelsShown(), before);
    // PanelsShown records just shown or hidden, so floating needs its own check.
    EXPECT_TRUE(Dock("dpDescriptionHint")->isFloating());
    EXPECT_EQ(LookHostOf(main_.get())->Look.Tabs, (TControlLook{3, false, 2}));
}

// Each round stores a layout that differs from the factory one, damages one value of it and starts
// again. If the damaged layout were still applied, dpFilesList would turn up among the hidden
// panels.
TEST_F(Layouts, RefusedLayoutGivesTheFactoryArrangementAndSkipsStyle)
{
    // samePanels picks the value to damage. With true, state overwrites "State"; with false,
    // "State" stays as it was saved, "Panels" is replaced by a foreign name, and the state member
    // is not used.
    struct Bad {
        const char* what;
        QByteArray state;
        bool samePanels;
    };
    // The length is given because the bytes begin with zeros, where a plain C string would end at
    // once. 23 is 4 leading bytes, 18 characters of text and the closing zero.
    const Bad bads[] = {
        {"corrupt bytes", QByteArray("\x00\x00\x00\xffnot a state at all", 23), true},
        {"empty", QByteArray(), true},
        {"another set of panels", QByteArray(), false},
    };
    for (const Bad& bad : bads) {
        SCOPED_TRACE(bad.what);
        // Drops everything the previous round stored, so each round begins as a first start.
        TRegistry().DeleteKey(ZklKey());
        Start();
        Dock("dpFilesList")->hide();
        if (Dock("dpManuals"))
            Dock("dpManuals")->show();
        // A look unlike the default gets stored, so finding the default after the restart shows
        // that "Style" was skipped.
        LookHostOf(main_.get())->Look.Status = {1, false, 0};
        ShutDownAndClose();
        {
            TRegistry r;
            ASSERT_TRUE(r.OpenKey(ZklSubKey(kLayoutKey), false));
            if (bad.samePanels)
                r.WriteBinary(S("State"), bad.state);
            else
                r.WriteString(S("Panels"), S("dock:dpSomethingElse"));
        }
        Start();
        EXPECT_EQ(Hidden(), FactoryHidden());
        // "Style" is not read with no usable layout.
        EXPECT_EQ(LookHostOf(main_.get())->Look, TLook{});
        main_.reset();
    }
}

// One key name is the beginning of the other, so a lookup or deletion that matched by prefix would
// hit the wrong key.
TEST_F(Layouts, KeyNamesMatchWhole)
{
    Start();
    // Only the factory keys exist: "Layout" is not "Layout_first".
    EXPECT_TRUE(HkcuKeyExists(ZklSubKey(kLayoutFirstKey)));
    EXPECT_FALSE(HkcuKeyExists(ZklSubKey(kLayoutKey)));
    // Shut-down writes the current keys beside the factory ones, which gives the deletion below a
    // real key to remove and neighbours that must survive it.
    ShutDownAndClose();
    TRegistry r;
    ASSERT_TRUE(r.DeleteKey(ZklSubKey(kLayoutKey)));
    EXPECT_TRUE(r.KeyExists(ZklSubKey(kLayoutFirstKey)));
    EXPECT_TRUE(r.KeyExists(ZklSubKey(kToolbarsKey)));
    EXPECT_TRUE(r.KeyExists(ZklSubKey(kToolbarsFirstKey)));
}

// Runs the command in four situations: no factory key, the question cancelled, the question
// accepted, and accepted with a damaged factory state.
TEST_F(Layouts, FactoryRestoreAsksByteExactAndOnlyWithFactoryKeys)
{
    Start();
    QAction* cmd = main_->FindCommand(S("dxLayoutRestore"));
    ASSERT_NE(cmd, nullptr);
    EXPECT_TRUE(cmd->isEnabled());
    ASSERT_NE(main_->FindCommand(S("dxInterface")), nullptr);
    EXPECT_TRUE(main_->FindCommand(S("dxInterface"))->isEnabled());

    // Without "Layout_first" nothing is asked.
    TRegistry().DeleteKey(ZklSubKey(kLayoutFirstKey));
    {
        MessageRecorder boxes;
        cmd->trigger();
        EXPECT_TRUE(boxes.shown().empty());
    }
    // Writes the factory keys again while the arrangement is still the one from Start. The changes
    // must come after this call, or they would be saved as the factory state.
    SaveFirstLayout(main_.get());
    Dock("dpFilesList")->hide();
    LookHostOf(main_.get())->Look.Toolbars = {2, false, 0};
    {
        MessageRecorder boxes(MsgAnswer::Cancel);
        cmd->trigger();
        ASSERT_EQ(boxes.shown().size(), 1u);
        // The text is compared in full, including its line break, which is \n followed by \r.
        EXPECT_EQ(boxes.shown()[0].text,
                  S("Вы действительно хотите восстановить первоначальный\n\rрасклад инструментов и параметры "
                    "отображения?"));
        EXPECT_EQ(boxes.shown()[0].buttons, MsgButtons::OkCancel);
        EXPECT_TRUE(Dock("dpFilesList")->isHidden());
    }
    {
        MessageRecorder boxes(MsgAnswer::Ok);
        cmd->trigger();
        EXPECT_FALSE(Dock("dpFilesList")->isHidden());
        EXPECT_EQ(LookHostOf(main_.get())->Look, TLook{});
    }
    // A refused factory layout leaves the window as it is.
    {
        TRegistry r;
        ASSERT_TRUE(r.OpenKey(ZklSubKey(kLayoutFirstKey), false));
        r.WriteBinary(S("State"), QByteArray("junk"));
    }
    // The accepted restore above has undone the changes, so they are made again to show whether
    // the refused one touches anything.
    Dock("dpFilesList")->hide();
    LookHostOf(main_.get())->Look.Toolbars = {2, false, 0};
    {
        MessageRecorder boxes(MsgAnswer::Ok);
        cmd->trigger();
        EXPECT_TRUE(Dock("dpFilesList")->isHidden());
        EXPECT_EQ(LookHostOf(main_.get())->Look.Toolbars, (TControlLook{2, false, 0}));
    }
    // The current keys are written only at shut-down.
    EXPECT_FALSE(TRegistry().KeyExists(ZklSubKey(kLayoutKey)));
}

TEST_F(Layouts, AutoHideStateKeptAndLayoutSavedWithPanelsOpen)
{
    Start();
    QDockWidget* code = Dock("dpCodeExplorer");
    QDockWidget* files = Dock("dpFilesList");
    // The pointer to the files panel is needed here just to prove that the panel exists.
    ASSERT_TRUE(code && files);
    TAutoHide* ah = AutoHideOf(main_.get());
    ah->SetAutoHide(code, true);
    EXPECT_TRUE(ah->AutoHide(code));
    EXPECT_TRUE(code->widget()->isHidden()); // only the caption
    ah->Expand(code);
    EXPECT_TRUE(ah->Expanded(code));
    ah->Collapse(code);
    EXPECT_FALSE(ah->Expanded(code));
    ShutDownAndClose();
    {
        TRegistry r;
        // Each panel has a flag named like its dock without the "dp" prefix: dpCodeExplorer is
        // stored as "CodeExplorer".
        ASSERT_TRUE(r.OpenKeyReadOnly(ZklSubKey(S("OptimizeLayout"))));
        EXPECT_EQ(r.ReadBool(S("CodeExplorer")), true);
        EXPECT_EQ(r.ReadBool(S("FilesList")), false);
    }
    Start();
    // The panels and the layer are looked up afresh, because the earlier pointers belonged to the
    // window that was closed.
    EXPECT_TRUE(AutoHideOf(main_.get())->AutoHide(Dock("dpCodeExplorer")));
    EXPECT_FALSE(AutoHideOf(main_.get())->AutoHide(Dock("dpFilesList")));
    EXPECT_TRUE(Dock("dpCodeExplorer")->widget()->isHidden());
    // Showing a panel through the window's service switches its auto-hide off.
    main_->ShowDockPanel(Dock("dpCodeExplorer"), 1);
    EXPECT_FALSE(DockAutoHide(Dock("dpCodeExplorer")));
    SetDockAutoHide(Dock("dpFilesList"), true);
    EXPECT_TRUE(DockAutoHide(Dock("dpFilesList")));
    SetDockAutoHide(Dock("dpFilesList"), false);
    // Leaving auto-hide must also bring back the content that folding had hidden, not just clear
    // the flag.
    EXPECT_FALSE(Dock("dpCodeExplorer")->widget()->isHidden());
}

TEST_F(Layouts, FloatingPanelOutsideEveryScreenIsBroughtInside)
{
    Start();
    QDockWidget* hint = Dock("dpDescriptionHint");
    ASSERT_NE(hint, nullptr);
    hint->setFloating(true);
    // Far beyond the desktop, as when a monitor used in an earlier run is gone.
    hint->setGeometry(QRect(50000, 40000, 300, 200));
    BringFloatingPanelsInside(main_.get());
    const QRect area = (main_->screen() ? main_->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    // Just the top left corner is required to be on the screen; the size of the panel is not
    // checked.
    EXPECT_TRUE(area.contains(hint->geometry().topLeft())) << hint->geometry().x() << "," << hint->geometry().y();
    // One already on a screen stays put.
    const QRect inside(area.topLeft() + QPoint(10, 10), QSize(200, 100));
    hint->setGeometry(inside);
    BringFloatingPanelsInside(main_.get());
    EXPECT_EQ(hint->geometry().topLeft(), inside.topLeft());
}

TEST_F(Layouts, FoldedPanelKeepsItsNeighboursWidth)
{
    Start();
    // This test compares real widths and heights, so the window has to be shown and given time to
    // lay itself out, unlike the tests that read hidden flags alone.
    main_->resize(900, 600);
    main_->show();
    QTest::qWait(50);
    QDockWidget* code = Dock("dpCodeExplorer");
    QDockWidget* files = Dock("dpFilesManager");
    ASSERT_TRUE(code && files);
    const int width = files->width();
    const int codeHeight = code->height();
    // Remembered before folding, so that the last check catches a size limit left behind on the
    // panel after unfolding.
    const QSize codeMinimum = code->minimumSize();
    AutoHideOf(main_.get())->SetAutoHide(code, true);
    QTest::qWait(50);
    EXPECT_EQ(files->width(), width);
    EXPECT_LT(code->height(), codeHeight); // only its caption is left
    AutoHideOf(main_.get())->SetAutoHide(code, false);
    QTest::qWait(50);
    EXPECT_FALSE(code->widget()->isHidden());
    EXPECT_EQ(code->minimumSize(), codeMinimum);
}

// The options of the panels' page: the hiding movement closes an
// auto-hidden panel step by step (at once with a step of 0), and the scroll
// arrows of panels placed one over another repeat at the set pause.
TEST_F(Layouts, HidingMovesInStepsAndTabArrowsRepeatAtTheSetPause)
{
    Start();
    main_->resize(900, 700);
    main_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
    QDockWidget* code = Dock("dpCodeExplorer");
    ASSERT_NE(code, nullptr);
    TAutoHide* ah = AutoHideOf(main_.get());
    main_->DockTimings.HideInterval = 0;
    main_->DockTimings.HideMovingInterval = 15;
    main_->DockTimings.HideMovingSize = 20;
    ah->SetAutoHide(code, true);
    ah->Expand(code);
    QTest::qWait(50);
    QWidget* content = code->widget();
    const int full = content->height();
    // Leaves room for several steps of 20. From 61 the heights would be 41, 21 and 1, so at least
    // two of them can be seen on the way.
    ASSERT_GT(full, 60);
    QEvent leave(QEvent::Leave);
    // The event is sent by hand, so the test does not depend on where the real pointer is.
    QApplication::sendEvent(code, &leave);
    QSet<int> steps;
    // Polls every 5 ms, more often than the movement interval of 15. The 400 rounds, about two
    // seconds, end the loop if the panel never closes.
    for (int i = 0; i < 400 && !content->isHidden(); ++i) {
        QTest::qWait(5);
        // Asked again because the panel may have closed during the wait. The full height is not
        // counted, so the set holds heights reached while moving.
        if (!content->isHidden() && content->height() < full)
            steps.insert(content->height());
    }
    EXPECT_TRUE(content->isHidden());
    EXPECT_GE(steps.size(), 2) << "closed without moving";
    // Opened again so that the step of 0 has something to close.
    ah->Expand(code);
    QTest::qWait(50);
    EXPECT_FALSE(content->isHidden());

    main_->DockTimings.HideMovingSize = 0;
    QApplication::sendEvent(code, &leave);
    QTest::qWait(30);
    EXPECT_TRUE(content->isHidden());
    ah->SetAutoHide(code, false);

    QDockWidget* files = Dock("dpFilesManager");
    ASSERT_NE(files, nullptr);
    main_->tabifyDockWidget(code, files);
    QTest::qWait(50);
    QList<QToolButton*> arrows;
    // QMainWindow makes the tab bar for stacked docks itself, as a direct child without an object
    // name. The empty name keeps out bars that were given one, and the tool buttons directly
    // inside are the scroll arrows.
    for (QObject* child : main_->children())
        if (qobject_cast<QTabBar*>(child) && child->objectName().isEmpty())
            arrows += child->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_FALSE(arrows.isEmpty());
    main_->DockTimings.TabScrollInterval = 250;
    for (QToolButton* arrow : arrows) {
        // Two tabs may fit without scrolling, which leaves the arrows hidden or disabled, and a
        // disabled button takes no mouse press.
        arrow->setEnabled(true);
        arrow->show();
        QTest::mousePress(arrow, Qt::LeftButton);
        // Read while the button is still held, so the pause must be in force by the time of the
        // press.
        EXPECT_EQ(arrow->autoRepeatInterval(), 250);
        QTest::mouseRelease(arrow, Qt::LeftButton);
    }
}

// The layer is destroyed while one panel is open under auto-hide and another is merely watched.
// Events and deletion afterwards must not reach back into it.
TEST(AutoHideLayer, DyingBeforeItsPanelsLeavesThemWorking)
{
    // A layer of its own on a bare window: it goes first, its panels after.
    QMainWindow window;
    auto* dock = new QDockWidget(QStringLiteral("Панель"), &window);
    dock->setWidget(new QWidget);
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    auto* other = new QDockWidget(QStringLiteral("Другая"), &window);
    other->setWidget(new QWidget);
    window.addDockWidget(Qt::LeftDockWidgetArea, other);
    {
        auto layer = std::make_unique<TAutoHide>(nullptr);
        layer->SetAutoHide(dock, true);
        layer->Watch(other);
        EXPECT_TRUE(dock->widget()->isHidden());
        // Leaves the content open when the layer dies, so the last check can tell whether its end
        // disturbed the panel.
        layer->Expand(dock);
        EXPECT_FALSE(dock->widget()->isHidden());
    }
    // The panels outlive it and still take events and die cleanly.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(dock, &enter);
    // Deleted by hand while the window lives; Qt takes it off the window's list of children, so it
    // is not deleted twice. The remaining dock goes with the window.
    delete other;
    EXPECT_FALSE(dock->widget()->isHidden());
}
