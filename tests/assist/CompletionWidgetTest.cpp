// The assistance in a real editor: the list opened by the delay and by
// Ctrl+Space, typing that narrows it, insertion with its fix-ups, the
// parameter hint, the snippets, and the hand-over between editors.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QListView>
#include <QTest>
#include <memory>

#include "AssistTables.h"
#include "core/editor/SynEdit.h"
#include "assist/CompletionController.h"
#include "assist/CompletionPopup.h"
#include "assist/ParamHintPopup.h"
#include "highlight/HighlightScheme.h"
#include "highlight/SynUniLexer.h"
#include "tests/support/TestEnv.h"

using namespace zkl;

namespace {

bool WaitFor(const std::function<bool()>& done, int ms = test::kLoadedWaitMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qSleep(5);
    }
    return true;
}

void Settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

class CompletionWidget : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::EnsureReferenceTables(); }

    void SetUp() override
    {
        base_ = BuildStaticCompletionList(options_);
        hintNames_ = BuildParamHintFunctionList(options_);
        snippets_.EndOfTokenChr = SnippetEndOfTokenChars();
        snippets_.Items = BuiltInCodeSnippets();
        TCompletionHost host;
        host.Options = [this]() -> const TAppOptions* { return &options_; };
        host.Base = [this] { return base_; };
        host.HintFunctions = [this] { return hintNames_; };
        host.Explorer = [this] { return explorer_; };
        host.Snippets = [this]() -> const TCodeSnippets* { return &snippets_; };
        host.Describe = [this](const QString& w) { described_ << w; };
        controller_ = std::make_unique<TCompletionController>(std::move(host));
        // Long enough that a loaded machine never runs it out between two
        // checks; the tests run it out themselves (RunDelay) except one.
        controller_->SetDelay(5000);
        controller_->SetHintDelay(20);
        editor_ = NewEditor();
        controller_->Attach(editor_.get());
    }
    void TearDown() override
    {
        controller_.reset();
        editor_.reset();
    }

    std::unique_ptr<TSynEdit> NewEditor()
    {
        auto e = std::make_unique<TSynEdit>();
        e->resize(500, 300);
        e->show();
        return e;
    }

    // Puts the text in and the caret at its end.
    void SetDoc(const QString& text)
    {
        editor_->SetText(text);
        editor_->SetSelStart(editor_->TextLength());
    }
    void Type(const QString& text)
    {
        QTest::keyClicks(editor_.get(), text);
        Settle();
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(editor_.get(), key, m);
        Settle();
    }
    // Does what the timer does when it runs out; true when the list shows.
    bool RunDelay()
    {
        if (controller_->DelayActive())
            controller_->ExecuteCompletion(controller_->PendingTrigger());
        Settle();
        return controller_->PopupVisible();
    }
    QStringList Visible() const { return controller_->Popup()->VisibleInserts(); }
    void ChooseInsert(const QString& insert)
    {
        const int row = int(Visible().indexOf(insert));
        ASSERT_GE(row, 0) << insert.toStdString();
        controller_->Popup()->SetCurrentRow(row);
    }

    TAppOptions options_;
    TCompletionList base_;
    QStringList hintNames_;
    TCodeSnippets snippets_;
    TExplorerQueries explorer_;
    QStringList described_;
    std::unique_ptr<TCompletionController> controller_;
    std::unique_ptr<TSynEdit> editor_;
};

} // namespace

TEST_F(CompletionWidget, DelayAfterTriggerOpensListAndTypingNarrowsIt)
{
    TCompletionController fresh{TCompletionHost()};
    EXPECT_EQ(fresh.Delay(), 2000); // until CodeDelay is stored

    SetDoc(QString());
    Type(QStringLiteral("<"));
    EXPECT_TRUE(controller_->DelayActive());
    EXPECT_EQ(controller_->PendingTrigger().Typed, u'<');
    controller_->SetDelay(30); // restarts the running timer
    ASSERT_TRUE(WaitFor([this] { return controller_->PopupVisible(); }));
    for (const QString& s : Visible())
        EXPECT_TRUE(s.startsWith(u'<')) << s.toStdString();
    Type(QStringLiteral("ta"));
    ASSERT_TRUE(controller_->PopupVisible());
    const QStringList ta = Visible();
    ASSERT_FALSE(ta.isEmpty());
    EXPECT_TRUE(ta.contains(QStringLiteral("<table></table>")));
    for (const QString& s : ta)
        EXPECT_TRUE(s.startsWith(QStringLiteral("<ta"), Qt::CaseInsensitive)) << s.toStdString();
    // Nothing matches any more: the list goes.
    Type(QStringLiteral("q"));
    EXPECT_FALSE(controller_->PopupVisible());
}

TEST_F(CompletionWidget, CharacterThatIsNoTriggerStopsTheDelay)
{
    SetDoc(QString());
    Type(QStringLiteral("<t"));
    EXPECT_FALSE(controller_->DelayActive());
    QTest::qWait(60);
    EXPECT_FALSE(controller_->PopupVisible());
}

