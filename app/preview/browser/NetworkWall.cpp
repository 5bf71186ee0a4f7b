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

// One connection of the engine: the greeting, the request, then the bytes
// both ways once the wall let it through.
class TWallConnection : public QObject {
public:
    TWallConnection(QTcpSocket* client, const TNetworkWall& wall)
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
        if (requested_ || buffer_.size() < 5)
            return;
        if (buffer_[0] != kVersion || buffer_[1] != kConnect) {
            Refuse(kNotSupported);
            return;
        }
        QString host;
        qsizetype at = 4;
        const char type = buffer_[3];
        if (type == kIPv4) {
            if (buffer_.size() < at + 4 + 2)
                return;
            host = QHostAddress(qFromBigEndian<quint32>(buffer_.constData() + at)).toString();
            at += 4;
        } else if (type == kIPv6) {
            if (buffer_.size() < at + 16 + 2)
                return;
            host = QHostAddress(reinterpret_cast<const quint8*>(buffer_.constData() + at)).toString();
            at += 16;
        } else if (type == kDomain) {
            const int length = uchar(buffer_[at]);
            if (buffer_.size() < at + 1 + length + 2)
                return;
            host = QString::fromLatin1(buffer_.mid(at + 1, length));
            at += 1 + length;
        } else {
            Refuse(kNotSupported);
            return;
        }
        const quint16 port = qFromBigEndian<quint16>(buffer_.constData() + at);
        at += 2;
        requested_ = true;
        buffer_.remove(0, at);
        // Judged by the name the page used: a name not let through is never
        // looked up, an address not let through never reached.
        if (!wall_.Allows(host, port)) {
            Refuse(kNotAllowed);
            return;
        }
        upstream_ = new QTcpSocket(this);
        upstream_->setProxy(QNetworkProxy::NoProxy);
        connect(upstream_, &QTcpSocket::connected, this, [this] {
            client_->write(QByteArray("\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00", 10));
            relaying_ = true;
            if (!buffer_.isEmpty())
                upstream_->write(std::exchange(buffer_, QByteArray()));
            Read();
        });
        connect(upstream_, &QTcpSocket::readyRead, this, [this] { client_->write(upstream_->readAll()); });
        connect(upstream_, &QTcpSocket::disconnected, this, &TWallConnection::Close);
        connect(upstream_, &QTcpSocket::errorOccurred, this, [this] {
            if (!relaying_)
                Refuse(kHostUnreachable);
            else
                Close();
        });
        upstream_->connectToHost(host, port);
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
    const TNetworkWall& wall_;
    QTcpSocket* upstream_ = nullptr;
    QByteArray buffer_;
    bool greeted_ = false;
    bool requested_ = false;
    bool relaying_ = false;
    bool closed_ = false;
};

} // namespace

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
    if (Current())
        Current()->shown_.remove(owner);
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
        new TWallConnection(client, *this);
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
}

void TNetworkWall::SetShown(const void* owner, const QUrl& url)
{
    const QString key = Key(url);
    if (key.isEmpty())
        shown_.remove(owner);
    else
        shown_.insert(owner, key);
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
