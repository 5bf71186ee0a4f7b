// The explorer tree built from records, and the queries against it.
#include <gtest/gtest.h>

#include "QtPrint.h"

#include <QFile>
#include <QTemporaryDir>

#include "assist/CodeExplorerQueries.h"
#include "assist/CodeExplorerTree.h"

using namespace zkl;

namespace {
// The literals hold UTF-8 Cyrillic, which must be decoded before it can match the tree's captions.
QString S(const char* s) { return QString::fromUtf8(s); }

// Column is fixed at 1 and the default file equals kDoc, so a record counts as the document's own
// unless a test passes another path.
TCodeExplRec Rec(const char* cat, const char* name, int line, const char* extra = "",
                 const char* keyword = "", const char* owner = "", const char* file = "/w/doc.php")
{
    TCodeExplRec r;
    r.Category = S(cat);
    r.Name = S(name);
    r.Line = line;
    r.Column = 1;
    r.Extra = S(extra);
    r.Keyword = S(keyword);
    r.OwnerClass = S(owner);
    r.FileName = S(file);
    return r;
}

// The tree as indented captions with IncCnt, state image and expanded flag.
void DumpNode(const TExplorerNode* n, int depth, QStringList& out)
{
    // A node prints as caption, space, IncCnt, "#", StateIndex and a "+" when expanded, as in "$a
    // 3#25". Occurrence lines have an empty IncCnt, which leaves the space directly before "#" as
    // in "Строка 12 #30".
    out << QString(depth * 2, u' ') + n->Caption + u' ' + n->IncCnt() + u'#'
               + QString::number(n->StateIndex) + (n->Expanded ? S("+") : QString());
    for (const auto& c : n->Children)
        DumpNode(c.get(), depth + 1, out);
}
QStringList Dump(const TExplorerTree& t)
{
    // Nodes are printed in tree order, parents before children, so comparing two dumps also checks
    // sorting and nesting.
    QStringList out;
    for (int i = 0; i < t.TopCount(); ++i)
        DumpNode(t.Top(i), 0, out);
    return out;
}

// Must stay equal to the default file of Rec, or plain records would gain a " - (doc.php)" suffix
// in their occurrence captions.
const QString kDoc = QStringLiteral("/w/doc.php");
} // namespace

TEST(ExplorerTree, ItemsMergeIgnoringCaseAndOccurrencesSortAsText)
{
    TExplorerTree t;
    t.Fill({Rec("Переменные", "$a", 3, "10", "$"), Rec("Переменные", "$a", 12, "90", "$"),
            Rec("Переменные", "$A", 2, "5", "$"),
            Rec("Функции", "save()", 7, "function save()", "function", "", "/w/lib.php")},
           kDoc, false);
    // The three variable records fold into one item, so the group counts 1 item while "$a" counts
    // 3 occurrences. Captions sort as text, which puts "Строка 12" before "Строка 2". Only save(),
    // declared in a file other than kDoc, shows its file name.
    const QStringList want = {
        S("Переменные 1#0+"),
        S("  $a 3#25"),
        S("    Строка 12 #30"),
        S("    Строка 2 #30"),
        S("    Строка 3 #30"),
        S("Функции 1#0+"),
        S("  save() 1#26"),
        S("    Строка 7 - (lib.php) #30"),
    };
    EXPECT_EQ(Dump(t), want) << Dump(t).join(u'\n').toStdString();
    // The item keeps the first record's columns.
    EXPECT_EQ(t.Top(0)->Child(0)->Line, 3);
    EXPECT_EQ(t.Top(0)->Child(0)->Additional, S("10"));
}

TEST(ExplorerTree, ClassesHoldMembersAndCaseDifferentOwnersGetANewGroup)
{
    TExplorerTree t;
    // The second class record differs only in case and folds into "Car", yet owners are matched
    // case-sensitively: "$speed" and drive() go under the class node, while stop(), owned by
    // "car", falls back to the plain functions group. A class node lists members where other items
    // list lines.
    t.Fill({Rec("Классы", "Car", 1, "27|58", "Vehicle"), Rec("Классы", "car", 9),
            Rec("Переменные", "$speed", 2, "35", "$", "Car"),
            Rec("Функции", "drive()", 3, "function drive()", "function", "Car"),
            Rec("Функции", "stop()", 10, "function stop()", "function", "car")},
           kDoc, true);
    const QStringList want = {
        S("Классы 1#0"),
        S("  Car 2#27"),
        S("    $speed 1#25"),
        S("      Строка 2 #30"),
        S("    drive() 1#26"),
        S("      Строка 3 #30"),
        // A member of "car" finds no class node of that exact caption.
        S("Функции 1#0"),
        S("  stop() 1#26"),
        S("    Строка 10 #30"),
    };
    EXPECT_EQ(Dump(t), want) << Dump(t).join(u'\n').toStdString();
}

