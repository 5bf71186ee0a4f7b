#include <gtest/gtest.h>

#include "platform/MemoryTrim.h"
#include "platform/Sanitized.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace zkl {

namespace {

bool AllAre(const QByteArray& bytes, char c)
{
    return bytes.count(c) == bytes.size();
}

bool KernelGivesHugePages()
{
    QFile modes(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    if (!modes.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = modes.readAll();
    return line.contains("[always]") || line.contains("[madvise]");
}

void Note(const QByteArray& line)
{
    QFile out(qEnvironmentVariable("ZKL_TEST_STARTS_TO"));
    if (out.open(QIODevice::Append))
        out.write(line + '\n');
}

} // namespace

// A big buffer handed back in steps: emptied; a copy that still shares it
// keeps every byte (its pages are not dropped under it); the neighbours in
// the allocator and the next allocations of the same size are whole. Sizes
// below, at and above the point where the steps begin, at odd lengths.
TEST(MemoryTrimTest, ReleaseInStepsEmptiesOnlyWhatNobodyElseHolds)
{
    for (qsizetype size : {qsizetype(100), qsizetype(8 << 20) - 1, qsizetype(8 << 20), qsizetype(33 << 20) + 17}) {
        QByteArray before(4096, 'b');
        QByteArray big(size, 'x');
        QByteArray after(4096, 'a');
        QByteArray shared(size, 'y');
        QByteArray other = shared;
        ReleaseInSteps(big);
        ReleaseInSteps(shared);
        EXPECT_TRUE(big.isEmpty()) << size;
        EXPECT_TRUE(shared.isEmpty()) << size;
        EXPECT_EQ(other.size(), size);
        EXPECT_TRUE(AllAre(other, 'y')) << size;
        EXPECT_TRUE(AllAre(before, 'b') && AllAre(after, 'a')) << size;
        QByteArray again(size, 'z');
        EXPECT_TRUE(AllAre(again, 'z')) << size;

        QString text(size / 2, QChar(0x0416));
        QString copy = text;
        QString alone(size / 2 + 1, u'q');
        ReleaseInSteps(text);
        ReleaseInSteps(alone);
        EXPECT_TRUE(text.isEmpty() && alone.isEmpty()) << size;
        EXPECT_EQ(copy.count(QChar(0x0416)), size / 2) << size;
    }
}

namespace {

// The line of /proc/self/smaps that starts the mapping holding `at`, and the
// mapping's own lines up to the next one; empty when nothing maps it.
QByteArray MappingOf(const void* at)
{
    QFile maps(QStringLiteral("/proc/self/smaps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    const auto where = std::uintptr_t(at);
    QByteArray found;
    bool inside = false;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype dash = line.indexOf('-'), space = line.indexOf(' ');
        if (dash > 0 && space > dash && !line.startsWith(' ') && line.left(dash).toULongLong(nullptr, 16) != 0) {
            const auto from = std::uintptr_t(line.left(dash).toULongLong(nullptr, 16));
            const auto to = std::uintptr_t(line.mid(dash + 1, space - dash - 1).toULongLong(nullptr, 16));
            if (inside)
                break;
            inside = from <= where && where < to;
        }
        if (inside)
            found += line + '\n';
    }
    return found;
}

qlonglong HugeKb(const QByteArray& mapping)
{
    for (const QByteArray& line : mapping.split('\n'))
        if (line.startsWith("AnonHugePages:"))
            return line.mid(14).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

} // namespace

// Blocks of a megabyte and more from operator new (the editing component's
// undo copies, its text) start on a 2 MB page of their own, are written on
// whole 2 MB pages where the kernel gives them, and go back to the system
// when freed. Sizes below and above whole 2 MB pages and far from them;
// smaller blocks and vectors that grow through the bound keep every value.
TEST(MemoryTrimTest, BigBlocksStartOnPagesOfTheirOwnAndGoBackWhenFreed)
{
    MapBigBlocksApart();
    for (const std::size_t size : {std::size_t(1) << 20, std::size_t(3900000), (std::size_t(4) << 20) - 100,
                                   (std::size_t(4) << 20) + 17, std::size_t(33) << 20}) {
        char* block = new char[size];
        std::memset(block, 'x', size);
        const QByteArray mapping = MappingOf(block);
        EXPECT_FALSE(mapping.isEmpty()) << size;
#if !defined(ZKL_SANITIZED)
        EXPECT_EQ(std::uintptr_t(block) % (std::uintptr_t(2) << 20), 64u) << size;
        if (KernelGivesHugePages() && size >= (std::size_t(4) << 20))
            EXPECT_GE(HugeKb(mapping), 2048) << size << "\n" << mapping.toStdString();
#endif
        EXPECT_TRUE(block[0] == 'x' && block[size - 1] == 'x') << size;
        delete[] block;
#if !defined(ZKL_SANITIZED)
        EXPECT_TRUE(MappingOf(block).isEmpty()) << size; // unmapped, not kept
#endif
    }
    std::vector<int> grown;
    std::vector<char*> small;
    for (int i = 0; i < 3000000; ++i) {
        grown.push_back(i);
        if (i % 100000 == 0) {
            small.push_back(new char[100]);
            std::memset(small.back(), char(i / 100000), 100);
        }
    }
    bool whole = true;
    for (int i = 0; i < int(grown.size()); ++i)
        whole = whole && grown[std::size_t(i)] == i;
    EXPECT_TRUE(whole);
    for (std::size_t k = 0; k < small.size(); ++k) {
        EXPECT_EQ(small[k][99], char(k));
        delete[] small[k];
    }
}

// Run only as the child of the next test: notes each start of this process,
// asks for huge pages with the arguments it was started with, then notes the
// environment it leaves for the programs it starts, and its name.
TEST(MemoryTrimTest, ChildAsksForHugePages)
{
    if (!qEnvironmentVariableIsSet("ZKL_TEST_STARTS_TO"))
        GTEST_SKIP() << "run by AskingForHugePagesStartsOnceMoreAndLeavesTheEnvironmentAsItWas";
    Note("start " + QByteArray::number(getpid()));
    QFile cmdline(QStringLiteral("/proc/self/cmdline"));
    ASSERT_TRUE(cmdline.open(QIODevice::ReadOnly));
    QList<QByteArray> words = cmdline.readAll().split('\0');
    words.removeLast();
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    AskHugePagesForBigBlocks(argv.data());
    QFile comm(QStringLiteral("/proc/self/comm"));
    ASSERT_TRUE(comm.open(QIODevice::ReadOnly));
    Note("after " + QByteArray::number(getpid()) + " tunables="
         + (qEnvironmentVariableIsSet("GLIBC_TUNABLES") ? qgetenv("GLIBC_TUNABLES") : QByteArray("(unset)"))
         + " mark=" + (qEnvironmentVariableIsSet("ZKL_TUNABLES_WERE") || qEnvironmentVariableIsSet("ZKL_NAME_WAS") ? "set" : "unset") + " name="
         + comm.readAll().trimmed());
}

// The process starts once more, in the same process, when the user left the
// allocator's huge-page setting alone and the kernel gives such pages; the
// programs it starts then see the environment as it was given, and the
// process keeps its name (a link's own). A user's own choice of the setting
// is kept as it is; a process watched through a preloaded library, or run
// through the dynamic loader (which would take its first argument for the
// program), is not started again.
TEST(MemoryTrimTest, AskingForHugePagesStartsOnceMoreAndLeavesTheEnvironmentAsItWas)
{
    const bool huge = KernelGivesHugePages();
    enum class How { Itself, Link, Loader };
    struct Case {
        const char* tunables; // nullptr: not set
        const char* preload;  // a library preloaded, as a memory tool does
        How how;
        bool startsAgain;
    } cases[] = {
        {nullptr, nullptr, How::Itself, huge},
        {"glibc.malloc.check=0", nullptr, How::Itself, huge},
        {"glibc.malloc.hugetlb=0", nullptr, How::Itself, false},
        {"glibc.malloc.check=0:glibc.malloc.hugetlb=1", nullptr, How::Itself, false},
        {nullptr, "libc.so.6", How::Itself, false},
        {nullptr, nullptr, How::Link, huge},
        {nullptr, nullptr, How::Loader, false},
    };
    const QString program = QCoreApplication::applicationFilePath();
    const QString loader = QStringLiteral("/lib64/ld-linux-x86-64.so.2");
    for (const Case& c : cases) {
        if (c.how == How::Loader && !QFileInfo::exists(loader))
            continue;
        const QString label = (c.tunables ? QString::fromLatin1(c.tunables) : QStringLiteral("(unset)"))
                              + (c.preload ? QStringLiteral(" preloaded") : QString())
                              + (c.how == How::Link ? QStringLiteral(" through a link")
                                 : c.how == How::Loader ? QStringLiteral(" through the loader") : QString());
        QTemporaryDir dir;
        QString started = program;
        QStringList arguments{QStringLiteral("--gtest_filter=MemoryTrimTest.ChildAsksForHugePages")};
        if (c.how == How::Link) {
            started = dir.filePath(QStringLiteral("другое имя"));
            ASSERT_TRUE(QFile::link(program, started));
        } else if (c.how == How::Loader) {
            started = loader;
            arguments.prepend(program);
        }
        const QString notes = dir.filePath(QStringLiteral("notes"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZKL_TEST_STARTS_TO"), notes);
        // The first start's scratch folder is never removed (it does not end).
        env.insert(QStringLiteral("TMPDIR"), dir.path());
        env.remove(QStringLiteral("GLIBC_TUNABLES"));
        env.remove(QStringLiteral("LD_PRELOAD"));
        if (c.preload)
            env.insert(QStringLiteral("LD_PRELOAD"), QString::fromLatin1(c.preload));
        if (c.tunables)
            env.insert(QStringLiteral("GLIBC_TUNABLES"), QString::fromLatin1(c.tunables));
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(started, arguments);
        const QByteArray pid = QByteArray::number(child.processId());
        ASSERT_TRUE(child.waitForFinished(60000)) << qPrintable(label);
        EXPECT_EQ(child.exitCode(), 0) << qPrintable(label) << child.readAll().constData();
        QFile read(notes);
        ASSERT_TRUE(read.open(QIODevice::ReadOnly)) << qPrintable(label);
        QByteArray expected = "start " + pid + "\n";
        if (c.startsAgain)
            expected += "start " + pid + "\n";
        expected += "after " + pid + " tunables=" + (c.tunables ? QByteArray(c.tunables) : QByteArray("(unset)"))
                        + " mark=unset name=" + QFileInfo(started).fileName().toUtf8().left(15) + "\n";
        EXPECT_EQ(read.readAll().toStdString(), expected.toStdString()) << qPrintable(label);
    }
}

} // namespace zkl
