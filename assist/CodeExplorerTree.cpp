/*
 * Turns the flat list of scan records into a tree of groups, items and occurrences, and answers
 * lookups on it. A fill saves the old expanded states, builds the new tree record by record with
 * the help of lookup hashes, sorts each level and then empties the hashes. Those hashes hold raw
 * pointers to nodes owned through unique_ptr, so a child list can grow without making them
 * invalid. In a compact fill the occurrences stay small entries that index the tree's file list
 * until MakeOccurrences turns them into nodes.
 */
#include "assist/CodeExplorerTree.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>

#include "core/Routines.h"

namespace zkl {

// Searches the parent's children one by one, so the cost grows with the row. A top node has no
// Parent and gives -1, not its row at the top level.
int TExplorerNode::IndexInParent() const
{
    if (!Parent)
        return -1;
    for (size_t i = 0; i < Parent->Children.size(); ++i)
        if (Parent->Children[i].get() == this)
            return int(i);
    return -1;
}

QString ReferencedFileExt(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return QString();
    // For `logo.png"` the dot is at 4, the rest is `png"`, and dropping the quote leaves `png`.
    QString ext = name.mid(dot + 1);
    if (ext.endsWith(u'"'))
        ext.chop(1);
    return ext;
}

// The order of the tests counts: a category that is none of variables, functions, classes,
// identifiers or files is taken as an address, so only files get as far as the extension checks.
int ExplorerImageIndex(const QString& category, const QString& name, const QString& extra)
{
    using namespace ExplorerImage;
    if (category == ExplorerCat::Variables)
        return name.contains(u'$') ? Variable : VarKeyword;
    if (category == ExplorerCat::Functions)
        return extra.toLower().startsWith(u"sub") ? SubFunction : Function;
    if (category == ExplorerCat::Classes)
        return Class;
    if (category == ExplorerCat::Identifiers)
        return extra == u"id" ? Id : NameAttr;
    if (category != ExplorerCat::Files)
        return name.contains(u'@') ? MailAddress : Address;
    const QString ext = ReferencedFileExt(name);
    if (IsImageExt(ext))
        return ImageFile;
    if (IsArchiveExt(ext))
        return ArchiveFile;
    return File;
}

QString OccurrenceCaption(int line, const QString& file, const QString& docFile)
{
    QString caption = QStringLiteral("Строка %1").arg(line);
    if (file != docFile) {
        const qsizetype slash = file.lastIndexOf(u'/');
        caption += QStringLiteral(" - (") + file.mid(slash + 1) + u')';
    }
    return caption;
}

QString OccurrenceCaption(const TCodeExplRec& r, const QString& docFile)
{
    return OccurrenceCaption(r.Line, r.FileName, docFile);
}

namespace {
const QCollator& Collator()
{
    // Built once, on first use. With numeric mode off digits compare one by one, so "Строка 10"
    // sorts before "Строка 2".
    static const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Russian, QLocale::Russia));
        c.setCaseSensitivity(Qt::CaseSensitive);
        c.setNumericMode(false);
        return c;
    }();
    return collator;
}
} // namespace

int CompareCaptions(const QString& a, const QString& b)
{
    return Collator().compare(a, b);
}

void TExplorerTree::Clear()
{
    top_.clear();
    docFile_.clear();
    files_.clear();
}

TExplorerNode* TExplorerTree::ChildAt(TExplorerNode* parent, int row) const
{
    const auto& list = parent ? parent->Children : top_;
    if (row < 0 || size_t(row) >= list.size())
        return nullptr;
    return list[size_t(row)].get();
}

// Counts made nodes only: an item whose occurrences still wait gives 0 here although RowsBelow
// counts them, so MakeOccurrences has to run before its rows are asked for.
int TExplorerTree::RowCount(const TExplorerNode* parent) const
{
    return int(parent ? parent->Children.size() : top_.size());
}

// Lists a node before its children. As FillWith keeps the first entry of a caption, a node's state
// wins over that of a descendant with the same caption.
void TExplorerTree::SaveExpandedState(const TExplorerNode* n, QList<TExpandedCats>& out)
{
    out << TExpandedCats{n->Caption, n->Expanded};
    for (const auto& c : n->Children)
        SaveExpandedState(c.get(), out);
}

QList<TExpandedCats> TExplorerTree::SaveAllExpandedStates() const
{
    QList<TExpandedCats> out;
    for (const auto& n : top_)
        SaveExpandedState(n.get(), out);
    return out;
}

bool TExplorerTree::ExpandedStateOf(const QString& caption) const
{
    // The first saved entry of the caption.
    const auto it = savedIndex_.constFind(caption);
    return it != savedIndex_.constEnd() ? it.value() : !collapseCats_;
}

TExplorerNode* TExplorerTree::AddTop(std::unique_ptr<TExplorerNode> n)
{
    TExplorerNode* raw = n.get();
    top_.push_back(std::move(n));
    // The first group with a caption keeps the index entry, so later records of that category go
    // on finding the same node.
    if (!topIndex_.contains(raw->Caption))
        topIndex_.insert(raw->Caption, raw);
    return raw;
}

