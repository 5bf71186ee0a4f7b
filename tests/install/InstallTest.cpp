// The data folder and the installation of a first start or a new version:
// what is written, in which order, byte for byte, and what is kept.
#include <gtest/gtest.h>
#include <QProcess>

#include <QMimeDatabase>
#include <QFileIconProvider>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>
#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>

#include "core/Stores.h"
#include "app/install/Install.h"
#include "core/SafeFileDialog.h"
#include "highlight/SynUniHighlighter.h"
#include "core/Constants.h"
#include "core/Routines.h"
#include "platform/CodePage.h"
#include "platform/Registry.h"
#include "tests/support/TestEnv.h"

using namespace zkl;
using namespace zkl::install;

namespace {

// A file that cannot be opened reads as an empty array, just like an empty file. A test that
// compares two results should therefore first make sure that one of them holds bytes.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening with WriteOnly cuts an existing file to nothing, so old content is replaced and not
// appended to. The parent folder must already exist. ASSERT_TRUE needs a void function and leaves
// only this helper, not the test that called it. The bytes are flushed when the QFile goes out of
// scope, so a caller can read the file straight afterwards.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Joins the path only; neither the folder nor the file is created or looked for.
QString InData(const QString& name) { return DataDir() + QLatin1Char('/') + name; }

// Every test starts with no settings, no data folder and no menu entry.
class Install : public ::testing::Test {
protected:
    // The results of the removals are ignored because there may be nothing to remove. The observer
    // is set last and appends each reported name to this fixture's own list.
    void SetUp() override
    {
        TRegistry reg;
        reg.DeleteKey(ZklKey());
        QDir(DataDir()).removeRecursively();
        QFile::remove(DesktopEntryPath());
        SetInstallObserver([this](const QString& w) { written.push_back(w); });
    }
    // The observer holds a pointer to the fixture, which gtest destroys after each test. Left in
    // place, it would append to a dead list during a later installation.
    void TearDown() override { SetInstallObserver({}); }

    // Start-up steps 2 to 4 as the main window runs them.
    TStartKind Start(bool writable = true)
    {
        // The order matters: the folder has to exist before files go into it, and the version is
        // stored last because the check compares against the stored one. Stored earlier, the
        // current version would make a new version look like SameVersion.
        EnsureDataDir(writable);
        const TStartKind kind = CheckVersionAndInstall(nullptr, writable);
        StoreAppVersion();
        return kind;
    }

    // Names in the order the installation reported them. It grows across several starts within one
    // test, so tests clear it before the start they want to look at.
    QStringList written;
};

TEST_F(Install, FirstStartWritesEverythingInTheDesignedOrder)
{
    ASSERT_EQ(Start(), TStartKind::FirstStart);

    // The list is compared as a whole, so a missing, extra, repeated or misplaced entry fails the
    // test. The page and scheme names come from the program's own lists, which keeps the test
    // valid when a page or scheme is added.
    QStringList expected;
    expected << InData(QStringLiteral("Help/help.css"));
    for (const QString& topic : HelpTopics())
        expected << HelpPagePath(topic);
    expected << InData(kHelpFileName) << InData(kHelpContentsFileName);
    for (const QString& scheme : CarriedSchemeFiles())
        expected << SchemesDir() + QLatin1Char('/') + scheme;
    // The entry "templates" is a bare word and not a path: the installation reports that step by
    // name, after the two template files and before the icons.
    expected << InData(QLatin1String(kTemplateFullName)) << InData(QLatin1String(kTemplateSimpleName))
             << QStringLiteral("templates") << InData(QStringLiteral("ZKL.ico")) << InData(QStringLiteral("zelkora.png"))
             << DesktopEntryPath();
    EXPECT_EQ(written, expected);

    // The schemes are the carried files, byte for byte.
    for (const QString& scheme : CarriedSchemeFiles()) {
        const QByteArray carried = ReadAll(QStringLiteral(ZKL_SOURCE_DIR "/data/schemes/") + scheme);
        // Without this check a wrong source path would give two empty arrays if the installed file
        // were missing too, and the comparison would pass.
        ASSERT_FALSE(carried.isEmpty());
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole files; the
        // scheme's name is enough to find it.
        EXPECT_TRUE(ReadAll(SchemesDir() + QLatin1Char('/') + scheme) == carried) << scheme.toStdString();
    }
    EXPECT_TRUE(ReadAll(InData(QStringLiteral("ZKL.ico"))) == ReadAll(QStringLiteral(ZKL_SOURCE_DIR "/data/icons/ZKL.ico")));
    // Looking a template up by its displayed name has to lead to the file just written, so this
    // covers the link between name and file as well as the files.
    EXPECT_EQ(TemplateFileByName(QStringLiteral("Структура HTML")), InData(QLatin1String(kTemplateFullName)));
    EXPECT_EQ(TemplateFileByName(QStringLiteral("Сокращенная структура HTML")), InData(QLatin1String(kTemplateSimpleName)));

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(ZklKey(), false));
    // A missing value becomes an empty text here and fails the comparison with the version,
    // instead of being read from an empty optional.
    EXPECT_EQ(reg.ReadString(QStringLiteral("AppVersion")).value_or(QString()), AppVersionText());
}

