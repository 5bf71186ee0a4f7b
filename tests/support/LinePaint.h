#pragma once
// What an editor line looks like on screen, for tests of line colours.
#include <QApplication>
#include <QColor>
#include <QImage>

#include "core/editor/SynEdit.h"

namespace zkl::test {

// The colour near the right edge of a line (1-based) as the editor paints it.
inline QColor LinePaint(TSynEdit* e, int line)
{
    QApplication::processEvents();
    const long pos = e->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line - 1);
    const int y = int(e->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, pos)) + 2;
    const QImage img = e->viewport()->grab().toImage();
    return img.pixelColor(img.width() - 4, y);
}

} // namespace zkl::test
