// Pairing the identical lines of two long documents, and the report reader.
#include <benchmark/benchmark.h>

#include "tools/CodeCheck.h"
#include "tools/CompareFiles.h"

// Builds CRLF-ended rows from two cycles: the class repeats every 97 rows, the cell number every
// lines / 2 + 1. With 5000 lines and shift 7, row 0 is c0 with 7, and the number wraps to 0 at row
// 2494.
static QString Document(int lines, int shift)
{
    QString text;
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("    <td class=\"c%1\">%2</td>\r\n").arg(i % 97).arg((i + shift) % (lines / 2 + 1));
    return text;
}

static void BM_FindIdenticalLines(benchmark::State& state)
{
    const QString a = Document(int(state.range(0)), 0);
    const QString b = Document(int(state.range(0)), 7);
    // Both CompareLines calls sit inside the loop, so preparing the two texts is timed along with
    // the pairing.
    for (auto _ : state)
        benchmark::DoNotOptimize(zkl::FindIdenticalLines(zkl::CompareLines(a), zkl::CompareLines(b)));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FindIdenticalLines)->Arg(5000)->Arg(50000);

static void BM_ReadCheckReport(benchmark::State& state)
{
    QString report;
    // The path itself contains "line ", so every warning holds the position word with no number
    // after it; the one real position follows them all.
    for (int i = 0; i < state.range(0); ++i)
        report += QStringLiteral("/srv/www/on line shop/page.html: warning %1\r\n").arg(i);
    report += QStringLiteral("line 12 column 4 - Error\r\n");
    for (auto _ : state)
        benchmark::DoNotOptimize(zkl::ReadCheckReport(report, QStringLiteral("line "), QStringLiteral("column "),
                                                      QStringLiteral("/srv/www/on line shop/page.html")));
}
BENCHMARK(BM_ReadCheckReport)->Arg(100)->Arg(10000);

BENCHMARK_MAIN();
