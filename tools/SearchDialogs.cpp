/*
 * Builds the find/replace dialog and the replace confirmation box, and moves their values to and
 * from the search state. One class serves both search forms: the find form has two tabs, the
 * replace form one tab and a second pick list. Load fills the controls before the dialog runs,
 * btSearchClick checks the input and updates the pick lists before it accepts, and Store then
 * reads the controls back. The confirmation box reports its answer as the dialog's result code and
 * is placed beside the hit, clear of its line.
 */
#include "tools/SearchDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShowEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/FolderPicker.h"
#include "core/Settings.h"
#include "platform/MessageBox.h"

namespace zkl {

void AddToPickList(QStringList& list, const QString& text)
{
    if (text.isEmpty())
        return;
    for (int i = 0; i < list.size(); ++i)
        if (list[i].compare(text, Qt::CaseInsensitive) == 0) {
            // The new spelling wins: with "Foo" stored, typing "foo" removes "Foo" and puts "foo"
            // on top. The length stays the same, so this path trims nothing.
            list.removeAt(i);
            list.prepend(text);
            return;
        }
    list.prepend(text);
    // The entries at the tail are the ones used longest ago, so a ninth text pushes out the last.
    while (list.size() > 8)
        list.removeLast();
}

QPoint PlaceNearMatch(const QRect& area, int x, int lineTop, int lineBottom, const QSize& box)
{
    int left;
    if (area.width() <= box.width()) {
        // A box wider than the area is centred over it: an area 300 wide at left 100 and a box 388
        // wide give 100 - 44 = 56.
        left = area.left() - (box.width() - area.width()) / 2;
    } else {
        // The box starts at the hit and slides left just enough to keep its right edge inside:
        // with an area from 0 to 800, a box 388 wide and x 600, left becomes 412.
        left = x;
        if (left + box.width() > area.left() + area.width())
            left = area.left() + area.width() - box.width();
    }
    // MulDiv rounds to the nearest pixel.
    const int twoThirds = int((qint64(area.height()) * 2 * 2 + 3) / (3 * 2));
    // Above the boundary the box goes 4 pixels under the line, below it 4 pixels over the line, so
    // the hit stays uncovered. For a height of 600 from top 0 the boundary is 400: a line from 434
    // to 450 and a box 118 high give 434 - 118 - 4 = 312.
    const int top = lineBottom > area.top() + twoThirds ? lineTop - box.height() - 4 : lineBottom + 4;
    return QPoint(left, top);
}

namespace {
QComboBox* MakePickList(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    // Limits the rows the open list shows, not the number of entries the box can hold.
    box->setMaxVisibleItems(8);
    // The history is ours: no completion (it ignores case and would turn a
    // typed "foo" into a stored "Foo"), and Enter adds nothing by itself.
    box->setCompleter(nullptr);
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}
} // namespace

// The signals are connected last, so the tabs and check states set while building run no slots;
// the closing tcSearchChange(0) applies the first tab's state by hand.
TfmSearch::TfmSearch(QWidget* parent, bool replace) : TfmDialog(parent)
{
    setWindowTitle(replace ? QStringLiteral("Замена текста") : QStringLiteral("Поиск текста"));
    SetHelpContext(15);
    auto* lay = new QVBoxLayout(ClientArea());
    tcSearch = new QTabBar(ClientArea());
    tcSearch->setObjectName(QStringLiteral("tcSearch"));
    // The replace form gets a single tab, so index 1, the file search, exists on the find form
    // only.
    if (replace) {
        tcSearch->addTab(QStringLiteral("Замена текста"));
    } else {
        tcSearch->addTab(QStringLiteral("Поиск текста"));
        tcSearch->addTab(QStringLiteral("Поиск в файлах"));
    }
    lay->addWidget(tcSearch);
    auto* lbSearch = new QLabel(QStringLiteral("Введите строку для &поиска"), ClientArea());
    peSearchText = MakePickList(ClientArea());
    peSearchText->setObjectName(QStringLiteral("peSearchText"));
    lbSearch->setBuddy(peSearchText);
    lay->addWidget(lbSearch);
    lay->addWidget(peSearchText);
    if (replace) {
        auto* lbRepl = new QLabel(QStringLiteral("&Заменить на"), ClientArea());
        // IsReplace() tests this pointer, so it must stay null on the find form; the other methods
        // branch on that before they touch it.
        peReplaceText = MakePickList(ClientArea());
        peReplaceText->setObjectName(QStringLiteral("peReplaceText"));
        lbRepl->setBuddy(peReplaceText);
        lay->addWidget(lbRepl);
        lay->addWidget(peReplaceText);
    }
    auto* row = new QHBoxLayout;
    auto* gbOptions = new QGroupBox(QStringLiteral("Опции"), ClientArea());
    auto* ol = new QVBoxLayout(gbOptions);
    cbCaseSensitive = new QCheckBox(QStringLiteral("С уче&том регистра"), gbOptions);
    cbWholeWords = new QCheckBox(QStringLiteral("Только слова це&ликом"), gbOptions);
    cbFromCursor = new QCheckBox(QStringLiteral("С позиции &курсора"), gbOptions);
    cbSelectedOnly = new QCheckBox(QStringLiteral("В&ыделенный текст"), gbOptions);
    cbRegularExpression = new QCheckBox(QStringLiteral("&Регулярные выражения"), gbOptions);
    for (QCheckBox* c : {cbCaseSensitive, cbWholeWords, cbFromCursor, cbSelectedOnly, cbRegularExpression})
        ol->addWidget(c);
    auto* gbDirection = new QGroupBox(QStringLiteral("Направление"), ClientArea());
    auto* dl = new QVBoxLayout(gbDirection);
    rbForward = new QRadioButton(QStringLiteral("Искать вп&еред"), gbDirection);
    rbBackward = new QRadioButton(QStringLiteral("Искать &назад"), gbDirection);
    // Radio buttons under one parent exclude each other, so checking one is enough to clear the
    // other, here and in Load.
    rbForward->setChecked(true);
    dl->addWidget(rbForward);
    dl->addWidget(rbBackward);
    dl->addStretch();
    row->addWidget(gbOptions);
    row->addWidget(gbDirection);
    lay->addLayout(row);

    gbDirGroup = new QGroupBox(QStringLiteral("Директория"), ClientArea());
    auto* gl = new QGridLayout(gbDirGroup);
    cbDir = new QCheckBox(QStringLiteral("Искать в катало&ге"), gbDirGroup);
    lbDirectory = new QLabel(QStringLiteral("Выбор директории"), gbDirGroup);
    beDirectory = new QLineEdit(gbDirGroup);
    beDirectory->setObjectName(QStringLiteral("beDirectory"));
    beDirectoryButton = new QToolButton(gbDirGroup);
    beDirectoryButton->setText(QStringLiteral("..."));
    cbSubDirs = new QCheckBox(QStringLiteral("Поиск в поддиректориях"), gbDirGroup);
    cbSubDirs->setChecked(true);
    lbMask = new QLabel(QStringLiteral("Маска поиска"), gbDirGroup);
    edMask = new QLineEdit(gbDirGroup);
    edMask->setObjectName(QStringLiteral("edMask"));
    gl->addWidget(cbDir, 0, 0, 1, 3);
    gl->addWidget(lbDirectory, 1, 0, 1, 3);
    gl->addWidget(beDirectory, 2, 0, 1, 2);
    gl->addWidget(beDirectoryButton, 2, 2);
    gl->addWidget(cbSubDirs, 3, 0);
    gl->addWidget(lbMask, 3, 1, Qt::AlignRight);
    gl->addWidget(edMask, 3, 2);
    lay->addWidget(gbDirGroup);
    lay->addStretch();
    // Matches cbDir, which starts unchecked and has sent no signal yet. cbDirClick switches the
    // same six widgets, so a control added to one list belongs in the other too.
    for (QWidget* w : std::initializer_list<QWidget*>{lbDirectory, beDirectory, beDirectoryButton, cbSubDirs, lbMask, edMask})
        w->setEnabled(false);

    btSearch = new QPushButton(QStringLiteral("&OK"), this);
    btSearch->setObjectName(QStringLiteral("btSearch"));
    FormCreate();
    // btClose is the cancel button here.
    btClose->setText(QStringLiteral("От&мена"));
    SetCloseResult(QDialog::Rejected);
    // Looks through the window's own layout for the row that holds btClose and puts btSearch just
    // before it. Without a layout or such a row, btSearch remains a plain child of the dialog.
    for (int i = 0; layout() && i < layout()->count(); ++i)
        if (auto* buttons = qobject_cast<QBoxLayout*>(layout()->itemAt(i)->layout()))
            if (buttons->indexOf(btClose) >= 0) {
                buttons->insertWidget(buttons->indexOf(btClose), btSearch);
                break;
            }
    // Both flags must go: an auto-default button becomes the default one when it gets the focus,
    // and Enter there would then cancel instead of search.
    btClose->setDefault(false);
    btClose->setAutoDefault(false);
    btSearch->setDefault(true);

    connect(tcSearch, &QTabBar::currentChanged, this, &TfmSearch::tcSearchChange);
    connect(cbDir, &QCheckBox::toggled, this, &TfmSearch::cbDirClick);
    connect(btSearch, &QPushButton::clicked, this, &TfmSearch::btSearchClick);
    connect(beDirectoryButton, &QToolButton::clicked, this, &TfmSearch::beDirectoryButtonClick);
    tcSearchChange(0);
}

bool TfmSearch::OnFilesTab() const
{
    return !IsReplace() && tcSearch->currentIndex() == 1;
}

void TfmSearch::SelectFilesTab()
{
    if (!IsReplace())
        tcSearch->setCurrentIndex(1);
}

// Runs on a tab change, at the end of construction and at each showing, so it must give the same
// result when repeated for the same index.
void TfmSearch::tcSearchChange(int index)
{
    const bool files = !IsReplace() && index == 1;
    // The caret means nothing to a search of other texts.
    cbFromCursor->setEnabled(!files);
    gbDirGroup->setVisible(files);
    // The design's heights, or more when the fonts here need it.
    const int designed = files ? 394 : 330 + (IsReplace() ? 50 : 0);
    // The layouts take the group in or out now, not at their next turn:
    // the page's own first (the group lives there), then the window's,
    // so the minimum they set is this tab's and not the other's.
    if (QLayout* page = ClientArea()->layout()) {
        page->invalidate();
        page->activate();
    }
    if (layout()) {
        layout()->invalidate();
        layout()->activate();
    }
    // The width only grows to at least 420, while the height is set anew each time: 330 for the
    // text search, 394 for files, 380 for replace, or the layout's minimum if that is larger.
    // Leaving the files tab therefore shrinks the window again.
    resize(qMax(width(), 420), qMax(designed, minimumSizeHint().height()));
    // Skipped while the dialog is still hidden, as in the constructor and in Load; showEvent sets
    // the focus then.
    if (isVisible() && peSearchText->isEnabled())
        peSearchText->setFocus();
}

void TfmSearch::cbDirClick()
{
    const bool on = cbDir->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{lbDirectory, beDirectory, beDirectoryButton, cbSubDirs, lbMask, edMask})
        w->setEnabled(on);
}