TExplorerNode* TExplorerTree::AddChild(TExplorerNode* parent, std::unique_ptr<TExplorerNode> n)
{
    TExplorerNode* raw = n.get();
    raw->Parent = parent;
    parent->Children.push_back(std::move(n));
    // The key is lower-cased here just as in FindClassMemberNode; the two must agree, or a
    // repeated name would get a second node.
    auto& lower = lowerIndex_[parent];
    const QString key = raw->Caption.toLower();
    if (!lower.contains(key))
        lower.insert(key, raw);
    // Only direct children of the classes group enter this index, so a function or a class member
    // is not taken for an owner class.
    if (parent == topIndex_.value(ExplorerCat::Classes) && !exactClassIndex_.contains(raw->Caption))
        exactClassIndex_.insert(raw->Caption, raw);
    return raw;
}

TExplorerNode* TExplorerTree::FindClassMemberNode(const QString& category, const QString& owner,
                                                  const QString& name, TExplorerNode*& item)
{
    item = nullptr;
    if (top_.empty())
        return nullptr;
    TExplorerNode* q = nullptr;
    // A record with an owner is looked up among the classes alone, whatever its category; to be
    // found, the class has to have been added earlier and spelled in the same case.
    if (!owner.isEmpty())
        q = exactClassIndex_.value(owner); // members by the exact class caption
    else
        q = topIndex_.value(category);
    if (q && !q->Children.empty())
        item = lowerIndex_.value(q).value(name.toLower());
    return q;
}

void TExplorerTree::AddExplorerNode(const TCodeExplRec& r)
{
    TExplorerNode* item = nullptr;
    TExplorerNode* q = FindClassMemberNode(r.Category, r.OwnerClass, r.Name, item);
    if (!q) {
        auto g = std::make_unique<TExplorerNode>();
        g->Caption = r.Category;
        g->StateIndex = ExplorerImage::Group;
        q = AddTop(std::move(g));
    }
    TExplorerNode* n = item;
    if (!n) {
        auto c = std::make_unique<TExplorerNode>();
        c->Caption = r.Name;
        c->Line = r.Line;
        c->Col = r.Column;
        c->Additional = r.Extra;
        c->PathOrCaption = r.FileName;
        c->Memo = r.Keyword;
        c->StateIndex = ExplorerImageIndex(r.Category, r.Name, r.Extra);
        n = AddChild(q, std::move(c));
        if (!r.OwnerClass.isEmpty())
            q->Expanded = ExpandedStateOf(q->Caption);
    }
    // Classes get no occurrences, because the children of a class node are its members.
    if (r.Category != ExplorerCat::Classes && compact_) {
        n->Occurrences.push_back({r.Line, r.Column, FileIndex(r.FileName)});
    } else if (r.Category != ExplorerCat::Classes) {
        auto o = std::make_unique<TExplorerNode>();
        o->Caption = OccurrenceCaption(r, docFile_);
        o->Line = r.Line;
        o->Col = r.Column;
        o->PathOrCaption = r.FileName;
        o->StateIndex = ExplorerImage::Occurrence;
        AddChild(n, std::move(o));
    }
    if (!item)
        q->Expanded = ExpandedStateOf(q->Caption);
}

// Stores each path once and hands out its position. During a fill files_ only grows, so an index
// already given to an occurrence stays valid.
int TExplorerTree::FileIndex(const QString& file)
{
    const auto it = fileIndex_.constFind(file);
    if (it != fileIndex_.cend())
        return *it;
    files_ << file;
    fileIndex_.insert(file, int(files_.size() - 1));
    return int(files_.size() - 1);
}

void TExplorerTree::MakeOccurrences(TExplorerNode* n) const
{
    if (!n || n->Occurrences.empty())
        return;
    n->Children.reserve(n->Children.size() + n->Occurrences.size());
    for (const TOccurrenceRef& ref : n->Occurrences) {
        auto o = std::make_unique<TExplorerNode>();
        const QString& file = files_.at(ref.File);
        o->Caption = OccurrenceCaption(ref.Line, file, docFile_);
        o->Line = ref.Line;
        o->Col = ref.Col;
        o->PathOrCaption = file;
        o->StateIndex = ExplorerImage::Occurrence;
        // Parent is set by hand rather than through AddChild: the lookup hashes serve a fill
        // alone, and this method is const.
        o->Parent = n;
        n->Children.push_back(std::move(o));
    }
    // Assigning a fresh vector gives the memory back, which clear() would not. A second call then
    // finds nothing waiting and returns at once.
    n->Occurrences = std::vector<TOccurrenceRef>();
}

void TExplorerTree::MakeAllOccurrences()
{
    std::function<void(TExplorerNode*)> make = [&](TExplorerNode* n) {
        // Runs before the children are walked; the nodes it makes are visited too but have nothing
        // waiting.
        MakeOccurrences(n);
        for (const auto& c : n->Children)
            make(c.get());
    };
    for (const auto& n : top_)
        make(n.get());
}

