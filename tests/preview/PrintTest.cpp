// Printing the editor text: header and footer texts, and a real print to
// PDF checked with pdftotext (page count, header, footer, line numbers).
#include <gtest/gtest.h>

#include "core/editor/SynEdit.h"
#include "app/document/DocumentWindow.h"
#include "app/printing/PageSetup.h"
#include "app/printing/Printing.h"
#include "app/printing/PrintPreview.h"
#include "app/mainwindow/MainWindow.h"
#include "platform/CodePage.h"
#include "platform/Registry.h"
#include "tests/support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsView>
#include <QPrintDialog>
#include <QScrollBar>
#include <QTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>

using namespace zkl;
using zkl::test::MessageRecorder;

TEST(HeaderFooter, KeyOrFileNameAndOnlyFixedTextsExpand)
{
    // The limit is checked from both sides: 3 + 42 + 4 = 49 characters keep the whole key, while
    // one more letter makes 50 and the header falls back to the file name.
    const QString k49 = QStringLiteral("/д/") + QString(42, u'ж') + QStringLiteral(".htm"); // 49 characters
    ASSERT_EQ(k49.size(), 49);
    EXPECT_EQ(HeaderKeyText(k49, QStringLiteral("name.htm")), k49);
    const QString k50 = QStringLiteral("/д/") + QString(43, u'ж') + QStringLiteral(".htm");
    EXPECT_EQ(HeaderKeyText(k50, QStringLiteral("name.htm")), QStringLiteral("name.htm"));

    // The third argument switches header and footer on; with false the result must be empty even
    // though a path and a name are given.
    const THeaderFooter unnamed = MakeHeaderFooter(QStringLiteral("Документ 2"), QStringLiteral("Документ 2"), true);
    EXPECT_EQ(unnamed.HeaderLeft, QStringLiteral("Документ 2"));
    EXPECT_EQ(unnamed.FooterLeft, QStringLiteral("Zelkora"));
    EXPECT_TRUE(MakeHeaderFooter(QStringLiteral("/a/b.html"), QStringLiteral("b.html"), false).IsEmpty());

    // Single-digit date and time parts show the padding: day, month, minutes and seconds get a
    // leading zero, the hour does not, so 5 stays "5".
    const QDateTime now(QDate(2026, 3, 4), QTime(5, 6, 7));
    EXPECT_EQ(ExpandPlaceholders(kFooterRightText, now, 2, 7), QStringLiteral("Страница 2 из 7"));
    EXPECT_EQ(ExpandPlaceholders(kHeaderRightText, now, 1, 1), QStringLiteral("04.03.2026 5:06:07"));
}

TEST(HeaderFooter, TextAreaLeavesRoomForHeaderAndFooter)
{
    // Defaults on a 210 mm wide page: the text runs from 25 to 195, which leaves 15 mm on the
    // right.
    TPageSetup s;
    const QRectF a = TextAreaMm(s, QSizeF(210, 297), 4.2, true, true);
    EXPECT_DOUBLE_EQ(a.left(), 25);
    EXPECT_DOUBLE_EQ(a.right(), 195);
    EXPECT_DOUBLE_EQ(a.top(), 25);
    // A small top margin never puts the text under the header line.
    s.Top = 5;
    // With the header on, a 5 mm margin has to give way and the text starts below 15 + 4.2 = 19.2
    // mm. With both flags off the margin is taken as it is.
    EXPECT_GT(TextAreaMm(s, QSizeF(210, 297), 4.2, true, true).top(), 15 + 4.2);
    EXPECT_DOUBLE_EQ(TextAreaMm(s, QSizeF(210, 297), 4.2, false, false).top(), 5);
    // A page without printable height is refused.
    s.Top = 145;
    // 145 + 145 leaves 7 mm of the 297 mm height, and with header and footer on even that must
    // come back as an empty rectangle.
    s.Bottom = 145;
    EXPECT_TRUE(TextAreaMm(s, QSizeF(210, 297), 4.2, true, true).isEmpty());
}

