/*
 * Turns EditPlus syntax files and UltraEdit word files into highlighter rules. Loading converts
 * the bytes into lines of Windows-1251 text, and an Import method then walks those lines and adds
 * ranges, key lists and sets to a scratch root held by TImportBuild. The target's rules and Info
 * are replaced in one final CommitTo, so an error thrown while lines are read leaves the target as
 * it was. An EditPlus file gives one scheme, while an UltraEdit file is a series of "/L" sections,
 * read one per Import call with LineIndex as the cursor between calls. The free functions at the
 * end run load and import together, return an ESynUniError as text (empty on success) and, for a
 * TSynUniSyn target, drop the compiled state and emit changed().
 */
#include "highlight/SynUniImport.h"
#include "highlight/RuleBounds.h"
#include "platform/CodePage.h"

#include <QFileInfo>
#include <functional>
#include <string_view>

namespace zkl {

// Colours keep red in the low byte and blue in the high one, hence 0x0000FF for red. Three index
// ranges rely on the 13 entries: EditPlus lists wrap around with a modulo, EditPlus prefixes use
// their digit 0 to 9 directly, and UltraEdit lists 1 to 8 use entries 5 to 12. Shortening the
// table would break the last two, which have no wrap.
const std::array<int32_t, 13> ImportColors = {
    0xFF0000, // blue
    0x0000FF, // red
    0x808000, // teal
    0x008080, // olive
    0x000080, // maroon
    0xFF0000, // blue
    0x0000FF, // red
    0x0080FF, // orange
    0x008000, // green
    0x000080, // maroon
    0xFF0000, // blue
    0xFF0000, // blue
    0xFF0000, // blue
};

namespace {

// Same byte order as ImportColors.
constexpr int32_t kMagenta = 0xFF00FF;
constexpr int32_t kGreen = 0x008000;
constexpr int32_t kTeal = 0x808000;
constexpr int32_t kGrey = 0x808080;
constexpr int32_t kRed = 0x0000FF;

// Start of the error texts; ".Import" or ".LoadFromFile" is appended where the error is raised.
const QString kEditPlusWhere = QStringLiteral("TSynUniImportEditPlus");
const QString kUltraEditWhere = QStringLiteral("TSynUniImportUltraEdit");

bool StartsWith(const std::string& s, std::string_view prefix)
{
    return s.size() >= prefix.size() && std::string_view(s).substr(0, prefix.size()) == prefix;
}

// A piece of a line that is short, or empty, where the line ends.
std::string Mid(const std::string& s, size_t pos, size_t count = std::string::npos)
{
    // substr throws std::out_of_range for a position past the end, so this check is what lets
    // callers cut fixed columns out of lines of any length.
    return pos < s.size() ? s.substr(pos, count) : std::string();
}

// A position past the end gives '\0', which never equals the '"' that callers compare it with, so
// short lines need no length check of their own.
char At(const std::string& s, size_t pos) { return pos < s.size() ? s[pos] : '\0'; }

QString Text(const std::string& bytes) { return BytesToQString(bytes); }

// One decimal digit, or the platform's conversion error for the text.
int Digit(const std::string& text)
{
    // Empty text fails here too. Callers pass what Mid returned, so a digit missing at the end of
    // a line becomes an ESynUniError and ends the whole import.
    if (text.size() != 1 || text[0] < '0' || text[0] > '9')
        throw ESynUniError(InvalidIntegerText(Text(text)));
    return text[0] - '0';
}

// The scratch root and Info an import is built in. They start as copies of
// the target's (name, delimiters, case, every Info field) with no rules, as
// the target would be after ClearRules; only a finished import is moved in.
class TImportBuild {
public:
    // Copying the target's settings first means that a file which says nothing about delimiters,
    // case or name leaves the target's own values in force after the commit.
    TImportBuild(const TSynRange& root, const TSynInfo& info, QString where) : Info(info), where_(std::move(where))
    {
        Root.Name = root.Name;
        Root.Delimiters = root.Delimiters;
        Root.SetCaseSensitive(root.CaseSensitive());
    }

    TSynRange Root;
    TSynInfo Info;