TEST(ExplorerTree, ExpandedStatesSurviveARefillByCaption)
{
    TExplorerTree t;
    const QList<TCodeExplRec> recs = {Rec("Переменные", "$a", 1, "0", "$"),
                                      Rec("Функции", "f()", 2, "function f()", "function")};
    t.Fill(recs, kDoc, true);
    EXPECT_FALSE(t.Top(0)->Expanded);
    t.Top(0)->Expanded = true; // the user opens "Переменные"
    // The added group sorts ahead of the others and moves "Переменные" from index 0 to 1 and
    // "Функции" from 1 to 2. States matched by position instead of caption would therefore fail
    // the checks below.
    QList<TCodeExplRec> more = recs;
    more << Rec("Адреса", "\"http://x.ru\"", 3, "", "href");
    t.Fill(more, kDoc, false);
    EXPECT_EQ(t.Top(0)->Caption, S("Адреса"));
    EXPECT_TRUE(t.Top(0)->Expanded);  // new group: CollapseCats now off
    EXPECT_TRUE(t.Top(1)->Expanded);  // kept
    EXPECT_FALSE(t.Top(2)->Expanded); // kept collapsed
}

TEST(ExplorerTree, StopEndsTheFillAndImagesFollowTheKind)
{
    // The flag is already set when Fill starts, so not even the first record may reach the tree.
    std::atomic<bool> stop{true};
    TExplorerTree t;
    t.Fill({Rec("Переменные", "$a", 1)}, kDoc, true, &stop);
    EXPECT_TRUE(t.IsEmpty());

    struct Case {
        const char* cat;
        const char* name;
        const char* extra;
        int image;
    };
    // Each category picks its image from a different field: variables by a leading "$", functions
    // by the word that opens the declaration in extra, identifiers by "id" or "name", addresses by
    // "mailto:", files by extension. "a.GIF" getting 34 shows an upper-case extension is
    // recognised, and a name without one shares 28 with "a.php".
    const Case cases[] = {
        {"Переменные", "$a", "", 25},      {"Переменные", "a", "", 31},
        {"Функции", "f()", "Sub f()", 32}, {"Функции", "f()", "function f()", 26},
        {"Классы", "C", "", 27},           {"Идентификаторы", "x", "id", 37},
        {"Идентификаторы", "x", "name", 38}, {"Адреса", "\"http://x\"", "", 29},
        {"Адреса", "\"mailto:a@b.ru\"", "", 33}, {"Файлы", "\"a.GIF\"", "", 34},
        {"Файлы", "\"a.zip\"", "", 35},    {"Файлы", "\"a.php\"", "", 28},
        {"Файлы", "\"noext\"", "", 28},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExplorerImageIndex(S(c.cat), S(c.name), S(c.extra)), c.image) << c.name;
    // The closing quote is dropped, the part after the last dot is taken, and its case is kept.
    EXPECT_EQ(ReferencedFileExt(S("\"a.b.GIF\"")), S("GIF"));
    EXPECT_EQ(ReferencedFileExt(S("\"ab\"")), QString());
}

TEST(ExplorerTree, OccurrenceCaptionComparesPathsExactly)
{
    // The two paths differ only in the case of one letter, which is enough to count as another
    // file and bring in the suffix.
    TCodeExplRec r = Rec("Функции", "f()", 7, "", "", "", "/w/Doc.php");
    EXPECT_EQ(OccurrenceCaption(r, S("/w/doc.php")), S("Строка 7 - (Doc.php)"));
    EXPECT_EQ(OccurrenceCaption(r, S("/w/Doc.php")), S("Строка 7"));
}

