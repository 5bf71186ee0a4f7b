/*
 * Builds the tabbed dialog that edits the main window's options, and holds the parse rules its
 * fields rely on. Static tables tie widget object names to option fields through member pointers,
 * so that one loop fills the widgets and another reads them back. The constructor builds the
 * pages, then copies the options in. From there the address and checker lists are edited in
 * working copies, which reach the main window only on OK. OK normalises the edits, applies them,
 * refreshes the open editors and then saves, in that order. Closing the dialog any other way
 * leaves the main window's options as they were.
 */
#include "app/options/OptionsDialog.h"

#include "app/document/DocumentWindow.h"
#include "app/mainwindow/AssistHooks.h"
#include "app/mainwindow/MainWindow.h"
#include "app/preview/PreviewPage.h"
#include "assist/DescriptionHint.h"
#include "assist/DescriptionPanel.h"
#include "core/Routines.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"

#include <QIcon>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QFontInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <climits>

namespace zkl {

// ------------------------------------------------------------- rules

QString NormalizeOptionEdit(const QString& text, const QString& whenEmpty)
{
    // Text of nothing but blanks counts as empty: "  " gives whenEmpty, while " 250 " gives "250".
    // Whether the rest is a number is not tested here; TimingValue and FontSizeValue settle that
    // when the options are applied.
    const QString t = text.trimmed();
    return t.isEmpty() ? whenEmpty : t;
}

// Turns the text of a timing field into a value from 0 to kMaxTiming, whatever was typed or
// pasted. Blank or non-numeric text gives 0, " 250 " gives 250 and "-5" gives 0.
int TimingValue(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok, 10);
    // A pasted negative number would make a timer fire without pause; a
    // number too large for a timer is the largest the field takes, not 0.
    if (!ok) {
        // toLongLong fails both for text that is no number and for a number beyond 64 bits, and
        // this pattern tells the two apart. Twenty-five nines fail to convert but are digits
        // throughout, so they give kMaxTiming; "12ab" gives 0, and so does a minus sign before too
        // many digits.
        static const QRegularExpression digits(QStringLiteral("^\\d+$"));
        return digits.match(t).hasMatch() ? kMaxTiming : 0;
    }
    // The comparison with kMaxTiming is made in 64 bits, before the cast. Casting first could wrap
    // a value such as 4294967297 to 1 and slip past the limit.
    return v < 0 ? 0 : int(qMin<qlonglong>(v, kMaxTiming));
}

// Turns the text of the size box into a size from 1 to kMaxFontSize. The fallback is 10, for
// "abc", "", "0" and "-3" alike, and also for a number too long for an int; a number that does fit
// but is too large is cut to the maximum.
int FontSizeValue(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    // A font refuses size 0, and a huge size makes the editor unusable.
    if (!ok || v < 1)
        return 10;
    return qMin(v, kMaxFontSize);
}

// Adds an address pair, or updates the pair that has the same local prefix, and returns its index
// so that the caller can select it. The result is -1, with the list untouched, if either text is
// blank after trimming. The prefix is the key: no two entries posted through here differ only in
// letter case.
int PostReplaceAddr(QList<TReplaceAddrsList>& list, QString from, QString to)
{
    from = from.trimmed();
    to = to.trimmed();
    if (from.isEmpty() || to.isEmpty())
        return -1;
    for (int i = 0; i < list.size(); ++i) {
        if (list[i].LocalPrefix.compare(from, Qt::CaseInsensitive) == 0) {
            // The prefix is replaced along with the address, so the newest spelling wins. With
            // "C:\Www" at index 2, posting "c:\www" rewrites entry 2 and returns 2 instead of
            // appending.
            list[i] = {from, to};
            return i;
        }
    }
    list.append({from, to});
    return int(list.size()) - 1;
}

// Writes the edits over the selected checker, and never appends. The test for the separator comes
// first, so a "|" is reported as Refused even when no row is selected. Skipped means that the
// masks or the command line are empty, or that selectedRow is outside the list; callers pass -1
// for no selection. In both cases rows stays unchanged.
TPostCodeCheck PostCodeCheck(QList<TCodeCheck>& rows, int selectedRow, const TCodeCheck& edits)
{
    // These four are stored joined by "|"; the masks are stored apart.
    for (const QString* f : {&edits.CommandLine, &edits.ErrorFile, &edits.LineMarker, &edits.ColumnMarker})
        if (f->contains(u'|'))
            return TPostCodeCheck::Refused;
    if (edits.Masks.isEmpty() || edits.CommandLine.isEmpty() || selectedRow < 0 || selectedRow >= rows.size())
        return TPostCodeCheck::Skipped;
    // The whole entry is replaced, so the markers and the error file name may become empty; only
    // the masks and the command line are required.
    rows[selectedRow] = edits;
    return TPostCodeCheck::Stored;
}

// ------------------------------------------------------------- colour panel

TColorPanel::TColorPanel(QWidget* parent)
    : QFrame(parent)
{
    // The size is fixed because the panel has no content that could give it one. The background
    // must fill itself, as the colour is shown through the palette's Window role.
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setFixedSize(36, 18);
    setCursor(Qt::PointingHandCursor);
    setAutoFillBackground(true);
}

void TColorPanel::SetValue(TColor value)
{
    // The value is kept exactly as given, also when it is a sentinel that has no colour of its
    // own. Only the display differs: a sentinel is drawn in the button colour, and Value() still
    // returns the sentinel when the options are applied.
    value_ = value;
    QPalette p = palette();
    p.setColor(QPalette::Window, IsSentinelColor(value) ? palette().color(QPalette::Button) : ColorToQColor(value));
    setPalette(p);
    update();
}

void TColorPanel::Pick()
{
    const QColor start = ColorToQColor(value_);
    const QColor chosen = PickColor(start);
    // A cancelled choice gives the start back: the stored value (also
    // clNone, clDefault or a system colour) stays as it was.
    if (chosen.isValid() && chosen != start)
        SetValue(QColorToColor(chosen));
}

// Picks on release, not on press, and only if the left button is let go inside the panel. Pressing
// and then dragging off the panel therefore cancels the click, as with a push button.
void TColorPanel::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Pick();
}

// ------------------------------------------------------------- tables