    // Rules are added through these three wrappers rather than on the range itself, so that each
    // one is counted against the limit before it is made. The returned pointer refers to an object
    // in the scratch tree; the commit moves the containers that hold it.
    TSynRange* AddRange(TSynRange& parent, const std::string& open, const std::string& close, const QString& name,
                        int32_t color)
    {
        Count();
        return parent.AddNewRange(open, close, name, color);
    }
    TSynKeyList* AddKeyList(TSynRange& parent, const QString& name, int32_t color)
    {
        Count();
        return parent.AddNewKeyList(name, color);
    }
    TSynSet* AddSet(TSynRange& parent, const QString& name, const TCharSet& members, int32_t color)
    {
        Count();
        return parent.AddNewSet(name, members, color);
    }

    // The target keeps its own object, name, attributes and symbols; it
    // takes the new rules, delimiters, case and Info.
    void CommitTo(TSynRange& root, TSynInfo& info)
    {
        // The bounds check has to come before ClearRules: if it throws, the target still has its
        // old rules.
        CheckRuleBounds(Root, 0, where_ + QStringLiteral(".Import"));
        root.ClearRules();
        root.Ranges = std::move(Root.Ranges);
        root.KeyLists = std::move(Root.KeyLists);
        root.Sets = std::move(Root.Sets);
        root.RangeLinks = std::move(Root.RangeLinks);
        root.Delimiters = Root.Delimiters;
        root.SetCaseSensitive(Root.CaseSensitive());
        // The ranges were made under the scratch Root, which dies with this object. Their parents
        // must point to the real root before that, or a range that closes would return to a dead
        // one.
        for (auto& r : root.Ranges)
            r->SetParents(&root);
        info = std::move(Info);
    }

private:
    void Count()
    {
        // Exactly kMaxImportedRules rules are accepted and the next one throws. Words inside a key
        // list are not counted.
        if (++rules_ > kMaxImportedRules)
            throw ESynUniError(where_ + QStringLiteral(".Import - файл дает больше %1 правил").arg(kMaxImportedRules));
    }
    QString where_;
    int rules_ = 0;
};

} // namespace

namespace {

// A place in the file, counted from 1: lines broken by CR LF, LF or CR,
// columns in characters.
struct TTextPlace {
    // Line and Column name the character about to be read, so a note can use them before the
    // position is advanced.
    int Line = 1, Column = 1;
    QString Text() const { return QStringLiteral("строка %1, столбец %2").arg(Line).arg(Column); }
};

// The places listed in a note; the rest are counted.
constexpr int kNotedPlaces = 10;

QString PlacesNote(const QString& head, const QStringList& places, int count)
{
    // `places` holds at most kNotedPlaces entries while `count` is the full number. With 13 bad
    // bytes, ten places are written out and the tail says that there are 3 more.
    QString s = head + places.join(QStringLiteral("; "));
    if (count > places.size())
        s += QStringLiteral("; и еще %1").arg(count - places.size());
    return s + QLatin1Char('.');
}

// UTF-8 text carried into the scheme's Windows-1251 bytes. A byte that is
// no part of a UTF-8 character and a character the code page lacks both
// become "?", and each is noted with its place.
std::string Utf8ToSchemeBytes(const QByteArray& bytes, QStringList* notes)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    std::string out;
    // Each character becomes one output byte and takes at least one input byte, so n bytes are
    // always enough.
    out.reserve(size_t(n));
    QStringList bad, lacking;
    int badCount = 0, lackingCount = 0;
    TTextPlace at;
    for (qsizetype i = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0; i < n;) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            out.push_back(char(b));
            ++i;
            // `i` is already past `b`, so s[i] is the next byte. For CR LF the CR changes nothing
            // and the LF ends the line; a CR followed by anything else, or by the end of the data,
            // ends the line itself.
            if (b == '\n' || (b == '\r' && (i >= n || s[i] != '\n'))) {
                ++at.Line;
                at.Column = 1;
            } else if (b != '\r') {
                ++at.Column;
            }
            continue;
        }
        // A length of 0 marks a byte that starts no valid sequence. Just that one byte is replaced
        // and reading resumes at the next, so a single bad byte does not swallow the good text
        // after it.
        const int len = Utf8SequenceLength(s, i, n);
        if (len == 0) {
            if (++badCount <= kNotedPlaces)
                bad << at.Text() + QStringLiteral(" (байт 0x%1)").arg(QString::number(b, 16).toUpper());
            out.push_back('?');
            ++i;
            ++at.Column;
            continue;
        }
        const QString ch = QString::fromUtf8(bytes.constData() + i, len);
        unsigned char cp = 0;
        // A character outside the Basic Multilingual Plane arrives as two UTF-16 units, so the
        // size test sends it to the "?" branch before its code is looked up.
        if (ch.size() == 1 && UnicodeToCp1251(ch[0].unicode(), cp)) {
            out.push_back(char(cp));
        } else {
            // The counter rises for each such character even when its place is no longer listed,
            // because PlacesNote derives the remainder from it.
            if (++lackingCount <= kNotedPlaces)
                lacking << QStringLiteral("«%1» (%2)").arg(ch, at.Text());
            out.push_back('?');
        }
        i += len;
        ++at.Column;
    }
    // Unmarked text gets into this function only after it has passed as valid UTF-8, so bad bytes
    // turn up just in files that carry the mark, which is why the message mentions it.
    if (notes && badCount > 0)
        *notes << PlacesNote(QStringLiteral("Файл помечен как UTF-8, но не все его байты являются UTF-8; они прочитаны "
                                            "как \"?\": "),
                             bad, badCount);
    if (notes && lackingCount > 0)
        *notes << PlacesNote(QStringLiteral("Знаков нет в кодировке схемы (Windows-1251), они заменены на \"?\": "),
                             lacking, lackingCount);
    return out;
}

} // namespace

