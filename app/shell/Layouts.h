#pragma once
// The arrangement of toolbars and dock panels between runs: saveState bytes
// under the keys "Toolbars" and "Layout" (and the factory "_first" keys),
// the look under "Style", and the factory arrangement on request.
//
// A stored layout that restoreState refuses (corrupt, another build, another
// set of panels) counts as missing: never half a layout.
#include <QByteArray>
#include <QRect>
#include <QString>

class QMainWindow;

namespace zkl {

class TfmZKLMain;
struct TSettingsHost;

// Key names under \Software\Orlund\ZKL.
inline const QString kLayoutKey = QStringLiteral("Layout");
inline const QString kLayoutFirstKey = QStringLiteral("Layout_first");
inline const QString kToolbarsKey = QStringLiteral("Toolbars");
inline const QString kToolbarsFirstKey = QStringLiteral("Toolbars_first");
inline const QString kStyleKey = QStringLiteral("Style");
inline const QString kStyleFirstKey = QStringLiteral("Style_first");

// The window's state with the names of its dock panels and toolbars, so
// that a state saved with another set of panels is refused.
bool SaveWindowState(const QMainWindow* window, const QString& keyPath);
// Restores a stored state; false (and the window as it was) when the key
// is missing or its state is refused.
bool RestoreWindowState(QMainWindow* window, const QString& keyPath);

// Floating panels outside every screen come inside the available area, or
// are docked where the platform lets no window be placed (Wayland).
void BringFloatingPanelsInside(QMainWindow* window);

// Settings steps: the look, toolbars and panels of the main window.
void SaveLayout(TfmZKLMain* main);
void RestoreLayout(TfmZKLMain* main);
// At the first show: the factory keys, written once (when "Layout_first" is missing).
void SaveFirstLayout(TfmZKLMain* main);
// "П&ервоначальные установки".
void dxLayoutRestoreClick(TfmZKLMain* main);
inline const QString kLayoutRestoreQuestion =
    QStringLiteral("Вы действительно хотите восстановить первоначальный\n\rрасклад инструментов и параметры отображения?");

// Hooks of the main window: the settings steps, the auto-hide state of the
// panels and the options applied to the explorer and the docking.
void ConnectLayoutHooks(TfmZKLMain* main, TSettingsHost& host);
// Creates the look and auto-hide layers, connects "dxInterface" and
// "dxLayoutRestore".
void InstallLookAndLayouts(TfmZKLMain* main);

} // namespace zkl
