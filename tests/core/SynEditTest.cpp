// The editor wrapper speaks character indexes of the document's text (its
// own line breaks included); QScintilla underneath counts UTF-8 bytes.
#include <gtest/gtest.h>

#include "core/editor/KeyMap.h"
#include "core/editor/SynEdit.h"
#include "platform/CodePage.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QSignalSpy>
#include <QTest>

#include <climits>
#include <functional>

using namespace zkl;

namespace {

QByteArray Cp(const char* utf8)
{
    return EncodeCp1251(QString::fromUtf8(utf8));
}

} // namespace

TEST(SynEdit, CharIndexAndPositionRoundTripOverCyrillic)
{
    TSynEdit e;
    e.LoadFromBytes(Cp("Привет, мир\r\nabc\nЁж"));
    const QString text = e.Text();
    // The line breaks stay as the file has them.
    ASSERT_EQ(text, QString::fromUtf8("Привет, мир\r\nabc\nЁж"));
    ASSERT_EQ(e.TextLength(), text.size());
    // Every character index maps to the byte position of that character.
    for (int i = 0; i <= text.size(); ++i) {
        const int pos = e.CharIndexToPos(i);
        EXPECT_EQ(pos, text.left(i).toUtf8().size()) << "index " << i;
        EXPECT_EQ(e.PosToCharIndex(pos), i) << "index " << i;
    }
    // Out of range indexes are clamped.
    EXPECT_EQ(e.CharIndexToPos(-5), 0);
    EXPECT_EQ(e.CharIndexToPos(text.size() + 10), text.toUtf8().size());
}

// The component keeps its own index of where each line starts in characters;
// an edit that joins a CR and an LF into one line break (or parts them) must
// leave every later index true.
TEST(SynEdit, CharIndexesStayTrueWhenAnEditJoinsOrPartsACrAndAnLf)
{
    struct Case {
        const char* name;
        const char* text;
        int pos;    // byte position of the edit
        int remove; // bytes removed there
        const char* insert;
    };
    const Case cases[] = {
        {"LF typed after a lone CR", "ab\rcd\ref\rgh", 3, 0, "\n"},
        {"CR typed before an LF", "ab\ncd\nef\ngh", 2, 0, "\r"},
        {"text ending in CR before an LF", "ab\ncd\nef", 2, 0, "\u0436\r"},
        {"text starting with LF after a CR", "ab\rcd\ref", 3, 0, "\n\u0436"},
        {"what stood between a CR and an LF deleted", "ab\rX\ncd\nef", 3, 1, ""},
        {"the LF of a CR LF deleted", "ab\r\ncd\r\nef", 3, 1, ""},
        {"text put between a CR and an LF", "ab\r\ncd\r\nef", 3, 0, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSynEdit e;
        e.setUtf8(true);
        e.LoadFromBytes(QByteArray(c.text));
        const QByteArray insert = QString::fromUtf8(c.insert).toUtf8();
        e.SendScintilla(QsciScintillaBase::SCI_SETTARGETSTART, c.pos);
        e.SendScintilla(QsciScintillaBase::SCI_SETTARGETEND, c.pos + c.remove);
        e.SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, (unsigned long)insert.size(), insert.constData());
        const QString text = e.Text();
        for (int i = 0; i <= text.size(); ++i) {
            const int pos = e.CharIndexToPos(i);
            ASSERT_EQ(pos, text.left(i).toUtf8().size()) << "index " << i;
            ASSERT_EQ(e.PosToCharIndex(pos), i) << "index " << i;
        }
        for (int line = 1; line <= e.Lines().size(); ++line)
            EXPECT_EQ(e.PosToCharIndex(int(e.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line - 1))),
                      e.IndexOfLineStart(line))
                << "line " << line;
    }
}

