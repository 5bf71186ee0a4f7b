#include "tools/EditorSearch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <climits>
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

using B = QsciScintillaBase;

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

// Long work of the window's thread: past a moment a progress window with a
// stop button shows, and events run now and then so that it can be pressed.
class TLongWork {
public:
    TLongWork(QWidget* parent, const QString& objectName, const QString& title)
        : parent_(parent), objectName_(objectName), title_(title)
    {
        clock_.start();
        sinceEvents_.start();
    }
    // `done` of `total`, in any unit; false once stopped. Cheap enough to ask
    // at every line.
    bool Step(qint64 done, qint64 total, const QString& label)
    {
        if (stopped_)
            return false;
        if (sinceEvents_.elapsed() < qMin(50, g_progressDelayMs))
            return true;
        if (!dialog_ && clock_.elapsed() >= g_progressDelayMs) {
            dialog_ = std::make_unique<QProgressDialog>(title_ + QStringLiteral("..."), QStringLiteral("&Отмена"), 0,
                                                        1000, parent_);
            dialog_->setObjectName(objectName_);
            dialog_->setWindowTitle(title_);
            dialog_->setWindowModality(Qt::WindowModal);
            dialog_->setMinimumDuration(0);
            dialog_->show();
        }
        if (dialog_) {
            dialog_->setLabelText(label);
            dialog_->setValue(total > 0 ? int(qBound<qint64>(qint64(0), done * 1000 / total, qint64(999))) : 0);
        }
        QCoreApplication::processEvents();
        sinceEvents_.restart();
        stopped_ = dialog_ && dialog_->wasCanceled();
        return !stopped_;
    }
    bool Stopped() const { return stopped_; }

private:
    QWidget* parent_;
    QString objectName_, title_;
    std::unique_ptr<QProgressDialog> dialog_;
    QElapsedTimer clock_, sinceEvents_;
    bool stopped_ = false;
};

// The UTF-8 length of a text the editor holds (no lone surrogates: it was
// read from UTF-8), and whether it holds a line break.
qsizetype Utf8Length(QStringView t, bool* lineBreak = nullptr)
{
    qsizetype n = 0;
    bool br = false;
    for (const QChar c : t) {
        const char16_t u = c.unicode();
        n += u < 0x80 ? 1 : u < 0x800 ? 2 : QChar::isSurrogate(u) ? 2 : 3;
        br = br || u == u'\n' || u == u'\r';
    }
    if (lineBreak)
        *lineBreak = br;
    return n;
}

// Edits of one line at most go in as one replacement: the editor's cost
// is per replacement, and a line's hits need no lines moved between them.
constexpr size_t kEditsPerReplacement = 4096;

