/*
 * Exercises the Dataset family (Table and Query) against a small seeded inventory kept in a
 * temporary folder. Each test builds unopened datasets with the fixture's table() helper, opens
 * them, and checks the results by reading rows through column(), value() and asText(), or by
 * querying the stored data with scalar(). Changes made through sql() act as the other user's
 * writes, so tests can stage conflicts, deletions and locks between a dataset's steps. The
 * behaviours covered are index ordering, cursor movement, typed values, the Browse/Edit/Insert
 * states with their events, writes spanning several datasets, master-detail chains, filters,
 * lookup and calculated fields, live queries, and checks that refuse to post over another user's
 * change.
 */
#include "TestInventory.h"
#include "core/AppError.h"
#include "data/Database.h"
#include "data/Query.h"
#include "data/Schema.h"
#include "data/Table.h"

#include <QDate>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A small inventory in a temporary folder, with a second connection that plays another user.
class DatasetTest : public ::testing::Test {
protected:
    // Every row gets an explicit ID so that tests can name rows by key. Each test gets a fresh
    // fixture, so it starts from exactly these rows.
    void SetUp() override
    {
        // 'acme supplies' is lower case on purpose, so an order that ignores case (acme, Beacon,
        // Harbour) can be told apart from a plain byte order.
        sql("INSERT INTO Vendors (ID, Organisation, Contact, Phone) VALUES (1, 'Harbour Systems', 'Ann', '555-1'), "
            "(2, 'acme supplies', 'Bob', '555-2'), (3, 'Beacon IT', NULL, NULL)");
        // Name order ignoring case is Alpha (ID 2), beta (ID 3), zeta (ID 1), while key order is
        // zeta, Alpha, beta; only zeta has a Next Service date.
        sql("INSERT INTO Computers (ID, Name, VendorID, Status, \"Next Service\") VALUES "
            "(1, 'zeta', 1, 'OK', '2026-01-10'), (2, 'Alpha', 2, 'Needs Checking', NULL), (3, 'beta', 1, NULL, NULL)");
        // zeta (ID 1) has Disk and Memory, Alpha (ID 2) has Monitor, and beta has no parts.
        // ComputerID -1 marks the spare parts 4 and 5, while row 6's 0 checks that only negative
        // keys count as spare.
        sql("INSERT INTO Components (ID, ComputerID, Description) VALUES (1, 1, 'Disk'), (2, 1, 'Memory'), "
            "(3, 2, 'Monitor'), (4, -1, 'Spare fan'), (5, -1, 'Spare disk'), (6, 0, 'Odd zero')");
        sql("INSERT INTO SoftwareProducts (ProductID, ProductName, Version) VALUES (1, 'Office', '2021'), (2, 'CAD', "
            "'9')");
        // In these rows -1 means no link. Row 3 is the only one with Done set. Row 4 points at
        // item 99 and vendor 7, neither of which exists, so its lookups come back empty.
        sql("INSERT INTO Service (ID, ComputerID, ItemID, SoftwareID, VendorID, Done, Details) VALUES "
            "(1, 1, 2, -1, 1, 0, 'memory errors'), (2, -1, -1, 2, 2, 0, 'licence'), (3, 1, -1, -1, 1, 1, 'done'), "
            "(4, -1, 99, -1, 7, 0, 'gone part')");
    }
    // Statements run on the inventory's connection, outside every Dataset, so the datasets under
    // test see the result as another user's change (compare 817, where a write by a second Table
    // of this program is not refused).
    void sql(const char* statement) { inventory.sql(QString::fromUtf8(statement)); }
    QVariant scalar(const QString& statement) { return inventory.scalar(statement); }

    // Returns an unopened Table. The "tbl" object name is the internal name that error messages
    // must not show (checked at 427). An empty index name gives plain key order (see 146).
    std::unique_ptr<Table> table(const char* name, const char* index = "")
    {
        auto t = std::make_unique<Table>(QString::fromUtf8(name));
        t->setObjectName(QStringLiteral("tbl") + QString::fromUtf8(name));
        t->setDataDirectory(inventory.path());
        t->setIndexName(QString::fromUtf8(index));
        return t;
    }

    // Reads each row by index through valueAt rather than by moving the cursor, so the current row
    // is unchanged afterwards (relied on at 350). An empty dataset gives an empty list.
    static QStringList column(Dataset& ds, const char* field)
    {
        QStringList values;
        for (int row = 0; row < ds.rowCount(); ++row)
            values << ds.valueAt(row, QString::fromUtf8(field)).toString();
        return values;
    }

    TestInventory inventory;
};

TEST_F(DatasetTest, TableListsRowsInIndexOrderIgnoringCaseThenKey)
{
    auto computers = table("Computers.DB", "ComputerName");
    // Before open() the dataset is Inactive and reports no rows.
    EXPECT_EQ(computers->state(), DatasetState::Inactive);
    EXPECT_EQ(computers->rowCount(), 0);
    computers->open();
    EXPECT_EQ(computers->state(), DatasetState::Browse);
    // The ".DB" suffix on the name still opens the Computers table, as the names read back show.
    EXPECT_EQ(column(*computers, "Name"), (QStringList{"Alpha", "beta", "zeta"}));

    auto vendors = table("Vendors", "Vendor");
    vendors->open();
    EXPECT_EQ(column(*vendors, "Organisation"), (QStringList{"acme supplies", "Beacon IT", "Harbour Systems"}));

    // With no index, rows come in ID order 1, 2, 3, which reads zeta, Alpha, beta.
    auto byKey = table("Computers");
    byKey->open();
    EXPECT_EQ(column(*byKey, "Name"), (QStringList{"zeta", "Alpha", "beta"}));
}

