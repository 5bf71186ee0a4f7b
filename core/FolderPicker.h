#pragma once
// The folder picker: a folder dialog that returns the chosen folder with a
// trailing "/". It is Qt's own (non-native) folder dialog, so it behaves the
// same everywhere and can be driven in tests.
#include <QFlags>
#include <QObject>
#include <QString>
#include <functional>

class QFileDialog;

namespace zkl {

enum class TBrowseViewFlag {
    bvBrowseForComputer = 0x1000,
    bvBrowseForPrinter = 0x2000,
    bvDontGoBelowDomain = 0x2,
    bvFileSysAncestors = 0x8,
    bvFileSysDirsOnly = 0x1,
    bvStatusText = 0x4,
};
Q_DECLARE_FLAGS(TBrowseViewFlags, TBrowseViewFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TBrowseViewFlags)

// The folder the dialog starts from when no Directory is given. This system
// has no shell namespace: the folders that exist here map to their
// freedesktop places, the rest start at the user's home folder.
enum class TBrowseFolders {
    bfControlPanel, bfDesktop, bfDesktopExpanded, bfDesktopDirectory, bfFavorites, bfFonts,
    bfMyComputer, bfNetwork, bfNetworkNeighborhood, bfPersonal, bfPrograms, bfPrinters,
    bfRecent, bfRecycleBin, bfSendto, bfStartMenu, bfStartup, bfTemplates,
};

class TBrowseFolder : public QObject {
    Q_OBJECT
public:
    explicit TBrowseFolder(QObject* owner = nullptr);

    QString Directory; // preselected when it exists; after a choice, the folder with "/"
    QString Title;
    TBrowseViewFlags ViewFlags = {TBrowseViewFlag::bvFileSysDirsOnly, TBrowseViewFlag::bvStatusText};
    bool PathInStatus = true;
    TBrowseFolders RootFolder = TBrowseFolders::bfDesktopExpanded;
    std::function<void(TBrowseFolder* sender)> OnInitialized;
    std::function<void(TBrowseFolder* sender, const QString& path)> OnChange;

    // The folder of the current selection while the dialog is open; after a
    // cancel it still holds the last selection, so read it only after true.
    QString SelectedPath;

    // true when the user chose a folder.
    bool ExecuteBrowse();
    // The dialog while it is shown, nullptr otherwise.
    QFileDialog* Dialog() const { return dialog_; }

    // The folder handed to the dialog for a Directory: without its trailing
    // delimiter, except for the root "/".
    static QString StartFolder(const QString& directory);

private:
    QFileDialog* dialog_ = nullptr;
};

} // namespace zkl
