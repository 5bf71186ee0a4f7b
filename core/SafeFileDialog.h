#pragma once
// Qt's own file dialog asks its icon provider for each file it lists, and
// the default provider reads a file's first bytes to tell its type: in
// /proc that read blocks for ever (/proc/kmsg), and the dialog hangs (as
// soon as "/proc/" is typed into its name box, or when it closes). Our
// dialogs tell types by name and kind only.
#include <QFileDialog>
#include <QString>
#include <QStringList>

class QWidget;

namespace zkl {

void KeepFileDialogFromReadingFiles(QFileDialog& dialog);

// Qt's file dialog, guarded as above, whose question before writing over
// an existing file is the program's own guarded box (default "Нет"): Qt's
// own box takes a letter typed on after Return as its answer. Always the
// dialog of widgets, which asks it.
class TFileDialog : public QFileDialog {
public:
    explicit TFileDialog(QWidget* parent, const QString& caption = QString(), const QString& directory = QString(),
                         const QString& filter = QString());

protected:
    void accept() override;
};

// The file dialogs of QFileDialog's static functions, guarded as above.
// `dir` may name a file: its folder is shown with the file chosen.
QStringList GetOpenFileNamesSafely(QWidget* parent, const QString& dir, const QString& filter,
                                   QString* selectedFilter = nullptr, QFileDialog::Options options = {});
QString GetOpenFileNameSafely(QWidget* parent, const QString& dir, const QString& filter = QString(),
                              QString* selectedFilter = nullptr, QFileDialog::Options options = {});
QString GetSaveFileNameSafely(QWidget* parent, const QString& dir, const QString& filter,
                              QString* selectedFilter = nullptr, QFileDialog::Options options = {});

// From now on every file dialog of the application is guarded when it is
// first polished, also one made elsewhere with QFileDialog's own static
// functions. Call once the application object exists.
void GuardEveryFileDialog();

} // namespace zkl
