/*
 * Keeps one page setup for the program, stores it in the registry and lets the user edit it in a
 * modal dialog. PageSetup and PrintPaper each hand out a reference to a single static object, so a
 * change made through it is seen by later callers. RunPageSetupDialog copies the shared setup into
 * the controls, and the OK handler copies it back only once the margins leave room for text on the
 * paper. Loading and saving are separate calls that the dialog does not make, so accepted choices
 * last beyond the run only if SavePageSetup is called.
 */
#include "app/printing/PageSetup.h"

#include "platform/MessageBox.h"
#include "platform/Registry.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

namespace zkl {
namespace {

const QString kPageSetupKey = QStringLiteral("\\Software\\Orlund\\ZKL\\PageSetup");

// Pairs a registry value name with a pointer to a member, so one loop can read or write any listed
// integer of whichever setup it is given.
struct IntField {
    const char* name;
    int TPageSetup::*field;
};
struct BoolField {
    const char* name;
    bool TPageSetup::*field;
};
// These two tables drive both LoadPageSetup and SavePageSetup, so an entry added here is loaded
// and saved alike. Renaming a string orphans values already stored under the old one. The dialog
// does not use the tables: a new field must also be added to PageSetupToDialog and
// PageSetupFromDialog.
const IntField kInts[] = {{"Left", &TPageSetup::Left},
                          {"Right", &TPageSetup::Right},
                          {"Top", &TPageSetup::Top},
                          {"Bottom", &TPageSetup::Bottom},
                          {"Gutter", &TPageSetup::Gutter}};
const BoolField kBools[] = {{"LineNumbers", &TPageSetup::LineNumbers}, {"NumbersInMargin", &TPageSetup::NumbersInMargin},
                            {"Colors", &TPageSetup::Colors},           {"Highlight", &TPageSetup::Highlight},
                            {"Wrap", &TPageSetup::Wrap},               {"Colontituls", &TPageSetup::Colontituls}};

} // namespace

TPageSetup& PageSetup()
{
    static TPageSetup setup;
    return setup;
}

// The default printer is asked only on the first call; afterwards the paper changes only through
// the returned reference. With no default printer, or one reporting no valid size, the paper is
// A4.
QPageSize& PrintPaper()
{
    static QPageSize paper = [] {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        const QPageSize size = info.isNull() ? QPageSize() : info.defaultPageSize();
        return size.isValid() ? size : QPageSize(QPageSize::A4);
    }();
    return paper;
}

void LoadPageSetup(TPageSetup& setup)
{
    // Set before the key is opened, so it holds even when there is no key to read. The other
    // fields have no default here and keep what the caller passed in.
    setup.Colontituls = true;
    TRegistry r;
    if (!r.OpenKeyReadOnly(kPageSetupKey))
        return;
    // The test is for a value being present, not for its being nonzero, so a stored 0 is applied
    // while a missing value leaves the field alone.
    for (const IntField& f : kInts)
        if (const auto v = r.ReadInteger(QString::fromLatin1(f.name)))
            setup.*f.field = *v;
    for (const BoolField& f : kBools)
        if (const auto v = r.ReadBool(QString::fromLatin1(f.name)))
            setup.*f.field = *v;
}

void SavePageSetup(const TPageSetup& setup)
{
    TRegistry r;
    if (!r.OpenKey(kPageSetupKey, true))
        return;
    for (const IntField& f : kInts)
        r.WriteInteger(QString::fromLatin1(f.name), setup.*f.field);
    for (const BoolField& f : kBools)
        r.WriteBool(QString::fromLatin1(f.name), setup.*f.field);
}

// The gutter takes from the width only. On 210 x 297 mm paper with Left 20, Right 10, Gutter 5,
// Top 15 and Bottom 15 the text area is 175 x 267 mm, and both sides must reach kMinTextAreaMm.
bool MarginsFit(const TPageSetup& s, const QSizeF& paperMm)
{
    // Checked first because a negative margin would enlarge the computed area and could hide an
    // oversized margin opposite.
    if (s.Left < 0 || s.Right < 0 || s.Top < 0 || s.Bottom < 0 || s.Gutter < 0)
        return false;
    const double width = paperMm.width() - s.Left - s.Right - s.Gutter;
    const double height = paperMm.height() - s.Top - s.Bottom;
    return width >= kMinTextAreaMm && height >= kMinTextAreaMm;
}

// Sizes are rounded to whole millimetres for display only: 215.9 x 279.4 reads as 216 x 279, while
// MarginsFit works with the exact figures.
QString MarginsTooLargeText(const QSizeF& paperMm)
{
    return QStringLiteral("Поля страницы не оставляют места для текста!\n\rРазмер листа: %1 x %2 мм.")
        .arg(qRound(paperMm.width()))
        .arg(qRound(paperMm.height()));
}

// Whatever is not a whole non-negative int becomes 0: " 25 " gives 25, while an empty text, "-3",
// "12a" and a number too large for int all give 0.
int MarginValue(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok && v >= 0 ? v : 0;
}

// ------------------------------------------------------------- dialog

TfmPageSetup::TfmPageSetup(QWidget* parent)
    : TfmDialog(parent)
{
    setWindowTitle(QStringLiteral("Параметры страницы"));
    SetHelpContext(8);
    resize(339, 336);
    // Taken once, so the check and the warning text use the same paper for as long as the dialog
    // lives.
    PaperMm = PrintPaper().size(QPageSize::Millimeter);
    auto* lay = new QVBoxLayout(ClientArea());
    PageControl = new QTabWidget(ClientArea());
    lay->addWidget(PageControl);

    auto* margins = new QWidget(PageControl);
    auto* mLay = new QVBoxLayout(margins);
    auto* gbFields = new QGroupBox(QStringLiteral("Поля"), margins);
    auto* grid = new QGridLayout(gbFields);
    // Digits only: typed letters are dropped, a pasted text with any is refused.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    auto makeEdit = [&](QGridLayout* g, int row, const QString& caption) {
        auto* label = new QLabel(caption, g->parentWidget());
        auto* edit = new QLineEdit(g->parentWidget());
        edit->setValidator(digits);
        // Four digits cap a margin at 9999, well within int.
        edit->setMaxLength(4);
        edit->installEventFilter(this);
        label->setBuddy(edit);
        g->addWidget(label, row, 0);
        g->addWidget(edit, row, 1);
        g->addWidget(new QLabel(QStringLiteral("мм"), g->parentWidget()), row, 2);
        return edit;
    };
    edMarginLeft = makeEdit(grid, 0, QStringLiteral("Слева"));
    edMarginRight = makeEdit(grid, 1, QStringLiteral("Справа"));
    edMarginTop = makeEdit(grid, 2, QStringLiteral("Сверху"));
    edMarginBottom = makeEdit(grid, 3, QStringLiteral("Снизу"));
    mLay->addWidget(gbFields);
    auto* gbOther = new QGroupBox(QStringLiteral("Другое"), margins);
    auto* otherGrid = new QGridLayout(gbOther);
    // The gutter sits in a grid of its own, so its row numbering starts again at 0.
    edMarginGutter = makeEdit(otherGrid, 0, QStringLiteral("Линейка"));
    mLay->addWidget(gbOther);
    mLay->addStretch(1);
    PageControl->addTab(margins, QStringLiteral("&Отступы"));

