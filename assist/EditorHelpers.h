#pragma once
// Completion, parameter hints, snippets, macro recorder and autocorrect
// follow the active editor.
#include <QString>

namespace zkl {

// Attaches the helpers to the editor of the document window with this key;
// nothing when no window has it. (The helpers arrive with their own work.)
void AttachEditorHelpers(const QString& docKey);

} // namespace zkl
