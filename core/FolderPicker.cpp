/*
 * Runs a modal folder dialog and hands the result back through the picker's own fields.
 * ExecuteBrowse builds the dialog on the stack, takes its starting folder from Directory or,
 * failing that, from RootFolder, and keeps SelectedPath in step with the user while exec runs.
 * Directory is written only after an accepted choice, so a cancel leaves the caller's value as it
 * was. Both callbacks are called while dialog_ still points at the dialog.
 */
#include "core/FolderPicker.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QStandardPaths>
#include <QWidget>

#include "core/SafeFileDialog.h"

namespace zkl {

TBrowseFolder::TBrowseFolder(QObject* owner)
    : QObject(owner)
{
}

QString TBrowseFolder::StartFolder(const QString& directory)
{
    QString d = directory;
    // The size test keeps the root: "/" stays "/", while "/home/user//" loses both slashes.
    while (d.size() > 1 && (d.endsWith(QLatin1Char('/')) || d.endsWith(QLatin1Char('\\'))))
        d.chop(1);
    return d;
}

namespace {

QString RootFolderPath(TBrowseFolders root)
{
    switch (root) {
    case TBrowseFolders::bfDesktop:
    case TBrowseFolders::bfDesktopDirectory:
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    case TBrowseFolders::bfPersonal:
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    case TBrowseFolders::bfFonts:
        return QStandardPaths::writableLocation(QStandardPaths::FontsLocation);
    case TBrowseFolders::bfPrograms:
    case TBrowseFolders::bfStartMenu:
        return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    case TBrowseFolders::bfMyComputer:
        return QStringLiteral("/");
    // Kinds without a case of their own start at home, among them bfDesktopExpanded, the default
    // of RootFolder.
    default:
        return QDir::homePath();
    }
}

// An empty path stays empty, so a missing selection does not turn into the root folder.
QString WithDelimiter(const QString& path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

} // namespace

bool TBrowseFolder::ExecuteBrowse()
{
    // The parent may be a QObject that is no widget; the cast then gives null and the active
    // window owns the dialog.
    QWidget* owner = qobject_cast<QWidget*>(parent());
    if (!owner)
        owner = QApplication::activeWindow();

    QFileDialog dlg(owner, Title);
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setOption(QFileDialog::ShowDirsOnly, ViewFlags.testFlag(TBrowseViewFlag::bvFileSysDirsOnly));
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    KeepFileDialogFromReadingFiles(dlg);

    const QString start = StartFolder(Directory);
    // A Directory that is gone, or that names a file, gives way to the RootFolder place.
    if (!start.isEmpty() && QFileInfo(start).isDir())
        dlg.setDirectory(start);
    else
        dlg.setDirectory(RootFolderPath(RootFolder));

    connect(&dlg, &QFileDialog::currentChanged, this, [this](const QString& path) {
        // A highlighted file clears the path, so a listener gets a folder or an empty string.
        SelectedPath = QFileInfo(path).isDir() ? path : QString();
        if (OnChange)
            OnChange(this, SelectedPath);
    });
    connect(&dlg, &QFileDialog::directoryEntered, this, [this](const QString& path) {
        SelectedPath = path;
        if (OnChange)
            OnChange(this, SelectedPath);
    });

    dialog_ = &dlg;
    SelectedPath = dlg.directory().absolutePath();
    // Once the window exists: placed over the window in front, centred on
    // it, a quarter of its height below its top.
    QMetaObject::invokeMethod(
        &dlg,
        [this, &dlg, owner] {
            QWidget* front = QApplication::activeWindow();
            if (!front || front == &dlg)
                front = owner;
            if (front && front != &dlg) {
                QRect f = front->frameGeometry();
                dlg.move(f.left() + f.width() / 2 - dlg.width() / 2, f.top() + f.height() / 4);
            }
            if (OnInitialized)
                OnInitialized(this);
        },
        Qt::QueuedConnection);

    const bool chosen = dlg.exec() == QDialog::Accepted;
    // dlg is a local object, so the pointer must be gone before it is destroyed.
    dialog_ = nullptr;
    if (!chosen)
        return false;
    const QString path = WithDelimiter(dlg.selectedFiles().value(0));
    Directory = path;
    SelectedPath = path;
    return true;
}

} // namespace zkl
