/*
 * Offers free functions for text, paths, drives, file search, pixel fitting and small widget and
 * system queries. The path helpers accept both "/" and "\" and work on the strings alone, without
 * asking the disk. Drive questions go through a replaceable probe, and the folder-writable test
 * and the colour chooser can be replaced in the same way. The file search walks folders by their
 * raw byte names and turns them into text only for the result. The probe, the chosen data folder
 * and the active flag are file-level state without locks.
 */
#include "core/Routines.h"

#include <QIcon>
#include <QTemporaryFile>
#include <QStandardPaths>
#include <QApplication>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QSet>
#include <QStorageInfo>
#include <QSysInfo>
#include <Qsci/qsciscintilla.h>

#include <dirent.h>
#include <grp.h>
#include <algorithm>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "core/Constants.h"
#include "core/FileWalk.h"
#include "platform/CodePage.h"
#include "platform/Registry.h"

namespace zkl {

// FindFiles reads this before each entry and does not reset it: a search begun while it is true
// stops at its first entry.
bool FileSearchCancelled = false;

namespace {

// Tabs, line ends and the other control characters count as blank; a no-break space (code 160)
// does not.
bool IsBlankCode(QChar c) { return c.unicode() <= 32; }

bool IsDelimiter(QChar c) { return c == QLatin1Char('\\') || c == QLatin1Char('/'); }

// A missing delimiter gives -1, so the larger of the two positions is the last one present, or -1
// when there is none.
int LastDelimiter(const QString& s)
{
    return qMax(s.lastIndexOf(QLatin1Char('\\')), s.lastIndexOf(QLatin1Char('/')));
}

int FirstDelimiter(const QString& s)
{
    for (int i = 0; i < s.size(); ++i)
        if (IsDelimiter(s[i]))
            return i;
    return -1;
}

int CountDelimiters(const QString& s)
{
    return CountChar(QLatin1Char('\\'), s) + CountChar(QLatin1Char('/'), s);
}

// The extension check shared by IsArchiveExt and IsImageExt.
bool ExtIn(const QString& ext, const QStringList& list)
{
    if (ext.isEmpty())
        return false;
    // ".ZIP " becomes "zip"; the lists must therefore hold lower-case names without the dot.
    QString e = TrimText(ext).toLower();
    if (e.startsWith(QLatin1Char('.')))
        e.remove(0, 1);
    return list.contains(e);
}

int DefaultTextWidth(const QString& s)
{
    return QFontMetrics(QApplication::font()).horizontalAdvance(s);
}

} // namespace

// ---- text ----

QString QuotedForMessage(const QString& text, int maxChars)
{
    if (text.size() <= maxChars)
        return text;
    // The limit counts UTF-16 units of the text alone; the three dots come on top of it.
    qsizetype cut = maxChars;
    if (cut > 0 && text[cut - 1].isHighSurrogate())
        --cut; // a character is never cut in two
    return text.left(cut) + QStringLiteral("...");
}

QString TrimText(const QString& s)
{
    return TrimRightText(TrimLeftText(s));
}

QString TrimLeftText(const QString& s)
{
    int i = 0;
    while (i < s.size() && IsBlankCode(s[i]))
        ++i;
    return s.mid(i);
}

QString TrimRightText(const QString& s)
{
    int n = s.size();
    while (n > 0 && IsBlankCode(s[n - 1]))
        --n;
    return s.left(n);
}

int CountChar(QChar c, const QString& s)
{
    return int(s.count(c));
}

// Without a tab the result is empty, not the whole text. Only the first tab splits: "a", tab, "b",
// tab, "c" gives "b", tab, "c".
QString TextAfterTab(const QString& s)
{
    int i = s.indexOf(QLatin1Char('\t'));
    return i < 0 ? QString() : s.mid(i + 1);
}

// Only ASCII letters and digits, "_", "-" and "!" pass, so "my_file-1.txt" gives "my_file-1"; a
// text that starts with another character gives an empty string.
QString LeadingNameChars(const QString& s)
{
    int n = 0;
    for (; n < s.size(); ++n) {
        const char16_t c = s[n].unicode();
        bool ok = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')
                  || c == u'_' || c == u'-' || c == u'!';
        if (!ok)
            break;
    }
    return s.left(n);
}

QString ReverseString(const QString& s)
{
    QString r(s);
    std::reverse(r.begin(), r.end());
    return r;
}

// Empty parts between delimiters are kept, but a delimiter at the very end adds none: "a,,b,"
// gives "a", "" and "b". An empty text gives an empty list and still returns true; false means
// that list was null.
bool SplitString(const QString& text, const QString& delimiter, QStringList* list)
{
    if (!list)
        return false;
    list->clear();
    QString rest = text;
    while (!rest.isEmpty()) {
        // An empty delimiter would be found at position 0 and remove nothing, so the loop would
        // never end; -1 takes the whole rest as one item.
        int pos = delimiter.isEmpty() ? -1 : int(rest.indexOf(delimiter));
        if (pos < 0) {
            list->append(rest);
            break;
        }
        list->append(rest.left(pos));
        rest.remove(0, pos + delimiter.size());
    }
    return true;
}

// Works from the first open and the first close character: "x(a/)" with "(" and ")" gives "a", as
// one trailing "/" is dropped. If either character is missing the whole text is the basis, and if
// close does not come after open the result is empty.
QString TextBetweenChars(const QString& s, QChar open, QChar close)
{
    QString r = s;
    int a = s.indexOf(open);
    int b = s.indexOf(close);
    if (a >= 0 && b >= 0)
        r = b > a ? s.mid(a + 1, b - a - 1) : QString();
    if (r.endsWith(QLatin1Char('/')))
        r.chop(1);
    return r;
}

QString JoinLinesTrimmed(const QString& s)
{
    if (s.isEmpty())
        return QString();
    QString normal = s;
    // The pairs go first: turning "\r" into "\n" before that would make two line ends of each pair
    // and put a second space between the lines.
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QString out;
    for (const QString& line : normal.split(QLatin1Char('\n')))
        out += TrimText(line) + QLatin1Char(' ');
    return TrimText(out);
}

int CountNonBlank(const QStringList* list)
{
    if (!list)
        return 0;
    int n = 0;
    for (const QString& s : *list)
        if (!TrimText(s).isEmpty())
            ++n;
    return n;
}

QString Unquote(const QString& s)
{
    // Either quote character counts at either end, and only one pair comes off.
    auto quote = [](QChar c) { return c == QLatin1Char('"') || c == QLatin1Char('\''); };
    if (s.size() >= 2 && quote(s.front()) && quote(s.back()))
        return s.mid(1, s.size() - 2);
    return s;
}

QString StripFirstLast(const QString& s)
{
    return s.size() >= 2 ? s.mid(1, s.size() - 2) : s;
}

bool IntInArray(int value, std::initializer_list<int> values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

bool IntInArray(int value, const QList<int>& values)
{
    return values.contains(value);
}

bool IsUrlText(const QString& s)
{
    QString t = TrimText(s).toLower();
    if (t.isEmpty())
        return false;
    // "https://" too: without it a secure link that lacks "www." would not
    // count as an address.
    static const char* const marks[] = {"www.",    "http://", "https://", "mailto:", "ftp://",
                                        "file:///", "telnet:", "news:",    "wais:",   "gopher://"};
    // A mark may stand anywhere, so a sentence with an address inside it counts too.
    for (const char* m : marks)
        if (t.contains(QLatin1String(m)))
            return true;
    return false;
}

// Looks for a dot with no dot beside it and at least one character after it: "a.b" and ".a" have
// one, "a..b" and "a." do not.
bool HasSingleDot(const QString& s)
{
    for (int i = 0; i + 1 < s.size(); ++i) {
        if (s[i] == QLatin1Char('.') && (i == 0 || s[i - 1] != QLatin1Char('.'))
            && s[i + 1] != QLatin1Char('.'))
            return true;
    }
    return false;
}

// ---- paths and file names ----

QString ReplaceSlashes(const QString& s, QChar c)
{
    QString r = s;
    for (QChar& ch : r)
        if (IsDelimiter(ch))
            ch = c;
    return r;
}

// The delimiter used more often wins and a tie goes to "\". A null character means there is none,
// which callers must test before they append it.
QChar PathDelimiterOf(const QString& s)
{
    int slashes = CountChar(QLatin1Char('/'), s);
    int backslashes = CountChar(QLatin1Char('\\'), s);
    if (slashes > backslashes)
        return QLatin1Char('/');
    if (backslashes > 0)
        return QLatin1Char('\\');
    return QChar(0);
}

// Gives the folder above, ending with a delimiter: "/a/b/" loses its last slash, is cut to "/a"
// and comes back as "/a/". A bare name without delimiters comes back unchanged.
QString ParentPath(const QString& path)
{
    QString s = path;
    if (FirstDelimiter(s) >= 0) {
        if (!s.isEmpty() && IsDelimiter(s.back()))
            s.chop(1);
        int last = LastDelimiter(s);
        if (last >= 0)
            s.truncate(last);
    }
    // The root of a path that starts with a delimiter stays the root
    // ("/a/" and "/" give "/"), as "C:\a\" gives "C:\".
    if (s.isEmpty() && !path.isEmpty() && IsDelimiter(path.front()))
        return path.left(1);
    if (s.isEmpty() || IsDelimiter(s.back()))
        return s;
    QChar d = PathDelimiterOf(s);
    // The cut may have removed the only delimiter: "C:\a" leaves "C:", so the kind is taken from
    // the full path to give "C:\".
    if (d.isNull())
        d = PathDelimiterOf(path);
    if (!d.isNull())
        s += d;
    return s;
}

// Removes equal leading folders from both strings in place: "/a/b/x" and "/a/c/y" become "b/x" and
// "c/y". The comparison is case-sensitive, and the last name stays even when equal, because a part
// goes only together with the delimiter after it.
bool StripCommonDirs(QString& a, QString& b)
{
    bool removed = false;
    for (;;) {
        int ia = FirstDelimiter(a);
        int ib = FirstDelimiter(b);
        if (ia < 0 || ib < 0 || a.left(ia) != b.left(ib))
            break;
        a.remove(0, ia + 1);
        b.remove(0, ib + 1);
        removed = true;
    }
    return removed;
}

// With document "/a/b/x" and target "/a/c/y" the common part goes, one folder is left to climb,
// and the result is "../c/y". Paths with no common start, such as those on two drive letters, give
// the target unchanged.
QString MakeRelativePath(const QString& documentPath, const QString& targetPath)
{
    QString d = documentPath;
    QString t = targetPath;
    if (!StripCommonDirs(d, t))
        return targetPath;
    QString up;
    // Each delimiter left in the document's path stands for one folder to climb out of.
    for (int i = CountDelimiters(d); i > 0; --i)
        up += QLatin1String("../");
    return ReplaceSlashes(up + t, QLatin1Char('/'));
}

// The first dot counts as the start of the extension: "a.tar.gz" with "_1" gives "a_1.tar.gz".
QString InsertBeforeExt(const QString& name, const QString& insert)
{
    int dot = name.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return name + insert;
    return name.left(dot) + insert + name.mid(dot);
}

// Undoes InsertBeforeExt on a full path: "/d/page_en.html" with "_en" gives "/d/page.html". The
// folder is split off first, so that a dot in a folder name is not taken for the extension.
QString RemoveBeforeExt(const QString& path, const QString& suffix)
{
    if (!path.contains(QLatin1Char('.')) || !path.contains(suffix)
        || suffix.contains(QLatin1Char('.')))
        return path;
    int cut = LastDelimiter(path) + 1;
    QString folder = path.left(cut);
    QString name = path.mid(cut);
    int dot = name.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return path;
    // The cut never reaches back past the start of the name.
    int n = qMin(int(suffix.size()), dot);
    return folder + name.left(dot - n) + name.mid(dot);
}

bool IsArchiveExt(const QString& ext)
{
    return ExtIn(ext, ArchiveExts);
}

bool IsImageExt(const QString& ext)
{
    return ExtIn(ext, ImageExts);
}

// The result ends with "/", and DataDir relies on that when it appends a name directly. The
// environment variable, when set and not empty, wins over the executable's folder.
QString ProgramDir()
{
    QString dir = qEnvironmentVariable(kProgramDirEnv);
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath();
    dir = QDir(dir).absolutePath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

namespace {
FolderWritableProbe g_folderWritable;
// The program folder the data folder was last chosen for, and the choice.
QString g_dataDirFor;
QString g_dataDir;
} // namespace

void SetFolderWritableProbe(FolderWritableProbe probe)
{
    g_folderWritable = std::move(probe);
    // Forgets the cached choice, so the next DataDir asks the new probe.
    g_dataDirFor.clear();
}

bool FolderWritable(const QString& folder)
{
    if (g_folderWritable)
        return g_folderWritable(folder);
    // A file of our own with a unique name, never one someone may have
    // planted under a fixed name.
    QTemporaryFile f(QDir(folder).filePath(QStringLiteral("TempFile-XXXXXX.temp")));
    // Creating a file also takes in read-only mounts and access lists, which the permission bits
    // do not show.
    if (!f.open())
        return false;
    f.close();
    f.remove();
    return true;
}

// Only names the folder and does not create it. The result has no trailing "/", so the functions
// below add one.
QString DataDir()
{
    const QString program = ProgramDir();
    if (program != g_dataDirFor) {
        // Chosen once per program folder: the probe writes a file.
        g_dataDirFor = program;
        if (FolderWritable(program)) {
            g_dataDir = program + kDataDirName;
        } else {
            // Without a user data location the program folder is used after all, so the result is
            // never empty.
            const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
            g_dataDir = user.isEmpty() ? program + kDataDirName
                                       : user + QStringLiteral("/Zelkora/") + kDataDirName;
        }
    }
    return g_dataDir;
}

QString WorksetsDir()
{
    return DataDir() + QLatin1Char('/') + kWorksetsDirName;
}

QString SchemesDir()
{
    return DataDir() + QLatin1Char('/') + kSchemesDirName;
}

QString MacrosDir()
{
    return DataDir() + QLatin1Char('/') + kMacrosDirName;
}

QString WindowsDir()
{
    return QStringLiteral("/");
}

// ---- files and drives ----

qint64 FileSizeOf(const QString& path)
{
    // isFile looks through links, so a link to a file gives the target's size; folders and missing
    // files give 0.
    QFileInfo fi(path);
    return fi.isFile() ? fi.size() : 0;
}

QString FormatFileSize(qint64 bytes)
{
    const QChar point = QLocale::system().decimalPoint().front();
    // asprintf writes "." whatever the locale, so the system's decimal point is put in afterwards.
    auto fmt = [&](double v, const char* unit) {
        QString s = QString::asprintf("%.2f", v);
        s.replace(QLatin1Char('.'), point);
        return s + QLatin1Char(' ') + QLatin1String(unit);
    };
    constexpr qint64 kGB = qint64(1) << 30, kMB = qint64(1) << 20, kKB = 1024;
    // The whole division picks the largest unit that goes in at least once: 1536 bytes give "1.50
    // KB", 1023 bytes stay "1023 Bytes".
    if (bytes / kGB > 0)
        return fmt(double(bytes) / double(kGB), "GB");
    if (bytes / kMB > 0)
        return fmt(double(bytes) / double(kMB), "MB");
    if (bytes / kKB > 0)
        return fmt(double(bytes) / double(kKB), "KB");
    return QString::number(bytes) + QStringLiteral(" Bytes");
}

// A link is followed to the end of its chain and a plain path comes back as it is. A missing file
// or a broken link gives an empty string, because exists() looks at the target.
QString ResolveShortcut(const QString& path)
{
    QFileInfo fi(path);
    if (!fi.exists())
        return QString();
    if (fi.isSymLink()) {
        QString target = fi.canonicalFilePath();
        return target.isEmpty() ? path : target;
    }
    return path;
}

// Only the running program has a real version here. Both paths are made canonical, so a link to
// the executable is recognised too; a missing file has an empty canonical path and must not match.
QString GetFileVersionStr(const QString& path)
{
    QString me = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    QString it = QFileInfo(path).canonicalFilePath();
    if (!it.isEmpty() && it == me)
        return QStringLiteral(ZKL_VERSION_STRING);
    return QStringLiteral("0.0.0.0");
}

DriveKind ClassifyMount(const QString& fileSystemType, bool removableDevice)
{
    const QString t = fileSystemType.toLower();
    // Optical and network types are settled before the removable flag is looked at, so a disc in a
    // removable drive is still CdRom.
    if (t == QLatin1String("iso9660") || t == QLatin1String("udf"))
        return DriveKind::CdRom;
    static const QStringList network = {
        QStringLiteral("nfs"),        QStringLiteral("nfs4"),      QStringLiteral("cifs"),
        QStringLiteral("smb3"),       QStringLiteral("smbfs"),     QStringLiteral("ncpfs"),
        QStringLiteral("sshfs"),      QStringLiteral("fuse.sshfs"), QStringLiteral("afs"),
        QStringLiteral("ceph"),       QStringLiteral("glusterfs"), QStringLiteral("fuse.glusterfs"),
        QStringLiteral("davfs"),      QStringLiteral("fuse.davfs2"), QStringLiteral("fuse.rclone")};
    if (network.contains(t))
        return DriveKind::Network;
    if (t.isEmpty())
        return DriveKind::Unknown;
    if (removableDevice)
        return DriveKind::Removable;
    return DriveKind::Fixed;
}

namespace {

// The mount of a path, asked of its nearest existing folder.
QStorageInfo MountOf(const QString& path)
{
    // The path is made absolute and clean so that each step of the loop goes up exactly one
    // folder: for "/mnt/new/file" with only "/mnt" present, "/mnt" is asked.
    QFileInfo fi(QDir::cleanPath(QDir(path).absolutePath()));
    while (!fi.exists()) {
        QString up = fi.absolutePath();
        // The root is its own parent; without this test the loop could not end there.
        if (up == fi.absoluteFilePath())
            return QStorageInfo();
        fi = QFileInfo(up);
    }
    return QStorageInfo(fi.absoluteFilePath());
}

bool RemovableDevice(const QByteArray& device)
{
    // Sources such as "tmpfs" or a server's share are no block devices and have nothing to look
    // up.
    if (!device.startsWith("/dev/"))
        return false;
    // Links such as those under /dev/mapper lead to the kernel's own device name, which
    // /sys/class/block uses.
    QString name = QFileInfo(QString::fromLocal8Bit(device)).canonicalFilePath().section(QLatin1Char('/'), -1);
    if (name.isEmpty())
        return false;
    // A partition's folder lies inside its disk's folder.
    QString sys = QFileInfo(QStringLiteral("/sys/class/block/") + name).canonicalFilePath();
    // The first file that opens decides: a whole disk has its own "removable" file, a partition
    // finds the one of the disk above it.
    for (const QString& candidate : {sys + QStringLiteral("/removable"),
                                     sys + QStringLiteral("/../removable")}) {
        QFile f(candidate);
        if (f.open(QIODevice::ReadOnly))
            return f.readAll().trimmed() == "1";
    }
    return false;
}

// The built-in probe, which asks the running system afresh at each call and keeps nothing between
// calls.
class SystemProbe : public IFileSystemProbe {
public:
    DriveKind KindOf(const QString& path) const override
    {
        QStorageInfo st = MountOf(path);
        if (!st.isValid())
            return DriveKind::Unknown;
        return ClassifyMount(QString::fromLatin1(st.fileSystemType()), RemovableDevice(st.device()));
    }
    bool IsReadOnlyMount(const QString& path) const override
    {
        QStorageInfo st = MountOf(path);
        return st.isValid() && st.isReadOnly();
    }
    bool HasWriteBit(const QString& path) const override
    {
        struct stat sb {};
        // A file that cannot be examined counts as not writable; IsReadOnlyFile rules out missing
        // files before it asks.
        if (::stat(QFile::encodeName(path).constData(), &sb) != 0)
            return false;
        // As in the kernel's own check, the first class that matches decides alone: an owner
        // without the write bit is refused even when the group or others may write.
        if (sb.st_uid == ::geteuid())
            return sb.st_mode & S_IWUSR;
        bool inGroup = sb.st_gid == ::getegid();
        if (!inGroup) {
            gid_t groups[256];
            int n = ::getgroups(256, groups);
            for (int i = 0; i < n && !inGroup; ++i)
                inGroup = groups[i] == sb.st_gid;
        }
        return inGroup ? (sb.st_mode & S_IWGRP) : (sb.st_mode & S_IWOTH);
    }
};

SystemProbe g_systemProbe;
IFileSystemProbe* g_probe = &g_systemProbe;

} // namespace

IFileSystemProbe& FileSystemProbe()
{
    return *g_probe;
}

// The probe is not owned here and must live as long as it is set. The return value is nullptr when
// the built-in probe was in place, so handing it back later restores the earlier state either way.
IFileSystemProbe* SetFileSystemProbe(IFileSystemProbe* probe)
{
    IFileSystemProbe* previous = g_probe;
    g_probe = probe ? probe : &g_systemProbe;
    return previous == &g_systemProbe ? nullptr : previous;
}

// An empty root is refused first, because MountOf would take an empty path for the current folder.
bool IsFixedDrive(const QString& root)
{
    return !root.isEmpty() && FileSystemProbe().KindOf(root) == DriveKind::Fixed;
}

bool IsCdRomDrive(const QString& root)
{
    return !root.isEmpty() && FileSystemProbe().KindOf(root) == DriveKind::CdRom;
}

bool IsOnFixedDrive(const QString& path)
{
    return IsFixedDrive(path);
}

// One reason is enough: a disc, a read-only mount or a missing write bit. A path that does not
// exist is not read-only.
bool IsReadOnlyFile(const QString& path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    const IFileSystemProbe& p = FileSystemProbe();
    return p.KindOf(path) == DriveKind::CdRom || p.IsReadOnlyMount(path) || !p.HasWriteBit(path);
}

namespace {

// Both numbers are needed, since inode numbers repeat from one file system to another.
struct FolderId {
    dev_t dev;
    ino_t ino;
    bool operator==(const FolderId& o) const { return dev == o.dev && ino == o.ino; }
};
size_t qHash(const FolderId& id, size_t seed = 0) { return qHashMulti(seed, id.dev, id.ino); }

// Shared by every level of one walk. ext and stop are references, so what they refer to must
// outlive the walk.
struct WalkState {
    const QString& ext;
    bool recurse;
    QSet<FolderId> seen;
    const std::function<bool()>& stop;
    TPseudoFileSystems pseudo;
    int unreadable = 0;
};

// Walks by the names' own bytes: a name that is no UTF-8 would not survive
// a trip through text.
void FindFilesIn(const QByteArray& encoded, QStringList& list, QList<QByteArray>* native, WalkState& w)
{
    // The empty string stands for the root, so that the prefix below becomes "/" and not "//".
    DIR* dir = ::opendir(encoded.isEmpty() ? "/" : encoded.constData());
    if (!dir) {
        ++w.unreadable;
        return;
    }
    // One pass over the entries; the kind the folder tells spares a stat
    // of every plain file.
    struct Entry {
        QByteArray name;
        unsigned char type;
    };
    // The entries are gathered and the folder closed before the walk goes deeper, so a deep tree
    // does not hold one open folder per level.
    std::vector<Entry> entries;
    while (const dirent* d = ::readdir(dir)) {
        if (d->d_name[0] == '.' && (d->d_name[1] == 0 || (d->d_name[1] == '.' && d->d_name[2] == 0)))
            continue;
        entries.push_back(Entry{QByteArray(d->d_name), d->d_type});
    }
    ::closedir(dir);
    // readdir promises no order; sorting by bytes makes the result repeatable, with ASCII capitals
    // before small letters.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    const QByteArray prefix = encoded + '/';
    for (const Entry& e : entries) {
        // This return leaves one level only; the levels above ask stop() again at their next
        // entry, so it should go on answering true.
        if (w.stop())
            return;
        const QByteArray fullBytes = prefix + e.name;
        bool isDir = e.type == DT_DIR, isReg = e.type == DT_REG;
        struct stat sb {};
        // Links and entries of unknown kind need stat to tell what they lead to, and folders need
        // it for their device and inode. Only entries already known to be plain files skip it.
        if (isDir || !isReg) {
            if (::stat(fullBytes.constData(), &sb) != 0)
                continue; // a broken link
            isDir = S_ISDIR(sb.st_mode);
            isReg = S_ISREG(sb.st_mode);
        }
        if (isDir) {
            if (!w.recurse)
                continue;
            const FolderId id{sb.st_dev, sb.st_ino};
            // Without this test a link to a parent folder would send the walk round without end.
            if (w.seen.contains(id))
                continue; // a link back into a folder already searched
            w.seen.insert(id);
            if (w.pseudo.Contains(fullBytes, sb.st_dev))
                continue; // /proc, /sys, /dev and their kind hold no files to search
            FindFilesIn(fullBytes, list, native, w);
        } else if (isReg) {
            // Devices, pipes and sockets would block a reader: regular files only.
            const qsizetype dot = e.name.lastIndexOf('.');
            // The name's part from its last dot is compared without regard to case, so ".txt" also
            // finds "A.TXT"; an empty ext takes files with no dot as well.
            if (w.ext.isEmpty()
                || (dot >= 0 && FileNameFromNative(e.name.mid(dot)).compare(w.ext, Qt::CaseInsensitive) == 0)) {
                // Both lists grow in the same step, so the text and the bytes of one file are
                // added in the same order.
                list.append(FileNameFromNative(fullBytes));
                if (native)
                    native->append(fullBytes);
            }
        }
    }
}

} // namespace

// A name that is valid UTF-8 is decoded whole. Otherwise each path part is judged alone, so one
// odd name does not change how its folders read. Text made that way may not lead back to the file,
// which is why the search can return the native bytes too.
QString FileNameFromNative(const QByteArray& native)
{
    if (IsValidUtf8(native))
        return QFile::decodeName(native);
    QStringList parts;
    for (const QByteArray& part : native.split('/'))
        parts << (IsValidUtf8(part) ? QString::fromUtf8(part) : DecodeCp1251(part));
    return parts.join(QLatin1Char('/'));
}

QStringList ListMatchingFiles(const QString& folder, const QString& mask, bool recurse,
                              const std::function<bool()>& stop, int* unreadableFolders, QList<QByteArray>* native)
{
    QStringList list;
    const QString m = mask.contains(QLatin1Char('.')) ? mask : QStringLiteral("*.*");
    // "*.txt" gives ".txt". A mask without a dot has become "*.*" above, and that gives an empty
    // ext, which matches every regular file.
    const QString ext = m == QLatin1String("*.*") ? QString() : m.mid(m.indexOf(QLatin1Char('.')));
    QString root = folder;
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    struct stat sb {};
    const QByteArray rootBytes = QFile::encodeName(root);
    // This return comes before unreadableFolders is written, so the caller must give it a starting
    // value.
    if (::stat(rootBytes.constData(), &sb) != 0 || !S_ISDIR(sb.st_mode))
        return list;
    // The starting folder is marked as seen at once, so a link back to it is not searched a second
    // time.
    WalkState w{ext, recurse, {FolderId{sb.st_dev, sb.st_ino}}, stop, {}, 0};
    if (!w.pseudo.Contains(rootBytes, sb.st_dev))
        FindFilesIn(root == QLatin1String("/") ? QByteArray() : rootBytes, list, native, w);
    if (unreadableFolders)
        *unreadableFolders = w.unreadable;
    return list;
}

// Adds to what list already holds. Events are handled before each entry, so a click can set
// FileSearchCancelled; other handlers may run then too, and list must stay alive until the search
// returns.
void FindFiles(const QString& folder, QStringList& list, const QString& mask, bool recurse)
{
    list += ListMatchingFiles(folder, mask, recurse, [] {
        QCoreApplication::processEvents();
        return FileSearchCancelled;
    });
}

// ---- pixel fitting ----

int TextWidthPx(const QString& text, const QString& fontName, bool bold, bool pad)
{
    if (text.isEmpty())
        return 0;
    QFont font = QApplication::font();
    if (!fontName.isEmpty())
        font.setFamily(fontName); // resolves aliases such as "Courier New"
    font.setBold(bold);
    return QFontMetrics(font).horizontalAdvance(text) + (pad ? 10 : 0);
}

// Cuts the end off in steps of three characters and takes the fewest steps whose prefix fits; j
// counts the steps, and 0 means the whole text. The halving relies on measure never giving a
// shorter prefix a larger width. The dots are not measured: the 10 taken off the width leaves room
// for them.
QString FitPrefixWithEllipsis(const QString& text, int width, const std::function<int(QStringView)>& measure)
{
    if (TrimText(text).isEmpty())
        return text;
    // The design drops three characters at a time until the text fits;
    // the same cut is found by halving, measuring only prefixes of about
    // the kept length (a minified line is 100 K characters).
    const int limit = width > 10 ? width - 10 : width;
    const qsizetype n = text.size();
    // For 10 characters this gives 3, with lengths 7, 4 and 1; for 3 or fewer it gives 0.
    const qsizetype jMax = n >= 4 ? (n - 4) / 3 + 1 : 0; // chops while 4 or more are left
    auto fits = [&](qsizetype j) { return measure(QStringView(text).left(n - 3 * j)) <= limit; };
    qsizetype lo = 0; // lo: the first candidate not yet known to be too wide
    // Lets a long text start near a plausible length: with a limit of 100 the cap is 416, so 1000
    // characters are first tried with 195 steps, at length 415. If that is too wide, so is every
    // longer prefix, and none of them is measured.
    const qsizetype cap = 4 * qsizetype(qMax(limit, 0)) + 16;
    if (n > cap) {
        const qsizetype j0 = qMin(jMax, (n - cap + 2) / 3);
        if (!fits(j0))
            lo = j0 + 1;
    }
    qsizetype j = -1;
    // The longest candidate is tried first, which also settles a text that fits whole.
    if (lo <= jMax && fits(lo)) {
        j = lo;
    } else if (lo < jMax && fits(jMax)) {
        qsizetype a = lo, b = jMax; // a too wide, b fits
        // Ends when a and b are neighbours; b is then the smallest number of steps that fits.
        while (b - a > 1) {
            const qsizetype m = a + (b - a) / 2;
            (fits(m) ? b : a) = m;
        }
        j = b;
    }
    if (j == 0)
        return text;
    if (j < 0) // nothing fits: the shortest cut, without "..."
        return text.left(n - 3 * jMax);
    return text.left(n - 3 * j) + QLatin1String("...");
}

QString FitTextWithEllipsis(const QString& text, int width)
{
    return FitPrefixWithEllipsis(text, width, [](QStringView t) { return DefaultTextWidth(t.toString()); });
}

// Drops the folder nearest to the file name and puts "..." in its place: "/a/b/c/d.txt" becomes
// "/a/b/.../d.txt", and a second call gives "/a/.../d.txt".
QString ShortenPathOnce(const QString& path)
{
    QChar d = PathDelimiterOf(path);
    if (d.isNull())
        return path;
    QString p = path;
    const QString marker = QString(d) + QLatin1String("...") + d;
    // The marker of an earlier call is taken out first; otherwise the next call would drop the
    // dots instead of a folder.
    int at = p.indexOf(marker);
    if (at >= 0)
        p.replace(at, marker.size(), QString(d));
    if (CountChar(d, p) <= 1)
        return p;
    int last = p.lastIndexOf(d);
    QString name = p.mid(last + 1);
    QString before = p.left(last);
    before.truncate(before.lastIndexOf(d));
    return before + marker + name;
}

// The loop shortens at least once, as the test above it has found the path too wide. It stops at
// the latest with two delimiters left, as in "/.../d.txt", so the result can still be wider than
// width.
QString FitPathToWidth(const QString& path, int width)
{
    QChar d = PathDelimiterOf(path);
    if (TrimText(path).isEmpty() || d.isNull() || CountChar(d, path) <= 1
        || TextWidthPx(path) <= width)
        return path;
    QString p = path;
    do {
        p = ShortenPathOnce(p);
    } while (TextWidthPx(p) > width && CountChar(d, p) > 2);
    return p;
}

// ---- controls, editor and keyboard ----

void SetAllItemImages(QListWidget* box, int imageIndex)
{
    if (!box)
        return;
    for (int i = 0; i < box->count(); ++i)
        box->item(i)->setData(ImageIndexRole, imageIndex);
}

void SetAllItemImages(QListWidget* box, int imageIndex, const QIcon& picture)
{
    if (!box)
        return;
    for (int i = 0; i < box->count(); ++i) {
        box->item(i)->setData(ImageIndexRole, imageIndex);
        box->item(i)->setIcon(picture);
    }
}

// The case of the letters does not matter. An item without a tab counts as having an empty text
// before it, so it answers only to an empty word; -1 means no match.
int IndexOfItemBeforeTab(const QListWidget* box, const QString& word)
{
    if (!box)
        return -1;
    const QString w = word.toLower();
    for (int i = 0; i < box->count(); ++i) {
        const QString text = box->item(i)->text();
        int tab = text.indexOf(QLatin1Char('\t'));
        QString before = tab < 0 ? QString() : text.left(tab);
        if (before.toLower() == w)
            return i;
    }
    return -1;
}

void SetLabelNow(QLabel* label, const QString& text)
{
    if (!label)
        return;
    label->setText(text);
    // Painted at once, so the text shows even when the caller goes on working without returning to
    // the event loop. The call after it handles waiting events, so other handlers may run before
    // this returns.
    label->repaint();
    QCoreApplication::processEvents();
}

namespace {
// Built at first use, so it exists even when a chooser is set while static objects are still being
// constructed.
ColorChooser& ChooserSlot()
{
    static ColorChooser chooser;
    return chooser;
}
} // namespace

void SetColorChooser(ColorChooser chooser)
{
    ChooserSlot() = std::move(chooser);
}

// A cancelled dialog, or a chooser that gives nothing or an invalid colour, leaves the given
// colour in place.
QColor PickColor(const QColor& color)
{
    std::optional<QColor> chosen;
    if (ChooserSlot()) {
        chosen = ChooserSlot()(color);
    } else {
        QColor c = QColorDialog::getColor(color, QApplication::activeWindow());
        if (c.isValid())
            chosen = c;
    }
    return chosen && chosen->isValid() ? *chosen : color;
}

// Columns count from 1: two spaces and "x" give 3. Only spaces are skipped, so a line that begins
// with a tab and then text gives 1, as does a blank line.
int FirstNonBlankCol(const QString& lineText)
{
    if (TrimText(lineText).isEmpty())
        return 1;
    for (int i = 0; i < lineText.size(); ++i)
        if (lineText[i] != QLatin1Char(' '))
            return i + 1;
    return 1;
}

int FirstNonBlankCol(const QsciScintilla* editor)
{
    if (!editor)
        return 1;
    int line = 0, index = 0;
    editor->getCursorPosition(&line, &index);
    // The line may come with its line end; TrimText counts that as blank, so an empty line still
    // gives 1.
    return FirstNonBlankCol(editor->text(line));
}

namespace {
bool g_appActive = false;
} // namespace

bool AppActive()
{
    return g_appActive;
}

void SetAppActive(bool active)
{
    g_appActive = active;
}

void ConnectAppActive()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    // The signal reports changes only, so the present state is read once at the start.
    g_appActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
    QObject::connect(app, &QGuiApplication::applicationStateChanged, app,
                     [](Qt::ApplicationState s) { g_appActive = s == Qt::ApplicationActive; });
}

// ---- system queries ----

bool HkcuKeyExists(const QString& key)
{
    return TRegistry(RegRoot::CurrentUser).KeyExists(key);
}

QString TotalMemoryText()
{
    // Stays 0 when the file cannot be read or has no such line, and the text is then "0 KB".
    qint64 kb = 0;
    QFile f(QStringLiteral("/proc/meminfo"));
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line.startsWith("MemTotal:")) {
                // What follows the label is padding, the number and its unit; trimming and taking
                // the first word leaves the number.
                kb = line.mid(9).trimmed().split(' ').value(0).toLongLong();
                break;
            }
        }
    }
    QLocale loc = QLocale::system();
    // The default options keep the group separators, which the C locale would otherwise leave out.
    loc.setNumberOptions(QLocale::DefaultNumberOptions);
    return loc.toString(kb) + QStringLiteral(" KB");
}

QString WindowsVersionText()
{
    return QStringLiteral("%1 (%2 %3)")
        .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion());
}

} // namespace zkl