void TfmSearch::beDirectoryButtonClick()
{
    TBrowseFolder picker(this);
    // The empty text needs its own test, because QDir takes an empty path as the current
    // directory, which exists.
    if (QDir(beDirectory->text()).exists() && !beDirectory->text().isEmpty())
        picker.Directory = beDirectory->text();
    // A cancelled choice leaves the typed path as it was.
    if (picker.ExecuteBrowse())
        beDirectory->setText(picker.Directory);
}

// A failed check shows a message, moves the focus to the field concerned and returns with the
// dialog still open. The histories change only after both checks have passed.
void TfmSearch::btSearchClick()
{
    if (peSearchText->currentText().isEmpty()) {
        ShowMessage(MsgKind::Information, QStringLiteral("Введите искомый текст!"), MsgButtons::Ok, this);
        peSearchText->setFocus();
        return;
    }
    // The folder counts only on the files tab with its switch on, so an outdated path cannot block
    // a search that does not use it.
    if (OnFilesTab() && cbDir->isChecked()
        && (beDirectory->text().isEmpty() || !QFileInfo(beDirectory->text()).isDir())) {
        ShowMessage(MsgKind::Information,
                    FormatText(QStringLiteral("Директория \"%s\" не существует!"), {beDirectory->text()}),
                    MsgButtons::Ok, this);
        beDirectory->setFocus();
        return;
    }
    // FormCloseQuery: the typed texts go to the top of their pick lists.
    QStringList list = PickList(peSearchText, 1000);
    const QString text = peSearchText->currentText();
    AddToPickList(list, text);
    SetPickList(peSearchText, list);
    peSearchText->setEditText(text);
    if (IsReplace()) {
        QStringList rl = PickList(peReplaceText, 1000);
        const QString r = peReplaceText->currentText();
        // An empty replacement is allowed and means deleting the hits; AddToPickList ignores it,
        // so the history gains no blank entry.
        AddToPickList(rl, r);
        SetPickList(peReplaceText, rl);
        peReplaceText->setEditText(r);
    }
    accept();
}

