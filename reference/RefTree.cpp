/*
 * Builds the reference tree from the loaded tables and supplies its nodes, icons, word search and
 * pruning. A fill runs in three stages: TreeBuilder creates the nodes away from the widget, groups
 * without an item are pruned when there is a query, and the finished tops are then added and
 * sorted in one go. Events may run while the nodes are built, so the fill watches for a cancel
 * flag, a deleted tree and released tables, and drops everything if one of them turns up. A
 * process-wide set of trees being filled refuses a second fill of the same tree from such an
 * event.
 */
#include "reference/RefTree.h"

#include <QApplication>
#include <QCollator>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QSet>
#include <QTreeWidget>
#include <optional>

#include "platform/MessageBox.h"
#include "reference/RefDescribe.h"
#include "reference/RefPump.h"
#include "reference/RefWordTests.h"
#include "reference/RefTables.h"

namespace zkl {

namespace {

// The role holds the kind number in the text column; the constructor writes it and RefNodeKind
// reads it back, so both must use the same column and role.
constexpr int KindRole = Qt::UserRole;

// The collator is built on first use and shared, because a sort calls it once or more for every
// pair of nodes it compares.
const QCollator& RussianCollator()
{
    static const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Russian, QLocale::Russia));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

// The pointers serve only as keys and are not dereferenced, so an entry may be looked up or
// removed after its tree has been deleted.
QSet<const QTreeWidget*>& FillingTrees()
{
    static QSet<const QTreeWidget*> trees;
    return trees;
}

} // namespace

// ---- nodes ----

TRefTreeItem::TRefTreeItem(const QString& text, int kind)
    : QTreeWidgetItem(QTreeWidgetItem::UserType)
{
    setText(ManualCol, text);
    setData(ManualCol, KindRole, kind);
    setIcon(ManualCol, RefKindIcon(kind));
    // Only groups get a bold count; a tag or object that has member groups shows its count in the
    // normal font.
    if (kind == rikCategory) {
        QFont bold;
        bold.setBold(true);
        setFont(IncCnt2, bold);
    }
}

bool TRefTreeItem::operator<(const QTreeWidgetItem& other) const
{
    // A node outside a tree has no sort column, and a tree may report a negative one; both cases
    // fall back to the text column.
    const int column = treeWidget() ? treeWidget()->sortColumn() : ManualCol;
    const QString a = text(column < 0 ? ManualCol : column);
    const QString b = other.text(column < 0 ? ManualCol : column);
    const int c = RussianCollator().compare(a, b);
    // The collator ignores case, so "Name" and "name" compare equal here. The code point
    // comparison below then puts "Name" first (N is 0x4E, n is 0x6E), which keeps the order the
    // same from one sort to the next.
    if (c != 0)
        return c < 0;
    return a < b; // code points break the tie
}

// A null node and a node without a stored kind both answer rikCategory, the latter because an
// empty variant converts to 0.
int RefNodeKind(const QTreeWidgetItem* node)
{
    return node ? node->data(ManualCol, KindRole).toInt() : rikCategory;
}

namespace {
struct ExplorerGlyph {
    int kind;
    QRgb rgb;
    char letter;
};

// These numbers fall in the gaps of TRefItemKind (25 to 35, and 38), so one icon function can
// serve both sets. A new reference kind must not take a number listed here. Returns null for a
// kind that is not in the table.
const ExplorerGlyph* ExplorerGlyphOf(int kind)
{
    static const ExplorerGlyph glyphs[] = {
        {25, 0x2E7D32, '$'}, {31, 0x558B2F, 'v'}, {26, 0x1565C0, 'f'}, {32, 0x0277BD, 's'},
        {27, 0x6A1B9A, 'C'}, {28, 0x5D4037, 'F'}, {34, 0xAD1457, 'I'}, {35, 0x795548, 'Z'},
        {29, 0x00838F, 'a'}, {33, 0xEF6C00, '@'}, {38, 0x455A64, 'n'}, {30, 0x757575, 0},
    };
    for (const ExplorerGlyph& g : glyphs)
        if (g.kind == kind)
            return &g;
    return nullptr;
}
} // namespace

