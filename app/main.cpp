// Zelkora: the program's entry point only wires things together.
#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QThread>
#include <memory>
#include <unistd.h>

#include "app/uAbout.h"
#include "app/uZKLMain.h"

int main(int argc, char** argv)
{
    // The browser's sandbox refuses to start as root (CI); never switch it off otherwise.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zelkora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Zelkora"));
    QIcon::setThemeName(QStringLiteral("breeze"));

    // The splash: the About box, which cannot be closed until start-up ends.
    auto* splash = new zkl::TfmAbout;
    splash->show();
    splash->repaint();
    QApplication::processEvents();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QThread::yieldCurrentThread();

    auto main = std::make_unique<zkl::TfmZKLMain>();
    QStringList args = QApplication::arguments();
    args.removeFirst();
    main->SetCommandLine(zkl::CommandLineDocument(args, QDir::currentPath()));
    main->FormCreate(splash);

    splash->CloseAllowed = true;
    splash->close();
    delete splash;
    QApplication::restoreOverrideCursor();
    if (main->InitFailed)
        return 1;

    main->showMaximized();
    return app.exec();
}
