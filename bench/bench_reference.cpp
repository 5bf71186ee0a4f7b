// Start-up cost of building and releasing the reference tables.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "reference/RefTables.h"

// Each timed pass resets, loads and frees the tables, so the figure includes the cost of ResetAll.
static void BM_LoadAndFreeReferenceTables(benchmark::State& state)
{
    for (auto _ : state) {
        zkl::reftest::ResetAll();
        zkl::LoadReferenceTables();
        zkl::FreeReferenceTables();
    }
    zkl::reftest::ResetAll();
}
BENCHMARK(BM_LoadAndFreeReferenceTables)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Must come before the QGuiApplication, which picks its platform plugin while being
    // constructed; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
