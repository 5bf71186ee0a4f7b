#pragma once
// The document editor control: QScintilla behind the interface the rest of
// the program speaks. Every position here is a character index into the
// document's text as Text() gives it (UTF-16 units: for a Windows-1251
// document one byte of the file is one character; a line break counts as
// the characters it is made of, two for CR LF, one for LF or CR), lines and
// columns are counted from 1 unless a name says otherwise, and lines are
// counted as a string list counts them (a final line break opens no further
// line). QScintilla itself counts UTF-8 bytes; the conversion happens only
// inside this class.
#include <Qsci/qsciscintilla.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "core/DocumentFile.h"
#include "core/editor/TextFormat.h"

namespace zkl {

// Numbered editor commands of the menus and tools.
enum EditorCommand : int {
    ecGotoMarker0 = 301, ecGotoMarker9 = 310,
    ecSetMarker0 = 351, ecSetMarker9 = 360,
    ecContextHelp = 490,
    ecBlockIndent = 610, ecBlockUnindent = 611,
    ecUpperCaseBlock = 625, ecLowerCaseBlock = 626, ecToggleCaseBlock = 627,
    ecAutoCompletion = 650,
};

// Selection modes: 0 normal, 1 lines, 2 columns.
enum class TSelectionMode { Normal = 0, Line = 1, Column = 2 };

// What changed since the last status report (the editor kit's status flags).
enum StatusChange : unsigned {
    scCaretX = 1u << 0, scCaretY = 1u << 1, scInsertMode = 1u << 2,
    scModified = 1u << 3, scSelection = 1u << 4, scReadOnly = 1u << 5,
    scAll = 0x3Fu,
};

// Marker numbers: bookmarks 0..9 are markers 0..9; the line marks of the
// tools use their kind (10..14) as marker number; the painting of special
// lines uses markers from 16 up.
constexpr int kBookmarkCount = 10;

// Smart tab stop: the display column (0-based, TABs expanded to `tabWidth`)
// of the next word of `lineAbove` that starts right of display column
// `column`; -1 when that line has none there.
int SmartTabColumn(const QString& lineAbove, int column, int tabWidth);

class TSynEdit : public QsciScintilla {
    Q_OBJECT
public:
    // The editor kit's numbered command a key stands for (0: none).
    int CommandForKey(const QKeyEvent* event) const;
    explicit TSynEdit(QWidget* parent = nullptr);

    // --- text -----------------------------------------------------------
    // Replaces the whole text with the bytes of a file in the format they
    // are found in (DetectTextFormat): a Windows-1251 file byte for byte
    // (NUL and 0x98 included), a UTF-8 file as it is without its mark; the
    // line breaks stay as they are and new ones take the prevailing one.
    // Clears undo and the modified state. Gives the format found; a text of
    // plain ASCII keeps the document's code page.
    TTextFormat LoadFromBytes(const QByteArray& bytes);
    // The same for a text already in the editor's UTF-8, in a given format.
    void LoadUtf8(const QByteArray& utf8, const TTextFormat& format);
    // As LoadFromBytes, but as one undo step (undo brings back the text
    // before, modified); the editor is then unmodified.
    TTextFormat ReplaceFromBytes(const QByteArray& bytes);
    // Replaces the whole text (every line break becomes the document's), as
    // one undo step.
    void SetText(const QString& text);
    // The whole text, read by length so NUL characters survive.
    QString Text() const;
    // A copy of the editor's own UTF-8 bytes that belongs to the caller
    // alone (nothing keeps it once the caller lets it go, so a big document
    // is never held twice between operations): one copy, no decoding. It is
    // written into `buffer` when that is the caller's own and has the room
    // (a buffer whose pages were touched off the main thread makes the copy
    // one memcpy).
    QByteArray Utf8Bytes(QByteArray buffer = {}) const;
    // The bytes [from, to) of the text, clamped to it.
    QByteArray Utf8Bytes(long from, long to, QByteArray buffer = {}) const;
    int TextLength() const; // in characters

