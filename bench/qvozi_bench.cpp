// qvozi-bench: whole-program timings on a large inventory.
//   qvozi-bench [--data DIR]
// Without --data it makes a 100,000-machine sample inventory in a temporary folder.
// Each figure is printed as "figure <name> <value> <unit>", followed where it has one by
// "ratio <value/anchor> <anchor name>", the anchor being the same rows read with a plain
// SELECT through the SQLite C API in the same run.

#include "DemoData.h"
#include "app/Notice.h"
#include "core/Settings.h"
#include "data/Database.h"
#include "data/TmodMain.h"
#include "ui/main/TfrmMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

namespace {

double msSince(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

void figure(const char* name, double value, const char* unit, double anchor = 0, const char* anchorName = nullptr)
{
    std::printf("figure %s %.4f %s\n", name, value, unit);
    if (anchorName && anchor > 0)
        std::printf("ratio %.2f %s\n", value / anchor, anchorName);
    std::fflush(stdout);
}

// Plain SQLite, the yardstick for the program's own reads.
class Plain {
public:
    explicit Plain(const QString& dir)
    {
        if (sqlite3_open_v2(QFile::encodeName(databaseFilePath(dir)).constData(), &m_db, SQLITE_OPEN_READWRITE,
                nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open the database");
        sqlite3_busy_timeout(m_db, 5000);
    }
    ~Plain()
    {
        for (auto& [sql, stmt] : m_statements)
            sqlite3_finalize(stmt);
        sqlite3_close(m_db);
    }
    // Steps through every row of a statement, reading each column; returns the row count.
    long long run(const char* sql, long long parameter = LLONG_MIN)
    {
        sqlite3_stmt*& stmt = m_statements[sql];
        if (!stmt && sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        sqlite3_reset(stmt);
        if (parameter != LLONG_MIN)
            sqlite3_bind_int64(stmt, 1, parameter);
        long long rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                sqlite3_column_text(stmt, c);
            ++rows;
        }
        return rows;
    }
    void exec(const char* sql) { sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }

private:
    sqlite3* m_db = nullptr;
    std::map<std::string, sqlite3_stmt*> m_statements;
};

// The lists the module reads when it opens: their keys in list order, and the spare parts
// and servicing lists whole.
double plainOpenLists(Plain& plain)
{
    QElapsedTimer t;
    t.start();
    plain.run("SELECT ID FROM Computers ORDER BY Name COLLATE NOCASE, ID");
    plain.run("SELECT ProductID FROM SoftwareProducts ORDER BY ProductName COLLATE NOCASE, ProductID");
    plain.run("SELECT ID FROM Vendors ORDER BY Organisation COLLATE NOCASE, ID");
    plain.run("SELECT ID FROM Service WHERE NOT coalesce(Done, 0) ORDER BY ItemID, ID");
    plain.run("SELECT ID, Name, Status FROM Computers NOT INDEXED WHERE Status = 'Needs Checking' "
              "ORDER BY Name COLLATE NOCASE");
    plain.run("SELECT Name, \"Next Service\" FROM Computers NOT INDEXED WHERE \"Next Service\" < date('now') AND "
              "\"Next Service\" IS NOT NULL ORDER BY Name COLLATE NOCASE");
    plain.run("SELECT * FROM Components WHERE ComputerID < 0");
    return msSince(t);
}

} // namespace

int runBenchmark(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settingsDir;
    qputenv("XDG_CONFIG_HOME", settingsDir.path().toLocal8Bit());
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    QString dataDir;
    QTemporaryDir sampleDir;
    const qsizetype dataArg = args.indexOf(QStringLiteral("--data"));
    if (args.contains(QStringLiteral("--help"))) {
        std::printf("Usage: qvozi-bench [--data DIR]\n");
        return 0;
    }
    if (dataArg > 0 && dataArg + 1 < args.size()) {
        dataDir = args[dataArg + 1];
    } else {
        dataDir = sampleDir.path();
        std::fprintf(stderr, "Making a sample inventory of 100000 machines in %s ...\n", qPrintable(dataDir));
        createInventory(dataDir);
        DemoOptions options;
        options.machines = 100000;
        fillDemoInventory(dataDir, options);
    }
    {
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, kSettingsOrganisation, kSettingsApplication);
        settings.setValue(QStringLiteral("Network Directory"), dataDir);
    }
    Plain plain(dataDir);
    plainOpenLists(plain); // warm the file cache for both sides alike
    const double openAnchor = plainOpenLists(plain);

    // (a) Creating the data module and showing the main window.
    QElapsedTimer timer;
    timer.start();
    TmodMain module;
    module.modMainCreate();
    TfrmMain window(&module);
    window.closeDraw = [] { return 1; };
    window.resize(1000, 700);
    window.show();
    QApplication::processEvents();
    figure("startup_module_and_main_window", msSince(timer), "ms", openAnchor, "plain_select_of_the_opened_lists");

    // (b) One periodic refresh: nothing changed, then one row changed by another connection.
    qint64 fakeNow = 0;
    module.clock = [&fakeNow] { return fakeNow; };
    const qint64 step = 3 * qint64(module.RefreshTimer->interval()) + 1;
    fakeNow = module.lastRefresh() + step;
    module.RefreshTimerTimer(); // settle after start-up
    const int idleRounds = 20000;
    timer.restart();
    for (int i = 0; i < idleRounds; ++i) {
        fakeNow += step;
        module.RefreshTimerTimer();
    }
    const double idle = msSince(timer) / idleRounds;
    QElapsedTimer anchorTimer;
    anchorTimer.start();
    for (int i = 0; i < idleRounds; ++i)
        plain.run("PRAGMA data_version");
    const double versionAnchor = msSince(anchorTimer) / idleRounds;
    figure("refresh_unchanged", idle * 1000.0, "us", versionAnchor * 1000.0, "plain_pragma_data_version");

    const int changedRounds = 10;
    double changed = 0;
    for (int i = 0; i < changedRounds; ++i) {
        plain.exec(QStringLiteral("UPDATE Vendors SET Phone = '%1' WHERE ID = 1").arg(i).toUtf8().constData());
        fakeNow += step;
        timer.restart();
        module.RefreshTimerTimer();
        changed += msSince(timer);
    }
    figure("refresh_one_row_changed", changed / changedRounds, "ms", openAnchor, "plain_select_of_the_opened_lists");

    // (c) Moving through 1,000 machines; each move re-reads its components and installations.
    module.tblComputers->first();
    QApplication::processEvents();
    const int moves = 1000;
    timer.restart();
    for (int i = 0; i < moves; ++i)
        module.tblComputers->next();
    const double perMove = msSince(timer) / moves;
    // The same, with the window repainted after every move.
    timer.restart();
    for (int i = 0; i < moves; ++i) {
        module.tblComputers->next();
        QApplication::processEvents();
    }
    const double perMovePainted = msSince(timer) / moves;
    const long long firstKey = 1;
    anchorTimer.restart();
    for (int i = 0; i < moves; ++i) {
        const long long key = firstKey + i;
        plain.run("SELECT * FROM Computers WHERE ID = ?", key);
        plain.run("SELECT * FROM Components WHERE ComputerID = ? ORDER BY ID", key);
        plain.run("SELECT i.*, p.ProductName, p.Version, p.Publisher, p.Platform FROM InstalledSoftware i "
                  "LEFT JOIN SoftwareProducts p ON p.ProductID = i.ProductID WHERE i.ComputerID = ? ORDER BY i.ID",
            key);
    }
    const double moveAnchor = msSince(anchorTimer) / moves;
    figure("move_to_next_machine", perMove, "ms", moveAnchor, "plain_select_of_machine_components_installations");
    figure("move_to_next_machine_repainted", perMovePainted, "ms", moveAnchor,
        "plain_select_of_machine_components_installations");
    return 0;
}

int main(int argc, char* argv[])
{
    try {
        return runBenchmark(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qvozi-bench: %s\n", e.what());
        return 1;
    }
}
