// The explorer panel over a tree widget, with the main window's services
// replaced by recorders.
#include <gtest/gtest.h>

#include "QtPrint.h"

#include <QTreeWidget>
#include <functional>

#include "assist/CodeExplorerPanel.h"
#include "assist/CodeExplorerThread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMenu>
#include <QTest>

#include "reference/RefTreePanel.h"
#include "tests/support/TestEnv.h"

using namespace zkl;

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }

TCodeExplRec Rec(const char* cat, const char* name, int line, const char* extra,
                 const char* file = "/w/doc.php")
{
    TCodeExplRec r;
    r.Category = S(cat);
    r.Name = S(name);
    r.Line = line;
    r.Column = 2;
    r.Extra = S(extra);
    r.FileName = S(file);
    return r;
}

struct Recorder {
    QString activeKey = QStringLiteral("/w/doc.php");
    bool skip = false;
    QStringList calls;
    TCodeExplorerHost Host()
    {
        TCodeExplorerHost h;
        h.ActiveDocKey = [this] { return activeKey; };
        h.ActiveDocUnnamed = [] { return false; };
        h.PushPositionHistory = [this](const QString& p, int l, int c) {
            calls << QStringLiteral("push %1 %2 %3").arg(p).arg(l).arg(c);
        };
        h.JumpToPosition = [this](int l, const QString& p, int c, int, bool) {
            calls << QStringLiteral("jump %1 %2 %3").arg(p).arg(l).arg(c);
        };
        h.OpenDocument = [this](const QString& p) { calls << QStringLiteral("open ") + p; };
        h.CollapseCats = [] { return false; };
        h.FailPaths = [] { return true; };
        h.TakeSkipRefresh = [this] {
            const bool was = skip;
            skip = false;
            return was;
        };
        return h;
    }
};
} // namespace

TEST(ExplorerPanel, FillShowsTheTreeAndTheSkipFlagNeverSticks)
{
    QTreeWidget w;
    Recorder rec;
    TCodeExplorerPanel panel(&w, rec.Host());
    panel.FillExplorerTree({Rec("Функции", "f()", 3, "function f()")}, S("/w/doc.php"));
    ASSERT_EQ(w.topLevelItemCount(), 1);
    EXPECT_EQ(w.topLevelItem(0)->text(0), S("Функции"));
    EXPECT_EQ(w.topLevelItem(0)->text(1), S("1"));
    EXPECT_EQ(w.topLevelItem(0)->child(0)->child(0)->text(0), S("Строка 3"));

    // Raised flag, same document: this refill is skipped, the flag lowered.
    rec.skip = true;
    panel.FillExplorerTree({Rec("Функции", "g()", 4, "function g()")}, S("/w/doc.php"));
    EXPECT_EQ(w.topLevelItem(0)->child(0)->text(0), S("f()"));
    EXPECT_FALSE(rec.skip);
    panel.FillExplorerTree({Rec("Функции", "g()", 4, "function g()")}, S("/w/doc.php"));
    EXPECT_EQ(w.topLevelItem(0)->child(0)->text(0), S("g()"));

    // Raised flag but another document: refilled, flag lowered.
    rec.skip = true;
    panel.FillExplorerTree({Rec("Переменные", "$a", 1, "0", "/w/other.php")}, S("/w/other.php"));
    EXPECT_EQ(w.topLevelItem(0)->text(0), S("Переменные"));
    EXPECT_FALSE(rec.skip);
}

