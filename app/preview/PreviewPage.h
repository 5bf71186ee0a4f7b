#pragma once
// The preview page of a document window: the document in the embedded
// browser, under a web address where a local folder maps to one, with the
// page's own address history, input parameters and toolbar.
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

#include "app/preview/PreviewAddress.h"
#include "app/preview/PreviewBrowser.h"

class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QPrinter;
class QProgressBar;
class QSplitter;
class QTimer;
class QToolBar;
class QUrl;
class QWebEngineView;

namespace zkl {

class TfmEditor;
class TfmZKLMain;
class TMenuRefill;

// FindMainPreviewDoc: the key of the first named window (in the frame's
// order) marked green, else the given key.
QString FindMainPreviewDoc(TfmZKLMain* main, const QString& key);
// PreviewUrl: the address under which a window's document is previewed.
QString PreviewUrl(TfmEditor* window);

class TPreviewPage : public QWidget, private TPreviewBrowserHost {
    Q_OBJECT
public:
    TPreviewPage(TfmEditor* window, TfmZKLMain* main);
    ~TPreviewPage() override;

    // Controls.
    QToolBar* dxBarDockControl1;
    QAction* dxBack;
    QAction* dxForward;
    QAction* dxBrowserOptions;
    QAction* dxFindIE;
    QAction* dxSaveHTML;
    QAction* dxShowHTML;
    QAction* dxInput;
    QAction* dxStop;
    QAction* dxRefresh;
    QComboBox* cbURLs;
    QMenu* pmHistoryBack;
    QMenu* pmHistoryForward;
    QSplitter* spInput;
    QListWidget* lbInput;
    // The browser's view, made on the first preview by the browser module.
    QWebEngineView* WebBrowser = nullptr;
    QMenu* pmInParams;
    QAction* dxInParamAdd;
    QAction* dxInParamEdit;
    QAction* dxInParamDel;
    QAction* dxInParamClear;
    QAction* dxRemember;
    QAction* dxParamsExec;
    QProgressBar* pbBrowser;
    QLabel* StatusMark;   // panel 2: the main preview document mark
    QLabel* StatusText;   // panel 4

    TBrowseHistory History;
    QString RememberedParams;
    bool MainPreviewMark = false;

    // The page switch (0 editor, 1 preview).
    void TabSetChange(int page);
    void NavigateAddress();
    void UpdateSizePanel(int page);
    void SetSizeStale(bool fresh);
    void ShowParamsPanel();
    void HideParamsPanel();
    void EditParam(bool edit);
    // Items of lbInput in order.
    QStringList ParamItems() const;

    void dxBackClick();
    void dxForwardClick();
    void dxParamsExecClick();
    void dxInParamDelClick();
    void dxInParamClearClick();
    void dxStatusBarBrowserPanels2Click();
    void dxSaveHTMLClick();
    // Saves the loaded page to a file; the result comes asynchronously
    // (`done` with true on success; a failure has shown the error box).
    void SaveHtmlTo(const QString& path, std::function<void(bool)> done = {});
    void dxShowHTMLClick();
    void dxFindIEClick();
    void dxBrowserOptionsClick();

    // The browser's print and print preview of the loaded page.
    // With no printer installed the dialog offers a PDF file, `pdfPath` first.
    void PrintPage(QWidget* parent, const QString& pdfPath = QString());
    void PrintPreview(QWidget* parent);
    // Prints the loaded page on a printer and waits for the end (nested
    // loop, at most `timeoutMs`); true when printed.
    bool PrintAndWait(QPrinter* printer, int timeoutMs = 60000);
    bool Printing() const { return printing_; }
    // What takes the keys while this page is shown: the browser, or the
    // page itself while there is none.
    QWidget* FocusTarget() { return browserWidget_ ? browserWidget_ : this; }

    // The title of the page shown when it is another page than the one the
    // preview started on (moved to by a link); empty otherwise.
    QString ShownTitle() const { return shownTitle_; }

    // Whether a load is running, and the number of loads finished so far.
    bool Loading() const { return loading_; }
    int LoadsFinished() const { return loadsFinished_; }
    // Set when the refresh after the page switch's load has been asked for.
    int RefreshesDone() const { return refreshesDone_; }

    // Called by the web page before every navigation of a frame.
    bool BeforeNavigate(const QUrl& url, bool mainFrame, bool userClick) override;
    // Whether the user clicked or typed in the browser a moment ago.
    bool UserInputRecent() const override;

    // Opens the options dialog on its preview tab (set by the options dialog's
    // owner; the default runs the command "dxParams").
    static void SetOptionsOpener(std::function<void()> opener);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Makes the browser when it does not exist yet; false (the page then
    // says why) when the browser module cannot be loaded.
    bool EnsureBrowser();

private:
    void RecordNavigation(const QString& address);
    void LoadStarted() override;
    void LoadProgress(int progress) override;
    void LoadFinished(bool ok) override;
    void LinkHovered(const QString& url) override;
    QList<QUrl> MappedServers() const override;
    bool MappedToServer(const QUrl& file) const override;
    void TitleChanged() override;
    bool AskForPage(TPageQuestion kind, const QString& text, QString* value) override;
    void ShowNotices(const QString& address);
    void FillHistoryMenu(QMenu* menu, bool back);
    void ApplyAddressList(const QString& address);

    TfmEditor* w_;
    TfmZKLMain* main_;
    TMenuRefill* backRefill_;
    TMenuRefill* forwardRefill_;
    std::unique_ptr<TPreviewBrowser> page_;
    QWidget* browserWidget_ = nullptr;
    QWidget* browserArea_ = nullptr;
    QLabel* browserMissing_ = nullptr;
    QString lastFind_;
    QStringList addressList_;
    bool loading_ = false;
    int loadSerial_ = 0;
    int loadsFinished_ = 0;
    // The refresh that follows the page switch's load, tied to that load.
    bool refreshArmed_ = false;
    int refreshLoad_ = 0;
    int refreshesDone_ = 0;
    QTimer* refreshLimit_ = nullptr;
    QElapsedTimer lastUserInput_;
    bool printing_ = false;
    QString savePath_;
    std::function<void(bool)> saveDone_;
    QString shownTitle_;
};

// The main window's commands of the preview: dxPreviewOrEdit (F9) and
// dxPreviewInBrowser (Ctrl+F9), connected with SetCommand.
void InstallPreviewCommands(TfmZKLMain* main);
void dxPreviewOrEditClick(TfmZKLMain* main);
void dxPreviewInBrowserClick(TfmZKLMain* main);
// Whether the external viewer may be handed this address: http(s) or a
// local file with a web-document extension.
bool ExternalViewAllowed(const QString& address);

} // namespace zkl
