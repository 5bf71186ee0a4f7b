#include "app/preview/browser/NetworkWall.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>
#include <utility>

namespace zkl {

namespace {

// The engine speaks SOCKS 5 to the wall: every connection names its host
// (the name itself, never resolved by the engine) and port, whatever the
// scheme or the part of the engine that makes it.
constexpr char kVersion = 5;
constexpr char kNoAuthentication = 0;
constexpr char kConnect = 1;
constexpr char kIPv4 = 1, kDomain = 3, kIPv6 = 4;
constexpr char kSucceeded = 0, kNotAllowed = 2, kHostUnreachable = 4, kNotSupported = 7;

// How a connection's first bytes open: a request of the web (an HTTP
// request line, or a TLS handshake offering the web's protocols), not yet
// told, or something else (a peer connection's STUN or TURN framing, whose
// user names and data a page chooses).
enum class TOpening { Web, Wait, Other };

constexpr qsizetype kLongestOpening = 16 * 1024 + 5;

TOpening HttpOpening(const QByteArray& bytes)
{
    // METHOD SP target SP HTTP/1.x CRLF, as the engine writes it.
    const qsizetype end = bytes.indexOf("\r\n");
    if (end < 0) {
        for (char c : bytes)
            if (uchar(c) < 0x20 || uchar(c) > 0x7E)
                return TOpening::Other;
        return bytes.size() < kLongestOpening ? TOpening::Wait : TOpening::Other;
    }
    const QByteArray line = bytes.left(end);
    const qsizetype space = line.indexOf(' ');
    const qsizetype last = line.lastIndexOf(' ');
    if (space < 1 || space > 20 || last <= space + 1)
        return TOpening::Other;
    for (qsizetype i = 0; i < space; ++i)
        if (line[i] < 'A' || line[i] > 'Z')
            return TOpening::Other;
    for (qsizetype i = space + 1; i < last; ++i)
        if (uchar(line[i]) <= 0x20 || uchar(line[i]) > 0x7E)
            return TOpening::Other;
    const QByteArray version = line.mid(last + 1);
    return version == "HTTP/1.1" || version == "HTTP/1.0" ? TOpening::Web : TOpening::Other;
}

TOpening TlsOpening(const QByteArray& bytes)
{
    // One record holding the whole ClientHello, whose ALPN extension offers
    // HTTP: the engine's own HTTPS and secure WebSockets always do; a peer
    // connection's TURN over TLS offers nothing of the kind.
    if (bytes.size() < 5)
        return TOpening::Wait;
    if (bytes[1] != 0x03 || bytes[2] < 0x01 || bytes[2] > 0x04)
        return TOpening::Other;
    const qsizetype length = (uchar(bytes[3]) << 8) | uchar(bytes[4]);
    if (length > 16 * 1024)
        return TOpening::Other;
    if (bytes.size() < 5 + length)
        return TOpening::Wait;
    const QByteArray hello = bytes.mid(5, length);
    qsizetype at = 0;
    auto u8 = [&](qsizetype i) { return i < hello.size() ? int(uchar(hello[i])) : -1; };
    auto u16 = [&](qsizetype i) { return i + 1 < hello.size() ? (int(uchar(hello[i])) << 8) | uchar(hello[i + 1]) : -1; };
    if (u8(0) != 0x01) // ClientHello
        return TOpening::Other;
    const qsizetype messageEnd = 4 + ((u8(1) << 16) | (u8(2) << 8) | u8(3));
    if (u8(3) < 0 || messageEnd > hello.size())
        return TOpening::Other;
    at = 4 + 2 + 32; // version, random
    if (u8(at) < 0)
        return TOpening::Other;
    at += 1 + u8(at); // session id
    if (u16(at) < 0)
        return TOpening::Other;
    at += 2 + u16(at); // cipher suites
    if (u8(at) < 0)
        return TOpening::Other;
    at += 1 + u8(at); // compression methods
    if (u16(at) < 0)
        return TOpening::Other;
    const qsizetype extensionsEnd = at + 2 + u16(at);
    if (extensionsEnd > messageEnd)
        return TOpening::Other;
    at += 2;
    while (at + 4 <= extensionsEnd) {
        const int type = u16(at);
        const qsizetype dataEnd = at + 4 + u16(at + 2);
        if (dataEnd > extensionsEnd)
            return TOpening::Other;
        if (type == 0x0010) { // application_layer_protocol_negotiation
            for (qsizetype i = at + 6; i < dataEnd;) {
                const int n = u8(i);
                const QByteArray name = hello.mid(i + 1, n);
                if (name == "http/1.1" || name == "h2")
                    return TOpening::Web;
                i += 1 + n;
            }
            return TOpening::Other;
        }
        at = dataEnd;
    }
    return TOpening::Other;
}

TOpening Opening(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return TOpening::Wait;
    return bytes[0] == 0x16 ? TlsOpening(bytes) : HttpOpening(bytes);
}

} // namespace

// One connection of the engine: the greeting, the request, the first
// bytes it sends, then the bytes both ways once the wall let it through.
class TWallConnection : public QObject {
public:
    TWallConnection(QTcpSocket* client, TNetworkWall& wall)
        : QObject(client)
        , client_(client)
        , wall_(wall)
    {
        connect(client_, &QTcpSocket::readyRead, this, &TWallConnection::Read);
        connect(client_, &QTcpSocket::disconnected, this, &TWallConnection::Close);
        connect(client_, &QTcpSocket::errorOccurred, this, &TWallConnection::Close);
        // A connection that says nothing does not stay.
        QTimer::singleShot(30000, this, [this] {
            if (!upstream_ || upstream_->state() != QAbstractSocket::ConnectedState)
                Close();
        });
        Read();
    }

