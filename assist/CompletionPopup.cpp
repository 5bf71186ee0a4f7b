/*
 * Narrows a list of completions to those matching the typed text and shows them in a frameless
 * window beside the caret. SetList and SetFilter on the pop-up pass the data to the model, which
 * rebuilds its row map; the pop-up then measures the name column for the delegate and makes the
 * first row current. View rows are positions in that map, so they go through SourceIndex before
 * they index Items or Inserts, two lists that run in parallel. ShowAt takes its height from the
 * current row count, so the list and filter should be set before it; SetFilter by itself does not
 * resize the window.
 */
#include "assist/CompletionPopup.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace zkl {

QList<int> FilterCompletion(const QStringList& inserts, const QString& typed)
{
    QList<int> out;
    out.reserve(inserts.size());
    // Inserts "Color", "cursor", "margin" with "c" typed give 0 and 1: the result holds positions
    // in the full list, not texts.
    for (int i = 0; i < inserts.size(); ++i)
        if (typed.isEmpty() || inserts[i].startsWith(typed, Qt::CaseInsensitive))
            out.append(i);
    return out;
}

QPoint PlacePopup(const QPoint& below, int lineHeight, const QSize& size)
{
    // screenAt returns null for a point outside every screen, hence the primary one as a fallback.
    QScreen* screen = QGuiApplication::screenAt(below);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    QPoint pos = below;
    if (screen) {
        const QRect area = screen->availableGeometry();
        // Flips above the line only if the whole pop-up fits there. With the area from 0 to 1039,
        // below at 1000, a line of 16 and a height of 150, 1150 passes the bottom, so y becomes
        // 834. If neither side has room, the clamp further down pushes it up over the line.
        if (pos.y() + size.height() > area.bottom() && below.y() - lineHeight - size.height() >= area.top())
            pos.setY(below.y() - lineHeight - size.height());
        // qBound needs a maximum no smaller than its minimum; the inner qMax ensures that for a
        // pop-up larger than the screen, whose left and top edges then win.
        pos.setX(qBound(area.left(), pos.x(), qMax(area.left(), area.right() - size.width())));
        pos.setY(qBound(area.top(), pos.y(), qMax(area.top(), area.bottom() - size.height())));
    }
    return pos;
}

// ------------------------------------------------------------------ model

void TCompletionModel::SetList(const TCompletionList& list)
{
    // A reset makes the view drop its current index, so the pop-up selects a row again after each
    // change.
    beginResetModel();
    list_ = list;
    rows_ = FilterCompletion(list_.Inserts, QString());
    endResetModel();
}

void TCompletionModel::SetFilter(const QString& typed)
{
    beginResetModel();
    // Filters the full list, not the rows left from last time, so deleting a typed character
    // brings entries back.
    rows_ = FilterCompletion(list_.Inserts, typed);
    endResetModel();
}

int TCompletionModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant TCompletionModel::data(const QModelIndex& index, int role) const
{
    const int src = SourceIndex(index.row());
    if (src < 0 || src >= list_.Count())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return PrettyPlainText(list_.Items[src]);
    case InsertRole:
        return src < list_.Inserts.size() ? list_.Inserts[src] : QString();
    default:
        return {};
    }
}

// --------------------------------------------------------------- delegate

void TCompletionDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The segments come from the model's own list, not from a role, so an index of any other model
    // gets the standard painting.
    const auto* model = qobject_cast<const TCompletionModel*>(index.model());
    if (!model)
        return QStyledItemDelegate::paint(p, option, index);
    const int src = model->SourceIndex(index.row());
    if (src < 0)
        return;
    const bool selected = option.state & QStyle::State_Selected;
    p->save();
    p->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
    const QFont plain = option.font;
    QFont bold = plain;
    bold.setBold(true);
    int x = option.rect.left() + 2;
    int column = 0;
    const QRect r = option.rect;
    for (const TPrettySegment& seg : ParsePrettyText(model->List().Items[src])) {
        // Moves to the name column once per column change. With NameColumnX 80 and the row
        // starting at 0, a category ending at 60 puts the name at 82; one ending at 100 leaves it
        // at 100, so the two never overlap.
        if (seg.Column > column) {
            column = seg.Column;
            x = qMax(x, r.left() + 2 + NameColumnX);
        }
        p->setFont(seg.Bold ? bold : plain);
        QColor c = seg.Color.isValid() ? seg.Color : option.palette.text().color();
        // Uncoloured and black runs would be hard to read on the highlight; runs in other colours
        // keep them.
        if (selected && (!seg.Color.isValid() || seg.Color == Qt::black))
            c = option.palette.highlightedText().color();
        p->setPen(c);
        // Has to follow setFont: bold and plain runs differ in width, and x advances by this
        // measure.
        const QFontMetrics fm(p->font());
        const int w = fm.horizontalAdvance(seg.Text);
        p->drawText(QRect(x, r.top(), qMax(0, r.right() - x), r.height()), Qt::AlignVCenter | Qt::TextSingleLine,
                    seg.Text);
        x += w;
        if (x > r.right())
            break;
    }
    p->restore();
}

QSize TCompletionDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    QFont bold = option.font;
    bold.setBold(true);
    // Measured in bold, without looking at the index, so all rows are equally high;
    // setUniformItemSizes in the pop-up depends on that.
    return QSize(TCompletionPopup::kWidth, QFontMetrics(bold).height() + 2);
}

