// Recent files, the position history with Back and Forward, Revert, undoing
// the last save, and the commands these features connect.
#include "tests/saving/SavingFixture.h"

#include "app/files/PositionHistory.h"
#include "app/files/RecentFiles.h"
#include "app/tools/UserTextDialogs.h"
#include "core/Stores.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <tuple>

using namespace zkl;
using namespace zkl::test;

namespace {

// Adds to the saving fixture what the recent list needs: a raw look at the stored key, numbered
// files, and a session left with one document open and one closed.
class RecentTest : public SavingFixture {
protected:
    // Reads the value names straight from the registry, not through TRecentFiles, so the tests see
    // what was really written. A missing key gives a marker entry, which keeps it apart from a key
    // that exists but is empty.
    QStringList StoredRecent() const
    {
        TRegistry r;
        if (!r.OpenKeyReadOnly(RecentFilesKey()))
            return {QStringLiteral("<no key>")};
        return r.GetValueNames();
    }
    // files[i] is f<i>.html, so an index in a test names the file directly: MakeFiles(17) gives
    // f0.html to f16.html.
    QStringList MakeFiles(int n)
    {
        QStringList out;
        for (int i = 0; i < n; ++i)
            out << WriteDoc(QStringLiteral("f%1.html").arg(i), "x\r\n");
        return out;
    }
    // Starts with the first two files open, then closes the first: it is
    // the one recent file.
    TRecentFilesHost* StartAndCloseTheFirstOfTwo(const QStringList& files)
    {
        // files[1] stays open on return. An open document is not in the recent list, and the tests
        // rely on closing it later, by hand or by quitting, to make the list grow.
        Start();
        Open(files[0]);
        Open(files[1]);
        main_->FindDocWindow(files[0])->close();
        TRecentFilesHost* host = RecentFilesOf(main_.get());
        // An EXPECT, since the ASSERT macros return without a value and cannot be used in a
        // function that returns the host.
        EXPECT_EQ(host->Recent.Items, QStringList{files[0]});
        return host;
    }
};

} // namespace

TEST_F(RecentTest, NewestFirstAtMostFifteenPathsComparedExactly)
{
    const QStringList files = MakeFiles(17);
    const QString upper = WriteDoc(QStringLiteral("F0.html"), "X\r\n");
    TRecentFiles r;
    for (const QString& f : files)
        r.Add(f);
    // Additions go in at the front and the overflow falls off the back: after f0 to f16 the two
    // oldest, f0 and f1, are gone, so the list runs from f16 down to f2.
    ASSERT_EQ(r.Items.size(), 15);
    EXPECT_EQ(r.Items.first(), files[16]);
    EXPECT_EQ(r.Items.last(), files[2]);
    r.Add(files[5]); // already there: moves to the top
    EXPECT_EQ(r.Items.first(), files[5]);
    EXPECT_EQ(r.Items.size(), 15);
    EXPECT_EQ(r.Items.count(files[5]), 1);
    r.Add(upper); // differs only in case: another file
    EXPECT_EQ(r.Items.first(), upper);
    EXPECT_TRUE(r.Items.contains(files[5]));
    // Neither a path with no file behind it nor the title of an untitled document gets in, so the
    // previous addition is still on top.
    r.Add(docs_.filePath(QStringLiteral("missing.html")));
    r.Add(QString::fromUtf8("Документ 1"));
    EXPECT_EQ(r.Items.first(), upper);

    // Stored in list order and read back so; a file gone meanwhile is dropped.
    r.Save();
    // The order of the value names is the order of the list, so this comparison checks sequence as
    // well as content.
    EXPECT_EQ(StoredRecent(), r.Items);
    // Removed after Save and before Load, so the row is still in the key and it is the loading
    // that has to leave it out.
    QFile::remove(files[5]);
    TRecentFiles loaded;
    loaded.Load();
    QStringList expected = r.Items;
    expected.removeAll(files[5]);
    EXPECT_EQ(loaded.Items, expected);
}

