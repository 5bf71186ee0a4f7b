/*
 * Shows the hits of a search in a list, draws each one with its match in bold, saves the list as a
 * file, and provides the wait window that shows a run's state. Hits go in through AddHits, which
 * keeps them from the view until ShowHits resets it, so several batches can share one redraw. The
 * delegate, the click handler and the saving all read an item through its data roles, and a row
 * without a path role, such as the stop note, is neither opened nor saved. The wait window never
 * closes itself on a user's request: it passes the cancel on once and stays.
 */
#include "tools/FindInFilesPanel.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QStyledItemDelegate>

#include "core/SafeFileDialog.h"
#include "platform/MessageBox.h"

namespace zkl {
namespace {

// Draws an item in its parts: file and line in grey, the rest black, the
// hit in bold, at the offsets the item's value gives.
class HitDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        const QString text = o.text;
        // With the text emptied, the style draws only the background, selection and icon; the text
        // is painted in parts below.
        o.text.clear();
        o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
        qint64 start = 1, column = 0;
        int length = 0;
        ParseHitValue(index.data(TFindInFilesList::ValueRole).toString(), start, length, column);
        const int colon = HitHeadColonIndex(text);
        // The value's start counts from 1. A value without a start leaves 1 and length 0, so the
        // three first parts come out empty and the whole text is drawn plain as the last one.
        const int headEnd = int(qBound<qint64>(0, start - 1, text.size()));
        const int firstEnd = colon < 0 ? headEnd : qMin(colon + 1, headEnd);
        // For "a.txt(3): foo bar" with the value "(15)3-5", headEnd is 14 and the colon is at 8,
        // which gives "a.txt(3):", " foo ", "bar" and an empty rest. The split comes before TABs
        // are widened, because the offsets count the original characters.
        QString parts[4] = {text.left(firstEnd), text.mid(firstEnd, headEnd - firstEnd), text.mid(headEnd, length),
                            text.mid(headEnd + length)};
        // Drawn part by part, a TAB would jump to a tab stop that the
        // measuring does not see, and the parts after it would overlap or
        // gape: it shows as blanks, measured as drawn.
        for (QString& part : parts)
            part.replace(QLatin1Char('\t'), QStringLiteral("    "));
        const bool selected = o.state & QStyle::State_Selected;
        const QColor ink = selected ? o.palette.color(QPalette::HighlightedText) : QColor(Qt::black);
        QRect r = o.widget->style()->subElementRect(QStyle::SE_ItemViewItemText, &o, o.widget).adjusted(2, 0, 0, 0);
        p->save();
        for (int i = 0; i < 4; ++i) {
            QFont f = o.font;
            f.setBold(i == 2);
            p->setFont(f);
            p->setPen(i == 0 && !selected ? o.palette.color(QPalette::Dark) : ink);
            p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, parts[i]);
            // Each part is measured in the font it was drawn with, as bold is usually wider;
            // otherwise the text after the hit would overlap it.
            r.setLeft(r.left() + QFontMetrics(f).horizontalAdvance(parts[i]));
        }
        p->restore();
    }
};

} // namespace

TFindInFilesList::TFindInFilesList(QWidget* parent) : QListWidget(parent)
{
    setObjectName(QStringLiteral("lbFindInFiles"));
    setItemDelegate(new HitDelegate(this));
    // The view takes one row's size for all of them instead of measuring each, which matters with
    // long lists.
    setUniformItemSizes(true);
    auto open = [this](QListWidgetItem* item) {
        // The stop note has no path, so clicking it opens nothing. The column is held to INT_MAX
        // because it is 64-bit in the hit and the signal takes an int.
        if (item && item->data(PathRole).isValid())
            Q_EMIT hitOpened(item->data(PathRole).toString(), item->data(LineRole).toInt(),
                             int(qMin<qint64>(item->data(ColumnRole).toLongLong(), INT_MAX)));
    };
    connect(this, &QListWidget::itemClicked, this, open);
    connect(this, &QListWidget::itemActivated, this, open);
    // Kept as a replaceable function; an empty name means the user backed out, and nothing is
    // saved.
    AskSaveName = [this] {
        TFileDialog dlg(this);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        dlg.setNameFilter(QStringLiteral("Текстовые файлы (*.txt)"));
        return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty() ? dlg.selectedFiles().first()
                                                                                 : QString();
    };
}

