// Values at and past every limit given to the tools through the real
// program: the go-to dialog's fields, macro texts and files, selection
// modes, text tools on mixed line breaks and the clipboard history.
#include <gtest/gtest.h>

#include "app/document/DocumentWindow.h"
#include "app/mainwindow/MainWindow.h"
#include "app/tools/MacroCommands.h"
#include "app/tools/MacroDialogs.h"
#include "app/tools/MacroRecorder.h"
#include "app/tools/TextToolDialogs.h"
#include "core/DocumentFile.h"
#include "core/Routines.h"
#include "core/SafeFileDialog.h"
#include "core/Stores.h"
#include "core/editor/SynEdit.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/TestEnv.h"
#include "tools/ClipboardHistory.h"
#include "tools/GoToLine.h"
#include "tools/Macros.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <climits>

using namespace zkl;

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

class ToolLimitsTest : public zkl::test::MainWindowFixture {
protected:
    TfmEditor* StartWith(const QByteArray& bytes)
    {
        MarkCurrentVersion();
        Start(WriteFile(QStringLiteral("doc.txt"), bytes));
        EXPECT_TRUE(ShowActive());
        TfmEditor* w = main_->ActiveDocWindow();
        EXPECT_NE(w, nullptr);
        if (w)
            Focus(w);
        return w;
    }
    void Focus(TfmEditor* w)
    {
        main_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(main_.get()));
        w->seEditor->setFocus();
        QApplication::processEvents();
    }
    template <class Dialog>
    bool KeyWithDialog(QWidget* target, Qt::Key key, Qt::KeyboardModifiers mods, std::function<void(Dialog*)> drive)
    {
        main_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(main_.get()));
        target->setFocus();
        return WithModal<Dialog>([&] { QTest::keyClick(target, key, mods); }, drive);
    }
    static void TypeInto(QLineEdit* edit, const QString& text)
    {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    QString MacroFile(const QString& name) const { return QDir(MacrosDir()).filePath(name + QStringLiteral(".mcr")); }
    void PlantMacro(const QString& name, const QByteArray& bytes) const
    {
        QDir().mkpath(MacrosDir());
        QFile f(MacroFile(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    // The caret's column as the status bar's "X=" shows it.
    int StatusColumn() const
    {
        const QString t = main_->StatusPanelText(3);
        const qsizetype x = t.indexOf(QStringLiteral("X=")), end = t.indexOf(u';');
        return x < 0 ? -1 : t.mid(x + 2, end - x - 2).toInt();
    }
    zkl::test::MessageRecorder messages_;
};

} // namespace

// Crash: a column far past the line's end (the editing component aborts at
// 800,000 columns of virtual space). Every row is typed into the dialog
// opened by Alt+G; the program lives on and the next key lands at the caret.
// A column inside a character of two UTF-16 units goes before it.
TEST_F(ToolLimitsTest, GoToTakesAnyValueItsFieldsHoldAndTheNextKeyLandsAtTheCaret)
{
    TfmEditor* w = StartWith("abc\nsecond line\nlast\n\xd1\x8f\xf0\x9f\x98\x80" "b");
    ASSERT_NE(w, nullptr);
    TSynEdit* e = w->seEditor;
    const int past = TSynEdit::kMaxPastLineEnd;
    const QString digits(5000, u'9');
    struct Row {
        QString line, column;
        int wantY, wantX; // where the caret goes; 0: it stays
    };
    const Row rows[] = {
        {"1", "800020", 1, 3 + past + 1},
        {"1", "2147483647", 1, 3 + past + 1},
        {"2", "100012", 2, 11 + past + 1},
        {"3", "5", 3, 5},
        {"4", "3", 4, 2},
        {"4", "4", 4, 4},
        {"2147483647", "2", 4, 2},
        {"1", "-5", 0, 0},
        {"1", "2147483648", 0, 0},
        {"1", digits, 0, 0},
        {digits, "1", 0, 0},
        {"-2147483648", "1", 0, 0},
        {"0", "800020", 0, 0},
        {"1", "1e9", 0, 0},
    };
    for (const Row& r : rows) {
        const std::string what = (r.line.left(12) + QStringLiteral(" / ") + r.column.left(12)).toStdString();
        e->SetCaretXY(2, 2);
        const int y0 = e->CaretY(), x0 = e->CaretX();
        EXPECT_TRUE(KeyWithDialog<TfmGoTo>(e, Qt::Key_G, Qt::AltModifier, [&](TfmGoTo* d) {
            TypeInto(d->peLine->lineEdit(), r.line);
            TypeInto(d->peCol->lineEdit(), r.column);
            QTest::keyClick(d->peCol->lineEdit(), Qt::Key_Return);
        })) << what;
        Focus(w);
        EXPECT_EQ(e->CaretY(), r.wantY ? r.wantY : y0) << what;
        EXPECT_EQ(e->CaretX(), r.wantX ? r.wantX : x0) << what;
        EXPECT_EQ(StatusColumn(), e->CaretX()) << what;
    }
    // The next key lands at the caret: the blanks up to it come first.
    KeyWithDialog<TfmGoTo>(e, Qt::Key_G, Qt::AltModifier, [&](TfmGoTo* d) {
        TypeInto(d->peLine->lineEdit(), QStringLiteral("1"));
        TypeInto(d->peCol->lineEdit(), QStringLiteral("800020"));
        QTest::keyClick(d->peCol->lineEdit(), Qt::Key_Return);
    });
    Focus(w);
    QTest::keyClick(e, Qt::Key_Z);
    EXPECT_EQ(e->LineText(1).size(), 3 + past + 1);
    EXPECT_TRUE(e->LineText(1).endsWith(u'z'));
    EXPECT_EQ(e->LineText(1).trimmed(), QStringLiteral("abc") + QString(past, u' ') + u'z');
    // The absolute position's spin box takes no more than it can hold.
    KeyWithDialog<TfmGoTo>(e, Qt::Key_G, Qt::AltModifier, [&](TfmGoTo* d) {
        d->seAbsPos->setFocus();
        d->seAbsPos->selectAll();
        QTest::keyClicks(d->seAbsPos, QStringLiteral("99999999999999"));
        EXPECT_LE(d->seAbsPos->value(), INT_MAX);
        QTest::keyClick(d->seAbsPos, Qt::Key_Return);
    });
    Focus(w);
    EXPECT_GE(e->CaretY(), 1);
    ForgetChanges();
}

// Crash through a macro: a caret move to any column a macro text can name,
// and other numbers at and past their limits, each given in «Выбор макроса»
// with «Изменить» and played with Shift+Ctrl+P.
TEST_F(ToolLimitsTest, MacroTextsWithNumbersPastEveryLimitAreRefusedOrPlayedSafely)
{
    TfmEditor* w = StartWith("abc\nsecond\n");
    ASSERT_NE(w, nullptr);
    TSynEdit* e = w->seEditor;
    PlantMacro(QStringLiteral("m"), "2170 0 1 a");
    const QString caret = FormatMacro({MacroCommandEntry(QStringLiteral("Caret"), {1, INT_MAX})});
    const QString caretLine = FormatMacro({MacroCommandEntry(QStringLiteral("Caret"), {INT_MAX, INT_MAX})});
    const QString rows[] = {
        caret,
        caretLine,
        FormatMacro({MacroCommandEntry(QStringLiteral("Caret"), {1, 4294967296LL})}),
        FormatMacro({MacroCommandEntry(QStringLiteral("Caret"), {-1, -2147483648LL})}),
        FormatMacro({MacroCommandEntry(QStringLiteral("dxGo"), {1, INT_MAX, 0})}),
        FormatMacro({MacroCommandEntry(QStringLiteral("dxGo"), {1, 800020, INT_MAX})}),
        QStringLiteral("2170 0 4294967296 a"),
        QStringLiteral("2170 99999999999999999999 1 a"),
        QStringLiteral("2024 4294967295 0"),
        QStringLiteral("2025 18446744073709551615 0"),
        QStringLiteral("2170 0 1 ") + QString(70000, u'b'),
    };
    for (const QString& text : rows) {
        const std::string what = text.left(60).toStdString();
        const QByteArray before = Read(MacroFile(QStringLiteral("m")));
        const size_t told = messages_.shown().size();
        EXPECT_TRUE(RunWithDialog<TfmMacros>("dxChooseMacro", [&](TfmMacros* d) {
            d->peMacros->setCurrentIndex(d->peMacros->findText(QStringLiteral("m")));
            d->seEditMacro->selectAll();
            QTest::keyClick(d->seEditMacro, Qt::Key_Delete);
            d->seEditMacro->insertPlainText(text); // a paste: the user's own text
            QTest::mouseClick(d->Button1, Qt::LeftButton);
            QTest::mouseClick(d->btOK, Qt::LeftButton);
        })) << what;
        ASSERT_GT(messages_.shown().size(), told) << what;
        const QString said = messages_.shown().back().text;
        if (said == U("Макрос был изменен!"))
            EXPECT_EQ(Read(MacroFile(QStringLiteral("m"))), NormalizeMacroText(text).toLatin1()) << what;
        else
            EXPECT_EQ(Read(MacroFile(QStringLiteral("m"))), before) << what;
        Focus(w);
        e->SetCaretXY(1, 1);
        QTest::keyClick(e, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        Focus(w);
        // Alive, and the caret no further than the bound past its line.
        EXPECT_LE(e->CaretX(), e->LineText(e->CaretY()).size() + TSynEdit::kMaxPastLineEnd + 1) << what;
        EXPECT_GE(e->CaretY(), 1) << what;
    }
    ForgetChanges();
}

// A macro file of another code page, chosen and «Изменить» without typing:
// the file was wiped to 0 bytes and «Макрос был изменен!» was said.
TEST_F(ToolLimitsTest, ChangeOnAMacroFileThatIsNoUtf8TextNeitherWipesItNorSaysItChanged)
{
    TfmEditor* w = StartWith("x");
    ASSERT_NE(w, nullptr);
    const QByteArray cp1251 = "2170 0 4 \xF2\xE5\xF1\xF2"; // "тест" in Windows-1251
    const QByteArray latin = "2170 0 2 \xE9\xE9 2170 0 1 z";
    for (const QByteArray& bytes : {cp1251, latin}) {
        PlantMacro(QStringLiteral("foreign"), bytes);
        EXPECT_TRUE(RunWithDialog<TfmMacros>("dxChooseMacro", [&](TfmMacros* d) {
            d->peMacros->setCurrentIndex(d->peMacros->findText(QStringLiteral("foreign")));
            QTest::mouseClick(d->Button1, Qt::LeftButton);
            ASSERT_FALSE(messages_.shown().empty());
            EXPECT_NE(messages_.shown().back().text, U("Макрос был изменен!"));
            EXPECT_EQ(messages_.shown().back().kind, MsgKind::Warning);
            QTest::mouseClick(d->btClose, Qt::LeftButton);
        }));
        EXPECT_EQ(Read(MacroFile(QStringLiteral("foreign"))), bytes);
    }
    // A text the user typed in its place is theirs to write.
    EXPECT_TRUE(RunWithDialog<TfmMacros>("dxChooseMacro", [&](TfmMacros* d) {
        d->peMacros->setCurrentIndex(d->peMacros->findText(QStringLiteral("foreign")));
        QTest::keyClicks(d->seEditMacro, QStringLiteral("2170 0 1 q"));
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        EXPECT_EQ(messages_.shown().back().text, U("Макрос был изменен!"));
        QTest::mouseClick(d->btClose, Qt::LeftButton);
    }));
    EXPECT_EQ(Read(MacroFile(QStringLiteral("foreign"))), QByteArray("2170 0 1 q"));
}

// Freeze: a megabyte macro laid out in the dialog at every opening, and
// played for seconds with no stop.
TEST_F(ToolLimitsTest, AMegabyteMacroOpensAtOnceIsNeverWrittenCutAndItsLongPlayStops)
{
    TfmEditor* w = StartWith("");
    ASSERT_NE(w, nullptr);
    const QByteArray big = "2170 0 1048576 " + QByteArray(1048576, 'a');
    PlantMacro(QStringLiteral("big"), big);
    for (int opening = 0; opening < 2; ++opening) {
        QElapsedTimer shown;
        shown.start();
        EXPECT_TRUE(RunWithDialog<TfmMacros>("dxChooseMacro", [&](TfmMacros* d) {
            if (opening == 0)
                d->peMacros->setCurrentIndex(d->peMacros->findText(QStringLiteral("big")));
            EXPECT_LT(d->seEditMacro->toPlainText().size(), 100000);
            auto* note = d->findChild<QLabel*>(QStringLiteral("lbNote"));
            ASSERT_NE(note, nullptr);
            EXPECT_TRUE(note->isVisible());
            EXPECT_TRUE(note->text().contains(U("показано только его начало")));
            // Nothing the user did not see is written back.
            QTest::mouseClick(d->Button1, Qt::LeftButton);
            EXPECT_EQ(messages_.shown().back().kind, MsgKind::Warning);
            QTest::mouseClick(d->btOK, Qt::LeftButton);
        }));
        EXPECT_EQ(Read(MacroFile(QStringLiteral("big"))), big);
    }
    // Played whole, as typed, the line broken where a key on it would
    // take too long.
    Focus(w);
    QTest::keyClick(w->seEditor, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    const QByteArray played = w->seEditor->Utf8Bytes();
    EXPECT_LE(LongestLine(played), w->seEditor->MaxLine());
    EXPECT_EQ(QByteArray(played).replace('\n', QByteArray()), QByteArray(1048576, 'a'));
    // A play of many steps shows its progress and stops at «Отмена».
    QByteArray many;
    for (int i = 0; i < 400000; ++i)
        many += "2170 0 1 b 2306 0 0 ";
    PlantMacro(QStringLiteral("many"), many);
    RunWithDialog<TfmMacros>("dxChooseMacro", [&](TfmMacros* d) {
        d->peMacros->setCurrentIndex(d->peMacros->findText(QStringLiteral("many")));
        QTest::mouseClick(d->btOK, Qt::LeftButton);
    });
    Focus(w);
    w->seEditor->SetText(QString());
    bool stopped = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* p = top->findChild<QProgressDialog*>(QStringLiteral("fmMacroPlayWait"));
                p && p->isVisible() && !stopped) {
                stopped = true;
                p->cancel();
            }
    });
    poll.start();
    QTest::keyClick(w->seEditor, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    poll.stop();
    EXPECT_TRUE(stopped);
    EXPECT_GT(w->seEditor->TextLength(), 0);
    EXPECT_LT(w->seEditor->TextLength(), 400000);
    // The keys go to the document again.
    Focus(w);
    QTest::keyClick(w->seEditor, Qt::Key_End, Qt::ControlModifier);
    const int before = w->seEditor->TextLength();
    QTest::keyClick(w->seEditor, Qt::Key_Q);
    EXPECT_EQ(w->seEditor->TextLength(), before + 1);
    ForgetChanges();
}

// «Обычное выделение» left the editor's "moves extend the selection" mode
// on, and a click that ended a column mode left «Выделение столбцов» in the
// status bar.
TEST_F(ToolLimitsTest, SelectionModesDrivenByMenuKeysAndClicksShowWhatTheEditorDoes)
{
    TfmEditor* w = StartWith("line one\nline two\nline three\n");
    ASSERT_NE(w, nullptr);
    TSynEdit* e = w->seEditor;
    struct Row {
        const char* command;
        bool arrowsSelect; // plain arrows extend the selection in this mode
        const char* status;
    };
    const Row rows[] = {
        {"dxSelNormal", false, ""},
        {"dxSelColumn", true, "Выделение столбцов"},
        {"dxSelNormal", false, ""},
        {"dxSelLine", true, "Выделение строк"},
        {"dxSelNormal", false, ""},
        {"dxSelNormal", false, ""},
    };
    for (const Row& r : rows) {
        e->SetCaretXY(1, 1);
        main_->FindCommand(QString::fromLatin1(r.command))->trigger();
        Focus(w);
        EXPECT_EQ(main_->StatusPanelText(6), U(r.status)) << r.command;
        for (Qt::Key k : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Down})
            QTest::keyClick(e, k);
        EXPECT_EQ(e->SelLength() > 0, r.arrowsSelect) << r.command;
        EXPECT_EQ(e->CaretY(), 2) << r.command;
        if (!r.arrowsSelect) {
            QTest::keyClick(e, Qt::Key_Z);
            EXPECT_EQ(e->LineText(2), QStringLiteral("lizne two")) << r.command;
            QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
        }
    }
    // A click ends the column mode in the editor, and so in the status bar.
    main_->FindCommand(QStringLiteral("dxSelColumn"))->trigger();
    Focus(w);
    EXPECT_EQ(main_->StatusPanelText(6), U("Выделение столбцов"));
    const QPoint at(e->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, 3L),
                    e->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, 3L) + 2);
    QTest::mouseClick(e->viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
    EXPECT_EQ(e->SelectionMode(), TSelectionMode::Normal);
    EXPECT_EQ(main_->StatusPanelText(6), QString());
    QTest::keyClick(e, Qt::Key_Right);
    EXPECT_EQ(e->SelLength(), 0);
    ForgetChanges();
}

