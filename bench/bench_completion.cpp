// Building the static completion list at start-up and one opening of the
// pop-up (context detection and the rebuilt list) at the end of a
// 20,000-line document.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "core/editor/SynEdit.h"
#include "assist/CompletionContext.h"
#include "assist/CompletionController.h"
#include "assist/CompletionItems.h"
#include "assist/CompletionRule.h"
#include "reference/RefTables.h"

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

// The whole opening in a real editor: the document read from the editor,
// the context, the rebuilt list and the pop-up filled, filtered and placed.
void BM_OpenPopupWidgetAt20000Lines(benchmark::State& state)
{
    EnsureTables();
    const TAppOptions o;
    const TCompletionList base = BuildStaticCompletionList(o);
    TCompletionHost host;
    host.Options = [&o]() -> const TAppOptions* { return &o; };
    host.Base = [&base] { return base; };
    TCompletionController controller(std::move(host));
    TSynEdit editor;
    editor.resize(600, 400);
    editor.show();
    editor.SetText(BigDocument());
    editor.SetSelStart(editor.TextLength());
    controller.Attach(&editor);
    for (auto _ : state) {
        benchmark::DoNotOptimize(controller.ExecuteCompletion(TShowTrigger::Shortcut()));
        controller.ClosePopup();
    }
}
BENCHMARK(BM_OpenPopupWidgetAt20000Lines)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
