// Find in files, go to line, the confirmation box's place and the histories;
// the editor-side runs through the main window.
#include <gtest/gtest.h>

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QScopeGuard>
#include <QMenu>
#include <QTest>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QProcess>
#include <QProgressDialog>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

#include "app/document/DocumentWindow.h"
#include "app/mainwindow/MainWindow.h"
#include "app/mainwindow/ToolHooks.h"
#include "core/FileWalk.h"
#include "core/Routines.h"
#include "core/editor/SynEdit.h"
#include "platform/CodePage.h"
#include "platform/MessageBox.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/TestEnv.h"
#include "tools/ClipboardHistory.h"
#include "tools/EditorSearch.h"
#include "tools/FindInFiles.h"
#include "tools/FindInFilesPanel.h"
#include "tools/GoToLine.h"
#include "tools/LineMarks.h"
#include <Qsci/qsciscintilla.h>
#include "tools/SearchDialogs.h"

using namespace zkl;
using zkl::test::MessageRecorder;

TEST(SearchTools, ConfirmBoxGoesAboveAHitInTheLowerThird)
{
    const QRect area(100, 50, 900, 600); // two thirds: 400
    const QSize box(330, 100);
    struct Case {
        int x, top, bottom;
        QPoint expected;
    } cases[] = {
        {200, 100, 116, {200, 120}},        // upper part: 4 px below the line
        {200, 440, 456, {200, 440 - 104}},  // lower third: 4 px above the line
        {200, 434, 450, {200, 454}},        // bottom at exactly two thirds: below
        {900, 100, 116, {1000 - 330, 120}}, // kept inside the right edge
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceNearMatch(area, c.x, c.top, c.bottom, box), c.expected) << c.x << "," << c.top;
    // An area narrower than the box centres it.
    EXPECT_EQ(PlaceNearMatch(QRect(100, 0, 300, 600), 150, 10, 20, box).x(), 100 - 15);
}

TEST(SearchTools, PickListTakesTheTypedCaseAndHoldsEight)
{
    QStringList list{QStringLiteral("Foo"), QStringLiteral("bar")};
    AddToPickList(list, QStringLiteral("foo"));
    EXPECT_EQ(list, (QStringList{QStringLiteral("foo"), QStringLiteral("bar")}));
    for (int i = 0; i < 10; ++i)
        AddToPickList(list, QString::number(i));
    EXPECT_EQ(list.size(), 8);
    EXPECT_EQ(list.first(), QStringLiteral("9"));
}

TEST(SearchTools, GoToHistoriesAndNumbers)
{
    QString h = AddUniqueLine(QStringLiteral("12"), QString());
    h = AddUniqueLine(QStringLiteral("5"), h);
    h = AddUniqueLine(QStringLiteral("12"), h);
    h = AddUniqueLine(QString(), h);
    EXPECT_EQ(h, QStringLiteral("12\r\n5\r\n"));
    int v = 0;
    EXPECT_TRUE(ParseGoToNumber(QStringLiteral("0"), v));
    EXPECT_TRUE(ParseGoToNumber(QStringLiteral("-2"), v));
    EXPECT_FALSE(ParseGoToNumber(QStringLiteral("-1"), v));
    EXPECT_FALSE(ParseGoToNumber(QStringLiteral("1.5"), v));
    EXPECT_FALSE(ParseGoToNumber(QStringLiteral("x"), v));
}

TEST(SearchTools, AbsolutePositionCountsTwoPerLineBreak)
{
    struct Case {
        const char* text;
        int position, index;
    } cases[] = {
        {"abc\r\ndef", 5, 5},  // CR LF: the count and the text agree
        {"abc\ndef", 5, 4},    // LF: one character less per break
        {"abc\ndef", 4, 3},    // inside the counted break: the line end
        {"abc\ndef", 99, 7},   // past the text: its end
        {"ab\rcd\nef", 8, 6},  // mixed breaks
        {"жук\nкот", 6, 5},    // characters, not bytes
        {"", 3, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AbsolutePositionToIndex(QString::fromUtf8(c.text), c.position), c.index)
            << c.text << " @" << c.position;
}

TEST(SearchTools, HitItemsAndTheSavedList)
{
    auto fit = [](const QString& t, int) { return t.left(10) + QStringLiteral("..."); };
    EXPECT_EQ(HitItemText(QStringLiteral("/x/a.txt"), 3, QStringLiteral("short"), fit),
              QStringLiteral("/x/a.txt(3): short"));
    const QString longLine(250, u'x');
    EXPECT_EQ(HitItemText(QStringLiteral("/x/a.txt"), 3, longLine, fit),
              QStringLiteral("/x/a.txt(3): xxxxxxxxxx..."));

    // A path that holds "): " itself still opens from the item's data.
    const QString odd = QStringLiteral("/t/Backup (2)/x): y.html");
    const auto hits = HitsOfText(odd, QStringLiteral("one\nпри слово"), TSearchPattern(QStringLiteral("слово"), false, false, false), 5, fit);
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits[0].Path, odd);
    EXPECT_EQ(hits[0].Line, 2);
    EXPECT_EQ(hits[0].Column, 5);
    EXPECT_EQ(hits[0].Text, odd + QStringLiteral("(2): при слово"));
    qint64 start = 0, column = 0;
    int length = 0;
    ParseHitValue(hits[0].Value, start, length, column);
    EXPECT_EQ(hits[0].Text.mid(start - 1, length), QStringLiteral("слово"));
    EXPECT_EQ(column, 5);
    ParseHitValue(QStringLiteral("(x)y-3"), start, length, column);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(column, 3);

    // The saved list: item texts with CR LF, in Windows-1251, "?" outside it.
    EXPECT_EQ(HitListBytes({QStringLiteral("a(1): жук"), QStringLiteral("b(2): 中")}),
              QByteArray("a(1): \xE6\xF3\xEA\r\nb(2): ?\r\n"));
}

namespace {
void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

TEST(SearchTools, FindInFilesReadsRegularFilesOnlyAndLeavesLinkLoops)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    QDir(root).mkpath(QStringLiteral("sub/deeper"));
    Write(root + QStringLiteral("/utf8.txt"), QStringLiteral("первое\nвторое слово\n").toUtf8());
    Write(root + QStringLiteral("/cp1251.txt"), EncodeCp1251(QStringLiteral("слово в начале\r\n")));
    Write(root + QStringLiteral("/sub/deeper/.hidden.html"), "x\r\ny \xF1\xEB\xEE\xE2\xEE");
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + QStringLiteral("/pipe.txt")).constData(), 0600), 0);
    // A link back up: listing must neither loop nor list the files twice.
    ASSERT_EQ(::symlink(QFile::encodeName(root).constData(),
                        QFile::encodeName(root + QStringLiteral("/sub/deeper/up")).constData()),
              0);

    const QStringList files = ListSearchFiles(root, QStringLiteral("*.*"), true);
    EXPECT_EQ(QSet<QString>(files.begin(), files.end()),
              (QSet<QString>{root + QStringLiteral("/utf8.txt"), root + QStringLiteral("/cp1251.txt"),
                             root + QStringLiteral("/sub/deeper/.hidden.html")}));
    EXPECT_EQ(ListSearchFiles(root, QStringLiteral("*.HTML"), true).size(), 1);
    EXPECT_EQ(ListSearchFiles(root, QStringLiteral("*.html"), false).size(), 0);

    TFindInFilesRequest r;
    r.SearchText = QStringLiteral("слово");
    r.InFolder = true;
    r.Folder = root;
    r.Mask = QStringLiteral("*.*");
    const QVector<TFileHit> hits = TFindInFilesWorker::RunNow(r);
    QStringList items;
    for (const TFileHit& h : hits)
        items << h.Text.mid(root.size());
    items.sort();
    EXPECT_EQ(items, (QStringList{QStringLiteral("/cp1251.txt(1): слово в начале"),
                                  QStringLiteral("/sub/deeper/.hidden.html(2): y слово"),
                                  QStringLiteral("/utf8.txt(2): второе слово")}));

    std::atomic<bool> cancel{true};
    EXPECT_TRUE(TFindInFilesWorker::RunNow(r, &cancel).isEmpty());
}

namespace {

class SearchWindowTest : public zkl::test::MainWindowFixture {
protected:
    TSynEdit* Editor() { return main_->ActiveDocWindow()->seEditor; }
    TToolHooks* Hooks() { return ToolHooksOf(main_.get()); }
    // The file opened in a document of the active main window, its editor
    // holding the keyboard; null when the window never became active.
    TSynEdit* OpenWithKeyboard(const QString& file)
    {
        main_->CreateDocWindow(false, file, 0, true);
        TSynEdit* e = Editor();
        main_->activateWindow();
        if (!QTest::qWaitForWindowActive(main_.get()))
            return nullptr;
        e->setFocus();
        QApplication::processEvents();
        return e;
    }
};

// Runs `act` on the first modal dialog of type T once it shows.
template <class T>
void WhenShown(std::function<void(T*)> act)
{
    QTimer::singleShot(0, [act] {
        T* dlg = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dlg) {
            WhenShown<T>(act);
            return;
        }
        act(dlg);
    });
}

// Presses «Отмена» in the replace-all progress window as soon as it shows
// (or once it counts more than `afterHits` replacements).
class TReplaceStopper {
public:
    explicit TReplaceStopper(QObject* main, int afterHits = -1)
    {
        QObject::connect(&poll_, &QTimer::timeout, [this, main, afterHits] {
            auto* p = main->findChild<QProgressDialog*>(QStringLiteral("fmReplaceProgress"));
            if (p && afterHits >= 0) {
                const QString label = p->labelText();
                if (label.mid(label.lastIndexOf(u' ') + 1).toInt() <= afterHits)
                    return;
            }
            if (p) {
                stopped_ = true;
                p->cancel();
            }
        });
        poll_.start(0);
    }
    void Stop() { poll_.stop(); }
    bool Stopped() const { return stopped_; }

private:
    QTimer poll_;
    bool stopped_ = false;
};

} // namespace

