// The scheme designer's window, driven the way a user drives it: keys in
// the tree, the colour menus, the pages, Apply, OK and the close box, with
// the sample editor and open documents checked for the colours they show.
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QStackedWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QToolTip>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWidgetAction>

#include "app/designer/SchemeDesigner.h"
#include "app/document/DocumentWindow.h"
#include "core/Routines.h"
#include "core/editor/SynEdit.h"
#include "highlight/HighlightScheme.h"
#include "platform/CodePage.h"
#include "platform/Colors.h"
#include <Qsci/qscilexer.h>
#include "tests/support/TestEnv.h"

#include <fcntl.h>
#include <unistd.h>

using namespace zkl;
using zkl::test::MessageRecorder;

namespace {

// Returns the foreground colour, as 0xBBGGRR, of the style that the first occurrence of `word`
// carries in the editor. A missing word is reported with EXPECT, because gtest's ASSERT macros
// only compile in functions that return void.
long ForeAt(TSynEdit* e, const QString& word)
{
    // Scintilla styles text lazily, usually when it is painted. Colouring from 0 to -1, the end of
    // the document, brings the style bytes up to date, so a reading taken straight after an edit
    // or a scheme change does not see old styles.
    e->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0L, -1L);
    const int at = int(e->text().indexOf(word));
    EXPECT_GE(at, 0) << word.toStdString();
    // Scintilla counts positions in bytes, while indexOf counts UTF-16 units, so the text before
    // the word is turned into UTF-8 and measured. With one Cyrillic letter and a space in front,
    // the index is 2 but the byte position is 3.
    const long style = e->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, (unsigned long)e->text().left(at).toUtf8().size());
    return e->SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, (unsigned long)style);
}

// Gives an empty array both for an empty file and for one that cannot be opened. A test that
// compares two readings should first make sure that one of them is not empty, or two missing files
// would count as equal.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives each test its own temporary program folder with planted schemes, and owns the windows the
// test opens. Closing a designer does not destroy it, so tests may still read result() and the
// widgets through the raw pointer from Open until TearDown.
class DesignerTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest leave out the test's body but still run TearDown, which
    // therefore has to cope with empty window lists.
    void SetUp() override
    {
        ASSERT_TRUE(prog_.isValid());
        ASSERT_TRUE(test::PlantCarriedSchemes(prog_.path(), {QStringLiteral("*.hlr"), QStringLiteral("*.clr")}));
    }
    void TearDown() override
    {
        // Designers go first, since one may hold a ReloadDocuments callback that points at the
        // document windows. The shared schemes are cleared once no window is left to use them, and
        // the environment variable goes last, so the next test starts without this test's folder.
        designers_.clear();
        windows_.clear();
        ClearSharedSchemes();
        qunsetenv("ZKL_PROGRAM_DIR");
    }

    // Shows a designer on the planted schemes with the scheme of language `lang` chosen; Open(6),
    // for instance, comes up on JS.hlr. FormShow is called by hand after show(), and the fixture
    // keeps ownership of the window.
    TfmDesigner* Open(int lang)
    {
        designers_.push_back(std::make_unique<TfmDesigner>(SchemesDir(), lang));
        TfmDesigner* d = designers_.back().get();
        d->show();
        d->FormShow();
        return d;
    }

    // Makes a document window holding `text` in language `lang`. The window stays owned by the
    // fixture, so the pointer holds until TearDown.
    TfmEditor* Document(const QString& text, int lang)
    {
        windows_.push_back(std::make_unique<TfmEditor>(nullptr));
        TfmEditor* w = windows_.back().get();
        // The text goes in as Windows-1251 bytes through LoadFromBytes, so it passes through the
        // editor's decoding instead of being set as ready text.
        w->seEditor->LoadFromBytes(EncodeCp1251(text));
        w->SetLanguage(lang);
        return w;
    }

    // The tree item whose text is `name`, searched depth first.
    static QTreeWidgetItem* Item(TfmDesigner* d, const QString& name)
    {
        // Items are taken from the front of the list and their children added at the back, so the
        // walk goes level by level. Where two rules share a name, the one nearest the root is
        // returned.
        QList<QTreeWidgetItem*> todo{d->Tree->topLevelItem(0)};
        while (!todo.isEmpty()) {
            QTreeWidgetItem* it = todo.takeFirst();
            if (it->text(0) == name)
                return it;
            for (int i = 0; i < it->childCount(); ++i)
                todo << it->child(i);
        }
        return nullptr;
    }

    // The first keyword list holding `word`.
    static QTreeWidgetItem* KeywordItem(TfmDesigner* d, const char* word)
    {
        // A rule is reached only through SelectedNode(), so the walk has to select every item it
        // looks at. The item found therefore stays selected, with its page showing; when nothing
        // is found, the last item visited stays selected and null is returned.
        QList<QTreeWidgetItem*> todo{d->Tree->topLevelItem(0)};
        while (!todo.isEmpty()) {
            QTreeWidgetItem* it = todo.takeFirst();
            // The selection must come before SelectedNode() is read, or the rule examined would
            // belong to the item visited before.
            d->Tree->setCurrentItem(it);
            // The cast gives null for a rule that is not a keyword list, which skips ranges and
            // sets. Words are compared whole and with case, so "Function" would not match
            // "function".
            if (auto* k = dynamic_cast<TSynKeyList*>(d->SelectedNode()->Rule))
                if (std::find(k->Words.begin(), k->Words.end(), word) != k->Words.end())
                    return it;
            for (int i = 0; i < it->childCount(); ++i)
                todo << it->child(i);
        }
        return nullptr;
    }

    // Finds a menu item by its visible text. Qt menu texts may carry a shortcut after a tab, so
    // the part before the tab is accepted as well. It returns null when nothing matches, and
    // callers that trigger the result at once depend on the item being there.
    static QAction* MenuItem(QMenu* m, const QString& text)
    {
        for (QAction* a : m->actions())
            if (a->text() == text || a->text().section(QLatin1Char('\t'), 0, 0) == text)
                return a;
        return nullptr;
    }

    // Lives as long as the fixture object. The folder is removed only after TearDown has destroyed
    // the windows working in it.
    QTemporaryDir prog_;
    // Holding unique_ptr keeps each window at its address when the vector grows, so a test can
    // open a second designer and go on using its pointer to the first.
    std::vector<std::unique_ptr<TfmDesigner>> designers_;
    std::vector<std::unique_ptr<TfmEditor>> windows_;
};

