#include "data/Database.h"

#include "app/AppError.h"
#include "data/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <map>
#include <memory>
#include <sys/vfs.h>

namespace {

QString errorText(const QSqlError& error)
{
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.text();
    return text;
}

void openSqlite(QSqlDatabase& db, const QString& file, bool mayCreate)
{
    if (!mayCreate) {
        // A URI with mode=rw opens an existing file only, so a wrong path never leaves an empty file.
        db.setDatabaseName(QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(Connection::busyTimeout()));
    } else {
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(Connection::busyTimeout()));
    }
    if (!db.open())
        throw AppError(
            QStringLiteral("Could not open the inventory database %1: %2").arg(file, errorText(db.lastError())));
}

void execOn(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw AppError(QStringLiteral("Database error: %1\nStatement: %2").arg(errorText(query.lastError()), sql));
}

} // namespace

QString databaseFilePath(const QString& dataDirectory)
{
    return QDir(dataDirectory).filePath(QLatin1String(kDatabaseFileName));
}

bool databaseExists(const QString& dataDirectory)
{
    return QFileInfo::exists(databaseFilePath(dataDirectory));
}

bool isOnNetworkFileSystem(const QString& directory)
{
    struct statfs info { };
    if (statfs(QFile::encodeName(directory).constData(), &info) != 0)
        return false;
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0x6969UL: // NFS
    case 0x517BUL: // SMB
    case 0xFF534D42UL: // CIFS
    case 0xFE534D42UL: // SMB2
    case 0x65735546UL: // FUSE (sshfs and similar)
    case 0x564C0000UL: // 9P-like (Plan 9 / virtual shares)
        return true;
    default:
        return false;
    }
}

void createInventory(const QString& dataDirectory)
{
    QDir dir(dataDirectory);
    if (!dir.exists() && !QDir().mkpath(dataDirectory))
        throw AppError(QStringLiteral("Could not create the directory %1.").arg(dataDirectory));
    const QString finalPath = databaseFilePath(dataDirectory);
    if (QFileInfo::exists(finalPath))
        throw AppError(QStringLiteral("%1 already holds an inventory database (%2); nothing was changed.")
                           .arg(dataDirectory, finalPath));

    // Build the database under a temporary name and move it into place at the end,
    // so an interrupted run never leaves a half-made inventory.
    const QString tempPath = dir.filePath(
        QStringLiteral(".%1.new-%2").arg(QLatin1String(kDatabaseFileName)).arg(QCoreApplication::applicationPid()));
    QFile::remove(tempPath);
    static std::atomic<int> counter{0};
    const QString connection = QStringLiteral("qv-create-%1").arg(++counter);
    try {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            openSqlite(db, tempPath, true);
            const bool network = isOnNetworkFileSystem(dataDirectory);
            execOn(
                db, network ? QStringLiteral("PRAGMA journal_mode=DELETE") : QStringLiteral("PRAGMA journal_mode=WAL"));
            execOn(db, QStringLiteral("PRAGMA application_id=%1").arg(kApplicationId));
            execOn(db, QStringLiteral("PRAGMA user_version=%1").arg(kSchemaVersion));
            execOn(db, QStringLiteral("BEGIN IMMEDIATE"));
            for (const schema::TableDef& table : schema::inventoryTables())
                for (const QString& sql : schema::sqliteCreateStatements(table))
                    execOn(db, sql);
            execOn(db, QStringLiteral("COMMIT"));
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
        if (!QFile::rename(tempPath, finalPath))
            throw AppError(QStringLiteral("Could not put the new database in place at %1 (another one may have been "
                                          "created there meanwhile).")
                               .arg(finalPath));
    } catch (...) {
        if (QSqlDatabase::contains(connection))
            QSqlDatabase::removeDatabase(connection);
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(tempPath + QLatin1String(suffix));
        throw;
    }
}

Connection::Connection(const QString& dataDirectory, const QString& connectionName)
    : m_name(connectionName), m_directory(dataDirectory)
{
    const QString file = databaseFilePath(dataDirectory);
    if (!QFileInfo::exists(file))
        throw AppError(QStringLiteral("There is no inventory database in %1 (expected %2).\n\nCreate one with "
                                      "\"qvozi init %1\", or point the setting \"Network Directory\" at the folder "
                                      "that holds the inventory.")
                           .arg(dataDirectory, file));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    try {
        openSqlite(db, file, false);
        execOn(db, QStringLiteral("PRAGMA foreign_keys=OFF"));
        // Large inventories are read in many small look-ups: keep pages in memory and
        // read the file through a memory map rather than a system call per page.
        execOn(db, QStringLiteral("PRAGMA cache_size=-32768"));
        execOn(db, QStringLiteral("PRAGMA mmap_size=268435456"));
        if (isOnNetworkFileSystem(dataDirectory))
            execOn(db, QStringLiteral("PRAGMA journal_mode=DELETE"));
    } catch (...) {
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw;
    }
}

Connection::~Connection()
{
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
    thread_local SharedConnections connections;
    return connections;
}

bool isBusy(const QSqlError& error)
{
    const QString code = error.nativeErrorCode();
    return code == QLatin1String("5") || code == QLatin1String("6"); // SQLITE_BUSY, SQLITE_LOCKED
}

} // namespace

namespace {

int& busyTimeoutSetting()
{
    static int milliseconds = 2000;
    return milliseconds;
}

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
    const QString key = QDir::cleanPath(QDir(dataDirectory).absolutePath());
    std::unique_ptr<Connection>& slot = sharedConnections()[key];
    if (!slot) {
        static std::atomic<int> counter{0};
        try {
            slot = std::make_unique<Connection>(dataDirectory, QStringLiteral("qv-shared-%1").arg(++counter));
        } catch (...) {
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

void Connection::write(const std::function<void()>& work)
{
    // The lock is taken at the start, so a read is never upgraded to a write that then
    // fails; a busy database is retried with a growing pause before giving up.
    QSqlQuery begin(database());
    int pause = 50;
    for (int attempt = 1;; ++attempt) {
        if (begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
            break;
        if (!isBusy(begin.lastError()) || attempt == 4)
            throw AppError(isBusy(begin.lastError())
                    ? QStringLiteral("The inventory database is busy: another user is saving changes. "
                                     "Nothing was saved; please try again in a moment.")
                    : QStringLiteral("Database error: %1").arg(errorText(begin.lastError())));
        QThread::msleep(pause);
        pause *= 4;
    }
    try {
        work();
        exec(QStringLiteral("COMMIT"));
    } catch (...) {
        rollback();
        ++m_localChanges;
        throw;
    }
    ++m_localChanges;
}

qint64 Connection::dataVersion() const
{
    QSqlQuery query(database());
    if (!query.exec(QStringLiteral("PRAGMA data_version")) || !query.next())
        throw AppError(QStringLiteral("Database error: %1").arg(errorText(query.lastError())));
    return query.value(0).toLongLong();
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
    query.exec(QStringLiteral("ROLLBACK"));
}

void execPrepared(QSqlQuery& query)
{
    if (!query.exec())
        throw AppError(
            QStringLiteral("Database error: %1\nStatement: %2").arg(errorText(query.lastError()), query.lastQuery()));
}