TEST_F(SearchWindowTest, FindNextBeforeAnySearchOpensTheFindDialog)
{
    Start();
    for (const char* command : {"dxFindNext", "dxFindPrior"}) {
        MessageRecorder boxes;
        bool shown = false;
        WhenShown<TfmSearch>([&shown](TfmSearch* d) {
            shown = true;
            d->reject();
        });
        main_->Command(QString::fromLatin1(command))->trigger();
        EXPECT_TRUE(shown) << command;
        EXPECT_TRUE(boxes.shown().empty()) << command; // no "Текст "" не найден!"
    }
}

TEST_F(SearchWindowTest, ReplaceAllThroughTheConfirmationBoxIsOneUndoStep)
{
    Start();
    TSynEdit* e = Editor();
    e->SetText(QStringLiteral("жук a\nжук a <b>"));
    e->SetModified(false);
    TSearchSettings& s = Hooks()->Settings;
    s.SearchText = QStringLiteral("a");
    s.ReplaceText = QStringLiteral("<b>");
    QStringList asked;
    std::vector<int> selections;
    SetConfirmReplaceHook([&](const QString& with) {
        asked << with;
        selections.push_back(e->SelStart());
        return asked.size() == 1 ? TReplaceAction::Replace : TReplaceAction::ReplaceAll;
    });
    MessageRecorder boxes;
    EXPECT_EQ(RunSearch(e, s, true, false, main_.get()), 2);
    SetConfirmReplaceHook({});
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(e->Text(), QStringLiteral("жук <b>\nжук <b> <b>"));
    EXPECT_EQ(asked, (QStringList{QStringLiteral("<b>"), QStringLiteral("<b>")}));
    // The first question selected the hit after the Cyrillic word: index 4.
    EXPECT_EQ(selections.front(), 4);
    e->undo();
    EXPECT_EQ(e->Text(), QStringLiteral("жук a\nжук a <b>"));

    // Answering no to every hit changes nothing and says nothing.
    s.ContinueSearch = false;
    SetConfirmReplaceHook([](const QString&) { return TReplaceAction::Skip; });
    EXPECT_EQ(RunSearch(e, s, true, false, main_.get()), 2);
    SetConfirmReplaceHook({});
    EXPECT_EQ(e->Text(), QStringLiteral("жук a\nжук a <b>"));
    EXPECT_TRUE(boxes.shown().empty());

    // An invalid pattern says so, not "не найден".
    s.RegExpSearch = true;
    s.SearchText = QStringLiteral("(a");
    RunSearch(e, s, false, false, main_.get());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown()[0].text.startsWith(QStringLiteral("Ошибка в регулярном выражении")));
}

// The replace confirmation is shown again for each hit: each showing is
// read anew. A double-click on «Да» of the first hit answers that hit only
// (its second half lands on the next hit's showing); clicks that keep
// coming there (each within a second of the one before) answer nothing;
// a click after a quiet second does. Judged by the document's text.
TEST_F(SearchWindowTest, EachShowingOfTheReplaceConfirmationIsReadAnew)
{
    Start();
    TSynEdit* e = Editor();
    e->SetText(QStringLiteral("a a a"));
    e->SetModified(false);
    TSearchSettings& s = Hooks()->Settings;
    s.SearchText = QStringLiteral("a");
    s.ReplaceText = QStringLiteral("b");
    MessageRecorder boxes;
    const MessageClock previousClock = SetMessageClock({});
    qint64 now = 0;
    SetMessageClock([&now] { return now; });
    const auto restoreClock = qScopeGuard([&] { SetMessageClock(previousClock); });
    int shows = 0;
    int handled = 0;
    QList<bool> shownAfterClicks;
    struct TShowCount : QObject {
        int* shows;
        explicit TShowCount(int* s) : shows(s) {}
        bool eventFilter(QObject*, QEvent* ev) override
        {
            if (ev->type() == QEvent::Show)
                ++*shows;
            return false;
        }
    };
    TShowCount* showCount = nullptr;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<TfmConfirmReplace*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        if (!showCount) {
            showCount = new TShowCount(&shows);
            showCount->setParent(box);
            box->installEventFilter(showCount);
            shows = 1;
        }
        if (handled == shows)
            return;
        handled = shows;
        auto click = [](QPushButton* b) {
            QTest::mouseClick(b, Qt::LeftButton);
            QApplication::processEvents();
        };
        if (handled == 1) {
            now += 1500;
            click(box->btYes); // the first half of the double-click
        } else if (handled == 2) {
            now += 150;
            QTest::mouseDClick(box->btYes, Qt::LeftButton);
            QTest::mouseRelease(box->btYes, Qt::LeftButton);
            QApplication::processEvents();
            shownAfterClicks << box->isVisible();
            for (const int afterMs : {400, 800}) {
                now += afterMs;
                click(box->btYes);
                shownAfterClicks << box->isVisible();
            }
            now += 1200;
            click(box->btNo);
            shownAfterClicks << box->isVisible();
        } else {
            now += 2000;
            QTest::keyClick(box->windowHandle(), Qt::Key_Escape);
        }
    });
    poll.start();
    RunSearch(e, s, true, false, main_.get());
    poll.stop();
    EXPECT_EQ(handled, 3);
    EXPECT_EQ(shownAfterClicks, (QList<bool>{true, true, true, false}));
    EXPECT_EQ(e->Text(), QStringLiteral("b a a"));
}

TEST_F(SearchWindowTest, FindInSelectionKeepsItsScopeForFindNext)
{
    Start();
    TSynEdit* e = Editor();
    e->SetText(QStringLiteral("ab ab ab ab"));
    e->Select(3, 5); // "ab ab"
    TSearchSettings& s = Hooks()->Settings;
    s.SearchText = QStringLiteral("ab");
    s.InSelection = true;
    MessageRecorder boxes;
    EXPECT_EQ(RunSearch(e, s, false, false, main_.get()), 1);
    EXPECT_EQ(e->SelStart(), 3);
    s.ContinueSearch = true;
    EXPECT_EQ(RunSearch(e, s, false, false, main_.get()), 1);
    EXPECT_EQ(e->SelStart(), 6);
    EXPECT_EQ(RunSearch(e, s, false, false, main_.get()), 0);
    ASSERT_EQ(boxes.shown().size(), 1u);
}

TEST_F(SearchWindowTest, FindDialogSearchesTheWholeTextThenFindNextGoesOn)
{
    Start();
    TSynEdit* e = Editor();
    e->SetText(QStringLiteral("Foo foo\nfoo"));
    e->SetSelStart(5);
    main_->Search.SearchTextHistory = QStringList{QStringLiteral("Foo")};
    WhenShown<TfmSearch>([](TfmSearch* d) {
        d->peSearchText->setEditText(QStringLiteral("foo"));
        d->cbCaseSensitive->setChecked(true);
        d->btSearch->click();
    });
    MessageRecorder boxes;
    main_->Command(QStringLiteral("dxFind"))->trigger();
    EXPECT_EQ(main_->Search.SearchTextHistory.first(), QStringLiteral("foo")); // typed case kept
    EXPECT_EQ(e->SelStart(), 4);
    main_->Command(QStringLiteral("dxFindNext"))->trigger();
    EXPECT_EQ(e->SelStart(), 8);
    main_->Command(QStringLiteral("dxFindPrior"))->trigger();
    EXPECT_EQ(e->SelStart(), 4);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(SearchWindowTest, GoToALinePastTheEndStopsAtTheLastLine)
{
    Start();
    TSynEdit* e = Editor();
    e->SetText(QStringLiteral("one\ntwo\nthree"));
    WhenShown<TfmGoTo>([](TfmGoTo* d) {
        d->peLine->setEditText(QStringLiteral("99"));
        d->peCol->setEditText(QStringLiteral("2"));
        d->btOK->click();
    });
    main_->Command(QStringLiteral("dxGo"))->trigger();
    EXPECT_EQ(e->CaretY(), 3);
    EXPECT_EQ(main_->GoToLineHistory, QStringLiteral("99\r\n"));

    // An absolute position counts two per break even in an LF document.
    WhenShown<TfmGoTo>([](TfmGoTo* d) {
        d->rbAbs->setChecked(true);
        d->seAbsPos->setValue(10);
        d->btOK->click();
    });
    main_->Command(QStringLiteral("dxGo"))->trigger();
    EXPECT_EQ(e->CaretIndex(), 8); // the start of "three"
    EXPECT_EQ(e->CaretY(), 3);
}

TEST_F(SearchWindowTest, FindInOpenDocumentsListsSavesAndOpensHits)
{
    Start();
    Editor()->SetText(QStringLiteral("x\nfind me\nfind"));
    TToolHooks* h = Hooks();
    h->EndPauseMs = 0;
    h->Settings.SearchText = QStringLiteral("find");
    MessageRecorder boxes;
    h->RunFindInFiles(false, QString());
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_TRUE(main_->isEnabled());
    EXPECT_FALSE(FindInFilesCancel);
    ASSERT_EQ(h->lbFindInFiles->count(), 2);
    const QString key = DocKey(main_->ActiveDocWindow());
    EXPECT_EQ(h->lbFindInFiles->ItemTexts(),
              (QStringList{key + QStringLiteral("(2): find me"), key + QStringLiteral("(3): find")}));

    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("hits.txt"));
    h->lbFindInFiles->AskSaveName = [out] { return out; };
    h->lbFindInFiles->dxSaveSearchListClick();
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(),
              EncodeCp1251(key + QStringLiteral("(2): find me\r\n") + key + QStringLiteral("(3): find\r\n")));

    Editor()->SetSelStart(0);
    h->lbFindInFiles->setCurrentRow(1);
    Q_EMIT h->lbFindInFiles->itemClicked(h->lbFindInFiles->item(1));
    EXPECT_EQ(Editor()->CaretY(), 3);

    h->Settings.SearchText = QStringLiteral("absent");
    h->RunFindInFiles(false, QString());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Текст \"absent\" не найден!"));
}

