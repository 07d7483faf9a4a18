#pragma once

#include "data/Database.h"
#include "records/InventoryObjects.h"
#include "records/StoreEntryPoints.h"

#include <functional>
#include <memory>
#include <vector>

#define KEEPER_ENTRY extern "C" __attribute__((visibility("default")))

namespace keeper {

// Runs the body of an entry point: any error is left for the caller instead of crossing
// the library boundary.
void run(const std::function<void()>& body);

// Refuses a record that an entry point was not given; kind names it in words ("vendor").
void requireRecord(const void* record, const char* kind);

// The kinds of record that a key in a record may point at.
enum class Target { Machine, Part, Vendor, Product };

// Whether a reference may name no record: a negative key (the system writes -1) means none.
enum class NoneIs { Allowed, Refused };

// One connection to the data directory's database for the length of one call.
class Session {
public:
    Session();
    ~Session();
    // Runs the writes in one transaction: all of them or none.
    void write(const std::function<void()>& work);
    // Refuses a key that names no existing record, or none where none is refused. Called
    // inside write(), so the record cannot vanish before the transaction ends. role says
    // in words what the key is for ("the vendor of this part").
    void requireExisting(Target target, qint32 key, const QString& role, NoneIs none);
    // Inserts a row and returns its new key; blank values are left out. Date fields take a
    // record's date (days, kNoDate for none). Refused, with a message naming the field: a
    // text too long for its field, a date that is no calendar date from 1900 to 9999, and a
    // required field left blank or holding only spaces.
    qint64 insert(const char* tableFile, const FieldValues& values);
    // Runs a statement with bound values; returns the number of rows changed.
    int exec(const QString& sql, const QVariantList& values = {});
    // Runs a query with bound values, ready to step through.
    QSqlQuery select(const QString& sql, const QVariantList& values = {});
    // The first column of every row of a query.
    QVariantList column(const QString& sql, const QVariantList& values = {});
    // Removes the custom field values of a record of a category ("Vendors", "Parts", ...).
    void removeCustomValues(const char* category, const QVariantList& recordKeys);
    Connection& connection() { return *m_connection; }

private:
    std::unique_ptr<Connection> m_connection;
};

// Part templates ("DefaultComponents.db" rows) whose keyColumn equals key, by key.
std::vector<std::unique_ptr<TPartTemplate>> readPartTemplates(Session& session, const char* keyColumn, qint32 key);

// A stored key; blank reads as -1 (none).
qint32 keyOrNone(const QVariant& value);

} // namespace keeper
