// Macros that hold searches, replacements and completions: recorded with the
// keys a user presses, played into a copy of the document and compared with
// the same keys pressed by hand; a runaway expression in a played macro.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "app/document/DocumentWindow.h"
#include "app/mainwindow/AssistHooks.h"
#include "app/mainwindow/MainWindow.h"
#include "app/tools/MacroDialogs.h"
#include "app/tools/MacroRecorder.h"
#include "app/tools/MacroCommands.h"
#include "assist/CompletionController.h"
#include "core/editor/SynEdit.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/TestEnv.h"
#include "tools/EditorSearch.h"
#include "tools/SearchDialogs.h"

using namespace zkl;

namespace {

class SearchMacroTest : public zkl::test::MainWindowFixture {
protected:
    using TSteps = std::function<void(TSynEdit*)>;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        MarkCurrentVersion();
        Start();
        ASSERT_TRUE(ShowActive());
    }
    // A new document holding `text`, the caret at its start, in front.
    TSynEdit* Doc(const QString& text)
    {
        main_->FindCommand(QStringLiteral("dxNew"))->trigger();
        QApplication::processEvents();
        TSynEdit* e = main_->ActiveDocWindow()->seEditor;
        e->SetEncoding(TTextEncoding::Utf8);
        e->SetText(text);
        e->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
        e->SetSelStart(0);
        Front(e);
        return e;
    }
    void Front(TSynEdit* e)
    {
        main_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
        e->setFocus();
        QApplication::processEvents();
    }
    // Characters as a keyboard sends them.
    static void Keys(TSynEdit* e, const QString& text)
    {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, e, c == u' ' ? Qt::Key_Space : Qt::Key(c.toUpper().unicode()), QString(c),
                                Qt::NoModifier);
    }
    // Ctrl+F or Ctrl+R, the texts typed into the dialog, Enter.
    void SearchDialog(TSynEdit* e, bool replace, const QString& search, const QString& with = {}, bool regExp = false)
    {
        Front(e);
        const bool opened = WithModal<TfmSearch>(
            [&] { QTest::keyClick(e, replace ? Qt::Key_R : Qt::Key_F, Qt::ControlModifier); }, [&](TfmSearch* d) {
                d->cbRegularExpression->setChecked(regExp);
                QLineEdit* text = d->peSearchText->lineEdit();
                text->selectAll();
                QTest::keyClicks(text, search);
                if (replace) {
                    d->peReplaceText->lineEdit()->selectAll();
                    QTest::keyClicks(d->peReplaceText->lineEdit(), with);
                }
                QTest::keyClick(text, Qt::Key_Return);
            });
        EXPECT_TRUE(opened);
        Front(e);
    }
    // Ctrl+Shift+R, a name, Enter; the steps; Escape.
    void Record(TSynEdit* e, const TSteps& steps)
    {
        Front(e);
        ASSERT_TRUE(WithModal<TfmNewMacro>(
            [&] { QTest::keyClick(e, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier); }, [this](TfmNewMacro* d) {
                d->peMacroName->lineEdit()->selectAll();
                QTest::keyClicks(d->peMacroName->lineEdit(), QStringLiteral("m%1").arg(++macros));
                QTest::keyClick(d->peMacroName->lineEdit(), Qt::Key_Return);
            }));
        ASSERT_TRUE(Recorder()->Recording());
        Front(e);
        steps(e);
        Front(e);
        QTest::keyClick(e, Qt::Key_Escape);
        ASSERT_FALSE(Recorder()->Recording());
    }
    void Play(TSynEdit* e)
    {
        Front(e);
        QTest::keyClick(e, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    }
    TMacroRecorder* Recorder() { return MacroRecorderOf(main_.get()); }
    static long Caret(TSynEdit* e) { return long(e->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)); }
    int macros = 0;

    // The steps recorded in one copy, done by hand in another and played
    // in a third: the same text and caret.
    void ExpectPlayedAsByHand(const QString& text, const TSteps& steps, const char* what)
    {
        TSynEdit* recorded = Doc(text);
        Record(recorded, steps);
        TSynEdit* byHand = Doc(text);
        steps(byHand);
        TSynEdit* played = Doc(text);
        Play(played);
        EXPECT_EQ(played->Text().toStdString(), byHand->Text().toStdString()) << what << "\n"
                                                                             << Recorder()->Text().toStdString();
        EXPECT_EQ(Caret(played), Caret(byHand)) << what;
        EXPECT_EQ(recorded->Text().toStdString(), byHand->Text().toStdString()) << what;
        EXPECT_NE(byHand->Text(), text) << what;
    }
};

} // namespace

// Find, F3, Ctrl+F3 and a replace answered at each question (yes, no, yes
// for all) in the macro; played, the document ends as by hand.
TEST_F(SearchMacroTest, FindFindNextAndReplaceArePlayedAsTheyWereDone)
{
    const QString text = QStringLiteral("Debian is Debian; debian.\nМир Debian мир\nend Debian\n");
    zkl::test::MessageRecorder boxes;
    ExpectPlayedAsByHand(text, [&](TSynEdit* e) {
        SearchDialog(e, false, QStringLiteral("Debian"));
        Keys(e, QStringLiteral("Z"));
        QTest::keyClick(e, Qt::Key_F3);
        Keys(e, QStringLiteral("W"));
        QTest::keyClick(e, Qt::Key_F3);
        QTest::keyClick(e, Qt::Key_F3, Qt::ControlModifier);
        Keys(e, QStringLiteral("ы"));
    }, "find and find next");
    EXPECT_TRUE(Recorder()->Text().contains(QStringLiteral("dxSearch"))) << Recorder()->Text().toStdString();

    QList<TReplaceAction> answers;
    SetConfirmReplaceHook([&](const QString&) {
        return answers.isEmpty() ? TReplaceAction::Cancel : answers.takeFirst();
    });
    ExpectPlayedAsByHand(text, [&](TSynEdit* e) {
        answers = {TReplaceAction::Replace, TReplaceAction::Skip, TReplaceAction::ReplaceAll};
        QTest::keyClick(e, Qt::Key_Right);
        SearchDialog(e, true, QStringLiteral("(d)ebian"), QStringLiteral("<$1>"), true);
        Keys(e, QStringLiteral("!"));
    }, "replace with answers");
    SetConfirmReplaceHook({});
    // No search said "не найден" while playing, nor anything else.
    for (const auto& b : boxes.shown())
        EXPECT_TRUE(b.text.contains(QStringLiteral("не найден"))) << b.text.toStdString();
}