// A file whose name is not UTF-8 is found and listed as Windows-1251 text,
// which names no file: clicking its hit says so instead of doing nothing.
TEST_F(SearchWindowTest, AHitInAFileNamedInWindows1251SaysItCannotBeOpened)
{
    Start();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray name = QFile::encodeName(dir.path()) + "/\xF4\xE0\xE9\xEB.txt"; // "файл.txt"
    {
        FILE* out = std::fopen(name.constData(), "wb");
        ASSERT_NE(out, nullptr);
        std::fputs("one\nfind me\n", out);
        std::fclose(out);
    }
    TToolHooks* h = Hooks();
    h->EndPauseMs = 0;
    h->Settings.SearchText = QStringLiteral("find");
    main_->Search.gsMaskSearch = QStringLiteral("*.*");
    MessageRecorder boxes;
    h->RunFindInFiles(true, dir.path());
    ASSERT_EQ(h->lbFindInFiles->count(), 1);
    const int windows = main_->DocWindows().size();
    Q_EMIT h->lbFindInFiles->itemClicked(h->lbFindInFiles->item(0));
    EXPECT_EQ(main_->DocWindows().size(), windows);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_TRUE(main_->statusBar()->currentMessage().startsWith(QStringLiteral("Не удается открыть файл: ")))
        << main_->statusBar()->currentMessage().toStdString();
    EXPECT_TRUE(main_->statusBar()->currentMessage().endsWith(QString::fromUtf8("файл.txt")));
}

// A close request while find in files runs (its window disabled, its own
// event loop turning) is refused; the program ends normally afterwards.
TEST_F(SearchWindowTest, QuittingWhileFindInFilesRunsIsRefused)
{
    Start();
    main_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
    Editor()->SetText(QStringLiteral("find me"));
    Editor()->SetModified(false);
    TToolHooks* h = Hooks();
    h->EndPauseMs = 0;
    h->Settings.SearchText = QStringLiteral("find");
    bool closedInside = true, busyInside = false;
    QTimer::singleShot(0, [&] {
        busyInside = h->Busy();
        closedInside = main_->close();
    });
    main_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
    Editor()->setFocus();
    MessageRecorder boxes;
    h->RunFindInFiles(false, QString());
    // The window was disabled while it ran; the next key goes to the document.
    EXPECT_EQ(main_->focusWidget(), Editor());
    EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == Editor(); }, 2000));
    EXPECT_TRUE(busyInside);
    EXPECT_FALSE(closedInside);
    EXPECT_TRUE(main_->isVisible());
    EXPECT_TRUE(main_->isEnabled());
    EXPECT_EQ(h->lbFindInFiles->count(), 1);
    EXPECT_FALSE(h->Busy());
    EXPECT_TRUE(main_->close());
}

// Gutter clicks: an empty place sets a bookmark with a line mark, a click on
// the line mark opens the marks menu for that line, a click on the bookmark
// removes both; with word wrap on the gutter does nothing.
TEST_F(SearchWindowTest, GutterClicksSetOpenTheMarksMenuAndRemove)
{
    Start();
    main_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
    TSynEdit* e = Editor();
    e->SetText(QStringLiteral("0\n1\n2\n3"));
    QWidget* view = e->viewport();
    const auto marginX = [e](int margin) {
        int x = 0;
        for (int m = 0; m < margin; ++m)
            x += e->marginWidth(m);
        return x + e->marginWidth(margin) / 2;
    };
    const auto lineY = [e](int line) { // 1-based
        const long pos = e->CharIndexToPos(e->IndexOfLineStart(line));
        const int y = int(e->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, pos));
        return y + int(e->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, line - 1)) / 2;
    };
    ASSERT_GT(e->marginWidth(kBookmarkMargin), 0);
    ASSERT_GT(e->marginWidth(kLineMarkMargin), 0);
    SetCurrentMarkKind(mkPointer);
    main_->Command(QStringLiteral("dxMarkArr"))->setChecked(true);

    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(marginX(kBookmarkMargin), lineY(3)));
    EXPECT_EQ(e->BookmarkOnLine(3), 0);
    EXPECT_EQ(LineMarkKindAt(e, 2), mkPointer);
    // Both are drawn, each in its own margin, the line mark in its kind's colour.
    const QImage shot = view->grab().toImage();
    const auto cellHas = [&](int margin, const QColor& colour) {
        const int x0 = marginX(margin) - e->marginWidth(margin) / 2, y0 = lineY(3) - 6;
        for (int y = y0; y < y0 + 12; ++y)
            for (int x = x0; x < x0 + e->marginWidth(margin); ++x)
                if (shot.pixelColor(x, y) == colour)
                    return true;
        return false;
    };
    EXPECT_TRUE(cellHas(kBookmarkMargin, QColor(0, 0, 128)));
    EXPECT_TRUE(cellHas(kLineMarkMargin, QColor(0x20, 0x60, 0xD0)));

    auto* menu = main_->findChild<QMenu*>(QStringLiteral("pmMarks"));
    ASSERT_NE(menu, nullptr);
    e->SetCaretXY(1, 1);
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(marginX(kLineMarkMargin), lineY(3)));
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 1000));
    EXPECT_EQ(e->CaretY(), 3); // the menu acts on the clicked line
    main_->Command(QStringLiteral("dxMarkBug"))->trigger();
    menu->close();
    EXPECT_EQ(LineMarkKindAt(e, 2), mkBug);
    EXPECT_EQ(e->BookmarkOnLine(3), 0);

    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(marginX(kBookmarkMargin), lineY(3)));
    EXPECT_EQ(e->BookmarkOnLine(3), -1);
    EXPECT_EQ(LineMarkKindAt(e, 2), 0);

    e->SetWordWrap(true);
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(marginX(kBookmarkMargin), lineY(2)));
    EXPECT_EQ(e->BookmarkOnLine(2), -1);
    e->SetWordWrap(false);
    SetCurrentMarkKind(mkPointer); // the kind outlives the window
}

TEST_F(SearchWindowTest, MarksCycleMoveAndStayOnePerLine)
{
    Start();
    TSynEdit* e = Editor();
    e->SetText(QStringLiteral("0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11"));
    QAction* setMark = main_->Command(QStringLiteral("dxSetMark"));
    e->SetCaretXY(1, 2);
    setMark->trigger();
    EXPECT_EQ(e->BookmarkOnLine(2), 0);
    EXPECT_EQ(LineMarkKindAt(e, 1), mkPointer);
    // Each further press cycles the kind and presses its button; 14 goes to 10.
    const char* buttons[] = {"dxMarkQues", "dxMarkWar", "dxMarkBug", "dxMarkErr", "dxMarkArr"};
    const int kinds[] = {mkQuestion, mkImportant, mkBug, mkError, mkPointer};
    for (int i = 0; i < 5; ++i) {
        setMark->trigger();
        EXPECT_EQ(LineMarkKindAt(e, 1), kinds[i]) << i;
        EXPECT_TRUE(main_->Command(QString::fromLatin1(buttons[i]))->isChecked()) << i;
    }
    // With all ten set, a new one moves bookmark 9 and its line mark.
    e->SetCaretXY(1, 3);
    main_->Command(QStringLiteral("dxMarkBug"))->trigger(); // a new mark of that kind
    EXPECT_EQ(LineMarkKindAt(e, 2), mkBug);
    main_->Command(QStringLiteral("dxMarkArr"))->setChecked(true);
    SetCurrentMarkKind(mkPointer);
    for (int line = 4; line <= 11; ++line) {
        e->SetCaretXY(1, line);
        setMark->trigger();
    }
    EXPECT_EQ(e->BookmarkLine(9), 11);
    e->SetCaretXY(1, 12);
    setMark->trigger();
    EXPECT_EQ(e->BookmarkLine(9), 12);
    EXPECT_EQ(LineMarkKindAt(e, 10), 0);
    EXPECT_EQ(LineMarkKindAt(e, 11), mkPointer);

    // Joining two marked lines leaves one line mark on the joined line.
    e->Select(e->IndexOfLineStart(3) - 1, 1);
    e->SetSelText(QString());
    const unsigned m = unsigned(e->SendScintilla(QsciScintillaBase::SCI_MARKERGET, 1));
    EXPECT_EQ(__builtin_popcount(m & kLineMarkMask), 1);

    // "Удалить все метки" answered Cancel keeps them; OK clears them.
    MessageRecorder boxes(MsgAnswer::Cancel);
    main_->Command(QStringLiteral("dxDelMarks"))->trigger();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Удалить все закладки?"));
    EXPECT_EQ(e->BookmarkLine(0), 2);
    boxes.QueueAnswers({MsgAnswer::Ok});
    main_->Command(QStringLiteral("dxDelMarks"))->trigger();
    EXPECT_EQ(e->BookmarkLine(0), 0);
    EXPECT_EQ(LineMarkKindAt(e, 1), 0);
}

