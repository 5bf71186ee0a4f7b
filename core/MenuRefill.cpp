/*
 * Runs a fill callback at once, or puts it off while a THold lives or one of the menus shows. Both
 * kinds of waiting end in Request again, so each condition is checked afresh before the fill. The
 * hold count and the put-off list are shared by all refills and have no lock, so they belong to
 * one thread.
 */
#include "core/MenuRefill.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <utility>

namespace zkl {

TMenuRefill::TMenuRefill(QMenu* menu, std::function<void()> fill)
    : QObject(menu)
    , menu_(menu)
    , fill_(std::move(fill))
{
}

namespace {

QMenu* FirstVisible(QMenu* menu, int depth)
{
    if (menu->isVisible())
        return menu;
    // Bounds the descent should menus lead back to one another.
    if (depth > 8)
        return nullptr;
    for (QAction* a : menu->actions())
        if (QMenu* sub = a->menu())
            if (QMenu* v = FirstVisible(sub, depth + 1))
                return v;
    return nullptr;
}

int holds = 0;
QList<QPointer<TMenuRefill>>& PutOff()
{
    static QList<QPointer<TMenuRefill>> refills;
    return refills;
}

} // namespace

TMenuRefill::THold::THold()
{
    ++holds;
}

TMenuRefill::THold::~THold()
{
    if (--holds > 0)
        return;
    // The shared list is emptied before the loop, so a fill that takes a new hold adds to a fresh
    // list, not to the one being walked.
    const QList<QPointer<TMenuRefill>> refills = std::exchange(PutOff(), {});
    for (const QPointer<TMenuRefill>& r : refills)
        if (r)
            r->Request();
}

QMenu* TMenuRefill::VisibleMenu() const
{
    return FirstVisible(menu_, 0);
}

void TMenuRefill::Request()
{
    if (waiting_)
        return;
    if (holds > 0) {
        if (!PutOff().contains(this))
            PutOff() << this;
        return;
    }
    if (QMenu* shown = VisibleMenu()) {
        waiting_ = true;
        connect(shown, &QMenu::aboutToHide, this, [this] {
            // After the hide is done, not inside it; a menu still showing
            // (the one this one dropped from) is waited for in turn.
            QTimer::singleShot(0, this, [this] {
                // Cleared first, or Request would return at its first check.
                waiting_ = false;
                Request();
            });
        }, Qt::SingleShotConnection);
        return;
    }
    fill_();
}

} // namespace zkl