std::vector<std::string> SplitImportLines(const QByteArray& bytes, QStringList* notes)
{
    // Read as documents are: a file with a UTF-8 mark, or valid UTF-8
    // holding non-ASCII bytes, is UTF-8; anything else is Windows-1251. A
    // scheme holds 1251 bytes, so UTF-8 text is carried over into them.
    bool nonAscii = false;
    const bool valid = IsValidUtf8(bytes, &nonAscii);
    // The mark decides even when the bytes after it are not all valid. Unmarked pure ASCII takes
    // the other path, where it needs no conversion since both encodings agree on it.
    if (bytes.startsWith("\xEF\xBB\xBF") || (valid && nonAscii))
        return SplitByteLines(Utf8ToSchemeBytes(bytes, notes));
    return SplitByteLines(std::string_view(bytes.constData(), size_t(bytes.size())));
}

void TSynUniImport::ReadLines(const QString& path, const QString& where)
{
    // SplitImportLines appends to the list it is given, so notes from an earlier load have to go
    // first.
    Notes.clear();
    Lines = SplitImportLines(ReadHighlighterFile(path, where + QStringLiteral(".LoadFromFile"), kMaxImportFileSize),
                             &Notes);
}

// ---- EditPlus ----------------------------------------------------------

void TSynUniImportEditPlus::LoadFromFile(const QString& path) { ReadLines(path, kEditPlusWhere); }