namespace {

// Links a check box to a bool option. The name is the object name given in MakeCheck, and the
// member pointer lets one loop read or write the field in whichever TAppOptions it is applied to.
struct CheckOption {
    const char* name;
    bool TAppOptions::*field;
};

// Every check box of the dialog and the option it edits.
const CheckOption kCheckOptions[] = {
    {"cbGutterShow", &TAppOptions::GutterShow},
    {"cbGutterNumbers", &TAppOptions::GutterNumbers},
    {"cbHLMarks", &TAppOptions::HLMarks},
    {"cbSmartTabActive", &TAppOptions::SmartTabActive},
    {"cbFoldEnabled", &TAppOptions::FoldEnabled},
    {"cbIndentLines", &TAppOptions::IndentLines},
    {"cbDuplicate", &TAppOptions::Duplicate},
    {"cbHLBrackets", &TAppOptions::HLBrackets},
    {"cbFigureIndent", &TAppOptions::FigureIndent},
    {"cbInfoAftPaste", &TAppOptions::InfoAftPaste},
    {"cbTabs2Spaces", &TAppOptions::Tabs2Spaces},
    {"cbSmartHome", &TAppOptions::SmartHome},
    {"cbHTMLKeys", &TAppOptions::HTMLKeys},
    {"cbCollapseCats", &TAppOptions::CollapseCats},
    {"cbFailPaths", &TAppOptions::FailPaths},
    {"cbAfterEOL", &TAppOptions::AfterEOL},
    {"cbDisRoll", &TAppOptions::DisRoll},
    {"cbSaveForPreview", &TAppOptions::SaveForPreview},
    {"cbReplaceAddrs", &TAppOptions::ReplaceAddrs},
    {"cbShowInputParams", &TAppOptions::ShowInputParams},
    {"cbSaveForCheck", &TAppOptions::SaveForCheck},
    {"cbHidden", &TAppOptions::bHidden},
    {"cbFilesDetails", &TAppOptions::FilesDetails},
    {"cbLoadLastWG", &TAppOptions::LoadLastWG},
    {"cbCtrlC", &TAppOptions::CtrlC},
    {"cbSaveBKP", &TAppOptions::SaveBKP},
    {"cbFilesTabsTopPos", &TAppOptions::FilesTabsTopPos},
};

// The same link for a colour: the name is that of a TColorPanel made by MakePanel. Each name needs
// its panel on some page, since the fill and apply loops use the lookup's result without a null
// test.
struct ColorOption {
    const char* name;
    TColor TAppOptions::*field;
};

const ColorOption kColorOptions[] = {
    {"pnSelBG", &TAppOptions::SelBG},
    {"pnSelFG", &TAppOptions::SelFG},
    {"pnCurRow", &TAppOptions::CurRow},
    {"pnInfoPanelColor", &TAppOptions::InfoPanelColor},
    {"pnFoldBarColor", &TAppOptions::FoldBarColor},
    {"pnFoldBarLines", &TAppOptions::FoldBarLines},
    {"pnGutterGradStart", &TAppOptions::GutterGradStart},
    {"pnGutterGradEnd", &TAppOptions::GutterGradEnd},
};

// One row gives both the look of a completion switch and the option behind it. BuildHintPage makes
// the widgets from this table, and the fill, apply and check-all code walks it too, so a new
// source needs a row here and its option field. The position counts: the last two rows go into the
// group of user elements.
struct CompletionSwitch {
    const char* name;
    const char* caption;
    TColor swatch;
    TColor swatch2; // clNone: one swatch
    bool TAppOptions::*field;
};

// The completion sources, in their two columns (colours as $00BBGGRR).
const CompletionSwitch kCompletionSwitches[] = {
    {"cbConsts", "Другие параметры", 0x0000B3B3, clNone, &TAppOptions::Consts},
    {"cbHTMLTags", "HTML теги", 0x000000DF, clNone, &TAppOptions::HTMLTags},
    {"cbWMLTags", "WML теги", 0x00000082, clNone, &TAppOptions::WMLTags},
    {"cbAttributesEvents", "Атрибуты, события", 0x000080FF, 0x0000C400, &TAppOptions::AttributesEvents},
    {"cbAttrValues", "Значения атрибутов", 0x0000B3B3, clNone, &TAppOptions::AttrValues},
    {"cbPHPFuncs", "PHP функции", 0x00FF8000, clNone, &TAppOptions::PHPFuncs},
    {"cbPHPVars", "PHP переменные", 0x00D9D900, clNone, &TAppOptions::PHPVars},
    {"cbPHPConsts", "PHP константы", 0x0000B3B3, clNone, &TAppOptions::PHPConsts},
    {"cbPHP_CO", "PHP опции компи-ра", 0x000DC8AC, clNone, &TAppOptions::PHP_CO},
    {"cbPHPDirectives", "PHP директивы", 0x00C08000, clNone, &TAppOptions::PHPDirectives},
    {"cbASP", "ASP директивы", 0x00A67000, clNone, &TAppOptions::ASP},
    {"cbSSI", "SSI команды", 0x00FF8080, clNone, &TAppOptions::SSI},
    {"cbCSSProps", "CSS свойства", 0x000C4ED6, clNone, &TAppOptions::CSSProps},
    {"cbCSSVals", "CSS значения", 0x0000C1C1, clNone, &TAppOptions::CSSVals},
    {"cbJSObjects", "JS объекты", 0x007200AE, clNone, &TAppOptions::JSObjects},
    {"cbJSPropsMethods", "JS свойства, методы", 0x000099FF, 0x00E100E1, &TAppOptions::JSPropsMethods},
    {"cbPerlFuncs", "Perl функции", 0x00FF0080, clNone, &TAppOptions::PerlFuncs},
    {"cbPerlVars", "Perl переменные", 0x00CACA00, clNone, &TAppOptions::PerlVars},
    {"cbPerl_KW", "Perl ключевые слова", 0x002291AC, clNone, &TAppOptions::Perl_KW},
    {"cbPerl_API", "Perl API", 0x00F510B7, clNone, &TAppOptions::Perl_API},
    {"cbVBSTypes", "VBS типы", 0x008A008A, clNone, &TAppOptions::VBSTypes},
    {"cbVBSFuncs", "VBS функции", 0x00C600C6, clNone, &TAppOptions::VBSFuncs},
    {"cbCurl", "Curl Опции", 0x000CAF97, clNone, &TAppOptions::Curl},
    {"cbVRML", "VRML элементы", 0x007300E6, clNone, &TAppOptions::VRML},
    {"cbUserClasses", "Классы пользов-ля", 0x008A008A, clNone, &TAppOptions::UserClasses},
    {"cbUserFuncsVars", "Функции, переменн.", 0x00FF8000, 0x00D9D900, &TAppOptions::UserFuncsVars},
};

// A label without text serves as a small block of colour, shown through the Window role of its
// palette. The table's colours have blue in the high byte, so 0x000000DF comes out red and
// 0x00FF8000 blue.
QLabel* Swatch(TColor color, int width, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setFixedSize(width, 12);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, ColorToQColor(color));
    l->setPalette(p);
    return l;
}

// Puts widgets on one line, packed to the left by the stretch at the end. They move from their
// former parent to the new row widget, which owns them from then on. Lookups by name still work,
// because findChild searches the whole tree below the dialog.
QWidget* Row(QWidget* parent, std::initializer_list<QWidget*> widgets)
{
    auto* w = new QWidget(parent);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    for (QWidget* x : widgets) {
        x->setParent(w);
        h->addWidget(x);
    }
    h->addStretch(1);
    return w;
}

// The label starts without a parent and so without an owner. Each caller puts it into a layout or
// a Row at once, and that gives it one.
QLabel* Caption(const QString& text) { return new QLabel(text); }

} // namespace

// ------------------------------------------------------------- building

QCheckBox* TfmParams::MakeCheck(const char* name, const QString& caption, QWidget* parent)
{
    // The check box's own caption toggles it, so the whole line is clickable.
    auto* c = new QCheckBox(caption, parent);
    // The object name is the key by which CheckBox() finds the widget later. It must equal the
    // name in the option tables, letter for letter.
    c->setObjectName(QLatin1String(name));
    return c;
}

// Creates a colour panel that ColorPanel() can find by name. Its colour is set only when
// FillOptionsDialog runs over kColorOptions.
TColorPanel* TfmParams::MakePanel(const char* name, QWidget* parent)
{
    auto* p = new TColorPanel(parent);
    p->setObjectName(QLatin1String(name));
    return p;
}

