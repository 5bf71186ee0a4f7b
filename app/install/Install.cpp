/*
 * Prepares a start of the program: it decides whether this is a first start, a new version or
 * neither, and writes the carried files that such a start needs. CheckVersionAndInstall drives it:
 * StartKind reads the settings store, CheckNewVersion resets settings on a new version, and
 * InstallSupportFiles runs the separate installers. Apart from the template store entries, what
 * they write goes through WriteBytes, which replaces a file whole or leaves it alone and then
 * tells the observer. Two function-local statics hold the shared state, the decided start kind and
 * the observer. StoreAppVersion must run after the check, because the stored version is what the
 * check compares. The help functions also serve the running program, turning a context number into
 * a page of the data folder.
 */
#include "app/install/Install.h"
#include "core/WaitCursor.h"

#include <optional>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QSaveFile>
#include <QTranslator>
#include <QStandardPaths>
#include <QUrl>

#include "core/Stores.h"
#include "platform/OpenAddress.h"
#include "core/Constants.h"
#include "core/Routines.h"
#include "platform/CodePage.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"

// Resources of a static library are registered by hand.
static void InitSupportResources()
{
    // The static local makes the registration run once, however often the function is called. The
    // function stands outside the namespaces because Q_INIT_RESOURCE cannot be used inside one.
    static const bool done = [] {
        Q_INIT_RESOURCE(support);
        return true;
    }();
    (void)done;
}

