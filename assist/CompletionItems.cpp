/*
 * Builds the completion entries from the reference tables and reads their display markup back. An
 * entry pairs a marked-up display text with the plain text to insert. The parser splits the markup
 * into runs for drawing, carrying colour, weight and column from one run to the next. The leading
 * colour of an entry also serves as data, since it leads back to the table whose syntax gives the
 * parameter hint. The list of hint functions is built separately, under the same option switches.
 */
#include "assist/CompletionItems.h"

#include "platform/Colors.h"
#include "reference/RefTables.h"

namespace zkl {

namespace {

// Holds no blank, bracket or equals sign, so the helpers below can still search for these
// characters after it has been put into a text.
const QString kNameColumn = QStringLiteral("\\column{}\\style{+B}\\color{clBlack}");
const QString kBoldOff = QStringLiteral("\\style{-B}");

QString Color(const QString& colour) { return QStringLiteral("\\color{") + colour + u'}'; }

// Inserts `what` directly after the first `at` (nothing when there is none).
QString InsertAfterFirst(const QString& text, QChar at, const QString& what)
{
    const qsizetype i = text.indexOf(at);
    if (i < 0)
        return text;
    QString s = text;
    s.insert(i + 1, what);
    return s;
}

QString InsertBeforeFirst(const QString& text, QChar at, const QString& what)
{
    const qsizetype i = text.indexOf(at);
    if (i < 0)
        return text;
    QString s = text;
    s.insert(i, what);
    return s;
}

} // namespace

QColor PrettyColor(const QString& text)
{
    // A sentinel colour has no fixed RGB value, so it is answered like an unreadable name, with an
    // invalid colour that stands for the default.
    const std::optional<TColor> c = StringToColor(text);
    if (!c || IsSentinelColor(*c))
        return QColor();
    return ColorToQColor(*c);
}

QList<TPrettySegment> ParsePrettyText(const QString& text)
{
    QList<TPrettySegment> out;
    TPrettySegment cur;
    // Closes the current run before a command changes its look. Only the text is cleared; colour,
    // weight and column stay in force for what follows. Empty runs are dropped, so several
    // commands in a row yield no segments of their own.
    auto flush = [&] {
        if (!cur.Text.isEmpty())
            out.append(cur);
        cur.Text.clear();
    };
    static const QString colorCmd = QStringLiteral("\\color{");
    static const QString columnCmd = QStringLiteral("\\column{}");
    static const QString boldOn = QStringLiteral("\\style{+B}");
    static const QString boldOff = QStringLiteral("\\style{-B}");
    static const QString boldToggle = QStringLiteral("\\style{~B}");
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (text[i] == u'\\') {
            const QStringView rest = QStringView(text).mid(i);
            if (rest.startsWith(colorCmd)) {
                const qsizetype close = text.indexOf(u'}', i + colorCmd.size());
                // Without a closing brace nothing is consumed here: control falls through to the
                // end of the loop, which takes the backslash as ordinary text, and the characters
                // after it follow one by one.
                if (close >= 0) {
                    const QString name = text.mid(i + colorCmd.size(), close - i - colorCmd.size());
                    flush();
                    cur.Color = PrettyColor(name);
                    i = close + 1;
                    continue;
                }
            } else if (rest.startsWith(columnCmd)) {
                flush();
                ++cur.Column;
                i += columnCmd.size();
                continue;
            } else if (rest.startsWith(boldOn) || rest.startsWith(boldOff) || rest.startsWith(boldToggle)) {
                flush();
                // The sign is the character after the seven of "\style{". The three style commands
                // have the same length, so one size serves to skip any of them.
                const QChar op = text[i + 7];
                cur.Bold = op == u'+' ? true : op == u'-' ? false : !cur.Bold;
                i += boldOn.size();
                continue;
            }
        }
        cur.Text.append(text[i]);
        ++i;
    }
    flush();
    return out;
}

QString PrettyPlainText(const QString& text)
{
    // The columns are joined with nothing between them; a gap appears only if the category word
    // ends in a blank, as in "html <b>".
    QString s;
    for (const TPrettySegment& seg : ParsePrettyText(text))
        s += seg.Text;
    return s;
}

QString PrettyPrefix(const QString& colour, const QString& word)
{
    return Color(colour) + word + kNameColumn;
}

QString FormatSyntaxItem(const QString& syntax, const QString& colour)
{
    // For "int strlen(string s)" the column break goes in after "int ", so "strlen" starts the
    // bold second column, and bold ends before the bracket. A syntax without a blank gets no
    // second column.
    QString s = InsertAfterFirst(syntax, u' ', kNameColumn);
    s = InsertBeforeFirst(s, u'(', kBoldOff);
    return Color(colour) + s;
}

