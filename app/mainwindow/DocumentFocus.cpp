#include "app/mainwindow/DocumentFocus.h"

#include "app/document/DocumentWindow.h"
#include "app/mainwindow/MainWindow.h"
#include "app/preview/PreviewPage.h"
#include "core/editor/SynEdit.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>

namespace zkl {

namespace {

bool LiveDoc(const TfmEditor* w)
{
    return w && !w->property("zklClosed").toBool();
}

// Where no typed key can go: nowhere, the main window or its document
// area, or a document window outside the page it shows (its frame, its
// page tabs).
bool FocusLost(TfmZKLMain* main, const QWidget* focus)
{
    if (!focus || focus == main || focus == main->mdiArea || focus == main->mdiArea->viewport())
        return true;
    for (const QWidget* w = focus; w; w = w->parentWidget())
        if (const auto* doc = qobject_cast<const TfmEditor*>(w)) {
            const QWidget* page = doc->Notebook->currentWidget();
            return !page || !(page == focus || page->isAncestorOf(focus));
        }
    return false;
}

class TDocumentFocus : public QObject {
public:
    explicit TDocumentFocus(TfmZKLMain* main)
        : QObject(main)
        , main_(main)
    {
        connect(main->mdiArea, &QMdiArea::subWindowActivated, this, &TDocumentFocus::Activated);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (FocusLost(main_, now) && !pending_) {
                // After the event that moved it: a closing window or a
                // tiling may still move it again.
                pending_ = true;
                QTimer::singleShot(0, this, [this] {
                    pending_ = false;
                    if (main_->isActiveWindow() && FocusLost(main_, QApplication::focusWidget()))
                        FocusActiveDoc(main_);
                });
            }
        });
    }

private:
    void Activated(QMdiSubWindow* sw)
    {
        auto* w = qobject_cast<TfmEditor*>(sw);
        if (!LiveDoc(w))
            return;
        // The main window's own focus, also while a box or another program
        // is in front.
        QWidget* focus = main_->focusWidget();
        const bool sameDoc = w == last_;
        last_ = w;
        // A click into the window put the focus where the user wanted it.
        if (focus && focus != w && w->isAncestorOf(focus))
            return;
        // The same document again (the main window returns from a box or
        // from another program): a focus the user left in a panel stays.
        if (sameDoc && !FocusLost(main_, focus))
            return;
        FocusActiveDoc(main_);
    }

    TfmZKLMain* main_;
    QPointer<TfmEditor> last_;
    bool pending_ = false;
};

} // namespace

QWidget* DocFocusTarget(TfmEditor* window)
{
    if (!LiveDoc(window))
        return nullptr;
    if (window->Page() == 1 && window->Preview)
        return window->Preview->FocusTarget();
    return window->seEditor;
}

void FocusActiveDoc(TfmZKLMain* main)
{
    QWidget* target = DocFocusTarget(main ? main->ActiveDocWindow() : nullptr);
    // A minimised document shows no page to type into.
    if (!target || !target->isVisible() || target->hasFocus())
        return;
    target->setFocus(Qt::OtherFocusReason);
}

void InstallDocumentFocus(TfmZKLMain* main)
{
    new TDocumentFocus(main);
}

} // namespace zkl