namespace {

// Gives each test a fresh main window, default page settings and its own folder for documents and
// PDFs.
class PrintToPdfTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(prog_.isValid());
        // Set before the registry and the main form are first used, so that both already run with
        // the temporary program folder.
        qputenv("ZKL_PROGRAM_DIR", prog_.path().toLocal8Bit());
        TRegistry().DeleteKey(QStringLiteral("\\Software\\Orlund\\ZKL"));
        // PageSetup() hands out shared settings that tests write to directly. The old values are
        // kept for TearDown, so a change such as LineNumbers = true cannot leak into the next
        // test.
        saved_ = PageSetup();
        PageSetup() = TPageSetup{};
        main_ = std::make_unique<TfmZKLMain>();
        main_->FormCreate();
        main_->FormShow();
    }
    void TearDown() override
    {
        // The window goes first, while the settings and the program folder variable it was created
        // with are still in place.
        main_.reset();
        PageSetup() = saved_;
        qunsetenv("ZKL_PROGRAM_DIR");
    }

    // Writes the text as a CP1251 file and opens it. The name may contain a subfolder, which must
    // already exist. The window belongs to main_, so callers must not delete it, and they check it
    // for null.
    TfmEditor* OpenDoc(const QString& name, const QString& text)
    {
        const QString path = docs_.filePath(name);
        QFile f(path);
        // A non-fatal check, because gtest's ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(EncodeCp1251(text));
        // Closing flushes the buffered bytes; the window opened next would otherwise find an
        // incomplete file.
        f.close();
        main_->CreateDocWindow(false, path);
        return main_->ActiveDocWindow();
    }

    // The text of each page of a PDF.
    static QStringList PdfPages(const QString& pdf)
    {
        QProcess p;
        // The -layout option keeps text that stands side by side on one output line, which the
        // line number checks depend on; "-" sends the result to standard output.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(20000));
        QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
        // pdftotext ends every page with a form feed, so three pages split into four pieces, the
        // last one empty. Only that piece is dropped, so a blank final page still counts. No
        // output at all gives an empty list.
        if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
            pages.removeLast();
        return pages;
    }

    // Members are destroyed in reverse order, so both folders outlive main_ even if TearDown has
    // not released it.
    QTemporaryDir prog_;
    QTemporaryDir docs_;
    TPageSetup saved_;
    std::unique_ptr<TfmZKLMain> main_;
};

// Lines count from 1 and the number is followed by a space, so a search for "строка_1 " does not
// hit "строка_10".
QString NumberedLines(int count)
{
    QString text;
    for (int i = 1; i <= count; ++i)
        text += QStringLiteral("строка_%1 <p>text</p>\r\n").arg(i);
    return text;
}

} // namespace

TEST_F(PrintToPdfTest, LineNumbersHeaderFooterAndPageCount)
{
    TfmEditor* w = OpenDoc(QStringLiteral("long.html"), NumberedLines(150));
    ASSERT_NE(w, nullptr);
    PageSetup().LineNumbers = true;
    TSynEdit* e = w->seEditor;
    // Margin and modified flag are read before printing, to be compared afterwards: printing with
    // line numbers must not switch them on in the open editor.
    const int marginBefore = e->marginWidth(0);
    const bool modifiedBefore = e->Modified();
    const QString pdf = docs_.filePath(QStringLiteral("out.pdf"));
    const int pages = PrintDocToPdf(w, pdf);
    ASSERT_GT(pages, 1);
    const QStringList texts = PdfPages(pdf);
    // Fatal on purpose, since the loop indexes texts by the page count that PrintDocToPdf
    // returned.
    ASSERT_EQ(texts.size(), pages);
    for (int i = 0; i < pages; ++i) {
        const QString& t = texts.at(i);
        // The total is known on page 1 already.
        EXPECT_TRUE(t.contains(QStringLiteral("Страница %1 из %2").arg(i + 1).arg(pages))) << t.toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral("Zelkora")));
        EXPECT_TRUE(t.contains(DocKey(w))) << "the path is shorter than 50 characters";
    }
    // Line numbers stand before the lines; the last line is printed.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\b1\\s+строка_1\\b")).match(texts.first()).hasMatch()) << texts.first().toStdString();
    EXPECT_TRUE(texts.last().contains(QStringLiteral("строка_150")));
    // The user's editor is untouched.
    EXPECT_EQ(e->marginWidth(0), marginBefore);
    EXPECT_EQ(e->Modified(), modifiedBefore);
}

