#include "core/SafeFileDialog.h"

#include <QAbstractFileIconProvider>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>

namespace zkl {
namespace {

class TNameOnlyIconProvider : public QAbstractFileIconProvider {
public:
    QIcon icon(IconType type) const override { return QAbstractFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo& info) const override
    {
        if (info.isDir())
            return icon(Folder);
        if (info.isFile())
            return icon(File);
        return QIcon();
    }
    QString type(const QFileInfo& info) const override
    {
        if (info.isDir())
            return QStringLiteral("Папка");
        if (!info.isFile())
            return QString();
        // By the name alone: never opens the file.
        return QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension).comment();
    }
};

} // namespace

void KeepFileDialogFromReadingFiles(QFileDialog& dialog)
{
    static TNameOnlyIconProvider provider;
    dialog.setIconProvider(&provider);
}

} // namespace zkl
