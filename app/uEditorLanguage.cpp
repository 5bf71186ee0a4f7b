// The document window's language and scheme. Kept apart from the rest of
// the window: the highlighter's headers and the settings' colour names
// cannot meet in one file.
#include "app/editor/SynEdit.h"
#include "app/uEditor.h"
#include "app/uFuncs.h"
#include "highlight/LangCodes.h"
#include "highlight/SynUniHighlighter.h"

#include <QFileInfo>

namespace zkl {

TSynUniSyn* CreateHighlighter(QObject* parent)
{
    return new TSynUniSyn(parent);
}

int TfmEditor::LangCode() const
{
    return SynUniSyn->Tag;
}

void TfmEditor::SetLanguage(int code)
{
    // The one place where a document's language and the scheme of that
    // language are attached to its editor. A scheme that is missing, or
    // that cannot be read, leaves the document without one (code 0).
    const QString scheme = SchemeFileByCode(code, SchemesDir());
    HighlighterEnabled = !scheme.isEmpty() && QFileInfo(scheme).isFile();
    if (HighlighterEnabled) {
        try {
            SynUniSyn->LoadFromFile(scheme);
        } catch (...) {
            HighlighterEnabled = false;
        }
    }
    SynUniSyn->Tag = HighlighterEnabled ? code : 0;
    ReapplyHighlighter();
}

void TfmEditor::ReloadScheme()
{
    const QString scheme = SchemeFileByCode(SynUniSyn->Tag, SchemesDir());
    HighlighterEnabled = !scheme.isEmpty() && QFileInfo(scheme).isFile();
    if (HighlighterEnabled) {
        try {
            SynUniSyn->LoadFromFile(scheme);
        } catch (...) {
            HighlighterEnabled = false;
        }
    }
    ReapplyHighlighter();
}

void TfmEditor::ReapplyHighlighter()
{
    // The editor's colouring from SynUniSyn is attached here (detach, attach,
    // rebuild the folds) once the editor adapter of the highlighter exists.
    seEditor->recolor();
    seEditor->viewport()->update();
}

} // namespace zkl