TEST_F(DesignerTest, OpensTheActiveLanguagesSchemeAndTheSampleFollowsAnEdit)
{
    MessageRecorder boxes;
    TfmDesigner* d = Open(6);
    EXPECT_EQ(d->icbFiles->currentText(), QStringLiteral("JS"));
    EXPECT_FALSE(d->btApply->isEnabled()); // loaded is not changed
    // The scheme file follows from the language number: 6 leads to JS.hlr in the planted folder.
    // This is also the file that Apply and OK write.
    EXPECT_EQ(d->Design().SchemeFile, SchemesDir() + QStringLiteral("/JS.hlr"));
    EXPECT_TRUE(boxes.shown().empty());

    d->SampleMemo->setText(QStringLiteral("function f() { return 1; }"));
    QTreeWidgetItem* kw = KeywordItem(d, "function");
    ASSERT_NE(kw, nullptr);
    d->Tree->setCurrentItem(kw);
    EXPECT_EQ(d->PageControl->currentWidget(), d->tabKeywords);
    // Read before the colour is changed. The later check that it was not red already is what
    // proves that the menu did the work.
    const long before = ForeAt(d->SampleMemo, QStringLiteral("function"));

    // A colour from the 16: a right release on the text swatch opens them.
    QMenu* menu = d->ColorMenuFor(d->pForeColor, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    // ColorMenuFor does more than pick a menu: it also records which swatch the choice is for. It
    // has to be called before an item is triggered, or the colour would go to whichever swatch was
    // used last.
    ASSERT_EQ(menu, d->popColorStd);
    MenuItem(menu, QStringLiteral("Red"))->trigger();
    EXPECT_EQ(ForeAt(d->SampleMemo, QStringLiteral("function")), 0x0000FF); // BGR of red
    EXPECT_NE(before, 0x0000FF);

    // Typing a word into the keyword list colours it once typing pauses.
    d->SampleMemo->setText(QStringLiteral("function zzword"));
    // The colour of a word that no list holds yet, kept to show at the end that the word really
    // changed colour.
    const long plain = ForeAt(d->SampleMemo, QStringLiteral("zzword"));
    d->Memo->setFocus();
    d->Memo->moveCursor(QTextCursor::End);
    // Each line of the memo is one keyword, so the new word needs a line of its own. Without
    // Return it would be glued to the last word of the list.
    QTest::keyClick(d->Memo, Qt::Key_Return);
    QTest::keyClicks(d->Memo, QStringLiteral("zzword"));
    EXPECT_EQ(d->lbKeywordCount->text(), QStringLiteral("Строк: %1").arg(d->Memo->blockCount()));
    // The sample is not updated on each key but after a short pause, so the colour is polled for
    // up to two seconds. The expected value is written as a long because the Qt comparison needs
    // both sides to have the same type.
    QTRY_COMPARE_WITH_TIMEOUT(ForeAt(d->SampleMemo, QStringLiteral("zzword")), 0x0000FFL, 2000);
    EXPECT_NE(plain, 0x0000FF);
}

TEST_F(DesignerTest, ApplyReloadsEveryOpenDocumentOfTheLanguage)
{
    MessageRecorder boxes;
    const QString text = QStringLiteral("function f() {\n  return 1;\n}\n");
    TfmEditor* a = Document(text, 6);
    TfmEditor* b = Document(text, 6);
    TfmDesigner* d = Open(6);
    // The designer calls this when a scheme has been applied, and the test reloads both documents
    // in it. It captures the locals by reference, so it may only run while the body of the test is
    // still running.
    d->ReloadDocuments = [&] {
        for (TfmEditor* w : {a, b})
            w->ReloadScheme();
    };
    QTreeWidgetItem* kw = KeywordItem(d, "function");
    ASSERT_NE(kw, nullptr);
    d->Tree->setCurrentItem(kw);
    // Swatch 1 is the text colour. The value is in BGR order: 0x0080FF means blue 00, green 80 and
    // red FF, an orange.
    d->SetSwatchColor(1, 0x0080FF);
    d->btApply->click();
    EXPECT_FALSE(d->btApply->isEnabled());
    // Records that a scheme was applied from this window.
    EXPECT_EQ(d->AppliedTag(), 1);
    // Both documents must show the new colour, which takes two things: the scheme written by Apply
    // and the reload by the callback set above.
    for (TfmEditor* w : {a, b})
        EXPECT_EQ(ForeAt(w->seEditor, QStringLiteral("function")), 0x0080FF);
    EXPECT_TRUE(boxes.shown().empty());
    // Cancel afterwards writes nothing more; the applied scheme stays.
    const QByteArray applied = ReadFile(SchemesDir() + QStringLiteral("/JS.hlr"));
    // The file was read after Apply and before this click, so the comparison below covers Cancel
    // alone. Result Rejected does not mean that the applied scheme is taken back.
    d->btCancel->click();
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_EQ(ReadFile(SchemesDir() + QStringLiteral("/JS.hlr")), applied);
}

TEST_F(DesignerTest, ClosingAsksOnlyAfterAChangeAndOkWritesTheScheme)
{
    const QString file = SchemesDir() + QStringLiteral("/CSS.hlr");
    const QByteArray before = ReadFile(file);
    // Needed because ReadFile answers a missing file with an empty array; without it, every later
    // "file unchanged" check could pass on a file that is not there.
    ASSERT_FALSE(before.isEmpty());
    // Sends Escape to the widget that has the focus, as a keyboard would, so that widget gets its
    // chance to handle the key first. The dialog itself gets it when nothing is focused.
    auto escape = [](TfmDesigner* d) {
        QWidget* f = d->focusWidget();
        QTest::keyClick(f ? f : d, Qt::Key_Escape);
    };
    {
        // Opened and left untouched: Apply stays disabled, Escape closes at
        // once without a question, and the file keeps its bytes.
        MessageRecorder boxes(MsgAnswer::Yes);
        // The standing answer is Yes, so a question asked by mistake would save and end as
        // Accepted instead of passing unnoticed.
        TfmDesigner* d = Open(8);
        EXPECT_FALSE(d->btApply->isEnabled());
        d->Tree->setFocus();
        QTest::keyClick(d->Tree, Qt::Key_Down);
        QTest::keyClick(d->Tree, Qt::Key_Up); // looking around changes nothing
        EXPECT_FALSE(d->btApply->isEnabled());
        escape(d);
        EXPECT_TRUE(boxes.shown().empty());
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(d->result(), QDialog::Rejected);
        EXPECT_EQ(ReadFile(file), before);
    }
    {
        // A change typed into the root's delimiters enables Apply; Escape
        // then asks: Cancel keeps the window, No closes without a write.
        MessageRecorder boxes(MsgAnswer::Cancel);
        TfmDesigner* d = Open(8);
        d->Tree->setCurrentItem(d->Tree->topLevelItem(0));
        ASSERT_EQ(d->PageControl->currentWidget(), d->tabRoot);
        d->edDelimitersRoot->setFocus();
        QTest::keyClick(d->edDelimitersRoot, Qt::Key_End);
        // One typed character is the whole change. It goes in at the end, so the existing
        // delimiters stay and the rule differs from the file by that addition.
        QTest::keyClicks(d->edDelimitersRoot, QStringLiteral("q"));
        EXPECT_TRUE(d->btApply->isEnabled());
        escape(d);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Сохранить изменения в подсветке синтаксиса?"));
        EXPECT_TRUE(d->isVisible());
        // A queued answer is used before the standing one. The recorder still answers Cancel by
        // default, so only the next question gets No.
        boxes.QueueAnswers({MsgAnswer::No});
        // The first question left the change pending, so closing the window another way has to ask
        // again: two boxes in total.
        d->close(); // the close box
        EXPECT_EQ(boxes.shown().size(), 2u);
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(d->result(), QDialog::Rejected);
        EXPECT_EQ(ReadFile(file), before);
    }
    {
        // Yes to the question writes what was changed.
        MessageRecorder boxes(MsgAnswer::Yes);
        // The two blocks before left the file as it was, so this window starts from the original
        // scheme and `before` still serves for comparison.
        TfmDesigner* d = Open(8);
        d->Tree->setCurrentItem(d->Tree->topLevelItem(0));
        d->edDelimitersRoot->setFocus();
        QTest::keyClick(d->edDelimitersRoot, Qt::Key_End);
        QTest::keyClicks(d->edDelimitersRoot, QStringLiteral("q"));
        escape(d);
        EXPECT_EQ(boxes.shown().size(), 1u);
        EXPECT_FALSE(d->isVisible());
        // Yes to the question ends the dialog like OK does, not like Escape without changes.
        EXPECT_EQ(d->result(), QDialog::Accepted);
        EXPECT_NE(ReadFile(file), before);
    }
    {
        // OK right after opening still writes the scheme.
        MessageRecorder boxes;
        TfmDesigner* d = Open(8);
        // With nothing changed, a written file could look the same as the old one. Removing it
        // first means that its return can only come from the click on OK.
        QFile::remove(file);
        d->btOk->click();
        EXPECT_FALSE(d->isVisible());
        // The file starts directly with the root element, with no XML declaration in front. The
        // xmllint test below adds a declaration for that reason.
        EXPECT_TRUE(ReadFile(file).startsWith("<UniHighlighter"));
        EXPECT_TRUE(boxes.shown().empty());
    }
}

TEST_F(DesignerTest, TreeKeysDeleteRenameAndNotFromTheEditBoxes)
{
    MessageRecorder boxes(MsgAnswer::Yes);
    TfmDesigner* d = Open(8);
    // Taken as a reference once, so the counts below follow the live rules of the designer and not
    // a copy.
    TSynRange& root = *d->SynUniSyn().RootRange;
    const int ranges = root.RangeCount();
    ASSERT_GT(ranges, 0);
    QTreeWidgetItem* first = nullptr;
    // The number under Qt::UserRole tells the kind of rule behind an item: 1 is a range and 2 a
    // keyword list. The search looks at the root's direct children only and stops at the first
    // range.
    for (int i = 0; i < d->Tree->topLevelItem(0)->childCount(); ++i)
        if (d->Tree->topLevelItem(0)->child(i)->data(0, Qt::UserRole).toInt() == 1) {
            first = d->Tree->topLevelItem(0)->child(i);
            break;
        }
    ASSERT_NE(first, nullptr);
    const QString name = first->text(0);
    d->Tree->setCurrentItem(first);
    EXPECT_EQ(d->PageControl->currentWidget(), d->tabRange);

    // Delete in an edit box edits the text, never the rules.
    d->edFrom->setFocus();
    // Delete removes what follows the caret, so the caret goes to the start, where there is text
    // for the key to act on.
    d->edFrom->setCursorPosition(0);
    QTest::keyClick(d->edFrom, Qt::Key_Delete);
    EXPECT_EQ(root.RangeCount(), ranges);
    EXPECT_TRUE(boxes.shown().empty());

    // F2 renames; Delete while renaming deletes nothing; OK ends the
    // renaming, keeps the name and leaves the window open.
    d->Tree->setFocus();
    QTest::keyClick(d->Tree, Qt::Key_F2);
    ASSERT_TRUE(d->Tree->Editing());
    // While a name is being edited, the tree shows a line edit as a child of its viewport; this is
    // how the tests reach it.
    auto* editor = d->Tree->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("Renamed"));
    // Called directly, since a Delete key would go to the open line edit. It must notice the
    // renaming and return before asking: the single box counted further down proves that no
    // question appeared here.
    d->DoDeleteNode();
    EXPECT_EQ(root.RangeCount(), ranges);
    // With a name still being edited, OK takes the name into the rule and writes the scheme but
    // does not close. The file already holds "Renamed" while the window is still visible.
    d->btOk->click();
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->SelectedNode()->Rule->Name, QStringLiteral("Renamed"));
    EXPECT_TRUE(ReadFile(SchemesDir() + QStringLiteral("/CSS.hlr")).contains("Name=\"Renamed\""));

    // Delete in the tree asks with the node's text; Yes deletes.
    d->Tree->setFocus();
    QTest::keyClick(d->Tree, Qt::Key_Delete);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Вы уверены, что хотите удалить: \"Renamed\"?"));
    // The range is gone from the rules themselves and not just from the tree, since the count is
    // read from the root range.
    EXPECT_EQ(root.RangeCount(), ranges - 1);
    (void)name;

    // A later close asks nothing (OK was used) and gives Cancel.
    d->close();
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(d->result(), QDialog::Rejected);
}

TEST_F(DesignerTest, CutInOneSchemeAndPasteIntoAnother)
{
    MessageRecorder boxes;
    TfmDesigner* css = Open(8);
    TfmDesigner* js = Open(6);
    QTreeWidgetItem* rangeItem = nullptr;
    // There is no break, so this picks the last range among the root's children and not the first.
    for (int i = 0; i < css->Tree->topLevelItem(0)->childCount(); ++i)
        if (css->Tree->topLevelItem(0)->child(i)->data(0, Qt::UserRole).toInt() == 1)
            rangeItem = css->Tree->topLevelItem(0)->child(i);
    ASSERT_NE(rangeItem, nullptr);
    // Copied now because cutting removes the item from the tree and leaves the pointer useless.
    const QString name = rangeItem->text(0);
    const int cssRanges = css->SynUniSyn().RootRange->RangeCount();
    css->Tree->setCurrentItem(rangeItem);
    css->Tree->setFocus();
    QTest::keyClick(css->Tree, Qt::Key_X, Qt::ControlModifier);
    EXPECT_TRUE(boxes.shown().empty()); // cut asks nothing
    EXPECT_EQ(css->SynUniSyn().RootRange->RangeCount(), cssRanges - 1);
    // The cut rule travels as its XML text on the system clipboard. That is what lets another
    // designer window, with a scheme of its own, take it in.
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("<Range")));

    const int jsRanges = js->SynUniSyn().RootRange->RangeCount();
    // The pasted rule goes into the selected node, so the root has to be selected for the range
    // count of the root to grow.
    js->Tree->setCurrentItem(js->Tree->topLevelItem(0));
    js->Tree->setFocus();
    QTest::keyClick(js->Tree, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(js->SynUniSyn().RootRange->RangeCount(), jsRanges + 1);
    // A pasted range is appended after the existing ones and becomes the tree's current item.
    EXPECT_EQ(js->SynUniSyn().RootRange->Ranges.back()->Name, name);
    EXPECT_EQ(js->Tree->currentItem()->text(0), name);

    // A broken text on the clipboard pastes nothing and changes nothing.
    QApplication::clipboard()->setText(QStringLiteral("<Range Name=\"x\"><Rule/>"));
    // The whole scheme in its saved form, so the comparison after the paste catches any change in
    // the rules and not only an extra range. The clipboard text breaks off with its Range element
    // still open.
    const QByteArray before = js->SynUniSyn().SaveToBytes();
    js->Tree->setCurrentItem(js->Tree->topLevelItem(0));
    QTest::keyClick(js->Tree, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(js->SynUniSyn().SaveToBytes(), before);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, MsgKind::Error);
    // Pasting over the root replaces the scheme, so an answer is queued in case it asks. Even with
    // that consent, a text that cannot be parsed must leave the old rules standing.
    boxes.QueueAnswers({MsgAnswer::Ok});
    js->rootPasteAndReplaceClick();
    EXPECT_EQ(js->SynUniSyn().SaveToBytes(), before);
}

