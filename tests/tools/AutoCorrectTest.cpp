// Autocorrect pairs: the built-in list, the file, the dialog's save rule and
// the rule that finds a just-typed wrong word.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/CodePage.h"
#include "tools/AutoCorrect.h"

using namespace zkl;

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

} // namespace

TEST(AutoCorrectPairs, BuiltInListHasFortyRowsWithTheRepeatedRow)
{
    const QStringList p = BuiltInAutoCorrectPairs();
    ASSERT_EQ(p.size(), 40);
    EXPECT_EQ(p[0], U("реьд\thtml"));
    EXPECT_EQ(p[5], p[13]);
    EXPECT_EQ(p[39], U("Б!--\t<!--"));
}

TEST(AutoCorrectPairs, SaveChangesTheFirstPairIgnoringCaseOrAppends)
{
    QStringList p = BuiltInAutoCorrectPairs();
    // Cyrillic capitals find row 6, row 14 keeps its text.
    EXPECT_EQ(SaveAutoCorrectPair(p, U(" \tМФДГУ "), U("VALUE")), 5);
    EXPECT_EQ(p[5], U("МФДГУ\tVALUE"));
    EXPECT_EQ(p[13], U("мфдгу\tvalue"));
    EXPECT_EQ(p.size(), 40);
    // The replacement is kept as typed, blanks included.
    EXPECT_EQ(SaveAutoCorrectPair(p, U("teh"), U(" the ")), 40);
    EXPECT_EQ(p[40], U("teh\t the "));
    for (const auto& c : {std::pair{U("   "), U("x")}, std::pair{U("x"), QString()}}) {
        EXPECT_EQ(SaveAutoCorrectPair(p, c.first, c.second), -1);
        EXPECT_EQ(p.size(), 41);
    }
    // A line without TAB has an empty wrong word and is all replacement.
    EXPECT_EQ(AutoCorrectWrong(U("whole line")), QString());
    EXPECT_EQ(AutoCorrectReplacement(U("whole line")), U("whole line"));
}

TEST(AutoCorrectPairs, FieldsRefuseWhatWouldBreakTheFile)
{
    const struct {
        const char* text;
        bool wrong, ok;
    } cases[] = {
        {"реьд", true, true}, {"a\tb", true, false}, {"a\tb", false, true}, {"a\r\nb", false, false},
        {"a\nb", true, false}, {"日本", false, false}, {"€ №", false, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsAutoCorrectFieldText(U(c.text), c.wrong), c.ok) << c.text << " " << c.wrong;
}

TEST(AutoCorrectFile, RoundTripInWindows1251WithCrLfAndStringListLineRules)
{
    QTemporaryDir tmp;
    const QString path = QDir(tmp.path()).filePath(QStringLiteral("ACor.dci"));
    const QStringList pairs = BuiltInAutoCorrectPairs();
    ASSERT_TRUE(WriteAutoCorrectFile(path, pairs));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    EXPECT_EQ(bytes.count("\r\n"), 40);
    EXPECT_TRUE(bytes.startsWith(EncodeCp1251(U("реьд\thtml\r\n"))));
    // Reading it back gives the same forty, no extra empty item each run.
    for (int run = 0; run < 2; ++run) {
        const auto read = ReadAutoCorrectFile(path);
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, pairs);
        ASSERT_TRUE(WriteAutoCorrectFile(path, *read));
    }
    const struct {
        QByteArray bytes;
        QStringList items;
    } files[] = {
        {"a\tb\rc\td\ne\tf", {"a\tb", "c\td", "e\tf"}},
        {"a\tb\r\n\r\nx\r\n", {"a\tb", "", "x"}},
        {"", {}},
    };
    for (const auto& c : files) {
        QFile w(path);
        ASSERT_TRUE(w.open(QIODevice::WriteOnly | QIODevice::Truncate));
        w.write(c.bytes);
        w.close();
        const auto read = ReadAutoCorrectFile(path);
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, c.items) << c.bytes.toStdString();
    }
    EXPECT_FALSE(ReadAutoCorrectFile(QDir(tmp.path()).filePath(QStringLiteral("none"))));
    EXPECT_FALSE(WriteAutoCorrectFile(QDir(tmp.path()).filePath(QStringLiteral("no/dir/ACor.dci")), pairs));
}

TEST(AutoCorrectMatch, WrongWordAtLineStartOrAfterABlankOrTrigger)
{
    QStringList pairs = BuiltInAutoCorrectPairs();
    pairs.prepend(QStringLiteral("no tab here")); // no wrong word: never matches
    pairs.prepend(QString());
    const struct {
        const char* before;
        int start, length;
        const char* replacement; // nullptr: no replacement
    } cases[] = {
        {"реьд", 0, 4, "html"},
        {"  <реьд", 3, 4, "html"},
        {"x реьд", 2, 4, "html"},
        {"xреьд", 0, 0, nullptr},       // inside a word
        {"РЕЬД", 0, 4, "html"},         // letter case ignored
        {"a Б!--", 2, 4, "<!--"},       // a wrong word made of trigger characters
        {"flase", 0, 5, "false"},
        {"", 0, 0, nullptr},
        {"text", 0, 0, nullptr},
    };
    for (const auto& c : cases) {
        const auto hit = FindAutoCorrection(pairs, U(c.before));
        if (!c.replacement) {
            EXPECT_FALSE(hit) << c.before;
            continue;
        }
        ASSERT_TRUE(hit) << c.before;
        EXPECT_EQ(hit->Start, c.start) << c.before;
        EXPECT_EQ(hit->Length, c.length) << c.before;
        EXPECT_EQ(hit->Replacement, U(c.replacement)) << c.before;
    }
    // The first pair in list order wins.
    EXPECT_EQ(FindAutoCorrection({U("ab\tfirst"), U("ab\tsecond")}, U("ab"))->Replacement, U("first"));
    for (QChar t : QStringLiteral(" \t\n.,;()<>\""))
        EXPECT_TRUE(IsAutoCorrectTrigger(t)) << int(t.unicode());
    for (QChar t : U("aZ0_ж"))
        EXPECT_FALSE(IsAutoCorrectTrigger(t)) << int(t.unicode());
}
