#include "assist/DescriptionPanel.h"

#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zkl {
namespace {
QPointer<TDescriptionPanel> g_panel;
}

QString DescriptionPanelHint()
{
    return QStringLiteral("Вызвать подсказку можно\rнажатием Ctrl+Пробел");
}

TDescriptionPanel::TDescriptionPanel(QWidget* parent)
    : QWidget(parent)
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    auto* top = new QHBoxLayout;
    lbSection = new QLabel(this);
    lbName = new QLabel(this);
    btHits = new QToolButton(this);
    btHits->setText(QStringLiteral("0"));
    top->addWidget(lbSection);
    top->addWidget(lbName, 1);
    top->addWidget(btHits);
    lay->addLayout(top);
    meHintDesc = new QPlainTextEdit(this);
    meHintDesc->setReadOnly(true);
    lay->addWidget(meHintDesc, 1);
    g_panel = this;
}

TDescriptionPanel::~TDescriptionPanel() = default;

void TDescriptionPanel::Clear()
{
    lbSection->clear();
    lbName->clear();
    meHintDesc->clear();
    btHits->setText(QStringLiteral("0"));
    QPalette pal = btHits->palette();
    pal.setColor(QPalette::ButtonText, palette().color(QPalette::Dark)); // button-shadow colour
    btHits->setPalette(pal);
}

void ClearDescription()
{
    if (g_panel)
        g_panel->Clear();
}

} // namespace zkl
