#pragma once
// The system code page of this program: Windows-1251, every byte one
// character and back again. Byte 0x98, which Windows-1251 leaves undefined,
// maps to U+0098 so that no byte is lost between a file and the editor.
#include <QByteArray>
#include <QString>

namespace zkl {

// Unicode character of one Windows-1251 byte.
char16_t Cp1251ToUnicode(unsigned char byte);

// Windows-1251 byte of a character; false when it has none.
bool UnicodeToCp1251(char16_t ch, unsigned char& byte);

// Whole-text conversions. Decoding never fails. Encoding writes '?' for a
// character outside the code page; `firstBad` (if given) receives the index
// of the first such character, or -1.
QString DecodeCp1251(const QByteArray& bytes);
QByteArray EncodeCp1251(const QString& text, qsizetype* firstBad = nullptr);

// True when every character of the text has a Windows-1251 byte.
bool IsCp1251Text(const QString& text);
// The first character of the text without a Windows-1251 byte (a surrogate
// pair whole), or "" when there is none.
QString FirstUnholdableCp1251(const QString& text);

// The same conversions between Windows-1251 bytes and UTF-8 bytes, without
// a QString between them: a table walk, fit for texts of any size and for
// any thread. Every byte is one character (NUL and 0x98 included), so
// Utf8ToCp1251(Cp1251ToUtf8(b)) == b. Encoding writes '?' for a character
// outside the code page (or a broken sequence); `firstBad` (if given)
// receives the byte offset of the first one in the UTF-8 text, or -1.
QByteArray Cp1251ToUtf8(const QByteArray& bytes);
// The same into `out`, which has room for 3 * n bytes; gives the bytes written.
qsizetype Cp1251ToUtf8(const char* bytes, qsizetype n, char* out);
// The UTF-8 length of one Windows-1251 byte's character: 1, 2 or 3.
int Cp1251Utf8Length(unsigned char byte);
QByteArray Utf8ToCp1251(QByteArrayView utf8, qsizetype* firstBad = nullptr);

// True when the bytes are well-formed UTF-8: no overlong forms, no
// surrogates, nothing past U+10FFFF. `nonAscii` (if given) tells whether any
// byte is 0x80 or above.
bool IsValidUtf8(const QByteArray& bytes, bool* nonAscii = nullptr);
// The length of the well-formed UTF-8 sequence at s[i] (of n bytes), by the
// same rule; 0 when it is broken.
int Utf8SequenceLength(const unsigned char* s, qsizetype i, qsizetype n);
// A file's text is UTF-8 when it is valid UTF-8 holding non-ASCII bytes
// (a UTF-8 mark in front among them); every other file is Windows-1251,
// one with a mark in front of other bytes too.
bool IsUtf8FileText(const QByteArray& bytes, bool* bom = nullptr);
// The text of a file's bytes read that way (a UTF-8 mark is no character).
QString DecodeFileText(const QByteArray& bytes);

// OEM code page 866 (DOS Cyrillic), for the design's CharToOem/OemToChar.
char16_t Cp866ToUnicode(unsigned char byte);
bool UnicodeToCp866(char16_t ch, unsigned char& byte);

} // namespace zkl
