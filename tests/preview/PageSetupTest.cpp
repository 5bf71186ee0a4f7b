// Page setup: stored values, the margin check and the dialog.
#include <gtest/gtest.h>

#include "app/printing/PageSetup.h"
#include "platform/Registry.h"
#include "tests/support/TestEnv.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace zkl;
using zkl::test::MessageRecorder;

namespace {
const QString kKey = QStringLiteral("\\Software\\Orlund\\ZKL\\PageSetup");
// Portrait A4 as width by height in millimetres, the unit the margins are checked in.
const QSizeF kA4(210, 297);
} // namespace

TEST(PageSetup, FreshInstallDefaultsAndStoredValues)
{
    TRegistry().DeleteKey(kKey);
    TPageSetup s;
    // Moved off its default first, so the comparison below passes only if loading without the key
    // puts the header back on instead of leaving the struct alone.
    s.Colontituls = false;
    LoadPageSetup(s);
    EXPECT_EQ(s, TPageSetup{}); // 25, 15, 25, 25, 0; colours, highlight, wrap, header on
    EXPECT_EQ(s.Left, 25);
    EXPECT_EQ(s.Right, 15);
    EXPECT_FALSE(s.LineNumbers);

    TPageSetup changed;
    changed.Left = 10;
    changed.Gutter = 7;
    changed.LineNumbers = true;
    changed.Colors = false;
    changed.Colontituls = false;
    SavePageSetup(changed);
    TPageSetup loaded;
    LoadPageSetup(loaded);
    EXPECT_EQ(loaded, changed);

    // A value missing from the key keeps the setting it had.
    {
        TRegistry r;
        ASSERT_TRUE(r.OpenKey(kKey, true));
        r.DeleteValue(QStringLiteral("Top"));
    }
    TPageSetup partial;
    // Neither the default nor the value saved above, both 25, so a 33 after loading can only be
    // the one already in the struct.
    partial.Top = 33;
    LoadPageSetup(partial);
    EXPECT_EQ(partial.Top, 33);
    EXPECT_EQ(partial.Left, 10);
    TRegistry().DeleteKey(kKey);
}

TEST(PageSetup, MarginsMustLeaveATextArea)
{
    TPageSetup s;
    EXPECT_TRUE(MarginsFit(s, kA4));
    // 150 + 60 is exactly the 210 mm width: a text area of zero width is refused too, not just a
    // negative one.
    s.Left = 150;
    s.Right = 60;
    EXPECT_FALSE(MarginsFit(s, kA4)); // wider than the paper
    s = TPageSetup{};
    s.Top = 150;
    s.Bottom = 147;
    EXPECT_FALSE(MarginsFit(s, kA4)); // no height left
    // 297 - 150 - 100 leaves 47 mm of height.
    s.Bottom = 100;
    EXPECT_TRUE(MarginsFit(s, kA4));
    s = TPageSetup{};
    // The gutter counts against the width: 25 + 15 + 200 = 240, over 210. Against the height it
    // would still fit, as 25 + 25 + 200 = 250 is under 297.
    s.Gutter = 200;
    EXPECT_FALSE(MarginsFit(s, kA4));
    // Blanks around a number are ignored; text that is not a whole number gives 0, so "12.5" is
    // not cut to 12.
    EXPECT_EQ(MarginValue(QStringLiteral(" 12 ")), 12);
    EXPECT_EQ(MarginValue(QString()), 0);
    EXPECT_EQ(MarginValue(QStringLiteral("12.5")), 0);
}

TEST(PageSetupDialog, DigitsOnlyBlankIsZeroAndLabelsToggle)
{
    // PageSetup() hands out the program's shared settings by reference, so the test works on
    // defaults and puts the old values back at the end.
    TPageSetup saved = PageSetup();
    PageSetup() = TPageSetup{};
    TfmPageSetup d;
    d.PaperMm = kA4;
    PageSetupToDialog(PageSetup(), d);
    EXPECT_EQ(d.edMarginLeft->text(), QStringLiteral("25"));
    EXPECT_EQ(d.edMarginRight->text(), QStringLiteral("15"));
    EXPECT_EQ(d.edMarginGutter->text(), QStringLiteral("0"));
    EXPECT_TRUE(d.cbColors->isChecked());
    EXPECT_TRUE(d.cbPrintColontituls->isChecked());
    EXPECT_FALSE(d.cbLineNumbers->isChecked());

    d.edMarginLeft->clear();
    // Sent as keystrokes because setText() would bypass a validator; the "a" is dropped and "12"
    // remains.
    QTest::keyClicks(d.edMarginLeft, QStringLiteral("1a2"));
    EXPECT_EQ(d.edMarginLeft->text(), QStringLiteral("12"));
    // Left blank until OK, which stores 0 and also writes "0" back into the field.
    d.edMarginTop->clear();

    // A click on an option's label toggles its box.
    QLabel* label = nullptr;
    for (QLabel* l : d.findChildren<QLabel*>())
        if (l->text() == QStringLiteral("Печатать номера строк"))
            label = l;
    ASSERT_NE(label, nullptr);
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_TRUE(d.cbLineNumbers->isChecked());

    d.btOKClick();
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    EXPECT_EQ(d.edMarginTop->text(), QStringLiteral("0"));
    EXPECT_EQ(PageSetup().Left, 12);
    EXPECT_EQ(PageSetup().Top, 0);
    EXPECT_TRUE(PageSetup().LineNumbers);
    PageSetup() = saved;
}

TEST(PageSetupDialog, RefusesMarginsLargerThanThePage)
{
    TPageSetup saved = PageSetup();
    PageSetup() = TPageSetup{};
    TfmPageSetup d;
    d.PaperMm = kA4;
    PageSetupToDialog(PageSetup(), d);
    // 200 + 15 = 215 mm, over the 210 mm width.
    d.edMarginLeft->setText(QStringLiteral("200"));
    MessageRecorder boxes;
    d.btOKClick();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, MsgKind::Warning);
    EXPECT_NE(d.result(), int(QDialog::Accepted));
    EXPECT_EQ(PageSetup().Left, 25); // nothing reached the settings
    PageSetup() = saved;
}

// "OK" stands in the button row under the line, before "Отмена" and "Справка".
TEST(PageSetupDialog, OkStandsBesideCancelUnderTheLine)
{
    TfmPageSetup d;
    d.show();
    // Positions are compared below, so the layout must have run first.
    QApplication::processEvents();
    EXPECT_EQ(d.btOK->parentWidget(), d.btClose->parentWidget());
    EXPECT_EQ(d.btOK->geometry().center().y(), d.btClose->geometry().center().y());
    EXPECT_LT(d.btOK->x(), d.btClose->x());
    EXPECT_LT(d.btClose->x(), d.btHelp->x());
    EXPECT_GT(d.btOK->y(), d.Panel1->y());
    EXPECT_EQ(d.btClose->text(), QStringLiteral("От&мена"));
    EXPECT_TRUE(d.btOK->isDefault());
}
