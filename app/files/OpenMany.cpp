#include "app/files/OpenMany.h"

#include "app/document/DocumentWindow.h"
#include "app/mainwindow/MainWindow.h"

#include <QApplication>
#include <QMdiArea>
#include <QStatusBar>
#include <utility>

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
    // A maximised window that gives way to the next maximised one walks
    // every widget of the main window twice (its buttons move between the
    // menu bar and its frame): per document that made the hundredth file
    // cost ten times the first. The documents come up unmaximised, and the
    // one in front is maximised once at the end.
    if (main_) {
        wasOpeningMany_ = std::exchange(main_->OpeningMany, true);
        keptMaximizeOption_ = main_->mdiArea->testOption(QMdiArea::DontMaximizeSubWindowOnActivation);
        main_->mdiArea->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
    }
}

TOpenMany::~TOpenMany()
{
    if (!main_ || wasOpeningMany_)
        return;
    main_->OpeningMany = false;
    main_->mdiArea->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, keptMaximizeOption_);
    if (TfmEditor* w = main_->ActiveDocWindow(); w && !w->isMaximized())
        w->showMaximized();
}

bool TOpenMany::Next(qsizetype done)
{
    if (work_.Stopped())
        return false;
    // The window's events run every 100 ms, not per file: each turn lays
    // out and draws the window, a third of the work under X at 50 ms.
    if (done > 0 && sinceStep_.elapsed() < 100)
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
