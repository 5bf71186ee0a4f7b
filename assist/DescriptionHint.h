#pragma once
// The description panel "Подсказка": what the built-in reference knows of a
// word, the first kind that describes it shown, every kind that knows it
// kept in the list of matches to choose from.
#include <QList>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QMenu;
class QToolButton;
class QTreeWidget;

namespace zkl {

// One entry of the list of matches: the kind and the title are kept as they
// came, so choosing the entry never reads them back from its caption.
struct TDescriptionEntry {
    QString Caption;
    QString Title;
    int Kind = 0;
    // "Caption: Title", or the title alone without a caption.
    QString MenuText() const;
};

// The memo of the panel: plain text only, drops only from this program's
// reference tree and editors.
class THintMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit THintMemo(QWidget* parent = nullptr);
    // The tree whose nodes may be dropped here.
    QPointer<QTreeWidget> ReferenceTree;
    // A node of the reference tree was dropped.
    std::function<void()> OnTreeDrop;
    // An editor's selection was dropped (the source editor's selection).
    std::function<void(const QString& selection)> OnEditorDrop;

    bool Accepts(const QObject* source) const;
    // Handles a drop whose drag started at source (null: another program);
    // false when refused.
    bool Drop(QObject* source);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

class TDescriptionHint : public QWidget {
    Q_OBJECT
public:
    explicit TDescriptionHint(QWidget* parent = nullptr);

    QLabel* lnHintRazdel;
    QLabel* lnHintName;
    THintMemo* meHintDesc;
    QToolButton* sbShowDesc;
    QToolButton* sbDescCnt;
    QMenu* pmDesc;

    // Runs the F1 command (sbShowDesc does what F1 does); set by the main window.
    std::function<void()> OnShowDesc;

    // Asks every kind in turn; the first with a description is shown, every
    // hit becomes an entry. A second request arriving while this one runs
    // (its lookups let events through) takes over: this one stops adding.
    void DescribeWord(const QString& word);
    void ShowHintEntry(const QString& description, const QString& caption, const QString& title);
    void AddDescriptionHit(const QString& title, const QString& caption, int kind);
    void DescriptionHitClick(int index);
    // Empties labels, memo and count; the entries stay.
    void ClearDescription();
    // A click in a reference tree: the entries go, the node (kind -1: none)
    // is described when it has a description, and the count reads "1".
    void DescribeTreeNode(const QString& text, int kind);
    void sbDescCntClick();

    const QList<TDescriptionEntry>& Entries() const { return entries_; }
    // The number the count button shows.
    int Count() const;

private:
    void SetCount(int count);
    void RemoveEntries();
    QList<TDescriptionEntry> entries_;
    int generation_ = 0;
};

// The text F1 describes: the selection when it holds anything but blanks
// (untrimmed, cut to the 100 characters a lookup reads), else the word at
// the caret.
QString TextToDescribe(const QString& selection, const QString& wordAtCaret);
// The word of a line at a column (0-based) as the reference names things:
// letters, digits, "_" and the hyphens inside a name, so a CSS property such
// as "text-decoration" is taken whole. Empty when none is there.
QString ReferenceWordAt(const QString& line, int column);

} // namespace zkl
