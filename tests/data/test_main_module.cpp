/*
 * Tests the inventory data module against a small seeded database and drives its refresh timer by
 * hand. The fixture fills vendors, computers, components, products and service logs. It then
 * replaces the module's clock and today callbacks, so each test decides the time and the day.
 * Nothing waits on a real timer: tests move now forward and call RefreshTimerTimer themselves.
 * Each test first calls modMainCreate, which opens the datasets, and then checks what the queries
 * list, which fields they declare, and when the timer refreshes, skips or stays off.
 */
#include "TestInventory.h"
#include "core/AppError.h"
#include "core/HelpFile.h"
#include "data/Database.h"
#include "data/TmodMain.h"

#include <gtest/gtest.h>

#include <climits>

#include <memory>

namespace {

// The day the fixture reports as today; the Next Service values in SetUp sit one day before it, on
// it, one day after it, and long before it.
const QDate kToday(2026, 3, 15);

// The data module over a small inventory, with a clock and a date the test controls.
class MainModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Vendor 2 has no phone, fax or e-mail, so its lookups in the service log come out as
        // empty text.
        sql("INSERT INTO Vendors (ID, Organisation, Contact, Phone, Fax, \"E-mail\") VALUES "
            "(1, 'Harbour Systems', 'Ann', '555-1', '555-9', 'ann@harbour.example'), (2, 'Beacon IT', 'Bo', NULL, "
            "NULL, NULL)");
        // Each name says where its Next Service lies relative to the fixed today; 'blank' has
        // neither status nor date, and 'Another check' needs checking but has no date, so it can
        // be listed for checking without ever being due.
        sql("INSERT INTO Computers (ID, Name, Status, \"Next Service\") VALUES "
            "(1, 'yesterday', 'OK', '2026-03-14'), (2, 'today', 'Needs Checking', '2026-03-15'), "
            "(3, 'blank', NULL, NULL), (4, 'Last year', 'Needs Checking', '2025-03-01'), (5, 'tomorrow', 'OK', "
            "'2026-03-16'), "
            "(6, 'Another check', 'Needs Checking', NULL)");
        // Negative ComputerIDs mark spare parts, whatever their value; 0 is not treated as spare,
        // as the parts query test shows.
        sql("INSERT INTO Components (ID, ComputerID, Description) VALUES (1, 1, 'Disk'), (2, 1, 'Memory'), "
            "(3, -1, 'Spare fan'), (4, 0, 'Zero is not spare'), (5, -7, 'Odd spare')");
        sql("INSERT INTO SoftwareProducts (ProductID, ProductName) VALUES (1, 'Office'), (2, 'CAD')");
        // Logs 1 to 3 are open and log 4 is done; log 2 has no computer or item but has a product,
        // and log 3 points at item 99, which has no row.
        sql("INSERT INTO Service (ID, ComputerID, ItemID, SoftwareID, VendorID, Done) VALUES "
            "(1, 1, 2, -1, 1, 0), (2, -1, -1, 2, 2, 0), (3, -1, 99, -1, 1, 0), (4, 1, -1, -1, 1, 1)");
        module = std::make_unique<TmodMain>();
        // The clock reads the fixture's now, so advancing that member moves the module's time.
        module->clock = [this] { return now; };
        module->today = [] { return kToday; };
    }
    // Destroys the module while the inventory it reads from still exists.
    void TearDown() override { module.reset(); }

    void sql(const char* statement) { inventory.sql(QString::fromUtf8(statement)); }

    // Collects one field of every row as text, in the dataset's current order.
    static QStringList names(Dataset& d, const char* field)
    {
        QStringList values;
        for (int row = 0; row < d.rowCount(); ++row)
            values << d.valueAt(row, QString::fromUtf8(field)).toString();
        return values;
    }

    // Moves the fake clock past three intervals and lets the timer tick.
    void tickAfterThreeIntervals()
    {
        // The extra millisecond matters: a refresh waits for strictly more than three intervals,
        // so exactly three would not refresh.
        now += 3 * qint64(module->RefreshTimer->interval()) + 1;
        module->RefreshTimerTimer();
    }

    TestInventory inventory;
    std::unique_ptr<TmodMain> module;
    // Start of the fake clock; right after modMainCreate, lastRefresh equals this value.
    qint64 now = 1'000'000;
};

