/*
 * Tests the table repair pieces in three groups. The first checks the descriptor lists each
 * inventory table's structure procedure builds. The second covers CheckTables: how it finds, loads
 * and talks to the repair library. The third runs that library against real SQLite inventories.
 * The CheckTables tests point the library setting at test doubles, steer them with environment
 * variables, and read the one message CheckTables raises. The repair tests build an inventory in a
 * temporary folder and damage it with raw SQLite calls. A check must then report the damage and
 * leave the file unchanged, and a repair must mend it and keep the rows.
 */
#include "TestEnvironment.h"
#include "core/AppError.h"
#include "data/Database.h"
#include "data/DatabaseRepair.h"
#include "data/Schema.h"
#include "records/StoreLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace {

const QByteArray E; // an empty short text

// Makes a short text element from a C string.
QByteArray t(const char* text)
{
    return QByteArray(text);
}

// Finds a table definition by its file name and records a test failure when there is none.
const schema::TableDef& table(const char* name)
{
    const schema::TableDef* def = schema::findTable(QLatin1String(name));
    EXPECT_NE(def, nullptr) << name;
    return *def;
}

// ---- The lists each table's structure procedure sends ----

TEST(StructureLists, InstalledSoftwareSendsItsSevenLists)
{
    // A header list (kind 1) carries the file name, the driver and counts of 4 fields, 2 indexes
    // and 0 checks. Then comes one kind 2 list per field and one kind 3 list per index, with the
    // primary first and unnamed.
    const std::vector<DescriptorList> expected{
        {1, t("InstalledSoftware.DB"), E, t("DBWINUS0"), 4, 2, 0, 0, 0},
        {2, t("ID"), 271, 0, 1, 0},
        {2, t("ComputerID"), 267, 0, 1, 0},
        {2, t("ProductID"), 267, 0, 1, 0},
        {2, t("Notes"), 262, 0, 240, 0},
        {3, E, E, E, E, 1, -1, 0, 1, 0, 2048, 6},
        {3, t("Computer"), E, E, E, 2, -1, 256, 1, 0, 2048, 64},
    };
    EXPECT_EQ(structureLists(table("InstalledSoftware.DB")), expected);
}

TEST(StructureLists, ServiceEndsWithItsThreeRequiredChecks)
{
    const auto lists = structureLists(table("Service.DB"));
    ASSERT_GE(lists.size(), 3u);
    // Only the last three lists are compared: the kind 4 checks on fields 1, 7 and 10, the last in
    // a shorter form than the other two.
    const std::vector<DescriptorList> last(lists.end() - 3, lists.end());
    const std::vector<DescriptorList> expected{
        {4, 1, 2, 0, 0, 0, 128, -1, 0, 0, 0, 128, -1, 0, 0, 0, 128, -1, E, E, 0},
        {4, 7, 2, 0, 0, 0, 128, -1, 0, 0, 0, 128, -1, 0, 0, 0, 128, -1, E, E, 0},
        {4, 10, 2, 0, -1, 0, -1, 0, -1, E, E, 0},
    };
    EXPECT_EQ(last, expected);
}

TEST(StructureLists, CustomFieldsHasATwoFieldPrimaryIndex)
{
    const auto lists = structureLists(table("CustomFields.db"));
    // Compared with InstalledSoftware's one-field primary index, this one names field numbers 1
    // and 2 before the -1 and has 2 where that one has 1.
    const DescriptorList primary{3, E, E, E, E, 1, 2, -1, 0, 2, 0, 2048, 6};
    // One header, three fields, one index and two checks make seven lists, so index 4 is the first
    // list after the fields.
    ASSERT_EQ(lists.size(), 1u + 3u + 1u + 2u);
    EXPECT_EQ(lists[4], primary);
}

// Per table: the header's driver and counts, the secondary indexes with their numbers and
// key fields, and the fields with a required check.
struct TableFigures {
    const char* file;
    const char* driver;
    // The index count includes the primary index, so it is one more than the entries in secondary.
    int fields, indexes, checks;
    // Each entry holds the index name, its number and the number of its key field.
    std::vector<std::tuple<const char*, int, int>> secondary;
    // Field numbers with a required check, in the order their checks are sent.
    std::vector<int> required;
};

