// The editor page as a user meets it: the bracket pair around the caret,
// smart tabs and the gutter colours from the options, the page tabs' menu,
// and the fold regions after a code snippet.
#include <gtest/gtest.h>

#include <Qsci/qsciscintilla.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

#include "app/document/BracketMatch.h"
#include "app/document/DocumentWindow.h"
#include "core/Routines.h"
#include "core/editor/SynEdit.h"
#include "highlight/HighlightScheme.h"
#include "highlight/SynUniLexer.h"
#include "platform/CodePage.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/SchemeWindows.h"
#include "tests/support/TestEnv.h"
#include "app/mainwindow/MainWindow.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QListWidget>
#include <QMenu>
#include <QTabBar>

using namespace zkl;
using B = QsciScintillaBase;

namespace {

class EditorPage : public test::SchemeWindows {
protected:
    // The pair found with the caret before the n-th occurrence (from 0) of
    // `at`, as character indexes.
    static std::pair<int, int> PairAt(TfmEditor* w, const QString& at, int nth = 0)
    {
        const QString text = w->seEditor->Text();
        int index = -1;
        for (int i = 0; i <= nth; ++i)
            index = text.indexOf(at, index + 1);
        EXPECT_GE(index, 0) << at.toStdString();
        w->seEditor->SetSelStart(index);
        const TBracketPair p = FindBracketPair(w->seEditor, qobject_cast<TSynUniLexer*>(w->seEditor->lexer()));
        return {p.Pos < 0 ? -1 : w->seEditor->PosToCharIndex(int(p.Pos)),
                p.Partner < 0 ? -1 : w->seEditor->PosToCharIndex(int(p.Partner))};
    }
};

} // namespace

// Only brackets the highlighter made tokens of their own pair: the "<" of
// "<?php" pairs with nothing (it used to pair with the ">" of "->" far
// below), tags and calls pair across lines, a bracket in a string pairs
// only within strings.
TEST_F(EditorPage, BracketPairsAreTheHighlightersBracketTokens)
{
    const QString text = QStringLiteral(
        "<?php\n"                        // 0..5
        "$theme->x(1, $a[2]);\n"         // 6..26
        "if ($a < $b) { echo \"(\"; }\n" // 27..53
        "?>\n"                           // 54..56
        "<p class=\"a\">t</p>\n");       // 57..75
    const struct {
        int lang;
        int caret;
        int pos, partner; // character indexes, -1 none
    } cases[] = {
        {1, 0, -1, -1},   // "<?" is one token of two characters
        {9, 0, -1, -1},   // the same under the PHP scheme
        {1, 15, 15, 24},  // "(" of the call and its ")"
        {1, 24, 24, 15},  // at the ")": back to its "("
        {1, 25, 24, 15},  // after the ")": the bracket before the caret
        {1, 21, 21, 23},  // "[" and "]"
        {1, 13, 13, -1},  // ">" of "->": no "<" token before it
        {1, 40, 40, 52},  // "{" across the echo
        {1, 48, 48, -1},  // "(" in a string: the code's ")" is not its partner
        {1, 57, 57, 69},  // a tag's "<" and ">"
        {1, 71, 71, 74},
        {9, 57, 57, 69},
        {1, 5, -1, -1},   // at a line end after a letter: nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "lang " << c.lang << " caret " << c.caret);
        TfmEditor* w = Window(text, c.lang);
        w->seEditor->SetSelStart(c.caret);
        const TBracketPair p = PaintBracketPair(w->seEditor, true);
        EXPECT_EQ(p.Pos < 0 ? -1 : w->seEditor->PosToCharIndex(int(p.Pos)), c.pos);
        EXPECT_EQ(p.Partner < 0 ? -1 : w->seEditor->PosToCharIndex(int(p.Partner)), c.partner);
    }
}

