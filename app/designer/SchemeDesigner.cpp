// The scheme designer's window: its panels and caption bars, the rule
// tree, opening a scheme, Apply, OK and closing. Each property page, the
// attribute panel and the menus have a file of their own beside this one.
#include "app/designer/SchemeDesigner.h"
#include "app/designer/SampleEditor.h"
#include "core/WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>

#include "app/document/DocumentWindow.h"
#include "app/mainwindow/MainWindow.h"
#include "core/Routines.h"
#include "core/editor/SynEdit.h"
#include "highlight/HighlightScheme.h"
#include "highlight/LangCodes.h"
#include "highlight/SynUniLexer.h"
#include "platform/MessageBox.h"

namespace zkl {

namespace {

const QString kRed = QStringLiteral("color: red");

// Takes out of a field, as it is typed or pasted, what a scheme file
// cannot hold.
class TSchemeFieldValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Every input comes back Acceptable, so no keystroke is refused; the text is cleaned in place
    // instead. The cursor moves back by the number of characters removed to its left: with one bad
    // character at index 1 and the cursor at 3, `before` is 1 and the cursor ends at 2, still
    // after the same visible character.
    State validate(QString& input, int& pos) const override
    {
        qsizetype before = 0;
        for (qsizetype i = 0; i < pos && i < input.size(); ++i)
            before += IsUnsavableSchemeChar(input[i]) ? 1 : 0;
        // `before` covers just the part left of the cursor, so the whole text is searched too: a
        // paste can leave bad characters to its right, and these are removed without moving the
        // cursor.
        if (before > 0 || std::any_of(input.cbegin(), input.cend(), IsUnsavableSchemeChar)) {
            input = WithoutUnsavableChars(input);
            pos -= int(before);
        }
        return Acceptable;
    }
};

} // namespace

// Ends an in-place rename as if the user had confirmed it, so the typed name reaches the rule
// through the tree's itemChanged handler. Does nothing when no item is being edited.
void TDesignerTree::FinishEditing()
{
    if (!Editing())
        return;
    // An editor that was closed earlier can stay a hidden child of the viewport until Qt deletes
    // it, so only a visible one is taken as the open editor.
    for (QLineEdit* editor : viewport()->findChildren<QLineEdit*>())
        if (editor->isVisible()) {
            // The commit must come before the close: closing alone would drop the typed text.
            // NoHint keeps the view from opening an editor on a neighbouring item.
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
            return;
        }
}

// ---- construction --------------------------------------------------------

TfmDesigner::TfmDesigner(const QString& schemesDir, int langCode, QWidget* parent)
    : QDialog(parent), syn_(std::make_shared<TSynUniSyn>()), design_(syn_), schemesDir_(schemesDir), langCode_(langCode)
{
    setObjectName(QStringLiteral("fmDesigner"));
    setWindowTitle(QStringLiteral("Дизайнер подсветки синтаксиса"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    resize(665, 460);
    syn_->RootRange->Name = QStringLiteral("Root");
    scheme_ = std::make_shared<THighlightScheme>(syn_);
    // Each call to start() begins the 150 ms again, so a run of edits gives one compile after the
    // last of them: edits at 0, 100 and 200 ms lead to a single TotalUpdate at about 350 ms.
    updateTimer_.setSingleShot(true);
    updateTimer_.setInterval(150);
    connect(&updateTimer_, &QTimer::timeout, this, [this] { TotalUpdate(); });
    design_.OnPageWritten = [this] { ScheduleUpdate(); };
    // Leaving a control on the property pages brings the sample up to date at once. For a scheme
    // too large for the timer this is one of the places where the waiting compile runs. The
    // `updatePending_` test comes first, so PageControl is not touched while nothing is waiting,
    // as during construction.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (updatePending_ && old && old != now && PageControl->isAncestorOf(old))
            Guard([this] { FlushUpdate(); });
    });
    // Has to run before the highlighter is attached, because it creates SampleMemo.
    BuildWindow();
    if (TSynUniLexer* lexer = AttachHighlighter(SampleMemo, scheme_))
        lexer->SetBaseFont(SampleMemo->font());
}

TfmDesigner::~TfmDesigner()
{
    // The fields are deleted after this body, moving the focus: no
    // compile may run then.
    disconnect(focusWatch_);
    // The sample's lexer reads the scheme: detach it first.
    AttachHighlighter(SampleMemo, nullptr);
}

// A label that acts as a small button. QLabel has no click signal, so eventFilter() does the work,
// telling the glyphs apart by their pointers. PreventContextMenu stops a right click on a glyph
// from being passed up to the caption bar, which would open the panels menu.
QLabel* TfmDesigner::Glyph(const QString& glyph, const QString& hint)
{
    auto* l = new QLabel(glyph);
    l->setToolTip(hint);
    l->setCursor(Qt::PointingHandCursor);
    l->setContextMenuPolicy(Qt::PreventContextMenu);
    l->installEventFilter(this);
    return l;
}

// A bold text height of 13 gives max(17, 15) = 17, and one of 20 gives 22. The same value is the
// smallest height of the sample panel, so a minimised sample still shows its whole caption.
int TfmDesigner::CaptionHeight() const
{
    // 17 pixels at the design's font; more where the caption's bold text
    // is taller, so it is never cut.
    QFont f = font();
    f.setBold(true);
    return std::max(17, QFontMetrics(f).height() + 2);
}

