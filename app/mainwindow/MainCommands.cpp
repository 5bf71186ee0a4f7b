// The main window's named commands: one QAction per design name, created on
// first use so that the shell and the owning subsystem can come in any order.
#include <QAction>

#include "app/mainwindow/MainWindow.h"

namespace zkl {

QAction* TfmZKLMain::Command(const QString& name)
{
    if (QAction* a = commands_.value(name))
        return a;
    auto* a = new QAction(this);
    a->setObjectName(name);
    a->setEnabled(false);
    // Keys of menu commands must win over the editor's and the MDI area's.
    a->setShortcutContext(Qt::WindowShortcut);
    commands_.insert(name, a);
    return a;
}

QAction* TfmZKLMain::FindCommand(const QString& name) const
{
    return commands_.value(name);
}

QAction* TfmZKLMain::SetCommand(const QString& name, std::function<void()> handler)
{
    QAction* a = Command(name);
    // A second owner replaces the first instead of running both.
    QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
    if (handler) {
        QObject::connect(a, &QAction::triggered, this, [h = std::move(handler)] { h(); });
        a->setEnabled(true);
    } else {
        a->setEnabled(false);
    }
    return a;
}

QStringList TfmZKLMain::CommandNames() const
{
    QStringList names = commands_.keys();
    names.sort();
    return names;
}

} // namespace zkl
