/*
 * Each function opens its registry key through a local TRegistry, and no value is kept between
 * calls. Template titles and slot digits serve directly as value names. The one thing held in
 * memory is the change hook, which SaveTemplate reaches through NotifyTemplatesChanged.
 */
#include "core/Stores.h"

#include "platform/Registry.h"

namespace zkl {

namespace {

QString TemplatesKey() { return ZklSubKey(QStringLiteral("Templates")); }
std::function<void()>& TemplatesChangedHook()
{
    // Built at the first call, so a hook can be set even during static initialisation.
    static std::function<void()> hook;
    return hook;
}
QString UserBufferKey() { return ZklSubKey(QStringLiteral("UserBuffer")); }

bool IsSlotCode(int keyCode) { return keyCode >= 48 && keyCode <= 57; }
// 48 gives "0" and 57 gives "9"; callers test IsSlotCode first, as 47 would give "-1".
QString SlotName(int keyCode) { return QString::number(keyCode - 48); }

} // namespace

QString TemplateTitleRefused(const QString& title)
{
    // 260 units pass and 261 are refused. SaveTemplate does not ask this itself, so its callers
    // must.
    if (title.size() <= kMaxTemplateTitleLength)
        return {};
    return QStringLiteral("Название шаблона длиннее %1 знаков (в нем %2). Сократите его.")
        .arg(kMaxTemplateTitleLength)
        .arg(title.size());
}

QString TemplateFileByName(const QString& title)
{
    TRegistry r;
    if (!r.OpenKeyReadOnly(TemplatesKey()))
        return QString();
    return r.ReadString(title).value_or(QString());
}

void ListTemplateNames(QStringList* list)
{
    if (!list)
        return;
    list->clear();
    TRegistry r;
    if (r.OpenKeyReadOnly(TemplatesKey()))
        *list = r.GetValueNames();
}

void SaveTemplate(const QString& title, const QString& path)
{
    TRegistry r;
    if (r.OpenKey(TemplatesKey(), true))
        r.WriteString(title, path);
    NotifyTemplatesChanged();
}

void SetTemplatesChangedHook(std::function<void()> hook)
{
    TemplatesChangedHook() = std::move(hook);
}

void NotifyTemplatesChanged()
{
    // Calling an empty std::function throws, and the hook is empty until one is set.
    if (TemplatesChangedHook())
        TemplatesChangedHook()();
}

QString ReadUserBuffer(int keyCode)
{
    if (!IsSlotCode(keyCode))
        return QString();
    TRegistry r;
    if (!r.OpenKeyReadOnly(UserBufferKey()))
        return QString();
    return r.ReadString(SlotName(keyCode)).value_or(QString());
}

void WriteUserBuffer(int keyCode, const QString& text)
{
    if (!IsSlotCode(keyCode))
        return;
    TRegistry r;
    if (r.OpenKey(UserBufferKey(), true))
        r.WriteString(SlotName(keyCode), text);
}

bool IsUserBufferKey(int key, Qt::KeyboardModifiers modifiers)
{
    return IsSlotCode(key) && !(modifiers & Qt::KeypadModifier);
}

} // namespace zkl
