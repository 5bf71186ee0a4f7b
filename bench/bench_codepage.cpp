// Decoding and encoding a large document in the system code page.
#include <benchmark/benchmark.h>

#include "platform/CodePage.h"

static void BM_DecodeCp1251(benchmark::State& state)
{
    QByteArray bytes(state.range(0), 'a');
    for (qsizetype i = 0; i < bytes.size(); i += 7)
        bytes[i] = static_cast<char>(0xE0 + i % 32);
    for (auto _ : state)
        benchmark::DoNotOptimize(zkl::DecodeCp1251(bytes));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DecodeCp1251)->Arg(1 << 20)->Arg(5 << 20);

static void BM_EncodeCp1251(benchmark::State& state)
{
    QString text(state.range(0), QChar(u'ж'));
    for (auto _ : state)
        benchmark::DoNotOptimize(zkl::EncodeCp1251(text));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EncodeCp1251)->Arg(1 << 20)->Arg(5 << 20);

BENCHMARK_MAIN();
