// The shell entries in the store's classes and machine roots, and the
// association dialog as a user drives it.
#include <gtest/gtest.h>

#include "app/install/ShellIntegration.h"
#include "platform/Registry.h"
#include "tests/support/TestEnv.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QIcon>
#include <QLabel>
#include <QTest>
#include <QToolButton>

namespace zkl {
namespace {

// Checks how file types, the open-with entry and the browser button are registered, by calling the
// functions directly and by clicking through TfmFilesAssociate. The fixture clears a chosen set of
// keys before each test and fixes the program path, so expected commands can be written out
// literally. Function results are then read back from the registry store. Dialog tests click,
// check the store at once, and build a second dialog to see what was really kept. Both the store
// and the program path outlive a single test, so a test touching new keys has to consider what it
// leaves behind.
#define S QStringLiteral

class ShellEntries : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Commands and icon entries are built from this path, so it is set before any test body
        // can associate something.
        SetShellExecutable(S("/opt/zelkora/zelkora"));
        for (const QString& k : {S("\\.php"), S("\\phpfile"), S("\\.htm"), S("\\htmlfile"), S("\\.abc"),
                                 S("\\abcfile"), S("\\.css"), S("\\cssfile"), S("\\*")})
            TRegistry(RegRoot::ClassesRoot).DeleteKey(k);
        // UserExts() has to start empty, since tests compare the whole list and not just one
        // entry.
        TRegistry().DeleteKey(ZklSubKey(S("NewExts")));
        TRegistry(RegRoot::LocalMachine).DeleteKey(S("\\Software"));
        // A fresh store names no class for ".htm": one is seeded, as the
        // system would have it.
        Write(S("\\.htm"), S("htmlfile"));
        Write(S("\\htmlfile"), S("HTML Document"));
    }
    // The program path is held outside the fixture object, so destroying the fixture would not
    // undo what SetUp set.
    void TearDown() override { SetShellExecutable(QString()); }
    static void Write(const QString& key, const QString& value)
    {
        TRegistry r(RegRoot::ClassesRoot);
        // A fatal assertion in a helper leaves only the helper: the calling test runs on, already
        // marked as failed.
        ASSERT_TRUE(r.OpenKey(key, true));
        r.WriteString(QString(), value);
    }
    // Tells a missing key from an empty default value: nullopt means the key could not be opened,
    // while an empty text means it exists. Opening without the create flag keeps the check from
    // making the key it looks for.
    static std::optional<QString> Default(const QString& key)
    {
        TRegistry r(RegRoot::ClassesRoot);
        if (!r.OpenKey(key, false))
            return std::nullopt;
        return r.ReadString(QString());
    }
};

TEST_F(ShellEntries, AssociatingPhpWritesTheWholeClassAndNoUserExt)
{
    const QString cmd = S("\"/opt/zelkora/zelkora\" %1");
    EXPECT_EQ(ShellCommandText(), cmd);
    EXPECT_FALSE(IsExtAssociated(S("php")));
    AssociateExt(S("php"));
    EXPECT_EQ(Default(S("\\.php")), S("phpfile"));
    EXPECT_EQ(Default(S("\\phpfile")), S("Документ PHP"));
    EXPECT_EQ(Default(S("\\phpfile\\shell\\open\\command")), cmd);
    EXPECT_EQ(Default(S("\\phpfile\\shell\\open")), S("Открыть"));
    EXPECT_EQ(Default(S("\\phpfile\\shell\\edit\\command")), cmd);
    EXPECT_EQ(Default(S("\\phpfile\\shell\\edit")), S("Изменить"));
    EXPECT_EQ(Default(S("\\phpfile\\DefaultIcon")), S("\"/opt/zelkora/zelkora\",0"));
    TRegistry r(RegRoot::ClassesRoot);
    // Opened without creating, so this assertion itself proves that the association wrote the
    // ShellNew key.
    ASSERT_TRUE(r.OpenKey(S("\\.php\\ShellNew"), false));
    EXPECT_EQ(r.ReadString(S("NullFile")), QString());
    EXPECT_TRUE(UserExts().isEmpty());
    EXPECT_TRUE(IsExtAssociated(S("php")));

    // Removing php empties the extension's class; the class stays.
    UnassociateExt(S("php"));
    EXPECT_EQ(Default(S("\\.php")), QString());
    EXPECT_EQ(Default(S("\\phpfile\\shell\\open\\command")), cmd);
    EXPECT_FALSE(IsExtAssociated(S("php")));
}

