#pragma once
// "Про&верка кода" (F8): the active document's saved file checked by the
// external checker its extension chooses; the report in the description
// panel, the error line marked and the caret taken there.

namespace zkl {

class TfmZKLMain;

void dxCheckCodeClick(TfmZKLMain* main);

// How long a checker may run before it is stopped (tests shorten it).
void SetCodeCheckTimeout(int milliseconds);

// Connects "dxCheckCode".
void InstallCodeCheck(TfmZKLMain* main);

} // namespace zkl
