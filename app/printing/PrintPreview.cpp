/*
 * Shows the pages of a print job in a dialog with a toolbar, a page view and a status line, and
 * prints them on request. The page view asks for its pages through paintRequested, and the job
 * then prints into the shared printer_, so preview and paper come from the same layout code.
 * shown_ and moved_ hold page 1 at its top while the window is shown and maximised, until the user
 * scrolls or turns a page. Printing uses a printer of its own, which takes over the page layout
 * and document name of the previewed one.
 */
#include "app/printing/PrintPreview.h"

#include "app/printing/Printing.h"
#include "platform/MessageBox.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QGraphicsView>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QScrollBar>
#include <QTimer>
#include <QPrinterInfo>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace zkl {

TfmPreview::TfmPreview(TPrintJob* job, TZklPrinter* printer, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
    , job_(job)
    , printer_(printer)
{
    setWindowTitle(QStringLiteral("Предварительный просмотр"));
    resize(696, 480);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    dxBarManagerPrint = new QToolBar(QStringLiteral("Печать"), this);
    dxBarManagerPrint->setMovable(false);
    lay->addWidget(dxBarManagerPrint);
    auto icon = [](const char* name) { return QIcon::fromTheme(QString::fromLatin1(name)); };
    dxFirst = dxBarManagerPrint->addAction(icon("go-first"), QStringLiteral("К &первой странице"));
    dxPrevious = dxBarManagerPrint->addAction(icon("go-previous"), QStringLiteral("К пр&едыдущей"));
    dxNext = dxBarManagerPrint->addAction(icon("go-next"), QStringLiteral("К с&ледующей"));
    dxLast = dxBarManagerPrint->addAction(icon("go-last"), QStringLiteral("К п&оследней странице"));
    dxBarManagerPrint->addSeparator();
    dxScale = dxBarManagerPrint->addAction(icon("zoom-fit-best"), QStringLiteral("&Масштаб"));
    dxScale->setToolTip(QStringLiteral("Масштаб отображения"));
    dxScale->setStatusTip(dxScale->toolTip());
    pmPrintZoom = new QMenu(this);
    const struct {
        const char* caption;
        int tag;
    } zooms[] = {{"Страница &целиком", -1}, {"По &ширине", -2}, {nullptr, 0}, {"25%", 25}, {"50%", 50},
                 {"75%", 75}, {"100%", 100}, {"200%", 200}, {"300%", 300}, {"400%", 400}};
    // A null caption stands for a separator. The lambda below copies the tag, since z is gone by
    // the time the entry is clicked.
    for (const auto& z : zooms) {
        if (!z.caption) {
            pmPrintZoom->addSeparator();
            continue;
        }
        QAction* a = pmPrintZoom->addAction(QString::fromUtf8(z.caption));
        const int tag = z.tag;
        connect(a, &QAction::triggered, this, [this, tag] { dxWholePageClick(tag); });
    }
    dxScale->setMenu(pmPrintZoom);
    // The button keeps its own click, which toggles the fit in dxScaleClick; its arrow opens the
    // zoom menu.
    if (auto* b = qobject_cast<QToolButton*>(dxBarManagerPrint->widgetForAction(dxScale)))
        b->setPopupMode(QToolButton::MenuButtonPopup);
    dxPrint = dxBarManagerPrint->addAction(icon("document-print"), QStringLiteral("Пе&чать"));
    dxBarManagerPrint->addSeparator();
    dxClose = dxBarManagerPrint->addAction(icon("window-close"), QStringLiteral("&Закрыть"));
    dxClose->setToolTip(QStringLiteral("Закрыть окно"));
    dxClose->setStatusTip(dxClose->toolTip());

    SynEditPrintPreview = new QPrintPreviewWidget(printer, this);
    lay->addWidget(SynEditPrintPreview, 1);
    dxStatusBarPrint = new QStatusBar(this);
    StatusPage = new QLabel(dxStatusBarPrint);
    StatusPage->setMinimumWidth(180);
    StatusPage->setAlignment(Qt::AlignCenter);
    StatusHint = new QLabel(dxStatusBarPrint);
    StatusHint->setMinimumWidth(400);
    dxStatusBarPrint->addWidget(StatusPage);
    dxStatusBarPrint->addWidget(StatusHint, 1);
    lay->addWidget(dxStatusBarPrint);

    connect(SynEditPrintPreview, &QPrintPreviewWidget::paintRequested, this, &TfmPreview::PaintRequested);
    connect(SynEditPrintPreview, &QPrintPreviewWidget::previewChanged, this, &TfmPreview::UpdatePagePanel);
    connect(dxFirst, &QAction::triggered, this, [this] { ShowFirstPage(); });
    connect(dxPrevious, &QAction::triggered, this, [this] {
        SynEditPrintPreview->setCurrentPage(qMax(1, SynEditPrintPreview->currentPage() - 1));
        UpdatePagePanel();
    });
    connect(dxNext, &QAction::triggered, this, [this] {
        SynEditPrintPreview->setCurrentPage(qMin(PageCount(), SynEditPrintPreview->currentPage() + 1));
        UpdatePagePanel();
    });
    connect(dxLast, &QAction::triggered, this, [this] { SynEditPrintPreview->setCurrentPage(PageCount()); UpdatePagePanel(); });
    connect(dxScale, &QAction::triggered, this, &TfmPreview::dxScaleClick);
    connect(dxPrint, &QAction::triggered, this, &TfmPreview::dxPrintClick);
    connect(dxClose, &QAction::triggered, this, &QDialog::close);
    // The tip is read at hover time, so the printer name that showEvent adds later is shown too.
    // An action without a status tip falls back to its tool tip, which Qt derives from the caption
    // unless one is set.
    for (QAction* a : dxBarManagerPrint->actions())
        connect(a, &QAction::hovered, this, [this, a] { StatusHint->setText(a->statusTip().isEmpty() ? a->toolTip() : a->statusTip()); });
    SynEditPrintPreview->fitToWidth();
    // actionTriggered comes from the user's scrolling and not from setValue, so the scrolling done
    // in ShowFirstPage leaves moved_ alone.
    if (auto* view = SynEditPrintPreview->findChild<QGraphicsView*>())
        connect(view->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { moved_ = true; });
    // dxFirst is left out: it leads to the place where resizeEvent would keep the view anyway.
    for (QAction* a : {dxPrevious, dxNext, dxLast})
        connect(a, &QAction::triggered, this, [this] { moved_ = true; });
}

void TfmPreview::PaintRequested(QPrinter* printer)
{
    // Print needs a TZklPrinter, so the job runs only when the widget hands back the very printer
    // given to the constructor.
    if (printer == printer_)
        job_->Print(*printer_);
}

void TfmPreview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window gets a show event whenever it reappears; the rebuild and the jump to page 1 belong
    // to the first one.
    if (shown_)
        return;
    shown_ = true;
    SynEditPrintPreview->updatePreview();
    ShowFirstPage();
    // Maximising resizes the window after this; the view keeps the top of
    // the first page in sight until the user moves.
    QTimer::singleShot(0, this, [this] {
        // Runs from the event loop, after the current event; a page other than 1 means the view
        // has moved on and must not be pulled back.
        if (SynEditPrintPreview->currentPage() == 1)
            ShowFirstPage();
    });
    const QPrinterInfo def = QPrinterInfo::defaultPrinter();
    if (!def.isNull())
        dxPrint->setToolTip(QStringLiteral("Печатать на (") + def.printerName() + u')');
    dxPrint->setStatusTip(dxPrint->toolTip());
    UpdatePagePanel();
}

