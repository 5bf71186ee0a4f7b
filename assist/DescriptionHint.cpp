/*
 * Looks up words in the reference and shows the section, title and description in a small panel.
 * DescribeWord searches every described kind, displays the first description it finds and collects
 * all hits; clicking the count opens a menu of them, and picking one looks it up again by title.
 * The entry list and the menu are filled and emptied together, since a menu action knows its entry
 * only by index. A generation counter ends a lookup that a newer request has overtaken. The memo
 * is also a drop target, which hands dropped text or the tree's drop to callbacks.
 */
#include "assist/DescriptionHint.h"

#include "core/editor/SynEdit.h"

#include <algorithm>

#include <QAction>
#include <QCursor>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <Qsci/qsciscintillabase.h>
#include <Qsci/qsciscintilla.h>

#include "platform/Colors.h"
#include "reference/RefDescribe.h"

namespace zkl {

namespace {
constexpr int kCountHighlight = 0x0000B9; // "$000000B9": dark red
}

// Caption "CSS" and title "color" give "CSS: color"; without a caption the title stands alone.
QString TDescriptionEntry::MenuText() const
{
    return Caption.isEmpty() ? Title : Caption + QStringLiteral(": ") + Title;
}

QString TextToDescribe(const QString& selection, const QString& wordAtCaret)
{
    // A selection of blanks, TABs or line ends holds nothing to look up.
    for (const QChar c : selection)
        if (c.unicode() > 32)
            return selection.left(100);
    return wordAtCaret.left(100);
}

// Takes the word touching the caret on either side. In "font-size: 3" any column from 0 to 9 gives
// "font-size", while column 10, after the colon, gives an empty text.
QString ReferenceWordAt(const QString& line, int column)
{
    const auto isWord = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'-'; };
    const int n = int(line.size());
    // The caret may stand past the end of the line; without the clamp the loops would read outside
    // it.
    column = std::clamp(column, 0, n);
    int a = column, b = column;
    while (a > 0 && isWord(line[a - 1]))
        --a;
    while (b < n && isWord(line[b]))
        ++b;
    // A hyphen only joins: none at either end.
    while (a < b && line[a] == u'-')
        ++a;
    // The test against a ends the loop when the run is nothing but hyphens, and the result is
    // empty.
    while (b > a && line[b - 1] == u'-')
        --b;
    return line.mid(a, b - a);
}

// ---- memo ----

THintMemo::THintMemo(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setFocusPolicy(Qt::NoFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A read-only text edit refuses drops by itself, so they are enabled here and the handlers
    // below decide. The viewport is set too, because a scroll area receives its drag events there.
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::ToolTipBase));
    pal.setColor(QPalette::Text, pal.color(QPalette::ToolTipText));
    setPalette(pal);
}

bool THintMemo::Accepts(const QObject* source) const
{
    // Drags from other programs have no source here.
    if (!source)
        return false;
    if (ReferenceTree && source == ReferenceTree.data())
        return true;
    // The source may be a child widget of the editor, so the search climbs through the parents.
    for (const QObject* o = source; o; o = o->parent())
        if (qobject_cast<const QsciScintillaBase*>(o))
            return true;
    return false;
}

