// The options dialog: its rules without widgets, and the dialog as a user
// drives it on a started main window.
#include <gtest/gtest.h>

#include "app/document/DocumentWindow.h"
#include "app/files/Autosave.h"
#include "app/mainwindow/MainWindow.h"
#include "app/options/OptionsDialog.h"
#include "app/preview/PreviewPage.h"
#include "core/editor/SynEdit.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QFontInfo>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QProcess>

#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace zkl {
namespace {

// QStringLiteral builds the string at compile time, so the argument must be a string literal; text
// known only at run time goes through QString::fromUtf8 or QLatin1String below.
#define S QStringLiteral

TEST(OptionRules, EditsAndNumbersAsOkReadsThem)
{
    // The text is trimmed first, and the default replaces it only when nothing is left: two spaces
    // give 0, a null QString gives 10, and 250 between spaces stays 250.
    EXPECT_EQ(NormalizeOptionEdit(S("  "), S("0")), S("0"));
    EXPECT_EQ(NormalizeOptionEdit(S(" 250 "), S("0")), S("250"));
    EXPECT_EQ(NormalizeOptionEdit(QString(), S("10")), S("10"));
    struct Case {
        const char* text;
        int timing;
        int fontSize;
    };
    // Text that is not a whole number reads as 0 for a timing and as 10 for a font size, and so
    // does -5. Numbers too large are cut: 500 stays 500 as a timing but becomes 96 as a size. The
    // two rules part on 99999999999, which does not fit in 32 bits: the timing becomes kMaxTiming,
    // the size falls back to 10.
    const Case cases[] = {
        {"", 0, 10},           {"abc", 0, 10},      {"99999999999", kMaxTiming, 10}, {"-5", 0, 10},
        {"0", 0, 10},          {" 120 ", 120, 96},  {"12", 12, 12},         {"1", 1, 1},
        {"12x", 0, 10},        {"500", 500, 96},    {"1000000", kMaxTiming, 96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TimingValue(QString::fromUtf8(c.text)), c.timing);
        EXPECT_EQ(FontSizeValue(QString::fromUtf8(c.text)), c.fontSize);
    }
}

TEST(OptionRules, PostedAddressUpdatesAPrefixDifferingInCaseInPlace)
{
    QList<TReplaceAddrsList> list{{S("/var/www/"), S("http://localhost/")}, {S("/srv/Site/"), S("http://a/")}};
    // The match ignores letter case, so /SRV/site/ finds /srv/Site/ in row 1 and replaces both its
    // fields with the trimmed new text. The result is the row written, here 1, and 2 for the
    // address appended next.
    EXPECT_EQ(PostReplaceAddr(list, S("  /SRV/site/ "), S(" http://b/ ")), 1);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1], (TReplaceAddrsList{S("/SRV/site/"), S("http://b/")}));
    EXPECT_EQ(PostReplaceAddr(list, S("/home/me/"), S("http://c/")), 2);
    EXPECT_EQ(list.size(), 3);
    // An entry with either side empty after trimming gives -1 and leaves the list at three rows.
    EXPECT_EQ(PostReplaceAddr(list, S("/x/"), S("   ")), -1);
    EXPECT_EQ(PostReplaceAddr(list, S(""), S("http://d/")), -1);
    EXPECT_EQ(list.size(), 3);
}

TEST(OptionRules, CodeCheckerPostRefusesTheSeparatorOnlyInJoinedFields)
{
    const TCodeCheck full{S("*.php|*.inc"), S("php -l %FILENAME%"), S("line "), S(""), S("out.txt")};
    QList<TCodeCheck> rows{TCodeCheck{}, TCodeCheck{}};
    EXPECT_EQ(PostCodeCheck(rows, 1, full), TPostCodeCheck::Stored);
    EXPECT_EQ(rows[1], full);
    // Pointers to members let one loop put the separator into each of the four fields in turn.
    // Masks is left out because a | is allowed there: the accepted entry holds *.php|*.inc.
    for (QString TCodeCheck::*f : {&TCodeCheck::CommandLine, &TCodeCheck::LineMarker, &TCodeCheck::ColumnMarker, &TCodeCheck::ErrorFile}) {
        TCodeCheck bad = full;
        bad.*f += S("|");
        EXPECT_EQ(PostCodeCheck(rows, 0, bad), TPostCodeCheck::Refused);
        // The separator is checked before the row. With row -1 a bad entry is still Refused, while
        // the good one below is only Skipped.
        EXPECT_EQ(PostCodeCheck(rows, -1, bad), TPostCodeCheck::Refused);
    }
    EXPECT_EQ(PostCodeCheck(rows, -1, full), TPostCodeCheck::Skipped); // no row selected
    TCodeCheck noRun = full;
    noRun.CommandLine.clear();
    EXPECT_EQ(PostCodeCheck(rows, 0, noRun), TPostCodeCheck::Skipped);
    // Row 0 was the target of four refused posts and one skipped post, so it must still equal a
    // default entry.
    EXPECT_EQ(rows[0], TCodeCheck{});
}

