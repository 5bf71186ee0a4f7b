// The main preview document mark: a green window's document is previewed
// for every named document; an unnamed window never stands in for them.
#include <gtest/gtest.h>

#include "app/document/DocumentWindow.h"
#include "app/preview/PreviewPage.h"
#include "app/mainwindow/MainWindow.h"
#include "platform/Registry.h"
#include "tests/support/TestEnv.h"

#include <QFile>
#include <QTemporaryDir>
#include <memory>

using namespace zkl;
using zkl::test::MessageRecorder;

TEST(MainPreviewMark, GreenNamedWindowStandsInUnnamedNeverAndCancelChangesNothing)
{
    QTemporaryDir prog, docs;
    qputenv("ZKL_PROGRAM_DIR", prog.path().toLocal8Bit());
    TRegistry().DeleteKey(QStringLiteral("\\Software\\Orlund\\ZKL"));
    auto main = std::make_unique<TfmZKLMain>();
    main->FormCreate();
    main->FormShow();
    main->AppOptions.ReplaceAddrs = false;
    auto open = [&](const QString& name) {
        const QString path = docs.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<p>x</p>");
        f.close();
        main->CreateDocWindow(false, path);
        return main->ActiveDocWindow();
    };
    TfmEditor* a = open(QStringLiteral("a.html"));
    TfmEditor* b = open(QStringLiteral("b.css"));
    main->dxNewClick();
    TfmEditor* unnamed = main->ActiveDocWindow();
    ASSERT_TRUE(a && b && unnamed && unnamed->FileName.isEmpty());

    {
        MessageRecorder boxes(MsgAnswer::Cancel);
        b->Preview->dxStatusBarBrowserPanels2Click();
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Просматривать всегда этот файл?"));
        EXPECT_FALSE(b->Preview->MainPreviewMark);
        EXPECT_FALSE(main->PinPreviewConfirmed);
    }
    {
        MessageRecorder boxes(MsgAnswer::Ok);
        unnamed->Preview->dxStatusBarBrowserPanels2Click();
        EXPECT_EQ(boxes.shown().size(), 1u);
    }
    // A marked unnamed window gives the others no address of its own.
    EXPECT_EQ(PreviewUrl(b), b->FileName);
    EXPECT_EQ(PreviewUrl(unnamed), QStringLiteral("about:Документ%20не%20сохранялся!"));

    {
        MessageRecorder boxes; // confirmed once this run: no question now
        a->Preview->dxStatusBarBrowserPanels2Click();
        EXPECT_TRUE(boxes.shown().empty());
    }
    EXPECT_TRUE(a->Preview->MainPreviewMark);
    EXPECT_FALSE(unnamed->Preview->MainPreviewMark); // one mark at a time
    EXPECT_EQ(PreviewUrl(b), a->FileName);
    EXPECT_EQ(FindMainPreviewDoc(main.get(), DocKey(b)), a->FileName);
    a->Preview->dxStatusBarBrowserPanels2Click(); // off again
    EXPECT_EQ(PreviewUrl(b), b->FileName);
    main.reset();
    qunsetenv("ZKL_PROGRAM_DIR");
}