TEST(SynEdit, CaretColumnStaysTrueThroughKeysAndEditsOnOneLongLine)
{
    // The column is counted on from the last one while the text before it
    // stays; every step is checked against the line's own characters.
    TSynEdit e;
    e.resize(400, 200);
    QString line;
    for (int i = 0; i < 2000; ++i)
        line += (i % 7 == 0) ? QString::fromUtf8("ж") : QString::number(i % 10);
    e.LoadUtf8((line + QStringLiteral("\n") + line).toUtf8(), TTextFormat{TTextEncoding::Utf8, false, "\n"});
    auto expectColumn = [&](const char* step) {
        const int y = e.CaretY();
        const int index = e.CaretIndex() - e.IndexOfLineStart(y);
        EXPECT_EQ(e.CaretX(), index + 1) << step;
        EXPECT_EQ(e.SelStart(), e.CaretIndex()) << step;
        EXPECT_EQ(e.LineText(y).left(index).size(), index) << step;
    };
    auto key = [&](int k, Qt::KeyboardModifiers m = Qt::NoModifier, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, k, m, text);
        QCoreApplication::sendEvent(&e, &press);
    };
    e.SetCaretXY(1, 1);
    expectColumn("start");
    key(Qt::Key_End);
    EXPECT_EQ(e.CaretX(), 2001);
    key(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    EXPECT_EQ(e.CaretX(), 2002);
    key(Qt::Key_Backspace);
    expectColumn("typed and taken back at the end");
    for (int i = 0; i < 5; ++i)
        key(Qt::Key_Left);
    expectColumn("moved left");
    // A character put in before the caret (another view, a tool) moves it.
    e.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 10UL, "ёё");
    expectColumn("inserted before");
    EXPECT_EQ(e.CaretX(), 1998);
    e.SendScintilla(QsciScintillaBase::SCI_DELETERANGE, 0UL, 4L);
    expectColumn("deleted before");
    // After the caret: the count so far stays.
    e.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, e.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS) + 2, "ж");
    expectColumn("inserted after");
    key(Qt::Key_Home);
    expectColumn("home");
    key(Qt::Key_Down);
    key(Qt::Key_End);
    EXPECT_EQ(e.CaretY(), 2);
    EXPECT_EQ(e.CaretX(), 2001);
    e.SendScintilla(QsciScintillaBase::SCI_UNDO);
    expectColumn("undone");
}

TEST(SynEdit, SelectionAndCaretInDesignUnits)
{
    TSynEdit e;
    e.LoadFromBytes(Cp("Съешь же\r\nещё этих"));
    e.SetSelStart(12); // "ещё" line, after "ещ"
    EXPECT_EQ(e.SelStart(), 12);
    EXPECT_EQ(e.CaretY(), 2);
    EXPECT_EQ(e.CaretX(), 3);
    e.Select(10, 3);
    EXPECT_EQ(e.SelText(), QString::fromUtf8("ещё"));
    EXPECT_EQ(e.SelLength(), 3);
    e.SetSelText(QString::fromUtf8("ЁЁ"));
    EXPECT_EQ(e.Text(), QString::fromUtf8("Съешь же\r\nЁЁ этих"));
    EXPECT_EQ(e.SelStart(), 12);
    e.SetCaretXY(3, 1);
    EXPECT_EQ(e.SelStart(), 2);
    EXPECT_EQ(e.WordAtCaret(), QString::fromUtf8("Съешь"));
}

TEST(SynEdit, NulBytesSurviveLoadAndRead)
{
    TSynEdit e;
    QByteArray bytes("abc");
    bytes.append('\0');
    bytes.append("def\x98\xFF");
    e.LoadFromBytes(bytes);
    const QString t = e.Text();
    ASSERT_EQ(t.size(), 9);
    EXPECT_EQ(t.at(3), QChar(0));
    EXPECT_EQ(EncodeCp1251(t), bytes);
    EXPECT_FALSE(e.Modified());
}

