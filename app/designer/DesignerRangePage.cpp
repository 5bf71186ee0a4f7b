// The range page: a range's open and close symbols with their tag menus,
// its closing switches and delimiters. A value a reader of schemes would
// refuse is refused here, and the fields show the range as it stands.
#include "app/designer/SchemeDesigner.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

#include "platform/MessageBox.h"

namespace zkl {

// Builds, fills and reads the page of a range rule, whose state lies partly in the checked items
// of two tag menus. FillRangePage copies a range into the fields and menus, and a user's edit
// leads to RangeChange, which reads the whole page into a TRangePage and passes it to the design.
// If the design answers with an error text, the open and close fields go back to the stored range
// and the message is shown. design_.Updating must be set while fields are filled by code, or
// RangeChange would write a half-filled page. Menu items are found by position, so their order
// here is tied to the indexes in FillRangePage and RangeChange.
QMenu* TfmDesigner::BuildTagMenu(bool open)
{
    auto* m = new QMenu(this);
    const char* const openTexts[] = {"Открыть тег на первых символах в строке",
                                     "Открыть тег на первых символах (не пробелы) в строке",
                                     "Открытый тег является частью правила",
                                     "Открытый тег является частью правила (только справа)",
                                     "Открытый тег является частью правила (только слева)",
                                     "Открытый тег не является частью правила"};
    const char* const closeTexts[] = {"Закрыть тег на первых символах в строке",
                                      "Закрыть тег на первых символах (не пробелы) в строке",
                                      "Закрытый тег является частью правила",
                                      "Закрытый тег является частью правила (только справа)",
                                      "Закрытый тег является частью правила (только слева)",
                                      "Закрытый тег не является частью правила"};
    const char* const* t = open ? openTexts : closeTexts;
    // Has no handler: choosing it just closes the menu. It takes position 0 and the separator 1,
    // so the two start-line items are at 2 and 3.
    m->addAction(QStringLiteral("Закрыть меню"));
    m->addSeparator();
    QAction* s2 = m->addAction(QString::fromUtf8(t[0]));
    QAction* s3 = m->addAction(QString::fromUtf8(t[1]));
    for (QAction* a : {s2, s3}) {
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, a, s2, s3] {
            // At most one start-line item is checked.
            QAction* other = a == s2 ? s3 : s2;
            if (other->isChecked())
                other->setChecked(false);
            Guard([this] { RangeChange(); FlushUpdate(); });
        });
    }
    m->addSeparator();
    auto* group = new QActionGroup(m);
    group->setExclusive(true);
    // After the separator at 4, texts 2 to 5 land on positions 5 to 8. Those positions are the
    // values that OpenTermItem and CloseTermItem hold.
    for (int i = 2; i < 6; ++i) {
        QAction* a = m->addAction(QString::fromUtf8(t[i]));
        a->setCheckable(true);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, a] {
            a->setChecked(true); // choosing the checked one again keeps it
            Guard([this] { RangeChange(); FlushUpdate(); });
        });
    }
    (open ? openTermGroup_ : closeTermGroup_) = group;
    return m;
}

