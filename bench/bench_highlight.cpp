// Styling speed of our scheme-driven lexer against QScintilla's own lexers.
// Per language: about 5 MB of real files (tests/data, written by others)
// coloured whole by the carried scheme and by QScintilla's lexer for that
// language (HTML for HTML and PHP pages, CSS, JavaScript, Perl, Java, XML;
// VBScript through the widget's built-in VBScript lexer; VRML has none).
// Also one generated mixed HTML/CSS/JavaScript/PHP file of about 5 MB:
// the whole file, and the restyle after one typed character in its middle
// (what the screen needs: the edited line down to a screenful below), and a
// 1 MB single line. Run by hand: prints both times and their ratio.
#include <benchmark/benchmark.h>

#include <Qsci/qscilexercss.h>
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qscilexerjava.h>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qscilexerperl.h>
#include <Qsci/qscilexerxml.h>
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>

#include "bench/BenchCorpus.h"
#include "core/editor/SynEdit.h"
#include "highlight/HighlightScheme.h"
#include "highlight/SynUniLexer.h"
#include "platform/CodePage.h"

using namespace zkl;
using namespace zkl::bench;
using B = QsciScintillaBase;

namespace {

// The HTML scheme, the one every web page is coloured with.
std::shared_ptr<THighlightScheme> Scheme() { return SchemeOf(QStringLiteral("HTML")); }

QString MixedDocument(int approxBytes)
{
    const QString block = QStringLiteral(
        "<!DOCTYPE html>\n<html>\n<head>\n<title>Каталог товаров</title>\n<style>\n/* оформление */\n"
        "body { margin: 0; padding: 0; font: 12px Arial }\n.item { color: #333; border: 1px solid #ccc }\n</style>\n"
        "</head>\n<body class=\"page\">\n<!-- шапка страницы -->\n<div id=\"head\"><h1>Товары &amp; услуги</h1></div>\n"
        "<table><tr><td class='c'>1</td><td>Цена: 100 руб.</td></tr></table>\n"
        "<?php\n$items = array(1, 2, 3); // список\nforeach ($items as $i) {\n  if ($i > 1) {\n"
        "    echo \"<p>Номер $i</p>\";\n  } else {\n    /* пропуск */\n  }\n}\n?>\n"
        "<script type=\"text/javascript\">\nfunction show(id) {\n  var e = document.getElementById(id);\n"
        "  if (e) { e.style.display = 'block'; } // показать\n  return false;\n}\n</script>\n</body>\n</html>\n");
    QString t;
    t.reserve(approxBytes + block.size());
    while (t.size() < approxBytes)
        t += block;
    return t;
}

const QString& Document5MB()
{
    static const QString d = MixedDocument(5 << 20);
    return d;
}

const QString& SingleLine1MB()
{
    static const QString d = [] {
        QString s = MixedDocument(1 << 20);
        s.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return s;
    }();
    return d;
}

std::map<std::string, double> g_ms; // last measured time of each case

// Both lexers on the program's own editor control, as documents are shown.
// `yardstick` names QScintilla's lexer; empty for ours with `scheme`. The
// lexer is set before the text: QScintilla's own lexers colour the whole
// text the moment they are set, and a pass over a document coloured already
// changes no style and no fold level, which costs far less than colouring
// it. So both start from the same unstyled text.
std::unique_ptr<QsciScintilla> Editor(const QString& text, const QString& scheme, const QString& yardstick = {})
{
    auto ed = std::make_unique<TSynEdit>();
    ed->SetEncoding(TTextEncoding::Utf8);
    ed->resize(800, 600);
    ed->setFolding(QsciScintilla::BoxedTreeFoldStyle);
    if (yardstick.isEmpty()) {
        AttachHighlighter(ed.get(), SchemeOf(scheme));
    } else if (QsciLexer* lexer = Yardstick(yardstick, ed.get())) {
        ed->setLexer(lexer);
    } else {
        // A lexer of the widget that has no QScintilla class.
        ed->SendScintilla(B::SCI_SETLEXERLANGUAGE, 0UL, yardstick.toLatin1().constData());
        ed->SendScintilla(B::SCI_SETPROPERTY, "fold", "1");
    }
    ed->setText(text);
    return ed;
}

std::unique_ptr<QsciScintilla> Editor(const QString& text, bool ours)
{
    return ours ? Editor(text, QStringLiteral("HTML")) : Editor(text, QString(), QStringLiteral("html"));
}

void StyleWhole(benchmark::State& state, const QString& text, bool ours, const char* name)
{
    for (auto _ : state) {
        auto ed = Editor(text, ours);
        ed->SendScintilla(B::SCI_STARTSTYLING, 0UL, 0L);
        QElapsedTimer t;
        t.start();
        ed->SendScintilla(B::SCI_COLOURISE, 0UL, -1L);
        const qint64 ns = t.nsecsElapsed();
        g_ms[name] = double(ns) / 1e6;
        state.SetIterationTime(double(ns) / 1e9);
    }
}

void Keystroke(benchmark::State& state, bool ours, const char* name)
{
    auto ed = Editor(Document5MB(), ours);
    ed->SendScintilla(B::SCI_COLOURISE, 0UL, -1L);
    const long mid = ed->SendScintilla(B::SCI_POSITIONFROMLINE, static_cast<unsigned long>(ed->lines() / 2));
    const long screen = 60; // lines shown below the caret
    for (auto _ : state) {
        ed->SendScintilla(B::SCI_INSERTTEXT, static_cast<unsigned long>(mid + 3), "x");
        const long line = ed->SendScintilla(B::SCI_LINEFROMPOSITION, static_cast<unsigned long>(mid));
        const long upTo = ed->SendScintilla(B::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line + screen));
        QElapsedTimer t;
        t.start();
        const long from = ed->SendScintilla(B::SCI_GETENDSTYLED);
        ed->SendScintilla(B::SCI_COLOURISE, static_cast<unsigned long>(from), upTo);
        const qint64 ns = t.nsecsElapsed();
        g_ms[name] = double(ns) / 1e6;
        state.SetIterationTime(double(ns) / 1e9);
        ed->SendScintilla(B::SCI_UNDO);
        ed->SendScintilla(B::SCI_COLOURISE, static_cast<unsigned long>(ed->SendScintilla(B::SCI_GETENDSTYLED)), -1L);
    }
}