namespace {

// A search of a folder, and what it could not read.
QVector<TFileHit> SearchFolder(const QString& folder, const QString& text, TFindInFilesSkipped* skipped = nullptr,
                               const std::function<void(int, int)>& step = {}, bool regExp = false)
{
    TFindInFilesRequest r;
    r.SearchText = text;
    r.RegExp = regExp;
    r.MatchCase = true;
    r.InFolder = true;
    r.Folder = folder;
    r.Mask = QStringLiteral("*.*");
    return TFindInFilesWorker::RunNow(
        r, nullptr, [&](int done, int total, const QVector<TFileHit>&) {
            if (step)
                step(done, total);
        },
        skipped);
}

// Runs `work` on a thread of its own; false when it has not ended in time
// (the thread is then left behind: a hang guard, not a speed assertion).
bool EndsWithin(int seconds, const std::function<void()>& work)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread([work, done] {
        work();
        *done = true;
    }).detach();
    for (int i = 0; i < seconds * 20 && !*done; ++i)
        QThread::msleep(50);
    return *done;
}

} // namespace

// Pseudo file systems are never entered: /proc itself, /proc reached by a
// link, /sys and /dev; a FIFO that takes a listed file's place is skipped
// without blocking and counted as unreadable.
TEST(SearchTools, FindInFilesNeverBlocksOnSpecialFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    Write(root + QStringLiteral("/a.txt"), "needle\n");
    Write(root + QStringLiteral("/b.txt"), "needle too\n");
    ASSERT_EQ(::symlink("/proc", QFile::encodeName(root + QStringLiteral("/proc-link")).constData()), 0);
    ASSERT_EQ(::symlink("/dev", QFile::encodeName(root + QStringLiteral("/dev-link")).constData()), 0);

    QVector<TFileHit> hits;
    TFindInFilesSkipped skipped;
    ASSERT_TRUE(EndsWithin(60, [&] {
        hits = SearchFolder(root, QStringLiteral("needle"), &skipped, [&](int done, int) {
            if (done != 0)
                return;
            // Between the listing and the reading, b.txt becomes a FIFO
            // with no writer: opening it must not wait for one.
            QFile::remove(root + QStringLiteral("/b.txt"));
            ::mkfifo(QFile::encodeName(root + QStringLiteral("/b.txt")).constData(), 0600);
        });
    }));
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits[0].Path, root + QStringLiteral("/a.txt"));
    EXPECT_EQ(skipped.Files, 1);

    for (const char* pseudo : {"/proc", "/sys", "/dev", "/proc/self"}) {
        QStringList files{QStringLiteral("not listed")};
        ASSERT_TRUE(EndsWithin(60, [&] { files = ListSearchFiles(QString::fromLatin1(pseudo), QStringLiteral("*.*"), true); }))
            << pseudo;
        EXPECT_TRUE(files.isEmpty()) << pseudo;
        EXPECT_TRUE(IsOnPseudoFileSystem(QString::fromLatin1(pseudo))) << pseudo;
    }
    EXPECT_FALSE(IsOnPseudoFileSystem(root));
    // /proc/kmsg is a regular file whose read blocks: read without blocking.
    if (QFileInfo::exists(QStringLiteral("/proc/kmsg"))) {
        QByteArray bytes;
        ASSERT_TRUE(EndsWithin(60, [&] { ReadRegularFile(QStringLiteral("/proc/kmsg"), bytes); }));
    }
}

// A folder search reads files apart from the text search of an open
// document (in their bytes, on several threads): its items must be exactly
// those of the text search of each file as opening it decodes it, whatever
// the line breaks, code page, byte order marks, letter case and pattern.
TEST(SearchTools, FolderSearchGivesTheItemsOfTheDecodedText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    const QByteArray minified = QByteArray("var x=1;") + QByteArray("if(Div(a)){div.b()};").repeated(500) + "\n";
    const std::vector<std::pair<const char*, QByteArray>> files{
        {"crlf.html", "<div>\r\n<p>DIV</p>\r\n\r\n  div div\r\n"},
        {"cr.html", "div\rx\r\rdiv\r"},
        {"mixed.txt", "a div\r\nb\nc div\rdiv\n\rd dIv"},
        {"bom.txt", "\xEF\xBB\xBF" "div первое\n\xEF\xBB\xBF" "div после метки\nпоследняя div"},
        {"bom-broken.txt", "\xEF\xBB\xBF" "div \xE2\x84\ndiv \xFF\n"},
        {"cp1251.php", "\xF1\xEB\xEE\xE2\xEE" "div div\xF1 div\r\n\xC4\xE8\xE2 div"},
        {"utf8.js", "ſtruct alone\nStruct struct\n\xE2\x84\xAAilo alone\nkilo\nслово/div/"},
        {"min.js", minified},
        {"nul.bin", QByteArray("a\0div\0\nstruct\0", 15)},
        {"empty.txt", ""},
        {"edges.txt", "div"},
    };
    for (const auto& [name, bytes] : files)
        Write(root + u'/' + QString::fromLatin1(name), bytes);

    struct Case {
        const char* text;
        bool regExp, matchCase, wholeWords;
    };
    const Case cases[] = {
        {"div", false, true, false},      {"div", false, false, false},     {"div", false, false, true},
        {"struct", false, false, false},  {"kilo", false, false, true},     {"v ", false, true, false},
        {"div", true, false, false},      {"^d.v", true, false, false},     {"v$", true, true, false},
        {"\\bdiv\\b", true, false, false}, {"[a-zа-я]+\\s", true, false, false}, {"d(?=i)", true, false, false},
        {"i\\Kv", true, true, false},     {"\\w++", true, false, false},    {"слово", false, false, true},
        {"ДИВ", false, false, false},
    };
    const QStringList listed = ListSearchFiles(root, QStringLiteral("*.*"), true);
    ASSERT_EQ(listed.size(), qsizetype(files.size()));
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const TSearchPattern pattern(text, c.regExp, c.matchCase, c.wholeWords, true);
        QVector<TFileHit> expected;
        for (const QString& path : listed) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            expected += HitsOfText(path, DecodeFileText(f.readAll()), pattern, int(text.size()), FitHitLine);
        }
        TFindInFilesRequest r;
        r.SearchText = text;
        r.RegExp = c.regExp;
        r.MatchCase = c.matchCase;
        r.WholeWords = c.wholeWords;
        r.InFolder = true;
        r.Folder = root;
        r.Mask = QStringLiteral("*.*");
        const auto describe = [&root](const QVector<TFileHit>& hits) {
            QStringList out;
            for (const TFileHit& h : hits)
                out << QStringLiteral("%1:%2:%3:%4 %5 %6")
                           .arg(h.Path.mid(root.size()))
                           .arg(h.Line)
                           .arg(h.Column)
                           .arg(h.Length)
                           .arg(h.Value, h.Text.mid(root.size()));
            return out.join(u'\n').toStdString();
        };
        EXPECT_FALSE(expected.isEmpty()) << c.text;
        EXPECT_EQ(describe(TFindInFilesWorker::RunNow(r)), describe(expected)) << c.text;
    }
}

