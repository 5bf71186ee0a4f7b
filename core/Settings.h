#pragma once
// The program's settings: the options record and its key "Application", the
// address-replacement list, the main window's placement, the auto-hide state
// of the dock panels, and the fixed order in which LoadSettings and
// SaveSettings load and save everything.
//
// Several steps belong to objects that other parts of the program own (dock
// panels and layouts, page setup, recent files, worksets, autocorrect, code
// checks, the completion component, the explorer). The main window hands
// them in through TSettingsHost; a step whose hook is not set is skipped, and
// its settings are left alone (neither loaded nor saved).
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "platform/Colors.h"

class QWidget;

namespace zkl {

struct TAppOptions {
    QString FontName = QStringLiteral("Courier New");
    int FontSize = 10;
    bool Tabs2Spaces = true;
    bool SmartHome = false;
    bool AfterEOL = true;
    bool FilesDetails = false;
    bool DisRoll = true;
    bool bHidden = false;
    bool CtrlC = true;
    bool FigureIndent = true;
    bool LoadLastWG = true;
    bool SmartTabActive = false;
    bool FilesTabsTopPos = false;
    TColor SelBG = clHighlight;
    TColor SelFG = clHighlightText;
    TColor FoldBarColor = clDefault;
    TColor FoldBarLines = clDefault;
    TColor GutterGradStart = clBtnFace;
    TColor GutterGradEnd = clBtnFace;
    bool IndentLines = true;
    bool FoldEnabled = true;
    TColor CurRow = clNone;
    TColor InfoPanelColor = clInfoBk;
    int Indent = 2;
    int ExtraLines = 0;
    int CodeDelay = 1000;
    int AutoSaveInt = 10000;
    bool GutterShow = true;
    bool GutterNumbers = true;
    bool HLMarks = true;
    bool Duplicate = false;
    bool HLBrackets = true;
    bool SaveBKP = false;
    bool HTMLKeys = true;
    bool SaveForPreview = true;
    bool SaveForCheck = true;
    bool ReplaceAddrs = true;
    bool ShowInputParams = true;
    bool CollapseCats = true;
    bool FailPaths = true;
    bool InfoAftPaste = false;
    TColor LastColor = clWhite;
    QString ExplorerPath;
    QString ExplorerFilter = QStringLiteral("*.*");
    // Which sources feed the completion lists and parameter hints.
    bool Consts = true;
    bool CSSProps = true;
    bool HTMLTags = true;
    bool WMLTags = true;
    bool AttributesEvents = true;
    bool UserClasses = true;
    bool AttrValues = true;
    bool PHP_CO = true;
    bool PHPConsts = true;
    bool PHPVars = true;
    bool PHPFuncs = true;
    bool SSI = true;
    bool ASP = true;
    bool PHPDirectives = true;
    bool CSSVals = true;
    bool JSPropsMethods = true;
    bool JSObjects = true;
    bool PerlFuncs = true;
    bool UserFuncsVars = true;
    bool Perl_KW = true;
    bool PerlVars = true;
    bool VBSTypes = true;
    bool Perl_API = true;
    bool VRML = true;
    bool Curl = true;
    bool VBSFuncs = true;