TEST_F(MainModuleTest, CreationOpensEveryDatasetInOrderAndStartsTheTimer)
{
    // Clears the help file so that creation has to set it.
    setHelpFile({});
    module->modMainCreate();
    QStringList order;
    for (Dataset* d : module->datasets()) {
        EXPECT_TRUE(d->isActive()) << d->objectName().toStdString();
        order << d->objectName();
    }
    // datasets() lists them in exactly this order, and every one must be open after creation.
    EXPECT_EQ(order,
        (QStringList{"tblItems", "tblProducts", "tblComputers", "tblComponents", "tblMedia", "tblVendors",
            "tblInstallations", "tblInService", "tblVendorList", "qryServiceCheck", "qryServiceDue", "qryParts",
            "qryCompliance"}));
    EXPECT_TRUE(module->RefreshTimer->isActive());
    // 4000 ms is the interval when no Refresh Rate setting has been written.
    EXPECT_EQ(module->RefreshTimer->interval(), 4000);
    EXPECT_EQ(module->lastRefresh(), now);
    EXPECT_TRUE(helpFile().endsWith(QStringLiteral("/help")));
    // Every data source must be bound to its dataset; srcParts and srcService point at a query and
    // a table whose names differ from theirs.
    const std::pair<DataSource*, Dataset*> sources[] = {
        {module->srcItems, module->tblItems},
        {module->srcProducts, module->tblProducts},
        {module->srcComputers, module->tblComputers},
        {module->srcComponents, module->tblComponents},
        {module->srcMedia, module->tblMedia},
        {module->srcVendors, module->tblVendors},
        {module->srcInstallations, module->tblInstallations},
        {module->srcParts, module->qryParts},
        {module->srcService, module->tblInService},
        {module->srcServiceDue, module->qryServiceDue},
        {module->srcServiceCheck, module->qryServiceCheck},
        {module->srcVendorList, module->tblVendorList},
    };
    for (const auto& [source, dataset] : sources)
        EXPECT_EQ(source->dataset(), dataset) << source->objectName().toStdString();
}

TEST_F(MainModuleTest, RefreshIntervalFollowsTheSettingWithinSaneBounds)
{
    // The interval is the rate plus 3, in seconds: 0 gives 3000 and 10 gives 13000. Results under
    // 1000 ms, zero or negative, are raised to 1000. A sum past one day, which would overflow an
    // int of milliseconds, is held at 24 hours.
    const std::pair<int, int> cases[] = {
        {0, 3000},
        {10, 13000},
        {-2, 1000},
        {-3, 1000}, // would be a timer firing without pause
        {-4, 1000}, // would never fire
        {INT_MIN, 1000},
        {2147483645, 24 * 60 * 60 * 1000}, // would overflow
    };
    for (const auto& [rate, interval] : cases) {
        TestEnvironment::writeSetting(QStringLiteral("Refresh Rate"), rate);
        // Creation may run again on the same module and picks up the new setting each time.
        module->modMainCreate();
        EXPECT_EQ(module->RefreshTimer->interval(), interval) << rate;
    }
}

TEST_F(MainModuleTest, AnUnreadableRefreshRateLeavesTheDefaultInterval)
{
    TestEnvironment::writeSetting(QStringLiteral("Refresh Rate"), QStringLiteral("abc"));
    auto fresh = std::make_unique<TmodMain>();
    // Creation fails on the text, yet the timer must keep a usable interval for later use.
    EXPECT_THROW(fresh->modMainCreate(), AppError);
    // A first post switches the timer on: at the default pace, not at 0 ms.
    fresh->EnableRefresh(*fresh->tblVendors);
    EXPECT_TRUE(fresh->RefreshTimer->isActive());
    EXPECT_EQ(fresh->RefreshTimer->interval(), 4000);
}

TEST_F(MainModuleTest, AFailedCreationShowsItsErrorAndLeavesTheRestClosed)
{
    // The network directory is an empty folder: it holds no inventory, and creation must not make
    // one there.
    TempDir empty;
    TestEnvironment::writeSetting(QStringLiteral("Network Directory"), empty.path());
    setHelpFile(QStringLiteral("/unset"));
    EXPECT_THROW(module->modMainCreate(), AppError);
    for (Dataset* d : module->datasets())
        EXPECT_FALSE(d->isActive());
    EXPECT_FALSE(module->RefreshTimer->isActive());
    EXPECT_EQ(helpFile(), QStringLiteral("/unset"));
    EXPECT_FALSE(databaseExists(empty.path()));
}

TEST_F(MainModuleTest, ServicingListsUseTodayAndTheStatus)
{
    module->modMainCreate();
    // Due means a Next Service before today, so 'today' and 'tomorrow' are left out and null dates
    // never count; both lists are sorted by Name.
    EXPECT_EQ(names(*module->qryServiceDue, "Name"), (QStringList{"Last year", "yesterday"}));
    // Listing for checking goes by Status alone, with or without a date.
    EXPECT_EQ(names(*module->qryServiceCheck, "Name"), (QStringList{"Another check", "Last year", "today"}));
    QStringList spare = names(*module->qryParts, "Description");
    // The test relies on no order from the parts query, so it sorts the names first.
    spare.sort();
    EXPECT_EQ(spare, (QStringList{"Odd spare", "Spare fan"}));
    // The next day, what was due tomorrow and today is due.
    module->today = [] { return kToday.addDays(2); };
    // The new day only shows in the query after a refresh.
    tickAfterThreeIntervals();
    EXPECT_EQ(names(*module->qryServiceDue, "Name"), (QStringList{"Last year", "today", "tomorrow", "yesterday"}));
}

