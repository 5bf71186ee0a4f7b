// The editing tools' commands on a real main window: the dialogs driven as a
// user drives them, the replacement left selected as one undo step, marks
// kept on their lines, read-only documents left alone, copy as HTML.
#include <gtest/gtest.h>

#include "app/document/DocumentWindow.h"
#include "app/mainwindow/MainWindow.h"
#include "app/tools/EditingToolHooks.h"
#include "app/tools/TextToolDialogs.h"
#include "core/Routines.h"
#include "core/editor/SynEdit.h"
#include "highlight/HighlightScheme.h"
#include "highlight/SynUniImport.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/TestEnv.h"
#include "tools/LineMarks.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <Qsci/qscilexer.h>
#include <functional>

using namespace zkl;

namespace {

class EditingToolsTest : public zkl::test::MainWindowFixture {
protected:
    TfmEditor* Doc(const QString& text, const char* lineBreak = "\r\n")
    {
        MarkCurrentVersion();
        Start();
        TfmEditor* w = main_->ActiveDocWindow();
        EXPECT_NE(w, nullptr);
        if (!w)
            return nullptr;
        w->seEditor->SetLineBreak(lineBreak);
        w->seEditor->SetText(text);
        w->seEditor->SetModified(false);
        return w;
    }
    zkl::test::MessageRecorder messages_;
    // Near the left edge: a radio button takes clicks on its mark and text only.
    static void Click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }
    static QRadioButton* Radio(QWidget* d, const char* name)
    {
        return d->findChild<QRadioButton*>(QString::fromLatin1(name));
    }
};

} // namespace

TEST_F(EditingToolsTest, CaseDialogRemembersTheConfirmedChoiceAndDoubleClickRunsIt)
{
    TfmEditor* w = Doc(QStringLiteral("hello world. how are you?"));
    TSynEdit* e = w->seEditor;
    e->Select(0, e->TextLength());
    // First opening: "В ВЕРХНИЙ РЕГИСТР"; a double click on sentences runs it.
    EXPECT_TRUE(RunWithDialog<TfmChangeCase>("dxChangeTextCase", [](TfmChangeCase* d) {
        EXPECT_TRUE(Radio(d, "rbUpper")->isChecked());
        QTest::mouseDClick(Radio(d, "rbSentences"), Qt::LeftButton);
    }));
    EXPECT_EQ(e->Text(), QStringLiteral("Hello world. How are you?"));
    EXPECT_EQ(e->SelText(), e->Text());
    EXPECT_EQ(main_->LastCaseChoice, QStringLiteral("rbSentences"));
    // Cancel keeps the choice and the text.
    EXPECT_TRUE(RunWithDialog<TfmChangeCase>("dxChangeTextCase", [](TfmChangeCase* d) {
        EXPECT_TRUE(Radio(d, "rbSentences")->isChecked());
        Click(Radio(d, "rbUpper"));
        Click(d->btClose);
    }));
    EXPECT_EQ(main_->LastCaseChoice, QStringLiteral("rbSentences"));
    EXPECT_EQ(e->Text(), QStringLiteral("Hello world. How are you?"));
    // The block upper case stays inside the document's code page.
    e->SetText(QStringLiteral("µ ґ ёж"));
    e->Select(0, e->TextLength());
    RunWithDialog<TfmChangeCase>("dxChangeTextCase", [](TfmChangeCase* d) {
        Click(Radio(d, "rbUpper"));
        Click(d->btOk);
    });
    EXPECT_EQ(e->Text(), QStringLiteral("µ Ґ ЁЖ"));
    // Without a selection no dialog opens.
    e->SetSelStart(0);
    EXPECT_FALSE(RunWithDialog<TfmChangeCase>("dxChangeTextCase", [](TfmChangeCase* d) { d->reject(); }));
}