TEST_F(DatasetTest, WalkingFirstToEndAndBack)
{
    auto computers = table("Computers", "ComputerName");
    computers->open();
    QStringList seen;
    // The loop ends when next() is called on the last row: eof turns true, but the cursor stays on
    // row 2 instead of going past the end.
    for (computers->first(); !computers->eof(); computers->next())
        seen << computers->value("Name").toString();
    EXPECT_EQ(seen, (QStringList{"Alpha", "beta", "zeta"}));
    EXPECT_EQ(computers->currentRow(), 2);
    computers->prior();
    EXPECT_FALSE(computers->bof());
    EXPECT_EQ(computers->value("Name").toString(), "beta");
    // The first of these priors reaches Alpha at row 0 without setting bof. Only the second, tried
    // from row 0, sets it, and the row stays 0.
    computers->prior();
    computers->prior();
    EXPECT_TRUE(computers->bof());
    EXPECT_EQ(computers->currentRow(), 0);
    // Unlike a move that lands on the first row, last() sets eof at once.
    computers->last();
    EXPECT_TRUE(computers->eof());
    EXPECT_EQ(computers->value("Name").toString(), "zeta");

    // DefaultComputers has no seeded rows. On an empty dataset bof and eof are both true, and
    // reading a field gives a null value rather than an error.
    auto empty = table("DefaultComputers");
    empty->open();
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_TRUE(empty->bof() && empty->eof());
    EXPECT_TRUE(empty->value("Description").isNull());
}

TEST_F(DatasetTest, ValuesReadAsTheirTypesAndBlankIsNull)
{
    auto computers = table("Computers", "ComputerName");
    computers->open();
    ASSERT_TRUE(computers->locate("Name", "zeta"));
    // Next Service is stored as the text '2026-01-10' but reads back as a QDate, because the
    // field's declared type decides how it is read.
    EXPECT_EQ(computers->value("Next Service").typeId(), QMetaType::QDate);
    EXPECT_EQ(computers->value("Next Service").toDate(), QDate(2026, 1, 10));
    EXPECT_EQ(computers->value("ID").typeId(), QMetaType::Int);
    // Notes is never set in SetUp, so it is blank on every seeded row.
    EXPECT_TRUE(computers->isBlank("Notes"));

    // The located row is zeta, ID 1, which is the row the SQL checks below read.
    computers->edit();
    // An empty string is stored as NULL rather than as empty text, as the check at 192 shows. The
    // leap-day date is written as ISO text.
    computers->setValue("Status", "");
    computers->setValue("Purchase Date", QDate(2024, 2, 29));
    computers->post();
    EXPECT_TRUE(scalar("SELECT Status IS NULL FROM Computers WHERE ID = 1").toBool());
    EXPECT_EQ(scalar("SELECT \"Purchase Date\" FROM Computers WHERE ID = 1").toString(), "2024-02-29");

    // With no index, the first row is ID 1. Its Done value is the seeded 0, which reads back as a
    // Bool.
    auto service = table("Service");
    service->open();
    EXPECT_EQ(service->value("Done").typeId(), QMetaType::Bool);
    EXPECT_FALSE(service->value("Done").toBool());
    service->edit();
    service->setValue("Done", true);
    service->post();
    EXPECT_EQ(scalar("SELECT Done FROM Service WHERE ID = 1").toInt(), 1);
}

TEST_F(DatasetTest, StatesAndEventsInOrder)
{
    auto vendors = table("Vendors", "Vendor");
    QStringList events;
    // Each handler records the state the dataset is in while it runs. The expected list therefore
    // shows that both the before- and after- events here fire while the state reads browse.
    vendors->on(DatasetEvent::BeforeInsert, nullptr, [&](Dataset& d) { events << "beforeInsert:" + stateName(d.state()); });
    vendors->on(DatasetEvent::BeforeEdit, nullptr, [&](Dataset& d) { events << "beforeEdit:" + stateName(d.state()); });
    vendors->on(DatasetEvent::AfterPost, nullptr, [&](Dataset& d) { events << "afterPost:" + stateName(d.state()); });
    vendors->on(DatasetEvent::AfterCancel, nullptr, [&](Dataset& d) { events << "afterCancel:" + stateName(d.state()); });
    vendors->on(DatasetEvent::AfterDelete, nullptr, [&](Dataset& d) { events << "afterDelete:" + stateName(d.state()); });
    vendors->open();

    vendors->edit();
    EXPECT_EQ(vendors->state(), DatasetState::Edit);
    vendors->setValue("Phone", "555-9");
    EXPECT_TRUE(vendors->isModified());
    vendors->post();
    vendors->edit();
    vendors->cancel();
    vendors->insert();
    EXPECT_EQ(vendors->state(), DatasetState::Insert);
    vendors->setValue("Organisation", "Zenith Traders");
    vendors->post();
    EXPECT_EQ(vendors->value("Organisation").toString(), "Zenith Traders"); // the new row is current
    // Deleting the just-posted Zenith row brings the count back to the three seeded vendors, while
    // the Phone posted at 220 remains.
    vendors->deleteRow();
    EXPECT_EQ(vendors->state(), DatasetState::Browse);
    EXPECT_EQ(events,
        (QStringList{"beforeEdit:browse", "afterPost:browse", "beforeEdit:browse", "afterCancel:browse",
            "beforeInsert:browse", "afterPost:browse", "afterDelete:browse"}));
    EXPECT_EQ(scalar("SELECT count(*) FROM Vendors").toInt(), 3);
    EXPECT_EQ(scalar("SELECT Phone FROM Vendors WHERE Organisation = 'acme supplies'").toString(), "555-9");

    // A handler that raises stops the operation.
    vendors->on(DatasetEvent::BeforeEdit, nullptr, [](Dataset&) { throw AppError(QStringLiteral("not now")); });
    // One of the BeforeEdit handlers throws, so edit() throws too, and the dataset stays in Browse
    // instead of entering Edit.
    EXPECT_THROW(vendors->edit(), AppError);
    EXPECT_EQ(vendors->state(), DatasetState::Browse);
    vendors->close();
    EXPECT_EQ(vendors->state(), DatasetState::Inactive);
    // edit() on a closed dataset is refused with an AppError as well.
    EXPECT_THROW(vendors->edit(), AppError);
}

