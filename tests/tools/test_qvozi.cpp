/*
 * Runs the built command-line tool as a separate process and checks its exit codes, its messages
 * and the database files it leaves behind. The files are read with SQLite directly rather than
 * through the program's own data layer. In these tests exit code 0 is success, 1 a missing or
 * non-empty inventory, 2 refused arguments, and 3 a target that already exists or is in use.
 * DemoInventory generates one demo inventory per suite, and several tests check it for counts,
 * references and content.
 */
#include "TestEnvironment.h"
#include "ToolRun.h"
#include "data/Database.h"
#include "data/SessionRegistry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Reads a database with SQLite itself.
class Sqlite {
public:
    // Opened read-only, so the checks cannot alter what the tool wrote.
    explicit Sqlite(const QString& dir)
    {
        sqlite3_open_v2(QFile::encodeName(databaseFilePath(dir)).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
    }
    ~Sqlite() { sqlite3_close(m_db); }
    long long number(const std::string& sql) const
    {
        sqlite3_stmt* stmt = nullptr;
        // A failed prepare is reported with SQLite's message, but the method goes on: stepping the
        // null statement gives no row, so -999 comes back.
        EXPECT_EQ(sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql << sqlite3_errmsg(m_db);
        // Returned when the query yields no row; no count can equal it.
        long long value = -999;
        if (sqlite3_step(stmt) == SQLITE_ROW)
            value = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
        return value;
    }
    // Every row of every table as text, in key order.
    std::string dump() const
    {
        std::string all;
        sqlite3_stmt* tables = nullptr;
        sqlite3_prepare_v2(
            m_db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name", -1, &tables, nullptr);
        while (sqlite3_step(tables) == SQLITE_ROW) {
            // Table names come from sqlite_master, so tables added later are dumped without
            // changing this code.
            const std::string table = reinterpret_cast<const char*>(sqlite3_column_text(tables, 0));
            sqlite3_stmt* rows = nullptr;
            // Ordering by the first column makes the text independent of physical row order, so
            // dumps of two databases with the same content compare equal.
            sqlite3_prepare_v2(m_db, ("SELECT * FROM \"" + table + "\" ORDER BY 1").c_str(), -1, &rows, nullptr);
            while (sqlite3_step(rows) == SQLITE_ROW) {
                all += table;
                for (int c = 0; c < sqlite3_column_count(rows); ++c) {
                    const auto* text = sqlite3_column_text(rows, c);
                    all += '|';
                    // NULL is written as <null>, so it stays distinct from empty text in
                    // comparisons.
                    all += text ? reinterpret_cast<const char*>(text) : "<null>";
                }
                all += '\n';
            }
            sqlite3_finalize(rows);
        }
        sqlite3_finalize(tables);
        return all;
    }

private:
    sqlite3* m_db = nullptr;
};

TEST(QvoziHelp, EveryCommandHasHelp)
{
    // Each case pairs arguments with text that standard output must contain, with exit code 0.
    const std::pair<QStringList, const char*> cases[] = {
        {{"--help"}, "Commands:"},
        {{"-h"}, "Commands:"},
        {{"help", "demo"}, "--machines"},
        {{"init", "--help"}, "Usage: qvozi init DIR"},
        {{"demo", "--help"}, "--seed"},
        {{"datadir", "--help"}, "Usage: qvozi datadir"},
        {{"--help"}, "share DIR"},
        {{"share", "--help"}, "Usage: qvozi share DIR"},
        {{"help", "local"}, "Usage: qvozi local DIR"},
    };
    for (const auto& [args, text] : cases) {
        const ToolRun run = qvozi(args);
        EXPECT_EQ(run.exitCode, 0) << args.join(u' ').toStdString();
        EXPECT_TRUE(run.out.contains(QLatin1String(text))) << run.out.toStdString();
    }
}

TEST(QvoziArguments, BadArgumentsAreRefusedWithAMessage)
{
    TempDir dir;
    const QString d = dir.path();
    // Each case must exit with code 2 and name the problem on standard error; several reuse d as
    // the directory argument.
    const std::pair<QStringList, const char*> cases[] = {
        {{}, "no command"},
        {{"frobnicate"}, "unknown command"},
        {{"init"}, "needs the directory"},
        {{"init", d, d}, "exactly one"},
        {{"init", ""}, "empty name"},
        {{"share"}, "needs the directory"},
        {{"local", d, d}, "exactly one"},
        {{"demo"}, "needs the directory"},
        {{"demo", d, "--machines", "abc"}, "--machines"},
        {{"demo", d, "--machines", "0"}, "--machines"},
        {{"demo", d, "--machines"}, "needs a value"},
        {{"demo", d, "--seed", "-3"}, "--seed"},
        {{"demo", d, "--today", "2026-13-01"}, "--today"},
        {{"demo", d, "--colour"}, "unknown option"},
        {{"datadir", "extra"}, "no arguments"},
    };
    for (const auto& [args, text] : cases) {
        const ToolRun run = qvozi(args);
        EXPECT_EQ(run.exitCode, 2) << args.join(u' ').toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(text)))
            << args.join(u' ').toStdString() << ": " << run.err.toStdString();
    }
    // None of the refused runs may have created a database in d.
    EXPECT_FALSE(databaseExists(d));
}

TEST(QvoziInit, CreatesTheDatabaseAndRefusesToOverwriteIt)
{
    TempDir dir;
    const QString target = dir.filePath(QStringLiteral("new/inventory"));
    ToolRun run = qvozi({QStringLiteral("init"), target});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    ASSERT_TRUE(databaseExists(target));
    // Twelve tables of the program's own, with SQLite's internal sqlite-prefixed tables left out.
    EXPECT_EQ(
        Sqlite(target).number("SELECT count(*) FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%'"), 12);

    QFile marker(databaseFilePath(target));
    // The size is taken first, so the refused second init can be shown to leave the file
    // untouched.
    const qint64 size = marker.size();
    run = qvozi({QStringLiteral("init"), target});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(run.err.contains(QStringLiteral("already holds"))) << run.err.toStdString();
    EXPECT_EQ(marker.size(), size);
}

TEST(QvoziInit, OfSeveralRacingCreationsExactlyOneSucceeds)
{
    // Several rounds make it more likely that the processes really overlap at least once.
    for (int round = 0; round < 5; ++round) {
        TempDir dir;
        const QString target = dir.filePath(QStringLiteral("inventory"));
        std::vector<std::unique_ptr<QProcess>> runs;
        // All six are started before any is awaited, so they race to create the same folder.
        for (int i = 0; i < 6; ++i) {
            runs.push_back(std::make_unique<QProcess>());
            runs.back()->start(QStringLiteral(QVOZI_PATH), {QStringLiteral("init"), target});
        }
        int created = 0;
        for (auto& run : runs) {
            ASSERT_TRUE(run->waitForFinished(120000));
            const QString err = QString::fromLocal8Bit(run->readAllStandardError());
            if (run->exitCode() == 0) {
                ++created;
            } else {
                // Every loser must report the existing inventory with code 3, not some other
                // failure.
                EXPECT_EQ(run->exitCode(), 3) << err.toStdString();
                EXPECT_TRUE(err.contains(QStringLiteral("already holds"))) << err.toStdString();
            }
        }
        EXPECT_EQ(created, 1) << "round " << round;
        // Afterwards only the database file may remain; the Hidden flag also catches leftover
        // journal or temporary files from the losing runs.
        EXPECT_EQ(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QLatin1String(kDatabaseFileName)});
    }
}

