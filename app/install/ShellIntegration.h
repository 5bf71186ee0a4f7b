#pragma once
// The program's entries for the desktop shell: the open-in command for every
// file, associations of file extensions (open or edit verbs, icon, New
// menu), the browser button's entry, and the association dialog.
//
// The entries are kept in the settings store's classes and machine roots,
// as the program has always kept them; nothing outside the program reads
// them here, and nothing system-wide is written. The user's own menu entry
// (a .desktop file) is written by the install step.
#include <QString>
#include <QStringList>

#include "core/DialogBase.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace zkl {

class TfmZKLMain;

// The command text: the executable in double quotes, a blank and "%1".
QString ShellCommandText();
// The executable the entries name (the running one unless a test sets one).
QString ShellExecutable();
void SetShellExecutable(const QString& path);

bool IsOpenWithRegistered();
void RegisterOpenWith();
void UnregisterOpenWith();

bool IsUserExt(const QString& ext);
bool IsEditVerbOnlyExt(const QString& ext);
bool IsExtAssociated(const QString& ext);
void AssociateExt(const QString& ext);
void UnassociateExt(const QString& ext);
void RegisterExtFull(const QString& ext);
void RegisterEditVerb(const QString& ext);
void UnregisterEditVerb(const QString& ext);
void ClearExtClass(const QString& ext);
void AddUserExt(const QString& ext);
void RemoveUserExt(const QString& ext);
// The extensions the user added, in the order stored.
QStringList UserExts();
// What "Добавить" takes from the edit: trimmed and lower-cased; empty when
// it holds anything but letters, digits, "_" and "-" (a "." or "\" would
// make another key).
QString NormalizeNewExt(const QString& text);

bool IeButtonRegistered();
void RegisterIeButton();
void RemoveIeButton();

// No shell extension exists on this system: the registration never runs;
// not silent, the user is told so. Gives whether it ran (never).
bool RegisterShellExt(bool unregister, bool silent);
// The registrations of a first start or a new version, made silently.
void RegisterShellEntries();

class TfmFilesAssociate : public TfmDialog {
    Q_OBJECT
public:
    explicit TfmFilesAssociate(QWidget* parent = nullptr);

    QTabWidget* PageControl;
    QListWidget* lbAvailable;
    QListWidget* lbRegistered;
    QToolButton* sbRegAll;
    QToolButton* sbReg;
    QToolButton* sbUnReg;
    QToolButton* sbUnRegAll;
    QLineEdit* edAdd;
    QPushButton* sbAdd;
    QCheckBox* cbAnyFile;
    QCheckBox* cbIEBtn;
    QPushButton* btPutToFileProps;
    QPushButton* btDelFromFileProps;

    void sbRegAllClick();
    void sbRegClick();
    void sbUnRegClick();
    void sbUnRegAllClick();
    void sbAddClick();

private:
    void Move(QListWidget* from, QListWidget* to, bool all, bool associate);
};

// Connects "dxExtAssociate".
void InstallShellIntegration(TfmZKLMain* main);

} // namespace zkl
