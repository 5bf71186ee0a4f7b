#include "app/designer/SchemeDesigner.h"
#include "core/FileWalk.h"
#include "app/designer/SampleEditor.h"
#include "core/WaitCursor.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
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
#include <QVBoxLayout>
#include <QWidgetAction>
#include <QXmlStreamReader>

#include "app/document/DocumentWindow.h"
#include "app/mainwindow/MainWindow.h"
#include "core/Routines.h"
#include "core/SafeFileDialog.h"
#include "core/editor/SynEdit.h"
#include "highlight/HighlightScheme.h"
#include "highlight/LangCodes.h"
#include "highlight/SynUniLexer.h"
#include "platform/MessageBox.h"

namespace zkl {

// ---- colour swatches -------------------------------------------------------


namespace {

TfmDesigner::ColorDialog& ColorDialogHook()
{
    static TfmDesigner::ColorDialog hook;
    return hook;
}

TfmDesigner::FileDialog& FileDialogHook()
{
    static TfmDesigner::FileDialog hook;
    return hook;
}

struct TNamedColor {
    TColor Value;
    const char* Name;
};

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

QIcon SwatchIcon(TColor c)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::black);
    const QColor q = ColorToQColor(c);
    p.setBrush(q.isValid() ? q : QColor(Qt::white));
    p.drawRect(1, 1, 13, 13);
    return QIcon(pm);
}

const QString kRed = QStringLiteral("color: red");

QString MenuText(const char* text, const char* shortcut = nullptr)
{
    // Shortcuts are shown, not bound: the tree's key handler runs them, so
    // Delete in an edit box never deletes a rule.
    QString s = QString::fromUtf8(text);
    if (shortcut)
        s += QLatin1Char('\t') + QString::fromLatin1(shortcut);
    return s;
}

int LineCount(const QString& text)
{
    if (text.isEmpty())
        return 0;
    int n = int(text.count(QLatin1Char('\n'))) + 1;
    if (text.endsWith(QLatin1Char('\n')))
        --n;
    return n;
}

QStringList MemoLines(const QString& text)
{
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    return lines;
}

} // namespace

void TfmDesigner::SetColorDialog(ColorDialog dialog) { ColorDialogHook() = std::move(dialog); }
void TfmDesigner::SetFileDialog(FileDialog dialog) { FileDialogHook() = std::move(dialog); }

void TDesignerTree::FinishEditing()
{
    if (!Editing())
        return;
    for (QLineEdit* editor : viewport()->findChildren<QLineEdit*>())
        if (editor->isVisible()) {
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
    updateTimer_.setSingleShot(true);
    updateTimer_.setInterval(150);
    connect(&updateTimer_, &QTimer::timeout, this, [this] { TotalUpdate(); });
    design_.OnPageWritten = [this] { ScheduleUpdate(); };
    BuildWindow();
    if (TSynUniLexer* lexer = AttachHighlighter(SampleMemo, scheme_))
        lexer->SetBaseFont(SampleMemo->font());
}

TfmDesigner::~TfmDesigner()
{
    // The sample's lexer reads the scheme: detach it first.
    AttachHighlighter(SampleMemo, nullptr);
}

QLabel* TfmDesigner::Glyph(const QString& glyph, const QString& hint)
{
    auto* l = new QLabel(glyph);
    l->setToolTip(hint);
    l->setCursor(Qt::PointingHandCursor);
    l->setContextMenuPolicy(Qt::PreventContextMenu);
    l->installEventFilter(this);
    return l;
}

int TfmDesigner::CaptionHeight() const
{
    // 17 pixels at the design's font; more where the caption's bold text
    // is taller, so it is never cut.
    QFont f = font();
    f.setBold(true);
    return std::max(17, QFontMetrics(f).height() + 2);
}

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
    connect(bar, &QWidget::customContextMenuRequested, this,
            [this, bar](const QPoint& p) { popPanels->popup(bar->mapToGlobal(p)); });
    return bar;
}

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
    Tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tree->setContextMenuPolicy(Qt::PreventContextMenu);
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
    SplitterTop->setStretchFactor(1, 1);
    SplitterTop->setSizes({184, 340, 140});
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
    SplitterBottom->setCollapsible(0, true);
    SplitterBottom->setCollapsible(1, false);
    SplitterBottom->setSizes({210, 200});
    connect(SplitterBottom, &QSplitter::splitterMoved, this, [this](int, int) {
        const QList<int> s = SplitterBottom->sizes();
        const int snapped = SnapTopHeight(s[0]);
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
    connect(Tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        TDesignNode* n = nodeOf_.value(item);
        if (!n || !n->Rule || design_.Updating)
            return;
        if (n->Rule->Name != item->text(0)) {
            n->Rule->Name = item->text(0);
            SetModified(true);
        }
    });
    connect(icbFiles, &QComboBox::activated, this, [this](int) { Guard([this] { LoadChosenScheme(); }); });
    built_ = true;
}

