// Macros, autocorrect, the user buffer, templates and the snippet editor on a
// real main window, driven by keys and clicks as a user drives them.
#include <gtest/gtest.h>

#include "app/document/DocumentWindow.h"
#include "app/mainwindow/MainWindow.h"
#include "app/tools/AutoCorrectTools.h"
#include "app/tools/EditingToolHooks.h"
#include "app/tools/MacroCommands.h"
#include "app/tools/MacroDialogs.h"
#include "app/tools/MacroRecorder.h"
#include "app/tools/SnippetEditorDialog.h"
#include "app/tools/UserTextDialogs.h"
#include "core/Routines.h"
#include "core/Stores.h"
#include "core/editor/SynEdit.h"
#include "platform/CodePage.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/TestEnv.h"
#include "app/tools/TextToolDialogs.h"
#include "tools/AutoCorrect.h"
#include "tools/GoToLine.h"
#include "tools/Macros.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QMenu>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>

using namespace zkl;

namespace {

// Decodes the bytes as UTF-8 whatever the locale is. The tests use it for literals with Cyrillic
// letters, which take two bytes each in UTF-8 and would turn into two wrong characters if read as
// Latin-1.
QString U(const char* s) { return QString::fromUtf8(s); }

// Types a text key by key; Cyrillic letters come as the keys of a Russian
// layout send them.
void Type(QWidget* w, const QString& text)
{
    // Each QChar becomes one press and release, so a character outside the basic plane would
    // arrive as two halves. The strings typed in these tests have no such characters.
    for (QChar c : text) {
        // A letter key's code is the code of its capital: "a" gives 0x41, which is Qt::Key_A, and
        // "ж" gives 0x0416, which no named key has but which Qt passes on as it is.
        const Qt::Key key = c == u' ' ? Qt::Key_Space : Qt::Key(c.toUpper().unicode());
        // The case travels in the event's text and not in a Shift modifier. An editor that takes
        // the text of the event types "Ё" or "ё" as asked, although both come with the same key
        // code and no modifier.
        QTest::sendKeyEvent(QTest::Click, w, key, QString(c), Qt::NoModifier);
    }
}

// Fixture for tests that drive the main window. A test calls StartWithDoc first, since the other
// helpers use the window it starts, and then works through Focus, Type and KeyWithDialog. Message
// boxes go to messages_, so a test can check their text and queue the answer before the step that
// asks.
class EditingStoresTest : public zkl::test::MainWindowFixture {
protected:
    TfmEditor* StartWithDoc()
    {
        // The version is marked before Start, so the mark is already in place when the main window
        // comes up.
        MarkCurrentVersion();
        Start();
        EXPECT_TRUE(ShowActive());
        TfmEditor* w = main_->ActiveDocWindow();
        EXPECT_NE(w, nullptr);
        if (w)
            Focus(w);
        // Null when no document window is active. That has already failed an expectation, but
        // expectations do not stop a test, so callers that use the editor assert on the result
        // themselves.
        return w;
    }
    // The window active again (after a dialog) and the editor focused, so
    // that the window's keys reach their commands.
    void Focus(TfmEditor* w)
    {
        // The order matters. A widget takes keyboard focus only inside the active window, so
        // activation is requested and waited for before setFocus. Running the pending events
        // afterwards lets the focus change take effect before the next key is sent.
        main_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(main_.get()));
        w->seEditor->setFocus();
        QApplication::processEvents();
    }
    TfmEditor* NewDoc()
    {
        // Works through the same command the user triggers, so whatever is tied to it, such as a
        // running recording, sees the new document too. The command must leave a document active,
        // because Focus uses the result straight away.
        main_->FindCommand(QStringLiteral("dxNew"))->trigger();
        QApplication::processEvents();
        TfmEditor* w = main_->ActiveDocWindow();
        Focus(w);
        return w;
    }
    // Presses a key in the editor; `drive` gets the modal dialog it opens.
    template <class Dialog>
    bool KeyWithDialog(QWidget* target, Qt::Key key, Qt::KeyboardModifiers mods, std::function<void(Dialog*)> drive)
    {
        // A dialog closed earlier may have taken the activation with it, so the window is made
        // active again before the target gets focus and the key.
        main_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(main_.get()));
        target->setFocus();
        // The key press does not return while the modal dialog is open, so the dialog can be
        // driven only from a callback handed in beforehand. The result tells whether a dialog of
        // that type came up: the counter test expects false from it when the same key stops a
        // recording.
        return WithModal<Dialog>([&] { QTest::keyClick(target, key, mods); }, drive);
    }
    // Names the macro in the dialog and presses Enter (the OK button).
    static void NameMacro(TfmNewMacro* d, const QString& name)
    {
        // The edit already holds the offered name. Selecting it makes the first typed letter
        // replace it; otherwise the new name would be mixed with the old one.
        d->peMacroName->lineEdit()->selectAll();
        Type(d->peMacroName->lineEdit(), name);
        QTest::keyClick(d->peMacroName->lineEdit(), Qt::Key_Return);
    }
    QString MacroFile(const QString& name) const { return QDir(MacrosDir()).filePath(name + QStringLiteral(".mcr")); }
    // A macro file of these bytes in the macros folder.
    void PlantMacro(const QString& name, const QByteArray& bytes) const
    {
        // Opening a file for writing does not create its folder, and the macros folder may not
        // exist yet. The assertion below leaves just this helper, so a test goes on after it with
        // the failure recorded. The bytes are flushed when f goes out of scope.
        QDir().mkpath(MacrosDir());
        QFile f(MacroFile(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        // A file that cannot be opened gives a marker text and not an empty array, so a comparison
        // tells a missing file apart from one that exists and is empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    // "AC.dci" with the snippets "td" and "tr"; its path, empty when unwritable.
    static QString WriteSnippetFile()
    {
        const QString path = QDir(DataDir()).filePath(QStringLiteral("AC.dci"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        // The file is Windows-1251 with CR LF line ends: a header "[shortcut | description]", the
        // snippet text under it, and an empty line before the next header. Tests that compare the
        // whole file decode it with DecodeCp1251 to match.
        f.write(EncodeCp1251(U("[td | Ячейка]\r\n<td>|</td>\r\n\r\n[tr | Строка]\r\n<tr>|</tr>\r\n")));
        return path;
    }
    // Stands in for message boxes: shown() lists what was told, oldest first, with its text and
    // kind, and QueueAnswers supplies the replies to coming questions.
    zkl::test::MessageRecorder messages_;
};

} // namespace

// Typed past the end of a blank line while recording: played on another
// line, the macro types there and leaves the line it was recorded on alone.
TEST_F(EditingStoresTest, AMacroTypedPastALineEndPlaysWithoutTouchingItsFirstLine)
{
    TfmEditor* w = StartWithDoc();
    ASSERT_NE(w, nullptr);
    TSynEdit* e = w->seEditor;
    e->SetText(QStringLiteral("a\nbb\n\n\n"));
    Focus(w);
    e->SetCaretXY(10, 3);
    ASSERT_GT(e->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONNCARETVIRTUALSPACE, 0UL), 0);
    ASSERT_TRUE(KeyWithDialog<TfmNewMacro>(e, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier,
                                           [](TfmNewMacro* d) { NameMacro(d, U("Далеко")); }));
    Focus(w);
    Type(e, QStringLiteral("XY"));
    QTest::keyClick(e, Qt::Key_Escape);
    const QString recorded = e->LineText(3);
    // Just the end is compared, because typing in virtual space first fills the gap with real
    // blanks. The whole line is kept in "recorded" to be checked after the playback.
    ASSERT_TRUE(recorded.endsWith(QStringLiteral("XY")));
    e->SetCaretXY(1, 4);
    QTest::keyClick(e, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(e->LineText(3), recorded);
    EXPECT_TRUE(e->LineText(4).endsWith(QStringLiteral("XY")));
    EXPECT_EQ(e->LineText(1), QStringLiteral("a"));
}

// Return takes the offered name also when other macros exist (their names
// are in the list): the box closes, the recording runs under that name, and
// the next keys go to the document.
TEST_F(EditingStoresTest, ReturnTakesTheOfferedMacroNameBesideExistingOnes)
{
    TfmEditor* w = StartWithDoc();
    ASSERT_NE(w, nullptr);
    TMacroRecorder* rec = MacroRecorderOf(main_.get());
    ASSERT_NE(rec, nullptr);
    // The first round ends by saving "Макрос 1", so the second round opens the dialog with an
    // existing name in its list. That is the case under test, and the offered number has moved on
    // to 2.
    for (const QString& offered : {U("Макрос 1"), U("Макрос 2")}) {
        SCOPED_TRACE(offered.toStdString());
        EXPECT_TRUE(KeyWithDialog<TfmNewMacro>(w->seEditor, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier,
                                               [&](TfmNewMacro* d) {
                                                   EXPECT_EQ(d->peMacroName->currentText(), offered);
                                                   QTest::keyClick(d->peMacroName->lineEdit(), Qt::Key_Return);
                                                   EXPECT_FALSE(d->isVisible());
                                                   // If Return did not close the dialog, it is rejected
                                                   // here. Otherwise its modal loop would go on and the
                                                   // test would hang instead of reporting the failure.
                                                   if (d->isVisible())
                                                       d->reject();
                                               }));
        ASSERT_TRUE(rec->Recording());
        EXPECT_EQ(rec->MacroName, offered);
        Focus(w);
        Type(w->seEditor, QStringLiteral("xy"));
        QTest::keyClick(w->seEditor, Qt::Key_Escape);
        EXPECT_TRUE(QFileInfo::exists(MacroFile(offered)));
    }
    // Both rounds typed into the same document. A Return that slipped through from the dialog
    // would show here as a line break between the two halves.
    EXPECT_EQ(w->seEditor->Text(), QStringLiteral("xyxy"));
}

// Takes one macro through its whole life: named and recorded with keys, written to its file by
// Esc, played from memory in a second document, then dropped from the recorder, loaded again
// through the macros dialog and played once more. Both playbacks must give the text the recording
// left in its own document.
TEST_F(EditingStoresTest, MacroRecordedWithKeysIsSavedAndPlaysInAnotherDocument)
{
    TfmEditor* w = StartWithDoc();
    ASSERT_NE(w, nullptr);
    TMacroRecorder* rec = MacroRecorderOf(main_.get());
    ASSERT_NE(rec, nullptr);
    // Shift+Ctrl+R offers "Макрос 1"; the name typed is taken.
    EXPECT_TRUE(KeyWithDialog<TfmNewMacro>(w->seEditor, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier,
                                           [](TfmNewMacro* d) {
                                               EXPECT_EQ(d->peMacroName->currentText(), U("Макрос 1"));
                                               NameMacro(d, U("Ёлка-2 !"));
                                           }));
    ASSERT_TRUE(rec->Recording());
    EXPECT_EQ(main_->StatusPanelText(1), U("Запись макроса..."));
    Focus(w);
    // Typing, an undo (which the editor does not record) and more typing.
    Type(w->seEditor, QStringLiteral("ab"));
    // Typing "ab" is one undo step, so a single Ctrl+Z removes both letters. The macro has to hold
    // this undo as well, or playing it would leave "ab" in front of the later text.
    QTest::keyClick(w->seEditor, Qt::Key_Z, Qt::ControlModifier);
    Type(w->seEditor, U("cж"));
    EXPECT_EQ(w->seEditor->Text(), U("cж"));
    // Esc stops and writes the file.
    QTest::keyClick(w->seEditor, Qt::Key_Escape);
    EXPECT_FALSE(rec->Recording());
    EXPECT_TRUE(main_->StatusPanelText(1).isEmpty());
    const QByteArray saved = Read(MacroFile(U("Ёлка-2 !")));
    EXPECT_FALSE(saved.isEmpty());
    // Fields in a macro file are parted by single blanks, and none of the typed text contains one.
    // Two blanks in a row would therefore mean an empty field.
    EXPECT_FALSE(saved.contains("  ")) << saved.toStdString();
    EXPECT_TRUE(messages_.shown().empty());
    // Shift+Ctrl+P plays it in a new document, the undo included.
    TfmEditor* other = NewDoc();
    ASSERT_NE(other, w);
    QTest::keyClick(other->seEditor, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(other->seEditor->Text(), U("cж"));
    // The file loads back into the same macro.
    ASSERT_TRUE(rec->SetText(QString()));
    // The recorder was emptied just above, so what plays after this dialog can come only from the
    // file chosen in it.
    EXPECT_TRUE(RunWithDialog<TfmMacros>("dxChooseMacro", [](TfmMacros* d) {
        d->peMacros->setCurrentIndex(d->peMacros->findText(U("Ёлка-2 !")));
        QTest::mouseClick(d->btOK, Qt::LeftButton);
    }));
    EXPECT_EQ(rec->MacroName, U("Ёлка-2 !"));
    other->seEditor->SetText(QString());
    Focus(other);
    QTest::keyClick(other->seEditor, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(other->seEditor->Text(), U("cж"));
}

// Follows the offered name through cancelled, refused, declined and accepted attempts. The number
// goes up each time the dialog is opened, whatever becomes of it, while a recording starts just
// once, at the accepted overwrite.
TEST_F(EditingStoresTest, MacroNamesRefusedOrAskedAndTheCounterMovesEvenWhenCancelled)
{
    TfmEditor* w = StartWithDoc();
    ASSERT_NE(w, nullptr);
    TMacroRecorder* rec = MacroRecorderOf(main_.get());
    // Presses the record key and drives the naming dialog. False means that no dialog came up,
    // which is what the same key gives during a recording, where it stops and saves.
    auto record = [&](std::function<void(TfmNewMacro*)> drive) {
        return KeyWithDialog<TfmNewMacro>(w->seEditor, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier, drive);
    };
    QString offered;
    EXPECT_TRUE(record([&](TfmNewMacro* d) {
        offered = d->peMacroName->currentText();
        QTest::mouseClick(d->btCancel, Qt::LeftButton);
    }));
    EXPECT_EQ(offered, U("Макрос 1"));
    // The bad names cover a step out of the folder, a dot, a quote and blanks only. Each must give
    // the same error and start nothing.
    for (const char* bad : {"../evil", "a.b", "a\"b", "   "}) {
        EXPECT_TRUE(record([&](TfmNewMacro* d) { NameMacro(d, U(bad)); }));
        ASSERT_FALSE(messages_.shown().empty()) << bad;
        EXPECT_EQ(messages_.shown().back().text, U("Использовались неверные символы!"));
        EXPECT_EQ(messages_.shown().back().kind, MsgKind::Error);
        EXPECT_FALSE(rec->Recording()) << bad;
    }
    // Joined to the macros folder, "../evil" would name a file one level up, so that is where a
    // stray file is looked for.
    EXPECT_FALSE(QFile::exists(QDir(DataDir()).filePath(QStringLiteral("evil.mcr"))));
    // An existing name (in other letter case) asks; Cancel records nothing.
    QDir().mkpath(MacrosDir());
    {
        // The inner block closes the file, so its bytes are on disk before the dialog lists the
        // folder.
        QFile f(MacroFile(QStringLiteral("Old")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("2170 0 1 x");
    }
    // Queued before the dialog opens, because the question comes up while the callback is still
    // pressing Return in it.
    messages_.QueueAnswers({MsgAnswer::Cancel});
    EXPECT_TRUE(record([&](TfmNewMacro* d) {
        offered = d->peMacroName->currentText();
        EXPECT_GE(d->peMacroName->findText(QStringLiteral("Old")), 0);
        NameMacro(d, QStringLiteral("old"));
    }));
    // One cancelled attempt and four bad names used up the numbers 1 to 5, so the sixth opening
    // offers "Макрос 6", although no macro with a numbered name was ever saved.
    EXPECT_EQ(offered, U("Макрос 6"));
    EXPECT_EQ(messages_.shown().back().text, U("Объект с таким названием уже существует! Перезаписать?"));
    EXPECT_FALSE(rec->Recording());
    // OK records; stopping writes over the existing file, not a second one.
    EXPECT_TRUE(record([&](TfmNewMacro* d) { NameMacro(d, QStringLiteral("old")); }));
    ASSERT_TRUE(rec->Recording());
    Focus(w);
    Type(w->seEditor, QStringLiteral("q"));
    // The record command while recording stops and saves without a dialog.
    EXPECT_FALSE(record([](TfmNewMacro* d) { d->reject(); }));
    EXPECT_FALSE(rec->Recording());
    // The typed "old" has to be matched to the existing "Old" regardless of case and written under
    // the existing spelling. On a file system that tells case apart, anything else would leave two
    // files here.
    EXPECT_EQ(QDir(MacrosDir()).entryList(QDir::Files), QStringList{QStringLiteral("Old.mcr")});
    EXPECT_NE(Read(MacroFile(QStringLiteral("Old"))), QByteArray("2170 0 1 x"));
}

// A recording belongs to the main window and not to one document. It starts in the first document,
// goes on in a second that is then closed, and ends in a third.
TEST_F(EditingStoresTest, RecordingFollowsTheActiveDocumentAndSurvivesItsClosing)
{
    TfmEditor* first = StartWithDoc();
    ASSERT_NE(first, nullptr);
    TMacroRecorder* rec = MacroRecorderOf(main_.get());
    // Recording is started on the recorder directly, without the naming dialog, so the name has to
    // be set first: it decides the file that Esc writes.
    rec->MacroName = QStringLiteral("joined");
    rec->StartRecording(first->seEditor);
    Type(first->seEditor, QStringLiteral("a"));
    TfmEditor* second = NewDoc();
    Type(second->seEditor, QStringLiteral("b"));
    QApplication::processEvents();
    // Played, all of it lands in one document: said on the status line
    // while recording (a box would take the next key).
    EXPECT_TRUE(main_->StatusPanels[1]->text().contains(QStringLiteral("Переход в другой документ")));
    // With the modified mark taken off, the close has no changes to ask about. The test expects an
    // empty message list at its end.
    second->seEditor->SetModified(false);
    // Closing the recorded document keeps what it recorded.
    main_->FindCommand(QStringLiteral("dxClose"))->trigger();
    QApplication::processEvents();
    TfmEditor* third = NewDoc();
    Type(third->seEditor, QStringLiteral("c"));
    QTest::keyClick(third->seEditor, Qt::Key_Escape);
    EXPECT_FALSE(rec->Recording());
    EXPECT_TRUE(messages_.shown().empty());
    third->seEditor->SetText(QString());
    rec->Play(third->seEditor);
    // "a" came from the first document, "b" from the closed one and "c" from the third, whose own
    // text was cleared just before. All of it lands in the document handed to Play.
    EXPECT_EQ(third->seEditor->Text(), QStringLiteral("abc"));
}

// In the macros dialog a choice loads the macro at once, Button1 applies the text in the edit, and
// btDelMacro deletes the file. The recorder's own text is checked after each step, since it is
// what the play key uses.
TEST_F(EditingStoresTest, MacrosDialogEditsTheChosenMacroAndRefusesTextItCannotLoad)
{
    TfmEditor* w = StartWithDoc();
    ASSERT_NE(w, nullptr);
    TMacroRecorder* rec = MacroRecorderOf(main_.get());
    QDir().mkpath(MacrosDir());
    // The files are created as "b" and then "a", so a list that merely kept the order of creation
    // would fail the check for "a" in the first row.
    for (const char* n : {"b", "a"}) {
        QFile f(MacroFile(QString::fromLatin1(n)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("2170 0 1 " + QByteArray(n));
    }
    // The recorder starts with a macro that has no file. Its letter "z" differs from both files,
    // which shows whether merely opening the dialog replaced it.
    ASSERT_TRUE(rec->SetText(QStringLiteral("2170 0 1 z")));
    rec->MacroName = QStringLiteral("current");
    const QByteArray before = Read(MacroFile(QStringLiteral("a")));
    EXPECT_TRUE(RunWithDialog<TfmMacros>("dxChooseMacro", [&](TfmMacros* d) {
        // Listed in order; opening chose nothing and loaded nothing.
        ASSERT_EQ(d->peMacros->count(), 2);
        EXPECT_EQ(d->peMacros->itemText(0), QStringLiteral("a"));
        EXPECT_EQ(rec->Text(), QStringLiteral("2170 0 1 z"));
        d->peMacros->setCurrentIndex(0); // the choice loads at once
        EXPECT_EQ(rec->MacroName, QStringLiteral("a"));
        EXPECT_EQ(d->seEditMacro->toPlainText(), QStringLiteral("2170 0 1 a"));
        // Text the editor's parser refuses: a warning, nothing written.
        d->seEditMacro->setPlainText(QStringLiteral("2170 x"));
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        EXPECT_EQ(messages_.shown().back().text, U("Не удается изменить макрос!"));
        // The refused text must not reach the recorder either: it still holds what the choice
        // loaded.
        EXPECT_EQ(rec->Text(), QStringLiteral("2170 0 1 a"));
        // Line breaks and doubled blanks are no fault.
        d->seEditMacro->setPlainText(QStringLiteral("2170 0 1 a\n2170  0 1 b\n"));
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        EXPECT_EQ(messages_.shown().back().text, U("Макрос был изменен!"));
        // Deleting the current macro's file keeps it playable.
        messages_.QueueAnswers({MsgAnswer::Ok});
        QTest::mouseClick(d->btDelMacro, Qt::LeftButton);
        EXPECT_EQ(d->peMacros->count(), 1);
        QTest::mouseClick(d->btClose, Qt::LeftButton);
    }));
    EXPECT_NE(before, QByteArray());
    EXPECT_FALSE(QFile::exists(MacroFile(QStringLiteral("a"))));
    w->seEditor->SetText(QString());
    Focus(w);
    QTest::keyClick(w->seEditor, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    // The file of "a" is deleted, yet the edited version with its two entries is still in the
    // recorder and types "a" and then "b". Its text now exists in memory only.
    EXPECT_EQ(w->seEditor->Text(), QStringLiteral("ab"));
}

// A typed word is looked up when the character that ends it arrives, so the replacement shows
// after a blank, a bracket or Return and not while the word is still growing.
TEST_F(EditingStoresTest, AutocorrectReplacesTheTypedWordAsOneUndoStep)
{
    TfmEditor* w = StartWithDoc();
    ASSERT_NE(w, nullptr);
    TSynEdit* e = w->seEditor;
    Type(e, U("<реьд>x реьдx Б!-- flase"));
    // Four cases in one line. "реьд" is ended by ">" and becomes "html". "реьдx" stays, because
    // the x makes it another word. "Б!--" becomes the comment opening at the blank. "flase" is
    // still unfinished and is corrected only by the Return that follows.
    EXPECT_EQ(e->Text(), U("<html>x реьдx <!-- flase"));
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_TRUE(e->Text().startsWith(U("<html>x реьдx <!-- false"))) << e->Text().toStdString();
    e->SetText(QString());
    Type(e, U("ша "));
    EXPECT_EQ(e->Text(), U("if "));
    // One undo brings back the word as typed, with its blank. Were the replacement made of several
    // steps, a single undo would stop halfway.
    e->undo();
    EXPECT_EQ(e->Text(), U("ша "));
    // A read-only document is left alone.
    e->SetText(U("ша"));
    // The caret goes behind the word, so that the blank typed below is exactly the key that would
    // trigger a correction if the document could be written.
    e->SetSelStart(e->TextLength());
    e->setReadOnly(true);
    Type(e, QStringLiteral(" "));
    EXPECT_EQ(e->Text(), U("ша"));
}

// Three states of the list file: none yet, so the built-in pairs stand; a readable file, which
// takes their place; and an unreadable one, which keeps the list in memory and turns saving off.
TEST_F(EditingStoresTest, AutocorrectFileWrittenAtShutdownUnlessItCouldNotBeRead)
{
    StartWithDoc();
    TAutoCorrect* ac = AutoCorrectOf(main_.get());
    ASSERT_NE(ac, nullptr);
    EXPECT_EQ(ac->Items, BuiltInAutoCorrectPairs());
    const QString path = QDir(DataDir()).filePath(QStringLiteral("ACor.dci"));
    SaveAutoCorrect(main_.get());
    // One pair a line, so forty line breaks stand for the forty built-in pairs, the last line
    // being ended as well.
    EXPECT_EQ(Read(path).count("\r\n"), 40);
    // The file replaces the built-ins.
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(EncodeCp1251(U("ыфк\tx\r\n")));
    }
    LoadAutoCorrect(main_.get());
    // The whole list is the single pair from the file. Loading replaces the built-in pairs and
    // does not merge with them.
    EXPECT_EQ(ac->Items, QStringList{U("ыфк\tx")});
    // A file that cannot be read keeps the list and is never written over.
    QFile::remove(path);
    // A folder at the file's path makes opening it fail for any account, which taking away read
    // permission would not do for an administrator.
    ASSERT_TRUE(QDir().mkpath(path));
    LoadAutoCorrect(main_.get());
    EXPECT_TRUE(ac->LoadFailed);
    EXPECT_EQ(ac->Items, QStringList{U("ыфк\tx")});
    SaveAutoCorrect(main_.get());
    // LoadFailed has made SaveAutoCorrect skip the path. Writing the list from memory would lose
    // whatever pairs the unreadable file held.
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST_F(EditingStoresTest, AutocorrectDialogEditsThePairsAndEveryCloseKeepsThem)
{
    StartWithDoc();
    TAutoCorrect* ac = AutoCorrectOf(main_.get());
    EXPECT_TRUE(RunWithDialog<TfmAutoCorrect>("dxAutoCorrect", [&](TfmAutoCorrect* d) {
        ASSERT_EQ(d->lbWords->count(), 40);
        EXPECT_EQ(d->focusWidget(), d->edFrom);
        // Clicking row 6 fills the edits.
        const QRect r = d->lbWords->visualItemRect(d->lbWords->item(5));
        // An item view handles the mouse in its viewport, so the click goes there, at the middle
        // of the row's rectangle in viewport coordinates.
        QTest::mouseClick(d->lbWords->viewport(), Qt::LeftButton, {}, r.center());
        EXPECT_EQ(d->edFrom->text(), U("мфдгу"));
        EXPECT_EQ(d->edTo->text(), QStringLiteral("value"));
        // In capitals with a new replacement: row 6 changes, row 14 stays.
        d->edFrom->selectAll();
        Type(d->edFrom, U(" МФДГУ "));
        d->edTo->selectAll();
        Type(d->edTo, QStringLiteral(" val "));
        QTest::keyClick(d->edTo, Qt::Key_Return); // the default button
        EXPECT_EQ(d->edFrom->text(), U("МФДГУ"));
        EXPECT_EQ(d->lbWords->count(), 40);
        // The wrong word is matched regardless of case and the first match wins, so row index 5 is
        // rewritten where it stands. The second pair for the same word, at index 13, keeps its old
        // replacement.
        EXPECT_EQ(d->lbWords->currentRow(), 5);
        // Blanks around the wrong word are cut off, since a typed word cannot contain them, while
        // those around the replacement are kept as part of the text to insert. The two are joined
        // by a TAB, which is why neither edit may hold one.
        EXPECT_EQ(d->lbWords->item(5)->text(), U("МФДГУ\t val "));
        EXPECT_EQ(d->lbWords->item(13)->text(), U("мфдгу\tvalue"));
        // A pasted TAB or line break never enters the wrong word.
        d->edFrom->clear();
        // insert() goes through the edit's validation in one piece, as pasted text does. The text
        // is refused whole, so not even the "a" before the TAB stays behind.
        d->edFrom->insert(QStringLiteral("a\tb"));
        EXPECT_EQ(d->edFrom->text(), QString());
        d->edTo->clear();
        d->edTo->insert(QStringLiteral("x\r\ny"));
        EXPECT_EQ(d->edTo->text(), QString());
        // Del in the list asks and deletes.
        messages_.QueueAnswers({MsgAnswer::Ok});
        d->lbWords->setFocus();
        QTest::keyClick(d->lbWords, Qt::Key_Delete);
        EXPECT_EQ(messages_.shown().back().text, U("Удалить текущую автозамену?"));
        EXPECT_EQ(d->lbWords->count(), 39);
        // The Cancel key closes and keeps every change.
        QTest::keyClick(d->lbWords, Qt::Key_Escape);
    }));
    ASSERT_EQ(ac->Items.size(), 39);
    EXPECT_FALSE(ac->Items.contains(U("МФДГУ\t val ")));
    // Removing index 5 moved every later pair up by one, so the pair seen at index 13 in the
    // dialog is now at 12.
    EXPECT_EQ(ac->Items[13 - 1], U("мфдгу\tvalue"));
}

// The dialog edits the ten stored texts in one-line cells. It is closed once with Cancel and once
// with OK, and the stored values are read back each time to see what was written.
TEST_F(EditingStoresTest, UserBufferDialogWritesOnlyOnOkAndKeepsStoredLineBreaks)
{
    StartWithDoc();
    WriteUserBuffer('1', QStringLiteral("a\r\nb"));
    EXPECT_TRUE(RunWithDialog<TfmUserBuffer>("dxUserBuffer", [](TfmUserBuffer* d) {
        // A one-line edit cannot show a line break, so the stored CR LF appears as the single sign
        // U+21B5. OK has to turn it back, which the later check of text 1 covers.
        EXPECT_EQ(d->Cells[1]->text(), QStringLiteral("a") + QChar(0x21B5) + QStringLiteral("b"));
        Type(d->Cells[2], QStringLiteral("two"));
        QTest::mouseClick(d->btClose, Qt::LeftButton); // "От&мена"
    }));
    EXPECT_EQ(ReadUserBuffer('2'), QString());
    TRegistry r;
    ASSERT_TRUE(r.OpenKeyReadOnly(ZklSubKey(QStringLiteral("UserBuffer"))));
    // Cancel must not leave even empty values behind, so the names are listed and not just the
    // text of cell 2.
    EXPECT_EQ(r.GetValueNames(), QStringList{QStringLiteral("1")});
    EXPECT_TRUE(RunWithDialog<TfmUserBuffer>("dxUserBuffer", [](TfmUserBuffer* d) {
        Type(d->Cells[2], QStringLiteral("two"));
        QTest::mouseClick(d->btOK, Qt::LeftButton);
    }));
    EXPECT_EQ(ReadUserBuffer('1'), QStringLiteral("a\r\nb"));
    EXPECT_EQ(ReadUserBuffer('2'), QStringLiteral("two"));
    r.CloseKey();
    ASSERT_TRUE(r.OpenKeyReadOnly(ZklSubKey(QStringLiteral("UserBuffer"))));
    // OK writes all ten cells, the empty ones included. The key is closed and opened again first,
    // so that the names are read afresh.
    EXPECT_EQ(r.GetValueNames().size(), 10);
}

TEST_F(EditingStoresTest, UserBufferKeysUnderARussianLayout)
{
    TfmEditor* w = StartWithDoc();
    ASSERT_NE(w, nullptr);
    TSynEdit* e = w->seEditor;
    e->SetText(U("текст"));
    // The selection covers all five letters of the word, and this is the text the store keys put
    // into the buffer.
    e->Select(0, 5);
    // Shift+2 types '"' and Shift+3 '№' with the Russian layout; the key's
    // place (X11 key codes 11 and 12) names the digit.
    const struct {
        // Each row pairs what the layout reports with where the key sits: the Qt key code, the
        // native scan code and the digit printed on the key.
        int key;
        quint32 scan;
        char digit;
    } shifted[] = {{Qt::Key_QuoteDbl, 11, '2'}, {0x2116, 12, '3'}};
    const Qt::KeyboardModifiers store = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;
    for (const auto& k : shifted) {
        // The event is built by hand, because QTest::keyClick offers no way to set a native scan
        // code, and without it the digit could not be found from "\"" or "№".
        QKeyEvent press(QEvent::KeyPress, k.key, store, k.scan, 0, 0, QString());
        QApplication::sendEvent(e, &press);
        EXPECT_EQ(ReadUserBuffer(k.digit), U("текст")) << k.digit;
    }
    e->SetText(QString());
    // Without Shift the key reports the plain digit 3. Ctrl+Alt with a digit inserts what
    // Ctrl+Alt+Shift with the same digit stored.
    QKeyEvent insert(QEvent::KeyPress, Qt::Key_3, Qt::ControlModifier | Qt::AltModifier, 12, 0, 0, QString());
    QApplication::sendEvent(e, &insert);
    EXPECT_EQ(e->Text(), U("текст"));
}

// One stored template is there from the start. The dialog is led through its refusals, then a
// replacement, an addition and a deletion, and must end with that one title still leading to its
// file.
TEST_F(EditingStoresTest, TemplatesDialogProposesChecksAddsAndDeletes)
{
    StartWithDoc();
    const QString file = WriteDoc(QStringLiteral("t.html"), QStringLiteral("<html>[DATE]</html>"));
    SaveTemplate(U("Структура HTML"), file);
    EXPECT_TRUE(RunWithDialog<TfmTemplates>("dxTemplates", [&](TfmTemplates* d) {
        // The unnamed document proposes its caption and no file.
        EXPECT_EQ(d->edName->text(), main_->ActiveDocWindow()->windowTitle());
        EXPECT_EQ(d->edFile->text(), QString());
        QTest::mouseClick(d->btAdd, Qt::LeftButton);
        EXPECT_EQ(messages_.shown().back().text, U("Файл \"\" не найден!"));
        // Blanks only: refused; a title of another letter case replaces.
        d->edName->setText(QStringLiteral("   "));
        QTest::mouseClick(d->btAdd, Qt::LeftButton);
        EXPECT_EQ(messages_.shown().back().text, U("Введите название!"));
        // ChooseFile is the dialog's hook for picking a file. Answering it here keeps the system's
        // file dialog, which the test could not drive, from opening.
        d->ChooseFile = [&] { return file; };
        d->edFile->clear();
        d->edFile->findChild<QAction*>(QStringLiteral("edFileButton"))->trigger();
        EXPECT_EQ(d->edFile->text(), file);
        d->edName->setText(U("структура html"));
        QTest::keyClick(d->edName, Qt::Key_Return);
        // The title in small letters took the place of the existing one. Treating the two as
        // different would give two rows here.
        ASSERT_EQ(d->lbTemplates->count(), 1);
        EXPECT_EQ(d->lbTemplates->currentRow(), 0);
        // A title with leading blanks is kept as typed; the list is sorted.
        d->edName->setText(QStringLiteral("  A%<b>"));
        QTest::mouseClick(d->btAdd, Qt::LeftButton);
        ASSERT_EQ(d->lbTemplates->count(), 2);
        EXPECT_EQ(d->lbTemplates->item(0)->text(), QStringLiteral("  A%<b>"));
        // Del asks with the title as plain text.
        d->lbTemplates->setCurrentRow(0);
        messages_.QueueAnswers({MsgAnswer::Ok});
        QTest::keyClick(d->lbTemplates, Qt::Key_Delete);
        // The percent sign and the tag must reach the box unchanged. They would show if the title
        // were used as a format pattern or displayed as rich text.
        EXPECT_EQ(messages_.shown().back().text, U("Удалить шаблон \"  A%<b>\"?"));
        EXPECT_EQ(d->lbTemplates->count(), 1);
        QTest::mouseClick(d->btClose, Qt::LeftButton);
    }));
    QStringList titles;
    ListTemplateNames(&titles);
    ASSERT_EQ(titles.size(), 1);
    EXPECT_EQ(TemplateFileByName(U("Структура HTML")), file);
}

// A title "Новый по шаблону" could not open is refused where it is typed;
// one stored before (or by hand) is told when chosen, never dropped silently.
TEST_F(EditingStoresTest, ATemplateTitleLongerThanTheMenuOpensIsRefusedWhereTypedAndToldWhenStored)
{
    StartWithDoc();
    const QString file = WriteDoc(QStringLiteral("t.html"), QStringLiteral("<p>t</p>"));
    // A pair of titles at the edge: this one is exactly as long as allowed and the next one
    // character longer. The warning below spells the two lengths out as 260 and 261.
    const QString longest(kMaxTemplateTitleLength, QLatin1Char('t'));
    const QString over = longest + QLatin1Char('u');
    EXPECT_TRUE(RunWithDialog<TfmTemplates>("dxTemplates", [&](TfmTemplates* d) {
        d->edFile->setText(file);
        d->edName->setText(over);
        QTest::mouseClick(d->btAdd, Qt::LeftButton);
        ASSERT_FALSE(messages_.shown().empty());
        EXPECT_EQ(messages_.shown().back().kind, MsgKind::Warning);
        EXPECT_EQ(messages_.shown().back().text,
                  U("Название шаблона длиннее 260 знаков (в нем 261). Сократите его."));
        EXPECT_EQ(d->lbTemplates->count(), 0);
        // The title at the limit itself must pass, so that the check refuses from 261 on and not
        // from 260.
        d->edName->setText(longest);
        QTest::mouseClick(d->btAdd, Qt::LeftButton);
        EXPECT_EQ(d->lbTemplates->count(), 1);
        QTest::mouseClick(d->btClose, Qt::LeftButton);
    }));
    QStringList titles;
    ListTemplateNames(&titles);
    EXPECT_EQ(titles, QStringList{longest});

    // Stored by an older version: the menu lists it; choosing it says why
    // nothing opened, with the title cut short in the box.
    SaveTemplate(over, file);
    QMenu* menu = main_->Menus.dxNewWithTemplate;
    menu->popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    // The actions are collected by their text while the menu is up and triggered after it has
    // closed, so they have to outlive the closing.
    std::map<QString, QAction*> items;
    for (QAction* a : menu->actions())
        items[a->text()] = a;
    menu->close();
    ASSERT_TRUE(items.count(over) && items.count(longest));
    // Both counters are taken before the trigger, so the checks below measure what this one action
    // did, whatever was open or told before.
    const int docs = int(main_->DocWindows().size());
    const size_t before = messages_.shown().size();
    items[over]->trigger();
    ASSERT_EQ(messages_.shown().size(), before + 1);
    const QString told = messages_.shown().back().text;
    // The box quotes the first kQuotedTextChars characters of the title and then three dots, so
    // that a long title cannot blow the message up.
    EXPECT_TRUE(told.startsWith(U("Шаблон \"") + QString(kQuotedTextChars, QLatin1Char('t')) + U("...\" не открыт.")))
        << told.toStdString();
    EXPECT_TRUE(told.contains(U("длиннее 260 знаков")));
    EXPECT_EQ(main_->DocWindows().size(), docs);
    // The longest title opens.
    items[longest]->trigger();
    EXPECT_EQ(messages_.shown().size(), before + 1);
    EXPECT_EQ(main_->DocWindows().size(), docs + 1);
}

// A shortcut the readers of "AC.dci" would cut ("|" ends it for the list,
// a blank or a control character for Ctrl+J) is refused where typed.
TEST_F(EditingStoresTest, ASnippetShortcutTheFileCannotHoldIsRefusedWhereTyped)
{
    StartWithDoc();
    const QString path = WriteSnippetFile();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(RunWithDialog<TfmAutoComplete>("dxAutoComplete", [&](TfmAutoComplete* d) {
        d->edDescription->setText(QStringLiteral("desc"));
        d->seTo->SetText(QStringLiteral("<i>|</i>"));
        for (const QString& shortcut : {QStringLiteral("zz|yy"), QStringLiteral("zz yy"), QStringLiteral(" zz"),
                                        QStringLiteral("zz\t"), QStringLiteral("|")}) {
            SCOPED_TRACE(shortcut.toStdString());
            d->edFrom->setText(shortcut);
            // The count is taken anew in each round, since messages add up. A save that told
            // nothing, or told twice, fails for its own shortcut.
            const size_t before = messages_.shown().size();
            QTest::mouseClick(d->btSave, Qt::LeftButton);
            ASSERT_EQ(messages_.shown().size(), before + 1);
            EXPECT_EQ(messages_.shown().back().kind, MsgKind::Warning);
            EXPECT_EQ(messages_.shown().back().text,
                      U("В заменяемом тексте не должны использоваться знак \"|\", пробелы и управляющие символы!"));
            EXPECT_EQ(d->lbAutoComplete->count(), 2);
        }
        // Its own: saved, listed and shown as typed.
        d->edFrom->setText(QStringLiteral("zz"));
        QTest::mouseClick(d->btSave, Qt::LeftButton);
        ASSERT_EQ(d->lbAutoComplete->count(), 3);
        d->btNewClick();
        d->lbAutoComplete->setCurrentRow(0);
        // Saving may leave the new entry current. The edits were reset and row 0 chosen first, so
        // making "zz" current is a real change, and the fields below are filled from the stored
        // entry and not left over from typing.
        d->lbAutoComplete->setCurrentItem(d->lbAutoComplete->findItems(QStringLiteral("zz"), Qt::MatchExactly).value(0));
        EXPECT_EQ(d->edFrom->text(), QStringLiteral("zz"));
        EXPECT_EQ(d->seTo->Text(), QStringLiteral("<i>|</i>"));
        QTest::mouseClick(d->btClose, Qt::LeftButton);
    }));
    EXPECT_FALSE(Read(path).contains('|' + QByteArray("yy")));
    EXPECT_TRUE(Read(path).contains("[zz | desc]"));
}

// Walks the editor through saving over an entry, a refused save, a new entry and a deletion, all
// in one opening. The file is compared as a whole after the dialog closes, and so is the list in
// memory that Ctrl+J uses.
TEST_F(EditingStoresTest, SnippetEditorSavesInPlaceAppendsDeletesAndWritesTheFileOnClose)
{
    StartWithDoc();
    const QString path = WriteSnippetFile();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(RunWithDialog<TfmAutoComplete>("dxAutoComplete", [&](TfmAutoComplete* d) {
        ASSERT_EQ(d->lbAutoComplete->count(), 2);
        const QRect r = d->lbAutoComplete->visualItemRect(d->lbAutoComplete->item(0));
        QTest::mouseClick(d->lbAutoComplete->viewport(), Qt::LeftButton, {}, r.center());
        EXPECT_EQ(d->edFrom->text(), QStringLiteral("td"));
        EXPECT_EQ(d->edDescription->text(), U("Ячейка"));
        EXPECT_EQ(d->seTo->Text(), QStringLiteral("<td>|</td>"));
        // "TD" saved with Ctrl+Enter rewrites the entry in its place.
        d->edFrom->setText(QStringLiteral("TD"));
        d->seTo->setFocus();
        d->seTo->SetText(QStringLiteral("<td class=\"x\">|</td>"));
        // The Enter of the number pad is a different key code from Return and carries its own
        // modifier. Both have to save: this one here, and Return further down.
        QTest::keyClick(d->seTo, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
        EXPECT_EQ(d->lbAutoComplete->count(), 2);
        // Brackets: a warning, the field in focus, nothing saved.
        d->edFrom->setText(QStringLiteral("b"));
        d->edDescription->setText(QStringLiteral("[bold]"));
        d->seTo->SetText(QStringLiteral("<b>|</b>"));
        // Square brackets mark the headers in the file, so one inside a description would break
        // the reading of the entries after it.
        QTest::mouseClick(d->btSave, Qt::LeftButton);
        EXPECT_EQ(messages_.shown().back().text, U("В текстах не должны использоваться квадратные скобки!"));
        EXPECT_EQ(d->lbAutoComplete->count(), 2);
        d->edDescription->setText(QStringLiteral("Bold"));
        QTest::keyClick(d->seTo, Qt::Key_Return, Qt::ControlModifier);
        ASSERT_EQ(d->lbAutoComplete->count(), 3);
        EXPECT_EQ(d->lbAutoComplete->currentItem()->text(), QStringLiteral("b"));
        // Ctrl+Del in the list deletes after the question.
        d->lbAutoComplete->setCurrentRow(d->lbAutoComplete->count() - 1); // "tr"
        // The last row is "tr" although "b" was saved after it, so the row numbers of the list
        // must not be taken for the order of saving.
        messages_.QueueAnswers({MsgAnswer::Ok});
        QTest::keyClick(d->lbAutoComplete, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(messages_.shown().back().text, U("Удалить заготовку \"tr\"?"));
        EXPECT_EQ(d->lbAutoComplete->count(), 2);
        QTest::keyClick(d->lbAutoComplete, Qt::Key_Escape);
    }));
    // "TD" stands where "td" was, "tr" is gone together with its separating line, and "b" follows
    // at the end. One empty line parts the entries and none trails the last.
    EXPECT_EQ(DecodeCp1251(Read(path)),
              U("[TD | Ячейка]\r\n<td class=\"x\">|</td>\r\n\r\n[b | Bold]\r\n<b>|</b>\r\n"));
    // Ctrl+J works with the changed list at once.
    ASSERT_EQ(main_->CodeSnippets->Items.size(), 2);
    EXPECT_EQ(main_->CodeSnippets->Items[1].Shortcut, QStringLiteral("b"));
}

// Stopping has to cope with two failures. A file that cannot be created is reported and the macro
// kept in memory; a program folder marked as not writable means that saving is not tried and
// nothing is said.
TEST_F(EditingStoresTest, StopSaysWhenTheMacroFileCannotBeWrittenAndWritesNothingWithoutAWritableFolder)
{
    TfmEditor* w = StartWithDoc();
    ASSERT_NE(w, nullptr);
    TMacroRecorder* rec = MacroRecorderOf(main_.get());
    // 126 Cyrillic letters are a valid name but too long a file name.
    const QString longName(126, QChar(0x0416));
    EXPECT_TRUE(KeyWithDialog<TfmNewMacro>(w->seEditor, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier,
                                           [&](TfmNewMacro* d) {
                                               d->peMacroName->setEditText(longName);
                                               // In this dialog btClose is the button that accepts
                                               // the name and starts the recording, as the
                                               // assertion below shows; btCancel is the one that
                                               // gives up.
                                               QTest::mouseClick(d->btClose, Qt::LeftButton);
                                           }));
    ASSERT_TRUE(rec->Recording());
    Focus(w);
    Type(w->seEditor, QStringLiteral("x"));
    QTest::keyClick(w->seEditor, Qt::Key_Escape);
    ASSERT_FALSE(messages_.shown().empty());
    EXPECT_EQ(messages_.shown().back().kind, MsgKind::Error);
    EXPECT_EQ(messages_.shown().back().text,
              U("Не удается сохранить файл:\n\r") + MacroFile(longName)
                  + U("\n\r\n\rУ Вас может не хватать прав на выполнение данного действия, файл может находиться на "
                      "носителе, на который запрещена запись, или же у файла могут быть выставлены атрибуты "
                      "\"Скрытый\" или \"Только чтение\"!"));
    // The macro stays current and plays.
    w->seEditor->SetText(QString());
    rec->Play(w->seEditor);
    EXPECT_EQ(w->seEditor->Text(), QStringLiteral("x"));
    // Without a writable program folder: no file, no message.
    main_->ProgramFolderWritable = false;
    const size_t shown = messages_.shown().size();
    rec->MacroName = QStringLiteral("kept");
    rec->StartRecording(w->seEditor);
    QTest::keyClick(w->seEditor, Qt::Key_Escape);
    EXPECT_FALSE(rec->Recording());
    EXPECT_EQ(messages_.shown().size(), shown);
    EXPECT_FALSE(QFile::exists(MacroFile(QStringLiteral("kept"))));
}

// A tool that changes the text through ReplaceSelectionWith must not leave its insertion in the
// macro as if it had been typed, so typing comes before and after one such change.
TEST_F(EditingStoresTest, ToolChangesAreNotRecordedAsTyping)
{
    TfmEditor* w = StartWithDoc();
    ASSERT_NE(w, nullptr);
    TMacroRecorder* rec = MacroRecorderOf(main_.get());
    rec->MacroName = QStringLiteral("typing");
    rec->StartRecording(w->seEditor);
    Type(w->seEditor, QStringLiteral("ab"));
    w->seEditor->Select(0, 2);
    ReplaceSelectionWith(w, QStringLiteral("XY"));
    EXPECT_EQ(w->seEditor->Text(), QStringLiteral("XY"));
    w->seEditor->SetSelStart(2);
    Type(w->seEditor, QStringLiteral("c"));
    rec->Stop();
    w->seEditor->SetText(QString());
    rec->Play(w->seEditor);
    // The recorded document read "XYc" at the stop. The macro yields "abc", so it holds the typed
    // letters and not the text the tool put in their place.
    EXPECT_EQ(w->seEditor->Text(), QStringLiteral("abc"));
}

// The lists of the autocorrect, templates and snippet dialogs fill their
// edits from the current item, moved by the keyboard as by the mouse; the
// snippet text refuses what "AC.dci" cannot hold; a keypad digit with
// Ctrl+Alt is no user-buffer key.
TEST_F(EditingStoresTest, ListsFollowTheKeyboardSnippetTextRefusesForeignCharactersKeypadIsNoBufferKey)
{
    TfmEditor* w = StartWithDoc();
    ASSERT_NE(w, nullptr);
    TSynEdit* e = w->seEditor;
    WriteUserBuffer('5', U("пять"));
    e->SetText(QString());
    QTest::keyClick(e, Qt::Key_5, Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier);
    EXPECT_FALSE(e->Text().contains(U("пять")));
    QTest::keyClick(e, Qt::Key_5, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(e->Text().contains(U("пять")));

    EXPECT_TRUE(RunWithDialog<TfmAutoCorrect>("dxAutoCorrect", [&](TfmAutoCorrect* d) {
        d->lbWords->setFocus();
        d->lbWords->setCurrentRow(4);
        // The move starts from row index 4, so one press of Down must land on index 5 and fill the
        // edits with that pair, just as a click on it does.
        QTest::keyClick(d->lbWords, Qt::Key_Down);
        EXPECT_EQ(d->edFrom->text(), U("мфдгу"));
        EXPECT_EQ(d->edTo->text(), QStringLiteral("value"));
        QTest::keyClick(d->lbWords, Qt::Key_Escape);
    }));

    const QString file = WriteDoc(QStringLiteral("t.html"), QStringLiteral("<html></html>"));
    SaveTemplate(QStringLiteral("A"), file);
    // The second template's path differs from the first by its ending. Following the selection
    // thus has to change both edits, the title and the file.
    SaveTemplate(QStringLiteral("B"), file + QStringLiteral(".b"));
    EXPECT_TRUE(RunWithDialog<TfmTemplates>("dxTemplates", [&](TfmTemplates* d) {
        ASSERT_EQ(d->lbTemplates->count(), 2);
        d->lbTemplates->setFocus();
        d->lbTemplates->setCurrentRow(0);
        QTest::keyClick(d->lbTemplates, Qt::Key_Down);
        EXPECT_EQ(d->edName->text(), QStringLiteral("B"));
        EXPECT_EQ(d->edFile->text(), file + QStringLiteral(".b"));
        QTest::mouseClick(d->btClose, Qt::LeftButton);
    }));

    const QString path = WriteSnippetFile();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(RunWithDialog<TfmAutoComplete>("dxAutoComplete", [&](TfmAutoComplete* d) {
        ASSERT_EQ(d->lbAutoComplete->count(), 2);
        d->lbAutoComplete->setFocus();
        d->lbAutoComplete->setCurrentRow(0);
        QTest::keyClick(d->lbAutoComplete, Qt::Key_Down);
        EXPECT_EQ(d->edFrom->text(), QStringLiteral("tr"));
        EXPECT_EQ(d->seTo->Text(), QStringLiteral("<tr>|</tr>"));
        d->seTo->setFocus();
        // Puts the caret behind the last character, so that what is typed next is expected at the
        // end of the text.
        QTest::keyClick(d->seTo, Qt::Key_End, Qt::ControlModifier);
        for (const QString& ch : {U("✓"), U("ж")})
            QTest::sendKeyEvent(QTest::Click, d->seTo, Qt::Key_unknown, ch, Qt::NoModifier);
        // "✓" has no place in Windows-1251, the encoding of the snippet file, and is dropped,
        // while "ж" has one and is taken.
        EXPECT_EQ(d->seTo->Text(), U("<tr>|</tr>ж"));
        QApplication::clipboard()->setText(U("ы✓"));
        QTest::keyClick(d->seTo, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(d->seTo, Qt::Key_Insert, Qt::ShiftModifier);
        // Both ways of pasting refuse the clipboard as a whole. Its "ы" alone would be allowed,
        // but a paste cut down to the possible letters would change the text without a word.
        EXPECT_EQ(d->seTo->Text(), U("<tr>|</tr>ж"));
        QTest::keyClick(d->lbAutoComplete, Qt::Key_Escape);
    }));
}

namespace {

// One combination of encoding and line break that a document can have. Name appears just in the
// failure messages.
struct TDocKind {
    const char* Name;
    TTextEncoding Encoding;
    QByteArray LineBreak;
};

// The order is part of the playback test: entry 3 - i must differ from entry i in both encoding
// and line break. Index 0 pairs with 3 and index 1 with 2, so a new or moved row has to keep this
// mirror.
const TDocKind kDocKinds[] = {
    {"UTF-8 LF", TTextEncoding::Utf8, "\n"},
    {"UTF-8 CR LF", TTextEncoding::Utf8, "\r\n"},
    {"Windows-1251 LF", TTextEncoding::Cp1251, "\n"},
    {"Windows-1251 CR LF", TTextEncoding::Cp1251, "\r\n"},
};

// Adds what is needed to compare a recording with the same work done by hand. A sequence of steps
// is a function of the document window, so one and the same function can be recorded in one
// document and run directly in another.
class MacroPlaybackTest : public EditingStoresTest {
protected:
    using TSteps = std::function<void(TfmEditor*)>;

    // The document as every run starts it: Cyrillic text, the caret
    // inside a Cyrillic word, no undo history.
    void Prepare(TfmEditor* w, const TDocKind& kind)
    {
        TSynEdit* e = w->seEditor;
        // Encoding and line break are set on every run, because the three documents are used again
        // for each kind and still carry the settings of the run before.
        e->SetEncoding(kind.Encoding);
        e->SetLineBreak(kind.LineBreak);
        e->SetText(U("Первая строка\nвторая ёлка 2\nthird ёж line\n"));
        // Without this, an undo within the steps could go back past the prepared text into the
        // previous run, and to a different depth in each document.
        e->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
        main_->ShowDocWindow(DocKey(w), true);
        Focus(w);
        e->SetCaretXY(4, 2);
    }
    void Key(TfmEditor* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(w->seEditor, key, mods);
    }
    // A tool's dialog, its choice checked and confirmed.
    void Choose(TfmEditor* w, const char* command, int choice)
    {
        Focus(w);
        EXPECT_TRUE(RunWithDialog<TfmChoiceDialog>(command, [choice](TfmChoiceDialog* d) {
            // A negative choice leaves the dialog on whatever it proposes.
            if (choice >= 0)
                d->Choices.at(choice)->setChecked(true);
            QTest::mouseClick(d->btOk, Qt::LeftButton);
        })) << command;
        Focus(w);
    }
    void GoTo(TfmEditor* w, const QString& line, const QString& column)
    {
        Focus(w);
        EXPECT_TRUE(RunWithDialog<TfmGoTo>("dxGo", [&](TfmGoTo* d) {
            d->peLine->setEditText(line);
            d->peCol->setEditText(column);
            QTest::mouseClick(d->btOK, Qt::LeftButton);
        }));
        Focus(w);
    }
    // Records the steps in `w` with the keys a user presses.
    void Record(TfmEditor* w, const QString& name, const TSteps& steps)
    {
        EXPECT_TRUE(KeyWithDialog<TfmNewMacro>(w->seEditor, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier,
                                               [&](TfmNewMacro* d) { NameMacro(d, name); }));
        Focus(w);
        steps(w);
        // The steps may have ended in a dialog or in another document, as the template test does.
        // Esc is therefore sent with the focus back in the document where the recording began.
        Focus(w);
        QTest::keyClick(w->seEditor, Qt::Key_Escape);
    }
    // A byte offset and not a column, so two results can be compared only between documents of the
    // same encoding and line breaks.
    static long Caret(TfmEditor* w) { return long(w->seEditor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)); }
};

} // namespace

// For each sequence and each kind of document the steps are recorded in one document, done by hand
// in a second, and played in a third that started like the second. Text and caret of the last two
// must agree, so no expected result has to be written down for any sequence.
TEST_F(MacroPlaybackTest, PlayingGivesTheTextOfDoingTheStepsByHandInEveryKindOfDocument)
{
    TfmEditor* recorded = StartWithDoc();
    ASSERT_NE(recorded, nullptr);
    TfmEditor* byHand = NewDoc();
    TfmEditor* played = NewDoc();
    TMacroRecorder* rec = MacroRecorderOf(main_.get());
    const struct {
        const char* name;
        TSteps steps;
    } sequences[] = {
        {"typing", [&](TfmEditor* w) {
             Type(w->seEditor, U("ab жЁ"));
             Key(w, Qt::Key_Return);
             Type(w->seEditor, U("Щx"));
         }},
        {"moves, selection, copy and paste", [&](TfmEditor* w) {
             Key(w, Qt::Key_Home);
             Key(w, Qt::Key_End, Qt::ShiftModifier);
             Key(w, Qt::Key_C, Qt::ControlModifier);
             Key(w, Qt::Key_Down);
             Key(w, Qt::Key_End);
             Key(w, Qt::Key_V, Qt::ControlModifier);
             for (int i = 0; i < 2; ++i)
                 Key(w, Qt::Key_Left);
             // Two steps left and then three with Shift select three characters, which the typed
             // letters replace. The selection has to be replayed in characters, as these may take
             // one or two bytes.
             for (int i = 0; i < 3; ++i)
                 Key(w, Qt::Key_Left, Qt::ShiftModifier);
             Type(w->seEditor, U("Zы"));
             Key(w, Qt::Key_Up);
             Key(w, Qt::Key_Delete);
             Key(w, Qt::Key_Backspace);
         }},
        {"undo and redo", [&](TfmEditor* w) {
             Type(w->seEditor, U("ab"));
             Key(w, Qt::Key_Z, Qt::ControlModifier);
             Type(w->seEditor, U("cд"));
             // The caret move makes "e" go in before the last letter and not after it. It is then
             // an undo step of its own, so the next Ctrl+Z takes back "e" alone and Shift+Ctrl+Z
             // restores it.
             Key(w, Qt::Key_Left);
             Type(w->seEditor, U("e"));
             Key(w, Qt::Key_Z, Qt::ControlModifier);
             Key(w, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
         }},
        {"autocorrect, then its undo", [&](TfmEditor* w) {
             Type(w->seEditor, U("abc реьд "));
             // Takes back the correction that the blank has just triggered. The macro must end
             // with the uncorrected word, so neither the correction nor its undo may be lost or
             // applied twice.
             Key(w, Qt::Key_Z, Qt::ControlModifier);
             Type(w->seEditor, U("X ищвн"));
             Key(w, Qt::Key_Return);
         }},
        {"snippet", [&](TfmEditor* w) {
             Key(w, Qt::Key_End);
             Key(w, Qt::Key_Return);
             Type(w->seEditor, U("body"));
             Key(w, Qt::Key_J, Qt::ControlModifier);
             Type(w->seEditor, U("ю"));
         }},
        {"case change and comment", [&](TfmEditor* w) {
             Key(w, Qt::Key_End, Qt::ShiftModifier);
             Choose(w, "dxChangeTextCase", 0);
             Key(w, Qt::Key_Down, Qt::ShiftModifier);
             Choose(w, "dxComment", 1);
             Key(w, Qt::Key_Z, Qt::ControlModifier);
             // Leaves any selection that is still there, so the letter is typed beside the text
             // and not over it.
             Key(w, Qt::Key_Right);
             Type(w->seEditor, U("ъ"));
         }},
        {"go to line, layout", [&](TfmEditor* w) {
             GoTo(w, QStringLiteral("3"), QStringLiteral("8"));
             Type(w->seEditor, U("!"));
             Key(w, Qt::Key_Home, Qt::ShiftModifier);
             main_->FindCommand(QStringLiteral("dxChangeLayout2Eng"))->trigger();
             Focus(w);
             Type(w->seEditor, U("Я"));
         }},
        {"user buffer and bookmarks", [&](TfmEditor* w) {
             Key(w, Qt::Key_End, Qt::ShiftModifier);
             // The keys on the digit 1 differ by modifiers alone. Ctrl+Alt+Shift stores the
             // selection in the user buffer and Ctrl+Alt inserts it, while Ctrl+Shift and Ctrl
             // belong to the bookmark, so a recorder that lost a modifier would mix them up.
             Key(w, Qt::Key_1, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
             Key(w, Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier);
             Key(w, Qt::Key_End, Qt::ControlModifier);
             Key(w, Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);
             Key(w, Qt::Key_1, Qt::ControlModifier);
             Type(w->seEditor, U("м"));
             Key(w, Qt::Key_Comma, Qt::AltModifier);
         }},
    };
    int n = 0;
    for (const auto& seq : sequences) {
        for (const TDocKind& kind : kDocKinds) {
            // Recorded in a document of the other encoding and line breaks.
            const TDocKind& other = kDocKinds[3 - (&kind - kDocKinds)];
            const QString where = QStringLiteral("%1, played in %2").arg(QLatin1String(seq.name), QLatin1String(kind.Name));
            Prepare(recorded, other);
            // Eight sequences in four kinds of document make 32 recordings, m1 to m32. A name used
            // twice would bring up the overwrite question, and the test expects no message at all.
            Record(recorded, QStringLiteral("m%1").arg(++n), seq.steps);
            ASSERT_FALSE(rec->Recording()) << where.toStdString();
            Prepare(byHand, kind);
            // The same function as was recorded, now run without the recorder. Its result is the
            // reference for the playback that follows.
            seq.steps(byHand);
            Prepare(played, kind);
            Key(played, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
            TSynEdit* e = played->seEditor;
            EXPECT_EQ(e->Text().toStdString(), byHand->seEditor->Text().toStdString())
                << where.toStdString() << "\n" << rec->Text().toStdString();
            EXPECT_EQ(Caret(played), Caret(byHand)) << where.toStdString();
            // The bytes as saved: the document's own line breaks only, and
            // whole characters of its code page.
            const QByteArray bytes = e->Utf8Bytes();
            const qsizetype pairs = bytes.count("\r\n");
            // For LF documents no CR may appear. For CR LF documents every CR and LF must belong
            // to a pair: "a\r\nb\n" has one pair but one CR and two LFs, and 3 is not 2, so a lone
            // break is found.
            EXPECT_EQ(kind.LineBreak == "\n" ? bytes.count('\r') : bytes.count('\n') + bytes.count('\r'),
                      kind.LineBreak == "\n" ? 0 : 2 * pairs)
                << where.toStdString();
            if (kind.Encoding == TTextEncoding::Cp1251) {
                // EncodeCp1251 reports through this argument a character it has no code for. It
                // stays at -1 when the whole text fits, and a letter torn into stray bytes would
                // not.
                qsizetype bad = -1;
                EncodeCp1251(e->Text(), &bad);
                EXPECT_EQ(bad, -1) << where.toStdString();
            }
        }
    }
    // The text after << is evaluated only when the expectation fails, that is, when there is a
    // message. front() is thus not called on an empty list.
    EXPECT_TRUE(messages_.shown().empty()) << messages_.shown().front().text.toStdString();
}

// Checks that a jump is stored by line and column, which mean the same in any encoding, and that a
// jump given as a byte offset is moved to the start of the letter it falls into.
TEST_F(MacroPlaybackTest, RecordedJumpsAreLinesAndColumnsAndNeverSplitALetter)
{
    TfmEditor* w = StartWithDoc();
    ASSERT_NE(w, nullptr);
    TMacroRecorder* rec = MacroRecorderOf(main_.get());
    Prepare(w, kDocKinds[1]);
    // The program moves the caret (as its search and explorer do): kept
    // as line 2, column 4, however many bytes lie before it.
    Record(w, QStringLiteral("jump"), [&](TfmEditor* d) {
        d->seEditor->SetCaretXY(4, 2);
        Type(d->seEditor, U("Ж"));
    });
    EXPECT_TRUE(rec->Text().contains(QStringLiteral("Caret\\092\\094"))) << rec->Text().toStdString();
    TfmEditor* other = NewDoc();
    other->seEditor->SetEncoding(TTextEncoding::Utf8);
    other->seEditor->SetText(U("ёёёёё\nжжжжж\n"));
    Focus(other);
    QTest::keyClick(other->seEditor, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(other->seEditor->Text(), U("ёёёёё\nжжжЖжж\n"));
    // An old macro's byte offset inside a letter plays on the letter's start.
    ASSERT_TRUE(rec->SetText(QStringLiteral("2025 3 0 2170 0 1 x")));
    other->seEditor->SetText(U("ёёё"));
    rec->Play(other->seEditor);
    // Each "ё" takes two bytes, so offset 3 is the middle of the second one. It is moved back to
    // offset 2, and "x" lands between the first letter and the second.
    EXPECT_EQ(other->seEditor->Text(), U("ёxёё"));
}

// A change that the macro cannot repeat happens between typed letters and is then undone. The
// recording has to mention it to the user and to leave out the undo that belongs to it.
TEST_F(MacroPlaybackTest, AStepThatCannotBePlayedIsToldAndItsUndoIsNotRecorded)
{
    TfmEditor* w = StartWithDoc();
    ASSERT_NE(w, nullptr);
    TMacroRecorder* rec = MacroRecorderOf(main_.get());
    Prepare(w, kDocKinds[0]);
    Record(w, QStringLiteral("drop"), [&](TfmEditor* d) {
        Type(d->seEditor, U("ab"));
        QApplication::processEvents();
        // An insertion no entry repeats (a tool's own change, unrecorded).
        rec->Unrecorded([d] {
            // An empty target from 0 to 0 makes the replacement a plain insertion of one byte at
            // the start of the text, made without any typing.
            d->seEditor->SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, 0L, 0L);
            d->seEditor->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, 1UL, "Q");
        });
        QApplication::processEvents();
        // Told on the status line: a box would take the next key.
        EXPECT_TRUE(main_->StatusPanels[1]->text().contains(U("не записано")));
        Key(d, Qt::Key_Z, Qt::ControlModifier); // undoes the "Q": not recorded
        Type(d->seEditor, U("c"));
    });
    EXPECT_TRUE(messages_.shown().empty());
    // Played elsewhere, there is no "Q" to take back. A recorded undo would remove the typed "ab"
    // instead and leave just "c".
    EXPECT_FALSE(rec->Text().contains(UndoMacroEntry())) << rec->Text().toStdString();
    TfmEditor* other = NewDoc();
    other->seEditor->SetEncoding(TTextEncoding::Utf8);
    Focus(other);
    QTest::keyClick(other->seEditor, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(other->seEditor->Text(), U("abc"));
}

TEST_F(MacroPlaybackTest, AFileThatIsNoMacroIsRefusedShownAsItIsAndNeverWrittenUnderAnotherName)
{
    TfmEditor* w = StartWithDoc();
    ASSERT_NE(w, nullptr);
    TMacroRecorder* rec = MacroRecorderOf(main_.get());
    QDir().mkpath(MacrosDir());
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(MacroFile(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write("crash", "2182 1 0");
    // The length is given because a literal ends at its first zero byte, which here is the very
    // first. Three bytes, a blank and four digits make 8, the size checked again at the end.
    write("binary", QByteArray("\x00\xff\x10 2170", 8));
    write("good", "2170 0 1 g");
    ASSERT_TRUE(rec->SetText(QStringLiteral("2170 0 1 z")));
    rec->MacroName = QStringLiteral("unsaved");
    EXPECT_TRUE(RunWithDialog<TfmMacros>("dxChooseMacro", [&](TfmMacros* d) {
        // The current macro has no file: its name is shown all the same.
        EXPECT_EQ(d->peMacros->currentIndex(), -1);
        EXPECT_EQ(d->peMacros->placeholderText(), QStringLiteral("unsaved"));
        d->peMacros->setCurrentIndex(d->peMacros->findText(QStringLiteral("crash")));
        ASSERT_FALSE(messages_.shown().empty());
        EXPECT_EQ(messages_.shown().back().kind, MsgKind::Warning);
        EXPECT_EQ(d->seEditMacro->toPlainText(), QStringLiteral("2182 1 0"));
        // Choosing a broken file shows its text but leaves the recorder's macro and name alone. If
        // the name alone had changed, the next save would write the old macro into the broken
        // file.
        EXPECT_EQ(rec->Text(), QStringLiteral("2170 0 1 z"));
        EXPECT_EQ(rec->MacroName, QStringLiteral("unsaved"));
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        EXPECT_EQ(messages_.shown().back().text, U("Не удается изменить макрос!"));
        d->peMacros->setCurrentIndex(d->peMacros->findText(QStringLiteral("binary")));
        // Bytes that are no text are not displayed. The file must survive the OK that follows with
        // its 8 bytes, and not be replaced by the empty edit.
        EXPECT_TRUE(d->seEditMacro->toPlainText().isEmpty());
        QTest::mouseClick(d->btOK, Qt::LeftButton);
    }));
    EXPECT_EQ(Read(MacroFile(QStringLiteral("crash"))), QByteArray("2182 1 0"));
    EXPECT_EQ(Read(MacroFile(QStringLiteral("binary"))).size(), 8);
    // Playing after all that plays the macro that was current.
    w->seEditor->SetText(QString());
    Focus(w);
    QTest::keyClick(w->seEditor, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w->seEditor->Text(), QStringLiteral("z"));
}

// The choice in the macros dialog would replace the macro being recorded, so it asks first. Cancel
// and then OK are tried within one recording, with typing in between.
TEST_F(MacroPlaybackTest, ChoosingAnotherMacroWhileRecordingAsksAndKeepsTheRecording)
{
    TfmEditor* w = StartWithDoc();
    ASSERT_NE(w, nullptr);
    TMacroRecorder* rec = MacroRecorderOf(main_.get());
    PlantMacro(QStringLiteral("other"), "2170 0 1 o");
    EXPECT_TRUE(KeyWithDialog<TfmNewMacro>(w->seEditor, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier,
                                           [&](TfmNewMacro* d) { NameMacro(d, QStringLiteral("live")); }));
    Focus(w);
    Type(w->seEditor, QStringLiteral("ab"));
    ASSERT_TRUE(rec->Recording());
    // Cancel: the recording goes on, the choice goes back.
    messages_.QueueAnswers({MsgAnswer::Cancel});
    EXPECT_TRUE(RunWithDialog<TfmMacros>("dxChooseMacro", [&](TfmMacros* d) {
        d->peMacros->setCurrentIndex(d->peMacros->findText(QStringLiteral("other")));
        EXPECT_EQ(messages_.shown().back().kind, MsgKind::Confirmation);
        // The choice falls back to "none", because the macro being recorded has no file yet and so
        // no row in the list.
        EXPECT_EQ(d->peMacros->currentIndex(), -1);
        QTest::mouseClick(d->btClose, Qt::LeftButton);
    }));
    EXPECT_TRUE(rec->Recording());
    Focus(w);
    Type(w->seEditor, QStringLiteral("c"));
    // OK: the recording is stopped and stored, then the choice loads.
    messages_.QueueAnswers({MsgAnswer::Ok});
    EXPECT_TRUE(RunWithDialog<TfmMacros>("dxChooseMacro", [&](TfmMacros* d) {
        d->peMacros->setCurrentIndex(d->peMacros->findText(QStringLiteral("other")));
        QTest::mouseClick(d->btOK, Qt::LeftButton);
    }));
    EXPECT_FALSE(rec->Recording());
    EXPECT_EQ(rec->MacroName, QStringLiteral("other"));
    // The "c" typed after the cancelled choice is in the file, so the recording really went on.
    // The letters are joined into one entry, in which 3 is the length of the text "abc".
    EXPECT_EQ(Read(MacroFile(QStringLiteral("live"))), QByteArray("2170 0 3 abc"));
}

// "Новый по шаблону" while recording: played, the macro opens a new document
// from the same template and goes on typing there, as it was recorded.
TEST_F(MacroPlaybackTest, ANewDocumentFromATemplateIsOpenedAgainWhenPlayed)
{
    TfmEditor* w = StartWithDoc();
    ASSERT_NE(w, nullptr);
    TMacroRecorder* rec = MacroRecorderOf(main_.get());
    const QString file = QDir(DataDir()).filePath(QStringLiteral("page.html"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<p>[DATE]</p>\n");
    }
    SaveTemplate(U("Страница"), file);
    // The "b" comes first because a new document from the template starts with the caret at its
    // beginning. The [DATE] mark is expected to be filled in with the current day.
    const QString expectedDoc =
        QStringLiteral("b<p>%1</p>\n").arg(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    // Chosen from "Файл > Новый по шаблону" with the mouse, as a user does.
    auto chooseTemplate = [&] {
        QMenu* menu = main_->Menus.dxNewWithTemplate;
        menu->popup(QPoint(10, 10));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QAction* item = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == U("Страница"))
                item = a;
        ASSERT_NE(item, nullptr);
        // The item is clicked at its place on the screen and not triggered in code, so the choice
        // passes through the menu's own mouse handling, as it does for a user during a recording.
        const QPoint at = menu->actionGeometry(item).center();
        QTest::mouseMove(menu, at);
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
    };
    // Declared outside the steps, because the document they open is examined after the recording
    // has ended.
    TfmEditor* byHand = nullptr;
    Record(w, QStringLiteral("tpl"), [&](TfmEditor* d) {
        Type(d->seEditor, QStringLiteral("a"));
        chooseTemplate();
        byHand = main_->ActiveDocWindow();
        ASSERT_NE(byHand, d);
        Focus(byHand);
        Type(byHand->seEditor, QStringLiteral("b"));
    });
    EXPECT_FALSE(rec->Recording());
    EXPECT_TRUE(messages_.shown().empty());
    ASSERT_NE(byHand, nullptr);
    EXPECT_EQ(byHand->seEditor->Text(), expectedDoc);
    EXPECT_EQ(w->seEditor->Text(), QStringLiteral("a"));
    // The macro stores the command and the template's title, not the text it produced. That is why
    // the playback can fill in the template afresh.
    EXPECT_TRUE(Read(MacroFile(QStringLiteral("tpl"))).contains("dxNewWithTemplate"));

    // Played in another document: "a" there, then a new document from the
    // template with "b" typed into it.
    TfmEditor* other = NewDoc();
    const int docs = main_->DocWindows().size();
    QTest::keyClick(other->seEditor, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    // Exactly one document more: the playback opens the template once and sends the rest of the
    // typing there, while the "a" before it stays in the document where the playback began.
    EXPECT_EQ(main_->DocWindows().size(), docs + 1);
    EXPECT_EQ(other->seEditor->Text(), QStringLiteral("a"));
    TfmEditor* played = main_->ActiveDocWindow();
    ASSERT_NE(played, other);
    EXPECT_EQ(played->seEditor->Text(), expectedDoc);
    EXPECT_TRUE(messages_.shown().empty());

    // A template gone since: told, and the rest is not typed anywhere else.
    ASSERT_TRUE(rec->SetText(FormatMacro({MacroCommandEntry(QStringLiteral("dxNewWithTemplate"), MacroTitleArgs(U("Нет такого"))),
                                          {QsciScintillaBase::SCI_REPLACESEL, 0, "x"}})));
    other->seEditor->SetText(QString());
    const int before = main_->DocWindows().size();
    rec->Play(other->seEditor);
    EXPECT_EQ(main_->DocWindows().size(), before);
    // The entry after the failed command would type "x". It was meant for the new document, so
    // without that document the rest of the macro is dropped and nothing is typed here.
    EXPECT_EQ(other->seEditor->Text(), QString());
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown().back().kind, MsgKind::Warning);

    // A hand-written macro asking for endless documents opens a bounded
    // number of them and says so once.
    TMacro many;
    // 200 requests are far above the 60 new documents accepted below, so a playback without a
    // limit could not pass.
    for (int i = 0; i < 200; ++i)
        many << MacroCommandEntry(QStringLiteral("dxNewWithTemplate"), MacroTitleArgs(U("Страница")));
    ASSERT_TRUE(rec->SetText(FormatMacro(many)));
    const int start = main_->DocWindows().size();
    rec->Play(other->seEditor);
    EXPECT_GT(main_->DocWindows().size(), start);
    EXPECT_LE(main_->DocWindows().size(), start + 60);
    // One message is the missing template from before and the other the limit. A message for every
    // refused entry would give well over a hundred.
    EXPECT_EQ(messages_.shown().size(), 2u);
}

// A recording that caught nothing (the keys went to the preview page or a
// dialog) is told at the stop and writes no empty file over the macro of
// that name.
TEST_F(EditingStoresTest, StoppingARecordingThatCaughtNothingSaysSoAndKeepsTheFile)
{
    TfmEditor* w = StartWithDoc();
    ASSERT_NE(w, nullptr);
    TMacroRecorder* rec = MacroRecorderOf(main_.get());
    PlantMacro(QStringLiteral("old"), "2170 0 1 o");
    messages_.QueueAnswers({MsgAnswer::Ok}); // overwrite "old"
    EXPECT_TRUE(KeyWithDialog<TfmNewMacro>(w->seEditor, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier,
                                           [&](TfmNewMacro* d) { NameMacro(d, QStringLiteral("old")); }));
    ASSERT_TRUE(rec->Recording());
    Focus(w);
    QTest::keyClick(w->seEditor, Qt::Key_Escape);
    EXPECT_FALSE(rec->Recording());
    // The first message is the overwrite question asked when the name was given, the second the
    // warning at the stop.
    ASSERT_EQ(messages_.shown().size(), 2u);
    EXPECT_EQ(messages_.shown().back().kind, MsgKind::Warning);
    EXPECT_TRUE(messages_.shown().back().text.contains(QStringLiteral("\"old\"")));
    // Agreeing to overwrite does not touch the file yet. It is written at the stop, and with
    // nothing recorded that step is left out, so the old macro is still there.
    EXPECT_EQ(Read(MacroFile(QStringLiteral("old"))), QByteArray("2170 0 1 o"));
}
