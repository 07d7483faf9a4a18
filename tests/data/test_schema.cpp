/*
 * Tests the inventory schema description, the SQLite database that createInventory builds, and the
 * behaviour around it. The description is checked field by field against kExpected, a table list
 * written out independently. The created database is then read through the raw SQLite API (the
 * Sqlite class) rather than the program's layer, to check its columns, types, constraints, indexes
 * and query plans. Further tests cover creation edge cases, using forked children paused through
 * the build hook, and Connection opening and inserting, journal-mode choice on shares, read-only
 * reporting and session registry folders. The build hook and the network probe are process-wide,
 * so RAII guards set them for one scope and reset them.
 */
#include "TestEnvironment.h"
#include "core/AppError.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "data/SessionRegistry.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <map>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The inventory tables as documented, written out independently of the program's
// description: name|type code|size|required for fields, name:key fields:number for indexes.
struct Expected {
    // Database file name with its extension; tableName strips the last extension to give the SQL
    // table name.
    const char* file;
    // Compared as text with TableDef.languageDriver.
    const char* driver;
    // Each entry is "name|code|size|flag", where flag "R" marks a required field. For example,
    // "Status|257|16|" is optional, and its created column must read VARCHAR(16) through
    // expectedSqlType.
    std::vector<const char*> fields;
    // Each entry is "name:keys:number". An empty name marks the primary index, keys are 1-based
    // field positions joined by commas, and number is what table.indexNumber must return. For
    // example, ":1,2:0" on CustomFields is a primary index over ID and Description.
    std::vector<const char*> indexes;
};

// The order is significant, because the description test compares tables by position. Secondary
// index numbers count down from 256 + (count - 1) to 256 in list order: Components' three named
// indexes are 258, 257 and 256.
const std::vector<Expected> kExpected = {
    {"Components.DB", "ascii",
        {"ID|271|1|R", "ComputerID|267|1|", "Description|257|50|R", "Serial Number|257|50|", "VendorID|267|1|",
            "Make|257|50|", "Model|257|50|", "Purchase Date|260|1|", "Warranty Details|257|50|", "Notes|262|50|"},
        {":1:0", "ComponentName:3:258", "Vendor:5:257", "Computer:2:256"}},
    {"Computers.DB", "ascii",
        {"ID|271|1|R", "Name|257|50|R", "Description|257|50|", "Serial Number|257|50|", "Location|257|50|",
            "Desk/User|257|50|", "VendorID|267|1|", "Make|257|50|", "Model|257|50|", "Purchase Date|260|1|",
            "Warranty Details|257|50|", "Next Service|260|1|", "Notes|262|1|", "Status|257|16|"},
        {":1:0", "ComputerName:2:257", "Vendor:7:256"}},
    {"CustomFields.db", "ascii", {"ID|271|1|", "Description|257|64|R", "FieldType|257|16|R"}, {":1,2:0"}},
    {"CustomValues.db", "ascii",
        {"ID|271|1|", "CustomFieldID|267|1|R", "RecordID|267|1|R", "Value|257|255|", "FieldType|257|16|R"},
        {":1:0", "Record:3:256"}},
    {"DefaultComponents.db", "ascii",
        {"ID|271|1|R", "ComputerID|267|1|", "Description|257|50|R", "VendorID|267|1|", "Make|257|50|", "Model|257|50|",
            "Warranty Details|257|50|", "Notes|262|50|"},
        {":1:0", "ComponentDescription:3:258", "Vendor:4:257", "Computer:2:256"}},
    {"DefaultComputers.DB", "ascii",
        {"ID|271|1|R", "Description|257|50|R", "Location|257|50|", "Desk/User|257|50|", "VendorID|267|1|",
            "Make|257|50|", "Model|257|50|", "Warranty Details|257|50|", "Notes|262|1|", "Status|257|16|"},
        {":1:0", "ComputerDescription:2:256"}},
    {"DefaultInstalledSoftware.db", "ascii", {"ID|271|1|", "ComputerID|267|1|R", "ProductID|267|1|R", "Notes|262|240|"},
        {":1:0", "Computer:2:256"}},
    {"InstalledSoftware.DB", "DBWINUS0", {"ID|271|1|", "ComputerID|267|1|", "ProductID|267|1|", "Notes|262|240|"},
        {":1:0", "Computer:2:256"}},
    {"Service.DB", "ascii",
        {"ID|271|1|R", "ComputerID|267|1|", "ItemID|267|1|", "SoftwareID|267|1|", "Service Date|260|1|",
            "Repair Date|260|1|", "VendorID|267|1|R", "Technician|257|50|", "Details|262|1|", "Done|270|1|R"},
        {":1:0", "Software:4:259", "Computer:2:258", "Item:3:257", "Vendor:7:256"}},
    {"SoftwareMedia.DB", "DBWINUS0",
        {"MediaID|271|1|R", "ProductID|267|1|R", "VendorID|267|1|", "Media|257|32|R", "SerialNo|257|64|",
            "Licenses|267|1|R", "Notes|262|240|"},
        {":1:0", "Product:2:256"}},
    {"SoftwareProducts.DB", "DBWINUS0",
        {"ProductID|271|1|", "Publisher|257|32|", "ProductName|257|64|R", "Version|257|16|", "Platform|257|32|",
            "Notes|262|240|"},
        {":1:0", "Product:3:256"}},
    {"Vendors.DB", "ascii",
        {"ID|271|1|R", "Organisation|257|50|R", "Postal Address|262|1|", "Physical Address|262|1|", "Contact|257|50|",
            "Phone|257|50|", "Fax|257|50|", "E-mail|257|50|", "Notes|262|1|"},
        {":1:0", "Vendor:2:256"}},
};