// Each dialog in these tests is built on main_.get() after Start(), and its results are read back
// from main_ once it closes. The helpers take the dialog as an argument because some tests build
// several, one after another.
class OptionsDialog : public test::MainWindowFixture {
protected:
    QCheckBox* Check(TfmParams& d, const char* name) { return d.CheckBox(QLatin1String(name)); }
    QToolButton* Button(TfmParams& d, const char* name) { return d.Button(QLatin1String(name)); }
};

TEST_F(OptionsDialog, OpensOnTheEditorPageWithTheSevenPagesAndTheStoredValues)
{
    Start();
    // These values go in before the dialog is constructed, because its fields are filled from
    // main_ at that point; the checks below read them without showing it.
    main_->AppOptions.AutoSaveInt = 45000;
    main_->AppOptions.CodeDelay = 1500;
    main_->DockTimings.HideMovingSize = 17;
    TfmParams d(main_.get());
    EXPECT_EQ(d.windowTitle(), S("Параметры приложения"));
    QStringList pages;
    for (int i = 0; i < d.cxPageControl->count(); ++i)
        pages << d.cxPageControl->tabText(i);
    EXPECT_EQ(pages, (QStringList{S("&Редактор"), S("&Код"), S("&Свитки"), S("&Просмотр"), S("Про&верка"),
                                  S("Друг&ое"), S("Подсказка")}));
    EXPECT_EQ(d.cxPageControl->currentIndex(), 0);
    EXPECT_EQ(d.btOK->text(), S("&OK"));
    EXPECT_EQ(d.btClose->text(), S("От&мена"));
    EXPECT_TRUE(d.btOK->isDefault());
    // Spin ranges are set before the values: nothing is cut to 99.
    EXPECT_EQ(d.seAutoSaveInt->value(), 45000);
    EXPECT_EQ(d.seCodeDelay->value(), 1500);
    EXPECT_EQ(d.edHideMovingSize->text(), S("17"));
    EXPECT_EQ(Check(d, "cbSaveForPreview")->text(), S("Cохранять изменения"));
    // The caption has two spaces before the brackets, and the comparison is exact.
    EXPECT_EQ(Check(d, "cbHLBrackets")->text(), S("Выделять парные  ( )"));
    EXPECT_EQ(d.CompletionSwitches().size(), 26);
    // The count alone would also pass with a null pointer in the list.
    EXPECT_FALSE(d.CompletionSwitches().contains(nullptr));
}