namespace {

// An item that answers from its hit: nothing is copied into the item's own
// store, which costs more than the search for tens of thousands of hits.
class THitItem : public QListWidgetItem {
public:
    explicit THitItem(const TFileHit& hit) : QListWidgetItem(nullptr, UserType), hit_(hit) {}
    QVariant data(int role) const override
    {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return hit_.Text;
        case Qt::DecorationRole: {
            // Looked up once, at the first item drawn, and shared by all items.
            static const QIcon icon = QIcon::fromTheme(QStringLiteral("edit-find"));
            return icon;
        }
        case TFindInFilesList::PathRole:
            return hit_.Path;
        case TFindInFilesList::LineRole:
            return hit_.Line;
        case TFindInFilesList::ColumnRole:
            return hit_.Column;
        case TFindInFilesList::LengthRole:
            return hit_.Length;
        case TFindInFilesList::ValueRole:
            return hit_.Value;
        default:
            // Roles a hit doesn't supply, such as font or colours, still come from the item's own
            // store.
            return QListWidgetItem::data(role);
        }
    }

private:
    const TFileHit hit_;
};

} // namespace

void TFindInFilesList::AddHits(const QVector<TFileHit>& hits, bool show)
{
    // The view hears of the new rows once, not once a row.
    const bool blocked = model()->blockSignals(true);
    for (const TFileHit& h : hits)
        addItem(new THitItem(h));
    model()->blockSignals(blocked);
    // Stays set over several calls with `show` off, until ShowHits clears it; an empty batch alone
    // causes no reset.
    unshown_ = unshown_ || !hits.isEmpty();
    if (show)
        ShowHits();
}

void TFindInFilesList::ShowHits()
{
    if (!unshown_)
        return;
    unshown_ = false;
    // Read before the reset, which makes the view forget its current row.
    const int current = currentRow();
    reset();
    if (current >= 0)
        setCurrentRow(current);
}

void TFindInFilesList::AddStopNote(int count)
{
    auto* note = new QListWidgetItem(
        QStringLiteral("Поиск остановлен. Число соответствий в списке: %1 (больше список не вмещает).").arg(count));
    // Enabled but not selectable, so the note looks normal yet can't be picked like a hit.
    note->setFlags(Qt::ItemIsEnabled);
    addItem(note);
}

QStringList TFindInFilesList::ItemTexts() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        if (item(i)->data(PathRole).isValid())
            out << item(i)->text();
    return out;
}

bool TFindInFilesList::SaveList(const QString& path)
{
    QSaveFile f(path);
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failure at
    // any of the three steps leaves an existing file as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(HitListBytes(ItemTexts())) < 0 || !f.commit()) {
        ShowMessage(MsgKind::Error,
                    FormatText(QStringLiteral("Не удается сохранить файл:\n\r%s\n\r\n\rУ Вас может не хватать прав на "
                                              "выполнение данного действия, файл может находиться на носителе, на "
                                              "который запрещена запись, или же у файла могут быть выставлены "
                                              "атрибуты \"Скрытый\" или \"Только чтение\"!"),
                               {path}),
                    MsgButtons::Ok, this);
        return false;
    }
    return true;
}

void TFindInFilesList::dxClearSearchListClick()
{
    clear();
}

void TFindInFilesList::dxSaveSearchListClick()
{
    const QString name = AskSaveName ? AskSaveName() : QString();
    if (!name.isEmpty())
        SaveList(name);
}

