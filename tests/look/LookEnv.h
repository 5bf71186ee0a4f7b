#pragma once
// The main window fixture with the looks of its dock panels.
#include <gtest/gtest.h>

#include "app/mainwindow/MainWindow.h"
#include "tests/support/MainWindowFixture.h"
#include "platform/CodePage.h"
#include "platform/Registry.h"

#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace zkl::test {

class LookFixture : public MainWindowFixture {
protected:
    // Shut-down as the close does it, then the window goes.
    void ShutDownAndClose()
    {
        main_->ShutDown();
        main_.reset();
    }

    QDockWidget* Dock(const char* name) const
    {
        return main_->findChild<QDockWidget*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
    }
    // Dock name -> shown (as far as the window decides; it is never shown here).
    QMap<QString, bool> PanelsShown() const
    {
        QMap<QString, bool> out;
        for (QDockWidget* d : main_->findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
            out.insert(d->objectName(), !d->isHidden());
        return out;
    }
};

} // namespace zkl::test
