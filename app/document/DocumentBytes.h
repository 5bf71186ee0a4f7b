#pragma once
// A copy of a document's UTF-8 bytes that belongs to its reader alone: it
// lives as long as the reader keeps it and no longer, so a big document is
// never held twice between operations.
#include <QByteArray>

namespace zkl {

class TSynEdit;

// The whole text; written into `buffer` when it is the reader's own and
// has the room (a buffer whose pages were touched off the main thread makes
// the copy one memcpy).
QByteArray DocumentBytes(const TSynEdit* editor, QByteArray buffer = {});
// The bytes [from, to) of the text, clamped to it.
QByteArray DocumentBytes(const TSynEdit* editor, long from, long to, QByteArray buffer = {});

} // namespace zkl
