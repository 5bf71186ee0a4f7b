// Contents of the built reference tables: counts, cross references, shared
// value lists, and spot checks of every table by index.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <algorithm>
#include <cstring>
#include <QSet>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "TableRowView.h"
#include "platform/CodePage.h"
#include "reference/RefRaw.h"
#include "reference/RefTables.h"

using namespace zkl;
using zkl::test::RowView;
using zkl::test::ViewRow;

namespace {

// Builds the tables once for the whole suite, since every test here only reads them. A test that
// changed a row or released the tables would disturb the ones after it.
class ReferenceTables : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Clears whatever an earlier suite left behind; a second build on top of built tables
        // asserts in debug builds.
        reftest::ResetAll();
        LoadReferenceTables();
    }
    static void TearDownTestSuite() { reftest::ResetAll(); }
};

// Collects the names as a set for lookups, so rows that share a name melt into one entry: the 146
// CSS rows give 138 names. With lower set, names that differ only in case merge too.
QSet<QString> Names(const auto& table, bool lower = false)
{
    QSet<QString> out;
    for (const auto& r : table)
        out.insert(lower ? r.Name.toLower() : r.Name);
    return out;
}

// True for items that a table may have taken from one of the shared lists. The comparison is
// exact, so case counts.
bool IsSharedItem(const QString& s)
{
    return HTMLColorsList().contains(s) || DigitValuesList().contains(s) || FontNamesList().contains(s);
}

} // namespace

TEST_F(ReferenceTables, EveryTableHasItsRowsAndEveryRowItsName)
{
    // The row numbers are fixed by hand and compared with both the built tables and the raw data,
    // so a lost or doubled row shows even when the two agree with each other.
    const std::map<std::string, int> expected = {
        {"HTMLTagTable", 112}, {"WMLTagTable", 34}, {"EventTable", 63}, {"AttributeTable", 172},
        {"AttrValueTable", 336}, {"PHPFunctionTable", 1293}, {"PHPVarTable", 44}, {"PHPConstTable", 5},
        {"CompileOptionTable", 38}, {"DirectiveTable", 86}, {"ASPTable", 11}, {"SSITable", 86},
        {"CSSTable", 146}, {"CSSValTable", 250}, {"JSTable", 63}, {"JSPropTable", 239},
        {"JSMethodTable", 227}, {"PerlFuncTable", 184}, {"PerlVarTable", 77}, {"PerlKeywordTable", 20},
        {"PerlAPITable", 262}, {"VBSTypeTable", 12}, {"VBSTable", 87}, {"CurlTable", 142}, {"VRMLTable", 355}};
    int total = 0;
    // With equal sizes, and at() throwing for a name that is not in the map, each of the 25
    // distinct names must have an expected count.
    ASSERT_EQ(zkl::test::TableNames().size(), expected.size());
    for (const std::string& table : zkl::test::TableNames()) {
        SCOPED_TRACE(table);
        const int rows = expected.at(table);
        total += rows;
        EXPECT_EQ(zkl::test::TableRowCount(table), rows);
        // The raw data is what the builders read. Its row count is checked apart from the built
        // table, which tells a generator fault from a builder fault.
        const refdata::RawTable* raw = refdata::FindRawTable(table.c_str());
        ASSERT_NE(raw, nullptr);
        EXPECT_EQ(raw->rows, rows);
        for (int i = 0; i < rows; ++i)
            EXPECT_FALSE(ViewRow(table, i).texts["Name"].isEmpty()) << "row " << i;
    }
    // The sum of the 25 expected counts; changing one of them means changing this number as well.
    EXPECT_EQ(total, 4344);
}

TEST_F(ReferenceTables, DerivedCountsOfTheReaders)
{
    // The 100 node rows are the sum of the groups counted below: 26 + 17 + 8 + 3 + 10 + 7 + 7 + 5
    // + 9 + 5 + 3.
    EXPECT_EQ(VrmlNodeRowCount(), 100);
    EXPECT_EQ(StaticCompletionItemCount(), 2656);
    EXPECT_EQ(ReferenceTreeItemCount(), 2797);
    // The node test refuses an empty type although every text contains "".
    TVRML member;
    EXPECT_FALSE(IsVrmlNodeRow(member));
    // A field type such as SFFloat marks a member row, while a group name such as geo marks a node
    // row.
    member.VrmlType = QStringLiteral("SFFloat");
    EXPECT_FALSE(IsVrmlNodeRow(member));
    member.VrmlType = QStringLiteral("geo");
    EXPECT_TRUE(IsVrmlNodeRow(member));
    std::map<QString, int> groups;
    for (const TVRML& r : VRMLTable)
        if (IsVrmlNodeRow(r))
            ++groups[r.VrmlType];
    const std::map<QString, int> expected = {{"types", 26}, {"shapes", 17}, {"grouping", 8}, {"lighting", 3},
                                             {"sensors", 10}, {"animation", 7}, {"media", 7}, {"geo", 5},
                                             {"nurbs", 9}, {"environ", 5}, {"script", 3}};
    EXPECT_EQ(groups, expected);
}

TEST_F(ReferenceTables, TagsNameOnlyAttributesAndEventsThatExist)
{
    // Looked up in exact case: a tag list that spells an attribute differently from its own row
    // fails here, because both sets hold the names unchanged.
    const QSet<QString> attributes = Names(AttributeTable);
    const QSet<QString> events = Names(EventTable);
    int htmlEvents = 0;
    for (const THTMLTags& tag : HTMLTagTable) {
        for (const QString& a : tag.Attributes)
            EXPECT_TRUE(attributes.contains(a)) << tag.Name.toStdString() << " names attribute " << a.toStdString();
        for (const QString& e : tag.Events)
            EXPECT_TRUE(events.contains(e)) << tag.Name.toStdString() << " names event " << e.toStdString();
        // Summed over all tags, so the total also catches events that are valid names but were
        // dropped from a list or added to one.
        htmlEvents += tag.Events.Count();
    }
    EXPECT_EQ(htmlEvents, 2531);  // the "as row N" lists expanded
    for (const TWMLTags& tag : WMLTagTable)
        for (const QString& a : tag.Attributes)
            EXPECT_TRUE(attributes.contains(a)) << tag.Name.toStdString() << " names attribute " << a.toStdString();
    EXPECT_TRUE(WMLTagTable[13].Attributes.contains("maxlength"));
}