void BM_Whole5MB_Ours(benchmark::State& s) { StyleWhole(s, Document5MB(), true, "whole 5 MB, ours"); }
void BM_Whole5MB_QsciHtml(benchmark::State& s) { StyleWhole(s, Document5MB(), false, "whole 5 MB, QsciLexerHTML"); }
void BM_Keystroke_Ours(benchmark::State& s) { Keystroke(s, true, "keystroke, ours"); }
void BM_Keystroke_QsciHtml(benchmark::State& s) { Keystroke(s, false, "keystroke, QsciLexerHTML"); }
void BM_Line1MB_Ours(benchmark::State& s) { StyleWhole(s, SingleLine1MB(), true, "1 MB line, ours"); }
void BM_Line1MB_QsciHtml(benchmark::State& s) { StyleWhole(s, SingleLine1MB(), false, "1 MB line, QsciLexerHTML"); }

// About 5 MB; ZKL_BENCH_MB asks for another size (a profiler's run).
qsizetype LanguageBytes()
{
    const int mb = qEnvironmentVariableIntValue("ZKL_BENCH_MB");
    return qsizetype(mb > 0 ? mb : 5) << 20;
}

qint64 ThreadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Whole colouring of a language's real text, ours or the yardstick.
void StyleLanguage(benchmark::State& state, const Language& l, bool ours)
{
    const QString text = QString::fromUtf8(RealText(l, LanguageBytes()));
    const std::string name = std::string(l.name) + (ours ? ", ours" : ", QScintilla");
    if (text.isEmpty()) {
        state.SkipWithError("no real files of the language");
        return;
    }
    // The thread's processor time, best of the runs: the machine may be
    // shared, and other programs' load is no part of the lexer's cost.
    auto keepBest = [](const std::string& key, qint64 ns) {
        const double ms = double(ns) / 1e6;
        auto it = g_ms.find(key);
        if (it == g_ms.end() || ms < it->second)
            g_ms[key] = ms;
    };
    for (auto _ : state) {
        auto ed = ours ? Editor(text, QLatin1String(l.scheme)) : Editor(text, QString(), QLatin1String(l.yardstick));
        if (ed->SendScintilla(B::SCI_GETENDSTYLED) != 0) {
            state.SkipWithError("the text was coloured before the timed pass");
            return;
        }
        // The first colouring of the text, and the same again over the
        // coloured text (a restyle that changes nothing).
        const qint64 t0 = ThreadCpuNs();
        ed->SendScintilla(B::SCI_COLOURISE, 0UL, -1L);
        const qint64 first = ThreadCpuNs() - t0;
        ed->SendScintilla(B::SCI_STARTSTYLING, 0UL, 0L);
        const qint64 t1 = ThreadCpuNs();
        ed->SendScintilla(B::SCI_COLOURISE, 0UL, -1L);
        keepBest(name + ", again", ThreadCpuNs() - t1);
        keepBest(name, first);
        state.SetIterationTime(double(first) / 1e9);
    }
}

