// The preview's browser module: everything that touches the browser engine.
// The program loads it on the first preview, so the engine's libraries (and
// the graphics stack they start) stay out of a program that only edits.
#include "app/preview/PreviewBrowser.h"
#include "app/preview/browser/NetworkWall.h"
#include "app/preview/browser/PageGuardScript.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QMimeDatabase>
#include <QPointer>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QStandardPaths>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>
#include <QXmlStreamReader>
#include <cstring>
#include <memory>
#include <unistd.h>

// The engine's own start: the shared graphics context it expects to find
// (also when its pages are drawn without the graphics card). Normally run
// before the application object exists, when the engine is linked into the
// program; it works as well on the engine's first use, so the program pays
// for the graphics stack only once it previews.
namespace QtWebEngineCore {
Q_DECL_IMPORT void initialize();
}

namespace zkl {
namespace {

TUtf8Check g_utf8 = nullptr;

// The engine's flags as the program found them: given back once the
// engine has read ours, so that a program started from here (a browser
// built on the same engine) does not take the wall's proxy for its own.
struct TFlagsBefore {
    bool set = false;
    QByteArray value;
};
TFlagsBefore& FlagsBefore()
{
    static TFlagsBefore before;
    return before;
}

void RegisterLocalPageScheme()
{
    QWebEngineUrlScheme scheme(kLocalPageScheme);
    // zkl-local://<site's name>/<path below the site's folder>: the page
    // sees no folder path of the disk, only a name that stands for its site.
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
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

// The sites of the pages shown in this run, each under a name of its own
// that says nothing of where it lies.
struct TLocalFolders {
    QHash<QString, QString> byName;
    QHash<QString, QString> byFolder;
};
TLocalFolders& LocalFolders()
{
    static TLocalFolders folders;
    return folders;
}

// Whether a folder holds a site's start page.
bool HoldsStartPage(const QDir& dir)
{
    for (const char* name : {"index.html", "index.htm", "index.php"})
        if (QFileInfo(dir.filePath(QLatin1String(name))).isFile())
            return true;
    return false;
}

// Whether a folder holds far more than any one site, so that no site
// reaches up to it: the disk's root, the home folder and each folder above
// it, the temporary folder, and the home's folders for downloads, the
// desktop and documents (a start page saved there makes no site of all
// that lies beside it). Compared with links resolved.
bool HoldsMoreThanASite(const QString& real)
{
    if (real.isEmpty() || real == QLatin1String("/"))
        return true;
    const QString home = QFileInfo(QDir::homePath()).canonicalFilePath();
    if (!home.isEmpty() && (home == real || home.startsWith(real + u'/')))
        return true;
    for (const QString& path :
         {QDir::tempPath(), QStringLiteral("/tmp"), QStandardPaths::writableLocation(QStandardPaths::DownloadLocation),
          QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
          QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)})
        if (!path.isEmpty() && QFileInfo(path).canonicalFilePath() == real)
            return true;
    return false;
}

// The folder of the site a local file belongs to: the nearest folder at or
// above the file's own that holds a start page, and above it each parent
// that holds one too (a site's sections often have start pages of their
// own); the file's own folder when none does. Never a folder that holds
// far more than a site (above).
QString SiteRoot(const QString& file)
{
    const QString own = QFileInfo(file).absolutePath();
    auto stop = [](const QDir& dir) { return HoldsMoreThanASite(QFileInfo(dir.absolutePath()).canonicalFilePath()); };
    QDir dir(own);
    while (!stop(dir) && !HoldsStartPage(dir))
        if (!dir.cdUp())
            return own;
    if (stop(dir))
        return own;
    QString root = dir.absolutePath();
    while (dir.cdUp() && !stop(dir) && HoldsStartPage(dir))
        root = dir.absolutePath();
    return root;
}

// The address a local file is loaded under: its site's name and its path
// below the site's folder; other addresses stay as they are. The pages of
// one site reach each other's files (`../css/site.css`), and a page reached
// by a link keeps the name, and so the site, of the page it came from.
QUrl LocalLoadUrl(const QUrl& url)
{
    if (!url.isLocalFile())
        return url;
    const QFileInfo file(url.toLocalFile());
    const QString folder = SiteRoot(file.absoluteFilePath());
    TLocalFolders& folders = LocalFolders();
    QString name = folders.byFolder.value(folder);
    if (name.isEmpty()) {
        do
            name = QStringLiteral("f%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
        while (folders.byName.contains(name));
        folders.byName.insert(name, folder);
        folders.byFolder.insert(folder, name);
    }
    QUrl local;
    local.setScheme(QString::fromLatin1(kLocalPageScheme));
    local.setHost(name);
    local.setPath(u'/' + QDir(folder).relativeFilePath(file.absoluteFilePath()));
    local.setQuery(url.query(QUrl::FullyEncoded), QUrl::StrictMode);
    local.setFragment(url.fragment(QUrl::FullyEncoded), QUrl::StrictMode);
    return local;
}

// The file a local page's address stands for; empty for an unknown name.
QString LocalPagePath(const QUrl& url)
{
    if (url.isLocalFile())
        return url.toLocalFile();
    if (url.scheme().compare(QLatin1String(kLocalPageScheme), Qt::CaseInsensitive) != 0)
        return QString();
    const QString folder = LocalFolders().byName.value(url.host().toLower());
    if (folder.isEmpty() || url.path().isEmpty())
        return QString();
    return QDir::cleanPath(folder + u'/' + url.path());
}

// What the user sees of an address: a local page as its file again.
QUrl LocalShownUrl(const QUrl& url)
{
    if (url.scheme().compare(QLatin1String(kLocalPageScheme), Qt::CaseInsensitive) != 0)
        return url;
    const QString path = LocalPagePath(url);
    if (path.isEmpty())
        return url;
    QUrl file = QUrl::fromLocalFile(path);
    file.setQuery(url.query(QUrl::FullyEncoded), QUrl::StrictMode);
    file.setFragment(url.fragment(QUrl::FullyEncoded), QUrl::StrictMode);
    return file;
}

// The folder a local page may read from: its site's folder (the one its
// address names), with links resolved. Empty when there is none.
QString LocalPageRoot(const QUrl& page)
{
    QString root;
    if (page.isLocalFile())
        root = SiteRoot(page.toLocalFile());
    else if (page.scheme().compare(QLatin1String(kLocalPageScheme), Qt::CaseInsensitive) == 0)
        root = LocalFolders().byName.value(page.host().toLower());
    if (root.isEmpty())
        return QString();
    return QFileInfo(root).canonicalFilePath();
}

// Whether a file lies inside that folder or below it once `..` and links
// are resolved: a page reads its own files, nothing beside or above them.
bool InsideRoot(const QString& root, const QString& path)
{
    if (root.isEmpty())
        return false;
    const QString real = QFileInfo(path).canonicalFilePath();
    if (real.isEmpty())
        return false;
    return root == QLatin1String("/") ? real.startsWith(u'/') : real.startsWith(root + u'/');
}

// A frame's document that the page guard reaches: an HTML page (the
// engine runs the guard there) or a file of the page's own (served with
// the guard in it). An SVG or XML document made from the page's own
// data (data:, blob:) would run its scripts unguarded.
bool GuardReaches(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("blob"))
        return false;
    if (scheme != QLatin1String("data"))
        return true;
    const QString type = url.path().section(u',', 0, 0).section(u';', 0, 0).trimmed().toLower();
    return type.isEmpty() || type == QLatin1String("text/html") || type == QLatin1String("text/plain");
}

// Requests made by a local page, or by anything inside a local page (its
// frames, workers, WebSockets), reach no network and no file outside the
// page's site: only its site's files and its own data. The main frame's
// navigations are the page's to judge (a user's click on a link may leave).
// A page shown from a web server's address is that server's page, free to
// talk to it, but it takes nothing from the disk.
class TLocalPageGuard : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
            return;
        const QUrl page = IsLocalPageUrl(info.firstPartyUrl()) ? info.firstPartyUrl() : info.initiator();
        const QUrl request = info.requestUrl();
        if (!IsLocalPageUrl(page)) {
            if (IsLocalPageUrl(request))
                info.block(true);
            return;
        }
        if (!StaysLocal(request))
            info.block(true);
        else if (IsLocalPageUrl(request) && !InsideRoot(LocalPageRoot(page), LocalPagePath(request)))
            info.block(true);
        else if (IsDocumentLoad(info.resourceType()) && !GuardReaches(request))
            info.block(true);
    }

private:
    static bool IsDocumentLoad(QWebEngineUrlRequestInfo::ResourceType type)
    {
        return type == QWebEngineUrlRequestInfo::ResourceTypeSubFrame
            || type == QWebEngineUrlRequestInfo::ResourceTypeObject;
    }};

