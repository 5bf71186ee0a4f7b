/*
 * Two tool windows that put text into the current document: TfmColors a colour code or name,
 * TfmSymbols a character entity. In the chooser a choice from a list, a bar, a shade swatch, the
 * code entry or the colour dialog ends in SelectColour, which brings the sample square, its label,
 * the bars and the shade strips into agreement. The square's brush is the current colour itself.
 * Both windows are made on first use, belong to the main window and are merely hidden on closing,
 * so they come back as they were left. Before showing, they are given the main window's commands.
 */
#include "app/tools/ColorChooser.h"

#include "app/document/DocumentWindow.h"
#include "app/document/EditorServices.h"
#include "app/mainwindow/MainWindow.h"
#include "app/tools/ScreenColorPicker.h"
#include "core/Routines.h"
#include "core/editor/SynEdit.h"
#include "tools/NamedColors.h"
#include "tools/CharacterEntities.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QColorDialog>
#include <QIcon>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>

namespace zkl {

namespace {

// ColorToRGB comes first because a TColor may stand for a system colour, such as clWindowText,
// rather than hold the three bytes.
QColor ToQColor(TColor c)
{
    return ColorToQColor(ColorToRGB(c));
}

// The keep-open toggle of both tool windows: down when the window is made.
QToolButton* MakeLockButton(QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QStringLiteral("sbLockWin"));
    b->setCheckable(true);
    b->setChecked(true);
    b->setAutoRaise(true);
    b->setIcon(QIcon::fromTheme(QStringLiteral("window-pin"), QIcon::fromTheme(QStringLiteral("object-locked"))));
    // With neither theme icon available the button would be blank, so it falls back to a letter.
    if (b->icon().isNull())
        b->setText(QStringLiteral("П"));
    b->setToolTip(QStringLiteral("Не закрывать окно"));
    return b;
}

// The insert button before the base's close button, the lock at the left;
// the insert button is the default one, the close button only cancels.
QPushButton* AddToolButtons(TfmDialog* d, QToolButton* lock)
{
    auto* ok = new QPushButton(QStringLiteral("&Вставить"), d);
    ok->setObjectName(QStringLiteral("btOk"));
    d->btClose->setDefault(false);
    d->btClose->setAutoDefault(false);
    ok->setDefault(true);
    // The base dialog's buttons are looked for in the last item of its outer box layout. If that
    // item is not a horizontal row, nothing is inserted and the two buttons stay outside any
    // layout.
    if (auto* box = qobject_cast<QBoxLayout*>(d->layout()))
        if (auto* row = qobject_cast<QHBoxLayout*>(box->itemAt(box->count() - 1)->layout())) {
            row->insertWidget(0, lock);
            // The lock at position 0 has just moved the others along by one, so the close button's
            // index is asked for after that insertion; inserting at it lands right before the
            // close button.
            row->insertWidget(row->indexOf(d->btClose), ok);
        }
    return ok;
}

void MakeToolWindow(TfmDialog* d)
{
    // Beside the editor: not modal, hidden (never deleted) when closed. A
    // window of the main window's, so it stays above that one but below the
    // program's own boxes: kept above everything it would hide a question
    // that holds the keyboard.
    d->setModal(false);
    // ToolWindowOf finds the hidden window again among the main window's children, which relies on
    // closing not destroying it.
    d->setAttribute(Qt::WA_DeleteOnClose, false);
    // A tool window has a title and a close button, nothing to minimise or maximise.
    d->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

QLabel* BoldLabel(const QString& text, QWidget* parent, int x, int y)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->move(x, y);
    // The label is in no layout, so it must take its size itself, and after the bold font is set,
    // since bold text is wider.
    l->adjustSize();
    return l;
}

// Top edges of the shade strips, 21 pixels apart, which leaves 4 pixels between swatches 17 high.
// The names below share the same strip index and go into the swatches' object names, so the two
// tables must keep one order.
constexpr int kStripY[kShadeStripCount] = {200, 221, 242, 263, 284, 305, 326};
const char* const kStripNames[kShadeStripCount] = {"Cold", "Warm", "Dark", "Light", "Satur", "MoreLight", "MoreDark"};

// The symbols' glyph colour, #E4571B.
constexpr TColor kGlyphColor = 0x1B57E4;

// Draws a symbol's row in columns of glyph, description and entity, which SplitSymbolItem takes
// out of the item's display text. A row whose glyph is a single space shows just its description
// over the full width.
class TSymbolItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        // The view uses one painter for its rows, so the font and pen changes made here have to be
        // undone at the end.
        p->save();
        p->fillRect(r, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
        const TSymbolItemParts parts = SplitSymbolItem(index.data(Qt::DisplayRole).toString());
        const bool hasGlyph = parts.Glyph != QStringLiteral(" ");
        QFont f = option.font;
        f.setBold(false);
        p->setFont(f);
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
        p->setPen(ToQColor(kGlyphColor));
        p->drawText(QRect(r.left() + 7, r.top(), 40, r.height()), flags, parts.Glyph);
        // For a row starting at x = 0 the glyph begins at 7, the description runs from 50 to 186
        // and the entity begins at 190. Without a glyph the description runs from 7 to the right
        // edge.
        const int descX = hasGlyph ? r.left() + 50 : r.left() + 7;
        p->setPen(ToQColor(clWindowText));
        const int descRight = hasGlyph ? r.left() + 186 : r.right();
        p->drawText(QRect(descX, r.top(), descRight - descX, r.height()), flags, parts.Description);
        if (hasGlyph) {
            f.setBold(true);
            p->setFont(f);
            p->setPen(ToQColor(clBtnShadow));
            p->drawText(QRect(r.left() + 190, r.top(), r.right() - r.left() - 190, r.height()), flags, parts.Entity);
        }
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The list draws its own columns: the item's raw text (TABs and all)
        // must not widen it.
        return QSize(1, qMax(18, option.fontMetrics.height() + 4));
    }
};

} // namespace

