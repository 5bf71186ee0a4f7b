#include "tools/EditorSearch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QScopeGuard>
#include <algorithm>
#include <climits>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "core/Routines.h"
#include "core/editor/SynEdit.h"
#include "tools/LineMarks.h"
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
            if (hold_)
                hold_->Watch(dialog_.get(), true);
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
    // Keys typed meanwhile wait in `hold` (its progress window among the
    // run's boxes).
    void HoldKeysWith(TRunKeyHold* hold) { hold_ = hold; }
    // The progress window goes (before held keys are given back).
    void Close() { dialog_.reset(); }

private:
    TRunKeyHold* hold_ = nullptr;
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

// Whole lines of the editor's text, read from its own buffer: what one
// step of a search or replace works on instead of a copy of the document.
struct TTextWindow {
    long FirstLine = 0; // 0-based line of its start
    long StartByte = 0;
    long EndByte = 0;
    qsizetype Base = 0; // character index of its start
    QString Text;
    bool Exact = true; // its UTF-8 is the editor's bytes
    const QByteArray* Bytes = nullptr; // those bytes, while the window is current
};

long LineStartByte(TSynEdit* e, long line)
{
    return line >= long(e->SendScintilla(B::SCI_GETLINECOUNT)) ? long(e->SendScintilla(B::SCI_GETLENGTH))
                                                                : long(e->SendScintilla(B::SCI_POSITIONFROMLINE, line));
}

long LineOfByte(TSynEdit* e, long pos)
{
    return long(e->SendScintilla(B::SCI_LINEFROMPOSITION, pos));
}

// Lines [a, b) of the editor; `buffer` is reused from one window to the next.
void ReadLines(TSynEdit* e, long a, long b, QByteArray& buffer, TTextWindow& w)
{
    w.FirstLine = a;
    w.StartByte = LineStartByte(e, a);
    w.EndByte = LineStartByte(e, b);
    buffer = e->Utf8Bytes(w.StartByte, w.EndByte, std::move(buffer));
    w.Text = QString::fromUtf8(buffer);
    w.Base = e->IndexOfLineStart(int(a) + 1);
    w.Exact = Utf8Length(w.Text) == w.EndByte - w.StartByte;
    w.Bytes = &buffer;
}

// The first chunk of a search reads this much; each next one twice as much,
// up to the last size. A hit near the caret costs a few lines' reading.
constexpr long kFirstChunkBytes = 64 * 1024;
constexpr long kLastChunkBytes = 4 * 1024 * 1024;

// Edits further apart than this go in as replacements of their own.
constexpr long kSpanGapBytes = 1024;

// The most lines one replacement of a replace-all adds or takes.
constexpr qsizetype kLinesPerReplacement = 8192;

// One replacement of a replace-all in bytes read from the editor:
// [Start, Start + Length) of them becomes `With`.
struct TByteEdit {
    long Start = 0;
    long Length = 0;
    const QByteArray* With = nullptr;
};

// Puts the edits (ascending, in `old`, the editor's bytes from `oldStart`
// as they stand) into the editor as one replacement of the span from the
// first edit to the last, built in one pass: the editor's cost is per
// replacement (and its undo per undo step), not per edit, so 400,000 hits
// cost about what one does. Nothing is selected meanwhile (each selection is
// offered to the X server, a round trip per hit). The bookmarks and line
// marks inside the span go back to their lines, which the component would
// gather on the span's first line. Returns the position after the last
// replacement.
std::string& SpanBuffer()
{
    static std::string buffer;
    return buffer;
}