// Empty segments are kept, so "ID|271|1|" splits into four parts with an empty last one, which is
// how an optional field is read.
QStringList split(const char* text, char sep)
{
    return QString::fromLatin1(text).split(QLatin1Char(sep));
}

std::string tableName(const char* file)
{
    const std::string name = file;
    // "Components.DB" gives "Components". With no dot, rfind returns npos and substr keeps the
    // whole string.
    return name.substr(0, name.rfind('.'));
}

// Checks every table, field and index of schema::inventoryTables against kExpected, position by
// position.
TEST(SchemaDescription, MatchesTheDocumentedTablesInOrder)
{
    const auto tables = schema::inventoryTables();
    ASSERT_EQ(tables.size(), kExpected.size());
    for (std::size_t t = 0; t < tables.size(); ++t) {
        const schema::TableDef& table = tables[t];
        const Expected& expected = kExpected[t];
        // Each failure message names the table file, so a mismatch deep in the loops can be
        // located.
        SCOPED_TRACE(expected.file);
        EXPECT_STREQ(table.fileName, expected.file);
        EXPECT_STREQ(table.languageDriver, expected.driver);
        ASSERT_EQ(table.fields.size(), expected.fields.size());
        // Tallies the "R" flags from the expected strings, so requiredCount is checked against
        // data independent of the description.
        int required = 0;
        for (std::size_t f = 0; f < expected.fields.size(); ++f) {
            const QStringList parts = split(expected.fields[f], '|');
            const schema::FieldDef& field = table.fields[f];
            EXPECT_EQ(QLatin1String(field.name), parts[0]);
            // The type is compared through its integer value with the code written in the string.
            EXPECT_EQ(int(field.type), parts[1].toInt()) << field.name;
            EXPECT_EQ(field.size, parts[2].toInt()) << field.name;
            EXPECT_EQ(field.required, parts[3] == QLatin1String("R")) << field.name;
            required += parts[3] == QLatin1String("R");
        }
        // For Components the tally is 2 (ID and Description), which requiredCount must also
        // return.
        EXPECT_EQ(table.requiredCount(), required);
        ASSERT_EQ(table.indexes.size(), expected.indexes.size());
        for (std::size_t i = 0; i < expected.indexes.size(); ++i) {
            const QStringList parts = split(expected.indexes[i], ':');
            const schema::IndexDef& index = table.indexes[i];
            EXPECT_EQ(QLatin1String(index.name), parts[0]);
            QStringList keys;
            // Key positions are rebuilt into the same comma-joined text that kExpected uses, so
            // "1,2" compares directly.
            for (int k : index.keyFields)
                keys << QString::number(k);
            EXPECT_EQ(keys.join(u','), parts[1]);
            EXPECT_EQ(table.indexNumber(i), parts[2].toInt()) << index.name;
            // The primary index must report options 6 and every other index 64. These values come
            // from the description and are not explained here.
            EXPECT_EQ(index.options(), index.isPrimary() ? 6 : 64);
        }
    }
}

// findTable accepts the full file name or the name without its extension, ignoring case. A
// different extension such as ".DBX", or an unknown table, gives nullptr.
TEST(SchemaDescription, FindsTablesByFileNameOrNameIgnoringCase)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Computers.DB", "Computers.DB"},
        {"computers", "Computers.DB"},
        {"DefaultComponents", "DefaultComponents.db"},
        {"CUSTOMVALUES.DB", "CustomValues.db"},
        {"Service", "Service.DB"},
    };
    for (const auto& [name, file] : cases) {
        const schema::TableDef* table = schema::findTable(QLatin1String(name));
        ASSERT_NE(table, nullptr) << name;
        EXPECT_STREQ(table->fileName, file);
    }
    EXPECT_EQ(schema::findTable(QStringLiteral("Computers.DBX")), nullptr);
    EXPECT_EQ(schema::findTable(QStringLiteral("Printers")), nullptr);
}

// Reads the created database with SQLite itself, not through the program's layer.
class Sqlite {
public:
    explicit Sqlite(const QString& path)
    {
        // Opens read-write without SQLITE_OPEN_CREATE, so a missing database file throws instead
        // of being created empty.
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open");
    }
    ~Sqlite() { sqlite3_close(m_db); }

    // Rows of a statement, each as its columns' text.
    std::vector<std::vector<std::string>> rows(const std::string& sql) const
    {
        sqlite3_stmt* stmt = nullptr;
        // Only preparation errors throw. The step loop below ends on any result other than
        // SQLITE_ROW, so a step error yields the rows read so far.
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        std::vector<std::vector<std::string>> result;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                const auto* text = sqlite3_column_text(stmt, c);
                // SQL NULL is spelled "<null>" so it stays distinct from an empty text.
                row.emplace_back(text ? reinterpret_cast<const char*>(text) : "<null>");
            }
            result.push_back(std::move(row));
        }
        sqlite3_finalize(stmt);
        return result;
    }
    std::string value(const std::string& sql) const
    {
        const auto r = rows(sql);
        // Gives an empty string when the statement yields no row or no column.
        return r.empty() || r[0].empty() ? std::string() : r[0][0];
    }
    // Runs a statement; returns SQLite's error text, empty on success.
    std::string exec(const std::string& sql) const
    {
        char* error = nullptr;
        // sqlite3_exec runs every statement in the string. The error text is allocated by SQLite
        // and must be released with sqlite3_free, which accepts nullptr.
        sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error);
        std::string text = error ? error : "";
        sqlite3_free(error);
        return text;
    }

private:
    sqlite3* m_db = nullptr;
};

// Builds one inventory for the whole suite and shares it among the TEST_F cases. Tests that write
// do so inside BEGIN … ROLLBACK, so the others always find empty tables.
class CreatedDatabase : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The pointer is static because the suite hooks are static; TearDownTestSuite deletes it.
        dir = new TempDir;
        createInventory(dir->path());
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
    static QString file() { return databaseFilePath(dir->path()); }
    static TempDir* dir;
};
TempDir* CreatedDatabase::dir = nullptr;

