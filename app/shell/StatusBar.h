#pragma once
// Status panel 0: the states of Caps Lock, Num Lock and Scroll Lock.
#include <QString>

namespace zkl {

struct TLockStates {
    bool Caps = false;
    bool Num = false;
    bool Scroll = false;
};

// Reads the three lock states. False where the platform has no source for
// them (Wayland, offscreen): the panel then stays empty, never a guess.
bool ReadLockStates(TLockStates& states);

// The panel's text: "CAPS", "NUM" and "SCRL", each dimmed while off.
QString LockStatesText(const TLockStates& states, const QString& dimColour);

} // namespace zkl
