// Importing syntax files at the size limit: the worst a hostile file can
// ask of the importers (millions of one-letter words, or the longest word
// lines), so the designer never stalls on one.
#include <benchmark/benchmark.h>

#include "highlight/SynUniImport.h"

namespace {

QByteArray UpToLimit(const QByteArray& head, const QByteArray& line)
{
    QByteArray bytes = head;
    while (bytes.size() + line.size() <= zkl::kMaxImportFileSize)
        bytes += line;
    return bytes;
}

} // namespace

static void BM_ImportEditPlusWordsAtLimit(benchmark::State& state)
{
    const QByteArray bytes = UpToLimit("#KEYWORD=Words\n", "a\n");
    for (auto _ : state) {
        zkl::TSynRange root;
        zkl::TSynInfo info;
        benchmark::DoNotOptimize(zkl::ImportEditPlusBytes(bytes, root, info));
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ImportEditPlusWordsAtLimit)->Unit(benchmark::kMillisecond);

static void BM_ImportWordfileLongLinesAtLimit(benchmark::State& state)
{
    const QByteArray bytes = UpToLimit("/L1\"Words\" Line Comment = // Nocase\n/C1\n", QByteArray(4000, ' ') + "w\n");
    for (auto _ : state) {
        zkl::TSynRange root;
        zkl::TSynInfo info;
        benchmark::DoNotOptimize(zkl::ImportUltraEditBytes(bytes, QStringLiteral("w.txt"), root, info));
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ImportWordfileLongLinesAtLimit)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