void TfmSearch::showEvent(QShowEvent* event)
{
    TfmDialog::showEvent(event);
    // Load may have changed the tab while the dialog was hidden, so size and visibility are worked
    // out again here.
    tcSearchChange(tcSearch->currentIndex());
    peSearchText->setFocus();
    // With the whole text selected, the first typed character replaces it.
    peSearchText->lineEdit()->selectAll();
}

void TfmSearch::keyPressEvent(QKeyEvent* event)
{
    if (!IsReplace() && event->modifiers() == Qt::AltModifier
        && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        // With two tabs, 1 - index swaps 0 and 1, so both arrows do the same. The modifier test is
        // exact: Alt together with Shift goes on to the base class.
        tcSearch->setCurrentIndex(1 - tcSearch->currentIndex());
        return;
    }
    TfmDialog::keyPressEvent(event);
}

// Reads from the top, so the limit drops the oldest entries. Store uses the default of 10, while
// btSearchClick passes 1000 to keep the limit from cutting the list it reorders.
QStringList TfmSearch::PickList(const QComboBox* box, int max)
{
    QStringList out;
    for (int i = 0; i < box->count() && i < max; ++i)
        out << box->itemText(i);
    return out;
}

void TfmSearch::SetPickList(QComboBox* box, const QStringList& lines)
{
    // clear() empties the edit line and adding items to an empty box selects the first of them, so
    // the typed text is saved before and put back after.
    const QString edit = box->currentText();
    box->clear();
    box->addItems(lines);
    box->setEditText(edit);
}