// Loading reads the bytes once and converts a Windows-1251 file a piece at
// a time into the editor: the text, the format found and the bytes written
// back are those of the file, also where a piece ends between CR and LF or
// next to a character of three UTF-8 bytes.
TEST(SynEdit, LoadFromBytesKeepsTheTextTheCodePageAndTheLineBreaksOfEveryKindOfFile)
{
    using E = TTextEncoding;
    const qsizetype piece = 256 * 1024;
    auto big = [](qsizetype size, const QByteArray& unit, qsizetype at, const QByteArray& there) {
        QByteArray b;
        while (b.size() < size)
            b += unit;
        b.truncate(size);
        b.replace(at, there.size(), there);
        return b;
    };
    struct Case {
        const char* what;
        QByteArray bytes;
        bool editorUtf8; // the document was UTF-8 before
        E encoding;
        bool bom;
        QByteArray lineBreak;
    } cases[] = {
        {"CR LF", "a\r\nb\r\n", false, E::Cp1251, false, "\r\n"},
        {"LF", "a\nb\nc", false, E::Cp1251, false, "\n"},
        {"CR", "a\rb\r", false, E::Cp1251, false, "\r"},
        {"mixed", "a\r\nb\nc\rd\r\ne\r", false, E::Cp1251, false, "\r\n"},
        {"UTF-8 mark", "\xEF\xBB\xBF" + QString::fromUtf8("ёж\r\nx").toUtf8(), false, E::Utf8, true, "\r\n"},
        {"UTF-8 mark only", "\xEF\xBB\xBF", false, E::Utf8, true, "\n"},
        {"UTF-8", QString::fromUtf8("Ёж\nёлка\n").toUtf8(), false, E::Utf8, false, "\n"},
        {"Windows-1251", Cp("Ёж\r\n\xe2\x80\x94 ёлка №1"), false, E::Cp1251, false, "\r\n"},
        {"invalid UTF-8", QByteArray("a\xD0\r\n\xC0\xAF\xED\xA0\x80") + QString::fromUtf8("ё").toUtf8(), false,
         E::Cp1251, false, "\r\n"},
        {"ASCII into a UTF-8 document", "a\nb", true, E::Utf8, false, "\n"},
        {"ASCII into a Windows-1251 document", "a\nb", false, E::Cp1251, false, "\n"},
        {"CR LF across pieces", big(3 * piece, Cp("ж\r\nabc"), piece - 1, "\r\n"), false, E::Cp1251, false, "\r\n"},
        {"CR at the end of a piece", big(2 * piece + 5, Cp("ж\rabc"), piece - 1, "\r\r\n"), false, E::Cp1251, false,
         "\r"},
        {"long character at the end of a piece", big(piece + 3, Cp("\xe2\x80\x94\nя"), piece - 2, "\x96\x97"),
         false, E::Cp1251, false, "\n"},
        {"big UTF-8", big(piece + 7, QString::fromUtf8("ё\r\n").toUtf8(), 0, ""), false, E::Utf8, false, "\r\n"},
    };
    for (const Case& c : cases) {
        TSynEdit e;
        e.SetEncoding(c.editorUtf8 ? E::Utf8 : E::Cp1251);
        const TTextFormat f = e.LoadFromBytes(c.bytes);
        EXPECT_EQ(f.Encoding, c.encoding) << c.what;
        EXPECT_EQ(e.Encoding(), c.encoding) << c.what;
        EXPECT_EQ(f.Bom, c.bom) << c.what;
        EXPECT_EQ(f.LineBreak, c.lineBreak) << c.what;
        EXPECT_EQ(e.LineBreak(), QString::fromLatin1(c.lineBreak)) << c.what;
        const QByteArray text = c.encoding == E::Utf8 ? c.bytes.mid(c.bom ? 3 : 0) : Cp1251ToUtf8(c.bytes);
        EXPECT_TRUE(e.Utf8Bytes() == text) << c.what;
        if (c.encoding == E::Cp1251)
            EXPECT_TRUE(Utf8ToCp1251(e.Utf8Bytes()) == c.bytes) << c.what;
        // Every CR LF is one line break, wherever a piece ended.
        const qsizetype breaks = c.bytes.count("\r\n") + c.bytes.count('\n') + c.bytes.count('\r') - 2 * c.bytes.count("\r\n");
        EXPECT_EQ(e.SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT), long(breaks + 1)) << c.what;
        EXPECT_EQ(e.TextLength(), QString::fromUtf8(text).size()) << c.what;
        EXPECT_FALSE(e.Modified()) << c.what;
        e.SendScintilla(QsciScintillaBase::SCI_UNDO);
        EXPECT_TRUE(e.Utf8Bytes() == text) << c.what << ": loading is no step to undo";
    }
}

