#pragma once
// Recent files: at most 15 paths, newest first, kept in the key
// "RecentFiles" (value name = value = path, in list order), and the
// drop-down of the Open button (pmRecentFiles) with the worksets.
#include <QObject>
#include <QStringList>

class QAction;
class QMenu;

namespace zkl {

class TfmZKLMain;
class TMenuRefill;

inline constexpr int kMaxRecentFiles = 15;

// The list, free of windows. Paths compare exactly (two names that differ
// in case are two files here).
class TRecentFiles {
public:
    QStringList Items;
    // Only a path of an existing file; it goes to the top.
    void Add(const QString& key);
    // LoadRecentFiles: the key's names in the order written, existing files only.
    void Load();
    // SaveRecentFiles: nothing for an empty list (the key keeps its rows);
    // otherwise the key is rewritten in one transaction.
    void Save() const;
};

QString RecentFilesKey();

// The main window's list and the Open button's drop-down.
class TRecentFilesHost : public QObject {
    Q_OBJECT
public:
    explicit TRecentFilesHost(TfmZKLMain* main);
    TRecentFiles Recent;
    // The drop-down: "Проекты" | "<нет файлов>", "Файлы" | "&Очистить историю".
    QMenu* pmRecentFiles;
    QMenu* ProjectsMenu; // the list of dxProjects
    QMenu* FilesMenu;    // the list of dxRecentFiles

    // Fills the drop-down from the lists.
    void pmRecentFilesPopup();
    // Refills the drop-down after the lists changed; while it shows (or a
    // list of it does) that waits until it hides: a menu rebuilt as it came
    // up made the menu it dropped from pop it up again from a closed menu.
    void Refresh();
    // Recent.Add, then Refresh.
    void Add(const QString& key);
    // Recent.Load, then Refresh.
    void Load();
    void dxClearRecentFilesClick();
    void dxRecentFilesClick(const QString& path);

private:
    TfmZKLMain* main_;
    TMenuRefill* refill_ = nullptr;
};

TRecentFilesHost* RecentFilesOf(TfmZKLMain* main);
// Called when a document window closes: the key goes to the recent files.
void AddRecentFile(const QString& key);
// Every open document, in window order (so the last ends at the top).
void AddOpenDocsToRecent(TfmZKLMain* main);

} // namespace zkl
