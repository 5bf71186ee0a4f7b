// The external code check without windows: stored rows, the row an
// extension chooses, the argument list, the report reader, and runs of fake
// and real checkers.
#include <gtest/gtest.h>

#include "platform/CodePage.h"
#include "platform/Registry.h"
#include "tests/codecheck/CheckerHelpers.h"
#include "tests/support/TestEnv.h"
#include "tools/CodeCheck.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <sys/stat.h>

using namespace zkl;

namespace {

using zkl::test::Have;
using zkl::test::S;

// A shell script as a checker: "sh" runs it, so it needs no execute bit.
QString Script(const QTemporaryDir& dir, const char* name, const QByteArray& body)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    // The file is closed when this object goes out of scope, so the content is on disk before a
    // checker is started on the returned path.
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(body);
    return path;
}

// Builds a row for runs that are handed their row directly. The mask plays no part there, since no
// extension is looked up.
TCodeCheck Row(const QString& command, const QString& line = QStringLiteral("line "),
               const QString& column = QString(), const QString& errorFile = QString())
{
    return {QStringLiteral("*.x"), command, line, column, errorFile};
}

} // namespace

TEST(CodeCheckRows, StoredValueSplitsAtTheBarsAndTheRestGoesToTheErrorFile)
{
    // The stored value holds the command, the line marker, the column marker and the error file,
    // in that order. Only the first three bars split it, so a fourth stays in the last field. A
    // value without bars lands wholly in the error file and leaves the command empty.
    const struct {
        const char* data;
        TCodeCheck want;
    } cases[] = {
        {"php -l|on line |col |out.txt", {"m", "php -l", "on line ", "col ", "out.txt"}},
        // One bar: the text before it is the command, all after it the file.
        {"tidy -e|err.txt", {"m", "tidy -e", "", "", "err.txt"}},
        {"no bars at all", {"m", "", "", "", "no bars at all"}},
        {"", {"m", "", "", "", ""}},
        {"a|b|c|d|e", {"m", "a", "b", "c", "d|e"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CodeCheckFromValue(QStringLiteral("m"), S(c.data)), c.want) << c.data;
    // A bar typed into a command moves the rest into the following fields.
    const TCodeCheck typed{QStringLiteral("*.php"), QStringLiteral("php -l a|b"), QStringLiteral("on line "), QString(),
                           QString()};
    // The typed row is stored as "php -l a|b|on line ||". The first three bars give "php -l a",
    // "b" and "on line ", and the bar left over becomes the error file.
    EXPECT_EQ(CodeCheckFromValue(typed.Masks, CodeCheckValue(typed)),
              (TCodeCheck{QStringLiteral("*.php"), QStringLiteral("php -l a"), QStringLiteral("b"),
                          QStringLiteral("on line "), QStringLiteral("|")}));
}

TEST(CodeCheckRows, StoreRoundTripEmptyKeyAndMissingKey)
{
    const QString key = ZklSubKey(QStringLiteral("CodeCheck"));
    // The key is removed first, because the defaults are given only when it does not exist.
    TRegistry().DeleteKey(key);
    QList<TCodeCheck> rows;
    LoadCodeChecks(rows);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows, DefaultCodeChecks());

    const QList<TCodeCheck> mine{
        {S("*.php;*.inc"), S("php -l \"%FILENAME%\""), S("on line "), QString(), QString()},
        {S("*.html"), S("tidy -f \"%ERRORFILENAME%\" \"%FILENAME%\""), S("line "), S("column "), S("e.txt")},
        // Same masks: the later row's data wins.
        {S("*.php;*.inc"), S("php -l -n \"%FILENAME%\""), S("on line "), QString(), QString()},
    };
    SaveCodeChecks(mine);
    LoadCodeChecks(rows);
    // The masks are the name under which a row is stored, so the third row replaces the data of
    // the first and keeps its place. Three saved rows come back as two.
    EXPECT_EQ(rows, (QList<TCodeCheck>{mine[2], mine[1]}));

    // An existing key without values leaves no checker at all.
    SaveCodeChecks({});
    // The key must exist even for an empty list. It is what tells a user who removed every checker
    // from one who never saved any, and the latter gets the defaults.
    EXPECT_TRUE(TRegistry().KeyExists(key));
    LoadCodeChecks(rows);
    EXPECT_TRUE(rows.isEmpty());
    TRegistry().DeleteKey(key);
}

TEST(CodeCheckRows, ExtensionAndTheRowItChooses)
{
    // Only the last part of the path counts, so the dot in "site.d" gives Makefile no extension.
    // The text runs from the last dot to the end: "a.tar.gz" gives ".gz", a name ending in a dot
    // gives just ".".
    const struct {
        const char* path;
        const char* ext;
    } exts[] = {
        {"/w/page.php", ".php"},        {"/w/X.PL", ".PL"},           {"/srv/site.d/Makefile", ""},
        {"/w/a.tar.gz", ".gz"},         {"/w/.htaccess", ".htaccess"}, {"/w/dot.", "."},
    };
    for (const auto& e : exts)
        EXPECT_EQ(FileExtension(S(e.path)), S(e.ext)) << e.path;

    const QList<TCodeCheck> rows = DefaultCodeChecks();
    // A partial extension is enough to choose a row: ".ph" finds the PHP row, ".c" the one with
    // "*.cgi", ".h" the HTML one, and a lone dot the first. An empty extension must find nothing,
    // though by the same reasoning it would fit every row.
    const struct {
        const char* ext;
        int row; // 1-based, 0 none
    } cases[] = {
        {".php", 1}, {".PHP", 1}, {".ph", 1}, {".inc", 1}, {".pl", 2},  {".PL", 2},   {".c", 2},
        {".cgi", 2}, {".h", 3},   {".htm", 3}, {".html", 3}, {".xml", 4}, {".xsl", 4}, {"", 0},
        {".txt", 0}, {".", 1},
    };
    for (const auto& c : cases) {
        const std::optional<TCodeCheck> found = FindCodeCheck(rows, S(c.ext));
        if (c.row == 0)
            EXPECT_FALSE(found.has_value()) << c.ext;
        else
            EXPECT_EQ(found, rows[c.row - 1]) << c.ext;
    }
    // A mask written in capitals never matches.
    const QList<TCodeCheck> capitals{{S("*.PHP"), S("php"), S("x"), QString(), QString()}};
    // The extension's case is ignored but the mask's is not, so a capital mask fails even for an
    // extension written the same way.
    EXPECT_FALSE(FindCodeCheck(capitals, S(".php")).has_value());
    EXPECT_FALSE(FindCodeCheck(capitals, S(".PHP")).has_value());
}

TEST(CodeCheckRows, BuiltInRowsNameTheRealToolsAndTheirMarkers)
{
    const QList<TCodeCheck> rows = DefaultCodeChecks();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].Masks, S("*.php;*.phtml;*.phtm;*.php2;*.php3;*.php4;*.php5;*.inc"));
    EXPECT_EQ(rows[0].LineMarker, S("on line "));
    EXPECT_EQ(rows[1].Masks, S("*.pl;*.perl;*.pm;*.cgi"));
    EXPECT_EQ(rows[1].LineMarker, S("line "));
    EXPECT_EQ(rows[2].Masks, S("*.html;*.htm;*.shtml;*.shtm;*.wml"));
    EXPECT_EQ(rows[3].Masks, S("*.xml;*.xsd;*.xsl;*.xslt;*.dtd"));
    // The rows for HTML and XML are the ones that read a column and name a report file.
    for (int i : {2, 3}) {
        EXPECT_EQ(rows[i].ColumnMarker, S("column "));
        EXPECT_FALSE(rows[i].ErrorFile.isEmpty());
    }
    // No php.ini switch: "-c -e" would load a file "-e" from the working folder.
    const QStringList php = CheckArguments(rows[0].CommandLine, S("/w/a.php"), QString());
    // The program itself is left out of this comparison, because its path may depend on the
    // machine. The next line compares just its file name.
    EXPECT_EQ(php.mid(1), (QStringList{S("-l"), S("/w/a.php")}));
    EXPECT_TRUE(QFileInfo(php[0]).fileName() == S("php"));
    const QStringList xml = CheckArguments(rows[3].CommandLine, S("/w/a.xml"), S("/tmp/r/console.tmp"));
    EXPECT_EQ(xml.mid(1), (QStringList{S("-raw"), S("--gnu-emacs"), S("no"), S("--tab-size"), S("1"), S("-f"),
                                       S("/tmp/r/console.tmp"), S("-e"), S("-xml"), S("/w/a.xml")}));
}

