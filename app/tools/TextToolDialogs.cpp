/*
 * Builds the case, comment and recode dialogs on one shared frame and hands back a choice without
 * touching the text. Each derived constructor calls AddChoice once per radio button, and the order
 * of those calls fixes the index that CheckedIndex reports later. The case dialog turns that index
 * into an object name when OK is pressed, the comment dialog turns it into a style number on
 * request, and the recode dialog leaves its buttons and its two page lists for the caller to read.
 */
#include "app/tools/TextToolDialogs.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace zkl {

namespace {

// Passed by the shared constructor, so the case, comment and recode dialogs lead to the same help
// topic.
constexpr int kHelpContext = 12;

QLabel* StyledLabel(const QString& text, QWidget* parent, bool bold, bool underline)
{
    // The label belongs to parent. Its font is copied, changed and set again, because font() gives
    // no writable access.
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(bold);
    f.setUnderline(underline);
    l->setFont(f);
    return l;
}

} // namespace

TfmChoiceDialog::TfmChoiceDialog(QWidget* parent, const QString& caption, const QString& title,
                                 const QString& okCaption, const QString& closeCaption)
    : TfmDialog(parent)
{
    setWindowTitle(caption);
    // The title is only created here. Each derived constructor places it, since the layouts of the
    // client area differ.
    lbTitle = StyledLabel(title, ClientArea(), true, false);
    lbTitle->setObjectName(QStringLiteral("lbTitle"));
    btOk = new QPushButton(okCaption, this);
    btOk->setObjectName(QStringLiteral("btOk"));
    btClose->setText(closeCaption);
    // Enter must press OK. Clearing the default alone would not do: an auto-default button takes
    // the default over while it has the focus.
    btClose->setDefault(false);
    btClose->setAutoDefault(false);
    btOk->setDefault(true);
    SetCloseResult(QDialog::Rejected);
    SetHelpContext(kHelpContext);
    // Puts OK just before the close button, in the row expected as the last item of the dialog's
    // vertical layout. With another kind of layout the casts give null and OK stays a child that
    // no layout places.
    if (auto* box = qobject_cast<QVBoxLayout*>(layout()))
        if (auto* h = qobject_cast<QHBoxLayout*>(box->itemAt(box->count() - 1)->layout()))
            h->insertWidget(h->indexOf(btClose), btOk);
    // The lambda calls the virtual OkClick at click time, so an override such as the one of the
    // case dialog runs.
    connect(btOk, &QPushButton::clicked, this, [this] { OkClick(); });
}

// Creates a choice and appends it to Choices; the caller still has to place it in a layout. Radio
// buttons with the same parent exclude one another, so passing ClientArea() for all of them makes
// one group, even across grid columns.
QRadioButton* TfmChoiceDialog::AddChoice(const QString& name, const QString& caption, QWidget* parent)
{
    auto* rb = new QRadioButton(caption, parent);
    rb->setObjectName(name);
    rb->installEventFilter(this);
    Choices << rb;
    return rb;
}

int TfmChoiceDialog::CheckedIndex() const
{
    for (int i = 0; i < Choices.size(); ++i)
        if (Choices[i]->isChecked())
            return i;
    return -1;
}

bool TfmChoiceDialog::eventFilter(QObject* watched, QEvent* event)
{
    // A double click on a choice picks it and presses OK.
    if (event->type() == QEvent::MouseButtonDblClick)
        if (auto* rb = qobject_cast<QRadioButton*>(watched); rb && Choices.contains(rb)) {
            // Checked before the click, because OkClick may read the checked index. The event is
            // then consumed, so the radio button does not handle it after OK has run.
            rb->setChecked(true);
            btOk->click();
            return true;
        }
    return TfmDialog::eventFilter(watched, event);
}

// ---- case -------------------------------------------------------------------

