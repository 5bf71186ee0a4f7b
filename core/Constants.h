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

// The document types the program opens, and those of them whose own
// opening handler (the browser) stays, the program adding only an edit verb.
inline const QStringList DocumentExts = {
    QStringLiteral("html"), QStringLiteral("htm"),  QStringLiteral("shtml"), QStringLiteral("shtm"),
    QStringLiteral("php"),  QStringLiteral("phtml"), QStringLiteral("phtm"), QStringLiteral("php2"),
    QStringLiteral("php3"), QStringLiteral("php4"), QStringLiteral("php5"),  QStringLiteral("inc"),
    QStringLiteral("pl"),   QStringLiteral("pm"),   QStringLiteral("cgi"),   QStringLiteral("java"),
    QStringLiteral("jav"),  QStringLiteral("class"), QStringLiteral("xml"),  QStringLiteral("xsd"),
    QStringLiteral("xsl"),  QStringLiteral("xslt"), QStringLiteral("dtd"),   QStringLiteral("js"),
    QStringLiteral("vbs"),  QStringLiteral("wrl"),  QStringLiteral("wrml"),  QStringLiteral("vrl"),
    QStringLiteral("vrml"), QStringLiteral("x3d"),  QStringLiteral("css"),   QStringLiteral("txt"),
    QStringLiteral("asp"),  QStringLiteral("curl"), QStringLiteral("wml")};
inline const QStringList EditVerbOnlyExts = {
    QStringLiteral("html"), QStringLiteral("htm"),  QStringLiteral("xml"), QStringLiteral("xsl"), QStringLiteral("wrl"),
    QStringLiteral("wrml"), QStringLiteral("vrl"),  QStringLiteral("vrml"), QStringLiteral("x3d")};

// The environment variable that names the program folder instead of the
// executable's own (installs that keep the data elsewhere, and tests).
inline constexpr char kProgramDirEnv[] = "ZKL_PROGRAM_DIR";

} // namespace zkl
