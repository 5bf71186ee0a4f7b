// Build tool: turns the reference table data (data/reference/tables) and the
// authored texts (data/reference/texts) into compiled-in C++ tables.
//
//   zkl_refgen <tables dir> <texts dir> <output dir>
//
// Both inputs use one line format (UTF-8, LF):
//   # comment                      blank lines are ignored too
//   @ <index> <Name>               starts the record of a row
//   <Field>|<text>|                one item of a field (text between the first
//                                  and the last "|", taken exactly)
// Table data may also hold
//   *<Field>|<shared list>|        a copy of HTMLColors, DigitValues or FontNames
//   ?<Field>|<n>|                  n authored items go here ("*": one or more)
// and text files
//   Same|<index>|                  the authored fields of an earlier row
//
// Any fault stops the build with "file:line: table row N (name): rule".
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/CodePage.h"

namespace {

enum class Kind { Text, List, Flag };

struct FieldDef {
    const char* name;
    Kind kind;
};

struct TableDef {
    const char* name;
    int rows;
    std::vector<FieldDef> fields;  // after Name, in the record's order
    int maxLen = 255;
    bool tabInDescription = false;  // the VRML interface listings are indented by a tab
    bool emptyListItems = false;    // empty lines inside descriptions
};

const std::vector<TableDef>& Tables()
{
    static const std::vector<TableDef> tables = {
        {"HTMLTagTable", 112,
         {{"Category", Kind::Text}, {"Description", Kind::List}, {"Attributes", Kind::List},
          {"Events", Kind::List}, {"NoCloseTag", Kind::Flag}}},
        {"WMLTagTable", 34,
         {{"Syntax", Kind::List}, {"Description", Kind::List}, {"Attributes", Kind::List},
          {"NoCloseTag", Kind::Flag}}},
        {"EventTable", 63, {{"Description", Kind::Text}}},
        {"AttributeTable", 172, {{"Description", Kind::Text}, {"Values", Kind::List}, {"NoValue", Kind::Flag}}},
        {"AttrValueTable", 336, {{"Description", Kind::Text}}, 128},
        {"PHPFunctionTable", 1293,
         {{"Syntax", Kind::Text}, {"Description", Kind::List}, {"Category", Kind::Text}}, 255, false, true},
        {"PHPVarTable", 44, {{"Syntax", Kind::Text}, {"Description", Kind::List}, {"Category", Kind::Text}}},
        {"PHPConstTable", 5, {{"Description", Kind::Text}}},
        {"CompileOptionTable", 38, {{"Syntax", Kind::Text}, {"Description", Kind::List}}},
        {"DirectiveTable", 86, {{"Syntax", Kind::Text}, {"Description", Kind::List}}},
        {"ASPTable", 11, {{"Category", Kind::Text}, {"Description", Kind::Text}}},
        {"SSITable", 86, {{"Category", Kind::Text}, {"Description", Kind::Text}}},
        {"CSSTable", 146, {{"Category", Kind::Text}, {"Description", Kind::Text}, {"Values", Kind::List}}},
        {"CSSValTable", 250, {{"Description", Kind::Text}}},
        {"JSTable", 63,
         {{"Description", Kind::Text}, {"Properties", Kind::List}, {"Methods", Kind::List},
          {"Events", Kind::List}}},
        {"JSPropTable", 239, {{"Description", Kind::Text}}},
        {"JSMethodTable", 227, {{"Description", Kind::Text}, {"Syntax", Kind::Text}}},
        {"PerlFuncTable", 184,
         {{"Syntax", Kind::Text}, {"Category", Kind::Text}, {"Description", Kind::List}}, 255, false, true},
        {"PerlVarTable", 77, {{"Description", Kind::List}}, 255, false, true},
        {"PerlKeywordTable", 20, {{"Description", Kind::List}}},
        {"PerlAPITable", 262, {{"Syntax", Kind::Text}, {"Description", Kind::List}}},
        {"VBSTypeTable", 12, {{"Description", Kind::Text}}},
        {"VBSTable", 87, {{"Syntax", Kind::Text}, {"Description", Kind::List}}},
        {"CurlTable", 142, {{"Category", Kind::Text}, {"Syntax", Kind::Text}, {"Description", Kind::Text}}},
        {"VRMLTable", 355,
         {{"Category", Kind::Text}, {"VrmlType", Kind::Text}, {"Fields", Kind::List}, {"Description", Kind::List},
          {"Syntax", Kind::Text}},
         255, true, true},
    };
    return tables;
}

int g_errors = 0;

void Fail(const QString& where, const QString& message)
{
    std::fprintf(stderr, "%s: error: %s\n", qPrintable(where), qPrintable(message));
    ++g_errors;
}

QString Where(const QString& file, int line) { return QStringLiteral("%1:%2").arg(file).arg(line); }

QString RowText(const TableDef& t, int row, const QString& name)
{
    return QStringLiteral("%1 row %2 (%3)").arg(QLatin1String(t.name)).arg(row).arg(name);
}

// One item of a field: a text, a shared-list copy, or a place for authored items.
struct Item {
    enum Type { Plain, Shared, Authored } type = Plain;
    QString text;       // Plain: the text; Shared: the list name
    int count = 0;      // Authored: number of items, -1 for "one or more"
    int line = 0;
};

struct Row {
    QString name;
    int line = 0;
    std::map<QString, std::vector<Item>> fields;
};

struct AuthoredRow {
    QString name;
    int line = 0;
    int same = -1;
    std::map<QString, std::vector<std::pair<QString, int>>> fields;  // text, line
};

const FieldDef* FindField(const TableDef& t, const QString& name)
{
    for (const FieldDef& f : t.fields)
        if (name == QLatin1String(f.name))
            return &f;
    return nullptr;
}

// The checks every item of every table passes.
void CheckItem(const TableDef& t, const FieldDef& f, const QString& where, const QString& row, const QString& text,
               bool authoredText)
{
    if (text.size() > t.maxLen)
        Fail(where, QStringLiteral("%1: %2 item is %3 characters long, the limit is %4")
                        .arg(row, QLatin1String(f.name)).arg(text.size()).arg(t.maxLen));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\t') && t.tabInDescription && QLatin1String(f.name) == QLatin1String("Description"))
            continue;
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0)) {
            Fail(where, QStringLiteral("%1: %2 holds the control character U+%3 (no CR, LF or TAB in an item)")
                            .arg(row, QLatin1String(f.name))
                            .arg(c.unicode(), 4, 16, QLatin1Char('0')));
            return;
        }
        unsigned char b;
        if (!zkl::UnicodeToCp1251(c.unicode(), b)) {
            Fail(where, QStringLiteral("%1: %2 holds \"%3\" (U+%4), which Windows-1251 cannot encode")
                            .arg(row, QLatin1String(f.name), QString(c))
                            .arg(c.unicode(), 4, 16, QLatin1Char('0')));
            return;
        }
    }
    if (text.isEmpty() && authoredText && (f.kind == Kind::Text || !t.emptyListItems))
        Fail(where, QStringLiteral("%1: %2 item is empty").arg(row, QLatin1String(f.name)));
}

