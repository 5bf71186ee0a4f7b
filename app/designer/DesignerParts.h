#pragma once
// What the files of the scheme designer's window share among themselves.
#include <QString>

namespace zkl {

// A menu item's text with its shortcut shown after a tab.
QString DesignerMenuText(const char* text, const char* shortcut = nullptr);

} // namespace zkl
