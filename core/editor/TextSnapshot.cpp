#include "core/editor/TextSnapshot.h"

#include "core/editor/SynEdit.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QWaitCondition>

#include <cstring>
#include <deque>
#include <thread>

namespace zkl {

namespace {

using B = QsciScintillaBase;

// One slice: its copy into memory made ready beforehand is a fraction of a
// millisecond.
constexpr qint64 kSlice = 1 << 20;
// Buffers made ready ahead of the copy.
constexpr size_t kAhead = 8;

bool IsContinuationByte(long byte)
{
    return (byte & 0xC0) == 0x80;
}

} // namespace

// Fresh memory costs a page fault per page on first touch, far more than the
// copy itself: the buffers for the slices are touched on a thread of their
// own, ahead of the copy, so the window's thread only copies. The thread
// ends by itself once told (nothing waits for it), freeing what it kept.
class TTextSnapshot::Supplier {
public:
    static std::shared_ptr<Supplier> Start()
    {
        auto s = std::make_shared<Supplier>();
        std::thread([s] { s->Run(); }).detach();
        return s;
    }
    // A ready buffer of kSlice bytes, or none yet.
    QByteArray Take()
    {
        QMutexLocker lock(&mutex_);
        if (ready_.empty())
            return {};
        QByteArray b = std::move(ready_.front());
        ready_.pop_front();
        wake_.wakeAll();
        return b;
    }
    void Quit()
    {
        QMutexLocker lock(&mutex_);
        quit_ = true;
        wake_.wakeAll();
    }

private:
    void Run()
    {
        for (;;) {
            {
                QMutexLocker lock(&mutex_);
                while (!quit_ && ready_.size() >= kAhead)
                    wake_.wait(&mutex_);
                if (quit_)
                    break;
            }
            QByteArray b(kSlice, Qt::Uninitialized);
            std::memset(b.data(), 0, size_t(kSlice));
            QMutexLocker lock(&mutex_);
            ready_.push_back(std::move(b));
        }
        std::deque<QByteArray> left;
        QMutexLocker lock(&mutex_);
        left.swap(ready_);
        lock.unlock(); // freed here, off the window's thread
    }

    QMutex mutex_;
    QWaitCondition wake_;
    std::deque<QByteArray> ready_;
    bool quit_ = false;
};

namespace {

// The bytes [from, to), both on one side of the editor's gap, as they lie
// in its buffer.
QByteArrayView BufferRange(TSynEdit* e, long from, long to)
{
    if (to <= from)
        return {};
    const auto* data = reinterpret_cast<const char*>(
        e->SendScintilla(B::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), to - from));
    return data ? QByteArrayView(data, to - from) : QByteArrayView();
}

} // namespace

long FindInEditor(TSynEdit* e, QByteArrayView needle, long from)
{
    const long length = e->SendScintilla(B::SCI_GETLENGTH);
    const long gap = e->SendScintilla(B::SCI_GETGAPPOSITION);
    const long n = long(needle.size());
    from = qMax(0L, from);
    if (n == 0 || from + n > length)
        return n == 0 && from <= length ? from : -1;
    if (from < gap) {
        const qsizetype at = BufferRange(e, from, gap).indexOf(needle);
        if (at >= 0)
            return from + long(at);
        // A match across the gap: the few bytes around it, copied.
        const long a = qMax(from, gap - n + 1), b = qMin(length, gap + n - 1);
        if (a < b) {
            const qsizetype across = BytesInEditor(e, a, b).indexOf(needle);
            if (across >= 0)
                return a + long(across);
        }
        from = gap;
    }
    const qsizetype at = BufferRange(e, from, length).indexOf(needle);
    return at >= 0 ? from + long(at) : -1;
}

QByteArray BytesInEditor(TSynEdit* e, long from, long to)
{
    return to > from ? e->Utf8Bytes(from, to) : QByteArray();
}

long LastByteInEditor(TSynEdit* e, char c, long to)
{
    const long length = e->SendScintilla(B::SCI_GETLENGTH);
    const long gap = e->SendScintilla(B::SCI_GETGAPPOSITION);
    to = qBound(0L, to, length);
    if (to > gap) {
        const qsizetype at = BufferRange(e, gap, to).lastIndexOf(c);
        if (at >= 0)
            return gap + long(at);
        to = gap;
    }
    const qsizetype at = BufferRange(e, 0, to).lastIndexOf(c);
    return at >= 0 ? long(at) : -1;
}

qint64 PiecesSize(const TTextPieces& pieces)
{
    qint64 n = 0;
    for (const QByteArray& p : pieces)
        n += p.size();
    return n;
}

TTextSnapshot::TTextSnapshot(TSynEdit* editor) : editor_(editor)
{
    connect(editor, &TSynEdit::textAboutToChange, this, [this](long pos) { Edited(pos); });
}

TTextSnapshot::~TTextSnapshot()
{
    if (supplier_)
        supplier_->Quit();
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

bool TTextSnapshot::StepNs(qint64 budgetNs, bool waitForMemory)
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
        auto continuation = [e](qint64 at) {
            return IsContinuationByte(e->SendScintilla(B::SCI_GETCHARAT, static_cast<unsigned long>(at)));
        };
        while (end > copied_ && end < length && continuation(end))
            --end;
        if (end == copied_) // a gap inside a character: take the character across it
            for (end = copied_ + 1; end < length && continuation(end);)
                ++end;
        // A small text is copied at once; a big one into memory made ready.
        if (!supplier_ && length - copied_ > kSlice)
            supplier_ = Supplier::Start();
        QByteArray piece = supplier_ ? supplier_->Take() : QByteArray(end - copied_, Qt::Uninitialized);
        if (piece.isNull()) {
            if (!waitForMemory)
                break; // the next turn, when memory is ready
            piece = QByteArray(kSlice, Qt::Uninitialized);
        }
        const auto* data = reinterpret_cast<const char*>(
            e->SendScintilla(B::SCI_GETRANGEPOINTER, static_cast<unsigned long>(copied_), long(end - copied_)));
        if (!data)
            break;
        std::memcpy(piece.data(), data, size_t(end - copied_));
        piece.truncate(end - copied_);
        pieces_.push_back(std::move(piece));
        copied_ = end;
        if (clock.nsecsElapsed() >= budgetNs)
            break;
    }
    if (copied_ < length)
        return false;
    changesAtComplete_ = changes_;
    if (supplier_) {
        supplier_->Quit();
        supplier_.reset();
    }
    return true;
}

void TTextSnapshot::Finish()
{
    // No edit comes in between: a step that copies nothing ends it.
    for (qint64 before = -1; editor_ && copied_ != before;) {
        before = copied_;
        if (Step(1000, true))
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
