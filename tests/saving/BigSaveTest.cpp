// Saving a big document: the text read a slice at a time (edits made
// meanwhile followed), the bytes made from its pieces, and Ctrl+S and the
// close-with-save of a document big enough to be written off the window's
// thread.
#include <gtest/gtest.h>

#include "core/editor/TextSnapshot.h"
#include "platform/CodePage.h"
#include "platform/MessageBox.h"
#include "tests/saving/SavingFixture.h"

#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <unistd.h>

using namespace zkl;
using zkl::test::MessageRecorder;
using zkl::test::ReadBytes;

namespace {

QByteArray Joined(const TTextPieces& pieces)
{
    QByteArray all;
    for (const QByteArray& p : pieces)
        all += p;
    return all;
}

// The independent judge of the code page: iconv.
QByteArray Iconv(const QByteArray& utf8, const char* to)
{
    QProcess p;
    p.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"),
                                      QString::fromLatin1(to)});
    p.write(utf8);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

// Some megabytes of Russian markup, CR LF, after two blank lines.
QByteArray BigUtf8Page(int lines)
{
    QByteArray text = "\r\n\r\n";
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("<tr><td>Строка %1 таблицы — цена 5 €</td></tr>\r\n").arg(i).toUtf8();
    return text;
}

} // namespace

TEST(SaveText, PiecesGiveTheBytesOfTheWholeTextWhereverItIsCut)
{
    const TTextFormat crlf{TTextEncoding::Cp1251, false, "\r\n"};
    const TTextFormat utf8Bom{TTextEncoding::Utf8, true, "\n"};
    const QByteArray texts[] = {
        QStringLiteral(" \r\n\t<p>Цена €</p>\r\nб  \r\n\r\n ").toUtf8(),
        QStringLiteral("x\r\nЁж 😀 ✓\n\n").toUtf8(),
        QStringLiteral("a\r\rb\r\nc\nd ✓ e ✗").toUtf8(),
        QByteArray("  \r\n  "),
    };
    for (const QByteArray& text : texts) {
        for (const TTextFormat& format : {crlf, utf8Bom}) {
            std::optional<TUnsavableChar> wholeBad;
            const QByteArray whole = PiecesForSaving({text}, format, &wholeBad);
            const std::optional<TUnsavableChar> judge = FindUnsavableChar(QString::fromUtf8(text));
            if (format.Encoding == TTextEncoding::Cp1251) {
                ASSERT_EQ(bool(wholeBad), bool(judge)) << text.constData();
                if (judge) {
                    EXPECT_EQ(wholeBad->Char, judge->Char);
                    EXPECT_EQ(wholeBad->Line, judge->Line);
                }
            }
            // Cut in two and in three between any characters, blank pieces
            // at the ends included.
            const auto lead = [&](qsizetype k) { return k >= text.size() || (text.at(k) & 0xC0) != 0x80; };
            for (qsizetype i = 0; i <= text.size(); ++i)
                for (qsizetype j = i; j <= text.size(); ++j) {
                    if (!lead(i) || !lead(j))
                        continue;
                    std::optional<TUnsavableChar> bad;
                    const TTextPieces pieces{text.left(i), text.mid(i, j - i), text.mid(j)};
                    ASSERT_EQ(PiecesForSaving(pieces, format, &bad), whole) << text.constData() << " " << i << " " << j;
                    if (format.Encoding == TTextEncoding::Cp1251 && judge) {
                        ASSERT_TRUE(bad);
                        EXPECT_EQ(bad->Line, judge->Line);
                        EXPECT_EQ(bad->Char, judge->Char);
                    }
                }
        }
    }
}

class BigSaveTest : public zkl::test::SavingFixture {
protected:
    void TearDown() override
    {
        SetWriteFaultHook({});
        SavingFixture::TearDown();
    }
    // Shown and active: the keys of the menus reach it.
    void StartShown()
    {
        Start();
        main_->show();
        main_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
    }
    // Runs `what` on the window's thread while the file at `path` is being
    // written (off that thread), the write waiting for it.
    void DuringTheWriteOf(const QString& path, std::function<void()> what)
    {
        SetWriteFaultHook([this, path, what](const QString& written) {
            if (written == QFileInfo(path).canonicalFilePath())
                QMetaObject::invokeMethod(main_.get(), what, Qt::BlockingQueuedConnection);
            return 0;
        });
    }
    static void Press(TfmEditor* w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        w->seEditor->setFocus();
        QTest::keyClick(w->seEditor, key, modifiers);
    }
};

