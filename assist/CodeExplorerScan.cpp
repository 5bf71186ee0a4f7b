/*
 * Turns a text into explorer records by searching it for one keyword at a time. SetText or
 * DecodeUtf8 fills the joined text and its line tables; ScanKeyword walks those tables and passes
 * each hit to CollectHit, which names it, drops duplicates and appends a record. ScanAll sets the
 * order: the document first, then its class bodies, then included files, whose text replaces the
 * document's. className with its range narrows a scan to one class body, and abandoned_ makes
 * later scans refuse to run until Begin resets it.
 */
#include "assist/CodeExplorerScan.h"

#include <QFileInfo>
#include <QStringDecoder>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "assist/CodeExplorerParse.h"
#include "platform/MemoryTrim.h"
#include "platform/CodePage.h"

namespace zkl {

namespace {

const QString kDollar = QStringLiteral("$");
const QString kVar = QStringLiteral("var");
const QString kFunction = QStringLiteral("function");
const QString kSub = QStringLiteral("sub");
const QString kClass = QStringLiteral("class");

// Compares exactly, so the argument must already be lower case; CollectHit lower-cases a found
// name before asking.
bool IsLinkKeyword(const QString& k)
{
    return k == u"href" || k == u"src" || k == u"action" || k == u"background" || k == u"include"
           || k == u"require" || k == u"require_once";
}

// Position of the lower-case ASCII keyword in the line, letters compared
// without regard to case, from index `from`; -1 when absent.
qsizetype FindKeyword(QStringView line, QStringView kw, qsizetype from)
{
    // The keyword must not be empty, since its first character is read at once. A line shorter
    // than the keyword never enters the loop and gives -1.
    const qsizetype n = kw.size();
    const char16_t first = kw[0].unicode();
    for (qsizetype i = from; i + n <= line.size(); ++i) {
        char16_t c = line[i].unicode();
        // Folds A to Z only and only on the line's side, so a keyword holding a capital letter
        // would never match.
        if (c >= u'A' && c <= u'Z')
            c += 32;
        if (c != first)
            continue;
        qsizetype j = 1;
        for (; j < n; ++j) {
            char16_t d = line[i + j].unicode();
            if (d >= u'A' && d <= u'Z')
                d += 32;
            if (d != kw[j].unicode())
                break;
        }
        if (j == n)
            return i;
    }
    return -1;
}

} // namespace

bool ReadIncludedFile(const QString& path, QString& text, qint64 maxSize)
{
    const QByteArray native = QFile::encodeName(path);
    // Non-blocking, so that a FIFO put in the file's place cannot hang the
    // worker on open; the type and size are then checked on what was opened.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st {};
    // The size limit is inclusive: a file of exactly maxSize bytes is still read.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= maxSize;
    QByteArray bytes;
    if (ok) {
        bytes.resize(qsizetype(st.st_size));
        qsizetype done = 0;
        // A read may return fewer bytes than asked for, so it is repeated until the size seen by
        // fstat is reached. Bytes added to the file after that are not read.
        while (done < bytes.size()) {
            const ssize_t got = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
            if (got < 0) {
                ok = false;
                break;
            }
            // The file became shorter after fstat. This is no failure: what was read is kept and
            // the truncate below cuts off the unfilled tail.
            if (got == 0)
                break;
            done += got;
        }
        bytes.truncate(done);
    }
    ::close(fd);
    // On failure the caller's text is left as it was.
    if (ok)
        text = DecodeFileText(bytes); // read as the editor would read it
    return ok;
}

TCodeExplorerScan::TCodeExplorerScan(CancelFn cancel)
    : cancel_(std::move(cancel))
{
}

int TCodeExplorerScan::FindRecord(const QString& name, const QString& cls, int line,
                                  int column) const
{
    // Names and classes match with case ignored, as the keys always did.
    QString lowerName, lowerCls;
    // Walks the chain of records that share this position; a position without records starts at -1
    // and ends at once. The size check keeps a chain index from reaching past the records present.
    for (int i = firstAt_.value(PositionKey(line, column), -1); i >= 0 && i < records.size();
         i = nextAt_[size_t(i)]) {
        const TCodeExplRec& r = records[i];
        // Lower-casing waits until some record is found at the position, so the usual miss costs
        // one hash lookup and no string work.
        if (lowerName.isNull()) {
            lowerName = name.toLower();
            lowerCls = cls.toLower();
        }
        if (r.Name.toLower() == lowerName && r.OwnerClass.toLower() == lowerCls)
            return i;
    }
    return -1;
}

void TCodeExplorerScan::SetText(const QString& text, const QString& key)
{
    scanFile = key;
    joined_.clear();
    // Leaves about five percent of room for line ends that grow from one character to two; a text
    // needing more simply makes the string grow.
    joined_.reserve(text.size() + text.size() / 20 + 2);
    lineStarts_.clear();
    lineLengths_.clear();
    if (text.isEmpty())
        return;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (true) {
        qsizetype j = i;
        while (j < n && text[j] != u'\r' && text[j] != u'\n')
            ++j;
        // The separator goes in front of every line but the first, so the joined text has none at
        // its end. For "a\nb\n" the result is "a\r\nb", with line starts 0 and 3 and lengths 1 and
        // 1.
        if (!lineStarts_.isEmpty())
            joined_ += QStringLiteral("\r\n");
        lineStarts_ << int(joined_.size());
        lineLengths_ << int(j - i);
        joined_ += QStringView(text).mid(i, j - i);
        if (j >= n)
            break;
        // CR LF counts as one line end; a CR or an LF alone counts as one too.
        if (text[j] == u'\r' && j + 1 < n && text[j + 1] == u'\n')
            ++j;
        i = j + 1;
        if (i >= n)
            break; // a final line end starts no new line
    }
}

// Both lists must grow together, because ScanKeyword uses one index for a line's start and its
// length. Offsets are kept as int, which bounds the text size that can be scanned.
void TCodeExplorerScan::AddLine(qsizetype start, qsizetype length)
{
    lineStarts_ << int(start);
    lineLengths_ << int(length);
}

void TCodeExplorerScan::SetTextUtf8(QByteArrayView utf8, const QString& key)
{
    // The view's bytes belong to the caller, so none of their pages may be released.
    DecodeUtf8(utf8, key, false);
}

void TCodeExplorerScan::DecodeUtf8(QByteArrayView utf8, const QString& key, bool releaseRead)
{
    scanFile = key;
    joined_ = QString();
    lineStarts_.clear();
    lineLengths_.clear();
    if (utf8.isEmpty())
        return;
    // Every character takes at most as many UTF-16 units as it has bytes; a
    // lone CR or LF becomes two.
    const char* const data = utf8.data();
    const qsizetype n = utf8.size();
    // Counts CR and LF separately, so a CR LF pair reserves four units and uses two. The sum is an
    // upper bound, and the excess is cut off at the end.
    qsizetype breaks = 0;
    for (qsizetype k = 0; k < n; ++k)
        breaks += data[k] == '\r' || data[k] == '\n';
    // Exactly as big as it may need (a plain resize rounds the block up).
    joined_.reserve(n + breaks);
    joined_.resize(n + breaks);
    // The loop writes through raw pointers into this buffer, so joined_ must not be resized or
    // copied until the truncate below.
    QChar* const begin = joined_.data();
    QChar* out = begin;
    // Line by line, each line on its own: the breaks are plain ASCII, so no
    // character spans two lines, and the result is the one of decoding the
    // whole text and joining its lines.
    // A byte-order mark is dropped at the start of the text only, as the
    // decoding of the whole text does.
    constexpr qsizetype kReleaseStep = 4 << 20;
    // Everything before this index may already have been given back. The loop only moves forward
    // and the counting of breaks is done by now, so those bytes are not read again.
    qsizetype released = 0;
    QStringDecoder first(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    qsizetype i = 0;
    while (true) {
        qsizetype j = i;
        while (j < n && data[j] != '\r' && data[j] != '\n')
            ++j;
        if (!lineStarts_.isEmpty()) {
            *out++ = u'\r';
            *out++ = u'\n';
        }
        QChar* const lineStart = out;
        // Index 0 occurs for the first line only, so just that line uses the decoder that drops a
        // byte-order mark. Both are stateless: a sequence cut short by a line end does not affect
        // the next line.
        out = (i == 0 ? first : decoder).appendToBuffer(out, QByteArrayView(data + i, j - i));
        AddLine(lineStart - begin, out - lineStart);
        if (j >= n)
            break;
        if (data[j] == '\r' && j + 1 < n && data[j + 1] == '\n')
            ++j;
        i = j + 1;
        // The bytes and their decoded copy are never both whole in memory.
        if (releaseRead && i - released >= kReleaseStep)
            released = ReleaseReadPages(data + released, data + i) - data;
        if (i >= n)
            break; // a final line end starts no new line
    }
    joined_.truncate(out - begin);
}

// Returns false only when the pass is abandoned; finding nothing is a success.
bool TCodeExplorerScan::ScanKeyword(const QString& keyword, bool wholeWord)
{
    if (abandoned_)
        return false;
    // With no lines, last is -1 and the loop below does not run.
    qsizetype first = 0, last = lineStarts_.size() - 1;
    if (!className.isEmpty()) {
        // Only the lines that touch the class body can hold its members.
        auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), rangeStart);
        // The line holding an offset is the one before the first line that starts beyond it. With
        // line starts 0, 10 and 25 and an offset of 12, upper_bound gives index 2, hence line
        // index 1.
        first = qMax<qsizetype>(0, (it - lineStarts_.begin()) - 1);
        auto jt = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), rangeEnd);
        last = qMin<qsizetype>(last, (jt - lineStarts_.begin()) - 1);
    }
    const QStringView all(joined_);
    for (qsizetype li = first; li <= last; ++li) {
        if (Cancelled()) {
            abandoned_ = true;
            return false;
        }
        const int start = lineStarts_[li];
        const QStringView line = all.mid(start, lineLengths_[li]);
        // The search resumes one character after the last hit, whether that hit was kept or not.
        for (qsizetype i = FindKeyword(line, keyword, 0); i >= 0;
             i = FindKeyword(line, keyword, i + 1)) {
            if (wholeWord) {
                // Neighbours are looked up within the line only, so the start and end of a line
                // count as word boundaries.
                const qsizetype end = i + keyword.size();
                if ((i > 0 && IsCodePageWordChar(line[i - 1]))
                    || (end < line.size() && IsCodePageWordChar(line[end])))
                    continue;
            }
            // Line and column are passed counting from 1, the offset counting from 0 in the joined
            // text.
            if (!CollectHit(keyword, int(li + 1), int(i + 1), int(start + i)))
                return false;
        }
    }
    return true;
}

