// qvozi-bench: whole-program timings on a large inventory.
//   qvozi-bench [--data DIR]
// Without --data it makes a 100,000-machine sample inventory in a temporary folder.
// Each figure is printed as "figure <name> <value> <unit>", followed where it has one by
// "ratio <value/anchor> <anchor name>", the anchor being the same rows read with a plain
// SELECT through the SQLite C API in the same run.

#include "ReportBench.h"
#include "BenchRepair.h"
#include "DemoData.h"
#include "ExportBench.h"
#include "app/Notice.h"
#include "app/Seams.h"
#include "core/Settings.h"
#include "data/Database.h"
#include "data/Query.h"
#include "data/Table.h"
#include "data/TmodMain.h"
#include "find/SearchFields.h"
#include "find/TfrmSearch.h"
#include "records/StoreCalls.h"
#include "ui/machines/QN_dlg_MoveComponent.h"
#include "records/InventoryObjects.h"
#include "ui/main/TfrmMain.h"
#include "ui/servicing/QN_dlg_EditService.h"
#include "ui/servicing/QN_dlg_NewService.h"
#include "ui/servicing/QN_dlg_ServicingComplete.h"
#include "records/InventoryObjects.h"
#include "ui/machines/QN_Dlg_EditComputer.h"
#include "ui/machines/QN_Dlg_NewComputer.h"
#include "ui/machines/QN_dlg_EditPart.h"
#include "ui/machines/QN_dlg_NewPart.h"
#include "ui/main/TfrmMain.h"
#include "widgets/LookupEdit.h"
#include "ui/servicenook/TfrmServiceHistory.h"
#include "ui/software/QN_Dlg_EditInstallation.h"
#include "ui/software/QN_Dlg_EditMedia.h"
#include "ui/software/QN_Dlg_EditProduct.h"
#include "ui/software/QN_Dlg_NewMedia.h"
#include "ui/software/QN_Dlg_NewProduct.h"
#include "ui/software/QN_dlg_SelectID.h"
#include "ui/machines/QN_dlg_SelectComponentTemplate.h"
#include "ui/machines/QN_dlg_SelectComputerTemplate.h"
#include "ui/machines/TemplateCommands.h"
#include "ui/templater/TfrmTemplater.h"
#include "widgets/LookupEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <utility>
#include <vector>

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
    // The first column of the first row, as an integer; 0 when there is none.
    long long integer(const char* sql)
    {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        const long long value = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : 0;
        sqlite3_finalize(stmt);
        return value;
    }
    void exec(const QByteArray& sql) { exec(sql.constData()); }
    // The first column of the first row of a query, as an integer.
    long long number(const char* sql)
    {
        sqlite3_stmt* stmt = nullptr;
        long long result = 0;
        if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            result = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
        return result;
    }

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
    plain.run(TmodMain::complianceQuery().toUtf8().constData()); // the licence figures
    return msSince(t);
}

// Moving a component: opening the move dialog (every machine but the source, by name), and
// what a move with both service logs writes once the user has confirmed them.
void benchComponentMoves(Plain& plain, Connection& db)
{
    const int part = db.column(QStringLiteral("SELECT min(\"ID\") FROM \"Components\" WHERE \"ComputerID\" >= 0"))
                         .value(0).toInt();
    const int source = db.column(QStringLiteral("SELECT \"ComputerID\" FROM \"Components\" WHERE \"ID\" = ?"), {part})
                           .value(0).toInt();
    const int target = db.column(QStringLiteral("SELECT max(\"ID\") FROM \"Computers\"")).value(0).toInt();
    const int vendor = db.column(QStringLiteral("SELECT min(\"ID\") FROM \"Vendors\"")).value(0).toInt();

    const int opens = 10;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < opens; ++i) {
        TfrmMoveComponent dialog;
        dialog.listDestinations(part, source);
    }
    const double open = msSince(timer) / opens;
    timer.restart();
    for (int i = 0; i < opens; ++i)
        plain.run("SELECT ID, Name FROM Computers WHERE ID <> ? ORDER BY Name COLLATE NOCASE, ID", source);
    figure("open_TfrmMoveComponent", open, "ms", msSince(timer) / opens, "plain_select_of_the_destinations");

    const int moves = 50;
    int from = source;
    int to = target;
    timer.restart();
    for (int i = 0; i < moves; ++i) {
        for (const auto& [machine, words] : {std::pair{from, "Removed component."}, std::pair{to, "Installed component."}}) {
            TServiceLog log;
            log.ComputerID = machine;
            log.ItemID = part;
            log.SoftwareID = -1;
            log.VendorID = vendor;
            log.ServiceDate = daysFromDate(QDate::currentDate());
            log.RepairDate = kNoDate;
            log.Details.SetText(QLatin1String(words));
            store::NewServiceLog()(&log);
        }
        store::InstallPart()(to, part);
        std::swap(from, to);
    }
    const double move = msSince(timer) / moves;
    timer.restart();
    for (int i = 0; i < moves; ++i) {
        for (int log = 0; log < 2; ++log) {
            plain.exec("BEGIN IMMEDIATE");
            plain.exec(QStringLiteral("INSERT INTO Service (ComputerID, ItemID, SoftwareID, VendorID, \"Service Date\", "
                                      "Details, Done) VALUES (%1, %2, -1, %3, date('now'), '%4', 0)")
                           .arg(log ? to : from)
                           .arg(part)
                           .arg(vendor)
                           .arg(log ? QStringLiteral("Installed component.") : QStringLiteral("Removed component."))
                           .toUtf8()
                           .constData());
            plain.exec("COMMIT");
        }
        plain.exec("BEGIN IMMEDIATE");
        plain.exec(QStringLiteral("UPDATE Components SET ComputerID = %1 WHERE ID = %2").arg(to).arg(part).toUtf8().constData());
        plain.exec("COMMIT");
        std::swap(from, to);
    }
    figure("move_component_with_both_logs", move, "ms", msSince(timer) / moves, "plain_inserts_and_update");
}