TEST_F(CompletionWidget, EnterInsertsAndTheFixupPlacesTheCaretBetweenTheTags)
{
    SetDoc(QStringLiteral("x "));
    Type(QStringLiteral("<"));
    ASSERT_TRUE(RunDelay());
    Type(QStringLiteral("ta"));
    ChooseInsert(QStringLiteral("<table></table>"));
    Key(Qt::Key_Return);
    EXPECT_FALSE(controller_->PopupVisible());
    EXPECT_EQ(editor_->Text(), QStringLiteral("x <table></table>"));
    EXPECT_EQ(editor_->CaretX(), 10); // after "x <table>"
    EXPECT_TRUE(described_.isEmpty()); // InfoAftPaste is off
}

// The document's classes after "new" and "extends" (a class with a method
// of its own name inserts "Class()"), its addresses and files after an
// include statement; each only with its switch on.
TEST_F(CompletionWidget, SpaceAfterNewOffersClassesAndAfterIncludeTheFiles)
{
    explorer_.Query = [](int mode, const QString&, QStringList* names, QStringList* extras, QStringList*) {
        switch (mode) {
        case 1:
            *names = {QStringLiteral("Basket"), QStringLiteral("Plain")};
            *extras = {QStringLiteral("Basket()"), QString()};
            break;
        case 3:
            *names = {QStringLiteral("http://example.org/a.php"), QStringLiteral("lib.php")};
            break;
        case 4:
            *names = {QStringLiteral("$v")};
            *extras = {QString()};
            break;
        default:
            break;
        }
    };
    SetDoc(QStringLiteral("$o = new"));
    Type(QStringLiteral(" "));
    ASSERT_TRUE(RunDelay());
    ASSERT_GE(Visible().size(), 3);
    EXPECT_EQ(Visible().mid(0, 3), (QStringList{"Basket()", "Plain", "$v"}));
    EXPECT_EQ(PrettyPlainText(controller_->LastList().Items[0]), QStringLiteral("classBasket"));
    Type(QStringLiteral("Ba"));
    Key(Qt::Key_Return);
    EXPECT_EQ(editor_->Text(), QStringLiteral("$o = new Basket()"));
    EXPECT_EQ(editor_->CaretX(), 17); // between the brackets

    SetDoc(QStringLiteral("class A extends"));
    Type(QStringLiteral(" "));
    ASSERT_TRUE(RunDelay());
    ChooseInsert(QStringLiteral("Plain"));
    Key(Qt::Key_Return);
    EXPECT_EQ(editor_->Text(), QStringLiteral("class A extends Plain"));

    for (const char* statement : {"include", "require", "require_once"}) {
        SetDoc(QString::fromLatin1(statement));
        Type(QStringLiteral(" "));
        ASSERT_TRUE(RunDelay()) << statement;
        ASSERT_GE(Visible().size(), 3);
        EXPECT_EQ(Visible().mid(0, 3), (QStringList{"http://example.org/a.php", "lib.php", "$v"})) << statement;
        EXPECT_EQ(PrettyPlainText(controller_->LastList().Items[0]), QStringLiteral("addrhttp://example.org/a.php"));
        EXPECT_EQ(PrettyPlainText(controller_->LastList().Items[1]), QStringLiteral("filelib.php"));
        Key(Qt::Key_Escape);
    }
    // A quote after an include inside a link attribute lists them twice:
    // once for the attribute, once for the statement.
    SetDoc(QStringLiteral("<a href=include"));
    Type(QStringLiteral("'"));
    ASSERT_TRUE(RunDelay());
    EXPECT_EQ(Visible().mid(0, 5), (QStringList{"http://example.org/a.php", "lib.php", "http://example.org/a.php",
                                                "lib.php", "$v"}));
    Key(Qt::Key_Escape);

    // The switches close each source, and with it the space's reason to open.
    options_.UserClasses = false;
    SetDoc(QStringLiteral("$o = new"));
    Type(QStringLiteral(" "));
    EXPECT_FALSE(RunDelay());
    options_.UserFuncsVars = false;
    SetDoc(QStringLiteral("include"));
    Type(QStringLiteral(" "));
    EXPECT_FALSE(RunDelay());
}

