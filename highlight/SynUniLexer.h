#pragma once
// The editor side of the highlighter: a QScintilla lexer that styles a
// document from a shared compiled scheme. Scintilla holds UTF-8; the
// scheme works on Windows-1251 bytes, so each line is mapped to its bytes
// and the styles are spread back over the UTF-8 bytes of each character.
#include <Qsci/qscilexercustom.h>

#include <QElapsedTimer>
#include <QFont>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "highlight/HighlightScheme.h"

class QsciScintilla;

namespace zkl {

class TSynUniLexer : public QsciLexerCustom {
    Q_OBJECT
public:
    explicit TSynUniLexer(std::shared_ptr<THighlightScheme> scheme, QObject* parent = nullptr);
    ~TSynUniLexer() override;

    const std::shared_ptr<THighlightScheme>& Scheme() const { return scheme_; }

    const char* language() const override { return "UniLanguage"; }
    QString description(int style) const override;
    const char* wordCharacters() const override { return wordChars_.c_str(); }
    QColor defaultColor(int style) const override;
    QColor defaultPaper(int style) const override;
    QFont defaultFont(int style) const override;
    void styleText(int start, int end) override;
    void setEditor(QsciScintilla* editor) override;

    // The font the styles are built on (bold, italic and underline are
    // applied per style).
    void SetBaseFont(const QFont& font);

    // Restyles the whole document from line 0 with the current scheme.
    void Restyle();
    // Styles from line 0 to the end of the screen again (the styles or the
    // font changed); the rest is styled when it shows.
    void RestyleShown();
    // Styles what an edit left unstyled, up to the end of the screen, so the
    // fold levels of the changed lines stand before the next paint.
    void StyleToScreenEnd();
    // Runs `action` with every styling request cut at the end of the screen.
    void StyleShownOnly(const std::function<void()>& action);

    // The highlighter's tokens of editor line `line` (0-based), as [from, to)
    // positions of the editor's text in line order; the text up to that line
    // is styled first, so the line starts in its true state.
    std::vector<std::pair<long, long>> LineTokens(int line);
    // The names of the highlighter's ranges the character before position
    // `pos` stands in, innermost first; the text up to its line is styled
    // first.
    QStringList RangeNamesBefore(long pos);
    // Where the text of the page's style or script element that position
    // `pos` stands in begins (right after its start tag), or -1 when it
    // stands in none; the text up to its line is styled first. The look
    // goes up no further than the line holding `floor`: an element that
    // began above it gives `floor`.
    long RawTextStartBefore(long pos, long floor = 0);

private:
    // Styling goes on in the background, a slice at a time, once the user
    // pauses: a jump to the end of a big document (Ctrl+End, a search, a
    // bracket's partner) then finds it styled instead of styling it all
    // inside that one key. A slice stops before the line of the editor's
    // gap, so the gap never moves far.
    void ScheduleBackground(int delayMs);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void StyleSlice();
    void ApplyStyles();
    // Fills cp_ (and widths_ for UTF-8) with the line's characters in the
    // scheme's code page; true when every character is one byte.
    bool ToSchemeBytes(const unsigned char* p, int n, bool utf8);
    // Editor line `line` (styled up to it) into cp_: its position, its start
    // state, and whether every character is one byte; false for no line.
    bool LoadSchemeLine(int line, long* from, int* state, bool* plain);
    // Between an editor position and a character of the line in cp_ that
    // LoadSchemeLine loaded at `from`.
    int SchemeIndexOf(long from, bool plain, long pos) const;
    long EditorPosOf(long from, bool plain, int index) const;
    // Opens the folded block of header `line` (fold level `level`) before it
    // stops being a header.
    void UnfoldBlock(int line, int level);
    long ShownEnd() const; // position of the end of the last line shown
    int LookIndex(int style) const;

    std::shared_ptr<THighlightScheme> scheme_;
    std::string wordChars_;
    QFont base_;
    int appliedGeneration_ = -1;
    bool shownOnly_ = false;
    std::vector<unsigned char> cp_;     // the line as Windows-1251 bytes
    std::vector<unsigned char> widths_; // UTF-8 length of each of them
    std::vector<unsigned char> styles_; // style of each byte of cp_
    std::vector<char> out_;             // styles per UTF-8 byte
    // The state each styled line ends in, from line 0 on. Kept here, not in
    // the widget's line states: the widget redraws on every change of one,
    // and the state changes on most lines that open or close a fold. The
    // widget styles from the first line an edit touched, so the lines above
    // it keep their index and their entry.
    std::vector<int> endStates_;
    QTimer background_;
    QMetaObject::Connection edits_;
    bool inSlice_ = false;
    // Between the first and the last step of an undo or redo: the editor's
    // scroll range set at the last step would otherwise style everything
    // from the earliest step to the view (the whole text, when a replace-all
    // over it is undone with the view at its end), just before the caret
    // goes back to where the undo began and the paint styles what it shows.
    bool inUndoRedo_ = false;
    long sliceBytes_ = 16 * 1024; // adapted to take about kSliceMs
};

// Styles `editor` from `scheme` (a new lexer owned by the editor), with
// fold levels for its fold margin; none removes the highlighter.
TSynUniLexer* AttachHighlighter(QsciScintilla* editor, std::shared_ptr<THighlightScheme> scheme);

// Colour of a scheme colour value ($00BBGGRR; system colours and the
// default map to palette roles), as text (`foreground`) or background.
QColor SchemeColour(int32_t value, bool foreground);

} // namespace zkl
