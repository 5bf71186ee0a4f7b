// Case change, comments, transliteration and keyboard layout: pure text
// functions checked against tables of inputs and outputs.
#include <gtest/gtest.h>

#include "tools/CaseChange.h"
#include "tools/CommentText.h"
#include "tools/Transliteration.h"

#include <QString>

using namespace zkl;

namespace {

// Both strings are UTF-8 bytes and must pass through U before they are compared; `in` also labels
// a failed row.
struct Case {
    const char* in;
    const char* out;
};

QString U(const char* s) { return QString::fromUtf8(s); }

} // namespace

// A letter is raised when no word character stands before it, and digits and the underscore count
// as word characters: in "a1b c_d" only a and c change. In "straße" the ß ends the word, so the e
// after it is raised too.
TEST(CaseChangeTest, TitleCaseTable)
{
    const Case cases[] = {
        {"ёлка-палка", "Ёлка-палка"},     // the hyphen joins words
        {"don't stop", "Don'T Stop"},      // the apostrophe splits them
        {"hELLO", "HELLO"},                // nothing is lower-cased
        {"ґанок і їжак", "Ґанок І Їжак"},  // Ukrainian letters are word letters
        {"білий ґанок", "Білий Ґанок"},
        {"ўсё", "Ўсё"},
        {"a1b c_d !x", "A1b C_d !x"},
        {"straße µ", "StraßE µ"},          // ß and µ are no Windows-1251 letters
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TitleCase(U(c.in)), U(c.out)) << c.in;
}

