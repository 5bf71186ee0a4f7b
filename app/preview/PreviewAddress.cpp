/*
 * Translates between the address texts of the preview page and what stands behind them: local
 * paths, mapped web addresses and browser URLs. LocalPathToUrl applies the user's folder-to-server
 * pairs, while AddressToUrl and UrlToAddress convert between text and QUrl at the browser's edge.
 * SameAddress is the one rule of equality, shared by the history and by the address box's list, so
 * the two agree on what counts as a repeated visit. Apart from the Items and Index of a
 * TBrowseHistory nothing is stored here.
 */
#include "app/preview/PreviewAddress.h"

#include "app/preview/InputParams.h"

#include <QFileInfo>

namespace zkl {

QString LocalPathToUrl(const QString& path, bool replace, const QList<TReplaceAddrsList>& pairs)
{
    // Web addresses leave here untouched, so a result of this mapping passed in again stays as it
    // is.
    if (path.isEmpty() || !replace || pairs.isEmpty() || IsWebAddress(path))
        return path;
    const QString lower = path.toLower();
    // The first match wins, so the order of the list matters: with "/var/" ahead of "/var/www/"
    // the second pair is never reached.
    for (const TReplaceAddrsList& pair : pairs) {
        if (pair.LocalPrefix.isEmpty() || !lower.startsWith(pair.LocalPrefix.toLower()))
            continue;
        QString web = pair.Url;
        web.replace(u'\\', u'/');
        // Cut from the original path and not from its lower-case copy, so the rest keeps its
        // letter case.
        QString rest = path.mid(pair.LocalPrefix.size());
        QStringList segments = rest.split(u'/');
        // The slashes were split off before and so escape the encoding: "my docs/a?b.html" becomes
        // "my%20docs/a%3Fb.html".
        for (QString& seg : segments)
            seg = QString::fromLatin1(QUrl::toPercentEncoding(seg, "!$&'()*+,;=:@"));
        rest = segments.join(u'/');
        if (web.endsWith(u'/') && rest.startsWith(u'/'))
            rest.remove(0, 1);
        else if (!web.endsWith(u'/') && !rest.isEmpty() && !rest.startsWith(u'/'))
            rest.prepend(u'/');
        return web + rest;
    }
    return path;
}

bool IsLocalAddress(const QString& address)
{
    return address.startsWith(u'/') || address.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive);
}

QUrl AddressToUrl(const QString& address)
{
    if (address.startsWith(u'/'))
        return QUrl::fromLocalFile(address); // encodes "?", "#" and "%" of the name
    if (address.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive))
        return QUrl(address);
    QUrl url(address, QUrl::TolerantMode);
    // A text typed without a scheme, such as "localhost/a.php", gets one from Qt's guess at user
    // input.
    if (url.scheme().isEmpty())
        url = QUrl::fromUserInput(address);
    return url;
}

QString UrlToAddress(const QUrl& url)
{
    if (url.isLocalFile())
        return url.toLocalFile();
    return url.toString();
}

bool SameAddress(const QString& a, const QString& b)
{
    if (IsLocalAddress(a) || IsLocalAddress(b))
        return a == b;
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

void TBrowseHistory::Visit(const QString& address)
{
    for (int i = 0; i < Items.size(); ++i) {
        if (SameAddress(Items.at(i), address)) {
            Index = i;
            return;
        }
    }
    // With A, B, C and Index 0, a visit to D leaves A, D and Index 1. An empty list has size - 1 =
    // -1, so nothing is erased.
    if (Index < Items.size() - 1)
        Items.erase(Items.begin() + Index + 1, Items.end());
    Items.append(address);
    Index = int(Items.size()) - 1;
}

QStringList TBrowseHistory::MenuEntries(bool back) const
{
    QStringList out;
    const int step = back ? -1 : 1;
    // Starts beside the current entry, which is left out itself. The limit counts the entries put
    // out, not the blank ones passed over.
    for (int i = Index + step; i >= 0 && i < Items.size() && out.size() < 15; i += step)
        if (!Items.at(i).trimmed().isEmpty())
            out << Items.at(i);
    return out;
}

void MoveAddressToTop(QStringList& list, const QString& address)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (SameAddress(list.at(i), address)) {
            list.removeAt(i);
            break;
        }
    }
    list.prepend(address);
}

TPreviewNotice PreviewNoticeFor(const QString& address)
{
    const QString lower = address.toLower();
    // The query goes first, so "a.php?f=x.css" of a web address counts as php. The text is in
    // lower case already, which lets ".PHP" match.
    const QString ext = QFileInfo(StripQuery(lower)).suffix();
    static const QStringList included = {QStringLiteral("inc"), QStringLiteral("js"), QStringLiteral("vbs"),
                                         QStringLiteral("css")};
    static const QStringList php = {QStringLiteral("php"),  QStringLiteral("phtml"), QStringLiteral("phtm"),
                                    QStringLiteral("php2"), QStringLiteral("php3"),  QStringLiteral("php4"),
                                    QStringLiteral("php5")};
    // Tested ahead of the scheme, so a script or style sheet on a web server gives this notice as
    // well.
    if (included.contains(ext))
        return TPreviewNotice::Included;
    // A page already served by a web server needs no notice, https too.
    if (php.contains(ext) && !lower.startsWith(QStringLiteral("http://"))
        && !lower.startsWith(QStringLiteral("https://")))
        return TPreviewNotice::Php;
    return TPreviewNotice::None;
}

} // namespace zkl
