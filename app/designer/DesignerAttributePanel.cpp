// The attribute panel: a rule's colours, taken from its parent or picked
// from the colour menus and dialog, and its font style.
#include "app/designer/SchemeDesigner.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace zkl {

namespace {

// Builds the panel that shows and edits a rule's colours and font style, with the colour menus
// that serve both swatches. A colour from a menu or the dialog goes through SetSwatchColor into a
// swatch and on to AttributesChanged, which the check boxes and the style list call directly.
// AttributesChanged gathers the controls into a TAttrPanel, hands it to design_ and, if something
// was written, reloads the controls through SetControlAttributes. ColorTarget carries the choice
// of swatch from the mouse event to the later menu handler. While design_.Updating is set,
// AttributesChanged does nothing, so controls can be filled without being written back.
TfmDesigner::ColorDialog& ColorDialogHook()
{
    // Starts out empty, and SetPanelColor shows a QColorDialog for as long as it stays so.
    static TfmDesigner::ColorDialog hook;
    return hook;
}

struct TNamedColor {
    // Red sits in the low byte: 0x0000FF is Red and 0xFF0000 is Blue, the reverse of the usual
    // RRGGBB.
    TColor Value;
    const char* Name;
};

// The order is the menu's order. BuildColorMenus splits it at 8, so Gray ends the first column and
// Silver starts the second.
const TNamedColor kStdColors[16] = {
    {0x000000, "Black"}, {0x000080, "Maroon"}, {0x008000, "Green"}, {0x008080, "Olive"},
    {0x800000, "Navy"},  {0x800080, "Purple"}, {0x808000, "Teal"},  {0x808080, "Gray"},
    {0xC0C0C0, "Silver"}, {0x0000FF, "Red"},   {0x00FF00, "Lime"},  {0x00FFFF, "Yellow"},
    {0xFF0000, "Blue"},  {0xFF00FF, "Fuchsia"}, {0xFFFF00, "Aqua"}, {0xFFFFFF, "White"},
};

// By column, each column top to bottom.
const TColor kPaletteColors[40] = {
    0x000000, 0x000080, 0x0000FF, 0xFF00FF, 0xCC99FF, 0x003399, 0x0066FF, 0x0099FF, 0x00CCFF, 0x99CCFF,
    0x003333, 0x008080, 0x00CC99, 0x00FFFF, 0x99FFFF, 0x003300, 0x008000, 0x669933, 0x00FF00, 0xCCFFCC,
    0x663300, 0x808000, 0xCCCC33, 0xFFFF00, 0xFFFFCC, 0x800000, 0xFF0000, 0xFF6633, 0xFFCC00, 0xFFCC99,
    0x993333, 0x996666, 0x800080, 0x663399, 0xFF99CC, 0x333333, 0x808080, 0x969696, 0xC0C0C0, 0xFFFFFF,
};

// Split at 14 by BuildColorMenus: clHighlight ends the first column and clHighlightText starts the
// second. Adding a name means moving that split.
const char* const kSystemColorNames[28] = {
    "clActiveBorder", "clActiveCaption", "clAppWorkSpace", "clBackground", "clBtnFace", "clBtnHighlight",
    "clBtnShadow", "clBtnText", "clCaptionText", "clDefault", "clGradientActiveCaption",
    "clGradientInactiveCaption", "clGrayText", "clHighlight", "clHighlightText", "clInactiveBorder",
    "clInactiveCaption", "clInactiveCaptionText", "clInfoBk", "clInfoText", "clMenu", "clMenuText",
    "clScrollBar", "cl3DDkShadow", "cl3DLight", "clWindow", "clWindowFrame", "clWindowText",
};

// The custom colours B..P of the colour dialog, as the design writes them
// ($BBGGRR).
const char* const kCustomColors[15] = {"FFFFEE", "EEFFFF", "EEFFEE", "EEEEFF", "FFEEEE", "EEEEEE", "FFEEAA", "AAEEFF",
                                       "FFAAEE", "AAFFEE", "EEFFAA", "EEAAFF", "AAAAAA", "DDDDDD", "999999"};

// Draws a bordered square on a transparent pixmap, so the icon keeps a margin on whatever
// background the menu has.
QIcon SwatchIcon(TColor c)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::black);
    const QColor q = ColorToQColor(c);
    // A value with no valid QColor is filled white, so its menu item still shows a swatch.
    p.setBrush(q.isValid() ? q : QColor(Qt::white));
    p.drawRect(1, 1, 13, 13);
    return QIcon(pm);
}

} // namespace