class ExplorerQueries : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        img = dir.filePath(QStringLiteral("a.gif"));
        page = dir.filePath(QStringLiteral("b.html"));
        // Opening for writing creates the files empty. Their existence is all that is needed,
        // since ListIncludedFiles leaves out paths that do not exist.
        for (const QString& p : {img, page}) {
            QFile f(p);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        QList<TCodeExplRec> recs = {
            Rec("Переменные", "$count", 2, "10", "$"),
            Rec("Переменные", "$speed", 10, "1", "$"),
            Rec("Функции", "count()", 5, "function count($a)", "function"),
            Rec("Функции", "draw()", 6, "function draw()", "function"),
            Rec("Функции", "init()", 7, "", "function"),
            Rec("Классы", "Car", 8, "1|2", "Vehicle"),
            Rec("Функции", "car()", 9, "function car()", "function", "Car"),
            Rec("Переменные", "$speed", 10, "1", "$", "Car"),
            Rec("Функции", "save()", 11, "function save($x)", "function", "Car"),
            Rec("Классы", "Vehicle", 12, "3|4", "Car"), // a cycle of extends
            Rec("Функции", "go()", 13, "function go()", "function", "Vehicle"),
            Rec("Классы", "Bike", 14),
            Rec("Файлы", "\"img/a.gif\"", 15, "", "src"),
            Rec("Адреса", "\"http://x.ru\"", 16, "", "href"),
        };
        // Index 12 is the "img/a.gif" record. Its path is known only at run time, so it is patched
        // in here; inserting a record earlier in the list means changing this index.
        recs[12].Extra = img;
        recs << Rec("Файлы", "\"b.html\"", 17, "", "href");
        recs.back().Extra = page;
        recs << Rec("Файлы", "\"gone.js\"", 18, "/nowhere/gone.js", "src");
        tree.Fill(recs, kDoc, true);
    }
    QTemporaryDir dir;
    QString img, page;
    TExplorerTree tree;
};

TEST_F(ExplorerQueries, FindSymbolTakesTheLastGroupAndClearsOnAMiss)
{
    QString cat, file, extra;
    int line = -1, col = -1;
    ASSERT_TRUE(FindCodeExplorerSymbol(tree, S("$count"), cat, file, extra, line, col));
    EXPECT_EQ(cat, S("Переменные"));
    EXPECT_EQ(extra, S("10"));
    for (const char* w : {"count", "COUNT"}) {
        ASSERT_TRUE(FindCodeExplorerSymbol(tree, S(w), cat, file, extra, line, col)) << w;
        EXPECT_EQ(cat, S("Функции")) << w; // "Функции" sorts after "Переменные"
        EXPECT_EQ(extra, S("function count($a)"));
        EXPECT_EQ(line, 5);
    }
    // The stored name is "img/a.gif" in double quotes, so the lookup has to disregard the quote
    // style and treat a backslash as a slash.
    ASSERT_TRUE(FindCodeExplorerSymbol(tree, S("'img\\a.gif'"), cat, file, extra, line, col));
    EXPECT_EQ(cat, S("Файлы"));
    EXPECT_EQ(extra, img);
    EXPECT_EQ(file, kDoc);
    // Members are found only as items of their groups.
    EXPECT_FALSE(FindCodeExplorerSymbol(tree, S("save"), cat, file, extra, line, col));
    // The outputs still held the previous hit, so empty strings and zeros here prove that a miss
    // resets them.
    EXPECT_TRUE(cat.isEmpty());
    EXPECT_TRUE(file.isEmpty());
    EXPECT_TRUE(extra.isEmpty());
    EXPECT_EQ(line, 0);
    EXPECT_EQ(col, 0);
    EXPECT_FALSE(FindCodeExplorerSymbol(tree, S("''"), cat, file, extra, line, col));
}

TEST_F(ExplorerQueries, UserFunctionDeclaration)
{
    // The answer is the Extra text of the function's record, found under its name with the
    // parentheses.
    EXPECT_EQ(UserFunctionDeclaration(tree, S("count()")), S("function count($a)"));
    EXPECT_EQ(UserFunctionDeclaration(tree, S("Count()")), QString()); // passed lower-cased
    EXPECT_EQ(UserFunctionDeclaration(tree, S("save()")), QString());  // a member only
    EXPECT_EQ(UserFunctionDeclaration(tree, QString()), QString());
}

