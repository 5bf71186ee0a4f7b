#include "tools/FindInFiles.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QThread>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

#include "core/FileWalk.h"
#include "core/Routines.h"
#include "platform/CodePage.h"

namespace zkl {

QString HitItemText(const QString& path, int line, const QString& lineText,
                    const std::function<QString(const QString&, int)>& fit)
{
    const QString head = path + QLatin1Char('(') + QString::number(line) + QStringLiteral("): ");
    if (head.size() + lineText.size() > 256 && fit)
        return head + fit(lineText, 350);
    return head + lineText;
}

QString HitItemValue(qint64 start, int length, qint64 column)
{
    // Made for every hit: one allocation, not one per number.
    char16_t buf[64];
    qsizetype n = 0;
    const auto put = [&](char16_t lead, qint64 v) {
        buf[n++] = lead;
        if (v < 0)
            buf[n++] = u'-';
        quint64 u = v < 0 ? 0u - quint64(v) : quint64(v);
        char16_t digits[20];
        int k = 0;
        do {
            digits[k++] = char16_t(u'0' + u % 10);
            u /= 10;
        } while (u != 0);
        while (k > 0)
            buf[n++] = digits[--k];
    };
    put(u'(', start);
    put(u')', length);
    put(u'-', column);
    return QString(reinterpret_cast<const QChar*>(buf), n);
}

void ParseHitValue(const QString& value, qint64& start, int& length, qint64& column)
{
    const qsizetype open = value.indexOf(u'('), close = value.indexOf(u')');
    const qsizetype dash = value.indexOf(u'-', close < 0 ? 0 : close);
    bool ok = false;
    start = (open >= 0 && close > open) ? value.mid(open + 1, close - open - 1).toLongLong(&ok) : 0;
    if (!ok)
        start = 1;
    length = (close >= 0 && dash > close) ? value.mid(close + 1, dash - close - 1).toInt(&ok) : 0;
    if (!ok)
        length = 0;
    column = dash >= 0 ? value.mid(dash + 1).toLongLong() : 0;
}

int HitHeadColonIndex(const QString& itemText)
{
    const qsizetype group = itemText.indexOf(QStringLiteral("): "));
    return group < 0 ? -1 : int(group + 1);
}

QByteArray HitListBytes(const QStringList& itemTexts)
{
    QByteArray out;
    for (const QString& t : itemTexts) {
        out += Utf8ToCp1251(t.toUtf8());
        out += "\r\n";
    }
    return out;
}

QStringList ListSearchFiles(const QString& folder, const QString& mask, bool recurse,
                            const std::atomic<bool>* cancel, int* unreadableFolders)
{
    return ListMatchingFiles(folder, mask, recurse, [cancel] { return cancel && *cancel; }, unreadableFolders);
}

namespace {

// Makes the items of one file's hits. Hits on one line share its item text,
// cut once however many they are. A file is searched with the room a run
// has left for it: past it no item is made (Full).
class THitItems {
public:
    THitItems(const QString& name, int searchLength, const std::function<QString(const QString&, int)>& fit,
              QVector<TFileHit>& out, std::atomic<qint64>* budget = nullptr)
        : name_(name), length_(searchLength), headBase_(int(name.size()) + 4), fit_(fit), out_(out), budget_(budget)
    {
    }
    // `lineText` gives the line's text; it is asked once per line.
    template <class LineText>
    void Add(int line, qint64 column, LineText&& lineText)
    {
        if (full_ || (budget_ && budget_->fetch_sub(1) <= 0)) {
            full_ = true;
            return;
        }
        if (line != line_) {
            line_ = line;
            text_ = HitItemText(name_, line, lineText(), fit_);
            head_ = headBase_ + int(QString::number(line).size()); // "(" + line + "): "
        }
        TFileHit& f = out_.emplace_back();
        f.Path = name_;
        f.Line = line;
        f.Column = column;
        f.Length = length_;
        f.Text = text_;
        f.Value = HitItemValue(column + head_, length_, column);
    }
    bool Full() const { return full_; }
    // The expression gave up on a line of this text (the line is passed
    // over, the rest searched).
    void NoteGaveUp() { gaveUp_ = true; }
    bool GaveUp() const { return gaveUp_; }
    // A new search of the same file (read again from its start).
    void Restart(qsizetype keep)
    {
        if (budget_)
            *budget_ += out_.size() - keep;
        out_.resize(keep);
        line_ = -1;
        full_ = false;
        gaveUp_ = false;
    }

private:
    const QString& name_;
    const int length_, headBase_;
    const std::function<QString(const QString&, int)> fit_;
    QVector<TFileHit>& out_;
    std::atomic<qint64>* budget_;
    int line_ = -1, head_ = 0;
    bool full_ = false, gaveUp_ = false;
    QString text_;
};

// The hits of one line as a search of the whole text takes them: on after
// each hit; an empty match is no hit and is never taken twice at one place.
template <class Take>
void HitsInLine(const QString& line, const TSearchPattern& pattern, THitItems& items, Take&& take)
{
    qsizetype off = 0, skip = -1, st = 0, ln = 0;
    bool gaveUp = false;
    // Decoded file text is valid UTF-16: the engine need not check it.
    while (off <= line.size() && pattern.FindInLine(line, off, line.size(), skip, st, ln, nullptr, true, &gaveUp)) {
        if (ln > 0)
            take(st);
        off = st + ln;
        skip = ln == 0 ? off : -1;
    }
    if (gaveUp)
        items.NoteGaveUp();
}

} // namespace

namespace {

// The hits of a text from line `firstLine` on, until the budget is spent.
// A line on which the expression gives up is noted and passed over.
void AddHitsOfText(THitItems& items, const QString& text, int firstLine, const TSearchPattern& pattern,
                   const std::atomic<bool>* cancel)
{
    // Line bookkeeping runs forward with the hits, never from the start again.
    int line = firstLine;
    qsizetype lineStart = 0, counted = 0, lineEnd = -1;
    const auto take = [&](const TSearchHit& h) {
        if (h.Length == 0)
            return true; // an empty match is no hit
        for (qsizetype i = counted; i < h.Start; ++i) {
            const QChar c = text[i];
            if (c == u'\n' || (c == u'\r' && !(i + 1 < text.size() && text[i + 1] == u'\n'))) {
                ++line;
                lineStart = i + 1;
                lineEnd = -1;
            }
        }
        counted = qMax(counted, h.Start);
        if (lineEnd < 0) {
            for (lineEnd = h.LineEnd >= 0 ? h.LineEnd : h.Start;
                 lineEnd < text.size() && text[lineEnd] != u'\n' && text[lineEnd] != u'\r';)
                ++lineEnd;
        }
        items.Add(line, int(h.Start - lineStart) + 1, [&] { return text.mid(lineStart, lineEnd - lineStart); });
        return !items.Full();
    };
    for (qsizetype from = 0; from < text.size();) {
        qsizetype gaveUpAt = -1;
        ForEachHit(text, pattern, from, text.size(), -1, false, take, cancel, &gaveUpAt);
        if (gaveUpAt < 0 || items.Full())
            return;
        items.NoteGaveUp();
        from = gaveUpAt;
        while (from < text.size() && text[from] != u'\n' && text[from] != u'\r')
            ++from;
        from += from + 1 < text.size() && text[from] == u'\r' && text[from + 1] == u'\n' ? 2 : 1;
    }
}

} // namespace

QVector<TFileHit> HitsOfText(const QString& name, const QString& text, const TSearchPattern& pattern,
                             int searchLength, const std::function<QString(const QString&, int)>& fit,
                             const std::atomic<bool>* cancel, std::atomic<qint64>* budget, bool* gaveUp)
{
    QVector<TFileHit> out;
    THitItems items(name, searchLength, fit, out, budget);
    AddHitsOfText(items, text, 1, pattern, cancel);
    if (gaveUp)
        *gaveUp = items.GaveUp();
    return out;
}

QString FitHitLine(const QString& text, int width)
{
    // Fonts share a cache of glyph engines that belongs to one thread, and
    // several threads cut lines at once: each measures with a font of its
    // own, made like the application's.
    thread_local const QFontMetrics fm = [] {
        const QFont app;
        QFont own(app.families(), -1, app.weight(), app.italic());
        if (app.pixelSize() > 0)
            own.setPixelSize(app.pixelSize());
        else
            own.setPointSizeF(app.pointSizeF());
        return QFontMetrics(own);
    }();
    return FitPrefixWithEllipsis(text, width, [](QStringView t) { return fm.horizontalAdvance(t.toString()); });
}

namespace {

// ASCII capitals to small letters, eight bytes at a time; true when a byte
// beyond ASCII was seen.
bool FoldAscii(const char* src, qsizetype n, char* dst)
{
    constexpr quint64 kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
    quint64 high = 0;
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 w;
        std::memcpy(&w, src + i, 8);
        const quint64 low7 = w & ~kHigh;
        // Per byte, without carries between bytes: above 'Z', at or above 'A'.
        const quint64 aboveZ = low7 + (0x7F - 'Z') * kOnes;
        const quint64 fromA = low7 + (0x80 - 'A') * kOnes;
        const quint64 upper = (fromA ^ aboveZ) & ~w & kHigh;
        w |= upper >> 2; // 0x80 >> 2 is the 0x20 of the small letters
        std::memcpy(dst + i, &w, 8);
        high |= w;
    }
    bool beyond = high & kHigh;
    for (; i < n; ++i) {
        const char c = src[i];
        dst[i] = (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
        beyond = beyond || uchar(c) >= 0x80;
    }
    return beyond;
}

qsizetype FindBytes(const char* hay, qsizetype n, qsizetype from, const QByteArray& needle)
{
    const void* at = ::memmem(hay + from, size_t(n - from), needle.constData(), size_t(needle.size()));
    return at ? static_cast<const char*>(at) - hay : -1;
}

bool IsBreakByte(char c)
{
    return c == '\n' || c == '\r';
}

// The line breaks in [from, to) as the editor counts them (LF, CR LF and a
// lone CR), `to` being a line's start.
qsizetype CountBreaks(const char* p, qsizetype from, qsizetype to, bool hasCr)
{
    qsizetype count = 0, i = from;
    if (hasCr) {
        // Past a lone CR the next byte is no LF: `to` starts a line.
        for (; i < to; ++i)
            count += p[i] == '\n' || (p[i] == '\r' && p[i + 1] != '\n');
        return count;
    }
    // LF only: eight bytes at a time (a zero byte of x is an LF).
    for (; i + 8 <= to; i += 8) {
        quint64 w;
        std::memcpy(&w, p + i, 8);
        const quint64 x = w ^ 0x0A0A0A0A0A0A0A0AULL;
        const quint64 t = ((x & 0x7F7F7F7F7F7F7F7FULL) + 0x7F7F7F7F7F7F7F7FULL) | x;
        // One bit a byte, summed by a multiplication into the top byte.
        count += qsizetype((((~t & 0x8080808080808080ULL) >> 7) * 0x0101010101010101ULL) >> 56);
    }
    for (; i < to; ++i)
        count += p[i] == '\n';
    return count;
}

// The same over text.
int CountBreaks(const QString& t, qsizetype from, qsizetype to)
{
    int count = 0;
    for (qsizetype i = from; i < to; ++i) {
        const QChar c = t[i];
        count += c == u'\n' || (c == u'\r' && !(i + 1 < t.size() && t[i + 1] == u'\n'));
    }
    return count;
}

qsizetype TextLineStart(const QString& t, qsizetype pos)
{
    while (pos > 0 && t[pos - 1] != u'\n' && t[pos - 1] != u'\r')
        --pos;
    return pos;
}

qsizetype TextLineEnd(const QString& t, qsizetype pos)
{
    while (pos < t.size() && t[pos] != u'\n' && t[pos] != u'\r')
        ++pos;
    return pos;
}

// How a file's bytes read as text: decided for the whole file, as opening
// it decides.
enum class TCoding { Latin1, Utf8, Cp1251 };

QString DecodeLine(const char* p, qsizetype n, TCoding coding, bool keepMark)
{
    switch (coding) {
    case TCoding::Latin1:
        return QString::fromLatin1(p, n);
    case TCoding::Utf8:
        // The decoder drops a byte order mark at the start of what it is
        // given; inside the file the character stays.
        if (keepMark && n >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0)
            return QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom)(QByteArrayView(p, n));
        return QString::fromUtf8(p, n);
    case TCoding::Cp1251:
        break;
    }
    return DecodeCp1251(QByteArray::fromRawData(p, n));
}

// Searches listed files; one searcher a thread. A plain text of ASCII
// characters is looked for in the file's bytes, as grep does: only the
// lines that hold it are decoded and searched as text, so a file without a
// hit costs one pass over its bytes and a file with hits little more than
// its hit lines. Other searches decode the file and search it line by line.
class TFileSearcher {
public:
    explicit TFileSearcher(const TFindInFilesRequest& r)
        // An empty match is no hit here; the engine is told so and skips them itself.
        : pattern_(r.SearchText, r.RegExp, r.MatchCase, r.WholeWords, true), length_(int(r.SearchText.size()))
    {
        const QString& t = r.SearchText;
        if (r.RegExp) {
            // The whole text at once, with the line anchors of a line search:
            // a line that matches alone matches inside the whole text too, at
            // the same place, unless the pattern looks at the subject's ends,
            // asserts what may not follow or precede, moves its start (\K)
            // or holds on possessively to what it took, which a line search
            // sees differently.
            static const QRegularExpression unsafe(
                QStringLiteral("\\\\[AzZGK]|\\\\[1-9]|\\(\\?(?![:=]|<=)|\\(\\*|[*+?}]\\+"));
            if (unsafe.match(t).hasMatch())
                return;
            QRegularExpression::PatternOptions o =
                QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::MultilineOption;
            if (!r.MatchCase)
                o |= QRegularExpression::CaseInsensitiveOption;
            whole_ = QRegularExpression(QStringLiteral("(*ANYCRLF)(*NOTEMPTY)") + t, o);
            wholeText_ = whole_.isValid();
            return;
        }
        if (t.isEmpty() || t.contains(u'\n') || t.contains(u'\r'))
            return;
        for (QChar c : t)
            if (c.unicode() >= 0x80 || c.unicode() == 0)
                return; // a needle beyond ASCII depends on the file's code page
        needle_ = t.toLatin1();
        if (!r.MatchCase)
            needle_ = needle_.toLower();
        inBytes_ = true;
    }

