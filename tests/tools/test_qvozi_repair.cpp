/*
 * Tests the qvozi command-line tool's check and repair commands against a fresh inventory made by
 * "qvozi init", from which SetUp drops the Vendors_Vendor index so that exactly one known problem
 * is present. The helpers number and exec open the database file directly through SQLite, so the
 * tests can read or change it without going through the tool. The exit codes asserted are 0 for
 * success, 1 for a missing inventory, 2 for bad arguments, 3 when repair is refused because
 * another copy is running, and 4 when check finds problems. The tests cover reporting without
 * changing anything, mending, refusing while a session lock is held, rebuilding a large table, and
 * argument handling.
 */
#include "TestEnvironment.h"
#include "ToolRun.h"
#include "data/Database.h"
#include "data/SessionRegistry.h"

#include <QDir>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace {

// Returns the first column of the first row that sql yields. The result is -999 when the statement
// cannot be prepared or yields no row, so a broken query fails the comparison instead of passing
// as 0.
long long number(const QString& dir, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(databaseFilePath(dir)).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* stmt = nullptr;
    long long value = -999;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        value = sqlite3_column_int64(stmt, 0);
    // Runs even when preparing failed; SQLite accepts a null statement here.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return value;
}

// Runs one or more statements. EXPECT rather than ASSERT reports the failing SQL text and lets the
// test go on.
void exec(const QString& dir, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(databaseFilePath(dir)).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
}

class QvoziRepair : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(qvozi({QStringLiteral("init"), dir.path()}).exitCode, 0);
        // Gives every test in this fixture one missing index for check to find and repair to mend.
        exec(dir.path(), "DROP INDEX Vendors_Vendor");
    }
    long long vendorIndexes()
    {
        return number(dir.path(), "SELECT count(*) FROM sqlite_master WHERE name = 'Vendors_Vendor'");
    }
    TempDir dir;
};

TEST_F(QvoziRepair, CheckReportsWithoutChangingAndRepairMends)
{
    ASSERT_EQ(vendorIndexes(), 0);
    const ToolRun checked = qvozi({QStringLiteral("check"), dir.path()});
    EXPECT_EQ(checked.exitCode, 4) << checked.err.toStdString();
    EXPECT_TRUE(checked.out.contains(QStringLiteral("Vendors: the index Vendor is missing.")))
        << checked.out.toStdString();
    EXPECT_TRUE(checked.out.contains(QStringLiteral("Found 1 problem(s)")));
    // Check must leave the index missing; only repair may create it.
    EXPECT_EQ(vendorIndexes(), 0);

    const ToolRun repaired = qvozi({QStringLiteral("repair"), dir.path()});
    EXPECT_EQ(repaired.exitCode, 0) << repaired.err.toStdString();
    EXPECT_TRUE(repaired.out.contains(QStringLiteral("Repaired 1 problem(s) in Vendors")))
        << repaired.out.toStdString();
    EXPECT_EQ(vendorIndexes(), 1);

    const ToolRun again = qvozi({QStringLiteral("check"), dir.path()});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_TRUE(again.out.contains(QStringLiteral("All is well")));
    // A second repair on a healthy inventory finds nothing to do.
    EXPECT_EQ(
        qvozi({QStringLiteral("repair"), dir.path()}).out.contains(QStringLiteral("Nothing needed repair")), true);
}

