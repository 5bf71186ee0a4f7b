#pragma once
// The settings store: the design's registry, kept in one SQLite database.
//
// Key paths are written as the design writes them ("\Software\Orlund\ZKL\Application").
// Key and value names compare case-insensitively (Unicode case folding, Cyrillic
// included), except the value names of keys whose names are file paths on this
// system (RecentFiles, OpenedFiles, AutoSave, FilesToOpen, and ReplaceAddrsList,
// whose names are local folders): there they are kept and compared exactly. Value names may hold any character, "\" and "/" included.
// Values keep their type: a string "14" is not read as the integer 14.
// Value names are listed in the order they were first written.
//
// The store file is $XDG_CONFIG_HOME/Zelkora/registry.db, or the file named by
// ZKL_REGISTRY. Each object acts on its own; nothing is cached between calls,
// since a second process may write in between. Each thread keeps one open
// connection to the store. Its locks belong to that connection alone (see
// StoreLock.h), so the process opening and closing the file elsewhere never
// lets another copy take the store for unused.
// A lock another process holds is waited for a moment only; after one such
// wait gave up, calls stop waiting for a while (they still try once), so a
// stuck lock cannot hold the caller value after value. A key path that does not start with "" is taken
// relative to the open key (absolute when none is open).
// Writing an existing value keeps its name's first spelling and its place in
// the order. Every write is its own transaction; false means nothing was written.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace zkl {

enum class RegRoot { CurrentUser, ClassesRoot, LocalMachine };
enum class RegDataType { None, String, Integer, Binary };

// The program's own key under HKEY_CURRENT_USER.
inline QString ZklKey() { return QStringLiteral("\\Software\\Orlund\\ZKL"); }
// ZklKey() + "\" + sub, e.g. ZklSubKey("Application").
QString ZklSubKey(const QString& sub);

class TRegistry {
public:
    explicit TRegistry(RegRoot root = RegRoot::CurrentUser);
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    // Whether the store can be opened at all. A store that cannot be opened
    // must never read as "key absent" to callers that decide on first start.
    static bool StoreAvailable();
    static QString StoreError();
    // Why the store cannot be fully used: it cannot be opened (not a store,
    // damaged, locked by another process, no access) or only read. Empty
    // when it can be read and written.
    static QString StoreProblem();
    // A wait for another process's lock gave up a short while ago, or this
    // thread's last wait gave up and it has committed nothing since.
    static bool StoreRecentlyBusy();
    static QString StorePath();
    // Closes this thread's connection (it is also closed when the thread ends).
    static void CloseThreadConnection();
    // Test switch: a root without the right to write, as the machine root is
    // for a user without administrator rights. Reads still work; every
    // create, write and delete under it fails.
    static void SetRootReadOnly(RegRoot root, bool readOnly);

    // Opens a key; with canCreate false a missing key is not created.
    bool OpenKey(const QString& key, bool canCreate);
    bool OpenKeyReadOnly(const QString& key) { return OpenKey(key, false); }
    void CloseKey();
    QString CurrentPath() const;

    // Key operations take absolute paths and never create anything.
    bool KeyExists(const QString& key) const;
    bool DeleteKey(const QString& key); // the key with all its subkeys
    QStringList GetKeyNames() const;    // subkeys of the open key

    // Value operations act on the open key.
    QStringList GetValueNames() const; // in the order first written
    bool ValueExists(const QString& name) const;
    RegDataType GetDataType(const QString& name) const;
    bool DeleteValue(const QString& name);

    // nullopt when the value is missing or holds another type.
    std::optional<QString> ReadString(const QString& name) const;
    std::optional<qint32> ReadInteger(const QString& name) const;
    std::optional<bool> ReadBool(const QString& name) const; // integer, non-zero is true
    std::optional<QByteArray> ReadBinary(const QString& name) const;

    bool WriteString(const QString& name, const QString& value);
    bool WriteInteger(const QString& name, qint32 value);
    bool WriteBool(const QString& name, bool value);
    bool WriteBinary(const QString& name, const QByteArray& value);

    // "Delete the key and write it anew" as one transaction: a crash or a
    // second process never sees the list half written.
    static bool RewriteStringKey(const QString& key,
                                 const QList<QPair<QString, QString>>& values,
                                 RegRoot root = RegRoot::CurrentUser);

    // Runs `writes` as one transaction: every write this thread makes
    // meanwhile, through any TRegistry, is committed with the others at the
    // end, so a process that dies before then leaves the store as it was;
    // one commit for all. A write that fails is undone alone and reports
    // its failure as ever. When the store cannot begin the transaction, the
    // writes are made one by one and the result is false.
    static bool WriteTogether(const std::function<void()>& writes);

    // Reads the first value (name, string data) of a key and deletes it in
    // one transaction; nullopt when the key is missing or empty, or when the
    // delete could not be committed. Without waitForLock a store another
    // thread or program holds at that moment gives nullopt at once (a poll
    // that tries again soon), and counts as no fault of the store.
    static std::optional<QPair<QString, QString>> TakeFirstValue(
        const QString& key, RegRoot root = RegRoot::CurrentUser, bool waitForLock = true);

    struct Impl;

private:
    bool WriteTyped(const QString& name, int tag, const std::function<void(void*, int)>& bindData);
    Impl* d;
};

} // namespace zkl