TEST(QvoziShare, SwitchesTheModeOnlyWhileNobodyUsesTheInventory)
{
    TempDir dir;
    const QString d = dir.path();
    // On a folder without an inventory, share fails with code 1.
    ToolRun run = qvozi({QStringLiteral("share"), d});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("no inventory"))) << run.err.toStdString();

    ASSERT_EQ(qvozi({QStringLiteral("init"), d}).exitCode, 0);
    // A fresh inventory starts in write-ahead-log mode; share switches it to rollback, and a
    // second share only reports that it already is.
    ASSERT_EQ(inventoryJournalMode(d), JournalMode::WriteAheadLog);
    run = qvozi({QStringLiteral("share"), d});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(inventoryJournalMode(d), JournalMode::Rollback);
    run = qvozi({QStringLiteral("share"), d});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.contains(QStringLiteral("already"))) << run.out.toStdString();

    // A running copy of the program keeps the mode as it is.
    ASSERT_TRUE(registerSession(sessionFolder(d)));
    // After registerSession this process counts as one running copy, so local is refused with code
    // 3 and the mode stays as it was.
    run = qvozi({QStringLiteral("local"), d});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(run.err.contains(QStringLiteral("in use by 1 running copy"))) << run.err.toStdString();
    EXPECT_EQ(inventoryJournalMode(d), JournalMode::Rollback);
    unregisterSession();

    // Once the session is unregistered, nothing holds the inventory and the switch back succeeds.
    run = qvozi({QStringLiteral("local"), d});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(inventoryJournalMode(d), JournalMode::WriteAheadLog);
}

