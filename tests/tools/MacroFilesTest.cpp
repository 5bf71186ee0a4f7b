// Macro names, the listing and resolution of macro files, the macro text.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tools/Macros.h"

using namespace zkl;

namespace {

void Touch(const QDir& d, const QString& name, const QByteArray& bytes = "2170 0 1 a")
{
    QFile f(d.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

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
    for (const auto& c : cases)
        EXPECT_EQ(IsValidItemName(QString::fromUtf8(c.name)), c.valid) << c.name;
    // 126 Cyrillic letters are a valid name, though longer than a file name
    // may be in bytes: the save then fails and says so.
    EXPECT_TRUE(IsValidItemName(QString(126, u'Ж')));
}

TEST(MacroFiles, ListingCutsAtTheFirstDotAndSortsIgnoringCase)
{
    QTemporaryDir tmp;
    const QDir d(tmp.path());
    for (const char* n : {"b.mcr", "A.MCR", "c.txt", "a.b.mcr", "Ёж.mcr", "ёлка.Mcr"})
        Touch(d, QString::fromUtf8(n));
    d.mkdir(QStringLiteral("sub.mcr"));
    const QStringList names = ListMacros(tmp.path());
    EXPECT_EQ(names, (QStringList{"A", "a", "b", QString::fromUtf8("Ёж"), QString::fromUtf8("ёлка")})) << names.join(u',').toStdString();
    EXPECT_TRUE(ListMacros(d.filePath(QStringLiteral("missing"))).isEmpty());
}

TEST(MacroFiles, NameResolvesToTheExactFileElseOneIgnoringCaseAndNeverLeavesTheFolder)
{
    QTemporaryDir tmp;
    const QDir d(tmp.path());
    Touch(d, QStringLiteral("X.MCR"));
    Touch(d, QString::fromUtf8("Макрос 1.mcr"));
    Touch(d, QStringLiteral("k.mcr"));
    Touch(d, QStringLiteral("K.mcr"));
    EXPECT_EQ(MacroFilePath(tmp.path(), QStringLiteral("X")), d.filePath(QStringLiteral("X.MCR")));
    EXPECT_EQ(MacroFilePath(tmp.path(), QString::fromUtf8("макрос 1")), d.filePath(QString::fromUtf8("Макрос 1.mcr")));
    EXPECT_EQ(MacroFilePath(tmp.path(), QStringLiteral("K")), d.filePath(QStringLiteral("K.mcr")));
    EXPECT_EQ(MacroFilePath(tmp.path(), QStringLiteral("new")), d.filePath(QStringLiteral("new.mcr")));
    // "a.b.mcr" lists as "a", which names no file.
    Touch(d, QStringLiteral("a.b.mcr"));
    EXPECT_FALSE(QFile::exists(MacroFilePath(tmp.path(), QStringLiteral("a"))));
    for (const char* bad : {"", ".", "..", "../x", "a/b", "..\\x", "/etc/passwd"})
        EXPECT_TRUE(MacroFilePath(tmp.path(), QString::fromUtf8(bad)).isEmpty()) << bad;
}

TEST(MacroText, NormalisedForTheParserAndJoinedWithOneBlank)
{
    EXPECT_EQ(NormalizeMacroText(QStringLiteral("  2170 0 1 a \r\n 2170  0 1 b\n")),
              QStringLiteral("2170 0 1 a 2170 0 1 b"));
    EXPECT_EQ(NormalizeMacroText(QStringLiteral(" \r\n\t")), QString());
    EXPECT_EQ(JoinMacroTexts(QStringLiteral("1 0 0 "), QStringLiteral(" 2 0 0")), QStringLiteral("1 0 0 2 0 0"));
    EXPECT_EQ(JoinMacroTexts(QString(), QStringLiteral("2 0 0")), QStringLiteral("2 0 0"));
    EXPECT_EQ(JoinMacroTexts(QStringLiteral("1 0 0"), QStringLiteral("  ")), QStringLiteral("1 0 0"));
}

TEST(MacroText, FileRoundTripAndFailuresReported)
{
    QTemporaryDir tmp;
    const QString path = QDir(tmp.path()).filePath(QStringLiteral("m.mcr"));
    ASSERT_TRUE(WriteMacroFile(path, QStringLiteral("2170 0 2 ab\r\n")));
    QString text;
    ASSERT_TRUE(ReadMacroFile(path, &text));
    EXPECT_EQ(text, QStringLiteral("2170 0 2 ab"));
    EXPECT_FALSE(ReadMacroFile(QDir(tmp.path()).filePath(QStringLiteral("none.mcr")), &text));
    EXPECT_FALSE(WriteMacroFile(QDir(tmp.path()).filePath(QStringLiteral("no/such/dir/m.mcr")), text));
    EXPECT_FALSE(WriteMacroFile(QString(), text));
}
