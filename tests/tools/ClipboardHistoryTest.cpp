// The clipboard history: captures, the ten entries, the private store.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include "tools/ClipboardHistory.h"

using namespace zkl;

// CR, LF and CRLF each count as one break and are stored as CRLF, and a single final break is
// dropped. So "\r\r\n" is two breaks and keeps one, while "\n" becomes empty.
TEST(ClipboardHistory, TextsCaptionsAndNames)
{
    struct Case {
        const char* in;
        const char* normalized;
        const char* caption;
    } cases[] = {
        {"one line\n", "one line", "one line"},
        {"a\r\n  b \rc", "a\r\n  b \r\nc", "a b c"},
        {"x\n\n", "x\r\n", "x"},
        {"\r\r\n", "\r\n", ""},
        {"a\r\n", "a", "a"},
        {"\n", "", ""},
        {"no break", "no break", "no break"},
        {"a\n\rb\r", "a\r\n\r\nb", "a  b"},
    };
    // The caption is made from the normalized text, not the raw one. In "a\n\rb\r" the LF and the
    // CR are separate breaks with an empty line between them, hence the two blanks in "a  b".
    for (const Case& c : cases) {
        const QString n = NormalizeClipText(QString::fromUtf8(c.in));
        EXPECT_EQ(n, QString::fromUtf8(c.normalized)) << c.in;
        EXPECT_EQ(ClipCaption(n), QString::fromUtf8(c.caption)) << c.in;
    }
    // The limit counts characters, not bytes: 300 Cyrillic letters are cut to 256.
    EXPECT_EQ(ClipCaption(QString(300, u'я')).size(), 256);
    // Names are zero-padded and resolve to one second, so two entries made within the same second
    // would share a name.
    EXPECT_EQ(ClipEntryName(QDateTime(QDate(2024, 7, 5), QTime(14, 3, 9))), QStringLiteral("20240705_140309"));
    EXPECT_TRUE(IsClipFileName(QStringLiteral("20240705_140309.cbd")));
    EXPECT_FALSE(IsClipFileName(QStringLiteral("notes.txt")));
}

// Runs the history on a clock that moves only when a test changes now_, so the one-second rules
// are checked without sleeping. Panel requests are counted instead of shown.
class ClipboardStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // Only the path is set here; the folder is not created, which lets a test check whether a
        // capture made it.
        store_ = dir_.filePath(QStringLiteral("ZKL_Clpb"));
        SetClipStoreDir(store_);
        clips_.Now = [this] { return now_; };
        clips_.ShowPanel = [this] { ++panelShown_; };
    }
    void TearDown() override { SetClipStoreDir(QString()); }
    QStringList Files() const { return QDir(store_).entryList(QDir::Files); }

    // Declared before clips_, so the folder outlives the history: members are destroyed in reverse
    // order.
    QTemporaryDir dir_;
    QString store_;
    QDateTime now_ = QDateTime(QDate(2024, 7, 5), QTime(14, 0, 0));
    int panelShown_ = 0;
    TClipboardHistory clips_;
};

TEST_F(ClipboardStore, TwoCapturesWithinOneSecond)
{
    using C = TClipboardHistory::TCapture;
    EXPECT_EQ(clips_.Capture(QStringLiteral("first"), true, false), C::Added);
    // Within the same second: not captured; our own second copy shows the
    // panel, a clipboard manager taking over the same text does not.
    now_ = now_.addMSecs(400);
    // The second argument tells whether the copy came from this program, the third whether the
    // text is secret. Here 400 ms have passed and the copy is foreign, so the panel count stays at
    // 0.
    EXPECT_EQ(clips_.Capture(QStringLiteral("first"), false, false), C::Repeat);
    EXPECT_EQ(panelShown_, 0);
    // A different text inside that second is dropped as well, yet being our own copy it still
    // raises the panel count to 1.
    EXPECT_EQ(clips_.Capture(QStringLiteral("other"), true, false), C::SameSecond);
    EXPECT_EQ(panelShown_, 1);
    EXPECT_EQ(clips_.Texts(), QStringList{QStringLiteral("first")});
    // A second later a known text only selects its entry.
    now_ = now_.addSecs(1);
    EXPECT_EQ(clips_.Capture(QStringLiteral("second"), true, false), C::Added);
    now_ = now_.addSecs(1);
    // The final break is normalized away before the comparison, so "first\n" matches the stored
    // "first". The entry keeps its place below the newer "second", which is why row 1 becomes
    // current.
    EXPECT_EQ(clips_.Capture(QStringLiteral("first\n"), true, false), C::Known);
    EXPECT_EQ(clips_.Texts(), (QStringList{QStringLiteral("second"), QStringLiteral("first")}));
    EXPECT_EQ(clips_.currentRow(), 1);
    EXPECT_EQ(clips_.Check.Text, QStringLiteral("first"));
}

