// Find in files over real folders: files read in pieces give the hits of
// the whole file, a sparse file costs no memory, names that are no UTF-8
// are found, a run keeps a bounded number of hits; grep is the judge.
#include <gtest/gtest.h>

#include "core/Routines.h"
#include "platform/CodePage.h"
#include "tools/FindInFiles.h"
#include "tools/FindInFilesPanel.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QMap>
#include <QSet>
#include <map>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace zkl;

namespace {

void WriteBytes(const QByteArray& nativePath, const QByteArray& bytes)
{
    const int fd = ::open(nativePath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << nativePath.constData();
    ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(fd);
}

TFindInFilesRequest Request(const QString& folder, const QString& text, bool regExp = false, bool matchCase = true,
                            bool wholeWords = false)
{
    TFindInFilesRequest r;
    r.SearchText = text;
    r.RegExp = regExp;
    r.MatchCase = matchCase;
    r.WholeWords = wholeWords;
    r.InFolder = true;
    r.Folder = folder;
    r.Mask = QStringLiteral("*.*");
    return r;
}

// `shown`: how much of each item text counts (a line longer than a piece
// keeps only its start for its item, which is cut to 350 pixels anyway).
std::string Describe(const QVector<TFileHit>& hits, const QString& root, qsizetype shown = -1)
{
    QStringList out;
    for (const TFileHit& h : hits)
        out << QStringLiteral("%1:%2:%3 %4 %5")
                   .arg(h.Path.mid(root.size()))
                   .arg(h.Line)
                   .arg(h.Column)
                   .arg(h.Value, h.Text.mid(root.size()).left(shown));
    return out.join(u'\n').toStdString();
}

// grep's own count of the lines or matches it finds under a folder.
QByteArray Grep(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("grep"), args);
    EXPECT_TRUE(p.waitForFinished(120000));
    return p.readAllStandardOutput();
}

long MaxResidentKb()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

} // namespace

// Files read in pieces of a few bytes give exactly the hits of each file
// read whole: hits at the pieces' edges, lines longer than a piece, mixed
// line breaks, a mark, and bytes of another code page after pages of UTF-8.
TEST(FindInFilesPieces, PiecesOfAnySizeGiveTheHitsOfTheWholeFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    QByteArray mixed, longLine = "start ", utf8ThenCp1251, marked = "\xEF\xBB\xBF";
    for (int i = 0; i < 60; ++i) {
        static const char* const breaks[] = {"\n", "\r\n", "\r"};
        mixed += "div kilo v " + QByteArray::number(i) + " sdiv\tdiv" + breaks[i % 3];
        longLine += (i % 7 == 3 ? "div " : "xyzw ") + QByteArray(i % 5, 'q');
        utf8ThenCp1251 += "\xD1\x81\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xBE div " + QByteArray::number(i) + "\n";
        marked += "\xD0\x94\xD0\x98\xD0\x92 div \xD1\x81\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xBE\n";
    }
    longLine += "\nnext div line\r\n" + longLine + "div";
    utf8ThenCp1251 += "\xF1\xEB\xEE\xE2\xEE div end\n"; // "слово" in Windows-1251, far down
    WriteBytes(QFile::encodeName(root + QStringLiteral("/mixed.txt")), mixed);
    WriteBytes(QFile::encodeName(root + QStringLiteral("/long.txt")), longLine);
    WriteBytes(QFile::encodeName(root + QStringLiteral("/coded.txt")), utf8ThenCp1251);
    WriteBytes(QFile::encodeName(root + QStringLiteral("/marked.txt")), marked);
    struct Case {
        const char* text;
        bool regExp, matchCase, wholeWords;
    };
    const Case cases[] = {
        {"div", false, true, false},  {"DIV", false, false, false}, {"div", false, false, true},
        {"v ", false, true, false},   {"слово", false, false, false}, {"див", false, false, true},
        {"d.v", true, false, false},  {"^div", true, true, false},  {"div$", true, true, false},
        {"\\bdiv\\b", true, false, false}, {"[a-zа-я]+\\s", true, false, false}, {"q+d", true, true, false},
    };
    for (const Case& c : cases) {
        TFindInFilesRequest whole = Request(root, QString::fromUtf8(c.text), c.regExp, c.matchCase, c.wholeWords);
        const QVector<TFileHit> expected = TFindInFilesWorker::RunNow(whole);
        EXPECT_FALSE(expected.isEmpty()) << c.text;
        for (qsizetype piece : {64, 97, 300, 1024}) {
            TFindInFilesRequest r = whole;
            r.PieceBytes = piece;
            const std::string got = Describe(TFindInFilesWorker::RunNow(r), root, 60),
                              want = Describe(expected, root, 60);
            // The first line that differs, readable.
            const QStringList g = QString::fromStdString(got).split(u'\n'), w = QString::fromStdString(want).split(u'\n');
            qsizetype i = 0;
            while (i < g.size() && i < w.size() && g[i] == w[i])
                ++i;
            EXPECT_EQ(g.value(i).toStdString(), w.value(i).toStdString())
                << c.text << ", pieces of " << piece << ", hit " << i << " of " << w.size();
        }
    }
}