// ---------------------------------------------------------------- shapes

TColorShape::TColorShape(QWidget* parent)
    : QFrame(parent)
{
    setCursor(Qt::PointingHandCursor);
}

// An unchanged colour asks for no repaint, which matters because the shade strips are recoloured
// at every step of a bar.
void TColorShape::SetBrush(TColor color)
{
    if (brush_ == color)
        return;
    brush_ = color;
    update();
}

void TColorShape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), ToQColor(brush_));
    p.setPen(QColor(Qt::black));
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so a 10 by 17
    // swatch is outlined as 9 by 16 to keep the right and bottom edges inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TColorShape::mousePressEvent(QMouseEvent* event)
{
    // Any button selects.
    event->accept();
    emit Pressed();
}

// Paints a swatch from the colour string in kColorValueRole, white if that string is no colour,
// and beside it the item's text up to the TAB. The part after the TAB is what gets inserted and
// stays out of sight. A text without a TAB is drawn whole, since indexOf then gives -1 and
// left(-1) returns the entire string.
void TColorItemDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect r = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    p->save();
    p->fillRect(r, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
    const TColor c = StringToColor(index.data(kColorValueRole).toString()).value_or(clWhite);
    const QRect swatch(QPoint(r.left() + 2, r.top() + 1), QPoint(r.left() + 40, r.bottom() - 1));
    p->setPen(QColor(Qt::black));
    p->setBrush(ToQColor(c));
    p->drawRect(swatch);
    p->setBrush(Qt::NoBrush);
    const QString text = index.data(Qt::DisplayRole).toString();
    p->setPen(option.palette.color(QPalette::Text));
    p->drawText(QRect(r.left() + 50, r.top(), r.width() - 50, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                text.left(text.indexOf(u'\t')));
    p->restore();
}

// A width of 1 keeps long texts from widening the list. The height follows the font but is at
// least 18: a font 12 high gives 18, one 20 high gives 24.
QSize TColorItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Q_UNUSED(index);
    return QSize(1, qMax(18, option.fontMetrics.height() + 4));
}

