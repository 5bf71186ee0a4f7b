// The explorer panel over a tree widget, with the main window's services
// replaced by recorders.
#include <gtest/gtest.h>

#include "QtPrint.h"

#include <QTreeWidget>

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
                             Rec("Функции", "f()", 4, "function f(<b>x</b>)")},
                            S("/w/doc.php"));
    // Groups in order: "Адреса", "Файлы", "Функции".
    QTreeWidgetItem* mail = w.topLevelItem(0)->child(0);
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
