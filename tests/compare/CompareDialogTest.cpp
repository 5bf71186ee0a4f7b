// "Сравнение файлов" on a real main window: the dialog opened from its
// command, documents compared with the button, the identical lines marked,
// a document against its saved file, the checks' messages, and long files.
#include <gtest/gtest.h>

#include "app/document/DocumentWindow.h"
#include "app/mainwindow/MainWindow.h"
#include "app/tools/CompareFilesDialog.h"
#include "core/editor/SynEdit.h"
#include "tests/support/LinePaint.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace zkl;

namespace {

QString S(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

QStringList Items(const QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

using zkl::test::LinePaint;

// Gives the tests a main window that is already started and shown, a way to open documents from
// raw bytes, and a recorder for the message boxes. Tests drive the dialog through its real
// controls and read the outcome from its labels, from IdenticalLines of the editors and from
// painted pixels.
class CompareDialog : public zkl::test::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        MarkCurrentVersion();
        Start();
        main_->show();
    }
    void TearDown() override
    {
        // The chooser hook outlives a test, and one test installs a lambda holding a reference to
        // its own local string. Clearing it here keeps a later test from calling into a dead
        // frame.
        SetCompareFileChooser({});
        MainWindowFixture::TearDown();
    }
    // Writes the exact bytes to disk, so the caller decides the line breaks, then opens the file
    // and looks the window up by its full path.
    TfmEditor* Open(const QString& name, const QByteArray& bytes)
    {
        const QString path = WriteFile(name, bytes);
        main_->CreateDocWindow(false, path, 0, true);
        return main_->FindDocWindow(path);
    }
    // Types both texts into the pick edits and clicks "Сравнить".
    void Compare(TfmCompareFiles& d, const QString& doc1, const QString& doc2)
    {
        // Showing the dialog comes first so that the click and the later focus checks act on a
        // visible window. The names are typed as text, not picked by index, so paths absent from
        // the lists can be compared too.
        d.show();
        d.cbDoc1->setEditText(doc1);
        d.cbDoc2->setEditText(doc2);
        QTest::mouseClick(d.btCompare, Qt::LeftButton);
    }
    // Messages pile up during a test, which is why the checks look at the growth of shown() or at
    // its last entry.
    zkl::test::MessageRecorder messages_;
};

} // namespace

TEST_F(CompareDialog, MenuCommandOpensTheDialogWithTheFirstAndLastDocumentChosen)
{
    // Opened as b, then a, while the expected list is a, then b: the order of opening must not
    // show in the lists.
    Open(S("b.html"), "b\n");
    Open(S("a.html"), "a\n");
    const QStringList keys{docs_.filePath(S("a.html")), docs_.filePath(S("b.html"))};
    QStringList items, chosen;
    QString caption;
    // The command blocks in the dialog's own event loop, so the timer has to be armed before
    // trigger(). It only collects values and closes the dialog; if no dialog came up, they stay
    // empty and the checks below fail.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TfmCompareFiles*>(QApplication::activeModalWidget());
        if (!d)
            return;
        caption = d->windowTitle();
        items = Items(d->cbDoc1);
        chosen = {d->cbDoc1->currentText(), d->cbDoc2->currentText()};
        d->reject();
    });
    main_->FindCommand(S("dxCompareFiles"))->trigger();
    EXPECT_EQ(caption, S("Сравнение файлов"));
    EXPECT_EQ(items, keys);
    EXPECT_EQ(chosen, keys);
}