// Lays out the left glyphs, the bold caption, a stretch and then the right glyphs, which the
// stretch pushes to the far edge. The bar takes ownership of the labels through its layout.
QWidget* TfmDesigner::CaptionBar(const QString& caption, std::initializer_list<QLabel*> left,
                                 std::initializer_list<QLabel*> right)
{
    auto* bar = new QFrame;
    bar->setAutoFillBackground(true);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Dark));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::BrightText));
    bar->setPalette(pal);
    bar->setFixedHeight(CaptionHeight());
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(3, 0, 3, 0);
    for (QLabel* l : left)
        h->addWidget(l);
    auto* text = new QLabel(caption);
    QFont f = text->font();
    f.setBold(true);
    text->setFont(f);
    h->addWidget(text);
    h->addStretch();
    for (QLabel* l : right)
        h->addWidget(l);
    bar->setContextMenuPolicy(Qt::CustomContextMenu);
    // `popPanels` is read when the menu is asked for, not when the bar is made, so all bars share
    // the one menu that BuildWindow() creates.
    connect(bar, &QWidget::customContextMenuRequested, this,
            [this, bar](const QPoint& p) { popPanels->popup(bar->mapToGlobal(p)); });
    return bar;
}

// Builds all controls from top to bottom and connects the tree and the chooser last. `built_` is
// set at the very end, because eventFilter() compares against members that are not set until their
// part of the window exists.
void TfmDesigner::BuildWindow()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    BuildRuleMenus();
    BuildColorMenus();
    BuildEditMenus();
    popPanels = new QMenu(this);
    const char* panels[] = {"Панель \"Правила\"", "Панель \"Свойства\"", "Панель \"Атрибуты\"", "Панель \"Пример\"",
                            "Нижние кнопки"};
    // The index of each text in `panels` is also the case number in the switch below, so the two
    // must be reordered together.
    for (int i = 0; i < 5; ++i) {
        QAction* a = popPanels->addAction(QString::fromUtf8(panels[i]));
        a->setCheckable(true);
        a->setChecked(true);
        connect(a, &QAction::triggered, this, [this, i] {
            Guard([&] {
                switch (i) {
                case 0: ShowHideTree(); break;
                case 1: ShowHideProp(); break;
                case 2: ShowHideAttr(); break;
                case 3: ShowHideSamp(); break;
                default: break; // only its check mark
                }
            });
        });
    }

    // ---- the top panel: tree, pages, attributes ----
    pTop = new QWidget;
    auto* topLay = new QHBoxLayout(pTop);
    topLay->setContentsMargins(0, 0, 0, 0);
    SplitterTop = new QSplitter(Qt::Horizontal);
    topLay->addWidget(SplitterTop);

    pLeft = new QWidget;
    pLeft->setMinimumWidth(122);
    auto* leftLay = new QVBoxLayout(pLeft);
    leftLay->setContentsMargins(0, 0, 0, 0);
    leftLay->setSpacing(1);
    lbRootMenu = Glyph(QStringLiteral("▼"), QStringLiteral("Tree Menu"));
    leftLay->addWidget(CaptionBar(QStringLiteral("Правила"), {lbRootMenu}, {}));
    icbFiles = new QComboBox;
    icbFiles->setObjectName(QStringLiteral("icbFiles"));
    icbFiles->setMaxVisibleItems(20);
    leftLay->addWidget(icbFiles);
    Tree = new TDesignerTree;
    Tree->setObjectName(QStringLiteral("Tree"));
    Tree->setHeaderHidden(true);
    Tree->setIndentation(19);
    Tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing starts only from code, through editItem() in DoRenameNode() and AfterAdding(); a
    // double click on a rule does not open its name.
    Tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tree->setContextMenuPolicy(Qt::PreventContextMenu);
    // Two filters are needed because Qt sends key events to the tree itself but mouse events to
    // its viewport; eventFilter() has a branch for each.
    Tree->installEventFilter(this);
    Tree->viewport()->installEventFilter(this);
    leftLay->addWidget(Tree, 1);
    SplitterTop->addWidget(pLeft);

    pMiddle = new QWidget;
    pMiddle->setMinimumWidth(118);
    auto* midLay = new QVBoxLayout(pMiddle);
    midLay->setContentsMargins(0, 0, 0, 0);
    midLay->setSpacing(1);
    lbPropBack = Glyph(QStringLiteral("◄"), QStringLiteral("Back"));
    lbRuleMenu = Glyph(QStringLiteral("▼"), QStringLiteral("Rule Menu"));
    midLay->addWidget(CaptionBar(QStringLiteral("Свойства"), {lbPropBack}, {lbRuleMenu}));
    PageControl = new QStackedWidget;
    tabRoot = BuildRootPage();
    tabRange = BuildRangePage();
    tabKeywords = BuildKeywordsPage();
    tabSet = BuildSetPage();
    for (QWidget* p : {tabRoot, tabRange, tabKeywords, tabSet})
        PageControl->addWidget(p);
    // Runs after the pages are built, since the fields belong to them. Each field gets a validator
    // of its own and owns it as its parent.
    for (QLineEdit* e : {edFrom, edTo, edDelimitersRange, edDelimitersRoot, edSymbSet, edStylesFile})
        e->setValidator(new TSchemeFieldValidator(e));
    midLay->addWidget(PageControl, 1);
    SplitterTop->addWidget(pMiddle);

    pRight = new QWidget;
    pRight->setFixedWidth(140);
    auto* rightLay = new QVBoxLayout(pRight);
    rightLay->setContentsMargins(0, 0, 0, 0);
    rightLay->setSpacing(1);
    rightLay->addWidget(CaptionBar(QStringLiteral("Атрибуты"), {}, {}));
    rightLay->addWidget(BuildAttributePanel(), 1);
    SplitterTop->addWidget(pRight);
    // The middle panel takes the width gained when the window grows; the attribute panel is fixed
    // at 140 pixels.
    SplitterTop->setStretchFactor(1, 1);
    SplitterTop->setSizes({184, 340, 140});
    // Handle 0 of a QSplitter is the hidden one before the first widget, so handle 2 is the one
    // between the middle and right panels.
    SplitterTop->handle(2)->setEnabled(false); // the right splitter cannot be dragged

    // ---- the sample ----
    pBottom = new QWidget;
    pBottom->setMinimumHeight(CaptionHeight());
    auto* botLay = new QVBoxLayout(pBottom);
    botLay->setContentsMargins(0, 0, 0, 0);
    botLay->setSpacing(0);
    lbSampMin = Glyph(QStringLiteral("▁"), QStringLiteral("Minimize"));
    lbSampMax = Glyph(QStringLiteral("□"), QStringLiteral("Maximize"));
    QWidget* sampCapt = CaptionBar(QStringLiteral("Пример (не сохраняется)"), {}, {lbSampMin, lbSampMax});
    sampCapt->setObjectName(QStringLiteral("pBottomCapt"));
    sampCapt->installEventFilter(this);
    botLay->addWidget(sampCapt);
    SampleMemo = new TSynEdit;
    SampleMemo->setObjectName(QStringLiteral("SampleMemo"));
    SetUpSampleEditor(SampleMemo, logicalDpiY(), [this] { Guard([this] { rootInfoClick(); }); });
    SampleMemo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(SampleMemo, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupSampleMenu(SampleMemo->mapToGlobal(p)); });
    botLay->addWidget(SampleMemo, 1);

    SplitterBottom = new QSplitter(Qt::Vertical);
    SplitterBottom->setHandleWidth(3);
    SplitterBottom->addWidget(pTop);
    SplitterBottom->addWidget(pBottom);
    // The top part may be dragged down to nothing, but the sample can not go below its minimum
    // height, which is its caption.
    SplitterBottom->setCollapsible(0, true);
    SplitterBottom->setCollapsible(1, false);
    SplitterBottom->setSizes({210, 200});
    // Runs on a drag by the user; setSizes() does not send splitterMoved, so the correction below
    // does not call this handler again. The sum of both heights is kept: if 205 and 195 snapped to
    // 210, the new sizes would be 210 and 190.
    connect(SplitterBottom, &QSplitter::splitterMoved, this, [this](int, int) {
        const QList<int> s = SplitterBottom->sizes();
        const int snapped = SnapTopHeight(s[0]);
        // Each button is off when its end is already reached: Minimize when only the caption is
        // left, Maximize when the top part has no height.
        lbSampMin->setEnabled(pBottom->height() > CaptionHeight());
        lbSampMax->setEnabled(s[0] != 0);
        if (snapped != s[0])
            SplitterBottom->setSizes({snapped, s[0] + s[1] - snapped});
    });
    outer->addWidget(SplitterBottom, 1);

    // ---- buttons ----
    pButtons = new QWidget;
    pButtons->setFixedHeight(38);
    auto* btLay = new QHBoxLayout(pButtons);
    btLay->addStretch();
    btOk = new QPushButton(QStringLiteral("OK"));
    btCancel = new QPushButton(QStringLiteral("Отмена"));
    btApply = new QPushButton(QStringLiteral("Применить"));
    btOk->setDefault(true);
    // The enabled state of this button is also the window's record of unsaved work: Modified(),
    // btOkClick() and CloseQuery() read it, so it must change only together with the design's own
    // flag.
    btApply->setEnabled(false);
    for (QPushButton* b : {btOk, btCancel, btApply})
        btLay->addWidget(b);
    connect(btOk, &QPushButton::clicked, this, [this] { Guard([this] { btOkClick(); }); });
    connect(btCancel, &QPushButton::clicked, this, [this] { Guard([this] { btCancelClick(); }); });
    connect(btApply, &QPushButton::clicked, this, [this] { Guard([this] { btApplyClick(); }); });
    outer->addWidget(pButtons);

    // ---- tree signals ----
    connect(Tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* cur, QTreeWidgetItem*) {
        Guard([&] { TreeChange(nodeOf_.value(cur)); });
    });
    // itemChanged also comes for changes made by code, such as the tree being filled, so it is
    // ignored while `Updating` is set.
    connect(Tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        TDesignNode* n = nodeOf_.value(item);
        if (!n || !n->Rule || design_.Updating)
            return;
        // A pasted control character the file could not hold goes.
        const QString name = WithoutUnsavableChars(item->text(0));
        // setText() sends itemChanged again before it returns. That inner call finds a clean text,
        // stores the name and marks the scheme modified; back here the rule's name already
        // matches, so nothing is done twice.
        if (name != item->text(0))
            item->setText(0, name);
        if (n->Rule->Name != name) {
            n->Rule->Name = name;
            SetModified(true);
        }
    });
    // `activated` comes only from the user's choice and also when the same entry is chosen again,
    // so picking the current scheme reads it from disk once more.
    connect(icbFiles, &QComboBox::activated, this, [this](int) { Guard([this] { LoadChosenScheme(); }); });
    built_ = true;
}

