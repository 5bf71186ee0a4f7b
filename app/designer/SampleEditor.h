#pragma once
// The scheme designer's sample editor: its font, gutter, tabs and options,
// and its keys (context help on Ctrl+F1, completion from its own words on
// Ctrl+J), set on an editor of the editor kit.
#include <functional>

namespace zkl {

class TSynEdit;

// `contextHelp` runs for Ctrl+F1; `dpiY` sizes the 13-pixel font.
void SetUpSampleEditor(TSynEdit* editor, int dpiY, std::function<void()> contextHelp);

} // namespace zkl