std::string expectedSqlType(int code, int size)
{
    switch (code) {
    case 257:
        return "VARCHAR(" + std::to_string(size) + ")";
    case 260:
        return "DATE";
    case 262:
        return "TEXT";
    case 267:
    case 271:
        return "INTEGER";
    case 270:
        return "BOOLEAN";
    }
    return "?";
}

TEST_F(CreatedDatabase, HasExactlyTheTwelveTablesWithTheirColumns)
{
    Sqlite db(file());
    const auto tables =
        db.rows("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
    ASSERT_EQ(tables.size(), kExpected.size());
    // A database created on a local disk is in write-ahead-log mode; the JournalMode tests cover
    // shares.
    EXPECT_EQ(db.value("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(db.value("PRAGMA application_id"), std::to_string(kApplicationId));
    EXPECT_EQ(db.value("PRAGMA integrity_check"), "ok");

    for (const Expected& expected : kExpected) {
        const std::string table = tableName(expected.file);
        SCOPED_TRACE(table);
        // cid, name, type, notnull, default, pk
        const auto columns = db.rows("PRAGMA table_info(\"" + table + "\")");
        ASSERT_EQ(columns.size(), expected.fields.size());
        for (std::size_t f = 0; f < columns.size(); ++f) {
            const QStringList parts = split(expected.fields[f], '|');
            EXPECT_EQ(columns[f][1], parts[0].toStdString());
            EXPECT_EQ(columns[f][2], expectedSqlType(parts[1].toInt(), parts[2].toInt())) << columns[f][1];
            EXPECT_EQ(columns[f][3], parts[3] == QLatin1String("R") ? "1" : "0") << columns[f][1];
            // Only the first field is part of the SQL primary key. CustomFields' two-field primary
            // index therefore has to exist as a separate unique index, which the index test
            // expects.
            EXPECT_EQ(columns[f][5], f == 0 ? "1" : "0") << columns[f][1];
        }
        const std::string sql = db.value("SELECT sql FROM sqlite_master WHERE name='" + table + "'");
        // AUTOINCREMENT is not reported by table_info, so it is looked for in the stored CREATE
        // statement.
        EXPECT_NE(sql.find("AUTOINCREMENT"), std::string::npos);
    }
}

// Builds a map of the actual indexes per table and a map derived from kExpected, then requires
// them to be equal, which also catches extra indexes.
TEST_F(CreatedDatabase, HasTheNamedIndexesCaseInsensitiveOnText)
{
    Sqlite db(file());
    for (const Expected& expected : kExpected) {
        const std::string table = tableName(expected.file);
        SCOPED_TRACE(table);
        std::map<std::string, std::string> actual; // index name -> "field/collation,..."
        // In index_list rows, column 1 is the index name and column 2 the unique flag.
        for (const auto& row : db.rows("PRAGMA index_list(\"" + table + "\")")) {
            std::string keys;
            // index_xinfo also lists the rowid and auxiliary columns. Column 5 marks a key column,
            // column 2 gives its name and column 4 its collation.
            for (const auto& column : db.rows("PRAGMA index_xinfo(\"" + row[1] + "\")"))
                if (column[5] == "1") // key columns only
                    keys += (keys.empty() ? "" : ",") + column[2] + "/" + column[4];
            actual[row[1]] = keys + (row[2] == "1" ? " unique" : "");
        }
        std::map<std::string, std::string> wanted;
        for (const char* index : expected.indexes) {
            const QStringList parts = split(index, ':');
            const QStringList keyNumbers = parts[1].split(u',');
            // A one-field primary index becomes the INTEGER PRIMARY KEY and has no separate index.
            // A multi-field one, such as CustomFields', is kept.
            if (parts[0].isEmpty() && keyNumbers.size() == 1)
                continue; // a one-field primary key is the table's row key
            std::string keys;
            for (const QString& number : keyNumbers) {
                const QStringList field = split(expected.fields[std::size_t(number.toInt() - 1)], '|');
                // Only named indexes over text codes 257 and 262 use NOCASE; primary indexes stay
                // BINARY. For example, Computers' "ComputerName:2:257" becomes
                // Computers_ComputerName = "Name/NOCASE", and "Vendor:7:256" becomes
                // "VendorID/BINARY".
                const bool text = field[1] == QLatin1String("257") || field[1] == QLatin1String("262");
                keys += (keys.empty() ? "" : ",") + field[0].toStdString() + "/" +
                    (text && !parts[0].isEmpty() ? "NOCASE" : "BINARY");
            }
            // CustomFields' ":1,2:0" becomes CustomFields_Primary = "ID/BINARY,Description/BINARY
            // unique".
            const std::string name = table + "_" + (parts[0].isEmpty() ? "Primary" : parts[0].toStdString());
            wanted[name] = keys + (parts[0].isEmpty() ? " unique" : "");
        }
        if (table == "InstalledSoftware") // the program's own index for counting installations per product
            wanted["InstalledSoftware_Product"] = "ProductID/BINARY";
        EXPECT_EQ(actual, wanted);
    }
}

// These inserts bypass the program's layer, so every limit checked here is enforced by the
// database itself. Everything runs in one transaction rolled back at the end, so the shared
// database stays empty.
TEST_F(CreatedDatabase, EnforcesTextSizesRequiredFieldsAndNeverReusesKeys)
{
    Sqlite db(file());
    // Asserted, because writes outside a transaction would persist into the shared database for
    // the later tests.
    ASSERT_EQ(db.exec("BEGIN"), "");
    // Text sizes: a "Status" holds 16 characters, a "Value" 255.
    EXPECT_EQ(db.exec("INSERT INTO Computers (Name, Status) VALUES ('a', '" + std::string(16, 's') + "')"), "");
    // A refused statement aborts only itself, so the transaction and the following checks go on.
    EXPECT_NE(db.exec("INSERT INTO Computers (Name, Status) VALUES ('b', '" + std::string(17, 's') + "')"), "");
    EXPECT_EQ(
        db.exec("INSERT INTO CustomValues (CustomFieldID, RecordID, FieldType, Value) VALUES (1, 1, 'Computers', '" +
            std::string(255, 'v') + "')"),
        "");
    EXPECT_NE(
        db.exec("INSERT INTO CustomValues (CustomFieldID, RecordID, FieldType, Value) VALUES (1, 1, 'Computers', '" +
            std::string(256, 'v') + "')"),
        "");
    // Required fields: blank installation references are allowed, in a template they are not.
    EXPECT_EQ(db.exec("INSERT INTO InstalledSoftware (Notes) VALUES ('blank references')"), "");
    // The template table requires ComputerID and ProductID, and neither is given.
    EXPECT_NE(db.exec("INSERT INTO DefaultInstalledSoftware (Notes) VALUES ('blank references')"), "");
    // Name is required in Computers, and it is missing here.
    EXPECT_NE(db.exec("INSERT INTO Computers (Description) VALUES ('no name')"), "");
    // A memo longer than its in-record size is kept whole.
    const std::string details(5000, 'd');
    // Details is described with size 1, yet 5000 characters must be stored and read back
    // unchanged.
    EXPECT_EQ(db.exec("INSERT INTO Service (VendorID, Done, Details) VALUES (1, 0, '" + details + "')"), "");
    EXPECT_EQ(db.value("SELECT length(Details) FROM Service"), "5000");
    // Keys: the highest one deleted is not handed out again.
    EXPECT_EQ(db.exec("INSERT INTO Vendors (Organisation) VALUES ('One'), ('Two')"), "");
    // The higher of the two new IDs, which is deleted next.
    const std::string last = db.value("SELECT max(ID) FROM Vendors");
    EXPECT_EQ(db.exec("DELETE FROM Vendors WHERE ID = " + last), "");
    EXPECT_EQ(db.exec("INSERT INTO Vendors (Organisation) VALUES ('Three')"), "");
    // With AUTOINCREMENT, sqlite_sequence remembers the deleted maximum, so the new ID is greater.
    // Without it, SQLite would hand out max + 1 again, which equals the deleted ID.
    EXPECT_GT(std::stoi(db.value("SELECT max(ID) FROM Vendors")), std::stoi(last));
    EXPECT_EQ(db.exec("ROLLBACK"), "");
}

TEST_F(CreatedDatabase, ListsInNameOrderUseTheCaseInsensitiveIndex)
{
    Sqlite db(file());
    ASSERT_EQ(db.exec("BEGIN"), "");
    // Mixed case makes a case-sensitive order differ from the expected one.
    ASSERT_EQ(db.exec("INSERT INTO Computers (Name) VALUES ('beta'), ('Alpha'), ('GAMMA'), ('alpha2')"), "");
    std::string order;
    for (const auto& row : db.rows("SELECT Name FROM Computers ORDER BY Name COLLATE NOCASE, ID"))
        order += row[0] + " ";
    // Under NOCASE, "Alpha" sorts before "alpha2" because it is its prefix, and "GAMMA" sorts
    // after "beta". The ID breaks ties between equal names.
    EXPECT_EQ(order, "Alpha alpha2 beta GAMMA ");
    std::string plan;
    // The last column of an EXPLAIN QUERY PLAN row is its detail text.
    for (const auto& row : db.rows("EXPLAIN QUERY PLAN SELECT * FROM Computers ORDER BY Name COLLATE NOCASE"))
        plan += row.back() + ";";
    EXPECT_NE(plan.find("Computers_ComputerName"), std::string::npos) << plan;
    // SQLite reports a temporary B-tree when it has to sort separately. Its absence shows that the
    // NOCASE index supplies the order.
    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
    EXPECT_EQ(db.exec("ROLLBACK"), "");
}

// Gives an empty array when the file cannot be opened, so two missing files compare equal.
QByteArray fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Every entry of a folder, hidden ones included.
QStringList entries(const QString& path)
{
    // Sorted by name, so the results compare with literal lists regardless of creation order.
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Makes createInventory fail once the new database is built, for one scope.
class FailingBuild {
public:
    // The hook is process-wide. The destructor clears it with an empty function, and copying is
    // deleted so only one guard resets it.
    FailingBuild()
    {
        // Thrown from inside the build, after the tables exist, so the cleanup of a half-built
        // database is exercised.
        setInventoryBuildHook([] { throw AppError(QStringLiteral("The disk is full.")); });
    }
    ~FailingBuild() { setInventoryBuildHook({}); }
    FailingBuild(const FailingBuild&) = delete;
    FailingBuild& operator=(const FailingBuild&) = delete;
};

TEST(CreateInventory, RefusesADirectoryThatHoldsADatabaseAndChangesNothing)
{
    TempDir dir;
    createInventory(dir.path());
    // The hash and the listing are taken before the second attempt, to show that the refusal
    // touches neither the file contents nor the folder entries.
    const QByteArray before = fileHash(databaseFilePath(dir.path()));
    const QStringList filesBefore = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    try {
        createInventory(dir.path());
        FAIL() << "second creation accepted";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("already holds"))) << e.what();
    }
    EXPECT_EQ(fileHash(databaseFilePath(dir.path())), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), filesBefore);
}

TEST(CreateInventory, MakesMissingFoldersAndLeavesNothingBehindOnFailure)
{
    TempDir dir;
    const QString nested = dir.filePath(QStringLiteral("a/b/inventory"));
    createInventory(nested);
    EXPECT_TRUE(databaseExists(nested));
    // After creation the folder holds only the database file, with no side files left beside it.
    EXPECT_EQ(QDir(nested).entryList(QDir::Files | QDir::Hidden), QStringList{QLatin1String(kDatabaseFileName)});

    // A folder that cannot be made: a file stands in its way.
    QFile blocker(dir.filePath(QStringLiteral("plain-file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The folders cannot be made, because one path component is a regular file.
    EXPECT_THROW(createInventory(dir.filePath(QStringLiteral("plain-file/inventory"))), AppError);
    // The failed attempt leaves nothing new in the parent folder.
    EXPECT_EQ(entries(dir.path()), (QStringList{QStringLiteral("a"), QStringLiteral("plain-file")}));

    // A creation that fails once the tables are made removes its temporary database and side files.
    const QString failing = dir.filePath(QStringLiteral("failing"));
    {
        FailingBuild failure;
        EXPECT_THROW(createInventory(failing), AppError);
    }
    EXPECT_FALSE(databaseExists(failing));
    // The folder itself was made before the failure and stays, empty.
    EXPECT_EQ(entries(failing), QStringList{});
    // The folder it made stays, ready for a creation that succeeds.
    createInventory(failing);
    EXPECT_EQ(entries(failing), QStringList{QLatin1String(kDatabaseFileName)});
}

TEST(Connection, OpensOnlyAnExistingDatabase)
{
    TempDir dir;
    // The second argument names the connection and differs in every test. The temporary Connection
    // is expected to throw before any file exists.
    EXPECT_THROW(Connection(dir.path(), QStringLiteral("missing")), AppError);
    EXPECT_FALSE(databaseExists(dir.path())); // opening created no file
    createInventory(dir.path());
    Connection connection(dir.path(), QStringLiteral("present"));
    QSqlQuery query = connection.run(QStringLiteral("SELECT count(*) FROM \"Computers\""));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toInt(), 0);
}

// Rows inserted from field values: blank values and empty texts stay blank, and a value
// that its field cannot hold writes nothing.
TEST(Connection, InsertsRowsLeavingBlankValuesOut)
{
    TempDir dir;
    createInventory(dir.path());
    const Connection connection(dir.path(), QStringLiteral("inserter"));
    // Dereferenced without a check, since the description test shows that Vendors exists.
    const schema::TableDef& vendors = *schema::findTable(QStringLiteral("Vendors"));
    EXPECT_EQ(connection.insert(vendors,
                  {{"Organisation", QStringLiteral("Harbour")}, {"Contact", QString()}, {"Phone", QVariant()},
                      {"Fax", QStringLiteral("")}, {"E-mail", QStringLiteral("sales@harbour.example")}}),
        1);
    // A null QString, an invalid QVariant and an empty QString must all end up as SQL NULL.
    EXPECT_EQ(connection.column(QStringLiteral("SELECT count(*) FROM Vendors WHERE Organisation = 'Harbour' AND "
                                               "Contact IS NULL AND Phone IS NULL AND Fax IS NULL")),
        QVariantList{1});
    // Nothing but blanks: the row takes the table's defaults.
    EXPECT_EQ(connection.insert(*schema::findTable(QStringLiteral("InstalledSoftware")), {{"Notes", QString()}}), 1);

    // fieldValue tells which handler must catch the case. FieldValueError is caught first, and
    // true means it must arrive there; false means the AppError handler.
    const struct {
        const char* what;
        FieldValues values;
        bool fieldValue;
        const char* message;
    } refused[] = {
        {"too long", {{"Organisation", QString(51, u'x')}}, true,
            "Organisation is too long: it holds at most 50 characters, and this text has 51."},
        {"no such field", {{"Organisation", QStringLiteral("Beacon")}, {"Colour", QStringLiteral("red")}}, false,
            "Field 'Colour' not found in Vendors.DB."},
    };
    for (const auto& c : refused) {
        try {
            connection.insert(vendors, c.values);
            ADD_FAILURE() << c.what << ": inserted";
        } catch (const FieldValueError& e) {
            EXPECT_TRUE(c.fieldValue) << c.what;
            EXPECT_EQ(e.message(), QLatin1String(c.message)) << c.what;
        } catch (const AppError& e) {
            EXPECT_FALSE(c.fieldValue) << c.what;
            EXPECT_EQ(e.message(), QLatin1String(c.message)) << c.what;
        }
    }
    // The count is still 1, showing that neither refused insert wrote a row.
    EXPECT_EQ(connection.column(QStringLiteral("SELECT count(*) FROM Vendors")), QVariantList{1});
}

struct stat statOf(const QString& path)
{
    struct stat info { };
    // A failing stat records a test failure and returns the zero-filled struct.
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info;
}

// Sets the process's umask for one scope.
class ScopedUmask {
public:
    // umask returns the previous mask, which the destructor restores.
    explicit ScopedUmask(mode_t mask) : m_old(::umask(mask)) { }
    ~ScopedUmask() { ::umask(m_old); }

private:
    mode_t m_old;
};

// Makes directories count as network shares for one scope.
class PretendNetworkShare {
public:
    PretendNetworkShare()
    {
        // Every path is reported as a network share until the destructor clears the probe.
        setNetworkFileSystemProbe([](const QString&) { return true; });
    }
    ~PretendNetworkShare() { setNetworkFileSystemProbe({}); }
};

TEST(CreateInventory, RefusesAnEmptyDirectoryName)
{
    // Both a null name and one of spaces only must be refused, so the name is trimmed before the
    // check.
    for (const QString& name : {QString(), QStringLiteral("  ")}) {
        try {
            createInventory(name);
            FAIL() << "an empty name was accepted";
        } catch (const AppError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("No folder"))) << e.what();
        }
    }
}

TEST(CreateInventory, FilesFollowTheUmask)
{
    const struct {
        mode_t umask;
        mode_t file;
        mode_t folder;
    } cases[] = {{002, 0664, 0775}, {022, 0644, 0755}, {027, 0640, 0750}, {077, 0600, 0700}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.umask);
        TempDir dir;
        const QString target = dir.filePath(QStringLiteral("made/inventory"));
        {
            // The mask is restored when the inner scope ends, before the stat checks run.
            const ScopedUmask mask(c.umask);
            createInventory(target);
        }
        EXPECT_EQ(statOf(databaseFilePath(target)).st_mode & 07777, c.file);
        EXPECT_EQ(statOf(target).st_mode & 07777, c.folder);
        // The intermediate folder made on the way must follow the umask too.
        EXPECT_EQ(statOf(dir.filePath(QStringLiteral("made"))).st_mode & 07777, c.folder);
    }
}

