// The HTML, RTF and TeX exporters over a small styled fixture, compared with
// stored outputs, and the escaping of text and title.
#include <gtest/gtest.h>

#include "highlight/Exporters.h"
#include "tests/support/TestEnv.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/CodePage.h"

using namespace zkl;

namespace {

// "<b>" as a tag, then an escaped text, a break and Russian text with the
// characters every format must escape.
TStyledText Fixture()
{
    const QByteArray utf8 = QStringLiteral("<b>a & \"q\"</b>\r\nЖ {x} \\ $5 #_%^~ Ω ’").toUtf8();
    QByteArray styles(utf8.size(), char(0));
    for (int i = 0; i < 3; ++i)
        styles[i] = char(1); // "<b>"
    const qsizetype zhe = utf8.indexOf("\xD0\x96");
    styles[zhe] = char(2);
    styles[zhe + 1] = char(0); // a trailing byte's style does not split the letter
    return StyledTextFromUtf8(utf8, styles);
}

QList<TExportStyle> Looks()
{
    return {{QColor(0, 0, 0), QColor(255, 255, 255), false, false, false},
            {QColor(0, 0, 128), QColor(255, 255, 224), true, false, false},
            {QColor(128, 0, 0), QColor(255, 255, 255), false, true, true}};
}

TExportOptions Options(bool background)
{
    TExportOptions o;
    o.Title = QStringLiteral("/tmp/a<b>&{c}_%1.html");
    o.Background = QColor(255, 255, 255);
    o.UseBackground = background;
    return o;
}

QString Stored(const QString& name)
{
    QFile f(test::DataPath(QStringLiteral("export/") + name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(f.readAll());
}

} // namespace

TEST(ExportersTest, RunsFollowCharactersNotBytes)
{
    const TStyledText t = Fixture();
    const qsizetype zhe = t.Text.indexOf(QChar(0x416));
    ASSERT_GE(zhe, 0);
    bool found = false;
    for (const TStyleRun& r : t.Runs)
        if (r.Start == zhe) {
            EXPECT_EQ(r.Length, 1);
            EXPECT_EQ(r.Style, 2);
            found = true;
        }
    EXPECT_TRUE(found);
    EXPECT_EQ(t.Runs.front().Length, 3);
    EXPECT_EQ(t.Runs.front().Style, 1);

    // A four-byte character takes two units in its run; broken bytes decode
    // as they stand. Either way the runs tile the text.
    const QByteArray valid("a\xF0\x9F\x98\x80" "b\xD0\x96" "c"), broken("a\xF0\x9F\x98" "b\xFF" "c\xD0");
    for (const QByteArray& utf8 : {valid, broken}) {
        QByteArray styles(utf8.size(), char(0));
        styles[1] = char(1); // the emoji (or its broken start)
        styles[utf8.indexOf('b')] = char(2);
        const TStyledText r = StyledTextFromUtf8(utf8, styles);
        qsizetype at = 0;
        for (const TStyleRun& run : r.Runs) {
            EXPECT_EQ(run.Start, at);
            at += run.Length;
        }
        EXPECT_EQ(at, r.Text.size());
        ASSERT_GE(r.Runs.size(), 2);
        EXPECT_EQ(r.Runs[1].Style, 1);
        if (utf8 == valid) {
            ASSERT_EQ(r.Runs.size(), 4);
            EXPECT_EQ(r.Text, QString::fromUtf8(utf8));
            EXPECT_EQ(r.Runs[1].Length, 2);
            EXPECT_EQ(r.Text.mid(r.Runs[2].Start, r.Runs[2].Length), QStringLiteral("b"));
        }
    }
}

TEST(ExportersTest, OutputsMatchStoredReferences)
{
    const TStyledText t = Fixture();
    EXPECT_EQ(ExportHtml(t, Looks(), Options(true)), Stored(QStringLiteral("fixture.html")));
    EXPECT_EQ(ExportRtf(t, Looks(), Options(false)), Stored(QStringLiteral("fixture.rtf")));
    EXPECT_EQ(ExportTex(t, Looks(), Options(false)), Stored(QStringLiteral("fixture.tex")));
}

TEST(ExportersTest, EscapingOfTextAndTitle)
{
    const TStyledText t = Fixture();
    const QString html = ExportHtml(t, Looks(), Options(true));
    EXPECT_TRUE(html.contains(QStringLiteral("<title>/tmp/a&lt;b&gt;&amp;{c}_%1.html</title>")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;</span>")));
    EXPECT_TRUE(html.contains(QStringLiteral("&amp; &quot;q&quot;&lt;/b&gt;")));
    EXPECT_FALSE(html.contains(QStringLiteral("<b>")));
    EXPECT_TRUE(html.contains(QStringLiteral("background-color: #FFFFE0")));
    const QString rtf = ExportRtf(t, Looks(), Options(false));
    EXPECT_TRUE(rtf.contains(QStringLiteral("{\\title /tmp/a<b>&\\{c\\}_%1.html}")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\'c6")));     // Ж in Windows-1251
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\u937? \\'92"))); // Ω has no byte there, ’ has
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\\\")));
    EXPECT_FALSE(rtf.contains(QStringLiteral("#FFFFE0")));
    const QString tex = ExportTex(t, Looks(), Options(false));
    EXPECT_TRUE(tex.contains(QStringLiteral("\\title{/tmp/a<b>\\&\\{c\\}\\_\\%1.html}")));
    EXPECT_TRUE(tex.contains(QStringLiteral("\\$5 \\#\\_\\%\\textasciicircum{}\\textasciitilde{}")));
    EXPECT_TRUE(tex.contains(QStringLiteral("\\textbackslash{}")));
}

TEST(ExportersTest, NothingToExportGivesNothing)
{
    EXPECT_TRUE(ExportHtml({}, Looks(), Options(true)).isEmpty());
    EXPECT_TRUE(ExportRtf({}, Looks(), Options(false)).isEmpty());
    EXPECT_TRUE(ExportTex({}, Looks(), Options(false)).isEmpty());
}

namespace {

// pdflatex's verdict on a TeX source: empty when it wrote a PDF without an
// error, else the errors of its log.
QString PdfLatexErrors(const QString& tex)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("t.tex")));
    if (!f.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write");
    f.write(tex.toUtf8());
    f.close();
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(QStringLiteral("pdflatex"), {QStringLiteral("-interaction=nonstopmode"), QStringLiteral("-no-shell-escape"),
                                         QStringLiteral("t.tex")});
    if (!p.waitForFinished(120000))
        return QStringLiteral("pdflatex did not end");
    QFile log(dir.filePath(QStringLiteral("t.log")));
    QString errors;
    if (log.open(QIODevice::ReadOnly))
        for (const QByteArray& line : log.readAll().split('\n'))
            if (line.startsWith('!'))
                errors += QString::fromUtf8(line) + u'\n';
    if (errors.isEmpty() && (p.exitCode() != 0 || !QFile::exists(dir.filePath(QStringLiteral("t.pdf")))))
        errors = QStringLiteral("no PDF, exit code %1").arg(p.exitCode());
    return errors;
}

TStyledText Plain(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return StyledTextFromUtf8(utf8, QByteArray(utf8.size(), char(1)));
}

} // namespace

// Everything the TeX export writes typesets under its own preamble: every
// Windows-1251 character, UTF-8 samples beyond it, control characters, and
// the stored reference; code keeps its indent and straight quotes.
TEST(ExportersTest, TexOutputCompilesWithPdflatex)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdflatex")).isEmpty())
        GTEST_SKIP() << "pdflatex is not installed (deps.sh installs it)";
    QByteArray all;
    for (int b = 1; b <= 0xFF; ++b)
        if (b != '\r' && b != '\n')
            all.append(char(b));
    const QString samples = DecodeCp1251(all) + QStringLiteral("\n") +
                            QString::fromUtf8("Ωλ ✓ 中文 😀 ‹a› ‚b‘ é ß Þ ð ґ\n\tif (a) {\n\t\treturn 'x' + `y` ^ ~z;\n\t}");
    const QString tex = ExportTex(Plain(samples), Looks(), Options(false));
    EXPECT_EQ(PdfLatexErrors(tex), QString());
    // The layout of code: a TAB indents to the next stop, quotes stay straight.
    EXPECT_TRUE(tex.contains(QStringLiteral("{                return \\textquotesingle{}x"))) << tex.toStdString();
    EXPECT_FALSE(tex.contains(u'\t'));
    EXPECT_EQ(PdfLatexErrors(Stored(QStringLiteral("fixture.tex"))), QString());
}
