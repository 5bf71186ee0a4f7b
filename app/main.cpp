// Zelkora: the program's entry point only wires things together.
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <unistd.h>

int main(int argc, char** argv)
{
    // The browser's sandbox refuses to start as root (CI); never switch it off otherwise.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zelkora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Zelkora"));
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Zelkora"));
    w.setCentralWidget(new QMdiArea(&w));
    w.resize(1000, 700);
    w.show();
    return app.exec();
}