// The licence figures of every product: the data module's grouped query, read afresh as the
// periodic refresh does, against the same statement run raw.
void benchCompliance(Plain& plain, TmodMain& module)
{
    const int rounds = 10;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i) {
        module.qryCompliance->close();
        module.qryCompliance->open();
        const int rows = module.qryCompliance->rowCount();
        for (int row = 0; row < rows; ++row)
            module.qryCompliance->valueAt(row, QStringLiteral("LicencesSpare"));
    }
    const double ours = msSince(timer) / rounds;
    const QByteArray sql = TmodMain::complianceQuery().toUtf8();
    timer.restart();
    for (int i = 0; i < rounds; ++i)
        plain.run(sql.constData());
    figure("compliance", ours, "ms", msSince(timer) / rounds, "plain_grouped_query");
}

// ---- Service-log dialogs ---------------------------------------------------------------------
// Opening each of the three dialogs as its entry function does before showing it (service
// suggestions on, the log loaded), and completing one log (load and post), each against
// the plain statements of the same reads and writes. Completing writes: the logs it
// completes are put back as they were afterwards.
void benchServiceDialogs(Plain& plain)
{
    QSettings(QSettings::IniFormat, QSettings::UserScope, kSettingsOrganisation, kSettingsApplication)
        .setValue(QStringLiteral("Service Lookups"), 1);
    seams::ScopedRecorder quiet; // a notice would wait for an answer: none is expected
    // Open logs of a component fitted in a machine: every name box is looked up.
    std::vector<long long> keys;
    std::vector<std::pair<int, int>> items; // machine and component of each log
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(
            QFile::encodeName(databaseFilePath(InventoryDirectory())).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db,
            "SELECT ID, ComputerID, ItemID FROM Service WHERE NOT Done AND \"Repair Date\" IS NULL AND "
            "ComputerID >= 0 AND ItemID >= 0 ORDER BY ID LIMIT 50",
            -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            keys.push_back(sqlite3_column_int64(stmt, 0));
            items.emplace_back(sqlite3_column_int(stmt, 1), sqlite3_column_int(stmt, 2));
        }
        sqlite3_finalize(stmt);
        sqlite3_close(db);
    }
    if (keys.empty()) {
        std::fprintf(stderr, "qvozi-bench: no open service logs of a fitted component; service dialogs skipped\n");
        return;
    }
    const int rounds = int(keys.size());
    auto namesAnchor = [&plain](const std::pair<int, int>& item) {
        plain.run("SELECT ID, Organisation FROM Vendors ORDER BY Organisation COLLATE NOCASE, ID");
        plain.run("SELECT Name FROM Computers WHERE ID = ?", item.first);
        plain.run("SELECT Description FROM Components WHERE ID = ?", item.second);
    };
    auto time = [rounds](bool warm, const std::function<void(int)>& work) {
        if (warm)
            work(0);
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < rounds; ++i)
            work(i);
        return msSince(timer) / rounds;
    };

    const double newDialog = time(true, [&](int i) {
        TServiceLog log; // as a caller prepares it
        log.ComputerID = items[std::size_t(i)].first;
        log.ItemID = items[std::size_t(i)].second;
        log.SoftwareID = -1;
        TfrmNewService dialog(&log);
        dialog.loadServiceLog();
        dialog.detachServiceLog();
    });
    const double newAnchor = time(true, [&](int i) { namesAnchor(items[std::size_t(i)]); });
    figure("open_TfrmNewService", newDialog, "ms", newAnchor, "plain_select_of_vendors_and_names");

    const double editDialog = time(true, [&](int i) {
        TfrmEditService dialog;
        dialog.loadService(int(keys[std::size_t(i)]));
        dialog.btnCancelClick();
    });
    const double editAnchor = time(true, [&](int i) {
        plain.run("SELECT ID FROM Service ORDER BY ID");
        plain.run("SELECT * FROM Service WHERE ID = ?", keys[std::size_t(i)]);
        namesAnchor(items[std::size_t(i)]);
    });
    figure("open_TfrmEditService", editDialog, "ms", editAnchor, "plain_select_of_log_keys_row_vendors_and_names");

    const double completeDialog = time(true, [&](int i) {
        TfrmServiceComplete dialog;
        dialog.loadService(int(keys[std::size_t(i)]));
        dialog.btnCancelClick();
    });
    const double rowAnchor =
        time(true, [&](int i) { plain.run("SELECT * FROM Service WHERE ID = ?", keys[std::size_t(i)]); });
    figure("open_TfrmServiceComplete", completeDialog, "ms", rowAnchor, "plain_select_of_the_log");

    auto reopen = [&] {
        for (long long key : keys)
            plain.run("UPDATE Service SET Done = 0, \"Repair Date\" = NULL WHERE ID = ?", key);
    };
    // Not warmed: each log is completed once.
    const double completed = time(false, [&](int i) {
        TfrmServiceComplete dialog;
        dialog.loadService(int(keys[std::size_t(i)]));
        dialog.btnOKClick();
    });
    reopen();
    const double completeAnchor = time(false, [&](int i) {
        plain.run("SELECT * FROM Service WHERE ID = ?", keys[std::size_t(i)]);
        plain.exec("BEGIN IMMEDIATE");
        plain.run("UPDATE Service SET Done = 1, \"Repair Date\" = date('now') WHERE ID = ?1 AND Done = 0",
            keys[std::size_t(i)]);
        plain.exec("COMMIT");
    });
    reopen();
    figure("complete_service", completed, "ms", completeAnchor, "plain_select_and_update_of_the_log");
    if (!quiet->errors.isEmpty() || !quiet->notices.isEmpty())
        std::fprintf(stderr, "qvozi-bench: the service dialogs reported: %s\n",
            qPrintable((quiet->errors + quiet->notices).join(QStringLiteral("; "))));
}