// The menu entry a first start writes is one a desktop takes: the
// freedesktop checker finds no error in it, and its icon is the PNG that
// stands in the data folder (a desktop reads no Windows icon).
TEST_F(Install, TheMenuEntryPassesTheDesktopCheckerAndNamesThePngIcon)
{
    ASSERT_EQ(Start(), TStartKind::FirstStart);
    const QByteArray entry = ReadAll(DesktopEntryPath());
    ASSERT_FALSE(entry.isEmpty());
    QString icon;
    // Takes the text after the five characters of "Icon=", so "Icon=/a/b.png" gives "/a/b.png". If
    // no such line exists, icon stays empty and the next check fails.
    for (const QByteArray& line : entry.split('\n'))
        if (line.startsWith("Icon="))
            icon = QString::fromUtf8(line.mid(5));
    EXPECT_EQ(icon, InData(QStringLiteral("zelkora.png")));
    // The file is read through the path found in the entry itself, which proves that the path
    // leads to the installed picture.
    EXPECT_TRUE(ReadAll(icon) == ReadAll(QStringLiteral(ZKL_SOURCE_DIR "/data/icons/zelkora.png")));

    const QString checker = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // The skip comes after the icon checks, so those still run on a machine without the checker.
    if (checker.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is missing (deps.sh installs desktop-file-utils)";
    // The generated entry and the one kept in the source tree are held to the same standard.
    for (const QString& file : {DesktopEntryPath(), QStringLiteral(ZKL_SOURCE_DIR "/data/desktop/zelkora.desktop")}) {
        QProcess p;
        p.start(checker, {file});
        // A checker that fails to start or hangs for 30 seconds ends the test here; its exit code
        // would mean nothing.
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString said = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 0) << file.toStdString() << ": " << said.toStdString();
        // The checker can report warnings and still exit with 0, so its output is searched as
        // well.
        EXPECT_FALSE(said.contains(QStringLiteral("error"))) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("warning"))) << said.toStdString();
    }
}

TEST_F(Install, SameVersionStartWritesNothing)
{
    Start();
    // Drops what the first start reported, so that the list can show whether the second one wrote
    // anything.
    written.clear();
    // The marker text catches a rewrite even if the observer were not told about it.
    WriteFile(SchemesDir() + QStringLiteral("/HTML.hlr"), "edited by the user");
    EXPECT_EQ(Start(), TStartKind::SameVersion);
    EXPECT_TRUE(written.isEmpty()) << written.join(u' ').toStdString();
    EXPECT_TRUE(ReadAll(SchemesDir() + QStringLiteral("/HTML.hlr")) == "edited by the user");
}

