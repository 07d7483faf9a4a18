/*
 * Tests the store entry points end to end: creating, installing, uninstalling and deleting
 * records, template lookups, and the gateway that finds them in keeper libraries. Each KeeperTest
 * works on its own temporary inventory. A test seeds rows with raw SQL, calls an entry point, then
 * checks the tables with count and scalar queries. The fillValid and storeNew overloads let
 * table-driven cases build a record the store would accept, change one field, and store it.
 * refusal turns the expected AppError into its message. Some cases load keeper libraries directly
 * with dlopen to check the gateway's error texts and how long a library stays loaded.
 */
#include "TestInventory.h"
#include "core/AppError.h"
#include "core/Settings.h"
#include "data/Database.h"
#include "records/InventoryObjects.h"
#include "records/StoreCalls.h"

#include <QFile>
#include <QScopeGuard>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <tuple>

namespace {

// Every entry point called through the real gateway on a temporary inventory.
class KeeperTest : public ::testing::Test {
protected:
    // Seeds rows with chosen keys, so a test can name those keys in later store calls and queries.
    void sql(const QString& statement) { inventory.sql(statement); }
    QVariant scalar(const QString& statement) { return inventory.scalar(statement); }
    // The default condition "1" is always true in SQL, so count(table) counts every row.
    int count(const QString& table, const QString& where = QStringLiteral("1"))
    {
        return inventory.count(table, where);
    }
    // The message with which a store call is refused; a failure when it is not.
    static QString refusal(const std::function<void()>& call)
    {
        // Returns the AppError message of the call. If the call returns normally, a non-fatal
        // failure is recorded and an empty string comes back, so the caller's startsWith or
        // contains check fails as well. Exceptions of other types are not caught here.
        try {
            call();
        } catch (const AppError& e) {
            return e.message();
        }
        ADD_FAILURE() << "the call was not refused";
        return {};
    }

