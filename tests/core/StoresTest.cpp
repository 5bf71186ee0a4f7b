/*
 * Checks the template list and the ten user buffers as they are kept in the registry, on a store
 * in a temporary directory that the fixture selects through ZKL_REGISTRY. Values are written by
 * the store functions and read back both through them and directly from the key, and reading alone
 * must create no key. The last test needs no store: it checks which key presses count as user
 * buffer keys.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/Stores.h"
#include "platform/Registry.h"

using namespace zkl;

namespace {
class StoresTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = qgetenv("ZKL_REGISTRY");
        qputenv("ZKL_REGISTRY", dir_.filePath(QStringLiteral("registry.db")).toLocal8Bit());
    }
    void TearDown() override
    {
        TRegistry::CloseThreadConnection();
        qputenv("ZKL_REGISTRY", saved_);
    }
    QTemporaryDir dir_;
    QByteArray saved_;
};
} // namespace

TEST_F(StoresTest, TemplatesReadWithoutCreatingAndKeepOneEntryPerTitle)
{
    // A name left in the list shows that it is cleared even when there is no key to read.
    QStringList names{"stale"};
    ListTemplateNames(&names);
    EXPECT_TRUE(names.isEmpty());
    EXPECT_EQ(TemplateFileByName(QStringLiteral("HTML")), QString());
    EXPECT_FALSE(TRegistry().KeyExists(ZklKey()));
    // A null list is allowed and the call simply returns.
    ListTemplateNames(nullptr);

    SaveTemplate(QStringLiteral("HTML полный"), QStringLiteral("/d/template_html_full.html"));
    SaveTemplate(QStringLiteral("HTML простой"), QStringLiteral("/d/template_html_simple.html"));
    // Saving a known title again replaces its file and keeps its place in the list.
    SaveTemplate(QStringLiteral("HTML полный"), QStringLiteral("/d/other.html"));
    ListTemplateNames(&names);
    EXPECT_EQ(names, (QStringList{"HTML полный", "HTML простой"}));
    EXPECT_EQ(TemplateFileByName(QStringLiteral("HTML полный")), QStringLiteral("/d/other.html"));
    EXPECT_EQ(TemplateFileByName(QStringLiteral("нет такого")), QString());
}

TEST_F(StoresTest, UserBufferSlots)
{
    EXPECT_EQ(ReadUserBuffer(48), QString());
    EXPECT_FALSE(TRegistry().KeyExists(ZklSubKey(QStringLiteral("UserBuffer"))));

    // A NUL, a CR LF and a Cyrillic letter in one text: none may cut or change it.
    const QString binary = QStringLiteral("a") + QChar(0) + QStringLiteral("b\r\nв");
    // A slot is given as the character code of its digit, 48 to 57, and stored under that digit:
    // 57 goes to "9". The codes just outside, 47 and 58, write nothing.
    WriteUserBuffer(48, QStringLiteral("ноль"));
    WriteUserBuffer(57, binary);
    WriteUserBuffer(50, QString());
    WriteUserBuffer(47, QStringLiteral("x"));
    WriteUserBuffer(58, QStringLiteral("x"));

    TRegistry r;
    ASSERT_TRUE(r.OpenKeyReadOnly(ZklSubKey(QStringLiteral("UserBuffer"))));
    // The names come in the order of writing, not sorted.
    EXPECT_EQ(r.GetValueNames(), (QStringList{"0", "9", "2"}));
    EXPECT_EQ(r.ReadString(QStringLiteral("2")), QString()); // an empty value exists
    EXPECT_EQ(ReadUserBuffer(48), QStringLiteral("ноль"));
    EXPECT_EQ(ReadUserBuffer(57), binary);
    EXPECT_EQ(ReadUserBuffer(50), QString());
    // A slot never written reads the same as slot 50, written empty; only the key's value names
    // tell them apart.
    EXPECT_EQ(ReadUserBuffer(49), QString());
    EXPECT_EQ(ReadUserBuffer(58), QString());
}

TEST(UserBufferKeys, MainKeyboardDigitsOnly)
{
    EXPECT_TRUE(IsUserBufferKey(Qt::Key_0, Qt::ControlModifier | Qt::AltModifier));
    EXPECT_TRUE(IsUserBufferKey(Qt::Key_9, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
    // The keypad modifier rules out a digit even with Ctrl held. Slash has code 47, the one just
    // before 0.
    EXPECT_FALSE(IsUserBufferKey(Qt::Key_5, Qt::ControlModifier | Qt::KeypadModifier));
    EXPECT_FALSE(IsUserBufferKey(Qt::Key_A, Qt::ControlModifier));
    EXPECT_FALSE(IsUserBufferKey(Qt::Key_Slash, Qt::NoModifier));
}
