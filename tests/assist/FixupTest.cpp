/*
 * Each row holds a line as it looks right after an item was inserted, and the test checks how the
 * fixup places the caret, removes doubled characters and chooses the follow-up, such as a
 * parameter hint or another list. Line, caret and inserted value are the whole input, so no editor
 * is needed.
 */
#include <gtest/gtest.h>

#include "assist/CompletionFixups.h"

using namespace zkl;

TEST(Fixups, AroundTheInsertedItem)
{
    // For "abs()^(x)" the inserted pair gives way to the parenthesis already there, leaving
    // "abs(^x)". "ab^()" stays as it is, because the value itself brought no parentheses.
    struct Case {
        const char* line; // "^" marks the caret right after the inserted value
        const char* value;
        const char* result; // "^" marks the final caret
        TFollowUp follow;
    } cases[] = {
        {"abs()^()", "abs()", "abs(^)", TFollowUp::ParamHint},
        {"abs()^(x)", "abs()", "abs(^x)", TFollowUp::ParamHint},
        {"x = strlen()^;", "strlen()", "x = strlen(^);", TFollowUp::ParamHint},
        {"<b></b>^", "<b></b>", "<b>^</b>", TFollowUp::None},
        {"<b></b>^>", "<b></b>", "<b>^</b>", TFollowUp::None},
        {"<table></table>^", "<table></table>", "<table>^</table>", TFollowUp::None},
        {"<br>^", "<br>", "<br ^>", TFollowUp::ListAfterBlank},
        {"<access/>^", "<access/>", "<access ^/>", TFollowUp::ListAfterBlank},
        {"<access/>^/>", "<access/>", "<access ^/>", TFollowUp::ListAfterBlank},
        {"<!--  -->^", "<!--  -->", "<!-- ^ -->", TFollowUp::None},
        {"<img align=^=", "align=", "<img align=^", TFollowUp::ListAfterEquals},
        {"<img align=^", "align=", "<img align=^", TFollowUp::ListAfterEquals},
        {"Привет <p></p>^ мир", "<p></p>", "Привет <p>^</p> мир", TFollowUp::None},
        {"ab^()", "ab", "ab^()", TFollowUp::None},
        {"$x^", "$x", "$x^", TFollowUp::None},
        {"color^", "color", "color^", TFollowUp::None},
    };
    for (const Case& c : cases) {
        QString line = QString::fromUtf8(c.line);
        // The marker is located before it is removed, so its index equals the caret column in the
        // cleaned line: 5 for "abs()^(x)".
        const int caret = int(line.indexOf(u'^'));
        line.remove(caret, 1);
        const TFixupResult r = ComputeInsertionFixup(line, caret, QString::fromUtf8(c.value));
        QString shown = r.Line;
        // Putting the marker back at the returned column lets one comparison check both the text
        // and the caret.
        shown.insert(r.Column, u'^');
        EXPECT_EQ(shown, QString::fromUtf8(c.result)) << c.line;
        EXPECT_EQ(r.FollowUp, c.follow) << c.line;
    }
}