TEST_F(DesignerTest, ABrokenSchemeIsNeverOverwrittenWithAnotherLanguagesRules)
{
    const QString js = SchemesDir() + QStringLiteral("/JS.hlr");
    {
        QFile f(js);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Both elements are left open, so the file is no well-formed XML. It is written before the
        // designer opens, and the designer starts on CSS, which still loads.
        f.write("<UniHighlighter version=\"1.8\"><Range Name=\"Root\">");
    }
    const QByteArray broken = ReadFile(js);
    MessageRecorder boxes;
    TfmDesigner* d = Open(8); // CSS first
    ASSERT_TRUE(boxes.shown().empty());
    const int jsIndex = d->icbFiles->findText(QStringLiteral("JS"));
    ASSERT_GE(jsIndex, 0);
    d->icbFiles->setCurrentIndex(jsIndex);
    // setCurrentIndex does not emit activated; Qt sends that signal only for a choice made by the
    // user. The test emits it by hand to start the loading.
    emit d->icbFiles->activated(jsIndex);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, MsgKind::Error);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->Tree->topLevelItemCount(), 1);
    // After the failed load the tree holds a bare root. Had the CSS rules stayed in view, a later
    // OK could have written them under the name of JS.
    EXPECT_EQ(d->Tree->topLevelItem(0)->childCount(), 0);
    EXPECT_FALSE(d->btApply->isEnabled());
    d->btOk->click();
    // OK normally writes even an unchanged scheme. After a failed load it must not, so the broken
    // file keeps its bytes and can still be repaired by hand.
    EXPECT_EQ(ReadFile(js), broken);
}