TEST_F(RecentTest, ClosedDocumentsGoToTheListAndAnEmptyListKeepsTheKey)
{
    MessageRecorder boxes;
    const QStringList files = MakeFiles(3);
    TRecentFilesHost* host = StartAndCloseTheFirstOfTwo(files);
    // Calls the popup handler directly, without showing a menu. With a file in the list the clear
    // command shows and the "no files" placeholder hides; with an empty list the placeholder
    // shows, as checked further down.
    host->pmRecentFilesPopup();
    EXPECT_TRUE(main_->Command(QStringLiteral("dxClearRecentFiles"))->isVisible());
    EXPECT_FALSE(main_->Command(QStringLiteral("dxNoRecentFiles"))->isVisible());
    ASSERT_EQ(host->FilesMenu->actions().size(), 1);
    EXPECT_EQ(host->FilesMenu->actions().first()->text(), files[0]);

    // Quitting with a document open rewrites the key with it on top.
    ShutDownNormally();
    EXPECT_EQ(StoredRecent(), (QStringList{files[1], files[0]}));

    // Clearing the history and quitting with nothing open keeps the old rows.
    Start();
    // Closing has to come before clearing: a closed document enters the list, so in the other
    // order files[1] would be back in it and the list would not be empty at shutdown.
    main_->dxCloseAllWindowsClick();
    main_->Command(QStringLiteral("dxClearRecentFiles"))->trigger();
    host = RecentFilesOf(main_.get());
    EXPECT_TRUE(host->Recent.Items.isEmpty());
    host->pmRecentFilesPopup();
    EXPECT_TRUE(main_->Command(QStringLiteral("dxNoRecentFiles"))->isVisible());
    ShutDownNormally();
    EXPECT_EQ(StoredRecent(), (QStringList{files[1], files[0]}));
}

// The drop-down is filled when the lists change, never as it comes up or
// while it shows: its items are the same objects from before it opens until
// it closes, and what changed meanwhile is there the next time.
TEST_F(RecentTest, DropDownIsFilledBeforeItShowsAndNeverRebuiltWhileShowing)
{
    MessageRecorder boxes;
    const QStringList files = MakeFiles(3);
    TRecentFilesHost* host = StartAndCloseTheFirstOfTwo(files);
    // No popup handler is called in this test, so the entry can only come from the closing of the
    // document itself.
    ASSERT_EQ(host->FilesMenu->actions().size(), 1);
    EXPECT_EQ(host->FilesMenu->actions().first()->text(), files[0]);
    EXPECT_TRUE(host->FilesMenu->menuAction()->isVisible());
    EXPECT_FALSE(main_->Command(QStringLiteral("dxNoRecentFiles"))->isVisible());

    main_->show();
    // Compares QAction pointers, not texts, so a rebuild that produced equal captions from new
    // objects would still be noticed.
    const QList<QAction*> before = host->FilesMenu->actions();
    host->pmRecentFiles->popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host->pmRecentFiles));
    EXPECT_EQ(host->FilesMenu->actions(), before);
    main_->FindDocWindow(files[1])->close(); // the list changes while it shows
    QCoreApplication::processEvents();
    EXPECT_EQ(host->FilesMenu->actions(), before);
    host->pmRecentFiles->close();
    // The waiting change is applied some time after the menu closes, so the test polls for up to
    // five seconds for the second entry instead of checking at once.
    ASSERT_TRUE(WaitFor([&] { return host->FilesMenu->actions().size() == 2; }, 5000));
    EXPECT_EQ(host->FilesMenu->actions().first()->text(), files[1]);
}

namespace {

// Leaves out separators and hidden actions, so a placeholder that stays in the menu but is hidden
// does not count as an entry.
QStringList VisibleTexts(QMenu* menu)
{
    QStringList out;
    for (QAction* a : menu->actions())
        if (a->isVisible() && !a->isSeparator())
            out << a->text();
    return out;
}

} // namespace