class EveryTable : public testing::TestWithParam<TableFigures> { };

TEST_P(EveryTable, SendsHeaderIndexesAndChecksInOrder)
{
    const TableFigures& f = GetParam();
    const auto lists = structureLists(table(f.file));
    // For Components, 1 header + 10 fields + 4 indexes + 2 checks gives 17 lists.
    ASSERT_EQ(int(lists.size()), 1 + f.fields + f.indexes + f.checks);
    const DescriptorList header{1, t(f.file), E, t(f.driver), f.fields, f.indexes, f.checks, 0, 0};
    EXPECT_EQ(lists[0], header);
    for (int i = 1; i <= f.fields; ++i)
        EXPECT_EQ(lists[std::size_t(i)][0], DescriptorValue(2));
    // The primary index (number 0, option 6), then the named ones numbered down to 256.
    EXPECT_EQ(lists[std::size_t(1 + f.fields)][1], DescriptorValue(E));
    for (std::size_t i = 0; i < f.secondary.size(); ++i) {
        const auto& [name, number, key] = f.secondary[i];
        const DescriptorList expected{3, t(name), E, E, E, key, -1, number, 1, 0, 2048, 64};
        // Secondary lists follow the primary; for Components they sit at 12, 13 and 14 and are
        // numbered 258, 257 and 256.
        EXPECT_EQ(lists[std::size_t(2 + f.fields) + i], expected) << name;
    }
    for (std::size_t i = 0; i < f.required.size(); ++i) {
        // Checks follow the indexes; for Components they sit at 15 and 16, on fields 1 and 3.
        const DescriptorList& check = lists[std::size_t(1 + f.fields + f.indexes) + i];
        EXPECT_EQ(check[0], DescriptorValue(4));
        EXPECT_EQ(check[1], DescriptorValue(f.required[i]));
    }
}

// Secondary numbers count down to 256 in listed order, so the first of n secondary indexes has 255
// + n.
INSTANTIATE_TEST_SUITE_P(Inventory, EveryTable,
    testing::Values(TableFigures{"Components.DB", "ascii", 10, 4, 2,
                        {{"ComponentName", 258, 3}, {"Vendor", 257, 5}, {"Computer", 256, 2}}, {1, 3}},
        TableFigures{"Computers.DB", "ascii", 14, 3, 2, {{"ComputerName", 257, 2}, {"Vendor", 256, 7}}, {1, 2}},
        TableFigures{"CustomFields.db", "ascii", 3, 1, 2, {}, {2, 3}},
        TableFigures{"CustomValues.db", "ascii", 5, 2, 3, {{"Record", 256, 3}}, {2, 3, 5}},
        TableFigures{"DefaultComponents.db", "ascii", 8, 4, 2,
            {{"ComponentDescription", 258, 3}, {"Vendor", 257, 4}, {"Computer", 256, 2}}, {1, 3}},
        TableFigures{"DefaultComputers.DB", "ascii", 10, 2, 2, {{"ComputerDescription", 256, 2}}, {1, 2}},
        TableFigures{"DefaultInstalledSoftware.db", "ascii", 4, 2, 2, {{"Computer", 256, 2}}, {2, 3}},
        TableFigures{"InstalledSoftware.DB", "DBWINUS0", 4, 2, 0, {{"Computer", 256, 2}}, {}},
        TableFigures{"Service.DB", "ascii", 10, 5, 3,
            {{"Software", 259, 4}, {"Computer", 258, 2}, {"Item", 257, 3}, {"Vendor", 256, 7}}, {1, 7, 10}},
        TableFigures{"SoftwareMedia.DB", "DBWINUS0", 7, 2, 4, {{"Product", 256, 2}}, {1, 2, 4, 6}},
        TableFigures{"SoftwareProducts.DB", "DBWINUS0", 6, 2, 1, {{"Product", 256, 3}}, {3}},
        TableFigures{"Vendors.DB", "ascii", 9, 2, 2, {{"Vendor", 256, 2}}, {1, 2}}));

