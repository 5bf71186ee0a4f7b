#pragma once
// Qt's own file dialog asks its icon provider for each file it lists, and
// the default provider reads a file's first bytes to tell its type: in
// /proc that read blocks for ever (/proc/kmsg), and the dialog hangs when it
// closes. Our dialogs tell types by name and kind only.
class QFileDialog;

namespace zkl {

void KeepFileDialogFromReadingFiles(QFileDialog& dialog);

} // namespace zkl
