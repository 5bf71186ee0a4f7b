// One explorer pass over a text: records per language, class rescans,
// coordinates and included files.
#include <gtest/gtest.h>

#include "QtPrint.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "assist/CodeExplorerScan.h"
#include "platform/CodePage.h"

using namespace zkl;

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }

// "Category|Name|Extra|Keyword|OwnerClass|Line:Column" of every record.
QStringList Dump(const QList<TCodeExplRec>& recs, bool withFile = false)
{
    QStringList out;
    for (const TCodeExplRec& r : recs) {
        QString s = r.Category + u'|' + r.Name + u'|' + r.Extra + u'|' + r.Keyword + u'|'
                    + r.OwnerClass + u'|' + QString::number(r.Line) + u':'
                    + QString::number(r.Column);
        if (withFile)
            s += u'|' + QFileInfo(r.FileName).fileName();
        out << s;
    }
    return out;
}

QList<TCodeExplRec> Scan(const QString& text, const QString& key = S("Документ 1"))
{
    TCodeExplorerScan scan;
    EXPECT_TRUE(scan.Run(text, key));
    return scan.Records();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}
} // namespace

TEST(ExplorerScan, VariablesAndFunctionsOfPhp)
{
    const QStringList got = Dump(Scan(S("<?php\r\n$var = 1; var x;\r\nfunction Foo($a,$b) {\r\n"
                                        "  $function = $a;\r\n}\r\n")));
    const QStringList want = {
        S("Переменные|$var|7|$||2:1"),
        S("Переменные|$a|38|$||3:14"),
        S("Переменные|$b|41|$||3:17"),
        S("Переменные|$function|50|$||4:3"),
        S("Переменные|$a|62|$||4:15"),
        S("Переменные|x|17|var||2:11"),
        S("Функции|Foo()|function Foo($a, $b)|function||3:1"),
    };
    EXPECT_EQ(got, want);
}

TEST(ExplorerScan, ClassesGetBodiesAndMembersTwice)
{
    const QString text = S("class Car extends Vehicle {\r\n  var $speed;\r\n  function drive() {}\r\n}\r\n"
                           "class Empty {}\r\n");
    const QList<TCodeExplRec> recs = Scan(text);
    const QStringList want = {
        S("Переменные|$speed|35|$||2:7"),
        S("Переменные|$speed|35|$|Car|2:7"),
        S("Функции|drive()|function drive()|function||3:3"),
        S("Функции|drive()|function drive()|function|Car|3:3"),
        S("Классы|Car|27|67|Vehicle||1:1"),
        S("Классы|Empty||||5:1"),
    };
    // Records come in the order of the hits: the main scan by keyword, then
    // each class's rescan.
    QStringList got = Dump(recs);
    QStringList sortedGot = got, sortedWant = want;
    sortedGot.sort();
    sortedWant.sort();
    EXPECT_EQ(sortedGot, sortedWant) << got.join(u'\n').toStdString();
    // The body range is in CR LF offsets: the character after "{" and the "}".
    TCodeExplorerScan scan;
    scan.SetText(text, S("x"));
    EXPECT_EQ(scan.ScanText().mid(27, 2), S("\r\n"));
    EXPECT_EQ(scan.ScanText()[67], u'}');
}

TEST(ExplorerScan, OneLineClassKeepsItsMethodDeliberately)
{
    // The "end" inside "extends" no longer hides the method: it is a whole
    // word test now.
    const QList<TCodeExplRec> recs =
        Scan(S("class Car extends Vehicle { var $speed; function drive() {} }"));
    QStringList names;
    for (const TCodeExplRec& r : recs)
        names << r.Name + u'/' + r.OwnerClass;
    EXPECT_TRUE(names.contains(S("drive()/"))) << names.join(u' ').toStdString();
    EXPECT_TRUE(names.contains(S("drive()/Car")));
}

TEST(ExplorerScan, PerlAndVbscript)
{
    const QStringList perl = Dump(Scan(S("sub draw {\n  my $x = shift;\n}\nsub init { }\n")));
    EXPECT_TRUE(perl.contains(S("Функции|draw()|sub draw()|sub||1:1"))) << perl.join(u'\n').toStdString();
    EXPECT_TRUE(perl.contains(S("Функции|init()|sub init()|sub||4:1")));
    EXPECT_TRUE(perl.contains(S("Переменные|$x|17|$||2:6")));

    const QStringList vbs =
        Dump(Scan(S("Sub Init()\r\n  Exit Sub\r\n  x = 1\r\nEnd Sub\r\nFunction Calc(a,b)\r\nEnd Function\r\n")));
    const QStringList want = {
        S("Функции|Init()|Sub Init()|sub||1:1"),
        S("Функции|Calc()|Function Calc(a, b)|function||5:1"),
    };
    QStringList fns;
    for (const QString& s : vbs)
        if (s.startsWith(S("Функции")))
            fns << s;
    QStringList sortedFns = fns, sortedWant = want;
    sortedFns.sort();
    sortedWant.sort();
    EXPECT_EQ(sortedFns, sortedWant) << vbs.join(u'\n').toStdString();
}