// Where the guard goes in an XML document: right after the root element's
// start tag. Found by reading the prolog (declaration, processing
// instructions, comments, the DOCTYPE with its internal subset, whose
// processing instructions, comments and quoted strings hide no bracket);
// -1 when the root's start tag cannot be found.
qsizetype AfterRootStartTag(const QByteArray& xml, qsizetype* rootNameStart)
{
    qsizetype i = xml.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const qsizetype n = xml.size();
    auto skipTo = [&](const char* end) {
        const qsizetype at = xml.indexOf(end, i);
        if (at < 0)
            return false;
        i = at + qsizetype(qstrlen(end));
        return true;
    };
    // Past a quoted string at i (i at the quote).
    auto skipQuoted = [&] {
        const qsizetype at = xml.indexOf(xml[i], i + 1);
        if (at < 0)
            return false;
        i = at + 1;
        return true;
    };
    // The end of a start tag: quoted attribute values may hold '>'.
    auto tagEnd = [&] {
        while (i < n) {
            const char c = xml[i];
            if (c == '"' || c == '\'') {
                if (!skipQuoted())
                    return false;
            } else if (c == '>') {
                ++i;
                return true;
            } else {
                ++i;
            }
        }
        return false;
    };
    // The DOCTYPE: its external id, then the internal subset up to the
    // first ']' that stands outside a declaration's quotes, a processing
    // instruction or a comment, then '>'.
    auto doctypeEnd = [&] {
        bool subset = false;
        while (i < n) {
            const char c = xml[i];
            if (c == '"' || c == '\'') {
                if (!skipQuoted())
                    return false;
            } else if (subset && xml.mid(i, 2) == "<?") {
                if (!skipTo("?>"))
                    return false;
            } else if (subset && xml.mid(i, 4) == "<!--") {
                if (!skipTo("-->"))
                    return false;
            } else if (!subset && c == '[') {
                subset = true;
                ++i;
            } else if (subset && c == ']') {
                subset = false;
                ++i;
            } else if (!subset && c == '>') {
                ++i;
                return true;
            } else {
                ++i;
            }
        }
        return false;
    };
    while (i < n) {
        const char c = xml[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
        } else if (xml.mid(i, 2) == "<?") {
            if (!skipTo("?>"))
                return -1;
        } else if (xml.mid(i, 4) == "<!--") {
            if (!skipTo("-->"))
                return -1;
        } else if (xml.mid(i, 9) == "<!DOCTYPE") {
            if (!doctypeEnd())
                return -1;
        } else if (c == '<' && i + 1 < n && (QChar::isLetter(uchar(xml[i + 1])) || xml[i + 1] == '_' || uchar(xml[i + 1]) >= 0x80)) {
            *rootNameStart = i + 1;
            return tagEnd() ? i : -1;
        } else {
            return -1;
        }
    }
    return -1;
}

