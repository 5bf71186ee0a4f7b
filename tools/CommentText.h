#pragma once
// Commenting and uncommenting a text in the five comment styles:
// 1 "#", 2 "//", 3 "/* */", 4 "<!-- -->", 5 "'" (1, 2 and 5 on every line).
// The results end their lines with CR LF; the editor writes them with its
// own line breaks.
#include <QString>
#include <QStringList>

namespace zkl {

// The lines of a text, split at CR LF, CR or LF; a final line break ends
// with an empty line (an empty text is one empty line).
QStringList SplitAtLineBreaks(const QString& text);

struct TCommentStyleFound {
    bool Found = false;
    int Style = 0;
};

// The style whose marker the text begins with, after characters up to
// U+0020 (blanks and control characters) at both ends are left out.
TCommentStyleFound DetectCommentStyle(const QString& text);

QString CommentText(const QString& text, int style);
QString UncommentText(const QString& text, int style);

} // namespace zkl