// Puts every edit of a replace-all into the editor in one forward pass,
// without selecting anything (each selection is offered to the X server, a
// round trip per hit), with a progress window on long runs that can stop it
// (what is done stays, as with a cancel in the confirmation box). `text` is
// the editor's text the edits were found in.
qsizetype ApplyEdits(TSynEdit* editor, const QString& text, std::vector<TReplaceEdit>& edits, TLongWork& work)
{
    const QString lineBreak = editor->LineBreak();
    for (TReplaceEdit& e : edits)
        if (e.With.contains(u'\n') || e.With.contains(u'\r'))
            e.With = NormalizeLineBreaks(e.With, lineBreak);
    const long length = long(editor->SendScintilla(B::SCI_GETLENGTH));
    if (Utf8Length(text) != length) {
        // The editor's bytes are not the text's UTF-8 (cannot happen with
        // text read from it): the slow way, hit by hit, by characters.
        qsizetype shift = 0;
        for (size_t i = 0; i < edits.size(); ++i) {
            const TReplaceEdit& e = edits[i];
            editor->Select(int(e.Start + shift), int(e.Length));
            editor->SetSelText(e.With);
            shift += e.With.size() - e.Length;
            if (!work.Step(qint64(i), qint64(edits.size()), QString()))
                return qsizetype(i + 1);
        }
        return qsizetype(edits.size());
    }
    // Nothing selected while the text changes under the selection.
    editor->SendScintilla(B::SCI_SETEMPTYSELECTION, editor->SendScintilla(B::SCI_GETCURRENTPOS));
    editor->HoldRefusals(true);
    const QString label = QStringLiteral("Заменено %s из %s");
    const QString total = QString::number(edits.size());
    qsizetype at = 0;   // characters of `text` passed
    long byte = 0;      // their bytes
    long shift = 0;     // what the replacements so far grew the editor's text
    long caret = -1;
    size_t i = 0;
    const size_t n = edits.size();
    while (i < n) {
        byte += long(Utf8Length(QStringView(text).mid(at, edits[i].Start - at)));
        const long start = byte + shift;
        QString with = edits[i].With;
        qsizetype end = edits[i].Start + edits[i].Length;
        size_t j = i + 1;
        for (; j < n && j - i < kEditsPerReplacement; ++j) {
            bool lineBreak = false;
            const QStringView gap = QStringView(text).mid(end, edits[j].Start - end);
            Utf8Length(gap, &lineBreak);
            if (lineBreak)
                break;
            with += gap;
            with += edits[j].With;
            end = edits[j].Start + edits[j].Length;
        }
        const long old = long(Utf8Length(QStringView(text).mid(edits[i].Start, end - edits[i].Start)));
        const QByteArray utf8 = with.toUtf8();
        editor->SendScintilla(B::SCI_SETTARGETRANGE, start, start + old);
        editor->SendScintilla(B::SCI_REPLACETARGET, static_cast<unsigned long>(utf8.size()), utf8.constData());
        caret = start + long(utf8.size());
        shift += long(utf8.size()) - old;
        byte += old;
        at = end;
        i = j;
        if (!work.Step(qint64(i), qint64(n), FormatText(label, {QString::number(i), total})))
            break;
    }
    editor->HoldRefusals(false);
    // The caret after the last replacement, as a replacement by hand leaves it.
    if (caret >= 0)
        editor->SendScintilla(B::SCI_GOTOPOS, caret);
    return qsizetype(i);
}

// The scope of a run in the editor, as characters: the kept one of a search
// going on in the selection, else the selection's pieces, else everything.
std::vector<TSearchPiece> ScopeOf(TSynEdit* editor, const TSearchSettings& s, int length)
{
    if (!s.InSelection)
        return {{0, length}};
    if (s.ContinueSearch && s.ScopeEditor == editor && s.ScopeTextLength == length && !s.ScopePieces.empty())
        return s.ScopePieces;
    std::vector<TSearchPiece> pieces;
    for (const TSynEdit::SelRange& r : editor->SelRanges())
        pieces.push_back({editor->PosToCharIndex(r.Start), editor->PosToCharIndex(r.End)});
    if (pieces.empty())
        pieces.push_back({0, length});
    return pieces;
}

// The first chunk of a find reads this much; each next one twice as much,
// up to the last size. A hit near the caret costs a few lines' reading.
constexpr long kFirstChunkBytes = 64 * 1024;
constexpr long kLastChunkBytes = 4 * 1024 * 1024;

