// The file explorer panel: the filter test, the filter list in the settings
// store, the relative path, and what the tree opens, renames and drops.
#include <gtest/gtest.h>

#include "core/editor/SynEdit.h"
#include "app/document/DocumentWindow.h"
#include "app/shell/FileExplorer.h"
#include "tests/look/LookEnv.h"
#include "tests/support/TestEnv.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QDateTime>
#include <QScopeGuard>
#include <QTranslator>
#include "app/install/Install.h"
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTest>

#include <sys/stat.h>

using namespace zkl;

namespace {

// Literals are read as UTF-8, which the Cyrillic paths and the Russian folder type in these tests
// depend on.
QString S(const char* s) { return QString::fromUtf8(s); }

const char* const kHtml = "*.html;*.htm;*.shtml;*.shtm;*.wml";

} // namespace

// The expected rule is a plain text search: the extension, from the last dot on and lowered, must
// occur in the filter as it is written. So "a.HTM" gives ".htm", found inside "*.html", while
// "a.html" gives ".html", which does not occur in "*.HTML". Folders, an empty filter, a filter
// without a dot and "*.*" pass without that search; ".php" does not occur in "*.*" either, yet the
// file is shown.
TEST(ExplorerFilter, ShowsByLoweredExtensionInsideFilterText)
{
    struct Case {
        const char* name;
        bool folder;
        const char* filter;
        bool shown;
    };
    const Case cases[] = {
        {"a.HTM", false, kHtml, true},   // lowered before the test
        {"a.h", false, kHtml, true},     // ".h" occurs inside ".html"
        {"a.ht", false, kHtml, true},
        {"a.php", false, kHtml, false},
        {"README", false, kHtml, false}, // no extension: hidden
        {"pages", true, kHtml, true},    // folders always
        {"README.php", true, kHtml, true},
        {"a.html", false, "*.HTML", false}, // upper-case filter hides every file
        {"A.HTML", false, "*.HTML", false},
        {"a.php", false, "html", true},     // no dot: everything
        {"README", false, "html", true},
        {"README", false, "*.*", true},
        {"a.php", false, "*.*", true},
        {"README", false, "", true},        // an empty filter shows everything
        {".htaccess", false, "*.htaccess", true}, // the extension is ".htaccess"
        {".htaccess", false, kHtml, false},
        {"a.tar.gz", false, "*.gz", true},  // the last dot
        {"a.tar.gz", false, "*.tar", false},
        {"a.CSS", false, "*.css", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExplorerFilterShows(S(c.name), c.folder, S(c.filter)), c.shown) << c.name << " / " << c.filter;
}

// SetUp deletes the whole settings key before each test, so a test starts with no stored filters
// and has to create the Filters key itself if it needs one.
class ExplorerFilters : public ::testing::Test {
protected:
    void SetUp() override { TRegistry().DeleteKey(ZklKey()); }
    // A missing key comes back as the one entry "<no key>", so it can't be mistaken for a key that
    // exists without values, which gives an empty list.
    QStringList StoredNames() const
    {
        TRegistry r;
        return r.OpenKeyReadOnly(ZklSubKey(S("Filters"))) ? r.GetValueNames() : QStringList{S("<no key>")};
    }
};

TEST_F(ExplorerFilters, BuiltInsWithoutKeyAndRoundTripThroughStore)
{
    QStringList list;
    // Starts with a text that is no filter, so the later comparison with "*.*" proves that the
    // load replaced it.
    QString text = S("old");
    LoadExplorerFilters(list, text);
    ASSERT_EQ(list.size(), 10);
    EXPECT_EQ(list, BuiltInExplorerFilters());
    EXPECT_EQ(list.first(), S("*.*"));
    EXPECT_EQ(list[2], S("*.php;*.phtml;*.phtm;*.php2;*.php3;*.php4;*.php5;*.inc"));
    EXPECT_EQ(list.last(), S("*.txt"));
    EXPECT_EQ(text, S("*.*"));

    // An eleventh entry makes the list differ from the built-in one, so the reload below can't
    // pass by falling back to the built-ins.
    list << S("*.asp;*.aspx");
    ASSERT_TRUE(SaveExplorerFilters(list));
    QStringList again;
    LoadExplorerFilters(again, text);
    EXPECT_EQ(again, list);
    // Name and data are both the filter.
    TRegistry r;
    ASSERT_TRUE(r.OpenKeyReadOnly(ZklSubKey(S("Filters"))));
    // A missing value becomes an empty string here and fails the comparison.
    EXPECT_EQ(r.ReadString(S("*.asp;*.aspx")).value_or(QString()), S("*.asp;*.aspx"));
}

// A key that exists but holds no values means an empty list, unlike a missing key, which gives the
// ten built-in filters. Saving adds to what is stored and leaves other values in place.
TEST_F(ExplorerFilters, EmptyKeyGivesEmptyListAndSaveNeverDeletes)
{
    {
        TRegistry r;
        ASSERT_TRUE(r.OpenKey(ZklSubKey(S("Filters")), true));
    }
    QStringList list;
    // Not empty at the start, so the check below shows that the load clears it.
    QString text = S("*.*");
    LoadExplorerFilters(list, text);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_TRUE(text.isEmpty());

    {
        TRegistry r;
        ASSERT_TRUE(r.OpenKey(ZklSubKey(S("Filters")), true));
        r.WriteString(S("*.old"), S("*.old"));
    }
    ASSERT_TRUE(SaveExplorerFilters({S("*.css"), S("*.js")}));
    // "*.old" was not in the saved list and is still there. It also stays in front of "*.css", so
    // the names come back in the order they were written and not sorted.
    EXPECT_EQ(StoredNames(), (QStringList{S("*.old"), S("*.css"), S("*.js")}));
}

// The folders that both paths share are dropped, each remaining folder of the document becomes
// "../", and the rest of the target follows. For "/site/pages/a.html" and "/site/img/b.gif" the
// shared part is "/site"; leaving "pages" gives "../", then comes "img/b.gif". A target that is
// the document's own folder gives ".". Without a shared folder below the root the target comes
// back unchanged.
TEST(RelativePath, SplitsAtSlashAndKeepsUnrelatedPathsWhole)
{
    struct Case {
        const char* doc;
        const char* target;
        const char* result;
    };
    const Case cases[] = {
        {"/site/pages/a.html", "/site/img/b.gif", "../img/b.gif"},
        {"/site/a.html", "/site/b.gif", "b.gif"},
        {"/site/a.html", "/site/img/b.gif", "img/b.gif"},
        {"/site/a/b/c.html", "/site/x.png", "../../x.png"},
        {"/site/pages/a.html", "/site/pages", "."},
        {"/site/pages/a.html", "/site/img/a\\b.gif", "../img/a\\b.gif"}, // "\" is part of a name
        {"/a\\b/x.html", "/a\\b/y.gif", "y.gif"},
        {"/a/x.html", "/b/y.gif", "/b/y.gif"},        // only "/" in common: unchanged
        {"/Site/a.html", "/site/b.gif", "/site/b.gif"}, // names compare exactly
        {"", "/site/b.gif", "/site/b.gif"},           // a document without a file
        {"Документ 1", "/site/b.gif", "/site/b.gif"},
        {"/сайт/стр/a.html", "/сайт/рис/б.gif", "../рис/б.gif"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RelativePathForInsert(S(c.doc), S(c.target)), S(c.result)) << c.doc << " -> " << c.target;
}

TEST(ExplorerFiles, RegularFilesOnlyAndLoopingLinks)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(S("a.html"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString fifo = dir.filePath(S("pipe.html"));
    // mkfifo is a POSIX call and takes the file name as bytes in the local encoding, hence
    // encodeName.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // QFile::link takes the target first and the name of the new link second.
    ASSERT_TRUE(QFile::link(file, dir.filePath(S("link.html"))));
    ASSERT_TRUE(QFile::link(fifo, dir.filePath(S("pipelink.html"))));
    QDir(dir.path()).mkpath(S("sub/deeper"));
    // This link leads back to the temporary folder, which is above it, so a walk through it would
    // go on as up/sub/deeper/up without end.
    ASSERT_TRUE(QFile::link(dir.path(), dir.filePath(S("sub/deeper/up"))));
    ASSERT_TRUE(QFile::link(dir.filePath(S("sub")), dir.filePath(S("side"))));

    // The test looks at what a link finally points to: a link to a file counts as a file and a
    // link to a FIFO does not. Folders and missing names are refused too.
    EXPECT_TRUE(IsRegularFileAfterLinks(file));
    EXPECT_TRUE(IsRegularFileAfterLinks(dir.filePath(S("link.html"))));
    EXPECT_FALSE(IsRegularFileAfterLinks(fifo));
    EXPECT_FALSE(IsRegularFileAfterLinks(dir.filePath(S("pipelink.html"))));
    EXPECT_FALSE(IsRegularFileAfterLinks(dir.filePath(S("sub"))));
    EXPECT_FALSE(IsRegularFileAfterLinks(dir.filePath(S("missing"))));

    EXPECT_TRUE(IsLoopingFolderLink(dir.filePath(S("sub/deeper/up"))));
    EXPECT_FALSE(IsLoopingFolderLink(dir.filePath(S("side")))); // a sibling, not an ancestor
    // A plain folder is not a link, even though a looping link lies further down in it.
    EXPECT_FALSE(IsLoopingFolderLink(dir.filePath(S("sub"))));
}

// ---- the panel in the main window ---------------------------------------------

namespace {

// Helpers shared by the panel tests. They reach the panel through main_, so a test calls Start
// before it uses them. The file system model lists folders in the background, which is why several
// helpers poll for up to five seconds.
class ExplorerPanel : public zkl::test::LookFixture {
protected:
    // Looked up on each call, so after a second Start the helpers work on the panel of the new
    // window.
    TFileExplorer* Explorer() { return FileExplorerOf(main_.get()); }

    // Waits until the model has listed a folder.
    QModelIndex Listed(const QString& folder, int atLeast)
    {
        TFileExplorer* e = Explorer();
        QModelIndex idx;
        QElapsedTimer t;
        t.start();
        // After five seconds the loop gives up without reporting a failure and the last index is
        // returned, valid or not. The caller's own expectations have to catch that.
        while (t.elapsed() < 5000) {
            // Mapped afresh on each turn, since rows that arrive or a changed filter can make an
            // earlier index useless.
            idx = e->FilterModel->mapFromSource(e->FileModel->index(folder));
            // The model reads a folder only on request, and here no user expands the node, so the
            // listing is asked for.
            if (idx.isValid() && e->FilterModel->canFetchMore(idx))
                e->FilterModel->fetchMore(idx);
            // Counts rows that passed the filter, not files on disk. It is a lower bound: more
            // rows than asked for also end the wait.
            if (idx.isValid() && e->FilterModel->rowCount(idx) >= atLeast)
                break;
            // qWait runs the event loop, through which the listing reaches the model; a plain
            // sleep would hold it back.
            QTest::qWait(20);
        }
        return idx;
    }
    QStringList Names(const QModelIndex& parent)
    {
        QStringList out;
        for (int r = 0; r < Explorer()->FilterModel->rowCount(parent); ++r)
            out << Explorer()->FilterModel->index(r, 0, parent).data().toString();
        // Sorting makes the result independent of the row order in the tree. Upper case comes
        // before lower case, so "a.HTM" stands before "a.h" in the expected lists.
        out.sort();
        return out;
    }
    // Replaces the selection but leaves the current index alone. A failed ASSERT leaves only this
    // helper, not the test that called it.
    void Select(const QStringList& paths)
    {
        TFileExplorer* e = Explorer();
        e->vtExplorer->selectionModel()->clearSelection();
        for (const QString& p : paths) {
            const QModelIndex idx = e->FilterModel->mapFromSource(e->FileModel->index(p));
            ASSERT_TRUE(idx.isValid()) << p.toStdString();
            e->vtExplorer->selectionModel()->select(idx, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    // Returns at once if the path is already selected; otherwise it keeps the event loop running
    // until the selection arrives or five seconds have passed, which gives false.
    bool SelectedBecomes(const QString& path)
    {
        QElapsedTimer t;
        t.start();
        while (Explorer()->SelectedPath() != path && t.elapsed() < 5000)
            QTest::qWait(20);
        return Explorer()->SelectedPath() == path;
    }
    // Windows without a file name, such as new documents, are left out, and sorting makes the
    // window order irrelevant.
    QStringList OpenFiles() const
    {
        QStringList out;
        for (TfmEditor* w : main_->DocWindows())
            if (!w->FileName.isEmpty())
                out << w->FileName;
        out.sort();
        return out;
    }
};

} // namespace

TEST_F(ExplorerPanel, SitsInItsDockWithStoredFiltersAndFilterTest)
{
    MarkCurrentVersion();
    {
        // Written before Start, so that the panel finds these two entries and not the built-in
        // list.
        TRegistry r;
        ASSERT_TRUE(r.OpenKey(ZklSubKey(S("Filters")), true));
        r.WriteString(S(kHtml), S(kHtml));
        r.WriteString(S("*.*"), S("*.*"));
    }
    Start();
    TFileExplorer* e = Explorer();
    ASSERT_NE(e, nullptr);
    ASSERT_NE(Dock("dpFilesManager"), nullptr);
    EXPECT_EQ(Dock("dpFilesManager")->widget(), e);
    EXPECT_EQ(e->Filters(), (QStringList{S(kHtml), S("*.*")}));
    // The options' stored filter wins at the first show ("*.*" by default).
    EXPECT_EQ(e->FilterText(), S("*.*"));

    for (const char* name : {"a.HTM", "a.h", "a.ht", "a.php", "README", "sub/x.txt"})
        WriteFile(S(name));
    e->SetRootFolder(docs_.path());
    e->SetFilterText(S(kHtml));
    // Waits for four rows: three matching files and the folder "sub". "a.php" and "README" are
    // filtered out, and "sub/x.txt" is not a row of this folder.
    Listed(docs_.path(), 4);
    // Indexes of the filter model go stale when the filter changes: look the folder up each time.
    auto root = [&] { return e->FilterModel->mapFromSource(e->FileModel->index(docs_.path())); };
    EXPECT_EQ(Names(root()), (QStringList{S("a.HTM"), S("a.h"), S("a.ht"), S("sub")}));

    // Typing a filter applies on Enter; it joins the list once, whatever its case.
    e->peExplorerFilter->setEditText(S("*.PHP"));
    EXPECT_EQ(Names(root()).size(), 4);
    // Calls the Enter handler directly, without a key event. Until then the typed text has changed
    // nothing, as the four rows above show.
    e->peExplorerFilterKeyDown();
    // The extension ".php" does not occur in "*.PHP", so even "a.php" is hidden and the folder
    // alone remains.
    EXPECT_EQ(Names(root()), QStringList{S("sub")});
    e->peExplorerFilter->setEditText(S("*.php"));
    e->peExplorerFilterKeyDown();
    // "*.php" is taken as the same entry as "*.PHP", and the spelling that came first stays in the
    // list.
    EXPECT_EQ(e->Filters(), (QStringList{S(kHtml), S("*.*"), S("*.PHP")}));
    e->peExplorerFilter->setEditText(S("   "));
    e->peExplorerFilterKeyDown();
    // A text of blanks is not added as an entry.
    EXPECT_EQ(e->Filters().size(), 3);
    // Choosing a known entry applies at once.
    e->peExplorerFilter->setEditText(S("*.*"));
    // Five files and the folder "sub", without a call of the Enter handler.
    EXPECT_EQ(Names(root()).size(), 6);
    // A dot-file is a hidden file: listed with the option on, and then its
    // extension is its whole name.
    e->ApplyHidden(true);
    WriteFile(S(".htaccess"));
    // "a.HTM" drops out here, because ".htm" does not occur in "*.htaccess".
    e->SetFilterText(S("*.htaccess"));
    QElapsedTimer t;
    t.start();
    // The new file reaches the model some time after it is written, so the names are read again
    // until it appears.
    while (!Names(root()).contains(S(".htaccess")) && t.elapsed() < 5000)
        QTest::qWait(20);
    // (".h" and ".ht" occur inside the filter text too.)
    EXPECT_EQ(Names(root()), (QStringList{S(".htaccess"), S("a.h"), S("a.ht"), S("sub")}));
    e->SetFilterText(S("*.*"));

    // Shut-down keeps the list and the filter, deleting nothing stored.
    ShutDownAndClose();
    TRegistry r;
    ASSERT_TRUE(r.OpenKeyReadOnly(ZklSubKey(S("Filters"))));
    // "*.htaccess" is missing although it was in force: SetFilterText applies a filter without
    // adding it to the list, while the Enter handler does add it.
    EXPECT_EQ(r.GetValueNames(), (QStringList{S(kHtml), S("*.*"), S("*.PHP")}));
}

TEST_F(ExplorerPanel, MissingStoredPlacesFallBackToHome)
{
    Start();
    TFileExplorer* e = Explorer();
    e->SetRootFolder(docs_.filePath(S("gone")));
    EXPECT_EQ(e->RootFolder(), QDir::homePath());
    e->SetRootFolder(docs_.path());
    // The root is reported as an absolute path, so the expected value is brought to the same form.
    EXPECT_EQ(e->RootFolder(), QDir(docs_.path()).absolutePath());
    e->MoveTo(docs_.filePath(S("gone/too")));
    EXPECT_FALSE(e->RootFolder().isEmpty());
}

TEST_F(ExplorerPanel, OpensRegularFilesOnlyAndNeverAFifo)
{
    Start();
    const QString a = WriteFile(S("a.html"), "<p>a</p>");
    const QString b = WriteFile(S("b.css"), "p{}");
    const QString fifo = docs_.filePath(S("pipe.html"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    TFileExplorer* e = Explorer();
    e->SetRootFolder(docs_.path());
    // Three rows are the two documents and the FIFO: the tree does show the FIFO, and refusing it
    // is left to the open handlers.
    Listed(docs_.path(), 3);

    // A FIFO: nothing opens, and nothing waits on it.
    Select({fifo});
    QElapsedTimer t;
    t.start();
    e->vtExplorerDblClick();
    e->vtExplorerKeyDown(Qt::NoModifier);
    // Opening a FIFO for reading normally blocks until something opens it for writing, so a short
    // time shows that neither handler tried it.
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_TRUE(OpenFiles().isEmpty());

    // Enter on a folder opens nothing; Ctrl+Enter with two files opens both.
    WriteFile(S("sub/c.html"));
    Select({docs_.filePath(S("sub"))});
    e->vtExplorerKeyDown(Qt::NoModifier);
    EXPECT_TRUE(OpenFiles().isEmpty());
    Select({a, b});
    e->vtExplorerKeyDown(Qt::ControlModifier);
    EXPECT_EQ(OpenFiles(), (QStringList{a, b}));

    // Files dropped on the tree are opened, never moved.
    const QString c = docs_.filePath(S("sub/c.html"));
    // The signal is emitted by hand in place of a real drop. The FIFO in the list is skipped, and
    // the file beside it still opens.
    Q_EMIT e->vtExplorer->FilesDropped({c, fifo});
    EXPECT_EQ(OpenFiles(), (QStringList{a, b, c}));
    EXPECT_TRUE(QFile::exists(c));
    // Without this flag the view offers the folder no drop of its own, which in QFileSystemModel
    // would copy or move files on disk.
    EXPECT_FALSE(e->FilterModel->flags(e->FilterModel->mapFromSource(e->FileModel->index(docs_.filePath(S("sub")))))
                     .testFlag(Qt::ItemIsDropEnabled));
}

TEST_F(ExplorerPanel, CtrlEnterInsertsPathRelativeToDocument)
{
    Start();
    const QString page = WriteFile(S("site/pages/a.html"), "");
    const QString img = WriteFile(S("site/img/b.gif"), "GIF");
    main_->CreateDocWindow(false, page, 0, true);
    TfmEditor* w = main_->ActiveDocWindow();
    ASSERT_TRUE(w && w->FileName == page);
    TFileExplorer* e = Explorer();
    e->SetRootFolder(docs_.path());
    Listed(docs_.filePath(S("site/img")), 1);
    Select({img});
    // Shift together with Ctrl inserts the path into the active document, whereas Ctrl alone opens
    // the selected files.
    e->vtExplorerKeyDown(Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w->seEditor->Text(), S("../img/b.gif"));
    // The caret ends up behind the inserted text: "../img/b.gif" has 3 + 4 + 5 = 12 characters,
    // and the document was empty before.
    EXPECT_EQ(w->seEditor->SelStart(), 12);
    EXPECT_EQ(OpenFiles(), QStringList{page}); // nothing opened
}

TEST_F(ExplorerPanel, RenamingAnOpenDocumentsFileReKeysItAndNeverOverwrites)
{
    Start();
    const QString a = WriteFile(S("a.html"), "A");
    const QString b = WriteFile(S("b.html"), "B");
    WriteFile(S("dir/in.html"), "I");
    main_->CreateDocWindow(false, a, 0, true);
    main_->CreateDocWindow(false, docs_.filePath(S("dir/in.html")), 0, true);
    TFileExplorer* e = Explorer();
    e->SetRootFolder(docs_.path());
    Listed(docs_.path(), 3);
    // Looks the index up by path for each use, because a rename changes the rows and an index kept
    // from before may no longer fit.
    auto item = [&](const QString& path) { return e->FilterModel->mapFromSource(e->FileModel->index(path)); };

    // Onto an existing name: refused, both files whole.
    EXPECT_FALSE(e->FilterModel->setData(item(a), S("b.html"), Qt::EditRole));
    EXPECT_TRUE(QFile::exists(a));
    QFile fb(b);
    ASSERT_TRUE(fb.open(QIODevice::ReadOnly));
    EXPECT_EQ(fb.readAll(), QByteArray("B"));

    // The open document follows its file.
    const QString renamed = docs_.filePath(S("c.html"));
    ASSERT_TRUE(e->FilterModel->setData(item(a), S("c.html"), Qt::EditRole));
    EXPECT_TRUE(QFile::exists(renamed));
    // The window must be found under the new path and no longer under the old one, otherwise
    // opening the old name would lead to the wrong document.
    EXPECT_EQ(main_->FindDocWindow(a), nullptr);
    ASSERT_NE(main_->FindDocWindow(renamed), nullptr);
    EXPECT_TRUE(main_->IsDocOpen(renamed));

    // A folder holding an open document is not renamed under it.
    EXPECT_FALSE(e->FilterModel->setData(item(docs_.filePath(S("dir"))), S("dir2"), Qt::EditRole));
    EXPECT_TRUE(QFileInfo(docs_.filePath(S("dir"))).isDir());
}

TEST_F(ExplorerPanel, LoopingFolderLinkHasNoChildren)
{
    Start();
    WriteFile(S("sub/x.html"));
    ASSERT_TRUE(QFile::link(docs_.path(), docs_.filePath(S("sub/up"))));
    TFileExplorer* e = Explorer();
    e->SetRootFolder(docs_.path());
    // Two rows, "x.html" and the link "up", so the link itself is listed and just can't be
    // expanded.
    Listed(docs_.filePath(S("sub")), 2);
    const QModelIndex up = e->FilterModel->mapFromSource(e->FileModel->index(docs_.filePath(S("sub/up"))));
    ASSERT_TRUE(up.isValid());
    EXPECT_FALSE(e->FilterModel->hasChildren(up));
    // Both answers matter: a view asks hasChildren to decide whether a node can expand, and
    // canFetchMore to decide whether to read it.
    EXPECT_FALSE(e->FilterModel->canFetchMore(up));
    const QModelIndex sub = e->FilterModel->mapFromSource(e->FileModel->index(docs_.filePath(S("sub"))));
    EXPECT_TRUE(e->FilterModel->hasChildren(sub));
}

TEST_F(ExplorerPanel, SelectedPlaceAndFilterComeBackAtTheNextStart)
{
    Start();
    const QString file = WriteFile(S("site/index.html"));
    TFileExplorer* e = Explorer();
    e->MoveTo(file);
    // Waits for the selection before shutting down, because the place to be stored is the selected
    // one.
    EXPECT_TRUE(SelectedBecomes(file));
    e->peExplorerFilter->setEditText(S("*.htm;*.html"));
    e->peExplorerFilterKeyDown();
    ShutDownAndClose();

    Start();
    // The panel has to be fetched again, since the earlier pointer belongs to the window that was
    // closed.
    e = Explorer();
    EXPECT_TRUE(SelectedBecomes(file));
    EXPECT_EQ(e->FilterText(), S("*.htm;*.html"));
    EXPECT_TRUE(e->Filters().contains(S("*.htm;*.html")));
    // A stored place that has gone: the home folder, never an empty tree.
    main_->AppOptions.ExplorerPath = docs_.filePath(S("gone/x.html"));
    // Shows the stored place directly, which tries the fallback without a third start.
    ShowStoredExplorerPlace(main_.get());
    EXPECT_TRUE(SelectedBecomes(QDir::homePath()));
}

// Dot-files are the hidden files here: listed only with the option on.
TEST_F(ExplorerPanel, HiddenFilesOptionShowsAndHidesDotFiles)
{
    TfmZKLMain* m = Start();
    ASSERT_FALSE(m->AppOptions.bHidden); // the default
    WriteFile(S("shown.html"));
    WriteFile(S(".hidden.html"));
    TFileExplorer* e = Explorer();
    e->SetRootFolder(docs_.path());
    EXPECT_EQ(Names(Listed(docs_.path(), 1)), QStringList{S("shown.html")});
    e->ApplyHidden(true);
    EXPECT_EQ(Names(Listed(docs_.path(), 2)), (QStringList{S(".hidden.html"), S("shown.html")}));
    e->ApplyHidden(false);
    // Listed is content with one row and would return at once while both files are still there, so
    // the model first gets time to drop the dot-file.
    QTest::qWait(100);
    EXPECT_EQ(Names(Listed(docs_.path(), 1)), QStringList{S("shown.html")});
}

// The detail columns speak Russian whatever the system's language: the type
// of a folder and the date of a change (no English month names).
TEST_F(ExplorerPanel, DetailColumnsAreInRussian)
{
    // Declared before the guard and therefore destroyed after it, so the translators are removed
    // from the application while this object still exists.
    QObject owner;
    const QList<QTranslator*> catalogues = zkl::install::LoadQtTranslations(&owner);
    auto unload = qScopeGuard([&] {
        for (QTranslator* t : catalogues)
            QCoreApplication::removeTranslator(t);
    });
    Start();
    const QString file = WriteFile(S("dated.html"));
    ASSERT_TRUE(QDir(docs_.path()).mkdir(S("sub")));
    {
        QFile f(file);
        // The file has to be open for setFileTime to work, and this mode keeps its content.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2026, 5, 3), QTime(14, 7)), QFileDevice::FileModificationTime));
    }
    TFileExplorer* e = Explorer();
    e->SetRootFolder(docs_.path());
    const QModelIndex parent = Listed(docs_.path(), 2);
    QString date, folderType;
    // Rows are found by name, as their order is not fixed. In QFileSystemModel column 2 is the
    // type and column 3 the date of the last change.
    for (int r = 0; r < e->FilterModel->rowCount(parent); ++r) {
        const QString name = e->FilterModel->index(r, 0, parent).data().toString();
        if (name == S("dated.html"))
            date = e->FilterModel->index(r, 3, parent).data().toString();
        if (name == S("sub"))
            folderType = e->FilterModel->index(r, 2, parent).data().toString();
    }
    // Compares only the day, month and year, leaving the form of the time open. If the row was not
    // found, date is empty and this fails.
    EXPECT_TRUE(date.startsWith(S("03.05.2026"))) << date.toStdString();
    EXPECT_FALSE(date.contains(S("May")));
    if (!catalogues.isEmpty()) // Qt's own catalogue is installed
        EXPECT_EQ(folderType, S("Папка"));
}
