#pragma once
// Small questions about one word, each answered from one reference table:
// is it a known tag, event, JavaScript object or CSS property, does an
// attribute take values, what is a JavaScript method's call form, where does
// a VRML element stand, which values does an attribute offer. Completion
// and the reference tree ask them; none changes a table.
//
// Where a test converts the word, it converts only the word: a stored name
// that differs from the converted word in case never matches.
#include <QString>
#include <QStringList>

namespace zkl {

// Index of the first VRML row whose name equals the word, both lower-cased;
// -1 when none does.
int VrmlElemIndex(const QString& word);
// The first attribute row named like the lower-cased word has values.
bool AttrHasValues(const QString& word);
bool IsEventName(const QString& word);   // lower-cased
bool IsJsObject(const QString& word);    // lower-cased
bool IsCssProperty(const QString& word); // lower-cased
bool IsHtmlTag(const QString& word);     // upper-cased
// The NoValue flag of the first attribute row with exactly this name.
bool AttrNeedsNoValue(const QString& word);
// The call form to offer for a JavaScript method, without its object
// ("abs" gives "abs(Number)"); the word itself when there is none.
QString JsMethodSyntax(const QString& word);
// The text without its leading run of "-" ("--proxy-user" gives "proxy-user").
QString StripLeadingDashes(const QString& text);

// The single value line of an attribute that takes no value.
QString NoValueNeededText();

// Fills `list` with the values the reference tree shows under the attribute
// named exactly `name`: "<значение не требуется>" for an attribute without
// value, else the values of the first such row that has any, passing over
// rows that list the installed fonts. False (and an empty list) when there
// are none. Lets pending events run while it scans.
bool AttrValueList(const QString& name, QStringList* list);

} // namespace zkl
