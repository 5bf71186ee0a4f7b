#include "platform/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/StoreLock.h"

#include <QScopeGuard>

namespace zkl {

namespace {

constexpr int kSchemaVersion = 1;
// Another copy holds the store only for a few milliseconds at a time; a
// lock held longer belongs to something stuck, and the UI thread must not
// wait on it value after value.
constexpr qint64 kBusyBudgetMs = 250;
constexpr qint64 kNoWaitAfterGiveUpMs = 10000;

// The stored type tags; a value is only ever read as the type it was written as.
constexpr int kTagString = 1;
constexpr int kTagInteger = 2;
constexpr int kTagBinary = 3;

RegDataType TypeOfTag(int tag)
{
    switch (tag) {
    case kTagString: return RegDataType::String;
    case kTagInteger: return RegDataType::Integer;
    case kTagBinary: return RegDataType::Binary;
    default: return RegDataType::None;
    }
}

// One open database per thread; it stays open for the thread's life, so
// the write-ahead log is not checkpointed after every single value.
struct Connection {
    sqlite3* db = nullptr;
    QString path;
    QHash<const char*, sqlite3_stmt*> statements;

    ~Connection() { Close(); }
    void Close()
    {
        for (sqlite3_stmt* st : std::as_const(statements))
            sqlite3_finalize(st);
        statements.clear();
        if (db)
            sqlite3_close_v2(db);
        db = nullptr;
        path.clear();
    }
};

thread_local Connection t_conn;
thread_local QString t_error;
thread_local QString t_readOnly; // why the open store cannot be written

qint64 NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Until then a lock is not waited for at all (every call still tries once).
std::atomic<qint64> g_noWaitUntil{0};
thread_local qint64 t_busySince = 0;
// This thread's last lock wait gave up and it has committed nothing since:
// another thread's commit must not hide that from it.
thread_local bool t_gaveUp = false;
// This thread's current call takes the store only when it is free.
thread_local bool t_tryOnce = false;
// A WriteTogether is running on this thread: each write is a savepoint
// inside its transaction, undone alone when it fails.
thread_local bool t_together = false;

int BusyWait(void*, int count)
{
    if (t_tryOnce)
        return 0;
    const qint64 now = NowMs();
    if (count == 0) {
        t_busySince = now;
        if (now < g_noWaitUntil.load()) {
            t_gaveUp = true;
            return 0;
        }
    }
    if (now - t_busySince >= kBusyBudgetMs) {
        g_noWaitUntil.store(now + kNoWaitAfterGiveUpMs);
        t_gaveUp = true;
        return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(count < 4 ? 2 : 10));
    return 1;
}

QString Reason(sqlite3* db, int rc)
{
    switch (rc & 0xff) {
    case SQLITE_NOTADB: return QStringLiteral("файл не является базой данных настроек");
    case SQLITE_CORRUPT: return QStringLiteral("файл хранилища поврежден");
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return QStringLiteral("хранилище занято другим процессом");
    case SQLITE_CANTOPEN: return QStringLiteral("нет доступа к файлу или его папке");
    case SQLITE_READONLY: return QStringLiteral("файл доступен только для чтения");
    default: break;
    }
    if (db)
        return QString::fromUtf8(sqlite3_errmsg(db));
    return QString::fromUtf8(sqlite3_errstr(rc));
}

QString OpenError(const QString& path, const QString& reason)
{
    return QStringLiteral("Не удается открыть хранилище настроек \"%1\": %2.").arg(path, reason);
}

// A prepared statement from the connection's cache, reset when it goes.
class Query {
public:
    Query(Connection& c, const char* sql)
    {
        auto it = c.statements.constFind(sql);
        if (it != c.statements.constEnd()) {
            st_ = it.value();
        } else if (sqlite3_prepare_v3(c.db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st_, nullptr)
                   == SQLITE_OK) {
            c.statements.insert(sql, st_);
        } else {
            st_ = nullptr;
        }
    }
    ~Query()
    {
        if (st_) {
            sqlite3_reset(st_);
            sqlite3_clear_bindings(st_);
        }
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    bool ok() const { return st_ != nullptr; }
    void Bind(int i, const QString& s)
    {
        // With its length, so a text holding NUL is kept whole.
        static const char16_t empty[1] = {0};
        const void* p = s.isNull() ? static_cast<const void*>(empty) : static_cast<const void*>(s.utf16());
        sqlite3_bind_text16(st_, i, p, int(s.size() * 2), SQLITE_TRANSIENT);
    }
    void Bind(int i, qint64 v) { sqlite3_bind_int64(st_, i, v); }
    void BindBlob(int i, const QByteArray& b)
    {
        sqlite3_bind_blob(st_, i, b.isNull() ? "" : b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    int Step() { return st_ ? sqlite3_step(st_) : SQLITE_ERROR; }
    bool Run()
    {
        int rc = Step();
        return rc == SQLITE_DONE || rc == SQLITE_ROW;
    }
    qint64 Int(int col) const { return sqlite3_column_int64(st_, col); }
    int Type(int col) const { return sqlite3_column_type(st_, col); }
    QString Text(int col) const
    {
        const void* p = sqlite3_column_text16(st_, col);
        int bytes = sqlite3_column_bytes16(st_, col);
        if (!p)
            return QString(QLatin1String(""));
        return QString(reinterpret_cast<const QChar*>(p), bytes / 2);
    }
    QByteArray Blob(int col) const
    {
        const void* p = sqlite3_column_blob(st_, col);
        int bytes = sqlite3_column_bytes(st_, col);
        return p ? QByteArray(static_cast<const char*>(p), bytes) : QByteArray("");
    }

private:
    sqlite3_stmt* st_ = nullptr;
};

bool Exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Creates the store file (0600) and its folder (0700) when missing; the
// store lists every path the user opened.
void PrepareFile(const QString& path, bool ownFolder)
{
    QFileInfo fi(path);
    QString dir = fi.absolutePath();
    bool dirExisted = QFileInfo::exists(dir);
    if (!dirExisted)
        QDir().mkpath(dir);
    if (!dirExisted || ownFolder)
        ::chmod(QFile::encodeName(dir).constData(), 0700);
    if (!fi.exists()) {
        int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    }
}

// An existing store that others may read is closed to them once it proved
// to be our store: a file that cannot be used is left exactly as it was.
void CloseToOthers(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        QByteArray p = native + suffix;
        struct stat st {};
        if (::stat(p.constData(), &st) == 0 && (st.st_mode & 077))
            ::chmod(p.constData(), st.st_mode & 0700);
    }
}

// The first row's number of a statement; -1 (and rc) when it fails.
int QueryInt(sqlite3* db, const char* sql, int& rc)
{
    sqlite3_stmt* st = nullptr;
    int value = -1;
    rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW)
        value = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return value;
}

// Whether the file's header says it keeps a write-ahead log, as the stores
// of earlier versions did.
bool KeepsWriteAheadLog(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(20);
    return head.size() == 20 && head.startsWith(QByteArray("SQLite format 3\0", 16))
           && (head[18] == 2 || head[19] == 2);
}

// Moves a store from the write-ahead log to the rollback journal. Without
// shared memory the log can only be read under an exclusive lock, which
// also proves that no other copy has the store open; its changes go into
// the file before it is removed. While another copy still uses the log
// nothing is touched (busy), and the next call tries again.
int LeaveWriteAheadLog(sqlite3* db, const QString& path)
{
    if (!Exec(db, "PRAGMA locking_mode=EXCLUSIVE"))
        return sqlite3_errcode(db);
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=DELETE", -1, &st, nullptr);
    QByteArray mode;
    if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW)
        mode = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    if (mode == "delete") {
        // Still under the exclusive lock: the log's shared memory is nobody's.
        QFile::remove(path + QStringLiteral("-shm"));
        rc = SQLITE_OK;
    } else if (rc == SQLITE_ROW || rc == SQLITE_DONE || rc == SQLITE_OK) {
        rc = SQLITE_BUSY; // the log stayed: someone else holds the store
    }
    Exec(db, "PRAGMA locking_mode=NORMAL"); // the lock goes with the next read
    return rc;
}

// Returns the thread's connection, opening it when needed; nullptr (and
// t_error set) when the store cannot be opened. A file that turns out not
// to be our store, or a damaged one, is never removed or written to.
Connection* Conn()
{
    const QString path = TRegistry::StorePath();
    if (t_conn.db && t_conn.path == path)
        return &t_conn;
    t_conn.Close();
    t_readOnly.clear();

    PrepareFile(path, !qEnvironmentVariableIsSet("ZKL_REGISTRY"));
    sqlite3* db = nullptr;
    auto fail = [&](const QString& reason) -> Connection* {
        t_error = OpenError(path, reason);
        if (db)
            sqlite3_close_v2(db);
        return nullptr;
    };
    const char* vfs = StoreVfsName();
    if (!vfs)
        return fail(QStringLiteral("в SQLite нет нужного способа блокировки файлов"));
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, vfs);
    if (rc != SQLITE_OK)
        return fail(Reason(db, rc));
    sqlite3_busy_handler(db, BusyWait, nullptr);
    sqlite3_extended_result_codes(db, 0);