// Returns false only on cancellation. A hit that yields no record returns true, so that the scan
// goes on to the next one.
bool TCodeExplorerScan::CollectHit(const QString& k, int line, int column, int offset)
{
    // In $var, $class or $name the word is part of a variable.
    if (k != kDollar && offset > 0 && joined_[offset - 1] == u'$')
        return true;
    // The first and last lines of a class body may also hold text outside it, so each hit is
    // checked against the range, both ends included.
    if (!className.isEmpty() && (offset < rangeStart || offset > rangeEnd))
        return true;
    if (Cancelled()) {
        abandoned_ = true;
        return false;
    }
    const QStringView all(joined_);
    const QStringView after = all.mid(offset + k.size());

    TCodeExplRec r;
    // The name without its "$", "()" or quotes. The tests for an empty name and for a keyword use
    // this form, while r.Name holds the decorated one.
    QString bare;
    QString parent;
    bool isAddress = false;
    if (k == kDollar) {
        bare = IndexedIdentifier(after);
        r.Name = bare.isEmpty() ? QString() : kDollar + bare;
    } else if (k == kVar) {
        bare = IdentifierAfterPrefix(after, {}, false);
        r.Name = bare;
    } else if (k == kFunction || k == kSub) {
        const QStringView lineText = all.mid(lineStarts_[line - 1], lineLengths_[line - 1]);
        bare = CheckFunctionName(after, k, lineText);
        r.Name = bare.isEmpty() ? QString() : bare + QStringLiteral("()");
    } else if (k == kClass) {
        ClassNameAndParent(after, bare, parent);
        r.Name = bare;
    } else if (IsLinkKeyword(k)) {
        bare = ExtractLinkFromAttr(after, isAddress);
        // Done before the name is built and the path resolved, so both see forward slashes.
        bare.replace(u'\\', u'/');
        r.Name = bare.isEmpty() ? QString() : u'"' + bare + u'"';
    } else {
        bare = AttrValueAfterEq(after);
        r.Name = bare;
    }
    if (bare.isEmpty())
        return true;
    const QString lowerBare = bare.toLower();
    // A keyword followed by a word of its own group names nothing: "var var" or "function sub"
    // gives no record.
    const bool ownWord = (k == kVar && lowerBare == kVar)
                         || ((k == kFunction || k == kSub) && (lowerBare == kFunction || lowerBare == kSub))
                         || (k == kClass && lowerBare == kClass)
                         || (IsLinkKeyword(k) && IsLinkKeyword(lowerBare))
                         || ((k == u"id" || k == u"name") && (lowerBare == u"id" || lowerBare == u"name"));
    if (ownWord)
        return true;
    // The owner class is part of the comparison, so a member found by the whole-text scan, with no
    // owner, is recorded a second time when its class is rescanned.
    if (FindRecord(r.Name, className, line, column) >= 0)
        return true;

    if (k == kDollar || k == kVar) {
        r.Category = ExplorerCat::Variables;
        // What Extra holds depends on the category: here the offset of the hit, below a signature,
        // a body range, a resolved path or the keyword itself.
        r.Extra = QString::number(offset);
        r.Keyword = k;
    } else if (k == kFunction || k == kSub) {
        r.Category = ExplorerCat::Functions;
        // Starts at the keyword itself, unlike the text after it used for the name. With no
        // signature found, the fallback reads like "function foo()".
        r.Extra = FunctionSignature(all.mid(offset));
        if (r.Extra.isEmpty())
            r.Extra = k + u' ' + r.Name;
        r.Keyword = k;
    } else if (k == kClass) {
        r.Category = ExplorerCat::Classes;
        // For a class this field carries the parent's name instead of the keyword that was found.
        r.Keyword = parent;
    } else if (IsLinkKeyword(k)) {
        r.Category = isAddress ? ExplorerCat::Addresses : ExplorerCat::Files;
        if (!isAddress)
            r.Extra = ResolveRelativePath(scanFile, bare, true);
        r.Keyword = k;
    } else {
        r.Category = ExplorerCat::Identifiers;
        r.Extra = k;
        r.Keyword = k;
    }
    r.OwnerClass = className;
    r.FileName = scanFile;
    r.Line = line;
    r.Column = column;
    if (k == kClass) {
        int p = 0;
        const QString block = ExtractBraceBlock(after, p);
        // Shorter blocks leave Extra empty, and ScanAll then does not rescan the class.
        if (block.size() >= 3) {
            // The 5 is the length of "class", since p counts from the text after the keyword. With
            // offset 100, p 3 and a block of 20 characters, Extra becomes "108|126".
            const int bodyStart = offset + 5 + p;
            const int bodyEnd = bodyStart + int(block.size()) - 2;
            r.Extra = QString::number(bodyStart) + u'|' + QString::number(bodyEnd);
        }
    }
    // The index the record will get, so it must be read before the record is appended.
    const int added = int(records.size());
    const auto at = firstAt_.find(PositionKey(line, column));
    if (at == firstAt_.end()) {
        firstAt_.insert(PositionKey(line, column), added);
    } else {
        // Appends at the chain's tail, so FindRecord meets records of one position in the order
        // they were added.
        int last = *at;
        while (nextAt_[size_t(last)] >= 0)
            last = nextAt_[size_t(last)];
        nextAt_[size_t(last)] = added;
    }
    // Must grow in step with records: entry i here belongs to record i there.
    nextAt_.push_back(-1);
    records << r;
    return true;
}

