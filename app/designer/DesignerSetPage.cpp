// The set page: a set's characters and its activity.
#include "app/designer/SchemeDesigner.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace zkl {

// Builds the page for a set's characters and activity, fills it from the selected set and passes
// edits on to the design. Both controls lead to SetChange; the check box also flushes the update
// at once, while typing does not.
QWidget* TfmDesigner::BuildSetPage()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    chEnabledSet = new QCheckBox(QStringLiteral("Активность"));
    v->addWidget(chEnabledSet);
    v->addWidget(new QLabel(QStringLiteral("Набор симв.")));
    edSymbSet = new QLineEdit;
    v->addWidget(edSymbSet);
    auto* any = new QCheckBox(QStringLiteral("Любое начало"));
    any->setEnabled(false);
    v->addWidget(any);
    v->addStretch();
    connect(chEnabledSet, &QCheckBox::toggled, this, [this] { Guard([this] { SetChange(); FlushUpdate(); }); });
    connect(edSymbSet, &QLineEdit::textChanged, this, [this] { Guard([this] { SetChange(); }); });
    page->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(page, &QWidget::customContextMenuRequested, this,
            [this, page](const QPoint& p) { popSetMenu->popup(page->mapToGlobal(p)); });
    return page;
}

void TfmDesigner::FillSetPage(TDesignNode* node)
{
    // The cast is unchecked, so the caller must pass a node whose rule is a TSynSet.
    auto* s = static_cast<TSynSet*>(node->Rule);
    chEnabledSet->setChecked(s->Enabled);
    SetControlAttributes(node, true);
    edSymbSet->setText(SetSymbolsOf(*s));
    PageControl->setCurrentWidget(tabSet);
    RuleMenu = popSetMenu;
}

// Sends both values together whichever control changed, and enables the apply button only when the
// design answers true. A false answer leaves the button as it was.
void TfmDesigner::SetChange()
{
    if (design_.SetChange(SelectedNode(), chEnabledSet->isChecked(), edSymbSet->text()))
        btApply->setEnabled(true);
}

} // namespace zkl