TEST_F(Install, NewVersionShowsTheBoxOnceAndResetsExactlyTheTenKeys)
{
    Start();
    const QStringList reset = LayoutKeysReset();
    // Guards the loop further down, which would pass without checking anything if the list were
    // empty.
    ASSERT_EQ(reset.size(), 10);
    const QStringList kept{QStringLiteral("RecentFiles"), QStringLiteral("Templates"), QStringLiteral("UserBuffer"),
                           QStringLiteral("PageSetup"),   QStringLiteral("Style"),     QStringLiteral("Style_first"),
                           QStringLiteral("OpenedFiles"), QStringLiteral("NewExts"),   QStringLiteral("AutoSave")};
    TRegistry reg;
    // Each key is created with a value beforehand. A key that is gone after the start was
    // therefore deleted by it, and a key still there was truly spared.
    for (const QString& key : reset + kept) {
        ASSERT_TRUE(reg.OpenKey(ZklSubKey(key), true));
        reg.WriteString(QStringLiteral("v"), QStringLiteral("1"));
        reg.CloseKey();
    }
    ASSERT_TRUE(reg.OpenKey(ZklKey(), false));
    // The first start stored the current version. Replacing it with a different one is what makes
    // the next start a new version.
    reg.WriteString(QStringLiteral("AppVersion"), QStringLiteral("0.9.0.0"));
    reg.CloseKey();
    WriteFile(SchemesDir() + QStringLiteral("/PHP.hlr"), "edited by the user");
    // The first start left a menu entry behind. It has to go before the second start, or the check
    // that no entry exists could not tell an old file from a newly written one.
    QFile::remove(DesktopEntryPath());
    written.clear();

    // Has to exist before the start, since it collects the message boxes shown from here on. It
    // keeps counting over both starts below.
    test::MessageRecorder boxes;
    EXPECT_EQ(Start(), TStartKind::NewVersion);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, MsgKind::Information);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Обнаружен запуск новой версии программы ZKL!\n\rНекоторые установки "
                                                    "будут загружены в первоначальном виде!"));
    for (const QString& key : reset)
        EXPECT_FALSE(reg.KeyExists(ZklSubKey(key))) << key.toStdString();
    for (const QString& key : kept)
        EXPECT_TRUE(reg.KeyExists(ZklSubKey(key))) << key.toStdString();
    // Every carried file again (a user's edit of a scheme included), but no
    // menu entry: that belongs to the first start only.
    EXPECT_TRUE(written.contains(SchemesDir() + QStringLiteral("/PHP.hlr")));
    EXPECT_TRUE(written.contains(InData(kHelpContentsFileName)));
    EXPECT_FALSE(written.contains(DesktopEntryPath()));
    EXPECT_FALSE(QFile::exists(DesktopEntryPath()));
    EXPECT_NE(ReadAll(SchemesDir() + QStringLiteral("/PHP.hlr")), QByteArray("edited by the user"));

    // The next start of the same version asks nothing.
    written.clear();
    // The start before this one ended by storing the current version, so this one finds a match.
    // The box count stays at 1 because the recorder still holds the earlier box.
    EXPECT_EQ(Start(), TStartKind::SameVersion);
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(written.isEmpty());
}

// Only the value is deleted and the program's key stays. That separates this case from a first
// start, for which SetUp removes the whole key.
TEST_F(Install, AppVersionDeletedByHandCountsAsNewVersion)
{
    Start();
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(ZklKey(), false));
    ASSERT_TRUE(reg.DeleteValue(QStringLiteral("AppVersion")));
    reg.CloseKey();
    test::MessageRecorder boxes;
    // Asked before Start(), which stores the version again as its last step and would turn the
    // answer to false.
    EXPECT_TRUE(IsNewVersion());
    EXPECT_EQ(Start(), TStartKind::NewVersion);
    EXPECT_EQ(boxes.shown().size(), 1u);
}

// A store that cannot be opened must not look like a first start, which
// would overwrite every carried file and the menu entry at every start.
TEST_F(Install, UnusableStoreIsNeitherFirstStartNorNewVersion)
{
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("registry.db"));
    // The file exists but holds 4096 letters instead of a database, so opening the store fails for
    // a reason other than a missing file.
    WriteFile(broken, QByteArray(4096, 'x'));
    const QByteArray old = qgetenv("ZKL_REGISTRY");
    qputenv("ZKL_REGISTRY", broken.toLocal8Bit());
    TStartKind kind = TStartKind::SameVersion;
    // The steps are called one by one instead of through Start(), which would also try to store
    // the version in the broken store.
    EnsureDataDir(true);
    kind = CheckVersionAndInstall(nullptr, true);
    // Both questions must be asked while the variable still names the broken store; after the
    // restore they would be answered from the good one.
    const bool first = IsFirstRun(), fresh = IsNewVersion();
    qputenv("ZKL_REGISTRY", old);
    // The thread's connection is closed along with the restored variable, so later tests do not go
    // on with one opened for the broken file. The expectations come after this clean-up, so a
    // failed one cannot prevent it.
    TRegistry::CloseThreadConnection();
    EXPECT_EQ(kind, TStartKind::StoreError);
    EXPECT_FALSE(first);
    EXPECT_FALSE(fresh);
    EXPECT_TRUE(written.isEmpty()) << written.join(u' ').toStdString();
}