// ---------------------------------------------------------------- chooser

TfmColors::TfmColors(TfmZKLMain* main)
    : TfmDialog(main)
    , main_(main)
{
    setObjectName(QStringLiteral("fmColors"));
    setWindowTitle(QStringLiteral("Выбор цвета"));
    MakeToolWindow(this);
    SetHelpContext(14);

    pcMain = new QTabWidget(ClientArea());
    pcMain->setObjectName(QStringLiteral("pcMain"));
    auto* client = new QVBoxLayout(ClientArea());
    client->setContentsMargins(0, 0, 0, 0);
    client->addWidget(pcMain);

    // Makes one list page. The page and list come in as references to the members, so these are
    // set before the signals that use them are connected.
    auto listPage = [&](QWidget*& page, const char* pageName, QListWidget*& list, const char* listName,
                        const QString& caption) {
        page = new QWidget;
        page->setObjectName(QString::fromLatin1(pageName));
        list = new QListWidget(page);
        list->setObjectName(QString::fromLatin1(listName));
        list->setItemDelegate(new TColorItemDelegate(list));
        list->setUniformItemSizes(true);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* l = new QVBoxLayout(page);
        l->setContentsMargins(2, 2, 2, 2);
        l->addWidget(list);
        pcMain->addTab(page, caption);
        // A click on the row that is already current changes no row, yet it must bring that row's
        // colour back after the bars or swatches have moved away from it. The row signal below
        // serves the keyboard.
        connect(list, &QListWidget::itemClicked, this, [this, list] { lbColorsNamedClick(list); });
        connect(list, &QListWidget::currentRowChanged, this, [this, list] { lbColorsNamedClick(list); });
        // A double click, never "activated": with single-click activation
        // every click would insert.
        connect(list, &QListWidget::itemDoubleClicked, this, [this] { btOkClick(); });
    };
    // The order of the pages is relied on elsewhere: 0 and 1 select the list to insert from, and 2
    // stands for the mixer in InsertChosenColour and in the colours command.
    listPage(tsRegExts, "tsRegExts", lbColorsNamed, "lbColorsNamed", QStringLiteral("С названием"));
    listPage(cxTabSheet1, "cxTabSheet1", lbPalette, "lbPalette", QStringLiteral("Палитра"));
    tsConfig = BuildMixer();
    pcMain->addTab(tsConfig, QStringLiteral("Настройка"));

    sbLockWin = MakeLockButton(this);
    btOk = AddToolButtons(this, sbLockWin);
    connect(btOk, &QPushButton::clicked, this, &TfmColors::btOkClick);
    resize(300, 520);

    // FormCreate
    TfmDialog::FormCreate();
    BuildNamedList();
    if (TScreenColorPicker* picker = ScreenColorPickerOf(main_))
        picker->ColorChooser = this;
    BuildPalette();
    // Starts from the colour that FormClose stored, or white without a main window. The mixer page
    // must exist by now, because SelectColour writes into its label, bars and swatches.
    SelectColour(main_ ? main_->AppOptions.LastColor : clWhite);
}