    bool IsValid() const { return !pattern_.IsEmpty() && pattern_.IsValid(); }

    // Searches a file in pieces of bounded size: memory stays bounded
    // whatever the file holds (a sparse file of 100 GB, a line of a
    // gigabyte). A file that fits one piece is searched whole.
    TReadOutcome Search(const QString& path, const QByteArray& native, const std::atomic<bool>* cancel,
                        QVector<TFileHit>& hits, std::atomic<qint64>* budget, bool& full, bool& gaveUp)
    {
        int fd = -1;
        const TReadOutcome opened = OpenRegularFile(native, fd);
        if (opened != TReadOutcome::Read)
            return opened;
        THitItems items(path, length_, FitHitLine, hits, budget);
        const qsizetype kept = hits.size();
        TReadOutcome outcome = SearchPieces(fd, cancel, items, false);
        if (outcome == TReadOutcome::Gone) {
            // A piece that is no UTF-8 after pieces that were: the whole
            // file reads as Windows-1251, as opening it decides.
            items.Restart(kept);
            outcome = ::lseek(fd, 0, SEEK_SET) == 0 ? SearchPieces(fd, cancel, items, true)
                                                    : TReadOutcome::Unreadable;
        }
        ::close(fd);
        full = items.Full();
        gaveUp = items.GaveUp();
        return outcome;
    }

