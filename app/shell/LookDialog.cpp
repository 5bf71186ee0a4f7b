/*
 * Turns stored style numbers into Qt styles for toolbars, dock panels, tabs and status bars, and
 * lets the user change them in a dialog. QtLookOf reduces a control's numbers to a TQtLook, and
 * TLookStyles maps that to a shared QStyle and sets it on widgets. The TLookHost of a main window
 * holds the current TLook and the styles. TfmInterface edits that same TLook in place: a click
 * stores the new value and Applied shows it at once, so there is no confirm step.
 */
#include "app/shell/LookDialog.h"

#include "app/document/DocumentWindow.h"
#include "app/mainwindow/MainWindow.h"
#include "platform/Registry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace zkl {

// ------------------------------------------------------------- numbers

int LookAndFeelStyle(TLookControl control)
{
    // These are the style numbers for which QtLookOf lets Native and Kind decide. They have to
    // agree with the Native entries in its tables and with the last radio row of each dialog page.
    switch (control) {
    case TLookControl::Toolbars:
        return 5;
    case TLookControl::Rolls:
        return 4;
    case TLookControl::Tabs:
        return 0;
    case TLookControl::Status:
        return 4;
    }
    return 0;
}

namespace {

struct LookValueNames {
    const char* style;
    const char* native;
    const char* kind;
};

// The order has to match Part, as the loops use one index for both. The strings are the stored
// value names, so changing one loses what was saved under it.
const LookValueNames kNames[4] = {
    {"ToolbarsStyle", "ToolbarsNativeStyle", "ToolbarsKind"},
    {"RollsStyle", "RollsNativeStyle", "RollsKind"},
    {"TabsStyle", "TabsNativeStyle", "TabsKind"},
    {"StatusStyle", "StatusNativeStyle", "StatusKind"},
};

TControlLook* Part(TLook& look, int i)
{
    TControlLook* parts[4] = {&look.Toolbars, &look.Rolls, &look.Tabs, &look.Status};
    return parts[i];
}

} // namespace

bool SaveLookToKey(const TLook& look, const QString& keyPath)
{
    TRegistry r;
    if (!r.OpenKey(keyPath, true))
        return false;
    TLook copy = look;
    bool ok = true;
    for (int i = 0; i < 4; ++i) {
        const TControlLook* p = Part(copy, i);
        // The write stands before "&& ok", so an earlier failure does not stop the remaining
        // values from being tried.
        ok = r.WriteInteger(QLatin1String(kNames[i].style), p->Style) && ok;
        ok = r.WriteBool(QLatin1String(kNames[i].native), p->Native) && ok;
        ok = r.WriteInteger(QLatin1String(kNames[i].kind), p->Kind) && ok;
    }
    return ok;
}

// Returns true once the key is open, even if it holds none of the values; a missing value leaves
// its field as it was. Numbers are taken as stored, and QtLookOf brings them into range on use.
bool LoadLookFromKey(TLook& look, const QString& keyPath)
{
    TRegistry r;
    if (!r.KeyExists(keyPath) || !r.OpenKeyReadOnly(keyPath))
        return false;
    for (int i = 0; i < 4; ++i) {
        TControlLook* p = Part(look, i);
        if (auto v = r.ReadInteger(QLatin1String(kNames[i].style)))
            p->Style = *v;
        if (auto v = r.ReadBool(QLatin1String(kNames[i].native)))
            p->Native = *v;
        if (auto v = r.ReadInteger(QLatin1String(kNames[i].kind)))
            p->Kind = *v;
    }
    return true;
}

// The list shows standard, flat, ultra flat, while the stored kinds are 0 flat, 1 standard and 2
// ultra flat. Kind 0 therefore selects row 1 and kind 1 row 0; KindOfComboIndex goes the other
// way.
int LookAndFeelComboIndex(int kind)
{
    return kind == 0 ? 1 : kind == 2 ? 2 : 0;
}

int KindOfComboIndex(int index)
{
    return index == 1 ? 0 : index == 2 ? 2 : 1;
}

