// Building the static completion list at start-up and one opening of the
// pop-up (context detection and the rebuilt list) at the end of a
// 20,000-line document.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "assist/CompletionContext.h"
#include "assist/CompletionItems.h"
#include "assist/CompletionRule.h"
#include "reference/uBase.h"

using namespace zkl;

namespace {

void EnsureTables()
{
    if (!ReferenceReady())
        LoadReferenceTables();
}

QString BigDocument()
{
    QString doc;
    for (int i = 0; i < 20000; ++i)
        doc += QStringLiteral("<p class=\"x\">Строка %1 of the page text</p>\n").arg(i);
    doc += QStringLiteral("<img align=");
    return doc;
}

void BM_BuildStaticList(benchmark::State& state)
{
    EnsureTables();
    const TAppOptions o;
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildStaticCompletionList(o));
}
BENCHMARK(BM_BuildStaticList)->Unit(benchmark::kMillisecond);

void BM_OpenPopupAt20000Lines(benchmark::State& state)
{
    EnsureTables();
    const TAppOptions o;
    const TCompletionList base = BuildStaticCompletionList(o);
    const QString doc = BigDocument();
    for (auto _ : state) {
        const TCaretText caret = CaretTextOf(doc, 20000, 11);
        const TCompletionContext c = DetectCompletionContext(caret, doc, {});
        const bool show = CompletionShowRule(TShowTrigger::Char(u'='), c, o);
        benchmark::DoNotOptimize(show);
        benchmark::DoNotOptimize(BuildContextCompletion(c, o, {}, base));
    }
}
BENCHMARK(BM_OpenPopupAt20000Lines)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
