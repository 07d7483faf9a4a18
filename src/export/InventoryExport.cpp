/*
 * Writes the inventory into one spreadsheet workbook. makeTables lists the exported tables. run()
 * opens each table on a connection of its own and sums their record counts for progress, then has
 * a TVarnelExport write each table to its own sheet in list order. A table that fails to open is
 * recorded in m_problems instead of stopping the run. Cancellation is checked between steps and is
 * also handed to the exporter. The run raises ExportCancelled, or an AppError when the workbook
 * does not become visible.
 */
#include "export/InventoryExport.h"

#include "data/Database.h"
#include "data/SqlDialect.h"
#include "data/TmodMain.h"
#include "export/ExportCancelled.h"
#include "export/ExportedTable.h"
#include "export/TVarnelExport.h"

#include <QAtomicInteger>

// The order here is the sheet order: the first table renames the one kept sheet, and each later
// table adds a sheet.
std::vector<std::unique_ptr<ExportedTable>> InventoryExport::makeTables()
{
    const auto table = [](const char* name, const char* sheet, const char* file, const char* key,
                           const QStringList& fields, const char* fieldType) {
        return std::make_unique<ExportedTable>(QLatin1String(name), QLatin1String(sheet), QLatin1String(file),
            QLatin1String(key), fields, QLatin1String(fieldType));
    };
    std::vector<std::unique_ptr<ExportedTable>> tables;
    tables.push_back(table("tblComputers", "Computers", "Computers.DB", "ID",
        {"ID", "Name", "Description", "Serial Number", "Location", "Desk/User", "VendorID", "Make", "Model",
            "Purchase Date", "Warranty Details", "Next Service", "Notes", "Status"},
        "Computers"));
    tables.push_back(table("tblInstallations", "Installed Software", "InstalledSoftware.DB", "ID",
        {"ID", "ComputerID", "ProductID", "Notes"}, "Installations"));
    tables.push_back(table("tblParts", "Hardware Components", "Components.DB", "ID",
        {"ID", "ComputerID", "Description", "Serial Number", "VendorID", "Make", "Model", "Purchase Date",
            "Warranty Details", "Notes"},
        "Parts"));
    tables.push_back(table("tblVendors", "Vendors", "Vendors.DB", "ID",
        {"ID", "Organisation", "Postal Address", "Physical Address", "Contact", "Phone", "Fax", "E-mail", "Notes"},
        "Vendors"));
    // ProductID is both this table's key and the key of the compliance query joined beside it.
    tables.push_back(table("tblSoftware", "Software Products", "SoftwareProducts.DB", "ProductID",
        {"ProductID", "Publisher", "ProductName", "Version", "Platform", "Notes"}, "Products"));
    // Beside each product, its licence figures as the Software page shows them.
    tables.back()->joinColumns(TmodMain::complianceQuery(), QStringLiteral("ProductID"),
        {{QStringLiteral("Licences Owned"), QStringLiteral("LicencesOwned")},
            {QStringLiteral("Installations"), QStringLiteral("Installations")},
            {QStringLiteral("Licences Spare"), QStringLiteral("LicencesSpare")}});
    tables.push_back(table("tblMedia", "Software Media", "SoftwareMedia.DB", "MediaID",
        {"MediaID", "ProductID", "VendorID", "Media", "SerialNo", "Licenses", "Notes"}, "Media"));
    tables.push_back(table("tblService", "Service Logs", "Service.DB", "ID",
        {"ID", "ComputerID", "ItemID", "SoftwareID", "Service Date", "Repair Date", "VendorID", "Technician",
            "Details", "Done"},
        "Servicing"));
    return tables;
}

InventoryExport::InventoryExport(const QString& dataDirectory, const QString& fileName)
    : m_directory(dataDirectory), m_fileName(fileName)
{
}

InventoryExport::~InventoryExport() = default;

void InventoryExport::run(const Listener& listener)
{
    // A counter shared by all runs gives each connection a distinct name, so concurrent runs never
    // reuse a connection name.
    static QAtomicInteger<quint64> runs;
    // Reset on every run so the problems and the cut-cell count describe only this run.
    m_problems.clear();
    m_cutCells = 0;
    const auto log = [&](const QString& line) {
        if (listener.log)
            listener.log(line);
    };
    const auto checkCancel = [this] {
        if (m_cancelled)
            throw ExportCancelled();
    };

    // A connection of this thread's own, closed before the run returns.
    Connection db(m_directory, QStringLiteral("qvozi-export-%1").arg(runs.fetchAndAddRelaxed(1)));
    // Every row is read once: the memory stays small however large the inventory.
    for (const QString& statement : sqlDialect().singlePassReading())
        db.exec(statement);
    auto tables = makeTables();
    // A table that failed to open counts 0 records toward the total.
    qint64 total = 0;
    for (auto& table : tables) {
        // The failure is noted and the remaining tables still open and export.
        try {
            table->open(db);
        } catch (const AppError& e) {
            m_problems << e.message();
        }
        total += table->recordCount();
    }

    TVarnelExport exporter;
    exporter.setFileName(m_fileName);
    exporter.showWorkbook = showWorkbook;
    exporter.cancelled = &m_cancelled;
    // The exporter reports records written within the current table, and done adds the finished
    // tables. Example: 120 computers done and 30 installations written report 150 of the total.
    qint64 done = 0; // records of the tables already written
    qint64 written = 0; // records of the table being written
    exporter.progress = [&](qint64 records) {
        written = records;
        if (listener.progress)
            listener.progress(done + records, total);
    };
    if (listener.progress)
        listener.progress(0, total);

    checkCancel();
    log(QStringLiteral("Creating Excel Workbook"));
    exporter.OpenWorkbook();
    exporter.KeepOneSheet();
    bool firstSheet = true;
    for (auto& table : tables) {
        checkCancel();
        log(QStringLiteral("Adding %1 to worksheet").arg(table->sheetName()));
        if (firstSheet)
            exporter.NameSheet(table->sheetName());
        else
            exporter.AddSheet(table->sheetName());
        firstSheet = false;
        // Reset so that a table reporting no progress adds nothing to done.
        written = 0;
        exporter.ExportTable(*table);
        done += written;
        // Closing each table after its sheet releases its queries before the next table is read.
        table->close();
    }
    checkCancel();
    exporter.setVisible(true);
    // Read before the visibility check, so the count is kept even when the run raises below.
    m_cutCells = exporter.cutCells();
    // A workbook that did not become visible counts as not written, and the exporter's problem
    // text gives the reason.
    if (!exporter.Visible())
        throw AppError(QStringLiteral("The inventory could not be exported, and no workbook was written: %1")
                           .arg(exporter.problem()));
}