// Each kind is drawn once and then served from the cache. A kind that no branch knows is cached
// too, as a null icon, so the node simply shows no picture.
QIcon RefKindIcon(int kind)
{
    static QHash<int, QIcon> cache;
    auto it = cache.find(kind);
    if (it != cache.end())
        return *it;
    QIcon icon;
    if (kind == rikCategory) {
        icon = QIcon::fromTheme(QStringLiteral("folder"));
        // A desktop theme may lack a folder icon, so a small one is drawn instead.
        if (icon.isNull()) {
            QPixmap pm(16, 16);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            p.setPen(QColor(0x80, 0x60, 0x00));
            p.setBrush(QColor(0xF0, 0xC8, 0x50));
            p.drawRect(1, 4, 13, 9);
            icon = QIcon(pm);
        }
    } else if (IsRefItemKind(kind)) {
        QPixmap pm(16, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(RefKindColor(kind));
        p.drawRoundedRect(QRectF(3, 3, 10, 10), 3, 3);
        icon = QIcon(pm);
    } else if (const ExplorerGlyph* g = ExplorerGlyphOf(kind)) {
        // The code explorer's kinds share the numbers: a letter on a tile.
        QPixmap pm(16, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The table's colours carry no alpha byte; fromRgb ignores alpha and gives an opaque
        // colour, whereas fromRgba would make the tile invisible.
        p.setBrush(QColor::fromRgb(g->rgb));
        if (kind == 30)
            p.drawEllipse(QRectF(5, 5, 6, 6)); // an occurrence: a plain dot
        else
            p.drawRoundedRect(QRectF(1, 1, 14, 14), 3, 3);
        if (g->letter) {
            QFont f = p.font();
            f.setPixelSize(11);
            f.setBold(true);
            p.setFont(f);
            p.setPen(Qt::white);
            p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString(QLatin1Char(g->letter)));
        }
        icon = QIcon(pm);
    }
    cache.insert(kind, icon);
    return icon;
}

void SetUpReferenceTree(QTreeWidget* tree)
{
    tree->setColumnCount(2);
    tree->setHeaderHidden(true);
    tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Lets the view measure one row instead of thousands; it holds only while all rows have the
    // same height.
    tree->setUniformRowHeights(true);
    // The last column would otherwise be stretched whatever its own resize mode says, and the
    // count column could not shrink to its contents.
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(ManualCol, QHeaderView::Stretch);
    tree->header()->setSectionResizeMode(IncCnt2, QHeaderView::ResizeToContents);
}

// ---- words ----

bool AllWordsContained(const QString& query, const QString& text)
{
    // Trimmed of blanks and control characters at both ends, then split at
    // every single blank; a word is used as it stands unless it is blank.
    int from = 0, to = query.size();
    while (from < to && query[from].unicode() <= 32)
        ++from;
    while (to > from && query[to - 1].unicode() <= 32)
        --to;
    const QStringList words = query.mid(from, to - from).split(QLatin1Char(' '));
    for (const QString& word : words) {
        if (word.trimmed().isEmpty())
            continue;
        // Qt's case-insensitive search folds case by Unicode ("ТАБЛИЦА").
        if (!text.contains(word, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

// Returns the first direct child whose text matches exactly, case included, or null. Events may
// run before each comparison, so the child count is read afresh on every round.
QTreeWidgetItem* FindChildByText(QTreeWidgetItem* node, const QString& text)
{
    if (!node)
        return nullptr;
    for (int i = 0; i < node->childCount(); ++i) {
        PumpRefEvents();
        if (node->child(i)->text(ManualCol) == text)
            return node->child(i);
    }
    return nullptr;
}

namespace {

// Top nodes keep the count of the groups their build added; a group below
// them shows what is left in it.
bool PruneEmptyBranch(QTreeWidgetItem* node, int categoryKind, bool top = true)
{
    bool hasItem = false;
    bool pruned = false;
    // Deleting a child takes it out of its parent and shifts the later ones down, so the walk goes
    // backwards. It does not stop at the first item found, because the remaining empty groups must
    // go as well.
    for (int i = node->childCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* child = node->child(i);
        if (RefNodeKind(child) != categoryKind)
            hasItem = true; // an item stays with everything below it
        else if (PruneEmptyBranch(child, categoryKind, false))
            hasItem = true;
        else {
            delete child;
            pruned = true;
        }
    }
    // If two of five subgroups were deleted, the count changes from 5 to 3. A node left without
    // children needs no new text, since it is about to be deleted.
    if (pruned && !top && node->childCount() > 0)
        node->setText(IncCnt2, QString::number(node->childCount()));
    return hasItem;
}

// One fill: the nodes are built apart from the tree and handed over at the
// end, so the tree is laid out and sorted once.
class TreeBuilder {
public:
    TreeBuilder(QProgressBar* progress, const QString& query, const bool* cancel, QTreeWidget* tree)
        : progress_(progress), query_(query), cancel_(cancel), tree_(tree)
    {
    }
    // Until TakeTops is called the builder owns the tops, and deleting a top deletes its whole
    // subtree. An abandoned build therefore leaves no nodes behind.
    ~TreeBuilder() { qDeleteAll(tops_); }

    bool Build();
    // Hands the ownership to the caller; the list is cleared so that the destructor does not
    // delete the same nodes again.
    QList<QTreeWidgetItem*> TakeTops()
    {
        QList<QTreeWidgetItem*> t = tops_;
        tops_.clear();
        return t;
    }
    // Counts the nodes made by Item only. Groups and member nodes are left out, so the number can
    // be compared with ReferenceTreeItemCount.
    int items = 0;

private:
    QTreeWidgetItem* Top(const QString& text)
    {
        auto* node = new TRefTreeItem(text, rikCategory);
        tops_.append(node);
        return node;
    }
    static QTreeWidgetItem* Add(QTreeWidgetItem* parent, const QString& text, int kind)
    {
        auto* node = new TRefTreeItem(text, kind);
        parent->addChild(node);
        // The count is written after the child has been added, so it already includes the new
        // child: the first one gives "1".
        parent->setText(IncCnt2, QString::number(parent->childCount()));
        return node;
    }
    // Rows of one category share a single group even when they do not stand next to each other in
    // the table; the group is created for the first row that needs it.
    QTreeWidgetItem* Category(QTreeWidgetItem* parent, const QString& text)
    {
        QTreeWidgetItem* node = FindChildByText(parent, text);
        return node ? node : Add(parent, text, rikCategory);
    }
    QTreeWidgetItem* Item(QTreeWidgetItem* parent, const QString& text, int kind)
    {
        ++items;
        return Add(parent, text, kind);
    }
    // Once a member node: events may run.
    QTreeWidgetItem* Member(QTreeWidgetItem* parent, const QString& text, int kind)
    {
        PumpRefEvents();
        return Add(parent, text, kind);
    }
    // Before each row: progress, events, and whether to go on at all.
    bool Row(int index, int rows)
    {
        // Index 0 always updates the bar, so every table starts with its own range; later updates
        // wait until a pump is due. With the 112 HTML tags the maximum is 111, the index of the
        // last row.
        if (progress_ && (index == 0 || RefPumpDue())) {
            if (progress_->maximum() != rows - 1)
                progress_->setMaximum(rows - 1);
            progress_->setValue(index);
        }
        PumpRefEvents();
        // The test comes after the pump because the events just run may have set the cancel flag,
        // closed the tree or released the tables. A false answer must end the build before the row
        // is read.
        return !Stopped();
    }
    bool Stopped() const { return (cancel_ && *cancel_) || !tree_ || !ReferenceReady(); }
    // All words must occur in the same text: a row with one word in its name and the other only in
    // its description does not pass. An empty query lets every row through.
    bool Passes(std::initializer_list<QString> texts) const
    {
        if (query_.isEmpty())
            return true;
        for (const QString& t : texts)
            if (AllWordsContained(query_, t))
                return true;
        return false;
    }
    void AttributeNodes(QTreeWidgetItem* parent, const TRefStrings& names)
    {
        // The scratch list is reused for every attribute name; its values become children of that
        // attribute.
        for (const QString& name : names) {
            QTreeWidgetItem* attr = Member(parent, name, rikAttribute);
            AttrValueList(name, &scratch_);
            for (const QString& v : scratch_)
                Member(attr, v, rikAttrValue);
        }
    }
    // Walks a table whose rows need no member nodes. The requires tests adapt it to the record at
    // compile time: Description may be a string list or a plain string, and a record without
    // Category still compiles because that branch is dropped. Returns false as soon as Row says to
    // stop.
    template <typename Table, typename TitleOf>
    bool Simple(QTreeWidgetItem* parent, const Table& table, int kind, bool byCategory, TitleOf title)
    {
        const int rows = int(table.size());
        for (int i = 0; i < rows; ++i) {
            if (!Row(i, rows))
                return false;
            const auto& r = table[i];
            if constexpr (requires { r.Description.Count(); }) {
                if (!Passes({r.Name, RefListText(r.Description)}))
                    continue;
            } else {
                if (!Passes({r.Name, r.Description}))
                    continue;
            }
            QTreeWidgetItem* under = parent;
            if constexpr (requires { r.Category; }) {
                if (byCategory)
                    under = Category(parent, r.Category);
            }
            Item(under, title(r), kind);
        }
        return true;
    }

    // Guarded pointers turn null when an event deletes the widget. The cancel flag is a raw
    // pointer, so the caller must keep it alive until the build returns.
    QPointer<QProgressBar> progress_;
    QString query_;
    const bool* cancel_;
    QPointer<QTreeWidget> tree_;
    QList<QTreeWidgetItem*> tops_;
    QStringList scratch_;
};

QString Paren(const QString& s) { return s + QStringLiteral("()"); }

// Walks eighteen of the tables; with an empty query the item nodes come to 2,697 rows plus the
// VRML node rows. The order here affects only the progress, since the tree is sorted afterwards.
// On false the nodes made so far stay with the builder.
bool TreeBuilder::Build()
{
    const auto name = [](const auto& r) { return r.Name; };
    const auto dollar = [](const auto& r) { return QLatin1Char('$') + r.Name; };
    const auto call = [](const auto& r) { return Paren(r.Name); };

    // HTML
    {
        QTreeWidgetItem* top = Top(QStringLiteral("HTML"));
        for (int i = 0; i < HTMLTagCount; ++i) {
            if (!Row(i, HTMLTagCount))
                return false;
            const THTMLTags& r = HTMLTagTable[i];
            if (!Passes({r.Name, RefListText(r.Description), RefListText(r.Attributes), RefListText(r.Events)}))
                continue;
            QTreeWidgetItem* item = Item(Category(top, r.Category), QLatin1Char('<') + r.Name.toLower() + QLatin1Char('>'),
                                         rikHTMLTag);
            if (r.Attributes.Count() > 0)
                AttributeNodes(Member(item, QStringLiteral("Атрибуты"), rikCategory), r.Attributes);
            if (r.Events.Count() > 0) {
                QTreeWidgetItem* events = Member(item, QStringLiteral("События"), rikCategory);
                for (const QString& e : r.Events)
                    Member(events, e, rikEvent);
            }
        }
    }
    // PHP
    {
        QTreeWidgetItem* top = Top(QStringLiteral("PHP"));
        if (!Simple(Add(top, QStringLiteral("PHP функции"), rikCategory), PHPFunctionTable, rikPHPFunction, true, call))
            return false;
        if (!Simple(Add(top, QStringLiteral("PHP переменные"), rikCategory), PHPVarTable, rikPHPVar, true, dollar))
            return false;
        if (!Simple(Add(top, QStringLiteral("PHP опции компилятора"), rikCategory), CompileOptionTable,
                    rikPHPCompileOption, false, [](const auto& r) { return QStringLiteral("--") + r.Name; }))
            return false;
        if (!Simple(Add(top, QStringLiteral("PHP директивы"), rikCategory), DirectiveTable, rikPHPDirective, false, name))
            return false;
    }
    // PERL
    {
        QTreeWidgetItem* top = Top(QStringLiteral("PERL"));
        if (!Simple(Add(top, QStringLiteral("Perl функции"), rikCategory), PerlFuncTable, rikPerlFunction, true, call))
            return false;
        if (!Simple(Add(top, QStringLiteral("Perl переменные"), rikCategory), PerlVarTable, rikPerlVar, false, dollar))
            return false;
        // Only an entry whose syntax shows a parenthesis is titled as a call; the others keep
        // their bare name.
        if (!Simple(Add(top, QStringLiteral("Perl API"), rikCategory), PerlAPITable, rikPerlAPI, false,
                    [](const TPerlAPI& r) { return r.Syntax.contains(QLatin1Char('(')) ? Paren(r.Name) : r.Name; }))
            return false;
        if (!Simple(Add(top, QStringLiteral("Perl ключевые слова"), rikCategory), PerlKeywordTable, rikPerlKeyword, false,
                    name))
            return false;
    }
    // JS
    {
        QTreeWidgetItem* top = Top(QStringLiteral("JS"));
        for (int i = 0; i < JSCount; ++i) {
            if (!Row(i, JSCount))
                return false;
            const TJS& r = JSTable[i];
            if (!Passes({r.Name, r.Description, RefListText(r.Properties), RefListText(r.Methods), RefListText(r.Events)}))
                continue;
            QTreeWidgetItem* item = Item(top, r.Name, rikJSObject);
            if (r.Properties.Count() > 0) {
                QTreeWidgetItem* g = Member(item, QStringLiteral("Свойства"), rikCategory);
                for (const QString& p : r.Properties)
                    Member(g, p, rikJSProperty);
            }
            if (r.Methods.Count() > 0) {
                QTreeWidgetItem* g = Member(item, QStringLiteral("Методы"), rikCategory);
                for (const QString& m : r.Methods)
                    Member(g, Paren(m), rikJSMethod);
            }
            if (r.Events.Count() > 0) {
                QTreeWidgetItem* g = Member(item, QStringLiteral("События"), rikCategory);
                for (const QString& e : r.Events)
                    Member(g, e, rikJSEvent);
            }
        }
    }
    // VBS
    {
        QTreeWidgetItem* top = Top(QStringLiteral("VBS"));
        if (!Simple(Add(top, QStringLiteral("VBS функции"), rikCategory), VBSTable, rikVBSFunction, false, call))
            return false;
        if (!Simple(Add(top, QStringLiteral("VBS типы"), rikCategory), VBSTypeTable, rikVBSType, false, name))
            return false;
    }
    // CURL
    if (!Simple(Top(QStringLiteral("CURL")), CurlTable, rikCurlOption, true, name))
        return false;
    // VRML: only the node rows stand in the tree.
    {
        QTreeWidgetItem* top = Top(QStringLiteral("VRML"));
        for (int i = 0; i < VRMLCount; ++i) {
            if (!Row(i, VRMLCount))
                return false;
            const TVRML& r = VRMLTable[i];
            // Row has already been called, so the progress runs over all 355 rows although the
            // other rows give no node.
            if (!IsVrmlNodeRow(r))
                continue;
            if (!Passes({r.Name, RefListText(r.Fields), RefListText(r.Description)}))
                continue;
            QTreeWidgetItem* item = Item(Category(top, r.Category), r.Name, rikVRMLElement);
            if (r.Fields.Count() > 0) {
                QTreeWidgetItem* g = Member(item, QStringLiteral("Поля"), rikCategory);
                for (const QString& f : r.Fields) {
                    if (f.trimmed().isEmpty())
                        continue;
                    // A field may have a row of its own in VRMLTable. If that row's syntax has a
                    // parenthesis the field is shown as a call; a negative index means no such
                    // row, and it must be tested before the table is indexed.
                    const int at = VrmlElemIndex(f);
                    const bool call = at >= 0 && VRMLTable[at].Syntax.contains(QLatin1Char('('));
                    Member(g, call ? Paren(f) : f, rikVRMLElement);
                }
            }
        }
    }
    // CSS
    {
        QTreeWidgetItem* top = Top(QStringLiteral("CSS"));
        for (int i = 0; i < CSSCount; ++i) {
            if (!Row(i, CSSCount))
                return false;
            const TCSS& r = CSSTable[i];
            if (!Passes({r.Name, r.Description, RefListText(r.Values)}))
                continue;
            QTreeWidgetItem* item = Item(Category(top, r.Category), r.Name, rikCSSProperty);
            // A list copied from the installed fonts is not spread out as value nodes, though it
            // is still passed to the query test above.
            if (!r.Values.HoldsFontNames())
                for (const QString& v : r.Values)
                    Member(item, v, rikCSSValue);
        }
    }
    // ASP
    if (!Simple(Top(QStringLiteral("ASP")), ASPTable, rikASP, true, name))
        return false;
    // WML
    {
        QTreeWidgetItem* top = Top(QStringLiteral("WML"));
        for (int i = 0; i < WMLTagCount; ++i) {
            if (!Row(i, WMLTagCount))
                return false;
            const TWMLTags& r = WMLTagTable[i];
            if (!Passes({r.Name, RefListText(r.Description), RefListText(r.Attributes)}))
                continue;
            // WML attributes hang directly under the tag, without the group node that HTML tags
            // have.
            AttributeNodes(Item(top, r.Name, rikWMLTag), r.Attributes);
        }
    }
    // SSI
    if (!Simple(Top(QStringLiteral("SSI")), SSITable, rikSSI, true, name))
        return false;
    // Events can also run while the members of the last row are added, after the last Row call, so
    // the stop conditions are tested once more.
    return !Stopped();
}

} // namespace

// Prunes a tree already on screen. The group number is a parameter, so trees that mark their
// groups with another kind can use it too; top nodes of a different kind are left alone.
void PruneReferenceTree(QTreeWidget* tree, int categoryKind)
{
    if (!tree)
        return;
    for (int i = tree->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* top = tree->topLevelItem(i);
        if (RefNodeKind(top) == categoryKind && !PruneEmptyBranch(top, categoryKind))
            delete tree->takeTopLevelItem(i);
    }
}

bool ReferenceTreeFilling(const QTreeWidget* tree) { return FillingTrees().contains(tree); }

// Replaces the contents of the tree with the rows that match the query and reports how many there
// are. A null tree or one already being filled is left untouched, with only Total set. The bar,
// the label and the cancel flag may be null.
TRefTreeFill FillReferenceTree(QTreeWidget* tree, QProgressBar* progress, QLabel* count, const QString& query,
                               const bool* cancel)
{
    TRefTreeFill result;
    result.Total = ReferenceTreeItemCount();
    if (!tree || ReferenceTreeFilling(tree))
        return result;
    QPointer<QTreeWidget> guard(tree);
    QPointer<QLabel> label(count);
    FillingTrees().insert(tree);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (tree->columnCount() < 2)
        tree->setColumnCount(2);
    // With sorting on, the view could sort again on insertion; the single sortItems call below
    // does the work instead.
    tree->setSortingEnabled(false);
    // The old contents go before the build starts, so a cancelled fill leaves the tree empty.
    tree->clear();

    TreeBuilder builder(progress, query, cancel, tree);
    const bool complete = builder.Build();
    // The tree may be gone here, so its pointer is used only as a key. The builder's destructor
    // frees the nodes.
    if (!guard || !complete) {
        // Cancelled, the tree gone, or the tables released: nothing is shown.
        result.Cancelled = true;
        FillingTrees().remove(tree);
        QApplication::restoreOverrideCursor();
        return result;
    }
    result.Items = builder.items;
    QList<QTreeWidgetItem*> tops = builder.TakeTops();
    if (!query.isEmpty()) {
        // Every top is created before its rows are tested, so a query can leave tops without
        // items. The list entry is removed together with the node, or addTopLevelItems would
        // receive a deleted pointer.
        for (int i = tops.size() - 1; i >= 0; --i) {
            if (!PruneEmptyBranch(tops[i], rikCategory)) {
                delete tops[i];
                tops.removeAt(i);
            }
        }
    }
    if (label)
        label->setText(QStringLiteral("%1 из %2").arg(result.Items).arg(result.Total));
    // The tree owns the nodes from here on.
    tree->addTopLevelItems(tops);
    // Sorts every level, the tops included, so ASP comes first although HTML was built first.
    tree->sortItems(ManualCol, Qt::AscendingOrder);
    // The mark and the wait cursor are cleared before the message is shown, so it appears with the
    // normal cursor and a new fill of this tree is no longer refused.
    FillingTrees().remove(tree);
    QApplication::restoreOverrideCursor();
    if (!query.isEmpty() && result.Items == 0)
        ShowMessage(MsgKind::Information,
                    FormatText(QStringLiteral("Не найдено ни одного элемента,\n\rсодержащего слова: \"%s\"!"), {query}),
                    MsgButtons::Ok, tree->window());
    return result;
}

} // namespace zkl
