#pragma once
// The interface speaks Russian whatever the system's locale: what Qt itself
// shows (the sizes, dates and file types of its file dialogs, dates in the
// designer) follows the Russian locale, while the C library's locale and the
// environment handed to other programs stay the user's. Numbers the program
// reads from and writes to its files never go through a locale.
namespace zkl {

// Call once, before the application object is made: Qt reads the system
// locale from the environment once, at its first use.
void UseRussianInterfaceLocale();

} // namespace zkl
