/*
 * Checks how options, search state, dock timings, address replacements, window placement and panel
 * states are loaded and saved, each test on a registry store of its own in a temporary directory.
 * The fixture turns ZKL_REGISTRY to that store and fills a TSettingsHost with pointers to its own
 * members, so a test sets a member, calls a load or save, and reads the same member back.
 * Callbacks in the host record what was applied and in which order. Some tests write raw registry
 * values first, to see what a load makes of them.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>

#include "core/Settings.h"
#include "platform/Registry.h"

using namespace zkl;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    // The variable has to be set before the first registry call of a test, as it decides which
    // file is the store.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        saved_ = qgetenv("ZKL_REGISTRY");
        qputenv("ZKL_REGISTRY", dir_.filePath(QStringLiteral("registry.db")).toLocal8Bit());
        // The host keeps pointers, not copies: a test may assign a whole new value to options_ or
        // search_ and the host sees it without being filled again.
        host_.AppOptions = &options_;
        host_.ReplaceAddrsList = &addrs_;
        host_.Search = &search_;
        host_.DockTimings = &timings_;
        // Only records the calls. A test that wants to look at the options during a call puts its
        // own callback here.
        host_.ApplyOption = [this](TAppliedOption w) { applied_.push_back(w); };
    }
    void TearDown() override
    {
        // Closed while the store's directory is still there: dir_ removes it in the fixture's
        // destructor, which runs after TearDown.
        TRegistry::CloseThreadConnection();
        qputenv("ZKL_REGISTRY", saved_);
    }
    static QString Key(const char* sub) { return ZklSubKey(QString::fromLatin1(sub)); }

    QTemporaryDir dir_;
    QByteArray saved_;
    TAppOptions options_;
    QList<TReplaceAddrsList> addrs_;
    TSearchState search_;
    TDockTimings timings_;
    std::vector<TAppliedOption> applied_;
    TSettingsHost host_;
};

} // namespace

TEST_F(SettingsTest, FirstStartKeepsDefaultsAndAppliesNothing)
{
    // Two odd values tell two behaviours apart: with no key the options are set back to their
    // defaults, so 99 goes, while the timings are left as they were, so 5 stays.
    options_.FontSize = 99;
    timings_.HideInterval = 5;
    LoadAppOptions(host_);
    EXPECT_EQ(options_, TAppOptions{});
    EXPECT_EQ(options_.FontName, QStringLiteral("Courier New"));
    EXPECT_EQ(options_.CodeDelay, 1000);
    EXPECT_EQ(options_.CurRow, clNone);
    EXPECT_EQ(options_.SelBG, clHighlight);
    EXPECT_TRUE(applied_.empty()); // the completion pop-up keeps its own 2000 ms
    EXPECT_EQ(timings_.HideInterval, 5);
    EXPECT_EQ(addrs_, DefaultReplaceAddrs());
    EXPECT_EQ(addrs_.size(), 3);
    EXPECT_FALSE(TRegistry().KeyExists(ZklKey())); // loading created nothing
}

TEST_F(SettingsTest, EverythingSavedLoadsBack)
{
    TAppOptions o;
    o.FontName = QStringLiteral("DejaVu Sans Mono");
    o.FontSize = 13;
    o.SmartHome = true;
    o.SelBG = TColor(0x00FF8000);
    o.CurRow = TColor(0x00EEFFFF);
    o.FoldBarColor = clWhite;
    o.Indent = 4;
    o.ExtraLines = 3;
    o.AutoSaveInt = 60000;
    o.ExplorerPath = QStringLiteral("/home/u/сайт");
    o.ExplorerFilter = QStringLiteral("*.php");
    o.Perl_API = false;
    o.VBSFuncs = false;
    options_ = o;
    search_.SearchTextHistory = {QStringLiteral("один"), QStringLiteral("two")};
    search_.gsMaskSearch = QStringLiteral("*.htm");
    search_.gbSearchInDir = true;
    timings_.ShowInterval = 250;
    addrs_ = {{QStringLiteral("/srv/www/"), QStringLiteral("http://localhost:8080/")}};
    SaveAppOptions(host_);

    // The stored form is checked apart from the round trip, since a change made alike in saving
    // and loading would pass the latter. A plain colour is written as a dollar sign and eight hex
    // digits, a system colour by its name, the history as one string joined by CR LF, and a switch
    // as an integer.
    TRegistry r;
    ASSERT_TRUE(r.OpenKeyReadOnly(Key("Application")));
    EXPECT_EQ(r.ReadString(QStringLiteral("SelBG")), QStringLiteral("$00FF8000"));
    EXPECT_EQ(r.ReadString(QStringLiteral("SelFG")), QStringLiteral("clHighlightText"));
    EXPECT_EQ(r.ReadString(QStringLiteral("FoldBarLines")), QStringLiteral("clDefault"));
    EXPECT_EQ(r.ReadString(QStringLiteral("SearchTextHistory")), QStringLiteral("один\r\ntwo"));
    EXPECT_EQ(r.GetDataType(QStringLiteral("Tabs2Spaces")), RegDataType::Integer);
    // 3 strings + 5 integers + 9 colours + 53 switches, 5 timings, 6 search values.
    EXPECT_EQ(r.GetValueNames().size(), 70 + 5 + 6);

    // Everything the host points to is emptied, so what is compared below can only have come from
    // the store.
    options_ = TAppOptions{};
    search_ = TSearchState{};
    timings_ = TDockTimings{};
    addrs_.clear();
    LoadAppOptions(host_);
    EXPECT_EQ(options_, o);
    EXPECT_EQ(search_.SearchTextHistory, (QStringList{"один", "two"}));
    EXPECT_EQ(search_.gsMaskSearch, QStringLiteral("*.htm"));
    EXPECT_TRUE(search_.gbSearchInDir);
    EXPECT_EQ(timings_.ShowInterval, 250);
    ASSERT_EQ(addrs_.size(), 1);
    EXPECT_EQ(addrs_[0].LocalPrefix, QStringLiteral("/srv/www/"));
}

TEST_F(SettingsTest, UnreadableValuesKeepTheirDefaults)
{
    // One value written to the key, and the test that the option it belongs to still holds its
    // default after loading.
    struct Case {
        const char* name;
        std::function<void(TRegistry&)> write;
        std::function<bool(const TAppOptions&)> holdsDefault;
    };
    const TAppOptions d;
    // The returned writers copy the two pointers. They point to string literals, so they stay
    // valid when the cases run later.
    auto str = [](const char* n, const char* v) {
        return [=](TRegistry& r) { r.WriteString(QLatin1String(n), QString::fromLatin1(v)); };
    };
    auto num = [](const char* n, int v) {
        return [=](TRegistry& r) { r.WriteInteger(QLatin1String(n), v); };
    };
    // Two kinds of bad value: the wrong type, as "14" stored as text for FontSize, which is not
    // converted and gives 10; and the right type out of range, as Indent -3, which gives 2. Zero
    // depends on the option: FontSize, Indent and CodeDelay refuse it, AutoSaveInt keeps it and
    // refuses only what is negative, so -5 gives 10000.
    const Case cases[] = {
        {"FontSize as text", str("FontSize", "14"), [&](auto& o) { return o.FontSize == 10; }},
        {"FontSize 0", num("FontSize", 0), [&](auto& o) { return o.FontSize == 10; }},
        {"Indent 0", num("Indent", 0), [&](auto& o) { return o.Indent == 2; }},
        {"Indent -3", num("Indent", -3), [&](auto& o) { return o.Indent == 2; }},
        {"ExtraLines -1", num("ExtraLines", -1), [&](auto& o) { return o.ExtraLines == 0; }},
        {"CodeDelay 0", num("CodeDelay", 0), [&](auto& o) { return o.CodeDelay == 1000; }},
        {"AutoSaveInt -5", num("AutoSaveInt", -5), [&](auto& o) { return o.AutoSaveInt == 10000; }},
        {"AutoSaveInt 0 (no autosave)", num("AutoSaveInt", 0), [&](auto& o) { return o.AutoSaveInt == 0; }},
        {"switch as text", str("SaveBKP", "1"), [&](auto& o) { return !o.SaveBKP; }},
        {"FontName as number", num("FontName", 5),
         [&](auto& o) { return o.FontName == QStringLiteral("Courier New"); }},
        {"colour banana", str("SelBG", "banana"), [&](auto& o) { return o.SelBG == clHighlight; }},
        {"system index past the table", str("SelFG", "$800000FF"),
         [&](auto& o) { return o.SelFG == clHighlightText; }},
        {"colour as integer", num("CurRow", 255), [&](auto& o) { return o.CurRow == clNone; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The key is rewritten for every case with a placeholder that is deleted again below, so
        // that a case does not lean on what the one before it wrote.
        TRegistry::RewriteStringKey(Key("Application"), {{"LoadLastWG", "x"}});
        TRegistry r;
        ASSERT_TRUE(r.OpenKey(Key("Application"), true));
        r.DeleteValue(QStringLiteral("LoadLastWG"));
        c.write(r);
        r.WriteBool(QStringLiteral("SmartHome"), true); // read after the bad one
        LoadAppOptions(host_);
        EXPECT_TRUE(c.holdsDefault(options_));
        EXPECT_TRUE(options_.SmartHome);
    }
}

TEST_F(SettingsTest, EffectsApplyOnlyWithTheKeyInOrder)
{
    // The key holds CodeDelay alone. That it exists is enough for all seven effects to be applied,
    // those without a stored value included; without the key none is.
    TRegistry r;
    ASSERT_TRUE(r.OpenKey(Key("Application"), true));
    r.WriteInteger(QStringLiteral("CodeDelay"), 400);
    int delaySeen = 0;
    host_.ApplyOption = [&](TAppliedOption w) {
        applied_.push_back(w);
        // Read inside the callback, not after the load: it shows that the options are already
        // filled when an effect is applied, so the effect sees 400 and not the default 1000.
        if (w == TAppliedOption::CodeDelay)
            delaySeen = options_.CodeDelay;
    };
    LoadAppOptions(host_);
    EXPECT_EQ(applied_,
              (std::vector<TAppliedOption>{TAppliedOption::FilesDetails, TAppliedOption::bHidden,
                                           TAppliedOption::DisRoll, TAppliedOption::FilesTabsTopPos,
                                           TAppliedOption::InfoPanelColor,
                                           TAppliedOption::CodeDelay, TAppliedOption::AutoSaveInt}));
    EXPECT_EQ(delaySeen, 400);
    EXPECT_EQ(options_.AutoSaveInt, 10000); // missing: its default, the rest as stored
}

TEST_F(SettingsTest, ReplaceAddrsList)
{
    // An existing key without values brings the defaults back.
    SaveReplaceAddrs({});
    // Saving an empty list still creates the key, which makes this a different case from a first
    // start without one.
    EXPECT_TRUE(TRegistry().KeyExists(Key("ReplaceAddrsList")));
    QList<TReplaceAddrsList> list;
    LoadReplaceAddrs(list);
    EXPECT_EQ(list, DefaultReplaceAddrs());

    // Two rows with one folder: the later is left, in the first one's place.
    SaveReplaceAddrs({{"/srv/a/", "http://a/"},
                      {"/srv/b/", "http://b/"},
                      {"/srv/a/", "http://a2/"},
                      {"/srv/A/", "http://upper/"}});
    // The list still holds the defaults loaded above, and loading replaces them instead of adding
    // to them. Folders are compared with regard to case, so /srv/A/ stays a row beside /srv/a/,
    // and four saved rows give three.
    LoadReplaceAddrs(list);
    EXPECT_EQ(list, (QList<TReplaceAddrsList>{{"/srv/a/", "http://a2/"},
                                              {"/srv/b/", "http://b/"},
                                              {"/srv/A/", "http://upper/"}}));
}

TEST_F(SettingsTest, MainFormPlacement)
{
    QWidget w;
    LoadMainFormPlacement(&w);
    EXPECT_TRUE(w.windowState() & Qt::WindowMaximized); // no key

    struct Case {
        int state;
        Qt::WindowStates expected;
    };
    // 1 is minimised and 2 maximised; a number with no meaning here, 7 or -1, is taken as
    // maximised, the same as no key at all.
    const Case cases[] = {{1, Qt::WindowMinimized}, {2, Qt::WindowMaximized},
                          {7, Qt::WindowMaximized}, {-1, Qt::WindowMaximized}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        TRegistry r;
        ASSERT_TRUE(r.OpenKey(Key("MainForm"), true));
        r.WriteInteger(QStringLiteral("State"), c.state);
        r.WriteInteger(QStringLiteral("Left"), 5);
        // Differs from the 200 the window is given below, so bounds applied by mistake would show
        // in its width.
        r.WriteInteger(QStringLiteral("Width"), 321);
        QWidget f;
        f.resize(200, 100);
        LoadMainFormPlacement(&f);
        EXPECT_EQ(f.windowState(), c.expected);
        EXPECT_EQ(f.width(), 200); // bounds only for a normal window
    }

    // A normal window comes back where it was, kept on the screen.
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget normal;
    // Counted from the available area, not from zero, so that a panel at the screen's edge does
    // not cause the window to be moved on loading.
    normal.move(avail.left() + 10, avail.top() + 20);
    normal.resize(300, 200);
    SaveMainFormPlacement(&normal);
    QWidget back;
    LoadMainFormPlacement(&back);
    EXPECT_EQ(back.windowState(), Qt::WindowNoState);
    EXPECT_EQ(back.pos(), normal.pos());
    EXPECT_EQ(back.size(), QSize(300, 200));

    TRegistry r;
    ASSERT_TRUE(r.OpenKey(Key("MainForm"), true));
    // Only these two values are changed; the normal state saved above stays. The window would
    // start 5000 pixels past the right edge and be three times too wide, so both its place and its
    // size must be corrected for the area to contain it.
    r.WriteInteger(QStringLiteral("Left"), avail.right() + 5000);
    r.WriteInteger(QStringLiteral("Width"), avail.width() * 3);
    QWidget off;
    LoadMainFormPlacement(&off);
    EXPECT_TRUE(avail.contains(QRect(off.pos(), off.size()))) << off.x() << "," << off.width();

    QWidget minimised;
    minimised.setWindowState(Qt::WindowMinimized);
    SaveMainFormPlacement(&minimised);
    // The key opened above is still open and reads what the save has just written, the same 1 that
    // the cases load as minimised.
    EXPECT_EQ(r.ReadInteger(QStringLiteral("State")), 1);
}

TEST(ClipToArea, KeepsTheWindowOnTheArea)
{
    // A window that fits is left alone. At 900 and 300 wide it would end at 1200, so it moves left
    // to 1000 - 300 = 700, and likewise up to 800 - 200 = 600, its size kept. One 3000 wide is
    // first cut to the area's 1000 and then starts at 0.
    const QRect area(0, 0, 1000, 800);
    EXPECT_EQ(ClipToArea(QRect(10, 10, 300, 200), area), QRect(10, 10, 300, 200));
    EXPECT_EQ(ClipToArea(QRect(900, 700, 300, 200), area), QRect(700, 600, 300, 200));
    EXPECT_EQ(ClipToArea(QRect(-500, -50, 3000, 200), area), QRect(0, 0, 1000, 200));
}

TEST_F(SettingsTest, LoadAndSaveRunEveryStepInOrder)
{
    std::vector<std::string> steps;
    // Makes a callback that notes its name; steps is held by reference and must outlive the calls
    // through host_.
    auto step = [&](const char* name) { return [&steps, name] { steps.push_back(name); }; };
    host_.LoadAutoCorrect = step("autocorrect");
    host_.LoadRecentFiles = step("recent");
    host_.FillWorksetMenu = step("worksets");
    // The default panels are hidden from inside the layout step, which is why the three "hide"
    // entries are expected between "layout" and "page". HidePanel is set further down, but it is
    // looked up only when LoadSettings runs.
    host_.RestoreLayout = [&] {
        steps.push_back("layout");
        HideDefaultPanels(host_);
    };
    host_.LoadPageSetup = step("page");
    host_.LoadCodeChecks = step("codechecks");
    host_.RealignBottomArea = step("realign");
    std::map<QString, bool> autoHide;
    host_.HidePanel = [&](const QString& p) { steps.push_back("hide " + p.toStdString()); };
    host_.SetPanelAutoHide = [&](const QString& p, bool v) { autoHide[p] = v; };
    // Answers true for Manuals whatever SetPanelAutoHide was told, so the state that gets stored
    // is known beforehand.
    host_.PanelAutoHide = [&](const QString& p) -> std::optional<bool> {
        return p == QStringLiteral("Manuals");
    };
    LoadSettings(host_);
    EXPECT_EQ(steps, (std::vector<std::string>{"autocorrect", "recent", "worksets", "layout",
                                               "hide Clipboards", "hide FindInFiles",
                                               "hide Manuals", "page", "codechecks", "realign"}));
    EXPECT_TRUE(autoHide.empty()); // no OptimizeLayout key yet

    steps.clear();
    host_.SaveRecentFiles = step("save recent");
    host_.SaveLayout = [&] {
        steps.push_back("save layout");
        EXPECT_FALSE(autoHide[QStringLiteral("Manuals")]); // every panel docked for the layout
    };
    host_.SavePageSetup = step("save page");
    host_.SaveCodeChecks = step("save codechecks");
    host_.SaveAutoCorrect = step("save autocorrect");
    SaveSettings(host_);
    EXPECT_EQ(steps, (std::vector<std::string>{"save recent", "save layout", "save page",
                                               "save codechecks", "save autocorrect"}));
    EXPECT_EQ(autoHide.size(), 7u);

    // The stored auto-hide state wins at the next load.
    autoHide.clear();
    // The map was emptied, so all seven entries come from the OptimizeLayout key written by
    // SaveSettings: Manuals as auto-hidden, though it was docked while the layout was saved.
    LoadPanelAutoHide(host_);
    EXPECT_EQ(autoHide.size(), 7u);
    EXPECT_TRUE(autoHide[QStringLiteral("Manuals")]);
    EXPECT_FALSE(autoHide[QStringLiteral("CodeExplorer")]);
}

TEST_F(SettingsTest, UnusableStoreGivesDefaultsAndIsLeftWhole)
{
    const QString bad = dir_.filePath(QStringLiteral("broken.db"));
    const QByteArray bytes = QByteArray("garbage, not a database\n").repeated(300);
    {
        // The block closes the file, so its bytes are on disk before the store is first opened.
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    qputenv("ZKL_REGISTRY", bad.toLocal8Bit());
    // Has to hold before going on: with a store that opens, the checks below would say nothing
    // about a broken one.
    ASSERT_FALSE(TRegistry::StoreAvailable());

    options_.FontSize = 42;
    LoadAppOptions(host_);
    EXPECT_EQ(options_, TAppOptions{});
    EXPECT_EQ(addrs_, DefaultReplaceAddrs());
    // Both saves have nowhere to write. They must return without replacing or cutting the file,
    // which is compared byte for byte at the end.
    SaveAppOptions(host_);
    QWidget w;
    SaveMainFormPlacement(&w);

    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
}