TEST_F(DesignerTest, ColourMenusByMouseButton)
{
    MessageRecorder boxes;
    TfmDesigner* d = Open(8);
    // Each row gives a mouse event and the menu it should open: whether it happened on the arrow
    // or on the swatch, the button released, the buttons still held, the modifier keys, and the
    // expected menu as a pointer to member, read later with d->*c.menu.
    const struct {
        bool arrow;
        Qt::MouseButton button;
        Qt::MouseButtons held;
        Qt::KeyboardModifiers mods;
        QMenu* TfmDesigner::*menu;
    } cases[] = {
        {false, Qt::RightButton, Qt::NoButton, Qt::NoModifier, &TfmDesigner::popColorStd},
        {false, Qt::RightButton, Qt::NoButton, Qt::ShiftModifier, &TfmDesigner::popColorAdv},
        {false, Qt::RightButton, Qt::LeftButton, Qt::NoModifier, &TfmDesigner::popColorAdv},
        {false, Qt::MiddleButton, Qt::NoButton, Qt::NoModifier, &TfmDesigner::popColorSys},
        {true, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, &TfmDesigner::popColorStd},
        {true, Qt::RightButton, Qt::NoButton, Qt::NoModifier, &TfmDesigner::popColorSys},
        {true, Qt::MiddleButton, Qt::NoButton, Qt::NoModifier, &TfmDesigner::popColorAdv},
    };
    for (const auto& c : cases) {
        // The swatch and its arrow are brought to QObject* so that the conditional expression has
        // one type for both.
        QObject* src = c.arrow ? static_cast<QObject*>(d->pBackColorArrow) : static_cast<QObject*>(d->pBackColor);
        EXPECT_EQ(d->ColorMenuFor(src, c.button, c.held, c.mods), d->*c.menu);
        // 2 stands for the background colour. The swatch and its arrow must lead to the same
        // target.
        EXPECT_EQ(d->ColorTarget, 2);
    }
    // A plain left click on the swatch opens no menu; the end of this test shows that it opens the
    // colour dialog instead.
    EXPECT_EQ(d->ColorMenuFor(d->pBackColor, Qt::LeftButton, Qt::NoButton, Qt::NoModifier), nullptr);
    // The 16 and the system colours stand in two columns with a bar, the
    // second from "Silver" and from item 14.
    for (const auto& [menu, count, second] : {std::tuple{d->popColorStd, 16, QStringLiteral("Silver")},
                                              std::tuple{d->popColorSys, 28, QStringLiteral("clHighlightText")}}) {
        QList<QAction*> items;
        QWidget* panel = nullptr;
        // The menu holds ordinary actions, one for each colour, and one widget action whose panel
        // draws them in columns. They are told apart here, and both must hold the full number of
        // colours.
        for (QAction* a : menu->actions()) {
            if (auto* wa = qobject_cast<QWidgetAction*>(a))
                panel = wa->defaultWidget();
            else
                items << a;
        }
        ASSERT_EQ(items.size(), count);
        ASSERT_NE(panel, nullptr);
        // The menu is never shown, so its layout has not run yet. Activating it places the
        // buttons; without that, the x and y compared below would say nothing about the columns.
        panel->layout()->activate();
        const QList<QToolButton*> buttons = panel->findChildren<QToolButton*>();
        ASSERT_EQ(buttons.size(), count);
        const QString firstOfSecond = second; // clang 14 cannot capture a structured binding
        // Finds the position of the button that should open the second column. The result of the
        // search is dereferenced at once, so a button with that text must exist.
        const int split = int(buttons.indexOf(*std::find_if(buttons.begin(), buttons.end(), [&](QToolButton* b) {
            return b->text() == firstOfSecond;
        })));
        // The second column starts halfway: 8 of the 16 standard colours and 14 of the 28 system
        // colours.
        EXPECT_EQ(split, count == 16 ? 8 : 14);
        // A new column shows in two facts: the button stands further right than the one before it,
        // and at the same height as the first button of all.
        EXPECT_GT(buttons[split]->x(), buttons[split - 1]->x());
        EXPECT_EQ(buttons[split]->y(), buttons[0]->y());
        // Other widgets, labels for one, are QFrames too, so it is not enough that frames exist:
        // at least one has to be a vertical line.
        const auto bars = panel->findChildren<QFrame*>(Qt::FindDirectChildrenOnly);
        EXPECT_TRUE(std::any_of(bars.begin(), bars.end(), [](QFrame* f) { return f->frameShape() == QFrame::VLine; }));
    }
    // Item 13 is the last of the first column, as clHighlightText opens the second at 14. It also
    // fixes the numbering of actions that the loop below relies on.
    EXPECT_EQ(d->popColorSys->actions()[13]->text(), QStringLiteral("clHighlight"));
    // System colours carry the store's values, compared as values.
    d->Tree->setCurrentItem(d->Tree->topLevelItem(0)->child(0));
    TSynAttributes& attrs = *d->SelectedNode()->Rule->Attributes;
    // Makes the background the target and leads to the system colours; the items triggered below
    // write to the target set here.
    d->ColorMenuFor(d->pBackColorArrow, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    // The attribute keeps the symbolic value and does not turn it into red, green and blue. Item
    // 13, clHighlight, must be stored as 0x8000000D, both in the rule and in the swatch.
    for (const auto& [index, value] : {std::pair{13, TColor(0x8000000D)}, std::pair{18, TColor(0x80000018)},
                                       std::pair{9, TColor(0x20000000)}, std::pair{0, TColor(0x8000000A)}}) {
        d->popColorSys->actions()[index]->trigger();
        EXPECT_EQ(attrs.Background, value) << index;
        EXPECT_EQ(d->pBackColor->Value, value) << index;
    }

    // The colour dialog gets the swatch's colour and the fifteen others.
    QList<TColor> custom;
    // The hook is static and so shared by all designers, and this lambda writes to a local
    // variable. It is taken out again straight after the click, before that variable goes away.
    TfmDesigner::SetColorDialog([&](TColor, const QList<TColor>& c) -> std::optional<TColor> {
        custom = c;
        return 0x123456;
    });
    d->Tree->setCurrentItem(d->Tree->topLevelItem(0)->child(0));
    QTest::mouseClick(d->pForeColor, Qt::LeftButton);
    TfmDesigner::SetColorDialog({});
    ASSERT_EQ(custom.size(), 16);
    EXPECT_EQ(custom[7], TColor(0xFFEEAA)); // $BBGGRR: RGB #AAEEFF
    // What the dialog returns becomes the text colour unchanged, as the click was on the text
    // swatch.
    EXPECT_EQ(d->SelectedNode()->Rule->Attributes->Foreground, 0x123456);
}

TEST_F(DesignerTest, PageCheckBoxesTakeARightClickAndFillingWritesNothing)
{
    MessageRecorder boxes;
    TfmDesigner* d = Open(8);
    // Sets a known clean state first, so that an enabled Apply after the walk can only come from
    // the walk itself.
    d->btApply->setEnabled(false);
    d->Design().SetModified(false);
    // Walking the tree fills the pages and writes nothing.
    QList<QTreeWidgetItem*> todo{d->Tree->topLevelItem(0)};
    const QByteArray before = d->SynUniSyn().SaveToBytes();
    // Selecting each item fills its page, which changes the very controls a user would edit. If
    // those change signals were taken for edits, the saved form or the Apply button would show it.
    while (!todo.isEmpty()) {
        QTreeWidgetItem* it = todo.takeFirst();
        d->Tree->setCurrentItem(it);
        for (int i = 0; i < it->childCount(); ++i)
            todo << it->child(i);
    }
    EXPECT_EQ(d->SynUniSyn().SaveToBytes(), before);
    EXPECT_FALSE(d->btApply->isEnabled());

    d->Tree->setCurrentItem(d->Tree->topLevelItem(0));
    const bool cs = d->SynUniSyn().RootRange->CaseSensitive();
    // Qt check boxes react to the left button only, so the toggle on a right click is the
    // designer's own. Press and release are sent as the two events a mouse gives.
    QTest::mousePress(d->chCaseRoot, Qt::RightButton);
    QTest::mouseRelease(d->chCaseRoot, Qt::RightButton);
    EXPECT_EQ(d->chCaseRoot->isChecked(), !cs);
    // The box and the rule must change together: the new state is compared in both against the
    // value read before the click.
    EXPECT_EQ(d->SynUniSyn().RootRange->CaseSensitive(), !cs);
    EXPECT_TRUE(d->btApply->isEnabled());
}

TEST_F(DesignerTest, OlderFormAndSingleRuleFilesLoadThroughTheMenus)
{
    MessageRecorder boxes(MsgAnswer::Ok);
    QTemporaryDir dir;
    QString next;
    // The dialog is replaced by one that returns `next`, read at the moment of the call. Each step
    // below therefore sets `next` before it triggers a menu item.
    TfmDesigner::SetFileDialog([&](QWidget*, const QStringList& filters, bool) {
        EXPECT_FALSE(filters.isEmpty());
        return next;
    });
    TfmDesigner* d = Open(8);

    // A keyword list saved alone and read back into another list.
    QTreeWidgetItem* kw = nullptr;
    for (int i = 0; i < d->Tree->topLevelItem(0)->childCount() && !kw; ++i)
        if (d->Tree->topLevelItem(0)->child(i)->data(0, Qt::UserRole).toInt() == 2)
            kw = d->Tree->topLevelItem(0)->child(i);
    ASSERT_NE(kw, nullptr);
    d->Tree->setCurrentItem(kw);
    // Copied, because the rule is later compared with the list loaded from the file, and the
    // pointer would not outlive a rebuilt tree.
    const std::vector<std::string> words = static_cast<TSynKeyList*>(d->SelectedNode()->Rule)->Words;
    const QString listName = kw->text(0); // the tree's items are rebuilt below
    next = dir.filePath(QStringLiteral("list.hlr"));
    MenuItem(d->popKeywordsMenu, QStringLiteral("Сохранить ключевые слова в файл..."))->trigger();
    ASSERT_TRUE(QFile::exists(next));
    // Adding a rule starts the editing of its name; FinishEditing ends that and leaves the new
    // list, called "New", selected. The load below needs this fresh list as the rule to replace.
    d->DoAddKeywordToRoot();
    d->Tree->FinishEditing();
    ASSERT_EQ(d->SelectedNode()->Rule->Name, QStringLiteral("New"));
    MenuItem(d->popKeywordsMenu, QStringLiteral("Загрузить из файла..."))->trigger();
    // Loading replaces the selected rule, so it asks first, and the recorder's standing Ok agrees.
    // The new rule takes over both the words and the name from the file.
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Удалить текущее правило?"));
    EXPECT_EQ(static_cast<TSynKeyList*>(d->SelectedNode()->Rule)->Words, words);
    EXPECT_EQ(d->Tree->currentItem()->text(0), listName);
    // The memo holds one word a line without a line break at the end, so the breaks plus one make
    // the number of words: three words have two breaks.
    EXPECT_EQ(d->Memo->toPlainText().count(QLatin1Char('\n')) + 1, int(words.size()));

    // The older form opens as the scheme; the file of the language stays.
    next = dir.filePath(QStringLiteral("old.HGL"));
    {
        QFile f(next);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The list has two Attri blocks, and SchemeIndex 1 picks the second, counting from 0. Its
        // Fore of 255 is 0x0000FF, red in BGR, which is the colour the sample is checked for
        // below.
        f.write("<UniHighlighter>\n<Info>\n<Sample>\n<S>old 12</S></Sample></Info>\n<SchemeIndex>1</SchemeIndex>\n"
                "<Range name=\"Old\"><KW name=\"Words\"><Attri><Fore>1</Fore></Attri><Attri><Fore>255</Fore></Attri>"
                "<W>old</W></KW></Range></UniHighlighter>");
    }
    MenuItem(d->popRootMenu, QStringLiteral("Загрузить корень из файла..."))->trigger();
    EXPECT_EQ(d->Tree->topLevelItem(0)->text(0), QStringLiteral("Old"));
    EXPECT_EQ(d->Tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("Words"));
    EXPECT_EQ(d->SampleMemo->text(), QStringLiteral("old 12"));
    EXPECT_EQ(ForeAt(d->SampleMemo, QStringLiteral("old")), 0x0000FF);
    // Only the rules came from the other file. The scheme still belongs to CSS.hlr, so Apply would
    // write the loaded rules there, and it is enabled for that reason.
    EXPECT_EQ(d->Design().SchemeFile, SchemesDir() + QStringLiteral("/CSS.hlr"));
    EXPECT_TRUE(d->btApply->isEnabled());

    // A file of another extension is refused and changes nothing.
    next = dir.filePath(QStringLiteral("x.xml"));
    // The copy holds a list that loaded without trouble a moment ago. Whatever refuses it now can
    // only be going by the extension.
    QFile::copy(dir.filePath(QStringLiteral("list.hlr")), next);
    const QByteArray before = d->SynUniSyn().SaveToBytes();
    MenuItem(d->popRootMenu, QStringLiteral("Загрузить корень из файла..."))->trigger();
    EXPECT_EQ(d->SynUniSyn().SaveToBytes(), before);
    EXPECT_EQ(boxes.shown().back().text, QStringLiteral("TfmDesigner.rootLoadFromFile - Bad file extension!"));
    EXPECT_EQ(boxes.shown().back().kind, MsgKind::Error);
    TfmDesigner::SetFileDialog({});
}

// A scheme or a syntax file to load that is a FIFO, or a link to a file of
// the kernel's whose read waits (/proc/kmsg, readable as root): refused
// with an error, the scheme as it was, the window never waiting.
TEST_F(DesignerTest, LoadingAFileWhoseReadWouldBlockIsRefused)
{
    MessageRecorder boxes(MsgAnswer::Ok);
    QTemporaryDir dir;
    // Opening a FIFO for reading waits until someone opens it for writing, and nobody does here.
    // Both extensions are tried because schemes and syntax files are loaded in different ways.
    QStringList paths{zkl::test::MakeFifo(dir, QStringLiteral("pipe.hlr")), zkl::test::MakeFifo(dir, QStringLiteral("pipe.stx"))};
    ASSERT_FALSE(paths[0].isEmpty());
    // Without rights to read it, /proc/kmsg would be refused for that reason and prove nothing
    // about waiting. The probe opens it without blocking, and the links are added only when that
    // works.
    const int probe = ::open("/proc/kmsg", O_RDONLY | O_NONBLOCK);
    if (probe >= 0) {
        ::close(probe);
        for (const QString& name : {QStringLiteral("kmsg.hlr"), QStringLiteral("kmsg.stx")}) {
            paths << dir.filePath(name);
            ASSERT_TRUE(QFile::link(QStringLiteral("/proc/kmsg"), paths.last()));
        }
    }
    QString next;
    TfmDesigner::SetFileDialog([&](QWidget*, const QStringList&, bool) { return next; });
    TfmDesigner* d = Open(8);
    const QByteArray before = d->SynUniSyn().SaveToBytes();
    for (const QString& path : paths) {
        next = path;
        // The recorder keeps the boxes of all rounds, so each round checks for exactly one more
        // than it started with.
        const size_t shown = boxes.shown().size();
        {
            // The guard covers only the load and ends with this block, so a load that hangs is
            // caught here and not confused with the checks after it.
            zkl::test::BlockedReadGuard guard("loading a FIFO or /proc/kmsg into the designer");
            MenuItem(d->popRootMenu, QStringLiteral("Загрузить корень из файла..."))->trigger();
        }
        EXPECT_EQ(d->SynUniSyn().SaveToBytes(), before) << path.toStdString();
        ASSERT_EQ(boxes.shown().size(), shown + 1) << path.toStdString();
        EXPECT_EQ(boxes.shown().back().kind, MsgKind::Error);
    }
    TfmDesigner::SetFileDialog({});
}

TEST_F(DesignerTest, SamplePanelMinimiseAndMaximise)
{
    MessageRecorder boxes;
    TfmDesigner* d = Open(8);
    d->resize(700, 500);
    // Lets the resize reach the layout, so that the height read next is the one in force and can
    // be compared again after the panel is restored.
    QApplication::processEvents();
    const int top = d->pTop->height();
    d->lbSampMinClick();
    // -1 marks the sample as not minimised; any other value means that it is. The same click
    // switches both ways.
    EXPECT_NE(d->TopTag, -1);
    // QSplitter's handle 0 is always hidden, so handle 1 is the first one a user can drag.
    EXPECT_FALSE(d->SplitterBottom->handle(1)->isEnabled()); // no drag while minimised
    d->lbSampMinClick();
    EXPECT_EQ(d->TopTag, -1);
    EXPECT_EQ(d->pTop->height(), top);
    EXPECT_TRUE(d->SplitterBottom->handle(1)->isEnabled());
    // Maximise while minimised hides the top and gives back its height.
    d->lbSampMinClick();
    // Maximising starts here from the minimised state. It has to clear the minimised mark, or the
    // next click would bring the top part back at the small height instead of the old one.
    d->lbSampMaxClick();
    EXPECT_FALSE(d->pTop->isVisible());
    EXPECT_EQ(d->TopTag, -1);
    d->lbSampMaxClick();
    EXPECT_TRUE(d->pTop->isVisible());
    EXPECT_EQ(d->pTop->height(), top);
    // Hiding the middle column and showing it again keeps the tree's width.
    const int left = d->pLeft->width();
    d->ShowHideProp();
    EXPECT_FALSE(d->pMiddle->isVisible());
    d->ShowHideProp();
    EXPECT_TRUE(d->pMiddle->isVisible());
    // The width was read before the column was hidden. The space it frees is taken by others
    // meanwhile, but the tree must not keep any of it.
    EXPECT_EQ(d->pLeft->width(), left);
}

TEST_F(DesignerTest, TagMenusOfTheRangePage)
{
    MessageRecorder boxes;
    TfmDesigner* d = Open(8);
    QTreeWidgetItem* range = nullptr;
    for (int i = 0; i < d->Tree->topLevelItem(0)->childCount() && !range; ++i)
        if (d->Tree->topLevelItem(0)->child(i)->data(0, Qt::UserRole).toInt() == 1)
            range = d->Tree->topLevelItem(0)->child(i);
    ASSERT_NE(range, nullptr);
    d->Tree->setCurrentItem(range);
    // The rule belongs to the scheme and not to the tree item, so this pointer stays good while
    // other items are selected below.
    auto* r = static_cast<TSynRange*>(d->SelectedNode()->Rule);
    const QList<QAction*> open = d->popOpenTagMenu->actions();
    // The items are addressed by position, so the number of actions is checked before any of them
    // is used.
    ASSERT_EQ(open.size(), 9);
    // The two start-line items exclude each other.
    open[2]->trigger();
    EXPECT_EQ(r->Rule.OpenSymbol.StartLine, 1);
    open[3]->trigger();
    // The two items stand for values 1 and 2 of a single field, so ticking one has to clear the
    // other.
    EXPECT_FALSE(open[2]->isChecked());
    EXPECT_EQ(r->Rule.OpenSymbol.StartLine, 2);
    // Term modes: "(только справа)" stores (2, 1); choosing the checked
    // item again keeps it checked.
    open[6]->trigger();
    EXPECT_EQ(r->Rule.OpenSymbol.LeftTermMode, 2);
    EXPECT_EQ(r->Rule.OpenSymbol.RightTermMode, 1);
    // Triggering a checkable item normally clears its tick. Within a choice of one this must not
    // happen, as the rule would then hold a mode that no item shows.
    open[6]->trigger();
    EXPECT_TRUE(open[6]->isChecked());
    EXPECT_EQ(r->Rule.OpenSymbol.RightTermMode, 1);
    // Shown again, the menu reads the rule.
    d->Tree->setCurrentItem(d->Tree->topLevelItem(0));
    // Leaving the range and coming back refills the menu from the rule. The ticks seen now come
    // from the stored values and not from the clicks above.
    d->Tree->setCurrentItem(Item(d, r->Name));
    EXPECT_TRUE(d->popOpenTagMenu->actions()[3]->isChecked());
    EXPECT_TRUE(d->popOpenTagMenu->actions()[6]->isChecked());
    EXPECT_FALSE(d->popOpenTagMenu->actions()[5]->isChecked());
}

TEST_F(DesignerTest, EditAndSampleMenusEnableWhatTheyCanDoAsTheyShow)
{
    MessageRecorder boxes;
    TfmDesigner* d = Open(6);
    d->Tree->setCurrentItem(d->Tree->topLevelItem(0));
    QLineEdit* e = d->edDelimitersRoot;
    const QList<QAction*> edit = d->popStandard->actions();
    ASSERT_EQ(edit.size(), 8);
    // Turns the state of the chosen items into a string such as "0110", one digit an item in the
    // order given. One comparison covers the whole menu, and a failure shows at once which item is
    // wrong.
    auto enabled = [](const QList<QAction*>& items, std::initializer_list<int> which) {
        std::string out;
        for (int i : which)
            out += items[i]->isEnabled() ? '1' : '0';
        return out;
    };
    // Undo, cut, copy, paste, delete, select all.
    QApplication::clipboard()->setText(QStringLiteral("x"));
    e->setText(QStringLiteral("ab"));
    e->setSelection(0, 1);
    // The menu acts on the box recorded here. It is not opened from a box in this test, so the
    // target is set by hand, and aboutToShow is emitted by hand to refresh the items.
    d->editTarget_ = e;
    emit d->popStandard->aboutToShow();
    // Undo is off because setText clears a line edit's history. One of the two characters is
    // selected, so "select all" still has something to do.
    EXPECT_EQ(enabled(edit, {0, 2, 3, 4, 5, 7}), "011111");
    e->selectAll();
    QApplication::clipboard()->clear();
    emit d->popStandard->aboutToShow();
    // Now all the text is selected and the clipboard is empty: paste and "select all" go off,
    // while cut, copy and delete stay on.
    EXPECT_EQ(enabled(edit, {0, 2, 3, 4, 5, 7}), "011010");
    // "Удалить" with nothing selected takes the character after the caret,
    // and then undo is there.
    e->setCursorPosition(0);
    edit[5]->trigger();
    EXPECT_EQ(e->text(), QStringLiteral("b"));
    emit d->popStandard->aboutToShow();
    // With no selection, cut and copy go off, but delete stays on because "b" follows the caret.
    // Undo is on for the character just deleted.
    EXPECT_EQ(enabled(edit, {0, 2, 3, 4, 5, 7}), "100011");
    e->clear();
    emit d->popStandard->aboutToShow();
    // An empty box leaves nothing to cut, copy, delete or select.
    EXPECT_EQ(enabled(edit, {2, 3, 5, 7}), "0000");

    // The sample's menu: "Add to Keywords" only on the keyword page.
    const QList<QAction*> sample = d->popSampleMemoMenu->actions();
    ASSERT_EQ(sample.size(), 10);
    d->SampleMemo->setText(QStringLiteral("zzfresh"));
    emit d->popSampleMemoMenu->aboutToShow();
    EXPECT_FALSE(sample[0]->isVisible());
    // With nothing selected, only the last of these four items can do anything. Once the whole
    // text is selected, the digits below turn round: that item goes off and the others come on.
    EXPECT_EQ(enabled(sample, {4, 5, 7, 9}), "0001");
    d->Tree->setCurrentItem(KeywordItem(d, "function"));
    d->SampleMemo->selectAll();
    emit d->popSampleMemoMenu->aboutToShow();
    EXPECT_TRUE(sample[0]->isVisible());
    EXPECT_EQ(enabled(sample, {0, 4, 5, 7, 9}), "11110");
    // Takes the selected word of the sample into the keyword list. It must arrive both in the
    // memo, on a line of its own, and in the rule behind it.
    sample[0]->trigger();
    EXPECT_TRUE(d->Memo->toPlainText().endsWith(QStringLiteral("\nzzfresh")));
    auto* list = static_cast<TSynKeyList*>(d->SelectedNode()->Rule);
    EXPECT_EQ(list->Words.back(), "zzfresh");
    EXPECT_TRUE(boxes.shown().empty());
}


// The look each rule shows in the attribute panel.
struct ShownLook {
    // The fields follow the order in which PanelOf fills them, since it returns a plain braced
    // list. A new field has to go to the same place in both.
    TColor Fore, Back;
    bool Bold, Italic, Parent;
    QString Style;
    // Compares every field, so the check after reloading also covers the name in the style box.
    bool operator==(const ShownLook&) const = default;
};

// Reads the widgets and not the rule, so it tells what the user sees. It describes the selected
// item, which the caller must choose first.
ShownLook PanelOf(TfmDesigner* d)
{
    return {d->pForeColor->Value, d->pBackColor->Value, d->chBold->isChecked(), d->chItalic->isChecked(),
            d->chForeground->isChecked(), d->cbStyle->currentText()};
}

// Picks a style as a user would: the index is set and activated emitted by hand, since Qt does not
// send it for a change made in code. A failed ASSERT leaves only this helper; the calling test
// goes on.
void ChooseStyle(TfmDesigner* d, const QString& name)
{
    const int i = d->cbStyle->findText(name);
    ASSERT_GE(i, 0) << name.toStdString();
    d->cbStyle->setCurrentIndex(i);
    emit d->cbStyle->activated(i);
}

TEST_F(DesignerTest, SharedStylesAreWhatTheUserSawAfterApplyOkAndReload)
{
    MessageRecorder boxes;
    {
        QFile f(SchemesDir() + QStringLiteral("/Light.clr"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The colours are decimal numbers in BGR order: 32768 is 0x008000, a green, 255 is red,
        // and 16777215 is 0xFFFFFF, white. The scheme name is Cyrillic, so the file is encoded as
        // Windows-1251.
        f.write(EncodeCp1251(QStringLiteral(
            "<Styles><Scheme Name=\"Светлая\"><Style Name=\"Comments\" Foreground=\"32768\" FontStyle=\"I\"/>"
            "<Style Name=\"Strings\" Foreground=\"255\" Background=\"16777215\" FontStyle=\"B\"/></Scheme></Styles>")));
    }
    TfmDesigner* d = Open(0);
    d->icbFiles->setCurrentIndex(d->icbFiles->findText(QStringLiteral("VBS")));
    // Choosing the entry in code loads nothing, so the load is called directly.
    d->LoadChosenScheme();
    // The controls for shared styles are switched on by this key combination; the ASSERT after it
    // shows that it took effect.
    QTest::keyClick(d, Qt::Key_F12, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    ASSERT_TRUE(d->cbStyle->isEnabled());
    d->Tree->setCurrentItem(d->Tree->topLevelItem(0));
    d->edStylesFile->setText(QStringLiteral("Light.clr"));

    const QString ops = QStringLiteral("Операторы"), funcs = QStringLiteral("Функции"),
                  consts = QStringLiteral("Константы");
    // Choosing a style gives the rule its look.
    d->Tree->setCurrentItem(Item(d, ops));
    ChooseStyle(d, QStringLiteral("Comments"));
    const ShownLook comments{0x008000, 16777215, false, true, false, QStringLiteral("Comments")};
    EXPECT_EQ(PanelOf(d).Fore, comments.Fore);
    EXPECT_TRUE(PanelOf(d).Italic);
    EXPECT_FALSE(PanelOf(d).Bold);
    // A second rule choosing it changes neither the first nor the style.
    d->Tree->setCurrentItem(Item(d, funcs));
    // Two rules now use the same style. The checks after this make sure that each keeps a look of
    // its own instead of writing through to the shared style.
    ChooseStyle(d, QStringLiteral("Comments"));
    d->Tree->setCurrentItem(Item(d, ops));
    EXPECT_EQ(PanelOf(d).Fore, 0x008000);
    EXPECT_TRUE(PanelOf(d).Italic);
    // Recolouring a rule of the style changes that rule only.
    d->Tree->setCurrentItem(Item(d, funcs));
    // This rule now uses Comments but with its own colour. Selecting the first rule again shows
    // that the style and its other user were left alone.
    d->SetSwatchColor(1, 0x0080FF);
    EXPECT_EQ(PanelOf(d).Fore, 0x0080FF);
    d->Tree->setCurrentItem(Item(d, ops));
    EXPECT_EQ(PanelOf(d).Fore, 0x008000);
    // And a third rule takes another style, then a bold switch.
    d->Tree->setCurrentItem(Item(d, consts));
    ChooseStyle(d, QStringLiteral("Strings"));
    // Strings is bold only, so the click adds italic on top of the chosen style. It is one more
    // departure from a style that has to last through saving.
    d->chItalic->click();

    // The looks are recorded before anything is written, so they can be compared with what a new
    // window reads from the file.
    std::map<QString, ShownLook> shown;
    for (const QString& name : {ops, funcs, consts}) {
        d->Tree->setCurrentItem(Item(d, name));
        shown[name] = PanelOf(d);
    }
    d->SampleMemo->setText(QStringLiteral("and abs boolean"));
    const long sampleAnd = ForeAt(d->SampleMemo, QStringLiteral("and"));
    const long sampleAbs = ForeAt(d->SampleMemo, QStringLiteral("abs"));
    d->btApply->click();
    // OK after Apply closes the window. The look read back must be the same although the scheme
    // had been applied already.
    d->btOk->click();
    ASSERT_FALSE(d->isVisible());
    EXPECT_TRUE(boxes.shown().empty());

    // A second designer loads the scheme from disk, so a match with the recorded looks shows that
    // the file holds everything the user saw.
    TfmDesigner* again = Open(0);
    again->icbFiles->setCurrentIndex(again->icbFiles->findText(QStringLiteral("VBS")));
    again->LoadChosenScheme();
    for (const QString& name : {ops, funcs, consts}) {
        again->Tree->setCurrentItem(Item(again, name));
        EXPECT_EQ(PanelOf(again), shown[name]) << name.toStdString();
    }
    again->SampleMemo->setText(QStringLiteral("and abs boolean"));
    EXPECT_EQ(ForeAt(again->SampleMemo, QStringLiteral("and")), sampleAnd);
    EXPECT_EQ(ForeAt(again->SampleMemo, QStringLiteral("abs")), sampleAbs);

    // A styles file chosen outside the schemes folder is not read, and the
    // user is told why.
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(QStringLiteral("Other.clr"));
    // A copy of the file that has just worked. It differs only in its folder, so the refusal must
    // come from the place and not from the contents.
    QFile::copy(SchemesDir() + QStringLiteral("/Light.clr"), outside);
    TfmDesigner::SetFileDialog([&](QWidget*, const QStringList&, bool) { return outside; });
    QTest::keyClick(again, Qt::Key_F12, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    again->Tree->setCurrentItem(again->Tree->topLevelItem(0));
    again->btStylesFile->click();
    TfmDesigner::SetFileDialog({});
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("только из папки схем"))) << boxes.shown()[0].text.toStdString();
    EXPECT_EQ(again->SynUniSyn().Styles, nullptr);
}

TEST_F(DesignerTest, AnEmptySchemesFolderAsksWhereTheWorkGoesAndKeepsItUntilWritten)
{
    MessageRecorder boxes;
    QTemporaryDir empty;
    // Built by hand because Open always uses the planted folder, while this test needs one without
    // any scheme.
    designers_.push_back(std::make_unique<TfmDesigner>(empty.path(), 0));
    TfmDesigner* d = designers_.back().get();
    d->show();
    d->FormShow();
    ASSERT_EQ(d->icbFiles->count(), 0);
    // Gives the window unsaved work that has no file to go to, which is the case the test is
    // about.
    d->DoAddRangeToRoot();
    d->Tree->FinishEditing();
    ASSERT_TRUE(d->btApply->isEnabled());

    // The file dialog cancelled: nothing said, nothing closed, nothing lost.
    QStringList asked;
    QString answer;
    // Counts the calls and checks that the dialog was opened for saving. It returns what `answer`
    // holds at the time of the click, so a file is named only from the second OK on.
    TfmDesigner::SetFileDialog([&](QWidget*, const QStringList& filters, bool save) {
        EXPECT_TRUE(save);
        asked << filters.join(QLatin1Char(';'));
        return answer;
    });
    d->btOk->click();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(d->btApply->isEnabled());
    EXPECT_TRUE(boxes.shown().empty());

    // Named: written once, closed with OK.
    answer = empty.filePath(QStringLiteral("MINE.hlr"));
    d->btOk->click();
    TfmDesigner::SetFileDialog({});
    // One dialog for each OK. A second one in the same click would mean that the name was asked
    // for twice or the scheme written twice.
    EXPECT_EQ(asked.size(), 2);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_TRUE(boxes.shown().empty());
    // Read with a fresh object straight from the named file, so the check does not rest on
    // anything the closed window still holds.
    auto back = std::make_unique<TSynUniSyn>();
    back->LoadFromFile(answer);
    ASSERT_EQ(back->RootRange->RangeCount(), 1);
    EXPECT_EQ(back->RootRange->Ranges[0]->Name, QStringLiteral("New"));
}

TEST_F(DesignerTest, ASchemeThatCannotBeWrittenIsToldOnceAndTheWindowStays)
{
    MessageRecorder boxes;
    TfmDesigner* d = Open(8);
    // A folder stands where the scheme file should be written.
    const QString blocked = SchemesDir() + QStringLiteral("/Blocked.hlr");
    // A folder under the file's own name makes writing fail whatever rights the test runs with;
    // removing write permission would not stop root.
    ASSERT_TRUE(QDir().mkpath(blocked));
    d->Design().SchemeFile = blocked;
    d->DoAddRangeToRoot();
    d->Tree->FinishEditing();
    d->btOk->click();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, MsgKind::Error);
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("не удается записать"))) << boxes.shown()[0].text.toStdString();
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(d->btApply->isEnabled());
    // A failed OK must not count as a confirmed close, and the changes stay waiting with Apply
    // still enabled.
    EXPECT_FALSE(d->CloseConfirmed);
}