// Find (no replace) over the editor's own text from the caret: whole lines
// read a chunk at a time, each searched as the run says, never a copy of
// the whole document.
TSearchResult FindInEditor(TSynEdit* e, const TSearchRun& run, TLongWork& work)
{
    TSearchResult res;
    res.SelStart = run.SelStart;
    res.SelLength = run.SelEnd - run.SelStart;
    res.Pieces = run.Pieces;
    res.ScopeStart = run.Pieces.front().Start;
    res.ScopeEnd = run.Pieces.back().End;
    const bool backward = run.Options & ssoBackwards;
    const bool entire = run.Options & ssoEntireScope;
    qsizetype from = entire ? (backward ? res.ScopeEnd : res.ScopeStart) : (backward ? run.SelStart : run.SelEnd);
    from = backward ? qMin(from, res.ScopeEnd) : qMax(from, res.ScopeStart);
    const long length = long(e->SendScintilla(B::SCI_GETLENGTH));
    const long lines = long(e->SendScintilla(B::SCI_GETLINECOUNT));
    auto lineStart = [&](long line) {
        return line >= lines ? length : long(e->SendScintilla(B::SCI_POSITIONFROMLINE, line));
    };
    const long scopeStartByte = e->CharIndexToPos(int(res.ScopeStart));
    const long scopeEndByte = e->CharIndexToPos(int(res.ScopeEnd));
    const long fromLine = long(e->SendScintilla(B::SCI_LINEFROMPOSITION, e->CharIndexToPos(int(from))));
    long a = fromLine, b = fromLine + 1; // the chunk's lines [a, b)
    long chunk = kFirstChunkBytes;
    bool first = true;
    QByteArray buffer;
    for (;;) {
        if (backward)
            a = long(e->SendScintilla(B::SCI_LINEFROMPOSITION, qMax(0L, lineStart(b) - chunk)));
        else
            b = qMax(b, long(e->SendScintilla(B::SCI_LINEFROMPOSITION, qMin(length, lineStart(a) + chunk))) + 1);
        const long startByte = lineStart(a), endByte = lineStart(b);
        buffer = e->Utf8Bytes(startByte, endByte, std::move(buffer));
        const QString text = QString::fromUtf8(buffer);
        const qsizetype base = e->IndexOfLineStart(int(a) + 1);
        TSearchRun part;
        part.SearchText = run.SearchText;
        part.RegExp = run.RegExp;
        part.Options = run.Options | ssoSelectedOnly;
        if (!first)
            part.Options |= ssoEntireScope;
        part.SelStart = run.SelStart - base;
        part.SelEnd = run.SelEnd - base;
        for (const TSearchPiece& p : run.Pieces)
            if (p.End >= base && p.Start <= base + text.size())
                part.Pieces.push_back({qMax(p.Start, base) - base, qMin(p.End, base + text.size()) - base});
        const qint64 done = backward ? scopeEndByte - startByte : endByte - scopeStartByte;
        part.GoOn = [&] { return work.Step(done, scopeEndByte - scopeStartByte, QStringLiteral("Поиск текста...")); };
        if (!part.Pieces.empty()) {
            QString copy = text;
            const TSearchResult r = SearchReplace(copy, part);
            if (r.Count > 0) {
                res.Count = 1;
                res.SelStart = r.SelStart + base;
                res.SelLength = r.SelLength;
                return res;
            }
            if (r.GaveUp || r.Stopped) {
                res.GaveUp = r.GaveUp;
                res.GaveUpAt = r.GaveUpAt + base;
                res.Stopped = r.Stopped;
                return res;
            }
        }
        if (backward ? startByte <= scopeStartByte || a == 0 : endByte >= scopeEndByte || b >= lines)
            return res;
        if (!part.GoOn()) {
            res.Stopped = true;
            return res;
        }
        first = false;
        chunk = qMin(chunk * 2, kLastChunkBytes);
        if (backward)
            b = a;
        else
            a = b;
    }
}

} // namespace

TSearchResult FindInEditor(TSynEdit* editor, const TSearchRun& run)
{
    TLongWork work(editor->window(), QStringLiteral("fmSearchProgress"), QStringLiteral("Поиск текста"));
    return FindInEditor(editor, run, work);
}