// A sparse file of gigabytes beside a small text file: std::bad_alloc
// within a moment, the whole file read at once. Now memory stays bounded,
// the file's holes are passed over, and the hits are those grep finds,
// one far along a line of zero bytes.
TEST(FindInFilesPieces, ASparseFileOfGigabytesCostsNoMemoryAndItsHitsAreThoseGrepFinds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    WriteBytes(QFile::encodeName(root + QStringLiteral("/small.txt")), "first\nthe needle here\n");
    const QByteArray disk = QFile::encodeName(root + QStringLiteral("/disk.img"));
    const int fd = ::open(disk.constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    const off_t far = off_t(1) << 30;
    ASSERT_EQ(::write(fd, "start ", 6), 6);
    ASSERT_EQ(::pwrite(fd, "x needle\n", 9, far), 9);
    // A second line's hit lies past 2^31 characters into it: its column
    // and the item's bold offsets were ints and went negative.
    const off_t past = (off_t(5) << 29) + 7;
    ASSERT_EQ(::pwrite(fd, "y needle\n", 9, far + 9 + past), 9);
    ASSERT_EQ(::ftruncate(fd, off_t(100) << 30), 0);
    ::close(fd);
    const long before = MaxResidentKb();
    TFindInFilesSkipped skipped;
    const QVector<TFileHit> hits =
        TFindInFilesWorker::RunNow(Request(root, QStringLiteral("needle")), nullptr, {}, &skipped);
    EXPECT_LT(MaxResidentKb() - before, 400 * 1024) << "KB more at the peak";
    EXPECT_EQ(skipped.Files, 0);
    // grep counts the lines that hold the text in each file (passing over
    // the holes as it does); the column is where the text was written.
    QStringList ours, grep;
    QMap<QString, QSet<int>> lines;
    for (const TFileHit& h : hits)
        lines[h.Path].insert(h.Line);
    for (auto it = lines.cbegin(); it != lines.cend(); ++it)
        ours << it.key() + u':' + QString::number(it.value().size());
    for (const QByteArray& line : Grep({QStringLiteral("-rc"), QStringLiteral("needle"), root}).trimmed().split('\n'))
        grep << QString::fromUtf8(line);
    grep.sort();
    ours.sort();
    EXPECT_EQ(ours, grep);
    ASSERT_EQ(hits.size(), 3);
    EXPECT_EQ(hits[0].Line, 1);
    EXPECT_EQ(hits[0].Column, int(far) + 3);
    EXPECT_EQ(hits[1].Line, 2);
    EXPECT_EQ(hits[1].Column, qint64(past) + 3);
    // The item shows the line's head: the hit is beyond it, so nothing in
    // the shown text is in bold, and opening it goes to the column as far
    // as a document can have one.
    qint64 start = 0, column = 0;
    int length = 0;
    ParseHitValue(hits[1].Value, start, length, column);
    EXPECT_EQ(column, qint64(past) + 3);
    EXPECT_GT(start, hits[1].Text.size());
    EXPECT_EQ(length, 6);
    EXPECT_EQ(hits[2].Line, 2);
}

// Names of another code page: the file was missed and its folder told
// unreadable; grep finds both.
TEST(FindInFilesPieces, FilesAndFoldersNamedInWindows1251AreSearchedAsGrepSearchesThem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    const QByteArray base = QFile::encodeName(root);
    const QByteArray folder = base + "/\xCF\xE0\xEF\xEA\xE0"; // "Папка"
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    WriteBytes(folder + "/\xF4\xE0\xE9\xEB.txt", "one\nfind me\n");          // "файл.txt"
    WriteBytes(base + "/\xEE\xF2\xF7\xE5\xF2.txt", "find me too\nfind me\n"); // "отчет.txt"
    WriteBytes(base + "/plain.txt", "find me\n");
    TFindInFilesSkipped skipped;
    const QVector<TFileHit> hits =
        TFindInFilesWorker::RunNow(Request(root, QStringLiteral("find me")), nullptr, {}, &skipped);
    EXPECT_EQ(skipped.Files, 0);
    EXPECT_EQ(skipped.Folders, 0);
    const QList<QByteArray> grepLines =
        Grep({QStringLiteral("-rc"), QStringLiteral("find me"), root}).trimmed().split('\n');
    int grepHits = 0;
    for (const QByteArray& l : grepLines)
        grepHits += l.mid(l.lastIndexOf(':') + 1).toInt();
    EXPECT_EQ(hits.size(), grepHits);
    QStringList paths;
    for (const TFileHit& h : hits)
        paths << h.Path.mid(root.size());
    paths.removeDuplicates();
    paths.sort();
    EXPECT_EQ(paths, (QStringList{QString::fromUtf8("/plain.txt"), QString::fromUtf8("/Папка/файл.txt"),
                                  QString::fromUtf8("/отчет.txt")}));
}

// A run kept every hit: 1.9 million took gigabytes. It stops at its limit
// (made small here), keeps the hits in the listed order up to there, and
// the list says so in a row that is no hit.
TEST(FindInFilesPieces, ARunStopsAtItsHitLimitAndTheListSaysSo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    QByteArray many;
    for (int i = 0; i < 3000; ++i)
        many += "x x x\n";
    WriteBytes(QFile::encodeName(root + QStringLiteral("/a.txt")), many);
    WriteBytes(QFile::encodeName(root + QStringLiteral("/b.txt")), "x\nx\n");
    const int grepHits = Grep({QStringLiteral("-rho"), QStringLiteral("x"), root}).count('\n');
    TFindInFilesSkipped skipped;
    const QVector<TFileHit> all =
        TFindInFilesWorker::RunNow(Request(root, QStringLiteral("x")), nullptr, {}, &skipped);
    EXPECT_EQ(all.size(), grepHits);
    EXPECT_EQ(skipped.StoppedAtHits, 0);
    for (int threads : {1, 4}) {
        TFindInFilesRequest r = Request(root, QStringLiteral("x"));
        r.MaxHits = 1000;
        r.Threads = threads;
        int handed = 0;
        const QVector<TFileHit> kept = TFindInFilesWorker::RunNow(
            r, nullptr, [&](int, int, const QVector<TFileHit>& h) { handed += int(h.size()); }, &skipped);
        EXPECT_GT(kept.size(), 0);
        EXPECT_LE(kept.size(), 1000);
        EXPECT_EQ(handed, kept.size());
        EXPECT_EQ(skipped.StoppedAtHits, kept.size());
        EXPECT_EQ(Describe(kept, root), Describe(all.mid(0, kept.size()), root)) << threads;
    }
    TFindInFilesList list;
    list.AddHits(all.mid(0, 5));
    list.AddStopNote(5);
    ASSERT_EQ(list.count(), 6);
    EXPECT_TRUE(list.item(5)->text().contains(QStringLiteral(": 5 ")));
    EXPECT_EQ(list.ItemTexts().size(), 5); // the note is not saved
}

// A TAB before the hit: the parts were measured without it and drawn with
// it jumping to a tab stop, so the bold hit stood apart with a gap.
TEST(FindInFilesPieces, ATabBeforeTheHitDrawsTheItemAsBlanksWouldNotShiftingTheHit)
{
    const QString head = QStringLiteral("/f(1): ");
    const auto render = [&](const QString& line, int hitColumn) {
        TFindInFilesList list;
        list.resize(500, 60);
        TFileHit h;
        h.Path = QStringLiteral("/f");
        h.Line = 1;
        h.Column = hitColumn;
        h.Length = 3;
        h.Text = head + line;
        h.Value = HitItemValue(int(head.size()) + hitColumn, 3, hitColumn);
        list.AddHits({h});
        return list.grab().toImage();
    };
    const QImage tabbed = render(QStringLiteral("\tab\tHIT tail"), 5);
    const QImage blanks = render(QStringLiteral("    ab    HIT tail"), 11);
    EXPECT_EQ(tabbed, blanks);
}

// The list holds the first hits in the folder's order up to its limit,
// whatever the number of files and whichever file a thread ends first:
// three and thirty files of `line N hitword here`, judged by grep -rn
// taken in the order the folder lists its files, each run the same.
TEST(FindInFilesPieces, TheLimitKeepsTheFirstHitsInTheFoldersOrder)
{
    for (const int files : {3, 30}) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString root = dir.path();
        const int lines = 150000 / files;
        for (int f = 0; f < files; ++f) {
            QByteArray text;
            for (int i = 1; i <= lines; ++i)
                text += "line " + QByteArray::number(i) + " hitword here\n";
            WriteBytes(QFile::encodeName(root + QStringLiteral("/f%1.txt").arg(f)), text);
        }
        // grep's hits, file by file in the listed order.
        std::map<QString, QStringList> byFile;
        for (const QByteArray& l : Grep({QStringLiteral("-rn"), QStringLiteral("hitword"), root}).split('\n')) {
            const QList<QByteArray> parts = l.split(':');
            if (parts.size() >= 2)
                byFile[QString::fromUtf8(parts[0])] << QString::fromUtf8(parts[1]);
        }
        QStringList expected;
        for (const QString& f : ListSearchFiles(root, QStringLiteral("*.*"), true))
            for (const QString& line : byFile[f])
                expected << f.mid(root.size()) + u':' + line;
        ASSERT_EQ(expected.size(), 150000);
        expected = expected.mid(0, kMaxFindInFilesHits);
        for (int run = 0; run < 3; ++run) {
            TFindInFilesSkipped skipped;
            const QVector<TFileHit> hits =
                TFindInFilesWorker::RunNow(Request(root, QStringLiteral("hitword")), nullptr, {}, &skipped);
            QStringList got;
            for (const TFileHit& h : hits)
                got << h.Path.mid(root.size()) + u':' + QString::number(h.Line);
            ASSERT_EQ(got.size(), expected.size()) << files << " files, run " << run;
            EXPECT_TRUE(got == expected) << files << " files, run " << run;
            EXPECT_EQ(skipped.StoppedAtHits, kMaxFindInFilesHits);
        }
    }
}