// With InfoAftPaste on every insertion is described, also one of two
// characters that no fix-up touches.
TEST_F(CompletionWidget, InfoAfterPasteDescribesEveryInsertedItem)
{
    options_.InfoAftPaste = true;
    explorer_.Query = [](int mode, const QString&, QStringList* names, QStringList* extras, QStringList*) {
        if (mode == 4) {
            *names = {QStringLiteral("$v")};
            *extras = {QString()};
        }
    };
    SetDoc(QStringLiteral("$x = ab"));
    Key(Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(controller_->PopupVisible());
    ChooseInsert(QStringLiteral("abs()"));
    Key(Qt::Key_Tab);
    EXPECT_EQ(described_, QStringList{QStringLiteral("abs()")});
    SetDoc(QStringLiteral("y = "));
    Key(Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(controller_->PopupVisible());
    ChooseInsert(QStringLiteral("$v"));
    Key(Qt::Key_Return);
    EXPECT_EQ(editor_->Text(), QStringLiteral("y = $v"));
    EXPECT_EQ(described_, (QStringList{QStringLiteral("abs()"), QStringLiteral("$v")}));
}

TEST_F(CompletionWidget, FunctionInFrontOfEmptyPairLeavesOnePairAndOpensTheHint)
{
    // "ab" typed in front of "()", then Ctrl+Space and Tab on "abs()".
    SetDoc(QStringLiteral("$x = ab()"));
    editor_->SetCaretXY(8, 1);
    Key(Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(controller_->PopupVisible());
    for (const QString& s : Visible())
        EXPECT_TRUE(s.startsWith(QStringLiteral("ab"), Qt::CaseInsensitive)) << s.toStdString();
    ChooseInsert(QStringLiteral("abs()"));
    Key(Qt::Key_Tab);
    EXPECT_EQ(editor_->Text(), QStringLiteral("$x = abs()"));
    EXPECT_EQ(editor_->CaretX(), 10); // between the brackets
    EXPECT_TRUE(controller_->HintVisible());
    EXPECT_EQ(controller_->HintText(), QStringLiteral("mixed number"));
    // Insertion and fix-up are one undo step.
    editor_->undo();
    EXPECT_EQ(editor_->Text(), QStringLiteral("$x = ab()"));
}

TEST_F(CompletionWidget, TagWithoutCloseGetsBlankAndTheAttributeListFollows)
{
    SetDoc(QString());
    Type(QStringLiteral("<"));
    ASSERT_TRUE(RunDelay());
    Type(QStringLiteral("br"));
    ChooseInsert(QStringLiteral("<br>"));
    Key(Qt::Key_Enter);
    EXPECT_EQ(editor_->Text(), QStringLiteral("<br >"));
    EXPECT_EQ(editor_->CaretX(), 5);
    // The blank is typed input: the delay runs with a plain blank.
    EXPECT_TRUE(controller_->DelayActive());
    EXPECT_EQ(controller_->PendingTrigger().Typed, u' ');
    ASSERT_TRUE(RunDelay());
    EXPECT_TRUE(controller_->LastList().Inserts.contains(QStringLiteral("clear=")));
}

TEST_F(CompletionWidget, EscapeClosesAndNavigationKeysMoveTheCurrentRow)
{
    SetDoc(QStringLiteral("x"));
    Key(Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(controller_->PopupVisible());
    EXPECT_EQ(controller_->Popup()->CurrentRow(), 0);
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    EXPECT_EQ(controller_->Popup()->CurrentRow(), 2);
    Key(Qt::Key_Up);
    EXPECT_EQ(controller_->Popup()->CurrentRow(), 1);
    Key(Qt::Key_PageDown);
    EXPECT_GT(controller_->Popup()->CurrentRow(), 2);
    Key(Qt::Key_PageUp);
    Key(Qt::Key_PageUp);
    EXPECT_EQ(controller_->Popup()->CurrentRow(), 0);
    Key(Qt::Key_Escape);
    EXPECT_FALSE(controller_->PopupVisible());
    EXPECT_EQ(editor_->Text(), QStringLiteral("x")); // nothing typed by the keys
}

TEST_F(CompletionWidget, DoubleClickInserts)
{
    SetDoc(QStringLiteral("p { colo"));
    Key(Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(controller_->PopupVisible());
    ChooseInsert(QStringLiteral("color"));
    QListView* view = controller_->Popup()->View();
    const QRect r = view->visualRect(view->currentIndex());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    Settle();
    EXPECT_EQ(editor_->Text(), QStringLiteral("p { color"));
    EXPECT_FALSE(controller_->PopupVisible());
}

TEST_F(CompletionWidget, CtrlSpaceInCssRuleOffersPropertiesFirst)
{
    SetDoc(QStringLiteral("p { "));
    Key(Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(controller_->PopupVisible());
    const TCompletionList& l = controller_->LastList();
    ASSERT_GT(l.Count(), base_.Count());
    EXPECT_EQ(PrettyPlainText(l.Items[0]).left(4), QStringLiteral("css "));
    EXPECT_TRUE(Visible().contains(QStringLiteral("color")));
    EXPECT_EQ(l.Count() - base_.Count(), 146); // every property row, then the static list
}

TEST_F(CompletionWidget, ColonTypedOnRussianLayoutOpensTheValues)
{
    SetDoc(QStringLiteral("p { color"));
    // Shift+6 gives ":" on the Russian layout: the key is "6", the text ":".
    QKeyEvent press(QEvent::KeyPress, Qt::Key_6, Qt::ShiftModifier, QStringLiteral(":"));
    QApplication::sendEvent(editor_.get(), &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_6, Qt::ShiftModifier, QStringLiteral(":"));
    QApplication::sendEvent(editor_.get(), &release);
    Settle();
    EXPECT_EQ(editor_->Text(), QStringLiteral("p { color:"));
    EXPECT_EQ(controller_->PendingTrigger().Typed, u':');
    ASSERT_TRUE(RunDelay());
    EXPECT_TRUE(PrettyPlainText(controller_->LastList().Items[0]).startsWith(QStringLiteral("css value ")));
}

TEST_F(CompletionWidget, NothingOpensWhereTheRuleSaysNot)
{
    struct Case {
        const char* text;
        const char* typed;
    } cases[] = {
        {"<!-- a note", " "},   // a blank in a comment
        {"// a note", " "},     // a blank in a script comment
        {"<img src", "="},      // "=" after an attribute without values
        {"x", "."},             // "." after no object
    };
    for (const Case& c : cases) {
        SetDoc(QString::fromUtf8(c.text));
        Type(QString::fromUtf8(c.typed));
        EXPECT_TRUE(controller_->DelayActive()) << c.text;
        EXPECT_FALSE(RunDelay()) << c.text;
    }
    // Shift+Space opens the list even there.
    SetDoc(QStringLiteral("<!-- a note"));
    QTest::keyClick(editor_.get(), Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_TRUE(controller_->PendingTrigger().Shift);
    EXPECT_TRUE(RunDelay());
}

TEST_F(CompletionWidget, OpenBracketAfterKnownFunctionShowsItsHint)
{
    struct Case {
        const char* before;
        const char* hintPart;
    } cases[] = {
        {"$n = strlen", "string"}, // PHP
        {"document.write", ""},    // JavaScript method
    };
    for (const Case& c : cases) {
        SetDoc(QString::fromUtf8(c.before));
        Type(QStringLiteral("("));
        ASSERT_TRUE(WaitFor([this] { return controller_->HintVisible(); })) << c.before;
        EXPECT_TRUE(controller_->HintText().contains(QString::fromUtf8(c.hintPart))) << c.before;
        EXPECT_EQ(controller_->HintBoldStart(), 0);
        EXPECT_GT(controller_->HintBoldEnd(), 0);
        Key(Qt::Key_Escape);
    }
    // An unknown name shows nothing.
    SetDoc(QStringLiteral("nosuchfunction"));
    Type(QStringLiteral("("));
    QTest::qWait(60);
    EXPECT_FALSE(controller_->HintVisible());
}

TEST_F(CompletionWidget, HintFollowsTheCommasWithTheSecondParameterCurrent)
{
    SetDoc(QStringLiteral("substr($s"));
    Key(Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(controller_->HintVisible());
    const QString text = controller_->HintText();
    EXPECT_EQ(text.mid(controller_->HintBoldStart(), controller_->HintBoldEnd() - controller_->HintBoldStart()),
              QStringLiteral("string string,"));
    Type(QStringLiteral(", "));
    ASSERT_TRUE(controller_->HintVisible());
    EXPECT_EQ(controller_->HintText().mid(controller_->HintBoldStart(),
                                          controller_->HintBoldEnd() - controller_->HintBoldStart()),
              QStringLiteral(" int start [,")); // the data's optional part stays as written
    // Leaving the call closes the hint.
    Type(QStringLiteral("1)"));
    EXPECT_FALSE(controller_->HintVisible());
}

// The hint is a box of its own: the designed width, the info background,
// the current parameter in bold (not recoloured), under the caret line, and
// a long list wraps inside the width instead of widening the box.
TEST_F(CompletionWidget, HintIsDrawnInItsOwnBoxWithTheCurrentParameterBold)
{
    SetDoc(QStringLiteral("x = substr($s"));
    Key(Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(controller_->HintVisible());
    TParamHintPopup* box = controller_->HintPopup();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->width(), 262);
    EXPECT_FALSE(box->hasFocus());
    const QImage shot = box->grab().toImage();
    EXPECT_EQ(shot.pixelColor(box->width() - 3, box->height() - 3), box->palette().color(QPalette::ToolTipBase));
    // Under the caret line.
    const long pos = editor_->CharIndexToPos(editor_->CaretIndex());
    const int caretY = int(editor_->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, pos));
    EXPECT_GT(box->y(), editor_->viewport()->mapToGlobal(QPoint(0, caretY)).y());

    const auto boldRun = [box] {
        QString run;
        const QString text = box->Hint().Text;
        for (int i = 0; i < text.size(); ++i)
            if (box->FontAt(i).bold())
                run += text[i];
        return run;
    };
    EXPECT_EQ(boldRun(), QStringLiteral("string string,"));
    const QPoint opened = box->pos();
    Type(QStringLiteral(", 1"));
    EXPECT_EQ(boldRun(), QStringLiteral(" int start [,"));
    EXPECT_EQ(box->pos(), opened); // the box stays while the arguments are typed
    Key(Qt::Key_Escape);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(editor_->Text(), QStringLiteral("x = substr($s, 1"));

    // A list longer than the width wraps; the box grows in height only.
    explorer_.Query = [](int mode, const QString&, QStringList* names, QStringList* extras, QStringList*) {
        if (mode == 5)
            *names << QStringLiteral("longcall");
        if (extras)
            extras->clear();
    };
    explorer_.UserFunctionDeclaration = [](const QString&) {
        return QStringLiteral("function longcall($first_argument_name, $second_argument_name, "
                              "$third_argument_name, $fourth_argument_name)");
    };
    SetDoc(QStringLiteral("longcall($a, $b, $c"));
    Key(Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(controller_->HintVisible());
    EXPECT_EQ(box->width(), 262);
    EXPECT_GT(box->LineCount(), 1);
    EXPECT_EQ(boldRun(), QStringLiteral(" $third_argument_name,"));
}

TEST_F(CompletionWidget, UserFunctionHintsComeFromTheExplorer)
{
    explorer_.Query = [](int mode, const QString&, QStringList* names, QStringList* extras, QStringList*) {
        if (mode == 5)
            *names << QStringLiteral("Ship");
        if (extras)
            extras->clear();
    };
    explorer_.UserFunctionDeclaration = [](const QString& caption) {
        return caption == u"ship()" ? QStringLiteral("function Ship($order, $когда)") : QString();
    };
    SetDoc(QStringLiteral("Ship($a, "));
    Key(Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(controller_->HintVisible());
    EXPECT_EQ(controller_->HintText(), QStringLiteral("$order,  $когда"));
    EXPECT_EQ(controller_->HintText().mid(controller_->HintBoldStart()), QStringLiteral(" $когда"));
}

TEST_F(CompletionWidget, CtrlJExpandsSnippetWithTheCaretAtTheMarker)
{
    SetDoc(QStringLiteral("  td"));
    Key(Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(editor_->Text(), QStringLiteral("  <td></td>"));
    EXPECT_EQ(editor_->CaretX(), 7);
    SetDoc(QStringLiteral("  if"));
    Key(Qt::Key_J, Qt::ControlModifier);
    // A document without line breaks takes LF for the new ones.
    EXPECT_EQ(editor_->Text(), QStringLiteral("  if ()\n  {\n  \n  }\n  else\n  {\n  \n  }"));
    EXPECT_EQ(editor_->CaretY(), 1);
    EXPECT_EQ(editor_->CaretX(), 7);
    editor_->undo();
    EXPECT_EQ(editor_->Text(), QStringLiteral("  if"));
    // Ambiguous and read-only: nothing.
    SetDoc(QStringLiteral("t"));
    Key(Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(editor_->Text(), QStringLiteral("t"));
    SetDoc(QStringLiteral("td"));
    editor_->SetReadOnly(true);
    Key(Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(editor_->Text(), QStringLiteral("td"));
}

TEST_F(CompletionWidget, AnotherEditorTakesTheHelpersAndTheOldOneLosesThem)
{
    SetDoc(QStringLiteral("x"));
    Type(QStringLiteral("<"));
    ASSERT_TRUE(controller_->DelayActive());
    std::unique_ptr<TSynEdit> other = NewEditor();
    controller_->Attach(other.get());
    EXPECT_FALSE(controller_->DelayActive());
    QTest::qWait(60);
    EXPECT_FALSE(controller_->PopupVisible());
    // The old editor's keys no longer reach the helpers.
    Key(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_FALSE(controller_->PopupVisible());
    other->SetText(QStringLiteral("td"));
    other->SetSelStart(2);
    QTest::keyClick(other.get(), Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(other->Text(), QStringLiteral("<td></td>"));
    EXPECT_TRUE(editor_->Text().startsWith(QStringLiteral("x<")));
    // An open list goes with its editor.
    QTest::keyClick(other.get(), Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(controller_->PopupVisible());
    other.reset();
    EXPECT_EQ(controller_->Editor(), nullptr);
    EXPECT_FALSE(controller_->PopupVisible());
    EXPECT_FALSE(controller_->ExecuteCompletion(TShowTrigger::Shortcut()));
}

TEST_F(CompletionWidget, FocusLeavingTheEditorClosesTheList)
{
    QWidget other;
    other.show();
    Settle();
    editor_->activateWindow();
    editor_->setFocus();
    Settle();
    SetDoc(QStringLiteral("x"));
    Key(Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(controller_->PopupVisible());
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QApplication::sendEvent(editor_.get(), &out);
    EXPECT_FALSE(controller_->PopupVisible());
    Type(QStringLiteral("<"));
    QApplication::sendEvent(editor_.get(), &out);
    EXPECT_FALSE(controller_->DelayActive());
}

TEST(CompletionPopupFilter, PrefixIgnoringCase)
{
    const QStringList inserts = {QStringLiteral("<table></table>"), QStringLiteral("getDate()"),
                                 QStringLiteral("<TD></TD>"), QStringLiteral("$x")};
    EXPECT_EQ(FilterCompletion(inserts, QString()), (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(FilterCompletion(inserts, QStringLiteral("<t")), (QList<int>{0, 2}));
    EXPECT_EQ(FilterCompletion(inserts, QStringLiteral("GETD")), (QList<int>{1}));
    EXPECT_TRUE(FilterCompletion(inserts, QStringLiteral("zz")).isEmpty());
}

TEST_F(CompletionWidget, AttributeInFrontOfItsSignKeepsOneSignAndTheValuesFollow)
{
    SetDoc(QStringLiteral("<img al=\"\">"));
    editor_->SetCaretXY(8, 1); // after "al", in front of "="
    Key(Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(controller_->PopupVisible());
    ChooseInsert(QStringLiteral("align="));
    Key(Qt::Key_Return);
    EXPECT_EQ(editor_->Text(), QStringLiteral("<img align=\"\">"));
    EXPECT_EQ(editor_->CaretX(), 12); // after the one "="
    // The "=" counts as typed again: the delay runs for it, without modifiers.
    ASSERT_TRUE(controller_->DelayActive());
    EXPECT_EQ(controller_->PendingTrigger().Typed, u'=');
    EXPECT_FALSE(controller_->PendingTrigger().Shift);
    ASSERT_TRUE(RunDelay());
    EXPECT_TRUE(PrettyPlainText(controller_->LastList().Items[0]).startsWith(QStringLiteral("value ")));
}

TEST_F(CompletionWidget, MixedCaseCInterfaceNameShowsItsHint)
{
    SetDoc(QStringLiteral("newXS"));
    Type(QStringLiteral("("));
    ASSERT_TRUE(WaitFor([this] { return controller_->HintVisible(); }));
    EXPECT_NE(controller_->HintText(), QStringLiteral("* параметры отсутствуют *"));
}

TEST_F(CompletionWidget, SelectedTextEndsTheTextBeforeTheCaret)
{
    // The tag ends inside the selection: from its start the caret is still in
    // the tag, so the tag's attributes come first.
    SetDoc(QStringLiteral("<img src=\"a.gif\">text"));
    editor_->Select(5, 12);
    Key(Qt::Key_Space, Qt::ControlModifier);
    ASSERT_FALSE(controller_->LastList().Items.isEmpty());
    EXPECT_TRUE(PrettyPlainText(controller_->LastList().Items[0]).startsWith(QStringLiteral("attr ")));
}

TEST_F(CompletionWidget, ObjectMembersFollowTheExplorersRecordFarBackInALongDocument)
{
    // The explorer counts every line end as two characters; the document has
    // LF ends, so its record lies thousands of characters from where the
    // same count of the document's own characters would reach.
    QString doc = QStringLiteral("<?php\n// Корзина\n");
    for (int i = 0; i < 6000; ++i)
        doc += QStringLiteral("$v%1 = %1; // ещё строка\n").arg(i);
    doc += QStringLiteral("$cart = new Basket();\n");
    for (int i = 0; i < 6000; ++i)
        doc += QStringLiteral("echo $v%1;\n").arg(i);
    const int pos = int(NormalizeCrLf(doc).indexOf(QStringLiteral("$cart")));
    explorer_.VariablePos = [pos](const QString& v) { return v == u"$cart" ? pos : -1; };
    explorer_.ClassCaption = [](const QString& c) { return c == u"basket" ? QStringLiteral("Basket") : QString(); };
    explorer_.Query = [](int mode, const QString& cls, QStringList* names, QStringList* extras, QStringList* members) {
        if (mode == 2 && cls == u"Basket") {
            *names = {QStringLiteral("save"), QStringLiteral("items")};
            *extras = {QStringLiteral("function save()"), QString()};
            *members << QStringLiteral("save") << QStringLiteral("items");
        }
    };
    editor_->LoadFromBytes(doc.toUtf8());
    editor_->SetSelStart(editor_->TextLength());
    Type(QStringLiteral("$cart->"));
    ASSERT_TRUE(RunDelay());
    EXPECT_EQ(Visible().mid(0, 2), (QStringList{"save", "items"}));
    Type(QStringLiteral("sa"));
    Key(Qt::Key_Return);
    EXPECT_TRUE(editor_->Text().endsWith(QStringLiteral("\n$cart->save")));

    // A line typed in front of the record moves it: the explorer's next pass
    // gives the new offset, and the class is found there again.
    editor_->SetSelStart(0);
    Type(QStringLiteral("//"));
    Key(Qt::Key_Return);
    const int moved = int(NormalizeCrLf(editor_->Text()).indexOf(QStringLiteral("$cart")));
    explorer_.VariablePos = [moved](const QString& v) { return v == u"$cart" ? moved : -1; };
    editor_->SetSelStart(editor_->TextLength());
    Type(QStringLiteral(";"));
    Key(Qt::Key_Return);
    Type(QStringLiteral("$cart->"));
    ASSERT_TRUE(RunDelay());
    EXPECT_EQ(Visible().mid(0, 2), (QStringList{"save", "items"}));
}

// A JavaScript context offers no PHP: in a .js document, in a page's script
// block, and after a JavaScript object's "." in any page. Elsewhere a page
// may hold PHP, and its functions stay on offer.
TEST_F(CompletionWidget, AJavaScriptContextOffersNoPhpFunctions)
{
    auto offers = [&](const QString& text) {
        SetDoc(text);
        Key(Qt::Key_Space, Qt::ControlModifier);
        const QStringList inserts = controller_->LastList().Inserts;
        controller_->ClosePopup();
        return inserts;
    };
    EXPECT_TRUE(offers(QStringLiteral("$v = getE")).contains(QStringLiteral("getenv()")));
    const QStringList afterObject = offers(QStringLiteral("x = document.getE"));
    EXPECT_FALSE(afterObject.contains(QStringLiteral("getenv()")));
    EXPECT_FALSE(afterObject.contains(QStringLiteral("strlen()")));
    EXPECT_TRUE(afterObject.contains(QStringLiteral("write()"))); // document's own members come first
    EXPECT_TRUE(afterObject.contains(QStringLiteral("document"))); // and the static list's objects

    // The editor of a .js document, coloured by the JavaScript scheme.
    auto syn = std::make_shared<TSynUniSyn>();
    syn->LoadFromFile(QStringLiteral(ZKL_SOURCE_DIR "/data/schemes/JS.hlr"));
    syn->Tag = 6;
    AttachHighlighter(editor_.get(), std::make_shared<THighlightScheme>(syn));
    for (const char* text : {"var s = getE", "x = document.getE", "f(str"}) {
        const QStringList inJs = offers(QString::fromLatin1(text));
        EXPECT_FALSE(inJs.contains(QStringLiteral("getenv()"))) << text;
        EXPECT_FALSE(inJs.contains(QStringLiteral("strlen()"))) << text;
        EXPECT_TRUE(inJs.contains(QStringLiteral("document"))) << text;
    }

    // A page: its script blocks are JavaScript, the rest may hold PHP.
    auto html = std::make_shared<TSynUniSyn>();
    html->LoadFromFile(QStringLiteral(ZKL_SOURCE_DIR "/data/schemes/HTML.hlr"));
    html->Tag = 1;
    AttachHighlighter(editor_.get(), std::make_shared<THighlightScheme>(html));
    EXPECT_FALSE(offers(QStringLiteral("<p>x</p>\n<script>\nvar s = getE")).contains(QStringLiteral("getenv()")));
    EXPECT_FALSE(offers(QStringLiteral("<script type=\"text/javascript\">var s = str")).contains(QStringLiteral("strlen()")));
    EXPECT_TRUE(offers(QStringLiteral("<script>x</script>\n<?php $v = getE")).contains(QStringLiteral("getenv()")));
    EXPECT_TRUE(offers(QStringLiteral("<p>getE")).contains(QStringLiteral("getenv()")));
    AttachHighlighter(editor_.get(), nullptr);
}

namespace {

// The editor coloured by a scheme of data/schemes, as a document of that
// language is.
void UseScheme(TSynEdit* editor, const char* file, int langCode)
{
    auto syn = std::make_shared<TSynUniSyn>();
    syn->LoadFromFile(QStringLiteral(ZKL_SOURCE_DIR "/data/schemes/") + QLatin1String(file));
    syn->Tag = langCode;
    AttachHighlighter(editor, std::make_shared<THighlightScheme>(syn));
}

} // namespace

TEST_F(CompletionWidget, ThePickedItemsHintIsItsOwnAndAHandTypedCallAsksTheLanguageAtTheCaret)
{
    struct Case {
        const char* scheme;
        int lang;
        const char* text;   // the document, the caret at its end
        const char* picked; // the start of the picked row's visible text
        const char* hint;   // a part of the hint shown
    } cases[] = {
        // "write" is a JavaScript method and a Perl function.
        {"JS.hlr", 6, "document.wr", "method write(", "expression1"},
        {"HTML.hlr", 1, "<p>x</p>\n<script>\ndocument.wr", "method write(", "expression1"},
        // "substr" is a Perl, PHP and JavaScript function.
        {"PERL.hlr", 4, "my $s = sub", "perl substr", "OFFSET"},
        {"HTML.hlr", 1, "<?php\n$s = sub", "string substr(", "int start"},
        // In a PHP page the Perl item picked is Perl's.
        {"HTML.hlr", 1, "<?php\n$s = sub", "perl substr", "OFFSET"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        UseScheme(editor_.get(), c.scheme, c.lang);
        SetDoc(QString::fromUtf8(c.text));
        Key(Qt::Key_Space, Qt::ControlModifier);
        ASSERT_TRUE(controller_->PopupVisible());
        int row = 0;
        for (; row < controller_->Popup()->VisibleCount(); ++row) {
            controller_->Popup()->SetCurrentRow(row);
            if (PrettyPlainText(controller_->Popup()->CurrentItem()).startsWith(QString::fromUtf8(c.picked)))
                break;
        }
        ASSERT_LT(row, controller_->Popup()->VisibleCount()) << c.picked;
        Key(Qt::Key_Return);
        ASSERT_TRUE(controller_->HintVisible());
        EXPECT_TRUE(controller_->HintText().contains(QString::fromUtf8(c.hint))) << controller_->HintText().toStdString();
        // Typing the arguments keeps the picked item's hint, the second
        // parameter now current.
        Type(QStringLiteral("$a, "));
        ASSERT_TRUE(controller_->HintVisible());
        EXPECT_TRUE(controller_->HintText().contains(QString::fromUtf8(c.hint))) << controller_->HintText().toStdString();
        EXPECT_GT(controller_->HintBoldStart(), 0);
        Key(Qt::Key_Escape);
    }

    // "(" typed by hand: the language at the caret answers first.
    struct Typed {
        const char* scheme;
        int lang;
        const char* text;
        const char* hint;
    } typed[] = {
        {"JS.hlr", 6, "var s = write", "expression1"},
        {"HTML.hlr", 1, "<p>x</p>\n<script>\nx = write", "expression1"},
        {"HTML.hlr", 1, "<script>x</script>\n<?php\n$s = substr", "int start"},
        {"PERL.hlr", 4, "my $s = substr", "OFFSET"},
        {"PHP.hlr", 9, "<p><?php $s = substr", "int start"},
    };
    for (const Typed& c : typed) {
        SCOPED_TRACE(c.text);
        UseScheme(editor_.get(), c.scheme, c.lang);
        SetDoc(QString::fromUtf8(c.text));
        Type(QStringLiteral("("));
        ASSERT_TRUE(WaitFor([this] { return controller_->HintVisible(); }));
        EXPECT_TRUE(controller_->HintText().contains(QString::fromUtf8(c.hint))) << controller_->HintText().toStdString();
        Key(Qt::Key_Escape);
    }
    AttachHighlighter(editor_.get(), nullptr);
}

// The hint asks the ranges at the caret after every key; that styles the
// edited line, never the text above it again (at the end of a long page the
// whole text each key).
TEST_F(CompletionWidget, KeysTypedUnderTheHintAtTheEndOfALongPageRestyleOnlyTheirLine)
{
    // Watched before the highlighter's own handler is connected, so each
    // styling pass is seen where it starts.
    int firstLineStyled = -1;
    QObject::connect(editor_.get(), &QsciScintillaBase::SCN_STYLENEEDED, editor_.get(), [&](int) {
        const long from = editor_->SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED);
        const int line = int(editor_->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, from));
        firstLineStyled = firstLineStyled < 0 ? line : std::min(firstLineStyled, line);
    });
    UseScheme(editor_.get(), "HTML.hlr", 1);
    QString text;
    for (int i = 0; i < 2000; ++i)
        text += QStringLiteral("<p class=\"x\">lorem ipsum</p>\n");
    SetDoc(text + QStringLiteral("<script>\ndocument.write"));
    const int lastLine = int(editor_->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT)) - 1;
    Type(QStringLiteral("("));
    ASSERT_TRUE(WaitFor([this] { return controller_->HintVisible(); }));
    // All styled, as the background styling leaves a page.
    editor_->SendScintilla(QsciScintillaBase::SCI_COLOURISE,
                           static_cast<unsigned long>(editor_->SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED)), -1L);
    firstLineStyled = -1;
    for (const QString& key : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral(", ")}) {
        Type(key);
        ASSERT_TRUE(controller_->HintVisible()) << key.toStdString();
    }
    EXPECT_GT(controller_->HintBoldStart(), 0); // the second parameter now
    EXPECT_GE(firstLineStyled, lastLine);
    AttachHighlighter(editor_.get(), nullptr);
}

TEST_F(CompletionWidget, CssIsOfferedAfterABraceOnlyWhereCssCanStand)
{
    struct Case {
        const char* scheme;
        int lang;
        const char* text;   // ends right after "{"
        bool css;
    } cases[] = {
        {"JS.hlr", 6, "function greet(name) {", false},
        {"HTML.hlr", 1, "<script>\nfunction greet(name) {", false},
        {"HTML.hlr", 1, "<?php\nif ($a) {", false},
        {"HTML.hlr", 1, "<?php if ($a) { ?>\n<p>{", false},
        {"PHP.hlr", 9, "<?php\nfunction f() {", false},
        {"PERL.hlr", 4, "sub greet {", false},
        {"JAVA.hlr", 5, "class A {", false},
        {"VBS.hlr", 7, "x = \"{", false},
        {"HTML.hlr", 1, "<p>a {", false},
        // A style block's rule left open ends with the block: the script
        // and the markup below it are no CSS.
        {"HTML.hlr", 1, "<style>\nh1 {\n</style>\n<script>\nfunction greet(name) {", false},
        {"PHP.hlr", 9, "<style>\nh1 {\n</style>\n<script>\nif (a) {", false},
        {"HTML.hlr", 1, "<style>\nh1 { color: red;\n</STYLE >\n<p>a {", false},
        {"CSS.hlr", 8, "p {", true},
        {"HTML.hlr", 1, "<style>\np {", true},
        {"PHP.hlr", 9, "<style>\np {", true},
        {"VRML.hlr", 3, "Transform {", true},
    };
    auto offersCss = [this] {
        for (const QString& item : controller_->LastList().Items)
            if (PrettyPlainText(item).startsWith(QStringLiteral("css ")))
                return true;
        return false;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        UseScheme(editor_.get(), c.scheme, c.lang);
        SetDoc(QString::fromUtf8(c.text).chopped(1));
        // "{" typed opens the list only for CSS (or a VRML node).
        Type(QStringLiteral("{"));
        EXPECT_EQ(RunDelay(), c.css);
        controller_->ClosePopup();
        // Ctrl+Space on the next line: CSS only where CSS stands.
        Key(Qt::Key_Return);
        Key(Qt::Key_Space, Qt::ControlModifier);
        EXPECT_EQ(offersCss(), c.css);
        controller_->ClosePopup();
    }
    // The walk: a function's body in a .js file offers document's
    // members after "document.", and no CSS.
    UseScheme(editor_.get(), "JS.hlr", 6);
    SetDoc(QStringLiteral("function greet(name) {\nvar el = document"));
    Type(QStringLiteral("."));
    ASSERT_TRUE(RunDelay());
    EXPECT_FALSE(offersCss());
    EXPECT_TRUE(Visible().contains(QStringLiteral("write()")));
    controller_->ClosePopup();
    // A style block begins with no rule open, whatever the block above it
    // left open; a rule's "{" in it opens the properties.
    for (const char* scheme : {"HTML.hlr", "PHP.hlr"}) {
        SCOPED_TRACE(scheme);
        UseScheme(editor_.get(), scheme, QByteArray(scheme) == "PHP.hlr" ? 9 : 1);
        SetDoc(QStringLiteral("<style>\nh1 {\n</style>\n<p>x</p>\n<style media=\"all\">\n"));
        Key(Qt::Key_Space, Qt::ControlModifier);
        EXPECT_FALSE(offersCss());
        controller_->ClosePopup();
        Type(QStringLiteral("p {"));
        EXPECT_TRUE(RunDelay());
        EXPECT_TRUE(offersCss());
        controller_->ClosePopup();
        SetDoc(QStringLiteral("<style>\nh1 {\n"));
        Key(Qt::Key_Space, Qt::ControlModifier);
        EXPECT_TRUE(offersCss());
        controller_->ClosePopup();
    }
    // A style attribute of a page is CSS, also after a script's "{".
    UseScheme(editor_.get(), "HTML.hlr", 1);
    SetDoc(QStringLiteral("<script>if (a) {</script>\n<p style=\"col"));
    Key(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_TRUE(offersCss());
    controller_->ClosePopup();
    AttachHighlighter(editor_.get(), nullptr);
}