// Reads the lines in one pass. A line that starts with "#" is a directive, one that starts with
// ";" is skipped, and any other non-empty line is a single word for the key list opened last.
// Nothing reaches `root` or `info` before CommitTo at the end.
void TSynUniImportEditPlus::Import(TSynRange& root, TSynInfo& info)
{
    TImportBuild b(root, info, kEditPlusWhere);
    TSynRange& r = b.Root;
    std::vector<TSynKeyList*> lists;
    TSynRange* quote1 = nullptr;
    TSynRange* quote2 = nullptr;
    TSynRange* block1 = nullptr;
    TSynRange* block2 = nullptr;

    // The open or close symbol of a block comment; the range is made by
    // whichever of the two comes first.
    auto blockComment = [&](TSynRange*& block, const QString& name, const std::string& value, bool open) {
        if (!block)
            block = b.AddRange(r, open ? value : std::string(), open ? std::string() : value, name, kGreen);
        else if (open)
            block->Rule.OpenSymbol.Text = value;
        else
            block->Rule.CloseSymbol.Text = value;
    };
    // With no close symbol, the end of the line is what closes the range.
    auto lineComment = [&](const QString& name, const std::string& value) {
        b.AddRange(r, value, {}, name, kGreen)->Rule.CloseOnEol = true;
    };

    for (const std::string& line : Lines) {
        if (line.empty() || line[0] == ';')
            continue;
        // A word before the first "#KEYWORD" has no list to go to and fails the import with an
        // index error for -1. The line is stored whole, blanks included, unlike in an UltraEdit
        // file, where blanks separate words.
        if (line[0] != '#') {
            if (lists.empty())
                throw ESynUniError(ListIndexText(-1));
            lists.back()->Words.push_back(line);
            continue;
        }
        // The split is at the first "=", so "#DELIMITER=+=" gives the value "+=". Without any "="
        // the key stays empty and the value is the whole line; such a line matches none of the
        // keys below except the bare "#KEYWORD", which is compared as a line.
        const size_t eq = line.find('=');
        const std::string key = eq == std::string::npos ? std::string() : line.substr(0, eq);
        const std::string value = eq == std::string::npos ? line : line.substr(eq + 1);

        if (key == "#KEYWORD" || line == "#KEYWORD") {
            // Taken before the new list is added, so the first bare "#KEYWORD" is named "Keyword
            // 1" and gets colour 0; the 14th list has k = 13 and gets colour 0 again.
            const int k = int(lists.size());
            // A file may have more lists than colours: the colours repeat.
            const QString name = key.empty() ? QStringLiteral("Keyword %1").arg(k + 1) : Text(value);
            lists.push_back(b.AddKeyList(r, name, ImportColors[size_t(k) % ImportColors.size()]));
        } else if (key == "#TITLE") {
            // The keys above the empty-value check accept an empty value as a setting: "#TITLE="
            // clears the name, "#DELIMITER=" passes an empty set of characters and "#CASE=" turns
            // case sensitivity off.
            b.Info.Name = Text(value);
        } else if (key == "#DELIMITER") {
            r.Delimiters = StrToCharSet(value);
        } else if (key == "#CONTINUE_QUOTE") {
            // Applies to the quote ranges made so far. With "y" a string may run on over the end
            // of the line; any other value closes it there.
            for (TSynRange* q : {quote1, quote2})
                if (q)
                    q->Rule.CloseOnEol = value != "y";
        } else if (key == "#CASE") {
            r.SetCaseSensitive(value == "y");
        } else if (value.empty()) {
            continue; // every key below needs a value
        } else if (key == "#QUOTATION1" || key == "#QUOTATION2") {
            // Just the first character of the value counts, and it both opens and closes the
            // range.
            const std::string q = value.substr(0, 1);
            const bool first = key == "#QUOTATION1";
            TSynRange* made = b.AddRange(r, q, q, first ? QStringLiteral("Quotaion") : QStringLiteral("Quotaion2"), kMagenta);
            (first ? quote1 : quote2) = made;
        } else if (key == "#LINECOMMENT") {
            lineComment(QStringLiteral("Line comment"), value);
        } else if (key == "#LINECOMMENT2") {
            lineComment(QStringLiteral("Line comment 2"), value);
        } else if (key == "#COMMENTON" || key == "#COMMENTOFF") {
            blockComment(block1, QStringLiteral("Block comment"), value, key == "#COMMENTON");
        } else if (key == "#COMMENTON2" || key == "#COMMENTOFF2") {
            blockComment(block2, QStringLiteral("Block comment 2"), value, key == "#COMMENTON2");
        } else if (StartsWith(key, "#PREFIX")) {
            // "#PREFIX3=$" yields d = "3", the name "Prefix 3" and ImportColors[3]. A key without
            // a digit fails in Digit. The digit is at most 9, so the index stays within the 13
            // colours.
            const std::string d = Mid(key, 7, 1);
            const int n = Digit(d);
            b.AddRange(r, value, {}, QStringLiteral("Prefix ") + Text(d), ImportColors[size_t(n)])->Rule.CloseOnTerm = true;
        }
    }
    // Every range made gets the root's delimiters, however late they came.
    r.SetDelimiters(r.Delimiters);
    b.Info.Remark = QStringLiteral("Импортировано из файла синтаксиса EditPlus (.stx)");
    b.CommitTo(root, info);
}

// ---- UltraEdit ---------------------------------------------------------

