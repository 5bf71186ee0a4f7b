#pragma once
// The parameter hint window: the parameter list of the call around the caret
// in a small info-coloured box under the caret, the current parameter in
// bold. Like the completion pop-up it never takes the focus.
#include <QFrame>
#include <QTextLayout>

#include "assist/ParamHints.h"

namespace zkl {

class TParamHintPopup : public QFrame {
    Q_OBJECT
public:
    explicit TParamHintPopup(QWidget* parent = nullptr);

    // Takes the text and its bold range; the height follows the wrapped text.
    void SetHint(const THintDisplay& hint);
    const THintDisplay& Hint() const { return hint_; }
    // Places the box under the caret line (above it near the screen's bottom).
    void ShowAt(const QPoint& below, int lineHeight);
    // The font a character of the text is drawn with.
    QFont FontAt(int index) const;
    // Lines the text takes at the fixed width.
    int LineCount() const { return layout_.lineCount(); }

    static constexpr int kWidth = 262;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Relayout();
    THintDisplay hint_;
    QTextLayout layout_;
};

} // namespace zkl