TEST(QvoziDemo, NeedsAnInitialisedAndEmptyInventory)
{
    TempDir dir;
    // Demo on a folder without an inventory fails with code 1 and points the user to init.
    ToolRun run = qvozi({QStringLiteral("demo"), dir.path()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("qvozi init"))) << run.err.toStdString();

    ASSERT_EQ(qvozi({QStringLiteral("init"), dir.path()}).exitCode, 0);
    ASSERT_EQ(
        qvozi({QStringLiteral("demo"), dir.path(), QStringLiteral("--machines"), QStringLiteral("3")}).exitCode, 0);
    // The dump taken before the second demo proves that the refusal changed nothing.
    const std::string before = Sqlite(dir.path()).dump();
    run = qvozi({QStringLiteral("demo"), dir.path(), QStringLiteral("--machines"), QStringLiteral("3")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("not empty"))) << run.err.toStdString();
    EXPECT_EQ(Sqlite(dir.path()).dump(), before);
}

class DemoInventory : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Heap-allocated and deleted in TearDownTestSuite, so one folder and one generated
        // inventory serve every test of the suite.
        dir = new TempDir;
        ASSERT_EQ(qvozi({QStringLiteral("init"), dir->path()}).exitCode, 0);
        // A fixed seed and a fixed today date make this the same dataset on every run, so the date
        // comparisons below are stable.
        const ToolRun run = qvozi({QStringLiteral("demo"), dir->path(), QStringLiteral("--machines"),
            QStringLiteral("60"), QStringLiteral("--seed"), QStringLiteral("7"), QStringLiteral("--today"),
            QStringLiteral("2026-06-15")});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    }
    static void TearDownTestSuite() { delete dir; }
    static TempDir* dir;
};
TempDir* DemoInventory::dir = nullptr;