TEST_F(EditingToolsTest, CommentUsesTheEditorsLineBreaksAndIsOneUndoStep)
{
    TfmEditor* w = Doc(QStringLiteral("a\n\nb\nrest"), "\n");
    TSynEdit* e = w->seEditor;
    e->Select(0, 4); // "a\n\nb"
    EXPECT_TRUE(RunWithDialog<TfmComment>("dxComment", [](TfmComment* d) {
        EXPECT_EQ(d->lbTitle->text(), QStringLiteral("Закомментировать блок текста"));
        EXPECT_TRUE(Radio(d, "rb4")->isChecked()); // LastCommentStyle starts at 4
        Click(Radio(d, "rb2"));
        Click(d->btOk);
    }));
    EXPECT_EQ(e->Text(), QStringLiteral("//a\n\n//b\nrest"));
    EXPECT_EQ(e->SelText(), QStringLiteral("//a\n\n//b"));
    EXPECT_EQ(main_->CommentStyle, 2);
    EXPECT_TRUE(e->Modified());
    e->undo();
    EXPECT_EQ(e->Text(), QStringLiteral("a\n\nb\nrest"));
    // A commented selection opens in uncomment mode; uncommenting keeps the style.
    e->redo();
    e->Select(0, 9);
    main_->CommentStyle = 3;
    EXPECT_TRUE(RunWithDialog<TfmComment>("dxComment", [](TfmComment* d) {
        EXPECT_EQ(d->lbTitle->text(), QStringLiteral("Раскомментировать блок текста"));
        EXPECT_TRUE(Radio(d, "rb2")->isChecked());
        Click(d->btOk);
    }));
    EXPECT_EQ(e->Text(), QStringLiteral("a\n\nb\nrest"));
    EXPECT_EQ(main_->CommentStyle, 3);
}

// The comment tool reads a marker as the document's highlighter does: in
// Roundcube's installer/check.php line 44 begins with a quoted array key,
// which is no VBScript comment, so Ctrl+K offers to comment it; a real "//"
// comment of the same file is still offered for uncommenting. A run that
// leaves the text as it was leaves the document unmodified.
TEST_F(EditingToolsTest, CommentToolReadsMarkersAsTheLanguageDoes)
{
    ASSERT_TRUE(test::PlantCarriedSchemes(prog_.path()));
    QFile source(test::DataPath(QStringLiteral("php/rc-check.php")));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    MarkCurrentVersion();
    Start(WriteFile(QStringLiteral("check.php"), bytes));
    ASSERT_TRUE(ShowActive());
    TfmEditor* w = main_->ActiveDocWindow();
    ASSERT_TRUE(w);
    TSynEdit* e = w->seEditor;
    ASSERT_NE(e->lexer(), nullptr);
    auto selectLine = [&](int line) {
        e->Select(e->IndexOfLineStart(line), e->IndexOfLineStart(line + 1) - e->IndexOfLineStart(line));
    };
    auto ctrlK = [&](const std::function<void(TfmComment*)>& drive) {
        return WithModal<TfmComment>([&] { QTest::keyClick(e, Qt::Key_K, Qt::ControlModifier); }, drive);
    };
    const QString line44 = e->LineText(44);
    ASSERT_EQ(line44, QStringLiteral("    'Zip'       => 'zip',"));
    selectLine(44);
    EXPECT_TRUE(ctrlK([](TfmComment* d) {
        EXPECT_EQ(d->lbTitle->text(), QStringLiteral("Закомментировать блок текста"));
        EXPECT_TRUE(Radio(d, "rb4")->isChecked()); // the last style, not VBScript
        Click(Radio(d, "rb2"));
        Click(d->btOk);
    }));
    EXPECT_EQ(e->LineText(44), QStringLiteral("//") + line44);
    EXPECT_TRUE(e->Modified());
    e->undo();
    EXPECT_EQ(e->Text().toUtf8(), bytes);
    e->SetModified(false);

    // A real comment: uncommented with its own style.
    ASSERT_EQ(e->LineText(128), QStringLiteral("// get extensions location"));
    selectLine(128);
    EXPECT_TRUE(ctrlK([](TfmComment* d) {
        EXPECT_EQ(d->lbTitle->text(), QStringLiteral("Раскомментировать блок текста"));
        EXPECT_TRUE(Radio(d, "rb2")->isChecked());
        Click(d->btOk);
    }));
    EXPECT_EQ(e->LineText(128), QStringLiteral(" get extensions location"));
    e->undo();
    e->SetModified(false);

    // Uncommenting with a style whose marker the text lacks changes nothing
    // and marks nothing.
    selectLine(128);
    EXPECT_TRUE(ctrlK([](TfmComment* d) {
        Click(Radio(d, "rb1"));
        Click(d->btOk);
    }));
    EXPECT_EQ(e->Text().toUtf8(), bytes);
    EXPECT_FALSE(e->Modified());
    ForgetChanges();
}