TEST_F(ReferenceTables, MemberListsResolveToRows)
{
    // The JS lists keep the spelling of the language while the rows are in lower case, so each
    // member is folded before the lookup: "LN10" of math is sought as "ln10".
    const QSet<QString> props = Names(JSPropTable), methods = Names(JSMethodTable), events = Names(EventTable);
    for (const TJS& obj : JSTable) {
        for (const QString& p : obj.Properties)
            EXPECT_TRUE(props.contains(p.toLower())) << obj.Name.toStdString() << "." << p.toStdString();
        for (const QString& m : obj.Methods)
            EXPECT_TRUE(methods.contains(m.toLower())) << obj.Name.toStdString() << "." << m.toStdString();
        for (const QString& e : obj.Events)
            EXPECT_TRUE(events.contains(e.toLower())) << obj.Name.toStdString() << "." << e.toStdString();
    }
    // Attribute values name value rows in the same case; font names excepted.
    const QSet<QString> values = Names(AttrValueTable);
    // Font names come from the fonts installed on the machine running the test, so no fixed set of
    // value rows could cover them.
    for (const TAttributes& a : AttributeTable)
        for (const QString& v : a.Values)
            if (!FontNamesList().contains(v))
                EXPECT_TRUE(values.contains(v)) << a.Name.toStdString() << " = " << v.toStdString();
    // CSS values name value rows; three words have none.
    const QSet<QString> cssValues = Names(CSSValTable);
    // A set, so a word used by several properties is reported once. The lookup is case-sensitive:
    // "Identifier" of row 72 has no value row, while the "identifier" of row 114 is not among the
    // missing.
    std::set<QString> missing;
    for (const TCSS& p : CSSTable)
        for (const QString& v : p.Values)
            if (!IsSharedItem(v) && !cssValues.contains(v))
                missing.insert(v);
    EXPECT_EQ(missing, (std::set<QString>{"Identifier", "attr(x)", "value"}));
    // Every VRML member name has a row, compared without case; the first wins.
    for (const TVRML& node : VRMLTable)
        for (const QString& f : node.Fields) {
            // Searches from the top, so it stops at the first row of that name. Only the existence
            // of a row is checked here; which row wins is pinned in the test of the names.
            const auto it = std::find_if(VRMLTable.begin(), VRMLTable.end(), [&](const TVRML& r) {
                return r.Name.compare(f, Qt::CaseInsensitive) == 0;
            });
            EXPECT_NE(it, VRMLTable.end()) << node.Name.toStdString() << " lists " << f.toStdString();
        }
}

TEST_F(ReferenceTables, SharedValueListsAreCopiedAtTheirPlace)
{
    const QStringList colors = HTMLColorsList().Items();
    const QStringList digits = DigitValuesList().Items();
    const QStringList fonts = QFontDatabase::families();
    // The sizes are asserted before use, because the offsets and the counting below rely on 16
    // colors and 10 digits.
    ASSERT_EQ(colors.size(), 16);
    ASSERT_EQ(digits.size(), 10);
    EXPECT_EQ(FontNamesList().Items(), fonts);

    EXPECT_EQ(AttributeTable[119].Name, "size");
    // The copy must land where the table places it, not simply at the end: here two words come
    // first and the digits follow, twelve values in all.
    EXPECT_EQ(AttributeTable[119].Values.Items(), QStringList({"+1", "-1"}) + digits);
    EXPECT_EQ(AttributeTable[80].Name, "loop");
    // The opposite order: ten digits first, then one word, so the builder has to go on appending
    // after a shared copy.
    EXPECT_EQ(AttributeTable[80].Values.Items(), digits + QStringList({"infinite"}));
    EXPECT_EQ(AttributeTable[7].Values.Items(), colors);   // alink
    EXPECT_EQ(AttributeTable[58].Values.Items(), fonts);   // face
    EXPECT_EQ(AttributeTable[17].Values.Items(), digits);  // border
    EXPECT_EQ(CSSTable[0].Values.Items(), colors);         // color
    EXPECT_EQ(CSSTable[2].Values.Items(), fonts);          // font-family
    EXPECT_EQ(CSSTable[3].Values.Count(), 19);              // font-size: 9 words, then digits
    // Skips the nine size words; what remains must be exactly the ten digits, 9 + 10 = 19.
    EXPECT_EQ(CSSTable[3].Values.Items().mid(9), digits);
    // Two words and then the sixteen colors, 18 values.
    EXPECT_EQ(CSSTable[25].Values.Items(), QStringList({"transparent", "inherit"}) + colors);
    EXPECT_EQ(CSSTable[145].Values.Items().mid(8), digits);  // volume

    // Counts the rows that hold a shared copy, judged by content. Digits are recognised as the
    // unbroken run "0,1,...,9" anywhere in the joined values, colors as the last sixteen values,
    // and fonts by the name of the row, because their content depends on the machine.
    int attrCopies = 0, cssCopies = 0;
    for (const TAttributes& a : AttributeTable)
        if (a.Values.Items().join(',').contains(digits.join(',')) || (a.Values.Count() >= 16 && a.Values.Items().mid(a.Values.Count() - 16) == colors) ||
            a.Name == "face")
            ++attrCopies;
    // The same test for CSS, where font-family is the row that takes the fonts.
    for (const TCSS& p : CSSTable)
        if (p.Values.Items().join(',').contains(digits.join(',')) ||
            (p.Values.Count() >= 16 && p.Values.Items().mid(p.Values.Count() - 16) == colors) ||
            p.Name == "font-family")
            ++cssCopies;
    EXPECT_EQ(attrCopies, 45);
    EXPECT_EQ(cssCopies, 27);
}

