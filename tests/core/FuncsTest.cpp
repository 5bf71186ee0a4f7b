/*
 * Checks small helper routines for text, paths, files, drives, text widths, controls and system
 * queries by feeding them short inputs and comparing the exact results. Many tests walk a table of
 * cases and print the input of a row that fails. File tests work in a temporary folder of their
 * own, made by a shared fixture. Answers that would hang on the machine or the user (folder
 * writable, kind of drive, colour picked) come from replaceable hooks; these outlive a single
 * test, so a test that swaps one puts it back before it ends. The control tests build widgets,
 * which Qt allows only once a QApplication exists.
 */
#include <gtest/gtest.h>

#include <QStandardPaths>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include "core/Routines.h"
#include "platform/Registry.h"

using namespace zkl;

namespace {
// Decodes the literal as UTF-8, so the Cyrillic texts below arrive as whole letters and not as
// separate bytes.
QString S(const char* s) { return QString::fromUtf8(s); }
} // namespace

TEST(TextRoutines, TrimTakesCodesUpToBlankOnly)
{
    // U+00A0 lies above the blank (0x20), so trimming must leave it at both ends. A trim by
    // Unicode white space, such as QString::trimmed(), would take it off.
    const QString nbsp(QChar(0xA0));
    EXPECT_EQ(TrimText(S("\x01\t a b \r\n\x1f")), S("a b"));
    EXPECT_EQ(TrimText(nbsp + S("x") + nbsp), nbsp + S("x") + nbsp);
    EXPECT_EQ(TrimLeftText(S("  x ")), S("x "));
    EXPECT_EQ(TrimRightText(S("  x ")), S("  x"));
    EXPECT_EQ(TrimText(QString()), QString());
}

TEST(TextRoutines, SmallOnes)
{
    EXPECT_EQ(CountChar(QLatin1Char('a'), S("banana")), 3);
    EXPECT_EQ(CountChar(QLatin1Char('a'), QString()), 0);
    // The cut is made at the first tab; later tabs belong to the value and stay in it.
    EXPECT_EQ(TextAfterTab(S("key\tval\tmore")), S("val\tmore"));
    EXPECT_EQ(TextAfterTab(S("no tab")), QString());
    // The "!" is accepted along with letters, digits, "-" and "_", and the dot ends the run.
    // Cyrillic letters do not count as name characters, as the third check shows.
    EXPECT_EQ(LeadingNameChars(S("my-Var_1!x.y")), S("my-Var_1!x"));
    EXPECT_EQ(LeadingNameChars(S("$var")), QString());
    EXPECT_EQ(LeadingNameChars(S("абв")), QString());
    EXPECT_EQ(ReverseString(S("абв1")), S("1вба"));
    EXPECT_EQ(IfStr(true, S("a"), S("b")), S("a"));
    EXPECT_EQ(IfStr(false, S("a"), S("b")), S("b"));
    EXPECT_EQ(StripFirstLast(S("<x>")), S("x"));
    // A text of one character has no separate first and last, so it comes back whole and not
    // empty.
    EXPECT_EQ(StripFirstLast(S("x")), S("x"));
    EXPECT_TRUE(IntInArray(3, {1, 2, 3}));
    EXPECT_FALSE(IntInArray(4, QList<int>{1, 2, 3}));
}

