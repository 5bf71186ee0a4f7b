// The look: its twelve stored numbers, the Qt looks they map to, and the
// dialog that changes them.
#include <gtest/gtest.h>

#include "app/shell/LookDialog.h"
#include "tests/look/LookEnv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace zkl;

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }
} // namespace

TEST(LookNumbers, StoredRawAndReadBackValueByValue)
{
    TRegistry().DeleteKey(ZklKey());
    const QString key = ZklSubKey(S("Style"));
    TLook look;
    EXPECT_FALSE(LoadLookFromKey(look, key)); // no key: nothing changes
    EXPECT_EQ(look, TLook{});

    // Numbers no radio button has survive as they are.
    TLook odd;
    odd.Toolbars = {99, false, 7};
    odd.Rolls = {-2, true, 0};
    odd.Tabs = {4, false, 2};
    odd.Status = {3, true, -1};
    ASSERT_TRUE(SaveLookToKey(odd, key));
    TLook back;
    ASSERT_TRUE(LoadLookFromKey(back, key));
    EXPECT_EQ(back, odd);

    // The twelve names and types, in their order.
    TRegistry r;
    ASSERT_TRUE(r.OpenKeyReadOnly(key));
    EXPECT_EQ(r.GetValueNames(),
              (QStringList{S("ToolbarsStyle"), S("ToolbarsNativeStyle"), S("ToolbarsKind"), S("RollsStyle"),
                           S("RollsNativeStyle"), S("RollsKind"), S("TabsStyle"), S("TabsNativeStyle"), S("TabsKind"),
                           S("StatusStyle"), S("StatusNativeStyle"), S("StatusKind")}));
    EXPECT_EQ(r.ReadInteger(S("TabsNativeStyle")), 0);

    // A missing or mistyped value keeps its field; the rest are still read.
    ASSERT_TRUE(r.OpenKey(key, false));
    r.DeleteValue(S("RollsStyle"));
    r.WriteString(S("TabsKind"), S("2"));
    TLook partial;
    ASSERT_TRUE(LoadLookFromKey(partial, key));
    EXPECT_EQ(partial.Rolls.Style, TLook{}.Rolls.Style);
    EXPECT_EQ(partial.Tabs.Kind, TLook{}.Tabs.Kind);
    EXPECT_EQ(partial.Status, odd.Status);
}

TEST(LookNumbers, MappedToQtLooksWithClampingOnlyHere)
{
    using C = TLookControl;
    using L = TQtLook;
    struct Case {
        C control;
        TControlLook look;
        L expected;
    };
    const Case cases[] = {
        {C::Toolbars, {5, true, 1}, L::Native},     // the first start
        {C::Toolbars, {5, false, 0}, L::Flat},
        {C::Toolbars, {5, false, 1}, L::Standard},
        {C::Toolbars, {5, false, 2}, L::UltraFlat},
        {C::Toolbars, {5, false, 9}, L::UltraFlat},  // kind clamped
        {C::Toolbars, {5, false, -4}, L::Flat},
        {C::Toolbars, {0, true, 1}, L::Standard},    // a fixed style ignores the native switch
        {C::Toolbars, {4, true, 1}, L::UltraFlat},
        {C::Toolbars, {77, true, 1}, L::Native},     // clamped to 5, the look-and-feel
        {C::Toolbars, {-3, true, 1}, L::Standard},   // clamped to 0
        {C::Rolls, {4, false, 2}, L::UltraFlat},
        {C::Rolls, {1, true, 1}, L::Flat},
        {C::Rolls, {9, true, 1}, L::Native},
        {C::Tabs, {0, true, 1}, L::Native},
        {C::Tabs, {4, false, 0}, L::Flat},           // 4 behaves as the look-and-feel
        {C::Tabs, {3, true, 1}, L::UltraFlat},
        {C::Tabs, {5, true, 1}, L::Flat},
        {C::Status, {4, false, 1}, L::Standard},
        {C::Status, {3, true, 1}, L::UltraFlat},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QtLookOf(c.control, c.look), c.expected)
            << int(c.control) << " style " << c.look.Style << " kind " << c.look.Kind;

    // The list entries: "Стандартный" 1, "Плоский" 0, "Очень плоский" 2.
    EXPECT_EQ(KindOfComboIndex(0), 1);
    EXPECT_EQ(KindOfComboIndex(1), 0);
    EXPECT_EQ(KindOfComboIndex(2), 2);
    EXPECT_EQ(LookAndFeelComboIndex(0), 1);
    EXPECT_EQ(LookAndFeelComboIndex(1), 0);
    EXPECT_EQ(LookAndFeelComboIndex(2), 2);
    EXPECT_EQ(LookAndFeelComboIndex(7), 0);
    EXPECT_FALSE(TabShapeOf({1, true, 1}).DocumentMode);
    EXPECT_FALSE(TabShapeOf({2, true, 1}).DrawBase);
}

namespace {
using InterfaceDialog = zkl::test::LookFixture;
}

