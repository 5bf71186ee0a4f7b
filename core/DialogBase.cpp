/*
 * Builds the frame the dialogs share and sets it up in three steps. The constructor lays out the
 * client area, the line and the button row; FormCreate resets the pages and hooks the list boxes
 * that exist by then; the first show centres the window. The tab look is one function shared by
 * all dialogs and is read while FormCreate runs, so setting it later leaves dialogs already
 * created as they are.
 */
#include "core/DialogBase.h"

#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/Constants.h"
#include "core/Routines.h"
#include "platform/MessageBox.h"

namespace zkl {

namespace {
TfmDialog::TabLook& TabLookSlot()
{
    // Built at the first call, so the order of static initialisation does not matter. It starts
    // empty, and calling an empty std::function throws, hence the tests in FormCreate.
    static TfmDialog::TabLook look;
    return look;
}
} // namespace

void TfmDialog::SetTabLook(TabLook look)
{
    TabLookSlot() = std::move(look);
}

TfmDialog::TfmDialog(QWidget* parent)
    : QDialog(parent)
{
    // Layouts instead of a fixed frame: captions in this
    // system's fonts are wider, and nothing may be clipped.
    setMinimumSize(360, 200);

    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("ClientArea"));

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::HLine);
    Panel1->setFrameShadow(QFrame::Sunken);
    Panel1->setFixedHeight(2);

    btClose = new QPushButton(QStringLiteral("&Закрыть"), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    btClose->setDefault(true);
    btHelp = new QPushButton(QStringLiteral("&Справка"), this);
    btHelp->setObjectName(QStringLiteral("btHelp"));
    // With auto-default on, Enter on the focused help button would press it; now Enter goes to the
    // default button.
    btHelp->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btClose);
    buttons->addWidget(btHelp);
    buttons_ = buttons;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(client_, 1);
    layout->addWidget(Panel1);
    layout->addLayout(buttons);

    connect(btClose, &QPushButton::clicked, this, &TfmDialog::btCloseClick);
    connect(btHelp, &QPushButton::clicked, this, &TfmDialog::btHelpClick);
}

void TfmDialog::AddButton(QPushButton* button)
{
    // The index is looked up at each call, so added buttons keep their order: the stretch is 0 and
    // btClose 1, the first button takes 1, the next 2.
    buttons_->insertWidget(buttons_->indexOf(btClose), button);
}

void TfmDialog::MakeCloseCancel(QPushButton* confirm)
{
    btClose->setText(QStringLiteral("От&мена"));
    btClose->setDefault(false);
    // Otherwise btClose would become the default again whenever it got the focus, and Enter would
    // cancel.
    btClose->setAutoDefault(false);
    SetCloseResult(QDialog::Rejected);
    confirm->setDefault(true);
}

void TfmDialog::btCloseClick()
{
    done(closeResult_);
}

void TfmDialog::btHelpClick()
{
    // The help opens only when it was installed into the data folder.
    if (!QFileInfo::exists(DataDir() + QLatin1Char('/') + kHelpFileName))
        return;
    OpenHelpContext(helpContext_);
}

void TfmDialog::FormCreate()
{
    // The search covers descendants at any depth, but only those already built.
    for (QObject* o : findChildren<QObject*>()) {
        if (auto* pages = qobject_cast<QTabWidget*>(o)) {
            if (pages->count() > 0)
                pages->setCurrentIndex(0);
            if (TabLookSlot())
                TabLookSlot()(pages);
        } else if (auto* tabs = qobject_cast<QTabBar*>(o)) {
            // The bar inside a page control went with its page control.
            if (qobject_cast<QTabWidget*>(tabs->parent()))
                continue;
            if (tabs->count() > 0)
                tabs->setCurrentIndex(0);
            if (TabLookSlot())
                TabLookSlot()(tabs);
        } else if (auto* box = qobject_cast<QListWidget*>(o)) {
            // Keys reach the box itself and mouse events its viewport, so both are watched.
            box->installEventFilter(this);
            box->viewport()->installEventFilter(this);
        }
    }
}

bool TfmDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease || event->type() == QEvent::MouseButtonRelease) {
        // The viewport's parent is its list box, so one step up finds the box for either source.
        QObject* o = watched;
        if (!qobject_cast<QListWidget*>(o) && o)
            o = o->parent();
        if (auto* box = qobject_cast<QListWidget*>(o))
            box->viewport()->update();
    }
    return QDialog::eventFilter(watched, event);
}

void TfmDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first show moves the dialog; shown again, it stays where the user left it.
    if (centred_)
        return;
    centred_ = true;
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

} // namespace zkl