// The hook is static, so this changes the dialog for each designer in the process, not for one
// window. An empty function brings QColorDialog back.
void TfmDesigner::SetColorDialog(ColorDialog dialog) { ColorDialogHook() = std::move(dialog); }

// Call this after the pages are built: it searches tabRoot, tabRange, tabKeywords and tabSet for
// check boxes and connects their text fields. The panel is returned without a parent, for the
// caller to place.
QWidget* TfmDesigner::BuildAttributePanel()
{
    auto* panel = new QWidget;
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(4, 2, 4, 2);
    auto* lbStyle = new QLabel(QStringLiteral("Выбор стиля:"));
    lbStyle->setEnabled(false);
    v->addWidget(lbStyle);
    cbStyle = new QComboBox;
    // The last two entries have fixed places: SetControlAttributes takes the empty one to be at
    // count() - 2 and leaves "New style..." out of its search. New styles belong before them.
    cbStyle->addItems({QStringLiteral("Root"), QStringLiteral("Comments"), QStringLiteral("Strings"),
                       QStringLiteral("Reserved words"), QStringLiteral("Statements"), QStringLiteral("Numbers"),
                       QStringLiteral("Symbols"), QStringLiteral("Directives"), QStringLiteral("Types"),
                       QStringLiteral("Variables"), QStringLiteral("Functions"), QString(), QStringLiteral("New style...")});
    cbStyle->setMaxVisibleItems(16);
    cbStyle->setEnabled(false);
    v->addWidget(cbStyle);
    v->addWidget(new QLabel(QStringLiteral("По умолчанию цвета")));
    chForeground = new QCheckBox(QStringLiteral("Шрифт"));
    chBackground = new QCheckBox(QStringLiteral("Фон"));
    // Makes one row and stores its swatch and arrow in the members passed by reference. The target
    // number, 1 for the font colour and 2 for the background, must match what SetSwatchColor and
    // ColorMenuFor use.
    auto swatchRow = [&](QCheckBox* ch, TColorSwatch*& sw, QLabel*& arrow, int target) {
        auto* h = new QHBoxLayout;
        h->addWidget(ch, 1);
        sw = new TColorSwatch(panel);
        arrow = new QLabel(QStringLiteral("▼"));
        arrow->setFixedSize(10, 18);
        arrow->setFrameStyle(QFrame::NoFrame);
        // A QLabel has no click signal, so the designer watches the arrow's mouse events through
        // its event filter.
        arrow->installEventFilter(this);
        h->addWidget(sw);
        h->addWidget(arrow);
        h->setSpacing(0);
        v->addLayout(h);
        sw->Released = [this, sw, target](QMouseEvent* e) {
            ColorTarget = target;
            // The left button opens the dialog. Other buttons go to ColorMenuFor, which returns
            // null for those without a menu.
            if (e->button() == Qt::LeftButton) {
                Guard([&] { SetPanelColor(sw); });
                return;
            }
            // popup() returns at once, so the colour is chosen after this handler has ended. That
            // is why the target is kept in ColorTarget.
            if (QMenu* m = ColorMenuFor(sw, e->button(), e->buttons(), e->modifiers()))
                m->popup(QCursor::pos());
        };
    };
    swatchRow(chForeground, pForeColor, pForeColorArrow, 1);
    swatchRow(chBackground, pBackColor, pBackColorArrow, 2);
    chBold = new QCheckBox(QStringLiteral("Полужирный"));
    chItalic = new QCheckBox(QStringLiteral("Курсив"));
    chUnderline = new QCheckBox(QStringLiteral("Подчеркнутый"));
    chStrikeOut = new QCheckBox(QStringLiteral("Перечеркнутый"));
    // Takes the QFont setter as a member pointer, so each caption is drawn in the very style its
    // box switches on.
    auto styled = [](QCheckBox* c, void (QFont::*set)(bool)) {
        QFont f = c->font();
        (f.*set)(true);
        c->setFont(f);
    };
    styled(chBold, &QFont::setBold);
    styled(chItalic, &QFont::setItalic);
    styled(chUnderline, &QFont::setUnderline);
    styled(chStrikeOut, &QFont::setStrikeOut);
    for (QCheckBox* c : {chBold, chItalic, chUnderline, chStrikeOut})
        v->addWidget(c);
    v->addStretch();
    // `clicked`, not `toggled`: the panel unchecks "Шрифт" itself when a
    // colour is picked, which must not run the handler again.
    for (QCheckBox* c : {chForeground, chBackground, chBold, chItalic, chUnderline, chStrikeOut})
        connect(c, &QCheckBox::clicked, this, [this] { Guard([this] { AttributesChanged(); }); });
    // `activated` fires on a user's choice and not on setCurrentIndex, so SetControlAttributes can
    // select an entry without running the handler.
    connect(cbStyle, &QComboBox::activated, this, [this] { Guard([this] { AttributesChanged(); }); });
    // Check boxes of the pages and the panel: a right press toggles them,
    // and they show no context menu (X11 opens one on the press).
    for (QCheckBox* c : findChildren<QCheckBox*>())
        c->setContextMenuPolicy(Qt::PreventContextMenu);
    // The panel has no parent yet, so the search from the designer above does not reach its boxes.
    for (QCheckBox* c : panel->findChildren<QCheckBox*>())
        c->installEventFilter(this);
    for (QWidget* page : {tabRoot, tabRange, tabKeywords, tabSet})
        for (QCheckBox* c : page->findChildren<QCheckBox*>()) {
            c->setContextMenuPolicy(Qt::PreventContextMenu);
            c->installEventFilter(this);
        }
    // The edit menus of the text fields.
    for (QWidget* e : std::initializer_list<QWidget*>{edDelimitersRoot, edDelimitersRange, edFrom, edTo, edSymbSet, Memo}) {
        // With this policy Qt sends a signal instead of showing its own edit menu, and
        // PopupEditMenu learns which field was clicked.
        e->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(e, &QWidget::customContextMenuRequested, this,
                [this, e](const QPoint& p) { PopupEditMenu(e, e->mapToGlobal(p)); });
    }
    return panel;
}