TEST_F(DesignerTest, InformationBoxesCarryTheirCaptions)
{
    MessageRecorder boxes;
    TfmDesigner* d = Open(8);
    QTest::keyClick(d, Qt::Key_F1, Qt::ControlModifier);
    QTest::keyClick(d, Qt::Key_F1);
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("О подсветке..."));
    EXPECT_TRUE(boxes.shown()[0].text.startsWith(QStringLiteral("Имя: ")));
    EXPECT_EQ(boxes.shown()[1].caption, QStringLiteral("About..."));
    // Other boxes keep the program's caption.
    d->DoDeleteNode();
    // The recorder keeps boxes in the order they appeared: the two information boxes came first,
    // so the deletion's question is the third.
    ASSERT_EQ(boxes.shown().size(), 3u);
    EXPECT_EQ(boxes.shown()[2].caption, QStringLiteral("Подтверждение"));
}

TEST_F(DesignerTest, ARefusedKeywordLineLeavesTheMemoAsTheListIsAndApplyWritesWhatItShows)
{
    MessageRecorder boxes;
    TfmDesigner* d = Open(6);
    QTreeWidgetItem* kw = KeywordItem(d, "function");
    ASSERT_NE(kw, nullptr);
    d->Tree->setCurrentItem(kw);
    auto* list = static_cast<TSynKeyList*>(d->SelectedNode()->Rule);
    const std::vector<std::string> words = list->Words;

    // A single line of 400000 characters, far over what a keyword may have.
    QApplication::clipboard()->setText(QString(400000, QLatin1Char('w')));
    d->Memo->setFocus();
    d->Memo->moveCursor(QTextCursor::End);
    QTest::keyClick(d->Memo, Qt::Key_Return);
    // Taken after Return, so it ends with the empty line where the paste goes. That line adds no
    // word, which is why the list is still compared with the original words.
    const QString before = d->Memo->toPlainText();
    QTest::keyClick(d->Memo, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, MsgKind::Error);
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("длиннее допустимых"))) << boxes.shown()[0].text.toStdString();
    // The memo shows what the list holds, and the caret stands where the
    // refused text would have gone.
    EXPECT_EQ(d->Memo->toPlainText(), before);
    EXPECT_EQ(list->Words, words);
    // Typed without moving the caret first. That "ww" becomes a word of its own shows that the
    // caret stayed on the empty line after the refusal.
    QTest::keyClicks(d->Memo, QStringLiteral("ww"));
    EXPECT_EQ(boxes.shown().size(), 1u);
    std::vector<std::string> withWw = words;
    withWw.push_back("ww");
    EXPECT_EQ(list->Words, withWw);
    // Undo and redo step over the refused paste: it never comes back.
    for (int i = 0; i < 3; ++i) {
        // The typed word has only two letters, so "www" in the memo could come only from the
        // refused text. The search therefore finds even a part of it.
        QTest::keyClick(d->Memo, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_FALSE(d->Memo->toPlainText().contains(QStringLiteral("www"))) << i;
    }
    // Redo step by step with the program's key for it (Ctrl+Y is no
    // redo under X11).
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(d->Memo, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    // Three undos and three redos must end where the typing did, with no box shown on the way.
    EXPECT_EQ(d->Memo->toPlainText(), before + QStringLiteral("ww"));
    EXPECT_EQ(boxes.shown().size(), 1u);

    // Apply writes exactly the memo's lines.
    d->btApply->click();
    TSynUniSyn back;
    back.LoadFromFile(SchemesDir() + QStringLiteral("/JS.hlr"));
    const TSynKeyList* written = nullptr;
    // Looks through the nested ranges with a stack instead of recursion. The list is recognised by
    // its name together with a word it holds, since a name alone may occur more than once.
    std::vector<const TSynRange*> todo{back.RootRange.get()};
    while (!todo.empty() && !written) {
        const TSynRange* r = todo.back();
        todo.pop_back();
        for (const auto& k : r->KeyLists)
            if (k->Name == list->Name && std::find(k->Words.begin(), k->Words.end(), "function") != k->Words.end())
                written = k.get();
        for (const auto& sub : r->Ranges)
            todo.push_back(sub.get());
    }
    ASSERT_NE(written, nullptr);
    QStringList shown = d->Memo->toPlainText().split(QLatin1Char('\n'));
    std::vector<std::string> shownWords;
    for (const QString& l : shown)
        shownWords.push_back(l.toStdString());
    // The file is compared with the lines in the memo and not with the list in memory, so what the
    // user sees is what has to be on disk.
    EXPECT_EQ(written->Words, shownWords);
}

// A keyword list of megabytes: a key typed in its memo reads back only
// the line it changed, the sample compiles when the memo is left rather
// than at each pause in typing, and Apply writes every edit.
TEST_F(DesignerTest, AKeyInALargeKeywordMemoReadsOnlyItsLineAndApplyWritesEveryEdit)
{
    MessageRecorder boxes;
    TfmDesigner* d = Open(6);
    // The memo's focus change matters later in this test, and Qt delivers focus events only in an
    // active window. Hence the wait until it really is active.
    QApplication::setActiveWindow(d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(d));
    d->Tree->setCurrentItem(KeywordItem(d, "function"));
    auto* list = static_cast<TSynKeyList*>(d->SelectedNode()->Rule);
    const int count = 330000;
    QString big;
    for (int i = 0; i < count; ++i)
        big += QStringLiteral("keyword%1\n").arg(i);
    // 330000 lines come to about 4.5 million characters: eight for "keyword" and the line break,
    // and up to six for the number.
    ASSERT_GT(big.size(), 3500000);
    d->Memo->setPlainText(big);
    ASSERT_TRUE(boxes.shown().empty());
    // The text ends with a line break, so the memo has 330001 lines, but the last one is empty and
    // counts as no word.
    ASSERT_EQ(list->Words.size(), size_t(count));
    int compiles = 0;
    QObject::connect(&d->SynUniSyn(), &TSynUniSyn::changed, d, [&] { ++compiles; });
    // Brings on any update still waiting from the large text and then resets the counter, so that
    // only what the typing causes is counted.
    d->TotalUpdate();
    compiles = 0;
    // The counter runs over the life of the designer, so its value is kept and only the difference
    // is looked at.
    const qint64 read = d->Design().KeywordLinesRead();

    d->Memo->setFocus();
    d->Memo->moveCursor(QTextCursor::End); // the empty line after the last word
    QTest::keyClicks(d->Memo, QStringLiteral("zzlast"));
    // Longer than the pause after which a small list updates the sample, as the first test of this
    // fixture shows. For a list of this size nothing may be compiled yet.
    QTest::qWait(400); // a pause in typing
    d->Memo->moveCursor(QTextCursor::Start);
    QTest::keyClick(d->Memo, Qt::Key_X);
    QTest::keyClick(d->Memo, Qt::Key_End);
    QTest::keyClick(d->Memo, Qt::Key_Return);
    QTest::keyClicks(d->Memo, QStringLiteral("mid"));
    QTest::qWait(400);
    // Eleven keys: each read its own line back (Return two), no more.
    EXPECT_LE(d->Design().KeywordLinesRead() - read, 12);
    EXPECT_EQ(compiles, 0);
    // The memo began with 330001 lines, and one Return added another. The word count comes out the
    // same because "zzlast" filled the empty last line.
    EXPECT_EQ(d->lbKeywordCount->text(), QStringLiteral("Строк: %1").arg(count + 2));
    ASSERT_EQ(list->Words.size(), size_t(count + 2));
    EXPECT_EQ(list->Words[0], "xkeyword0");
    EXPECT_EQ(list->Words[1], "mid");
    EXPECT_EQ(list->Words.back(), "zzlast");
    d->SampleMemo->setText(QStringLiteral("keyword5 zzlast"));
    // The rule holds the new word already, but the sample still works from the compiled scheme of
    // before, so the two words differ in colour until the memo is left.
    EXPECT_NE(ForeAt(d->SampleMemo, QStringLiteral("zzlast")), ForeAt(d->SampleMemo, QStringLiteral("keyword5")));

    // Leaving the memo compiles once: the sample colours the new word as
    // the list's others.
    d->Tree->setFocus();
    // Exactly one compile for all the edits together, started by the memo losing the focus.
    EXPECT_EQ(compiles, 1);
    EXPECT_EQ(ForeAt(d->SampleMemo, QStringLiteral("zzlast")), ForeAt(d->SampleMemo, QStringLiteral("keyword5")));

    d->btApply->click();
    EXPECT_TRUE(boxes.shown().empty());
    TSynUniSyn back;
    back.LoadFromFile(SchemesDir() + QStringLiteral("/JS.hlr"));
    const TSynKeyList* written = nullptr;
    std::vector<const TSynRange*> todo{back.RootRange.get()};
    while (!todo.empty() && !written) {
        const TSynRange* r = todo.back();
        todo.pop_back();
        // The list is recognised by its last word, which the test typed itself, so no other list
        // of the scheme can be taken for it.
        for (const auto& k : r->KeyLists)
            if (!k->Words.empty() && k->Words.back() == "zzlast")
                written = k.get();
        for (const auto& sub : r->Ranges)
            todo.push_back(sub.get());
    }
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->Words, list->Words);
}