TEST_F(DemoInventory, HasEveryKindOfRecordInRealisticNumbers)
{
    Sqlite db(dir->path());
    EXPECT_EQ(db.number("SELECT count(*) FROM Computers"), 60);
    // Parts with ComputerID 0 or above are fitted in a machine; with 60 machines the totals must
    // lie between 240 and 360 parts and between 420 and 540 installations.
    const long long fitted = db.number("SELECT count(*) FROM Components WHERE ComputerID >= 0");
    const long long installed = db.number("SELECT count(*) FROM InstalledSoftware");
    EXPECT_GE(fitted, 60 * 4);
    EXPECT_LE(fitted, 60 * 6);
    EXPECT_GE(installed, 60 * 7);
    EXPECT_LE(installed, 60 * 9);
    // No machine may be left without parts.
    EXPECT_EQ(db.number("SELECT count(*) FROM Computers c WHERE NOT EXISTS "
                        "(SELECT 1 FROM Components p WHERE p.ComputerID = c.ID)"),
        0);
    // ComputerID -1 marks parts that are not fitted in any machine; at least one must exist.
    EXPECT_GT(db.number("SELECT count(*) FROM Components WHERE ComputerID = -1"), 0);
    EXPECT_GT(db.number("SELECT count(*) FROM Vendors"), 0);
    EXPECT_GT(db.number("SELECT count(*) FROM SoftwareProducts"), 0);
    // The LEFT JOIN gives a product without media a count of 0, so a minimum of 1 means every
    // product has media.
    EXPECT_GE(db.number("SELECT min(n) FROM (SELECT count(m.MediaID) AS n FROM SoftwareProducts p "
                        "LEFT JOIN SoftwareMedia m ON m.ProductID = p.ProductID GROUP BY p.ProductID)"),
        1);
    EXPECT_EQ(db.number("SELECT count(*) FROM SoftwareMedia WHERE Licenses < 1"), 0);
    // Servicing: open and completed logs, overdue machines and machines to check.
    EXPECT_GT(db.number("SELECT count(*) FROM Service WHERE Done = 0"), 0);
    EXPECT_GT(db.number("SELECT count(*) FROM Service WHERE Done = 1 AND \"Repair Date\" IS NOT NULL"), 0);
    // Open logs never carry a repair date.
    EXPECT_EQ(db.number("SELECT count(*) FROM Service WHERE Done = 0 AND \"Repair Date\" IS NOT NULL"), 0);
    // Dates are ISO text, so a string comparison against the --today value finds the overdue
    // machines.
    EXPECT_GT(db.number("SELECT count(*) FROM Computers WHERE \"Next Service\" < '2026-06-15'"), 0);
    EXPECT_GT(db.number("SELECT count(*) FROM Computers WHERE \"Next Service\" IS NULL"), 0);
    EXPECT_GT(db.number("SELECT count(*) FROM Computers WHERE Status = 'Needs Checking'"), 0);
    // Templates: machine templates with parts and software, and part templates of their own.
    EXPECT_GT(db.number("SELECT count(*) FROM DefaultComputers"), 0);
    // Every machine template needs both parts and software.
    EXPECT_EQ(db.number("SELECT count(*) FROM DefaultComputers t WHERE NOT EXISTS (SELECT 1 FROM DefaultComponents p "
                        "WHERE p.ComputerID = t.ID) OR NOT EXISTS (SELECT 1 FROM DefaultInstalledSoftware s "
                        "WHERE s.ComputerID = t.ID)"),
        0);
    // Template parts with a negative ComputerID belong to no machine template.
    EXPECT_GT(db.number("SELECT count(*) FROM DefaultComponents WHERE ComputerID < 0"), 0);
    // Custom fields of every category, each with values.
    EXPECT_EQ(db.number("SELECT count(DISTINCT FieldType) FROM CustomFields"), 7);
    EXPECT_EQ(db.number("SELECT count(*) FROM CustomFields f WHERE NOT EXISTS "
                        "(SELECT 1 FROM CustomValues v WHERE v.CustomFieldID = f.ID)"),
        0);
    // Dates are calendar dates and blanks are NULL, never empty text.
    EXPECT_EQ(db.number("SELECT count(*) FROM Computers WHERE \"Purchase Date\" IS NOT date(\"Purchase Date\")"), 0);
    EXPECT_EQ(db.number("SELECT count(*) FROM Computers WHERE Notes = '' OR \"Next Service\" = ''"), 0);
}

