#pragma once
// Go to a line and column, or to an absolute position: the dialog and the
// arithmetic behind it.
#include <QString>

#include "core/DialogBase.h"

class QComboBox;
class QRadioButton;
class QSpinBox;

namespace zkl {

// Appends a text as the history's last line unless it is empty or already
// there (case ignored); every line of the result ends with CR LF.
QString AddUniqueLine(const QString& text, const QString& history);

// A line or column field's number; false for anything but a whole number
// and for -1.
bool ParseGoToNumber(const QString& text, int& value);

// The character index of an absolute position that counts every earlier
// line as its length plus two, whatever the document's line breaks are.
// A position inside a line break gives that line's end, one past the text
// the text's end.
int AbsolutePositionToIndex(const QString& text, int position);

// "Перейти на строку".
class TfmGoTo : public TfmDialog {
    Q_OBJECT
public:
    explicit TfmGoTo(QWidget* parent = nullptr);
    QRadioButton* rbOtn = nullptr;
    QRadioButton* rbAbs = nullptr;
    QComboBox* peLine = nullptr;
    QComboBox* peCol = nullptr;
    QSpinBox* seAbsPos = nullptr;
    QPushButton* btOK = nullptr;

    void SetPickList(QComboBox* box, const QString& text, const QString& history);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace zkl
