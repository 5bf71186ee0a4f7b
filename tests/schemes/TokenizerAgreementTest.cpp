// Real files classed byte by byte as code, string or comment twice: by the
// carried scheme the program picks for the file, and by the language's own
// tokenizer (PHP's token_get_all, Perl's PPI, acorn, parse5 for the HTML of
// pages; the small scripts in tokenizers/ print one class letter a byte).
// Where the two differ is kept beside each file as "<file>.classes" (for
// parse5's reading of a PHP page "<file>.html.classes"), one run of
// differing bytes a line, and was read against the file: what is left is a
// matter of taste (the flags after a pattern, a variable inside a string)
// or a known limit.
// ZKL_WRITE_GOLDEN=1 rewrites the lists; read their diff before committing.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <iostream>

#include "highlight/SynUniHighlighter.h"

using namespace zkl;

namespace {

struct AgreementCase {
    const char* dir;
    const char* file;
    const char* scheme;    // the scheme the program picks for the file
    const char* program;   // the language's tokenizer
    const char* script;
    const char* listSuffix = ".classes";
};

const AgreementCase kCases[] = {
    // PHP pages open with the HTML scheme; PHP judges the bytes of its blocks.
    {"php", "wp-header.php", "HTML", "php", "php_classes.php"},
    {"php", "wp-footer.php", "HTML", "php", "php_classes.php"},
    {"php", "wp-searchform.php", "HTML", "php", "php_classes.php"},
    {"php", "wp-site-nav.php", "HTML", "php", "php_classes.php"},
    {"php", "Base32.php", "HTML", "php", "php_classes.php"},
    {"php", "EnumMap.php", "HTML", "php", "php_classes.php"},
    // The markup of pages as parse5 reads it: attribute values, comments.
    {"html", "zlib_how.html", "HTML", "node", "html_classes.js"},
    {"html", "nodejs-synopsis.html", "HTML", "node", "html_classes.js"},
    {"php", "wp-header.php", "HTML", "node", "html_classes.js", ".html.classes"},
    {"php", "wp-footer.php", "HTML", "node", "html_classes.js", ".html.classes"},
    {"php", "wp-searchform.php", "HTML", "node", "html_classes.js", ".html.classes"},
    {"php", "wp-site-nav.php", "HTML", "node", "html_classes.js", ".html.classes"},
    {"perl", "ParseWords.pm", "PERL", "perl", "perl_classes.pl"},
    {"perl", "Wrap.pm", "PERL", "perl", "perl_classes.pl"},
    {"perl", "Utilities.pm", "PERL", "perl", "perl_classes.pl"},
    {"perl", "Collate.pm", "PERL", "perl", "perl_classes.pl"},
    {"js", "underscore.js", "JS", "node", "js_classes.js"},
    {"js", "searchtools.js", "JS", "node", "js_classes.js"},
    {"debian", "doctools.js", "JS", "node", "js_classes.js"},
    {"debian", "sidebar.js", "JS", "node", "js_classes.js"},
};

void PrintTo(const AgreementCase& c, std::ostream* os) { *os << c.dir << '/' << c.file << " (" << c.program << ')'; }

// The class of a range of the carried schemes, by its name.
char ClassOf(const QString& range)
{
    static const QStringList strings{
        QStringLiteral("Строка"), QStringLiteral("Строка'"), QStringLiteral("Строка q"), QStringLiteral("Heredoc"),
        QStringLiteral("Nowdoc"), QStringLiteral("Переменная в строке"), QStringLiteral("Регулярное выражение"),
        QStringLiteral("Класс символов"), QStringLiteral("Встроенный документ"), QStringLiteral("Шаблон"),
        QStringLiteral("Команда"), QStringLiteral("Текстовый блок"), QStringLiteral("Продолжение строки"),
        QStringLiteral("Значение"), QStringLiteral("Значение'")};
    static const QStringList comments{QStringLiteral("Комментарий"), QStringLiteral("Строчный комментарий"),
                                      QStringLiteral("Документация"), QStringLiteral("Документация POD"),
                                      QStringLiteral("Комментарий Rem")};
    if (strings.contains(range))
        return 's';
    if (comments.contains(range))
        return 'm';
    return 'c';
}

// Every token of our reading of the text, line by line: where it starts,
// its length and the range it belongs to. The bytes are handed over as they
// are, each one character of the scheme.
void WalkTokens(const QByteArray& text, const QString& schemeFile,
                const std::function<void(qsizetype, int, const TSynRange*)>& token)
{
    TSynUniSyn h;
    h.LoadFromFile(schemeFile);
    h.ResetRange();
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        qsizetype len = end - start;
        if (len > 0 && text[start + len - 1] == '\r')
            --len;
        h.SetLine(text.constData() + start, int(len));
        while (!h.GetEol()) {
            token(start + h.GetTokenPos(), h.GetTokenLen(), h.GetTokenRange());
            h.Next();
        }
        start = end + 1;
    }
}

