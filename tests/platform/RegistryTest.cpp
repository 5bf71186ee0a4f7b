/*
 * Checks the settings store behind TRegistry, a SQLite file of keys and typed values shared by
 * threads and processes. ZKL_REGISTRY names the file; the fixture points it at a temporary one,
 * and some tests switch stores by changing it midway. Connections belong to threads, so a test
 * closes its thread's one to force a reopening, while TRegistry objects stay in use across that.
 * StoreChild tests are the second processes: this program starts itself again with a filter, and
 * they skip themselves unless ZKL_STORE_CHILD is set. Plain SQLite connections, file modes and raw
 * bytes show what is really on disk.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/Registry.h"
#include "tests/support/TestEnv.h"

using namespace zkl;

namespace {

// Points the store at a fresh file for one test and back afterwards.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        saved_ = qgetenv("ZKL_REGISTRY");
        // The "store" folder does not exist yet: opening the store has to make both the folder and
        // the file.
        path_ = dir_.filePath(QStringLiteral("store/registry.db"));
        qputenv("ZKL_REGISTRY", path_.toLocal8Bit());
        // Asked only after the variable is set, so that the store opened is the new one. A fatal
        // failure in SetUp keeps the test body from running.
        ASSERT_TRUE(TRegistry::StoreAvailable()) << TRegistry::StoreError().toStdString();
    }
    void TearDown() override
    {
        // Closed while the folder is still there; dir_ removes it when the fixture is destroyed,
        // after TearDown.
        TRegistry::CloseThreadConnection();
        qputenv("ZKL_REGISTRY", saved_);
    }
    QTemporaryDir dir_;
    QByteArray saved_;
    QString path_;
};

// Gives the full path of a key below the program's own: Key("Шаблоны") names the same key as
// \SOFTWARE\orlund\zkl\шАБЛОНЫ. The name is read as UTF-8, which the Cyrillic ones need.
QString Key(const char* sub) { return ZklSubKey(QString::fromUtf8(sub)); }

// Gives the permission bits alone, such as 0600, with the file type masked off. A path that cannot
// be examined gives 0, which equals none of the modes expected here.
mode_t ModeOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 0777;
}

} // namespace

TEST_F(StoreTest, ValueOrderIsFirstWriteOrderAndSurvivesReopening)
{
    {
        TRegistry r;
        ASSERT_TRUE(r.OpenKey(Key("Application"), true));
        EXPECT_TRUE(r.WriteString(QStringLiteral("c"), QStringLiteral("1")));
        EXPECT_TRUE(r.WriteString(QStringLiteral("a"), QStringLiteral("2")));
        EXPECT_TRUE(r.WriteInteger(QStringLiteral("b"), 3));
        // Rewriting keeps the place, and the first spelling of the name.
        EXPECT_TRUE(r.WriteString(QStringLiteral("C"), QStringLiteral("4")));
    }
    // Drops the connection so that the checks below read from the file through a new one.
    TRegistry::CloseThreadConnection();
    TRegistry r;
    ASSERT_TRUE(r.OpenKeyReadOnly(Key("Application")));
    // Both sorting by name and moving the rewritten value to the end would put "a" first.
    EXPECT_EQ(r.GetValueNames(), (QStringList{"c", "a", "b"}));
    EXPECT_EQ(r.ReadString(QStringLiteral("c")), QStringLiteral("4"));
    EXPECT_EQ(r.ReadInteger(QStringLiteral("b")), 3);
}

TEST_F(StoreTest, NamesCompareCaseInsensitivelyCyrillicIncluded)
{
    // SQLite's own NOCASE comparison folds ASCII letters only, so Cyrillic names match only if the
    // store folds them itself.
    TRegistry w;
    ASSERT_TRUE(w.OpenKey(Key("Шаблоны"), true));
    ASSERT_TRUE(w.WriteString(QStringLiteral("Страница ЁЖ"), QStringLiteral("x")));

    TRegistry r;
    EXPECT_TRUE(r.KeyExists(QStringLiteral("\\SOFTWARE\\orlund\\zkl\\шАБЛОНЫ")));
    ASSERT_TRUE(r.OpenKeyReadOnly(QStringLiteral("\\software\\ORLUND\\Zkl\\ШАБЛОНЫ")));
    EXPECT_EQ(r.ReadString(QStringLiteral("страница ёж")), QStringLiteral("x"));
    EXPECT_TRUE(r.ValueExists(QStringLiteral("СТРАНИЦА ЁЖ")));
    // CurrentPath returns the caller's spelling; the stored one shows in the parent's list of
    // subkeys, read below.
    EXPECT_EQ(r.CurrentPath(), QStringLiteral("\\software\\ORLUND\\Zkl\\ШАБЛОНЫ"));
    // The key keeps the spelling it was created with.
    TRegistry up;
    ASSERT_TRUE(up.OpenKeyReadOnly(ZklKey()));
    EXPECT_EQ(up.GetKeyNames(), QStringList{QStringLiteral("Шаблоны")});
}

TEST_F(StoreTest, PathKeysKeepValueNamesExact)
{
    struct Case {
        const char* key;
        // True where value names differing only in case are separate values, as file paths on
        // Linux are.
        bool exact;
    };
    // The lower-case "recentfiles" shows that the key's own name is still matched without regard
    // to case when the store decides how to treat its values.
    const Case cases[] = {
        {"RecentFiles", true},  {"OpenedFiles", true}, {"AutoSave", true},
        {"FilesToOpen", true},  {"ReplaceAddrsList", true}, {"recentfiles", true},
        {"Application", false}, {"Templates", false},  {"Filters", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        TRegistry r;
        ASSERT_TRUE(r.OpenKey(Key(c.key), true));
        ASSERT_TRUE(r.WriteString(QStringLiteral("/site/Page.htm"), QStringLiteral("1")));
        ASSERT_TRUE(r.WriteString(QStringLiteral("/site/page.htm"), QStringLiteral("2")));
        // With exact names the two writes make two values, "1" and "2". Otherwise the second write
        // lands on the first value, leaving one name that holds "2".
        EXPECT_EQ(r.GetValueNames().size(), c.exact ? 2 : 1);
        EXPECT_EQ(r.ReadString(QStringLiteral("/site/Page.htm")),
                  c.exact ? QStringLiteral("1") : QStringLiteral("2"));
        // Lets "recentfiles" start empty, since it is the same key as "RecentFiles" earlier in the
        // list.
        r.DeleteKey(Key(c.key));
    }
}

TEST_F(StoreTest, ValueNamesHoldAnyCharacter)
{
    // A backslash in a value name does not split it into keys, % and quotes do not disturb the
    // SQL, and a single space is a name of its own.
    const QStringList names = {
        QStringLiteral("C:\\site\\a/b.htm"), QStringLiteral("/home/u/проект/index.php"),
        QStringLiteral("a%s%1'\";--"), QStringLiteral(" ")};
    TRegistry r;
    ASSERT_TRUE(r.OpenKey(Key("OpenedFiles"), true));
    for (int i = 0; i < names.size(); ++i)
        ASSERT_TRUE(r.WriteInteger(names[i], i));
    EXPECT_EQ(r.GetValueNames(), names);
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(r.ReadInteger(names[i]), i);
}

TEST_F(StoreTest, ValuesKeepTheirType)
{
    TRegistry r;
    ASSERT_TRUE(r.OpenKey(Key("Application"), true));
    ASSERT_TRUE(r.WriteString(QStringLiteral("FontSize"), QStringLiteral("14")));
    // A read of the wrong type gives no value instead of converting: the text "14" is not the
    // number 14.
    EXPECT_EQ(r.ReadInteger(QStringLiteral("FontSize")), std::nullopt);
    EXPECT_EQ(r.ReadBool(QStringLiteral("FontSize")), std::nullopt);
    EXPECT_EQ(r.ReadBinary(QStringLiteral("FontSize")), std::nullopt);
    EXPECT_EQ(r.ReadString(QStringLiteral("FontSize")), QStringLiteral("14"));
    EXPECT_EQ(r.GetDataType(QStringLiteral("FontSize")), RegDataType::String);

    ASSERT_TRUE(r.WriteInteger(QStringLiteral("Indent"), -7));
    EXPECT_EQ(r.ReadString(QStringLiteral("Indent")), std::nullopt);
    EXPECT_EQ(r.ReadInteger(QStringLiteral("Indent")), -7);
    // Integers can be read as booleans, any non-zero number being true; -7 shows that the sign
    // does not matter.
    EXPECT_EQ(r.ReadBool(QStringLiteral("Indent")), true);
    EXPECT_EQ(r.GetDataType(QStringLiteral("Indent")), RegDataType::Integer);
    // The typed reads answer nullopt both for a missing value and for one of another type;
    // GetDataType tells the two apart.
    EXPECT_EQ(r.GetDataType(QStringLiteral("Missing")), RegDataType::None);

    // Writing another type replaces the value.
    ASSERT_TRUE(r.WriteBool(QStringLiteral("FontSize"), false));
    EXPECT_EQ(r.ReadBool(QStringLiteral("FontSize")), false);
    EXPECT_EQ(r.ReadString(QStringLiteral("FontSize")), std::nullopt);
}

TEST_F(StoreTest, TextsAndBinariesAreByteExact)
{
    // Six UTF-16 units that careless storage would damage: embedded NULs end a C string, CR LF may
    // be rewritten as a single line break, and a lone surrogate such as 0xD800 has no valid UTF-8
    // form.
    const QString text = QStringLiteral("a") + QChar(0) + QStringLiteral("б\r\n") + QChar(0xD800);
    // The length is given because the first byte is NUL; counted as a C string, the array would be
    // empty.
    QByteArray blob("\0\x01\xff\0", 4);
    TRegistry r;
    ASSERT_TRUE(r.OpenKey(Key("UserBuffer"), true));
    ASSERT_TRUE(r.WriteString(QStringLiteral("0"), text));
    ASSERT_TRUE(r.WriteString(QStringLiteral("1"), QString()));
    ASSERT_TRUE(r.WriteBinary(QStringLiteral("2"), blob));
    ASSERT_TRUE(r.WriteBinary(QStringLiteral("3"), QByteArray()));
    // r keeps its key open over this: its next read gets a new connection, and the values come
    // from the file.
    TRegistry::CloseThreadConnection();
    EXPECT_EQ(r.ReadString(QStringLiteral("0")), text);
    // An empty text or binary is a stored value. A missing one would read as nullopt, which does
    // not equal an empty QString or QByteArray.
    EXPECT_EQ(r.ReadString(QStringLiteral("1")), QString());
    EXPECT_EQ(r.ReadBinary(QStringLiteral("2")), blob);
    EXPECT_EQ(r.ReadBinary(QStringLiteral("3")), QByteArray());
}

TEST_F(StoreTest, ReadsNeverCreateKeys)
{
    TRegistry r;
    EXPECT_FALSE(r.KeyExists(ZklKey()));
    // The second argument allows creation; with false, a missing key makes the call fail.
    EXPECT_FALSE(r.OpenKey(Key("AutoSave"), false));
    EXPECT_FALSE(r.OpenKeyReadOnly(Key("AutoSave")));
    EXPECT_EQ(r.ReadString(QStringLiteral("x")), std::nullopt); // nothing open
    // The failed openings left no current key, so the write has nowhere to go. It must fail
    // without making the key asked for above, or its parents.
    EXPECT_FALSE(r.WriteString(QStringLiteral("x"), QStringLiteral("y")));
    EXPECT_FALSE(r.KeyExists(ZklKey()));
    EXPECT_FALSE(r.KeyExists(QStringLiteral("\\Software")));

    // A key may exist with no values.
    ASSERT_TRUE(r.OpenKey(Key("AutoSave"), true));
    EXPECT_TRUE(r.KeyExists(Key("AutoSave")));
    EXPECT_TRUE(r.GetValueNames().isEmpty());
}

TEST_F(StoreTest, DeleteKeyTakesSubkeysButNotLookalikes)
{
    TRegistry r;
    // Opening a deep path with creation makes the keys above it too, so "Layout" exists from here
    // on without being opened itself.
    ASSERT_TRUE(r.OpenKey(Key("Layout\\Bar1\\Dock"), true));
    ASSERT_TRUE(r.WriteInteger(QStringLiteral("v"), 1));
    ASSERT_TRUE(r.OpenKey(Key("Layout_first"), true));
    ASSERT_TRUE(r.WriteInteger(QStringLiteral("v"), 2));
    ASSERT_TRUE(r.OpenKey(Key("LayoutX"), true));

    // Takes the key and what lies below it after a backslash. "Layout_first" and "LayoutX" merely
    // begin with the same letters and have to stay.
    EXPECT_TRUE(r.DeleteKey(Key("layout")));
    EXPECT_FALSE(r.KeyExists(Key("Layout")));
    EXPECT_FALSE(r.KeyExists(Key("Layout\\Bar1\\Dock")));
    EXPECT_TRUE(r.KeyExists(Key("Layout_first")));
    EXPECT_TRUE(r.KeyExists(Key("LayoutX")));
    // A key that is no longer there gives false, so the result tells whether something was
    // deleted.
    EXPECT_FALSE(r.DeleteKey(Key("Layout")));

    // The same names again start empty.
    ASSERT_TRUE(r.OpenKey(Key("Layout\\Bar1\\Dock"), true));
    // Values of the deleted key must not come back when its path is made again; "v" was 1 there
    // before.
    EXPECT_TRUE(r.GetValueNames().isEmpty());
    ASSERT_TRUE(r.OpenKeyReadOnly(Key("Layout_first")));
    EXPECT_EQ(r.ReadInteger(QStringLiteral("v")), 2);
}

TEST_F(StoreTest, OpenKeyDeletedElsewhereFailsQuietly)
{
    TRegistry a;
    ASSERT_TRUE(a.OpenKey(Key("MainForm"), true));
    TRegistry b;
    ASSERT_TRUE(b.DeleteKey(Key("MainForm")));
    // The open key is gone, so the write fails; it must not quietly bring back a key that another
    // user of the store removed.
    EXPECT_FALSE(a.WriteInteger(QStringLiteral("State"), 1));
    EXPECT_EQ(a.ReadInteger(QStringLiteral("State")), std::nullopt);
    EXPECT_FALSE(b.KeyExists(Key("MainForm")));
}

TEST_F(StoreTest, RelativeKeyPaths)
{
    TRegistry r;
    ASSERT_TRUE(r.OpenKey(ZklKey(), true));
    // Without a leading backslash the path is taken below the open key, so this opens Sub\Deeper
    // under the program's key and makes both levels.
    ASSERT_TRUE(r.OpenKey(QStringLiteral("Sub\\Deeper"), true));
    EXPECT_EQ(r.CurrentPath(), ZklKey() + QStringLiteral("\\Sub\\Deeper"));
    r.CloseKey();
    EXPECT_TRUE(r.KeyExists(Key("Sub\\Deeper")));
    // Each root has keys of its own: the same path is not found under ClassesRoot.
    TRegistry classes(RegRoot::ClassesRoot);
    EXPECT_FALSE(classes.KeyExists(Key("Sub")));
}

TEST_F(StoreTest, RewriteStringKeyReplacesTheWholeList)
{
    TRegistry r;
    // A subkey and an old value are put in first, so that the rewrite has both kinds of leftovers
    // to clear.
    ASSERT_TRUE(r.OpenKey(Key("ReplaceAddrsList\\Stale"), true));
    ASSERT_TRUE(r.OpenKey(Key("ReplaceAddrsList"), true));
    ASSERT_TRUE(r.WriteString(QStringLiteral("/old/"), QStringLiteral("x")));

    // The repeated "/b/" keeps its first place and takes its last value, "3". "/A/" stays apart
    // from "/a/" because this key compares value names exactly. The result is /b/=3, /a/=2, /A/=4.
    ASSERT_TRUE(TRegistry::RewriteStringKey(
        Key("ReplaceAddrsList"),
        {{"/b/", "1"}, {"/a/", "2"}, {"/b/", "3"}, {"/A/", "4"}}));
    // r opened the key before the rewrite and still works on it: the list is replaced without the
    // open key becoming invalid.
    EXPECT_EQ(r.GetValueNames(), (QStringList{"/b/", "/a/", "/A/"}));
    EXPECT_EQ(r.ReadString(QStringLiteral("/b/")), QStringLiteral("3"));
    EXPECT_EQ(r.GetKeyNames(), QStringList());

    // An empty list leaves an empty key, not a missing one.
    ASSERT_TRUE(TRegistry::RewriteStringKey(Key("ReplaceAddrsList"), {}));
    EXPECT_TRUE(r.KeyExists(Key("ReplaceAddrsList")));
    EXPECT_TRUE(r.GetValueNames().isEmpty());
}

TEST_F(StoreTest, TakeFirstValueTakesInOrder)
{
    // A missing queue and an empty one give the same answer, so a caller need not create the key
    // first.
    EXPECT_EQ(TRegistry::TakeFirstValue(Key("FilesToOpen")), std::nullopt);
    TRegistry r;
    ASSERT_TRUE(r.OpenKey(Key("FilesToOpen"), true));
    EXPECT_EQ(TRegistry::TakeFirstValue(Key("FilesToOpen")), std::nullopt);
    ASSERT_TRUE(r.WriteString(QStringLiteral("/x/one two"), QStringLiteral("/x/one two")));
    ASSERT_TRUE(r.WriteString(QStringLiteral("/x/b"), QStringLiteral("/x/b")));
    // The pair holds the value's name and its text. Reading and removing are one step, so
    // afterwards only "/x/b" is left.
    auto first = TRegistry::TakeFirstValue(Key("FilesToOpen"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->first, QStringLiteral("/x/one two"));
    EXPECT_EQ(first->second, QStringLiteral("/x/one two"));
    EXPECT_EQ(r.GetValueNames(), QStringList{QStringLiteral("/x/b")});
}

TEST_F(StoreTest, ThreadsTakingFromOneQueueTakeEachValueOnce)
{
    constexpr int kValues = 60;
    {
        QList<QPair<QString, QString>> values;
        for (int i = 0; i < kValues; ++i)
            values.append({QString::number(i), QString::number(i)});
        ASSERT_TRUE(TRegistry::RewriteStringKey(Key("FilesToOpen"), values));
    }
    // Each thread fills a vector of its own, and they are read only after the joins, so they need
    // no lock. The failure count is shared and therefore atomic.
    std::vector<std::vector<int>> taken(4);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (auto& mine : taken) {
        threads.emplace_back([&mine, &failures] {
            // Each thread has its own connection, as a second process would.
            for (;;) {
                TRegistry probe;
                auto v = TRegistry::TakeFirstValue(Key("FilesToOpen"));
                // No value may mean an empty queue or a store that was busy. The thread stops
                // without a failure only after it has opened the key and seen no names in it.
                if (!v) {
                    // A wait that gives up under a heavy load is the store's
                    // designed answer; any other failure is not.
                    const bool gaveUp = TRegistry::StoreRecentlyBusy();
                    const bool opened = probe.OpenKeyReadOnly(Key("FilesToOpen"));
                    if (opened && probe.GetValueNames().isEmpty())
                        break;
                    // If the probe opened the key, the take's own state has to explain the miss.
                    // If it did not, the probe's failure must itself come from a busy store.
                    // Otherwise the thread counts a failure and stops.
                    if (!(opened ? gaveUp : TRegistry::StoreRecentlyBusy())) {
                        failures++;
                        break;
                    }
                    continue;
                }
                mine.push_back(v->first.toInt());
            }
        });
    }
    for (auto& t : threads)
        t.join();
    std::vector<int> all;
    for (auto& v : taken)
        all.insert(all.end(), v.begin(), v.end());
    std::sort(all.begin(), all.end());
    // A lost value makes the total smaller than 60 and one taken twice makes it larger. After
    // sorting, position i must hold i, which catches a loss and a repeat that cancel out.
    ASSERT_EQ(all.size(), size_t(kValues));
    for (int i = 0; i < kValues; ++i)
        EXPECT_EQ(all[i], i);
    EXPECT_EQ(failures.load(), 0);
}

// Run by the test below as a second process.
TEST(StoreChild, WritesWhenAsked)
{
    // A normal run lacks the variable and skips this. It is a plain TEST because the StoreTest
    // fixture would move ZKL_REGISTRY away from the parent's store.
    if (!qEnvironmentVariableIsSet("ZKL_STORE_CHILD"))
        GTEST_SKIP() << "runs only as the second process of SecondProcessSeesWrites";
    TRegistry r;
    ASSERT_TRUE(r.OpenKey(Key("FilesToOpen"), true));
    ASSERT_TRUE(r.WriteString(qEnvironmentVariable("ZKL_STORE_CHILD"), QStringLiteral("child")));
}

TEST_F(StoreTest, SecondProcessSeesWrites)
{
    TRegistry r;
    ASSERT_TRUE(r.OpenKey(Key("FilesToOpen"), true));
    // Written first, so the order of names at the end also shows that the child added to this list
    // instead of starting a new one.
    ASSERT_TRUE(r.WriteString(QStringLiteral("/from/parent"), QStringLiteral("parent")));

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZKL_STORE_CHILD"), QStringLiteral("/from/child"));
    env.insert(QStringLiteral("ZKL_REGISTRY"), path_);
    child.setProcessEnvironment(env);
    // The same executable is started with a filter that leaves just the one child test.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=StoreChild.WritesWhenAsked")});
    ASSERT_TRUE(child.waitForFinished(30000));
    // A failed assertion in the child gives a non-zero code. A skipped test also exits with 0, so
    // the real proof is the value read below.
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();

    // The parent's connection stays open and still sees the child's write.
    EXPECT_EQ(r.GetValueNames(), (QStringList{"/from/parent", "/from/child"}));
    EXPECT_EQ(r.ReadString(QStringLiteral("/from/child")), QStringLiteral("child"));
}

// Run by the test below as a second process: dies by SIGKILL in the middle
// of writes made together.
TEST(StoreChild, DiesWhileWritingTogether)
{
    if (!qEnvironmentVariableIsSet("ZKL_STORE_CHILD"))
        GTEST_SKIP() << "runs only as the second process of WritesTogetherAreKeptAllOrNone";
    TRegistry::WriteTogether([] {
        TRegistry r;
        ASSERT_TRUE(r.OpenKey(Key("Application"), true));
        // 13 and 4 differ from the parent's 10 and 2, so a write that reached the store before the
        // commit would show. The kill comes inside the function, before WriteTogether can commit.
        ASSERT_TRUE(r.WriteInteger(QStringLiteral("FontSize"), 13));
        ASSERT_TRUE(r.WriteInteger(QStringLiteral("Indent"), 4));
        ::kill(::getpid(), SIGKILL);
    });
}

// Writes made together reach the store at one commit: a process killed
// before it leaves every value as it was; a write that fails among them is
// undone alone; the others are kept.
TEST_F(StoreTest, WritesTogetherAreKeptAllOrNone)
{
    {
        TRegistry r;
        ASSERT_TRUE(r.OpenKey(Key("Application"), true));
        ASSERT_TRUE(r.WriteInteger(QStringLiteral("FontSize"), 10));
        ASSERT_TRUE(r.WriteInteger(QStringLiteral("Indent"), 2));
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child only checks that the variable is set; its text is not used.
    env.insert(QStringLiteral("ZKL_STORE_CHILD"), QStringLiteral("-"));
    env.insert(QStringLiteral("ZKL_REGISTRY"), path_);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=StoreChild.DiesWhileWritingTogether")});
    ASSERT_TRUE(child.waitForFinished(30000));
    // CrashExit shows that the signal ended the child. A skipped test or a failed assertion would
    // have ended normally, and the old values below would then prove nothing.
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardOutput().toStdString();
    TRegistry r;
    ASSERT_TRUE(r.OpenKey(Key("Application"), true));
    EXPECT_EQ(r.ReadInteger(QStringLiteral("FontSize")), 10);
    EXPECT_EQ(r.ReadInteger(QStringLiteral("Indent")), 2);

    // Starts as true, so only a DeleteValue that really ran and found nothing can turn it to
    // false.
    bool missingDeleted = true;
    const bool together = TRegistry::WriteTogether([&] {
        TRegistry w;
        ASSERT_TRUE(w.OpenKey(Key("Application"), true));
        EXPECT_TRUE(w.WriteInteger(QStringLiteral("FontSize"), 13));
        missingDeleted = w.DeleteValue(QStringLiteral("NoSuchValue"));
        // Nested: still the same transaction.
        EXPECT_TRUE(TRegistry::WriteTogether([&] { EXPECT_TRUE(w.WriteInteger(QStringLiteral("Indent"), 4)); }));
        // Another process sees nothing before the end (this connection does).
        EXPECT_EQ(w.ReadInteger(QStringLiteral("FontSize")), 13);
    });
    // The group succeeds although one deletion in it failed: a failed step is reported by its own
    // call and does not cancel the rest.
    EXPECT_TRUE(together);
    EXPECT_FALSE(missingDeleted);
    EXPECT_EQ(r.ReadInteger(QStringLiteral("FontSize")), 13);
    EXPECT_EQ(r.ReadInteger(QStringLiteral("Indent")), 4);
    // No transaction is left open: a plain write afterwards is committed on its own.
    EXPECT_TRUE(r.WriteInteger(QStringLiteral("Indent"), 6));
    // r shares this thread's connection and would see its uncommitted writes as well. A separate
    // connection sees only what has been committed.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path_).constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    int indent = -1;
    // The store keeps a folded name beside the spelled one, hence 'indent' in lower case. SQLite
    // hands the callback the column as text; without a row, indent stays -1 and the check fails.
    sqlite3_exec(
        db, "SELECT data FROM vals WHERE folded='indent'",
        [](void* out, int, char** v, char**) {
            *static_cast<int*>(out) = atoi(v[0]);
            return 0;
        },
        &indent, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(indent, 6);
}

TEST_F(StoreTest, StoreFilesArePrivate)
{
    TRegistry r;
    ASSERT_TRUE(r.OpenKey(Key("RecentFiles"), true));
    ASSERT_TRUE(r.WriteString(QStringLiteral("/secret/path"), QStringLiteral("/secret/path")));
    // The store holds paths of the user's files, so both the folder and the file admit the owner
    // alone.
    EXPECT_EQ(ModeOf(QFileInfo(path_).absolutePath()), mode_t(0700));
    EXPECT_EQ(ModeOf(path_), mode_t(0600));
    // A rollback journal that exists only during a write; no log files.
    EXPECT_FALSE(QFileInfo::exists(path_ + QStringLiteral("-journal")));
    EXPECT_FALSE(QFileInfo::exists(path_ + QStringLiteral("-wal")));
    EXPECT_FALSE(QFileInfo::exists(path_ + QStringLiteral("-shm")));
}

TEST_F(StoreTest, AStoreOthersCouldReadIsClosedToThemOnceOpened)
{
    {
        TRegistry r;
        ASSERT_TRUE(r.OpenKey(Key("RecentFiles"), true));
        ASSERT_TRUE(r.WriteString(QStringLiteral("/a"), QStringLiteral("/a")));
    }
    const QString copy = dir_.filePath(QStringLiteral("copied.db"));
    ASSERT_TRUE(QFile::copy(path_, copy));
    ASSERT_EQ(::chmod(QFile::encodeName(copy).constData(), 0644), 0);
    // The changed path is noticed by the next call, which opens the copy. Opening alone narrows
    // the mode from 0644 to 0600; no write is needed.
    qputenv("ZKL_REGISTRY", copy.toLocal8Bit());
    EXPECT_TRUE(TRegistry::StoreAvailable());
    EXPECT_EQ(ModeOf(copy), mode_t(0600));
    qputenv("ZKL_REGISTRY", path_.toLocal8Bit());
    EXPECT_TRUE(TRegistry::StoreAvailable());
}

TEST_F(StoreTest, FileThatIsNoStoreGivesAnErrorAndStaysWhole)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Longer than the 100-byte header of a SQLite file but without its opening text, so it is
    // refused as no database at all, not as a damaged one.
    QByteArray garbage(8192, 'z');
    garbage.prepend("<html>not a database</html>\n");
    const Case cases[] = {{"text.db", garbage}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString bad = dir_.filePath(QString::fromUtf8(c.name));
        {
            QFile f(bad);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        // Readable by others, as a file the user copied in may be: an
        // unusable store keeps its mode too.
        ASSERT_EQ(::chmod(QFile::encodeName(bad).constData(), 0644), 0);
        qputenv("ZKL_REGISTRY", bad.toLocal8Bit());
        EXPECT_FALSE(TRegistry::StoreAvailable());
        EXPECT_EQ(ModeOf(bad), mode_t(0644));
        EXPECT_TRUE(TRegistry::StoreError().contains(bad)) << TRegistry::StoreError().toStdString();
        EXPECT_TRUE(TRegistry::StoreError().contains(QStringLiteral("не является базой данных")));

        TRegistry r;
        // With creation allowed it still fails: the store must not put a new database in place of
        // a file it cannot read.
        EXPECT_FALSE(r.OpenKey(Key("Application"), true));
        EXPECT_FALSE(r.KeyExists(ZklKey()));
        EXPECT_FALSE(TRegistry::RewriteStringKey(Key("AutoSave"), {{"a", "b"}}));
        EXPECT_EQ(TRegistry::TakeFirstValue(Key("FilesToOpen")), std::nullopt);

        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.bytes);
        EXPECT_FALSE(QFileInfo::exists(bad + QStringLiteral("-wal")));
    }
    // Back on a good store everything works again.
    qputenv("ZKL_REGISTRY", path_.toLocal8Bit());
    // The refusal is not remembered: with the path set back, the store opens and the error text is
    // empty again.
    EXPECT_TRUE(TRegistry::StoreAvailable());
    EXPECT_TRUE(TRegistry::StoreError().isEmpty());
}

TEST_F(StoreTest, ForeignDatabaseIsNotTakenOver)
{
    QString other = dir_.filePath(QStringLiteral("other.db"));
    sqlite3* db = nullptr;
    // A valid SQLite file with another program's table: the header passes, so only the contents
    // can show that it is not a store.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(other).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE mine(x); INSERT INTO mine VALUES(42);", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    qputenv("ZKL_REGISTRY", other.toLocal8Bit());
    EXPECT_FALSE(TRegistry::StoreAvailable());
    EXPECT_FALSE(TRegistry::StoreError().isEmpty());
    TRegistry r;
    EXPECT_FALSE(r.OpenKey(ZklKey(), true));

    // sqlite_master has a row for each table and index, so 1 means that "mine" is still alone. A
    // failed query would leave -1.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(other).constData(), &db), SQLITE_OK);
    int tables = -1;
    sqlite3_exec(
        db, "SELECT count(*) FROM sqlite_master",
        [](void* out, int, char** v, char**) {
            *static_cast<int*>(out) = atoi(v[0]);
            return 0;
        },
        &tables, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(tables, 1);
}

// ---- one store for every process, whatever else the process opens ------------

namespace {

// Starts this test program again as a second process running one child test.
class ChildProcess {
public:
    // Starts the named StoreChild test on the given store. The arg travels in ZKL_STORE_CHILD,
    // which is also the sign of a child run; an empty one becomes "-" so that the variable holds
    // some text.
    ChildProcess(const char* test, const QString& store, const QString& arg = QString())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZKL_STORE_CHILD"), arg.isEmpty() ? QStringLiteral("-") : arg);
        env.insert(QStringLiteral("ZKL_REGISTRY"), store);
        proc_.setProcessEnvironment(env);
        proc_.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=StoreChild.") + QString::fromLatin1(test)});
    }
    // A failed ASSERT leaves the test early, with the child perhaps still waiting for input and
    // holding its lock. Killing it frees the store and does not leave the process behind.
    ~ChildProcess()
    {
        if (proc_.state() != QProcess::NotRunning) {
            proc_.kill();
            proc_.waitForFinished(5000);
        }
    }
    // Waits for a line the child prints.
    bool WaitForLine(const QByteArray& line, int ms = 30000)
    {
        QElapsedTimer t;
        t.start();
        // Searches all the output gathered so far, so a line that arrives in two pieces is still
        // found. It gives up when the time is over or the child has ended.
        while (!out_.contains(line)) {
            if (t.elapsed() > ms || proc_.state() == QProcess::NotRunning)
                return false;
            proc_.waitForReadyRead(100);
            out_ += proc_.readAllStandardOutput();
        }
        return true;
    }
    bool Succeeded()
    {
        if (!proc_.waitForFinished(30000))
            return false;
        // Takes in what is left of the output, so that Output() can show the child's failure text.
        out_ += proc_.readAllStandardOutput();
        // Both are needed: the exit code means something only after a normal exit.
        return proc_.exitStatus() == QProcess::NormalExit && proc_.exitCode() == 0;
    }
    // Lets a child that waits for its input end.
    void CloseInput() { proc_.closeWriteChannel(); }
    std::string Output() const { return out_.toStdString(); }

private:
    QProcess proc_;
    QByteArray out_;
};

bool ChildMode() { return qEnvironmentVariableIsSet("ZKL_STORE_CHILD"); }

// Opens the file through a descriptor of its own and closes it again, as a
// file dialog does when it reads a file for its icon.
void OpenAndCloseElsewhere(const QString& path)
{
    // POSIX record locks belong to the process: closing any descriptor of a file drops the locks
    // the whole process holds on it, those of an open SQLite connection included. The store has to
    // keep working after that.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        const QByteArray p = QFile::encodeName(path) + suffix;
        int fd = ::open(p.constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            char buf[100];
            (void)!::read(fd, buf, sizeof buf);
            ::close(fd);
        }
    }
    QFile f(path);
    if (f.open(QIODevice::ReadOnly))
        f.read(100);
}

// A plain SQLite connection, as another program (or an earlier version of
// this one) has it: SQLite's own Unix locks.
struct PlainDb {
    explicit PlainDb(const QString& path)
    {
        // The VFS is named so that this connection uses SQLite's usual locks whatever the default
        // is. Without the CREATE flag a missing file is not made.
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, "unix");
    }
    ~PlainDb() { sqlite3_close_v2(db); }
    int Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
    sqlite3* db = nullptr;
};

} // namespace

TEST(StoreChild, QueuesAFile)
{
    if (!ChildMode())
        GTEST_SKIP() << "runs only as a second process";
    ASSERT_TRUE(TRegistry::StoreAvailable()) << TRegistry::StoreError().toStdString();
    TRegistry r;
    const QString text = qEnvironmentVariable("ZKL_STORE_CHILD");
    ASSERT_TRUE(r.OpenKey(Key("FilesToOpen"), true));
    // The path serves as both name and text, the form in which the parent takes it from the queue.
    ASSERT_TRUE(r.WriteString(text, text));
    // And it sees what the first process wrote.
    TRegistry app;
    ASSERT_TRUE(app.OpenKeyReadOnly(Key("Application")));
    // Reading the parent's value shows that sharing works in both directions, not just for the
    // child's write.
    EXPECT_EQ(app.ReadString(QStringLiteral("Marker")), QStringLiteral("first"));
}

// "exclusive": a write lock, as a stuck program holds it; "wal": a reader of
// a store kept with a write-ahead log, as an earlier version of this
// program held it for its whole run.
TEST(StoreChild, HoldsTheStoreUntilItsInputCloses)
{
    if (!ChildMode())
        GTEST_SKIP() << "runs only as a second process";
    PlainDb db(qEnvironmentVariable("ZKL_REGISTRY"));
    if (qEnvironmentVariable("ZKL_STORE_CHILD") == QStringLiteral("wal")) {
        // Closing the last connection normally moves the log into the database and deletes it. The
        // parent checks that the log is still there after this process ends.
        sqlite3_db_config(db.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        // SQLite opens the file only when first used, so without a query this connection would
        // hold nothing.
        ASSERT_EQ(db.Exec("SELECT count(*) FROM vals"), SQLITE_OK) << sqlite3_errmsg(db.db);
    } else {
        // EXCLUSIVE takes the lock at once; a plain BEGIN would wait for the first read or write.
        ASSERT_EQ(db.Exec("BEGIN EXCLUSIVE"), SQLITE_OK) << sqlite3_errmsg(db.db);
    }
    std::printf("locked\n");
    // Output to a pipe is buffered; unflushed, the line would not reach the parent, which waits
    // for it before going on.
    std::fflush(stdout);
    char c;
    while (::read(0, &c, 1) > 0) {
    }
    // Ends the exclusive lock. In "wal" mode no transaction is open, and the error SQLite gives
    // then is ignored.
    db.Exec("ROLLBACK");
}

TEST_F(StoreTest, SecondProcessAfterOwnOpenAndCloseSharesTheStore)
{
    TRegistry app;
    ASSERT_TRUE(app.OpenKey(Key("Application"), true));
    // The child test expects exactly this value and fails without it.
    ASSERT_TRUE(app.WriteString(QStringLiteral("Marker"), QStringLiteral("first")));
    TRegistry queue;
    ASSERT_TRUE(queue.OpenKey(Key("FilesToOpen"), true));

    for (const QString& file : {QStringLiteral("/site/a.html"), QStringLiteral("/site/b.html")}) {
        SCOPED_TRACE(file.toStdString());
        // Done before each child starts, while this process keeps its connection, so that locks
        // lost here would matter to the sharing that follows.
        OpenAndCloseElsewhere(path_);
        ChildProcess child("QueuesAFile", path_, file);
        ASSERT_TRUE(child.Succeeded()) << child.Output();
        // This process's connection stayed open all along and sees the value.
        auto taken = TRegistry::TakeFirstValue(Key("FilesToOpen"));
        ASSERT_TRUE(taken);
        // Each round takes its value out again, so the queue holds only the file of the current
        // child.
        EXPECT_EQ(taken->second, file);
        EXPECT_FALSE(QFileInfo::exists(path_ + QStringLiteral("-wal")));
        EXPECT_FALSE(QFileInfo::exists(path_ + QStringLiteral("-shm")));
    }
    EXPECT_EQ(queue.GetValueNames(), QStringList());
}

TEST_F(StoreTest, StoreOfAnEarlierVersionLeavesItsLogSafely)
{
    {
        TRegistry r;
        ASSERT_TRUE(r.OpenKey(Key("Application"), true));
        ASSERT_TRUE(r.WriteString(QStringLiteral("Marker"), QStringLiteral("old")));
    }
    // SQLite changes to or from a write-ahead log only when no other connection uses the file, so
    // this thread's one has to go first.
    TRegistry::CloseThreadConnection();
    // As the earlier version kept it: a write-ahead log, its last change
    // still in the log and not in the file.
    {
        PlainDb db(path_);
        ASSERT_EQ(db.Exec("PRAGMA journal_mode=WAL"), SQLITE_OK);
        // Without this setting, closing db would move the update into the file and delete the log
        // the test needs.
        sqlite3_db_config(db.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        ASSERT_EQ(db.Exec("UPDATE vals SET data='in the log' WHERE name='Marker'"), SQLITE_OK);
    }
    ASSERT_TRUE(QFileInfo::exists(path_ + QStringLiteral("-wal")));

    // Another copy of the earlier version still has it open: nothing moves.
    {
        ChildProcess other("HoldsTheStoreUntilItsInputCloses", path_, QStringLiteral("wal"));
        ASSERT_TRUE(other.WaitForLine("locked")) << other.Output();
        QElapsedTimer t;
        t.start();
        // Leaving the log mode needs the file to itself, and the child has it open. The store
        // reports that it is busy, soon and without touching the log.
        EXPECT_FALSE(TRegistry::StoreAvailable());
        EXPECT_LT(t.elapsed(), 3000);
        EXPECT_TRUE(TRegistry::StoreProblem().contains(QStringLiteral("занято"))) << TRegistry::StoreProblem().toStdString();
        EXPECT_TRUE(QFileInfo::exists(path_ + QStringLiteral("-wal")));
        EXPECT_TRUE(QFileInfo::exists(path_ + QStringLiteral("-shm")));
        other.CloseInput();
        ASSERT_TRUE(other.Succeeded()) << other.Output();
        // The child closed as the last user but kept the log, so the change it holds can still be
        // taken in below.
        ASSERT_TRUE(QFileInfo::exists(path_ + QStringLiteral("-wal")));
    }

    // Alone with it, the store takes the log's changes in and drops the log.
    ASSERT_TRUE(TRegistry::StoreAvailable()) << TRegistry::StoreError().toStdString();
    TRegistry r;
    ASSERT_TRUE(r.OpenKeyReadOnly(Key("Application")));
    // The update existed only in the log; reading it here shows that the log was merged and not
    // just deleted.
    EXPECT_EQ(r.ReadString(QStringLiteral("Marker")), QStringLiteral("in the log"));
    EXPECT_FALSE(QFileInfo::exists(path_ + QStringLiteral("-wal")));
    EXPECT_FALSE(QFileInfo::exists(path_ + QStringLiteral("-shm")));
    QFile f(path_);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray head = f.read(20);
    // Bytes 18 and 19 of a SQLite header are the write and read format versions: 1 for a rollback
    // journal, 2 for a write-ahead log.
    EXPECT_EQ(int(head[18]), 1);
    EXPECT_EQ(int(head[19]), 1);
}

TEST_F(StoreTest, BriefLockOfAnotherConnectionIsWaitedFor)
{
    TRegistry r;
    ASSERT_TRUE(r.OpenKey(Key("FilesToOpen"), true));
    for (int round = 0; round < 3; ++round) {
        std::atomic<bool> locked{false};
        std::thread other([&] {
            PlainDb db(path_);
            if (db.Exec("BEGIN EXCLUSIVE") == SQLITE_OK) {
                locked = true;
                // Long enough for the write below to meet the lock, short enough for the store's
                // own wait to outlast it.
                std::this_thread::sleep_for(std::chrono::milliseconds(60));
                db.Exec("COMMIT");
            }
            // Set even if the lock was not taken, or the loop in the main thread would spin for
            // ever.
            locked = true;
        });
        while (!locked)
            std::this_thread::yield();
        const QString name = QStringLiteral("/f%1").arg(round);
        EXPECT_TRUE(r.WriteString(name, name));
        other.join();
    }
    // The rounds write /f0, /f1 and /f2; a write given up because of the lock would leave fewer.
    EXPECT_EQ(r.GetValueNames().size(), 3);
}

TEST_F(StoreTest, UnusableStoresAreReportedQuicklyAndLeftWhole)
{
    // A real store with some content, to cut.
    {
        TRegistry r;
        ASSERT_TRUE(r.OpenKey(Key("Application"), true));
        // 30 texts of 2000 characters come to at least 60000 bytes, well over the 8 pages of 4096
        // checked below, so the cuts at 4 and 5 pages remove real content.
        for (int i = 0; i < 30; ++i)
            r.WriteString(QStringLiteral("v%1").arg(i), QString(2000, QChar(u'a' + i % 26)));
    }
    TRegistry::CloseThreadConnection();
    QByteArray good;
    {
        QFile f(path_);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        good = f.readAll();
    }
    ASSERT_GT(good.size(), 8 * 4096);
    QByteArray random(20000, '\0');
    // Looks random but is the same in each run: the first bytes are 13 and 151.
    for (int i = 0; i < random.size(); ++i)
        random[i] = char((i * 7919 + 13) % 251);

    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;
    };
    // 60 bytes do not even hold the 100-byte header. The cut at 16384 bytes ends on a page
    // boundary, so the pages left are whole and only missing ones show the damage. The cut at
    // 21480 ends inside the sixth page.
    const Case cases[] = {
        {"random.db", random, "не является базой данных"},
        {"header-only.db", good.left(60), "поврежден"},
        {"cut-at-page.db", good.left(4 * 4096), "поврежден"},
        {"cut-mid-page.db", good.left(5 * 4096 + 1000), "поврежден"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString bad = dir_.filePath(QString::fromUtf8(c.name));
        {
            QFile f(bad);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        // Readable by others, as a file the user copied in may be: an
        // unusable store keeps its mode too.
        ASSERT_EQ(::chmod(QFile::encodeName(bad).constData(), 0644), 0);
        qputenv("ZKL_REGISTRY", bad.toLocal8Bit());
        EXPECT_FALSE(TRegistry::StoreAvailable());
        EXPECT_EQ(ModeOf(bad), mode_t(0644));
        const QString problem = TRegistry::StoreProblem();
        EXPECT_TRUE(problem.contains(bad)) << problem.toStdString();
        EXPECT_TRUE(problem.contains(QString::fromUtf8(c.reason))) << problem.toStdString();
        TRegistry r;
        EXPECT_FALSE(r.OpenKey(Key("Application"), true));
        EXPECT_EQ(r.ReadString(QStringLiteral("v1")), std::nullopt);
        EXPECT_FALSE(TRegistry::RewriteStringKey(Key("AutoSave"), {{"a", "b"}}));
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Compared as a plain condition so that a failure does not print thousands of bytes.
        EXPECT_TRUE(f.readAll() == c.bytes);
        EXPECT_FALSE(QFileInfo::exists(bad + QStringLiteral("-journal")));
    }
    qputenv("ZKL_REGISTRY", path_.toLocal8Bit());
    EXPECT_TRUE(TRegistry::StoreProblem().isEmpty()) << TRegistry::StoreProblem().toStdString();
}

TEST_F(StoreTest, StoreLockedByAnotherProcessNeverHoldsTheCallerLong)
{
    {
        TRegistry r;
        ASSERT_TRUE(r.OpenKey(Key("Application"), true));
        ASSERT_TRUE(r.WriteString(QStringLiteral("Marker"), QStringLiteral("first")));
    }
    // Makes the calls below open the store anew, against the child's lock.
    TRegistry::CloseThreadConnection();
    ChildProcess locker("HoldsTheStoreUntilItsInputCloses", path_, QStringLiteral("exclusive"));
    // Without this wait the calls below could run before the child has its lock, and would
    // succeed.
    ASSERT_TRUE(locker.WaitForLine("locked")) << locker.Output();

    // A start-up's and a shut-down's worth of values: the first call waits a
    // moment, the rest do not wait again (a hang guard, not a timing).
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(TRegistry::StoreAvailable());
    EXPECT_TRUE(TRegistry::StoreProblem().contains(QStringLiteral("занято другим процессом")))
        << TRegistry::StoreProblem().toStdString();
    TRegistry r;
    // 400 calls in all: waiting just 50 ms in each would add up to 20 seconds, so only a store
    // that remembers it was busy stays within the limit.
    for (int i = 0; i < 200; ++i) {
        EXPECT_FALSE(r.OpenKey(Key("Application"), true));
        EXPECT_EQ(r.ReadString(QStringLiteral("Marker")), std::nullopt);
    }
    EXPECT_EQ(TRegistry::TakeFirstValue(Key("FilesToOpen")), std::nullopt);
    EXPECT_LT(t.elapsed(), test::HangGuardMs(3000));
    EXPECT_TRUE(TRegistry::StoreRecentlyBusy());

    // Once the lock is gone the very next call works, without waiting out
    // anything.
    locker.CloseInput();
    // Waits until the child has ended, and its lock with it.
    ASSERT_TRUE(locker.Succeeded()) << locker.Output();
    ASSERT_TRUE(r.OpenKey(Key("Application"), true)) << TRegistry::StoreError().toStdString();
    EXPECT_EQ(r.ReadString(QStringLiteral("Marker")), QStringLiteral("first"));
    EXPECT_TRUE(r.WriteString(QStringLiteral("After"), QStringLiteral("1")));
    // A successful call clears the busy state; the threads that share a queue rely on this too.
    EXPECT_FALSE(TRegistry::StoreRecentlyBusy());
    EXPECT_TRUE(TRegistry::StoreProblem().isEmpty());
}

TEST_F(StoreTest, ReadOnlyStoreIsReadAndReported)
{
    TRegistry w;
    ASSERT_TRUE(w.OpenKey(Key("Application"), true));
    ASSERT_TRUE(w.WriteString(QStringLiteral("Marker"), QStringLiteral("kept")));
    TRegistry::CloseThreadConnection();
    const QString folder = QFileInfo(path_).absolutePath();

    struct Case {
        const char* name;
        QString chmodPath;
        mode_t mode;
        // Put back after each case: the next one needs a writable store, and a folder left at 0500
        // would keep the temporary folder from being removed.
        mode_t restore;
        const char* reason;
    };
    // In the second case the file itself stays writable, but SQLite has to create its rollback
    // journal beside it, which the folder does not allow.
    const Case cases[] = {
        {"read-only file", path_, 0400, 0600, "только для чтения"},
        {"read-only folder", folder, 0500, 0700, "папка хранилища недоступна для записи"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(::chmod(QFile::encodeName(c.chmodPath).constData(), c.mode), 0);
        // Root may write whatever the mode says, so the case cannot be set up for it. The mode is
        // restored before the skip.
        if (::access(QFile::encodeName(c.chmodPath).constData(), W_OK) == 0) {
            ::chmod(QFile::encodeName(c.chmodPath).constData(), c.restore);
            GTEST_SKIP() << "permissions do not bind this user (root)";
        }
        // An open connection would keep the rights it got when it was opened; only a new one meets
        // the changed mode.
        TRegistry::CloseThreadConnection();
        // A store that can be read counts as available; StoreProblem is what carries the news that
        // it cannot be written.
        EXPECT_TRUE(TRegistry::StoreAvailable());
        const QString problem = TRegistry::StoreProblem();
        EXPECT_TRUE(problem.contains(path_)) << problem.toStdString();
        EXPECT_TRUE(problem.contains(QString::fromUtf8(c.reason))) << problem.toStdString();
        TRegistry r;
        ASSERT_TRUE(r.OpenKeyReadOnly(Key("Application")));
        EXPECT_EQ(r.ReadString(QStringLiteral("Marker")), QStringLiteral("kept"));
        QElapsedTimer t;
        t.start();
        // The refusal is final, not a lock to wait for, so it has to come quickly.
        EXPECT_FALSE(r.WriteString(QStringLiteral("Marker"), QStringLiteral("changed")));
        EXPECT_LT(t.elapsed(), 3000);
        ::chmod(QFile::encodeName(c.chmodPath).constData(), c.restore);
        TRegistry::CloseThreadConnection();
        // Read through a new connection after the mode is back: the refused write left no trace.
        EXPECT_EQ(r.ReadString(QStringLiteral("Marker")), QStringLiteral("kept"));
    }
}
