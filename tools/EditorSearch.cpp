#include "tools/EditorSearch.h"

#include <memory>

#include "core/editor/SynEdit.h"
#include "platform/MessageBox.h"

namespace zkl {
namespace {
ConfirmReplaceHook& Hook()
{
    static ConfirmReplaceHook hook;
    return hook;
}
} // namespace

ConfirmReplaceHook SetConfirmReplaceHook(ConfirmReplaceHook hook)
{
    ConfirmReplaceHook old = std::move(Hook());
    Hook() = std::move(hook);
    return old;
}

unsigned SearchOptions(const TSearchSettings& s, bool replace, bool backward)
{
    unsigned o = replace ? (ssoReplace | ssoReplaceAll | ssoPrompt) : 0;
    if (backward)
        o |= ssoBackwards;
    if (s.MatchCase)
        o |= ssoMatchCase;
    if (!s.ContinueSearch)
        o |= ssoEntireScope;
    if (s.InSelection)
        o |= ssoSelectedOnly;
    if (s.WholeWordsOnly)
        o |= ssoWholeWord;
    return o;
}

int RunSearch(TSynEdit* editor, TSearchSettings& s, bool replace, bool backward, QWidget* mainWindow)
{
    if (!editor)
        return 0;
    QString text = editor->Text();
    TSearchRun run;
    run.SearchText = s.SearchText;
    run.ReplaceText = s.ReplaceText;
    run.Options = SearchOptions(s, replace, backward);
    run.RegExp = s.RegExpSearch;
    run.SelStart = editor->SelStart();
    run.SelEnd = editor->SelEnd();
    if (s.InSelection && s.ContinueSearch && s.ScopeEditor == editor && s.ScopeTextLength == text.size()) {
        run.ScopeStart = s.ScopeStart;
        run.ScopeEnd = s.ScopeEnd;
    }
    std::unique_ptr<TfmConfirmReplace> box;
    const TSearchPattern pattern(run.SearchText, run.RegExp, run.Options & ssoMatchCase,
                                 run.Options & ssoWholeWord);
    run.Ask = [&](const TSearchHit& hit) {
        editor->ensureLineVisible(hit.Line - 1); // unfolds a hit inside a fold
        editor->Select(int(hit.Start), int(hit.Length));
        editor->ensureCursorVisible();
        const QString with = pattern.Expand(run.ReplaceText, hit.Captures);
        if (Hook())
            return Hook()(with);
        // Scintilla measures in bytes of its UTF-8 text; the wrapper converts.
        const long pos = editor->CharIndexToPos(int(hit.Start));
        const int x = int(editor->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, pos));
        const int y = int(editor->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, pos));
        const int h = int(editor->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, hit.Line - 1));
        const QPoint g = editor->viewport()->mapToGlobal(QPoint(x, y));
        QWidget* area = mainWindow ? mainWindow : editor->window();
        const QRect client(area->mapToGlobal(QPoint(0, 0)), area->size());
        if (!box)
            box = std::make_unique<TfmConfirmReplace>(area);
        box->PlaceNearMatch(client, g.x(), g.y(), g.y() + h, with);
        const int answer = box->exec();
        return answer >= 0 && answer <= 3 ? TReplaceAction(answer) : TReplaceAction::Cancel;
    };
    run.Apply = [&](qsizetype start, qsizetype length, const QString& with) {
        const QString inserted = NormalizeLineBreaks(with, editor->LineBreak());
        const int before = editor->TextLength();
        editor->Select(int(start), int(length));
        editor->SetSelText(inserted);
        // A Windows-1251 document refuses what it cannot hold.
        if (editor->TextLength() != before - length + inserted.size())
            return text.mid(start, length);
        return inserted;
    };
    if (replace)
        editor->beginUndoAction();
    const TSearchResult r = SearchReplace(text, run);
    if (replace)
        editor->endUndoAction();
    s.ScopeEditor = editor;
    s.ScopeStart = r.ScopeStart;
    s.ScopeEnd = r.ScopeEnd;
    s.ScopeTextLength = text.size();
    if (r.Invalid) {
        ShowMessage(MsgKind::Information,
                    FormatText(QStringLiteral("Ошибка в регулярном выражении \"%s\": %s"), {s.SearchText, r.Error}),
                    MsgButtons::Ok, mainWindow);
        return 0;
    }
    if (r.Count == 0) {
        ShowMessage(MsgKind::Information, FormatText(QStringLiteral("Текст \"%s\" не найден!"), {s.SearchText}),
                    MsgButtons::Ok, mainWindow);
        const int at = backward ? editor->SelStart() : editor->SelEnd();
        editor->SetSelStart(at);
        return 0;
    }
    if (!replace) {
        editor->ensureLineVisible(editor->LineOfIndex(int(r.SelStart)) - 1);
        editor->Select(int(r.SelStart), int(r.SelLength));
        editor->ensureCursorVisible();
    }
    return r.Count;
}

} // namespace zkl
