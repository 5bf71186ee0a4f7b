#pragma once
// Input parameters of the preview page: the query of a web address split
// into "name=value" items, the URL codec they are sent and shown with, and
// the dialog that edits one item.
#include <QString>
#include <QStringList>

#include "core/DialogBase.h"

class QLineEdit;

namespace zkl {

// Keeps ASCII letters and digits, writes a blank as "+" and every other
// character as "%" and the two upper-case hex digits of its Windows-1251
// byte. A character the code page lacks is sent as a browser sends it in a
// single-byte form: its numeric character reference "&#N;", encoded.
QString UrlEncode(const QString& text);
// "+" becomes a blank and "%XX" the character of that Windows-1251 byte;
// everything else stays. A "%" without two hex digits after it leaves the
// whole text undecoded.
QString UrlDecode(const QString& text);

// Items joined with the separator; the value after the first "=" of an item
// is encoded, the name never; an item without "=" is kept as it is.
QString JoinParams(const QStringList& items, const QString& separator);

// Whether an address is a web address (a scheme other than file:), the only
// kind whose "?" starts a query: a local file name may hold "?" itself.
bool IsWebAddress(const QString& address);
// The input parameters of an address: the text after its first "?",
// decoded, then split at every "&" (empty items kept). None when the
// address is no web address or its "?" is the last character.
QStringList SplitQueryParams(const QString& address);
// The address without its query (everything from the first "?" of a web
// address cut off).
QString StripQuery(const QString& address);

// Name and value of an item: the text before and after its first "="; an
// item without "=" has an empty name and is all value.
void SplitParam(const QString& item, QString& name, QString& value);

// The dialog "Параметр".
class TfmInputParams : public TfmDialog {
    Q_OBJECT
public:
    explicit TfmInputParams(QWidget* parent = nullptr);
    QLineEdit* edParamName;
    QLineEdit* edParamValue;
    QPushButton* btOK;
public Q_SLOTS:
    void btOKClick();
};

} // namespace zkl
