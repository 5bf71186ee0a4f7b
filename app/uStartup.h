#pragma once
// The start kind (first start, new version) and the data folder, decided
// once at start-up before anything of this start writes settings.
#include <QString>

class QWidget;

namespace zkl {

// Creates the data folder and its subfolders when the program folder is writable.
void EnsureDataDir(bool programFolderWritable);
// The settings key of the program does not exist yet.
bool IsFirstRun();
// The stored AppVersion differs from this executable's (a missing one too);
// then informs the user and deletes the keys that start from defaults again.
bool CheckNewVersion(QWidget* parent = nullptr);
// Writes this executable's version as AppVersion.
void StoreAppVersion();
// The support files and shell entries of a first start or a new version.
void InstallSupportFiles(bool firstStart, bool programFolderWritable);

} // namespace zkl
