#pragma once
// The code explorer's tree as plain data: group nodes by category, item
// nodes by name (classes with their members under "Классы"), occurrence
// nodes "Строка N". The panel shows it and the completion, hints and the
// word under the mouse query it. Every level is sorted by caption with a
// pinned Russian collation (stable, so of two equal captions the first added
// stays first), the same on every machine.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "assist/CodeExplorerScan.h"

namespace zkl {

// An occurrence kept as three numbers until its row is wanted: a big tree
// makes occurrence nodes only under the items the user opens. File is an
// index into the tree's list of files.
struct TOccurrenceRef {
    int Line = 0;
    int Col = 0;
    int File = 0;
};

struct TExplorerNode {
    QString Caption;       // ObjectlCol
    int Line = 0;          // 0 on group nodes
    int Col = 0;
    QString Additional;    // Extra: a declaration, a resolved path, an offset
    QString PathOrCaption; // FileName
    QString Memo;          // Keyword: for a class its parent class
    int StateIndex = 0;    // image of ilManuals
    bool Expanded = false;
    TExplorerNode* Parent = nullptr;
    std::vector<std::unique_ptr<TExplorerNode>> Children;
    // Occurrences not made into Children yet, in their sorted order (see
    // TExplorerTree::MakeOccurrences); empty once they are made.
    std::vector<TOccurrenceRef> Occurrences;

    int ChildCount() const { return int(Children.size()); }
    TExplorerNode* Child(int i) const { return Children[size_t(i)].get(); }
    // Child rows, made or waiting.
    qsizetype RowsBelow() const { return qsizetype(Children.size() + Occurrences.size()); }
    bool HasChildren() const { return RowsBelow() > 0; }
    // The IncCnt column: the number of children, empty for none.
    QString IncCnt() const { return HasChildren() ? QString::number(RowsBelow()) : QString(); }
    bool IsGroup() const { return Parent == nullptr; }
    bool IsOccurrence() const { return StateIndex == 30; }
    int IndexInParent() const;
};

struct TExpandedCats {
    QString Caption;
    bool Expanded = false;
};

// State images of the explorer's nodes.
namespace ExplorerImage {
inline constexpr int Group = 0, Variable = 25, Function = 26, Class = 27, File = 28,
                     Address = 29, Occurrence = 30, VarKeyword = 31, SubFunction = 32,
                     MailAddress = 33, ImageFile = 34, ArchiveFile = 35, Id = 37, NameAttr = 38;
}

// Extension of a file caption: after the last ".", without the closing
// double quote; empty when there is no ".".
QString ReferencedFileExt(const QString& name);
int ExplorerImageIndex(const QString& category, const QString& name, const QString& extra);
// The caption of an occurrence: "Строка N", with " - (file)" when the record
// comes from another file than the document scanned (paths compared exactly).
QString OccurrenceCaption(const TCodeExplRec& r, const QString& docFile);
QString OccurrenceCaption(int line, const QString& file, const QString& docFile);
// The pinned collation order of two captions (negative, zero, positive).
int CompareCaptions(const QString& a, const QString& b);

class TExplorerTree {
public:
    int TopCount() const { return int(top_.size()); }
    TExplorerNode* Top(int i) const { return top_[size_t(i)].get(); }
    bool IsEmpty() const { return top_.empty(); }
    // The key of the document whose pass the tree shows (empty: none).
    const QString& DocFile() const { return docFile_; }

    void Clear();
    // Rebuilds the tree from a complete pass, keeping the expanded state of
    // groups and classes by caption; groups seen for the first time start
    // collapsed when collapseCats is on. Stops adding records once `stop`
    // is raised.
    void Fill(const QList<TCodeExplRec>& records, const QString& docFile, bool collapseCats,
              const std::atomic<bool>* stop = nullptr);
    // The same with the expanded states of a tree shown elsewhere (the
    // worker builds the next tree while the panel still shows this one).
    // With `keepOccurrencesCompact` the occurrences stay TOccurrenceRef
    // entries (sorted as their nodes would be) until MakeOccurrences.
    void FillWith(const QList<TCodeExplRec>& records, const QString& docFile, bool collapseCats,
                  const QList<TExpandedCats>& saved, const std::function<bool()>& stop,
                  bool keepOccurrencesCompact = false);
    // Turns a node's waiting occurrences into its child nodes (a node of
    // this tree); the nodes are those a fill without waiting makes.
    void MakeOccurrences(TExplorerNode* n) const;
    void MakeAllOccurrences();
    // The captions of every node in the order SaveAllExpandedStates lists
    // them, and the expanded flags in that order.
    QStringList AllCaptions() const;
    std::vector<char> AllExpandedFlags() const;

    // The steps of a fill, usable on their own.
    QList<TExpandedCats> SaveAllExpandedStates() const;
    void AddExplorerNode(const TCodeExplRec& r);
    // Where a record goes: the group (or, for a member, the class node) it
    // belongs under, nullptr when there is none; `item` the child already
    // holding its name (case ignored), else nullptr.
    TExplorerNode* FindClassMemberNode(const QString& category, const QString& owner,
                                       const QString& name, TExplorerNode*& item);
    bool ExpandedStateOf(const QString& caption) const;
    void SortAll();

    // Node path helpers for the view: the node at a row under a parent
    // (nullptr for the top level).
    TExplorerNode* ChildAt(TExplorerNode* parent, int row) const;
    int RowCount(const TExplorerNode* parent) const;

private:
    static void SaveExpandedState(const TExplorerNode* n, QList<TExpandedCats>& out);
    TExplorerNode* AddChild(TExplorerNode* parent, std::unique_ptr<TExplorerNode> n);
    TExplorerNode* AddTop(std::unique_ptr<TExplorerNode> n);

    int FileIndex(const QString& file);

    std::vector<std::unique_ptr<TExplorerNode>> top_;
    QString docFile_;
    QStringList files_; // of the waiting occurrences
    bool compact_ = false;
    // Only during a fill.
    QHash<QString, bool> savedIndex_;
    bool collapseCats_ = true;
    QHash<const TExplorerNode*, QHash<QString, TExplorerNode*>> lowerIndex_;
    QHash<QString, TExplorerNode*> topIndex_;
    QHash<QString, TExplorerNode*> exactClassIndex_;
    QHash<QString, int> fileIndex_;
};

// The tree of the main window's code explorer panel (main thread only).
TExplorerTree& CodeExplorerTree();

} // namespace zkl
