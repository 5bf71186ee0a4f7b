#pragma once
// Addresses of the preview page: the mapping of local folders to web
// addresses, the address history of a document window, and how an address
// text of the address box becomes a URL for the browser and back.
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "core/Settings.h"

namespace zkl {

// The address shown for a document that was never saved.
inline const QString kUnsavedDocAddress = QStringLiteral("about:Документ%20не%20сохранялся!");
inline const QString kBlankAddress = QStringLiteral("about:blank");

// LocalPathToUrl: the first pair whose local prefix begins the path (case
// ignored) swaps that prefix for its web address; the rest of the path is
// encoded segment by segment ("?", "#", "%", "\" and the rest that a file
// name may hold). The web prefix's own "\" become "/". A path no pair
// matches, or any path while `replace` is off, is returned unchanged.
QString LocalPathToUrl(const QString& path, bool replace, const QList<TReplaceAddrsList>& pairs);

// Whether an address text names a local file (an absolute path or file:).
bool IsLocalAddress(const QString& address);
// The URL the browser loads for an address text of the address box.
QUrl AddressToUrl(const QString& address);
// The address text of a URL the browser reports: local files as their path.
QString UrlToAddress(const QUrl& url);
// Whether two addresses are the same history entry: local files compare
// exactly (two names differing in case are two files), others ignore case.
bool SameAddress(const QString& a, const QString& b);

// The pages visited in one document window, each at most once.
struct TBrowseHistory {
    QStringList Items;
    int Index = 0;

    // A visit: an address already there only becomes current; a new one
    // drops every entry after the current one and is appended.
    void Visit(const QString& address);
    bool CanGoBack() const { return !Items.isEmpty() && Index > 0; }
    bool CanGoForward() const { return !Items.isEmpty() && Index < Items.size() - 1; }
    // Entries of the back (forward) drop-down: nearest first, blank ones
    // skipped, at most 15.
    QStringList MenuEntries(bool back) const;
};

// The address box's list after a visit: the address moved (or put) on top.
void MoveAddressToTop(QStringList& list, const QString& address);

// The one-time notices of the page switch.
enum class TPreviewNotice { None, Included, Php };
TPreviewNotice PreviewNoticeFor(const QString& address);

} // namespace zkl
