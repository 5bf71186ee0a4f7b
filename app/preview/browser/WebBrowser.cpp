// The preview's browser module: everything that touches the browser engine.
// The program loads it on the first preview, so the engine's libraries (and
// the graphics stack they start) stay out of a program that only edits.
#include "app/preview/PreviewBrowser.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>
#include <memory>

// The engine's own start: the shared graphics context its pages draw
// through. Normally run before the application object exists, when the
// engine is linked into the program; it works as well on the engine's first
// use, so the program pays for the graphics stack only once it previews.
namespace QtWebEngineCore {
Q_DECL_IMPORT void initialize();
}

namespace zkl {
namespace {

TUtf8Check g_utf8 = nullptr;

void RegisterLocalPageScheme()
{
    QWebEngineUrlScheme scheme(kLocalPageScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    // A unique origin per document: no page reads another file. Secure like a
    // file page, and its source can be shown. Not of the browser's "local"
    // kind, under which a page could not load even its own files: the guard
    // and the handler below keep web pages away from it.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::NoAccessAllowed
                    | QWebEngineUrlScheme::ViewSourceAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}
// The browser takes new schemes only before it starts: the module's loading
// comes before its first page.
Q_CONSTRUCTOR_FUNCTION(RegisterLocalPageScheme)

// Requests made by a local page, or by anything inside a local page (its
// frames, workers, WebSockets), reach no network: only files and the page's
// own data. The main frame's navigations are the page's to judge (a user's
// click on a link may leave). A page shown from a web server's address is
// that server's page, free to talk to it, but it takes nothing from the disk.
class TLocalPageGuard : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
            return;
        const bool fromLocal = IsLocalPageUrl(info.firstPartyUrl()) || IsLocalPageUrl(info.initiator());
        if (fromLocal ? !StaysLocal(info.requestUrl()) : IsLocalPageUrl(info.requestUrl()))
            info.block(true);
    }
};

// The type a file is served as: what the browser shows of a file page.
QByteArray LocalPageMime(const QString& path, QIODevice* file)
{
    static const QMimeDatabase db;
    const QMimeType type = db.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    const QString name = type.name();
    if (name == QLatin1String("text/html") || type.inherits(QStringLiteral("text/html")))
        return "text/html";
    if (name.startsWith(QLatin1String("image/")) || name.startsWith(QLatin1String("audio/"))
        || name.startsWith(QLatin1String("video/")) || name.startsWith(QLatin1String("font/"))
        || name == QLatin1String("text/css") || name.contains(QLatin1String("javascript"))
        || name.contains(QLatin1String("xml")) || name == QLatin1String("application/json"))
        return name.toLatin1();
    // Scripts of the server side and other text: a page when it looks like one.
    const QByteArray head = file->peek(1024).toLower();
    if (head.contains("<html") || head.contains("<!doctype") || head.contains("<body") || head.contains("<head"))
        return "text/html";
    if (type.inherits(QStringLiteral("text/plain")) || !head.contains('\0'))
        return "text/plain";
    return "application/octet-stream";
}

class TLocalPageHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        // Only our own loads and the local pages' own requests: a web page
        // never gets at the disk through it.
        const QUrl initiator = job->initiator();
        if (!initiator.isEmpty() && initiator.toString() != QLatin1String("null") && !IsLocalPageUrl(initiator)) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        const QString path = job->requestUrl().path();
        if (!QFileInfo(path).isFile()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto* file = new QFile(path, job);
        if (!file->open(QIODevice::ReadOnly)) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        QByteArray mime = LocalPageMime(path, file);
        // A UTF-8 document is served as such; other text keeps the
        // Windows-1251 default (or the charset the page itself names).
        if (mime.startsWith("text/") || mime.contains("javascript")) {
            if (g_utf8 && g_utf8(file->peek(file->size())))
                mime += "; charset=utf-8";
        }
        job->reply(mime, file);
    }
};