// Builds the mixer page with fixed coordinates and no layout, hence the minimum size, and connects
// its controls. The page is returned without a parent; adding it to the tab widget gives it one.
QWidget* TfmColors::BuildMixer()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsConfig"));
    page->setMinimumSize(265, 350);
    BoldLabel(QStringLiteral("Настройка цвета"), page, 24, 8);

    auto tool = [&](const char* name, const char* icon, const QString& hint, const QString& fallback, int x) {
        auto* b = new QToolButton(page);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(QIcon::fromTheme(QString::fromLatin1(icon)));
        if (b->icon().isNull())
            b->setText(fallback);
        b->setToolTip(hint);
        b->setAutoRaise(true);
        b->setGeometry(x, 4, 24, 24);
        return b;
    };
    sbPickColor = tool("sbPickColor", "color-picker", QStringLiteral("Взять образец цвета с экрана"),
                       QStringLiteral("П"), 190);
    sbPickColor->setCheckable(true);
    sbHTMLColor = tool("sbHTMLColor", "edit-rename", QStringLiteral("Задать цвет в формате HTML"),
                       QStringLiteral("#"), 217);
    connect(sbPickColor, &QToolButton::clicked, this, &TfmColors::sbPickColorClick);
    connect(sbHTMLColor, &QToolButton::clicked, this, &TfmColors::sbHTMLColorClick);

    shColor = new TColorShape(page);
    shColor->setObjectName(QStringLiteral("shColor"));
    shColor->setGeometry(24, 32, 217, 41);
    connect(shColor, &TColorShape::Pressed, this, &TfmColors::shColorMouseDown);
    lbHTMLColor = new QLabel(QStringLiteral("#FFFFFF"), page);
    lbHTMLColor->setObjectName(QStringLiteral("lbHTMLColor"));
    lbHTMLColor->setAlignment(Qt::AlignCenter);
    lbHTMLColor->setGeometry(32, 44, 201, 17);
    lbHTMLColor->setCursor(Qt::PointingHandCursor);
    // The label lies on top of the sample square but is its sibling, so a click on the label would
    // not reach the square. The event filter makes it open the same dialog.
    lbHTMLColor->installEventFilter(this);

    // Row i of this table fills the member that targets[i] points to, so both must keep the same
    // order. clLime is the full green matching a bar at 255; clGreen is the darker one.
    const struct { const char* name; TColor square; int y; } bars[] = {
        {"sbRed", clRed, 88}, {"sbGreen", clLime, 114}, {"sbBlue", clBlue, 140}};
    QScrollBar** targets[] = {&sbRed, &sbGreen, &sbBlue};
    for (int i = 0; i < 3; ++i) {
        auto* square = new TColorShape(page);
        square->setCursor(Qt::ArrowCursor);
        square->SetBrush(bars[i].square);
        square->setGeometry(24, bars[i].y, 17, 17);
        // These squares merely label the bars: they take no mouse input and their Pressed signal
        // is not connected.
        square->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* bar = new QScrollBar(Qt::Horizontal, page);
        bar->setObjectName(QString::fromLatin1(bars[i].name));
        bar->setRange(0, 255);
        bar->setSingleStep(5);
        bar->setPageStep(25);
        // Set before valueChanged is connected. The handler reads the three bars and recolours the
        // swatches, and while the first bar is being made the others do not exist yet.
        bar->setValue(255);
        // A bar the keyboard reaches, Left and PageDown going down as on a
        // slider (a scroll bar's keys run the other way by default).
        bar->setFocusPolicy(Qt::StrongFocus);
        bar->setInvertedControls(false);
        bar->setGeometry(48, bars[i].y, 193, 17);
        connect(bar, &QScrollBar::valueChanged, this, &TfmColors::sbRedChange);
        *targets[i] = bar;
    }

    BoldLabel(QStringLiteral("Цветовые оттенки"), page, 24, 176);
    for (int s = 0; s < kShadeStripCount; ++s)
        for (int n = 0; n < kShadeSwatchCount; ++n) {
            auto* sh = new TColorShape(page);
            sh->setObjectName(QStringLiteral("sh%1%2").arg(QLatin1String(kStripNames[s])).arg(n + 1));
            // Swatches are 10 wide at a step of 11, which leaves one pixel between neighbours: the
            // first starts at 23, the second at 34.
            sh->setGeometry(23 + 11 * n, kStripY[s], 10, 17);
            // The brush is read at the moment of the press, so the click takes the shade shown
            // then; the strips are afterwards rebuilt around that colour.
            connect(sh, &TColorShape::Pressed, this, [this, sh] { SelectColour(sh->Brush()); });
            Strips[s][n] = sh;
        }
    return page;
}