TEST_F(CompareDialog, DesignExampleMarksTwoOfThreeAndArrangesTheTwoWindows)
{
    TfmEditor* a = Open(S("a.txt"), "a\r\nb\r\na\r\n");
    TfmEditor* b = Open(S("b.txt"), "a\na\n");
    TfmEditor* third = Open(S("c.txt"), "c\n");
    TfmCompareFiles d(main_.get());
    // Needed here for the count of list entries further down. Tests that only type their paths
    // leave this step out.
    d.FillDocLists();
    Compare(d, a->FileName, b->FileName);
    EXPECT_EQ(d.lbFilesText->text(), S("Файлы не совпадают!"));
    EXPECT_EQ(d.lbLines->text(), S("Одинаковых строк: 2 из 3"));
    EXPECT_EQ(a->IdenticalLines, (QList<int>{1, 3}));
    EXPECT_EQ(b->IdenticalLines, (QList<int>{1, 2}));
    // Marked lines are painted green, the others not.
    EXPECT_EQ(LinePaint(a->seEditor, 1), QColor(0, 0xD5, 0));
    EXPECT_NE(LinePaint(a->seEditor, 2), QColor(0, 0xD5, 0));
    EXPECT_EQ(LinePaint(b->seEditor, 2), QColor(0, 0xD5, 0));
    // The active document is one of the two compared.
    EXPECT_TRUE(main_->ActiveDocWindow() == a || main_->ActiveDocWindow() == b);
    // The window left out of the comparison is minimised, the two compared ones are not.
    EXPECT_TRUE(third->isMinimized());
    EXPECT_FALSE(a->isMinimized());
    EXPECT_FALSE(b->isMinimized());
    EXPECT_TRUE(main_->CompareDone);
    EXPECT_TRUE(d.btCompare->isEnabled());
    EXPECT_TRUE(messages_.shown().empty());
    // The lists hold every open document, the typed texts stay.
    EXPECT_EQ(d.cbDoc1->count(), 3);
    EXPECT_EQ(d.cbDoc1->currentText(), a->FileName);

    // Lines moved around all count; the marks go with the button.
    a->seEditor->SetText(S("x\ny"));
    b->seEditor->SetText(S("y\nx"));
    Compare(d, a->FileName, b->FileName);
    EXPECT_EQ(d.lbLines->text(), S("Одинаковых строк: 2 из 2"));
    EXPECT_EQ(d.lbFilesText->text(), S("Файлы не совпадают!"));
    QTest::mouseClick(d.sbClearHighlight, Qt::LeftButton);
    EXPECT_NE(LinePaint(a->seEditor, 1), QColor(0, 0xD5, 0));
    EXPECT_TRUE(a->IdenticalLines.isEmpty());
    EXPECT_TRUE(b->IdenticalLines.isEmpty());
}

TEST_F(CompareDialog, EqualTextsAndTextsDifferingOnlyInLineBreaks)
{
    TfmEditor* a = Open(S("a.txt"), "same\r\ntext\r\n");
    TfmEditor* b = Open(S("b.txt"), "same\r\ntext\r\n");
    TfmEditor* lf = Open(S("lf.txt"), "same\ntext\n");
    TfmCompareFiles d(main_.get());
    // Equal texts end with the verdict only: the count label is empty and no line is marked.
    Compare(d, a->FileName, b->FileName);
    EXPECT_EQ(d.lbFilesText->text(), S("Файлы одинаковы!"));
    EXPECT_TRUE(d.lbLines->text().isEmpty());
    EXPECT_TRUE(a->IdenticalLines.isEmpty());
    // Equal only exactly: every line is marked, the files do not match.
    Compare(d, a->FileName, lf->FileName);
    EXPECT_EQ(d.lbFilesText->text(), S("Файлы не совпадают!"));
    EXPECT_EQ(d.lbLines->text(), S("Одинаковых строк: 2 из 2"));
}

