#include "core/editor/TextSnapshot.h"

#include "core/editor/SynEdit.h"

#include <QElapsedTimer>

namespace zkl {

namespace {

using B = QsciScintillaBase;

// One slice: small enough that its copy (page faults of fresh memory
// included) stays far below a frame.
constexpr qint64 kSlice = 1 << 20;

bool IsContinuationByte(long byte)
{
    return (byte & 0xC0) == 0x80;
}

} // namespace

qint64 PiecesSize(const TTextPieces& pieces)
{
    qint64 n = 0;
    for (const QByteArray& p : pieces)
        n += p.size();
    return n;
}

TTextSnapshot::TTextSnapshot(TSynEdit* editor) : editor_(editor)
{
    // The editor reports the moment before every insertion and deletion
    // (undo and redo included), with its position.
    connect(editor, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int pos, int type, const char*, int, int, int, int, int, int, int) {
                if (type & (B::SC_MOD_BEFOREINSERT | B::SC_MOD_BEFOREDELETE))
                    Edited(pos);
            });
}

void TTextSnapshot::Edited(qint64 position)
{
    ++changes_;
    if (position >= copied_)
        return; // what is copied stays the text's beginning
    // Drop the copied part from the edit on.
    while (!pieces_.empty()) {
        const qint64 start = copied_ - pieces_.back().size();
        if (start < position) {
            pieces_.back().truncate(position - start);
            break;
        }
        copied_ = start;
        pieces_.pop_back();
    }
    copied_ = position;
}

qint64 TTextSnapshot::Total() const
{
    return editor_ ? qint64(editor_->SendScintilla(B::SCI_GETLENGTH)) : copied_;
}

bool TTextSnapshot::Complete() const
{
    return editor_ && copied_ == Total();
}

bool TTextSnapshot::Step(int budgetMs)
{
    if (!editor_)
        return false;
    QElapsedTimer clock;
    clock.start();
    TSynEdit* e = editor_;
    const qint64 length = e->SendScintilla(B::SCI_GETLENGTH);
    if (copied_ > length) { // only when an edit went unreported: start over
        pieces_.clear();
        copied_ = 0;
    }
    const qint64 gap = e->SendScintilla(B::SCI_GETGAPPOSITION);
    while (copied_ < length) {
        qint64 end = qMin(length, copied_ + kSlice);
        // A range across the editor's gap would make it close the gap
        // (moving the text between them): the slice stops at the gap.
        if (copied_ < gap && end > gap)
            end = gap;
        // Whole characters only.
        while (end > copied_ && end < length && IsContinuationByte(e->SendScintilla(B::SCI_GETCHARAT, static_cast<unsigned long>(end))))
            --end;
        if (end == copied_) // a gap inside a character: take the character across it
            for (end = copied_ + 1; end < length && IsContinuationByte(e->SendScintilla(B::SCI_GETCHARAT, static_cast<unsigned long>(end)));)
                ++end;
        const auto* data = reinterpret_cast<const char*>(
            e->SendScintilla(B::SCI_GETRANGEPOINTER, static_cast<unsigned long>(copied_), long(end - copied_)));
        if (!data)
            break;
        pieces_.emplace_back(data, end - copied_);
        copied_ = end;
        if (clock.elapsed() >= budgetMs)
            break;
    }
    if (copied_ < length)
        return false;
    changesAtComplete_ = changes_;
    return true;
}

void TTextSnapshot::Finish()
{
    // No edit comes in between: a step that copies nothing ends it.
    for (qint64 before = -1; editor_ && copied_ != before;) {
        before = copied_;
        if (Step(1000))
            return;
    }
}

TTextPieces TTextSnapshot::Take()
{
    TTextPieces out;
    out.swap(pieces_);
    copied_ = 0;
    return out;
}

} // namespace zkl
