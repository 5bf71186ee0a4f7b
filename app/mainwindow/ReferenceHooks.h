#pragma once
// The main window's part of the built-in reference: the docked reference
// tree, the description panel, F1 and the References dialog.
class QProgressBar;

namespace zkl {

class TManualsTree;

// The start-up fill of the docked reference tree (nothing without one).
void FillManualsTree(TManualsTree* tree, QProgressBar* progress);

} // namespace zkl
