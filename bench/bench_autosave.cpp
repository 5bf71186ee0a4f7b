// Autosave with a 50 MB modified document: what one tick costs the UI
// thread (reading the changed document's bytes, the plan, the workset), and
// how long until its copy is complete on disk (encoding and writing happen
// on the worker thread). A tick over the unchanged document reads nothing.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "core/editor/SynEdit.h"
#include "app/files/Autosave.h"
#include "app/document/DocumentWindow.h"
#include "app/mainwindow/MainWindow.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"

namespace {

struct BigDocument {
    BigDocument()
    {
        qputenv("ZKL_REGISTRY", dir.filePath(QStringLiteral("registry.db")).toLocal8Bit());
        qputenv("ZKL_PROGRAM_DIR", dir.filePath(QStringLiteral("program")).toLocal8Bit());
        zkl::SetMessageHook([](zkl::MsgKind, const QString&, zkl::MsgButtons) { return zkl::MsgAnswer::Ok; });
        path = dir.filePath(QStringLiteral("big.html"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        const QByteArray line = "<tr><td class=\"cell\">строка таблицы с текстом</td><td>12345</td></tr>\n";
        QByteArray chunk;
        while (chunk.size() < (1 << 20))
            chunk += line;
        for (int i = 0; i < 50; ++i)
            f.write(chunk);
        f.close();
        main = std::make_unique<zkl::TfmZKLMain>();
        main->FormCreate();
        main->FormShow();
        main->CreateDocWindow(false, path, 0, true);
        window = main->FindDocWindow(path);
        autoSave = zkl::AutoSaveOf(main.get());
        autoSave->Stop();
    }
    ~BigDocument()
    {
        window->seEditor->SetModified(false);
        main.reset();
        zkl::SetMessageHook({});
    }
    void TypeOneKey()
    {
        window->seEditor->SetSelStart(window->seEditor->TextLength() / 2);
        window->seEditor->SetSelText(QStringLiteral("x"));
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<zkl::TfmZKLMain> main;
    zkl::TfmEditor* window = nullptr;
    zkl::TAutoSave* autoSave = nullptr;
};

BigDocument& Doc()
{
    static BigDocument doc;
    return doc;
}

// The UI thread's part of a tick after one key typed in the middle.
void BM_AutosaveTickUiThread50MB(benchmark::State& state)
{
    BigDocument& d = Doc();
    for (auto _ : state) {
        state.PauseTiming();
        d.autoSave->WaitIdle();
        d.TypeOneKey();
        state.ResumeTiming();
        d.autoSave->tmAutoSaveTimer();
    }
    d.autoSave->WaitIdle();
}
BENCHMARK(BM_AutosaveTickUiThread50MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// From the tick until the copy is complete on disk and the key records it.
void BM_AutosaveTickUntilCopyComplete50MB(benchmark::State& state)
{
    BigDocument& d = Doc();
    for (auto _ : state) {
        state.PauseTiming();
        d.autoSave->WaitIdle();
        d.TypeOneKey();
        state.ResumeTiming();
        d.autoSave->tmAutoSaveTimer();
        d.autoSave->WaitIdle();
    }
}
BENCHMARK(BM_AutosaveTickUntilCopyComplete50MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// Of the UI thread's part, the copy of the editor's bytes alone: a 50 MB
// copy into fresh memory (its page faults are most of it on some machines).
void BM_EditorBytesAfterOneKey50MB(benchmark::State& state)
{
    BigDocument& d = Doc();
    d.autoSave->WaitIdle();
    for (auto _ : state) {
        state.PauseTiming();
        d.TypeOneKey();
        state.ResumeTiming();
        benchmark::DoNotOptimize(d.window->seEditor->Utf8Bytes());
    }
}
BENCHMARK(BM_EditorBytesAfterOneKey50MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// A tick when nothing changed since the last copy: nothing is read.
void BM_AutosaveTickUnchanged50MB(benchmark::State& state)
{
    BigDocument& d = Doc();
    d.TypeOneKey();
    d.autoSave->tmAutoSaveTimer();
    d.autoSave->WaitIdle();
    for (auto _ : state) {
        d.autoSave->tmAutoSaveTimer();
        d.autoSave->WaitIdle();
    }
}
BENCHMARK(BM_AutosaveTickUnchanged50MB)->Unit(benchmark::kMillisecond)->UseRealTime();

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