QWidget* TfmDesigner::BuildRootPage()
{
    auto* page = new QWidget;
    auto* g = new QGridLayout(page);
    chCaseRoot = new QCheckBox(QStringLiteral("Учет регистра"));
    chEnabledRoot = new QCheckBox(QStringLiteral("Активность"));
    g->addWidget(chCaseRoot, 0, 0, 1, 2);
    g->addWidget(chEnabledRoot, 0, 2, 1, 2);
    auto* lbStyles = new QLabel(QStringLiteral("Файл стиля:"));
    edStylesFile = new QLineEdit(QStringLiteral("Standart.clr"));
    btStylesFile = new QPushButton(QStringLiteral("..."));
    btStylesFile->setFixedWidth(24);
    g->addWidget(lbStyles, 1, 0);
    g->addWidget(edStylesFile, 1, 1, 1, 2);
    g->addWidget(btStylesFile, 1, 3);
    auto* lbScheme = new QLabel(QStringLiteral("Цвет. схема:"));
    ComboBox2 = new QComboBox;
    ComboBox2->addItems({QStringLiteral("Standard"), QStringLiteral("Twinight"), QStringLiteral("FAR"),
                         QStringLiteral("Visual Studio")});
    g->addWidget(lbScheme, 2, 0);
    g->addWidget(ComboBox2, 2, 1, 1, 3);
    // The styles rows wait for Ctrl+Alt+Shift+F12.
    for (QWidget* w : std::initializer_list<QWidget*>{lbStyles, edStylesFile, btStylesFile, lbScheme, ComboBox2})
        w->setEnabled(false);
    g->addWidget(new QLabel(QStringLiteral("Разделители")), 3, 0, 1, 4);
    edDelimitersRoot = new QLineEdit;
    g->addWidget(edDelimitersRoot, 4, 0, 1, 4);
    auto* row = new QHBoxLayout;
    auto* a = new QPushButton(QStringLiteral("Нов. диапазон"));
    auto* b = new QPushButton(QStringLiteral("Нов. ключ. слова"));
    auto* c = new QPushButton(QStringLiteral("Нов. набор"));
    a->setObjectName(QStringLiteral("btAddRangeRoot"));
    b->setObjectName(QStringLiteral("btAddKeywordsRoot"));
    c->setObjectName(QStringLiteral("btAddSetRoot"));
    for (QPushButton* x : {a, b, c})
        row->addWidget(x);
    g->addLayout(row, 5, 0, 1, 4);
    g->setRowStretch(6, 1);
    connect(a, &QPushButton::clicked, this, [this] { Guard([this] { DoAddRangeToRoot(); }); });
    connect(b, &QPushButton::clicked, this, [this] { Guard([this] { DoAddKeywordToRoot(); }); });
    connect(c, &QPushButton::clicked, this, [this] { Guard([this] { DoAddSetToRoot(); }); });
    for (QCheckBox* ch : {chCaseRoot, chEnabledRoot})
        connect(ch, &QCheckBox::toggled, this, [this] { Guard([this] { RootChange(); FlushUpdate(); }); });
    for (QLineEdit* e : {edDelimitersRoot, edStylesFile})
        connect(e, &QLineEdit::textChanged, this, [this] { Guard([this] { RootChange(); }); });
    connect(btStylesFile, &QPushButton::clicked, this, [this] {
        Guard([this] {
            const QString path = AskFile(QtNameFilters(QStringLiteral("CLR files (*.clr)|*.clr|All Files (*.*)|*.*")), false);
            if (path.isEmpty())
                return;
            edStylesFile->setText(path);
            // Typing a name reads quietly; a file chosen here that cannot
            // serve the scheme is said so.
            if (!stylesProblem_.isEmpty())
                ShowMessage(MsgKind::Warning, stylesProblem_, MsgButtons::Ok, this);
            ComboBox2->clear();
            QFile f(path);
            if (f.size() <= kMaxSchemeFileSize && OpenRegularFile(f)) {
                QXmlStreamReader x(SchemeBytesToText(f.readAll()));
                while (!x.atEnd() && !x.hasError()) {
                    if (x.readNext() == QXmlStreamReader::DTD)
                        break;
                    if (x.isStartElement() && x.name().compare(QLatin1String("Scheme"), Qt::CaseInsensitive) == 0)
                        ComboBox2->addItem(x.attributes().value(QLatin1String("Name")).toString());
                }
            }
            ComboBox2->setCurrentIndex(ComboBox2->count() > 0 ? 0 : -1);
        });
    });
    page->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(page, &QWidget::customContextMenuRequested, this,
            [this, page](const QPoint& p) { popRootMenu->popup(page->mapToGlobal(p)); });
    return page;
}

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
    popOpenTagMenu = BuildTagMenu(true);
    popCloseTagMenu = BuildTagMenu(false);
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
    g->setRowStretch(9, 1);
    connect(a, &QPushButton::clicked, this, [this] { Guard([this] { DoAddRange(); }); });
    connect(b, &QPushButton::clicked, this, [this] { Guard([this] { DoAddKeyword(); }); });
    connect(c, &QPushButton::clicked, this, [this] { Guard([this] { DoAddSet(); }); });
    for (QCheckBox* ch : {chCaseRange, chEnabledRange, chFromEOL, chToEOL, chCloseOnWord, chCloseOnEOL, chCloseParent})
        connect(ch, &QCheckBox::toggled, this, [this] { Guard([this] { RangeChange(); FlushUpdate(); }); });
    for (QLineEdit* e : {edFrom, edTo, edDelimitersRange})
        connect(e, &QLineEdit::textChanged, this, [this] { Guard([this] { RangeChange(); }); });
    page->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(page, &QWidget::customContextMenuRequested, this,
            [this, page](const QPoint& p) { popRangeMenu->popup(page->mapToGlobal(p)); });
    return page;
}

QWidget* TfmDesigner::BuildKeywordsPage()
{
    auto* page = new QWidget;
    auto* h = new QHBoxLayout(page);
    Memo = new QPlainTextEdit;
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    h->addWidget(Memo, 1);
    auto* side = new QVBoxLayout;
    chEnabledKeyList = new QCheckBox(QStringLiteral("Актив."));
    side->addWidget(chEnabledKeyList);
    auto tool = [&](const char* text, const char* hint) {
        auto* b = new QToolButton;
        b->setText(QString::fromUtf8(text));
        b->setToolTip(QString::fromUtf8(hint));
        b->setAutoRaise(true);
        side->addWidget(b);
        return b;
    };
    btSort = tool("А↓", "Сортировка");
    btLowerCase = tool("аа", "В нижний регистр");
    btSpacesToEol = tool("¶", "Пробелы преобразовать в конец строки");
    side->addStretch();
    lbKeywordCount = new QLabel(QStringLiteral("Строк: 0"));
    side->addWidget(lbKeywordCount);
    h->addLayout(side);
    connect(Memo, &QPlainTextEdit::textChanged, this, [this] { Guard([this] { KeywordsChange(); }); });
    connect(chEnabledKeyList, &QCheckBox::toggled, this, [this] { Guard([this] { KeywordsChange(); FlushUpdate(); }); });
    connect(btSort, &QToolButton::clicked, this,
            [this] { Memo->setPlainText(SortKeywordLines(MemoLines(Memo->toPlainText())).join(QLatin1Char('\n'))); });
    connect(btLowerCase, &QToolButton::clicked, this, [this] { Memo->setPlainText(LowerCaseAscii(Memo->toPlainText())); });
    connect(btSpacesToEol, &QToolButton::clicked, this,
            [this] { Memo->setPlainText(SpacesToLineBreaks(Memo->toPlainText())); });
    page->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(page, &QWidget::customContextMenuRequested, this,
            [this, page](const QPoint& p) { popKeywordsMenu->popup(page->mapToGlobal(p)); });
    return page;
}

QWidget* TfmDesigner::BuildSetPage()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    chEnabledSet = new QCheckBox(QStringLiteral("Активность"));
    v->addWidget(chEnabledSet);
    v->addWidget(new QLabel(QStringLiteral("Набор симв.")));
    edSymbSet = new QLineEdit;
    v->addWidget(edSymbSet);
    auto* any = new QCheckBox(QStringLiteral("Любое начало"));
    any->setEnabled(false);
    v->addWidget(any);
    v->addStretch();
    connect(chEnabledSet, &QCheckBox::toggled, this, [this] { Guard([this] { SetChange(); FlushUpdate(); }); });
    connect(edSymbSet, &QLineEdit::textChanged, this, [this] { Guard([this] { SetChange(); }); });
    page->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(page, &QWidget::customContextMenuRequested, this,
            [this, page](const QPoint& p) { popSetMenu->popup(page->mapToGlobal(p)); });
    return page;
}