TEST_F(MainModuleTest, OpenServiceLogsWithTheirLookupsAndItem)
{
    module->modMainCreate();
    Table& log = *module->tblInService;
    // Log 4 is done and absent; the rest are ordered by ItemID: -1 (log 2), 2 (log 1), 99 (log 3).
    EXPECT_EQ(names(log, "ID"), (QStringList{"2", "1", "3"})); // open ones, by ItemID
    QStringList fields;
    for (const Field& f : log.fields())
        fields << f.name;
    // Lookup fields come first, then the table's own fields, then Component and Software.
    EXPECT_EQ(fields,
        (QStringList{"VendorOrganisation", "VendorContact", "VendorPhone", "VendorFax", "VendorEmail", "ComputerName",
            "ItemDescription", "ID", "ComputerID", "ItemID", "Service Date", "Repair Date", "VendorID", "Technician",
            "Details", "Done", "SoftwareID", "Component", "Software"}));
    struct Row {
        int id;
        const char* item;
        const char* computer;
        const char* vendor;
        const char* email;
    };
    // Log 2 has ItemID -1, so its item text is the product name CAD. Its ComputerID -1 and vendor
    // 2's null e-mail show as empty text, and so does log 3's missing item 99.
    for (const Row& r : {Row{1, "Memory", "yesterday", "Harbour Systems", "ann@harbour.example"},
             Row{2, "CAD", "", "Beacon IT", ""}, Row{3, "", "", "Harbour Systems", "ann@harbour.example"}}) {
        ASSERT_TRUE(log.locate("ID", r.id));
        EXPECT_EQ(log.asText("ItemDescription"), r.item) << r.id;
        EXPECT_EQ(log.asText("ComputerName"), r.computer) << r.id;
        EXPECT_EQ(log.asText("VendorOrganisation"), r.vendor) << r.id;
        EXPECT_EQ(log.asText("VendorEmail"), r.email) << r.id;
    }
    // Completed and posted: gone from the list at the next refresh.
    ASSERT_TRUE(log.locate("ID", 1));
    // Posting this program's own change also makes the next tick refresh.
    log.edit();
    log.setValue("Done", true);
    log.post();
    tickAfterThreeIntervals();
    EXPECT_EQ(names(log, "ID"), (QStringList{"2", "3"}));
}

TEST_F(MainModuleTest, DeclaredFieldsAndDetailsOfTheCurrentMachine)
{
    module->modMainCreate();
    QStringList fields;
    for (const Field& f : module->tblComputers->fields())
        fields << f.name;
    EXPECT_EQ(fields,
        (QStringList{"ID", "Name", "Description", "Serial Number", "Location", "Desk/User", "VendorID", "Make", "Model",
            "Purchase Date", "Warranty Details", "Next Service", "Notes", "Status"}));
    EXPECT_TRUE(module->tblComputers->field("ID").readOnly);
    EXPECT_TRUE(module->tblMedia->field("Licenses").required);
    // Lookups have the type and size of the field they show: a publisher's full name fits.
    for (const auto& [lookup, size] : {std::pair{"Publisher", 32}, std::pair{"ProductName", 64},
             std::pair{"Version", 16}, std::pair{"Platform", 32}}) {
        EXPECT_EQ(module->tblInstallations->field(lookup).size, size) << lookup;
        EXPECT_EQ(module->tblInstallations->field(lookup).type, schema::FieldType::Alpha) << lookup;
    }
    EXPECT_EQ(module->qryServiceDue->field("Next Service").type, schema::FieldType::Date);
    // tblComponents follows the current computer: 'yesterday' is ID 1, which owns Disk and Memory,
    // and 'blank' is ID 3, which owns none.
    ASSERT_TRUE(module->tblComputers->locate("Name", "yesterday"));
    EXPECT_EQ(names(*module->tblComponents, "Description"), (QStringList{"Disk", "Memory"}));
    ASSERT_TRUE(module->tblComputers->locate("Name", "blank"));
    EXPECT_TRUE(module->tblComponents->isEmpty());
}