    if (KeepsWriteAheadLog(path) && (rc = LeaveWriteAheadLog(db, path)) != SQLITE_OK)
        return fail(Reason(db, rc));

    // The first read tells whether the file is a database at all.
    const int version = QueryInt(db, "PRAGMA user_version", rc);
    if (version < 0)
        return fail(Reason(db, rc == SQLITE_ROW ? SQLITE_ERROR : rc));
    const int tables = QueryInt(db, "SELECT count(*) FROM sqlite_master", rc);
    if (rc != SQLITE_ROW)
        return fail(Reason(db, rc));
    if (version > kSchemaVersion)
        return fail(QStringLiteral("хранилище записано более новой версией программы"));
    if (version == 0 && tables > 0)
        return fail(QStringLiteral("файл является базой данных другой программы"));
    if (version > 0) {
        // A cut or damaged file otherwise shows only later, value by value.
        sqlite3_stmt* st = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &st, nullptr);
        QByteArray verdict;
        if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW)
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW)
            return fail(Reason(db, rc));
        if (verdict != "ok")
            return fail(Reason(db, SQLITE_CORRUPT));
    }

    if (version == 0) {
        // A new store: UTF-16 text, so texts go in and out unconverted.
        Exec(db, "PRAGMA encoding='UTF-16le'");
        if (!Exec(db, "BEGIN IMMEDIATE"))
            return fail(Reason(db, sqlite3_errcode(db)));
        bool ok = true;
        int again = QueryInt(db, "PRAGMA user_version", rc);
        if (again == 0) {
            // parent 0 stands for the root itself.
            ok = Exec(db,
                      "CREATE TABLE keys("
                      " id INTEGER PRIMARY KEY,"
                      " root INTEGER NOT NULL,"
                      " parent INTEGER NOT NULL,"
                      " name TEXT NOT NULL,"
                      " folded TEXT NOT NULL,"
                      " UNIQUE(root, parent, folded));"
                      "CREATE INDEX keys_parent ON keys(parent);"
                      "CREATE TABLE vals("
                      " id INTEGER PRIMARY KEY,"
                      " key_id INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,"
                      " name TEXT NOT NULL,"
                      " folded TEXT NOT NULL,"
                      " type INTEGER NOT NULL,"
                      " data,"
                      " UNIQUE(key_id, folded));"
                      "PRAGMA user_version=1;");
        }
        if (!ok || !Exec(db, "COMMIT")) {
            QString reason = Reason(db, sqlite3_errcode(db));
            Exec(db, "ROLLBACK");
            return fail(reason);
        }
    }
    Exec(db, "PRAGMA synchronous=NORMAL");
    Exec(db, "PRAGMA foreign_keys=ON");

    // Readable but not writable: settings load, nothing is kept.
    if (sqlite3_db_readonly(db, "main") == 1)
        t_readOnly = Reason(db, SQLITE_READONLY);
    else if (::access(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), W_OK | X_OK) != 0)
        t_readOnly = QStringLiteral("папка хранилища недоступна для записи");

    if (t_readOnly.isEmpty())
        CloseToOthers(path);
    t_conn.db = db;
    t_conn.path = path;
    t_error.clear();
    return &t_conn;
}