// ---- helpers ---------------------------------------------------------------

void TfmDesigner::Guard(const std::function<void()>& action)
{
    // Every handler runs here: an error is reported, never thrown into
    // Qt's event loop.
    try {
        action();
    } catch (const ESynUniError& e) {
        ShowMessage(MsgKind::Error, e.message(), MsgButtons::Ok, this);
    } catch (const std::exception& e) {
        ShowMessage(MsgKind::Error, QString::fromLocal8Bit(e.what()), MsgButtons::Ok, this);
    }
}

bool TfmDesigner::Modified() const { return btApply->isEnabled(); }

// Keeps the design's flag and the Apply button in step; handlers that change the scheme should go
// through here rather than set one of the two.
void TfmDesigner::SetModified(bool flag)
{
    design_.SetModified(flag);
    btApply->setEnabled(flag);
}

int TfmDesigner::AppliedTag() const { return appliedTag_; }

TDesignNode* TfmDesigner::SelectedNode() const { return nodeOf_.value(Tree->currentItem()); }

// Making the item current sends currentItemChanged, so the property page follows without a further
// call. A node that has no item is ignored.
void TfmDesigner::SelectNode(TDesignNode* node)
{
    if (QTreeWidgetItem* it = itemOf_.value(node))
        Tree->setCurrentItem(it);
}

