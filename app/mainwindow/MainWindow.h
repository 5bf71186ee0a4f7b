#pragma once
// The main window: the MDI frame, the owner of the application-wide state,
// start-up and shut-down, the window list and the document tab strip.
#include <QDateTime>
#include <QTime>
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "core/Settings.h"
#include "app/shell/Menus.h"
#include "assist/CodeSnippets.h"
#include "tools/ClipboardHistory.h"
#include "tools/NamedColors.h"

class QMdiArea;
class QMdiSubWindow;
class QListWidget;
class QTabBar;
class QDockWidget;
class QLabel;
class QProgressBar;
class QTreeWidget;
class QAction;

namespace zkl {

class TfmEditor;
class TSynEdit;
class TCodeExplorerThread;
class TDescriptionPanel;
class TFilesToOpen;
class TManualsTree;
class TTreeDropOnEditors;

// The last key pressed in any editor.
struct TEditorKey {
    int Key = 0;
    Qt::KeyboardModifiers Shift;
};

class TfmZKLMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfmZKLMain(QWidget* parent = nullptr);
    ~TfmZKLMain() override; // FormDestroy

    // ---- start-up and shut-down --------------------------------------------
    // The creation sequence, run once right after construction. `splash` is
    // hidden before any message box so that no box hides behind it.
    void FormCreate(QWidget* splash = nullptr);
    // Set when the main window's initialisation failed: the program ends.
    bool InitFailed = false;
    // The first showing: start documents, then the window may close.
    // Runs once; later shows (after a minimise) do nothing.
    void FormShow();
    // The files of the command line (already made absolute), in order.
    void SetCommandLine(const QStringList& files) { commandLineFiles_ = files; }
    // Asks every document window (front to back); true when all agree and
    // the first showing has ended.
    bool CloseQuery();
    void ShutDown();
    void WarnIfFolderReadOnly();
    static bool TestProgramFolderWritable(const QString& folder);
    void InitMainForm();
    void LoadSchemeNames();
    void InitBracketPairs();
    void OpenStartDocuments();

    // ---- documents ----------------------------------------------------------
    void CreateDocWindow(bool duplicate, const QString& file, int number = 0,
                         bool replaceBlank = false, const QString& templ = QString());
    // While set, files CreateDocWindow cannot open are added to the list (the
    // path, and why when that is more than a failed read) instead of told
    // one box each (a workset of many files tells them once).
    void CollectOpenFailures(QStringList* into) { openFailures_ = into; }
    TfmEditor* ActiveDocWindow() const;
    // Document windows front to back (the first is the active one).
    QList<TfmEditor*> DocWindows() const;
    TfmEditor* FindDocWindow(const QString& key) const;
    bool IsDocOpen(const QString& key) const;
    QString ListOpenDocs(bool filesOnly) const;
    void ShowDocWindow(const QString& key, bool focusEditor);
    void ActivateDoc(const QString& key);
    void AddDocToList(const QString& key, bool modified);
    void SetDocModifiedMark(const QString& key, bool modified);
    void RenameDoc(const QString& oldKey, const QString& newKey);
    void RemoveDocFromList(const QString& key);
    void StepDocWindow(bool forward);
    // Index of a key in the window list: paths compare exactly, unnamed keys
    // (case ignored) only with unnamed entries. -1 when absent.
    int DocListIndex(const QString& key) const;

    // ---- commands -----------------------------------------------------------
    void dxNewClick();
    void dxOpenClick();
    void dxSaveClick();
    void dxSaveAsClick();
    void dxSaveCopyClick();
    void dxSaveAllClick();
    void dxCloseAllWindowsClick();
    void dxCloseAllExceptCurClick();
    void tcChildrenTabsChange(int index);
    void lbFilesListClick();
    void dxAboutClick();
    // The built-in reference (ReferenceHooks.cpp): F1 describes the selection
    // or the word at the caret; the References dialog.
    void dxWhatTextClick();
    void dxShowManualsClick();
    void dxExitClick();
    void dxCloseClick();
    void dxFastOpenClick();
    void dxCascadeClick();
    void dxHTileClick();
    void dxVTileClick();
    void dxArrangeIconsClick();
    void dxHelpClick();