TEST_F(QvoziRepair, RepairIsRefusedWhileAnotherCopyUsesTheInventory)
{
    QDir().mkpath(sessionFolder(dir.path()));
    QProcess other;
    // flock holds an exclusive lock on a file in the session folder for as long as cat runs. cat
    // waits on its standard input, so the lock stays held until the write channel is closed below.
    other.start(QStringLiteral("flock"),
        {QStringLiteral("-x"), QDir(sessionFolder(dir.path())).filePath(QStringLiteral("otherhost-77.lock")),
            QStringLiteral("cat")});
    ASSERT_TRUE(other.waitForStarted());
    // Polls for up to 1000 × 10 ms = 10 s, until countSessions sees the lock.
    for (int wait = 0; wait < 1000 && countSessions(sessionFolder(dir.path())) < 1; ++wait)
        QThread::msleep(10); // until the other copy holds its lock
    ASSERT_EQ(countSessions(sessionFolder(dir.path())), 1);

    const ToolRun refused = qvozi({QStringLiteral("repair"), dir.path()});
    // The refusal exits with 3 and leaves the index missing.
    EXPECT_EQ(refused.exitCode, 3);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("in use by 1 running copy"))) << refused.err.toStdString();
    EXPECT_EQ(vendorIndexes(), 0);
    // Checking changes nothing, so it goes on beside the other copy.
    EXPECT_EQ(qvozi({QStringLiteral("check"), dir.path()}).exitCode, 4);

    // Closing stdin ends cat, which ends flock and releases the lock, so the following repair may
    // proceed.
    other.closeWriteChannel();
    ASSERT_TRUE(other.waitForFinished());
    EXPECT_EQ(qvozi({QStringLiteral("repair"), dir.path()}).exitCode, 0);
    EXPECT_EQ(vendorIndexes(), 1);
}

TEST_F(QvoziRepair, ALargeTableIsRebuiltWithEveryRowShowingItsProgress)
{
    // Fills Computers with 45000 rows, then drops the Description column so that the table no
    // longer has its expected layout and repair must rebuild it row by row.
    exec(dir.path(),
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 45000) "
        "INSERT INTO Computers (ID, Name, Location) SELECT i, 'machine-' || i, 'room ' || (i % 40) FROM n; "
        "ALTER TABLE Computers DROP COLUMN Description");
    const ToolRun repaired = qvozi({QStringLiteral("repair"), dir.path()});
    EXPECT_EQ(repaired.exitCode, 0) << repaired.err.toStdString();
    // Progress is written to stderr. The test checks for the line at 20000 rows and the final line
    // at 45000.
    EXPECT_TRUE(repaired.err.contains(QStringLiteral("Computers: 20000 of 45000 rows"))) << repaired.err.toStdString();
    EXPECT_TRUE(repaired.err.contains(QStringLiteral("Computers: 45000 of 45000 rows"))) << repaired.err.toStdString();
    EXPECT_EQ(number(dir.path(), "SELECT count(*) FROM Computers"), 45000);
    EXPECT_EQ(number(dir.path(),
                  "SELECT count(*) FROM Computers WHERE Name = 'machine-' || ID AND Location = "
                  "'room ' || (ID % 40)"),
        45000);
    // After the rebuild, Description is back as the third column (cid counts from 0), and the data
    // checks above show that no row values were lost.
    EXPECT_EQ(number(dir.path(), "SELECT cid FROM pragma_table_info('Computers') WHERE name = 'Description'"), 2);
    EXPECT_EQ(qvozi({QStringLiteral("check"), dir.path()}).exitCode, 0);
}

TEST(QvoziRepairArguments, BadArgumentsAndMissingInventories)
{
    TempDir empty;
    // For each command: no directory gives 2, an extra argument gives 2, an empty directory gives
    // 1 with a message, and --help gives 0.
    for (const QString& command : {QStringLiteral("check"), QStringLiteral("repair")}) {
        EXPECT_EQ(qvozi({command}).exitCode, 2);
        EXPECT_EQ(qvozi({command, empty.path(), QStringLiteral("extra")}).exitCode, 2);
        const ToolRun missing = qvozi({command, empty.path()});
        EXPECT_EQ(missing.exitCode, 1);
        EXPECT_TRUE(missing.err.contains(QStringLiteral("there is no inventory database")))
            << missing.err.toStdString();
        EXPECT_EQ(qvozi({command, QStringLiteral("--help")}).exitCode, 0);
    }
}

} // namespace