// Every text field of the property pages and the tree's names, given a
// value far over what any reader of schemes takes: a field whose value a
// reader would refuse refuses it at once with a message and shows the rule
// as it stands; what a field takes, Apply writes and the program reads
// back as shown; a refused field leaves the scheme's file as it was.
TEST_F(DesignerTest, OverLongValuesInEveryTextFieldAreRefusedThereOrWrittenReadably)
{
    struct FieldCase {
        const char* field;
        bool refused;
    };
    const FieldCase cases[] = {{"edFrom", true},           {"edTo", true},         {"Memo", true},
                               {"edDelimitersRange", false}, {"edDelimitersRoot", false}, {"edSymbSet", false},
                               {"edStylesFile", false},    {"name", false}};
    // 5000 times "x" and then "yz". The sequence "xyz" occurs just once, at the end, so searching
    // for it tells whether the pasted value is still there. As a character set, the value is only
    // x, y and z.
    const QString value = QString(5000, QLatin1Char('x')) + QStringLiteral("yz");
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.field);
        MessageRecorder boxes;
        TfmDesigner* d = Open(7);
        const QString file = SchemesDir() + QStringLiteral("/VBS.hlr");
        // Read again in each round, because earlier rounds that were accepted have changed the
        // file. The comparison must be with the state this window started from.
        const QByteArray bytes = ReadFile(file);
        const QString field = QLatin1String(c.field);
        // The node whose page holds the field.
        if (field == QLatin1String("name")
            || (field.startsWith(QLatin1String("ed")) && field != QLatin1String("edDelimitersRoot")
                && field != QLatin1String("edStylesFile") && field != QLatin1String("edSymbSet"))) {
            ASSERT_NE(Item(d, QStringLiteral("Строка")), nullptr);
            d->Tree->setCurrentItem(Item(d, QStringLiteral("Строка")));
        } else if (field == QLatin1String("Memo")) {
            d->Tree->setCurrentItem(KeywordItem(d, "dim"));
        } else if (field == QLatin1String("edSymbSet")) {
            // The scheme need not have a set of its own, so one is added to bring up the page with
            // this box. It goes to the end of the root's sets, where the reading back looks for
            // it.
            d->DoAddSetToRoot();
            d->Tree->FinishEditing();
        } else {
            d->Tree->setCurrentItem(d->Tree->topLevelItem(0));
        }
        QApplication::clipboard()->setText(value);
        QWidget* edit = nullptr;
        if (field == QLatin1String("name")) {
            d->Tree->setFocus();
            QTest::keyClick(d->Tree, Qt::Key_F2);
            // The box for a name exists only while the tree is editing, so it is looked up after
            // F2.
            edit = d->Tree->viewport()->findChild<QLineEdit*>();
        } else {
            if (field == QLatin1String("edStylesFile"))
                QTest::keyClick(d, Qt::Key_F12, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
            // Matches the names in the table to the widgets. at() throws for a name that is not
            // listed, so a mistyped case stops the test instead of being passed over.
            const std::map<QString, QWidget*> fields{
                {QStringLiteral("edFrom"), d->edFrom},
                {QStringLiteral("edTo"), d->edTo},
                {QStringLiteral("Memo"), d->Memo},
                {QStringLiteral("edDelimitersRange"), d->edDelimitersRange},
                {QStringLiteral("edDelimitersRoot"), d->edDelimitersRoot},
                {QStringLiteral("edSymbSet"), d->edSymbSet},
                {QStringLiteral("edStylesFile"), d->edStylesFile}};
            edit = fields.at(field);
        }
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        // Selecting all first makes the paste replace the old value instead of adding to it.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        if (field == QLatin1String("name")) {
            // The tree's box itself takes the whole value. Whether a name is accepted is decided
            // when editing ends, so the checks for it come after FinishEditing.
            EXPECT_EQ(static_cast<QLineEdit*>(edit)->text(), value);
            d->Tree->FinishEditing();
        }
        const QString shown = field == QLatin1String("name")  ? d->SelectedNode()->Rule->Name
            : field == QLatin1String("Memo")                   ? d->Memo->toPlainText()
                                                               : static_cast<QLineEdit*>(edit)->text();
        if (c.refused) {
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_EQ(boxes.shown()[0].kind, MsgKind::Error);
            EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("длиннее допустимых")));
            // The field must go back to what the rule holds, so no trace of the pasted value may
            // remain in it.
            EXPECT_FALSE(shown.contains(QStringLiteral("xyz")));
            EXPECT_FALSE(d->btApply->isEnabled());
            // OK writes even without changes. As the refused value never reached the rule, the
            // result has to be the same file byte for byte.
            d->btOk->click(); // writes what the rules hold: the same scheme
            EXPECT_TRUE(ReadFile(file) == bytes);
            continue;
        }
        EXPECT_TRUE(boxes.shown().empty()) << (boxes.shown().empty() ? "" : boxes.shown()[0].text.toStdString());
        ASSERT_TRUE(d->btApply->isEnabled()) << shown.size();
        d->btApply->click();
        EXPECT_TRUE(boxes.shown().empty());
        TSynUniSyn back;
        // Accepting a value in the field is not enough: the program's own reader must take the
        // file written with it.
        ASSERT_NO_THROW(back.LoadFromFile(file));
        if (field == QLatin1String("name")) {
            EXPECT_TRUE(ReadFile(file).contains(value.toLatin1()));
        } else if (field == QLatin1String("edStylesFile")) {
            EXPECT_EQ(back.StylesFile, shown);
        } else {
            // A character set: the characters shown, each once.
            const TSynRange* r = back.RootRange.get();
            QString set;
            if (field == QLatin1String("edDelimitersRange")) {
                for (const auto& sub : r->Ranges)
                    if (sub->Name == QStringLiteral("Строка"))
                        set = BytesToQString(CharSetToStr(sub->Delimiters));
            } else if (field == QLatin1String("edSymbSet")) {
                ASSERT_FALSE(r->Sets.empty());
                set = BytesToQString(CharSetToStr(r->Sets.back()->Symbols));
            } else {
                set = BytesToQString(CharSetToStr(r->Delimiters));
            }
            // Compared as sets, because the stored form drops repeats and need not keep the order.
            // The 5002 pasted characters come back as three.
            EXPECT_EQ(QSet<QChar>(set.begin(), set.end()), QSet<QChar>(shown.begin(), shown.end()));
        }
    }
}

