#pragma once
// Worksets ("проекты"): named lists of the open files with their
// selections and a root folder, kept as "<name>.wg" files in the worksets
// folder; the program's own "Последний рабочий набор" is written at every
// autosave tick and at shut-down and loaded at start-up. Also the commands
// that insert or append the text of a file into the active document.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/DocumentFile.h"

#include "core/DialogBase.h"

class QComboBox;
class QLineEdit;
class QToolButton;

class QMenu;

namespace zkl {

class TfmZKLMain;
class TfmEditor;

inline const QString kLastWorksetName = QStringLiteral("Последний рабочий набор");

// One document line: path|selection start|selection length|active. The
// older form has no active field.
struct TWorksetLine {
    QString Path;
    int SelStart = 0;
    int SelLength = 0;
    bool Active = false;
    bool operator==(const TWorksetLine&) const = default;
};

// The fields are taken from the right, so a "|" in a path stays in the
// path: four fields when the last three are numbers, else the three-field
// form. Nothing for a blank line or the root line ("//").
std::optional<TWorksetLine> ParseWorksetLine(const QString& line);
// The file's bytes: one line a document, then "// " and the root, CR LF
// after each; UTF-8, so every path on this system comes back as written.
QByteArray WorksetFileBytes(const QList<TWorksetLine>& lines, const QString& root);
// The largest workset file read: thousands of documents' lines.
constexpr qint64 kMaxWorksetSize = qint64(1) << 20;
// The lines of a workset file (UTF-8, or Windows-1251 for older files);
// none for a file that cannot be read or is over kMaxWorksetSize (which is
// not read at all): `outcome` and `size` tell which.
QStringList ReadWorksetFile(const QString& path, TDocumentRead* outcome = nullptr, qint64* size = nullptr);

// A name typed by the user is a file name inside the worksets folder:
// not empty, no "/", not "." or "..", not the program's own workset.
bool IsValidWorksetName(const QString& name);
// WorksetsDir + "/" + name + ".wg"; empty for a name that is no file name.
QString WorksetPathOf(const QString& name);
// The name of a workset file: its file name without ".wg".
QString WorksetNameOf(const QString& path);
// The names of the workset files, without the program's own.
void ListWorksets(QStringList& list);
// The root folder stored in a workset ("" when none).
QString WorksetRootOf(const QString& name);

// The program's own workset, written at every autosave tick and at exit.
QString ReservedWorksetPath();
// The window list's files as workset lines, read on the window's thread.
QList<TWorksetLine> WorksetLinesOf(TfmZKLMain* main);
enum class TWorksetWritten { Written, NoFiles, NoFolder, Failed };
// Writes the lines as the workset P (any thread: it touches no window).
// Without lines the program's own workset is removed and nothing written;
// with no root the workset's stored one is kept.
TWorksetWritten WriteWorksetFile(const QString& path, const QList<TWorksetLine>& lines,
                                 const std::optional<QString>& root, bool folderWritable);
// Writes the window list's files as the workset P. With no root the
// workset's stored one is kept. False when nothing was written.
bool SaveWorkset(TfmZKLMain* main, const QString& path, const std::optional<QString>& root, bool silent);
// Opens the workset's files (after closing all windows when asked) and
// makes it the current workset.
void LoadWorkset(TfmZKLMain* main, const QString& path, bool closeAll);
// Status panel 8 shows the current workset's name ("" for none).
void ShowWorksetName(TfmZKLMain* main, const QString& path);
// Refills the list "Проекты" (with the rest of the Open button's drop-down,
// once that is not showing).
void FillWorksetMenu(TfmZKLMain* main);
// Fills `menu` with one item per workset, each loading it.
void FillWorksetList(TfmZKLMain* main, QMenu* menu);

void dxSaveWGClick(TfmZKLMain* main);
void dxLoadWGClick(TfmZKLMain* main);
void dxCloseWGClick(TfmZKLMain* main);
void dxProjectsClick(TfmZKLMain* main, const QString& name);

// Inserts (before the caret line or over a non-blank selection) or
// appends the text of a file. A read-only document is left alone.
// False when the file cannot be read (no regular file, a read that would
// block) or is more than the document can take in; then `refusal` gets the
// file's line for the message (its path, and why when it is too big).
bool InsertFileText(TfmEditor* window, const QString& path, bool insert, QString* refusal = nullptr);
void dxAddFromFileClick(TfmZKLMain* main, bool insert);
// The file chooser of dxAddFromFileClick; tests install their own.
void SetInsertFileChooser(std::function<QStringList(QWidget* parent)> chooser);

class TfmWGSave : public TfmDialog {
    Q_OBJECT
public:
    explicit TfmWGSave(QWidget* parent = nullptr);
    QComboBox* peWGName;
    QLineEdit* beFile;
    QToolButton* beFileButton;
    QPushButton* btCancel;
    void peWGNameChange(int index);
    void beFileButtonClick();
    void btCloseClick();
};

class TfmWGLoad : public TfmDialog {
    Q_OBJECT
public:
    explicit TfmWGLoad(QWidget* parent = nullptr);
    QComboBox* peWGs;
    QPushButton* btDelete;
    QPushButton* btCancel;
    void btDeleteClick();
    void btCloseClick();
};

} // namespace zkl