TEST_F(ReferenceTables, FlagsAndCategories)
{
    // The names are gathered in table order, so the comparisons below pin the order as well as the
    // membership.
    QStringList noClose, wmlNoClose, noValue;
    for (const THTMLTags& t : HTMLTagTable)
        if (t.NoCloseTag)
            noClose << t.Name;
    for (const TWMLTags& t : WMLTagTable)
        if (t.NoCloseTag)
            wmlNoClose << t.Name;
    for (const TAttributes& a : AttributeTable)
        if (a.NoValue) {
            noValue << a.Name;
            // An attribute flagged as having no value must not offer any. The flag belongs to the
            // row and not to the name: "multiple" is flagged in row 89, but in row 167 it is not
            // and lists true and false.
            EXPECT_EQ(a.Values.Count(), 0) << a.Name.toStdString();
        }
    EXPECT_EQ(noClose, QStringList({"!DOCTYPE", "BASE", "BASEFONT", "ISINDEX", "LINK", "META", "AREA", "HR", "IMG",
                                    "BR", "!--  --", "COL", "FRAME", "INPUT", "KEYGEN", "PARAM"}));
    EXPECT_EQ(wmlNoClose,
              QStringList({"access", "br", "img", "input", "meta", "noop", "postfield", "setvar", "timer"}));
    EXPECT_EQ(noValue, QStringList({"checked", "compact", "disabled", "ismap", "mayscript", "multiple", "nohref",
                                    "noresize", "noshade", "nowrap", "readonly", "selected", "suppress",
                                    "truespeed"}));

    // Categories in order of first use with their row counts.
    auto categories = [](const auto& table) {
        std::vector<std::pair<QString, int>> out;
        for (const auto& r : table) {
            // A linear search in a vector keeps the categories in order of first use, which a map
            // would sort away. Rows of one category need not stand together: a later row adds to
            // the entry made earlier.
            auto it = std::find_if(out.begin(), out.end(), [&](const auto& p) { return p.first == r.Category; });
            if (it == out.end())
                out.push_back({r.Category, 1});
            else
                ++it->second;
        }
        return out;
    };
    using Cats = std::vector<std::pair<QString, int>>;
    // The counts of each table add up to its rows, here 5 + 8 + 19 + 30 + 8 + 10 + 3 + 11 + 18 =
    // 112, so a row moved between categories changes two numbers and a lost one changes the sum.
    EXPECT_EQ(categories(HTMLTagTable),
              (Cats{{"Структура документа", 5}, {"Заголовок документа", 8}, {"Структура тела документа", 19},
                    {"Символы и текст", 30}, {"Создание списков", 8}, {"Создание таблиц", 10},
                    {"Структура фреймов", 3}, {"Разработка форм", 11}, {"Специальные теги", 18}}));
    EXPECT_EQ(HTMLTagTable[37].Category, "Структура тела документа");
    EXPECT_EQ(categories(CSSTable), (Cats{{"Текст", 23}, {"Фон", 6}, {"Граница", 22}, {"Поля", 5}, {"Отступ", 5},
                                          {"Страница", 21}, {"Таблицы", 8}, {"Специальное", 36}, {"Звук", 20}}));
    EXPECT_EQ(categories(SSITable), (Cats{{"Команды", 15}, {"Параметры", 16}, {"Переменные", 55}}));
    EXPECT_EQ(categories(ASPTable), (Cats{{"Директивы", 5}, {"Объекты", 6}}));
    EXPECT_EQ(categories(PHPVarTable), (Cats{{"Переменные Apache", 24}, {"Переменные PHP", 20}}));
    EXPECT_EQ(categories(CurlTable), (Cats{{"FTP", 17}, {"HTTP", 35}, {"Разное", 77}, {"SSL", 7}, {"HTTPS", 6}}));
    EXPECT_EQ(categories(PerlFuncTable),
              (Cats{{"Числовые функции", 10}, {"Сетевые соединения", 13}, {"Работа с процессами", 12},
                    {"Функции ввода-вывода", 22}, {"Разнородные функции", 11}, {"Выполнение программы", 4},
                    {"Файлы и каталоги", 20}, {"Операции со строками", 16}, {"Работа хэш-массивами", 5},
                    {"Работа с пользователями", 13}, {"Сетевые службы", 18}, {"Работа со временем", 3},
                    {"Работа со списками", 6}, {"Зона видимости", 3}, {"Межпроцессное взаимодействие", 11},
                    {"Модули Perl", 4}, {"Данные фикс. длины", 4}, {"Работа с массивами", 5},
                    {"Регулярные выражения", 4}}));
    const Cats php = categories(PHPFunctionTable);
    // With 56 categories only their number and the first one are pinned, not the whole list.
    EXPECT_EQ(php.size(), 56u);
    EXPECT_EQ(php.front(), (std::pair<QString, int>{"Операции со строками", 70}));
    EXPECT_EQ(categories(VRMLTable),
              (Cats{{"Типы данных", 56}, {"Формы", 78}, {"Группы", 28}, {"Освещение", 10}, {"Сенсоры", 47},
                    {"Анимация", 12}, {"Мультимедиа", 20}, {"Гео", 15}, {"Поверхности", 35}, {"Окружение", 29},
                    {"Скрипты", 25}}));
}

TEST_F(ReferenceTables, DerivedSyntaxLines)
{
    int arrays = 0, dirs = 0;
    for (const TPHPVars& v : PHPVarTable) {
        // The syntax is the name behind one of two type words, so a row where the two disagree
        // fails whatever its name is.
        EXPECT_TRUE(v.Syntax == "string " + v.Name || v.Syntax == "array " + v.Name) << v.Name.toStdString();
        // The bool counts as 0 or 1. With 18 arrays the other 26 of the 44 variables are strings.
        arrays += v.Syntax.startsWith("array ");
    }
    EXPECT_EQ(arrays, 18);
    for (const TCompileOptions& o : CompileOptionTable) {
        // An option either stands alone or takes a directory. With 17 rows ending in "=DIR", the
        // other 21 of the 38 are plain.
        EXPECT_TRUE(o.Syntax == "--" + o.Name || o.Syntax == "--" + o.Name + "=DIR") << o.Name.toStdString();
        dirs += o.Syntax.endsWith("=DIR");
    }
    EXPECT_EQ(dirs, 17);
    // The space after the name demands that something follows it, so a directive whose syntax is
    // only its name fails.
    for (const TDirectives& d : DirectiveTable)
        EXPECT_TRUE(d.Syntax.startsWith(d.Name + " ")) << d.Name.toStdString();
    int withArgument = 0;
    for (const TCurl& c : CurlTable) {
        // The syntax is the bare option or the option followed by a placeholder in angle brackets,
        // as in "-a" and "-A <agent string>".
        EXPECT_TRUE(c.Syntax == c.Name || c.Syntax.startsWith(c.Name + " <")) << c.Name.toStdString();
        withArgument += c.Syntax != c.Name;
    }
    // 65 of the 142 options take no argument, which leaves 77 with a placeholder.
    EXPECT_EQ(withArgument, 142 - 65);
}