// Creates a field for a number of up to as many digits as kMaxTiming has. The length alone does
// not keep the value in range, since a number with the same count of digits can still be larger;
// TimingValue does the final cut.
QLineEdit* TfmParams::MakeTimingEdit(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaximumWidth(70);
    // Digits only (the key filter below) and no more than the largest value.
    e->setMaxLength(QString::number(kMaxTiming).size());
    // The dialog itself is the filter, so its eventFilter sees each key before the field does.
    e->installEventFilter(this);
    return e;
}

QSpinBox* TfmParams::MakeSpin(const char* name, int min, int max, int step, QWidget* parent)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    // The range before any value: the default range would cut values to 99.
    s->setRange(min, max);
    s->setSingleStep(step);
    return s;
}

// The name is what Button() looks for when the pages connect their clicks, so the button must
// exist before the connect calls at the end of a page builder.
QToolButton* TfmParams::MakeFlatButton(const char* name, const QString& text, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(text);
    b->setAutoRaise(true);
    return b;
}

QWidget* TfmParams::BuildEditorPage()
{
    auto* page = new QWidget(this);
    auto* lay = new QVBoxLayout(page);

    auto* font = new QGroupBox(QStringLiteral("Шрифт редактора"), page);
    auto* fl = new QGridLayout(font);
    peFontName = new QComboBox(font);
    peFontName->setObjectName(QStringLiteral("peFontName"));
    peFontName->setEditable(false);
    peFontSize = new QComboBox(font);
    peFontSize->setObjectName(QStringLiteral("peFontSize"));
    // The combo box must be editable before its line edit is used below, because lineEdit()
    // returns null for one that is not. It also lets the user enter a size outside the list, such
    // as 11.
    peFontSize->setEditable(true);
    peFontSize->addItems({QStringLiteral("6"), QStringLiteral("8"), QStringLiteral("10"), QStringLiteral("12"),
                          QStringLiteral("14"), QStringLiteral("16"), QStringLiteral("18"), QStringLiteral("20"),
                          QStringLiteral("24"), QStringLiteral("36")});
    peFontSize->lineEdit()->installEventFilter(this);
    fl->addWidget(Caption(QStringLiteral("Имя шрифта")), 0, 0);
    fl->addWidget(peFontName, 0, 1);
    fl->addWidget(Caption(QStringLiteral("Размер")), 0, 2);
    fl->addWidget(peFontSize, 0, 3);
    fl->setColumnStretch(1, 1);
    lay->addWidget(font);

    auto* colors = new QGroupBox(QStringLiteral("Редактор и линейка"), page);
    auto* cl = new QGridLayout(colors);
    // Places one or more colour panels, stacked, in a grid cell and one caption in the cell to the
    // right. A pair such as the two gradient ends thus shares a caption, and each call takes up
    // two grid columns, which is why the second group starts at column 2.
    auto addPanels = [&](int row, int col, const QString& caption, std::initializer_list<const char*> names) {
        auto* box = new QWidget(colors);
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(2);
        for (const char* n : names)
            v->addWidget(MakePanel(n, box));
        cl->addWidget(box, row, col);
        cl->addWidget(Caption(caption), row, col + 1);
    };
    addPanels(0, 0, QStringLiteral("Цвет фона"), {"pnSelBG"});
    addPanels(1, 0, QStringLiteral("Цвет символов"), {"pnSelFG"});
    addPanels(2, 0, QStringLiteral("Текущая строка"), {"pnCurRow"});
    addPanels(3, 0, QStringLiteral("Окно подсказки"), {"pnInfoPanelColor"});
    addPanels(0, 2, QStringLiteral("Сворачивание кода"), {"pnFoldBarColor", "pnFoldBarLines"});
    addPanels(1, 2, QStringLiteral("Градиентная заливка линейки"), {"pnGutterGradStart", "pnGutterGradEnd"});
    cl->setColumnStretch(3, 1);
    lay->addWidget(colors);

    lay->addWidget(MakeCheck("cbGutterShow", QStringLiteral("Показывать линейку"), page));
    lay->addWidget(MakeCheck("cbGutterNumbers", QStringLiteral("Номера строк"), page));
    lay->addWidget(MakeCheck("cbHLMarks", QStringLiteral("Подсветка меток"), page));
    lay->addWidget(MakeCheck("cbSmartTabActive", QStringLiteral("Smart Tab включен"), page));
    lay->addWidget(MakeCheck("cbFoldEnabled", QStringLiteral("Отображать панель сворачивания кода"), page));
    lay->addWidget(MakeCheck("cbIndentLines", QStringLiteral("Вертикальные полосы отступа кода"), page));
    lay->addStretch(1);
    return page;
}

QWidget* TfmParams::BuildCodePage()
{
    auto* page = new QWidget(this);
    auto* lay = new QVBoxLayout(page);
    auto* coding = new QGroupBox(QStringLiteral("Кодирование"), page);
    auto* col = new QVBoxLayout(coding);
    col->addWidget(MakeCheck("cbDuplicate", QStringLiteral("Дублировать ( ) и \" \""), coding));
    col->addWidget(MakeCheck("cbHLBrackets", QStringLiteral("Выделять парные  ( )"), coding));
    col->addWidget(MakeCheck("cbFigureIndent", QStringLiteral("Закрывать скобку ' { '"), coding));
    col->addWidget(MakeCheck("cbInfoAftPaste", QStringLiteral("Описание при вставке"), coding));
    col->addWidget(MakeCheck("cbTabs2Spaces", QStringLiteral("Пробелы вместо Tab"), coding));
    col->addWidget(MakeCheck("cbSmartHome", QStringLiteral("HomeKey без пробелов"), coding));
    col->addWidget(MakeCheck("cbHTMLKeys", QStringLiteral("Использовать горячие клавиши для вставки тегов"), coding));
    lay->addWidget(coding);

    auto* explore = new QGroupBox(QStringLiteral("Исследование кода"), page);
    auto* el = new QVBoxLayout(explore);
    el->addWidget(MakeCheck("cbCollapseCats", QStringLiteral("Сворачивать категории, которые не были раскрыты"), explore));
    el->addWidget(MakeCheck("cbFailPaths", QStringLiteral("Подсвечивать неверные узлы и из других файлов"), explore));
    lay->addWidget(explore);

    auto* lines = new QGroupBox(QStringLiteral("Символы и строки"), page);
    auto* ll = new QVBoxLayout(lines);
    // The spin boxes limit stored values too. setValue cuts a number to the range, so an indent
    // stored as 0 shows as 1, and OK then writes 1 back.
    seExtraLines = MakeSpin("seExtraLines", 0, 20, 1, lines);
    seIndent = MakeSpin("seIndent", 1, 16, 1, lines);
    ll->addWidget(Row(lines, {Caption(QStringLiteral("Между строками")), seExtraLines,
                              Caption(QStringLiteral("дополнительно"))}));
    ll->addWidget(Row(lines, {Caption(QStringLiteral("Сдвиг текста")), seIndent, Caption(QStringLiteral("символа(ов)"))}));
    ll->addWidget(MakeCheck("cbAfterEOL", QStringLiteral("Разрешить прокрутку курсора после конца строки"), lines));
    lay->addWidget(lines);
    lay->addStretch(1);
    return page;
}