// BEGIN IMMEDIATE takes the write lock before the first read, so a read
// followed by a write never fails on a snapshot another process outdated.
class WriteTxn {
public:
    explicit WriteTxn(Connection* c)
        : c_(c)
        , joined_(t_together)
    {
        active_ = c_ && Exec(c_->db, joined_ ? "SAVEPOINT zkl_write" : "BEGIN IMMEDIATE");
    }
    ~WriteTxn()
    {
        if (active_ && joined_) {
            Exec(c_->db, "ROLLBACK TO zkl_write");
            Exec(c_->db, "RELEASE zkl_write");
        } else if (active_) {
            Exec(c_->db, "ROLLBACK");
        }
    }
    bool ok() const { return active_; }
    bool Commit()
    {
        if (!active_)
            return false;
        if (joined_) {
            // Committed with the others at the end.
            active_ = !Exec(c_->db, "RELEASE zkl_write");
            return !active_;
        }
        if (!Exec(c_->db, "COMMIT")) {
            Exec(c_->db, "ROLLBACK");
            active_ = false;
            return false;
        }
        active_ = false;
        g_noWaitUntil.store(0); // the store is free again: brief locks are waited for
        t_gaveUp = false;
        return true;
    }

private:
    Connection* c_;
    bool joined_ = false;
    bool active_ = false;
};

