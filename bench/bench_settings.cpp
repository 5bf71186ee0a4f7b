// Loading and saving the options record, and the recent-files rewrite, on a
// temporary settings store.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "core/Settings.h"
#include "platform/Registry.h"

namespace {

// Times saving and loading the options and rewriting a 15-row list. Each benchmark first makes a
// Store, which points ZKL_REGISTRY at a file in its own temporary directory, and does its work
// while that Store lives. Preparing the data stays outside the timed loops.
struct Store {
    Store() { qputenv("ZKL_REGISTRY", dir.filePath(QStringLiteral("registry.db")).toLocal8Bit()); }
    // The body of a destructor runs before its members are destroyed, so this call comes while the
    // directory still exists.
    ~Store() { zkl::TRegistry::CloseThreadConnection(); }
    QTemporaryDir dir;
};

} // namespace

static void BM_SaveAppOptions(benchmark::State& state)
{
    Store store;
    zkl::TAppOptions options;
    QList<zkl::TReplaceAddrsList> addrs = zkl::DefaultReplaceAddrs();
    zkl::TSettingsHost host;
    host.AppOptions = &options;
    host.ReplaceAddrsList = &addrs;
    for (auto _ : state)
        zkl::SaveAppOptions(host);
}
BENCHMARK(BM_SaveAppOptions)->Unit(benchmark::kMillisecond);

static void BM_LoadAppOptions(benchmark::State& state)
{
    Store store;
    zkl::TAppOptions options;
    QList<zkl::TReplaceAddrsList> addrs = zkl::DefaultReplaceAddrs();
    zkl::TSettingsHost host;
    host.AppOptions = &options;
    host.ReplaceAddrsList = &addrs;
    // Saved once, untimed, so that the loop has a written record to load.
    zkl::SaveAppOptions(host);
    for (auto _ : state)
        zkl::LoadAppOptions(host);
}
BENCHMARK(BM_LoadAppOptions)->Unit(benchmark::kMillisecond);

static void BM_RewriteRecentFiles(benchmark::State& state)
{
    Store store;
    QList<QPair<QString, QString>> rows;
    for (int i = 0; i < 15; ++i) {
        QString p = QStringLiteral("/home/user/site/pages/page%1.htm").arg(i);
        rows.append({p, p});
    }
    // Every pass writes the same 15 rows, page0.htm to page14.htm, so passes after the first
    // replace equal content.
    for (auto _ : state)
        zkl::TRegistry::RewriteStringKey(zkl::ZklSubKey(QStringLiteral("RecentFiles")), rows);
}
BENCHMARK(BM_RewriteRecentFiles)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
