/*
 * Runs the preview page of a document window: its toolbar, address box, parameter list, status
 * marks and the browser, which is made on first use. A navigation starts as text in the address
 * box; NavigateAddress loads it, the browser asks BeforeNavigate, and RecordNavigation then brings
 * history, box and parameter list into line. Until EnsureBrowser has succeeded page_ is null, so
 * code that uses it tests it first. Loads are numbered, which ties the refresh TabSetChange asks
 * for to one load. The green mark links the windows: a marked window's document is what the others
 * preview.
 */
#include "app/preview/PreviewPage.h"

#include "core/editor/SynEdit.h"
#include "app/document/DocumentWindow.h"
#include "core/MenuRefill.h"
#include "core/Routines.h"
#include "core/SafeFileDialog.h"
#include "app/preview/InputParams.h"
#include "app/printing/Printing.h"
#include "app/files/Saving.h"
#include "app/mainwindow/MainWindow.h"
#include "assist/CodeExplorerQueries.h"
#include "platform/CodePage.h"
#include "platform/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QChildEvent>
#include <QComboBox>
#include "platform/OpenAddress.h"
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace zkl {

// How long the refresh after a preview's load waits for that load.
constexpr int kRefreshWaitMs = 30000;

namespace {

// A static inside a function is built at its first use, so the opener can be set at any moment of
// start-up. While it is empty, ShowNotices falls back to the "dxParams" command.
std::function<void()>& OptionsOpener()
{
    static std::function<void()> opener;
    return opener;
}

QString UnsavedDocPage()
{
    // Qt WebEngine shows no custom about: pages: a small page carries the text.
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>about:blank</title></head>"
                          "<body><p>Документ не сохранялся!</p></body></html>");
}

} // namespace

// ------------------------------------------------------------- services

QString FindMainPreviewDoc(TfmZKLMain* main, const QString& key)
{
    // Without a main window there are no other windows to search, and the caller's own key stands.
    if (!main)
        return key;
    // The first marked window in creation order decides. dxStatusBarBrowserPanels2Click clears the
    // other marks when it sets one, so at most one normally carries it.
    for (QMdiSubWindow* sub : main->mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        auto* w = qobject_cast<TfmEditor*>(sub);
        // An unnamed window has no address to show for the others.
        if (w && w->Preview && w->Preview->MainPreviewMark && !w->FileName.isEmpty())
            return DocKey(w);
    }
    return key;
}

QString PreviewUrl(TfmEditor* w)
{
    // Tested before the search for a marked window: a document without a name shows the notice
    // text even while another window is marked.
    if (!w || w->FileName.isEmpty())
        return kUnsavedDocAddress;
    TfmZKLMain* main = fmZKLMain;
    const QString key = FindMainPreviewDoc(main, DocKey(w));
    if (!main)
        return key;
    return LocalPathToUrl(key, main->AppOptions.ReplaceAddrs, main->ReplaceAddrsList);
}

void TPreviewPage::SetOptionsOpener(std::function<void()> opener)
{
    OptionsOpener() = std::move(opener);
}

// ------------------------------------------------------------- page

