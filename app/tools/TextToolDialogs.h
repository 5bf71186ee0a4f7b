#pragma once
// The dialogs of the text tools: case change, comment, recode. Each only
// offers a choice; the caller carries it out.
#include "core/DialogBase.h"

#include <QList>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace zkl {

// Shared frame: a bold title, radio buttons that press the OK button on a
// double click, OK before the base's close button, which cancels.
class TfmChoiceDialog : public TfmDialog {
    Q_OBJECT
public:
    explicit TfmChoiceDialog(QWidget* parent, const QString& caption, const QString& title,
                             const QString& okCaption, const QString& closeCaption);
    QLabel* lbTitle = nullptr;
    QPushButton* btOk = nullptr;
    QList<QRadioButton*> Choices;
    // The index of the checked choice, -1 for none.
    int CheckedIndex() const;

protected:
    QRadioButton* AddChoice(const QString& name, const QString& caption, QWidget* parent);
    virtual void OkClick() { accept(); }
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class TfmChangeCase : public TfmChoiceDialog {
    Q_OBJECT
public:
    explicit TfmChangeCase(QWidget* parent = nullptr);
    // Selects the radio button of that name, when there is one.
    void SelectChoice(const QString& name);
    // The name of the choice confirmed with "&Изменить" (empty until then).
    QString ConfirmedChoice;

protected:
    void OkClick() override; // brChangeClick
};

class TfmComment : public TfmChoiceDialog {
    Q_OBJECT
public:
    TfmComment(QWidget* parent, bool uncomment, int style);
    const bool Uncomment;
    int Style() const; // 1..5
};

class TfmRecode : public TfmChoiceDialog {
    Q_OBJECT
public:
    explicit TfmRecode(QWidget* parent = nullptr);
    QComboBox* peCPageFrom = nullptr;
    QComboBox* peCPageTo = nullptr;
};

} // namespace zkl
