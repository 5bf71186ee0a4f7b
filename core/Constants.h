#pragma once
// Names and fixed lists that several parts of the program share.
#include <QString>
#include <QStringList>

namespace zkl {

// The data folder beside the executable, and the files and folders in it.
inline const QString kDataDirName = QStringLiteral("ZKL_Main");
inline const QString kHelpFileName = QStringLiteral("ZKL.hlp");
inline const QString kHelpContentsFileName = QStringLiteral("ZKL.cnt");
inline const QString kWorksetsDirName = QStringLiteral("WG");
inline const QString kSchemesDirName = QStringLiteral("HL");
inline const QString kMacrosDirName = QStringLiteral("Macros");

// Lower-case extensions without the leading ".".
inline const QStringList ArchiveExts = {QStringLiteral("zip"), QStringLiteral("rar"),
                                        QStringLiteral("exe")};
inline const QStringList ImageExts = {
    QStringLiteral("bmp"),  QStringLiteral("tif"),  QStringLiteral("gif"), QStringLiteral("jpg"),
    QStringLiteral("jpeg"), QStringLiteral("jpe"),  QStringLiteral("ico"), QStringLiteral("png"),
    QStringLiteral("tiff"), QStringLiteral("wbmp"), QStringLiteral("wbm"), QStringLiteral("pct")};

// The environment variable that names the program folder instead of the
// executable's own (installs that keep the data elsewhere, and tests).
inline constexpr char kProgramDirEnv[] = "ZKL_PROGRAM_DIR";

} // namespace zkl