TEST_F(OptionsDialog, TimingEditsDropTypedLettersAndOkReadsEmptyAsDefaults)
{
    Start();
    TfmParams d(main_.get());
    d.edHideInterval->clear();
    // keyClicks sends one key at a time, so the field filters each of them: the letters and the
    // minus are dropped and 123 is left. A negative timing therefore cannot be typed.
    QTest::keyClicks(d.edHideInterval, S("1a2-b3"));
    EXPECT_EQ(d.edHideInterval->text(), S("123"));
    d.peFontSize->lineEdit()->clear();
    QTest::keyClicks(d.peFontSize->lineEdit(), S("x1y4"));
    EXPECT_EQ(d.peFontSize->currentText(), S("14"));
    // Pasted text gets past the filter and counts as not a number.
    d.edShowInterval->setText(S("abc"));
    d.edHideMovingSize->clear();
    d.edTabScrollInterval->setText(S(" 40 "));
    // A huge number typed stops at the largest value the field takes.
    d.edHideMovingInterval->clear();
    QTest::keyClicks(d.edHideMovingInterval, S("99999999999"));
    EXPECT_EQ(d.edHideMovingInterval->text(), QString::number(kMaxTiming));
    d.peFontSize->setEditText(S(""));
    // The dialog is shown without exec(), so the test keeps control, clicks OK itself and can read
    // result() and the widgets afterwards.
    d.show();
    QTest::mouseClick(d.btOK, Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(main_->DockTimings.HideInterval, 123);
    // Text that is not a number is stored as 0; it does not leave the earlier value in place.
    EXPECT_EQ(main_->DockTimings.ShowInterval, 0);
    EXPECT_EQ(main_->DockTimings.HideMovingSize, 0);
    EXPECT_EQ(main_->DockTimings.TabScrollInterval, 40);
    EXPECT_EQ(main_->DockTimings.HideMovingInterval, kMaxTiming);
    EXPECT_EQ(main_->AppOptions.FontSize, 10);
}

TEST_F(OptionsDialog, CancelAndEscapeKeepEverythingIncludingListEdits)
{
    Start();
    // Copies, not references: a reference would follow any change in main_ and the comparisons
    // below would pass regardless.
    const TAppOptions before = main_->AppOptions;
    const auto addrs = main_->ReplaceAddrsList;
    // The second round builds a new dialog from main_, so it also depends on the first having left
    // nothing behind.
    for (bool escape : {false, true}) {
        TfmParams d(main_.get());
        d.show();
        QTest::mouseClick(Button(d, "sbUnCheckAll"), Qt::LeftButton);
        EXPECT_FALSE(d.CompletionSwitches().first()->isChecked());
        QTest::mouseClick(Check(d, "cbTabs2Spaces"), Qt::LeftButton);
        d.edReplaceFrom->setText(S("/tmp/site/"));
        d.edReplaceTo->setText(S("http://site.example.org/"));
        QTest::mouseClick(Button(d, "sbPost"), Qt::LeftButton);
        // The posted address appears in the dialog's list at once, while main_ keeps its own list
        // until OK. One row more is right only because /tmp/site/ is a new prefix; a known one
        // would be updated in place.
        EXPECT_EQ(d.lbWords->count(), addrs.size() + 1);
        if (escape)
            QTest::keyClick(&d, Qt::Key_Escape);
        else
            QTest::mouseClick(d.btClose, Qt::LeftButton);
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_EQ(main_->AppOptions, before);
        EXPECT_EQ(main_->ReplaceAddrsList, addrs);
    }
}

TEST_F(OptionsDialog, CaptionClickTogglesOnceAndCheckAllThenOkStoresEverySwitch)
{
    Start();
    // Both options start as the opposite of what the clicks must produce, so an OK that stored
    // nothing would fail the checks at the end.
    main_->AppOptions.PHPVars = false;
    main_->AppOptions.GutterNumbers = true;
    TfmParams d(main_.get());
    d.show();
    QCheckBox* numbers = Check(d, "cbGutterNumbers");
    d.cxPageControl->setCurrentIndex(0);
    // A click on the caption text, right of the box.
    QStyleOptionButton opt;
    // The style needs the widget's rectangle, state and font metrics to work out where the caption
    // lies, and initFrom copies them from the check box.
    opt.initFrom(numbers);
    opt.text = numbers->text();
    const QRect text = numbers->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, numbers);
    // The click lands 15 pixels inside this rectangle, so it has to be wider than that.
    ASSERT_GT(text.width(), 20);
    QTest::mouseClick(numbers, Qt::LeftButton, {}, QPoint(text.left() + 15, text.center().y()));
    // One toggle turns the stored true into false; a click handled twice would bring it back to
    // true.
    EXPECT_FALSE(numbers->isChecked());
    d.cxPageControl->setCurrentIndex(6);
    QTest::mouseClick(Button(d, "sbCheckAll"), Qt::LeftButton);
    QTest::mouseClick(d.btOK, Qt::LeftButton);
    EXPECT_FALSE(main_->AppOptions.GutterNumbers);
    EXPECT_TRUE(main_->AppOptions.PHPVars);
}

