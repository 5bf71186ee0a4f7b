// Golden samples: a small real file of each language under tests/data/<lang>/
// and, beside it, what the carried scheme makes of it: every token as
// <Attribute>text</Attribute> and every line's fold level. A change to the
// engine or to a scheme shows up as a readable diff of that text.
//
// After a deliberate change, ZKL_WRITE_GOLDEN=1 test_schemes rewrites the
// expected files; read their diff before committing them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <map>

#include "highlight/HighlightScheme.h"
#include "platform/CodePage.h"

using namespace zkl;

namespace {

struct Sample {
    const char* dir;
    const char* file;
    const char* scheme;
};

const Sample kSamples[] = {
    {"html", "sample.html", "HTML"}, {"xml", "sample.xml", "XML"},    {"vrml", "sample.wrl", "VRML"},
    {"perl", "sample.pl", "PERL"},   {"java", "sample.java", "JAVA"}, {"js", "sample.js", "JS"},
    {"vbs", "sample.vbs", "VBS"},    {"css", "sample.css", "CSS"},    {"php", "sample.php", "PHP"},
};

// Files written by others, from Debian and npm packages (origin and licence
// in tests/data/SOURCES.md).
const Sample kRealFiles[] = {
    {"php", "Base32.php", "PHP"},
    {"php", "EnumMap.php", "PHP"},
    // PHP pages open with the HTML scheme.
    {"php", "Base32.php", "HTML"},
    {"perl", "ParseWords.pm", "PERL"},
    {"perl", "Wrap.pm", "PERL"},
    {"js", "underscore.js", "JS"},
    {"js", "searchtools.js", "JS"},
    {"css", "nodejs-style.css", "CSS"},
    {"css", "gitweb.css", "CSS"},
    {"xml", "apache-site.xml", "XML"},
    {"xml", "PackageKit.xml", "XML"},
    {"html", "nodejs-synopsis.html", "HTML"},
    {"html", "zlib_how.html", "HTML"},
    {"java", "StringTokenizer.java", "JAVA"},
    {"java", "Base64.java", "JAVA"},
    {"vbs", "util.vbs", "VBS"},
    {"vbs", "regUtil.vbs", "VBS"},
    {"vbs", "ArchRegistry.vbs", "VBS"},
    {"vrml", "dune.wrl", "VRML"},
};

QString DataDirOf(const Sample& s)
{
    return QStringLiteral(ZKL_SOURCE_DIR "/tests/data/") + QLatin1String(s.dir);
}

// The expected file of a real file beside it: "<file>.<suffix>", with the
// scheme's name before the suffix when it is not the language's own.
QString ExpectedOf(const Sample& s, const char* suffix)
{
    static const std::map<std::string, std::string> own{{"html", "HTML"}, {"xml", "XML"},   {"vrml", "VRML"},
                                                        {"perl", "PERL"}, {"java", "JAVA"}, {"js", "JS"},
                                                        {"vbs", "VBS"},   {"css", "CSS"},   {"php", "PHP"}};
    QString path = DataDirOf(s) + QLatin1Char('/') + QLatin1String(s.file);
    if (own.at(s.dir) != s.scheme)
        path += QLatin1Char('.') + QLatin1String(s.scheme);
    return path + QLatin1Char('.') + QLatin1String(suffix);
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString Escape(QString t)
{
    t.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    t.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    t.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return t;
}

// Tokens carry their rule's attributes; the dump names them after the rule.
void NameRules(const TSynRange& r, std::map<const TSynAttributes*, QString>& names)
{
    names.try_emplace(r.Attributes.get(), r.Name);
    for (const auto& k : r.KeyLists)
        names.try_emplace(k->Attributes.get(), k->Name);
    for (const auto& s : r.Sets)
        names.try_emplace(s->Attributes.get(), s->Name);
    for (const auto& sub : r.Ranges)
        NameRules(*sub, names);
}

// The dump of a document given as Windows-1251 lines: one line of output
// per line of text, "fold level[H] | tokens"; neighbouring tokens of one
// attribute are written as one.
QString Dump(const QList<QByteArray>& lines, const QString& schemeFile)
{
    auto syn = std::make_shared<TSynUniSyn>();
    syn->LoadFromFile(schemeFile);
    THighlightScheme scheme(syn);
    std::map<const TSynAttributes*, QString> names;
    NameRules(*syn->RootRange, names);
    QString out;
    int state = 0;
    int range = 0;
    int extra = 0;
    std::vector<unsigned char> styles;
    for (int n = 0; n < lines.size(); ++n) {
        const QByteArray& line = lines[n];
        QString tokens;
        QString open;
        QByteArray run;
        auto flush = [&] {
            if (!open.isNull())
                tokens += QLatin1Char('<') + open + QLatin1Char('>') + Escape(DecodeCp1251(run)) + QStringLiteral("</")
                    + open + QLatin1Char('>');
            run.clear();
        };
        TSynUniSyn& h = scheme.Syn();
        h.SetState(range, extra);
        h.SetLine(line.constData(), int(line.size()));
        while (!h.GetEol()) {
            const auto found = names.find(&h.GetTokenAttribute());
            const QString name = found != names.end() ? found->second : QStringLiteral("?");
            if (name != open) {
                flush();
                open = name;
            }
            run += line.mid(h.GetTokenPos(), h.GetTokenLen());
            h.Next();
        }
        flush();
        range = h.GetRangeId();
        extra = h.GetExtraId();

        styles.resize(size_t(line.size()) + 1);
        const auto r = scheme.StyleLine(reinterpret_cast<const unsigned char*>(line.constData()), int(line.size()),
                                        state, styles.data());
        state = r.State;
        const int level = (r.FoldLevel & 0xFFF) - 0x400;
        const bool header = r.FoldLevel & 0x2000;
        out += QStringLiteral("%1%2 | %3\n").arg(level).arg(header ? QStringLiteral("H") : QString()).arg(tokens);
    }
    return out;
}

// Ranges that hold code: a line may well end inside them.
bool HoldsCode(const QString& name)
{
    static const QStringList code{QStringLiteral("Root"), QStringLiteral("PHP"), QStringLiteral("ASP"),
                                  QStringLiteral("JavaScript"), QStringLiteral("VBScript"), QStringLiteral("CSS"),
                                  QStringLiteral("Объявления"), QStringLiteral("Вложенные правила"),
                                  QStringLiteral("Правило @"), QStringLiteral("Выражение в шаблоне")};
    return code.contains(name);
}

// The lines that end inside a string, comment, tag or other non-code range:
// "number<TAB>range<TAB>text", one a line.
QString OpenLines(const QList<QByteArray>& lines, const QString& schemeFile)
{
    TSynUniSyn h;
    h.LoadFromFile(schemeFile);
    h.ResetRange();
    QString out;
    for (int n = 0; n < lines.size(); ++n) {
        h.SetLine(lines[n].constData(), int(lines[n].size()));
        while (!h.GetEol())
            h.Next();
        const QString name = h.GetRange()->Name;
        if (!HoldsCode(name))
            out += QStringLiteral("%1\t%2\t%3\n").arg(n + 1).arg(name, DecodeCp1251(lines[n]).trimmed());
    }
    return out;
}

QList<QByteArray> LinesOf(const Sample& s)
{
    const QByteArray utf8 = ReadAll(DataDirOf(s) + QLatin1Char('/') + QLatin1String(s.file));
    QList<QByteArray> lines = EncodeCp1251(QString::fromUtf8(utf8)).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray& l : lines)
        if (l.endsWith('\r'))
            l.chop(1);
    return lines;
}

// ZKL_WRITE_GOLDEN=1 rewrites an expected file from what was made.
void WriteWhenAsked(const QString& path, const QString& made)
{
    if (!qEnvironmentVariableIsSet("ZKL_WRITE_GOLDEN"))
        return;
    QSaveFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(made.toUtf8());
    ASSERT_TRUE(f.commit());
}

// A dump equals the expected file beside the sample, line by line (the
// first line that differs is reported).
void ExpectAsStored(const QString& expectedPath, const QString& dump)
{
    WriteWhenAsked(expectedPath, dump);
    const QStringList expected = QString::fromUtf8(ReadAll(expectedPath)).split(QLatin1Char('\n'));
    const QStringList actual = dump.split(QLatin1Char('\n'));
    ASSERT_FALSE(expected.size() <= 1) << expectedPath.toStdString() << " is missing; run with ZKL_WRITE_GOLDEN=1";
    for (int i = 0; i < std::max(expected.size(), actual.size()); ++i) {
        const QString e = i < expected.size() ? expected[i] : QStringLiteral("<none>");
        const QString a = i < actual.size() ? actual[i] : QStringLiteral("<none>");
        ASSERT_EQ(a.toStdString(), e.toStdString()) << expectedPath.toStdString() << " line " << i + 1;
    }
}

void PrintTo(const Sample& s, std::ostream* os) { *os << s.dir << '/' << s.file; }

class GoldenSample : public ::testing::TestWithParam<Sample> {};

TEST_P(GoldenSample, TokensAndFoldsAreAsRecorded)
{
    const Sample s = GetParam();
    // Samples are kept in UTF-8 for reading; the editor sees their
    // Windows-1251 bytes.
    const QList<QByteArray> lines = LinesOf(s);
    ASSERT_FALSE(lines.isEmpty());
    const QString dump = Dump(lines, QStringLiteral(ZKL_SOURCE_DIR "/data/schemes/%1.hlr").arg(QLatin1String(s.scheme)));
    ExpectAsStored(DataDirOf(s) + QLatin1Char('/') + QLatin1String(s.file) + QStringLiteral(".tokens"), dump);
}

INSTANTIATE_TEST_SUITE_P(Schemes, GoldenSample, ::testing::ValuesIn(kSamples),
                         [](const auto& info) { return std::string(info.param.dir); });

// Real files: the lines that end inside a string or comment are the ones
// where the construct really goes on; the list beside each file was read
// against the file. ZKL_WRITE_GOLDEN=1 rewrites it, as above.
class RealFile : public ::testing::TestWithParam<Sample> {};

TEST_P(RealFile, OnlyReviewedLinesEndInsideAStringOrComment)
{
    const Sample s = GetParam();
    const QList<QByteArray> lines = LinesOf(s);
    ASSERT_GT(lines.size(), 50);
    const QString open = OpenLines(lines, QStringLiteral(ZKL_SOURCE_DIR "/data/schemes/%1.hlr").arg(QLatin1String(s.scheme)));
    const QString expectedPath = ExpectedOf(s, "open");
    WriteWhenAsked(expectedPath, open);
    EXPECT_EQ(open.toStdString(), QString::fromUtf8(ReadAll(expectedPath)).toStdString()) << s.file;
}

// A real file's colouring in a form that reads beside its text: each line,
// and under it one letter a character naming the rule that colours it (a
// blank for the root range's own colour; "=x" when the whole line is x).
// The legend at the top names the letters in the order of first use. The
// dump keeps the first `kept` lines (the repository stays small); the whole
// file is scanned all the same.
QString RulerDump(const QList<QByteArray>& lines, const QString& schemeFile, int kept)
{
    TSynUniSyn h;
    h.LoadFromFile(schemeFile);
    std::map<const TSynAttributes*, QString> names;
    NameRules(*h.RootRange, names);
    static const QString kLetters =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    std::map<QString, QChar> letters;
    QString legend;
    auto letterOf = [&](const QString& name) {
        auto it = letters.find(name);
        if (it == letters.end()) {
            const QChar c = letters.size() < size_t(kLetters.size()) ? kLetters[int(letters.size())] : QLatin1Char('*');
            it = letters.emplace(name, c).first;
            legend += QStringLiteral("%1 = %2\n").arg(c).arg(name);
        }
        return it->second;
    };
    h.ResetRange();
    QString body;
    for (int n = 0; n < lines.size() && n < kept; ++n) {
        const QByteArray& line = lines[n];
        QString ruler(line.size(), QLatin1Char(' '));
        h.SetLine(line.constData(), int(line.size()));
        while (!h.GetEol()) {
            const auto found = names.find(&h.GetTokenAttribute());
            const QString name = found != names.end() ? found->second : QStringLiteral("?");
            const QChar c = name == QLatin1String("Root") ? QLatin1Char(' ') : letterOf(name);
            for (int k = h.GetTokenPos(); k < h.GetTokenPos() + h.GetTokenLen() && k < ruler.size(); ++k)
                ruler[k] = c;
            h.Next();
        }
        body += QStringLiteral("%1 | %2\n").arg(n + 1, 5).arg(DecodeCp1251(line).replace(QLatin1Char('\t'), QChar(0x2192)));
        const bool whole = !ruler.isEmpty() && ruler[0] != QLatin1Char(' ') && ruler.count(ruler[0]) == ruler.size();
        while (ruler.endsWith(QLatin1Char(' ')))
            ruler.chop(1);
        if (whole)
            body += QStringLiteral("      |=%1\n").arg(ruler[0]);
        else if (!ruler.isEmpty())
            body += QStringLiteral("      | %1\n").arg(ruler);
    }
    return legend + QStringLiteral("\n") + body;
}

// The colouring of each real file, read through once against the file and
// kept beside it. ZKL_WRITE_GOLDEN=1 rewrites it, as above.
TEST_P(RealFile, TokensAreAsReviewed)
{
    const Sample s = GetParam();
    const QList<QByteArray> lines = LinesOf(s);
    const QString dump =
        RulerDump(lines, QStringLiteral(ZKL_SOURCE_DIR "/data/schemes/%1.hlr").arg(QLatin1String(s.scheme)), 200);
    ExpectAsStored(ExpectedOf(s, "tokens"), dump);
}

INSTANTIATE_TEST_SUITE_P(Schemes, RealFile, ::testing::ValuesIn(kRealFiles), [](const auto& info) {
    std::string n = std::string(info.param.file) + "_" + info.param.scheme;
    for (char& c : n)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return n;
});

} // namespace

