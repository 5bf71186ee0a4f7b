/*
 * Decides whether a typed character may open the completion list, and gathers the entries that
 * suit the place of the caret. Both functions combine what the context found with the matching
 * option, so a switched-off category neither opens the list nor adds items. The entries come from
 * the reference tables and, through the Query callback, from the user's own names; every entry is
 * a display text paired with an insert text. The numbered blocks run independently and in order,
 * so several can contribute, and their order is the order in the list.
 */
#include "assist/CompletionRule.h"

#include "core/Routines.h"

#include "reference/RefWordTests.h"
#include "reference/RefTables.h"

namespace zkl {

namespace {

bool Has(const QString& s) { return !s.isEmpty(); }

// Labels each name as an address or a file by its own text, and inserts the bare name. Adds
// nothing when no callback is set.
void AddAddresses(const TExplorerQueries& ex, TCompletionList& out)
{
    if (!ex.Query)
        return;
    QStringList names;
    ex.Query(3, QString(), &names, nullptr, nullptr);
    const QString addr = PrettyPrefix(QStringLiteral("$000DC8AC"), QStringLiteral("addr"));
    const QString file = PrettyPrefix(QStringLiteral("$002291AC"), QStringLiteral("file"));
    for (const QString& n : names)
        out.Add((IsUrlText(n) ? addr : file) + n, n);
}

} // namespace

// Each special character is tested only against the contexts it can begin something in; one
// matching context with its option on is enough.
bool CompletionShowRule(const TShowTrigger& t, const TCompletionContext& c, const TAppOptions& o)
{
    const QChar ch = t.Typed;
    if (ch == u' ') {
        if (t.Shift || t.Alt || t.Ctrl)
            return true; // no row for a space with a modifier: the list opens
        // After a bare space inside a tag the list opens if AttributesEvents is on; a space in
        // running text, with none of these contexts, keeps it closed.
        return (Has(c.Tag) && o.AttributesEvents) || (c.BracesOrStyle && (o.CSSProps || o.CSSVals))
            || (Has(c.VrmlNode) && o.VRML) || ((c.NewFlag || Has(c.PhpClass)) && o.UserClasses)
            || (c.IncludeFlag && o.UserFuncsVars);
    }
    if (ch == u'=')
        return Has(c.Attribute) && c.HasValues && o.AttrValues;
    // A quote opens attribute values just as "=" does, and also the file names of an include.
    if (ch == u'\'' || ch == u'"')
        return (Has(c.Attribute) && c.HasValues && o.AttrValues) || (c.IncludeFlag && o.UserFuncsVars);
    if (ch == u'{')
        return (c.BracesOrStyle && (o.CSSProps || o.CSSVals)) || (Has(c.VrmlNode) && o.VRML);
    if (ch == u':')
        return Has(c.CssProperty) && o.CSSVals;
    // Both characters share one test. A "-" before ">" is not checked here: the context has to
    // tell whether an object precedes.
    if (ch == u'.' || ch == u'>')
        return (Has(c.JsObject) && o.JSPropsMethods) || (Has(c.PhpClass) && o.UserClasses)
            || (c.ThisFlag && o.Consts);
    // Other characters, such as letters, and the null character of the shortcut open the list
    // without regard to the context.
    return true;
}

TCompletionList BuildContextCompletion(const TCompletionContext& c, const TAppOptions& o,
                                       const TExplorerQueries& ex, const TCompletionList& base)
{
    TCompletionList out;
    QStringList members;
    // 1: PHP magic methods after $this.
    if (c.ThisFlag && o.Consts) {
        const QString p = PrettyPrefix(QStringLiteral("$00E100E1"), QStringLiteral("method "));
        for (const char* m : {"__clone()", "__call()", "__get()", "__set()"})
            out.Add(p + QLatin1String(m), QLatin1String(m));
    }
    // 2: user classes after new / extends.
    if (c.NewFlag && o.UserClasses && ex.Query) {
        QStringList names, extras;
        ex.Query(1, QString(), &names, &extras, nullptr);
        const QString p = PrettyPrefix(QStringLiteral("$008A008A"), QStringLiteral("class"));
        for (int i = 0; i < names.size(); ++i) {
            // The callback may return fewer extras than names; a missing one counts as empty. A
            // non-empty extra is inserted in place of the name, while the name is still what is
            // shown.
            const QString extra = i < extras.size() ? extras[i] : QString();
            out.Add(p + names[i], extra.isEmpty() ? names[i] : extra);
        }
    }
    // 3: members of the PHP object's class.
    if (Has(c.PhpClass) && o.UserClasses && ex.Query) {
        QStringList names, extras;
        ex.Query(2, c.PhpClass, &names, &extras, &members);
        const QString var = PrettyPrefix(QStringLiteral("$00D9D900"), QStringLiteral("var"));
        for (int i = 0; i < names.size(); ++i) {
            // Here the extra works the other way round from the classes above: it is the syntax to
            // display, and the plain name is inserted.
            const QString extra = i < extras.size() ? extras[i] : QString();
            out.Add(extra.isEmpty() ? var + names[i] : FormatSyntaxItem(extra, QLatin1String(kUserFuncColour)),
                    names[i]);
        }
    }
    // 4 and 5: addresses and files (twice when both hold).
    static const QStringList addrAttrs = {QStringLiteral("href"), QStringLiteral("src"),
                                          QStringLiteral("action"), QStringLiteral("background")};
    // The comparison is case-sensitive, so the context has to supply the attribute in lower case:
    // "HREF" would not match.
    if (addrAttrs.contains(c.Attribute) && o.UserFuncsVars)
        AddAddresses(ex, out);
    if (c.IncludeFlag && o.UserFuncsVars)
        AddAddresses(ex, out);
    // 6: user variables and functions.
    if (o.UserFuncsVars && ex.Query) {
        QStringList names, extras;
        ex.Query(4, QString(), &names, &extras, &members);
        // Kept apart so that their order can depend on the context. Names "a" and "f", with a
        // syntax for "f" only, are listed as f, a in an event and as a, f elsewhere.
        TCompletionList vars, funcs;
        const QString var = PrettyPrefix(QStringLiteral("$00D9D900"), QStringLiteral("var"));
        for (int i = 0; i < names.size(); ++i) {
            const QString extra = i < extras.size() ? extras[i] : QString();
            if (extra.isEmpty())
                vars.Add(var + names[i], names[i]);
            else
                funcs.Add(FormatSyntaxItem(extra, QLatin1String(kUserFuncColour)), names[i]);
        }
        const TCompletionList& first = c.IsEvent ? funcs : vars;
        const TCompletionList& second = c.IsEvent ? vars : funcs;
        // Items and Inserts are joined in the same order; an entry's two texts are linked by
        // nothing but their shared index.
        out.Items << first.Items << second.Items;
        out.Inserts << first.Inserts << second.Inserts;
    }
    // 7: values of the attribute.
    if (Has(c.Attribute) && o.AttrValues) {
        const QString p = PrettyPrefix(QStringLiteral("$0000B3B3"), QStringLiteral("value "));
        // The first row with exactly this name supplies the values, and the search ends there.
        for (const TAttributes& r : AttributeTable)
            if (r.Name == c.Attribute) {
                for (const QString& v : r.Values)
                    out.Add(p + v, v);
                break;
            }
    }
    // 8: attributes and events of the tag.
    if (Has(c.Tag) && o.AttributesEvents) {
        // The table is compared with the name in capitals, so "table" finds "TABLE".
        const QString upper = c.Tag.toUpper();
        const QString ap = PrettyPrefix(QStringLiteral("$000080FF"), QStringLiteral("attr "));
        const QString ep = PrettyPrefix(QStringLiteral("$0000C400"), QStringLiteral("event "));
        for (const THTMLTags& r : HTMLTagTable)
            if (r.Name == upper) {
                // An attribute that takes no value is inserted bare, any other with "=" after it.
                for (const QString& a : r.Attributes)
                    out.Add(ap + a, AttrNeedsNoValue(a) ? a : a + u'=');
                for (const QString& e : r.Events)
                    out.Add(ep + e, e + u'=');
                break;
            }
    }
    // 9: fields of the VRML node. The first row of a node's name may be a
    // field of another node ("Color", "Point"): take the first node row.
    if (c.BracesOrStyle && Has(c.VrmlNode) && o.VRML) {
        for (const TVRML& r : VRMLTable) {
            // Only the table's name is lowered, so VrmlNode has to arrive in lower case.
            if (!IsVrmlNodeRow(r) || r.Name.toLower() != c.VrmlNode)
                continue;
            // A list whose first field is empty counts as having no fields.
            if (r.Fields.Count() > 0 && !r.Fields[0].isEmpty())
                for (const QString& f : r.Fields) {
                    // The node lists its fields by name only; type and syntax are in the field's
                    // own row.
                    const int k = VrmlElemIndex(f);
                    if (k < 0)
                        continue; // a field without a row of its own offers nothing
                    const TVRML& fr = VRMLTable[k];
                    // A parenthesis in the syntax marks a call. Name "f" with syntax "f(x)"
                    // inserts "f()", but a name that already has a parenthesis is inserted
                    // unchanged.
                    const bool call = fr.Syntax.contains(u'(');
                    out.Add(call ? FormatSyntaxItem(fr.Syntax, QLatin1String(kVrmlColour))
                                 : PrettyPrefix(QLatin1String(kVrmlColour), fr.VrmlType) + fr.Name,
                            call && !fr.Name.contains(u'(') ? fr.Name + QStringLiteral("()") : fr.Name);
                }
            break;
        }
    }
    // 10: values of the CSS property.
    if (c.BracesOrStyle && Has(c.CssProperty) && o.CSSVals) {
        const QString p = PrettyPrefix(QStringLiteral("$0000C1C1"), QStringLiteral("css value "));
        for (const TCSS& r : CSSTable)
            if (r.Name == c.CssProperty) {
                for (const QString& v : r.Values)
                    out.Add(p + v, v);
                break;
            }
    }
    // 11: every CSS property.
    if (c.BracesOrStyle && o.CSSProps) {
        // Added even when block 10 has found values, which then stand above the properties.
        const QString p = PrettyPrefix(QStringLiteral("$000C4ED6"), QStringLiteral("css "));
        for (const TCSS& r : CSSTable)
            out.Add(p + r.Name, r.Name);
    }
    // 12: members of the JavaScript object.
    if (Has(c.JsObject) && o.JSPropsMethods) {
        for (const TJS& r : JSTable)
            if (r.Name == c.JsObject) {
                const QString pp = PrettyPrefix(QStringLiteral("$000099FF"), QStringLiteral("property "));
                const QString ep = PrettyPrefix(QStringLiteral("$0000D500"), QStringLiteral("event "));
                for (const QString& n : r.Properties)
                    out.Add(pp + n, n);
                // Methods are inserted with "()", while properties and events go in as bare names;
                // unlike the HTML events above, these events get no "=".
                for (const QString& n : r.Methods)
                    out.Add(FormatSyntaxItem(QStringLiteral("method ") + JsMethodSyntax(n), QLatin1String(kJsMethodColour)),
                            n + QStringLiteral("()"));
                for (const QString& n : r.Events)
                    out.Add(ep + n, n);
                break;
            }
    }
    // The static list goes last, so the contextual entries come first. Nothing removes duplicates:
    // a name in both parts is listed twice.
    out.Items << base.Items;
    out.Inserts << base.Inserts;
    return out;
}

} // namespace zkl
