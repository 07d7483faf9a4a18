#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <functional>

// Access to the inventory database: one SQLite file in the data directory.

inline constexpr const char* kDatabaseFileName = "QuarrinVozi.sqlite";
// Marks a file as an inventory database (SQLite "application_id") and its layout version.
inline constexpr int kApplicationId = 0x51564F5A;
inline constexpr int kSchemaVersion = 1;

// Path of the database file inside a data directory (the setting is used only as a directory).
QString databaseFilePath(const QString& dataDirectory);

bool databaseExists(const QString& dataDirectory);

// True when the directory lies on a network file system, where SQLite's WAL mode is unsafe.
bool isOnNetworkFileSystem(const QString& directory);

// Creates the database of the twelve tables in the directory (made if needed), all or
// nothing. Raises AppError when the directory already holds a database or cannot be written.
void createInventory(const QString& dataDirectory);

// One named connection to the database of a data directory, removed again when destroyed.
// The database must exist: opening never creates a file.
class Connection {
public:
    Connection(const QString& dataDirectory, const QString& connectionName);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The connection that every dataset of this thread shares for a data directory,
    // opened on first use and kept until closeShared() or the end of the thread.
    static Connection& shared(const QString& dataDirectory);
    static void closeShared();

    // How long a statement waits for another user's lock before the write is retried,
    // for connections opened from now on.
    static int busyTimeout();
    static void setBusyTimeout(int milliseconds);

    QSqlDatabase database() const { return QSqlDatabase::database(m_name, false); }
    const QString& name() const { return m_name; }
    const QString& dataDirectory() const { return m_directory; }

    // Runs the writes of `work` in one transaction that holds the write lock from its start,
    // retrying a while when another user holds it; commits, or rolls back and rethrows.
    void write(const std::function<void()>& work);

    // Changes to the database since this connection opened: SQLite's data_version counts
    // commits by other connections, and the local counter this connection's own writes.
    qint64 dataVersion() const;
    quint64 localChanges() const { return m_localChanges; }
    void noteLocalChange() { ++m_localChanges; }

    // Runs one statement without parameters; raises AppError naming the statement on failure.
    void exec(const QString& sql) const;
    // A statement prepared for binding; raises AppError when it does not prepare.
    QSqlQuery prepare(const QString& sql) const;
    void transaction() const;
    void commit() const;
    void rollback() const;

private:
    QString m_name;
    QString m_directory;
    quint64 m_localChanges = 0;
};

// Runs a prepared query; raises AppError with the database's message on failure.
void execPrepared(QSqlQuery& query);
