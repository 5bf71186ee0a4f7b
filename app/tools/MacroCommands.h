#pragma once
// The macro commands of the main window: record, stop, choose, play.
namespace zkl {

class TfmZKLMain;
class TMacroRecorder;

void InstallMacroTools(TfmZKLMain* main);
// The main window's recorder (nullptr before InstallMacroTools).
TMacroRecorder* MacroRecorderOf(const TfmZKLMain* main);

} // namespace zkl
