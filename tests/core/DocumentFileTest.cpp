// Reading a file that becomes a document's text: the bound is looked at
// before anything is read, and sizes are told in a user's words.
#include <gtest/gtest.h>

#include "core/DocumentFile.h"

#include <QFile>
#include <QTemporaryDir>

using namespace zkl;

TEST(DocumentFile, AFileOverTheBoundIsRefusedWithItsSizeAndOneAtItIsRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.txt"));
    struct Case {
        qint64 size, limit;
        TDocumentRead outcome;
    } cases[] = {
        {0, 10, TDocumentRead::Read},
        {10, 10, TDocumentRead::Read},
        {11, 10, TDocumentRead::TooBig},
        {5000, 4999, TDocumentRead::TooBig},
    };
    for (const Case& c : cases) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(c.size, 'x'));
        f.close();
        QByteArray bytes("old");
        qint64 size = -1;
        EXPECT_EQ(ReadDocumentFile(path, bytes, c.limit, &size), c.outcome) << c.size;
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(bytes.size(), c.outcome == TDocumentRead::Read ? c.size : 0) << c.size;
    }
    QByteArray bytes;
    EXPECT_EQ(ReadDocumentFile(dir.filePath(QStringLiteral("none")), bytes), TDocumentRead::Unreadable);
    EXPECT_EQ(ReadDocumentFile(dir.path(), bytes), TDocumentRead::Unreadable); // a folder
}

TEST(DocumentFile, SizesAreToldInRussian)
{
    struct Case {
        qint64 bytes;
        const char* text;
    } cases[] = {
        {1, "1 байт"},       {3, "3 байта"},         {11, "11 байт"},          {731, "731 байт"},
        {1024, "1 КБ"},      {1536, "1,5 КБ"},       {qint64(512) << 20, "512 МБ"},
        {2200000000, "2,05 ГБ"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SizeText(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
    EXPECT_EQ(TooBigText(QStringLiteral("/d/big.txt"), 2200000000),
              QStringLiteral("Файл слишком велик для редактора:\n\r/d/big.txt\n\r\n\rРазмер файла 2,05 ГБ, а "
                             "редактор открывает файлы не больше 512 МБ."));
}

TEST(DocumentFile, LongLinesAreCutAtTheBoundAndTheLineBreaksStay)
{
    struct Case {
        const char* in;
        qsizetype limit;
        bool utf8;
        const char* out;
        qsizetype longest;
    } cases[] = {
        {"aaaa\nbb\r\ncccccc\rd", 3, false, "aaa\nbb\r\nccc\rd", 6},
        {"abc\r\n\r\nxyz", 3, false, "abc\r\n\r\nxyz", 3},
        {"\xD0\xB6\xD0\xB6\xD0\xB6\n", 3, true, "\xD0\xB6\n", 6},         // no character split
        {"\xD0\xB6\xD0\xB6\xD0\xB6\n", 3, false, "\xD0\xB6\xD0\n", 6},    // Windows-1251: bytes
        {"", 3, false, "", 0},
    };
    for (const Case& c : cases) {
        const QByteArray in(c.in);
        EXPECT_EQ(CutLongLines(in, c.limit, c.utf8), QByteArray(c.out)) << c.in;
        EXPECT_EQ(LongestLine(in), c.longest) << c.in;
    }
}

// Text going into a line: line breaks put in where a line it makes would
// pass the bound, counting what stands before and after it on the line.
TEST(DocumentFile, TextPutIntoALineIsBrokenWhereALineWouldPassTheBound)
{
    struct Case {
        const char* in;
        qsizetype before, after, limit;
        const char* out; // "" when nothing changes
    } cases[] = {
        {"abcdef", 0, 0, 6, ""},                          // fits exactly
        {"abcdefgh", 0, 0, 3, "abc\ndef\ngh"},            // between characters
        {"ab cdefgh", 0, 0, 4, "ab \ncdef\ngh"},          // after a blank near the bound
        {"abcd", 2, 0, 3, "a\nbcd"},                      // the line's own head counts
        {"ab", 0, 2, 3, "ab\n"},                          // its tail goes on a line of its own
        {"ab\r\ncdefg", 0, 0, 3, "ab\r\ncde\nfg"},        // the text's CR LF stays whole
        {"abc\nde", 2, 1, 3, "a\nbc\nde"},                // the head's line filled first
        {"ab", 3, 0, 3, "\nab"},                          // a full head: a break first
        {"\xD0\xB6\xD0\xB6\xD0\xB6", 0, 0, 3, "\xD0\xB6\n\xD0\xB6\n\xD0\xB6"}, // no character split
        {"ab\ncd", 1, 1, 3, ""},                          // no line it makes passes the bound
    };
    for (const Case& c : cases) {
        const QByteArray in(c.in);
        qsizetype breaks = -1;
        const QByteArray out = BreakLongLines(in.constData(), in.size(), c.before, c.after, c.limit, "\n", &breaks);
        EXPECT_EQ(out, QByteArray(c.out)) << c.in;
        EXPECT_EQ(breaks, QByteArray(c.out).count('\n') - (QByteArray(c.out).isEmpty() ? 0 : in.count('\n')))
            << c.in;
    }
    // Three megabytes of minified script into a line holding 100 bytes on
    // each side: every line at most the bound, and the text the same but
    // for the breaks put in (judged by the lines' lengths and a join).
    QByteArray script;
    while (script.size() < 3000000)
        script += "var a=\"\xD0\xB6\xD0\xB6\";function f(b){return b+1}";
    const qsizetype limit = kMaxShownLine;
    const QByteArray out =
        BreakLongLines(script.constData(), script.size(), 100, 100, limit, "\r\n");
    const QByteArray line = QByteArray(100, 'h') + out + QByteArray(100, 't');
    EXPECT_LE(LongestLine(line), limit);
    EXPECT_EQ(line.count("\r\n"), 2);
    QByteArray joined = out;
    joined.replace("\r\n", "");
    EXPECT_EQ(joined, script);
    EXPECT_TRUE(QString::fromUtf8(out).toUtf8() == out); // no character split
}
