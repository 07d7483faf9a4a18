/*
 * Tests the export of an inventory database to an xlsx workbook by running the export and reading
 * the result back through a Python script that prints the workbook as JSON. ExportTest seeds a
 * small inventory in a fresh temporary folder and checks sheet order, headings, per-record custom
 * values, text-only cells, licence figures, logging and progress, cancellation, failures and
 * over-long text. VarnelTest drives the TVarnelExport writer directly over the Computers table to
 * check sheet errors, the ".part" file that becomes the workbook once shown, and fonts. The last
 * tests run the command-line tool and check its exit codes and messages.
 */
#include "TestInventory.h"
#include "ToolRun.h"
#include "data/Database.h"
#include "export/ExportCancelled.h"
#include "export/ExportedTable.h"
#include "export/InventoryExport.h"
#include "export/TVarnelExport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A workbook as openpyxl reads it back: sheet names, cells and the fonts of A1 and A2.
struct Workbook {
    // Sheet names in workbook order.
    QStringList sheets;
    // Maps each sheet name to an array of rows, each row an array of cell values, with null for a
    // blank cell.
    QJsonObject cells;
    // Maps each sheet name to an object keyed by cell reference ("A1", "A2") holding name, size,
    // bold and italic.
    QJsonObject fonts;

    // A row (1-based) of a sheet as texts; a blank cell is empty text.
    QStringList row(const QString& sheet, int row) const
    {
        // A missing sheet gives an empty array, so any row number then falls out of range and
        // yields an empty list.
        const QJsonArray rows = cells[sheet].toArray();
        QStringList texts;
        if (row < 1 || row > rows.size())
            return texts;
        for (const QJsonValue& value : rows[row - 1].toArray())
            texts << (value.isNull() ? QString() : value.isString() ? value.toString() : value.toVariant().toString());
        return texts;
    }
    // Zero for a sheet that is absent, and also for a sheet with no rows at all, even without a
    // heading row.
    int rowCount(const QString& sheet) const { return int(cells[sheet].toArray().size()); }
    // True when every non-blank cell of the sheet holds text (not a number or a date).
    bool allText(const QString& sheet) const
    {
        // Stops at the first number, boolean or other non-string cell; an empty sheet counts as
        // all text.
        for (const QJsonValue& row : cells[sheet].toArray())
            for (const QJsonValue& value : row.toArray())
                if (!value.isNull() && !value.isString())
                    return false;
        return true;
    }
};

// Runs PYTHON_PATH on the READ_WORKBOOK script with the file as argument and waits up to 120000
// ms. A non-zero exit is only an EXPECT, so the test goes on; unparsable output then gives an
// empty object and therefore an empty Workbook.
Workbook readWorkbook(const QString& file)
{
    QProcess python;
    python.start(QStringLiteral(PYTHON_PATH), {QStringLiteral(READ_WORKBOOK), file});
    python.waitForFinished(120000);
    const QByteArray out = python.readAllStandardOutput();
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonObject book = QJsonDocument::fromJson(out).object();
    Workbook result;
    for (const QJsonValue& name : book[QStringLiteral("sheets")].toArray())
        result.sheets << name.toString();
    result.cells = book[QStringLiteral("cells")].toObject();
    result.fonts = book[QStringLiteral("fonts")].toObject();
    return result;
}

// The seven sheets in the order the export is expected to write them; it is also the list of
// sheets emptied when CustomValues is dropped.
const QStringList kSheets = {QStringLiteral("Computers"), QStringLiteral("Installed Software"),
    QStringLiteral("Hardware Components"), QStringLiteral("Vendors"), QStringLiteral("Software Products"),
    QStringLiteral("Software Media"), QStringLiteral("Service Logs")};

// Decodes each literal as UTF-8 so that expected values such as "Zoë <&> ✓" match the cells read
// back.
QStringList texts(std::initializer_list<const char*> items)
{
    QStringList list;
    for (const char* item : items)
        list << QString::fromUtf8(item);
    return list;
}

