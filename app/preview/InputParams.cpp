/*
 * Turns the query of a web address into editable "name=value" items and back, and runs the small
 * dialog that edits one item. SplitQueryParams decodes a query and cuts it into items, SplitParam
 * parts one item for the dialog, and JoinParams encodes the values again for the next request.
 * Both codec directions work on Windows-1251 bytes, so what UrlEncode writes as "%XX" UrlDecode
 * reads back as the same character. The functions keep no state. The dialog hands its result over
 * through its two public edits, which the caller reads after exec() returned Accepted.
 */
#include "app/preview/InputParams.h"

#include "platform/CodePage.h"
#include "platform/MessageBox.h"

#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace zkl {
namespace {

// Compares code ranges rather than asking QChar::isLetter, which would also accept Cyrillic
// letters that have to be encoded.
bool IsAsciiAlnum(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Takes both letter cases. The -1 for any other character is what UrlDecode tests to detect a
// broken "%" sequence.
int HexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

void AppendByte(QString& out, unsigned char b)
{
    // The high half comes first: byte 0xCF gives "%CF". The byte is unsigned, so both indexes stay
    // within 0 to 15.
    static const char digits[] = "0123456789ABCDEF";
    out += u'%';
    out += QChar(digits[b >> 4]);
    out += QChar(digits[b & 15]);
}

} // namespace

QString UrlEncode(const QString& text)
{
    QString out;
    out.reserve(text.size() * 3);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        unsigned char b = 0;
        if (IsAsciiAlnum(c)) {
            out += QChar(c);
        } else if (c == u' ') {
            // Tested before the code page, so that a blank comes out as "+" and not as "%20".
            out += u'+';
        } else if (UnicodeToCp1251(c, b)) {
            AppendByte(out, b);
        } else {
            // Outside the code page: the reference a browser would send.
            char32_t code = c;
            // A surrogate pair is one character: both halves are joined and the index steps over
            // the low one, so U+1F600 becomes "&#128512;". A lone half keeps its own code.
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                code = QChar::surrogateToUcs4(c, text.at(++i).unicode());
            const QByteArray ref = "&#" + QByteArray::number(quint32(code)) + ';';
            for (char ch : ref) {
                // Letters and digits of the reference stay plain and its signs are encoded: U+4E2D
                // is 20013 and is written "%26%2320013%3B".
                if (IsAsciiAlnum(char16_t(ch)))
                    out += QChar(ch);
                else
                    AppendByte(out, static_cast<unsigned char>(ch));
            }
        }
    }
    return out;
}

QString UrlDecode(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'+') {
            out += u' ';
        } else if (c == u'%') {
            // The length is tested first, which keeps the two at() calls in range. The original
            // text is returned, not the part decoded so far, so "a+b%4" keeps its "+" too.
            if (i + 2 >= text.size() || HexValue(text.at(i + 1)) < 0 || HexValue(text.at(i + 2)) < 0)
                return text;
            // "%CF" is 12 * 16 + 15 = 207, the letter "П" of Windows-1251.
            const int b = HexValue(text.at(i + 1)) * 16 + HexValue(text.at(i + 2));
            out += QChar(Cp1251ToUnicode(static_cast<unsigned char>(b)));
            // Together with the loop's own step this passes all three characters.
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

QString JoinParams(const QStringList& items, const QString& separator)
{
    QStringList parts;
    parts.reserve(items.size());
    for (const QString& item : items) {
        // The first "=" counts: "a=b=c" keeps "a=" and encodes the rest to "b%3Dc".
        const qsizetype eq = item.indexOf(u'=');
        if (eq < 0)
            parts << item;
        else
            parts << item.left(eq + 1) + UrlEncode(item.mid(eq + 1));
    }
    return parts.join(separator);
}

bool IsWebAddress(const QString& address)
{
    // A scheme of two or more characters: "C:" of a Windows-style path is no scheme.
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.\\-]+):"));
    const QRegularExpressionMatch m = scheme.match(address);
    return m.hasMatch() && m.captured(1).compare(QStringLiteral("file"), Qt::CaseInsensitive) != 0;
}

QStringList SplitQueryParams(const QString& address)
{
    if (!IsWebAddress(address))
        return {};
    const qsizetype q = address.indexOf(u'?');
    // A "?" at the very end has to give no items; splitting the empty rest would yield one empty
    // item.
    if (q < 0 || q == address.size() - 1)
        return {};
    // Decoded before the split, so an encoded "&" inside a value splits too.
    return UrlDecode(address.mid(q + 1)).split(u'&');
}

QString StripQuery(const QString& address)
{
    if (!IsWebAddress(address))
        return address;
    const qsizetype q = address.indexOf(u'?');
    return q < 0 ? address : address.left(q);
}

void SplitParam(const QString& item, QString& name, QString& value)
{
    const qsizetype eq = item.indexOf(u'=');
    // Such an item reaches the dialog with an empty name, and btOKClick then insists on one before
    // it accepts.
    if (eq < 0) {
        name.clear();
        value = item;
    } else {
        name = item.left(eq);
        value = item.mid(eq + 1);
    }
}

// ------------------------------------------------------------- dialog

TfmInputParams::TfmInputParams(QWidget* parent)
    : TfmDialog(parent)
{
    setWindowTitle(QStringLiteral("Параметр"));
    SetHelpContext(11);
    auto* lay = new QVBoxLayout(ClientArea());
    auto* title = new QLabel(QStringLiteral("Входной параметр"), ClientArea());
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    lay->addWidget(title);
    auto* line = new QFrame(ClientArea());
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    lay->addWidget(line);
    auto* grid = new QGridLayout;
    auto* lName = new QLabel(QStringLiteral("Наименование"), ClientArea());
    edParamName = new QLineEdit(ClientArea());
    lName->setBuddy(edParamName);
    auto* lValue = new QLabel(QStringLiteral("Значение"), ClientArea());
    edParamValue = new QLineEdit(ClientArea());
    lValue->setBuddy(edParamValue);
    grid->addWidget(lName, 0, 0);
    grid->addWidget(edParamName, 0, 1);
    grid->addWidget(lValue, 1, 0);
    grid->addWidget(edParamValue, 1, 1);
    lay->addLayout(grid);
    btOK = new QPushButton(QStringLiteral("&OK"), this);
    lay->addWidget(btOK, 0, Qt::AlignRight);
    FormCreate();
    btClose->setText(QStringLiteral("От&мена"));
    // Closing the dialog by this button counts as a cancel, so callers that test for Accepted drop
    // the edits.
    SetCloseResult(QDialog::Rejected);
    btClose->setDefault(false);
    btOK->setDefault(true);
    connect(btOK, &QPushButton::clicked, this, &TfmInputParams::btOKClick);
    edParamName->setFocus();
}

void TfmInputParams::btOKClick()
{
    // Trimming serves the test alone: the name stays in its edit with the blanks as typed. The
    // value may be empty.
    if (edParamName->text().trimmed().isEmpty()) {
        ShowMessage(MsgKind::Warning, QStringLiteral("Необходимо задать наименование!"), MsgButtons::Ok, this);
        edParamName->setFocus();
        return;
    }
    accept();
}

} // namespace zkl