namespace {

// Constructs of real code that once coloured the rest of a file wrongly:
// the snippet's lines, the range each line must end in ("" for a range
// that holds code), and a piece of text with the rule that must colour it.
struct ConstructCase {
    const char* name;
    const char* scheme;
    std::vector<const char*> lines;
    std::vector<const char*> endsIn;
    const char* piece;
    const char* pieceRule;
};

std::vector<ConstructCase> ConstructCases()
{
    return {
        {"PhpEscapeAfterLetter", "PHP", {"<?php $a = 'can\\'t stop'; $b = \"<a href=\\\"$url\\\">\"; ?>", "<p>x</p>"},
         {"", ""}, "stop", "Строка'"},
        {"PhpHeredocWithApostrophe", "PHP",
         {"<?php", "$s = <<<EOT", "It's $name here", "  EOT;", "$t = 'x'; ?>", "<b>"},
         {"", "Heredoc", "Heredoc", "", "", ""}, "It", "Heredoc"},
        {"PhpNowdoc", "PHP", {"<?php $s = <<<'SQL'", "SELECT 'a", "SQL;", "echo 1; ?>"},
         {"Nowdoc", "Nowdoc", "", ""}, "SELECT", "Nowdoc"},
        {"HtmlPhpHeredoc", "HTML", {"<?php echo <<<HTML", "<a href='x'>", "HTML;", "?>", "<p class=\"a\">"},
         {"Heredoc", "Heredoc", "", "", ""}, "href", "Heredoc"},
        {"PerlSubstitutionEndsAtItsLastDelimiter", "PERL",
         {"while ($n =~ s/(\\d)(\\d{3})/$1,$2/) {1}  # it's a comment", "my $s = 'a;b';"}, {"", ""}, "comment",
         "Комментарий"},
        {"PerlBracketSubstitutionOverLines", "PERL", {"$x =~ s{a(b)}", "  {b}gx;", "print 'ok';"},
         {"Регулярное выражение", "", ""}, "ok", "Строка'"},
        {"PerlPatternAfterKeywordsAndOperators", "PERL",
         {"last if /^\\s*END/;", "my @f = split /,/, $s;", "@a = grep { /x'/ } @a;", "return unless /^\\d'/;",
          "next if !/^\"/;", "print 'ok';"},
         {"", "", "", "", "", ""}, "END", "Регулярное выражение"},
        {"PerlDivisionAfterTerm", "PERL", {"my $h = $w / 2; my $q = 'x/';", "$t = f($a) / g($b) / 2;", "print 1;"},
         {"", "", ""}, "x/", "Строка'"},
        {"PerlPatternOverLines", "PERL", {"$s =~ m{", "  a # it's", "}x;", "print 'ok';"},
         {"Регулярное выражение", "Регулярное выражение", "", ""}, "it", "Регулярное выражение"},
        {"PerlHereDocAnyLabel", "PERL", {"print Q(<<\"END_OF_TEXT\") if $cond;", "It's here", "END_OF_TEXT", "my $q = 'x';"},
         {"Встроенный документ", "Встроенный документ", "", ""}, "cond", "Переменная"},
        {"HtmlPhpHeredocAnyLabel", "HTML",
         {"<?php $s = <<<MYTEXT", "It's", "MYTEXT;", "$r = <<<'RAW'", "a'b", "RAW;", "?>", "<p class=\"a\">"},
         {"Heredoc", "Heredoc", "", "Nowdoc", "Nowdoc", "", "", ""}, "It", "Heredoc"},
        {"HtmlPhpInAttributeValue", "HTML", {"<a href=\"<?php echo esc_url( $url ); ?>\" title=\"t\">x</a>", "<p>"},
         {"", ""}, "echo", "Ключевые слова"},
        {"HtmlPhpInsideTag", "HTML", {"<input type=\"checkbox\"<?php checked( $x ); ?> name=\"a\">", "<p>"}, {"", ""},
         "name", "Атрибуты"},
        {"HtmlPhpInScriptString", "HTML", {"<script>var u = \"<?php echo $u; ?>\"; var n = 1;</script>", "<p>"},
         {"", ""}, "echo", "Ключевые слова"},
        {"HtmlUnquotedAttributeValue", "HTML", {"<span class=fa-svg id=x>t</span>", "<p>"}, {"", ""}, "fa-svg",
         "Значение"},
        {"JavaTextBlock", "JAVA", {"String s = \"\"\"", "  It's \"quoted\"", "  \"\"\";", "int x = 'a';"},
         {"Текстовый блок", "Текстовый блок", "", ""}, "It", "Текстовый блок"},
        {"JsNestedTemplate", "JS", {"var s = `a ${ f(`b ${c}`) } dd ${ {k: 1}.k } ee`;", "var t = 'x';"}, {"", ""},
         "ee", "Шаблон"},
        {"JsPatternAfterKeyword", "JS",
         {"function f(s) { return /it's/.test(s); }", "if (typeof /x'/ === 'object') {}", "var t = n / 2 / 1;"},
         {"", "", ""}, "it", "Регулярное выражение"},
        {"JsStringContinuedOverLine", "JS", {"var s = 'a\\", "it b';", "var t = 1;"}, {"Строка'", "", ""}, "it",
         "Строка'"},
        {"PerlMatchWithQuote", "PERL", {"my ($a) = $x =~ m/([^':]+)/;", "print 'ok';"}, {"", ""}, "ok", "Строка'"},
        {"PerlQuoteOperators", "PERL",
         {"my @w = qw(it's a {b});", "my $s = q{don't {nest} me};", "my $r = qr/a'b/i;", "$x =~ tr/a-z'/A-Z/;",
          "print \"done\";"},
         {"", "", "", "", ""}, "nest", "Строка q"},
        {"PerlSubstitutionOverLines", "PERL", {"$line =~ s/^", "  (')  # quote", "//x;", "my $z = 1;"},
         {"Регулярное выражение", "Регулярное выражение", "", ""}, "quote", "Регулярное выражение"},
        {"PerlHereDoc", "PERL", {"print <<\"EOF\";", "It's $name", "EOF", "my $q = 1;"},
         {"Встроенный документ", "Встроенный документ", "", ""}, "It", "Встроенный документ"},
        {"PerlIndentedHereDoc", "PERL", {"print <<~EOT;", "  don't", "  EOT", "my $q = 1;"},
         {"Встроенный документ", "Встроенный документ", "", ""}, "don", "Встроенный документ"},
        {"JsTemplateString", "JS", {"var s = `It's ${name}", "and 'more'`;", "var t = 1;"},
         {"Шаблон", "", ""}, "more", "Шаблон"},
        {"JsRegexLiteral", "JS", {"var re = /it's[/']/g, x = 'a';", "if (x) { y = s.replace(/'/g, \"\"); }"},
         {"", ""}, "a'", "Строка'"},
        {"JsCommentAfterParen", "JS", {"f(/* it's */ 1);", "var q = 2;"}, {"", ""}, "it", "Комментарий"},
        {"CssRulesInsideMedia", "CSS", {"@media screen and (max-width: 600px) {", "  #main .a { display: none; }", "}",
                                       "p { color: red }"},
         {"", "", "", ""}, "#main", "Идентификатор"},
        {"CssCommonValues", "CSS", {"div { display: flex; position: inherit; float: none }"}, {""}, "flex", "Значения"},
        {"HtmlScriptTagName", "HTML", {"<script type=\"text/javascript\">", "var s = `a'b`;", "</script>", "<p>"},
         {"", "", "", ""}, "script", "JavaScript"},
        {"HtmlDoctypeSubset", "HTML", {"<!DOCTYPE html [", "  <!ENTITY x \"y\">", "]>", "<p>"},
         {"Внутреннее подмножество", "Внутреннее подмножество", "", ""}, "ENTITY", "Объявление"},
        {"XmlDoctypeSubset", "XML", {"<!DOCTYPE a [ <!ELEMENT a (#PCDATA)> ]>", "<a x='1'/>"}, {"", ""}, "ELEMENT",
         "Объявление"},
    };
}

void PrintTo(const ConstructCase& c, std::ostream* os) { *os << c.name; }

class Construct : public ::testing::TestWithParam<ConstructCase> {};

TEST_P(Construct, EndsWhereTheAuthorMeantIt)
{
    const ConstructCase& c = GetParam();
    TSynUniSyn h;
    h.LoadFromFile(QStringLiteral(ZKL_SOURCE_DIR "/data/schemes/%1.hlr").arg(QLatin1String(c.scheme)));
    std::map<const TSynAttributes*, QString> names;
    NameRules(*h.RootRange, names);
    h.ResetRange();
    QString pieceRule = QStringLiteral("<not found>");
    for (size_t n = 0; n < c.lines.size(); ++n) {
        const QByteArray line = EncodeCp1251(QString::fromUtf8(c.lines[n]));
        const int at = line.indexOf(c.piece);
        h.SetLine(line.constData(), int(line.size()));
        while (!h.GetEol()) {
            if (at >= 0 && h.GetTokenPos() <= at && at < h.GetTokenPos() + std::max(1, h.GetTokenLen())
                && pieceRule == QStringLiteral("<not found>"))
                pieceRule = names.count(&h.GetTokenAttribute()) ? names[&h.GetTokenAttribute()] : QStringLiteral("?");
            h.Next();
        }
        const QString name = h.GetRange()->Name;
        EXPECT_EQ((HoldsCode(name) ? QString() : name).toStdString(), std::string(c.endsIn[n]))
            << "line " << n + 1 << ": " << c.lines[n];
    }
    EXPECT_EQ(pieceRule.toStdString(), std::string(c.pieceRule)) << c.piece;
}

INSTANTIATE_TEST_SUITE_P(Schemes, Construct, ::testing::ValuesIn(ConstructCases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