TEST_F(Install, ReadOnlyProgramFolderWritesOnlyTheTemplatesWhereTheFolderExists)
{
    // Only the data folder itself is made. The schemes folder is left out on purpose, so its
    // absence at the end shows that the call did not create it.
    QDir().mkpath(DataDir());
    InstallSupportFiles(false, false);
    EXPECT_EQ(written, (QStringList{InData(QLatin1String(kTemplateFullName)), InData(QLatin1String(kTemplateSimpleName)),
                                    QStringLiteral("templates")}));
    EXPECT_FALSE(QFileInfo::exists(SchemesDir()));
}

TEST_F(Install, HelpContentsOnlyNextToTheHelpBundle)
{
    QDir().mkpath(DataDir());
    // With false no contents file appears, whether the bundle is absent, as here, or present, as
    // in the second step. Only the call with true produces it.
    InstallHelp(false);
    EXPECT_FALSE(QFile::exists(InData(kHelpContentsFileName)));
    // The bundle present from an earlier install is enough.
    WriteFile(InData(kHelpFileName), "earlier");
    InstallHelp(false);
    EXPECT_FALSE(QFile::exists(InData(kHelpContentsFileName)));
    WriteFile(InData(kHelpFileName), "earlier");
    InstallHelp(true);
    EXPECT_TRUE(QFile::exists(InData(kHelpContentsFileName)));
}

TEST(HelpContents, WrittenExactlyInTheSystemCodePage)
{
    const char* const lines[] = {
        ":BASE ZKL.hlp",
        "1 Программа",
        "2 О программе=AboutProgram@ZKL.hlp",
        "2 Благодарности=Thanks@ZKL.hlp",
        "1 Работа в программе",
        "2 Структура программы=StructureOfProgram@ZKL.hlp",
        "2 Открытие файла=FileOpen@ZKL.hlp",
        "2 Сохранение документа=FileSave@ZKL.hlp",
        "2 Единство содержимого документа=OneDocContent@ZKL.hlp",
        "2 Создание файла=FileCreate@ZKL.hlp",
        "2 Печать документа=FilePrint@ZKL.hlp",
        "2 Меню Вид=MenuView@ZKL.hlp",
        "2 Справочники=HelpTopics@ZKL.hlp",
        "2 Просмотр и проверка=Preview@ZKL.hlp",
        "1 Работа в редакторе кода",
        "2 Работа в редакторе=EditorWork@ZKL.hlp",
        "2 Работа с буфером=WorkWithClipbrd@ZKL.hlp",
        "2 Вставить в редактор=InsertIntoEditor@ZKL.hlp",
        "2 Поиск текста=TextSearch@ZKL.hlp",
        "2 Исследование кода=CodeExplorer@ZKL.hlp",
        "2 Возможности разработчика=DeveloperPossibilities@ZKL.hlp",
        "2 Работа с макросами=MacroWork@ZKL.hlp",
        "1 Дополнительно",
        "2 Регулярные выражения=RegExp@ZKL.hlp",
        "2 Полезные советы=Advices@ZKL.hlp",
    };
    QByteArray expected;
    // The table is UTF-8 text. Each line is converted to the code page on its own and then gets CR
    // LF, the last line included.
    for (const char* l : lines)
        expected += EncodeCp1251(QString::fromUtf8(l)) + "\r\n";
    EXPECT_TRUE(HelpContentsBytes() == expected);
    // 25 is the :BASE line, 4 headings starting with "1 " and 20 topics starting with "2 ". The
    // number is written out so that it does not depend on the table above.
    EXPECT_EQ(HelpContentsBytes().count("\r\n"), 25);
    // In code page 1251 this letter is the single byte CF, so the pair D0 9F would mean that UTF-8
    // text had slipped in.
    EXPECT_FALSE(HelpContentsBytes().contains("\xD0\x9F")); // no UTF-8 ("П")
}

