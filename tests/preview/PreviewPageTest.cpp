// The preview page with the real browser: a saved page, an unnamed
// document, a mapped folder with parameters, and closing during a load.
// Kept few and bounded: local pages only, every wait has a time limit.
#include <gtest/gtest.h>

#include "core/editor/SynEdit.h"
#include "app/document/DocumentWindow.h"
#include "app/preview/PreviewPage.h"
#include "app/mainwindow/MainWindow.h"
#include "platform/CodePage.h"
#include "platform/Registry.h"
#include "tests/support/TestEnv.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPrinter>
#include <QTimer>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>
#include <memory>
#include <unistd.h>

using namespace zkl;
using zkl::test::MessageRecorder;

namespace {

bool WaitFor(const std::function<bool()>& done, int ms = 15000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

class PreviewPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // As the program does: the browser's sandbox cannot start as root.
        if (geteuid() == 0)
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    void SetUp() override
    {
        ASSERT_TRUE(prog_.isValid());
        qputenv("ZKL_PROGRAM_DIR", prog_.path().toLocal8Bit());
        TRegistry().DeleteKey(QStringLiteral("\\Software\\Orlund\\ZKL"));
        main_ = std::make_unique<TfmZKLMain>();
        main_->FormCreate();
        main_->FormShow();
        // No Save As dialog for the unnamed document.
        main_->AppOptions.SaveForPreview = false;
    }
    void TearDown() override
    {
        main_.reset();
        qunsetenv("ZKL_PROGRAM_DIR");
    }

    QString WriteFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = docs_.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    TfmEditor* Open(const QString& path)
    {
        main_->CreateDocWindow(false, path);
        return main_->ActiveDocWindow();
    }

    QTemporaryDir prog_;
    QTemporaryDir docs_;
    std::unique_ptr<TfmZKLMain> main_;
};

} // namespace

TEST_F(PreviewPageTest, UnnamedNoticeThenSavedPageLoadsRefreshesOnceSavesAndPrints)
{
    TfmEditor* unnamed = main_->ActiveDocWindow();
    ASSERT_NE(unnamed, nullptr);
    ASSERT_TRUE(unnamed->FileName.isEmpty());
    // Editing only never starts the browser.
    EXPECT_EQ(unnamed->Preview->WebBrowser, nullptr);
    EXPECT_EQ(unnamed->BrowseHistory, QStringList{QStringLiteral("about:blank")});

    unnamed->SetPage(1);
    EXPECT_EQ(unnamed->Preview->cbURLs->currentText(), QStringLiteral("about:Документ%20не%20сохранялся!"));
    EXPECT_EQ(unnamed->BrowseHistory.last(), QStringLiteral("about:Документ%20не%20сохранялся!"));
    ASSERT_NE(unnamed->Preview->WebBrowser, nullptr);
    ASSERT_TRUE(WaitFor([&] { return unnamed->Preview->LoadsFinished() >= 1 && !unnamed->Preview->Loading(); }));
    QString text;
    unnamed->Preview->WebBrowser->page()->toPlainText([&](const QString& t) { text = t; });
    ASSERT_TRUE(WaitFor([&] { return !text.isEmpty(); }));
    EXPECT_TRUE(text.contains(QStringLiteral("Документ не сохранялся!")));
    EXPECT_EQ(unnamed->Preview->RefreshesDone(), 0);

    const QString path = WriteFile(QStringLiteral("page.html"),
                                   EncodeCp1251(QStringLiteral("<html><head><meta charset=\"windows-1251\"><title>Заголовок</title></head><body>Тело</body></html>")));
    TfmEditor* w = Open(path);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->FileName, path);
    w->SetPage(1);
    EXPECT_EQ(w->Preview->cbURLs->currentText(), path);
    EXPECT_EQ(main_->windowTitle(), QStringLiteral("Zelkora - [Заголовок]"));
    // The first load and the one refresh that follows it, never a second.
    ASSERT_TRUE(WaitFor([&] { return w->Preview->RefreshesDone() == 1 && w->Preview->LoadsFinished() >= 2 && !w->Preview->Loading(); }));
    const int loads = w->Preview->LoadsFinished();
    WaitFor([] { return false; }, 400);
    EXPECT_EQ(w->Preview->RefreshesDone(), 1);
    EXPECT_EQ(w->Preview->LoadsFinished(), loads);
    EXPECT_EQ(w->Preview->WebBrowser->page()->title().toStdString(), "Заголовок");
    EXPECT_EQ(w->PageSize, QFileInfo(path).size());
    // The loaded file is the document: the size is shown fresh.
    EXPECT_EQ(w->lbPageSize->palette().color(QPalette::WindowText), QApplication::palette().color(QPalette::WindowText));

    // Saving the page: our own save is let through and reported.
    int saved = -1;
    w->Preview->SaveHtmlTo(docs_.filePath(QStringLiteral("saved.html")), [&](bool ok) { saved = ok; });
    ASSERT_TRUE(WaitFor([&] { return saved != -1; }));
    EXPECT_EQ(saved, 1);
    EXPECT_TRUE(QFileInfo(docs_.filePath(QStringLiteral("saved.html"))).size() > 0);
    {
        MessageRecorder boxes;
        int failed = -1;
        // A file stands where the folder should be: no one can write there, root neither.
        w->Preview->SaveHtmlTo(path + QStringLiteral("/x.html"), [&](bool ok) { failed = ok; });
        ASSERT_TRUE(WaitFor([&] { return failed != -1; }));
        EXPECT_EQ(failed, 0);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Не удалось сохранить HTML-страницу!"));
    }
    // The browser prints asynchronously; the window cannot close meanwhile.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(docs_.filePath(QStringLiteral("page.pdf")));
    bool closedWhilePrinting = true;
    QTimer::singleShot(0, w, [&] { closedWhilePrinting = w->close(); });
    EXPECT_TRUE(w->Preview->PrintAndWait(&printer, 20000));
    EXPECT_FALSE(closedWhilePrinting);
    EXPECT_GT(QFileInfo(docs_.filePath(QStringLiteral("page.pdf"))).size(), 0);

    // Back to the editor: about:blank is current again, later entries stay.
    w->SetPage(0);
    EXPECT_TRUE(WaitFor([&] { return w->BrowseHistoryIndex == 0; }));
    EXPECT_EQ(w->BrowseHistory, (QStringList{QStringLiteral("about:blank"), path}));
}