// "Field|text|" -> field and text; false when the line has no such form.
bool SplitFieldLine(const QString& line, QString& field, QString& text)
{
    const qsizetype first = line.indexOf(QLatin1Char('|'));
    const qsizetype last = line.lastIndexOf(QLatin1Char('|'));
    if (first <= 0 || last == first || last != line.size() - 1)
        return false;
    field = line.left(first);
    text = line.mid(first + 1, last - first - 1);
    return true;
}

// "@ 37 !--  --" -> 37 and "!--  --"
bool SplitRecordLine(const QString& line, int& index, QString& name)
{
    if (!line.startsWith(QLatin1String("@ ")))
        return false;
    const qsizetype blank = line.indexOf(QLatin1Char(' '), 2);
    if (blank < 0)
        return false;
    bool ok = false;
    index = line.mid(2, blank - 2).toInt(&ok);
    name = line.mid(blank + 1);
    return ok && index >= 0 && !name.isEmpty();
}

std::optional<QStringList> ReadLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = f.readAll();
    QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() != bytes) {
        Fail(path, QStringLiteral("the file is not valid UTF-8"));
        return QStringList();
    }
    if (text.contains(QLatin1Char('\r'))) {
        Fail(path, QStringLiteral("the file must have LF line ends, not CR LF"));
        text.remove(QLatin1Char('\r'));
    }
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

bool Ignored(const QString& line) { return line.isEmpty() || line.startsWith(QLatin1Char('#')); }

