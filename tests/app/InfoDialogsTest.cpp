// The information dialogs of the help menu.
#include <gtest/gtest.h>

#include <functional>

#include "app/info/InfoDialogs.h"
#include "core/Routines.h"
#include "app/mainwindow/MainWindow.h"
#include "tests/support/MainWindowFixture.h"

#include <QComboBox>
#include <QDockWidget>
#include <QMenuBar>
#include <QRegularExpression>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSet>
#include <QTabWidget>
#include <QTest>

namespace zkl {
namespace {

// A macro and not a function, because QStringLiteral needs the literal itself; adjacent literals
// inside one S(...) are still joined.
#define S QStringLiteral

TEST(InfoDialogs, WhatIsNewCountsItsNonBlankLines)
{
    const QStringList lines = NewInVersionLines();
    // The three numbers belong together: 97 lines less 8 blank ones leaves the 89 that the dialog
    // shows. A line added to the list changes the first and, unless it is blank, the last.
    EXPECT_EQ(lines.size(), 97);
    EXPECT_EQ(lines.count(QString()), 8);
    EXPECT_EQ(CountNonBlank(&lines), 89);
    TfmNewInVer d;
    EXPECT_EQ(d.windowTitle(), S("Новое в версии"));
    EXPECT_EQ(d.lbCnt->text(), S("Строк: 89"));
    // Splitting the shown text gives back the same list, so blank lines have to reach the dialog
    // too, although its counter leaves them out.
    EXPECT_EQ(d.mmNewInVer->toPlainText().split(u'\n'), lines);
    EXPECT_TRUE(d.mmNewInVer->isReadOnly());
    EXPECT_EQ(d.HelpContext(), 1);
}

TEST(InfoDialogs, TipsHaveTheirFixedOrderAndLines)
{
    const QList<TAdvices> tips = AdviceList();
    // The fixed indexes below go up to 68, so a shorter list must end the test here.
    ASSERT_EQ(tips.size(), 69);
    for (int i = 0; i < tips.size(); ++i) {
        // Tips are numbered from 1 here and in the failure message, while the list counts from 0:
        // tip 44 is tips[43] below.
        const bool two = i + 1 == 13 || i + 1 == 44 || i + 1 == 57 || i + 1 == 58;
        EXPECT_EQ(tips[i].Text.size(), two ? 2 : 1) << i + 1;
        EXPECT_FALSE(tips[i].Caption.isEmpty());
    }
    EXPECT_EQ(tips[0].Caption, S("Ассоциировать с программой"));
    EXPECT_EQ(tips[68].Caption, S("Поиск в редакторе кода"));
    // The space after the full stop is part of the expected text.
    EXPECT_TRUE(tips[43].Text[0].endsWith(S("\"Сервис\". ")));
    EXPECT_EQ(tips[67].Text[0], S("Ctrl+Enter - найти следующее вхождение в справочнике, Shift+Ctrl+Enter - найти "
                                  "предыдущее вхождение"));
}

// What a tip names is there: every panel it calls "Свиток \"...\"" is a
// panel of the main window, and every "Меню \"...\" > \"...\"" path leads
// through the main window's menus, captions compared without their
// accelerator and trailing dots.
class TipsNameWhatIsThere : public zkl::test::MainWindowFixture {};

TEST_F(TipsNameWhatIsThere, PanelsAndMenuPaths)
{
    TfmZKLMain* m = Start();
    QSet<QString> panels;
    // The search goes through the whole tree of children, so a dock nested in another widget is
    // found as well.
    for (QDockWidget* d : m->findChildren<QDockWidget*>())
        panels.insert(d->windowTitle());
    // Brings a caption to the form a tip uses: the shortcut after the tab goes first, then "&",
    // outer blanks and closing dots. "&Open...\tCtrl+O" becomes "Open".
    auto plain = [](QString t) {
        t = t.section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&')).trimmed();
        while (t.endsWith(QLatin1Char('.')))
            t.chop(1);
        return t;
    };
    // The menu bar's items, and what stands below each.
    std::function<bool(const QList<QAction*>&, const QStringList&)> hasPath = [&](const QList<QAction*>& items,
                                                                                  const QStringList& path) {
        if (path.isEmpty())
            return true;
        // An item that matches by caption but lacks the rest of the path does not end the search;
        // a later item with the same caption may still lead on.
        for (QAction* a : items)
            if (!a->isSeparator() && plain(a->text()) == path.first()
                && (path.size() == 1 || (a->menu() && hasPath(a->menu()->actions(), path.mid(1)))))
                return true;
        return false;
    };
    // Both cases of the first letter are accepted, as the word may open a sentence or stand inside
    // one.
    const QRegularExpression panel(QStringLiteral("[Сс]виток \"([^\"]+)\""));
    // Takes the first quoted name and any number of further names joined by " > "; `step` then
    // cuts the match into its names.
    const QRegularExpression menuPath(QStringLiteral("Меню \"[^\"]+\"(?: > \"[^\"]+\")*"));
    const QRegularExpression step(QStringLiteral("\"([^\"]+)\""));
    for (const TAdvices& tip : AdviceList()) {
        // The lines are joined first, so a path that runs over the end of a line is still matched.
        const QString text = tip.Text.join(u' ');
        for (const auto& match : panel.globalMatch(text))
            EXPECT_TRUE(panels.contains(match.captured(1))) << tip.Caption.toStdString() << ": " << match.captured(1).toStdString();
        for (const auto& match : menuPath.globalMatch(text)) {
            QStringList path;
            for (const auto& s : step.globalMatch(match.captured(0)))
                path << s.captured(1);
            // The walk begins at the menu bar, so the first name has to be a top-level menu.
            EXPECT_TRUE(hasPath(m->menuBar()->actions(), path)) << tip.Caption.toStdString() << ": "
                                                                 << path.join(QStringLiteral(" > ")).toStdString();
        }
    }
    // Languages are chosen in one drop-down button, not in buttons of their own.
    const QList<TAdvices> tips = AdviceList();
    for (const TAdvices& tip : tips)
        EXPECT_FALSE(tip.Text.join(u' ').contains(QStringLiteral("кнопками языков"))) << tip.Caption.toStdString();
    ForgetChanges();
}

TEST(InfoDialogs, TipsOpenOnARandomTipAndFollowTheChosenCaption)
{
    QSet<int> first;
    for (int n = 0; n < 40; ++n) {
        // The tip is drawn when the dialog is created, so each round needs a new one.
        TfmAdvices d;
        const int i = d.cbCaptions->currentIndex();
        // The index is used on the list below, and a combo box with nothing chosen reports -1.
        ASSERT_GE(i, 0);
        first.insert(i);
        // Whatever the draw, the shown text and counter are the drawn tip's.
        EXPECT_EQ(d.lbNofM->text(), S("%1 из 69").arg(i + 1));
        EXPECT_EQ(d.lbText->text(), AdviceList()[i].Text.join(u'\n'));
    }
    // An even draw would show about 30 different tips in 40 rounds, so a bound of 10 hardly fails
    // by chance but does catch a fixed or nearly fixed choice.
    EXPECT_GT(first.size(), 10); // 40 draws of 69: never all alike

    TfmAdvices d;
    d.show();
    d.cbCaptions->setCurrentIndex(0);
    EXPECT_EQ(d.lbNofM->text(), S("1 из 69"));
    EXPECT_EQ(d.lbText->text(), AdviceList()[0].Text.join(u'\n'));
    d.cbCaptions->setFocus();
    // On a closed combo box the Down key moves the choice by one, here from index 0 to 1, and the
    // counter has to follow the keyboard as it follows setCurrentIndex.
    QTest::keyClick(d.cbCaptions, Qt::Key_Down);
    EXPECT_EQ(d.lbNofM->text(), S("2 из 69"));
    EXPECT_EQ(d.windowTitle(), S("Полезные советы"));
    EXPECT_FALSE(d.imPicture->pixmap().isNull());
}

TEST(InfoDialogs, ThanksShowsTwoPagesWithPlaceholderAddresses)
{
    TfmThanks d;
    auto* pages = d.findChild<QTabWidget*>();
    // The tab widget is looked up by type and used through the pointer below, so a missing one
    // must stop the test.
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->tabText(0), S("Особая"));
    EXPECT_EQ(pages->tabText(1), S("Другие"));
    EXPECT_EQ(pages->currentIndex(), 0);
    for (const QString& address : {TfmThanks::SpecialEmail(), TfmThanks::LettersEmail()})
        EXPECT_TRUE(address.endsWith(S("@example.org")));
    // Found by its object name, so renaming "lbEmail" in the dialog breaks this lookup.
    EXPECT_EQ(d.findChild<QLabel*>(S("lbEmail"))->toolTip(), S("Написать письмо"));
}

} // namespace
} // namespace zkl