// Lays a menu's items out in two columns, the second from item `split`
// on, with a bar between them. The items stay the menu's actions (hidden;
// each button triggers its action), so they keep their handlers.
static void ColumnsWithBar(QMenu* menu, int split)
{
    // The list is taken before the widget action is added at the end, so the loop does not meet
    // the action that holds the columns.
    const QList<QAction*> items = menu->actions();
    auto* panel = new QWidget;
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    QVBoxLayout* column = nullptr;
    for (int i = 0; i < items.size(); ++i) {
        if (i == 0 || i == split) {
            if (i == split) {
                auto* bar = new QFrame;
                bar->setFrameShape(QFrame::VLine);
                bar->setFrameShadow(QFrame::Sunken);
                row->addWidget(bar);
            }
            column = new QVBoxLayout;
            column->setSpacing(0);
            row->addLayout(column);
        }
        QAction* a = items[i];
        auto* b = new QToolButton;
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setIcon(a->icon());
        b->setText(a->text());
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // A click on a button inside a widget action does not close the menu by itself. It is
        // closed first, so the handler runs with the popup gone.
        QObject::connect(b, &QToolButton::clicked, menu, [menu, a] {
            menu->close();
            a->trigger();
        });
        column->addWidget(b);
        a->setVisible(false);
    }
    // Adds one stretch for each row the second column lacks: 10 items split at 6 would get two.
    // The calls below, 16 items at 8 and 28 at 14, get none.
    for (int i = items.size() - split; i < split; ++i)
        column->addStretch(); // the shorter second column keeps its rows up top
    // The widget action takes ownership of the panel, and the menu owns the action, so deleting
    // the menu frees them both.
    auto* wa = new QWidgetAction(menu);
    wa->setDefaultWidget(panel);
    menu->addAction(wa);
}