TEST_F(BigSaveTest, SnapshotFollowsEditsMadeWhileItIsTaken)
{
    Start();
    const QString path = WriteDoc(QStringLiteral("big.html"), Iconv(BigUtf8Page(60000), "WINDOWS-1251"));
    TfmEditor* w = Open(path);
    TSynEdit* e = w->seEditor;
    ASSERT_GT(e->Utf8Bytes().size(), 2 << 20);
    struct Edit {
        const char* what;
        std::function<void()> make;
    } edits[] = {
        {"a key at the end", [&] { Press(w, Qt::Key_End, Qt::ControlModifier); Press(w, Qt::Key_A); }},
        {"a key at the start", [&] { Press(w, Qt::Key_Home, Qt::ControlModifier); Press(w, Qt::Key_B); }},
        {"Return in the middle", [&] { e->SetSelStart(e->TextLength() / 2); Press(w, Qt::Key_Return); }},
        {"a deleted line", [&] { e->SetCaretXY(1, 200); Press(w, Qt::Key_Down, Qt::ShiftModifier); Press(w, Qt::Key_Delete); }},
        {"undo", [&] { Press(w, Qt::Key_Z, Qt::ControlModifier); }},
        {"redo", [&] { Press(w, Qt::Key_Y, Qt::ControlModifier); }},
    };
    for (const Edit& edit : edits) {
        TTextSnapshot snapshot(e);
        ASSERT_FALSE(snapshot.Step(0)) << edit.what; // one slice, not the whole text
        edit.make();
        snapshot.Finish();
        ASSERT_TRUE(snapshot.Complete()) << edit.what;
        EXPECT_FALSE(snapshot.ChangedSinceComplete()) << edit.what;
        EXPECT_TRUE(Joined(snapshot.Take()) == e->Utf8Bytes()) << edit.what;
        Press(w, Qt::Key_C);
        EXPECT_TRUE(snapshot.ChangedSinceComplete()) << edit.what;
    }
}

