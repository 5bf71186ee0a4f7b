#include "tools/Macros.h"
#include "tools/NameOrder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace zkl {

namespace {

constexpr qint64 kMaxMacroFileSize = 16 * 1024 * 1024;
const QString kMacroExt = QStringLiteral(".mcr");

bool IsNameChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u == u' ' || u == u'!' || u == u'-' || u == u'_')
        return true;
    if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z'))
        return true;
    return (u >= 0x0410 && u <= 0x044F) || u == 0x0401 || u == 0x0451;
}

} // namespace

bool IsValidItemName(const QString& name)
{
    if (name.trimmed().isEmpty())
        return false;
    return std::all_of(name.begin(), name.end(), IsNameChar);
}

QStringList ListMacros(const QString& dir)
{
    QStringList names;
    const QDir d(dir);
    if (dir.isEmpty() || !d.exists())
        return names;
    const QFileInfoList files = d.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QFileInfo& f : files)
        if (f.fileName().endsWith(kMacroExt, Qt::CaseInsensitive))
            names << f.fileName().section(u'.', 0, 0);
    SortIgnoringCase(names);
    return names;
}

QString MacroFilePath(const QString& dir, const QString& name)
{
    if (dir.isEmpty() || name.isEmpty() || name == u"." || name == u".." || name.contains(u'/')
        || name.contains(u'\\') || name.contains(QChar(0)))
        return QString();
    const QDir d(dir);
    const QString wanted = name + kMacroExt;
    if (QFileInfo(d.filePath(wanted)).isFile())
        return d.filePath(wanted);
    const QStringList files = d.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& f : files)
        if (f.compare(wanted, Qt::CaseInsensitive) == 0)
            return d.filePath(f);
    return d.filePath(wanted);
}

QString NormalizeMacroText(const QString& text) { return text.simplified(); }

QString JoinMacroTexts(const QString& first, const QString& second)
{
    const QString a = NormalizeMacroText(first), b = NormalizeMacroText(second);
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return a + u' ' + b;
}

QString UndoMacroEntry() { return QStringLiteral("2176 0 0"); }
QString RedoMacroEntry() { return QStringLiteral("2011 0 0"); }

bool ReadMacroFile(const QString& path, QString* text)
{
    QFile f(path);
    if (path.isEmpty() || !QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.read(kMaxMacroFileSize + 1);
    if (f.error() != QFileDevice::NoError || bytes.size() > kMaxMacroFileSize)
        return false;
    if (text)
        *text = NormalizeMacroText(QString::fromLatin1(bytes));
    return true;
}

bool WriteMacroFile(const QString& path, const QString& text)
{
    if (path.isEmpty())
        return false;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The macro text is ASCII: the editor escapes every other byte.
    const QByteArray bytes = NormalizeMacroText(text).toLatin1();
    if (f.write(bytes) != bytes.size())
        return false;
    return f.commit();
}

} // namespace zkl