// name, then checks: "Field=text" (a text field, or the whole list joined by
// "|"), "#List=n" (list length), "List[i]=text" (one item), "Flag=1/0".
struct SpotCheck {
    const char* table;
    int row;
    const char* name;
    // May be empty; then only the name of the row is checked, which still pins the row to its
    // index.
    std::vector<const char*> checks;
};

// Many rows are picked because their name occurs twice, such as "page" at 72 and 114 or
// "imageloadfont" at 1184 and 1185, so that mixing up the two rows shows. Spellings such as
// "vm_delails" and "doc_rood" are the expected content and must be kept as they stand. Each table
// needs at least one entry, since the test counts the tables it has covered.
const SpotCheck kSpotChecks[] = {
    {"HTMLTagTable", 0, "HTML",
     {"Category=Структура документа", "#Description=1", "Attributes=dir|lang|version|title",
      "Events=onreadystatechange", "NoCloseTag=0",
      "Description[0]=Показывает, что создаётся документ формата HTML. Всё содержимое документа должно находиться "
      "между двумя тегами <HTML> и </HTML>, за исключением тега <!DOCTYPE>, который указывает версию языка HTML и "
      "ставится в самом начале документа."}},
    {"HTMLTagTable", 21, "H3",
     {"Description=Элемент <H3> позволяет создать заголовок 3-го уровня.", "#Events=32",
      "Events[31]=onselectstart"}},
    {"HTMLTagTable", 37, "!--  --",
     {"Category=Структура тела документа", "Description=Комментарий. Закрывающий тег не ставится.",
      "#Attributes=0", "#Events=0", "NoCloseTag=1"}},
    {"HTMLTagTable", 92, "SELECT", {"#Attributes=19", "Attributes[4]=multiple", "Attributes[16]=multiple"}},
    {"HTMLTagTable", 42, "FONT", {"Attributes[10]=point-size", "#Events=29"}},
    {"HTMLTagTable", 1, "HEAD", {"#Description=3", "Events=onreadystatechange"}},
    {"WMLTagTable", 3, "b",
     {"Syntax=<b>text</b>", "Description=Отображает текст полужирным шрифтом", "#Attributes=0", "NoCloseTag=0"}},
    {"WMLTagTable", 4, "br", {"Syntax=<br/>", "NoCloseTag=1", "#Description=1"}},
    {"WMLTagTable", 13, "input",
     {"#Syntax=1", "#Description=4", "Attributes=name|title|type|value|format|emptyok|maxlength", "NoCloseTag=1"}},
    {"WMLTagTable", 33, "wml", {"Syntax=<wml>content</wml>", "Description=Определяет начало и конец WML-страницы"}},
    {"EventTable", 13, "onclick", {"Description=Событие по нажатию. Может принимать в качестве значения скрипт."}},
    {"EventTable", 62, "onstop", {}},
    {"AttributeTable", 2, "accept",
     {"#Values=37", "Values[0]=image/png"}},
    {"AttributeTable", 74, "lang", {"#Values=120", "Values[0]=ru", "Values[1]=en"}},
    {"AttributeTable", 89, "multiple", {"NoValue=1", "#Values=0"}},
    {"AttributeTable", 101, "point-size", {"#Values=9", "Values[8]=9pt"}},
    {"AttributeTable", 104, "readonly", {"Description=Только для чтения", "NoValue=1"}},
    {"AttributeTable", 167, "multiple", {"NoValue=0", "Values=true|false"}},
    {"AttributeTable", 25, "char", {"Values=,|."}},
    {"AttrValueTable", 0, "LTR", {}},
    {"AttrValueTable", 32, "no", {}},
    {"AttrValueTable", 130, ",", {}},
    {"AttrValueTable", 131, ".", {}},
    {"AttrValueTable", 200, "application/msword", {}},
    {"AttrValueTable", 292, "no", {}},
    {"AttrValueTable", 335, "nowrap", {}},
    {"PHPFunctionTable", 0, "addcslashes",
     {"Syntax=string addcslashes(string str, string charlist)", "Category=Операции со строками"}},
    {"PHPFunctionTable", 255, "imap_alerts", {"Syntax=array imap_alerts", "Category=IMAP, POP3, NNTP"}},
    {"PHPFunctionTable", 334, "ldap_search",
     {"Syntax=int ldap_search ( ( int idap_Pointer, string base_distinguished_name, string filter [ , array "
      "attributes [ , int attributes_only [ , int size_limit [ , int time_limit [ , int dereference ] ] ] ] ] )"}},
    {"PHPFunctionTable", 383, "vm_delails", {"Syntax=void vm_details (vdomain, basepwd, alias);"}},
    {"PHPFunctionTable", 620, "utf8_decode", {"Category=Анализатор XML"}},
    {"PHPFunctionTable", 1184, "imageloadfont", {"Syntax=int imageloadfont(string font);"}},
    {"PHPFunctionTable", 1185, "imageloadfont",
     {"Syntax=int imageloadfont(int image, array Points, int num_Points, int color);",
      "Category=Обработка изображений"}},
    {"PHPFunctionTable", 1292, "sqlite_fetch_column_types", {"Category=Разнородные функции"}},
    {"PHPVarTable", 0, "DOCUMENT_ROOT",
     {"Syntax=string DOCUMENT_ROOT", "Category=Переменные Apache",
      "Description=Переменная DOCUMENT_ROOT содержит корневой каталог документов, определённый в файле "
      "конфигурации PHP. В рамках этого каталога выполняется анализ текущего сценария."}},
    {"PHPVarTable", 42, "GLOBALS", {"Syntax=array GLOBALS", "Category=Переменные PHP", "#Description=2"}},
    {"PHPVarTable", 26, "PHP_SELF", {"Syntax=string PHP_SELF"}},
    {"PHPConstTable", 4, "__METHOD__", {"Description=Наименование метода класса"}},
    {"CompileOptionTable", 15, "help", {"Syntax=--help", "Description=Эта опция отображает все опции конфигурации с краткими описаниями."}},
    {"CompileOptionTable", 28, "with-mysql",
     {"Syntax=--with-mysql=DIR",
      "Description=Эта опция обеспечивает поддержку MySQL. Параметр DIR указывает инсталляционный каталог MySQL  и "
      "имеет стандартное значение /usr/local/."}},
    {"DirectiveTable", 0, "asp_tags", {"Syntax=asp_tags boolean"}},
    {"DirectiveTable", 5, "doc_rood", {"Syntax=doc_rood string"}},
    {"DirectiveTable", 7, "error_reporting",
     {"Syntax=error_reporting integer", "#Description=2",
      "Description[0]=Директива error_reporting указывает уровень выводимых сообщений об ошибках."}},
    {"DirectiveTable", 30, "extension",
     {"Syntax=extension string", "Description[1]=;Windows Extensions", "Description[4]=extension=php_calendar.dll"}},
    {"DirectiveTable", 31, "browcap", {}},
    {"DirectiveTable", 82, "php_flag", {"Syntax=php_flag name on | off"}},
    {"DirectiveTable", 85, "engine", {"Syntax=engine boolean"}},
    {"ASPTable", 1, "enablesessionstate", {"Category=Директивы"}},
    {"ASPTable", 10, "response", {"Category=Объекты", "Description=Ответ"}},
    {"SSITable", 0, "break", {"Category=Команды"}},
    {"SSITable", 33, "break", {"Category=Переменные", "Description=Прерывает передачу HTML-документа пользователю"}},
    {"SSITable", 67, "query_string", {"Category=Переменные"}},
    {"CSSTable", 20, "vertical-align", {"Category=Текст"}},
    {"CSSTable", 72, "page", {"Values=Identifier|narrow|rotated|auto"}},
    {"CSSTable", 89, "width", {"Category=Таблицы"}},
    {"CSSTable", 114, "page", {"Values=identifier|narrow|rotated|auto"}},
    {"CSSValTable", 20, "Normal", {"Description=Нормальный"}},
    {"CSSValTable", 53, "length", {"Description=Длина (целочисленное значение)"}},
    {"CSSValTable", 129, "Pointer", {}},
    {"JSTable", 37, "math",
     {"Description=Объект, встроенный в JScript, содержащий свойства и методы математических констант и функций",
      "#Properties=8", "#Methods=18", "#Events=0", "Properties[2]=LN10"}},
    {"JSTable", 48, "regexp", {"#Properties=20", "Properties[5]=$`", "Properties[6]=$'"}},
    {"JSTable", 62, "this", {"Description=Текущий JS объект", "#Properties=0", "#Methods=0", "#Events=0"}},
    {"JSPropTable", 6, "$`", {}},
    {"JSPropTable", 177, "pi", {"Description=Число ПИ, равное 3.14159"}},
    {"JSMethodTable", 0, "abs", {"Syntax=Math.abs(Number)"}},
    {"JSMethodTable", 40, "datatainting", {"Syntax="}},
    {"JSMethodTable", 135, "parseint", {"Syntax=parseInt(string, [radix])"}},
    {"JSMethodTable", 175, "settimeout", {"Syntax=TimeoutID=setTimeout(expression, msec)"}},
    {"PerlFuncTable", 8, "chdir",
     {"Syntax=chdir ([EXPR])", "Category=Файлы и каталоги", "#Description=2",
      "Description[1]=если смена каталога произведена успешно, и FALSE, если сменить каталог не удалось."}},
    {"PerlFuncTable", 46, "keys", {"Category=Работа хэш-массивами"}},
    {"PerlFuncTable", 52, "keys", {"Category=Работа хэш-массивами"}},
    {"PerlFuncTable", 95, "scalar",
     {"Syntax=scalar (EXPR)", "Description[1]= @counts = ( scalar @a, scalar @b, scalar @c );"}},
    {"PerlFuncTable", 117, "shutdown", {"#Description=4", "Description[3]=2 - запрещены прием и передача данных через гнездо."}},
    {"PerlVarTable", 15, "POSTMATH", {}},
    {"PerlVarTable", 16, "0", {"#Description=2"}},
    {"PerlVarTable", 26, "I", {}},
    {"PerlVarTable", 29, "ORS", {}},
    {"PerlVarTable", 31, "\"", {}},
    {"PerlVarTable", 64, "EFFECTIVE_USER", {}},
    {"PerlKeywordTable", 0, "MODULE",
     {"Description=Весь текст программы, предшествующий первому ключевому слову MODULE, |рассматривается как "
      "С-код и передается в выходной файл без изменений.|MODULE = RPC"}},
    {"PerlKeywordTable", 16, "OROTOTYPE", {}},
    {"PerlAPITable", 1, "av_clear", {"Syntax=void av_clear (av* ar)", "Description=Очищает массив, превращая его в пустой."}},
    {"PerlAPITable", 14, "croak", {"Syntax=void Croak"}},
    {"PerlAPITable", 228, "svtype", {"Syntax=svtype svtype (sv* sv)"}},
    {"PerlAPITable", 229, "svtype", {"Syntax=var svtype"}},
    {"VBSTypeTable", 0, "boolean",
     {"Description=Логический тип. Для хранения переменной отводятся два байта. Переменная может принимать только "
      "два значения: True (Истина) И False (Ложь)"}},
    {"VBSTypeTable", 10, "single",
     {"Description=Предназначен для хранения чисел в экспоненциальной форме. Для хранения переменной отводятся "
      "четыре байта. Отрицательные возможные значения переменной такого типа расположены в промежутке от "
      "-3,402823Е+38 до -1,401298Е~45"}},
    {"VBSTypeTable", 11, "string",
     {"Description=Строковый тип. Предназначен для хранения строк различной   длины. Возможная длина строки может "
      "Доходить до двух миллионов символов кодировки Unicode. Объем памяти для хранения переменной выделяется в "
      "зависимости от длины строки"}},
    {"VBSTable", 13, "createobject", {"Syntax=object createobject(string servername, string classname, [string location])"}},
    {"VBSTable", 59, "now", {"Syntax=date now", "Description=Возвращает системную дату с временем"}},
    {"VBSTable", 64, "rnd", {"Syntax=number rnd[(number)]"}},
    {"CurlTable", 0, "-a", {"Category=FTP", "Syntax=-a"}},
    {"CurlTable", 2, "-A", {"Category=HTTP", "Syntax=-A <agent string>"}},
    {"CurlTable", 74, "--max-time",
     {"Syntax=--max-time <seconds>", "Description=Максимальное время для полного выполнения операции"}},
    {"CurlTable", 97, "-Q", {"Syntax=-Q <comand>"}},
    {"CurlTable", 134, "--request", {"Syntax=--request <command>"}},
    {"CurlTable", 141, "--max-redirs", {"Category=Разное", "Syntax=--max-redirs <num>"}},
    {"VRMLTable", 3, "setHSV", {"Syntax=void setHSV (float h, float s, float v)", "Category=Типы данных"}},
    {"VRMLTable", 15, "length()", {"Syntax=numeric length()"}},
    {"VRMLTable", 52, "Point", {"VrmlType=types", "Fields=Point"}},
    {"VRMLTable", 53, "TIME", {"VrmlType=types", "#Fields=0"}},
    {"VRMLTable", 119, "GeoOrigin", {"#Fields=0"}},
    {"VRMLTable", 123, "Extrusion", {"#Fields=15", "Fields[1]=orientation", "Fields[14]=orientation"}},
    {"VRMLTable", 185, "hitTextCoord_changed", {}},
    {"VRMLTable", 251, "GeoOrigin", {"VrmlType=geo", "Fields=geoSystem|geoCoords|rotateYUp"}},
    {"VRMLTable", 346, "VrmlMatrix", {"VrmlType=script", "Syntax=new VrmlMatrix(f11, f12, f21, f22)", "#Fields=8"}},
    {"VRMLTable", 349, "inverse", {"Category=Скрипты"}},
};