// Rebuilds the whole view and both maps from the design's nodes, then selects `select`, or the
// node selected before if it is null. Item pointers held from before the call are no longer valid;
// nodes have to be looked up again in `itemOf_`.
void TfmDesigner::SyncTree(TDesignNode* select)
{
    // The view mirrors the design's node tree; nodes that were open stay
    // open.
    QSet<TDesignNode*> expanded;
    // The nodes serve here as keys only and are not read: after a deletion the old map can still
    // hold a node that has left the design.
    for (auto it = itemOf_.cbegin(); it != itemOf_.cend(); ++it)
        if (it.value()->isExpanded())
            expanded.insert(it.key());
    TDesignNode* current = select ? select : SelectedNode();
    // The former value is put back afterwards, so a rebuild within a larger update does not end
    // that update's protection while the items are being added.
    const bool wasUpdating = design_.Updating;
    design_.Updating = true;
    // Without the block, clear() and setCurrentItem() would send currentItemChanged while the maps
    // are empty or half filled. It lasts to the end of the function, which is why TreeChange() is
    // called by hand at the bottom.
    const QSignalBlocker block(Tree);
    Tree->clear();
    nodeOf_.clear();
    itemOf_.clear();
    std::function<void(TDesignNode*, QTreeWidgetItem*)> add = [&](TDesignNode* n, QTreeWidgetItem* parentItem) {
        auto* item = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(Tree);
        item->setText(0, n->Rule ? n->Rule->Name : QString());
        item->setData(0, Qt::UserRole, n->Image);
        static const char* const icons[] = {"folder-root", "folder", "format-list-unordered", "code-context"};
        // The clamp keeps the index inside the four icons: an Image of 7 shows the last one, -1
        // the first.
        item->setIcon(0, QIcon::fromTheme(QString::fromLatin1(icons[std::clamp(n->Image, 0, 3)])));
        // The flag is needed for editItem() to open an editor on the item.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        nodeOf_.insert(item, n);
        itemOf_.insert(n, item);
        for (const auto& c : n->Children)
            add(c.get(), item);
        if (expanded.contains(n))
            item->setExpanded(true);
    };
    if (design_.RootNode())
        add(design_.RootNode(), nullptr);
    design_.Updating = wasUpdating;
    // The wanted node may be null or gone from the design; the selection then falls back to the
    // root item.
    QTreeWidgetItem* sel = itemOf_.value(current);
    if (!sel && Tree->topLevelItemCount() > 0)
        sel = Tree->topLevelItem(0);
    if (sel) {
        // The ancestors are opened so that the selected rule can be seen, even if they were closed
        // before the rebuild.
        for (QTreeWidgetItem* p = sel->parent(); p; p = p->parent())
            p->setExpanded(true);
        Tree->setCurrentItem(sel);
    }
    if (Tree->topLevelItemCount() > 0)
        Tree->topLevelItem(0)->setExpanded(true);
    TreeChange(SelectedNode());
}

// The one place where the design is recompiled for the window. Timer and flag are cleared first,
// so a compile asked for directly also replaces the one that was waiting.
void TfmDesigner::TotalUpdate()
{
    updateTimer_.stop();
    updatePending_ = false;
    design_.TotalUpdate();
}

// The pending flag is set for every size of scheme, while the timer starts only for small ones.
// FlushUpdate() therefore finds the waiting work in both cases.
void TfmDesigner::ScheduleUpdate()
{
    updatePending_ = true;
    // A large scheme takes a while to compile: its sample follows when the
    // user leaves the field (or clicks, applies, picks another rule), not
    // at every pause in typing, so no key waits for a compile.
    if (design_.SchemeSymbolBytes() <= kSampleFollowsTypingBytes)
        updateTimer_.start();
}

// Compiles now if an edit is still waiting and costs nothing otherwise, so callers can use it
// freely before they read, write or change the rules.
void TfmDesigner::FlushUpdate()
{
    if (updatePending_)
        TotalUpdate();
}

void TfmDesigner::ShowSample()
{
    SampleMemo->setText(syn_->GetSampleSource());
}

// ---- opening ---------------------------------------------------------------