// A folder or file that cannot be read is counted and told once at the end.
TEST(SearchTools, FindInFilesCountsWhatItCouldNotRead)
{
    if (::geteuid() == 0) {
        // Root reads mode-000 files: the check runs again as an ordinary user.
        const QString self = QStringLiteral("SearchTools.FindInFilesCountsWhatItCouldNotRead");
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QStringLiteral("setpriv"),
                    {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                     QStringLiteral("--"), QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=") + self});
        if (!child.waitForStarted())
            GTEST_SKIP() << "no setpriv to run the check as an ordinary user";
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString out = QString::fromLocal8Bit(child.readAll());
        if (child.exitCode() == 126 || child.exitCode() == 127)
            GTEST_SKIP() << "an ordinary user cannot run this test binary: " << out.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
        return;
    }
    QTemporaryDir dir;
    const QString root = dir.path();
    QDir(root).mkpath(QStringLiteral("closed"));
    Write(root + QStringLiteral("/closed/x.txt"), "needle\n");
    Write(root + QStringLiteral("/locked.txt"), "needle\n");
    ::chmod(QFile::encodeName(root + QStringLiteral("/locked.txt")).constData(), 0);
    ::chmod(QFile::encodeName(root + QStringLiteral("/closed")).constData(), 0);
    TFindInFilesSkipped skipped;
    EXPECT_TRUE(SearchFolder(root, QStringLiteral("needle"), &skipped).isEmpty());
    EXPECT_EQ(skipped.Files, 1);
    EXPECT_EQ(skipped.Folders, 1);
    ::chmod(QFile::encodeName(root + QStringLiteral("/closed")).constData(), 0700);
}

// grep is the judge of which lines hold a hit, over a real tree of headers
// and over the minified script of the system's jQuery.
TEST(SearchTools, FindInFilesAgreesWithGrep)
{
    struct Case {
        QString folder, text;
        bool regExp = false;
    };
    std::vector<Case> cases{{QStringLiteral("/usr/include/linux"), QStringLiteral("struct")},
                            {QStringLiteral("/usr/include/linux"), QStringLiteral("__u32 ")},
                            {QStringLiteral("/usr/include/linux"), QStringLiteral("^#define [A-Z]+_H$"), true},
                            {QStringLiteral("/usr/include/linux"), QStringLiteral("__u(8|16)\\b"), true}};
    if (QFileInfo::exists(QStringLiteral("/usr/share/javascript/jquery/jquery.min.js")))
        cases.push_back({QStringLiteral("/usr/share/javascript/jquery"), QStringLiteral("isFunction")});
    for (const Case& c : cases) {
        if (!QFileInfo(c.folder).isDir())
            continue;
        QProcess grep;
        grep.start(QStringLiteral("grep"), {c.regExp ? QStringLiteral("-rnP") : QStringLiteral("-rnF"),
                                            QStringLiteral("--"), c.text, c.folder});
        ASSERT_TRUE(grep.waitForFinished(120000));
        QSet<QString> expected;
        for (const QByteArray& line : grep.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> f = line.split(':');
            if (f.size() >= 2)
                expected << QString::fromLocal8Bit(f[0] + ':' + f[1]);
        }
        QVector<TFileHit> hits;
        ASSERT_TRUE(EndsWithin(120, [&] { hits = SearchFolder(c.folder, c.text, nullptr, {}, c.regExp); }))
            << c.folder.toStdString();
        QSet<QString> found;
        for (const TFileHit& h : hits)
            found << h.Path + QLatin1Char(':') + QString::number(h.Line);
        EXPECT_FALSE(expected.isEmpty()) << c.folder.toStdString();
        EXPECT_EQ(found, expected) << c.folder.toStdString() << " " << c.text.toStdString();
    }
}

// A Windows-1251 document and a replacement it cannot hold: one message,
// naming the character, before anything is replaced or asked.
TEST_F(SearchWindowTest, ReplacementACodePageCannotHoldIsRefusedOnce)
{
    Start();
    TSynEdit* e = Editor();
    QByteArray bytes;
    for (int i = 0; i < 8000; ++i)
        bytes += "\xE6\xF3\xEA a\r\n"; // "жук a" in Windows-1251
    e->LoadFromBytes(bytes);
    ASSERT_EQ(e->Encoding(), TTextEncoding::Cp1251);
    const QString before = e->Text();
    int asked = 0;
    SetConfirmReplaceHook([&](const QString&) {
        ++asked;
        return TReplaceAction::ReplaceAll;
    });
    MessageRecorder boxes;
    for (const QString& with : {QStringLiteral("中"), QStringLiteral("x→y"), QStringLiteral("≤")}) {
        WhenShown<TfmSearch>([with](TfmSearch* d) {
            d->peSearchText->setEditText(QStringLiteral("a"));
            d->peReplaceText->setEditText(with);
            d->btSearch->click();
        });
        main_->Command(QStringLiteral("dxReplace"))->trigger();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    SetConfirmReplaceHook({});
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(e->Text(), before);
    ASSERT_EQ(boxes.shown().size(), 3u);
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("\"中\""))) << boxes.shown()[0].text.toStdString();
    EXPECT_TRUE(boxes.shown()[1].text.contains(QStringLiteral("\"→\"")));
    EXPECT_TRUE(boxes.shown()[2].text.contains(QStringLiteral("\"≤\"")));

    // A replacement the code page holds goes through, all of it in one step.
    SetConfirmReplaceHook([](const QString&) { return TReplaceAction::ReplaceAll; });
    WhenShown<TfmSearch>([](TfmSearch* d) {
        d->peSearchText->setEditText(QStringLiteral("a"));
        d->peReplaceText->setEditText(QStringLiteral("«ё»"));
        d->btSearch->click();
    });
    main_->Command(QStringLiteral("dxReplace"))->trigger();
    SetConfirmReplaceHook({});
    QString expected = before;
    expected.replace(QStringLiteral(" a"), QStringLiteral(" «ё»"));
    EXPECT_EQ(e->Text(), expected);
    EXPECT_EQ(boxes.shown().size(), 3u);
    e->undo();
    EXPECT_EQ(e->Text(), before);
}

// Replace-all of many hits with other lengths: the document ends as a direct
// computation says, in one undo step; a stop from the progress window keeps
// what was done and undoes in one step as well.
TEST_F(SearchWindowTest, ReplaceAllOfManyHitsIsOnePassOneStepAndStoppable)
{
    Start();
    TSynEdit* e = Editor();
    QString text;
    for (int i = 0; i < 30000; ++i)
        text += QStringLiteral("int foo%1 = foo(x);\n").arg(i % 97);
    TSearchSettings& s = Hooks()->Settings;
    s.SearchText = QStringLiteral("foo");
    SetConfirmReplaceHook([](const QString&) { return TReplaceAction::ReplaceAll; });
    MessageRecorder boxes;
    for (const QString& with : {QString(), QStringLiteral("f"), QStringLiteral("a_longer_name")}) {
        e->SetText(text);
        s.ReplaceText = with;
        s.ContinueSearch = false;
        EXPECT_EQ(RunSearch(e, s, true, false, main_.get()), 60000);
        QString expected = text;
        expected.replace(QStringLiteral("foo"), with);
        EXPECT_EQ(e->Text(), expected) << with.toStdString();
        e->undo();
        EXPECT_EQ(e->Text(), text);
    }

    // Stopped from its progress window at the first look, and past the
    // first chunk (where the rest is searched in the editor's bytes).
    for (const int afterHits : {-1, 10000}) {
        SCOPED_TRACE(afterHits);
        SetReplaceProgressDelay(0);
        TReplaceStopper stopper(main_.get(), afterHits);
        e->SetText(text);
        s.ReplaceText = QStringLiteral("bar");
        s.ContinueSearch = false;
        const int reached = RunSearch(e, s, true, false, main_.get());
        stopper.Stop();
        SetReplaceProgressDelay(300);
        ASSERT_TRUE(stopper.Stopped());
        if (afterHits < 0)
            EXPECT_LT(reached, 60000);
        EXPECT_GT(reached, afterHits);
        // Stopped, the run leaves the document as it was.
        EXPECT_EQ(e->Text(), text);
    }
    SetConfirmReplaceHook({});
    EXPECT_TRUE(boxes.shown().empty());
}

namespace {

// The window that takes keys when the platform names none active (the
// offscreen one, after a dialog closed).
QWidget* g_keyWindow = nullptr;

// Keys as the window system hands them over: to the focus of the active
// window, through the shortcuts.
void PressKey(Qt::Key key, Qt::KeyboardModifiers mods = {}, int times = 1)
{
    for (int i = 0; i < times; ++i) {
        QWindow* target = QGuiApplication::focusWindow();
        if (!target && QApplication::activeWindow())
            target = QApplication::activeWindow()->windowHandle();
        if (!target && g_keyWindow)
            target = g_keyWindow->windowHandle();
        ASSERT_NE(target, nullptr) << "no window has the keyboard";
        QTest::keyClick(target, key, mods);
        QApplication::processEvents();
    }
}

void TypeText(const char* text)
{
    for (const char* c = text; *c; ++c) {
        QWindow* target = QGuiApplication::focusWindow();
        ASSERT_NE(target, nullptr) << "no window has the keyboard";
        QTest::keyClick(target, *c);
        QApplication::processEvents();
    }
}

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// F3 in "В&ыделенный текст" never leaves the block the user chose, however
// its hits are typed over: a column block (chosen with Shift and the
// arrows in the column mode, which keeps the mode) and a stream selection,
// with real keys, judged by the saved bytes.
TEST_F(SearchWindowTest, FindInSelectionFollowsTheEditsMadeInsideIt)
{
    struct Case {
        const char* name;
        QByteArray text;
        bool column;
        const char* typed;
        int findNext; // F3 presses after each typing; the last one finds nothing
        QByteArray saved;
    };
    const Case cases[] = {
        {"column block", "aaa XX bbb XX\naaa XX bbb XX\naaa XX bbb XX\naaa XX bbb XX\n", true, "Y", 3,
         "aaa Y bbb XX\naaa Y bbb XX\naaa Y bbb XX\naaa XX bbb XX\n"},
        {"stream", "XX\nXX XX\nXX XX\nXX\n", false, "ZZZZ", 0, "XX\nZZZZ XX\nXX XX\nXX\n"},
    };
    Start();
    ASSERT_TRUE(ShowActive());
    g_keyWindow = main_.get();
    const auto forget = qScopeGuard([] { g_keyWindow = nullptr; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = WriteFile(QString::fromLatin1(c.name) + QStringLiteral(".txt"), c.text);
        TSynEdit* e = OpenWithKeyboard(file);
    ASSERT_NE(e, nullptr);
        ASSERT_NE(e, nullptr);
        PressKey(Qt::Key_Home, Qt::ControlModifier);
        if (c.column) {
            // A block over column 5 of lines 1 to 3.
            PressKey(Qt::Key_Right, {}, 4);
            main_->FindCommand(QStringLiteral("dxSelColumn"))->trigger();
            PressKey(Qt::Key_Right, Qt::ShiftModifier, 2);
            PressKey(Qt::Key_Down, Qt::ShiftModifier, 2);
            EXPECT_EQ(e->SelectionMode(), TSelectionMode::Column);
            EXPECT_EQ(main_->StatusPanelText(6), QStringLiteral("Выделение столбцов"));
            ASSERT_EQ(e->SelRanges().size(), 3u);
            EXPECT_EQ(e->SelText(), QStringLiteral("XX\nXX\nXX"));
        } else {
            // Lines 2 and 3.
            PressKey(Qt::Key_Down);
            PressKey(Qt::Key_Down, Qt::ShiftModifier, 2);
        }
        MessageRecorder boxes;
        WhenShown<TfmSearch>([](TfmSearch* d) {
            d->peSearchText->setEditText(QStringLiteral("XX"));
            d->cbSelectedOnly->setChecked(true);
            d->cbFromCursor->setChecked(false);
            QTest::keyClick(d->windowHandle(), Qt::Key_Return);
        });
        PressKey(Qt::Key_F, Qt::ControlModifier);
        EXPECT_EQ(e->SelText(), QStringLiteral("XX"));
        // The offscreen platform gives the activation back late once the
        // dialog is gone (a window system does at once).
        main_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
        if (c.column) {
            for (int i = 0; i < c.findNext; ++i) {
                TypeText(c.typed);
                PressKey(Qt::Key_F3);
            }
        } else {
            TypeText(c.typed);
            for (int i = 0; i < 3; ++i) {
                PressKey(Qt::Key_F3);
                EXPECT_EQ(e->SelText(), QStringLiteral("XX")) << i;
                EXPECT_LE(e->LineOfIndex(e->SelStart()), 3) << i;
            }
            PressKey(Qt::Key_F3);
        }
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Текст \"XX\" не найден!"));
        PressKey(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(ReadBytes(file), c.saved);
        main_->FindCommand(QStringLiteral("dxSelNormal"))->trigger();
    }
}

// A search in the selection covers the whole selection: «С позиции курсора»
// left ticked by earlier replaces and the caret at the selection's end (as
// Shift+End leaves it) still find its first hit, forward and backward; a
// new selection after an earlier search in another one is the new scope.
TEST_F(SearchWindowTest, FindInASelectionSearchesTheWholeSelection)
{
    Start();
    ASSERT_TRUE(ShowActive());
    g_keyWindow = main_.get();
    const auto forget = qScopeGuard([] { g_keyWindow = nullptr; });
    const QString file = WriteFile(QStringLiteral("sel.txt"), "one XX two XX\nthree XX four XX\nfive\n");
    TSynEdit* e = OpenWithKeyboard(file);
    ASSERT_NE(e, nullptr);
    auto findInSelection = [&](bool backward) {
        WhenShown<TfmSearch>([backward](TfmSearch* d) {
            d->peSearchText->setEditText(QStringLiteral("XX"));
            d->cbSelectedOnly->setChecked(true);
            d->cbFromCursor->setChecked(true);
            (backward ? d->rbBackward : d->rbForward)->setChecked(true);
            QTest::keyClick(d->windowHandle(), Qt::Key_Return);
        });
        PressKey(Qt::Key_F, Qt::ControlModifier);
        main_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
    };
    MessageRecorder boxes;
    // Line 1 selected with Shift+End: the caret at its end.
    PressKey(Qt::Key_Home, Qt::ControlModifier);
    PressKey(Qt::Key_End, Qt::ShiftModifier);
    ASSERT_EQ(e->SelText(), QStringLiteral("one XX two XX"));
    findInSelection(false);
    EXPECT_EQ(e->SelStart(), 4);
    EXPECT_EQ(e->SelText(), QStringLiteral("XX"));
    // F3 goes on from the hit, inside the selection, and then says so.
    PressKey(Qt::Key_F3);
    EXPECT_EQ(e->SelStart(), 11);
    PressKey(Qt::Key_F3);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Текст \"XX\" не найден!"));
    // Line 2 selected from its end back to its start: the caret at its
    // start; backward the last hit of the line comes first.
    PressKey(Qt::Key_Down);
    PressKey(Qt::Key_End);
    PressKey(Qt::Key_Home, Qt::ShiftModifier);
    ASSERT_EQ(e->SelText(), QStringLiteral("three XX four XX"));
    findInSelection(true);
    EXPECT_EQ(e->SelText(), QStringLiteral("XX"));
    EXPECT_EQ(e->SelStart(), 14 + 14);
    // And forward with the same caret: the first hit of line 2, not one of
    // line 1's kept scope.
    PressKey(Qt::Key_End);
    PressKey(Qt::Key_Home, Qt::ShiftModifier);
    findInSelection(false);
    EXPECT_EQ(e->SelStart(), 14 + 6);
    EXPECT_EQ(boxes.shown().size(), 1u);
    ForgetChanges();
}

