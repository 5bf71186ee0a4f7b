/*
 * Shows a parameter hint as wrapped text in a frameless tooltip window of fixed width. SetHint
 * stores the hint and rebuilds the text layout, which decides the height. ShowAt places the window
 * by that size, so SetHint has to come first. Painting only draws the stored layout.
 */
#include "assist/ParamHintPopup.h"

#include <QPainter>
#include <cmath>
#include <QTextOption>

#include "assist/CompletionPopup.h"

namespace zkl {

namespace {
constexpr int kPadding = 2; // between the frame and the text
}

TParamHintPopup::TParamHintPopup(QWidget* parent)
    : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("ParamHintPopup"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    // The info colours of tooltips stand for the design's info background.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::ToolTipText));
    setPalette(pal);
    setAutoFillBackground(true);
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);
    QTextOption opt;
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout_.setTextOption(opt);
}

void TParamHintPopup::SetHint(const THintDisplay& hint)
{
    hint_ = hint;
    Relayout();
    // A hint of the same height leaves the size unchanged, so the repaint is asked for explicitly.
    update();
}

void TParamHintPopup::Relayout()
{
    layout_.setText(hint_.Text);
    layout_.setFont(font());
    QList<QTextLayout::FormatRange> formats;
    // An empty range means there is no current parameter; the text then stays regular throughout.
    if (hint_.BoldEnd > hint_.BoldStart) {
        QTextLayout::FormatRange bold;
        bold.start = hint_.BoldStart;
        bold.length = hint_.BoldEnd - hint_.BoldStart;
        bold.format.setFontWeight(QFont::Bold);
        formats << bold;
    }
    layout_.setFormats(formats);
    // Frame and padding come off both sides: a 1-pixel frame leaves 262 - 2 * (1 + 2) = 256.
    const int inner = kWidth - 2 * (frameWidth() + kPadding);
    qreal y = 0;
    layout_.beginLayout();
    for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
        line.setLineWidth(inner);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout_.endLayout();
    // Rounding up keeps the last line whole, and an empty hint still gets the height of one line.
    const int textHeight = qMax(int(std::ceil(y)), QFontMetrics(font()).height());
    resize(kWidth, textHeight + 2 * (frameWidth() + kPadding));
}

QFont TParamHintPopup::FontAt(int index) const
{
    QFont f = font();
    // The bold format carries only a weight; resolve fills in family and size from the widget's
    // font.
    for (const QTextLayout::FormatRange& r : layout_.formats())
        if (index >= r.start && index < r.start + r.length)
            f = r.format.font().resolve(f);
    return f;
}

void TParamHintPopup::ShowAt(const QPoint& below, int lineHeight)
{
    move(PlacePopup(below, lineHeight, size()));
    show();
    raise();
}

void TParamHintPopup::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    const int inset = frameWidth() + kPadding;
    layout_.draw(&p, QPointF(inset, inset));
}

} // namespace zkl