TEST_F(ShellEntries, HtmGetsOnlyTheEditVerbAndAUserExtIsStored)
{
    AssociateExt(S("htm"));
    EXPECT_EQ(Default(S("\\htmlfile\\shell\\edit\\command")), ShellCommandText());
    // Comparing with nullopt demands that the open command key does not exist at all; an empty
    // command would fail here.
    EXPECT_EQ(Default(S("\\htmlfile\\shell\\open\\command")), std::nullopt);
    EXPECT_TRUE(IsExtAssociated(S("htm")));
    UnassociateExt(S("htm"));
    // Only the edit verb goes. The class belongs to the system, as seeded in SetUp, so it has to
    // survive the removal.
    EXPECT_FALSE(TRegistry(RegRoot::ClassesRoot).KeyExists(S("\\htmlfile\\shell\\edit")));
    EXPECT_TRUE(TRegistry(RegRoot::ClassesRoot).KeyExists(S("\\htmlfile")));

    // Unlike php and htm, abc is no built-in type, so it is also recorded in the user's own list
    // and must leave it again on removal.
    AssociateExt(S("abc"));
    EXPECT_EQ(UserExts(), QStringList{S("abc")});
    EXPECT_TRUE(IsExtAssociated(S("abc")));
    UnassociateExt(S("abc"));
    EXPECT_TRUE(UserExts().isEmpty());
}