TEST_F(EditorPage, BracketPairsOnlyWithinTheLineLimitWithoutSelectionAndWithAScheme)
{
    auto lines = [](int n) {
        QString t;
        for (int i = 0; i < n; ++i)
            t += QStringLiteral("f(x);\n");
        return t;
    };
    // A last line break opens one more (empty) editor line.
    TfmEditor* atLimit = Window(lines(kBracketMaxLines - 1), 1);
    atLimit->seEditor->SetSelStart(1);
    EXPECT_EQ(PaintBracketPair(atLimit->seEditor, true), (TBracketPair{1, 3}));
    EXPECT_EQ(PaintBracketPair(atLimit->seEditor, false), TBracketPair{});
    atLimit->seEditor->Select(1, 2);
    EXPECT_EQ(PaintBracketPair(atLimit->seEditor, true), TBracketPair{});

    TfmEditor* over = Window(lines(kBracketMaxLines), 1);
    over->seEditor->SetSelStart(1);
    EXPECT_EQ(PaintBracketPair(over->seEditor, true), TBracketPair{});

    TfmEditor* plain = Window(QStringLiteral("f(x);\n"), 0);
    plain->seEditor->SetSelStart(1);
    EXPECT_EQ(PaintBracketPair(plain->seEditor, true), TBracketPair{});
}

TEST(SmartTab, StopsUnderTheNextWordOfTheLineAbove)
{
    const struct {
        const char* above;
        int column, tabWidth, stop;
    } cases[] = {
        {"    alpha  beta", 0, 8, 4},   // from the line start: under the first word
        {"    alpha  beta", 4, 8, 11},  // on a word: under the next one
        {"    alpha  beta", 6, 8, 11},  // inside a word
        {"    alpha  beta", 9, 8, 11},  // in the blanks between
        {"    alpha  beta", 11, 8, -1}, // on the last word: no stop
        {"    alpha  beta", 30, 8, -1}, // past the line's end
        {"\tx = 1", 0, 4, 4},           // a TAB counts to its tab stop
        {"\tx = 1", 4, 4, 6},
        {"", 0, 8, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SmartTabColumn(QString::fromUtf8(c.above), c.column, c.tabWidth), c.stop)
            << c.above << " @" << c.column;
}

namespace {

class EditorPageMain : public zkl::test::MainWindowFixture {
protected:
    void TearDown() override
    {
        if (main_)
            for (TfmEditor* w : main_->DocWindows())
                w->seEditor->SetModified(false);
        MainWindowFixture::TearDown();
    }
    TfmEditor* Open(const QString& name, const QString& text)
    {
        const QString path = WriteDoc(name, text);
        main_->CreateDocWindow(false, path, 0, true);
        return main_->FindDocWindow(path);
    }
};

} // namespace

// "Умная табуляция" and the gutter's end colour reach every new editor.
TEST_F(EditorPageMain, OptionsGiveSmartTabsAndTheGuttersEndColour)
{
    TfmZKLMain* m = Start();
    for (bool smart : {true, false}) {
        SCOPED_TRACE(smart);
        m->AppOptions.SmartTabActive = smart;
        m->AppOptions.Tabs2Spaces = true;
        m->AppOptions.GutterGradEnd = 0x00FF00; // green ($00BBGGRR)
        TfmEditor* w = Open(smart ? QStringLiteral("smart.js") : QStringLiteral("plain.js"),
                            QStringLiteral("    alpha  beta\n\n"));
        ASSERT_NE(w, nullptr);
        TSynEdit* e = w->seEditor;
        EXPECT_EQ(e->SmartTabs(), smart);
        EXPECT_EQ(e->SendScintilla(B::SCI_GETMARGINBACKN, 1UL), 0x00FF00L);
        e->SetCaretXY(1, 2);
        QTest::keyClick(e, Qt::Key_Tab);
        QTest::keyClick(e, Qt::Key_Tab);
        if (smart)
            EXPECT_EQ(e->LineText(2), QStringLiteral("           ")); // under "beta"
        else
            EXPECT_NE(e->LineText(2), QStringLiteral("           "));
    }
}

// A right click on a document's page tabs opens the editor's menu; on the
// window list it chooses the entry under the mouse, then opens the
// windows menu.
TEST_F(EditorPageMain, RightClicksOpenTheEditorAndWindowsMenus)
{
    TfmZKLMain* m = Start();
    m->resize(1100, 800);
    m->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m));
    TfmEditor* first = Open(QStringLiteral("one.html"), QStringLiteral("<p>1</p>\n"));
    TfmEditor* second = Open(QStringLiteral("two.html"), QStringLiteral("<p>2</p>\n"));
    ASSERT_EQ(m->ActiveDocWindow(), second);

    QTest::mouseClick(second->TabSet, Qt::RightButton, {}, second->TabSet->tabRect(0).center());
    EXPECT_TRUE(m->Menus.pmEditor->isVisible());
    EXPECT_EQ(second->Page(), 0);
    m->Menus.pmEditor->hide();

    QListWidgetItem* item = m->lbFilesList->item(0);
    ASSERT_EQ(item->text(), DocKey(first));
    const QPoint at = m->lbFilesList->visualItemRect(item).center();
    // The right button's press, then the menu request the system makes of it.
    auto rightClick = [m](const QPoint& p) {
        QWidget* vp = m->lbFilesList->viewport();
        QTest::mouseClick(vp, Qt::RightButton, {}, p);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, p, vp->mapToGlobal(p));
        QApplication::sendEvent(vp, &menu);
        QApplication::processEvents();
    };
    rightClick(at);
    EXPECT_TRUE(m->Menus.pmWindows->isVisible());
    EXPECT_EQ(m->ActiveDocWindow(), first);
    m->Menus.pmWindows->hide();
    // Beside the entries: nothing chosen, the menu all the same.
    rightClick(QPoint(at.x(), m->lbFilesList->viewport()->height() - 2));
    EXPECT_TRUE(m->Menus.pmWindows->isVisible());
    EXPECT_EQ(m->lbFilesList->currentItem(), nullptr);
    EXPECT_EQ(m->ActiveDocWindow(), first);
    m->Menus.pmWindows->hide();
}