TEST_F(PreviewPageTest, MappedFolderGivesWebAddressAndParametersAreSplit)
{
    main_->AppOptions.ReplaceAddrs = true;
    main_->ReplaceAddrsList = {{docs_.path() + u'/', QStringLiteral("http://127.0.0.1:9/site/")}};
    const QString path = WriteFile(QStringLiteral("a?b.html"), "<p>x</p>");
    TfmEditor* w = Open(path);
    ASSERT_NE(w, nullptr);
    MessageRecorder boxes;
    w->SetPage(1);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(w->Preview->cbURLs->currentText(), QStringLiteral("http://127.0.0.1:9/site/a%3Fb.html"));
    // The "?" of the file name is no query.
    EXPECT_EQ(w->Preview->lbInput->count(), 0);

    w->Preview->cbURLs->setEditText(QStringLiteral("http://127.0.0.1:9/site/p.php?q=a%26b&n=%FF+1"));
    w->Preview->NavigateAddress();
    ASSERT_TRUE(WaitFor([&] { return w->Preview->ParamItems().size() == 3; }));
    EXPECT_EQ(w->Preview->ParamItems(), (QStringList{QStringLiteral("b"), QStringLiteral("n=я 1"), QStringLiteral("q=a")}));
    // Sent again: values encoded as designed, names never.
    w->Preview->dxParamsExecClick();
    EXPECT_EQ(w->Preview->cbURLs->currentText(), QStringLiteral("http://127.0.0.1:9/site/p.php?b&n=%FF+1&q=a"));
    WaitFor([&] { return !w->Preview->Loading(); }, 5000);
}

TEST_F(PreviewPageTest, ClosingDuringALoadNeverCrashes)
{
    QByteArray big = "<html><body>";
    for (int i = 0; i < 20000; ++i)
        big += "<p>строка " + QByteArray::number(i) + "</p>";
    big += "</body></html>";
    const QString path = WriteFile(QStringLiteral("big.html"), big);
    for (int round = 0; round < 2; ++round) {
        TfmEditor* w = Open(path);
        ASSERT_NE(w, nullptr);
        QPointer<TfmEditor> guard(w);
        w->SetPage(1);
        if (round == 1)
            WaitFor([&] { return w->Preview->Loading(); }, 5000);
        w->close();
        ASSERT_TRUE(WaitFor([&] { return guard.isNull(); }, 5000));
    }
    // The main window and the other documents carry on.
    ASSERT_NE(main_->ActiveDocWindow(), nullptr);
    WaitFor([] { return false; }, 200);
}