    // ---- named commands -----------------------------------------------------
    // Every command of the menus and toolbars is one QAction named as the
    // design names it ("dxPrint", "dxSaveAll", ...). The shell places the
    // actions in menus and bars and gives them captions, keys and images; the
    // subsystem that owns a command connects it with SetCommand. A command
    // nobody connected stays disabled, never silently doing nothing.
    QAction* Command(const QString& name);
    QAction* FindCommand(const QString& name) const;
    QAction* SetCommand(const QString& name, std::function<void()> handler);
    QStringList CommandNames() const;

    // ---- services -----------------------------------------------------------
    // Mode -1 toggles the panel, 0 hides it, 1 shows it, others change nothing.
    void ShowDockPanel(QDockWidget* panel, int mode);
    void ShowProgressMessage(const QString& text);
    void RealignBottomArea();
    void RefreshTabContainers();
    // Keys one a line: those documents side by side, all others minimised.
    void ShowDocsSideBySide(const QString& keys);
    void SetTabsPosition(bool top);
    // Shows the highlighter buttons of the scheme files present.
    void UpdateHighlighterMenu();
    // Esc stops a recording only while one runs; otherwise it stays with
    // completion lists, dialogs and the preview.
    void SetMacroRecording(bool recording);
    // The seven dock panels, in the design's order.
    QList<QDockWidget*> DockPanels() const;
    // The menus, toolbars and pop-up menus (object names as designed).
    TMainMenus Menus;
    void SetStatusPanel(int index, const QString& text);
    QString StatusPanelText(int index) const;
    void SetAppTitle(const QString& docName); // empty: "Zelkora"

    // ---- state --------------------------------------------------------------
    QStringList PositionHistory;
    int PositionHistoryIndex = 0;
    QString LastMacroName;
    QString LastWorksetName;
    // Many documents are opening in one go (TOpenMany): each comes up
    // unmaximised, and the one in front is maximised at the end.
    bool OpeningMany = false;
    int MacroCounter = 1;
    bool ClosingAllowed = false;
    int WindowCounter = 1;
    int UnnamedCounter = 1;
    QString RenamedFromPath;
    QDateTime LastClipboardTime;
    QStringList ParamHintFunctions, ContextItems, ContextInserts, BaseItems, BaseInserts;
    QString GoToLineText = QStringLiteral("1");
    QString GoToLineHistory;
    QString GoToColumnText = QStringLiteral("1");
    QString GoToColumnHistory;
    int GoToAbsPos = 0;
    TClipboardCheck LastClipboard;
    int CommentStyle = 4;
    bool SearchCollectsHits = false;
    QString SearchFilePath;
    bool SearchContinue = false, SearchBackwards = false, SearchMatchCase = false,
         SearchFromCursor = false, SearchSelectedOnly = false, SearchWholeWords = false,
         SearchRegExp = false;
    QString SearchText, ReplaceText;
    // The stored search state (histories, find-in-files folder and mask).
    TSearchState Search;
    bool PinPreviewConfirmed = false;
    QPointer<QWidget> ColorPickWindow;
    bool ColorPickActive = false;
    bool SkipExplorerRefresh = false;
    TCodeExplorerThread* CodeExplorerThread = nullptr;
    // The poller of files handed over by a second started copy. Made and
    // listening before the main window when the program claimed its one
    // running copy at start; FormCreate adopts it then.
    TFilesToOpen* FilesToOpenThread = nullptr;
    // Where FormCreate starts listening for second starts, right after the
    // first-start decision; empty: nowhere (tests).
    QString SingleInstanceSocket;
    QString LastCaseChoice;
    bool CompareDone = false;
    // The comparison request (CompareDocs.cpp): opens the two documents, or
    // for a same-file comparison adds the first one's file as a new
    // unnamed document, shows them side by side and raises CompareDone.
    // Gives the two windows (a missing one when it could not be opened).
    struct TComparedDocs {
        QPointer<TfmEditor> A;
        QPointer<TfmEditor> B;
    };
    TComparedDocs WMCompareDocs(const QString& key1, const QString& key2, bool sameFile);
    bool ProgramFolderWritable = false;
    TEditorKey LastEditorKey;
    QString BracketPairs;
    std::unique_ptr<TCodeSnippets> CodeSnippets;
    // PopupTree lives with the reference trees (PopupTree() in
    // reference/RefTreePanel.h): it forgets a tree once that is destroyed.
    bool PhpPreviewHintShown = false;
    bool IncludedPreviewHintShown = false;
    QList<TColorsNamed> ColorsNamed;
    QStringList SchemeNames;

