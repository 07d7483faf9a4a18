/*
 * Times one machine's detail report and the Reportry window against plain reads through the SQLite
 * C API. The report is timed twice: once loaded and written as a PDF, and once only loaded, each
 * as a mean of 20 rounds after one warm-up write. Both report figures share one anchor, the four
 * SELECTs for the machine, its vendor, its parts and its installations. The window is timed once,
 * from its construction to its first paint, against one pass of the machine-list SELECT.
 */
#include "ReportBench.h"

#include "data/Database.h"
#include "reports/ReportRenderer.h"
#include "ui/reportry/TfrmReportry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

namespace {

// The timer gives nanoseconds, so 2,500,000 ns becomes 2.5 ms.
double msSince(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// The same rows read with SQLite itself: the machine, its vendor, parts and installations.
double plainReads(const QString& dataDir, int key, int rounds)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(databaseFilePath(dataDir)).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const char* const statements[] = {
        "SELECT * FROM Computers WHERE ID = ?",
        "SELECT Organisation FROM Vendors WHERE ID = (SELECT VendorID FROM Computers WHERE ID = ?)",
        "SELECT Description, Make, Model FROM Components WHERE ComputerID = ? ORDER BY ID",
        "SELECT p.Publisher, p.ProductName, p.Version FROM InstalledSoftware i LEFT JOIN SoftwareProducts p "
        "ON p.ProductID = i.ProductID WHERE i.ComputerID = ? ORDER BY i.ID",
    };
    QElapsedTimer timer;
    timer.start();
    for (int r = 0; r < rounds; ++r)
        for (const char* sql : statements) {
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
            sqlite3_bind_int(stmt, 1, key);
            while (sqlite3_step(stmt) == SQLITE_ROW)
                for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                    sqlite3_column_text(stmt, c);
            sqlite3_finalize(stmt);
        }
    const double ms = msSince(timer) / rounds;
    sqlite3_close(db);
    return ms;
}

} // namespace

void benchReports(const QString& dataDir)
{
    const Connection& connection = Connection::shared(dataDir);
    // The machine with the most parts: the longest report of the inventory.
    const QVariantList keys = connection.column(QStringLiteral(
        "SELECT ComputerID FROM Components WHERE ComputerID >= 0 GROUP BY ComputerID ORDER BY COUNT(*) DESC LIMIT 1"));
    // The list is empty when no component has a ComputerID of 0 or more; the key then falls back
    // to 1.
    const int key = keys.isEmpty() ? 1 : keys.first().toInt();
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("machine.pdf"));
    const int rounds = 20;
    int pages = 0;
    // This warm-up result is discarded, so the first-call costs stay out of the mean.
    writeReportsPdf({loadDetailReport(connection, ReportKind::Machine, key)}, file); // fonts loaded once
    QElapsedTimer timer;
    timer.start();
    for (int r = 0; r < rounds; ++r)
        pages = writeReportsPdf({loadDetailReport(connection, ReportKind::Machine, key)}, file);
    const double ours = msSince(timer) / rounds;
    timer.restart();
    for (int r = 0; r < rounds; ++r)
        loadDetailReport(connection, ReportKind::Machine, key);
    // Subtracting this figure from the PDF figure leaves the time spent writing the file.
    const double reading = msSince(timer) / rounds;
    const double anchor = plainReads(dataDir, key, rounds);
    std::printf("figure report_machine_pdf %.4f ms\nratio %.2f plain_select_of_machine_vendor_parts_installations\n", ours,
        ours / anchor);
    std::printf("figure report_machine_read %.4f ms\nratio %.2f plain_select_of_machine_vendor_parts_installations\n",
        reading, reading / anchor);
    std::printf("figure report_machine_pdf_size %.1f KiB\n", QFile(file).size() / 1024.0);
    std::printf("figure report_machine_pdf_pages %d pages\n", pages);

    // Reportry opening on every machine of the inventory, and narrowing the list by text.
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(databaseFilePath(dataDir)).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // Each call times one unwarmed pass: prepare, step every row reading every column, then
    // finalize.
    const auto plainList = [db](const char* sql) {
        QElapsedTimer clock;
        clock.start();
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                sqlite3_column_text(stmt, c);
        sqlite3_finalize(stmt);
        return msSince(clock);
    };
    const double listAnchor = plainList(
        "SELECT c.ID, c.Name, c.Description, c.Location, c.\"Desk/User\", v.Organisation FROM Computers c "
        "LEFT JOIN Vendors v ON v.ID = c.VendorID ORDER BY c.Name COLLATE NOCASE, c.ID");
    timer.restart();
    // The timer was restarted before construction, so the figure covers FormCreate, show and one
    // event pass, which includes the first paint.
    TfrmReportry window;
    window.FormCreate();
    window.show();
    QCoreApplication::processEvents();
    const double open = msSince(timer);
    std::printf("figure open_Reportry_machines %.4f ms\nratio %.2f plain_select_of_the_machine_list\n", open,
        open / listAnchor);
    std::printf("figure open_Reportry_machines_listed %d machines\n", window.records()->rowCount());
    // The lambda holds a copy of this handle, so it must not run after this close.
    sqlite3_close(db);
}
