// The colour chooser, the screen colour picker and the special characters
// on a real main window, driven as a user drives them: the menu command,
// clicks on lists, swatches and buttons, bar keys, Escape, and synthetic
// mouse events over a known screen picture.
#include <gtest/gtest.h>

#include "app/document/DocumentWindow.h"
#include "app/mainwindow/MainWindow.h"
#include "app/tools/ColorChooser.h"
#include "app/tools/ScreenColorPicker.h"
#include "core/editor/SynEdit.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/TestEnv.h"
#include "tools/NamedColors.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <functional>

using namespace zkl;

namespace {

TColor Rgb(int r, int g, int b)
{
    return TColor(quint32(r) | (quint32(g) << 8) | (quint32(b) << 16));
}

class ColorToolsWidgetTest : public zkl::test::MainWindowFixture {
protected:
    // A document holding `text` with the caret at `caret`.
    TfmEditor* Doc(const QString& text, int caret)
    {
        MarkCurrentVersion();
        Start();
        TfmEditor* w = main_->ActiveDocWindow();
        EXPECT_NE(w, nullptr);
        if (!w)
            return nullptr;
        w->seEditor->SetText(text);
        w->seEditor->SetSelStart(caret);
        return w;
    }
    TfmColors* OpenChooser()
    {
        main_->FindCommand(QStringLiteral("dxColorsCodes"))->trigger();
        TfmColors* c = ColorChooserOf(main_.get(), false);
        EXPECT_NE(c, nullptr);
        EXPECT_TRUE(c && c->isVisible());
        return c;
    }
    static void ClickItem(QListWidget* list, int row, bool twice = false)
    {
        list->scrollToItem(list->item(row));
        const QPoint at = list->visualItemRect(list->item(row)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        if (twice)
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    static void ClickTab(QTabWidget* pages, int index)
    {
        QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(index).center());
    }
    static QColor LabelColor(TfmColors* c) { return c->lbHTMLColor->palette().color(QPalette::WindowText); }
};

// A picture of two screens side by side, the right one at pixel ratio 2.
TScreenSnapshot TwoScreens()
{
    QImage left(100, 80, QImage::Format_RGB32);
    left.fill(QColor(10, 20, 30));
    left.setPixelColor(40, 30, QColor(200, 0, 100));
    QImage right(120, 160, QImage::Format_RGB32);
    right.fill(QColor(0, 0, 0));
    right.setPixelColor(20, 10, QColor(1, 128, 255)); // global (110, 5)
    return TScreenSnapshot({{QRect(0, 0, 100, 80), 1, left}, {QRect(100, 0, 60, 80), 2, right}});
}

void SendMouse(QWidget* target, QEvent::Type type, const QPoint& global, Qt::MouseButton button = Qt::NoButton)
{
    const QPointF local = target->mapFromGlobal(QPointF(global));
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent e(type, local, QPointF(global), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

} // namespace

TEST_F(ColorToolsWidgetTest, CaretOnACodeOpensTheMixerAndInsertReplacesTheCode)
{
    TfmEditor* w = Doc(QStringLiteral("p { color: #ff8000; }"), 14);
    TfmColors* c = OpenChooser();
    TSynEdit* e = w->seEditor;
    EXPECT_EQ(e->SelText(), QStringLiteral("#ff8000"));
    EXPECT_EQ(c->pcMain->currentIndex(), 2);
    EXPECT_EQ(c->sbRed->value(), 255);
    EXPECT_EQ(c->sbGreen->value(), 128);
    EXPECT_EQ(c->sbBlue->value(), 0);
    EXPECT_EQ(c->lbHTMLColor->text(), QStringLiteral("#FF8000"));
    EXPECT_EQ(LabelColor(c), QColor(0, 127, 255));
    EXPECT_TRUE(c->isModal() == false);
    // A window of the main window's, so it stays above that one, and not
    // above everything, so the program's own boxes come in front of it.
    EXPECT_FALSE(c->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(c->windowHandle()->transientParent(), main_->windowHandle());

    QTest::mouseClick(c->btOk, Qt::LeftButton);
    EXPECT_EQ(e->Text(), QStringLiteral("p { color: #FF8000; }"));
    EXPECT_EQ(e->CaretIndex(), 18);
    EXPECT_TRUE(e->SelText().isEmpty());
    EXPECT_TRUE(c->isVisible()); // the keep-open toggle is down as made
}

TEST_F(ColorToolsWidgetTest, KeywordAtTheCaretAndInsertingFromTheNamedList)
{
    TfmEditor* w = Doc(QStringLiteral("color: red"), 9);
    TfmColors* c = OpenChooser();
    TSynEdit* e = w->seEditor;
    EXPECT_EQ(e->SelText(), QStringLiteral("red"));
    EXPECT_EQ(c->lbHTMLColor->text(), QStringLiteral("#FF0000"));
    ClickTab(c->pcMain, 0);
    ASSERT_EQ(c->lbColorsNamed->count(), 139);
    EXPECT_EQ(c->lbColorsNamed->item(0)->text(), QStringLiteral("Блекло-голубой\taliceblue"));
    // A click makes the item's colour current; a double click inserts its keyword.
    ClickItem(c->lbColorsNamed, 121); // skyblue
    EXPECT_EQ(c->CurrentColor(), Rgb(0x87, 0xCE, 0xEB));
    QTest::mouseDClick(c->lbColorsNamed->viewport(), Qt::LeftButton, {},
                       c->lbColorsNamed->visualItemRect(c->lbColorsNamed->item(121)).center());
    EXPECT_EQ(e->Text(), QStringLiteral("color: skyblue"));
    EXPECT_TRUE(c->isVisible());

    // With the toggle up a double click inserts and closes; the window is
    // kept, hidden, and the current colour is stored.
    QTest::mouseClick(c->sbLockWin, Qt::LeftButton);
    ASSERT_FALSE(c->sbLockWin->isChecked());
    e->SetSelStart(e->TextLength());
    ClickItem(c->lbColorsNamed, 138, true); // red, last
    EXPECT_EQ(e->Text(), QStringLiteral("color: skybluered"));
    EXPECT_FALSE(c->isVisible());
    EXPECT_EQ(main_->AppOptions.LastColor, clRed);
    EXPECT_EQ(ColorChooserOf(main_.get(), false), c);
}

TEST_F(ColorToolsWidgetTest, NoColourWordKeepsThePageAndFirstOpeningShowsLastColor)
{
    Doc(QStringLiteral("hello world"), 3);
    main_->AppOptions.LastColor = Rgb(0x12, 0x34, 0x56);
    TfmColors* c = OpenChooser();
    EXPECT_EQ(c->pcMain->currentIndex(), 0);
    EXPECT_EQ(c->lbHTMLColor->text(), QStringLiteral("#123456"));
    EXPECT_TRUE(main_->ActiveDocWindow()->seEditor->SelText().isEmpty());
    ClickTab(c->pcMain, 1);
    QTest::keyClick(c, Qt::Key_Escape);
    EXPECT_FALSE(c->isVisible());
    OpenChooser();
    EXPECT_EQ(c->pcMain->currentIndex(), 1);
    // The palette: 1066 codes, item 27 black and item 66 white.
    ASSERT_EQ(c->lbPalette->count(), 1066);
    EXPECT_EQ(c->lbPalette->item(26)->text(), QStringLiteral("#000000\t#000000"));
    EXPECT_EQ(c->lbPalette->item(65)->data(kColorValueRole).toString(), QStringLiteral("$00ffffff"));
    ClickItem(c->lbPalette, 3);
    EXPECT_EQ(c->CurrentColor(), clRed);
    // Nothing chosen on a list page inserts nothing; no document, neither.
    c->lbPalette->clearSelection();
    const QString before = main_->ActiveDocWindow()->seEditor->Text();
    QTest::mouseClick(c->btOk, Qt::LeftButton);
    EXPECT_EQ(main_->ActiveDocWindow()->seEditor->Text(), before);
}

TEST_F(ColorToolsWidgetTest, BarsStripsAndLabelFollowTheCurrentColour)
{
    Doc(QString(), 0);
    TfmColors* c = OpenChooser();
    ClickTab(c->pcMain, 2);
    c->SelectColour(clWhite);
    EXPECT_EQ(LabelColor(c), QColor(Qt::black));
    for (int n = 0; n < kShadeSwatchCount; ++n)
        EXPECT_EQ(c->Strips[size_t(TShadeStrip::Light)][n]->Brush(), clWhite);
    EXPECT_EQ(c->Strips[size_t(TShadeStrip::Dark)][1]->Brush(), Rgb(242, 242, 242));
    EXPECT_EQ(c->Strips[size_t(TShadeStrip::Dark)][19]->Brush(), Rgb(20, 20, 20));

    // Keys on the bars: a small step of 5, a large one of 25.
    const struct { QScrollBar* bar; Qt::Key key; int times; const char* code; } steps[] = {
        {c->sbRed, Qt::Key_Left, 1, "#FAFFFF"},   {c->sbGreen, Qt::Key_PageDown, 2, "#FACDFF"},
        {c->sbBlue, Qt::Key_Home, 1, "#FACD00"},  {c->sbRed, Qt::Key_End, 1, "#FFCD00"},
        {c->sbBlue, Qt::Key_Right, 3, "#FFCD0F"},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(s.bar->focusPolicy(), Qt::StrongFocus);
        s.bar->setFocus();
        for (int i = 0; i < s.times; ++i)
            QTest::keyClick(s.bar, s.key);
        EXPECT_EQ(c->lbHTMLColor->text().toStdString(), s.code);
        EXPECT_EQ(ColorToHtml(c->CurrentColor()), QString::fromLatin1(s.code));
        EXPECT_EQ(c->Strips[size_t(TShadeStrip::Cold)][0]->Brush(), c->CurrentColor());
    }
    // Any button on a swatch selects its colour, and everything follows.
    TColorShape* dark = c->Strips[size_t(TShadeStrip::Dark)][19];
    const TColor shade = dark->Brush();
    QTest::mouseClick(dark, Qt::RightButton);
    EXPECT_EQ(c->CurrentColor(), shade);
    EXPECT_EQ(c->lbHTMLColor->text(), ColorToHtml(shade));
    EXPECT_EQ(c->sbRed->value(), int(quint32(shade) & 0xFF));
    EXPECT_EQ(c->Strips[size_t(TShadeStrip::Dark)][0]->Brush(), shade);
}

TEST_F(ColorToolsWidgetTest, TypedCodeAndColourDialogCancelKeepOrSetTheColour)
{
    Doc(QString(), 0);
    TfmColors* c = OpenChooser();
    ClickTab(c->pcMain, 2);
    c->SelectColour(Rgb(1, 2, 3));
    auto typed = [&](const QString& text, bool ok) {
        return WithModal<QInputDialog>([&] { QTest::mouseClick(c->sbHTMLColor, Qt::LeftButton); },
                                       [&](QInputDialog* d) {
                                           EXPECT_EQ(d->windowTitle(), QStringLiteral("HTML код цвета"));
                                           EXPECT_EQ(d->labelText(), QStringLiteral("Введите код цвета"));
                                           EXPECT_EQ(d->textValue(), c->lbHTMLColor->text());
                                           d->setTextValue(text);
                                           ok ? d->accept() : d->reject();
                                       });
    };
    ASSERT_TRUE(typed(QStringLiteral("Teal"), true));
    EXPECT_EQ(c->CurrentColor(), Rgb(0, 0x80, 0x80));
    ASSERT_TRUE(typed(QStringLiteral("#ff0000"), false));
    EXPECT_EQ(c->CurrentColor(), Rgb(0, 0x80, 0x80));
    ASSERT_TRUE(typed(QStringLiteral("#fff"), true)); // no colour: white
    EXPECT_EQ(c->CurrentColor(), clWhite);

    // The colour dialog opens over the chooser; its cancel keeps the colour.
    c->SelectColour(Rgb(9, 8, 7));
    ASSERT_TRUE(WithModal<QColorDialog>([&] { QTest::mouseClick(c->shColor, Qt::LeftButton); },
                                        [&](QColorDialog* d) {
                                            EXPECT_EQ(d->parentWidget(), c);
                                            EXPECT_EQ(d->currentColor(), QColor(9, 8, 7));
                                            d->reject();
                                        }));
    EXPECT_EQ(c->CurrentColor(), Rgb(9, 8, 7));
    ASSERT_TRUE(WithModal<QColorDialog>([&] { QTest::mouseClick(c->lbHTMLColor, Qt::LeftButton); },
                                        [&](QColorDialog* d) {
                                            d->setCurrentColor(QColor(0x40, 0x50, 0x60));
                                            d->accept();
                                        }));
    EXPECT_EQ(c->lbHTMLColor->text(), QStringLiteral("#405060"));
}

TEST_F(ColorToolsWidgetTest, ScreenPickerSamplesAKnownPictureAndEndsOnRelease)
{
    Doc(QString(), 0);
    TfmColors* c = OpenChooser();
    ClickTab(c->pcMain, 2);
    c->SelectColour(clWhite);
    TScreenColorPicker* picker = ScreenColorPickerOf(main_.get());
    picker->GrabScreens = TwoScreens;

    QTest::mouseClick(c->sbPickColor, Qt::LeftButton);
    ASSERT_TRUE(picker->ColorPicking());
    EXPECT_TRUE(c->sbPickColor->isChecked());
    ASSERT_EQ(picker->Overlays().size(), 2);
    QPointer<QWidget> left = picker->Overlays()[0].data();
    QPointer<QWidget> right = picker->Overlays()[1].data();
    EXPECT_EQ(right->geometry(), QRect(100, 0, 60, 80));
    // A second press while picking changes nothing (the overlay holds the
    // mouse, so only a key can press it).
    c->sbPickColor->click();
    EXPECT_EQ(picker->Overlays().size(), 2);
    EXPECT_TRUE(c->sbPickColor->isChecked());

    // Moving shows the pixel under the pointer in the big swatch only.
    SendMouse(left, QEvent::MouseMove, {40, 30});
    EXPECT_EQ(c->shColor->Brush(), Rgb(200, 0, 100));
    EXPECT_EQ(c->lbHTMLColor->text(), QStringLiteral("#FFFFFF"));
    EXPECT_EQ(c->sbRed->value(), 255);
    // The pointer may cross to the other screen while the first holds the mouse.
    SendMouse(left, QEvent::MouseMove, {110, 5});
    EXPECT_EQ(c->shColor->Brush(), Rgb(1, 128, 255));
    // A right button does not end it; the left release does and samples nothing.
    SendMouse(right, QEvent::MouseButtonPress, {110, 5}, Qt::RightButton);
    SendMouse(right, QEvent::MouseButtonRelease, {110, 5}, Qt::RightButton);
    EXPECT_TRUE(picker->ColorPicking());
    SendMouse(right, QEvent::MouseButtonPress, {150, 70}, Qt::LeftButton);
    SendMouse(right, QEvent::MouseButtonRelease, {150, 70}, Qt::LeftButton);
    EXPECT_FALSE(picker->ColorPicking());
    EXPECT_FALSE(c->sbPickColor->isChecked());
    EXPECT_EQ(c->CurrentColor(), Rgb(1, 128, 255));
    EXPECT_EQ(c->lbHTMLColor->text(), QStringLiteral("#0180FF"));
    EXPECT_EQ(c->sbGreen->value(), 128);
    EXPECT_EQ(c->Strips[size_t(TShadeStrip::Dark)][0]->Brush(), Rgb(1, 128, 255));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(picker->Overlays().isEmpty());
    EXPECT_TRUE(left.isNull() || !left->isVisible());
}

TEST_F(ColorToolsWidgetTest, ScreenPickerRefusedEscapedClosedAndShutDown)
{
    Doc(QString(), 0);
    TfmColors* c = OpenChooser();
    ClickTab(c->pcMain, 2);
    c->SelectColour(clWhite);
    TScreenColorPicker* picker = ScreenColorPickerOf(main_.get());

    // No picture (as on a system that refuses the grab): nothing starts.
    picker->GrabScreens = [] { return TScreenSnapshot(); };
    QTest::mouseClick(c->sbPickColor, Qt::LeftButton);
    EXPECT_FALSE(picker->ColorPicking());
    EXPECT_FALSE(c->sbPickColor->isChecked());
    picker->GrabScreens = [] { return TScreenSnapshot({{QRect(0, 0, 10, 10), 1, QImage()}}); };
    QTest::mouseClick(c->sbPickColor, Qt::LeftButton);
    EXPECT_FALSE(picker->ColorPicking());
    EXPECT_TRUE(picker->Overlays().isEmpty());

    // Escape ends the picking and keeps the last sample.
    picker->GrabScreens = TwoScreens;
    QTest::mouseClick(c->sbPickColor, Qt::LeftButton);
    ASSERT_TRUE(picker->ColorPicking());
    SendMouse(picker->Overlays()[0], QEvent::MouseMove, {40, 30});
    QTest::keyClick(picker->Overlays()[0], Qt::Key_Escape);
    EXPECT_FALSE(picker->ColorPicking());
    EXPECT_EQ(c->lbHTMLColor->text(), QStringLiteral("#C80064"));

    // Closing the chooser while picking ends it and stores the sample.
    QTest::mouseClick(c->sbPickColor, Qt::LeftButton);
    ASSERT_TRUE(picker->ColorPicking());
    SendMouse(picker->Overlays()[0], QEvent::MouseMove, {1, 1});
    c->close(); // the close box

    EXPECT_FALSE(c->isVisible());
    EXPECT_FALSE(picker->ColorPicking());
    EXPECT_EQ(main_->AppOptions.LastColor, Rgb(10, 20, 30));

    // Shut-down while picking takes the windows away with the main window.
    OpenChooser();
    QTest::mouseClick(c->sbPickColor, Qt::LeftButton);
    ASSERT_TRUE(picker->ColorPicking());
    QPointer<QWidget> overlay = picker->Overlays()[0].data();
    main_->ShutDown();
    EXPECT_FALSE(picker->ColorPicking());
    main_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(overlay.isNull());
}

TEST_F(ColorToolsWidgetTest, CtrlClickOnAColourWordOpensTheChooser)
{
    TfmEditor* w = Doc(QStringLiteral("<font color=\"#00ff80\">x</font>"), 0);
    TSynEdit* e = w->seEditor;
    main_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
    const long pos = 16; // inside "00ff80"
    const QPoint at(int(e->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, pos)) + 2,
                    int(e->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, pos)) + 4);
    QMouseEvent move(QEvent::MouseMove, QPointF(at), e->viewport()->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::NoButton, Qt::ControlModifier);
    QApplication::sendEvent(e->viewport(), &move);
    QTest::mouseClick(e->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
    QCoreApplication::processEvents();
    TfmColors* c = ColorChooserOf(main_.get(), false);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->isVisible());
    EXPECT_EQ(c->pcMain->currentIndex(), 2);
    EXPECT_EQ(c->lbHTMLColor->text(), QStringLiteral("#00FF80"));
    EXPECT_EQ(e->SelText(), QStringLiteral("#00ff80"));
}

TEST_F(ColorToolsWidgetTest, SpecialCharactersInsertTheirEntities)
{
    TfmEditor* w = Doc(QStringLiteral("a b"), 1);
    TSynEdit* e = w->seEditor;
    e->Select(1, 1); // the blank
    main_->FindCommand(QStringLiteral("dxSymbols"))->trigger();
    TfmSymbols* s = SymbolsWindowOf(main_.get(), false);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(s->windowTitle(), QStringLiteral("Специальные символы"));
    ASSERT_EQ(s->lbSymbols->count(), 132);
    EXPECT_EQ(s->lbSymbols->item(4)->text(), QStringLiteral("_\tПробел\t&nbsp;"));
    EXPECT_EQ(s->lbSymbols->item(35)->text(), QStringLiteral("€\tЕвро\t&euro;"));
    EXPECT_EQ(s->lbSymbols->item(43)->data(kEntityRole).toString(), QStringLiteral("&alpha;"));

    // Row 5 shows "_" and inserts "&nbsp;" over the selection.
    ClickItem(s->lbSymbols, 4);
    QTest::mouseClick(s->btOk, Qt::LeftButton);
    EXPECT_EQ(e->Text(), QStringLiteral("a&nbsp;b"));
    EXPECT_EQ(e->CaretIndex(), 7);
    EXPECT_TRUE(s->isVisible());
    // A double click on row 44 inserts "&alpha;" and the window stays.
    ClickItem(s->lbSymbols, 43, true);
    EXPECT_EQ(e->Text(), QStringLiteral("a&nbsp;&alpha;b"));
    EXPECT_TRUE(s->isVisible());
    // Rows with one glyph byte insert their own entities.
    for (const auto& [row, entity] : {std::pair{17, "&iquest;"}, std::pair{24, "&uml;"}}) {
        e->SetSelStart(0);
        ClickItem(s->lbSymbols, row, true);
        EXPECT_TRUE(e->Text().startsWith(QString::fromLatin1(entity))) << entity;
    }
    // Toggle up: an insert closes (hides) the window; Escape too.
    QTest::mouseClick(s->sbLockWin, Qt::LeftButton);
    ClickItem(s->lbSymbols, 0, true);
    EXPECT_FALSE(s->isVisible());
    main_->FindCommand(QStringLiteral("dxSymbols"))->trigger();
    EXPECT_EQ(SymbolsWindowOf(main_.get(), false), s);
    EXPECT_FALSE(s->sbLockWin->isChecked()); // the toggle stays for the next opening
    QTest::keyClick(s, Qt::Key_Escape);
    EXPECT_FALSE(s->isVisible());
}

TEST_F(ColorToolsWidgetTest, WithoutADocumentNothingIsInsertedAndTheWindowsStillClose)
{
    Doc(QString(), 0);
    main_->FindCommand(QStringLiteral("dxClose"))->trigger();
    ASSERT_EQ(main_->ActiveDocWindow(), nullptr);
    TfmColors* c = OpenChooser();
    ClickTab(c->pcMain, 2);
    QTest::mouseClick(c->sbLockWin, Qt::LeftButton);
    QTest::mouseClick(c->btOk, Qt::LeftButton);
    EXPECT_FALSE(c->isVisible());
    main_->FindCommand(QStringLiteral("dxSymbols"))->trigger();
    TfmSymbols* s = SymbolsWindowOf(main_.get(), false);
    ASSERT_NE(s, nullptr);
    QTest::mouseClick(s->sbLockWin, Qt::LeftButton);
    ClickItem(s->lbSymbols, 8, true);
    EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(main_->ActiveDocWindow(), nullptr);
}

// After an insertion the keyboard is the editor's: Return breaks the line
// instead of inserting again, and typing goes on in the document. The
// tool window stays open. A box the program opens meanwhile is in front
// of the tool window and holds the keyboard.
TEST_F(ColorToolsWidgetTest, AfterAnInsertionTheEditorHasTheKeyboardAndBoxesComeInFront)
{
    TfmEditor* w = Doc(QString(), 0);
    main_->AppOptions.LastColor = Rgb(0xFF, 0x80, 0x00);
    ASSERT_TRUE(ShowActive());
    TSynEdit* e = w->seEditor;
    auto typeIntoFocus = [](const char* keys) {
        for (const char* k = keys; *k; ++k) {
            QWindow* target = QGuiApplication::focusWindow();
            ASSERT_NE(target, nullptr);
            if (*k == '\n')
                QTest::keyClick(target, Qt::Key_Return);
            else
                QTest::keyClick(target, *k);
        }
        QApplication::processEvents();
    };

    TfmColors* c = OpenChooser();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == c->windowHandle(); }));
    ClickTab(c->pcMain, 2);
    QTest::mouseClick(c->btOk, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == main_->windowHandle(); }));
    EXPECT_EQ(QApplication::focusWidget(), e);
    typeIntoFocus("\nx");
    EXPECT_EQ(e->Text(), QStringLiteral("#FF8000\nx"));
    EXPECT_TRUE(c->isVisible());

    main_->FindCommand(QStringLiteral("dxSymbols"))->trigger();
    TfmSymbols* s = SymbolsWindowOf(main_.get(), false);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == s->windowHandle(); }));
    EXPECT_FALSE(s->windowFlags() & Qt::WindowStaysOnTopHint);
    ClickItem(s->lbSymbols, 26); // "Цент"
    QTest::mouseClick(s->btOk, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == main_->windowHandle(); }));
    typeIntoFocus("\ny");
    EXPECT_EQ(e->Text(), QStringLiteral("#FF8000\nx&cent;\ny"));
    EXPECT_TRUE(s->isVisible());

    // A real box, opened while the chooser is the active window.
    c->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == c->windowHandle(); }));
    bool boxInFront = false;
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        boxInFront = QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == box->windowHandle(); })
                  && QApplication::focusWidget()
                  && box->isAncestorOf(QApplication::focusWidget());
        // Above the main window, as the tool windows are, and not under
        // a window kept above everything.
        EXPECT_EQ(box->windowHandle()->transientParent(), main_->windowHandle());
        QTest::keyClick(box->windowHandle(), Qt::Key_Escape);
    });
    const MessageHook answering = SetMessageHook({}); // a real box this time
    ShowMessage(MsgKind::Information, QStringLiteral("Документ не сохранялся!"), MsgButtons::Ok, main_.get());
    SetMessageHook(answering);
    EXPECT_TRUE(boxInFront);
}