// "Да для всех" answered backward replaces the hits the walk of questions
// would: each the last one that ends where the one after it starts. Small
// cases of overlapping and empty hits, and a page of many windows, plain
// and with groups.
TEST_F(SearchWindowTest, BackwardReplaceAllTakesTheHitsTheQuestionsWould)
{
    Start();
    TSynEdit* e = Editor();
    TSearchSettings& s = Hooks()->Settings;
    QString page;
    for (int i = 0; i < 6000; ++i)
        page += QStringLiteral("if (a%1 === b || c == d) { x = y; }\n").arg(i % 13);
    const struct Case {
        const char* name;
        QString text;
        const char* search;
        const char* with;
        bool regExp;
        const char* expected; // nullptr: as the questions give it
    } cases[] = {
        {"overlapping", QStringLiteral("aaa\nxx aaaa\nstart\n"), "aa", "X", false, "aX\nxx XX\nstart\n"},
        {"overlapping, expression", QStringLiteral("aaa\nxx aaaa\nstart\n"), "a(a)", "<$1>", true, "a<a>\nxx <a><a>\nstart\n"},
        {"empty hits", QStringLiteral("abc\nxx\n"), "x*", "-", true, nullptr},
        {"page of equals", page, "==", "EQ", false, nullptr},
        {"page of equals, groups", page, "=(=)", "E$1", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s = TSearchSettings{};
        s.SearchText = QString::fromUtf8(c.search);
        s.ReplaceText = QString::fromUtf8(c.with);
        s.RegExpSearch = c.regExp;
        s.MatchCase = true;
        QString answered[2];
        for (const bool all : {false, true}) {
            e->SetText(c.text);
            e->SetSelStart(e->TextLength()); // Ctrl+End
            SetConfirmReplaceHook([all](const QString&) { return all ? TReplaceAction::ReplaceAll : TReplaceAction::Replace; });
            MessageRecorder boxes;
            RunSearch(e, s, true, true, main_.get());
            SetConfirmReplaceHook({});
            EXPECT_TRUE(boxes.shown().empty());
            answered[all] = e->Text();
        }
        EXPECT_EQ(answered[1].toStdString(), answered[0].toStdString());
        if (c.expected)
            EXPECT_EQ(answered[1], QString::fromUtf8(c.expected));
        EXPECT_NE(answered[1], c.text);
    }
    // The page backward: "===" becomes "=E=", as the questions make it.
    EXPECT_TRUE(e->Text().startsWith(QStringLiteral("if (a0 =E= b || c E= d)"))) << e->Text().left(40).toStdString();
    e->SetModified(false);
}

// Keys typed while a replace-all runs (into the main window before the
// progress window shows, and into the progress window in its first moment,
// where Enter or a space is no stop) change nothing under the run and land
// in the document, in order, once it ends.
TEST_F(SearchWindowTest, KeysTypedDuringAReplaceAllWaitForItsEnd)
{
    Start();
    ASSERT_TRUE(ShowActive());
    TSynEdit* e = Editor();
    QString text;
    for (int i = 0; i < 300000; ++i)
        text += QStringLiteral("int foo%1 = foo(x);\n").arg(i % 97);
    QString replaced = text;
    replaced.replace(QStringLiteral("foo"), QStringLiteral("bar"));
    TSearchSettings& s = Hooks()->Settings;
    SetConfirmReplaceHook([](const QString&) { return TReplaceAction::ReplaceAll; });
    MessageRecorder boxes;
    const struct {
        const char* name;
        int progressDelayMs;
        QString typed; // what lands in the document
    } cases[] = {{"into the main window", 600000, QStringLiteral("a b")},
                 {"into the progress window", 0, QStringLiteral("\n ")}};
    // The page as it was and "foo" to "bar", case exactly, over the whole text.
    const auto fresh = [&] {
        e->SetText(text);
        e->setFocus();
        s = TSearchSettings();
        s.SearchText = QStringLiteral("foo");
        s.ReplaceText = QStringLiteral("bar");
        s.MatchCase = true;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        SetReplaceProgressDelay(c.progressDelayMs);
        bool typed = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (typed)
                return;
            if (c.progressDelayMs > 0) {
                typed = true;
                QTest::keyClick(main_->windowHandle(), Qt::Key_A);
                QTest::keyClick(main_->windowHandle(), Qt::Key_Space);
                QTest::keyClick(main_->windowHandle(), Qt::Key_B);
                return;
            }
            auto* p = main_->findChild<QProgressDialog*>(QStringLiteral("fmReplaceProgress"));
            if (!p || !p->isVisible())
                return;
            typed = true;
            QWidget* at = p->focusWidget() ? p->focusWidget() : p;
            QTest::keyClick(at, Qt::Key_Return);
            QTest::keyClick(at, Qt::Key_Space);
        });
        poll.start(0);
        const int hits = RunSearch(e, s, true, false, main_.get());
        poll.stop();
        EXPECT_TRUE(typed);
        EXPECT_EQ(hits, 600000);
        // They go once the main window is active again.
        EXPECT_TRUE(QTest::qWaitFor([&] { return e->Text().size() == replaced.size() + c.typed.size(); }, 5000));
        QString now = e->Text();
        const int at = now.indexOf(c.typed);
        ASSERT_GE(at, 0);
        EXPECT_EQ(now.remove(at, c.typed.size()), replaced);
    }
    // Typed while the first question waits, then «Отмена»: the hit shown
    // stays whole and the keys land beside it.
    fresh();
    SetConfirmReplaceHook([this](const QString&) {
        QTest::keyClick(main_->windowHandle(), Qt::Key_X);
        QTest::keyClick(main_->windowHandle(), Qt::Key_Return);
        return TReplaceAction::Cancel;
    });
    RunSearch(e, s, true, false, main_.get());
    EXPECT_TRUE(QTest::qWaitFor([&] { return e->Text().size() == text.size() + 2; }, 5000));
    EXPECT_EQ(e->Text(), QStringLiteral("int foox\n") + text.mid(7));

    // Stopped from the progress window (and so undone): the keys land where
    // the caret was before the run.
    e->SetText(text);
    e->setFocus();
    e->SetSelStart(e->IndexOfLineStart(5));
    s.ContinueSearch = false;
    SetConfirmReplaceHook([](const QString&) { return TReplaceAction::ReplaceAll; });
    SetReplaceProgressDelay(0);
    bool typed = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* p = main_->findChild<QProgressDialog*>(QStringLiteral("fmReplaceProgress"));
        if (!p || !p->isVisible())
            return;
        if (!typed) {
            typed = true;
            QTest::keyClick(p->focusWidget() ? p->focusWidget() : p, Qt::Key_Q);
            return;
        }
        p->cancel();
    });
    poll.start(0);
    RunSearch(e, s, true, false, main_.get());
    poll.stop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return e->Text().size() == text.size() + 1; }, 5000));
    EXPECT_TRUE(typed);
    EXPECT_EQ(e->Text(), text.left(e->IndexOfLineStart(5)) + u'q' + text.mid(e->IndexOfLineStart(5)));

    // Typed into the progress window at once, then Escape there once it
    // could be read: the run stops (undone) and the keys land where the
    // caret was.
    qint64 clock = 0;
    const MessageClock realClock = SetMessageClock([&clock] { return clock; });
    e->SetText(text);
    e->setFocus();
    e->SetSelStart(e->IndexOfLineStart(5));
    typed = false;
    bool escaped = false;
    QTimer later;
    QObject::connect(&later, &QTimer::timeout, [&] {
        auto* p = main_->findChild<QProgressDialog*>(QStringLiteral("fmReplaceProgress"));
        if (!p || !p->isVisible() || escaped)
            return;
        QWidget* at = p->focusWidget() ? p->focusWidget() : p;
        if (!typed) {
            typed = true;
            QTest::keyClick(at, Qt::Key_Z);
            clock += 1500;
            return;
        }
        escaped = true;
        QTest::keyClick(at, Qt::Key_Escape);
    });
    later.start(0);
    RunSearch(e, s, true, false, main_.get());
    later.stop();
    SetMessageClock(realClock);
    EXPECT_TRUE(escaped);
    EXPECT_TRUE(QTest::qWaitFor([&] { return e->Text().size() == text.size() + 1; }, 5000));
    EXPECT_EQ(e->Text(), text.left(e->IndexOfLineStart(5)) + u'z' + text.mid(e->IndexOfLineStart(5)));

    // The progress window closed by the window manager at once goes on
    // showing the run, which ends whole; closed once it could be read, it
    // stops the run (undone).
    for (const bool read : {false, true}) {
        SCOPED_TRACE(read ? "closed once it could be read" : "closed at once");
        clock = 0;
        SetMessageClock([&clock] { return clock; });
        e->SetText(text);
        e->setFocus();
        bool closed = false;
        QTimer close;
        QObject::connect(&close, &QTimer::timeout, [&] {
            auto* p = main_->findChild<QProgressDialog*>(QStringLiteral("fmReplaceProgress"));
            if (!p || !p->isVisible() || closed || !p->windowHandle())
                return;
            closed = true;
            if (read)
                clock += 1500;
            p->windowHandle()->close(); // as the window manager's close request comes
        });
        close.start(0);
        const int hits = RunSearch(e, s, true, false, main_.get());
        close.stop();
        SetMessageClock(realClock);
        EXPECT_TRUE(closed);
        EXPECT_EQ(e->Text(), read ? text : replaced);
        if (!read)
            EXPECT_EQ(hits, 600000);
    }

    SetReplaceProgressDelay(300);
    SetConfirmReplaceHook({});
    EXPECT_TRUE(boxes.shown().empty());
}

