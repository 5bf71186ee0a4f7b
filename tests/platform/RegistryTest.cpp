#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "platform/Registry.h"

using namespace zkl;

namespace {

// Points the store at a fresh file for one test and back afterwards.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        saved_ = qgetenv("ZKL_REGISTRY");
        path_ = dir_.filePath(QStringLiteral("store/registry.db"));
        qputenv("ZKL_REGISTRY", path_.toLocal8Bit());
        ASSERT_TRUE(TRegistry::StoreAvailable()) << TRegistry::StoreError().toStdString();
    }
    void TearDown() override
    {
        TRegistry::CloseThreadConnection();
        qputenv("ZKL_REGISTRY", saved_);
    }
    QTemporaryDir dir_;
    QByteArray saved_;
    QString path_;
};

QString Key(const char* sub) { return ZklSubKey(QString::fromUtf8(sub)); }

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
    TRegistry::CloseThreadConnection();
    TRegistry r;
    ASSERT_TRUE(r.OpenKeyReadOnly(Key("Application")));
    EXPECT_EQ(r.GetValueNames(), (QStringList{"c", "a", "b"}));
    EXPECT_EQ(r.ReadString(QStringLiteral("c")), QStringLiteral("4"));
    EXPECT_EQ(r.ReadInteger(QStringLiteral("b")), 3);
}

TEST_F(StoreTest, NamesCompareCaseInsensitivelyCyrillicIncluded)
{
    TRegistry w;
    ASSERT_TRUE(w.OpenKey(Key("Шаблоны"), true));
    ASSERT_TRUE(w.WriteString(QStringLiteral("Страница ЁЖ"), QStringLiteral("x")));

    TRegistry r;
    EXPECT_TRUE(r.KeyExists(QStringLiteral("\\SOFTWARE\\orlund\\zkl\\шАБЛОНЫ")));
    ASSERT_TRUE(r.OpenKeyReadOnly(QStringLiteral("\\software\\ORLUND\\Zkl\\ШАБЛОНЫ")));
    EXPECT_EQ(r.ReadString(QStringLiteral("страница ёж")), QStringLiteral("x"));
    EXPECT_TRUE(r.ValueExists(QStringLiteral("СТРАНИЦА ЁЖ")));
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
        bool exact;
    };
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
        EXPECT_EQ(r.GetValueNames().size(), c.exact ? 2 : 1);
        EXPECT_EQ(r.ReadString(QStringLiteral("/site/Page.htm")),
                  c.exact ? QStringLiteral("1") : QStringLiteral("2"));
        r.DeleteKey(Key(c.key));
    }
}

TEST_F(StoreTest, ValueNamesHoldAnyCharacter)
{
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
    EXPECT_EQ(r.ReadInteger(QStringLiteral("FontSize")), std::nullopt);
    EXPECT_EQ(r.ReadBool(QStringLiteral("FontSize")), std::nullopt);
    EXPECT_EQ(r.ReadBinary(QStringLiteral("FontSize")), std::nullopt);
    EXPECT_EQ(r.ReadString(QStringLiteral("FontSize")), QStringLiteral("14"));
    EXPECT_EQ(r.GetDataType(QStringLiteral("FontSize")), RegDataType::String);

    ASSERT_TRUE(r.WriteInteger(QStringLiteral("Indent"), -7));
    EXPECT_EQ(r.ReadString(QStringLiteral("Indent")), std::nullopt);
    EXPECT_EQ(r.ReadInteger(QStringLiteral("Indent")), -7);
    EXPECT_EQ(r.ReadBool(QStringLiteral("Indent")), true);
    EXPECT_EQ(r.GetDataType(QStringLiteral("Indent")), RegDataType::Integer);
    EXPECT_EQ(r.GetDataType(QStringLiteral("Missing")), RegDataType::None);

    // Writing another type replaces the value.
    ASSERT_TRUE(r.WriteBool(QStringLiteral("FontSize"), false));
    EXPECT_EQ(r.ReadBool(QStringLiteral("FontSize")), false);
    EXPECT_EQ(r.ReadString(QStringLiteral("FontSize")), std::nullopt);
}