int RunSearch(TSynEdit* editor, TSearchSettings& s, bool replace, bool backward, QWidget* mainWindow,
              const TSearchMacro& macro)
{
    if (!editor)
        return 0;
    if (replace && !s.SearchText.isEmpty() && RefuseUnholdableReplacement(editor, s, mainWindow))
        return 0;
    const int length = editor->TextLength();
    TSearchRun run;
    run.SearchText = s.SearchText;
    run.ReplaceText = s.ReplaceText;
    // The scope always goes as pieces: one for the whole text or a stream
    // selection, one a line for a column block.
    run.Options = SearchOptions(s, replace, backward) | ssoSelectedOnly;
    run.RegExp = s.RegExpSearch;
    run.SelStart = editor->SelStart();
    run.SelEnd = editor->SelEnd();
    run.Pieces = ScopeOf(editor, s, length);
    const TSearchPattern pattern(run.SearchText, run.RegExp, run.Options & ssoMatchCase,
                                 run.Options & ssoWholeWord);
    TLongWork work(mainWindow ? mainWindow : editor->window(), replace ? QStringLiteral("fmReplaceProgress")
                                                                       : QStringLiteral("fmSearchProgress"),
                   replace ? QStringLiteral("Замена текста") : QStringLiteral("Поиск текста"));
    TSearchResult r;
    qsizetype lengthAfter = length;
    if (pattern.IsEmpty() || !pattern.IsValid()) {
        QString none;
        r = SearchReplace(none, run);
    } else if (!replace) {
        r = FindInEditor(editor, run, work);
    } else {
        QString text = editor->Text();
        run.GoOn = [&] { return work.Step(0, 0, QStringLiteral("Поиск текста...")); };
        std::unique_ptr<TfmConfirmReplace> box;
        qsizetype answered = 0;
        run.Ask = [&](const TSearchHit& hit) {
            editor->ensureLineVisible(hit.Line - 1); // unfolds a hit inside a fold
            editor->Select(int(hit.Start), int(hit.Length));
            editor->ensureCursorVisible();
            const QString with = pattern.Expand(run.ReplaceText, hit.Captures);
            if (macro.Given) {
                const qsizetype i = answered++;
                const int a = i < macro.Given->size() ? macro.Given->at(i) : 0;
                return a >= 0 && a <= 3 ? TReplaceAction(a) : TReplaceAction::Cancel;
            }
            const TReplaceAction answer = [&] {
                if (Hook())
                    return Hook()(with);
                // Scintilla measures in bytes of its UTF-8 text; the wrapper converts.
                const long pos = editor->CharIndexToPos(int(hit.Start));
                const int x = int(editor->SendScintilla(B::SCI_POINTXFROMPOSITION, 0UL, pos));
                const int y = int(editor->SendScintilla(B::SCI_POINTYFROMPOSITION, 0UL, pos));
                const int h = int(editor->SendScintilla(B::SCI_TEXTHEIGHT, hit.Line - 1));
                const QPoint g = editor->viewport()->mapToGlobal(QPoint(x, y));
                QWidget* area = mainWindow ? mainWindow : editor->window();
                const QRect client(area->mapToGlobal(QPoint(0, 0)), area->size());
                if (!box)
                    box = std::make_unique<TfmConfirmReplace>(area);
                box->PlaceNearMatch(client, g.x(), g.y(), g.y() + h, with);
                const int a = box->exec();
                return a >= 0 && a <= 3 ? TReplaceAction(a) : TReplaceAction::Cancel;
            }();
            if (macro.Kept)
                *macro.Kept << int(answer);
            return answer;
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
        run.ApplyAll = [&](std::vector<TReplaceEdit>& edits) { return ApplyEdits(editor, text, edits, work); };
        editor->beginUndoAction();
        r = SearchReplace(text, run);
        editor->endUndoAction();
        lengthAfter = text.size();
    }
    s.ScopeEditor = editor;
    s.ScopePieces = r.Pieces;
    s.ScopeTextLength = lengthAfter;
    if (r.Invalid) {
        ShowMessage(MsgKind::Information,
                    FormatText(QStringLiteral("Ошибка в регулярном выражении \"%s\": %s"), {s.SearchText, r.Error}),
                    MsgButtons::Ok, mainWindow);
        return 0;
    }
    if (r.GaveUp && macro.GaveUp)
        *macro.GaveUp = true;
    if (macro.Quiet)
        r.GaveUp = r.Invalid = false; // the player tells it once
    if (r.GaveUp) {
        // Bounded, and said: no hit found is not the same as none there.
        ShowMessage(MsgKind::Warning,
                    FormatText(QStringLiteral("Поиск остановлен в строке %s: регулярное выражение \"%s\" требует "
                                              "в ней слишком долгого перебора вариантов. Упростите выражение."),
                               {QString::number(editor->LineOfIndex(int(qMin<qsizetype>(r.GaveUpAt, INT_MAX)))),
                                s.SearchText}),
                    MsgButtons::Ok, mainWindow);
        return r.Count;
    }
    if (r.Stopped)
        return r.Count;
    if (r.Count == 0) {
        if (!macro.Quiet)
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