TEST(ExplorerScan, JavaScriptVarsAndFunctions)
{
    const QStringList got = Dump(Scan(S("var count = 0;\nfunction tick(n) {\n  var next = n + 1;\n}\n"
                                        "obj.onclick = function() {};\n")));
    EXPECT_TRUE(got.contains(S("Переменные|count|0|var||1:1"))) << got.join(u'\n').toStdString();
    EXPECT_TRUE(got.contains(S("Переменные|next|38|var||3:3")));
    EXPECT_TRUE(got.contains(S("Функции|tick()|function tick(n)|function||2:1")));
    EXPECT_EQ(got.size(), 3);
}

TEST(ExplorerScan, HtmlLinksAndIdentifiers)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkpath(QStringLiteral("pics"));
    WriteFile(dir.filePath(QStringLiteral("pics/a.gif")), "GIF");
    const QString page = dir.filePath(QStringLiteral("page.html"));
    const QString text = S("<img src='pics\\a.gif'><img src='pics/none.gif'>\n"
                           "<a href=\"http://site.ru/x.html\">x</a> <a href='mailto:me@site.ru'>m</a>\n"
                           "<input name='login' id=\"pwd\"> name = 'skip'\n"
                           "<form action=\"send.php\" class=\"f\">\n");
    const QStringList got = Dump(Scan(text, page));
    const QStringList want = {
        S("Адреса|\"http://site.ru/x.html\"||href||2:4"),
        S("Адреса|\"mailto:me@site.ru\"||href||2:42"),
        S("Файлы|\"pics/a.gif\"|") + dir.filePath("pics/a.gif") + S("|src||1:6"),
        S("Файлы|\"pics/none.gif\"||src||1:28"),
        S("Файлы|\"send.php\"||action||4:7"),
        S("Идентификаторы|pwd|id|id||3:21"),
        S("Идентификаторы|login|name|name||3:8"),
    };
    EXPECT_EQ(got, want);
}

TEST(ExplorerScan, ColumnsCountTabsAsOneAndOffsetsCountCrLf)
{
    // LF-only text: offsets still count two per line end.
    const QList<TCodeExplRec> recs = Scan(S("\n\t$a\r$b"));
    ASSERT_EQ(recs.size(), 2);
    EXPECT_EQ(recs[0].Line, 2);
    EXPECT_EQ(recs[0].Column, 2);
    EXPECT_EQ(recs[0].Extra, S("3"));
    EXPECT_EQ(recs[1].Line, 3);
    EXPECT_EQ(recs[1].Column, 1);
    EXPECT_EQ(recs[1].Extra, S("7"));
}

TEST(ExplorerScan, KeywordsStandAloneByTheCodePageLetters)
{
    // Cyrillic letters are word characters: "varж" is no "var".
    EXPECT_TRUE(Scan(S("varж x; жvar y;")).isEmpty());
    EXPECT_EQ(Scan(S("VAR Z;")).size(), 1);
    EXPECT_TRUE(Scan(S("var var; function function() {} class class {}")).isEmpty());
}

TEST(ExplorerScan, IncludedFilesOneLevelEachOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString doc = dir.filePath(QStringLiteral("index.php"));
    QDir(dir.path()).mkpath(QStringLiteral("inc"));
    WriteFile(dir.filePath(QStringLiteral("inc/lib.php")),
              "<?php\r\n\r\nclass Db {\r\n  function query($sql) {}\r\n}\r\ninclude 'deeper.php';\r\n"
              "function helper() {}\r\n");
    WriteFile(dir.filePath(QStringLiteral("inc/deeper.php")), "<?php function hidden() {}");
    // The document names itself and the library twice.
    const QString text = S("<?php\ninclude 'inc/lib.php';\nrequire_once(\"inc/lib.php\");\n"
                           "include 'index.php';\n$x = 1;\n");
    // The stored document differs from the text: its lines must not appear.
    WriteFile(doc, "<?php function stale() {}");
    const QList<TCodeExplRec> recs = Scan(text, doc);
    QStringList got = Dump(recs, true);
    auto has = [&](const QString& s) { return got.contains(s); };
    EXPECT_TRUE(has(S("Функции|helper()|function helper()|function||7:1|lib.php"))) << got.join(u'\n').toStdString();
    EXPECT_TRUE(has(S("Функции|query()|function query($sql)|function||4:3|lib.php")));
    EXPECT_TRUE(has(S("Функции|query()|function query($sql)|function|Db|4:3|lib.php")));
    EXPECT_TRUE(has(S("Классы|Db|19|48|||3:1|lib.php")));
    EXPECT_TRUE(has(S("Переменные|$sql|38|$|Db|4:18|lib.php")));
    for (const TCodeExplRec& r : recs) {
        EXPECT_NE(r.Name, S("hidden()")); // one level only
        EXPECT_NE(r.Name, S("stale()"));  // never the document's own file
    }
    int helpers = 0;
    for (const TCodeExplRec& r : recs)
        helpers += r.Name == S("helper()");
    EXPECT_EQ(helpers, 1);
}