// A regular expression that gives up on a line (catastrophic backtracking)
// loses that line only: the file is counted and told, its other lines and
// the other files are searched as grep searches them.
TEST(FindInFilesPieces, ARegexThatGivesUpIsCountedAndTheRestIsSearched)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    WriteBytes(QFile::encodeName(root + QStringLiteral("/x.txt")), QByteArray(3000, 'a') + "\nxb here\n");
    WriteBytes(QFile::encodeName(root + QStringLiteral("/y.txt")), "ab\nnone\nac and b\n");
    const QString pattern = QStringLiteral("(a*)*[bc]");
    QStringList expected;
    for (const QByteArray& l : Grep({QStringLiteral("-rnE"), pattern, root}).split('\n'))
        if (!l.isEmpty())
            expected << QString::fromUtf8(l.left(l.indexOf(':', l.indexOf(':') + 1))).mid(root.size());
    expected.sort();
    ASSERT_EQ(expected, (QStringList{QStringLiteral("/x.txt:2"), QStringLiteral("/y.txt:1"), QStringLiteral("/y.txt:3")}));
    for (const qsizetype piece : {qsizetype(0), qsizetype(64)}) {
        TFindInFilesRequest r = Request(root, pattern, true);
        r.PieceBytes = piece;
        TFindInFilesSkipped skipped;
        QStringList got;
        for (const TFileHit& h : TFindInFilesWorker::RunNow(r, nullptr, {}, &skipped))
            got << h.Path.mid(root.size()) + u':' + QString::number(h.Line);
        got.removeDuplicates();
        got.sort();
        EXPECT_EQ(got, expected) << piece;
        EXPECT_EQ(skipped.GaveUpFiles, 1) << piece;
    }
    // Open documents the same.
    TFindInFilesRequest docs;
    docs.SearchText = pattern;
    docs.RegExp = true;
    docs.DocNames = QStringList{QStringLiteral("Документ 1")};
    docs.DocTexts = QStringList{QString(3000, u'a') + QStringLiteral("\nxb here\n")};
    TFindInFilesSkipped skipped;
    const QVector<TFileHit> hits = TFindInFilesWorker::RunNow(docs, nullptr, {}, &skipped);
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits[0].Line, 2);
    EXPECT_EQ(skipped.GaveUpFiles, 1);
}
