#pragma once

#include "core/AppError.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace schema {
struct TableDef;
}

// Access to the inventory database: one SQLite file in the data directory.

inline constexpr const char* kDatabaseFileName = "QuarrinVozi.sqlite";
// Marks a file as an inventory database (SQLite "application_id") and its layout version.
inline constexpr int kApplicationId = 0x51564F5A;
inline constexpr int kSchemaVersion = 1;

// A text as it is stored: empty text is stored as NULL, so "required" and "is blank" agree.
QVariant storedText(const QString& text);

// A value that its field cannot hold; the message names the field.
class FieldValueError : public AppError {
public:
    using AppError::AppError;
};

// The values of a new row by field name, in the order they are written.
using FieldValues = std::vector<std::pair<QString, QVariant>>;

// The statement that inserts a row with the named fields, their values bound in order.
QString insertStatement(const schema::TableDef& table, const QStringList& fields);

// Path of the database file inside a data directory (the setting is used only as a directory).
QString databaseFilePath(const QString& dataDirectory);

bool databaseExists(const QString& dataDirectory);

// True for the file-system types (statfs f_type) of network and user-space file systems,
// on which the write-ahead log of SQLite cannot be shared safely.
bool isNetworkFileSystemType(unsigned long type);
// True when the directory lies on such a file system.
bool isOnNetworkFileSystem(const QString& directory);
// Test seam: decides instead of the file system whether a directory is on a network share;
// an empty function restores the real check.
void setNetworkFileSystemProbe(std::function<bool(const QString& directory)> probe);

// How the inventory keeps its changes until they are written for good: a rollback journal,
// which every copy can share over a network, or a write-ahead log, faster but only for
// copies on the computer whose disk holds it.
enum class JournalMode { Unknown, Rollback, WriteAheadLog };
// The mode recorded in the database file; Unknown when it cannot be read.
JournalMode inventoryJournalMode(const QString& dataDirectory);
// Switches the inventory's mode. Raises AppError when another copy has it open, when the
// write-ahead log is asked for on a network share, or when it cannot be switched.
void setInventoryJournalMode(const QString& dataDirectory, JournalMode mode);

// Why this user cannot change the inventory (the file, a file SQLite keeps beside it, or the
// folder where SQLite makes those files is not writable for them); empty when they can.
QString inventoryReadOnlyReason(const QString& dataDirectory);
// The message for an inventory that is read-only for this user.
QString readOnlyMessage(const QString& dataDirectory, const QString& reason);

// Raised when a new inventory would replace one that already exists.
class InventoryExistsError : public AppError {
public:
    using AppError::AppError;
};

// Creates the database of the twelve tables in the directory (made if needed), all or
// nothing: it is built under a temporary name and put in place only if no database has
// appeared there meanwhile. The file is made as the user's umask allows and takes the
// group that the folder gives it. Raises InventoryExistsError when the directory already
// holds a database, and AppError when it cannot be written. Interrupted by a signal, it
// leaves nothing behind; a creation that was killed outright leaves its temporary file
// locked by nobody, and the next creation removes it.
void createInventory(const QString& dataDirectory);
// Test seam: called while a new inventory is being built, before it is put in place.
void setInventoryBuildHook(std::function<void()> hook);

// One named connection to the database of a data directory, removed again when destroyed.
// The database must exist: opening never creates a file, and never changes the inventory's
// journal mode. An inventory with a write-ahead log on a network share is refused with a
// message that says how to switch it; one that this user may not change opens for reading.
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
    // Raises the read-only message at once on an inventory this user cannot change.
    // A write inside another one becomes part of it: all is committed or nothing.
    void write(const std::function<void()>& work);
    // Runs an action once the write in progress is settled, telling whether it was committed
    // or rolled back (at once, as committed, outside a write).
    void whenSettled(std::function<void(bool committed)> action);
    // Why this connection may only read; empty when it may write.
    const QString& readOnlyReason() const { return m_readOnlyReason; }
    // How often a write found the database busy and tried again, in this process so far.
    static quint64 busyRetries();

    // Changes to the database since this connection opened: SQLite's data_version counts
    // commits by other connections, and the local counter this connection's own writes.
    qint64 dataVersion() const;
    quint64 localChanges() const { return m_localChanges; }

    // Runs one statement without parameters; raises AppError naming the statement on failure.
    void exec(const QString& sql) const;
    // Runs one statement with its values bound in order, ready to step forwards through its
    // rows; raises AppError naming the statement on failure.
    QSqlQuery run(const QString& sql, const QVariantList& values = {}) const;
    // The first column of every row of a query.
    QVariantList column(const QString& sql, const QVariantList& values = {}) const;
    // Inserts a row and returns its new key, in the caller's transaction if there is one.
    // Blank values (null or empty text) are left out, so those fields stay blank. Raises
    // FieldValueError for a text too long for its field and AppError for a field that the
    // table lacks.
    qint64 insert(const schema::TableDef& table, const FieldValues& values) const;
    // A statement prepared for binding; raises AppError when it does not prepare.
    QSqlQuery prepare(const QString& sql) const;
    void transaction() const;
    void commit() const;
    void rollback() const;

private:
    QString m_name;
    QString m_directory;
    QString m_readOnlyReason;
    mutable std::unique_ptr<QSqlQuery> m_versionQuery;
    quint64 m_localChanges = 0;
    struct Pending {
        int depth; // the write (1 outermost) whose outcome decides the action
        std::function<void(bool committed)> action;
    };
    void settle(bool committed, int fromDepth);
    int m_depth = 0; // nesting of write() calls in progress
    std::vector<Pending> m_pending;
};

// Runs a prepared query; raises AppError with the database's message on failure.
void execPrepared(QSqlQuery& query);