void TSynUniImportUltraEdit::LoadFromFile(const QString& path)
{
    ReadLines(path, kUltraEditWhere);
    // The cursor for this section is a local. A throw from one of the line readers leaves
    // LineIndex where the section's search began.
    FileName = path;
    LineIndex = 0;
}

// `fileName` is more than a label: Import takes an empty FileName to mean that nothing is loaded
// and returns false. It also supplies the scheme name when neither the section nor the target has
// one.
void TSynUniImportUltraEdit::LoadFromBytes(const QByteArray& bytes, const QString& fileName)
{
    Notes.clear();
    Lines = SplitImportLines(bytes, &Notes);
    FileName = fileName;
    LineIndex = 0;
}

namespace {

// Where a key stands in a section line: the index right after its first
// occurrence, or npos.
size_t After(const std::string& line, std::string_view key)
{
    // The keys passed in end with "= ", or "=" and a blank, and this keeps "Line Comment = " from
    // matching inside "Line Comment Alt = ".
    const size_t p = line.find(key);
    return p == std::string::npos ? p : p + key.size();
}

// A field of `width` characters after the key: a leading blank skipped,
// the value ends at the next blank. Empty when the key is absent.
std::string Field(const std::string& line, std::string_view key, size_t width)
{
    const size_t p = After(line, key);
    if (p == std::string::npos)
        return {};
    // The width is cut before the leading blank is dropped, so that blank uses up one of the
    // characters. With width 5, " // Block" is cut to " // B", then becomes "// B" and finally
    // "//". If no blank follows, find gives npos and the whole field is kept.
    std::string f = Mid(line, p, width);
    if (!f.empty() && f[0] == ' ')
        f.erase(0, 1);
    return f.substr(0, f.find(' '));
}

// The text after a double quote at `from` up to the next one, or to the
// end of the line when there is none.
std::string Quoted(const std::string& line, size_t from)
{
    // `from` is the index just after the opening quote; the closing quote is not part of the
    // result.
    const size_t close = line.find('"', from);
    return close == std::string::npos ? Mid(line, from) : line.substr(from, close - from);
}

std::vector<std::string> Pieces(const std::string& line)
{
    // There is always at least one piece, so callers may read pieces[0] unchecked. Two blanks in a
    // row produce an empty piece between them.
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t blank = line.find(' ', start);
        out.push_back(line.substr(start, blank == std::string::npos ? std::string::npos : blank - start));
        if (blank == std::string::npos)
            return out;
        start = blank + 1;
    }
}

// The state of one section while its lines are read.
struct TWordfileSection {
    int List = 0; // 1 to 8; 0 while no usable "/C" line was read
    TSynRange* String1 = nullptr;
    TSynRange* String2 = nullptr;
    char StringChar1 = '\0';
    char StringChar2 = '\0';
    // Nine slots let the list number 1 to 8 serve directly as the index; slot 0 stays unused.
    std::array<QString, 9> ListNames;
    std::array<TSynKeyList*, 9> Lists{};
};