TEST(Templates, WrittenExactlyInTheSystemCodePage)
{
    const QByteArray full = TemplateFullBytes();
    const QList<QByteArray> lines = full.split('\n');
    // Splitting at LF gives one piece more than there are lines: the text ends with LF, so piece
    // 20 is empty. The CR stays at the end of each of the other 19, which is why the expected
    // texts below carry it.
    ASSERT_EQ(lines.size(), 20); // 19 lines, each ended by CR LF
    EXPECT_TRUE(lines.last().isEmpty());
    for (int i = 0; i < 19; ++i)
        EXPECT_TRUE(lines[i].endsWith('\r')) << i;
    EXPECT_EQ(lines[0], "<!-- Date created: [DATE] -->\r");
    EXPECT_EQ(lines[1], "<!DOCTYPE HTML PUBLIC  \"-//W3C//DTD HTML 4.0  Transitional//RU\"\r");
    EXPECT_EQ(lines[2], "\"http://www.w3.org/TR/REC-html40/loose.dtd\">\r");
    EXPECT_EQ(lines[7], "    <meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">\r");
    // The text in the brackets is matched by pattern because it may differ from build to build,
    // while the rest of the line is fixed.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^    <meta name=\"generator\" content=\"Zelkora \\([^)]+\\)\">\r$"))
                    .match(QString::fromLatin1(lines[9])).hasMatch());
    EXPECT_EQ(lines[13], "    <link rel=\"shortcut icon\" type=\"image/x-icon\" href=\"\">\r");
    EXPECT_EQ(lines[16], "\r");
    EXPECT_EQ(lines[18], "</html>\r");
    // This template is short enough to be compared whole, including the empty line inside the
    // body.
    EXPECT_EQ(TemplateSimpleBytes(),
              QByteArray("<html>\r\n  <head>\r\n    <title></title>\r\n  </head>\r\n  <body>\r\n\r\n  </body>\r\n</html>\r\n"));
}

TEST(HelpTopicsMap, EveryHelpButtonLandsOnACarriedPage)
{
    ASSERT_EQ(HelpTopics().size(), 20);
    // Contexts the dialogs, the menu and the preview page use.
    for (int ctx : {1, 2, 4, 5, 7, 8, 9, 11, 12, 13, 14, 15, 17, 18, 20, 42}) {
        // An empty topic would give the path of a file named only ".html", so it is ruled out
        // before the page is opened. The pages are read from the source tree, so this test needs
        // no installation.
        const QString topic = HelpTopicOfContext(ctx);
        ASSERT_FALSE(topic.isEmpty()) << ctx;
        QFile page(QStringLiteral(ZKL_SOURCE_DIR "/data/help/%1.html").arg(topic));
        ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << topic.toStdString();
    }
    EXPECT_EQ(HelpTopicOfContext(15), QStringLiteral("TextSearch"));
    EXPECT_EQ(HelpTopicOfContext(20), QStringLiteral("Advices"));
    EXPECT_EQ(HelpTopicOfContext(42), QStringLiteral("Preview"));
    // 0 and 21 lie just outside the run of low numbers and must give an empty topic instead of a
    // neighbouring page; 42 stands apart from that run and is valid.
    EXPECT_TRUE(HelpTopicOfContext(0).isEmpty());
    EXPECT_TRUE(HelpTopicOfContext(21).isEmpty());
    // Each page is headed by its title in the contents, and the bundle
    // links every page.
    const QString contents = DecodeCp1251(HelpContentsBytes());
    const QString bundle = QString::fromUtf8(ReadAll(QStringLiteral(ZKL_SOURCE_DIR "/data/help/ZKL.hlp")));
    for (const QString& topic : HelpTopics()) {
        const QString page = QString::fromUtf8(ReadAll(QStringLiteral(ZKL_SOURCE_DIR "/data/help/%1.html").arg(topic)));
        const auto m = QRegularExpression(QStringLiteral("<h1>([^<]+)</h1>")).match(page);
        ASSERT_TRUE(m.hasMatch()) << topic.toStdString();
        // For the page Advices with the heading "Полезные советы" the text sought is "2 Полезные
        // советы=Advices@". The closing @ keeps a topic from matching a longer name that starts
        // the same way. Passing both values to one arg() call keeps a percent sign in a title from
        // being taken for a placeholder.
        EXPECT_TRUE(contents.contains(QStringLiteral("2 %1=%2@").arg(m.captured(1), topic))) << topic.toStdString();
        // The links are relative, which fits the installed layout: the bundle lies in the data
        // folder and the pages in its Help folder.
        EXPECT_TRUE(bundle.contains(QStringLiteral("href=\"Help/%1.html\"").arg(topic))) << topic.toStdString();
    }
}