// A small inventory whose custom values differ from record to record.
class ExportTest : public ::testing::Test {
protected:
    // Computers 1, 2 and 5 are seeded, and ID 3 is left out on purpose. For record 1, value ID 10
    // (Cost Centre) comes before ID 11 (Asset Tag), which gives the heading order "Cost Centre",
    // "Asset Tag". Record 5 holds ID 3 (Asset Tag) and ID 20, whose field 6 belongs to Parts. The
    // value 'ghost' points at the absent record 3.
    void SetUp() override
    {
        sql("INSERT INTO Computers (ID, Name, Description, \"Purchase Date\", VendorID, Notes, Status) VALUES "
            "(1, 'PC-1', 'Front desk', '2024-03-05', 7, 'line one\nline two', 'OK'), "
            "(2, 'PC-2', NULL, NULL, NULL, NULL, NULL), "
            "(5, 'Zoë <&> ✓', '\"quoted\"', NULL, NULL, NULL, 'Needs Checking')");
        sql("INSERT INTO CustomFields (ID, Description, FieldType) VALUES (1, 'Asset Tag', 'Computers'), "
            "(2, 'Cost Centre', 'Computers'), (3, 'Room', 'Installations'), (4, 'Shelf', 'Parts'), "
            "(6, 'Other kind', 'Parts')");
        sql("INSERT INTO CustomValues (ID, CustomFieldID, RecordID, Value, FieldType) VALUES "
            "(10, 2, 1, 'CC-9', 'Computers'), (11, 1, 1, 'AT-1', 'Computers'), "
            "(12, 1, 2, 'AT-2', 'Computers'), "
            "(3, 1, 5, 'AT-5', 'Computers'), (20, 6, 5, 'CC-5', 'Computers'), "
            "(13, 1, 3, 'ghost', 'Computers'), "
            "(14, 4, 1, 'S-3', 'Parts'), "
            "(15, 3, 2, 'R12', 'Installations')");
        // One component on computer 1; custom value 14 (Shelf, Parts) belongs to it.
        sql("INSERT INTO Components (ID, ComputerID, Description, \"Purchase Date\") VALUES (1, 1, 'Disk', "
            "'2023-12-31')");
        // Paint's NULL Version is expected back as an empty cell.
        sql("INSERT INTO SoftwareProducts (ProductID, Publisher, ProductName, Version) VALUES "
            "(1, 'Acme', 'Office', '2'), (2, 'Beta', 'Paint', NULL)");
        // Product 1 owns 5 + 3 = 8 licences and product 2 owns none.
        sql("INSERT INTO SoftwareMedia (MediaID, ProductID, Media, Licenses) VALUES (1, 1, 'CD', 5), (2, 1, 'USB', 3)");
        // One installation per product; custom value 15 (Room) belongs to installation 2.
        sql("INSERT INTO InstalledSoftware (ID, ComputerID, ProductID) VALUES (1, 1, 1), (2, 1, 2)");
        // Done 1 and 0 are expected back as "True" and "False". The -1 IDs and the NULLs check
        // that placeholders and blanks are written as they are.
        sql("INSERT INTO Service (ID, ComputerID, ItemID, SoftwareID, \"Service Date\", VendorID, Technician, "
            "Details, Done) VALUES (1, 1, -1, -1, '2025-01-02', 7, 'Sam', 'Fan noisy', 1), "
            "(2, 2, -1, -1, NULL, -1, NULL, NULL, 0)");
    }

