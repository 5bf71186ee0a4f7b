/*
 * Holds the byte-level helpers of the highlighter and the loading of its styles list. A styles
 * file is read as raw bytes under a size limit, turned into text one character per byte, pulled
 * through the XML reader tag by tag and collected into a fresh list that replaces the old one only
 * at the end. Failures on the way surface as ESynUniError. The character-set, font-style and
 * byte/text helpers come in pairs, one for each direction, and keep no state between calls.
 */
#include "highlight/SynUniClasses.h"
#include "core/FileWalk.h"

#include <algorithm>

#include <QFile>
#include <QFileInfo>

#include "highlight/SchemeXml.h"
#include "platform/CodePage.h"

namespace zkl {

TCharSet DefaultDelimiters()
{
    TCharSet s;
    for (int c = 0x21; c <= 0x7E; ++c) {
        const bool word = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        if (!word)
            s.set(c);
    }
    return s;
}

TCharSet StrToCharSet(const std::string& text)
{
    TCharSet s;
    // The unsigned type matters: a byte such as 0xE0 in a signed char would be negative and turn
    // into an index far outside the set, on which set() throws.
    for (unsigned char c : text)
        s.set(c);
    return s;
}

std::string CharSetToStr(const TCharSet& set)
{
    std::string out;
    for (int c = 1; c < 256; ++c)
        if (set.test(c))
            out.push_back(char(c));
    return out;
}

// CR, LF and CR LF each end a line, and an ending at the very end of the text adds no empty line
// after it: "a\r\n\r\nb\r" gives "a", "" and "b". Empty text gives no lines at all.
std::vector<std::string> SplitByteLines(std::string_view text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        lines.emplace_back(text.substr(start, end - start));
        // Steps onto the LF of a CR LF pair, so that the pair counts as one break and not as two
        // with an empty line between.
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

QString FontStyleToStr(TFontStyles style)
{
    QString s;
    if (style & fsBold)
        s += QLatin1Char('B');
    if (style & fsItalic)
        s += QLatin1Char('I');
    if (style & fsUnderline)
        s += QLatin1Char('U');
    if (style & fsStrikeOut)
        s += QLatin1Char('S');
    return s;
}

TFontStyles StrToFontStyle(const QString& text)
{
    TFontStyles s = 0;
    if (text.contains(QLatin1Char('B')))
        s |= fsBold;
    if (text.contains(QLatin1Char('I')))
        s |= fsItalic;
    if (text.contains(QLatin1Char('U')))
        s |= fsUnderline;
    if (text.contains(QLatin1Char('S')))
        s |= fsStrikeOut;
    return s;
}

QString SchemeBytesToText(const QByteArray& bytes)
{
    QString out;
    out.resize(bytes.size());
    QChar* d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // Byte 0x01 becomes U+E001, for example; SchemeTextToBytes subtracts the same base to get
        // it back.
        if (b < 0x20 && b != 0x09 && b != 0x0A && b != 0x0D)
            d[i] = QChar(char16_t(0xE000 + b));
        else
            d[i] = QChar(Cp1251ToUnicode(b));
    }
    return out;
}

std::string SchemeTextToBytes(const QString& text)
{
    std::string out;
    out.reserve(size_t(text.size()));
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        unsigned char b = '?';
        // Tested before the code page lookup, so the carried control bytes never reach it. A
        // character the code page lacks ends up as "?", which makes the way back lossy for such
        // text.
        if (u >= 0xE000 && u < 0xE020)
            b = static_cast<unsigned char>(u - 0xE000);
        else if (!UnicodeToCp1251(u, b))
            b = '?';
        out.push_back(char(b));
    }
    return out;
}

QString BytesToQString(const std::string& bytes)
{
    return SchemeBytesToText(QByteArray(bytes.data(), qsizetype(bytes.size())));
}

// The first match in list order wins, in any letter case; null when there is none. The entries are
// dereferenced unchecked, so Items must not hold a null pointer.
TSynAttributesPtr TSynUniStyles::GetStyle(const QString& name) const
{
    for (const auto& s : Items)
        if (s->Name.compare(name, Qt::CaseInsensitive) == 0)
            return s;
    return nullptr;
}

