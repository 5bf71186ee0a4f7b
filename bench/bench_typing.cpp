// One typed character at the end of a document of 50 KB, 5 MB and 50 MB:
// the key press through our editor (highlighter attached, status read as
// the status bar reads it) up to the repaint of the window, against a bare
// QsciScintilla holding the same text. Also the time to open the document
// (bytes to a shown, styled window). Run by hand: prints the times and the
// ratios 50 MB / 50 KB.
#include <benchmark/benchmark.h>

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <cstdio>
#include <filesystem>
#include <map>

#include "core/editor/SynEdit.h"
#include "highlight/HighlightScheme.h"
#include "highlight/SynUniLexer.h"

using namespace zkl;
using B = QsciScintillaBase;

namespace {

std::shared_ptr<THighlightScheme> Scheme()
{
    static std::shared_ptr<THighlightScheme> s = [] {
        const auto root = std::filesystem::path(__FILE__).parent_path().parent_path();
        auto syn = std::make_shared<TSynUniSyn>();
        syn->LoadFromFile(QString::fromStdString((root / "data/schemes/HTML.hlr").string()));
        return std::make_shared<THighlightScheme>(syn);
    }();
    return s;
}

// A web page of about `bytes` UTF-8 bytes, Cyrillic text included.
QByteArray Page(qsizetype bytes)
{
    const QByteArray block = QStringLiteral(
        "<div class=\"item\"><h2>Товар</h2>\n<p>Описание &amp; цена: 100 руб.</p>\n"
        "<script>function f(a) { return a + 1; } // считаем\n</script>\n"
        "<style>.item { color: #333; border: 1px solid #ccc }</style></div>\n").toUtf8();
    QByteArray t;
    t.reserve(bytes + block.size());
    while (t.size() < bytes)
        t += block;
    return t;
}

const QByteArray& PageOf(int kb)
{
    static std::map<int, QByteArray> pages;
    auto it = pages.find(kb);
    if (it == pages.end())
        it = pages.emplace(kb, Page(qsizetype(kb) * 1024)).first;
    return it->second;
}

// The mean of the iterations: the last one alone hides the slow keys.
std::map<std::string, double> g_ms;
std::map<std::string, int> g_n;

void Record(benchmark::State& state, const std::string& name, qint64 ns)
{
    const int n = ++g_n[name];
    g_ms[name] += (double(ns) / 1e6 - g_ms[name]) / n;
    state.SetIterationTime(double(ns) / 1e9);
}

std::unique_ptr<TSynEdit> OpenOurs(const QByteArray& bytes)
{
    auto ed = std::make_unique<TSynEdit>();
    ed->resize(900, 700);
    ed->setFolding(QsciScintilla::BoxedTreeFoldStyle);
    ed->LoadFromBytes(bytes);
    AttachHighlighter(ed.get(), Scheme());
    QObject::connect(ed.get(), &TSynEdit::statusChanged, ed.get(), [e = ed.get()](unsigned) {
        // What the status bar reads on every report.
        benchmark::DoNotOptimize(e->CaretX() + e->CaretY() + e->SelStart() + e->SelLength());
    });
    ed->show();
    ed->repaint();
    return ed;
}

std::unique_ptr<QsciScintilla> OpenBare(const QByteArray& bytes)
{
    auto ed = std::make_unique<QsciScintilla>();
    ed->setUtf8(true);
    ed->resize(900, 700);
    // The least the widget needs to hold the text: no undo copy of it.
    ed->SendScintilla(B::SCI_SETUNDOCOLLECTION, 0UL);
    ed->SendScintilla(B::SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()), bytes.constData());
    ed->SendScintilla(B::SCI_SETUNDOCOLLECTION, 1UL);
    ed->show();
    ed->repaint();
    return ed;
}

void TypeAtEnd(benchmark::State& state, QsciScintilla* ed, const std::string& name)
{
    ed->SendScintilla(B::SCI_DOCUMENTEND);
    ed->setFocus();
    // Reaching the end styles everything above it once; that is the jump,
    // not the key, so it happens before the timing.
    ed->SendScintilla(B::SCI_COLOURISE, static_cast<unsigned long>(ed->SendScintilla(B::SCI_GETENDSTYLED)), -1L);
    QApplication::processEvents();
    ed->repaint();
    const long before = ed->SendScintilla(B::SCI_GETLENGTH);
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(ed, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(ed, &release);
        ed->viewport()->repaint();
        Record(state, name, t.nsecsElapsed());
    }
    if (ed->SendScintilla(B::SCI_GETLENGTH) != before + long(state.iterations()))
        state.SkipWithError("the keys did not reach the text");
}

void BM_Type(benchmark::State& state, int kb, bool ours)
{
    const std::string name = std::string(ours ? "ours" : "bare") + " type " + std::to_string(kb) + " KB";
    if (ours) {
        auto ed = OpenOurs(PageOf(kb));
        TypeAtEnd(state, ed.get(), name);
    } else {
        auto ed = OpenBare(PageOf(kb));
        TypeAtEnd(state, ed.get(), name);
    }
}

void BM_Open(benchmark::State& state, int kb, bool ours)
{
    const std::string name = std::string(ours ? "ours" : "bare") + " open " + std::to_string(kb) + " KB";
    const QByteArray& bytes = PageOf(kb);
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (ours) {
            auto ed = OpenOurs(bytes);
            Record(state, name, t.nsecsElapsed());
        } else {
            auto ed = OpenBare(bytes);
            Record(state, name, t.nsecsElapsed());
        }
    }
}

constexpr int kSizes[] = {50, 5 * 1024, 50 * 1024};

void Register()
{
    for (int kb : kSizes)
        for (bool ours : {false, true}) {
            const std::string tag = std::string(ours ? "Ours/" : "Bare/") + std::to_string(kb) + "KB";
            benchmark::RegisterBenchmark(("Type/" + tag).c_str(), [kb, ours](benchmark::State& s) { BM_Type(s, kb, ours); })
                ->Unit(benchmark::kMicrosecond)->Iterations(30)->UseManualTime();
            benchmark::RegisterBenchmark(("Open/" + tag).c_str(), [kb, ours](benchmark::State& s) { BM_Open(s, kb, ours); })
                ->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();
        }
}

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
    std::printf("\n");
    for (const char* who : {"bare", "ours"}) {
        const std::string small = std::string(who) + " type 50 KB";
        const std::string big = std::string(who) + " type 51200 KB";
        if (g_ms.count(small) && g_ms.count(big))
            std::printf("%s: one key at the end, 50 KB %.3f ms, 50 MB %.3f ms, ratio %.2f\n", who, g_ms[small],
                        g_ms[big], g_ms[big] / g_ms[small]);
    }
    const std::string ob = "bare open 51200 KB", oo = "ours open 51200 KB";
    if (g_ms.count(ob) && g_ms.count(oo))
        std::printf("open 50 MB: bare widget %.1f ms, ours %.1f ms, ratio %.2f\n", g_ms[ob], g_ms[oo], g_ms[oo] / g_ms[ob]);
    return 0;
}