long PutByteEdits(TSynEdit* editor, long oldStart, const QByteArray& old, const std::vector<TByteEdit>& edits)
{
    const auto breaksIn = [](const char* p, qsizetype n) {
        qsizetype count = 0;
        for (qsizetype k = 0; k < n; ++k)
            count += p[k] == '\n' || p[k] == '\r';
        return count;
    };
    editor->SendScintilla(B::SCI_SETEMPTYSELECTION, editor->SendScintilla(B::SCI_GETCURRENTPOS));
    editor->HoldRefusals(true);
    // Where each edit of a span lies in the editor before the span goes in
    // (to put the markers of the lines inside back where their lines went).
    struct TPlaced {
        long Start, End;    // bytes
        long Before, After; // what the span's edits before it, and up to it, grew the text
    };
    static std::vector<TPlaced> placed; // kept, as the span's bytes are
    const QByteArray* lastWith = nullptr;
    qsizetype lastWithBreaks = 0;
    long grown = 0; // what the spans put in so far grew the text
    long caret = -1;
    std::string& utf8 = SpanBuffer(); // kept from span to span: fresh memory costs a page fault a page
    size_t i = 0;
    while (i < edits.size()) {
        // One span, built in one pass from the old bytes between the edits;
        // a span ends once it adds or takes many lines, which the component
        // pays for more than in proportion.
        long byte = edits[i].Start; // in `old`
        const long start = oldStart + byte + grown;
        utf8.clear();
        utf8.reserve(size_t(old.size() - byte + 64));
        placed.clear();
        long shift = 0;
        qsizetype linesMoved = 0;
        size_t j = i;
        for (; j < edits.size() && qAbs(linesMoved) < kLinesPerReplacement; ++j) {
            const TByteEdit& e = edits[j];
            // Far apart, two edits cost less as two replacements than the
            // bytes between them (copied twice into the undo step) cost.
            if (j > i && e.Start - byte > kSpanGapBytes)
                break;
            utf8.append(old.constData() + byte, size_t(e.Start - byte));
            if (e.With != lastWith) {
                lastWith = e.With;
                lastWithBreaks = breaksIn(e.With->constData(), e.With->size());
            }
            linesMoved += lastWithBreaks - breaksIn(old.constData() + e.Start, e.Length);
            const long now = long(e.With->size());
            placed.push_back({oldStart + e.Start + grown, oldStart + e.Start + e.Length + grown, shift,
                              shift + now - e.Length});
            utf8.append(e.With->constData(), size_t(e.With->size()));
            byte = e.Start + e.Length;
            shift += now - e.Length;
        }
        const long oldEnd = placed.back().End; // the span's end in the editor before it goes in
        const int firstLine = int(LineOfByte(editor, start)), lastLine = int(LineOfByte(editor, oldEnd));
        TKeptMarkers markers(editor, firstLine, lastLine);
        std::map<int, long> markedStarts; // a marked line and its first byte before the span went in
        for (const int line : markers.Lines())
            markedStarts[line] = LineStartByte(editor, line);
        editor->SendScintilla(B::SCI_SETTARGETRANGE, start, oldEnd);
        editor->SendScintilla(B::SCI_REPLACETARGET, static_cast<unsigned long>(utf8.size()), utf8.data());
        caret = start + long(utf8.size());
        if (!markedStarts.empty()) {
            markers.Restore(int(LineOfByte(editor, caret)), [&](int line) {
                // The line's start moved by the edits before it; inside an
                // edit (its line break replaced) it goes where that edit went.
                const long from = markedStarts[line];
                auto it = std::upper_bound(placed.begin(), placed.end(), from,
                                           [](long pos, const TPlaced& e) { return pos < e.End; });
                const long now = it != placed.end() && it->Start < from ? it->Start + it->Before
                                 : from + (it == placed.begin() ? 0 : std::prev(it)->After);
                return int(LineOfByte(editor, now));
            });
        }
        grown += shift;
        i = j;
    }
    editor->HoldRefusals(false);
    return caret;
}

// The bytes the spans of PutByteEdits replace for these edits (ascending).
long SpannedBytes(const std::vector<TByteEdit>& edits)
{
    long spanned = 0, start = edits.front().Start, end = start;
    for (const TByteEdit& e : edits) {
        if (e.Start - end > kSpanGapBytes) {
            spanned += end - start;
            start = e.Start;
        }
        end = e.Start + e.Length;
    }
    return spanned + end - start;
}