// "Новый по шаблону", and the drop-downs of "Назад" and "Вперед", follow
// their lists as the lists change: filled before they ever show, and never
// rebuilt while they show. Popped up, an item hovered, the list changed by
// its own command under it: the same items stay until it closes, and the
// change is there afterwards.
TEST_F(RecentTest, ListMenusAreFilledAheadAndNeverRebuiltWhileShowing)
{
    MessageRecorder boxes;
    Start();
    main_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
    QStringList text;
    for (int i = 1; i <= 9; ++i)
        text << QStringLiteral("line %1").arg(i);
    const QByteArray bytes = (text.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
    const QString a = WriteDoc(QStringLiteral("a.html"), bytes);
    const QString b = WriteDoc(QStringLiteral("b.html"), bytes);
    const QString templ = WriteDoc(QStringLiteral("t.html"), "<p>t</p>\r\n");
    Open(a);
    Open(b);

    // The templates dialog adds one: the menu holds it without being opened.
    QMenu* templates = main_->findChild<QMenu*>(QStringLiteral("dxNewWithTemplate"));
    ASSERT_NE(templates, nullptr);
    const QStringList shipped = VisibleTexts(templates);
    EXPECT_FALSE(shipped.contains(QStringLiteral("Страница")));
    // Queued before the command is triggered because trigger() does not return while the modal
    // dialog runs. The lambda fires inside the dialog's own event loop, fills the fields, adds the
    // template, and closes the dialog so that trigger() can return.
    QTimer::singleShot(0, main_.get(), [templ] {
        auto* dialog = qobject_cast<TfmTemplates*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->edName->setText(QStringLiteral("Страница"));
        dialog->edFile->setText(templ);
        QTest::mouseClick(dialog->btAdd, Qt::LeftButton);
        dialog->reject();
    });
    main_->Command(QStringLiteral("dxTemplates"))->trigger();
    EXPECT_EQ(VisibleTexts(templates).size(), shipped.size() + 1);
    EXPECT_TRUE(VisibleTexts(templates).contains(QStringLiteral("Страница")));

    // Four places, the third current: both drop-downs have entries.
    TPositionHistoryHost* h = PositionHistoryOf(main_.get());
    // The first push also records the place being left in b, which is why three pushes give four
    // places. Each jump then puts the caret on the place just recorded, so the next push finds its
    // starting point already listed and adds just its target. Going back once moves the index from
    // 3 to 2.
    for (const auto& [key, line, column] : {std::tuple{a, 2, 1}, {b, 3, 2}, {a, 3, 1}}) {
        PushPositionHistory(key, line, column);
        JumpToPosition(line, key, column, 0, true);
    }
    main_->Command(QStringLiteral("dxGotoPrior"))->trigger();
    ASSERT_EQ(h->History.Count(), 4);
    ASSERT_EQ(h->History.Index(), 2);
    auto entries = [h](const QList<int>& indexes) {
        QStringList out;
        for (int i : indexes)
            out << TPositionHistory::EntryText(h->History.At(i));
        return out;
    };

    // The expected list is a function, not a value, because it must be worked out from the
    // underlying store after the change has run.
    const struct {
        const char* name;
        QMenu* menu;
        std::function<void()> change;
        std::function<QStringList()> expected;
    } cases[] = {
        {"Новый по шаблону", templates,
         [&] {
             SaveTemplate(QStringLiteral("Второй"), templ);
             RefreshTemplateMenu(main_.get());
         },
         [] {
             QStringList titles;
             ListTemplateNames(&titles);
             return titles;
         }},
        {"Назад", h->pmHistoryPrior, [&] { main_->Command(QStringLiteral("dxGotoPrior"))->trigger(); },
         [&] { return entries(h->History.PriorIndexes()); }},
        {"Вперед", h->pmHistoryNext, [&] { main_->Command(QStringLiteral("dxGotoNext"))->trigger(); },
         [&] { return entries(h->History.NextIndexes()); }},
    };
    // The order of the cases matters, as the history is shared. Back starts at index 2 with two
    // earlier places and steps to 1, leaving one; Forward then starts at index 1 with two later
    // places and steps to 2, leaving one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = VisibleTexts(c.menu);
        // Stops here on an empty menu, since the first and last items are used below.
        ASSERT_FALSE(before.isEmpty());
        const QList<QAction*> items = c.menu->actions();
        c.menu->popup(QPoint(10, 10));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(c.menu));
        EXPECT_EQ(c.menu->actions(), items); // nothing rebuilt as it came up
        QTest::mouseMove(c.menu, c.menu->actionGeometry(items.first()).center());
        QTest::qWait(50);
        c.change();
        QCoreApplication::processEvents();
        EXPECT_EQ(c.menu->actions(), items);
        EXPECT_EQ(VisibleTexts(c.menu), before);
        // The mouse goes on over the menu, then it closes.
        QTest::mouseMove(c.menu, c.menu->actionGeometry(items.last()).center() + QPoint(0, 1));
        QTest::qWait(50);
        c.menu->close();
        // On failure the message prints the menu's entries and the expected ones, joined with
        // bars.
        EXPECT_TRUE(WaitFor([&] { return VisibleTexts(c.menu) == c.expected(); }, 5000))
            << VisibleTexts(c.menu).join(u'|').toStdString() << " / " << c.expected().join(u'|').toStdString();
        // Shows that the change had a visible effect; without this, a command that did nothing
        // would pass the wait above with the old entries.
        EXPECT_NE(VisibleTexts(c.menu), before);
    }
}

