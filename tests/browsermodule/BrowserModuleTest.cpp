// The browser engine stays out of the program until the first preview: this
// program links none of it (unlike the preview tests), so what its memory
// maps is what the program itself maps.
#include <gtest/gtest.h>

#include "app/document/DocumentWindow.h"
#include "app/mainwindow/MainWindow.h"
#include "app/preview/PreviewPage.h"
#include "platform/CodePage.h"
#include "platform/Registry.h"
#include "tests/support/TestEnv.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <unistd.h>

using namespace zkl;

namespace {

using zkl::test::WaitFor;

bool Mapped(const char* name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains(name);
}

QString MissingNotice(TfmEditor* w)
{
    for (QLabel* label : w->PreviewPage->findChildren<QLabel*>())
        if (label->isVisibleTo(w) && label->text().startsWith(QStringLiteral("Просмотр недоступен")))
            return label->text();
    return QString();
}

QWidget* BrowserView(TfmEditor* w)
{
    for (QWidget* child : w->PreviewPage->findChildren<QWidget*>())
        if (child->inherits("QWebEngineView"))
            return child;
    return nullptr;
}

} // namespace

TEST(BrowserModule, LoadedOnlyByTheFirstPreviewAndMissingModuleIsReported)
{
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QTemporaryDir prog, docs;
    ASSERT_TRUE(prog.isValid() && docs.isValid());
    qputenv("ZKL_PROGRAM_DIR", prog.path().toLocal8Bit());
    TRegistry().DeleteKey(QStringLiteral("\\Software\\Orlund\\ZKL"));
    auto main = std::make_unique<TfmZKLMain>();
    main->FormCreate();
    main->FormShow();
    main->AppOptions.SaveForPreview = false;

    const QString path = docs.filePath(QStringLiteral("page.html"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(EncodeCp1251(QStringLiteral("<html><head><title>Заголовок</title></head><body>Тело</body></html>")));
    }
    main->CreateDocWindow(false, path);
    TfmEditor* w = main->ActiveDocWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->FileName, path);

    // A document window that was only edited maps nothing of the browser.
    EXPECT_FALSE(Mapped("libQt6WebEngine"));
    EXPECT_FALSE(Mapped("zkl_preview_browser"));

    // A missing module: the page says so, the editor goes on.
    SetPreviewBrowserModulePath(docs.filePath(QStringLiteral("no-such-module.so")));
    w->SetPage(1);
    EXPECT_EQ(w->Preview->WebBrowser, nullptr);
    EXPECT_TRUE(MissingNotice(w).contains(QStringLiteral("no-such-module.so"))) << MissingNotice(w).toStdString();
    w->SetPage(0);
    EXPECT_EQ(w->Page(), 0);
    EXPECT_FALSE(Mapped("libQt6WebEngine"));

    // The module found: the first preview loads it and shows the page, read
    // through the preview's own scheme.
    SetPreviewBrowserModulePath(QStringLiteral(ZKL_PREVIEW_BROWSER_MODULE));
    w->SetPage(1);
    ASSERT_NE(w->Preview->WebBrowser, nullptr);
    EXPECT_TRUE(MissingNotice(w).isEmpty());
    EXPECT_TRUE(Mapped("zkl_preview_browser"));
    EXPECT_TRUE(Mapped("libQt6WebEngineCore"));
    QWidget* view = BrowserView(w);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitFor([&] { return view->property("title").toString() == QStringLiteral("Заголовок"); }))
        << view->property("title").toString().toStdString();
    EXPECT_EQ(view->property("url").toUrl().scheme(), QStringLiteral("zkl-local"));
    ASSERT_TRUE(WaitFor([&] { return !w->Preview->Loading() && w->Preview->LoadsFinished() >= 1; }));

    // Back to the editor and closing the window with the browser in it.
    w->SetPage(0);
    main.reset();
    qunsetenv("ZKL_PROGRAM_DIR");
}