    TAppOptions AppOptions;
    QList<TReplaceAddrsList> ReplaceAddrsList;
    QList<TCodeCheck> CodeChecks;
    TDockTimings DockTimings;
    // What the settings load and save reach of this window.
    TSettingsHost SettingsHost();

    // ---- controls -----------------------------------------------------------
    QMdiArea* mdiArea;
    QListWidget* lbFilesList;
    QTabBar* tcChildrenTabs;
    QDockWidget* dpFilesList;
    QDockWidget* dpDescriptionHint;
    QDockWidget* dpManuals;
    QDockWidget* dpCodeExplorer;
    // Panels whose owners replace the placeholder content with setWidget.
    QDockWidget* dpFilesManager;
    QDockWidget* dpFindInFiles;
    QDockWidget* dpClipboards;
    QTreeWidget* tlManuals;
    QTreeWidget* tlCodeExplorer;
    TDescriptionPanel* DescriptionPanel;
    TManualsTree* ManualsTree = nullptr; // handlers and pop-up menu of tlManuals
    TTreeDropOnEditors* TreeDrops = nullptr;
    QProgressBar* pbStatus;
    QList<QLabel*> StatusPanels; // index 2 holds pbStatus
    QAction* dxReadOnly;
    QAction* dxOverride;
    QAction* dxSpecSymbols;
    QAction* dxWordWrap;
    // The last press on the tab strip, for the strip's own double click.
    QTime LastTabClickTime{0, 0};
    int LastTabClickX = 0;
    int LastTabClickY = 0;
    int LastTabClickIndex = 0;
    // A press on the strip (index -1 beside the tabs): a double click beside
    // the tabs runs "dxNew", on a tab "dxClose".
    void tcChildrenTabsMouseDown(int index, const QPoint& pos, const QTime& now);
    // Exchanges two tabs and the window-list entries at the same places.
    void tcChildrenTabsSwap(int source, int target);

    // The Open and Save dialogs' filters (caption + " (" + masks + ")").
    static QStringList FileDialogFilters();

    // Program folder (the executable's, or the one ZKL_PROGRAM_DIR names).
    static QString ProgramFolder();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildShell();
    void AttachReferenceUi();
    void BuildDockPanels();
    void BuildStatusBar();
    void ConnectShellCommands();
    void FillWindowList();
    void TileDocWindows(bool horizontal);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void HideSplash();
    void RunStep(const char* name, const std::function<void()>& step);
    void ClipboardChanged();
    QHash<QString, QAction*> commands_;
    QPointer<QWidget> splash_;
    QStringList commandLineFiles_;
    bool shown_ = false;
    bool formShowDone_ = false;
    bool startDocsOpened_ = false; // start-up's documents and questions are done
    bool referenceReady_ = false; // the tables stand: the reference tree may be filled
    bool shutDown_ = false;
    bool updatingList_ = false;
    bool openingDoc_ = false;
    bool openQuietly_ = false; // a hand-over: errors on the status line
    QStringList* openFailures_ = nullptr;
    // While documents are arranged, an activation that minimising or
    // restoring one causes must not restore a minimised one.
    bool arrangingDocs_ = false;
    // Closing every document: the tab that becomes current as one goes is
    // not brought up only to be closed next.
    bool closingAll_ = false;
    bool tabGoing_ = false;
    QString appTitle_ = QStringLiteral("Zelkora");
    QPointer<TfmEditor> lastActivated_;
};

// The one main window.
extern TfmZKLMain* fmZKLMain;

// Reads the schemes of the start documents (a blank page's, the named
// files') ahead on threads of their own; before the support files are
// installed (`installed` false) only when this start installs none.
void PreloadStartSchemes(const QStringList& files, bool installed);

} // namespace zkl