TEST_F(InterfaceDialog, UltraFlatListChoiceOnBarsPage)
{
    Start();
    TfmInterface dlg(main_.get());
    dlg.LoadControls();
    EXPECT_EQ(dlg.windowTitle(), S("Интерфейс"));
    EXPECT_EQ(dlg.btClose->text(), S("&OK"));
    EXPECT_EQ(dlg.HelpContext(), 9);
    ASSERT_EQ(dlg.cxPageControl->count(), 4);
    EXPECT_EQ(dlg.cxPageControl->tabText(1), S("&Свитки"));
    EXPECT_TRUE(dlg.rbTBLookAndFeel->isChecked());
    EXPECT_TRUE(dlg.cbNativeStyle->isChecked());

    dlg.rbTBXP->click();
    EXPECT_EQ(LookHostOf(main_.get())->Look.Toolbars.Style, 3);
    dlg.cbLookAndFeel->setCurrentIndex(2);
    Q_EMIT dlg.cbLookAndFeel->activated(2); // "Очень плоский"
    const TControlLook bars = LookHostOf(main_.get())->Look.Toolbars;
    EXPECT_EQ(bars.Style, 5);
    EXPECT_EQ(bars.Kind, 2);
    EXPECT_FALSE(bars.Native);
    EXPECT_TRUE(dlg.rbTBLookAndFeel->isChecked());
    EXPECT_FALSE(dlg.rbTBXP->isChecked());
    EXPECT_FALSE(dlg.cbNativeStyle->isChecked());

    // The "&Свитки" values follow the table, not the order of the buttons.
    dlg.rbFWXP->click();
    EXPECT_EQ(LookHostOf(main_.get())->Look.Rolls.Style, 3);
    dlg.rbFWOffice->click();
    EXPECT_EQ(LookHostOf(main_.get())->Look.Rolls.Style, 2);
    dlg.rbFWNET->click();
    EXPECT_EQ(LookHostOf(main_.get())->Look.Rolls.Style, 1);

    // Captions act as their buttons.
    QLabel* caption = dlg.findChild<QLabel*>(S("lbStatusFlat"));
    ASSERT_NE(caption, nullptr);
    QTest::mouseClick(caption, Qt::LeftButton);
    EXPECT_TRUE(dlg.rbStatusFlat->isChecked());
    EXPECT_EQ(LookHostOf(main_.get())->Look.Status.Style, 1);
    QLabel* nativeCaption = dlg.findChild<QLabel*>(S("lbNativeStyle4"));
    ASSERT_NE(nativeCaption, nullptr);
    QTest::mouseClick(nativeCaption, Qt::LeftButton);
    EXPECT_FALSE(LookHostOf(main_.get())->Look.Status.Native);

    // Nothing reaches "Style" before shut-down.
    EXPECT_FALSE(TRegistry().KeyExists(ZklSubKey(S("Style"))));
    ShutDownAndClose();
    TLook stored;
    ASSERT_TRUE(LoadLookFromKey(stored, ZklSubKey(S("Style"))));
    EXPECT_EQ(stored.Toolbars, (TControlLook{5, false, 2}));
    EXPECT_EQ(stored.Rolls.Style, 1);
}

TEST_F(InterfaceDialog, TabStyleFourShowsCustomAndStripKeepsIt)
{
    Start();
    LookHostOf(main_.get())->Look.Tabs.Style = 4;
    TfmInterface dlg(main_.get());
    dlg.LoadControls();
    EXPECT_TRUE(dlg.rbTabsDefault->isChecked());
    EXPECT_EQ(LookHostOf(main_.get())->Look.Tabs.Style, 4);
    // The dialog's own tabs follow the strip's style.
    dlg.rbTabsButtons->click();
    EXPECT_EQ(LookHostOf(main_.get())->Look.Tabs.Style, 2);
    EXPECT_FALSE(dlg.cxPageControl->tabBar()->drawBase());
    EXPECT_FALSE(main_->tcChildrenTabs->drawBase());
}

TEST_F(InterfaceDialog, StylesAreCreatedOnceAndSurviveEveryClick)
{
    Start();
    TLookHost* host = LookHostOf(main_.get());
    const int styles = host->Styles->StyleCount();
    EXPECT_LE(styles, 3);
    TfmInterface dlg(main_.get());
    dlg.LoadControls();
    QSet<QStyle*> used;
    for (int round = 0; round < 3; ++round)
        for (QRadioButton* rb : {dlg.rbStatusStandard, dlg.rbStatusFlat, dlg.rbStatusOffice, dlg.rbStatusCustom,
                                 dlg.rbTabsTabs, dlg.rbTabsFlatTabs, dlg.rbTabsDefault}) {
            rb->click();
            used << main_->statusBar()->style() << main_->tcChildrenTabs->style();
        }
    Q_EMIT dlg.cbLookAndFeel4->activated(2);
    used << main_->statusBar()->style();
    EXPECT_EQ(host->Styles->StyleCount(), styles);
    // Only the owned styles and the application's one were ever set.
    EXPECT_LE(used.size(), styles + 1);
    // The window goes with its styles still set on its widgets: no crash.
    main_.reset();
}