TEST(CreateInventory, TakesTheGroupOfASetgidFolder)
{
    // A group other than this user's own, which the folder can be given.
    gid_t group = 0;
    if (::geteuid() == 0) {
        // Root may give a folder any group, even one without an entry, and adding to its own group
        // ID gives one that differs from it.
        group = ::getegid() + 4242;
    } else {
        gid_t groups[256];
        // getgroups may include the effective group, so it is skipped. On an error it returns -1,
        // the loop does not run and the test is skipped.
        const int count = ::getgroups(256, groups);
        for (int i = 0; i < count && group == 0; ++i)
            if (groups[i] != ::getegid())
                group = groups[i];
        if (group == 0)
            GTEST_SKIP() << "this user belongs to no second group to give the folder";
    }
    TempDir dir;
    const QString shared = dir.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkdir(shared));
    // uid_t(-1) leaves the owner unchanged.
    ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), uid_t(-1), group), 0);
    // The setgid bit makes new entries take the folder's group.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 02775), 0);

    // With umask 002 the group write bit survives, giving 0664.
    const ScopedUmask mask(002);
    createInventory(shared);
    const QString below = QDir(shared).filePath(QStringLiteral("below"));
    // The "below" folder is made by createInventory and must carry the group and the setgid bit
    // itself.
    createInventory(below);
    for (const QString& file : {databaseFilePath(shared), databaseFilePath(below)}) {
        EXPECT_EQ(statOf(file).st_gid, group) << file.toStdString();
        EXPECT_EQ(statOf(file).st_mode & 0777, 0664u) << file.toStdString();
    }
    EXPECT_EQ(statOf(below).st_gid, group);
    EXPECT_TRUE(statOf(below).st_mode & S_ISGID);
}

