#pragma once
// The wall below every preview page: the browser engine is told to make
// each of its connections through this small proxy inside the program
// (peer connections' TCP included) and to resolve no host name itself, so
// whatever a page's scripts do, a connection reaches only an address let
// through here: while a preview shows a web address the user went to, that
// address's server and the web servers the user mapped in the options;
// while every preview shows a local page, nothing.
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

class QTcpServer;

namespace zkl {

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

private:
    TNetworkWall();
    void Accept();

    QTcpServer* server_;
    QList<QString> mapped_;
    QHash<const void*, QString> shown_;
};

} // namespace zkl