TEST_F(DemoInventory, EveryReferenceFindsItsRecord)
{
    Sqlite db(dir->path());
    // Each query counts rows whose reference finds no record; every count must be zero. Negative
    // IDs stand for "none" where a column is optional.
    const char* orphans[] = {
        "SELECT count(*) FROM Components WHERE ComputerID >= 0 AND ComputerID NOT IN (SELECT ID FROM Computers)",
        "SELECT count(*) FROM Components WHERE ComputerID < 0 AND ComputerID <> -1",
        "SELECT count(*) FROM Components WHERE VendorID NOT IN (SELECT ID FROM Vendors)",
        "SELECT count(*) FROM Computers WHERE VendorID NOT IN (SELECT ID FROM Vendors)",
        "SELECT count(*) FROM SoftwareMedia WHERE ProductID NOT IN (SELECT ProductID FROM SoftwareProducts)",
        "SELECT count(*) FROM SoftwareMedia WHERE VendorID NOT IN (SELECT ID FROM Vendors)",
        "SELECT count(*) FROM InstalledSoftware WHERE ComputerID NOT IN (SELECT ID FROM Computers)",
        "SELECT count(*) FROM InstalledSoftware WHERE ProductID NOT IN (SELECT ProductID FROM SoftwareProducts)",
        "SELECT count(*) FROM Service WHERE ComputerID >= 0 AND ComputerID NOT IN (SELECT ID FROM Computers)",
        "SELECT count(*) FROM Service WHERE ItemID >= 0 AND ItemID NOT IN (SELECT ID FROM Components)",
        "SELECT count(*) FROM Service WHERE SoftwareID >= 0 AND SoftwareID NOT IN (SELECT ProductID FROM "
        "SoftwareProducts)",
        "SELECT count(*) FROM Service WHERE VendorID NOT IN (SELECT ID FROM Vendors)",
        "SELECT count(*) FROM Service WHERE ComputerID < 0 AND ItemID < 0 AND SoftwareID < 0",
        // a fitted part sent for service is logged with the machine it is in
        "SELECT count(*) FROM Service s JOIN Components p ON p.ID = s.ItemID WHERE p.ComputerID >= 0 "
        "AND s.ComputerID <> p.ComputerID",
        "SELECT count(*) FROM Service s JOIN Components p ON p.ID = s.ItemID WHERE p.ComputerID < 0 AND s.ComputerID "
        ">= 0",
        "SELECT count(*) FROM DefaultComputers WHERE VendorID NOT IN (SELECT ID FROM Vendors)",
        "SELECT count(*) FROM DefaultComponents WHERE ComputerID > 0 AND ComputerID NOT IN (SELECT ID FROM "
        "DefaultComputers)",
        "SELECT count(*) FROM DefaultComponents WHERE VendorID NOT IN (SELECT ID FROM Vendors)",
        "SELECT count(*) FROM DefaultInstalledSoftware WHERE ComputerID NOT IN (SELECT ID FROM DefaultComputers)",
        "SELECT count(*) FROM DefaultInstalledSoftware WHERE ProductID NOT IN (SELECT ProductID FROM SoftwareProducts)",
        "SELECT count(*) FROM CustomValues v WHERE NOT EXISTS (SELECT 1 FROM CustomFields f "
        "WHERE f.ID = v.CustomFieldID AND f.FieldType = v.FieldType)",
        "SELECT count(*) FROM CustomValues v WHERE NOT CASE v.FieldType "
        "WHEN 'Computers' THEN v.RecordID IN (SELECT ID FROM Computers) "
        "WHEN 'Parts' THEN v.RecordID IN (SELECT ID FROM Components) "
        "WHEN 'Vendors' THEN v.RecordID IN (SELECT ID FROM Vendors) "
        "WHEN 'Products' THEN v.RecordID IN (SELECT ProductID FROM SoftwareProducts) "
        "WHEN 'Media' THEN v.RecordID IN (SELECT MediaID FROM SoftwareMedia) "
        "WHEN 'Installations' THEN v.RecordID IN (SELECT ID FROM InstalledSoftware) "
        "WHEN 'Servicing' THEN v.RecordID IN (SELECT ID FROM Service) ELSE 0 END",
    };
    // The query text goes into the failure message, so a failure names which reference broke.
    for (const char* sql : orphans)
        EXPECT_EQ(db.number(sql), 0) << sql;
}