TEST(CodeCheckArguments, PlaceholdersAreReplacedInsideEachArgumentOnce)
{
    // Holds spaces, both kinds of quotes, a command substitution, backticks, a semicolon and an
    // ampersand. All of it has to arrive as a single argument.
    const QString hostile = S("/tmp/a b/\"q\" $(touch x); `id` & 'y'.pl");
    // The command is split into arguments before the placeholders are filled in, so nothing in a
    // file name can add or break an argument. Placeholders are recognised in any letter case, and
    // also inside a longer argument: with "/a" as the file, "--file=%FILENAME%:%FILENAME%" becomes
    // "--file=/a:/a". Backslashes in the command are kept.
    const struct {
        const char* command;
        QString file;
        QString error;
        QStringList want;
    } cases[] = {
        {"perl -c \"%FILENAME%\"", hostile, QString(), {S("perl"), S("-c"), hostile}},
        // Unquoted: the name still stays one argument, being put in after the split.
        {"perl -c %FILENAME%", hostile, QString(), {S("perl"), S("-c"), hostile}},
        // A path that holds the other placeholder is never read again.
        {"tidy -f \"%ERRORFILENAME%\" \"%FILENAME%\"", S("/w/%ERRORFILENAME%.html"), S("/tmp/e.txt"),
         {S("tidy"), S("-f"), S("/tmp/e.txt"), S("/w/%ERRORFILENAME%.html")}},
        {"tidy -f %errorfilename% %FileName%", S("/w/%FILENAME%"), S("/e/%FILENAME%"),
         {S("tidy"), S("-f"), S("/e/%FILENAME%"), S("/w/%FILENAME%")}},
        {"check --file=%FILENAME%:%FILENAME%", S("/a"), QString(), {S("check"), S("--file=/a:/a")}},
        {"\"/opt/my tools/php\" -l \"%FILENAME%\"", S("/w/x.php"), QString(),
         {S("/opt/my tools/php"), S("-l"), S("/w/x.php")}},
        {"C:\\perl\\perl.exe -c x", QString(), QString(), {S("C:\\perl\\perl.exe"), S("-c"), S("x")}},
        {"", S("/a"), QString(), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckArguments(S(c.command), c.file, c.error), c.want) << c.command;
}

TEST(CodeCheckReport, LeadingNumberReadsAtMostSevenAsciiDigits)
{
    // -1 says that the text does not begin with an ASCII digit. A leading space counts as no
    // number too, which is why the markers end with their own space. Reading stops after seven
    // digits, so a long run of digits cannot overflow an int: "12345678" gives 1234567.
    const struct {
        const char* text;
        int want;
    } cases[] = {
        {"12</b> and more", 12}, {"7", 7},          {"007x", 7},      {"0", 0},
        {"", -1},                {" 12", -1},       {"x1", -1},       {"12345678", 1234567},
        {"99999999999", 9999999}, {"\xd9\xa3", -1}, {"\xef\xbc\x91", -1}, // Arabic-Indic three, fullwidth one
    };
    for (const auto& c : cases)
        EXPECT_EQ(LeadingNumber(S(c.text)), c.want) << c.text;
}

TEST(CodeCheckReport, LineAndColumnAfterTheMarkersWithThePathMasked)
{
    const struct {
        const char* report;
        const char* line;
        const char* column;
        const char* path;
        TCheckPosition want;
    } cases[] = {
        {"Parse error: x in /w/a.php on line <b>12</b> more", "on line <b>", "", "", {12, 1}},
        {"PHP Parse error:  syntax error in /w/a.php on line 3\r\n", "on line ", "", "/w/a.php", {3, 1}},
        {"line 7 column 15 - Warning: x", "line ", "column ", "", {7, 15}},
        // The column marker is searched from the start of the report.
        {"column 3 first\r\nline 5 column 9", "line ", "column ", "", {5, 3}},
        {"no marker here", "line ", "column ", "", {-1, 1}},
        {"at line x", "line ", "", "", {-1, 1}},
        {"line 4 column -", "line ", "column ", "", {4, -1}},
        {"line 0 column 2", "line ", "column ", "", {0, 2}},
        {"line 123456789", "line ", "", "", {1234567, 1}},
        // No line marker: the column is not read either.
        {"column 5", "", "column ", "", {-1, 1}},
        {"line 5", "Line ", "", "", {-1, 1}},
        // The checked path and its name are no markers.
        {"syntax error at /tmp/cc/on line 3.pl line 4, near \"print\"", "line ", "", "/tmp/cc/on line 3.pl", {4, 1}},
        {"/home/u/Online shop/x.pl had compilation errors at line 6", "line ", "", "/home/u/Online shop/x.pl",
         {6, 1}},
        {"line 2.pl:1: from line 9", "line ", "", "/w/line 2.pl", {9, 1}},
        // A short name is masked only where it stands as a name.
        {"l: error at line 8", "line ", "", "/w/l", {8, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadCheckReport(S(c.report), S(c.line), S(c.column), S(c.path)), c.want) << c.report;
}

TEST(CodeCheckReport, LinesSplitAtEveryBreakAndDecodedEachOnItsOwn)
{
    // Mixes CR LF, LF and CR, and holds the same word once in UTF-8 and once in Windows-1251.
    // Decoding line by line lets both come out right. A break ends a line and does not begin
    // another, so the two at the end give one empty line, seven lines in all.
    const QByteArray bytes = QByteArray("a\r\nb\nc\rd\r\n") + Cp1251ToUtf8("\xcf\xf0\xe8") + "\n\xcf\xf0\xe8\n\n";
    EXPECT_EQ(ReportLines(bytes), (QStringList{S("a"), S("b"), S("c"), S("d"), S("При"), S("При"), S("")}));
    EXPECT_TRUE(ReportLines(QByteArray()).isEmpty());
    EXPECT_EQ(ReportLines("tail"), QStringList{S("tail")});
}

// ---------------------------------------------------------------- runs

class CheckerRun : public ::testing::Test {
protected:
    // An assertion that fails here keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    // Each test gets a new folder, which is deleted along with its scripts when the fixture is
    // destroyed.
    QTemporaryDir dir_;
};

TEST_F(CheckerRun, FakeCheckerRowFindsItsMarkers)
{
    const QString fake = Script(dir_, "fake.sh", "echo \"checking $1\"\necho \"Error at line 12 column 4\" >&2\n");
    const QString doc = Script(dir_, "doc.x", "text");
    const TCodeCheck row = Row(S("sh ") + fake + S(" \"%FILENAME%\""), S("line "), S("column "));
    const TCheckRun run = RunCodeCheck(row, doc, 10000);
    EXPECT_TRUE(run.Started);
    EXPECT_FALSE(run.TimedOut);
    // Standard output first, then standard error.
    EXPECT_EQ(run.Lines, (QStringList{S("checking ") + doc, S("Error at line 12 column 4")}));
    // The lines are joined into one text again, as the reader works on a whole report. The
    // document's path goes along so that it can be masked.
    EXPECT_EQ(ReadCheckReport(run.Lines.join(S("\r\n")), row.LineMarker, row.ColumnMarker, doc),
              (TCheckPosition{12, 4}));
}

TEST_F(CheckerRun, HostileFileNameReachesTheCheckerAsOneArgumentAndRunsNothing)
{
    // The folder must exist before the document is created in it, since opening a file does not
    // create its folder.
    QDir(dir_.path()).mkdir(S("w"));
    const QString doc = Script(dir_, "w/a b \"q\" $(touch pwned); `touch pwned2` & 'y'.x", "text");
    const QString fake = Script(dir_, "args.sh", "for a in \"$@\"; do echo \"[$a]\"; done\n");
    const QString cwd = QDir::currentPath();
    // A relative touch writes into the current folder, so the run is made from a known place where
    // a planted file would be found.
    ASSERT_TRUE(QDir::setCurrent(dir_.path() + S("/w")));
    const TCheckRun run = RunCodeCheck(Row(S("sh ") + fake + S(" %FILENAME%")), doc, 10000);
    // The current folder belongs to the whole process, so it is put back before any check.
    QDir::setCurrent(cwd);
    EXPECT_EQ(run.Lines, QStringList{u'[' + doc + u']'});
    // Both the run's folder and its parent are searched.
    for (const char* planted : {"w/pwned", "w/pwned2", "pwned", "pwned2"})
        EXPECT_FALSE(QFileInfo::exists(dir_.filePath(S(planted)))) << planted;
}

TEST_F(CheckerRun, BothPipesOfAMegabyteDrainWithoutBlocking)
{
    // Standard error fills first while nothing reads standard output yet.
    const QString fake = Script(dir_, "big.sh",
                                "head -c 1048576 /dev/zero | tr '\\0' 'e' >&2\necho >&2\n"
                                "head -c 1048576 /dev/zero | tr '\\0' 'o'\necho\n");
    QElapsedTimer t;
    t.start();
    // A megabyte is far more than a pipe holds. A runner that read one stream to its end before
    // the other would leave the script blocked in a write, and the run would end by the time
    // limit.
    const TCheckRun run = RunCapture({S("sh"), fake}, 20000);
    EXPECT_FALSE(run.TimedOut);
    ASSERT_EQ(run.Lines.size(), 2);
    // Standard output comes first in the result although the script wrote it last.
    EXPECT_EQ(run.Lines[0], QString(1048576, u'o'));
    EXPECT_EQ(run.Lines[1], QString(1048576, u'e'));
}

TEST_F(CheckerRun, HangingCheckerIsStoppedWithItsChildrenAndItsPartialReportKept)
{
    const QString pidFile = dir_.filePath(S("child.pid"));
    // The shell starts a sleep in the background, records its process id and waits for it. Killing
    // the shell alone would leave the sleep running with the output pipe still open.
    const QString fake = Script(dir_, "hang.sh",
                                "echo \"line 3 so far\"\nsleep 100 &\necho $! > \"$1\"\nwait\n");
    QElapsedTimer t;
    t.start();
    const TCheckRun run = RunCapture({S("sh"), fake, pidFile}, 700);
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_TRUE(run.Started);
    EXPECT_TRUE(run.TimedOut);
    EXPECT_EQ(run.Lines, QStringList{S("line 3 so far")});
    QFile f(pidFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const pid_t child = f.readAll().trimmed().toInt();
    // Zero is what a missing or unreadable number converts to, and kill with 0 addresses the
    // caller's own process group instead of one process.
    ASSERT_GT(child, 0);
    // The grandchild went with the group: no such process, or a dead one
    // waiting for whoever adopted it to collect it.
    auto dead = [child] {
        // Signal 0 is not delivered; the call only tells whether the process can be signalled.
        if (::kill(child, 0) != 0)
            return true;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(child));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray s = stat.readAll();
        // The program name stands in parentheses and may hold spaces or parentheses itself, so the
        // state is looked for after the last one. In "123 (sleep) Z 1" the letter sits two
        // characters past it, and Z marks a zombie.
        const qsizetype close = s.lastIndexOf(')');
        return close >= 0 && s.mid(close + 2, 1) == "Z";
    };
    bool gone = false;
    // The child may take a moment to die after the run returns, so it is polled up to 50 times
    // with 20 ms between, about a second.
    for (int i = 0; i < 50 && !gone; ++i) {
        gone = dead();
        if (!gone)
            QThread::msleep(20);
    }
    EXPECT_TRUE(gone);

    // The same with the output going to a file.
    const TCheckRun toFile = RunToFile({S("sh"), fake, pidFile}, dir_.filePath(S("out.txt")), 700);
    EXPECT_TRUE(toFile.TimedOut);
    EXPECT_EQ(toFile.Lines, QStringList{S("line 3 so far")});
}

TEST_F(CheckerRun, StandardInputIsEmptyAndAFailedStartReportsNothing)
{
    // A checker reading standard input ends at once instead of waiting.
    const TCheckRun cat = RunCapture({S("cat")}, 5000);
    EXPECT_TRUE(cat.Started);
    EXPECT_FALSE(cat.TimedOut);
    EXPECT_EQ(cat.ExitCode, 0);
    EXPECT_TRUE(cat.Lines.isEmpty());

    // A program that does not exist and an empty argument list are treated alike: not started,
    // with no lines. An empty command line produces such an empty list.
    for (const QStringList& argv : {QStringList{S("/nonexistent/checker"), S("-c")}, QStringList{}}) {
        const TCheckRun run = RunCapture(argv, 5000);
        EXPECT_FALSE(run.Started);
        EXPECT_TRUE(run.Lines.isEmpty());
        const TCheckRun toFile = RunToFile(argv, dir_.filePath(S("o.txt")), 5000);
        EXPECT_FALSE(toFile.Started);
        EXPECT_TRUE(toFile.Lines.isEmpty());
    }
}

TEST_F(CheckerRun, AnEarlierReportIsNeverReadAsThisRunsOwn)
{
    const QString doc = Script(dir_, "doc.x", "text");
    // A fixed report file left by an earlier run, which this checker does
    // not write: its console output is the report, and the file stays.
    const QString stale = Script(dir_, "report.txt", "line 9 column 9 - old\n");
    const QString quiet = Script(dir_, "quiet.sh", "echo \"nothing here\"\n");
    TCheckRun run = RunCodeCheck(Row(S("sh ") + quiet, S("line "), S("column "), stale), doc, 10000);
    EXPECT_EQ(run.Lines, QStringList{S("nothing here")});
    // The old report is passed over but not deleted, as the file may belong to the user.
    EXPECT_TRUE(QFileInfo::exists(stale));

    // The same file written by this run is read.
    const QString writes = Script(dir_, "writes.sh", "echo \"line 2 column 5 - new\" > \"$1\"\n");
    // The path is written out in the command without the placeholder, so the script writes to the
    // configured file itself and not to a private one.
    run = RunCodeCheck(Row(S("sh ") + writes + u' ' + stale, S("line "), S("column "), stale), doc, 10000);
    EXPECT_EQ(run.Lines, QStringList{S("line 2 column 5 - new")});

    // A checker that cannot start shows no earlier report either.
    run = RunCodeCheck(Row(S("/nonexistent/checker"), S("line "), S("column "), stale), doc, 10000);
    // The file now holds the line written by the previous step, so reading it here would give one
    // line instead of none.
    EXPECT_FALSE(run.Started);
    EXPECT_TRUE(run.Lines.isEmpty());

    // A command naming the error file writes into a private file of the
    // run: the configured path is never created, and nothing stays behind.
    ASSERT_TRUE(QDir(dir_.path()).mkdir(S("shared")));
    const QString shared = dir_.filePath(S("shared/console.tmp"));
    const QString named = Script(dir_, "named.sh", "echo \"line 4\" > \"$1\"\necho \"$1\"\n");
    run = RunCodeCheck(Row(S("sh ") + named + S(" \"%ERRORFILENAME%\""), S("line "), QString(), shared), doc, 10000);
    // The script also prints the file's path on the console. That line is missing from the result,
    // so a report file that was written takes the place of the console output.
    EXPECT_EQ(run.Lines, QStringList{S("line 4")});
    EXPECT_FALSE(QFileInfo::exists(shared));
}

TEST_F(CheckerRun, ThePrivateReportFolderIsGoneAfterTheRun)
{
    const QString doc = Script(dir_, "doc.x", "text");
    const QString record = dir_.filePath(S("where.txt"));
    // The script writes its report to the first path and notes that path in the second file, which
    // lies outside the private folder and so can still be read after the run.
    const QString fake = Script(dir_, "rec.sh", "echo \"line 1\" > \"$1\"\necho \"$1\" > \"$2\"\n");
    const TCheckRun run = RunCodeCheck(
        Row(S("sh ") + fake + S(" \"%ERRORFILENAME%\" ") + record, S("line "), QString(), S("console.tmp")), doc,
        10000);
    EXPECT_EQ(run.Lines, QStringList{S("line 1")});
    QFile f(record);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString used = QString::fromUtf8(f.readAll().trimmed());
    // The private file keeps the configured name; only its folder is chosen by the run.
    EXPECT_TRUE(used.endsWith(S("/console.tmp"))) << used.toStdString();
    EXPECT_FALSE(QFileInfo::exists(used));
    // The folder must be removed together with the file, or every check would leave an empty one
    // behind.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(used).path()));
}

// ---------------------------------------------------------------- real tools

TEST(RealCheckers, TidyReportsTheErrorLineAndColumnOfHtmlAndXml)
{
    if (!Have("tidy"))
        GTEST_SKIP() << "tidy is not installed";
    const QList<TCodeCheck> rows = DefaultCodeChecks();
    const struct {
        const char* file;
        // Counts from 0 in the default list: 2 is the HTML row and 3 the XML row.
        int row;
        TCheckPosition want;
    } cases[] = {
        // "\t<tabel>" on line 5: with a tab of one column, column 2.
        {"codecheck/bad.html", 2, {5, 2}},
        {"codecheck/bad.xml", 3, {4, 3}},
    };
    for (const auto& c : cases) {
        const QString path = zkl::test::DataPath(S(c.file));
        const TCodeCheck& row = rows[c.row];
        const TCheckRun run = RunCodeCheck(row, path, 20000);
        EXPECT_TRUE(run.Started) << c.file;
        EXPECT_FALSE(run.Lines.isEmpty()) << c.file;
        // The markers come from the default row, so this also shows that they fit what the
        // installed tidy really prints.
        EXPECT_EQ(ReadCheckReport(run.Lines.join(S("\r\n")), row.LineMarker, row.ColumnMarker, path), c.want)
            << c.file << "\n" << run.Lines.join(u'\n').toStdString();
    }
}

TEST(RealCheckers, PerlAndPhpReportTheErrorLine)
{
    const QList<TCodeCheck> rows = DefaultCodeChecks();
    const struct {
        const char* program;
        const char* file;
        int row;
        // -1 is expected for the correct file, whose report names no line.
        int line;
    } cases[] = {
        {"perl", "codecheck/bad.pl", 1, 5}, // found at the second "print"
        {"perl", "codecheck/good.pl", 1, -1},
        {"php", "codecheck/bad.php", 0, 3},
    };
    for (const auto& c : cases) {
        // A missing program skips only its own cases. GTEST_SKIP would leave the whole test, and
        // the perl cases would be lost with the php one or the other way round.
        if (!Have(c.program)) {
            std::cout << "[  SKIPPED ] " << c.program << " is not installed\n";
            continue;
        }
        const QString path = zkl::test::DataPath(S(c.file));
        const TCodeCheck& row = rows[c.row];
        const TCheckRun run = RunCodeCheck(row, path, 20000);
        EXPECT_TRUE(run.Started) << c.file;
        // Only the line is compared, since the rows for these two tools are tested for their line
        // marker alone.
        EXPECT_EQ(ReadCheckReport(run.Lines.join(S("\r\n")), row.LineMarker, row.ColumnMarker, path).Line, c.line)
            << c.file << "\n" << run.Lines.join(u'\n').toStdString();
    }
}

TEST(RealCheckers, PerlBeginBlockThatHangsIsStoppedByTheTimeLimit)
{
    if (!Have("perl"))
        GTEST_SKIP() << "perl is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Perl runs a BEGIN block while it compiles, so even a syntax check can hang in one. Setting
    // $| flushes the output at once; otherwise "started" would still be in perl's buffer when the
    // process is killed, and the partial report would be empty.
    const QString path = Script(dir, "slow.pl", "BEGIN { $| = 1; print \"started\\n\"; sleep 100 }\nprint 1;\n");
    QElapsedTimer t;
    t.start();
    // Row 1 is the perl row. The limit of one second is far below the 100 seconds of sleep, so the
    // run can end in time only by being stopped.
    const TCheckRun run = RunCodeCheck(DefaultCodeChecks()[1], path, 1000);
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_TRUE(run.TimedOut);
    EXPECT_EQ(run.Lines, QStringList{S("started")});
}
