// Macro names, the listing and resolution of macro files, the macro text.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/tools/MacroRecorder.h"
#include "core/editor/SynEdit.h"
#include "tools/Macros.h"

#include <QStringDecoder>
#include <Qsci/qscimacro.h>
#include <cstring>
#include <vector>

using namespace zkl;

namespace {

// The default bytes form one complete macro entry: message 2170, argument 0, a text length of 1
// and the text "a". A failed ASSERT in here returns from this helper alone; the calling test goes
// on without the file.
void Touch(const QDir& d, const QString& name, const QByteArray& bytes = "2170 0 1 a")
{
    QFile f(d.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// A name may hold Latin letters, digits, А-я with Ё and ё, and the blank, "-", "_" and "!" seen in
// the accepted rows. Dots and slashes are refused even inside a name, as a name later becomes part
// of a file path. A name of blanks alone is refused like an empty one.
TEST(MacroNames, AllowedCharactersAreCheckedAsCharacters)
{
    const struct {
        const char* name;
        bool valid;
    } cases[] = {
        {"Ёлка-2 !", true},
        {"Макрос 1", true},
        {"abc_XYZ 09", true},
        {"ёЁаяАЯ", true},
        {"é", false},
        {"Ђ", false},          // a Windows-1251 letter outside А-я
        {"a\tb", false},
        {"a\u00A0b", false},
        {"a.b", false},
        {"a/b", false},
        {"..", false},
        {"a\\b", false},
        {"a\"b", false},
        {"   ", false},
        {"", false},
    };
    // The names go through fromUtf8 so that "é", two bytes in the source, is judged as one
    // character, as the test's name demands.
    for (const auto& c : cases)
        EXPECT_EQ(IsValidItemName(QString::fromUtf8(c.name)), c.valid) << c.name;
    // 126 Cyrillic letters are a valid name, though longer than a file name
    // may be in bytes: the save then fails and says so.
    EXPECT_TRUE(IsValidItemName(QString(126, u'Ж')));
}

// The listing gives names, not files: what stands before the first dot is the name, so "a.b.mcr"
// appears as "a".
TEST(MacroFiles, ListingCutsAtTheFirstDotAndSortsIgnoringCase)
{
    QTemporaryDir tmp;
    const QDir d(tmp.path());
    // The extension counts in either case, so "A.MCR" and "ёлка.Mcr" are listed while "c.txt" is
    // not.
    for (const char* n : {"b.mcr", "A.MCR", "c.txt", "a.b.mcr", "Ёж.mcr", "ёлка.Mcr"})
        Touch(d, QString::fromUtf8(n));
    // A folder with a macro's extension must not appear among the names; mkdir makes one to prove
    // it.
    d.mkdir(QStringLiteral("sub.mcr"));
    const QStringList names = ListMacros(tmp.path());
    // "A" and "a" both stay: names equal but for case are not merged. "Ёж" comes before "ёлка"
    // because ж precedes л once the case of the first letter is ignored; an order by character
    // code would also put "b" ahead of no capital letter.
    EXPECT_EQ(names, (QStringList{"A", "a", "b", QString::fromUtf8("Ёж"), QString::fromUtf8("ёлка")})) << names.join(u',').toStdString();
    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(ListMacros(d.filePath(QStringLiteral("missing"))).isEmpty());
}

// Resolution has three outcomes: the path of a file that exists, the path a new file would get,
// and an empty string for a name that is refused. Callers tell the last two apart by emptiness,
// not by whether the file exists.
TEST(MacroFiles, NameResolvesToTheExactFileElseOneIgnoringCaseAndNeverLeavesTheFolder)
{
    QTemporaryDir tmp;
    const QDir d(tmp.path());
    Touch(d, QStringLiteral("X.MCR"));
    Touch(d, QString::fromUtf8("Макрос 1.mcr"));
    // Two files that differ in case alone need a file system that tells case apart. They check
    // that the exact name is tried before the search that ignores case.
    Touch(d, QStringLiteral("k.mcr"));
    Touch(d, QStringLiteral("K.mcr"));
    // No "X.mcr" exists, so the file with the capital extension is taken and its own spelling is
    // returned.
    EXPECT_EQ(MacroFilePath(tmp.path(), QStringLiteral("X")), d.filePath(QStringLiteral("X.MCR")));
    EXPECT_EQ(MacroFilePath(tmp.path(), QString::fromUtf8("макрос 1")), d.filePath(QString::fromUtf8("Макрос 1.mcr")));
    EXPECT_EQ(MacroFilePath(tmp.path(), QStringLiteral("K")), d.filePath(QStringLiteral("K.mcr")));
    // With no file of that name in any case, the path for saving a new one comes back, with the
    // lower-case extension.
    EXPECT_EQ(MacroFilePath(tmp.path(), QStringLiteral("new")), d.filePath(QStringLiteral("new.mcr")));
    // "a.b.mcr" lists as "a", which names no file.
    Touch(d, QStringLiteral("a.b.mcr"));
    // The path returned is that of "a.mcr", which is not there. The longer file must not be picked
    // up in its place, or a macro would open under a name it cannot be saved to.
    EXPECT_FALSE(QFile::exists(MacroFilePath(tmp.path(), QStringLiteral("a"))));
    // Each of these gives an empty path. The backslash form is refused too, although it parts no
    // folders on Unix.
    for (const char* bad : {"", ".", "..", "../x", "a/b", "..\\x", "/etc/passwd"})
        EXPECT_TRUE(MacroFilePath(tmp.path(), QString::fromUtf8(bad)).isEmpty()) << bad;
}

// Blanks, tabs and line breaks count alike as separators. Each run of them shrinks to one blank
// and the ends are trimmed.
TEST(MacroText, NormalisedForTheParserAndJoinedWithOneBlank)
{
    // The CR LF between the entries and the double blank inside the second one both end up as a
    // single blank, so a macro spread over lines parses like one on a single line.
    EXPECT_EQ(NormalizeMacroText(QStringLiteral("  2170 0 1 a \r\n 2170  0 1 b\n")),
              QStringLiteral("2170 0 1 a 2170 0 1 b"));
    EXPECT_EQ(NormalizeMacroText(QStringLiteral(" \r\n\t")), QString());
    EXPECT_EQ(JoinMacroTexts(QStringLiteral("1 0 0 "), QStringLiteral(" 2 0 0")), QStringLiteral("1 0 0 2 0 0"));
    // An empty side adds no separator, and neither does one made of blanks, so joining onto a new
    // macro leaves no stray blank at either end.
    EXPECT_EQ(JoinMacroTexts(QString(), QStringLiteral("2 0 0")), QStringLiteral("2 0 0"));
    EXPECT_EQ(JoinMacroTexts(QStringLiteral("1 0 0"), QStringLiteral("  ")), QStringLiteral("1 0 0"));
}

// Reading and writing report failure through their return values, so the caller can tell the user.
// The tests below make each of them fail once or more.
TEST(MacroText, FileRoundTripAndFailuresReported)
{
    QTemporaryDir tmp;
    const QString path = QDir(tmp.path()).filePath(QStringLiteral("m.mcr"));
    // The line break written here is gone from the text read back: the round trip keeps the macro,
    // not the exact bytes handed in.
    ASSERT_TRUE(WriteMacroFile(path, QStringLiteral("2170 0 2 ab\r\n")));
    QString text;
    ASSERT_TRUE(ReadMacroFile(path, &text));
    EXPECT_EQ(text, QStringLiteral("2170 0 2 ab"));
    EXPECT_FALSE(ReadMacroFile(QDir(tmp.path()).filePath(QStringLiteral("none.mcr")), &text));
    // Missing folders are not created on the way; the write fails.
    EXPECT_FALSE(WriteMacroFile(QDir(tmp.path()).filePath(QStringLiteral("no/such/dir/m.mcr")), text));
    // An empty path is what MacroFilePath gives for a refused name, so passing its result straight
    // on ends in a failed write and not in a file somewhere else.
    EXPECT_FALSE(WriteMacroFile(QString(), text));
}

// An entry is a message number, an argument, and a number that is the text's length when a text
// follows. ParseMacro takes the whole text or refuses it, so one bad entry spoils the macro.
TEST(MacroText, OnlyTheRecordersMessagesAndKnownCommandsAreMacros)
{
    // An escape is a backslash with two hex digits, and \09, the tab, parts a command's arguments.
    // The length is not held to the decoded bytes: \d0\b6x is three bytes under a 4, and
    // dxGo\091\092\093 is ten under a 4, yet both parse. The empty text is a macro of no entries.
    const struct {
        const char* text;
        bool macro;
    } cases[] = {
        {"2170 0 4 \\d0\\b6x 2306 0 0 2176 0 0 2011 0 0", true},
        {"2182 1 0", false},                 // get text: writes through its pointer
        {"2153 0 0", false},                 // get line
        {"2161 0 0", false},                 // get selected text
        {"2300 0 1 a", false},               // a move with a text
        {"2170 0 1", false},                 // a text announced, none given
        {"2170 0 1 a\"", false},             // an unescaped quote
        {"2170 0 1 \\zz", false},            // a broken escape
        {"2170 0 1 \\4", false},
        {"2170 x 0", false},
        {"2170 0", false},
        {"-1 0 0", false},
        {"9001 0 9 dxRus2Eng", true},
        {"9001 0 9 dxRus2Eng\\091", false},  // an argument it does not take
        {"9001 0 4 dxGo\\091\\092", false},
        {"9001 0 4 dxGo\\091\\092\\093", true},
        {"9001 0 4 dxGo\\091\\09x\\093", false},
        {"9001 0 3 rm\\09-rf", false},       // no such command
        {"9001 0 0", false},
        {"9001 0 17 dxNewWithTemplate", false},            // a title of nothing
        {"9001 0 22 dxNewWithTemplate\\091080", true},     // "Ш"
        {"9001 0 22 dxNewWithTemplate\\09-1080", false},   // no character
        {"9001 0 22 dxNewWithTemplate\\09abc", false},
        {"", true},
    };
    // With nullptr for the result the parser only judges the text.
    for (const auto& c : cases)
        EXPECT_EQ(ParseMacro(QString::fromLatin1(c.text), nullptr), c.macro) << c.text;
    // A title goes through the text form and back; arguments that are no
    // title (a NUL, beyond a code unit, too many) are refused.
    const QString title = QString::fromUtf8("Структура HTML \t\"x\"");
    // The title holds a tab and quotes, characters the entry format uses itself: a tab parts
    // arguments and a bare quote is refused. It survives because it travels as a list of numbers,
    // one per character code, and not as text.
    TMacro parsed;
    ASSERT_TRUE(ParseMacro(FormatMacro({MacroCommandEntry(QStringLiteral("dxNewWithTemplate"), MacroTitleArgs(title))}),
                           &parsed));
    QString name, back;
    QList<long long> args;
    ASSERT_TRUE(MacroCommandOf(parsed.at(0), &name, &args));
    ASSERT_TRUE(MacroTitleOf(args, &back));
    EXPECT_EQ(back, title);
    // In turn: no title at all, a NUL, a value too large for one UTF-16 unit, and a title that is
    // too long.
    for (const QList<long long>& bad : {QList<long long>{}, QList<long long>{0}, QList<long long>{0x10000},
                                        QList<long long>(261, 'a')})
        EXPECT_FALSE(MacroTitleOf(bad, nullptr));
    // The length limit holds in the parser as well, so an overlong title in a macro file is
    // refused before anything is played.
    EXPECT_FALSE(ParseMacro(FormatMacro({MacroCommandEntry(QStringLiteral("dxNewWithTemplate"),
                                                           QList<long long>(261, 'a'))}),
                            nullptr));
}

TEST(MacroText, WrittenAsTheEditorsOwnMacroFormat)
{
    // The editor component's own reader and writer are the judge: a file
    // written here loads there, and what it writes (a NUL it does not
    // count after each text) reads back here unchanged.
    TMacro macro;
    // The entries cover the forms the format has: a text with Cyrillic, quotes, a backslash and a
    // line break; a message with neither argument nor text; a message with both; and a command
    // with arguments.
    macro << TMacroEntry{QsciScintillaBase::SCI_REPLACESEL, 0, QStringLiteral("Ёж \"x\"\\\r\n").toUtf8()}
          << TMacroEntry{QsciScintillaBase::SCI_CHARLEFTEXTEND, 0, {}}
          << TMacroEntry{QsciScintillaBase::SCI_SEARCHNEXT, 4, QByteArray("a b")}
          << MacroCommandEntry(QStringLiteral("Caret"), {12, 3});
    const QString text = FormatMacro(macro);
    QsciMacro judge(nullptr);
    ASSERT_TRUE(judge.load(text)) << text.toStdString();
    TMacro back;
    // What is parsed here was written by QsciMacro, not by FormatMacro, so both directions of the
    // exchange are tested in one pass.
    ASSERT_TRUE(ParseMacro(judge.save(), &back));
    EXPECT_EQ(back, macro);
    QString name;
    QList<long long> args;
    ASSERT_TRUE(MacroCommandOf(back.last(), &name, &args));
    EXPECT_EQ(name, QStringLiteral("Caret"));
    EXPECT_EQ(args, (QList<long long>{12, 3}));
}

namespace {

// The decoded text is dropped; the decoder is run for its error flag, which stays set once a bad
// sequence has been met.
bool ValidUtf8(const QByteArray& bytes)
{
    QStringDecoder d(QStringDecoder::Utf8);
    (void)d(bytes);
    return !d.hasError();
}

// Tells whether a byte position lies between whole characters of the editor's UTF-8 text, counting
// CR LF as one character.
bool OnCharBoundary(TSynEdit& e, long pos)
{
    const QByteArray all = e.Utf8Bytes();
    // Both ends of the text are boundaries. Leaving early here also keeps the reads at pos and pos
    // - 1 below inside the array.
    if (pos <= 0 || pos >= all.size())
        return true;
    // Bytes of the form 10xxxxxx continue a character. In "Ё", D0 81, position 1 gives 81 & C0 =
    // 80, so it lies inside the letter.
    if ((static_cast<unsigned char>(all.at(pos)) & 0xC0) == 0x80)
        return false;
    return !(all.at(pos) == '\n' && all.at(pos - 1) == '\r');
}

} // namespace

// Tries every message number from 0 to 4999 with extreme arguments and broken texts. Whatever the
// recorder accepts is played, and afterwards the text must be valid UTF-8 with caret and anchor
// between characters.
TEST(MacroText, NoMacroTextCrashesPlayingOrSplitsACharacter)
{
    TSynEdit e;
    e.SetEncoding(TTextEncoding::Utf8);
    e.SetLineBreak("\r\n");
    // The text mixes two-byte letters, a four-byte emoji, CR LF breaks and an empty line, the
    // places where a byte-wise step could land inside a character.
    const QString start = QString::fromUtf8("Ёлка ж\r\nЩука 😀 x\r\n\r\nend");
    TMacroRecorder rec;
    // Small positions, one far past the end, and the edges of signed and unsigned integers, where
    // a careless cast turns negative.
    const unsigned long wparams[] = {0UL, 1UL, 2UL, 3UL, 7UL, 9UL, 100000UL, 0x7fffffffUL, 0x80000000UL, ~0UL};
    // The texts include a NUL, a lone lead byte, bytes UTF-8 never uses, a cut four-byte sequence,
    // printf marks with a line break, an unfinished regular expression, and one sound pair of
    // letters.
    const char* texts[] = {"a", "\\00", "\\d0", "\\ff\\fe", "\\f0\\9f", "%s%n\\0d\\0a", "[(*+", "\\d0\\96\\d0\\96"};
    // Every message number: only the recorder's own are taken, and each of
    // those plays with any argument and any text without harm.
    std::vector<unsigned> numbers;
    for (unsigned m = 0; m < 5000; ++m)
        numbers.push_back(m);
    // Numbers beside the commands' 9001 and the largest 16-bit and 32-bit values, which the loop
    // above does not reach.
    for (unsigned m : {9000u, 9001u, 9002u, 65535u, 4294967295u})
        numbers.push_back(m);
    int played = 0;
    for (unsigned msg : numbers) {
        for (unsigned long w : wparams) {
            QStringList entries{QStringLiteral("%1 %2 0").arg(msg).arg(w)};
            // The length given is that of the escaped form, so "\d0" is announced as 3 though it
            // stands for one byte.
            for (const char* t : texts)
                entries << QStringLiteral("%1 %2 %3 %4").arg(msg).arg(w).arg(int(strlen(t))).arg(QLatin1String(t));
            for (const QString& entry : entries) {
                // An entry without text has two blanks and one with text has three. This holds
                // only while no string in texts contains a blank itself.
                const bool text = entry.count(u' ') == 3;
                // The command message is left out because none of these entries names a command. A
                // text message without its text is still accepted; a text on any other message is
                // not.
                const bool expected = IsMacroMessage(msg) && msg != kMacroCommandMessage
                                      && (!text || IsMacroTextMessage(msg));
                ASSERT_EQ(rec.SetText(entry), expected) << entry.toStdString();
                if (!expected)
                    continue;
                // The document, caret and anchor are set afresh for each entry, so a failure
                // depends on that entry alone and not on those played before it.
                e.SetText(start);
                e.SetCaretXY(2, 2);
                // Byte 4 is the start of "к", after two letters of two bytes each. Moving the
                // anchor alone leaves a selection for the played message to act on.
                e.SendScintilla(QsciScintillaBase::SCI_SETANCHOR, 4L);
                rec.Play(&e);
                ++played;
                ASSERT_TRUE(ValidUtf8(e.Utf8Bytes())) << entry.toStdString();
                ASSERT_TRUE(OnCharBoundary(e, long(e.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS))))
                    << entry.toStdString();
                ASSERT_TRUE(OnCharBoundary(e, long(e.SendScintilla(QsciScintillaBase::SCI_GETANCHOR))))
                    << entry.toStdString();
            }
        }
    }
    // Without this the test would pass if the recorder refused everything and nothing was ever
    // played.
    EXPECT_GT(played, 1000);
    // Commands with odd arguments: refused or played, never a crash.
    for (const char* cmd : {"dxGo\t-1\t-1\t-1", "dxGo\t99999999999\t0\t0", "Caret\t0\t0", "Caret\t9223372036854775807\t1",
                            "EditorCommand\t-5", "EditorCommand\t490", "dxChangeTextCase\t99", "dxRecode\t1\t-9\t77",
                            "SynAutoCorrect\t0", "DocumentKey\t-1\t-1\t-1", "dxComment\t0\t7"}) {
        // The entry is built by hand with tabs between the arguments; FormatMacro escapes them.
        // SetText must accept each one, so the odd values really reach Play, among them the
        // largest signed 64-bit number.
        TMacroEntry entry{kMacroCommandMessage, 0, QByteArray(cmd)};
        ASSERT_TRUE(rec.SetText(FormatMacro({entry}))) << cmd;
        e.SetText(start);
        rec.Play(&e);
        EXPECT_TRUE(ValidUtf8(e.Utf8Bytes())) << cmd;
    }
}
