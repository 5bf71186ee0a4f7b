/*
 * Mouse enter and leave events on a watched panel restart one single-shot timer per panel, and
 * when it runs out Settle either opens the content or closes it, at once or through the steps of
 * SlideStep. Both ways end in Fold, where the content is shown or hidden and the panel's minimum
 * size is changed. The state of each panel lives in states_, keyed by the panel's address and
 * dropped when the panel is destroyed. The functions at the end find the layer of a main window by
 * its object name and create it when there is none.
 */
#include "app/shell/AutoHide.h"

#include "app/mainwindow/MainWindow.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>
#include <QTabBar>
#include <QToolButton>
#include <QChildEvent>

namespace zkl {

TAutoHide::TAutoHide(QObject* owner)
    : QObject(owner)
{
    // AutoHideOf looks the layer up by this name; without it, every call would create another one.
    setObjectName(QStringLiteral("AutoHide"));
}

QString TAutoHide::MenuCaption()
{
    return QStringLiteral("Автоматически скрывать");
}

TAutoHide::State* TAutoHide::Find(const QDockWidget* dock) const
{
    const auto it = states_.find(dock);
    return it == states_.end() ? nullptr : it->second.get();
}

TAutoHide::State& TAutoHide::Ensure(QDockWidget* dock)
{
    // A known panel returns here, so its event filter and connections are installed only once.
    if (State* s = Find(dock))
        return *s;
    auto owned = std::make_unique<State>();
    State* s = owned.get();
    s->Dock = dock;
    s->Timer = new QTimer(this);
    s->Timer->setSingleShot(true);
    s->Slide = new QTimer(this);
    // The timers belong to the layer, not the panel, so the guard keeps a late timeout from
    // touching a panel that is gone.
    QPointer<QDockWidget> guard(dock);
    connect(s->Timer, &QTimer::timeout, this, [this, guard] {
        if (guard)
            Settle(guard);
    });
    connect(s->Slide, &QTimer::timeout, this, [this, guard] {
        if (guard)
            SlideStep(guard);
    });
    states_.emplace(dock, std::move(owned));
    dock->installEventFilter(this);
    // The panel is already half destroyed here, so its address serves only as a key. The timers go
    // too, or they would pile up until the layer dies.
    connect(dock, &QObject::destroyed, this, [this, dock] {
        const auto it = states_.find(dock);
        if (it == states_.end())
            return;
        delete it->second->Timer;
        delete it->second->Slide;
        states_.erase(it);
    });
    return *s;
}

bool TAutoHide::AutoHide(const QDockWidget* dock) const
{
    const State* s = Find(dock);
    return s && s->On;
}

void TAutoHide::SetAutoHide(QDockWidget* dock, bool on)
{
    if (!dock)
        return;
    State& s = Ensure(dock);
    if (s.On == on)
        return;
    s.On = on;
    // A timeout still pending from an earlier enter or leave must not undo the state set here.
    s.Timer->stop();
    StopSlide(s);
    Fold(dock, s, on);
    Q_EMIT AutoHideChanged(dock);
}

bool TAutoHide::Expanded(const QDockWidget* dock) const
{
    const State* s = Find(dock);
    // A panel that is unknown or not auto-hidden counts as open.
    if (!s || !s->On)
        return true;
    // isHidden asks about the content itself, so content inside a panel that is not on screen
    // still counts as expanded.
    const QWidget* content = dock->widget();
    return content && !content->isHidden();
}

void TAutoHide::Expand(QDockWidget* dock)
{
    State* s = Find(dock);
    if (!s || !s->On)
        return;
    // In the middle of a slide the panel is not folded yet, so Fold does nothing and StopSlide
    // alone gives the full height back.
    StopSlide(*s);
    Fold(dock, *s, false);
}

void TAutoHide::Collapse(QDockWidget* dock)
{
    State* s = Find(dock);
    if (!s || !s->On)
        return;
    StopSlide(*s);
    Fold(dock, *s, true);
}

void TAutoHide::StopSlide(State& s)
{
    // SlideMaxHeight holds a value only while a slide runs; putting it back at another time would
    // clamp the content to an old or zero height.
    if (!s.Slide->isActive())
        return;
    s.Slide->stop();
    if (QWidget* content = s.Dock ? s.Dock->widget() : nullptr)
        content->setMaximumHeight(s.SlideMaxHeight);
}

void TAutoHide::SlideStep(QDockWidget* dock)
{
    State* s = Find(dock);
    QWidget* content = dock->widget();
    // WantShown turns true as soon as the mouse returns, so the next step ends the slide without
    // waiting for the show timer.
    if (!s || !s->On || !content || s->WantShown) {
        if (s)
            StopSlide(*s);
        return;
    }
    // With 25 pixels and a step of 10 the maximum goes to 15, then 5, and the third step collapses
    // the panel.
    const int height = content->height() - HideMovingSize();
    if (height > 0) {
        content->setMaximumHeight(height);
        return;
    }
    Collapse(dock);
}

void TAutoHide::Fold(QDockWidget* dock, State& s, bool fold)
{
    QWidget* content = dock->widget();
    // Folding twice would save the enlarged minimum as the panel's own, and unfolding could no
    // longer restore it.
    if (!content || s.Folded == fold)
        return;
    s.Folded = fold;
    if (fold) {
        s.MinimumSize = dock->minimumSize();
        // Only a visible docked panel has an extent to hold: one 240 pixels wide on the left gets
        // a minimum width of 240, while at the top or bottom the height is held.
        if (!dock->isFloating() && dock->isVisible()) {
            auto* main = qobject_cast<QMainWindow*>(dock->parentWidget());
            const Qt::DockWidgetArea area = main ? main->dockWidgetArea(dock) : Qt::NoDockWidgetArea;
            if (area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea)
                dock->setMinimumWidth(dock->width());
            else if (area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea)
                dock->setMinimumHeight(dock->height());
        }
        content->hide();
    } else {
        content->show();
        dock->setMinimumSize(s.MinimumSize);
    }
}

void TAutoHide::Settle(QDockWidget* dock)
{
    State* s = Find(dock);
    if (!s || !s->On)
        return;
    if (s->WantShown) {
        Expand(dock);
        return;
    }
    // A panel that holds the focus stays open unless told to hide anyway.
    const QWidget* focus = QApplication::focusWidget();
    // The timer is not restarted here; the next leave event asks again.
    if (!HideIfActive && focus && dock->isAncestorOf(focus))
        return;
    // The content closes step by step, as the options set the movement.
    QWidget* content = dock->widget();
    if (HideMovingSize() <= 0 || !content || content->isHidden() || !dock->isVisible()) {
        Collapse(dock);
        return;
    }
    // A second leave during a slide must not save the maximum again, since it has already been
    // shrunk by then.
    if (!s->Slide->isActive()) {
        s->SlideMaxHeight = content->maximumHeight();
        s->Slide->start(qMax(0, HideMovingInterval()));
    }
}

// The tab bars the window itself makes for panels placed one over another
// (the program's own tab strips carry names).
static bool IsPanelTabBar(const QObject* o)
{
    return qobject_cast<const QTabBar*>(o) && o->objectName().isEmpty();
}

void TAutoHide::WatchTabs(QWidget* window)
{
    if (!window)
        return;
    // Tab bars present now are handled below; later ones arrive through the window's ChildPolished
    // event in eventFilter.
    window->installEventFilter(this);
    for (QObject* child : window->children())
        if (IsPanelTabBar(child))
            for (QToolButton* arrow : child->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
                arrow->installEventFilter(this);
}

bool TAutoHide::eventFilter(QObject* watched, QEvent* event)
{
    // Panels placed one over another get a tab bar from the window; its
    // scroll arrows repeat at the pause the options set.
    if (event->type() == QEvent::ChildPolished) {
        // ChildPolished comes once the child is fully built; at ChildAdded its class might not be
        // recognisable yet.
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (IsPanelTabBar(child))
            for (QToolButton* arrow : child->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
                arrow->installEventFilter(this);
        return QObject::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseButtonPress) {
        if (auto* arrow = qobject_cast<QToolButton*>(watched)) {
            // The filter runs before the button sees the press, so changed timings count from the
            // next press on. The press itself is passed on.
            arrow->setAutoRepeatInterval(qMax(1, TabScrollInterval()));
            arrow->setAutoRepeatDelay(qMax(1, TabScrollInterval()));
        }
        return QObject::eventFilter(watched, event);
    }
    auto* dock = qobject_cast<QDockWidget*>(watched);
    State* s = dock ? Find(dock) : nullptr;
    if (!s)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
        // Enter and Leave share one timer, so a mouse that only crosses the panel leaves WantShown
        // false before the timeout and the panel stays closed.
        if (s->On) {
            s->WantShown = true;
            s->Timer->start(ShowInterval());
        }
        break;
    case QEvent::Leave:
        if (s->On) {
            s->WantShown = false;
            s->Timer->start(HideInterval());
        }
        break;
    case QEvent::ContextMenu: {
        // The caption's menu switches auto-hide; the content has menus of its own.
        auto* ce = static_cast<QContextMenuEvent*>(event);
        const QWidget* content = dock->widget();
        // Right clicks ignored by the content travel up to the panel too, so the height decides:
        // with content starting at 22, a click at 10 is on the caption.
        const bool onCaption = !content || content->isHidden() || ce->pos().y() < content->geometry().top();
        if (!onCaption || dock->isFloating())
            break;
        QMenu menu;
        QAction* a = menu.addAction(MenuCaption());
        a->setCheckable(true);
        a->setChecked(s->On);
        if (menu.exec(ce->globalPos()) == a)
            SetAutoHide(dock, !s->On);
        // Stops the event here, so that the main window does not open its own menu after this one.
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

TAutoHide* AutoHideOf(TfmZKLMain* main)
{
    if (!main)
        return nullptr;
    // The layer is a child of the window and dies with it. Panels join through Watch or
    // SetAutoHide, not here.
    auto* a = main->findChild<TAutoHide*>(QStringLiteral("AutoHide"), Qt::FindDirectChildrenOnly);
    if (!a)
        a = new TAutoHide(main);
    return a;
}

static TfmZKLMain* MainOf(const QDockWidget* dock)
{
    for (QObject* o = dock ? dock->parent() : nullptr; o; o = o->parent())
        if (auto* m = qobject_cast<TfmZKLMain*>(o))
            return m;
    return nullptr;
}

void SetDockAutoHide(QDockWidget* dock, bool on)
{
    // A panel outside a main window gives null all along the chain, and the call does nothing.
    if (TAutoHide* a = AutoHideOf(MainOf(dock)))
        a->SetAutoHide(dock, on);
}

bool DockAutoHide(const QDockWidget* dock)
{
    TAutoHide* a = AutoHideOf(MainOf(dock));
    return a && a->AutoHide(dock);
}

} // namespace zkl
