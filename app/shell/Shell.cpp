// The main window's frame: the MDI area, the document tab strip, the seven
// dock panels, the status bar and the commands of the frame itself.
#include "app/shell/Shell.h"
#include "app/mainwindow/ToolHooks.h"
#include "app/shell/StatusBar.h"

#include "app/shell/AutoHide.h"

#include "core/editor/SynEdit.h"
#include "app/install/Install.h"
#include "app/document/DocumentWindow.h"
#include "app/document/EditorServices.h"
#include "core/Routines.h"
#include "app/shell/Menus.h"
#include "app/mainwindow/MainWindow.h"
#include "assist/DescriptionPanel.h"

#include <algorithm>
#include <functional>
#include <QScopeGuard>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDockWidget>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace zkl {

namespace {

// Calls `refresh` once, after the event, when a lock key goes up anywhere
// in the program (a key event is seen again for each widget it passes).
class TLockKeyWatch : public QObject {
public:
    TLockKeyWatch(QObject* parent, std::function<void()> refresh) : QObject(parent), refresh_(std::move(refresh)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::KeyRelease && !pending_) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_CapsLock || key == Qt::Key_NumLock || key == Qt::Key_ScrollLock) {
                pending_ = true;
                QTimer::singleShot(0, this, [this] {
                    pending_ = false;
                    refresh_();
                });
            }
        }
        return QObject::eventFilter(watched, e);
    }

private:
    std::function<void()> refresh_;
    bool pending_ = false;
};

const char* const kTabMime = "application/x-zelkora-tab";
} // namespace

// ------------------------------------------------------------- rules

bool IsTabDoubleClick(int lastIndex, const QTime& lastTime, const QPoint& lastPos, int index, const QTime& now,
                      const QPoint& pos)
{
    const QString fmt = QStringLiteral("hh:mm:ss");
    return index == lastIndex && lastTime.toString(fmt) == now.toString(fmt) && pos == lastPos;
}

QString FastOpenPath(const QString& folder, const QString& file)
{
    if (file.isEmpty() || QFileInfo(file).isAbsolute())
        return file;
    return QDir(folder.isEmpty() ? QDir::currentPath() : folder).filePath(file);
}

// ------------------------------------------------------------- tab strip

TChildrenTabs::TChildrenTabs(QWidget* parent)
    : QTabBar(parent)
{
    setAcceptDrops(true);
}

void TChildrenTabs::Press(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    pressIndex_ = tabAt(p);
    pressPos_ = p;
    if (e->button() == Qt::LeftButton) {
        leftDown_ = pressIndex_ >= 0;
        if (onPress)
            onPress(pressIndex_, p);
    }
}

void TChildrenTabs::mousePressEvent(QMouseEvent* e)
{
    // The press selects its tab first, so a double click closes that one.
    QTabBar::mousePressEvent(e);
    Press(e);
}

void TChildrenTabs::mouseDoubleClickEvent(QMouseEvent* e)
{
    // The strip judges double clicks itself: the second press is a press.
    QTabBar::mousePressEvent(e);
    Press(e);
}

void TChildrenTabs::mouseMoveEvent(QMouseEvent* e)
{
    if (!leftDown_ || !(e->buttons() & Qt::LeftButton)) {
        QTabBar::mouseMoveEvent(e);
        return;
    }
    if ((e->position().toPoint() - pressPos_).manhattanLength() < QApplication::startDragDistance())
        return;
    leftDown_ = false;
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kTabMime), QByteArray::number(pressIndex_));
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction);
    frameIndex_ = -1;
    update();
}

void TChildrenTabs::mouseReleaseEvent(QMouseEvent* e)
{
    leftDown_ = false;
    QTabBar::mouseReleaseEvent(e);
    if (e->button() == Qt::RightButton) {
        // The tab where the button went down becomes selected.
        if (pressIndex_ >= 0)
            setCurrentIndex(pressIndex_);
        if (onRightRelease)
            onRightRelease(pressIndex_, e->globalPosition().toPoint());
    }
}

bool TChildrenTabs::OwnDrag(const QMimeData* data) const
{
    return data && data->hasFormat(QString::fromLatin1(kTabMime));
}

void TChildrenTabs::dragEnterEvent(QDragEnterEvent* e)
{
    if (OwnDrag(e->mimeData()) && e->source() == this)
        e->acceptProposedAction();
    else
        e->ignore();
}

void TChildrenTabs::dragMoveEvent(QDragMoveEvent* e)
{
    if (!OwnDrag(e->mimeData()) || e->source() != this) {
        e->ignore();
        return;
    }
    const int i = tabAt(e->position().toPoint());
    const int frame = (i >= 0 && i != currentIndex()) ? i : -1;
    if (frame != frameIndex_) {
        frameIndex_ = frame;
        update();
    }
    if (i >= 0)
        e->acceptProposedAction();
    else
        e->ignore();
}

void TChildrenTabs::dragLeaveEvent(QDragLeaveEvent* e)
{
    frameIndex_ = -1;
    update();
    QTabBar::dragLeaveEvent(e);
}