TEST(ExplorerPanel, GoToOccurrenceAndOpenFile)
{
    QTreeWidget w;
    Recorder rec;
    TCodeExplorerPanel panel(&w, rec.Host());
    TCodeExplRec missing = Rec("Файлы", "\"gone.php\"", 5, "");
    panel.FillExplorerTree({Rec("Функции", "f()", 3, "function f()", "/w/lib.php"),
                            Rec("Файлы", "\"lib.php\"", 1, "/w/lib.php"), missing},
                           S("/w/doc.php"));
    // Groups: "Файлы" then "Функции".
    QTreeWidgetItem* fn = w.topLevelItem(1)->child(0);
    w.setCurrentItem(fn->child(0));
    panel.tlCodeExplorerDblClick();
    EXPECT_EQ(rec.calls, (QStringList{S("push /w/lib.php 3 2"), S("jump /w/lib.php 3 2")}));
    // Included file's entry drawn apart from the document's own.
    EXPECT_EQ(panel.RowColor(TCodeExplorerPanel::NodeOf(fn)), QColor(0xAB, 0xAB, 0xAB));

    rec.calls.clear();
    w.setCurrentItem(w.topLevelItem(1));
    panel.tlCodeExplorerDblClick(); // a group node goes nowhere
    EXPECT_TRUE(rec.calls.isEmpty());

    w.setCurrentItem(w.topLevelItem(0)->child(1)); // "lib.php"
    panel.dxOpenFileClick();
    EXPECT_EQ(rec.calls, (QStringList{S("push /w/lib.php 1 1"), S("open /w/lib.php")}));

    rec.calls.clear();
    QTreeWidgetItem* gone = w.topLevelItem(0)->child(0);
    EXPECT_EQ(panel.RowColor(TCodeExplorerPanel::NodeOf(gone)), QColor(Qt::red));
    w.setCurrentItem(gone);
    test::MessageRecorder boxes;
    panel.dxOpenFileClick();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, S("Файл не найден!"));
    EXPECT_TRUE(rec.calls.isEmpty());
}