TfmChangeCase::TfmChangeCase(QWidget* parent)
    : TfmChoiceDialog(parent, QStringLiteral("Изменить регистр"), QStringLiteral("Изменить регистр выделенного текста"),
                      QStringLiteral("&Изменить"), QStringLiteral("От&мена"))
{
    // Replaces the object name given by the shared constructor; a lookup by name in this dialog
    // has to use this one.
    btOk->setObjectName(QStringLiteral("brChange"));
    auto* col = new QVBoxLayout(ClientArea());
    col->addWidget(lbTitle);
    // The first strings are results, not only widget names: ConfirmedChoice returns them and
    // SelectChoice compares with them. Changing one changes what callers see.
    const std::pair<const char*, const char*> choices[] = {
        {"rbUpper", "В ВЕРХНИЙ РЕГИСТР"},
        {"rbLower", "перевести в нижний регистр"},
        {"rbReverse", "оБРАТИТЬ рЕГИСТР"},
        {"rbWords", "Каждое Слово С Заглавной Буквы"},
        {"rbSentences", "Как в предложениях."},
        {"rbTagsUpper", "<ТЕГИ> в верхний регистр"},
        {"rbTagsLower", "<теги> в нижний регистр"},
    };
    // The names are plain ASCII, while the captions hold Cyrillic text and need the UTF-8
    // conversion.
    for (const auto& [name, caption] : choices)
        col->addWidget(AddChoice(QString::fromLatin1(name), QString::fromUtf8(caption), ClientArea()));
    Choices.front()->setChecked(true);
    FormCreate();
}

// An empty or unknown name leaves the present choice alone, which is the first one after
// construction.
void TfmChangeCase::SelectChoice(const QString& name)
{
    for (QRadioButton* rb : Choices)
        if (!name.isEmpty() && rb->objectName() == name)
            rb->setChecked(true);
}

// Stores the name before accept() ends the dialog. Cancelling does not come through here, so
// ConfirmedChoice then keeps its earlier value.
void TfmChangeCase::OkClick()
{
    const int i = CheckedIndex();
    if (i >= 0)
        ConfirmedChoice = Choices[i]->objectName();
    accept();
}

// ---- comment ----------------------------------------------------------------

TfmComment::TfmComment(QWidget* parent, bool uncomment, int style)
    : TfmChoiceDialog(parent, QStringLiteral("Закомментировать блок"),
                      uncomment ? QStringLiteral("Раскомментировать блок текста")
                                : QStringLiteral("Закомментировать блок текста"),
                      QStringLiteral("&OK"), QStringLiteral("&Закрыть"))
    , Uncomment(uncomment)
{
    auto* grid = new QGridLayout(ClientArea());
    grid->addWidget(lbTitle, 0, 0, 1, 2);
    // The order sets the style numbers: the first entry is style 1 and the fifth is style 5. The
    // range check below and Style() rely on there being five.
    const std::pair<const char*, const char*> styles[] = {
        {"PHP, Perl, VRML", "#"}, {"PHP, VRML, JScript ", "//"}, {"PHP, CSS, Java", "/* */"},
        {"HTML, XML ", "<!-- -->"}, {"VBScript ", "'"}};
    int row = 1;
    for (const auto& [caption, marker] : styles) {
        // One counter gives both the grid row and the name: "#" gets row 1, name "rb1" and index
        // 0, which Style() reports as 1.
        grid->addWidget(AddChoice(QStringLiteral("rb%1").arg(row), QString::fromLatin1(caption), ClientArea()), row, 0);
        auto* label = new QLabel(QString::fromLatin1(marker), ClientArea());
        // Plain text keeps the label from taking a marker such as "<!-- -->" for markup.
        label->setTextFormat(Qt::PlainText);
        label->setForegroundRole(QPalette::Highlight);
        grid->addWidget(label, row, 1);
        ++row;
    }
    Choices[style >= 1 && style <= 5 ? style - 1 : 1]->setChecked(true);
    FormCreate();
}

// Indexes 0 to 3 give 1 to 4. Index 4 and the -1 for no choice both give 5, so the result stays in
// range.
int TfmComment::Style() const
{
    const int i = CheckedIndex();
    return i >= 0 && i < 4 ? i + 1 : 5;
}

// ---- recode -----------------------------------------------------------------