    void sql(const char* statement) { inventory.sql(QString::fromUtf8(statement)); }
    // Every test writes inside its own temporary folder, and by default to inventory.xlsx.
    QString target(const QString& name = QStringLiteral("inventory.xlsx")) const { return folder.filePath(name); }
    // Files in the target folder, hidden ones too.
    QStringList folderFiles() const
    {
        // Hidden and system files are listed too, so a temporary file left behind by a failed or
        // cancelled export is caught.
        return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    // Each test gets a freshly seeded database.
    TestInventory inventory;
    TempDir folder;
};

// Computers has 14 field headings plus the two custom headings taken from record 1, 16 in all. Its
// row count is 1 heading + 3 records = 4, and Service Logs has 1 + 2 = 3.
TEST_F(ExportTest, WorkbookHoldsSevenSheetsWithFieldsAndTheFirstRecordsCustomHeadings)
{
    InventoryExport job(inventory.path(), target());
    job.run();
    ASSERT_TRUE(QFile::exists(target()));
    const Workbook book = readWorkbook(target());
    EXPECT_EQ(book.sheets, kSheets);
    EXPECT_EQ(book.row("Computers", 1),
        texts({"ID", "Name", "Description", "Serial Number", "Location", "Desk/User", "VendorID", "Make", "Model",
            "Purchase Date", "Warranty Details", "Next Service", "Notes", "Status", "Cost Centre", "Asset Tag"}));
    EXPECT_EQ(book.row("Hardware Components", 1),
        texts({"ID", "ComputerID", "Description", "Serial Number", "VendorID", "Make", "Model", "Purchase Date",
            "Warranty Details", "Notes", "Shelf"}));
    EXPECT_EQ(book.row("Software Media", 1),
        texts({"MediaID", "ProductID", "VendorID", "Media", "SerialNo", "Licenses", "Notes"}));
    EXPECT_EQ(book.row("Service Logs", 1),
        texts({"ID", "ComputerID", "ItemID", "SoftwareID", "Service Date", "Repair Date", "VendorID", "Technician",
            "Details", "Done"}));
    EXPECT_EQ(book.rowCount("Computers"), 4);
    EXPECT_EQ(book.rowCount("Service Logs"), 3);
}

TEST_F(ExportTest, EachRecordCarriesItsOwnCustomValuesInTheirOwnOrder)
{
    InventoryExport job(inventory.path(), target());
    job.run();
    const Workbook book = readWorkbook(target());
    // Record 1 sets the headings; record 2 has only one value; record 5 has two in its own
    // order, one of a field of another kind (no description); the value of the missing
    // record 3 is passed over.
    EXPECT_EQ(book.row("Computers", 2).mid(14), texts({"CC-9", "AT-1"}));
    EXPECT_EQ(book.row("Computers", 3).mid(14), texts({"AT-2"}));
    EXPECT_EQ(book.row("Computers", 4).mid(14), texts({"AT-5", "CC-5"}));
    // The fourth row is record 5, which confirms that the missing ID 3 leaves no row of its own.
    EXPECT_EQ(book.row("Computers", 4).first(), QStringLiteral("5"));
    // Hardware Components has 10 field columns, so its custom value S-3 starts at index 10.
    EXPECT_EQ(book.row("Hardware Components", 2).mid(10), texts({"S-3"}));
}

TEST_F(ExportTest, FirstRecordWithoutCustomValuesGivesNoCustomHeadingsButLaterValuesAreWritten)
{
    InventoryExport job(inventory.path(), target());
    job.run();
    const Workbook book = readWorkbook(target());
    // Installation 1 has no custom values, so only the four field headings appear.
    EXPECT_EQ(book.row("Installed Software", 1), texts({"ID", "ComputerID", "ProductID", "Notes"}));
    // The expected row ends after ProductID, so the blank Notes cell at the end reads back as no
    // cell at all.
    EXPECT_EQ(book.row("Installed Software", 2), texts({"1", "1", "1"}));
    // In row 3 the blank Notes cell sits between the fields and the value, so it reads back as
    // empty text, with R12 in the fifth column even though it has no heading.
    EXPECT_EQ(book.row("Installed Software", 3), texts({"2", "1", "2", "", "R12"}));
}

TEST_F(ExportTest, EmptyTableKeepsOnlyItsFieldNames)
{
    InventoryExport job(inventory.path(), target());
    job.run();
    const Workbook book = readWorkbook(target());
    // No vendors are seeded, so the only row is the heading row.
    EXPECT_EQ(book.rowCount("Vendors"), 1);
    EXPECT_EQ(book.row("Vendors", 1),
        texts({"ID", "Organisation", "Postal Address", "Physical Address", "Contact", "Phone", "Fax", "E-mail",
            "Notes"}));
}

// The date "2024-03-05", the embedded newline, the -1 IDs and the Done flags must all read back as
// strings, not as dates, numbers or booleans.
TEST_F(ExportTest, EveryValueIsWrittenAsItsText)
{
    InventoryExport job(inventory.path(), target());
    job.run();
    const Workbook book = readWorkbook(target());
    for (const QString& sheet : kSheets)
        EXPECT_TRUE(book.allText(sheet)) << sheet.toStdString();
    EXPECT_EQ(book.row("Computers", 2).mid(0, 14),
        texts({"1", "PC-1", "Front desk", "", "", "", "7", "", "", "2024-03-05", "", "", "line one\nline two", "OK"}));
    EXPECT_EQ(book.row("Computers", 4).mid(1, 2), texts({"Zoë <&> ✓", "\"quoted\""}));
    EXPECT_EQ(book.row("Service Logs", 2),
        texts({"1", "1", "-1", "-1", "2025-01-02", "", "7", "Sam", "Fan noisy", "True"}));
    EXPECT_EQ(book.row("Service Logs", 3), texts({"2", "2", "-1", "-1", "", "", "-1", "", "", "False"}));
}

TEST_F(ExportTest, SoftwareProductsCarryTheirLicenceFigures)
{
    InventoryExport job(inventory.path(), target());
    job.run();
    const Workbook book = readWorkbook(target());
    // Three derived columns follow the product fields.
    EXPECT_EQ(book.row("Software Products", 1),
        texts({"ProductID", "Publisher", "ProductName", "Version", "Platform", "Notes", "Licences Owned",
            "Installations", "Licences Spare"}));
    // Licences Owned is 5 + 3 = 8, Installations is 1 and Licences Spare is 8 - 1 = 7.
    EXPECT_EQ(book.row("Software Products", 2), texts({"1", "Acme", "Office", "2", "", "", "8", "1", "7"}));
    // With no media, owned is 0 and spare is 0 - 1 = -1, so a negative value is expected rather
    // than clamped.
    EXPECT_EQ(book.row("Software Products", 3), texts({"2", "Beta", "Paint", "", "", "", "0", "1", "-1"}));
}

// run takes a log callback and a progress callback of done and total.
TEST_F(ExportTest, LogsEachStepAndCountsEveryRecord)
{
    QStringList lines;
    qint64 lastDone = -1;
    qint64 lastTotal = -1;
    InventoryExport job(inventory.path(), target());
    job.run({[&](const QString& line) { lines << line; },
        [&](qint64 done, qint64 total) {
            // Progress must never go backwards.
            EXPECT_GE(done, lastDone);
            lastDone = done;
            lastTotal = total;
        }});
    EXPECT_EQ(lines,
        texts({"Creating Excel Workbook", "Adding Computers to worksheet", "Adding Installed Software to worksheet",
            "Adding Hardware Components to worksheet", "Adding Vendors to worksheet",
            "Adding Software Products to worksheet", "Adding Software Media to worksheet",
            "Adding Service Logs to worksheet"}));
    // Records per sheet in order: 3 computers, 2 installations, 1 component, 0 vendors, 2
    // products, 2 media, 2 service logs, 12 in all.
    EXPECT_EQ(lastTotal, 3 + 2 + 1 + 0 + 2 + 2 + 2);
    EXPECT_EQ(lastDone, lastTotal);
}

TEST_F(ExportTest, CancelledExportLeavesNoFileAndKeepsTheOldOne)
{
    // The recursive query adds IDs 100 through 1200, 1101 computers in all, so the export is still
    // running when cancellation happens.
    sql("WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 1200) "
        "INSERT INTO Computers (ID, Name) SELECT i, 'PC-' || i FROM n");
    {
        // An existing workbook at the target must survive the cancelled run untouched.
        QFile old(target());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old workbook");
    }
    InventoryExport job(inventory.path(), target());
    // Cancelled from the running export itself, once the first records are written.
    EXPECT_THROW(job.run({{}, [&](qint64 done, qint64) {
                     // cancel is called from inside the progress callback, on the same thread as
                     // run, and run is then expected to throw ExportCancelled.
                     if (done > 0)
                         job.cancel();
                 }}),
        ExportCancelled);
    QFile old(target());
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old workbook"));
    // Only the old file remains, so no temporary file is left over either.
    EXPECT_EQ(folderFiles(), QStringList{QStringLiteral("inventory.xlsx")});
}

TEST_F(ExportTest, FolderThatCannotBeWrittenStopsBeforeAnyTable)
{
    QStringList lines;
    // The subfolder "missing" does not exist, so the target cannot be created.
    InventoryExport job(inventory.path(), folder.filePath(QStringLiteral("missing/inventory.xlsx")));
    try {
        job.run({[&](const QString& line) { lines << line; }, {}});
        FAIL() << "the export did not fail";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("cannot be written in the folder"))) << e.what();
    }
    // The failure must come right after the first log line, before any "Adding ..." line.
    EXPECT_EQ(lines, texts({"Creating Excel Workbook"}));
    EXPECT_TRUE(folderFiles().isEmpty());
}

