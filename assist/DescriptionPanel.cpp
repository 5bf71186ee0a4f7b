/*
 * Remembers the panel constructed last in a guarded pointer, so the free ClearDescription does
 * nothing before one exists or after it is destroyed.
 */
#include "assist/DescriptionPanel.h"

#include <QPointer>

namespace zkl {
namespace {
QPointer<TDescriptionPanel> g_panel;
}

QString DescriptionPanelHint()
{
    return QStringLiteral("Вызвать подсказку можно\rнажатием Ctrl+Пробел");
}

TDescriptionPanel::TDescriptionPanel(QWidget* parent)
    : TDescriptionHint(parent)
{
    g_panel = this;
}

TDescriptionPanel::~TDescriptionPanel() = default;

void ClearDescription()
{
    if (g_panel)
        g_panel->ClearDescription();
}

} // namespace zkl