TEST_F(ReferenceTables, SpotChecksByIndex)
{
    // Gathers the tables named by the checks, so that the last line fails when a table has no spot
    // check at all.
    std::set<std::string> covered;
    for (const SpotCheck& c : kSpotChecks) {
        SCOPED_TRACE(std::string(c.table) + " row " + std::to_string(c.row));
        covered.insert(c.table);
        // A copy that is not const, because the lookups below use operator[] on its maps.
        RowView v = ViewRow(c.table, c.row);
        ASSERT_TRUE(v.exists);
        EXPECT_EQ(v.texts["Name"], QString::fromUtf8(c.name));
        for (const char* check : c.checks) {
            const QString s = QString::fromUtf8(check);
            // Splits at the first equals sign only, so the wanted text may contain more of them:
            // "Syntax=TimeoutID=setTimeout(expression, msec)" gives the key "Syntax" and keeps the
            // rest whole.
            const qsizetype eq = s.indexOf('=');
            QString key = s.left(eq);
            const QString want = s.mid(eq + 1);
            if (key.startsWith('#')) {
                key.remove(0, 1);
                // Without this, a misspelt list name would create an empty list through
                // operator[], and a check for length 0 would pass.
                ASSERT_TRUE(v.lists.count(key.toStdString())) << check;
                EXPECT_EQ(v.lists[key.toStdString()].size(), want.toInt()) << check;
            } else if (key.endsWith(']')) {
                // For "Events[31]=onselectstart" the bracket is at 6, the text behind it is "31]",
                // and dropping its last character leaves the index 31.
                const qsizetype br = key.indexOf('[');
                const QStringList& list = v.lists[key.left(br).toStdString()];
                const int i = key.mid(br + 1).chopped(1).toInt();
                // Stops before an index beyond the end. An unknown list name also ends here,
                // because operator[] gives it an empty list and no index is below 0.
                ASSERT_LT(i, list.size()) << check;
                EXPECT_EQ(list[i], want) << check;
            } else if (v.flags.count(key.toStdString())) {
                // Any wanted text other than "1" stands for false.
                EXPECT_EQ(v.flags[key.toStdString()], want == "1") << check;
            } else if (v.lists.count(key.toStdString())) {
                // Reached only by a key without # or brackets, so it compares the whole list at
                // once: "Values=,|." means the two items "," and ".". The order and the number of
                // items are checked along with the texts.
                EXPECT_EQ(v.lists[key.toStdString()].join('|'), want) << check;
            } else {
                // Last choice: a key that is neither flag nor list must be a text field, so a
                // misspelt key fails here instead of comparing with an empty text.
                ASSERT_TRUE(v.texts.count(key.toStdString())) << check;
                EXPECT_EQ(v.texts[key.toStdString()], want) << check;
            }
        }
    }
    // One for each of the 25 tables.
    EXPECT_EQ(covered.size(), 25u);
}

