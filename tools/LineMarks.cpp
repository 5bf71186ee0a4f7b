#include "tools/LineMarks.h"

#include <Qsci/qsciscintilla.h>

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
    const int lines = e->lines();
    for (int line = 0; line < lines; ++line) {
        const unsigned m = unsigned(e->SendScintilla(QsciScintillaBase::SCI_MARKERGET, line));
        const bool bookmark = m & kBookmarkMask;
        if (line == caretLine)
            SetLineMark(e, line, bookmark ? kind : 0);
        else if (!bookmark && (m & kLineMarkMask))
            SetLineMark(e, line, 0);
    }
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
        unsigned used = 0;
        for (int l = 0; l < e->lines(); ++l)
            used |= unsigned(e->SendScintilla(QsciScintillaBase::SCI_MARKERGET, l)) & kBookmarkMask;
        int n = 9;
        for (int i = 0; i < 10; ++i)
            if (!(used & (1u << i))) {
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
    for (int line = int(e->SendScintilla(QsciScintillaBase::SCI_MARKERNEXT, 0, kLineMarkMask)); line >= 0;
         line = int(e->SendScintilla(QsciScintillaBase::SCI_MARKERNEXT, line + 1, kLineMarkMask))) {
        const unsigned m = unsigned(e->SendScintilla(QsciScintillaBase::SCI_MARKERGET, line));
        const int keep = (m & kBookmarkMask) ? LineMarkKindAt(e, line) : 0;
        for (int k = mkPointer; k <= mkError; ++k)
            if ((m & (1u << k)) && k != keep)
                e->SendScintilla(QsciScintillaBase::SCI_MARKERDELETE, line, k);
    }
}

} // namespace zkl