    auto* options = new QWidget(PageControl);
    auto* oLay = new QVBoxLayout(options);
    auto* gbPrint = new QGroupBox(QStringLiteral("Печать"), options);
    auto* pGrid = new QGridLayout(gbPrint);
    int row = 0;
    auto makeCheck = [&](const QString& caption) {
        // The check box stands right of its label; a click on the label toggles it.
        auto* label = new QLabel(caption, gbPrint);
        auto* box = new QCheckBox(gbPrint);
        label->setBuddy(box);
        label->installEventFilter(this);
        // Links the label to its box for eventFilter. The cast matters because the property is
        // read back as a QObject pointer, so it must be stored as exactly that type.
        label->setProperty("zklCheck", QVariant::fromValue(static_cast<QObject*>(box)));
        pGrid->addWidget(label, row, 0);
        pGrid->addWidget(box, row, 1);
        ++row;
        return box;
    };
    cbLineNumbers = makeCheck(QStringLiteral("Печатать номера строк"));
    cbNumbersInMargin = makeCheck(QStringLiteral("Номера строк на линейке"));
    cbColors = makeCheck(QStringLiteral("Цветная печать"));
    cbHighlight = makeCheck(QStringLiteral("Подсвечивать синтаксис"));
    cbTextWrap = makeCheck(QStringLiteral("Переносить строки"));
    cbPrintColontituls = makeCheck(QStringLiteral("Печатать колонтитулы"));
    oLay->addWidget(gbPrint);
    oLay->addStretch(1);
    PageControl->addTab(options, QStringLiteral("О&пции"));