TSynAttributesPtr TSynUniStyles::GetStyleDef(const QString& name, const TSynAttributesPtr& def) const
{
    auto s = GetStyle(name);
    return s ? s : def;
}

// Appends without looking for the name, so a second style of the same name stays hidden from
// GetStyle behind the first.
TSynAttributesPtr TSynUniStyles::AddStyle(const QString& name, int32_t fore, TFontStyles style, int32_t back)
{
    auto a = std::make_shared<TSynAttributes>();
    a->Name = name;
    a->Foreground = a->OwnForeground = fore;
    a->Background = a->OwnBackground = back;
    a->Style = style;
    Items.push_back(a);
    return a;
}

void TSynUniStyles::Load()
{
    LoadFromBytes(ReadHighlighterFile(FileName, QStringLiteral("TSynUniStyles.Load")));
}

QByteArray ReadHighlighterFile(const QString& path, const QString& where, qint64 maxSize)
{
    QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile())
        throw ESynUniError(where + QStringLiteral(" - \"") + path + QStringLiteral("\" does not exists."));
    if (fi.size() > maxSize)
        throw ESynUniError(where + QStringLiteral(" - файл слишком велик"));
    QFile f(path);
    if (!OpenRegularFile(f))
        throw ESynUniError(where + QStringLiteral(" - не удается прочитать \"") + path + QStringLiteral("\": ") + f.errorString());
    // The size may have grown since it was looked at; read what is there
    // (reading up to the limit would reserve the whole limit first).
    QByteArray bytes = f.read(std::min(maxSize, fi.size()) + 1);
    while (bytes.size() <= maxSize && !f.atEnd()) {
        // Asks for one byte past the limit at most, enough to prove the file too long: with a
        // limit of 10, 5 bytes already read leave 6 to ask for, and a total of 11 fails the check
        // below.
        const QByteArray more = f.read(maxSize + 1 - bytes.size());
        if (more.isEmpty())
            break;
        bytes += more;
    }
    if (f.error() != QFileDevice::NoError) // a read that would block
        throw ESynUniError(where + QStringLiteral(" - не удается прочитать \"") + path + QStringLiteral("\": ") + f.errorString());
    if (bytes.size() > maxSize)
        throw ESynUniError(where + QStringLiteral(" - файл слишком велик"));
    return bytes;
}

QString InvalidIntegerText(const QString& value)
{
    return QStringLiteral("'%1' не является целым числом").arg(value);
}

QString ListIndexText(int index)
{
    return QStringLiteral("Индекс списка вне допустимых пределов (%1)").arg(index);
}

void TSynUniStyles::LoadFromBytes(const QByteArray& bytes)
{
    // Parsed completely before anything changes, so a broken file leaves
    // the list as it was.
    TSchemeXml x(SchemeBytesToText(bytes), QStringLiteral("TSynUniStyles.Load"));
    std::vector<TSynAttributesPtr> items;
    while (x.Next() != QXmlStreamReader::EndDocument) {
        if (!x.IsStart(u"Style"))
            continue;
        const QString name = x.Attr(u"Name");
        bool has = false, ok = false;
        const QString fs = x.Attr(u"Foreground", false, &has);
        // A missing colour attribute gets a fixed default, while a background that is present but
        // not a number becomes white.
        int32_t fore = has ? SchemeInt(fs, &ok) : 0x00FF00;
        const QString bs = x.Attr(u"Background", false, &has);
        int32_t back = 0xFF00FF;
        if (has) {
            back = SchemeInt(bs, &ok);
            if (!ok)
                back = clWhite;
        }
        const TFontStyles style = StrToFontStyle(x.Attr(u"FontStyle"));
        TSynAttributesPtr found;
        // A repeated name, in any letter case, overwrites the earlier entry's look but keeps its
        // place and spelling. The search covers the new list only, so objects that rules took from
        // the old list are not altered.
        for (const auto& s : items)
            if (s->Name.compare(name, Qt::CaseInsensitive) == 0)
                found = s;
        if (!found) {
            found = std::make_shared<TSynAttributes>();
            found->Name = name;
            items.push_back(found);
        }
        found->Foreground = found->OwnForeground = fore;
        found->Background = found->OwnBackground = back;
        found->Style = style;
    }
    Items = std::move(items);
}

} // namespace zkl