TEST_F(DatasetTest, HandlersGoWithTheirOwnerAndDialogHooksRun)
{
    auto vendors = table("Vendors", "Vendor");
    vendors->open();
    QStringList events;
    {
        QObject page;
        // The handler is tied to page, so it runs only while page exists.
        vendors->on(DatasetEvent::BeforeEdit, &page, [&](Dataset&) { events << "page"; });
        vendors->edit();
        vendors->cancel();
    } // the page is gone: its handler must not run (it would use what the page owned)
    vendors->edit();
    vendors->cancel();
    EXPECT_EQ(events, QStringList{"page"});

    // New-record defaults are not a change of the user's: an untouched new row is dropped.
    vendors->on(DatasetEvent::NewRecord, nullptr, [](Dataset& d) { d.setValue("Phone", "555-0"); });
    // The NewRecord handler has already set Phone when insert() returns, yet the row still counts
    // as unmodified.
    vendors->insert();
    EXPECT_EQ(vendors->value("Phone").toString(), "555-0");
    EXPECT_FALSE(vendors->isModified());
    // checkBrowseMode ends the insert. Because isModified is false, the row is cancelled instead
    // of posted, so the count stays at three.
    vendors->checkBrowseMode();
    EXPECT_EQ(scalar("SELECT count(*) FROM Vendors").toInt(), 3);

    // Before-post and before-delete handlers can refuse.
    vendors->on(DatasetEvent::BeforePost, nullptr, [](Dataset& d) {
        if (d.value("Organisation").toString().startsWith('x'))
            throw AppError(QStringLiteral("No x names."));
    });
    vendors->on(DatasetEvent::BeforeDelete, nullptr, [](Dataset& d) {
        if (d.value("ID").toInt() == 1)
            throw AppError(QStringLiteral("Vendor 1 stays."));
    });
    vendors->insert();
    vendors->setValue("Organisation", "xylo");
    // The refused post leaves the new row in Insert with its values, so cancel() is needed before
    // the cursor can be moved to vendor 1.
    EXPECT_THROW(vendors->post(), AppError);
    EXPECT_EQ(vendors->state(), DatasetState::Insert);
    vendors->cancel();
    ASSERT_TRUE(vendors->locate("ID", 1));
    // Vendor 1 is Harbour Systems, whose delete the BeforeDelete handler refuses; the row is still
    // stored afterwards.
    EXPECT_THROW(vendors->deleteRow(), AppError);
    EXPECT_EQ(scalar("SELECT count(*) FROM Vendors WHERE ID = 1").toInt(), 1);
}