    // gtest constructs a new fixture for each TEST_F, so every test starts from an empty
    // inventory; the helpers above all query this one.
    TestInventory inventory;
};

// Records filled so that the store accepts them (given vendor 1 and product 1); a test
// case changes what it is about.
void fillValid(TVendor& vendor)
{
    // A vendor needs only a non-blank Organisation; BadValuesAreRefusedAndWriteNothing shows a
    // blank or overlong one being refused.
    vendor.Organisation = "Harbour";
}
void fillValid(TComputer& machine)
{
    machine.Name = "WS-10";
    // -1 means no vendor; a negative key passes wherever a record may name none.
    machine.VendorID = -1;
    // kNoDate is written as NULL, which is how the machine test finds "Next Service IS NULL".
    machine.PurchaseDate = machine.NextService = kNoDate;
}
void fillValid(TPart& part)
{
    part.Description = "Disk";
    // -1 for both keys leaves the part on the shelf with no vendor, so no other rows are needed.
    part.ComputerID = part.VendorID = -1;
    part.PurchaseDate = kNoDate;
}
void fillValid(TSoftwareProduct& product)
{
    product.ProductName = "Office";
}
void fillValid(TSoftwareMedium& medium)
{
    // Product 1 must exist; tests that store media insert ProductID 1 first.
    medium.ProductID = 1;
    medium.VendorID = -1;
    medium.Media = "DVD";
    medium.Licenses = 1;
}
void fillValid(TSoftwareInstallation& installation)
{
    // Both keys must name existing rows; newInstallation replaces them with the keys under test.
    installation.ComputerID = installation.ProductID = 1;
}
void fillValid(TServiceLog& log)
{
    log.ComputerID = log.ItemID = log.SoftwareID = -1;
    // A service log without a vendor is refused ("log without a vendor"), so vendor 1 is set while
    // the machine, part and software keys stay -1.
    log.VendorID = 1;
    log.ServiceDate = log.RepairDate = kNoDate;
}

void storeNew(TVendor* vendor)
{
    // Each overload builds the call object and invokes it at once. This lets templates choose the
    // entry point from the record type alone.
    store::NewVendor()(vendor);
}
void storeNew(TComputer* machine)
{
    store::NewComputer()(machine);
}
void storeNew(TPart* part)
{
    store::NewPart()(part);
}
void storeNew(TSoftwareProduct* product)
{
    store::NewProduct()(product);
}
void storeNew(TSoftwareMedium* medium)
{
    store::NewMedium()(medium);
}
void storeNew(TSoftwareInstallation* installation)
{
    store::NewInstallation()(installation);
}
void storeNew(TServiceLog* log)
{
    store::NewServiceLog()(log);
}

// A call of a New entry point given no record.
template <typename Record> std::function<void()> storeNothing()
{
    // The cast selects the storeNew overload for Record, so the matching New entry point receives
    // a null record and must refuse it.
    return [] { storeNew(static_cast<Record*>(nullptr)); };
}

// A call storing a valid record after `change`.
template <typename Record> std::function<void()> storeValid(std::function<void(Record&)> change)
{
    // The record is built inside the callable, so each invocation stores a fresh record. change is
    // captured by value so it outlives the caller.
    return [change] {
        Record record;
        // Filling first means change only overrides the field under test. Every other field keeps
        // a value the store accepts.
        fillValid(record);
        change(record);
        storeNew(&record);
    };
}

std::function<void()> newPart(qint32 machine, qint32 vendor)
{
    // The returned callable stores one part with the two given keys; a negative key means none.
    return storeValid<TPart>([=](TPart& part) {
        part.ComputerID = machine;
        part.VendorID = vendor;
    });
}

std::function<void()> newMachine(qint32 vendor, qint32 partVendor, qint32 product)
{
    return storeValid<TComputer>([=](TComputer& machine) {
        machine.VendorID = vendor;
        // The part and installation are allocated here, handed to the machine's lists and never
        // deleted in this file.
        auto* part = new TPart;
        fillValid(*part);
        part->VendorID = partVendor;
        machine.Parts.Add(part);
        auto* installation = new TSoftwareInstallation;
        // The installation's ComputerID is not set. The machine test shows installations are
        // stored under the new machine's key.
        installation->ProductID = product;
        machine.Installations.Add(installation);
    });
}

std::function<void()> newInstallation(qint32 machine, qint32 product)
{
    return storeValid<TSoftwareInstallation>([=](TSoftwareInstallation& installation) {
        installation.ComputerID = machine;
        installation.ProductID = product;
    });
}

std::function<void()> newMedium(qint32 product, qint32 vendor)
{
    return storeValid<TSoftwareMedium>([=](TSoftwareMedium& medium) {
        medium.ProductID = product;
        medium.VendorID = vendor;
    });
}

std::function<void()> newLog(qint32 machine, qint32 item, qint32 software, qint32 vendor)
{
    return storeValid<TServiceLog>([=](TServiceLog& log) {
        log.ComputerID = machine;
        log.ItemID = item;
        log.SoftwareID = software;
        log.VendorID = vendor;
    });
}

std::function<void()> installPart(qint32 machine, qint32 part)
{
    // InstallPart takes two keys rather than a record, so the wrapper only defers the call until
    // the test runs it.
    return [=] { store::InstallPart()(machine, part); };
}

TEST_F(KeeperTest, NewVendorStoresEveryFieldAndBlanksEmptyOnes)
{
    TVendor vendor;
    vendor.ID = 999; // ignored: the table assigns the key
    vendor.Organisation = "Harbour Systems";
    vendor.PostalAddress.SetText("PO Box 12\nBramley\nBR4 8AB");
    vendor.Phone = "555-1";
    vendor.Email = "sales@harbour.example";
    store::NewVendor()(&vendor);
    // The first row gets key 1 although the record carried 999.
    EXPECT_EQ(scalar("SELECT ID FROM Vendors").toInt(), 1);
    EXPECT_EQ(scalar("SELECT \"Postal Address\" FROM Vendors").toString(), "PO Box 12\nBramley\nBR4 8AB");
    EXPECT_EQ(scalar("SELECT \"E-mail\" FROM Vendors").toString(), "sales@harbour.example");
    // Fields left unset are stored as NULL, not as empty strings.
    EXPECT_EQ(
        count("Vendors", "Contact IS NULL AND Fax IS NULL AND Notes IS NULL AND \"Physical Address\" IS NULL"), 1);

    // A vendor with nothing but a name is accepted too.
    TVendor onlyName;
    onlyName.Organisation = "Beacon IT";
    store::NewVendor()(&onlyName);
    EXPECT_EQ(count("Vendors"), 2);
}

// The libraries share the program's database settings: they write to the inventory the
// program opened, even after "Network Directory" names another one.
TEST_F(KeeperTest, LibrariesWorkOnTheInventoryTheProgramOpened)
{
    // Pins the libraries to this inventory. The guard clears the pin with an empty path even when
    // an assertion leaves the test early.
    SetOpenedInventory(inventory.path());
    const auto unpin = qScopeGuard([] { SetOpenedInventory(QString()); });
    TempDir elsewhere;
    createInventory(elsewhere.path());
    // "Network Directory" now names a second, empty inventory that the store must ignore.
    TestEnvironment::writeSetting(QStringLiteral("Network Directory"), elsewhere.path());

    TVendor vendor;
    fillValid(vendor);
    storeNew(&vendor);
    EXPECT_EQ(count("Vendors"), 1);
    // A separate connection, named "elsewhere", reads the second inventory, which must still hold
    // no vendors.
    Connection other(elsewhere.path(), QStringLiteral("elsewhere"));
    EXPECT_EQ(other.column(QStringLiteral("SELECT count(*) FROM Vendors")), QVariantList{0});
}

// What the gateway raises when a library cannot be loaded or lacks the entry point.
TEST_F(KeeperTest, GatewayFailureTexts)
{
    // Three ways the vendor library can fail: no file, a file that is not a library, or a real
    // library without the vendor entry point.
    enum class Library { Missing, NotALibrary, LacksTheEntryPoint };
    // start is the prefix the message must have, and mentions is text it must also contain. loaded
    // says whether the library itself loads, which decides between StoreEntryError and
    // StoreLoadError.
    const struct {
        Library library;
        const char* start;
        const char* mentions;
        bool loaded;
    } cases[] = {
        {Library::Missing, "[LoadLibrary Fail] GetLastError reports: 2 (", "VendorKeeper.so", false},
        {Library::NotALibrary, "[LoadLibrary Fail] GetLastError reports: 126 (", "VendorKeeper.so", false},
        {Library::LacksTheEntryPoint, "[GetProcAddress Fail] GetLastError reports: 127 (", "QN_Vendors_DeleteVendor",
            true},
    };
    // The real directory is saved and restored by the guard, so later tests still find the working
    // libraries.
    const QString before = StoreLibrary::directory();
    const auto restore = qScopeGuard([&] { StoreLibrary::setDirectory(before); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        // Each case gets a fresh folder. In the Missing case it stays empty, so VendorKeeper.so
        // does not exist.
        TempDir folder;
        const QString file = folder.filePath(QStringLiteral("VendorKeeper.so"));
        if (c.library == Library::LacksTheEntryPoint) {
            // A working keeper library copied under the vendor library's name. It loads, but
            // QN_Vendors_DeleteVendor is not among its symbols.
            ASSERT_TRUE(QFile::copy(before + QStringLiteral("/PartKeeper.so"), file));
        } else if (c.library == Library::NotALibrary) {
            QFile fake(file);
            ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
            // Plain text under a library name, so the loader refuses the file.
            fake.write("not a library");
        }
        StoreLibrary::setDirectory(folder.path());
        try {
            // Constructing the call object must already fail: the object is never invoked, and
            // reaching the next line counts as a failure.
            store::DeleteVendor();
            ADD_FAILURE() << "the entry point was found";
        } catch (const StoreLoadError& e) {
            EXPECT_FALSE(c.loaded) << e.what();
            EXPECT_TRUE(e.message().startsWith(QLatin1String(c.start))) << e.what();
            EXPECT_TRUE(e.message().contains(QLatin1String(c.mentions))) << e.what();
        } catch (const StoreEntryError& e) {
            EXPECT_TRUE(c.loaded) << e.what();
            EXPECT_TRUE(e.message().startsWith(QLatin1String(c.start))) << e.what();
            EXPECT_TRUE(e.message().contains(QLatin1String(c.mentions))) << e.what();
        }
    }
}

TEST_F(KeeperTest, PartsAreCreatedInstalledUninstalledAndDeleted)
{
    // Machine 7 exists only so the part can be installed in it further down.
    sql("INSERT INTO Computers (ID, Name) VALUES (7, 'WS-07')");
    TPart part;
    part.ComputerID = -1;
    part.Description = "Spare fan";
    part.VendorID = -1;
    part.PurchaseDate = daysFromDate(QDate(2026, 1, 31));
    part.Notes.SetText("from a retired machine");
    store::NewPart()(&part);
    // One concatenated value checks three columns at once. The -1 keys are stored as given, and
    // the day count comes back as ISO date text.
    EXPECT_EQ(scalar("SELECT ComputerID || '/' || VendorID || '/' || \"Purchase Date\" FROM Components").toString(),
        "-1/-1/2026-01-31");
    // Text fields the record leaves empty are stored as NULL.
    EXPECT_EQ(count("Components", "\"Serial Number\" IS NULL AND Make IS NULL"), 1);

    TPart undated;
    undated.ComputerID = -1;
    undated.Description = "Cable";
    undated.VendorID = -1;
    undated.PurchaseDate = kNoDate;
    store::NewPart()(&undated);
    // kNoDate becomes NULL, so only the undated cable matches.
    EXPECT_EQ(count("Components", "\"Purchase Date\" IS NULL"), 1);

    // Part 1 is the spare fan, the first row written to the empty Components table.
    store::InstallPart()(7, 1);
    EXPECT_EQ(scalar("SELECT ComputerID FROM Components WHERE ID = 1").toInt(), 7);
    store::UninstallPart()(1);
    // Uninstalling returns the part to the shelf by setting ComputerID back to -1.
    EXPECT_EQ(scalar("SELECT ComputerID FROM Components WHERE ID = 1").toInt(), -1);
    EXPECT_THROW(store::InstallPart()(7, 42), AppError); // no such part

    // Both custom values carry RecordID 1. Only the one typed 'Parts' belongs to part 1, so
    // deleting the part must select by FieldType as well as by key.
    sql("INSERT INTO CustomValues (CustomFieldID, RecordID, Value, FieldType) VALUES (1, 1, 'Bin A', 'Parts'), "
        "(1, 1, 'AT1', 'Computers')");
    store::DeletePart()(1);
    EXPECT_EQ(count("Components", "ID = 1"), 0);
    EXPECT_EQ(count("CustomValues", "FieldType = 'Parts'"), 0);
    EXPECT_EQ(count("CustomValues", "FieldType = 'Computers'"), 1); // another record's value stays
}

TEST_F(KeeperTest, NewMachineWritesItsPartsAndInstallationsTogether)
{
    sql("INSERT INTO Vendors (ID, Organisation) VALUES (3, 'Harbour')");
    sql("INSERT INTO SoftwareProducts (ProductID, ProductName) VALUES (4, 'Office')");
    TComputer machine;
    machine.Name = "WS-01";
    machine.User = "Ann";
    machine.VendorID = 3;
    machine.NextService = kNoDate;
    machine.PurchaseDate = daysFromDate(QDate(2026, 12, 13));
    machine.Status = "OK";
    const std::tuple<const char*, const char*, QDate> parts[] = {
        {"Disk", "DK-4471", QDate(2026, 11, 30)}, {"Memory", "MM-0082", QDate(2025, 2, 1)}};
    for (const auto& [description, serial, bought] : parts) {
        auto* part = new TPart;
        part->Description = description;
        part->SerialNumber = serial;
        part->ComputerID = 555; // the new machine's key is used instead
        part->VendorID = description[0] == 'D' ? 3 : -1;
        part->PurchaseDate = daysFromDate(bought);
        machine.Parts.Add(part);
    }
    auto* office = new TSoftwareInstallation;
    office->ProductID = 4;
    machine.Installations.Add(office);
    store::NewComputer()(&machine);
    const int id = scalar("SELECT ID FROM Computers WHERE Name = 'WS-01'").toInt();
    EXPECT_EQ(scalar("SELECT \"Desk/User\" FROM Computers").toString(), "Ann");
    EXPECT_EQ(count("Computers", "\"Next Service\" IS NULL AND \"Purchase Date\" = '2026-12-13'"), 1);
    EXPECT_EQ(count("Components", QStringLiteral("ComputerID = %1").arg(id)), 2);
    EXPECT_EQ(count("Components", "VendorID = 3"), 1);
    EXPECT_EQ(scalar("SELECT group_concat(Description || '/' || \"Serial Number\" || '/' || \"Purchase Date\", ' ') "
                     "FROM (SELECT * FROM Components ORDER BY ID)")
                  .toString(),
        "Disk/DK-4471/2026-11-30 Memory/MM-0082/2025-02-01");
    EXPECT_EQ(count("InstalledSoftware", QStringLiteral("ComputerID = %1 AND ProductID = 4").arg(id)), 1);
}

TEST_F(KeeperTest, NewMachineRollsBackWholeWhenOnePartFails)
{
    sql("INSERT INTO SoftwareProducts (ProductID, ProductName) VALUES (1, 'Office')");
    TComputer machine;
    machine.Name = "WS-02";
    machine.VendorID = -1;
    machine.PurchaseDate = machine.NextService = kNoDate;
    for (const char* description : {"Disk", ""}) { // the second part has no description: refused
        auto* part = new TPart;
        part->Description = description;
        part->VendorID = -1;
        part->PurchaseDate = kNoDate;
        machine.Parts.Add(part);
    }
    auto* install = new TSoftwareInstallation;
    install->ProductID = 1;
    machine.Installations.Add(install);
    EXPECT_TRUE(refusal([&] { store::NewComputer()(&machine); }).contains("Description"));
    EXPECT_EQ(count("Computers"), 0);
    EXPECT_EQ(count("Components"), 0);
    EXPECT_EQ(count("InstalledSoftware"), 0);
}

TEST_F(KeeperTest, DeletesLeaveNoOrphans)
{
    // Builds a small graph in which vendor 1, machine 1 and product 1 are each referenced from
    // several tables, alongside rows that must survive.
    sql("INSERT INTO Vendors (ID, Organisation) VALUES (1, 'Harbour'), (2, 'Beacon')");
    sql("INSERT INTO Computers (ID, Name, VendorID) VALUES (1, 'WS-01', 1), (2, 'WS-02', 2)");
    sql("INSERT INTO Components (ID, ComputerID, Description, VendorID) VALUES (1, 1, 'Disk', 1), (2, 2, 'Memory', 2)");
    sql("INSERT INTO SoftwareProducts (ProductID, ProductName) VALUES (1, 'Office'), (2, 'CAD')");
    sql("INSERT INTO SoftwareMedia (MediaID, ProductID, VendorID, Media, Licenses) VALUES (1, 1, 1, 'DVD', 5), "
        "(2, 2, 2, 'DVD', 1)");
    sql("INSERT INTO InstalledSoftware (ID, ComputerID, ProductID) VALUES (1, 1, 1), (2, 2, 1), (3, 1, 2)");
    sql("INSERT INTO DefaultComputers (ID, Description, VendorID) VALUES (1, 'Desk PC', 1)");
    sql("INSERT INTO DefaultComponents (ID, ComputerID, Description, VendorID) VALUES (1, 1, 'Disk', 1)");
    sql("INSERT INTO DefaultInstalledSoftware (ID, ComputerID, ProductID) VALUES (1, 1, 1), (2, 1, 2)");
    // Service log 1 names machine 1, part 1, software 1 and vendor 1. The checks below show it
    // keeps those keys after they are deleted.
    sql("INSERT INTO Service (ID, ComputerID, ItemID, SoftwareID, VendorID, Done) VALUES (1, 1, 1, 1, 1, 0)");
    // One custom value of each kind, all with RecordID 1. Each delete must remove only the values
    // of its own FieldType.
    sql("INSERT INTO CustomValues (CustomFieldID, RecordID, Value, FieldType) VALUES (1, 1, 'v', 'Vendors'), "
        "(2, 1, 'm', 'Computers'), (3, 1, 'i', 'Installations'), (4, 1, 'p', 'Products'), (5, 1, 'd', 'Media'), "
        "(6, 1, 's', 'Servicing')");

    // A vendor: every reference becomes "no vendor"; the service log keeps its key.
    store::DeleteVendor()(1);
    // Only Beacon, vendor 2, remains.
    EXPECT_EQ(count("Vendors"), 1);
    for (const char* table : {"Computers", "Components", "SoftwareMedia", "DefaultComputers", "DefaultComponents"})
        EXPECT_EQ(count(QLatin1String(table), "VendorID = 1"), 0) << table;
    // References to the deleted vendor become -1 rather than being removed with their rows.
    EXPECT_EQ(scalar("SELECT VendorID FROM Computers WHERE ID = 1").toInt(), -1);
    EXPECT_EQ(scalar("SELECT VendorID FROM Service WHERE ID = 1").toInt(), 1);
    EXPECT_EQ(count("CustomValues", "FieldType = 'Vendors'"), 0);

    // A machine: its parts go to the shelf, its installations go.
    store::DeleteComputer()(1);
    EXPECT_EQ(count("Computers", "ID = 1"), 0);
    // Part 1 stays in Components but goes back to the shelf, ComputerID -1.
    EXPECT_EQ(scalar("SELECT ComputerID FROM Components WHERE ID = 1").toInt(), -1);
    EXPECT_EQ(count("InstalledSoftware", "ComputerID = 1"), 0);
    EXPECT_EQ(count("CustomValues", "FieldType IN ('Computers', 'Installations')"), 0);
    // The service log still names machine 1 after the machine is gone.
    EXPECT_EQ(scalar("SELECT ComputerID FROM Service WHERE ID = 1").toInt(), 1);

    // A product: its media, installations and template software go.
    store::DeleteProduct()(1);
    EXPECT_EQ(count("SoftwareProducts", "ProductID = 1"), 0);
    EXPECT_EQ(count("SoftwareMedia", "ProductID = 1"), 0);
    EXPECT_EQ(count("InstalledSoftware", "ProductID = 1"), 0);
    EXPECT_EQ(count("DefaultInstalledSoftware", "ProductID = 1"), 0);
    // Template software of product 2 is untouched by deleting product 1.
    EXPECT_EQ(count("DefaultInstalledSoftware", "ProductID = 2"), 1);
    EXPECT_EQ(count("CustomValues", "FieldType IN ('Products', 'Media')"), 0);

    // A medium, an installation and a service log: just their rows and values.
    store::DeleteMedium()(2);
    EXPECT_EQ(count("SoftwareMedia"), 0);
    // Installation 3 was on machine 1 and already went with it, so this deletes a key that is no
    // longer present and must not throw.
    store::DeleteInstallation()(3);
    EXPECT_EQ(count("InstalledSoftware"), 0);
    store::DeleteServiceLog()(1);
    EXPECT_EQ(count("Service"), 0);
    // The last value, 'Servicing', goes with log 1; every other kind was removed with its own
    // record above.
    EXPECT_EQ(count("CustomValues"), 0);
}

TEST_F(KeeperTest, ServiceMediaInstallationAndProductRows)
{
    sql("INSERT INTO Vendors (ID, Organisation) VALUES (2, 'Harbour')");
    sql("INSERT INTO Computers (ID, Name) VALUES (3, 'WS-03')");
    // Part 4 is on the shelf, and the log below names it by ItemID alone.
    sql("INSERT INTO Components (ID, ComputerID, Description) VALUES (4, -1, 'Fan')");
    TServiceLog log;
    log.ComputerID = -1;
    log.ItemID = 4;
    log.SoftwareID = -1;
    log.VendorID = 2;
    log.ServiceDate = daysFromDate(QDate(2026, 5, 1));
    log.RepairDate = kNoDate;
    log.Technician = "R. Patel";
    log.Details.SetText("Removed component.\nChecked fan.");
    store::NewServiceLog()(&log);
    // coalesce exposes the NULL repair date as "blank". Done comes back as 0 although the record
    // never set it here.
    EXPECT_EQ(scalar("SELECT ComputerID || '/' || ItemID || '/' || SoftwareID || '/' || Done || '/' || "
                     "\"Service Date\" || '/' || coalesce(\"Repair Date\", 'blank') FROM Service")
                  .toString(),
        "-1/4/-1/0/2026-05-01/blank");
    // A multi-line memo is stored with its line breaks intact.
    EXPECT_EQ(scalar("SELECT Details FROM Service").toString(), "Removed component.\nChecked fan.");

    TSoftwareProduct product;
    product.ProductName = "Office";
    product.Publisher = "Microsoft";
    product.Version = "2021";
    store::NewProduct()(&product);
    // Platform was not set, so it is NULL.
    EXPECT_EQ(count("SoftwareProducts", "ProductName = 'Office' AND Platform IS NULL"), 1);

    TSoftwareMedium medium;
    // Product 1 is the Office product just stored, the first row in an empty table.
    medium.ProductID = 1;
    medium.VendorID = -1;
    medium.Media = "DVD";
    medium.Licenses = 25;
    store::NewMedium()(&medium);
    EXPECT_EQ(scalar("SELECT Licenses FROM SoftwareMedia WHERE ProductID = 1").toInt(), 25);
    EXPECT_EQ(count("SoftwareMedia", "SerialNo IS NULL"), 1);

    TSoftwareInstallation installation;
    // Machine 3 was seeded at the top of the test.
    installation.ComputerID = 3;
    installation.ProductID = 1;
    store::NewInstallation()(&installation);
    EXPECT_EQ(count("InstalledSoftware", "ComputerID = 3 AND ProductID = 1 AND Notes IS NULL"), 1);
}

TEST_F(KeeperTest, TemplatesComeBackFilled)
{
    // The embedded newline gives Notes two lines, which the check Notes.Count() == 2 relies on.
    sql("INSERT INTO DefaultComputers (ID, Description, Location, \"Desk/User\", VendorID, Make, Model, "
        "\"Warranty Details\", Notes, Status) VALUES (4, 'Desk PC', 'Floor 1', 'Reception', 2, 'Dell', 'OptiPlex', "
        "'3 years', 'line one\nline two', 'OK')");
    // Component 3 has ComputerID -1, so it is not part of template 4. Component 2 has a NULL
    // vendor.
    sql("INSERT INTO DefaultComponents (ID, ComputerID, Description, VendorID, Make) VALUES (1, 4, 'Disk', 2, 'WD'), "
        "(2, 4, 'Memory', NULL, 'Crucial'), (3, -1, 'Spare keyboard', 1, 'Logitech')");
    sql("INSERT INTO DefaultInstalledSoftware (ID, ComputerID, ProductID) VALUES (1, 4, 7), (2, 4, 8)");

    {
        const auto machine = store::ComputerTemplateWithID()(4);
        ASSERT_NE(machine.get(), nullptr);
        EXPECT_EQ(machine->Description, "Desk PC");
        EXPECT_EQ(machine->User, "Reception");
        EXPECT_EQ(machine->VendorID, 2);
        EXPECT_EQ(machine->Notes.Count(), 2);
        // Only the two components with ComputerID 4 are attached to the template.
        ASSERT_EQ(machine->PartTemplates.Count(), 2);
        EXPECT_EQ(machine->PartTemplates.Items(0)->Description, "Disk");
        // A NULL vendor in the row comes back as -1.
        EXPECT_EQ(machine->PartTemplates.Items(1)->VendorID, -1);
        ASSERT_EQ(machine->InstallationTemplates.Count(), 2);
        // Installations keep ID order, so index 1 is the row with ProductID 8.
        EXPECT_EQ(machine->InstallationTemplates.Items(1)->ProductID, 8);
    }
    {
        const auto partTemplate = store::PartTemplateWithID();
        // The call object is kept and called twice: once for an existing key and once for a
        // missing one.
        const auto part = partTemplate(3);
        ASSERT_NE(part.get(), nullptr);
        EXPECT_EQ(part->Description, "Spare keyboard");
        EXPECT_EQ(part->ComputerID, -1);
        EXPECT_EQ(part->Make, "Logitech");
        // An unknown template key is refused with AppError instead of returning a null record.
        EXPECT_THROW(partTemplate(99), AppError);
    }
}

// A returned record keeps its library loaded, so the record is destroyed first.
TEST_F(KeeperTest, ReturnedRecordsKeepTheirLibraryUntilTheyAreGone)
{
    sql("INSERT INTO DefaultComponents (ID, ComputerID, Description) VALUES (1, -1, 'Spare mouse')");
    const QByteArray path = QFile::encodeName(StoreLibrary::directory() + QStringLiteral("/PartTemplateKeeper.so"));
    // RTLD_NOLOAD returns a handle only when the library is already loaded, and never loads it.
    // dlclose drops the extra reference the probe took.
    const auto loaded = [&] {
        void* handle = dlopen(path.constData(), RTLD_NOW | RTLD_NOLOAD);
        if (handle)
            dlclose(handle);
        return handle != nullptr;
    };
    std::optional<store::Returned<TPartTemplate>> part;
    // The temporary call object is destroyed at the end of this statement, so only the Returned
    // value can be keeping the library loaded.
    part.emplace(store::PartTemplateWithID()(1)); // the call object is gone at once
    EXPECT_EQ((*part)->Description, "Spare mouse");
    EXPECT_TRUE(loaded());
    // Destroying the record releases the last reference, so the library must now be unloaded.
    part.reset();
    EXPECT_FALSE(loaded());
}

// A template record is destroyed after the library that made it is gone: its code, virtual
// tables and type information must not live in that library.
TEST_F(KeeperTest, TemplateRecordsOutliveTheLibraryThatMadeThem)
{
    sql("INSERT INTO DefaultComputers (ID, Description) VALUES (4, 'Desk PC')");
    sql("INSERT INTO DefaultComponents (ID, ComputerID, Description) VALUES (1, 4, 'Disk'), (2, -1, 'Spare mouse')");
    sql("INSERT INTO DefaultInstalledSoftware (ID, ComputerID, ProductID) VALUES (1, 4, 7)");
    const struct {
        const char* library;
        const char* entry;
        qint32 key;
    } cases[] = {
        {"MachineTemplateKeeper", "QN_ComputerTemplates_WithID", 4},
        {"PartTemplateKeeper", "QN_PartTemplates_WithID", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.library);
        const QByteArray path = QFile::encodeName(StoreLibrary::directory() + u'/' + QLatin1String(c.library) + ".so");
        // The library is opened directly, bypassing the gateway, so this handle is its only
        // reference.
        void* handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        // The entry point hands back a raw pointer that the test must delete itself.
        auto* withId = reinterpret_cast<TInventoryItem* (*)(qint32)>(dlsym(handle, c.entry));
        ASSERT_NE(withId, nullptr) << dlerror();
        TInventoryItem* record = withId(c.key);
        // When the entry point returns null, QN_LastError supplies the reason for the failure
        // message.
        ASSERT_NE(record, nullptr) << QN_LastError();
        dlclose(handle);
        // This confirms the library is really unloaded before the record is used, so the code
        // below cannot rely on it.
        ASSERT_EQ(dlopen(path.constData(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "the library stayed loaded";

        // dynamic_cast needs the record's type information after the library is gone, which is the
        // point of the test.
        if (auto* machine = dynamic_cast<TComputerTemplate*>(record)) {
            ASSERT_EQ(machine->PartTemplates.Count(), 1);
            EXPECT_EQ(machine->PartTemplates.Items(0)->Description, "Disk");
            EXPECT_EQ(machine->InstallationTemplates.Count(), 1);
        } else {
            auto* part = dynamic_cast<TPartTemplate*>(record);
            ASSERT_NE(part, nullptr);
            EXPECT_EQ(part->Description, "Spare mouse");
        }
        delete record; // runs the records' own destructors
    }
}

TEST_F(KeeperTest, MissingRecordsAreRefusedWithAMessage)
{
    // kind is the record name that the refusal message must contain.
    const struct {
        std::function<void()> call;
        const char* kind;
    } cases[] = {
        {storeNothing<TVendor>(), "vendor"},
        {storeNothing<TPart>(), "part"},
        {storeNothing<TServiceLog>(), "service log"},
        {storeNothing<TComputer>(), "machine"},
        {storeNothing<TSoftwareMedium>(), "software medium"},
        {storeNothing<TSoftwareInstallation>(), "software installation"},
        {storeNothing<TSoftwareProduct>(), "software product"},
    };
    for (const auto& c : cases) {
        const QString message = refusal(c.call);
        EXPECT_TRUE(message.contains(QLatin1String(c.kind))) << c.kind << ": " << message.toStdString();
    }

    // A missing entry in a new machine's lists: the machine is not written either.
    sql("INSERT INTO SoftwareProducts (ProductID, ProductName) VALUES (1, 'Office')");
    // A null first part must be reported with its 1-based position. The machine row must not be
    // written either.
    EXPECT_TRUE(refusal(storeValid<TComputer>([](TComputer& machine) {
        machine.Parts.Add(nullptr);
    })).contains("Part 1 of the new machine is missing"));
    // The first installation is valid and the second is null, so the message names installation 2.
    EXPECT_TRUE(refusal(storeValid<TComputer>([](TComputer& machine) {
        auto* office = new TSoftwareInstallation;
        office->ProductID = 1;
        machine.Installations.Add(office);
        machine.Installations.Add(nullptr);
    })).contains("Software installation 2 of the new machine is missing"));
    // Neither refused machine left a machine row or an installation behind.
    EXPECT_EQ(count("Computers"), 0);
    EXPECT_EQ(count("InstalledSoftware"), 0);
}

// A key of 0 or more must name a record that exists when the row is written; a negative
// key means none and passes only where a record may name none.
TEST_F(KeeperTest, KeysMustNameExistingRecords)
{
    sql("INSERT INTO Vendors (ID, Organisation) VALUES (1, 'Harbour')");
    sql("INSERT INTO Computers (ID, Name) VALUES (1, 'WS-01'), (2, 'WS-02')");
    sql("INSERT INTO Components (ID, ComputerID, Description) VALUES (1, -1, 'Spare fan')");
    sql("INSERT INTO SoftwareProducts (ProductID, ProductName) VALUES (1, 'Office')");
    // Key 2 now names no row, like a machine another user removed.
    store::DeleteComputer()(2); // deleted by another user a moment ago
    // No seeded table comes near this key, so it never names a row.
    const qint32 missing = 999999;

    // Each entry expects a message prefix. "machine 0" and "vendor 0" show that 0 counts as a key
    // that must exist, whereas -1 means none.
    const struct {
        const char* what;
        std::function<void()> call;
        const char* message;
    } refused[] = {
        {"part into a deleted machine", installPart(2, 1),
            "The machine this part is to be installed in no longer exists; it may have been deleted by another user. "
            "Nothing was saved."},
        {"part into an unknown machine", installPart(missing, 1), "The machine this part is to be installed in no "},
        {"part into no machine", installPart(-1, 1), "The machine this part is to be installed in must be chosen."},
        {"new part in machine 0", newPart(0, -1), "The machine this part is to be installed in no longer exists"},
        {"new part of an unknown vendor", newPart(-1, missing), "The vendor of this part no longer exists"},
        {"machine of an unknown vendor", newMachine(missing, -1, 1), "The vendor of this machine no longer exists"},
        {"machine with a part of vendor 0", newMachine(-1, 0, 1),
            "The vendor of part 1 of the new machine no longer exists"},
        {"machine with unknown software", newMachine(-1, -1, missing),
            "The software product of installation 1 of the new machine no longer exists"},
        {"machine with software of no product", newMachine(-1, -1, -1),
            "The software product of installation 1 of the new machine must be chosen."},
        {"installation on a deleted machine", newInstallation(2, 1),
            "The machine this software is to be installed on no longer exists"},
        {"installation on no machine", newInstallation(-1, 1),
            "The machine this software is to be installed on must be chosen."},
        {"installation of an unknown product", newInstallation(1, missing),
            "The software product to be installed no longer exists"},
        {"installation of no product", newInstallation(1, -1), "The software product to be installed must be chosen."},
        {"medium of an unknown product", newMedium(missing, -1),
            "The software product of this medium no longer exists"},
        {"medium of no product", newMedium(-1, -1), "The software product of this medium must be chosen."},
        {"medium of an unknown vendor", newMedium(1, missing), "The vendor of this medium no longer exists"},
        {"log of a deleted machine", newLog(2, -1, -1, 1), "The machine this service log is for no longer exists"},
        {"log of an unknown part", newLog(-1, missing, -1, 1), "The part this service log is for no longer exists"},
        {"log of unknown software", newLog(-1, -1, missing, 1),
            "The software product this service log is for no longer exists"},
        {"log of an unknown vendor", newLog(1, -1, -1, missing),
            "The service vendor of this service log no longer exists"},
        {"log without a vendor", newLog(1, -1, -1, -1), "The service vendor of this service log must be chosen."},
    };
    // Besides its own prefix, every refusal must end by saying nothing was saved.
    for (const auto& c : refused) {
        const QString message = refusal(c.call);
        EXPECT_TRUE(message.startsWith(QLatin1String(c.message))) << c.what << ": " << message.toStdString();
        EXPECT_TRUE(message.endsWith("Nothing was saved.")) << c.what << ": " << message.toStdString();
    }
    // Only machine 1 remains, since machine 2 was deleted, and the shelf part was not moved by any
    // refused installation.
    EXPECT_EQ(count("Computers"), 1);
    EXPECT_EQ(count("Components", "ComputerID = -1"), 1);
    for (const char* table : {"InstalledSoftware", "SoftwareMedia", "Service"})
        EXPECT_EQ(count(QLatin1String(table)), 0) << table;

    // None where none is allowed, and keys of records that exist.
    const std::function<void()> accepted[] = {newPart(-1, -1), newPart(1, 1), installPart(1, 1), newMachine(-1, -1, 1),
        newMachine(1, 1, 1), newInstallation(1, 1), newMedium(1, -1), newMedium(1, 1), newLog(-1, 1, -1, 1),
        newLog(1, -1, 1, 1)};
    for (const auto& call : accepted)
        EXPECT_NO_THROW(call());
    EXPECT_EQ(count("Components", "ComputerID = 1"), 2);
    EXPECT_EQ(count("Computers"), 3);
    EXPECT_EQ(count("InstalledSoftware"), 3);
    EXPECT_EQ(count("SoftwareMedia"), 2);
    EXPECT_EQ(count("Service"), 2);
}

// Values the store refuses, with the kind of record and the field in the message; nothing
// is written. Sizes count characters, not UTF-16 units.
TEST_F(KeeperTest, BadValuesAreRefusedAndWriteNothing)
{
    sql("INSERT INTO Vendors (ID, Organisation) VALUES (1, 'Harbour')");
    sql("INSERT INTO SoftwareProducts (ProductID, ProductName) VALUES (1, 'Office')");
    // NaN, the infinities, 1e300, -2.0 and day 0.0 all appear among the refused dates below.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // The day count of the last date the store accepts. lastDay + 1.0 is refused, while lastDay +
    // 0.75 is still stored as 31 December 9999.
    const double lastDay = daysFromDate(QDate(9999, 12, 31));
    // 51 copies are 102 UTF-16 units but 51 characters. The limit counts characters, so the
    // message says 51.
    const QString desktop = QString::fromUtf8("\U0001F5A5"); // one character, two UTF-16 units

    const struct {
        const char* what;
        std::function<void()> call;
        const char* message;
    } refused[] = {
        {"vendor without a name", storeValid<TVendor>([](TVendor& v) { v.Organisation.clear(); }),
            "New vendor: Organisation must have a value. Nothing was saved."},
        {"vendor named by spaces", storeValid<TVendor>([](TVendor& v) { v.Organisation = " \t  "; }),
            "New vendor: Organisation must have a value."},
        {"vendor name too long", storeValid<TVendor>([](TVendor& v) { v.Organisation = QString(51, u'x'); }),
            "New vendor: Organisation is too long: it holds at most 50 characters, and this text has 51."},
        {"vendor name of 51 wide characters",
            storeValid<TVendor>([=](TVendor& v) { v.Organisation = desktop.repeated(51); }),
            "New vendor: Organisation is too long: it holds at most 50 characters, and this text has 51."},
        {"notes beyond the memo limit", storeValid<TVendor>([](TVendor& v) { v.Notes.SetText(QString(32001, u'n')); }),
            "New vendor: Notes is too long: it holds at most 32000 characters"},
        {"machine named by spaces", storeValid<TComputer>([](TComputer& m) { m.Name = "   "; }),
            "New machine: Name must have a value."},
        {"part described by spaces", storeValid<TPart>([](TPart& p) { p.Description = "\n "; }),
            "New part: Description must have a value."},
        {"product named by spaces",
            storeValid<TSoftwareProduct>([](TSoftwareProduct& p) { p.ProductName = QString(2, QChar(0xA0)); }),
            "New software product: Product must have a value."},
        {"medium of blank kind", storeValid<TSoftwareMedium>([](TSoftwareMedium& m) { m.Media = " "; }),
            "New software medium: Media must have a value."},
        {"purchase date not a number", storeValid<TPart>([=](TPart& p) { p.PurchaseDate = nan; }),
            "New part: Purchase Date is not a valid date; dates run from 1 January 1900 to 31 December 9999."},
        {"next service infinitely far", storeValid<TComputer>([=](TComputer& m) { m.NextService = infinity; }),
            "New machine: Next Service is not a valid date"},
        {"service date far beyond any calendar", storeValid<TServiceLog>([](TServiceLog& l) { l.ServiceDate = 1e300; }),
            "New service log: Service Date is not a valid date"},
        {"repair date before 1900", storeValid<TServiceLog>([](TServiceLog& l) { l.RepairDate = -2.0; }),
            "New service log: Completion Date is not a valid date"},
        {"the zero date of a fresh record", storeValid<TComputer>([](TComputer& m) { m.PurchaseDate = 0.0; }),
            "New machine: Date Purchased is not a valid date"},
        {"a date after 9999", storeValid<TPart>([=](TPart& p) { p.PurchaseDate = lastDay + 1.0; }),
            "New part: Purchase Date is not a valid date"},
        {"a date in a new machine's part", storeValid<TComputer>([=](TComputer& m) {
             // A bad date inside a new machine's part is reported with the part's own "New part:"
             // prefix, not the machine's.
             auto* part = new TPart;
             fillValid(*part);
             part->PurchaseDate = -infinity;
             m.Parts.Add(part);
         }),
            "New part: Purchase Date is not a valid date"},
    };
    // Only prefixes are compared, since some messages continue past the text given.
    for (const auto& c : refused) {
        const QString message = refusal(c.call);
        EXPECT_TRUE(message.startsWith(QLatin1String(c.message))) << c.what << ": " << message.toStdString();
    }
    // None of the refused records, including the machine with the bad part, wrote a row.
    for (const char* table : {"Computers", "Components", "SoftwareMedia", "Service"})
        EXPECT_EQ(count(QLatin1String(table)), 0) << table;
    // Only the seeded vendor and product remain.
    EXPECT_EQ(count("Vendors"), 1);
    EXPECT_EQ(count("SoftwareProducts"), 1);

    // The edges that pass: 50 characters however wide, the first and last dates, no date.
    EXPECT_NO_THROW(storeValid<TVendor>([=](TVendor& v) { v.Organisation = desktop.repeated(50); })());
    EXPECT_NO_THROW(storeValid<TVendor>([](TVendor& v) { v.Notes.SetText(QString(32000, u'n')); })());
    EXPECT_NO_THROW(storeValid<TPart>([](TPart& p) { p.PurchaseDate = daysFromDate(QDate(1900, 1, 1)); })());
    // A time of day on the last date still falls within 31 December 9999.
    EXPECT_NO_THROW(storeValid<TPart>([=](TPart& p) { p.PurchaseDate = lastDay + 0.75; })());
    EXPECT_EQ(count("Vendors", QStringLiteral("length(Organisation) = 50")), 1);
    // Both edge dates are stored as their ISO text.
    EXPECT_EQ(count("Components", "\"Purchase Date\" IN ('1900-01-01', '9999-12-31')"), 2);
}

} // namespace
