#pragma once
// The compiled-in form of the reference data, as the table generator writes
// it (one RawTable per reference table). Builders read it through RawReader.
namespace zkl::refdata {

// One field of one row: `count` strings of the table's pool from `first`.
// A text field has 0 or 1 string, a flag 0 (false) or 1 (true), a list one
// string per item.
struct RawCell {
    int first;
    int count;
};

struct RawTable {
    const char* name;
    int rows;
    int cols;
    const char* const* colNames;
    const RawCell* cells;          // rows * cols, row by row
    const char* const* strings;    // UTF-8
};

// A list item that stands for a shared value list: this byte, then the
// list's name ("\x01HTMLColors"). Data items can hold no control characters.
inline constexpr char kSharedListMark = '\x01';

// The generated table of the given name, or nullptr when none was generated.
const RawTable* FindRawTable(const char* name);

// How far the authored texts of a table are written: the places the table
// data leaves for authored items, how many of them the text file fills, and
// the first row with an unfilled place (-1: none).
struct TextStatus {
    const char* table;
    bool textFile;
    int places;
    int filled;
    int firstMissingRow;
};
const TextStatus* TextStatusList(int* count);

} // namespace zkl::refdata
