/*
 * Writes the main window's arrangement and look to settings keys and brings them back together.
 * SaveWindowState and RestoreWindowState handle one key; the layout functions combine them with
 * the TLook held by the window's TLookHost. The arrangement goes first, the look is read only
 * after it was accepted, and then floating panels are checked against the screens.
 * ConnectLayoutHooks offers these steps as callbacks of a TSettingsHost.
 */
#include "app/shell/Layouts.h"

#include "core/Settings.h"
#include "app/shell/AutoHide.h"
#include "app/shell/FileExplorer.h"
#include "core/Routines.h"
#include "app/shell/LookDialog.h"
#include "app/mainwindow/MainWindow.h"
#include "assist/DescriptionPanel.h"
#include "platform/Colors.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"

#include <QAction>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPalette>
#include <QScreen>
#include <QToolBar>

#include <algorithm>

namespace zkl {

namespace {

// Bumped when the arrangement of the window changes incompatibly.
constexpr int kStateVersion = 1;
const QString kStateValue = QStringLiteral("State");
const QString kPanelsValue = QStringLiteral("Panels");

// Builds a fingerprint of the direct child panels, with parts such as "dock:dpFilesManager".
// Sorting makes it independent of creation order, so only adding, removing or renaming a panel
// changes it.
QString PanelNames(const QMainWindow* window)
{
    QStringList names;
    for (const QDockWidget* d : window->findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
        names << QStringLiteral("dock:") + d->objectName();
    for (const QToolBar* t : window->findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
        names << QStringLiteral("bar:") + t->objectName();
    names.sort();
    return names.join(u';');
}

// Before the window is first shown a panel gets no hide or show event, so
// its view action (and whatever follows it) would keep telling the old state.
void SyncPanelToggles(QMainWindow* window)
{
    // Flipped and set, so that every follower hears the state once more.
    for (QDockWidget* d : window->findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const bool open = !d->isHidden();
        // setChecked raises toggled but not triggered, and QDockWidget shows or hides itself on
        // triggered, so the flip does not move the panel.
        d->toggleViewAction()->setChecked(!open);
        d->toggleViewAction()->setChecked(open);
    }
}

} // namespace

bool SaveWindowState(const QMainWindow* window, const QString& keyPath)
{
    TRegistry r;
    if (!r.OpenKey(keyPath, true))
        return false;
    const bool a = r.WriteBinary(kStateValue, window->saveState(kStateVersion));
    const bool b = r.WriteString(kPanelsValue, PanelNames(window));
    return a && b;
}

// A missing key, an absent or empty state, or a different panel list returns false before the
// window is touched. Past that point restoreState decides; it also refuses bytes saved under
// another kStateVersion.
bool RestoreWindowState(QMainWindow* window, const QString& keyPath)
{
    TRegistry r;
    if (!r.KeyExists(keyPath) || !r.OpenKeyReadOnly(keyPath))
        return false;
    const auto state = r.ReadBinary(kStateValue);
    const auto panels = r.ReadString(kPanelsValue);
    if (!state || state->isEmpty() || !panels || *panels != PanelNames(window))
        return false;
    const QByteArray before = window->saveState(kStateVersion);
    const bool ok = window->restoreState(*state, kStateVersion);
    // Whatever the refused bytes touched goes back.
    if (!ok)
        window->restoreState(before, kStateVersion);
    // Needed on both paths, since a refused attempt and its undoing can also change which panels
    // are open.
    SyncPanelToggles(window);
    return ok;
}

void BringFloatingPanelsInside(QMainWindow* window)
{
    const bool canPlace = !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    for (QDockWidget* d : window->findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!d->isFloating())
            continue;
        // The tested point is 20 right and 8 down from the corner, or the middle of a smaller
        // panel. A 300x200 panel at (1900, 100) gives (1920, 108), just outside a single screen
        // covering 0 to 1919, so it is moved although a strip of it still shows.
        const QRect g = d->geometry();
        // Reachable when its caption lies on some screen.
        const QPoint caption = g.topLeft() + QPoint(std::min(20, g.width() / 2), std::min(8, g.height() / 2));
        bool reachable = false;
        for (const QScreen* s : QGuiApplication::screens())
            reachable = reachable || s->availableGeometry().contains(caption);
        if (reachable)
            continue;
        if (!canPlace) {
            d->setFloating(false);
            continue;
        }
        const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        if (screen)
            d->setGeometry(ClipToArea(g, screen->availableGeometry()));
    }
}

// Both keys receive the same saveState bytes, which cover toolbars and panels together.
// RestoreLayout goes by "Layout" and ignores whether "Toolbars" was accepted.
void SaveLayout(TfmZKLMain* main)
{
    SaveLookToKey(LookHostOf(main)->Look, ZklSubKey(kStyleKey));
    SaveWindowState(main, ZklSubKey(kToolbarsKey));
    SaveWindowState(main, ZklSubKey(kLayoutKey));
}

void RestoreLayout(TfmZKLMain* main)
{
    // Taken before anything is restored: if "Toolbars" is accepted and "Layout" refused,
    // RestoreWindowState undoes only the second, and this snapshot removes the first. The window
    // must still have its built-in arrangement here.
    const QByteArray factory = main->saveState(kStateVersion);
    bool restored = HkcuKeyExists(ZklSubKey(kLayoutKey));
    if (restored) {
        RestoreWindowState(main, ZklSubKey(kToolbarsKey));
        restored = RestoreWindowState(main, ZklSubKey(kLayoutKey));
        if (!restored) {
            main->restoreState(factory, kStateVersion);
            SyncPanelToggles(main);
        }
    }
    if (!restored) {
        // No usable layout: the factory one with the seldom used panels
        // hidden, and the factory look (a stored "Style" is not read).
        TSettingsHost host = main->SettingsHost();
        HideDefaultPanels(host);
        SyncPanelToggles(main);
        return;
    }
    TLookHost* look = LookHostOf(main);
    LoadLookFromKey(look->Look, ZklSubKey(kStyleKey));
    look->ApplyLook();
    BringFloatingPanelsInside(main);
}

// The key tested here is also the last one written, so a run that ends in between writes the whole
// set again next time.
void SaveFirstLayout(TfmZKLMain* main)
{
    if (HkcuKeyExists(ZklSubKey(kLayoutFirstKey)))
        return;
    SaveLookToKey(LookHostOf(main)->Look, ZklSubKey(kStyleFirstKey));
    SaveWindowState(main, ZklSubKey(kToolbarsFirstKey));
    SaveWindowState(main, ZklSubKey(kLayoutFirstKey));
}

void dxLayoutRestoreClick(TfmZKLMain* main)
{
    if (!HkcuKeyExists(ZklSubKey(kLayoutFirstKey)))
        return;
    if (ShowMessage(MsgKind::Confirmation, kLayoutRestoreQuestion, MsgButtons::OkCancel, main) != MsgAnswer::Ok)
        return;
    // Covers both restores: a refused "Layout_first" must also take back what "Toolbars_first" has
    // already changed. The look is untouched at that point, so it needs no undoing.
    const QByteArray before = main->saveState(kStateVersion);
    RestoreWindowState(main, ZklSubKey(kToolbarsFirstKey));
    if (!RestoreWindowState(main, ZklSubKey(kLayoutFirstKey))) {
        // A refused factory layout leaves the window as it is.
        main->restoreState(before, kStateVersion);
        SyncPanelToggles(main);
        return;
    }
    TLookHost* look = LookHostOf(main);
    LoadLookFromKey(look->Look, ZklSubKey(kStyleFirstKey));
    look->ApplyLook();
    look->RefreshEditorsLook();
    BringFloatingPanelsInside(main);
}

namespace {

// Callers pass the name without its prefix: "FilesManager" finds the dock "dpFilesManager".
QDockWidget* PanelByName(TfmZKLMain* main, const QString& name)
{
    return main->findChild<QDockWidget*>(QStringLiteral("dp") + name, Qt::FindDirectChildrenOnly);
}

} // namespace

// The hooks hold the window through a QPointer, so they leave it alone once it is gone. Call this
// once per host: ApplyOption wraps the handler found there, and a second call would run these
// cases twice.
void ConnectLayoutHooks(TfmZKLMain* main, TSettingsHost& host)
{
    QPointer<TfmZKLMain> m(main);
    host.RestoreLayout = [m] {
        if (m)
            RestoreLayout(m);
    };
    host.SaveLayout = [m] {
        if (m)
            SaveLayout(m);
    };
    // No value means that there is no such panel, which differs from false, a panel without
    // auto-hide.
    host.PanelAutoHide = [m](const QString& panel) -> std::optional<bool> {
        QDockWidget* d = m ? PanelByName(m, panel) : nullptr;
        if (!d)
            return std::nullopt;
        return AutoHideOf(m)->AutoHide(d);
    };
    host.SetPanelAutoHide = [m](const QString& panel, bool on) {
        if (QDockWidget* d = m ? PanelByName(m, panel) : nullptr)
            AutoHideOf(m)->SetAutoHide(d, on);
    };
    host.HidePanel = [m](const QString& panel) {
        if (QDockWidget* d = m ? PanelByName(m, panel) : nullptr)
            d->hide();
    };
    // The earlier handler is copied before the field is overwritten; calling host.ApplyOption
    // inside the new one would recurse without end.
    auto previous = host.ApplyOption;
    host.ApplyOption = [m, previous](TAppliedOption o) {
        if (previous)
            previous(o);
        if (!m)
            return;
        TFileExplorer* e = FileExplorerOf(m);
        switch (o) {
        case TAppliedOption::FilesDetails:
            if (e)
                e->ApplyDetails(m->AppOptions.FilesDetails);
            break;
        case TAppliedOption::bHidden:
            if (e)
                e->ApplyHidden(m->AppOptions.bHidden);
            break;
        case TAppliedOption::DisRoll:
            AutoHideOf(m)->HideIfActive = m->AppOptions.DisRoll;
            break;
        case TAppliedOption::InfoPanelColor:
            // The description text stands on the chosen colour.
            if (m->DescriptionPanel && m->DescriptionPanel->meHintDesc) {
                QPalette p = m->DescriptionPanel->meHintDesc->palette();
                p.setColor(QPalette::Base, ColorToQColor(m->AppOptions.InfoPanelColor));
                m->DescriptionPanel->meHintDesc->setPalette(p);
            }
            break;
        default:
            break;
        }
    };
    // Stores an address, so later changes to the window's DockTimings are seen without another
    // call.
    AutoHideOf(main)->Timings = &main->DockTimings;
}

void InstallLookAndLayouts(TfmZKLMain* main)
{
    LookHostOf(main);
    TAutoHide* a = AutoHideOf(main);
    // This loop watches only the docks that exist now, so it has to run after they are created.
    for (QDockWidget* d : main->findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
        a->Watch(d);
    a->WatchTabs(main);
    QPointer<TfmZKLMain> m(main);
    QObject::connect(a, &TAutoHide::AutoHideChanged, main, [m] {
        if (m)
            m->RealignBottomArea();
    });
    main->SetCommand(QStringLiteral("dxInterface"), [m] {
        if (m)
            dxInterfaceClick(m);
    });
    main->SetCommand(QStringLiteral("dxLayoutRestore"), [m] {
        if (m)
            dxLayoutRestoreClick(m);
    });
}

} // namespace zkl