TEST_F(DatasetTest, AWriteAcrossDatasetsCommitsOrRollsBackAsAWhole)
{
    // A dialog saves a new machine and a component of it in one write.
    auto machines = table("Computers", "ComputerName");
    auto parts = table("Components", "Computer");
    machines->open();
    parts->open();
    // machinesBefore is 3, the seeded machines.
    const int machinesBefore = machines->rowCount();

    machines->insert();
    machines->setValue("Name", "omega");
    parts->insert();
    parts->setValue("Description", "Power supply");
    // writeTogether is called on machines, but the post of parts inside the callback belongs to
    // the same write and commits or rolls back with it.
    machines->writeTogether([&] {
        machines->post();
        // The key is read before the commit so that it can be copied into the detail row's
        // ComputerID.
        const QVariant key = machines->value("ID"); // the new key, readable before the commit
        EXPECT_FALSE(key.isNull());
        parts->setValue("ComputerID", key);
        parts->post();
        EXPECT_EQ(machines->rowCount(), machinesBefore) << "the list changes only once committed";
    });
    EXPECT_EQ(machines->rowCount(), machinesBefore + 1);
    EXPECT_EQ(machines->state(), DatasetState::Browse);
    EXPECT_EQ(scalar("SELECT count(*) FROM Components c JOIN Computers m ON m.ID = c.ComputerID "
                     "WHERE m.Name = 'omega' AND c.Description = 'Power supply'")
                  .toInt(),
        1);

    // The second post fails: nothing of either is kept, and both rows stay in edit.
    machines->insert();
    machines->setValue("Name", "sigma");
    parts->insert();
    // The 51-character description is too long for the field, so parts->post() throws after
    // machines->post() has already stored sigma inside the write.
    parts->setValue("Description", QString(51, u'p'));
    EXPECT_THROW(machines->writeTogether([&] {
        machines->post();
        parts->post();
    }),
        AppError);
    EXPECT_EQ(scalar("SELECT count(*) FROM Computers WHERE Name = 'sigma'").toInt(), 0);
    EXPECT_EQ(machines->state(), DatasetState::Insert);
    EXPECT_EQ(machines->value("Name").toString(), "sigma");
    EXPECT_TRUE(machines->value("ID").isNull()) << "the key it was given went with the rollback";
    // Four rows means the three seeded machines plus omega; the failed sigma never joins the list.
    EXPECT_EQ(machines->rowCount(), machinesBefore + 1);
    EXPECT_EQ(parts->state(), DatasetState::Insert);
    // Corrected, it goes through.
    parts->setValue("Description", "Fan");
    // The retry posts both pending rows again. ComputerID is set from the new key because the key
    // from the failed attempt was cleared.
    machines->writeTogether([&] {
        machines->post();
        parts->setValue("ComputerID", machines->value("ID"));
        parts->post();
    });
    EXPECT_EQ(scalar("SELECT count(*) FROM Computers WHERE Name = 'sigma'").toInt(), 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM Components WHERE Description = 'Fan'").toInt(), 1);
}

TEST_F(DatasetTest, EditingTheIndexedFieldResortsAndKeepsTheRow)
{
    auto machines = table("Computers", "ComputerName"); // Alpha, beta, zeta
    machines->open();
    machines->first();
    // setValue in Browse starts the edit by itself, with no edit() call first.
    machines->setValue("Name", "omega");
    machines->post();
    EXPECT_EQ(column(*machines, "Name"), (QStringList{"beta", "omega", "zeta"}));
    EXPECT_EQ(machines->value("Name").toString(), "omega");
    // omega sorts between beta and zeta, and the cursor follows the edited row to its new place,
    // index 1.
    EXPECT_EQ(machines->currentRow(), 1);

    // A row deleted by another user cannot be edited; the list drops it.
    sql("DELETE FROM Computers WHERE Name = 'omega'");
    try {
        // The current row is still omega, now gone from the database, so edit() is refused and the
        // list drops the row.
        machines->edit();
        FAIL() << "edited a deleted row";
    } catch (const AppError& e) {
        EXPECT_NE(e.message().indexOf("deleted by another user"), -1) << e.what();
    }
    EXPECT_EQ(machines->state(), DatasetState::Browse);
    EXPECT_EQ(column(*machines, "Name"), (QStringList{"beta", "zeta"}));
}

TEST_F(DatasetTest, AChainOfDetailsFollowsAndANewMasterHasNoDetails)
{
    // Service row 5 is for item 1 (Disk), giving Disk a log of its own, separate from Memory's.
    sql("INSERT INTO Service (ID, ComputerID, ItemID, SoftwareID, VendorID, Done) VALUES (5, 1, 1, -1, 1, 0)");
    auto machines = table("Computers", "ComputerName");
    auto parts = table("Components", "Computer");
    auto logs = table("Service", "Item");
    parts->setMaster(machines.get(), "ID", "ComputerID");
    logs->setMaster(parts.get(), "ID", "ItemID");
    machines->open();
    parts->open();
    logs->open();
    ASSERT_TRUE(machines->locate("Name", "zeta"));
    ASSERT_TRUE(parts->locate("Description", "Memory"));
    // Memory has ID 2, and Service row 1 is the only row with ItemID 2.
    EXPECT_EQ(column(*logs, "ID"), (QStringList{"1"}));
    parts->first(); // Disk
    // Moving the middle dataset refreshes the one below it: Disk (ID 1) matches only row 5.
    EXPECT_EQ(column(*logs, "ID"), (QStringList{"5"}));
    ASSERT_TRUE(machines->locate("Name", "beta")); // no parts, so no logs down the chain
    EXPECT_TRUE(parts->isEmpty());
    EXPECT_TRUE(logs->isEmpty());
    machines->insert(); // a new machine, not saved: nothing belongs to it yet
    EXPECT_TRUE(parts->isEmpty());
    EXPECT_TRUE(logs->isEmpty());
    machines->cancel();
}

TEST_F(DatasetTest, MovingAwayPostsAModifiedRowAndCancelsAnUnmodifiedOne)
{
    auto computers = table("Computers", "ComputerName");
    computers->open();
    computers->edit();
    // An edit with no changes is cancelled on moving away, so the state is back to Browse and
    // nothing is written.
    computers->next();
    EXPECT_EQ(computers->state(), DatasetState::Browse);
    computers->edit();
    computers->setValue("Description", "moved away");
    // After the first next() the cursor is on beta, so moving on posts beta's changed Description.
    computers->next();
    EXPECT_EQ(scalar("SELECT Description FROM Computers WHERE Name = 'beta'").toString(), "moved away");
}

TEST_F(DatasetTest, RequiredFieldsAndTextSizesAreCheckedBeforePosting)
{
    auto computers = table("Computers", "ComputerName");
    // The caption drives the wording of errors: a new row is called "New machine".
    computers->setRecordCaption("Machine", "Name", "machine list");
    computers->open();
    computers->insert();
    computers->setValue("Description", "no name yet");
    try {
        computers->post();
        FAIL() << "posted without a name";
    } catch (const AppError& e) {
        // The message joins the lowered caption, the field name and the rule.
        EXPECT_EQ(e.message(), "New machine: Name must have a value.");
    }
    EXPECT_EQ(computers->state(), DatasetState::Insert);
    computers->setValue("Name", "   ");
    // A value made only of spaces counts as missing, just like no value.
    EXPECT_THROW(computers->post(), AppError) << "a blank name is no name";
    computers->setValue("Name", "gamma");
    // Seventeen characters in Status, a field of 16 characters. The message must give the limit,
    // 16, and must not show the dataset's internal "tbl" name.
    computers->setValue("Status", QString(17, u'x'));
    try {
        computers->post();
        FAIL() << "posted an oversized status";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().startsWith("New machine: Status is too long")) << e.what();
        EXPECT_NE(e.message().indexOf("16"), -1) << e.what();
        EXPECT_EQ(e.message().indexOf("tbl"), -1) << "names an internal dataset: " << e.what();
    }
    EXPECT_EQ(computers->state(), DatasetState::Insert);
    // Sizes count characters: sixteen characters outside the basic plane fit in a field of 16.
    computers->setValue("Status", QString(16, u'x'));
    // Status now holds 16 plain characters, which fits, so the failure here comes from the memo
    // alone.
    computers->setValue("Notes", QString(schema::kMemoCharacters + 1, u'n'));
    EXPECT_THROW(computers->post(), AppError) << "a memo beyond its limit";
    computers->setValue("Notes", "short");
    QString wide;
    for (int i = 0; i < 16; ++i)
        wide += QString::fromUcs4(U"\U0001F5A5", 1);
    computers->setValue("Status", wide);
    computers->post();
    // SQLite's length() on text counts characters, so 16 confirms the characters were stored
    // whole.
    EXPECT_EQ(scalar("SELECT length(Status) FROM Computers WHERE Name = 'gamma'").toInt(), 16);
    // Editing back to plain characters covers the update path too. The count of 1 shows the edit
    // updated gamma rather than adding a row.
    computers->edit();
    computers->setValue("Status", QString(16, u'x'));
    computers->post();
    EXPECT_EQ(scalar("SELECT count(*) FROM Computers WHERE Name = 'gamma'").toInt(), 1);
    EXPECT_EQ(column(*computers, "Name"), (QStringList{"Alpha", "beta", "gamma", "zeta"}));
}