QWidget* TfmDesigner::BuildAttributePanel()
{
    auto* panel = new QWidget;
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(4, 2, 4, 2);
    auto* lbStyle = new QLabel(QStringLiteral("Выбор стиля:"));
    lbStyle->setEnabled(false);
    v->addWidget(lbStyle);
    cbStyle = new QComboBox;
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
    auto swatchRow = [&](QCheckBox* ch, TColorSwatch*& sw, QLabel*& arrow, int target) {
        auto* h = new QHBoxLayout;
        h->addWidget(ch, 1);
        sw = new TColorSwatch(panel);
        arrow = new QLabel(QStringLiteral("▼"));
        arrow->setFixedSize(10, 18);
        arrow->setFrameStyle(QFrame::NoFrame);
        arrow->installEventFilter(this);
        h->addWidget(sw);
        h->addWidget(arrow);
        h->setSpacing(0);
        v->addLayout(h);
        sw->Released = [this, sw, target](QMouseEvent* e) {
            ColorTarget = target;
            if (e->button() == Qt::LeftButton) {
                Guard([&] { SetPanelColor(sw); });
                return;
            }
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
    connect(cbStyle, &QComboBox::activated, this, [this] { Guard([this] { AttributesChanged(); }); });
    // Check boxes of the pages and the panel: a right press toggles them,
    // and they show no context menu (X11 opens one on the press).
    for (QCheckBox* c : findChildren<QCheckBox*>())
        c->setContextMenuPolicy(Qt::PreventContextMenu);
    for (QCheckBox* c : panel->findChildren<QCheckBox*>())
        c->installEventFilter(this);
    for (QWidget* page : {tabRoot, tabRange, tabKeywords, tabSet})
        for (QCheckBox* c : page->findChildren<QCheckBox*>()) {
            c->setContextMenuPolicy(Qt::PreventContextMenu);
            c->installEventFilter(this);
        }
    // The edit menus of the text fields.
    for (QWidget* e : std::initializer_list<QWidget*>{edDelimitersRoot, edDelimitersRange, edFrom, edTo, edSymbSet, Memo}) {
        e->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(e, &QWidget::customContextMenuRequested, this,
                [this, e](const QPoint& p) { PopupEditMenu(e, e->mapToGlobal(p)); });
    }
    return panel;
}

void TfmDesigner::BuildRuleMenus()
{
    auto item = [this](QMenu* m, const char* text, const char* shortcut, std::function<void()> f) {
        QAction* a = m->addAction(MenuText(text, shortcut));
        connect(a, &QAction::triggered, this, [this, f = std::move(f)] { Guard(f); });
        return a;
    };
    popRootMenu = new QMenu(this);
    item(popRootMenu, "Вырезать корневой диапазон", "Ctrl+X", [this] { rootCutClick(); });
    item(popRootMenu, "Копировать корневой диапазон", "Ctrl+C", [this] { rootCopyClick(); });
    item(popRootMenu, "Вставить внутри корня", "Ctrl+V", [this] { rootPasteInsideClick(); });
    item(popRootMenu, "Вставить и заменить корень", nullptr, [this] { rootPasteAndReplaceClick(); });
    popRootMenu->addSeparator();
    item(popRootMenu, "Загрузить корень из файла...", nullptr, [this] { rootLoadFromFileClick(); });
    item(popRootMenu, "Сохранить подсветку в файл...", nullptr, [this] { rootSaveToFileClick(); });
    popRootMenu->addSeparator();
    item(popRootMenu, "Добавить диапазон к корню", nullptr, [this] { DoAddRangeToRoot(); });
    item(popRootMenu, "Добавить ключевые слова к корню", nullptr, [this] { DoAddKeywordToRoot(); });
    item(popRootMenu, "Добавить набор к корню", nullptr, [this] { DoAddSetToRoot(); });
    popRootMenu->addSeparator();
    item(popRootMenu, "Переименовать корневой дапазон", "F2", [this] { DoRenameNode(); });
    item(popRootMenu, "Удалить все правила", "Del", [this] { DoDeleteNode(); });
    popRootMenu->addSeparator();
    item(popRootMenu, "Информация о подсветке...", "Ctrl+F1", [this] { rootInfoClick(); });

    popRangeMenu = new QMenu(this);
    item(popRangeMenu, "Вверх на один уровень", nullptr, [this] { lbPropBackClick(); });
    popRangeMenu->addSeparator();
    item(popRangeMenu, "Вырезать диапазон", "Ctrl+X", [this] { rangeCutClick(); });
    item(popRangeMenu, "Копировать диапазон", "Ctrl+C", [this] { rangeCopyClick(); });
    item(popRangeMenu, "Вставить внутри диапазона", "Ctrl+V", [this] { rangePasteInsideClick(); });
    item(popRangeMenu, "Выставить и заменить", nullptr, [this] { rangePasteAndReplaceClick(); });
    item(popRangeMenu, "Вставить следующим за", nullptr, [this] { rangePasteNextToClick(); });
    popRangeMenu->addSeparator();
    item(popRangeMenu, "Загрузить из файла...", nullptr, [this] { rangeLoadFromFileClick(); });
    item(popRangeMenu, "Сохранить диапазон в файл...", nullptr, [this] { rangeSaveToFileClick(); });
    popRangeMenu->addSeparator();
    item(popRangeMenu, "Добавить диапазон", nullptr, [this] { DoAddRange(); });
    item(popRangeMenu, "Добавить ключевые слова", nullptr, [this] { DoAddKeyword(); });
    item(popRangeMenu, "Добавить набор", nullptr, [this] { DoAddSet(); });
    popRangeMenu->addSeparator();
    item(popRangeMenu, "Переименовать диапазон", "F2", [this] { DoRenameNode(); });
    item(popRangeMenu, "Удалить диапазон", "Del", [this] { DoDeleteNode(); });

    auto listMenu = [&](const char* cut, const char* copy, const char* save, const char* rename, const char* del) {
        QMenu* m = new QMenu(this);
        item(m, "Вверх на один уровень", nullptr, [this] { lbPropBackClick(); });
        m->addSeparator();
        item(m, cut, "Ctrl+X", [this] { rangeCutClick(); });
        item(m, copy, "Ctrl+C", [this] { rangeCopyClick(); });
        item(m, "Вставить следующим за", "Ctrl+V", [this] { rangePasteNextToClick(); });
        // Left without an action by the design; the range menu's
        // paste-and-replace fits it.
        item(m, "Вставить и заменить", nullptr, [this] { rangePasteAndReplaceClick(); });
        m->addSeparator();
        item(m, "Загрузить из файла...", nullptr, [this] { rangeLoadFromFileClick(); });
        item(m, save, nullptr, [this] { rangeSaveToFileClick(); });
        m->addSeparator();
        item(m, rename, "F2", [this] { DoRenameNode(); });
        item(m, del, "Del", [this] { DoDeleteNode(); });
        return m;
    };
    popKeywordsMenu = listMenu("Вырезать ключевые слова", "Копировать ключевые слова", "Сохранить ключевые слова в файл...",
                               "Переименовать ключевые слова", "Удалить ключевые слова");
    popSetMenu = listMenu("Вырезать набор", "Копировать  набор", "Сохранить набор в файл...", "Переименовать набор",
                          "Удалить набор");
    RuleMenu = popRootMenu;
}

// Lays a menu's items out in two columns, the second from item `split`
// on, with a bar between them. The items stay the menu's actions (hidden;
// each button triggers its action), so they keep their handlers.
static void ColumnsWithBar(QMenu* menu, int split)
{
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
        QObject::connect(b, &QToolButton::clicked, menu, [menu, a] {
            menu->close();
            a->trigger();
        });
        column->addWidget(b);
        a->setVisible(false);
    }
    for (int i = items.size() - split; i < split; ++i)
        column->addStretch(); // the shorter second column keeps its rows up top
    auto* wa = new QWidgetAction(menu);
    wa->setDefaultWidget(panel);
    menu->addAction(wa);
}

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
        const TColor v = StringToColor(QString::fromLatin1(name)).value_or(clDefault);
        QAction* a = popColorSys->addAction(SwatchIcon(v), QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, v] { Guard([&] { SetSwatchColor(ColorTarget, v); }); });
    }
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
        b->setObjectName(QStringLiteral("color40_%1").arg(i));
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