// Control characters pasted into the designer's fields never reach the
// scheme file: the edit boxes and the rule names take them out, the
// keyword memo refuses the line; the file written stays XML 1.0, judged
// by xmllint.
TEST_F(DesignerTest, AControlCharacterPastedInAFieldNeverReachesTheSchemeFile)
{
    // The judge is an outside program, so the test is skipped, and not failed, where it is
    // missing.
    if (QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty())
        GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
    // Three control characters that XML 1.0 does not allow, in between and after "q" and "z". With
    // them taken out, "qz" is left, and the checks below look for that.
    const QString pasted = QStringLiteral("q") + QChar(1) + QChar(0x0B) + QStringLiteral("z") + QChar(0x1F);
    for (const char* field : {"edFrom", "edTo", "edDelimitersRange", "edDelimitersRoot", "edSymbSet", "name", "Memo"}) {
        SCOPED_TRACE(field);
        MessageRecorder boxes;
        TfmDesigner* d = Open(7);
        const QString file = SchemesDir() + QStringLiteral("/VBS.hlr");
        const QString f = QLatin1String(field);
        if (f == QLatin1String("edDelimitersRoot"))
            d->Tree->setCurrentItem(d->Tree->topLevelItem(0));
        else if (f == QLatin1String("Memo"))
            d->Tree->setCurrentItem(KeywordItem(d, "dim"));
        else if (f == QLatin1String("edSymbSet")) {
            d->DoAddSetToRoot();
            d->Tree->FinishEditing();
        } else
            d->Tree->setCurrentItem(Item(d, QStringLiteral("Строка")));
        QApplication::clipboard()->setText(pasted);
        QWidget* edit = nullptr;
        if (f == QLatin1String("name")) {
            d->Tree->setFocus();
            QTest::keyClick(d->Tree, Qt::Key_F2);
            edit = d->Tree->viewport()->findChild<QLineEdit*>();
        } else {
            // The widget is looked for by object name first, and the map serves the boxes not
            // found that way. The memo is not in the map, so it has to be found by its name.
            edit = d->findChild<QWidget*>(f);
            if (!edit) {
                const std::map<QString, QWidget*> fields{{QStringLiteral("edFrom"), d->edFrom},
                                                         {QStringLiteral("edTo"), d->edTo},
                                                         {QStringLiteral("edDelimitersRange"), d->edDelimitersRange},
                                                         {QStringLiteral("edDelimitersRoot"), d->edDelimitersRoot},
                                                         {QStringLiteral("edSymbSet"), d->edSymbSet}};
                edit = fields.at(f);
            }
        }
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        if (f == QLatin1String("Memo")) {
            // The memo gets a new line for the paste, so a refusal concerns that line alone. The
            // boxes keep their text and take the paste at the end.
            d->Memo->moveCursor(QTextCursor::End);
            QTest::keyClick(edit, Qt::Key_Return);
        } else {
            QTest::keyClick(edit, Qt::Key_End);
        }
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        if (f == QLatin1String("name"))
            d->Tree->FinishEditing();
        if (f == QLatin1String("Memo")) {
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("управляющий символ"))) << boxes.shown()[0].text.toStdString();
            EXPECT_FALSE(d->Memo->toPlainText().contains(QChar(1)));
            // The refused line changed nothing that could be saved. A word typed in its place
            // gives Apply something to write, so the memo's case goes through the same check of
            // the file.
            QTest::keyClicks(d->Memo, QStringLiteral("qz"));
        } else {
            EXPECT_TRUE(boxes.shown().empty());
            const QString shown = f == QLatin1String("name") ? d->SelectedNode()->Rule->Name : static_cast<QLineEdit*>(edit)->text();
            // The boxes for character sets are left out, because a set need not show q and z side
            // by side.
            EXPECT_TRUE(shown.contains(QStringLiteral("qz")) || f.contains(QLatin1String("Delim")) || f == QLatin1String("edSymbSet"))
                << shown.toStdString();
            EXPECT_FALSE(shown.contains(QChar(1)) || shown.contains(QChar(0x0B)) || shown.contains(QChar(0x1F)));
        }
        ASSERT_TRUE(d->btApply->isEnabled());
        d->btApply->click();
        EXPECT_FALSE(d->btApply->isEnabled());
        const QByteArray bytes = ReadFile(file);
        // Looks at the raw bytes, since a check after parsing could miss a character that the
        // reader drops or replaces.
        EXPECT_FALSE(bytes.contains('\x01') || bytes.contains('\x0B') || bytes.contains('\x1F'));
        // The scheme is Windows-1251 without a declaration: the judge is told.
        QProcess lint;
        lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("-")});
        ASSERT_TRUE(lint.waitForStarted(60000));
        // Without a declaration, an XML parser takes the bytes for UTF-8 and would stop at the
        // first Cyrillic letter. The declaration is only sent to xmllint and is not part of the
        // file.
        lint.write("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n" + bytes);
        // Closing the pipe tells xmllint that its input has ended; until then it would go on
        // waiting, and waitForFinished would run into its time limit.
        lint.closeWriteChannel();
        ASSERT_TRUE(lint.waitForFinished(60000));
        EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
    }
}