    btOK = new QPushButton(QStringLiteral("&OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    AddButton(btOK); // beside "Отмена" and "Справка", under the line
    FormCreate();
    // Done after FormCreate so that these captions and defaults have the last word. Enter then
    // goes to OK, and the close button ends the dialog as rejected.
    btClose->setText(QStringLiteral("От&мена"));
    btClose->setDefault(false);
    SetCloseResult(QDialog::Rejected);
    btOK->setDefault(true);
    connect(btOK, &QPushButton::clicked, this, &TfmPageSetup::btOKClick);
}

// Only labels made by makeCheck carry the "zklCheck" property. For the margin edits, which share
// this filter, the lookup gives null and the event passes on to the base class. Returning true
// ends the handling of a release that has toggled a box.
bool TfmPageSetup::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (auto* box = qobject_cast<QCheckBox*>(watched->property("zklCheck").value<QObject*>())) {
            box->toggle();
            return true;
        }
    }
    return TfmDialog::eventFilter(watched, event);
}

// The validator accepts an empty field, which MarginValue would read as 0. Writing the "0" out
// shows the user the value in force if the dialog stays open after a failed check.
void TfmPageSetup::NormalizeMargins()
{
    for (QLineEdit* e : {edMarginLeft, edMarginRight, edMarginTop, edMarginBottom, edMarginGutter}) {
        const QString t = e->text().trimmed();
        e->setText(t.isEmpty() ? QStringLiteral("0") : t);
    }
}

void TfmPageSetup::btOKClick()
{
    NormalizeMargins();
    // The check runs on a copy, so rejected margins never reach the shared setup and a later
    // Cancel still leaves it as it was.
    TPageSetup probe = PageSetup();
    PageSetupFromDialog(probe, *this);
    // Margins that leave no text area are never handed to the printer.
    if (!MarginsFit(probe, PaperMm)) {
        ShowMessage(MsgKind::Warning, MarginsTooLargeText(PaperMm), MsgButtons::Ok, this);
        // The user may have pressed OK from the options tab, so the margins tab is brought up
        // before its field takes the focus.
        PageControl->setCurrentIndex(0);
        edMarginLeft->setFocus();
        return;
    }
    PageSetupFromDialog(PageSetup(), *this);
    accept();
}

void PageSetupToDialog(const TPageSetup& s, TfmPageSetup& d)
{
    d.edMarginLeft->setText(QString::number(s.Left));
    d.edMarginRight->setText(QString::number(s.Right));
    d.edMarginTop->setText(QString::number(s.Top));
    d.edMarginBottom->setText(QString::number(s.Bottom));
    d.edMarginGutter->setText(QString::number(s.Gutter));
    d.cbLineNumbers->setChecked(s.LineNumbers);
    d.cbNumbersInMargin->setChecked(s.NumbersInMargin);
    d.cbColors->setChecked(s.Colors);
    d.cbHighlight->setChecked(s.Highlight);
    d.cbTextWrap->setChecked(s.Wrap);
    d.cbPrintColontituls->setChecked(s.Colontituls);
}

// Overwrites each of the eleven fields listed in the two registry tables; must stay the mirror of
// PageSetupToDialog, or a setting would be shown but not taken back.
void PageSetupFromDialog(TPageSetup& s, const TfmPageSetup& d)
{
    s.Left = MarginValue(d.edMarginLeft->text());
    s.Right = MarginValue(d.edMarginRight->text());
    s.Top = MarginValue(d.edMarginTop->text());
    s.Bottom = MarginValue(d.edMarginBottom->text());
    s.Gutter = MarginValue(d.edMarginGutter->text());
    s.LineNumbers = d.cbLineNumbers->isChecked();
    s.NumbersInMargin = d.cbNumbersInMargin->isChecked();
    s.Colors = d.cbColors->isChecked();
    s.Highlight = d.cbHighlight->isChecked();
    s.Wrap = d.cbTextWrap->isChecked();
    s.Colontituls = d.cbPrintColontituls->isChecked();
}

void RunPageSetupDialog(QWidget* parent)
{
    TfmPageSetup dialog(parent);
    // Must come before exec, since the constructor leaves the controls blank and OK would then
    // store zeros and unchecked boxes. The result of exec is not needed: btOKClick has already
    // written the setup, and on Cancel nothing has changed.
    PageSetupToDialog(PageSetup(), dialog);
    dialog.exec();
}

} // namespace zkl
