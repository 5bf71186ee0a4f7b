#pragma once
// Saving a document: the trimmed text as CR LF lines of Windows-1251 bytes,
// written through QSaveFile so a failed write leaves the old file whole.
#include <QByteArray>
#include <QString>

namespace zkl {

class TfmEditor;

// The bytes a document's text is saved as: stripped at both ends of
// characters up to code 32, every line ended by CR LF (the last one too).
QByteArray TextForSaving(const QString& text);

// The common cannot-save text for a path.
QString CannotSaveText(const QString& path);

// Saves the window's document; an unnamed one goes to SaveDocAs. Sets the
// window's SaveSucceeded; a failure shows the cannot-save box and leaves the
// document modified.
bool SaveDoc(TfmEditor* window);
// Asks for a file name, then saves there.
bool SaveDocAs(TfmEditor* window);
// Writes the document to a path without asking; true on success.
bool WriteDocFile(TfmEditor* window, const QString& path);

} // namespace zkl
