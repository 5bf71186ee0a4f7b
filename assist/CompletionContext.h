#pragma once
// Where the user is typing: the detectors that read the text in front of the
// caret (tag, attribute, braces, style attribute, CSS property, JavaScript
// object, previous word, PHP object class) and the text views they share.
// Everything here is a plain function of text; nothing touches an editor.
#include <QString>
#include <QStringList>
#include <functional>

#include "assist/CodeExplorerParse.h"

namespace zkl {

// The two views of the text in front of the caret.
struct TCaretText {
    // The whole text up to the caret (the selection start when text is
    // selected), every line end written as CR LF, so a line end counts two
    // characters whatever the document's own line ends are.
    QString Before;
    // The caret line up to the caret (at most the whole line).
    QString LineBefore;
    // The caret stands beyond the end of its line.
    bool BeyondEol = false;
};

// The document text with every line end (CR LF, LF or CR) written as CR LF;
// the explorer's character offsets count in this form.
QString NormalizeCrLf(const QString& text);
// Builds both views from a document text (any line ends) and 0-based line
// and column positions; columns may stand beyond the end of their line.
TCaretText CaretTextOf(const QString& docText, int caretLine, int caretColumn,
                       int selStartLine, int selStartColumn);
TCaretText CaretTextOf(const QString& docText, int caretLine, int caretColumn);

// Character sets (IsNameChar, IsIdentChar, IsBlankChar) are the explorer's.

// Text tests.
bool IsBlank(const QString& text);
bool IsIdentChars(const QString& text);
bool IsNameCharsOnly(const QString& text);
QString RemoveChars(const QString& text, const QString& chars);
// The longest run of name characters that ends just before `end`.
QString NameBefore(const QString& text, qsizetype end);
// Blank characters skipped, then identifier characters whose first is a
// letter or "_" (empty otherwise).
QString IdentifierAtStart(const QString& text);

// Detectors. Names come back lower-cased; empty means not found.
QString DetectTag(const QString& before);
struct TAttributeContext {
    QString Attribute;
    bool HasValues = false;
    bool IsEvent = false;
};
TAttributeContext DetectAttribute(const QString& lineBefore);
// True inside braces; `vrmlNode` gets the VRML node name in front of the brace.
bool DetectBraceContext(const QString& before, QString* vrmlNode);
bool InStyleAttribute(const QString& before);
QString DetectCssProperty(const QString& lineBefore);
QString DetectJsObject(const QString& lineBefore);
QString PreviousWord(const QString& before, bool beyondEol);

// The code explorer as the detectors and the contextual list read it. Every
// member may be empty (no explorer yet): it then finds nothing.
struct TExplorerQueries {
    // Character position (CR LF counted as two) of the recorded occurrence of
    // a variable ("$obj", compared ignoring case) in the active document;
    // -1 when there is none or the record comes from another file.
    std::function<int(const QString& variable)> VariablePos;
    // Caption of the class whose lower-cased caption equals the name; empty
    // when there is none.
    std::function<QString(const QString& lowerName)> ClassCaption;
    // Mode 1 classes, 2 members of a class and its ancestors, 3 addresses and
    // files, 4 variables and functions, 5 names of the user's functions.
    // Fills the names and (modes 1, 2, 4) the parallel extra texts; mode 2
    // adds the member names to `members`, mode 4 leaves them out.
    std::function<void(int mode, const QString& className, QStringList* names,
                       QStringList* extras, QStringList* members)>
        Query;
    // Declaration line of the user function with this caption (lower case,
    // "name()"); empty when there is none.
    std::function<QString(const QString& caption)> UserFunctionDeclaration;
};

// The "$name" in front of the nearest "->" of the line; empty when none.
QString PhpObjectVariable(const QString& lineBefore);
// The class named after "= new" that follows the variable at `pos` in the
// CR LF text; empty when the text there is not such an assignment.
QString PhpObjectClass(const QString& crlfText, int pos, const QString& variable);
QString DetectPhpObjectClass(const QString& lineBefore, const QString& crlfText,
                             const TExplorerQueries& explorer);
// The same with PhpObjectClass of the whole text given by its caller, which
// may read only what that needs.
using TPhpClassAt = std::function<QString(int pos, const QString& variable)>;
QString DetectPhpObjectClass(const QString& lineBefore, const TPhpClassAt& classAt,
                             const TExplorerQueries& explorer);

// All findings for one opening of the list.
struct TCompletionContext {
    QString Tag;
    QString Attribute;
    bool HasValues = false;
    bool IsEvent = false;
    bool BracesOrStyle = false;
    QString VrmlNode;
    QString CssProperty;
    QString JsObject;
    QString PrevWord;
    QString PhpClass;
    bool IncludeFlag = false; // previous word include / require / require_once
    bool NewFlag = false;     // previous word new / extends
    bool ThisFlag = false;    // previous word this
};

// What the detectors find in the whole text in front of the caret.
struct TBeforeFindings {
    QString Tag;
    bool Braces = false;
    QString VrmlNode;
    bool StyleAttribute = false;
    QString PrevWord;
};
TBeforeFindings DetectBefore(const QString& before, bool beyondEol);

// Runs every detector. `docText` is the whole document (any line ends); it
// is normalised only when a PHP object variable is found.
TCompletionContext DetectCompletionContext(const TCaretText& caret, const QString& docText,
                                           const TExplorerQueries& explorer);
// The same from findings made elsewhere and the caret line up to the caret.
TCompletionContext CompletionContextOf(const TBeforeFindings& before, const QString& lineBefore,
                                       const TPhpClassAt& classAt, const TExplorerQueries& explorer);

} // namespace zkl
