#pragma once
// How a document's text is stored in its file: the code page, a UTF-8 mark,
// and the line break the document keeps. The editor holds the text as UTF-8
// whatever the file's code page; this record says how to write it back.
#include <QByteArray>

namespace zkl {

enum class TTextEncoding { Cp1251, Utf8 };

struct TTextFormat {
    TTextEncoding Encoding = TTextEncoding::Cp1251;
    bool Bom = false;                // a UTF-8 file that started with EF BB BF
    QByteArray LineBreak = "\n";     // the document's prevailing line break
};

} // namespace zkl