    // Sizes of the pieces; tests make them small.
    void SetPieceBytes(qsizetype bytes)
    {
        if (bytes > 0)
            piece_ = qMax<qsizetype>(bytes, 64);
    }

private:
    // Where a piece of whole lines ends in `n` bytes: after the last line
    // break that surely ends a line (a CR at the very end may be the first
    // half of a CR LF); 0 when there is none.
    static qsizetype LastLineEnd(const char* p, qsizetype n)
    {
        const void* lf = n > 0 ? ::memrchr(p, '\n', size_t(n)) : nullptr;
        const qsizetype afterLf = lf ? static_cast<const char*>(lf) - p + 1 : 0;
        const void* cr = n > 1 ? ::memrchr(p + afterLf, '\r', size_t(n - 1 - afterLf)) : nullptr;
        return cr ? static_cast<const char*>(cr) - p + 1 : afterLf;
    }

    // The first line break in `n` bytes, -1 when none.
    static qsizetype FirstBreak(const char* p, qsizetype n)
    {
        const void* lf = std::memchr(p, '\n', size_t(n));
        const qsizetype upTo = lf ? static_cast<const char*>(lf) - p : n;
        const void* cr = std::memchr(p, '\r', size_t(upTo));
        return cr ? static_cast<const char*>(cr) - p : lf ? upTo : -1;
    }

