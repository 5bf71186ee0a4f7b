// Big documents of every language, made of real files (see BenchCorpus.h):
// opening 50 MB (bytes to a shown, styled window), one typed character at
// the end of 50 KB and of 50 MB, paging down from the top of 50 MB, and the
// resident memory a 50 MB document adds. Ours is the program's editor with
// the carried scheme; the yardstick is a bare QsciScintilla holding the same
// text, with QScintilla's own lexer for the language where it has one (for
// the opening, the least the widget needs to hold the text: no lexer and no
// undo copy). Run by hand; prints the times, the memory and the ratios.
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
#include <QKeyEvent>
#include <QWindow>
#include <cstdio>
#include <fstream>
#include <ctime>
#include <malloc.h>
#include <map>
#include <unistd.h>

#include "bench/BenchCorpus.h"
#include "core/editor/SynEdit.h"
#include "highlight/HighlightScheme.h"
#include "highlight/SynUniLexer.h"

using namespace zkl;
using namespace zkl::bench;
using B = QsciScintillaBase;

namespace {

constexpr qsizetype kBig = qsizetype(50) << 20;
constexpr qsizetype kSmall = qsizetype(50) << 10;

// Shown and painted once: the first paint comes with the window's exposure,
// which the event loop delivers; a repaint before it paints nothing.
void ShowPainted(QsciScintilla* ed)
{
    ed->show();
    for (int i = 0; i < 1000 && !(ed->windowHandle() && ed->windowHandle()->isExposed()); ++i)
        QApplication::processEvents();
}

std::unique_ptr<QsciScintilla> OpenOurs(const QByteArray& bytes, const Language& l)
{
    auto ed = std::make_unique<TSynEdit>();
    ed->resize(900, 700);
    ed->setFolding(QsciScintilla::BoxedTreeFoldStyle);
    ed->LoadFromBytes(bytes);
    AttachHighlighter(ed.get(), SchemeOf(QLatin1String(l.scheme)));
    ShowPainted(ed.get());
    return ed;
}

// The bare widget; `lexer` false: nothing but the text, as the widget holds
// it at the least. The window is ours: the same size and folding margin.
std::unique_ptr<QsciScintilla> OpenBare(const QByteArray& bytes, const Language& l, bool lexer)
{
    auto ed = std::make_unique<QsciScintilla>();
    ed->setUtf8(true);
    ed->resize(900, 700);
    ed->setFolding(QsciScintilla::BoxedTreeFoldStyle);
    ed->SendScintilla(B::SCI_SETUNDOCOLLECTION, 0UL);
    ed->SendScintilla(B::SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()), bytes.constData());
    ed->SendScintilla(B::SCI_SETUNDOCOLLECTION, 1UL);
    if (lexer) {
        if (QsciLexer* lx = Yardstick(QLatin1String(l.yardstick), ed.get())) {
            ed->setLexer(lx);
        } else if (*l.yardstick) {
            ed->SendScintilla(B::SCI_SETLEXERLANGUAGE, 0UL, l.yardstick);
            ed->SendScintilla(B::SCI_SETPROPERTY, "fold", "1");
        }
    }
    ShowPainted(ed.get());
    return ed;
}

// Opening: the best of the runs. Keys and pages: the mean, since a few slow
// keys among many quick ones are what a user feels.
std::map<std::string, double> g_ms;
std::map<std::string, std::pair<double, int>> g_sum;
std::map<std::string, double> g_mib;  // memory of each case

void Record(benchmark::State& state, const std::string& name, qint64 ns)
{
    const double ms = double(ns) / 1e6;
    auto it = g_ms.find(name);
    if (it == g_ms.end() || ms < it->second)
        g_ms[name] = ms;
    g_sum[name].first += ms;
    g_sum[name].second += 1;
    state.SetIterationTime(double(ns) / 1e9);
}

double Mean(const std::string& name)
{
    const auto it = g_sum.find(name);
    return it == g_sum.end() ? -1 : it->second.first / it->second.second;
}

std::string Name(const Language& l, const char* what, bool ours) { return std::string(l.name) + (ours ? " ours " : " bare ") + what; }

// The CPU time of this thread, where all the work of opening happens: the
// machine may be busy with others, which stretches the wall time.
qint64 ThreadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Ours and the bare widget in turn, the order changing each run, so a
// change in the machine's load falls on both alike.
void Open(benchmark::State& state, const Language& l)
{
    const QByteArray& bytes = RealText(l, kBig);
    bool oursFirst = false;
    for (auto _ : state) {
        qint64 both = 0;
        for (bool ours : {oursFirst, !oursFirst}) {
            const qint64 start = ThreadCpuNs();
            auto ed = ours ? OpenOurs(bytes, l) : OpenBare(bytes, l, false);
            const qint64 ns = ThreadCpuNs() - start;
            ed.reset();
            const std::string name = Name(l, "open", ours);
            if (!g_ms.count(name) || double(ns) / 1e6 < g_ms[name])
                g_ms[name] = double(ns) / 1e6;
            both += ns;
        }
        oursFirst = !oursFirst;
        state.SetIterationTime(double(both) / 1e9);
    }
}

