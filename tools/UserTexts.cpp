/*
 * Turns stored texts into one-line cell texts and back, and prepares template titles, each
 * function working on its arguments alone.
 */
#include "tools/UserTexts.h"
#include "tools/NameOrder.h"

#include <algorithm>

namespace zkl {

namespace {

constexpr char16_t kBreakMark = u'\u21B5';

} // namespace

QString UserCellDisplayText(const QString& stored)
{
    QString t = stored;
    // Pairs go first, so that CR LF gives one mark and not two.
    t.replace(QStringLiteral("\r\n"), QString(kBreakMark));
    t.replace(u'\r', kBreakMark);
    t.replace(u'\n', kBreakMark);
    return t;
}

QString UserCellStoredText(const QString& shown, const QString& stored)
{
    // An untouched cell keeps its lone CR or LF breaks, which the replace below would turn into CR
    // LF.
    if (shown == UserCellDisplayText(stored))
        return stored;
    QString t = shown;
    t.replace(QString(kBreakMark), QStringLiteral("\r\n"));
    return t;
}

QString ProposedTemplateTitle(const QString& docKey)
{
    const qsizetype slash = docKey.lastIndexOf(u'/');
    return slash < 0 ? docKey : docKey.mid(slash + 1);
}

QStringList SortedTemplateTitles(QStringList titles)
{
    SortIgnoringCase(titles);
    return titles;
}

} // namespace zkl
