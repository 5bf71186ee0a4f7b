/*
 * Measures a rule tree against the limits on nesting, symbol length and total symbol bytes, and
 * words the messages for a breach. CheckRuleBounds, RangeDepthBelow and SymbolBytes share one walk
 * that keeps its pending rules in a vector instead of recursing, so a deeply nested tree cannot
 * exhaust the call stack. The check throws at the first breach, while the two measuring functions
 * just return a number.
 */
#include "highlight/RuleBounds.h"

#include <vector>

namespace zkl {

namespace {

struct TWalkItem {
    const TSynRule* Rule;
    int Depth;
};

// Every rule below `rule`, the rule itself included, with its depth.
template <class F>
void Walk(const TSynRule& rule, int depth, F&& visit)
{
    // The walk holds plain pointers into the tree, so a visitor must not add or free rules. The
    // item pushed last is taken first, so rules are not visited in scheme order.
    std::vector<TWalkItem> work{{&rule, depth}};
    while (!work.empty()) {
        const TWalkItem item = work.back();
        work.pop_back();
        visit(*item.Rule, item.Depth);
        if (auto* r = dynamic_cast<const TSynRange*>(item.Rule)) {
            // A key list keeps its owner's level and a sub-range gets one more, so a list in a
            // range at level 100 still passes. Sets are not queued, as they bring no symbols.
            for (const auto& k : r->KeyLists)
                work.push_back({k.get(), item.Depth});
            for (const auto& s : r->Ranges)
                work.push_back({s.get(), item.Depth + 1});
        }
    }
}

// The symbols a rule brings to the tries, one by one.
template <class F>
void ForSymbols(const TSynRule& rule, F&& f)
{
    if (auto* k = dynamic_cast<const TSynKeyList*>(&rule)) {
        for (const auto& w : k->Words)
            f(w);
    } else if (auto* r = dynamic_cast<const TSynRange*>(&rule)) {
        f(r->Rule.OpenSymbol.Text);
        f(r->Rule.CloseSymbol.Text);
    }
}

QString Head(const QString& where) { return where.isEmpty() ? QString() : where + QStringLiteral(" - "); }

} // namespace

QString TooDeepText()
{
    return QStringLiteral("диапазоны вложены друг в друга глубже %1 уровней").arg(kMaxRangeDepth);
}

QString TooManySymbolBytesText()
{
    return QStringLiteral("слова и символы схемы вместе длиннее %1 МБ").arg(kMaxSchemeSymbolBytes / (1024 * 1024));
}

QString SymbolTooLong(const std::string& text, const QString& where)
{
    if (text.size() <= size_t(kMaxSymbolLength))
        return {};
    return Head(where)
        + QStringLiteral("слово или символ длиной %1 знаков длиннее допустимых %2: \"%3...\"")
              .arg(text.size())
              .arg(kMaxSymbolLength)
              .arg(BytesToQString(text.substr(0, 40)));
}

QString SymbolTooLong(const QStringList& words, const QString& where)
{
    for (const auto& w : words)
        if (w.size() > kMaxSymbolLength)
            return SymbolTooLong(SchemeTextToBytes(w), where);
    return {};
}

void CheckRuleBounds(const TSynRule& rule, int depth, const QString& where, qint64* totalBytes)
{
    qint64 own = 0;
    // Without a total from the caller the sum starts at zero and covers this rule alone; a
    // caller's total may start with the bytes already in the scheme.
    qint64& total = totalBytes ? *totalBytes : own;
    Walk(rule, depth, [&](const TSynRule& r, int d) {
        if (d > kMaxRangeDepth)
            throw ESynUniError(Head(where) + TooDeepText());
        ForSymbols(r, [&](const std::string& s) {
            const QString e = SymbolTooLong(s, where);
            if (!e.isEmpty())
                throw ESynUniError(e);
            total += qint64(s.size());
        });
        if (total > kMaxSchemeSymbolBytes)
            throw ESynUniError(Head(where) + TooManySymbolBytesText());
    });
}

int RangeDepthBelow(const TSynRule& rule)
{
    int most = 0;
    Walk(rule, 0, [&](const TSynRule& r, int d) {
        if (dynamic_cast<const TSynRange*>(&r))
            most = std::max(most, d);
    });
    return most;
}

qint64 SymbolBytes(const TSynRule& rule)
{
    qint64 n = 0;
    Walk(rule, 0, [&](const TSynRule& r, int) { ForSymbols(r, [&](const std::string& s) { n += qint64(s.size()); }); });
    return n;
}

} // namespace zkl
