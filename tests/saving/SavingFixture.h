#pragma once
// A main window over a private program folder and settings key, with the
// save dialog and the modal dialogs of saving answered by the test.
#include <gtest/gtest.h>

#include "core/Settings.h"
#include "core/editor/SynEdit.h"
#include "app/document/DocumentWindow.h"
#include "core/Routines.h"
#include "app/files/Saving.h"
#include "app/mainwindow/MainWindow.h"
#include "platform/Registry.h"
#include "tests/support/TestEnv.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace zkl::test {

inline QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class SavingFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(prog_.isValid());
        ASSERT_TRUE(docs_.isValid());
        qputenv("ZKL_PROGRAM_DIR", prog_.path().toLocal8Bit());
        TRegistry().DeleteKey(ZklKey());
        SetSaveFileChooser([this](QWidget*, const QString& proposed) {
            proposedNames_ << proposed;
            return answers_.isEmpty() ? QString() : answers_.takeFirst();
        });
        SetSavingDialogRunner([this](QDialog* d) {
            dialogs_ << d->metaObject()->className();
            if (onDialog_)
                return onDialog_(d);
            return int(QDialog::Accepted);
        });
    }
    void TearDown() override
    {
        CloseQuietly();
        SetSaveFileChooser({});
        SetSavingDialogRunner({});
        SetFileSystemProbe(nullptr);
        qunsetenv("ZKL_PROGRAM_DIR");
    }

    // Ends the window without asking (nothing left modified) and without
    // the shut-down.
    void CloseQuietly()
    {
        if (main_)
            for (TfmEditor* w : main_->DocWindows())
                w->seEditor->SetModified(false);
        main_.reset();
    }
    // The process dies: the window goes without its shut-down, documents
    // modified as they are.
    void Crash() { main_.reset(); }
    // A normal end: the close test, then the shut-down.
    void ShutDownNormally()
    {
        for (TfmEditor* w : main_->DocWindows())
            w->seEditor->SetModified(false);
        main_->ShutDown();
        main_.reset();
    }

    QString WriteDoc(const QString& name, const QByteArray& bytes)
    {
        const QString path = docs_.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    TfmZKLMain* Start(const std::function<void(TfmZKLMain*)>& beforeShow = {})
    {
        main_ = std::make_unique<TfmZKLMain>();
        main_->FormCreate();
        if (beforeShow)
            beforeShow(main_.get());
        main_->FormShow();
        return main_.get();
    }

    TfmEditor* Open(const QString& path)
    {
        main_->CreateDocWindow(false, path, 0, true);
        TfmEditor* w = main_->FindDocWindow(path);
        EXPECT_NE(w, nullptr);
        return w;
    }
    TfmEditor* NewBlank()
    {
        main_->CreateDocWindow(false, QString());
        return main_->ActiveDocWindow();
    }
    static void Type(TfmEditor* w, const QString& text)
    {
        w->seEditor->SetText(text);
        w->seEditor->SetModified(true);
    }
    QStringList Keys() const
    {
        QStringList keys;
        for (QMdiSubWindow* s : main_->mdiArea->subWindowList(QMdiArea::CreationOrder))
            if (auto* w = qobject_cast<TfmEditor*>(s); w && !w->property("zklClosed").toBool())
                keys << DocKey(w);
        return keys;
    }

    QTemporaryDir prog_;
    QTemporaryDir docs_;
    QStringList answers_;       // paths the save dialog gives, in order
    QStringList proposedNames_; // names it was opened with
    QStringList dialogs_;       // class names of the dialogs run
    std::function<int(QDialog*)> onDialog_;
    std::unique_ptr<TfmZKLMain> main_;
};

} // namespace zkl::test
