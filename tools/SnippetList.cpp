/*
 * Finds, shows, replaces and appends entries in a list of lines in memory, where a header line
 * opens an entry and the lines after it are its body. Nothing is kept between calls: the caller
 * owns the list, and the remove, replace and append change it in place. A replace is a remove
 * followed by inserts at the index the remove returned. The search key and new headers come from
 * one helper, so the written form and the sought form stay alike.
 */
#include "tools/SnippetList.h"
#include "tools/NameOrder.h"

#include <algorithm>

#include "platform/CodePage.h"

namespace zkl {

namespace {

// The blank and bar close the key, so "[for | " is not found in the header "[fore | loop]".
QString HeaderKey(const QString& shortcut) { return u'[' + shortcut + QStringLiteral(" | "); }

// The header of an entry for the remove: it begins with "[" and holds the key.
bool IsEntryHeader(const QString& line, const QString& shortcut)
{
    return line.startsWith(u'[') && line.contains(HeaderKey(shortcut), Qt::CaseInsensitive);
}

} // namespace

QString SnippetShortcut(const QString& line)
{
    // In "[for | loop]" the bracket is at 0 and the bar at 5, so four characters from 1 are taken
    // and trimmed to "for".
    const qsizetype open = line.indexOf(u'['), bar = line.indexOf(u'|');
    if (open < 0 || bar < 0 || open > bar)
        return QString();
    return line.mid(open + 1, bar - open - 1).trimmed();
}

QString SnippetDescription(const QString& line)
{
    const qsizetype bar = line.indexOf(u'|'), close = line.indexOf(u']');
    if (bar < 0 || close < 0 || bar > close)
        return QString();
    // Skips the bar and the blank after it. In "[for | ]" this gives 7, the place of the "]", and
    // the description is empty.
    const qsizetype from = bar + 2;
    return from >= close ? QString() : line.mid(from, close - from).trimmed();
}

QStringList ListSnippetShortcuts(const QStringList& lines)
{
    QStringList out;
    for (const QString& line : lines)
        if (line.contains(u'['))
            out << SnippetShortcut(line);
    SortIgnoringCase(out);
    return out;
}

TSnippetView ShowSnippet(const QStringList& lines, const QString& shortcut)
{
    TSnippetView v;
    const QString key = HeaderKey(shortcut);
    for (const QString& line : lines) {
        if (line.contains(u'[')) {
            if (v.Found)
                break;
            if (line.contains(key)) {
                v.Found = true;
                v.Shortcut = SnippetShortcut(line);
                v.Description = SnippetDescription(line);
            }
            continue;
        }
        if (v.Found)
            v.Lines << line;
    }
    // Drops one empty line at most, so further empty lines at the end of the body stay visible.
    if (!v.Lines.isEmpty() && v.Lines.last().isEmpty())
        v.Lines.removeLast();
    return v;
}

int RemoveSnippet(QStringList& lines, const QString& shortcut)
{
    if (shortcut.isEmpty())
        return -1;
    int start = -1;
    for (int i = 0; i < lines.size(); ++i)
        if (IsEntryHeader(lines[i], shortcut)) {
            start = i;
            break;
        }
    if (start < 0)
        return -1;
    // The last entry has no header after it, so its end stays the end of the list.
    int end = int(lines.size());
    for (int i = start + 1; i < lines.size(); ++i)
        if (lines[i].startsWith(u'[')) {
            end = i;
            break;
        }
    lines.remove(start, end - start);
    return start;
}

QString SnippetHeader(const QString& shortcut, const QString& description)
{
    return HeaderKey(shortcut) + description + u']';
}

bool ReplaceSnippet(QStringList& lines, const QString& shortcut, const QString& description,
                    const QStringList& body)
{
    const int at = RemoveSnippet(lines, shortcut);
    if (at < 0)
        return false;
    QStringList entry{SnippetHeader(shortcut, description)};
    entry << body << QString();
    // The index is where the removed entry began, so the order of entries is kept. With index 5
    // and a body of two lines, the header goes to 5, the body to 6 and 7 and the empty line to 8.
    for (int i = 0; i < entry.size(); ++i)
        lines.insert(at + i, entry[i]);
    return true;
}

void AppendSnippet(QStringList& lines, const QString& shortcut, const QString& description,
                   const QStringList& body)
{
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (!lines.isEmpty())
        lines << QString();
    lines << SnippetHeader(shortcut, description) << body;
}

QStringList SnippetTextLines(const QString& text)
{
    QString t = text;
    // The pairs go first; otherwise the CR of each pair would become a second LF and add an empty
    // line.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    return t.split(u'\n');
}

bool IsSnippetShortcutText(const QString& text)
{
    // An empty text passes, since none_of is true of an empty range.
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c == u'|' || c.unicode() <= 32; });
}

bool IsSnippetFieldText(const QString& text) { return IsCp1251Text(text); }

} // namespace zkl
