/*
 * Runs file dialogs of widgets that describe what they list by name and kind, without opening it.
 * One icon provider is shared by the dialogs here, and its address marks a dialog as guarded. The
 * open and save functions go through one helper that builds a dialog, sets it up, runs it and
 * hands back the choice. While it runs, the accept override puts the program's own question before
 * an existing file is overwritten. For a QFileDialog made elsewhere, an application-wide event
 * filter installs the same provider at polish time.
 */
#include "core/SafeFileDialog.h"
#include "platform/MessageBox.h"

#include <QAbstractFileIconProvider>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QMimeDatabase>

namespace zkl {
namespace {

class TNameOnlyIconProvider : public QAbstractFileIconProvider {
public:
    // Must be restated: overriding the other overload alone would hide this one, and the
    // icon(Folder) and icon(File) calls below would not compile.
    QIcon icon(IconType type) const override { return QAbstractFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo& info) const override
    {
        if (info.isDir())
            return icon(Folder);
        if (info.isFile())
            return icon(File);
        // Neither folder nor file, for example a device, a pipe or a broken link: an empty icon.
        return QIcon();
    }
    QString type(const QFileInfo& info) const override
    {
        if (info.isDir())
            return QStringLiteral("Папка");
        if (!info.isFile())
            return QString();
        // By the name alone: never opens the file.
        return QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension).comment();
    }
};

// The dialog does not take ownership of its provider, so this one must outlive the dialogs; a
// function static does, and is made at first use.
TNameOnlyIconProvider& NameOnlyProvider()
{
    static TNameOnlyIconProvider provider;
    return provider;
}

// One dialog as QFileDialog's static functions make it, guarded before it
// lists anything the user can reach.
QStringList RunFileDialog(QWidget* parent, const QString& dir, const QString& filter, QString* selectedFilter,
                          QFileDialog::Options options, QFileDialog::AcceptMode mode, QFileDialog::FileMode files)
{
    TFileDialog dialog(parent, QString(), dir, filter);
    KeepFileDialogFromReadingFiles(dialog);
    // setOptions replaces the whole set, so the two flags the constructor turned on have to be
    // added again here.
    dialog.setOptions(options | QFileDialog::DontConfirmOverwrite | QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(files);
    if (selectedFilter && !selectedFilter->isEmpty())
        dialog.selectNameFilter(*selectedFilter);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // Written back only after acceptance: a cancelled dialog leaves the caller's filter as it was.
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles();
}

class TFileDialogGuard : public QObject {
public:
    using QObject::QObject;
    // Sees the events of the application's objects, so it tests the cheap event type before the
    // cast. It returns false in each case, so the event still reaches its target.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish)
            if (auto* dialog = qobject_cast<QFileDialog*>(watched);
                dialog && dialog->iconProvider() != &NameOnlyProvider())
                KeepFileDialogFromReadingFiles(*dialog);
        return false;
    }
};

} // namespace

void KeepFileDialogFromReadingFiles(QFileDialog& dialog)
{
    dialog.setIconProvider(&NameOnlyProvider());
}

TFileDialog::TFileDialog(QWidget* parent, const QString& caption, const QString& directory, const QString& filter)
    : QFileDialog(parent, caption, directory, filter)
{
    KeepFileDialogFromReadingFiles(*this);
    // Qt's own question is switched off because accept() asks instead; with both, the user would
    // be asked twice.
    setOption(QFileDialog::DontConfirmOverwrite);
    setOption(QFileDialog::DontUseNativeDialog);
}

void TFileDialog::accept()
{
    // Options set after the constructor may have dropped these.
    setOption(QFileDialog::DontConfirmOverwrite);
    if (acceptMode() == QFileDialog::AcceptSave) {
        const QFileInfo chosen(selectedFiles().value(0));
        // A folder passes without a question, since accepting one only opens it in the dialog. Any
        // answer but Yes returns before the base class runs, so the dialog stays open for another
        // name.
        if (chosen.exists() && !chosen.isDir()
            && ShowGuardedMessage(MsgKind::Confirmation,
                                  FormatText(QStringLiteral("Файл \"%s\" уже существует.\n\rЗаменить его?"),
                                             {QDir::toNativeSeparators(chosen.absoluteFilePath())}),
                                  MsgButtons::YesNo, MsgAnswer::No, this)
                   != MsgAnswer::Yes)
            return;
    }
    QFileDialog::accept();
}

QStringList GetOpenFileNamesSafely(QWidget* parent, const QString& dir, const QString& filter,
                                   QString* selectedFilter, QFileDialog::Options options)
{
    return RunFileDialog(parent, dir, filter, selectedFilter, options, QFileDialog::AcceptOpen,
                         QFileDialog::ExistingFiles);
}

QString GetOpenFileNameSafely(QWidget* parent, const QString& dir, const QString& filter, QString* selectedFilter,
                              QFileDialog::Options options)
{
    // On cancel the list is empty and value(0) gives an empty string.
    return RunFileDialog(parent, dir, filter, selectedFilter, options, QFileDialog::AcceptOpen,
                         QFileDialog::ExistingFile)
        .value(0);
}

QString GetSaveFileNameSafely(QWidget* parent, const QString& dir, const QString& filter, QString* selectedFilter,
                              QFileDialog::Options options)
{
    return RunFileDialog(parent, dir, filter, selectedFilter, options, QFileDialog::AcceptSave,
                         QFileDialog::AnyFile)
        .value(0);
}

void GuardEveryFileDialog()
{
    // Makes a repeated call harmless. Without an application object nothing is installed and the
    // pointer stays null, so a later call can still do it.
    static TFileDialogGuard* guard = nullptr;
    if (guard || !QCoreApplication::instance())
        return;
    guard = new TFileDialogGuard(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(guard);
}

} // namespace zkl