QWidget* TfmParams::BuildRollsPage()
{
    auto* page = new QWidget(this);
    auto* lay = new QVBoxLayout(page);
    auto* delay = new QGroupBox(QStringLiteral("Задержка"), page);
    auto* dl = new QVBoxLayout(delay);
    edHideInterval = MakeTimingEdit("edHideInterval", delay);
    edShowInterval = MakeTimingEdit("edShowInterval", delay);
    dl->addWidget(Row(delay, {Caption(QStringLiteral("Перед скрытием")), edHideInterval, Caption(QStringLiteral("мсек"))}));
    dl->addWidget(Row(delay, {Caption(QStringLiteral("Перед появлением")), edShowInterval, Caption(QStringLiteral("мсек"))}));
    lay->addWidget(delay);

    auto* hiding = new QGroupBox(QStringLiteral("При скрытии"), page);
    auto* hl = new QVBoxLayout(hiding);
    edHideMovingInterval = MakeTimingEdit("edHideMovingInterval", hiding);
    // This field holds pixels, not milliseconds, but shares the digit filter and the kMaxTiming
    // limit with the delays around it.
    edHideMovingSize = MakeTimingEdit("edHideMovingSize", hiding);
    hl->addWidget(Row(hiding, {Caption(QStringLiteral("Задержка")), edHideMovingInterval, Caption(QStringLiteral("мсек"))}));
    hl->addWidget(Row(hiding, {Caption(QStringLiteral("Перемещение")), edHideMovingSize, Caption(QStringLiteral("пикс."))}));
    lay->addWidget(hiding);

    auto* pause = new QGroupBox(QStringLiteral("Пауза"), page);
    auto* pl = new QVBoxLayout(pause);
    edTabScrollInterval = MakeTimingEdit("edTabScrollInterval", pause);
    pl->addWidget(Row(pause, {Caption(QStringLiteral("При прокрутке вкладок")), edTabScrollInterval,
                              Caption(QStringLiteral("мсек"))}));
    lay->addWidget(pause);
    lay->addWidget(MakeCheck("cbDisRoll", QStringLiteral("Убирать скрытый свиток без переданного фокуса"), page));
    lay->addStretch(1);
    return page;
}

QWidget* TfmParams::BuildPreviewPage()
{
    auto* page = new QWidget(this);
    auto* lay = new QVBoxLayout(page);
    auto* words = new QGroupBox(QStringLiteral("Замена адресов"), page);
    auto* wl = new QGridLayout(words);
    lbWords = new QListWidget(words);
    lbWords->setObjectName(QStringLiteral("lbWords"));
    edReplaceFrom = new QLineEdit(words);
    edReplaceFrom->setObjectName(QStringLiteral("edReplaceFrom"));
    edReplaceTo = new QLineEdit(words);
    edReplaceTo->setObjectName(QStringLiteral("edReplaceTo"));
    auto* buttons = new QWidget(words);
    auto* bl = new QHBoxLayout(buttons);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->addWidget(MakeFlatButton("sbAdd", QStringLiteral("Новый"), buttons));
    bl->addWidget(MakeFlatButton("sbPost", QStringLiteral("Сохранить"), buttons));
    bl->addWidget(MakeFlatButton("sbDel", QStringLiteral("Удалить"), buttons));
    bl->addWidget(MakeFlatButton("sbClear", QStringLiteral("Очистить"), buttons));
    bl->addWidget(MakeFlatButton("sbMoveUp", QStringLiteral("Вверх"), buttons));
    bl->addWidget(MakeFlatButton("sbMoveDown", QStringLiteral("Вниз"), buttons));
    bl->addStretch(1);
    wl->addWidget(lbWords, 0, 0, 1, 2);
    wl->addWidget(Caption(QStringLiteral("Путь к файлу")), 1, 0);
    wl->addWidget(edReplaceFrom, 1, 1);
    wl->addWidget(Caption(QStringLiteral("Заменять на")), 2, 0);
    wl->addWidget(edReplaceTo, 2, 1);
    wl->addWidget(buttons, 3, 0, 1, 2);
    lay->addWidget(words, 1);

    auto* params = new QGroupBox(QStringLiteral("Параметры просмотра"), page);
    auto* pl = new QVBoxLayout(params);
    // The first letter of this caption is a Latin "C", as it always was.
    pl->addWidget(MakeCheck("cbSaveForPreview", QStringLiteral("Cохранять изменения"), params));
    pl->addWidget(MakeCheck("cbReplaceAddrs", QStringLiteral("Использовать замену"), params));
    pl->addWidget(MakeCheck("cbShowInputParams", QStringLiteral("Отображать панель параметров при просмотре"), params));
    lay->addWidget(params);

    // itemClicked comes from the user's mouse, not from setCurrentRow. ShowWords can therefore
    // select a row in code without loading that row into the two edits.
    connect(lbWords, &QListWidget::itemClicked, this, [this] { lbWordsClick(); });
    // Button() searches below the dialog. It finds the button because the page was created as the
    // dialog's child and its widgets already stand below the page.
    connect(Button(QStringLiteral("sbAdd")), &QToolButton::clicked, this, &TfmParams::sbAddClick);
    connect(Button(QStringLiteral("sbPost")), &QToolButton::clicked, this, &TfmParams::sbPostClick);
    connect(Button(QStringLiteral("sbDel")), &QToolButton::clicked, this, &TfmParams::sbDelClick);
    connect(Button(QStringLiteral("sbClear")), &QToolButton::clicked, this, &TfmParams::sbClearClick);
    connect(Button(QStringLiteral("sbMoveUp")), &QToolButton::clicked, this, &TfmParams::sbMoveUpClick);
    connect(Button(QStringLiteral("sbMoveDown")), &QToolButton::clicked, this, &TfmParams::sbMoveDownClick);
    return page;
}