// Whether an XML parser of its own reads the guard as the first thing
// inside the root element: nothing of the document (no script, no entity
// that holds one) comes before it, however its prolog is written.
bool GuardComesFirst(const QByteArray& guarded)
{
    QXmlStreamReader reader(guarded);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (++depth == 2)
                return reader.namespaceUri() == QLatin1String("http://www.w3.org/1999/xhtml")
                    && reader.name() == QLatin1String("script")
                    && reader.readElementText() == QLatin1String(kPageGuardScript);
        } else if (depth == 1 && token != QXmlStreamReader::Characters) {
            return false;
        } else if (depth == 1 && !reader.isWhitespace()) {
            return false;
        }
    }
    return false;
}

// An XML document (SVG, XHTML, XML) served with the page guard as its
// first script: the engine runs the guard only in HTML documents. Empty
// when the guard cannot be put first with certainty (the document is then
// served as text).
QByteArray WithPageGuard(const QByteArray& xml)
{
    if (xml.startsWith("\xFE\xFF") || xml.startsWith("\xFF\xFE") || xml.left(512).contains('\0'))
        return QByteArray();
    qsizetype nameStart = 0;
    const qsizetype i = AfterRootStartTag(xml, &nameStart);
    if (i < 0)
        return QByteArray();
    const QByteArray guard = QByteArray("<script xmlns=\"http://www.w3.org/1999/xhtml\"><![CDATA[") + kPageGuardScript
        + "]]></script>";
    QByteArray guarded;
    if (xml[i - 2] != '/') {
        guarded = xml.left(i) + guard + xml.mid(i);
    } else {
        qsizetype nameEnd = nameStart;
        while (nameEnd < xml.size() && !std::strchr(" \t\r\n/>", xml[nameEnd]))
            ++nameEnd;
        guarded = xml.left(i - 2) + '>' + guard + "</" + xml.mid(nameStart, nameEnd - nameStart) + '>' + xml.mid(i);
    }
    return GuardComesFirst(guarded) ? guarded : QByteArray();
}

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
        // The file itself, links resolved: the guard judged this path.
        const QString path = QFileInfo(LocalPagePath(job->requestUrl())).canonicalFilePath();
        if (path.isEmpty() || !QFileInfo(path).isFile()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto* file = new QFile(path, job);
        if (!file->open(QIODevice::ReadOnly)) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        QByteArray mime = LocalPageMime(path, file);
        if (mime.contains("xml")) {
            // Scripts in an XML document run only after the guard.
            const QByteArray guarded = WithPageGuard(file->readAll());
            file->close();
            auto* buffer = new QBuffer(job);
            if (guarded.isEmpty()) {
                mime = "text/plain";
                file->open(QIODevice::ReadOnly);
                buffer->setData(file->readAll());
            } else {
                buffer->setData(guarded);
            }
            delete file;
            buffer->open(QIODevice::ReadOnly);
            job->reply(mime, buffer);
            return;
        }
        // A UTF-8 document is served as such; other text keeps the
        // Windows-1251 default (or the charset the page itself names).
        if (mime.startsWith("text/") || mime.contains("javascript")) {
            if (g_utf8 && g_utf8(file->peek(file->size())))
                mime += "; charset=utf-8";
        }
        job->reply(mime, file);
    }
};