namespace zkl::install {

namespace {

// Used both by InstallHelp, which writes the pages, and by HelpPagePath, which finds them again,
// so the two cannot drift apart.
const QString kHelpDirName = QStringLiteral("Help");
const QString kIconName = QStringLiteral("ZKL.ico");
// The menu entry's icon: desktops read PNG, SVG or XPM, not a Windows icon.
const QString kDesktopIconName = QStringLiteral("zelkora.png");
const QString kProductSite = QStringLiteral("https://zelkora.org");

// Holds the one observer that Report calls and SetInstallObserver exchanges. It is empty until
// someone sets it.
InstallObserver& ObserverSlot()
{
    static InstallObserver slot;
    return slot;
}

// The test is needed because calling an empty std::function throws.
void Report(const QString& written)
{
    if (ObserverSlot())
        ObserverSlot()(written);
}


// Lines of the system code page, each ended by CR LF.
QByteArray Cp1251Lines(const QStringList& lines)
{
    // The last line gets its CR LF too, and an empty string in the list becomes a bare CR LF,
    // which is how the templates get their blank line.
    QByteArray out;
    for (const QString& l : lines) {
        out += EncodeCp1251(l);
        out += "\r\n";
    }
    return out;
}

// False for a missing path and also for a plain file of that name.
bool DirExists(const QString& path) { return QFileInfo(path).isDir(); }

} // namespace

// Never empty, and IsNewVersion relies on that: a missing stored version reads as an empty string
// and so always differs from this text.
QString AppVersionText()
{
    const QString v = QStringLiteral(ZKL_VERSION_STRING);
    return v.isEmpty() ? QStringLiteral("0.0.0.0") : v;
}

// ---- the start kind ---------------------------------------------------------

namespace {
// Empty until DecideStartKind has run. While it is empty, StartKind, IsFirstRun and IsNewVersion
// look into the store at each call; afterwards they answer from this value alone.
std::optional<TStartKind>& DecidedStartKind()
{
    static std::optional<TStartKind> kind;
    return kind;
}
} // namespace

void DecideStartKind()
{
    // The old decision has to go first: StartKind returns a decided value without looking at the
    // store, so a second call would only confirm the first one.
    DecidedStartKind().reset();
    DecidedStartKind() = StartKind();
}

// Once a kind is decided this no longer follows the store: it stays true for the rest of the run
// even after the settings key has been created. A decided StoreError gives false here and in
// IsNewVersion.
bool IsFirstRun()
{
    if (DecidedStartKind())
        return *DecidedStartKind() == TStartKind::FirstStart;
    if (!TRegistry::StoreAvailable())
        return false;
    TRegistry reg;
    return !reg.KeyExists(ZklKey());
}

bool IsNewVersion()
{
    if (DecidedStartKind())
        return *DecidedStartKind() == TStartKind::NewVersion;
    if (!TRegistry::StoreAvailable())
        return false;
    TRegistry reg;
    if (!reg.KeyExists(ZklKey()) || !reg.OpenKey(ZklKey(), false))
        return false;
    // A key without AppVersion yields an empty string, which differs from any version text and so
    // counts as a new version.
    const QString stored = reg.ReadString(QStringLiteral("AppVersion")).value_or(QString());
    return stored != AppVersionText();
}

TStartKind StartKind()
{
    if (DecidedStartKind())
        return *DecidedStartKind();
    // This test must come before the other two. Both answer false for a store that is not
    // available, so without it such a start would pass for SameVersion.
    if (!TRegistry::StoreAvailable())
        return TStartKind::StoreError;
    if (IsFirstRun())
        return TStartKind::FirstStart;
    // Also SameVersion when the key exists but cannot be opened, since IsNewVersion answers false
    // then.
    return IsNewVersion() ? TStartKind::NewVersion : TStartKind::SameVersion;
}

// Names relative to the program's settings key; ResetLayoutKeys makes full paths of them with
// ZklSubKey. A name added here loses its stored settings at each change of version.
QStringList LayoutKeysReset()
{
    return {QStringLiteral("Toolbars"),    QStringLiteral("Toolbars_first"),   QStringLiteral("Layout"),
            QStringLiteral("Layout_first"), QStringLiteral("OptimizeLayout"),  QStringLiteral("Application"),
            QStringLiteral("ReplaceAddrsList"), QStringLiteral("CodeCheck"), QStringLiteral("MainForm"),
            QStringLiteral("Filters")};
}

void ResetLayoutKeys()
{
    TRegistry reg;
    for (const QString& key : LayoutKeysReset()) {
        const QString path = ZklSubKey(key);
        // On a new version some of these keys may never have been written; those are passed over.
        if (reg.KeyExists(path))
            reg.DeleteKey(path);
    }
}

// Does not store the new version itself. As long as IsNewVersion stays true, and a decided kind
// keeps it true for the whole run, each further call shows the box and deletes the keys again, so
// call it once per start.
bool CheckNewVersion(QWidget* parent)
{
    if (!IsNewVersion())
        return false;
    ShowMessage(MsgKind::Information,
                QStringLiteral("Обнаружен запуск новой версии программы ZKL!\n\rНекоторые установки будут загружены в "
                               "первоначальном виде!"),
                MsgButtons::Ok, parent);
    ResetLayoutKeys();
    return true;
}

// Call this only after the start kind has been used. If it ran before an undecided StartKind, the
// stored and the current version would already match and the new version would go unnoticed.
void StoreAppVersion()
{
    TRegistry reg;
    if (reg.OpenKey(ZklKey(), true))
        reg.WriteString(QStringLiteral("AppVersion"), AppVersionText());
}

// ---- the data folder -----------------------------------------------------------

namespace {

// Qt 6 asks for the file types of its file dialogs ("Folder", "Drive", "%1
// File") under a context its Russian catalogue does not have yet; the same
// texts stand there under the file dialog's context.
class TFileTypeTexts : public QTranslator {
public:
    // Only borrows base, which must live as long as this translator answers. LoadQtTranslations
    // gives both the same owner.
    TFileTypeTexts(const QTranslator* base, QObject* owner)
        : QTranslator(owner)
        , base_(base)
    {
    }
    // No catalogue is loaded into this object, so the base class would report it as empty, and
    // installTranslator returns false for an empty translator.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override
    {
        // A null string means "no translation here", and Qt then asks the translators installed
        // earlier. Other contexts therefore pass through untouched.
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0 && qstrcmp(context, "QFileIconProvider") != 0)
            return QString();
        return base_->translate("QFileDialog", source, disambiguation, n);
    }

private:
    const QTranslator* base_;
};

} // namespace