TEST_F(ExplorerQueries, ModesOneToFive)
{
    QStringList names, details, seen;
    QueryCodeExplorer(tree, 1, &names, nullptr, QString(), &details);
    EXPECT_EQ(names, (QStringList{S("Bike"), S("Car"), S("Vehicle")}));
    // Car is the only class with a method of its own name, car(), and the only one with a detail.
    // Names and details stay parallel, with an empty string where there is nothing to tell.
    EXPECT_EQ(details, (QStringList{QString(), S("Car()"), QString()}));

    names.clear();
    details.clear();
    // The class is found whatever its case, and "$speed" is listed without its "$". Members are
    // sorted within each class, not overall, so go() from Vehicle follows save().
    QueryCodeExplorer(tree, 2, &names, &seen, S("CAR"), &details);
    // Car's members, then its parent's; the cycle back to Car ends.
    EXPECT_EQ(names, (QStringList{S("speed"), S("car()"), S("save()"), S("go()")}));
    EXPECT_EQ(details, (QStringList{QString(), S("function car()"), S("function save($x)"),
                                    S("function go()")}));
    // Mode 2 also records every listed name in seen, the list that mode 4 reads to leave out
    // functions.
    EXPECT_EQ(seen, names);

    // Mode 4 skips the functions already listed as members, but "$speed"
    // is compared with its "$" and stays.
    names.clear();
    details.clear();
    // "COUNT()" hides count() because the comparison ignores case. car(), save() and go() are
    // absent from the result for another reason: they lie under their classes, not in the
    // functions group.
    seen = QStringList{S("speed"), S("COUNT()")};
    QueryCodeExplorer(tree, 4, &names, &seen, QString(), &details);
    EXPECT_EQ(names, (QStringList{S("$count"), S("$speed"), S("draw()"), S("init()")}));
    EXPECT_EQ(details, (QStringList{QString(), QString(), S("function draw()"), QString()}));

    names.clear();
    QueryCodeExplorer(tree, 3, &names, nullptr, QString(), nullptr);
    // Addresses come before files, each group sorted and stripped of quotes. "gone.js" is listed
    // although its path does not exist, as this mode does not check the disk.
    EXPECT_EQ(names, (QStringList{S("http://x.ru"), S("b.html"), S("gone.js"), S("img/a.gif")}));

    names.clear();
    QueryCodeExplorer(tree, 5, &names, nullptr, QString(), nullptr);
    // Mode 5 gives bare function names with the parentheses cut off.
    EXPECT_EQ(names, (QStringList{S("count"), S("draw"), S("init")}));

    // Missing lists and unknown modes append nothing; lists are appended to.
    names = QStringList{S("keep")};
    // Mode 1 lacks its details list, mode 2 lacks seen, and 9 is no mode. Modes 3 and 5 above did
    // work without either list.
    QueryCodeExplorer(tree, 1, &names, nullptr, QString(), nullptr);
    QueryCodeExplorer(tree, 2, &names, nullptr, S("Car"), &details);
    QueryCodeExplorer(tree, 9, &names, &seen, S("Car"), &details);
    EXPECT_EQ(names, QStringList{S("keep")});
}

TEST_F(ExplorerQueries, ListIncludedFilesTakesLoadedExistingFilesOnly)
{
    QStringList list{S("old")};
    ListIncludedFiles(tree, list);
    // Unlike the query modes, this call replaces the list, so "old" is gone. b.html exists but is
    // only linked through href, and gone.js is a src whose file is absent, which leaves the image.
    EXPECT_EQ(list, QStringList{img});
}

TEST(ExplorerQueriesEmpty, AnEmptyTreeAnswersNothing)
{
    TExplorerTree t;
    QString cat = S("x"), file, extra;
    int line = 0, col = 0;
    EXPECT_FALSE(FindCodeExplorerSymbol(t, S("a"), cat, file, extra, line, col));
    EXPECT_TRUE(cat.isEmpty());
    EXPECT_TRUE(UserFunctionDeclaration(t, S("a()")).isEmpty());
    QStringList names, details, seen, list{S("x")};
    // Every list is supplied here, so the empty result comes from the tree and not from a null
    // argument.
    for (int mode = 1; mode <= 5; ++mode)
        QueryCodeExplorer(t, mode, &names, &seen, S("a"), &details);
    EXPECT_TRUE(names.isEmpty());
    ListIncludedFiles(t, list);
    // The list is cleared even when there is nothing to put in it.
    EXPECT_TRUE(list.isEmpty());
}