// The text of a local page's file, read as the browser reads it.
QString PageText(const QUrl& page)
{
    QFile file(LocalPagePath(page));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    if (g_utf8 && g_utf8(bytes))
        return QString::fromUtf8(bytes);
    QStringDecoder cp1251("windows-1251");
    return cp1251.isValid() ? cp1251.decode(bytes) : QString::fromLatin1(bytes);
}

// An attribute's value as the page's DOM holds it: character references
// decoded. Only the common ones: a value with another reads differently
// from the DOM's, and the link it belongs to then counts as not written.
QString AttributeValue(const QString& raw)
{
    static const QRegularExpression reference(QStringLiteral(R"re(&(#[0-9]+|#[xX][0-9a-fA-F]+|amp|quot|apos|lt|gt|nbsp);)re"));
    QString out;
    qsizetype at = 0;
    for (auto m = reference.globalMatch(raw); m.hasNext();) {
        const QRegularExpressionMatch r = m.next();
        out += raw.mid(at, r.capturedStart() - at);
        const QString name = r.captured(1);
        char32_t c = 0;
        if (name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive))
            c = name.mid(2).toUInt(nullptr, 16);
        else if (name.startsWith(u'#'))
            c = name.mid(1).toUInt();
        else
            c = name == QLatin1String("amp") ? U'&' : name == QLatin1String("quot") ? U'"' : name == QLatin1String("apos") ? U'\''
                : name == QLatin1String("lt") ? U'<' : name == QLatin1String("gt") ? U'>' : U'\u00A0';
        out += QString::fromUcs4(&c, 1);
        at = r.capturedEnd();
    }
    return out + raw.mid(at);
}

// The links a page's file writes in its markup, in order: the href of
// every a and area start tag (not inside a comment, a script, a style or
// other raw text, nor a template), and the first base address.
// An address as the browser reads it from an attribute: tabs and line
// breaks dropped, blanks around it trimmed.
QUrl LinkUrl(QString value)
{
    value.remove(u'\t').remove(u'\n').remove(u'\r');
    return QUrl(value.trimmed());
}

// An address compared as the same place: path segments resolved, no
// trailing slash (the fragment counts: the page reached would read it). A
// server's address written without a path is its "/", as the browser goes.
QUrl Bare(const QUrl& url)
{
    QUrl bare = url;
    if (!bare.host().isEmpty() && bare.path().isEmpty())
        bare.setPath(QStringLiteral("/"));
    return bare.adjusted(QUrl::NormalizePathSegments | QUrl::StripTrailingSlash);
}

struct TWrittenLinks {
    QStringList hrefs;
    QString base;
    // Where the n-th link goes from the page, through the file's base.
    QUrl Resolved(const QUrl& page, qsizetype n) const
    {
        const QUrl from = base.isEmpty() ? page : page.resolved(LinkUrl(base));
        return Bare(from.resolved(LinkUrl(hrefs[n])));
    }
    // Where it goes read from the page's file: a link that climbs above a
    // local page's site (`../other/page.html`) leads to that file, which
    // the address under the site's name cannot name.
    QUrl FileResolved(const QUrl& page, qsizetype n) const
    {
        const QUrl file = LocalShownUrl(page);
        const QUrl from = base.isEmpty() ? file : file.resolved(LinkUrl(base));
        return from.resolved(LinkUrl(hrefs[n]));
    }
};

