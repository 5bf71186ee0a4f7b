#pragma once
// The description panel ("Подсказка"): section, name, text and the count of
// matching kinds.
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QToolButton;

namespace zkl {

class TDescriptionPanel : public QWidget {
    Q_OBJECT
public:
    explicit TDescriptionPanel(QWidget* parent = nullptr);
    ~TDescriptionPanel() override;

    QLabel* lbSection;
    QLabel* lbName;
    QPlainTextEdit* meHintDesc;
    QToolButton* btHits;

    void Clear();
};

// Empties the panel of the main window (the one created last), if any.
void ClearDescription();

// The text shown before anything was described.
QString DescriptionPanelHint();

} // namespace zkl
