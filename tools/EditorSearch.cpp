#include "tools/EditorSearch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <memory>

#include "core/editor/SynEdit.h"
#include "platform/CodePage.h"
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

namespace {
int g_progressDelayMs = 300;
} // namespace

void SetReplaceProgressDelay(int ms)
{
    g_progressDelayMs = qMax(0, ms);
}

namespace {

// A Windows-1251 document cannot take a replacement that holds a character
// outside that code page: said once, before anything is replaced (a refusal
// per hit would stack one box per hit).
bool RefuseUnholdableReplacement(TSynEdit* editor, const TSearchSettings& s, QWidget* parent)
{
    if (editor->Encoding() != TTextEncoding::Cp1251 || s.ReplaceText == s.SearchText)
        return false;
    const QString bad = FirstUnholdableCp1251(s.ReplaceText);
    if (bad.isEmpty())
        return false;
    ShowMessage(MsgKind::Warning,
                FormatText(QStringLiteral("Символ \"%s\" замены \"%s\" нельзя записать в кодировке Windows-1251, в "
                                          "которой сохраняется этот документ!\n\rЗамена не выполнена."),
                           {bad, s.ReplaceText}),
                MsgButtons::Ok, parent);
    return true;
}

// Puts every edit of a replace-all into the editor in one forward pass,
// with a progress window on long runs that can stop it (what is done
// stays, as with a cancel in the confirmation box).
qsizetype ApplyEdits(TSynEdit* editor, std::vector<TReplaceEdit>& edits, QWidget* parent)
{
    std::unique_ptr<QProgressDialog> progress;
    QElapsedTimer clock, sinceEvents;
    clock.start();
    sinceEvents.start();
    const QString lineBreak = editor->LineBreak();
    qsizetype shift = 0;
    for (size_t i = 0; i < edits.size(); ++i) {
        TReplaceEdit& e = edits[i];
        e.With = NormalizeLineBreaks(e.With, lineBreak);
        editor->Select(int(e.Start + shift), int(e.Length));
        editor->SetSelText(e.With);
        shift += e.With.size() - e.Length;
        if ((i & 63) != 63 || sinceEvents.elapsed() < qMin(50, g_progressDelayMs))
            continue;
        if (!progress && clock.elapsed() >= g_progressDelayMs) {
            progress = std::make_unique<QProgressDialog>(QStringLiteral("Замена текста..."), QStringLiteral("&Отмена"),
                                                         0, int(edits.size()), parent);
            progress->setObjectName(QStringLiteral("fmReplaceProgress"));
            progress->setWindowTitle(QStringLiteral("Замена текста"));
            progress->setWindowModality(Qt::WindowModal);
            progress->setMinimumDuration(0);
            progress->show();
        }
        if (progress) {
            progress->setLabelText(FormatText(QStringLiteral("Заменено %s из %s"),
                                              {QString::number(i + 1), QString::number(edits.size())}));
            progress->setValue(int(i + 1));
        }
        QCoreApplication::processEvents();
        sinceEvents.restart();
        if (progress && progress->wasCanceled())
            return qsizetype(i + 1);
    }
    return qsizetype(edits.size());
}

} // namespace

int RunSearch(TSynEdit* editor, TSearchSettings& s, bool replace, bool backward, QWidget* mainWindow)
{
    if (!editor)
        return 0;
    if (replace && !s.SearchText.isEmpty() && RefuseUnholdableReplacement(editor, s, mainWindow))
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
    run.ApplyAll = [&](std::vector<TReplaceEdit>& edits) { return ApplyEdits(editor, edits, mainWindow); };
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