TEST(PositionHistoryList, PlacesAreUniqueExactlyAndNeverCutAfterTheCurrentOne)
{
    TPositionHistory h;
    h.Add({QStringLiteral("/x/A.html"), 1, 1});
    h.Add({QStringLiteral("/x/a.html"), 1, 1}); // another file here
    EXPECT_EQ(h.Count(), 2);
    // Adding a place already in the list appends nothing and makes the existing entry current, so
    // the index goes back to 0.
    h.Add({QStringLiteral("/x/A.html"), 1, 1});
    EXPECT_EQ(h.Count(), 2);
    EXPECT_EQ(h.Index(), 0);
    // Angle brackets in a path are legal and must not be confused with the " <line-column>" suffix
    // that EntryText appends.
    h.Add({QStringLiteral("/tmp/a <b>.html"), 3, 4});
    h.Add({QStringLiteral("/x/a>b/c.html"), 5, 1});
    EXPECT_EQ(h.Count(), 4);
    EXPECT_EQ(TPositionHistory::EntryText(h.At(3)), QStringLiteral("/x/a>b/c.html <5-1>"));
    // Back twice, then a new place: appended at the end.
    h.Add(h.At(1));
    h.Add({QStringLiteral("/new.html"), 9, 9});
    EXPECT_EQ(h.Index(), 4);
    EXPECT_EQ(h.PriorIndexes(2), (QList<int>{3, 2}));
    EXPECT_TRUE(h.NextIndexes().isEmpty());

    TPositionHistory many;
    for (int i = 1; i <= 40; ++i)
        many.Add({QStringLiteral("/k"), i, 1});
    // Forty places leave the index at 39. The default limit of 30, counted from the nearest one
    // back, gives 38 down to 9.
    const QList<int> prior = many.PriorIndexes();
    ASSERT_EQ(prior.size(), 30);
    EXPECT_EQ(prior.first(), 38);
    EXPECT_EQ(prior.last(), 9);

    // Save As renames a document's places.
    TPositionHistory r;
    // An untitled document is keyed by its title, so its places need the new path as key once it
    // is saved.
    r.Add({QString::fromUtf8("Документ 1"), 2, 1});
    r.Rename(QString::fromUtf8("Документ 1"), QStringLiteral("/w/saved.html"));
    EXPECT_EQ(r.At(0).Key, QStringLiteral("/w/saved.html"));
}

