#include "app/mainwindow/MainWindow.h"
#include "app/mainwindow/ToolHooks.h"

#include "core/editor/SynEdit.h"
#include "app/mainwindow/AboutDialog.h"
#include "app/mainwindow/CodeExplorerHooks.h"
#include "app/mainwindow/DocumentFocus.h"
#include "app/document/DocumentWindow.h"
#include "app/document/EditorServices.h"
#include "app/shell/FileExplorer.h"
#include "app/mainwindow/ReferenceHooks.h"
#include "core/Routines.h"
#include "core/DocumentFile.h"
#include "core/FileWalk.h"
#include "core/SafeFileDialog.h"
#include "app/shell/Layouts.h"
#include "app/printing/PageSetup.h"
#include "app/preview/PreviewPage.h"
#include "app/files/Saving.h"
#include "app/files/Autosave.h"
#include "app/files/Recovery.h"
#include "app/files/OpenMany.h"
#include "app/files/PositionHistory.h"
#include "app/files/DirectoryMonitor.h"
#include "app/files/FileIdentity.h"
#include "app/files/RecentFiles.h"
#include "app/files/Worksets.h"
#include "app/info/InfoDialogs.h"
#include "app/designer/SchemeDesigner.h"
#include "app/install/Install.h"
#include "app/install/ShellIntegration.h"
#include "app/options/OptionsDialog.h"
#include "app/install/SingleInstance.h"
#include "assist/CodeExplorerThread.h"
#include "assist/DescriptionPanel.h"
#include "app/mainwindow/AssistHooks.h"
#include "app/tools/AutoCorrectTools.h"
#include "app/tools/EditingToolHooks.h"
#include "app/tools/ColorChooser.h"
#include "app/tools/ScreenColorPicker.h"
#include "highlight/HighlightScheme.h"
#include "highlight/LangCodes.h"
#include "reference/RefDescribe.h"
#include "reference/RefTables.h"
#include "tools/CodeCheck.h"
#include "platform/CodePage.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryFile>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zkl {

TfmZKLMain* fmZKLMain = nullptr;

namespace {
QIcon DocIcon(bool modified)
{
    return QIcon::fromTheme(modified ? QStringLiteral("document-save") : QStringLiteral("text-x-generic"));
}

// What the user is told once at start-up when the settings store cannot be
// used; empty when it can. The file itself is left as it is.
QString StoreProblemText()
{
    const QString problem = TRegistry::StoreProblem();
    if (problem.isEmpty())
        return {};
    QString text = problem + QStringLiteral("\n\r");
    if (!TRegistry::StoreAvailable())
        text += QStringLiteral("Программа работает с настройками по умолчанию. ");
    return text + QStringLiteral("В этом запуске настройки не сохраняются и восстановление документов после сбоя "
                                 "отключено. Файл хранилища программа не изменяет.");
}
} // namespace

QString TfmZKLMain::ProgramFolder()
{
    return ProgramDir();
}

QStringList TfmZKLMain::FileDialogFilters()
{
    // Qt reads a filter's patterns from its last parentheses, split at
    // blanks: each entry is its caption and its masks in that form.
    static const struct { const char* caption; const char* masks; } rows[] = {
        {"Все файлы (*.*)", "*.*"},
        {"Web документы", "*.html;*.htm;*.shtml;*.shtm;*.php;*.phtml;*.phtm;*.php2;*.php3;*.php4;*.php5;*.inc;*.pl;"
                          "*.perl;*.pm;*.cgi;*.java;*.jav;*.class;*.xml;*.xsd;*.xsl;*.xslt;*.dtd;*.js;*.vbs;*.css;"
                          "*.wrl;*.wrml;*.vrl;*.vrml;*.x3d;*.asp;*.curl;*.wml"},
        {"HTML файлы (*.html;*.htm;*.shtml;*.shtm;*.wml)", "*.html;*.htm;*.shtml;*.shtm;*.wml"},
        {"PHP файлы (*.php;*.phtml;*.phtm;*.php3;*.inc)", "*.php;*.phtml;*.phtm;*.php2;*.php3;*.php4;*.php5;*.inc"},
        {"PERL файлы (*.pl;*.perl;*.pm;*.cgi)", "*.pl;*.perl;*.pm;*.cgi"},
        {"JAVA файлы (*.java;*.jav;*.class)", "*.java;*.jav;*.class"},
        {"XML файлы (*.xml;*.xsd;*.xsl;*.xslt;*.dtd)", "*.xml;*.xsd;*.xsl;*.xslt;*.dtd"},
        {"JS скрипты (*.js)", "*.js"},
        {"VBS скрипты (*.vbs)", "*.vbs"},
        {"CSS файлы (*.css)", "*.css"},
        {"VRML файлы (*.wrl;*.wrml;*.vrl;*.vrml;*.x3d)", "*.wrl;*.wrml;*.vrl;*.vrml;*.x3d"},
        {"Текстовые файлы (*.txt)", "*.txt"},
    };
    QStringList out;
    for (const auto& r : rows)
        out << QString::fromUtf8(r.caption) + QStringLiteral(" (")
                   + QString::fromUtf8(r.masks).replace(u';', u' ') + u')';
    return out;
}