    // The code page the text is kept in, and the line break that Return and
    // every inserted line break take. A Windows-1251 document refuses a
    // character that code page cannot hold (see charRefused).
    TTextEncoding Encoding() const { return encoding_; }
    void SetEncoding(TTextEncoding encoding) { encoding_ = encoding; }
    // The same as an edit of the document: one undo step of its own (undo
    // and redo switch the code page back and forth), the document modified,
    // encodingChanged emitted each time.
    void ChangeEncoding(TTextEncoding encoding);
    // The step just undone is one the user never asked to keep (a run that
    // was stopped and undone whole): redo, by key or command, stops before
    // it, until an edit drops it from the redo steps.
    void BarRedo() { redoBarAfter_ = 0; }
    // The longest line an insertion may make: a longer one is broken (see
    // linesBroken). Loading a text is not bounded here (see CutLongLines);
    // a whole text given by SetText (a duplicate) is bounded as a loaded
    // file is, at kMaxShownLine.
    qsizetype MaxLine() const { return maxLine_; }
    void SetMaxLine(qsizetype bytes) { maxLine_ = bytes; }
    // The bytes to put in place of the bytes from `from` to `to`: `utf8`
    // with line breaks put in where a line would pass MaxLine (told by
    // linesBroken), unless it is a small edit (a key, a typed pair). Every
    // insertion of a text the user gives goes this way: a paste, a drop,
    // SetSelText (snippets, completion, an inserted file), SetText, a
    // played macro's text.
    QByteArray BoundedBytes(long from, long to, const QByteArray& utf8, qsizetype limit = 0);
    // Breaks every line longer than `limit` bytes as BoundedBytes would
    // (lines a replace-all grew, not a text put in); returns the breaks put
    // in. Reads the length of every line: for the end of a long command.
    qsizetype BreakLinesOver(qsizetype limit);
    // While held, refused characters are told once, at the release (a
    // played macro refusing many must not raise a message each).
    void HoldRefusals(bool hold);
    // The component's index of line starts in characters is let go and
    // built anew, whole, at the next position look-up. Kept, it costs each
    // insertion of many lines two readings of their bytes: worth dropping
    // before edits that put in much of the text.
    void DropCharIndex() const;
    QString LineBreak() const;
    void SetLineBreak(const QByteArray& lineBreak);

    QStringList Lines() const;
    int LineCount() const;           // as a string list counts them
    // Counts the deletions that took a line break (and so joined lines,
    // piling their markers on one): what follows edits line by line can
    // tell from it whether it has anything to do.
    quint64 LinesJoined() const { return linesJoined_; }
    QString LineText(int line) const; // 1-based, without the line break

    // --- positions --------------------------------------------------------
    int CharIndexToPos(int index) const; // clamped to [0, length]
    int PosToCharIndex(int pos) const;
    // 1-based line and column of a character index and back.
    int LineOfIndex(int index) const;
    int IndexOfLineStart(int line) const;

    int SelStart() const;            // start of the selection (or the caret)
    void SetSelStart(int index);     // moves the caret, no selection
    // Scrolls back to the first column when the caret is in view from there:
    // for a caret placed before the widget had its real width.
    void ShowCaretFromLeft();
    int SelEnd() const;
    int SelLength() const;
    void SetSelLength(int length);   // selects from SelStart
    void Select(int start, int length);
    // The selected text; the lines of a column block joined by the
    // document's line break.
    QString SelText() const;
    // A column block (or several selections) rather than one stream.
    bool ColumnSelection() const;
    // The selection as pieces, top to bottom: one for a stream selection,
    // one a line for a column block (empty where the line is too short to
    // reach the block). Empty without a selection.
    QStringList SelPieces() const;
    // Replaces each piece of the selection by the text of the same index as
    // one undo step and selects the result: a block stays a block and the
    // text beside it stays where it was; a piece on a line too short for the
    // block is padded with blanks up to it. False (nothing changed) when the
    // count differs or the document's code page cannot hold the texts.
    bool SetSelPieces(const QStringList& texts);
    // The pieces as the widget's byte positions, with the virtual space
    // (columns past the line's end) at each end.
    struct SelRange {
        int Start = 0, End = 0, StartVirtual = 0, EndVirtual = 0;
    };
    std::vector<SelRange> SelRanges() const;
    // Puts `utf8` in place of the bytes from `start` to `end` as one undo
    // step: a text made off the window's thread in one piece, already
    // checked against the document's code page (Accepts) there.
    void ReplaceBytes(int start, int end, const QByteArray& utf8);
    // False (and charRefused) when the text holds a character the
    // document's code page cannot hold.
    bool Accepts(const QString& text);
    // Replaces the selection (or inserts at the caret) as one undo step;
    // the caret ends after the new text. Line breaks become the document's.
    // A text the document's code page cannot hold changes nothing.
    void SetSelText(const QString& text);