TEST_F(ShellEntries, AnotherCopyIsTakenOverByItsExactProgramNameOnly)
{
    struct Case {
        QString command;
        bool associated;
    };
    const Case cases[] = {
        {S("\"/opt/zelkora/zelkora\" %1"), true},
        {S("\"/home/me/old/zelkora\" %1"), true},      // rewritten for this copy
        {S("/opt/zelkora-tools/view %1"), false},      // only contains the name
        {S("\"/opt/zelkora-tools/view\" %1"), false},
        {S("\"/usr/bin/zelkora2\" %1"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command.toStdString());
        // Written anew in each round, because the round before may have had its command rewritten.
        Write(S("\\.css"), S("cssfile"));
        Write(S("\\cssfile\\shell\\open\\command"), c.command);
        // The query also writes: a command whose program file is named exactly zelkora is
        // redirected to this copy. "/home/me/old/zelkora" gives true and the store then holds
        // "/opt/zelkora/zelkora", while /opt/zelkora-tools/view gives false and stays untouched.
        // The stored command must therefore be read after this call.
        EXPECT_EQ(IsExtAssociated(S("css")), c.associated);
        EXPECT_EQ(Default(S("\\cssfile\\shell\\open\\command")), c.associated ? ShellCommandText() : c.command);
    }
}

TEST_F(ShellEntries, NewExtensionTextIsNormalisedOrRefused)
{
    // Outer blanks are trimmed, letters lowered and one leading dot dropped, so " ABC " becomes
    // abc and .php becomes php. In ..php a dot remains after that, so it is refused, as are a
    // backslash and an inner space.
    const std::pair<const char*, const char*> cases[] = {
        {" ABC ", "abc"}, {"my_x", "my_x"}, {"a-b", "a-b"}, {".php", "php"}, {"..php", ""}, {"a\\b", ""}, {"a b", ""}, {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(NormalizeNewExt(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST_F(ShellEntries, OpenWithAndTheButtonEntriesAreWrittenAndRemoved)
{
    EXPECT_FALSE(IsOpenWithRegistered());
    RegisterOpenWith();
    EXPECT_TRUE(IsOpenWithRegistered());
    UnregisterOpenWith();
    EXPECT_FALSE(IsOpenWithRegistered());
    EXPECT_FALSE(IeButtonRegistered());
    RegisterIeButton();
    EXPECT_TRUE(IeButtonRegistered());
    RemoveIeButton();
    EXPECT_FALSE(IeButtonRegistered());
}

TEST_F(ShellEntries, DialogListsMovesAndAddsAsTheUserDoes)
{
    // Both entries are made before the dialog is built, since its lists and boxes are expected to
    // show the store's state from the start.
    AssociateExt(S("abc"));
    RegisterOpenWith();
    {
        TfmFilesAssociate d;
        EXPECT_EQ(d.windowTitle(), S("Ассоциировать файлы"));
        EXPECT_EQ(d.btClose->text(), S("&OK"));
        EXPECT_TRUE(d.cbAnyFile->isChecked());
        EXPECT_FALSE(d.cbIEBtn->isChecked());
        ASSERT_EQ(d.lbRegistered->count(), 1);
        EXPECT_EQ(d.lbRegistered->item(0)->text(), S("abc"));
        EXPECT_EQ(d.lbAvailable->count(), 35);
        // Each entry shows its picture: a supported type, a registered one.
        const QString theme = QIcon::themeName();
        const QStringList paths = QIcon::themeSearchPaths();
        QIcon::setThemeSearchPaths(paths + QStringList{S("/usr/share/icons")});
        // The icon theme is global to the process, so the old name and search paths are put back
        // below. The checks in between are non-fatal, so a failure cannot skip that.
        QIcon::setThemeName(S("breeze"));
        {
            // A second dialog is built under the new theme; the outer one was filled before the
            // switch.
            TfmFilesAssociate pictured;
            const qint64 available = pictured.lbAvailable->item(0)->icon().cacheKey();
            EXPECT_FALSE(pictured.lbAvailable->item(0)->icon().isNull());
            EXPECT_FALSE(pictured.lbRegistered->item(0)->icon().isNull());
            EXPECT_NE(pictured.lbRegistered->item(0)->icon().cacheKey(), available);
        }
        QIcon::setThemeName(theme);
        QIcon::setThemeSearchPaths(paths);

        d.show();
        // first() needs a non-empty result; php is available because SetUp removed its
        // association.
        d.lbAvailable->findItems(S("php"), Qt::MatchExactly).first()->setSelected(true);
        QTest::mouseClick(d.sbReg, Qt::LeftButton);
        EXPECT_TRUE(IsExtAssociated(S("php")));
        EXPECT_EQ(d.lbAvailable->count(), 34);

        // Text that is no extension is refused with the reason.
        for (const char* bad : {"a\\b", "a.b"}) {
            d.edAdd->setText(QString::fromUtf8(bad));
            // A new recorder for each text keeps the count at one per click.
            test::MessageRecorder refused;
            QTest::mouseClick(d.sbAdd, Qt::LeftButton);
            ASSERT_EQ(refused.shown().size(), 1u) << bad;
            EXPECT_TRUE(refused.shown()[0].text.startsWith(S("Расширение записывается без точки"))) << bad;
        }
        // The dialog says what does not reach this desktop.
        EXPECT_TRUE(d.findChild<QLabel*>(S("lbExtsNote"))->text().contains(S("файловый менеджер его не читает")));
        EXPECT_FALSE(d.findChild<QLabel*>(S("lbMenuNote"))->text().isEmpty());

        // Normalised to abc, which is already registered: the duplicate check has to work on the
        // normalised text, not on what was typed.
        d.edAdd->setText(S(" ABC "));
        test::MessageRecorder rec;
        QTest::mouseClick(d.sbAdd, Qt::LeftButton);
        ASSERT_EQ(rec.shown().size(), 1u);
        EXPECT_EQ(rec.shown()[0].text, S("Такое расширение уже зарегистрировано!"));

        // Without this, php could still be selected from its move and be unregistered along with
        // abc, failing the last check of this test.
        d.lbRegistered->clearSelection();
        d.lbRegistered->item(0)->setSelected(true); // abc
        QTest::mouseClick(d.sbUnReg, Qt::LeftButton);
        // The open dialog still offers abc after its removal, though the store no longer knows it;
        // the next dialog, built from the store, does not list it.
        EXPECT_EQ(d.lbAvailable->findItems(S("abc"), Qt::MatchExactly).size(), 1);
        EXPECT_TRUE(UserExts().isEmpty());

        // The caption toggles the box once, and its handler removes the entry.
        QTest::mouseClick(d.cbAnyFile, Qt::LeftButton, {}, QPoint(60, d.cbAnyFile->height() / 2));
        EXPECT_FALSE(d.cbAnyFile->isChecked());
        EXPECT_FALSE(IsOpenWithRegistered());

        test::MessageRecorder warn;
        QTest::mouseClick(d.btPutToFileProps, Qt::LeftButton);
        ASSERT_EQ(warn.shown().size(), 1u);
        EXPECT_EQ(warn.shown()[0].text, S("Возможность не поддерживается данной операционной системой!"));
    }
    TfmFilesAssociate again;
    EXPECT_TRUE(again.lbAvailable->findItems(S("abc"), Qt::MatchExactly).isEmpty());
    EXPECT_EQ(again.lbRegistered->findItems(S("php"), Qt::MatchExactly).size(), 1);
}

// Without the right to write the machine root (a user without administrator
// rights) the button box stays checked, nothing is written and nothing is
// said; the next opening shows it unchecked again.
TEST_F(ShellEntries, ButtonBoxOnAReadOnlyMachineRootStaysCheckedAndWritesNothing)
{
    // The switch is static and would outlast the test, so a destructor resets it even when an
    // assertion returns early. SetUp has already cleared the machine root while it was writable.
    struct ReadOnlyMachine {
        ReadOnlyMachine() { TRegistry::SetRootReadOnly(RegRoot::LocalMachine, true); }
        ~ReadOnlyMachine() { TRegistry::SetRootReadOnly(RegRoot::LocalMachine, false); }
    } readOnly;
    test::MessageRecorder rec;
    {
        TfmFilesAssociate d;
        d.show();
        ASSERT_FALSE(d.cbIEBtn->isChecked());
        QTest::mouseClick(d.cbIEBtn, Qt::LeftButton, {}, QPoint(60, d.cbIEBtn->height() / 2));
        EXPECT_TRUE(d.cbIEBtn->isChecked());
        EXPECT_FALSE(IeButtonRegistered());
        // Not even a parent key may be left behind by the failed write.
        EXPECT_FALSE(TRegistry(RegRoot::LocalMachine).KeyExists(S("\\Software")));
        // Unchecking tries a removal, which fails as quietly.
        QTest::mouseClick(d.cbIEBtn, Qt::LeftButton, {}, QPoint(60, d.cbIEBtn->height() / 2));
        EXPECT_FALSE(d.cbIEBtn->isChecked());
    }
    EXPECT_TRUE(rec.shown().empty());
    TfmFilesAssociate again;
    EXPECT_FALSE(again.cbIEBtn->isChecked());
    // The same switch keeps a button written before it went read-only.
    TRegistry::SetRootReadOnly(RegRoot::LocalMachine, false);
    RegisterIeButton();
    // Protected again only after the button is written, so the removal below meets an existing
    // entry it cannot delete.
    TRegistry::SetRootReadOnly(RegRoot::LocalMachine, true);
    RemoveIeButton();
    EXPECT_TRUE(IeButtonRegistered());
    // The root must be writable for the final removal to take effect; the guard's later reset then
    // changes nothing.
    TRegistry::SetRootReadOnly(RegRoot::LocalMachine, false);
    RemoveIeButton();
}

// An extension the user moved over stays chosen at the next opening, the
// types that only get the edit command in a fresh store too.
TEST_F(ShellEntries, ChosenExtensionsComeBackChosenInAFreshStore)
{
    {
        TfmFilesAssociate d;
        d.show();
        for (const char* e : {"html", "xml", "php"})
            d.lbAvailable->findItems(QString::fromUtf8(e), Qt::MatchExactly).first()->setSelected(true);
        // One click has to move all three selected entries together.
        QTest::mouseClick(d.sbReg, Qt::LeftButton);
    }
    // Built after the first dialog is gone, so the choice can only come from the store.
    TfmFilesAssociate again;
    for (const char* e : {"html", "xml", "php"})
        EXPECT_EQ(again.lbRegistered->findItems(QString::fromUtf8(e), Qt::MatchExactly).size(), 1) << e;
}

TEST_F(ShellEntries, SilentRegistrationOfTheShellExtensionSaysNothing)
{
    // Installed before the call, so that any message raised during registration is caught.
    test::MessageRecorder rec;
    RegisterShellEntries();
    EXPECT_TRUE(rec.shown().empty());
    EXPECT_TRUE(IsOpenWithRegistered());
}

} // namespace
} // namespace zkl
