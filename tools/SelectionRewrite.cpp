#include "tools/SelectionRewrite.h"

#include "core/editor/SynEdit.h"
#include "platform/CodePage.h"
#include "tools/CommentText.h"

#include <QStringConverter>
#include <QStringList>
#include <cstring>

namespace zkl {

namespace {

// The text as UTF-8 with the document's line breaks, made in one pass
// (no second copy of a big text with its breaks changed first).
QByteArray Utf8WithBreaks(const QString& text, const QString& lineBreak)
{
    QStringEncoder encoder(QStringEncoder::Utf8);
    const QByteArray lb = lineBreak.toUtf8();
    // Room for the worst case; only what is written is touched.
    QByteArray out(encoder.requiredSpace(text.size()) + lb.size(), Qt::Uninitialized);
    char* d = out.data();
    const QChar* s = text.constData();
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (c != u'\r' && c != u'\n')
            continue;
        d = encoder.appendToBuffer(d, QStringView(s + start, i - start));
        std::memcpy(d, lb.constData(), size_t(lb.size()));
        d += lb.size();
        if (c == u'\r' && i + 1 < n && s[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    d = encoder.appendToBuffer(d, QStringView(s + start, n - start));
    out.truncate(d - out.constData());
    return out;
}

} // namespace

TRewriteResult RewriteSelection(const TRewriteInput& in, const std::function<QString(const QString&)>& transform,
                                const std::atomic_bool& stop)
{
    TRewriteResult r;
    if (in.Pieces.empty())
        return r;
    if (!in.Column) {
        const QString out = transform(QString::fromUtf8(in.Span));
        if (out.isEmpty() || stop)
            return r;
        // Line breaks do not change what the code page holds.
        if (in.Cp1251 && !(r.Refused = FirstUnholdableCp1251(out)).isEmpty())
            return r;
        r.Span = Utf8WithBreaks(out, in.LineBreak);
        r.PieceSizes = {r.Span.size()};
        r.Changed = true;
        return r;
    }
    // The block's lines go through the tool together (a sentence or a block
    // comment may span them) and come back each to its own line.
    QStringList pieces;
    pieces.reserve(qsizetype(in.Pieces.size()));
    for (const TRewritePiece& p : in.Pieces)
        pieces << QString::fromUtf8(in.Span.constData() + p.Start, p.End - p.Start);
    const QString whole = transform(pieces.join(u'\n'));
    if (whole.isEmpty() || stop)
        return r;
    QStringList out = SplitAtLineBreaks(whole);
    if (out.size() != pieces.size()) {
        out.clear();
        for (const QString& piece : pieces) {
            if (stop)
                return r;
            const QString t = piece.isEmpty() ? piece : transform(piece);
            out << (t.isEmpty() ? piece : t);
        }
    }
    for (QString& t : out)
        t = NormalizeLineBreaks(t, in.LineBreak);
    if (in.Cp1251 && !(r.Refused = FirstUnholdableCp1251(out.join(QString()))).isEmpty())
        return r;
    // Each piece as it goes in, a piece on a line too short for the block
    // after the blanks that reach it, with the text between the pieces kept.
    r.PieceSizes.reserve(in.Pieces.size());
    for (size_t i = 0; i < in.Pieces.size(); ++i) {
        const TRewritePiece& p = in.Pieces[i];
        if (i > 0) {
            const qsizetype gap = in.Pieces[i - 1].End;
            r.Span.append(in.Span.constData() + gap, p.Start - gap);
        }
        QString& t = out[qsizetype(i)];
        if (!t.isEmpty() && p.StartVirtual > 0)
            t.prepend(QString(p.StartVirtual, u' '));
        const QByteArray bytes = t.toUtf8();
        r.Span += bytes;
        r.PieceSizes.push_back(bytes.size());
    }
    r.Changed = true;
    return r;
}

} // namespace zkl