// Each case builds its own damaged inventory with one computer and one vendor and exports over the
// same target.
TEST_F(ExportTest, TableThatCannotBeReadKeepsOnlyItsSheetName)
{
    // A missing table empties its own worksheet; missing custom values empty every worksheet,
    // as each is written together with its custom values.
    const struct {
        const char* dropped;
        QStringList emptySheets;
    } cases[] = {
        {"Vendors", {QStringLiteral("Vendors")}},
        {"CustomValues", kSheets},
    };
    for (const auto& c : cases) {
        TestInventory damaged;
        damaged.sql(QStringLiteral("INSERT INTO Computers (ID, Name) VALUES (1, 'PC-1')"));
        damaged.sql(QStringLiteral("INSERT INTO Vendors (ID, Organisation) VALUES (1, 'Harbour')"));
        // The table name comes from the fixed case list only.
        damaged.sql(QStringLiteral("DROP TABLE %1").arg(QLatin1String(c.dropped)));
        InventoryExport job(damaged.path(), target());
        job.run();
        // One read problem is expected per emptied sheet, 1 for Vendors and 7 for CustomValues.
        EXPECT_EQ(job.readProblems().size(), c.emptySheets.size()) << c.dropped;
        // The first problem names the first emptied sheet: Vendors in the first case, Computers in
        // the second.
        EXPECT_TRUE(job.readProblems().first().startsWith(QStringLiteral("The %1 could not be read").arg(c.emptySheets.first())))
            << job.readProblems().first().toStdString();
        const Workbook book = readWorkbook(target());
        EXPECT_EQ(book.sheets, kSheets);
        for (const QString& sheet : kSheets)
            EXPECT_EQ(book.rowCount(sheet) == 0, c.emptySheets.contains(sheet)) << c.dropped << " " << sheet.toStdString();
    }
}