void TChildrenTabs::DropAt(int source, const QPoint& pos)
{
    frameIndex_ = -1;
    update();
    const int target = tabAt(pos);
    if (source < 0 || target < 0 || source >= count() || source == target)
        return;
    if (onSwap)
        onSwap(source, target);
}

void TChildrenTabs::dropEvent(QDropEvent* e)
{
    if (!OwnDrag(e->mimeData()) || e->source() != this) {
        e->ignore();
        return;
    }
    bool ok = false;
    const int source = e->mimeData()->data(QString::fromLatin1(kTabMime)).toInt(&ok);
    e->acceptProposedAction();
    DropAt(ok ? source : -1, e->position().toPoint());
}

void TChildrenTabs::paintEvent(QPaintEvent* e)
{
    QTabBar::paintEvent(e);
    if (frameIndex_ < 0 || frameIndex_ >= count())
        return;
    // Aqua on the left and top, blue on the right and bottom.
    const QRect r = tabRect(frameIndex_).adjusted(0, 0, -1, -1);
    QPainter p(this);
    p.setPen(QColor(0x00, 0xFF, 0xFF));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(QColor(0x00, 0x00, 0xFF));
    p.drawLine(r.topRight(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.bottomRight());
}

// ------------------------------------------------------------- building

void TfmZKLMain::BuildShell()
{
    mdiArea = new QMdiArea(this);
    mdiArea->setActivationOrder(QMdiArea::StackingOrder);
    // A double click on the free client area opens a new document.
    mdiArea->viewport()->installEventFilter(this);
    auto* central = new QWidget(this);
    auto* lay = new QVBoxLayout(central);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(mdiArea, 1);
    auto* tabs = new TChildrenTabs(central);
    tcChildrenTabs = tabs;
    tcChildrenTabs->setObjectName(QStringLiteral("tcChildrenTabs"));
    tcChildrenTabs->setShape(QTabBar::RoundedSouth);
    tcChildrenTabs->setFocusPolicy(Qt::NoFocus);
    tcChildrenTabs->setExpanding(false);
    tcChildrenTabs->setDocumentMode(true);
    tcChildrenTabs->setUsesScrollButtons(true);
    lay->addWidget(tcChildrenTabs);
    setCentralWidget(central);
    tabs->onPress = [this](int index, const QPoint& pos) { tcChildrenTabsMouseDown(index, pos, QTime::currentTime()); };
    tabs->onSwap = [this](int source, int target) { tcChildrenTabsSwap(source, target); };
    tabs->onRightRelease = [this](int, const QPoint& globalPos) { Menus.pmWindows->popup(globalPos); };

    BuildMainMenus(this, Menus);
    dxReadOnly = Command(QStringLiteral("dxReadOnly"));
    dxOverride = Command(QStringLiteral("dxOverride"));
    dxSpecSymbols = Command(QStringLiteral("dxSpecSymbols"));
    dxWordWrap = Command(QStringLiteral("dxWordWrap"));
    BuildDockPanels();
    BuildStatusBar();
    ConnectShellCommands();
    AttachReferenceUi();
    AttachToolHooks(this);

    connect(mdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sw) {
        if (auto* w = qobject_cast<TfmEditor*>(sw); w && !w->property("zklClosed").toBool()) {
            // The window's own menu must not take the menus' keys (Ctrl+W, Ctrl+F4).
            if (QMenu* sys = w->systemMenu())
                for (QAction* a : sys->actions())
                    a->setShortcut(QKeySequence());
            // Nor may the editor claim them (it claims every key it binds).
            w->seEditor->installEventFilter(this);
            // The editor's own menu is pmEditor, never QScintilla's English one.
            if (w->seEditor->contextMenuPolicy() == Qt::DefaultContextMenu) {
                w->seEditor->setContextMenuPolicy(Qt::CustomContextMenu);
                QPointer<TSynEdit> editor(w->seEditor);
                connect(w->seEditor, &QWidget::customContextMenuRequested, this, [this, editor](const QPoint& p) {
                    if (editor)
                        Menus.pmEditor->popup(editor->mapToGlobal(p));
                });
            }
            w->FormActivate();
        }
    });
    connect(tcChildrenTabs, &QTabBar::currentChanged, this, &TfmZKLMain::tcChildrenTabsChange);
    connect(lbFilesList, &QListWidget::itemClicked, this, [this] { lbFilesListClick(); });
    connect(lbFilesList, &QListWidget::itemDoubleClicked, this, [this] { lbFilesListClick(); });
    // lbFilesListMouseDown, right button: the entry under the mouse (none
    // beside the entries) is chosen, then the windows menu opens there.
    lbFilesList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lbFilesList, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        lbFilesList->setCurrentItem(lbFilesList->itemAt(p));
        lbFilesListClick();
        Menus.pmWindows->popup(lbFilesList->viewport()->mapToGlobal(p));
    });
    installEventFilter(this); // the application's hint goes to status panel 9
    setAcceptDrops(true);
}

QList<QDockWidget*> TfmZKLMain::DockPanels() const
{
    return {dpCodeExplorer, dpFilesManager, dpManuals, dpFilesList, dpFindInFiles, dpClipboards, dpDescriptionHint};
}