QWidget* TfmParams::BuildCheckPage()
{
    auto* page = new QWidget(this);
    auto* lay = new QVBoxLayout(page);
    auto* check = new QGroupBox(QStringLiteral("Проверка кода"), page);
    auto* gl = new QGridLayout(check);
    tlCodeCheck = new QTreeWidget(check);
    tlCodeCheck->setObjectName(QStringLiteral("tlCodeCheck"));
    tlCodeCheck->setColumnCount(5);
    tlCodeCheck->setHeaderLabels({QStringLiteral("Расширения"), QStringLiteral("Строка выполнения"),
                                  QStringLiteral("ErrLine"), QStringLiteral("ErrCol"), QStringLiteral("ErrFileName")});
    tlCodeCheck->setHeaderHidden(true);
    tlCodeCheck->setRootIsDecorated(false);
    // Several rows can be selected at once. Deleting acts on the whole selection, while loading
    // and storing the edits use its first row.
    tlCodeCheck->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Only the masks are visible. The other four columns are filled by ShowCodeChecks but hidden,
    // and the edits beside the tree show their content for the selected checker.
    for (int c = 1; c < 5; ++c)
        tlCodeCheck->setColumnHidden(c, true);
    auto* buttons = new QWidget(check);
    auto* bl = new QVBoxLayout(buttons);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->addWidget(MakeFlatButton("sbAddCC", QStringLiteral("Новый"), buttons));
    bl->addWidget(MakeFlatButton("sbPostCC", QStringLiteral("Сохранить"), buttons));
    bl->addWidget(MakeFlatButton("sbDelCC", QStringLiteral("Удалить"), buttons));
    bl->addWidget(MakeFlatButton("sbClearCC", QStringLiteral("Очистить"), buttons));
    bl->addStretch(1);
    edExts = new QPlainTextEdit(check);
    edExts->setObjectName(QStringLiteral("edExts"));
    edExts->setMaximumHeight(48);
    mmRunString = new QPlainTextEdit(check);
    mmRunString->setObjectName(QStringLiteral("mmRunString"));
    mmRunString->setMaximumHeight(60);
    // The tree and the column of buttons each span four grid rows, so that the two captions and
    // two edits on the right can stack beside them.
    gl->addWidget(tlCodeCheck, 0, 0, 4, 1);
    gl->addWidget(buttons, 0, 1, 4, 1);
    gl->addWidget(Caption(QStringLiteral("Расширения")), 0, 2);
    gl->addWidget(edExts, 1, 2);
    gl->addWidget(Caption(QStringLiteral("Выполнить")), 2, 2);
    gl->addWidget(mmRunString, 3, 2);
    gl->setColumnStretch(2, 1);
    lay->addWidget(check, 1);

    auto* errors = new QGroupBox(QStringLiteral("Ошибки в коде"), page);
    auto* el = new QGridLayout(errors);
    edErrFileName = new QLineEdit(errors);
    edErrFileName->setObjectName(QStringLiteral("edErrFileName"));
    edErrLine = new QLineEdit(errors);
    edErrLine->setObjectName(QStringLiteral("edErrLine"));
    edErrCol = new QLineEdit(errors);
    edErrCol->setObjectName(QStringLiteral("edErrCol"));
    el->addWidget(Caption(QStringLiteral("Имя файла")), 0, 0);
    el->addWidget(edErrFileName, 0, 1, 1, 2);
    el->addWidget(Caption(QStringLiteral("Строка и символ ошибки")), 1, 0);
    el->addWidget(edErrLine, 1, 1);
    el->addWidget(edErrCol, 1, 2);
    lay->addWidget(errors);
    lay->addWidget(MakeCheck("cbSaveForCheck", QStringLiteral("Сохранять изменения в файле при проверке кода"), page));

    connect(tlCodeCheck, &QTreeWidget::itemClicked, this, [this] { tlCodeCheckClick(); });
    connect(Button(QStringLiteral("sbAddCC")), &QToolButton::clicked, this, &TfmParams::sbAddCCClick);
    connect(Button(QStringLiteral("sbPostCC")), &QToolButton::clicked, this, &TfmParams::sbPostCCClick);
    connect(Button(QStringLiteral("sbDelCC")), &QToolButton::clicked, this, &TfmParams::sbDelCCClick);
    connect(Button(QStringLiteral("sbClearCC")), &QToolButton::clicked, this, &TfmParams::sbClearCCClick);
    return page;
}

QWidget* TfmParams::BuildOtherPage()
{
    auto* page = new QWidget(this);
    auto* lay = new QVBoxLayout(page);
    auto* explorer = new QGroupBox(QStringLiteral("Проводник"), page);
    auto* xl = new QVBoxLayout(explorer);
    xl->addWidget(MakeCheck("cbHidden", QStringLiteral("Отображать скрытые файлы в проводнике"), explorer));
    xl->addWidget(MakeCheck("cbFilesDetails", QStringLiteral("Отображать табличным видом детали файлов"), explorer));
    lay->addWidget(explorer);
    auto* other = new QGroupBox(QStringLiteral("Другие настройки"), page);
    auto* ol = new QVBoxLayout(other);
    ol->addWidget(MakeCheck("cbLoadLastWG", QStringLiteral("Загружать последний рабочий набор при открытии"), other));
    ol->addWidget(MakeCheck("cbCtrlC", QStringLiteral("Отображать буфер обмена по двойному Ctrl+C"), other));
    ol->addWidget(MakeCheck("cbSaveBKP", QStringLiteral("Сохранять резервный BKP-файл при сохранении"), other));
    ol->addWidget(MakeCheck("cbFilesTabsTopPos", QStringLiteral("Вкладки открытых файлов отображать сверху"), other));
    lay->addWidget(other);
    auto* params = new QGroupBox(QStringLiteral("Другие параметры"), page);
    auto* pl = new QVBoxLayout(params);
    // Up to a day; 0 keeps autosave off.
    seAutoSaveInt = MakeSpin("seAutoSaveInt", 0, 86400000, 1000, params);
    pl->addWidget(Row(params, {Caption(QStringLiteral("Сохранение каждые")), seAutoSaveInt, Caption(QStringLiteral("мсек"))}));
    lay->addWidget(params);
    lay->addStretch(1);
    return page;
}

QWidget* TfmParams::BuildHintPage()
{
    auto* page = new QWidget(this);
    auto* lay = new QVBoxLayout(page);
    auto* delay = new QGroupBox(QStringLiteral("Задержка"), page);
    auto* dl = new QVBoxLayout(delay);
    seCodeDelay = MakeSpin("seCodeDelay", 0, 60000, 100, delay);
    dl->addWidget(Row(delay, {Caption(QStringLiteral("Задержка подсказки")), seCodeDelay, Caption(QStringLiteral("мсек"))}));
    lay->addWidget(delay);

    auto* show = new QGroupBox(QStringLiteral("Отображать"), page);
    auto* sl = new QGridLayout(show);
    const int n = int(std::size(kCompletionSwitches));
    // The table has 26 rows, so userFirst is 24 and half is 12: entries 0 to 11 fill the first
    // column and 12 to 23 the second. Entry 13 lands in row 1, column 1. Adding 1 before halving
    // keeps an odd count in two columns, as 25 would give 13 and 12.
    const int userFirst = n - 2; // the last two stand in their own group
    const int half = (userFirst + 1) / 2;
    auto makeSwitch = [this](const CompletionSwitch& s, QWidget* parent) {
        auto* w = new QWidget(parent);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(1);
        // A switch that covers two kinds of element shows both colours, each 6 pixels wide.
        // Together they take the 12 pixels of a single swatch, so the check boxes stay aligned.
        if (s.swatch2 == clNone) {
            h->addWidget(Swatch(s.swatch, 12, w));
        } else {
            h->addWidget(Swatch(s.swatch, 6, w));
            h->addWidget(Swatch(s.swatch2, 6, w));
        }
        h->addSpacing(4);
        h->addWidget(MakeCheck(s.name, QString::fromUtf8(s.caption), w));
        h->addStretch(1);
        return w;
    };
    for (int i = 0; i < userFirst; ++i)
        sl->addWidget(makeSwitch(kCompletionSwitches[i], show), i % half, i / half);
    lay->addWidget(show);
    auto* user = new QGroupBox(QStringLiteral("Пользовательские элементы кода"), page);
    auto* ul = new QHBoxLayout(user);
    for (int i = userFirst; i < n; ++i)
        ul->addWidget(makeSwitch(kCompletionSwitches[i], user));
    lay->addWidget(user);
    auto* buttons = new QWidget(page);
    auto* bl = new QHBoxLayout(buttons);
    bl->setContentsMargins(0, 0, 0, 0);
    auto* all = MakeFlatButton("sbCheckAll", QStringLiteral("Включить все"), buttons);
    auto* none = MakeFlatButton("sbUnCheckAll", QStringLiteral("Отключить все"), buttons);
    bl->addWidget(all);
    bl->addWidget(none);
    bl->addStretch(1);
    lay->addWidget(buttons);
    lay->addStretch(1);
    connect(all, &QToolButton::clicked, this, &TfmParams::sbCheckAllClick);
    connect(none, &QToolButton::clicked, this, &TfmParams::sbUnCheckAllClick);
    return page;
}