    int CaretIndex() const;          // the caret itself
    int CaretX() const;              // 1-based column, virtual space included
    int CaretY() const;              // 1-based line
    // A column past the line's end (with the caret allowed there) stops at
    // kMaxPastLineEnd columns beyond it: the widget aborts the program near
    // 800,000 columns of virtual space.
    void SetCaretXY(int column, int line);
    static constexpr int kMaxPastLineEnd = 100000;

    // Word at a character index (empty when none) and at the caret.
    QString WordAtIndex(int index) const;
    QString WordAtCaret() const;
    // Character index under a viewport point, -1 when no character is there.
    int IndexAtPoint(const QPoint& viewportPoint) const;

    // --- states -------------------------------------------------------------
    bool Modified() const;
    void SetModified(bool modified);
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool readOnly);
    // While locked the document stays read-only whatever asks (its text is
    // not the whole of its file's).
    void LockReadOnly(bool lock);
    bool ReadOnlyLocked() const { return readOnlyLocked_; }
    bool InsertMode() const;
    void SetInsertMode(bool insert);
    TSelectionMode SelectionMode() const;
    void SetSelectionMode(TSelectionMode mode);
    bool WordWrap() const;
    void SetWordWrap(bool on);
    bool SpecialChars() const;
    void SetSpecialChars(bool on);
    bool CaretPastEol() const { return pastEol_; }
    void SetCaretPastEol(bool on);
    // Off while a macro records: a character typed past a line's end then
    // leaves the blanks to the component, which the recorder replays.
    void SetFillsVirtualSpace(bool on) { fillsVirtualSpace_ = on; }
    // Smart tabs: Tab moves the caret under the next word of the nearest
    // non-blank line above, padding with blanks.
    bool SmartTabs() const { return smartTabs_; }
    void SetSmartTabs(bool on) { smartTabs_ = on; }
    int BlockIndent() const { return blockIndent_; }
    void SetBlockIndent(int n) { blockIndent_ = n > 0 ? n : 1; }
    // How long a shift of many lines runs before its progress window shows.
    static void SetLongWorkDelay(int ms);

    // --- bookmarks ----------------------------------------------------------
    // Line (1-based) of bookmark n, 0 when it is not set.
    int BookmarkLine(int n) const;
    // Column (1-based) the bookmark returns to.
    int BookmarkColumn(int n) const { return n >= 0 && n < kBookmarkCount ? bookmarkColumn_[n] : 1; }
    void SetBookmark(int n, int line, int column);
    void ClearBookmark(int n);
    void GotoBookmark(int n);
    // Bookmark number on a line (1-based), -1 for none.
    int BookmarkOnLine(int line) const;

    // --- commands -----------------------------------------------------------
    // Runs a numbered command as if its key had been pressed; emits
    // commandProcessed afterwards. Unknown numbers do nothing.
    void ExecuteCommand(int command);
    // Whether ExecuteCommand knows the command.
    static bool IsEditorCommand(int command);

