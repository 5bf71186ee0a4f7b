#pragma once
// The preview's browser as the program sees it. The browser itself lives in
// a module of its own beside the executable, loaded on the first preview: a
// program that only edits never maps the browser's libraries.
#include <QList>
#include <QString>
#include <QUrl>
#include <functional>

class QPrinter;
class QWidget;
class QWebEngineView;

namespace zkl {

// Whether a page's address is a local file, and whether an address stays on
// this machine without travelling (files and a page's own data).
// Local pages are shown under a scheme of our own that reads the files from
// disk: every document gets an origin of its own.
inline constexpr char kLocalPageScheme[] = "zkl-local";

inline bool IsLocalPageUrl(const QUrl& url)
{
    return url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0
        || url.scheme().compare(QLatin1String(kLocalPageScheme), Qt::CaseInsensitive) == 0;
}

inline bool StaysLocal(const QUrl& url)
{
    // The page's own data and the files of the disk; nothing that travels.
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("file") || scheme == QLatin1String(kLocalPageScheme) || scheme == QLatin1String("data")
        || scheme == QLatin1String("blob") || scheme == QLatin1String("about") || scheme == QLatin1String("view-source");
}

// What the browser asks of the page that shows it.
class TPreviewBrowserHost {
public:
    // Before every navigation of a frame; false keeps the browser where it is.
    virtual bool BeforeNavigate(const QUrl& url, bool mainFrame, bool userClick) = 0;
    // Whether the user clicked or typed in the browser a moment ago.
    virtual bool UserInputRecent() const = 0;
    virtual void LoadStarted() = 0;
    virtual void LoadProgress(int progress) = 0;
    virtual void LoadFinished(bool ok) = 0;
    virtual void LinkHovered(const QString& url) = 0;
    // The web servers the user mapped local folders to: the only servers a
    // preview reaches besides the web address it shows by the user's choice.
    virtual QList<QUrl> MappedServers() const = 0;
    // Whether a local file is shown from a web server the options map its
    // folder to.
    virtual bool MappedToServer(const QUrl& file) const = 0;
    // The shown page's title changed (the engine's, which names an untitled
    // page by its address).
    virtual void TitleChanged() = 0;
    // A page script's alert, confirm or prompt: true for OK; a prompt's
    // answer goes to `value`, which holds its default on entry.
    enum class TPageQuestion { Alert, Confirm, Prompt };
    virtual bool AskForPage(TPageQuestion kind, const QString& text, QString* value) = 0;

protected:
    ~TPreviewBrowserHost() = default;
};

// The switches of the browser options dialog (shared by all previews). A
// page never opens windows: the preview shows none.
enum class TBrowserSetting { Javascript, Images };

// One preview's browser: its view and the page in it.
class TPreviewBrowser {
public:
    virtual ~TPreviewBrowser() = default;
    // The view, to be put in a layout; the same object under its own type.
    virtual QWidget* Widget() = 0;
    virtual QWebEngineView* View() = 0;
    // A local file is loaded under the preview's own scheme, each folder
    // under a name of its own: the page never sees where it lies.
    virtual void Load(const QUrl& url) = 0;
    // An address of the browser's as the user sees it (a local page as its file).
    virtual QUrl ShownUrl(const QUrl& url) const = 0;
    virtual void SetHtml(const QString& html) = 0;
    virtual QUrl Url() const = 0;
    // The shown page's title as the page gives it; empty for a page without one.
    virtual QString Title() const = 0;
    virtual void Stop() = 0;
    virtual void Reload() = 0;
    virtual void FindText(const QString& text) = 0;
    // Saves the page with its files; `done` tells whether the file was written.
    virtual void Save(const QString& path, std::function<void(bool)> done) = 0;
    // The page's source in a window of its own.
    virtual void ShowSource(const QString& title) = 0;
    // Prints asynchronously; `finished` tells whether it printed.
    virtual void Print(QPrinter* printer, std::function<void(bool)> finished) = 0;
    virtual bool Setting(TBrowserSetting which) const = 0;
    virtual void SetSetting(TBrowserSetting which, bool on) = 0;
};

// How the module reads a file's text (the program's own rule for UTF-8).
using TUtf8Check = bool (*)(const QByteArray& bytes);

// The module's one entry point, looked up by this name.
#define ZKL_PREVIEW_BROWSER_FACTORY "zklCreatePreviewBrowser"
using TPreviewBrowserFactory = TPreviewBrowser* (*)(QWidget* parent, TPreviewBrowserHost* host, TUtf8Check utf8);

// Makes a browser through the module, loading it the first time; null when
// the module is missing or broken (`error` then says why).
TPreviewBrowser* CreatePreviewBrowser(QWidget* parent, TPreviewBrowserHost* host, QString* error = nullptr);
// The module's file: beside the executable, else in the module folder of
// an installed copy (relative to the executable's folder).
QString PreviewBrowserModulePath();
// Tests point the program at another module file (empty: the usual place).
void SetPreviewBrowserModulePath(const QString& path);

} // namespace zkl
