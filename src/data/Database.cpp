/*
 * Opens, creates and writes the SQLite inventory database of a data directory through Qt's SQL
 * module. createInventory builds a new database in a locked, hidden temporary file, fills in the
 * schema, and only then gives it its final name, so no half-built file ever carries that name;
 * signal handlers remove the temporary files if the build is interrupted. Connection opens an
 * existing database read-write, or read-only when the permission checks give a reason, and refuses
 * a write-ahead-log database on a network file system. Changes go through write(), which takes the
 * lock up front, nests through savepoints and runs whenSettled actions once the outermost write
 * ends.
 */
#include "data/Database.h"

#include "data/Schema.h"
#include "data/SqlDialect.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <utility>

namespace {

// The driver's own message is preferred; the combined Qt text is used only when the driver gave
// none.
QString errorText(const QSqlError& error)
{
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.text();
    return text;
}

// SQLite's result code without its extended part.
int primaryCode(const QSqlError& error)
{
    // The native code arrives as a string, and one that is not a number counts as 0, so it is
    // neither busy nor read-only. Masking keeps the primary code: the extended code 261 gives 261
    // & 0xFF = 5, which is busy.
    return error.nativeErrorCode().toInt() & 0xFF;
}

bool isBusy(const QSqlError& error)
{
    const int code = primaryCode(error);
    return code == 5 || code == 6; // SQLITE_BUSY, SQLITE_LOCKED
}

bool isReadOnly(const QSqlError& error)
{
    return primaryCode(error) == 8; // SQLITE_READONLY
}

QByteArray nativePath(const QString& path)
{
    // Converts the path to the local file-name encoding that the POSIX calls below expect.
    return QFile::encodeName(path);
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

enum class OpenMode { Create, ReadWrite, ReadOnly };

// The busy timeout is read when the connection opens, so a later setBusyTimeout affects only
// connections opened after it. Create mode uses a plain file name, which SQLite creates when it is
// missing. Throws AppError when the open fails.
void openSqlite(QSqlDatabase& db, const QString& file, OpenMode mode)
{
    if (mode == OpenMode::Create) {
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(Connection::busyTimeout()));
    } else {
        // A URI with mode=rw or mode=ro opens an existing file only, so a wrong path never
        // leaves an empty file.
        db.setDatabaseName(QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) +
            (mode == OpenMode::ReadOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw")));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(Connection::busyTimeout()));
    }
    if (!db.open())
        throw AppError(
            QStringLiteral("Could not open the inventory database %1: %2").arg(file, errorText(db.lastError())));
}

// Runs an unprepared statement; a failure throws with the statement text attached.
void execOn(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw AppError(QStringLiteral("Database error: %1\nStatement: %2").arg(errorText(query.lastError()), sql));
}

// A connection of its own for one task, removed when it goes.
class ScopedDatabase {
public:
    // The counter is shared by all instances and threads, so each connection name is unique, e.g.
    // "qv-mode-3".
    explicit ScopedDatabase(const QString& purpose)
    {
        static std::atomic<int> counter{0};
        m_name = QStringLiteral("qv-%1-%2").arg(purpose).arg(++counter);
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    }
    // The handle is reset before removeDatabase so that no copy still refers to the connection
    // when it is removed.
    ~ScopedDatabase()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    ScopedDatabase(const ScopedDatabase&) = delete;
    ScopedDatabase& operator=(const ScopedDatabase&) = delete;
    QSqlDatabase& db() { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
};

// Empty by default; once set, it replaces the statfs check in isOnNetworkFileSystem.
std::function<bool(const QString&)>& networkProbe()
{
    static std::function<bool(const QString&)> probe;
    return probe;
}

// False only when the file exists and this user may not write it (or the file system is read-only).
bool mayWrite(const QString& path)
{
    // AT_EACCESS checks against the effective user and group. A missing file fails with ENOENT,
    // which falls through to true.
    if (::faccessat(AT_FDCWD, nativePath(path).constData(), W_OK, AT_EACCESS) == 0)
        return true;
    return errno != EACCES && errno != EPERM && errno != EROFS;
}

// The rollback journal, write-ahead log and shared-memory index that SQLite keeps beside a
// database file. They are used by the permission checks and by the cleanup of builds.
const char* const kSideSuffixes[] = {"-journal", "-wal", "-shm"};

// The journal mode the database file records, read through SQLite: reading the file
// directly would drop this process's SQLite locks on it when the file is closed.
JournalMode journalModeOf(const QSqlDatabase& db)
{
    QSqlQuery query(db);
    // The mode shows once the file has been read.
    if (!query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
        return JournalMode::Unknown;
    query.finish();
    if (!query.exec(QStringLiteral("PRAGMA journal_mode")) || !query.next())
        return JournalMode::Unknown;
    // Modes such as memory or off map to Unknown.
    const QString mode = query.value(0).toString().toLower();
    if (mode == QLatin1String("wal"))
        return JournalMode::WriteAheadLog;
    if (mode == QLatin1String("delete") || mode == QLatin1String("truncate") || mode == QLatin1String("persist"))
        return JournalMode::Rollback;
    return JournalMode::Unknown;
}

QString walOnShareMessage(const QString& dataDirectory)
{
    return QStringLiteral(
        "The inventory in %1 lies on a network share, but it is set up for the disk of one computer: it keeps a "
        "write-ahead log, which copies of the program on other computers cannot share safely. It was not opened.\n\n"
        "Ask whoever looks after the inventory to run \"qvozi share %1\" while nobody else uses it. That switches "
        "it to the share-safe mode, and every copy can then work on it.")
        .arg(dataDirectory);
}

} // namespace

// An empty string becomes NULL, and insert then leaves that field out, so the column's default
// applies.
QVariant storedText(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// With fields {"a", "b"} the result is INSERT INTO <quoted table> (<quoted a>, <quoted b>) VALUES
// (?, ?). The values must be bound in the same order as the fields. With no fields, the table's
// defaults fill the row.
QString insertStatement(const schema::TableDef& table, const QStringList& fields)
{
    const QString target = schema::quoted(table.name());
    if (fields.isEmpty())
        return QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(target);
    QStringList names, marks;
    for (const QString& field : fields) {
        names << schema::quoted(field);
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(target, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

QString databaseFilePath(const QString& dataDirectory)
{
    return QDir(dataDirectory).filePath(QLatin1String(kDatabaseFileName));
}

bool databaseExists(const QString& dataDirectory)
{
    return QFileInfo::exists(databaseFilePath(dataDirectory));
}

bool isNetworkFileSystemType(unsigned long type)
{
    // The mask compares only the low 32 bits, so a sign-extended f_type still matches. For
    // example, 0xFFFFFFFFFF534D42 becomes 0xFF534D42 (CIFS).
    switch (type & 0xFFFFFFFFUL) {
    case 0x6969UL: // NFS
    case 0x517BUL: // SMB
    case 0xFF534D42UL: // CIFS
    case 0xFE534D42UL: // SMB2
    case 0x65735546UL: // FUSE (sshfs and similar)
    case 0x01021997UL: // 9p
    case 0x00C36400UL: // CephFS
    case 0x5346414FUL: // AFS
    case 0x6B414653UL: // kAFS
    case 0x786F4256UL: // VirtualBox shared folders
        return true;
    default:
        return false;
    }
}

// When statfs fails, for example on a directory that does not exist, the directory counts as
// local.
bool isOnNetworkFileSystem(const QString& directory)
{
    if (networkProbe())
        return networkProbe()(directory);
    struct statfs info { };
    if (statfs(nativePath(directory).constData(), &info) != 0)
        return false;
    return isNetworkFileSystemType(static_cast<unsigned long>(info.f_type));
}

void setNetworkFileSystemProbe(std::function<bool(const QString& directory)> probe)
{
    networkProbe() = std::move(probe);
}

// Opens read-only, so asking never creates or changes anything; a missing file or a failed open
// gives Unknown.
JournalMode inventoryJournalMode(const QString& dataDirectory)
{
    if (!databaseExists(dataDirectory))
        return JournalMode::Unknown;
    ScopedDatabase scoped(QStringLiteral("mode-query"));
    try {
        openSqlite(scoped.db(), databaseFilePath(dataDirectory), OpenMode::ReadOnly);
    } catch (const AppError&) {
        return JournalMode::Unknown;
    }
    return journalModeOf(scoped.db());
}

void setInventoryJournalMode(const QString& dataDirectory, JournalMode mode)
{
    if (mode == JournalMode::Unknown)
        throw AppError(QStringLiteral("No journal mode was given."));
    if (!databaseExists(dataDirectory))
        throw AppError(QStringLiteral("There is no inventory database in %1.").arg(dataDirectory));
    const bool wal = mode == JournalMode::WriteAheadLog;
    if (wal && isOnNetworkFileSystem(dataDirectory))
        throw AppError(QStringLiteral("The inventory in %1 lies on a network share, where only the share-safe mode "
                                      "is safe; it stays as it is.")
                           .arg(dataDirectory));
    const QString reason = inventoryReadOnlyReason(dataDirectory);
    if (!reason.isEmpty())
        throw AppError(readOnlyMessage(dataDirectory, reason));
    ScopedDatabase scoped(QStringLiteral("mode"));
    openSqlite(scoped.db(), databaseFilePath(dataDirectory), OpenMode::ReadWrite);
    QSqlQuery query(scoped.db());
    const bool switched =
        query.exec(wal ? QStringLiteral("PRAGMA journal_mode=WAL") : QStringLiteral("PRAGMA journal_mode=DELETE")) &&
        query.next() && query.value(0).toString() == (wal ? QLatin1String("wal") : QLatin1String("delete"));
    if (!switched)
        throw AppError(QStringLiteral("The inventory in %1 could not be switched: another copy of the program or a "
                                      "tool still has it open. Close them and try again.")
                           .arg(dataDirectory));
}

// The database file is checked first, then each side file, then the folder, and the first failure
// gives the reason. Files that do not exist pass. An empty result means that writing is possible.
QString inventoryReadOnlyReason(const QString& dataDirectory)
{
    const QString file = databaseFilePath(dataDirectory);
    if (!mayWrite(file))
        return QStringLiteral("you may not change the database file %1").arg(file);
    for (const char* suffix : kSideSuffixes) {
        const QString side = file + QLatin1String(suffix);
        if (!mayWrite(side))
            return QStringLiteral("you may not change %1, which the database keeps beside its file").arg(side);
    }
    const QString folder = QFileInfo(file).absolutePath();
    if (!mayWrite(folder))
        return QStringLiteral(
            "you may not create files in its folder, which the database needs to do beside its file while it saves");
    return {};
}

QString readOnlyMessage(const QString& dataDirectory, const QString& reason)
{
    return QStringLiteral("The inventory in %1 is read-only for you: %2. Nothing you change can be saved.\n\nAsk "
                          "whoever looks after the inventory for write access to the folder %1 and the file %3.")
        .arg(dataDirectory, reason, QDir::cleanPath(databaseFilePath(dataDirectory)));
}

// ---- Making a new inventory ----

namespace {

// The leading dot hides the temporary files. Each build appends "<pid>-<8 hex digits>" to this
// prefix.
QString buildFilePrefix()
{
    return QStringLiteral(".%1.new-").arg(QLatin1String(kDatabaseFileName));
}

// Compares the device and inode of the open descriptor with those of the file the path names now.
// This shows whether the path was unlinked or replaced after it was opened.
bool sameFile(int fd, const QString& path)
{
    struct stat opened {
    }, named{};
    return ::fstat(fd, &opened) == 0 && ::stat(nativePath(path).constData(), &named) == 0 &&
        opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Paths removed when a signal interrupts the building of a new inventory, in plain
// buffers that the signal handler may read.
constexpr int kCleanupSlots = 5;
// Slot 0 holds the temporary database, slots 1 to 3 its side files, and slot 4 the claimed final
// name, but only during the rename fallback in placeAt.
char g_cleanupPaths[kCleanupSlots][PATH_MAX];
// The number of leading slots the handler removes. It is set to 0 before any slot is rewritten, so
// the handler never reads a path that is only half written.
volatile sig_atomic_t g_cleanupCount = 0;
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Uses only unlink, signal and raise. Restoring the default action and raising the signal again
// ends the process as the signal itself would have.
void removeBuildOnSignal(int signal)
{
    for (int i = 0; i < g_cleanupCount; ++i)
        ::unlink(g_cleanupPaths[i]);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// The copy includes the terminating zero, so a path of PATH_MAX bytes or more is refused.
void setCleanupPath(int slot, const QString& path)
{
    const QByteArray native = nativePath(path);
    if (native.size() >= PATH_MAX)
        throw AppError(QStringLiteral("The folder name %1 is too long.").arg(path));
    std::memcpy(g_cleanupPaths[slot], native.constData(), std::size_t(native.size()) + 1);
}

// Empty by default; when set, it runs after the schema is committed and before the file is put in
// place.
std::function<void()>& buildHook()
{
    static std::function<void()> hook;
    return hook;
}

// Removes the temporary files of creations whose process is gone: each creator holds a
// lock on its file while it builds, so a file that nobody holds was left by a killed one.
void removeAbandonedBuilds(const QDir& dir)
{
    const QString prefix = buildFilePrefix();
    const QStringList names = dir.entryList({prefix + u'*'}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    auto isSideFile = [](const QString& name) {
        for (const char* suffix : kSideSuffixes)
            if (name.endsWith(QLatin1String(suffix)))
                return true;
        return false;
    };
    for (const QString& name : names) {
        if (isSideFile(name))
            continue;
        const QString path = dir.filePath(name);
        const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        // The non-blocking lock succeeds only when no living creator holds it. sameFile then makes
        // sure the name still refers to the locked file and not to a newer file created under that
        // name.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && sameFile(fd, path)) {
            for (const char* suffix : kSideSuffixes)
                ::unlink(nativePath(path + QLatin1String(suffix)).constData());
            ::unlink(nativePath(path).constData());
        }
        ::close(fd);
    }
    // Side files whose database file has gone with its creator.
    for (const QString& name : names) {
        if (!isSideFile(name))
            continue;
        // Cuts the suffix at the last '-': ".<name>.new-123-0a1b2c3d-wal" gives
        // ".<name>.new-123-0a1b2c3d".
        const QString main = name.left(name.lastIndexOf(u'-'));
        if (!dir.exists(main))
            ::unlink(nativePath(dir.filePath(name)).constData());
    }
}

// The temporary file a new inventory is built in: made with the umask's permissions and
// the folder's group, locked for as long as it is built, and removed with its side files
// when the build ends or is interrupted by SIGINT, SIGTERM or SIGHUP.
class InventoryBuild {
public:
    // Makes up to 20 attempts at a name built from the pid and 8 random hex digits. The cleanup is
    // armed before the open, so a signal right after the create still removes the file. O_EXCL
    // makes a name that is taken fail with EEXIST, which leads to a retry; mode 0666 is reduced by
    // the umask.
    explicit InventoryBuild(const QDir& dir)
    {
        for (int attempt = 0; attempt < 20 && m_fd < 0; ++attempt) {
            m_path = dir.filePath(buildFilePrefix() +
                QStringLiteral("%1-%2")
                    .arg(::getpid())
                    .arg(quint32(QRandomGenerator::global()->generate()), 8, 16, QLatin1Char('0')));
            armCleanup();
            const int fd = ::open(nativePath(m_path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0) {
                if (errno == EEXIST)
                    continue;
                const int error = errno;
                disarmCleanup();
                throw AppError(QStringLiteral("Could not create a file in %1: %2.")
                                   .arg(QDir::toNativeSeparators(dir.path()), systemError(error)));
            }
            // Another creation may have taken it for abandoned in the moment before the lock.
            if (::flock(fd, LOCK_EX) == 0 && sameFile(fd, m_path))
                m_fd = fd;
            else
                ::close(fd);
        }
        if (m_fd < 0) {
            disarmCleanup();
            throw AppError(QStringLiteral("Could not create a temporary file in %1.").arg(dir.path()));
        }
    }

    // The count is cleared first, so the handler and the destructor do not both unlink. After a
    // successful link, removing the temporary name leaves the final name in place. Closing the
    // descriptor releases the lock.
    ~InventoryBuild()
    {
        g_cleanupCount = 0;
        for (const char* suffix : kSideSuffixes)
            ::unlink(nativePath(m_path + QLatin1String(suffix)).constData());
        ::unlink(nativePath(m_path).constData());
        ::close(m_fd);
        disarmCleanup();
    }

    InventoryBuild(const InventoryBuild&) = delete;
    InventoryBuild& operator=(const InventoryBuild&) = delete;

    const QString& path() const { return m_path; }

    // Gives the built database its final name, which must not exist; raises
    // InventoryExistsError when another database got there first.
    void placeAt(const QString& finalPath, const QString& existsMessage)
    {
        const QByteArray from = nativePath(m_path);
        const QByteArray to = nativePath(finalPath);
        // link fails with EEXIST when the final name exists, so the name is never replaced. On
        // success both names refer to the file, and the destructor removes the temporary one.
        if (::link(from.constData(), to.constData()) == 0)
            return;
        if (errno == EEXIST)
            throw InventoryExistsError(existsMessage);
        if (!isUnsupported(errno))
            throw placeError(finalPath, errno);
        // File systems without hard links: a rename that never replaces.
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
            return;
        if (errno == EEXIST)
            throw InventoryExistsError(existsMessage);
        if (!isUnsupported(errno) && errno != EINVAL)
            throw placeError(finalPath, errno);
        // Nor that: claim the name with an exclusive create, then move the database over the claim.
        const int claim = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (claim < 0) {
            if (errno == EEXIST)
                throw InventoryExistsError(existsMessage);
            throw placeError(finalPath, errno);
        }
        ::close(claim);
        // While the rename runs, a signal also removes the empty claim. Afterwards the count drops
        // back to the four build files.
        setCleanupPath(kCleanupSlots - 1, finalPath);
        g_cleanupCount = kCleanupSlots;
        const bool moved = ::rename(from.constData(), to.constData()) == 0;
        const int error = errno;
        g_cleanupCount = kCleanupSlots - 1;
        if (!moved) {
            ::unlink(to.constData());
            throw placeError(finalPath, error);
        }
    }

private:
    static bool isUnsupported(int error)
    {
        return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS;
    }

    static AppError placeError(const QString& finalPath, int error)
    {
        return AppError(
            QStringLiteral("Could not put the new database in place at %1: %2.").arg(finalPath, systemError(error)));
    }

    // Rewrites the paths for each new name, but installs the handlers only once and saves the
    // earlier actions so they can be restored. sa_flags stays 0.
    void armCleanup()
    {
        g_cleanupCount = 0;
        setCleanupPath(0, m_path);
        for (int i = 0; i < 3; ++i)
            setCleanupPath(i + 1, m_path + QLatin1String(kSideSuffixes[i]));
        g_cleanupCount = kCleanupSlots - 1;
        if (m_armed)
            return;
        for (std::size_t i = 0; i < std::size(kCleanupSignals); ++i) {
            struct sigaction action { };
            action.sa_handler = removeBuildOnSignal;
            sigemptyset(&action.sa_mask);
            ::sigaction(kCleanupSignals[i], nullptr, &m_previous[i]);
            // A signal the process ignores (as under nohup) stays ignored.
            if (m_previous[i].sa_handler != SIG_IGN)
                ::sigaction(kCleanupSignals[i], &action, nullptr);
        }
        m_armed = true;
    }

    // Restores the saved actions only if armCleanup installed them.
    void disarmCleanup()
    {
        g_cleanupCount = 0;
        if (!m_armed)
            return;
        for (std::size_t i = 0; i < std::size(kCleanupSignals); ++i)
            ::sigaction(kCleanupSignals[i], &m_previous[i], nullptr);
        m_armed = false;
    }

    QString m_path;
    int m_fd = -1;
    bool m_armed = false;
    // One saved action per signal, in the order of kCleanupSignals.
    struct sigaction m_previous[std::size(kCleanupSignals)]{};
};

// Syncing the folder makes the new name durable; failures are ignored.
void syncDirectory(const QString& directory)
{
    const int fd = ::open(nativePath(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

void setInventoryBuildHook(std::function<void()> hook)
{
    buildHook() = std::move(hook);
}

// Throws InventoryExistsError when a database is already there, both before building and when
// placing. The InventoryBuild destructor removes the temporary files whether the creation succeeds
// or throws.
void createInventory(const QString& dataDirectory)
{
    if (dataDirectory.trimmed().isEmpty())
        throw AppError(QStringLiteral("No folder was named for the new inventory."));
    // Made with the permissions the umask allows; a setgid parent passes on its group.
    QDir dir(dataDirectory);
    if (!dir.exists() && !QDir().mkpath(dataDirectory))
        throw AppError(QStringLiteral("Could not create the directory %1.").arg(dataDirectory));
    const QString finalPath = databaseFilePath(dataDirectory);
    const QString existsMessage = QStringLiteral("%1 already holds an inventory database (%2); nothing was changed.")
                                      .arg(dataDirectory, finalPath);
    // One creation at a time in this process: the signal cleanup has one set of paths.
    static std::mutex creating;
    // A function-local static, so one mutex serialises every creation in the process.
    const std::lock_guard<std::mutex> lock(creating);
    // Abandoned builds are removed before the existence check and before a new build starts.
    removeAbandonedBuilds(dir);
    // A quick check; placeAt checks again at the moment of placing.
    if (QFileInfo::exists(finalPath))
        throw InventoryExistsError(existsMessage);
    InventoryBuild build(dir);
    {
        // The scope closes the connection before the file is put in place.
        ScopedDatabase scoped(QStringLiteral("create"));
        QSqlDatabase& db = scoped.db();
        // The file exists already, with the permissions and group it keeps.
        openSqlite(db, build.path(), OpenMode::Create);
        // On a network share only the rollback journal is safe for copies on other computers.
        const bool network = isOnNetworkFileSystem(dataDirectory);
        // The journal mode is set before any table exists and before the transaction, inside which
        // it could not be changed.
        execOn(db, network ? QStringLiteral("PRAGMA journal_mode=DELETE") : QStringLiteral("PRAGMA journal_mode=WAL"));
        execOn(db, QStringLiteral("PRAGMA application_id=%1").arg(kApplicationId));
        execOn(db, QStringLiteral("PRAGMA user_version=%1").arg(kSchemaVersion));
        // All tables are created in one transaction.
        execOn(db, QStringLiteral("BEGIN IMMEDIATE"));
        for (const schema::TableDef& table : schema::inventoryTables())
            for (const QString& sql : schema::sqliteCreateStatements(table))
                execOn(db, sql);
        execOn(db, QStringLiteral("COMMIT"));
    }
    if (buildHook())
        buildHook()();
    build.placeAt(finalPath, existsMessage);
    syncDirectory(dataDirectory);
}

// ---- Connections ----

Connection::Connection(const QString& dataDirectory, const QString& connectionName)
    : m_name(connectionName), m_directory(dataDirectory)
{
    // Throws when the file is missing. Otherwise the connection is registered under connectionName
    // and opened read-write, or read-only when inventoryReadOnlyReason gives a reason.
    const QString file = databaseFilePath(dataDirectory);
    if (!QFileInfo::exists(file))
        throw AppError(QStringLiteral("There is no inventory database in %1 (expected %2).\n\nCreate one with "
                                      "\"qvozi init %1\", or point the setting \"Network Directory\" at the folder "
                                      "that holds the inventory.")
                           .arg(dataDirectory, file));
    m_readOnlyReason = inventoryReadOnlyReason(dataDirectory);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    try {
        openSqlite(db, file, m_readOnlyReason.isEmpty() ? OpenMode::ReadWrite : OpenMode::ReadOnly);
        // Large inventories are read in many small look-ups: keep pages in memory and
        // read the file through a memory map rather than a system call per page.
        for (const char* pragma :
            {"PRAGMA foreign_keys=OFF", "PRAGMA cache_size=-32768", "PRAGMA mmap_size=268435456"}) {
            QSqlQuery query(db);
            if (!query.exec(QLatin1String(pragma)))
                throw AppError(QStringLiteral("Could not open the inventory database %1: %2")
                                   .arg(file, errorText(query.lastError())));
        }
    } catch (const AppError&) {
        // The failed connection is unregistered. When a read-only reason is known, the error is
        // replaced with the read-only message.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        if (!m_readOnlyReason.isEmpty())
            throw AppError(readOnlyMessage(dataDirectory, m_readOnlyReason));
        throw;
    }
    // The journal mode belongs to the inventory: it is checked here, never switched.
    if (isOnNetworkFileSystem(dataDirectory) && journalModeOf(db) == JournalMode::WriteAheadLog) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw AppError(walOnShareMessage(dataDirectory));
    }
}

Connection::~Connection()
{
    // The prepared version query still uses the connection, so it is released before the close.
    m_versionQuery.reset();
    {
        QSqlDatabase db = database();
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

namespace {

using SharedConnections = std::map<QString, std::unique_ptr<Connection>>;

SharedConnections& sharedConnections()
{
    // Each thread has its own map, because a Qt SQL connection may be used only in the thread that
    // created it. closeShared clears only the calling thread's map.
    thread_local SharedConnections connections;
    return connections;
}

} // namespace

namespace {

int& busyTimeoutSetting()
{
    // Milliseconds, 2000 by default; one plain value for the whole process.
    static int milliseconds = 2000;
    return milliseconds;
}

// Counts every pause before a retried BEGIN, across all connections and threads.
std::atomic<quint64> g_busyRetries{0};

} // namespace

int Connection::busyTimeout()
{
    return busyTimeoutSetting();
}

void Connection::setBusyTimeout(int milliseconds)
{
    busyTimeoutSetting() = milliseconds;
}

Connection& Connection::shared(const QString& dataDirectory)
{
    // A cleaned absolute path, so "data" and "./data/" share one connection.
    const QString key = QDir::cleanPath(QDir(dataDirectory).absolutePath());
    std::unique_ptr<Connection>& slot = sharedConnections()[key];
    if (!slot) {
        static std::atomic<int> counter{0};
        try {
            slot = std::make_unique<Connection>(dataDirectory, QStringLiteral("qv-shared-%1").arg(++counter));
        } catch (...) {
            // Removes the empty slot that operator[] inserted, so the next call tries again.
            sharedConnections().erase(key);
            throw;
        }
    }
    return *slot;
}

void Connection::closeShared()
{
    sharedConnections().clear();
}

// The nesting depth is 0 outside any write and 1 in the outermost one. Each failure rolls back its
// own part and calls the failed actions before the exception is thrown again. m_localChanges grows
// after every outermost write, whether it commits or fails.
void Connection::write(const std::function<void()>& work)
{
    if (!m_readOnlyReason.isEmpty())
        throw AppError(readOnlyMessage(m_directory, m_readOnlyReason));
    if (m_depth > 0) {
        // Inside another write: a savepoint, so that a failure here undoes only this part
        // and the outer write decides whether anything is kept.
        const QString savepoint = QStringLiteral("qv_write_%1").arg(m_depth);
        // The savepoint is named after the depth, so each nesting level has its own name.
        exec(QStringLiteral("SAVEPOINT ") + savepoint);
        ++m_depth;
        try {
            work();
        } catch (...) {
            --m_depth;
            QSqlQuery undo(database());
            undo.exec(QStringLiteral("ROLLBACK TO ") + savepoint);
            undo.exec(QStringLiteral("RELEASE ") + savepoint);
            // Runs only the actions that were registered inside this part, with committed set to
            // false.
            settle(false, m_depth + 1);
            throw;
        }
        --m_depth;
        exec(QStringLiteral("RELEASE ") + savepoint);
        for (Pending& pending : m_pending) // what this part did now stands or falls with the enclosing write
            pending.depth = std::min(pending.depth, m_depth);
        return;
    }
    // The lock is taken at the start, so a read is never upgraded to a write that then
    // fails; a busy database is retried with a growing pause before giving up.
    QSqlQuery begin(database());
    int pause = 50;
    // Four attempts with pauses of 50, 200 and 800 ms between them, besides SQLite's own busy
    // timeout on each attempt.
    for (int attempt = 1;; ++attempt) {
        if (begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
            break;
        const QSqlError error = begin.lastError();
        if (isReadOnly(error)) {
            const QString reason = inventoryReadOnlyReason(m_directory);
            throw AppError(readOnlyMessage(m_directory,
                reason.isEmpty() ? QStringLiteral("the database refuses changes from your account") : reason));
        }
        if (!isBusy(error) || attempt == 4)
            throw AppError(isBusy(error) ? QStringLiteral("The inventory database is busy: another user is saving "
                                                          "changes. Nothing was saved; please try again in a moment.")
                                         : QStringLiteral("Database error: %1").arg(errorText(error)));
        ++g_busyRetries;
        QThread::msleep(pause);
        // Each pause is four times the one before it.
        pause *= 4;
    }
    m_depth = 1;
    try {
        work();
        exec(QStringLiteral("COMMIT"));
    } catch (...) {
        m_depth = 0;
        rollback();
        settle(false, 1);
        ++m_localChanges;
        // Permissions taken away since the connection opened show as a failed write.
        const QString reason = inventoryReadOnlyReason(m_directory);
        if (!reason.isEmpty())
            throw AppError(readOnlyMessage(m_directory, reason));
        throw;
    }
    m_depth = 0;
    ++m_localChanges;
    // What waited for the commit (lists showing the new rows) happens now, in order.
    settle(true, 1);
}

// Outside any write the action runs at once with true. Inside one, it waits for settle at the
// current depth.
void Connection::whenSettled(std::function<void(bool committed)> action)
{
    if (m_depth == 0)
        action(true);
    else
        m_pending.push_back({m_depth, std::move(action)});
}

void Connection::settle(bool committed, int fromDepth)
{
    std::vector<Pending> due;
    // Matching actions are moved out before any runs, so an action may register new actions or
    // start a write without disturbing this loop. They run in the order they were registered.
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->depth >= fromDepth) {
            due.push_back(std::move(*it));
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    for (const Pending& pending : due)
        pending.action(committed);
}

quint64 Connection::busyRetries()
{
    return g_busyRetries;
}

qint64 Connection::dataVersion() const
{
    // Asked at every refresh tick: prepared once.
    if (!m_versionQuery)
        m_versionQuery = std::make_unique<QSqlQuery>(prepare(sqlDialect().changeCounterQuery()));
    QSqlQuery& query = *m_versionQuery;
    if (!query.exec() || !query.next())
        throw AppError(QStringLiteral("Database error: %1").arg(errorText(query.lastError())));
    const qint64 version = query.value(0).toLongLong();
    // Resets the statement so that it does not stay active between ticks.
    query.finish();
    return version;
}

void Connection::exec(const QString& sql) const
{
    execOn(database(), sql);
}

QSqlQuery Connection::prepare(const QString& sql) const
{
    QSqlQuery query(database());
    if (!query.prepare(sql))
        throw AppError(QStringLiteral("Database error: %1\nStatement: %2").arg(errorText(query.lastError()), sql));
    return query;
}

// Forward-only, because results are read once from start to end. The values are bound in order to
// the placeholders.
QSqlQuery Connection::run(const QString& sql, const QVariantList& values) const
{
    QSqlQuery query = prepare(sql);
    query.setForwardOnly(true);
    for (const QVariant& value : values)
        query.addBindValue(value);
    execPrepared(query);
    return query;
}

// Collects the first column of every row, in the order of the result.
QVariantList Connection::column(const QString& sql, const QVariantList& values) const
{
    QSqlQuery query = run(sql, values);
    QVariantList result;
    while (query.next())
        result << query.value(0);
    return result;
}

// A field that the table does not have throws. String values are stored through storedText, so an
// empty string is skipped, which leaves the column's default. Length is checked against the
// field's maximum before the insert, and the new row's id is returned.
qint64 Connection::insert(const schema::TableDef& table, const FieldValues& values) const
{
    QStringList fields;
    QVariantList bound;
    for (const auto& [name, given] : values) {
        const schema::FieldDef* field = table.field(name);
        if (!field)
            throw AppError(QStringLiteral("Field '%1' not found in %2.").arg(name, QLatin1String(table.fileName)));
        // Only QString values go through storedText; other values are kept as they are.
        const QVariant value = given.typeId() == QMetaType::QString ? storedText(given.toString()) : given;
        if (value.isNull())
            continue;
        if (const QString problem = schema::textSizeProblem(
                schema::fieldCaption(table, name), schema::maxCharacters(*field), value.toString());
            !problem.isEmpty())
            throw FieldValueError(problem);
        fields << name;
        bound << value;
    }
    return run(insertStatement(table, fields), bound).lastInsertId().toLongLong();
}

// These three run directly and do not touch the depth or the pending actions of write.
void Connection::transaction() const
{
    exec(QStringLiteral("BEGIN IMMEDIATE"));
}

void Connection::commit() const
{
    exec(QStringLiteral("COMMIT"));
}

void Connection::rollback() const
{
    QSqlQuery query(database());
    // Errors are ignored, so calling it with no open transaction does nothing.
    query.exec(QStringLiteral("ROLLBACK"));
}

// Throws with the query's last statement text when the execution fails.
void execPrepared(QSqlQuery& query)
{
    if (!query.exec())
        throw AppError(
            QStringLiteral("Database error: %1\nStatement: %2").arg(errorText(query.lastError()), query.lastQuery()));
}