void TfmDesigner::FormShow()
{
    // The tree is filled before any file is read, so the window has a root rule to show even when
    // the schemes folder is empty and the function returns early.
    design_.FillTree();
    SyncTree();
    // Filled with signals blocked: a scheme loads once, below.
    {
        const QSignalBlocker block(icbFiles);
        icbFiles->clear();
        choices_ = SchemeChoices(schemesDir_);
        for (const auto& c : choices_)
            icbFiles->addItem(QIcon::fromTheme(QStringLiteral("folder-root")), c.Name);
        if (choices_.isEmpty())
            return;
        icbFiles->setCurrentIndex(ChoiceForLanguage(choices_, langCode_));
    }
    Guard([this] { LoadChosenScheme(); });
}

// Replaces the design with the scheme chosen in the box and refreshes the tree, page and sample
// from it. A current index of -1, as in an empty box, does nothing.
void TfmDesigner::LoadChosenScheme()
{
    const int i = icbFiles->currentIndex();
    if (i < 0 || i >= choices_.size())
        return;
    // A compile still waiting belongs to the scheme being replaced, so it is dropped rather than
    // run; otherwise TreeChange() would start it during the rebuild below.
    updateTimer_.stop();
    updatePending_ = false;
    // The entry's name becomes the extension: a choice named CPP gives ".CPP".
    design_.LangExt = QLatin1Char('.') + choices_[i].Name;
    QString error;
    // The error is caught here instead of being left to Guard(), because the button, tree and
    // sample must still be brought in line with what the design now holds. The message is shown
    // after that.
    try {
        design_.LoadChosenScheme(choices_[i].Path);
    } catch (const ESynUniError& e) {
        error = e.message();
    }
    // Kept in step with the design: a failed load leaves an empty scheme
    // that is not written back until the user edits it.
    btApply->setEnabled(design_.Modified());
    readStyles_ = syn_->StylesFile;
    SyncTree(design_.RootNode());
    ShowSample();
    if (!error.isEmpty())
        ShowMessage(MsgKind::Error, error, MsgButtons::Ok, this);
}

// ---- tree --------------------------------------------------------------------

void TfmDesigner::TreeChange(TDesignNode* node)
{
    // Edits made on the former page are compiled before another page is filled.
    FlushUpdate();
    // Filling a page sets its fields from code; with `Updating` set, such changes are not to be
    // taken for edits by the user.
    design_.Updating = true;
    switch (design_.GetNodeType(node)) {
    case ntRange: FillRangePage(node); break;
    case ntRoot: FillRootPage(node); break;
    case ntKeyList: FillKeywordsPage(node); break;
    case ntSet: FillSetPage(node); break;
    default: break;
    }
    design_.Updating = false;
}


// Common end of all the adding commands. The tree is rebuilt first, because the new node has no
// item until then; after that its name is opened for typing. A null node means nothing was added,
// so the scheme is not marked as modified.
void TfmDesigner::AfterAdding(TDesignNode* node)
{
    if (!node)
        return;
    SyncTree(node);
    SetModified(true);
    if (QTreeWidgetItem* it = itemOf_.value(node)) {
        it->setExpanded(true);
        Tree->setFocus();
        Tree->editItem(it, 0);
    }
}

// The three root commands add under the root whatever is selected; the three after them add under
// the selected rule.
void TfmDesigner::DoAddRangeToRoot() { AfterAdding(design_.AddingRange(design_.RootNode())); }
void TfmDesigner::DoAddKeywordToRoot() { AfterAdding(design_.AddingKeyWord(design_.RootNode())); }
void TfmDesigner::DoAddSetToRoot() { AfterAdding(design_.AddingSet(design_.RootNode())); }
void TfmDesigner::DoAddRange() { AfterAdding(design_.AddingRange(SelectedNode())); }
void TfmDesigner::DoAddKeyword() { AfterAdding(design_.AddingKeyWord(SelectedNode())); }
void TfmDesigner::DoAddSet() { AfterAdding(design_.AddingSet(SelectedNode())); }

void TfmDesigner::DoDeleteNode()
{
    // `ConfirmDelete` works for one call: a caller clears it to skip the question once, and it is
    // set back before any of the returns below, so the next deletion asks again.
    const bool confirm = ConfirmDelete;
    ConfirmDelete = true;
    TDesignNode* node = SelectedNode();
    // While a name is being edited the key is meant for the text, so no rule is deleted.
    if (Tree->Editing() || !node || !node->Rule)
        return;
    if (confirm
        && ShowMessage(MsgKind::Confirmation,
                       FormatText(QStringLiteral("Вы уверены, что хотите удалить: \"%s\"?"), {node->Rule->Name}),
                       MsgButtons::YesNoCancel, this)
               != MsgAnswer::Yes)
        return;
    // A waiting compile runs while the rule is still in the design, and the parent is noted below
    // before the node is removed, since the node must not be read after that.
    FlushUpdate();
    TDesignNode* next = node->Parent ? node->Parent : node;
    design_.DeleteNode(node, false);
    SyncTree(next);
    SetModified(true);
}

void TfmDesigner::DoRenameNode()
{
    if (QTreeWidgetItem* it = Tree->currentItem()) {
        Tree->setFocus();
        Tree->editItem(it, 0);
    }
}

void TfmDesigner::lbPropBackClick()
{
    // At the root there is no parent, so the selection stays where it is.
    TDesignNode* n = SelectedNode();
    if (n && n->Parent)
        SelectNode(n->Parent);
}

// ---- apply, OK, cancel, closing ---------------------------------------------