    // Back from `pos` to the start of a UTF-8 sequence (at most three steps).
    static qsizetype CharStart(const char* p, qsizetype pos)
    {
        for (int guard = 0; guard < 3 && pos > 0 && (uchar(p[pos]) & 0xC0) == 0x80; ++guard)
            --pos;
        return pos;
    }

    QString Decode(const char* p, qsizetype n, bool keepMark) const
    {
        switch (coding_) {
        case TFileCoding::Cp1251:
            return DecodeLine(p, n, TCoding::Cp1251, false);
        case TFileCoding::Marked:
            return DecodeLine(p, n, TCoding::Utf8, keepMark);
        default:
            return DecodeLine(p, n, nonAscii_ ? TCoding::Utf8 : TCoding::Latin1, keepMark);
        }
    }

    // False when a piece shows the file is no UTF-8 (the search starts
    // again in Windows-1251).
    bool CheckCoding(const char* p, qsizetype n)
    {
        if (coding_ != TFileCoding::Utf8SoFar)
            return true;
        bool nonAscii = false;
        if (!IsValidUtf8(QByteArray::fromRawData(p, n), &nonAscii))
            return false;
        nonAscii_ = nonAscii;
        return true;
    }

    // Gone stands for "read again as Windows-1251" here.
    TReadOutcome SearchPieces(int fd, const std::atomic<bool>* cancel, THitItems& items,
                              bool cp1251)
    {
        // The longest line searched whole; a longer one is searched in
        // windows of this size that overlap by kOverlap bytes, so a hit
        // shorter than that is never cut (a longer regular-expression match
        // inside such a line may be missed).
        const qsizetype block = piece_, overlap = qMin<qsizetype>(kOverlap, block / 4), context = overlap / 4;
        if (buffer_.capacity() > 2 * block)
            buffer_ = QByteArray(); // a huge file's piece is not kept for small ones
        buffer_.resize(0);
        coding_ = cp1251 ? TFileCoding::Cp1251 : TFileCoding::Unknown;
        nonAscii_ = false;
        qint64 line = 1;
        bool eof = false, first = true;
        // Inside a line longer than a piece: the line's characters before
        // the window, the characters of the window already searched, and
        // the line's start for its items.
        bool longLine = false;
        qsizetype columnBase = 0, searchedChars = 0;
        QString longHead;
        for (;;) {
            if (longLine && !eof)
                columnBase += SkipHole(fd, block);
            while (!eof && buffer_.size() < block) {
                if (cancel && *cancel)
                    return TReadOutcome::Stopped;
                const qsizetype have = buffer_.size();
                buffer_.resize(block);
                const ssize_t n = ::read(fd, buffer_.data() + have, size_t(block - have));
                buffer_.resize(have + qMax<ssize_t>(n, 0));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    return TReadOutcome::Unreadable; // EAGAIN from a file that would block, or an I/O error
                eof = n == 0;
            }
            if (cancel && *cancel)
                return TReadOutcome::Stopped;
            const char* p = buffer_.constData();
            const qsizetype n = buffer_.size();
            if (first && eof && coding_ == TFileCoding::Unknown) {
                // The whole file in one piece: searched as it always was.
                SearchWhole(cancel, items);
                return TReadOutcome::Read;
            }
            const bool fileStart = first;
            qsizetype body = 0;
            if (first && coding_ == TFileCoding::Unknown) {
                const bool marked = buffer_.startsWith("\xEF\xBB\xBF");
                coding_ = marked ? TFileCoding::Marked : TFileCoding::Utf8SoFar;
                body = marked ? 3 : 0;
            } else if (first && buffer_.startsWith("\xEF\xBB\xBF")) {
                body = 3;
            }
            first = false;
            if (longLine) {
                // The line goes on: up to its end, or a window of it.
                qsizetype end = FirstBreak(p, n);
                if (end == n - 1 && p[end] == '\r' && !eof)
                    end = -1; // perhaps the first half of a CR LF: the next window tells
                const bool last = end >= 0 || eof;
                // A window never ends inside a character.
                const qsizetype segment = end >= 0 ? end : eof ? n : CharStart(p, n - 1);
                const qsizetype drop = last ? segment : CharStart(p, segment - overlap);
                if (!CheckCoding(p, segment))
                    return TReadOutcome::Gone;
                if (inBytes_ && !MayHoldNeedle(p, segment)) {
                    // Nothing to find here (a sparse file's hole): only the
                    // line's length moves on.
                    if (longHead.isEmpty())
                        longHead = Decode(p, qMin(segment, kLongLineHead), true);
                    if (!last) {
                        const qsizetype keepFrom = CharStart(p, qMax<qsizetype>(0, drop - context));
                        columnBase += Decode(p, keepFrom, true).size();
                        searchedChars = 0;
                        buffer_.remove(0, keepFrom);
                        continue;
                    }
                }
                const QString window = Decode(p, segment, true);
                const qsizetype until = last ? window.size() : Decode(p, drop, true).size();
                if (longHead.isEmpty())
                    longHead = window.left(kLongLineHead);
                HitsInLine(window, pattern_, items, [&](qsizetype st) {
                    if (st >= searchedChars && st < until)
                        items.Add(int(qMin<qint64>(line, INT_MAX)), qint64(columnBase + st) + 1,
                                  [&] { return longHead; });
                });
                if (items.Full())
                    return TReadOutcome::Read;
                if (!last) {
                    // A little of what was searched stays before the next
                    // window, for the word and look-behind checks there.
                    const qsizetype keepFrom = CharStart(p, qMax<qsizetype>(0, drop - context));
                    const qsizetype dropped = Decode(p, keepFrom, true).size();
                    columnBase += dropped;
                    searchedChars = until - dropped;
                    buffer_.remove(0, keepFrom);
                    continue;
                }
                longLine = false;
                longHead.clear();
                columnBase = searchedChars = 0;
                if (end < 0)
                    return TReadOutcome::Read;
                const qsizetype br = p[end] == '\r' && end + 1 < n && p[end + 1] == '\n' ? 2 : 1;
                buffer_.remove(0, end + br);
                ++line;
                if (eof && buffer_.isEmpty())
                    return TReadOutcome::Read;
                continue;
            }
            const qsizetype cut = eof ? n : LastLineEnd(p, n);
            if (cut <= body) {
                // Not one line break in a whole piece: a line too long to
                // search whole.
                if (body > 0)
                    buffer_.remove(0, body);
                longLine = true;
                continue;
            }
            if (!CheckCoding(p + body, cut - body))
                return TReadOutcome::Gone;
            SearchLines(p + body, cut - body, int(qMin<qint64>(line, INT_MAX)), fileStart, cancel, items);
            if (items.Full() || (cancel && *cancel))
                return items.Full() ? TReadOutcome::Read : TReadOutcome::Stopped;
            if (cut == n && eof)
                return TReadOutcome::Read;
            line += CountBreaks(p + body, 0, cut - body, std::memchr(p + body, '\r', size_t(cut - body)));
            buffer_.remove(0, cut);
        }
    }

