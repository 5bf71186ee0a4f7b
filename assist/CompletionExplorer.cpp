/*
 * Turns a code explorer tree into callbacks that the completion can query. They keep a pointer to
 * the tree and search it at every call, so later changes to the tree show up in the answers.
 */
#include "assist/CompletionExplorer.h"

#include "assist/CodeExplorerQueries.h"

namespace zkl {

namespace {

const TExplorerNode* TopGroup(const TExplorerTree& tree, const QString& caption)
{
    for (int i = 0; i < tree.TopCount(); ++i)
        if (tree.Top(i)->Caption == caption)
            return tree.Top(i);
    return nullptr;
}

} // namespace

TExplorerQueries ExplorerQueriesFor(const TExplorerTree& tree, const QString& activeDocKey)
{
    TExplorerQueries q;
    const TExplorerTree* t = &tree;
    q.VariablePos = [t, activeDocKey](const QString& variable) -> int {
        if (t->DocFile().compare(activeDocKey, Qt::CaseInsensitive) != 0)
            return -1;
        const TExplorerNode* g = TopGroup(*t, QStringLiteral("Переменные"));
        if (!g)
            return -1;
        // The first child with a matching caption decides. If its record names another file or its
        // offset text is no number, the answer is -1, even when a later child has the same name.
        for (const auto& c : g->Children) {
            if (c->Caption.compare(variable, Qt::CaseInsensitive) != 0)
                continue;
            if (!c->PathOrCaption.isEmpty() && c->PathOrCaption != t->DocFile())
                return -1;
            bool ok = false;
            const int pos = c->Additional.trimmed().toInt(&ok);
            return ok ? pos : -1;
        }
        return -1;
    };
    q.ClassCaption = [t](const QString& lowerName) -> QString {
        const TExplorerNode* g = TopGroup(*t, QStringLiteral("Классы"));
        if (!g)
            return QString();
        // The caller passes the name in lower case already; the answer is the caption as the tree
        // spells it.
        for (const auto& c : g->Children)
            if (c->Caption.toLower() == lowerName)
                return c->Caption;
        return QString();
    };
    q.Query = [t](int mode, const QString& cls, QStringList* names, QStringList* extras, QStringList* members) {
        QStringList seen, details;
        // A caller may pass null for members or extras; local lists then take their place and are
        // dropped afterwards.
        QueryCodeExplorer(*t, mode, names, members ? members : &seen, cls, extras ? extras : &details);
    };
    q.UserFunctionDeclaration = [t](const QString& caption) { return UserFunctionDeclaration(*t, caption); };
    return q;
}

} // namespace zkl
