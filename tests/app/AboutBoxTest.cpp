// The About box: its pictures, the second one on request, and its two
// links, which open through the system without closing the box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "app/mainwindow/AboutDialog.h"
#include "app/shell/Menus.h"

using namespace zkl;

namespace {

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

TfmAbout* ShownAbout()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<TfmAbout*>(w); box && box->isVisible())
            return box;
    return nullptr;
}

} // namespace

TEST(AboutBox, PicturesFillTheBoxAndThePhotoWaitsForShift)
{
    TfmAbout splash;
    ASSERT_FALSE(splash.imMain->pixmap().isNull());
    EXPECT_EQ(splash.size(), splash.imMain->pixmap().size());
    EXPECT_FALSE(splash.imPhoto->pixmap().isNull());
    EXPECT_EQ(splash.imPhoto->pixmap().size(), splash.size());
    splash.show();
    EXPECT_FALSE(splash.imPhoto->isVisible()); // the splash never shows it
}

TEST(AboutBox, LinksOpenTheirAddressesAndTheBoxStays)
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    bool photoShown = false;
    bool stayedOpen = false;
    QTimer::singleShot(0, [&] {
        TfmAbout* box = ShownAbout();
        ASSERT_NE(box, nullptr);
        photoShown = box->imPhoto->isVisible();
        QTest::mouseClick(box->lbEmail, Qt::LeftButton);
        QTest::mouseClick(box->lbSite, Qt::LeftButton);
        stayedOpen = box->isVisible();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    TfmAbout::ShowModal(nullptr, true);
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    EXPECT_TRUE(photoShown);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(catcher.urls.size(), 2);
    EXPECT_EQ(catcher.urls[0], QUrl(AuthorMailAddress()));
    EXPECT_EQ(catcher.urls[1], QUrl(ProjectSiteAddress()));
    EXPECT_EQ(ShownAbout(), nullptr); // Escape closed it
}

#include "AboutBoxTest.moc"
