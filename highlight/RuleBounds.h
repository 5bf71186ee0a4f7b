#pragma once
// Bounds on what a scheme may hold, checked wherever rules come in (scheme
// and rule files, pasted text, syntax files, the designer's pages), so that
// compiling and painting stay within memory and no walk of the rule tree
// goes deeper than a stack can take. A rule that breaks one is refused with
// an error and the scheme stays as it was.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>

#include "highlight/SynUniRules.h"

namespace zkl {

// Bytes of one symbol (a keyword, an open or a close symbol); every byte
// is a node of the compiled trie. Real schemes stay under a hundred.
constexpr int kMaxSymbolLength = 4096;
// Bytes of all the symbols of a scheme together; the largest carried
// scheme has under 100 KB.
constexpr qint64 kMaxSchemeSymbolBytes = 4 * 1024 * 1024;
// Sub-ranges inside one another below the root (the root is level 0). A
// saved scheme nests its elements a few levels deeper than its ranges, and
// must read back within the reader's element depth.
constexpr int kMaxRangeDepth = 100;

// Checks the rule and everything below it, standing at `depth` (0 for the
// root), without recursion. Adds its symbol bytes to `*totalBytes` and
// checks the sum when given. Throws ESynUniError ("where - reason").
void CheckRuleBounds(const TSynRule& rule, int depth, const QString& where, qint64* totalBytes = nullptr);
// The levels of ranges below the rule (0 for a list, a set or a range
// without sub-ranges); the symbol bytes of the rule and all below it.
int RangeDepthBelow(const TSynRule& rule);
qint64 SymbolBytes(const TSynRule& rule);
// The error for one symbol too long, or none.
QString SymbolTooLong(const std::string& text, const QString& where);
QString SymbolTooLong(const QStringList& words, const QString& where);
// The messages of the bounds, without the "where - " head.
QString TooDeepText();
QString TooManySymbolBytesText();

} // namespace zkl
