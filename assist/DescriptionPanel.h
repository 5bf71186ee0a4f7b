#pragma once
// The description panel of the main window ("Подсказка"): the panel of
// assist/DescriptionHint.h under the name the main window knows it by.
#include "assist/DescriptionHint.h"

namespace zkl {

class TDescriptionPanel : public TDescriptionHint {
    Q_OBJECT
public:
    explicit TDescriptionPanel(QWidget* parent = nullptr);
    ~TDescriptionPanel() override;
};

// Empties the panel of the main window (the one created last), if any; its
// list of matches stays.
void ClearDescription();

// The text shown before anything was described.
QString DescriptionPanelHint();

} // namespace zkl
