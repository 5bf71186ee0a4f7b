/*
 * Reads names, declarations, attribute values and links off the start of a piece of web source
 * text, and turns links into full paths. The readers share one set of character classes, and a
 * reader usually collects characters while they fit its class, then empties the result if its
 * start or surroundings rule it out. The function, class and brace readers also lean on two
 * helpers: PosNotInSet finds the first character that a declaration may not hold, and the
 * whole-word searches reject hits inside longer words. Nothing is kept between calls. Positions
 * handed from one routine to another are 1-based with 0 for none, while Qt's indexes are 0-based,
 * hence the many +1 and -1 steps.
 */
#include "assist/CodeExplorerParse.h"

#include <QFileInfo>
#include <QStringList>

#include "core/Routines.h"
#include "platform/CodePage.h"

namespace zkl {

namespace {

bool IsAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

bool IsDigitChar(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool IsQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

bool IsSpace(QChar c)
{
    return c == u' ';
}

// Wider than IsBlankChar: it takes all codes up to 32, including NUL and form feed, whereas
// IsSpace takes only the plain blank.
bool IsControlOrSpace(QChar c)
{
    return c.unicode() <= 32;
}

QStringView TrimBlankLeft(QStringView s)
{
    qsizetype i = 0;
    while (i < s.size() && IsBlankChar(s[i]))
        ++i;
    return s.mid(i);
}

// 1-based position of `what` in `s` as a whole word (neighbours within the
// text are not word characters of the code page), searched from 0-based
// index `from`; 0 when there is none.
int WholeWordPos(QStringView s, QStringView what, qsizetype from = 0)
{
    // An empty needle would match at any index, so it is answered as not found.
    if (what.isEmpty())
        return 0;
    // A rejected hit moves the search on by one character only, so a later overlapping occurrence
    // is still tested.
    for (qsizetype i = s.indexOf(what, from); i >= 0; i = s.indexOf(what, i + 1)) {
        const bool before = i > 0 && IsCodePageWordChar(s[i - 1]);
        const qsizetype end = i + what.size();
        const bool after = end < s.size() && IsCodePageWordChar(s[end]);
        if (!before && !after)
            return int(i + 1);
    }
    return 0;
}

} // namespace

// ---- character classes ----

bool IsBlankChar(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

bool IsIdentChar(QChar c)
{
    return IsAsciiLetter(c) || IsDigitChar(c) || c == u'_';
}

bool IsIdentStartChar(QChar c)
{
    return IsAsciiLetter(c) || c == u'_';
}

bool IsNameChar(QChar c)
{
    return IsIdentChar(c) || c == u'!' || c == u'-';
}

bool IsLinkChar(QChar c)
{
    return IsNameChar(c) || c == u'.' || c == u'/' || c == u':' || c == u'@' || c == u'\\';
}

bool IsSignatureChar(QChar c)
{
    const char16_t u = c.unicode();
    return IsBlankChar(c) || IsNameChar(c) || u == 0x0401 || u == 0x0451
           || (u >= 0x0410 && u <= 0x044F);
}

// Beyond ASCII a character has to pass both tests: it must convert to Windows-1251 and be a letter
// or number. A Cyrillic letter therefore joins a word, while "«" (in the code page, but no letter)
// and "é" (a letter, but not in the code page) count as boundaries.
bool IsCodePageWordChar(QChar c)
{
    if (c.unicode() < 128)
        return IsIdentChar(c);
    unsigned char byte = 0;
    return UnicodeToCp1251(c.unicode(), byte) && c.isLetterOrNumber();
}

// ---- identifier readers ----

QString IdentifierWithChars(QStringView text, QStringView extra)
{
    QString r;
    bool started = false;
    for (QChar c : text) {
        if (IsIdentChar(c) || extra.contains(c)) {
            r += c;
            started = true;
        } else if (started) {
            break;
        } else if (!IsBlankChar(c)) {
            break;
        }
    }
    // The start is judged after collecting, so "1abc" gives an empty result rather than "abc".
    if (!r.isEmpty() && !IsIdentStartChar(r[0]) && !extra.contains(r[0]))
        r.clear();
    return r;
}

QString IdentifierAfterPrefix(QStringView text, QStringView extra, bool strictStart)
{
    if (text.isEmpty())
        return QString();
    // Without this test IdentifierWithChars would skip leading blanks; strictStart demands that
    // the name begin right at text[0].
    if (strictStart && !IsIdentStartChar(text[0]) && !extra.contains(text[0]))
        return QString();
    return IdentifierWithChars(text, extra);
}

QString IdentifierAtStart(QStringView text)
{
    return IdentifierWithChars(text, {});
}

// Reads a name with at most one index: "arr['k'] = 1" gives "arr['k']", and "a[1][2]" gives "a[1]"
// because the first "]" ends the reading.
QString IdentifierWithIndex(QStringView text)
{
    auto isIndexChar = [](QChar c) {
        return IsQuote(c) || IsIdentChar(c) || c == u'[' || c == u']';
    };
    QString r;
    bool indexMode = false;
    bool seenOther = false;
    for (QChar c : text) {
        if (indexMode) {
            if (!isIndexChar(c))
                break;
            r += c;
            if (c == u']')
                break;
            continue;
        }
        if (IsIdentChar(c)) {
            r += c;
            continue;
        }
        // Only the first character outside the identifier may open an index,
        // so a blank before the name disables it.
        const bool first = !seenOther;
        seenOther = true;
        if (first && c == u'[') {
            r += c;
            indexMode = true;
            continue;
        }
        if (!r.isEmpty() || !IsBlankChar(c))
            break;
    }
    if (!r.isEmpty() && !IsIdentStartChar(r[0]))
        r.clear();
    // An index cut short by a character outside the index set voids the whole result: "arr[$i]"
    // stops at "$" with "arr[" collected and returns empty.
    if (r.contains(u'[') && !r.contains(u']'))
        r.clear();
    return r;
}

// Requires the name at text[0], so the blank-skipping branch of IdentifierWithIndex is never
// entered before the name.
QString IndexedIdentifier(QStringView text)
{
    if (text.isEmpty() || !IsIdentStartChar(text[0]))
        return QString();
    return IdentifierWithIndex(text);
}

// Unlike the identifier readers it does not check the first character, so digits, "!" and "-" may
// lead: " !DOCTYPE html" gives "!DOCTYPE".
QString FirstWordOfSet(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && IsBlankChar(text[i]))
        ++i;
    qsizetype j = i;
    while (j < text.size() && IsNameChar(text[j]))
        ++j;
    return text.mid(i, j - i).toString();
}

// Expects "=" at the very start. The first quote is dropped and a second one of either kind ends
// the value: `="main" id` gives "main". A blank also ends it, even between quotes.
QString AttrValueAfterEq(QStringView text)
{
    if (text.size() <= 1 || text[0] != u'=')
        return QString();
    QString r;
    bool quoteSeen = false;
    for (qsizetype i = 1; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool value = IsQuote(c) || IsIdentChar(c) || c == u'=';
        if (!value)
            break;
        if (IsQuote(c)) {
            if (quoteSeen)
                break;
            quoteSeen = true;
            continue;
        }
        r += c;
    }
    return r;
}

// ---- declaration readers ----

QString CheckFunctionName(QStringView textAfter, QStringView keyword, QStringView line)
{
    QString name = IdentifierAfterPrefix(textAfter, u"&", false);
    // With no line to check against, the name is returned unverified.
    if (name.isEmpty() || line.isEmpty())
        return name;
    const QString lower = line.toString().toLower();
    const QString kw = keyword.toString().toLower();
    const int k = WholeWordPos(lower, kw);
    if (k == 0)
        return QString();
    // The name must follow the keyword on this line, standing whole; taking
    // it anywhere in the line found it inside other words ("x" in "exit").
    const int p = WholeWordPos(lower, name.toLower(), k - 1 + kw.size());
    if (p == 0)
        return QString();
    const int e = WholeWordPos(lower, u"end");
    if (e > 0 && e < k)
        return QString();
    if (kw == u"function") {
        const QStringView rest = QStringView(lower).mid(p - 1 + name.size());
        const int open = int(rest.indexOf(u'(')) + 1;
        // The "(" must be the first character that is neither blank nor a name character. After
        // "Foo" in "function Foo ($a)" the rest is " ($a)" and both positions are 2; in "function
        // foo = bar(" the "=" comes earlier and the hit is refused.
        if (open == 0 || PosNotInSet(rest, {}) != open)
            return QString();
    }
    return name;
}

// Tidies only the first "(" and the first ")", removing at most one blank on each side, and puts a
// blank after a comma that lacks one: "foo ( $a,$b )" becomes "foo($a, $b)". Runs of blanks should
// be collapsed beforehand, as FunctionSignature does.
QString NormalizeParamList(const QString& text)
{
    QString t = text;
    if (t.contains(u'(')) {
        auto tidy = [&t](QChar ch) {
            qsizetype i = t.indexOf(ch);
            if (i < 0)
                return;
            if (i > 0 && IsSpace(t[i - 1])) {
                t.remove(i - 1, 1);
                // Removing the blank in front shifts the bracket left by one, so the index follows
                // it before the far side is looked at.
                --i;
            }
            if (i + 1 < t.size() && IsSpace(t[i + 1]))
                t.remove(i + 1, 1);
        };
        tidy(u'(');
        tidy(u')');
    }
    QString r;
    r.reserve(t.size() + 8);
    bool afterComma = false;
    for (QChar c : t) {
        if (afterComma && !IsSpace(c))
            r += u' ';
        r += c;
        afterComma = c == u',';
    }
    return r;
}

// Returns 0 when there is no blank or no second one, but the position of the first when it is the
// last character. Passing the 1-based p as a 0-based index starts the second search just after the
// first blank.
int PosOfSecondSpace(QStringView text)
{
    const int p = int(text.indexOf(u' ')) + 1;
    if (p == 0 || p == text.size())
        return p;
    return int(text.indexOf(u' ', p)) + 1;
}

bool IsWordCharsOnly(QStringView text)
{
    for (QChar c : text)
        if (!IsSignatureChar(c))
            return false;
    return true;
}

QString CollapseSpaces(const QString& text)
{
    const QString joined = JoinLinesTrimmed(TrimText(text));
    QString r;
    r.reserve(joined.size());
    for (QChar c : joined) {
        if (IsSpace(c) && !r.isEmpty() && IsSpace(r.back()))
            continue;
        r += c;
    }
    return r;
}

QString FunctionSignature(QStringView textFromKeyword)
{
    const int c = int(textFromKeyword.indexOf(u')')) + 1;
    const int f = int(textFromKeyword.indexOf(u'{')) + 1;
    if (c == 0 && f == 0)
        return QString();
    // cut is the 1-based position of the first character left out: one past ")" so that it stays,
    // or "{" itself so that it goes. For "function foo($a) {" c is 16, f is 18 and cut is 17,
    // which keeps "function foo($a)".
    int cut = c > 0 ? c + 1 : 0;
    if (f > 0 && (cut == 0 || f < cut))
        cut = f;
    const QStringView raw = textFromKeyword.left(cut - 1);
    // A character that can never be part of the name before "(" empties the
    // result anyway: stop before copying and reshaping a long text.
    for (QChar ch : raw) {
        if (ch == u'(')
            break;
        if (!IsControlOrSpace(ch) && !IsSignatureChar(ch))
            return QString();
    }
    QString r = NormalizeParamList(CollapseSpaces(raw.toString()));
    // A declaration without a parameter list, such as "sub Foo {", gets an empty one. With just
    // one of the two brackets present nothing is added, and the test below returns empty.
    if (!r.contains(u'(') && !r.contains(u')'))
        r += QStringLiteral("()");
    const qsizetype open = r.indexOf(u'(');
    if (open < 0 || !r.contains(u')'))
        return QString();
    if (!IsWordCharsOnly(QStringView(r).left(open)))
        return QString();
    const int a = PosOfSecondSpace(r);
    // A second blank before "(" means extra words after the name; they are dropped together with
    // the parameters: "function foo bar($a)" gives "function foo()".
    if (a > 0 && a < open + 1)
        r = r.left(a - 1) + QStringLiteral("()");
    return r;
}

// Sets `name` in any case but `parent` only when "extends" follows, so the caller must clear
// `parent` first, as ClassNameAndParent does.
void ParseClassDecl(QStringView text, QString& name, QString& parent)
{
    qsizetype i = 0;
    QString n;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (IsIdentChar(c)) {
            n += c;
            continue;
        }
        if (!n.isEmpty() || !IsBlankChar(c))
            break;
    }
    if (!n.isEmpty() && !IsIdentStartChar(n[0]))
        n.clear();
    const QStringView rest = TrimBlankLeft(text.mid(i));
    // Between the name and "{" only blanks, name characters and commas may stand, which lets
    // "extends Bar" through. Any other character, or a text with no "{" in it, means no
    // declaration and clears the name.
    const int q = PosNotInSet(rest, u",");
    if (q == 0 || rest[q - 1] != u'{')
        n.clear();
    name = n;
    if (rest.size() >= 7 && rest.left(7).compare(u"extends", Qt::CaseInsensitive) == 0)
        parent = IdentifierWithChars(TrimBlankLeft(rest.mid(7)), {});
}

void ClassNameAndParent(QStringView textAfter, QString& name, QString& parent)
{
    name.clear();
    parent.clear();
    if (!textAfter.isEmpty())
        ParseClassDecl(textAfter, name, parent);
}

QString ExtractBraceBlock(QStringView text, int& start)
{
    start = 0;
    const qsizetype first = text.indexOf(u'{');
    if (first < 0 || !text.contains(u'}'))
        return QString();
    // If a declaration word stands before the first "{", that brace belongs to the declaration and
    // no block is returned.
    if (IsDeclarationLine(text.left(first)))
        return QString();
    int opens = 0, closes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'{') {
            ++opens;
        } else if (text[i] == u'}') {
            ++closes;
            // Nested pairs keep closes behind opens until the outer brace ends: "a{b{c}d}e" gives
            // "{b{c}d}" with start 2.
            if (closes == opens && i > first) {
                start = int(first + 1);
                return text.mid(first, i - first + 1).toString();
            }
        }
    }
    return QString();
}

