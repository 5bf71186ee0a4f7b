/*
 * Copies a byte range out of Scintilla's text memory, reusing the caller's array where possible;
 * the whole-text overload forwards to the range one.
 */
#include "app/document/DocumentBytes.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/editor/SynEdit.h"

namespace zkl {

QByteArray DocumentBytes(const TSynEdit* editor, QByteArray buffer)
{
    return DocumentBytes(editor, 0, -1, std::move(buffer));
}

QByteArray DocumentBytes(const TSynEdit* editor, long from, long to, QByteArray buffer)
{
    if (!editor)
        return {};
    auto* e = const_cast<TSynEdit*>(editor);
    const long len = long(e->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    // Settled before `from`, whose upper bound it is: in 10 bytes, (4, -1) gives 6 bytes and (12,
    // 20) an empty range.
    if (to < 0 || to > len)
        to = len;
    from = std::clamp(from, 0L, to);
    // The editor's own buffer, gap closed; read at once, before any change.
    const auto* data = reinterpret_cast<const char*>(e->SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    if (!data || from >= to)
        return {};
    const qsizetype n = qsizetype(to - from);
    // Writing into a shared or too small array would allocate anyway, and carry old bytes over
    // first.
    if (!buffer.isDetached() || buffer.capacity() < n)
        return QByteArray(data + from, n);
    buffer.resize(n);
    memcpy(buffer.data(), data + from, size_t(n));
    return buffer;
}

} // namespace zkl