// Ctrl+J expands a snippet; on the key's release its fold regions stand,
// before anything was painted.
TEST_F(EditorPageMain, SnippetByCtrlJHasItsFoldRegionsAtOnce)
{
    TfmZKLMain* m = Start(); // never shown: nothing paints or styles by itself
    TfmEditor* w = Open(QStringLiteral("code.js"), QStringLiteral("if"));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(m->ActiveDocWindow(), w);
    TSynEdit* e = w->seEditor;
    e->SetCaretXY(3, 1);
    QTest::keyClick(e, Qt::Key_J, Qt::ControlModifier);
    ASSERT_GT(e->LineCount(), 3) << e->Text().toStdString();
    const int brace = e->Lines().indexOf(QStringLiteral("{"));
    ASSERT_GE(brace, 0) << e->Text().toStdString();
    const long level = e->SendScintilla(B::SCI_GETFOLDLEVEL, static_cast<unsigned long>(brace));
    EXPECT_TRUE(level & B::SC_FOLDLEVELHEADERFLAG) << std::hex << level;
}

// A Ctrl+click on a referenced picture or archive hands it to the system;
// a program never starts from a link.
TEST(LinkFiles, PicturesAndArchivesOpenProgramsNever)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto make = [&](const char* name, bool executable) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        if (executable)
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return path;
    };
    const struct {
        const char* name;
        bool executable;
        bool opens;
    } cases[] = {
        {"site.zip", false, true}, {"site.RAR", false, true}, {"logo.png", false, true},
        {"setup.exe", false, false}, {"run.zip", true, false}, {"notes.txt", false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OpensFromLink(make(c.name, c.executable)), c.opens) << c.name;
}