void TfmColors::BuildNamedList()
{
    const QList<TColorsNamed>& rows = main_ ? main_->ColorsNamed : NamedColorTable();
    for (int i = 0; i < rows.size(); ++i) {
        // The delegate shows the caption before the TAB, and InsertChosenColour inserts the CSS
        // name after it.
        auto* item = new QListWidgetItem(rows[i].Caption + u'\t' + rows[i].CssName, lbColorsNamed);
        item->setData(kColorValueRole, rows[i].Value);
    }
}

void TfmColors::BuildPalette()
{
    // The qualifier is needed: inside the class the plain name would mean this very method.
    PaletteRows = zkl::BuildPalette();
    for (const QString& code : PaletteRows) {
        // The code stands on both sides of the TAB, so the palette works with the same delegate
        // and the same TextAfterTab as the named list.
        auto* item = new QListWidgetItem(code + u'\t' + code, lbPalette);
        item->setData(kColorValueRole, HtmlColorToColorString(code));
    }
}

// The current colour has no field of its own; it is the brush of the sample square, so it changes
// through ShowColourCode.
TColor TfmColors::CurrentColor() const
{
    return shColor->Brush();
}

// Sets the current colour and its code without touching the bars or strips; SelectColour does the
// rest. The label sits on the square, so its text takes the inverted colour to stand out from it.
void TfmColors::ShowColourCode(TColor color)
{
    shColor->SetBrush(color);
    lbHTMLColor->setText(ColorToHtml(color));
    QPalette pal = lbHTMLColor->palette();
    pal.setColor(QPalette::WindowText, ToQColor(InvertColor(color)));
    lbHTMLColor->setPalette(pal);
}

// Makes a colour current across the mixer page. ShowColourCode must run before BuildShadeStrips,
// which reads the colour back from the square. Updates are held off meanwhile, so the page is
// repainted once and not swatch by swatch.
void TfmColors::SelectColour(TColor color)
{
    // A system colour (a stored LastColor) becomes its present value first:
    // the strips and the inverted label work on the three bytes.
    const TColor c = ColorToRGB(color);
    tsConfig->setUpdatesEnabled(false);
    ShowColourCode(c);
    BuildShadeStrips();
    {
        // The bars' own change handler would make each partial colour
        // current in turn.
        const QSignalBlocker r(sbRed), g(sbGreen), b(sbBlue);
        // A TColor keeps red in the lowest byte. For #E4571B the value is 0x1B57E4, so red is 0xE4
        // = 228, green 0x57 = 87 and blue 0x1B = 27.
        const quint32 u = quint32(c);
        sbRed->setValue(int(u & 0xFF));
        sbGreen->setValue(int((u >> 8) & 0xFF));
        sbBlue->setValue(int((u >> 16) & 0xFF));
    }
    tsConfig->setUpdatesEnabled(true);
    tsConfig->update();
}

// Recolours the existing swatches from the current colour; no widget is made here, so it is cheap
// enough to run on each bar step. Both arrays are indexed by strip first and swatch second.
void TfmColors::BuildShadeStrips()
{
    const TShadeStrips strips = zkl::BuildShadeStrips(CurrentColor());
    for (int s = 0; s < kShadeStripCount; ++s)
        for (int n = 0; n < kShadeSwatchCount; ++n)
            Strips[s][n]->SetBrush(strips[s][n]);
}

// Meaningful on the two list pages alone: with the mixer in front it would answer lbPalette, so
// the caller checks for page 2 beforehand.
QListWidget* TfmColors::ActiveColorList() const
{
    return pcMain->currentIndex() == 0 ? lbColorsNamed : lbPalette;
}

// What is inserted depends on the page in front: the mixer gives the HTML code of the current
// colour, a list gives the text after the TAB of its selected row. On a list page without a
// selected row nothing is inserted, even though a current colour exists.
void TfmColors::InsertChosenColour()
{
    TfmEditor* w = CurrentDocWindow(main_);
    if (!w)
        return;
    QString text;
    if (pcMain->currentIndex() == 2) {
        text = ColorToHtml(CurrentColor());
    } else {
        QListWidget* list = ActiveColorList();
        QListWidgetItem* item = list->currentItem();
        if (!item || !item->isSelected())
            return;
        text = TextAfterTab(item->text());
    }
    InsertAtCaret(w, text, false);
}