TEST_F(CompareDialog, DocumentAgainstItsSavedFileOpensTheDiskCopyBesideIt)
{
    TfmEditor* w = Open(S("page.html"), "<p>one</p>\r\n<p>two</p>\r\n");
    const QString path = w->FileName;
    // Taken before the comparison, because opening the saved state must add exactly one window.
    const int before = int(main_->DocWindows().size());
    TfmCompareFiles d(main_.get());
    // The same file written another way still names one document.
    Compare(d, path, docs_.filePath(S("./sub/../page.html")));
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].kind, MsgKind::Information);
    EXPECT_EQ(messages_.shown()[0].text, S("Внимание!\n\rФайл будет сравниваться со своим первоначальным "
                                           "состоянием\n\rИсходный текст будет открыт в новом окне!"));
    ASSERT_EQ(int(main_->DocWindows().size()), before + 1);
    EXPECT_EQ(d.lbFilesText->text(), S("Файлы одинаковы!"));
    // The window with the saved text carries no file name, and that is how the loop tells it from
    // the original.
    TfmEditor* copy = nullptr;
    for (TfmEditor* doc : main_->DocWindows())
        if (doc != w && doc->FileName.isEmpty())
            copy = doc;
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->FileName.isEmpty());
    EXPECT_TRUE(copy->seEditor->Modified());
    EXPECT_EQ(copy->seEditor->Text(), w->seEditor->Text());

    // An edit shows as a difference against the file.
    w->seEditor->SetText(S("<p>one</p>\r\n<p>2</p>\r\n"));
    Compare(d, path, path);
    EXPECT_EQ(d.lbFilesText->text(), S("Файлы не совпадают!"));
    EXPECT_EQ(d.lbLines->text(), S("Одинаковых строк: 1 из 2"));
    EXPECT_EQ(w->IdenticalLines, QList<int>{1});
}

TEST_F(CompareDialog, PathsDifferingInCaseAreTwoFiles)
{
    // Relies on a file system that keeps A.html and a.html apart. The assertion below stops the
    // test if both names lead to one window.
    TfmEditor* upper = Open(S("A.html"), "x\ny\n");
    TfmEditor* lower = Open(S("a.html"), "x\nz\n");
    ASSERT_NE(upper, lower);
    TfmCompareFiles d(main_.get());
    Compare(d, upper->FileName, lower->FileName);
    EXPECT_TRUE(messages_.shown().empty());
    EXPECT_EQ(d.lbLines->text(), S("Одинаковых строк: 1 из 2"));
    EXPECT_EQ(upper->IdenticalLines, QList<int>{1});
    EXPECT_EQ(lower->IdenticalLines, QList<int>{1});
}

TEST_F(CompareDialog, ChecksStopWithTheirMessageAndFocus)
{
    Open(S("a.txt"), "a\n");
    // On disk but never opened, unlike a.txt. The cases need this difference.
    const QString closed = WriteFile(S("closed.txt"), "c\n");
    // The odd characters in the name must come through unchanged in the message.
    const QString missing = docs_.filePath(S("missing $(x).txt"));
    main_->dxNewClick();
    const QString unnamed = DocKey(main_->ActiveDocWindow());
    ASSERT_TRUE(IsUnnamedDoc(unnamed));
    TfmCompareFiles d(main_.get());
    d.show();
    // Qt reports keyboard focus only inside the active window, so hasFocus() below depends on
    // this.
    QApplication::setActiveWindow(&d);
    // One row for each refusal: an unsaved document against itself, even in other letter case; a
    // missing first file; a missing second file; and one closed file named twice. The last column
    // is the pick edit that must receive the focus.
    const struct {
        QString doc1, doc2;
        QString message;
        QComboBox* focus;
    } cases[] = {
        {unnamed, unnamed.toLower(), S("Несохраненный документ нельзя сравнить с его исходным состоянием!"),
         d.cbDoc2},
        {missing, closed, S("Документ \"") + missing + S("\" не найден!"), d.cbDoc1},
        {closed, missing, S("Документ \"") + missing + S("\" не найден!"), d.cbDoc2},
        {closed, closed, S("Необходимо указать открытый файл!"), d.cbDoc1},
    };
    const int windows = int(main_->DocWindows().size());
    for (const auto& c : cases) {
        const size_t before = messages_.shown().size();
        Compare(d, c.doc1, c.doc2);
        ASSERT_EQ(messages_.shown().size(), before + 1) << c.message.toStdString();
        EXPECT_EQ(messages_.shown().back().text, c.message);
        // An editable combo box may hand its focus to the inner line edit, so either of the two
        // counts.
        EXPECT_TRUE(c.focus->hasFocus() || c.focus->lineEdit()->hasFocus()) << c.message.toStdString();
        // A refused comparison must not leave a newly opened window behind.
        EXPECT_EQ(int(main_->DocWindows().size()), windows);
    }
}