QList<QTranslator*> LoadQtTranslations(QObject* owner)
{
    QList<QTranslator*> loaded;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // qtbase holds the dialogs and buttons; the browser has texts of its own.
    for (const QString& name : {QStringLiteral("qtbase"), QStringLiteral("qtwebengine")}) {
        auto* t = new QTranslator(owner);
        // Qt builds the file name from name, prefix and locale and falls back to shorter forms,
        // for example from qtbase_ru_RU to qtbase_ru. A translator that fails to load or install
        // is deleted at once and does not appear in the result.
        if (t->load(QLocale(QLocale::Russian, QLocale::Russia), name, QStringLiteral("_"), folder)
            && QCoreApplication::installTranslator(t)) {
            loaded << t;
        } else {
            delete t;
        }
    }
    if (!loaded.isEmpty()) {
        // Installed last, because Qt asks the newest translator first. loaded.first() is qtbase,
        // which has the file dialog's texts, whenever that catalogue was loaded.
        auto* types = new TFileTypeTexts(loaded.first(), owner);
        if (QCoreApplication::installTranslator(types))
            loaded << types;
        else
            delete types;
    }
    return loaded;
}

// With a program folder that is not writable nothing is created, but a data folder that already
// exists still gives true. The results of the single steps are ignored; only the final look at the
// disk counts.
bool EnsureDataDir(bool programFolderWritable)
{
    if (programFolderWritable) {
        QDir dir;
        dir.mkpath(DataDir());
        for (const QString& sub : {kSchemesDirName, kWorksetsDirName, kMacrosDirName})
            dir.mkpath(DataDir() + QLatin1Char('/') + sub);
        // Every text copied and every unsaved document end up in these two:
        // nobody else may read them, even when the program folder is shared.
        for (const QString& sub : {QStringLiteral("ZKL_Clpb"), QStringLiteral("ZKL_Save")}) {
            const QString path = DataDir() + QLatin1Char('/') + sub;
            dir.mkpath(path);
            // Set on each call, not just at creation, so folders that already existed with wider
            // rights are narrowed as well.
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
    }
    return DirExists(DataDir());
}

// ---- carried files ----------------------------------------------------------------

bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    // QSaveFile collects the bytes in a temporary file and puts it in place of the target only at
    // commit. Returning before that leaves an existing file as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    if (!f.commit())
        return false;
    // Reached only after a successful commit, so the observer never hears of a file that was not
    // written.
    Report(path);
    return true;
}

bool WriteEmbeddedFile(const QString& resource, const QString& path)
{
    // Must precede the opening of the resource: until the resources are registered, the
    // ":/support/..." paths do not exist.
    InitSupportResources();
    QFile in(resource);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    return WriteBytes(path, in.readAll());
}

// ---- help --------------------------------------------------------------------------

