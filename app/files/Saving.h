#pragma once
// Saving a document: its text in the document's own code page and
// line breaks, written through QSaveFile so a failed write leaves the old file whole; the
// optional backup beside the file; Save As, Save Copy and Save All.
#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <optional>

#include "core/editor/TextFormat.h"
#include "core/editor/TextSnapshot.h"

class QDialog;
class QWidget;

namespace zkl {

class TfmEditor;
class TfmZKLMain;
struct TAppOptions;

// The bytes a document's text is saved as: the text as it is, its line
// breaks as they are, the last line ended by the format's line break when
// it has none, in the format's code page (a UTF-8 mark in front when the
// format has one); nothing for an empty text. A character Windows-1251 cannot hold
// becomes '?': callers check first (FindUnsavableChar).
QByteArray TextForSaving(const QString& text, const TTextFormat& format = TTextFormat{});
// The same from the editor's own UTF-8 bytes. Pure and thread-safe, no
// QString on the way: autosave calls it off the UI thread.
QByteArray Utf8ForSaving(const QByteArray& editorUtf8, const TTextFormat& format);

// The first character of a text that Windows-1251 cannot hold, with its
// line (1-based); nothing when the whole text can be saved.
struct TUnsavableChar {
    QString Char;
    int Line = 0;
};
// The same from the editor's text in pieces (TTextSnapshot). With `bad`
// given, a Windows-1251 document's first character that the code page
// cannot hold is told there (the bytes then have '?' for it).
QByteArray PiecesForSaving(const TTextPieces& pieces, const TTextFormat& format,
                           std::optional<TUnsavableChar>* bad = nullptr);
std::optional<TUnsavableChar> FindUnsavableChar(const QString& text);
QString UnsavableCharText(const TUnsavableChar& found);
// The warning when typing, pasting or inserting a character that the
// document's Windows-1251 cannot hold.
QString UnholdableCharText(const QString& ch);

// The common cannot-save text for a path; with an error number, the real
// cause follows it in Russian with the system's name of the error.
QString CannotSaveText(const QString& path);
QString CannotSaveText(const QString& path, int error);
// The cause alone: "на носителе не осталось свободного места (ENOSPC)".
QString WriteErrorText(int error);

// The backup of a file: its full path followed by ".bkp".
QString BackupNameOf(const QString& path);

// Writes bytes to a path: into a new file beside it that then replaces it,
// so a failed write leaves the old file whole. A file with more than one
// name is written in place instead, after a copy of its old text is made
// beside it (and put back on a failure), so all its names share the text.
// Refuses (false) a read-only file or a folder the permission bits or the
// mount do not let us write. With modeOf set, the file gets that file's
// permission bits before any byte is written. `error` gets the errno of a
// failure (0 on success). Once `stop` turns true the write ends with
// ECANCELED and the file is as it was, unless the new text already took its
// place (or, for a file with several names, began to be written into it).
bool WriteFileBytes(const QString& path, const QByteArray& bytes, const QString& modeOf = QString(),
                    int* error = nullptr, const std::atomic_bool* stop = nullptr);
// Tests: a hook that makes a write of a path fail with the errno it gives
// (0 lets it go on). Called from the autosave worker too.
using WriteFaultHook = std::function<int(const QString& path)>;
void SetWriteFaultHook(WriteFaultHook hook);
// Replaces the file's backup by a copy of the file; false when it fails.
bool MakeBackup(const QString& path, const std::atomic_bool* stop = nullptr);

// The options saving reads (SaveBKP); none set means no backups.
void SetSavingOptions(const TAppOptions* options);

// The save dialog: gets the proposed file name, gives the chosen path or ""
// when cancelled. Tests install their own; an empty chooser restores the
// real dialog.
using SaveFileChooser = std::function<QString(QWidget* parent, const QString& proposedName)>;
void SetSaveFileChooser(SaveFileChooser chooser);

// Runs the modal dialogs of saving, worksets and recovery; gives the
// dialog's result. Tests install their own to fill in and press buttons;
// an empty runner restores exec().
using SavingDialogRunner = std::function<int(QDialog* dialog)>;
void SetSavingDialogRunner(SavingDialogRunner runner);
// `unasked`: a dialog that comes by itself (at start-up), shown guarded
// against keys typed before it could be read.
int RunSavingDialog(QDialog* dialog, bool unasked = false);

// Saves the window's document; an unnamed one goes to SaveDocAs. Sets the
// window's SaveSucceeded; a failure shows a message and leaves the document
// modified. A big document is read a slice at a time and encoded and
// written off the window's thread, with the progress on the status bar;
// keys and clicks meanwhile wait until the save is done (they are not
// lost), and the document stays modified when its text changed after it
// was read.
bool SaveDoc(TfmEditor* window);
// A save of a big document is running (its progress is shown).
bool SaveInProgress();
// How long a save runs before its progress window (with "&Отмена") shows
// (300 ms; tests set 0).
void SetSaveProgressDelay(int ms);
// Closes the widget once the running save is done (a close asked for
// meanwhile waits for it rather than ending under it).
void CloseWhenSaved(QWidget* widget);
// The save before a preview: the save command for the active document,
// except when it is unmodified and its file exists (nothing to write).
void SaveBeforePreview(TfmZKLMain* main);
// Save As, or with copy set Save Copy (the window keeps its file, name,
// language and modified state).
bool SaveDocAs(TfmEditor* window, bool copy = false);
// Saves every modified document window in the order they were opened,
// stopping after the first one still modified afterwards; untouched
// documents' files are left as they are.
void SaveAllDocs(TfmZKLMain* main);

// Reads the document's text again from its file (Revert). A file that can
// no longer be read keeps the text and the modified mark, and says so.
// `oneEdit`: as one undo step, so undo brings the edits back (unless the
// file's long lines have to be cut).
bool RevertDoc(TfmEditor* window, bool oneEdit = false);
// "&Вернуть ": asks, then reverts a modified document that has a file.
void dxRevertClick(TfmZKLMain* main);
// "Отменит&ь сохранение": loads the backup's text into the editor, modified.
void dxCancelSaveClick(TfmZKLMain* main);
// "Новый по шаблону": the template titles, or "<нет шаблонов>" alone.
void dxNewWithTemplatePopup(TfmZKLMain* main);
// Refills "Новый по шаблону" after the templates changed (once it is hidden).
void RefreshTemplateMenu(TfmZKLMain* main);

// Connects the commands of saving, autosave, worksets, recent files and
// the position history to their handlers.
void InstallSavingCommands(TfmZKLMain* main);

} // namespace zkl
