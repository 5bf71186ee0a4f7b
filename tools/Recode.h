#pragma once
// The recodings of the Recode tool. "Ansi" is the Windows-1251 text of the
// document: the byte tables and the OEM conversion work on those bytes, one
// character a byte (platform/CodePage.h, 0x98 included).
#include <QByteArray>
#include <QString>
#include <array>

#include "tools/CodePageConvertor.h"

namespace zkl {

const TByteTable& AnsiToKoi8R();
const TByteTable& AnsiToKoi8U();
const TByteTable& Koi8RToAnsi();
const TByteTable& Koi8UToAnsi();

// The 66 Russian letters as their seven-character decimal references
// ("&#1040;") and back; nothing else is read or written.
QString CyrToEntityChar(QChar c);
QString CyrToEntities(const QString& text);
// The Windows-1251 byte of the letter whose reference is exactly these
// seven characters, 0 otherwise.
unsigned char EntityToCyrChar(QStringView reference);
QString EntitiesToCyr(const QString& text);

// Windows-1251 bytes as UTF-8 bytes.
QByteArray AnsiToUtf8(const QByteArray& ansi);
// UTF-8 of one to three bytes a character (no overlong forms, no
// surrogates) as Windows-1251 bytes, "?" for a character that code page
// lacks; empty for anything else.
QByteArray Utf8ToAnsi(const QByteArray& utf8);

// Windows-1251 <-> OEM code page 866, every byte (NUL included), "?" for a
// character the other page lacks; no look-alike substitutes.
QByteArray AnsiToOem(const QByteArray& ansi);
QByteArray OemToAnsi(const QByteArray& oem);

// The eleven choices of the Recode dialog, in its order.
enum class TRecodeChoice {
    AnsiToKoi8R, AnsiToKoi8U, AnsiToEntities, AnsiToUtf8, AnsiToOem,
    Koi8RToAnsi, Koi8UToAnsi, EntitiesToAnsi, Utf8ToAnsi, OemToAnsi,
    CodePages,
};

// The selected text recoded by a choice (pages for CodePages are TCodePage
// values). The text is taken as Windows-1251 bytes; a text holding a
// character outside that code page gives an empty result, as does a
// conversion that fails, so the selection stays as it was.
QString RecodeText(const QString& text, TRecodeChoice choice, int fromPage = 4, int toPage = 4);

} // namespace zkl