// The class must come from the text now in joined_, since its range holds offsets into that text.
// The class keyword is not searched here, so a rescan adds no classes that would need a rescan
// themselves.
bool TCodeExplorerScan::RescanClass(const TCodeExplRec& cls)
{
    const qsizetype bar = cls.Extra.indexOf(u'|');
    if (bar < 0)
        return true;
    className = cls.Name;
    rangeStart = cls.Extra.left(bar).toInt();
    rangeEnd = cls.Extra.mid(bar + 1).toInt();
    // The first abandoned scan stops the rest through the short circuit.
    const bool ok = ScanKeyword(kDollar, false) && ScanKeyword(kVar, true)
                    && ScanKeyword(kFunction, true) && ScanKeyword(kSub, true);
    // Cleared on failure too; while a name is set, scans stay limited to its range and stamp it on
    // new records as their owner.
    className.clear();
    return ok;
}

void TCodeExplorerScan::Begin(const QString& docKey)
{
    records.clear();
    firstAt_.clear();
    nextAt_.clear();
    className.clear();
    abandoned_ = false;
    docFile = docKey;
}

bool TCodeExplorerScan::Run(const QString& text, const QString& docKey)
{
    Begin(docKey);
    SetText(text, docKey);
    return ScanAll(docKey);
}

