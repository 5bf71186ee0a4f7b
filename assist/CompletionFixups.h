#pragma once
// What happens around an inserted completion item: doubled brackets and signs
// removed, the caret placed between brackets or tags, and the next aid named.
#include <QString>

namespace zkl {

enum class TFollowUp {
    None,
    ParamHint,     // open the parameter hint now
    ListAfterBlank,  // a blank was typed: start the list's delay as for a typed blank
    ListAfterEquals, // "=" was typed again: start the delay as for a typed "="
};

struct TFixupResult {
    QString Line;      // the caret line after the fix-up
    int Column = 0;    // 0-based caret column in that line
    TFollowUp FollowUp = TFollowUp::None;
    bool Changed = false; // the line text differs from the input
};

// `line` is the caret line after the item was inserted, `column` the 0-based
// caret column right after it, `value` the inserted text.
TFixupResult ComputeInsertionFixup(const QString& line, int column, const QString& value);

} // namespace zkl
