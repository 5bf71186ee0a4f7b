#pragma once
// Find, find next and replace over a document's editor: the search engine's
// run, the confirmation box at each hit, and the messages.
#include <QList>
#include <functional>

#include "tools/SearchDialogs.h"
#include "tools/SearchEngine.h"

class QWidget;

namespace zkl {

class TSynEdit;

// Answers the confirmation box instead of showing it (tests): gets the
// replacement, returns the answer.
using ConfirmReplaceHook = std::function<TReplaceAction(const QString& replacement)>;
ConfirmReplaceHook SetConfirmReplaceHook(ConfirmReplaceHook hook);

// A replace-all that runs longer than this shows its progress window (tests
// make it 0).
void SetReplaceProgressDelay(int ms);

// How a run meets a macro: a recording keeps the answers given to the
// confirmation box (`Kept`); a played one gives them (`Given`, a cancel
// once they run out), says nothing itself (`Quiet`: no not-found box at
// each played search) and tells a runaway expression through `GaveUp`.
struct TSearchMacro {
    const QList<int>* Given = nullptr;
    QList<int>* Kept = nullptr;
    bool Quiet = false;
    bool* GaveUp = nullptr;
};

// One find (replace off) or replace run over the editor with the search
// state; `mainWindow` gives the area the confirmation box is placed in and
// parents the messages. Returns the number of hits reached.
int RunSearch(TSynEdit* editor, TSearchSettings& settings, bool replace, bool backward, QWidget* mainWindow,
              const TSearchMacro& macro = {});

// A find over the editor's own text (no replace; the run's pieces are the
// scope), read a chunk at a time from where it starts; a long one shows a
// progress window that stops it.
TSearchResult FindInEditor(TSynEdit* editor, const TSearchRun& run);

// The option byte of a run.
unsigned SearchOptions(const TSearchSettings& settings, bool replace, bool backward);

} // namespace zkl
