/*
 * Answers questions about one word by scanning a reference table from its first row, so with
 * duplicate names the order of the rows decides. Lookups check ReferenceReady() before touching a
 * table and give the negative answer (false, -1 or the word itself) while it does not hold.
 * AttrValueList also lets events run between rows, so it repeats that check for each row.
 */
#include "reference/RefWordTests.h"

#include "reference/RefPump.h"
#include "reference/RefTables.h"

namespace zkl {

namespace {

template <typename Table>
const auto* FirstNamed(const Table& table, const QString& name)
{
    for (const auto& row : table)
        if (row.Name == name)
            return &row;
    // The cast gives null the same pointer type as &row; a deduced return type needs both returns
    // to agree.
    return static_cast<decltype(&table[0])>(nullptr);
}

} // namespace

int VrmlElemIndex(const QString& word)
{
    if (!ReferenceReady())
        return -1;
    const QString key = word.toLower();
    for (int i = 0; i < VRMLCount; ++i)
        if (VRMLTable[i].Name.toLower() == key)
            return i;
    return -1;
}

bool AttrHasValues(const QString& word)
{
    if (word.isEmpty() || !ReferenceReady())
        return false;
    // Only the first row of that name counts here, whereas AttrValueList goes on to later rows
    // when one has no values.
    const TAttributes* row = FirstNamed(AttributeTable, word.toLower());
    return row && row->Values.Count() > 0;
}

bool IsEventName(const QString& word)
{
    return !word.isEmpty() && ReferenceReady() && FirstNamed(EventTable, word.toLower());
}

bool IsJsObject(const QString& word)
{
    return !word.isEmpty() && ReferenceReady() && FirstNamed(JSTable, word.toLower());
}

bool IsCssProperty(const QString& word)
{
    return !word.isEmpty() && ReferenceReady() && FirstNamed(CSSTable, word.toLower());
}

bool IsHtmlTag(const QString& word)
{
    return !word.isEmpty() && ReferenceReady() && FirstNamed(HTMLTagTable, word.toUpper());
}

bool AttrNeedsNoValue(const QString& word)
{
    if (word.isEmpty() || !ReferenceReady())
        return false;
    const TAttributes* row = FirstNamed(AttributeTable, word);
    return row && row->NoValue;
}

QString JsMethodSyntax(const QString& word)
{
    QString result = word;
    const QString key = word.toLower();
    if (key.isEmpty() || !ReferenceReady())
        return result;
    for (const TJSMethods& row : JSMethodTable) {
        if (row.Name != key)
            continue;
        if (row.Syntax.isEmpty())
            return word;
        result = row.Syntax;
        // "Math.abs(Number)" has its dot at 4 and its parenthesis at 8, so "abs(Number)" is
        // returned. A dot inside the arguments comes after the parenthesis and does not separate
        // an object.
        const int dot = result.indexOf(QLatin1Char('.'));
        if (dot < 0)
            return result;
        const int paren = result.indexOf(QLatin1Char('('));
        if (paren >= 0 && paren < dot)
            continue; // a call form of another shape: a later row may serve
        return result.mid(dot + 1);
    }
    return result;
}

QString StripLeadingDashes(const QString& text)
{
    int n = 0;
    // Dashes further in stay: "--a-b" gives "a-b", and a text of dashes alone gives an empty one.
    while (n < text.size() && text[n] == QLatin1Char('-'))
        ++n;
    return text.mid(n);
}

QString NoValueNeededText() { return QStringLiteral("<значение не требуется>"); }

bool AttrValueList(const QString& name, QStringList* list)
{
    if (!list)
        return false;
    // Cleared before any test, so a false result never leaves old values behind.
    list->clear();
    if (name.isEmpty())
        return false;
    for (int i = 0; i < AttributeCount; ++i) {
        PumpRefEvents();
        // The tables may have been released by an event just handled.
        if (!ReferenceReady()) {
            list->clear();
            return false;
        }
        // The reference is taken after the event pass and the check, and no events run while it is
        // in use.
        const TAttributes& row = AttributeTable[i];
        if (row.Name != name)
            continue;
        if (row.NoValue) {
            *list = QStringList{NoValueNeededText()};
            return true;
        }
        if (row.Values.Count() == 0 || row.Values.HoldsFontNames())
            continue;
        *list = row.Values.Items();
        return true;
    }
    return false;
}

} // namespace zkl