// The style number picks an entry from the control's table, and only a Native entry goes on to the
// Native flag and then to Kind. Toolbars with Style 5, Native off and Kind 2 end at UltraFlat,
// while Style 0 gives Standard whatever the other two say.
TQtLook QtLookOf(TLookControl control, const TControlLook& look)
{
    using L = TQtLook;
    // Each control's style numbers, clamped into its range; the value that
    // uses the look-and-feel is marked Native here and resolved below.
    static const QList<L> bars = {L::Standard, L::Standard, L::Flat, L::Flat, L::UltraFlat, L::Native};
    static const QList<L> rolls = {L::Standard, L::Flat, L::UltraFlat, L::Flat, L::Native};
    // Here 0 and 4 both stand for the look-and-feel, although the dialog has a button only for 0.
    static const QList<L> tabs = {L::Native, L::Standard, L::Standard, L::UltraFlat, L::Native, L::Flat};
    static const QList<L> status = {L::Standard, L::Flat, L::Flat, L::UltraFlat, L::Native};
    const QList<L>* table = &bars;
    switch (control) {
    case TLookControl::Toolbars: table = &bars; break;
    case TLookControl::Rolls: table = &rolls; break;
    case TLookControl::Tabs: table = &tabs; break;
    case TLookControl::Status: table = &status; break;
    }
    const L fixed = table->at(std::clamp(look.Style, 0, int(table->size()) - 1));
    if (fixed != L::Native)
        return fixed;
    if (look.Native)
        return L::Native;
    switch (std::clamp(look.Kind, 0, 2)) {
    case 0: return L::Flat;
    case 2: return L::UltraFlat;
    default: return L::Standard;
    }
}

// Works on the unclamped number. Style 7 lands in the default with the same pair as 5, the number
// QtLookOf clamps it to, so shape and style stay consistent.
TTabShape TabShapeOf(const TControlLook& look)
{
    switch (look.Style) {
    case 1: return {false, true};  // tabs
    case 2: return {true, false};  // buttons
    case 3: return {true, false};  // flat buttons
    case 5: return {true, true};   // flat tabs
    default: return {true, true};  // the look-and-feel's own
    }
}

// ------------------------------------------------------------- styles

namespace {

// Fusion without the frames of bars, panels, tab bases and status items.
class TUltraFlatStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    // Only the painting of the listed elements is dropped; sizes and margins still come from the
    // base style, so the space of a frame remains.
    void drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p, const QWidget* w) const override
    {
        switch (pe) {
        case PE_FrameDockWidget:
        case PE_PanelToolBar:
        case PE_FrameTabBarBase:
        case PE_FrameStatusBarItem:
        case PE_PanelMenuBar:
        case PE_FrameMenu:
            return;
        default:
            QProxyStyle::drawPrimitive(pe, opt, p, w);
        }
    }
};

QStyle* CreateStyle(const char* name)
{
    QStyle* s = QStyleFactory::create(QLatin1String(name));
    return s ? s : QStyleFactory::create(QStringLiteral("Fusion"));
}

} // namespace

TLookStyles::TLookStyles(QObject* owner)
    : QObject(owner)
{
    standard_ = CreateStyle("Windows");
    flat_ = CreateStyle("Fusion");
    // QProxyStyle takes ownership of its base style, so the inner Fusion must not go into owned_
    // as well, or it would be deleted twice.
    ultraFlat_ = new TUltraFlatStyle(CreateStyle("Fusion"));
    for (QStyle* s : {standard_, flat_, ultraFlat_})
        if (s)
            owned_ << s;
}

// Destroyed widgets are null in styled_, and those given some other style since are left alone.
// The styles may be deleted only after the loop has detached the rest.
TLookStyles::~TLookStyles()
{
    // A widget must never be left on a deleted style.
    for (const QPointer<QWidget>& w : styled_)
        if (w && owned_.contains(w->style()))
            w->setStyle(nullptr);
    qDeleteAll(owned_);
}

// A null result means no style of its own: setStyle(nullptr) returns a widget to the application's
// style. The styles stay owned by this object.
QStyle* TLookStyles::StyleFor(TQtLook look) const
{
    switch (look) {
    case TQtLook::Native: return nullptr;
    case TQtLook::Standard: return standard_;
    case TQtLook::Flat: return flat_;
    case TQtLook::UltraFlat: return ultraFlat_;
    }
    return nullptr;
}

