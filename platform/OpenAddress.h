#pragma once
// The one way the program opens an outside address (a web page, a mail
// address, a local page or picture) in the system's own program for it:
// the launcher xdg-open, run without a shell, with the address as its one
// argument. An executable local file is never handed over, so nothing is
// started from a link. When the launcher is missing or ends with an error
// (no browser, no mail program), the user is told "Не удалось открыть …".
// The launcher's end is awaited on the event loop; a launcher that keeps
// running (some start the browser in the foreground) is left to run, also
// after the program ends.
#include <QString>

class QUrl;
class QWidget;

namespace zkl {

// False when the address was refused or the launcher could not start (the
// user has been told); true when it runs. A failure it reports later is
// told then.
bool OpenAddress(const QUrl& url, QWidget* parent = nullptr);

// Whether a local file would start a program when opened: a file marked
// executable or an ".exe".
bool IsProgramFile(const QString& path);

// The launcher program (tests set their own); empty restores xdg-open.
void SetAddressLauncher(const QString& program);

} // namespace zkl
