#pragma once
// A copy of an editor's whole UTF-8 text taken a slice at a time, so that
// reading a document of any size never holds the window's thread for long:
// between slices the program paints and the user types. Edits made while
// the copy is under way are followed: an edit in front of what is already
// copied drops the copied part from there on, and copying goes on from the
// edit. The copy is complete when it holds the whole text as it stands at
// that moment.
#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

namespace zkl {

class TSynEdit;

// A text in pieces, in order; each piece ends on a character boundary of
// a well-formed text, so each can be converted on its own.
using TTextPieces = std::vector<QByteArray>;

class TTextSnapshot : public QObject {
public:
    explicit TTextSnapshot(TSynEdit* editor);
    ~TTextSnapshot() override;

    // Copies slices until the copy is complete or the budget (in
    // milliseconds) is spent. The memory for the slices is made ready on
    // another thread; a step finding none ready ends without copying,
    // unless told to wait for it. True when complete.
    bool Step(int budgetMs = 8, bool waitForMemory = false) { return StepNs(budgetMs * qint64(1000000), waitForMemory); }
    // The same with the budget in nanoseconds.
    bool StepNs(qint64 budgetNs, bool waitForMemory = false);
    // A copy made beside typing takes about a millisecond of the window's
    // thread per turn: a key typed meanwhile waits no longer than that.
    static constexpr qint64 kBesideTypingNs = 1000000;
    // Steps until complete, at once (small texts, tests).
    void Finish();
    bool Complete() const;
    // The editor was destroyed: the copy never completes.
    bool Lost() const { return editor_.isNull(); }
    qint64 Copied() const { return copied_; }
    qint64 Total() const;
    // The text was edited since the copy was last complete.
    bool ChangedSinceComplete() const { return changes_ != changesAtComplete_; }
    // The pieces; the snapshot starts over empty.
    TTextPieces Take();

private:
    class Supplier;
    void Edited(qint64 position);

    QPointer<TSynEdit> editor_;
    TTextPieces pieces_;
    qint64 copied_ = 0;
    quint64 changes_ = 0;
    quint64 changesAtComplete_ = ~quint64(0);
    std::shared_ptr<Supplier> supplier_;
};

// The whole size of a text in pieces.
qint64 PiecesSize(const TTextPieces& pieces);

// Searches in the editor's own buffer, neither copying the text nor making
// the editor close its gap (which moves the text behind it): the byte
// position of the first `needle` at or after `from`, or of the last byte
// `c` before `to`; -1 when there is none.
long FindInEditor(TSynEdit* editor, QByteArrayView needle, long from = 0);
long LastByteInEditor(TSynEdit* editor, char c, long to);
// A copy of the bytes [from, to) alone (clamped to the text), the gap left
// where it is.
QByteArray BytesInEditor(TSynEdit* editor, long from, long to);

} // namespace zkl
