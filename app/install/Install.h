#pragma once
// The data folder, the first-start and new-version tests, and the writers
// of the support files the program carries (schemes, help, templates,
// icon) with the menu entry of the desktop.
//
// Everything here ignores its own failures: a file that cannot be written
// is skipped and the next one is still written.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class QObject;
class QTranslator;
class QUrl;

namespace zkl::install {

// This executable's version ("0.0.0.0" when it has none).
QString AppVersionText();

// ---- the start kind -------------------------------------------------------
// A store that cannot be opened is neither a first start nor a new version:
// then nothing is installed and no setting is reset.
enum class TStartKind { SameVersion, FirstStart, NewVersion, StoreError };
// Decided once, before anything of this start writes a setting.
TStartKind StartKind();
// Decides the start kind now and keeps it for the rest of this run: a copy
// started meanwhile writes its hand-over under the settings key, which must
// not turn a first start into a later one.
void DecideStartKind();
bool IsFirstRun();   // the settings key does not exist (and the store works)
bool IsNewVersion(); // the key exists and its AppVersion differs (a missing one too)
// IsNewVersion; when true, the information box and ResetLayoutKeys.
bool CheckNewVersion(QWidget* parent = nullptr);
// Deletes the ten keys whose settings start from their defaults again.
void ResetLayoutKeys();
QStringList LayoutKeysReset(); // their names, in the order deleted
void StoreAppVersion();

// Opens an address with the system's program for it; when the system has
// none, tells the user so. False when nothing opened.
bool OpenExternalAddress(const QUrl& url, QWidget* parent = nullptr);

// ---- Qt's own texts ------------------------------------------------------------
// Loads Qt's Russian translations (the standard dialogs, buttons and size
// units) into the application; the translators belong to `owner`. Empty
// when none is installed (package qt6-translations-l10n).
QList<QTranslator*> LoadQtTranslations(QObject* owner);

// ---- the data folder ---------------------------------------------------------
// Creates the data folder with its subfolders when the program folder is
// writable; the folders of the clipboard history and of the autosave
// copies are private to the user (0700). True when the data folder exists.
bool EnsureDataDir(bool programFolderWritable);

// ---- carried files -------------------------------------------------------------
// Writes a carried file (a resource path such as ":/support/schemes/HTML.hlr")
// through QSaveFile: on any failure the old file stays whole. False when
// the resource is missing or the write failed.
bool WriteEmbeddedFile(const QString& resource, const QString& path);
bool WriteBytes(const QString& path, const QByteArray& bytes);

// The help: the pages, the bundle ZKL.hlp (the contents page that opens
// them) and, when ZKL.hlp exists, the contents file ZKL.cnt.
void InstallHelp(bool programFolderWritable);
bool WriteHelpContents(const QString& path);
QByteArray HelpContentsBytes(); // the 25 lines, Windows-1251, CR LF

// The nine schemes into HL, in the order HTML, PERL, JAVA, VRML, XML, CSS,
// JS, VBS, PHP.
void InstallSchemes(bool programFolderWritable);
QStringList CarriedSchemeFiles(); // "HTML.hlr" ... in that order

// The two page templates and their entries in the template store.
void InstallTemplates();
void RegisterDefaultTemplates();
QByteArray TemplateFullBytes();
QByteArray TemplateSimpleBytes();
inline constexpr char kTemplateFullName[] = "template_html_full.html";
inline constexpr char kTemplateSimpleName[] = "template_html_simple.html";

// The icons: ZKL.ico, and the PNG the menu entry names (HTML Tidy is the
// system's own "tidy": nothing to write).
void InstallIconAndTidy(bool programFolderWritable);

// The desktop's menu entry: zelkora.desktop in the user's applications
// folder, pointing at this executable.
void CreateStartMenuShortcut();
QString DesktopEntryPath();
QByteArray DesktopEntryBytes(const QString& executable, const QString& icon);
// An argument of an Exec line, quoted as the desktop entry format wants it.
QString DesktopExecArgument(const QString& arg);

// Step 3 of the start-up: decides the start kind; on a new version shows
// the box and resets the ten keys; on a first start or a new version
// installs everything. A same-version start and a store error install
// nothing. AppVersion is stored afterwards by StoreAppVersion.
TStartKind CheckVersionAndInstall(QWidget* parent, bool programFolderWritable,
                                  const std::function<void()>& shellRegistrations = {});

// The whole installation of a first start or a new version, in order: the
// help, the schemes, the templates, the icon, then `shellRegistrations`
// (the open-with command and associations), and the menu entry on a first
// start only.
void InstallSupportFiles(bool firstStart, bool programFolderWritable,
                         const std::function<void()>& shellRegistrations = {});

// Tests watch what was written, in order (a path, or "templates" for the
// template entries).
using InstallObserver = std::function<void(const QString& written)>;
InstallObserver SetInstallObserver(InstallObserver observer);

// ---- help topics -----------------------------------------------------------------
// The topic name of a help context (1..20 are the topics of the contents
// in their order; 42 is the preview page's); empty for none.
QString HelpTopicOfContext(int helpContext);
// The topic names, in the order of the contents file.
QStringList HelpTopics();
// The page of a topic in the data folder.
QString HelpPagePath(const QString& topic);
// Opens the page of a help context, when the help was installed.
void OpenHelpAtContext(int helpContext);
// Makes the message seam and the dialogs' help buttons open our pages.
void InstallHelpOpener();

} // namespace zkl::install
