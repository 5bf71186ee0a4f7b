/*
 * Shows a searchable reference tree beside the details of its current node. The constructor builds
 * the widgets and FormCreate reads the stored placement, but the position is applied at the first
 * show, which also starts a short timer. The timer clicks the search button, so the first fill and
 * later searches share the path through sbFindClick. A fill lets events run, so the dialog can be
 * used, closed or even destroyed meanwhile; filling_ blocks a second fill and cancel_ asks the
 * running one to stop. Closing goes through done(), which stores the placement.
 */
#include "reference/ReferencesDialog.h"

#include <QFont>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/Registry.h"
#include "reference/RefDescribe.h"
#include "reference/RefTree.h"
#include "reference/RefTreePanel.h"

namespace zkl {

namespace {

constexpr int kHelpContext = 10;
constexpr int kDesignWidth = 751;
constexpr int kDesignHeight = 466;
constexpr int kDesignTreeWidth = 297;

QLabel* BoldLabel(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// A saved position is used only when the dialog would still be reachable:
// its title bar on some screen.
bool OnSomeScreen(const QRect& frame)
{
    // Only a strip 24 pixels high at the top is tested, and any overlap is enough. A frame at x =
    // -3000 and 751 wide ends near -2250, so it misses a screen that starts at 0 and the saved
    // position is dropped.
    const QRect titleBar(frame.topLeft(), QSize(frame.width(), 24));
    for (QScreen* s : QGuiApplication::screens())
        if (s->availableGeometry().intersects(titleBar))
            return true;
    return false;
}

} // namespace

QString ManualsKey() { return ZklSubKey(QStringLiteral("Manuals")); }

TfmManuals::TfmManuals(QWidget* parent)
    : TfmDialog(parent)
{
    setObjectName(QStringLiteral("fmManuals"));
    setWindowTitle(QStringLiteral("Справочники"));
    SetHelpContext(kHelpContext);
    // The base's close and help buttons lie under the client panel here.
    btClose->hide();
    btHelp->hide();
    Panel1->hide();
    // A default button is pressed by Enter anywhere in the dialog, even from the search field, so
    // this one gives up that role.
    btClose->setDefault(false);
    btClose->setAutoDefault(false);

    auto* client = new QHBoxLayout(ClientArea());
    client->setContentsMargins(0, 0, 0, 0);
    Splitter = new QSplitter(Qt::Horizontal, ClientArea());
    Splitter->setObjectName(QStringLiteral("Splitter"));
    // Together with the tree's minimum width this keeps the user from dragging either side down to
    // nothing.
    Splitter->setChildrenCollapsible(false);
    client->addWidget(Splitter);

    tlManuals = new QTreeWidget(Splitter);
    tlManuals->setObjectName(QStringLiteral("tlManuals"));
    SetUpReferenceTree(tlManuals);
    tlManuals->setMinimumWidth(70);
    tlManuals->setContextMenuPolicy(Qt::CustomContextMenu);
    tlManuals->installEventFilter(this);

    auto* pane = new QWidget(Splitter);
    auto* grid = new QVBoxLayout(pane);
    grid->addWidget(BoldLabel(QStringLiteral("Сведения"), pane));
    grid->addWidget(new QLabel(QStringLiteral("Название"), pane));
    auto* nameRow = new QHBoxLayout;
    edName = new QLineEdit(pane);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setReadOnly(true);
    edCat = new QLineEdit(pane);
    edCat->setObjectName(QStringLiteral("edCat"));
    edCat->setReadOnly(true);
    for (QLineEdit* e : {edName, edCat}) {
        QFont f = e->font();
        f.setBold(true);
        e->setFont(f);
    }
    nameRow->addWidget(edName, 2);
    nameRow->addWidget(edCat, 1);
    grid->addLayout(nameRow);
    grid->addWidget(new QLabel(QStringLiteral("Описание"), pane));
    meDesc = new QPlainTextEdit(pane);
    meDesc->setObjectName(QStringLiteral("meDesc"));
    meDesc->setReadOnly(true);
    meDesc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->addWidget(meDesc, 1);

    grid->addWidget(BoldLabel(QStringLiteral("Поиск"), pane));
    auto* findRow = new QHBoxLayout;
    edFind = new QLineEdit(pane);
    edFind->setObjectName(QStringLiteral("edFind"));
    edFind->installEventFilter(this);
    sbFind = new QToolButton(pane);
    sbFind->setObjectName(QStringLiteral("sbFind"));
    sbFind->setAutoRaise(true);
    sbFind->setToolTip(QStringLiteral("Искать"));
    sbFind->setIcon(QIcon::fromTheme(QStringLiteral("edit-find")));
    // An icon theme may lack this icon; the dots keep the button from being blank.
    if (sbFind->icon().isNull())
        sbFind->setText(QStringLiteral("..."));
    findRow->addWidget(edFind, 1);
    findRow->addWidget(sbFind);
    grid->addLayout(findRow);
    auto* progressRow = new QHBoxLayout;
    pbProgress = new QProgressBar(pane);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setRange(0, 100);
    pbProgress->setValue(0);
    pbProgress->setTextVisible(false);
    lbCnt = new QLabel(QStringLiteral("0 из 0"), pane);
    lbCnt->setObjectName(QStringLiteral("lbCnt"));
    lbCnt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    progressRow->addWidget(pbProgress, 1);
    progressRow->addWidget(lbCnt);
    grid->addLayout(progressRow);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btClose2 = new QPushButton(QStringLiteral("&Закрыть"), pane);
    btClose2->setObjectName(QStringLiteral("btClose2"));
    btHelp2 = new QPushButton(QStringLiteral("&Справка"), pane);
    btHelp2->setObjectName(QStringLiteral("btHelp2"));
    for (QPushButton* b : {btClose2, btHelp2}) {
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then
        // press one of them.
        b->setAutoDefault(false);
        b->setDefault(false);
        buttons->addWidget(b);
    }
    grid->addLayout(buttons);

    // The order fixes the indexes: the tree is 0 and the details pane 1. The setSizes calls and
    // TreeWidth() rely on it.
    Splitter->addWidget(tlManuals);
    Splitter->addWidget(pane);
    // Extra width goes to the details pane, so the tree keeps its width when the dialog grows.
    Splitter->setStretchFactor(1, 1);

    // Bound to the dialog: a dialog closed before it fires takes it along.
    tmBuildManual = new QTimer(this);
    tmBuildManual->setObjectName(QStringLiteral("tmBuildManual"));
    tmBuildManual->setSingleShot(true);
    // Counted from the first show in milliseconds, which gives the window time to appear before
    // the fill begins.
    tmBuildManual->setInterval(200);

    pmManual = new QMenu(this);
    QAction* expand = pmManual->addAction(QStringLiteral("Развернуть все"));
    QAction* collapse = pmManual->addAction(QStringLiteral("Свернуть все"));
    // The tree is looked up when the action is triggered, not when it is connected; pmManualPopup
    // has set it by then.
    connect(expand, &QAction::triggered, this, [] { ExpandAllNodes(PopupTree()); });
    connect(collapse, &QAction::triggered, this, [] { CollapseAllNodes(PopupTree()); });
    connect(pmManual, &QMenu::aboutToShow, this, &TfmManuals::pmManualPopup);

    connect(tmBuildManual, &QTimer::timeout, this, &TfmManuals::tmBuildManualTimer);
    connect(sbFind, &QToolButton::clicked, this, &TfmManuals::sbFindClick);
    // Follows the current node rather than clicks, so moving with the keyboard updates the details
    // too.
    connect(tlManuals, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { tlManualsChangeNode(current); });
    connect(tlManuals, &QWidget::customContextMenuRequested, this, &TfmManuals::tlManualsMouseDown);
    connect(btClose2, &QPushButton::clicked, this, &TfmManuals::reject);
    connect(btHelp2, &QPushButton::clicked, this, &TfmManuals::btHelp2Click);

    resize(kDesignWidth, kDesignHeight);
    // The design sizes, 297 for the tree and 454 for the pane, come before FormCreate so that
    // stored values can replace them.
    Splitter->setSizes({kDesignTreeWidth, kDesignWidth - kDesignTreeWidth});
    FormCreate();
    edFind->setFocus();
}

TfmManuals::~TfmManuals() = default;

void TfmManuals::FormCreate()
{
    TfmDialog::FormCreate();
    TRegistry reg;
    if (!reg.OpenKey(ManualsKey(), false))
        return;
    const std::optional<qint32> h = reg.ReadInteger(QStringLiteral("H"));
    const std::optional<qint32> w = reg.ReadInteger(QStringLiteral("W"));
    const std::optional<qint32> l = reg.ReadInteger(QStringLiteral("L"));
    const std::optional<qint32> t = reg.ReadInteger(QStringLiteral("T"));
    const std::optional<qint32> tl = reg.ReadInteger(QStringLiteral("TL"));
    // Each side falls back on its own: with H = 500 and no usable W, the height becomes 500 and
    // the width stays as it is. Zero and negative values count as missing.
    QSize size(w && *w > 0 ? *w : width(), h && *h > 0 ? *h : height());
    resize(size);
    // A position needs both coordinates. It is only remembered here, because the base class
    // centres the dialog when it is first shown.
    if (l && t) {
        savedGeometry_ = QRect(QPoint(*l, *t), size);
        hasSavedPos_ = true;
    }
    if (tl && *tl > 0) {
        savedTreeWidth_ = *tl;
        // With a width of 751 and TL = 300 the pane gets 451. qMax keeps its share at 1 or more
        // when the stored tree width exceeds the dialog.
        Splitter->setSizes({*tl, qMax(1, width() - *tl)});
    }
}

void TfmManuals::showEvent(QShowEvent* event)
{
    TfmDialog::showEvent(event); // centres the dialog the first time
    // Runs once per dialog: showing it again neither moves it back nor starts another timed fill.
    if (!placed_) {
        placed_ = true;
        if (hasSavedPos_ && OnSomeScreen(savedGeometry_))
            move(savedGeometry_.topLeft());
        // Set again because the splitter has its real width only now; the sizes given in
        // FormCreate were worked out from the dialog's width.
        if (savedTreeWidth_ > 0)
            Splitter->setSizes({savedTreeWidth_, qMax(1, Splitter->width() - savedTreeWidth_)});
        tmBuildManual->start();
    }
}

// Falls back to the widget's own width if the splitter reports no sizes.
int TfmManuals::TreeWidth() const { return Splitter->sizes().value(0, tlManuals->width()); }

void TfmManuals::tmBuildManualTimer()
{
    tmBuildManual->stop();
    // click() does nothing on a disabled button, so a search already started by the user is not
    // doubled.
    sbFind->click();
}

void TfmManuals::sbFindClick()
{
    // The fill below runs pending events, which can lead back here before it has returned.
    if (filling_)
        return;
    filling_ = true;
    // Cleared for each fill; a flag left over from an earlier cancel would stop the new one at
    // once.
    cancel_ = false;
    sbFind->setEnabled(false);
    // The dialog may be destroyed while the fill runs events. In that case no member may be
    // touched afterwards, so the method returns without resetting its state.
    QPointer<TfmManuals> self(this);
    FillReferenceTree(tlManuals, pbProgress, lbCnt, edFind->text().trimmed(), &cancel_);
    if (!self)
        return;
    sbFind->setEnabled(true);
    filling_ = false;
}

void TfmManuals::tlManualsChangeNode(QTreeWidgetItem* node)
{
    // The current node becomes null when the tree is emptied. The details of the last item then
    // stay on display, as they do for categories and for items without a description.
    if (!node || RefNodeKind(node) == rikCategory)
        return;
    const TRefDescription d = DescribeRefItem(node->text(ManualCol), RefNodeKind(node), {}, TRefLookup::Title);
    if (d.Description.isEmpty())
        return;
    edName->setText(d.Title);
    edCat->setText(d.Caption);
    // The palette is copied, changed and set back, so only the text colour of this field differs.
    QPalette pal = edCat->palette();
    pal.setColor(QPalette::Text, d.Color);
    edCat->setPalette(pal);
    meDesc->setPlainText(RefDisplayText(d.Description));
}

void TfmManuals::tlManualsMouseDown(const QPoint& pos)
{
    // sbFindClick disables the button for the length of a fill, so a disabled button means the
    // tree is still being built.
    if (!sbFind->isEnabled())
        return;
    pmManual->popup(tlManuals->viewport()->mapToGlobal(pos));
}

// Called just before the menu shows. The remembered tree is shared with the docked panel, so this
// dialog has to claim it each time.
void TfmManuals::pmManualPopup() { SetPopupTree(tlManuals); }

void TfmManuals::btHelp2Click() { btHelpClick(); }

void TfmManuals::FormClose()
{
    TRegistry reg;
    if (!reg.OpenKey(ManualsKey(), true))
        return;
    reg.WriteInteger(QStringLiteral("H"), height());
    reg.WriteInteger(QStringLiteral("W"), width());
    // x() and y() include the window frame, and so does move() in showEvent, so the window does
    // not creep by the width of its frame from one opening to the next.
    reg.WriteInteger(QStringLiteral("L"), x());
    reg.WriteInteger(QStringLiteral("T"), y());
    reg.WriteInteger(QStringLiteral("TL"), TreeWidth());
}

void TfmManuals::done(int result)
{
    // A running fill stops at its next event pass; exec() returns once it has.
    if (filling_)
        cancel_ = true;
    // Stored before the base class ends the dialog, whatever the result code, so a cancelled
    // dialog keeps its placement too.
    FormClose();
    TfmDialog::done(result);
}

bool TfmManuals::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter is consumed even while the button is disabled, so during a fill it does not reach
        // the dialog's own key handling.
        if (watched == edFind && enter) {
            if (sbFind->isEnabled())
                sbFind->click();
            return true;
        }
        if (watched == tlManuals && (key->key() == Qt::Key_Right || key->key() == Qt::Key_Left)) {
            const QList<QTreeWidgetItem*> selected = tlManuals->selectedItems();
            // value(0) gives null for an empty selection. With several nodes selected, the first
            // in the list is used.
            QTreeWidgetItem* node = selected.value(0);
            if (node && node->childCount() > 0) {
                const bool open = key->key() == Qt::Key_Right;
                // One step per press: the tree's own handling would also
                // move to the child or the parent.
                if (node->isExpanded() != open) {
                    node->setExpanded(open);
                    return true;
                }
            }
        }
    }
    // Keys not consumed above, such as Left on a closed node, go on to the base class and then to
    // the widget's own handling.
    return TfmDialog::eventFilter(watched, event);
}

} // namespace zkl
