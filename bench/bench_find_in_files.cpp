// Find in files for one word over 10,000 files (about 200 MB) against
// `grep -r -F` on the same tree, in one run: both times and their ratio.
// The tree is made once under the temporary folder and kept for later runs.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <cstdio>

#include "platform/CodePage.h"
#include "tools/FindInFiles.h"

namespace {

const int kFiles = 10000;
// Compared with a QString length, so it counts UTF-16 units: 10,000 files of 20 KiB give about 195
// MiB, and more where Cyrillic is written as UTF-8.
const int kFileSize = 20 * 1024;

QString Tree()
{
    const QString root = QDir::tempPath() + QStringLiteral("/zkl_find_in_files_bench");
    // Only the marker is checked, not the constants or the word list. After changing those, delete
    // the folder by hand, or the old tree is used again.
    if (QFile::exists(root + QStringLiteral("/done")))
        return root;
    QDir(root).removeRecursively();
    // The fixed seed gives the same words in the same order whenever the tree is rebuilt, so runs
    // stay comparable.
    QRandomGenerator rng(42);
    const QStringList words = {QStringLiteral("div"),   QStringLiteral("class"), QStringLiteral("function"),
                               QStringLiteral("строка"), QStringLiteral("текст"), QStringLiteral("return"),
                               QStringLiteral("<p>"),   QStringLiteral("width"), QStringLiteral("значение")};
    for (int i = 0; i < kFiles; ++i) {
        // Spreads the files 100 to a folder: file 4321 goes to d4/e3, as 4321 / 1000 = 4 and 43 %
        // 10 = 3.
        const QString dir = root + QStringLiteral("/d%1/e%2").arg(i / 1000).arg(i / 100 % 10);
        QDir().mkpath(dir);
        QString text;
        while (text.size() < kFileSize) {
            for (int w = 0; w < 12; ++w)
                text += words[int(rng.bounded(int(words.size())))] + u' ';
            // About one line in 400 gets the searched word, and at most once per line. It is not
            // in the word list, so it comes from nowhere else.
            if (rng.bounded(400) == 0)
                text += QStringLiteral("needleword ");
            text += u'\n';
        }
        QFile f(dir + QStringLiteral("/f%1.%2").arg(i).arg(i % 2 ? QStringLiteral("html") : QStringLiteral("php")));
        f.open(QIODevice::WriteOnly);
        // Every third file is in code page 1251, the others in UTF-8. As 2 and 3 share no factor,
        // both extensions get both encodings. The searched word is ASCII and has the same bytes in
        // either.
        f.write(i % 3 ? text.toUtf8() : zkl::EncodeCp1251(text));
    }
    // Written last, so a build that was cut short leaves no marker and the next run starts over.
    QFile(root + QStringLiteral("/done")).open(QIODevice::WriteOnly);
    return root;
}

void BM_FindInFilesAgainstGrep(benchmark::State& state)
{
    const QString root = Tree();
    zkl::TFindInFilesRequest r;
    r.SearchText = QStringLiteral("needleword");
    r.MatchCase = true;
    r.InFolder = true;
    r.Folder = root;
    r.Mask = QStringLiteral("*.*");
    double ours = 0, grep = 0;
    qsizetype ourHits = 0, grepHits = 0;
    for (auto _ : state) {
        // Warm the page cache for both alike.
        QProcess::execute(QStringLiteral("grep"), {QStringLiteral("-r"), QStringLiteral("-F"), QStringLiteral("-q"),
                                                   QStringLiteral("zzzznothing"), root});
        QElapsedTimer t;
        t.start();
        ourHits = zkl::TFindInFilesWorker::RunNow(r).size();
        ours = t.nsecsElapsed() / 1e9;
        QProcess p;
        t.restart();
        p.start(QStringLiteral("grep"), {QStringLiteral("-r"), QStringLiteral("-F"), QStringLiteral("needleword"), root});
        // -1 lifts the default limit of 30 seconds. The time includes starting the process, but
        // not counting its output lines.
        p.waitForFinished(-1);
        grep = t.nsecsElapsed() / 1e9;
        grepHits = p.readAllStandardOutput().count('\n');
    }
    state.counters["ours_s"] = ours;
    state.counters["grep_s"] = grep;
    // Below 1 means the program's search was faster than grep.
    state.counters["ratio"] = grep > 0 ? ours / grep : 0;
    state.counters["hits"] = double(ourHits);
    state.counters["grep_lines"] = double(grepHits);
    std::printf("find in files %.3f s, grep -r -F %.3f s, ratio %.2f (%lld hits, grep %lld lines)\n", ours, grep,
                grep > 0 ? ours / grep : 0.0, (long long)ourHits, (long long)grepHits);
}
// The reported benchmark time also includes the warming pass and both searches, so the counters
// are the figures to read. They hold the last iteration's values, here the only one.
BENCHMARK(BM_FindInFilesAgainstGrep)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv); // long lines are cut by font measure
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