TEST_F(ExportTest, TextLongerThanACellHoldsIsCut)
{
    // The 40003-character value is bound as a parameter instead of being built into the SQL text.
    inventory.other().run(QStringLiteral("UPDATE Computers SET Notes = ? WHERE ID = 2"),
        QVariantList{QString(QString(40000, QLatin1Char('n')) + QStringLiteral("end"))});
    InventoryExport job(inventory.path(), target());
    job.run();
    // Only the one over-long cell is counted as cut.
    EXPECT_EQ(job.cutCells(), 1);
    const Workbook book = readWorkbook(target());
    // Row 3 is computer 2 and index 12 is Notes. A cell holds at most 32767 characters, so the
    // trailing "end" is lost and only n's remain.
    EXPECT_EQ(book.row("Computers", 3).at(12), QString(32767, QLatin1Char('n')));
}

// The exporter on its own, over one table of the inventory.
class VarnelTest : public ExportTest {
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        // The first table from makeTables is moved out and the rest of the list is discarded; the
        // 4-row Computers sheet in the later tests shows this is Computers.
        computers = std::move(InventoryExport::makeTables().front());
        computers->open(inventory.other());
        exporter.setFileName(target());
    }
    // The table opened in SetUp is closed again after each test.
    void TearDown() override { computers->close(); }

    std::unique_ptr<ExportedTable> computers;
    TVarnelExport exporter;
};