bool TfmDesigner::WriteScheme()
{
    if (design_.NeedsFileName()) {
        // No scheme was chosen (an empty schemes folder): the work is not
        // dropped, the user names the file it goes to.
        const QString path = AskFile(QtNameFilters(QStringLiteral("UniHighlighter Rules (*.hlr)|*.hlr|All Files (*.*)|*.*")), true);
        // The user cancelled the file box. This is reported like a failed write but without a
        // message, and the callers keep the window open with its changes.
        if (path.isEmpty())
            return false;
        const QString name = QFileInfo(path).fileName();
        design_.SchemeFile = path;
        // The part before the first dot names the language: "cpp.hlr" gives ".CPP" and
        // "my.lang.hlr" gives ".MY". Without a dot indexOf() is -1 and left() returns the whole
        // name.
        design_.LangExt = QLatin1Char('.') + name.left(name.indexOf(QLatin1Char('.'))).toUpper();
    }
    QString error;
    {
        // The inner block ends the wait cursor before an error message can appear.
        TWaitCursor wait;
        design_.WriteSchemeFile(&error);
    }
    if (!error.isEmpty()) {
        ShowMessage(MsgKind::Error, error, MsgButtons::Ok, this);
        return false;
    }
    const int i = icbFiles->currentIndex();
    // QFileInfo compares the files and not the spelling, so a relative and an absolute path to the
    // same scheme count as equal and the chooser is left alone.
    if (i < 0 || i >= choices_.size() || QFileInfo(choices_[i].Path) != QFileInfo(design_.SchemeFile))
        ShowInChooser(design_.SchemeFile);
    return true;
}

void TfmDesigner::ShowInChooser(const QString& path)
{
    // A scheme written to a new file is the one being edited: the chooser
    // names it, and choosing it again reads it back.
    const QSignalBlocker block(icbFiles);
    choices_ = SchemeChoices(schemesDir_);
    int at = -1;
    for (int k = 0; k < choices_.size(); ++k)
        if (QFileInfo(choices_[k].Path) == QFileInfo(path))
            at = k;
    // A file saved outside the schemes folder is not in the fresh list, so an entry is added for
    // it, named by the same rule as in WriteScheme() and with an absolute path so it can be read
    // back later.
    if (at < 0) {
        const QString name = QFileInfo(path).fileName();
        choices_.append({name.left(name.indexOf(QLatin1Char('.'))).toUpper(), QFileInfo(path).absoluteFilePath()});
        at = int(choices_.size()) - 1;
    }
    icbFiles->clear();
    for (const auto& c : choices_)
        icbFiles->addItem(QIcon::fromTheme(QStringLiteral("folder-root")), c.Name);
    icbFiles->setCurrentIndex(at);
}

// The order matters: compile what is waiting, write the file, and only then clear the modified
// mark and let the documents reload, since they must find the new file on disk. Returns false if
// the write failed or was cancelled.
bool TfmDesigner::ApplyChanges()
{
    FlushUpdate();
    // What was not written stays to be applied, so closing still asks.
    if (!WriteScheme())
        return false;
    SetModified(false);
    // Remembers that something was applied during this run, so that a later OK without new edits
    // still closes with Accepted.
    appliedTag_ = 1;
    if (ReloadDocuments)
        ReloadDocuments();
    return true;
}

void TfmDesigner::btApplyClick() { ApplyChanges(); }

void TfmDesigner::btOkClick()
{
    FlushUpdate();
    if (Tree->Editing()) {
        // The name being edited is kept and written; the window stays.
        Tree->FinishEditing();
        WriteScheme();
        CloseConfirmed = true;
        return;
    }
    int result = appliedTag_ == 1 ? QDialog::Accepted : QDialog::Rejected;
    if (btApply->isEnabled()) {
        if (!ApplyChanges())
            return; // told once; the window stays open with the work
        result = QDialog::Accepted;
    } else if (!WriteScheme()) {
        return;
    }
    CloseConfirmed = true;
    // Calls the base class directly: going through the overridden done() would run the close
    // question again.
    QDialog::done(result);
}

// Closes without asking. Changes applied earlier stay, as ApplyChanges() has already written them
// and reloaded the documents.
void TfmDesigner::btCancelClick()
{
    CloseConfirmed = true;
    QDialog::done(QDialog::Rejected);
}

// Returns true when the caller, done(), should close the window. After Yes the window is closed
// here with Accepted, so false is returned to keep done() from closing it again as Rejected; false
// also keeps the window open when the write fails or the question is cancelled.
bool TfmDesigner::CloseQuery()
{
    // Comes before the test of the Apply button, because committing a rename can be the very
    // change that has to be asked about.
    Tree->FinishEditing();
    if (!btApply->isEnabled() || CloseConfirmed)
        return true;
    switch (ShowMessage(MsgKind::Confirmation, QStringLiteral("Сохранить изменения в подсветке синтаксиса?"),
                        MsgButtons::YesNoCancel, this)) {
    case MsgAnswer::Yes:
        if (ApplyChanges())
            QDialog::done(QDialog::Accepted);
        return false;
    case MsgAnswer::No: return true;
    default: return false;
    }
}

void TfmDesigner::done(int result)
{
    // Escape, the close box, reject() and accept() all come here, so the
    // close question is asked whichever way the window is closed.
    if (closing_) {
        closing_ = false;
        QDialog::done(result);
        return;
    }
    // Starts as false, so if CloseQuery() throws, Guard() shows the error and the window stays
    // open.
    bool close = false;
    Guard([&] { close = CloseQuery(); });
    if (close && isVisible())
        QDialog::done(result == QDialog::Accepted ? QDialog::Accepted : QDialog::Rejected);
    else if (close)
        QDialog::done(QDialog::Rejected);
}

