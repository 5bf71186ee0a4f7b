// The keyword page: a list's words in a memo, one a line, with the sort,
// lower-case and spaces-to-lines tools and the count of lines.
#include "app/designer/SchemeDesigner.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/MessageBox.h"

#include <utility>

namespace zkl {

namespace {

QStringList MemoLines(const QString& text)
{
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    return lines;
}

} // namespace

QWidget* TfmDesigner::BuildKeywordsPage()
{
    auto* page = new QWidget;
    auto* h = new QHBoxLayout(page);
    Memo = new QPlainTextEdit;
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    h->addWidget(Memo, 1);
    auto* side = new QVBoxLayout;
    chEnabledKeyList = new QCheckBox(QStringLiteral("Актив."));
    side->addWidget(chEnabledKeyList);
    auto tool = [&](const char* text, const char* hint) {
        auto* b = new QToolButton;
        b->setText(QString::fromUtf8(text));
        b->setToolTip(QString::fromUtf8(hint));
        b->setAutoRaise(true);
        side->addWidget(b);
        return b;
    };
    btSort = tool("А↓", "Сортировка");
    btLowerCase = tool("аа", "В нижний регистр");
    btSpacesToEol = tool("¶", "Пробелы преобразовать в конец строки");
    side->addStretch();
    lbKeywordCount = new QLabel(QStringLiteral("Строк: 0"));
    side->addWidget(lbKeywordCount);
    h->addLayout(side);
    connect(Memo->document(), &QTextDocument::contentsChange, this,
            [this](int position, int removed, int added) { MemoContentsChange(position, removed, added); });
    connect(Memo, &QPlainTextEdit::textChanged, this, [this] { Guard([this] { KeywordsChange(); }); });
    connect(chEnabledKeyList, &QCheckBox::toggled, this, [this] { Guard([this] { KeywordsChange(); FlushUpdate(); }); });
    connect(btSort, &QToolButton::clicked, this,
            [this] { Memo->setPlainText(SortKeywordLines(MemoLines(Memo->toPlainText())).join(QLatin1Char('\n'))); });
    connect(btLowerCase, &QToolButton::clicked, this, [this] { Memo->setPlainText(LowerCaseAscii(Memo->toPlainText())); });
    connect(btSpacesToEol, &QToolButton::clicked, this,
            [this] { Memo->setPlainText(SpacesToLineBreaks(Memo->toPlainText())); });
    page->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(page, &QWidget::customContextMenuRequested, this,
            [this, page](const QPoint& p) { popKeywordsMenu->popup(page->mapToGlobal(p)); });
    return page;
}

void TfmDesigner::FillKeywordsPage(TDesignNode* node)
{
    auto* k = static_cast<TSynKeyList*>(node->Rule);
    chEnabledKeyList->setChecked(k->Enabled);
    Memo->setPlainText(KeywordLinesOf(*k).join(QLatin1Char('\n')));
    SetControlAttributes(node, true);
    PageControl->setCurrentWidget(tabKeywords);
    RuleMenu = popKeywordsMenu;
}

void TfmDesigner::MemoContentsChange(int position, int removed, int added)
{
    // Which lines an edit replaced, from the blocks around it: typing reads
    // back only the lines it touched, never the whole memo.
    Q_UNUSED(removed);
    QTextDocument* doc = Memo->document();
    const int blocks = doc->blockCount();
    const QTextBlock from = doc->findBlock(position), to = doc->findBlock(position + added);
    TMemoEdit e;
    e.First = from.isValid() ? from.blockNumber() : blocks - 1;
    e.Now = (to.isValid() ? to.blockNumber() : blocks - 1) - e.First + 1;
    e.Was = e.Now - (blocks - memoBlocks_);
    // Several edits before the memo says it changed are read as one: the
    // whole memo then.
    ++memoEdits_;
    memoEdit_ = e;
}

void TfmDesigner::RevertMemo(const TMemoEdit& edit)
{
    // Only the lines of the refused edit are put back, joined to that
    // edit: undo and redo then step over the pair as one edit that
    // changed nothing, and never bring the refused words back.
    if (edit.First >= 0 && edit.Now <= 0)
        return; // no line changed (the check box)
    const auto* list = static_cast<const TSynKeyList*>(SelectedNode()->Rule);
    QTextDocument* doc = Memo->document();
    int start = 0, end = 0;
    QString was;
    if (edit.First >= 0) {
        const QTextBlock first = doc->findBlockByNumber(edit.First);
        const QTextBlock last = doc->findBlockByNumber(edit.First + edit.Now - 1);
        start = first.position();
        end = last.position() + last.length() - 1;
        was = KeywordLinesOf(*list, edit.First, edit.Was).join(QLatin1Char('\n'));
    } else {
        end = doc->characterCount() - 1;
        was = KeywordLinesOf(*list).join(QLatin1Char('\n'));
        if (memoTrailing_)
            was += QLatin1Char('\n');
    }
    QTextCursor span(doc);
    span.setPosition(start);
    span.setPosition(end, QTextCursor::KeepAnchor);
    const QString now = span.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    qsizetype head = 0;
    while (head < now.size() && head < was.size() && now[head] == was[head])
        ++head;
    qsizetype tail = 0;
    while (tail < now.size() - head && tail < was.size() - head
           && now[now.size() - 1 - tail] == was[was.size() - 1 - tail])
        ++tail;
    const QString put = was.mid(head, was.size() - head - tail);
    design_.Updating = true;
    QTextCursor c(doc);
    c.joinPreviousEditBlock();
    c.setPosition(int(start + head));
    c.setPosition(int(start + now.size() - tail), QTextCursor::KeepAnchor);
    c.insertText(put);
    c.endEditBlock();
    design_.Updating = false;
    QTextCursor caret = Memo->textCursor();
    caret.setPosition(int(start + head + put.size()));
    Memo->setTextCursor(caret);
}

void TfmDesigner::KeywordsChange()
{
    QTextDocument* doc = Memo->document();
    const int blocks = doc->blockCount();
    const bool trailing = doc->lastBlock().length() <= 1; // an empty last line makes no word
    const int edits = std::exchange(memoEdits_, 0);
    const TMemoEdit edit = memoEdit_;
    lbKeywordCount->setText(QStringLiteral("Строк: %1").arg(blocks - (trailing ? 1 : 0)));
    const bool wasTrailing = std::exchange(memoTrailing_, trailing);
    const int wasBlocks = std::exchange(memoBlocks_, blocks);
    if (design_.Updating)
        return; // filled from a list, or put back
    QString error;
    TMemoEdit done = edit;
    bool written = false;
    if (edits <= 1) {
        // One edit, or none (the check box): its lines alone.
        if (edits == 0)
            done = TMemoEdit{0, 0, 0};
        QStringList lines;
        for (QTextBlock b = doc->findBlockByNumber(done.First); b.isValid() && lines.size() < done.Now; b = b.next())
            lines << b.text();
        written = design_.KeywordLinesEdit(SelectedNode(), chEnabledKeyList->isChecked(), done.First, done.Was, lines,
                                           wasTrailing, &error);
        if (!written && error.isEmpty() && edits == 1)
            done.First = -1; // lines the list does not know: the whole memo
    } else {
        done.First = -1;
    }
    if (done.First < 0 && error.isEmpty())
        written = design_.KeywordsChange(SelectedNode(), chEnabledKeyList->isChecked(),
                                         MemoLines(Memo->toPlainText()), &error);
    if (written)
        btApply->setEnabled(true);
    if (error.isEmpty())
        return;
    // Refused: the list keeps its words and the memo shows them again, so
    // what the user sees is what Apply writes.
    memoTrailing_ = wasTrailing;
    memoBlocks_ = wasBlocks;
    RevertMemo(done);
    ShowMessage(MsgKind::Error, error, MsgButtons::Ok, this);
}

} // namespace zkl