TfmRecode::TfmRecode(QWidget* parent)
    : TfmChoiceDialog(parent, QStringLiteral("Перекодировка"), QStringLiteral("Перекодировка текста"),
                      QStringLiteral("&OK"), QStringLiteral("От&мена"))
{
    auto* grid = new QGridLayout(ClientArea());
    grid->addWidget(lbTitle, 0, 0, 1, 2);
    grid->addWidget(StyledLabel(QStringLiteral("Перевод из ANSI"), ClientArea(), false, true), 1, 0);
    grid->addWidget(StyledLabel(QStringLiteral("Перевод в ANSI"), ClientArea(), false, true), 1, 1);
    const std::pair<const char*, const char*> left[] = {
        {"rbAnsi2Koi8r", "Из Ansi в Koi8R"}, {"rbAnsi2Koi8u", "Из Ansi в Koi8U"}, {"rbRus2Iso8859", "Из Ansi в Iso8859"},
        {"rbAnsi2Utf8", "Из Ansi в Utf-8"}, {"rbAnsi2Oem", "Из Ansi в Oem"}};
    const std::pair<const char*, const char*> right[] = {
        {"rbKoi8r2Ansi", "Из Koi8R в Ansi"}, {"rbKoi8u2Ansi", "Из Koi8U в Ansi"}, {"rbIso88592Rus", "Из Iso8859 в Ansi"},
        {"rbUtf82Ansi", "Из Utf-8 в Ansi"}, {"rbOem2Ansi", "Из Oem в Ansi"}};
    // The left column fills Choices 0 to 4 and the right one 5 to 9, in grid rows 2 to 6. Entries
    // with the same i are opposite directions of one conversion, so both tables must keep the same
    // order: i = 3 is Utf-8 at index 3 and at index 8.
    for (int i = 0; i < 5; ++i)
        grid->addWidget(AddChoice(QString::fromLatin1(left[i].first), QString::fromUtf8(left[i].second), ClientArea()),
                        2 + i, 0);
    for (int i = 0; i < 5; ++i)
        grid->addWidget(
            AddChoice(QString::fromLatin1(right[i].first), QString::fromUtf8(right[i].second), ClientArea()), 2 + i, 1);
    // The eleventh choice, index 10, in the same exclusive group as both columns. It stands for
    // the conversion set by the two page lists below it.
    QRadioButton* listChoose = AddChoice(QStringLiteral("rbListChoose"), QStringLiteral("Выбор кодовых страниц"), ClientArea());
    QFont f = listChoose->font();
    f.setUnderline(true);
    listChoose->setFont(f);
    grid->addWidget(listChoose, 7, 0, 1, 2);
    auto* row = new QHBoxLayout;
    const QStringList pages = {QStringLiteral("ALT"), QStringLiteral("ISO"), QStringLiteral("KOI"), QStringLiteral("MAC"),
                               QStringLiteral("WIN")};
    peCPageFrom = new QComboBox(ClientArea());
    peCPageFrom->setObjectName(QStringLiteral("peCPageFrom"));
    peCPageTo = new QComboBox(ClientArea());
    peCPageTo->setObjectName(QStringLiteral("peCPageTo"));
    // Unsorted: the index is the code page.
    peCPageFrom->addItems(pages);
    peCPageTo->addItems(pages);
    row->addWidget(peCPageFrom);
    row->addWidget(new QLabel(QStringLiteral(">>"), ClientArea()));
    row->addWidget(peCPageTo);
    row->addStretch(1);
    grid->addLayout(row, 8, 0, 1, 2);
    FormCreate();
    peCPageFrom->setCurrentIndex(4);
    peCPageTo->setCurrentIndex(4);
    // Every opening starts on the page lists, WIN to WIN.
    listChoose->setChecked(true);
    // Picking a page also checks the page list choice, so the lists cannot be changed while
    // another conversion stays checked. Choosing the page that is already current sends no signal
    // and leaves the checked choice as it was.
    auto pick = [listChoose] { listChoose->setChecked(true); };
    connect(peCPageFrom, &QComboBox::currentIndexChanged, this, pick);
    connect(peCPageTo, &QComboBox::currentIndexChanged, this, pick);
}

} // namespace zkl