    // Ends the connection when its server is let through no more (the
    // preview that showed it went elsewhere).
    void Recheck()
    {
        if (requested_ && !closed_ && !wall_.Allows(host_, port_))
            Close();
    }

private:
    void Read()
    {
        if (closed_)
            return;
        if (relaying_) {
            upstream_->write(client_->readAll());
            return;
        }
        buffer_ += client_->readAll();
        if (!greeted_) {
            if (buffer_.size() < 2)
                return;
            const int methods = uchar(buffer_[1]);
            if (buffer_.size() < 2 + methods)
                return;
            if (buffer_[0] != kVersion || !buffer_.mid(2, methods).contains(kNoAuthentication)) {
                client_->write(QByteArray("\x05\xFF", 2));
                Close();
                return;
            }
            buffer_.remove(0, 2 + methods);
            greeted_ = true;
            client_->write(QByteArray("\x05\x00", 2));
        }
        if (!requested_) {
            if (!ReadRequest())
                return;
        }
        if (upstream_)
            return; // judged, connecting
        // The first bytes decide, before the server hears anything at all:
        // only what opens as a request of the web reaches it.
        switch (Opening(buffer_)) {
        case TOpening::Wait:
            return;
        case TOpening::Other:
            wall_.NoteRefusal(host_, port_, TWallRefusal::NotAllowed);
            Close();
            return;
        case TOpening::Web:
            break;
        }
        if (!wall_.Allows(host_, port_)) {
            wall_.NoteRefusal(host_, port_, TWallRefusal::NotAllowed);
            Close();
            return;
        }
        upstream_ = new QTcpSocket(this);
        upstream_->setProxy(QNetworkProxy::NoProxy);
        connect(upstream_, &QTcpSocket::connected, this, [this] {
            relaying_ = true;
            wall_.NoteRefusal(host_, port_, TWallRefusal::None);
            upstream_->write(std::exchange(buffer_, QByteArray()));
            Read();
        });
        connect(upstream_, &QTcpSocket::readyRead, this, [this] { client_->write(upstream_->readAll()); });
        connect(upstream_, &QTcpSocket::disconnected, this, &TWallConnection::Close);
        connect(upstream_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            if (!relaying_)
                wall_.NoteRefusal(host_, port_, error == QAbstractSocket::HostNotFoundError ? TWallRefusal::NotFound
                                                                                            : TWallRefusal::Unreachable);
            Close();
        });
        upstream_->connectToHost(host_, port_);
    }

    // The SOCKS request; false while it is not whole or when it is refused.
    bool ReadRequest()
    {
        if (buffer_.size() < 5)
            return false;
        if (buffer_[0] != kVersion || buffer_[1] != kConnect) {
            Refuse(kNotSupported);
            return false;
        }
        QString host;
        qsizetype at = 4;
        const char type = buffer_[3];
        if (type == kIPv4) {
            if (buffer_.size() < at + 4 + 2)
                return false;
            host = QHostAddress(qFromBigEndian<quint32>(buffer_.constData() + at)).toString();
            at += 4;
        } else if (type == kIPv6) {
            if (buffer_.size() < at + 16 + 2)
                return false;
            host = QHostAddress(reinterpret_cast<const quint8*>(buffer_.constData() + at)).toString();
            at += 16;
        } else if (type == kDomain) {
            const int length = uchar(buffer_[at]);
            if (buffer_.size() < at + 1 + length + 2)
                return false;
            host = QString::fromLatin1(buffer_.mid(at + 1, length));
            at += 1 + length;
        } else {
            Refuse(kNotSupported);
            return false;
        }
        const quint16 port = qFromBigEndian<quint16>(buffer_.constData() + at);
        at += 2;
        requested_ = true;
        buffer_.remove(0, at);
        host_ = host;
        port_ = port;
        // Judged by the name the page used: a name not let through is never
        // looked up, an address not let through never reached.
        if (!wall_.Allows(host, port)) {
            wall_.NoteRefusal(host, port, TWallRefusal::NotAllowed);
            Refuse(kNotAllowed);
            return false;
        }
        // The engine sends its first bytes only once told the connection
        // stands; the server is reached only once they are judged.
        client_->write(QByteArray("\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00", 10));
        return true;
    }