// ------------------------------------------------------------- construction

TfmZKLMain::TfmZKLMain(QWidget* parent)
    : QMainWindow(parent)
{
    fmZKLMain = this;
    setObjectName(QStringLiteral("TfmZKLMain"));
    setWindowTitle(QStringLiteral("Zelkora"));
    ClosingAllowed = false;
    BuildShell();
    InstallDocumentFocus(this);
    // Also the dialogs other windows make with Qt's static functions.
    GuardEveryFileDialog();
    // Keys typed before a box could be read go back to where they were
    // typed; when that widget is gone, to the document the user sees.
    SetKeyFallback([] {
        TfmEditor* w = fmZKLMain ? fmZKLMain->ActiveDocWindow() : nullptr;
        return w ? static_cast<QWidget*>(w->seEditor) : nullptr;
    });
}

TfmZKLMain::~TfmZKLMain()
{
    // FormDestroy. Document windows still open go first, last created first;
    // they are not asked again and write nothing.
    delete FilesToOpenThread;
    FilesToOpenThread = nullptr;
    disconnect(mdiArea, nullptr, this, nullptr);
    disconnect(tcChildrenTabs, nullptr, this, nullptr);
    QList<QMdiSubWindow*> subs = mdiArea->subWindowList(QMdiArea::CreationOrder);
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
        delete *it;
    if (CodeExplorerThread) {
        // Only when shut-down never ran (the window was destroyed unclosed).
        CodeExplorerThread->Stop = true;
        CodeExplorerThread->StopThread();
        CodeExplorerThread->wait();
        delete CodeExplorerThread;
        CodeExplorerThread = nullptr;
    }
    // The picker's full-screen windows and mouse grab go before the window.
    delete findChild<TScreenColorPicker*>(QString(), Qt::FindDirectChildrenOnly);
    if (ColorPickWindow)
        delete ColorPickWindow.data();
    if (fmZKLMain == this) {
        fmZKLMain = nullptr;
        SetSavingOptions(nullptr);
    }
}

// ------------------------------------------------------------- start-up

void TfmZKLMain::HideSplash()
{
    if (splash_)
        splash_->hide();
}

void TfmZKLMain::RunStep(const char* name, const std::function<void()>& step)
{
    // Each step ignores its own failure so that the later steps run.
    try {
        step();
    } catch (const std::exception& e) {
        qWarning("start-up step %s failed: %s", name, e.what());
    } catch (...) {
        qWarning("start-up step %s failed", name);
    }
}

bool TfmZKLMain::TestProgramFolderWritable(const QString& folder)
{
    return FolderWritable(folder);
}

void TfmZKLMain::WarnIfFolderReadOnly()
{
    // The data folder is the program folder's, or the user's own for an
    // installed copy: the warning only when that cannot take our files.
    QDir().mkpath(DataDir());
    ProgramFolderWritable = TestProgramFolderWritable(DataDir());
    if (!ProgramFolderWritable) {
        HideSplash();
        ShowMessage(MsgKind::Warning,
                    QStringLiteral("Вы не сможете полноценно работать в программе\n\rпод пользователем с "
                                   "ограниченными правами\n\rили при запуске программы с CD-носителя!"),
                    MsgButtons::Ok, this);
    }
}