// With deep, the widget's present descendants are set one by one, because QWidget::setStyle does
// not pass a style on to children. Children added later need another call.
void TLookStyles::Apply(QWidget* widget, TQtLook look, bool deep)
{
    if (!widget)
        return;
    QList<QWidget*> targets{widget};
    if (deep)
        targets += widget->findChildren<QWidget*>();
    QStyle* style = StyleFor(look);
    for (QWidget* w : targets) {
        // Skips widgets that already have the style. For Native, equality with the application
        // style is not enough: a widget that had that style set explicitly still carries
        // WA_SetStyle and has to be reset.
        if (w->style() == (style ? style : QApplication::style()) && (style || !w->testAttribute(Qt::WA_SetStyle)))
            continue;
        w->setStyle(style);
        if (style && !styled_.contains(w))
            styled_ << w;
    }
    styled_.removeAll(nullptr);
}

// ------------------------------------------------------------- host

TLookHost::TLookHost(TfmZKLMain* main)
    : QObject(main)
    , Styles(new TLookStyles(this))
    , main_(main)
{
    setObjectName(QStringLiteral("LookHost"));
}

// Creates the host on first use as a direct child of the window, and later calls find it by its
// object name. Only a null window gives null.
TLookHost* LookHostOf(TfmZKLMain* main)
{
    if (!main)
        return nullptr;
    if (auto* h = main->findChild<TLookHost*>(QStringLiteral("LookHost"), Qt::FindDirectChildrenOnly))
        return h;
    auto* h = new TLookHost(main);
    // Dialogs' page controls follow the tab strip.
    QPointer<TLookHost> guard(h);
    TfmDialog::SetTabLook([guard](QWidget* w) {
        if (guard)
            guard->ApplyTabLook(w);
    });
    return h;
}

void TLookHost::ApplyTabLook(QWidget* w)
{
    QTabBar* bar = qobject_cast<QTabBar*>(w);
    if (auto* pages = qobject_cast<QTabWidget*>(w)) {
        bar = pages->tabBar();
        // The page control also sets the mode and base line of its own bar here, so the bar's
        // values below have to come after it.
        pages->setDocumentMode(TabShapeOf(Look.Tabs).DocumentMode);
    }
    if (!bar)
        return;
    const TTabShape shape = TabShapeOf(Look.Tabs);
    bar->setDocumentMode(shape.DocumentMode);
    bar->setDrawBase(shape.DrawBase);
    Styles->Apply(bar, QtLookOf(TLookControl::Tabs, Look.Tabs), false);
}