// ---- CheckTables and the library ----

// Points the library setting at a folder for one test.
class LibraryFolder {
public:
    // Sets the setting for the object's lifetime; the destructor removes it, so later tests use
    // the default place again.
    explicit LibraryFolder(const QString& folder)
    {
        TestEnvironment::writeSetting(QLatin1String(kRepairLibrarySetting), folder);
    }
    ~LibraryFolder() { TestEnvironment::removeSetting(QLatin1String(kRepairLibrarySetting)); }
};

// The message CheckTables raises; empty when it raises nothing.
QString runCheckTables(bool checkOnly, const QString& directory)
{
    // Kept alive across the call, because checkArguments is handed it while building the
    // arguments.
    QByteArray storage;
    try {
        CheckTables(checkArguments(checkOnly, directory, storage));
    } catch (const AppError& e) {
        // An empty message from the library also comes back as an empty string, so it reads the
        // same as no error.
        return e.message();
    }
    return {};
}

QString doubles(const char* name)
{
    // Path of a test double library inside the folder named by the QV_REPAIR_DOUBLES macro.
    return QStringLiteral(QV_REPAIR_DOUBLES "/") + QLatin1String(name);
}

TEST(CheckTables, SendsSessionArgumentsEveryTableAndTheEndToTheLibrary)
{
    LibraryFolder folder(doubles("RecordingRepair"));
    TempDir dir;
    const QString record = dir.filePath(QStringLiteral("lists.txt"));
    // Tells the recording double which file to write its calls into, one line per list.
    qputenv("QV_REPAIR_RECORD", QFile::encodeName(record));
    EXPECT_EQ(runCheckTables(false, QStringLiteral("/srv/inventory")), QString());
    qunsetenv("QV_REPAIR_RECORD");

    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 3);
    // The first two lines are the session arguments; the second holds the check-only flag, false
    // here, and the directory.
    EXPECT_EQ(lines[0], QStringLiteral("3040, ptr"));
    EXPECT_EQ(lines[1], QStringLiteral("false, long:/srv/inventory"));
    // A lone 0 closes the session.
    EXPECT_EQ(lines.last(), QStringLiteral("0"));
    // Each registration is followed by the lists of its structure procedure.
    int line = 2;
    for (const schema::TableDef& def : schema::inventoryTables()) {
        ASSERT_LT(line, lines.size());
        EXPECT_EQ(lines[line], QStringLiteral("ptr, \"%1\"").arg(QLatin1String(def.fileName)));
        const std::size_t count = structureLists(def).size();
        ASSERT_LT(line + int(count), lines.size());
        // The first list of each table is its header, which names the table's file.
        EXPECT_TRUE(lines[line + 1].startsWith(QStringLiteral("1, \"%1\", \"\", ").arg(QLatin1String(def.fileName))));
        line += 1 + int(count);
    }
    // Every line between the session and the closing 0 belongs to a table, in inventoryTables
    // order.
    EXPECT_EQ(line, lines.size() - 1);
    // The elements as the library reads them.
    const int at = int(lines.indexOf(QStringLiteral("ptr, \"InstalledSoftware.DB\"")));
    ASSERT_GE(at, 0);
    // The same seven lists as in StructureLists, written as text: short texts quoted, numbers
    // bare.
    EXPECT_EQ(lines.mid(at + 1, 7),
        (QStringList{"1, \"InstalledSoftware.DB\", \"\", \"DBWINUS0\", 4, 2, 0, 0, 0", "2, \"ID\", 271, 0, 1, 0",
            "2, \"ComputerID\", 267, 0, 1, 0", "2, \"ProductID\", 267, 0, 1, 0", "2, \"Notes\", 262, 0, 240, 0",
            "3, \"\", \"\", \"\", \"\", 1, -1, 0, 1, 0, 2048, 6",
            "3, \"Computer\", \"\", \"\", \"\", 2, -1, 256, 1, 0, 2048, 64"}));
}