void TfmDesigner::SetModified(bool flag)
{
    design_.SetModified(flag);
    btApply->setEnabled(flag);
}

int TfmDesigner::AppliedTag() const { return appliedTag_; }

TDesignNode* TfmDesigner::SelectedNode() const { return nodeOf_.value(Tree->currentItem()); }

void TfmDesigner::SelectNode(TDesignNode* node)
{
    if (QTreeWidgetItem* it = itemOf_.value(node))
        Tree->setCurrentItem(it);
}

void TfmDesigner::SyncTree(TDesignNode* select)
{
    // The view mirrors the design's node tree; nodes that were open stay
    // open.
    QSet<TDesignNode*> expanded;
    for (auto it = itemOf_.cbegin(); it != itemOf_.cend(); ++it)
        if (it.value()->isExpanded())
            expanded.insert(it.key());
    TDesignNode* current = select ? select : SelectedNode();
    const bool wasUpdating = design_.Updating;
    design_.Updating = true;
    const QSignalBlocker block(Tree);
    Tree->clear();
    nodeOf_.clear();
    itemOf_.clear();
    std::function<void(TDesignNode*, QTreeWidgetItem*)> add = [&](TDesignNode* n, QTreeWidgetItem* parentItem) {
        auto* item = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(Tree);
        item->setText(0, n->Rule ? n->Rule->Name : QString());
        item->setData(0, Qt::UserRole, n->Image);
        static const char* const icons[] = {"folder-root", "folder", "format-list-unordered", "code-context"};
        item->setIcon(0, QIcon::fromTheme(QString::fromLatin1(icons[std::clamp(n->Image, 0, 3)])));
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
    QTreeWidgetItem* sel = itemOf_.value(current);
    if (!sel && Tree->topLevelItemCount() > 0)
        sel = Tree->topLevelItem(0);
    if (sel) {
        for (QTreeWidgetItem* p = sel->parent(); p; p = p->parent())
            p->setExpanded(true);
        Tree->setCurrentItem(sel);
    }
    if (Tree->topLevelItemCount() > 0)
        Tree->topLevelItem(0)->setExpanded(true);
    TreeChange(SelectedNode());
}

void TfmDesigner::TotalUpdate()
{
    updateTimer_.stop();
    design_.TotalUpdate();
}

void TfmDesigner::ScheduleUpdate() { updateTimer_.start(); }

void TfmDesigner::FlushUpdate()
{
    if (updateTimer_.isActive())
        TotalUpdate();
}

void TfmDesigner::ShowSample()
{
    SampleMemo->setText(syn_->GetSampleSource());
}

// ---- opening ---------------------------------------------------------------

void TfmDesigner::FormShow()
{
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

void TfmDesigner::LoadChosenScheme()
{
    const int i = icbFiles->currentIndex();
    if (i < 0 || i >= choices_.size())
        return;
    updateTimer_.stop();
    design_.LangExt = QLatin1Char('.') + choices_[i].Name;
    QString error;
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
    FlushUpdate();
    design_.Updating = true;
    const int type = design_.GetNodeType(node);
    switch (type) {
    case ntRange: {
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
        SetControlAttributes(node, true);
        PageControl->setCurrentWidget(tabRange);
        RuleMenu = popRangeMenu;
        break;
    }
    case ntRoot: {
        const TRootPage p = RootPageOf(*TSchemeDesign::RangeOf(node));
        chEnabledRoot->setChecked(p.Enabled);
        SetControlAttributes(node, true);
        chCaseRoot->setChecked(p.CaseSensitive);
        edStylesFile->setText(syn_->StylesFile);
        readStyles_ = syn_->StylesFile;
        edDelimitersRoot->setText(p.Delimiters);
        PageControl->setCurrentWidget(tabRoot);
        RuleMenu = popRootMenu;
        break;
    }
    case ntKeyList: {
        auto* k = static_cast<TSynKeyList*>(node->Rule);
        chEnabledKeyList->setChecked(k->Enabled);
        Memo->setPlainText(KeywordLinesOf(*k).join(QLatin1Char('\n')));
        SetControlAttributes(node, true);
        PageControl->setCurrentWidget(tabKeywords);
        RuleMenu = popKeywordsMenu;
        break;
    }
    case ntSet: {
        auto* s = static_cast<TSynSet*>(node->Rule);
        chEnabledSet->setChecked(s->Enabled);
        SetControlAttributes(node, true);
        edSymbSet->setText(SetSymbolsOf(*s));
        PageControl->setCurrentWidget(tabSet);
        RuleMenu = popSetMenu;
        break;
    }
    default: break;
    }
    design_.Updating = false;
}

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

void TfmDesigner::DoAddRangeToRoot() { AfterAdding(design_.AddingRange(design_.RootNode())); }
void TfmDesigner::DoAddKeywordToRoot() { AfterAdding(design_.AddingKeyWord(design_.RootNode())); }
void TfmDesigner::DoAddSetToRoot() { AfterAdding(design_.AddingSet(design_.RootNode())); }
void TfmDesigner::DoAddRange() { AfterAdding(design_.AddingRange(SelectedNode())); }
void TfmDesigner::DoAddKeyword() { AfterAdding(design_.AddingKeyWord(SelectedNode())); }
void TfmDesigner::DoAddSet() { AfterAdding(design_.AddingSet(SelectedNode())); }

void TfmDesigner::DoDeleteNode()
{
    const bool confirm = ConfirmDelete;
    ConfirmDelete = true;
    TDesignNode* node = SelectedNode();
    if (Tree->Editing() || !node || !node->Rule)
        return;
    if (confirm
        && ShowMessage(MsgKind::Confirmation,
                       FormatText(QStringLiteral("Вы уверены, что хотите удалить: \"%s\"?"), {node->Rule->Name}),
                       MsgButtons::YesNoCancel, this)
               != MsgAnswer::Yes)
        return;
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
    TDesignNode* n = SelectedNode();
    if (n && n->Parent)
        SelectNode(n->Parent);
}

// ---- pages -------------------------------------------------------------------

void TfmDesigner::ReadStylesFile(const QString& name)
{
    readStyles_ = name;
    syn_->StylesFile = name;
    // A bare name is looked for in the schemes folder; a path elsewhere
    // counts as missing. The old list stays alive for the rules that took
    // its styles.
    QString path;
    const QString canonDir = QFileInfo(schemesDir_).canonicalFilePath();
    const QFileInfo fi(name.contains(QLatin1Char('/')) ? name : QDir(schemesDir_).filePath(name));
    if (!name.isEmpty() && fi.isFile() && !canonDir.isEmpty()
        && fi.canonicalFilePath().startsWith(canonDir + QLatin1Char('/')))
        path = fi.canonicalFilePath();
    stylesProblem_.clear();
    if (path.isEmpty()) {
        syn_->Styles.reset();
        if (!name.isEmpty() && fi.isFile())
            stylesProblem_ = FormatText(
                QStringLiteral("Файл стилей \"%s\" не прочитан: схема берет файл стилей только из папки схем "
                               "\"%s\". Скопируйте файл туда и выберите его там."),
                {name, QDir::toNativeSeparators(schemesDir_)});
        return;
    }
    auto styles = std::make_shared<TSynUniStyles>();
    styles->FileName = path;
    try {
        styles->Load();
        syn_->Styles = styles;
        design_.ApplyStyles();
    } catch (const ESynUniError& e) {
        syn_->Styles.reset();
        stylesProblem_ = e.message();
    }
}

void TfmDesigner::RootChange()
{
    if (design_.Updating)
        return;
    if (edStylesFile->text() != readStyles_)
        ReadStylesFile(edStylesFile->text());
    TRootPage p;
    p.CaseSensitive = chCaseRoot->isChecked();
    p.Enabled = chEnabledRoot->isChecked();
    // Never trimmed: white space may be a delimiter.
    p.Delimiters = edDelimitersRoot->text();
    if (design_.RootChange(SelectedNode(), p))
        btApply->setEnabled(true);
}

void TfmDesigner::RangeChange()
{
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
        termItem = 0;
        for (int i = 5; i <= 8; ++i)
            if (a[i]->isChecked())
                termItem = i;
    };
    readTag(popOpenTagMenu, p.OpenStartLine, p.OpenTermItem);
    readTag(popCloseTagMenu, p.CloseStartLine, p.CloseTermItem);
    QString error;
    if (design_.RangeChange(SelectedNode(), p, &error))
        btApply->setEnabled(true);
    if (error.isEmpty())
        return;
    // Refused: the fields go back to the range as it stands, so what the
    // page shows is what Apply writes.
    const TRangePage now = RangePageOf(*TSchemeDesign::RangeOf(SelectedNode()));
    design_.Updating = true;
    for (auto [edit, text] : {std::pair{edFrom, now.From}, std::pair{edTo, now.To}}) {
        if (edit->text() == text)
            continue;
        const QString typed = edit->text();
        int same = 0;
        while (same < typed.size() && same < text.size() && typed[same] == text[same])
            ++same;
        edit->setText(text);
        edit->setCursorPosition(same);
    }
    chFromEOL->setChecked(now.FromEol);
    chToEOL->setChecked(now.ToEol);
    design_.Updating = false;
    ShowMessage(MsgKind::Error, error, MsgButtons::Ok, this);
}

void TfmDesigner::RevertMemo()
{
    // Only the span that differs is put back, joined to the edit that was
    // refused: undo and redo then step over the pair as one edit that
    // changed nothing, and never bring the refused words back.
    const QString now = Memo->toPlainText();
    const QString& was = memoAccepted_;
    qsizetype head = 0;
    while (head < now.size() && head < was.size() && now[head] == was[head])
        ++head;
    qsizetype tail = 0;
    while (tail < now.size() - head && tail < was.size() - head
           && now[now.size() - 1 - tail] == was[was.size() - 1 - tail])
        ++tail;
    const QString put = was.mid(head, was.size() - head - tail);
    design_.Updating = true;
    QTextCursor c(Memo->document());
    c.joinPreviousEditBlock();
    c.setPosition(int(head));
    c.setPosition(int(now.size() - tail), QTextCursor::KeepAnchor);
    c.insertText(put);
    c.endEditBlock();
    design_.Updating = false;
    QTextCursor caret = Memo->textCursor();
    caret.setPosition(int(head + put.size()));
    Memo->setTextCursor(caret);
}

void TfmDesigner::KeywordsChange()
{
    const QString text = Memo->toPlainText();
    lbKeywordCount->setText(QStringLiteral("Строк: %1").arg(LineCount(text)));
    if (design_.Updating) {
        memoAccepted_ = text; // filled from a list, or put back
        return;
    }
    QString error;
    if (design_.KeywordsChange(SelectedNode(), chEnabledKeyList->isChecked(), MemoLines(text), &error)) {
        btApply->setEnabled(true);
        memoAccepted_ = text;
    }
    if (error.isEmpty())
        return;
    // Refused: the list keeps its words and the memo shows them again, so
    // what the user sees is what Apply writes.
    RevertMemo();
    ShowMessage(MsgKind::Error, error, MsgButtons::Ok, this);
}

void TfmDesigner::SetChange()
{
    if (design_.SetChange(SelectedNode(), chEnabledSet->isChecked(), edSymbSet->text()))
        btApply->setEnabled(true);
}

// ---- attribute panel -----------------------------------------------------------

void TfmDesigner::SetControlAttributes(TDesignNode* node, bool keepUpdating)
{
    design_.Updating = true;
    const TAttrPanel p = design_.AttrPanelOf(node);
    chForeground->setEnabled(p.ParentSwitchesEnabled);
    chBackground->setEnabled(p.ParentSwitchesEnabled);
    int idx = cbStyle->count() - 2; // the empty item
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
    btApply->setEnabled(design_.Modified());
    FlushUpdate(); // a click, not typing: the sample follows at once
    if (!written)
        return;
    // Show what was written (the switches may have changed, or a style).
    SetControlAttributes(node, false);
}

void TfmDesigner::SetSwatchColor(int which, TColor color)
{
    if (which == 1)
        pForeColor->SetValue(color);
    else if (which == 2)
        pBackColor->SetValue(color);
    AttributesChanged();
}

QMenu* TfmDesigner::ColorMenuFor(QObject* source, Qt::MouseButton button, Qt::MouseButtons held,
                                 Qt::KeyboardModifiers mods)
{
    const bool arrow = source == pForeColorArrow || source == pBackColorArrow;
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
    QList<TColor> custom{swatch->Value};
    for (const char* hex : kCustomColors)
        custom << TColor(QByteArray(hex).toUInt(nullptr, 16));
    std::optional<TColor> chosen;
    if (ColorDialogHook()) {
        chosen = ColorDialogHook()(swatch->Value, custom);
    } else {
        for (int i = 0; i < custom.size() && i < QColorDialog::customCount(); ++i)
            QColorDialog::setCustomColor(i, ColorToQColor(custom[i]));
        QColorDialog dlg(ColorToQColor(swatch->Value), this);
        if (dlg.exec() == QDialog::Accepted)
            chosen = QColorToColor(dlg.selectedColor());
    }
    if (chosen)
        SetSwatchColor(swatch == pForeColor ? 1 : 2, *chosen);
}

// ---- clipboard and files -----------------------------------------------------

QByteArray TfmDesigner::ClipboardBytes() const { return ClipboardTextToBytes(QApplication::clipboard()->text()); }

void TfmDesigner::PutOnClipboard(const QByteArray& bytes)
{
    QApplication::clipboard()->setText(BytesToClipboardText(bytes));
}

QString TfmDesigner::AskFile(const QStringList& filters, bool save)
{
    if (FileDialogHook())
        return FileDialogHook()(this, filters, save);
    QFileDialog dlg(this);
    KeepFileDialogFromReadingFiles(dlg);
    dlg.setNameFilters(filters);
    dlg.setOption(QFileDialog::HideNameFilterDetails, true);
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save)
        dlg.setDefaultSuffix(QStringLiteral("hlr"));
    dlg.setDirectory(schemesDir_);
    return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty() ? dlg.selectedFiles().first() : QString();
}