TEST_F(DatasetTest, DetailsFollowTheirMaster)
{
    auto computers = table("Computers", "ComputerName");
    auto components = table("Components", "Computer");
    components->setMaster(computers.get(), "ID", "ComputerID");
    computers->open();
    components->open();
    // Computers opens on its first row, Alpha (ID 2), so the detail already shows Alpha's parts
    // before any move.
    EXPECT_EQ(column(*components, "Description"), (QStringList{"Monitor"})); // Alpha
    computers->last(); // zeta
    EXPECT_EQ(column(*components, "Description"), (QStringList{"Disk", "Memory"}));
    computers->prior(); // beta has none
    EXPECT_TRUE(components->isEmpty());

    // A new detail row belongs to the current master.
    components->insert();
    components->setValue("Description", "Keyboard");
    components->post();
    // The current master is beta, whose ID is 3, and the detail filled in ComputerID from it.
    EXPECT_EQ(scalar("SELECT ComputerID FROM Components WHERE Description = 'Keyboard'").toInt(), 3);
    EXPECT_EQ(column(*components, "Description"), (QStringList{"Keyboard"}));

    // A pending detail edit is posted before the master moves.
    components->edit();
    components->setValue("Model", "K120");
    // Moving the master posts the pending Model first. The detail then follows Alpha and shows
    // Monitor.
    computers->first();
    EXPECT_EQ(scalar("SELECT Model FROM Components WHERE Description = 'Keyboard'").toString(), "K120");
    EXPECT_EQ(column(*components, "Description"), (QStringList{"Monitor"}));
}

TEST_F(DatasetTest, RefreshKeepsTheCurrentRowWhereItStillExists)
{
    auto computers = table("Computers", "ComputerName");
    computers->open();
    ASSERT_TRUE(computers->locate("Name", "beta"));
    // With no ID given, the database assigns the keys. Both new names sort before beta: aardvark,
    // Able, Alpha, beta, zeta.
    sql("INSERT INTO Computers (Name) VALUES ('aardvark'), ('Able')");
    computers->refresh();
    EXPECT_EQ(computers->value("Name").toString(), "beta");
    // The refresh keeps beta current, so its index moves from 1 to 3.
    EXPECT_EQ(computers->currentRow(), 3);

    // The current row deleted by someone else: the row now at its place becomes current.
    sql("DELETE FROM Computers WHERE Name = 'beta'");
    computers->refresh();
    // beta is gone, so the row now at index 3, zeta, becomes current.
    EXPECT_EQ(computers->value("Name").toString(), "zeta");
    sql("DELETE FROM Computers");
    computers->refresh();
    EXPECT_TRUE(computers->isEmpty());
    EXPECT_EQ(computers->currentRow(), -1);
}

TEST_F(DatasetTest, FiltersRestrictTheRowsAndCanChangeAtRunTime)
{
    auto service = table("Service", "Item");
    // The filter keeps Service rows 1, 2 and 4, dropping row 3, the only one with Done set.
    service->setFilter("NOT coalesce(\"Done\", 0)");
    service->open();
    EXPECT_EQ(column(*service, "ID"), (QStringList{"2", "1", "4"})); // by ItemID: -1, 2, 99
    auto values = table("CustomValues", "Record");
    // The filter is set before open() and before its rows exist. The ? is bound to "Computers" as
    // a value, not pasted into the text.
    values->setFilter("\"FieldType\" = ?", {"Computers"});
    sql("INSERT INTO CustomFields (ID, Description, FieldType) VALUES (1, 'Asset Tag', 'Computers'), (2, 'Bin', "
        "'Parts')");
    sql("INSERT INTO CustomValues (CustomFieldID, RecordID, Value, FieldType) VALUES (1, 5, 'AT5', 'Computers'), "
        "(2, 5, 'B7', 'Parts'), (1, 2, 'AT2', 'Computers')");
    values->open();
    // The Record index orders by RecordID: AT2 (record 2) comes before AT5 (record 5).
    EXPECT_EQ(column(*values, "Value"), (QStringList{"AT2", "AT5"}));
    values->setFilter("\"FieldType\" = ?", {"Parts"});
    // Changing the filter on an open dataset applies at once, with no reopen.
    EXPECT_EQ(column(*values, "Value"), (QStringList{"B7"}));
    values->setFiltered(false);
    // Turning filtering off shows all three CustomValues rows.
    EXPECT_EQ(values->rowCount(), 3);
}

TEST_F(DatasetTest, LookupAndCalculatedFields)
{
    auto vendors = table("Vendors", "Vendor");
    auto computers = table("Computers", "ComputerName");
    auto items = table("Components");
    auto products = table("SoftwareProducts", "Product");
    auto service = table("Service", "Item");
    service->setFilter("NOT coalesce(\"Done\", 0)");
    service->setFields({
        FieldSpec::lookup("VendorOrganisation", "VendorID", vendors.get(), "ID", "Organisation"),
        FieldSpec::lookup("ComputerName", "ComputerID", computers.get(), "ID", "Name"),
        FieldSpec::calculated("ItemDescription", 64,
            [](const FieldGetter& get) { return QVariant(get("Component").toString() + get("Software").toString()); }),
        FieldSpec::data("ID"),
        FieldSpec::data("ComputerID"),
        FieldSpec::data("ItemID"),
        FieldSpec::data("VendorID"),
        FieldSpec::data("Done"),
        FieldSpec::data("SoftwareID"),
        FieldSpec::lookup("Component", "ItemID", items.get(), "ID", "Description"),
        FieldSpec::lookup("Software", "SoftwareID", products.get(), "ProductID", "ProductName"),
    });
    for (Dataset* d :
        std::initializer_list<Dataset*>{vendors.get(), computers.get(), items.get(), products.get(), service.get()})
        d->open();
    // The fields are exactly the eleven declared, in the declared order; table columns left out,
    // such as Details, are not fields.
    ASSERT_EQ(service->fields().size(), 11u);
    EXPECT_EQ(service->fields()[2].name, "ItemDescription");
    EXPECT_EQ(service->fields()[3].name, "ID");
    EXPECT_EQ(service->findField("Details"), nullptr); // only declared fields

    struct Expected {
        int id;
        const char* vendor;
        const char* computer;
        const char* item;
    };
    const Expected expected[] = {
        {2, "acme supplies", "", "CAD"}, {1, "Harbour Systems", "zeta", "Memory"}, {4, "", "", ""}};
    for (const Expected& e : expected) {
        ASSERT_TRUE(service->locate("ID", e.id));
        EXPECT_EQ(service->asText("VendorOrganisation"), e.vendor) << e.id;
        EXPECT_EQ(service->asText("ComputerName"), e.computer) << e.id;
        EXPECT_EQ(service->asText("ItemDescription"), e.item) << e.id;
    }
    // Lookup fields cannot be written.
    EXPECT_THROW(service->setValue("ComputerName", "x"), AppError);

    // A changed vendor name is seen after the lookup dataset refreshes.
    sql("UPDATE Vendors SET Organisation = 'Harbour Group' WHERE ID = 1");
    // The lookup reads its value from the vendors dataset, so the new name shows only after that
    // dataset refreshes.
    vendors->refresh();
    ASSERT_TRUE(service->locate("ID", 1));
    EXPECT_EQ(service->asText("VendorOrganisation"), "Harbour Group");
}

