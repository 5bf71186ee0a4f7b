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
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/MessageBox.h"

namespace zkl {

namespace {

int LineCount(const QString& text)
{
    if (text.isEmpty())
        return 0;
    int n = int(text.count(QLatin1Char('\n'))) + 1;
    if (text.endsWith(QLatin1Char('\n')))
        --n;
    return n;
}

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

void TfmDesigner::RevertMemo()
{
    // Only the span that differs is put back, joined to the edit that was
    // refused: undo and redo then step over the pair as one edit that
    // changed nothing, and never bring the refused words back.
    const QString now = Memo->toPlainText();
    const QString& was = memoAccepted_;
    qsizetype head = 0;
    while (head < now.size() && head < was.size() && now[head] == was[head])
        ++head;
    qsizetype tail = 0;
    while (tail < now.size() - head && tail < was.size() - head
           && now[now.size() - 1 - tail] == was[was.size() - 1 - tail])
        ++tail;
    const QString put = was.mid(head, was.size() - head - tail);
    design_.Updating = true;
    QTextCursor c(Memo->document());
    c.joinPreviousEditBlock();
    c.setPosition(int(head));
    c.setPosition(int(now.size() - tail), QTextCursor::KeepAnchor);
    c.insertText(put);
    c.endEditBlock();
    design_.Updating = false;
    QTextCursor caret = Memo->textCursor();
    caret.setPosition(int(head + put.size()));
    Memo->setTextCursor(caret);
}

void TfmDesigner::KeywordsChange()
{
    const QString text = Memo->toPlainText();
    lbKeywordCount->setText(QStringLiteral("Строк: %1").arg(LineCount(text)));
    if (design_.Updating) {
        memoAccepted_ = text; // filled from a list, or put back
        return;
    }
    QString error;
    if (design_.KeywordsChange(SelectedNode(), chEnabledKeyList->isChecked(), MemoLines(text), &error)) {
        btApply->setEnabled(true);
        memoAccepted_ = text;
    }
    if (error.isEmpty())
        return;
    // Refused: the list keeps its words and the memo shows them again, so
    // what the user sees is what Apply writes.
    RevertMemo();
    ShowMessage(MsgKind::Error, error, MsgButtons::Ok, this);
}

} // namespace zkl
