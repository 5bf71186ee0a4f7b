#pragma once
// Shared routines: small text operations, paths and file names, file and
// drive queries, the recursive file search, fitting texts and paths into
// pixels, a few list-control helpers and system queries. Each is a plain
// function of its arguments.
//
// Paths on this system use "/", yet the routines that take a delimiter
// accept "\" and "/" alike, so texts written with either give the same shape
// of result (ParentPath("C:\w\") is "C:\", ParentPath("/w/") is "/").
#include <QChar>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <optional>

// The template and user-buffer stores belong with these routines.
#include "core/Stores.h"

class QIcon;
class QLabel;
class QListWidget;
class QsciScintilla;

namespace zkl {

// ---- text ----

// A user's text as a message quotes it: its first `maxChars` characters
// and "..." when it is longer, so that a box quoting a pattern or a name of
// thousands of characters still fits the screen.
constexpr int kQuotedTextChars = 60;
QString QuotedForMessage(const QString& text, int maxChars = kQuotedTextChars);

// Removes the leading and trailing characters of codes 0 to 32 (and only
// those: a no-break space stays).
QString TrimText(const QString& s);
QString TrimLeftText(const QString& s);
QString TrimRightText(const QString& s);

int CountChar(QChar c, const QString& s);
QString TextAfterTab(const QString& s);
QString LeadingNameChars(const QString& s);
QString ReverseString(const QString& s);
// false (and nothing done) for no list; otherwise the list is cleared and
// filled with the pieces.
bool SplitString(const QString& text, const QString& delimiter, QStringList* list);
QString TextBetweenChars(const QString& s, QChar open, QChar close);
QString JoinLinesTrimmed(const QString& s);
int CountNonBlank(const QStringList* list);
inline QString IfStr(bool flag, const QString& a, const QString& b) { return flag ? a : b; }
QString Unquote(const QString& s);
QString StripFirstLast(const QString& s);
bool IntInArray(int value, std::initializer_list<int> values);
bool IntInArray(int value, const QList<int>& values);
bool IsUrlText(const QString& s);
bool HasSingleDot(const QString& s);

// ---- paths and file names ----

QString ReplaceSlashes(const QString& s, QChar c);
// "/" or "\", or QChar(0) when the text holds no delimiter.
QChar PathDelimiterOf(const QString& s);
QString ParentPath(const QString& path);
bool StripCommonDirs(QString& a, QString& b);
QString MakeRelativePath(const QString& documentPath, const QString& targetPath);
QString InsertBeforeExt(const QString& name, const QString& insert);
QString RemoveBeforeExt(const QString& path, const QString& suffix);
bool IsArchiveExt(const QString& ext);
bool IsImageExt(const QString& ext);

// The program folder with a trailing "/": the executable's folder, or the
// folder named by ZKL_PROGRAM_DIR.
QString ProgramDir();
// The data folder ZKL_Main, without a trailing "/": in the program folder
// where that folder takes new files (the build folder, a copy of one's
// own), otherwise (a copy installed under /usr or /opt) in the user's data
// folder, $XDG_DATA_HOME/Zelkora/ZKL_Main.
QString DataDir();
// Whether a new file can be made in the folder; tests install their own
// answer (nullptr: the system's, a unique temporary file made and removed).
using FolderWritableProbe = std::function<bool(const QString& folder)>;
void SetFolderWritableProbe(FolderWritableProbe probe);
bool FolderWritable(const QString& folder);
QString WorksetsDir(); // DataDir() + "/WG"
QString SchemesDir();  // DataDir() + "/HL"
QString MacrosDir();   // DataDir() + "/Macros"
// This system has no Windows folder: the root folder stands in for it.
QString WindowsDir();

// ---- files and drives ----

// Size in bytes of the file the path names (no wildcards: "*", "?" and "["
// are legal in names here); 0 when there is none.
qint64 FileSizeOf(const QString& path);
QString FormatFileSize(qint64 bytes);
// "" when the file does not exist; a symbolic link gives its target;
// anything else (a ".lnk" file included) is the file itself.
QString ResolveShortcut(const QString& path);
// The executable's own version, "0.0.0.0" for any other file.
QString GetFileVersionStr(const QString& path);

enum class DriveKind { Unknown, Fixed, Removable, Network, CdRom };

// What the drive and access routines ask of the system; tests install their own.
class IFileSystemProbe {
public:
    virtual ~IFileSystemProbe() = default;
    // The kind of the mount that holds the path.
    virtual DriveKind KindOf(const QString& path) const = 0;
    virtual bool IsReadOnlyMount(const QString& path) const = 0;
    // Whether the permission bits let the current user write the file
    // (judged from the bits, as root passes every access test).
    virtual bool HasWriteBit(const QString& path) const = 0;
};
IFileSystemProbe& FileSystemProbe();
// Installs a probe; nullptr restores the system's. Returns the previous one.
IFileSystemProbe* SetFileSystemProbe(IFileSystemProbe* probe);
// The kind of a mount by its file-system type.
DriveKind ClassifyMount(const QString& fileSystemType, bool removableDevice);

bool IsFixedDrive(const QString& root);
bool IsCdRomDrive(const QString& root);
bool IsOnFixedDrive(const QString& path);
bool IsReadOnlyFile(const QString& path);

// The main window's flag that stops a running FindFiles at its next entry;
// find in files knows it as FindInFilesCancel. One flag, two names.
extern bool FileSearchCancelled;
inline bool& FindInFilesCancel = FileSearchCancelled;

// Appends the regular files of the folder (and its subfolders when asked)
// whose extension matches the mask. Directory links are followed, never
// into a folder already searched.
void FindFiles(const QString& folder, QStringList& list, const QString& mask, bool recurse);
// The same walk for any thread: `stop` is asked before each entry. The
// kernel's pseudo file systems (/proc, /sys, /dev, ...) are never entered;
// `unreadableFolders` gets the number of folders that could not be listed.
// `native`, when given, gets each file's path as the system names it: a
// name that is no UTF-8 (written in Windows-1251) is listed as the letters
// it shows in that code page, and only its native path opens it.
QStringList ListMatchingFiles(const QString& folder, const QString& mask, bool recurse,
                              const std::function<bool()>& stop, int* unreadableFolders = nullptr,
                              QList<QByteArray>* native = nullptr);
// A native path as the user reads it: UTF-8, or Windows-1251 for each part
// of it that is no UTF-8.
QString FileNameFromNative(const QByteArray& native);

// ---- pixel fitting ----

int TextWidthPx(const QString& text, const QString& fontName = QString(), bool bold = false,
                bool pad = false);
QString FitTextWithEllipsis(const QString& text, int width);
// The same cut with any measure of a text's width in pixels.
QString FitPrefixWithEllipsis(const QString& text, int width, const std::function<int(QStringView)>& measure);
QString ShortenPathOnce(const QString& path);
QString FitPathToWidth(const QString& path, int width);

// ---- controls, editor and keyboard ----

// Image list boxes keep each item's image index under this role.
inline constexpr int ImageIndexRole = Qt::UserRole + 77;
void SetAllItemImages(QListWidget* box, int imageIndex);
// The same with the picture the list shows for that image (a theme icon).
void SetAllItemImages(QListWidget* box, int imageIndex, const QIcon& picture);
int IndexOfItemBeforeTab(const QListWidget* box, const QString& word);
void SetLabelNow(QLabel* label, const QString& text);

// The colour dialog the main window provides; PickColor gives the start
// colour back when it is cancelled. Tests install their own.
using ColorChooser = std::function<std::optional<QColor>(const QColor& start)>;
void SetColorChooser(ColorChooser chooser);
QColor PickColor(const QColor& color);

int FirstNonBlankCol(const QString& lineText);
int FirstNonBlankCol(const QsciScintilla* editor);

// Whether the program is the active application. The main window keeps it
// up to date (ConnectAppActive); tests set it.
bool AppActive();
void SetAppActive(bool active);
void ConnectAppActive();

// ---- system queries ----

bool HkcuKeyExists(const QString& key);
QString TotalMemoryText();
QString WindowsVersionText();

} // namespace zkl