TEST_F(ClipboardStore, TenEntriesPrivateFilesAndNoSecrets)
{
    using C = TClipboardHistory::TCapture;
    // A secret text is refused before anything touches the disk: even the store folder must not
    // exist afterwards.
    EXPECT_EQ(clips_.Capture(QStringLiteral("password"), true, true), C::Secret);
    EXPECT_FALSE(QFileInfo::exists(store_));
    // The clock advances before each capture, so the eleven entries are stamped 14:00:01 to
    // 14:00:11. The eleventh pushes out number 0, leaving "текст 1" as the last of ten.
    for (int i = 0; i < 11; ++i) {
        now_ = now_.addSecs(1);
        EXPECT_EQ(clips_.Capture(QStringLiteral("текст %1").arg(i), false, false), C::Added);
    }
    EXPECT_EQ(clips_.count(), 10);
    EXPECT_EQ(clips_.Texts().last(), QStringLiteral("текст 1"));
    EXPECT_EQ(Files().size(), 10);
    EXPECT_FALSE(Files().contains(QStringLiteral("20240705_140001.cbd"))); // the oldest went with its entry
    // The mask keeps the user, group and other bits and leaves out Qt's separate owner bits.
    // Equality then proves that group and others have no access.
    EXPECT_EQ(QFileInfo(store_).permissions() & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser
                                                           | QFileDevice::ExeUser);
    const QString newest = clips_.EntryFile(0);
    EXPECT_EQ(QFileInfo(newest).permissions() & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser);
    QFile f(newest);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file holds Windows-1251, one byte for each Cyrillic letter, with no line break added.
    // The number 10 shows that row 0 is the latest capture.
    EXPECT_EQ(f.readAll(), QByteArray("\xF2\xE5\xEA\xF1\xF2 10"));

    // The end of a run removes entry files, and only those.
    QFile other(store_ + QStringLiteral("/keep.txt"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    // keep.txt does not have the form of an entry name, so it must survive.
    ClearClipStore();
    EXPECT_EQ(Files(), QStringList{QStringLiteral("keep.txt")});
}

TEST_F(ClipboardStore, LeftoversGoAtTheFirstUseAndALinkedStoreIsLeftAlone)
{
    QDir().mkdir(store_);
    QFile left(store_ + QStringLiteral("/20200101_000000.cbd"));
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write("crashed run");
    left.close();
    // The planted file has a valid entry name but belongs to no entry of this history. The first
    // capture clears it before leaving its own single file.
    clips_.Capture(QStringLiteral("new"), true, false);
    EXPECT_EQ(Files().size(), 1);
    EXPECT_FALSE(Files().contains(QStringLiteral("20200101_000000.cbd")));

    // A store folder that is a link is neither written nor emptied.
    const QString elsewhere = dir_.filePath(QStringLiteral("elsewhere"));
    QDir().mkdir(elsewhere);
    // The file behind the link is named like an entry, so clearing would delete it if the link
    // were followed.
    QFile victim(elsewhere + QStringLiteral("/20200101_000000.cbd"));
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    victim.close();
    const QString linked = dir_.filePath(QStringLiteral("linked"));
    ASSERT_TRUE(QFile::link(elsewhere, linked));
    SetClipStoreDir(linked);
    ClearClipStore();
    EXPECT_TRUE(victim.exists());
}

// The user has chosen the oldest of ten entries in the list and another
// program copies: the chosen entry stays (the next oldest makes room) and
// Enter still inserts it, not the intruder nor another entry. A
// double-click inserts once and hands the keyboard back to the document,
// so a typed key lands there and Enter inserts nothing more.
TEST_F(ClipboardStore, AnotherProgramsCopyNeverMovesTheChosenRowAndADoubleClickGivesTheKeyboardBack)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* document = new QLineEdit(&window);
    clips_.setParent(&window);
    // clips_ is a member of the fixture, not a heap object, and a QWidget deletes its children.
    // Being declared after the window, this guard runs first and detaches the list, also when an
    // ASSERT leaves the test early.
    const auto unparent = qScopeGuard([this] { clips_.setParent(nullptr); });
    layout->addWidget(document);
    layout->addWidget(&clips_);
    QStringList inserted;
    clips_.InsertText = [&](const QString& text) { inserted << text; };
    clips_.ReturnFocus = [document] { document->setFocus(); };
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Two old texts, seven numbered ones and "newer" fill the list to exactly ten, so the next new
    // text has to push one out.
    QStringList copied = {QStringLiteral("older"), QStringLiteral("next older")};
    for (int i = 0; i < 7; ++i)
        copied << QStringLiteral("text %1").arg(i);
    copied << QStringLiteral("newer");
    for (const QString& t : copied) {
        clips_.Capture(t, true, false);
        // Two seconds between captures keep the same-second rule from dropping any of them.
        now_ = now_.addSecs(2);
    }
    ASSERT_EQ(clips_.count(), 10);
    clips_.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return clips_.hasFocus(); }, 5000));
    // The newest entry is on top, so End chooses the oldest, the one that would normally be
    // dropped next.
    QTest::keyClick(&clips_, Qt::Key_End);
    ASSERT_EQ(clips_.currentItem()->data(TClipboardHistory::TextRole).toString(), QStringLiteral("older"));
    // With "older" chosen, the eleventh text must evict "next older" instead, and the count stays
    // at ten.
    clips_.Capture(QStringLiteral("intruder"), false, false);
    now_ = now_.addSecs(2);
    EXPECT_EQ(clips_.count(), 10);
    EXPECT_TRUE(clips_.Texts().contains(QStringLiteral("older")));
    EXPECT_FALSE(clips_.Texts().contains(QStringLiteral("next older")));
    // Enter acts on the current row, so this fails if the capture moved the selection to another
    // entry.
    QTest::keyClick(&clips_, Qt::Key_Return);
    EXPECT_EQ(inserted, QStringList{QStringLiteral("older")});

    inserted.clear();
    const QRect row = clips_.visualItemRect(clips_.item(0));
    QTest::mouseDClick(clips_.viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseRelease(clips_.viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_LE(inserted.size(), 1);
    // Focus may arrive only after further events, so it is polled for up to five seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return document->hasFocus(); }, 5000));
    // Keys go to the focused window rather than to a named widget, so Qt delivers them to
    // whichever widget has the keyboard. Were that still the list, Q would not reach the document
    // and Return could insert an entry again.
    QTest::keyClick(QGuiApplication::focusWindow(), 'Q');
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
    EXPECT_EQ(document->text(), QStringLiteral("Q"));
    EXPECT_LE(inserted.size(), 1);
}