TEST_F(CompareDialog, OpenButtonPutsTheChosenFileIntoItsPickEdit)
{
    const QString chosen = WriteFile(S("chosen file.html"), "q\n");
    // Replaces the real file dialog, which would otherwise block the test waiting for a user.
    SetCompareFileChooser([&](QWidget*) { return chosen; });
    TfmCompareFiles d(main_.get());
    QTest::mouseClick(d.sbOpen2, Qt::LeftButton);
    EXPECT_EQ(d.cbDoc2->currentText(), chosen);
    EXPECT_EQ(d.sbOpen1->toolTip(), S("Выбрать файл"));
}

TEST_F(CompareDialog, FewerThanTwoWindowsCountAsDifferentAndMarkNothing)
{
    TfmEditor* a = Open(S("a.txt"), "a\n");
    // Without a second editor the result is 0 of 0, although the first one has a line.
    EXPECT_EQ(CompareEditors(main_.get(), a, nullptr), S("Одинаковых строк: 0 из 0"));
    EXPECT_FALSE(ComparedTextsEqual(a, nullptr));
    // A file that exists but cannot be read opens no window.
    const QString locked = WriteFile(S("locked.txt"), "a\n");
    QFile::setPermissions(locked, QFileDevice::Permissions());
    // Some accounts can read a file whatever its permissions say. A trial open finds that out, and
    // the test is then skipped, as its premise does not hold.
    if (QFile(locked).open(QIODevice::ReadOnly))
        GTEST_SKIP() << "running with rights that read any file";
    TfmCompareFiles d(main_.get());
    Compare(d, a->FileName, locked);
    EXPECT_EQ(d.lbFilesText->text(), S("Файлы не совпадают!"));
    EXPECT_EQ(d.lbLines->text(), S("Одинаковых строк: 0 из 0"));
    EXPECT_TRUE(a->IdenticalLines.isEmpty());
}

TEST_F(CompareDialog, TwoFilesOfFiftyThousandLines)
{
    QByteArray one, two;
    for (int i = 0; i < 50000; ++i) {
        one += "line " + QByteArray::number(i) + "\r\n";
        // Starts with 1, 1, 2, 4, 4, 5 where the first file has 0, 1, 2, 3, 4, 5. The last
        // multiple of 3 is 49998, which becomes 49999, so no number runs past the first file's
        // range.
        two += "line " + QByteArray::number(i % 3 == 0 ? i + 1 : i) + "\r\n";
    }
    TfmEditor* a = Open(S("one.txt"), one);
    TfmEditor* b = Open(S("two.txt"), two);
    TfmCompareFiles d(main_.get());
    Compare(d, a->FileName, b->FileName);
    // B lacks every number divisible by 3 and holds the next one twice, so
    // exactly A's lines with other numbers find a partner.
    int shared = 0;
    // Counts the numbers not divisible by 3: 50000 less 16667 multiples, 0 included, gives 33333.
    for (int i = 0; i < 50000; ++i)
        shared += i % 3 != 0;
    EXPECT_EQ(d.lbLines->text(), QStringLiteral("Одинаковых строк: %1 из 50000").arg(shared));
    EXPECT_EQ(int(b->IdenticalLines.size()), shared);
    // The progress range stays readable after the run and ends one below the line count.
    EXPECT_EQ(main_->pbStatus->maximum(), 49999);
}