// Puts every edit of a replace-all found in the window `w` into the editor
// (see PutByteEdits). `moveCaret`: the caret goes after the last
// replacement. Returns how many edits were made.
qsizetype ApplyEdits(TSynEdit* editor, const TTextWindow& w, std::vector<TReplaceEdit>& edits, TLongWork& work,
                     bool moveCaret, const std::function<QString(qsizetype done)>& label)
{
    const QString& text = w.Text;
    const QString lineBreak = editor->LineBreak();
    for (TReplaceEdit& e : edits)
        if (e.With.contains(u'\n') || e.With.contains(u'\r'))
            e.With = NormalizeLineBreaks(e.With, lineBreak);
    if (edits.empty())
        return 0;
    if (!w.Exact) {
        // The editor's bytes are not the text's UTF-8 (cannot happen with
        // text read from it): the slow way, hit by hit, by characters.
        qsizetype shift = 0;
        for (size_t i = 0; i < edits.size(); ++i) {
            const TReplaceEdit& e = edits[i];
            editor->Select(int(w.Base + e.Start + shift), int(e.Length));
            editor->SetSelText(e.With);
            shift += e.With.size() - e.Length;
            if (!work.Step(qint64(i), qint64(edits.size()), label(qsizetype(i + 1))))
                return qsizetype(i + 1);
        }
        return qsizetype(edits.size());
    }
    // A replacement asked for in this window changed the editor's bytes
    // since they were read: read again.
    QByteArray reread;
    if (!w.Bytes)
        reread = editor->Utf8Bytes(w.StartByte, w.StartByte + long(Utf8Length(text)));
    const QByteArray& old = w.Bytes ? *w.Bytes : reread;
    const bool ascii = old.size() == text.size(); // a character a byte
    const auto bytesOf = [&](qsizetype from, qsizetype n) {
        return ascii ? long(n) : long(Utf8Length(QStringView(text).mid(from, n)));
    };
    // The edits in bytes; a plain text's replacement is the same at every
    // hit, made once.
    std::vector<TByteEdit> bytes;
    bytes.reserve(edits.size());
    std::deque<QByteArray> withs;
    const QString* lastWith = nullptr;
    qsizetype at = 0; // characters of the window passed
    long byte = 0;    // where they end in `old`
    for (const TReplaceEdit& e : edits) {
        byte += bytesOf(at, e.Start - at);
        const long was = bytesOf(e.Start, e.Length);
        if (!lastWith || e.With != *lastWith)
            withs.push_back(e.With.toUtf8());
        lastWith = &e.With;
        bytes.push_back({byte, was, &withs.back()});
        byte += was;
        at = e.Start + e.Length;
    }
    const long caret = PutByteEdits(editor, w.StartByte, old, bytes);
    // The caret after the last replacement, as a replacement by hand leaves it.
    if (moveCaret && caret >= 0)
        editor->SendScintilla(B::SCI_GOTOPOS, caret);
    return qsizetype(edits.size());
}

// The scope a search in the selection keeps across find-next, as byte
// ranges of its editor that follow every insert and delete made since
// (typing over a hit, a replacement, an undo): an insert at a piece's edge
// goes inside it. The edits are noted as they come and applied when the
// scope is next used, so a key costs nothing in proportion to the scope.
class TKeptScope : public QObject {
public:
    static TKeptScope* Of(TSynEdit* e)
    {
        const QString name = QStringLiteral("zklKeptSearchScope");
        if (auto* kept = static_cast<TKeptScope*>(e->findChild<QObject*>(name, Qt::FindDirectChildrenOnly)))
            return kept;
        auto* kept = new TKeptScope(e);
        kept->setObjectName(name);
        return kept;
    }
    void Set(std::vector<TSearchPiece> pieces)
    {
        pieces_.clear();
        for (const TSearchPiece& p : pieces)
            pieces_.push_back({e_->CharIndexToPos(int(p.Start)), e_->CharIndexToPos(int(p.End))});
        edits_.clear();
    }
    void Clear()
    {
        pieces_.clear();
        edits_.clear();
    }
    // The pieces as characters now; empty when none is kept.
    std::vector<TSearchPiece> Pieces()
    {
        Catch();
        std::vector<TSearchPiece> out;
        for (const auto& [a, b] : pieces_)
            out.push_back({e_->PosToCharIndex(int(a)), e_->PosToCharIndex(int(b))});
        return out;
    }

private:
    explicit TKeptScope(TSynEdit* e) : QObject(e), e_(e)
    {
        connect(e, &QsciScintillaBase::SCN_MODIFIED, this,
                [this](int pos, int type, const char*, int length, int, int, int, int, int, int) {
                    if (pieces_.empty() || !(type & (B::SC_MOD_BEFOREINSERT | B::SC_MOD_BEFOREDELETE)))
                        return;
                    edits_.push_back({long(pos), (type & B::SC_MOD_BEFOREINSERT) ? long(length) : -long(length)});
                    if (edits_.size() >= 64)
                        Catch();
                });
    }
    void Catch()
    {
        for (const auto& [at, n] : edits_)
            for (auto& [a, b] : pieces_) {
                if (n >= 0) {
                    a += a > at ? n : 0;
                    b += b >= at ? n : 0;
                } else {
                    const long end = at - n;
                    a = a >= end ? a + n : qMin(a, at);
                    b = b >= end ? b + n : qMin(b, at);
                }
            }
        edits_.clear();
    }
    TSynEdit* e_;
    std::vector<std::pair<long, long>> pieces_, edits_;
};

