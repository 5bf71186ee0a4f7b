#pragma once
// A main window started on a fresh settings store and program folder, with a
// folder for the documents a test writes.
#include <gtest/gtest.h>

#include "app/document/DocumentWindow.h"
#include "app/mainwindow/MainWindow.h"
#include "core/editor/SynEdit.h"
#include "platform/CodePage.h"
#include "platform/Registry.h"
#include "tests/support/TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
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

    // Marks every open document unmodified, so that the end of a test that
    // typed into them asks nothing.
    void ForgetChanges();

    // Settings written before a start must not look like a new version's.
    static void MarkCurrentVersion()
    {
        TRegistry r;
        ASSERT_TRUE(r.OpenKey(ZklKey(), true));
        r.WriteString(QStringLiteral("AppVersion"), QStringLiteral(ZKL_VERSION_STRING));
    }

    // Runs `action`; `drive` gets the modal dialog it opens and closes it.
    // False when no dialog of that kind opened.
    template <class Dialog>
    static bool WithModal(const std::function<void()>& action, const std::function<void(Dialog*)>& drive)
    {
        bool opened = false;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            opened = d != nullptr;
            if (d)
                drive(d);
        });
        action();
        QCoreApplication::processEvents(); // the timer of an action that opened nothing
        return opened;
    }
    // The same for a command of the main window.
    template <class Dialog>
    bool RunWithDialog(const char* command, const std::function<void(Dialog*)>& drive)
    {
        return WithModal<Dialog>([&] { main_->FindCommand(QString::fromLatin1(command))->trigger(); }, drive);
    }

    TfmZKLMain* Start(const QString& file) { return Start(QStringList{file}); }
    // The command line's files, one an argument.
    TfmZKLMain* Start(const QStringList& commandLine = {})
    {
        main_ = std::make_unique<TfmZKLMain>();
        main_->SetCommandLine(commandLine);
        main_->FormCreate();
        main_->FormShow();
        return main_.get();
    }

    // The started window shown and active, as a user finds it, so that the
    // keys a test sends reach its commands; false when it never became active.
    bool ShowActive()
    {
        main_->show();
        main_->activateWindow();
        return QTest::qWaitForWindowActive(main_.get(), test::kLoadedWaitMs);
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

inline void MainWindowFixture::ForgetChanges()
{
    if (main_)
        for (TfmEditor* w : main_->DocWindows())
            w->seEditor->SetModified(false);
}

} // namespace zkl::test