// Builds all pages first, then the OK button, and loads the values last, since FillOptionsDialog
// uses widgets from every page. The dialog keeps a plain pointer to the main window and reads and
// writes its options through it, so main must not be null and must outlive the dialog.
TfmParams::TfmParams(TfmZKLMain* main, QWidget* parent)
    : TfmDialog(parent ? parent : main)
    , main_(main)
{
    setWindowTitle(QStringLiteral("Параметры приложения"));
    SetHelpContext(12);
    auto* lay = new QVBoxLayout(ClientArea());
    lay->setContentsMargins(0, 0, 0, 0);
    cxPageControl = new QTabWidget(ClientArea());
    cxPageControl->setObjectName(QStringLiteral("cxPageControl"));
    lay->addWidget(cxPageControl);
    // The order of these calls sets the page indexes, from 0 for the editor to 6 for the hints.
    // ShowOptionsDialog opens a page by index, with the preview page at 3, so inserting or moving
    // a tab changes what a given index opens.
    cxPageControl->addTab(BuildEditorPage(), QStringLiteral("&Редактор"));
    cxPageControl->addTab(BuildCodePage(), QStringLiteral("&Код"));
    cxPageControl->addTab(BuildRollsPage(), QStringLiteral("&Свитки"));
    cxPageControl->addTab(BuildPreviewPage(), QStringLiteral("&Просмотр"));
    cxPageControl->addTab(BuildCheckPage(), QStringLiteral("Про&верка"));
    cxPageControl->addTab(BuildOtherPage(), QStringLiteral("Друг&ое"));
    cxPageControl->addTab(BuildHintPage(), QStringLiteral("Подсказка"));

    btOK = new QPushButton(QStringLiteral("&OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    // Puts OK directly before the close button. This relies on the base dialog's layout: its third
    // item must be the row that holds btClose. If that item is not a QHBoxLayout, the cast gives
    // null and OK is left outside the row.
    if (auto* buttons = qobject_cast<QHBoxLayout*>(btClose->parentWidget()->layout()->itemAt(2)->layout()))
        buttons->insertWidget(buttons->indexOf(btClose), btOK);

    FormCreate();
    // The families must be in the list before the fill below, which looks up the stored font name
    // among them.
    peFontName->addItems(QFontDatabase::families());
    FillOptionsDialog();

    MakeCloseCancel(btOK);
    connect(btOK, &QPushButton::clicked, this, &TfmParams::btOKClick);
}

// These three lookups search all levels below the dialog and return null for an unknown name. The
// callers here use the result directly, so a name in a table or a connect call must have its
// widget.
QCheckBox* TfmParams::CheckBox(const QString& name) const { return findChild<QCheckBox*>(name); }
TColorPanel* TfmParams::ColorPanel(const QString& name) const { return findChild<TColorPanel*>(name); }
QToolButton* TfmParams::Button(const QString& name) const { return findChild<QToolButton*>(name); }

// Returns the boxes in table order. It looks them up by name on each call, so no second list has
// to be kept in step with the table.
QList<QCheckBox*> TfmParams::CompletionSwitches() const
{
    QList<QCheckBox*> out;
    for (const CompletionSwitch& s : kCompletionSwitches)
        out << CheckBox(QLatin1String(s.name));
    return out;
}

bool TfmParams::eventFilter(QObject* watched, QEvent* event)
{
    // edHideIntervalKeyPress: typed characters other than digits are dropped;
    // keys without text (arrows, Delete, Ctrl+V) pass, and so do backspace
    // and Tab.
    if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(watched)) {
        auto* k = static_cast<QKeyEvent*>(event);
        const QString t = k->text();
        // Keys with Ctrl or Alt pass whatever their text, so that shortcuts keep working. Pasted
        // text therefore never meets the digit test and can hold anything; TimingValue and
        // FontSizeValue deal with it on OK.
        if (!t.isEmpty() && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            const QChar c = t.at(0);
            const bool control = c == u'\b' || c == u'\t' || c == u'\r' || c == u'\n' || c == QChar(0x1B);
            if (!control && !(c >= u'0' && c <= u'9'))
                return true;
        }
    }
    return TfmDialog::eventFilter(watched, event);
}

// ------------------------------------------------------------- fill and apply

void TfmParams::FillOptionsDialog()
{
    // The first half of the pair with ApplyOptionsDialog: a field added to one needs its line in
    // the other, or the dialog shows a value it does not store or stores one it did not show.
    const TDockTimings& t = main_->DockTimings;
    edHideInterval->setText(QString::number(t.HideInterval));
    edShowInterval->setText(QString::number(t.ShowInterval));
    edTabScrollInterval->setText(QString::number(t.TabScrollInterval));
    edHideMovingInterval->setText(QString::number(t.HideMovingInterval));
    edHideMovingSize->setText(QString::number(t.HideMovingSize));

    const TAppOptions& o = main_->AppOptions;
    // A stored font that is not installed shows the font the editor really
    // draws with; the stored name stays unless another font is chosen.
    int font = peFontName->findText(o.FontName, Qt::MatchExactly);
    // Remembers which entry was chosen by the dialog and not by the user; -1 means that the stored
    // font was found. If the font actually drawn is entry 7, this becomes 7, and
    // ApplyOptionsDialog leaves FontName alone while entry 7 stays current. If that family is not
    // listed either, nothing is selected and the stored name stays as well.
    substituteFont_ = -1;
    if (font < 0) {
        font = peFontName->findText(QFontInfo(QFont(o.FontName)).family(), Qt::MatchExactly);
        substituteFont_ = font;
    }
    peFontName->setCurrentIndex(font);
    // Sets the text and not an index, because the stored size need not be one of the listed ones.
    peFontSize->setEditText(QString::number(o.FontSize));
    for (const CheckOption& c : kCheckOptions)
        CheckBox(QLatin1String(c.name))->setChecked(o.*c.field);
    for (const CompletionSwitch& s : kCompletionSwitches)
        CheckBox(QLatin1String(s.name))->setChecked(o.*s.field);
    for (const ColorOption& c : kColorOptions)
        ColorPanel(QLatin1String(c.name))->SetValue(o.*c.field);
    seExtraLines->setValue(o.ExtraLines);
    seIndent->setValue(o.Indent);
    seAutoSaveInt->setValue(o.AutoSaveInt);
    seCodeDelay->setValue(o.CodeDelay);

    // From here on the address and checker buttons change only these copies. Cancelling needs no
    // undo, since the main window's lists are replaced nowhere but at the end of
    // ApplyOptionsDialog.
    words_ = main_->ReplaceAddrsList;
    ShowWords(-1);
    checks_ = main_->CodeChecks;
    ShowCodeChecks({});
}

// Puts a number into fields left blank, so they show what will be stored. The values applied do
// not depend on it: TimingValue turns blank text into 0 and FontSizeValue into 10, the same
// defaults as here. Text that is not blank but no number stays visible as typed.
void TfmParams::NormalizeOptionEdits()
{
    for (QLineEdit* e : {edHideInterval, edShowInterval, edHideMovingInterval, edHideMovingSize, edTabScrollInterval})
        e->setText(NormalizeOptionEdit(e->text(), QStringLiteral("0")));
    peFontSize->setEditText(NormalizeOptionEdit(peFontSize->currentText(), QStringLiteral("10")));
}

void TfmParams::ApplyOptionsDialog()
{
    // A reference to the main window's own timings, as with the options below: each assignment
    // takes effect in place, and there is no way back once this method has begun.
    TDockTimings& t = main_->DockTimings;
    t.HideInterval = TimingValue(edHideInterval->text());
    t.ShowInterval = TimingValue(edShowInterval->text());
    t.TabScrollInterval = TimingValue(edTabScrollInterval->text());
    t.HideMovingInterval = TimingValue(edHideMovingInterval->text());
    t.HideMovingSize = TimingValue(edHideMovingSize->text());

    TAppOptions& o = main_->AppOptions;
    // A stored font that is not installed, and no other chosen: it stays.
    if (peFontName->currentIndex() >= 0 && peFontName->currentIndex() != substituteFont_)
        o.FontName = peFontName->currentText();
    o.FontSize = FontSizeValue(peFontSize->currentText());
    for (const CheckOption& c : kCheckOptions)
        o.*c.field = CheckBox(QLatin1String(c.name))->isChecked();
    for (const CompletionSwitch& s : kCompletionSwitches)
        o.*s.field = CheckBox(QLatin1String(s.name))->isChecked();
    for (const ColorOption& c : kColorOptions)
        o.*c.field = ColorPanel(QLatin1String(c.name))->Value();
    o.ExtraLines = seExtraLines->value();
    o.Indent = seIndent->value();
    o.AutoSaveInt = seAutoSaveInt->value();
    o.CodeDelay = seCodeDelay->value();

    // What takes effect in components at once, in the design's order. The
    // code explorer reads CollapseCats and FailPaths from the options
    // whenever it fills, so it needs no copy handed over.
    TSettingsHost host = main_->SettingsHost();
    // Runs after the options are written, so that a handler reading them from the main window gets
    // the new values. The two edited lists are handed over only at the end of the method and are
    // still the old ones here. A host without a handler is skipped.
    if (host.ApplyOption) {
        for (TAppliedOption a : {TAppliedOption::FilesDetails, TAppliedOption::bHidden, TAppliedOption::DisRoll,
                                 TAppliedOption::FilesTabsTopPos, TAppliedOption::InfoPanelColor,
                                 TAppliedOption::CodeDelay, TAppliedOption::AutoSaveInt})
            host.ApplyOption(a);
    }
    // Either the panel or its text box may be absent, and then there is nothing to recolour. The
    // colour itself is already stored in the options.
    if (main_->DescriptionPanel && main_->DescriptionPanel->meHintDesc) {
        QWidget* memo = main_->DescriptionPanel->meHintDesc;
        QPalette p = memo->palette();
        p.setColor(QPalette::Base, ColorToQColor(o.InfoPanelColor));
        memo->setPalette(p);
    }
    // Must come after the loop that stores the completion switches, since it is given no arguments
    // and the new choice exists only in the options.
    BuildCompletionList();
    main_->ReplaceAddrsList = words_;
    main_->CodeChecks = checks_;
}

// The order matters: the editors are refreshed from options that are already applied, and saving
// comes last so that it stores the new values.
void TfmParams::btOKClick()
{
    NormalizeOptionEdits();
    ApplyOptionsDialog();
    for (TfmEditor* w : main_->DocWindows())
        w->ApplyEditorOptions();
    // Stored now, not only at shut-down: a crash must not take back what
    // the user confirmed.
    TSettingsHost host = main_->SettingsHost();
    if (!SaveAppOptions(host)) {
        // They apply all the same; the user must not believe a crash would
        // leave them.
        const QString why = TRegistry::StoreProblem();
        ShowMessage(MsgKind::Warning,
                    FormatText(QStringLiteral("Параметры не записаны в хранилище настроек \"%s\": оно занято другим "
                                              "процессом или закрыто для записи.%s\n\rПараметры действуют; программа "
                                              "попробует записать их снова при выходе."),
                               {TRegistry::StorePath(), why.isEmpty() ? QString() : QStringLiteral(" ") + why}),
                    MsgButtons::Ok, this);
    }
    // Reached also after a failed save. The options are in force by then, so the dialog reports
    // acceptance either way.
    done(QDialog::Accepted);
}

// ------------------------------------------------------------- address list

void TfmParams::ShowWords(int selected)
{
    // The list is rebuilt whole from words_ after each change, which keeps list row i equal to
    // words_[i]. The click, delete and move handlers use the row number as an index and depend on
    // that.
    lbWords->clear();
    for (const TReplaceAddrsList& w : words_) {
        auto* item = new QListWidgetItem(style()->standardIcon(QStyle::SP_DirLinkIcon), w.LocalPrefix, lbWords);
        item->setData(Qt::UserRole, w.Url);
    }
    SetAllItemImages(lbWords, 0, QIcon::fromTheme(QStringLiteral("network-server")));
    // A selection of -1, or one past the end, leaves no row current. Filling, deleting and
    // clearing use this, so a second press of delete does not hit a neighbour by accident.
    if (selected >= 0 && selected < lbWords->count())
        lbWords->setCurrentRow(selected);
}

// Loads the clicked pair into the edits. The texts are copies, so typing changes nothing in words_
// until the pair is posted.
void TfmParams::lbWordsClick()
{
    const int i = lbWords->currentRow();
    if (i < 0 || i >= words_.size())
        return;
    edReplaceFrom->setText(words_[i].LocalPrefix);
    edReplaceTo->setText(words_[i].Url);
}

// Only empties the edits for a new pair; nothing enters the list before sbPostClick. The checkers
// work differently, as sbAddCCClick appends an empty entry straight away.
void TfmParams::sbAddClick()
{
    edReplaceFrom->clear();
    edReplaceTo->clear();
    if (edReplaceFrom->isVisible() && edReplaceFrom->isEnabled())
        edReplaceFrom->setFocus();
}

void TfmParams::sbPostClick()
{
    edReplaceFrom->setText(edReplaceFrom->text().trimmed());
    edReplaceTo->setText(edReplaceTo->text().trimmed());
    // The prefix decides which entry is written, not the selected row. Changing the address of a
    // loaded pair updates it, while changing its prefix adds a second pair and leaves the first in
    // place.
    const int i = PostReplaceAddr(words_, edReplaceFrom->text(), edReplaceTo->text());
    // One of the texts is blank. The edits keep what was typed, so the user can complete the pair
    // and post again.
    if (i < 0)
        return;
    ShowWords(i);
    // Empties the edits, ready for the next pair, while the stored entry stays selected in the
    // list.
    sbAddClick();
}

void TfmParams::sbDelClick()
{
    const int i = lbWords->currentRow();
    // A list view can have a current row that is not selected. Without the isSelected test, delete
    // would then act on a row that is not highlighted.
    if (i < 0 || i >= words_.size() || !lbWords->currentItem()->isSelected())
        return;
    if (ShowMessage(MsgKind::Confirmation, QStringLiteral("Удалить текущий элемент из списка?"), MsgButtons::OkCancel,
                    this) != MsgAnswer::Ok)
        return;
    words_.removeAt(i);
    ShowWords(-1);
}

void TfmParams::sbClearClick()
{
    if (words_.isEmpty())
        return;
    if (ShowMessage(MsgKind::Confirmation, QStringLiteral("Вы действительно хотите очистить список?"),
                    MsgButtons::OkCancel, this) != MsgAnswer::Ok)
        return;
    words_.clear();
    ShowWords(-1);
}

void TfmParams::sbMoveUpClick()
{
    const int i = lbWords->currentRow();
    // Covers both no current row, which is -1, and the first row, which has nothing above it.
    if (i <= 0 || i >= words_.size())
        return;
    words_.swapItemsAt(i, i - 1);
    // The selection follows the moved entry, so repeated presses carry it on: from row 3 it goes
    // to 2, then to 1, then to 0, where the test above stops it.
    ShowWords(i - 1);
}

void TfmParams::sbMoveDownClick()
{
    const int i = lbWords->currentRow();
    // Stops at the last row: with four entries, row 3 gives 3 + 1 >= 4 and nothing moves.
    if (i < 0 || i + 1 >= words_.size())
        return;
    words_.swapItemsAt(i, i + 1);
    ShowWords(i + 1);
}

// ------------------------------------------------------------- code checkers

void TfmParams::ShowCodeChecks(const QList<int>& selected)
{
    // Clearing also drops the selection, so callers pass the rows that are to be selected
    // afterwards. Row i of the tree stands for checks_[i], as the rows are added in list order.
    tlCodeCheck->clear();
    for (const TCodeCheck& c : checks_)
        new QTreeWidgetItem(tlCodeCheck, {c.Masks, c.CommandLine, c.LineMarker, c.ColumnMarker, c.ErrorFile});
    for (int i : selected) {
        // topLevelItem returns null for an index outside the tree, so such a row is passed over.
        if (QTreeWidgetItem* item = tlCodeCheck->topLevelItem(i)) {
            item->setSelected(true);
            // NoUpdate moves the current item without touching the selection. With the default
            // behaviour each step would select only its own item, and of several rows just the
            // last would remain selected.
            tlCodeCheck->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
        }
    }
}

// Collects the rows from top to bottom, so the result is in ascending order whatever order the
// user clicked in. sbDelCCClick relies on this when it removes them from the end.
QList<int> TfmParams::SelectedCodeChecks() const
{
    QList<int> rows;
    for (int i = 0; i < tlCodeCheck->topLevelItemCount(); ++i)
        if (tlCodeCheck->topLevelItem(i)->isSelected())
            rows << i;
    return rows;
}

void TfmParams::ClearCodeCheckEdits()
{
    edExts->clear();
    mmRunString->clear();
    edErrLine->clear();
    edErrCol->clear();
    edErrFileName->clear();
}

void TfmParams::tlCodeCheckClick()
{
    const QList<int> rows = SelectedCodeChecks();
    if (rows.isEmpty())
        return;
    // With several rows selected, the topmost one is loaded, which need not be the one clicked.
    // sbPostCCClick writes to the same row, so edits go back to where they came from.
    const TCodeCheck& c = checks_[rows.first()];
    edExts->setPlainText(c.Masks);
    mmRunString->setPlainText(c.CommandLine);
    edErrLine->setText(c.LineMarker);
    edErrCol->setText(c.ColumnMarker);
    edErrFileName->setText(c.ErrorFile);
}

void TfmParams::sbAddCCClick()
{
    // The empty entry must exist and be selected before anything is typed, because PostCodeCheck
    // only overwrites a selected row. With three checkers in the list the new one becomes row 3,
    // the last.
    checks_.append(TCodeCheck{});
    tlCodeCheck->clearSelection();
    ShowCodeChecks({int(checks_.size()) - 1});
    tlCodeCheck->setFocus();
    ClearCodeCheckEdits();
    if (edExts->isVisible() && edExts->isEnabled())
        edExts->setFocus();
}

void TfmParams::sbPostCCClick()
{
    const TCodeCheck edits{edExts->toPlainText(), mmRunString->toPlainText(), edErrLine->text(), edErrCol->text(),
                           edErrFileName->text()};
    // An empty selection becomes -1, which PostCodeCheck answers with Skipped. That result passes
    // without a message and, like a refusal, leaves the edits as typed.
    const QList<int> rows = SelectedCodeChecks();
    const TPostCodeCheck r = PostCodeCheck(checks_, rows.isEmpty() ? -1 : rows.first(), edits);
    if (r == TPostCodeCheck::Refused) {
        ShowMessage(MsgKind::Warning, QStringLiteral("Не используйте символ \"%1\"!").arg(QStringLiteral("|")),
                    MsgButtons::Ok, this);
        return;
    }
    // Rebuilding the tree loses the selection, so all the rows selected before are passed back,
    // not just the one that was written.
    if (r == TPostCodeCheck::Stored)
        ShowCodeChecks(rows);
}

void TfmParams::sbDelCCClick()
{
    const QList<int> rows = SelectedCodeChecks();
    if (rows.isEmpty())
        return;
    if (ShowMessage(MsgKind::Confirmation, QStringLiteral("Удалить выделенные элементы из списка?"),
                    MsgButtons::OkCancel, this) != MsgAnswer::Ok)
        return;
    // Removes from the end so that the remaining indexes stay valid. For rows 1 and 3, taking out
    // 1 first would move the entry at 3 to 2, and removing 3 would then hit the one that had been
    // at 4.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        checks_.removeAt(*it);
    ShowCodeChecks({});
    // The edits may show an entry that is now gone, so they are emptied with it.
    ClearCodeCheckEdits();
}

void TfmParams::sbClearCCClick()
{
    // An empty list returns before the question, as there would be nothing to confirm.
    if (checks_.isEmpty())
        return;
    if (ShowMessage(MsgKind::Confirmation, QStringLiteral("Вы действительно хотите очистить список?"),
                    MsgButtons::OkCancel, this) != MsgAnswer::Ok)
        return;
    checks_.clear();
    ShowCodeChecks({});
    ClearCodeCheckEdits();
}

void TfmParams::sbCheckAllClick()
{
    // Changes only the boxes. The options follow on OK, so cancelling the dialog takes this back
    // too.
    for (QCheckBox* c : CompletionSwitches())
        c->setChecked(true);
}

void TfmParams::sbUnCheckAllClick()
{
    for (QCheckBox* c : CompletionSwitches())
        c->setChecked(false);
}

// ------------------------------------------------------------- launchers

bool ShowOptionsDialog(TfmZKLMain* main, int page)
{
    // A new dialog is made for each call, so it shows the current options and no leftovers from a
    // cancelled one. It lives on the stack and is gone when the modal loop ends, although it has a
    // parent.
    TfmParams dialog(main);
    // Page 0 needs no call, as the tab widget opens on its first page by itself; negative values
    // are ignored here.
    if (page > 0)
        dialog.cxPageControl->setCurrentIndex(page);
    return dialog.exec() == QDialog::Accepted;
}

// Gives the dialog its two entry points: the dxParams command opens the first page, and the
// preview's opener goes straight to the preview settings. Both lambdas hold the plain main
// pointer, so the main window has to exist whenever one of them is called.
void InstallOptionsDialog(TfmZKLMain* main)
{
    main->SetCommand(QStringLiteral("dxParams"), [main] { ShowOptionsDialog(main); });
    TPreviewPage::SetOptionsOpener([main] { ShowOptionsDialog(main, TfmParams::kPreviewPage); });
}

} // namespace zkl
