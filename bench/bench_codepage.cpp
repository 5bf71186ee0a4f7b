// Decoding and encoding a large document in the system code page.
#include <benchmark/benchmark.h>

#include "app/files/Saving.h"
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

// The bytes a save or an autosave copy writes, from the editor's own UTF-8:
// a Windows-1251 document (a table walk) and a UTF-8 one (a copy).
static void BM_Utf8ForSaving(benchmark::State& state)
{
    QByteArray line = QString::fromUtf8("<p class=\"x\">Съешь же ещё этих мягких булок</p>\n").toUtf8();
    QByteArray utf8;
    while (utf8.size() < state.range(0))
        utf8 += line;
    zkl::TTextFormat format;
    format.Encoding = state.range(1) ? zkl::TTextEncoding::Utf8 : zkl::TTextEncoding::Cp1251;
    for (auto _ : state)
        benchmark::DoNotOptimize(zkl::Utf8ForSaving(utf8, format));
    state.SetBytesProcessed(state.iterations() * utf8.size());
}
BENCHMARK(BM_Utf8ForSaving)->Args({50 << 20, 0})->Args({50 << 20, 1})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