void TfmDesigner::rootCopyClick()
{
    FlushUpdate();
    PutOnClipboard(syn_->SaveToBytes());
}

void TfmDesigner::rangeCopyClick()
{
    FlushUpdate();
    if (TDesignNode* n = SelectedNode(); n && n->Rule)
        PutOnClipboard(TSynUniSyn::GetRuleAsBytes(*n->Rule));
}

void TfmDesigner::rootCutClick()
{
    rootCopyClick();
    // The scheme was copied: what goes is the root's rules, whichever node
    // the menu was opened over.
    SelectNode(design_.RootNode());
    ConfirmDelete = false;
    DoDeleteNode();
}

void TfmDesigner::rangeCutClick()
{
    rangeCopyClick();
    ConfirmDelete = false;
    DoDeleteNode();
}

void TfmDesigner::rangePasteInsideClick()
{
    FlushUpdate();
    QString error;
    if (TDesignNode* n = design_.PasteInside(SelectedNode(), ClipboardBytes(), &error)) {
        SyncTree(n);
        SetModified(true);
    } else if (!error.isEmpty()) {
        ShowMessage(MsgKind::Error, error, MsgButtons::Ok, this);
    }
}

void TfmDesigner::rootPasteInsideClick()
{
    SelectNode(design_.RootNode());
    rangePasteInsideClick();
}