TEST_F(DatasetTest, LiveQueriesPostBackToTheirTable)
{
    Query parts("Select * from Components where ComputerID<0");
    parts.setObjectName("qryParts");
    parts.setSourceTable("Components");
    parts.setDataDirectory(inventory.path());
    parts.open();
    EXPECT_TRUE(parts.isLive());
    // Only rows 4 and 5 have a negative ComputerID; row 6's 0 is not matched.
    EXPECT_EQ(column(parts, "Description"), (QStringList{"Spare fan", "Spare disk"}));
    // The last row is Spare disk, ID 5, which the SQL checks below read.
    parts.last();
    parts.edit();
    parts.setValue("Serial Number", "SN-77");
    parts.post();
    EXPECT_EQ(scalar("SELECT \"Serial Number\" FROM Components WHERE ID = 5").toString(), "SN-77");
    EXPECT_EQ(parts.value("Serial Number").toString(), "SN-77");
    parts.deleteRow();
    EXPECT_EQ(scalar("SELECT count(*) FROM Components WHERE ID = 5").toInt(), 0);
    // The deleted row also leaves the query's own rows, so one remains.
    EXPECT_EQ(parts.rowCount(), 1);

    // A live query of some columns keeps its own order and posts what it shows.
    Query named("select ID, Name, Status from Computers where ID > 0 order by Name COLLATE NOCASE desc");
    named.setSourceTable("Computers");
    named.setDataDirectory(inventory.path());
    named.open();
    EXPECT_TRUE(named.isLive());
    // The query's own ORDER BY (names descending, ignoring case) is kept, not replaced by the
    // table's order.
    EXPECT_EQ(column(named, "Name"), (QStringList{"zeta", "beta", "Alpha"}));
    // A live query's fields are only the selected columns.
    EXPECT_EQ(named.findField("VendorID"), nullptr);
    // first() here is zeta, whose Status the SQL check reads.
    named.first();
    named.edit();
    named.setValue("Status", "Needs Checking");
    named.post();
    EXPECT_EQ(scalar("SELECT Status FROM Computers WHERE Name = 'zeta'").toString(), "Needs Checking");

    Query joined("select c.Name, v.Organisation from Computers c join Vendors v on v.ID = c.VendorID");
    joined.setDataDirectory(inventory.path());
    joined.open();
    // With no source table declared, the query is read-only, and edit() is refused.
    EXPECT_FALSE(joined.isLive());
    EXPECT_EQ(joined.rowCount(), 3);
    EXPECT_THROW(joined.edit(), AppError);

    // Live is what is declared, not guessed from the text: an alias, a literal that reads
    // like a clause, or a join of the declared table's own columns.
    Query aliased("select p.ID, p.Description from Components p where p.Description <> 'from stock' "
                  "and p.ComputerID < 0");
    aliased.setSourceTable("Components");
    aliased.setDataDirectory(inventory.path());
    aliased.open();
    EXPECT_TRUE(aliased.isLive());
    aliased.first();
    aliased.edit();
    aliased.setValue("Description", "Spare fan 2");
    aliased.post();
    EXPECT_EQ(scalar("SELECT Description FROM Components WHERE ID = 4").toString(), "Spare fan 2");
    // Declared live but reading another table's column: refused when it opens, in words.
    Query mixed("select c.ID, c.Name, v.Organisation from Computers c join Vendors v on v.ID = c.VendorID");
    mixed.setSourceTable("Computers");
    mixed.setDataDirectory(inventory.path());
    // v.Organisation comes from Vendors, not the declared Computers table, so open() throws.
    EXPECT_THROW(mixed.open(), AppError);
}

TEST_F(DatasetTest, QueryDetailsFollowTheirMasterAndLookUpWithoutScanning)
{
    auto machines = table("Computers", "ComputerName"); // Alpha, beta, zeta
    machines->open();
    Query parts("select ID, ComputerID, Description from Components order by Description");
    parts.setSourceTable("Components");
    parts.setMaster(machines.get(), "ID", "ComputerID");
    parts.setDataDirectory(inventory.path());
    parts.open();
    // The query's own WHERE selects every component; the master link alone narrows them to
    // Alpha's.
    EXPECT_EQ(column(parts, "Description"), (QStringList{"Monitor"})); // Alpha is machine 2
    machines->last();
    EXPECT_EQ(column(parts, "Description"), (QStringList{"Disk", "Memory"}));
    machines->prior(); // beta has none
    EXPECT_TRUE(parts.isEmpty());
    // A new row of the detail belongs to the master's current row.
    machines->last();
    parts.insert();
    parts.setValue("Description", "Keyboard");
    parts.post();
    // The master is zeta again, so the new part is given ComputerID 1.
    EXPECT_EQ(scalar("SELECT ComputerID FROM Components WHERE Description = 'Keyboard'").toInt(), 1);

    // Lookups into a query: read rows by an index, live rows by a look-up in the database.
    Query names("select Name, \"Next Service\" from Computers");
    // The false makes the query read-only, while its field types still come from the declared
    // table.
    names.setSourceTable("Computers", false);
    names.setDataDirectory(inventory.path());
    names.open();
    EXPECT_FALSE(names.isLive());
    EXPECT_EQ(names.field("Next Service").type, schema::FieldType::Date) << "types come from the declared table";
    EXPECT_EQ(names.lookupValue("Name", "zeta", "Next Service").toDate(), QDate(2026, 1, 10));
    // A value that no row holds gives null rather than an error.
    EXPECT_TRUE(names.lookupValue("Name", "nobody", "Next Service").isNull());
    // Component 2 is Memory, one of zeta's parts, and the query is live.
    EXPECT_EQ(parts.lookupValue("ID", 2, "Description").toString(), "Memory");
}

