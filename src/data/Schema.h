#pragma once

#include <QString>
#include <QStringList>
#include <span>
#include <vector>

// The structure of the twelve inventory tables: one description per table, in the
// order the repair library is given them. It is the single source from which the
// database is created, checked and repaired.

namespace schema {

// Field types by their Paradox type codes.
enum class FieldType : int {
    Alpha = 257,
    Date = 260,
    Memo = 262,
    LongInt = 267,
    Logical = 270,
    AutoInc = 271,
};

struct FieldDef {
    const char* name;
    FieldType type;
    int size; // Alpha: maximum characters; Memo: in-record bytes; other types: 1
    bool required;
};

struct IndexDef {
    const char* name; // empty for the primary index
    std::vector<int> keyFields; // 1-based field positions
    bool isPrimary() const { return name[0] == '\0'; }
    // Index options: 6 = primary and unique, 64 = case-insensitive, maintained, not unique.
    int options() const { return isPrimary() ? 6 : 64; }
};

struct TableDef {
    const char* fileName; // as spelled in the inventory, e.g. "Computers.DB"
    const char* languageDriver;
    std::vector<FieldDef> fields;
    std::vector<IndexDef> indexes; // primary first, then the named indexes in declared order
    // Indexes the program adds for its own queries (never primary); they are not part of the
    // table's structure as the repair library describes it.
    std::vector<IndexDef> queryIndexes = {};

    // Table name in SQL: the file name without its extension ("Computers").
    QString name() const;
    int requiredCount() const;
    // Index number given to the repair library: 0 for the primary index, the named
    // indexes numbered downwards so that the last one has 256.
    int indexNumber(std::size_t indexPosition) const;
    const FieldDef* field(const QString& fieldName) const; // exact name, nullptr when absent
    int fieldNumber(const QString& fieldName) const; // 1-based, 0 when absent
    const IndexDef* index(const QString& indexName) const; // named index, case-insensitive
    // The autoincrement field that keys the table's rows.
    const FieldDef& keyField() const { return fields.front(); }
};

// A field as the user knows it from the windows ("Date Purchased" for "Purchase Date",
// "Vendor" for "VendorID"); the field's own name where the two are the same.
QString fieldCaption(const TableDef& table, const QString& fieldName);

// A field that names a record of another table by its key: one of the links between
// tables that the program keeps (the database declares none).
struct Reference {
    const char* table; // "Computers"
    const char* field; // "VendorID"
    const char* target; // "Vendors"
    const char* targetKey; // "ID"
    const char* targetKind; // the record named, in words: "vendor"
};

// The references of a table's fields; empty for a table that names no other.
std::vector<Reference> referencesOf(const TableDef& table);

// The most characters a memo field takes; longer notes are refused with a clear message.
inline constexpr int kMemoCharacters = 32000;

// Characters of a text as the database counts them: code points, not UTF-16 units.
int textLength(const QString& text);
// The most characters a field holds: an Alpha field's size, kMemoCharacters for a memo,
// 0 (not limited) for other types.
int maxCharacters(const FieldDef& field);
// The message refusing a text too long for its field, naming the field as the user
// knows it; empty when the text fits.
QString textSizeProblem(const FieldDef& field, const QString& text);
QString textSizeProblem(const QString& fieldName, int limit, const QString& text);

// The twelve tables, in order.
std::span<const TableDef> inventoryTables();

// A table by file name or by name without extension, ignoring case; nullptr when unknown.
const TableDef* findTable(const QString& name);

QString typeName(FieldType type);

// Name of an index in the SQL database, where index names are unique per database.
QString sqlIndexName(const TableDef& table, const IndexDef& index);

// Statements that create one table and its indexes in SQLite.
QStringList sqliteCreateStatements(const TableDef& table);

// A name quoted as an SQL identifier.
QString quoted(const QString& identifier);

} // namespace schema