// Reading the text's bytes (whole, or a range before, across and after the
// editor's gap, reusing a buffer or not) gives the text and leaves the gap
// where the last edit put it: closing it would move the text behind it, and
// the next key in front of it would move it back.
TEST(SynEdit, ReadingTheBytesLeavesTheGapWhereTheLastEditPutIt)
{
    TSynEdit e;
    QByteArray line = QString::fromUtf8("строка ж\n").toUtf8();
    QByteArray text;
    while (text.size() < (1 << 20))
        text += line;
    e.LoadFromBytes(text);
    const long middle = long(text.size() / 2 / line.size() * line.size());
    e.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, middle, "x");
    text.insert(middle, 'x');
    const long gap = e.SendScintilla(QsciScintillaBase::SCI_GETGAPPOSITION);
    ASSERT_EQ(gap, middle + 1);
    struct Case {
        long from, to;
    } cases[] = {{0, -1}, {0, middle}, {middle - 5, middle + 7}, {middle + 1, long(text.size())}, {10, 10}};
    for (const Case& c : cases) {
        const long to = c.to < 0 ? long(text.size()) : c.to;
        for (bool reuse : {false, true}) {
            QByteArray spare;
            if (reuse)
                spare.reserve(text.size());
            const QByteArray got = e.Utf8Bytes(c.from, c.to, std::move(spare));
            EXPECT_TRUE(got == text.mid(c.from, to - c.from)) << c.from << ".." << c.to << " reuse " << reuse;
            EXPECT_EQ(e.SendScintilla(QsciScintillaBase::SCI_GETGAPPOSITION), gap) << c.from << ".." << c.to;
        }
    }
    EXPECT_TRUE(e.Utf8Bytes() == text);
    EXPECT_EQ(e.SendScintilla(QsciScintillaBase::SCI_GETGAPPOSITION), gap);
}

TEST(SynEdit, LinesCountAsAStringList)
{
    struct Case { const char* text; int lines; };
    const Case cases[] = {{"", 0}, {"a", 1}, {"a\r\n", 1}, {"a\r\nb", 2}, {"a\nb\n", 2}, {"\r\n\r\n", 2}, {"a\rb\r\nc", 3}};
    for (const Case& c : cases) {
        TSynEdit e;
        e.LoadFromBytes(QByteArray(c.text));
        EXPECT_EQ(e.LineCount(), c.lines) << c.text;
        EXPECT_EQ(e.Lines().size(), c.lines) << c.text;
    }
    TSynEdit e;
    e.LoadFromBytes("one\rtwo\nthree");
    EXPECT_EQ(e.Lines(), (QStringList{"one", "two", "three"}));
    EXPECT_EQ(e.Text(), QStringLiteral("one\rtwo\nthree"));
}

TEST(SynEdit, ModifiedStateCanBeSetAndCleared)
{
    TSynEdit e;
    e.LoadFromBytes("x");
    EXPECT_FALSE(e.Modified());
    e.SetModified(true);
    EXPECT_TRUE(e.Modified());
    EXPECT_EQ(e.Text(), QStringLiteral("x"));
    e.SetModified(false);
    EXPECT_FALSE(e.Modified());
}

