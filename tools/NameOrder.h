#pragma once
#include <QStringList>

namespace zkl {

// Sorts names ignoring letter case (Cyrillic too); names equal but for case
// keep a fixed order, whatever order the folder or store gave them in.
void SortIgnoringCase(QStringList& names);

} // namespace zkl