// ---------------------------------------------------------------------------------------------
// The machine and part dialogs: opening each one as its entry function does before it is
// shown (constructed with the suggestion lists on, and loaded), and the first drop-down of
// each suggestion list, which reads its distinct values then.

// ---- The software dialogs ------------------------------------------------------------------
//
// Opening each software dialog as its entry function does before showing it (lookups on,
// the record loaded), shown and painted once, against the same rows read with plain SQL.
// The product selection is timed with 10,000 products: when the inventory has fewer, a copy
// of it is topped up to that many, and the inventory itself is left untouched.

constexpr int kSelectionProducts = 10000;

// Mean milliseconds of `rounds` runs of `work`, after one run that warms the caches.
double meanMs(int rounds, const std::function<void()>& work)
{
    work();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i)
        work();
    return msSince(timer) / rounds;
}

void benchMachineDialogs(Plain& plain)
{
    {
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, kSettingsOrganisation, kSettingsApplication);
        settings.setValue(QStringLiteral("Computer Lookups"), 1);
        settings.setValue(QStringLiteral("Part Lookups"), 1);
    }
    const int rounds = 20;
    // A machine and a part from the middle of their tables.
    const long long machineKey =
        plain.integer("SELECT ID FROM Computers ORDER BY ID LIMIT 1 OFFSET (SELECT count(*) / 2 FROM Computers)");
    const long long partKey =
        plain.integer("SELECT ID FROM Components ORDER BY ID LIMIT 1 OFFSET (SELECT count(*) / 2 FROM Components)");

    // What the dialogs read: the vendor list, and the one row an edit dialog shows.
    const char* vendorList = "SELECT ID, Organisation FROM Vendors ORDER BY Organisation COLLATE NOCASE, ID";
    const double vendorsAnchor = meanMs(rounds, [&] { plain.run(vendorList); });
    const double machineAnchor = meanMs(rounds, [&] {
        plain.run(vendorList);
        plain.run("SELECT * FROM Computers WHERE ID = ?", machineKey);
    });
    const double partAnchor = meanMs(rounds, [&] {
        plain.run(vendorList);
        plain.run("SELECT * FROM Components WHERE ID = ?", partKey);
    });

    const double newComputer = meanMs(rounds, [] {
        TComputer computer;
        computer.VendorID = -1;
        computer.NextService = kNoDate;
        computer.PurchaseDate = daysFromDate(QDate::currentDate());
        TfrmNewComputer dialog(&computer);
    });
    figure("open_TfrmNewComputer", newComputer, "ms", vendorsAnchor, "plain_select_of_the_vendor_list");
    const double editComputer = meanMs(rounds, [&] {
        TfrmEditComputer dialog;
        dialog.loadComputer(int(machineKey));
        dialog.tblComputers->cancel();
    });
    figure("open_TfrmEditComputer", editComputer, "ms", machineAnchor, "plain_select_of_the_vendor_list_and_machine");
    const double newPart = meanMs(rounds, [] {
        TPart part;
        part.ComputerID = -1;
        part.VendorID = -1;
        part.PurchaseDate = daysFromDate(QDate::currentDate());
        TfrmNewPart dialog(&part);
    });
    figure("open_TfrmNewPart", newPart, "ms", vendorsAnchor, "plain_select_of_the_vendor_list");
    const double editPart = meanMs(rounds, [&] {
        TfrmEditPart dialog;
        dialog.loadPart(int(partKey));
        dialog.tblParts->cancel();
    });
    figure("open_TfrmEditPart", editPart, "ms", partAnchor, "plain_select_of_the_vendor_list_and_part");

    // The first drop-down of every suggestion list, against reading the same distinct values.
    TComputer computer;
    TPart part;
    TfrmNewComputer machineDialog(&computer);
    TfrmNewPart partDialog(&part);
    for (const auto& [dialog, kind] : {std::pair<QDialog*, const char*>{&machineDialog, "machine"},
             std::pair<QDialog*, const char*>{&partDialog, "part"}}) {
        for (LookupEdit* edit : dialog->findChildren<LookupEdit*>()) {
            const QByteArray sql = edit->suggestions()->sql().toUtf8();
            const double anchor = meanMs(3, [&] { plain.run(sql.constData()); });
            QElapsedTimer timer;
            timer.start();
            edit->showPopup();
            const double dropDown = msSince(timer);
            edit->hidePopup();
            const QByteArray name = QStringLiteral("first_dropdown_%1_%2_%3_entries")
                                        .arg(QLatin1String(kind), edit->objectName())
                                        .arg(edit->count())
                                        .toUtf8();
            figure(name.constData(), dropDown, "ms", anchor, "plain_select_distinct");
        }
    }
}
// ---------------------------------------------------------------------------------------------