void TfmDesigner::rangePasteNextToClick()
{
    FlushUpdate();
    QString error;
    if (TDesignNode* n = design_.PasteNextTo(SelectedNode(), ClipboardBytes(), &error)) {
        SyncTree(n);
        SetModified(true);
    } else if (!error.isEmpty()) {
        ShowMessage(MsgKind::Error, error, MsgButtons::Ok, this);
    }
}

void TfmDesigner::rootPasteAndReplaceClick()
{
    FlushUpdate();
    QString error;
    if (design_.PasteAndReplaceRoot(ClipboardBytes(), &error)) {
        SyncTree(design_.RootNode());
        ShowSample();
        SetModified(true);
    } else if (!error.isEmpty()) {
        ShowMessage(MsgKind::Error, error, MsgButtons::Ok, this);
    }
}

bool TfmDesigner::ConfirmRuleReplace()
{
    return ShowMessage(MsgKind::Confirmation, QStringLiteral("Удалить текущее правило?"), MsgButtons::OkCancel, this)
        == MsgAnswer::Ok;
}

void TfmDesigner::rangePasteAndReplaceClick()
{
    FlushUpdate();
    TDesignNode* n = SelectedNode();
    if (!n || !n->Rule)
        return;
    if (n == design_.RootNode()) {
        rootPasteAndReplaceClick();
        return;
    }
    const QByteArray text = ClipboardBytes();
    if (PasteKindOf(text) == TPasteKind::None || !ConfirmRuleReplace())
        return;
    QString error;
    if (design_.ReplaceRule(n, text, &error)) {
        SyncTree(n);
        SetModified(true);
    } else if (!error.isEmpty()) {
        ShowMessage(MsgKind::Error, error, MsgButtons::Ok, this);
    }
}

namespace {
// The filter of the designer's open dialog, for schemes and rules alike.
const QString kOpenFilter = QStringLiteral(
    "All supported files (*.hlr, *.hgl, *.stx, *.txt)|*.hlr;*.hgl;*.stx; *.txt|UniHighlighter Rules (*.hlr)|*.hlr|"
    "UniHighlighter Old Format (*.hgl)|*.hgl|EditPlus syntax file (*.stx)|*.stx|UltraEdit syntax file (*.txt)|*.txt|"
    "All Files (*.*)|*.*");
} // namespace