QStringList SplitKey(const QString& key)
{
    return key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

QString JoinKey(const QStringList& parts)
{
    return parts.isEmpty() ? QString() : QLatin1Char('\\') + parts.join(QLatin1Char('\\'));
}

// Keys whose value names are file paths or folders of this system: their
// names are kept and compared exactly.
bool ExactNames(RegRoot root, const QStringList& parts)
{
    if (root != RegRoot::CurrentUser || parts.size() != 4)
        return false;
    const QStringList zkl = SplitKey(ZklKey());
    for (int i = 0; i < 3; ++i)
        if (parts[i].toCaseFolded() != zkl[i].toCaseFolded())
            return false;
    static const QStringList exact = {
        QStringLiteral("recentfiles"), QStringLiteral("openedfiles"), QStringLiteral("autosave"),
        QStringLiteral("filestoopen"), QStringLiteral("replaceaddrslist")};
    return exact.contains(parts[3].toCaseFolded());
}

QString FoldValueName(const QString& name, bool exact)
{
    return exact ? name : name.toCaseFolded();
}

// The id of the key, 0 when it is missing.
qint64 FindKey(Connection* c, RegRoot root, const QStringList& parts)
{
    qint64 id = 0;
    for (const QString& part : parts) {
        Query q(*c, "SELECT id FROM keys WHERE root=?1 AND parent=?2 AND folded=?3");
        if (!q.ok())
            return 0;
        q.Bind(1, qint64(root));
        q.Bind(2, id);
        q.Bind(3, part.toCaseFolded());
        if (q.Step() != SQLITE_ROW)
            return 0;
        id = q.Int(0);
    }
    return id;
}

// Inside a write transaction: finds or creates every key of the path.
qint64 CreateKey(Connection* c, RegRoot root, const QStringList& parts)
{
    qint64 id = 0;
    for (const QString& part : parts) {
        qint64 next = 0;
        {
            Query q(*c, "SELECT id FROM keys WHERE root=?1 AND parent=?2 AND folded=?3");
            q.Bind(1, qint64(root));
            q.Bind(2, id);
            q.Bind(3, part.toCaseFolded());
            if (q.Step() == SQLITE_ROW)
                next = q.Int(0);
        }
        if (!next) {
            Query q(*c, "INSERT INTO keys(root, parent, name, folded) VALUES(?1, ?2, ?3, ?4)");
            q.Bind(1, qint64(root));
            q.Bind(2, id);
            q.Bind(3, part);
            q.Bind(4, part.toCaseFolded());
            if (!q.Run())
                return 0;
            next = sqlite3_last_insert_rowid(c->db);
        }
        id = next;
    }
    return id;
}

bool DeleteKeyTree(Connection* c, qint64 id)
{
    Query q(*c,
            "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL "
            " SELECT keys.id FROM keys JOIN sub ON keys.parent = sub.id) "
            "DELETE FROM keys WHERE id IN sub");
    q.Bind(1, id);
    return q.Run();
}

// Writes a value, keeping its place in the order when it already exists.
bool PutValue(Connection* c, qint64 keyId, const QString& name, bool exact, int tag,
              const std::function<void(Query&, int)>& bindData)
{
    Query q(*c,
            "INSERT INTO vals(key_id, name, folded, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
            "ON CONFLICT(key_id, folded) DO UPDATE SET type=excluded.type, data=excluded.data");
    if (!q.ok())
        return false;
    q.Bind(1, keyId);
    q.Bind(2, name);
    q.Bind(3, FoldValueName(name, exact));
    q.Bind(4, qint64(tag));
    bindData(q, 5);
    return q.Run();
}

} // namespace

