#pragma once
// Sampling a colour from the screen: the picking state and the reading of
// the pixel under the pointer from one snapshot of every screen.
//
// The snapshot holds other programs' windows: it stays in memory, is never
// written anywhere, and is dropped when the picking stops.
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <functional>
#include <optional>

#include "platform/Colors.h"

namespace zkl {

struct TScreenShot {
    QRect Geometry;       // the screen in global (device-independent) pixels
    qreal PixelRatio = 1; // image pixels per global pixel
    QImage Image;
};

// The image pixel under a global point of the screen, none outside it.
std::optional<QPoint> PixelOfPointer(const QPoint& global, const QRect& geometry, qreal pixelRatio,
                                     const QSize& imageSize);

class TScreenSnapshot {
public:
    TScreenSnapshot() = default;
    explicit TScreenSnapshot(QList<TScreenShot> shots) : shots_(std::move(shots)) {}
    bool IsEmpty() const { return shots_.isEmpty(); }
    const QList<TScreenShot>& Shots() const { return shots_; }
    // The colour under a global point; none between or beyond the screens.
    std::optional<TColor> Sample(const QPoint& global) const;

private:
    QList<TScreenShot> shots_;
};

// What the picking acts on: the grab of the screen and the mouse, and the
// chooser that shows the samples.
struct TColorPickHost {
    // Takes the snapshot and the mouse; false when the system refuses.
    std::function<bool()> Begin;
    // Gives the mouse back and drops the snapshot; safe when nothing is held.
    std::function<void()> End;
    // A sample under the moving pointer (the big swatch only).
    std::function<void(TColor)> ShowSample;
    // The picking ended (or a stop came while idle): the chooser raises its
    // button and makes the swatch's colour current.
    std::function<void()> Finished;
};

// StartColorPick / StopColorPick and the pointer's events while picking.
class TColorPickState {
public:
    explicit TColorPickState(TColorPickHost host) : host_(std::move(host)) {}
    bool ColorPicking() const { return picking_; }
    // Nothing while picking; stays idle when the grab is refused.
    void StartColorPick();
    // Idempotent: every call ends a picking that runs and tells the chooser.
    void StopColorPick();
    // The pointer moved while picking: the sample (when there is one) shows.
    void PointerMoved(const std::optional<TColor>& sample);
    // A button came up: the left one ends the picking, sampling nothing.
    void ButtonReleased(Qt::MouseButton button);
    // Escape also ends it and keeps the last sample.
    void EscapePressed();
    // Shut-down: the grab goes, the chooser is not told.
    void ReleaseAtShutDown();

private:
    TColorPickHost host_;
    bool picking_ = false;
};

} // namespace zkl
