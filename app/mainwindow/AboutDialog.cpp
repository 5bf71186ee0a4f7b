#include "app/mainwindow/AboutDialog.h"

#include "core/Routines.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QVBoxLayout>

namespace zkl {

TfmAbout::TfmAbout(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setFixedSize(448, 230);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x14, 0x9E, 0xD6)); // $00D69E14
    pal.setColor(QPalette::WindowText, QColor(0xF4, 0xF8, 0xFF));
    setPalette(pal);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(24, 20, 24, 16);
    auto* title = new QLabel(QStringLiteral("Zelkora"), this);
    QFont tf = title->font();
    tf.setPointSize(26);
    tf.setBold(true);
    title->setFont(tf);
    lay->addWidget(title);
    lay->addWidget(new QLabel(QStringLiteral("Редактор для веб-разработчика"), this));
    lay->addStretch(1);
    lbWin = new QLabel(WindowsVersionText(), this);
    lbMem = new QLabel(TotalMemoryText(), this);
    lbVerInfo = new QLabel(GetFileVersionStr(QCoreApplication::applicationFilePath()), this);
    lbVerInfo->setAlignment(Qt::AlignRight);
    lay->addWidget(lbWin);
    lay->addWidget(lbMem);
    lay->addWidget(lbVerInfo);
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
}

void TfmAbout::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    QPainterPath path;
    path.addRoundedRect(rect(), 9, 9);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void TfmAbout::closeEvent(QCloseEvent* event)
{
    if (CloseAllowed)
        event->accept();
    else
        event->ignore();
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
    close();
}

void TfmAbout::ShowModal(QWidget* parent)
{
    auto* box = new TfmAbout(parent);
    box->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    box->setWindowModality(Qt::ApplicationModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->CloseAllowed = true;
    QEventLoop loop;
    QObject::connect(box, &QObject::destroyed, &loop, &QEventLoop::quit);
    box->show();
    loop.exec();
}

} // namespace zkl