    // Inside a line of zero bytes, a hole of a sparse file ahead (zeros the
    // system need not read) is passed over when the text looked for holds
    // no zero byte: it can be in no part of it, and a hole ends no line.
    // Leaves a piece of the hole to be read, so the window before the data
    // is searched as ever. The bytes passed over.
    qsizetype SkipHole(int fd, qsizetype block) const
    {
        if (!inBytes_ || needle_.contains('\0') || buffer_.isEmpty()
            || buffer_.count('\0') != buffer_.size())
            return 0;
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        off_t data = at < 0 ? -1 : ::lseek(fd, at, SEEK_DATA);
        if (at >= 0 && data < 0 && errno == ENXIO) {
            struct stat sb {};
            data = ::fstat(fd, &sb) == 0 ? sb.st_size : -1; // a hole up to the end
        }
        if (at < 0 || data < 0 || data - at < 2 * block) {
            if (at >= 0)
                ::lseek(fd, at, SEEK_SET);
            return 0;
        }
        const off_t skip = data - at - block;
        return ::lseek(fd, at + skip, SEEK_SET) == at + skip ? qsizetype(skip) : 0;
    }

    // Whether a plain ASCII text may be in these bytes (a cheap look before
    // decoding them).
    bool MayHoldNeedle(const char* p, qsizetype n)
    {
        if (pattern_.MatchCase())
            return FindBytes(p, n, 0, needle_) >= 0;
        if (n > folded_.capacity())
            folded_ = QByteArray();
        folded_.resize(n);
        // "ſ" and the Kelvin sign fold to ASCII letters: such bytes may hold it.
        return FoldAscii(p, n, folded_.data()) || FindBytes(folded_.constData(), n, 0, needle_) >= 0;
    }