bool TCodeExplorerScan::RunUtf8(QByteArray utf8, const QString& docKey)
{
    Begin(docKey);
    // Bytes held by no one else are let go page by page as they are decoded.
    DecodeUtf8(utf8, docKey, utf8.isDetached());
    // The decoded copy is all the scan needs, and pages of these bytes may already be gone, so the
    // array is dropped before scanning starts.
    utf8 = QByteArray();
    return ScanAll(docKey);
}

void TCodeExplorerScan::ReleaseText()
{
    ReleaseInSteps(joined_);
    // Assigning fresh containers gives their memory back, where clearing a list or vector would
    // keep its capacity. FindRecord finds nothing from here on.
    lineStarts_ = QList<int>();
    lineLengths_ = QList<int>();
    firstAt_ = QHash<quint64, int>();
    nextAt_ = std::vector<int>();
}

bool TCodeExplorerScan::ScanAll(const QString& docKey)
{

    static const char16_t* const keywords[] = {
        u"var",        u"function", u"sub",     u"class",        u"href", u"src", u"action",
        u"background", u"include",  u"require", u"require_once", u"id",   u"name"};
    // The whole-word rule would reject "$x", because the character after the "$" belongs to a
    // word.
    if (!ScanKeyword(kDollar, false))
        return false;
    for (const char16_t* k : keywords)
        if (!ScanKeyword(QString::fromUtf16(k), true))
            return false;

    // Fixed before the loop because RescanClass appends members to the same list. This step must
    // precede the included files, which replace the text the ranges refer to.
    const qsizetype found = records.size();
    for (qsizetype i = 0; i < found; ++i) {
        if (records[i].Category == ExplorerCat::Classes && !records[i].Extra.isEmpty()) {
            // A copy, not a reference: the rescan appends to records and may move their storage.
            const TCodeExplRec cls = records[i];
            if (!RescanClass(cls))
                return false;
        }
    }

    // Included files, one level deep, each once. The document itself is
    // skipped: its file on disk may be older than the text just scanned.
    const QString self = docKey.isEmpty() ? QString() : QFileInfo(docKey).canonicalFilePath();
    QSet<QString> seen;
    // Scans of included files search no link keywords, so they add no file records; this is what
    // keeps the depth at one.
    const qsizetype withMembers = records.size();
    for (qsizetype i = 0; i < withMembers; ++i) {
        const TCodeExplRec inc = records[i];
        if (inc.Category != ExplorerCat::Files || inc.Extra.isEmpty())
            continue;
        if (!IsKnownDocExt(QFileInfo(inc.Extra).suffix()))
            continue;
        if (Cancelled()) {
            abandoned_ = true;
            return false;
        }
        // Empty when the file does not exist. Comparing canonical paths makes different spellings
        // of one path, or links to it, count as the same file.
        const QString canonical = QFileInfo(inc.Extra).canonicalFilePath();
        if (canonical.isEmpty() || canonical == self || seen.contains(canonical))
            continue;
        // Marked before reading, so a file that cannot be read is not tried again for a later
        // link.
        seen.insert(canonical);
        QString fileText;
        if (!ReadIncludedFile(inc.Extra, fileText))
            continue;
        // From here the joined text, line tables and scanFile belong to the included file; the
        // document's text is no longer held.
        SetText(fileText, inc.Extra);
        if (!ScanKeyword(kDollar, false) || !ScanKeyword(kVar, true)
            || !ScanKeyword(kFunction, true) || !ScanKeyword(kSub, true)
            || !ScanKeyword(kClass, true))
            return false;
        const qsizetype now = records.size();
        for (qsizetype j = 0; j < now; ++j) {
            // The list also holds classes of the document and of earlier files, whose ranges do
            // not fit the current text, so only this file's classes are taken.
            if (records[j].Category == ExplorerCat::Classes && records[j].FileName == scanFile
                && !records[j].Extra.isEmpty()) {
                const TCodeExplRec cls = records[j];
                if (!RescanClass(cls))
                    return false;
            }
        }
    }
    // A last poll, so that a cancellation arriving after the final hit still reports the pass as
    // abandoned.
    if (Cancelled()) {
        abandoned_ = true;
        return false;
    }
    return true;
}

} // namespace zkl
