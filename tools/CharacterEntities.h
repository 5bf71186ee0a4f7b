#pragma once
// The special characters: 132 HTML character entities with a Russian
// description, and the list item text their window shows.
//
// An item's text is glyph, TAB, description, TAB, entity. The glyph is a
// byte of Windows-1251 (a blank for the rows that show none), so the list
// shows what that code page shows, odd glyphs included.
#include <QChar>
#include <QList>
#include <QString>

namespace zkl {

struct TSymbols {
    QString Name;        // Russian description
    QString Entity;      // "&name;"
    unsigned char Glyph; // Windows-1251 byte; 32 for none
};

inline constexpr int kSymbolCount = 132;

// The rows in their fixed order.
const QList<TSymbols>& SymbolTable();

// The glyph as the list shows it (decoded as Windows-1251).
QChar SymbolGlyph(const TSymbols& symbol);
// Glyph + TAB + Name + TAB + Entity.
QString SymbolItemText(const TSymbols& symbol);

struct TSymbolItemParts {
    QString Glyph;
    QString Description;
    QString Entity;
};
// Split at the first and second TAB. Nothing is trimmed: the glyph of most
// rows is a blank, and the entity is whatever follows the second TAB.
TSymbolItemParts SplitSymbolItem(const QString& itemText);

} // namespace zkl