void TfmZKLMain::BuildDockPanels()
{
    auto dock = [this](const char* name, const QString& caption, const char* icon, QWidget* content) {
        auto* d = new QDockWidget(caption, this);
        d->setObjectName(QString::fromLatin1(name));
        d->setWindowIcon(QIcon::fromTheme(QString::fromLatin1(icon)));
        d->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                       | QDockWidget::DockWidgetFloatable);
        d->setWidget(content);
        return d;
    };
    auto placeholder = [this](const char* name) {
        auto* w = new QWidget(this);
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    tlCodeExplorer = new QTreeWidget(this);
    tlCodeExplorer->setHeaderHidden(true);
    tlManuals = new QTreeWidget(this);
    tlManuals->setHeaderHidden(true);
    lbFilesList = new QListWidget(this);
    DescriptionPanel = new TDescriptionPanel(this);
    dpCodeExplorer = dock("dpCodeExplorer", QStringLiteral("Исследование кода"), "code-class", tlCodeExplorer);
    dpFilesManager = dock("dpFilesManager", QStringLiteral("Проводник"), "system-file-manager",
                          placeholder("vtExplorer"));
    dpManuals = dock("dpManuals", QStringLiteral("Справочники"), "help-contents", tlManuals);
    dpFilesList = dock("dpFilesList", QStringLiteral("Активные окна"), "document-multiple", lbFilesList);
    dpFindInFiles = dock("dpFindInFiles", QStringLiteral("Поиск в файлах"), "edit-find", placeholder("lbFindInFiles"));
    dpClipboards = dock("dpClipboards", QStringLiteral("Буфер обмена"), "view-list-details",
                        placeholder("lbClipboards"));
    dpDescriptionHint = dock("dpDescriptionHint", QStringLiteral("Подсказка"), "help-hint", DescriptionPanel);

    // The designed arrangement: the code explorer above the explorer and the
    // references on the left; the window list, find in files and the
    // clipboard as tabs at the bottom with the hint panel on their right.
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    addDockWidget(Qt::LeftDockWidgetArea, dpCodeExplorer);
    addDockWidget(Qt::LeftDockWidgetArea, dpFilesManager);
    tabifyDockWidget(dpFilesManager, dpManuals);
    addDockWidget(Qt::BottomDockWidgetArea, dpFilesList);
    splitDockWidget(dpFilesList, dpDescriptionHint, Qt::Horizontal);
    tabifyDockWidget(dpFilesList, dpFindInFiles);
    tabifyDockWidget(dpFindInFiles, dpClipboards);
    resizeDocks({dpCodeExplorer}, {250}, Qt::Horizontal);
    resizeDocks({dpFilesList, dpDescriptionHint}, {487, 321}, Qt::Horizontal);
    resizeDocks({dpFilesList}, {134}, Qt::Vertical);
    dpFilesManager->raise();
    dpFilesList->raise();

    static const struct { const char* command; QDockWidget* TfmZKLMain::*panel; } views[] = {
        {"dxCodeExplorer", &TfmZKLMain::dpCodeExplorer}, {"dxFilesManager", &TfmZKLMain::dpFilesManager},
        {"dxManuals", &TfmZKLMain::dpManuals},           {"dxFilesList", &TfmZKLMain::dpFilesList},
        {"dxDPFindInFiles", &TfmZKLMain::dpFindInFiles}, {"dxUserClipboard", &TfmZKLMain::dpClipboards},
        {"dxDescriptionHint", &TfmZKLMain::dpDescriptionHint},
    };
    for (const auto& v : views) {
        QDockWidget* panel = this->*v.panel;
        QAction* a = SetCommand(QString::fromLatin1(v.command), [this, panel] { ShowDockPanel(panel, -1); });
        // Closed by its own button too: the item follows the panel.
        connect(panel->toggleViewAction(), &QAction::toggled, a, [a](bool open) { a->setChecked(open); });
    }
    // miViewPopup: each panel item pressed exactly when its panel is shown.
    connect(Menus.miView, &QMenu::aboutToShow, this, [this] {
        for (const auto& v : views)
            Command(QString::fromLatin1(v.command))->setChecked(!(this->*v.panel)->isHidden());
    });
}