void TfmDesigner::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1 && !(e->modifiers() & Qt::ControlModifier)) {
        ShowMessage(QStringLiteral("About..."), MsgKind::Information,
                    QStringLiteral("Подсветка синтаксиса Zelkora: правила схемы (диапазоны, ключевые слова, наборы) "
                                   "раскрашивают текст документа; дизайнер правит их, пример показывает результат."),
                    MsgButtons::Ok, this);
        return;
    }
    if (e->key() == Qt::Key_F1) {
        rootInfoClick();
        return;
    }
    // The three modifiers must all be down; the mask ignores others, such as the keypad flag. The
    // combination enables the styles file controls and the style box.
    if (e->key() == Qt::Key_F12
        && (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))
            == (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)) {
        edStylesFile->setEnabled(true);
        btStylesFile->setEnabled(true);
        cbStyle->setEnabled(true);
        return;
    }
    QDialog::keyPressEvent(e);
}

// ---- panels -------------------------------------------------------------------

void TfmDesigner::ShowHideTree() { pLeft->setVisible(!pLeft->isVisible()); }

// The left panel's width is stored before the middle one is hidden, as the left panel then grows
// into the space. On showing, the sum of both is divided again: 524 pixels with a stored width of
// 184 give 184 and 340.
void TfmDesigner::ShowHideProp()
{
    if (pMiddle->isVisible()) {
        LeftTag = pLeft->width();
        pMiddle->hide();
    } else {
        pMiddle->show();
        QList<int> s = SplitterTop->sizes();
        const int total = s[0] + s[1];
        s[0] = LeftTag;
        s[1] = std::max(0, total - LeftTag);
        SplitterTop->setSizes(s);
    }
}

void TfmDesigner::ShowHideAttr() { pRight->setVisible(!pRight->isVisible()); }

void TfmDesigner::ShowHideSamp()
{
    if (pBottom->isVisible()) {
        TopTag = pTop->height();
        pBottom->hide();
    } else {
        pBottom->show();
        const int total = SplitterBottom->height();
        SplitterBottom->setSizes({TopTag, std::max(CaptionHeight(), total - TopTag)});
    }
    SplitterBottom->handle(1)->setEnabled(TopTag == -1);
}

// Switches the sample between its caption alone and its former height. `TopTag` carries the state:
// -1 means not minimised, any other value is the height of the top part to go back to. With 400
// pixels to share and a `TopTag` of 210, restoring gives 210 and 190.
void TfmDesigner::lbSampMinClick()
{
    const int total = SplitterBottom->height() - SplitterBottom->handleWidth();
    if (TopTag != -1) {
        SplitterBottom->setSizes({TopTag, std::max(CaptionHeight(), total - TopTag)});
        TopTag = -1;
        lbSampMin->setText(QStringLiteral("▁"));
    } else {
        TopTag = pTop->height();
        // The sample gets just its caption and the top part the rest: 400 pixels and a caption of
        // 17 give 383 and 17.
        SplitterBottom->setSizes({std::max(0, total - CaptionHeight()), CaptionHeight()});
        lbSampMin->setText(QStringLiteral("❐"));
        if (!pTop->isVisible())
            lbSampMaxClick();
    }
    // The splitter can be dragged only while the sample is not minimised, so the stored height
    // stays valid.
    SplitterBottom->handle(1)->setEnabled(TopTag == -1);
    // Minimised, the panel is its caption alone: the editor would squeeze
    // the caption and its buttons out of the few pixels left.
    SampleMemo->setVisible(TopTag == -1);
}

void TfmDesigner::lbSampMaxClick()
{
    if (pTop->isVisible()) {
        // The height to come back to: the one before "Minimize" if the
        // sample is minimised.
        maxRestore_ = TopTag != -1 ? TopTag : pTop->height();
        pTop->hide();
        lbSampMax->setText(QStringLiteral("❐"));
        // A minimised sample has to be restored to fill the window. As `TopTag` is not -1,
        // lbSampMinClick() takes its restoring branch, which does not call back here.
        if (TopTag != -1)
            lbSampMinClick();
    } else {
        pTop->show();
        const int total = SplitterBottom->height() - SplitterBottom->handleWidth();
        SplitterBottom->setSizes({maxRestore_, std::max(CaptionHeight(), total - maxRestore_)});
        lbSampMax->setText(QStringLiteral("□"));
    }
}

// ---- events ------------------------------------------------------------------