// ---- Servicenook: the service history window ----

// The statements the service history runs, through the SQLite C API: the references of the
// listed logs, then the first rows with their names. Returns the number of logs listed.
long long plainServiceHistory(sqlite3* db, const ServiceLogFilter& filter)
{
    auto run = [db](const BoundStatement& statement, const std::function<void(sqlite3_stmt*)>& row) {
        sqlite3_stmt* stmt = nullptr;
        const QByteArray sql = statement.sql.toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        for (int i = 0; i < int(statement.values.size()); ++i) {
            const QVariant& value = statement.values[i];
            if (value.typeId() == QMetaType::QString) {
                const QByteArray text = value.toString().toUtf8();
                sqlite3_bind_text(stmt, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_int64(stmt, i + 1, value.toLongLong());
            }
        }
        while (sqlite3_step(stmt) == SQLITE_ROW)
            row(stmt);
        sqlite3_finalize(stmt);
    };
    QVariantList keys;
    run(servicehistory::keysStatement(filter), [&keys](sqlite3_stmt* stmt) { keys << sqlite3_column_int64(stmt, 0); });
    run(servicehistory::rowsStatement(keys.mid(0, ServiceHistoryModel::kBlockAfter)), [](sqlite3_stmt* stmt) {
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            sqlite3_column_text(stmt, c);
    });
    return keys.size();
}

// open_Servicenook: the window made, its logs listed and the first rows painted.
// filter_Servicenook: text typed into Find applied, the list read again and painted.
// Each against the same statements run through the SQLite C API.
void benchServicenook(const QString& dataDir)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(databaseFilePath(dataDir)).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK)
        throw std::runtime_error("cannot open the database");
    // The page cache and memory map that the program's connections use.
    sqlite3_exec(db, "PRAGMA cache_size=-32768; PRAGMA mmap_size=268435456", nullptr, nullptr, nullptr);
    const ServiceLogFilter all;
    const long long logs = plainServiceHistory(db, all); // warm the file cache for both sides alike
    std::fprintf(stderr, "Service history of %lld logs\n", logs);

    const int rounds = 5;
    double open = 0;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        TfrmServiceHistory window;
        window.FormCreate();
        window.show();
        QApplication::processEvents();
        open += msSince(timer);
        window.close();
    }
    QElapsedTimer anchorTimer;
    anchorTimer.start();
    for (int i = 0; i < rounds; ++i)
        plainServiceHistory(db, all);
    const double openAnchor = msSince(anchorTimer) / rounds;
    figure("open_Servicenook", open / rounds, "ms", openAnchor, "plain_select_of_the_service_history");

    // Texts that match in the details, a technician, a part and a product, and one that matches nothing.
    const char* const texts[] = {"fan", "patel", "ssd", "office", "no such text"};
    TfrmServiceHistory window;
    window.FormCreate();
    window.show();
    QApplication::processEvents();
    auto* find = window.findChild<QLineEdit*>(QStringLiteral("ebFind"));
    double filtered = 0;
    for (const char* text : texts) {
        find->setText(QLatin1String(text));
        QElapsedTimer timer;
        timer.start();
        window.applyFilter();
        QApplication::processEvents();
        filtered += msSince(timer);
    }
    anchorTimer.restart();
    for (const char* text : texts) {
        ServiceLogFilter filter;
        filter.text = QLatin1String(text);
        plainServiceHistory(db, filter);
    }
    const double filterAnchor = msSince(anchorTimer) / int(std::size(texts));
    figure("filter_Servicenook", filtered / int(std::size(texts)), "ms", filterAnchor,
        "plain_select_of_the_filtered_service_history");
    window.close();
    sqlite3_close(db);
}