void TfmZKLMain::BuildStatusBar()
{
    // Panels 0..9; panel 2 holds the progress bar.
    auto* sb = statusBar();
    sb->setObjectName(QStringLiteral("dxStatusBar"));
    static const int widths[] = {105, 0, 0, 160, 60, 60, 110, 100, 80, 400};
    for (int i = 0; i < 10; ++i) {
        auto* l = new QLabel(sb);
        l->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        l->setAlignment(i == 1 ? (Qt::AlignRight | Qt::AlignVCenter)
                               : i == 9 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
        if (widths[i])
            l->setMinimumWidth(widths[i]);
        if (i == 8) {
            QFont f = l->font();
            f.setBold(true);
            l->setFont(f);
        }
        if (i >= 3 && i <= 7) {
            l->installEventFilter(this);
            // A key changes these: fixed in size, wide enough for each text
            // they show, so a new text lays nothing out again (the caret's
            // panel grows with its numbers, see SetStatusPanel).
            const QStringList texts = i == 4   ? QStringList{QStringLiteral("Вставка"), QStringLiteral("Замена")}
                                      : i == 5 ? QStringList{QStringLiteral("Изменен")}
                                      : i == 6 ? QStringList{SelectionModeName(0), SelectionModeName(1),
                                                             SelectionModeName(2)}
                                      : i == 7 ? QStringList{QStringLiteral("Только чтение")}
                                               : QStringList{};
            l->ensurePolished(); // in the status bar's own font
            int width = widths[i];
            for (const QString& t : texts) {
                l->setText(t);
                width = qMax(width, l->sizeHint().width());
            }
            l->clear();
            l->setFixedSize(qMax(width, l->sizeHint().width()), l->sizeHint().height());
        }
        StatusPanels << l;
        if (i == 2) {
            pbStatus = new QProgressBar(sb);
            pbStatus->setRange(0, 100);
            pbStatus->setFixedWidth(150);
            pbStatus->setMaximumHeight(sb->fontMetrics().height() + 2);
            pbStatus->setTextVisible(false);
            pbStatus->hide();
            sb->addWidget(pbStatus);
            l->hide();
            continue;
        }
        if (i == 9)
            sb->addWidget(l, 1);
        else
            sb->addWidget(l);
    }
    StatusPanels[1]->hide();

    // Panel 0 follows the lock keys where the platform tells their state.
    // It is read when a lock key goes up in the program and when the
    // program becomes active (a lock key pressed elsewhere), never on a
    // timer: each reading waits for the X server, which may be busy drawing
    // what the last key changed.
    TLockStates locks;
    if (ReadLockStates(locks)) {
        StatusPanels[0]->setTextFormat(Qt::RichText);
        auto refresh = [this] {
            TLockStates s;
            if (ReadLockStates(s))
                StatusPanels[0]->setText(
                    LockStatesText(s, palette().color(QPalette::Disabled, QPalette::WindowText).name()));
        };
        qApp->installEventFilter(new TLockKeyWatch(this, refresh));
        connect(qApp, &QGuiApplication::applicationStateChanged, this, [refresh](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                refresh();
        });
        refresh();
    }
}

// ------------------------------------------------------------- commands

void TfmZKLMain::ConnectShellCommands()
{
    auto onEditor = [this](const std::function<void(TSynEdit*)>& f, bool toEditorPage = true) {
        return [this, f, toEditorPage] {
            TfmEditor* w = ActiveDocWindow();
            if (!w)
                return;
            if (toEditorPage)
                w->SetPage(0);
            f(w->seEditor);
            w->seEditorStatusChange(scAll);
        };
    };
    SetCommand(QStringLiteral("dxNew"), [this] { dxNewClick(); });
    SetCommand(QStringLiteral("dxOpen"), [this] { dxOpenClick(); });
    SetCommand(QStringLiteral("dxNoRecentFiles"), [this] { dxOpenClick(); });
    // "<нет шаблонов>" runs the templates dialog, as soon as that has its owner.
    QAction* templates = Command(QStringLiteral("dxTemplates"));
    QAction* noTemplates = SetCommand(QStringLiteral("dxNoTemplates"), [templates] {
        if (templates->isEnabled())
            templates->trigger();
    });
    noTemplates->setEnabled(templates->isEnabled());
    connect(templates, &QAction::changed, noTemplates, [templates, noTemplates] {
        noTemplates->setEnabled(templates->isEnabled());
    });
    SetCommand(QStringLiteral("dxFastOpen"), [this] { dxFastOpenClick(); });
    SetCommand(QStringLiteral("dxSave"), [this] { dxSaveClick(); });
    SetCommand(QStringLiteral("dxSaveAs"), [this] { dxSaveAsClick(); });
    SetCommand(QStringLiteral("dxSaveCopy"), [this] { dxSaveCopyClick(); });
    SetCommand(QStringLiteral("dxSaveAll"), [this] { dxSaveAllClick(); });
    SetCommand(QStringLiteral("dxExit"), [this] { dxExitClick(); });
    SetCommand(QStringLiteral("dxUndo"), onEditor([](TSynEdit* e) { e->undo(); }));
    SetCommand(QStringLiteral("dxRedo"), onEditor([](TSynEdit* e) { e->redo(); }));
    SetCommand(QStringLiteral("dxCut"), onEditor([](TSynEdit* e) { e->cut(); }));
    SetCommand(QStringLiteral("dxCopy"), onEditor([](TSynEdit* e) { e->copy(); }));
    SetCommand(QStringLiteral("dxPaste"), onEditor([](TSynEdit* e) { e->paste(); }));
    SetCommand(QStringLiteral("dxSelectAll"), onEditor([](TSynEdit* e) { e->selectAll(); }));
    SetCommand(QStringLiteral("dxReadOnly"), onEditor([](TSynEdit* e) { e->SetReadOnly(!e->ReadOnly()); }));
    SetCommand(QStringLiteral("dxOverride"), onEditor([](TSynEdit* e) { e->SetInsertMode(!e->InsertMode()); }));
    SetCommand(QStringLiteral("dxSpecSymbols"),
               onEditor([](TSynEdit* e) { e->SetSpecialChars(!e->SpecialChars()); }));
    SetCommand(QStringLiteral("dxWordWrap"), onEditor([](TSynEdit* e) { e->SetWordWrap(!e->WordWrap()); }));
    SetCommand(QStringLiteral("dxSelNormal"),
               onEditor([](TSynEdit* e) { e->SetSelectionMode(TSelectionMode::Normal); }));
    SetCommand(QStringLiteral("dxSelLine"), onEditor([](TSynEdit* e) { e->SetSelectionMode(TSelectionMode::Line); }));
    SetCommand(QStringLiteral("dxSelColumn"),
               onEditor([](TSynEdit* e) { e->SetSelectionMode(TSelectionMode::Column); }));
    SetCommand(QStringLiteral("dxFoldingCollapse"), onEditor([](TSynEdit* e) { CollapseAllFolds(e); }, false));
    SetCommand(QStringLiteral("dxFoldingExpand"), onEditor([](TSynEdit* e) { ExpandAllFolds(e); }, false));
    // dxModesPopup and dxSelModePopup: the buttons show the active editor.
    auto modesPopup = [this] {
        TfmEditor* w = ActiveDocWindow();
        TSynEdit* e = w ? w->seEditor : nullptr;
        dxReadOnly->setChecked(e && e->ReadOnly());
        dxOverride->setChecked(e && !e->InsertMode());
        dxSpecSymbols->setChecked(e && e->SpecialChars());
        dxWordWrap->setChecked(e && e->WordWrap());
    };
    auto selModePopup = [this] {
        TfmEditor* w = ActiveDocWindow();
        for (QAction* a : Menus.selModeGroup->actions())
            a->setChecked(false);
        if (!w)
            return;
        static const char* const names[] = {"dxSelNormal", "dxSelLine", "dxSelColumn"};
        Command(QString::fromLatin1(names[static_cast<int>(w->seEditor->SelectionMode())]))->setChecked(true);
    };
    if (auto* modes = findChild<QMenu*>(QStringLiteral("dxModes")))
        connect(modes, &QMenu::aboutToShow, this, modesPopup);
    if (auto* sel = findChild<QMenu*>(QStringLiteral("dxSelMode")))
        connect(sel, &QMenu::aboutToShow, this, selModePopup);
    Menus.selModeGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);

    // ---- window commands
    SetCommand(QStringLiteral("dxClose"), [this] { dxCloseClick(); });
    SetCommand(QStringLiteral("dxDuplicateWindow"), [this] { CreateDocWindow(true, QString()); });
    SetCommand(QStringLiteral("dxCascade"), [this] { dxCascadeClick(); });
    SetCommand(QStringLiteral("dxHTile"), [this] { dxHTileClick(); });
    SetCommand(QStringLiteral("dxVTile"), [this] { dxVTileClick(); });
    SetCommand(QStringLiteral("dxArrangeIcons"), [this] { dxArrangeIconsClick(); });
    SetCommand(QStringLiteral("dxNextWindow"), [this] { StepDocWindow(true); });
    SetCommand(QStringLiteral("dxPriorWindow"), [this] { StepDocWindow(false); });
    SetCommand(QStringLiteral("dxMinimizeAllWindows"), [this] { ShowDocsSideBySide(QString()); });
    SetCommand(QStringLiteral("dxCloseAllExceptCur"), [this] { dxCloseAllExceptCurClick(); });
    SetCommand(QStringLiteral("dxCloseAllWindows"), [this] { dxCloseAllWindowsClick(); });
    // miWindowPopup, pmWindowsPopup: the list only while documents exist.
    auto childrenShown = [this] { Menus.dxChildren->menuAction()->setVisible(!DocWindows().isEmpty()); };
    connect(Menus.miWindow, &QMenu::aboutToShow, this, childrenShown);
    connect(Menus.pmWindows, &QMenu::aboutToShow, this, childrenShown);
    connect(Menus.dxChildren, &QMenu::aboutToShow, this, &TfmZKLMain::FillWindowList);

    // ---- help
    SetCommand(QStringLiteral("dxAbout"), [this] { dxAboutClick(); });
    SetCommand(QStringLiteral("dxGoToSite"), [this] { install::OpenExternalAddress(QUrl(ProjectSiteAddress()), this); });
    SetCommand(QStringLiteral("dxSendEmail"), [this] { install::OpenExternalAddress(QUrl(AuthorMailAddress()), this); });
    SetCommand(QStringLiteral("dxHelp"), [this] { dxHelpClick(); });

    // ---- the highlighter menu
    for (QAction* a : Menus.hlGroup->actions()) {
        const int tag = a->data().toInt();
        SetCommand(a->objectName(), [this, tag] {
            if (TfmEditor* w = ActiveDocWindow())
                w->SetLanguage(tag);
        });
    }
    connect(Menus.mpHighlighters, &QMenu::aboutToShow, this, [this] {
        // mpHighlightersPopup: all released, then the active document's language.
        for (QAction* a : Menus.hlGroup->actions())
            a->setChecked(false);
        if (TfmEditor* w = ActiveDocWindow())
            for (QAction* a : Menus.hlGroup->actions())
                if (a->data().toInt() == w->LangCode())
                    a->setChecked(true);
    });
    UpdateHighlighterMenu();
}