TEST(CarriedFiles, AFailedWriteLeavesTheOldFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("HTML.hlr"));
    WriteFile(path, "old");
    // The resource does not exist, so the call must fail before it touches the target. The old
    // bytes are checked next, ahead of the successful write that replaces them.
    EXPECT_FALSE(WriteEmbeddedFile(QStringLiteral(":/support/schemes/NONE.hlr"), path));
    EXPECT_TRUE(ReadAll(path) == "old");
    // The folders no/such are missing and are not created by the call; it reports failure instead.
    EXPECT_FALSE(WriteEmbeddedFile(QStringLiteral(":/support/schemes/HTML.hlr"), dir.filePath(QStringLiteral("no/such/x"))));
    EXPECT_TRUE(WriteEmbeddedFile(QStringLiteral(":/support/schemes/HTML.hlr"), path));
    EXPECT_TRUE(ReadAll(path) == ReadAll(QStringLiteral(ZKL_SOURCE_DIR "/data/schemes/HTML.hlr")));
}

TEST(DataFolder, ClipboardHistoryAndAutosaveFoldersArePrivate)
{
    QDir(DataDir()).removeRecursively();
    // With the folder gone and writing not allowed, the call must report failure. The next call,
    // which may write, creates the folder and its subfolders.
    EXPECT_FALSE(EnsureDataDir(false));
    ASSERT_TRUE(EnsureDataDir(true));
    for (const char* sub : {"HL", "WG", "Macros", "ZKL_Clpb", "ZKL_Save"})
        EXPECT_TRUE(QFileInfo(InData(QString::fromLatin1(sub))).isDir()) << sub;
    const auto privateOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    for (const char* sub : {"ZKL_Clpb", "ZKL_Save"}) {
        const auto p = QFileInfo(InData(QString::fromLatin1(sub))).permissions();
        // For the current user's own file Qt reports the same rights twice, as Owner and as User
        // flags. The User flags are masked out, and what remains must be exactly rwx for the owner
        // (0700); one bit for group or others fails the test.
        EXPECT_EQ(p & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser), privateOnly) << sub;
    }
}

