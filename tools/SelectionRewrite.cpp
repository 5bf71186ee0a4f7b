#include "tools/SelectionRewrite.h"

#include "core/editor/SynEdit.h"
#include "platform/CodePage.h"
#include "tools/CommentText.h"

#include <QStringConverter>
#include <QStringList>
#include <cstring>

namespace zkl {

namespace {

// The line breaks of UTF-8 text in order: 0 for LF, 1 for CR LF, 2 for CR.
std::vector<char> BreakKinds(const QByteArray& bytes)
{
    std::vector<char> kinds;
    const char* p = bytes.constData();
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] == '\n')
            kinds.push_back(0);
        else if (p[i] == '\r' && i + 1 < n && p[i + 1] == '\n')
            kinds.push_back(1), ++i;
        else if (p[i] == '\r')
            kinds.push_back(2);
    }
    return kinds;
}

qsizetype CountBreaks(const QString& text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        count += text[i] == u'\n' || (text[i] == u'\r' && !(i + 1 < text.size() && text[i + 1] == u'\n'));
    return count;
}

// The text as UTF-8 with the document's line breaks, made in one pass
// (no second copy of a big text with its breaks changed first). With
// `kinds` (one a break of the result) each line keeps the break it had.
QByteArray Utf8WithBreaks(const QString& text, const QString& lineBreak, const std::vector<char>* kinds = nullptr)
{
    QStringEncoder encoder(QStringEncoder::Utf8);
    const QByteArray lb = lineBreak.toUtf8();
    static const QByteArray own[3] = {"\n", "\r\n", "\r"};
    // Room for the worst case; only what is written is touched.
    QByteArray out(encoder.requiredSpace(text.size()) + qMax<qsizetype>(lb.size(), 2), Qt::Uninitialized);
    if (kinds) // each break may take two bytes where the text has one
        out.resize(out.size() + qsizetype(kinds->size()));
    char* d = out.data();
    const QChar* s = text.constData();
    const qsizetype n = text.size();
    qsizetype start = 0, index = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (c != u'\r' && c != u'\n')
            continue;
        d = encoder.appendToBuffer(d, QStringView(s + start, i - start));
        const QByteArray& b = kinds ? own[int((*kinds)[size_t(index++)])] : lb;
        std::memcpy(d, b.constData(), size_t(b.size()));
        d += b.size();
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
        // Each line keeps its own break when the tool kept the lines (a
        // file of mixed breaks stays so); new lines get the document's.
        const std::vector<char> kinds = BreakKinds(in.Span);
        r.Span = Utf8WithBreaks(out, in.LineBreak,
                                qsizetype(kinds.size()) == CountBreaks(out) ? &kinds : nullptr);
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
