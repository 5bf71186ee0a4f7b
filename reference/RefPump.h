#pragma once
// Event pumping for the long loops of the reference readers (a lookup, a
// value listing, a tree fill). They run on the main thread and let pending
// window events through while they work, so the window stays responsive.
// An event pass per row made a search take seconds; passes are therefore
// spaced by time, which keeps the window just as responsive.
#include <functional>

namespace zkl {

// Lets pending events run when the last pass is older than the interval.
void PumpRefEvents();
// Whether the next PumpRefEvents will run a pass (a progress bar is worth
// moving only then: it repaints at once whenever it moves).
bool RefPumpDue();

namespace reftest {
// Milliseconds between two passes (default 20; 0 runs a pass every call).
void SetRefPumpInterval(int ms);
// Called at every pass, before the events run (tests start a second request
// here, as a user event would). Empty by default.
void SetRefPumpHook(std::function<void()> hook);
// Passes made since the start of the process.
int RefPumpCount();
} // namespace reftest

} // namespace zkl