    // Whole lines of a file that did not fit one piece, from line `line`.
    void SearchLines(const char* p, qsizetype n, int line, bool fileStart, const std::atomic<bool>* cancel,
                     THitItems& items)
    {
        if (inBytes_) {
            SearchBytes(p, n, line, fileStart, cancel, items);
            return;
        }
        SearchText(Decode(p, n, !fileStart), line, cancel, items);
    }

    // A file read whole in one piece.
    void SearchWhole(const std::atomic<bool>* cancel, THitItems& items)
    {
        const char* base = buffer_.constData();
        const qsizetype n = buffer_.size();
        if (inBytes_) {
            qsizetype body = 0;
            if (buffer_.startsWith("\xEF\xBB\xBF")) {
                body = 3;
                // Broken sequences after the mark are decoded with the whole text.
                if (IsValidUtf8(QByteArray::fromRawData(base + body, n - body))) {
                    coding_ = TFileCoding::Marked;
                    nonAscii_ = true;
                    SearchBytes(base + body, n - body, 1, true, cancel, items, true);
                    return;
                }
            } else {
                coding_ = TFileCoding::Unknown; // decided at the first hit
                if (SearchBytes(base, n, 1, true, cancel, items, true))
                    return;
            }
        }
        SearchText(DecodeFileText(buffer_), 1, cancel, items);
    }

    // A plain ASCII text looked for in the bytes of whole lines. With
    // `decideCoding` the code page is decided at the first hit from all of
    // `base` (the whole file). False when the text must be searched
    // decoded instead.
    bool SearchBytes(const char* base, qsizetype n, int line, bool fileStart, const std::atomic<bool>* cancel,
                     THitItems& items, bool decideCoding = false)
    {
        const char* hay = base;
        if (!pattern_.MatchCase()) {
            if (n > folded_.capacity())
                folded_ = QByteArray(); // grown without copying the last piece
            folded_.resize(n);
            // Without regard to case "ſ" is an "s" and the Kelvin sign a "k".
            if (FoldAscii(base, n, folded_.data())
                && (FindBytes(base, n, 0, "\xC5\xBF") >= 0 || FindBytes(base, n, 0, "\xE2\x84\xAA") >= 0)) {
                if (decideCoding)
                    return false;
                SearchText(Decode(base, n, !fileStart), line, cancel, items);
                return true;
            }
            hay = folded_.constData();
        }
        qsizetype at = FindBytes(hay, n, 0, needle_);
        if (at < 0)
            return true;
        if (decideCoding && coding_ == TFileCoding::Unknown) {
            bool nonAscii = false;
            const bool utf8 = IsValidUtf8(QByteArray::fromRawData(base, n), &nonAscii);
            coding_ = utf8 ? TFileCoding::Utf8SoFar : TFileCoding::Cp1251;
            nonAscii_ = nonAscii;
        }
        const bool hasCr = std::memchr(base, '\r', size_t(n));
        qsizetype counted = 0;
        while (at >= 0) {
            qsizetype ls = at, le = at;
            while (ls > 0 && !IsBreakByte(base[ls - 1]))
                --ls;
            if (hasCr) {
                while (le < n && !IsBreakByte(base[le]))
                    ++le;
            } else {
                const void* lf = std::memchr(base + le, '\n', size_t(n - le));
                le = lf ? static_cast<const char*>(lf) - base : n;
            }
            line += int(CountBreaks(base, counted, ls, hasCr));
            counted = ls;
            const QString text = Decode(base + ls, le - ls, ls > 0 || !fileStart);
            HitsInLine(text, pattern_, items, [&](qsizetype st) { items.Add(line, int(st) + 1, [&] { return text; }); });
            if (le >= n || items.Full() || (cancel && *cancel))
                break;
            at = FindBytes(hay, n, le, needle_);
        }
        return true;
    }