namespace {

// A book is a heading and has no topic, so topic is null there. Titles are read as UTF-8 and
// topics as Latin-1, so a topic name must stay plain ASCII; it also serves as the file name of its
// page.
struct TContentsEntry {
    bool book;
    const char* title;
    const char* topic;
};

// The order matters beyond the contents page: HelpTopicOfContext counts the entries that are not
// books. Inserting or moving a topic shifts the help context numbers of those behind it, and each
// topic needs a carried page of the same name.
const TContentsEntry kContents[] = {
    {true, "Программа", nullptr},
    {false, "О программе", "AboutProgram"},
    {false, "Благодарности", "Thanks"},
    {true, "Работа в программе", nullptr},
    {false, "Структура программы", "StructureOfProgram"},
    {false, "Открытие файла", "FileOpen"},
    {false, "Сохранение документа", "FileSave"},
    {false, "Единство содержимого документа", "OneDocContent"},
    {false, "Создание файла", "FileCreate"},
    {false, "Печать документа", "FilePrint"},
    {false, "Меню Вид", "MenuView"},
    {false, "Справочники", "HelpTopics"},
    {false, "Просмотр и проверка", "Preview"},
    {true, "Работа в редакторе кода", nullptr},
    {false, "Работа в редакторе", "EditorWork"},
    {false, "Работа с буфером", "WorkWithClipbrd"},
    {false, "Вставить в редактор", "InsertIntoEditor"},
    {false, "Поиск текста", "TextSearch"},
    {false, "Исследование кода", "CodeExplorer"},
    {false, "Возможности разработчика", "DeveloperPossibilities"},
    {false, "Работа с макросами", "MacroWork"},
    {true, "Дополнительно", nullptr},
    {false, "Регулярные выражения", "RegExp"},
    {false, "Полезные советы", "Advices"},
};

} // namespace

QStringList HelpTopics()
{
    QStringList out;
    for (const auto& e : kContents)
        if (!e.book)
            out << QString::fromLatin1(e.topic);
    return out;
}

QString HelpTopicOfContext(int helpContext)
{
    // The dialogs number their help contexts by the topics of the contents,
    // books left out: 1 is the first topic, 20 the last. The preview
    // page's save error uses 42, which belongs to the preview topic.
    if (helpContext == 42)
        return QStringLiteral("Preview");
    // Context 3, for instance, takes topics[2], "StructureOfProgram". Numbers such as 0 or 21 fall
    // outside the list and give an empty string, which OpenHelpAtContext replaces by the first
    // topic.
    const QStringList topics = HelpTopics();
    if (helpContext >= 1 && helpContext <= topics.size())
        return topics[helpContext - 1];
    return {};
}

// Builds the path only; neither the topic nor the file is checked.
QString HelpPagePath(const QString& topic)
{
    return DataDir() + QLatin1Char('/') + kHelpDirName + QLatin1Char('/') + topic + QStringLiteral(".html");
}

QByteArray HelpContentsBytes()
{
    // After this base line a book is written as "1 title" and a topic as "2 title=topic@file". The
    // second entry becomes "2 О программе=AboutProgram@" followed by the help file name.
    QStringList lines{QStringLiteral(":BASE ZKL.hlp")};
    for (const auto& e : kContents) {
        if (e.book)
            lines << QStringLiteral("1 ") + QString::fromUtf8(e.title);
        else
            lines << QStringLiteral("2 ") + QString::fromUtf8(e.title) + QLatin1Char('=') + QString::fromLatin1(e.topic) +
                         QLatin1Char('@') + kHelpFileName;
    }
    return Cp1251Lines(lines);
}

bool WriteHelpContents(const QString& path)
{
    return WriteBytes(path, HelpContentsBytes());
}

void InstallHelp(bool programFolderWritable)
{
    TWaitCursor wait;
    const QString hlp = DataDir() + QLatin1Char('/') + kHelpFileName;
    if (DirExists(DataDir()) && programFolderWritable) {
        // The pages first, then the bundle's contents page that opens them.
        const QString pages = DataDir() + QLatin1Char('/') + kHelpDirName;
        QDir().mkpath(pages);
        // Tested again because the result of mkpath is ignored; without the folder the style sheet
        // and the pages are skipped, but the bundle is still tried.
        if (DirExists(pages)) {
            WriteEmbeddedFile(QStringLiteral(":/support/help/help.css"), pages + QStringLiteral("/help.css"));
            for (const QString& topic : HelpTopics())
                WriteEmbeddedFile(QStringLiteral(":/support/help/%1.html").arg(topic), HelpPagePath(topic));
        }
        WriteEmbeddedFile(QStringLiteral(":/support/help/ZKL.hlp"), hlp);
    }
    // Asks whether the bundle is on disk, not whether it was written just now. One left by an
    // earlier start is enough for the contents file to be refreshed.
    if (QFileInfo::exists(hlp) && DirExists(DataDir()) && programFolderWritable)
        WriteHelpContents(DataDir() + QLatin1Char('/') + kHelpContentsFileName);
}