void TfmZKLMain::FillWindowList()
{
    // dxChildrenPopup: the captions in the frame's child order; each item
    // holds its window, so a window closed meanwhile shifts nothing.
    QMenu* list = Menus.dxChildren;
    list->clear();
    for (QMdiSubWindow* sw : mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        auto* w = qobject_cast<TfmEditor*>(sw);
        if (!w || w->property("zklClosed").toBool())
            continue;
        QAction* a = list->addAction(w->windowIcon(), w->windowTitle());
        a->setCheckable(true);
        a->setChecked(w == ActiveDocWindow());
        QPointer<TfmEditor> guard(w);
        connect(a, &QAction::triggered, this, [this, guard] {
            // dxWindowListClick
            if (guard && !guard->property("zklClosed").toBool())
                ShowDocWindow(DocKey(guard), false);
        });
    }
}

void TfmZKLMain::dxExitClick()
{
    QAction* exit = Command(QStringLiteral("dxExit"));
    exit->setEnabled(false);
    close(); // the same close test as the window manager's close
    exit->setEnabled(true);
}

void TfmZKLMain::dxCloseClick()
{
    if (TfmEditor* w = ActiveDocWindow())
        w->close();
}

void TfmZKLMain::dxCascadeClick()
{
    // The document in front takes part even when it was minimised.
    if (QMdiSubWindow* sw = mdiArea->activeSubWindow(); sw && sw->isMinimized())
        sw->showNormal();
    mdiArea->cascadeSubWindows();
    dxArrangeIconsClick();
}

