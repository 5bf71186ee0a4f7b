#pragma once
// The print-preview window "Предварительный просмотр" of the editor text.
#include <QDialog>

class QAction;
class QLabel;
class QMenu;
class QPrintPreviewWidget;
class QPrinter;
class QStatusBar;
class QToolBar;

namespace zkl {

class TPrintJob;
class TZklPrinter;

class TfmPreview : public QDialog {
    Q_OBJECT
public:
    // The job and the printer outlive the window.
    TfmPreview(TPrintJob* job, TZklPrinter* printer, QWidget* parent = nullptr);

    QToolBar* dxBarManagerPrint;
    QAction* dxFirst;
    QAction* dxPrevious;
    QAction* dxNext;
    QAction* dxLast;
    QAction* dxScale;
    QAction* dxPrint;
    QAction* dxClose;
    QMenu* pmPrintZoom;
    QPrintPreviewWidget* SynEditPrintPreview;
    QStatusBar* dxStatusBarPrint;
    QLabel* StatusPage;
    QLabel* StatusHint;

    void dxScaleClick();
    // tag -1 whole page, -2 page width, else the scale in percent.
    void dxWholePageClick(int tag);
    void dxPrintClick();
    // Pages of the last rebuild.
    int PageCount() const;
    bool AtPageWidth() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PaintRequested(QPrinter* printer);
    void UpdatePagePanel();
    // Page 1 from its top.
    void ShowFirstPage();
    TPrintJob* job_;
    TZklPrinter* printer_;
    bool shown_ = false;
    bool moved_ = false; // the user has scrolled or turned a page
};

} // namespace zkl