TEST(DesktopEntry, QuotesTheExecutableAndOpensEveryChosenFile)
{
    // path is the plain file name; exec is the argument as it must stand in the entry, with the
    // escapes of the C++ literal on top.
    struct Case {
        const char* path;
        const char* exec;
    };
    // Two rules apply one after the other. Inside quotes a quote, dollar, backtick or backslash
    // gets a backslash, and then each backslash is doubled because the entry's values have escapes
    // of their own. So a"b becomes a\"b and then a\\"b, and a single backslash ends up as four. A
    // percent sign is doubled instead, since it would otherwise begin a field code.
    const Case cases[] = {
        {"/usr/bin/zelkora", "\"/usr/bin/zelkora\""},
        {"/opt/My Apps/zelkora", "\"/opt/My Apps/zelkora\""},
        {"/x/100%/z", "\"/x/100%%/z\""},
        {"/x/a\"b/z", "\"/x/a\\\\\"b/z\""},
        {"/x/$HOME/z", "\"/x/\\\\$HOME/z\""},
        {"/x/a`b/z", "\"/x/a\\\\`b/z\""},
        {"/x/a\\b/z", "\"/x/a\\\\\\\\b/z\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopExecArgument(QString::fromUtf8(c.path)), QString::fromUtf8(c.exec)) << c.path;

    const QString entry = QString::fromUtf8(DesktopEntryBytes(QStringLiteral("/opt/Зелкора/zelkora"), QString()));
    EXPECT_TRUE(entry.startsWith(QStringLiteral("[Desktop Entry]\n")));
    // The line breaks on both sides tie the match to one whole line, so nothing may follow %F. The
    // Cyrillic path must come through unescaped.
    EXPECT_TRUE(entry.contains(QStringLiteral("\nExec=\"/opt/Зелкора/zelkora\" %F\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nType=Application\n")));
    // Every chosen file as an argument of its own; only local files.
    EXPECT_FALSE(entry.contains(QStringLiteral("%f")));
    EXPECT_FALSE(entry.contains(QStringLiteral("%U")));
    // The tests' menu entries go to a private folder, never the user's.
    EXPECT_TRUE(DesktopEntryPath().startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
}

} // namespace

// The standard dialogs' buttons and captions come in Russian once
// Qt's own translations are loaded.
TEST(QtTranslations, StandardTextsComeInRussian)
{
    QObject owner;
    const QList<QTranslator*> loaded = LoadQtTranslations(&owner);
    if (loaded.isEmpty())
        GTEST_SKIP() << "Qt's translations are not installed (qt6-translations-l10n)";
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
    // Qt returns the source text when it finds no translation, so a result that differs from it is
    // proof enough without fixing the exact wording.
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Save As"), QStringLiteral("Save As"));
    // The type column of the file dialogs, as the dialog itself asks for it.
    QFileIconProvider icons;
    // The temporary folder is used because it exists on the machine and its type is therefore a
    // folder.
    EXPECT_EQ(icons.type(QFileInfo(QDir::tempPath())), QStringLiteral("Папка"));
    // Translators act on the whole application, so they are taken out again for the tests that run
    // later in this process.
    for (QTranslator* t : loaded)
        QCoreApplication::removeTranslator(t);
}

// The desktop entry offers the program for every type of document it edits,
// as the system's own type database names those files.
TEST(DesktopEntry, NamesTheTypeOfEveryDocumentKindTheProgramEdits)
{
    const QString entry = QString::fromUtf8(DesktopEntryBytes(QStringLiteral("/usr/bin/zelkora"), QStringLiteral("zelkora")));
    QString mimeLine;
    for (const QString& line : entry.split(u'\n'))
        if (line.startsWith(QStringLiteral("MimeType=")))
            mimeLine = line.mid(9);
    // Entries are separated by semicolons, and a closing one would leave an empty piece, which is
    // skipped.
    const QStringList listed = mimeLine.split(u';', Qt::SkipEmptyParts);
    const QMimeDatabase db;
    // Compiled classes and server includes have no text type of their own;
    // ".pm" by its name alone is another program's format (a Perl module is
    // known by its content, as application/x-perl).
    const QStringList notText = {QStringLiteral("class"), QStringLiteral("inc"), QStringLiteral("cgi"),
                                 QStringLiteral("shtml"), QStringLiteral("shtm"), QStringLiteral("pm")};
    for (const QString& ext : DocumentExts) {
        if (notText.contains(ext))
            continue;
        // Matching by extension alone means that the file x.html, for example, does not have to
        // exist.
        const QMimeType type = db.mimeTypeForFile(QStringLiteral("x.") + ext, QMimeDatabase::MatchExtension);
        if (type.isDefault())
            continue; // the system knows no type for it
        bool offered = listed.contains(type.name());
        // The database may know a type under a newer main name than the one the entry lists, so a
        // listed alias counts as well.
        for (const QString& alias : type.aliases())
            offered = offered || listed.contains(alias);
        EXPECT_TRUE(offered) << ext.toStdString() << " is " << type.name().toStdString();
    }
}

// Qt's own dialogs speak Russian under any locale of the system: the file
// dialog's sizes, dates and types, and the designer's dates. The interface's
// locale is fixed before the application object exists, so each locale is
// tried in a run of this test program of its own (the test in the child
// does the looking).
TEST(InterfaceLocale, FileDialogShowsRussianSizesDatesAndTypesUnderACOrEnglishLocale)
{
    // The variable tells parent and child apart. It is set only for the children; without it a
    // child would take this branch too and start children of its own without end.
    if (!qEnvironmentVariableIsSet("ZKL_TEST_INTERFACE_LOCALE")) {
        const char* const environments[][2] = {
            {"LANG", "C"},
            {"LC_ALL", "C"},
            {"LC_ALL", "en_US.UTF-8"},
            {"LANG", "en_GB.UTF-8"},
        };
        for (const auto& [name, value] : environments) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // The inherited locale variables are removed first. LC_ALL outranks LANG, so one left
            // over from the system would hide the value under test.
            for (const char* v : {"LC_ALL", "LANG", "LANGUAGE", "LC_NUMERIC", "LC_TIME", "LC_MESSAGES"})
                env.remove(QLatin1String(v));
            env.insert(QLatin1String(name), QLatin1String(value));
            env.insert(QStringLiteral("ZKL_TEST_INTERFACE_LOCALE"), QStringLiteral("1"));
            QProcess child;
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_filter=InterfaceLocale.*")});
            ASSERT_TRUE(child.waitForFinished(zkl::test::kLoadedWaitMs)) << name << '=' << value;
            const QByteArray out = child.readAll();
            EXPECT_EQ(child.exitCode(), 0) << name << '=' << value << '\n' << out.toStdString();
            // A run whose filter matched no test can also exit with 0, so the summary must say
            // that one test passed.
            EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
        }
        return;
    }
    // The child: test_main made the interface's locale as the program does.
    if (zkl::install::LoadQtTranslations(qApp).isEmpty())
        GTEST_SKIP() << "Qt's translations are not installed (qt6-translations-l10n)";
    // The environment handed on and the C library stay the user's.
    EXPECT_FALSE(qgetenv("LC_ALL").startsWith("ru"));
    EXPECT_EQ(QString::asprintf("%.1f", 1.5), QStringLiteral("1.5"));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString page = dir.filePath(QStringLiteral("page.html"));
    {
        QFile f(page);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 272 bytes stay below the first larger unit, so the size column has to show plain bytes.
        f.write(QByteArray(272, 'x'));
        f.close();
        // Dated once the bytes are on disk.
        ASSERT_TRUE(f.open(QIODevice::Append));
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2025, 12, 9), QTime(0, 0)), QFileDevice::FileModificationTime));
    }
    QFileDialog dialog(nullptr, QString(), dir.path());
    KeepFileDialogFromReadingFiles(dialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    QModelIndex name;
    // The model reads the folder in the background, so the row appears late and its size later
    // still. The index is fetched anew on each try, and the one from the successful try is used
    // below. Columns 1, 2 and 3 are size, type and date.
    ASSERT_TRUE(zkl::test::WaitFor([&] {
        name = model->index(page);
        return name.isValid() && !model->data(name.siblingAtColumn(1)).toString().isEmpty();
    }));
    const QString size = model->data(name.siblingAtColumn(1)).toString();
    const QString type = model->data(name.siblingAtColumn(2)).toString();
    const QString date = model->data(name.siblingAtColumn(3)).toString();
    EXPECT_TRUE(size.startsWith(QStringLiteral("272 байт"))) << size.toStdString();
    EXPECT_EQ(type, QStringLiteral("Документ HTML")) << type.toStdString();
    // Only the start is compared, because the column shows the time after the date.
    EXPECT_TRUE(date.startsWith(QStringLiteral("09.12.2025"))) << date.toStdString();
    for (int column = 0; column < 4; ++column) {
        const QString header = model->headerData(column, Qt::Horizontal).toString();
        // A single Latin letter in a header would mean that it was left untranslated.
        EXPECT_FALSE(header.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << header.toStdString();
    }
    dialog.hide();

    // A scheme's date is written and read in its fixed form (a point), and
    // the designer shows it as a Russian date.
    TSynUniSyn syn;
    syn.Info.Date = 46000.5;
    const QByteArray bytes = syn.SaveToBytes();
    // Under a Russian locale the number would be written as 46000,5, which must not happen in a
    // stored file. The half is exact in binary, so the value read back can be compared for
    // equality.
    EXPECT_TRUE(bytes.contains("46000.5")) << bytes.toStdString();
    TSynUniSyn back;
    back.LoadFromBytes(bytes);
    EXPECT_EQ(back.Info.Date, 46000.5);
    // QLocale() without arguments is the application's default locale, so this checks the setting
    // made at start-up and not one chosen here.
    EXPECT_EQ(QLocale().toString(QDate(2025, 12, 9), QLocale::ShortFormat), QStringLiteral("09.12.2025"));
}