QWidget* TfmDesigner::BuildRangePage()
{
    auto* page = new QWidget;
    auto* g = new QGridLayout(page);
    chCaseRange = new QCheckBox(QStringLiteral("Учет регистра"));
    chEnabledRange = new QCheckBox(QStringLiteral("Активность"));
    g->addWidget(chCaseRange, 0, 0, 1, 2);
    g->addWidget(chEnabledRange, 0, 2, 1, 2);
    // Both menus must exist before the rows, whose buttons capture the menu pointer as it is at
    // that time.
    popOpenTagMenu = BuildTagMenu(true);
    popCloseTagMenu = BuildTagMenu(false);
    // Makes one line of the grid and stores its widgets in the members passed by reference, so the
    // open and close symbols get the same layout and wiring.
    auto row = [&](int r, const char* label, QLineEdit*& ed, QToolButton*& bt, QCheckBox*& eol, QMenu* menu) {
        g->addWidget(new QLabel(QString::fromUtf8(label)), r, 0);
        ed = new QLineEdit;
        g->addWidget(ed, r, 1);
        bt = new QToolButton;
        bt->setText(QStringLiteral("▼"));
        g->addWidget(bt, r, 2);
        eol = new QCheckBox(QStringLiteral("¶"));
        g->addWidget(eol, r, 3);
        connect(bt, &QToolButton::clicked, this, [bt, menu] { menu->popup(bt->mapToGlobal(QPoint(0, 0))); });
    };
    row(1, "От", edFrom, btFromMenu, chFromEOL, popOpenTagMenu);
    row(2, "До", edTo, btToMenu, chToEOL, popCloseTagMenu);
    // Shown as the window has them, disabled: they have no action.
    auto dead = [&](const char* name, int r, int c) {
        auto* b = new QToolButton;
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QStringLiteral("..."));
        b->setEnabled(false);
        g->addWidget(b, r, c);
    };
    dead("btChooseRule", 0, 4);
    dead("btFromList", 1, 4);
    dead("btToList", 2, 4);
    chCloseOnWord = new QCheckBox(QStringLiteral("Закрыть на разделителе"));
    chCloseOnEOL = new QCheckBox(QStringLiteral("Закрыть на конце строки"));
    chCloseParent = new QCheckBox(QStringLiteral("Закрыть родителя при закрытии тега"));
    g->addWidget(chCloseOnWord, 3, 0, 1, 4);
    g->addWidget(chCloseOnEOL, 4, 0, 1, 4);
    g->addWidget(chCloseParent, 5, 0, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("Разделители")), 6, 0, 1, 4);
    edDelimitersRange = new QLineEdit;
    g->addWidget(edDelimitersRange, 7, 0, 1, 4);
    auto* buttons = new QHBoxLayout;
    auto* a = new QPushButton(QStringLiteral("Нов. диапазон"));
    auto* b = new QPushButton(QStringLiteral("Нов. ключ. слова"));
    auto* c = new QPushButton(QStringLiteral("Нов. набор"));
    a->setObjectName(QStringLiteral("btAddRange"));
    b->setObjectName(QStringLiteral("btAddKeywords"));
    c->setObjectName(QStringLiteral("btAddSet"));
    for (QPushButton* x : {a, b, c})
        buttons->addWidget(x);
    g->addLayout(buttons, 8, 0, 1, 4);
    // The empty row 9 takes the spare height, which keeps the rows above together at the top.
    g->setRowStretch(9, 1);
    connect(a, &QPushButton::clicked, this, [this] { Guard([this] { DoAddRange(); }); });
    connect(b, &QPushButton::clicked, this, [this] { Guard([this] { DoAddKeyword(); }); });
    connect(c, &QPushButton::clicked, this, [this] { Guard([this] { DoAddSet(); }); });
    // `toggled` fires on setChecked as well as on a click, so filling the page reaches RangeChange
    // too and relies on its test of design_.Updating.
    for (QCheckBox* ch : {chCaseRange, chEnabledRange, chFromEOL, chToEOL, chCloseOnWord, chCloseOnEOL, chCloseParent})
        connect(ch, &QCheckBox::toggled, this, [this] { Guard([this] { RangeChange(); FlushUpdate(); }); });
    // Typing leaves out the FlushUpdate that the check boxes make, so the sample is not forced to
    // follow at each keystroke.
    for (QLineEdit* e : {edFrom, edTo, edDelimitersRange})
        connect(e, &QLineEdit::textChanged, this, [this] { Guard([this] { RangeChange(); }); });
    page->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(page, &QWidget::customContextMenuRequested, this,
            [this, page](const QPoint& p) { popRangeMenu->popup(page->mapToGlobal(p)); });
    return page;
}

