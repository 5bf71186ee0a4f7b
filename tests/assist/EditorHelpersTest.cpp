// The main window's assistance follows the active document window.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "core/editor/SynEdit.h"
#include "app/document/DocumentWindow.h"
#include "app/install/Install.h"
#include "app/mainwindow/MainWindow.h"
#include "assist/CompletionController.h"
#include "app/mainwindow/AssistHooks.h"
#include "platform/Registry.h"

using namespace zkl;

namespace {

class EditorHelpers : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(prog_.isValid());
        qputenv("ZKL_PROGRAM_DIR", prog_.path().toLocal8Bit());
        TRegistry().DeleteKey(ZklKey());
    }
    void TearDown() override
    {
        main_.reset();
        qunsetenv("ZKL_PROGRAM_DIR");
    }
    TfmZKLMain* Start()
    {
        main_ = std::make_unique<TfmZKLMain>();
        main_->FormCreate();
        main_->FormShow();
        return main_.get();
    }
    QTemporaryDir prog_;
    std::unique_ptr<TfmZKLMain> main_;
};

} // namespace

TEST_F(EditorHelpers, HelpersFollowTheActiveDocumentWindow)
{
    TfmZKLMain* m = Start();
    // The static list is built at start-up.
    EXPECT_EQ(m->BaseItems.size(), 2656);
    EXPECT_EQ(m->BaseInserts.size(), 2656);
    EXPECT_FALSE(m->ParamHintFunctions.isEmpty());
    m->CreateDocWindow(false, QString());
    m->CreateDocWindow(false, QString());
    ASSERT_GE(m->DocWindows().size(), 2); // besides the blank start document
    TCompletionController* c = EditorHelpersController();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Delay(), 2000); // no stored CodeDelay
    TfmEditor* second = m->ActiveDocWindow();
    EXPECT_EQ(c->Editor(), second->seEditor);

    // Typing in the attached editor starts the delay; switching documents
    // stops it and hands the helpers over.
    QTest::keyClicks(second->seEditor, QStringLiteral("<"));
    EXPECT_TRUE(c->DelayActive());
    TfmEditor* first = m->DocWindows().at(1);
    m->ActivateDoc(DocKey(first));
    EXPECT_EQ(c->Editor(), first->seEditor);
    EXPECT_FALSE(c->DelayActive());

    // Ctrl+J in the attached document window expands a snippet.
    first->seEditor->SetText(QStringLiteral("td"));
    first->seEditor->SetSelStart(2);
    QTest::keyClick(first->seEditor, Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(first->seEditor->Text(), QStringLiteral("<td></td>"));

    // Ctrl+Space in the document window's editor reaches the list before the
    // window's own key handling.
    first->seEditor->SetText(QStringLiteral("<img "));
    first->seEditor->SetSelStart(5);
    QTest::keyClick(first->seEditor, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_TRUE(c->PopupVisible());
    EXPECT_EQ(first->seEditor->Text(), QStringLiteral("<img "));
    QTest::keyClick(first->seEditor, Qt::Key_Escape);
    EXPECT_FALSE(c->PopupVisible());

    // Registered components follow the active editor until their owner goes.
    auto owner = std::make_unique<QObject>();
    QList<TSynEdit*> taken;
    AddEditorHelper(owner.get(), [&taken](TSynEdit* e) { taken << e; });
    EXPECT_EQ(taken, QList<TSynEdit*>{first->seEditor}); // the active one at once
    m->ActivateDoc(DocKey(second));
    EXPECT_EQ(taken, (QList<TSynEdit*>{first->seEditor, second->seEditor}));
    owner.reset();
    m->ActivateDoc(DocKey(first));
    EXPECT_EQ(taken.size(), 2);

    // A key without a window changes nothing.
    AttachEditorHelpers(QStringLiteral("no such document"));
    EXPECT_EQ(c->Editor(), first->seEditor);
}

TEST_F(EditorHelpers, StoredCodeDelayIsTheCompletionDelay)
{
    {
        TRegistry r;
        ASSERT_TRUE(r.OpenKey(ZklKey(), true));
        r.WriteString(QStringLiteral("AppVersion"), install::AppVersionText());
        ASSERT_TRUE(r.OpenKey(ZklSubKey(QStringLiteral("Application")), true));
        r.WriteInteger(QStringLiteral("CodeDelay"), 400);
    }
    Start();
    TCompletionController* c = EditorHelpersController();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Delay(), 400);
}
