#pragma once
// The converter of single-byte Russian text between five Cyrillic code
// pages. Only the 66 Russian letters move (between Mac OS Cyrillic and
// Windows-1251 a few more characters); every other byte passes unchanged.
#include <QByteArray>
#include <array>

namespace zkl {

// The order is fixed: the Recode dialog's lists give it by index.
enum TCodePage : int { cpALT = 0, cpISO = 1, cpKOI = 2, cpMAC = 3, cpWIN = 4 };

using TByteTable = std::array<unsigned char, 256>;

// Every byte replaced by its table entry; the length stays.
QByteArray MapByTable(const QByteArray& text, const TByteTable& table);

// Byte of each Russian letter in a page: А..Я, а..я, Ё, ё.
std::array<unsigned char, 66> RussianLetterBytes(TCodePage page);

// The 256-entry table of an ordered pair of pages (identity where the pair
// has no entry).
TByteTable CodePageTable(TCodePage from, TCodePage to);

// The text in the target page; the text itself for equal pages, empty for
// a page outside 0..4.
QByteArray ConvertCodePage(const QByteArray& text, int from, int to);

// Holds the last pages and texts; every setter converts again.
class TCodePageConvertor {
public:
    int InputCodePage() const { return inputPage_; }
    int OutputCodePage() const { return outputPage_; }
    const QByteArray& InputString() const { return input_; }
    const QByteArray& OutputString() const { return output_; }
    void SetInputCodePage(int page);
    void SetOutputCodePage(int page);
    void SetInputString(const QByteArray& text);
    // The result is only ever the last conversion's.
    void SetOutputString(const QByteArray&) {}

private:
    void Convert() { output_ = ConvertCodePage(input_, inputPage_, outputPage_); }
    int inputPage_ = cpALT;
    int outputPage_ = cpALT;
    QByteArray input_, output_;
};

} // namespace zkl
