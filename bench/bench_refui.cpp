// Cost of the reference lookups and of filling a reference tree: the full
// tree of the docked panel, a search of the References dialog, and one
// description request of the panel (26 lookups of a word found nowhere).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeWidget>

#include "reference/RefDescribe.h"
#include "reference/RefTree.h"
#include "reference/RefTables.h"

static void BM_FillFullReferenceTree(benchmark::State& state)
{
    QTreeWidget tree;
    for (auto _ : state)
        benchmark::DoNotOptimize(zkl::FillReferenceTree(&tree, nullptr, nullptr, QString()).Items);
}
BENCHMARK(BM_FillFullReferenceTree)->Unit(benchmark::kMillisecond);

static void BM_SearchReferenceTree(benchmark::State& state)
{
    QTreeWidget tree;
    for (auto _ : state)
        benchmark::DoNotOptimize(zkl::FillReferenceTree(&tree, nullptr, nullptr, QStringLiteral("таблица border")).Items);
}
BENCHMARK(BM_SearchReferenceTree)->Unit(benchmark::kMillisecond);

static void BM_DescribeUnknownWordInEveryKind(benchmark::State& state)
{
    for (auto _ : state)
        for (int kind : zkl::DescribedKinds())
            benchmark::DoNotOptimize(zkl::DescribeRefItem(QStringLiteral("nothing-such"), kind).Found);
}
BENCHMARK(BM_DescribeUnknownWordInEveryKind)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zkl::LoadReferenceTables();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
