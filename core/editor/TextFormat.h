#pragma once
// How a document's text is stored in its file: the code page, a UTF-8 mark,
// and the line break the document keeps. The editor holds the text as UTF-8
// whatever the file's code page; this record says how to write it back.
#include <QByteArray>
#include <QString>

namespace zkl {

enum class TTextEncoding { Cp1251, Utf8 };

struct TTextFormat {
    TTextEncoding Encoding = TTextEncoding::Cp1251;
    bool Bom = false;                // a UTF-8 file that started with EF BB BF
    QByteArray LineBreak = "\n";     // the document's prevailing line break
};

// The format of a file's bytes: UTF-8 when the file is valid UTF-8 holding
// non-ASCII bytes (a UTF-8 mark among them), Windows-1251 otherwise (a mark
// in front of other bytes is then three characters of the text);
// the line break is the most frequent of CR LF, LF and CR (LF when the file
// has none; on a tie the first of that order).
TTextFormat DetectTextFormat(const QByteArray& bytes);

// What one pass over a file's bytes tells: its format (as DetectTextFormat),
// whether every byte is ASCII, and the size in UTF-8 of the text the editor
// holds for it (without the UTF-8 mark; a Windows-1251 text converted).
struct TTextScan {
    TTextFormat Format;
    bool Ascii = true;
    qsizetype Utf8Size = 0;
};
TTextScan ScanText(const QByteArray& bytes);

// The prevailing line break of a text's bytes, by the same rule.
QByteArray PrevailingLineBreak(const QByteArray& bytes);

// How far into a text its encoding declaration is looked for: a page must
// declare its encoding within its first 1024 bytes, and an XML declaration
// or a CSS @charset stands at the very start.
constexpr qsizetype kDeclarationHead = 1024;
// Whether the text (its first kDeclarationHead bytes of UTF-8 are enough)
// declares UTF-8: an HTML <meta> charset (also inside http-equiv's
// content; the first one outside comments, as a browser takes it), an XML
// declaration's encoding, or a CSS @charset.
bool DeclaresUtf8(const QByteArray& head);

// The encoding's short name for the status bar: "UTF-8" or "Windows-1251".
QString EncodingName(const TTextFormat& format);

} // namespace zkl
