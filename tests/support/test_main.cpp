// Test entry point: a QApplication on the offscreen platform, a private
// settings store and a private runtime folder, so no test touches the
// user's own settings or shows a window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

#include "platform/MessageBox.h"
#include "platform/InterfaceLocale.h"
#include "platform/OpenAddress.h"
#include "platform/SanitizerOptions.h"
#ifdef ZKL_TEST_WITH_APP
#include "app/preview/PreviewBrowser.h"
#endif

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir scratch;
    if (!qEnvironmentVariableIsSet("ZKL_REGISTRY"))
        qputenv("ZKL_REGISTRY", scratch.filePath(QStringLiteral("registry.db")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", scratch.filePath(QStringLiteral("xdg-data")).toLocal8Bit());
    // The single-instance socket lives in the runtime folder: a private one,
    // so a test's main window never answers a copy started by the user. A
    // test that starts a second process passes its own folder on.
    if (!qEnvironmentVariableIsSet("ZKL_TEST_KEEP_RUNTIME")) {
        const QString runtime = scratch.filePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    }
    // The program folder (and the data folder in it) of the tests is private too.
    if (!qEnvironmentVariableIsSet("ZKL_PROGRAM_DIR")) {
        QDir().mkpath(scratch.filePath(QStringLiteral("program")));
        qputenv("ZKL_PROGRAM_DIR", scratch.filePath(QStringLiteral("program")).toLocal8Bit());
    }
    // A run that checks the interface's locale makes it as the program does.
    if (qEnvironmentVariableIsSet("ZKL_TEST_INTERFACE_LOCALE"))
        zkl::UseRussianInterfaceLocale();
    QApplication app(argc, argv);
    // A box that nobody answers would hang the run: fail loudly instead.
    zkl::SetMessageHook([](zkl::MsgKind, const QString& text, zkl::MsgButtons) -> zkl::MsgAnswer {
        ADD_FAILURE() << "unexpected message box: " << text.toStdString();
        return zkl::MsgAnswer::Cancel;
    });
#ifdef ZKL_TEST_WITH_APP
    // The test programs live below the build folder: they are shown the
    // browser module built beside the program.
    zkl::SetPreviewBrowserModulePath(QStringLiteral(ZKL_PREVIEW_BROWSER_MODULE));
#endif
    // No test opens the user's browser or mail program.
    zkl::SetAddressLauncher(QStringLiteral("/bin/true"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