bool TfmDesigner::eventFilter(QObject* watched, QEvent* event)
{
    if (!built_) // events of controls while the window is being built
        return QDialog::eventFilter(watched, event);
    const auto type = event->type();
    if (watched == Tree && type == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const bool ctrl = k->modifiers() & Qt::ControlModifier;
        // Only the plain key deletes; with Ctrl held the event falls through to the tree.
        if (k->key() == Qt::Key_Delete && !ctrl) {
            Guard([this] { DoDeleteNode(); });
            return true;
        }
        if (k->key() == Qt::Key_F2) {
            DoRenameNode();
            return true;
        }
        if (ctrl && (k->key() == Qt::Key_X || k->key() == Qt::Key_C || k->key() == Qt::Key_V)) {
            // The rule menu in use tells what kind of rule is selected. Cut and copy differ only
            // between the root and the other rules, while paste has three cases: inside the root,
            // inside a range, or next to any other rule.
            const bool root = RuleMenu == popRootMenu;
            const bool range = RuleMenu == popRangeMenu;
            Guard([&] {
                if (k->key() == Qt::Key_X)
                    root ? rootCutClick() : rangeCutClick();
                else if (k->key() == Qt::Key_C)
                    root ? rootCopyClick() : rangeCopyClick();
                else if (root)
                    rootPasteInsideClick();
                else if (range)
                    rangePasteInsideClick();
                else
                    rangePasteNextToClick();
            });
            return true;
        }
        return false;
    }
    // The right button selects the item on press and opens the menu on release, so the menu
    // matches the rule under the pointer and not the one selected before. Other buttons are left
    // to the tree.
    if (watched == Tree->viewport() && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease)) {
        auto* m = static_cast<QMouseEvent*>(event);
        if (m->button() != Qt::RightButton)
            return false;
        if (QTreeWidgetItem* it = Tree->itemAt(m->position().toPoint()))
            Tree->setCurrentItem(it);
        if (type == QEvent::MouseButtonRelease && RuleMenu)
            RuleMenu->popup(m->globalPosition().toPoint());
        return true;
    }
    // A right click on an enabled check box acts like a left click; the press is consumed so that
    // it is not handled further.
    if (auto* box = qobject_cast<QCheckBox*>(watched); box && type == QEvent::MouseButtonPress) {
        auto* m = static_cast<QMouseEvent*>(event);
        if (m->button() == Qt::RightButton && box->isEnabled()) {
            box->click();
            return true;
        }
        return false;
    }
    if (auto* label = qobject_cast<QLabel*>(watched)) {
        const bool glyph = label == lbRootMenu || label == lbPropBack || label == lbRuleMenu || label == lbSampMin
            || label == lbSampMax;
        if (glyph && type == QEvent::Enter)
            label->setStyleSheet(kRed);
        else if (glyph && type == QEvent::Leave)
            label->setStyleSheet(QString());
        if (type == QEvent::MouseButtonRelease) {
            auto* m = static_cast<QMouseEvent*>(event);
            if (label == pForeColorArrow || label == pBackColorArrow) {
                // A null menu means this button and key combination opens nothing. exec() returns
                // only when the menu closes, so the arrow looks pressed for exactly that time.
                if (QMenu* menu = ColorMenuFor(label, m->button(), m->buttons(), m->modifiers())) {
                    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
                    menu->exec(QCursor::pos());
                    label->setFrameStyle(QFrame::NoFrame);
                }
                return true;
            }
            // A disabled glyph must not act: the splitter handler switches off Minimize and
            // Maximize when they have nothing left to do.
            if (m->button() != Qt::LeftButton || !label->isEnabled())
                return false;
            Guard([&] {
                if (label == lbRootMenu)
                    popRootMenu->exec(QCursor::pos());
                else if (label == lbRuleMenu && RuleMenu)
                    RuleMenu->exec(QCursor::pos());
                else if (label == lbPropBack)
                    lbPropBackClick();
                else if (label == lbSampMin)
                    lbSampMinClick();
                else if (label == lbSampMax)
                    lbSampMaxClick();
            });
            // After a menu or a change of layout the pointer may be elsewhere without a Leave
            // event having come, so the red is taken off here.
            label->setStyleSheet(QString());
            return glyph;
        }
        return false;
    }
    // A double click on the sample's caption first sets the top part to 210, its height when the
    // window is built. If it is 210 already the sample is maximised, and with the top hidden the
    // next double click brings it back. From 300 the steps are 210, hidden, 210.
    if (watched->objectName() == QLatin1String("pBottomCapt") && type == QEvent::MouseButtonDblClick) {
        if (pTop->height() != 210 && pTop->isVisible()) {
            lbSampMin->setEnabled(true);
            // A minimised sample is restored first, which resets `TopTag` and shows the editor
            // again; setting the sizes alone would leave the handle locked.
            if (TopTag != -1)
                lbSampMinClick();
            const int total = SplitterBottom->height() - SplitterBottom->handleWidth();
            SplitterBottom->setSizes({210, std::max(CaptionHeight(), total - 210)});
        } else {
            lbSampMaxClick();
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- the main window's command ------------------------------------------------

void InstallSchemeDesigner(TfmZKLMain* main)
{
    main->SetCommand(QStringLiteral("dxHighlighters"), [main] {
        TfmEditor* active = main->ActiveDocWindow();
        // Without an active document, or with one that has no highlighter, the code is 0, and the
        // designer's start choice is made from that.
        const int code = active && active->SynUniSyn ? active->SynUniSyn->Tag : 0;
        // Documents may close while a box of the reload is up: reload over
        // guarded pointers.
        auto reload = [main] {
            QList<QPointer<TfmEditor>> docs;
            for (TfmEditor* e : main->DocWindows())
                docs << e;
            // A QPointer turns null when its window is deleted, so a document closed in the middle
            // of the loop is skipped.
            for (const auto& d : docs)
                if (d)
                    d->ReloadScheme();
        };
        TfmDesigner dlg(SchemesDir(), code, main);
        dlg.ReloadDocuments = reload;
        // A zero timer fires once exec() runs its event loop, so the window is on screen before
        // the scheme is read and any error box has it as a visible parent. With `dlg` as context
        // the call is dropped if the dialog is gone.
        QTimer::singleShot(0, &dlg, [&dlg] { dlg.FormShow(); });
        // Apply has reloaded the documents through `ReloadDocuments` already, so a window closed
        // as Rejected needs nothing more here.
        if (dlg.exec() == QDialog::Accepted)
            reload();
    });
}

} // namespace zkl