void TfmZKLMain::FormCreate(QWidget* splash)
{
    splash_ = splash;
    ClosingAllowed = false;
    RunStep("WarnIfFolderReadOnly", [this] { WarnIfFolderReadOnly(); });
    RunStep("EnsureDataDir", [this] { install::EnsureDataDir(ProgramFolderWritable); });
    RunStep("Install", [this] {
        if (install::IsNewVersion())
            HideSplash(); // its box must not stand behind the splash
        install::CheckVersionAndInstall(this, ProgramFolderWritable, [] { RegisterShellEntries(); });
    });
    RunStep("StoreAppVersion", [] { install::StoreAppVersion(); });
    // The schemes the first documents will want (a blank page's, the named
    // files') are read on threads of their own meanwhile; the support files
    // are in place by now.
    RunStep("PreloadSchemes", [this] { PreloadStartSchemes(commandLineFiles_, true); });
    // The first-start decision is made: from here on a second start hands
    // over to this copy, though its window shows only when start-up ends.
    // A handed-over file waits in the queue until then.
    if (!FilesToOpenThread)
        FilesToOpenThread = new TFilesToOpen({}, {});
    FilesToOpenThread->setParent(this);
    // A dialog open over the window acts on the document behind it: a
    // handed file brought in front of it would take its search, its replace
    // or its answer. The file waits for the dialog to close.
    // An open menu acts on the document in front too, and start-up's own
    // questions (recovery) decide what the first documents hold: the file
    // waits for them as well, and for any question on screen.
    FilesToOpenThread->SetHandlers([this] {
                                       return openingDoc_ || shutDown_ || !formShowDone_ || !startDocsOpened_
                                           || QApplication::activeModalWidget() != nullptr
                                           || QApplication::activePopupWidget() != nullptr
                                           || GuardedBoxesShown() > 0;
                                   },
                                   [this](const QStringList& files) {
                                       // All at once, in order, the last in front: the
                                       // keyboard moves once. The user may be typing: a
                                       // file that cannot be read is told on the status
                                       // line, never by a box that would take their keys.
                                       for (const QString& file : files) {
                                           if (shutDown_)
                                               return; // never into a window going away
                                           if (const QFileInfo f(file); f.isFile() && !f.isReadable()) {
                                               statusBar()->showMessage(
                                                   FormatText(QStringLiteral("Не удается открыть файл: %s"), {file}),
                                                   15000);
                                               continue;
                                           }
                                           openQuietly_ = true;
                                           CreateDocWindow(false, file, 0, true);
                                           openQuietly_ = false;
                                       }
                                   });
    // A second start asks for the front; a refusal by the window manager is
    // not an error. During start-up the window comes up on its own.
    connect(FilesToOpenThread, &TFilesToOpen::activateRequested, this, [this](const QString& token) {
        if (formShowDone_)
            BringWindowToFront(this, token);
    });
    if (!SingleInstanceSocket.isEmpty() && !FilesToOpenThread->Listening())
        FilesToOpenThread->Listen(SingleInstanceSocket);
    bool initOk = false;
    try {
        InitMainForm();
        initOk = true;
    } catch (...) {
    }
    if (!initOk) {
        HideSplash();
        ShowMessage(MsgKind::Error, QStringLiteral("Не удалось подготовить главное окно программы."), MsgButtons::Ok, this);
        InitFailed = true;
        return;
    }
    RunStep("ReportStoreProblem", [this] {
        const QString text = StoreProblemText();
        if (!text.isEmpty()) {
            HideSplash();
            ShowMessage(MsgKind::Warning, text, MsgButtons::Ok, this);
        }
    });
    // The tables, then the completion list made from them (the reference
    // tree waits for the first showing); a failed table build leaves both
    // undone.
    RunStep("LoadReferenceTables", [this] {
        referenceReady_ = false;
        LoadReferenceTables();
        BuildCompletionList();
        referenceReady_ = true;
    });
}

void PreloadStartSchemes(const QStringList& files, bool installed)
{
    // Before the support files are in place only when nothing is installed
    // in this start: a scheme being written is not read ahead.
    if (!installed && install::StartKind() != install::TStartKind::SameVersion)
        return;
    PreloadSharedScheme(1, SchemesDir());
    for (const QString& file : files)
        if (!file.isEmpty())
            PreloadSharedScheme(LangCodeByExt(file), SchemesDir());
}

void TfmZKLMain::InitMainForm()
{
    InstallPreviewCommands(this);
    ParamHintFunctions.clear();
    ContextItems.clear();
    ContextInserts.clear();
    BaseItems.clear();
    BaseInserts.clear();
    PositionHistory.clear();
    LoadSchemeNames();
    UpdateHighlighterMenu();
    WindowCounter = 1;
    UnnamedCounter = 1;
    GoToLineText = QStringLiteral("1");
    GoToColumnText = QStringLiteral("1");
    MacroCounter = 1;
    GoToAbsPos = 0;
    CommentStyle = 4;
    Search.gsMaskSearch = QStringLiteral("*.*");
    PhpPreviewHintShown = IncludedPreviewHintShown = PinPreviewConfirmed = false;
    // The clipboard: every copied text goes through the capture.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TfmZKLMain::ClipboardChanged,
            Qt::UniqueConnection);
    ConnectAppActive();
    CodeSnippets = std::make_unique<TCodeSnippets>();
    CodeSnippets->EndOfTokenChr = QStringLiteral("()[]>=\":;,. ");
    DescriptionPanel->meHintDesc->setPlainText(RefDisplayText(DescriptionPanelHint()));
    LoadCodeSnippets(*CodeSnippets, DataDir());
    FillNamedColors(ColorsNamed);
    InitBracketPairs();
    ReplaceAddrsList = DefaultReplaceAddrs();
    InstallFileExplorer(this);
    InstallLookAndLayouts(this);
    InstallSavingCommands(this);
    InstallEditingTools(this);
    InstallColorTools(this);
    InstallOptionsDialog(this);
    InstallDirectoryMonitor(this);
    InstallInfoDialogs(this);
    InstallShellIntegration(this);
    InstallSchemeDesigner(this);
    TSettingsHost host = SettingsHost();
    LoadSettings(host);
    SetSavingOptions(&AppOptions);
    AttachCodeExplorer(this);
}

void TfmZKLMain::LoadSchemeNames()
{
    SchemeNames.clear();
    QStringList files;
    FindFiles(SchemesDir(), files, QStringLiteral("*.hlr"), false);
    for (const QString& f : files) {
        const QString name = QFileInfo(f).fileName();
        SchemeNames << name.left(name.indexOf(u'.')).toUpper();
    }
}