// With the lock up the window closes after the button or a double click, whether or not there was
// anything to insert.
void TfmColors::btOkClick()
{
    InsertChosenColour();
    if (!sbLockWin->isChecked())
        done(QDialog::Accepted);
}

// Serves both lists. Having no current item, or one that is not selected, leaves the colour as it
// is, while a stored string that is no colour selects white.
void TfmColors::lbColorsNamedClick(QListWidget* list)
{
    QListWidgetItem* item = list->currentItem();
    if (!item || !item->isSelected())
        return;
    SelectColour(StringToColor(item->data(kColorValueRole).toString()).value_or(clWhite));
}

// PickColor returns the colour it was given when the dialog is cancelled, so a cancel selects the
// present colour again.
void TfmColors::shColorMouseDown()
{
    SelectColour(PickColor(CurrentColor(), this));
}

// One handler for the three bars: it puts the colour together from all of them, red lowest. Red
// 255, green 128 and blue 0 give 0x0080FF, which is #FF8000. SelectColour then writes the bars
// with their signals blocked, so this does not call itself again.
void TfmColors::sbRedChange()
{
    SelectColour(TColor(quint32(sbRed->value()) | (quint32(sbGreen->value()) << 8) |
                        (quint32(sbBlue->value()) << 16)));
}

void TfmColors::sbHTMLColorClick()
{
    bool ok = false;
    // The field is filled with the present code, so it can be edited; cancelling leaves ok false
    // and the colour untouched.
    const QString text = QInputDialog::getText(this, QStringLiteral("HTML код цвета"),
                                               QStringLiteral("Введите код цвета"), QLineEdit::Normal,
                                               lbHTMLColor->text(), &ok);
    if (ok)
        SelectColour(HtmlColorToColor(text));
}

void TfmColors::sbPickColorClick()
{
    // The button shows the picking: down while it runs, up when refused;
    // a press while picking changes nothing.
    TScreenColorPicker* picker = ScreenColorPickerOf(main_);
    if (picker && !picker->ColorPicking())
        picker->StartColorPick();
    // A checkable button has already flipped itself by the time clicked arrives, so its state is
    // set again from the picker. Without a picker it goes back up.
    sbPickColor->setChecked(picker && picker->ColorPicking());
}

// Ends a running pick and keeps the current colour for the constructor to start from. Both done
// and closeEvent call it, so it has to bear running twice for one closing.
void TfmColors::FormClose()
{
    if (TScreenColorPicker* picker = ScreenColorPickerOf(main_))
        picker->StopColorPick();
    if (main_)
        main_->AppOptions.LastColor = CurrentColor();
}

void TfmColors::done(int result)
{
    // Esc, "&Закрыть", the close box (through reject) and the insert all
    // end here; none of them sends a close event.
    FormClose();
    TfmDialog::done(result);
}

void TfmColors::closeEvent(QCloseEvent* event)
{
    FormClose();
    TfmDialog::closeEvent(event);
}

// The label answers the release of any mouse button, while the square under it answers the press.
// Returning true ends the event's handling here.
bool TfmColors::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lbHTMLColor && event->type() == QEvent::MouseButtonRelease) {
        shColorMouseDown();
        return true;
    }
    return TfmDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- symbols

