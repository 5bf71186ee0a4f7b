// Reading an editor's text without copying it whole: searches in its own
// buffer find what the whole text's search finds, wherever the editor's gap
// lies, and leave the gap where it is.
#include <gtest/gtest.h>

#include "core/editor/SynEdit.h"
#include "core/editor/TextSnapshot.h"

using namespace zkl;
using B = QsciScintillaBase;

TEST(TextSnapshot, BufferSearchesAgreeWithTheWholeTextWhereverTheGapIs)
{
    TSynEdit e;
    const QByteArray text = QStringLiteral("<html><title>Заголовок</title>\n<p>a<b>тег</b> <i>x</i></p>\n").toUtf8();
    const QByteArray needles[] = {"<title>", "</title>", "<b>", "</p>", "\n", "x</i", "нет"};
    // Every gap position: an insertion there and its deletion leave the
    // text as it was and the gap at that position.
    for (long gap = 0; gap <= long(text.size()); ++gap) {
        e.LoadUtf8(text, {TTextEncoding::Utf8, false, "\n"});
        e.SendScintilla(B::SCI_INSERTTEXT, static_cast<unsigned long>(gap), "#");
        e.SendScintilla(B::SCI_DELETERANGE, static_cast<unsigned long>(gap), 1L);
        const long at = long(e.SendScintilla(B::SCI_GETGAPPOSITION));
        ASSERT_EQ(at, gap);
        for (const QByteArray& n : needles)
            for (long from : {0L, 5L, gap, long(text.size()) - 3})
                ASSERT_EQ(FindInEditor(&e, n, from), long(text.indexOf(n, from)))
                    << n.constData() << " from " << from << " gap " << gap;
        for (char c : {'<', '>', '\n', 'q'})
            for (long to : {0L, 1L, gap, long(text.size())})
                ASSERT_EQ(LastByteInEditor(&e, c, to), to == 0 ? -1L : long(text.lastIndexOf(c, to - 1)))
                    << c << " before " << to << " gap " << gap;
        EXPECT_EQ(BytesInEditor(&e, 6, 13), QByteArray("<title>"));
        EXPECT_EQ(BytesInEditor(&e, long(text.size()) - 2, 1000), text.right(2));
        EXPECT_EQ(long(e.SendScintilla(B::SCI_GETGAPPOSITION)), gap); // nothing moved the text
    }
}
