/*
 * Runs the shared dialog base, the folder picker and the file dialogs on live Qt widgets. A modal
 * call returns only when its dialog closes, so the tests first arm a zero timer or set a callback,
 * which acts from inside the dialog's event loop, and check the results afterwards. The small
 * dialogs defined here keep the order the base needs: controls in the client area, then
 * FormCreate, then their own choices. Hooks for the tab look and the help opener are static or
 * global, so the tests that set them also clear them.
 */
#include <gtest/gtest.h>

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "core/DialogBase.h"
#include "core/FolderPicker.h"
#include "core/SafeFileDialog.h"
#include "platform/MessageBox.h"

using namespace zkl;

namespace {

QTabWidget* ThreePages(QWidget* parent)
{
    auto* t = new QTabWidget(parent);
    for (const char* name : {"Один", "Два", "Три"})
        t->addTab(new QLabel(QString::fromUtf8(name)), QString::fromUtf8(name));
    return t;
}

// A dialog as the program's dialogs are built: controls, the base's step,
// then its own set-up.
class PagesDialog : public TfmDialog {
public:
    // Pass -1 to keep the pages as the base step leaves them, or a page index to choose one for
    // the second control afterwards.
    explicit PagesDialog(int ownPage)
    {
        auto* layout = new QVBoxLayout(ClientArea());
        first = ThreePages(ClientArea());
        second = ThreePages(ClientArea());
        bar = new QTabBar(ClientArea());
        bar->addTab(QStringLiteral("a"));
        bar->addTab(QStringLiteral("b"));
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(bar);
        // All three controls are moved off their first page on purpose; otherwise the reset in
        // FormCreate would leave nothing to see.
        first->setCurrentIndex(2);
        second->setCurrentIndex(1);
        bar->setCurrentIndex(1);
        FormCreate();
        // Has to follow FormCreate, which would turn the page back to 0.
        if (ownPage >= 0)
            second->setCurrentIndex(ownPage);
    }
    QTabWidget* first;
    QTabWidget* second;
    QTabBar* bar;
};

// A dialog with an OK action: Escape must never reach it.
class OkDialog : public TfmDialog {
public:
    OkDialog()
    {
        btOk = new QPushButton(QStringLiteral("OK"), ClientArea());
        // Return goes to the default button, so the role moves from the close button to OK here
        // and is taken from btClose below.
        btOk->setDefault(true);
        connect(btOk, &QPushButton::clicked, this, [this] {
            okRan = true;
            accept();
        });
        btClose->setText(QStringLiteral("Отмена"));
        btClose->setDefault(false);
        // The base's close button ends with Accepted. Here it serves as Cancel and must report
        // Rejected.
        SetCloseResult(QDialog::Rejected);
        FormCreate();
    }
    QPushButton* btOk;
    bool okRan = false;
};

// Points the program folder at an empty temporary directory for the length of a scope. It must be
// declared before the code that looks for program files.
class ProgramDirScope {
public:
    ProgramDirScope()
    {
        saved_ = qgetenv("ZKL_PROGRAM_DIR");
        qputenv("ZKL_PROGRAM_DIR", dir_.path().toLocal8Bit());
    }
    // The body runs before the members are destroyed, so the variable stops naming the temporary
    // folder before that folder is deleted.
    ~ProgramDirScope() { qputenv("ZKL_PROGRAM_DIR", saved_); }
    QString Path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QByteArray saved_;
};

} // namespace

TEST(DialogBase, FrameAndButtons)
{
    TfmDialog d;
    EXPECT_EQ(d.btClose->text(), QStringLiteral("&Закрыть"));
    EXPECT_EQ(d.btHelp->text(), QStringLiteral("&Справка"));
    EXPECT_TRUE(d.btClose->isDefault());
    EXPECT_GE(d.minimumSize().width(), 360);
    EXPECT_GE(d.minimumSize().height(), 200);

    // A long Russian caption widens the dialog instead of being clipped.
    auto* layout = new QVBoxLayout(d.ClientArea());
    // Thirty wide Cyrillic letters, meant to need more room than the minimum width of 360.
    auto* label = new QLabel(QString(30, QChar(0x0416)), d.ClientArea());
    layout->addWidget(label);
    d.show();
    // Lets the layout do its work; sizes read before this could still be the old ones.
    QApplication::processEvents();
    EXPECT_GE(label->width(), label->sizeHint().width());
    EXPECT_GT(d.width(), 360);
    d.close();
}