QString ZklSubKey(const QString& sub)
{
    return ZklKey() + QLatin1Char('\\') + sub;
}

struct TRegistry::Impl {
    RegRoot root;
    bool open = false;
    QStringList path; // the open key

    QStringList Resolve(const QString& key) const
    {
        if (key.startsWith(QLatin1Char('\\')) || !open)
            return SplitKey(key);
        return path + SplitKey(key);
    }
    bool Exact() const { return ExactNames(root, path); }
    // The id of the open key now; 0 when none is open or it was deleted.
    qint64 KeyId(Connection* c) const { return open && c ? FindKey(c, root, path) : 0; }
};

TRegistry::TRegistry(RegRoot root)
    : d(new Impl{root})
{
}

TRegistry::~TRegistry()
{
    delete d;
}

bool TRegistry::StoreAvailable()
{
    return Conn() != nullptr;
}

QString TRegistry::StoreError()
{
    return Conn() ? QString() : t_error;
}

QString TRegistry::StoreProblem()
{
    if (!Conn())
        return t_error;
    if (t_readOnly.isEmpty())
        return {};
    return QStringLiteral("Хранилище настроек \"%1\" нельзя изменить: %2.").arg(StorePath(), t_readOnly);
}

bool TRegistry::StoreRecentlyBusy()
{
    return t_gaveUp || NowMs() < g_noWaitUntil.load();
}

QString TRegistry::StorePath()
{
    QString env = qEnvironmentVariable("ZKL_REGISTRY");
    if (!env.isEmpty())
        return QFileInfo(env).absoluteFilePath();
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/Zelkora/registry.db");
}

void TRegistry::CloseThreadConnection()
{
    t_conn.Close();
}

namespace {
std::atomic<unsigned> g_readOnlyRoots{0};

bool RootWritable(RegRoot root)
{
    return !(g_readOnlyRoots.load() & (1u << int(root)));
}
} // namespace

void TRegistry::SetRootReadOnly(RegRoot root, bool readOnly)
{
    if (readOnly)
        g_readOnlyRoots.fetch_or(1u << int(root));
    else
        g_readOnlyRoots.fetch_and(~(1u << int(root)));
}

bool TRegistry::OpenKey(const QString& key, bool canCreate)
{
    if (canCreate && !RootWritable(d->root))
        return false;
    QStringList parts = d->Resolve(key);
    if (parts.isEmpty())
        return false;
    Connection* c = Conn();
    if (!c)
        return false;
    if (!canCreate) {
        if (!FindKey(c, d->root, parts))
            return false;
    } else {
        WriteTxn txn(c);
        if (!txn.ok() || !CreateKey(c, d->root, parts) || !txn.Commit())
            return false;
    }
    d->path = parts;
    d->open = true;
    return true;
}

void TRegistry::CloseKey()
{
    d->open = false;
    d->path.clear();
}

QString TRegistry::CurrentPath() const
{
    return d->open ? JoinKey(d->path) : QString();
}

bool TRegistry::KeyExists(const QString& key) const
{
    QStringList parts = d->Resolve(key);
    Connection* c = parts.isEmpty() ? nullptr : Conn();
    return c && FindKey(c, d->root, parts) != 0;
}