void TfmZKLMain::InitBracketPairs()
{
    BracketPairs = DefaultBracketPairs();
}

void TfmZKLMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Shown again after a minimise: the start documents are opened once.
    if (!shown_) {
        shown_ = true;
        QTimer::singleShot(0, this, &TfmZKLMain::FormShow);
    }
}

void TfmZKLMain::FormShow()
{
    if (formShowDone_)
        return;
    formShowDone_ = true;
    shown_ = true;
    // The window may close after this, whatever happened in between.
    auto allowClose = qScopeGuard([this] { ClosingAllowed = true; });
    RunStep("OpenStartDocuments", [this] { OpenStartDocuments(); });
    startDocsOpened_ = true;
    RunStep("ReleasePreloadedSchemes", [] { ReleasePreloadedSchemes(); });
    // The reference tree once the window and its documents show: filling it
    // lets the window's events run, so the window answers meanwhile (and
    // still cannot close).
    RunStep("FillManualsTree", [this] {
        if (referenceReady_)
            FillManualsTree(ManualsTree, pbStatus);
    });
    RunStep("StartAutoSave", [this] { AutoSaveOf(this)->Start(); });
}

void TfmZKLMain::OpenStartDocuments()
{
    RestoreAutosaved(this);
    // Each file on its own, in order, the last one in front; a folder or a
    // missing file opens nothing and the others still open.
    OpenDocuments(this, commandLineFiles_);
    if (DocWindows().isEmpty() && AppOptions.LoadLastWG)
        LoadWorkset(this, WorksetsDir() + u'/' + kLastWorksetName + QStringLiteral(".wg"), true);
    if (DocWindows().isEmpty())
        dxNewClick();
    SaveFirstLayout(this);
    ShowStoredExplorerPlace(this);
}

// ------------------------------------------------------------- shut-down

bool TfmZKLMain::CloseQuery()
{
    // A search holds the window (find in files, the replace question): the
    // program ends only after it, not from inside its event loop.
    if (TToolHooks* tools = ToolHooksOf(this); tools && tools->Busy())
        return false;
    // A save is writing: the program ends once the file is whole.
    if (SaveInProgress()) {
        CloseWhenSaved(this);
        return false;
    }
    // Every document is asked, front to back; one refusal keeps them all.
    for (TfmEditor* w : DocWindows())
        if (!w->FormCloseQuery())
            return false;
    return ClosingAllowed;
}

void TfmZKLMain::closeEvent(QCloseEvent* event)
{
    if (shutDown_) {
        event->accept();
        return;
    }
    if (!CloseQuery()) {
        event->ignore();
        return;
    }
    ShutDown();
    FreeReferenceTables();
    event->accept();
}

void TfmZKLMain::ShutDown()
{
    if (shutDown_)
        return;
    shutDown_ = true;
    // Before any question of the shut-down: no outside change is asked
    // about from inside one, nor after the documents are gone.
    RunStep("StopDirectoryMonitor", [this] { DirectoryMonitorOf(this)->Stop(); });
    RunStep("SaveLastWorkset", [this] {
        AutoSaveOf(this)->StopWorksetWrites();
        SaveWorkset(this, WorksetsDir() + u'/' + kLastWorksetName + QStringLiteral(".wg"), std::nullopt, true);
    });
    RunStep("ShutDownFileExplorer", [this] { ShutDownFileExplorer(this); });
    if (CodeExplorerThread) {
        CodeExplorerThread->Stop = true;
        CodeExplorerThread->CopyActiveDocument(QString(), QString());
        CodeExplorerThread->RequestRefresh();
        CodeExplorerThread->StopThread();
        CodeExplorerThread->wait();
        delete CodeExplorerThread;
        CodeExplorerThread = nullptr;
    }
    if (auto* picker = findChild<TScreenColorPicker*>(QString(), Qt::FindDirectChildrenOnly))
        picker->ReleaseAtShutDown();
    disconnect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TfmZKLMain::ClipboardChanged);
    RunStep("ClipboardQuestion", [this] {
        // Only a text this program put there; the capture goes by the
        // second, so the text itself is compared too.
        const QString text = QApplication::clipboard()->text();
        if (text.size() > 500 && LastClipboard.Own && text == LastClipboard.Text) {
            const MsgAnswer a = ShowMessage(
                MsgKind::Confirmation,
                QStringLiteral("Буфер обмена содержит большой фрагмент текста!\n\rОставить его для работы в других "
                               "приложениях?"),
                MsgButtons::YesNo, this);
            if (a == MsgAnswer::No)
                QApplication::clipboard()->clear();
        }
    });
    AutoSaveOf(this)->Stop();
    if (ProgramFolderWritable)
        RunStep("DeleteAutosaveCopies", [this] { AutoSaveOf(this)->Copies.DeleteCopies(); });
    if (ProgramFolderWritable)
        RunStep("ClearClipStore", [] { ClearClipStore(); });
    RunStep("AddOpenDocsToRecent", [this] { AddOpenDocsToRecent(this); });
    RunStep("SaveSettings", [this] {
        TSettingsHost host = SettingsHost();
        SaveSettings(host);
    });
}