void THintMemo::dragEnterEvent(QDragEnterEvent* event)
{
    if (Accepts(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void THintMemo::dragMoveEvent(QDragMoveEvent* event)
{
    // Checked again on every move: a drop is delivered only where the last move was accepted.
    if (Accepts(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void THintMemo::dropEvent(QDropEvent* event)
{
    // The dragged data itself is not read; the source widget alone determines what is described.
    if (Drop(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Returns whether the source was acceptable, not whether something was described: with no callback
// set the result is still true.
bool THintMemo::Drop(QObject* source)
{
    if (!Accepts(source))
        return false;
    // The tree passes no text; its callback has to find out for itself which node was dragged.
    if (ReferenceTree && source == ReferenceTree.data()) {
        if (OnTreeDrop)
            OnTreeDrop();
        return true;
    }
    for (QObject* o = source; o; o = o->parent()) {
        if (auto* editor = qobject_cast<QsciScintilla*>(o)) {
            // The source editor's selection: it need not be the active one
            // (read by the program's editor, which reads a column block safely).
            auto* own = qobject_cast<TSynEdit*>(editor);
            if (OnEditorDrop)
                OnEditorDrop((own ? own->SelText() : editor->selectedText()).left(100));
            return true;
        }
    }
    return true;
}

// ---- panel ----

TDescriptionHint::TDescriptionHint(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DescriptionHint"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    auto* bar = new QHBoxLayout;
    sbShowDesc = new QToolButton(this);
    sbShowDesc->setObjectName(QStringLiteral("sbShowDesc"));
    sbShowDesc->setAutoRaise(true);
    sbShowDesc->setToolTip(QStringLiteral("Показать информацию о выделенном тексте (F1)"));
    sbShowDesc->setIcon(QIcon::fromTheme(QStringLiteral("help-contextual")));
    sbDescCnt = new QToolButton(this);
    sbDescCnt->setObjectName(QStringLiteral("sbDescCnt"));
    sbDescCnt->setAutoRaise(true);
    sbDescCnt->setToolTip(QStringLiteral("Найдено элементов - Выбор"));
    QFont bold = sbDescCnt->font();
    bold.setBold(true);
    sbDescCnt->setFont(bold);
    lnHintRazdel = new QLabel(this);
    lnHintRazdel->setObjectName(QStringLiteral("lnHintRazdel"));
    lnHintName = new QLabel(this);
    lnHintName->setObjectName(QStringLiteral("lnHintName"));
    lnHintName->setFont(bold);
    QPalette black = lnHintName->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    lnHintName->setPalette(black);
    // Labels show what they are given, never markup.
    lnHintRazdel->setTextFormat(Qt::PlainText);
    lnHintName->setTextFormat(Qt::PlainText);
    bar->addWidget(sbShowDesc);
    bar->addWidget(sbDescCnt);
    bar->addWidget(lnHintRazdel);
    bar->addSpacing(3);
    bar->addWidget(lnHintName, 1);
    layout->addLayout(bar);
    meHintDesc = new THintMemo(this);
    meHintDesc->setObjectName(QStringLiteral("meHintDesc"));
    layout->addWidget(meHintDesc, 1);
    pmDesc = new QMenu(this);
    pmDesc->setObjectName(QStringLiteral("pmDesc"));

    // The callback is tested at the click, so it can be assigned after the panel has been built.
    connect(sbShowDesc, &QToolButton::clicked, this, [this] {
        if (OnShowDesc)
            OnShowDesc();
    });
    connect(sbDescCnt, &QToolButton::clicked, this, &TDescriptionHint::sbDescCntClick);
    // Gives the button its initial number and colour.
    SetCount(0);
}

// The count is stored nowhere but in the button's text, so SetCount must write a bare number; any
// added words would make this return 0.
int TDescriptionHint::Count() const { return sbDescCnt->text().toInt(); }

void TDescriptionHint::SetCount(int count)
{
    sbDescCnt->setText(QString::number(count));
    QPalette pal = sbDescCnt->palette();
    // The highlight starts at 2, the same limit from which a click opens the menu.
    pal.setColor(QPalette::ButtonText,
                 count > 1 ? ColorToQColor(kCountHighlight) : ColorToQColor(clBtnShadow, palette()));
    sbDescCnt->setPalette(pal);
}

// Both go together: an old action left in the menu would carry an index into the new entries.
void TDescriptionHint::RemoveEntries()
{
    entries_.clear();
    pmDesc->clear();
}

// Empties the display but not the matches; a new search calls RemoveEntries as well.
void TDescriptionHint::ClearDescription()
{
    lnHintRazdel->clear();
    lnHintName->clear();
    meHintDesc->clear();
    SetCount(0);
}

void TDescriptionHint::ShowHintEntry(const QString& description, const QString& caption, const QString& title)
{
    lnHintRazdel->setText(caption + QStringLiteral(": "));
    lnHintName->setText(title);
    // Plain text always: the memo also shows checker output.
    meHintDesc->setPlainText(RefDisplayText(description));
}

void TDescriptionHint::AddDescriptionHit(const QString& title, const QString& caption, int kind)
{
    const TDescriptionEntry entry{caption, title, kind};
    // Taken before the append, so it is the position the new entry gets: 0 for the first hit.
    const int index = entries_.size();
    entries_.append(entry);
    QAction* action = pmDesc->addAction(entry.MenuText());
    action->setIcon(QIcon::fromTheme(QStringLiteral("help-contextual")));
    connect(action, &QAction::triggered, this, [this, index] { DescriptionHitClick(index); });
}

void TDescriptionHint::DescriptionHitClick(int index)
{
    if (index < 0 || index >= entries_.size())
        return;
    // A copy, not a reference: the lookup can let events through, and one of them could clear the
    // list meanwhile.
    const TDescriptionEntry entry = entries_[index];
    // Entries hold no description, so it is fetched anew. The empty callback keeps this lookup
    // from adding hits to the menu.
    const TRefDescription d = DescribeRefItem(entry.Title, entry.Kind, {}, TRefLookup::Title);
    ShowHintEntry(d.Description, d.Caption, d.Title);
}

void TDescriptionHint::DescribeWord(const QString& word)
{
    // Each call remembers its own number. If this one has 5 and a call made during the lookup
    // raises the counter to 6, this one sees the difference and stops, leaving the panel to the
    // newer call.
    const int generation = ++generation_;
    // Becomes null when the panel is destroyed; it has to be tested before generation_, which is a
    // member of that panel.
    QPointer<TDescriptionHint> self(this);
    ClearDescription();
    RemoveEntries();
    bool shown = false;
    for (const int kind : DescribedKinds()) {
        const TRefDescription d = DescribeRefItem(
            word, kind,
            [&](const QString& title, const QString& caption, int k) {
                if (self && generation == generation_)
                    AddDescriptionHit(title, caption, k);
            },
            TRefLookup::Word);
        // The panel went away, or a newer request took over, while the
        // lookup let events through: this one ends here.
        if (!self || generation != generation_)
            return;
        // Only the first description found is displayed; the loop goes on to collect the hits of
        // the remaining kinds.
        if (!shown && !d.Description.isEmpty()) {
            ShowHintEntry(d.Description, d.Caption, d.Title);
            shown = true;
        }
    }
    // Set once the search is complete. Until then the count is 0 from ClearDescription, so a click
    // cannot open a half-filled menu.
    SetCount(entries_.size());
}

void TDescriptionHint::DescribeTreeNode(const QString& text, int kind)
{
    // A category node or several selected leave the list of matches as it
    // is; only the count is shown.
    if (kind >= 0) {
        ++generation_; // a running DescribeWord stops adding
        RemoveEntries();
        const TRefDescription d = DescribeRefItem(text, kind, {}, TRefLookup::Title);
        // With no description the labels and memo keep what they showed before.
        if (!d.Description.isEmpty())
            ShowHintEntry(d.Description, d.Caption, d.Title);
    }
    // A count of 1 also keeps the button from opening the menu, even if older matches are still in
    // it.
    SetCount(1);
}

void TDescriptionHint::sbDescCntClick()
{
    if (Count() > 1)
        pmDesc->popup(QCursor::pos());
}

} // namespace zkl