TWrittenLinks WrittenLinks(const QString& text)
{
    TWrittenLinks out;
    bool baseSeen = false;
    int templates = 0;
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto isSpace = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; };
    // A tag from its name on: its lower-cased name and attributes (the first
    // of a name counts, as in the browser); i ends past its '>'.
    auto readTag = [&](QString* name, QHash<QString, QString>* attributes) {
        const qsizetype from = i;
        while (i < n && !isSpace(text[i]) && text[i] != u'/' && text[i] != u'>')
            ++i;
        *name = text.mid(from, i - from).toLower();
        while (i < n) {
            while (i < n && (isSpace(text[i]) || text[i] == u'/'))
                ++i;
            if (i >= n)
                return;
            if (text[i] == u'>') {
                ++i;
                return;
            }
            const qsizetype nameFrom = i++;
            while (i < n && !isSpace(text[i]) && text[i] != u'/' && text[i] != u'>' && text[i] != u'=')
                ++i;
            const QString attribute = text.mid(nameFrom, i - nameFrom).toLower();
            while (i < n && isSpace(text[i]))
                ++i;
            QString value;
            if (i < n && text[i] == u'=') {
                ++i;
                while (i < n && isSpace(text[i]))
                    ++i;
                if (i < n && (text[i] == u'"' || text[i] == u'\'')) {
                    const qsizetype close = text.indexOf(text[i], i + 1);
                    const qsizetype end = close < 0 ? n : close;
                    value = text.mid(i + 1, end - i - 1);
                    i = end + 1;
                } else {
                    const qsizetype valueFrom = i;
                    while (i < n && !isSpace(text[i]) && text[i] != u'>')
                        ++i;
                    value = text.mid(valueFrom, i - valueFrom);
                }
            }
            if (!attributes->contains(attribute))
                attributes->insert(attribute, AttributeValue(value));
        }
    };
    static const QStringList rawText{QStringLiteral("script"), QStringLiteral("style"), QStringLiteral("xmp"),
                                     QStringLiteral("iframe"), QStringLiteral("noembed"), QStringLiteral("noframes"),
                                     QStringLiteral("noscript"), QStringLiteral("textarea"), QStringLiteral("title")};
    while (i < n) {
        const qsizetype lt = text.indexOf(u'<', i);
        if (lt < 0 || lt + 1 >= n)
            break;
        i = lt + 1;
        const QChar c = text[i];
        if (text.mid(lt, 4) == QLatin1String("<!--")) {
            if (text.mid(lt, 5) == QLatin1String("<!-->")) {
                i = lt + 5;
            } else if (text.mid(lt, 6) == QLatin1String("<!--->")) {
                i = lt + 6;
            } else {
                static const QRegularExpression commentEnd(QStringLiteral("--!?>"));
                const QRegularExpressionMatch m = commentEnd.match(text, lt + 4);
                i = m.hasMatch() ? m.capturedEnd() : n;
            }
        } else if (c == u'!' || c == u'?') {
            const qsizetype gt = text.indexOf(u'>', i);
            i = gt < 0 ? n : gt + 1;
        } else if (c == u'/' && i + 1 < n && text[i + 1].isLetter() && text[i + 1].unicode() < 0x80) {
            ++i;
            QString name;
            QHash<QString, QString> ignored;
            readTag(&name, &ignored);
            if (name == QLatin1String("template") && templates > 0)
                --templates;
        } else if (c.isLetter() && c.unicode() < 0x80) {
            QString name;
            QHash<QString, QString> attributes;
            readTag(&name, &attributes);
            if (name == QLatin1String("template")) {
                ++templates;
            } else if (templates == 0 && (name == QLatin1String("a") || name == QLatin1String("area"))) {
                if (attributes.contains(QStringLiteral("href")))
                    out.hrefs << attributes.value(QStringLiteral("href"));
            } else if (templates == 0 && name == QLatin1String("base") && !baseSeen
                       && attributes.contains(QStringLiteral("href"))) {
                baseSeen = true;
                out.base = attributes.value(QStringLiteral("href"));
            } else if (name == QLatin1String("plaintext")) {
                break;
            }
            if (rawText.contains(name)) {
                // Everything up to the element's own end tag is text.
                const QRegularExpression end(QStringLiteral("</%1[\\s/>]").arg(name), QRegularExpression::CaseInsensitiveOption);
                const QRegularExpressionMatch m = end.match(text, i);
                i = m.hasMatch() ? m.capturedStart() : n;
            }
        }
    }
    return out;
}

// Watches, in a world of its own that the page's scripts cannot reach, the
// links of a local page: which link the user clicked, and every link whose
// address a script set, changed or that a script took out and put back.
inline constexpr char kLinkWatchScript[] = R"ZKLJS((function () {
  var changed = new WeakSet(), clicked = null;
  function mark(n) {
    if (n.nodeType !== 1) return;
    changed.add(n);
    var inside = n.querySelectorAll('a, area');
    for (var i = 0; i < inside.length; ++i) changed.add(inside[i]);
  }
  function take(records) {
    for (var i = 0; i < records.length; ++i) {
      var r = records[i];
      if (r.type === 'attributes') changed.add(r.target);
      else for (var j = 0; j < r.removedNodes.length; ++j) mark(r.removedNodes[j]);
    }
  }
  var watch = new MutationObserver(take);
  watch.observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ['href'] });
  addEventListener('click', function (e) {
    var t = e.target;
    clicked = t && t.nodeType === 1 ? t.closest('a, area') : null;
  }, true);
  window.zklClickedLink = function () {
    take(watch.takeRecords());
    var links = document.querySelectorAll('a[href], area[href]'), hrefs = [], at = -1;
    for (var i = 0; i < links.length; ++i) {
      hrefs.push(links[i].getAttribute('href'));
      if (links[i] === clicked) at = i;
    }
    return JSON.stringify({ at: at, hrefs: hrefs, changed: !clicked || changed.has(clicked),
                            target: clicked ? String(clicked.href) : '' });
  };
})();)ZKLJS";