void ReadSectionLine(TImportBuild& b, TWordfileSection& s, const std::string& line, const QString& fileName)
{
    s = TWordfileSection();
    TSynRange& r = b.Root;
    // The name's opening quote follows a language number of one or two digits: index 3 in /L1"C",
    // index 4 in /L10"C".
    if (At(line, 3) == '"' || At(line, 4) == '"')
        b.Info.Name = Text(Quoted(line, line.find('"') + 1));
    // Info began as a copy of the target's, so an unnamed section keeps the target's name; the
    // file name is the fallback when that is empty too.
    if (b.Info.Name.isEmpty())
        b.Info.Name = QFileInfo(fileName).fileName();

    // The value runs to the end of the line, since extensions are themselves separated by blanks.
    if (const size_t p = After(line, "File Extensions = "); p != std::string::npos)
        b.Info.Extensions = Text(line.substr(p));
    b.AddSet(r, QStringLiteral("Numbers"), StrToCharSet("0123456789"), kRed);
    r.SetCaseSensitive(line.find("Nocase") == std::string::npos);

    if (line.find("Noquote") == std::string::npos) {
        // Up to two characters, each becoming a string range of its own. An absent field means
        // both the double and the single quote; a field with one character leaves String2 null,
        // which the loops over both ranges have to check.
        std::string chars = Field(line, "String Chars = ", 2);
        if (chars.empty())
            chars = "\"'";
        auto stringRange = [&](char c) {
            TSynRange* q = b.AddRange(r, std::string(1, c), std::string(1, c), QStringLiteral("String"), kGrey);
            q->Rule.CloseOnEol = true;
            return q;
        };
        s.StringChar1 = chars[0];
        s.String1 = stringRange(chars[0]);
        if (chars.size() > 1) {
            s.StringChar2 = chars[1];
            s.String2 = stringRange(chars[1]);
        }
        // "Escape Char = " at the very end of the line gives no character.
        if (const size_t p = After(line, "Escape Char = "); p < line.size()) {
            const char e = line[p];
            for (auto [range, c] : {std::pair{s.String1, s.StringChar1}, std::pair{s.String2, s.StringChar2}}) {
                if (!range)
                    continue;
                TSynKeyList* k = b.AddKeyList(*range, QStringLiteral("Escape"), kGrey);
                // The braces matter: std::string{e, c} is the two characters, whereas
                // std::string(e, c) would be e copies of c. For the escape "\" in a range closed
                // by a double quote, the words are "\\" and "\" followed by that quote.
                k->Words = {std::string{e, e}, std::string{e, c}};
            }
        }
    }

    auto lineComment = [&](const QString& name, const std::string& value) {
        b.AddRange(r, value, {}, name, kTeal)->Rule.CloseOnEol = true;
    };
    if (std::string v = Field(line, "Line Comment = ", 5); !v.empty())
        lineComment(QStringLiteral("Line Comment"), v);
    if (std::string v = Field(line, "Line Comment Alt = ", 5); !v.empty())
        lineComment(QStringLiteral("Line Comment Alt"), v);
    // Here a digit gives the length of the symbol, so "3rem" yields "rem", and unlike in Field a
    // blank may be part of it. A key with no digit after it fails the import.
    if (const size_t p = After(line, "Line Comment Num = "); p != std::string::npos) {
        const int count = Digit(Mid(line, p, 1));
        lineComment(QStringLiteral("Line Comment Num"), Mid(line, p + 1, size_t(count)));
    }

    auto blockComment = [&](std::string_view onKey, std::string_view offKey, const QString& name) {
        TSynRange* block = nullptr;
        if (std::string v = Field(line, onKey, 19); !v.empty()) {
            block = b.AddRange(r, v, {}, name, kTeal);
            // Provisional: a block comment with an open symbol alone ends with its line. If a
            // close symbol is found below, it takes over and this is switched off.
            block->Rule.CloseOnEol = true;
        }
        if (std::string v = Field(line, offKey, 19); !v.empty()) {
            if (!block) {
                b.AddRange(r, {}, v, name, kTeal);
            } else {
                block->Rule.CloseSymbol.Text = v;
                block->Rule.CloseOnEol = false;
            }
        }
    };
    blockComment("Block Comment On = ", "Block Comment Off = ", QStringLiteral("Block Comment"));
    blockComment("Block Comment On Alt = ", "Block Comment Off Alt = ", QStringLiteral("Block Comment Alt"));
}

void ReadWordLine(TImportBuild& b, TWordfileSection& s, const std::string& line)
{
    const int n = s.List;
    if (n < 1 || n > 8)
        return; // no list to put it in: the format has lists 1 to 8 only
    // n is 1 to 8 here, so the index runs from 5 to 12, the last entry of the table.
    const int32_t color = ImportColors[size_t(n + 4)];
    for (auto [range, c] : {std::pair{s.String1, s.StringChar1}, std::pair{s.String2, s.StringChar2}}) {
        // A word line that begins with a string character gives that string range the list's
        // colour, and ParentForeground is cleared so that the range uses its own. line[0] exists
        // because Import passes no empty lines. The line is still read for words afterwards.
        if (range && line[0] == c) {
            range->Attributes->Foreground = color;
            range->Attributes->ParentForeground = false;
        }
    }
    std::vector<std::string> pieces = Pieces(line);
    TSynRange& r = b.Root;
    // After "**" each piece is a prefix rather than a word: "** $ @" makes two ranges, opened by
    // "$" and "@", named and coloured like the current list and closed by CloseOnTerm.
    if (pieces[0] == "**") {
        if (pieces.size() == 1)
            pieces.emplace_back();
        for (size_t i = 1; i < pieces.size(); ++i) {
            TSynRange* p = b.AddRange(r, pieces[i], {}, s.ListNames[size_t(n)], color);
            p->Delimiters = r.Delimiters;
            p->Rule.CloseOnTerm = true;
        }
        return;
    }
    // The list is made at its first word line, so a "/C" line without words adds no rule. Because
    // `list` refers to the slot itself, later lines for the same number add to the same list.
    TSynKeyList*& list = s.Lists[size_t(n)];
    if (!list)
        list = b.AddKeyList(r, s.ListNames[size_t(n)], color);
    // A leading "//" is a marker and not a word: "// /= //" adds "/=" and "//".
    for (size_t i = pieces[0] == "//" ? 1 : 0; i < pieces.size(); ++i)
        list->Words.push_back(std::move(pieces[i]));
}