bool TRegistry::DeleteKey(const QString& key)
{
    if (!RootWritable(d->root))
        return false;
    QStringList parts = d->Resolve(key);
    if (parts.isEmpty())
        return false;
    Connection* c = Conn();
    WriteTxn txn(c);
    if (!txn.ok())
        return false;
    qint64 id = FindKey(c, d->root, parts);
    if (!id || !DeleteKeyTree(c, id))
        return false;
    return txn.Commit();
}

// Names under the open key, in the order they were first written.
static QStringList NamesUnderKey(Connection* c, qint64 id, const char* sql)
{
    QStringList names;
    if (!id)
        return names;
    Query q(*c, sql);
    q.Bind(1, id);
    while (q.Step() == SQLITE_ROW)
        names << q.Text(0);
    return names;
}

QStringList TRegistry::GetKeyNames() const
{
    Connection* c = Conn();
    return NamesUnderKey(c, d->KeyId(c), "SELECT name FROM keys WHERE parent=?1 ORDER BY id");
}

QStringList TRegistry::GetValueNames() const
{
    Connection* c = Conn();
    return NamesUnderKey(c, d->KeyId(c), "SELECT name FROM vals WHERE key_id=?1 ORDER BY id");
}

bool TRegistry::ValueExists(const QString& name) const
{
    return GetDataType(name) != RegDataType::None;
}

RegDataType TRegistry::GetDataType(const QString& name) const
{
    Connection* c = Conn();
    qint64 id = d->KeyId(c);
    if (!id)
        return RegDataType::None;
    Query q(*c, "SELECT type FROM vals WHERE key_id=?1 AND folded=?2");
    q.Bind(1, id);
    q.Bind(2, FoldValueName(name, d->Exact()));
    return q.Step() == SQLITE_ROW ? TypeOfTag(int(q.Int(0))) : RegDataType::None;
}

bool TRegistry::DeleteValue(const QString& name)
{
    if (!RootWritable(d->root))
        return false;
    Connection* c = Conn();
    WriteTxn txn(c);
    if (!txn.ok())
        return false;
    qint64 id = d->KeyId(c);
    if (!id)
        return false;
    Query q(*c, "DELETE FROM vals WHERE key_id=?1 AND folded=?2");
    q.Bind(1, id);
    q.Bind(2, FoldValueName(name, d->Exact()));
    if (!q.Run() || sqlite3_changes(c->db) == 0)
        return false;
    return txn.Commit();
}

namespace {
// Reads a value of the key when it holds the expected type.
template <typename T, typename F>
std::optional<T> ReadTyped(Connection* c, qint64 id, const QString& folded, int tag, F take)
{
    if (!id)
        return std::nullopt;
    Query q(*c, "SELECT type, data FROM vals WHERE key_id=?1 AND folded=?2");
    q.Bind(1, id);
    q.Bind(2, folded);
    if (q.Step() != SQLITE_ROW || q.Int(0) != tag)
        return std::nullopt;
    return take(q);
}
} // namespace

std::optional<QString> TRegistry::ReadString(const QString& name) const
{
    Connection* c = Conn();
    return ReadTyped<QString>(c, d->KeyId(c), FoldValueName(name, d->Exact()), kTagString, [](Query& q) { return q.Text(1); });
}

std::optional<qint32> TRegistry::ReadInteger(const QString& name) const
{
    Connection* c = Conn();
    return ReadTyped<qint32>(c, d->KeyId(c), FoldValueName(name, d->Exact()), kTagInteger, [](Query& q) { return qint32(q.Int(1)); });
}

std::optional<bool> TRegistry::ReadBool(const QString& name) const
{
    auto v = ReadInteger(name);
    if (!v)
        return std::nullopt;
    return *v != 0;
}

std::optional<QByteArray> TRegistry::ReadBinary(const QString& name) const
{
    Connection* c = Conn();
    return ReadTyped<QByteArray>(c, d->KeyId(c), FoldValueName(name, d->Exact()), kTagBinary, [](Query& q) { return q.Blob(1); });
}

