#pragma once
// The main window's frame around the documents: the document tab strip with
// its own double click and drag exchange, and the rules they follow.
#include <QPoint>
#include <QPointer>
#include <QTabBar>
#include <QTime>
#include <functional>

class QMimeData;

namespace zkl {

// The strip's double click: the same tab index (or -1 twice), the same clock
// second ("hh:mm:ss" of both presses) and exactly the same pixel.
bool IsTabDoubleClick(int lastIndex, const QTime& lastTime, const QPoint& lastPos, int index, const QTime& now,
                      const QPoint& pos);

// The fast-open rule: an absolute path opens as typed, anything else is
// looked up in the shown folder.
QString FastOpenPath(const QString& folder, const QString& file);

// The document tab strip. A press goes to onPress (a second press that Qt
// reports as a double click counts as a press); a drag starts only from a
// press on a tab and only after the platform's drag distance; a drop of such
// a drag on another tab of this strip asks onSwap. Foreign drops are refused.
class TChildrenTabs : public QTabBar {
public:
    explicit TChildrenTabs(QWidget* parent = nullptr);

    std::function<void(int index, const QPoint& pos)> onPress;
    std::function<void(int source, int target)> onSwap;
    std::function<void(int index, const QPoint& globalPos)> onRightRelease;

    // The tab that carries the drag frame (-1: none); for tests.
    int DropFrameIndex() const { return frameIndex_; }
    // Runs a drop at a point, as a drop from this strip would; for tests.
    void DropAt(int source, const QPoint& pos);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void Press(QMouseEvent* e);
    bool OwnDrag(const QMimeData* data) const;
    int pressIndex_ = -1;
    QPoint pressPos_;
    bool leftDown_ = false;
    int frameIndex_ = -1;
};

} // namespace zkl
