#pragma once
// The completion's view of the code explorer tree.
#include "assist/CodeExplorerTree.h"
#include "assist/CompletionContext.h"

namespace zkl {

// Queries over a tree (which must outlive the result). A variable's recorded
// offset counts only when the tree shows the document `activeDocKey` and the
// record comes from that document itself, not from an included file.
TExplorerQueries ExplorerQueriesFor(const TExplorerTree& tree, const QString& activeDocKey);

} // namespace zkl
