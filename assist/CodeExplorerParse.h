#pragma once
// The small text readers of the code explorer: each takes the text that
// follows a keyword hit and returns what stands at its start (a variable,
// function, class, link or attribute value), or an empty string. Pure
// functions over views, so the worker can hand them the rest of a long text
// without copying it.
//
// Character classes are exact ASCII sets; Cyrillic counts only where a
// routine names it. Positions returned are 1-based, 0 for none.
#include <QString>
#include <QStringView>

namespace zkl {

// ---- character classes ----
bool IsBlankChar(QChar c);        // blank, TAB, CR, LF
bool IsIdentChar(QChar c);        // 0-9 A-Z a-z _
bool IsIdentStartChar(QChar c);   // A-Z a-z _
bool IsNameChar(QChar c);         // ! - 0-9 A-Z a-z _
bool IsLinkChar(QChar c);         // ! - . / 0-9 : @ A-Z a-z \ _
bool IsSignatureChar(QChar c);    // blank characters, name characters, Ё ё А-я
// A letter or digit of the code page (Latin and Cyrillic of Windows-1251) or
// "_": the neighbours that keep a keyword from standing alone.
bool IsCodePageWordChar(QChar c);

// ---- identifier readers ----
QString IdentifierWithChars(QStringView text, QStringView extra);
QString IdentifierAfterPrefix(QStringView text, QStringView extra, bool strictStart);
QString IdentifierAtStart(QStringView text);
QString IdentifierWithIndex(QStringView text);
QString IndexedIdentifier(QStringView text);
QString FirstWordOfSet(QStringView text);
QString AttrValueAfterEq(QStringView text);

// ---- declaration readers ----

// The function name declared after `keyword` ("function" or "sub"), or empty
// when the hit is no declaration. The name must stand as a whole word after
// the keyword on the hit's own line, and an "end" before the keyword (as in
// "End Function") makes it a closing line.
QString CheckFunctionName(QStringView textAfter, QStringView keyword, QStringView line);
QString FunctionSignature(QStringView textFromKeyword);
QString NormalizeParamList(const QString& text);
int PosOfSecondSpace(QStringView text);
void ClassNameAndParent(QStringView textAfter, QString& name, QString& parent);
void ParseClassDecl(QStringView text, QString& name, QString& parent);
// The first balanced brace block, braces included; `start` its 1-based
// position, 0 (and an empty result) when there is none.
QString ExtractBraceBlock(QStringView text, int& start);
bool IsDeclarationLine(QStringView text);
// True when the word occurs (case-sensitive) with no link character on
// either side within its line.
bool ContainsWholeWord(QStringView word, QStringView text);
int PosNotInSet(QStringView text, QStringView alsoAllowed);
bool IsWordCharsOnly(QStringView text);
QString CollapseSpaces(const QString& text);

// ---- links and paths ----

// The link an attribute or include statement names; `isAddress` is set when
// a candidate was found (left alone otherwise).
QString ExtractLinkFromAttr(QStringView textAfter, bool& isAddress);
// The full path of `link` relative to the folder of `basePath`. Empty when
// the base has no folder (an unnamed document), when the link holds ":" (a
// drive path or an address), when ".." climbs above the root, or, with
// mustExist, when no such file exists.
QString ResolveRelativePath(const QString& basePath, const QString& link, bool mustExist);
bool IsKnownDocExt(const QString& ext);

} // namespace zkl
