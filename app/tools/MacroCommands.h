#pragma once
// The macro commands of the main window: record, stop, choose, play.
#include <QList>
#include <QString>

class QKeyEvent;

namespace zkl {

class TfmEditor;
class TfmZKLMain;
class TMacroRecorder;
class TSynEdit;

void InstallMacroTools(TfmZKLMain* main);
// The main window's recorder (nullptr before InstallMacroTools).
TMacroRecorder* MacroRecorderOf(const TfmZKLMain* main);

// Runs one of the program's own editing commands on the editor, as a
// recording macro keeps it (see TMacroRecorder::RunCommand).
bool RunMacroCommand(TSynEdit* editor, const QString& name, const QList<long long>& args,
                     bool afterTypedChar = false);
// "Новый по шаблону": a new document from the template of that title, kept
// by a recording macro as a command that opens it again when played.
void RunNewWithTemplate(TfmZKLMain* main, const QString& title);
// A key that the document window handles itself (tag brackets, the user
// buffer, a closed block, a paired quote), run as such a command; false
// when the window leaves the key to the editor.
bool RunDocumentKey(TfmEditor* window, QKeyEvent* key);

} // namespace zkl