void ReadListLine(TWordfileSection& s, const std::string& line)
{
    // A missing or non-digit character throws, while the digits 0 and 9 are readable but name no
    // list, so their words are skipped without an error.
    const int n = Digit(Mid(line, 2, 1));
    if (n < 1 || n > 8) {
        s.List = 0; // its word lines are passed over
        return;
    }
    s.List = n;
    if (At(line, 3) == '"') {
        s.ListNames[size_t(n)] = Text(Quoted(line, 4));
        // The list exists already when its number comes up a second time, so a new name has to be
        // set on it as well. A repeated "/C" line without a name leaves the existing list's name
        // alone.
        if (TSynKeyList* k = s.Lists[size_t(n)])
            k->Name = s.ListNames[size_t(n)];
    } else if (!s.Lists[size_t(n)]) {
        s.ListNames[size_t(n)] = QStringLiteral("Word list %1").arg(n);
    }
}

} // namespace

// Imports the next section and returns true, or false when there is none. In a file of 40 lines
// with sections at indexes 0 and 25, the first call stops at 25, the second runs off the end and
// leaves LineIndex at 39, and the third finds the cursor on the last line, clears the loaded data
// and returns false.
bool TSynUniImportUltraEdit::Import(TSynRange& root, TSynInfo& info)
{
    if (FileName.isEmpty() || int(Lines.size()) - 1 <= LineIndex) {
        Lines.clear();
        FileName.clear();
        LineIndex = 0;
        return false;
    }
    TImportBuild b(root, info, kUltraEditWhere);
    TWordfileSection section;
    bool started = false;
    int index = LineIndex;
    for (; index < int(Lines.size()); ++index) {
        const std::string& line = Lines[size_t(index)];
        if (line.empty())
            continue;
        if (StartsWith(line, "/L")) {
            if (started)
                break; // the next section begins here
            started = true;
            ReadSectionLine(b, section, line, FileName);
        } else if (!started) {
            continue; // before a file's first section: nothing belongs to a language yet
        } else if (StartsWith(line, "/Delimiters =")) {
            b.Root.SetDelimiters(StrToCharSet(line.substr(line.find('=') + 1)));
        } else if (StartsWith(line, "/C")) {
            ReadListLine(section, line);
        } else if (line[0] == '/' && !StartsWith(line, "//")) {
            // Other lines with a single leading slash are settings this import does not use. "//"
            // has to be let through, because it introduces words that start with a slash.
            continue;
        } else {
            ReadWordLine(b, section, line);
        }
    }
    // Set before the commit, so the cursor has moved past this section even if CommitTo throws.
    LineIndex = std::min(index, int(Lines.size()) - 1);
    if (!started)
        return false;
    b.Info.Remark = QStringLiteral("Импортировано из файла слов UltraEdit (.txt)");
    b.CommitTo(root, info);
    return true;
}

// ---- entry points ------------------------------------------------------