    bool operator==(const TAppOptions&) const = default;
};

// One address replacement: a local folder and the web address that serves it.
struct TReplaceAddrsList {
    QString LocalPrefix;
    QString Url;
    bool operator==(const TReplaceAddrsList&) const = default;
};

// One external code checker: the file masks it serves, its command line,
// the markers of the error line and column in its report, and the file the
// report is written to.
struct TCodeCheck {
    QString Masks;
    QString CommandLine;
    QString LineMarker;
    QString ColumnMarker;
    QString ErrorFile;
    bool operator==(const TCodeCheck&) const = default;
};

// The web address of the default rows: the web server on this machine.
inline const QString kLocalWebRoot = QStringLiteral("http://localhost/");
QList<TReplaceAddrsList> DefaultReplaceAddrs();

// The find-in-files and search state the main window keeps.
struct TSearchState {
    QStringList SearchTextHistory; // stored as one text, entries separated by CR LF
    QStringList ReplaceTextHistory;
    QString gbDir;
    QString gsMaskSearch = QStringLiteral("*.*");
    bool gbSearchInSubDirs = false;
    bool gbSearchInDir = false;
};

// The docking manager's auto-hide timings.
struct TDockTimings {
    int HideInterval = 100;
    int ShowInterval = 100;
    int TabScrollInterval = 100;
    int HideMovingInterval = 10;
    int HideMovingSize = 10;
};

// The options whose value a loaded key applies to a component at once.
enum class TAppliedOption {
    FilesDetails,    // the explorer's detail columns
    bHidden,         // the explorer lists hidden files
    DisRoll,         // docking: hide a shown auto-hidden panel even while active
    FilesTabsTopPos, // SetTabsPosition
    InfoPanelColor,  // colour of the description text meHintDesc
    CodeDelay,       // delay of the completion component SynCP
    AutoSaveInt,     // interval of tmAutoSave
};

// The seven dock panels by the names their settings use (the panel name without "dp").
inline const QStringList kDockPanelNames = {
    QStringLiteral("CodeExplorer"), QStringLiteral("FilesManager"), QStringLiteral("Manuals"),
    QStringLiteral("FilesList"),    QStringLiteral("FindInFiles"),  QStringLiteral("Clipboards"),
    QStringLiteral("DescriptionHint")};

// What the settings load and save reach of the main window.
struct TSettingsHost {
    TAppOptions* AppOptions = nullptr;
    QList<TReplaceAddrsList>* ReplaceAddrsList = nullptr;
    TSearchState* Search = nullptr;
    TDockTimings* DockTimings = nullptr;
    QWidget* MainForm = nullptr;

    // A loaded option takes effect in its component (only when the key exists).
    std::function<void(TAppliedOption)> ApplyOption;

    // Dock panels by name (kDockPanelNames).
    std::function<std::optional<bool>(const QString& panel)> PanelAutoHide;
    std::function<void(const QString& panel, bool autoHide)> SetPanelAutoHide;
    std::function<void(const QString& panel)> HidePanel;

    // Steps that other parts own, in the order they run.
    std::function<void()> LoadAutoCorrect;
    std::function<void()> LoadRecentFiles;
    std::function<void()> FillWorksetMenu;
    std::function<void()> RestoreLayout; // calls HideDefaultPanels when no layout is stored
    std::function<void()> LoadPageSetup;
    std::function<void()> LoadCodeChecks;
    std::function<void()> RealignBottomArea;

    std::function<void()> SaveRecentFiles;
    std::function<void()> SaveLayout;
    std::function<void()> SavePageSetup;
    std::function<void()> SaveCodeChecks;
    std::function<void()> SaveAutoCorrect;
};

void LoadSettings(TSettingsHost& host);
void SaveSettings(TSettingsHost& host);

void LoadAppOptions(TSettingsHost& host);
// The options, the dock timings, the search state, the address list and the
// code checks, in one commit (at shut-down, and when the options dialog's
// OK is pressed). False when that commit could not be made (the store held
// by another process, or closed for writing).
bool SaveAppOptions(TSettingsHost& host);
void LoadReplaceAddrs(QList<TReplaceAddrsList>& list);
void SaveReplaceAddrs(const QList<TReplaceAddrsList>& list);
void LoadMainFormPlacement(QWidget* mainForm);
void SaveMainFormPlacement(const QWidget* mainForm);
void SavePanelAutoHide(TSettingsHost& host);
void SaveAndResetPanelAutoHide(TSettingsHost& host);
void LoadPanelAutoHide(TSettingsHost& host);
void HideDefaultPanels(TSettingsHost& host);

// The stored bounds moved and cut so that the window lies on the available area.
QRect ClipToArea(const QRect& bounds, const QRect& available);

} // namespace zkl