// Whether the link the user clicked goes where the page's file writes it,
// at that very link: the link is the file's n-th written link, no script
// set, changed or moved it (nor any other link), and its address,
// resolved against the page and the base the file writes, is `target`. A
// script can then choose no address; it can at most hide a written link.
bool ClickedAsWritten(const QUrl& page, const QUrl& target, const QString& report, QUrl* file)
{
    const QJsonObject seen = QJsonDocument::fromJson(report.toUtf8()).object();
    if (seen.isEmpty() || seen.value(QStringLiteral("changed")).toBool(true))
        return false;
    const int at = seen.value(QStringLiteral("at")).toInt(-1);
    QStringList hrefs;
    for (const QJsonValue& v : seen.value(QStringLiteral("hrefs")).toArray())
        hrefs << v.toString();
    const TWrittenLinks written = WrittenLinks(PageText(page));
    if (at < 0 || hrefs != written.hrefs)
        return false;
    const QUrl wanted = written.Resolved(page, at);
    if (wanted != Bare(target) || wanted != Bare(QUrl(seen.value(QStringLiteral("target")).toString())))
        return false;
    *file = written.FileResolved(page, at);
    return true;
}

// Whether one of the links the page's file writes goes to `target`.
bool WrittenInPage(const QUrl& page, const QUrl& target, QUrl* file)
{
    const TWrittenLinks written = WrittenLinks(PageText(page));
    for (qsizetype i = 0; i < written.hrefs.size(); ++i)
        if (written.Resolved(page, i) == Bare(target)) {
            *file = written.FileResolved(page, i);
            return true;
        }
    return false;
}

// Whether a link the page's file writes climbs above its site to a file
// that the engine, which stops at the site's top, takes for `target`.
bool WrittenAboveSite(const QUrl& page, const QUrl& target)
{
    const TWrittenLinks written = WrittenLinks(PageText(page));
    for (qsizetype i = 0; i < written.hrefs.size(); ++i) {
        if (written.Resolved(page, i) != Bare(target))
            continue;
        const QUrl file = written.FileResolved(page, i);
        if (file.isLocalFile() && QDir::cleanPath(file.toLocalFile()) != QDir::cleanPath(LocalPagePath(target)))
            return true;
    }
    return false;
}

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
        connect(this, &QWebEnginePage::linkHovered, this, [this](const QString& url) { hovered_ = url; });
    }
    ~TWebPage() override { TNetworkWall::Forget(this); }
    // Set while our own save runs: the one download the profile lets through.
    bool saveAsked = false;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        // A local page leaves its site only on the user's own click on a
        // link: a script that sends the page elsewhere (a set location, a
        // form it submits, a refresh, a link whose address it set) would
        // carry what it found along. A link counts when it is the one under
        // the mouse as the user clicks and its address is written in the
        // page's own file.
        // A frame of a local page shows no document the guard cannot reach.
        if (!isMainFrame && IsLocalPageUrl(this->url()) && !GuardReaches(url))
            return false;
        if (isMainFrame && IsLocalPageUrl(this->url())) {
            // A file the options map to a web server is shown from there:
            // going to it goes to the network. A step back or forward, or a
            // reload, is a script's as well as the user's (the page's own
            // history is ours to walk through the address box): it stays
            // on this machine.
            const bool local = IsLocalPageUrl(url) && !host_->MappedToServer(LocalShownUrl(url));
            const bool ours = type == NavigationTypeTyped
                || (local && (type == NavigationTypeReload || type == NavigationTypeBackForward));
            // A click on a link written to climb above the site is judged
            // as one leaving it, whatever file of the site shares the name.
            const bool inside = local && InsideRoot(LocalPageRoot(this->url()), LocalPagePath(url))
                && !(type == NavigationTypeLinkClicked && WrittenAboveSite(this->url(), url));
            if (!ours && !inside) {
                // Elsewhere only by the user's click on the link under the
                // mouse, once that link proves to be as the file writes it.
                if (type == NavigationTypeLinkClicked && host_->UserInputRecent() && !hovered_.isEmpty()
                    && SameTarget(QUrl(hovered_), url))
                    FollowIfWritten(url);
                return false;
            }
        }
        if (!host_->BeforeNavigate(url, isMainFrame, type == NavigationTypeLinkClicked))
            return false;
        if (isMainFrame) {
            // The server of the page the user goes to is reachable while
            // this preview shows it; a local page opens nothing.
            TNetworkWall& wall = TNetworkWall::Instance();
            wall.SetMappedServers(host_->MappedServers());
            wall.SetShown(this, IsLocalPageUrl(url) ? QUrl() : url);
        }
        return true;
    }

    // A script's boxes are the program's own, in its language, and name no
    // address of the preview's.
    void javaScriptAlert(const QUrl&, const QString& text) override
    {
        host_->AskForPage(TPreviewBrowserHost::TPageQuestion::Alert, text, nullptr);
    }
    bool javaScriptConfirm(const QUrl&, const QString& text) override
    {
        return host_->AskForPage(TPreviewBrowserHost::TPageQuestion::Confirm, text, nullptr);
    }
    bool javaScriptPrompt(const QUrl&, const QString& text, const QString& value, QString* result) override
    {
        QString answer = value;
        if (!host_->AskForPage(TPreviewBrowserHost::TPageQuestion::Prompt, text, &answer))
            return false;
        if (result)
            *result = answer;
        return true;
    }

