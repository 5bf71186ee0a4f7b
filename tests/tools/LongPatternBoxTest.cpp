// A box that quotes the user's search pattern fits the screen however long
// the pattern is: the quote is shortened, never the box cut off.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <functional>

#include "app/document/DocumentWindow.h"
#include "app/mainwindow/MainWindow.h"
#include "app/mainwindow/ToolHooks.h"
#include "core/editor/SynEdit.h"
#include "platform/MessageBox.h"
#include "tests/support/MainWindowFixture.h"
#include "tools/EditorSearch.h"

using namespace zkl;

namespace {
class LongPatternBoxTest : public test::MainWindowFixture {};
} // namespace

TEST_F(LongPatternBoxTest, TheRegexErrorBoxFitsTheScreenForAPatternOfThousandsOfCharacters)
{
    Start();
    ASSERT_TRUE(ShowActive());
    TToolHooks* hooks = ToolHooksOf(main_.get());
    TSearchSettings& s = hooks->Settings;
    s.RegExpSearch = true;
    s.SearchText = QLatin1Char('(') + QString(4999, QLatin1Char('a'));
    struct Case {
        const char* where;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"the editor's search", [&] { RunSearch(main_->ActiveDocWindow()->seEditor, s, false, false, main_.get()); }},
        {"find in files", [&] { hooks->RunFindInFiles(false, QString()); }},
    };
    // The real box, not the test's recorder: its width is what is judged.
    const MessageHook recorder = SetMessageHook({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        QString text;
        int width = 0, screen = 0;
        const bool shown = WithModal<QMessageBox>(c.run, [&](QMessageBox* box) {
            text = box->text();
            width = box->frameGeometry().width();
            screen = box->screen()->availableGeometry().width();
            box->done(0);
        });
        ASSERT_TRUE(shown);
        EXPECT_TRUE(text.startsWith(QStringLiteral("Ошибка в регулярном выражении \"(aaa"))) << text.left(80).toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("...")));
        EXPECT_GT(width, 0);
        EXPECT_LE(width, screen);
    }
    SetMessageHook(recorder);
}