// Covers the main window only; toolbars and status bars in document windows need
// RefreshEditorsLook as well.
void TLookHost::ApplyLook()
{
    const TQtLook bars = QtLookOf(TLookControl::Toolbars, Look.Toolbars);
    for (QToolBar* tb : main_->findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
        Styles->Apply(tb, bars, true);
    if (QWidget* mb = main_->menuWidget())
        Styles->Apply(mb, bars, true);
    const TQtLook rolls = QtLookOf(TLookControl::Rolls, Look.Rolls);
    // Not deep, so the controls inside a panel keep their own style; toolbars, the menu and the
    // status bar take their contents along.
    for (QDockWidget* d : main_->findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
        Styles->Apply(d, rolls, false);
    ApplyTabLook(main_->tcChildrenTabs);
    Styles->Apply(main_->statusBar(), QtLookOf(TLookControl::Status, Look.Status), true);
}

void TLookHost::RefreshEditorsLook()
{
    const TQtLook bars = QtLookOf(TLookControl::Toolbars, Look.Toolbars);
    const TQtLook status = QtLookOf(TLookControl::Status, Look.Status);
    for (TfmEditor* w : main_->DocWindows()) {
        for (QToolBar* tb : w->findChildren<QToolBar*>())
            Styles->Apply(tb, bars, true);
        for (QStatusBar* sb : w->findChildren<QStatusBar*>())
            Styles->Apply(sb, status, true);
    }
}

// ------------------------------------------------------------- dialog

namespace {

struct RadioRow {
    QRadioButton** field;
    const char* name;
    const char* caption;
    int value;
};

} // namespace

TfmInterface::TfmInterface(TfmZKLMain* main, QWidget* parent)
    : TfmDialog(parent)
    , main_(main)
{
    setObjectName(QStringLiteral("fmInterface"));
    setWindowTitle(QStringLiteral("Интерфейс"));
    SetHelpContext(9);
    btClose->setText(QStringLiteral("&OK"));

    cxPageControl = new QTabWidget(ClientArea());
    cxPageControl->setObjectName(QStringLiteral("cxPageControl"));
    auto* clientLay = new QVBoxLayout(ClientArea());
    clientLay->setContentsMargins(0, 0, 0, 0);
    clientLay->addWidget(cxPageControl);

    struct PageDef {
        const char* caption;
        TLookControl control;
        QList<RadioRow> rows;
        QComboBox** list;
        const char* listName;
        QCheckBox** check;
        const char* checkName;
    };
    // Rows stand in display order, which need not be the order of the style numbers: the second
    // button under Rolls stores 3. Page.Values keeps that translation. The entries hold addresses
    // of this dialog's members, so the table cannot be shared between dialogs.
    const QList<PageDef> defs = {
        {"&Панели", TLookControl::Toolbars,
         {{&rbTBStandard, "rbTBStandard", "Стандартный", 0},
          {&rbTBEnhanced, "rbTBEnhanced", "Расширенный", 1},
          {&rbTBFlat, "rbTBFlat", "Плоский", 2},
          {&rbTBXP, "rbTBXP", "Windows XP", 3},
          {&rbTBOffice, "rbTBOffice", "MS Office", 4},
          {&rbTBLookAndFeel, "rbTBLookAndFeel", "Настраиваемый", 5}},
         &cbLookAndFeel, "cbLookAndFeel", &cbNativeStyle, "cbNativeStyle"},
        {"&Свитки", TLookControl::Rolls,
         {{&rbFWStandard, "rbFWStandard", "Стандартный", 0},
          {&rbFWXP, "rbFWXP", "Windows XP", 3},
          {&rbFWOffice, "rbFWOffice", "MS Office", 2},
          {&rbFWNET, "rbFWNET", "Стиль NET", 1},
          {&rbFWLookAndFeel, "rbFWLookAndFeel", "Настраиваемый", 4}},
         &cbLookAndFeel2, "cbLookAndFeel2", &cbNativeStyle2, "cbNativeStyle2"},
        {"&Вкладки", TLookControl::Tabs,
         {{&rbTabsTabs, "rbTabsTabs", "Вкладки", 1},
          {&rbTabsButtons, "rbTabsButtons", "Кнопки", 2},
          {&rbTabsFlatTabs, "rbTabsFlatTabs", "Плоские кнопки", 3},
          {&rbTabsFlatButtons, "rbTabsFlatButtons", "Плоские вкладки", 5},
          {&rbTabsDefault, "rbTabsDefault", "Настраиваемый", 0}},
         &cbLookAndFeel3, "cbLookAndFeel3", &cbNativeStyle3, "cbNativeStyle3"},
        {"С&татус", TLookControl::Status,
         {{&rbStatusStandard, "rbStatusStandard", "Стандартный", 0},
          {&rbStatusFlat, "rbStatusFlat", "Плоский", 1},
          {&rbStatusXP, "rbStatusXP", "Windows XP", 2},
          {&rbStatusOffice, "rbStatusOffice", "MS Office", 3},
          {&rbStatusCustom, "rbStatusCustom", "Настраиваемый", 4}},
         &cbLookAndFeel4, "cbLookAndFeel4", &cbNativeStyle4, "cbNativeStyle4"},
    };

    for (int pi = 0; pi < defs.size(); ++pi) {
        const PageDef& d = defs[pi];
        Page page;
        page.Control = d.control;
        auto* w = new QWidget;
        auto* lay = new QHBoxLayout(w);
        auto* styleBox = new QGroupBox(QStringLiteral("Стиль"), w);
        auto* grid = new QGridLayout(styleBox);
        for (int ri = 0; ri < d.rows.size(); ++ri) {
            const RadioRow& row = d.rows[ri];
            auto* rb = new QRadioButton(styleBox);
            rb->setObjectName(QLatin1String(row.name));
            rb->setProperty("tag", row.value);
            auto* lb = new QLabel(QString::fromUtf8(row.caption), styleBox);
            lb->setObjectName(QStringLiteral("lb") + QLatin1String(row.name).mid(2));
            lb->setBuddy(rb);
            // The radio button has no text of its own, so a click on its caption has to be caught
            // by eventFilter.
            lb->installEventFilter(this);
            grid->addWidget(rb, ri, 0);
            grid->addWidget(lb, ri, 1);
            *row.field = rb;
            page.Radios << rb;
            page.Values << row.value;
            page.Labels << lb;
            // clicked fires for the user and for click(), not for setChecked, so filling the
            // controls does not write back into the look. The page is captured by index because
            // its Page is copied into Pages only later.
            connect(rb, &QRadioButton::clicked, this, [this, pi, ri] { RadioClick(pi, ri); });
        }
        grid->setColumnStretch(1, 1);
        grid->setRowStretch(d.rows.size(), 1);

        auto* setBox = new QGroupBox(QStringLiteral("Настройки стиля"), w);
        auto* setLay = new QGridLayout(setBox);
        auto* combo = new QComboBox(setBox);
        combo->setObjectName(QLatin1String(d.listName));
        combo->addItems({QStringLiteral("Стандартный"), QStringLiteral("Плоский"), QStringLiteral("Очень плоский")});
        auto* check = new QCheckBox(setBox);
        check->setObjectName(QLatin1String(d.checkName));
        auto* checkLabel = new QLabel(QStringLiteral("Стиль операционной системы"), setBox);
        checkLabel->setObjectName(QStringLiteral("lbNativeStyle%1").arg(pi == 0 ? QString() : QString::number(pi + 1)));
        checkLabel->installEventFilter(this);
        setLay->addWidget(combo, 0, 0, 1, 2);
        setLay->addWidget(check, 1, 0);
        setLay->addWidget(checkLabel, 1, 1);
        setLay->setColumnStretch(1, 1);
        setLay->setRowStretch(2, 1);
        *d.list = combo;
        *d.check = check;
        page.LookAndFeel = combo;
        page.NativeStyle = check;
        page.NativeLabel = checkLabel;
        connect(combo, &QComboBox::activated, this, [this, pi](int index) { LookAndFeelChange(pi, index); });
        connect(check, &QCheckBox::clicked, this, [this, pi](bool on) { NativeStyleClick(pi, on); });

        lay->addWidget(styleBox, 1);
        lay->addWidget(setBox, 1);
        cxPageControl->addTab(w, QString::fromUtf8(d.caption));
        Pages << page;
    }
    FormCreate();
}

// Refers to the look the window is using, not to a copy, so an assignment through it changes the
// shared TLook at once. The page must be a valid index into Pages.
TControlLook& TfmInterface::LookOf(int page)
{
    TLook& look = LookHostOf(main_)->Look;
    switch (Pages[page].Control) {
    case TLookControl::Toolbars: return look.Toolbars;
    case TLookControl::Rolls: return look.Rolls;
    case TLookControl::Tabs: return look.Tabs;
    case TLookControl::Status: return look.Status;
    }
    return look.Toolbars;
}

void TfmInterface::LoadControls()
{
    loading_ = true;
    for (int pi = 0; pi < Pages.size(); ++pi) {
        Page& p = Pages[pi];
        const TControlLook& look = LookOf(pi);
        {
            const QSignalBlocker b1(p.NativeStyle);
            p.NativeStyle->setChecked(look.Native);
        }
        {
            const QSignalBlocker b2(p.LookAndFeel);
            p.LookAndFeel->setCurrentIndex(LookAndFeelComboIndex(look.Kind));
        }
        // Tab style 4 is not among the values 1, 2, 3, 5, 0, so indexOf gives -1; LookAndFeelStyle
        // then gives 0, which is found in row 4, the last button.
        int checked = p.Values.indexOf(look.Style);
        // A style no button has (tab style 4) shows "Настраиваемый"; the
        // number itself stays as it is.
        if (checked < 0)
            checked = p.Values.indexOf(LookAndFeelStyle(p.Control));
        for (int ri = 0; ri < p.Radios.size(); ++ri) {
            const QSignalBlocker b(p.Radios[ri]);
            p.Radios[ri]->setChecked(ri == checked);
        }
    }
    if (TLookHost* h = LookHostOf(main_))
        h->ApplyTabLook(cxPageControl);
    loading_ = false;
}

// ApplyLook does not reach this dialog or the document windows, hence the extra steps. The
// dialog's page control needs refreshing only when the tab look changed.
void TfmInterface::Applied(int page)
{
    TLookHost* h = LookHostOf(main_);
    h->ApplyLook();
    if (Pages[page].Control == TLookControl::Tabs)
        h->ApplyTabLook(cxPageControl);
    h->RefreshEditorsLook();
}

// Reached by a click and from LookAndFeelChange; in the second case the button may not be checked
// yet, so it is checked here. An index outside the page, such as -1 from indexOf, changes nothing.
void TfmInterface::RadioClick(int page, int radio)
{
    Page& p = Pages[page];
    if (radio < 0 || radio >= p.Radios.size())
        return;
    if (!p.Radios[radio]->isChecked()) {
        const QSignalBlocker b(p.Radios[radio]);
        p.Radios[radio]->setChecked(true);
    }
    LookOf(page).Style = p.Values[radio];
    Applied(page);
}

// On the tabs page, row 1 leads to Style 0, Native off and Kind 0, and so to Flat. RadioClick
// already applies the look once with the old flag and kind; the last Applied shows the complete
// choice.
void TfmInterface::LookAndFeelChange(int page, int index)
{
    Page& p = Pages[page];
    // The kind only shows through the look-and-feel style, without the native look.
    RadioClick(page, p.Values.indexOf(LookAndFeelStyle(p.Control)));
    {
        const QSignalBlocker b(p.NativeStyle);
        p.NativeStyle->setChecked(false);
    }
    LookOf(page).Native = false;
    {
        const QSignalBlocker b(p.LookAndFeel);
        p.LookAndFeel->setCurrentIndex(index);
    }
    LookOf(page).Kind = KindOfComboIndex(index);
    Applied(page);
}

// Leaves the radio button as it is: the flag is stored whatever the style, but counts only with
// the look-and-feel one. With toolbar Style 0 the bars stay Standard until style 5 is chosen.
void TfmInterface::NativeStyleClick(int page, bool checked)
{
    Page& p = Pages[page];
    if (p.NativeStyle->isChecked() != checked) {
        const QSignalBlocker b(p.NativeStyle);
        p.NativeStyle->setChecked(checked);
    }
    LookOf(page).Native = checked;
    Applied(page);
}

bool TfmInterface::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && !loading_) {
        if (auto* me = static_cast<QMouseEvent*>(event); me->button() == Qt::LeftButton) {
            // The cast serves only to compare addresses, so watched need not be a label. Labels
            // and Radios run in parallel, so the position found selects the button. click() emits
            // clicked like a user's click and so ends in RadioClick or NativeStyleClick.
            for (const Page& p : Pages) {
                // lbTBStandardClick: a caption checks its radio button.
                if (int i = p.Labels.indexOf(static_cast<QLabel*>(watched)); i >= 0) {
                    p.Radios[i]->click();
                    return true;
                }
                // lbNativeStyleClick: the caption toggles its check box.
                if (watched == p.NativeLabel) {
                    p.NativeStyle->click();
                    return true;
                }
            }
        }
    }
    return TfmDialog::eventFilter(watched, event);
}

// The controls are filled from the current look before the modal loop starts. The result of exec
// is not needed, because changes are applied as they are made.
void dxInterfaceClick(TfmZKLMain* main)
{
    TfmInterface dlg(main, main);
    dlg.LoadControls();
    dlg.exec();
}

} // namespace zkl