TEST(ExplorerPanel, AddressesOpenOnlyForWebAndMailSchemes)
{
    struct Case {
        const char* caption;
        const char* url;
    };
    const Case cases[] = {
        {"\"http://x.ru/a.html\"", "http://x.ru/a.html"},
        {"\"https://x.ru\"", "https://x.ru"},
        {"\"www.x.com\"", "http://www.x.com"},
        {"\"mailto:me@x.ru\"", "mailto:me@x.ru"},
        {"\"ftp://files.x.ru/a.zip\"", "ftp://files.x.ru/a.zip"},
        {"\"file:///etc/passwd\"", ""},
        {"\"telnet://x.ru\"", ""},
        {"\"news:comp.lang\"", ""},
        {"\"\"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExplorerAddressUrl(S(c.caption)).toString(), S(c.url)) << c.caption;

    QTreeWidget w;
    Recorder rec;
    TCodeExplorerPanel panel(&w, rec.Host());
    QList<QUrl> opened;
    SetUrlOpener([&](const QUrl& u) {
        opened << u;
        return true;
    });
    panel.FillExplorerTree({Rec("Адреса", "\"file:///etc/passwd\"", 1, ""),
                            Rec("Адреса", "\"www.x.com\"", 2, "")},
                           S("/w/doc.php"));
    w.setCurrentItem(w.topLevelItem(0)->child(0));
    panel.dxGoToAddrClick();
    w.setCurrentItem(w.topLevelItem(0)->child(1));
    panel.dxGoToAddrClick();
    SetUrlOpener({});
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toString(), S("http://www.x.com"));
}

TEST(ExplorerPanel, AWorkerPassRefillsThePanelAndTheQueries)
{
    QTreeWidget w;
    Recorder rec;
    QMenu menu;
    QList<QAction*> explorerItems;
    TCodeExplorerThread thread;
    TCodeExplorerPanel* panel = ConnectCodeExplorer(&thread, &w, rec.Host(), &menu, &explorerItems);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(explorerItems.size(), 3);
    thread.SetSnapshotProvider(
        [] { return TExplorerSnapshot{S("function draw($x) {}\n"), S("/w/doc.php")}; });
    thread.RequestRefresh();
    QDeadlineTimer deadline(10000);
    while (w.topLevelItemCount() == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(w.topLevelItemCount(), 2); // "Переменные" and "Функции"
    EXPECT_EQ(UserFunctionDeclaration(S("draw()")), S("function draw($x)"));
    QStringList names;
    QueryCodeExplorer(5, &names, nullptr, QString(), nullptr);
    EXPECT_EQ(names, QStringList{S("draw")});
}

// The pop-up menu: the explorer's three items by the selected node, the
// menu remembered for this tree; the declaration under the mouse.
TEST(ExplorerPanel, PopupItemsFollowTheSelectedNode)
{
    QTreeWidget w;
    w.resize(300, 400);
    w.show();
    Recorder rec;
    QStringList declarations;
    TCodeExplorerHost host = rec.Host();
    host.ShowDeclaration = [&](const QString& t) { declarations << t; };
    QMenu menu;
    QList<QAction*> explorerItems;
    TCodeExplorerPanel* panel = ConnectCodeExplorer(nullptr, &w, host, &menu, &explorerItems);
    panel->FillExplorerTree({Rec("Файлы", "\"lib.php\"", 1, "/w/lib.php"),
                             Rec("Файлы", "\"gone.php\"", 2, ""),
                             Rec("Адреса", "\"mailto:me@x.ru\"", 3, ""),
                             Rec("Адреса", "\"telnet://host\"", 5, ""),
                             Rec("Адреса", "\"file:///etc/passwd\"", 6, ""),
                             Rec("Функции", "f()", 4, "function f(<b>x</b>)")},
                            S("/w/doc.php"));
    // Groups in order: "Адреса", "Файлы", "Функции".
    QTreeWidgetItem* file = w.topLevelItem(0)->child(0);
    QTreeWidgetItem* mail = w.topLevelItem(0)->child(1);
    QTreeWidgetItem* telnet = w.topLevelItem(0)->child(2);
    ASSERT_EQ(file->text(0), S("\"file:///etc/passwd\""));
    ASSERT_EQ(telnet->text(0), S("\"telnet://host\""));
    QTreeWidgetItem* gone = w.topLevelItem(1)->child(0);
    QTreeWidgetItem* lib = w.topLevelItem(1)->child(1);
    QTreeWidgetItem* fn = w.topLevelItem(2)->child(0);
    ASSERT_EQ(lib->text(0), S("\"lib.php\""));
    struct Case {
        std::vector<QTreeWidgetItem*> selected;
        bool openFile, goToAddr;
    };
    const Case cases[] = {
        {{lib}, true, false},  {{gone}, false, false}, {{mail}, false, true},
        {{fn}, false, false},  {{lib, mail}, false, false}, {{}, false, false},
        // Addresses the system is never asked to open are not offered.
        {{telnet}, false, false}, {{file}, false, false},
    };
    for (const Case& c : cases) {
        w.clearSelection();
        for (QTreeWidgetItem* i : c.selected)
            i->setSelected(true);
        SetPopupTree(nullptr);
        panel->tlCodeExplorerMouseDown(QPoint(5, 5));
        EXPECT_EQ(PopupTree(), &w);
        EXPECT_TRUE(panel->dxGoToEntered->isVisible());
        EXPECT_EQ(panel->dxOpenFile->isVisible(), c.openFile) << c.selected.size();
        EXPECT_EQ(panel->dxGoToAddr->isVisible(), c.goToAddr) << c.selected.size();
        menu.close();
    }

    // Only a function's declaration is shown, cleared over anything else.
    w.expandAll();
    declarations.clear();
    panel->tlCodeExplorerMouseMove(w.visualItemRect(fn).center());
    EXPECT_EQ(declarations, (QStringList{QString(), S("function f(<b>x</b>)")}));
    declarations.clear();
    panel->tlCodeExplorerMouseMove(w.visualItemRect(lib).center());
    EXPECT_EQ(declarations, QStringList{QString()});
}

// Ctrl+Enter inserts a name, never a group or an occurrence caption; Enter
// goes to the place.
TEST(ExplorerPanel, CtrlEnterInsertsNamesOnly)
{
    QTreeWidget w;
    Recorder rec;
    TCodeExplorerPanel panel(&w, rec.Host());
    panel.FillExplorerTree({Rec("Переменные", "$count", 4, "10")}, S("/w/doc.php"));
    QStringList inserted;
    SetTreeInsertHandler([&](const QString& t) { inserted << t; });
    QTreeWidgetItem* group = w.topLevelItem(0);
    QTreeWidgetItem* item = group->child(0);
    for (QTreeWidgetItem* i : {group, item->child(0), item}) {
        w.clearSelection();
        i->setSelected(true);
        QTest::keyClick(&w, Qt::Key_Return, Qt::ControlModifier);
    }
    EXPECT_EQ(inserted, QStringList{S("$count")});
    EXPECT_TRUE(rec.calls.isEmpty());
    QTest::keyClick(&w, Qt::Key_Return);
    EXPECT_EQ(rec.calls, (QStringList{S("push /w/doc.php 4 2"), S("jump /w/doc.php 4 2")}));
    SetTreeInsertHandler({});
}

// The user's expanded and collapsed groups survive a refill of the widget.
TEST(ExplorerPanel, ARefillKeepsExpandedGroupsInTheWidget)
{
    QTreeWidget w;
    Recorder rec; // CollapseCats off: new groups start expanded
    TCodeExplorerPanel panel(&w, rec.Host());
    const QList<TCodeExplRec> recs = {Rec("Функции", "f()", 3, "function f()"),
                                      Rec("Переменные", "$a", 1, "0"),
                                      Rec("Классы", "Car", 5, "10|20")};
    panel.FillExplorerTree(recs, S("/w/doc.php"));
    ASSERT_EQ(w.topLevelItemCount(), 3); // "Классы", "Переменные", "Функции"
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(w.topLevelItem(i)->isExpanded()) << i;
    w.topLevelItem(2)->setExpanded(false);                 // the user folds "Функции"
    w.topLevelItem(1)->child(0)->setExpanded(true);        // and opens "$a"
    panel.FillExplorerTree(recs, S("/w/doc.php"));
    EXPECT_TRUE(w.topLevelItem(0)->isExpanded());
    EXPECT_TRUE(w.topLevelItem(1)->isExpanded());
    EXPECT_FALSE(w.topLevelItem(2)->isExpanded());
    EXPECT_EQ(w.topLevelItem(2)->child(0)->text(0), S("f()"));
    EXPECT_EQ(w.topLevelItem(2)->text(1), S("1"));
    EXPECT_EQ(w.topLevelItem(2)->child(0)->child(0)->text(1), QString());
}

namespace {
// Every row of a tree widget as "depth caption count [+]" lines, + for an
// expanded row; with `shownOnly`, the rows under collapsed rows are left out.
QStringList Dump(QTreeWidget& w, bool shownOnly = false)
{
    QStringList out;
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* i, int depth) {
        out << QStringLiteral("%1 %2 %3%4")
                   .arg(depth)
                   .arg(i->text(0), i->text(1), i->isExpanded() ? QStringLiteral(" +") : QString());
        if (shownOnly && !i->isExpanded())
            return;
        for (int c = 0; c < i->childCount(); ++c)
            walk(i->child(c), depth + 1);
    };
    for (int i = 0; i < w.topLevelItemCount(); ++i)
        walk(w.topLevelItem(i), 0);
    return out;
}
QStringList DumpShown(QTreeWidget& w) { return Dump(w, true); }

// A shown tree widget, then a panel over it with the services recorded.
struct ShownPanel {
    QTreeWidget w;
    Recorder rec;
    TCodeExplorerPanel panel;
    ShownPanel() : panel((Show(w), &w), rec.Host()) {}
    static void Show(QTreeWidget& t)
    {
        t.resize(300, 400);
        t.show();
    }
};
} // namespace

// A pass built on the worker from the editor's UTF-8 bytes shows the same
// rows as a refill on the main thread, keeps what the user opened and
// folded (also by "Свернуть все"), and a view built before the user's last
// change is not allowed to undo it.
TEST(ExplorerPanel, AWorkerBuiltRefillMatchesAndKeepsTheUsersState)
{
    const char* text = "<?php\nclass Машина { function ехать($км) {} }\n$счёт = 1;\n$b = 2;\n"
                       "function f() {}\ninclude 'библиотека.php';\n?>\n<a href=\"https://x.ru/\">x</a>\n";
    QTreeWidget w;
    Recorder rec;
    TCodeExplorerThread thread;
    TCodeExplorerPanel* panel = ConnectCodeExplorer(&thread, &w, rec.Host());
    thread.SetSnapshotProvider([&] {
        TExplorerSnapshot snap;
        snap.Utf8 = QByteArray(text);
        snap.DocKey = S("/w/doc.php");
        snap.Build = panel->MakeBuilder();
        return snap;
    });
    const auto refresh = [&] {
        const int before = thread.PassesCompleted();
        thread.RequestRefresh();
        QDeadlineTimer deadline(10000);
        while (thread.PassesCompleted() == before && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return thread.PassesCompleted() > before;
    };
    ASSERT_TRUE(refresh());
    // The same rows as the main-thread refill of the same text.
    TCodeExplorerScan scan;
    scan.Run(S(text), S("/w/doc.php"));
    const QStringList worker = Dump(w);
    panel->FillExplorerTree(scan.Records(), S("/w/doc.php"));
    EXPECT_EQ(worker, Dump(w));
    ASSERT_GE(w.topLevelItemCount(), 3);

    // The user folds the first group.
    w.topLevelItem(0)->setExpanded(false);
    ASSERT_TRUE(refresh());
    EXPECT_FALSE(w.topLevelItem(0)->isExpanded());
    EXPECT_TRUE(w.topLevelItem(1)->isExpanded());

    // A view made before the user's change does not undo it.
    auto early = panel->MakeBuilder()(scan.Records(), S("/w/doc.php"), {});
    w.topLevelItem(0)->setExpanded(true);
    panel->SwapIn(early);
    EXPECT_TRUE(w.topLevelItem(0)->isExpanded());

    // "Свернуть все" reports no single row; a refill keeps everything folded.
    CollapseAllNodes(&w);
    ASSERT_TRUE(refresh());
    for (const QString& row : Dump(w))
        EXPECT_FALSE(row.endsWith(S(" +"))) << row.toStdString();
}

// A refill too big for one frame brings in only the rows that can be seen:
// the user sees the same rows and states as after a refill done at once,
// a folded node shows its rows as it opens, and "Развернуть все" opens
// every row.
TEST(ExplorerPanel, ABigWorkerRefillShowsTheSameRows)
{
    QList<TCodeExplRec> recs;
    for (int i = 0; i < 3000; ++i) {
        const QByteArray name = "$v" + QByteArray::number(i);
        recs << Rec("Переменные", name.constData(), i + 1, "0")
             << Rec("Переменные", name.constData(), i + 5000, "0");
    }
    recs << Rec("Классы", "Car", 7, "10|20");
    TCodeExplRec member = Rec("Функции", "go()", 8, "function go()");
    member.OwnerClass = S("Car");
    recs << member << Rec("Функции", "f()", 3, "function f()");
    ASSERT_GT(recs.size() * 3 / 2, ExplorerEagerRows);

    QTreeWidget w;
    Recorder rec; // CollapseCats off: new groups start expanded
    TCodeExplorerPanel panel(&w, rec.Host());
    const QString doc = S("/w/doc.php");
    panel.FillExplorerTree(recs, doc);
    ASSERT_EQ(w.topLevelItemCount(), 3); // "Классы", "Переменные", "Функции"
    QTreeWidgetItem* vars = w.topLevelItem(1);
    ASSERT_EQ(vars->text(0), S("Переменные"));
    vars->setExpanded(false); // the user folds the group
    w.topLevelItem(0)->setExpanded(false);
    w.topLevelItem(0)->child(0)->setExpanded(true); // a class open in a folded group
    panel.FillExplorerTree(recs, doc);
    const QStringList atOnce = Dump(w);
    const QStringList seen = DumpShown(w);
    ASSERT_TRUE(w.topLevelItem(0)->child(0)->isExpanded());
    ASSERT_FALSE(atOnce.isEmpty());

    panel.SwapIn(panel.MakeBuilder()(recs, doc, {}));
    EXPECT_TRUE(panel.RowsPending());
    EXPECT_EQ(DumpShown(w), seen);
    QCoreApplication::processEvents();
    panel.SwapIn(panel.MakeBuilder()(recs, doc, {}));
    EXPECT_EQ(DumpShown(w), seen);

    // Rows come as they open: a folded group, a variable in it, and the
    // open class of a folded group.
    vars = w.topLevelItem(1);
    vars->setExpanded(true);
    ASSERT_EQ(vars->childCount(), 3000);
    QTreeWidgetItem* open = vars->child(10);
    open->setExpanded(true);
    EXPECT_EQ(open->childCount(), 2);
    EXPECT_EQ(open->child(0)->text(0).left(7), S("Строка "));
    w.topLevelItem(0)->setExpanded(true);
    QTreeWidgetItem* car = w.topLevelItem(0)->child(0);
    ASSERT_NE(car, nullptr);
    EXPECT_TRUE(car->isExpanded());
    ASSERT_EQ(car->childCount(), 1);
    EXPECT_EQ(car->child(0)->text(0), S("go()"));

    // "*" on a folded group whose rows wait opens everything below it.
    w.topLevelItem(1)->setExpanded(false);
    panel.SwapIn(panel.MakeBuilder()(recs, doc, {}));
    ASSERT_TRUE(panel.RowsPending());
    vars = w.topLevelItem(1);
    ASSERT_EQ(vars->childCount(), 0);
    w.setCurrentItem(vars);
    QTest::keyClick(&w, Qt::Key_Asterisk);
    ASSERT_TRUE(vars->isExpanded());
    ASSERT_EQ(vars->childCount(), 3000);
    EXPECT_TRUE(vars->child(2999)->isExpanded());
    EXPECT_EQ(vars->child(2999)->childCount(), 2);

    // "Развернуть все" while rows wait: every row with children opens.
    panel.SwapIn(panel.MakeBuilder()(recs, doc, {}));
    ExpandAllNodes(&w);
    EXPECT_FALSE(panel.RowsPending());
    const QStringList all = Dump(w);
    EXPECT_EQ(all.size(), atOnce.size());
    int opened = 0;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* i) {
        if (i->childCount() > 0) {
            EXPECT_TRUE(i->isExpanded()) << i->text(0).toStdString();
            ++opened;
        }
        for (int c = 0; c < i->childCount(); ++c)
            walk(i->child(c));
    };
    for (int i = 0; i < w.topLevelItemCount(); ++i)
        walk(w.topLevelItem(i));
    EXPECT_GT(opened, 3000);
}

// A big refill keeps the occurrences of closed items as numbers: an item
// makes its "Строка N" nodes when the user opens it, and they are the rows,
// the order (as text: "Строка 12" before "Строка 2"), the other file's
// suffix and the targets of a refill made at once.
TEST(ExplorerPanel, ABigRefillMakesOccurrenceRowsOnlyForOpenedItems)
{
    QList<TCodeExplRec> recs;
    for (int i = 0; i < 4000; ++i) {
        const QByteArray name = "$w" + QByteArray::number(i);
        recs << Rec("Переменные", name.constData(), i + 2, "0")
             << Rec("Переменные", name.constData(), i + 12, "0", "/w/lib.php")
             << Rec("Переменные", name.constData(), i + 10, "0");
    }
    recs << Rec("Функции", "f()", 3, "function f()");
    ASSERT_GT(recs.size(), ExplorerEagerRows);
    const QString doc = S("/w/doc.php");
    ShownPanel shown;
    QTreeWidget& w = shown.w;
    Recorder& rec = shown.rec;
    TCodeExplorerPanel& panel = shown.panel;
    // What a refill made at once shows under the first two items.
    panel.FillExplorerTree(recs, doc);
    QTreeWidgetItem* vars = w.topLevelItem(0);
    ASSERT_EQ(vars->text(0), S("Переменные"));
    auto rows = [](QTreeWidgetItem* item) {
        QStringList out;
        for (int c = 0; c < item->childCount(); ++c)
            out << item->child(c)->text(0) + u' ' + item->child(c)->text(1);
        return out;
    };
    const QStringList first = rows(vars->child(0)), second = rows(vars->child(1));
    ASSERT_EQ(first, QStringList({S("Строка 10 "), S("Строка 12 - (lib.php) "), S("Строка 2 ")}));

    panel.SwapIn(panel.MakeBuilder()(recs, doc, {}));
    ASSERT_TRUE(panel.RowsPending());
    vars = w.topLevelItem(0);
    ASSERT_TRUE(vars->isExpanded());
    ASSERT_EQ(vars->childCount(), 4000);
    const TExplorerTree& tree = CodeExplorerTree();
    auto items = [&] {
        int compact = 0, made = 0;
        for (const auto& item : tree.Top(0)->Children) {
            compact += int(item->Occurrences.size());
            made += item->ChildCount();
        }
        return std::pair(compact, made);
    };
    EXPECT_EQ(items(), std::pair(3 * 4000, 0));
    // Closed items still show their expander and count.
    EXPECT_EQ(vars->child(1)->text(1), S("3"));
    EXPECT_EQ(vars->child(1)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);

    // The user opens the second item with the keyboard.
    w.setFocus();
    w.setCurrentItem(vars->child(1));
    QTest::keyClick(&w, Qt::Key_Right);
    ASSERT_TRUE(vars->child(1)->isExpanded());
    EXPECT_EQ(rows(vars->child(1)), second);
    EXPECT_EQ(items(), std::pair(3 * 4000 - 3, 3));
    // Its occurrence leads where the one of a refill made at once did.
    w.setCurrentItem(vars->child(1)->child(1));
    QTest::keyClick(&w, Qt::Key_Return);
    EXPECT_EQ(rec.calls.value(1), S("jump /w/lib.php 13 2"));

    // A refill of the same shape keeps the rows, and they open as before.
    vars->child(1)->setExpanded(false);
    panel.SwapIn(panel.MakeBuilder()(recs, doc, {}));
    vars = w.topLevelItem(0);
    vars->child(0)->setExpanded(true);
    EXPECT_EQ(rows(vars->child(0)), first);
}

TEST(ExplorerPanel, ARefillOfTheSameShapeShowsTheNewPassInTheSameRows)
{
    // A big pass, then the pass after a few lines were typed above every
    // entry: the same names, new lines.
    auto pass = [](int shift, bool extra) {
        QList<TCodeExplRec> recs;
        for (int i = 0; i < 5000; ++i) {
            const QByteArray name = "$v" + QByteArray::number(i);
            recs << Rec("Переменные", name.constData(), i + 1 + shift, "0")
                 << Rec("Переменные", name.constData(), i + 9000 + shift, "0");
        }
        recs << Rec("Функции", "f()", 3 + shift, "function f()");
        if (extra)
            recs << Rec("Функции", "g()", 4 + shift, "function g()");
        return recs;
    };
    const QString doc = S("/w/doc.php");
    ShownPanel shown;
    QTreeWidget& w = shown.w;
    Recorder& rec = shown.rec;
    TCodeExplorerPanel& panel = shown.panel;
    panel.SwapIn(panel.MakeBuilder()(pass(0, false), doc, {}));
    ASSERT_EQ(w.topLevelItemCount(), 2);
    QTreeWidgetItem* funcs = w.topLevelItem(1);
    ASSERT_EQ(funcs->text(0), S("Функции"));
    ASSERT_TRUE(funcs->isExpanded());
    QTreeWidgetItem* f = funcs->child(0);
    QCoreApplication::processEvents();

    panel.SwapIn(panel.MakeBuilder()(pass(7, false), doc, {}));
    ASSERT_EQ(w.topLevelItem(1), funcs); // the rows stayed
    ASSERT_EQ(funcs->child(0), f);
    const QStringList reused = DumpShown(w);
    // What a refill from scratch shows for the same pass (the panels share
    // the main window's tree, so the same panel refills).
    panel.FillExplorerTree(pass(7, false), doc);
    EXPECT_EQ(reused, DumpShown(w));
    panel.SwapIn(panel.MakeBuilder()(pass(7, false), doc, {}));
    funcs = w.topLevelItem(1);
    f = funcs->child(0);
    panel.SwapIn(panel.MakeBuilder()(pass(7, false), doc, {}));
    ASSERT_EQ(w.topLevelItem(1), funcs);
    ASSERT_EQ(funcs->child(0), f);
    EXPECT_EQ(DumpShown(w), reused);
    f->setExpanded(true);
    ASSERT_EQ(f->childCount(), 1);
    EXPECT_EQ(f->child(0)->text(0), S("Строка 10"));
    // The rows lead to the new places, and to rows that come later.
    w.setCurrentItem(f->child(0));
    f->child(0)->setSelected(true);
    QTest::keyClick(&w, Qt::Key_Return);
    EXPECT_EQ(rec.calls.value(1), S("jump /w/doc.php 10 2"));
    QTreeWidgetItem* vars = w.topLevelItem(0);
    ASSERT_TRUE(vars->isExpanded());
    ASSERT_EQ(vars->childCount(), 5000);
    vars->child(0)->setExpanded(true);
    ASSERT_EQ(vars->child(0)->childCount(), 2);
    EXPECT_EQ(vars->child(0)->child(0)->text(0), S("Строка 8"));

    // Another shape (a new function): the rows are replaced, as shown
    // from scratch.
    panel.SwapIn(panel.MakeBuilder()(pass(7, true), doc, {}));
    ASSERT_EQ(w.topLevelItem(1)->childCount(), 2);
    EXPECT_EQ(w.topLevelItem(1)->child(1)->text(0), S("g()"));
    EXPECT_EQ(w.topLevelItem(0)->childCount(), 5000);
}