// ------------------------------------------------------------------ pop-up

TCompletionPopup::TCompletionPopup(QWidget* parent)
    : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("CompletionPopup"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(1, 1, 1, 1);
    view_ = new QListView(this);
    view_->setFocusPolicy(Qt::NoFocus);
    view_->setUniformItemSizes(true);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    model_ = new TCompletionModel(this);
    delegate_ = new TCompletionDelegate(this);
    view_->setModel(model_);
    view_->setItemDelegate(delegate_);
    QFont f = font();
    f.setPixelSize(11);
    view_->setFont(f);
    lay->addWidget(view_);
    // Mouse events of an item view arrive at its viewport, so the double click is caught there.
    view_->viewport()->installEventFilter(this);
}

void TCompletionPopup::SetList(const TCompletionList& list)
{
    filter_.clear();
    model_->SetList(list);
    // Reads the model's rows, so it has to come after the model has been refilled.
    UpdateColumn();
    SetCurrentRow(0);
}

bool TCompletionPopup::SetFilter(const QString& typed)
{
    // The same text again keeps the row the user has moved to. With no rows it falls through and
    // returns false.
    if (typed == filter_ && model_->rowCount() > 0)
        return true;
    filter_ = typed;
    model_->SetFilter(typed);
    UpdateColumn();
    SetCurrentRow(0);
    return model_->rowCount() > 0;
}

void TCompletionPopup::UpdateColumn()
{
    // The name column starts after the widest category word among the rows;
    // the widths are measured once per distinct word.
    static const QString column = QStringLiteral("\\column{}");
    QHash<QString, int> seen;
    const QFontMetrics fm(view_->font());
    int widest = 0;
    const TCompletionList& l = model_->List();
    const int rows = model_->rowCount();
    for (int row = 0; row < rows; ++row) {
        const QString& item = l.Items[model_->SourceIndex(row)];
        const qsizetype at = item.indexOf(column);
        if (at < 0)
            continue;
        const QString head = item.left(at);
        auto it = seen.constFind(head);
        if (it == seen.constEnd())
            it = seen.insert(head, fm.horizontalAdvance(PrettyPlainText(head)));
        widest = qMax(widest, *it);
    }
    // A widest category of 90 pixels puts the names at 96; one of 200 is capped at 160, half the
    // width, to leave room for the name.
    delegate_->NameColumnX = qMin(widest + 6, kWidth / 2);
    // NameColumnX is a plain field, so the view has to be told to repaint.
    view_->viewport()->update();
}

void TCompletionPopup::ShowAt(const QPoint& below, int lineHeight)
{
    // sizeHintForRow gives -1 for an empty list; qMax keeps the height positive.
    const int rowH = qMax(1, view_->sizeHintForRow(0));
    const int rows = qBound(1, VisibleCount(), kRows);
    resize(kWidth, rows * rowH + 2 * frameWidth() + 4);
    // Comes after resize, because the placement uses the new size.
    move(PlacePopup(below, lineHeight, size()));
    show();
}

int TCompletionPopup::VisibleCount() const { return model_->rowCount(); }

int TCompletionPopup::CurrentRow() const
{
    const QModelIndex i = view_->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// Clamps the row to the list and does nothing when the list is empty; MoveCurrent and MovePage
// rely on this and do no range check themselves.
void TCompletionPopup::SetCurrentRow(int row)
{
    const int n = model_->rowCount();
    if (n == 0)
        return;
    const QModelIndex i = model_->index(qBound(0, row, n - 1));
    view_->setCurrentIndex(i);
    view_->scrollTo(i);
}

void TCompletionPopup::MoveCurrent(int step)
{
    // With no current row, counting starts from row 0. There is no wrap-around: a step of 1 from
    // the last row stays there.
    SetCurrentRow(qMax(0, CurrentRow()) + step);
}

void TCompletionPopup::MovePage(int pages)
{
    const int rowH = qMax(1, view_->sizeHintForRow(0));
    // Whole rows only: a viewport of 130 pixels with rows of 16 gives a page of 8.
    const int perPage = qMax(1, view_->viewport()->height() / rowH);
    MoveCurrent(pages * perPage);
}

int TCompletionPopup::CurrentSourceIndex() const
{
    return model_->SourceIndex(CurrentRow());
}

QString TCompletionPopup::CurrentInsert() const
{
    const int src = CurrentSourceIndex();
    return src >= 0 && src < model_->List().Inserts.size() ? model_->List().Inserts[src] : QString();
}

QString TCompletionPopup::CurrentItem() const
{
    const int src = CurrentSourceIndex();
    return src >= 0 ? model_->List().Items[src] : QString();
}

QStringList TCompletionPopup::VisibleInserts() const
{
    QStringList out;
    // The row map is built from Inserts, so its indexes fit that list without a check.
    for (int row = 0; row < model_->rowCount(); ++row)
        out << model_->List().Inserts[model_->SourceIndex(row)];
    return out;
}

bool TCompletionPopup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const QModelIndex i = view_->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (i.isValid()) {
            // The clicked row becomes current before the signal, so a receiver can read it through
            // CurrentInsert or CurrentItem.
            SetCurrentRow(i.row());
            emit chosen();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace zkl