class TWebPage;

// The browser profile of all preview pages: off the record, no cache, no
// download it did not ask for, unknown schemes only from a user's click. A
// local page reads no other file and reaches no network, WebSockets
// included; a page under a web address is that server's page.
QWebEngineProfile* PreviewProfile();

class TWebPage : public QWebEnginePage {
public:
    TWebPage(TPreviewBrowserHost* host, QObject* parent)
        : QWebEnginePage(PreviewProfile(), parent)
        , host_(host)
    {
    }
    // Set while our own save runs: the one download the profile lets through.
    bool saveAsked = false;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        // A local page leaves the disk only on the user's own click: a script
        // that sends the page elsewhere would carry what it found along.
        if (isMainFrame && IsLocalPageUrl(this->url()) && !StaysLocal(url)) {
            const bool ours = type == NavigationTypeTyped || type == NavigationTypeReload
                || type == NavigationTypeBackForward;
            const bool clicked = (type == NavigationTypeLinkClicked || type == NavigationTypeFormSubmitted)
                && host_->UserInputRecent();
            if (!ours && !clicked)
                return false;
        }
        return host_->BeforeNavigate(url, isMainFrame, type == NavigationTypeLinkClicked);
    }

private:
    TPreviewBrowserHost* host_;
};

QWebEngineProfile* PreviewProfile()
{
    static QPointer<QWebEngineProfile> profile;
    if (profile)
        return profile;
    profile = new QWebEngineProfile(qApp); // off the record
    profile->setHttpCacheType(QWebEngineProfile::NoCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    QWebEngineSettings* s = profile->settings();
    // A local page loads its own images, styles, scripts and frames, but its
    // scripts read no other file and it reaches no network.
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    profile->setUrlRequestInterceptor(new TLocalPageGuard(profile));
    profile->installUrlSchemeHandler(kLocalPageScheme, new TLocalPageHandler(profile));
    // Documents are Windows-1251 text: a page that names no charset is read so.
    s->setDefaultTextEncoding(QStringLiteral("windows-1251"));
    s->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowUnknownUrlSchemesFromUserInteraction);
    // Only a save the page itself asked for may write a file.
    QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile, [](QWebEngineDownloadRequest* req) {
        auto* page = dynamic_cast<TWebPage*>(req->page());
        if (!page || !req->isSavePageDownload() || !page->saveAsked) {
            req->cancel();
            return;
        }
        page->saveAsked = false;
        req->accept();
    });
    return profile;
}

QWebEngineSettings::WebAttribute Attribute(TBrowserSetting which)
{
    switch (which) {
    case TBrowserSetting::Javascript:
        return QWebEngineSettings::JavascriptEnabled;
    case TBrowserSetting::Images:
        return QWebEngineSettings::AutoLoadImages;
    case TBrowserSetting::ScriptWindows:
        break;
    }
    return QWebEngineSettings::JavascriptCanOpenWindows;
}

class TWebBrowser final : public TPreviewBrowser {
public:
    TWebBrowser(QWidget* parent, TPreviewBrowserHost* host)
        : view_(new QWebEngineView(parent))
    {
        page_ = new TWebPage(host, view_);
        view_->setPage(page_);
        QObject::connect(page_, &QWebEnginePage::loadStarted, view_, [host] { host->LoadStarted(); });
        QObject::connect(page_, &QWebEnginePage::loadProgress, view_, [host](int p) { host->LoadProgress(p); });
        QObject::connect(page_, &QWebEnginePage::loadFinished, view_, [host](bool ok) { host->LoadFinished(ok); });
        QObject::connect(page_, &QWebEnginePage::linkHovered, view_, [host](const QString& url) { host->LinkHovered(url); });
    }
    ~TWebBrowser() override
    {
        // The page goes before its view and never calls back into a half-destroyed owner.
        if (page_) {
            page_->disconnect();
            if (view_)
                view_->setPage(nullptr);
            delete page_.data();
        }
        delete view_.data();
    }