// Mean milliseconds from making a dialog (loaded) to its first paint; closing it is not timed.
double openMs(int rounds, const std::function<std::unique_ptr<QDialog>()>& make)
{
    double total = 0;
    for (int i = 0; i <= rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<QDialog> dialog = make();
        dialog->show();
        QApplication::processEvents();
        if (i > 0) // the first run warms the caches
            total += msSince(timer);
        dialog->reject();
    }
    return total / rounds;
}

// A copy of the inventory with kSelectionProducts products, or the inventory itself when it has as many.
QString inventoryWithProducts(const QString& dataDir, const QTemporaryDir& copyDir)
{
    Plain source(dataDir);
    const long long products = source.number("SELECT count(*) FROM SoftwareProducts");
    if (products >= kSelectionProducts)
        return dataDir;
    const QString copy = databaseFilePath(copyDir.path());
    source.exec(QStringLiteral("VACUUM INTO '%1'").arg(QString(copy).replace(u'\'', QStringLiteral("''"))).toUtf8());
    Plain target(copyDir.path());
    target.exec("BEGIN");
    for (long long i = products; i < kSelectionProducts; ++i)
        target.exec(QStringLiteral("INSERT INTO SoftwareProducts (Publisher, ProductName, Version, Platform) "
                                   "VALUES ('Publisher %1', 'Product %2', '%3.0', 'Platform %4')")
                        .arg(i % 400)
                        .arg(i)
                        .arg(i % 13)
                        .arg(i % 7)
                        .toUtf8());
    target.exec("COMMIT");
    std::fprintf(stderr, "Timing the software dialogs on a copy with %d products in %s\n", kSelectionProducts,
        qPrintable(copyDir.path()));
    return copyDir.path();
}

void benchSoftwareDialogs(const QString& dataDir)
{
    QTemporaryDir copyDir;
    const QString dir = inventoryWithProducts(dataDir, copyDir);
    {
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, kSettingsOrganisation, kSettingsApplication);
        settings.setValue(QStringLiteral("Network Directory"), dir);
        settings.setValue(QStringLiteral("Product Lookups"), 1);
        settings.setValue(QStringLiteral("Media Lookups"), 1);
    }
    Plain plain(dir);
    const int product = int(plain.number("SELECT min(ProductID) FROM SoftwareProducts"));
    const int medium = int(plain.number("SELECT min(MediaID) FROM SoftwareMedia"));
    const int installation = int(plain.number("SELECT max(ID) FROM InstalledSoftware"));
    const int rounds = 20;

    // The selection: every product, by publisher.
    const double selectAnchor = meanMs(rounds, [&] {
        plain.run("SELECT ProductID, Publisher, ProductName, Version FROM SoftwareProducts ORDER BY Publisher "
                  "COLLATE NOCASE, ProductName COLLATE NOCASE, ProductID");
    });
    const double selectMs = openMs(rounds, [] {
        auto dialog = std::make_unique<TfrmItemIDSelection>();
        dialog->loadProducts();
        if (dialog->itemCount() < kSelectionProducts)
            std::fprintf(stderr, "the selection listed only %d products\n", dialog->itemCount());
        return dialog;
    });
    figure("open_TfrmItemIDSelection", selectMs, "ms", selectAnchor, "plain_select_of_the_products_by_publisher");

    // New product: it reads its two suggestion lists when they are first dropped down.
    const double suggestionsAnchor = meanMs(rounds, [&] {
        plain.run("SELECT DISTINCT Publisher FROM SoftwareProducts");
        plain.run("SELECT DISTINCT Platform FROM SoftwareProducts");
    });
    const double newProductMs = openMs(rounds, [] { return std::make_unique<TfrmNewProduct>(); });
    figure(
        "open_TfrmNewProduct", newProductMs, "ms", suggestionsAnchor, "plain_select_distinct_publisher_and_platform");
    const double listsMs = openMs(rounds, [] {
        auto dialog = std::make_unique<TfrmNewProduct>();
        for (const char* name : {"ebPublisher", "ebPlatforms"}) {
            auto* edit = dialog->findChild<LookupEdit*>(QLatin1String(name));
            edit->showPopup();
            edit->hidePopup();
        }
        return dialog;
    });
    figure("open_TfrmNewProduct_with_lists_dropped", listsMs, "ms", suggestionsAnchor,
        "plain_select_distinct_publisher_and_platform");

    // Edit product: the one row.
    const double productAnchor =
        meanMs(rounds, [&] { plain.run("SELECT * FROM SoftwareProducts WHERE ProductID = ?", product); });
    const double editProductMs = openMs(rounds, [product] {
        auto dialog = std::make_unique<TfrmEditProduct>();
        dialog->loadProduct(product);
        return dialog;
    });
    figure("open_TfrmEditProduct", editProductMs, "ms", productAnchor, "plain_select_of_the_product_row");

    // New medium: the vendor list (its suggestions are read when first dropped down).
    const char* const vendorList = "SELECT ID, Organisation FROM Vendors ORDER BY Organisation COLLATE NOCASE, ID";
    const double vendorsAnchor = meanMs(rounds, [&] { plain.run(vendorList); });
    const double newMediaMs = openMs(rounds, [] { return std::make_unique<TfrmNewMedia>(); });
    figure("open_TfrmNewMedia", newMediaMs, "ms", vendorsAnchor, "plain_select_of_the_vendor_list");

    // Edit medium: the vendor list and the one row.
    const double mediumAnchor = meanMs(rounds, [&] {
        plain.run(vendorList);
        plain.run("SELECT * FROM SoftwareMedia WHERE MediaID = ?", medium);
    });
    const double editMediaMs = openMs(rounds, [medium] {
        auto dialog = std::make_unique<TfrmEditMedia>();
        dialog->loadMedium(medium);
        return dialog;
    });
    figure("open_TfrmEditMedia", editMediaMs, "ms", mediumAnchor, "plain_select_of_the_vendor_list_and_the_medium_row");

    // Edit installation: the one row and its product.
    const double installationAnchor = meanMs(rounds, [&] {
        plain.run("SELECT i.*, p.ProductName, p.Version, p.Publisher, p.Platform FROM InstalledSoftware i "
                  "LEFT JOIN SoftwareProducts p ON p.ProductID = i.ProductID WHERE i.ID = ?",
            installation);
    });
    const double editInstallationMs = openMs(rounds, [installation] {
        auto dialog = std::make_unique<TfrmEditInstallation>();
        dialog->loadInstallation(installation);
        return dialog;
    });
    figure("open_TfrmEditInstallation", editInstallationMs, "ms", installationAnchor,
        "plain_select_of_the_installation_row_with_its_product");
}

} // namespace