bool TRegistry::WriteTyped(const QString& name, int tag,
                           const std::function<void(void*, int)>& bindData)
{
    if (!RootWritable(d->root))
        return false;
    Connection* c = Conn();
    WriteTxn txn(c);
    if (!txn.ok())
        return false;
    qint64 id = d->KeyId(c);
    if (!id
        || !PutValue(c, id, name, d->Exact(), tag,
                     [&](Query& q, int i) { bindData(&q, i); }))
        return false;
    return txn.Commit();
}

bool TRegistry::WriteString(const QString& name, const QString& value)
{
    return WriteTyped(name, kTagString, [&](void* q, int i) { static_cast<Query*>(q)->Bind(i, value); });
}

bool TRegistry::WriteInteger(const QString& name, qint32 value)
{
    return WriteTyped(name, kTagInteger,
                      [&](void* q, int i) { static_cast<Query*>(q)->Bind(i, qint64(value)); });
}

bool TRegistry::WriteBool(const QString& name, bool value)
{
    return WriteInteger(name, value ? 1 : 0);
}

bool TRegistry::WriteBinary(const QString& name, const QByteArray& value)
{
    return WriteTyped(name, kTagBinary,
                      [&](void* q, int i) { static_cast<Query*>(q)->BindBlob(i, value); });
}

bool TRegistry::RewriteStringKey(const QString& key, const QList<QPair<QString, QString>>& values,
                                 RegRoot root)
{
    if (!RootWritable(root))
        return false;
    QStringList parts = SplitKey(key);
    if (parts.isEmpty())
        return false;
    Connection* c = Conn();
    WriteTxn txn(c);
    if (!txn.ok())
        return false;
    if (qint64 old = FindKey(c, root, parts); old && !DeleteKeyTree(c, old))
        return false;
    qint64 id = CreateKey(c, root, parts);
    if (!id)
        return false;
    const bool exact = ExactNames(root, parts);
    for (const auto& row : values) {
        const QString& value = row.second;
        if (!PutValue(c, id, row.first, exact, kTagString, [&](Query& q, int i) { q.Bind(i, value); }))
            return false;
    }
    return txn.Commit();
}

bool TRegistry::WriteTogether(const std::function<void()>& writes)
{
    if (t_together) {
        writes();
        return true;
    }
    Connection* c = Conn();
    if (!c || !Exec(c->db, "BEGIN IMMEDIATE")) {
        writes(); // each on its own, as without this call
        return false;
    }
    t_together = true;
    {
        const auto end = qScopeGuard([] { t_together = false; });
        writes();
    }
    if (!Exec(c->db, "COMMIT")) {
        Exec(c->db, "ROLLBACK");
        return false;
    }
    g_noWaitUntil.store(0);
    t_gaveUp = false;
    return true;
}

std::optional<QPair<QString, QString>> TRegistry::TakeFirstValue(const QString& key, RegRoot root, bool waitForLock)
{
    if (!RootWritable(root))
        return std::nullopt;
    const bool tryOnceBefore = t_tryOnce;
    t_tryOnce = !waitForLock;
    const auto restore = qScopeGuard([tryOnceBefore] { t_tryOnce = tryOnceBefore; });
    QStringList parts = SplitKey(key);
    if (parts.isEmpty())
        return std::nullopt;
    Connection* c = Conn();
    WriteTxn txn(c);
    if (!txn.ok())
        return std::nullopt;
    qint64 id = FindKey(c, root, parts);
    if (!id)
        return std::nullopt;
    qint64 valueId = 0;
    QPair<QString, QString> taken;
    {
        Query q(*c, "SELECT id, name, type, data FROM vals WHERE key_id=?1 ORDER BY id LIMIT 1");
        q.Bind(1, id);
        if (q.Step() != SQLITE_ROW)
            return std::nullopt;
        valueId = q.Int(0);
        taken.first = q.Text(1);
        if (q.Int(2) == kTagString)
            taken.second = q.Text(3);
    }
    {
        Query q(*c, "DELETE FROM vals WHERE id=?1");
        q.Bind(1, valueId);
        if (!q.Run())
            return std::nullopt;
    }
    if (!txn.Commit())
        return std::nullopt;
    return taken;
}

} // namespace zkl