// The three menus are built once and shared by both swatches. Their handlers read ColorTarget when
// an item is triggered, so it must be set before a menu is shown.
void TfmDesigner::BuildColorMenus()
{
    popColorStd = new QMenu(this);
    for (const auto& c : kStdColors) {
        QAction* a = popColorStd->addAction(SwatchIcon(c.Value), QString::fromLatin1(c.Name));
        const TColor v = c.Value;
        connect(a, &QAction::triggered, this, [this, v] { Guard([&] { SetSwatchColor(ColorTarget, v); }); });
    }
    popColorSys = new QMenu(this);
    for (const char* name : kSystemColorNames) {
        // A name that StringToColor does not resolve stands for clDefault, and its item stays in
        // the menu.
        const TColor v = StringToColor(QString::fromLatin1(name)).value_or(clDefault);
        QAction* a = popColorSys->addAction(SwatchIcon(v), QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, v] { Guard([&] { SetSwatchColor(ColorTarget, v); }); });
    }
    // Must follow the loops that add the items, as the columns are built from the actions the menu
    // has at that moment.
    ColumnsWithBar(popColorStd, 8);
    ColumnsWithBar(popColorSys, 14);
    // The palette: 8 columns of 5 swatches without captions.
    popColorAdv = new QMenu(this);
    auto* grid = new QWidget;
    auto* g = new QGridLayout(grid);
    g->setSpacing(1);
    g->setContentsMargins(2, 2, 2, 2);
    for (int i = 0; i < 40; ++i) {
        auto* b = new QToolButton;
        b->setAutoRaise(true);
        b->setIcon(SwatchIcon(kPaletteColors[i]));
        // The names run from color40_0 to color40_39, so a button can be found by its index in
        // kPaletteColors.
        b->setObjectName(QStringLiteral("color40_%1").arg(i));
        // Fills column by column: index 7 goes to row 2, column 1.
        g->addWidget(b, i % 5, i / 5);
        const TColor v = kPaletteColors[i];
        connect(b, &QToolButton::clicked, this, [this, v] {
            popColorAdv->close();
            Guard([&] { SetSwatchColor(ColorTarget, v); });
        });
    }
    auto* wa = new QWidgetAction(popColorAdv);
    wa->setDefaultWidget(grid);
    popColorAdv->addAction(wa);
}

// ---- attribute panel -----------------------------------------------------------

void TfmDesigner::SetControlAttributes(TDesignNode* node, bool keepUpdating)
{
    // Raised before the first control is touched. With keepUpdating it is still raised on return,
    // and the caller must lower it, or later edits of the panel are ignored.
    design_.Updating = true;
    const TAttrPanel p = design_.AttrPanelOf(node);
    chForeground->setEnabled(p.ParentSwitchesEnabled);
    chBackground->setEnabled(p.ParentSwitchesEnabled);
    // The fallback for a style that is not in the list: with 13 entries this is index 11.
    int idx = cbStyle->count() - 2; // the empty item
    // Stops before the last entry, so a rule whose style reads "New style..." does not select the
    // command.
    for (int i = 0; i < cbStyle->count() - 1; ++i)
        if (cbStyle->itemText(i) == p.Style) {
            idx = i;
            break;
        }
    cbStyle->setCurrentIndex(idx);
    chForeground->setChecked(p.ParentFore);
    chBackground->setChecked(p.ParentBack);
    pForeColor->SetValue(p.Fore);
    pBackColor->SetValue(p.Back);
    chBold->setChecked(p.Bold);
    chItalic->setChecked(p.Italic);
    chUnderline->setChecked(p.Underline);
    chStrikeOut->setChecked(p.StrikeOut);
    if (!keepUpdating)
        design_.Updating = false;
}