// Sets every control from the state before the dialog is shown. The order matters where a later
// step overrides an earlier one, as with the caret switch and the search text.
void TfmSearch::Load(const TSearchSettings& s, const TSearchState& stored, const QString& oneLineSelection,
                     int kind)
{
    if (kind == 1)
        SelectFilesTab();
    (s.DirectionBackward ? rbBackward : rbForward)->setChecked(true);
    cbCaseSensitive->setChecked(s.MatchCase);
    // Other kinds leave the switch as it stands, which is unchecked in a newly built dialog.
    if (kind == 0)
        cbFromCursor->setChecked(s.StartAtCaret);
    cbSelectedOnly->setChecked(s.InSelection);
    cbRegularExpression->setChecked(s.RegExpSearch);
    // A change here sends toggled, and cbDirClick then enables or disables the folder controls. If
    // the value is unchanged no signal comes, and their state already fits.
    cbDir->setChecked(stored.gbSearchInDir);
    cbSubDirs->setChecked(stored.gbSearchInSubDirs);
    beDirectory->setText(stored.gbDir);
    QString text = s.SearchText;
    // The editor's selection takes precedence over the last searched text. For kind 0 it also
    // turns on the caret switch, whatever StartAtCaret said, so this must follow the line that
    // loads it.
    if (!oneLineSelection.isEmpty()) {
        text = oneLineSelection;
        if (kind == 0)
            cbFromCursor->setChecked(true);
    }
    // The list goes in first, because SetPickList restores the edit line it found; the text for
    // this run is set after it.
    SetPickList(peSearchText, stored.SearchTextHistory);
    peSearchText->setEditText(text);
    edMask->setText(stored.gsMaskSearch);
    if (IsReplace()) {
        SetPickList(peReplaceText, stored.ReplaceTextHistory);
        peReplaceText->setEditText(s.ReplaceText);
    }
    cbWholeWords->setChecked(s.WholeWordsOnly);
}