// The bookmarks and line marks of a document before and after a replace
// run, put back by its undo and its redo: the component gathers the
// markers of the lines a replacement removes on one line, and its undo
// does the same. Marked in the run's undo step by two container actions.
class TMarkersAcrossUndo : public QObject {
public:
    static TMarkersAcrossUndo* Of(TSynEdit* e)
    {
        const QString name = QStringLiteral("zklMarkersAcrossUndo");
        if (auto* kept = static_cast<TMarkersAcrossUndo*>(e->findChild<QObject*>(name, Qt::FindDirectChildrenOnly)))
            return kept;
        auto* kept = new TMarkersAcrossUndo(e);
        kept->setObjectName(name);
        return kept;
    }
    // Before the run's first change, and after its last.
    void Before() { Mark(false); }
    void After() { Mark(true); }
    // The run puts in much of the text: undone or redone, it goes without
    // the component's index of lines in characters (see DropCharIndex).
    void NoteBig() { big_.insert(kTokenBase + next_); }

private:
    static constexpr int kTokenBase = 0x5A4C0000, kTokens = 0x10000;
    explicit TMarkersAcrossUndo(TSynEdit* e) : QObject(e), e_(e)
    {
        connect(e, &QsciScintillaBase::SCN_MODIFIED, this,
                [this](int, int type, const char*, int, int, int, int, int, int token, int) {
                    if (!(type & B::SC_MOD_CONTAINER) || token < kTokenBase || token >= kTokenBase + kTokens)
                        return;
                    // Undone, the state before the run; redone, the one after.
                    const bool after = (token - kTokenBase) & 1;
                    // The run's first step undone or redone comes first.
                    if (big_.count(token & ~1) && after == !(type & B::SC_PERFORMED_REDO))
                        e_->DropCharIndex();
                    const auto it = kept_.find(token);
                    if (it != kept_.end() && after == bool(type & B::SC_PERFORMED_REDO))
                        it->second.Restore(LastLine());
                });
    }
    int LastLine() const { return int(e_->SendScintilla(B::SCI_GETLINECOUNT)) - 1; }
    void Mark(bool after)
    {
        if (!after) {
            next_ = (next_ + 2) % kTokens;
            big_.erase(kTokenBase + next_);
        }
        const int token = kTokenBase + next_ + (after ? 1 : 0);
        kept_.erase(token);
        kept_.emplace(token, TKeptMarkers(e_, 0, LastLine()));
        e_->SendScintilla(B::SCI_ADDUNDOACTION, token, 0L);
    }
    TSynEdit* e_;
    int next_ = 0;
    std::map<int, TKeptMarkers> kept_;
    std::set<int> big_; // the runs' "before" tokens
};

// The scope of a run in the editor, as characters: the kept one of a search
// going on in the selection, else the selection's pieces, else everything.
// The scope of a run: the whole text, the selection, or (going on from the
// caret) the selection an earlier run in the selection kept, while the
// selection now (its last hit, or the caret) lies inside that one; `kept`
// tells which.
std::vector<TSearchPiece> ScopeOf(TSynEdit* editor, const TSearchSettings& s, int length, bool* kept)
{
    *kept = false;
    if (!s.InSelection)
        return {{0, length}};
    if (s.ContinueSearch && s.ScopeEditor == editor) {
        std::vector<TSearchPiece> pieces = TKeptScope::Of(editor)->Pieces();
        if (!pieces.empty() && editor->SelStart() >= pieces.front().Start && editor->SelEnd() <= pieces.back().End) {
            *kept = true;
            return pieces;
        }
    }
    std::vector<TSearchPiece> pieces;
    for (const TSynEdit::SelRange& r : editor->SelRanges())
        pieces.push_back({editor->PosToCharIndex(r.Start), editor->PosToCharIndex(r.End)});
    if (pieces.empty())
        pieces.push_back({0, length});
    return pieces;
}