void TFindInFilesList::mousePressEvent(QMouseEvent* event)
{
    // The right button's press doesn't reach the base class, so opening the menu leaves the
    // selection alone. An empty list gets no menu.
    if (event->button() == Qt::RightButton && count() > 0) {
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("pmSearchInFiles"));
        menu.addAction(QStringLiteral("О&чистить список"), this, &TFindInFilesList::dxClearSearchListClick);
        menu.addSeparator();
        menu.addAction(QStringLiteral("Со&хранить как..."), this, &TFindInFilesList::dxSaveSearchListClick);
        menu.exec(event->globalPosition().toPoint());
        return;
    }
    QListWidget::mousePressEvent(event);
}

TfmFindInFilesWait::TfmFindInFilesWait() : TfmDialog(nullptr)
{
    setObjectName(QStringLiteral("fmFindInFilesWait"));
    setWindowTitle(QStringLiteral("Поиск в файлах"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    SetHelpContext(15);
    auto* g = new QGridLayout(ClientArea());
    auto label = [this](const QString& t) { return new QLabel(t, ClientArea()); };
    lbSearchText = label(QString());
    // Plain text keeps a phrase such as "<b>" from being taken as markup; the fixed width keeps a
    // long one from stretching the window.
    lbSearchText->setTextFormat(Qt::PlainText);
    lbSearchText->setFixedWidth(240);
    lbDoc = label(QStringLiteral("...составляется список файлов"));
    lbDoc->setTextFormat(Qt::PlainText);
    lbDoc->setFixedWidth(240);
    lbCount = label(QStringLiteral("0"));
    lbFinish = label(QString());
    g->addWidget(label(QStringLiteral("Фраза:")), 0, 0);
    g->addWidget(lbSearchText, 0, 1);
    g->addWidget(label(QStringLiteral("Поиск в:")), 1, 0);
    g->addWidget(lbDoc, 1, 1);
    g->addWidget(label(QStringLiteral("Найдено соответствий:")), 2, 0);
    g->addWidget(lbCount, 2, 1);
    pbFindInFiles = new QProgressBar(ClientArea());
    pbFindInFiles->setTextVisible(false);
    pbFindInFilesProgress = new QProgressBar(ClientArea());
    pbFindInFilesProgress->setRange(0, 300);
    pbFindInFilesProgress->setTextVisible(false);
    g->addWidget(pbFindInFiles, 3, 0, 1, 2);
    g->addWidget(pbFindInFilesProgress, 4, 0, 1, 2);
    g->addWidget(lbFinish, 5, 0, 1, 2);
    FormCreate();
    btClose->setText(QStringLiteral("&Отмена"));
    // Drops every connection from the button to this dialog, so that a click only asks for the
    // cancel. It has to come before the connect below, which it would otherwise remove too.
    disconnect(btClose, nullptr, this, nullptr);
    connect(btClose, &QPushButton::clicked, this, &TfmFindInFilesWait::btCancelClick);
}

void TfmFindInFilesWait::btCancelClick()
{
    // The disabled button also marks that a cancel was asked for: reject and closeEvent test it,
    // so OnCancel runs once however often the user presses Esc or closes the window.
    btClose->setEnabled(false);
    lbFinish->setText(QStringLiteral("Завершение поиска..."));
    // Painted at once, so the text shows even if OnCancel keeps the event loop waiting.
    lbFinish->repaint();
    if (OnCancel)
        OnCancel();
}

void TfmFindInFilesWait::reject()
{
    // Esc cancels the run; the window goes when the run has ended.
    if (btClose->isEnabled())
        btCancelClick();
}

void TfmFindInFilesWait::closeEvent(QCloseEvent* event)
{
    if (btClose->isEnabled())
        btCancelClick();
    // Refused even after a cancel, so close() can't take this window down; its owner has to hide
    // or delete it.
    event->ignore();
}

} // namespace zkl
