#include "tools/LineMarks.h"

#include <Qsci/qsciscintilla.h>
#include <map>

#include "core/editor/SynEdit.h"

namespace zkl {
namespace {
int g_currentKind = mkPointer;
}

int CurrentMarkKind()
{
    return g_currentKind;
}

void SetCurrentMarkKind(int kind)
{
    g_currentKind = (kind >= mkPointer && kind <= mkError) ? kind : mkPointer;
}

void DefineLineMarkers(QsciScintilla* e)
{
    if (!e)
        return;
    static const QColor colours[] = {QColor(0x20, 0x60, 0xD0), QColor(0xB0, 0x40, 0xB0),
                                     QColor(0xE0, 0xA0, 0x00), QColor(0x20, 0x90, 0x20),
                                     QColor(0xD0, 0x20, 0x20)};
    static const QsciScintilla::MarkerSymbol shapes[] = {QsciScintilla::RightTriangle, QsciScintilla::Circle,
                                                         QsciScintilla::Rectangle, QsciScintilla::SmallRectangle,
                                                         QsciScintilla::RightArrow};
    for (int k = mkPointer; k <= mkError; ++k) {
        // Through the widget, which then takes the marker's colours (it
        // ignores them for a marker it did not define itself).
        e->markerDefine(shapes[k - mkPointer], k);
        e->setMarkerBackgroundColor(colours[k - mkPointer], k);
        e->setMarkerForegroundColor(colours[k - mkPointer].darker(), k);
    }
}

int LineMarkKindAt(QsciScintilla* e, int line)
{
    if (!e)
        return 0;
    const unsigned m = unsigned(e->SendScintilla(QsciScintillaBase::SCI_MARKERGET, line));
    for (int k = mkPointer; k <= mkError; ++k)
        if (m & (1u << k))
            return k;
    return 0;
}

int NextMarkedLine(QsciScintilla* e, int from, unsigned mask)
{
    return e ? int(e->SendScintilla(QsciScintillaBase::SCI_MARKERNEXT, from, mask)) : -1;
}

static void SetLineMark(QsciScintilla* e, int line, int kind)
{
    for (int k = mkPointer; k <= mkError; ++k)
        e->SendScintilla(QsciScintillaBase::SCI_MARKERDELETE, line, k);
    if (kind >= mkPointer && kind <= mkError)
        e->SendScintilla(QsciScintillaBase::SCI_MARKERADD, line, kind);
}

void AddImageMark(QsciScintilla* e, int kind)
{
    if (!e)
        return;
    int caretLine = 0, col = 0;
    e->getCursorPosition(&caretLine, &col);
    const unsigned caretMarks = unsigned(e->SendScintilla(QsciScintillaBase::SCI_MARKERGET, caretLine));
    SetLineMark(e, caretLine, (caretMarks & kBookmarkMask) ? kind : 0);
    // Orphans: only lines that carry a line mark are visited, found by the
    // component's own marker search.
    for (int line = NextMarkedLine(e, 0, kLineMarkMask); line >= 0; line = NextMarkedLine(e, line + 1, kLineMarkMask))
        if (!(unsigned(e->SendScintilla(QsciScintillaBase::SCI_MARKERGET, line)) & kBookmarkMask))
            SetLineMark(e, line, 0);
    e->viewport()->update();
}

void ToggleLineMark(QsciScintilla* e, int line, int kind,
                    const std::function<void(int command)>& runCommand)
{
    if (!e)
        return;
    const unsigned m = unsigned(e->SendScintilla(QsciScintillaBase::SCI_MARKERGET, line));
    if (m & kBookmarkMask) {
        if (kind < 0) {
            const int cur = LineMarkKindAt(e, line);
            kind = (cur == 0 || cur == mkError) ? mkPointer : cur + 1;
        }
        SetLineMark(e, line, kind);
    } else {
        int n = 9;
        for (int i = 0; i < 10; ++i)
            if (NextMarkedLine(e, 0, 1u << i) < 0) {
                n = i;
                break;
            }
        if (runCommand)
            runCommand(351 + n);
    }
    e->viewport()->update();
}

} // namespace zkl