// A replace-all stopped from its progress window is undone whole, and no
// redo (its key, the menu's command) brings back the part done before the
// stop; the user's own redo steps before it still come back.
TEST_F(SearchWindowTest, RedoAfterAStoppedReplaceAllBringsBackNoHalfRun)
{
    Start();
    ASSERT_TRUE(ShowActive());
    g_keyWindow = main_.get();
    const auto forget = qScopeGuard([] { g_keyWindow = nullptr; });
    QByteArray text;
    for (int i = 0; i < 30000; ++i)
        text += "int foo" + QByteArray::number(i % 97) + " = foo(x);\n";
    const QString file = WriteFile(QStringLiteral("stopped.txt"), text);
    TSynEdit* e = OpenWithKeyboard(file);
    PressKey(Qt::Key_Home, Qt::ControlModifier);
    TypeText("A");
    const QString typed = e->Text();

    SetReplaceProgressDelay(0);
    SetConfirmReplaceHook([](const QString&) { return TReplaceAction::ReplaceAll; });
    TReplaceStopper stopper(main_.get());
    WhenShown<TfmSearch>([](TfmSearch* d) {
        d->peSearchText->setEditText(QStringLiteral("foo"));
        d->peReplaceText->setEditText(QStringLiteral("bar"));
        d->cbSelectedOnly->setChecked(false);
        d->cbFromCursor->setChecked(false);
        QTest::keyClick(d->windowHandle(), Qt::Key_Return);
    });
    PressKey(Qt::Key_R, Qt::ControlModifier);
    stopper.Stop();
    SetReplaceProgressDelay(300);
    SetConfirmReplaceHook({});
    ASSERT_TRUE(stopper.Stopped());
    ASSERT_EQ(e->Text(), typed);
    main_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
    e->setFocus();

    PressKey(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(e->Text(), typed);
    main_->Command(QStringLiteral("dxRedo"))->trigger();
    EXPECT_EQ(e->Text(), typed);
    // The typing before the run undoes and redoes as ever; the run stays out.
    PressKey(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e->Text(), QString::fromUtf8(text));
    PressKey(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(e->Text(), typed);
    PressKey(Qt::Key_Z, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(e->Text(), typed);
    PressKey(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ReadBytes(file), "A" + text);
    // A new edit drops the barred step with the rest: redo works again.
    TypeText("B");
    PressKey(Qt::Key_Z, Qt::ControlModifier);
    PressKey(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(e->Text().startsWith(QStringLiteral("ABint foo0")));
}

// Replace-all puts its hits in as a few replacements, one undo step: the
// bookmarks and line marks of lines it spans stay on their lines (moved
// with the line breaks it adds or takes), and so do the marks' lit
// backgrounds, through its undo and redo too.
TEST_F(SearchWindowTest, ReplaceAllKeepsBookmarksOnTheirLines)
{
    Start();
    TSynEdit* e = Editor();
    QString text;
    // Enough lines that added line breaks go in as several replacements.
    for (int i = 0; i < 20000; ++i)
        text += QStringLiteral("row %1 foo end\n").arg(i);
    e->SetText(text);
    e->SetBookmark(1, 501, 1);   // line "row 500"
    e->SetBookmark(2, 16001, 3); // line "row 16000"
    // Each marked as the menu does it: a line mark, and its background; two
    // in one replacement pile up on its first line before they go back.
    for (const int line : {501, 601, 16001}) {
        e->SetCaretXY(1, line);
        main_->Command(QStringLiteral("dxSetMark"))->trigger();
    }
    const auto linesWith = [e](unsigned mask) {
        QList<int> lines;
        for (int l = NextMarkedLine(e, 0, mask); l >= 0; l = NextMarkedLine(e, l + 1, mask))
            lines << l + 1;
        return lines;
    };
    const auto lit = [&] { return linesWith(kMarkBackgroundMask); };
    const auto marks = [&] { return linesWith(kLineMarkMask); };
    ASSERT_EQ(lit(), QList<int>({501, 601, 16001}));
    TSearchSettings& s = Hooks()->Settings;
    s.SearchText = QStringLiteral(" foo");
    SetConfirmReplaceHook([](const QString&) { return TReplaceAction::ReplaceAll; });
    MessageRecorder boxes;
    const struct {
        const char* with;
        int line1, line2; // where the two rows are after the run
    } runs[] = {{"", 501, 16001}, {"\\n", 1001, 32001}};
    for (const auto& r : runs) {
        SCOPED_TRACE(r.with);
        s.ReplaceText = QString::fromLatin1(r.with);
        s.RegExpSearch = true;
        s.ContinueSearch = false;
        e->SetSelStart(0);
        EXPECT_EQ(RunSearch(e, s, true, false, main_.get()), 20000);
        EXPECT_EQ(e->BookmarkLine(1), r.line1);
        EXPECT_EQ(e->BookmarkLine(2), r.line2);
        EXPECT_TRUE(e->LineText(r.line1).startsWith(QStringLiteral("row 500"))) << e->LineText(r.line1).toStdString();
        EXPECT_TRUE(e->LineText(r.line2).startsWith(QStringLiteral("row 16000")));
        const int line601 = r.line1 == 501 ? 601 : 1201;
        EXPECT_EQ(lit(), QList<int>({r.line1, line601, r.line2}));
        EXPECT_EQ(marks(), QList<int>({r.line1, line601, r.line2}));
        e->undo();
        EXPECT_EQ(e->Text(), text);
        EXPECT_EQ(e->BookmarkLine(1), 501);
        EXPECT_EQ(e->BookmarkLine(2), 16001);
        EXPECT_EQ(lit(), QList<int>({501, 601, 16001}));
        EXPECT_EQ(marks(), QList<int>({501, 601, 16001}));
        e->redo();
        EXPECT_EQ(e->BookmarkLine(1), r.line1);
        EXPECT_EQ(e->BookmarkLine(2), r.line2);
        EXPECT_EQ(lit(), QList<int>({r.line1, line601, r.line2}));
        EXPECT_EQ(marks(), QList<int>({r.line1, line601, r.line2}));
        e->undo();
    }
    SetConfirmReplaceHook({});
    EXPECT_TRUE(boxes.shown().empty());
}

// The progress window of a search shows the line the search has reached,
// not the end of the chunk it read: over a 12 KB text of slow lines it
// starts near nothing and climbs, for find and for replace.
TEST_F(SearchWindowTest, SearchProgressFollowsTheLineReached)
{
    Start();
    TSynEdit* e = Editor();
    QString text;
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("%1 aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n").arg(i, 3);
    ASSERT_LT(text.size(), 16 * 1024);
    SetReplaceProgressDelay(0);
    MessageRecorder boxes;
    for (const bool replace : {false, true}) {
        e->SetText(text);
        e->SetSelStart(0);
        const QString name = replace ? QStringLiteral("fmReplaceProgress") : QStringLiteral("fmSearchProgress");
        std::vector<int> values;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QProgressDialog* p : main_->findChildren<QProgressDialog*>(name))
                if (p->isVisible())
                    values.push_back(p->value());
        });
        poll.start(0);
        TSearchSettings& s = Hooks()->Settings;
        s = TSearchSettings();
        // Never matches: the search goes through every line.
        s.SearchText = QStringLiteral("a+b");
        s.ReplaceText = QStringLiteral("x");
        s.RegExpSearch = true;
        RunSearch(e, s, replace, false, main_.get());
        poll.stop();
        ASSERT_GT(values.size(), 10u) << replace;
        EXPECT_LT(values.front(), 100) << replace;
        EXPECT_GT(values.back(), 800) << replace;
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << replace;
        EXPECT_EQ(e->Text(), text);
    }
    SetReplaceProgressDelay(300);
}

// F3 and Ctrl+F3 with a pattern that can match empty text move on.
TEST_F(SearchWindowTest, FindNextStepsPastEmptyMatches)
{
    Start();
    TSynEdit* e = Editor();
    e->SetText(QStringLiteral("aqqb\nq c"));
    e->SetSelStart(0);
    TSearchSettings& s = Hooks()->Settings;
    s.SearchText = QStringLiteral("q*");
    s.RegExpSearch = true;
    s.ContinueSearch = true;
    MessageRecorder boxes;
    QList<int> starts;
    for (int i = 0; i < 3; ++i) {
        main_->Command(QStringLiteral("dxFindNext"))->trigger();
        starts << e->SelStart();
    }
    EXPECT_EQ(starts, (QList<int>{1, 4, 5}));
    main_->Command(QStringLiteral("dxFindPrior"))->trigger();
    EXPECT_LT(e->SelStart(), 5);
    EXPECT_TRUE(boxes.shown().empty());
}

// The smaller commands: the find dialog goes back to the first tab's height;
// the block shifts run; "&Метки" runs from the search menu by Enter; an
// editor selection dropped on the clipboard history is copied; a crashed
// run's clipboard files go at start.
TEST_F(SearchWindowTest, SmallerCommandsOfSearchAndClipboard)
{
    Start();
    {
        TfmSearch dlg(main_.get());
        dlg.tcSearchChange(0);
        const int first = dlg.height();
        dlg.SelectFilesTab();
        EXPECT_GT(dlg.height(), first);
        dlg.tcSearch->setCurrentIndex(0);
        EXPECT_EQ(dlg.height(), first);
    }

    TSynEdit* e = Editor();
    e->SetText(QStringLiteral("a\nb"));
    e->Select(0, 3);
    QAction* indent = main_->Command(QStringLiteral("dxIndent"));
    QAction* unindent = main_->Command(QStringLiteral("dxUnIndent"));
    EXPECT_TRUE(indent->isEnabled());
    indent->trigger();
    EXPECT_EQ(e->Text(), QStringLiteral("  a\n  b"));
    e->Select(0, e->TextLength());
    unindent->trigger();
    EXPECT_EQ(e->Text(), QStringLiteral("a\nb"));

    main_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
    auto* search = main_->findChild<QMenu*>(QStringLiteral("dxSearch"));
    ASSERT_NE(search, nullptr);
    e->SetCaretXY(1, 2);
    search->popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitFor([search] { return search->isVisible(); }, 2000));
    search->setActiveAction(main_->Command(QStringLiteral("dxSetMark")));
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_FALSE(search->isVisible());
    EXPECT_EQ(e->BookmarkOnLine(2), 0);

    auto* clips = main_->findChild<TClipboardHistory*>(QStringLiteral("lbClipboards"));
    ASSERT_NE(clips, nullptr);
    e->Select(0, 1);
    QMimeData data;
    data.setText(e->SelText());
    EXPECT_FALSE(clips->TakeDrop(&data, main_.get()));
    EXPECT_TRUE(clips->TakeDrop(&data, e));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("a"));
    EXPECT_EQ(e->Text(), QStringLiteral("a\nb")); // a copy: the editor keeps it

    const QString store = ClipStoreDir();
    ASSERT_FALSE(store.isEmpty());
    main_->ActiveDocWindow()->seEditor->SetModified(false);
    main_->close();
    main_.reset();
    QDir().mkpath(store);
    const QString left = store + QStringLiteral("/20200101_000000.cbd");
    Write(left, "crashed run");
    Start();
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(left));
}