TEST(CheckTables, ReportsTheLibrarysMessageAsAnError)
{
    LibraryFolder folder(doubles("RecordingRepair"));
    // An empty answer gives an empty message, as if nothing were raised.
    for (const char* answer : {"Vendors.DB could not be repaired", ""}) {
        qputenv("QV_REPAIR_ANSWER", answer);
        EXPECT_EQ(runCheckTables(false, QStringLiteral("/srv/inventory")), QString::fromUtf8(answer));
    }
    qunsetenv("QV_REPAIR_ANSWER");
}

TEST(CheckTables, RefusesArgumentsThatDoNotStartWithABoolean)
{
    // Two argument lists are tried: a lone integer element, then an empty list.
    repair::Element number{};
    number.tag = repair::TagInteger;
    for (const std::vector<repair::Element>& arguments : {std::vector<repair::Element>{number}, {}}) {
        try {
            CheckTables(arguments);
            ADD_FAILURE() << "accepted";
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("CheckTables invalid parameter"));
        }
    }
}

// Leaves out the program's own folder, which the system's search order reaches here through
// the program's libraries: as on a computer where the library is not installed.
class NoLibraryOnTheSearchPath {
public:
    NoLibraryOnTheSearchPath()
    {
        // Paths with a slash are loaded as given; bare names, which dlopen would look up along the
        // search path, are refused.
        setRepairLibraryOpener([](const QByteArray& path) -> void* {
            return path.contains('/') ? dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL) : nullptr;
        });
    }
    // An empty opener restores the default loading.
    ~NoLibraryOnTheSearchPath() { setRepairLibraryOpener({}); }
};

TEST(CheckTables, SaysWhenTheLibraryCannotBeUsed)
{
    const NoLibraryOnTheSearchPath searchPath;
    TempDir empty;
    const QString older = doubles("OlderRepair");
    // A trailing slash on the folder gives the same library path, without a doubled separator.
    const std::pair<QString, QString> cases[] = {
        {empty.path(), QStringLiteral("Could not find TBLSCN.so")},
        {older, older + QStringLiteral("/TBLSCN.so invalid version")},
        {older + u'/', older + QStringLiteral("/TBLSCN.so invalid version")},
    };
    for (const auto& [setting, message] : cases) {
        LibraryFolder folder(setting);
        EXPECT_EQ(runCheckTables(false, empty.path()), message) << setting.toStdString();
    }
    // The older library was unloaded again.
    EXPECT_EQ(
        dlopen(QFile::encodeName(older + QStringLiteral("/TBLSCN.so")).constData(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST(CheckTables, AnEmptyFolderSettingLooksInTheRootThenTheLibrarySearchPath)
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's dlopen is called from its own runtime, whose run path does not name ours.
    GTEST_SKIP() << "dlopen under AddressSanitizer does not search the caller's run path";
#endif
    // With an empty folder setting the root is tried first, so a library there would spoil the
    // test.
    ASSERT_FALSE(QFileInfo::exists(QStringLiteral("/TBLSCN.so")));
    LibraryFolder folder{QString()};
    TempDir empty;
    // The program's libraries are found by the search path of the program's own libraries.
    EXPECT_EQ(runCheckTables(true, empty.path()),
        QStringLiteral("Found 1 problem(s); nothing was changed. There is no inventory database in %1.")
            .arg(empty.path()));
}

TEST(CheckTables, RefusesALibraryAlreadyInUse)
{
    const QString path = QDir(StoreLibrary::directory()).filePath(QStringLiteral("TBLSCN.so"));
    // Keeps the real library loaded, as another user of it would.
    void* held = dlopen(QFile::encodeName(path).constData(), RTLD_NOW);
    ASSERT_NE(held, nullptr) << dlerror();
    TempDir dir;
    EXPECT_EQ(runCheckTables(true, dir.path()), QStringLiteral("TBLSCN.so is busy"));
    dlclose(held);
}

// ---- The repair library at work on a real inventory ----

class Sqlite {
public:
    explicit Sqlite(const QString& dir)
    {
        // Opened for reading and writing without the create flag, so a missing file makes the open
        // fail instead of creating an empty database.
        sqlite3_open_v2(QFile::encodeName(databaseFilePath(dir)).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~Sqlite() { sqlite3_close(m_db); }
    void exec(const std::string& sql)
    {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << sql << ": " << error;
        sqlite3_free(error);
    }
    long long number(const std::string& sql)
    {
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql << sqlite3_errmsg(m_db);
        // -999 marks that the query returned no row.
        long long value = -999;
        if (sqlite3_step(stmt) == SQLITE_ROW)
            value = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
        return value;
    }
    std::string text(const std::string& sql)
    {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr);
        std::string value;
        // An empty string stands for no row and for NULL alike.
        if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0))
            value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
        return value;
    }

private:
    sqlite3* m_db = nullptr;
};

class RepairTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Removes the library setting so the real library is found by the default search.
        TestEnvironment::removeSetting(QLatin1String(kRepairLibrarySetting));
        createInventory(dir.path());
        Sqlite db(dir.path());
        db.exec("INSERT INTO Vendors (ID, Organisation, Phone) VALUES (1, 'Harbour Systems', '555-0101'), "
                "(500, 'Beacon IT', '555-0102')");
        // The counter in sqlite_sequence stays at 500 after the delete; the tests check that it
        // survives repair.
        db.exec("DELETE FROM Vendors WHERE ID = 500"); // keys once given are never given again
        db.exec("INSERT INTO Computers (ID, Name, VendorID, Status) VALUES (1, 'alpha', 1, 'OK'), "
                "(2, 'bravo', 1, 'Needs Checking')");
        db.exec("INSERT INTO InstalledSoftware (ComputerID, ProductID) VALUES (1, 1), (2, 1)");
    }
    // check runs in check-only mode; repair may change the file.
    QString check() { return runCheckTables(true, dir.path()); }
    QString repair() { return runCheckTables(false, dir.path()); }
    std::string integrity()
    {
        Sqlite db(dir.path());
        return db.text("PRAGMA integrity_check");
    }
    TempDir dir;
};

