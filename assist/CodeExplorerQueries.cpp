/*
 * Answers lookups and list requests from an explorer tree whose top nodes are groups, told apart
 * by caption, and whose children are the found entries. An entry's Caption is what is matched or
 * listed, and Additional carries its declaration or file path. Class nodes also hold their members
 * as children and the parent class name in Memo, which is how inherited members are reached. Some
 * queries read only the first group with a caption and others go through all of them, so the order
 * of groups in the tree affects the results. The overloads without a tree pass CodeExplorerTree()
 * on to the full forms.
 */
#include "assist/CodeExplorerQueries.h"

#include <QFileInfo>
#include <QSet>

#include "core/Routines.h"

namespace zkl {

namespace {

// Later groups with the same caption are not looked at. The result is null when there is none, so
// callers test it before use.
const TExplorerNode* FirstGroup(const TExplorerTree& tree, const QString& caption)
{
    for (int i = 0; i < tree.TopCount(); ++i)
        if (tree.Top(i)->Caption == caption)
            return tree.Top(i);
    return nullptr;
}

bool NamesExistingFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

// Appends the members of `cls`, then follows Memo to the parent class and does the same, so own
// members precede inherited ones and an overridden name appears twice. With A extending B and B
// extending A, the third call finds A in `visited` and stops. A parent that has no node in the
// group ends the chain quietly.
void AddClassMembers(const TExplorerNode* classes, const QString& cls, QStringList& names,
                     QStringList& seen, QStringList& details, QSet<const TExplorerNode*>& visited)
{
    const TExplorerNode* node = nullptr;
    for (const auto& c : classes->Children)
        if (c->Caption.compare(cls, Qt::CaseInsensitive) == 0) {
            node = c.get();
            break;
        }
    // Each class once, so a cycle of "extends" ends.
    if (!node || visited.contains(node))
        return;
    visited.insert(node);
    for (const auto& m : node->Children) {
        QString name = m->Caption;
        // Member variables are listed without their "$", while methods keep their brackets.
        if (name.startsWith(u'$'))
            name.remove(0, 1);
        names << name;
        seen << name;
        // An empty string is added for members that are not functions, so names and details keep
        // matching indexes.
        details << (m->Caption.contains(u'(') ? m->Additional : QString());
    }
    if (!node->Memo.isEmpty())
        AddClassMembers(classes, node->Memo, names, seen, details, visited);
}

} // namespace

// Only direct children of the groups are compared, so class members are not found here. The word
// "Foo" matches the captions "foo", "$foo" and "foo()" in any case.
bool FindCodeExplorerSymbol(const TExplorerTree& tree, const QString& word, QString& category,
                            QString& file, QString& extra, int& line, int& column)
{
    category.clear();
    file.clear();
    extra.clear();
    line = 0;
    column = 0;
    QString w = Unquote(word);
    w.replace(u'\\', u'/');
    w = w.toLower();
    if (w.isEmpty() || tree.IsEmpty())
        return false;
    const QString withDollar = u'$' + w;
    const QString withParens = w + QStringLiteral("()");
    bool found = false;
    for (int i = 0; i < tree.TopCount(); ++i) {
        const TExplorerNode* g = tree.Top(i);
        for (const auto& c : g->Children) {
            // Captions are unquoted like the word, so a quoted caption and an unquoted word can
            // still meet.
            const QString cap = Unquote(c->Caption.toLower());
            if (cap == w || cap == withDollar || cap == withParens) {
                category = g->Caption;
                file = c->PathOrCaption;
                extra = c->Additional;
                line = c->Line;
                column = c->Col;
                found = true;
                // Leaves only this group's children: the first match within a group counts, but a
                // match in a later group overwrites the outputs.
                break;
            }
        }
    }
    return found;
}

bool FindCodeExplorerSymbol(const QString& word, QString& category, QString& file,
                            QString& extra, int& line, int& column)
{
    return FindCodeExplorerSymbol(CodeExplorerTree(), word, category, file, extra, line, column);
}

QString UserFunctionDeclaration(const TExplorerTree& tree, const QString& name)
{
    if (name.isEmpty() || tree.IsEmpty())
        return QString();
    const TExplorerNode* g = FirstGroup(tree, ExplorerCat::Functions);
    if (!g)
        return QString();
    for (const auto& c : g->Children)
        if (c->Caption.toLower() == name)
            return c->Additional;
    return QString();
}

QString UserFunctionDeclaration(const QString& name)
{
    return UserFunctionDeclaration(CodeExplorerTree(), name);
}

// The modes share one signature but need different lists, and each checks its own pointers before
// touching the tree. Where both names and details are filled they get one entry each per item, so
// a caller that passes lists of equal length can pair them by index.
void QueryCodeExplorer(const TExplorerTree& tree, int mode, QStringList* names, QStringList* seen,
                       const QString& word, QStringList* details)
{
    const QString w = word.toLower();
    switch (mode) {
    case 1: {
        if (!names || !details)
            return;
        const TExplorerNode* g = FirstGroup(tree, ExplorerCat::Classes);
        if (!g)
            return;
        // The detail of a class is its constructor, meaning a member captioned like the class plus
        // "()" in any case. It is written in the spelling of the class: class "Cart" with member
        // "cart()" gives "Cart()".
        for (const auto& cls : g->Children) {
            names->append(cls->Caption);
            const QString ctor = cls->Caption + QStringLiteral("()");
            bool hasCtor = false;
            for (const auto& m : cls->Children)
                if (m->Caption.compare(ctor, Qt::CaseInsensitive) == 0) {
                    hasCtor = true;
                    break;
                }
            details->append(hasCtor ? ctor : QString());
        }
        return;
    }
    case 2: {
        if (!names || !seen || !details || w.isEmpty())
            return;
        const TExplorerNode* g = FirstGroup(tree, ExplorerCat::Classes);
        if (!g)
            return;
        // Starts empty for each query, so it guards against cycles within this one walk only.
        QSet<const TExplorerNode*> visited;
        AddClassMembers(g, w, *names, *seen, *details, visited);
        return;
    }
    case 3: {
        if (!names)
            return;
        // Both kinds are gathered in one pass, so the names come in tree order and groups with a
        // repeated caption all contribute.
        for (int i = 0; i < tree.TopCount(); ++i) {
            const TExplorerNode* g = tree.Top(i);
            if (g->Caption != ExplorerCat::Addresses && g->Caption != ExplorerCat::Files)
                continue;
            for (const auto& c : g->Children)
                names->append(StripFirstLast(c->Caption));
        }
        return;
    }
    case 4: {
        if (!names || !details)
            return;
        for (int i = 0; i < tree.TopCount(); ++i) {
            const TExplorerNode* g = tree.Top(i);
            if (g->Caption != ExplorerCat::Variables && g->Caption != ExplorerCat::Functions)
                continue;
            for (const auto& c : g->Children) {
                // `seen` is optional here and only read. Captions added by this loop are not put
                // into it, so two equal captions in the tree are both listed.
                if (seen && seen->contains(c->Caption, Qt::CaseInsensitive))
                    continue;
                names->append(c->Caption);
                details->append(c->Caption.contains(u'(') ? c->Additional : QString());
            }
        }
        return;
    }
    case 5: {
        if (!names)
            return;
        for (int i = 0; i < tree.TopCount(); ++i) {
            const TExplorerNode* g = tree.Top(i);
            if (g->Caption != ExplorerCat::Functions)
                continue;
            for (const auto& c : g->Children) {
                const qsizetype open = c->Caption.indexOf(u'(');
                // "foo()" is listed as "foo". A caption without "(" adds an empty string, so the
                // list still gets one entry per function node.
                names->append(open < 0 ? QString() : c->Caption.left(open));
            }
        }
        return;
    }
    default:
        return;
    }
}

void QueryCodeExplorer(int mode, QStringList* names, QStringList* seen, const QString& word,
                       QStringList* details)
{
    QueryCodeExplorer(CodeExplorerTree(), mode, names, seen, word, details);
}

// Empties the list first, so without a files group the caller gets an empty list rather than its
// old content.
void ListIncludedFiles(const TExplorerTree& tree, QStringList& list)
{
    list.clear();
    const TExplorerNode* g = FirstGroup(tree, ExplorerCat::Files);
    if (!g)
        return;
    static const QStringList kinds{QStringLiteral("src"), QStringLiteral("background"),
                                   QStringLiteral("include"), QStringLiteral("require"),
                                   QStringLiteral("require_once")};
    for (const auto& c : g->Children)
        if (kinds.contains(c->Memo) && NamesExistingFile(c->Additional))
            list << c->Additional;
}

void ListIncludedFiles(QStringList& list)
{
    ListIncludedFiles(CodeExplorerTree(), list);
}

} // namespace zkl
