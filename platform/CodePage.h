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

// OEM code page 866 (DOS Cyrillic), for the design's CharToOem/OemToChar.
char16_t Cp866ToUnicode(unsigned char byte);
bool UnicodeToCp866(char16_t ch, unsigned char& byte);

} // namespace zkl