// Ctrl+R answered "Да для всех" on a text long enough for the progress
// window (which lets events run mid-run): the recording holds the search
// entry and plays it as done by hand, and says nothing of a change it
// did not record.
TEST_F(SearchMacroTest, AReplaceAnsweredAllWithProgressIsRecordedAndNotToldAsUnrecorded)
{
    QString text;
    for (int i = 0; i < 20000; ++i)
        text += QStringLiteral("X line X %1\n").arg(i);
    zkl::test::MessageRecorder boxes;
    SetConfirmReplaceHook([](const QString&) { return TReplaceAction::ReplaceAll; });
    SetReplaceProgressDelay(0);
    bool recording = true;
    ExpectPlayedAsByHand(text, [&](TSynEdit* e) {
        QTest::keyClick(e, Qt::Key_Right);
        SearchDialog(e, true, QStringLiteral("X"), QStringLiteral("Y"));
        Keys(e, QStringLiteral("!"));
        QApplication::processEvents();
        if (recording)
            EXPECT_FALSE(main_->StatusPanelText(1).contains(QStringLiteral("не записано")))
                << main_->StatusPanelText(1).toStdString();
        recording = false;
    }, "replace answered all");
    SetReplaceProgressDelay(300);
    SetConfirmReplaceHook({});
    EXPECT_TRUE(boxes.shown().empty());
}

// A completion taken with Return while recording: no box (the next typed
// space stays in the text), and the macro makes the same completion.
TEST_F(SearchMacroTest, ACompletionTakenWhileRecordingIsRecordedAndTakesNoKey)
{
    zkl::test::MessageRecorder boxes;
    const QString text = QStringLiteral("<html><body>\n<p style=\"col\">x</p>\n</body></html>\n");
    ExpectPlayedAsByHand(text, [&](TSynEdit* e) {
        e->SetCaretXY(int(QStringLiteral("<p style=\"col").size()) + 1, 2);
        QTest::keyClick(e, Qt::Key_Space, Qt::ControlModifier);
        QApplication::processEvents();
        TCompletionController* cc = EditorHelpersController();
        ASSERT_TRUE(cc && cc->PopupVisible());
        QTest::keyClick(e, Qt::Key_Return);
        Keys(e, QStringLiteral(" ok"));
    }, "completion");
    EXPECT_TRUE(Recorder()->Text().contains(QStringLiteral("Edit"))) << Recorder()->Text().toStdString();
    EXPECT_TRUE(boxes.shown().empty()) << boxes.shown().front().text.toStdString();
}

// A change no entry can repeat is told on the status line, never by a box
// that would take the next key.
TEST_F(SearchMacroTest, AnUnrecordedChangeIsToldOnTheStatusLine)
{
    zkl::test::MessageRecorder boxes;
    TSynEdit* e = Doc(QStringLiteral("abc"));
    Record(e, [&](TSynEdit* d) {
        Keys(d, QStringLiteral("x"));
        QApplication::processEvents();
        Recorder()->Unrecorded([d] {
            d->SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, 0L, 0L);
            d->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, 1UL, "Q");
        });
        QApplication::processEvents();
        EXPECT_TRUE(main_->StatusPanels[1]->text().contains(QStringLiteral("не записано")))
            << main_->StatusPanels[1]->text().toStdString();
        Keys(d, QStringLiteral(" y"));
    });
    EXPECT_EQ(e->Text(), QStringLiteral("Qx yabc"));
    EXPECT_TRUE(boxes.shown().empty());
}

// The editor's own search entry with an expression that backtracks without
// end, played on a line of 3,000 "a" (and as a find in the dialog): the
// window comes back, and says once that the search gave up.
TEST_F(SearchMacroTest, ARunawayExpressionInAMacroIsBounded)
{
    zkl::test::MessageRecorder boxes;
    TSynEdit* e = Doc(QString(3000, u'a') + u'\n');
    ASSERT_TRUE(Recorder()->SetText(QStringLiteral("2366 0 0 2367 2097152 30 a*a*a*a*a*a*a*a*a*a*a*a*c")));
    Play(e);
    EXPECT_EQ(e->SelLength(), 0);
    // "\(a*a*a*a*a*\)*[bc]" in the editor's syntax (a backslash is "\5c").
    ASSERT_TRUE(Recorder()->SetText(QStringLiteral("2366 0 0 2367 2097152 19 \\5c(a*a*a*a*a*\\5c)*[bc] "
                                                   "2367 2097152 1 a 2170 0 1 Z")));
    e->SetSelStart(0);
    Play(e);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("остановлен")));
    // The rest of the macro played: the second search found the first "a".
    EXPECT_EQ(e->Text(), QStringLiteral("Z") + QString(2999, u'a') + u'\n');
}
