// The table generator refuses faulty data with a message that names the
// file, the table, the row and the rule.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The path starts from the directory of the test executable, not the working directory, so the
// tests can be started from anywhere as long as the build keeps the reference directory beside the
// one holding the tests.
QString GeneratorPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../reference/zkl_refgen");
}

// What one generator run leaves behind: its exit code and its standard error decoded as UTF-8,
// since the messages quote non-ASCII text.
struct GenRun {
    int exitCode = -1;
    QString errors;
};

// Runs the generator on the real table data and one text file of our own.
GenRun Generate(const QString& textFile, const QByteArray& text)
{
    // The directory is deleted with its texts and output when the function returns, so the exit
    // code and the errors are all that outlives a run.
    QTemporaryDir dir;
    const QString texts = dir.filePath("texts");
    QDir().mkpath(texts);
    QFile f(texts + "/" + textFile);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    // Closing flushes the text to disk before the generator starts; otherwise the process could
    // read an empty or partial file.
    f.close();
    QProcess p;
    // The arguments are the table data, the texts directory and the output directory. The texts
    // directory holds a single file, so the other tables run without texts, and the "valid,
    // incomplete" case shows that this is no error.
    p.start(GeneratorPath(), {QStringLiteral(ZKL_SOURCE_DIR "/data/reference/tables"), texts, dir.filePath("out")});
    // A value-returning function cannot use ASSERT, so after a timeout the run is still reported
    // and the callers' checks follow.
    EXPECT_TRUE(p.waitForFinished(30000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

struct Case {
    const char* what;
    const char* file;
    QByteArray text;
    const char* message;  // expected part of the error output; empty: success
};

// One character over the limit of 255 that the "too long" case expects to be named.
const QByteArray kLong(256, 'x');

} // namespace

TEST(ReferenceGenerator, RefusesFaultyTextsAndNamesTheRule)
{
    const Case cases[] = {
        {"valid, incomplete", "EventTable.txt", "# partial\n@ 0 onabort\nDescription|Прерывание загрузки.|\n", ""},
        {"name drift", "EventTable.txt", "@ 0 onAbort\nDescription|x|\n",
         "EventTable row 0 is named \"onabort\" in the table, not \"onAbort\""},
        {"row beyond the table", "EventTable.txt", "@ 63 onx\nDescription|x|\n", "EventTable has no row 63"},
        {"records out of order", "EventTable.txt", "@ 2 onafterupdate\nDescription|x|\n@ 1 onafterprint\nDescription|y|\n",
         "records stand in increasing index order"},
        {"outside the code page", "EventTable.txt", "@ 0 onabort\nDescription|a − b|\n",
         "EventTable row 0 (onabort): Description holds \"−\" (U+2212), which Windows-1251 cannot encode"},
        {"too long", "EventTable.txt", "@ 0 onabort\nDescription|" + kLong + "|\n",
         "EventTable row 0 (onabort): Description item is 256 characters long, the limit is 255"},
        {"attribute values are shorter", "AttrValueTable.txt", "@ 0 LTR\nDescription|" + QByteArray(129, 'y') + "|\n",
         "the limit is 128"},
        {"tab", "EventTable.txt", "@ 0 onabort\nDescription|a\tb|\n", "control character U+0009"},
        {"item count", "HTMLTagTable.txt", "@ 1 HEAD\nDescription|a|\nDescription|b|\n",
         "HTMLTagTable row 1 (HEAD): Description has 2 items, the table gives it 3"},
        {"empty description", "EventTable.txt", "@ 0 onabort\nDescription||\n", "Description item is empty"},
        {"given by the design", "EventTable.txt", "@ 13 onclick\nDescription|Другой текст.|\n",
         "EventTable row 13 (onclick): Description is given by the table data"},
        {"no such field", "EventTable.txt", "@ 0 onabort\nSyntax|x|\n", "Syntax is no authored field of this table"},
        {"Same names a later row", "PerlVarTable.txt", "@ 0 ARG\nSame|1|\n", "must name an earlier record"},
        {"unknown table", "HtmlTagTable.txt", "", "no reference table is named HtmlTagTable"},
        {"CR LF", "EventTable.txt", "@ 0 onabort\r\nDescription|x|\r\n", "LF line ends"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GenRun r = Generate(c.file, c.text);
        // An empty message marks the case that must succeed; the others need both a nonzero exit
        // code and the expected words.
        if (*c.message == 0) {
            EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
        } else {
            EXPECT_NE(r.exitCode, 0);
            EXPECT_TRUE(r.errors.contains(QString::fromUtf8(c.message))) << r.errors.toStdString();
        }
    }
}

TEST(ReferenceGenerator, SameCopiesTheTextsOfAnEarlierRow)
{
    // "ARG" and "_" share their twelve lines.
    QByteArray text = "@ 0 ARG\n";
    for (int i = 0; i < 12; ++i)
        text += "Description|строка " + QByteArray::number(i) + "|\n";
    text += "@ 1 _\nSame|0|\n";
    const GenRun ok = Generate("PerlVarTable.txt", text);
    EXPECT_EQ(ok.exitCode, 0) << ok.errors.toStdString();
    // Here row 0 has one line instead of twelve, and the message must blame row 0, where the text
    // stands, although row 1 copies it.
    const GenRun bad = Generate("PerlVarTable.txt", "@ 0 ARG\nDescription|x|\n@ 1 _\nSame|0|\n");
    EXPECT_TRUE(bad.errors.contains("PerlVarTable row 0 (ARG): Description has 1 items, the table gives it 12"))
        << bad.errors.toStdString();
}
