/*
 * Moves the program's settings between the registry and the structures and callbacks a
 * TSettingsHost offers. One table of option fields, each a name with a pointer to a member of
 * TAppOptions, drives both reading and writing, so the two directions agree on names and formats.
 * Loading starts from defaults, overwrites them with the stored values that are usable, and tells
 * the host about certain options as soon as they are read. The order of steps matters: panel
 * auto-hide is saved and switched off before the layout is saved, and set again after the layout
 * is restored. Parts of the host left null or unset are skipped.
 */
#include "core/Settings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/Registry.h"

namespace zkl {

namespace {

// Decides which member pointer of a Field is used and how the value is stored: colours as text
// through ColorToString, the other kinds in their own type.
enum class Kind { Text, Integer, Color, Switch };

// One option: its registry value name and the one member pointer that fits its kind; the other two
// stay null. ReadField and WriteField dereference by kind without a test, so build entries with T,
// I, C and B below, which keep the two in step.
struct Field {
    const char* name;
    Kind kind;
    QString TAppOptions::*text = nullptr;
    int TAppOptions::*integer = nullptr; // integers and colours
    bool TAppOptions::*flag = nullptr;
    // Integers outside the range keep their default: a tab width, delay or
    // font size of 0 would break the editor and its timers.
    int min = INT_MIN;
};

// These helpers fill Field by position, so its members must keep their order.
Field T(const char* n, QString TAppOptions::*m) { return {n, Kind::Text, m}; }
Field I(const char* n, int TAppOptions::*m, int min = INT_MIN)
{
    return {n, Kind::Integer, nullptr, m, nullptr, min};
}
// A colour shares the `integer` pointer, as TColor is an int here; only the kind tells them apart.
Field C(const char* n, TColor TAppOptions::*m) { return {n, Kind::Color, nullptr, m}; }
Field B(const char* n, bool TAppOptions::*m) { return {n, Kind::Switch, nullptr, nullptr, m}; }

// The record's fields in its own order, which is the order they are written in.
const QList<Field>& Fields()
{
    using O = TAppOptions;
    // The names are the registry value names, so renaming one loses what users have stored under
    // it. A new option needs a line here and also its name in one of the read lists of
    // LoadAppOptions; with the line alone it would be written but not read back.
    static const QList<Field> fields = {
        T("FontName", &O::FontName),
        I("FontSize", &O::FontSize, 1),
        B("Tabs2Spaces", &O::Tabs2Spaces),
        B("SmartHome", &O::SmartHome),
        B("AfterEOL", &O::AfterEOL),
        B("FilesDetails", &O::FilesDetails),
        B("DisRoll", &O::DisRoll),
        B("bHidden", &O::bHidden),
        B("CtrlC", &O::CtrlC),
        B("FigureIndent", &O::FigureIndent),
        B("LoadLastWG", &O::LoadLastWG),
        B("SmartTabActive", &O::SmartTabActive),
        B("FilesTabsTopPos", &O::FilesTabsTopPos),
        C("SelBG", &O::SelBG),
        C("SelFG", &O::SelFG),
        C("FoldBarColor", &O::FoldBarColor),
        C("FoldBarLines", &O::FoldBarLines),
        C("GutterGradStart", &O::GutterGradStart),
        C("GutterGradEnd", &O::GutterGradEnd),
        B("IndentLines", &O::IndentLines),
        B("FoldEnabled", &O::FoldEnabled),
        C("CurRow", &O::CurRow),
        C("InfoPanelColor", &O::InfoPanelColor),
        I("Indent", &O::Indent, 1),
        I("ExtraLines", &O::ExtraLines, 0),
        I("CodeDelay", &O::CodeDelay, 1),
        I("AutoSaveInt", &O::AutoSaveInt, 0), // 0: no autosave
        B("GutterShow", &O::GutterShow),
        B("GutterNumbers", &O::GutterNumbers),
        B("HLMarks", &O::HLMarks),
        B("Duplicate", &O::Duplicate),
        B("HLBrackets", &O::HLBrackets),
        B("SaveBKP", &O::SaveBKP),
        B("HTMLKeys", &O::HTMLKeys),
        B("SaveForPreview", &O::SaveForPreview),
        B("SaveForCheck", &O::SaveForCheck),
        B("ReplaceAddrs", &O::ReplaceAddrs),
        B("ShowInputParams", &O::ShowInputParams),
        B("CollapseCats", &O::CollapseCats),
        B("FailPaths", &O::FailPaths),
        B("InfoAftPaste", &O::InfoAftPaste),
        C("LastColor", &O::LastColor),
        T("ExplorerPath", &O::ExplorerPath),
        T("ExplorerFilter", &O::ExplorerFilter),
        B("Consts", &O::Consts),
        B("CSSProps", &O::CSSProps),
        B("HTMLTags", &O::HTMLTags),
        B("WMLTags", &O::WMLTags),
        B("AttributesEvents", &O::AttributesEvents),
        B("UserClasses", &O::UserClasses),
        B("AttrValues", &O::AttrValues),
        B("PHP_CO", &O::PHP_CO),
        B("PHPConsts", &O::PHPConsts),
        B("PHPVars", &O::PHPVars),
        B("PHPFuncs", &O::PHPFuncs),
        B("SSI", &O::SSI),
        B("ASP", &O::ASP),
        B("PHPDirectives", &O::PHPDirectives),
        B("CSSVals", &O::CSSVals),
        B("JSPropsMethods", &O::JSPropsMethods),
        B("JSObjects", &O::JSObjects),
        B("PerlFuncs", &O::PerlFuncs),
        B("UserFuncsVars", &O::UserFuncsVars),
        B("Perl_KW", &O::Perl_KW),
        B("PerlVars", &O::PerlVars),
        B("VBSTypes", &O::VBSTypes),
        B("Perl_API", &O::Perl_API),
        B("VRML", &O::VRML),
        B("Curl", &O::Curl),
        B("VBSFuncs", &O::VBSFuncs),
    };
    return fields;
}

// Exact, case-sensitive match. Null for an unknown name, which LoadAppOptions passes over
// silently, so a misspelt name in its lists shows only as an option that keeps its default.
const Field* FieldNamed(const char* name)
{
    for (const Field& f : Fields())
        if (qstrcmp(f.name, name) == 0)
            return &f;
    return nullptr;
}

// Changes the member only when a usable value is stored; otherwise it keeps what the caller put
// there, which in LoadAppOptions is the default.
void ReadField(const TRegistry& r, const Field& f, TAppOptions& o)
{
    const QString name = QLatin1String(f.name);
    switch (f.kind) {
    case Kind::Text:
        if (auto v = r.ReadString(name))
            o.*f.text = *v;
        break;
    case Kind::Integer:
        // With FontSize's minimum of 1 a stored 0 is ignored and the default stays, while
        // AutoSaveInt, whose minimum is 0, takes it.
        if (auto v = r.ReadInteger(name); v && *v >= f.min)
            o.*f.integer = *v;
        break;
    case Kind::Color:
        // Two tests: the value must exist, and its text must parse as a colour.
        if (auto s = r.ReadString(name))
            if (auto c = StringToColor(*s))
                o.*f.integer = *c;
        break;
    case Kind::Switch:
        if (auto v = r.ReadBool(name))
            o.*f.flag = *v;
        break;
    }
}

// The counterpart of ReadField, with the same format for each kind. The minimum is checked on
// reading only.
void WriteField(TRegistry& r, const Field& f, const TAppOptions& o)
{
    const QString name = QLatin1String(f.name);
    switch (f.kind) {
    case Kind::Text: r.WriteString(name, o.*f.text); break;
    case Kind::Integer: r.WriteInteger(name, o.*f.integer); break;
    case Kind::Color: r.WriteString(name, ColorToString(o.*f.integer)); break;
    case Kind::Switch: r.WriteBool(name, o.*f.flag); break;
    }
}

QStringList HistoryFromText(const QString& text)
{
    // Splitting an empty text would give a list of one empty string, so an empty history is
    // handled apart. "a\r\nb" gives two entries, undoing the join in WriteAppOptions.
    return text.isEmpty() ? QStringList() : text.split(QStringLiteral("\r\n"));
}

// Calling an empty std::function throws, so a host may leave out the steps it does not need.
void Run(const std::function<void()>& step)
{
    if (step)
        step();
}

QString Key(const char* sub)
{
    return ZklSubKey(QLatin1String(sub));
}

struct DockTiming {
    const char* name;
    int TDockTimings::*member;
};
// Used by both loading and saving; the values lie in the "Application" key beside the options, so
// the names must not clash with those in Fields().
const DockTiming kDockTimings[] = {
    {"HideInterval", &TDockTimings::HideInterval},
    {"ShowInterval", &TDockTimings::ShowInterval},
    {"TabScrollInterval", &TDockTimings::TabScrollInterval},
    {"HideMovingInterval", &TDockTimings::HideMovingInterval},
    {"HideMovingSize", &TDockTimings::HideMovingSize},
};

} // namespace

// The list LoadReplaceAddrs falls back on while no rows are stored.
QList<TReplaceAddrsList> DefaultReplaceAddrs()
{
    // The web roots of the usual servers here, where the design had its
    // three Windows folders: Debian's and Ubuntu's, openSUSE's, Arch's.
    return {
        {QStringLiteral("/var/www/html/"), kLocalWebRoot},
        {QStringLiteral("/srv/www/htdocs/"), kLocalWebRoot},
        {QStringLiteral("/srv/http/"), kLocalWebRoot},
    };
}

// Auto-hide comes after RestoreLayout because SaveSettings stores the layout with auto-hide
// switched off and keeps the flags apart; setting them earlier would let the layout come over
// them. The bottom area is realigned last, once the panels have their final state.
void LoadSettings(TSettingsHost& host)
{
    Run(host.LoadAutoCorrect);
    Run(host.LoadRecentFiles);
    Run(host.FillWorksetMenu);
    Run(host.RestoreLayout);
    Run(host.LoadPageSetup);
    LoadAppOptions(host);
    LoadPanelAutoHide(host);
    Run(host.RealignBottomArea);
}

void SaveSettings(TSettingsHost& host)
{
    // Must precede SaveLayout, so that the layout is taken with the panels no longer auto-hidden.
    // Their flags are in the registry by then, for LoadPanelAutoHide to set again.
    SaveAndResetPanelAutoHide(host);
    if (host.MainForm)
        SaveMainFormPlacement(host.MainForm);
    Run(host.SaveRecentFiles);
    Run(host.SaveLayout);
    Run(host.SavePageSetup);
    SaveAppOptions(host);
    Run(host.SaveAutoCorrect);
}

void LoadAppOptions(TSettingsHost& host)
{
    // Without a record nothing at all is loaded, the address list and the code checks included.
    if (!host.AppOptions)
        return;
    TAppOptions& o = *host.AppOptions;
    // Starts from defaults, so that a value missing from the registry gives the default and not
    // what the record held before.
    o = TAppOptions{};

    TRegistry r;
    // When the key cannot be opened, the defaults stand and the host gets no ApplyOption call; the
    // address list and the code checks below are still loaded.
    if (r.OpenKeyReadOnly(Key("Application"))) {
        // Called between the reads, so at that moment the options read later still hold their
        // defaults. A handler that needs another option relies on that one being read first.
        auto apply = [&](TAppliedOption which) {
            if (host.ApplyOption)
                host.ApplyOption(which);
        };
        auto read = [&](std::initializer_list<const char*> names) {
            for (const char* n : names)
                if (const Field* f = FieldNamed(n))
                    ReadField(r, *f, o);
        };

        // Unlike the options, the timings are not reset first: a missing or negative value leaves
        // what the host had.
        if (host.DockTimings) {
            for (const DockTiming& t : kDockTimings)
                if (auto v = r.ReadInteger(QLatin1String(t.name)); v && *v >= 0)
                    host.DockTimings->*t.member = *v;
        }
        read({"FontName", "FontSize", "Tabs2Spaces", "SmartHome", "AfterEOL", "FilesDetails"});
        apply(TAppliedOption::FilesDetails);
        read({"bHidden"});
        apply(TAppliedOption::bHidden);
        read({"DisRoll"});
        apply(TAppliedOption::DisRoll);
        read({"CtrlC", "FigureIndent", "LoadLastWG", "SmartTabActive", "FilesTabsTopPos"});
        apply(TAppliedOption::FilesTabsTopPos);
        read({"SelBG", "SelFG", "FoldBarColor", "FoldBarLines", "GutterGradStart",
              "GutterGradEnd", "IndentLines", "FoldEnabled", "CurRow", "InfoPanelColor"});
        apply(TAppliedOption::InfoPanelColor);
        read({"Indent", "ExtraLines", "CodeDelay", "AutoSaveInt"});
        // Both follow the whole group, so either handler finds Indent, ExtraLines, CodeDelay and
        // AutoSaveInt already read.
        apply(TAppliedOption::CodeDelay);
        apply(TAppliedOption::AutoSaveInt);
        read({"GutterShow", "GutterNumbers", "HLMarks", "Duplicate", "HLBrackets", "SaveBKP",
              "HTMLKeys", "InfoAftPaste", "SaveForPreview", "SaveForCheck", "ShowInputParams",
              "ReplaceAddrs", "CollapseCats", "FailPaths", "LastColor"});
        // Each history is replaced only if its value exists. A stored empty text does count and
        // clears the list.
        if (host.Search) {
            TSearchState& s = *host.Search;
            if (auto v = r.ReadString(QStringLiteral("SearchTextHistory")))
                s.SearchTextHistory = HistoryFromText(*v);
            if (auto v = r.ReadString(QStringLiteral("ReplaceTextHistory")))
                s.ReplaceTextHistory = HistoryFromText(*v);
        }
        read({"ExplorerFilter", "ExplorerPath"});
        if (host.Search) {
            TSearchState& s = *host.Search;
            if (auto v = r.ReadString(QStringLiteral("gbDir")))
                s.gbDir = *v;
            if (auto v = r.ReadString(QStringLiteral("gsMaskSearch")))
                s.gsMaskSearch = *v;
            if (auto v = r.ReadBool(QStringLiteral("gbSearchInSubDirs")))
                s.gbSearchInSubDirs = *v;
            if (auto v = r.ReadBool(QStringLiteral("gbSearchInDir")))
                s.gbSearchInDir = *v;
        }
        read({"Consts", "CSSProps", "HTMLTags", "WMLTags", "AttributesEvents", "UserClasses",
              "AttrValues", "PHP_CO", "PHPConsts", "PHPVars", "PHPFuncs", "SSI", "ASP",
              "PHPDirectives", "CSSVals", "JSPropsMethods", "JSObjects", "PerlFuncs",
              "UserFuncsVars", "Perl_KW", "PerlVars", "VBSTypes", "Perl_API", "VRML", "Curl",
              "VBSFuncs"});
    }
    if (host.ReplaceAddrsList)
        LoadReplaceAddrs(*host.ReplaceAddrsList);
    Run(host.LoadCodeChecks);
}

namespace {

// The writing itself, kept apart so that SaveAppOptions can run it as one unit. Without an options
// record the dock timings and the search state are not written either, as they share its key; the
// address list and the code checks do not depend on it.
void WriteAppOptions(TSettingsHost& host)
{
    TRegistry r;
    if (host.AppOptions && r.OpenKey(Key("Application"), true)) {
        if (host.DockTimings)
            for (const DockTiming& t : kDockTimings)
                r.WriteInteger(QLatin1String(t.name), host.DockTimings->*t.member);
        for (const Field& f : Fields())
            WriteField(r, f, *host.AppOptions);
        if (host.Search) {
            const TSearchState& s = *host.Search;
            r.WriteString(QStringLiteral("SearchTextHistory"),
                          s.SearchTextHistory.join(QStringLiteral("\r\n")));
            r.WriteString(QStringLiteral("ReplaceTextHistory"),
                          s.ReplaceTextHistory.join(QStringLiteral("\r\n")));
            r.WriteString(QStringLiteral("gbDir"), s.gbDir);
            r.WriteString(QStringLiteral("gsMaskSearch"), s.gsMaskSearch);
            r.WriteBool(QStringLiteral("gbSearchInSubDirs"), s.gbSearchInSubDirs);
            r.WriteBool(QStringLiteral("gbSearchInDir"), s.gbSearchInDir);
        }
    }
    if (host.ReplaceAddrsList)
        SaveReplaceAddrs(*host.ReplaceAddrsList);
    Run(host.SaveCodeChecks);
}

} // namespace

// Gives back the result of WriteTogether. The address list and the host's SaveCodeChecks run
// inside the same step, so they belong to the same commit.
bool SaveAppOptions(TSettingsHost& host)
{
    // One commit for the lot: cheap enough for every OK of the options, and
    // a kill midway leaves the options as they were, never half of them.
    return TRegistry::WriteTogether([&host] { WriteAppOptions(host); });
}

void LoadReplaceAddrs(QList<TReplaceAddrsList>& list)
{
    // Set first, so that both early returns below leave the defaults in place.
    list = DefaultReplaceAddrs();
    TRegistry r;
    if (!r.OpenKeyReadOnly(Key("ReplaceAddrsList")))
        return;
    // A key without values counts as nothing stored, and the defaults stay.
    const QStringList names = r.GetValueNames();
    if (names.isEmpty())
        return;
    // A value's name is the local prefix and its text the URL. The rows are collected apart and
    // then replace the defaults instead of being added to them; a name that does not read as a
    // string is left out.
    QList<TReplaceAddrsList> rows;
    for (const QString& name : names)
        if (auto url = r.ReadString(name))
            rows.append({name, *url});
    list = rows;
}

// Hands over the whole list at once, each prefix as a value name and its URL as the text, the form
// LoadReplaceAddrs reads.
void SaveReplaceAddrs(const QList<TReplaceAddrsList>& list)
{
    QList<QPair<QString, QString>> values;
    for (const TReplaceAddrsList& row : list)
        values.append({row.LocalPrefix, row.Url});
    TRegistry::RewriteStringKey(Key("ReplaceAddrsList"), values);
}

// Shrinks the rectangle to the area if it is larger, then shifts it just far enough to lie inside.
// In an area of 1920 by 1080 at 0,0 a window with left 1800 and width 400 moves to left 1520 and
// covers columns 1520 to 1919.
QRect ClipToArea(const QRect& bounds, const QRect& available)
{
    if (!available.isValid())
        return bounds;
    QRect r = bounds;
    // The size must be limited before the position: only with a width no larger than the area's is
    // the upper bound for the left edge not below the lower one, as qBound needs.
    r.setWidth(qBound(1, r.width(), available.width()));
    r.setHeight(qBound(1, r.height(), available.height()));
    // QRect's right() is left + width - 1, hence the + 1: 1919 - 400 + 1 = 1520.
    r.moveLeft(qBound(available.left(), r.left(), available.right() - r.width() + 1));
    r.moveTop(qBound(available.top(), r.top(), available.bottom() - r.height() + 1));
    return r;
}

// States are 0 normal, 1 minimised and 2 maximised, as SaveMainFormPlacement writes them. Only a
// normal window gets its stored position and size; the other two return before those are read.
void LoadMainFormPlacement(QWidget* mainForm)
{
    if (!mainForm)
        return;
    TRegistry r;
    if (!r.OpenKeyReadOnly(Key("MainForm"))) {
        mainForm->setWindowState(Qt::WindowMaximized);
        return;
    }
    // A missing or unknown state keeps the default, maximised.
    const int state = r.ReadInteger(QStringLiteral("State")).value_or(2);
    if (state == 1) {
        mainForm->setWindowState(Qt::WindowMinimized);
        return;
    }
    if (state != 0) {
        mainForm->setWindowState(Qt::WindowMaximized);
        return;
    }
    mainForm->setWindowState(Qt::WindowNoState);
    // Starts from the window's present geometry, so a missing value keeps the present one. Left
    // and top may be negative, as on a screen left of the main one, but a height or width must be
    // above 0.
    QRect g(mainForm->pos(), mainForm->size());
    if (auto v = r.ReadInteger(QStringLiteral("Left")))
        g.moveLeft(*v);
    if (auto v = r.ReadInteger(QStringLiteral("Top")))
        g.moveTop(*v);
    if (auto v = r.ReadInteger(QStringLiteral("Height")); v && *v > 0)
        g.setHeight(*v);
    if (auto v = r.ReadInteger(QStringLiteral("Width")); v && *v > 0)
        g.setWidth(*v);
    // The window belongs to the screen under its centre. If that point is on no screen, say
    // because a second monitor was unplugged, the primary one is taken and the clipping below
    // brings the window back into view.
    QScreen* screen = QGuiApplication::screenAt(g.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all the stored rectangle is used unclipped.
    if (screen)
        g = ClipToArea(g, screen->availableGeometry());
    mainForm->move(g.topLeft());
    mainForm->resize(g.size());
}

void SaveMainFormPlacement(const QWidget* mainForm)
{
    if (!mainForm)
        return;
    TRegistry r;
    if (!r.OpenKey(Key("MainForm"), true))
        return;
    // Minimised is tested first because a window can carry both states, when it was maximised
    // before being minimised; it is then stored as 1.
    const int state = mainForm->isMinimized() ? 1 : mainForm->isMaximized() ? 2 : 0;
    // x and y include the window frame while height and width do not, which is what move and
    // resize expect on loading, so the window does not creep from one session to the next.
    r.WriteInteger(QStringLiteral("Left"), mainForm->x());
    r.WriteInteger(QStringLiteral("Top"), mainForm->y());
    r.WriteInteger(QStringLiteral("Height"), mainForm->height());
    r.WriteInteger(QStringLiteral("Width"), mainForm->width());
    r.WriteInteger(QStringLiteral("State"), state);
}

// A panel for which the host gives no answer is not written, so a value stored for it earlier is
// not overwritten.
void SavePanelAutoHide(TSettingsHost& host)
{
    if (!host.PanelAutoHide)
        return;
    TRegistry r;
    if (!r.OpenKey(Key("OptimizeLayout"), true))
        return;
    for (const QString& panel : kDockPanelNames)
        if (auto v = host.PanelAutoHide(panel))
            r.WriteBool(panel, *v);
}

void SaveAndResetPanelAutoHide(TSettingsHost& host)
{
    SavePanelAutoHide(host);
    // Runs even when nothing could be saved above, since the layout saved next needs the panels
    // without auto-hide.
    if (host.SetPanelAutoHide)
        for (const QString& panel : kDockPanelNames)
            host.SetPanelAutoHide(panel, false);
}

void LoadPanelAutoHide(TSettingsHost& host)
{
    if (!host.SetPanelAutoHide)
        return;
    TRegistry r;
    if (!r.OpenKeyReadOnly(Key("OptimizeLayout")))
        return;
    // A panel with no stored value keeps its present state; it is not set to false.
    for (const QString& panel : kDockPanelNames)
        if (auto v = r.ReadBool(panel))
            host.SetPanelAutoHide(panel, *v);
}

// Hides three panels by name through the host's callback; it neither reads nor changes the
// registry itself.
void HideDefaultPanels(TSettingsHost& host)
{
    if (!host.HidePanel)
        return;
    for (const char* panel : {"Clipboards", "FindInFiles", "Manuals"})
        host.HidePanel(QLatin1String(panel));
}

} // namespace zkl
