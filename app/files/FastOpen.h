#pragma once
// The fast-open dialog: a file name typed or picked, looked up in the folder
// of the active document.
#include "core/DialogBase.h"

class QLineEdit;
class QPushButton;
class QToolButton;

namespace zkl {

class TfmFastOpen : public TfmDialog {
    Q_OBJECT
public:
    explicit TfmFastOpen(QWidget* parent = nullptr);

    QLineEdit* edPath;
    QLineEdit* beFile;
    QToolButton* beFileButton;
    QPushButton* btOpen;

    // The browse button: the Open dialog in the shown folder.
    void beFileButtonClick();
};

} // namespace zkl