TEST_F(DatasetTest, QueryParametersAreBoundAndReboundOnReopen)
{
    Query due("Select Computers.Name, Computers.\"Next Service\" from Computers where (Computers.\"Next Service\" < "
              ":Today) and (Computers.\"Next Service\" IS NOT NULL) order by Computers.Name");
    due.setDataDirectory(inventory.path());
    due.setParam("Today", QDate(2026, 1, 10));
    due.open();
    // The comparison is strict: zeta's 2026-01-10 is not less than 2026-01-10.
    EXPECT_TRUE(due.isEmpty()); // due on the day itself is not overdue
    due.close();
    due.setParam("Today", QDate(2026, 1, 11));
    due.open();
    EXPECT_EQ(column(due, "Name"), (QStringList{"zeta"}));
    // A filter's values bind beside the named parameters.
    due.close();
    due.setParam("Today", QDate(2027, 1, 1));
    // The '?' in quotes is literal text, so only one value is bound. zeta, the only machine with a
    // date, is excluded and nothing is left.
    due.setFilter("Name <> ? AND Name <> '?'", {"zeta"});
    due.open();
    EXPECT_TRUE(due.isEmpty());
    // Changing the filter on the open query reruns it, keeping the bound Today.
    due.setFilter("Name <> ?", {"nobody"});
    EXPECT_EQ(column(due, "Name"), (QStringList{"zeta"}));
    // A parameter that holds SQL is only ever a value.
    Query named("select ID from Computers where Name = :name");
    named.setDataDirectory(inventory.path());
    named.setParam("name", "x' OR '1'='1");
    named.open();
    // The quote-laden text is compared as a plain name. No machine has that name, so no row
    // matches.
    EXPECT_TRUE(named.isEmpty());
}

TEST_F(DatasetTest, PostNeverOverwritesAnotherUsersChange)
{
    auto vendors = table("Vendors", "Vendor");
    vendors->open();
    ASSERT_TRUE(vendors->locate("ID", 1));
    vendors->edit();
    vendors->setValue("Phone", "mine");
    // The other user changes Contact, a different field from the Phone edited here, and post() is
    // still refused.
    sql("UPDATE Vendors SET Contact = 'Theirs' WHERE ID = 1");
    try {
        vendors->post();
        FAIL() << "post overwrote a concurrent change";
    } catch (const AppError& e) {
        EXPECT_NE(e.message().indexOf("changed by another user"), -1) << e.what();
    }
    EXPECT_EQ(vendors->state(), DatasetState::Edit);
    // The refused post keeps both the Edit state and the typed value, so the user's change is not
    // lost.
    EXPECT_EQ(vendors->value("Phone").toString(), "mine");
    EXPECT_EQ(scalar("SELECT Contact FROM Vendors WHERE ID = 1").toString(), "Theirs");
    EXPECT_EQ(scalar("SELECT Phone FROM Vendors WHERE ID = 1").toString(), "555-1");
    // Cancel shows the record as it is stored now, without waiting for a refresh.
    vendors->cancel();
    EXPECT_EQ(vendors->value("Contact").toString(), "Theirs");
    EXPECT_EQ(vendors->value("Phone").toString(), "555-1");

    // Deleted meanwhile.
    vendors->edit();
    vendors->setValue("Phone", "mine again");
    sql("DELETE FROM Vendors WHERE ID = 1");
    try {
        vendors->post();
        FAIL() << "post into a deleted row";
    } catch (const AppError& e) {
        EXPECT_NE(e.message().indexOf("deleted by another user"), -1) << e.what();
    }
    EXPECT_EQ(vendors->state(), DatasetState::Edit);
    EXPECT_EQ(scalar("SELECT count(*) FROM Vendors WHERE ID = 1").toInt(), 0);
    // Cancel then takes it out of the list, rather than showing a blank row in its place;
    // it was the last row, so the one before it becomes current.
    vendors->cancel();
    EXPECT_EQ(column(*vendors, "Organisation"), (QStringList{"acme supplies", "Beacon IT"}));
    EXPECT_EQ(vendors->value("Organisation").toString(), "Beacon IT");
}

TEST_F(DatasetTest, AnEditStartsFromWhatTheUserWasShown)
{
    // The list shows vendor 1; another user changes it before this one starts typing.
    auto vendors = table("Vendors", "Vendor");
    // The caption with Organisation makes messages name the record as "Vendor Harbour Systems".
    vendors->setRecordCaption("Vendor", "Organisation");
    vendors->open();
    ASSERT_TRUE(vendors->locate("ID", 1));
    EXPECT_EQ(vendors->value("Contact").toString(), "Ann");
    sql("UPDATE Vendors SET Contact = 'Bea' WHERE ID = 1");
    try {
        vendors->setValue("Contact", "Annx"); // the first keystroke, typed over the stale "Ann"
        FAIL() << "an edit began over values the user never saw";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().startsWith("Vendor Harbour Systems was changed by another user")) << e.what();
    }
    // The refused keystroke does not start an edit: the state stays Browse and the row is reloaded
    // from storage.
    EXPECT_EQ(vendors->state(), DatasetState::Browse);
    EXPECT_EQ(vendors->value("Contact").toString(), "Bea") << "the record is shown as it is now";
    EXPECT_EQ(scalar("SELECT Contact FROM Vendors WHERE ID = 1").toString(), "Bea");

    // Now the user has seen it: the edit goes through.
    vendors->setValue("Contact", "Beatrice");
    // This edit began from the reloaded "Bea", so the post finds no conflict.
    vendors->post();
    EXPECT_EQ(scalar("SELECT Contact FROM Vendors WHERE ID = 1").toString(), "Beatrice");

}

