#include "app/tools/ScreenColorPicker.h"

#include "app/mainwindow/MainWindow.h"
#include "app/tools/ColorChooser.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

namespace zkl {

// ---------------------------------------------------------------- overlay

TColorPickOverlay::TColorPickOverlay(const TScreenShot& shot, std::function<void(QEvent*)> input)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , image_(shot.Image)
    , input_(std::move(input))
{
    setObjectName(QStringLiteral("ColorPickOverlay"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(shot.Geometry);
}

void TColorPickOverlay::DropImage()
{
    image_ = QImage();
    input_ = nullptr;
}

void TColorPickOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (image_.isNull())
        p.fillRect(rect(), Qt::black);
    else
        p.drawImage(rect(), image_);
    // The mouse is taken once the window can be seen: a grab on a window
    // not yet mapped fails.
    if (!grabbed_ && windowHandle() && windowHandle()->isExposed()) {
        grabbed_ = true;
        grabMouse(Qt::CrossCursor);
        grabKeyboard();
    }
}

void TColorPickOverlay::mouseMoveEvent(QMouseEvent* event)
{
    if (input_)
        input_(event);
}

void TColorPickOverlay::mousePressEvent(QMouseEvent* event)
{
    // The ending click belongs to the picking; it reaches no window beneath.
    event->accept();
}

void TColorPickOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    if (input_)
        input_(event);
}

void TColorPickOverlay::keyPressEvent(QKeyEvent* event)
{
    if (input_)
        input_(event);
}

// ---------------------------------------------------------------- picker

TScreenColorPicker::TScreenColorPicker(TfmZKLMain* main)
    : QObject(main)
    , GrabScreens(GrabAllScreens)
    , state_({[this] { return Begin(); }, [this] { End(); },
              [this](TColor c) {
                  if (ColorChooser)
                      ColorChooser->shColor->SetBrush(c);
              },
              [this] {
                  if (ColorChooser) {
                      ColorChooser->sbPickColor->setChecked(false);
                      ColorChooser->SelectColour(ColorChooser->CurrentColor());
                  }
              }})
{
    setObjectName(QStringLiteral("ScreenColorPicker"));
}

TScreenColorPicker::~TScreenColorPicker()
{
    // The overlays are windows of their own: they go with the picker, and
    // the mouse is given back before the main window goes.
    state_.ReleaseAtShutDown();
    for (const QPointer<TColorPickOverlay>& o : std::as_const(overlays_))
        delete o.data();
    overlays_.clear();
}

bool TScreenColorPicker::Begin()
{
    snapshot_ = GrabScreens ? GrabScreens() : TScreenSnapshot();
    bool usable = !snapshot_.IsEmpty();
    for (const TScreenShot& s : snapshot_.Shots())
        usable = usable && !s.Image.isNull();
    if (!usable) {
        // No grab (Wayland, no screen): as a refused hook, nothing starts.
        snapshot_ = TScreenSnapshot();
        return false;
    }
    for (const TScreenShot& s : snapshot_.Shots()) {
        auto* o = new TColorPickOverlay(s, [this](QEvent* e) { Input(e); });
        overlays_ << o;
        o->show();
    }
    // The chooser stays in sight above the picture, so its swatch can be
    // watched; the pointer still reads the picture under it.
    if (ColorChooser && ColorChooser->isVisible())
        ColorChooser->raise();
    return true;
}

void TScreenColorPicker::End()
{
    for (const QPointer<TColorPickOverlay>& o : std::as_const(overlays_)) {
        if (!o)
            continue;
        o->releaseKeyboard();
        o->releaseMouse();
        o->DropImage();
        o->hide();
        // Not deleted at once: the end may come from the overlay's own event.
        o->deleteLater();
    }
    overlays_.clear();
    snapshot_ = TScreenSnapshot();
}

void TScreenColorPicker::Input(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
        state_.PointerMoved(snapshot_.Sample(static_cast<QMouseEvent*>(event)->globalPosition().toPoint()));
        break;
    case QEvent::MouseButtonRelease:
        state_.ButtonReleased(static_cast<QMouseEvent*>(event)->button());
        break;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            state_.EscapePressed();
        break;
    default:
        break;
    }
}

TScreenColorPicker* ScreenColorPickerOf(TfmZKLMain* main)
{
    if (!main)
        return nullptr;
    if (auto* p = main->findChild<TScreenColorPicker*>(QStringLiteral("ScreenColorPicker"), Qt::FindDirectChildrenOnly))
        return p;
    return new TScreenColorPicker(main);
}

TScreenSnapshot GrabAllScreens()
{
    QList<TScreenShot> shots;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QPixmap pm = screen->grabWindow(0);
        if (pm.isNull() || screen->geometry().width() <= 0)
            return {};
        // The picture's own size says how many of its pixels make one of
        // the screen's, whatever the platform reports as the ratio.
        shots.push_back({screen->geometry(), qreal(pm.width()) / screen->geometry().width(), pm.toImage()});
    }
    return TScreenSnapshot(std::move(shots));
}

} // namespace zkl