void TfmDesigner::rootSaveToFileClick()
{
    FlushUpdate();
    const QString path = AskFile(QtNameFilters(QStringLiteral("UniHighlighter Rules (*.hlr)|*.hlr|All Files (*.*)|*.*")), true);
    if (!path.isEmpty()) {
        TWaitCursor wait;
        design_.SaveToFile(path);
    }
}

void TfmDesigner::rangeSaveToFileClick()
{
    FlushUpdate();
    TDesignNode* n = SelectedNode();
    if (!n || !n->Rule)
        return;
    const QString path = AskFile(QtNameFilters(QStringLiteral("UniHighlighter Rules (*.hlr)|*.hlr|All Files (*.*)|*.*")), true);
    if (!path.isEmpty()) {
        TWaitCursor wait;
        design_.SaveToFile(path, n->Rule);
    }
}

void TfmDesigner::rootLoadFromFileClick()
{
    FlushUpdate();
    const QString path = AskFile(QtNameFilters(kOpenFilter), false);
    if (path.isEmpty())
        return;
    const QStringList notes = design_.LoadSchemeFromFile(path); // throws, with the scheme as it was
    readStyles_ = syn_->StylesFile;
    SyncTree(design_.RootNode());
    ShowSample();
    SetModified(true);
    if (!notes.isEmpty())
        ShowMessage(MsgKind::Warning, notes.join(QStringLiteral("\n\n")), MsgButtons::Ok, this);
}

void TfmDesigner::rangeLoadFromFileClick()
{
    FlushUpdate();
    TDesignNode* n = SelectedNode();
    if (!n || !n->Rule)
        return;
    // The open dialog of the scheme loads, with the same filter.
    const QString path = AskFile(QtNameFilters(kOpenFilter), false);
    if (path.isEmpty() || !ConfirmRuleReplace())
        return;
    design_.LoadRuleFromFile(n, path); // throws, with the rule as it was
    SyncTree(n);
    SetModified(true);
}

void TfmDesigner::rootInfoClick()
{
    ShowMessage(QStringLiteral("О подсветке..."), MsgKind::Information, SchemeInfoText(syn_->Info), MsgButtons::Ok, this);
}

// ---- apply, OK, cancel, closing ---------------------------------------------

