#include "app/preview/PreviewBrowser.h"

#include "platform/CodePage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#ifndef ZKL_PREVIEW_BROWSER_FILE
#define ZKL_PREVIEW_BROWSER_FILE "libzkl_preview_browser.so"
#endif
#ifndef ZKL_PREVIEW_BROWSER_INSTALLED_DIR
#define ZKL_PREVIEW_BROWSER_INSTALLED_DIR "../lib/zelkora"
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
    // Found from the executable's own folder only: beside it (the build
    // folder), or in the module folder of an installed copy. A copy
    // installed without its module never loads one from elsewhere.
    const QString file = QStringLiteral(ZKL_PREVIEW_BROWSER_FILE);
    const QDir program(QCoreApplication::applicationDirPath());
    const QString beside = program.filePath(file);
    if (QFileInfo::exists(beside))
        return beside;
    const QString installed
        = QDir::cleanPath(program.filePath(QStringLiteral(ZKL_PREVIEW_BROWSER_INSTALLED_DIR) + u'/' + file));
    if (QFileInfo::exists(installed))
        return installed;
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