namespace zkl {

void DeleteLineMarks(QsciScintilla* e, int line)
{
    if (!e)
        return;
    for (int n = 0; n <= mkError; ++n)
        e->SendScintilla(QsciScintillaBase::SCI_MARKERDELETE, line, n);
    e->viewport()->update();
}

bool ClearAllMarks(QsciScintilla* e)
{
    if (!e)
        return false;
    const unsigned all = kBookmarkMask | kLineMarkMask;
    if (int(e->SendScintilla(QsciScintillaBase::SCI_MARKERNEXT, 0, all)) < 0)
        return false;
    for (int n = 0; n <= mkError; ++n)
        e->SendScintilla(QsciScintillaBase::SCI_MARKERDELETEALL, n);
    e->viewport()->update();
    return true;
}

void NormalizeLineMarks(QsciScintilla* e)
{
    if (!e)
        return;
    // Only marked lines are visited.
    for (int line = NextMarkedLine(e, 0, kLineMarkMask); line >= 0; line = NextMarkedLine(e, line + 1, kLineMarkMask)) {
        const unsigned m = unsigned(e->SendScintilla(QsciScintillaBase::SCI_MARKERGET, line));
        const int keep = (m & kBookmarkMask) ? LineMarkKindAt(e, line) : 0;
        for (int k = mkPointer; k <= mkError; ++k)
            if ((m & (1u << k)) && k != keep)
                e->SendScintilla(QsciScintillaBase::SCI_MARKERDELETE, line, k);
    }
}

namespace {
// Markers that belong to a line: the bookmarks, the line marks and their
// backgrounds.
constexpr unsigned kKeptMarkers = ((2u << mkError) - 1) | kMarkBackgroundMask;
} // namespace

TKeptMarkers::TKeptMarkers(TSynEdit* e, int first, int last) : e_(e), first_(first), last_(last)
{
    for (int n = 0; n < kBookmarkCount; ++n)
        column_[size_t(n)] = e->BookmarkColumn(n);
    ForMarkedLines(first, last, [&](int line) {
        saved_.append({line, unsigned(e->SendScintilla(QsciScintillaBase::SCI_MARKERGET, line)) & kKeptMarkers});
    });
}

QList<int> TKeptMarkers::Lines() const
{
    QList<int> lines;
    for (const TLineMarkers& m : saved_)
        lines << m.Line;
    return lines;
}

void TKeptMarkers::Restore(int newLast, const std::function<int(int)>& newLineOf)
{
    if (last_ == first_)
        return;
    std::map<int, unsigned> wanted;
    bool lit = false; // the marks' backgrounds were shown
    for (const TLineMarkers& m : saved_) {
        wanted[std::min(newLineOf ? newLineOf(m.Line) : m.Line, newLast)] |= m.Mask;
        lit = lit || (m.Mask & kMarkBackgroundMask);
    }
    ForMarkedLines(first_, newLast, [&](int line) { wanted.emplace(line, 0u); });
    for (const auto& [line, mask] : wanted) {
        bool lineMarkKept = false; // one line mark a line, as the gutter keeps them
        const unsigned has = unsigned(e_->SendScintilla(QsciScintillaBase::SCI_MARKERGET, line));
        const auto put = [&, line = line](int n, bool want) {
            if (want && !(has & (1u << n)))
                e_->SendScintilla(QsciScintillaBase::SCI_MARKERADD, line, n);
            else if (!want && (has & (1u << n)))
                DeleteEveryMarker(line, n);
        };
        for (int n = 0; n <= mkError; ++n) {
            bool want = mask & (1u << n);
            if (n < kBookmarkCount) {
                if (want && e_->BookmarkLine(n) != line + 1)
                    e_->SetBookmark(n, line + 1, column_[size_t(n)]);
                continue;
            }
            want = want && !lineMarkKept;
            lineMarkKept = lineMarkKept || want;
            put(n, want);
        }
        // A background goes with the line mark its line kept (the component
        // gathers them on one line as it does the marks).
        const int kind = LineMarkKindAt(e_, line);
        for (int k = mkPointer; k <= mkError; ++k)
            put(kMarkBackground0 + k - mkPointer, lit && kind == k);
    }
}

// The component gathers the markers of the lines it removes on one line, as
// many of a number as there were lines: deleting one leaves the others.
void TKeptMarkers::DeleteEveryMarker(int line, int n) const
{
    while (unsigned(e_->SendScintilla(QsciScintillaBase::SCI_MARKERGET, line)) & (1u << n))
        e_->SendScintilla(QsciScintillaBase::SCI_MARKERDELETE, line, n);
}

// Only the lines that hold a marker are visited, found by the component's
// own search: the span may be a whole 50 MB page.
void TKeptMarkers::ForMarkedLines(int from, int to, const std::function<void(int)>& visit) const
{
    for (int line = NextMarkedLine(e_, from, kKeptMarkers); line >= 0 && line <= to;
         line = NextMarkedLine(e_, line + 1, kKeptMarkers))
        visit(line);
}

} // namespace zkl
