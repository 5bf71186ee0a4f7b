#pragma once
// The main window's menus, toolbars and pop-up menus, built from the named
// commands. Every command the menus show has one row in the command table
// (caption, keys, image, hint); the owner of the command connects it with
// TfmZKLMain::SetCommand, and until then it stays disabled.
#include <QString>
#include <QStringList>
#include <vector>

class QAction;
class QMenu;
class QToolBar;
class QActionGroup;

namespace zkl {

class TfmZKLMain;

struct TCommandText {
    const char* name;    // the design's name, "dxPrint"
    const char* caption; // with "&" before the access letter
    const char* keys;    // QKeySequence text, "" for none
    const char* icon;    // freedesktop icon name, "" for none
    const char* hint;    // status-bar hint, "" for the caption without "&"
    bool check = false;  // a check button
};

// Every command of the menus, toolbars and the main window's pop-ups.
const std::vector<TCommandText>& CommandTable();
const TCommandText* FindCommandText(const QString& name);

// The addresses behind the two Help launchers: reserved placeholders.
QString ProjectSiteAddress();
QString AuthorMailAddress();

// The menus, bars and pop-ups of one main window. Object names are the
// design's, so other parts find a menu with findChild<QMenu*>("pmMarks").
struct TMainMenus {
    QMenu* miFiles = nullptr;
    QMenu* miEdit = nullptr;
    QMenu* dxSearch = nullptr;
    QMenu* miView = nullptr;
    QMenu* miService = nullptr;
    QMenu* miWindow = nullptr;
    QMenu* miHelp = nullptr;
    QMenu* dxChildren = nullptr;      // "&Открытые формы", the list "Формы"
    QMenu* dxNewWithTemplate = nullptr;
    QMenu* dxToolbars = nullptr;
    QMenu* pmWindows = nullptr;       // right click on the tab strip
    QMenu* pmRecentFiles = nullptr;   // drop-down of "&Открыть файл..."
    QMenu* dxProjects = nullptr;      // worksets inside pmRecentFiles
    QMenu* dxRecentFiles = nullptr;   // recent files inside pmRecentFiles
    QMenu* mpHighlighters = nullptr;  // drop-down of "Подсветка &синтаксиса..."
    QMenu* pmMarks = nullptr;         // drop-down of "&Метки"
    QMenu* pmHistoryPrior = nullptr;  // drop-down of "Назад"
    QMenu* pmHistoryNext = nullptr;   // drop-down of "Вперед"
    QMenu* pmEditor = nullptr;        // the editor's context menu
    QToolBar* tbStandard = nullptr;   // "Стандартная"
    QToolBar* tbEdit = nullptr;       // "Редактирование"
    QActionGroup* hlGroup = nullptr;
    QActionGroup* markGroup = nullptr;
    QActionGroup* selModeGroup = nullptr;
};

// Gives every command of the table its caption, keys, image and hint and
// builds the menu bar, the two toolbars and the pop-up menus.
void BuildMainMenus(TfmZKLMain* main, TMainMenus& menus);

// Captions of the main menu bar, in order.
QStringList TopMenuCaptions();

} // namespace zkl