TEST_F(StoreTest, TextsAndBinariesAreByteExact)
{
    const QString text = QStringLiteral("a") + QChar(0) + QStringLiteral("б\r\n") + QChar(0xD800);
    QByteArray blob("\0\x01\xff\0", 4);
    TRegistry r;
    ASSERT_TRUE(r.OpenKey(Key("UserBuffer"), true));
    ASSERT_TRUE(r.WriteString(QStringLiteral("0"), text));
    ASSERT_TRUE(r.WriteString(QStringLiteral("1"), QString()));
    ASSERT_TRUE(r.WriteBinary(QStringLiteral("2"), blob));
    ASSERT_TRUE(r.WriteBinary(QStringLiteral("3"), QByteArray()));
    TRegistry::CloseThreadConnection();
    EXPECT_EQ(r.ReadString(QStringLiteral("0")), text);
    EXPECT_EQ(r.ReadString(QStringLiteral("1")), QString());
    EXPECT_EQ(r.ReadBinary(QStringLiteral("2")), blob);
    EXPECT_EQ(r.ReadBinary(QStringLiteral("3")), QByteArray());
}

TEST_F(StoreTest, ReadsNeverCreateKeys)
{
    TRegistry r;
    EXPECT_FALSE(r.KeyExists(ZklKey()));
    EXPECT_FALSE(r.OpenKey(Key("AutoSave"), false));
    EXPECT_FALSE(r.OpenKeyReadOnly(Key("AutoSave")));
    EXPECT_EQ(r.ReadString(QStringLiteral("x")), std::nullopt); // nothing open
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
    ASSERT_TRUE(r.OpenKey(Key("Layout\\Bar1\\Dock"), true));
    ASSERT_TRUE(r.WriteInteger(QStringLiteral("v"), 1));
    ASSERT_TRUE(r.OpenKey(Key("Layout_first"), true));
    ASSERT_TRUE(r.WriteInteger(QStringLiteral("v"), 2));
    ASSERT_TRUE(r.OpenKey(Key("LayoutX"), true));

    EXPECT_TRUE(r.DeleteKey(Key("layout")));
    EXPECT_FALSE(r.KeyExists(Key("Layout")));
    EXPECT_FALSE(r.KeyExists(Key("Layout\\Bar1\\Dock")));
    EXPECT_TRUE(r.KeyExists(Key("Layout_first")));
    EXPECT_TRUE(r.KeyExists(Key("LayoutX")));
    EXPECT_FALSE(r.DeleteKey(Key("Layout")));

    // The same names again start empty.
    ASSERT_TRUE(r.OpenKey(Key("Layout\\Bar1\\Dock"), true));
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
    EXPECT_FALSE(a.WriteInteger(QStringLiteral("State"), 1));
    EXPECT_EQ(a.ReadInteger(QStringLiteral("State")), std::nullopt);
    EXPECT_FALSE(b.KeyExists(Key("MainForm")));
}

TEST_F(StoreTest, RelativeKeyPaths)
{
    TRegistry r;
    ASSERT_TRUE(r.OpenKey(ZklKey(), true));
    ASSERT_TRUE(r.OpenKey(QStringLiteral("Sub\\Deeper"), true));
    EXPECT_EQ(r.CurrentPath(), ZklKey() + QStringLiteral("\\Sub\\Deeper"));
    r.CloseKey();
    EXPECT_TRUE(r.KeyExists(Key("Sub\\Deeper")));
    TRegistry classes(RegRoot::ClassesRoot);
    EXPECT_FALSE(classes.KeyExists(Key("Sub")));
}

TEST_F(StoreTest, RewriteStringKeyReplacesTheWholeList)
{
    TRegistry r;
    ASSERT_TRUE(r.OpenKey(Key("ReplaceAddrsList\\Stale"), true));
    ASSERT_TRUE(r.OpenKey(Key("ReplaceAddrsList"), true));
    ASSERT_TRUE(r.WriteString(QStringLiteral("/old/"), QStringLiteral("x")));

    ASSERT_TRUE(TRegistry::RewriteStringKey(
        Key("ReplaceAddrsList"),
        {{"/b/", "1"}, {"/a/", "2"}, {"/b/", "3"}, {"/A/", "4"}}));
    EXPECT_EQ(r.GetValueNames(), (QStringList{"/b/", "/a/", "/A/"}));
    EXPECT_EQ(r.ReadString(QStringLiteral("/b/")), QStringLiteral("3"));
    EXPECT_EQ(r.GetKeyNames(), QStringList());

    ASSERT_TRUE(TRegistry::RewriteStringKey(Key("ReplaceAddrsList"), {}));
    EXPECT_TRUE(r.KeyExists(Key("ReplaceAddrsList")));
    EXPECT_TRUE(r.GetValueNames().isEmpty());
}

