#pragma once
// The template store (title -> template file, key "Templates") and the
// user-buffer store (ten texts "0" to "9", key "UserBuffer"), read and
// written at the moment they are used. Reads never create a key and give an
// empty text for a missing key or value; writes that cannot open or create
// their key do nothing.
#include <QString>
#include <QStringList>
#include <Qt>
#include <functional>

namespace zkl {

// The longest title a template may have, in UTF-16 code units: "Новый по
// шаблону" runs a template through the macro recorder, whose entry holds
// the title as one argument a code unit.
constexpr qsizetype kMaxTemplateTitleLength = 260;
// Why a title cannot be a template's (too long), or "".
QString TemplateTitleRefused(const QString& title);

QString TemplateFileByName(const QString& title);
// Nothing for no list; otherwise the list is cleared and filled with the
// titles in the order they were first saved.
void ListTemplateNames(QStringList* list);
void SaveTemplate(const QString& title, const QString& path);
// Whoever lists the templates (the menu "Новый по шаблону") is told after
// the store changed: SaveTemplate tells it, and so must whoever deletes one.
void SetTemplatesChangedHook(std::function<void()> hook);
void NotifyTemplatesChanged();

// Key codes 48 to 57 (the digit keys "0" to "9") name the slots; any other
// code reads an empty text and writes nothing.
QString ReadUserBuffer(int keyCode);
void WriteUserBuffer(int keyCode, const QString& text);
// Whether a key press names a user-buffer slot: a digit key of the main
// keyboard. Keypad digits carry the same codes in Qt but are other keys.
bool IsUserBufferKey(int key, Qt::KeyboardModifiers modifiers);

} // namespace zkl