// The tables whose authored texts are complete; a table joins the list when
// its text file is finished, and from then on a gap or drift fails here.
const char* const kCompleteTexts[] = {
    "HTMLTagTable", "WMLTagTable", "EventTable", "AttributeTable", "AttrValueTable", "PHPVarTable",
    "CompileOptionTable", "DirectiveTable", "SSITable", "CSSTable", "CSSValTable", "JSTable", "JSPropTable",
    "JSMethodTable", "PerlVarTable", "PerlKeywordTable", "VBSTable", "CurlTable", "PHPFunctionTable",
    "PerlFuncTable", "PerlAPITable", "VRMLTable",
};

TEST_F(ReferenceTables, AuthoredTextsOfFinishedTablesAreComplete)
{
    int n = 0;
    const refdata::TextStatus* status = refdata::TextStatusList(&n);
    std::map<std::string, refdata::TextStatus> byTable;
    // Keyed by table name so that the checks below do not depend on the order of the status list.
    for (int i = 0; i < n; ++i)
        byTable[status[i].table] = status[i];
    // Asserted because the at() calls below throw for a table that is not there.
    ASSERT_EQ(byTable.size(), 25u);
    for (const char* table : kCompleteTexts) {
        SCOPED_TRACE(table);
        const refdata::TextStatus& s = byTable.at(table);
        EXPECT_TRUE(s.textFile);
        // A table is complete when as many texts are filled in as it has places for; the message
        // names the first row with a gap.
        EXPECT_EQ(s.filled, s.places) << "first row without its texts: " << s.firstMissingRow;
    }
    // Empty lines inside descriptions, counted over all rows (a shared text
    // counts in each row that has it); checked once a table's texts are done.
    auto emptyLines = [](const auto& table) {
        // A null QString compares equal to an empty one, so this counts the empty items of each
        // description.
        int n = 0;
        for (const auto& r : table)
            n += int(r.Description.Items().count(QString()));
        return n;
    };
    // Holds what was counted in the built tables; the numbers they have to meet stand in the next
    // map.
    const std::map<std::string, int> expectedEmpty = {
        {"PerlVarTable", emptyLines(PerlVarTable)}, {"PerlFuncTable", emptyLines(PerlFuncTable)},
        {"PHPFunctionTable", emptyLines(PHPFunctionTable)}, {"VRMLTable", emptyLines(VRMLTable)}};
    const std::map<std::string, int> designed = {
        {"PerlVarTable", 6}, {"PerlFuncTable", 18}, {"PHPFunctionTable", 26}, {"VRMLTable", 51}};
    // A table whose texts are unfinished is passed over, since its empty lines cannot be complete
    // either.
    for (const auto& [table, count] : designed)
        if (byTable.at(table).filled == byTable.at(table).places)
            EXPECT_EQ(expectedEmpty.at(table), count) << table;
    // Where the design gives only totals: lines in all and rows of one line.
    auto lineTotals = [](const auto& table) {
        int lines = 0, single = 0;
        for (const auto& r : table) {
            lines += r.Description.Count();
            // Adds one for each row whose description is a single line.
            single += r.Description.Count() == 1;
        }
        return std::pair<int, int>{lines, single};
    };
    // 2282 lines over 1293 rows, 881 of them with one line, so the other 412 rows share the
    // remaining 1401 lines.
    if (byTable.at("PHPFunctionTable").filled == byTable.at("PHPFunctionTable").places)
        EXPECT_EQ(lineTotals(PHPFunctionTable), (std::pair<int, int>{2282, 881}));
    if (byTable.at("VRMLTable").filled == byTable.at("VRMLTable").places)
        EXPECT_EQ(lineTotals(VRMLTable), (std::pair<int, int>{1389, 304}));
    // Tables the design gives whole need no texts at all.
    for (const char* table : {"PHPConstTable", "ASPTable", "VBSTypeTable"})
        EXPECT_EQ(byTable.at(table).places, 0) << table;
}

