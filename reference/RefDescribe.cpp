/*
 * Turns a word and a numeric reference kind into a title, description, caption and colour for
 * display. DescribeRefItem finds the kind's row in kKinds, whose compare rule Lookup then uses to
 * pick a row from that kind's reference table and compose the text. A decorated word such as
 * "name()" or "<tag>" is reduced by NormalizeRefName before it is matched. The scan runs pending
 * events between rows, so the reference tables can disappear in mid-search, and the search then
 * ends as not found. Composed text mixes "\r" and "\r\n" line ends, which RefDisplayText folds
 * into "\n".
 */
#include "reference/RefDescribe.h"

#include "platform/Colors.h"
#include "reference/RefPump.h"
#include "reference/RefWordTests.h"

namespace zkl {

namespace {

// Upper and Lower both ignore case. ExactNoDashes keeps case significant and applies
// StripLeadingDashes to the row names, but not to the searched word.
enum class Compare { Upper, Lower, ExactNoDashes };

struct KindInfo {
    int kind;
    const char* caption; // UTF-8
    const char* color;
    Compare compare;
};

// A kind needs a row here to be accepted at all and a case in Lookup to be found; without the case
// it keeps its caption and colour but has no description. DescribedKinds builds its own list, so a
// new kind must be added there too. The numbers 25 to 35 have no row and count as unknown kinds.
const KindInfo kKinds[] = {
    {1, "HTML тег", "$000000DF", Compare::Upper},
    {2, "Событие", "$0000C400", Compare::Lower},
    {3, "Атрибут", "$000080FF", Compare::Lower},
    {4, "Значение атрибута", "$0000B3B3", Compare::Lower},
    {5, "PHP функция", "$00FF8000", Compare::Lower},
    {6, "PHP переменная", "$00D9D900", Compare::Upper},
    {7, "PHP опция компилятора", "$000DC8AC", Compare::Lower},
    {8, "PHP директива", "$00C08000", Compare::Lower},
    {9, "JS объект", "$007200AE", Compare::Lower},
    {10, "JS свойство", "$000099FF", Compare::Lower},
    {11, "JS метод", "$00E100E1", Compare::Lower},
    {12, "JS событие", "$0000D500", Compare::Lower},
    {13, "VBS тип данных", "$008A008A", Compare::Lower},
    {14, "VBS функция", "$00C600C6", Compare::Lower},
    {15, "CSS свойство", "$000C4ED6", Compare::Lower},
    {16, "CSS значение", "$0000C1C1", Compare::Lower},
    {17, "Perl функция", "$00FF0080", Compare::Lower},
    {18, "Perl переменная", "$00CACA00", Compare::Upper},
    {19, "Perl API", "$00F510B7", Compare::Lower},
    {20, "Perl ключевое слово", "$002291AC", Compare::Upper},
    {21, "ASP", "$00A67000", Compare::Lower},
    {22, "SSI", "$00FF8080", Compare::Lower},
    {23, "Curl опция", "$000CAF97", Compare::ExactNoDashes},
    {24, "VRML элемент", "$007300E6", Compare::Lower},
    {36, "WML тег", "$00000082", Compare::Lower},
    {37, "const", "$0000C1C1", Compare::Lower},
};

// Returns a pointer into the static table, valid for the whole run, or nullptr for an unknown
// kind. The callers here use that nullptr as their test for an unknown kind.
const KindInfo* FindKind(int kind)
{
    for (const KindInfo& k : kKinds)
        if (k.kind == kind)
            return &k;
    return nullptr;
}

// The composed parts are separated by a bare carriage return, while RefListText ends its items
// with "\r\n". Display code has to fold both, as RefDisplayText does.
const QString CR = QStringLiteral("\r");

QString Key(const QString& s, Compare c)
{
    switch (c) {
    case Compare::Upper:
        return s.toUpper();
    case Compare::Lower:
        return s.toLower();
    case Compare::ExactNoDashes:
        return StripLeadingDashes(s);
    }
    return s;
}

QString WithParens(const QString& s) { return s + QStringLiteral("()"); }
// A row named "BR" gets the title "<br>". NormalizeRefName takes the brackets off again when such
// a title is looked up.
QString Bracketed(const QString& s) { return QLatin1Char('<') + s.toLower() + QLatin1Char('>'); }

// Leaves one blank line between the two parts: syntax "f(x)" and the single item "a" give
// "f(x)\r\ra\r\n". The separators are added even when the syntax is empty.
QString SyntaxThenList(const QString& syntax, const TRefStrings& list)
{
    return syntax + CR + CR + RefListText(list);
}

// An empty value list leaves the text as it was, so no heading stands without entries.
QString WithValues(QString text, const TRefStrings& values)
{
    if (values.Count() > 0)
        text += CR + CR + QStringLiteral("Возможные значения: ") + CR + RefListText(values);
    return text;
}

const QString kNoCloseTag = QStringLiteral("Закрывающий тег не нужен!");

// Scans a table for the first row whose name matches; events run before
// each row. Returns the row index or -1 (also when the tables go away).
template <typename Table>
int ScanTable(const Table& table, const QString& word, Compare c)
{
    // The word is converted once, the row names at each step. Under ExactNoDashes the word is
    // taken as given, so one that still has its dashes does not match a stripped row name; the
    // NormalizeRefName pass in DescribeRefItem handles that.
    const QString key = c == Compare::ExactNoDashes ? word : Key(word, c);
    for (int i = 0; i < int(table.size()); ++i) {
        PumpRefEvents();
        // The events just run may have taken the tables away, so this check must stay between the
        // pump and the access to table[i].
        if (!ReferenceReady())
            return -1;
        if (Key(table[i].Name, c) == key)
            return i;
    }
    return -1;
}

// Finds the row and fills title and description; false when none matches.
bool Lookup(const QString& word, int kind, Compare c, TRefDescription& out)
{
    // Also covers the second attempt from DescribeRefItem, when the tables went away during the
    // first.
    if (!ReferenceReady())
        return false;
    int i = -1;
    switch (kind) {
    case rikHTMLTag:
        if ((i = ScanTable(HTMLTagTable, word, c)) < 0)
            return false;
        {
            // The reference into the table is held only while the text is composed. Pumping events
            // in here could leave it dangling.
            const THTMLTags& r = HTMLTagTable[i];
            out.Title = Bracketed(r.Name);
            out.Description = RefListText(r.Description);
            // The list already ends in "\r\n", so the extra CR puts a blank line before the note.
            if (r.NoCloseTag)
                out.Description += CR + kNoCloseTag;
        }
        return true;
    case rikEvent:
    // Both event kinds read the same table and differ in caption, colour and whether
    // DescribeRefItem reports the hit.
    case rikJSEvent:
        if ((i = ScanTable(EventTable, word, c)) < 0)
            return false;
        out.Title = EventTable[i].Name;
        out.Description = EventTable[i].Description;
        return true;
    case rikAttribute:
        if ((i = ScanTable(AttributeTable, word, c)) < 0)
            return false;
        {
            const TAttributes& r = AttributeTable[i];
            out.Title = r.Name;
            out.Description = r.Description;
            if (r.NoValue)
                out.Description += CR + CR + QStringLiteral("Значение атрибуту задавать не нужно!");
            out.Description = WithValues(out.Description, r.Values);
        }
        return true;
    case rikAttrValue:
        if ((i = ScanTable(AttrValueTable, word, c)) < 0)
            return false;
        out.Title = AttrValueTable[i].Name;
        out.Description = AttrValueTable[i].Description;
        return true;
    case rikPHPFunction:
        if ((i = ScanTable(PHPFunctionTable, word, c)) < 0)
            return false;
        out.Title = WithParens(PHPFunctionTable[i].Name);
        out.Description = SyntaxThenList(PHPFunctionTable[i].Syntax, PHPFunctionTable[i].Description);
        return true;
    case rikPHPVar:
        if ((i = ScanTable(PHPVarTable, word, c)) < 0)
            return false;
        out.Title = QLatin1Char('$') + PHPVarTable[i].Name;
        out.Description = SyntaxThenList(PHPVarTable[i].Syntax, PHPVarTable[i].Description);
        return true;
    case rikPHPCompileOption:
        if ((i = ScanTable(CompileOptionTable, word, c)) < 0)
            return false;
        out.Title = QStringLiteral("--") + CompileOptionTable[i].Name;
        out.Description = SyntaxThenList(CompileOptionTable[i].Syntax, CompileOptionTable[i].Description);
        return true;
    case rikPHPDirective:
        if ((i = ScanTable(DirectiveTable, word, c)) < 0)
            return false;
        out.Title = DirectiveTable[i].Name;
        out.Description = SyntaxThenList(DirectiveTable[i].Syntax, DirectiveTable[i].Description);
        return true;
    case rikJSObject:
        if ((i = ScanTable(JSTable, word, c)) < 0)
            return false;
        out.Title = JSTable[i].Name;
        out.Description = JSTable[i].Description;
        return true;
    case rikJSProperty:
        if ((i = ScanTable(JSPropTable, word, c)) < 0)
            return false;
        out.Title = JSPropTable[i].Name;
        out.Description = JSPropTable[i].Description;
        return true;
    case rikJSMethod:
        if ((i = ScanTable(JSMethodTable, word, c)) < 0)
            return false;
        out.Title = WithParens(JSMethodTable[i].Name);
        out.Description = JSMethodTable[i].Syntax + CR + CR + JSMethodTable[i].Description;
        return true;
    case rikVBSType:
        if ((i = ScanTable(VBSTypeTable, word, c)) < 0)
            return false;
        out.Title = VBSTypeTable[i].Name;
        out.Description = VBSTypeTable[i].Description;
        return true;
    case rikVBSFunction:
        if ((i = ScanTable(VBSTable, word, c)) < 0)
            return false;
        out.Title = WithParens(VBSTable[i].Name);
        out.Description = SyntaxThenList(VBSTable[i].Syntax, VBSTable[i].Description);
        return true;
    case rikCSSProperty:
        if ((i = ScanTable(CSSTable, word, c)) < 0)
            return false;
        out.Title = CSSTable[i].Name;
        out.Description = WithValues(CSSTable[i].Description, CSSTable[i].Values);
        return true;
    case rikCSSValue:
        if ((i = ScanTable(CSSValTable, word, c)) < 0)
            return false;
        out.Title = CSSValTable[i].Name;
        out.Description = CSSValTable[i].Description;
        return true;
    case rikPerlFunction:
        if ((i = ScanTable(PerlFuncTable, word, c)) < 0)
            return false;
        out.Title = WithParens(PerlFuncTable[i].Name);
        out.Description = SyntaxThenList(PerlFuncTable[i].Syntax, PerlFuncTable[i].Description);
        return true;
    case rikPerlVar:
        if ((i = ScanTable(PerlVarTable, word, c)) < 0)
            return false;
        out.Title = QLatin1Char('$') + PerlVarTable[i].Name;
        out.Description = RefListText(PerlVarTable[i].Description);
        return true;
    case rikPerlAPI:
        if ((i = ScanTable(PerlAPITable, word, c)) < 0)
            return false;
        {
            const TPerlAPI& r = PerlAPITable[i];
            // Entries whose syntax has no "(" are not shown as calls, so their title stays the
            // bare name.
            out.Title = r.Syntax.contains(QLatin1Char('(')) ? WithParens(r.Name) : r.Name;
            out.Description = SyntaxThenList(r.Syntax, r.Description);
        }
        return true;
    case rikPerlKeyword:
        if ((i = ScanTable(PerlKeywordTable, word, c)) < 0)
            return false;
        out.Title = PerlKeywordTable[i].Name;
        out.Description = RefListText(PerlKeywordTable[i].Description);
        return true;
    case rikASP:
        if ((i = ScanTable(ASPTable, word, c)) < 0)
            return false;
        out.Title = ASPTable[i].Name;
        out.Description = ASPTable[i].Description;
        return true;
    case rikSSI:
        if ((i = ScanTable(SSITable, word, c)) < 0)
            return false;
        out.Title = SSITable[i].Name;
        out.Description = SSITable[i].Description;
        return true;
    case rikCurlOption:
        if ((i = ScanTable(CurlTable, word, c)) < 0)
            return false;
        out.Title = CurlTable[i].Name;
        out.Description = CurlTable[i].Syntax + CR + CR + CurlTable[i].Description;
        return true;
    case rikVRMLElement:
        if ((i = ScanTable(VRMLTable, word, c)) < 0)
            return false;
        {
            const TVRML& r = VRMLTable[i];
            out.Title = r.Name;
            out.Description = RefListText(r.Description);
            // The syntax is optional here. SyntaxThenList would put two empty lines at the top
            // when it is missing.
            if (!r.Syntax.isEmpty())
                out.Description = r.Syntax + CR + CR + out.Description;
            if (r.Fields.Count() > 0)
                out.Description += CR + QStringLiteral("Поля: ") + CR + RefListText(r.Fields);
        }
        return true;
    case rikWMLTag:
        if ((i = ScanTable(WMLTagTable, word, c)) < 0)
            return false;
        {
            const TWMLTags& r = WMLTagTable[i];
            out.Title = Bracketed(r.Name);
            out.Description = RefListText(r.Syntax) + CR + RefListText(r.Description);
            if (r.NoCloseTag)
                out.Description += CR + kNoCloseTag;
        }
        return true;
    case rikPHPConst:
        if ((i = ScanTable(PHPConstTable, word, c)) < 0)
            return false;
        out.Title = PHPConstTable[i].Name;
        out.Description = PHPConstTable[i].Description;
        return true;
    default:
        return false;
    }
}

} // namespace

// Takes off one kind of decoration, the first that fits, so the order of the tests matters: "$f()"
// becomes "$f", not "f". The word is cut to 100 characters first, so a closing mark beyond that is
// not seen. An empty word comes back empty.
QString NormalizeRefName(const QString& word)
{
    QString s = word.left(100);
    if (s.isEmpty())
        return s;
    if (s.endsWith(QStringLiteral("()")))
        s.chop(2);
    else if (s.startsWith(QLatin1Char('$')))
        s.remove(0, 1);
    else if (s.startsWith(QStringLiteral("--")))
        s.remove(0, 2);
    else if (s.startsWith(QLatin1Char('-')))
        s.remove(0, 1);
    else if (s.startsWith(QLatin1Char('<'))) {
        const int open = s.indexOf(QLatin1Char('<'));
        const int close = s.indexOf(QLatin1Char('>'));
        // Text after the first ">" is dropped: "<b>text" gives "b", and "<>" gives an empty
        // string. Without a ">" the "<" stays.
        if (open >= 0 && close >= 0)
            s = close > open ? s.mid(open + 1, close - open - 1) : QString();
        // For the self-closing form: "<br/>" has become "br/" and now becomes "br".
        if (s.endsWith(QLatin1Char('/')))
            s.chop(1);
    } else if (s.endsWith(QLatin1Char('=')))
        s.chop(1);
    return s;
}

// Pending events may run during the call, so the caller must expect other code to have run before
// it returns. An unknown kind gives a result without caption or colour; a known kind whose word is
// not found still has both.
TRefDescription DescribeRefItem(const QString& word, int kind, const TDescriptionHitSink& addToMenu,
                                TRefLookup lookup)
{
    TRefDescription out;
    const KindInfo* info = FindKind(kind);
    if (!info)
        return out;
    out.Caption = QString::fromUtf8(info->caption);
    out.Color = RefKindColor(kind);
    bool found = false;
    // A title is tried as it stands first, since a name may itself begin with "-" or end with "=",
    // which normalizing would remove. Decorated titles such as "strlen()" normally match in the
    // second attempt.
    if (lookup == TRefLookup::Title)
        found = Lookup(word.left(100), kind, info->compare, out);
    if (!found)
        found = Lookup(NormalizeRefName(word), kind, info->compare, out);
    if (!found) {
        out.Title.clear();
        out.Description.clear();
        return out;
    }
    out.Found = true;
    // The sink may be empty. It gets the composed title, not the word that was searched. JS event
    // hits are left out; the same table also serves the plain event kind.
    if (addToMenu && kind != rikJSEvent)
        addToMenu(out.Title, out.Caption, kind);
    return out;
}

QString RefKindCaption(int kind)
{
    const KindInfo* info = FindKind(kind);
    return info ? QString::fromUtf8(info->caption) : QString();
}

QString RefKindColorText(int kind)
{
    const KindInfo* info = FindKind(kind);
    return info ? QString::fromLatin1(info->color) : QString();
}

// Gives an invalid QColor both for an unknown kind and for colour text that StringToColor does not
// accept.
QColor RefKindColor(int kind)
{
    const KindInfo* info = FindKind(kind);
    if (!info)
        return {};
    const std::optional<TColor> c = StringToColor(QString::fromLatin1(info->color));
    return c ? ColorToQColor(*c) : QColor();
}

bool IsRefItemKind(int kind) { return FindKind(kind) != nullptr; }

const QList<int>& DescribedKinds()
{
    // Built on the first call and kept, so the returned reference stays valid. The order is 1 to
    // 24, then WML tags, then PHP constants.
    static const QList<int> kinds = [] {
        QList<int> k;
        for (int i = 1; i <= 24; ++i)
            k << i;
        k << rikWMLTag << rikPHPConst;
        return k;
    }();
    return kinds;
}

QString RefDisplayText(const QString& raw)
{
    QString s = raw;
    // The pairs must go first. Replacing single "\r" first would turn "a\r\nb" into "a\n\nb", with
    // a blank line that was not there.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

// The last item is ended too: "a" and "b" give "a\r\nb\r\n". An empty list gives an empty string,
// not a lone line end.
QString RefListText(const TRefStrings& list)
{
    if (list.Count() == 0)
        return {};
    return list.Items().join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

} // namespace zkl