// Our classes, one a byte: each token takes the class of the range it
// belongs to (an open or close symbol the class of its range).
QByteArray OurClasses(const QByteArray& text, const QString& schemeFile)
{
    QByteArray out(text.size(), '-');
    WalkTokens(text, schemeFile, [&](qsizetype at, int len, const TSynRange* range) {
        const char c = ClassOf(range->Name);
        for (int k = 0; k < len; ++k)
            out[at + k] = c;
    });
    return out;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class Agreement : public ::testing::TestWithParam<AgreementCase> {};

TEST_P(Agreement, OnlyReviewedBytesDifferFromTheLanguagesTokenizer)
{
    const AgreementCase c = GetParam();
    const QString path = QStringLiteral(ZKL_SOURCE_DIR "/tests/data/%1/%2").arg(QLatin1String(c.dir), QLatin1String(c.file));
    const QByteArray text = ReadAll(path);
    ASSERT_FALSE(text.isEmpty()) << path.toStdString();

    const QString program = QStandardPaths::findExecutable(QLatin1String(c.program));
    ASSERT_FALSE(program.isEmpty()) << c.program << " is missing (deps.sh installs it)";
    QProcess p;
    p.start(program, {QStringLiteral(ZKL_SOURCE_DIR "/tests/schemes/tokenizers/") + QLatin1String(c.script), path});
    ASSERT_TRUE(p.waitForFinished(60000)) << c.program << " did not finish";
    const QByteArray theirs = p.readAllStandardOutput();
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    ASSERT_EQ(theirs.size(), text.size()) << "the tokenizer classed another number of bytes";

    const QByteArray ours =
        OurClasses(text, QStringLiteral(ZKL_SOURCE_DIR "/data/schemes/%1.hlr").arg(QLatin1String(c.scheme)));

    // Runs of differing bytes, blanks and line breaks aside: "line<TAB>
    // ours/theirs<TAB>text".
    QByteArray list;
    qsizetype judged = 0, differ = 0;
    int line = 1;
    for (qsizetype i = 0; i < text.size();) {
        const char ch = text[i];
        const bool blank = ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n';
        if (blank || theirs[i] == '-') {
            if (ch == '\n')
                ++line;
            ++i;
            continue;
        }
        ++judged;
        if (ours[i] == theirs[i]) {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < text.size() && text[j] != '\n' && ours[j] == ours[i] && theirs[j] == theirs[i])
            ++j;
        for (qsizetype k = i; k < j; ++k)
            if (text[k] != ' ' && text[k] != '\t' && text[k] != '\r')
                ++differ, ++judged;
        --judged;
        list += QByteArray::number(line) + '\t' + ours[i] + '/' + theirs[i] + '\t' + text.mid(i, j - i).trimmed() + '\n';
        i = j;
    }
    std::cout << c.dir << '/' << c.file << ": " << differ << " of " << judged << " bytes in another class ("
              << (judged ? 100.0 * double(differ) / double(judged) : 0.0) << " %)\n";

    const QString expectedPath = path + QLatin1String(c.listSuffix);
    if (qEnvironmentVariableIsSet("ZKL_WRITE_GOLDEN")) {
        QSaveFile f(expectedPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(list);
        ASSERT_TRUE(f.commit());
    }
    EXPECT_EQ(list.toStdString(), ReadAll(expectedPath).toStdString()) << expectedPath.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Schemes, Agreement, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string n = std::string(info.param.dir) + "_" + info.param.file + "_" + info.param.program;
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
});

} // namespace