    QWidget* Widget() override { return view_; }
    QWebEngineView* View() override { return view_; }
    void Load(const QUrl& url) override { page_->load(url); }
    void SetHtml(const QString& html) override { page_->setHtml(html); }
    QUrl Url() const override { return page_->url(); }
    void Stop() override { page_->triggerAction(QWebEnginePage::Stop); }
    void Reload() override { page_->triggerAction(QWebEnginePage::ReloadAndBypassCache); }
    void FindText(const QString& text) override { page_->findText(text); }

    void Save(const QString& path, std::function<void(bool)> done) override
    {
        page_->saveAsked = true;
        QPointer<TWebPage> page(page_);
        auto conn = std::make_shared<QMetaObject::Connection>();
        auto* timer = new QTimer(view_);
        *conn = QObject::connect(PreviewProfile(), &QWebEngineProfile::downloadRequested, view_,
                                 [page, done, conn, timer, path](QWebEngineDownloadRequest* req) {
                                     if (!page || req->page() != page || !req->isSavePageDownload())
                                         return;
                                     QObject::disconnect(*conn);
                                     timer->deleteLater();
                                     QObject::connect(req, &QWebEngineDownloadRequest::isFinishedChanged, page,
                                                      [req, done, path] {
                                                          if (!req->isFinished())
                                                              return;
                                                          // The browser may call a save complete that wrote
                                                          // elsewhere: only the file itself counts.
                                                          const QString written = QDir(req->downloadDirectory())
                                                                                      .filePath(req->downloadFileName());
                                                          done(req->state() == QWebEngineDownloadRequest::DownloadCompleted
                                                               && QFileInfo(written) == QFileInfo(path)
                                                               && QFileInfo(path).isFile());
                                                      });
                                 });
        // No request at all (nothing to save) is a failure too, not silence.
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, view_, [page, conn, done, timer] {
            QObject::disconnect(*conn);
            timer->deleteLater();
            if (page)
                page->saveAsked = false;
            done(false);
        });
        timer->start(10000);
        page_->save(path, QWebEngineDownloadRequest::CompleteHtmlSaveFormat);
    }

    void ShowSource(const QString& title) override
    {
        auto* view = new QWebEngineView;
        view->setAttribute(Qt::WA_DeleteOnClose);
        auto* source = new QWebEnginePage(PreviewProfile(), view);
        view->setPage(source);
        view->setWindowTitle(title);
        view->resize(800, 600);
        source->load(QUrl(QStringLiteral("view-source:") + page_->url().toString()));
        view->show();
    }

    void Print(QPrinter* printer, std::function<void(bool)> finished) override
    {
        auto conn = std::make_shared<QMetaObject::Connection>();
        *conn = QObject::connect(view_, &QWebEngineView::printFinished, view_, [conn, finished](bool ok) {
            QObject::disconnect(*conn);
            finished(ok);
        });
        view_->print(printer);
    }

    bool Setting(TBrowserSetting which) const override
    {
        return PreviewProfile()->settings()->testAttribute(Attribute(which));
    }
    void SetSetting(TBrowserSetting which, bool on) override
    {
        PreviewProfile()->settings()->setAttribute(Attribute(which), on);
    }

private:
    QPointer<QWebEngineView> view_;
    QPointer<TWebPage> page_;
};

} // namespace
} // namespace zkl

extern "C" Q_DECL_EXPORT zkl::TPreviewBrowser* zklCreatePreviewBrowser(QWidget* parent, zkl::TPreviewBrowserHost* host,
                                                                      zkl::TUtf8Check utf8)
{
    static const bool started = [] {
        QtWebEngineCore::initialize();
        return true;
    }();
    Q_UNUSED(started);
    zkl::g_utf8 = utf8;
    return new zkl::TWebBrowser(parent, host);
}
