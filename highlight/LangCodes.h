#pragma once
// Language codes of documents and schemes: 0 none, 1 HTML, 2 XML, 3 VRML,
// 4 PERL, 5 JAVA, 6 JS, 7 VBS, 8 CSS, 9 PHP; their scheme files and the
// default fold-region blocks that are put into a freshly written scheme.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zkl {

// The code of a document file by its extension (case ignored); 0 for a
// missing file and for "txt", 1 for any extension not listed (PHP pages
// open with the HTML scheme).
int LangCodeByExt(const QString& filePath);
// The scheme file of a code inside the schemes folder ("HTML.hlr" for a
// code out of range); empty for code 0.
QString SchemeFileByCode(int code, const QString& schemesDir);
// "HTML" ... "PHP" for 1..9; empty otherwise.
QString LangNameByCode(int code);
// The language of a dotted extension (".php3" -> "PHP"), empty when none.
QString LangByExt(const QString& dottedExt);

// The nine default blocks, line by line, as they go into a scheme file.
void DefaultFoldingCss(QStringList& lines);
void DefaultFoldingJava(QStringList& lines);
void DefaultFoldingPhp(QStringList& lines);
void DefaultFoldingXml(QStringList& lines);
void DefaultFoldingVrml(QStringList& lines);
void DefaultFoldingVbs(QStringList& lines);
void DefaultFoldingJs(QStringList& lines);
void DefaultFoldingPerl(QStringList& lines);
void DefaultFoldingHtml(QStringList& lines);
// The block of a language name ("CSS" ...), empty for none.
QStringList DefaultFoldingFor(const QString& langName);

// Puts the default block of the extension's language after the line that
// holds "<Scheme" in the scheme file. A file that already holds a fold
// block is left alone. Errors are swallowed, as the designer expects.
void AddDefaultFolding(const QString& schemePath, const QString& dottedExt);
// The same on a scheme file's bytes: the bytes with the block put in.
QByteArray WithDefaultFolding(const QByteArray& bytes, const QString& dottedExt);

} // namespace zkl