TfmSymbols::TfmSymbols(TfmZKLMain* main)
    : TfmDialog(main)
    , main_(main)
{
    setObjectName(QStringLiteral("fmSymbols"));
    setWindowTitle(QStringLiteral("Специальные символы"));
    MakeToolWindow(this);
    SetHelpContext(14);
    lbSymbols = new QListWidget(ClientArea());
    lbSymbols->setObjectName(QStringLiteral("lbSymbols"));
    lbSymbols->setItemDelegate(new TSymbolItemDelegate(lbSymbols));
    lbSymbols->setMinimumSize(281, 329);
    lbSymbols->setUniformItemSizes(true);
    lbSymbols->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* client = new QVBoxLayout(ClientArea());
    client->setContentsMargins(0, 0, 0, 0);
    client->addWidget(lbSymbols);
    // The same action as the insert button, so a double click also closes the window when the lock
    // is up.
    connect(lbSymbols, &QListWidget::itemDoubleClicked, this, [this] { btOkClick(); });
    sbLockWin = MakeLockButton(this);
    btOk = AddToolButtons(this, sbLockWin);
    connect(btOk, &QPushButton::clicked, this, &TfmSymbols::btOkClick);
    resize(380, 440);

    TfmDialog::FormCreate();
    BuildSymbolTable();
}

// SymbolItemText packs the glyph, description and entity into one string, which the delegate and
// InsertSymbol take apart with SplitSymbolItem; a change to the packing has to be made on both
// sides.
void TfmSymbols::BuildSymbolTable()
{
    const QIcon arrow = QIcon::fromTheme(QStringLiteral("go-next"));
    for (const TSymbols& s : SymbolTable()) {
        auto* item = new QListWidgetItem(arrow, SymbolItemText(s), lbSymbols);
        item->setData(kEntityRole, s.Entity);
    }
}

// Inserts the entity of the selected row, not the glyph. Without a document, or without a selected
// row, nothing happens.
void TfmSymbols::InsertSymbol()
{
    TfmEditor* w = CurrentDocWindow(main_);
    QListWidgetItem* item = lbSymbols->currentItem();
    if (!w || !item || !item->isSelected())
        return;
    InsertAtCaret(w, SplitSymbolItem(item->text()).Entity, false);
}

void TfmSymbols::btOkClick()
{
    InsertSymbol();
    if (!sbLockWin->isChecked())
        done(QDialog::Accepted);
}

// ---------------------------------------------------------------- commands

TfmEditor* CurrentDocWindow(TfmZKLMain* main)
{
    if (!main)
        return nullptr;
    // The MDI area still knows its current subwindow while a tool window is the active one, so
    // that is asked first. A window already marked as closed is passed over in favour of the main
    // window's own answer.
    auto* w = qobject_cast<TfmEditor*>(main->mdiArea->currentSubWindow());
    if (w && !w->property("zklClosed").toBool())
        return w;
    return main->ActiveDocWindow();
}

namespace {
// One window of a kind a run, owned by the main window.
template <class Window>
Window* ToolWindowOf(TfmZKLMain* main, bool create)
{
    if (!main)
        return nullptr;
    // The window is found by its type among the main window's direct children, so no pointer to it
    // has to be kept. This needs the constructors to pass the main window on as parent. With
    // create false a caller can ask for the window without making one.
    if (auto* w = main->findChild<Window*>(QString(), Qt::FindDirectChildrenOnly))
        return w;
    return create ? new Window(main) : nullptr;
}
} // namespace

TfmColors* ColorChooserOf(TfmZKLMain* main, bool create)
{
    return ToolWindowOf<TfmColors>(main, create);
}

TfmSymbols* SymbolsWindowOf(TfmZKLMain* main, bool create)
{
    return ToolWindowOf<TfmSymbols>(main, create);
}

TColor PickColor(TColor color, QWidget* parent)
{
    // Cancel gives an invalid colour, which must not become black.
    const QColor c = QColorDialog::getColor(ToQColor(color), parent);
    return c.isValid() ? QColorToColor(c) : color;
}

