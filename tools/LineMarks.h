#pragma once
// Bookmarks and line marks in the editor's gutter. Bookmark n is marker n
// (0..9); a line mark is the marker of its kind (10..14).
#include <QList>
#include <array>
#include <functional>

class QsciScintilla;

namespace zkl {
class TSynEdit;
}

namespace zkl {

enum TLineMarkKind : int { mkPointer = 10, mkQuestion = 11, mkImportant = 12, mkBug = 13, mkError = 14 };

constexpr unsigned kBookmarkMask = 0x3FFu;
constexpr unsigned kLineMarkMask = 0x1Fu << 10;
// The whole-line background of a line mark while marks are lit: this marker
// plus the kind less mkPointer.
constexpr int kMarkBackground0 = 18;
constexpr unsigned kMarkBackgroundMask = 0x1Fu << kMarkBackground0;
// The gutter's margins: line numbers, bookmarks, line marks beside them (so
// a click tells the two apart), then the fold margin.
constexpr int kNumberMargin = 0;
constexpr int kBookmarkMargin = 1;
constexpr int kLineMarkMargin = 2;
constexpr int kFoldMargin = 3;

// The kind of the pressed mark button ("&Указатель" at start).
int CurrentMarkKind();
void SetCurrentMarkKind(int kind);

// Defines the line-mark glyphs in an editor.
void DefineLineMarkers(QsciScintilla* editor);

// After a bookmark was set or cleared on the caret line: the line keeps a
// line mark of the kind exactly when it holds a bookmark; line marks on
// lines without a bookmark go.
void AddImageMark(QsciScintilla* editor, int kind);

// The first 0-based line at or after `from` holding a marker of `mask`,
// -1 when none: the component's own search, so commands never walk every line.
int NextMarkedLine(QsciScintilla* editor, int from, unsigned mask);

// Line mark kind on a 0-based line, 0 for none.
int LineMarkKindAt(QsciScintilla* editor, int line);

// Gutter click on a line: with a bookmark the kind of its mark is set (-1:
// the next kind); without one the first free bookmark is set on the caret
// line through `runCommand` (the numbered set-bookmark command).
void ToggleLineMark(QsciScintilla* editor, int line, int kind,
                    const std::function<void(int command)>& runCommand);

} // namespace zkl

namespace zkl {

// Removes every mark of a 0-based line, bookmarks included.
void DeleteLineMarks(QsciScintilla* editor, int line);
// Removes every bookmark and line mark; false when there was none.
bool ClearAllMarks(QsciScintilla* editor);
// After text was deleted or lines joined, markers of several lines pile up
// on one: a line keeps its first line mark, and a line mark without a
// bookmark on its line goes.
void NormalizeLineMarks(QsciScintilla* editor);

// The bookmarks and line marks of the lines from `first` to `last`, to be
// put back after a replacement that spans them (the component gathers the
// markers of the lines it removes on the first line).
class TKeptMarkers {
public:
    TKeptMarkers(TSynEdit* e, int first, int last);
    // The 0-based lines that held a marker.
    QList<int> Lines() const;
    // Each marker back to its line, or to the line `newLineOf` gives for
    // it; onto the new last line when the text got shorter.
    void Restore(int newLast, const std::function<int(int oldLine)>& newLineOf = {});

private:
    struct TLineMarkers {
        int Line = 0; // 0-based
        unsigned Mask = 0;
    };
    void ForMarkedLines(int from, int to, const std::function<void(int)>& visit) const;
    void DeleteEveryMarker(int line, int n) const;
    TSynEdit* e_;
    int first_, last_;
    std::array<int, 10> column_{};
    QList<TLineMarkers> saved_;
};

} // namespace zkl