bool IsDeclarationLine(QStringView text)
{
    if (text.isEmpty())
        return false;
    static const char16_t* const words[] = {u"$",          u"var",     u"function", u"sub",
                                            u"class",      u"href",    u"src",      u"action",
                                            u"background", u"include", u"require",  u"require_once"};
    // ContainsWholeWord is case-sensitive and the table is lower-case, so the text is lowered
    // first.
    const QString lower = text.toString().toLower();
    for (const char16_t* w : words)
        if (ContainsWholeWord(QStringView(w), lower))
            return true;
    return false;
}

bool ContainsWholeWord(QStringView word, QStringView text)
{
    if (word.isEmpty() || text.isEmpty())
        return false;
    // Every occurrence is tested against its neighbours in its own line; a
    // line end counts as a boundary, the rest of a word never does.
    for (qsizetype i = text.indexOf(word); i >= 0; i = text.indexOf(word, i + 1)) {
        const qsizetype end = i + word.size();
        // Link characters include "-", "_", "." and "/", so "src" is not found in "img-src", nor
        // "require" in "require_once", while "src=" is a hit.
        const bool before = i > 0 && IsLinkChar(text[i - 1]);
        const bool after = end < text.size() && IsLinkChar(text[end]);
        if (!before && !after)
            return true;
    }
    return false;
}