TEST_F(BigSaveTest, CtrlSOfABigDocumentWritesItsBytesAndAKeyDuringTheWriteKeepsItModified)
{
    MessageRecorder boxes;
    StartShown();
    const QByteArray page = BigUtf8Page(60000);
    const QString path = WriteDoc(QStringLiteral("big.html"), Iconv(page, "WINDOWS-1251"));
    TfmEditor* w = Open(path);
    ASSERT_EQ(w->Format.Encoding, TTextEncoding::Cp1251);
    Press(w, Qt::Key_End, Qt::ControlModifier);
    Press(w, Qt::Key_Z);

    // While the file is being written (off the window's thread), the window
    // still paints its progress, and a key that reaches the editor then is
    // not part of what is written.
    QString progress;
    bool progressShown = false;
    DuringTheWriteOf(path, [&] {
        progress = main_->StatusPanels[1]->text();
        progressShown = main_->pbStatus->isVisible();
        Press(w, Qt::Key_Q);
    });
    Press(w, Qt::Key_S, Qt::ControlModifier);
    SetWriteFaultHook({});
    EXPECT_EQ(progress, QStringLiteral("Сохранение..."));
    EXPECT_TRUE(progressShown);
    EXPECT_FALSE(main_->pbStatus->isVisible());
    const QByteArray expected = Iconv(page + "z\r\n", "WINDOWS-1251");
    EXPECT_TRUE(ReadBytes(path) == expected);
    EXPECT_TRUE(w->SaveSucceeded);
    EXPECT_TRUE(w->seEditor->Modified()); // the q is not in the file
    EXPECT_TRUE(boxes.shown().empty());

    // Saved again: everything, unmodified; a key after it modifies again.
    // On a loaded machine the progress window may have shown; the window
    // system gives the keyboard back to the main window after it goes, and a
    // user's next key comes after that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return main_->isActiveWindow(); }, 5000));
    Press(w, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(ReadBytes(path) == Iconv(page + "zq\r\n", "WINDOWS-1251"));
    EXPECT_FALSE(w->seEditor->Modified());
    Press(w, Qt::Key_X);
    EXPECT_TRUE(w->seEditor->Modified());
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(BigSaveTest, CloseWithSaveOfABigUtf8DocumentWaitsForTheWriteAndACloseAskedMeanwhileWaitsToo)
{
    MessageRecorder boxes(MsgAnswer::Yes);
    StartShown();
    const QByteArray page = "\xEF\xBB\xBF" + BigUtf8Page(40000);
    const QString path = WriteDoc(QStringLiteral("big.html"), page);
    const QString other = WriteDoc(QStringLiteral("other.html"), "other\r\n");
    TfmEditor* o = Open(other);
    TfmEditor* w = Open(path);
    ASSERT_EQ(w->Format.Encoding, TTextEncoding::Utf8);
    Press(w, Qt::Key_End, Qt::ControlModifier);
    Press(w, Qt::Key_BracketLeft);
    // The other document's close, asked for while the write runs, comes
    // after it.
    bool otherOpenDuringWrite = false;
    DuringTheWriteOf(path, [&] {
        o->close();
        otherOpenDuringWrite = main_->IsDocOpen(other);
    });
    Press(w, Qt::Key_F4, Qt::ControlModifier);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, MsgKind::Confirmation);
    EXPECT_TRUE(otherOpenDuringWrite);
    EXPECT_FALSE(main_->IsDocOpen(path));
    EXPECT_TRUE(ReadBytes(path) == page + "[\r\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !main_->IsDocOpen(other); }, 5000));
}

// "&Отмена" in the progress window of a big Ctrl+S: the file on disk keeps
// its bytes (no copy left beside it), every name of a file with two names
// too, the document stays modified and the user is told; the next Ctrl+S
// writes it.
TEST_F(BigSaveTest, CancelInTheProgressWindowOfCtrlSLeavesTheFileAsItWas)
{
    StartShown();
    SetSaveProgressDelay(0);
    auto restoreDelay = qScopeGuard([] { SetSaveProgressDelay(300); });
    const QByteArray page = BigUtf8Page(60000);
    const QByteArray onDisk = Iconv(page, "WINDOWS-1251");
    for (bool twoNames : {false, true}) {
        MessageRecorder boxes;
        const QString path = WriteDoc(twoNames ? QStringLiteral("linked.html") : QStringLiteral("big.html"), onDisk);
        const QString otherName = path + QStringLiteral(".link");
        if (twoNames)
            ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(otherName).constData()), 0);
        const QStringList filesBefore = QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden);
        ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
        TfmEditor* w = Open(path);
        Press(w, Qt::Key_End, Qt::ControlModifier);
        Press(w, Qt::Key_Z);
        // The user clicks the cancel button while the file is being written.
        bool clicked = false;
        DuringTheWriteOf(path, [&] {
            auto* progress = main_->findChild<QProgressDialog*>(QStringLiteral("fmSaveProgress"));
            ASSERT_NE(progress, nullptr);
            ASSERT_TRUE(progress->isVisible());
            QPushButton* cancel = progress->findChild<QPushButton*>();
            ASSERT_NE(cancel, nullptr);
            EXPECT_EQ(cancel->text(), QStringLiteral("&Отмена"));
            QTest::mouseClick(cancel, Qt::LeftButton);
            clicked = true;
        });
        Press(w, Qt::Key_S, Qt::ControlModifier);
        SetWriteFaultHook({});
        ASSERT_TRUE(clicked) << twoNames;
        EXPECT_TRUE(ReadBytes(path) == onDisk) << twoNames;
        if (twoNames)
            EXPECT_TRUE(ReadBytes(otherName) == onDisk);
        EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden), filesBefore) << twoNames;
        EXPECT_FALSE(w->SaveSucceeded);
        EXPECT_TRUE(w->seEditor->Modified());
        EXPECT_EQ(main_->findChild<QProgressDialog*>(QStringLiteral("fmSaveProgress")), nullptr);
        ASSERT_EQ(boxes.shown().size(), 1u) << twoNames;
        EXPECT_EQ(boxes.shown()[0].text,
                  QStringLiteral("Сохранение файла \"%1\" прервано.\n\rФайл на диске остался прежним.").arg(path));

        // The keys are the document's again once the progress window is gone.
        ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
        Press(w, Qt::Key_S, Qt::ControlModifier);
        const QByteArray saved = Iconv(page + "z\r\n", "WINDOWS-1251");
        EXPECT_TRUE(ReadBytes(path) == saved) << twoNames;
        if (twoNames)
            EXPECT_TRUE(ReadBytes(otherName) == saved);
        EXPECT_FALSE(w->seEditor->Modified());
        EXPECT_EQ(boxes.shown().size(), 1u);
    }
}
