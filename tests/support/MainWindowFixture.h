#pragma once
// A main window started on a fresh settings store and program folder, with a
// folder for the documents a test writes.
#include <gtest/gtest.h>

#include "app/mainwindow/MainWindow.h"
#include "platform/CodePage.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

    TfmZKLMain* Start(const QString& commandLine = QString())
    {
        main_ = std::make_unique<TfmZKLMain>();
        main_->SetCommandLine(commandLine);
        main_->FormCreate();
        main_->FormShow();
        return main_.get();
    }

    // A document in the documents folder, its text stored as Windows-1251.
    QString WriteDoc(const QString& name, const QString& text)
    {
        return WriteFile(name, EncodeCp1251(text));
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

    QTemporaryDir prog_;
    QTemporaryDir docs_;
    std::unique_ptr<TfmZKLMain> main_;
};

} // namespace zkl::test