void TfmZKLMain::TileDocWindows(bool horizontal)
{
    QList<QMdiSubWindow*> wins;
    for (QMdiSubWindow* sw : mdiArea->subWindowList(QMdiArea::CreationOrder))
        if (sw->isVisible() && !sw->isMinimized() && !sw->property("zklClosed").toBool())
            wins << sw;
    if (wins.isEmpty())
        return;
    const QRect area = mdiArea->viewport()->rect();
    // Minimised windows keep their rows at the bottom.
    dxArrangeIconsClick();
    int iconRow = 0;
    for (QMdiSubWindow* sw : mdiArea->subWindowList())
        if (sw->isMinimized())
            iconRow = std::max(iconRow, area.height() - sw->y());
    const int n = wins.size();
    // Side by side, no window gets narrower than its own bottom row needs:
    // more windows than fit in one row go on in further rows.
    for (QMdiSubWindow* sw : wins)
        if (sw->isMaximized())
            sw->showNormal();
    // Their least sizes as a restored window has them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    int minWidth = 0;
    int minHeight = 0;
    for (QMdiSubWindow* sw : wins) {
        const QSize least = sw->minimumSizeHint().expandedTo(sw->minimumSize());
        minWidth = std::max(minWidth, least.width());
        minHeight = std::max(minHeight, least.height());
    }
    const int columns = horizontal ? 1 : std::clamp(area.width() / std::max(1, minWidth), 1, n);
    const int rows = horizontal ? n : (n + columns - 1) / columns;
    const int space = std::max(0, area.height() - iconRow);
    int h = space / rows;
    int step = h;
    if (!horizontal && h < minHeight && rows > 1) {
        // Too many rows for the height: they overlap a little, each whole.
        h = std::min(minHeight, space);
        step = (space - h) / (rows - 1);
    }
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* sw = wins[i];
        QRect r;
        if (horizontal) {
            r = QRect(0, i * h, area.width(), h);
        } else {
            const int row = i / columns;
            // The last row shares the width among the windows it holds.
            const int inRow = row == rows - 1 ? n - row * columns : columns;
            const int wdt = area.width() / inRow;
            r = QRect((i % columns) * wdt, row * step, wdt, h);
        }
        sw->setGeometry(r);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // A window that would not shrink so far stays inside the area all the same.
    for (QMdiSubWindow* sw : wins)
        if (sw->y() + sw->height() > space)
            sw->move(sw->x(), std::max(0, space - sw->height()));
}

void TfmZKLMain::dxHTileClick()
{
    // The document in front takes part even when it was minimised.
    if (QMdiSubWindow* sw = mdiArea->activeSubWindow(); sw && sw->isMinimized())
        sw->showNormal();
    TileDocWindows(true);
}

void TfmZKLMain::dxVTileClick()
{
    if (QMdiSubWindow* sw = mdiArea->activeSubWindow(); sw && sw->isMinimized())
        sw->showNormal();
    TileDocWindows(false);
}

void TfmZKLMain::dxArrangeIconsClick()
{
    // Rows from the bottom up, each as wide as the work area: no icon lies
    // outside it.
    int x = 0;
    int bottom = mdiArea->viewport()->height();
    const int width = mdiArea->viewport()->width();
    for (QMdiSubWindow* sw : mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (!sw->isMinimized())
            continue;
        const QSize s = sw->size();
        if (x > 0 && x + s.width() > width) {
            x = 0;
            bottom -= s.height();
        }
        sw->move(x, bottom - s.height());
        x += s.width();
    }
}

