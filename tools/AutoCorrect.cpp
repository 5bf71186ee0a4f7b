/*
 * Keeps autocorrect pairs as "wrong TAB replacement" strings in a list, looks them up, edits them,
 * and moves them to and from a Windows-1251 file. The list belongs to the caller and is the only
 * state that changes. Lookups split a pair at its first TAB and walk the list from the front, so
 * its order decides which of several matching pairs wins. FindAutoCorrection expects the text
 * before the typed trigger, without the trigger itself.
 */
#include "tools/AutoCorrect.h"
#include "core/FileWalk.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/CodePage.h"

namespace zkl {

namespace {

constexpr qint64 kMaxAutoCorrectFileSize = 4 * 1024 * 1024;

// The line rules of a string list: CR LF, CR or LF end a line; a final
// break adds no line.
QStringList SplitListLines(const QString& text)
{
    QStringList lines;
    QString cur;
    // True while text has been read since the last break: "a\n" gives one line, "a\n\n" gives "a"
    // and an empty one, and an empty text gives none.
    bool pending = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines << cur;
            cur.clear();
            pending = false;
            // Skipping the LF of a CR LF keeps the pair from ending a second, empty line.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            cur += c;
            pending = true;
        }
    }
    if (pending)
        lines << cur;
    return lines;
}

} // namespace

QStringList BuiltInAutoCorrectPairs()
{
    static const char* const pairs[][2] = {
        {"реьд", "html"},         {"ищвн", "body"},      {"руфв", "head"},          {"мукышщт", "version"},
        {"агтсешщт", "function"}, {"мфдгу", "value"},    {"екгу", "true"},          {"афдыу", "false"},
        {"ture", "true"},         {"flase", "false"},    {"зкщсувгку", "procedure"}, {"funtion", "function"},
        {"procdure", "procedure"}, {"мфдгу", "value"},   {"valeu", "value"},        {"дутпер", "length"},
        {"legnth", "length"},     {"ащте", "font"},      {"ышяу", "size"},          {"siez", "size"},
        {"зкште", "print"},       {"ащк", "for"},        {"цршду", "while"},        {"удыу", "else"},
        {"esle", "else"},         {"усрщ", "echo"},      {"куйгшку", "require"},    {"reqiure", "require"},
        {"гыу", "use"},           {"шьзщке", "import"},  {"inport", "import"},      {"згидшс", "public"},
        {"сдфыы", "class"},       {"мфк", "var"},        {"туче", "next"},          {"вщсгьуте", "document"},
        {"docuemnt", "document"}, {"ша", "if"},          {"иупшт", "begin"},        {"Б!--", "<!--"},
    };
    QStringList out;
    for (const auto& p : pairs)
        out << QString::fromUtf8(p[0]) + u'\t' + QString::fromUtf8(p[1]);
    return out;
}

QString AutoCorrectWrong(const QString& pair)
{
    const qsizetype tab = pair.indexOf(u'\t');
    return tab < 0 ? QString() : pair.left(tab);
}

QString AutoCorrectReplacement(const QString& pair)
{
    const qsizetype tab = pair.indexOf(u'\t');
    return tab < 0 ? pair : pair.mid(tab + 1);
}

int IndexOfAutoCorrectPair(const QStringList& pairs, const QString& wrong)
{
    // A line without a TAB counts as having an empty wrong word, so an empty `wrong` would find
    // it; SaveAutoCorrectPair refuses that before it searches.
    for (int i = 0; i < pairs.size(); ++i)
        if (AutoCorrectWrong(pairs[i]).compare(wrong, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int SaveAutoCorrectPair(QStringList& pairs, const QString& wrong, const QString& replacement)
{
    // Trimmed by code rather than with QString::trimmed, which would also strip a no-break space.
    qsizetype a = 0, b = wrong.size();
    while (a < b && wrong[a].unicode() <= 32)
        ++a;
    while (b > a && wrong[b - 1].unicode() <= 32)
        --b;
    const QString from = wrong.mid(a, b - a);
    if (from.isEmpty() || replacement.isEmpty())
        return -1;
    const QString pair = from + u'\t' + replacement;
    int i = IndexOfAutoCorrectPair(pairs, from);
    if (i >= 0) {
        // The whole pair is replaced, so the wrong word also takes its new letter case.
        pairs[i] = pair;
        return i;
    }
    pairs << pair;
    return int(pairs.size() - 1);
}

bool IsAutoCorrectFieldText(const QString& text, bool wrongWord)
{
    // A line break would split the pair in two when the file is read again, and a TAB in the wrong
    // word would move the split; a TAB in the replacement comes after the first one and survives.
    if (text.contains(u'\r') || text.contains(u'\n') || (wrongWord && text.contains(u'\t')))
        return false;
    return IsCp1251Text(text);
}

std::optional<QStringList> ReadAutoCorrectFile(const QString& path)
{
    QFile f(path);
    if (!OpenRegularFile(f))
        return std::nullopt;
    // Asking for one byte past the limit tells a file that is too long from one that exactly fits.
    const QByteArray bytes = f.read(kMaxAutoCorrectFileSize + 1);
    if (f.error() != QFileDevice::NoError || bytes.size() > kMaxAutoCorrectFileSize)
        return std::nullopt;
    return SplitListLines(DecodeCp1251(bytes));
}

bool WriteAutoCorrectFile(const QString& path, const QStringList& pairs)
{
    QString text;
    for (const QString& p : pairs)
        text += p + QStringLiteral("\r\n");
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = EncodeCp1251(text);
    // Leaving before commit() discards the new data and keeps the old file as it was.
    if (f.write(bytes) != bytes.size())
        return false;
    return f.commit();
}

bool IsAutoCorrectTrigger(QChar typed)
{
    // Digits and the underscore are not in the set, so "siez" inside "my_siez" is left alone.
    static const QString triggers = QStringLiteral(" \t\r\n.,;:!?()[]{}<>\"'=+-*/\\|&^%$#@~`");
    return triggers.contains(typed);
}

std::optional<TAutoCorrection> FindAutoCorrection(const QStringList& pairs, const QString& textBefore)
{
    for (const QString& pair : pairs) {
        const QString wrong = AutoCorrectWrong(pair);
        // A pair without a wrong word would match everywhere.
        if (wrong.isEmpty() || !textBefore.endsWith(wrong, Qt::CaseInsensitive))
            continue;
        // With the pair for "esle", the text "x esle" gives start 6 - 4 = 2 and the blank at index
        // 1 allows the match; "besle" fails on its "b", and the search goes on to later pairs.
        const qsizetype start = textBefore.size() - wrong.size();
        if (start > 0 && !IsAutoCorrectTrigger(textBefore[start - 1]))
            continue;
        return TAutoCorrection{int(start), int(wrong.size()), AutoCorrectReplacement(pair)};
    }
    return std::nullopt;
}

} // namespace zkl