TCompletionList BuildStaticCompletionList(const TAppOptions& options, bool javaScript)
{
    // Works on a copy, so the caller's switches stay as they are. The order of the blocks below is
    // the order of the entries in the list.
    TAppOptions o = options;
    if (javaScript)
        o.PHPFuncs = o.PHPConsts = o.PHPVars = o.PHP_CO = o.PHPDirectives = false;
    TCompletionList l;
    if (o.HTMLTags) {
        const QString p = PrettyPrefix(QStringLiteral("$000000DF"), QStringLiteral("html "));
        for (const THTMLTags& r : HTMLTagTable) {
            const QString n = r.Name.toLower();
            // A tag that needs closing is inserted as a pair such as "<b></b>", which lets the
            // insertion fix-up place the caret in the middle. One without a closing tag is
            // inserted as "<br>".
            l.Add(p + u'<' + n + u'>',
                  r.NoCloseTag ? u'<' + n + u'>' : u'<' + n + QStringLiteral("></") + n + u'>');
        }
    }
    if (o.WMLTags) {
        const QString p = PrettyPrefix(QStringLiteral("$00000082"), QStringLiteral("wml "));
        for (const TWMLTags& r : WMLTagTable)
            l.Add(p + u'<' + r.Name + u'>',
                  r.NoCloseTag ? u'<' + r.Name + QStringLiteral("/>")
                               : u'<' + r.Name + QStringLiteral("></") + r.Name + u'>');
    }
    if (o.PHPFuncs)
        for (const TPHPFunctions& r : PHPFunctionTable)
            l.Add(FormatSyntaxItem(r.Syntax, QLatin1String(kPhpFuncColour)), r.Name + QStringLiteral("()"));
    if (o.PHPConsts) {
        const QString p = PrettyPrefix(QStringLiteral("$0000C1C1"), QStringLiteral("const"));
        for (const TPHPConsts& r : PHPConstTable)
            l.Add(p + r.Name, r.Name);
    }
    if (o.PHPVars)
        for (const TPHPVars& r : PHPVarTable) {
            // The dollar sign goes in after the column break, so it is drawn bold as part of the
            // name.
            QString s = InsertAfterFirst(r.Syntax, u' ', kNameColumn + u'$');
            if (!s.isEmpty())
                s.prepend(Color(QStringLiteral("$00D9D900")));
            l.Add(s, u'$' + r.Name);
        }
    if (o.PHP_CO) {
        const QString p = PrettyPrefix(QStringLiteral("$000DC8AC"), QStringLiteral("compile "));
        // The prefix holds no equals sign, so the first one found belongs to the option, and what
        // follows the option's name is drawn plain.
        for (const TCompileOptions& r : CompileOptionTable)
            l.Add(InsertBeforeFirst(p + r.Syntax, u'=', kBoldOff), QStringLiteral("--") + r.Name);
    }
    if (o.PHPDirectives) {
        const QString p = PrettyPrefix(QStringLiteral("$00C08000"), QStringLiteral("directive "));
        // Here the bold ends in the syntax before the prefix is joined on, because the blank in
        // "directive " would otherwise be found first.
        for (const TDirectives& r : DirectiveTable)
            l.Add(p + InsertBeforeFirst(r.Syntax, u' ', kBoldOff), r.Name);
    }
    if (o.ASP) {
        const QString p = PrettyPrefix(QStringLiteral("$00A67000"), QStringLiteral("asp "));
        for (const TASP& r : ASPTable)
            l.Add(p + r.Name, r.Name);
    }
    if (o.SSI) {
        const QString p = PrettyPrefix(QStringLiteral("$00FF8080"), QStringLiteral("ssi "));
        for (const TSSI& r : SSITable)
            l.Add(p + r.Name, r.Name);
    }
    if (o.JSObjects) {
        const QString p = PrettyPrefix(QStringLiteral("$007200AE"), QStringLiteral("js object"));
        for (const TJS& r : JSTable)
            l.Add(p + r.Name, r.Name);
    }
    if (o.PerlFuncs)
        for (const TPerlFuncs& r : PerlFuncTable) {
            // Works from the inside out. For "chop LIST" bold first ends after "chop "; then the
            // first blank of the whole text is the one after "perl", and the name column starts
            // there. The other order would break at the wrong blank.
            QString s = QStringLiteral("perl ") + InsertAfterFirst(r.Syntax, u' ', kBoldOff);
            s = InsertAfterFirst(s, u' ', kNameColumn);
            l.Add(Color(QLatin1String(kPerlFuncColour)) + s, r.Name + QStringLiteral("()"));
        }
    if (o.PerlVars) {
        const QString p = PrettyPrefix(QStringLiteral("$00CACA00"), QStringLiteral("var "));
        for (const TPerlVars& r : PerlVarTable)
            l.Add(p + u'$' + r.Name, u'$' + r.Name);
    }
    if (o.Perl_KW) {
        const QString p = PrettyPrefix(QStringLiteral("$002291AC"), QStringLiteral("keyword "));
        for (const TPerlKeywords& r : PerlKeywordTable)
            l.Add(p + r.Name, r.Name);
    }
    if (o.Perl_API)
        for (const TPerlAPI& r : PerlAPITable)
            l.Add(FormatSyntaxItem(r.Syntax, QLatin1String(kPerlApiColour)),
                  r.Syntax.startsWith(QStringLiteral("var")) ? r.Name : r.Name + QStringLiteral("()"));
    if (o.VBSTypes) {
        const QString p = PrettyPrefix(QStringLiteral("$008A008A"), QStringLiteral("vbs type"));
        for (const TVBSTypes& r : VBSTypeTable)
            l.Add(p + r.Name, r.Name);
    }
    if (o.VBSFuncs)
        for (const TVBS& r : VBSTable)
            l.Add(FormatSyntaxItem(r.Syntax, QLatin1String(kVbsFuncColour)), r.Name + QStringLiteral("()"));
    if (o.Curl)
        for (const TCurl& r : CurlTable)
            l.Add(Color(QStringLiteral("$000CAF97")) + QStringLiteral("curl")
                      + InsertBeforeFirst(kNameColumn + r.Syntax, u' ', kBoldOff),
                  r.Name);
    if (o.VRML)
        for (const TVRML& r : VRMLTable)
            if (IsVrmlNodeRow(r))
                l.Add(Color(QLatin1String(kVrmlColour)) + r.VrmlType + kNameColumn + r.Name, r.Name);
    return l;
}