bool TfmDesigner::WriteScheme()
{
    if (design_.NeedsFileName()) {
        // No scheme was chosen (an empty schemes folder): the work is not
        // dropped, the user names the file it goes to.
        const QString path = AskFile(QtNameFilters(QStringLiteral("UniHighlighter Rules (*.hlr)|*.hlr|All Files (*.*)|*.*")), true);
        if (path.isEmpty())
            return false;
        const QString name = QFileInfo(path).fileName();
        design_.SchemeFile = path;
        design_.LangExt = QLatin1Char('.') + name.left(name.indexOf(QLatin1Char('.'))).toUpper();
    }
    QString error;
    {
        TWaitCursor wait;
        design_.WriteSchemeFile(&error);
    }
    if (!error.isEmpty()) {
        ShowMessage(MsgKind::Error, error, MsgButtons::Ok, this);
        return false;
    }
    const int i = icbFiles->currentIndex();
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

bool TfmDesigner::ApplyChanges()
{
    FlushUpdate();
    // What was not written stays to be applied, so closing still asks.
    if (!WriteScheme())
        return false;
    SetModified(false);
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
    QDialog::done(result);
}

void TfmDesigner::btCancelClick()
{
    CloseConfirmed = true;
    QDialog::done(QDialog::Rejected);
}

bool TfmDesigner::CloseQuery()
{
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

void TfmDesigner::lbSampMinClick()
{
    const int total = SplitterBottom->height() - SplitterBottom->handleWidth();
    if (TopTag != -1) {
        SplitterBottom->setSizes({TopTag, std::max(CaptionHeight(), total - TopTag)});
        TopTag = -1;
        lbSampMin->setText(QStringLiteral("▁"));
    } else {
        TopTag = pTop->height();
        SplitterBottom->setSizes({std::max(0, total - CaptionHeight()), CaptionHeight()});
        lbSampMin->setText(QStringLiteral("❐"));
        if (!pTop->isVisible())
            lbSampMaxClick();
    }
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
        if (TopTag != -1)
            lbSampMinClick();
    } else {
        pTop->show();
        const int total = SplitterBottom->height() - SplitterBottom->handleWidth();
        SplitterBottom->setSizes({maxRestore_, std::max(CaptionHeight(), total - maxRestore_)});
        lbSampMax->setText(QStringLiteral("□"));
    }
}

// ---- menus of the text fields ---------------------------------------------------

void TfmDesigner::BuildEditMenus()
{
    // The edit menu of the edit boxes and the keyword memo.
    popStandard = new QMenu(this);
    auto item = [](QMenu* m, const char* text, const char* shortcut) { return m->addAction(MenuText(text, shortcut)); };
    QAction* undo = item(popStandard, "Отменить", "Ctrl+Z");
    popStandard->addSeparator();
    QAction* cut = item(popStandard, "Вырезать", "Ctrl+X");
    QAction* copy = item(popStandard, "Копировать", "Ctrl+C");
    QAction* paste = item(popStandard, "Вставить", "Ctrl+V");
    QAction* del = item(popStandard, "Удалить", "Del");
    popStandard->addSeparator();
    QAction* all = item(popStandard, "Выделить все", "Ctrl+A");
    connect(popStandard, &QMenu::aboutToShow, this, [this] { SetPopupMenuEnables(); });
    auto on = [this](QAction* a, std::function<void(QLineEdit*, QPlainTextEdit*)> f) {
        connect(a, &QAction::triggered, this, [this, f = std::move(f)] {
            auto* line = qobject_cast<QLineEdit*>(editTarget_.data());
            auto* memo = qobject_cast<QPlainTextEdit*>(editTarget_.data());
            if (line || memo)
                Guard([&] { f(line, memo); });
        });
    };
    on(undo, [](QLineEdit* l, QPlainTextEdit* m) { l ? l->undo() : m->undo(); });
    on(cut, [](QLineEdit* l, QPlainTextEdit* m) { l ? l->cut() : m->cut(); });
    on(copy, [](QLineEdit* l, QPlainTextEdit* m) { l ? l->copy() : m->copy(); });
    on(paste, [](QLineEdit* l, QPlainTextEdit* m) { l ? l->paste() : m->paste(); });
    on(all, [](QLineEdit* l, QPlainTextEdit* m) { l ? l->selectAll() : m->selectAll(); });
    on(del, [](QLineEdit* l, QPlainTextEdit* m) {
        // With nothing selected, the one character after the caret goes.
        if (l) {
            if (!l->hasSelectedText())
                l->cursorForward(true, 1);
            l->del();
        } else {
            QTextCursor c = m->textCursor();
            if (!c.hasSelection())
                c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
            c.removeSelectedText();
        }
    });

    // The sample editor's menu.
    popSampleMemoMenu = new QMenu(this);
    QAction* add = popSampleMemoMenu->addAction(QStringLiteral("Add to Keywords"));
    popSampleMemoMenu->addSeparator();
    QAction* sUndo = item(popSampleMemoMenu, "&Undo", "Ctrl+Z");
    popSampleMemoMenu->addSeparator();
    QAction* sCut = item(popSampleMemoMenu, "Cu&t", "Ctrl+X");
    QAction* sCopy = item(popSampleMemoMenu, "&Copy", "Ctrl+C");
    QAction* sPaste = item(popSampleMemoMenu, "&Paste", "Ctrl+V");
    QAction* sDel = popSampleMemoMenu->addAction(QStringLiteral("&Delete"));
    popSampleMemoMenu->addSeparator();
    item(popSampleMemoMenu, "Select &All", "Ctrl+A");
    connect(popSampleMemoMenu, &QMenu::aboutToShow, this, [this] { SetPopupMenuEnables2(); });
    connect(add, &QAction::triggered, this, [this] {
        Guard([this] {
            if (PageControl->currentWidget() != tabKeywords)
                return;
            QString t = Memo->toPlainText();
            if (!t.isEmpty() && !t.endsWith(QLatin1Char('\n')))
                t += QLatin1Char('\n');
            Memo->setPlainText(t + SampleMemo->SelText());
            TotalUpdate();
        });
    });
    connect(sUndo, &QAction::triggered, this, [this] { SampleMemo->undo(); });
    connect(sCut, &QAction::triggered, this, [this] { SampleMemo->cut(); });
    connect(sCopy, &QAction::triggered, this, [this] { SampleMemo->copy(); });
    connect(sPaste, &QAction::triggered, this, [this] { SampleMemo->paste(); });
    connect(sDel, &QAction::triggered, this, [this] { SampleMemo->removeSelectedText(); });
    connect(popSampleMemoMenu->actions().last(), &QAction::triggered, this, [this] { SampleMemo->selectAll(); });
}

void TfmDesigner::SetPopupMenuEnables()
{
    auto* line = qobject_cast<QLineEdit*>(editTarget_.data());
    auto* memo = qobject_cast<QPlainTextEdit*>(editTarget_.data());
    const QList<QAction*> a = popStandard->actions();
    if (!line && !memo) {
        for (QAction* x : a)
            x->setEnabled(false);
        return;
    }
    const QString text = line ? line->text() : memo->toPlainText();
    // A memo's selection reads its line breaks as U+2029.
    const QString sel = line ? line->selectedText()
                             : memo->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    a[0]->setEnabled(line ? line->isUndoAvailable() : memo->document()->isUndoAvailable());
    a[2]->setEnabled(!sel.isEmpty());
    a[3]->setEnabled(!sel.isEmpty());
    a[4]->setEnabled(!QApplication::clipboard()->text().isEmpty());
    a[5]->setEnabled(!text.isEmpty());
    a[7]->setEnabled(text != sel);
}

void TfmDesigner::SetPopupMenuEnables2()
{
    const QList<QAction*> a = popSampleMemoMenu->actions();
    // "Add to Keywords" and its separator only on the keyword page.
    const bool keywords = PageControl->currentWidget() == tabKeywords;
    a[0]->setVisible(keywords);
    a[1]->setVisible(keywords);
    const bool hasSel = SampleMemo->hasSelectedText();
    a[0]->setEnabled(hasSel);
    a[2]->setEnabled(SampleMemo->isUndoAvailable());
    a[4]->setEnabled(hasSel);
    a[5]->setEnabled(hasSel);
    a[6]->setEnabled(!QApplication::clipboard()->text().isEmpty());
    a[7]->setEnabled(hasSel);
    a[9]->setEnabled(SampleMemo->text() != SampleMemo->SelText());
}

void TfmDesigner::PopupEditMenu(QWidget* edit, const QPoint& globalPos)
{
    editTarget_ = edit;
    popStandard->exec(globalPos);
}

void TfmDesigner::PopupSampleMenu(const QPoint& globalPos) { popSampleMemoMenu->exec(globalPos); }

// ---- events ------------------------------------------------------------------

bool TfmDesigner::eventFilter(QObject* watched, QEvent* event)
{
    if (!built_) // events of controls while the window is being built
        return QDialog::eventFilter(watched, event);
    const auto type = event->type();
    if (watched == Tree && type == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const bool ctrl = k->modifiers() & Qt::ControlModifier;
        if (k->key() == Qt::Key_Delete && !ctrl) {
            Guard([this] { DoDeleteNode(); });
            return true;
        }
        if (k->key() == Qt::Key_F2) {
            DoRenameNode();
            return true;
        }
        if (ctrl && (k->key() == Qt::Key_X || k->key() == Qt::Key_C || k->key() == Qt::Key_V)) {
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
                if (QMenu* menu = ColorMenuFor(label, m->button(), m->buttons(), m->modifiers())) {
                    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
                    menu->exec(QCursor::pos());
                    label->setFrameStyle(QFrame::NoFrame);
                }
                return true;
            }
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
            label->setStyleSheet(QString());
            return glyph;
        }
        return false;
    }
    if (watched->objectName() == QLatin1String("pBottomCapt") && type == QEvent::MouseButtonDblClick) {
        if (pTop->height() != 210 && pTop->isVisible()) {
            lbSampMin->setEnabled(true);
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
        const int code = active && active->SynUniSyn ? active->SynUniSyn->Tag : 0;
        // Documents may close while a box of the reload is up: reload over
        // guarded pointers.
        auto reload = [main] {
            QList<QPointer<TfmEditor>> docs;
            for (TfmEditor* e : main->DocWindows())
                docs << e;
            for (const auto& d : docs)
                if (d)
                    d->ReloadScheme();
        };
        TfmDesigner dlg(SchemesDir(), code, main);
        dlg.ReloadDocuments = reload;
        QTimer::singleShot(0, &dlg, [&dlg] { dlg.FormShow(); });
        if (dlg.exec() == QDialog::Accepted)
            reload();
    });
}

} // namespace zkl