std::vector<Row> ReadTableData(const TableDef& t, const QString& path)
{
    std::vector<Row> rows;
    const auto lines = ReadLines(path);
    if (!lines) {
        Fail(path, QStringLiteral("%1: the table data file is missing").arg(QLatin1String(t.name)));
        return rows;
    }
    for (int n = 0; n < lines->size(); ++n) {
        const QString& line = lines->at(n);
        const QString where = Where(path, n + 1);
        if (Ignored(line))
            continue;
        int index;
        QString name;
        if (SplitRecordLine(line, index, name)) {
            if (index != int(rows.size()))
                Fail(where, QStringLiteral("%1: row %2 where row %3 was expected (rows stand in index order)")
                                .arg(QLatin1String(t.name))
                                .arg(index)
                                .arg(rows.size()));
            rows.push_back(Row{name, n + 1, {}});
            continue;
        }
        if (rows.empty()) {
            Fail(where, QStringLiteral("a field line before the first \"@ <index> <Name>\" line"));
            continue;
        }
        Row& row = rows.back();
        const QString rowText = RowText(t, int(rows.size()) - 1, row.name);
        QString field, text;
        if (!SplitFieldLine(line, field, text)) {
            Fail(where, QStringLiteral("%1: the line is not of the form Field|text|").arg(rowText));
            continue;
        }
        Item item;
        item.line = n + 1;
        if (field.startsWith(QLatin1Char('*'))) {
            item.type = Item::Shared;
            field.remove(0, 1);
            if (text != QLatin1String("HTMLColors") && text != QLatin1String("DigitValues") &&
                text != QLatin1String("FontNames"))
                Fail(where, QStringLiteral("%1: unknown shared value list \"%2\"").arg(rowText, text));
        } else if (field.startsWith(QLatin1Char('?'))) {
            item.type = Item::Authored;
            field.remove(0, 1);
            bool ok = true;
            item.count = text == QLatin1String("*") ? -1 : text.toInt(&ok);
            if (!ok || item.count == 0)
                Fail(where, QStringLiteral("%1: \"%2\" is no item count").arg(rowText, text));
        }
        item.text = text;
        const FieldDef* f = FindField(t, field);
        if (!f) {
            Fail(where, QStringLiteral("%1: %2 is no field of this table").arg(rowText, field));
            continue;
        }
        auto& items = row.fields[field];
        if (item.type == Item::Shared && f->kind != Kind::List)
            Fail(where, QStringLiteral("%1: a shared list can only be copied into a list field").arg(rowText));
        if (item.type == Item::Authored) {
            for (const Item& other : items)
                if (other.type == Item::Authored)
                    Fail(where, QStringLiteral("%1: %2 has two places for authored items").arg(rowText, field));
            if (f->kind == Kind::Flag || (f->kind == Kind::Text && item.count != 1))
                Fail(where, QStringLiteral("%1: %2 takes one item").arg(rowText, field));
        }
        if (item.type == Item::Plain) {
            if (f->kind == Kind::Flag && text != QLatin1String("1"))
                Fail(where, QStringLiteral("%1: a flag is written %2|1| when it is true").arg(rowText, field));
            if (f->kind != Kind::Flag)
                CheckItem(t, *f, where, rowText, text, false);
        }
        if (f->kind != Kind::List && !items.empty())
            Fail(where, QStringLiteral("%1: %2 takes one item").arg(rowText, field));
        items.push_back(item);
    }
    if (int(rows.size()) != t.rows)
        Fail(path, QStringLiteral("%1 has %2 rows, the table has %3").arg(QLatin1String(t.name)).arg(rows.size()).arg(t.rows));
    return rows;
}

std::map<int, AuthoredRow> ReadTexts(const TableDef& t, const QString& path, const std::vector<Row>& rows)
{
    std::map<int, AuthoredRow> out;
    const auto lines = ReadLines(path);
    if (!lines)
        return out;
    int current = -1;
    for (int n = 0; n < lines->size(); ++n) {
        const QString& line = lines->at(n);
        const QString where = Where(path, n + 1);
        if (Ignored(line))
            continue;
        int index;
        QString name;
        if (SplitRecordLine(line, index, name)) {
            if (index >= int(rows.size())) {
                Fail(where, QStringLiteral("%1 has no row %2").arg(QLatin1String(t.name)).arg(index));
                current = -1;
                continue;
            }
            if (index <= (out.empty() ? -1 : out.rbegin()->first))
                Fail(where, QStringLiteral("%1: records stand in increasing index order")
                                .arg(RowText(t, index, name)));
            if (name != rows[index].name)
                Fail(where, QStringLiteral("%1 row %2 is named \"%3\" in the table, not \"%4\"")
                                .arg(QLatin1String(t.name))
                                .arg(index)
                                .arg(rows[index].name, name));
            current = index;
            out[index] = AuthoredRow{name, n + 1, -1, {}};
            continue;
        }
        if (current < 0) {
            Fail(where, QStringLiteral("a field line outside a valid \"@ <index> <Name>\" record"));
            continue;
        }
        AuthoredRow& row = out[current];
        const QString rowText = RowText(t, current, rows[current].name);
        QString field, text;
        if (!SplitFieldLine(line, field, text)) {
            Fail(where, QStringLiteral("%1: the line is not of the form Field|text|").arg(rowText));
            continue;
        }
        if (field == QLatin1String("Same")) {
            bool ok = false;
            const int from = text.toInt(&ok);
            if (!ok || from >= current || !out.count(from) || from == current)
                Fail(where, QStringLiteral("%1: Same|%2| must name an earlier record of this file").arg(rowText, text));
            else if (!row.fields.empty() || row.same >= 0)
                Fail(where, QStringLiteral("%1: a record with Same holds nothing else").arg(rowText));
            else {
                row.same = from;
                row.fields = out[from].fields;
            }
            continue;
        }
        if (row.same >= 0) {
            Fail(where, QStringLiteral("%1: a record with Same holds nothing else").arg(rowText));
            continue;
        }
        const FieldDef* f = FindField(t, field);
        if (!f || f->kind == Kind::Flag) {
            Fail(where, QStringLiteral("%1: %2 is no authored field of this table").arg(rowText, field));
            continue;
        }
        CheckItem(t, *f, where, rowText, text, true);
        row.fields[field].push_back({text, n + 1});
    }
    return out;
}