TEST(DialogBase, CloseButtonClosesWithOkAndEscapeCancels)
{
    {
        TfmDialog d;
        // Return presses the default button, here Close, so a plain dialog ends as Accepted. Only
        // Escape gives Rejected.
        QTimer::singleShot(0, &d, [&d] { QTest::keyClick(&d, Qt::Key_Return); });
        EXPECT_EQ(d.exec(), QDialog::Accepted);
    }
    {
        TfmDialog d;
        QTimer::singleShot(0, &d, [&d] { d.btClose->click(); });
        EXPECT_EQ(d.exec(), QDialog::Accepted);
    }
    {
        TfmDialog d;
        QTimer::singleShot(0, &d, [&d] { QTest::keyClick(&d, Qt::Key_Escape); });
        EXPECT_EQ(d.exec(), QDialog::Rejected);
    }
}

TEST(DialogBase, EscapeNeverRunsTheOkPath)
{
    // Three fresh dialogs take the three ways out: Escape, Return and the close button. Only
    // Return may set okRan.
    OkDialog d;
    QTimer::singleShot(0, &d, [&d] { QTest::keyClick(&d, Qt::Key_Escape); });
    EXPECT_EQ(d.exec(), QDialog::Rejected);
    EXPECT_FALSE(d.okRan);

    OkDialog e;
    QTimer::singleShot(0, &e, [&e] { QTest::keyClick(&e, Qt::Key_Return); });
    EXPECT_EQ(e.exec(), QDialog::Accepted);
    EXPECT_TRUE(e.okRan);

    OkDialog f;
    QTimer::singleShot(0, &f, [&f] { f.btClose->click(); });
    EXPECT_EQ(f.exec(), QDialog::Rejected);
    EXPECT_FALSE(f.okRan);
}

TEST(DialogBase, PageControlsOpenOnTheirFirstPage)
{
    PagesDialog d(-1);
    EXPECT_EQ(d.first->currentIndex(), 0);
    EXPECT_EQ(d.second->currentIndex(), 0);
    EXPECT_EQ(d.bar->currentIndex(), 0);

    // The dialog's own set-up runs after the base step and is not undone by showing.
    PagesDialog own(2);
    own.show();
    QApplication::processEvents();
    EXPECT_EQ(own.second->currentIndex(), 2);
    EXPECT_EQ(own.first->currentIndex(), 0);
    own.close();

    int looked = 0;
    // The hook is called for the two tab widgets and the separate bar, three calls in all. It is
    // cleared right after the dialog is built, because the lambda refers to a local counter.
    TfmDialog::SetTabLook([&looked](QWidget*) { ++looked; });
    PagesDialog withLook(-1);
    TfmDialog::SetTabLook({});
    EXPECT_EQ(looked, 3);
}

TEST(DialogBase, HelpOpensTheDialogsOwnContextWhenInstalled)
{
    ProgramDirScope program;
    std::vector<int> opened;
    SetHelpOpener([&opened](int context) { opened.push_back(context); });

    TfmDialog d;
    // The number given here is what the opener must receive once the help file exists.
    d.SetHelpContext(15);
    d.btHelp->click();
    EXPECT_TRUE(opened.empty()); // no help file in the data folder

    QDir(program.Path()).mkpath(QStringLiteral("ZKL_Main"));
    QFile help(program.Path() + QStringLiteral("/ZKL_Main/ZKL.hlp"));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    // An empty file is enough, since the button only needs to find it and the opener is replaced.
    help.close();
    d.btHelp->click();
    EXPECT_EQ(opened, std::vector<int>{15});
    EXPECT_FALSE(d.isVisible());
    // The opener refers to the local vector and must not remain set after the test.
    SetHelpOpener({});
}

