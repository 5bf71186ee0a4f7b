#pragma once
// Printing the editor text: the header and footer of a document, the print
// engine over a hidden copy of the editor's view, and the main window's
// print commands.
#include <QDateTime>
#include <QFont>
#include <QRectF>
#include <QPointer>
#include <QString>
#include <memory>

#include <Qsci/qsciprinter.h>

#include "app/printing/PageSetup.h"

class QsciScintilla;
class QWidget;

namespace zkl {

class TfmEditor;

// The fixed texts of header and footer; only these are expanded.
inline const QString kHeaderRightText = QStringLiteral("$DATE$ $TIME$");
inline const QString kFooterLeftText = QStringLiteral("Zelkora");
inline const QString kFooterRightText = QStringLiteral("Страница $PAGENUM$ из $PAGECOUNT$");
inline const QString kNoPrinterText = QStringLiteral("В системе не найдено принтера, используемого по умолчанию!");

struct THeaderFooter {
    QString HeaderLeft;  // taken literally: a path may hold "$DATE$"
    QString HeaderRight; // templates with placeholders
    QString FooterLeft;
    QString FooterRight;
    bool IsEmpty() const { return HeaderLeft.isEmpty() && HeaderRight.isEmpty() && FooterLeft.isEmpty() && FooterRight.isEmpty(); }
};

// The document key when it is shorter than 50 characters, else the display
// name (the file name).
QString HeaderKeyText(const QString& key, const QString& displayName);
// SetPrintHeaderFooter: empty while Colontituls is off.
THeaderFooter MakeHeaderFooter(const QString& key, const QString& displayName, bool colontituls);
// "$DATE$", "$TIME$", "$PAGENUM$" and "$PAGECOUNT$" of a fixed text.
QString ExpandPlaceholders(const QString& text, const QDateTime& now, int page, int pageCount);

// The printer the text is painted on: it lays out each page after the page
// setup (margins in millimetres from the paper's edge) and draws the header
// and footer.
class TZklPrinter : public QsciPrinter {
public:
    explicit TZklPrinter(QPrinter::PrinterMode mode = QPrinter::HighResolution);
    void formatPage(QPainter& painter, bool drawing, QRect& area, int pagenr) override;

    TPageSetup Setup;
    THeaderFooter HeaderFooter;
    QFont Font;
    QDateTime Now;
    int PageCount = 0;      // "$PAGECOUNT$"
    bool DrawHeaders = true; // off in the counting pass
    int PagesDrawn = 0;
};

// The text area of a page in millimetres, or an empty rectangle when the
// margins (and the header and footer lines) leave none.
QRectF TextAreaMm(const TPageSetup& setup, const QSizeF& paperMm, double lineMm, bool header, bool footer);

// One print of an editor's text. The text is printed from a hidden view of
// the same document, so the user's editor keeps its margins, styles and
// modified mark whatever the page setup asks for and however the print ends.
class TPrintJob {
public:
    TPrintJob(QsciScintilla* editor, const TPageSetup& setup, const THeaderFooter& headerFooter);
    ~TPrintJob();
    TPrintJob(const TPrintJob&) = delete;
    TPrintJob& operator=(const TPrintJob&) = delete;

    // Whether the margins leave room on the printer's paper.
    bool Fits(const QPrinter& printer) const;
    // Prints every page on the printer (a first pass counts the pages for
    // "$PAGECOUNT$"); the number of pages, or -1 when nothing was printed.
    int Print(TZklPrinter& printer);
    int PageCount() const { return pageCount_; }

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
    TPageSetup setup_;
    THeaderFooter headerFooter_;
    int pageCount_ = 0;
};

// Whether a printer is installed.
bool PrinterInstalled();
// Where printing goes while no printer is installed: a PDF file beside the
// document (its name with ".pdf"), or in the home folder for an unnamed one.
QString DefaultPdfPath(const QString& fileName, const QString& caption);
// With no printer installed, a printer writes that file (the print dialog
// offers it, and the user may pick another).
void PrintToFileWhenNoPrinter(QPrinter& printer, const QString& pdfPath);

// The main window's commands.
void dxPrinterSetupClick(QWidget* parent);
void dxPrintClick(QWidget* parent);
void dxPreviewClick(QWidget* parent);
// Prints a document window's text to a PDF file without any dialog (what
// print does after its dialog, also used by tests); the page count or -1.
int PrintDocToPdf(TfmEditor* window, const QString& pdfPath);

// Whether a print of this window is running (its closing waits).
bool PrintBusy(const TfmEditor* window);
// Marks a window as printing while it lives.
class TPrintBusyMark {
public:
    explicit TPrintBusyMark(const TfmEditor* window);
    ~TPrintBusyMark();
    TPrintBusyMark(const TPrintBusyMark&) = delete;
    TPrintBusyMark& operator=(const TPrintBusyMark&) = delete;

private:
    const TfmEditor* w_;
};

} // namespace zkl
