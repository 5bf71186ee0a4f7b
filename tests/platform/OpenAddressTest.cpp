// Outside addresses open through the launcher, run without a shell with
// the address as its one argument; a launcher that fails or is missing is
// told to the user, and a program file is never handed over.
#include <gtest/gtest.h>

#include "platform/OpenAddress.h"
#include "tests/support/TestEnv.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

using namespace zkl;

namespace {

class OpenAddressTest : public ::testing::Test {
protected:
    // The launcher set by a test outlives it, while its script is deleted with dir_; /bin/true
    // takes its place so that a later test does not start a path that is gone.
    void TearDown() override { SetAddressLauncher(QStringLiteral("/bin/true")); }

    // A launcher that writes its arguments, one a line, and exits with `code`.
    QString Launcher(int code)
    {
        const QString path = dir_.filePath(QStringLiteral("launcher-%1").arg(code));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // QString::arg fills only a % followed by a digit, so printf's %s survives. The quoted
        // "$@" keeps an argument with spaces on one line.
        f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\nexit %2\n")
                    .arg(ArgsFile())
                    .arg(code)
                    .toUtf8());
        // Closed before use: the text is flushed, and Linux does not run a file still open for
        // writing.
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }
    QString ArgsFile() const { return dir_.filePath(QStringLiteral("args.txt")); }
    // A launcher that has not run gives an empty list. Skipping empty parts drops the piece after
    // the last line break, so one argument gives a list of one.
    QStringList Args() const
    {
        QFile f(ArgsFile());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir dir_;
};

} // namespace

TEST_F(OpenAddressTest, ALauncherThatFailsIsToldToTheUser)
{
    struct Case {
        int code;
        const char* told; // empty: nothing told
    };
    const Case cases[] = {
        {0, ""},
        {3, "в системе нет программы для этого адреса."},
        {4, "программа для этого адреса завершилась с ошибкой."},
    };
    // A shell would split this at the space, cut it at & and expand $(id).
    const QUrl url(QStringLiteral("https://example.org/a b?x=1&y=$(id)"));
    for (const auto& c : cases) {
        // Otherwise the file left by the case before would end the wait below at once.
        QFile::remove(ArgsFile());
        zkl::test::MessageRecorder boxes;
        SetAddressLauncher(Launcher(c.code));
        // True even for codes 3 and 4: the launcher did start, and its exit code arrives later, as
        // a message.
        EXPECT_TRUE(OpenAddress(url));
        ASSERT_TRUE(zkl::test::WaitFor([&] { return QFile::exists(ArgsFile()); }, 20000)) << c.code;
        // The address arrives whole, as one argument, never through a shell.
        if (*c.told) {
            ASSERT_TRUE(zkl::test::WaitFor([&] { return !boxes.shown().empty(); }, 20000)) << c.code;
            EXPECT_EQ(boxes.shown()[0].kind, MsgKind::Warning);
            EXPECT_TRUE(boxes.shown()[0].text.startsWith(QStringLiteral("Не удалось открыть \"https://example.org/")));
            EXPECT_TRUE(boxes.shown()[0].text.endsWith(QString::fromUtf8(c.told))) << boxes.shown()[0].text.toStdString();
        } else {
            zkl::test::WaitFor([] { return false; }, 500); // the launcher's end is seen
            EXPECT_TRUE(boxes.shown().empty());
        }
        EXPECT_EQ(Args(), QStringList{url.toString(QUrl::FullyEncoded)});
    }
}

TEST_F(OpenAddressTest, NothingIsStartedForAProgramFileOrANonAddress)
{
    // This launcher would leave its arguments file, so the file's absence at the end shows that
    // nothing was started.
    SetAddressLauncher(Launcher(0));
    const QString program = dir_.filePath(QStringLiteral("tool"));
    {
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // An executable script, a Windows program name whose file is not created here, and a text a
    // launcher could take for an option.
    const QUrl refused[] = {QUrl::fromLocalFile(program), QUrl::fromLocalFile(dir_.filePath(QStringLiteral("setup.exe"))),
                            QUrl(QStringLiteral("--help"))};
    for (const QUrl& url : refused) {
        zkl::test::MessageRecorder boxes;
        EXPECT_FALSE(OpenAddress(url)) << url.toString().toStdString();
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_TRUE(boxes.shown()[0].text.startsWith(QStringLiteral("Не удалось открыть")));
    }
    zkl::test::WaitFor([] { return false; }, 300);
    EXPECT_FALSE(QFile::exists(ArgsFile()));

    // No launcher at all: told at once.
    SetAddressLauncher(dir_.filePath(QStringLiteral("no-such-launcher")));
    zkl::test::MessageRecorder boxes;
    // False here, unlike with a launcher that starts and then exits with 3, though the user reads
    // the same reason.
    EXPECT_FALSE(OpenAddress(QUrl(QStringLiteral("mailto:author@example.org"))));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text,
              QStringLiteral("Не удалось открыть \"mailto:author@example.org\":\n\rв системе нет программы для этого адреса."));
}
