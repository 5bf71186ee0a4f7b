#pragma once
// The reference tables, built once for the whole test program.
#include "reference/RefTables.h"

namespace zkl::test {

inline void EnsureReferenceTables()
{
    static const bool built = [] {
        if (!ReferenceReady())
            LoadReferenceTables();
        return true;
    }();
    (void)built;
}

template <typename Table>
const auto* RowNamed(const Table& table, const QString& name)
{
    for (const auto& r : table)
        if (r.Name == name)
            return &r;
    return static_cast<decltype(&table[0])>(nullptr);
}

} // namespace zkl::test