private:
    // Asks the link watch about the click, then goes as our own load.
    void FollowIfWritten(const QUrl& url)
    {
        const QUrl from = this->url();
        if (!settings()->testAttribute(QWebEngineSettings::JavascriptEnabled)) {
            // No script ran on the page: its links are as its file writes them.
            QUrl file;
            if (WrittenInPage(from, url, &file))
                load(Destination(url, file));
            return;
        }
        QPointer<TWebPage> self(this);
        runJavaScript(QStringLiteral("typeof zklClickedLink === 'function' ? zklClickedLink() : ''"),
                      QWebEngineScript::ApplicationWorld, [self, from, url](const QVariant& report) {
                          QUrl file;
                          if (self && self->url() == from && ClickedAsWritten(from, url, report.toString(), &file))
                              self->load(Destination(url, file));
                      });
    }

    // A written link from a local page to a file above its site goes to
    // that file (shown in a site of its own); any other to where it points.
    static QUrl Destination(const QUrl& url, const QUrl& file)
    {
        if (IsLocalPageUrl(url) && file.isLocalFile()
            && QDir::cleanPath(file.toLocalFile()) != QDir::cleanPath(LocalPagePath(url)))
            return file;
        return url;
    }

    static bool SameTarget(const QUrl& a, const QUrl& b)
    {
        const auto bare = QUrl::RemoveFragment | QUrl::NormalizePathSegments | QUrl::StripTrailingSlash;
        return a.adjusted(bare) == b.adjusted(bare);
    }

    TPreviewBrowserHost* host_;
    QString hovered_; // the link under the mouse, empty over anything else
};

QWebEngineProfile* PreviewProfile()
{
    static QPointer<QWebEngineProfile> profile;
    if (profile)
        return profile;
    profile = new QWebEngineProfile(qApp); // off the record
    // The engine has read its flags with the first profile.
    if (FlagsBefore().set)
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", FlagsBefore().value);
    else
        qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    profile->setHttpCacheType(QWebEngineProfile::NoCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    QWebEngineSettings* s = profile->settings();
    // A local page loads its own images, styles, scripts and frames, but its
    // scripts read no other file and it reaches no network.
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    profile->setUrlRequestInterceptor(new TLocalPageGuard(profile));
    // No peer connections from any window or frame, and no windows at all.
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    QWebEngineScript noPeers;
    noPeers.setName(QStringLiteral("zkl-page-guard"));
    noPeers.setSourceCode(QString::fromLatin1(kPageGuardScript));
    noPeers.setInjectionPoint(QWebEngineScript::DocumentCreation);
    noPeers.setWorldId(QWebEngineScript::MainWorld);
    noPeers.setRunsOnSubFrames(true);
    profile->scripts()->insert(noPeers);
    QWebEngineScript linkWatch;
    linkWatch.setName(QStringLiteral("zkl-link-watch"));
    linkWatch.setSourceCode(QString::fromLatin1(kLinkWatchScript));
    linkWatch.setInjectionPoint(QWebEngineScript::DocumentCreation);
    linkWatch.setWorldId(QWebEngineScript::ApplicationWorld);
    linkWatch.setRunsOnSubFrames(false);
    profile->scripts()->insert(linkWatch);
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
    return which == TBrowserSetting::Javascript ? QWebEngineSettings::JavascriptEnabled
                                                : QWebEngineSettings::AutoLoadImages;
}

// Our page for a web address that did not open, saying why in the
// program's words (the engine's names its own error codes).
QString FailedPage(const QUrl& url, int error, bool certificate)
{
    const QString server = url.port() > 0 ? url.host() + u':' + QString::number(url.port()) : url.host();
    // The engine's own refusal of ports other services use (mail, ...).
    constexpr int kUnsafePort = -312;
    QString why;
    if (certificate)
        why = QStringLiteral("Сертификат сервера %1 не подтверждён (например, сервер выдал его себе сам), и просмотр "
                             "эту страницу не открывает.").arg(server);
    else switch (error == kUnsafePort ? TWallRefusal::None : TNetworkWall::Refusal(url)) {
    case TWallRefusal::NotAllowed:
        why = QStringLiteral("Просмотр не обращается к этому адресу: из просмотра открываются только адрес, набранный "
                             "в поле «Адрес» или выбранный щелчком по ссылке, и web-серверы из списка замены адресов.");
        break;
    case TWallRefusal::NotFound:
        why = QStringLiteral("Имя сервера %1 не найдено.").arg(url.host());
        break;
    case TWallRefusal::Unreachable:
        why = QStringLiteral("Сервер %1 не отвечает: соединиться с ним не удалось.").arg(server);
        break;
    case TWallRefusal::None:
        why = error == kUnsafePort
            ? QStringLiteral("Просмотр не обращается к порту %1: этот порт служит не web-серверам.").arg(url.port())
            : QStringLiteral("Страница с этого адреса не получена.");
        break;
    }
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Страница не открылась</title></head>"
                          "<body style=\"font-family:sans-serif\"><h3>Страница не открылась</h3><p>%1</p><p>%2</p>"
                          "<p>Чтобы попробовать снова, нажмите «Обновить» (F5).</p></body></html>")
        .arg(url.toDisplayString().toHtmlEscaped(), why.toHtmlEscaped());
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
        QObject::connect(page_, &QWebEnginePage::titleChanged, view_, [host] { host->TitleChanged(); });
        // A web address that does not open shows our page, which says why.
        page_->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
        QObject::connect(page_, &QWebEnginePage::loadStarted, view_, [this] { ++loads_; });
        QObject::connect(page_, &QWebEnginePage::loadingChanged, view_, [this](const QWebEngineLoadingInfo& info) {
            if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus || StaysLocal(info.url()))
                return;
            const auto domain = info.errorDomain();
            // A certificate the engine does not accept ends the load as
            // well, with nothing shown: the page says so too.
            const bool certificate = domain == QWebEngineLoadingInfo::CertificateErrorDomain;
            if (domain != QWebEngineLoadingInfo::ConnectionErrorDomain && domain != QWebEngineLoadingInfo::HttpErrorDomain
                && domain != QWebEngineLoadingInfo::DnsErrorDomain && !certificate)
                return;
            const QUrl url = info.url();
            const int at = loads_;
            const int error = info.errorCode();
            QTimer::singleShot(0, view_, [this, url, at, error, certificate] {
                if (!page_ || loads_ != at)
                    return; // another page is on its way
                failed_ = url;
                page_->setHtml(FailedPage(url, error, certificate));
            });
        });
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
    void Load(const QUrl& url) override { page_->load(LocalLoadUrl(url)); }
    QUrl ShownUrl(const QUrl& url) const override { return LocalShownUrl(url); }
    void SetHtml(const QString& html) override { page_->setHtml(html); }
    QUrl Url() const override { return page_->url(); }
    void Stop() override { page_->triggerAction(QWebEnginePage::Stop); }
    QString Title() const override
    {
        // The engine names an untitled page by (the end of) its address.
        const QString title = page_->title();
        return page_->url().toString().endsWith(title) ? QString() : title;
    }
    void Reload() override
    {
        // On our page for an address that did not open, the address again.
        if (page_->url().scheme() == QLatin1String("data") && failed_.isValid())
            page_->load(failed_);
        else
            page_->triggerAction(QWebEnginePage::ReloadAndBypassCache);
    }
    void FindText(const QString& text) override { page_->findText(text); }

    void Save(const QString& path, std::function<void(bool)> done) override
    {
        // The engine makes the desktop's download folder on every save of a
        // page, wherever the page goes: one it made is taken away again
        // when it stays empty.
        const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        if (!downloads.isEmpty() && !QFileInfo::exists(downloads)) {
            done = [done, downloads](bool ok) {
                QDir().rmdir(downloads);
                done(ok);
            };
        }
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
    QUrl failed_;  // the address our page says did not open
    int loads_ = 0;
};

} // namespace
} // namespace zkl