TEST_F(ReferenceTables, EveryTextFitsTheCodePageAndTheLimits)
{
    // The generator refuses such data already; this guards the compiled
    // tables against a generator that stops checking.
    for (const std::string& table : zkl::test::TableNames()) {
        // Attribute value rows have the shorter limit, the same 128 that the generator names when
        // it refuses a longer text.
        const int limit = table == "AttrValueTable" ? 128 : 255;
        for (int i = 0; i < zkl::test::TableRowCount(table); ++i) {
            RowView v = ViewRow(table, i);
            QStringList all;
            for (const auto& [k, t] : v.texts)
                all << t;
            // The values of attributes and CSS properties are left out because they can include
            // font names of the machine, which need not fit the code page or the limit. The other
            // lists come from the table data and are checked in full.
            for (const auto& [k, l] : v.lists)
                if (!(table == "AttributeTable" || table == "CSSTable") || k != "Values")
                    all << l;
            for (const QString& s : all) {
                EXPECT_LE(s.size(), limit) << table << " row " << i;
                EXPECT_TRUE(IsCp1251Text(s)) << table << " row " << i;
                // Each item is one line; longer texts are split over several list items instead of
                // holding line breaks.
                EXPECT_FALSE(s.contains('\r') || s.contains('\n')) << table << " row " << i;
                // VRML texts alone may contain tabs.
                if (table != "VRMLTable")
                    EXPECT_FALSE(s.contains('\t')) << table << " row " << i;
            }
        }
    }
}

TEST_F(ReferenceTables, PlacedTextsCountOnceAllTextsAreWritten)
{
    int n = 0;
    const refdata::TextStatus* status = refdata::TextStatusList(&n);
    // One unfinished table is enough to skip the test, because the total below holds only when all
    // texts are written.
    for (int i = 0; i < n; ++i)
        if (status[i].filled != status[i].places)
            GTEST_SKIP() << status[i].table << " is still missing texts";
    // Every text field set and every list item appended, shared copies not
    // counted (the empty Syntax of "datatainting" is not a text).
    long texts = 0;
    for (const std::string& table : zkl::test::TableNames()) {
        // Counts in the raw data and not in the built tables, because only there can a shared list
        // still be told from items written out one by one.
        const refdata::RawTable* raw = refdata::FindRawTable(table.c_str());
        for (int r = 0; r < raw->rows; ++r)
            for (int c = 0; c < raw->cols; ++c) {
                const char* col = raw->colNames[c];
                // strcmp gives 0 for equal strings, so the two flag columns are skipped; their
                // cells are not texts.
                if (!std::strcmp(col, "NoCloseTag") || !std::strcmp(col, "NoValue"))
                    continue;
                // The cells lie row after row: in a table of 5 columns, row 2 and column 1 is cell
                // 2 * 5 + 1 = 11.
                const refdata::RawCell& cell = raw->cells[r * raw->cols + c];
                // A cell covers count strings from index first on, and an empty cell adds nothing.
                // A string that begins with the shared list mark stands for a whole copied list
                // and adds 0.
                for (int k = 0; k < cell.count; ++k)
                    texts += raw->strings[cell.first + k][0] != refdata::kSharedListMark;
            }
    }
    // The same number that the build test expects from the builders' own counter, so reading the
    // raw data and placing it must agree.
    EXPECT_EQ(texts, 23067);
}

TEST_F(ReferenceTables, EmptyListsWhereTheTablesHaveThem)
{
    // Takes a pointer to a list member, so one loop serves different record types and fields.
    auto emptyCount = [](const auto& table, auto member) {
        int n = 0;
        for (const auto& r : table)
            n += (r.*member).Count() == 0;
        return n;
    };
    EXPECT_EQ(emptyCount(HTMLTagTable, &THTMLTags::Events), 12);
    EXPECT_EQ(emptyCount(HTMLTagTable, &THTMLTags::Attributes), 5);
    EXPECT_EQ(emptyCount(WMLTagTable, &TWMLTags::Attributes), 14);
    // Of these 81 rows, 14 carry the flag for no value; the other 67 have no values listed but are
    // not flagged.
    EXPECT_EQ(emptyCount(AttributeTable, &TAttributes::Values), 81);
    EXPECT_EQ(emptyCount(JSTable, &TJS::Properties), 13);
    EXPECT_EQ(emptyCount(JSTable, &TJS::Methods), 23);
    EXPECT_EQ(emptyCount(JSTable, &TJS::Events), 46);
    // The syntax of a WML tag is a list in the record, yet it holds one line at most.
    for (const TWMLTags& t : WMLTagTable)
        EXPECT_LE(t.Syntax.Count(), 1) << t.Name.toStdString();
    int members = 0;
    for (const TVRML& r : VRMLTable)
        if (!IsVrmlNodeRow(r))
            members += r.Fields.Count();
    EXPECT_EQ(members, 0);  // member rows never list members
}