void TfmPreview::ShowFirstPage()
{
    // The widget scrolls only when the page number changes: page 1 shown
    // first would stand centred, between the pages.
    SynEditPrintPreview->setCurrentPage(1);
    // The graphics view is an internal child of the preview widget, so it is looked up by type and
    // checked for null.
    if (auto* view = SynEditPrintPreview->findChild<QGraphicsView*>()) {
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->minimum());
        // With a custom zoom the sideways position stays as it is; in the two fitting modes it
        // goes back to the left edge.
        if (AtPageWidth() || SynEditPrintPreview->zoomMode() == QPrintPreviewWidget::FitInView)
            view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->minimum());
    }
    UpdatePagePanel();
}

void TfmPreview::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // shown_ keeps out resizes that come before the first rebuild.
    if (shown_ && !moved_ && SynEditPrintPreview->currentPage() == 1)
        ShowFirstPage();
}

int TfmPreview::PageCount() const
{
    return SynEditPrintPreview->pageCount();
}

bool TfmPreview::AtPageWidth() const
{
    return SynEditPrintPreview->zoomMode() == QPrintPreviewWidget::FitToWidth;
}

void TfmPreview::UpdatePagePanel()
{
    StatusPage->setText(QStringLiteral("Страница ") + QString::number(SynEditPrintPreview->currentPage())
                        + QStringLiteral(" из ") + QString::number(PageCount()));
}

void TfmPreview::dxScaleClick()
{
    // Whatever is not page width, a custom 75% included, goes to page width first; the next click
    // shows the whole page.
    if (AtPageWidth())
        SynEditPrintPreview->fitInView();
    else
        SynEditPrintPreview->fitToWidth();
    if (auto* view = SynEditPrintPreview->findChild<QGraphicsView*>())
        connect(view->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { moved_ = true; });
    for (QAction* a : {dxPrevious, dxNext, dxLast})
        connect(a, &QAction::triggered, this, [this] { moved_ = true; });
}

void TfmPreview::dxWholePageClick(int tag)
{
    if (tag == -1) {
        SynEditPrintPreview->fitInView();
    } else if (tag == -2) {
        SynEditPrintPreview->fitToWidth();
    } else {
        SynEditPrintPreview->setZoomMode(QPrintPreviewWidget::CustomZoom);
        // 100.0 keeps the division in floating point: 75 gives 0.75, where whole numbers would
        // give 0.
        SynEditPrintPreview->setZoomFactor(tag / 100.0);
    }
}

void TfmPreview::dxPrintClick()
{
    // A second printer takes the dialog's choices, so the one the preview paints on keeps its
    // settings.
    TZklPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(printer_->pageLayout());
    printer.setDocName(printer_->docName());
    // Set after the layout, which brings its own page mode along.
    printer.setFullPage(true);
    if (!PrinterInstalled()) {
        // No printer: the pages go to a PDF file the user confirms or picks.
        PrintToFileWhenNoPrinter(printer, printer_->outputFileName());
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    job_->Print(printer);
    // Rebuilds the pages through PaintRequested, which runs the job again on printer_.
    SynEditPrintPreview->updatePreview();
}

} // namespace zkl