TSettingsHost TfmZKLMain::SettingsHost()
{
    TSettingsHost host;
    host.AppOptions = &AppOptions;
    host.ReplaceAddrsList = &ReplaceAddrsList;
    host.Search = &Search;
    host.DockTimings = &DockTimings;
    host.MainForm = this;
    host.LoadRecentFiles = [this] { RecentFilesOf(this)->Load(); };
    host.SaveRecentFiles = [this] { RecentFilesOf(this)->Recent.Save(); };
    host.FillWorksetMenu = [this] { FillWorksetMenu(this); };
    host.LoadPageSetup = [] { LoadPageSetup(PageSetup()); };
    host.SavePageSetup = [] { SavePageSetup(PageSetup()); };
    host.LoadCodeChecks = [this] { LoadCodeChecks(CodeChecks); };
    host.SaveCodeChecks = [this] { SaveCodeChecks(CodeChecks); };
    host.LoadAutoCorrect = [this] { LoadAutoCorrect(this); };
    host.SaveAutoCorrect = [this] { SaveAutoCorrect(this); };
    host.ApplyOption = [this](TAppliedOption o) {
        if (o == TAppliedOption::AutoSaveInt)
            AutoSaveOf(this)->SetInterval(AppOptions.AutoSaveInt);
        if (o == TAppliedOption::FilesTabsTopPos)
            SetTabsPosition(AppOptions.FilesTabsTopPos);
        if (o == TAppliedOption::CodeDelay)
            SetCompletionDelay(AppOptions.CodeDelay);
    };
    ConnectLayoutHooks(this, host);
    return host;
}

void TfmZKLMain::ClipboardChanged()
{
    CaptureClipboard(QApplication::clipboard()->text(), zkl::AppActive(), LastClipboard, LastClipboardTime);
}

// ------------------------------------------------------------- documents

QList<TfmEditor*> TfmZKLMain::DocWindows() const
{
    QList<TfmEditor*> out;
    const QList<QMdiSubWindow*> subs = mdiArea->subWindowList(QMdiArea::StackingOrder);
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
        if (auto* w = qobject_cast<TfmEditor*>(*it); w && !w->property("zklClosed").toBool())
            out << w;
    return out;
}

TfmEditor* TfmZKLMain::ActiveDocWindow() const
{
    auto* w = qobject_cast<TfmEditor*>(mdiArea->activeSubWindow());
    if (w && !w->property("zklClosed").toBool())
        return w;
    // With the application inactive QMdiArea reports no active window: the
    // one in front is still the active document.
    const QList<TfmEditor*> docs = DocWindows();
    return docs.isEmpty() ? nullptr : docs.first();
}

TfmEditor* TfmZKLMain::FindDocWindow(const QString& key) const
{
    if (key.isEmpty())
        return nullptr;
    const bool unnamed = IsUnnamedDoc(key);
    for (TfmEditor* w : DocWindows()) {
        if (unnamed) {
            if (w->FileName.isEmpty() && w->windowTitle().compare(key, Qt::CaseInsensitive) == 0)
                return w;
        } else if (w->FileName == key) {
            return w;
        }
    }
    return nullptr;
}

int TfmZKLMain::DocListIndex(const QString& key) const
{
    const bool unnamed = IsUnnamedDoc(key);
    for (int i = 0; i < lbFilesList->count(); ++i) {
        const QString t = lbFilesList->item(i)->text();
        if (unnamed ? (IsUnnamedDoc(t) && t.compare(key, Qt::CaseInsensitive) == 0) : t == key)
            return i;
    }
    return -1;
}

bool TfmZKLMain::IsDocOpen(const QString& key) const
{
    return DocListIndex(key) >= 0;
}

QString TfmZKLMain::ListOpenDocs(bool filesOnly) const
{
    QStringList keys;
    for (TfmEditor* w : DocWindows())
        if (!filesOnly || !w->FileName.isEmpty())
            keys << DocKey(w);
    return keys.join(u'\r');
}

void TfmZKLMain::ShowDocWindow(const QString& key, bool focusEditor)
{
    TfmEditor* w = FindDocWindow(key);
    if (!w)
        return;
    if (mdiArea->activeSubWindow() != w)
        mdiArea->setActiveSubWindow(w);
    // A minimised document chosen by any route is shown, not left an icon
    // behind a title that names it.
    if (w->isMinimized() && !arrangingDocs_)
        w->showNormal();
    w->raise();
    if (focusEditor) {
        w->SetPage(0);
        FocusEditor(w->seEditor);
    } else {
        // As an activated document window does on the design's platform:
        // the keys go to the page it shows.
        FocusActiveDoc(this);
    }
}

