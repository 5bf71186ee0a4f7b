#include "app/preview/PreviewBrowser.h"

#include "platform/CodePage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#ifndef ZKL_PREVIEW_BROWSER_FILE
#define ZKL_PREVIEW_BROWSER_FILE "libzkl_preview_browser.so"
#endif
#ifndef ZKL_PREVIEW_BROWSER_BUILD_DIR
#define ZKL_PREVIEW_BROWSER_BUILD_DIR ""
#endif

namespace zkl {

namespace {

QString& ModulePathOverride()
{
    static QString path;
    return path;
}

bool Utf8Check(const QByteArray& bytes)
{
    return IsUtf8FileText(bytes);
}

} // namespace

void SetPreviewBrowserModulePath(const QString& path)
{
    ModulePathOverride() = path;
}

QString PreviewBrowserModulePath()
{
    if (!ModulePathOverride().isEmpty())
        return ModulePathOverride();
    // Beside the executable (the program and an installed copy); the build
    // folder for the test programs, which live in a folder below it.
    const QString file = QStringLiteral(ZKL_PREVIEW_BROWSER_FILE);
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(file);
    if (QFileInfo::exists(beside))
        return beside;
    const QString built = QStringLiteral(ZKL_PREVIEW_BROWSER_BUILD_DIR);
    if (!built.isEmpty() && QFileInfo::exists(QDir(built).filePath(file)))
        return QDir(built).filePath(file);
    return beside;
}

TPreviewBrowser* CreatePreviewBrowser(QWidget* parent, TPreviewBrowserHost* host, QString* error)
{
    // The module stays loaded once found: its pages and profile live on.
    static TPreviewBrowserFactory factory = nullptr;
    static QString loadedFrom;
    const QString path = PreviewBrowserModulePath();
    if (!factory || loadedFrom != path) {
        QLibrary library(path);
        library.setLoadHints(QLibrary::PreventUnloadHint);
        auto found = reinterpret_cast<TPreviewBrowserFactory>(library.resolve(ZKL_PREVIEW_BROWSER_FACTORY));
        if (!found) {
            if (error)
                *error = library.errorString();
            return nullptr;
        }
        factory = found;
        loadedFrom = path;
    }
    return factory(parent, host, &Utf8Check);
}

} // namespace zkl