// Runs createInventory in a child process that stops while it builds, until the test
// sends it a signal.
class PausedCreation {
public:
    // The forked child blocks inside the build hook after writing one byte to the pipe. The parent
    // waits on read, so building() is true only once the child has reached the hook. A child that
    // ends earlier gives EOF and false.
    explicit PausedCreation(const QString& directory)
    {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            const int ready = fds[1];
            setInventoryBuildHook([ready] {
                const char byte = 'x';
                (void)::write(ready, &byte, 1);
                for (;;)
                    ::pause();
            });
            try {
                createInventory(directory);
            } catch (...) {
            }
            ::_exit(1);
        }
        ::close(fds[1]);
        char byte = 0;
        m_building = ::read(fds[0], &byte, 1) == 1;
        ::close(fds[0]);
    }
    ~PausedCreation()
    {
        // A child never stopped by the test is killed and reaped, so no process outlives the test.
        if (m_pid > 0)
            stop(SIGKILL);
    }
    bool building() const { return m_building; }
    // Sends the signal and returns the one the child ended by (0 when it exited).
    int stop(int signal)
    {
        ::kill(m_pid, signal);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }

private:
    pid_t m_pid = -1;
    bool m_building = false;
};

// Detects leftover temporary build files by their name prefix.
bool holdsBuildFiles(const QStringList& names)
{
    for (const QString& name : names)
        if (name.startsWith(QStringLiteral(".QuarrinVozi.sqlite.new-")))
            return true;
    return false;
}

