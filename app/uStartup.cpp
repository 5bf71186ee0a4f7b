/*
 * Prepares the data folders and tells from the registry whether this is a first start or a changed
 * version. StoreAppVersion writes under the very key whose absence IsFirstRun tests, and the value
 * CheckNewVersion compares, so both questions must be asked before it runs.
 */
#include "app/uStartup.h"

#include "app/uConsts.h"
#include "app/uFuncs.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"

#include <QDir>

namespace zkl {

void EnsureDataDir(bool programFolderWritable)
{
    if (!programFolderWritable)
        return;
    QDir dir;
    // The empty entry stands for the data folder itself; mkpath also succeeds for folders that
    // already exist.
    for (const QString& sub : {QString(), QStringLiteral("/HL"), QStringLiteral("/WG"), QStringLiteral("/Macros"),
                               QStringLiteral("/ZKL_Clpb"), QStringLiteral("/ZKL_Save")})
        dir.mkpath(DataDir() + sub);
}

bool IsFirstRun()
{
    TRegistry reg;
    return !reg.KeyExists(ZklKey());
}

// Doesn't store the new version itself: until StoreAppVersion has run, each call informs the user
// and deletes the keys again.
bool CheckNewVersion(QWidget* parent)
{
    TRegistry reg;
    std::optional<QString> stored;
    if (reg.OpenKeyReadOnly(ZklKey()))
        stored = reg.ReadString(QStringLiteral("AppVersion"));
    reg.CloseKey();
    // Any difference counts, an older version as well as a newer one; an unreadable key or value
    // leaves `stored` empty and counts as a change too.
    if (stored && *stored == QStringLiteral(ZKL_VERSION_STRING))
        return false;
    ShowMessage(MsgKind::Information,
                QStringLiteral("Обнаружен запуск новой версии программы ZKL!\n\rНекоторые установки будут загружены в "
                               "первоначальном виде!"),
                MsgButtons::Ok, parent);
    for (const char* key : {"Toolbars", "Toolbars_first", "Layout", "Layout_first", "OptimizeLayout", "Application",
                            "ReplaceAddrsList", "CodeCheck", "MainForm", "Filters"})
        reg.DeleteKey(ZklSubKey(QString::fromLatin1(key)));
    return true;
}

void StoreAppVersion()
{
    TRegistry reg;
    if (reg.OpenKey(ZklKey(), true))
        reg.WriteString(QStringLiteral("AppVersion"), QStringLiteral(ZKL_VERSION_STRING));
}

void InstallSupportFiles(bool /*firstStart*/, bool /*programFolderWritable*/)
{
    // The carried schemes, help, templates and shell entries are written by
    // the installation work; nothing to install yet.
}

} // namespace zkl
