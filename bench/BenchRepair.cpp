#include "BenchRepair.h"

#include "core/AppError.h"
#include "data/Database.h"
#include "data/DatabaseRepair.h"

#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <sqlite3.h>

namespace {

double plainIntegrityCheck(const QString& dataDir)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(databaseFilePath(dataDir)).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW) { }
    sqlite3_finalize(stmt);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    sqlite3_close(db);
    return ms;
}

} // namespace

void benchCheck(const QString& dataDir)
{
    plainIntegrityCheck(dataDir); // the file in the cache for both alike
    const double anchor = plainIntegrityCheck(dataDir);
    QByteArray storage;
    const auto arguments = checkArguments(true, dataDir, storage);
    QElapsedTimer timer;
    timer.start();
    try {
        CheckTables(arguments);
    } catch (const AppError& e) {
        std::fprintf(stderr, "qvozi-bench: the check reported: %s\n", e.what());
    }
    // The timer is read after the catch, so a check that fails is still timed up to its throw.
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    std::printf("figure check %.4f ms\nratio %.2f plain_pragma_integrity_check\n", ms, ms / anchor);
}