// A scheme imported from another editor's syntax file (here saved over the
// JavaScript one, as the designer saves it) names its comments in English
// ("Line comment", "Block comment"): a comment there is still offered for
// uncommenting.
TEST_F(EditingToolsTest, CommentToolReadsCommentsOfAnImportedScheme)
{
    TSynUniSyn imported;
    ASSERT_TRUE(ImportEditPlusBytes("#TITLE=Zed\n#DELIMITER=,(){}[]-+*%/=\"'~!&|<>?:;.\n#QUOTATION1=\"\n"
                                    "#LINECOMMENT=//\n#COMMENTON=/*\n#COMMENTOFF=*/\n#CASE=n\n#KEYWORD=Words\nvar\n",
                                    *imported.RootRange, imported.Info)
                    .isEmpty());
    imported.Info.Name = QStringLiteral("JavaScript");
    imported.Info.Extensions = QStringLiteral("js");
    qputenv("ZKL_PROGRAM_DIR", prog_.path().toLocal8Bit());
    ASSERT_TRUE(QDir().mkpath(SchemesDir()));
    imported.SaveToFile(SchemesDir() + QStringLiteral("/JS.hlr"));
    MarkCurrentVersion();
    const QByteArray bytes = "// a note\n/* old */ var a = 1;\nvar s = \"// no\";\n";
    Start(WriteFile(QStringLiteral("code.js"), bytes));
    ASSERT_TRUE(ShowActive());
    TSynEdit* e = main_->ActiveDocWindow()->seEditor;
    ASSERT_NE(e->lexer(), nullptr);
    const struct Case {
        int line;
        const char* title;
        const char* style; // the style offered
    } cases[] = {
        {2, "Раскомментировать блок текста", "rb3"},
        {1, "Раскомментировать блок текста", "rb2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_TRUE(ShowActive());
        e->Select(e->IndexOfLineStart(c.line), e->IndexOfLineStart(c.line + 1) - e->IndexOfLineStart(c.line));
        EXPECT_TRUE(WithModal<TfmComment>([&] { QTest::keyClick(e, Qt::Key_K, Qt::ControlModifier); },
                                          [&](TfmComment* d) {
                                              EXPECT_EQ(d->lbTitle->text(), QString::fromUtf8(c.title));
                                              EXPECT_TRUE(Radio(d, c.style)->isChecked());
                                              QTest::keyClick(d, Qt::Key_Escape);
                                          }));
    }
    EXPECT_EQ(e->Text().toUtf8(), bytes);
    ForgetChanges();
}

TEST_F(EditingToolsTest, RecodeOkAtOnceIsWinToWinAndKoiGoesThereAndBack)
{
    TfmEditor* w = Doc(QStringLiteral("Ёжик"));
    TSynEdit* e = w->seEditor;
    e->Select(0, 4);
    EXPECT_TRUE(RunWithDialog<TfmRecode>("dxRecode", [](TfmRecode* d) {
        EXPECT_TRUE(Radio(d, "rbListChoose")->isChecked());
        EXPECT_EQ(d->peCPageFrom->currentText(), QStringLiteral("WIN"));
        EXPECT_EQ(d->peCPageTo->currentText(), QStringLiteral("WIN"));
        Click(d->btOk);
    }));
    EXPECT_EQ(e->Text(), QStringLiteral("Ёжик"));
    EXPECT_EQ(e->SelText(), QStringLiteral("Ёжик"));
    EXPECT_FALSE(e->Modified()); // nothing changed, nothing marked
    RunWithDialog<TfmRecode>("dxRecode", [](TfmRecode* d) {
        QTest::mouseDClick(Radio(d, "rbAnsi2Koi8r"), Qt::LeftButton);
    });
    EXPECT_EQ(EncodeCp1251(e->Text()), QByteArray("\xB3\xD6\xC9\xCB"));
    RunWithDialog<TfmRecode>("dxRecode", [](TfmRecode* d) {
        // Changing a list selects the page choice.
        Click(Radio(d, "rbAnsi2Oem"));
        d->peCPageFrom->setCurrentIndex(2); // KOI
        EXPECT_TRUE(Radio(d, "rbListChoose")->isChecked());
        Click(Radio(d, "rbKoi8r2Ansi"));
        Click(d->btOk);
    });
    EXPECT_EQ(e->Text(), QStringLiteral("Ёжик"));
}

TEST_F(EditingToolsTest, TransliterationKeepsMarksOnTheirLines)
{
    TfmEditor* w = Doc(QStringLiteral("один\r\nдва\r\nтри\r\n"));
    TSynEdit* e = w->seEditor;
    e->SetBookmark(1, 2, 3);
    e->SendScintilla(QsciScintillaBase::SCI_MARKERADD, 2, mkBug);
    e->Select(0, e->TextLength());
    main_->FindCommand(QStringLiteral("dxRus2Eng"))->trigger();
    EXPECT_EQ(e->Text(), QStringLiteral("odin\r\ndva\r\ntri\r\n"));
    EXPECT_EQ(e->SelText(), e->Text());
    EXPECT_EQ(e->BookmarkLine(1), 2);
    EXPECT_EQ(LineMarkKindAt(e, 2), int(mkBug));
    EXPECT_EQ(LineMarkKindAt(e, 0), 0);
    e->Select(0, e->TextLength());
    main_->FindCommand(QStringLiteral("dxChangeLayout2Rus"))->trigger();
    EXPECT_EQ(e->Text(), QStringLiteral("щвшт\r\nвмф\r\nекш\r\n"));
    main_->FindCommand(QStringLiteral("dxChangeLayout2Eng"))->trigger();
    EXPECT_EQ(e->Text(), QStringLiteral("odin\r\ndva\r\ntri\r\n"));
    EXPECT_EQ(e->BookmarkLine(1), 2);
    // Through a block comment and back the marks stay on their lines.
    e->Select(0, e->TextLength());
    EXPECT_TRUE(RunWithDialog<TfmComment>("dxComment", [](TfmComment* d) {
        Click(Radio(d, "rb3"));
        Click(d->btOk);
    }));
    EXPECT_EQ(e->Text(), QStringLiteral("/*odin\r\ndva\r\ntri\r\n*/\r\n"));
    e->Select(0, e->TextLength());
    EXPECT_TRUE(RunWithDialog<TfmComment>("dxComment", [](TfmComment* d) { Click(d->btOk); }));
    EXPECT_EQ(e->Text(), QStringLiteral("odin\r\ndva\r\ntri\r\n\r\n"));
    EXPECT_EQ(e->BookmarkLine(1), 2);
    EXPECT_EQ(LineMarkKindAt(e, 2), int(mkBug));
}

TEST_F(EditingToolsTest, ReadOnlyDocumentIsNeitherChangedNorMarkedModified)
{
    TfmEditor* w = Doc(QStringLiteral("Щука"));
    TSynEdit* e = w->seEditor;
    e->SetReadOnly(true);
    e->Select(0, 4);
    main_->FindCommand(QStringLiteral("dxRus2Eng"))->trigger();
    EXPECT_EQ(e->Text(), QStringLiteral("Щука"));
    EXPECT_FALSE(e->Modified());
}

// A long copy shows its progress window, whose "&Отмена" stops it before
// anything reaches the clipboard; left alone it copies the whole page.
TEST_F(EditingToolsTest, CopyAsOfALongPageShowsProgressAndCanBeStopped)
{
    ASSERT_TRUE(QDir().mkpath(SchemesDir()));
    QFile::copy(QStringLiteral(ZKL_SOURCE_DIR "/data/schemes/HTML.hlr"), SchemesDir() + QStringLiteral("/HTML.hlr"));
    QString page;
    while (page.size() < (3 << 20))
        page += QStringLiteral("<p class=\"x\">строка &amp; текст</p>\r\n");
    TfmEditor* w = Doc(page);
    w->SetLanguage(1);
    ASSERT_NE(w->seEditor->lexer(), nullptr);
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    SetCopyProgressDelay(0);
    bool stopped = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* p = main_->findChild<QProgressDialog*>(QStringLiteral("fmCopyProgress"))) {
            stopped = true;
            p->cancel();
        }
    });
    poll.start(0);
    main_->FindCommand(QStringLiteral("dxCopyAsHTML"))->trigger();
    poll.stop();
    SetCopyProgressDelay(300);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
    EXPECT_EQ(main_->findChild<QProgressDialog*>(QStringLiteral("fmCopyProgress")), nullptr);

    main_->FindCommand(QStringLiteral("dxCopyAsHTML"))->trigger();
    const QString html = QApplication::clipboard()->text();
    EXPECT_EQ(html.count(QStringLiteral("строка")), page.count(QStringLiteral("строка")));
    EXPECT_TRUE(html.endsWith(QStringLiteral("</pre>\n</body>\n</html>\n")));
    ClearSharedSchemes();
}

