#pragma once
// The completion pop-up: a list of two-part items (the category word in its
// colour, the name in bold) under the caret, narrowed to the items whose
// insert text begins with what the user has typed since it opened. It never
// takes the focus: the editor keeps it and hands over the navigation keys.
#include <QAbstractListModel>
#include <QFrame>
#include <QStringList>
#include <QStyledItemDelegate>

#include "assist/CompletionItems.h"

class QListView;

namespace zkl {

// Where a pop-up of `size` goes: its top left corner at `below` (global), or
// above the line when it would leave the screen at the bottom; kept inside
// the screen's available area.
QPoint PlacePopup(const QPoint& below, int lineHeight, const QSize& size);

// Indexes of the items whose insert text begins with `typed`, ignoring case,
// in list order (all of them for an empty text).
QList<int> FilterCompletion(const QStringList& inserts, const QString& typed);

// The visible rows of the pop-up: the filtered entries of the full list.
class TCompletionModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { InsertRole = Qt::UserRole + 1, SegmentsRole };
    using QAbstractListModel::QAbstractListModel;

    void SetList(const TCompletionList& list);
    void SetFilter(const QString& typed);
    const TCompletionList& List() const { return list_; }
    int SourceIndex(int row) const { return row >= 0 && row < rows_.size() ? rows_[row] : -1; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    TCompletionList list_;
    QList<int> rows_;
};

// Draws the runs of a display text: column 0 from the left edge, the name
// column from `NameColumnX`.
class TCompletionDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    int NameColumnX = 80;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class TCompletionPopup : public QFrame {
    Q_OBJECT
public:
    explicit TCompletionPopup(QWidget* parent = nullptr);

    // Fills the list; the filter starts empty and the first row is current.
    void SetList(const TCompletionList& list);
    // Narrows the list; false when nothing matches.
    bool SetFilter(const QString& typed);
    QString Filter() const { return filter_; }

    // Shows the pop-up with its top left corner at `below` (global), or above
    // `above` when it would leave the screen at the bottom; kept inside the
    // screen's available area.
    void ShowAt(const QPoint& below, int lineHeight);

    int VisibleCount() const;
    int CurrentRow() const;
    void SetCurrentRow(int row);
    // Moves the current row by a step (negative up); a page is the number of
    // visible rows.
    void MoveCurrent(int step);
    void MovePage(int pages);
    // The current entry's index in the full list, -1 when none.
    int CurrentSourceIndex() const;
    QString CurrentInsert() const;
    QString CurrentItem() const;
    // The visible insert texts, for tests and the status line.
    QStringList VisibleInserts() const;

    QListView* View() const { return view_; }
    TCompletionModel* Model() const { return model_; }

    static constexpr int kWidth = 320;
    static constexpr int kRows = 8;

signals:
    // A double click on an entry.
    void chosen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateColumn();
    QListView* view_;
    TCompletionModel* model_;
    TCompletionDelegate* delegate_;
    QString filter_;
};

} // namespace zkl