// Adds nothing to the histories itself: it relies on btSearchClick having put the typed texts on
// top. ScopeEditor is left as the caller had it.
void TfmSearch::Store(TSearchSettings& s, TSearchState& stored) const
{
    s.DirectionBackward = rbBackward->isChecked();
    s.MatchCase = cbCaseSensitive->isChecked();
    s.StartAtCaret = cbFromCursor->isChecked();
    s.InSelection = cbSelectedOnly->isChecked();
    s.WholeWordsOnly = cbWholeWords->isChecked();
    s.RegExpSearch = cbRegularExpression->isChecked();
    s.SearchText = peSearchText->currentText();
    stored.SearchTextHistory = PickList(peSearchText);
    stored.gsMaskSearch = edMask->text();
    stored.gbSearchInDir = cbDir->isChecked();
    stored.gbSearchInSubDirs = cbSubDirs->isChecked();
    stored.gbDir = beDirectory->text();
    // On the find form the last replacement and its history stay untouched, so the replace form
    // can offer them again.
    if (IsReplace()) {
        s.ReplaceText = peReplaceText->currentText();
        stored.ReplaceTextHistory = PickList(peReplaceText);
    }
    // Takes the value stored above, so it must come after StartAtCaret is set.
    s.ContinueSearch = s.StartAtCaret;
}

TfmConfirmReplace::TfmConfirmReplace(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ConfirmReplaceBox"));
    setWindowTitle(QStringLiteral("Подтверждение замены"));
    // Fixed at 388 by 118, so the size used for placing the box before its first showing is the
    // one it will have.
    setFixedSize(328 + 60, 98 + 20);
    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    lbText = new QLabel(this);
    lbText->setWordWrap(true);
    // A replacement such as "<b>" is shown as typed.
    lbText->setTextFormat(Qt::PlainText);
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(lbText, 1);
    lay->addLayout(top);
    auto* buttons = new QHBoxLayout;
    btYes = new QPushButton(QStringLiteral("&Да"), this);
    btNo = new QPushButton(QStringLiteral("&Нет"), this);
    btCancel = new QPushButton(QStringLiteral("От&мена"), this);
    btAll = new QPushButton(QStringLiteral("Да для &всех"), this);
    for (QPushButton* b : {btYes, btNo, btCancel, btAll})
        buttons->addWidget(b);
    lay->addLayout(buttons);
    btYes->setDefault(true);
    // The result codes are the answers the caller reads. Escape ends in QDialog::Rejected, which
    // is 0, so it counts as Cancel.
    connect(btYes, &QPushButton::clicked, this, [this] { done(2); });
    connect(btNo, &QPushButton::clicked, this, [this] { done(1); });
    connect(btCancel, &QPushButton::clicked, this, [this] { done(0); });
    connect(btAll, &QPushButton::clicked, this, [this] { done(3); });
}

void TfmConfirmReplace::PlaceNearMatch(const QRect& area, int x, int lineTop, int lineBottom,
                                       const QString& replacement)
{
    lbText->setText(FormatText(QStringLiteral("Заменить этот текст на \"%s\"?"), {replacement}));
    // Before its first showing the box has no frame yet, and its size
    // leaves out the title bar: the frame of the window it stands over
    // tells what the window manager will add.
    QSize outer = frameGeometry().size();
    // Equal sizes mean no frame yet. An owner of 800 by 600 with a frame of 816 by 639 adds 16 by
    // 39, so the box counts as 404 by 157. Without a parent nothing is added.
    if (outer == size())
        if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr)
            outer += owner->frameGeometry().size() - owner->size();
    // move() sets the frame's corner, so the size passed includes the frame. The qualifier is
    // needed, since inside the class the plain name finds this method and hides the free function.
    move(zkl::PlaceNearMatch(area, x, lineTop, lineBottom, outer));
}

} // namespace zkl