namespace {
// Waiting occurrences in the order their nodes would sort in (every
// occurrence is a leaf, so an item holds either kind of child, never both).
void SortOccurrences(std::vector<TOccurrenceRef>& refs, const QStringList& files,
                     const QString& docFile)
{
    if (refs.size() < 2) {
        refs.shrink_to_fit();
        return;
    }
    std::vector<std::pair<QCollatorSortKey, TOccurrenceRef>> keyed;
    keyed.reserve(refs.size());
    for (const TOccurrenceRef& ref : refs)
        keyed.emplace_back(Collator().sortKey(OccurrenceCaption(ref.Line, files.at(ref.File), docFile)), ref);
    // Two hits on one line of one file have equal captions; the stable sort keeps them in the
    // order of their records.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return a.first.compare(b.first) < 0;
    });
    for (size_t i = 0; i < refs.size(); ++i)
        refs[i] = keyed[i].second;
    refs.shrink_to_fit(); // kept while the tree is shown
}

void SortLevel(std::vector<std::unique_ptr<TExplorerNode>>& list, const QStringList& files,
               const QString& docFile)
{
    if (list.size() > 1) {
        // Sort keys once per node rather than a collation per comparison.
        std::vector<std::pair<QCollatorSortKey, std::unique_ptr<TExplorerNode>>> keyed;
        keyed.reserve(list.size());
        // std::move is only a cast here: the pointer is taken inside emplace_back, after the key
        // has been computed from the caption.
        for (auto& n : list)
            keyed.emplace_back(Collator().sortKey(n->Caption), std::move(n));
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
            return a.first.compare(b.first) < 0;
        });
        for (size_t i = 0; i < list.size(); ++i)
            list[i] = std::move(keyed[i].second);
    }
    for (auto& n : list) {
        SortOccurrences(n->Occurrences, files, docFile);
        SortLevel(n->Children, files, docFile);
    }
}
} // namespace

void TExplorerTree::SortAll()
{
    SortLevel(top_, files_, docFile_);
}

void TExplorerTree::Fill(const QList<TCodeExplRec>& records, const QString& docFile,
                         bool collapseCats, const std::atomic<bool>* stop)
{
    // The states are collected before FillWith starts, because it drops the old nodes.
    FillWith(records, docFile, collapseCats, SaveAllExpandedStates(),
             [stop] { return stop && stop->load(); });
}

namespace {
// Every node that can carry an expanded state of its own: occurrences have
// no children, and their captions ("Строка N") are never the caption of a
// group or a class, so leaving them out changes no state and keeps the
// lists a fraction of the tree.
template <class Fn>
void WalkNodes(const std::vector<std::unique_ptr<TExplorerNode>>& list, const Fn& fn)
{
    for (const auto& n : list) {
        if (n->IsOccurrence())
            continue;
        fn(*n);
        WalkNodes(n->Children, fn);
    }
}
} // namespace

QStringList TExplorerTree::AllCaptions() const
{
    qsizetype count = 0;
    WalkNodes(top_, [&](const TExplorerNode&) { ++count; });
    QStringList out;
    out.reserve(count); // kept while the tree is shown: no spare room
    WalkNodes(top_, [&](const TExplorerNode& n) { out << n.Caption; });
    return out;
}

// Flag i belongs to caption i of AllCaptions as long as the tree has not changed between the two
// calls, since both use the same walk.
std::vector<char> TExplorerTree::AllExpandedFlags() const
{
    std::vector<char> out;
    WalkNodes(top_, [&](const TExplorerNode& n) { out.push_back(n.Expanded ? 1 : 0); });
    return out;
}

void TExplorerTree::FillWith(const QList<TCodeExplRec>& records, const QString& docFile,
                             bool collapseCats, const QList<TExpandedCats>& saved,
                             const std::function<bool()>& stop, bool keepOccurrencesCompact)
{
    compact_ = keepOccurrencesCompact;
    files_.clear();
    fileIndex_.clear();
    savedIndex_.clear();
    for (const TExpandedCats& e : saved)
        if (!savedIndex_.contains(e.Caption))
            savedIndex_.insert(e.Caption, e.Expanded);
    collapseCats_ = collapseCats;
    top_.clear();
    topIndex_.clear();
    lowerIndex_.clear();
    exactClassIndex_.clear();
    // Has to be set before the records are added, because occurrence captions compare each
    // record's file with it.
    docFile_ = docFile;
    for (const TCodeExplRec& r : records) {
        // An empty function means the fill cannot be stopped. After a stop the records added so
        // far are still sorted and stay as a partial tree.
        if (stop && stop())
            break;
        AddExplorerNode(r);
    }
    SortAll();
    // The hashes are of no use after the fill, but files_ stays: waiting occurrences index into
    // it.
    fileIndex_.clear();
    savedIndex_.clear();
    topIndex_.clear();
    lowerIndex_.clear();
    exactClassIndex_.clear();
}

TExplorerTree& CodeExplorerTree()
{
    static TExplorerTree tree;
    return tree;
}

} // namespace zkl