// Compares just the first colour, the one at the very start of the item, character for character.
// An item starting with "\color{$00FF8000}" gives PHP; the black set later for the name plays no
// part. Changing how an item starts therefore changes where its hint is looked up.
THintTable HintTableOfItem(const QString& item)
{
    static const QString open = QStringLiteral("\\color{");
    if (!item.startsWith(open))
        return THintTable::None;
    const qsizetype end = item.indexOf(u'}', open.size());
    if (end < 0)
        return THintTable::None;
    const QStringView colour = QStringView(item).mid(open.size(), end - open.size());
    static const std::pair<const char*, THintTable> kTables[] = {
        {kPhpFuncColour, THintTable::PHP},   {kPerlFuncColour, THintTable::Perl},
        {kPerlApiColour, THintTable::PerlAPI}, {kVbsFuncColour, THintTable::VBS},
        {kJsMethodColour, THintTable::JS},   {kUserFuncColour, THintTable::User},
        {kVrmlColour, THintTable::VRML},
    };
    for (const auto& [c, t] : kTables)
        if (colour == QLatin1String(c))
            return t;
    return THintTable::None;
}

// Names are appended table by table, so one found in two enabled tables appears twice. The Perl
// API names are put in lower case; the others keep the spelling of their table.
QStringList BuildParamHintFunctionList(const TAppOptions& o)
{
    QStringList l;
    if (o.VRML)
        for (const TVRML& r : VRMLTable)
            if (r.Syntax.contains(u'('))
                l.append(r.Name);
    if (o.Perl_API)
        for (const TPerlAPI& r : PerlAPITable)
            if (!r.Syntax.startsWith(QStringLiteral("var")))
                l.append(r.Name.toLower());
    if (o.VBSFuncs)
        for (const TVBS& r : VBSTable)
            l.append(r.Name);
    if (o.JSPropsMethods)
        for (const TJSMethods& r : JSMethodTable)
            l.append(r.Name);
    if (o.PerlFuncs)
        for (const TPerlFuncs& r : PerlFuncTable)
            l.append(r.Name);
    if (o.PHPFuncs)
        for (const TPHPFunctions& r : PHPFunctionTable)
            l.append(r.Name);
    return l;
}

// "<" and "$" start the delay but are missing here, so they stay part of the typed word and can
// match inserts such as "<b>" or a variable with its dollar sign.
QString CompletionEndOfTokenChars() { return QStringLiteral("()[]{}>='\":;,. "); }
QString CompletionTriggerChars() { return QStringLiteral("{<>$='\":. "); }
QString ParamHintTriggerChars() { return QStringLiteral("("); }

} // namespace zkl