TEST(SynEdit, BookmarkCommandsSetMoveAndClear)
{
    TSynEdit e;
    e.LoadFromBytes("l1\r\nl2\r\nl3\r\n");
    std::vector<int> processed;
    QObject::connect(&e, &TSynEdit::commandProcessed, [&](int c) { processed.push_back(c); });
    e.SetCaretXY(2, 2);
    e.ExecuteCommand(ecSetMarker0 + 4);
    EXPECT_EQ(e.BookmarkLine(4), 2);
    // Set on another line: the one bookmark moves.
    e.SetCaretXY(1, 3);
    e.ExecuteCommand(ecSetMarker0 + 4);
    EXPECT_EQ(e.BookmarkLine(4), 3);
    EXPECT_EQ(e.BookmarkOnLine(2), -1);
    // Go to it from elsewhere.
    e.SetCaretXY(1, 1);
    e.ExecuteCommand(ecGotoMarker0 + 4);
    EXPECT_EQ(e.CaretY(), 3);
    // Set on its own line: it goes.
    e.ExecuteCommand(ecSetMarker0 + 4);
    EXPECT_EQ(e.BookmarkLine(4), 0);
    EXPECT_EQ(processed, (std::vector<int>{355, 355, 305, 355}));
    // A number outside the table does nothing and reports nothing.
    e.ExecuteCommand(999);
    EXPECT_EQ(processed.size(), 4u);
}

TEST(SynEdit, BlockAndCaseCommands)
{
    TSynEdit e;
    e.LoadFromBytes(Cp("Один\r\nдва\r\nтри"));
    e.Select(0, 9); // "Один\r\nдва"
    e.ExecuteCommand(ecUpperCaseBlock);
    EXPECT_EQ(e.Text(), QString::fromUtf8("ОДИН\r\nДВА\r\nтри"));
    EXPECT_EQ(e.SelText(), QString::fromUtf8("ОДИН\r\nДВА"));
    e.ExecuteCommand(ecLowerCaseBlock);
    EXPECT_EQ(e.Text(), QString::fromUtf8("один\r\nдва\r\nтри"));
    e.Select(0, 2);
    e.ExecuteCommand(ecToggleCaseBlock);
    EXPECT_EQ(e.Text(), QString::fromUtf8("ОДин\r\nдва\r\nтри"));
    e.Select(0, 9);
    e.ExecuteCommand(ecBlockIndent);
    EXPECT_EQ(e.Lines(), (QStringList{QString::fromUtf8("  ОДин"), QString::fromUtf8("  два"), QString::fromUtf8("три")}));
    e.ExecuteCommand(ecBlockUnindent);
    e.ExecuteCommand(ecBlockUnindent);
    EXPECT_EQ(e.Lines(), (QStringList{QString::fromUtf8("ОДин"), QString::fromUtf8("два"), QString::fromUtf8("три")}));
    // One undo step takes the indent back whole.
    e.ExecuteCommand(ecBlockIndent);
    e.undo();
    EXPECT_EQ(e.Lines().first(), QString::fromUtf8("ОДин"));
}

TEST(SynEdit, DesignKeysRunNumberedCommandsAndClashingBindingsAreGone)
{
    TSynEdit e;
    e.LoadFromBytes("abc\r\ndef");
    e.SetCaretXY(1, 2);
    // Ctrl+Shift+3 arrives as the shifted symbol on a US layout.
    QKeyEvent setMark(QEvent::KeyPress, Qt::Key_NumberSign, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("#"));
    QCoreApplication::sendEvent(&e, &setMark);
    EXPECT_EQ(e.BookmarkLine(3), 2);
    // QScintilla's own meanings of these keys (duplicate, line cut, delete,
    // transpose and copy, lower and upper case) are gone: with a word
    // selected none of them changes the text.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    } cleared[] = {
        {Qt::Key_D, Qt::ControlModifier},
        {Qt::Key_L, Qt::ControlModifier},
        {Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier},
        {Qt::Key_T, Qt::ControlModifier},
        {Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier},
        {Qt::Key_U, Qt::ControlModifier},
        {Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier},
    };
    e.LoadFromBytes("Abc\r\ndef");
    for (const auto& k : cleared) {
        e.Select(0, 3);
        QKeyEvent press(QEvent::KeyPress, k.key, k.mods);
        QCoreApplication::sendEvent(&e, &press);
        EXPECT_EQ(e.Text(), QStringLiteral("Abc\r\ndef")) << QKeySequence(k.key | k.mods).toString().toStdString();
    }
}

