#pragma once
// Auto-hide of the dock panels, a small layer of ours over QDockWidget: an
// auto-hidden panel keeps only its caption and shows its content while the
// mouse is over it; it collapses again a moment after the mouse leaves
// (unless it holds the focus and "hide even while active" is off).
// The state is kept per panel and stored under "OptimizeLayout" by the
// settings; the dock layout itself is always saved with every panel open.
#include <QObject>
#include <QPointer>
#include <QSize>
#include <memory>
#include <unordered_map>

#include "core/Settings.h"

class QDockWidget;
class QTimer;

namespace zkl {

class TfmZKLMain;

class TAutoHide : public QObject {
    Q_OBJECT
public:
    explicit TAutoHide(QObject* owner);

    // Starts watching a panel (its caption menu offers auto-hide).
    void Watch(QDockWidget* dock) { Ensure(dock); }
    bool AutoHide(const QDockWidget* dock) const;
    void SetAutoHide(QDockWidget* dock, bool on);
    // Whether an auto-hidden panel shows its content right now.
    bool Expanded(const QDockWidget* dock) const;
    void Expand(QDockWidget* dock);
    void Collapse(QDockWidget* dock);

    // The docking timings (the main window's, when set) and the DisRoll option.
    const TDockTimings* Timings = nullptr;
    int HideInterval() const { return Timings ? Timings->HideInterval : 100; }
    int ShowInterval() const { return Timings ? Timings->ShowInterval : 100; }
    // The hiding movement: the content closes this many pixels a step, a
    // step every so many ms (no movement with a step of 0).
    int HideMovingInterval() const { return Timings ? Timings->HideMovingInterval : 10; }
    int HideMovingSize() const { return Timings ? Timings->HideMovingSize : 10; }
    // The pause between two steps while a scroll arrow of the panels' tabs is held.
    int TabScrollInterval() const { return Timings ? Timings->TabScrollInterval : 100; }
    // Watches the window for the tab bars of panels placed one over another.
    void WatchTabs(QWidget* window);
    bool HideIfActive = true;

    // The caption of the panel's own menu item.
    static QString MenuCaption();

Q_SIGNALS:
    void AutoHideChanged(QDockWidget* dock);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct State {
        QPointer<QDockWidget> Dock;
        bool On = false;
        QTimer* Timer = nullptr;
        QTimer* Slide = nullptr; // the hiding movement's steps
        int SlideMaxHeight = 0;  // the content's own maximum, put back after
        bool WantShown = false;
        QSize MinimumSize;
        bool Folded = false;
    };
    // Hides or shows the content; a folded panel keeps its side's extent so
    // that its neighbours in the dock area keep theirs.
    void Fold(QDockWidget* dock, State& s, bool fold);
    State* Find(const QDockWidget* dock) const;
    State& Ensure(QDockWidget* dock);
    void Settle(QDockWidget* dock);
    void SlideStep(QDockWidget* dock);
    void StopSlide(State& s);
    // Owned here: a layer that dies before its panels frees them all.
    std::unordered_map<const QDockWidget*, std::unique_ptr<State>> states_;
};

// The main window's layer (created on first use; it watches every dock panel
// of the window, the ones added later too when asked again).
TAutoHide* AutoHideOf(TfmZKLMain* main);
// For callers that only have a panel: the auto-hide of its main window.
void SetDockAutoHide(QDockWidget* dock, bool on);
bool DockAutoHide(const QDockWidget* dock);

} // namespace zkl
