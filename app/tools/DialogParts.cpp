/*
 * Builds bold labels and slots extra buttons into a tool dialog's bottom row.
 */
#include "app/tools/DialogParts.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "core/DialogBase.h"

namespace zkl {

QLabel* BoldLabel(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// The row must be the last item of the dialog's QVBoxLayout and itself a QHBoxLayout; otherwise
// nothing is inserted.
void AddDialogButton(TfmDialog* dialog, QPushButton* button, bool beforeClose)
{
    if (auto* box = qobject_cast<QVBoxLayout*>(dialog->layout()))
        if (auto* h = qobject_cast<QHBoxLayout*>(box->itemAt(box->count() - 1)->layout())) {
            const int at = h->indexOf(dialog->btClose);
            h->insertWidget(beforeClose ? at : at + 1, button);
        }
}

} // namespace zkl