// A scheme the program could not read back is never written: here its
// styles file (chosen in the root page after Ctrl+Alt+Shift+F12) is no
// styles file, and a reader of the scheme would stop at it.
TEST_F(DesignerTest, ApplyNeverWritesASchemeTheProgramCannotReadBack)
{
    MessageRecorder boxes;
    TfmDesigner* d = Open(8);
    const QString file = SchemesDir() + QStringLiteral("/CSS.hlr");
    const QByteArray bytes = ReadFile(file);
    {
        QFile f(SchemesDir() + QStringLiteral("/broken.clr"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The text stops inside a tag, so the file exists in the right folder but cannot be
        // parsed.
        f.write("<Styles><Style Name=\"x\"");
    }
    QTest::keyClick(d, Qt::Key_F12, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    d->Tree->setCurrentItem(d->Tree->topLevelItem(0));
    d->edStylesFile->setFocus();
    d->edStylesFile->selectAll();
    QTest::keyClicks(d->edStylesFile, QStringLiteral("broken.clr"));
    boxes.QueueAnswers({});
    // Typing the file's name may have brought up boxes of its own, so only those added by Apply
    // are counted.
    const size_t before = boxes.shown().size();
    d->btApply->click();
    ASSERT_EQ(boxes.shown().size(), before + 1);
    EXPECT_EQ(boxes.shown().back().kind, MsgKind::Error);
    EXPECT_TRUE(boxes.shown().back().text.contains(QStringLiteral("не изменен"))) << boxes.shown().back().text.toStdString();
    // The scheme is tried before the old file is touched, so after the refusal every byte is still
    // there. Apply stays enabled so that the user can correct the name and try again.
    EXPECT_TRUE(ReadFile(file) == bytes);
    EXPECT_TRUE(d->btApply->isEnabled());
    // Named back, the scheme is written and reads.
    d->edStylesFile->clear();
    d->btApply->click();
    EXPECT_FALSE(d->btApply->isEnabled());
    TSynUniSyn back;
    EXPECT_NO_THROW(back.LoadFromFile(file));
}

// Undo and redo in the keyword memo step through every edit, the list
// following each, with the update of the sample running between keys.
TEST_F(DesignerTest, RedoInTheKeywordMemoRestoresEveryStep)
{
    TfmDesigner* d = Open(6);
    d->Tree->setCurrentItem(KeywordItem(d, "function"));
    auto* list = static_cast<TSynKeyList*>(d->SelectedNode()->Rule);
    d->Memo->setFocus();
    d->Memo->moveCursor(QTextCursor::End);
    // The first entry is the memo before any typing, the state that undo has to get back to.
    QStringList steps{d->Memo->toPlainText()};
    for (const char* word : {"aa", "bb", "cc"}) {
        QTest::keyClick(d->Memo, Qt::Key_Return);
        QTest::keyClicks(d->Memo, QString::fromLatin1(word));
        d->Memo->moveCursor(QTextCursor::End); // a caret move ends the step
        // Long enough for the delayed update of the sample to run. That update must not touch the
        // memo's text, as Qt drops the redo steps when a document is edited.
        QTest::qWait(200);
        steps << d->Memo->toPlainText();
    }
    // The memo's words: one a line, a line break at the end makes no word.
    auto lines = [](const QString& t) {
        // Gives the words a memo text stands for. "aa\nbb\n" splits into three parts, the last one
        // empty and dropped, which leaves two words.
        std::vector<std::string> w;
        for (const QString& l : t.split(QLatin1Char('\n')))
            w.push_back(l.toStdString());
        if (t.endsWith(QLatin1Char('\n')))
            w.pop_back();
        return w;
    };
    // Undone back to the start, whatever steps the memo made of the typing;
    // then redone, each step back in turn, to the end.
    QStringList seen{d->Memo->toPlainText()};
    // How many undo steps the typing made is up to Qt, so each state seen is recorded. The limit
    // of 20 keeps a broken undo from looping for ever.
    while (d->Memo->toPlainText() != steps[0] && seen.size() < 20) {
        QTest::keyClick(d->Memo, Qt::Key_Z, Qt::ControlModifier);
        QTest::qWait(200);
        seen << d->Memo->toPlainText();
    }
    ASSERT_EQ(d->Memo->toPlainText(), steps[0]);
    ASSERT_GE(seen.size(), 3); // at least two steps to redo
    EXPECT_EQ(list->Words, lines(steps[0]));
    // The last entry of `seen` is the state now showing, so redo starts at the one before it and
    // goes back to entry 0. With four entries, three redos must give seen[2], seen[1] and seen[0].
    for (qsizetype i = seen.size() - 2; i >= 0; --i) {
        QTest::keyClick(d->Memo, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::qWait(200);
        EXPECT_EQ(d->Memo->toPlainText(), seen[i]) << i;
        EXPECT_EQ(list->Words, lines(seen[i])) << i;
    }
    EXPECT_EQ(d->Memo->toPlainText(), steps.back());
}

TEST_F(DesignerTest, AnImportedSyntaxFileSaysWhichCharactersItLost)
{
    MessageRecorder boxes;
    TfmDesigner* d = Open(8);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.stx"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xEF\xBB\xBF#TITLE=M\xE9\n#KEYWORD=Words\nalpha\n\xE2\x86\x92\n");
    }
    TfmDesigner::SetFileDialog([&](QWidget*, const QStringList&, bool) { return path; });
    d->rootLoadFromFileClick();
    TfmDesigner::SetFileDialog({});
    ASSERT_EQ(boxes.shown().size(), 1u);
    // A warning and not an error: the file is loaded all the same, and the message lists what was
    // lost.
    EXPECT_EQ(boxes.shown()[0].kind, MsgKind::Warning);
    // "#TITLE=M" takes eight columns, so the bad byte stands in column 9; the byte order mark is
    // not counted.
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("строка 1, столбец 9 (байт 0xE9)")));
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("«→» (строка 4, столбец 1)")));
    // A character that cannot be kept is replaced by a question mark, so the rest of the title
    // stays.
    EXPECT_EQ(d->SynUniSyn().Info.Name, QStringLiteral("M?"));
    ASSERT_NE(Item(d, QStringLiteral("Words")), nullptr);
}

TEST_F(DesignerTest, ANewFileWrittenByApplyIsTheChoosersScheme)
{
    MessageRecorder boxes;
    QTemporaryDir empty;
    designers_.push_back(std::make_unique<TfmDesigner>(empty.path(), 0));
    TfmDesigner* d = designers_.back().get();
    d->show();
    d->FormShow();
    ASSERT_EQ(d->icbFiles->count(), 0);
    d->DoAddRangeToRoot();
    d->Tree->FinishEditing();
    const QString path = empty.filePath(QStringLiteral("Mine.hlr"));
    TfmDesigner::SetFileDialog([&](QWidget*, const QStringList&, bool) { return path; });
    d->btApply->click();
    TfmDesigner::SetFileDialog({});
    EXPECT_FALSE(d->btApply->isEnabled());
    // The chooser was empty when the window opened. Writing the first file must add it, under its
    // name in capitals and without the extension, and make it the current scheme.
    ASSERT_EQ(d->icbFiles->count(), 1);
    EXPECT_EQ(d->icbFiles->currentText(), QStringLiteral("MINE"));
    EXPECT_EQ(d->Design().SchemeFile, path);
    // Chosen again, it reads back what was written.
    d->icbFiles->activated(0);
    EXPECT_EQ(d->SynUniSyn().RootRange->RangeCount(), 1);
    EXPECT_TRUE(boxes.shown().empty());
}

} // namespace

// The sample editor as the design sets it: keys typed into it, what it then
// holds, and the boxes its help keys open.
TEST_F(DesignerTest, SampleEditorKeysAndOptions)
{
    MessageRecorder boxes;
    TfmDesigner* d = Open(8);
    TSynEdit* s = d->SampleMemo;
    using B = QsciScintillaBase;
    // Gutter: "Terminal" in the workspace colour on the 3-D light colour,
    // with the hand cursor.
    char font[64] = {};
    // Scintilla copies the font name into the buffer given to it, so the buffer must have room for
    // the name and its closing zero.
    s->SendScintilla(B::SCI_STYLEGETFONT, (unsigned long)B::STYLE_LINENUMBER, font);
    EXPECT_STREQ(font, "Terminal");
    // System colours are symbolic values, whereas Scintilla reports plain BGR numbers. Going
    // through QColor and back resolves the name to the same kind of number.
    auto bgr = [](const char* name) {
        return long(QColorToColor(ColorToQColor(*StringToColor(QString::fromLatin1(name)))));
    };
    EXPECT_EQ(s->SendScintilla(B::SCI_STYLEGETFORE, (unsigned long)B::STYLE_LINENUMBER), bgr("clAppWorkSpace"));
    EXPECT_EQ(s->SendScintilla(B::SCI_STYLEGETBACK, (unsigned long)B::STYLE_LINENUMBER), bgr("cl3DLight"));
    EXPECT_EQ(s->SendScintilla(B::SCI_GETMARGINCURSORN, 0UL), 8L);

    s->setText(QString());
    s->setFocus();
    // Tab inserts blanks (tab width 2); trailing blanks go once the caret
    // leaves their line; auto indent keeps the indent.
    QTest::keyClick(s, Qt::Key_Tab);
    QTest::keyClicks(s, QStringLiteral("abc   "));
    QTest::keyClick(s, Qt::Key_Return);
    QTest::keyClicks(s, QStringLiteral("x"));
    // Tab gave two blanks, the three after "abc" were dropped when Return moved the caret away,
    // and the new line took over the indent of two.
    EXPECT_EQ(s->Text(), QStringLiteral("  abc\n  x"));
    // Undo puts the blanks back and redo still works after it.
    QTest::keyClick(s, Qt::Key_Z, Qt::ControlModifier);
    // Undo goes back past the trimming, so the three blanks are there again. The trimming must not
    // run once more at this point, as a new edit would throw away what redo needs.
    QTest::keyClick(s, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(s->Text().startsWith(QStringLiteral("  abc   "))) << s->Text().toStdString();
    QTest::keyClick(s, Qt::Key_Y, Qt::ControlModifier);
    QTest::keyClick(s, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(s->Text(), QStringLiteral("  abc\n  x"));

    // Home goes to the first non-blank first; Alt+Shift with the arrows
    // selects a column.
    QTest::keyClick(s, Qt::Key_Home);
    // Columns count from 1, so after two blanks the "x" stands in column 3.
    EXPECT_EQ(s->CaretX(), 3);
    s->SetCaretXY(3, 1);
    QTest::keyClick(s, Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier);
    QTest::keyClick(s, Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_TRUE(s->ColumnSelection());
    EXPECT_EQ(s->SelPieces(), QStringList({QStringLiteral("a"), QStringLiteral("x")}));

    // Ctrl+J completes from the sample's own words.
    s->setText(QStringLiteral("samplewordone\nsam"));
    s->SetCaretXY(4, 2);
    int asked = 0;
    QObject::connect(s, &TSynEdit::autoCompletionRequested, [&] { ++asked; });
    QTest::keyClick(s, Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(s->isListActive());
    QTest::keyClick(s, Qt::Key_Return);
    EXPECT_EQ(s->Text(), QStringLiteral("samplewordone\nsamplewordone"));

    // Dragging the scroll box names the line that comes to the top.
    s->setText(QStringLiteral("line\n").repeated(300));
    QScrollBar* bar = s->verticalScrollBar();
    // The tip belongs to dragging, so the slider is marked as held down before it moves.
    bar->setSliderDown(true);
    bar->setSliderPosition(40);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Строка: 41"));
    bar->setSliderDown(false);

    // Ctrl+F1 in the sample is the scheme's information box, F1 the about box.
    QTest::keyClick(s, Qt::Key_F1, Qt::ControlModifier);
    QTest::keyClick(s, Qt::Key_F1);
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("О подсветке..."));
    EXPECT_EQ(boxes.shown()[1].caption, QStringLiteral("About..."));
}