void TfmZKLMain::dxHelpClick()
{
    // Help context 1 of "&Вызов справки"; nothing visible without help.
    install::OpenHelpAtContext(1);
}

// ------------------------------------------------------------- services

void TfmZKLMain::ShowDockPanel(QDockWidget* panel, int mode)
{
    if (!panel || mode < -1 || mode > 1)
        return;
    const bool visible = !panel->isHidden();
    const bool show = mode < 0 ? !visible : mode > 0;
    if (show != visible)
        panel->setVisible(show);
    if (show) {
        SetDockAutoHide(panel, false);
        panel->raise(); // the selected tab of its tab container
    }
    if (show != visible)
        RealignBottomArea();
}

void TfmZKLMain::RealignBottomArea()
{
    // The main window keeps its status bar at the bottom edge with the
    // bottom docks and the tab strip above it; nothing to re-stack.
}

void TfmZKLMain::RefreshTabContainers()
{
    // Qt's tab containers keep their selected tab through a restore; the
    // panels need no second selection.
}

void TfmZKLMain::ShowProgressMessage(const QString& text)
{
    if (TrimText(text).isEmpty()) {
        StatusPanels[1]->clear();
        StatusPanels[1]->hide();
        pbStatus->hide();
        return;
    }
    // Only as wide as the bar leaves beside its other panels, cut there
    // (the whole text in its tip): a long text drawn over the progress bar
    // and the caret's panel hid them.
    int others = pbStatus->width() + 12;
    for (int i = 0; i < StatusPanels.size(); ++i)
        if (i != 1 && StatusPanels[i]->isVisible())
            others += (i == 9 ? StatusPanels[i]->minimumWidth() : StatusPanels[i]->width()) + 6;
    const int room = qMax(40, statusBar()->width() - others);
    const int width = TextWidthPx(text, statusBar()->font().family(), false, true);
    StatusPanels[1]->setText(text);
    StatusPanels[1]->setToolTip(width <= room ? QString() : text);
    // Cut, its start stays in sight.
    StatusPanels[1]->setAlignment((width <= room ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    StatusPanels[1]->setFixedWidth(qMin(room, width));
    StatusPanels[1]->show();
    pbStatus->setValue(pbStatus->maximum());
    pbStatus->show();
}

void TfmZKLMain::SetStatusPanel(int index, const QString& text)
{
    if (index < 0 || index >= StatusPanels.size())
        return;
    QLabel* l = StatusPanels[index];
    l->setText(text);
    // A fixed panel only grows, when a text needs more room (longer
    // numbers). Measuring a text costs a text layout: only one longer than
    // the longest that fitted is measured (digits are of one width).
    if (l->minimumWidth() == l->maximumWidth() && l->minimumHeight() == l->maximumHeight()) {
        const int fitted = l->property("zklFittedLength").toInt();
        if (text.size() <= fitted)
            return;
        const int needed = l->sizeHint().width();
        if (needed > l->maximumWidth())
            l->setFixedWidth(needed);
        l->setProperty("zklFittedLength", int(text.size()));
    }
}

QString TfmZKLMain::StatusPanelText(int index) const
{
    return index >= 0 && index < StatusPanels.size() ? StatusPanels[index]->text() : QString();
}

void TfmZKLMain::ShowDocsSideBySide(const QString& keys)
{
    const QList<TfmEditor*> docs = DocWindows();
    if (docs.isEmpty())
        return;
    const QStringList wanted = keys.split(u'\n', Qt::SkipEmptyParts);
    arrangingDocs_ = true;
    auto arranged = qScopeGuard([this] { arrangingDocs_ = false; });
    mdiArea->cascadeSubWindows();
    // Keys are paths: two names that differ in case are two documents.
    for (TfmEditor* w : docs)
        if (!wanted.contains(DocKey(w)))
            w->showMinimized();
    for (const QString& k : wanted) {
        QString key = k;
        key.remove(u'\r');
        if (TfmEditor* w = FindDocWindow(key)) {
            w->SetPage(0);
            w->showNormal();
        }
    }
    dxArrangeIconsClick();
    TileDocWindows(false);
}

void TfmZKLMain::SetTabsPosition(bool top)
{
    auto* lay = qobject_cast<QVBoxLayout*>(centralWidget()->layout());
    if (!lay)
        return;
    lay->removeWidget(tcChildrenTabs);
    lay->insertWidget(top ? 0 : 1, tcChildrenTabs);
    tcChildrenTabs->setShape(top ? QTabBar::RoundedNorth : QTabBar::RoundedSouth);
}

void TfmZKLMain::UpdateHighlighterMenu()
{
    static const struct { const char* name; const char* scheme; } buttons[] = {
        {"dxHLCSS", "CSS"},   {"dxHLHTML", "HTML"}, {"dxHLPHP", "PHP"}, {"dxHLJava", "JAVA"}, {"dxHLXML", "XML"},
        {"dxHLVrml", "VRML"}, {"dxHLVBS", "VBS"},   {"dxHLJS", "JS"},   {"dxHLPerl", "PERL"},
    };
    for (const auto& b : buttons) {
        bool present = false;
        for (const QString& s : SchemeNames)
            present = present || s.compare(QLatin1String(b.scheme), Qt::CaseInsensitive) == 0;
        Command(QString::fromLatin1(b.name))->setVisible(present);
    }
    Command(QStringLiteral("dxHLNone"))->setVisible(true);
}

void TfmZKLMain::SetMacroRecording(bool recording)
{
    QAction* stop = Command(QStringLiteral("dxStopRecord"));
    stop->setShortcut(recording ? QKeySequence(Qt::Key_Escape) : QKeySequence());
}

// ------------------------------------------------------------- tab strip

void TfmZKLMain::tcChildrenTabsMouseDown(int index, const QPoint& pos, const QTime& now)
{
    const bool dbl = IsTabDoubleClick(LastTabClickIndex, LastTabClickTime, QPoint(LastTabClickX, LastTabClickY),
                                      index, now, pos);
    if (dbl) {
        if (LastTabClickIndex < 0)
            Command(QStringLiteral("dxNew"))->trigger();
        else
            Command(QStringLiteral("dxClose"))->trigger();
    }
    LastTabClickX = pos.x();
    LastTabClickY = pos.y();
    LastTabClickTime = now;
    LastTabClickIndex = index;
    if (dbl)
        LastTabClickX = LastTabClickY = 0;
}

void TfmZKLMain::tcChildrenTabsSwap(int source, int target)
{
    const int n = tcChildrenTabs->count();
    if (source < 0 || target < 0 || source >= n || target >= n || source == target
        || n != lbFilesList->count())
        return;
    // An exchange, not an insertion: the tabs between keep their places.
    const int a = std::min(source, target);
    const int b = std::max(source, target);
    {
        QSignalBlocker block(tcChildrenTabs);
        const QString ta = tcChildrenTabs->tabText(a), tb = tcChildrenTabs->tabText(b);
        const QIcon ia = tcChildrenTabs->tabIcon(a), ib = tcChildrenTabs->tabIcon(b);
        const QString pa = tcChildrenTabs->tabToolTip(a), pb = tcChildrenTabs->tabToolTip(b);
        const QVariant da = tcChildrenTabs->tabData(a), db = tcChildrenTabs->tabData(b);
        tcChildrenTabs->setTabText(a, tb);
        tcChildrenTabs->setTabText(b, ta);
        tcChildrenTabs->setTabIcon(a, ib);
        tcChildrenTabs->setTabIcon(b, ia);
        tcChildrenTabs->setTabToolTip(a, pb);
        tcChildrenTabs->setTabToolTip(b, pa);
        tcChildrenTabs->setTabData(a, db);
        tcChildrenTabs->setTabData(b, da);
    }
    {
        QSignalBlocker block(lbFilesList);
        QListWidgetItem* ib = lbFilesList->takeItem(b);
        QListWidgetItem* ia = lbFilesList->takeItem(a);
        lbFilesList->insertItem(a, ib);
        lbFilesList->insertItem(b, ia);
    }
    lbFilesList->setCurrentRow(target);
    if (tcChildrenTabs->currentIndex() == target)
        tcChildrenTabsChange(target);
    else
        tcChildrenTabs->setCurrentIndex(target);
}

// ------------------------------------------------------------- events

bool TfmZKLMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && qobject_cast<QsciScintillaBase*>(watched)) {
        // Keys owned by an enabled menu command win over the editor's own.
        auto* ke = static_cast<QKeyEvent*>(event);
        const QKeySequence seq(ke->keyCombination());
        for (QAction* a : std::as_const(commands_))
            if (a->isEnabled() && a->shortcuts().contains(seq)) {
                ke->ignore();
                return true;
            }
        return false;
    }
    if (watched == this && event->type() == QEvent::StatusTip) {
        // ApplicationEventsHint: the hint goes to panel 9, never over the panels.
        if (StatusPanels.size() > 9)
            StatusPanels[9]->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    if (mdiArea && watched == mdiArea->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        Command(QStringLiteral("dxNew"))->trigger(); // FormDblClick
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        const int i = StatusPanels.indexOf(qobject_cast<QLabel*>(watched));
        if (i == 3) {
            Command(QStringLiteral("dxGo"))->trigger();
        } else if (i == 4) {
            Command(QStringLiteral("dxOverride"))->trigger();
        } else if (i == 5) {
            dxSaveClick();
        } else if (i == 6) {
            // dxStatusBarPanels6Click: normal -> lines -> columns -> normal.
            if (TfmEditor* w = ActiveDocWindow()) {
                static const char* const next[] = {"dxSelLine", "dxSelColumn", "dxSelNormal"};
                Command(QString::fromLatin1(next[static_cast<int>(w->seEditor->SelectionMode())]))->trigger();
            }
        } else if (i == 7) {
            Command(QStringLiteral("dxReadOnly"))->trigger();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace zkl