TEST_F(VarnelTest, SheetThatCannotBeAddedStopsTheWritingAndNoFileIsMade)
{
    exporter.OpenWorkbook();
    exporter.KeepOneSheet();
    exporter.NameSheet(QStringLiteral("Computers"));
    exporter.ExportTable(*computers);
    // Adding a second sheet named "Computers" is expected to disconnect the writer and leave a
    // problem that names the sheet.
    exporter.AddSheet(QStringLiteral("Computers")); // a name already in use
    EXPECT_FALSE(exporter.connected());
    EXPECT_TRUE(exporter.problem().contains(QStringLiteral("Computers"))) << exporter.problem().toStdString();
    // Once disconnected, later calls are expected to do nothing and not throw.
    exporter.AddSheet(QStringLiteral("More"));
    exporter.ExportTable(*computers);
    bool shown = false;
    exporter.showWorkbook = [&](const QString&) { shown = true; };
    exporter.setVisible(true);
    // setVisible(true) on a disconnected writer neither shows nor saves the workbook, so no file
    // exists.
    EXPECT_FALSE(exporter.Visible());
    EXPECT_FALSE(shown);
    EXPECT_TRUE(folderFiles().isEmpty());
}

TEST_F(VarnelTest, WithoutAWorkbookKeepingOneSheetFailsWithTheReason)
{
    exporter.setFileName(folder.filePath(QStringLiteral("missing/book.xlsx")));
    // OpenWorkbook itself does not throw for an unwritable path; it only leaves the writer
    // disconnected.
    exporter.OpenWorkbook();
    EXPECT_FALSE(exporter.connected());
    try {
        // The first call that needs the workbook throws, and its message includes the missing
        // folder.
        exporter.KeepOneSheet();
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("missing"))) << e.what();
    }
}

TEST_F(VarnelTest, VisibleWorkbookTakesItsNameAndIsShown)
{
    QString shown;
    exporter.showWorkbook = [&](const QString& file) { shown = file; };
    exporter.OpenWorkbook();
    exporter.KeepOneSheet();
    exporter.ExportTable(*computers);
    // While the table is being written, the only file on disk is a ".part" file.
    EXPECT_TRUE(folderFiles().size() == 1 && folderFiles().first().endsWith(QStringLiteral(".part")))
        << folderFiles().join(u',').toStdString();
    // Showing the workbook renames the ".part" file to the target and passes the target path to
    // showWorkbook.
    exporter.setVisible(true);
    EXPECT_EQ(shown, target());
    EXPECT_EQ(folderFiles(), QStringList{QStringLiteral("inventory.xlsx")});
    const Workbook book = readWorkbook(target());
    // Without NameSheet the single kept sheet keeps the default name "Sheet1".
    EXPECT_EQ(book.sheets, QStringList{QStringLiteral("Sheet1")});
    EXPECT_EQ(book.rowCount("Sheet1"), 4);
}

struct FontCase {
    // Suffix used in the generated test name.
    const char* name;
    bool ignoreFont;
    // Expected font of A1, the heading row.
    const char* titleName;
    bool titleBold;
    double titleSize;
    // Expected font of A2, the first data cell.
    const char* cellName;
    bool cellItalic;
};

class VarnelFontTest : public VarnelTest, public ::testing::WithParamInterface<FontCase> { };

