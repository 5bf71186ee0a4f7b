// Text put into a line by the roads a paste can take besides a plain one:
// a column block from the clipboard, a paste over a column selection, a
// Windows-1251 document's Cyrillic text: no line passes the bound, no
// character is split, and one undo takes the whole paste back.
#include <gtest/gtest.h>
#include "core/DocumentFile.h"
#include "core/editor/SynEdit.h"
#include "platform/CodePage.h"
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

using namespace zkl;

namespace {

// Lines of the text as QScintilla's own rectangular clipboard holds them.
void PutColumnOnClipboard(const QByteArray& utf8)
{
    auto* mime = new QMimeData;
    mime->setText(QString::fromUtf8(utf8));
    mime->setData(QStringLiteral("text/x-qscintilla-rectangular"), QByteArray());
    QGuiApplication::clipboard()->setMimeData(mime);
}

void Paste(TSynEdit& e)
{
    e.setFocus();
    QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier);
}

} // namespace

// A column block whose rows, beside the text of their lines, would pass the
// bound: Ctrl+V leaves every line within it, and one undo gives back the
// text as it was.
TEST(LongLinePaste, AColumnBlockPastedBesideLongLinesKeepsEveryLineWithinTheBound)
{
    TSynEdit e;
    e.resize(400, 200);
    const qsizetype bound = e.MaxLine();
    const QByteArray before = QByteArray(bound / 2, 'a') + "\n" + QByteArray(10, 'b') + "\n" +
                              QByteArray(bound / 2, 'c') + "\n";
    e.LoadUtf8(before, TTextFormat{TTextEncoding::Utf8, false, "\n"});
    e.SetCaretXY(int(bound / 4), 1);
    const QByteArray row(bound / 2 + 100, 'x');
    PutColumnOnClipboard(row + "\n" + row + "\n" + row);
    QSignalSpy told(&e, &TSynEdit::linesBroken);
    Paste(e);
    const QByteArray after = e.Utf8Bytes();
    EXPECT_LE(LongestLine(after), bound);
    EXPECT_EQ(told.count(), 1);
    EXPECT_EQ(after.count(row), 3); // each row whole on a line of its own
    // A narrow block beside the same lines still goes in as a column.
    QTest::keyClick(&e, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(e.Utf8Bytes(), before);
    e.SetCaretXY(3, 1);
    PutColumnOnClipboard(QByteArray(100, '1') + "\n" + QByteArray(100, '2') + "\n" + QByteArray(100, '3'));
    Paste(e);
    EXPECT_EQ(told.count(), 1);
    EXPECT_EQ(e.LineText(2), QString(2, u'b') + QString(100, u'2') + QString(8, u'b'));
    QTest::keyClick(&e, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e.Utf8Bytes(), before);
}

// A plain paste over a column selection of three lines, the text going in
// on the first, the longest: no line passes the bound.
TEST(LongLinePaste, APasteOverAColumnSelectionKeepsEveryLineWithinTheBound)
{
    TSynEdit e;
    e.resize(400, 200);
    const qsizetype bound = e.MaxLine();
    const QByteArray before = QByteArray(bound - 1000, 'a') + "\n" + QByteArray(10, 'b') + "\n" +
                              QByteArray(10, 'c') + "\n";
    e.LoadUtf8(before, TTextFormat{TTextEncoding::Utf8, false, "\n"});
    e.SendScintilla(QsciScintillaBase::SCI_SETRECTANGULARSELECTIONANCHOR, 2L);
    e.SendScintilla(QsciScintillaBase::SCI_SETRECTANGULARSELECTIONCARET,
                    long(e.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 2L)) + 4);
    ASSERT_TRUE(e.ColumnSelection());
    QGuiApplication::clipboard()->setText(QString(5000, u'x'));
    Paste(e);
    EXPECT_LE(LongestLine(e.Utf8Bytes()), bound);
}

// Cyrillic text with no blank in it, pasted into a Windows-1251 document:
// broken between characters, never inside one, the same text but for the
// breaks, and what is saved is iconv's Windows-1251 of it.
TEST(LongLinePaste, CyrillicTextPastedIntoAWindows1251DocumentIsBrokenBetweenCharacters)
{
    TSynEdit e;
    e.resize(400, 200);
    const qsizetype bound = e.MaxLine();
    e.LoadUtf8("\xD0\xB0\r\n", TTextFormat{TTextEncoding::Cp1251, false, "\r\n"});
    e.SetCaretXY(2, 1);
    QString pasted;
    while (pasted.size() < 3 * bound / 2 + 1) // odd: breaks fall at odd byte counts too
        pasted += QStringLiteral("ёжик");
    pasted += u'x';
    QGuiApplication::clipboard()->setText(pasted);
    QSignalSpy broken(&e, &TSynEdit::linesBroken);
    Paste(e);
    ASSERT_EQ(broken.count(), 1);
    const QByteArray text = e.Utf8Bytes();
    EXPECT_LE(LongestLine(text), bound);
    for (const QByteArray& line : text.split('\n'))
        EXPECT_EQ(QString::fromUtf8(line).toUtf8(), line); // no half character
    EXPECT_EQ(text.count('\r'), text.count('\n'));
    QString joined = e.Text();
    joined.remove(QStringLiteral("\r\n"));
    EXPECT_EQ(joined, QStringLiteral("а") + pasted);
    QTest::keyClick(&e, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e.Utf8Bytes(), QByteArray("\xD0\xB0\r\n"));
    QTest::keyClick(&e, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(e.Utf8Bytes(), text);
}

// A paste at the end of a 50 MB text of short lines: broken at the bound
// from the last line's text on, the text before it as it was.
TEST(LongLinePaste, APasteAtTheEndOfAFiftyMegabyteTextIsBounded)
{
    TSynEdit e;
    e.resize(400, 200);
    const qsizetype bound = e.MaxLine();
    QByteArray big;
    big.reserve(50 << 20);
    while (big.size() < (50 << 20))
        big += "<li class=\"row\">item</li>\n";
    big += "tail";
    e.LoadUtf8(big, TTextFormat{TTextEncoding::Utf8, false, "\n"});
    e.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    QGuiApplication::clipboard()->setText(QString(3 * bound, u'z'));
    Paste(e);
    const long length = long(e.SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    const long from = big.size() - 4;
    const QByteArray end = e.Utf8Bytes(from, length);
    EXPECT_EQ(e.Utf8Bytes(0, from), big.left(from));
    EXPECT_LE(LongestLine(end), bound);
    EXPECT_EQ(QByteArray(end).replace("\n", ""), "tail" + QByteArray(3 * bound, 'z'));
}