bool OpenExternalAddress(const QUrl& url, QWidget* parent)
{
    return OpenAddress(url, parent);
}

void OpenHelpAtContext(int helpContext)
{
    // The bundle stands for "the help was installed"; without it the call ends silently, as it
    // also does when the page itself is missing.
    if (!QFileInfo::exists(DataDir() + QLatin1Char('/') + kHelpFileName))
        return;
    QString topic = HelpTopicOfContext(helpContext);
    // An unknown context still opens something: the first topic, AboutProgram.
    if (topic.isEmpty())
        topic = HelpTopics().constFirst();
    const QString page = HelpPagePath(topic);
    if (QFileInfo::exists(page))
        OpenExternalAddress(QUrl::fromLocalFile(page), QApplication::activeWindow());
}

void InstallHelpOpener()
{
    // The lambda captures nothing, so the opener may be kept for the whole run.
    SetHelpOpener([](int helpContext) { OpenHelpAtContext(helpContext); });
}

// ---- schemes ------------------------------------------------------------------------

QStringList CarriedSchemeFiles()
{
    // Each name is used twice by InstallSchemes, as the resource to read and as the file to write,
    // so a new entry needs a carried resource of exactly that name.
    QStringList out;
    for (const char* lang : {"HTML", "PERL", "JAVA", "VRML", "XML", "CSS", "JS", "VBS", "PHP"})
        out << QString::fromLatin1(lang) + QStringLiteral(".hlr");
    return out;
}

void InstallSchemes(bool programFolderWritable)
{
    TWaitCursor wait;
    if (programFolderWritable && !DirExists(SchemesDir()))
        QDir().mkpath(SchemesDir());
    for (const QString& name : CarriedSchemeFiles()) {
        // Looks at the folder again for each file, so when it could not be created all the writes
        // are skipped. Existing scheme files are overwritten.
        if (programFolderWritable && DirExists(SchemesDir()))
            WriteEmbeddedFile(QStringLiteral(":/support/schemes/") + name, SchemesDir() + QLatin1Char('/') + name);
    }
}

// ---- templates ------------------------------------------------------------------------