TEST(CreateInventory, AnInterruptedCreationLeavesNothingAndAKilledOneIsCleanedUpNextTime)
{
    const QStringList onlyTheDatabase{QLatin1String(kDatabaseFileName)};
    // SIGINT, SIGTERM and SIGHUP are expected to be handled: the temporary files are removed and
    // the child still ends by that same signal. SIGKILL cannot be handled.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
        SCOPED_TRACE(signal);
        TempDir dir;
        PausedCreation creation(dir.path());
        ASSERT_TRUE(creation.building());
        // While the build is paused, its temporary file sits in the target folder.
        EXPECT_TRUE(holdsBuildFiles(entries(dir.path())));
        EXPECT_EQ(creation.stop(signal), signal);
        EXPECT_FALSE(databaseExists(dir.path()));
        // Only a kill that cannot be caught leaves its file, for the next creation to remove.
        EXPECT_EQ(holdsBuildFiles(entries(dir.path())), signal == SIGKILL)
            << entries(dir.path()).join(u' ').toStdString();
        // The next creation succeeds and removes any stale files a killed creation left, leaving
        // only the database.
        createInventory(dir.path());
        EXPECT_EQ(entries(dir.path()), onlyTheDatabase);
    }
}

TEST(CreateInventory, LeavesTheFilesOfACreationStillRunningAndRefusesToReplaceItsResult)
{
    TempDir dir;
    PausedCreation creation(dir.path());
    ASSERT_TRUE(creation.building());
    // A second creation succeeds while the first is paused, without removing the paused one's
    // build files.
    createInventory(dir.path());
    EXPECT_TRUE(holdsBuildFiles(entries(dir.path())));
    const QByteArray ours = fileHash(databaseFilePath(dir.path()));
    EXPECT_EQ(creation.stop(SIGTERM), SIGTERM);
    // Once stopped, the paused creation removes its files and does not replace the finished
    // database.
    EXPECT_EQ(entries(dir.path()), QStringList{QLatin1String(kDatabaseFileName)});

    // A creation that finds the name taken when it is done changes nothing.
    try {
        createInventory(dir.path());
        FAIL() << "a second database replaced the first";
    } catch (const InventoryExistsError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("already holds"))) << e.what();
    }
    EXPECT_EQ(fileHash(databaseFilePath(dir.path())), ours);
}