void Type(benchmark::State& state, const Language& l, qsizetype size, bool ours)
{
    auto ed = ours ? OpenOurs(RealText(l, size), l) : OpenBare(RealText(l, size), l, true);
    ed->SendScintilla(B::SCI_DOCUMENTEND);
    ed->setFocus();
    // Reaching the end styles everything above it once: that is the jump,
    // not the key.
    ed->SendScintilla(B::SCI_COLOURISE, static_cast<unsigned long>(ed->SendScintilla(B::SCI_GETENDSTYLED)), -1L);
    QApplication::processEvents();
    ed->repaint();
    const std::string name = Name(l, size == kBig ? "type 50 MB" : "type 50 KB", ours);
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(ed.get(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(ed.get(), &release);
        ed->viewport()->repaint();
        Record(state, name, t.nsecsElapsed());
    }
}

// Page Down from the top of a freshly opened document, each page painted:
// what lies below the first screen is styled as it comes into view.
void Scroll(benchmark::State& state, const Language& l, bool ours)
{
    const QByteArray& bytes = RealText(l, kBig);
    constexpr int kPages = 100;
    for (auto _ : state) {
        state.PauseTiming();
        auto ed = ours ? OpenOurs(bytes, l) : OpenBare(bytes, l, true);
        ed->setFocus();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < kPages; ++i) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
            QApplication::sendEvent(ed.get(), &press);
            ed->viewport()->repaint();
        }
        Record(state, Name(l, "page down", ours), t.nsecsElapsed() / kPages);
    }
}

double ResidentMiB()
{
    std::ifstream f("/proc/self/statm");
    long pages = 0, resident = 0;
    f >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// What a 50 MB document adds to the resident size once it is shown, typed
// into and paged through to its end.
void Memory(benchmark::State& state, const Language& l, bool ours)
{
    const QByteArray& bytes = RealText(l, kBig);
    for (auto _ : state) {
        malloc_trim(0);
        const double before = ResidentMiB();
        {
            auto ed = ours ? OpenOurs(bytes, l) : OpenBare(bytes, l, true);
            ed->setFocus();
            for (int i = 0; i < 5; ++i) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
                QApplication::sendEvent(ed.get(), &press);
            }
            ed->SendScintilla(B::SCI_DOCUMENTEND);
            ed->SendScintilla(B::SCI_COLOURISE, 0UL, -1L);
            ed->viewport()->repaint();
            QApplication::processEvents();
            malloc_trim(0);
            g_mib[Name(l, "memory", ours)] = ResidentMiB() - before;
        }
        state.SetIterationTime(1e-3);
    }
}

void Register()
{
    for (const Language& l : Languages()) {
        if (RealText(l, kSmall).isEmpty())
            continue;
        const std::string tag = std::string("/") + l.name;
        benchmark::RegisterBenchmark(("Open50MB" + tag + "/bare+ours").c_str(), [&l](benchmark::State& s) { Open(s, l); })
            ->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
        for (bool ours : {false, true}) {
            const std::string who = ours ? "/ours" : "/bare";
            benchmark::RegisterBenchmark(("Type50KB" + tag + who).c_str(),
                                         [&l, ours](benchmark::State& s) { Type(s, l, kSmall, ours); })
                ->Unit(benchmark::kMicrosecond)->Iterations(50)->UseManualTime();
            benchmark::RegisterBenchmark(("Type50MB" + tag + who).c_str(),
                                         [&l, ours](benchmark::State& s) { Type(s, l, kBig, ours); })
                ->Unit(benchmark::kMicrosecond)->Iterations(50)->UseManualTime();
            benchmark::RegisterBenchmark(("PageDown50MB" + tag + who).c_str(),
                                         [&l, ours](benchmark::State& s) { Scroll(s, l, ours); })
                ->Unit(benchmark::kMicrosecond)->Iterations(1)->UseManualTime();
            benchmark::RegisterBenchmark(("Memory50MB" + tag + who).c_str(),
                                         [&l, ours](benchmark::State& s) { Memory(s, l, ours); })
                ->Iterations(1)->UseManualTime();
        }
    }
}

double Get(const std::map<std::string, double>& m, const std::string& k) { return m.count(k) ? m.at(k) : -1; }

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n%-18s %26s %34s %28s %26s\n", "", "open 50 MB (ms)", "one key at the end (ms)", "page down 50 MB (ms)",
                "memory 50 MB (MiB)");
    std::printf("%-18s %8s %8s %8s %8s %8s %8s %8s %8s %8s %8s %8s %8s\n", "language", "bare", "ours", "ratio", "50KB",
                "50MB", "ratio", "bare", "ours", "ratio", "bare", "ours", "ratio");
    for (const Language& l : Languages()) {
        const double ob = Get(g_ms, Name(l, "open", false)), oo = Get(g_ms, Name(l, "open", true));
        const double ts = Mean(Name(l, "type 50 KB", true)), tb = Mean(Name(l, "type 50 MB", true));
        const double pb = Mean(Name(l, "page down", false)), po = Mean(Name(l, "page down", true));
        const double mb = Get(g_mib, Name(l, "memory", false)), mo = Get(g_mib, Name(l, "memory", true));
        if (oo < 0 && tb < 0 && po < 0 && mo < 0)
            continue;
        std::printf("%-18s %8.1f %8.1f %8.2f %8.3f %8.3f %8.2f %8.3f %8.3f %8.2f %8.1f %8.1f %8.2f\n", l.name, ob, oo,
                    oo / ob, ts, tb, tb / ts, pb, po, po / pb, mb, mo, mo / mb);
    }
    std::printf("(open: best of five runs in thread CPU time, bare and ours in turn, yardstick the bare widget holding the text; one key: mean of the keys, "
                "yardstick ours at 50 KB; page down: mean per page, and memory: yardstick the bare widget with "
                "QScintilla's lexer for the language where it has one)\n");
    return 0;
}
