/*
 * Spaces event passes by elapsed time: callers pump as often as they like, and a pass runs only
 * once the shared timer has reached the interval.
 */
#include "reference/RefPump.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace zkl {

namespace {
int g_intervalMs = 20;
int g_passes = 0;
std::function<void()> g_hook;

QElapsedTimer& SinceLastPass()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer;
}
} // namespace

bool RefPumpDue()
{
    return g_intervalMs <= 0 || SinceLastPass().elapsed() >= g_intervalMs;
}

void PumpRefEvents()
{
    QElapsedTimer& since = SinceLastPass();
    if (g_intervalMs > 0 && since.elapsed() < g_intervalMs)
        return;
    // Restarted before the events run, so with a positive interval a nested pump normally returns
    // at once instead of recursing.
    since.restart();
    ++g_passes;
    if (g_hook)
        g_hook();
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

namespace reftest {
void SetRefPumpInterval(int ms) { g_intervalMs = ms; }
void SetRefPumpHook(std::function<void()> hook) { g_hook = std::move(hook); }
int RefPumpCount() { return g_passes; }
} // namespace reftest

} // namespace zkl
