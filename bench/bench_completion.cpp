// Building the static completion list at start-up and one opening of the
// pop-up (context detection and the rebuilt list) at the end of a
// 20,000-line document; one completion and one hint check at the end of
// 50 MB pages (HTML and PHP of real files, and a text in which no tag, brace
// or quote sign lies behind the caret): the context read from the editor's
// buffer beside the whole-text reading it replaced, with the memory each
// check takes on top of what the program holds ("peak_MiB", the rise of the
// resident peak during one check).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include "BenchCorpus.h"
#include "core/editor/SynEdit.h"
#include "assist/CaretContext.h"
#include "assist/CompletionContext.h"
#include "assist/CompletionController.h"
#include "assist/CompletionItems.h"
#include "assist/CompletionRule.h"
#include "reference/RefTables.h"
#include "bench/BenchUi.h"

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

// The resident peak is set back to the present size, so that the next
// reading of it shows what came on top.
void ResetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

double StatusMiB(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QString s = QString::fromLatin1(f.readAll());
    const auto m = QRegularExpression(QStringLiteral("%1:\\s+(\\d+) kB").arg(QLatin1String(field))).match(s);
    return m.hasMatch() ? m.captured(1).toDouble() / 1024 : 0;
}

// Runs `check` once outside the timing and reports the rise of the
// resident peak it caused.
template <typename F>
void PeakOf(benchmark::State& state, F check)
{
    ResetPeak();
    const double before = StatusMiB("VmRSS");
    check();
    state.counters["peak_MiB"] = StatusMiB("VmHWM") - before;
}

// 50 MB pages in an editor, the caret at the end.
enum class TPage { Html, Php, Plain };

TSynEdit& PageEditor(TPage page)
{
    static std::map<TPage, std::unique_ptr<TSynEdit>> editors;
    auto& e = editors[page];
    if (!e) {
        constexpr qsizetype kBytes = 50 << 20;
        QByteArray text;
        if (page == TPage::Html) {
            text = zkl::bench::RealText(zkl::bench::Languages()[0], kBytes);
            text += "\n<script>\nvar s = document.";
        } else if (page == TPage::Php) {
            // The object's assignment at the end: the explorer's offset is
            // mapped across the whole page.
            text = zkl::bench::RealText(zkl::bench::Languages()[1], kBytes);
            text += "\n<?php\n$obj = new Basket(1);\n$obj->";
        } else {
            // Nothing the context looks back for: every search goes to the start.
            const QByteArray line = "x = y + z; some words and numbers 12345 of a plain text\n";
            text.reserve(kBytes + line.size());
            while (text.size() < kBytes)
                text += line;
            text += "word ";
        }
        if (text.size() < kBytes)
            qFatal("The real files were not found: run the benchmark from the build folder.");
        e = std::make_unique<TSynEdit>();
        e->LoadFromBytes(text);
        e->SetSelStart(e->TextLength());
    }
    return *e;
}

// The explorer's record of "$obj" (at the end of the PHP page).
TExplorerQueries PageExplorer(TSynEdit& e)
{
    TExplorerQueries ex;
    static std::map<TSynEdit*, int> offsets;
    if (!offsets.count(&e))
        offsets[&e] = int(NormalizeCrLf(e.Text()).lastIndexOf(QStringLiteral("$obj = new")));
    const int at = offsets[&e];
    ex.VariablePos = [at](const QString& v) { return v == u"$obj" ? at : -1; };
    ex.ClassCaption = [](const QString& c) { return c == u"basket" ? QStringLiteral("Basket") : QString(); };
    return ex;
}

// As the assistance read it before: the whole text, its conversion.
TCompletionContext WholeTextCheck(TSynEdit& e, const TExplorerQueries& ex)
{
    const QString doc = e.Text();
    return DetectCompletionContext(CaretTextOf(doc, e.CaretY() - 1, e.CaretX() - 1), doc, ex);
}

void BM_ContextWholeText50MB(benchmark::State& state)
{
    EnsureTables();
    TSynEdit& e = PageEditor(TPage(state.range(0)));
    const TExplorerQueries ex = PageExplorer(e);
    PeakOf(state, [&] { benchmark::DoNotOptimize(WholeTextCheck(e, ex)); });
    for (auto _ : state)
        benchmark::DoNotOptimize(WholeTextCheck(e, ex));
}
BENCHMARK(BM_ContextWholeText50MB)->Arg(int(TPage::Html))->Arg(int(TPage::Php))->Arg(int(TPage::Plain))
    ->Unit(benchmark::kMillisecond);

void BM_ContextFromBuffer50MB(benchmark::State& state)
{
    EnsureTables();
    TSynEdit& e = PageEditor(TPage(state.range(0)));
    const TExplorerQueries ex = PageExplorer(e);
    // The same answer as the whole-text reading.
    if (WholeTextCheck(e, ex).PhpClass != [&] {
            TBufferMemo offsets(&e);
            return DetectCompletionContextIn(&e, offsets, ex).PhpClass;
        }())
        state.SkipWithError("the buffer's answer differs");
    // The first check counts the line ends up to the explorer's record; later
    // ones reuse that until an edit in front of it.
    TBufferMemo offsets(&e);
    QElapsedTimer first;
    first.start();
    PeakOf(state, [&] { benchmark::DoNotOptimize(DetectCompletionContextIn(&e, offsets, ex)); });
    state.counters["first_ms"] = double(first.nsecsElapsed()) / 1e6;
    for (auto _ : state)
        benchmark::DoNotOptimize(DetectCompletionContextIn(&e, offsets, ex));
}
BENCHMARK(BM_ContextFromBuffer50MB)->Arg(int(TPage::Html))->Arg(int(TPage::Php))->Arg(int(TPage::Plain))
    ->Unit(benchmark::kMillisecond);

// The whole opening and the hint through the controller, as after a pause.
void BM_CompletionAndHintCheck50MB(benchmark::State& state)
{
    EnsureTables();
    const TAppOptions o;
    const TCompletionList base = BuildStaticCompletionList(o);
    const QStringList hints = BuildParamHintFunctionList(o);
    TSynEdit& e = PageEditor(TPage(state.range(0)));
    const TExplorerQueries ex = PageExplorer(e);
    TCompletionHost host;
    host.Options = [&o]() -> const TAppOptions* { return &o; };
    host.Base = [&base] { return base; };
    host.HintFunctions = [&hints] { return hints; };
    host.Explorer = [&ex] { return ex; };
    TCompletionController controller(std::move(host));
    e.resize(600, 400);
    e.show();
    controller.Attach(&e);
    auto check = [&] {
        benchmark::DoNotOptimize(controller.ExecuteCompletion(TShowTrigger::Shortcut()));
        controller.ClosePopup();
        benchmark::DoNotOptimize(controller.ShowParamHint());
        controller.CloseHint();
    };
    PeakOf(state, check);
    for (auto _ : state)
        check();
    controller.Attach(nullptr);
    e.hide();
}
BENCHMARK(BM_CompletionAndHintCheck50MB)->Arg(int(TPage::Html))->Arg(int(TPage::Php))->Arg(int(TPage::Plain))
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return ::bench::Main(argc, argv);
}
