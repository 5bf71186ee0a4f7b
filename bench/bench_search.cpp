// F3 and replace-all in the real main window on pages of 5 and 50 MB (and
// 100,000 hits in a small file), each beside sed doing the same work on the
// same bytes. F3 is timed per press, near the caret (the next hit a few
// lines down) and far (the only hit at the end); replace-all from its
// command to its end, then its undo and its redo; a replace in the last line alone. Run by hand; under Xvfb with
// QT_QPA_PLATFORM=xcb it also counts what waits for the X server. The
// allocator runs as in the program (big blocks on 2 MB pages);
// GLIBC_TUNABLES=glibc.malloc.hugetlb=0 times it on 4 KB pages.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <memory>
#include <sys/resource.h>

#include "bench/BenchCorpus.h"
#include "app/document/DocumentWindow.h"
#include "app/mainwindow/MainWindow.h"
#include "app/mainwindow/ToolHooks.h"
#include "core/editor/SynEdit.h"
#include "platform/MemoryTrim.h"
#include "platform/MessageBox.h"
#include "tools/EditorSearch.h"

namespace {

using B = QsciScintillaBase;

// 100,000 short hits in some 0.7 MB.
QByteArray ManyHits()
{
    QByteArray page;
    for (int i = 0; i < 10000; ++i)
        page += "a1 a2 a3 a4 a5 a6 a7 a8 a9 a0 ;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;\n";
    return page;
}

struct Program {
    Program()
    {
        QDir().mkpath(dir.filePath(QStringLiteral("program")));
        qputenv("ZKL_REGISTRY", dir.filePath(QStringLiteral("registry.db")).toLocal8Bit());
        qputenv("ZKL_PROGRAM_DIR", dir.filePath(QStringLiteral("program")).toLocal8Bit());
        zkl::SetMessageHook([](zkl::MsgKind, const QString&, zkl::MsgButtons) { return zkl::MsgAnswer::Ok; });
        zkl::SetConfirmReplaceHook([](const QString&) { return zkl::TReplaceAction::ReplaceAll; });
        main = std::make_unique<zkl::TfmZKLMain>();
        main->FormCreate();
        main->FormShow();
        main->show();
        hooks = zkl::ToolHooksOf(main.get());
    }
    // The editor of a document holding `bytes`, opened from its file (made once).
    zkl::TSynEdit* Open(const QString& name, const QByteArray& bytes)
    {
        if (docs.count(name))
            return docs[name];
        const QString file = dir.filePath(name);
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        f.close();
        main->CreateDocWindow(false, file, 0, true);
        return docs[name] = main->ActiveDocWindow()->seEditor;
    }
    QString File(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
    std::unique_ptr<zkl::TfmZKLMain> main;
    zkl::TToolHooks* hooks = nullptr;
    std::map<QString, zkl::TSynEdit*> docs;
};

std::unique_ptr<Program> g_program;

Program& App()
{
    if (!g_program)
        g_program = std::make_unique<Program>();
    return *g_program;
}

// The work the last step started (colouring what it scrolled to, the code
// explorer) done before the next is timed: a long run's progress window
// lets the window's events run, and they would be counted in.
void Settle()
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

double Seconds(const std::function<void()>& work)
{
    Settle();
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e9;
}

// sed over the file, its output thrown away.
double Sed(const QString& script, const QString& file)
{
    return Seconds([&] {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(QStringLiteral("sed"), {QStringLiteral("-n"), script, file});
        p.waitForFinished(-1);
    });
}

void Report(benchmark::State& state, const QString& what, double s, double sed)
{
    state.counters["s"] = s;
    state.counters["sed_s"] = sed;
    std::printf("%-46s %9.4f s   sed %8.4f s\n", qPrintable(what), s, sed);
}

struct Size {
    const char* name;
    int mb;
};
const Size kSizes[] = {{"page5.html", 5}, {"page50.html", 50}};

zkl::TSynEdit* Page(Program& p, const Size& size)
{
    return p.Open(QString::fromLatin1(size.name), zkl::bench::ShopPage(qsizetype(size.mb) << 20, "<p>последнее слово</p>\n"));
}

void Find(zkl::TSynEdit* e, Program& p, const QString& text, bool fromStart)
{
    zkl::TSearchSettings& s = p.hooks->Settings;
    s = zkl::TSearchSettings();
    s.SearchText = text;
    s.ContinueSearch = !fromStart;
    p.main->Command(QStringLiteral("dxFindNext"))->trigger();
}

// F3 with the next hit a few lines down, from the middle of the page: the
// mean of 200 presses.
void BM_FindNextNear(benchmark::State& state)
{
    Program& p = App();
    const Size& size = kSizes[state.range(0)];
    zkl::TSynEdit* e = Page(p, size);
    double s = 0;
    for (auto _ : state) {
        e->SetSelStart(e->TextLength() / 2);
        s = Seconds([&] {
                for (int i = 0; i < 200; ++i)
                    Find(e, p, QStringLiteral("Купить"), false);
            })
          / 200;
    }
    // sed stopping at the first hit past the middle line.
    const int middle = int(e->SendScintilla(B::SCI_GETLINECOUNT)) / 2;
    const double sed = Sed(QStringLiteral("%1,${/Купить/{=;q}}").arg(middle), p.File(QString::fromLatin1(size.name)));
    Report(state, QStringLiteral("F3, next hit near, %1 MB, per press").arg(size.mb), s, sed);
}
BENCHMARK(BM_FindNextNear)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// F3 from the start to the only hit, at the end.
void BM_FindNextFar(benchmark::State& state)
{
    Program& p = App();
    const Size& size = kSizes[state.range(0)];
    zkl::TSynEdit* e = Page(p, size);
    double s = 0;
    for (auto _ : state) {
        e->SetSelStart(0);
        s = Seconds([&] { Find(e, p, QStringLiteral("последнее слово"), true); });
    }
    const double sed = Sed(QStringLiteral("/последнее слово/{=;q}"), p.File(QString::fromLatin1(size.name)));
    Report(state, QStringLiteral("F3, only hit at the end, %1 MB").arg(size.mb), s, sed);
}
BENCHMARK(BM_FindNextFar)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

void ReplaceAll(benchmark::State& state, zkl::TSynEdit* e, Program& p, const QString& file, const QString& label,
                const QString& search, const QString& with, bool regExp = false)
{
    zkl::TSearchSettings& s = p.hooks->Settings;
    double t = 0, draw = 0, undo = 0, redo = 0, faults = 0;
    int hits = 0;
    for (auto _ : state) {
        s = zkl::TSearchSettings();
        s.SearchText = search;
        s.ReplaceText = with;
        s.MatchCase = true;
        s.RegExpSearch = regExp;
        e->SetSelStart(0);
        // The window thread's page faults: fresh memory is most of the cost.
        rusage before{}, after{};
        getrusage(RUSAGE_THREAD, &before);
        t = Seconds([&] { hits = zkl::RunSearch(e, s, true, false, p.main.get()); });
        getrusage(RUSAGE_THREAD, &after);
        faults = double(after.ru_minflt - before.ru_minflt);
        // The first drawing after it, at once: what the view shows (the
        // caret after the last replacement) is coloured from the first one.
        QElapsedTimer clock;
        clock.start();
        e->viewport()->repaint();
        draw = clock.nsecsElapsed() / 1e9;
        // Each with the caret's place as the status bar reads it next, which
        // may rebuild what the step let go (see DropCharIndex).
        undo = Seconds([&] {
            e->undo();
            e->ReportStatus();
        });
        redo = Seconds([&] {
            e->redo();
            e->ReportStatus();
        });
        e->undo(); // the page as it was for the next row
    }
    const double sed = Sed(QStringLiteral("s/%1/%2/gp").arg(search, with), file);
    Report(state, QStringLiteral("%1, %2 hits").arg(label).arg(hits), t, sed);
    state.counters["draw_s"] = draw;
    state.counters["undo_s"] = undo;
    state.counters["redo_s"] = redo;
    state.counters["faults"] = faults;
    std::printf("%-46s %9.4f s   sed %8.4f s\n", "  the first drawing after it", draw, sed);
    std::printf("%-46s %9.4f s   sed %8.4f s\n", "  its undo", undo, sed);
    std::printf("%-46s %9.4f s   sed %8.4f s\n", "  its redo", redo, sed);
}

void BM_ReplaceAll(benchmark::State& state)
{
    Program& p = App();
    const Size& size = kSizes[state.range(0)];
    zkl::TSynEdit* e = Page(p, size);
    ReplaceAll(state, e, p, p.File(QString::fromLatin1(size.name)), QStringLiteral("replace-all, %1 MB").arg(size.mb),
               QStringLiteral("id"), QStringLiteral("key"));
}
BENCHMARK(BM_ReplaceAll)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// A hit every few lines: one for each item of the page.
void BM_ReplaceAllItems(benchmark::State& state)
{
    Program& p = App();
    const Size& size = kSizes[state.range(0)];
    zkl::TSynEdit* e = Page(p, size);
    ReplaceAll(state, e, p, p.File(QString::fromLatin1(size.name)),
               QStringLiteral("replace-all class=\"item\", %1 MB").arg(size.mb), QStringLiteral("class=\"item\""),
               QStringLiteral("c=\"i\""));
}
BENCHMARK(BM_ReplaceAllItems)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// Hits replaced by a line break (a regular expression): every line of the
// scripts split in three, so the line count grows by half.
void BM_ReplaceAllByLineBreaks(benchmark::State& state)
{
    Program& p = App();
    const Size& size = kSizes[state.range(0)];
    zkl::TSynEdit* e = Page(p, size);
    ReplaceAll(state, e, p, p.File(QString::fromLatin1(size.name)),
               QStringLiteral("replace-all \"; \" by a line break, %1 MB").arg(size.mb), QStringLiteral("; "),
               QStringLiteral("\\n"), true);
}
BENCHMARK(BM_ReplaceAllByLineBreaks)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// Few hits far apart: one item in a thousand says "УСЛУГИ" (220 hits in 50 MB).
void BM_ReplaceAllSparse(benchmark::State& state)
{
    Program& p = App();
    QByteArray page = zkl::bench::ShopPage(qsizetype(50) << 20);
    const QByteArray word = QStringLiteral("услуги").toUtf8(), upper = QStringLiteral("УСЛУГИ").toUtf8();
    int n = 0;
    for (qsizetype at = page.indexOf(word); at >= 0; at = page.indexOf(word, at + word.size()))
        if (++n % 1000 == 0)
            page.replace(at, word.size(), upper);
    zkl::TSynEdit* e = p.Open(QStringLiteral("sparse50.html"), page);
    ReplaceAll(state, e, p, p.File(QStringLiteral("sparse50.html")), QStringLiteral("replace-all, few hits, 50 MB"),
               QStringLiteral("УСЛУГИ"), QStringLiteral("Услуги"));
}
BENCHMARK(BM_ReplaceAllSparse)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ReplaceAllManyHits(benchmark::State& state)
{
    Program& p = App();
    zkl::TSynEdit* e = p.Open(QStringLiteral("many.txt"), ManyHits());
    ReplaceAll(state, e, p, p.File(QStringLiteral("many.txt")), QStringLiteral("replace-all, 0.7 MB"),
               QStringLiteral("a"), QStringLiteral("xy"));
}
BENCHMARK(BM_ReplaceAllManyHits)->Iterations(1)->Unit(benchmark::kMillisecond);

// Replace in a one-line selection at the end of the page (the line of the
// only hit), answered "all" at the first question and "replace" at each,
// and from the caret on that line over the whole text: each costs about
// the line, not the page. The mean of 20 runs, each undone untimed.
void BM_ReplaceInLastLine(benchmark::State& state)
{
    Program& p = App();
    const Size& size = kSizes[state.range(0)];
    zkl::TSynEdit* e = Page(p, size);
    const int line = int(e->LineCount()) - 2; // "<p>последнее слово</p>"
    const struct {
        const char* what;
        bool inSelection;
        zkl::TReplaceAction answer;
    } kinds[] = {{"selection, all", true, zkl::TReplaceAction::ReplaceAll},
                 {"selection, asked", true, zkl::TReplaceAction::Replace},
                 {"from the caret, all", false, zkl::TReplaceAction::ReplaceAll}};
    for (auto _ : state) {
        for (const auto& k : kinds) {
            zkl::SetConfirmReplaceHook([&k](const QString&) { return k.answer; });
            double total = 0;
            int hits = 0;
            Settle();
            for (int i = 0; i < 20; ++i) {
                zkl::TSearchSettings& s = p.hooks->Settings;
                s = zkl::TSearchSettings();
                s.SearchText = QStringLiteral("слово");
                s.ReplaceText = QStringLiteral("слово!");
                s.InSelection = k.inSelection;
                s.ContinueSearch = !k.inSelection;
                const int start = e->IndexOfLineStart(line);
                e->Select(start, e->IndexOfLineStart(line + 1) - start);
                if (!k.inSelection)
                    e->SetSelStart(start);
                QElapsedTimer t;
                t.start();
                hits = zkl::RunSearch(e, s, true, false, p.main.get());
                total += t.nsecsElapsed() / 1e9;
                e->undo();
            }
            const double sed = Sed(QStringLiteral("%1s/слово/слово!/p").arg(line), p.File(QString::fromLatin1(size.name)));
            Report(state, QStringLiteral("replace, last line, %1 MB, %2, %3 hit").arg(size.mb).arg(QString::fromLatin1(k.what)).arg(hits),
                   total / 20, sed);
        }
    }
    zkl::SetConfirmReplaceHook([](const QString&) { return zkl::TReplaceAction::ReplaceAll; });
}
BENCHMARK(BM_ReplaceInLastLine)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    zkl::AskHugePagesForBigBlocks(argv); // as the program does
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    zkl::MapBigBlocksApart(); // as the program does: each run's copies are fresh pages
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    zkl::SetConfirmReplaceHook({});
    if (g_program)
        for (auto& [name, e] : g_program->docs)
            e->SetModified(false);
    g_program.reset();
    return 0;
}