TEST_F(RecentTest, BackAndForwardAcrossTwoDocuments)
{
    MessageRecorder boxes;
    Start();
    QStringList text;
    for (int i = 1; i <= 30; ++i)
        text << QStringLiteral("line number %1").arg(i);
    const QByteArray bytes = (text.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
    const QString a = WriteDoc(QStringLiteral("a <1>.html"), bytes);
    const QString b = WriteDoc(QStringLiteral("b.html"), bytes);
    Open(b);
    TfmEditor* wa = Open(a);
    wa->seEditor->SetCaretXY(3, 5);
    // Records both the caret's place in a and the target in b, and must run before the jump, while
    // the caret is still at the place being left. The jump itself only moves.
    PushPositionHistory(b, 20, 7);
    JumpToPosition(20, b, 7, 0, true);
    TfmEditor* wb = main_->FindDocWindow(b);
    EXPECT_EQ(main_->ActiveDocWindow(), wb);
    EXPECT_EQ(wb->seEditor->CaretY(), 20);
    EXPECT_EQ(wb->seEditor->CaretX(), 7);
    EXPECT_EQ(main_->PositionHistory,
              (QStringList{a + QStringLiteral(" <5-3>"), b + QStringLiteral(" <20-7>")}));

    main_->Command(QStringLiteral("dxGotoPrior"))->trigger();
    EXPECT_EQ(main_->ActiveDocWindow(), wa);
    EXPECT_EQ(wa->seEditor->CaretY(), 5);
    EXPECT_EQ(wa->seEditor->CaretX(), 3);
    EXPECT_EQ(main_->PositionHistoryIndex, 0);
    TPositionHistoryHost* h = PositionHistoryOf(main_.get());
    h->pmHistoryNextPopup();
    ASSERT_EQ(h->pmHistoryNext->actions().size(), 1);
    EXPECT_EQ(h->pmHistoryNext->actions().first()->text(), b + QStringLiteral(" <20-7>"));

    main_->Command(QStringLiteral("dxGotoNext"))->trigger();
    EXPECT_EQ(main_->ActiveDocWindow(), wb);
    EXPECT_EQ(wb->seEditor->CaretY(), 20);
    EXPECT_EQ(main_->PositionHistoryIndex, 1);

    // An absolute position is a character index, clamped to the text.
    JumpToPosition(1, a, 1, 1000000, true);
    EXPECT_EQ(wa->seEditor->SelStart(), wa->seEditor->TextLength());
    // A key that names nothing gives no jump.
    JumpToPosition(3, docs_.filePath(QStringLiteral("none.html")), 1, 0, true);
    EXPECT_EQ(main_->ActiveDocWindow(), wa);
}

TEST_F(RecentTest, JumpIntoACollapsedFoldStopsOnTheFoldLine)
{
    MessageRecorder boxes;
    Start();
    const QString path = WriteDoc(QStringLiteral("fold.txt"), "head\r\n  one\r\n  two\r\n  three\r\ntail\r\n");
    TfmEditor* w = Open(path);
    TSynEdit* e = w->seEditor;
    // Lines 2 to 4 fold under line 1, set by hand so no scheme is needed.
    const int base = 0x400;
    e->SendScintilla(QsciScintillaBase::SCI_SETFOLDLEVEL, 0UL, long(base | 0x2000));
    for (int line = 1; line <= 3; ++line)
        e->SendScintilla(QsciScintillaBase::SCI_SETFOLDLEVEL, (unsigned long)line, long(base + 1));
    e->SendScintilla(QsciScintillaBase::SCI_SETFOLDLEVEL, 4UL, long(base));
    e->SendScintilla(QsciScintillaBase::SCI_FOLDLINE, 0UL, 0L); // contract
    ASSERT_FALSE(e->SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, 2));
    JumpToPosition(3, path, 4, 0, true);
    EXPECT_EQ(e->CaretY(), 1);
    EXPECT_EQ(e->CaretX(), 1);
    EXPECT_FALSE(e->SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, 2)); // still collapsed
    JumpToPosition(5, path, 3, 0, true);
    EXPECT_EQ(e->CaretY(), 5);
    EXPECT_EQ(e->CaretX(), 3);
}

TEST_F(RecentTest, RevertKeepsTheTextWhenTheFileCannotBeRead)
{
    MessageRecorder boxes;
    Start();
    const QString path = WriteDoc(QStringLiteral("r.html"), "on disk\r\n");
    TfmEditor* w = Open(path);
    Type(w, QStringLiteral("typed"));
    // The answer is queued first because the command asks its question while trigger() is running.
    boxes.QueueAnswers({MsgAnswer::Ok});
    main_->Command(QStringLiteral("dxRevert"))->trigger();
    EXPECT_EQ(w->seEditor->Text(), QStringLiteral("on disk\r\n"));
    EXPECT_FALSE(w->seEditor->Modified());
    EXPECT_TRUE(w->SaveSucceeded);
    EXPECT_EQ(boxes.shown().back().text, QStringLiteral("Вернуться к сохраненному документу с отменой всех изменений?"));

    Type(w, QStringLiteral("typed again"));
    QFile::remove(path);
    // With the file gone the read fails, and the typed text and its modified mark must both
    // survive, or the user would lose work that exists nowhere else. The failure shows in the
    // return value, in SaveSucceeded and in an error box.
    EXPECT_FALSE(RevertDoc(w));
    EXPECT_EQ(w->seEditor->Text(), QStringLiteral("typed again"));
    EXPECT_TRUE(w->seEditor->Modified());
    EXPECT_FALSE(w->SaveSucceeded);
    EXPECT_EQ(boxes.shown().back().kind, MsgKind::Error);
}