TEST_F(PrintToPdfTest, HeaderOffPrintsNeitherHeaderNorFooter)
{
    // The document text itself consists of placeholders, so expanding the body as well as the
    // header would show up here.
    TfmEditor* w = OpenDoc(QStringLiteral("short.html"), QStringLiteral("<p>$DATE$ $PAGENUM$</p>\r\n"));
    ASSERT_NE(w, nullptr);
    PageSetup().Colontituls = false;
    const QString pdf = docs_.filePath(QStringLiteral("plain.pdf"));
    ASSERT_EQ(PrintDocToPdf(w, pdf), 1);
    const QStringList texts = PdfPages(pdf);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_FALSE(texts.first().contains(QStringLiteral("Zelkora")));
    EXPECT_FALSE(texts.first().contains(QStringLiteral("Страница")));
    // The document's own text is printed as it is, never expanded.
    EXPECT_TRUE(texts.first().contains(QStringLiteral("$DATE$ $PAGENUM$")));
    // LineNumbers keeps its default here, so no "1" may stand before the first tag.
    EXPECT_FALSE(QRegularExpression(QStringLiteral("(^|\\s)1\\s+<p>")).match(texts.first()).hasMatch());
}

TEST_F(PrintToPdfTest, PathWithPlaceholdersIsPrintedLiterallyAndMarginsAreCheckedAtPrintTime)
{
    // Opening a file for writing does not create missing folders. The folder is named like a
    // placeholder so that the path in the header contains one.
    QDir(docs_.path()).mkpath(QStringLiteral("$DATE$"));
    TfmEditor* w = OpenDoc(QStringLiteral("$DATE$/p.html"), QStringLiteral("<b>x</b>\r\n"));
    ASSERT_NE(w, nullptr);
    const QString pdf = docs_.filePath(QStringLiteral("lit.pdf"));
    ASSERT_EQ(PrintDocToPdf(w, pdf), 1);
    const QString text = PdfPages(pdf).value(0);
    // The length of the temporary path differs between machines; from 50 characters on, the header
    // holds only the file name.
    if (DocKey(w).size() < 50)
        EXPECT_TRUE(text.contains(QStringLiteral("$DATE$/p.html"))) << text.toStdString();
    else
        EXPECT_TRUE(text.contains(QStringLiteral("p.html")));

    // Values the dialog never saw (an old key) never reach the printer.
    PageSetup().Top = 200;
    // Together the margins take 400 mm, more than the 297 mm of an A4 page. The job must return -1
    // before any file is created.
    PageSetup().Bottom = 200;
    EXPECT_EQ(PrintDocToPdf(w, docs_.filePath(QStringLiteral("none.pdf"))), -1);
    EXPECT_FALSE(QFile::exists(docs_.filePath(QStringLiteral("none.pdf"))));
}