    // Decoded whole lines, the first being line `firstLine`.
    void SearchText(const QString& text, int firstLine, const std::atomic<bool>* cancel, THitItems& items)
    {
        if (!wholeText_) {
            AddHitsOfText(items, text, firstLine, pattern_, cancel);
            return;
        }
        // Only lines where the whole-text search finds a match are searched
        // on their own: from a line's start the next such match never starts
        // past a line that holds a hit.
        int line = firstLine;
        qsizetype counted = 0, pos = 0;
        while (pos <= text.size() && !(cancel && *cancel) && !items.Full()) {
            const QRegularExpressionMatch m =
                whole_.match(text, pos, QRegularExpression::NormalMatch,
                             QRegularExpression::DontCheckSubjectStringMatchOption);
            if (!m.isValid()) {
                // The library's limit ended the match somewhere ahead: the
                // rest line by line, so only the lines that give up are lost.
                AddHitsOfText(items, text.mid(pos), line + int(CountBreaks(text, counted, pos)), pattern_, cancel);
                break;
            }
            if (!m.hasMatch())
                break;
            qsizetype at = m.capturedStart();
            if (at > 0 && at < text.size() && text[at - 1] == u'\r' && text[at] == u'\n')
                --at; // inside a CR LF: the line it ends
            const qsizetype ls = TextLineStart(text, at), le = TextLineEnd(text, at);
            line += CountBreaks(text, counted, ls);
            counted = ls;
            const QString lineText = text.mid(ls, le - ls);
            HitsInLine(lineText, pattern_, items, [&](qsizetype st) { items.Add(line, int(st) + 1, [&] { return lineText; }); });
            if (le >= text.size())
                break;
            pos = le + (text[le] == u'\r' && le + 1 < text.size() && text[le + 1] == u'\n' ? 2 : 1);
        }
    }

    // How the file being searched reads: not yet known; UTF-8 as far as it
    // was read (ASCII so far when !nonAscii_); marked UTF-8; Windows-1251.
    enum class TFileCoding { Unknown, Utf8SoFar, Marked, Cp1251 };
    static constexpr qsizetype kPieceBytes = 4 << 20;
    static constexpr qsizetype kOverlap = 64 << 10;
    static constexpr qsizetype kLongLineHead = 1024; // what an item shows of a line that long

    const TSearchPattern pattern_;
    const int length_;
    bool inBytes_ = false;
    QByteArray needle_;
    bool wholeText_ = false;
    QRegularExpression whole_;
    QByteArray buffer_, folded_;
    qsizetype piece_ = kPieceBytes;
    TFileCoding coding_ = TFileCoding::Unknown;
    bool nonAscii_ = false;
};

} // namespace