    void Refuse(char reply)
    {
        client_->write(QByteArray("\x05") + reply + QByteArray("\x00\x01\x00\x00\x00\x00\x00\x00", 8));
        Close();
    }

    void Close()
    {
        if (closed_)
            return;
        closed_ = true;
        if (upstream_)
            upstream_->disconnectFromHost();
        client_->disconnectFromHost();
        client_->deleteLater();
    }

    QTcpSocket* client_;
    TNetworkWall& wall_;
    QTcpSocket* upstream_ = nullptr;
    QByteArray buffer_;
    QString host_;
    quint16 port_ = 0;
    bool greeted_ = false;
    bool requested_ = false;
    bool relaying_ = false;
    bool closed_ = false;
};


namespace {

// Lives as long as the program's application object.
QPointer<TNetworkWall>& Current()
{
    static QPointer<TNetworkWall> wall;
    return wall;
}

} // namespace

TNetworkWall& TNetworkWall::Instance()
{
    if (!Current())
        Current() = new TNetworkWall;
    return *Current();
}

void TNetworkWall::Forget(const void* owner)
{
    if (!Current())
        return;
    Current()->shown_.remove(owner);
    Current()->Recheck();
}

TNetworkWall::TNetworkWall()
    : QObject(QCoreApplication::instance())
    , server_(new QTcpServer(this))
{
    server_->setProxy(QNetworkProxy::NoProxy);
    server_->listen(QHostAddress::LocalHost);
    connect(server_, &QTcpServer::newConnection, this, &TNetworkWall::Accept);
}

quint16 TNetworkWall::Port() const
{
    return server_->isListening() ? server_->serverPort() : 0;
}

void TNetworkWall::Accept()
{
    while (QTcpSocket* client = server_->nextPendingConnection()) {
        // Only this machine's own engine: the wall listens on the loopback.
        live_ << new TWallConnection(client, *this);
    }
}

void TNetworkWall::SetMappedServers(const QList<QUrl>& servers)
{
    mapped_.clear();
    for (const QUrl& url : servers) {
        const QString key = Key(url);
        if (!key.isEmpty())
            mapped_ << key;
    }
    Recheck();
}

void TNetworkWall::SetShown(const void* owner, const QUrl& url)
{
    const QString key = Key(url);
    if (key.isEmpty())
        shown_.remove(owner);
    else
        shown_.insert(owner, key);
    Recheck();
}

void TNetworkWall::Recheck()
{
    live_.removeAll(nullptr);
    for (const QPointer<TWallConnection>& connection : std::as_const(live_))
        if (connection)
            connection->Recheck();
}

void TNetworkWall::NoteRefusal(const QString& host, quint16 port, TWallRefusal why)
{
    if (why == TWallRefusal::None)
        refused_.remove(Key(host, port));
    else
        refused_.insert(Key(host, port), why);
}

TWallRefusal TNetworkWall::Refusal(const QUrl& url)
{
    return Current() ? Current()->refused_.value(Key(url), TWallRefusal::None) : TWallRefusal::None;
}

bool TNetworkWall::Allows(const QString& host, quint16 port) const
{
    // While every preview shows a local page (or nothing), nothing at all:
    // the mapped servers serve the pages shown under their addresses.
    if (shown_.isEmpty())
        return false;
    const QString key = Key(host, port);
    if (mapped_.contains(key))
        return true;
    for (const QString& shown : shown_)
        if (shown == key)
            return true;
    return false;
}

QString TNetworkWall::Key(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    int port = url.port();
    if (port < 0) {
        if (scheme == QLatin1String("http") || scheme == QLatin1String("ws"))
            port = 80;
        else if (scheme == QLatin1String("https") || scheme == QLatin1String("wss"))
            port = 443;
        else
            return QString();
    }
    if (url.host().isEmpty())
        return QString();
    return Key(url.host(), quint16(port));
}

QString TNetworkWall::Key(const QString& host, quint16 port)
{
    QString name = host.toLower();
    if (name.startsWith(u'[') && name.endsWith(u']'))
        name = name.mid(1, name.size() - 2);
    // One form for an address written two ways (::1 and 0:0::1).
    const QHostAddress address(name);
    if (!address.isNull())
        name = address.toString();
    if (name.endsWith(u'.'))
        name.chop(1);
    return name + u' ' + QString::number(port);
}

} // namespace zkl