int PosNotInSet(QStringView text, QStringView alsoAllowed)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!IsBlankChar(c) && !IsNameChar(c) && !alsoAllowed.contains(c))
            return int(i + 1);
    }
    return 0;
}

// ---- links and paths ----

QString ExtractLinkFromAttr(QStringView textAfter, bool& isAddress)
{
    qsizetype b = 0, e = textAfter.size();
    while (b < e && IsControlOrSpace(textAfter[b]))
        ++b;
    while (e > b && IsControlOrSpace(textAfter[e - 1]))
        --e;
    const QStringView t = textAfter.mid(b, e - b);
    bool opened = false, started = false;
    QString r;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (IsLinkChar(c)) {
            // An escaped quote inside a program string.
            if (c == u'\\' && i + 1 < t.size() && IsQuote(t[i + 1]))
                continue;
            if (!opened)
                break;
            r += c;
            started = true;
            continue;
        }
        if (IsQuote(c) || c == u'=')
            opened = true;
        if (started)
            break;
        if (IsQuote(c))
            started = true;
    }
    if (r.isEmpty())
        return r;
    // Set before the checks below, so it can be true although the returned link is empty.
    isAddress = IsUrlText(r);
    if (!r.contains(u'.') || !HasSingleDot(r) || r.toLower().startsWith(u"javascript:"))
        return QString();
    return r;
}

