/*
 * Maps a global pointer position to an image pixel and its colour, and runs the idle/picking state
 * that drives the host's callbacks. Picking starts only once Begin has returned true. From then on
 * pointer moves pass samples to ShowSample, and the left button or Escape goes through
 * StopColorPick, which calls End before Finished.
 */
#include "tools/ScreenColorPick.h"

#include <cmath>

namespace zkl {

std::optional<QPoint> PixelOfPointer(const QPoint& global, const QRect& geometry, qreal pixelRatio,
                                     const QSize& imageSize)
{
    if (!geometry.contains(global) || pixelRatio <= 0)
        return std::nullopt;
    const QPoint local = global - geometry.topLeft();
    // Floor keeps a fractional product in the pixel it falls in: local x 3 at ratio 1.5 gives 4.5,
    // so pixel 4.
    const QPoint px(int(std::floor(local.x() * pixelRatio)), int(std::floor(local.y() * pixelRatio)));
    if (px.x() < 0 || px.y() < 0 || px.x() >= imageSize.width() || px.y() >= imageSize.height())
        return std::nullopt;
    return px;
}

std::optional<TColor> TScreenSnapshot::Sample(const QPoint& global) const
{
    for (const TScreenShot& s : shots_) {
        if (const auto px = PixelOfPointer(global, s.Geometry, s.PixelRatio, s.Image.size()))
            return QColorToColor(s.Image.pixelColor(*px));
    }
    return std::nullopt;
}

void TColorPickState::StartColorPick()
{
    if (picking_)
        return;
    if (!host_.Begin || !host_.Begin())
        return;
    picking_ = true;
}

void TColorPickState::StopColorPick()
{
    // The flag drops before the callbacks run, so ColorPicking() already answers false inside
    // them.
    picking_ = false;
    // End is safe with nothing held, so a second stop leaves nothing behind.
    if (host_.End)
        host_.End();
    if (host_.Finished)
        host_.Finished();
}

void TColorPickState::PointerMoved(const std::optional<TColor>& sample)
{
    if (picking_ && sample && host_.ShowSample)
        host_.ShowSample(*sample);
}

void TColorPickState::ButtonReleased(Qt::MouseButton button)
{
    if (picking_ && button == Qt::LeftButton)
        StopColorPick();
}

void TColorPickState::ReleaseAtShutDown()
{
    picking_ = false;
    if (host_.End)
        host_.End();
}

void TColorPickState::EscapePressed()
{
    if (picking_)
        StopColorPick();
}

} // namespace zkl