TEST(FolderPicker, StartFolderKeepsTheRoot)
{
    EXPECT_EQ(TBrowseFolder::StartFolder(QStringLiteral("/home/u/site/")), QStringLiteral("/home/u/site"));
    EXPECT_EQ(TBrowseFolder::StartFolder(QStringLiteral("/home/u/site")), QStringLiteral("/home/u/site"));
    // Removing the slash from "/" would leave an empty path, so the root stays whole; an empty
    // path also stays empty.
    EXPECT_EQ(TBrowseFolder::StartFolder(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(TBrowseFolder::StartFolder(QString()), QString());
}

TEST(FolderPicker, ChoosingGivesTheFolderWithDelimiter)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("site/img"));
    const QString site = dir.path() + QStringLiteral("/site");

    TBrowseFolder b;
    b.Directory = site + QLatin1Char('/');
    QString startSeen;
    int initialised = 0;
    // Called while the dialog exists, the only time Dialog() can be used; after the browse it is
    // null again.
    b.OnInitialized = [&](TBrowseFolder* sender) {
        ++initialised;
        startSeen = sender->Dialog()->directory().absolutePath();
        // accept() is protected in QFileDialog but public in QDialog, hence the cast. The call is
        // virtual, so the file dialog's own version still runs.
        static_cast<QDialog*>(sender->Dialog())->accept();
    };
    EXPECT_TRUE(b.ExecuteBrowse());
    EXPECT_EQ(initialised, 1);
    EXPECT_EQ(startSeen, site);
    EXPECT_EQ(b.Directory, site + QLatin1Char('/'));
    EXPECT_EQ(b.SelectedPath, site + QLatin1Char('/'));
    EXPECT_EQ(b.Dialog(), nullptr);

    // Moving into a subfolder and choosing it.
    b.OnInitialized = [&](TBrowseFolder* sender) {
        // Changing the folder and accepting without a selection chooses the folder being shown.
        sender->Dialog()->setDirectory(site + QStringLiteral("/img"));
        static_cast<QDialog*>(sender->Dialog())->accept();
    };
    EXPECT_TRUE(b.ExecuteBrowse());
    EXPECT_EQ(b.Directory, site + QStringLiteral("/img/"));
}

TEST(FolderPicker, CancelLeavesDirectoryAlone)
{
    QTemporaryDir dir;
    TBrowseFolder b;
    // The folder does not exist, so the test also shows that a cancelled browse does not swap the
    // path for an existing one.
    b.Directory = dir.path() + QStringLiteral("/missing/");
    b.OnInitialized = [&](TBrowseFolder* sender) {
        QTest::keyClick(sender->Dialog(), Qt::Key_Escape);
    };
    EXPECT_FALSE(b.ExecuteBrowse());
    EXPECT_EQ(b.Directory, dir.path() + QStringLiteral("/missing/"));
}

// Qt's file dialog reads the first bytes of every file it lists to tell its
// type: typing "/proc/" blocked for good on /proc/kmsg. Every way the
// program shows a file dialog tells types by name: its own functions, and
// Qt's static ones (which other windows call) once the guard is on.
TEST(SafeFileDialog, EveryWayOfShowingAFileDialogTellsTypesByNameOnly)
{
    QFileDialog reference;
    KeepFileDialogFromReadingFiles(reference);
    // Compared by address below, so all the dialogs must share this very provider object.
    const QAbstractFileIconProvider* byName = reference.iconProvider();
    ASSERT_NE(byName, nullptr);
    // Must come before the loop: the last two ways call Qt's static functions, which know nothing
    // of the program's own wrappers.
    GuardEveryFileDialog();
    const std::function<void()> ways[] = {
        [] { GetOpenFileNamesSafely(nullptr, QStringLiteral("/proc"), QStringLiteral("Все (*)")); },
        [] { GetOpenFileNameSafely(nullptr, QStringLiteral("/proc/kmsg")); },
        [] { GetSaveFileNameSafely(nullptr, QString(), QStringLiteral("Web-страница (*.html *.htm)")); },
        [] { QFileDialog::getOpenFileName(nullptr, QString(), QStringLiteral("/proc")); },
        [] { QFileDialog::getOpenFileNames(nullptr, QString(), QString()); },
    };
    int way = 0;
    for (const auto& show : ways) {
        bool seen = false;
        // Armed before show(), which blocks until the reject() below. The locals captured by
        // reference therefore live long enough. If no Qt dialog is active, seen stays false and
        // the check after the call reports which way failed.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            seen = d != nullptr;
            if (!d)
                return;
            EXPECT_EQ(d->iconProvider(), byName) << way;
            d->reject();
        });
        show();
        EXPECT_TRUE(seen) << way;
        ++way;
    }
}