TEST(NetworkFileSystem, TellsSharesFromLocalDisksByTheirType)
{
    const std::pair<unsigned long, bool> cases[] = {
        {0x6969, true}, // NFS
        {0x517B, true}, // SMB
        {0xFF534D42, true}, // CIFS
        {0xFE534D42, true}, // SMB2
        {0x65735546, true}, // FUSE
        {0x01021997, true}, // 9p
        {0x00C36400, true}, // CephFS
        {0x5346414F, true}, // AFS
        {0x6B414653, true}, // kAFS
        {0x786F4256, true}, // vboxsf
        {0xFFFFFFFFFF534D42, true}, // CIFS read from a signed 32-bit field
        {0xEF53, false}, // ext2/3/4
        {0x01021994, false}, // tmpfs
        {0x58465342, false}, // XFS
        {0x9123683E, false}, // Btrfs
        {0x794C7630, false}, // overlayfs
        {0x564C0000, false}, // no such file system
        {0, false},
    };
    // The type is printed in hex, so a failure names the magic number.
    for (const auto& [type, network] : cases)
        EXPECT_EQ(isNetworkFileSystemType(type), network) << std::hex << type;
}

TEST(JournalMode, AnInventoryMadeOnAShareNeverUsesTheWriteAheadLog)
{
    TempDir dir;
    {
        // The guard ends before the checks, so they read the file as if it were on a local disk.
        const PretendNetworkShare share;
        createInventory(dir.path());
        Connection connection(dir.path(), QStringLiteral("on-share"));
        connection.write(
            [&] { connection.exec(QStringLiteral("INSERT INTO \"Vendors\" (\"Organisation\") VALUES ('A')")); });
    }
    EXPECT_EQ(inventoryJournalMode(dir.path()), JournalMode::Rollback);
    // "delete" is SQLite's name for the rollback journal mode.
    EXPECT_EQ(Sqlite(databaseFilePath(dir.path())).value("PRAGMA journal_mode"), "delete");
}

TEST(JournalMode, OpeningNeverSwitchesItAndAWriteAheadLogOnAShareIsRefusedWithWhatToDo)
{
    TempDir dir;
    createInventory(dir.path());
    ASSERT_EQ(inventoryJournalMode(dir.path()), JournalMode::WriteAheadLog);
    {
        // Another copy on the computer that holds the disk has it open.
        Connection local(dir.path(), QStringLiteral("local-copy"));
        // The share is pretended only after the local copy has opened the database in
        // write-ahead-log mode.
        const PretendNetworkShare share;
        try {
            Connection remote(dir.path(), QStringLiteral("share-copy"));
            FAIL() << "opened a write-ahead log on a share";
        } catch (const AppError& e) {
            // The message must name the command to run, with this folder, and show no raw SQL.
            EXPECT_TRUE(e.message().contains(QStringLiteral("qvozi share %1").arg(dir.path()))) << e.what();
            EXPECT_FALSE(e.message().contains(QStringLiteral("PRAGMA"))) << e.what();
        }
        // The refused open leaves the mode unchanged.
        EXPECT_EQ(inventoryJournalMode(dir.path()), JournalMode::WriteAheadLog);
    }

    // Switched to the share-safe mode, it opens on the share, and the mode stays put when
    // a copy on a local disk opens it.
    setInventoryJournalMode(dir.path(), JournalMode::Rollback);
    {
        const PretendNetworkShare share;
        Connection remote(dir.path(), QStringLiteral("share-copy"));
        // Switching to a write-ahead log is refused while the database counts as being on a share.
        EXPECT_THROW(setInventoryJournalMode(dir.path(), JournalMode::WriteAheadLog), AppError);
    }
    Connection local(dir.path(), QStringLiteral("local-copy"));
    local.write([&] { local.exec(QStringLiteral("INSERT INTO \"Vendors\" (\"Organisation\") VALUES ('A')")); });
    // A write from a local copy does not switch the mode back.
    EXPECT_EQ(inventoryJournalMode(dir.path()), JournalMode::Rollback);
}

TEST(JournalMode, IsNotSwitchedWhileAnotherConnectionHasTheInventoryOpen)
{
    TempDir dir;
    createInventory(dir.path());
    {
        Connection other(dir.path(), QStringLiteral("other-copy"));
        // An open query on another connection is enough for the switch to be refused.
        QSqlQuery read = other.run(QStringLiteral("SELECT count(*) FROM \"Vendors\""));
        EXPECT_THROW(setInventoryJournalMode(dir.path(), JournalMode::Rollback), AppError);
        EXPECT_EQ(inventoryJournalMode(dir.path()), JournalMode::WriteAheadLog);
    }
    // Once the other connection is closed, the mode switches both ways.
    setInventoryJournalMode(dir.path(), JournalMode::Rollback);
    EXPECT_EQ(inventoryJournalMode(dir.path()), JournalMode::Rollback);
    setInventoryJournalMode(dir.path(), JournalMode::WriteAheadLog);
    EXPECT_EQ(inventoryJournalMode(dir.path()), JournalMode::WriteAheadLog);
}

