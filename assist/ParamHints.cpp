/*
 * Turns the text before the caret into a parameter hint. DetectCallContext walks back to a listed
 * call and counts the commas on the way, FindParamText finds the declaration of a name and quotes
 * its parameters, and HintDisplay takes the quotes off again and marks the parameter at the
 * counted index. TParamHintNames can serve as the test for listed names. The quoted item is the
 * format shared by the last two steps, so QuoteParams and HintDisplay must change together.
 */
#include "assist/ParamHints.h"

#include <QSet>

#include "reference/RefTables.h"

namespace zkl {

bool IsCallIdentChar(QChar c)
{
    const char16_t u = c.unicode();
    return IsIdentChar(c) || (u >= 0x0410 && u <= 0x044F);
}

// With "foo" listed, "foo(a, bar(1,2), " gives Name "foo" and Index 2: the commas inside the
// closed call to bar are skipped with it.
TCallContext DetectCallContext(const QString& line, const std::function<bool(const QString&)>& isListed)
{
    TCallContext r;
    int i = int(line.size()) - 1;
    while (i >= 0) {
        const QChar ch = line[i];
        if (ch == u',') {
            ++r.Index;
            --i;
        } else if (ch == u')') {
            // Leaves i just before the matching "("; without a match the walk ends at the start of
            // the line with nothing found.
            int depth = 1;
            --i;
            while (i >= 0 && depth > 0) {
                if (line[i] == u')')
                    ++depth;
                else if (line[i] == u'(')
                    --depth;
                --i;
            }
        } else if (ch == u'(') {
            int j = i - 1;
            // Blanks between name and bracket are passed over, so "foo (" still yields "foo".
            while (j >= 0 && !IsCallIdentChar(line[j]))
                --j;
            const int end = j + 1;
            while (j >= 0 && IsCallIdentChar(line[j]))
                --j;
            r.Name = line.mid(j + 1, end - j - 1).toLower();
            if (!r.Name.isEmpty() && isListed && isListed(r.Name)) {
                r.Found = true;
                return r;
            }
            // A name that is not listed does not end the walk, since a call further out may be
            // listed.
            --i;
        } else {
            --i;
        }
    }
    return r;
}

QString NoParamsHint() { return QStringLiteral("\"* параметры отсутствуют *\""); }

QString QuoteParams(const QString& text)
{
    // An empty result is what FindParamText replaces with the hint for no parameters.
    if (text.isEmpty())
        return text;
    const QStringList parts = text.split(u',');
    QString out;
    for (int i = 0; i < parts.size(); ++i) {
        QString p = parts[i];
        // Quotes inside a parameter would break the pairing HintDisplay relies on. The text "a, b"
        // becomes "a," and " b", each in its own quotes, with the blank after the comma kept.
        p.remove(u'"');
        out += u'"' + p;
        out += i + 1 < parts.size() ? QStringLiteral(",\" ") : QStringLiteral("\"");
    }
    return out;
}

namespace {

template <typename Table>
const QString* SyntaxOf(const Table& table, const QString& name)
{
    // The first matching row wins, and the returned pointer is good only as long as the table is.
    for (const auto& r : table)
        if (r.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &r.Syntax;
    return nullptr;
}

} // namespace

std::optional<QString> FindParamText(const QString& name, const TAppOptions& o, const TExplorerQueries& ex,
                                     const QList<THintTable>& first)
{
    auto syntaxIn = [&](THintTable t) -> std::optional<QString> {
        const QString* s = nullptr;
        switch (t) {
        case THintTable::User:
            if (o.UserFuncsVars && ex.UserFunctionDeclaration) {
                const QString line = ex.UserFunctionDeclaration(name + QStringLiteral("()"));
                if (!line.isEmpty())
                    return line;
            }
            return std::nullopt;
        case THintTable::PHP:
            s = o.PHPFuncs ? SyntaxOf(PHPFunctionTable, name) : nullptr;
            break;
        case THintTable::Perl:
            s = o.PerlFuncs ? SyntaxOf(PerlFuncTable, name) : nullptr;
            break;
        case THintTable::JS:
            s = o.JSPropsMethods ? SyntaxOf(JSMethodTable, name) : nullptr;
            break;
        case THintTable::VBS:
            s = o.VBSFuncs ? SyntaxOf(VBSTable, name) : nullptr;
            break;
        case THintTable::PerlAPI:
            s = o.Perl_API ? SyntaxOf(PerlAPITable, name) : nullptr;
            break;
        case THintTable::VRML:
            s = o.VRML ? SyntaxOf(VRMLTable, name) : nullptr;
            break;
        case THintTable::None:
            break;
        }
        // A table switched off in the options looks the same as one without the name, so the
        // search moves on to the next.
        return s ? std::optional<QString>(*s) : std::nullopt;
    };
    QList<THintTable> order = first;
    // Tables already in `first` are not added twice: {User, JS} is followed by PHP, Perl, VBS,
    // PerlAPI and VRML.
    for (THintTable t : {THintTable::User, THintTable::PHP, THintTable::Perl, THintTable::JS, THintTable::VBS,
                         THintTable::PerlAPI, THintTable::VRML})
        if (!order.contains(t))
            order << t;
    QString line;
    bool found = false;
    for (THintTable t : order)
        if (const std::optional<QString> s = syntaxIn(t)) {
            line = *s;
            found = true;
            break;
        }
    if (!found)
        return std::nullopt;
    const qsizetype open = line.indexOf(u'('), close = line.indexOf(u')');
    QString hint;
    if (open >= 0 && close >= 0)
        hint = QuoteParams(close > open ? line.mid(open + 1, close - open - 1) : QString());
    else
        hint = NoParamsHint();
    // Both "f()" and "f(void)" end up here, as does a line whose ")" stands before its "(".
    if (hint.isEmpty() || hint == u"\"void\"")
        hint = NoParamsHint();
    return hint;
}

QList<THintTable> HintTablesOfLanguage(int langCode)
{
    switch (langCode) {
    case 3:
        return {THintTable::User, THintTable::VRML};
    case 4:
        return {THintTable::User, THintTable::Perl, THintTable::PerlAPI};
    case 6:
        return {THintTable::User, THintTable::JS};
    case 7:
        return {THintTable::User, THintTable::VBS};
    case 9:
        return {THintTable::User, THintTable::PHP};
    default:
        // An empty list leaves FindParamText with its default order.
        return {};
    }
}

TParamHintNames::TParamHintNames(const QStringList& base, const QStringList& user)
{
    names_.reserve(base.size() + user.size());
    for (const QString& n : base)
        names_.insert(n.toLower());
    for (const QString& n : user)
        names_.insert(n.toLower());
}

bool TParamHintNames::Contains(const QString& name) const { return names_.contains(name.toLower()); }

THintDisplay HintDisplay(const QString& item, int index)
{
    THintDisplay d;
    QStringList parts;
    qsizetype i = 0;
    // Collects what stands between each pair of quotes and drops what lies between pairs; an
    // unclosed quote takes the rest of the item.
    while (true) {
        const qsizetype a = item.indexOf(u'"', i);
        if (a < 0)
            break;
        const qsizetype b = item.indexOf(u'"', a + 1);
        if (b < 0) {
            parts << item.mid(a + 1);
            break;
        }
        parts << item.mid(a + 1, b - a - 1);
        i = b + 1;
    }
    if (parts.isEmpty() && !item.isEmpty())
        parts << item;
    for (int k = 0; k < parts.size(); ++k) {
        if (k > 0)
            d.Text += u' ';
        // For the parts "a," and " b" with index 1, the joined text is 3 characters long before "
        // b" is added, so the range is 3 to 5. An index past the last part leaves both ends at 0.
        if (k == index)
            d.BoldStart = int(d.Text.size());
        d.Text += parts[k];
        if (k == index)
            d.BoldEnd = int(d.Text.size());
    }
    return d;
}

} // namespace zkl
