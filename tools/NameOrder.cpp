/*
 * Sorts a list of names in place, ignoring letter case first and comparing exactly on ties.
 */
#include "tools/NameOrder.h"

#include <algorithm>

namespace zkl {

void SortIgnoringCase(QStringList& names)
{
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
}

} // namespace zkl