namespace {

// The range of our reading at the first byte of `word` in a page's text.
QString RangeAt(const QByteArray& text, const QByteArray& word, const QString& schemeFile)
{
    const qsizetype want = text.indexOf(word);
    QString name;
    WalkTokens(text, schemeFile, [&](qsizetype at, int len, const TSynRange* range) {
        if (at <= want && want < at + len)
            name = range->Name;
    });
    return name;
}

} // namespace

// A script whose type is no JavaScript type is plain text to its closing
// tag however its start tag is written: the page after it is read as parse5
// reads it (a template's "</div> / b </div>" must open no pattern that eats
// "</script>" and the page). Its start tag is read as any tag's.
TEST(TemplateScripts, EverySpellingIsReadAsParse5ReadsThePage)
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    ASSERT_FALSE(node.isEmpty()) << "node is missing (deps.sh installs it)";
    struct Case {
        const char* attrs;
        bool javaScript;
    } cases[] = {
        {"type = \"text/html\"", false},
        {"TYPE=\"text/html\"", false},
        {"type=\"TEXT/HTML\"", false},
        {"type=\"text/html;charset=utf-8\"", false},
        {"type=text/x-jsrender", false},
        {"id=\"s\" type=\"text/html\"", false},
        {"type='text/x-template' id=row", false},
        {"data-x=\"1\" Type = 'application/ld+json' async", false},
        {"type=\"text/javascript;charset=utf-8\"", false},
        {"type=\"text/javascript\"", true},
        {"type=' Module '", true},
        {"TYPE=TEXT/JAVASCRIPT", true},
        {"type=\"\"", true},
        {"id=\"a\"", true},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* scheme : {"HTML", "PHP"}) {
        const QString schemeFile = QStringLiteral(ZKL_SOURCE_DIR "/data/schemes/%1.hlr").arg(QLatin1String(scheme));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(scheme) + ": " + c.attrs);
            const QByteArray body = c.javaScript ? QByteArray("var inside = 'x';") : QByteArray("<p>{{inside}}</div> / b </div>");
            const QByteArray text = "<p class=\"a\">x</p>\n<script " + QByteArray(c.attrs) + ">" + body
                + "</script>\n<p class=\"b\" id='c'>after <a href=x>link</a></p>\n";
            const QString path = dir.filePath(QStringLiteral("page.html"));
            {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(text);
            }
            QProcess p;
            p.start(node, {QStringLiteral(ZKL_SOURCE_DIR "/tests/schemes/tokenizers/html_classes.js"), path});
            ASSERT_TRUE(p.waitForFinished(60000));
            const QByteArray theirs = p.readAllStandardOutput();
            ASSERT_EQ(theirs.size(), text.size()) << p.readAllStandardError().toStdString();
            const QByteArray ours = OurClasses(text, schemeFile);
            for (qsizetype i = 0; i < text.size(); ++i) {
                const char ch = text[i];
                if (theirs[i] == '-' || ch == ' ' || ch == '\n')
                    continue;
                EXPECT_EQ(ours[i], theirs[i]) << "byte " << i << " in " << text.mid(i, 20).toStdString();
                if (ours[i] != theirs[i])
                    break;
            }
            EXPECT_EQ(RangeAt(text, "inside", schemeFile),
                      c.javaScript ? QStringLiteral("JavaScript") : QStringLiteral("Данные сценария"));
        }
    }
}
