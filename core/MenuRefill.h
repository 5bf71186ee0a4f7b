#pragma once
// A menu whose items follow a list (recent files, templates, places to go
// back to) is refilled when the list changes, never as it comes up and
// never while it or a menu dropped from it shows: a menu rebuilt under Qt's
// feet (its pop-up pending, an item hovered) can pop up from items that are
// gone.
#include <QObject>
#include <functional>

class QMenu;

namespace zkl {

class TMenuRefill : public QObject {
    Q_OBJECT
public:
    // Lives as long as the menu (its child).
    TMenuRefill(QMenu* menu, std::function<void()> fill);
    // Fills now, or once the menu and the menus dropped from it are hidden.
    void Request();
    // A refill waits for the menu to hide.
    bool Waiting() const { return waiting_; }

    // While one lives, refills are put off; each put off fills once when
    // the last ends (hundreds of documents opening or closing together).
    class THold {
    public:
        THold();
        ~THold();
        THold(const THold&) = delete;
        THold& operator=(const THold&) = delete;
    };

private:
    QMenu* VisibleMenu() const;
    QMenu* menu_;
    std::function<void()> fill_;
    bool waiting_ = false;
};

} // namespace zkl