namespace {

// The keys a tool window keeps for itself when the main window's commands
// also hold them: Enter inserts, Esc closes (also while Esc stops a macro
// recording), Tab moves within the window, and Ctrl+Tab turns the pages of
// the page control that holds the focus.
bool ToolWindowsOwnKey(const QKeyEvent* e)
{
    // The number pad's Enter carries the keypad modifier, which must not make it a different key
    // here.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    switch (e->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return mods == Qt::NoModifier;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Without Ctrl, Tab is kept unless Alt or Meta is held. Shift is allowed, because going
        // backwards arrives as Backtab with Shift.
        if (!(mods & Qt::ControlModifier))
            return !(mods & (Qt::AltModifier | Qt::MetaModifier));
        // Climbs from the focused widget up to the window. With the focus in one of the chooser's
        // lists the tab widget is met and Ctrl+Tab is kept; the symbols window has no tab widget,
        // so there the key is left to the commands.
        for (const QWidget* w = QApplication::focusWidget(); w && !w->isWindow(); w = w->parentWidget())
            if (qobject_cast<const QTabWidget*>(w))
                return true;
        return false;
    default:
        return false;
    }
}

// Installed on the tool window itself. A shortcut override that the focused child does not accept
// is passed on to its parents, so the filter gets to see it there.
class TToolWindowKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Accepted here, the key goes to the window as a key press, never
        // to a shortcut.
        if (e->type() == QEvent::ShortcutOverride && ToolWindowsOwnKey(static_cast<QKeyEvent*>(e))) {
            e->accept();
            return true;
        }
        return false;
    }
};

// The main window's command keys work while a tool window has the keyboard
// (Ctrl+S saves the document in front): each command is also the tool
// window's, so its key counts in that window too. Commands made since the
// last showing join at the next.
void ShareMainCommands(TfmZKLMain* main, QDialog* d)
{
    // The property marks a window that already has the key filter, so showing it again does not
    // add another. The filter is a child of the window and goes with it.
    if (!d->property("zklSharesCommands").toBool()) {
        d->setProperty("zklSharesCommands", true);
        d->installEventFilter(new TToolWindowKeys(d));
    }
    // Comparing with the actions the window already has leaves the new ones alone to be added;
    // names for which no action is found are skipped.
    const QList<QAction*> own = d->actions();
    QList<QAction*> missing;
    for (const QString& name : main->CommandNames())
        if (QAction* a = main->FindCommand(name); a && !own.contains(a))
            missing << a;
    d->addActions(missing);
}

// Also used when the window is already open: show does nothing then, and raise and activateWindow
// bring it forward and give it the keyboard.
void ShowToolWindow(TfmZKLMain* main, QDialog* d)
{
    ShareMainCommands(main, d);
    d->show();
    d->raise();
    d->activateWindow();
}

// With the caret on an HTML colour code, the code is selected in the editor and the chooser opens
// on the mixer page with that colour. Otherwise, or without a document, the chooser comes up with
// the page and colour it already had.
void dxColorsCodesClick(TfmZKLMain* main)
{
    QString word;
    if (TfmEditor* w = main->ActiveDocWindow()) {
        TSynEdit* e = w->seEditor;
        const int line = e->CaretY();
        // The caret index counts from the start of the text and ColorWordAt works on a single
        // line, so the line's start is subtracted: with the caret at 125 in a line that starts at
        // 120, the index is 5.
        word = ColorWordAt(e->LineText(line), e->CaretIndex() - e->IndexOfLineStart(line));
        if (IsHtmlColor(word))
            w->SelectColorCode();
        else
            word.clear();
    }
    TfmColors* chooser = ColorChooserOf(main);
    if (!word.isEmpty()) {
        chooser->pcMain->setCurrentIndex(2);
        chooser->SelectColour(HtmlColorToColor(word));
    }
    ShowToolWindow(main, chooser);
}

} // namespace

// Connects the two commands without making the windows; each is made when its command first needs
// it.
void InstallColorTools(TfmZKLMain* main)
{
    main->SetCommand(QStringLiteral("dxColorsCodes"), [main] { dxColorsCodesClick(main); });
    main->SetCommand(QStringLiteral("dxSymbols"), [main] { ShowToolWindow(main, SymbolsWindowOf(main)); });
}

} // namespace zkl