// The merged contents of one field: its items, shared copies marked.
struct Merged {
    std::vector<QString> items;  // a shared copy is "\x01" + list name
};

QByteArray CString(const QString& s)
{
    QByteArray out = "\"";
    for (const char c : s.toUtf8()) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\x01') {
            out += "\\001";
            continue;
        }
        out += c;
    }
    out += '"';
    return out;
}

bool WriteIfChanged(const QString& path, const QByteArray& content)
{
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == content)
        return true;
    existing.close();
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size()) {
        Fail(path, QStringLiteral("cannot write the file"));
        return false;
    }
    return true;
}

struct Status {
    bool textFile = false;
    int places = 0;      // places for authored items
    int filled = 0;
    int firstMissing = -1;
};

QByteArray Generate(const TableDef& t, const std::vector<Row>& rows, const std::map<int, AuthoredRow>& texts,
                    const QString& textPath, Status& status)
{
    QByteArray strings, cells;
    int pool = 0;
    std::vector<QByteArray> cols = {"\"Name\""};
    for (const FieldDef& f : t.fields)
        cols.push_back(CString(QLatin1String(f.name)));
    for (int r = 0; r < int(rows.size()); ++r) {
        const Row& row = rows[r];
        const QString rowText = RowText(t, r, row.name);
        const AuthoredRow* authored = texts.count(r) ? &texts.at(r) : nullptr;
        const QString textWhere = authored ? Where(textPath, authored->line) : textPath;
        auto addCell = [&](const std::vector<QString>& items) {
            cells += QStringLiteral("{%1,%2},").arg(pool).arg(items.size()).toLatin1();
            for (const QString& s : items) {
                strings += CString(s) + ",\n";
                ++pool;
            }
        };
        addCell({row.name});
        bool anyPlace = false;
        for (const FieldDef& f : t.fields) {
            const QString fname = QLatin1String(f.name);
            std::vector<QString> items;
            const auto dataIt = row.fields.find(fname);
            const std::vector<std::pair<QString, int>>* text = nullptr;
            if (authored && authored->fields.count(fname))
                text = &authored->fields.at(fname);
            bool placed = false;
            if (dataIt != row.fields.end()) {
                for (const Item& it : dataIt->second) {
                    if (it.type == Item::Plain)
                        items.push_back(f.kind == Kind::Flag ? QStringLiteral("1") : it.text);
                    else if (it.type == Item::Shared)
                        items.push_back(QChar(0x01) + it.text);
                    else {
                        placed = anyPlace = true;
                        ++status.places;
                        if (!text) {
                            if (status.firstMissing < 0)
                                status.firstMissing = r;
                            continue;
                        }
                        const int n = int(text->size());
                        if ((it.count > 0 && n != it.count) || n == 0)
                            Fail(textWhere, QStringLiteral("%1: %2 has %3 items, the table gives it %4")
                                                .arg(rowText, fname)
                                                .arg(n)
                                                .arg(it.count > 0 ? QString::number(it.count)
                                                                  : QStringLiteral("one or more")));
                        ++status.filled;
                        for (const auto& [s, line] : *text)
                            items.push_back(s);
                    }
                }
            }
            if (text && !placed) {
                // Only texts the table leaves to the authors belong in the
                // text file; a repeat of given data is tolerated.
                std::vector<QString> given;
                if (dataIt != row.fields.end())
                    for (const Item& it : dataIt->second)
                        given.push_back(it.text);
                std::vector<QString> written;
                for (const auto& [s, line] : *text)
                    written.push_back(s);
                if (given != written)
                    Fail(Where(textPath, text->front().second),
                         QStringLiteral("%1: %2 is given by the table data%3; remove it from the text file")
                             .arg(rowText, fname,
                                  given.empty() ? QStringLiteral(" (empty)")
                                                : QStringLiteral(" (\"%1\")").arg(given.front())));
            }
            addCell(items);
        }
        if (authored && !anyPlace)
            Fail(textWhere, QStringLiteral("%1: the table leaves nothing of this row to write").arg(rowText));
        cells += '\n';
    }

    QByteArray out;
    out += "// Generated by zkl_refgen from data/reference; do not edit.\n";
    out += "#include \"reference/RefRaw.h\"\n\nnamespace zkl::refdata {\nnamespace {\n";
    out += "const char* const kStrings[] = {\n" + strings + "nullptr};\n";
    out += "const char* const kCols[] = {";
    for (const QByteArray& c : cols)
        out += c + ",";
    out += "};\nconst RawCell kCells[] = {\n" + cells + "};\n} // namespace\n\n";
    out += QStringLiteral("extern const RawTable kRaw%1;\nconst RawTable kRaw%1 = {\"%1\", %2, %3, kCols, kCells, kStrings};\n")
               .arg(QLatin1String(t.name))
               .arg(t.rows)
               .arg(cols.size())
               .toLatin1();
    out += "\n} // namespace zkl::refdata\n";
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: zkl_refgen <tables dir> <texts dir> <output dir>\n");
        return 2;
    }
    const QString tablesDir = QString::fromLocal8Bit(argv[1]);
    const QString textsDir = QString::fromLocal8Bit(argv[2]);
    const QString outDir = QString::fromLocal8Bit(argv[3]);
    QDir().mkpath(outDir);

    std::set<QString> known;
    QByteArray index = "// Generated by zkl_refgen from data/reference; do not edit.\n"
                       "#include <cstring>\n\n#include \"reference/RefRaw.h\"\n\nnamespace zkl::refdata {\n\n";
    QByteArray find = "const RawTable* FindRawTable(const char* name)\n{\n    static const RawTable* const all[] = {";
    QByteArray status = "const TextStatus kTextStatus[] = {\n";
    for (const TableDef& t : Tables()) {
        known.insert(QLatin1String(t.name) + QLatin1String(".txt"));
        const std::vector<Row> rows = ReadTableData(t, tablesDir + QLatin1Char('/') + QLatin1String(t.name) + ".txt");
        const QString textPath = textsDir + QLatin1Char('/') + QLatin1String(t.name) + ".txt";
        Status st;
        st.textFile = QFileInfo::exists(textPath);
        const auto texts = ReadTexts(t, textPath, rows);
        const QByteArray code = Generate(t, rows, texts, textPath, st);
        WriteIfChanged(outDir + QStringLiteral("/RefData_%1.cpp").arg(QLatin1String(t.name)), code);
        index += QStringLiteral("extern const RawTable kRaw%1;\n").arg(QLatin1String(t.name)).toLatin1();
        find += QStringLiteral("&kRaw%1, ").arg(QLatin1String(t.name)).toLatin1();
        status += QStringLiteral("    {\"%1\", %2, %3, %4, %5},\n")
                      .arg(QLatin1String(t.name))
                      .arg(st.textFile ? "true" : "false")
                      .arg(st.places)
                      .arg(st.filled)
                      .arg(st.firstMissing)
                      .toLatin1();
    }
    // A text file that belongs to no table is a misspelt name.
    for (const QString& f : QDir(textsDir).entryList({QStringLiteral("*.txt")}, QDir::Files))
        if (!known.count(f))
            Fail(textsDir + QLatin1Char('/') + f, QStringLiteral("no reference table is named %1").arg(f.chopped(4)));

    find += "};\n    for (const RawTable* t : all)\n        if (std::strcmp(t->name, name) == 0)\n"
            "            return t;\n    return nullptr;\n}\n\n";
    status += "};\n\nconst TextStatus* TextStatusList(int* count)\n{\n"
              "    *count = int(sizeof(kTextStatus) / sizeof(kTextStatus[0]));\n    return kTextStatus;\n}\n";
    WriteIfChanged(outDir + QStringLiteral("/RefDataIndex.cpp"), index + "\n" + find + status + "\n} // namespace zkl::refdata\n");
    if (g_errors) {
        std::fprintf(stderr, "zkl_refgen: %d error(s) in the reference data\n", g_errors);
        return 1;
    }
    return 0;
}