void TfmZKLMain::SetAppTitle(const QString& docName)
{
    appTitle_ = docName.isEmpty() ? QStringLiteral("Zelkora") : QStringLiteral("Zelkora - [") + docName + u']';
    setWindowTitle(appTitle_);
}

void TfmZKLMain::changeEvent(QEvent* event)
{
    // A maximised document window appends " - [its title]" to ours on its
    // own; the title is only ever the one set above.
    if (event->type() == QEvent::WindowTitleChange && windowTitle() != appTitle_)
        setWindowTitle(appTitle_);
    QMainWindow::changeEvent(event);
}

void TfmZKLMain::ActivateDoc(const QString& key)
{
    const int idx = DocListIndex(key);
    if (idx >= 0) {
        lbFilesList->setCurrentRow(idx);
        tcChildrenTabs->setCurrentIndex(idx); // runs tcChildrenTabsChange
    } else {
        lbFilesList->setCurrentRow(-1);
    }
    if (TfmEditor* w = FindDocWindow(key)) {
        // A declaration shown for the document before belongs to it alone.
        if (w != lastActivated_)
            SetStatusPanel(9, QString());
        lastActivated_ = w;
        SetAppTitle(DocDisplayName(w, -1));
        // The preview button shows the page of the window now in front.
        if (QAction* a = FindCommand(QStringLiteral("dxPreviewOrEdit")))
            a->setChecked(w->Page() == 1);
        AttachEditorHelpers(key);
        if (CodeExplorerThread)
            CodeExplorerThread->RequestRefresh();
    }
}

void TfmZKLMain::AddDocToList(const QString& key, bool modified)
{
    auto* item = new QListWidgetItem(DocIcon(modified), key);
    lbFilesList->addItem(item);
    lbFilesList->setCurrentItem(item);
    const int tab = tcChildrenTabs->addTab(DocIcon(modified), DocTabCaption(key));
    tcChildrenTabs->setTabToolTip(tab, key);
    tcChildrenTabs->setCurrentIndex(tab);
}

void TfmZKLMain::SetDocModifiedMark(const QString& key, bool modified)
{
    TfmEditor* w = FindDocWindow(key);
    const int idx = DocListIndex(key);
    if (!w || idx < 0)
        return;
    if (w->seEditor->Modified() != modified)
        w->seEditor->SetModified(modified);
    w->setWindowIcon(DocIcon(modified));
    lbFilesList->item(idx)->setIcon(DocIcon(modified));
    tcChildrenTabs->setTabIcon(idx, DocIcon(modified));
}

void TfmZKLMain::RenameDoc(const QString& oldKey, const QString& newKey)
{
    TfmEditor* w = FindDocWindow(oldKey);
    const int idx = DocListIndex(oldKey);
    if (idx >= 0) {
        lbFilesList->item(idx)->setText(newKey);
        tcChildrenTabs->setTabText(idx, DocTabCaption(newKey));
        tcChildrenTabs->setTabToolTip(idx, newKey);
    }
    if (w) {
        w->FileName = newKey;
        w->setWindowTitle(QFileInfo(newKey).fileName());
        if (w == ActiveDocWindow())
            SetAppTitle(DocDisplayName(w, -1));
    }
    RenamePositionHistory(oldKey, newKey);
}

void TfmZKLMain::RemoveDocFromList(const QString& key)
{
    RecentFilesOf(this)->Add(key);
    const int idx = DocListIndex(key);
    if (idx < 0)
        return;
    delete lbFilesList->takeItem(idx);
    {
        // Bringing a maximised window up walks every widget of the main
        // window: once per closed document it made closing hundreds take
        // seconds.
        const bool was = std::exchange(tabGoing_, closingAll_);
        tcChildrenTabs->removeTab(idx);
        tabGoing_ = was;
    }
    // With no document left there is no preview to show.
    if (lbFilesList->count() == 0)
        if (QAction* a = FindCommand(QStringLiteral("dxPreviewOrEdit")))
            a->setChecked(false);
}

void TfmZKLMain::StepDocWindow(bool forward)
{
    const int n = lbFilesList->count();
    if (n < 2)
        return;
    int i = lbFilesList->currentRow();
    if (forward)
        i = (i < 0 || i >= n - 1) ? 0 : i + 1;
    else
        i = (i <= 0) ? n - 1 : i - 1;
    lbFilesList->setCurrentRow(i);
    ShowDocWindow(lbFilesList->item(i)->text(), false);
}

void TfmZKLMain::tcChildrenTabsChange(int index)
{
    if (tabGoing_)
        return;
    if (index >= 0 && index < lbFilesList->count())
        ShowDocWindow(lbFilesList->item(index)->text(), false);
    ClearDescription();
}

void TfmZKLMain::lbFilesListClick()
{
    if (QListWidgetItem* item = lbFilesList->currentItem())
        ShowDocWindow(item->text(), false);
}