TEST_F(OptionsDialog, OkAppliesToOpenEditorsAndRoundTripsThroughTheStore)
{
    MarkCurrentVersion();
    Start();
    // An editor is open before the dialog, so that OK has a window to pass the new settings to.
    main_->CreateDocWindow(false, WriteDoc(S("a.html"), S("<p>x</p>")), 0, true);
    ASSERT_EQ(main_->DocWindows().size(), 1);
    {
        TfmParams d(main_.get());
        d.show();
        d.peFontSize->setEditText(S("14"));
        d.seIndent->setValue(4);
        d.seAutoSaveInt->setValue(30000);
        d.seCodeDelay->setValue(700);
        d.edHideInterval->setText(S("250"));
        // A click toggles, so the check for SmartHome further down counts on the option being off
        // at a fresh start. VRML is set outright and does not depend on its starting value.
        QTest::mouseClick(Check(d, "cbSmartHome"), Qt::LeftButton);
        QTest::mouseClick(Check(d, "cbCollapseCats"), Qt::LeftButton);
        Check(d, "cbVRML")->setChecked(false);
        d.cxPageControl->setCurrentIndex(4);
        // The row is added before the fields are filled, and sbPostCC then writes them into it; a
        // post with no row selected would be skipped.
        QTest::mouseClick(Button(d, "sbAddCC"), Qt::LeftButton);
        d.edExts->setPlainText(S("*.php|*.inc"));
        d.mmRunString->setPlainText(S("php -l \"%FILENAME%\""));
        d.edErrLine->setText(S("line "));
        QTest::mouseClick(Button(d, "sbPostCC"), Qt::LeftButton);
        QTest::mouseClick(d.btOK, Qt::LeftButton);
    }
    TfmEditor* w = main_->DocWindows().first();
    // The indent of 4 chosen in the dialog reaches the open editor as its tab width.
    EXPECT_EQ(w->seEditor->tabWidth(), 4);
    EXPECT_EQ(main_->AppOptions.FontSize, 14);
    // The new row follows the four built-in ones.
    ASSERT_EQ(main_->CodeChecks.size(), 5);
    EXPECT_EQ(main_->CodeChecks[4].Masks, S("*.php|*.inc"));
    EXPECT_EQ(main_->CodeChecks[4].LineMarker, S("line "));
    // These are copies because the window that owns the originals is destroyed below.
    const QList<TCodeCheck> checks = main_->CodeChecks;
    const TAppOptions options = main_->AppOptions;
    const TDockTimings timings = main_->DockTimings;
    EXPECT_EQ(options.AutoSaveInt, 30000);
    EXPECT_FALSE(options.VRML);
    EXPECT_TRUE(options.SmartHome);
    EXPECT_EQ(timings.HideInterval, 250);

    // The first window is shut down and destroyed before Start() makes another, so the values
    // compared afterwards have to come back from the store.
    main_->ShutDown();
    main_.reset();
    Start();
    EXPECT_EQ(main_->AppOptions, options);
    EXPECT_EQ(main_->DockTimings.HideInterval, 250);
    EXPECT_EQ(main_->CodeChecks, checks);
}