TEST_F(RepairTest, ASoundInventoryHasNothingToReport)
{
    EXPECT_EQ(check(), QString());
    EXPECT_EQ(repair(), QString());
}

// One kind of damage: the SQL that makes it, the query that shows it mended, and the text that
// both check and repair must name.
struct Damage {
    const char* name;
    const char* damage; // statements that damage the inventory
    const char* fixed; // a query that gives 1 once it is repaired
    const char* finding; // part of the message of the check
};

// Runs the repair fixture once per Damage value.
class RepairCase : public RepairTest, public testing::WithParamInterface<Damage> { };

TEST_P(RepairCase, CheckFindsItChangingNothingAndRepairMendsIt)
{
    const Damage& d = GetParam();
    {
        Sqlite db(dir.path());
        db.exec(d.damage);
        ASSERT_EQ(db.number(d.fixed), 0) << "the damage was not made";
    }
    const QString found = check();
    EXPECT_TRUE(found.startsWith(QStringLiteral("Found 1 problem(s)"))) << found.toStdString();
    EXPECT_TRUE(found.contains(QLatin1String(d.finding))) << found.toStdString();
    // The check must leave the damage in place.
    EXPECT_EQ(Sqlite(dir.path()).number(d.fixed), 0) << "checking changed the inventory";

    const QString repaired = repair();
    EXPECT_TRUE(repaired.startsWith(QStringLiteral("Repaired 1 problem(s)"))) << repaired.toStdString();
    EXPECT_TRUE(repaired.contains(QLatin1String(d.finding))) << repaired.toStdString();
    Sqlite db(dir.path());
    EXPECT_EQ(db.number(d.fixed), 1);
    EXPECT_EQ(db.text("PRAGMA integrity_check"), "ok");
    // Rows and the autoincrement counters are kept.
    EXPECT_EQ(
        db.number("SELECT count(*) FROM Vendors WHERE Organisation = 'Harbour Systems' AND Phone = '555-0101'"), 1);
    EXPECT_EQ(db.number("SELECT count(*) FROM Computers"), 2);
    EXPECT_EQ(db.number("SELECT seq FROM sqlite_sequence WHERE name = 'Vendors'"), 500);
    // A second check must find nothing left.
    EXPECT_EQ(check(), QString());
}