// The first character after the start or after ".", "?" or "!" uses up the capital, letter or not,
// and only blanks are skipped. So "(note)" stays as it is because the bracket took the turn, while
// "you?fine" needs no blank to give "Fine".
TEST(CaseChangeTest, SentenceCaseTable)
{
    const Case cases[] = {
        {"hello world. how are you?fine", "Hello world. How are you?Fine"},
        {"(note)", "(note)"},
        {"a.b", "A.B"},
        {" \t\r\nпривет! мир", " \t\r\nПривет! Мир"},
        {"1st. «цитата»", "1st. «цитата»"},
        {"hELLO", "HELLO"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SentenceCase(U(c.in)), U(c.out)) << c.in;
}

TEST(CaseChangeTest, TagCaseChangesOnlyTagNames)
{
    // The flag picks lower case when true and upper case when false. A name runs from "<" to a
    // space or ">", so href keeps its case here, and the slash of a closing tag does not end the
    // name.
    const QString link = U("<a href=\"x.html\">Ссылка</a>");
    EXPECT_EQ(TagCase(link, false), U("<A href=\"x.html\">Ссылка</A>"));
    EXPECT_EQ(TagCase(U("<DIV\tCLASS=X>Текст</DIV>"), true), U("<div\tclass=x>Текст</div>")); // TAB does not end the name
    EXPECT_EQ(TagCase(U("no tags here"), true), U("no tags here"));
    EXPECT_EQ(TagCase(U("<тег атрибут>"), false), U("<ТЕГ атрибут>"));
}

TEST(CaseChangeTest, BlockCasesStayInsideWindows1251)
{
    // A letter whose other case lies outside Windows-1251 stays put, as does one that is itself
    // outside: ı is not turned into a second I.
    const Case upper[] = {{"straße µ ёж ґ ў ї", "STRAßE µ ЁЖ Ґ Ў Ї"}, {"iı", "Iı"}};
    for (const Case& c : upper)
        EXPECT_EQ(UpperCaseText(U(c.in)), U(c.out)) << c.in;
    EXPECT_EQ(LowerCaseText(U("ЁЛКА İ ÀB")), U("ёлка İ Àb")); // À is outside 1251
    EXPECT_EQ(ToggleCaseText(U("Привет World ґЇ")), U("пРИВЕТ wORLD Ґї"));
    // ChangeCase picks the transformation by its enum value; TagsUpper matches TagCase with false.
    EXPECT_EQ(ChangeCase(U("тест"), TCaseChoice::Upper), U("ТЕСТ"));
    EXPECT_EQ(ChangeCase(U("<b>x</b>"), TCaseChoice::TagsUpper), U("<B>x</B>"));
    EXPECT_EQ(ChangeCase(U("a b"), TCaseChoice::Title), U("A B"));
}

TEST(CommentTextTest, DetectStyle)
{
    // The numbers are the style codes that CommentText and UncommentText take, with 0 for no
    // marker. Leading blanks, line breaks and control characters such as \x01 are skipped before
    // the marker is looked for.
    const std::pair<const char*, int> cases[] = {
        {"  # css id", 1}, {"\t// line", 2}, {"/* block */", 3}, {"\r\n<!-- html -->", 4}, {"' vbs", 5},
        {"plain", 0},      {"", 0},          {"\x01#x", 1},
    };
    for (const auto& [text, style] : cases) {
        const TCommentStyleFound f = DetectCommentStyle(U(text));
        EXPECT_EQ(f.Style, style) << text;
        EXPECT_EQ(f.Found, style != 0) << text;
    }
    // A no-break space is no blank: the text does not begin with a marker.
    EXPECT_FALSE(DetectCommentStyle(QString(QChar(0xA0)) + u'#').Found);
}

// LF and a lone CR both come out as CRLF, even for an unknown style such as 7, which adds no
// marker. Line styles skip empty lines but mark those holding only blanks. Block styles wrap the
// text once; if it ends in a line break, the closing marker gets a line break of its own.
TEST(CommentTextTest, CommentEachStyle)
{
    struct C {
        const char* in;
        int style;
        const char* out;
    };
    const C cases[] = {
        {"a\n\nb", 2, "//a\r\n\r\n//b"},
        {"a\r\nb\r\n", 1, "#a\r\n#b\r\n"},
        {"  \nx", 5, "'  \r\n'x"},
        {"a\nb\n", 3, "/*a\r\nb\r\n*/\r\n"},
        {"a\nb", 3, "/*a\r\nb*/"},
        {"<p>\r</p>", 4, "<!--<p>\r\n</p>-->"},
        {"a\nb", 7, "a\r\nb"},
        {"", 2, ""},
    };
    for (const C& c : cases)
        EXPECT_EQ(CommentText(U(c.in), c.style), U(c.out)) << c.in << " " << c.style;
}

// Line styles drop only the first marker of each line, wherever it stands, so the second "#" of "x
// = 1; # note # two" survives. Block styles drop each pair, and text between two comments stays.
TEST(CommentTextTest, UncommentEachStyle)
{
    struct C {
        const char* in;
        int style;
        const char* out;
    };
    const C cases[] = {
        {"//a\n\n//b", 2, "a\r\n\r\nb"},
        {"  # word", 1, "   word"},
        {"x = 1; # note # two", 1, "x = 1;  note # two"},
        {"'a\r\nb", 5, "a\r\nb"},
        {"/*a\nb*/\n", 3, "a\r\nb\r\n"},
        {"<!--a-->b<!--c-->", 4, "abc"},
        // The first "//" of a line goes, even that of an address.
        {"url = http://x.ru; // note", 2, "url = http:x.ru; // note"},
        // Block styles leave an address alone.
        {"<!-- http://x.ru -->", 4, " http://x.ru "},
        {"/* see http://x.ru */", 3, " see http://x.ru "},
    };
    for (const C& c : cases)
        EXPECT_EQ(UncommentText(U(c.in), c.style), U(c.out)) << c.in << " " << c.style;
}

TEST(CommentTextTest, CommentThenUncommentGivesTheLinesBack)
{
    // The text already uses CRLF, since both functions write it, and has no final line break,
    // after which a block style would add another.
    const QString text = U("первая\r\n  вторая\r\n\r\nчетвёртая");
    for (int style = 1; style <= 5; ++style)
        EXPECT_EQ(UncommentText(CommentText(text, style), style), text) << style;
}

TEST(TransliterationTest, TranslitTable)
{
    // The mapping can't be reversed: Ш and Щ both give SH, and Ъ and Ь both give an apostrophe.
    // Capitals give two capitals even before a small letter, and Ц gives C where ц gives ts.
    const Case cases[] = {
        {"Щука и ёж", "SHuka i ezh"},
        {"Цех", "Ceh"},
        {"цех", "tseh"},
        {"ЖЧШЩЮЯ", "ZHCHSHSHYUYA"},
        {"ЙЫйы", "YYyy"},
        {"ЪЬъь", "''''"},
        {"ЕЁЭеёэ", "EEEeee"},
        {"ґїє і", "ґїє і"}, // Ukrainian letters pass
        {"abc 123", "abc 123"},
        {" \t\r\n", " \t\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Transliterate(U(c.in)), U(c.out)) << c.in;
}

// True reads the text as keys of the English layout and gives Russian characters; false goes the
// other way. Characters the source layout does not have pass through, so Russian letters survive a
// swap to Russian.
TEST(TransliterationTest, KeyboardLayouts)
{
    EXPECT_EQ(SwapLayout(U("ghbdtn"), true), U("привет"));
    EXPECT_EQ(SwapLayout(U("руддщ"), false), U("hello"));
    EXPECT_EQ(SwapLayout(U("привет"), false), U("ghbdtn"));
    EXPECT_EQ(SwapLayout(U("Ghbdtn? Rfr ltkf."), true), U("Привет, Как делаю")); // "?" is ",", "." is ю
    EXPECT_EQ(SwapLayout(U("уже сделано."), true), U("уже сделаною"));            // "." is ю
    EXPECT_EQ(SwapLayout(U("#@$^&|~`"), true), U("№\";:?/Ёё"));
    EXPECT_EQ(SwapLayout(U("№\";:?/Ёё.,"), false), U("#@$^&|~`/?"));
    // These characters sit on the same keys in both layouts, so neither direction may change them.
    const QString same = U("0123456789!%()*+-=_\\");
    EXPECT_EQ(SwapLayout(same, true), same);
    EXPECT_EQ(SwapLayout(same, false), same);
}

TEST(TransliterationTest, LayoutTablesAreInversesOverAll94Keys)
{
    // The 47 character keys without Shift, then the same keys with it; the space is left out.
    const QString keys = U("`1234567890-=qwertyuiop[]asdfghjkl;'zxcvbnm,./\\"
                           "~!@#$%^&*()_+QWERTYUIOP{}ASDFGHJKL:\"ZXCVBNM<>?|");
    ASSERT_EQ(keys.size(), 94);
    QString russian;
    for (QChar c : keys) {
        const QString r = EngKeyToRusChar(c);
        // Stops the test before r.at(0) could read from an empty string.
        ASSERT_EQ(r.size(), 1);
        EXPECT_EQ(RusKeyToEngChar(r.at(0)), QString(c)) << QString(c).toStdString();
        EXPECT_FALSE(russian.contains(r)) << "two keys give " << r.toStdString();
        russian += r;
    }
}
