#include "core/editor/TextFormat.h"

#include "platform/CodePage.h"

namespace zkl {

QByteArray PrevailingLineBreak(const QByteArray& bytes)
{
    qsizetype crlf = 0, lf = 0, cr = 0;
    const char* s = bytes.constData();
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (s[i] == '\r') {
            if (i + 1 < n && s[i + 1] == '\n') {
                ++crlf;
                ++i;
            } else {
                ++cr;
            }
        } else if (s[i] == '\n') {
            ++lf;
        }
    }
    if (crlf == 0 && lf == 0 && cr == 0)
        return "\n";
    if (crlf >= lf && crlf >= cr)
        return "\r\n";
    return lf >= cr ? QByteArray("\n") : QByteArray("\r");
}

TTextFormat DetectTextFormat(const QByteArray& bytes)
{
    TTextFormat f;
    f.Encoding = IsUtf8FileText(bytes, &f.Bom) ? TTextEncoding::Utf8 : TTextEncoding::Cp1251;
    f.LineBreak = PrevailingLineBreak(bytes);
    return f;
}

QString EncodingName(const TTextFormat& format)
{
    return format.Encoding == TTextEncoding::Utf8 ? QStringLiteral("UTF-8") : QStringLiteral("Windows-1251");
}

} // namespace zkl