TEST_F(EditingToolsTest, CopyAsHtmlCarriesTheDocumentKeyAndTheSelectionOnly)
{
    ASSERT_TRUE(QDir().mkpath(SchemesDir()));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZKL_SOURCE_DIR "/data/schemes/HTML.hlr"), SchemesDir() + QStringLiteral("/HTML.hlr")));
    TfmEditor* w = Doc(QStringLiteral("<p>one</p>\r\n<b>two</b>"));
    w->SetLanguage(1);
    TSynEdit* e = w->seEditor;
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    ASSERT_NE(e->lexer(), nullptr);
    e->Select(3, 3); // "one"
    main_->FindCommand(QStringLiteral("dxCopyAsHTML"))->trigger();
    const QString html = QApplication::clipboard()->text();
    EXPECT_TRUE(html.contains(QStringLiteral("<title>") + DocKey(w) + QStringLiteral("</title>"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral(">one</pre>"))) << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("two")));
    e->SetSelStart(0);
    main_->FindCommand(QStringLiteral("dxCopyAsRTF"))->trigger();
    const QString rtf = QApplication::clipboard()->text();
    EXPECT_TRUE(rtf.startsWith(QStringLiteral("{\\rtf1")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("two")));
    // An empty document copies nothing.
    e->SetText(QString());
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    main_->FindCommand(QStringLiteral("dxCopyAsTex"))->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
    // No highlighter: the text in the editor's colours.
    e->SetText(QStringLiteral("text"));
    w->SetLanguage(0);
    main_->FindCommand(QStringLiteral("dxCopyAsHTML"))->trigger();
    EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral(">text</pre>")));
    ClearSharedSchemes();
}
