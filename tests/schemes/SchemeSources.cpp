/*
 * Builds highlighting schemes for nine languages as trees of ranges, key lists and character sets.
 * BuildScheme picks a language's function, which makes an empty scheme, hangs the rules under its
 * root through Builder, and returns it; the result is then saved to bytes, given its fold block
 * and loaded back. Word lists come from literals here and from reference tables read out of the
 * source tree, both usually passed through Clean. A child range copies its parent's case rule and
 * delimiters when it is created, so a parent must be set up before its children. Page schemes
 * embed the script, style and server languages by calling the same fill functions on inner ranges.
 */
#include "SchemeSources.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

#include "highlight/LangCodes.h"
#include "platform/CodePage.h"

namespace zkl::schemes {

namespace {

// ---- looks --------------------------------------------------------------

constexpr int32_t Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

// Text colour and font style only. The background is left out on purpose: it comes from the
// Builder that creates the node, so one look serves the white page and the tinted PHP and ASP
// blocks alike. The styles are flags and may be combined with |, as kDocTag does.
struct Look {
    int32_t fg = clBlack;
    TFontStyles st = 0;
};

// Backgrounds: white pages; server-side blocks on a faint tint so that the
// eye finds where the page ends and the code begins.
constexpr int32_t kWhite = clWhite;
// Rgb puts red in the lowest byte, so this value is 0xE8FCFF: 232 (E8) for blue, 252 (FC) for
// green, 255 (FF) for red. The components are not masked, so each must stay within 0 to 255 or it
// spills into the next one.
constexpr int32_t kPhpPaper = Rgb(255, 252, 232);
constexpr int32_t kAspPaper = Rgb(240, 246, 255);

const Look kText{clBlack};
const Look kTag{Rgb(0, 0, 128)};
const Look kTagName{Rgb(0, 0, 128), fsBold};
const Look kAttr{Rgb(153, 0, 0)};
const Look kEvent{Rgb(153, 0, 0), fsBold};
const Look kValue{Rgb(0, 0, 255)};
const Look kHtmlComment{Rgb(128, 128, 128), fsItalic};
const Look kEntity{Rgb(128, 0, 128), fsBold};
const Look kDoctype{Rgb(0, 128, 128)};
const Look kSsi{Rgb(128, 0, 128)};
const Look kSsiCommand{Rgb(128, 0, 128), fsBold};
const Look kCode{clBlack};
const Look kKeyword{Rgb(0, 0, 160), fsBold};
const Look kBuiltin{Rgb(0, 128, 128)};
const Look kObject{Rgb(0, 96, 160), fsBold};
const Look kType{Rgb(128, 0, 128), fsBold};
const Look kString{Rgb(0, 0, 255)};
const Look kEscape{Rgb(0, 0, 255), fsBold};
const Look kComment{Rgb(0, 128, 0), fsItalic};
const Look kDocComment{Rgb(0, 128, 96), fsItalic};
const Look kDocTag{Rgb(0, 128, 96), fsItalic | fsBold};
const Look kNumber{Rgb(200, 0, 0)};
const Look kVariable{Rgb(128, 0, 128)};
const Look kConstant{Rgb(128, 64, 0)};
const Look kBlockMark{Rgb(200, 0, 0), fsBold};
const Look kCssProperty{Rgb(0, 0, 160)};
const Look kCssValue{Rgb(0, 128, 128)};
const Look kCssSelector{Rgb(128, 0, 0), fsBold};
const Look kCssClass{Rgb(128, 64, 0)};
const Look kCssAtRule{Rgb(128, 0, 128), fsBold};
const Look kCssPseudo{Rgb(0, 128, 0)};
const Look kPod{Rgb(96, 96, 96), fsItalic};
const Look kAnnotation{Rgb(128, 128, 0)};
// VRML fields stand beside numbers all the time: brown, never the red of numbers.
const Look kVrmlField{Rgb(128, 64, 0)};

// Every call makes a new object, so no two nodes share one and recolouring a node later leaves the
// others as they were. The current colours and the Own colours start out equal.
TSynAttributesPtr Attr(const Look& l, int32_t paper)
{
    auto a = std::make_shared<TSynAttributes>();
    a->Foreground = a->OwnForeground = l.fg;
    a->Background = a->OwnBackground = paper;
    a->Style = l.st;
    return a;
}

// ---- word lists -----------------------------------------------------------

using Words = std::vector<std::string>;

// Cuts a literal at any run of white space and keeps order and repeats; an empty text gives an
// empty list. The long lists are written as adjacent literals that the compiler glues together, so
// each piece needs its trailing blank: without it the last word of one line and the first of the
// next become one word.
Words Split(const char* text)
{
    Words out;
    for (const QString& w : QString::fromLatin1(text).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        out.push_back(w.toStdString());
    return out;
}

// Row names of a reference table, as the table data spells them.
QStringList TableNames(const char* table)
{
    // The path is fixed when the code is compiled, so the tables are read from the source tree at
    // run time and have to be there on the machine that builds the schemes.
    QFile f(QStringLiteral(ZKL_SOURCE_DIR "/data/reference/tables/%1.txt").arg(QLatin1String(table)));
    QStringList out;
    // A table that cannot be opened gives an empty list, not an error. The scheme is still built,
    // but only with the words written out in this code, so a mistyped table name shows up as
    // missing colours.
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        // Trimming also removes the carriage return that is left over when a file with CRLF line
        // ends is split at the line feed.
        const QString line = QString::fromUtf8(raw).trimmed();
        if (!line.startsWith(QLatin1String("@ ")))
            continue;
        // A row head is "@ ", a first field, a blank and the name. For "@ 12 abs" the search
        // starts at index 2 and finds the blank at 4, so the name is what follows from index 5,
        // "abs". A name with blanks inside is kept whole here; Clean rejects it later. A row
        // without a second blank is skipped.
        const qsizetype sp = line.indexOf(u' ', 2);
        if (sp > 0)
            out << line.mid(sp + 1).trimmed();
    }
    return out;
}

// Keeps the names that are words of the language (letters, digits, the
// underscore and, where the language allows it, the hyphen), lower-cased
// when asked, sorted and without repeats or the words of `except`.
Words Clean(const QStringList& names, bool lower, bool hyphen, const Words& except = {})
{
    // At least one character is required, so the empty strings that a plain split at blanks can
    // yield are dropped here too. A name with a blank, a point or a bracket fails as a whole; it
    // is not shortened to its first word.
    const QRegularExpression word(hyphen ? QStringLiteral("^[A-Za-z_][A-Za-z0-9_-]*$")
                                         : QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    // The excluded words are folded to lower case, as are the names when they are looked up, so
    // the exclusion ignores case even if the result keeps its spelling.
    QSet<QString> skip;
    for (const auto& e : except)
        skip.insert(QString::fromStdString(e).toLower());
    QSet<QString> seen;
    Words out;
    for (QString n : names) {
        if (lower)
            n = n.toLower();
        // Repeats are also found without regard to case, and the first spelling met is the one
        // kept. Names that differ only in case therefore cannot both come out of one call; Vrml
        // sorts its nodes and fields into separate calls, so that Material and material both
        // survive.
        if (!word.match(n).hasMatch() || seen.contains(n.toLower()) || skip.contains(n.toLower()))
            continue;
        seen.insert(n.toLower());
        out.push_back(n.toStdString());
    }
    // The order of the result depends on the words alone, not on the order of the table rows. The
    // comparison is by bytes, so capitals come before small letters when the case was kept.
    std::sort(out.begin(), out.end());
    return out;
}

// Plain concatenation: order and repeats are kept. A caller that must not list a word twice has to
// remove it first, as FillPhp does for its constants.
Words Join(std::initializer_list<Words> lists)
{
    Words out;
    for (const auto& l : lists)
        out.insert(out.end(), l.begin(), l.end());
    return out;
}

// ---- tree building ---------------------------------------------------------

TCharSet Without(TCharSet set, const char* chars)
{
    // The set came in by value, so the caller's own set is untouched. The cast matters where plain
    // char is signed: a character above 127 would otherwise give a negative index.
    for (const char* p = chars; *p; ++p)
        set.reset(static_cast<unsigned char>(*p));
    return set;
}

// The opening texts `prefix` followed by each of `chars`.
Words Opens(const std::string& prefix, const char* chars)
{
    // One text per character: Opens("&O", "01234567") gives the eight texts "&O0" to "&O7". Each
    // of them becomes a range of its own in the scheme, so a long `chars` makes the scheme grow.
    Words out;
    for (const char* p = chars; *p; ++p)
        out.push_back(prefix + *p);
    return out;
}

constexpr const char* kDigits = "0123456789";
constexpr const char* kHexDigits = "0123456789abcdefABCDEF";

// Creates nodes and hangs them in the tree. The parent owns each new node; the raw pointer handed
// back is for setting further rules and for adding children, and must not be deleted or used after
// the scheme is gone. The background is the only state, so a second Builder with another paper
// colours a whole embedded language, nested ranges included.
struct Builder {
    int32_t paper = kWhite;

    // The case rule and the delimiters are copied from the parent at this moment. A later change
    // to the parent does not reach the child, hence the functions that adjust delimiters do so
    // before they add anything. The name is only a label, and several ranges under one parent may
    // carry the same one.
    TSynRange* Range(TSynRange* parent, const char* name, const std::string& open, const std::string& close,
                     const Look& look) const
    {
        auto r = std::make_unique<TSynRange>(open, close);
        r->Name = QString::fromUtf8(name);
        r->Attributes = Attr(look, paper);
        r->SetCaseSensitive(parent->CaseSensitive());
        r->Delimiters = parent->Delimiters;
        // Taken before the move, since the unique_ptr is empty afterwards.
        TSynRange* raw = r.get();
        parent->AddRange(std::move(r));
        return raw;
    }
    // A range that ends at the end of its line.
    TSynRange* LineRange(TSynRange* parent, const char* name, const std::string& open, const Look& look) const
    {
        TSynRange* r = Range(parent, name, open, std::string(), look);
        // The closing text is empty, so the end of the line is what ends the range.
        r->Rule.CloseOnEol = true;
        return r;
    }
    // A range that ends before the first delimiter after its opening symbol.
    TSynRange* TermRange(TSynRange* parent, const char* name, const std::string& open, const Look& look) const
    {
        TSynRange* r = Range(parent, name, open, std::string(), look);
        // What counts as the end depends on the range's own Delimiters. Callers often take the
        // opening character out of them on the returned range, so that a doubled mark such as
        // $$name or ::before stays one token.
        r->Rule.CloseOnTerm = true;
        return r;
    }
    // Copies the words into a new list under `parent`. The list is returned because some callers
    // must still set its Operators flag, which marks words that expect a term after them and so
    // let a following slash begin a pattern.
    TSynKeyList* Keys(TSynRange* parent, const char* name, const Look& look, const Words& words) const
    {
        auto k = std::make_unique<TSynKeyList>();
        k->Name = QString::fromUtf8(name);
        k->Attributes = Attr(look, paper);
        k->Words = words;
        TSynKeyList* raw = k.get();
        parent->AddKeyList(std::move(k));
        return raw;
    }
    // Digit runs, for text with no number syntax of its own (tag values).
    void Numbers(TSynRange* parent) const
    {
        // A character set rather than a range: it has no opening text, no suffixes and no point.
        // In a tag value such as 12px this colours the 12 and leaves the px in the colour of the
        // value.
        auto s = std::make_unique<TSynSet>(StrToCharSet("0123456789"));
        s->Name = QStringLiteral("Числа");
        s->Attributes = Attr(kNumber, paper);
        parent->AddSet(std::move(s));
    }
    // A quoted string; `escapes` are the backslash pairs it knows.
    TSynRange* String(TSynRange* parent, const char* name, const std::string& quote, const char* escapes,
                      bool oneLine) const
    {
        TSynRange* r = Range(parent, name, quote, quote, kString);
        // With `oneLine` a forgotten closing quote spoils the rest of one line at most; without it
        // the string runs on over line ends until the quote comes.
        r->Rule.CloseOnEol = oneLine;
        // Null and an empty text both mean that the string has no escapes. Where there are some,
        // the pair for the quote itself belongs in the list, so that \" is taken as one word and
        // its quote is not read as the end of the string.
        if (escapes && *escapes)
            Keys(r, "Escape", kEscape, Split(escapes));
        return r;
    }
    // Numbers glued to units or suffixes (10px, 1.5em, 100%): a digit opens
    // a token that runs to the next delimiter. The digit never splits a word.
    // A number may also begin with its point or sign (.5em, -1px, +.5).
    void UnitNumbers(TSynRange* parent) const
    {
        // Four times ten openings and the two sign-and-point pairs make 42 ranges for every call.
        // -1px opens with "-1", -.5em with "-.", and .5em with ".5". This count is one reason why
        // copies of the declaration rules are kept few.
        for (const auto& open : Join({Opens("", kDigits), Opens(".", kDigits), Opens("-", kDigits), Opens("+", kDigits),
                                      Words{"-.", "+."}})) {
            TSynRange* r = TermRange(parent, "Число", open, kNumber);
            r->Rule.OpenSymbol.LeftTermMode = 2;
            // These two marks would cut the token. With them removed, 0.5em opens at the 0, runs
            // over the point, the 5 and the unit, and 10% keeps its sign; a semicolon or a bracket
            // still ends it.
            r->Delimiters.reset('.');
            r->Delimiters.reset('%');
        }
    }
    // One form of a language's number literals: a token that begins with
    // one of `opens` and runs on over the characters of `body`. Any other
    // ASCII character ends it, so a malformed literal splits where the
    // language's own reader splits it (0xfg: 0xf, then the word g); like
    // every number it never begins inside a word (x0ff, a1e5, var_1).
    void Literal(TSynRange* parent, const Words& opens, const char* body) const
    {
        // The end set starts with the printable ASCII characters from 0x21 to 0x7E and then loses
        // those of `body`. With the body "01_lL", the text 0b12 is read as 0b1 and stops before
        // the 2.
        TCharSet ends;
        for (int c = 0x21; c < 0x7F; ++c)
            ends.set(size_t(c));
        ends = Without(ends, body);
        std::vector<std::string> folded; // a case-blind range reads 0x and 0X alike
        for (const auto& open : opens) {
            // Openings that fold to the same text are added once. In a case-blind range "0x" and
            // "0X" give one range, in a case-sensitive one they stay two, so callers can list both
            // spellings and need not know which kind of range they fill.
            const std::string f = parent->FoldText(open);
            if (std::find(folded.begin(), folded.end(), f) != folded.end())
                continue;
            folded.push_back(f);
            TSynRange* r = TermRange(parent, "Числа", open, kNumber);
            r->Rule.OpenSymbol.LeftTermMode = 2;
            // Replaces the inherited set outright. What a language has done to its own delimiters
            // therefore has no effect inside its numbers; only `body` decides.
            r->Delimiters = ends;
        }
    }
};

// ---- number literals --------------------------------------------------------
// Each language's literals as its reader takes them. A sign after the
// exponent mark (1e-9) stays outside the number where the language also
// has the minus and plus operators: the body of a token runs on to the
// first character that is not in it, and 10-1 must split at its minus.

void JavaNumbers(const Builder& b, TSynRange* r)
{
    // Decimal and octal integers and floats, with type suffixes. The
    // fraction is a token of its own, begun by its point, so that the
    // digit of a name such as _$1 never takes the point of _$1.size.
    b.Literal(r, Opens("", kDigits), "0123456789_eElLfFdD");
    // Taken together with the line above, 3.14f is two tokens of the same colour, "3" and ".14f".
    // The L suffix is missing here because a long has no fraction.
    b.Literal(r, Opens(".", kDigits), "0123456789_eEfFdD");
    // Hexadecimal, with hexadecimal floats (0x1.8p3).
    b.Literal(r, {"0x", "0X"}, "0123456789abcdefABCDEF_.pPlL");
    // There is no separate octal form: 017 opens with its zero and runs on over the digits.
    b.Literal(r, {"0b", "0B"}, "01_lL");
}

// `full` false leaves out the octal and binary forms, rare in the short
// code of event attributes, which the page holds many copies of.
void JsNumbers(const Builder& b, TSynRange* r, bool full)
{
    // The n of a BigInt; no type suffixes. The fraction begins a token of
    // its own, as in Java.
    b.Literal(r, Opens("", kDigits), "0123456789_eEn");
    // No n at the end, as a BigInt has no fraction.
    b.Literal(r, Opens(".", kDigits), "0123456789_eE");
    b.Literal(r, {"0x", "0X"}, "0123456789abcdefABCDEF_n");
    // The short form stops here. The page scheme fills 21 event ranges with these rules, so every
    // range saved here is saved 21 times.
    if (!full)
        return;
    b.Literal(r, {"0o", "0O"}, "01234567_n");
    b.Literal(r, {"0b", "0B"}, "01_n");
}

// Unlike Java and JavaScript, the body of the decimal form holds the point, so 1.5e3 is a single
// token. The form that opens with a point is still needed for .5, which has no digit in front.
void PhpNumbers(const Builder& b, TSynRange* r)
{
    b.Literal(r, Opens("", kDigits), "0123456789_.eE");
    b.Literal(r, Opens(".", kDigits), "0123456789_eE");
    b.Literal(r, {"0x", "0X"}, "0123456789abcdefABCDEF_");
    b.Literal(r, {"0o", "0O"}, "01234567_");
    b.Literal(r, {"0b", "0B"}, "01_");
}

void PerlNumbers(const Builder& b, TSynRange* r)
{
    // The point is left out: 1..9 is a range, and a scheme cannot tell
    // one point from two.
    b.Literal(r, Opens("", kDigits), "0123456789_eE");
    // As no form here begins with or contains a point, 3.14 is coloured as 3 and 14 with a plain
    // point between them, and 1..9 as 1 and 9 with the range operator left alone.
    b.Literal(r, {"0x", "0X"}, "0123456789abcdefABCDEF_");
    b.Literal(r, {"0o", "0O"}, "01234567_");
    b.Literal(r, {"0b", "0B"}, "01_");
}

// The prefixes are spelled with capital letters only. That is enough because VBScript is filled
// into case-blind schemes alone, the page and the .vbs one, where &hff opens as &HFF does. In a
// case-sensitive range the small spellings would have to be listed as well.
void VbsNumbers(const Builder& b, TSynRange* r)
{
    b.Literal(r, Opens("", kDigits), "0123456789.eE");
    b.Literal(r, Opens(".", kDigits), "0123456789eE");
    // &HFF and &O17, a trailing & making them Long. A digit must follow the
    // prefix, so that "a"&Hour(t) keeps its function.
    b.Literal(r, Opens("&H", "0123456789ABCDEF"), "0123456789abcdefABCDEF&");
    b.Literal(r, Opens("&O", "01234567"), "01234567&");
}

void VrmlNumbers(const Builder& b, TSynRange* r)
{
    // Signed floats and integers, and hexadecimal integers (SFInt32,
    // SFImage); the file has no operators, so a sign is always the number's.
    const char* body = "0123456789.eE+-";
    // Because the signs are in the body as well as in the openings, 1.5e-3 is one token here,
    // where the languages with operators would split it at the minus. The price is that 1-2 would
    // also be one token, which a VRML file has no use for.
    b.Literal(r, Join({Opens("", kDigits), Opens(".", kDigits), Opens("-", kDigits), Opens("+", kDigits),
                       Words{"-.", "+."}}),
              body);
    b.Literal(r, {"0x", "0X"}, kHexDigits);
}

// ---- languages ------------------------------------------------------------

// The keywords after which a term stands, so that a slash there begins a
// pattern (return /x/.test(s), typeof /x/).
const Words& JsOperatorKeywords()
{
    // Kept apart from JsKeywords because FillJsRules sets Operators on this list and not on the
    // other. The list is built on the first call and shared afterwards, so the returned reference
    // stays valid; Keys copies the words.
    static const Words w = Split("await case delete do else in instanceof new of return throw typeof void yield");
    return w;
}

const Words& JsKeywords()
{
    // Words such as this, true and null are here and not in the operator list because they are
    // terms themselves: in this / 2 the slash divides. A new keyword goes into the list that fits
    // what may follow it.
    static const Words w = Split(
        "async break catch class const continue debugger default enum export extends "
        "finally for function get if implements import interface let package private "
        "protected public set static super switch this try var while with true "
        "false null undefined NaN Infinity arguments");
    return w;
}

const Words& JsObjects()
{
    // Capitalised constructors and small-letter browser objects stand side by side: Document and
    // document are different words in the .js scheme, which is case-sensitive, and the same word
    // inside the page scheme.
    static const Words w = Split(
        // the language's own globals
        "ActiveXObject AggregateError Array ArrayBuffer Atomics BigInt BigInt64Array BigUint64Array Boolean "
        "DataView Date Enumerator Error EvalError FinalizationRegistry Float32Array Float64Array Function "
        "Generator Int16Array Int32Array Int8Array Intl JSON Map Math Number Object Promise Proxy RangeError "
        "ReferenceError Reflect RegExp Set SharedArrayBuffer String Symbol SyntaxError TypeError URIError "
        "Uint16Array Uint32Array Uint8Array Uint8ClampedArray VBArray WeakMap WeakRef WeakSet globalThis "
        // the browser's
        "AbortController Audio Blob BroadcastChannel CSS CustomEvent DOMParser Document DocumentFragment Element "
        "Event EventSource EventTarget File FileList FileReader FormData HTMLCanvasElement HTMLDocument "
        "HTMLElement HTMLFormElement HTMLImageElement HTMLInputElement Headers History Image "
        "IntersectionObserver KeyboardEvent Location MouseEvent MutationObserver Node NodeList Notification "
        "Option Range Request ResizeObserver Response Selection Storage Text TextDecoder TextEncoder URL "
        "URLSearchParams WebSocket Window Worker XMLHttpRequest XMLSerializer caches clipboard console crypto "
        "customElements document event frames history indexedDB localStorage location navigator parent "
        "performance screen self sessionStorage top window");
    return w;
}

const Words& JsMembers()
{
    // Bare names that are not tied to any object: a variable called status gets the member colour
    // just as window.status does. Only the full form of the rules uses this list, so event
    // attributes and the code inside templates do without it.
    static const Words w = Split(
        "abs acos addEventListener alert all anchors appendChild apply asin atan atan2 back bind blur body call "
        "ceil charAt charCodeAt checked childNodes className clearInterval clearTimeout click close closed "
        "concat confirm cookie cos createElement createTextNode decodeURI decodeURIComponent disabled domain "
        "elements encodeURI encodeURIComponent escape eval every exec exp filter firstChild floor focus forEach "
        "forms forward fromCharCode getAttribute getDate getDay getElementById getElementsByClassName "
        "getElementsByName getElementsByTagName getFullYear getHours getMilliseconds getMinutes getMonth "
        "getSeconds getTime getTimezoneOffset go hash height host hostname href images indexOf innerHTML "
        "innerText insertBefore isArray isFinite isNaN join keys lastChild lastIndexOf length links log map "
        "match max min moveTo nextSibling nodeName nodeType nodeValue onload open opener options parentNode "
        "parse parseFloat parseInt pathname pop port pow previousSibling prompt protocol push querySelector "
        "querySelectorAll random reduce referrer reload removeAttribute removeChild removeEventListener "
        "replace replaceChild reset resizeTo reverse round scrollTo search select selectedIndex setAttribute "
        "setDate setFullYear setHours setInterval setMinutes setMonth setSeconds setTime setTimeout shift "
        "sin slice some sort splice split sqrt src status stringify style submit substr substring tagName tan "
        "test title toFixed toLowerCase toString toUpperCase trim unescape unshift value valueOf width write "
        "writeln "
        "append assign cancelAnimationFrame catch classList cloneNode closest contains createEvent "
        "dataset defineProperty dispatchEvent entries fetch fill finally find findIndex flat flatMap freeze from "
        "getBoundingClientRect getComputedStyle getItem getOwnPropertyNames getPrototypeOf hasAttribute "
        "hasOwnProperty includes insertAdjacentHTML localeCompare matchAll matches padEnd padStart "
        "preventDefault queueMicrotask remove removeItem repeat replaceAll replaceWith requestAnimationFrame "
        "resolve reject setItem startsWith endsWith stopPropagation structuredClone target textContent then "
        "toggle toISOString toJSON trimEnd trimStart values");
    return w;
}

// JavaScript inside `r`. `closeQuote` names the quote that ends an event
// attribute, which then never opens a string of its own.
// `full` false gives the short form used in event attributes: keywords
// and objects only, so that the many event ranges stay small.
// `depth` bounds how often a template nests inside the code of another.
void FillJsRules(const Builder& b, TSynRange* r, char closeQuote, bool full, bool templates, int depth = 1)
{
    b.Range(r, "Комментарий", "/*", "*/", kComment);
    b.LineRange(r, "Строчный комментарий", "//", kComment);
    // Added inside a string range, this small range begins at a backslash in the last place of the
    // line. Without it a one-line string would stop at the line end even where the script carries
    // it on.
    auto continued = [&](TSynRange* s) {
        // A backslash at the end of the line carries the string on.
        b.LineRange(s, "Продолжение строки", std::string("\\") + '\0', kEscape);
    };
    // In onclick="go('x')" the double quote has to end the attribute, so no string may begin with
    // it there, while 'x' is still a string. A closeQuote of 0 matches neither quote and allows
    // both kinds.
    if (closeQuote != '"')
        continued(b.String(r, "Строка", "\"", "\\\\ \\\" \\n \\t \\r", true));
    if (closeQuote != '\'')
        continued(b.String(r, "Строка'", "'", "\\\\ \\' \\n \\t \\r", true));
    // Templates and regular expression patterns come together under this one flag, so code filled
    // without it reads a slash as a plain character.
    if (templates) {
        // Template strings span lines; ${...} inside is code again, which
        // may hold braces and templates of its own.
        TSynRange* tpl = b.String(r, "Шаблон", "`", "\\\\ \\` \\$", false);
        TSynRange* code = b.Range(tpl, "Выражение в шаблоне", "${", "}", kCode);
        // The recursion is bounded by `depth`. Starting from 1, the code inside a template gets
        // templates again with depth 0; the code inside those is filled with templates off, and
        // the recursion ends. A template in the code of a template is thus still coloured, and a
        // further one inside that is not.
        FillJsRules(b, code, 0, false, depth > 0, depth - 1);
        TSynRange* braces = code;
        // Two levels of braces, one inside the other, so that in ${f({a: {b: 1}})} the inner
        // closing braces end their own ranges and not the expression. The braces get the short
        // rules without templates, since each level is another full copy.
        for (int level = 0; level < 2; ++level) {
            braces = b.Range(braces, "Фигурные скобки", "{", "}", kCode);
            FillJsRules(b, braces, 0, false, false, 0);
        }
        // A slash begins a pattern where a term is expected, not after one.
        TSynRange* re = b.Range(r, "Регулярное выражение", "/", "/", kString);
        // Keeps a slash wrongly taken for a pattern from colouring more than the rest of its line.
        re->Rule.CloseOnEol = true;
        re->Rule.OpenSymbol.NotAfterTerm = true;
        b.Keys(re, "Escape", kEscape, Split("\\\\ \\/ \\["));
        // A slash inside a character class does not end the pattern: in /[/]/ the class range
        // holds the middle slash, and only the last one closes. The class also ends with the line,
        // as the pattern does.
        TSynRange* cls = b.Range(re, "Класс символов", "[", "]", kString);
        cls->Rule.CloseOnEol = true;
        b.Keys(cls, "Escape", kEscape, Split("\\\\ \\]"));
    }
    b.Keys(r, "Ключевые слова", kKeyword, JsKeywords());
    // This flag is what lets the slash in return /x/ begin a pattern although a word stands before
    // it.
    b.Keys(r, "Ключевые слова", kKeyword, JsOperatorKeywords())->Operators = true;
    b.Keys(r, "Объекты", kObject, JsObjects());
    if (full)
        b.Keys(r, "Методы и свойства", kBuiltin, JsMembers());
    JsNumbers(b, r, full);
}

// `full` is passed on twice, as the switch for the member list and as the one for templates and
// patterns. Event attributes call this with false and so lose all of these at once, together with
// the octal and binary numbers.
void FillJs(const Builder& b, TSynRange* r, const char closeQuote = 0, bool full = true)
{
    FillJsRules(b, r, closeQuote, full, full);
}

const Words& VbsStatements()
{
    // In small letters, which suits the case-blind schemes it is used in. The list has a second
    // use: FillVbs excludes these words from the function and constant lists, so a word added here
    // leaves those. The word rem is absent because it opens a comment range.
    static const Words w = Split(
        "and as byref byval call case class const default dim do each else elseif empty end eqv erase error "
        "execute exit explicit false for function get goto if imp in is let like loop me mod new next not "
        "nothing null on option or preserve private property public randomize redim resume select set step "
        "stop sub then to true until wend while with xor");
    return w;
}

const Words& AspObjects()
{
    // The first line holds the objects and the rest their members; all get the same look. Used for
    // server blocks in the page only, not for client-side VBScript or .vbs files.
    static const Words w = Split(
        "Application ObjectContext Request Response Server Session "
        "Abandon AddHeader AppendToLog BinaryRead BinaryWrite Buffer CacheControl Charset Clear ClientCertificate "
        "CodePage Contents ContentType Cookies CreateObject End Expires ExpiresAbsolute Flush Form HTMLEncode "
        "IsClientConnected LCID Lock MapPath PICS QueryString Redirect ScriptTimeout ServerVariables SessionID "
        "SetAbort SetComplete StaticObjects Status Timeout TotalBytes Transfer Unlock URLEncode Write");
    return w;
}

// The language's built-in functions and constants, whole.
QStringList VbsFunctions()
{
    // The capitals are for reading: Clean lowers these names when it merges them with the table,
    // and a name found in both places is kept once.
    return QString::fromLatin1(
               "Abs Array Asc AscB AscW Atn CBool CByte CCur CDate CDbl Chr ChrB ChrW CInt CLng Cos CreateObject "
               "CSng CStr Date DateAdd DateDiff DatePart DateSerial DateValue Day Escape Eval Exp Filter Fix "
               "FormatCurrency FormatDateTime FormatNumber FormatPercent GetLocale GetObject GetRef Hex Hour InputBox "
               "InStr InStrB InStrRev Int IsArray IsDate IsEmpty IsNull IsNumeric IsObject Join LBound LCase Left "
               "LeftB Len LenB LoadPicture Log LTrim Mid MidB Minute Month MonthName MsgBox Now Oct Replace RGB "
               "Right RightB Rnd Round RTrim ScriptEngine ScriptEngineBuildVersion ScriptEngineMajorVersion "
               "ScriptEngineMinorVersion Second SetLocale Sgn Sin Space Split Sqr StrComp StrReverse String Tan Time "
               "Timer TimeSerial TimeValue Trim TypeName UBound UCase Unescape VarType Weekday WeekdayName Year")
        .split(u' ');
}

QStringList VbsConstants()
{
    // These keep their spelling. FillVbs puts the table's names before them, so where both have a
    // constant the spelling of the table wins.
    return QString::fromLatin1(
               "vbCr vbCrLf vbFormFeed vbLf vbNewLine vbNullChar vbNullString vbTab vbVerticalTab vbTrue vbFalse "
               "vbUseDefault vbBinaryCompare vbTextCompare vbDatabaseCompare vbSunday vbMonday vbTuesday vbWednesday "
               "vbThursday vbFriday vbSaturday vbUseSystemDayOfWeek vbFirstJan1 vbFirstFourDays vbFirstFullWeek "
               "vbGeneralDate vbLongDate vbShortDate vbLongTime vbShortTime vbOKOnly vbOKCancel vbAbortRetryIgnore "
               "vbYesNoCancel vbYesNo vbRetryCancel vbCritical vbQuestion vbExclamation vbInformation "
               "vbDefaultButton1 vbDefaultButton2 vbDefaultButton3 vbDefaultButton4 vbApplicationModal "
               "vbSystemModal vbOK vbCancel vbAbort vbRetry vbIgnore vbYes vbNo vbEmpty vbNull vbInteger vbLong "
               "vbSingle vbDouble vbCurrency vbDate vbString vbObject vbError vbBoolean vbVariant vbDataObject "
               "vbDecimal vbByte vbArray vbBlack vbRed vbGreen vbYellow vbBlue vbMagenta vbCyan vbWhite "
               "vbObjectError")
        .split(u' ');
}

void FillVbs(const Builder& b, TSynRange* r, bool asp)
{
    b.LineRange(r, "Комментарий", "'", kComment);
    TSynRange* rem = b.LineRange(r, "Комментарий Rem", "rem", kComment);
    // Rem must stand as a word of its own, with both sides checked; otherwise the comment would
    // begin inside remove or theorem and swallow the rest of the line.
    rem->Rule.OpenSymbol.RightTermMode = 2;
    rem->Rule.OpenSymbol.LeftTermMode = 2;
    // No escapes, because VBScript writes a quote inside a string by doubling it. The text "a""b"
    // is read as two strings, "a" and "b", that touch; with the same colour on both it looks like
    // one.
    b.String(r, "Строка", "\"", nullptr, true);
    b.Keys(r, "Операторы", kKeyword, VbsStatements());
    b.Keys(r, "Функции", kBuiltin, Clean(TableNames("VBSTable") + VbsFunctions(), true, false, VbsStatements()));
    b.Keys(r, "Константы", kConstant, Clean(TableNames("VBSTypeTable") + VbsConstants(), false, false, VbsStatements()));
    if (asp)
        b.Keys(r, "Объекты ASP", kObject, AspObjects());
    VbsNumbers(b, r);
}

const Words& PhpKeywords()
{
    // Constructs that look like function calls, such as echo, isset and print, are treated as
    // keywords. FillPhp excludes the whole list from the function table and from the constants.
    static const Words w = Split(
        "abstract and array as break case catch class clone const continue declare default die do echo else "
        "elseif empty enddeclare endfor endforeach endif endswitch endwhile eval exit extends false final for "
        "foreach function global goto if implements include include_once instanceof interface isset list "
        "namespace new null or parent php print private protected public require require_once return self "
        "static switch throw true try unset use var while xor");
    return w;
}

void FillPhp(const Builder& b, TSynRange* r)
{
    b.Range(r, "Комментарий", "/*", "*/", kComment);
    // A one-line comment also ends at the end of the block.
    for (const char* open : {"//", "#"}) {
        TSynRange* c = b.Range(r, "Строчный комментарий", open, "?>", kComment);
        c->Rule.CloseOnEol = true;
        // The ?> has to end two ranges at once, the comment and the PHP block around it. Without
        // this flag the comment would use it up and the page after it would still be coloured as
        // code.
        c->Rule.AllowPredClose = true;
    }
    // PHP strings may span lines, so neither quote closes at the line end. Only this kind gets
    // variables; in single quotes a dollar is plain text.
    TSynRange* dq = b.String(r, "Строка", "\"", "\\\\ \\\" \\$ \\n \\t \\r", false);
    TSynRange* inner = b.TermRange(dq, "Переменная в строке", "$", kVariable);
    // With the dollar no longer a delimiter, $$name is one token and does not stop at the second
    // sign. The variable ranges for heredocs and for plain code are treated the same way.
    inner->Delimiters.reset('$');
    b.String(r, "Строка'", "'", "\\\\ \\'", false);
    // Heredoc and nowdoc: the label after <<< ends the text, which begins
    // on the next line; the closing label may be indented and followed by
    // the rest of the statement.
    for (const char* open : {"<<<", "<<<\"", "<<<'"}) {
        // The kind is told by the last character of the opening text: <<<' is a nowdoc, while <<<
        // and <<<" are heredocs. The closing text is left empty because the label, which is known
        // only when the source is read, takes its place.
        const bool nowdoc = std::string(open).back() == '\'';
        TSynRange* doc = b.Range(r, nowdoc ? "Nowdoc" : "Heredoc", open, std::string(), kString);
        doc->Rule.OpenTakes = TOpenTakes::Label;
        doc->Rule.StartOnNextLine = true;
        // The value 2 accepts an indented closing label; 1, which FillPerlQuotes uses for the
        // plain << form, wants it at the very start of the line.
        doc->Rule.CloseSymbol.StartLine = 2;
        // A nowdoc is literal text, so it gets neither escapes nor variables.
        if (!nowdoc) {
            b.Keys(doc, "Escape", kEscape, Split("\\\\ \\$"));
            TSynRange* v = b.TermRange(doc, "Переменная в строке", "$", kVariable);
            v->Delimiters.reset('$');
        }
    }
    TSynRange* var = b.TermRange(r, "Переменная", "$", kVariable);
    var->Delimiters.reset('$');
    b.Keys(r, "Ключевые слова", kKeyword, PhpKeywords());
    b.Keys(r, "Функции", kBuiltin, Clean(TableNames("PHPFunctionTable"), true, false, PhpKeywords()));
    // The hand-written names come first and are then excluded from the table's names, so that none
    // stands in the list twice. The two literal lists must be kept the same: a name added to the
    // first alone would appear twice if the table has it as well.
    b.Keys(r, "Константы", kConstant,
           Join({Split("__CLASS__ __DIR__ __FILE__ __FUNCTION__ __LINE__ __METHOD__ __NAMESPACE__ DIRECTORY_SEPARATOR "
                       "E_ALL E_ERROR E_NOTICE E_PARSE E_STRICT E_WARNING PHP_EOL PHP_INT_MAX PHP_OS PHP_VERSION"),
                 Clean(TableNames("PHPConstTable"), false, false,
                       Join({PhpKeywords(), Split("__CLASS__ __DIR__ __FILE__ __FUNCTION__ __LINE__ __METHOD__ "
                                                  "__NAMESPACE__ DIRECTORY_SEPARATOR E_ALL E_ERROR E_NOTICE E_PARSE "
                                                  "E_STRICT E_WARNING PHP_EOL PHP_INT_MAX PHP_OS PHP_VERSION")}))}));
    PhpNumbers(b, r);
}

// Reads the table again on every call, and CssValues calls it once more for its exclusions.
// Hyphens are allowed, or font-family and its like would be rejected.
Words CssProperties() { return Clean(TableNames("CSSTable"), true, true); }
Words CssValues()
{
    QStringList extra = QString::fromLatin1(
                            "aqua auto black blue fuchsia gray green important inherit lime maroon navy none olive "
                            "orange purple red silver teal transparent white yellow "
                            "absolute alternate backwards baseline block bold bolder both bottom break-word capitalize "
                            "center collapse column column-reverse contain content-box border-box cover currentColor "
                            "dashed dotted double ease ease-in ease-in-out ease-out ellipsis fixed flex flex-end "
                            "flex-start forwards grid groove hidden infinite initial inline inline-block inline-flex "
                            "inline-grid inset italic justify left lighter line-through linear list-item lowercase "
                            "middle monospace no-repeat normal nowrap oblique outset overline pointer pre pre-line "
                            "pre-wrap relative repeat repeat-x repeat-y ridge right row row-reverse sans-serif "
                            "scroll serif small-caps solid space-around space-between space-evenly static sticky "
                            "stretch sub super table table-cell table-row text-bottom text-top top underline unset "
                            "uppercase visible wrap wrap-reverse")
                            .split(u' ');
    // A word that is both a property and a value counts as a property. Lowering the case turns
    // currentColor into currentcolor, which still matches because the CSS and page schemes are
    // case-blind.
    return Clean(TableNames("CSSValTable") + extra, true, true, CssProperties());
}

// Declarations: property: value; ...
void FillCssDeclarations(const Builder& b, TSynRange* r, char closeQuote)
{
    // This has to come first. The ranges added below copy the delimiters, and with the hyphen
    // among them font-family would fall apart into two words and a sign.
    r->Delimiters = Without(r->Delimiters, "-");
    b.Range(r, "Комментарий", "/*", "*/", kComment);
    // As for scripts, the quote that ends a style attribute may not open a string inside it. In a
    // style sheet closeQuote is 0 and both kinds are known.
    if (closeQuote != '"')
        b.String(r, "Строка", "\"", "\\\\ \\\"", true);
    if (closeQuote != '\'')
        b.String(r, "Строка'", "'", "\\\\ \\'", true);
    // Runs from the # to the next delimiter, so #FFFFFF is one token with letters and digits
    // alike, and its digits are not picked out by the number rules.
    TSynRange* color = b.TermRange(r, "Цвет", "#", kNumber);
    color->Delimiters.reset('#');
    // An address may stand without quotes, so the whole bracket is one string; otherwise the parts
    // of images/bg.gif would be tested against the word lists. A missing bracket costs only the
    // rest of the line.
    TSynRange* url = b.Range(r, "Адрес", "url(", ")", kString);
    url->Rule.CloseOnEol = true;
    b.Keys(r, "Свойства", kCssProperty, CssProperties());
    b.Keys(r, "Значения", kCssValue, CssValues());
    b.UnitNumbers(r);
}

// A style sheet: selectors, at-rules and declaration blocks. The at-rules
// whose block holds rules rather than declarations nest a sheet of their
// own; the scheme keeps to these few and to one level, or its size would
// multiply with every copy of the declaration lists.
void FillCss(const Builder& b, TSynRange* r, int nesting = 1)
{
    r->Delimiters = Without(r->Delimiters, "-");
    b.Range(r, "Комментарий", "/*", "*/", kComment);
    if (nesting > 0) {
        for (const char* rule : {"@media", "@supports", "@keyframes", "@-webkit-keyframes"}) {
            // The range covers the rule from its name to its last brace. In "@media print { a {
            // color: red } }" the name opens it, print is coloured by the key list, the first
            // brace opens the nested sheet, and the inner braces belong to the declaration block.
            TSynRange* at = b.Range(r, "Правило @", rule, "}", kCssAtRule);
            b.Range(at, "Комментарий", "/*", "*/", kComment);
            b.Keys(at, "Значения", kCssValue, Split("all and not only or print screen speech"));
            TSynRange* sheet = b.Range(at, "Вложенные правила", "{", "}", kCode);
            // The nested sheet and the at-rule end at the same brace. The flag lets that one brace
            // close both; without it the rule would wait for another one and take in the sheet
            // after it.
            sheet->Rule.AllowPredClose = true;
            // With the default of 1 the nested sheet is filled with 0 and gets no such rules
            // itself. An @media inside it is then only a name, coloured by the general @ range
            // below.
            FillCss(b, sheet, nesting - 1);
        }
    }
    TSynRange* block = b.Range(r, "Объявления", "{", "}", kCode);
    FillCssDeclarations(b, block, 0);
    b.Range(r, "Адрес", "url(", ")", kString)->Rule.CloseOnEol = true;
    // The remaining at-rules, such as @import or @charset, colour their name alone; what follows
    // is read by the ordinary rules of the sheet.
    TSynRange* at = b.TermRange(r, "Правило @", "@", kCssAtRule);
    at->Delimiters.reset('@');
    for (const char* mark : {".", "#"}) {
        TSynRange* sel = b.TermRange(r, mark[0] == '.' ? "Класс" : "Идентификатор", mark, kCssClass);
        sel->Rule.OpenSymbol.LeftTermMode = 2;
        // Each mark is removed from its own range only. In .menu.active the second point does not
        // end the token, while in #menu.active the point does and a class begins there.
        sel->Delimiters.reset(static_cast<unsigned char>(mark[0]));
    }
    TSynRange* pseudo = b.TermRange(r, "Псевдокласс", ":", kCssPseudo);
    // Keeps ::before in one piece. The colon between a property and its value is not affected, as
    // the declaration block has its own rules and no range for pseudo-classes.
    pseudo->Delimiters.reset(':');
    b.String(r, "Строка", "\"", nullptr, true);
    b.Keys(r, "Теги", kCssSelector, Clean(TableNames("HTMLTagTable"), true, false));
}

Words HtmlTags()
{
    // The list serves twice, as the tag names of a page and as the words left out of the attribute
    // lists, so a name that is both is coloured as a tag. The WML names are joined in because one
    // scheme covers both kinds of page.
    return Clean(TableNames("HTMLTagTable") + TableNames("WMLTagTable") + QStringList{QStringLiteral("doctype")},
                 true, false);
}

// A value without quotes (class=note): from the "=" to a blank or the end
// of the tag. The "=" itself keeps the tag's colour.
void UnquotedValue(const Builder& b, TSynRange* tag)
{
    // The range opens with the = itself and gets a short delimiter set in place of the inherited
    // one. Slashes, points, hyphens and colons are not in it, so href=/docs/a-b.html stays one
    // value.
    TSynRange* v = b.TermRange(tag, "Значение", "=", kValue);
    // A percent sign ends it, so that width=50% shows its number.
    v->Delimiters = StrToCharSet("<>=\"'`%");
    b.Numbers(v);
    b.Keys(tag, "Тег", kTag, Words{"="});
}

// The inside of a tag: names, attributes, events with their script, values.
void FillTag(const Builder& b, TSynRange* tag)
{
    // The complete list of events. It is used at the end for the plain event names, including
    // those that have a script range, because a script range opens only on a name followed
    // directly by =" and nothing else.
    const Words events = Clean(TableNames("EventTable"), true, false);
    // Script inside the value of the events a page uses most; the rest are
    // coloured as event names with a plain value, to keep the scheme small.
    for (const auto& ev : Split("onblur onchange onclick ondblclick onerror onfocus onkeydown onkeypress onkeyup "
                                "onload onmousedown onmousemove onmouseout onmouseover onmouseup onreset onresize "
                                "onscroll onselect onsubmit onunload")) {
        // The name, the equals sign and the quote are one opening text. onclick='...' or a blank
        // before the = does not match, and falls back to the event name with a plain value.
        TSynRange* code = b.Range(tag, "Сценарий события", ev + "=\"", "\"", kCode);
        code->Rule.OpenSymbol.LeftTermMode = 2;
        // The double quote is passed on so that it closes the attribute, and the short form of the
        // rules is chosen to hold down the size of these copies.
        FillJs(b, code, '"', false);
    }
    for (const char q : {'"', '\''}) {
        const std::string quote(1, q);
        TSynRange* css = b.Range(tag, "Стиль элемента", "style=" + quote, quote, kCode);
        // Keeps the range from opening in the middle of a longer name that happens to end in
        // style.
        css->Rule.OpenSymbol.LeftTermMode = 2;
        FillCssDeclarations(b, css, q);
    }
    // Attribute values may run over several lines, so they end at their quote and not at the line
    // end.
    b.String(tag, "Значение", "\"", nullptr, false);
    b.String(tag, "Значение'", "'", nullptr, false);
    UnquotedValue(b, tag);
    b.Keys(tag, "Теги", kTagName, HtmlTags());
    // Attribute names allow hyphens (http-equiv), which tag names here do not. The tags are
    // excluded, so the two lists have no word in common.
    b.Keys(tag, "Атрибуты", kAttr, Clean(TableNames("AttributeTable") + QStringList{QStringLiteral("xmlns")}, true, true,
                                          HtmlTags()));
    b.Keys(tag, "События", kEvent, events);
    b.Numbers(tag);
}

} // namespace

namespace {

// Gives a scheme with its description, its sample and an empty root range. The case rule is set
// here because every range added later copies it from its parent; changing it after the tree is
// filled would leave the children as they were.
std::unique_ptr<TSynUniSyn> NewScheme(const char* name, const char* exts, bool caseSensitive,
                                      std::initializer_list<const char*> sample)
{
    auto h = std::make_unique<TSynUniSyn>();
    h->Info.Name = QString::fromUtf8(name);
    h->Info.Extensions = QString::fromUtf8(exts);
    h->Info.AuthorName = QStringLiteral("Zelkora");
    h->Info.Remark = QStringLiteral("Схема подсветки, поставляемая с программой");
    h->Info.Version = 1;
    h->Info.Revision = 0;
    h->Info.Date = 46000; // a fixed date, so the file does not change between builds
    h->Info.History = {QStringLiteral("Первая редакция")};
    // The sample text shows the language's main constructs. KeywordsThatMustBeStyled names words
    // that occur in these lines, so a change to a sample may need one there.
    for (const char* line : sample)
        h->Info.Sample << QString::fromUtf8(line);
    TSynRange& root = *h->RootRange;
    root.Name = QStringLiteral("Root");
    root.Attributes = Attr(kText, kWhite);
    root.SetCaseSensitive(caseSensitive);
    return h;
}

void FillSsi(const Builder& b, TSynRange* root)
{
    TSynRange* ssi = b.Range(root, "SSI", "<!--#", "-->", kSsi);
    const Words commands = Split("config echo elif else endif exec flastmod fsize if include printenv set");
    b.Keys(ssi, "Команды", kSsiCommand, commands);
    // The commands are left out, so a word that is both, if the table has one, keeps the colour of
    // a command.
    b.Keys(ssi, "Параметры", kAttr,
           Clean(TableNames("SSITable") + QStringList{QStringLiteral("expr"), QStringLiteral("encoding")}, true, false,
                 commands));
    b.String(ssi, "Значение", "\"", nullptr, false);
}

// The internal subset of a DOCTYPE, "[ <!ENTITY ...> ]", which holds ">"
// of its own.
void FillInternalSubset(const Builder& b, TSynRange* doctype)
{
    // While this range is open, a > inside the brackets cannot end the DOCTYPE. Each declaration
    // in it is a range with its own >, and the DOCTYPE goes on to the > after the closing bracket.
    TSynRange* subset = b.Range(doctype, "Внутреннее подмножество", "[", "]", kDoctype);
    b.Range(subset, "Комментарий", "<!--", "-->", kHtmlComment);
    TSynRange* decl = b.Range(subset, "Объявление", "<!", ">", kDoctype);
    b.String(decl, "Строка", "\"", nullptr, false);
    b.String(decl, "Строка'", "'", nullptr, false);
    b.String(subset, "Строка", "\"", nullptr, false);
}

// A script block of another type (a template, data) is no JavaScript: its
// type attribute, however it is written, leads the rest of the tag (names in
// the attribute colour, as in any tag) and a body of plain text, which the
// closing tag ends. The highlighter reads the value to tell the types apart.
void NotScriptTypes(const Builder& b, TSynRange* scriptTag)
{
    TSynRange* other = b.Range(scriptTag, "Тег данных", "type", "</script>", kAttr);
    // Both sides are checked, so that type has to be a whole word.
    other->Rule.OpenSymbol.LeftTermMode = 2;
    other->Rule.OpenSymbol.RightTermMode = 2;
    other->Rule.OpenTakes = TOpenTakes::ScriptType;
    // One closing tag has to end up to three ranges: the body, this rest of the tag, and the
    // script tag that holds them. The flag is therefore set here and again on the body.
    other->Rule.AllowPredClose = true;
    b.String(other, "Значение", "\"", nullptr, false);
    b.String(other, "Значение'", "'", nullptr, false);
    UnquotedValue(b, other);
    // Opened by the > that ends the tag. It has no children, so nothing in the template or data
    // gets a colour of its own.
    TSynRange* body = b.Range(other, "Данные сценария", ">", "</script>", kText);
    body->Rule.AllowPredClose = true;
    body->Rule.RawText = true;
}

// `full` is true for the HTML scheme and false for the PHP one. The short form leaves out
// server-side includes, ASP, VBScript, WML variables, and the script and style rules inside
// attributes; comments, PHP, JavaScript and CSS blocks are in both.
void FillHtmlPage(const Builder& b, TSynRange* root, bool full)
{
    b.Range(root, "Комментарий", "<!--", "-->", kHtmlComment);
    if (full)
        FillSsi(b, root);
    TSynRange* doctype = b.Range(root, "DOCTYPE", "<!", ">", kDoctype);
    b.String(doctype, "Строка", "\"", nullptr, false);
    FillInternalSubset(b, doctype);

    // A Builder of its own gives every node of the PHP block the tinted background, down to the
    // variables inside strings. A rule added to the block through `b` would show up as a white
    // patch.
    const Builder php{kPhpPaper};
    // A server block is code wherever it stands: in a tag, an attribute
    // value, a script's string; what held it goes on after its end.
    TSynRange* phpBlock = php.Range(root, "PHP", "<?", "?>", kCode);
    phpBlock->Rule.OpenInside = true;
    FillPhp(php, phpBlock);
    if (full) {
        const Builder asp{kAspPaper};
        TSynRange* aspBlock = asp.Range(root, "ASP", "<%", "%>", kCode);
        aspBlock->Rule.OpenInside = true;
        FillVbs(asp, aspBlock, true);
    }

    // <script> and <style>: the tag is coloured as a tag; its ">" opens the
    // code, whose closing tag closes both, wherever it stands in the code (a
    // browser reads the code as raw text up to it).
    TSynRange* lastTag = nullptr;
    // Builds two nested ranges: the tag from its opening text, and the code that begins at the >
    // of the tag. Both are given the same closing text, and AllowPredClose on the inner one lets
    // it end both. The code range is returned for filling, and the tag is left in lastTag.
    auto codeTag = [&](const char* name, const std::string& open, const char* close, const Words& attrs) {
        TSynRange* t = b.Range(root, name, open, close, kTagName);
        lastTag = t;
        b.Keys(t, "Атрибуты тега", kAttr, attrs);
        b.String(t, "Значение", "\"", nullptr, false);
        b.String(t, "Значение'", "'", nullptr, false);
        UnquotedValue(b, t);
        TSynRange* code = b.Range(t, name, ">", close, kCode);
        code->Rule.AllowPredClose = true;
        code->Rule.RawText = true;
        return code;
    };
    const Words scriptAttrs = Split("async charset crossorigin defer integrity language nomodule nonce runat src type");
    // Attributes any tag may have (id, class...) are attribute names here too.
    QStringList jsAttrs = TableNames("AttributeTable");
    for (const auto& a : scriptAttrs)
        jsAttrs << QString::fromStdString(a);
    TSynRange* js = codeTag("JavaScript", "<script", "</script>", Clean(jsAttrs, true, true, HtmlTags()));
    FillJs(b, js);
    // Must come before the next codeTag call, which overwrites lastTag. The rules for other types
    // belong in the tag, next to the code range, and not inside the JavaScript.
    NotScriptTypes(b, lastTag);
    if (full) {
        // Each opening text includes the attribute that names the language, so it applies only if
        // that attribute comes first and after a single blank. Capitals do not matter, as the page
        // is case-blind. Every spelling carries its own full copy of the VBScript rules.
        for (const char* open : {"<script language=\"vbscript\"", "<script language='vbscript'",
                                 "<script language=vbscript", "<script type=\"text/vbscript\""})
            FillVbs(b, codeTag("VBScript", open, "</script>", scriptAttrs), false);
    }
    FillCss(b, codeTag("CSS", "<style", "</style>", Split("media nonce scoped title type")));

    TSynRange* tag = b.Range(root, "Тег", "<", ">", kTag);
    if (full) {
        FillTag(b, tag);
    } else {
        // The same parts as FillTag without the event scripts, the style attribute and the event
        // names.
        b.String(tag, "Значение", "\"", nullptr, false);
        b.String(tag, "Значение'", "'", nullptr, false);
        UnquotedValue(b, tag);
        b.Keys(tag, "Теги", kTagName, HtmlTags());
        b.Keys(tag, "Атрибуты", kAttr, Clean(TableNames("AttributeTable"), true, true, HtmlTags()));
        b.Numbers(tag);
    }

    // "&name;" ends at its ";" or, when the ";" is missing, at the next
    // delimiter; the ";" itself is left to the page.
    TSynRange* entity = b.TermRange(root, "Сущность", "&", kEntity);
    // Without # among the delimiters a numeric entity such as &#160; stays in one piece; &nbsp;
    // would work either way.
    entity->Delimiters = Without(entity->Delimiters, "#");
    if (full)
        b.Range(root, "Переменная WML", "$(", ")", kVariable)->Rule.CloseOnEol = true;
}

std::unique_ptr<TSynUniSyn> Html()
{
    auto h = NewScheme("HTML(ASP/JS/VBS/WML/CSS/PHP)", "htm html shtml shtm asp wml", false,
                       {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">",
                        "<html>",
                        "<head>",
                        "  <title>Пример страницы</title>",
                        "  <meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">",
                        "  <style type=\"text/css\">",
                        "    body { font-family: Verdana, sans-serif; margin: 10px; color: #333333; }",
                        "    .note:hover { background-color: yellow; }",
                        "  </style>",
                        "  <script type=\"text/javascript\">",
                        "    // проверка формы перед отправкой",
                        "    function check(form) {",
                        "      if (form.name.value == \"\") { alert(\"Введите имя\"); return false; }",
                        "      return true;",
                        "    }",
                        "  </script>",
                        "</head>",
                        "<body bgcolor=\"#FFFFFF\" onload=\"window.status = 'Готово'; return true\">",
                        "<!-- меню сайта -->",
                        "<!--#include virtual=\"/menu.html\" -->",
                        "<p class=\"note\" style=\"font-size: 12px\">Цена: 100&nbsp;руб.</p>",
                        "<form action=\"send.php\" method=\"post\" onsubmit=\"return check(this)\">",
                        "  <input type=\"text\" name=\"name\" size=\"30\">",
                        "</form>",
                        "<?php echo date(\"d.m.Y\"); $count = 10; // счётчик ?>",
                        "<% Response.Write(\"Сегодня \" & Date()) %>",
                        "<script language=\"vbscript\">",
                        "  Dim msg: msg = \"Привет\"",
                        "  MsgBox msg",
                        "</script>",
                        "</body>",
                        "</html>"});
    // The page itself is built with the default white Builder; FillHtmlPage makes the tinted ones.
    // The root range is owned by the scheme, so the pointer passed on is valid for as long as `h`
    // lives.
    FillHtmlPage(Builder{}, h->RootRange.get(), true);
    return h;
}

std::unique_ptr<TSynUniSyn> Php()
{
    auto h = NewScheme("PHP", "php phtml phtm php3 php4 php5 inc", false,
                       {"<html>",
                        "<body>",
                        "<?php",
                        "/* Вывод списка файлов папки */",
                        "function ListFiles($dir, $mask = '*.txt')",
                        "{",
                        "    $files = glob($dir . '/' . $mask);",
                        "    if ($files === false) {",
                        "        return array();",
                        "    }",
                        "    foreach ($files as $i => $name) {",
                        "        echo \"<li>$name (\" . filesize($name) . \" байт)</li>\\n\";",
                        "    }",
                        "    return count($files); # всего файлов",
                        "}",
                        "class Counter { public $value = 0; }",
                        "$total = ListFiles(__DIR__);",
                        "?>",
                        "<p>Всего: <?= $total ?></p>",
                        "</body>",
                        "</html>"});
    // A PHP file is a page with blocks in it, so the root is HTML and PHP starts only at <?. Text
    // before the first block is coloured as markup.
    FillHtmlPage(Builder{}, h->RootRange.get(), false);
    return h;
}

std::unique_ptr<TSynUniSyn> Js()
{
    auto h = NewScheme("JavaScript", "js", true,
                       {"/* Часы в строке состояния */",
                        "var timer = null;",
                        "function showTime() {",
                        "  var now = new Date();",
                        "  var text = now.getHours() + ':' + now.getMinutes();",
                        "  document.getElementById(\"clock\").innerHTML = text;",
                        "  // обновлять раз в секунду",
                        "  timer = setTimeout(showTime, 1000);",
                        "}",
                        "if (typeof window != 'undefined') {",
                        "  window.onload = function () { showTime(); return true; };",
                        "}",
                        "for (var i = 0; i < 10; i++) { if (Math.random() > 0.5) break; }"});
    Builder b;
    // The whole file is code, so the rules go straight into the root, with the same function that
    // fills the script blocks of a page. Here the root is case-sensitive, and both 0x and 0X get a
    // range.
    FillJs(b, h->RootRange.get());
    return h;
}

std::unique_ptr<TSynUniSyn> Vbs()
{
    auto h = NewScheme("VBScript", "vbs", false,
                       {"' Показать список файлов папки",
                        "Option Explicit",
                        "Dim fso, folder, file, text",
                        "Set fso = CreateObject(\"Scripting.FileSystemObject\")",
                        "Set folder = fso.GetFolder(\"C:\\Temp\")",
                        "For Each file In folder.Files",
                        "  If LCase(Right(file.Name, 4)) = \".txt\" Then",
                        "    text = text & file.Name & vbCrLf",
                        "  End If",
                        "Next",
                        "Rem вывод результата",
                        "WScript.Echo text",
                        "Function Twice(n)",
                        "  Twice = n * 2",
                        "End Function"});
    Builder b;
    FillVbs(b, h->RootRange.get(), false);
    // Script host names are added for .vbs files only; VBScript in a page does not get them.
    b.Keys(h->RootRange.get(), "Объекты WSH", kObject,
           Split("Arguments Echo Environment Exec FileSystemObject Quit Run ScriptFullName ScriptName Shell Sleep "
                 "StdErr StdIn StdOut WScript WshShell"));
    return h;
}

std::unique_ptr<TSynUniSyn> Css()
{
    auto h = NewScheme("CSS", "css", false,
                       {"/* Основные стили сайта */",
                        "@import url(\"print.css\");",
                        "body {",
                        "  font-family: Verdana, Arial, sans-serif;",
                        "  font-size: 12px;",
                        "  background: #FFFFFF url(images/bg.gif) no-repeat;",
                        "  margin: 0 auto;",
                        "}",
                        "a:hover, .menu a.active { color: red; text-decoration: underline; }",
                        "#header h1 { border-bottom: 1px solid #CCC; padding: 0.5em 10%; }"});
    // The default nesting of 1 applies, as it does for the style blocks of a page.
    FillCss(Builder{}, h->RootRange.get());
    return h;
}

std::unique_ptr<TSynUniSyn> Xml()
{
    auto h = NewScheme("XML", "xml xsd xsl xslt dtd", true,
                       {"<?xml version=\"1.0\" encoding=\"windows-1251\"?>",
                        "<!DOCTYPE catalog SYSTEM \"catalog.dtd\">",
                        "<!-- каталог книг -->",
                        "<catalog xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">",
                        "  <book id=\"b1\" lang='ru'>",
                        "    <title>Язык разметки</title>",
                        "    <price currency=\"RUB\">250</price>",
                        "    <note><![CDATA[ <b>не разметка</b> ]]></note>",
                        "    <author>Иванов &amp; Петров</author>",
                        "  </book>",
                        "</catalog>"});
    Builder b;
    TSynRange* root = h->RootRange.get();
    // Names in XML may hold hyphens, colons, points and underscores. With these taken out of the
    // delimiters, xmlns:xsi is read as one attribute name.
    const TCharSet nameDelims = Without(root->Delimiters, "-:._");
    b.Range(root, "Комментарий", "<!--", "-->", kHtmlComment);
    // It has no children, so the tags and entities in a CDATA section stay plain text.
    b.Range(root, "CDATA", "<![CDATA[", "]]>", Look{Rgb(96, 96, 96)});
    for (const auto& [name, open, close, look] :
         {std::tuple{"Инструкция", "<?", "?>", kDoctype}, std::tuple{"DOCTYPE", "<!", ">", kDoctype},
          std::tuple{"Тег", "<", ">", kTag}}) {
        TSynRange* tag = b.Range(root, name, open, close, look);
        // Set before the strings and the attribute range are added, because those copy it.
        tag->Delimiters = nameDelims;
        b.String(tag, "Значение", "\"", nullptr, false);
        b.String(tag, "Значение'", "'", nullptr, false);
        // A blank inside a tag starts an attribute name, which ends at "=",
        // at the next blank or at the end of the tag.
        b.TermRange(tag, "Атрибут", " ", kAttr);
        // `open` is a character pointer, so it is turned into a string first; comparing it to the
        // literal directly would compare addresses.
        if (std::string(open) == "<!")
            FillInternalSubset(b, tag);
    }
    // "&name;" ends at its ";" or, when the ";" is missing, at the next
    // delimiter; the ";" itself is left to the page.
    TSynRange* entity = b.TermRange(root, "Сущность", "&", kEntity);
    entity->Delimiters = Without(entity->Delimiters, "#");
    return h;
}

std::unique_ptr<TSynUniSyn> Vrml()
{
    auto h = NewScheme("VRML", "wrl wrml vrl vrml x3d", true,
                       {"#VRML V2.0 utf8",
                        "# красный шар над площадкой",
                        "DEF Ball Transform {",
                        "  translation 0 1.5 0",
                        "  children [",
                        "    Shape {",
                        "      appearance Appearance { material Material { diffuseColor 1 0 0 } }",
                        "      geometry Sphere { radius 0.5 }",
                        "    }",
                        "  ]",
                        "}",
                        "DEF Clock TimeSensor { cycleInterval 4 loop TRUE }",
                        "ROUTE Clock.fraction_changed TO Mover.set_fraction",
                        "PROTO Lamp [ exposedField SFColor color 1 1 1 ] { PointLight { color IS color } }",
                        "Anchor { url \"next.wrl\" description \"Дальше\" }"});
    Builder b;
    TSynRange* root = h->RootRange.get();
    b.LineRange(root, "Комментарий", "#", kComment);
    b.String(root, "Строка", "\"", "\\\\ \\\"", false);
    // These also serve as the exclusion list for types, nodes and fields. Clean ignores case
    // there, so a field whose name differs from a keyword only in its capitals is dropped too.
    const Words keywords = Split("DEF EXTERNPROTO FALSE IS NULL PROTO ROUTE TO TRUE USE eventIn eventOut "
                                 "exposedField field");
    QStringList nodes, types;
    QStringList fields = QString::fromLatin1(
                             "appearance bboxCenter bboxSize center children color coord description diffuseColor "
                             "direction emissiveColor fieldOfView geometry headlight info intensity jump location "
                             "material normal on orientation position radius rotation scale size skyColor "
                             "specularColor texCoord texture textureTransform title translation transparency type "
                             "url")
                             .split(u' ');
    for (const QString& n : TableNames("VRMLTable")) {
        // Names of one letter are left out, so a lone letter is never coloured as a field or a
        // node.
        if (n.size() < 2)
            continue;
        // The test for SF and MF has to come before the one for a capital letter, since type names
        // begin with a capital as well: SFColor would otherwise be listed as a node. Among the
        // rest the first letter decides: Material is a node and material a field.
        if (n.startsWith(QLatin1String("SF")) || n.startsWith(QLatin1String("MF")))
            types << n;
        else if (n.at(0).isUpper())
            nodes << n;
        else
            fields << n;
    }
    b.Keys(root, "Ключевые слова", kKeyword, keywords);
    b.Keys(root, "Типы полей", kType, Clean(types, false, false, keywords));
    b.Keys(root, "Узлы", kObject, Clean(nodes, false, false, keywords));
    b.Keys(root, "Поля", kVrmlField, Clean(fields, false, false, keywords));
    VrmlNumbers(b, root);
    return h;
}

// Perl's quote-like operators, bare patterns and here-documents.
void FillPerlQuotes(const Builder& b, TSynRange* root)
{
    auto interpolate = [&](TSynRange* r) {
        for (const char* sigil : {"$", "@"}) {
            TSynRange* v = b.TermRange(r, "Переменная в строке", sigil, kVariable);
            v->Delimiters = Without(v->Delimiters, "$@");
        }
    };
    // The operator takes the character after it as its delimiter; a
    // bracket closes with its pair and nests. Substitution and
    // transliteration have two parts (s{a}{b}, s(a)[b], s/a/b/), and the
    // flags after the last delimiter belong to the operator.
    for (const char* op : {"m", "qr", "q", "qq", "qw", "qx", "s", "tr", "y"}) {
        const std::string o(op);
        // Selects the label only: q, qq, qw and qx are strings, while m, qr, s, tr and y are
        // patterns. All nine share one look and are built the same way.
        const bool quote = o[0] == 'q' && o != "qr";
        TSynRange* r = b.Range(root, quote ? "Строка q" : "Регулярное выражение", o, std::string(), kString);
        // The operator has to begin a word, or the last letters of a longer name would open a
        // quote.
        r->Rule.OpenSymbol.LeftTermMode = 2;
        r->Rule.OpenTakes = TOpenTakes::Delimiter;
        if (o == "s" || o == "tr" || o == "y")
            r->Rule.Parts = 2;
        b.Keys(r, "Escape", kEscape, Split("\\\\ \\n \\t"));
        // The single-quoted forms q and qw and the transliterations tr and y take their text
        // literally. The other five (m, qr, qq, qx and s) show variables inside.
        if (o != "q" && o != "qw" && o != "tr" && o != "y")
            interpolate(r);
    }
    // A bare /pattern/ where a term is expected: after an operator, a
    // bracket, a comma, a word such as if or split, at the start of a line;
    // after a term the slash divides. An /x pattern may span lines.
    TSynRange* re = b.Range(root, "Регулярное выражение", "/", "/", kString);
    re->Rule.OpenSymbol.NotAfterTerm = true;
    b.Keys(re, "Escape", kEscape, Split("\\\\ \\/"));
    interpolate(re);
    // Here-documents: the label after << ends the text, which begins on
    // the next line; <<~ lets the closing label be indented.
    for (const char* form : {"<<", "<<~"}) {
        // The kinds of quote that may stand before the label; the empty one is a bare label. A
        // blank before the quote is allowed for << but skipped for <<~, so the two loops make
        // eight ranges, not ten.
        for (const char* quote : {"", "\"", "'", " \"", " '"}) {
            if (*form && std::string(form) == "<<~" && *quote == ' ')
                continue;
            // The closing text is a string of one null character, built from a count because a
            // plain literal "\0" would give an empty string.
            TSynRange* r = b.Range(root, "Встроенный документ", std::string(form) + quote, std::string(1, '\0'), kString);
            r->Rule.OpenSymbol.LeftTermMode = 2;
            r->Rule.OpenTakes = TOpenTakes::Label;
            r->Rule.StartOnNextLine = true;
            r->Rule.CloseSymbol.StartLine = std::string(form) == "<<~" ? 2 : 1;
            // A label in single quotes means literal text. A bare label behaves like one in double
            // quotes and shows variables.
            if (std::string(quote).find('\'') == std::string::npos)
                interpolate(r);
        }
    }
}

std::unique_ptr<TSynUniSyn> Perl()
{
    auto h = NewScheme("Perl", "pl pm cgi perl", true,
                       {"#!/usr/bin/perl -w",
                        "# Подсчёт слов во входном потоке",
                        "use strict;",
                        "my %count;",
                        "while (my $line = <STDIN>) {",
                        "    chomp $line;",
                        "    foreach my $word (split /\\s+/, lc $line) {",
                        "        $count{$word}++ if length $word;",
                        "    }",
                        "}",
                        "my @words = sort { $count{$b} <=> $count{$a} } keys %count;",
                        "print \"$_: $count{$_}\\n\" for @words[0 .. 9];",
                        "sub usage { return 'usage: words.pl < file'; }",
                        "=pod",
                        "Описание программы.",
                        "=cut",
                        "__END__"});
    Builder b;
    TSynRange* root = h->RootRange.get();
    b.LineRange(root, "Комментарий", "#", kComment);
    TSynRange* pod = b.Range(root, "Документация POD", "=", "=cut", kPod);
    // Perl documentation begins with an = in the first column, as in =pod or =head1. Without this
    // condition every assignment would open the range and colour the program up to the next =cut.
    pod->Rule.OpenSymbol.StartLine = 1;
    pod->Rule.CloseSymbol.StartLine = 1;
    TSynRange* dq = b.String(root, "Строка", "\"", "\\\\ \\\" \\$ \\@ \\n \\t \\r", false);
    // The second string is created right here in the list, so the double-quoted string and the
    // command in backquotes go through the same loop and both show scalars and arrays.
    for (TSynRange* s : {dq, b.String(root, "Команда", "`", "\\\\ \\`", false)}) {
        for (const char* sigil : {"$", "@"}) {
            TSynRange* v = b.TermRange(s, "Переменная в строке", sigil, kVariable);
            v->Delimiters = Without(v->Delimiters, "$@");
        }
    }
    b.String(root, "Строка'", "'", "\\\\ \\'", false);
    FillPerlQuotes(b, root);
    for (const char* sigil : {"$", "@", "%"}) {
        TSynRange* v = b.TermRange(root, "Переменная", sigil, kVariable);
        // These marks stay inside a variable's name: $#words, @$list and $Foo::bar are each one
        // token. An opening brace still ends it, so in $count{$word} the key is a variable of its
        // own.
        v->Delimiters = Without(v->Delimiters, "$#@:");
    }
    const Words keywords = Split(
        "AUTOLOAD BEGIN CHECK DESTROY END INIT UNITCHECK __DATA__ __END__ __FILE__ __LINE__ __PACKAGE__ __SUB__ "
        "and cmp continue default do else elsif eq for foreach ge given goto gt if isa last le local lt my ne "
        "next no not or our package q qq qr qw qx redo require return state sub unless until use when while "
        "x xor");
    // After a keyword or a function Perl expects a term (split /,/, if
    // /x/), except after the few functions that take no argument.
    const Words nullary = Split("time times wait wantarray fork getppid getlogin break");
    // The flag makes a following slash begin a pattern. The functions without arguments are
    // excluded from the flagged table list and added below without the flag, so that in time / 60
    // the slash divides; a function added to that exclusion loses the flag with no other change.
    b.Keys(root, "Ключевые слова", kKeyword, keywords)->Operators = true;
    b.Keys(root, "Функции", kBuiltin, Clean(TableNames("PerlFuncTable"), false, false, Join({keywords, nullary})))
        ->Operators = true;
    b.Keys(root, "Функции", kBuiltin, nullary);
    // Punctuation variables, whose second character would otherwise open
    // a string or a pattern ($/, $', $"), and the defined-or operator.
    b.Keys(root, "Специальные переменные", kVariable,
           Split("$/ $\\ $, $; $! $@ $& $' $\" $` $+ $. $0 $< $> $( $) $[ $] $| $- $% $= $~ $^ $: $? $^W"));
    b.Keys(root, "Операторы", kCode, Split("// //="));
    b.Keys(root, "Дескрипторы", kObject, Split("ARGV ARGVOUT DATA STDERR STDIN STDOUT"));
    PerlNumbers(b, root);
    return h;
}

// The types a Java source names most: java.lang whole, and the common
// ones of java.util, java.io, java.nio, java.net, java.math, java.time,
// java.text, java.util.concurrent and java.util.function, java.sql, the
// AWT and Swing.
Words JavaTypes()
{
    // Names are case-sensitive here and keep their spelling. Timer is written twice, for java.util
    // and for Swing, and Clean keeps it once. Clean compares without case, so a type that differs
    // from a listed one only in its capitals would be dropped.
    return Clean(QString::fromLatin1(
        // java.lang
        "Appendable AutoCloseable Boolean Byte CharSequence Character Class ClassLoader ClassValue Cloneable "
        "Comparable Deprecated Double Enum Float FunctionalInterface InheritableThreadLocal Integer Iterable Long "
        "Math Module ModuleLayer Number Object Override Package Process ProcessBuilder ProcessHandle Readable "
        "Record Runnable Runtime SafeVarargs SecurityManager Short StackTraceElement StackWalker StrictMath String "
        "StringBuffer StringBuilder SuppressWarnings System Thread ThreadGroup ThreadLocal Throwable Void "
        "ArithmeticException ArrayIndexOutOfBoundsException ArrayStoreException ClassCastException "
        "ClassNotFoundException CloneNotSupportedException EnumConstantNotPresentException Exception "
        "IllegalAccessException IllegalArgumentException IllegalCallerException IllegalMonitorStateException "
        "IllegalStateException IllegalThreadStateException IndexOutOfBoundsException InstantiationException "
        "InterruptedException LayerInstantiationException NegativeArraySizeException NoSuchFieldException "
        "NoSuchMethodException NullPointerException NumberFormatException ReflectiveOperationException "
        "RuntimeException SecurityException StringIndexOutOfBoundsException TypeNotPresentException "
        "UnsupportedOperationException AbstractMethodError AssertionError BootstrapMethodError ClassCircularityError "
        "ClassFormatError Error ExceptionInInitializerError IllegalAccessError IncompatibleClassChangeError "
        "InstantiationError InternalError LinkageError NoClassDefFoundError NoSuchFieldError NoSuchMethodError "
        "OutOfMemoryError StackOverflowError ThreadDeath UnknownError UnsatisfiedLinkError "
        "UnsupportedClassVersionError VerifyError VirtualMachineError "
        // java.util
        "AbstractCollection AbstractList AbstractMap AbstractQueue AbstractSequentialList AbstractSet ArrayDeque "
        "ArrayList Arrays Base64 BitSet Calendar Collection Collections Comparator ConcurrentModificationException "
        "Currency Date Deque Dictionary DoubleSummaryStatistics EmptyStackException EnumMap EnumSet Enumeration "
        "EventListener EventObject Formatter GregorianCalendar HashMap HashSet Hashtable IdentityHashMap "
        "IntSummaryStatistics Iterator LinkedHashMap LinkedHashSet LinkedList List ListIterator Locale Map "
        "MissingResourceException NavigableMap NavigableSet NoSuchElementException Objects Observable Observer "
        "Optional OptionalDouble OptionalInt OptionalLong PriorityQueue Properties Queue Random RandomAccess "
        "ResourceBundle Scanner Set SortedMap SortedSet Spliterator SplittableRandom Stack StringJoiner "
        "StringTokenizer Timer TimerTask TimeZone TreeMap TreeSet UUID Vector WeakHashMap "
        // java.util.concurrent, java.util.function, java.util.stream, java.util.regex
        "AtomicBoolean AtomicInteger AtomicLong AtomicReference BlockingQueue Callable CompletableFuture "
        "ConcurrentHashMap ConcurrentLinkedQueue CopyOnWriteArrayList CountDownLatch CyclicBarrier "
        "ExecutionException Executor ExecutorService Executors Future LinkedBlockingQueue Lock ReentrantLock "
        "ReadWriteLock ScheduledExecutorService Semaphore ThreadPoolExecutor TimeUnit TimeoutException "
        "BiConsumer BiFunction BinaryOperator BooleanSupplier Consumer Function IntFunction IntPredicate "
        "Predicate Supplier ToIntFunction UnaryOperator Collector Collectors IntStream LongStream DoubleStream "
        "Stream Matcher Pattern PatternSyntaxException "
        // java.io, java.nio
        "BufferedInputStream BufferedOutputStream BufferedReader BufferedWriter ByteArrayInputStream "
        "ByteArrayOutputStream CharArrayReader CharArrayWriter Closeable DataInputStream DataOutputStream "
        "EOFException Externalizable File FileFilter FileInputStream FileNotFoundException FileOutputStream "
        "FileReader FileWriter FilenameFilter FilterInputStream FilterOutputStream Flushable IOException "
        "InputStream InputStreamReader InvalidClassException NotSerializableException ObjectInputStream "
        "ObjectOutputStream OutputStream OutputStreamWriter PrintStream PrintWriter PushbackReader "
        "RandomAccessFile Reader Serializable StringReader StringWriter UncheckedIOException "
        "UnsupportedEncodingException Writer ByteBuffer CharBuffer Charset StandardCharsets Files Path Paths "
        "StandardOpenOption "
        // java.net, java.math, java.text, java.time
        "HttpURLConnection InetAddress MalformedURLException ServerSocket Socket SocketException URI "
        "URISyntaxException URL URLConnection URLDecoder URLEncoder UnknownHostException BigDecimal BigInteger "
        "MathContext RoundingMode DateFormat DecimalFormat MessageFormat NumberFormat ParseException "
        "SimpleDateFormat Clock Duration Instant LocalDate LocalDateTime LocalTime Month OffsetDateTime Period "
        "ZoneId ZonedDateTime DateTimeFormatter ChronoUnit "
        // java.sql, java.lang.reflect
        "Blob CallableStatement Clob Connection DatabaseMetaData DriverManager PreparedStatement ResultSet "
        "ResultSetMetaData SQLException Statement Timestamp Types Array Constructor Field InvocationTargetException "
        "Method Modifier Proxy "
        // java.awt, javax.swing
        "ActionEvent ActionListener Applet BorderLayout Button Canvas Color Component Container Dimension Event "
        "FlowLayout Font Frame Graphics Graphics2D GridLayout Image Insets KeyEvent KeyListener Label Panel Point "
        "Rectangle Toolkit Window WindowAdapter WindowEvent MouseAdapter MouseEvent MouseListener BoxLayout "
        "ImageIcon JApplet JButton JCheckBox JComboBox JComponent JDialog JFileChooser JFrame JLabel JList JMenu "
        "JMenuBar JMenuItem JOptionPane JPanel JPasswordField JScrollPane JTabbedPane JTable JTextArea "
        "JTextField JTree SwingUtilities Timer UIManager")
                     .split(u' ', Qt::SkipEmptyParts),
                 false, false);
}

std::unique_ptr<TSynUniSyn> Java()
{
    auto h = NewScheme("Java", "java jav", true,
                       {"package ru.example.shop;",
                        "import java.util.*;",
                        "/**",
                        " * Корзина покупателя.",
                        " * @author Иванов",
                        " */",
                        "public class Cart implements Comparable<Cart> {",
                        "    private final List<String> items = new ArrayList<String>();",
                        "    private static int count = 0;",
                        "    @Override",
                        "    public int compareTo(Cart other) {",
                        "        return items.size() - other.items.size(); // по числу товаров",
                        "    }",
                        "    public void add(String item) throws IllegalArgumentException {",
                        "        if (item == null) throw new IllegalArgumentException(\"пусто\");",
                        "        items.add(item); count++;",
                        "        System.out.println(\"Добавлено: \" + item + '\\n');",
                        "    }",
                        "}"});
    Builder b;
    TSynRange* root = h->RootRange.get();
    TSynRange* doc = b.Range(root, "Документация", "/**", "*/", kDocComment);
    // The tags are whole words with their @ and are known only inside documentation comments; in
    // code the @ opens an annotation.
    b.Keys(doc, "Теги документации", kDocTag,
           Split("@author @deprecated @exception @link @param @return @see @serial @since @throws @version"));
    b.Range(root, "Комментарий", "/*", "*/", kComment);
    b.LineRange(root, "Строчный комментарий", "//", kComment);
    b.String(root, "Строка", "\"", "\\\\ \\\" \\' \\n \\t \\r \\b \\f \\0", true);
    // A text block spans lines up to its closing three quotes.
    b.String(root, "Текстовый блок", "\"\"\"", "\\\\ \\\" \\' \\n \\t \\r \\b \\f \\0 \\s", false);
    // A character literal is treated as a one-line string, whatever its length.
    b.String(root, "Символ", "'", "\\\\ \\\" \\' \\n \\t \\r \\b \\f \\0", true);
    TSynRange* ann = b.TermRange(root, "Аннотация", "@", kAnnotation);
    ann->Delimiters.reset('@');
    // Words that are reserved only in certain places, such as record, var, yield and permits, are
    // listed with the rest, so an identifier of that name takes the keyword colour too.
    b.Keys(root, "Ключевые слова", kKeyword,
           Split("abstract assert break case catch class const continue default do else enum extends final finally "
                 "for goto if implements import instanceof interface native new package permits private "
                 "protected public record return sealed static strictfp super switch synchronized this throw throws "
                 "transient try var volatile while yield"));
    // Primitive types and the three literals are kept out of the keyword list because each group
    // has a look of its own.
    b.Keys(root, "Простые типы", kType, Split("boolean byte char double float int long short void"));
    b.Keys(root, "Константы", kConstant, Split("false null true"));
    b.Keys(root, "Классы", kObject, JavaTypes());
    JavaNumbers(b, root);
    return h;
}

} // namespace

// The codes are used in three places that must agree: here, in the comparisons of BuildScheme and
// as the keys of KeywordsThatMustBeStyled. A new language needs an entry in all of them.
QStringList SchemeLanguages()
{
    return {QStringLiteral("HTML"), QStringLiteral("PERL"), QStringLiteral("JAVA"), QStringLiteral("VRML"),
            QStringLiteral("XML"),  QStringLiteral("CSS"),  QStringLiteral("JS"),   QStringLiteral("VBS"),
            QStringLiteral("PHP")};
}

// The code must match exactly, capitals included: "html" gives null. A known code gives a new
// scheme owned by the caller. That object is the one read back from bytes and not the tree the
// builders filled, so what a scheme carries has to survive saving and loading.
std::unique_ptr<TSynUniSyn> BuildScheme(const QString& lang)
{
    std::unique_ptr<TSynUniSyn> h;
    if (lang == QLatin1String("HTML")) h = Html();
    else if (lang == QLatin1String("PERL")) h = Perl();
    else if (lang == QLatin1String("JAVA")) h = Java();
    else if (lang == QLatin1String("VRML")) h = Vrml();
    else if (lang == QLatin1String("XML")) h = Xml();
    else if (lang == QLatin1String("CSS")) h = Css();
    else if (lang == QLatin1String("JS")) h = Js();
    else if (lang == QLatin1String("VBS")) h = Vbs();
    else if (lang == QLatin1String("PHP")) h = Php();
    else return nullptr;

    // The language's default fold block goes in as the designer puts it
    // into a freshly written file; reading that back fills the regions.
    QList<QByteArray> lines = h->SaveToBytes().split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The search ignores case and stops after the first hit, so the block goes in once, right
        // after the line with the opening scheme tag. If no line matches, nothing is inserted and
        // the bytes are loaded as they were saved.
        if (lines[i].toLower().contains("<scheme")) {
            const QStringList block = DefaultFoldingFor(lang);
            for (qsizetype j = 0; j < block.size(); ++j)
                lines.insert(i + 1 + j, block[j].toLatin1() + '\r');
            break;
        }
    }
    auto withBlock = std::make_unique<TSynUniSyn>();
    withBlock->LoadFromBytes(lines.join('\n'));
    return withBlock;
}

QByteArray BuildSchemeBytes(const QString& lang)
{
    // The scheme is serialised twice on the way, once inside BuildScheme before the fold block
    // goes in and once here with it. An unknown language gives an empty array.
    auto h = BuildScheme(lang);
    return h ? h->SaveToBytes() : QByteArray();
}

QStringList KeywordsThatMustBeStyled(const QString& lang)
{
    // Words taken from the sample text of each scheme, with the spelling used there. They cover
    // keywords, functions, attributes and values from several of the word lists, including ones
    // that come from the reference tables.
    static const QHash<QString, QString> words{
        {QStringLiteral("HTML"), QStringLiteral("html head title meta body font-family margin color function "
                                                "return alert input echo date Response Write Dim MsgBox "
                                                "bgcolor window virtual class nbsp")},
        {QStringLiteral("PHP"), QStringLiteral("function glob if return array foreach as echo filesize count class "
                                               "public __DIR__ html body")},
        {QStringLiteral("JS"), QStringLiteral("var function new Date getHours document getElementById innerHTML "
                                              "setTimeout if typeof window return for Math random break")},
        {QStringLiteral("VBS"), QStringLiteral("Option Explicit Dim Set CreateObject For Each In If LCase Right Then "
                                               "vbCrLf End Next WScript Echo Function")},
        {QStringLiteral("CSS"), QStringLiteral("import body font-family font-size background no-repeat margin "
                                               "auto hover color red text-decoration underline border-bottom solid "
                                               "padding h1")},
        {QStringLiteral("XML"), QStringLiteral("xml version encoding catalog book id lang title price currency "
                                               "amp")},
        {QStringLiteral("VRML"), QStringLiteral("DEF Transform translation children Shape appearance Appearance "
                                                "material Material diffuseColor geometry Sphere radius TimeSensor "
                                                "cycleInterval loop TRUE ROUTE TO PROTO exposedField SFColor "
                                                "PointLight IS Anchor url description")},
        {QStringLiteral("PERL"), QStringLiteral("use my while STDIN chomp foreach split lc if length keys sort print "
                                                "for sub return")},
        {QStringLiteral("JAVA"), QStringLiteral("package import public class implements Comparable private final "
                                                "List String new ArrayList static int Override return void throws "
                                                "IllegalArgumentException if null throw System")},
    };
    // For an unknown language value() returns an empty string, and skipping empty parts turns that
    // into an empty list instead of a list with one empty word.
    return words.value(lang).split(u' ', Qt::SkipEmptyParts);
}

} // namespace zkl::schemes