QByteArray TemplateFullBytes()
{
    // The bytes are Windows-1251, which the charset in the template's meta line declares, so the
    // two must change together. "[DATE]" is written as it stands; nothing is filled in here.
    return Cp1251Lines({
        QStringLiteral("<!-- Date created: [DATE] -->"),
        QStringLiteral("<!DOCTYPE HTML PUBLIC  \"-//W3C//DTD HTML 4.0  Transitional//RU\""),
        QStringLiteral("\"http://www.w3.org/TR/REC-html40/loose.dtd\">"),
        QStringLiteral("<html>"),
        QStringLiteral("  <head>"),
        QStringLiteral("    <title></title>"),
        QStringLiteral("    <meta http-equiv=\"Content-Language\" content=\"ru\">"),
        QStringLiteral("    <meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">"),
        QStringLiteral("    <meta name=\"author\" content=\"\">"),
        QStringLiteral("    <meta name=\"generator\" content=\"Zelkora (%1)\">").arg(kProductSite),
        QStringLiteral("    <meta name=\"keywords\" content=\"\">"),
        QStringLiteral("    <meta name=\"description\" content=\"\">"),
        QStringLiteral("    <link rel=\"stylesheet\" type=\"text/css\" href=\"\">"),
        QStringLiteral("    <link rel=\"shortcut icon\" type=\"image/x-icon\" href=\"\">"),
        QStringLiteral("  </head>"),
        QStringLiteral("  <body>"),
        QString(),
        QStringLiteral("  </body>"),
        QStringLiteral("</html>"),
    });
}

QByteArray TemplateSimpleBytes()
{
    return Cp1251Lines({QStringLiteral("<html>"), QStringLiteral("  <head>"), QStringLiteral("    <title></title>"),
                        QStringLiteral("  </head>"), QStringLiteral("  <body>"), QString(), QStringLiteral("  </body>"),
                        QStringLiteral("</html>")});
}

// Registers what lies on disk, whatever became of the latest write: a template from an earlier
// start is entered again even if overwriting it failed. "templates" is reported once for both, and
// not at all when neither file exists.
void RegisterDefaultTemplates()
{
    const QString full = DataDir() + QLatin1Char('/') + QLatin1String(kTemplateFullName);
    const QString simple = DataDir() + QLatin1Char('/') + QLatin1String(kTemplateSimpleName);
    bool any = false;
    if (QFileInfo::exists(full)) {
        SaveTemplate(QStringLiteral("Структура HTML"), full);
        any = true;
    }
    if (QFileInfo::exists(simple)) {
        SaveTemplate(QStringLiteral("Сокращенная структура HTML"), simple);
        any = true;
    }
    if (any)
        Report(QStringLiteral("templates"));
}

void InstallTemplates()
{
    // Guarded by the writes themselves only: a missing data folder makes
    // each write fail and be skipped.
    WriteBytes(DataDir() + QLatin1Char('/') + QLatin1String(kTemplateFullName), TemplateFullBytes());
    WriteBytes(DataDir() + QLatin1Char('/') + QLatin1String(kTemplateSimpleName), TemplateSimpleBytes());
    // Comes after both writes because it enters only files that exist.
    RegisterDefaultTemplates();
}

// ---- icon -------------------------------------------------------------------------------

void InstallIconAndTidy(bool programFolderWritable)
{
    TWaitCursor wait;
    if (programFolderWritable && !DirExists(DataDir()))
        QDir().mkpath(DataDir());
    if (programFolderWritable && DirExists(DataDir())) {
        WriteEmbeddedFile(QStringLiteral(":/support/ZKL.ico"), DataDir() + QLatin1Char('/') + kIconName);
        // Has to be written before CreateStartMenuShortcut runs, which names the icon only if this
        // file is there.
        WriteEmbeddedFile(QStringLiteral(":/support/zelkora.png"), DataDir() + QLatin1Char('/') + kDesktopIconName);
    }
    // HTML Tidy is the system's "tidy", found on PATH by the code check.
}

// ---- the menu entry -------------------------------------------------------------------------

QString DesktopEntryPath()
{
    // Can be empty when the system knows no such folder; CreateStartMenuShortcut then writes no
    // entry.
    const QString apps = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    return apps.isEmpty() ? QString() : apps + QStringLiteral("/zelkora.desktop");
}

QString DesktopExecArgument(const QString& arg)
{
    // Quoted as an argument of the Exec key, then escaped as a string value:
    // inside the quotes " ` $ \ take a backslash; every backslash of that
    // result is doubled by the string rule; "%" is written "%%".
    QString quoted;
    // This pass and the next cannot be swapped, because the second must also double the
    // backslashes added here. A "$" becomes \$ and then \\$, and a single backslash ends up as
    // four. The path /opt/a$b/50% comes out as "/opt/a\\$b/50%%", with its quotes.
    for (const QChar c : arg) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    QString out;
    for (const QChar c : quoted) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'%')
            out += QStringLiteral("%%");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    // The enclosing quotes are added last so that neither pass escapes them.
    return u'"' + out + u'"';
}