TEST(TextRoutines, SplitString)
{
    struct Case {
        const char* text;
        const char* delim;
        QStringList pieces;
    };
    // A delimiter at the end makes no empty last piece, while one at the start or a doubled one
    // does: "a,,b," gives "a", "" and "b". An empty text gives no pieces at all, and an empty
    // delimiter leaves the text in one piece.
    const Case cases[] = {
        {"a,,b,", ",", {"a", "", "b"}},
        {"", ",", {}},
        {",a", ",", {"", "a"}},
        {"a::b", "::", {"a", "b"}},
        {"abc", "", {"abc"}},
        {"abc", ";", {"abc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Filled beforehand to show that the old content is replaced; FindFiles, in contrast, adds
        // to the list it is given.
        QStringList list{"old"};
        EXPECT_TRUE(SplitString(S(c.text), S(c.delim), &list));
        EXPECT_EQ(list, c.pieces);
    }
    // A null list is refused with false and must not be written through.
    EXPECT_FALSE(SplitString(S("a"), S(","), nullptr));
}

TEST(TextRoutines, TextBetweenChars)
{
    struct Case {
        const char* text;
        const char* result;
    };
    // With no complete pair the text comes back whole, as for "only <", but a closing character
    // ahead of the opening one gives an empty result. The first pair wins, so "x<b>y<c>" gives
    // "b". A slash at the end is dropped with or without brackets: "<a href/>" gives "a href" and
    // "path/" gives "path".
    const Case cases[] = {
        {"<a href/>", "a href"},
        {"no brackets", "no brackets"},
        {"a>b<c", ""},
        {"<>", ""},
        {"path/", "path"},
        {"x<b>y<c>", "b"},
        {"only <", "only <"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextBetweenChars(S(c.text), QLatin1Char('<'), QLatin1Char('>')), S(c.result))
            << c.text;
}

TEST(TextRoutines, JoinLinesTrimmedAndCountNonBlank)
{
    // CR LF, a lone CR and a lone LF each end a line. The lines are trimmed and joined with one
    // blank, so the empty line between "c" and "d" shows up as two blanks. Blanks at the outer
    // ends go too, which is why a text of line breaks alone comes out empty.
    EXPECT_EQ(JoinLinesTrimmed(S("  a \r\n b\rc\n\nd  ")), S("a b c  d"));
    EXPECT_EQ(JoinLinesTrimmed(QString()), QString());
    EXPECT_EQ(JoinLinesTrimmed(S("\r\n\r\n")), QString());
    QStringList l{"a", " ", "", "\t b"};
    EXPECT_EQ(CountNonBlank(&l), 2);
    EXPECT_EQ(CountNonBlank(nullptr), 0);
}

TEST(TextRoutines, UnquoteAndUrlAndSingleDot)
{
    // The two quote marks need not be of the same kind, but both must be there: a lone mark and a
    // text with only a closing mark stay as they are.
    EXPECT_EQ(Unquote(S("'abc\"")), S("abc"));
    EXPECT_EQ(Unquote(S("\"abc\"")), S("abc"));
    EXPECT_EQ(Unquote(S("\"")), S("\""));
    EXPECT_EQ(Unquote(S("''")), QString());
    EXPECT_EQ(Unquote(S("abc'")), S("abc'"));

    struct UrlCase {
        const char* text;
        bool url;
    };
    const UrlCase urls[] = {{"  WWW.site.ru", true}, {"see HTTP://x", true},
                            {"mailto:me", true},     {"file:///etc", true},
                            {"file://x", false},     {"   ", false},
                            {"https://x", true},     {"gopher://g", true}};
    for (const UrlCase& c : urls)
        EXPECT_EQ(IsUrlText(S(c.text)), c.url) << c.text;

    struct DotCase {
        const char* text;
        bool single;
    };
    // The results fit one rule: some dot has no dot beside it and a character after it. So
    // "a..b.c" passes by its last dot, while "ab." fails because nothing follows the dot.
    const DotCase dots[] = {{"a.b", true},  {".a", true},  {"a..b", false}, {"ab.", false},
                            {"ab", false},  {"", false},   {"a..b.c", true}, {"...", false}};
    for (const DotCase& c : dots)
        EXPECT_EQ(HasSingleDot(S(c.text)), c.single) << c.text;
}

TEST(PathRoutines, DelimitersAndSlashes)
{
    EXPECT_EQ(ReplaceSlashes(S("a/b\\c"), QLatin1Char('|')), S("a|b|c"));
    // Where both kinds occur, the first one met decides; a null character means there is none.
    EXPECT_EQ(PathDelimiterOf(S("a/b\\c/d")), QLatin1Char('/'));
    EXPECT_EQ(PathDelimiterOf(S("a\\b/c")), QLatin1Char('\\'));
    EXPECT_EQ(PathDelimiterOf(S("abc")), QChar(0));
}

TEST(PathRoutines, ParentPath)
{
    struct Case {
        const char* path;
        const char* parent;
    };
    // A delimiter at the end belongs to the folder's own name, so "C:\w\site\" and "C:\w\site"
    // have the same parent. The result keeps its closing delimiter, and the root "/" is its own
    // parent.
    const Case cases[] = {
        {"C:\\w\\site\\", "C:\\w\\"}, {"C:\\w\\site", "C:\\w\\"}, {"C:\\w\\", "C:\\"},
        {"w/a/b", "w/a/"},            {"/site/pages/", "/site/"}, {"/site/a.htm", "/site/"},
        {"/a/", "/"},                 {"/a", "/"},                {"/", "/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParentPath(S(c.path)), S(c.parent)) << c.path;
}

TEST(PathRoutines, MakeRelativePath)
{
    struct Case {
        const char* doc;
        const char* target;
        const char* result;
    };
    // One "../" is written for each folder of the document that the target does not share:
    // "/site/a/b/c.htm" against "/other/x.png" shares none of site, a and b, hence three. Names
    // are compared with case, so "/Site" and "/site" differ. When the drive part differs, even by
    // case alone, no relative path is made and the target comes back with its backslashes.
    const Case cases[] = {
        {"C:\\site\\pages\\a.htm", "C:\\site\\img\\b.gif", "../img/b.gif"},
        {"C:\\site\\a.htm", "C:\\site\\b.htm", "b.htm"},
        {"C:\\site\\a.htm", "D:\\site\\b.htm", "D:\\site\\b.htm"},
        {"c:\\site\\a.htm", "C:\\site\\b.htm", "C:\\site\\b.htm"},
        {"/site/pages/a.htm", "/site/img/b.gif", "../img/b.gif"},
        {"/site/a.htm", "/site/css/s.css", "css/s.css"},
        {"/site/a/b/c.htm", "/other/x.png", "../../../other/x.png"},
        {"/Site/a.htm", "/site/b.htm", "../site/b.htm"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeRelativePath(S(c.doc), S(c.target)), S(c.result)) << c.doc;

    // Both strings are changed in place, so they have to be variables. The shared "C:\x\" goes
    // from each; paths on different drives share nothing and give false.
    QString a = S("C:\\x\\y\\f"), b = S("C:\\x\\z\\g");
    EXPECT_TRUE(StripCommonDirs(a, b));
    EXPECT_EQ(a, S("y\\f"));
    EXPECT_EQ(b, S("z\\g"));
    QString c = S("C:\\f"), d = S("D:\\f");
    EXPECT_FALSE(StripCommonDirs(c, d));
}

TEST(PathRoutines, InsertAndRemoveBeforeExt)
{
    EXPECT_EQ(InsertBeforeExt(S("page.htm"), S("~")), S("page~.htm"));
    // The first dot of the name counts as the start of the extension, not the last one.
    EXPECT_EQ(InsertBeforeExt(S("a.b.c"), S("~")), S("a~.b.c"));
    EXPECT_EQ(InsertBeforeExt(S("README"), S("~")), S("README~"));

    struct Case {
        const char* path;
        const char* result;
    };
    // The mark only decides whether to cut; the cut itself takes as many characters as the mark is
    // long from just before the first dot of the name. So "a~.b.c" becomes "a.b.c", and ".htm~",
    // with nothing ahead of its dot, stays.
    const Case cases[] = {
        {"/site/page~.htm", "/site/page.htm"},
        {"C:\\site\\page~.htm", "C:\\site\\page.htm"},
        {"/site/a~.b.c", "/site/a.b.c"},
        {"/site.d/README~", "/site.d/README~"}, // no "." in the name
        {"/site/page.htm", "/site/page.htm"},   // no "~" anywhere
        {"/site~/page.htm", "/site~/pag.htm"},  // the removed characters are not compared
        {"/s/~.htm", "/s/.htm"},
        {"/s/.htm~", "/s/.htm~"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RemoveBeforeExt(S(c.path), S("~")), S(c.result)) << c.path;
    // A mark that reaches over the dot changes nothing, although "~." does occur in this path.
    EXPECT_EQ(RemoveBeforeExt(S("/s/a~.htm"), S("~.")), S("/s/a~.htm"));
}

TEST(PathRoutines, ExtensionLists)
{
    EXPECT_TRUE(IsArchiveExt(S(" .ZIP ")));
    EXPECT_TRUE(IsArchiveExt(S("rar")));
    EXPECT_FALSE(IsArchiveExt(QString()));
    // Blanks, case and one leading dot are forgiven; a second dot is not.
    EXPECT_FALSE(IsArchiveExt(S("..zip")));
    EXPECT_TRUE(IsImageExt(S("jpeg")));
    EXPECT_FALSE(IsImageExt(S(".jpg.bak")));
    EXPECT_TRUE(IsImageExt(S(".Png")));
}

TEST(PathRoutines, DataFolderFollowsProgramFolder)
{
    // Kept so that the variable can be put back at the end. A null array means it was not set,
    // which differs from being set to nothing.
    QByteArray saved = qgetenv("ZKL_PROGRAM_DIR");
    qputenv("ZKL_PROGRAM_DIR", "/opt/zelkora");
    // A program folder that takes our files keeps the data beside the program.
    SetFolderWritableProbe([](const QString&) { return true; });
    // The program folder ends with a slash, while the data folders below do not; code that joins a
    // file name must mind the difference.
    EXPECT_EQ(ProgramDir(), S("/opt/zelkora/"));
    EXPECT_EQ(DataDir(), S("/opt/zelkora/ZKL_Main"));
    EXPECT_EQ(WorksetsDir(), S("/opt/zelkora/ZKL_Main/WG"));
    EXPECT_EQ(SchemesDir(), S("/opt/zelkora/ZKL_Main/HL"));
    EXPECT_EQ(MacrosDir(), S("/opt/zelkora/ZKL_Main/Macros"));
    // One that does not (an installed copy): the user's own data folder.
    SetFolderWritableProbe([](const QString&) { return false; });
    EXPECT_EQ(DataDir(), QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                             + S("/Zelkora/ZKL_Main"));
    // With the fake probe and the variable both gone, the folder of the running test program is
    // used. This also shows that the earlier answers were not remembered.
    SetFolderWritableProbe(nullptr);
    qunsetenv("ZKL_PROGRAM_DIR");
    EXPECT_EQ(DataDir(), QCoreApplication::applicationDirPath() + S("/ZKL_Main"));
    if (!saved.isNull())
        qputenv("ZKL_PROGRAM_DIR", saved);
}

TEST(FileRoutines, FormatFileSize)
{
    // The tests run in the C locale: a point as the decimal separator.
    struct Case {
        qint64 n;
        const char* text;
    };
    // Each unit begins at exactly 1024 of the one before, so 1023 is still told in bytes. GB is
    // the largest unit: 5 << 40 bytes are 5 * 1024 = 5120 GB.
    const Case cases[] = {
        {0, "0 Bytes"},           {1023, "1023 Bytes"},      {1024, "1.00 KB"},
        {1536, "1.50 KB"},        {1048576, "1.00 MB"},      {1073741824, "1.00 GB"},
        {qint64(5) << 40, "5120.00 GB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFileSize(c.n), S(c.text)) << c.n;
}

// Googletest builds a new fixture object for each test, so each gets an empty folder, which
// QTemporaryDir deletes with its content afterwards. A failed assertion in SetUp keeps the test
// body from running.
class FileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    // Makes the parent folders as needed and returns the full path. The bytes are on disk when it
    // returns, since the QFile closes as it goes out of scope. EXPECT is used because ASSERT needs
    // a function that returns void.
    QString Make(const QString& rel, const QByteArray& bytes = "x")
    {
        QString p = dir_.filePath(rel);
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return p;
    }
    QTemporaryDir dir_;
};

TEST_F(FileTest, FileSizeNeverGlobs)
{
    // The star is part of a real file name here. Read as a pattern it would fit "aXb.txt" as well,
    // and the size could come out as 7.
    QString star = Make(S("a*b.txt"), QByteArray(1234, 'z'));
    Make(S("aXb.txt"), QByteArray(7, 'z'));
    EXPECT_EQ(FileSizeOf(star), 1234);
    EXPECT_EQ(FileSizeOf(dir_.filePath(S("a?b.txt"))), 0);
    EXPECT_EQ(FileSizeOf(dir_.filePath(S("missing"))), 0);
    EXPECT_EQ(FileSizeOf(dir_.path()), 0);
}

TEST_F(FileTest, ShortcutsAndVersions)
{
    QString lnk = Make(S("site.lnk"));
    QString target = Make(S("real/page.htm"));
    QString link = dir_.filePath(S("link.htm"));
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_EQ(ResolveShortcut(lnk), lnk);
    // Compared with the canonical path, since the temporary folder may itself be reached through a
    // link. A plain file named ".lnk" is returned unchanged, and a missing one gives an empty
    // text.
    EXPECT_EQ(ResolveShortcut(link), QFileInfo(target).canonicalFilePath());
    EXPECT_EQ(ResolveShortcut(dir_.filePath(S("none.lnk"))), QString());

    EXPECT_EQ(GetFileVersionStr(lnk), S("0.0.0.0"));
    EXPECT_EQ(GetFileVersionStr(QCoreApplication::applicationFilePath()), S(ZKL_VERSION_STRING));
    EXPECT_EQ(QString(S(ZKL_VERSION_STRING)).count(QLatin1Char('.')), 3);
}

namespace {
// Answers from its fields whatever the path. The starting values describe a writable file on a
// fixed drive, so a test changes one field to try one cause.
class FakeProbe : public IFileSystemProbe {
public:
    DriveKind kind = DriveKind::Fixed;
    bool readOnlyMount = false;
    bool writeBit = true;
    DriveKind KindOf(const QString&) const override { return kind; }
    bool IsReadOnlyMount(const QString&) const override { return readOnlyMount; }
    bool HasWriteBit(const QString&) const override { return writeBit; }
};
// Puts the earlier probe back on leaving the block, also when a failed ASSERT returns early.
struct ProbeScope {
    explicit ProbeScope(IFileSystemProbe* p) : previous(SetFileSystemProbe(p)) {}
    ~ProbeScope() { SetFileSystemProbe(previous); }
    IFileSystemProbe* previous;
};
} // namespace

TEST_F(FileTest, DriveKindsAndReadOnly)
{
    QString f = Make(S(".htaccess"));
    FakeProbe probe;
    // Declared after the probe, so it is destroyed first and the probe is still alive while it is
    // installed.
    ProbeScope scope(&probe);

    EXPECT_TRUE(IsOnFixedDrive(f));
    // An empty path is not on a fixed drive even though the probe would say so.
    EXPECT_FALSE(IsOnFixedDrive(QString()));
    EXPECT_FALSE(IsReadOnlyFile(f)); // a dot-file is no hidden file here
    EXPECT_FALSE(IsReadOnlyFile(dir_.filePath(S("missing"))));

    probe.writeBit = false;
    EXPECT_TRUE(IsReadOnlyFile(f));
    // Set back before the next field is tried, so that each result has a single cause.
    probe.writeBit = true;
    probe.readOnlyMount = true;
    EXPECT_TRUE(IsReadOnlyFile(f));
    probe.readOnlyMount = false;
    // The write bit is set and the mount is writable here, so the kind of drive alone makes the
    // file read-only. A network drive does not do so.
    probe.kind = DriveKind::CdRom;
    EXPECT_TRUE(IsReadOnlyFile(f));
    EXPECT_TRUE(IsCdRomDrive(f));
    EXPECT_FALSE(IsFixedDrive(f));
    probe.kind = DriveKind::Network;
    EXPECT_FALSE(IsOnFixedDrive(f));
    EXPECT_FALSE(IsReadOnlyFile(f));
}

TEST_F(FileTest, SystemProbeOnThisMachine)
{
    QString f = Make(S("page.htm"));
    // Temporary folders and containers count as fixed, so autosave works there.
    EXPECT_TRUE(IsOnFixedDrive(f));
    // Neither the file nor its two folders exist yet, and the path still has to be judged.
    EXPECT_TRUE(IsOnFixedDrive(dir_.filePath(S("not/yet/there.htm"))));
    EXPECT_FALSE(IsReadOnlyFile(f));
    // Judged from the permission bits, also for root.
    ASSERT_EQ(::chmod(QFile::encodeName(f).constData(), 0400), 0);
    EXPECT_TRUE(IsReadOnlyFile(f));
    ::chmod(QFile::encodeName(f).constData(), 0600);
}

TEST(DriveKinds, ClassifyMount)
{
    struct Case {
        const char* type;
        bool removable;
        DriveKind kind;
    };
    // An optical file system wins over the removable flag, as "udf" shows; the flag decides for
    // "vfat". An empty type gives Unknown and not Fixed.
    const Case cases[] = {
        {"ext4", false, DriveKind::Fixed},      {"xfs", false, DriveKind::Fixed},
        {"btrfs", false, DriveKind::Fixed},     {"overlay", false, DriveKind::Fixed},
        {"tmpfs", false, DriveKind::Fixed},     {"iso9660", false, DriveKind::CdRom},
        {"udf", true, DriveKind::CdRom},        {"nfs4", false, DriveKind::Network},
        {"cifs", false, DriveKind::Network},    {"fuse.sshfs", false, DriveKind::Network},
        {"vfat", true, DriveKind::Removable},   {"", false, DriveKind::Unknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyMount(S(c.type), c.removable), c.kind) << c.type;
}

TEST_F(FileTest, FindFilesMasks)
{
    Make(S("a.htm"));
    Make(S("b.Htm"));
    Make(S("c.html"));
    Make(S("index.htm.bak"));
    Make(S("x.tar.gz"));
    Make(S("README"));
    Make(S(".env"));
    Make(S("sub/d.htm"));
    Make(S("sub/deeper/e.HTM"));
    const QString root = dir_.path();
    // Takes the root and its slash off the paths and sorts them, so the checks do not hang on the
    // order in which the folder is read.
    auto found = [&](const char* mask, bool recurse) {
        QStringList list;
        FindFiles(root, list, S(mask), recurse);
        QStringList rel;
        for (const QString& p : list)
            rel << p.mid(root.size() + 1);
        rel.sort();
        return rel;
    };
    EXPECT_EQ(found("*.HTM", false), (QStringList{"a.htm", "b.Htm"}));
    // What stands before the dot of the mask plays no part, so "index.htm" finds what "*.HTM"
    // finds. "index.htm.bak" is not among them, as its last extension is another one.
    EXPECT_EQ(found("index.htm", false), (QStringList{"a.htm", "b.Htm"}));
    EXPECT_EQ(found("*.tar.gz", false), QStringList());
    EXPECT_EQ(found("*.htm;*.css", false), QStringList());
    // A mask without a dot takes every file, like "*.*": the seven directly in the root, with
    // "README" and ".env" counted and the subfolder left out.
    EXPECT_EQ(found("htm", false).size(), 7);
    EXPECT_EQ(found("*.*", false).size(), 7);
    EXPECT_EQ(found("*.htm", true),
              (QStringList{"a.htm", "b.Htm", "sub/d.htm", "sub/deeper/e.HTM"}));

    // The list is appended to, never cleared.
    QStringList list{"kept"};
    // A root given with a closing slash must not lead to a doubled slash in the results.
    FindFiles(root + QLatin1Char('/'), list, S("*.html"), false);
    EXPECT_EQ(list, (QStringList{"kept", root + S("/c.html")}));
}

TEST_F(FileTest, FindFilesSkipsPipesAndLinkLoops)
{
    Make(S("top/a.htm"));
    // The pipe and the broken link have names that fit the mask, yet neither is a readable page.
    // The link "loop" leads back to its own folder; a search that followed it would go round and
    // list "a.htm" again and again.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir_.filePath(S("top/pipe.htm"))).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(dir_.filePath(S("top")), dir_.filePath(S("top/loop"))));
    ASSERT_TRUE(QFile::link(dir_.filePath(S("gone")), dir_.filePath(S("top/broken.htm"))));
    QStringList list;
    FindFiles(dir_.filePath(S("top")), list, S("*.htm"), true);
    EXPECT_EQ(list, QStringList{dir_.filePath(S("top/a.htm"))});
}

TEST_F(FileTest, FindFilesStopsWhenCancelled)
{
    for (int i = 0; i < 5; ++i)
        Make(S("f%1.htm").arg(i));
    QStringList list;
    // Raised before the call, so nothing is listed although five files fit.
    FileSearchCancelled = true;
    FindFiles(dir_.path(), list, S("*.htm"), true);
    EXPECT_TRUE(list.isEmpty());

    // Raised while the search runs (a queued cancel click): it stops at the next entry.
    FindInFilesCancel = false;
    // A zero timer fires only when events are handled. Nothing does that between here and the
    // call, so the flag can go up only from within FindFiles, which has to let events through as
    // it searches.
    QTimer::singleShot(0, [] { FindInFilesCancel = true; });
    FindFiles(dir_.path(), list, S("*.htm"), true);
    EXPECT_EQ(list.size(), 0);
    EXPECT_TRUE(FileSearchCancelled);
    // Lowered by hand before the next search, which then finds all five files.
    FileSearchCancelled = false;
    FindFiles(dir_.path(), list, S("*.htm"), true);
    EXPECT_EQ(list.size(), 5);
}

TEST(PixelFitting, WidthsAndEllipsis)
{
    EXPECT_EQ(TextWidthPx(QString()), 0);
    const int w = TextWidthPx(S("Zelkora"));
    EXPECT_GT(w, 0);
    // The fourth argument adds a fixed ten pixels to the measured width.
    EXPECT_EQ(TextWidthPx(S("Zelkora"), QString(), false, true), w + 10);
    EXPECT_GE(TextWidthPx(S("Zelkora"), QString(), true), w);
    EXPECT_GT(TextWidthPx(S("Zelkora"), S("Courier New")), 0);

    EXPECT_EQ(FitTextWithEllipsis(S("   "), 1), S("   "));
    const QString longText = S("abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(FitTextWithEllipsis(longText, 10000), longText);
    // Too narrow for anything: cut to at least one character, no "...".
    QString cut = FitTextWithEllipsis(longText, 1);
    EXPECT_FALSE(cut.endsWith(S("...")));
    EXPECT_GE(cut.size(), 1);
    // Holds when letters are dropped three at a time: 26 leaves 2 over, so the rest has 2, 5, 8
    // and so on.
    EXPECT_EQ(cut.size() % 3, longText.size() % 3);
    // A width that holds part of it ends with "...".
    QString fit = FitTextWithEllipsis(longText, TextWidthPx(S("abcdefghij")) + 10);
    EXPECT_TRUE(fit.endsWith(S("...")));
    // Without its three dots the result must be an unchanged beginning of the text.
    EXPECT_TRUE(longText.startsWith(fit.chopped(3)));
}

TEST(PixelFitting, ShortenPaths)
{
    // Each call gives up one folder, nearest the file name first: "c" turns into "...", then the
    // dots take in "b" and then "a". With no folder left the path comes back the same, which lets
    // a loop see that it is done.
    EXPECT_EQ(ShortenPathOnce(S("C:\\a\\b\\c\\f.htm")), S("C:\\a\\b\\...\\f.htm"));
    EXPECT_EQ(ShortenPathOnce(S("C:\\a\\b\\...\\f.htm")), S("C:\\a\\...\\f.htm"));
    EXPECT_EQ(ShortenPathOnce(S("C:\\a\\...\\f.htm")), S("C:\\...\\f.htm"));
    EXPECT_EQ(ShortenPathOnce(S("C:\\f.htm")), S("C:\\f.htm"));
    EXPECT_EQ(ShortenPathOnce(S("/home/u/site/f.htm")), S("/home/u/.../f.htm"));
    // One pixel can never be enough, so these show where shortening ends: the root, the dots and
    // the whole file name stay, even if that is still too wide.
    EXPECT_EQ(FitPathToWidth(S("C:\\a\\f.htm"), 1), S("C:\\...\\f.htm"));
    EXPECT_EQ(FitPathToWidth(S("/home/u/site/f.htm"), 1), S("/.../f.htm"));
    EXPECT_EQ(FitPathToWidth(S("C:\\f.htm"), 1), S("C:\\f.htm"));
    EXPECT_EQ(FitPathToWidth(S("/a/b/c.htm"), 10000), S("/a/b/c.htm"));
}

TEST(Controls, ListHelpers)
{
    QListWidget box;
    SetAllItemImages(nullptr, 1);
    EXPECT_EQ(IndexOfItemBeforeTab(nullptr, S("x")), -1);
    EXPECT_EQ(IndexOfItemBeforeTab(&box, S("x")), -1);
    box.addItems({S("no tab"), S("Тег\tописание"), S("тег\tещё")});
    SetAllItemImages(&box, 4);
    for (int i = 0; i < box.count(); ++i)
        EXPECT_EQ(box.item(i)->data(ImageIndexRole).toInt(), 4);
    // Rows 1 and 2 both fit when case is ignored, Cyrillic included, and the first is returned. An
    // empty text finds row 0, the item that has no tab.
    EXPECT_EQ(IndexOfItemBeforeTab(&box, S("ТЕГ")), 1);
    EXPECT_EQ(IndexOfItemBeforeTab(&box, QString()), 0);
    EXPECT_EQ(IndexOfItemBeforeTab(&box, S("none")), -1);

    QLabel label;
    SetLabelNow(&label, S("Поиск..."));
    EXPECT_EQ(label.text(), S("Поиск..."));
    SetLabelNow(nullptr, S("x"));
}

TEST(Controls, FirstNonBlankColAndPickColor)
{
    // Columns count from 1, so three blanks put the "x" at 4. A tab is not skipped as a blank,
    // hence 1 for the next text, and a line of blanks alone gives 1 as well.
    EXPECT_EQ(FirstNonBlankCol(S("   x = 1\r\n")), 4);
    EXPECT_EQ(FirstNonBlankCol(S("\t  x")), 1);
    EXPECT_EQ(FirstNonBlankCol(S("    \r\n")), 1);
    EXPECT_EQ(FirstNonBlankCol(QString()), 1);

    // Takes the place of the colour dialog, so no window waits for a user. An empty optional means
    // that nothing was picked, and PickColor then returns the colour it was given.
    SetColorChooser([](const QColor&) { return std::optional<QColor>(Qt::red); });
    EXPECT_EQ(PickColor(Qt::blue), QColor(Qt::red));
    SetColorChooser([](const QColor&) { return std::optional<QColor>(); });
    EXPECT_EQ(PickColor(Qt::blue), QColor(Qt::blue));
    SetColorChooser({});
}

TEST(SystemQueries, Texts)
{
    // The amount differs from machine to machine, so only the form is checked: a digit first and
    // the unit last.
    QString mem = TotalMemoryText();
    EXPECT_TRUE(mem.endsWith(S(" KB")));
    EXPECT_TRUE(mem.front().isDigit());
    EXPECT_FALSE(WindowsVersionText().isEmpty());
    SetAppActive(true);
    EXPECT_TRUE(AppActive());
    SetAppActive(false);
    EXPECT_FALSE(AppActive());
    EXPECT_FALSE(HkcuKeyExists(S("\\Software\\Orlund\\ZKL\\NoSuchKeyHere")));
}