// Find: each kind's search as the find window runs it (the statement, the keys of the
// matches, the first match shown in the main window), against the same search as plain
// SQL stepped through every row; then Find Next, against reading one row by its key.
void benchFind(Plain& plain, TmodMain& module, TfrmMain& window)
{
    auto* search = new TfrmSearch(&module, &window);
    window.setFindWindow(search);
    window.showFindWindow();
    const seams::ScopedRecorder quiet; // "No matching records" notices are recorded, not shown
    const auto sample = [](const char* sql) {
        // A text taken from the inventory itself, so that the search finds something.
        const QVariantList values = Connection::shared(InventoryDirectory()).column(QString::fromUtf8(sql));
        return values.isEmpty() ? QString() : values.front().toString();
    };
    const auto quote = [](QString text) { return text.replace(u'\'', QStringLiteral("''")); };
    struct Case {
        const char* name;
        int kind;
        const char* field;
        QString text;
        bool partial;
        QString plainSql; // the same search, written out
    };
    const QString noteWord = sample("SELECT substr(Notes, 3, 5) FROM Components WHERE length(Notes) > 8 LIMIT 1 OFFSET 777");
    const QString part = sample("SELECT substr(Description, 2, 4) FROM Components LIMIT 1 OFFSET 4321");
    const QString machine = sample("SELECT Name FROM Computers LIMIT 1 OFFSET 54321");
    const QString product = sample("SELECT ProductName FROM SoftwareProducts LIMIT 1 OFFSET 3");
    const QString publisher = sample("SELECT substr(ProductName, 1, 3) FROM SoftwareProducts LIMIT 1 OFFSET 5");
    const QString licences = sample("SELECT Licenses FROM SoftwareMedia LIMIT 1 OFFSET 10");
    const QString vendorWord = sample("SELECT substr(Notes, 1, 4) FROM Vendors WHERE length(Notes) > 6 LIMIT 1");
    const std::vector<Case> cases = {
        {"find_components_notes", search::kComponents, "Notes", noteWord, true,
            QStringLiteral("SELECT * FROM Components WHERE instr(Notes, '%1') > 0 ORDER BY ID").arg(quote(noteWord))},
        {"find_components_description", search::kComponents, "Description", part, true,
            QStringLiteral("SELECT * FROM Components WHERE Description GLOB '*%1*' ORDER BY ID").arg(quote(part))},
        {"find_computers_name", search::kComputers, "Name", machine, false,
            QStringLiteral("SELECT * FROM Computers WHERE Name = '%1' ORDER BY ID").arg(quote(machine))},
        {"find_computers_purchase_date", search::kComputers, "Purchase Date", QStringLiteral("2021-0"), true,
            QStringLiteral("SELECT * FROM Computers WHERE \"Purchase Date\" GLOB '*2021-0*' ORDER BY ID")},
        {"find_installed_software", search::kInstalledSoftware, "Software Product", product, false,
            QStringLiteral("SELECT * FROM InstalledSoftware WHERE ProductID IN (SELECT ProductID FROM SoftwareProducts "
                           "WHERE ProductName = '%1') ORDER BY ID")
                .arg(quote(product))},
        {"find_software_media", search::kSoftwareMedia, "Licences", licences, false,
            QStringLiteral("SELECT * FROM SoftwareMedia WHERE Licenses = %1 ORDER BY MediaID").arg(licences.toInt())},
        {"find_software_products", search::kSoftwareProducts, "Product Name", publisher, true,
            QStringLiteral("SELECT * FROM SoftwareProducts WHERE ProductName GLOB '*%1*' ORDER BY ProductID")
                .arg(quote(publisher))},
        {"find_vendors", search::kVendors, "Notes", vendorWord, true,
            QStringLiteral("SELECT * FROM Vendors WHERE instr(Notes, '%1') > 0 ORDER BY ID").arg(quote(vendorWord))},
    };
    auto* kinds = search->findChild<QComboBox*>(QStringLiteral("cboDatabase"));
    auto* fields = search->findChild<QComboBox*>(QStringLiteral("cboSearchField"));
    auto* text = search->findChild<QLineEdit*>(QStringLiteral("ebSearch"));
    auto* partial = search->findChild<QCheckBox*>(QStringLiteral("chkPartialOK"));
    const int rounds = 3;
    for (const Case& c : cases) {
        kinds->setCurrentIndex(c.kind);
        search->cboDatabaseChange();
        fields->setCurrentIndex(fields->findText(QLatin1String(c.field)));
        search->cboSearchFieldChange();
        text->setText(c.text);
        if (partial->isEnabled())
            partial->setChecked(c.partial);
        search->btnFindClick(); // once to warm both sides alike
        const QByteArray plainSql = c.plainSql.toUtf8();
        long long plainRows = plain.run(plainSql.constData());
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < rounds; ++i)
            search->btnFindClick();
        const double ours = msSince(timer) / rounds;
        timer.restart();
        for (int i = 0; i < rounds; ++i)
            plainRows = plain.run(plainSql.constData());
        const double anchor = msSince(timer) / rounds;
        std::fprintf(stderr, "%s: \"%s\", %lld matches (listed %d)\n", c.name, qPrintable(c.text), plainRows,
            search->qrySearch->isActive() ? search->qrySearch->rowCount() : -1);
        figure(c.name, ours, "ms", anchor, "plain_select_of_the_same_search");
    }

    // Find Next through long results, at their start and deep into them: through every machine
    // (each shown on the Machines page), and through the spare parts at the end of the components.
    const auto findEverything = [&](int kind, const char* field) {
        kinds->setCurrentIndex(kind);
        search->cboDatabaseChange();
        fields->setCurrentIndex(fields->findText(QLatin1String(field)));
        search->cboSearchFieldChange();
        text->setText(QStringLiteral("%"));
        partial->setChecked(true);
        search->btnFindClick();
    };
    const int steps = 1000;
    const auto stepsFrom = [&](int row) {
        search->qrySearch->moveTo(row);
        search->btnFindNextClick(); // the page is brought forward once
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < steps; ++i)
            search->btnFindNextClick();
        return msSince(timer) / steps;
    };
    QElapsedTimer anchorTimer;
    anchorTimer.start();
    for (int i = 0; i < steps; ++i)
        plain.run("SELECT * FROM Components WHERE ID = ?", 1000 + i);
    const double rowAnchor = msSince(anchorTimer) / steps;
    // A machine shown is read with its components and installations, as moving to it does.
    anchorTimer.restart();
    for (int i = 0; i < steps; ++i) {
        const long long key = 1000 + i;
        plain.run("SELECT * FROM Computers WHERE ID = ?", key);
        plain.run("SELECT * FROM Components WHERE ComputerID = ? ORDER BY ID", key);
        plain.run("SELECT i.*, p.ProductName, p.Version, p.Publisher, p.Platform FROM InstalledSoftware i "
                  "LEFT JOIN SoftwareProducts p ON p.ProductID = i.ProductID WHERE i.ComputerID = ? ORDER BY i.ID",
            key);
    }
    const double machineAnchor = msSince(anchorTimer) / steps;
    findEverything(search::kComputers, "Name");
    const int machines = search->qrySearch->rowCount();
    figure("find_next_machines_at_the_start", stepsFrom(0), "ms", machineAnchor,
        "plain_select_of_machine_components_installations");
    figure("find_next_machines_at_the_end", stepsFrom(machines - steps - 3), "ms", machineAnchor,
        "plain_select_of_machine_components_installations");
    findEverything(search::kComponents, "Description");
    const int components = search->qrySearch->rowCount();
    const int spareParts = int(plain.integer("SELECT count(*) FROM Components WHERE ComputerID < 0"));
    figure("find_next_spare_parts_at_their_start", stepsFrom(components - spareParts), "ms", rowAnchor,
        "plain_select_of_one_row_by_key");
    figure("find_next_spare_parts_at_the_end", stepsFrom(components - steps - 3), "ms", rowAnchor,
        "plain_select_of_one_row_by_key");
}