void TfmZKLMain::CreateDocWindow(bool duplicate, const QString& file, int number, bool replaceBlank,
                                 const QString& templ)
{
    openingDoc_ = true;
    auto done = qScopeGuard([this] { openingDoc_ = false; });
    int lang = 1;
    int selStart = 0;
    QString copyText;
    TTextFormat copyFormat;
    bool wholeText = false;
    // A copy of a cut document is cut the same way: it must never be
    // saved over the file that keeps the whole text.
    QString cutSource;
    if (duplicate) {
        TfmEditor* a = ActiveDocWindow();
        if (!a)
            return;
        lang = a->LangCode();
        copyFormat = a->Format; // the copy holds the same characters
        selStart = a->seEditor->SelStart();
        const QString sel = a->seEditor->SelText();
        wholeText = TrimText(sel).isEmpty();
        copyText = wholeText ? a->seEditor->Text() : sel;
        if (a->LinesCut())
            cutSource = a->LinesCutSource();
    }

    QString path;
    QByteArray bytes;
    TfmEditor* blank = nullptr;
    TFileSnapshot known;
    if (!file.isEmpty()) {
        // A document key is an absolute path; "\" is a legal character here.
        path = QDir::cleanPath(QDir::current().absoluteFilePath(file));
        if (QFileInfo(path).isSymLink()) {
            path = ResolveShortcut(path);
            if (path.isEmpty())
                return;
        }
        if (!QFileInfo(path).isFile())
            return;
        // One file, one document, whatever path reached it (a linked
        // folder, another name): the open one comes to the front.
        if (TfmEditor* open = DocumentWithFile(DocWindows(), path)) {
            ShowDocWindow(DocKey(open), false);
            return;
        }
        // A handed-over file is told on the status line: a box would take
        // the keys of a user typing elsewhere.
        // `line` is the file's line in a list of files that did not open.
        const auto Refuse = [this](const QString& text, const QString& line) {
            if (openFailures_)
                openFailures_->append(line);
            else if (openQuietly_)
                statusBar()->showMessage(DisplayText(text).simplified(), 15000);
            else
                ShowMessage(MsgKind::Error, text, MsgButtons::Ok, this);
        };
        const auto CannotOpen = [&Refuse](const QString& p) {
            Refuse(FormatText(QStringLiteral("Не удается открыть файл:\n\r%s"), {p}), p);
        };
        // Opened so that no read waits: a file of the kernel's that blocks
        // (/proc/kmsg) would hold the window for good; it cannot be opened.
        QFile f(path);
        if (!OpenRegularFile(f)) {
            CannotOpen(path);
            return;
        }
        known = TakeFileSnapshot(f);
        // A file bigger than a document may be is refused before a byte of
        // it is read: loading it would end the program, and the unsaved
        // documents with it.
        qint64 size = 0;
        switch (ReadDocumentBytes(f, bytes, kMaxDocumentSize, &size)) {
        case TDocumentRead::Read:
            break;
        case TDocumentRead::TooBig:
            Refuse(TooBigText(path, size), TooBigLine(path, size));
            return;
        case TDocumentRead::Unreadable:
            CannotOpen(path);
            return;
        }
        if (replaceBlank) {
            const QList<TfmEditor*> docs = DocWindows();
            if (docs.size() == 1 && docs.first()->FileName.isEmpty()
                && docs.first()->windowTitle() == QStringLiteral("Документ 1") && !docs.first()->seEditor->Modified())
                blank = docs.first();
        }
    } else if (!templ.isEmpty()) {
        qint64 size = 0;
        switch (ReadDocumentFile(templ, bytes, kMaxDocumentSize, &size)) {
        case TDocumentRead::Read:
            if (LongestLine(bytes) > kMaxShownLine) {
                ShowMessage(MsgKind::Error, LongLineRefusal(templ) + u'.', MsgButtons::Ok, this);
                return;
            }
            break;
        case TDocumentRead::TooBig:
            ShowMessage(MsgKind::Error, TooBigText(templ, size), MsgButtons::Ok, this);
            return;
        case TDocumentRead::Unreadable:
            ShowMessage(MsgKind::Error, FormatText(QStringLiteral("Не удается открыть файл:\n\r%s"), {templ}),
                        MsgButtons::Ok, this);
            return;
        }
    }

    auto* w = new TfmEditor(this);
    if (!path.isEmpty()) {
        w->LoadBytes(bytes, path);
        SetKnownFile(w, known);
        lang = LangCodeByExt(path);
        w->seEditor->SetReadOnly(IsReadOnlyFile(path));
        dxReadOnly->setChecked(w->seEditor->ReadOnly());
        w->FileName = path;
        w->setWindowTitle(QFileInfo(path).fileName());
        w->UpdateSizePanel();
        w->RestoreCaretPos();
    } else {
        if (number != 0) {
            w->setWindowTitle(QStringLiteral("Документ %1").arg(number));
            if (UnnamedCounter < number + 1)
                UnnamedCounter = number + 1;
        } else {
            w->setWindowTitle(QStringLiteral("Документ %1").arg(UnnamedCounter));
            ++UnnamedCounter;
        }
        if (!templ.isEmpty()) {
            TTextFormat format = DetectTextFormat(bytes);
            QString text = DecodeFileText(bytes);
            text.replace(QStringLiteral("[DATE]"), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")),
                         Qt::CaseInsensitive);
            // A new document: this system's line break, whatever the template's.
            format.LineBreak = "\n";
            w->seEditor->LoadUtf8(NormalizeLineBreaks(text, u"\n").toUtf8(), format);
            w->SetFormat(format);
            lang = LangCodeByExt(templ);
        }
    }
    w->setObjectName(QStringLiteral("fmEditor%1").arg(WindowCounter++));
    if (duplicate) {
        w->SetFormat(copyFormat);
        w->seEditor->SetText(copyText);
        if (wholeText)
            w->seEditor->SetSelStart(selStart);
        else
            w->seEditor->Select(0, w->seEditor->TextLength());
        w->seEditor->SetModified(!TrimText(copyText).isEmpty());
        if (!TrimText(copyText).isEmpty())
            w->setWindowIcon(DocIcon(true));
        else
            w->seEditor->SetModified(false);
        if (!cutSource.isEmpty())
            w->SetLinesCut(true, cutSource);
    }
    w->SetLanguage(lang);
    const bool modified = w->seEditor->Modified();
    w->setWindowIcon(DocIcon(modified));
    const QString key = DocKey(w);
    mdiArea->addSubWindow(w);
    if (OpeningMany)
        w->show();
    else
        w->showMaximized();
    // The caret was placed while the window was still a sliver: that
    // scrolled a line ending beside it out of sight to the left.
    w->seEditor->ShowCaretFromLeft();
    ActivateDoc(key);
    AddDocToList(key, modified);
    mdiArea->setActiveSubWindow(w);
    // The untouched blank goes only once the file has really opened.
    if (blank)
        blank->close();
}