// Where a run starts: the caret's side of the selection, or the scope's
// edge for a run over the entire scope; inside the scope.
qsizetype RunFrom(const TSearchRun& run, qsizetype scopeStart, qsizetype scopeEnd)
{
    const bool backward = run.Options & ssoBackwards;
    const qsizetype from = (run.Options & ssoEntireScope) ? (backward ? scopeEnd : scopeStart)
                                                          : (backward ? run.SelStart : run.SelEnd);
    return qBound(scopeStart, from, scopeEnd);
}

// A step of a long search as a progress window shows it: how far `at` is
// from where the run started, towards the scope's edge it goes to.
bool StepAt(TLongWork& work, bool backward, qsizetype from, qsizetype edge, qsizetype at, const QString& label)
{
    const qsizetype total = backward ? from - edge : edge - from;
    return work.Step(qMax<qsizetype>(0, backward ? from - at : at - from), qMax<qsizetype>(1, total), label);
}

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
    const qsizetype from = RunFrom(run, res.ScopeStart, res.ScopeEnd);
    const qsizetype edge = backward ? res.ScopeStart : res.ScopeEnd;
    const QString label = QStringLiteral("Поиск текста...");
    const long length = long(e->SendScintilla(B::SCI_GETLENGTH));
    const long lines = long(e->SendScintilla(B::SCI_GETLINECOUNT));
    const long scopeStartByte = e->CharIndexToPos(int(res.ScopeStart));
    const long scopeEndByte = e->CharIndexToPos(int(res.ScopeEnd));
    const long fromLine = LineOfByte(e, e->CharIndexToPos(int(from)));
    long a = fromLine, b = fromLine + 1; // the chunk's lines [a, b)
    long chunk = kFirstChunkBytes;
    bool first = true;
    QByteArray buffer;
    TTextWindow w;
    for (;;) {
        if (backward)
            a = LineOfByte(e, qMax(0L, LineStartByte(e, b) - chunk));
        else
            b = qMax(b, LineOfByte(e, qMin(length, LineStartByte(e, a) + chunk)) + 1);
        ReadLines(e, a, b, buffer, w);
        const qsizetype base = w.Base;
        TSearchRun part;
        part.SearchText = run.SearchText;
        part.RegExp = run.RegExp;
        part.Options = run.Options | ssoSelectedOnly;
        if (!first)
            part.Options |= ssoEntireScope;
        part.SelStart = run.SelStart - base;
        part.SelEnd = run.SelEnd - base;
        for (const TSearchPiece& p : run.Pieces)
            if (p.End >= base && p.Start <= base + w.Text.size())
                part.Pieces.push_back({qMax(p.Start, base) - base, qMin(p.End, base + w.Text.size()) - base});
        part.GoOn = [&](qsizetype at) { return StepAt(work, backward, from, edge, base + at, label); };
        if (!part.Pieces.empty()) {
            QString copy = w.Text;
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
        if (backward ? w.StartByte <= scopeStartByte || a == 0 : w.EndByte >= scopeEndByte || b >= lines)
            return res;
        if (!part.GoOn(backward ? 0 : w.Text.size())) {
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

// The rest of a replace-all with no more questions, from the line starting
// at byte `from` to the end, when the pattern can be looked for in the
// editor's bytes (see TUtf8Needle): 4 MB of them read at a time, searched
// and put back (see PutByteEdits), never read as text. Counts into
// `res.Count`; `step` tells the progress of the bytes done of `total`, false
// stops the run.
void ReplaceRestInBytes(TSynEdit* e, const TUtf8Needle& needle, const std::function<QByteArray(const char*)>& withAt,
                        bool constantWith, long from, TSearchResult& res, qsizetype& replaced, bool& changed,
                        const std::function<bool(long done, long total)>& step)
{
    const long total = qMax(1L, long(e->SendScintilla(B::SCI_GETLENGTH)) - from);
    long done = 0;
    QByteArray buffer;
    std::vector<TByteEdit> edits;
    std::deque<QByteArray> withs;
    const QByteArray constant = constantWith ? withAt(nullptr) : QByteArray();
    long a = from;
    long caret = -1;
    // Once the run looks set to put in a quarter of the text's bytes or more
    // (as far as it went, and this window), the component's index of lines
    // in characters is dropped for the rest of it: built anew once at the
    // end, it costs less than being kept up to date span by span.
    double put = 0;
    bool dropped = false;
    e->HoldStatus(true);
    const auto release = qScopeGuard([e] { e->HoldStatus(false); });
    for (;;) {
        const long length = long(e->SendScintilla(B::SCI_GETLENGTH));
        if (a >= length)
            break;
        const long b = LineStartByte(e, LineOfByte(e, qMin(length, a + kLastChunkBytes)) + 1);
        buffer = e->Utf8Bytes(a, b, std::move(buffer));
        edits.clear();
        withs.clear();
        const qsizetype size = buffer.size();
        for (qsizetype at = needle.Find(buffer.constData(), size, 0, size); at >= 0;
             at = needle.Find(buffer.constData(), size, at + needle.Size(), size)) {
            const QByteArray* with = &constant;
            if (!constantWith) {
                withs.push_back(withAt(buffer.constData() + at));
                with = &withs.back();
            }
            edits.push_back({long(at), long(needle.Size()), with});
        }
        if (!edits.empty()) {
            if (!changed)
                TMarkersAcrossUndo::Of(e)->Before();
            changed = true;
            put += double(SpannedBytes(edits));
            if (!dropped && put / double(done + b - a) * double(total) >= double(length) / 4) {
                e->DropCharIndex();
                TMarkersAcrossUndo::Of(e)->NoteBig();
                dropped = true;
            }
            caret = PutByteEdits(e, a, buffer, edits);
            res.Count += int(edits.size());
            replaced += qsizetype(edits.size());
        }
        long grown = 0;
        for (const TByteEdit& d : edits)
            grown += long(d.With->size()) - d.Length;
        done += b - a;
        a = b + grown;
        if (!step(done, total)) {
            res.Stopped = true;
            break;
        }
    }
    if (caret >= 0)
        e->SendScintilla(B::SCI_GOTOPOS, caret);
}

// A replace run over the editor's own text: a scope that is a selection is
// read as the lines it covers, the whole document a chunk at a time from
// the caret (the first question comes after a few lines' reading), and the
// replacements go in counted from the chunk's start. Positions of the run
// and of the result are the document's; `ask` gets hits in them too.
TSearchResult ReplaceInEditor(TSynEdit* e, const TSearchRun& run,
                              const std::function<TReplaceAction(const TSearchHit&)>& ask, TLongWork& work,
                              bool& changed)
{
    TSearchResult res;
    const bool backward = run.Options & ssoBackwards;
    const qsizetype scopeStart = run.Pieces.front().Start, scopeEnd = run.Pieces.back().End;
    const bool wholeText = run.Pieces.size() == 1 && scopeStart == 0 && scopeEnd == e->TextLength();
    const qsizetype from = RunFrom(run, scopeStart, scopeEnd);
    auto lineOfIndex = [&](qsizetype i) { return LineOfByte(e, e->CharIndexToPos(int(i))); };
    long a = 0, b = 0; // the window's lines [a, b)
    if (!wholeText) {
        a = lineOfIndex(scopeStart);
        b = lineOfIndex(scopeEnd) + 1;
    } else if (backward) {
        b = lineOfIndex(from) + 1;
    } else {
        a = lineOfIndex(from);
    }
    qsizetype replaced = 0;
    // The progress window's text, made anew only when the count moved.
    QString shownLabel;
    qsizetype shownCount = -1;
    const auto label = [&](qsizetype count) -> const QString& {
        if (count != shownCount) {
            shownCount = count;
            shownLabel = FormatText(QStringLiteral("Замена текста... Заменено: %s"), {QString::number(count)});
        }
        return shownLabel;
    };
    long chunk = kFirstChunkBytes;
    bool first = true, prompt = run.Options & ssoPrompt, caretSet = false;
    qsizetype grown = 0; // what the replacements before the window grew the text (forward)
    QByteArray buffer;
    TTextWindow w;
    const TSearchPattern pattern(run.SearchText, run.RegExp, run.Options & ssoMatchCase, run.Options & ssoWholeWord);
    const TUtf8Needle needle(pattern);
    for (;;) {
        if (wholeText && !backward && !first && !prompt && needle.IsValid()) {
            // Nothing more is asked: the rest goes in bytes.
            const QString lineBreak = e->LineBreak();
            const auto with = [&](const char* hit) {
                const QString h = hit ? QString::fromUtf8(hit, needle.Size()) : run.SearchText;
                return NormalizeLineBreaks(pattern.Expand(run.ReplaceText, {h}), lineBreak).toUtf8();
            };
            // An expression's replacement may name the hit ("$0"), which a
            // case-blind search finds in more than one spelling.
            const bool constant = !run.RegExp || (run.Options & ssoMatchCase)
                                  || pattern.Expand(run.ReplaceText, {QStringLiteral("a")})
                                         == pattern.Expand(run.ReplaceText, {QStringLiteral("b")});
            const long startByte = LineStartByte(e, a);
            const qsizetype startIndex = e->PosToCharIndex(int(startByte)) - grown;
            ReplaceRestInBytes(e, needle, with, constant, startByte, res, replaced, changed, [&](long done, long total) {
                const qsizetype at = startIndex + qsizetype(double(scopeEnd - startIndex) * double(done) / double(total));
                return StepAt(work, false, from, scopeEnd, at, label(replaced));
            });
            return res;
        }
        if (wholeText && backward)
            a = LineOfByte(e, qMax(0L, LineStartByte(e, b) - chunk));
        else if (wholeText)
            b = qMax(a + 1, LineOfByte(e, qMin(long(e->SendScintilla(B::SCI_GETLENGTH)), LineStartByte(e, a) + chunk))
                                + 1);
        const long linesBefore = long(e->SendScintilla(B::SCI_GETLINECOUNT));
        const bool last = backward ? a == 0 : b >= linesBefore;
        ReadLines(e, a, b, buffer, w);
        const qsizetype base = w.Base;
        TSearchRun part;
        part.SearchText = run.SearchText;
        part.ReplaceText = run.ReplaceText;
        part.RegExp = run.RegExp;
        part.Options = run.Options | ssoSelectedOnly;
        if (!prompt)
            part.Options &= ~unsigned(ssoPrompt);
        if (!first)
            part.Options |= ssoEntireScope;
        part.SelStart = run.SelStart - base;
        part.SelEnd = run.SelEnd - base;
        if (wholeText) {
            part.Pieces.push_back({0, w.Text.size()});
        } else {
            for (const TSearchPiece& p : run.Pieces)
                part.Pieces.push_back({p.Start - base, p.End - base});
        }
        // The bar and the count tell the whole run, not the window: what
        // is replaced so far, the answers at the questions included.
        part.GoOn = [&](qsizetype at) {
            return StepAt(work, backward, from, backward ? scopeStart : scopeEnd, base + at - grown, label(replaced));
        };
        if (ask)
            part.Ask = [&](const TSearchHit& hit) {
                TSearchHit h = hit;
                h.Start += base;
                h.LineStart += base;
                h.LineEnd += base;
                h.Line += int(w.FirstLine);
                return ask(h);
            };
        part.Apply = [&](qsizetype start, qsizetype length, const QString& with) {
            const QString inserted = NormalizeLineBreaks(with, e->LineBreak());
            if (!changed)
                TMarkersAcrossUndo::Of(e)->Before();
            const int before = e->TextLength();
            e->Select(int(base + start), int(length));
            e->SetSelText(inserted);
            QString put = inserted;
            if (const qsizetype grew = e->TextLength() - before + length; grew != inserted.size()) {
                // A Windows-1251 document refuses what it cannot hold.
                if (grew == 0 || e->SelLength() > 0)
                    return w.Text.mid(start, length);
                // A replacement that would make a line too long went in
                // broken: the run goes on from what the editor holds.
                e->Select(int(base + start), int(grew));
                put = e->SelText();
                e->SetSelStart(int(base + start + grew));
            }
            changed = true;
            ++replaced;
            w.Bytes = nullptr; // the window's bytes read are old now
            return put;
        };
        part.ApplyAll = [&](std::vector<TReplaceEdit>& edits) {
            if (!changed && !edits.empty())
                TMarkersAcrossUndo::Of(e)->Before();
            // Backward, the caret stays after the last replacement of the
            // first chunk that had any, as one pass over the scope leaves it.
            const qsizetype before = replaced;
            const qsizetype done = ApplyEdits(e, w, edits, work, !(backward && caretSet),
                                              [&](qsizetype n) { return label(before + n); });
            replaced = before + done;
            caretSet = caretSet || done > 0;
            changed = changed || done > 0;
            return done;
        };
        const qsizetype size = w.Text.size();
        const TSearchResult r = SearchReplace(w.Text, part);
        res.Count += r.Count;
        if (!wholeText)
            for (const TSearchPiece& p : r.Pieces)
                res.Pieces.push_back({p.Start + base, p.End + base});
        if (r.GaveUp || r.Stopped || r.Cancelled || !wholeText || last) {
            res.GaveUp = r.GaveUp;
            res.GaveUpAt = r.GaveUp ? r.GaveUpAt + base : -1;
            res.Stopped = r.Stopped;
            return res;
        }
        if (r.AnsweredAll)
            prompt = false;
        if (!part.GoOn(backward ? 0 : w.Text.size())) {
            res.Stopped = true;
            return res;
        }
        first = false;
        chunk = qMin(chunk * 2, kLastChunkBytes);
        if (backward) {
            b = a;
        } else {
            // The lines the window's replacements added or took move the rest.
            a = b + long(e->SendScintilla(B::SCI_GETLINECOUNT)) - linesBefore;
            grown += w.Text.size() - size;
        }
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
    // The component refuses the edits of a read-only text, but a replace run
    // would still count them and mark the document changed.
    if (replace && editor->ReadOnly())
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
    bool keptScope = false;
    run.Pieces = ScopeOf(editor, s, length, &keptScope);
    // A search in a selection just made covers the whole of it, wherever
    // the caret stands in it; going on from the caret is for the runs after
    // it, in the scope it kept.
    if (s.InSelection && !keptScope)
        run.Options |= ssoEntireScope;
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
        // Nothing typed meanwhile changes the text under the run or answers
        // for the user: it waits for the run's end.
        TRunKeyHold held(editor);
        work.HoldKeysWith(&held);
        std::unique_ptr<TfmConfirmReplace> box;
        qsizetype answered = 0;
        const auto ask = [&](const TSearchHit& hit) {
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
                if (!box) {
                    box = std::make_unique<TfmConfirmReplace>(area);
                    held.Watch(box.get());
                }
                box->PlaceNearMatch(client, g.x(), g.y(), g.y() + h, with);
                const int a = box->exec();
                return a >= 0 && a <= 3 ? TReplaceAction(a) : TReplaceAction::Cancel;
            }();
            if (macro.Kept)
                *macro.Kept << int(answer);
            return answer;
        };
        bool changed = false;
        editor->beginUndoAction();
        r = ReplaceInEditor(editor, run, ask, work, changed);
        // A replace-all that grows a line (";" by ";\n" is fine, "a" by
        // "aaaa" on a long line is not) past what a loaded text may show
        // would hold the window for seconds at each key: such a line is
        // broken as a loaded one is cut, in the same undo step.
        if (changed && !r.Stopped && editor->TextLength() > length)
            if (const qsizetype breaks = editor->BreakLinesOver(kMaxShownLine))
                emit editor->replacedLinesBroken(breaks);
        if (changed)
            TMarkersAcrossUndo::Of(editor)->After();
        editor->endUndoAction();
        // Stopped from its progress window: the document as it was, and no
        // redo brings back the half of the run done before the stop.
        if (r.Stopped && changed) {
            editor->undo();
            editor->BarRedo();
        }
        work.Close();
        box.reset();
        if (held.HasKeys()) {
            // The keys typed meanwhile go where the user was (the run
            // stopped and undone) or beside the hit last shown: never over
            // a selected hit.
            if (r.Stopped && changed)
                editor->SetSelStart(int(qMin<qsizetype>(run.SelEnd, editor->TextLength())));
            else if (editor->SelLength() > 0)
                editor->SetSelStart(editor->SelEnd());
        }
        lengthAfter = editor->TextLength();
        if (r.Pieces.empty())
            r.Pieces.push_back({0, lengthAfter});
    }
    s.ScopeEditor = editor;
    if (s.InSelection)
        TKeptScope::Of(editor)->Set(r.Pieces);
    else
        TKeptScope::Of(editor)->Clear();
    if (r.Invalid) {
        ShowMessage(MsgKind::Information,
                    FormatText(QStringLiteral("Ошибка в регулярном выражении \"%s\": %s"), {QuotedForMessage(s.SearchText), r.Error}),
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
                                QuotedForMessage(s.SearchText)}),
                    MsgButtons::Ok, mainWindow);
        return r.Count;
    }
    if (r.Stopped)
        return r.Count;
    if (r.Count == 0) {
        if (!macro.Quiet)
            ShowMessage(MsgKind::Information, FormatText(QStringLiteral("Текст \"%s\" не найден!"), {QuotedForMessage(s.SearchText)}),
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