// ---- Templates ----------------------------------------------------------------------------
// Opening the two template selection dialogs and the template desk (lists read, the first
// template's parts and software shown), and reading a machine template into a new machine
// through its store library, against the same rows read with plain SQL.
void benchTemplates(Plain& plain)
{
    const long long templateKey =
        plain.integer("SELECT ID FROM DefaultComputers ORDER BY Description COLLATE NOCASE, ID LIMIT 1");
    if (templateKey <= 0) {
        std::fprintf(stderr, "qvozi-bench: no machine templates; template figures skipped\n");
        return;
    }
    const int rounds = 20;
    const char* vendorList = "SELECT ID, Organisation FROM Vendors ORDER BY Organisation COLLATE NOCASE, ID";
    const char* templates = "SELECT * FROM DefaultComputers ORDER BY Description COLLATE NOCASE, ID";
    const char* parts = "SELECT * FROM DefaultComponents WHERE ComputerID = ? ORDER BY ID";
    const char* software = "SELECT d.*, p.ProductName, p.Publisher, p.Version, p.Platform FROM "
                           "DefaultInstalledSoftware d LEFT JOIN SoftwareProducts p ON p.ProductID = d.ProductID "
                           "WHERE d.ComputerID = ? ORDER BY d.ID";
    const char* spare = "SELECT * FROM DefaultComponents WHERE ComputerID < 0 ORDER BY Description COLLATE NOCASE, ID";
    const double machineAnchor = meanMs(rounds, [&] {
        plain.run(vendorList);
        plain.run(templates);
        plain.run(parts, templateKey);
        plain.run(software, templateKey);
    });
    const double machineDialog = meanMs(rounds, [] { TfrmComputerTemplateSelect dialog; });
    figure("open_TfrmComputerTemplateSelect", machineDialog, "ms", machineAnchor,
        "plain_select_of_vendors_templates_parts_software");
    const double spareAnchor = meanMs(rounds, [&] {
        plain.run(vendorList);
        plain.run(spare);
    });
    const double partDialog = meanMs(rounds, [] { TfrmComponentTemplateSelection dialog; });
    figure("open_TfrmComponentTemplateSelection", partDialog, "ms", spareAnchor,
        "plain_select_of_vendors_and_part_templates");
    const double readAnchor = meanMs(rounds, [&] {
        plain.run("SELECT * FROM DefaultComputers WHERE ID = ?", templateKey);
        plain.run(parts, templateKey);
        plain.run("SELECT * FROM DefaultInstalledSoftware WHERE ComputerID = ? ORDER BY ID", templateKey);
    });
    const double fromTemplate = meanMs(rounds, [&] {
        const auto source = store::ComputerTemplateWithID()(qint32(templateKey));
        const auto computer = computerFromTemplate(*source, QDate::currentDate());
    });
    figure("machine_from_template", fromTemplate, "ms", readAnchor, "plain_select_of_template_parts_software");
    const double deskAnchor = meanMs(rounds, [&] {
        plain.run(vendorList);
        plain.run("SELECT ProductID FROM SoftwareProducts");
        plain.run(templates);
        plain.run(parts, templateKey);
        plain.run(software, templateKey);
        plain.run(spare);
    });
    const double desk = meanMs(rounds, [] {
        TfrmTemplater window;
        window.FormCreate();
    });
    figure("open_Templater", desk, "ms", deskAnchor, "plain_select_of_the_template_lists");
}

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
        std::printf("Usage: qvozi-bench [--data DIR] [--export-only]\n");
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
    if (args.contains(QStringLiteral("--export-only"))) {
        benchExport(dataDir);
        return 0;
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

    benchComponentMoves(plain, Connection::shared(dataDir));
    benchCompliance(plain, module);
    benchServiceDialogs(plain);
    benchMachineDialogs(plain);
    benchServicenook(dataDir);
    benchFind(plain, module, window);
    // (d) The software dialogs: last of those on the opened inventory, since they switch to a copy.
    // Templates, on this inventory (the software dialogs then move to a copy of it).
    benchTemplates(plain);
    // (d) The software dialogs.
    benchSoftwareDialogs(dataDir);
    // (e) One machine's detail report as a PDF file.
    benchReports(dataDir);
    // (e) The whole inventory exported to a workbook.
    benchExport(dataDir);
    // (e) Checking the whole inventory through the repair library.
    benchCheck(dataDir);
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