// The setters below emit change signals, and this method does not raise design_.Updating before
// them, so the caller must have done it. It is still raised on return and is the caller's to
// lower.
void TfmDesigner::FillRangePage(TDesignNode* node)
{
    const TRangePage p = RangePageOf(*TSchemeDesign::RangeOf(node));
    edFrom->setText(p.From);
    chFromEOL->setChecked(p.FromEol);
    edTo->setText(p.To);
    chToEOL->setChecked(p.ToEol);
    chEnabledRange->setChecked(p.Enabled);
    chCloseOnWord->setChecked(p.CloseOnWord);
    chCloseOnEOL->setChecked(p.CloseOnEol);
    chCloseParent->setChecked(p.CloseParent);
    chCaseRange->setChecked(p.CaseSensitive);
    edDelimitersRange->setText(p.Delimiters);
    auto fillTag = [](QMenu* m, int startLine, int termItem) {
        const QList<QAction*> a = m->actions();
        a[2]->setChecked(startLine == 1);
        a[3]->setChecked(startLine == 2);
        for (int i = 5; i <= 8; ++i)
            a[i]->setChecked(i == termItem);
    };
    fillTag(popOpenTagMenu, p.OpenStartLine, p.OpenTermItem);
    fillTag(popCloseTagMenu, p.CloseStartLine, p.CloseTermItem);
    // Passing true keeps design_.Updating raised while the page is switched.
    SetControlAttributes(node, true);
    PageControl->setCurrentWidget(tabRange);
    RuleMenu = popRangeMenu;
}

void TfmDesigner::RangeChange()
{
    // Stops changes made by code, both from filling the page and from putting refused text back
    // further down.
    if (design_.Updating)
        return;
    TRangePage p;
    p.From = edFrom->text();
    p.To = edTo->text();
    p.FromEol = chFromEOL->isChecked();
    p.ToEol = chToEOL->isChecked();
    p.Enabled = chEnabledRange->isChecked();
    p.CloseOnWord = chCloseOnWord->isChecked();
    p.CloseOnEol = chCloseOnEOL->isChecked();
    p.CloseParent = chCloseParent->isChecked();
    p.CaseSensitive = chCaseRange->isChecked();
    p.Delimiters = edDelimitersRange->text();
    auto readTag = [](QMenu* m, int& startLine, int& termItem) {
        const QList<QAction*> a = m->actions();
        startLine = a[2]->isChecked() ? 1 : a[3]->isChecked() ? 2 : 0;
        // Stays 0 if none of the four items is checked.
        termItem = 0;
        for (int i = 5; i <= 8; ++i)
            if (a[i]->isChecked())
                termItem = i;
    };
    readTag(popOpenTagMenu, p.OpenStartLine, p.OpenTermItem);
    readTag(popCloseTagMenu, p.CloseStartLine, p.CloseTermItem);
    QString error;
    // The result and the error are separate answers: false with an empty error means nothing was
    // written and there is nothing to report.
    if (design_.RangeChange(SelectedNode(), p, &error))
        btApply->setEnabled(true);
    if (error.isEmpty())
        return;
    // Refused: the fields go back to the range as it stands, so what the
    // page shows is what Apply writes.
    const TRangePage now = RangePageOf(*TSchemeDesign::RangeOf(SelectedNode()));
    // Without this, each setText below would call RangeChange again with a page that is only
    // partly restored.
    design_.Updating = true;
    for (auto [edit, text] : {std::pair{edFrom, now.From}, std::pair{edTo, now.To}}) {
        // A field that already matches is left alone, so its caret does not move.
        if (edit->text() == text)
            continue;
        const QString typed = edit->text();
        // Counts the leading characters that the typed and the stored text share, to put the caret
        // where they part. With "begin1" typed over a stored "begin" it is 5, the end of the
        // restored text.
        int same = 0;
        while (same < typed.size() && same < text.size() && typed[same] == text[same])
            ++same;
        edit->setText(text);
        edit->setCursorPosition(same);
    }
    chFromEOL->setChecked(now.FromEol);
    chToEOL->setChecked(now.ToEol);
    // Lowered before the message box, which waits for the user, so the flag is not left raised
    // during that time.
    design_.Updating = false;
    ShowMessage(MsgKind::Error, error, MsgButtons::Ok, this);
}

} // namespace zkl
