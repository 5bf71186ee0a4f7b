#pragma once
// Completion, parameter hints, snippets, macro recorder and autocorrect
// follow the active editor.
#include <QString>
#include <functional>

class QObject;

namespace zkl {

class TCompletionController;
class TSynEdit;

// Attaches the helpers to the editor of the document window with this key;
// nothing when no window has it. The editor left behind loses its timer,
// list and hint.
void AttachEditorHelpers(const QString& docKey);

// The other per-editor components (the macro recorder, autocorrect) follow
// the active editor too: their owner registers how one takes an editor, and
// AttachEditorHelpers calls it after the assistance, in registration order.
// The editor active at registration takes it at once; each editor is given
// once per activation. The registration ends when `owner` is destroyed.
void AddEditorHelper(QObject* owner, std::function<void(TSynEdit*)> attach);

// The main window's assistance (created on first use), or nullptr without a
// main window.
TCompletionController* EditorHelpersController();

// Builds the static completion list and the names with parameter hints into
// the main window's lists (at start-up and after the options change).
void BuildCompletionList();

// The completion delay from the stored CodeDelay option.
void SetCompletionDelay(int ms);

} // namespace zkl