// A text tool made every line break of a selection the document's.
TEST_F(ToolLimitsTest, CaseChangeOverMixedLineBreaksKeepsEachLinesBreakOnDisk)
{
    const QByteArray bytes = "abc\rdef\nghi\r\njkl\nmn\r\r\nop\n";
    TfmEditor* w = StartWith(bytes);
    ASSERT_NE(w, nullptr);
    QTest::keyClick(w->seEditor, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(RunWithDialog<TfmChangeCase>("dxChangeTextCase", [](TfmChangeCase* d) {
        QTest::mouseClick(d->findChild<QRadioButton*>(QStringLiteral("rbUpper")), Qt::LeftButton, {}, QPoint(6, 6));
        QTest::mouseClick(d->btOk, Qt::LeftButton);
    }));
    Focus(w);
    QTest::keyClick(w->seEditor, Qt::Key_S, Qt::ControlModifier);
    // The judge: the same bytes through tr, which knows nothing of lines.
    QProcess tr;
    tr.start(QStringLiteral("tr"), {QStringLiteral("a-z"), QStringLiteral("A-Z")});
    ASSERT_TRUE(tr.waitForStarted());
    tr.write(bytes);
    tr.closeWriteChannel();
    ASSERT_TRUE(tr.waitForFinished());
    EXPECT_EQ(Read(docs_.filePath(QStringLiteral("doc.txt"))), tr.readAllStandardOutput());
}

// A double click on a history entry inserted it twice.
TEST_F(ToolLimitsTest, OneClickOrOneDoubleClickOnAHistoryEntryInsertsItOnce)
{
    TfmEditor* w = StartWith("");
    ASSERT_NE(w, nullptr);
    auto* list = main_->findChild<TClipboardHistory*>(QStringLiteral("lbClipboards"));
    ASSERT_NE(list, nullptr);
    main_->ShowDockPanel(main_->dpClipboards, 1);
    list->Capture(QStringLiteral("piece"), true, false);
    ASSERT_EQ(list->count(), 1);
    const QPoint at = list->visualItemRect(list->item(0)).center();
    // What a window system delivers for a double click: press, release,
    // press, the double click, release.
    const QEvent::Type gesture[] = {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonPress,
                                    QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease};
    for (QEvent::Type type : gesture) {
        QMouseEvent event(type, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &event);
    }
    QApplication::processEvents();
    EXPECT_EQ(w->seEditor->Text(), QStringLiteral("piece"));
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(w->seEditor->Text(), QStringLiteral("piecepiece"));
    list->setCurrentRow(0);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(w->seEditor->Text(), QStringLiteral("piecepiecepiece"));
    ForgetChanges();
}

// Typing "/proc/" into «Открыть файл...» (Ctrl+O) blocked the program for
// good reading /proc/kmsg (as root): the dialog tells types by name only.
TEST_F(ToolLimitsTest, OpenDialogTakesProcTypedIntoItsNameBoxAndTheKeysGoBackToTheDocument)
{
    TfmEditor* w = StartWith("x");
    ASSERT_NE(w, nullptr);
    QFileDialog reference;
    KeepFileDialogFromReadingFiles(reference);
    EXPECT_TRUE(KeyWithDialog<QFileDialog>(w->seEditor, Qt::Key_O, Qt::ControlModifier, [&](QFileDialog* d) {
        EXPECT_EQ(d->iconProvider(), reference.iconProvider());
        auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        QTest::keyClicks(name, QStringLiteral("/proc/"));
        QTest::qWait(300);
        QTest::keyClicks(name, QStringLiteral("km"));
        QTest::qWait(300);
        d->reject();
    }));
    Focus(w);
    QTest::keyClick(w->seEditor, Qt::Key_End);
    QTest::keyClick(w->seEditor, Qt::Key_Y);
    EXPECT_EQ(w->seEditor->Text(), QStringLiteral("xy"));
    ForgetChanges();
}
