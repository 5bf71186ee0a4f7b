#include "core/editor/TextFormat.h"

#include "platform/CodePage.h"

#include <QRegularExpression>

#include <cstdint>
#include <cstring>

namespace zkl {

namespace {

// Non-zero when some byte of the word is zero.
constexpr uint64_t HasZeroByte(uint64_t v)
{
    return (v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull;
}

QByteArray LineBreakOf(qsizetype crlf, qsizetype lf, qsizetype cr)
{
    if (crlf == 0 && lf == 0 && cr == 0)
        return "\n";
    if (crlf >= lf && crlf >= cr)
        return "\r\n";
    return lf >= cr ? QByteArray("\n") : QByteArray("\r");
}

} // namespace

// One walk over the bytes finds the line breaks, whether the bytes are
// well-formed UTF-8 and the size of their text as Windows-1251: a big file
// is read once before it goes into the editor. Runs of eight bytes holding
// neither a line break nor a non-ASCII byte are passed over at once.
TTextScan ScanText(const QByteArray& bytes)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype crlf = 0, lf = 0, cr = 0, extra = 0;
    bool nonAscii = false, valid = true;
    qsizetype i = 0;
    while (i < n) {
        if (i + 8 <= n) {
            uint64_t w;
            std::memcpy(&w, s + i, 8);
            if (!(w & 0x8080808080808080ull) && !HasZeroByte(w ^ 0x0A0A0A0A0A0A0A0Aull)
                && !HasZeroByte(w ^ 0x0D0D0D0D0D0D0D0Dull)) {
                i += 8;
                continue;
            }
        }
        const unsigned char c = s[i];
        if (c == '\r') {
            if (i + 1 < n && s[i + 1] == '\n') {
                ++crlf;
                i += 2;
            } else {
                ++cr;
                ++i;
            }
        } else if (c == '\n') {
            ++lf;
            ++i;
        } else if (c < 0x80) {
            ++i;
        } else {
            nonAscii = true;
            extra += Cp1251Utf8Length(c) - 1;
            // A well-formed sequence is passed over whole: none of its bytes
            // is a line break, and as Windows-1251 each is a character.
            const int len = valid ? Utf8SequenceLength(s, i, n) : 0;
            if (len == 0) {
                valid = false;
                ++i;
            } else {
                for (int k = 1; k < len; ++k)
                    extra += Cp1251Utf8Length(s[i + k]) - 1;
                i += len;
            }
        }
    }
    TTextScan scan;
    // A mark in front of bytes that are not UTF-8 (a Windows-1251 text
    // behind a stray mark) makes no UTF-8 file: the text is Windows-1251 and
    // the mark three of its characters, written back as they were.
    const bool bom = valid && n >= 3 && s[0] == 0xEF && s[1] == 0xBB && s[2] == 0xBF;
    scan.Format.Bom = bom;
    scan.Format.Encoding = valid && nonAscii ? TTextEncoding::Utf8 : TTextEncoding::Cp1251;
    scan.Format.LineBreak = LineBreakOf(crlf, lf, cr);
    scan.Ascii = !nonAscii;
    scan.Utf8Size = scan.Format.Encoding == TTextEncoding::Utf8 ? n - (bom ? 3 : 0) : n + extra;
    return scan;
}

QByteArray PrevailingLineBreak(const QByteArray& bytes)
{
    return ScanText(bytes).Format.LineBreak;
}

TTextFormat DetectTextFormat(const QByteArray& bytes)
{
    return ScanText(bytes).Format;
}

bool DeclaresUtf8(const QByteArray& head)
{
    static const QRegularExpression atStart(
        QStringLiteral("\\A\\s*<\\?xml\\s[^>]*?\\bencoding\\s*=\\s*[\"']\\s*utf-?8\\s*[\"']"
                       "|\\A@charset\\s+[\"']utf-?8[\"']"),
        QRegularExpression::CaseInsensitiveOption);
    QString text = QString::fromUtf8(head.left(kDeclarationHead));
    if (text.contains(atStart))
        return true;
    // A browser reads no <meta> inside a comment, and takes the first one
    // that names a charset: a page that says windows-1251 there is not
    // made UTF-8 by a later or commented-out utf-8.
    static const QRegularExpression comment(QStringLiteral("<!--.*?(?:-->|\\z)"),
                                            QRegularExpression::DotMatchesEverythingOption);
    text.replace(comment, QStringLiteral(" "));
    static const QRegularExpression meta(
        QStringLiteral("<meta\\s[^>]*?\\bcharset\\s*=\\s*[\"']?\\s*([\\w.:-]*)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression utf8(QStringLiteral("\\Autf-?8\\z"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch first = meta.match(text);
    return first.hasMatch() && utf8.match(first.captured(1)).hasMatch();
}

QString EncodingName(const TTextFormat& format)
{
    return format.Encoding == TTextEncoding::Utf8 ? QStringLiteral("UTF-8") : QStringLiteral("Windows-1251");
}

} // namespace zkl
