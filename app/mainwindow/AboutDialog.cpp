/*
 * Draws a frameless picture box with texts, system details and two links, used both as the
 * start-up splash and as a modal window. A click on the picture and the closing keys all call
 * close(), and closeEvent refuses it until CloseAllowed is set, so the splash stays up through
 * start-up. The links are plain labels watched by the box's event filter, which opens the address
 * read back from the label's own text, so that text must stay a usable address.
 */
#include "app/mainwindow/AboutDialog.h"

#include "app/install/Install.h"
#include "app/shell/Menus.h"
#include "core/Routines.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainterPath>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

// Resources of a static library are registered by hand.
static void InitAboutResources()
{
    // The static makes the registration run once, however many boxes are built. The function
    // stands outside namespace zkl because Q_INIT_RESOURCE cannot be used inside a namespace.
    static const bool done = [] {
        Q_INIT_RESOURCE(about);
        return true;
    }();
    (void)done;
}

namespace zkl {

namespace {

QString MailOf(const QString& mailto)
{
    // The prefix is 7 characters long; text without it is returned unchanged. lbEmailClick puts
    // the prefix back.
    return mailto.startsWith(QStringLiteral("mailto:")) ? mailto.mid(7) : mailto;
}

} // namespace

TfmAbout::TfmAbout(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x14, 0x9E, 0xD6)); // $00D69E14
    pal.setColor(QPalette::WindowText, QColor(0xF4, 0xF8, 0xFF));
    setPalette(pal);

    // The pictures fill the box, which takes the size of its picture.
    InitAboutResources();
    const QPixmap main(QStringLiteral(":/about/main.jpg"));
    // A picture that fails to load has size 0 by 0; the fallback still leaves room for the texts
    // on the plain background colour.
    const QSize size = main.isNull() ? QSize(448, 230) : main.size();
    setFixedSize(size);
    imMain = new QLabel(this);
    imMain->setObjectName(QStringLiteral("imMain"));
    imMain->setPixmap(main);
    imMain->setGeometry(rect());
    // Children created later lie on top: the photo covers the main picture, and the texts, created
    // last, stay above both.
    imPhoto = new QLabel(this);
    imPhoto->setObjectName(QStringLiteral("imPhoto"));
    imPhoto->setPixmap(QPixmap(QStringLiteral(":/about/photo.jpg")));
    imPhoto->setGeometry(rect());
    imPhoto->hide();

    // Texts in light colours on the picture; a click anywhere but on a link
    // goes on to the box and closes it.
    auto* texts = new QWidget(this);
    texts->setGeometry(rect());
    auto* lay = new QVBoxLayout(texts);
    lay->setContentsMargins(24, 20, 24, 16);
    lay->setSpacing(2);
    auto* title = new QLabel(QStringLiteral("Zelkora"), texts);
    QFont tf = title->font();
    tf.setPointSize(26);
    tf.setBold(true);
    title->setFont(tf);
    lay->addWidget(title);
    lay->addWidget(new QLabel(QStringLiteral("Редактор для веб-разработчика"), texts));
    lay->addStretch(1);
    auto link = [&](const QString& caption, const QString& text, const QString& hint) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(new QLabel(caption, texts));
        auto* label = new QLabel(text, texts);
        QFont f = label->font();
        f.setUnderline(true);
        label->setFont(f);
        label->setCursor(Qt::PointingHandCursor);
        label->setToolTip(hint);
        label->installEventFilter(this);
        row->addWidget(label);
        row->addStretch(1);
        lay->addLayout(row);
        return label;
    };
    lbSite = link(QStringLiteral("Сайт:"), ProjectSiteAddress(), QStringLiteral("Перейти на сайт автора проекта"));
    lbSite->setObjectName(QStringLiteral("lbSite"));
    lbEmail = link(QStringLiteral("Почта:"), MailOf(AuthorMailAddress()), QStringLiteral("Написать письмо"));
    lbEmail->setObjectName(QStringLiteral("lbEmail"));
    lay->addSpacing(6);
    lbWin = new QLabel(WindowsVersionText(), texts);
    lbMem = new QLabel(TotalMemoryText(), texts);
    lbVerInfo = new QLabel(GetFileVersionStr(QCoreApplication::applicationFilePath()), texts);
    lbVerInfo->setAlignment(Qt::AlignRight);
    lay->addWidget(lbWin);
    lay->addWidget(lbMem);
    lay->addWidget(lbVerInfo);
    // On a 1920 by 1080 screen at the origin the centres are (959, 539) and, for a 448 by 230 box,
    // (223, 114), so the box goes to (736, 425).
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
}

void TfmAbout::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Corners rounded by an ellipse of 18 by 18 pixels.
    QPainterPath path;
    path.addRoundedRect(rect(), 9, 9);
    // A region is built from whole-pixel polygons, so the curved path is flattened first. The mask
    // does not follow the size by itself and is set anew here.
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void TfmAbout::closeEvent(QCloseEvent* event)
{
    if (CloseAllowed)
        event->accept();
    else
        event->ignore();
}

bool TfmAbout::eventFilter(QObject* watched, QEvent* event)
{
    // A press on a link is the link's, not the box's (which would close).
    if ((watched == lbEmail || watched == lbSite) && event->type() == QEvent::MouseButtonPress)
        return true;
    // Only the left button follows a link. The press of any button was already swallowed above, so
    // a right click on a link neither opens it nor closes the box.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == lbEmail) {
            lbEmailClick();
            return true;
        }
        if (watched == lbSite) {
            lbSiteClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfmAbout::lbEmailClick()
{
    install::OpenExternalAddress(QUrl(QStringLiteral("mailto:") + lbEmail->text()), this);
}

void TfmAbout::lbSiteClick()
{
    install::OpenExternalAddress(QUrl(lbSite->text()), this);
}

void TfmAbout::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

void TfmAbout::mousePressEvent(QMouseEvent*)
{
    // imMainClick: a click on the picture (or the photo over it) closes the box.
    close();
}

// Blocks the caller in a local event loop while the box is open, and returns once the box is gone.
void TfmAbout::ShowModal(QWidget* parent, bool photo)
{
    auto* box = new TfmAbout(parent);
    box->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    box->setWindowModality(Qt::ApplicationModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->imPhoto->setVisible(photo);
    box->CloseAllowed = true;
    QEventLoop loop;
    // Waits for the destruction rather than the closing: WA_DeleteOnClose leads from one to the
    // other, and a parent destroyed meanwhile takes the box along and still ends the loop.
    QObject::connect(box, &QObject::destroyed, &loop, &QEventLoop::quit);
    box->show();
    loop.exec();
}

} // namespace zkl
