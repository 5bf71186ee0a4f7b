#include "core/DocumentFile.h"

#include "core/FileWalk.h"
#include "platform/MessageBox.h"

#include <QFile>
#include <algorithm>
#include <utility>
#include <cstring>

namespace zkl {

TDocumentRead ReadDocumentBytes(QFile& file, QByteArray& out, qint64 limit, qint64* size)
{
    out.clear();
    const qint64 known = file.size();
    if (size)
        *size = known;
    if (known > limit)
        return TDocumentRead::TooBig;
    // Read to the end rather than by the size seen: a file that grows
    // meanwhile is followed, up to the bound and not a byte past it.
    QByteArray buf(qsizetype(std::max<qint64>(known, 4096)), Qt::Uninitialized);
    qint64 length = 0;
    for (;;) {
        if (length == buf.size()) {
            if (length > limit) {
                if (size)
                    *size = std::max(file.size(), length);
                return TDocumentRead::TooBig;
            }
            buf.resize(qsizetype(std::min<qint64>(length * 2, limit + 1)));
        }
        const qint64 n = file.read(buf.data() + length, buf.size() - length);
        if (n < 0 || file.error() != QFileDevice::NoError)
            return TDocumentRead::Unreadable;
        if (n == 0)
            break;
        length += n;
    }
    if (length > limit) {
        if (size)
            *size = std::max(file.size(), length);
        return TDocumentRead::TooBig;
    }
    buf.truncate(qsizetype(length));
    out = std::move(buf);
    return TDocumentRead::Read;
}

TDocumentRead ReadDocumentFile(const QString& path, QByteArray& out, qint64 limit, qint64* size)
{
    out.clear();
    QFile f(path);
    if (!OpenRegularFile(f))
        return TDocumentRead::Unreadable;
    return ReadDocumentBytes(f, out, limit, size);
}

qsizetype LongestLine(const QByteArray& bytes)
{
    const char* s = bytes.constData();
    const qsizetype n = bytes.size();
    qsizetype longest = 0;
    for (qsizetype at = 0; at < n;) {
        const void* nl = std::memchr(s + at, '\n', size_t(n - at));
        const qsizetype end = nl ? qsizetype(static_cast<const char*>(nl) - s) : n;
        // A piece between LFs may hold lines ended by a lone CR.
        for (qsizetype from = at; from < end;) {
            const void* cr = std::memchr(s + from, '\r', size_t(end - from));
            const qsizetype stop = cr ? qsizetype(static_cast<const char*>(cr) - s) : end;
            longest = std::max(longest, stop - from);
            from = stop + 1;
        }
        at = end + 1;
    }
    return longest;
}

QByteArray CutLongLines(const QByteArray& bytes, qsizetype limit, bool utf8)
{
    QByteArray out;
    out.reserve(std::min(bytes.size(), qsizetype(64) << 20));
    const char* s = bytes.constData();
    const qsizetype n = bytes.size();
    for (qsizetype at = 0; at < n;) {
        qsizetype end = at;
        while (end < n && s[end] != '\n' && s[end] != '\r')
            ++end;
        qsizetype keep = std::min(end - at, limit);
        if (utf8 && keep < end - at)
            while (keep > 0 && (static_cast<unsigned char>(s[at + keep]) & 0xC0) == 0x80)
                --keep; // back to the first byte of the character the cut would split
        out.append(s + at, keep);
        qsizetype next = end;
        if (next < n && s[next] == '\r')
            ++next;
        if (next < n && s[next] == '\n' && (next == end || s[end] == '\r'))
            ++next;
        out.append(s + end, next - end);
        at = next;
    }
    return out;
}

QByteArray BreakLongLines(const char* s, qsizetype n, qsizetype before, qsizetype after, qsizetype limit,
                          const QByteArray& eol, qsizetype* breaks)
{
    if (breaks)
        *breaks = 0;
    // The common case at every key: even all of it on one line fits.
    if (limit <= 0 || before + n + after <= limit)
        return {};
    const auto isBreak = [](char c) { return c == '\n' || c == '\r'; };
    // Nothing to do unless some line it makes is too long (a look at the
    // pieces between its line breaks, no copy).
    {
        qsizetype at = 0, cur = before;
        bool tooLong = false;
        // Each kind of break is looked for again only once passed: a text
        // without a CR is not scanned to its end at every LF.
        const auto next = [&](char c, qsizetype from) {
            const void* p = std::memchr(s + from, c, size_t(n - from));
            return p ? qsizetype(static_cast<const char*>(p) - s) : n;
        };
        qsizetype nl = -1, cr = -1; // the next of each at or after `at`; n for none
        while (!tooLong) {
            if (nl < at)
                nl = next('\n', at);
            if (cr < at)
                cr = next('\r', at);
            const qsizetype end = std::min(nl, cr);
            const bool brk = end < n;
            tooLong = cur + (end - at) + (brk ? 0 : after) > limit;
            if (!brk)
                break;
            cur = 0;
            at = end + 1;
        }
        if (!tooLong)
            return {};
    }
    QByteArray out;
    out.reserve(n + n / limit * eol.size() + 2 * eol.size());
    qsizetype count = 0, cur = before;
    const auto newLine = [&] {
        out.append(eol);
        ++count;
        cur = 0;
    };
    for (qsizetype at = 0; at <= n;) {
        qsizetype end = at;
        while (end < n && !isBreak(s[end]))
            ++end;
        const bool last = end == n;
        qsizetype p = at;
        for (;;) {
            const qsizetype rest = end - p;
            if (cur + rest + (last ? after : 0) <= limit) {
                out.append(s + p, rest);
                cur += rest;
                break;
            }
            if (cur + rest <= limit) {
                // Only the rest of the line behind the insertion makes it
                // too long: it goes on a line of its own, when that helps.
                out.append(s + p, rest);
                cur += rest;
                if (rest > 0 && after <= limit)
                    newLine();
                break;
            }
            const qsizetype room = limit - cur;
            if (room <= 0) {
                newLine();
                continue;
            }
            qsizetype cut = p + room;
            // Never inside a UTF-8 character.
            while (cut > p && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80)
                --cut;
            // A break where a reader would put one, when one is near.
            for (qsizetype k = cut - 1, stop = std::max(p, cut - 4096); k >= stop; --k)
                if (s[k] != '\0' && std::strchr(" \t>;,{}", s[k])) {
                    cut = k + 1;
                    break;
                }
            if (cut <= p) {
                if (cur > 0) {
                    newLine();
                    continue;
                }
                // One character longer than the room (only with a tiny limit).
                cut = p + 1;
                while (cut < end && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80)
                    ++cut;
            }
            out.append(s + p, cut - p);
            p = cut;
            newLine();
        }
        if (last)
            break;
        // The text's own line break, kept as it is (CR LF whole).
        qsizetype next = end + 1;
        if (s[end] == '\r' && next < n && s[next] == '\n')
            ++next;
        out.append(s + end, next - end);
        cur = 0;
        at = next;
    }
    if (breaks)
        *breaks = count;
    return count > 0 ? out : QByteArray();
}

QString SizeText(qint64 bytes)
{
    constexpr qint64 kKB = 1024, kMB = kKB << 10, kGB = kMB << 10;
    const auto scaled = [](qint64 n, qint64 unit, const char* name) {
        QString s = QString::number(double(n) / double(unit), 'f', 2);
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
        s.replace(u'.', u',');
        return s + u' ' + QString::fromUtf8(name);
    };
    if (bytes >= kGB)
        return scaled(bytes, kGB, "ГБ");
    if (bytes >= kMB)
        return scaled(bytes, kMB, "МБ");
    if (bytes >= kKB)
        return scaled(bytes, kKB, "КБ");
    const qint64 last2 = bytes % 100, last = bytes % 10;
    const char* word = (last2 >= 11 && last2 <= 14) ? "байт" : last == 1 ? "байт" : (last >= 2 && last <= 4) ? "байта" : "байт";
    return QString::number(bytes) + u' ' + QString::fromUtf8(word);
}

namespace {

// A size just past the limit rounds to the limit's own text: then both are
// told in bytes, so the message shows why it was refused.
std::pair<QString, QString> SizeAndLimitText(qint64 size, qint64 limit)
{
    const QString a = SizeText(size), b = SizeText(limit);
    if (a != b)
        return {a, b};
    return {QStringLiteral("%1 байт").arg(size), QStringLiteral("%1 байт").arg(limit)};
}

} // namespace

QString TooBigText(const QString& path, qint64 size, qint64 limit)
{
    const auto [sizeText, limitText] = SizeAndLimitText(size, limit);
    return FormatText(QStringLiteral("Файл слишком велик для редактора:\n\r%s\n\r\n\rРазмер файла %s, а редактор "
                                     "открывает файлы не больше %s."),
                      {path, sizeText, limitText});
}

QString TooBigLine(const QString& path, qint64 size, qint64 limit)
{
    const auto [sizeText, limitText] = SizeAndLimitText(size, limit);
    return FormatText(QStringLiteral("%s — слишком велик: %s (редактор открывает файлы не больше %s)"),
                      {path, sizeText, limitText});
}

QString LongLineRefusal(const QString& path)
{
    return FormatText(QStringLiteral("%s — в нем есть строка длиннее %s: такой файл открывается только сам, "
                                     "для чтения"),
                      {path, SizeText(kMaxShownLine)});
}

} // namespace zkl