INSTANTIATE_TEST_SUITE_P(Damages, RepairCase,
    testing::Values(Damage{"DroppedIndex", "DROP INDEX Computers_ComputerName",
                        "SELECT count(*) FROM sqlite_master WHERE name = 'Computers_ComputerName'",
                        "index ComputerName is missing"},
        Damage{"DroppedQueryIndex", "DROP INDEX InstalledSoftware_Product",
            "SELECT count(*) FROM sqlite_master WHERE name = 'InstalledSoftware_Product'", "index Product is missing"},
        Damage{"WrongCollation", "DROP INDEX Vendors_Vendor; CREATE INDEX Vendors_Vendor ON Vendors (Organisation)",
            "SELECT count(*) FROM pragma_index_xinfo('Vendors_Vendor') WHERE cid >= 0 AND coll = 'NOCASE'",
            "index Vendor has the wrong collation"},
        Damage{"WrongKeyField", "DROP INDEX Computers_Vendor; CREATE INDEX Computers_Vendor ON Computers (Location)",
            "SELECT count(*) FROM pragma_index_xinfo('Computers_Vendor') WHERE name = 'VendorID'",
            "index Vendor has the wrong key fields"},
        Damage{"ForeignIndex", "CREATE INDEX Computers_ByLocation ON Computers (Location)",
            "SELECT count(*) = 0 FROM sqlite_master WHERE name = 'Computers_ByLocation'",
            "index Computers_ByLocation is not part of its structure"},
        Damage{"MissingLastColumn", "ALTER TABLE Computers DROP COLUMN Status",
            "SELECT count(*) FROM pragma_table_info('Computers') WHERE name = 'Status' AND cid = 13",
            "field Status is missing"},
        Damage{"MissingMiddleColumn", "ALTER TABLE Vendors DROP COLUMN Contact",
            "SELECT count(*) FROM pragma_table_info('Vendors') WHERE name = 'Contact' AND cid = 4",
            "field Contact is missing"},
        Damage{"MissingTable", "DROP TABLE CustomValues",
            "SELECT count(*) FROM sqlite_master WHERE name = 'CustomValues_Record'", "CustomValues is missing"}),
    [](const testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

TEST_F(RepairTest, AFieldOfTheWrongTypeIsRebuiltWithItsRows)
{
    {
        Sqlite db(dir.path());
        // Status made a memo field without its size check.
        db.exec("ALTER TABLE Computers RENAME TO Old; CREATE TABLE Computers (ID INTEGER PRIMARY KEY AUTOINCREMENT "
                "NOT NULL, Name VARCHAR(50) NOT NULL, Description VARCHAR(50), \"Serial Number\" VARCHAR(50), "
                "Location VARCHAR(50), \"Desk/User\" VARCHAR(50), VendorID INTEGER, Make VARCHAR(50), Model "
                "VARCHAR(50), \"Purchase Date\" DATE, \"Warranty Details\" VARCHAR(50), \"Next Service\" DATE, "
                "Notes TEXT, Status TEXT); INSERT INTO Computers SELECT * FROM Old; DROP TABLE Old; "
                "CREATE INDEX Computers_ComputerName ON Computers (Name COLLATE NOCASE); "
                "CREATE INDEX Computers_Vendor ON Computers (VendorID)");
    }
    EXPECT_TRUE(check().contains(QStringLiteral("field Status has the type TEXT instead of VARCHAR(16)")));
    // The repair rebuilds the table and copies its rows, so bravo keeps its status.
    EXPECT_TRUE(repair().startsWith(QStringLiteral("Repaired 1 problem(s) in Computers")));
    Sqlite db(dir.path());
    EXPECT_EQ(db.text("SELECT type FROM pragma_table_info('Computers') WHERE name = 'Status'"), "VARCHAR(16)");
    EXPECT_EQ(db.number("SELECT count(*) FROM Computers WHERE Status = 'Needs Checking'"), 1);
    EXPECT_EQ(check(), QString());
}

TEST_F(RepairTest, ARequiredMarkThatTheRowsBreakIsReportedAndTheTableKept)
{
    {
        Sqlite db(dir.path());
        // Organisation lost its required mark, and a vendor without one was stored.
        db.exec("ALTER TABLE Vendors RENAME TO Old; CREATE TABLE Vendors (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT "
                "NULL, Organisation VARCHAR(50), \"Postal Address\" TEXT, \"Physical Address\" TEXT, Contact "
                "VARCHAR(50), Phone VARCHAR(50), Fax VARCHAR(50), \"E-mail\" VARCHAR(50), Notes TEXT); "
                "INSERT INTO Vendors SELECT * FROM Old; DROP TABLE Old; "
                "CREATE INDEX Vendors_Vendor ON Vendors (Organisation COLLATE NOCASE); "
                "INSERT INTO Vendors (ID, Phone) VALUES (7, '555-0199')");
    }
    const QString message = repair();
    EXPECT_TRUE(message.startsWith(QStringLiteral("Could not repair everything: Vendors: field Organisation is not "
                                                  "marked required; could not be repaired")))
        << message.toStdString();
    Sqlite db(dir.path());
    EXPECT_EQ(db.number("SELECT count(*) FROM Vendors"), 2); // nothing lost
    EXPECT_EQ(db.text("PRAGMA integrity_check"), "ok");
}

TEST_F(RepairTest, IndexesOutOfStepWithTheirRowsAreMadeAnew)
{
    {
        Sqlite db(dir.path());
        // Two indexes of the machines exchange their trees: each lists none of the rows it should.
        db.exec("CREATE TEMP TABLE roots AS SELECT name, rootpage FROM sqlite_master WHERE name IN "
                "('Computers_Vendor', 'Computers_ComputerName'); PRAGMA writable_schema = ON; "
                "UPDATE sqlite_master SET rootpage = (SELECT rootpage FROM roots WHERE roots.name <> "
                "sqlite_master.name) WHERE name IN (SELECT name FROM roots); PRAGMA writable_schema = OFF");
    }
    ASSERT_NE(integrity(), "ok");
    const QString found = check();
    EXPECT_TRUE(found.contains(QStringLiteral("Computers: the index ComputerName does not match the rows.")))
        << found.toStdString();
    EXPECT_TRUE(found.contains(QStringLiteral("Computers: the index Vendor does not match the rows.")));
    // Checking leaves the swapped indexes as they were.
    EXPECT_NE(integrity(), "ok");
    EXPECT_TRUE(repair().startsWith(QStringLiteral("Repaired 2 problem(s) in Computers")));
    EXPECT_EQ(integrity(), "ok");
    Sqlite db(dir.path());
    // INDEXED BY forces the lookup through the remade index.
    EXPECT_EQ(db.number("SELECT count(*) FROM Computers INDEXED BY Computers_ComputerName WHERE Name = 'bravo'"), 1);
    EXPECT_EQ(check(), QString());
}

// Runs once per journal mode given as the parameter.
class DamagedPage : public RepairTest, public testing::WithParamInterface<const char*> { };

TEST_P(DamagedPage, IsRebuiltFromWhatCanBeReadInTheSameModeAndTheDamagedFileKept)
{
    const std::string journalMode = GetParam();
    // The journal mode set here is stored with the database, and the rebuilt file must have it
    // too.
    Sqlite(dir.path()).exec("PRAGMA journal_mode=" + journalMode);
    int pageSize = 0;
    long long page = 0;
    {
        Sqlite db(dir.path());
        // Adds machines 3 to 4000, each with a 40-character description, so they spread over many
        // leaf pages.
        db.exec("WITH RECURSIVE n(i) AS (SELECT 3 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
                "INSERT INTO Computers (ID, Name, Description) SELECT i, 'machine-' || i, printf('%.40c', 'd') FROM n");
        pageSize = int(db.number("PRAGMA page_size"));
        // A leaf page in the middle of the machines.
        const long long leaves =
            db.number("SELECT count(*) FROM dbstat WHERE name = 'Computers' AND pagetype = 'leaf'");
        // With more than ten leaves, one page holds only a small share of the rows, which the
        // bounds on the count below rely on.
        ASSERT_GT(leaves, 10);
        // Takes the leaf halfway through the list in page number order.
        page = db.number("SELECT pageno FROM dbstat WHERE name = 'Computers' AND pagetype = 'leaf' ORDER BY pageno "
                         "LIMIT 1 OFFSET " +
            std::to_string(leaves / 2));
    }
    {
        QFile file(databaseFilePath(dir.path()));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Pages are numbered from 1, so page n starts at (n - 1) times the page size.
        ASSERT_TRUE(file.seek((page - 1) * pageSize));
        // Overwrites the whole page with one repeated byte.
        file.write(QByteArray(pageSize, '\x5a'));
    }
    ASSERT_NE(integrity(), "ok");
    // The whole damaged file, kept to compare against after the check and against the kept copy.
    const QByteArray before = [&] {
        QFile file(databaseFilePath(dir.path()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    const QString found = check();
    EXPECT_TRUE(found.contains(QStringLiteral("The database file is damaged"))) << found.toStdString();
    {
        QFile file(databaseFilePath(dir.path()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before) << "checking changed the file";
    }

    const QString repaired = repair();
    EXPECT_TRUE(repaired.contains(QStringLiteral("The damaged file was kept as QuarrinVozi.sqlite.damaged-")))
        << repaired.toStdString();
    EXPECT_EQ(integrity(), "ok");
    Sqlite db(dir.path());
    const long long machines = db.number("SELECT count(*) FROM Computers");
    // There were 2 + 3998 = 4000 rows before the damage.
    EXPECT_LT(machines, 4000); // one page of machines was lost
    EXPECT_GT(machines, 3800);
    EXPECT_EQ(db.number("SELECT count(*) FROM Computers WHERE ID = 1 AND Name = 'alpha'"), 1);
    EXPECT_EQ(db.number("SELECT count(*) FROM Computers WHERE ID = 4000"), 1);
    EXPECT_EQ(db.number("SELECT count(*) FROM Vendors"), 1);
    EXPECT_EQ(db.number("SELECT seq FROM sqlite_sequence WHERE name = 'Vendors'"), 500);
    // The rebuilt file must keep the application id, the journal mode and the full set of indexes
    // a new inventory has.
    EXPECT_EQ(db.number("PRAGMA application_id"), kApplicationId);
    EXPECT_EQ(db.text("PRAGMA journal_mode"), journalMode);
    TempDir fresh;
    createInventory(fresh.path());
    EXPECT_EQ(db.number("SELECT count(*) FROM sqlite_master WHERE type = 'index'"),
        Sqlite(fresh.path()).number("SELECT count(*) FROM sqlite_master WHERE type = 'index'"));
    // The copy beside it is the damaged file as it was.
    const QStringList copies =
        QDir(dir.path()).entryList({QStringLiteral("QuarrinVozi.sqlite.damaged-*")}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    QFile copy(QDir(dir.path()).filePath(copies.front()));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), before);
    EXPECT_EQ(check(), QString());
}

INSTANTIATE_TEST_SUITE_P(JournalModes, DamagedPage, testing::Values("wal", "delete"));

TEST_F(RepairTest, AFileThatIsNoDatabaseIsReportedAndLeftAsItIs)
{
    QFile file(databaseFilePath(dir.path()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // 8192 bytes of one letter contain no database header.
    file.write(QByteArray(8192, 'x'));
    file.close();
    const QString message = repair();
    EXPECT_TRUE(message.startsWith(QStringLiteral("Could not repair everything: The database file is damaged")))
        << message.toStdString();
    QFile after(databaseFilePath(dir.path()));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // The failed repair must leave the file byte for byte as it was.
    EXPECT_EQ(after.readAll(), QByteArray(8192, 'x'));
}

} // namespace
