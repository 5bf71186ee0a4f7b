// The About box: its pictures, the second one on request, and its two
// links, which open through the system without closing the box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "app/mainwindow/AboutDialog.h"
#include "app/shell/Menus.h"
#include "platform/OpenAddress.h"
#include "tests/support/TestEnv.h"

using namespace zkl;

namespace {

// The system's launcher, standing in: each address it is given becomes a
// file of its own in `folder`, named by the order of the calls.
class LauncherCatcher {
public:
    LauncherCatcher()
    {
        const QString script = dir_.filePath(QStringLiteral("launcher"));
        QFile f(script);
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("#!/bin/sh\nn=$(ls '%1' | wc -l)\nprintf '%s' \"$1\" > '%1'/$n\n")
                    .arg(dir_.filePath(QStringLiteral("calls")))
                    .toUtf8());
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QDir().mkpath(dir_.filePath(QStringLiteral("calls")));
        SetAddressLauncher(script);
    }
    ~LauncherCatcher() { SetAddressLauncher(QStringLiteral("/bin/true")); }
    QList<QUrl> Urls() const
    {
        QList<QUrl> out;
        for (int n = 0; QFile::exists(dir_.filePath(QStringLiteral("calls/%1").arg(n))); ++n) {
            QFile f(dir_.filePath(QStringLiteral("calls/%1").arg(n)));
            f.open(QIODevice::ReadOnly);
            out << QUrl(QString::fromUtf8(f.readAll()));
        }
        return out;
    }

private:
    QTemporaryDir dir_;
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
    LauncherCatcher catcher;
    bool photoShown = false;
    bool stayedOpen = false;
    QTimer::singleShot(0, [&] {
        TfmAbout* box = ShownAbout();
        ASSERT_NE(box, nullptr);
        photoShown = box->imPhoto->isVisible();
        QTest::mouseClick(box->lbEmail, Qt::LeftButton);
        zkl::test::WaitFor([&] { return catcher.Urls().size() == 1; }, 20000); // one after the other
        QTest::mouseClick(box->lbSite, Qt::LeftButton);
        zkl::test::WaitFor([&] { return catcher.Urls().size() == 2; }, 20000);
        stayedOpen = box->isVisible();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    TfmAbout::ShowModal(nullptr, true);
    EXPECT_TRUE(photoShown);
    EXPECT_TRUE(stayedOpen);
    const QList<QUrl> urls = catcher.Urls();
    ASSERT_EQ(urls.size(), 2);
    EXPECT_EQ(urls[0], QUrl(AuthorMailAddress()));
    EXPECT_EQ(urls[1], QUrl(ProjectSiteAddress()));
    EXPECT_EQ(ShownAbout(), nullptr); // Escape closed it
}