// Reads the whole panel, not just the control that changed, so the other controls must already
// show the selected rule. SetAttributes decides what to store and reports whether it wrote
// anything.
void TfmDesigner::AttributesChanged()
{
    if (design_.Updating)
        return;
    TAttrPanel p;
    p.ParentFore = chForeground->isChecked();
    p.ParentBack = chBackground->isChecked();
    p.Fore = pForeColor->Value;
    p.Back = pBackColor->Value;
    p.Bold = chBold->isChecked();
    p.Italic = chItalic->isChecked();
    p.Underline = chUnderline->isChecked();
    p.StrikeOut = chStrikeOut->isChecked();
    p.Style = cbStyle->currentText();
    TDesignNode* node = SelectedNode();
    const bool written = design_.SetAttributes(node, p);
    // Follows the design as a whole: earlier unsaved changes keep the button enabled even if this
    // call writes nothing.
    btApply->setEnabled(design_.Modified());
    FlushUpdate(); // a click, not typing: the sample follows at once
    if (!written)
        return;
    // Show what was written (the switches may have changed, or a style).
    SetControlAttributes(node, false);
}

// Takes 1 for the font colour and 2 for the background. Another number changes neither swatch, but
// the panel is still read.
void TfmDesigner::SetSwatchColor(int which, TColor color)
{
    if (which == 1)
        pForeColor->SetValue(color);
    else if (which == 2)
        pBackColor->SetValue(color);
    // Comes after SetValue, because AttributesChanged reads the colour back from the swatch.
    AttributesChanged();
}

// On a swatch, middle gives the system colours and right the standard ones, while left gives null
// because the dialog serves it. On an arrow, left gives the standard colours, middle the palette
// and right the system colours. ColorTarget is set even when null is returned.
QMenu* TfmDesigner::ColorMenuFor(QObject* source, Qt::MouseButton button, Qt::MouseButtons held,
                                 Qt::KeyboardModifiers mods)
{
    const bool arrow = source == pForeColorArrow || source == pBackColorArrow;
    // A source that is not one of the two font colour widgets counts as the background.
    ColorTarget = (source == pForeColor || source == pForeColorArrow) ? 1 : 2;
    switch (button) {
    case Qt::LeftButton: return arrow ? popColorStd : nullptr;
    case Qt::MiddleButton: return arrow ? popColorAdv : popColorSys;
    case Qt::RightButton:
        // "Right with left": the right button released while the left one
        // is still held.
        if ((held & Qt::LeftButton) || (mods & Qt::ShiftModifier))
            return popColorAdv;
        return arrow ? popColorSys : popColorStd;
    default: return nullptr;
    }
}

void TfmDesigner::SetPanelColor(TColorSwatch* swatch)
{
    // The current colour takes the first place and the 15 fixed ones follow, 16 in all. "FFFFEE"
    // is read as 0xFFFFEE, which is red EE with green and blue FF.
    QList<TColor> custom{swatch->Value};
    for (const char* hex : kCustomColors)
        custom << TColor(QByteArray(hex).toUInt(nullptr, 16));
    std::optional<TColor> chosen;
    if (ColorDialogHook()) {
        chosen = ColorDialogHook()(swatch->Value, custom);
    } else {
        // Custom colours are static in QColorDialog, so this replaces them for later dialogs
        // elsewhere in the program too. The second bound keeps the index within the slots Qt
        // offers.
        for (int i = 0; i < custom.size() && i < QColorDialog::customCount(); ++i)
            QColorDialog::setCustomColor(i, ColorToQColor(custom[i]));
        QColorDialog dlg(ColorToQColor(swatch->Value), this);
        if (dlg.exec() == QDialog::Accepted)
            chosen = QColorToColor(dlg.selectedColor());
    }
    // A cancelled dialog leaves `chosen` empty and the rule untouched. The target comes from the
    // swatch itself, so it does not depend on ColorTarget.
    if (chosen)
        SetSwatchColor(swatch == pForeColor ? 1 : 2, *chosen);
}

} // namespace zkl
