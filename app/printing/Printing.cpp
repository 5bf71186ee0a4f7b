/*
 * Prints an editor's text with margins, line numbers, header and footer to a printer, a PDF file
 * or the preview window. The commands at the end mark the window busy, set up a TZklPrinter and
 * build a TPrintJob, which copies the styled text into a hidden view. Print runs that view twice,
 * first on a scratch file to count the pages, then for real, and QScintilla calls formatPage to
 * place the text and draw header and footer. TextAreaMm serves both the fit check and the layout,
 * so they follow the same rules.
 */
#include "app/printing/Printing.h"

#include "core/editor/SynEdit.h"
#include "app/document/DocumentWindow.h"
#include "app/preview/PreviewPage.h"
#include "app/printing/PrintPreview.h"
#include "app/mainwindow/MainWindow.h"
#include "platform/MessageBox.h"

#include <Qsci/qsciscintilla.h>
#include <QFontMetricsF>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QDir>
#include <QFileInfo>

namespace zkl {
namespace {

using Sci = QsciScintillaBase;

// Counts the running print commands per window; the pointer serves only as a key. An idle window
// has no entry.
QHash<const TfmEditor*, int>& BusyWindows()
{
    static QHash<const TfmEditor*, int> busy;
    return busy;
}


double PxPerMm(const QPaintDevice* d)
{
    return d->logicalDpiX() / 25.4;
}

QSizeF PaperMmOf(const QPrinter& printer)
{
    return printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
}

double LineMm(const QFont& font)
{
    // Point sizes: 1 pt = 25.4 / 72 mm; a line is about 1.2 of the size.
    const double pt = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
    // A 10 pt font gives 10 * 1.2 * 25.4 / 72, about 4.23 mm. A font sized in pixels reports -1 as
    // its point size and is taken as 10 pt.
    return pt * 1.2 * 25.4 / 72.0;
}

} // namespace

// A key of 49 characters is still printed; from 50 on the display name takes its place.
QString HeaderKeyText(const QString& key, const QString& displayName)
{
    // Characters, not bytes: a Cyrillic path counts as long as it reads.
    return key.size() < 50 ? key : displayName;
}

THeaderFooter MakeHeaderFooter(const QString& key, const QString& displayName, bool colontituls)
{
    THeaderFooter hf;
    if (!colontituls)
        return hf;
    hf.HeaderLeft = HeaderKeyText(key, displayName);
    hf.HeaderRight = kHeaderRightText;
    hf.FooterLeft = kFooterLeftText;
    hf.FooterRight = kFooterRightText;
    return hf;
}

// On page 2 of 7, "$PAGENUM$/$PAGECOUNT$" becomes "2/7". Hours have no leading zero, so five past
// nine in the morning reads 9:05:00.
QString ExpandPlaceholders(const QString& text, const QDateTime& now, int page, int pageCount)
{
    QString s = text;
    s.replace(QStringLiteral("$DATE$"), now.toString(QStringLiteral("dd.MM.yyyy")));
    s.replace(QStringLiteral("$TIME$"), now.toString(QStringLiteral("H:mm:ss")));
    s.replace(QStringLiteral("$PAGENUM$"), QString::number(page));
    s.replace(QStringLiteral("$PAGECOUNT$"), QString::number(pageCount));
    return s;
}

// Measures from the paper's top left corner; an empty rectangle means the text does not fit. With
// the default margins on A4 (210 x 297 mm) and 4.23 mm lines, the header needs 15 + 4.23 + 0.5 =
// 19.73 mm, less than the top margin, so the text runs from 25 to 272 mm down and 25 to 195 mm
// across. A top margin of 10 would be pushed down to 19.73.
QRectF TextAreaMm(const TPageSetup& s, const QSizeF& paperMm, double lineMm, bool header, bool footer)
{
    if (!MarginsFit(s, paperMm))
        return {};
    double top = s.Top;
    double bottom = paperMm.height() - s.Bottom;
    // The header and footer lines stand 15 mm from the edge; the text never runs under them.
    if (header)
        top = qMax(top, kHeaderMarginMm + lineMm + 0.5);
    if (footer)
        bottom = qMin(bottom, paperMm.height() - kHeaderMarginMm - lineMm - 0.5);
    double left = s.Left + s.Gutter;
    if (s.LineNumbers && s.NumbersInMargin)
        left = s.Left; // the numbers take the strip
    const double right = paperMm.width() - s.Right;
    if (bottom - top < lineMm || right - left < kMinTextAreaMm)
        return {};
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// ------------------------------------------------------------- printer

TZklPrinter::TZklPrinter(QPrinter::PrinterMode mode)
    : QsciPrinter(mode)
{
    setFullPage(true); // margins are ours, measured from the paper's edge
}

// area comes in as the engine's text rectangle and goes out as ours, in device pixels. With
// drawing off the page is only measured, so it is not counted and gets no header or footer.
void TZklPrinter::formatPage(QPainter& painter, bool drawing, QRect& area, int pagenr)
{
    const double px = PxPerMm(painter.device());
    const QSizeF paperMm(painter.device()->width() / px, painter.device()->height() / px);
    const double lineMm = LineMm(Font);
    const bool header = !HeaderFooter.HeaderLeft.isEmpty() || !HeaderFooter.HeaderRight.isEmpty();
    const bool footer = !HeaderFooter.FooterLeft.isEmpty() || !HeaderFooter.FooterRight.isEmpty();
    const QRectF mm = TextAreaMm(Setup, paperMm, lineMm, header, footer);
    if (mm.isEmpty())
        return; // checked before printing; keep the engine's area
    // QRect corners are inclusive, hence the - 1: at 10 pixels per millimetre, 25 to 195 mm
    // becomes 250 to 1949, which is 1700 pixels or 170 mm.
    area = QRect(QPoint(qRound(mm.left() * px), qRound(mm.top() * px)),
                 QPoint(qRound(mm.right() * px) - 1, qRound(mm.bottom() * px) - 1));
    if (!drawing)
        return;
    ++PagesDrawn;
    // The counting pass stops here with its page counted. The area above has already kept room for
    // the header and footer, so both passes break pages alike.
    if (!DrawHeaders || (!header && !footer))
        return;
    painter.save();
    painter.setFont(Font);
    painter.setPen(Qt::black);
    // Header and footer span the margins' width, indented 2 mm on both sides.
    const double left = (Setup.Left + 2.0) * px;
    const double width = (paperMm.width() - Setup.Left - Setup.Right - 4.0) * px;
    const double lineHeight = QFontMetricsF(Font, painter.device()).height();
    const QRectF headerRect(left, kHeaderMarginMm * px, width, lineHeight);
    const QRectF footerRect(left, (paperMm.height() - kHeaderMarginMm) * px - lineHeight, width, lineHeight);
    // Without a counted total the current number stands in, so page 3 reads 3 of 3 and not 3 of 0.
    const int count = PageCount > 0 ? PageCount : pagenr;
    auto draw = [&](const QRectF& r, const QString& text, Qt::Alignment align) {
        if (!text.isEmpty())
            painter.drawText(r, int(align | Qt::AlignVCenter) | Qt::TextSingleLine, text);
    };
    // The left header is a key or a name and is drawn as it is; a "$DATE$" inside it stays
    // unexpanded.
    draw(headerRect, HeaderFooter.HeaderLeft, Qt::AlignLeft);
    draw(headerRect, ExpandPlaceholders(HeaderFooter.HeaderRight, Now, pagenr, count), Qt::AlignRight);
    draw(footerRect, ExpandPlaceholders(HeaderFooter.FooterLeft, Now, pagenr, count), Qt::AlignLeft);
    draw(footerRect, ExpandPlaceholders(HeaderFooter.FooterRight, Now, pagenr, count), Qt::AlignRight);
    painter.restore();
}

// ------------------------------------------------------------- job

struct TPrintJob::Impl {
    QsciScintilla view; // hidden, never shown
    QFont font;
};

// Takes a snapshot: text, style bytes and style definitions go into the hidden view, so later
// edits in the window do not reach the job, and the preview can print it repeatedly.
TPrintJob::TPrintJob(QsciScintilla* editor, const TPageSetup& setup, const THeaderFooter& headerFooter)
    : d_(std::make_unique<Impl>())
    , setup_(setup)
    , headerFooter_(headerFooter)
{
    QsciScintilla& v = d_->view;
    d_->font = editor->font();
    // The text is copied as raw bytes, so the view must read them in the same encoding.
    v.setUtf8(editor->isUtf8());
    v.setTabWidth(editor->tabWidth());
    // Style the user's whole document first (no visible change), then copy
    // text and style bytes into the hidden view.
    editor->SendScintilla(Sci::SCI_COLOURISE, 0, -1);
    const long length = editor->SendScintilla(Sci::SCI_GETLENGTH);
    // Styled text takes two bytes per text byte, the character and its style, and ends with two
    // zeros: 100 bytes of text need 202.
    QByteArray styled(2 * length + 2, '\0');
    struct {
        long cpMin, cpMax;
        char* text;
    } range{0, length, styled.data()};
    editor->SendScintilla(Sci::SCI_GETSTYLEDTEXT, 0, reinterpret_cast<long>(&range));
    // Style definitions: all of them, or the default one for every style.
    const int last = setup.Highlight ? 255 : Sci::STYLE_DEFAULT;
    // Without highlighting only STYLE_DEFAULT is copied; SCI_STYLECLEARALL below then gives its
    // look to the other styles, so the copied style bytes make no visible difference.
    for (int st = setup.Highlight ? 0 : Sci::STYLE_DEFAULT; st <= last; ++st) {
        v.SendScintilla(Sci::SCI_STYLESETFORE, st, editor->SendScintilla(Sci::SCI_STYLEGETFORE, st));
        v.SendScintilla(Sci::SCI_STYLESETBACK, st, editor->SendScintilla(Sci::SCI_STYLEGETBACK, st));
        QByteArray face(256, '\0');
        editor->SendScintilla(Sci::SCI_STYLEGETFONT, st, face.data());
        v.SendScintilla(Sci::SCI_STYLESETFONT, st, face.constData());
        v.SendScintilla(Sci::SCI_STYLESETSIZEFRACTIONAL, st, editor->SendScintilla(Sci::SCI_STYLEGETSIZEFRACTIONAL, st));
        v.SendScintilla(Sci::SCI_STYLESETWEIGHT, st, editor->SendScintilla(Sci::SCI_STYLEGETWEIGHT, st));
        v.SendScintilla(Sci::SCI_STYLESETITALIC, st, editor->SendScintilla(Sci::SCI_STYLEGETITALIC, st));
        v.SendScintilla(Sci::SCI_STYLESETUNDERLINE, st, editor->SendScintilla(Sci::SCI_STYLEGETUNDERLINE, st));
        v.SendScintilla(Sci::SCI_STYLESETEOLFILLED, st, editor->SendScintilla(Sci::SCI_STYLEGETEOLFILLED, st));
        v.SendScintilla(Sci::SCI_STYLESETCASE, st, editor->SendScintilla(Sci::SCI_STYLEGETCASE, st));
    }
    if (!setup.Highlight)
        v.SendScintilla(Sci::SCI_STYLECLEARALL);
    // Must follow SCI_STYLECLEARALL, which would overwrite these colours with the default ones.
    v.SendScintilla(Sci::SCI_STYLESETFORE, Sci::STYLE_LINENUMBER, 0x000000L);
    v.SendScintilla(Sci::SCI_STYLESETBACK, Sci::STYLE_LINENUMBER, 0xFFFFFFL);
    v.SendScintilla(Sci::SCI_SETPRINTCOLOURMODE, setup.Colors ? Sci::SC_PRINT_COLOURONWHITE : Sci::SC_PRINT_BLACKONWHITE);
    v.SendScintilla(Sci::SCI_ADDSTYLEDTEXT, 2 * length, styled.constData());
    // Line numbers are printed from a line-number margin; the others never are.
    for (int m = 0; m < 5; ++m)
        v.setMarginWidth(m, 0);
    v.setMarginType(0, QsciScintilla::NumberMargin);
    v.setMarginLineNumbers(0, setup.LineNumbers);
    // The width is measured in the line-number style, so this comes after the styles are set.
    v.setMarginWidth(0, setup.LineNumbers ? QStringLiteral("00000") : QString());
}

TPrintJob::~TPrintJob() = default;

bool TPrintJob::Fits(const QPrinter& printer) const
{
    const bool header = !headerFooter_.HeaderLeft.isEmpty() || !headerFooter_.HeaderRight.isEmpty();
    const bool footer = !headerFooter_.FooterLeft.isEmpty() || !headerFooter_.FooterRight.isEmpty();
    return !TextAreaMm(setup_, PaperMmOf(printer), LineMm(d_->font), header, footer).isEmpty();
}

// Returns the number of pages drawn, or -1 when the text does not fit or printing fails. One time
// stamp serves the whole run, so $TIME$ does not change from page to page.
int TPrintJob::Print(TZklPrinter& printer)
{
    if (!Fits(printer))
        return -1;
    const QDateTime now = QDateTime::currentDateTime();
    auto prepare = [&](TZklPrinter& p) {
        p.Setup = setup_;
        p.HeaderFooter = headerFooter_;
        p.Font = d_->font;
        p.Now = now;
        p.PagesDrawn = 0;
        p.setWrapMode(setup_.Wrap ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
        p.setMagnification(0);
    };
    // First pass: the same paper, margins, wrap and font on a scratch file,
    // only to count the pages for "$PAGECOUNT$".
    pageCount_ = 0;
    {
        // Declared before the printer, so the printer is destroyed first and the scratch file is
        // no longer in use when the directory is removed.
        QTemporaryDir scratch;
        TZklPrinter counter(QPrinter::HighResolution);
        counter.setOutputFormat(QPrinter::PdfFormat);
        counter.setOutputFileName(scratch.filePath(QStringLiteral("count.pdf")));
        // Line and page breaks depend on the device's resolution, so the counter takes it over
        // along with the layout.
        counter.setResolution(printer.resolution());
        counter.setPageLayout(printer.pageLayout());
        counter.setFullPage(true);
        prepare(counter);
        counter.DrawHeaders = false;
        if (counter.printRange(&d_->view))
            pageCount_ = counter.PagesDrawn;
    }
    prepare(printer);
    printer.DrawHeaders = true;
    printer.PageCount = pageCount_;
    if (!printer.printRange(&d_->view))
        return -1;
    pageCount_ = printer.PagesDrawn;
    return pageCount_;
}

bool PrinterInstalled()
{
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

QString DefaultPdfPath(const QString& fileName, const QString& caption)
{
    // The PDF goes beside the document; only the last suffix is dropped, so notes.v2.txt becomes
    // notes.v2.pdf.
    if (!fileName.isEmpty()) {
        const QFileInfo f(fileName);
        return f.dir().filePath(f.completeBaseName() + QStringLiteral(".pdf"));
    }
    QString name = caption.trimmed();
    // A slash would name a folder: the caption a/b becomes a_b.pdf in the home directory.
    name.replace(u'/', u'_');
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        name = QStringLiteral("print");
    return QDir(QDir::homePath()).filePath(name + QStringLiteral(".pdf"));
}

void PrintToFileWhenNoPrinter(QPrinter& printer, const QString& pdfPath)
{
    if (PrinterInstalled())
        return;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath);
}

bool PrintBusy(const TfmEditor* window)
{
    return BusyWindows().contains(window);
}

TPrintBusyMark::TPrintBusyMark(const TfmEditor* window)
    : w_(window)
{
    ++BusyWindows()[w_];
}

TPrintBusyMark::~TPrintBusyMark()
{
    // The last mark removes the entry, since PrintBusy asks only whether the key exists; a
    // leftover 0 would still count as busy.
    if (--BusyWindows()[w_] <= 0)
        BusyWindows().remove(w_);
}

// ------------------------------------------------------------- commands

namespace {

THeaderFooter HeaderFooterOf(TfmEditor* w)
{
    return MakeHeaderFooter(DocKey(w), DocDisplayName(w, 0), PageSetup().Colontituls);
}

void PreparePrinter(QPrinter& printer, TfmEditor* w)
{
    printer.setPageSize(PrintPaper());
    printer.setDocName(w->windowTitle());
    printer.setFullPage(true);
    PrintToFileWhenNoPrinter(printer, DefaultPdfPath(w->FileName, DocKey(w)));
}

// Page setup values the dialog never saw (an old key) are checked here too.
bool CheckFits(TPrintJob& job, const QPrinter& printer, QWidget* parent)
{
    if (job.Fits(printer))
        return true;
    ShowMessage(MsgKind::Warning, MarginsTooLargeText(PaperMmOf(printer)), MsgButtons::Ok, parent);
    return false;
}

} // namespace

// Shows no dialog or message of its own; -1 covers a null window, margins that do not fit and
// failed printing. The path set here replaces the one PreparePrinter may have chosen.
int PrintDocToPdf(TfmEditor* w, const QString& pdfPath)
{
    if (!w)
        return -1;
    TPrintBusyMark busy(w);
    TZklPrinter printer(QPrinter::HighResolution);
    PreparePrinter(printer, w);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath);
    TPrintJob job(w->seEditor, PageSetup(), HeaderFooterOf(w));
    if (!job.Fits(printer))
        return -1;
    return job.Print(printer);
}

void dxPrinterSetupClick(QWidget* parent)
{
    if (!PrinterInstalled()) {
        ShowMessage(MsgKind::Information, kNoPrinterText, MsgButtons::Ok, parent);
        return;
    }
    QPrinter printer;
    printer.setPageSize(PrintPaper());
    QPageSetupDialog dialog(&printer, parent);
    // Only the page size is taken over; PreparePrinter hands it to later printers.
    if (dialog.exec() == QDialog::Accepted)
        PrintPaper() = printer.pageLayout().pageSize();
}

void dxPrintClick(QWidget* parent)
{
    // With no printer installed the print dialog still opens: Qt's print to
    // a PDF file is then its only choice.
    TfmEditor* w = fmZKLMain ? fmZKLMain->ActiveDocWindow() : nullptr;
    if (!w)
        return;
    if (w->Page() == 1 && w->Preview) {
        w->Preview->PrintPage(parent, DefaultPdfPath(w->FileName, DocKey(w)));
        return;
    }
    // The dialogs run an event loop of their own, in which this command can be called again; the
    // mark set below keeps a second run for the same window out.
    if (PrintBusy(w))
        return;
    TPrintBusyMark busy(w);
    TZklPrinter printer(QPrinter::HighResolution);
    PreparePrinter(printer, w);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    TPrintJob job(w->seEditor, PageSetup(), HeaderFooterOf(w));
    // The dialog may have changed the paper since the margins were accepted.
    if (!CheckFits(job, printer, parent))
        return;
    job.Print(printer);
}

void dxPreviewClick(QWidget* parent)
{
    TfmEditor* w = fmZKLMain ? fmZKLMain->ActiveDocWindow() : nullptr;
    if (!w)
        return;
    if (w->Page() == 1 && w->Preview) {
        w->Preview->PrintPreview(parent);
        return;
    }
    if (PrintBusy(w))
        return;
    TPrintBusyMark busy(w);
    // The job and the printer are declared before the preview, so they outlive it, as its
    // constructor requires.
    TPrintJob job(w->seEditor, PageSetup(), HeaderFooterOf(w));
    TZklPrinter printer(QPrinter::HighResolution);
    PreparePrinter(printer, w);
    if (!CheckFits(job, printer, parent))
        return;
    TfmPreview preview(&job, &printer, parent);
    preview.showMaximized();
    preview.exec();
}

} // namespace zkl
