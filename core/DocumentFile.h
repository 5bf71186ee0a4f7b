#pragma once
// Reading a file that is to become the text of a document (opened, inserted,
// a template, a recovery copy): the size a document may have is looked at
// before anything is read, so a file too big for the editor is refused
// instead of ending the program half way through the load.
#include <QByteArray>
#include <QString>

class QFile;

namespace zkl {

// The largest file the editor opens. The editing component counts the text's
// bytes in 32-bit integers, and a Windows-1251 text takes up to three times
// its size once converted for it; beyond that, memory (the text, its styles
// and the copy a save writes, near four times the file) and the seconds a
// load and a save take set the bound.
constexpr qint64 kMaxDocumentSize = qint64(512) << 20;
// The largest text the editor is given in any way (a recovery copy of a
// document that grew past kMaxDocumentSize while typed into, a file inserted
// into a document): still well inside those 32-bit counts.
constexpr qint64 kMaxEditorText = qint64(640) << 20;

// The longest line the editor is given whole. The editing component lays a
// line out whole at every change on it and every first paint, measuring each
// piece of it: a line of a megabyte takes about half a second, one of ten
// megabytes several seconds a key, and one of hundreds of megabytes holds
// the window for minutes and gigabytes. A file with a longer line is shown
// with such lines cut, read-only, and never saved from that view.
constexpr qsizetype kMaxShownLine = qsizetype(1) << 20;
// The longest line text put into an editable document may make (a paste,
// a drop, a snippet, completion text, a played macro's text, an inserted
// file): a key on a line costs its layout, about 0.7 ms a kilobyte here, so
// a line of this length answers a key in under 0.1 s and one of a megabyte
// in half a second (bench/bench_paste_line). Typing is not bounded.
constexpr qsizetype kMaxInsertedLine = qsizetype(64) << 10;
// The length in bytes of the longest line (lines end at CR LF, LF or CR).
qsizetype LongestLine(const QByteArray& bytes);
// The bytes with every line longer than `limit` cut after its first `limit`
// bytes (fewer in UTF-8, so that no character is split); the line breaks
// stay.
QByteArray CutLongLines(const QByteArray& bytes, qsizetype limit, bool utf8);

// Text about to go into a line of an editable document (a paste, a
// snippet, a replacement, a played macro, an inserted file), with
// `before` bytes of that line in front of the insertion point and `after`
// behind it: the text with line breaks `eol` put in so that no line it
// makes is longer than `limit` (a line too long to lay out at typing
// speed). Breaks go after a blank or one of ">;,{}" near the bound when
// there is one, else between two characters. Empty when the text needs no
// break; `breaks` gets the number put in.
QByteArray BreakLongLines(const char* text, qsizetype size, qsizetype before, qsizetype after, qsizetype limit,
                          const QByteArray& eol, qsizetype* breaks = nullptr);

enum class TDocumentRead { Read, Unreadable, TooBig };

// Reads a file already opened (OpenRegularFile) whole, unless it holds more
// than `limit` bytes: then nothing is read (a file that grows while read is
// stopped at the bound). `size` gets the file's size when given.
TDocumentRead ReadDocumentBytes(QFile& file, QByteArray& out, qint64 limit = kMaxDocumentSize,
                                qint64* size = nullptr);
// The same for a path, opened so that no read can block.
TDocumentRead ReadDocumentFile(const QString& path, QByteArray& out, qint64 limit = kMaxDocumentSize,
                               qint64* size = nullptr);

// A size as a user reads it: "2,05 ГБ", "512 МБ", "731 байт".
QString SizeText(qint64 bytes);
// The message for a file too big for the editor, naming its size and the bound.
QString TooBigText(const QString& path, qint64 size, qint64 limit = kMaxDocumentSize);
// The same as one line of a list of files that did not open.
QString TooBigLine(const QString& path, qint64 size, qint64 limit = kMaxDocumentSize);
// A file holding a line too long to lay out at typing speed, refused
// where its text would go into an editable document (an insert, a template).
QString LongLineRefusal(const QString& path);

} // namespace zkl
