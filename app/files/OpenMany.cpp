#include "app/files/OpenMany.h"

#include "app/mainwindow/MainWindow.h"

#include <QApplication>
#include <QStatusBar>

namespace zkl {

namespace {

int openDelayMs = 1000;

} // namespace

void TOpenMany::SetDelay(int ms)
{
    openDelayMs = qMax(0, ms);
}

TOpenMany::TOpenMany(TfmZKLMain* main, qsizetype total)
    : main_(main)
    , total_(total)
    , held_(QApplication::focusWidget())
    , work_(main, QStringLiteral("Открытие файлов"), QStringLiteral("Открытие файлов..."),
            QStringLiteral("fmOpenManyProgress"), openDelayMs)
{
    work_.HoldKeysWith(&held_);
    sinceStep_.start();
}

TOpenMany::~TOpenMany() = default;

bool TOpenMany::Next(qsizetype done)
{
    if (work_.Stopped())
        return false;
    // The window's events run every 50 ms, not per file: each turn lays out
    // and draws the window.
    if (done > 0 && sinceStep_.elapsed() < 50)
        return true;
    sinceStep_.restart();
    return work_.Step(done, total_);
}

void TOpenMany::TellStopped(qsizetype done) const
{
    if (main_)
        main_->statusBar()->showMessage(
            FormatText(QStringLiteral("Открытие файлов остановлено: последние %s из %s не открывались."),
                       {QString::number(total_ - done), QString::number(total_)}),
            15000);
}

bool OpenDocuments(TfmZKLMain* main, const QStringList& files)
{
    if (files.size() < 2) {
        for (const QString& f : files)
            if (!f.isEmpty())
                main->CreateDocWindow(false, f, 0, true);
        return true;
    }
    TOpenMany opening(main, files.size());
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (!opening.Next(i)) {
            opening.TellStopped(i);
            return false;
        }
        if (!files[i].isEmpty())
            main->CreateDocWindow(false, files[i], 0, true);
    }
    return true;
}

} // namespace zkl