TEST_F(MainModuleTest, RefreshWaitsForMoreThanThreeIntervals)
{
    module->modMainCreate();
    // A row added behind the module's back; the module only sees it once a refresh runs.
    sql("INSERT INTO Computers (Name) VALUES ('aaa new')");
    const int before = module->tblComputers->rowCount();
    now += 3 * qint64(module->RefreshTimer->interval()); // exactly three: not yet
    module->RefreshTimerTimer();
    EXPECT_EQ(module->refreshCount(), 0);
    EXPECT_EQ(module->tblComputers->rowCount(), before);
    now += 1;
    module->RefreshTimerTimer();
    EXPECT_EQ(module->refreshCount(), 1);
    EXPECT_EQ(module->tblComputers->rowCount(), before + 1);
    // The refresh moves lastRefresh to the clock's time at that moment.
    EXPECT_EQ(module->lastRefresh(), now);
    EXPECT_TRUE(module->RefreshTimer->isActive());
}

TEST_F(MainModuleTest, RefreshKeepsTheCurrentMachineAndSkipsWhenNothingChanged)
{
    module->modMainCreate();
    ASSERT_TRUE(module->tblComputers->locate("Name", "today"));
    tickAfterThreeIntervals();
    // With no change in the database, the tick counts as skipped, not as a refresh.
    EXPECT_EQ(module->skippedRefreshCount(), 1);
    EXPECT_EQ(module->refreshCount(), 0);

    sql("INSERT INTO Computers (Name) VALUES ('Aardvark'), ('Badger')");
    tickAfterThreeIntervals();
    EXPECT_EQ(module->refreshCount(), 1);
    // After the re-read, the same machine is still current; six rows plus two new ones gives 8.
    EXPECT_EQ(module->tblComputers->value("Name").toString(), "today");
    EXPECT_EQ(module->tblComputers->rowCount(), 8);

    // This program's own write counts as a change too.
    module->tblVendors->edit();
    module->tblVendors->setValue("Phone", "555-0");
    module->tblVendors->post();
    tickAfterThreeIntervals();
    EXPECT_EQ(module->refreshCount(), 2);
}

TEST_F(MainModuleTest, GuardsKeepTheTimerOffWhileATableIsEditedOrClosed)
{
    module->modMainCreate();
    ASSERT_TRUE(module->RefreshTimer->isActive());
    ASSERT_TRUE(module->tblComputers->locate("Name", "today"));
    // Editing a guarded dataset stops the timer at once.
    module->tblComputers->edit();
    EXPECT_FALSE(module->RefreshTimer->isActive());
    module->tblComputers->setValue("Description", "edited");
    // A tick that slipped through while editing neither re-reads nor saves: the edit stays
    // open on the same machine with what was typed, and nothing reaches the database.
    inventory.sql(QStringLiteral("UPDATE Vendors SET Phone = '555-7'")); // another user changed something
    // The tick is called by hand, as a stray one would arrive.
    tickAfterThreeIntervals();
    EXPECT_EQ(module->refreshCount(), 0);
    EXPECT_FALSE(module->RefreshTimer->isActive());
    EXPECT_EQ(module->tblComputers->state(), DatasetState::Edit);
    EXPECT_EQ(module->tblComputers->value("Name").toString(), "today");
    EXPECT_EQ(module->tblComputers->value("Description").toString(), "edited");
    // A null Description shows the typed value was never saved.
    EXPECT_TRUE(inventory.scalar(QStringLiteral("SELECT Description FROM Computers WHERE Name = 'today'")).isNull());
    module->tblComputers->post();
    // Posting turns the timer back on here because every table is open, as the end of this test
    // shows.
    EXPECT_TRUE(module->RefreshTimer->isActive());
    EXPECT_EQ(inventory.scalar(QStringLiteral("SELECT Description FROM Computers WHERE Name = 'today'")), "edited");

    module->qryParts->edit(); // a guarded query
    EXPECT_FALSE(module->RefreshTimer->isActive());
    module->qryParts->cancel();
    EXPECT_TRUE(module->RefreshTimer->isActive());

    // One table of the module closed: the guards keep the timer off.
    module->tblVendorList->close();
    module->tblComputers->edit();
    module->tblComputers->cancel();
    EXPECT_FALSE(module->RefreshTimer->isActive());
    // Reopening is not checked by itself; the next edit and cancel are what restart the timer.
    module->tblVendorList->open();
    module->tblComputers->edit();
    module->tblComputers->cancel();
    EXPECT_TRUE(module->RefreshTimer->isActive());
}

TEST_F(MainModuleTest, AFailedRefreshIsSilentAndLeavesTheTimerOff)
{
    module->modMainCreate();
    module->tblProducts->close(); // refreshing a closed dataset fails
    sql("INSERT INTO Computers (Name) VALUES ('changed')");
    // The error stays inside the tick instead of reaching the caller.
    EXPECT_NO_THROW(tickAfterThreeIntervals());
    EXPECT_FALSE(module->RefreshTimer->isActive());
    EXPECT_EQ(module->refreshCount(), 0);
}

} // namespace
