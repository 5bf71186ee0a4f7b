#pragma once
// A main window started on a fresh settings store and program folder.
#include <gtest/gtest.h>

#include "app/uZKLMain.h"
#include "platform/CodePage.h"
#include "platform/Registry.h"

#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace zkl::test {

class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(prog_.isValid());
        ASSERT_TRUE(docs_.isValid());
        qputenv("ZKL_PROGRAM_DIR", prog_.path().toLocal8Bit());
        TRegistry().DeleteKey(ZklKey());
    }
    void TearDown() override
    {
        main_.reset();
        qunsetenv("ZKL_PROGRAM_DIR");
    }

    // Settings written before a start must not look like a new version's.
    static void MarkCurrentVersion()
    {
        TRegistry r;
        ASSERT_TRUE(r.OpenKey(ZklKey(), true));
        r.WriteString(QStringLiteral("AppVersion"), QStringLiteral(ZKL_VERSION_STRING));
    }

    TfmZKLMain* Start()
    {
        main_ = std::make_unique<TfmZKLMain>();
        main_->FormCreate();
        main_->FormShow();
        return main_.get();
    }
    // Shut-down as the close does it, then the window goes.
    void ShutDownAndClose()
    {
        main_->ShutDown();
        main_.reset();
    }

    QString WriteFile(const QString& relative, const QByteArray& bytes = "x")
    {
        const QString path = docs_.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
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

    QTemporaryDir prog_;
    QTemporaryDir docs_;
    std::unique_ptr<TfmZKLMain> main_;
};

} // namespace zkl::test
