// Worksets: the file's lines, names that stay inside the worksets folder,
// saving and loading with selections and the active document, the dialogs'
// checks, and the last workset at shut-down and start-up.
#include "tests/saving/SavingFixture.h"

#include "app/files/OpenMany.h"
#include "app/files/Worksets.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

using namespace zkl;
using namespace zkl::test;

namespace {

// Most tests here follow one pattern: open or write documents, save or hand-write a workset file,
// load it, then compare Keys() with the expected paths in creation order.
class WorksetTest : public SavingFixture {
protected:
    // Absolute form of the documents folder, so it can be compared as text with the root read back
    // from a workset.
    QString Dir() const { return QDir(docs_.path()).absolutePath(); }
};

} // namespace

// Uses no fixture, because turning a line into fields and fields into bytes needs no main window.
TEST(WorksetFile, FieldsAreTakenFromTheRight)
{
    // Trailing numbers are cut off from the right and whatever is left is the path.
    // "/w/x|y.html|7|0|1" gives up 7, 0 and 1 and keeps "/w/x|y.html". In "/w/a|b|2|4" the third
    // field from the right is "b", not a number, so only two are taken and the line counts as not
    // active.
    struct Case {
        const char* text;
        std::optional<TWorksetLine> line;
    } cases[] = {
        {"/w/a.html|5|3|1", TWorksetLine{"/w/a.html", 5, 3, true}},
        {"/w/a.html|5|3|0", TWorksetLine{"/w/a.html", 5, 3, false}},
        {"/w/x|y.html|7|0|1", TWorksetLine{"/w/x|y.html", 7, 0, true}}, // "|" is legal in names
        {"/w/old.html|2|4", TWorksetLine{"/w/old.html", 2, 4, false}},   // the older form
        {"/w/a|b|2|4", TWorksetLine{"/w/a|b", 2, 4, false}},
        {"/w/only.html", TWorksetLine{"/w/only.html", 0, 0, false}},
        {"// /srv/www", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = ParseWorksetLine(QString::fromUtf8(c.text));
        // Must stop the test on a mismatch: the checks below dereference c.line whenever got has a
        // value.
        ASSERT_EQ(got.has_value(), c.line.has_value()) << c.text;
        if (got) {
            EXPECT_EQ(got->Path, c.line->Path) << c.text;
            EXPECT_EQ(got->SelStart, c.line->SelStart) << c.text;
            EXPECT_EQ(got->SelLength, c.line->SelLength) << c.text;
            EXPECT_EQ(got->Active, c.line->Active) << c.text;
        }
    }
    // Paths outside Windows-1251 come back as written.
    const QString path = QString::fromUtf8("/home/u/日本/a.html");
    // One document with selection start 1, length 2 and the active flag gives "|1|2|1" after its
    // path. The root follows as a last line behind "// ".
    const QByteArray bytes = WorksetFileBytes({{path, 1, 2, true}}, QStringLiteral("/srv"));
    EXPECT_EQ(bytes, (path + QStringLiteral("|1|2|1\r\n// /srv\r\n")).toUtf8());
    // With no documents there are no bytes at all, not even the root line.
    EXPECT_TRUE(WorksetFileBytes({}, QStringLiteral("/srv")).isEmpty());
}

// Covers the rule for names first, then the same rule at work: a dotted name is saved, listed,
// loaded and shown in the status bar.
TEST_F(WorksetTest, NamesStayInsideTheWorksetsFolderAndDottedNamesLoadAsTheySave)
{
    struct Case {
        const char* name;
        bool valid;
    } cases[] = {
        {"site", true},
        {"v1.2", true},
        {".hidden", true},
        {"", false},
        {" ", false},
        {".", false},
        {"..", false},
        {"../escape", false},
        {"a/b", false},
        {"последний РАБОЧИЙ набор", false},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(IsValidWorksetName(name), c.valid) << c.name;
        // A refused name gives an empty path, so a caller never gets a path outside the folder
        // from it.
        EXPECT_EQ(WorksetPathOf(name).isEmpty(), !c.valid) << c.name;
    }
    // The suffix goes after the whole name. The ".2" must not be taken for an extension, or "v1.2"
    // would be saved and looked up as different files.
    EXPECT_EQ(WorksetPathOf(QStringLiteral("v1.2")), WorksetsDir() + QStringLiteral("/v1.2.wg"));
    EXPECT_EQ(WorksetNameOf(WorksetPathOf(QStringLiteral("v1.2"))), QStringLiteral("v1.2"));

    // Set up before Start() so that a box raised during start-up is recorded too.
    MessageRecorder boxes;
    Start();
    const QString page = WriteDoc(QStringLiteral("p.html"), "p\r\n");
    Open(page);
    ASSERT_TRUE(SaveWorkset(main_.get(), WorksetPathOf(QStringLiteral("v1.2")), QString(), false));
    // The path of the program's own workset is joined by hand, and the save passes no root
    // (std::nullopt) where the one above passes an empty one.
    ASSERT_TRUE(SaveWorkset(main_.get(), WorksetsDir() + u'/' + kLastWorksetName + QStringLiteral(".wg"),
                            std::nullopt, true));
    QStringList names;
    ListWorksets(names);
    EXPECT_EQ(names, QStringList{QStringLiteral("v1.2")}); // the program's own is hidden
    // Everything is closed first, so finding the page afterwards proves that the menu command
    // opened it from the workset.
    main_->dxCloseAllWindowsClick();
    dxProjectsClick(main_.get(), QStringLiteral("v1.2"));
    EXPECT_NE(main_->FindDocWindow(page), nullptr);
    EXPECT_EQ(main_->StatusPanelText(8), QStringLiteral("v1.2"));
}

TEST_F(WorksetTest, SavedAndLoadedWithSelectionsAndTheActiveDocument)
{
    MessageRecorder boxes;
    Start();
    // Select(2, 3) on "aaaa aaaa" covers characters 2 to 4, two letters and the space, which is
    // why "aa " is expected after loading.
    const QString a = WriteDoc(QStringLiteral("a.html"), "aaaa aaaa\r\n");
    // The folder has to exist before WriteDoc, since opening a QFile for writing creates no
    // folders. The name inside it combines characters outside Windows-1251 with a "|".
    QDir(docs_.path()).mkpath(QString::fromUtf8("日本"));
    const QString b = WriteDoc(QString::fromUtf8("日本/b|c.css"), "bbbbbbbbbb\r\n");
    const QString c = WriteDoc(QStringLiteral("c.js"), "cc\r\n");
    Open(a)->seEditor->Select(2, 3);
    TfmEditor* wb = Open(b);
    wb->seEditor->Select(4, 1);
    Open(c)->seEditor->SetSelStart(1);
    main_->ShowDocWindow(b, false);
    NewBlank(); // unnamed documents are not part of a workset
    // NewBlank() took the front, so b is raised again; otherwise the active document would be one
    // the workset leaves out.
    main_->ShowDocWindow(b, false);

    const QString path = WorksetPathOf(QStringLiteral("site"));
    ASSERT_TRUE(SaveWorkset(main_.get(), path, Dir(), false));
    // Lines come in the order the documents were opened. Being active only sets the last field, so
    // b keeps its second place and carries the single 1.
    EXPECT_EQ(ReadBytes(path), (a + QStringLiteral("|2|3|0\r\n") + b + QStringLiteral("|4|1|1\r\n") + c
                                + QStringLiteral("|1|0|0\r\n// ") + Dir() + QStringLiteral("\r\n"))
                                   .toUtf8());
    EXPECT_EQ(WorksetRootOf(QStringLiteral("site")), Dir());

    LoadWorkset(main_.get(), path, true);
    // The blank document is gone as well: loading replaces what was open and does not add to it.
    EXPECT_EQ(Keys(), (QStringList{a, b, c}));
    EXPECT_EQ(main_->ActiveDocWindow(), main_->FindDocWindow(b));
    EXPECT_EQ(main_->FindDocWindow(a)->seEditor->SelText(), QStringLiteral("aa "));
    EXPECT_EQ(main_->FindDocWindow(b)->seEditor->SelStart(), 4);
    EXPECT_EQ(main_->FindDocWindow(b)->seEditor->SelLength(), 1);
    EXPECT_EQ(main_->StatusPanelText(8), QStringLiteral("site"));

    // "Сохранить проект..." with a current workset saves it at once, root kept.
    main_->FindDocWindow(c)->close();
    // The command works on the current workset, which the load above made "site". The file is
    // rewritten from the windows now open, so the closed c drops out of it.
    dxSaveWGClick(main_.get());
    EXPECT_TRUE(dialogs_.isEmpty());
    EXPECT_FALSE(QString::fromUtf8(ReadBytes(path)).contains(c));
    EXPECT_EQ(WorksetRootOf(QStringLiteral("site")), Dir());
    EXPECT_TRUE(boxes.shown().empty());
}

// Any character a name may hold survives the file, line breaks and "%"
// included, and no piece of a name is opened in its place.
TEST_F(WorksetTest, NamesWithLineBreaksAndPercentSurviveAndNothingElseOpens)
{
    MessageRecorder boxes;
    Start();
    QDir(docs_.path()).mkpath(QStringLiteral("docs"));
    // The pieces an unescaped line break would give, present as files.
    const QString piece = WriteDoc(QStringLiteral("docs/new"), "wrong\n");
    WriteDoc(QStringLiteral("line.html"), "wrong too\n");
    // The initialisers run in order, so this array is also the order in which the documents are
    // opened and later expected from Keys().
    const QString odd[] = {WriteDoc(QStringLiteral("docs/new\nline.html"), "nl\n"),
                           WriteDoc(QStringLiteral("docs/cr\rname.html"), "cr\n"),
                           WriteDoc(QStringLiteral("docs/100%41 \t%.html"), "pct\n"),
                           WriteDoc(QStringLiteral("docs/plain|x.html"), "plain\n")};
    for (const QString& p : odd)
        Open(p);
    // This folder is never created. SaveWorkset records the root as given; that it exists is
    // checked by the save dialog.
    const QString root = Dir() + QStringLiteral("/root\nfolder");
    const QString path = WorksetPathOf(QStringLiteral("odd"));
    ASSERT_TRUE(SaveWorkset(main_.get(), path, root, false));
    // One line per document and the root line: no raw break inside a name.
    EXPECT_EQ(ReadBytes(path).count("\r\n"), 5);
    // Four documents and the root make five lines. Equal counts of "\r\n" and "\n" show that each
    // line feed ends a line and none is left inside a name.
    EXPECT_EQ(ReadBytes(path).count('\n'), 5);
    EXPECT_EQ(WorksetRootOf(QStringLiteral("odd")), root);
    LoadWorkset(main_.get(), path, true);
    // An exact comparison, so a document opened from a fragment such as "line.html" would fail it
    // too.
    EXPECT_EQ(Keys(), QStringList(std::begin(odd), std::end(odd)));
    EXPECT_EQ(main_->FindDocWindow(piece), nullptr);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(WorksetTest, NumbersBeyondTheTextAreClampedAndMissingFilesSkipped)
{
    MessageRecorder boxes;
    Start();
    const QString a = WriteDoc(QStringLiteral("short.html"), "abc\r\n");
    // The workset is written by hand before any save has run, so its folder is made here.
    QDir().mkpath(WorksetsDir());
    QFile f(WorksetPathOf(QStringLiteral("old")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The missing file carries the active flag, and the line for a is in the older form without
    // one. Start 2 lies inside the text and is kept, while 2 + 900 runs past it, so the selection
    // ends where the text does.
    f.write((Dir() + QStringLiteral("/gone.html|1|1|1\r\n") + a + QStringLiteral("|2|900\r\n// \r\n")).toUtf8());
    f.close();
    LoadWorkset(main_.get(), f.fileName(), true);
    EXPECT_EQ(Keys(), QStringList{a});
    TfmEditor* w = main_->FindDocWindow(a);
    EXPECT_EQ(w->seEditor->SelStart(), 2);
    EXPECT_EQ(w->seEditor->SelEnd(), w->seEditor->TextLength());
}

// A workset whose files cannot be opened (here ones whose read would block,
// as root) tells them in one box at the end, not one box each in the loop.
TEST_F(WorksetTest, FilesThatCannotBeOpenedAreToldInOneBox)
{
    // Opened without blocking and closed unread, only to learn whether this user may open it.
    // Where opening is refused, the load would fail for another reason than a waiting read.
    const int probe = ::open("/proc/kmsg", O_RDONLY | O_NONBLOCK);
    if (probe < 0)
        GTEST_SKIP() << "/proc/kmsg cannot be opened here";
    ::close(probe);
    MessageRecorder boxes;
    Start();
    const QString a = WriteDoc(QStringLiteral("good.html"), "abc\r\n");
    QDir().mkpath(WorksetsDir());
    QFile f(WorksetPathOf(QStringLiteral("blocked")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The good file stands between two bad lines, so the load must carry on after a failure.
    f.write((QStringLiteral("/proc/kmsg|0|0\r\n") + a + QStringLiteral("|0|0|1\r\n/proc/./kmsg|0|0\r\n")).toUtf8());
    f.close();
    LoadWorkset(main_.get(), f.fileName(), true);
    EXPECT_EQ(Keys(), QStringList{a});
    ASSERT_EQ(boxes.shown().size(), 1u);
    // "/proc/./kmsg" does not contain "/proc/kmsg" as written, so a count of 2 needs the second
    // line to be told by its cleaned path and not dropped as a duplicate.
    EXPECT_EQ(boxes.shown()[0].text.count(QStringLiteral("/proc/kmsg")), 2) << boxes.shown()[0].text.toStdString();
}

// A workset over its bound is refused before it is read, with its size, and
// the open documents stay.
TEST_F(WorksetTest, AnOversizedWorksetIsRefusedWithItsSizeAndClosesNothing)
{
    MessageRecorder boxes;
    Start();
    const QString a = WriteDoc(QStringLiteral("open.html"), "abc\r\n");
    Open(a);
    QDir().mkpath(WorksetsDir());
    QFile f(WorksetPathOf(QStringLiteral("huge")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file starts with a proper line for the open document, so its size is the reason for
    // refusal.
    f.write((a + QStringLiteral("|0|0|1\r\n")).toUtf8());
    ASSERT_TRUE(f.resize(400000000)); // sparse: 400 MB to a reader
    f.close();
    LoadWorkset(main_.get(), f.fileName(), true);
    ASSERT_EQ(boxes.shown().size(), 1u);
    const QString& text = boxes.shown()[0].text;
    EXPECT_TRUE(text.contains(f.fileName())) << text.toStdString();
    // 400000000 / 1048576 = 381.47, so a megabyte is counted as 1048576 bytes, and the number is
    // written with a decimal comma.
    EXPECT_TRUE(text.contains(QStringLiteral("381,47 МБ"))) << text.toStdString();
    // The bound itself. The size text ends in "7 МБ", so it cannot satisfy this check in its
    // place.
    EXPECT_TRUE(text.contains(QStringLiteral("1 МБ"))) << text.toStdString();
    EXPECT_EQ(Keys(), QStringList{a});
    // Keys() reads the same whether a stayed open or was loaded from the file's first line, so the
    // empty panel is what shows the load went no further.
    EXPECT_EQ(main_->StatusPanelText(8), QString()); // not made the current workset
    EXPECT_EQ(WorksetRootOf(QStringLiteral("huge")), QString());
}

// Every line a load passes over, but for a file gone since, is named in the
// one box after loading: a line that names no file, a folder, a FIFO; a
// number past an int's range is still a number and its file opens.
TEST_F(WorksetTest, MalformedLinesFoldersAndFifosAreToldInTheOneBox)
{
    MessageRecorder boxes;
    Start();
    const QString a = WriteDoc(QStringLiteral("a.html"), "abcdef\r\n");
    const QString b = WriteDoc(QStringLiteral("b.html"), "b\r\n");
    QDir(docs_.path()).mkpath(QStringLiteral("folder"));
    const QString folder = Dir() + QStringLiteral("/folder");
    QTemporaryDir dir;
    const QString fifo = MakeFifo(dir, QStringLiteral("pipe.html"));
    ASSERT_FALSE(fifo.isEmpty());
    const QString lines[] = {
        a + QStringLiteral("|99999999999|0|1"),     // past an int: opens, clamped
        QStringLiteral("relative/name.html|0|0|0"), // no path of a file
        folder + QStringLiteral("|0|0|0"),
        fifo + QStringLiteral("|0|0|0"),
        Dir() + QStringLiteral("/gone.html|0|0|0"), // gone since: passed over
        b + QStringLiteral("|1|99999999999999999999|0"),
        QStringLiteral("// ") + Dir(),
    };
    QDir().mkpath(WorksetsDir());
    QFile f(WorksetPathOf(QStringLiteral("mixed")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (const QString& l : lines)
        f.write((l + QStringLiteral("\r\n")).toUtf8());
    f.close();
    {
        // The inner scope ends the guard as soon as the load returns, so it covers this call
        // alone.
        BlockedReadGuard guard("a workset naming a FIFO");
        LoadWorkset(main_.get(), f.fileName(), true);
    }
    EXPECT_EQ(Keys(), (QStringList{a, b}));
    EXPECT_EQ(main_->ActiveDocWindow(), main_->FindDocWindow(a));
    // A start beyond the text becomes the end of the text, so nothing is selected.
    EXPECT_EQ(main_->FindDocWindow(a)->seEditor->SelStart(), main_->FindDocWindow(a)->seEditor->TextLength());
    // Start 1 with a length no int can hold must still end at the end of the text; the sum may not
    // wrap round.
    EXPECT_EQ(main_->FindDocWindow(b)->seEditor->SelEnd(), main_->FindDocWindow(b)->seEditor->TextLength());
    ASSERT_EQ(boxes.shown().size(), 1u);
    const QString& text = boxes.shown()[0].text;
    EXPECT_TRUE(text.contains(QStringLiteral("строка 2: «relative/name.html|0|0|0»"))) << text.toStdString();
    EXPECT_TRUE(text.contains(folder)) << text.toStdString();
    EXPECT_TRUE(text.contains(fifo)) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("gone.html"))) << text.toStdString();
    EXPECT_FALSE(text.contains(a)) << text.toStdString();
}

// Many files open with a progress window that «Отмена» stops: the files
// opened so far stay open, in order, the rest are not opened, and nothing
// is asked per file. A click that reaches the window before it could be
// read stops nothing. A stopped workset is not made the current one (its
// save would drop the files not opened).
TEST_F(WorksetTest, OpeningManyFilesShowsProgressAndStopsKeepingWhatOpened)
{
    // Without a delay the progress window appears at once; small files could otherwise all be open
    // before it is shown.
    TOpenMany::SetDelay(0);
    qint64 clock = 0;
    // Time moves only when the poll below adds to clock, so whether a click comes too early does
    // not depend on the machine's speed.
    const MessageClock realClock = SetMessageClock([&clock] { return clock; });
    constexpr int kFiles = 150;
    QStringList paths;
    QList<TWorksetLine> lines;
    for (int i = 0; i < kFiles; ++i) {
        // Numbers are padded to three digits, f000.html to f149.html.
        paths << WriteDoc(QStringLiteral("f%1.html").arg(i, 3, 10, QChar(u'0')), "<p>x</p>\n");
        lines.append({paths.last(), 0, 0, false});
    }
    QDir().mkpath(WorksetsDir());
    QFile f(WorksetPathOf(QStringLiteral("big")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A line no file stands for after the stop: never read, never told.
    f.write(WorksetFileBytes(lines, Dir()) + "not a path\r\n");
    f.close();

    // Both ways in must stop alike. Each lambda reads main_ when it is called, because every pass
    // starts a new window.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"workset", [&] { LoadWorkset(main_.get(), f.fileName(), true); }},
        {"command line, Open dialog", [&] { OpenDocuments(main_.get(), paths); }},
    };
    for (const auto& [way, open] : ways) {
        MessageRecorder boxes;
        Start();
        bool earlyClicked = false, stopClicked = false;
        int openAtStop = 0;
        // A timer of interval 0 fires whenever the loading loop lets events through, which is how
        // the test acts in the middle of a load.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* p = main_->findChild<QProgressDialog*>(QStringLiteral("fmOpenManyProgress"));
            if (!p || !p->isVisible())
                return;
            auto* cancel = p->findChild<QPushButton*>();
            ASSERT_NE(cancel, nullptr);
            const int open = int(main_->DocWindows().size());
            // The first click comes 100 after the clock's last value and must be ignored. The
            // second waits for 40 open documents, so at least 30 more have opened in between, and
            // comes 2000 later, when it counts.
            if (!earlyClicked && open >= 10) {
                earlyClicked = true;
                clock += 100;
                QTest::mouseClick(cancel, Qt::LeftButton);
            } else if (earlyClicked && !stopClicked && open >= 40) {
                stopClicked = true;
                openAtStop = open;
                clock += 2000;
                QTest::mouseClick(cancel, Qt::LeftButton);
            }
        });
        poll.start(0);
        open();
        poll.stop();
        // Without the second click openAtStop would still be 0 and the comparisons below would
        // prove nothing.
        ASSERT_TRUE(stopClicked) << way;
        const QStringList keys = Keys();
        // A few more files may open between the click and the moment the loop notices it, hence a
        // lower bound and not an exact number.
        EXPECT_GE(keys.size(), openAtStop) << way;
        EXPECT_LT(keys.size(), kFiles) << way;
        EXPECT_EQ(keys, paths.mid(0, keys.size())) << way;
        // The last one opened is in front, maximised as a document opened
        // alone is.
        ASSERT_NE(main_->ActiveDocWindow(), nullptr) << way;
        EXPECT_EQ(DocKey(main_->ActiveDocWindow()), keys.last()) << way;
        EXPECT_TRUE(main_->ActiveDocWindow()->isMaximized()) << way;
        EXPECT_TRUE(boxes.shown().empty()) << way;
        EXPECT_EQ(main_->StatusPanelText(8), QString()) << way;
        EXPECT_TRUE(main_->statusBar()->currentMessage().contains(QStringLiteral("Открытие файлов остановлено")))
            << way;
        // The progress window has to be destroyed, not just hidden, or a later search by name
        // would find the old one.
        EXPECT_EQ(main_->findChild<QProgressDialog*>(QStringLiteral("fmOpenManyProgress")), nullptr) << way;
        CloseQuietly();
    }
    // The clock and the delay are shared by the whole process, so both are put back for the tests
    // that follow.
    SetMessageClock(realClock);
    TOpenMany::SetDelay(1000);
}

TEST_F(WorksetTest, OnlyUnnamedDocumentsWriteNothing)
{
    MessageRecorder boxes;
    Start(); // "Документ 1"
    const QString own = WorksetsDir() + u'/' + kLastWorksetName + QStringLiteral(".wg");
    QDir().mkpath(WorksetsDir());
    // An empty file stands in for the list of an earlier session, so its removal can be seen
    // below.
    QFile f(own);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_FALSE(SaveWorkset(main_.get(), WorksetPathOf(QStringLiteral("x")), QString(), false));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Нет открытых файлов!"));
    EXPECT_FALSE(QFile::exists(WorksetPathOf(QStringLiteral("x"))));
    // The last argument makes the save silent: it fails like the one above but shows no box. It
    // also removes the program's own file, so the next start does not reopen an outdated list.
    EXPECT_FALSE(SaveWorkset(main_.get(), own, std::nullopt, true));
    EXPECT_FALSE(QFile::exists(own));
    EXPECT_EQ(boxes.shown().size(), 1u);
}

TEST_F(WorksetTest, SaveDialogChecksTheNameAndTheFolder)
{
    // Each box is answered with Cancel, so a press that ends in Accepted cannot have met the
    // overwrite question.
    MessageRecorder boxes(MsgAnswer::Cancel);
    Start();
    QDir().mkpath(WorksetsDir());
    QFile f(WorksetPathOf(QStringLiteral("taken")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    TfmWGSave dialog(main_.get());
    // Calls the button's handler directly, without running the dialog. The result is reset first,
    // since a refused press leaves it as it was and an earlier Accepted would show through.
    auto press = [&](const QString& name, const QString& folder) {
        dialog.setResult(QDialog::Rejected);
        dialog.peWGName->setEditText(name);
        dialog.beFile->setText(folder);
        dialog.btCloseClick();
        return dialog.result();
    };
    EXPECT_EQ(press(QStringLiteral("  "), Dir()), QDialog::Rejected);
    EXPECT_EQ(boxes.shown().back().text, QStringLiteral("Необходимо задать наименование!"));
    // The reserved name is refused in capitals too, so the comparison ignores case.
    EXPECT_EQ(press(kLastWorksetName.toUpper(), Dir()), QDialog::Rejected);
    EXPECT_EQ(press(QStringLiteral("../../escape"), Dir()), QDialog::Rejected);
    EXPECT_EQ(boxes.shown().back().text, QStringLiteral("Недопустимое наименование проекта!"));
    // The name is valid and free here, so the folder is what stops the dialog.
    EXPECT_EQ(press(QStringLiteral("new"), Dir() + QStringLiteral("/missing")), QDialog::Rejected);
    EXPECT_EQ(boxes.shown().back().text,
              QStringLiteral("Директория \"") + Dir() + QStringLiteral("/missing\" не существует!"));
    EXPECT_EQ(press(QStringLiteral("taken"), Dir()), QDialog::Rejected); // Cancel to the overwrite question
    EXPECT_EQ(boxes.shown().back().text, QStringLiteral("Объект с таким названием уже существует! Перезаписать?"));
    EXPECT_EQ(press(QStringLiteral("new"), Dir()), QDialog::Accepted);
    EXPECT_EQ(dialog.btCancel->text(), QStringLiteral("От&мена"));
}

TEST_F(WorksetTest, SaveCommandThroughTheDialogMakesTheWorksetCurrent)
{
    MessageRecorder boxes;
    Start();
    const QString a = WriteDoc(QStringLiteral("a.html"), "a\r\n");
    Open(a);
    QString proposed;
    // Runs in place of the modal loop. It fills in the fields and returns the dialog's own result,
    // so a check that fails inside the dialog reaches the command as Rejected.
    onDialog_ = [&](QDialog* d) {
        auto* s = qobject_cast<TfmWGSave*>(d);
        if (!s)
            return int(QDialog::Rejected);
        proposed = s->peWGName->currentText();
        s->peWGName->setEditText(QStringLiteral("my.site"));
        s->beFile->setText(Dir());
        s->btCloseClick();
        return s->result();
    };
    dxSaveWGClick(main_.get());
    EXPECT_EQ(proposed, QStringLiteral("Имя пректа"));
    EXPECT_EQ(main_->LastWorksetName, QStringLiteral("my.site"));
    EXPECT_EQ(main_->StatusPanelText(8), QStringLiteral("my.site"));
    EXPECT_TRUE(QFile::exists(WorksetPathOf(QStringLiteral("my.site"))));
    // Closing a workset only clears which one is current; its documents stay open.
    dxCloseWGClick(main_.get());
    EXPECT_EQ(main_->StatusPanelText(8), QString());
    EXPECT_NE(main_->FindDocWindow(a), nullptr);
}

TEST_F(WorksetTest, CancelledCloseWhileLoadingKeepsTheDocumentsAndLoadsNothing)
{
    MessageRecorder boxes(MsgAnswer::Cancel);
    Start();
    const QString a = WriteDoc(QStringLiteral("a.html"), "a\r\n");
    const QString b = WriteDoc(QStringLiteral("b.html"), "b\r\n");
    Open(b);
    ASSERT_TRUE(SaveWorkset(main_.get(), WorksetPathOf(QStringLiteral("w")), QString(), true));
    // Nothing is modified yet, so this closes without a question even though the recorder would
    // answer Cancel.
    main_->dxCloseAllWindowsClick();
    // The changed text makes the load ask before closing. Cancel must then end the whole load: b
    // is not opened, and "w" does not become current.
    Type(Open(a), QStringLiteral("unsaved"));
    LoadWorkset(main_.get(), WorksetPathOf(QStringLiteral("w")), true);
    EXPECT_EQ(Keys(), QStringList{a});
    EXPECT_EQ(main_->StatusPanelText(8), QString());
}

TEST_F(WorksetTest, LastWorksetIsWrittenAtShutDownAndLoadedAtStart)
{
    MessageRecorder boxes;
    Start();
    const QString a = WriteDoc(QStringLiteral("a.html"), "a\r\n");
    const QString b = WriteDoc(QStringLiteral("b.html"), "b\r\n");
    Open(a);
    Open(b)->seEditor->SetSelStart(1);
    // The document opened first is brought to the front, so the active flag and the order of
    // opening are told apart after the restart.
    main_->ShowDocWindow(a, false);
    ShutDownNormally();
    Start();
    EXPECT_EQ(Keys(), (QStringList{a, b}));
    EXPECT_EQ(main_->ActiveDocWindow(), main_->FindDocWindow(a));
    EXPECT_EQ(main_->FindDocWindow(b)->seEditor->SelStart(), 1);
    EXPECT_EQ(main_->StatusPanelText(8), QString()); // the program's own name is never shown
}

// The program's own workset loads at start-up, while the user may be
// typing: what it passes over is told in a box that takes no keys.
TEST_F(WorksetTest, TheLastWorksetTellsWhatItPassesOverWithoutTakingKeys)
{
    const QString a = WriteDoc(QStringLiteral("a.html"), "a\r\n");
    QDir(docs_.path()).mkpath(QStringLiteral("folder"));
    QDir().mkpath(WorksetsDir());
    // Everything is written before Start(), because the load under test happens inside it.
    QFile f(ReservedWorksetPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write((a + QStringLiteral("|0|0|1\r\n") + Dir() + QStringLiteral("/folder|0|0|0\r\n// \r\n")).toUtf8());
    f.close();
    QStringList texts;
    QList<bool> unasked;
    // A hook is used here because CurrentMessageUnasked() has to be read while the message is
    // being given.
    const MessageHook previous = SetMessageHook([&](MsgKind, const QString& text, MsgButtons) {
        texts << text;
        unasked << CurrentMessageUnasked();
        return MsgAnswer::Ok;
    });
    Start();
    // Put back at once, as the hook writes into local lists by reference.
    SetMessageHook(previous);
    EXPECT_EQ(Keys(), QStringList{a});
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains(Dir() + QStringLiteral("/folder"))) << texts[0].toStdString();
    EXPECT_TRUE(unasked[0]);
}

TEST_F(WorksetTest, InsertAndAppendTheTextOfAFile)
{
    MessageRecorder boxes;
    Start();
    // Mixed line ends: all three lines must be recognised, and the final break must not add an
    // empty fourth.
    const QString part = WriteDoc(QStringLiteral("part.txt"), "one\r\ntwo\nthree\r\n");
    TfmEditor* w = NewBlank();
    QStringList lines;
    for (int i = 1; i <= 12; ++i)
        lines << QStringLiteral("line %1").arg(i);
    w->seEditor->SetText(lines.join(QStringLiteral("\r\n")));
    w->seEditor->SetModified(false);
    w->seEditor->SetCaretXY(4, 10);
    InsertFileText(w, part, true);
    EXPECT_EQ(w->seEditor->LineText(10), QStringLiteral("one"));
    EXPECT_EQ(w->seEditor->LineText(12), QStringLiteral("three"));
    EXPECT_EQ(w->seEditor->LineText(13), QStringLiteral("line 10"));
    EXPECT_EQ(w->seEditor->CaretY(), 10);
    EXPECT_EQ(w->seEditor->CaretX(), 1);
    EXPECT_TRUE(w->seEditor->Modified());

    // With false the text goes after the last line: 12 + 3 = 15 lines, so the new ones are 16 to
    // 18.
    InsertFileText(w, part, false);
    EXPECT_EQ(w->seEditor->LineText(16), QStringLiteral("one"));
    EXPECT_EQ(w->seEditor->LineText(18), QStringLiteral("three"));
    EXPECT_EQ(w->seEditor->CaretY(), 16);

    // A locked document is left alone and not marked.
    TfmEditor* locked = NewBlank();
    locked->seEditor->SetReadOnly(true);
    InsertFileText(locked, part, true);
    EXPECT_TRUE(locked->seEditor->Text().isEmpty());
    EXPECT_FALSE(locked->seEditor->Modified());
}

// «Вставить из файла» given a FIFO nobody writes, or a file of the kernel's
// whose read waits (/proc/kmsg, readable as root), beside a plain file: the
// plain file's text goes in, the others are named in one message, and the
// window never waits on them.
TEST_F(WorksetTest, InsertFromFileRefusesAFileWhoseReadWouldBlock)
{
    MessageRecorder boxes;
    Start();
    QTemporaryDir dir;
    const QString fifo = MakeFifo(dir, QStringLiteral("pipe.txt"));
    ASSERT_FALSE(fifo.isEmpty());
    // The files that must be refused come first, so the plain one is reached only if the command
    // carries on past them.
    QStringList chosen{fifo};
    const int probe = ::open("/proc/kmsg", O_RDONLY | O_NONBLOCK);
    if (probe >= 0) {
        ::close(probe);
        // Added only where it can be opened; elsewhere the FIFO alone carries the test.
        chosen << QStringLiteral("/proc/kmsg");
    }
    chosen << WriteDoc(QStringLiteral("part.txt"), "one\r\n");
    TfmEditor* w = NewBlank();
    w->seEditor->SetText(QStringLiteral("last"));
    // The lambda refers to the local list, so the chooser is cleared again once the command has
    // run.
    SetInsertFileChooser([&](QWidget*) { return chosen; });
    {
        BlockedReadGuard guard("inserting a FIFO or /proc/kmsg");
        dxAddFromFileClick(main_.get(), true);
    }
    SetInsertFileChooser({});
    EXPECT_EQ(w->seEditor->Lines(), (QStringList{QStringLiteral("one"), QStringLiteral("last")}));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, MsgKind::Error);
    EXPECT_TRUE(boxes.shown()[0].text.startsWith(QStringLiteral("Не удается открыть файл:\n\r")));
    // Stops before the last entry, the plain file, which was inserted and is not among the
    // refused.
    for (int i = 0; i + 1 < chosen.size(); ++i)
        EXPECT_TRUE(boxes.shown()[0].text.contains(chosen[i])) << chosen[i].toStdString();
    EXPECT_EQ(main_->ActiveDocWindow(), w);
}