TEST(QvoziDemoDeterminism, SameSeedSameDataOtherSeedOtherData)
{
    TempDir dir;
    // Builds an inventory in its own subfolder with the given seed and a fixed date, then returns
    // its full dump.
    auto make = [&](const QString& name, const QString& seed) {
        const QString path = dir.filePath(name);
        EXPECT_EQ(qvozi({QStringLiteral("init"), path}).exitCode, 0);
        EXPECT_EQ(qvozi({QStringLiteral("demo"), path, QStringLiteral("--machines"), QStringLiteral("25"),
                            QStringLiteral("--seed"), seed, QStringLiteral("--today"), QStringLiteral("2026-01-31")})
                      .exitCode,
            0);
        return Sqlite(path).dump();
    };
    const std::string first = make(QStringLiteral("a"), QStringLiteral("42"));
    EXPECT_FALSE(first.empty());
    // Seed 42 twice must give byte-identical dumps; seed 43 must give a different one.
    EXPECT_EQ(make(QStringLiteral("b"), QStringLiteral("42")), first);
    EXPECT_NE(make(QStringLiteral("c"), QStringLiteral("43")), first);
}

TEST(QvoziDatadir, PrintsAndStoresTheDefaultDataDirectory)
{
    // Clearing the settings forces datadir to work out the default location, which lies under the
    // data folder that install set.
    TestEnvironment::clearSettings();
    const ToolRun run = qvozi({QStringLiteral("datadir")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.trimmed(), TestEnvironment::root() + QStringLiteral("/data/Talvork/Quarrin Vozi/"));
    // datadir also stores the printed path as the data directory; readSetting syncs first, so it
    // sees what the tool wrote.
    EXPECT_EQ(TestEnvironment::readSetting(QStringLiteral("Network Directory")).toString(), run.out.trimmed());
}

} // namespace

namespace {

// Sample service logs speak of what was serviced: software logs of software, hardware logs
// of hardware.
TEST_F(DemoInventory, ServiceLogDetailsMatchWhatWasServiced)
{
    Sqlite db(dir->path());
    // lower() makes the keyword match independent of case; each list holds words that belong to
    // one kind of service only.
    const std::string hardware = "(lower(Details) LIKE '%disk%' OR lower(Details) LIKE '%fan%' OR lower(Details) LIKE "
                                 "'%power%' OR lower(Details) LIKE '%screen%' OR lower(Details) LIKE '%hardware%' OR "
                                 "lower(Details) LIKE '%keys%' OR lower(Details) LIKE '%connector%')";
    const std::string software = "(lower(Details) LIKE '%licence%' OR lower(Details) LIKE '%install%' OR "
                                 "lower(Details) LIKE '%version%' OR lower(Details) LIKE '%update%')";
    // Both kinds of log must exist, so the two zero checks below are not met merely because there
    // are no rows.
    EXPECT_GT(db.number("SELECT count(*) FROM Service WHERE SoftwareID >= 0"), 0);
    EXPECT_GT(db.number("SELECT count(*) FROM Service WHERE SoftwareID < 0"), 0);
    // No software log may use hardware words, and no hardware log may use software words.
    EXPECT_EQ(db.number("SELECT count(*) FROM Service WHERE SoftwareID >= 0 AND " + hardware), 0);
    EXPECT_EQ(db.number("SELECT count(*) FROM Service WHERE SoftwareID < 0 AND " + software), 0);
}

} // namespace