// Options confirmed with OK survive a kill -9: the child process below
// starts the program, chooses them through the dialog, presses OK and kills
// itself with SIGKILL, with no shut-down; the next start has them.
TEST_F(OptionsDialog, OkStoresTheOptionsSoAKillDoesNotLoseThem)
{
    // The child is this same program with the variable set; the skip keeps it from starting a
    // child of its own if the filter lets this test through.
    if (qEnvironmentVariableIsSet("ZKL_OPTIONS_CHILD"))
        GTEST_SKIP() << "the child's own run";
    MarkCurrentVersion();
    QProcess child;
    // The child gets a copy of this environment plus the mark, since the later Start() here must
    // find what the child stored.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(S("ZKL_OPTIONS_CHILD"), S("1"));
    child.setProcessEnvironment(env);
    // The filter holds the child test's full name. If that test is renamed and this is not, no
    // test runs in the child and the word confirmed never arrives.
    child.start(QCoreApplication::applicationFilePath(),
                {S("--gtest_filter=OptionsDialog.ChildChoosesOptionsAndIsKilled")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray out = child.readAllStandardOutput();
    ASSERT_TRUE(out.contains("confirmed")) << out.toStdString();
    // CrashExit means a signal ended the child. A normal exit would leave open whether a shut-down
    // had stored the options.
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    Start();
    const TAppOptions& o = main_->AppOptions;
    EXPECT_EQ(o.FontSize, 13);
    EXPECT_EQ(o.Indent, 4);
    EXPECT_EQ(o.AutoSaveInt, 5000);
    // A TColor keeps blue in the highest of its three colour bytes, so 0x00CCFFFF is red FF, green
    // FF and blue CC, a pale yellow.
    EXPECT_EQ(o.CurRow, TColor(0x00CCFFFF));
    // The stored value must also reach the timer that does the saving, not just the options.
    EXPECT_EQ(AutoSaveOf(main_.get())->tmAutoSave->interval(), 5000);
}

// The store is held by another process when OK is pressed: the options
// still apply, and the user is told they are not stored yet (a crash would
// take them back), never left to believe they are.
TEST_F(OptionsDialog, OkWhileAnotherProcessHoldsTheStoreSaysTheOptionsAreNotStored)
{
    Start();
    sqlite3* other = nullptr;
    // Without SQLITE_OPEN_CREATE a missing store makes this line fail; it is not quietly created
    // empty.
    ASSERT_EQ(sqlite3_open_v2(qgetenv("ZKL_REGISTRY").constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // The exclusive transaction keeps other connections from writing until the ROLLBACK below.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        // The recorder has to exist before the click, so that it catches the message OK brings up.
        test::MessageRecorder boxes;
        TfmParams d(main_.get());
        d.show();
        d.peFontSize->setEditText(S("17"));
        QTest::mouseClick(d.btOK, Qt::LeftButton);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(main_->AppOptions.FontSize, 17);
        // This is an ASSERT because the next lines index the first message.
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_TRUE(boxes.shown()[0].text.contains(S("Параметры не записаны"))) << boxes.shown()[0].text.toStdString();
        EXPECT_TRUE(boxes.shown()[0].text.contains(TRegistry::StorePath())) << boxes.shown()[0].text.toStdString();
    }
    // The lock must be gone before the store is read below.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    {
        TRegistry r;
        r.OpenKeyReadOnly(ZklSubKey(S("Application")));
        // The store may have no font size at all, and an empty optional passes too; only 17 would
        // be wrong.
        EXPECT_NE(r.ReadInteger(S("FontSize")), std::optional<qint32>(17));
    }
    // A free store takes them, and nothing is said.
    test::MessageRecorder boxes;
    // The new dialog is filled from main_, where the size is already 17, so pressing OK with no
    // edit is enough to store it.
    TfmParams d(main_.get());
    d.show();
    QTest::mouseClick(d.btOK, Qt::LeftButton);
    EXPECT_TRUE(boxes.shown().empty());
    TRegistry stored;
    ASSERT_TRUE(stored.OpenKeyReadOnly(ZklSubKey(S("Application"))));
    EXPECT_EQ(stored.ReadInteger(S("FontSize")), 17);
}

TEST_F(OptionsDialog, ChildChoosesOptionsAndIsKilled)
{
    // Without this skip an ordinary run of all tests would reach the SIGKILL below and end the
    // whole test program.
    if (!qEnvironmentVariableIsSet("ZKL_OPTIONS_CHILD"))
        GTEST_SKIP() << "runs only as the child of OkStoresTheOptionsSoAKillDoesNotLoseThem";
    Start();
    TfmParams d(main_.get());
    d.show();
    d.peFontSize->setEditText(S("13"));
    d.seIndent->setValue(4);
    d.seAutoSaveInt->setValue(5000);
    d.ColorPanel(S("pnCurRow"))->SetValue(TColor(0x00CCFFFF));
    QTest::mouseClick(d.btOK, Qt::LeftButton);
    // An ASSERT returns at once, so the parent sees the word only after an accepted dialog.
    ASSERT_EQ(d.result(), QDialog::Accepted);
    std::fputs("confirmed\n", stdout);
    // Standard output is a pipe here and therefore buffered, and SIGKILL leaves no chance to write
    // the buffer out, so without the flush the parent would never see the word.
    std::fflush(stdout);
    ::kill(::getpid(), SIGKILL);
}

TEST_F(OptionsDialog, PreviewOpensOnItsPageAndTheMenuOnTheFirst)
{
    Start();
    // No page has index -1, so the first check cannot pass if the dialog never appears.
    int seenPage = -1;
    // Both ways of opening the dialog block in its modal loop, so the closer is queued beforehand.
    // The zero timer fires inside that loop, notes the page and rejects the dialog, which lets the
    // call return.
    auto closeWhenShown = [&seenPage] {
        QTimer::singleShot(0, [&seenPage] {
            if (auto* d = qobject_cast<TfmParams*>(QApplication::activeModalWidget())) {
                seenPage = d->cxPageControl->currentIndex();
                d->reject();
            }
        });
    };
    closeWhenShown();
    EXPECT_FALSE(ShowOptionsDialog(main_.get(), TfmParams::kPreviewPage));
    EXPECT_EQ(seenPage, 3);
    // A single-shot timer fires once, so the second opening needs its own.
    closeWhenShown();
    QAction* params = main_->FindCommand(S("dxParams"));
    ASSERT_TRUE(params && params->isEnabled());
    params->trigger();
    EXPECT_EQ(seenPage, 0);
}

TEST_F(OptionsDialog, RemovingAnAddressAsksAndCancelKeepsIt)
{
    Start();
    main_->ReplaceAddrsList = {{S("/a/"), S("http://a.example.org/")}, {S("/b/"), S("http://b.example.org/")}};
    TfmParams d(main_.get());
    d.show();
    d.lbWords->setCurrentRow(1);
    // The selection moves with the row, so both deletions below act on /b/ and /a/ is the one
    // left.
    QTest::mouseClick(Button(d, "sbMoveUp"), Qt::LeftButton);
    EXPECT_EQ(d.lbWords->item(0)->text(), S("/b/"));
    EXPECT_EQ(d.lbWords->currentRow(), 0);
    {
        test::MessageRecorder no(MsgAnswer::Cancel);
        QTest::mouseClick(Button(d, "sbDel"), Qt::LeftButton);
        ASSERT_EQ(no.shown().size(), 1u);
        EXPECT_EQ(no.shown()[0].text, S("Удалить текущий элемент из списка?"));
    }
    EXPECT_EQ(d.lbWords->count(), 2);
    {
        test::MessageRecorder yes(MsgAnswer::Ok);
        QTest::mouseClick(Button(d, "sbDel"), Qt::LeftButton);
    }
    QTest::mouseClick(d.btOK, Qt::LeftButton);
    EXPECT_EQ(main_->ReplaceAddrsList, (QList<TReplaceAddrsList>{{S("/a/"), S("http://a.example.org/")}}));
}


// A stored font that is not installed: the field shows the font the editor
// really draws with, and OK keeps the stored name unless another is chosen.
TEST_F(OptionsDialog, FontNotInstalledShowsTheFontUsedAndKeepsItsName)
{
    Start();
    main_->AppOptions.FontName = S("Zelkora Missing Font");
    {
        TfmParams d(main_.get());
        // QFontInfo reports the family the system really matched, whereas QFont::family() would
        // just repeat the missing name.
        EXPECT_EQ(d.peFontName->currentText(), QFontInfo(QFont(S("Zelkora Missing Font"))).family());
        EXPECT_FALSE(d.peFontName->currentText().isEmpty());
        d.show();
        // The font box is not touched before this OK, so the substitute it shows must not be taken
        // for a choice.
        QTest::mouseClick(d.btOK, Qt::LeftButton);
    }
    EXPECT_EQ(main_->AppOptions.FontName, S("Zelkora Missing Font"));
    TfmParams d(main_.get());
    // The index must differ from the current one, or setCurrentIndex would change nothing and no
    // new font would be chosen.
    const int other = d.peFontName->currentIndex() == 0 ? 1 : 0;
    d.peFontName->setCurrentIndex(other);
    const QString chosen = d.peFontName->currentText();
    d.show();
    QTest::mouseClick(d.btOK, Qt::LeftButton);
    EXPECT_EQ(main_->AppOptions.FontName, chosen);
}

} // namespace
} // namespace zkl