// The widget's own insert and delete notifications are off (they count the
// text from its start on every key); textChanged and linesChanged still
// follow every way an edit comes in: a typed key before the key returns,
// any other edit by the time the event loop has run.
TEST(SynEdit, EveryEditIsStillReportedWithLineCountChanges)
{
    struct Case {
        const char* name;
        std::function<void(TSynEdit&)> edit;
        bool lineCountMoves;
        bool reportedAtOnce;
    };
    auto key = [](Qt::Key k, const QString& text) {
        return [k, text](TSynEdit& e) {
            QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
            QCoreApplication::sendEvent(&e, &press);
        };
    };
    const Case cases[] = {
        {"typed letter", key(Qt::Key_X, QStringLiteral("x")), false, true},
        {"typed Return", key(Qt::Key_Return, QStringLiteral("\r")), true, true},
        {"Backspace over a line break", [](TSynEdit& e) {
             e.SetCaretXY(1, 2);
             QKeyEvent bs(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
             QCoreApplication::sendEvent(&e, &bs);
         }, true, true},
        {"SetSelText", [](TSynEdit& e) { e.SetSelText(QStringLiteral("a\nb")); }, true, true},
        {"block indent", [](TSynEdit& e) { e.ExecuteCommand(ecBlockIndent); }, false, true},
        {"direct insert", [](TSynEdit& e) {
             e.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 0UL, "q");
         }, false, false},
        {"undo", [](TSynEdit& e) {
             e.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 0UL, "1\n2\n");
             QCoreApplication::processEvents();
             e.undo();
         }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSynEdit e;
        e.setFolding(QsciScintilla::BoxedTreeFoldStyle); // the document window's set-up
        e.LoadFromBytes("abc\ndef");
        e.SetCaretXY(4, 1);
        QCoreApplication::processEvents();
        QSignalSpy text(&e, &QsciScintilla::textChanged);
        QSignalSpy lines(&e, &QsciScintilla::linesChanged);
        c.edit(e);
        if (c.reportedAtOnce)
            EXPECT_EQ(text.count(), 1);
        QCoreApplication::processEvents();
        EXPECT_GE(text.count(), 1);
        EXPECT_EQ(lines.count() > 0, c.lineCountMoves);
        // The costly notifications stay off whatever the widget was set up with.
        EXPECT_EQ(e.SendScintilla(QsciScintillaBase::SCI_GETMODEVENTMASK)
                      & (QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT),
                  0);
    }
}