// Whether this process holds the write lock on the database file, as another process
// sees it (SQLite's reserved byte; a process never sees its own locks).
bool writeLockHeld(const QString& dir)
{
    // Locks held by this process do not show to itself through F_GETLK, so a forked child tests
    // for them and reports through its exit status.
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(QFile::encodeName(databaseFilePath(dir)).constData(), O_RDWR);
        struct flock lock { };
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 0x40000001;
        lock.l_len = 1;
        // The lock is only queried, never taken. A file that cannot be opened counts as not held.
        const bool held = fd >= 0 && ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
        ::_exit(held ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child that ends abnormally counts as not held.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(JournalMode, LookingAtItKeepsTheLocksThisProcessHolds)
{
    // Closing any file of the database in a process drops every lock SQLite holds on it there.
    TempDir dir;
    createInventory(dir.path());
    // In rollback mode the writer's transaction locks the database file itself, which
    // writeLockHeld can see.
    setInventoryJournalMode(dir.path(), JournalMode::Rollback);
    Connection writer(dir.path(), QStringLiteral("writer"));
    writer.transaction();
    ASSERT_TRUE(writeLockHeld(dir.path()));
    // Reading the mode, and then opening and dropping another Connection, must leave the writer's
    // lock in place.
    EXPECT_EQ(inventoryJournalMode(dir.path()), JournalMode::Rollback);
    // Constructed and destroyed at once, so its closing is what the next check tests.
    Connection(dir.path(), QStringLiteral("another-here"));
    EXPECT_TRUE(writeLockHeld(dir.path()));
    writer.rollback();
    // After the rollback the lock is released.
    EXPECT_FALSE(writeLockHeld(dir.path()));
}

// Permission bits mean nothing to root, who may write anything.
#define SKIP_FOR_ROOT()                                                                                                \
    if (::geteuid() == 0)                                                                                              \
    GTEST_SKIP() << "runs as root, for whom no file is read-only"

TEST(ReadOnlyInventory, IsReportedInWordsWhenAWriteIsRefused)
{
    SKIP_FOR_ROOT();
    // The file, or the folder where the database makes its journal, is not writable.
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "folder" : "file");
        TempDir dir;
        createInventory(dir.path());
        // Rollback mode needs no side files for reading, so the open and the read below succeed
        // even with the folder locked.
        setInventoryJournalMode(dir.path(), JournalMode::Rollback);
        const QString locked = folder ? dir.path() : databaseFilePath(dir.path());
        ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), folder ? 0555 : 0444), 0);
        Connection connection(dir.path(), QStringLiteral("reader"));
        // The reason is known when the connection opens, before any write is tried.
        EXPECT_FALSE(connection.readOnlyReason().isEmpty());
        QSqlQuery read = connection.run(QStringLiteral("SELECT count(*) FROM \"Computers\""));
        try {
            connection.write(
                [&] { connection.exec(QStringLiteral("INSERT INTO \"Vendors\" (\"Organisation\") VALUES ('A')")); });
            FAIL() << "wrote to a read-only inventory";
        } catch (const AppError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("is read-only for you"))) << e.what();
            EXPECT_TRUE(e.message().contains(QStringLiteral("write access"))) << e.what();
        }
        ::chmod(QFile::encodeName(locked).constData(), folder ? 0755 : 0644);
    }
}

TEST(ReadOnlyInventory, ThatCannotEvenBeReadIsReportedWhenItOpensNotAsAPragmaError)
{
    SKIP_FOR_ROOT();
    // A write-ahead log needs files beside the database that nobody has made yet.
    TempDir dir;
    createInventory(dir.path());
    // The database stays in write-ahead-log mode, and the locked folder keeps its side files from
    // being made.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
    try {
        // The error may come from the open or from the first query; either way it must land in the
        // handler below.
        Connection connection(dir.path(), QStringLiteral("reader"));
        QSqlQuery read = connection.run(QStringLiteral("SELECT count(*) FROM \"Computers\""));
        ADD_FAILURE() << "read an inventory whose side files cannot be made";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("is read-only for you"))) << e.what();
        EXPECT_FALSE(e.message().contains(QStringLiteral("PRAGMA"))) << e.what();
    }
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
}

TEST(SessionRegistryFolder, IsMadeOnlyInsideAnExistingDataDirectory)
{
    TempDir dir;
    const QString mistyped = dir.filePath(QStringLiteral("inventroy"));
    // Registering under a folder that does not exist fails, and it must not create that folder.
    EXPECT_FALSE(registerSession(sessionFolder(mistyped)));
    EXPECT_FALSE(QFileInfo::exists(mistyped));

    // A trailing slash on the folder is accepted.
    ASSERT_TRUE(registerSession(sessionFolder(dir.path()) + u'/'));
    EXPECT_TRUE(QFileInfo(sessionFolder(dir.path())).isDir());
    EXPECT_EQ(countSessions(sessionFolder(dir.path())), 1);
    unregisterSession();
    // Counting in a folder that does not exist gives 0.
    EXPECT_EQ(countSessions(sessionFolder(mistyped)), 0);
}

TEST(SessionRegistryFolder, CountsCopiesOfOtherAccounts)
{
    // Another account's registration: a lock file this user may only read.
    TempDir dir;
    const QString folder = sessionFolder(dir.path());
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString other = QDir(folder).filePath(QStringLiteral("otherhost-7.lock"));
    // The file is created read-only, like another account's registration, which this user cannot
    // write.
    const int fd = ::open(QFile::encodeName(other).constData(), O_RDONLY | O_CREAT, 0444);
    ASSERT_GE(fd, 0);
    // An exclusive flock on this descriptor makes the registration live, so it is counted although
    // this user cannot write the file.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(countSessions(folder), 1);
    ::close(fd);
    // Once the descriptor is closed its lock is released, and the file no longer counts even
    // though it stays in the folder.
    EXPECT_EQ(countSessions(folder), 0);
}

} // namespace