// A vendor or machine chosen while another user deletes it: the post is refused in words
// and nothing names the deleted record; none (-1) and unchanged links are not looked at.
TEST_F(DatasetTest, APostNamingARecordDeletedMeanwhileIsRefused)
{
    auto computers = table("Computers", "ComputerName");
    computers->setRecordCaption("Machine", "Name");
    computers->open();
    ASSERT_TRUE(computers->locate("Name", "beta"));
    // beta is ID 3 with seeded vendor 1; setValue starts the edit.
    computers->setValue("VendorID", 3);
    sql("DELETE FROM Vendors WHERE ID = 3");
    try {
        computers->post();
        FAIL() << "a machine was saved naming a deleted vendor";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Machine beta: the vendor it names no longer exists; another user may "
                                              "have deleted it. Nothing was saved: choose another vendor, or cancel."));
    }
    EXPECT_EQ(computers->state(), DatasetState::Edit);
    // Nothing was saved: beta still holds vendor 1.
    EXPECT_EQ(scalar("SELECT VendorID FROM Computers WHERE ID = 3").toInt(), 1);
    // -1 means no vendor and is not checked against Vendors, so this post goes through.
    computers->setValue("VendorID", -1); // none
    computers->post();
    EXPECT_EQ(scalar("SELECT VendorID FROM Computers WHERE ID = 3").toInt(), -1);

    // A machine whose vendor is gone can still be renamed: only what changes is looked at.
    sql("DELETE FROM Vendors WHERE ID = 2");
    ASSERT_TRUE(computers->locate("Name", "Alpha"));
    // Alpha's vendor 2 is gone, but VendorID is unchanged, so only the new name is checked.
    computers->setValue("Name", "Alpha One");
    computers->post();
    EXPECT_EQ(scalar("SELECT Name FROM Computers WHERE ID = 2").toString(), "Alpha One");

    // A new component of a machine deleted meanwhile.
    auto components = table("Components");
    components->setRecordCaption("Part", "Description");
    components->open();
    components->insert();
    components->setValue("ComputerID", 3);
    components->setValue("Description", "Orphan");
    sql("DELETE FROM Computers WHERE ID = 3");
    // Machine 3 (beta) is gone, so the new part cannot name it, and nothing is stored.
    EXPECT_THROW(components->post(), AppError);
    EXPECT_EQ(scalar("SELECT count(*) FROM Components WHERE Description = 'Orphan'").toInt(), 0);
    components->setValue("ComputerID", 1);
    components->post();
    EXPECT_EQ(scalar("SELECT ComputerID FROM Components WHERE Description = 'Orphan'").toInt(), 1);
}

TEST_F(DatasetTest, AWriteThroughAnotherDatasetOfThisProgramIsNotAnotherUsersChange)
{
    // The main list shows vendor 2; the user's own edit dialog (a table of its own) changes it.
    auto list = table("Vendors", "Vendor");
    list->open();
    ASSERT_TRUE(list->locate("ID", 2));
    EXPECT_EQ(list->value("Phone").toString(), "555-2");
    auto dialog = table("Vendors", "Vendor");
    dialog->open();
    ASSERT_TRUE(dialog->locate("ID", 2));
    dialog->edit();
    dialog->setValue("Phone", "555-7");
    dialog->post();
    // The list shows the dialog's post without a refresh.
    EXPECT_EQ(list->value("Phone").toString(), "555-7") << "the list shows the dialog's change at once";
    // Starting an edit on the list here is not refused. A change made through sql(), as at 742,
    // would be.
    list->setValue("Contact", "Bobby");
    list->post();
    EXPECT_EQ(scalar("SELECT Contact || '/' || Phone FROM Vendors WHERE ID = 2").toString(), "Bobby/555-7");
}

TEST_F(DatasetTest, ABusyDatabaseIsReportedAndTheEditKept)
{
    // The timeout is lowered from the 2000 restored at the end, so the blocked post gives up
    // quickly.
    Connection::setBusyTimeout(20);
    auto vendors = table("Vendors", "Vendor");
    vendors->open();
    ASSERT_TRUE(vendors->locate("ID", 2));
    vendors->edit();
    vendors->setValue("Phone", "mine");
    // BEGIN IMMEDIATE takes SQLite's write lock and holds it until the ROLLBACK.
    sql("BEGIN IMMEDIATE"); // another user is in the middle of saving
    try {
        vendors->post();
        ADD_FAILURE() << "posted while another user held the lock";
    } catch (const AppError& e) {
        EXPECT_NE(e.message().indexOf("busy"), -1) << e.what();
    }
    // The busy failure keeps the row in Edit, so after the lock is released the same post
    // succeeds.
    EXPECT_EQ(vendors->state(), DatasetState::Edit);
    sql("ROLLBACK");
    vendors->post();
    EXPECT_EQ(scalar("SELECT Phone FROM Vendors WHERE ID = 2").toString(), "mine");
    Connection::setBusyTimeout(2000);
}

TEST_F(DatasetTest, EditStartsFromTheStoredRow)
{
    auto vendors = table("Vendors", "Vendor");
    vendors->open();
    ASSERT_TRUE(vendors->locate("ID", 3));
    sql("UPDATE Vendors SET Phone = '555-3' WHERE ID = 3");
    // An explicit edit() rereads the stored row, so it starts from the other user's '555-3'
    // without a conflict.
    vendors->edit();
    EXPECT_EQ(vendors->value("Phone").toString(), "555-3");
    vendors->setValue("Contact", "Cleo");
    vendors->post(); // no conflict: the edit began from the current values
    EXPECT_EQ(scalar("SELECT Contact || '/' || Phone FROM Vendors WHERE ID = 3").toString(), "Cleo/555-3");
}

TEST_F(DatasetTest, LocateIsExactAndSpareRowsAreOnlyNegativeKeys)
{
    auto components = table("Components", "ComponentName");
    components->open();
    EXPECT_TRUE(components->locate("Description", "Monitor"));
    EXPECT_EQ(components->value("ID").toInt(), 3);
    // Locate matches exactly, case included, so lower-case "monitor" is not found.
    EXPECT_FALSE(components->locate("Description", "monitor"));
    EXPECT_EQ(components->value("ID").toInt(), 3); // a failed locate does not move

    Query parts("Select * from Components where ComputerID<0");
    parts.setDataDirectory(inventory.path());
    parts.open();
    // The query's WHERE keeps only negative ComputerID values, so the 0 of "Odd zero" is left out.
    EXPECT_FALSE(parts.locate("Description", "Odd zero")); // ComputerID 0 is not a spare part
}

} // namespace