// ------------------------------------------------------------- commands

void TfmZKLMain::dxNewClick()
{
    CreateDocWindow(false, QString(), 0, true, QString());
}

void TfmZKLMain::dxOpenClick()
{
    const QStringList filters = FileDialogFilters();
    QString selected = filters.value(1);
    // The name of the active document is offered (in its folder when it has a file).
    QString start;
    if (TfmEditor* w = ActiveDocWindow())
        start = w->FileName.isEmpty() ? DocKey(w) : w->FileName;
    const QStringList files = GetOpenFileNamesSafely(this, start, filters.join(QStringLiteral(";;")), &selected,
                                                     QFileDialog::HideNameFilterDetails);
    OpenDocuments(this, files);
}

void TfmZKLMain::dxSaveClick()
{
    if (TfmEditor* w = ActiveDocWindow()) {
        w->SetPage(0);
        SaveDoc(w);
    }
}

void TfmZKLMain::dxSaveAsClick()
{
    if (TfmEditor* w = ActiveDocWindow())
        SaveDocAs(w, false);
}

void TfmZKLMain::dxSaveCopyClick()
{
    if (TfmEditor* w = ActiveDocWindow())
        SaveDocAs(w, true);
}

void TfmZKLMain::dxSaveAllClick()
{
    SaveAllDocs(this);
}

void TfmZKLMain::dxCloseAllWindowsClick()
{
    QStringList keys;
    for (TfmEditor* w : DocWindows())
        keys << DocKey(w);
    {
        // Each close would refill the menus of recent files and worksets.
        TMenuRefill::THold menus;
        const bool was = std::exchange(closingAll_, true);
        for (const QString& key : keys) {
            if (TfmEditor* w = FindDocWindow(key))
                w->close();
            if (IsDocOpen(key))
                break; // cancelled, or the save failed
        }
        closingAll_ = was;
    }
    // A close that was cancelled leaves its document in front, as its
    // question showed it.
    if (!closingAll_ && tcChildrenTabs->currentIndex() >= 0)
        tcChildrenTabsChange(tcChildrenTabs->currentIndex());
}

void TfmZKLMain::dxCloseAllExceptCurClick()
{
    TfmEditor* cur = ActiveDocWindow();
    const QString curKey = DocKey(cur);
    QStringList keys;
    for (TfmEditor* w : DocWindows())
        if (DocKey(w) != curKey)
            keys << DocKey(w);
    for (const QString& key : keys) {
        if (TfmEditor* w = FindDocWindow(key))
            w->close();
        if (IsDocOpen(key))
            break;
    }
}

void TfmZKLMain::dxAboutClick()
{
    // Shift held as the command is chosen shows the second picture.
    TfmAbout::ShowModal(this, QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier);
}

// ------------------------------------------------------------- services

// ------------------------------------------------------------- drops

void TfmZKLMain::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TfmZKLMain::dropEvent(QDropEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        TfmEditor* active = ActiveDocWindow();
        if (ctrl && active) {
            InsertRelativePath(path);
        } else {
            CreateDocWindow(false, path, 0, true);
        }
    }
    event->acceptProposedAction();
}

} // namespace zkl
