#pragma once
// Which Latin key a key event stands for, whatever the keyboard layout and
// the Shift state: the editor's hot keys (Alt+D, Alt+",", Ctrl+Alt+Shift+digit)
// are meant by key position, as the design's virtual keys are.
#include <Qt>

class QKeyEvent;

namespace zkl {

// Qt::Key_A..Key_Z, Key_0..Key_9, Key_Comma or Key_Period for the key that
// was pressed; the event's own key() otherwise.
int LatinKeyOf(const QKeyEvent* event);
// The same from the parts of an event, for callers without one.
int LatinKeyOf(int qtKey, quint32 nativeScanCode);

} // namespace zkl