    // Reports what changed since the last report (see StatusChange) and
    // emits statusChanged when anything did; `force` reports everything.
    void ReportStatus(bool force = false);
    // While held, the status is not reported (it reads the caret's place in
    // characters, see DropCharIndex); the release reports it once.
    void HoldStatus(bool hold);

signals:
    // Around every numbered command the editor runs (not for unknown ones).
    void commandStarting(int command);
    void commandProcessed(int command);
    void statusChanged(unsigned changes);
    // Ctrl+J: the code snippets of the attached list.
    void autoCompletionRequested();
    // Text that the document's code page cannot hold was kept out; `ch` is
    // its first such character.
    void charRefused(const QString& ch);
    // An insertion would have made a line longer than `limit` (MaxLine, or
    // a loaded text's bound for SetText): `breaks` line breaks were put
    // into it (none when a column block went in as lines of its own).
    void linesBroken(qsizetype breaks, qsizetype limit);
    // A replace grew lines past a loaded text's bound: `breaks` line breaks
    // were put into them (BreakLinesOver).
    void replacedLinesBroken(qsizetype breaks);
    // A paste into a read-only text did nothing.
    void readOnlyRefused();
    // The code page changed by ChangeEncoding, its undo or its redo.
    void encodingChanged();
    // The moment before an insertion or deletion at byte `pos` (undo and
    // redo included).
    void textAboutToChange(long pos);

public slots:
    void paste() override;
    void redo() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // A paste's or a drop's text, bounded (BoundedBytes).
    QByteArray fromMimeData(const QMimeData* source, bool& rectangular) const override;

private:
    struct Snapshot {
        int caretX = -1, caretY = -1, selStart = -1, selLength = -1;
        bool insert = true, modified = false, readOnly = false;
        TSelectionMode mode = TSelectionMode::Normal;
    };
    // Loading in steps: the format and the size of the whole UTF-8 text,
    // the text in pieces, then the end (undo cleared, unmodified).
    void BeginLoad(const TTextFormat& format, qsizetype utf8Size);
    void AppendLoaded(const char* utf8, qsizetype size);
    void EndLoad();
    // A block made by switching the mode of a selection is one range until
    // it is set again; set, it has one range a line.
    void SplitBlock();
    void EncodingUndone(int modificationType, int token);
    QByteArray Utf8Range(int startPos, int endPos) const;
    QString TextRange(int startPos, int endPos) const;
    void ReplaceRange(int startPos, int endPos, const QString& text);
    void ChangeCaseOfBlock(int command);
    bool SmartTab();
    bool FillVirtualSpace();
    void IndentBlock(bool indent);
    void ClearClashingKeys();
    // The gutter picture of bookmark n: its digit on a dark box.
    static QImage BookmarkImage(int n);
    void CheckInsertion(int modificationType, const char* text, int length);
    QByteArray LineBreakBytes() const;
    // Whether a column block's rows, put in from `from` down, leave every
    // line within MaxLine.
    bool ColumnFits(long from, const QByteArray& rows);
    void Refuse(const QString& ch);
    void NoteChange();
    // Notes an edit that makes or breaks a CR LF pair (see charIndexStale_).
    void NoteLineBreakPairs(int type, int pos, int length);
    void CheckInsertedEnds() const;
    char CharAt(long pos) const;
    bool CrLfAt(long pos) const;
    // Rebuilds the component's character index when charIndexStale_.
    void FreshCharIndex() const;
    void FlushChange();
    // UTF-16 code units from `lineStart` to `pos` on one line. The last
    // count is kept and carried on while nothing before its end changes, so
    // the caret's column on a line of megabytes costs the distance moved.
    int CodeUnits(long lineStart, long pos) const;
    // Sizes the widget's cache of measured pieces of text after the longest
    // line, which every key on it lays out whole.
    void FitLayoutCache();

    Snapshot last_;
    bool pastEol_ = true;
    bool fillsVirtualSpace_ = true;
    bool smartTabs_ = false;
    bool forcedModified_ = false;
    int blockIndent_ = 2;
    TTextEncoding encoding_ = TTextEncoding::Cp1251;
    qsizetype maxLine_ = kMaxInsertedLine;
    bool loading_ = false;
    bool checked_ = false; // an insertion checked before it was made
    bool holdRefusals_ = false;
    bool holdStatus_ = false;
    bool statusOwed_ = false, statusOwedWhole_ = false; // a report held back (see HoldStatus)
    QString heldRefusal_;
    bool loadReadOnly_ = false; // the read-only state to restore after loading
    bool readOnlyLocked_ = false;
    bool changePending_ = false; // textChanged is owed (see NoteChange)
    int lastLineCount_ = 1;
    // Redo steps before the barred one; -1 when none is barred.
    int redoBarAfter_ = -1;
    quint64 linesJoined_ = 0;
    struct UnitsMemo {
        long lineStart = -1, pos = -1;
        int units = 0;
    };
    mutable UnitsMemo unitsMemo_;
    // The component's index of line starts in characters goes one off for
    // every later line when an edit joins a CR and an LF into one line break
    // (or parts them); it is rebuilt before the next look-up.
    mutable bool charIndexStale_ = false;
    // Holders of that index let go by DropCharIndex, to take it again at the
    // next look-up (0: it is kept up to date).
    mutable int charIndexDropped_ = 0;
    mutable std::pair<long, long> insertedAt_{-1, 0}; // an insertion not yet looked at
    std::array<int, kBookmarkCount> bookmarkHandle_{};
    std::array<int, kBookmarkCount> bookmarkColumn_{};
};

// Text with every line break (CR LF, LF or CR) written as `lineBreak`.
QString NormalizeLineBreaks(const QString& text, QStringView lineBreak);

} // namespace zkl
