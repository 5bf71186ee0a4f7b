// Importing EditPlus syntax files and UltraEdit wordfiles into a scheme's
// root range. Fixtures are written here; the reference dumps of the trees
// they give sit beside them (ZKL_WRITE_GOLDEN=1 rewrites them after a
// reviewed change).
#include <gtest/gtest.h>

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <functional>
#include <sstream>

#include "HighlightTestUtil.h"
#include "highlight/SynUniImport.h"
#include "tests/support/TestEnv.h"

using namespace zkl;
using zkl::test::DumpScheme;

namespace {

enum class Format { EditPlus, UltraEdit };

// A scheme as the designer might hold it before an import: a named root
// with a rule of its own and some Info fields the files never give.
std::unique_ptr<TSynUniSyn> CurrentScheme(const QString& name = {})
{
    auto h = std::make_unique<TSynUniSyn>();
    h->RootRange->Name = QStringLiteral("Root");
    // These two old rules must be gone after a successful import and still there after a failed
    // one. Info fields such as the author show the other side: they survive either way.
    h->RootRange->AddNewKeyList(QStringLiteral("Old"), 0x123456)->Words = {"old"};
    h->RootRange->AddNewRange("<", ">", QStringLiteral("Old tag"), 0x654321);
    h->Info.Name = name;
    h->Info.AuthorName = QStringLiteral("Keeper");
    h->Info.Version = 3;
    h->Info.Sample = QStringList{QStringLiteral("sample line")};
    return h;
}

// Returns the importer's error text. Empty means no error, not that something was imported;
// `changed` tells those apart. The UltraEdit branch also passes a path, whose last part "lang.txt"
// is the name expected for a scheme without a title.
QString ImportBytes(Format f, const QByteArray& bytes, TSynUniSyn& h, bool* changed = nullptr)
{
    return f == Format::EditPlus
        ? ImportEditPlusBytes(bytes, *h.RootRange, h.Info, changed)
        : ImportUltraEditBytes(bytes, QStringLiteral("/some/folder/lang.txt"), *h.RootRange, h.Info, changed);
}

std::string Colour(int32_t c)
{
    char buf[16];
    // Prints the stored integer in hex, at least six digits: 255 gives "0000FF". A negative value
    // becomes a large unsigned one and takes eight digits, which still fits the buffer.
    std::snprintf(buf, sizeof buf, "%06X", unsigned(c));
    return buf;
}

// The root's rules, one a line (sets, ranges, keyword lists), with what an
// import sets: names, colours,
// symbols, closing flags, words; a range's delimiters only where they
// differ from the root's. Then the root's case and the Info fields the
// importers write.
void CompactRange(std::ostringstream& o, const TSynRange& r, const TSynRange& root, int depth)
{
    // Sets come first, then ranges, then keyword lists, unlike DumpScheme, which puts keyword
    // lists first. A nested range's own rules follow its line, two blanks deeper.
    const std::string ind(size_t(depth) * 2, ' ');
    for (const auto& s : r.Sets)
        o << ind << "S " << s->Name.toStdString() << ' ' << Colour(s->Attributes->Foreground) << ' '
          << CharSetToStr(s->Symbols) << '\n';
    for (const auto& sub : r.Ranges) {
        const auto& rule = sub->Rule;
        o << ind << "R " << sub->Name.toStdString() << ' ' << Colour(sub->Attributes->Foreground) << " ["
          << rule.OpenSymbol.Text << "][" << rule.CloseSymbol.Text << ']' << (rule.CloseOnEol ? " eol" : "")
          << (rule.CloseOnTerm ? " term" : "") << (sub->Attributes->ParentForeground ? " parentfg" : "");
        // `root` is handed down unchanged, so a range at any depth is compared with the top one. A
        // missing "delim=" therefore says something: in "late_delimiters_reach_every_range" it
        // shows that the comment range made before the #DELIMITER line got the new set too.
        if (sub->Delimiters != root.Delimiters)
            o << " delim=[" << CharSetToStr(sub->Delimiters) << ']';
        o << '\n';
        CompactRange(o, *sub, root, depth + 1);
    }
    for (const auto& k : r.KeyLists) {
        o << ind << "K " << k->Name.toStdString() << ' ' << Colour(k->Attributes->Foreground) << ':';
        // Brackets make blanks and empty words visible: "word " with its trailing blank prints as
        // "[word ]", an empty word as "[]".
        for (const auto& w : k->Words)
            o << " [" << w << ']';
        o << '\n';
    }
}

std::string Compact(const TSynUniSyn& h)
{
    std::ostringstream o;
    const TSynRange& root = *h.RootRange;
    CompactRange(o, root, root, 0);
    o << "case=" << root.CaseSensitive();
    // Left out when the set is the default one, so a case mentions delimiters only when its file
    // changes them.
    if (root.Delimiters != DefaultDelimiters())
        o << " delim=[" << CharSetToStr(root.Delimiters) << ']';
    o << " name=" << h.Info.Name.toStdString()
      << " ext=" << h.Info.Extensions.toStdString() << '\n';
    return o.str();
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty; the caller asserts that the result is not
    // empty, so a missing reference still fails.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// ---- whole files against their reference dumps ------------------------

struct FileCase {
    // Name under the "import/" test data; the reference dump has the same name with ".tree" added.
    // The importer is picked by `format`, not by the extension.
    const char* file;
    Format format;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of FileCase.
// Without it a failure would show the raw bytes of the struct.
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.file; }

class ImportFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(ImportFile, GivesTheRecordedTree)
{
    const FileCase c = GetParam();
    const QString path = zkl::test::DataPath(QStringLiteral("import/") + QLatin1String(c.file));
    auto h = CurrentScheme();
    bool changed = false;
    // The import works in place on the scheme's own root range and Info, which is why the checks
    // below can look at the same `h` for what was replaced and what was kept.
    const QString error = c.format == Format::EditPlus ? ImportEditPlusFile(path, *h->RootRange, h->Info, &changed)
                                                       : ImportUltraEditFile(path, *h->RootRange, h->Info, &changed);
    ASSERT_EQ(error.toStdString(), "");
    EXPECT_TRUE(changed);
    // The root keeps its own name and the Info what the file does not give.
    EXPECT_EQ(h->RootRange->Name, QStringLiteral("Root"));
    EXPECT_EQ(h->Info.AuthorName, QStringLiteral("Keeper"));
    EXPECT_EQ(h->Info.Sample, QStringList{QStringLiteral("sample line")});

    const std::string made = DumpScheme(*h);
    const QString expectedPath = path + QStringLiteral(".tree");
    // Only the presence of the variable counts, so setting it to 0 or to nothing also rewrites.
    // The reference is then read back from what was just written, so such a run says nothing about
    // whether the tree is right.
    if (qEnvironmentVariableIsSet("ZKL_WRITE_GOLDEN")) {
        // QSaveFile replaces the target only at commit(), so a failed write leaves the old
        // reference in place.
        QSaveFile f(expectedPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(made.data(), qint64(made.size()));
        ASSERT_TRUE(f.commit());
    }
    const QByteArray expected = ReadAll(expectedPath);
    ASSERT_FALSE(expected.isEmpty()) << expectedPath.toStdString() << " is missing; run with ZKL_WRITE_GOLDEN=1";
    EXPECT_EQ(made, expected.toStdString());

    // The tree compiles and colours a line as the file meant.
    zkl::test::NameAttributes(*h->RootRange);
    // NameAttributes swaps in new attribute objects, so it runs before the rules are compiled
    // here.
    h->PrepareAll();
    // The prefix range opens at "$", takes in the "x" after it and closes on a terminator, so ";"
    // is coloured by the root again. The line comment closes at the end of the line, hence "Root"
    // after the bar.
    if (c.format == Format::EditPlus)
        EXPECT_EQ(zkl::test::DumpLine(*h, "print $x; // done"),
                  "Встроенные функции(print) Root( ) Prefix 1($) Prefix 1(x) Root(;) Root( ) Line comment(//) Line comment( ) "
                  "Line comment(done) | Root");
    else // "/*" is a word of list 3 as well: it takes that colour and opens the comment
        EXPECT_EQ(zkl::test::DumpLine(*h, "do $x /* c"),
                  "Ключевые слова(do) Root( ) Operators($) Operators(x) Root( ) Word list 3(/*) Block Comment( ) "
                  "Block Comment(c) | Block Comment");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ImportFile,
                         ::testing::Values(FileCase{"sample.stx", Format::EditPlus},
                                           FileCase{"sample.txt", Format::UltraEdit}));

// ---- small files, each showing one rule of the formats -----------------

struct TreeCase {
    // Shown when a case fails; it plays no part in the import.
    const char* label;
    Format format;
    QByteArray bytes;
    std::string tree; // Compact() of the scheme after the import
};

class ImportTree : public ::testing::TestWithParam<TreeCase> {};

// The suites below give gtest no name generator, so cases are numbered by position and the label
// appears only through this printer. Inserting a case in the middle shifts the numbers after it.
void PrintTo(const TreeCase& c, std::ostream* os) { *os << c.label; }

TEST_P(ImportTree, BuildsTheRules)
{
    const TreeCase& c = GetParam();
    // The scheme starts with the "Old" rules and an empty name. No expected tree lists those
    // rules, so each case also checks that an import replaces the tree rather than adding to it.
    auto h = CurrentScheme();
    ASSERT_EQ(ImportBytes(c.format, c.bytes, *h).toStdString(), "");
    EXPECT_EQ(Compact(*h), c.tree);
}

// Default delimiters apart from the ones named.
const std::string kNumbers = "S Numbers 0000FF 0123456789\n";
// Both ranges close at the end of the line. The UltraEdit cases expect them unless the section
// line says Noquote or gives its own String Chars.
const std::string kStrings = "R String 808080 [\"][\"] eol\nR String 808080 [']['] eol\n";

// Several rules show only in the details. An unnamed list is numbered by its place among all
// lists, so a bare #KEYWORD after a named one is "Keyword 2" and takes the second colour. Lines
// like "#keyword=B" or "#KEYWORD =C" are neither keys nor words and vanish. A list without words
// is still kept. A prefix digit counts colours from zero: #PREFIX7 gets 0080FF, as list 8 does.
// List fifteen gets 0000FF, as list 2 does. #CONTINUE_QUOTE acts on the quotes already read, so
// its place in the file matters.
INSTANTIATE_TEST_SUITE_P(
    EditPlus, ImportTree,
    ::testing::Values(
        TreeCase{"named_then_bare_keyword", Format::EditPlus, "#KEYWORD=Reserved words\nif\n#KEYWORD\nx\n",
                 "K Reserved words FF0000: [if]\nK Keyword 2 0000FF: [x]\ncase=0 name= ext=\n"},
        TreeCase{"keys_compare_exactly", Format::EditPlus,
                 "#KEYWORD=A\n#keyword=B\n#KEYWORD =C\nword \n#KEYWORD=\n  two blanks\n",
                 "K A FF0000: [word ]\nK  0000FF: [  two blanks]\ncase=0 name= ext=\n"},
        TreeCase{"comment_off_before_on", Format::EditPlus, "#COMMENTOFF=*/\n#COMMENTON=/*\n",
                 "R Block comment 008000 [/*][*/]\ncase=0 name= ext=\n"},
        TreeCase{"second_block_and_line_comments", Format::EditPlus,
                 "#COMMENTON2=<!--\n#COMMENTOFF2=-->\n#LINECOMMENT=//\n#LINECOMMENT2=#\n#LINECOMMENT=\n",
                 "R Block comment 2 008000 [<!--][-->]\nR Line comment 008000 [//][] eol\n"
                 "R Line comment 2 008000 [#][] eol\ncase=0 name= ext=\n"},
        TreeCase{"continue_quote_reaches_earlier_quotes_only", Format::EditPlus,
                 "#QUOTATION1=\"'\n#CONTINUE_QUOTE=n\n#QUOTATION2='\n#QUOTATION1=\n",
                 "R Quotaion FF00FF [\"][\"] eol\nR Quotaion2 FF00FF ['][']\ncase=0 name= ext=\n"},
        TreeCase{"continue_quote_other_than_y", Format::EditPlus, "#QUOTATION1=\"\n#CONTINUE_QUOTE=Y\n",
                 "R Quotaion FF00FF [\"][\"] eol\ncase=0 name= ext=\n"},
        TreeCase{"late_delimiters_reach_every_range", Format::EditPlus, "#LINECOMMENT=//\n#DELIMITER=;,\n",
                 "R Line comment 008000 [//][] eol\ncase=0 delim=[,;] name= ext=\n"},
        TreeCase{"case_only_small_y", Format::EditPlus, "#CASE=Y\n", "case=0 name= ext=\n"},
        TreeCase{"case_y", Format::EditPlus, "#CASE=y\n#TITLE=Lang\n", "case=1 name=Lang ext=\n"},
        TreeCase{"prefixes_take_their_digit_colour", Format::EditPlus, "#PREFIX7=$\n#PREFIX0=@\n#PREFIX3=\n",
                 "R Prefix 7 0080FF [$][] term\nR Prefix 0 FF0000 [@][] term\ncase=0 name= ext=\n"},
        TreeCase{"more_lists_than_colours_repeat_them", Format::EditPlus,
                 "#KEYWORD\n#KEYWORD\n#KEYWORD\n#KEYWORD\n#KEYWORD\n#KEYWORD\n#KEYWORD\n#KEYWORD\n"
                 "#KEYWORD\n#KEYWORD\n#KEYWORD\n#KEYWORD\n#KEYWORD\n#KEYWORD\n#KEYWORD=Fifteen\nw\n",
                 "K Keyword 1 FF0000:\nK Keyword 2 0000FF:\nK Keyword 3 808000:\nK Keyword 4 008080:\n"
                 "K Keyword 5 000080:\nK Keyword 6 FF0000:\nK Keyword 7 0000FF:\nK Keyword 8 0080FF:\n"
                 "K Keyword 9 008000:\nK Keyword 10 000080:\nK Keyword 11 FF0000:\nK Keyword 12 FF0000:\n"
                 "K Keyword 13 FF0000:\nK Keyword 14 FF0000:\nK Fifteen 0000FF: [w]\ncase=0 name= ext=\n"},
        TreeCase{"bom_and_line_ends", Format::EditPlus, "\xEF\xBB\xBF#TITLE=T\r#KEYWORD=K\r\na\rb\n\nc",
                 "K K FF0000: [a] [b] [c]\ncase=0 name=T ext=\n"},
        // Read as documents are: UTF-8 with its mark, or valid UTF-8 with
        // bytes above 127; other bytes are Windows-1251.
        TreeCase{"utf8_after_a_bom", Format::EditPlus, "\xEF\xBB\xBF#TITLE=\xD0\x9F\n#KEYWORD=\xD0\xA1\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xB0\nx\n",
                 "K Слова FF0000: [x]\ncase=0 name=П ext=\n"},
        TreeCase{"utf8_without_a_mark", Format::EditPlus, "#TITLE=\xD0\x9F\xD1\x80\n",
                 "case=0 name=Пр ext=\n"},
        TreeCase{"cp1251_stays_cp1251", Format::EditPlus, "#TITLE=\xCF\xF0\n", "case=0 name=Пр ext=\n"},
        TreeCase{"ultraedit_utf8_list_name", Format::UltraEdit, "/L1\"\xD0\xAF\" Nocase\n/C1\"\xD0\xA1\xD0\xBB\"\nw\n",
                 "S Numbers 0000FF 0123456789\nR String 808080 [\"][\"] eol\nR String 808080 [']['] eol\n"
                 "K Сл FF0000: [w]\ncase=0 name=Я ext=\n"},
        TreeCase{"truncated_inside_a_key", Format::EditPlus, "#KEYWORD=A\r\nif\r\n#QUOTATI",
                 "K A FF0000: [if]\ncase=0 name= ext=\n"},
        TreeCase{"empty_file_clears_the_rules", Format::EditPlus, "", "case=0 name= ext=\n"}));

// Colour goes with a list's number, position with its first appearance: /C2 before /C1 prints
// first but keeps 0000FF. A list without words leaves no rule, unlike in EditPlus files. In
// "3REMARK" the digit says how many characters follow, giving "REM"; "9ab" has fewer and gives
// "ab". The delimiter text starts right after "=", so the blank in "= ;," counts as one. A word
// that begins with a quote character gives its list's colour to the string range of that quote, so
// list 3 turns both from 808080 to 0080FF.
INSTANTIATE_TEST_SUITE_P(
    UltraEdit, ImportTree,
    ::testing::Values(
        TreeCase{"short_section_line", Format::UltraEdit, "/L1\n/C1\nfoo bar\n",
                 kNumbers + kStrings + "K Word list 1 FF0000: [foo] [bar]\ncase=1 name=lang.txt ext=\n"},
        TreeCase{"title_without_closing_quote", Format::UltraEdit, "/L12\"Long title\n/C1\"Keys\nif\n",
                 kNumbers + kStrings + "K Keys FF0000: [if]\ncase=1 name=Long title ext=\n"},
        TreeCase{"lines_before_the_first_section_are_passed_over", Format::UltraEdit,
                 "; wordfile\nstray words\n/C1\nlost\n/L1\"After\"\n/C1\nkept\n",
                 kNumbers + kStrings + "K Word list 1 FF0000: [kept]\ncase=1 name=After ext=\n"},
        TreeCase{"bom_before_the_section_line", Format::UltraEdit, "\xEF\xBB\xBF/L1\"Marked\" Nocase\n/C1\nw\n",
                 kNumbers + kStrings + "K Word list 1 FF0000: [w]\ncase=0 name=Marked ext=\n"},
        TreeCase{"lists_outside_one_to_eight_and_before_the_first", Format::UltraEdit,
                 "/L1\"L\" Noquote\nbefore\n/C9\"Nine\"\nnine\n/C0\nzero\n/C8\neight\n",
                 kNumbers + "K Word list 8 FF0000: [eight]\ncase=1 name=L ext=\n"},
        TreeCase{"list_named_later_and_reopened", Format::UltraEdit,
                 "/L1\"L\" Noquote\n/C2\na\n/C1\nb\n/C2\"Ops\"\nc\n/C2\nd\n",
                 kNumbers + "K Ops 0000FF: [a] [c] [d]\nK Word list 1 FF0000: [b]\ncase=1 name=L ext=\n"},
        TreeCase{"pieces_keep_empty_words_and_drop_a_first_comment_mark", Format::UltraEdit,
                 "/L1\"L\" Noquote\n/C1\na  b \n// /* */\n//\n",
                 kNumbers + "K Word list 1 FF0000: [a] [] [b] [] [/*] [*/]\ncase=1 name=L ext=\n"},
        TreeCase{"prefix_ranges_under_list_two", Format::UltraEdit,
                 "/L1\"L\" Noquote\n/Delimiters = ;,\n/C2\n** $ %\n**\n",
                 kNumbers + "R Word list 2 0000FF [$][] term\nR Word list 2 0000FF [%][] term\n"
                            "R Word list 2 0000FF [][] term\ncase=1 delim=[ ,;] name=L ext=\n"},
        TreeCase{"comments_strings_and_escapes", Format::UltraEdit,
                 "/L1\"C\" Line Comment = // Line Comment Alt =  #x Block Comment On = /* Escape Char = \\ "
                 "String Chars = ' File Extensions = c h\n/C1\n",
                 kNumbers + "R String 808080 [']['] eol\n  K Escape 808080: [\\\\] [\\']\n"
                            "R Line Comment 808000 [//][] eol\nR Line Comment Alt 808000 [#x][] eol\n"
                            "R Block Comment 808000 [/*][] eol\ncase=1 name=C ext=c h\n"},
        TreeCase{"block_comment_off_and_alt", Format::UltraEdit,
                 "/L1\"B\" Noquote Block Comment On = {- Block Comment Off = -} Block Comment Off Alt = *)\n\n",
                 kNumbers + "R Block Comment 808000 [{-][-}]\nR Block Comment Alt 808000 [][*)]\ncase=1 name=B ext=\n"},
        TreeCase{"counted_line_comment", Format::UltraEdit,
                 "/L1\"N\" Noquote Line Comment Num = 3REMARK\n/L2\n",
                 kNumbers + "R Line Comment Num 808000 [REM][] eol\ncase=1 name=N ext=\n"},
        TreeCase{"counted_line_comment_past_the_end", Format::UltraEdit, "/L1\"N\" Noquote Line Comment Num = 9ab\n/C1\n",
                 kNumbers + "R Line Comment Num 808000 [ab][] eol\ncase=1 name=N ext=\n"},
        TreeCase{"escape_char_at_the_end_is_absent", Format::UltraEdit, "/L1\"E\" Escape Char = \n/C1\n",
                 kNumbers + kStrings + "case=1 name=E ext=\n"},
        TreeCase{"string_character_colours_the_string_range", Format::UltraEdit,
                 "/L1\"S\"\n/C3\n'single\n\"double\n",
                 kNumbers + "R String 0080FF [\"][\"] eol\nR String 0080FF [']['] eol\n"
                            "K Word list 3 0080FF: ['single] [\"double]\ncase=1 name=S ext=\n"},
        TreeCase{"second_section_ends_the_import", Format::UltraEdit,
                 "/L1\"One\" Noquote\n/C1\nfirst\n/L2\"Two\"\n/C1\nsecond\n",
                 kNumbers + "K Word list 1 FF0000: [first]\ncase=1 name=One ext=\n"},
        TreeCase{"truncated_inside_a_list_name", Format::UltraEdit, "/L1\"T\" Noquote\n/C1\"Key",
                 kNumbers + "case=1 name=T ext=\n"}));

// The title of the section, or the file's name for a scheme without one.
TEST(ImportUltraEdit, NameComesFromTitleOrFileName)
{
    // A missing title and an empty one differ. "/L1 Nocase" keeps the name "Old" if the scheme has
    // one, while "/L1\"\"" drops it and falls back to "lang.txt".
    struct Case {
        QString before;
        QByteArray section;
        QString after;
    } cases[] = {
        {QString(), "/L1\"Title\"", QStringLiteral("Title")},
        {QStringLiteral("Old"), "/L1\"Title\"", QStringLiteral("Title")},
        {QString(), "/L1 Nocase", QStringLiteral("lang.txt")},
        {QStringLiteral("Old"), "/L1 Nocase", QStringLiteral("Old")},
        {QStringLiteral("Old"), "/L1\"\"", QStringLiteral("lang.txt")},
    };
    for (const auto& c : cases) {
        auto h = CurrentScheme(c.before);
        // The list line is added because a section line with nothing after it imports nothing, and
        // the name would then stay as it was.
        ASSERT_EQ(ImportBytes(Format::UltraEdit, c.section + "\n/C1\n", *h).toStdString(), "");
        EXPECT_EQ(h->Info.Name, c.after) << c.section.constData();
    }
}

// Repeated imports on one importer take the sections in turn, then report
// that nothing is left and touch nothing.
TEST(ImportUltraEdit, RepeatedImportsTakeTheSectionsInTurn)
{
    TSynUniImportUltraEdit imp;
    // The blank line between the sections counts as a line: "/L1" is 0, "/C1" is 1, "first" is 2,
    // the blank is 3 and "/L2" is 4.
    imp.LoadFromBytes("/L1\"One\"\n/C1\nfirst\n\n/L2\"Two\" Noquote\n/C1\nsecond\n", QStringLiteral("w.txt"));
    auto h = CurrentScheme();
    ASSERT_TRUE(imp.Import(*h->RootRange, h->Info));
    // The first import stops on the second section line without consuming it, so the next call
    // starts there.
    EXPECT_EQ(imp.LineIndex, 4);
    EXPECT_EQ(h->Info.Name, QStringLiteral("One"));
    ASSERT_TRUE(imp.Import(*h->RootRange, h->Info));
    // The list of section one is gone: each import replaces the root's rules, so a caller wanting
    // both sections needs a separate root for each.
    EXPECT_EQ(Compact(*h), kNumbers + "K Word list 1 FF0000: [second]\ncase=1 name=Two ext=\n");
    const std::string before = DumpScheme(*h);
    // Called twice to show that the end is a lasting state and that a further call does not start
    // again from the first section.
    EXPECT_FALSE(imp.Import(*h->RootRange, h->Info));
    EXPECT_FALSE(imp.Import(*h->RootRange, h->Info));
    EXPECT_EQ(DumpScheme(*h), before);
}

// ---- failures: the design's error, and nothing of the scheme changes ----

struct FailCase {
    const char* label;
    Format format;
    QByteArray bytes;
    std::string error; // empty: no error, but nothing imported either
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << c.label; }

class ImportFailure : public ::testing::TestWithParam<FailCase> {};

TEST_P(ImportFailure, LeavesTheSchemeAsItWas)
{
    const FailCase& c = GetParam();
    auto h = CurrentScheme(QStringLiteral("Kept"));
    // Case and delimiters are moved off the values CurrentScheme starts with, so an importer that
    // reset the root before failing would show up in the second dump.
    h->RootRange->SetCaseSensitive(true);
    h->RootRange->Delimiters = StrToCharSet(";");
    const std::string before = DumpScheme(*h);
    TSynRange* root = h->RootRange.get();
    // Starts as true so that the importer has to write false; an untouched flag fails the check
    // below.
    bool changed = true;
    EXPECT_EQ(ImportBytes(c.format, c.bytes, *h, &changed).toStdString(), c.error);
    EXPECT_FALSE(changed);
    // The range object itself must be the same one, since others may hold a pointer to it; equal
    // contents in a new object would not do.
    EXPECT_EQ(h->RootRange.get(), root);
    EXPECT_EQ(DumpScheme(*h), before);
}

QByteArray Repeated(const QByteArray& line, int times)
{
    // Builds files with more rules than the importers accept.
    QByteArray out;
    for (int i = 0; i < times; ++i)
        out += line;
    return out;
}

// The first case has a valid title and line comment before the stray word, so it also shows that
// what was read before the error is not left behind in the scheme. The -1 in the message is the
// list index before any #KEYWORD line. A prefix key needs a digit: "#PREFIXa" names the letter in
// its error, "#PREFIX" an empty text. In the last case the file is sized from kMaxImportedRules,
// while the 10000 in the message is written out.
INSTANTIATE_TEST_SUITE_P(
    EditPlus, ImportFailure,
    ::testing::Values(
        FailCase{"word_before_the_first_keyword_line", Format::EditPlus, "#TITLE=T\n#LINECOMMENT=//\nword\n",
                 "Индекс списка вне допустимых пределов (-1)"},
        FailCase{"word_right_after_a_bom", Format::EditPlus, "\xEF\xBB\xBFword\n#KEYWORD\n",
                 "Индекс списка вне допустимых пределов (-1)"},
        FailCase{"prefix_without_a_digit", Format::EditPlus, "#KEYWORD\nw\n#PREFIXa=$\n",
                 "'a' не является целым числом"},
        FailCase{"prefix_key_alone", Format::EditPlus, "#PREFIX=$\n", "'' не является целым числом"},
        FailCase{"nine_megabytes", Format::EditPlus, "#KEYWORD\n" + QByteArray(9 * 1024 * 1024, 'a'),
                 "TSynUniImportEditPlus.LoadFromFile - файл слишком велик"},
        FailCase{"too_many_rules", Format::EditPlus, Repeated("#LINECOMMENT=//\n", kMaxImportedRules + 1),
                 "TSynUniImportEditPlus.Import - файл дает больше 10000 правил"}));

// Three cases expect an empty error although nothing is imported: an empty file, a section line
// alone, and list lines without a section. There `changed` staying false is the only sign, so
// callers must not take an empty error for success. The digit is demanded wherever a number
// belongs: after "/C" and at the start of Line Comment Num.
INSTANTIATE_TEST_SUITE_P(
    UltraEdit, ImportFailure,
    ::testing::Values(
        FailCase{"list_line_without_a_number", Format::UltraEdit, "/L1\"L\"\n/C1\nw\n/C\n",
                 "'' не является целым числом"},
        FailCase{"list_line_with_a_letter", Format::UltraEdit, "/L1\"L\"\n/Cx\"X\"\n", "'x' не является целым числом"},
        FailCase{"counted_comment_without_a_digit", Format::UltraEdit, "/L1\"L\" Line Comment Num = x//\n/C1\n",
                 "'x' не является целым числом"},
        FailCase{"counted_comment_at_the_end", Format::UltraEdit, "/L1\"L\" Line Comment Num = \n/C1\n",
                 "'' не является целым числом"},
        FailCase{"empty_file", Format::UltraEdit, "", ""},
        FailCase{"only_a_section_line", Format::UltraEdit, "/L1\"Truncated\" Nocase Line Comment = //", ""},
        FailCase{"no_section_line", Format::UltraEdit, "/C1\nwords\nmore words\n", ""},
        FailCase{"nine_megabytes", Format::UltraEdit, "/L1\n/C1\n" + QByteArray(9 * 1024 * 1024, 'a'),
                 "TSynUniImportUltraEdit.LoadFromFile - файл слишком велик"},
        FailCase{"too_many_rules", Format::UltraEdit, "/L1\n/C1\n" + Repeated("** ", kMaxImportedRules),
                 "TSynUniImportUltraEdit.Import - файл дает больше 10000 правил"}));

// The size is judged before a byte is split into lines, from files too.
TEST(ImportFromDisk, RefusesOversizedAndMissingFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString big = dir.filePath(QStringLiteral("big.stx"));
    {
        // The inner block ends the life of `f`, so the file is closed before an importer opens it.
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One byte past the limit, the smallest size that must be refused. Resizing sets the
        // length without the test having to build the contents in memory.
        ASSERT_TRUE(f.resize(kMaxImportFileSize + 1));
    }
    const QString missing = dir.filePath(QStringLiteral("missing.txt"));
    struct Case {
        Format format;
        QString path;
        QString error;
    } cases[] = {
        {Format::EditPlus, big, QStringLiteral("TSynUniImportEditPlus.LoadFromFile - файл слишком велик")},
        {Format::UltraEdit, big, QStringLiteral("TSynUniImportUltraEdit.LoadFromFile - файл слишком велик")},
        {Format::UltraEdit, missing,
         QStringLiteral("TSynUniImportUltraEdit.LoadFromFile - \"") + missing + QStringLiteral("\" does not exists.")},
    };
    // Every case starts from a fresh scheme, so one failure cannot hide damage done by another.
    // `changed` is left out here, which also covers calls without that argument.
    for (const auto& c : cases) {
        auto h = CurrentScheme(QStringLiteral("Kept"));
        const std::string before = DumpScheme(*h);
        const QString error = c.format == Format::EditPlus ? ImportEditPlusFile(c.path, *h->RootRange, h->Info)
                                                           : ImportUltraEditFile(c.path, *h->RootRange, h->Info);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(DumpScheme(*h), before);
    }
}

TEST(ImportLines, SplitAtEveryLineEnd)
{
    // A line end closes a line and does not open another: "a\r\n" is one line, "a\r\n\r\n" is two.
    // CR LF counts once, but "\n\r" is two ends and gives two empty lines. The case with a NUL
    // passes its length explicitly, since a plain literal would stop at "a"; the NUL stays inside
    // the line.
    struct Case {
        QByteArray bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\n\r\n", {"a", ""}},
        {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
        {"\n\r", {"", ""}},
        {"\xEF\xBB\xBFx \n", {"x "}},
        // Valid UTF-8 is read as UTF-8 and carried into Windows-1251; what
        // that code page lacks (a mark in mid-line) becomes "?".
        {"x\xEF\xBB\xBF", {"x?"}},
        {"\xD0\x9F\xD1\x80", {"\xCF\xF0"}},
        {"\xCF\xF0", {"\xCF\xF0"}},
        {QByteArray("a\0b", 3), {std::string("a\0b", 3)}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitImportLines(c.bytes), c.lines) << c.bytes.toStdString();
}

// A file with a UTF-8 mark is UTF-8 even where a byte is not: that byte
// becomes "?" and is named with its place; a character Windows-1251 lacks
// becomes "?" and is named too. A file of the code page notes nothing.
TEST(ImportLines, AMarkedFileIsUtf8AndEveryCharacterLostIsNamed)
{
    struct Case {
        QByteArray bytes;
        std::vector<std::string> lines;
        // Columns count characters from 1 and leave out the mark. In the first case "#TITLE="
        // fills columns 1 to 7 and the two-byte letter column 8, so the bad byte is at 9, though
        // it is the tenth byte after the mark. A four-byte character likewise takes one column and
        // becomes one "?". A note lists ten places and then only counts: twelve arrows end in "и
        // еще 2".
        std::vector<QString> noted; // one entry a note, each a text it holds
    } cases[] = {
        {"\xEF\xBB\xBF#TITLE=\xD0\xA2\xE9st\r\n#KEYWORD\r\n\xD1\x81\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xBE",
         {"#TITLE=\xD2?st", "#KEYWORD", "\xF1\xEB\xEE\xE2\xEE"},
         {QStringLiteral("строка 1, столбец 9 (байт 0xE9)")}},
        // Every bad byte counts, a broken sequence byte by byte; CR LF, CR
        // and LF each end a line.
        {"\xEF\xBB\xBF\xC3\rA\xE2\x82\nB\xFF\xFF",
         {"?", "A??", "B??"},
         {QStringLiteral("строка 1, столбец 1 (байт 0xC3); строка 2, столбец 2 (байт 0xE2); строка 2, столбец 3 "
                         "(байт 0x82); строка 3, столбец 2 (байт 0xFF); строка 3, столбец 3 (байт 0xFF).")}},
        {"#TITLE=a\xE2\x86\x92" "b\n\xF0\x9F\x98\x80x \xE2\x84\x96",
         {"#TITLE=a?b", "?x \xB9"},
         {QStringLiteral("«→» (строка 1, столбец 9); «😀» (строка 2, столбец 1)")}},
        {"\xEF\xBB\xBF" + QByteArray(12, '\x01').replace('\x01', "\xE2\x86\x92"),
         {std::string(12, '?')},
         {QStringLiteral("строка 1, столбец 10); и еще 2.")}},
        {"#TITLE=\xD2\xE5\xF1\xF2", {"#TITLE=\xD2\xE5\xF1\xF2"}, {}},
        {"\xEF\xBB\xBFplain", {"plain"}, {}},
    };
    for (const auto& c : cases) {
        QStringList notes;
        EXPECT_EQ(SplitImportLines(c.bytes, &notes), c.lines) << c.bytes.toHex().toStdString();
        // Stops the test on a mismatch, because the loop below indexes `notes` by the expected
        // count.
        ASSERT_EQ(size_t(notes.size()), c.noted.size()) << notes.join(QLatin1Char('|')).toStdString();
        for (size_t i = 0; i < c.noted.size(); ++i)
            EXPECT_TRUE(notes[qsizetype(i)].contains(c.noted[i])) << notes[qsizetype(i)].toStdString();
    }
}

// Both importers on marked files with a bad byte: the file imports as the
// UTF-8 it is (no list-index error, no second section), and says what the
// reading changed.
TEST(ImportLines, MarkedFilesWithABadByteImportWhole)
{
    // Read as Windows-1251, the mark would become three characters before "#TITLE", making the
    // first line a word ahead of any list and failing the import. The file also holds an arrow,
    // which is valid UTF-8 but has no place in that code page.
    const QByteArray stx = "\xEF\xBB\xBF#TITLE=\xD0\xA2\xE9st\r\n#KEYWORD=Words\r\n\xD1\x81\xD0\xBB\xE2\x86\x92\r\n";
    TSynRange root;
    TSynInfo info;
    QStringList notes;
    bool changed = false;
    EXPECT_EQ(ImportEditPlusBytes(stx, root, info, &changed, &notes), QString());
    EXPECT_TRUE(changed);
    EXPECT_EQ(info.Name, QStringLiteral("Т?st"));
    ASSERT_EQ(root.KeyLists.size(), 1u);
    // Words are kept in Windows-1251: the two Cyrillic letters become F1 and EB, and the arrow a
    // "?". The name in Info is a QString and is compared as Unicode.
    EXPECT_EQ(root.KeyLists[0]->Words, std::vector<std::string>{"\xF1\xEB?"});
    // Bad bytes and lost characters go into separate notes, the bad bytes first.
    ASSERT_EQ(notes.size(), 2);
    EXPECT_TRUE(notes[0].contains(QStringLiteral("строка 1, столбец 9 (байт 0xE9)"))) << notes[0].toStdString();
    EXPECT_TRUE(notes[1].contains(QStringLiteral("«→» (строка 3, столбец 3)"))) << notes[1].toStdString();

    // Read as Windows-1251, the mark would hide the first "/L1" line, and the import would pass
    // over it and take section two. The title "Second" and the word "else" are there to expose
    // that.
    const QByteArray wordfile = "\xEF\xBB\xBF/L1\"Перв\xFFый\" Line Comment = //\r\n/C1\r\nif\r\n"
                                "/L2\"Second\"\r\n/C1\r\nelse\r\n";
    TSynRange root2;
    TSynInfo info2;
    notes.clear();
    EXPECT_EQ(ImportUltraEditBytes(wordfile, QStringLiteral("w.txt"), root2, info2, &changed, &notes), QString());
    EXPECT_EQ(info2.Name, QStringLiteral("Перв?ый"));
    // Just one list: the import ends at "/L2", so "else" must not appear.
    ASSERT_EQ(root2.KeyLists.size(), 1u);
    EXPECT_EQ(root2.KeyLists[0]->Words, std::vector<std::string>{"if"});
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes[0].contains(QStringLiteral("строка 1, столбец 9 (байт 0xFF)"))) << notes[0].toStdString();
    // A failed import notes nothing.
    notes.clear();
    // The text has a character that would be noted on success, so an empty list here shows that
    // notes are held back when the import fails, not that there was nothing to say.
    EXPECT_FALSE(ImportEditPlusBytes("\xEF\xBB\xBFword\xE2\x86\x92 before any list", root, info, &changed, &notes).isEmpty());
    EXPECT_TRUE(notes.isEmpty());
}

// Into a highlighter in use: the old tree's compiled state and the range a
// line ended in go with it, and editors are told to restyle; a failed
// import tells nothing and the old rules still colour.
TEST(ImportIntoHighlighter, DropsTheOldStateOnlyWhenImported)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Returns the path of the written file. `f` closes when the lambda returns, so the bytes are
    // on disk before an importer opens the path.
    auto write = [&](const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QLatin1String(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        return path;
    };
    const QString good = write("good.stx", "#KEYWORD=Keys\nnew\n#COMMENTON={\n#COMMENTOFF=}\n");
    // The list line has no number, so this import fails after its section line has been read.
    const QString bad = write("bad.txt", "/L1\"Bad\"\n/C\n");

    auto h = CurrentScheme();
    zkl::test::NameAttributes(*h->RootRange);
    int emitted = 0;
    QObject::connect(h.get(), &TSynUniSyn::changed, [&] { ++emitted; });
    h->PrepareAll();
    // Ends inside "Old tag" on purpose: the highlighter now carries an open range, which the
    // failed import below must not lose.
    EXPECT_EQ(zkl::test::DumpLine(*h, "old <tag"), "Old(old) Root( ) Old tag(<) Old tag(tag) | Old tag");

    bool changed = true;
    // This overload takes the highlighter instead of its root and Info, so it can also deal with
    // compiled state and the changed signal.
    EXPECT_EQ(ImportUltraEditFile(bad, *h, &changed), QStringLiteral("'' не является целым числом"));
    EXPECT_FALSE(changed);
    EXPECT_EQ(emitted, 0);
    // "more" is still coloured as part of the tag and ">" closes it, so both the old rules and the
    // range carried from the line before came through the failure.
    EXPECT_EQ(zkl::test::DumpLine(*h, "more>"), "Old tag(more) Old tag(>) | Root");

    // Opens the tag again, so that the successful import has a range in progress to drop. Without
    // this the last check would start in the root anyway and prove nothing.
    EXPECT_EQ(zkl::test::DumpLine(*h, "<open"), "Old tag(<) Old tag(open) | Old tag");
    EXPECT_EQ(ImportEditPlusFile(good, *h, &changed), QString());
    EXPECT_TRUE(changed);
    // One signal for the whole import, not one for each rule changed.
    EXPECT_EQ(emitted, 1);
    EXPECT_FALSE(h->Prepared());
    // The import made new rules with attributes of their own, so the names given earlier are gone
    // and have to be set again before a dump.
    zkl::test::NameAttributes(*h->RootRange);
    // "new" is coloured from the root, not as the inside of "Old tag", so the old range is gone.
    // PrepareAll is not called again after the import; the line gets the new rules all the same.
    EXPECT_EQ(zkl::test::DumpLine(*h, "new {x"), "Keys(new) Root( ) Block comment({) Block comment(x) | Block comment");
}