TPreviewPage::TPreviewPage(TfmEditor* window, TfmZKLMain* main)
    : QWidget(window->PreviewPage)
    , w_(window)
    , main_(main)
{
    // This widget goes into a layout of the window's own page, so it fills that page and follows
    // its size.
    auto* outer = new QVBoxLayout(window->PreviewPage);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(this);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    dxBarDockControl1 = new QToolBar(QStringLiteral("Просмотр"), this);
    dxBarDockControl1->setMovable(false);
    dxBarDockControl1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    lay->addWidget(dxBarDockControl1);
    auto icon = [](const char* name) { return QIcon::fromTheme(QString::fromLatin1(name)); };
    // The buttons appear in the order of these calls, separators between them included.
    auto add = [&](const char* name, const char* iconName, const QString& caption, const QString& hint) {
        QAction* a = new QAction(icon(iconName), caption, this);
        a->setObjectName(QString::fromLatin1(name));
        if (!hint.isEmpty())
            a->setToolTip(hint);
        dxBarDockControl1->addAction(a);
        return a;
    };
    dxBack = add("dxBack", "go-previous", QStringLiteral("&Назад"), QStringLiteral("Назад на предыдущую страницу (Alt+Left)"));
    dxForward = add("dxForward", "go-next", QStringLiteral("&Вперед"), QStringLiteral("Вперед на следующую страницу (Alt+Right)"));
    pmHistoryBack = new QMenu(this);
    pmHistoryForward = new QMenu(this);
    dxBack->setMenu(pmHistoryBack);
    dxForward->setMenu(pmHistoryForward);
    // The toolbar makes a button when its action is added, so the button can be fetched from here
    // on. With MenuButtonPopup a click on the button steps once and the arrow beside it opens the
    // history.
    for (QAction* a : {dxBack, dxForward}) {
        if (auto* b = qobject_cast<QToolButton*>(dxBarDockControl1->widgetForAction(a))) {
            b->setPopupMode(QToolButton::MenuButtonPopup);
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        }
    }
    dxBarDockControl1->addSeparator();
    dxBrowserOptions = add("dxBrowserOptions", "configure", QStringLiteral("Настройки..."), QStringLiteral("Настройки браузера"));
    dxFindIE = add("dxFindIE", "edit-find", QStringLiteral("Найти по тексту..."), QStringLiteral("Найти по тексту в браузере"));
    dxBarDockControl1->addSeparator();
    dxSaveHTML = add("dxSaveHTML", "document-save-as", QStringLiteral("Со&хранить страницу..."), QString());
    dxShowHTML = add("dxShowHTML", "text-html", QStringLiteral("Прос&мотреть HTML-код..."), QString());
    dxBarDockControl1->addSeparator();
    dxInput = add("dxInput", "view-list-details", QStringLiteral("Входные параметры"), QString());
    dxInput->setCheckable(true);
    dxBarDockControl1->addSeparator();
    dxStop = add("dxStop", "process-stop", QStringLiteral("О&становить"), QStringLiteral("Остановить загрузку страницы"));
    dxRefresh = add("dxRefresh", "view-refresh", QStringLiteral("&Обновить"), QString());
    if (auto* b = qobject_cast<QToolButton*>(dxBarDockControl1->widgetForAction(dxRefresh)))
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The keys live only on the shown preview page, so two previews (or the
    // main window's Esc) never make them ambiguous.
    dxStop->setShortcut(QKeySequence(Qt::Key_Escape));
    dxRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    for (QAction* a : {dxStop, dxRefresh}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // The shortcut's context is judged by the widgets that hold the action. Held by the
        // toolbar alone, the keys would work with the focus in the toolbar and not in the browser.
        addAction(a);
    }
    dxBarDockControl1->addWidget(new QLabel(QStringLiteral(" Адрес "), dxBarDockControl1));
    cbURLs = new QComboBox(dxBarDockControl1);
    cbURLs->setEditable(true);
    // ApplyAddressList fills this list; the box must not add the typed text by itself on Enter.
    cbURLs->setInsertPolicy(QComboBox::NoInsert);
    cbURLs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    dxBarDockControl1->addWidget(cbURLs);

    spInput = new QSplitter(Qt::Horizontal, this);
    lbInput = new QListWidget(spInput);
    // Rows are kept in sorted order, and ParamItems reads them in that order, so a rebuilt query
    // lists its parameters sorted.
    lbInput->setSortingEnabled(true);
    // One pixel is the hidden state of the panel: it is made non-collapsible below, and the code
    // takes a width above 1 as open.
    lbInput->setMinimumWidth(1);
    // eventFilter opens the menu itself on the right press, after it has chosen the row under the
    // pointer.
    lbInput->setContextMenuPolicy(Qt::NoContextMenu);
    // The browser itself is made when the page is first shown: a window that
    // is only edited never starts the browser's processes.
    browserArea_ = new QWidget(spInput);
    auto* areaLay = new QVBoxLayout(browserArea_);
    areaLay->setContentsMargins(0, 0, 0, 0);
    // The order of these two calls gives the list index 0 and the browser area index 1, which the
    // settings below rely on.
    spInput->addWidget(lbInput);
    spInput->addWidget(browserArea_);
    spInput->setCollapsible(0, false);
    spInput->setCollapsible(1, false);
    spInput->setStretchFactor(1, 1);
    // The panel starts hidden, and the browser area takes the rest.
    spInput->setSizes({1, 1000});
    lay->addWidget(spInput, 1);

    pmInParams = new QMenu(this);
    dxInParamAdd = pmInParams->addAction(QStringLiteral("&Добавить..."));
    dxInParamEdit = pmInParams->addAction(QStringLiteral("&Редактировать..."));
    pmInParams->addSeparator();
    dxInParamDel = pmInParams->addAction(QStringLiteral("&Удалить"));
    dxInParamClear = pmInParams->addAction(QStringLiteral("&Очистить"));
    pmInParams->addSeparator();
    dxRemember = pmInParams->addAction(QStringLiteral("&Запомнить"));
    dxRemember->setCheckable(true);
    pmInParams->addSeparator();
    dxParamsExec = pmInParams->addAction(QStringLiteral("&Выполнить"));
    dxParamsExec->setToolTip(QStringLiteral("Выполнить с новыми параметрами"));

    // Status bar panels 1, 2 and 4 of the window (0 holds the page tabs, 3 the size).
    QStatusBar* bar = w_->dxStatusBarBrowser;
    pbBrowser = new QProgressBar(bar);
    pbBrowser->setRange(0, 100);
    pbBrowser->setFixedWidth(100);
    pbBrowser->setTextVisible(false);
    pbBrowser->hide();
    StatusMark = new QLabel(bar);
    StatusMark->setFixedSize(25, 16);
    StatusMark->setFrameShape(QFrame::Panel);
    StatusMark->setFrameShadow(QFrame::Sunken);
    StatusMark->setAutoFillBackground(true);
    StatusText = new QLabel(bar);
    // Wide when there is room (the stretch), but never at the page tabs' cost.
    StatusText->setMinimumWidth(80);
    // If the window has put its page tabs into the bar they hold place 0, and the progress bar and
    // the mark go behind them.
    const int tabsAt = bar->findChildren<QTabBar*>().isEmpty() ? 0 : 1;
    bar->insertWidget(tabsAt, pbBrowser);
    bar->insertWidget(tabsAt + 1, StatusMark);
    bar->addWidget(StatusText, 1);

    // Withdraws a requested refresh when its load has not finished in time, so that a very late
    // load does not suddenly reload the page.
    refreshLimit_ = new QTimer(this);
    refreshLimit_->setSingleShot(true);
    connect(refreshLimit_, &QTimer::timeout, this, [this] {
        refreshArmed_ = false;
        refreshLoad_ = 0;
    });

    connect(dxBack, &QAction::triggered, this, &TPreviewPage::dxBackClick);
    connect(dxForward, &QAction::triggered, this, &TPreviewPage::dxForwardClick);
    // Filled as the history changes, never as they come up.
    backRefill_ = new TMenuRefill(pmHistoryBack, [this] { FillHistoryMenu(pmHistoryBack, true); });
    forwardRefill_ = new TMenuRefill(pmHistoryForward, [this] { FillHistoryMenu(pmHistoryForward, false); });
    // Before the first preview there is no browser, and Stop does nothing, as does Refresh below.
    connect(dxStop, &QAction::triggered, this, [this] {
        if (page_)
            page_->Stop();
    });
    connect(dxRefresh, &QAction::triggered, this, [this] {
        if (page_)
            page_->Reload();
    });
    connect(dxSaveHTML, &QAction::triggered, this, &TPreviewPage::dxSaveHTMLClick);
    connect(dxShowHTML, &QAction::triggered, this, &TPreviewPage::dxShowHTMLClick);
    connect(dxFindIE, &QAction::triggered, this, &TPreviewPage::dxFindIEClick);
    connect(dxBrowserOptions, &QAction::triggered, this, &TPreviewPage::dxBrowserOptionsClick);
    // Bound to triggered, which setChecked does not emit, so the two panel methods can set the
    // check mark without coming back here.
    connect(dxInput, &QAction::triggered, this, [this] {
        if (lbInput->width() <= 1)
            ShowParamsPanel();
        else
            HideParamsPanel();
    });
    // Reports a drag of the handle by the user. Sizes set by the panel methods do not come through
    // here, which is why those set the check mark themselves.
    connect(spInput, &QSplitter::splitterMoved, this, [this] {
        w_->ParamsPanelWidth = lbInput->width();
        dxInput->setChecked(lbInput->width() > 1);
    });
    connect(lbInput, &QListWidget::itemDoubleClicked, this, [this] { EditParam(true); });
    connect(dxInParamAdd, &QAction::triggered, this, [this] { EditParam(false); });
    connect(dxInParamEdit, &QAction::triggered, this, [this] { EditParam(true); });
    connect(dxInParamDel, &QAction::triggered, this, &TPreviewPage::dxInParamDelClick);
    connect(dxInParamClear, &QAction::triggered, this, &TPreviewPage::dxInParamClearClick);
    connect(dxParamsExec, &QAction::triggered, this, &TPreviewPage::dxParamsExecClick);
    connect(cbURLs->lineEdit(), &QLineEdit::returnPressed, this, &TPreviewPage::NavigateAddress);
    connect(cbURLs, &QComboBox::activated, this, [this](int) { NavigateAddress(); });

    // Filters last: they read controls built above.
    for (QObject* o : {static_cast<QObject*>(cbURLs), static_cast<QObject*>(cbURLs->lineEdit()),
                       static_cast<QObject*>(lbInput), static_cast<QObject*>(lbInput->viewport()),
                       static_cast<QObject*>(StatusMark)})
        o->installEventFilter(this);

    // FormCreate: the first history entry is about:blank.
    w_->ParamsPanelWidth = 1;
    SetSizeStale(true);
    // Opening a window does not load the browser module: NavigateAddress deals with about:blank
    // before it calls EnsureBrowser. It does go through RecordNavigation, which uses the box, the
    // list, the menus and the status text, so this has to follow their creation.
    cbURLs->setEditText(kBlankAddress);
    NavigateAddress();
}

bool TPreviewPage::EnsureBrowser()
{
    // Once made, the browser is kept until the page is destroyed. After a failure each further
    // call tries again, so a later attempt can still succeed.
    if (page_)
        return true;
    QString error;
    page_.reset(CreatePreviewBrowser(browserArea_, this, &error));
    if (!page_) {
        // Editing goes on without the browser: the page says what is missing.
        if (!browserMissing_) {
            browserMissing_ = new QLabel(browserArea_);
            browserMissing_->setAlignment(Qt::AlignCenter);
            browserMissing_->setWordWrap(true);
            browserMissing_->setTextInteractionFlags(Qt::TextSelectableByMouse);
            browserArea_->layout()->addWidget(browserMissing_);
        }
        // Set on each failure, since the path or the reason may differ from the last time; the
        // label itself is made once.
        browserMissing_->setText(QStringLiteral("Просмотр недоступен: не удалось загрузить модуль браузера\n%1\n\n%2")
                                     .arg(QDir::toNativeSeparators(PreviewBrowserModulePath()), error));
        return false;
    }
    // Deleting the label takes it out of the layout too, which frees its place for the browser.
    // After a first try that succeeds the pointer is null and this does nothing.
    delete browserMissing_;
    browserMissing_ = nullptr;
    browserWidget_ = page_->Widget();
    WebBrowser = page_->View();
    browserArea_->layout()->addWidget(browserWidget_);
    // The user's clicks and keys reach the widget the view makes inside itself.
    browserWidget_->installEventFilter(this);
    // Covers the inner widgets that exist by now; those made later are caught by the ChildAdded
    // case of eventFilter.
    for (QWidget* child : browserWidget_->findChildren<QWidget*>())
        child->installEventFilter(this);
    return true;
}

void TPreviewPage::LinkHovered(const QString& url)
{
    // A local page's link as the file it leads to.
    StatusText->setText(url.isEmpty() || !page_ ? url : UrlToAddress(page_->ShownUrl(QUrl(url))));
}

void TPreviewPage::TitleChanged()
{
    // An empty title stands for the document's own name, which is the result in the editor and on
    // the page the preview started from.
    QString title;
    if (page_ && w_->Page() == 1) {
        const QUrl url = page_->ShownUrl(page_->Url());
        const QString address = UrlToAddress(url);
        // The page the preview started on keeps the document's own title.
        if (!address.isEmpty() && address != kBlankAddress && !SameAddress(StripQuery(address), StripQuery(PreviewUrl(w_)))
            && url.scheme() != QLatin1String("data")) {
            title = page_->Title();
            // A title that is missing or longer than 150 characters gives way to the file name, or
            // to the address of a web page.
            if (title.isEmpty() || title.size() > 150)
                title = url.isLocalFile() ? QFileInfo(url.toLocalFile()).fileName() : address;
        }
    }
    // An unchanged title ends here, so repeated reports from the browser do not rewrite the
    // caption.
    if (title == shownTitle_)
        return;
    shownTitle_ = title;
    // The application title belongs to the active document: a page that finishes loading in a
    // window behind it must not overwrite it.
    if (main_ && main_->ActiveDocWindow() == w_ && w_->Page() == 1)
        main_->SetAppTitle(DocDisplayName(w_, 1));
}

bool TPreviewPage::AskForPage(TPageQuestion kind, const QString& text, QString* value)
{
    // A page's script asks whenever it likes, maybe while the user types:
    // the guarded boxes take no key typed before they could be read.
    switch (kind) {
    case TPageQuestion::Alert:
        ShowGuardedMessage(MsgKind::Information, text, MsgButtons::Ok, MsgAnswer::Ok, this);
        return true;
    case TPageQuestion::Confirm:
        return ShowGuardedMessage(MsgKind::Confirmation, text, MsgButtons::OkCancel, MsgAnswer::Cancel, this)
            == MsgAnswer::Ok;
    case TPageQuestion::Prompt: {
        QInputDialog dialog(this);
        dialog.setWindowTitle(QStringLiteral("Запрос страницы"));
        dialog.setLabelText(text);
        dialog.setTextValue(value ? *value : QString());
        // On cancel the method leaves before the assignment, so the default in `value` stays
        // untouched.
        if (RunGuardedDialog(&dialog) != QDialog::Accepted)
            return false;
        if (value)
            *value = dialog.textValue();
        return true;
    }
    }
    return false;
}

QList<QUrl> TPreviewPage::MappedServers() const
{
    QList<QUrl> servers;
    if (main_)
        for (const TReplaceAddrsList& pair : main_->ReplaceAddrsList)
            servers << QUrl(QString(pair.Url).replace(u'\\', u'/'), QUrl::TolerantMode);
    return servers;
}

bool TPreviewPage::MappedToServer(const QUrl& file) const
{
    if (!main_ || !file.isLocalFile())
        return false;
    const QString path = file.toLocalFile();
    // LocalPathToUrl returns its input when no pair matches or the option is off, so a changed
    // text means the file is mapped.
    return LocalPathToUrl(path, main_->AppOptions.ReplaceAddrs, main_->ReplaceAddrsList) != path;
}

bool TPreviewPage::UserInputRecent() const
{
    // The clock is started by eventFilter on a click, key or touch in the browser. Before the
    // first of these it is invalid and the answer is false.
    return lastUserInput_.isValid() && lastUserInput_.elapsed() < 2000;
}

TPreviewPage::~TPreviewPage()
{
    // The page goes before its view and never calls back into a half-destroyed owner.
    refreshLimit_->stop();
    // Cleared before the browser goes, because its widgets may still send events while they are
    // destroyed and eventFilter tests browserWidget_.
    WebBrowser = nullptr;
    browserWidget_ = nullptr;
    page_.reset();
}

// ------------------------------------------------------------- navigation

void TPreviewPage::NavigateAddress()
{
    // Every navigation this page starts from an address text comes through here: callers put the
    // address into the box first and then call this method.
    const QString text = cbURLs->currentText().trimmed();
    if (text.contains(kBlankAddress, Qt::CaseInsensitive)) {
        // The browser asks nothing before about:blank: the visit is ours to
        // record. A browser not made yet shows nothing already.
        RecordNavigation(kBlankAddress);
        if (page_)
            page_->Load(QUrl(kBlankAddress));
        return;
    }
    if (!EnsureBrowser())
        return;
    // BeforeNavigate lets data: pages pass without recording them, so the visit is recorded here,
    // under the about: text and not under the address of the substitute page.
    if (text.startsWith(QStringLiteral("about:"), Qt::CaseInsensitive)) {
        // Our own about: texts: the address stays as written, a local page shows it.
        RecordNavigation(text);
        page_->SetHtml(UnsavedDocPage());
        return;
    }
    // The visit is not recorded yet: BeforeNavigate may still send the address elsewhere, and it
    // records the one finally shown. A text that makes no valid URL is dropped without a message.
    const QUrl url = AddressToUrl(text);
    if (!url.isValid())
        return;
    page_->Load(url);
}

// Passes, replaces or records one navigation. False drops it, and both places that return false
// queue a replacement which comes through here again, so a local file may need several rounds
// before it is recorded. The order of the tests matters: inner frames and the page's own data
// leave before anything touches the history.
bool TPreviewPage::BeforeNavigate(const QUrl& pageUrl, bool mainFrame, bool userClick)
{
    // Puts an address of the preview's own scheme back into its file form, so the tests below see
    // the path the user knows.
    const QUrl url = page_ ? page_->ShownUrl(pageUrl) : pageUrl;
    Q_UNUSED(userClick);
    // A frame inside the page loads freely and leaves the address box and history alone.
    if (!mainFrame)
        return true;
    const QString scheme = url.scheme().toLower();
    if (scheme == QStringLiteral("data") || scheme == QStringLiteral("view-source"))
        return true;
    const QString address = UrlToAddress(url);
    if (url.isLocalFile() && main_) {
        // A local file that a web server serves is shown from there. The
        // result is a web address, which is never mapped again.
        const QString mapped = LocalPathToUrl(address, main_->AppOptions.ReplaceAddrs, main_->ReplaceAddrsList);
        if (mapped != address) {
            // Queued, so that the browser gets its answer before a new load begins. The text is
            // captured by value because this call has ended by then, and `this` as context cancels
            // the call if the page is destroyed first.
            QTimer::singleShot(0, this, [this, mapped] {
                cbURLs->setEditText(mapped);
                NavigateAddress();
            });
            return false;
        }
        // Looks at the address as the browser gave it. Load brings the same file back under the
        // preview's own scheme, for which this test is false, so the detour is taken once.
        if (pageUrl.isLocalFile()) {
            // A file page is shown under the preview's own scheme.
            QTimer::singleShot(0, this, [this, pageUrl] {
                if (page_)
                    page_->Load(pageUrl);
            });
            return false;
        }
    }
    // Mail links are left to the browser and change nothing here.
    if (address.contains(QStringLiteral("mailto:"), Qt::CaseInsensitive))
        return true;
    // Recorded at the start of the navigation, so an address whose load fails still enters the
    // history.
    RecordNavigation(address);
    return true;
}

void TPreviewPage::RecordNavigation(const QString& address)
{
    // A navigation starts: a refresh still waiting belongs to another load.
    History.Visit(address);
    // The window keeps a copy of the history, renewed on each visit; History remains the one that
    // Visit works on.
    w_->BrowseHistory = History.Items;
    w_->BrowseHistoryIndex = History.Index;
    ApplyAddressList(address);
    // Set after the visit, which may have moved Index or cut off the entries behind it.
    dxBack->setEnabled(History.CanGoBack());
    dxForward->setEnabled(History.CanGoForward());
    backRefill_->Request();
    forwardRefill_->Request();
    StatusText->setText(address);
    // The rows are rebuilt from the address, so parameters edited but not yet run are replaced by
    // those of the page now shown.
    lbInput->clear();
    for (const QString& item : SplitQueryParams(address))
        lbInput->addItem(item);
    // With the option off the panel stays open or closed as it was.
    if (main_ && main_->AppOptions.ShowInputParams) {
        if (lbInput->count() == 0)
            HideParamsPanel();
        else
            ShowParamsPanel();
    }
}

void TPreviewPage::ApplyAddressList(const QString& address)
{
    // addressList_ is the master copy and the box is refilled from it. Signals are blocked
    // meanwhile, so that clearing and refilling do not look like a choice made in the box.
    MoveAddressToTop(addressList_, address);
    const QSignalBlocker block(cbURLs);
    cbURLs->clear();
    cbURLs->addItems(addressList_);
    cbURLs->setCurrentIndex(0);
    cbURLs->setEditText(addressList_.first());
}

void TPreviewPage::LoadStarted()
{
    // If the last load was 4 and a refresh is armed, this one becomes 5 and refreshLoad_ is 5.
    // Should load 6 start before 5 ends, refreshLoad_ goes back to 0 and no refresh follows.
    loading_ = true;
    ++loadSerial_;
    if (refreshArmed_) {
        refreshArmed_ = false;
        refreshLoad_ = loadSerial_;
    } else {
        refreshLoad_ = 0; // another navigation came first
    }
}

void TPreviewPage::LoadProgress(int progress)
{
    // The two end values hide the bar: 0 has nothing to show yet, and 100 is done.
    if (progress != 0 && progress != 100) {
        pbBrowser->setValue(progress);
        pbBrowser->show();
    } else {
        pbBrowser->hide();
    }
}

void TPreviewPage::LoadFinished(bool ok)
{
    loading_ = false;
    ++loadsFinished_;
    pbBrowser->hide();
    if (page_) {
        const QUrl url = page_->ShownUrl(page_->Url());
        // The view reports file URLs: compare the local path with the key.
        const bool fresh = url.isLocalFile() && url.toLocalFile() == DocKey(w_);
        SetSizeStale(fresh);
    }
    TitleChanged();
    if (refreshLoad_ != 0 && refreshLoad_ == loadSerial_) {
        // Cleared before Reload: the reload starts a load of its own, which finds nothing armed
        // and is therefore not followed by another.
        refreshLoad_ = 0;
        refreshLimit_->stop();
        // A failed load is not repeated, nor one that ends after the user went back to the editor.
        if (ok && w_->Page() == 1 && page_) {
            ++refreshesDone_;
            page_->Reload();
        }
    }
}

// ------------------------------------------------------------- page switch

void TPreviewPage::ShowNotices(const QString& address)
{
    if (!main_)
        return;
    // The flags that silence a notice live on the main window, so one showing serves every
    // document window.
    switch (PreviewNoticeFor(address)) {
    case TPreviewNotice::Included:
        if (main_->IncludedPreviewHintShown)
            return;
        // Set before the box opens, because the box runs an event loop from which another page
        // switch could arrive here.
        main_->IncludedPreviewHintShown = true;
        ShowMessage(MsgKind::Warning,
                    QStringLiteral("Внимание!\n\rПри просмотре файлов, которые вложены в другой, можно открыть этот "
                                   "самый другой файл и выставить зеленым индикатором на панели задач, чтобы всегда "
                                   "просматривался именно он!"),
                    MsgButtons::Ok, w_);
        break;
    case TPreviewNotice::Php:
        if (main_->PhpPreviewHintShown)
            return;
        main_->PhpPreviewHintShown = true;
        ShowMessage(MsgKind::Warning,
                    QStringLiteral("Внимание!\n\rДля просмотра работы PHP файлов, рекомендуется предварительно "
                                   "выставить замену локального адреса на web-адрес в \"Параметрах\" приложения из меню "
                                   "\"Сервис\" на вкладке \"Просмотр\" (например, папку /var/www/html/ на адрес "
                                   "http://localhost/).\n\rУчитывайте при этом настройки Вашего web-сервера!"),
                    MsgButtons::Ok, w_);
        // Leads the user straight to the options the notice speaks of. They may change the
        // mapping, so TabSetChange works out the address again after this method.
        if (OptionsOpener()) {
            OptionsOpener()();
        } else if (QAction* a = main_->FindCommand(QStringLiteral("dxParams")); a && a->isEnabled()) {
            a->trigger();
        }
        break;
    case TPreviewNotice::None:
        break;
    }
}

void TPreviewPage::TabSetChange(int p)
{
    // The page switch shows the document's own page (or the editor).
    shownTitle_.clear();
    // The caption and the pressed state of the button follow the page, whichever way the switch
    // was made.
    if (main_) {
        main_->SetAppTitle(DocDisplayName(w_, p));
        if (QAction* a = main_->FindCommand(QStringLiteral("dxPreviewOrEdit")))
            a->setChecked(p == 1);
    }
    if (p == 1) {
        // Comes before the load, because the browser reads the document from the disk and not from
        // the editor.
        if (main_ && main_->AppOptions.SaveForPreview)
            SaveBeforePreview(main_);
        cbURLs->setEditText(PreviewUrl(w_));
        ShowNotices(cbURLs->currentText());
        cbURLs->setEditText(PreviewUrl(w_)); // the options may have changed
        if (dxRemember->isChecked()) {
            QString a = StripQuery(cbURLs->currentText());
            if (!RememberedParams.isEmpty())
                a += u'?' + RememberedParams;
            cbURLs->setEditText(a);
        }
        // The refresh follows the load this navigation starts, and only it.
        refreshArmed_ = true;
        // A load number left from an earlier preview is forgotten, and the time limit starts anew
        // for this one.
        refreshLoad_ = 0;
        refreshLimit_->start(kRefreshWaitMs);
        // Taken before navigating, since RecordNavigation may rewrite the box.
        const QString address = cbURLs->currentText();
        NavigateAddress();
        // Our own local page of an about: text needs no refresh, nor a page
        // under a web address: nothing is cached, so its load read every
        // file fresh, and a refresh would run the server's scripts again.
        if (address.startsWith(QStringLiteral("about:"), Qt::CaseInsensitive) || !IsLocalAddress(address))
            refreshArmed_ = false;
        // Puts the keys at the page's disposal at once. The pointer is null when no browser has
        // been made.
        if (browserWidget_)
            browserWidget_->setFocus();
    } else {
        // Back in the editor: a refresh still waiting is dropped and the load stopped, and
        // about:blank then takes the page's place so that it does not run on unseen. That address
        // is the first history entry, so the visit moves Index to 0 and keeps the entries behind
        // it.
        refreshArmed_ = false;
        refreshLoad_ = 0;
        refreshLimit_->stop();
        if (page_)
            page_->Stop();
        cbURLs->setEditText(kBlankAddress);
        NavigateAddress();
        if (dxRemember->isChecked())
            RememberedParams = JoinParams(ParamItems(), QStringLiteral("&"));
    }
    // Follows the navigation, because in the preview the size depends on the address the box shows
    // now.
    UpdateSizePanel(p);
    if (p == 0) {
        // Unsaved changes make the size on the disk outdated, which the grey colour tells.
        SetSizeStale(!w_->seEditor->Modified());
        StatusText->clear();
    }
}

void TPreviewPage::UpdateSizePanel(int page)
{
    // A negative page stands for the one the window shows now.
    if (page < 0)
        page = w_->Page();
    // A document without a name has no file to measure and counts as 0.
    qint64 size = w_->FileName.isEmpty() ? 0 : FileSizeOf(w_->FileName);
    if (page == 1) {
        const QString shown = cbURLs->currentText();
        // The sum is made when the box shows the document's own path: 2000 bytes with included
        // files of 500 and 300 give 2800. Under another address, a mapped web address among them,
        // the size is 0.
        if (shown != DocKey(w_)) {
            size = 0;
        } else {
            QStringList files;
            ListIncludedFiles(files);
            for (const QString& f : files)
                size += FileSizeOf(f);
        }
    }
    w_->PageSize = size;
    w_->lbPageSize->setText(FormatFileSize(size));
    // The minimum follows the text, with 12 pixels to spare, so a longer number is not cut off in
    // the status bar.
    w_->lbPageSize->setMinimumWidth(w_->lbPageSize->fontMetrics().horizontalAdvance(w_->lbPageSize->text()) + 12);
}

void TPreviewPage::SetSizeStale(bool fresh)
{
    // True gives the normal text colour, false the grey of a size that does not match what is
    // shown.
    QPalette pal = w_->lbPageSize->palette();
    pal.setColor(QPalette::WindowText, fresh ? QApplication::palette().color(QPalette::WindowText) : QColor(0x80, 0x80, 0x80));
    w_->lbPageSize->setPalette(pal);
}

// ------------------------------------------------------------- history

void TPreviewPage::dxBackClick()
{
    if (!History.CanGoBack())
        return;
    // Index is not moved here. With about:blank, A, B and Index 2 this puts A into the box; the
    // visit recorded on the way finds A in the list and sets Index to 1, which leaves B for the
    // way forward.
    const QString entry = History.Items.at(History.Index - 1);
    if (!entry.trimmed().isEmpty())
        cbURLs->setEditText(entry);
    NavigateAddress();
}

void TPreviewPage::dxForwardClick()
{
    if (!History.CanGoForward())
        return;
    // The mirror of dxBackClick: the next entry goes into the box, and recording the visit moves
    // Index.
    const QString entry = History.Items.at(History.Index + 1);
    if (!entry.trimmed().isEmpty())
        cbURLs->setEditText(entry);
    NavigateAddress();
}

void TPreviewPage::FillHistoryMenu(QMenu* menu, bool back)
{
    menu->clear();
    for (const QString& address : History.MenuEntries(back)) {
        // The entry is decoded for reading, while the tooltip and the handler keep the address as
        // stored, since decoded text may not lead to the same page.
        QAction* a = menu->addAction(UrlDecode(address));
        a->setToolTip(address);
        // The address is captured by value: the list being walked is gone long before the entry is
        // clicked.
        connect(a, &QAction::triggered, this, [this, address] {
            cbURLs->setEditText(address);
            NavigateAddress();
        });
    }
}

// ------------------------------------------------------------- parameters

QStringList TPreviewPage::ParamItems() const
{
    QStringList items;
    // Rows are read from top to bottom, undecoded and unencoded; JoinParams encodes the values.
    for (int i = 0; i < lbInput->count(); ++i)
        items << lbInput->item(i)->text();
    return items;
}

void TPreviewPage::ShowParamsPanel()
{
    // A stored width below 2 is the hidden state and gives the default of 115. The total leaves
    // the browser at least 100 pixels even before the splitter has its real size: with 800 pixels
    // the parts are 115 and 685, with 50 they are 115 and 100.
    const int width = w_->ParamsPanelWidth < 2 ? 115 : w_->ParamsPanelWidth;
    const int total = qMax(spInput->width(), width + 100);
    spInput->setSizes({width, total - width});
    dxInput->setChecked(true);
}

void TPreviewPage::HideParamsPanel()
{
    // The width is stored while the panel is open. Hiding it twice would otherwise overwrite the
    // user's width with 1.
    if (lbInput->width() > 1 && spInput->sizes().value(0) > 1)
        w_->ParamsPanelWidth = lbInput->width();
    spInput->setSizes({1, qMax(spInput->width(), 100)});
    dxInput->setChecked(false);
}

void TPreviewPage::EditParam(bool edit)
{
    QListWidgetItem* current = lbInput->currentItem();
    // Editing needs a row; adding does not, and starts with an empty dialog.
    if (edit && !current)
        return;
    TfmInputParams dialog(this);
    if (edit) {
        QString name, value;
        SplitParam(current->text(), name, value);
        dialog.edParamName->setText(name);
        dialog.edParamValue->setText(value);
    }
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Stored as plain text, because JoinParams encodes it when the query is built. An item that
    // had no "=" gains one here, as the dialog requires a name.
    const QString line = dialog.edParamName->text() + u'=' + dialog.edParamValue->text();
    if (edit)
        current->setText(line);
    else
        lbInput->addItem(line);
}

void TPreviewPage::dxInParamDelClick()
{
    QListWidgetItem* current = lbInput->currentItem();
    if (!current)
        return;
    if (ShowMessage(MsgKind::Confirmation, QStringLiteral("Вы действительно хотите удалить?"), MsgButtons::OkCancel, this)
        != MsgAnswer::Ok)
        return;
    // Deleting the item also takes its row out of the list widget.
    delete current;
}

void TPreviewPage::dxInParamClearClick()
{
    // An empty list needs no question.
    if (lbInput->count() == 0)
        return;
    if (ShowMessage(MsgKind::Confirmation, QStringLiteral("Вы действительно хотите полностью очистить?"),
                    MsgButtons::OkCancel, this)
        != MsgAnswer::Ok)
        return;
    lbInput->clear();
}

void TPreviewPage::dxParamsExecClick()
{
    QString address = cbURLs->currentText();
    const qsizetype q = address.indexOf(u'?');
    if (q >= 0)
        address.truncate(q);
    const QString query = JoinParams(ParamItems(), QStringLiteral("&"));
    if (!query.isEmpty())
        address += u'?' + query;
    cbURLs->setEditText(address);
    NavigateAddress();
}

// ------------------------------------------------------------- mark

void TPreviewPage::dxStatusBarBrowserPanels2Click()
{
    // Takes the page as an argument, because setting a mark here also repaints those of other
    // windows.
    auto paint = [](TPreviewPage* p) {
        QPalette pal = p->StatusMark->palette();
        pal.setColor(QPalette::Window, p->MainPreviewMark ? QColor(Qt::green) : QApplication::palette().color(QPalette::Window));
        p->StatusMark->setPalette(pal);
    };
    // Taking the mark away asks nothing and leaves the other windows alone.
    if (MainPreviewMark) {
        MainPreviewMark = false;
        paint(this);
        return;
    }
    // The question is asked until it has been answered with OK once; the answer is kept on the
    // main window and holds for every document window.
    if (main_ && !main_->PinPreviewConfirmed) {
        if (ShowMessage(MsgKind::Confirmation, QStringLiteral("Просматривать всегда этот файл?"), MsgButtons::OkCancel, this)
            != MsgAnswer::Ok)
            return;
    }
    if (main_) {
        // Keeps the mark unique, as FindMainPreviewDoc stops at the first marked window it meets.
        for (TfmEditor* other : main_->DocWindows()) {
            if (other != w_ && other->Preview && other->Preview->MainPreviewMark) {
                other->Preview->MainPreviewMark = false;
                paint(other->Preview);
            }
        }
        main_->PinPreviewConfirmed = true;
    }
    MainPreviewMark = true;
    paint(this);
}

// ------------------------------------------------------------- browser commands

void TPreviewPage::dxSaveHTMLClick()
{
    const QString path = GetSaveFileNameSafely(this, QString(), QStringLiteral("Web-страница (*.html *.htm)"));
    if (path.isEmpty())
        return; // the user changed their mind
    SaveHtmlTo(path);
}

void TPreviewPage::SaveHtmlTo(const QString& path, std::function<void(bool)> done)
{
    // Holds its own copy of `done`, since the save may end after this method has returned. The
    // message comes first, then the report.
    auto fail = [this, done] {
        ShowMessage(MsgKind::Error, QStringLiteral("Не удалось сохранить HTML-страницу!"), MsgButtons::OkHelp, this, 42);
        if (done)
            done(false);
    };
    // With nothing loaded there is nothing to save, and the caller hears of it the same way as of
    // a failed save.
    if (!page_ || page_->Url().isEmpty()) {
        fail();
        return;
    }
    // The window may be closed while the save runs. The guarded pointer is then null and the
    // answer is dropped, without a message and without calling `done`.
    QPointer<TPreviewPage> self(this);
    page_->Save(path, [self, done, fail](bool ok) {
        if (!self)
            return;
        if (!ok)
            fail();
        else if (done)
            done(true);
    });
}

void TPreviewPage::dxShowHTMLClick()
{
    if (!page_ || page_->Url().isEmpty())
        return;
    // The title names a local page by its path and not by the preview's own scheme.
    page_->ShowSource(UrlToAddress(page_->ShownUrl(page_->Url())));
}

void TPreviewPage::dxFindIEClick()
{
    if (!page_)
        return;
    bool ok = false;
    // `ok` tells Cancel from an empty text: Cancel leaves the last search as it was, while an
    // empty text confirmed with OK is stored and passed on.
    const QString text = QInputDialog::getText(this, QStringLiteral("Найти по тексту"), QStringLiteral("Текст:"),
                                               QLineEdit::Normal, lastFind_, &ok);
    if (!ok)
        return;
    lastFind_ = text;
    page_->FindText(text);
}

void TPreviewPage::dxBrowserOptionsClick()
{
    // The switches belong to the browser: it is made (hidden) to read them.
    if (!EnsureBrowser()) {
        // EnsureBrowser has filled this label before it returned false, so the text is there to
        // show.
        ShowMessage(MsgKind::Error, browserMissing_->text(), MsgButtons::Ok, this);
        return;
    }
    TPreviewBrowser* s = page_.get();
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Настройки браузера"));
    auto* lay = new QVBoxLayout(&dialog);
    auto* js = new QCheckBox(QStringLiteral("Выполнять JavaScript"), &dialog);
    js->setChecked(s->Setting(TBrowserSetting::Javascript));
    auto* images = new QCheckBox(QStringLiteral("Загружать изображения"), &dialog);
    images->setChecked(s->Setting(TBrowserSetting::Images));
    lay->addWidget(js);
    lay->addWidget(images);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    lay->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Written on OK alone; a cancelled dialog leaves both switches as they were.
    s->SetSetting(TBrowserSetting::Javascript, js->isChecked());
    s->SetSetting(TBrowserSetting::Images, images->isChecked());
}

// ------------------------------------------------------------- printing

bool TPreviewPage::PrintAndWait(QPrinter* printer, int timeoutMs)
{
    // One print at a time. A second request can only come from inside the
    // first one's wait (both run on this thread), so waiting for the first
    // would never end: the second is refused.
    QPointer<TPreviewPage> self(this);
    if (printing_ || !page_)
        return false;
    TPrintBusyMark busy(w_);
    printing_ = true;
    // The browser prints asynchronously: the answer may come after the wait
    // has given up, and then reaches nothing.
    struct TWait {
        bool result = false;
        QEventLoop loop;
    };
    // This method is the lasting owner of the wait, and the browser's callback holds a weak
    // reference. An answer that comes after the time limit finds nothing to lock and touches no
    // dead loop.
    auto wait = std::make_shared<TWait>();
    QTimer limit;
    limit.setSingleShot(true);
    // Running out of time just ends the loop, and `result` keeps its initial false.
    connect(&limit, &QTimer::timeout, &wait->loop, &QEventLoop::quit);
    std::weak_ptr<TWait> answer = wait;
    page_->Print(printer, [answer](bool ok) {
        if (auto w = answer.lock()) {
            w->result = ok;
            w->loop.quit();
        }
    });
    limit.start(timeoutMs);
    // Events go on being handled here, so the page itself may be destroyed meanwhile. After this
    // line members can be touched only once `self` has been tested.
    wait->loop.exec();
    const bool result = wait->result;
    wait.reset();
    // The printer stays alive until here: the browser prints asynchronously.
    if (self)
        printing_ = false;
    return result;
}

void TPreviewPage::PrintPage(QWidget* parent, const QString& pdfPath)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPageSize(PrintPaper());
    PrintToFileWhenNoPrinter(*printer, pdfPath);
    QPrintDialog dialog(printer.get(), parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The call returns after the browser's answer or the time limit, and the printer is destroyed
    // after that.
    PrintAndWait(printer.get());
}

void TPreviewPage::PrintPreview(QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(PrintPaper());
    QPrintPreviewDialog dialog(&printer, parent);
    // The dialog collects its pages while this signal is being handled, so the slot has to wait
    // for the browser to finish and cannot just start the printing.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { PrintAndWait(p); });
    dialog.exec();
}

// ------------------------------------------------------------- events

bool TPreviewPage::eventFilter(QObject* watched, QEvent* event)
{
    // Events of the browser are observed and passed on, so the page still gets every click and
    // key. A watched object that is no widget casts to null, for which isAncestorOf is false.
    if (browserWidget_ && (watched == browserWidget_ || browserWidget_->isAncestorOf(qobject_cast<QWidget*>(watched)))) {
        switch (event->type()) {
        case QEvent::ChildAdded:
            // The view may make or replace its inner widget at any later time; each new child gets
            // the filter too, and through it the children it makes itself.
            if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
                child->installEventFilter(this);
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::KeyPress:
        case QEvent::TouchBegin:
            // Restarts the two seconds during which UserInputRecent answers true.
            lastUserInput_.start();
            break;
        default:
            break;
        }
        return QWidget::eventFilter(watched, event);
    }
    if (watched == StatusMark && event->type() == QEvent::MouseButtonRelease) {
        dxStatusBarBrowserPanels2Click();
        return true;
    }
    if ((watched == cbURLs || watched == cbURLs->lineEdit()) && event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        // Shift+Delete empties the address list but keeps the text being typed. The event ends
        // here, so the edit does not also treat the key as its own.
        if (ke->key() == Qt::Key_Delete && (ke->modifiers() & Qt::ShiftModifier)) {
            // The master list has to go as well, or the next ApplyAddressList would bring the old
            // entries back.
            addressList_.clear();
            const QString text = cbURLs->currentText();
            const QSignalBlocker block(cbURLs);
            cbURLs->clear();
            cbURLs->setEditText(text);
            return true;
        }
    }
    if (watched == lbInput->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::RightButton) {
            // The row under the pointer becomes current first, so that the menu's commands act on
            // it. A click beside the rows leaves the current one.
            if (QListWidgetItem* item = lbInput->itemAt(me->position().toPoint()))
                lbInput->setCurrentItem(item);
            pmInParams->popup(me->globalPosition().toPoint());
            return true;
        }
    }
    if (watched == lbInput && event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            EditParam(true);
            return true;
        }
        if (ke->key() == Qt::Key_Insert) {
            EditParam(false);
            return true;
        }
        if (ke->key() == Qt::Key_Delete) {
            dxInParamDelClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ------------------------------------------------------------- main window

bool ExternalViewAllowed(const QString& address)
{
    // Web addresses pass whatever their ending, as the server decides what they deliver. Local
    // files have to pass the list of endings below.
    const QString lower = address.toLower();
    if (lower.startsWith(QStringLiteral("http://")) || lower.startsWith(QStringLiteral("https://")))
        return QUrl(address).isValid();
    // A "file:" address or a relative name is refused as well: a local file has to come as an
    // absolute path.
    if (!address.startsWith(u'/'))
        return false;
    // Only documents a browser shows: a script, a program or a launcher is never run.
    static const QStringList web = {QStringLiteral("htm"),  QStringLiteral("html"), QStringLiteral("shtml"),
                                    QStringLiteral("shtm"), QStringLiteral("xhtml"), QStringLiteral("xht"),
                                    QStringLiteral("xml"),  QStringLiteral("svg"),  QStringLiteral("txt"),
                                    QStringLiteral("css")};
    const QFileInfo info(address);
    // The file must exist, and the part after the last dot decides: "page.html.sh" counts as "sh"
    // and is refused.
    return info.isFile() && web.contains(info.suffix().toLower());
}

void dxPreviewOrEditClick(TfmZKLMain* main)
{
    TfmEditor* w = main ? main->ActiveDocWindow() : nullptr;
    if (!w) {
        // The click pressed the button: with no document it stays up.
        if (QAction* a = main ? main->FindCommand(QStringLiteral("dxPreviewOrEdit")) : nullptr)
            a->setChecked(false);
        return;
    }
    // The button is then set from the page the window really shows, not from the click.
    w->SetPage(w->Page() == 1 ? 0 : 1);
    if (QAction* a = main->FindCommand(QStringLiteral("dxPreviewOrEdit")))
        a->setChecked(w->Page() == 1);
}

void dxPreviewInBrowserClick(TfmZKLMain* main)
{
    TfmEditor* w = main ? main->ActiveDocWindow() : nullptr;
    if (!w)
        return;
    if (main->AppOptions.SaveForPreview)
        SaveBeforePreview(main);
    // Tested after the saving, so that the name is read as it stands then.
    if (w->FileName.isEmpty()) {
        ShowMessage(MsgKind::Information, QStringLiteral("Документ не сохранялся!"), MsgButtons::Ok, main);
        return;
    }
    // May be the address of the marked document instead of this window's own, and a mapped one if
    // a pair matches. A local php file is therefore refused below until its folder is mapped to a
    // server.
    const QString address = PreviewUrl(w);
    if (!ExternalViewAllowed(address)) {
        ShowMessage(MsgKind::Information,
                    QStringLiteral("Во внешнем браузере открываются только web-страницы и адреса http(s)!"),
                    MsgButtons::Ok, main);
        return;
    }
    OpenAddress(AddressToUrl(address), main);
}

void InstallPreviewCommands(TfmZKLMain* main)
{
    // Checkable, because TabSetChange and dxPreviewOrEditClick show the current page through the
    // button's checked state.
    main->SetCommand(QStringLiteral("dxPreviewOrEdit"), [main] { dxPreviewOrEditClick(main); })->setCheckable(true);
    main->SetCommand(QStringLiteral("dxPreviewInBrowser"), [main] { dxPreviewInBrowserClick(main); });
    main->SetCommand(QStringLiteral("dxPrint"), [main] { dxPrintClick(main); });
    main->SetCommand(QStringLiteral("dxPreview"), [main] { dxPreviewClick(main); });
    main->SetCommand(QStringLiteral("dxPageSetup"), [main] { RunPageSetupDialog(main); });
    main->SetCommand(QStringLiteral("dxPrinterSetup"), [main] { dxPrinterSetupClick(main); });
}

} // namespace zkl
