#pragma once
// The one lookup of the built-in reference: what a word names as an item of
// a given kind, with the kind's caption and colour, the item's title and its
// assembled description.
#include <QColor>
#include <QString>
#include <functional>

#include "reference/RefTables.h"

namespace zkl {

struct TRefDescription {
    QString Caption;     // the kind's caption; empty for a kind that is none
    QString Title;       // empty when nothing was found
    QString Description; // raw: list lines end with CR LF, parts are joined by CR
    QColor Color;        // the kind's colour; invalid for a kind that is none
    bool Found = false;  // a row matched (its description may still be empty)
};

// How the word is keyed. A word the user picked in a document loses its one
// decoration first ("strlen()" is looked up as "strlen"). A title that the
// reference itself produced (a tree node, an entry of the list of matches)
// is looked up as it is first and stripped only when that finds nothing, so
// the titles "$&", "-1" and "length()" find their own rows.
enum class TRefLookup { Word, Title };

// Told of every hit of a lookup that lists its hits (the description panel's
// list of matches); kind 12 is never told, since kind 2 reports the same row.
using TDescriptionHitSink = std::function<void(const QString& title, const QString& caption, int kind)>;

TRefDescription DescribeRefItem(const QString& word, int kind,
                                const TDescriptionHitSink& addToMenu = {},
                                TRefLookup lookup = TRefLookup::Word);

// The word cut to 100 characters and stripped of its one decoration.
QString NormalizeRefName(const QString& word);

// The kind's caption and colour text ("$000000DF"); empty for no kind.
QString RefKindCaption(int kind);
QString RefKindColorText(int kind);
QColor RefKindColor(int kind);
bool IsRefItemKind(int kind);
// The kinds the description panel asks, in its order: 1 .. 24, 36, 37.
const QList<int>& DescribedKinds();

// A description as a text widget shows it: CR LF and lone CR become one
// line break each.
QString RefDisplayText(const QString& raw);

// The text of a string list as descriptions use it: each line followed by
// CR LF, empty for an empty list.
QString RefListText(const TRefStrings& list);

} // namespace zkl
