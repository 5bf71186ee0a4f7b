#pragma once
// The wall below every preview page: the browser engine is told to make
// each of its connections through this small proxy inside the program
// (peer connections' TCP included) and to resolve no host name itself, so
// whatever a page's scripts do, a connection reaches only an address let
// through here: while a preview shows a web address the user went to, that
// address's server and the web servers the user mapped in the options;
// while every preview shows a local page, nothing. And a server let through
// hears only what opens as a request of the web (an HTTP request, a TLS
// handshake offering HTTP): a peer connection's STUN or TURN framing, which
// carries names and data a page chose, never reaches it.
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QTcpServer;

namespace zkl {

class TWallConnection;

// Why the wall last ended a connection to a server before it was relayed.
enum class TWallRefusal { None, NotAllowed, NotFound, Unreachable };

class TNetworkWall : public QObject {
public:
    // The one wall of the program, listening once asked for the first time.
    static TNetworkWall& Instance();
    // The port the engine is pointed at; 0 when no port could be had (the
    // engine then reaches nothing at all).
    quint16 Port() const;

    // The servers of the options' address list (web address prefixes).
    void SetMappedServers(const QList<QUrl>& servers);
    // The web address one preview shows by the user's choice (an empty URL
    // when it shows none); `owner` names the preview.
    void SetShown(const void* owner, const QUrl& url);
    // A preview gone: what it showed is let through no more (also after
    // the wall itself went with the application object).
    static void Forget(const void* owner);

    // Whether a connection to host:port is let through.
    bool Allows(const QString& host, quint16 port) const;
    // The host:port key of a web address (default ports filled in); empty
    // for an address that is not on the network.
    static QString Key(const QUrl& url);
    static QString Key(const QString& host, quint16 port);

    // Why the last connection to a web address's server ended unrelayed
    // (None once one got through).
    static TWallRefusal Refusal(const QUrl& url);
    void NoteRefusal(const QString& host, quint16 port, TWallRefusal why);

private:
    TNetworkWall();
    void Accept();
    // Ends the connections to servers let through no more.
    void Recheck();

    QTcpServer* server_;
    QList<QString> mapped_;
    QHash<const void*, QString> shown_;
    QList<QPointer<TWallConnection>> live_;
    QHash<QString, TWallRefusal> refused_;
};

} // namespace zkl