TEST_P(VarnelFontTest, FontsApplyOnlyWhenNotIgnored)
{
    const FontCase& c = GetParam();
    // The fonts are set in both cases, so only IgnoreFont decides whether they reach the cells.
    exporter.IgnoreFont = c.ignoreFont;
    exporter.TitleFont.Name = QStringLiteral("Arial");
    exporter.TitleFont.Size = 14;
    exporter.TitleFont.Bold = true;
    exporter.CellFont.Name = QStringLiteral("Courier New");
    exporter.CellFont.Italic = true;
    exporter.OpenWorkbook();
    exporter.KeepOneSheet();
    exporter.NameSheet(QStringLiteral("Computers"));
    exporter.ExportTable(*computers);
    exporter.setVisible(true);
    const QJsonObject fonts = readWorkbook(target()).fonts[QStringLiteral("Computers")].toObject();
    const QJsonObject title = fonts[QStringLiteral("A1")].toObject();
    const QJsonObject cell = fonts[QStringLiteral("A2")].toObject();
    EXPECT_EQ(title[QStringLiteral("name")].toString(), QLatin1String(c.titleName));
    EXPECT_EQ(title[QStringLiteral("bold")].toBool(), c.titleBold);
    EXPECT_EQ(title[QStringLiteral("size")].toDouble(), c.titleSize);
    EXPECT_EQ(cell[QStringLiteral("name")].toString(), QLatin1String(c.cellName));
    EXPECT_EQ(cell[QStringLiteral("italic")].toBool(), c.cellItalic);
}

// Ignored fonts leave the workbook defaults Calibri 11, not bold and not italic; applied fonts
// give exactly the values set in the test.
INSTANTIATE_TEST_SUITE_P(Fonts, VarnelFontTest,
    ::testing::Values(FontCase{"ignored", true, "Calibri", false, 11, "Calibri", false},
        FontCase{"applied", false, "Arial", true, 14, "Courier New", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExportTest, CommandLineWritesTheSameWorkbook)
{
    // qvozi runs the command-line tool and collects its exit code, stdout and stderr.
    const ToolRun run = qvozi({QStringLiteral("export"), inventory.path(), QStringLiteral("--xlsx"), target()});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The tool prints the same log lines as run does, on stdout.
    EXPECT_TRUE(run.out.contains(QStringLiteral("Adding Service Logs to worksheet"))) << run.out.toStdString();
    const Workbook book = readWorkbook(target());
    EXPECT_EQ(book.sheets, kSheets);
    EXPECT_EQ(book.row("Computers", 4).mid(14), texts({"AT-5", "CC-5"}));
}

TEST_F(ExportTest, CommandLineRefusesWhatItCannotDo)
{
    // Exit code 2 is expected for usage errors and 1 for export failures; the message is looked
    // for on stderr.
    const struct {
        QStringList args;
        int exitCode;
        const char* message;
    } cases[] = {
        {{QStringLiteral("export")}, 2, "needs the directory"},
        {{QStringLiteral("export"), inventory.path()}, 2, "--xlsx FILE"},
        {{QStringLiteral("export"), inventory.path(), QStringLiteral("--xlsx")}, 2, "needs the name"},
        {{QStringLiteral("export"), inventory.path(), QStringLiteral("--csv"), target()}, 2, "unknown option"},
        {{QStringLiteral("export"), folder.filePath(QStringLiteral("none")), QStringLiteral("--xlsx"), target()}, 1,
            "no inventory database"},
        {{QStringLiteral("export"), inventory.path(), QStringLiteral("--xlsx"),
             folder.filePath(QStringLiteral("missing/x.xlsx"))},
            1, "cannot be written in the folder"},
        {{QStringLiteral("export"), inventory.path(), QStringLiteral("--xlsx"), folder.path()}, 1,
            "is a folder"},
    };
    // Every case shares the one temporary folder, so the final check covers all seven runs.
    for (const auto& c : cases) {
        const ToolRun run = qvozi(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(c.message))) << run.err.toStdString();
    }
    // No case may leave a file behind, not even a partial one.
    EXPECT_TRUE(folderFiles().isEmpty());
}

} // namespace
