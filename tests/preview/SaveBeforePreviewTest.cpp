// The save before a preview: an unmodified document whose file exists is
// shown as it is, its file untouched; a modified one is saved first.
#include <gtest/gtest.h>

#include "core/editor/SynEdit.h"
#include "app/document/DocumentWindow.h"
#include "app/mainwindow/MainWindow.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTabBar>
#include <QTest>

using namespace zkl;

namespace {

class SaveBeforePreview : public zkl::test::MainWindowFixture {
protected:
    static QByteArray Bytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static QDateTime Modified(const QString& path) { return QFileInfo(path).fileTime(QFileDevice::FileModificationTime); }
    // F9 as the user presses it, in the active document's editor.
    void PressF9()
    {
        TfmEditor* w = main_->ActiveDocWindow();
        ASSERT_NE(w, nullptr);
        w->seEditor->setFocus();
        QTest::keyClick(w->seEditor, Qt::Key_F9);
        QApplication::processEvents();
    }
};

} // namespace

TEST_F(SaveBeforePreview, F9OnAnUnmodifiedFileLeavesItsBytesAndTimeAndSavesAModifiedOne)
{
    const QByteArray page = "<html>\n<body>\n  <p>x</p>  \n</body>\n</html>\n\n";
    const QString path = WriteFile(QStringLiteral("page.html"), page);
    // An old time, so that any write would show.
    const QDateTime old = QDateTime::currentDateTime().addDays(-3);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    const QDateTime before = Modified(path);
    TfmZKLMain* m = Start();
    ASSERT_TRUE(m->AppOptions.SaveForPreview); // the default
    m->show();
    m->CreateDocWindow(false, path);
    TfmEditor* w = m->FindDocWindow(path);
    ASSERT_NE(w, nullptr);
    QAction* preview = m->FindCommand(QStringLiteral("dxPreviewOrEdit"));
    ASSERT_NE(preview, nullptr);
    ASSERT_EQ(preview->shortcut(), QKeySequence(Qt::Key_F9));
    m->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m));

    zkl::test::MessageRecorder boxes;
    PressF9();
    ASSERT_EQ(w->Page(), 1);
    EXPECT_EQ(Bytes(path), page);
    EXPECT_EQ(Modified(path), before);
    // Back and again: still untouched.
    preview->trigger();
    EXPECT_EQ(w->Page(), 0);
    preview->trigger();
    EXPECT_EQ(w->Page(), 1);
    EXPECT_EQ(Bytes(path), page);
    EXPECT_EQ(Modified(path), before);

    // Modified: the preview shows what was typed, saved first.
    preview->trigger();
    ASSERT_EQ(w->Page(), 0);
    w->seEditor->setFocus();
    QTest::keyClick(w->seEditor, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(w->seEditor, QStringLiteral("<!-- y -->"));
    ASSERT_TRUE(w->seEditor->Modified());
    preview->trigger();
    EXPECT_EQ(w->Page(), 1);
    EXPECT_EQ(Bytes(path), QByteArray("<html>\n<body>\n  <p>x</p>  \n</body>\n</html>\n\n<!-- y -->\n"));
    EXPECT_FALSE(w->seEditor->Modified());
    EXPECT_TRUE(boxes.shown().empty());
    w->SetPage(0);
}