// Bookmark commands and the special lines on a long document: the marks
// land where they should with only the marked lines visited.
TEST_F(SearchWindowTest, MarksOnALongDocument)
{
    Start();
    TSynEdit* e = Editor();
    QString text;
    for (int i = 0; i < 300000; ++i)
        text += QStringLiteral("line\n");
    e->SetText(text);
    QAction* setMark = main_->Command(QStringLiteral("dxSetMark"));
    QElapsedTimer clock;
    clock.start();
    for (int line : {250000, 10, 299999}) {
        e->SetCaretXY(1, line);
        setMark->trigger();
    }
    EXPECT_EQ(e->BookmarkLine(0), 250000);
    EXPECT_EQ(e->BookmarkLine(2), 299999);
    EXPECT_EQ(LineMarkKindAt(e, 9), mkPointer);
    // Removing a bookmark by its command takes its line mark along.
    e->SetCaretXY(1, 250000);
    main_->Command(QStringLiteral("dxSetMarker0"))->trigger();
    EXPECT_EQ(e->BookmarkLine(0), 0);
    EXPECT_EQ(LineMarkKindAt(e, 249999), 0);
    EXPECT_EQ(NextMarkedLine(e, 0, kLineMarkMask), 9);
    EXPECT_EQ(NextMarkedLine(e, 10, kLineMarkMask), 299998);
    EXPECT_LT(clock.elapsed(), 60000) << "a hang guard";
}

// Replace-all in a column block and in a stream selection, in UTF-8 and
// in Windows-1251, with a replacement of other length and one that adds
// line breaks: only the scope changes, and one undo gives the text back.
TEST_F(SearchWindowTest, ReplaceAllInAColumnBlockOrAStreamInEitherCodePage)
{
    Start();
    ASSERT_TRUE(ShowActive());
    g_keyWindow = main_.get();
    const auto forget = qScopeGuard([] { g_keyWindow = nullptr; });
    const QString text = QStringLiteral("жук XX жук XX\nжук XX жук XX\nжук XX жук XX\nжук XX жук XX\n");
    const struct {
        const char* name;
        bool column;
        const char* with;
        bool regExp;
        QString expected;
    } cases[] = {
        {"column, longer", true, "ёYё", false,
         QStringLiteral("жук ёYё жук XX\nжук ёYё жук XX\nжук ёYё жук XX\nжук XX жук XX\n")},
        {"column, line break", true, "\\n", true,
         QStringLiteral("жук \n жук XX\nжук \n жук XX\nжук \n жук XX\nжук XX жук XX\n")},
        {"stream, shorter", false, "ё", false, QStringLiteral("жук XX жук XX\nжук ё жук ё\nжук ё жук ё\nжук XX жук XX\n")},
    };
    SetConfirmReplaceHook([](const QString&) { return TReplaceAction::ReplaceAll; });
    MessageRecorder boxes;
    for (const TTextEncoding coding : {TTextEncoding::Utf8, TTextEncoding::Cp1251})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (coding == TTextEncoding::Utf8 ? ", UTF-8" : ", Windows-1251"));
            TSynEdit* e = Editor();
            e->SetEncoding(coding);
            e->SetText(text);
            main_->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
            e->setFocus();
            PressKey(Qt::Key_Home, Qt::ControlModifier);
            if (c.column) {
                PressKey(Qt::Key_Right, {}, 4);
                main_->FindCommand(QStringLiteral("dxSelColumn"))->trigger();
                PressKey(Qt::Key_Right, Qt::ShiftModifier, 2);
                PressKey(Qt::Key_Down, Qt::ShiftModifier, 2);
                ASSERT_EQ(e->SelRanges().size(), 3u);
            } else {
                PressKey(Qt::Key_Down);
                PressKey(Qt::Key_Down, Qt::ShiftModifier, 2);
            }
            TSearchSettings& s = Hooks()->Settings;
            s = TSearchSettings();
            s.SearchText = QStringLiteral("XX");
            s.ReplaceText = QString::fromUtf8(c.with);
            s.RegExpSearch = c.regExp;
            s.InSelection = true;
            s.MatchCase = true;
            EXPECT_EQ(RunSearch(e, s, true, false, main_.get()), int(c.column ? 3 : 4));
            EXPECT_EQ(e->Text(), c.expected);
            e->undo();
            EXPECT_EQ(e->Text(), text);
            main_->FindCommand(QStringLiteral("dxSelNormal"))->trigger();
        }
    SetConfirmReplaceHook({});
    EXPECT_TRUE(boxes.shown().empty());
}