TEST(ExplorerScan, IncludesThatAreNoRegularFilesAreSkipped)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("pipe.php"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString huge = dir.filePath(QStringLiteral("huge.php"));
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?php function big() {}");
        ASSERT_TRUE(f.resize(kMaxIncludedFileSize + 1)); // sparse: no real write
    }
    WriteFile(dir.filePath(QStringLiteral("ok.php")), "<?php function fine() {}");
    const QString doc = dir.filePath(QStringLiteral("main.php"));
    const QString text = S("include 'pipe.php';\ninclude 'huge.php';\ninclude 'gone.php';\n"
                           "include 'ok.php';\n");
    const QList<TCodeExplRec> recs = Scan(text, doc);
    QStringList names;
    for (const TCodeExplRec& r : recs)
        names << r.Name;
    EXPECT_TRUE(names.contains(S("fine()"))) << names.join(u' ').toStdString();
    EXPECT_FALSE(names.contains(S("big()")));
    EXPECT_TRUE(names.contains(S("\"gone.php\"")));

    QString t;
    EXPECT_FALSE(ReadIncludedFile(fifo, t));
    EXPECT_FALSE(ReadIncludedFile(huge, t));
    EXPECT_FALSE(ReadIncludedFile(dir.filePath(QStringLiteral("gone.php")), t));
    EXPECT_FALSE(ReadIncludedFile(dir.path(), t));
    ASSERT_TRUE(ReadIncludedFile(dir.filePath(QStringLiteral("ok.php")), t));
    EXPECT_EQ(t, S("<?php function fine() {}"));
}

TEST(ExplorerScan, UnnamedDocumentResolvesNoFiles)
{
    const QList<TCodeExplRec> recs = Scan(S("<img src='a.gif'>"), S("Документ 1"));
    ASSERT_EQ(recs.size(), 1);
    EXPECT_EQ(recs[0].Category, S("Файлы"));
    EXPECT_TRUE(recs[0].Extra.isEmpty());
}

TEST(ExplorerScan, SameNameTwiceGivesTwoRecordsButAHitOnlyOnce)
{
    TCodeExplorerScan scan;
    ASSERT_TRUE(scan.Run(S("$a = 1;\n$a++;\n"), S("d")));
    EXPECT_EQ(scan.Records().size(), 2);
    EXPECT_EQ(scan.FindRecord(S("$A"), QString(), 2, 1), 1);
    EXPECT_EQ(scan.FindRecord(S("$a"), QString(), 3, 1), -1);
}

TEST(ExplorerScan, CancelAbandonsThePass)
{
    int polls = 0;
    TCodeExplorerScan scan([&] { return ++polls > 5; });
    QString text;
    for (int i = 0; i < 100; ++i)
        text += S("$v%1 = 1;\n").arg(i);
    EXPECT_FALSE(scan.Run(text, S("d")));
    EXPECT_LT(scan.Records().size(), 100);
}

// Records are told apart without their file, so a double include adds each
// declaration once; the price, accepted: two different includes declaring
// the same name at the same line and column keep only the first.
TEST(ExplorerScan, TwoIncludesWithOneDeclarationAtOnePlaceKeepTheFirst)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    WriteFile(dir.filePath(QStringLiteral("a.php")), "<?php\nfunction util() {}\nfunction onlyA() {}\n");
    WriteFile(dir.filePath(QStringLiteral("b.php")), "<?php\nfunction util() {}\nfunction onlyB() {}\n");
    const QList<TCodeExplRec> recs =
        Scan(S("<?php\ninclude 'a.php';\ninclude 'b.php';\n"), dir.filePath(QStringLiteral("main.php")));
    const QStringList got = Dump(recs, true);
    EXPECT_TRUE(got.contains(S("Функции|util()|function util()|function||2:1|a.php"))) << got.join(u'\n').toStdString();
    EXPECT_FALSE(got.contains(S("Функции|util()|function util()|function||2:1|b.php")));
    EXPECT_TRUE(got.contains(S("Функции|onlyA()|function onlyA()|function||3:1|a.php")));
    EXPECT_TRUE(got.contains(S("Функции|onlyB()|function onlyB()|function||3:1|b.php")));
}

