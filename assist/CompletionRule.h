#pragma once
// Whether the completion list opens, decided from the character that started
// it and the context, and the contextual items put in front of the static
// list at each opening.
#include <QChar>
#include <QStringList>

#include "core/Settings.h"
#include "assist/CompletionContext.h"
#include "assist/CompletionItems.h"

namespace zkl {

// What opened the list: the character typed when the delay timer started
// (with the modifiers held then), or the shortcut (Ctrl+Space). The rule
// reads characters, not key positions, so ":" and "{" count on any layout.
struct TShowTrigger {
    QChar Typed;          // the typed character; QChar() for the shortcut
    bool Shift = false;
    bool Alt = false;
    bool Ctrl = false;
    static TShowTrigger Shortcut() { return TShowTrigger{}; }
    static TShowTrigger Char(QChar c, bool shift = false, bool alt = false, bool ctrl = false)
    {
        TShowTrigger t;
        t.Typed = c;
        t.Shift = shift;
        t.Alt = alt;
        t.Ctrl = ctrl;
        return t;
    }
};

// The show rule: true when the list may open.
bool CompletionShowRule(const TShowTrigger& trigger, const TCompletionContext& context,
                        const TAppOptions& options);

// The contextual items followed by the static list.
TCompletionList BuildContextCompletion(const TCompletionContext& context, const TAppOptions& options,
                                       const TExplorerQueries& explorer, const TCompletionList& base);

} // namespace zkl