TEST_F(ReferenceTables, NamesAsTheTablesSpellThem)
{
    // VRML members resolve to the first row of their name, without case.
    auto resolve = [](const QString& member) {
        // Walks from row 0 and returns at the first match, so among rows of equal name the lowest
        // index wins.
        for (int i = 0; i < VRMLCount; ++i)
            if (VRMLTable[i].Name.compare(member, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    // Several names occur more than once: "GeoOrigin" resolves to member row 119 and not to node
    // row 251, "inverse" to 22 and not 349. "time" finds "TIME" at 53 because case is ignored.
    const std::vector<std::pair<const char*, int>> members = {
        {"Point", 28}, {"Color", 29}, {"material", 59}, {"isactive", 173}, {"time", 53},
        {"fieldofview", 313}, {"GeoOrigin", 119}, {"inverse", 22}};
    for (const auto& [name, row] : members)
        EXPECT_EQ(resolve(name), row) << name;

    // curl: short forms before their long forms, which share category and
    // placeholder; names differ only by case in 23 pairs.
    int shortForms = 0, pairs = 0;
    for (int i = 0; i < CurlCount; ++i) {
        const TCurl& c = CurlTable[i];
        if (c.Name.startsWith("--"))
            continue;
        ++shortForms;
        // The bound is tested first, so the last row never reads past the table. Cutting the name
        // off the syntax leaves the placeholder: "-A <agent string>" leaves " <agent string>",
        // which the long form in the next row must share.
        if (i + 1 < CurlCount && CurlTable[i + 1].Name.startsWith("--") &&
            CurlTable[i + 1].Syntax.mid(CurlTable[i + 1].Name.size()) == c.Syntax.mid(c.Name.size()) &&
            CurlTable[i + 1].Category == c.Category)
            ++pairs;
    }
    EXPECT_EQ(shortForms, 49);
    // One of the 49 short forms has no matching long form directly behind it.
    EXPECT_EQ(pairs, 48);
    // Two sets of the same names, as spelt and in lower case; the difference in size is the number
    // of names lost by folding. The 142 names become 119, so a lookup of options has to respect
    // case.
    QSet<QString> exact, folded;
    for (const TCurl& c : CurlTable) {
        exact.insert(c.Name);
        folded.insert(c.Name.toLower());
    }
    EXPECT_EQ(exact.size(), 142);
    EXPECT_EQ(folded.size(), 142 - 23);

    // Counts the names without a capital letter, 228 of 262, so the remaining 34 depend on their
    // case being kept.
    int lowerApi = 0;
    for (const TPerlAPI& a : PerlAPITable)
        lowerApi += a.Name == a.Name.toLower();
    EXPECT_EQ(lowerApi, 228);
    QStringList lowerVars;
    for (const TPHPVars& v : PHPVarTable)
        if (v.Name != v.Name.toUpper())
            lowerVars << v.Name;
    EXPECT_EQ(lowerVars, QStringList({"argv", "argc", "php_errormsg"}));
    // Each later row is compared with all earlier ones. A name in two rows is added once, a name
    // in three rows would be added three times. Eight entries together with 138 distinct names
    // among 146 rows mean that eight names occur exactly twice.
    QStringList twice;
    for (int i = 0; i < CSSCount; ++i)
        for (int j = 0; j < i; ++j)
            if (CSSTable[i].Name == CSSTable[j].Name)
                twice << CSSTable[i].Name;
    EXPECT_EQ(twice.size(), 8);
    EXPECT_EQ(Names(CSSTable).size(), 146 - 8);
    // The names from here on are pinned in the very spelling of the tables; correcting one in the
    // data makes the test fail.
    EXPECT_EQ(PerlVarTable[14].Name, "'");
    EXPECT_EQ(PerlKeywordTable[16].Name, "OROTOTYPE");
    EXPECT_EQ(PerlFuncTable[23].Category, "Работа хэш-массивами");
    EXPECT_EQ(DirectiveTable[5].Name, "doc_rood");
    EXPECT_EQ(DirectiveTable[31].Name, "browcap");
    const QSet<QString> directives = Names(DirectiveTable);
    EXPECT_TRUE(directives.contains("sybct.min_server_serveriny"));
}

TEST_F(ReferenceTables, VrmlMemberTypesAndSyntaxRows)
{
    std::map<QString, int> types;
    int withSyntax = 0, perlApiVars = 0;
    for (const TVRML& r : VRMLTable) {
        // Counts member rows only. The types are compared in exact case, so "SFVec3f" and
        // "sfvect3f" remain two entries, and the counts add up to 255, which is 355 rows less the
        // 100 node rows.
        if (!IsVrmlNodeRow(r))
            ++types[r.VrmlType];
        // Counted over node and member rows alike, unlike the types.
        withSyntax += !r.Syntax.isEmpty();
    }
    const std::map<QString, int> expected = {
        {"SFFloat", 32}, {"SFBool", 27}, {"eventout", 23}, {"MFString", 20}, {"SFInt32", 16}, {"eventin", 14},
        {"MFNode", 13}, {"MFFloat", 12}, {"SFVec3f", 12}, {"SFString", 11}, {"void", 10}, {"numeric", 9},
        {"SFTime", 7}, {"sfvect3f", 7}, {"MFInt32", 5}, {"SFNode", 5}, {"SFRotation", 5}, {"SFVec2f", 5},
        {"VrmlMatrix", 4}, {"MFColor", 3}, {"MFVec3f", 3}, {"SFColor", 3}, {"SFVect2f", 3}, {"MFVec2f", 2},
        {"SFImage", 1}, {"mfvect3f", 1}, {"numeric[3]", 1}, {"string", 1}};
    EXPECT_EQ(types, expected);
    EXPECT_EQ(withSyntax, 53);
    // Syntax lines that begin with "var " describe variables instead of functions, as in row 229,
    // "var svtype", next to the function of the same name in row 228.
    for (const TPerlAPI& a : PerlAPITable)
        perlApiVars += a.Syntax.startsWith("var ");
    EXPECT_EQ(perlApiVars, 42);
}