QByteArray DesktopEntryBytes(const QString& executable, const QString& icon)
{
    auto value = [](QString s) {
        // Backslashes go first. Done later, this would also double the ones that the next
        // replacements insert, and a line break would end as \\n, a backslash and a letter,
        // instead of \n.
        s.replace(u'\\', QStringLiteral("\\\\"));
        s.replace(u'\n', QStringLiteral("\\n"));
        s.replace(u'\r', QStringLiteral("\\r"));
        s.replace(u'\t', QStringLiteral("\\t"));
        return s;
    };
    QStringList lines{
        QStringLiteral("[Desktop Entry]"),
        QStringLiteral("Type=Application"),
        QStringLiteral("Name=Zelkora"),
        QStringLiteral("GenericName=Редактор веб-страниц"),
        QStringLiteral("Comment=Запуск редактора Zelkora для веб-разработчиков"),
        // %F: every chosen file, one argument each; the program opens them all.
        QStringLiteral("Exec=") + DesktopExecArgument(executable) + QStringLiteral(" %F"),
        QStringLiteral("Terminal=false"),
        QStringLiteral("Categories=Development;WebDevelopment;TextEditor;"),
        QStringLiteral("MimeType=text/html;text/css;text/xml;application/xml;text/javascript;application/javascript;"
                       "application/x-php;text/x-php;application/x-perl;text/x-perl;text/x-java;text/vbscript;"
                       "model/vrml;text/plain;application/xhtml+xml;application/xslt+xml;application/xml-dtd;"
                       "text/vnd.wap.wml;application/x-asp;"),
    };
    // Index 6 puts the icon between Exec (5) and Terminal (6). Lines added above must move this
    // number along. Without an icon the key is left out altogether.
    if (!icon.isEmpty())
        lines.insert(6, QStringLiteral("Icon=") + value(icon));
    // Unlike the help contents and the templates, this file is UTF-8 with plain LF line ends, as
    // desktop entries require.
    return lines.join(u'\n').toUtf8() + '\n';
}

// Replaces an existing entry. The path of the running executable is written into it, so the entry
// keeps pointing there if the program is moved later.
void CreateStartMenuShortcut()
{
    const QString path = DesktopEntryPath();
    if (path.isEmpty())
        return;
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return;
    const QString icon = DataDir() + QLatin1Char('/') + kDesktopIconName;
    WriteBytes(path, DesktopEntryBytes(QCoreApplication::applicationFilePath(),
                                       QFileInfo::exists(icon) ? icon : QString()));
}

// ---- all of it ------------------------------------------------------------------------------

void InstallSupportFiles(bool firstStart, bool programFolderWritable, const std::function<void()>& shellRegistrations)
{
    // No shell extension exists on this system: nothing to write or register.
    InstallHelp(programFolderWritable);
    // Each installer gives no result, so a failure in one does not stop those after it.
    InstallSchemes(programFolderWritable);
    InstallTemplates();
    InstallIconAndTidy(programFolderWritable);
    // The parameter defaults to an empty function, and calling that would throw.
    if (shellRegistrations)
        shellRegistrations();
    // No browser toolbar button exists here either.
    if (firstStart)
        CreateStartMenuShortcut();
}

TStartKind CheckVersionAndInstall(QWidget* parent, bool programFolderWritable,
                                  const std::function<void()>& shellRegistrations)
{
    // Read once and kept for all three uses below, so the tests and the returned value agree even
    // if the registrations or the installers change the store.
    const TStartKind kind = StartKind();
    // The reset comes before the installation, so whatever shellRegistrations stores is not
    // deleted by it.
    if (kind == TStartKind::NewVersion)
        CheckNewVersion(parent);
    if (kind == TStartKind::FirstStart || kind == TStartKind::NewVersion)
        InstallSupportFiles(kind == TStartKind::FirstStart, programFolderWritable, shellRegistrations);
    return kind;
}

// Hands back the previous observer so that the caller can restore it afterwards. An empty function
// turns the reports off.
InstallObserver SetInstallObserver(InstallObserver observer)
{
    InstallObserver old = std::move(ObserverSlot());
    ObserverSlot() = std::move(observer);
    return old;
}

} // namespace zkl::install