QVector<TFileHit> TFindInFilesWorker::RunNow(const TFindInFilesRequest& r, const std::atomic<bool>* cancel,
                                             const std::function<void(int, int, const QVector<TFileHit>&)>& step,
                                             TFindInFilesSkipped* skipped, bool keepHits,
                                             const std::function<void(const QString&)>& searching)
{
    QVector<TFileHit> all;
    TFindInFilesSkipped none;
    TFindInFilesSkipped& skip = skipped ? *skipped : none;
    skip = {};
    // An empty match is no hit here; the engine is told so and skips them itself.
    const TSearchPattern pattern(r.SearchText, r.RegExp, r.MatchCase, r.WholeWords, true);
    if (pattern.IsEmpty() || !pattern.IsValid())
        return all;
    // What one run keeps is bounded: the first hits in the listed order up
    // to the limit; past it the run stops and says so.
    const qint64 limit = r.MaxHits > 0 ? r.MaxHits : kMaxFindInFilesHits;
    qint64 handed = 0;
    bool cut = false;
    // Takes a searched text's hits into the list, up to the limit. `full`:
    // its search stopped at the room it was given, so it holds more.
    const auto handOver = [&](QVector<TFileHit>& hits, bool full, bool gaveUp, int done, int total) {
        const qint64 room = limit - handed;
        if (full || hits.size() > room) {
            cut = true;
            if (hits.size() > room)
                hits.resize(qsizetype(room));
        }
        if (gaveUp)
            ++skip.GaveUpFiles;
        handed += hits.size();
        if (keepHits)
            all += hits;
        if (step)
            step(done, total, hits);
    };
    const int len = int(r.SearchText.size());
    if (!r.InFolder) {
        for (int i = 0; i < r.DocNames.size() && i < r.DocTexts.size() && !cut; ++i) {
            if (cancel && *cancel)
                break;
            if (searching)
                searching(r.DocNames[i]);
            std::atomic<qint64> room{limit - handed};
            bool gaveUp = false;
            auto hits = HitsOfText(r.DocNames[i], r.DocTexts[i], pattern, len, FitHitLine, cancel, &room, &gaveUp);
            handOver(hits, room < 0, gaveUp, i + 1, int(r.DocNames.size()));
        }
        if (cut)
            skip.StoppedAtHits = int(handed);
        return all;
    }
    QList<QByteArray> native;
    const QStringList files = ListMatchingFiles(r.Folder, r.Mask, r.Recurse, [cancel] { return cancel && *cancel; },
                                                &skip.Folders, &native);
    const qsizetype total = files.size();
    if (step)
        step(0, int(total), {});
    if (total == 0)
        return all;
    // Several threads search the files (a tree in the disk cache is read
    // faster than one thread searches it); this one hands their hits on in
    // the listed order, as each file is done. Each file is searched with
    // room for what the files before it may still leave to the list, so a
    // later file never takes an earlier one's place, whichever ends first.
    struct TSlot {
        QVector<TFileHit> Hits;
        TReadOutcome Outcome = TReadOutcome::Gone;
        bool Full = false;   // its room ended its search
        bool GaveUp = false; // the expression gave up on a line of it
        bool Ready = false;  // under the lock
    };
    std::vector<TSlot> results(size_t(total), TSlot{});
    std::atomic<qsizetype> next{0};
    std::atomic<bool> stop{false};
    std::atomic<qint64> handedSoFar{0};
    std::mutex lock;
    std::condition_variable ready;
    const int threads =
        int(qMin<qsizetype>(r.Threads > 0 ? r.Threads : qBound(1, QThread::idealThreadCount(), 4), total));
    int running = threads;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            TFileSearcher searcher(r);
            searcher.SetPieceBytes(r.PieceBytes);
            for (qsizetype i = next++; i < total && !stop && !(cancel && *cancel); i = next++) {
                TSlot& s = results[size_t(i)];
                std::atomic<qint64> room{limit - handedSoFar};
                s.Outcome = searcher.Search(files[i], native[i], cancel, s.Hits, &room, s.Full, s.GaveUp);
                std::lock_guard<std::mutex> g(lock);
                s.Ready = true;
                ready.notify_all();
            }
            std::lock_guard<std::mutex> g(lock);
            --running;
            ready.notify_all();
        });
    for (qsizetype i = 0; i < total && !cut; ++i) {
        if (cancel && *cancel)
            break;
        if (searching)
            searching(files[i]);
        TSlot& s = results[size_t(i)];
        {
            std::unique_lock<std::mutex> g(lock);
            ready.wait(g, [&] { return s.Ready || running == 0; });
            if (!s.Ready)
                break;
        }
        if (s.Outcome == TReadOutcome::Unreadable)
            ++skip.Files;
        handOver(s.Hits, s.Full, s.GaveUp, int(i + 1), int(total));
        handedSoFar = handed;
        s.Hits = {};
    }
    stop = true;
    for (std::thread& t : pool)
        t.join();
    if (cut)
        skip.StoppedAtHits = int(handed);
    return all;
}

TFindInFilesWorker::TFindInFilesWorker(TFindInFilesRequest request, QObject* parent)
    : QObject(parent), request_(std::move(request))
{
    qRegisterMetaType<QVector<zkl::TFileHit>>("QVector<zkl::TFileHit>");
}

TFindInFilesWorker::~TFindInFilesWorker()
{
    cancel_ = true;
    Wait();
}

void TFindInFilesWorker::Start()
{
    thread_ = QThread::create([this] {
        // Hits and progress go over in batches a few times a second, not
        // per file: waking the window's thread for each of ten thousand
        // files costs more than the search.
        QVector<TFileHit> batch;
        int done = 0, total = 0, told = -1;
        QElapsedTimer since;
        since.start();
        auto tell = [&] {
            if (!batch.isEmpty())
                Q_EMIT hitsFound(batch);
            if (done != told)
                Q_EMIT progress(done, total, batch.isEmpty() ? QString() : batch.last().Path);
            batch.clear();
            told = done;
            since.restart();
        };
        QString searching;
        RunNow(request_, &cancel_, [&](int d, int t, const QVector<TFileHit>& hits) {
            if (d == 0)
                Q_EMIT listed(t);
            done = d;
            total = t;
            batch += hits;
            if (since.elapsed() >= 50 || d == t)
                tell();
        }, &skipped_, false, [&](const QString& file) {
            // The file being searched, from the listing's end on (one file
            // of gigabytes is searched a long time with no hit to show).
            const bool firstFile = searching.isEmpty();
            searching = file;
            if (firstFile || since.elapsed() >= 50) {
                Q_EMIT searchingFile(file);
                tell();
            }
        });
        tell();
    });
    connect(thread_, &QThread::finished, this, &TFindInFilesWorker::finished);
    thread_->start();
}

bool TFindInFilesWorker::IsRunning() const
{
    return thread_ && thread_->isRunning();
}

void TFindInFilesWorker::Wait()
{
    if (thread_) {
        thread_->wait();
        delete thread_;
        thread_ = nullptr;
    }
}

} // namespace zkl
