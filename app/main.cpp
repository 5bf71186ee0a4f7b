// Zelkora: the program's entry point only wires things together.
#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QThread>
#include <memory>

#include "core/Settings.h"
#include "app/install/Install.h"
#include "app/mainwindow/AboutDialog.h"
#include "app/install/SingleInstance.h"
#include "app/mainwindow/MainWindow.h"
#include "platform/InterfaceLocale.h"
#include "platform/MemoryTrim.h"
#include "platform/SanitizerOptions.h"

int main(int argc, char** argv)
{
    zkl::AskHugePagesForBigBlocks(argv);
    zkl::MapBigBlocksApart();
    // No graphics context and no composing through the graphics card: the
    // main window keeps the one native window it is first shown with, and
    // the preview's browser module draws its pages as pictures.
    // Qt's own dialogs show sizes, dates and file types in Russian.
    zkl::UseRussianInterfaceLocale();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zelkora"));
    QIcon::setThemeName(QStringLiteral("breeze"));
    // The standard dialogs speak the program's language.
    zkl::install::LoadQtTranslations(&app);
    QStringList args = QApplication::arguments();
    args.removeFirst();
    // The one running copy is claimed before the splash or any window: a
    // copy started at any moment after this hands its files over, and the
    // running copy opens them and comes forward. The first-start decision
    // comes first, before a second copy can write its hand-over.
    const zkl::TInstanceClaim claim
        = zkl::ClaimSingleInstance(args, QDir::currentPath(), [] { zkl::install::DecideStartKind(); });
    if (claim.HandedOver)
        return 0;

    // The "Справка" buttons and the help commands open our pages in the data folder.
    zkl::install::InstallHelpOpener();

    // The splash: the About box, which cannot be closed until start-up ends.
    auto* splash = new zkl::TfmAbout;
    splash->show();
    splash->repaint();
    QApplication::processEvents();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QThread::yieldCurrentThread();
    // Once the splash shows, the start documents' schemes are read off this
    // thread while the main window is built.
    zkl::PreloadStartSchemes(zkl::CommandLineFiles(args, QDir::currentPath()), false);

    auto main = std::make_unique<zkl::TfmZKLMain>();
    main->SetCommandLine(zkl::CommandLineFiles(args, QDir::currentPath()));
    main->FilesToOpenThread = claim.Server;
    main->SingleInstanceSocket = zkl::SingleInstanceSocketPath();
    main->FormCreate(splash);

    splash->CloseAllowed = true;
    splash->close();
    delete splash;
    QApplication::restoreOverrideCursor();
    if (main->InitFailed)
        return 1;

    zkl::LoadMainFormPlacement(main.get());
    main->show();
    const int status = app.exec();
    zkl::KeepGraphicsDriversMapped(); // sanitized builds only
    return status;
}
