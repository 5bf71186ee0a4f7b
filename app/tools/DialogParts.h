#pragma once
// Small pieces the tool dialogs share.
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace zkl {

class TfmDialog;

QLabel* BoldLabel(const QString& text, QWidget* parent);
// Puts a button into the dialog's bottom row, before or after its close button.
void AddDialogButton(TfmDialog* dialog, QPushButton* button, bool beforeClose);

} // namespace zkl