TEST_F(StoreTest, TakeFirstValueTakesInOrder)
{
    EXPECT_EQ(TRegistry::TakeFirstValue(Key("FilesToOpen")), std::nullopt);
    TRegistry r;
    ASSERT_TRUE(r.OpenKey(Key("FilesToOpen"), true));
    EXPECT_EQ(TRegistry::TakeFirstValue(Key("FilesToOpen")), std::nullopt);
    ASSERT_TRUE(r.WriteString(QStringLiteral("/x/one two"), QStringLiteral("/x/one two")));
    ASSERT_TRUE(r.WriteString(QStringLiteral("/x/b"), QStringLiteral("/x/b")));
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
    std::vector<std::vector<int>> taken(4);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (auto& mine : taken) {
        threads.emplace_back([&mine, &failures] {
            // Each thread has its own connection, as a second process would.
            for (;;) {
                TRegistry probe;
                auto v = TRegistry::TakeFirstValue(Key("FilesToOpen"));
                if (!v) {
                    if (probe.OpenKeyReadOnly(Key("FilesToOpen")) && !probe.GetValueNames().isEmpty())
                        failures++;
                    else
                        break;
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
    ASSERT_EQ(all.size(), size_t(kValues));
    for (int i = 0; i < kValues; ++i)
        EXPECT_EQ(all[i], i);
    EXPECT_EQ(failures.load(), 0);
}

// Run by the test below as a second process.
TEST(StoreChild, WritesWhenAsked)
{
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
    ASSERT_TRUE(r.WriteString(QStringLiteral("/from/parent"), QStringLiteral("parent")));

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZKL_STORE_CHILD"), QStringLiteral("/from/child"));
    env.insert(QStringLiteral("ZKL_REGISTRY"), path_);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=StoreChild.WritesWhenAsked")});
    ASSERT_TRUE(child.waitForFinished(30000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();

    // The parent's connection stays open and still sees the child's write.
    EXPECT_EQ(r.GetValueNames(), (QStringList{"/from/parent", "/from/child"}));
    EXPECT_EQ(r.ReadString(QStringLiteral("/from/child")), QStringLiteral("child"));
}

TEST_F(StoreTest, StoreFilesArePrivate)
{
    TRegistry r;
    ASSERT_TRUE(r.OpenKey(Key("RecentFiles"), true));
    ASSERT_TRUE(r.WriteString(QStringLiteral("/secret/path"), QStringLiteral("/secret/path")));
    EXPECT_EQ(ModeOf(QFileInfo(path_).absolutePath()), mode_t(0700));
    EXPECT_EQ(ModeOf(path_), mode_t(0600));
    EXPECT_EQ(ModeOf(path_ + QStringLiteral("-wal")), mode_t(0600));
    EXPECT_EQ(ModeOf(path_ + QStringLiteral("-shm")), mode_t(0600));
}

TEST_F(StoreTest, FileThatIsNoStoreGivesAnErrorAndStaysWhole)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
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
        qputenv("ZKL_REGISTRY", bad.toLocal8Bit());
        EXPECT_FALSE(TRegistry::StoreAvailable());
        EXPECT_TRUE(TRegistry::StoreError().contains(bad)) << TRegistry::StoreError().toStdString();
        EXPECT_TRUE(TRegistry::StoreError().contains(QStringLiteral("не является базой данных")));

        TRegistry r;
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
    EXPECT_TRUE(TRegistry::StoreAvailable());
    EXPECT_TRUE(TRegistry::StoreError().isEmpty());
}

TEST_F(StoreTest, ForeignDatabaseIsNotTakenOver)
{
    QString other = dir_.filePath(QStringLiteral("other.db"));
    sqlite3* db = nullptr;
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