extern "C" Q_DECL_EXPORT zkl::TPreviewBrowser* zklCreatePreviewBrowser(QWidget* parent, zkl::TPreviewBrowserHost* host,
                                                                      zkl::TUtf8Check utf8)
{
    static const bool started = [] {
        // The wall below the pages: every connection of the engine goes
        // through the program's own proxy (loopback addresses included),
        // which lets through only the servers the user mapped or went to;
        // peer connections leave by no UDP and take the proxy like the
        // rest; the engine resolves no host name itself (the proxy gets the
        // name). The page guard's script stays as a second line.
        const quint16 port = zkl::TNetworkWall::Instance().Port();
        zkl::FlagsBefore().set = qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS");
        zkl::FlagsBefore().value = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        QByteArray flags = zkl::FlagsBefore().value;
        // The engine's sandbox refuses to start as root (containers, CI):
        // switched off then, for this engine only, through the flags that
        // are given back below (a variable of the environment would pass
        // to every program started from here). Never otherwise.
        if (geteuid() == 0)
            flags += " --no-sandbox";
        flags += " --proxy-server=socks5://127.0.0.1:" + QByteArray::number(port ? port : 9)
            + " --proxy-bypass-list=<-loopback>"
              " \"--host-resolver-rules=MAP * ~NOTFOUND , EXCLUDE 127.0.0.1\""
              " --force-webrtc-ip-handling-policy=disable_non_proxied_udp --disable-quic --dns-prefetch-disable";
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
        // The view draws its page as a picture, like every other widget. A
        // view drawn through the graphics card would switch the main window
        // to composing through it, and the toolkit does that by destroying
        // the window and making a new one: the window manager would lose the
        // window it knows (a close request to it lost, its place and
        // stacking changed). Drawn so, the pages run without the card.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        QtWebEngineCore::initialize();
        return true;
    }();
    Q_UNUSED(started);
    zkl::g_utf8 = utf8;
    return new zkl::TWebBrowser(parent, host);
}