// Deletions that take a line break are counted, by key, by program and by
// undo; edits within a line are not.
TEST(SynEdit, LinesJoinedCountsTheDeletionsOfLineBreaks)
{
    auto key = [](Qt::Key k, const QString& text = {}) {
        return [k, text](TSynEdit& e) {
            QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
            QCoreApplication::sendEvent(&e, &press);
        };
    };
    struct Case {
        const char* name;
        int line, column; // the caret before the edit
        std::function<void(TSynEdit&)> edit;
        bool joins;
    } cases[] = {
        {"typed letter", 2, 2, key(Qt::Key_X, QStringLiteral("x")), false},
        {"Backspace within a line", 2, 3, key(Qt::Key_Backspace), false},
        {"Backspace at a line start", 2, 1, key(Qt::Key_Backspace), true},
        {"Delete at a line end", 1, 4, key(Qt::Key_Delete), true},
        {"Delete of a CR LF line break", 2, 4, key(Qt::Key_Delete), true},
        {"typed over lines", 1, 2, [&key](TSynEdit& e) {
             e.Select(1, 5);
             key(Qt::Key_X, QStringLiteral("x"))(e);
         }, true},
        {"selection within a line replaced", 1, 1, [](TSynEdit& e) {
             e.Select(0, 2);
             e.SetSelText(QStringLiteral("a\nb"));
         }, false},
        {"undo of a typed Return", 3, 2, [&key](TSynEdit& e) {
             key(Qt::Key_Return, QStringLiteral("\r"))(e);
             e.undo();
         }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSynEdit e;
        e.LoadFromBytes("abc\ndef\r\nghi");
        e.SetCaretXY(c.column, c.line);
        const quint64 before = e.LinesJoined();
        c.edit(e);
        EXPECT_EQ(e.LinesJoined() != before, c.joins);
    }
}

TEST(KeyMap, LatinKeyWhateverTheLayout)
{
    struct Case { int key; quint32 scan; int expected; };
    const Case cases[] = {
        {Qt::Key_D, 0, Qt::Key_D},
        {0x0412 /* В */, 0, Qt::Key_D},      // Alt+D under the Russian layout
        {0x0411 /* Б */, 0, Qt::Key_Comma},
        {0x042E /* Ю */, 0, Qt::Key_Period},
        {Qt::Key_Exclam, 0, Qt::Key_1},      // Shift+1
        {Qt::Key_QuoteDbl, 0, Qt::Key_2},    // Shift+2, Russian layout
        {Qt::Key_ParenRight, 0, Qt::Key_0},
        {0x0412, 40, Qt::Key_D},             // by position when known
        {Qt::Key_Colon, 47, Qt::Key_Colon},  // a known position that is no digit
        {Qt::Key_Dollar, 13, Qt::Key_4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LatinKeyOf(c.key, c.scan), c.expected) << std::hex << c.key << " " << c.scan;
}

// The editing component aborts the program near 800,000 columns of virtual
// space: every caller's column past a line's end stops at the bound.
TEST(SynEdit, CaretColumnPastTheLineEndStopsAtTheBoundWhateverTheCallerAsks)
{
    TSynEdit e;
    e.SetText(QString::fromUtf8("ab\nжёлудь\n"));
    const int past = TSynEdit::kMaxPastLineEnd;
    struct Case {
        int column, line, wantX, wantY;
    };
    const Case cases[] = {
        {800020, 1, 2 + past + 1, 1}, {INT_MAX, 1, 2 + past + 1, 1}, {INT_MAX, 2, 6 + past + 1, 2},
        {INT_MIN, 2, 1, 2},           {2 + past + 1, 1, 2 + past + 1, 1}, {5, INT_MAX, 5, 3},
        {4, 1, 4, 1},                 {INT_MAX, INT_MIN, 2 + past + 1, 1},
    };
    for (const Case& c : cases) {
        e.SetCaretXY(c.column, c.line);
        EXPECT_EQ(e.CaretX(), c.wantX) << c.column << " " << c.line;
        EXPECT_EQ(e.CaretY(), c.wantY) << c.column << " " << c.line;
        // Keys go on from there: still within the component's limit.
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QCoreApplication::sendEvent(&e, &right);
        EXPECT_LE(e.CaretX(), e.LineText(e.CaretY()).size() + past + 2);
    }
}

// Characters typed past a line's end (the last line too, a blank one, an
// indented one) go with the blanks that fill up to them: one Ctrl+Z takes
// all back and the text is as it was, unmodified, as for typing anywhere
// else; in overwrite mode the blanks go with the first character. The blanks
// are those the component puts (tabs only in an indentation, when tabs are
// used).
TEST(SynEdit, TypedPastTheLineEndIsOneStepToUndo)
{
    const struct {
        const char* text;
        int line;
        bool tabs;
        const char* typed; // the line after typing "ab" at column 13
        bool overwrite = false; // one character then, a step of its own
    } cases[] = {
        {"abc\ndef\n", 3, false, "            ab"},     {"abc\ndef\n", 2, false, "def         ab"},
        {"abc\n\ndef\n", 2, true, "\t\t\tab"},          {"abc\ndef", 2, true, "def         ab"},
        {"abc\n  \ndef\n", 2, true, "  \t\t\tab"},     {"abc\ndef\n", 3, false, "            a", true},
        {"abc\ndef\n", 2, false, "def         a", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.tabs ? " tabs" : "") + (c.overwrite ? " overwrite" : ""));
        TSynEdit e;
        e.resize(400, 200);
        e.LoadUtf8(QByteArray(c.text), TTextFormat{TTextEncoding::Utf8, false, "\n"});
        e.SendScintilla(QsciScintillaBase::SCI_SETUSETABS, c.tabs ? 1UL : 0UL);
        e.SendScintilla(QsciScintillaBase::SCI_SETTABWIDTH, 4UL);
        e.SetCaretXY(13, c.line);
        e.SendScintilla(QsciScintillaBase::SCI_SETOVERTYPE, c.overwrite ? 1UL : 0UL);
        ASSERT_GT(e.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONNCARETVIRTUALSPACE, 0UL), 0);
        QTest::keyClick(&e, Qt::Key_A);
        if (!c.overwrite)
            QTest::keyClick(&e, Qt::Key_B);
        EXPECT_EQ(e.LineText(c.line).toStdString(), std::string(c.typed));
        QTest::keyClick(&e, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(e.Utf8Bytes().toStdString(), std::string(c.text));
        EXPECT_FALSE(e.Modified());
    }
}

// A paste that would make a line too long to lay out at typing speed goes
// in broken into lines of the bound (said by linesBroken), the text the same
// but for the breaks, one step to undo; typing on a line at the bound goes
// on as typed; a paste into a read-only text says why it did nothing.
TEST(SynEdit, APasteThatWouldMakeALineTooLongGoesInBrokenAtTheBound)
{
    TSynEdit e;
    e.resize(400, 200);
    const TTextFormat crlf{TTextEncoding::Utf8, false, "\r\n"};
    e.LoadUtf8("head tail\r\nnext", crlf);
    const qsizetype bound = e.MaxLine();
    QByteArray pasted;
    while (pasted.size() < 3 * bound)
        pasted += "x=\"\xD0\xB6\";f(1);";
    QGuiApplication::clipboard()->setText(QString::fromUtf8(pasted));
    QSignalSpy broken(&e, &TSynEdit::linesBroken);
    e.SetCaretXY(6, 1);
    e.setFocus();
    QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(broken.count(), 1);
    const QByteArray text = e.Utf8Bytes();
    EXPECT_EQ(qsizetype(text.count("\r\n")), 1 + broken.at(0).at(0).value<qsizetype>());
    EXPECT_LE(LongestLine(text), bound);
    QByteArray joined = text;
    joined.replace("\r\n", "");
    EXPECT_EQ(joined, "head " + pasted + "tail" + "next");
    QTest::keyClick(&e, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e.Utf8Bytes(), QByteArray("head tail\r\nnext"));

    // Typed up to the bound and past it: one line, as typed.
    e.LoadUtf8(QByteArray(bound - 1, 'y'), crlf);
    e.SetCaretXY(int(bound), 1);
    QTest::keyClicks(&e, QStringLiteral("ab"));
    EXPECT_EQ(e.Utf8Bytes(), QByteArray(bound - 1, 'y') + "ab");
    EXPECT_EQ(broken.count(), 1);

    QSignalSpy refused(&e, &TSynEdit::readOnlyRefused);
    e.SetReadOnly(true);
    QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier);
    e.paste();
    EXPECT_EQ(refused.count(), 2);
    EXPECT_EQ(e.Utf8Bytes(), QByteArray(bound - 1, 'y') + "ab");
}