// A long text without a single hit still gives way: the stop is checked per
// line, not only per hit.
TEST(ExplorerScan, CancelIsCheckedPerLineEvenWithoutHits)
{
    int polls = 0;
    TCodeExplorerScan scan([&] { return ++polls > 50; });
    QString text;
    for (int i = 0; i < 10000; ++i)
        text += S("plain words only\n");
    EXPECT_FALSE(scan.Run(text, S("d")));
    EXPECT_EQ(polls, 51); // abandoned at the line that saw the stop
}

// The worker scans the editor's bytes without decoding them first: the
// scanned text and the records must be those of the decoded text, whatever
// the line ends, a byte-order mark, characters beyond the BMP or broken
// sequences next to a line end.
TEST(ExplorerScan, BytesScanLikeTheirDecodedText)
{
    const QByteArray cases[] = {
        "",
        "\n",
        "\r\n\r\n",
        "$a\n$b\r$c\r\n$d",
        "$a\n",
        "\xEF\xBB\xBF<?php $bom = 1;\r\nfunction f() {}\r\n",
        "$a\n\xEF\xBB\xBF$b\n",
        "$\xD0\xBF\xD1\x80\xD0\xB8 = 1;\n$b = \"\xF0\x9F\x98\x80\"; $c = 2;\n",
        "$a = \"\xE2\x82\n$b\xC3\r\n\xA9$c\xFF\xFE\n",
        "<a href=\"x.html\" id=\"\xD1\x8F\">\n\tclass K { var $m; function g() {} }\n",
    };
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        TCodeExplorerScan fromText, fromBytes;
        EXPECT_TRUE(fromText.Run(QString::fromUtf8(bytes), S("Документ 1")));
        EXPECT_TRUE(fromBytes.RunUtf8(bytes, S("Документ 1")));
        EXPECT_EQ(fromBytes.ScanText(), fromText.ScanText());
        EXPECT_EQ(Dump(fromBytes.Records(), true), Dump(fromText.Records(), true));
        fromBytes.ReleaseText();
        EXPECT_TRUE(fromBytes.ScanText().isEmpty());
        EXPECT_EQ(Dump(fromBytes.Records(), true), Dump(fromText.Records(), true));
    }
}

// A big text handed over whole is let go page by page while it is decoded:
// the records and the scanned text stay those of the decoded text, hits
// past every released stretch included, and bytes someone else still holds
// are never touched.
TEST(ExplorerScan, BigBytesLetGoWhileDecodedScanLikeTheirText)
{
    QByteArray bytes;
    for (int line = 0; bytes.size() < (9 << 20); ++line) {
        if (line % 700 == 0)
            bytes += "$\xD0\xB2" + QByteArray::number(line) + " = 1; function f" + QByteArray::number(line)
                     + "() {}\r\n";
        else
            bytes += "<p>\xD0\xA2\xD0\xB5\xD0\xBA\xD1\x81\xD1\x82 \xF0\x9F\x98\x80 plain words, no hit.</p>\n";
    }
    bytes += "<a href=\"last.html\">\xD0\xBA\xD0\xBE\xD0\xBD\xD0\xB5\xD1\x86</a>";
    const QString text = QString::fromUtf8(bytes);
    TCodeExplorerScan fromText, kept, given;
    ASSERT_TRUE(fromText.Run(text, S("/w/big.html")));
    const QStringList want = Dump(fromText.Records(), true);
    ASSERT_GT(want.size(), 2 * 9 * 9); // hits all along the text
    EXPECT_TRUE(want.last().contains(S("last.html"))) << want.last().toStdString();

    const QByteArray shared = bytes; // held here too: never released
    ASSERT_TRUE(kept.RunUtf8(shared, S("/w/big.html")));
    EXPECT_EQ(shared, bytes);
    EXPECT_EQ(Dump(kept.Records(), true), want);

    QByteArray own = bytes;
    own.detach(); // the worker's own copy
    ASSERT_TRUE(given.RunUtf8(std::move(own), S("/w/big.html")));
    EXPECT_EQ(given.ScanText(), fromText.ScanText());
    EXPECT_EQ(Dump(given.Records(), true), want);
}