// The scheme engine alone over the same text (no widget): what the
// widget's side of the colouring costs is the difference.
void EngineLanguage(benchmark::State& state, const Language& l)
{
    const QByteArray bytes = Utf8ToCp1251(RealText(l, LanguageBytes()));
    const std::string name = std::string(l.name) + ", engine";
    if (bytes.isEmpty()) {
        state.SkipWithError("no real files of the language");
        return;
    }
    const auto scheme = SchemeOf(QLatin1String(l.scheme));
    std::vector<unsigned char> styles(size_t(bytes.size()) + 1);
    for (auto _ : state) {
        const qint64 t0 = ThreadCpuNs();
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
        const auto* end = p + bytes.size();
        int lineState = 0;
        while (p < end) {
            const auto* eol = static_cast<const unsigned char*>(std::memchr(p, '\n', size_t(end - p)));
            if (!eol)
                eol = end;
            lineState = scheme->StyleLine(p, int(eol - p), lineState, styles.data()).State;
            p = eol + 1;
        }
        const qint64 ns = ThreadCpuNs() - t0;
        const double ms = double(ns) / 1e6;
        auto it = g_ms.find(name);
        if (it == g_ms.end() || ms < it->second)
            g_ms[name] = ms;
        state.SetIterationTime(double(ns) / 1e9);
    }
}

constexpr int kLanguageRuns = 5;

void RegisterLanguages()
{
    for (const Language& l : Languages()) {
        benchmark::RegisterBenchmark((std::string("Language/") + l.name + "/ours").c_str(),
                                     [&l](benchmark::State& s) { StyleLanguage(s, l, true); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(kLanguageRuns)
            ->UseManualTime();
        if (*l.yardstick)
            benchmark::RegisterBenchmark((std::string("Language/") + l.name + "/QScintilla").c_str(),
                                         [&l](benchmark::State& s) { StyleLanguage(s, l, false); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(kLanguageRuns)
                ->UseManualTime();
        benchmark::RegisterBenchmark((std::string("Language/") + l.name + "/engine").c_str(),
                                     [&l](benchmark::State& s) { EngineLanguage(s, l); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(kLanguageRuns)
            ->UseManualTime();
    }
}

BENCHMARK(BM_Whole5MB_Ours)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_Whole5MB_QsciHtml)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_Keystroke_Ours)->Unit(benchmark::kMicrosecond)->Iterations(50)->UseManualTime();
BENCHMARK(BM_Keystroke_QsciHtml)->Unit(benchmark::kMicrosecond)->Iterations(50)->UseManualTime();
BENCHMARK(BM_Line1MB_Ours)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_Line1MB_QsciHtml)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void PrintRatio(const char* what, const std::string& ours, const std::string& theirs)
{
    if (!g_ms.count(ours) || !g_ms.count(theirs))
        return;
    std::printf("%-12s ours %9.3f ms   QsciLexerHTML %9.3f ms   ratio ours/theirs %.2f\n", what, g_ms[ours],
                g_ms[theirs], g_ms[ours] / g_ms[theirs]);
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterLanguages();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nDocument: %lld characters (%lld UTF-8 bytes)\n", static_cast<long long>(Document5MB().size()),
                static_cast<long long>(Document5MB().toUtf8().size()));
    PrintRatio("whole 5 MB", "whole 5 MB, ours", "whole 5 MB, QsciLexerHTML");
    PrintRatio("keystroke", "keystroke, ours", "keystroke, QsciLexerHTML");
    PrintRatio("1 MB line", "1 MB line, ours", "1 MB line, QsciLexerHTML");
    std::printf("\nReal text, whole colouring of about 5 MB (processor time of the thread, best of %d); "
                "\"again\": a second pass over the coloured text:\n",
                kLanguageRuns);
    for (const Language& l : Languages()) {
        const std::string ours = std::string(l.name) + ", ours";
        const std::string theirs = std::string(l.name) + ", QScintilla";
        const std::string engine = std::string(l.name) + ", engine";
        const double mb = double(RealText(l, LanguageBytes()).size()) / (1 << 20);
        if (g_ms.count(ours) && g_ms.count(theirs))
            std::printf("%-18s %5.2f MB  ours %8.1f ms   QScintilla (%s) %8.1f ms   ratio %.2f   "
                        "again: ours %7.1f ms   QScintilla %7.1f ms   ratio %.2f\n",
                        l.name, mb, g_ms[ours], l.yardstick, g_ms[theirs], g_ms[ours] / g_ms[theirs],
                        g_ms[ours + ", again"], g_ms[theirs + ", again"], g_ms[ours + ", again"] / g_ms[theirs + ", again"]);
        else if (g_ms.count(ours))
            std::printf("%-18s %5.2f MB  ours %8.1f ms   (QScintilla has no lexer for it)   again: ours %7.1f ms\n",
                        l.name, mb, g_ms[ours], g_ms[ours + ", again"]);
        if (g_ms.count(engine))
            std::printf("%-18s %5.2f MB  the scheme engine alone (no widget) %8.1f ms\n", l.name, mb, g_ms[engine]);
    }
    return 0;
}
