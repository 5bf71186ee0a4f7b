/*
 * Tidies the caret line after an insertion. The ending of the inserted text selects the case:
 * brackets, a tag or an equals sign. Text of one or two characters is left alone.
 */
#include "assist/CompletionFixups.h"

namespace zkl {

TFixupResult ComputeInsertionFixup(const QString& line, int column, const QString& value)
{
    TFixupResult r;
    r.Line = line;
    r.Column = qBound(0, column, int(line.size()));
    if (value.size() <= 2)
        return r;
    QString& s = r.Line;
    int& c = r.Column;
    auto at = [&](int n) { return s.mid(c, n); };
    auto back = [&](int n) { c = qMax(0, c - n); };
    if (value.endsWith(QStringLiteral("()"))) {
        if (at(2) == u"()")
            s.remove(c, 2);
        // With the caret now between the brackets, a list that was already there shows up as ")(":
        // "strlen()(x)" becomes "strlen(x)" with the caret before the x.
        back(1);
        if (at(2) == u")(")
            s.remove(c, 2);
        r.FollowUp = TFollowUp::ParamHint;
    } else if (value.endsWith(u'>')) {
        if (at(1) == u">")
            s.remove(c, 1);
        else if (at(2) == u"/>")
            s.remove(c, 2);
        const qsizetype slash = value.indexOf(u'/');
        if (slash >= 0) {
            if (slash + 1 >= value.size() || value[slash + 1] != u'>') {
                // Half the length plus one is the length of the closing tag: for "<b></b>", 7 / 2
                // + 1 = 4 puts the caret right after "<b>".
                back(int(value.size() / 2) + 1);
            } else {
                // "<br/>" becomes "<br />" with the caret after the new blank, ready for an
                // attribute.
                back(2);
                s.insert(c, u' ');
                ++c;
                r.FollowUp = TFollowUp::ListAfterBlank;
            }
        } else if (value.contains(QStringLiteral("!--"))) {
            back(int(value.size() / 2));
        } else {
            back(1);
            s.insert(c, u' ');
            ++c;
            r.FollowUp = TFollowUp::ListAfterBlank;
        }
    } else if (value.endsWith(u'=')) {
        if (at(1) == u"=")
            s.remove(c, 1);
        // The "=" in front is deleted and typed again, so the list for the
        // attribute's values follows as after a typed "=".
        if (c > 0 && s[c - 1] == u'=')
            r.FollowUp = TFollowUp::ListAfterEquals;
    }
    r.Changed = s != line;
    return r;
}

} // namespace zkl