TEST_F(RecentTest, CancelSaveLoadsTheBackupAndLeavesTheFile)
{
    MessageRecorder boxes;
    Start();
    const QString path = WriteDoc(QStringLiteral("c.html"), "first\r\n");
    TfmEditor* w = Open(path);
    // The option is checked before the file: with backups off the command says so, and once they
    // are on it reports that no backup exists, since nothing has been saved yet.
    main_->Command(QStringLiteral("dxCancelSave"))->trigger();
    EXPECT_EQ(boxes.shown().back().text, QStringLiteral("Сохранение резервных файлов отключено!"));
    main_->AppOptions.SaveBKP = true;
    main_->Command(QStringLiteral("dxCancelSave"))->trigger();
    EXPECT_EQ(boxes.shown().back().text, QStringLiteral("Резервный файл не найден!"));

    Type(w, QStringLiteral("second"));
    // Saving with backups on keeps the previous content, "first", as the backup that the next
    // command loads.
    ASSERT_TRUE(SaveDoc(w));
    main_->Command(QStringLiteral("dxCancelSave"))->trigger();
    EXPECT_EQ(boxes.shown().back().text, QStringLiteral("Вы действительно хотите отменить последнее сохранение?"));
    EXPECT_EQ(w->seEditor->Text(), QStringLiteral("first\r\n"));
    // The restored text is in the editor alone, while the disk still holds the second version. The
    // document is therefore modified, and has to be saved for the undo to reach the file.
    EXPECT_TRUE(w->seEditor->Modified());
    EXPECT_EQ(ReadBytes(path), QByteArray("second\r\n"));
}

TEST_F(RecentTest, EveryCommandOfTheseFeaturesIsConnected)
{
    MessageRecorder boxes;
    Start();
    for (const char* name : {"dxSave", "dxSaveAs", "dxSaveCopy", "dxSaveAll", "dxRevert", "dxCancelSave",
                             "dxSaveWG", "dxLoadWG", "dxCloseWG", "dxNoRecentFiles", "dxInsertFromFile",
                             "dxAddFromFile", "dxGotoPrior", "dxGotoNext"}) {
        QAction* a = main_->FindCommand(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_TRUE(a->isEnabled()) << name;
    }
    // "Очистить историю" shows (and works) once there is a history.
    AddRecentFile(MakeFiles(1).first());
    EXPECT_TRUE(main_->FindCommand(QStringLiteral("dxClearRecentFiles"))->isEnabled());
    // The lists live in the shell's menus and are filled as they change.
    EXPECT_EQ(RecentFilesOf(main_.get())->ProjectsMenu, main_->findChild<QMenu*>(QStringLiteral("dxProjects")));
    EXPECT_EQ(PositionHistoryOf(main_.get())->pmHistoryPrior,
              main_->findChild<QMenu*>(QStringLiteral("pmHistoryPrior")));
    const QString templ = WriteDoc(QStringLiteral("t.html"), "<p>[DATE]</p>\r\n");
    SaveTemplate(QStringLiteral("Страница"), templ);
    QMenu* templates = main_->findChild<QMenu*>(QStringLiteral("dxNewWithTemplate"));
    ASSERT_NE(templates, nullptr);
    dxNewWithTemplatePopup(main_.get());
    dxNewWithTemplatePopup(main_.get()); // rebuilt, not doubled
    QStringList items;
    QAction* page = nullptr;
    // Hidden actions are skipped, so the "no templates" placeholder may remain in the menu as long
    // as it does not show.
    for (QAction* a : templates->actions())
        if (a->isVisible()) {
            items << a->text();
            if (a->text() == QStringLiteral("Страница"))
                page = a;
        }
    EXPECT_EQ(items.count(QStringLiteral("Страница")), 1);
    EXPECT_FALSE(items.contains(QStringLiteral("<нет шаблонов>")));
    ASSERT_NE(page, nullptr);
    // A template opens as a new document with no file name, so it is not tied to the template's
    // own path, and the [DATE] mark is already replaced in its text.
    page->trigger();
    EXPECT_TRUE(main_->ActiveDocWindow()->FileName.isEmpty());
    EXPECT_TRUE(main_->ActiveDocWindow()->seEditor->Text().startsWith(QStringLiteral("<p>")));
    EXPECT_FALSE(main_->ActiveDocWindow()->seEditor->Text().contains(QStringLiteral("[DATE]")));
}