namespace {

// Runs one import; `work` reports whether it imported anything.
QString RunImport(const std::function<bool()>& work, bool* changed)
{
    // Cleared before the work starts, so a failed import reports no change.
    if (changed)
        *changed = false;
    try {
        const bool done = work();
        if (changed)
            *changed = done;
    } catch (const ESynUniError& e) {
        // Other exception types are not caught and pass through to the caller.
        return e.message();
    }
    return {};
}

void CheckSize(const QByteArray& bytes, const QString& where)
{
    // Stands in for the size limit that ReadLines hands to the file reader; a size equal to the
    // limit is accepted.
    if (bytes.size() > kMaxImportFileSize)
        throw ESynUniError(where + QStringLiteral(".LoadFromFile - файл слишком велик"));
}

// Runs one import and hands its notes on. A failed import changed
// nothing, so it notes nothing either.
template <class Importer, class Work>
QString RunImporter(Importer& imp, const Work& work, bool* changed, QStringList* notes)
{
    const QString error = RunImport([&] { return work(imp); }, changed);
    // An import that found nothing but raised no error still hands over its notes, such as those
    // about replaced characters.
    if (notes && error.isEmpty())
        *notes << imp.Notes;
    return error;
}

} // namespace

QString ImportEditPlusFile(const QString& path, TSynRange& root, TSynInfo& info, bool* changed, QStringList* notes)
{
    TSynUniImportEditPlus imp;
    return RunImporter(imp, [&](TSynUniImportEditPlus& i) {
        i.LoadFromFile(path);
        i.Import(root, info);
        // Import either throws or commits, so reaching this point means the target was replaced,
        // even by a file that gave no rules.
        return true;
    }, changed, notes);
}

namespace {
QString IntoHighlighter(TSynUniSyn& syn, bool* changed,
                        const std::function<QString(TSynRange&, TSynInfo&, bool*)>& import)
{
    // A local flag, because the caller may pass null for `changed` while the steps below still
    // depend on the outcome.
    bool done = false;
    const QString error = import(*syn.RootRange, syn.Info, &done);
    if (done) {
        // The compiled state belongs to the replaced rules, so it is dropped before listeners hear
        // of the change and restyle. After a failure both are skipped and the old scheme stays
        // compiled.
        syn.UnprepareAll();
        emit syn.changed();
    }
    if (changed)
        *changed = done;
    return error;
}
} // namespace

QString ImportEditPlusFile(const QString& path, TSynUniSyn& syn, bool* changed, QStringList* notes)
{
    return IntoHighlighter(syn, changed, [&](TSynRange& root, TSynInfo& info, bool* done) {
        return ImportEditPlusFile(path, root, info, done, notes);
    });
}

QString ImportUltraEditFile(const QString& path, TSynUniSyn& syn, bool* changed, QStringList* notes)
{
    return IntoHighlighter(syn, changed, [&](TSynRange& root, TSynInfo& info, bool* done) {
        return ImportUltraEditFile(path, root, info, done, notes);
    });
}

QString ImportEditPlusBytes(const QByteArray& bytes, TSynRange& root, TSynInfo& info, bool* changed, QStringList* notes)
{
    TSynUniImportEditPlus imp;
    return RunImporter(imp, [&](TSynUniImportEditPlus& i) {
        // The check runs inside the callback so that its exception is caught by RunImport and
        // returned as text like any other import error.
        CheckSize(bytes, kEditPlusWhere);
        i.LoadFromBytes(bytes);
        i.Import(root, info);
        return true;
    }, changed, notes);
}

QString ImportUltraEditFile(const QString& path, TSynRange& root, TSynInfo& info, bool* changed, QStringList* notes)
{
    TSynUniImportUltraEdit imp;
    return RunImporter(imp, [&](TSynUniImportUltraEdit& i) {
        i.LoadFromFile(path);
        // The importer lives for this one call, so just the first section of the file is imported.
        // To read further sections, keep a TSynUniImportUltraEdit and call its Import until it
        // returns false.
        return i.Import(root, info);
    }, changed, notes);
}

QString ImportUltraEditBytes(const QByteArray& bytes, const QString& fileName, TSynRange& root, TSynInfo& info,
                             bool* changed, QStringList* notes)
{
    TSynUniImportUltraEdit imp;
    return RunImporter(imp, [&](TSynUniImportUltraEdit& i) {
        CheckSize(bytes, kUltraEditWhere);
        // With an empty `fileName` the import returns no error and reports no change.
        i.LoadFromBytes(bytes, fileName);
        return i.Import(root, info);
    }, changed, notes);
}

} // namespace zkl
