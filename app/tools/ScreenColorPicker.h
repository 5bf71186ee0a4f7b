#pragma once
// Sampling a colour from anywhere on the screen into the colour chooser.
//
// Every screen is grabbed once and shown under a frameless full-screen
// window that takes the mouse: moving shows the pixel of the grab under the
// pointer in the chooser's big swatch, releasing the left button (or Escape)
// ends the picking. The grab lives in memory only until the picking ends.
#include "tools/ScreenColorPick.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace zkl {

class TfmColors;
class TfmZKLMain;

class TColorPickOverlay : public QWidget {
    Q_OBJECT
public:
    TColorPickOverlay(const TScreenShot& shot, std::function<void(QEvent*)> input);
    // Drops the picture before the window goes.
    void DropImage();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QImage image_;
    std::function<void(QEvent*)> input_;
    bool grabbed_ = false;
};

class TScreenColorPicker : public QObject {
    Q_OBJECT
public:
    explicit TScreenColorPicker(TfmZKLMain* main);
    ~TScreenColorPicker() override;

    bool ColorPicking() const { return state_.ColorPicking(); }
    void StartColorPick() { state_.StartColorPick(); }
    void StopColorPick() { state_.StopColorPick(); }
    void ReleaseAtShutDown() { state_.ReleaseAtShutDown(); }

    // Set by the chooser when it is made; the picker writes its swatch.
    QPointer<TfmColors> ColorChooser;
    // Takes the screens' pictures; tests give a known image. An empty
    // snapshot, or a null picture in it, refuses the picking.
    std::function<TScreenSnapshot()> GrabScreens;
    const QList<QPointer<TColorPickOverlay>>& Overlays() const { return overlays_; }

private:
    bool Begin();
    void End();
    void Input(QEvent* event);

    TColorPickState state_;
    TScreenSnapshot snapshot_;
    QList<QPointer<TColorPickOverlay>> overlays_;
};

TScreenColorPicker* ScreenColorPickerOf(TfmZKLMain* main);
// Every screen as it shows now; empty when a screen cannot be grabbed.
TScreenSnapshot GrabAllScreens();

} // namespace zkl