QString ResolveRelativePath(const QString& basePath, const QString& link, bool mustExist)
{
    if (link.contains(u':'))
        return QString();
    const qsizetype slash = basePath.lastIndexOf(u'/');
    // Links of an unnamed document resolve against nothing: never against
    // the working folder of the process.
    if (slash < 0 || !basePath.startsWith(u'/'))
        return QString();
    QString rel = link;
    rel.replace(u'\\', u'/');
    // A leading slash is dropped, so "/x.png" is resolved below the base folder as well.
    if (rel.startsWith(u'/'))
        rel.remove(0, 1);
    // The folder's parts act as a stack that ".." pops: "/srv/www/a/index.php" with "../img/x.png"
    // drops "a" and gives "/srv/www/img/x.png". An empty link leaves the folder itself, which
    // mustExist then refuses as a directory.
    QStringList parts = basePath.left(slash).split(u'/', Qt::SkipEmptyParts);
    for (const QString& part : rel.split(u'/')) {
        if (part.isEmpty() || part == u".")
            continue;
        if (part == u"..") {
            if (parts.isEmpty())
                return QString();
            parts.removeLast();
            continue;
        }
        parts << part;
    }
    if (parts.isEmpty())
        return QString();
    const QString result = u'/' + parts.join(u'/');
    if (mustExist) {
        const QFileInfo info(result);
        if (!info.exists() || info.isDir())
            return QString();
    }
    return result;
}

// Takes the extension with or without its dot and in any case, so ".PHP" and "php" both match.
bool IsKnownDocExt(const QString& ext)
{
    if (ext.isEmpty())
        return false;
    QString e = TrimText(ext).toLower();
    if (e.startsWith(u'.'))
        e.remove(0, 1);
    static const char16_t* const exts[] = {
        u"html", u"htm",  u"shtml", u"shtm", u"php",  u"phtml", u"phtm", u"php2", u"php3",
        u"php4", u"php5", u"inc",   u"pl",   u"pm",   u"cgi",   u"java", u"jav",  u"class",
        u"xml",  u"xsd",  u"xsl",   u"xslt", u"dtd",  u"js",    u"vbs",  u"wrl",  u"wrml",
        u"vrl",  u"vrml", u"x3d",   u"css",  u"txt",  u"asp",   u"curl", u"wml"};
    for (const char16_t* x : exts)
        if (e == QStringView(x))
            return true;
    return false;
}

} // namespace zkl