TEST_F(PrintToPdfTest, PreviewWindowCountsPagesAndScaleToggles)
{
    TfmEditor* w = OpenDoc(QStringLiteral("long.html"), NumberedLines(150));
    ASSERT_NE(w, nullptr);
    // The preview receives pointers to the job and the printer, so both are declared before it and
    // are destroyed after it.
    TPrintJob job(w->seEditor, PageSetup(), MakeHeaderFooter(DocKey(w), DocDisplayName(w, 0), true));
    TZklPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    TfmPreview preview(&job, &printer);
    preview.show();
    QApplication::processEvents();
    ASSERT_GT(preview.PageCount(), 1);
    EXPECT_EQ(preview.StatusPage->text(), QStringLiteral("Страница 1 из %1").arg(preview.PageCount()));
    EXPECT_EQ(job.PageCount(), preview.PageCount());
    // "По ширине", then "Масштаб" shows the whole page; "Масштаб" again the width.
    preview.dxWholePageClick(-2);
    preview.dxScaleClick();
    EXPECT_EQ(preview.SynEditPrintPreview->zoomMode(), QPrintPreviewWidget::FitInView);
    preview.dxScaleClick();
    EXPECT_TRUE(preview.AtPageWidth());
    preview.dxWholePageClick(200);
    EXPECT_DOUBLE_EQ(preview.SynEditPrintPreview->zoomFactor(), 2.0);
    preview.dxLast->trigger();
    // arg() replaces both occurrences of %1, so on the last page of three the text reads "Страница
    // 3 из 3".
    EXPECT_EQ(preview.StatusPage->text(), QStringLiteral("Страница %1 из %1").arg(preview.PageCount()));
}

// With no printer installed "Печать" opens the print dialog on a PDF file
// beside the document instead of refusing; accepting it writes the pages.
TEST_F(PrintToPdfTest, PrintWithoutPrinterWritesAPdfBesideTheDocument)
{
    // The PDF path is taken only when no printer exists, so elsewhere the test has nothing to
    // check.
    if (PrinterInstalled())
        GTEST_SKIP() << "a printer is installed here";
    TfmEditor* w = OpenDoc(QStringLiteral("page.html"), NumberedLines(70));
    ASSERT_NE(w, nullptr);
    const QString pdf = docs_.filePath(QStringLiteral("page.pdf"));
    EXPECT_EQ(DefaultPdfPath(w->FileName, DocKey(w)), pdf);
    MessageRecorder boxes;
    bool dialogSeen = false;
    // dxPrintClick blocks while the dialog is open. The zero timer is queued beforehand and fires
    // inside the dialog's own event loop, where it can accept it. The captured locals are still
    // alive then.
    QTimer::singleShot(0, [&] {
        if (auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
            dialogSeen = true;
            d->accept();
        }
    });
    dxPrintClick(main_.get());
    EXPECT_TRUE(dialogSeen);
    EXPECT_TRUE(boxes.shown().empty());
    ASSERT_TRUE(QFileInfo::exists(pdf));
    const QStringList pages = PdfPages(pdf);
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages.first().contains(QStringLiteral("строка_1 ")));
}

// The preview opens, and "К первой странице" returns, at the top of page 1
// (the view used to stand centred between the pages).
TEST_F(PrintToPdfTest, PreviewShowsTheTopOfThePageOne)
{
    TfmEditor* w = OpenDoc(QStringLiteral("long.html"), NumberedLines(150));
    ASSERT_NE(w, nullptr);
    TPrintJob job(w->seEditor, PageSetup(), MakeHeaderFooter(DocKey(w), DocDisplayName(w, 0), true));
    TZklPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    TfmPreview preview(&job, &printer);
    preview.resize(900, 700);
    preview.show();
    QApplication::processEvents();
    // The second resize changes the layout after the first showing; the view must still be at the
    // top afterwards.
    preview.resize(1100, 800); // maximised after the first showing
    QApplication::processEvents();
    auto* view = preview.SynEditPrintPreview->findChild<QGraphicsView*>();
    ASSERT_NE(view, nullptr);
    QScrollBar* v = view->verticalScrollBar();
    // Without a scroll range minimum and maximum would be equal, and the position checks below
    // would pass without proving anything.
    ASSERT_GT(v->maximum(), v->minimum());
    EXPECT_EQ(preview.SynEditPrintPreview->currentPage(), 1);
    EXPECT_EQ(v->value(), v->minimum());
    // Moves the view away first, so that dxFirst really has to scroll back.
    v->setValue((v->minimum() + v->maximum()) / 2);
    preview.dxFirst->trigger();
    EXPECT_EQ(v->value(), v->minimum());
    EXPECT_EQ(preview.StatusPage->text(), QStringLiteral("Страница 1 из %1").arg(preview.PageCount()));
}
