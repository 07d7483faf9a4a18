/*
 * Fills a newly made inventory database with reproducible sample data: vendors, products and their
 * media, machines with fitted parts and installations, spare parts, service logs, templates and
 * custom field values. fillDemoInventory checks the options and checks that every inventory table
 * is empty. It then runs a Generator inside one transaction and rolls back on any exception.
 * Generator draws every choice from one seeded Rng and writes each table through its own Inserter.
 * It keeps the keys it gets back in vectors that later steps pick from, so the steps must run in
 * run()'s order. The same seed and date give the same rows only while the sequence of draws stays
 * unchanged.
 */
#include "DemoData.h"

#include "core/AppError.h"
#include "data/Database.h"
#include "data/Schema.h"

#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <span>
#include <string_view>
#include <vector>

namespace {

// A small, fully specified generator so the same seed gives the same data everywhere.
class Rng {
public:
    // The seed is multiplied and offset, so seed 0 still gives a nonzero starting state.
    explicit Rng(quint64 seed) : m_state(seed * 0x9E3779B97F4A7C15ULL + 0x632BE59BD9B4E5ULL) { }
    // Each call advances the state by a fixed odd constant and returns it scrambled by three
    // xor-shift rounds with two multiplies. It relies only on quint64 wraparound, which behaves
    // the same on every platform.
    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Takes next() modulo n for a value in 0..n-1, and returns 0 when n is zero or negative, so an
    // empty range never divides by zero.
    int below(int n) { return n <= 0 ? 0 : int(next() % quint64(n)); }
    // Both ends are included: between(1, 3) is 1 + below(3), which is one of 1, 2 or 3.
    int between(int low, int high) { return low + below(high - low + 1); }
    // True for p draws in 100 on average: below(100) < 30 holds for the 30 values 0..29.
    bool percent(int p) { return below(100) < p; }
    // Picks a uniform element by the list's size; the list must hold at least one element.
    template <typename List> const auto& pick(const List& list)
    {
        return list[std::size_t(below(int(std::size(list))))];
    }
    QString serial(int length)
    {
        static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ0123456789";
        QString text(length, u' ');
        for (int i = 0; i < length; ++i)
            text[i] = QLatin1Char(alphabet[below(int(sizeof alphabet) - 1)]);
        return text;
    }

private:
    quint64 m_state;
};

// An invalid date, such as a machine with no next service, becomes a null QVariant and is bound as
// NULL. Valid dates are written as ISO text such as 2026-07-01.
QVariant date(const QDate& value)
{
    return value.isValid() ? QVariant(value.toString(Qt::ISODate)) : QVariant();
}

// Inserts rows into one table through a prepared statement, returning each new key.
class Inserter {
public:
    // The table must be known under the given file name, and each column is checked against it
    // only in debug builds, where Q_ASSERT is active. The insert is built from the columns in the
    // order given, and insert() binds values by that position.
    Inserter(const Connection& connection, const char* tableFile, std::initializer_list<const char*> columns)
    {
        const schema::TableDef* table = schema::findTable(QLatin1String(tableFile));
        QStringList fields;
        for (const char* column : columns) {
            Q_ASSERT(table->field(QLatin1String(column)));
            fields << QLatin1String(column);
        }
        m_table = table->name();
        m_query = connection.prepare(insertStatement(*table, fields));
    }

    // Values bind by position, so the list must match the constructor's columns in count and
    // order. Returns the new row's key from lastInsertId and counts the row for run()'s totals.
    int insert(std::initializer_list<QVariant> values)
    {
        int position = 0;
        for (const QVariant& value : values)
            m_query.bindValue(position++, value);
        execPrepared(m_query);
        ++m_count;
        return m_query.lastInsertId().toInt();
    }

    const QString& table() const { return m_table; }
    long long count() const { return m_count; }

private:
    QString m_table;
    QSqlQuery m_query;
    // Rows inserted through this object, reported per table by Generator::run.
    long long m_count = 0;
};

// One software catalogue entry, inserted as text in the field order Publisher, ProductName,
// Version, Platform.
struct Product {
    const char* publisher;
    const char* name;
    const char* version;
    const char* platform;
};

// Every entry becomes one product, in this order, so the product keys and the modulo walks in
// makeMachines and makeTemplates depend on these 42 entries.
const Product kProducts[] = {
    {"Microsoft", "Windows 10 Pro", "22H2", "PC"},
    {"Microsoft", "Windows 11 Pro", "23H2", "PC"},
    {"Microsoft", "Office Professional Plus", "2019", "Windows"},
    {"Microsoft", "Office Standard", "2021", "Windows"},
    {"Microsoft", "Visio Standard", "2021", "Windows"},
    {"Microsoft", "Project Professional", "2019", "Windows"},
    {"Microsoft", "Visual Studio Professional", "2022", "Windows"},
    {"Microsoft", "SQL Server Standard", "2019", "Windows"},
    {"Adobe", "Acrobat Standard", "2020", "Windows/Mac"},
    {"Adobe", "Photoshop Elements", "2023", "Windows/Mac"},
    {"Adobe", "InDesign", "CS6", "Windows/Mac"},
    {"Autodesk", "AutoCAD LT", "2022", "Windows"},
    {"Autodesk", "Revit", "2021", "Windows"},
    {"Corel", "CorelDRAW Graphics Suite", "2021", "Windows"},
    {"Sage", "Sage 50 Accounts", "v29", "Windows"},
    {"Intuit", "QuickBooks Desktop Pro", "2022", "Windows"},
    {"Symantec", "Endpoint Protection", "14.3", "Windows"},
    {"ESET", "Endpoint Security", "10.1", "Windows/Mac"},
    {"Sophos", "Intercept X", "2023.2", "Windows"},
    {"Mozilla", "Firefox ESR", "115", "Windows/Linux"},
    {"Mozilla", "Thunderbird", "115", "Windows/Linux"},
    {"Google", "Chrome Enterprise", "120", "Windows/Mac"},
    {"The Document Foundation", "LibreOffice", "7.6", "Windows/Linux"},
    {"7-Zip", "7-Zip", "23.01", "Windows"},
    {"VideoLAN", "VLC Media Player", "3.0", "Windows/Linux"},
    {"Oracle", "Java Runtime Environment", "8u391", "Windows"},
    {"Citrix", "Workspace App", "2311", "Windows"},
    {"VMware", "Workstation Pro", "17", "Windows/Linux"},
    {"TeamViewer", "TeamViewer Business", "15", "Windows/Mac"},
    {"Zoom", "Zoom Workplace", "5.17", "Windows/Mac"},
    {"Cisco", "AnyConnect Secure Mobility Client", "4.10", "Windows/Mac"},
    {"Veeam", "Agent for Windows", "6.0", "Windows"},
    {"Nuance", "Power PDF Standard", "4", "Windows"},
    {"MathWorks", "MATLAB", "R2023b", "Windows/Linux"},
    {"IBM", "SPSS Statistics", "29", "Windows/Mac"},
    {"Wolfram", "Mathematica", "13.3", "Windows/Linux"},
    {"Bentley", "MicroStation", "2023", "Windows"},
    {"Esri", "ArcGIS Pro", "3.2", "Windows"},
    {"Apple", "macOS Sonoma", "14", "Mac"},
    {"Canonical", "Ubuntu Desktop", "22.04 LTS", "PC"},
    {"Red Hat", "Enterprise Linux Workstation", "9", "PC"},
    {"Notepad++", "Notepad++", "8.6", "Windows"},
};

// kind is stored as the computer's description. It also chooses the LT, SRV or WS part of the
// name, and whether Desk/User holds a rack or a person.
struct Model {
    const char* make;
    const char* model;
    const char* kind; // description of the machine
};

// makeTemplates picks models by index, so reordering changes which model each template uses.
const Model kMachineModels[] = {
    {"Dell", "OptiPlex 7090", "Desktop workstation"},
    {"Dell", "OptiPlex 3080", "Desktop workstation"},
    {"Dell", "Latitude 5420", "Laptop"},
    {"Dell", "Precision 3660", "CAD workstation"},
    {"HP", "EliteDesk 800 G6", "Desktop workstation"},
    {"HP", "ProDesk 400 G7", "Desktop workstation"},
    {"HP", "EliteBook 840 G8", "Laptop"},
    {"HP", "ProLiant DL380 Gen10", "Server"},
    {"Lenovo", "ThinkCentre M720q", "Small form factor PC"},
    {"Lenovo", "ThinkPad T14", "Laptop"},
    {"Lenovo", "ThinkPad X1 Carbon", "Laptop"},
    {"Lenovo", "ThinkStation P340", "CAD workstation"},
    {"Apple", "iMac 24-inch", "Desktop workstation"},
    {"Apple", "MacBook Pro 14-inch", "Laptop"},
    {"Acer", "Veriton X2680G", "Desktop workstation"},
    {"Fujitsu", "Esprimo D7010", "Desktop workstation"},
};

// A component type, used alike for fitted parts, spare parts and part templates.
struct Part {
    const char* description;
    const char* make;
    const char* model;
};

// makeTemplates steps through these 24 entries by index modulo the array size, so the length
// decides which parts a template lists.
const Part kParts[] = {
    {"Intel Core i5-10500 CPU", "Intel", "BX8070110500"},
    {"Intel Core i7-11700 CPU", "Intel", "BX8070811700"},
    {"AMD Ryzen 5 5600G CPU", "AMD", "100-100000252BOX"},
    {"8 GB DDR4 memory module", "Kingston", "KVR26N19S8/8"},
    {"16 GB DDR4 memory module", "Crucial", "CT16G4DFRA32A"},
    {"32 GB DDR4 memory module", "Corsair", "CMK32GX4M2E3200"},
    {"256 GB NVMe SSD", "Samsung", "PM981a"},
    {"512 GB NVMe SSD", "Samsung", "970 EVO Plus"},
    {"1 TB SATA SSD", "Crucial", "MX500"},
    {"2 TB hard disk", "Seagate", "ST2000DM008"},
    {"Gigabit network adapter", "Intel", "I210-T1"},
    {"Wireless network adapter", "TP-Link", "Archer TX3000E"},
    {"24-inch monitor", "Dell", "P2422H"},
    {"27-inch monitor", "LG", "27UL500-W"},
    {"22-inch monitor", "Iiyama", "ProLite XU2294HSU"},
    {"Graphics card", "NVIDIA", "Quadro P1000"},
    {"Graphics card", "AMD", "Radeon Pro W5500"},
    {"DVD writer", "LG", "GH24NSD5"},
    {"Power supply 500 W", "Seasonic", "Core GM-500"},
    {"Keyboard and mouse set", "Logitech", "MK540"},
    {"Docking station", "Dell", "WD19S"},
    {"USB headset", "Jabra", "Evolve 30 II"},
    {"Webcam", "Logitech", "C920"},
    {"Uninterruptible power supply", "APC", "Back-UPS 700"},
};

// makeVendors joins one of these 20 first words with one of the 12 second words.
const char* const kVendorFirst[] = {"Northgate", "Bluewater", "Redhill", "Summit", "Harbour", "Oakridge", "Riverside",
    "Kestrel", "Pinnacle", "Westbrook", "Meridian", "Ashford", "Cobalt", "Granite", "Lakeside", "Orchard", "Silverline",
    "Thornbury", "Beacon", "Fairview"};
const char* const kVendorSecond[] = {"Computer Supplies", "IT Services", "Systems", "Technology", "Office Solutions",
    "Networks", "Software Ltd", "Data Services", "Micro Centre", "Repairs", "Distribution", "Business Machines"};
const char* const kTowns[] = {"Aldershot", "Bramley", "Castleford", "Dunmore", "Eastleigh", "Fernhill", "Glenwood",
    "Hartley", "Ivybridge", "Kingsmere", "Longford", "Marlow"};
const char* const kStreets[] = {"High Street", "Station Road", "Mill Lane", "Church Road", "Park Avenue", "Queensway",
    "Victoria Road", "Bridge Street", "Market Square", "Commerce Way"};
const char* const kFirstNames[] = {"Alice", "Ben", "Chloe", "David", "Emma", "Farid", "Grace", "Hiro", "Isla", "James",
    "Kate", "Liam", "Maya", "Noah", "Olivia", "Priya", "Quentin", "Ruth", "Sam", "Tomas", "Uma", "Victor", "Wen",
    "Yusuf", "Zoe"};
const char* const kLastNames[] = {"Adams", "Brown", "Clarke", "Dimitrov", "Evans", "Fischer", "Garcia", "Hughes", "Ito",
    "Jones", "Khan", "Lewis", "Morgan", "Nowak", "Okafor", "Patel", "Reid", "Smith", "Taylor", "Walsh", "Young"};
const char* const kDepartments[] = {"ACC", "ADM", "ENG", "HR", "IT", "LAB", "MKT", "OPS", "SAL", "WH"};
const char* const kLocations[] = {"Head Office, Floor 1", "Head Office, Floor 2", "Head Office, Floor 3",
    "North Branch", "South Branch", "Warehouse", "Laboratory", "Training Room", "Server Room", "Reception"};
// The empty last entry is drawn like the others.
const char* const kWarranties[] = {"1 year return to base", "3 years on-site", "3 years next business day",
    "5 years on-site", "2 years collect and return", ""};
const char* const kMediaKinds[] = {"CD-ROM", "DVD", "Download", "USB stick", "Volume licence", "OEM recovery disc"};
const char* const kTechnicians[] = {"R. Patel", "J. Morgan", "S. Okafor", "L. Fischer", "M. Walsh", "T. Nowak"};
// Service details, by what was serviced.
const char* const kMachineFaults[] = {"Will not start; power supply suspected.",
    "Intermittent blue screens under load.", "Screen flickers and goes dark after a few minutes.",
    "Fan noise; clean and replace fan.", "Annual preventive maintenance.", "Network drops several times a day."};
// Picked for service logs about a fitted or spare part.
const char* const kPartFaults[] = {"Fails the maker's diagnostic test; return under warranty.",
    "Intermittent fault; test on the bench.", "Loose connector; reseat and test.",
    "Dead on arrival; return to the vendor.", "Damaged in transit; claim and replace.",
    "Overheating; clean and check the fitting."};
// Picked for service logs about a product or an installation.
const char* const kSoftwareFaults[] = {"Licence activation fails; re-enter the licence key.",
    "Upgrade to the current version and check plug-ins.", "Crashes on start; repair the installation.",
    "Update fails to install; apply it by hand.", "Reinstall and restore the user's settings.",
    "Add-in no longer loads after an update."};

// category is stored as FieldType with both the field and each of its values.
struct CustomField {
    const char* description;
    const char* category;
};

// Each entry's position is the fieldIndex customValue takes, from 0 for the asset tag to 7 for the
// job number. The order here must match the numbers passed in the make methods.
const CustomField kCustomFields[] = {
    {"Asset Tag", "Computers"},
    {"Cost Centre", "Computers"},
    {"Bin Location", "Parts"},
    {"Account Number", "Vendors"},
    {"Licence Holder", "Products"},
    {"Shelf", "Media"},
    {"Seat Number", "Installations"},
    {"Job Number", "Servicing"},
};

// The table name goes through schema::quoted; an empty result list counts as no rows.
bool tableHasRows(const Connection& connection, const schema::TableDef& table)
{
    const QVariantList exists =
        connection.column(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1)").arg(schema::quoted(table.name())));
    return !exists.isEmpty() && exists.front().toBool();
}

// Members are built in declaration order, so c, o and rng exist before the inserters that use c.
class Generator {
public:
    // Each Inserter prepares its statement here, before any row is written; o is held by reference
    // and must outlive the generator.
    Generator(const Connection& connection, const DemoOptions& options)
        : c(connection), o(options), rng(options.seed),
          vendors(c, "Vendors.DB",
              {"Organisation", "Postal Address", "Physical Address", "Contact", "Phone", "Fax", "E-mail", "Notes"}),
          products(c, "SoftwareProducts.DB", {"Publisher", "ProductName", "Version", "Platform", "Notes"}),
          media(c, "SoftwareMedia.DB", {"ProductID", "VendorID", "Media", "SerialNo", "Licenses", "Notes"}),
          computers(c, "Computers.DB",
              {"Name", "Description", "Serial Number", "Location", "Desk/User", "VendorID", "Make", "Model",
                  "Purchase Date", "Warranty Details", "Next Service", "Notes", "Status"}),
          components(c, "Components.DB",
              {"ComputerID", "Description", "Serial Number", "VendorID", "Make", "Model", "Purchase Date",
                  "Warranty Details", "Notes"}),
          installs(c, "InstalledSoftware.DB", {"ComputerID", "ProductID", "Notes"}),
          services(c, "Service.DB",
              {"ComputerID", "ItemID", "SoftwareID", "Service Date", "Repair Date", "VendorID", "Technician", "Details",
                  "Done"}),
          templates(c, "DefaultComputers.DB",
              {"Description", "Location", "Desk/User", "VendorID", "Make", "Model", "Warranty Details", "Notes",
                  "Status"}),
          templateParts(c, "DefaultComponents.db",
              {"ComputerID", "Description", "VendorID", "Make", "Model", "Warranty Details", "Notes"}),
          templateSoftware(c, "DefaultInstalledSoftware.db", {"ComputerID", "ProductID", "Notes"}),
          customFields(c, "CustomFields.db", {"Description", "FieldType"}),
          customValues(c, "CustomValues.db", {"CustomFieldID", "RecordID", "Value", "FieldType"})
    {
    }

    // The steps run in dependency order. Custom field keys are needed by every customValue call,
    // and vendors by every vendor() draw. Products are needed by media, installs and templates.
    // Machines, their first parts and spare parts are needed by the service logs. The totals cover
    // all twelve inserters, keyed by table name.
    DemoCounts run()
    {
        makeCustomFields();
        makeVendors();
        makeProducts();
        makeMachines();
        makeSpareParts();
        makeServiceLogs();
        makeTemplates();
        DemoCounts counts;
        for (const Inserter* i : {&vendors, &products, &media, &computers, &components, &installs, &services,
                 &templates, &templateParts, &templateSoftware, &customFields, &customValues})
            counts[i->table()] = i->count();
        return counts;
    }

private:
    QString person() { return QLatin1String(rng.pick(kFirstNames)) + u' ' + QLatin1String(rng.pick(kLastNames)); }
    // Gives 01, three digits, a space and six digits, using two draws.
    QString phone() { return QStringLiteral("01%1 %2").arg(rng.between(100, 999)).arg(rng.between(100000, 999999)); }
    // A uniform draw from the vendors made so far; valid only after makeVendors, which makes at
    // least 12.
    int vendor() { return vendorIds[std::size_t(rng.below(int(vendorIds.size())))]; }
    // Both bounds are inclusive days before o.today: daysAgo(30, 6 * 365) lands 30 to 2190 days
    // back.
    QDate daysAgo(int low, int high) { return o.today.addDays(-rng.between(low, high)); }

    // fieldIndex selects both the key in customFieldIds and the category in kCustomFields. These
    // line up because makeCustomFields inserts them in array order.
    void customValue(int fieldIndex, int recordId, const QString& value)
    {
        customValues.insert({customFieldIds[std::size_t(fieldIndex)], recordId, storedText(value),
            QLatin1String(kCustomFields[fieldIndex].category)});
    }

    // Must run before any customValue call, which reads these keys by position.
    void makeCustomFields()
    {
        for (const CustomField& field : kCustomFields)
            customFieldIds.push_back(
                customFields.insert({QLatin1String(field.description), QLatin1String(field.category)}));
    }

    void makeVendors()
    {
        // One vendor per 40 machines, kept between 12 and 240: 100 machines give 12, 2000 give 50
        // and 20000 give 240.
        const int count = std::clamp(o.machines / 40, 12, 240);
        for (int i = 0; i < count; ++i) {
            const int first = i % int(std::size(kVendorFirst));
            // The second word shifts by 7 more each time the first words wrap. For i = 20, (1 * 7
            // + 20) % 12 = 3, so the second round pairs the first word with the fourth second
            // word.
            const int second = (i / int(std::size(kVendorFirst)) * 7 + i) % int(std::size(kVendorSecond));
            // Pairs repeat every 80 vendors; later rounds are regional branches.
            static const char* const kRegions[] = {"", " North", " South"};
            // count is at most 240, so i / 80 is 0, 1 or 2 and stays inside kRegions; i = 239
            // gives 2.
            const QString name = QLatin1String(kVendorFirst[first]) + u' ' + QLatin1String(kVendorSecond[second]) +
                QLatin1String(kRegions[i / 80]);
            const QString town = QLatin1String(rng.pick(kTowns));
            const QString street =
                QStringLiteral("%1 %2").arg(rng.between(1, 240)).arg(QLatin1String(rng.pick(kStreets)));
            // Lines are joined with CR LF. The postcode takes the town's first two letters in
            // capitals, a number 1..20, then a digit 1..9 before the fixed AB.
            const QString postal = QStringLiteral("PO Box %1\r\n%2\r\n%3")
                                       .arg(rng.between(100, 9999))
                                       .arg(town)
                                       .arg(QStringLiteral("%1%2 %3AB")
                                                .arg(town.left(2).toUpper())
                                                .arg(rng.between(1, 20))
                                                .arg(rng.between(1, 9)));
            const QString physical = street + QStringLiteral("\r\n") + town;
            // The domain is the vendor name in lower case with its spaces removed, under .example.
            // The address uses the contact's first word and is cut to 50 characters.
            const QString domain = name.toLower().remove(u' ') + QStringLiteral(".example");
            const QString contact = person();
            const QString email = contact.section(u' ', 0, 0).toLower() + u'@' + domain;
            // Values follow the Vendors.DB column order; Fax and Notes are NULL when their draws
            // fail.
            const int id = vendors.insert(
                {name, postal, physical, contact, phone(), rng.percent(60) ? phone() : QVariant(), email.left(50),
                    rng.percent(30) ? QVariant(QStringLiteral("Preferred supplier. Account "
                                                              "managed by purchasing."))
                                    : QVariant()});
            vendorIds.push_back(id);
            // Field 3, the account number, for about 70 percent of vendors.
            if (rng.percent(70))
                customValue(3, id, QStringLiteral("ACC-%1").arg(rng.between(10000, 99999)));
        }
    }

    void makeProducts()
    {
        // Every catalogue entry becomes one product, with one to three media rows.
        for (const Product& p : kProducts) {
            const int id = products.insert(
                {QLatin1String(p.publisher), QLatin1String(p.name), QLatin1String(p.version), QLatin1String(p.platform),
                    rng.percent(25) ? QVariant(QStringLiteral("Approved for company use.")) : QVariant()});
            productIds.push_back(id);
            if (rng.percent(50))
                customValue(4, id, person());
            const int mediaCount = rng.between(1, 3);
            for (int m = 0; m < mediaCount; ++m) {
                // Licence counts scale with the inventory: 200 machines and a draw of 15 give 30.
                // 10 machines and a draw of 5 give 0 by integer division, raised to 1.
                const int licences = std::max(1, o.machines * rng.between(5, 40) / 100);
                // About 85 percent of media get a serial of three five-character groups joined by
                // hyphens; the rest get NULL.
                const int mediumId = media.insert({id, vendor(), QLatin1String(rng.pick(kMediaKinds)),
                    rng.percent(85) ? QVariant(rng.serial(5) + u'-' + rng.serial(5) + u'-' + rng.serial(5))
                                    : QVariant(),
                    licences, QVariant()});
                // Field 5, the shelf, is keyed by the medium's row, not the product's.
                if (rng.percent(40))
                    customValue(5, mediumId,
                        QStringLiteral("Cabinet %1, shelf %2").arg(rng.between(1, 6)).arg(rng.between(1, 5)));
            }
        }
    }

    void makeMachines()
    {
        // Progress is reported about 20 times: 1000 machines give a step of 50, while fewer than
        // 40 give a step of 1, one report per machine.
        const int step = std::max(1, o.machines / 20);
        for (int n = 1; n <= o.machines; ++n) {
            const Model& model = rng.pick(kMachineModels);
            const QString department = QLatin1String(rng.pick(kDepartments));
            // Names read department, LT, SRV or WS by the model's kind, then n padded to six
            // digits, as in ENG-LT-000042. n keeps each name distinct.
            const QString name = QStringLiteral("%1-%2-%3")
                                     .arg(department,
                                         QLatin1String(std::string_view(model.kind) == "Laptop" ? "LT"
                                                 : std::string_view(model.kind) == "Server"     ? "SRV"
                                                                                                : "WS"))
                                     .arg(n, 6, 10, QLatin1Char('0'));
            const QDate purchased = daysAgo(30, 6 * 365);
            QDate nextService;
            // plan splits 100 values: 0..11 overdue, 12..13 due today, 14..59 due within a year.
            // 60..99 have no next service, bound as NULL.
            const int plan = rng.below(100);
            // The first machines make sure even a tiny sample shows both servicing lists.
            if (plan < 12 || n == 1)
                nextService = daysAgo(1, 120); // overdue
            else if (plan < 14)
                nextService = o.today;
            else if (plan < 60)
                nextService = o.today.addDays(rng.between(1, 365));
            // The percent draw is always made first. n == min(2, machines) then marks the second
            // machine, or the only one when there is one.
            const bool needsChecking = rng.percent(4) || n == std::min(2, o.machines);
            // Drawn once so the machine and about 80 percent of its parts share a vendor.
            const int machineVendor = vendor();
            const QString warranty = QLatin1String(rng.pick(kWarranties));
            // Desk/User holds a rack number for servers and a person otherwise. Status reads Needs
            // Checking exactly when needsChecking is set, and Notes then carries the matching
            // remark.
            const int id = computers.insert({name, QLatin1String(model.kind), rng.serial(10),
                QLatin1String(rng.pick(kLocations)),
                std::string_view(model.kind) == "Server" ? QVariant(QStringLiteral("Rack %1").arg(rng.between(1, 8)))
                                                         : QVariant(person()),
                machineVendor, QLatin1String(model.make), QLatin1String(model.model), date(purchased),
                storedText(warranty), date(nextService),
                needsChecking         ? QVariant(QStringLiteral("Reported slow start-up; check disk and memory."))
                    : rng.percent(10) ? QVariant(QStringLiteral("Reimaged after move."))
                                      : QVariant(),
                needsChecking ? QStringLiteral("Needs Checking") : QStringLiteral("OK")});
            machineIds.push_back(id);
            // Field 0, the asset tag, goes on every machine: AT followed by 100000 + n, so machine
            // 42 gets AT100042.
            customValue(0, id, QStringLiteral("AT%1").arg(100000 + n));
            if (rng.percent(50))
                customValue(1, id, QStringLiteral("CC-%1").arg(department));

            // At least three parts, so every machine stores a first part.
            const int partCount = rng.between(3, 7);
            for (int p = 0; p < partCount; ++p) {
                const Part& part = rng.pick(kParts);
                const int partId = components.insert({id, QLatin1String(part.description), rng.serial(12),
                    rng.percent(80) ? machineVendor : vendor(), QLatin1String(part.make), QLatin1String(part.model),
                    date(purchased), storedText(warranty), QVariant()});
                // The first part's key sits at the same position as its machine's key in
                // machineIds. makeServiceLogs relies on that to log a fitted part with its
                // machine.
                if (p == 0)
                    fittedPart.push_back(partId);
            }

            const int installCount = rng.between(5, 11);
            const int start = rng.below(int(productIds.size()));
            const int stride = 1 + rng.below(5);
            for (int s = 0; s < installCount; ++s) {
                // The walk starts at a random product and steps by a stride of 1 to 5, wrapping by
                // modulo. With 42 products, even stride 3 visits 14 before it repeats, more than
                // the 11 installs at most. So a machine never gets one product twice.
                const int productId = productIds[std::size_t((start + s * stride) % int(productIds.size()))];
                const int installId = installs.insert(
                    {id, productId, rng.percent(3) ? QVariant(QStringLiteral("Installed by helpdesk.")) : QVariant()});
                if (rng.percent(1))
                    customValue(6, installId, QStringLiteral("Seat %1").arg(rng.between(1, 500)));
            }
            // Called only when a callback is set; the last machine is always reported, even when
            // machines is not a multiple of step.
            if (o.progress && (n % step == 0 || n == o.machines))
                o.progress(n, o.machines);
        }
    }

    void makeSpareParts()
    {
        // One spare per ten machines plus five, so at least five exist for the service logs.
        const int count = o.machines / 10 + 5;
        for (int i = 0; i < count; ++i) {
            const Part& part = rng.pick(kParts);
            // -1 stands in place of a machine key, the same none value the service logs use.
            const int id = components.insert({-1, QLatin1String(part.description), rng.serial(12), vendor(),
                QLatin1String(part.make), QLatin1String(part.model), date(daysAgo(10, 3 * 365)),
                storedText(QLatin1String(rng.pick(kWarranties))),
                rng.percent(20) ? QVariant(QStringLiteral("Returned from a retired machine.")) : QVariant()});
            spareIds.push_back(id);
            if (rng.percent(60))
                customValue(2, id,
                    QStringLiteral("Bin %1%2").arg(QLatin1Char(char('A' + rng.below(6)))).arg(rng.between(1, 40)));
        }
    }

    void makeServiceLogs()
    {
        // At least 12 logs, otherwise one per five machines.
        const int count = std::max(12, o.machines / 5);
        for (int i = 0; i < count; ++i) {
            // Each log names one or two of machine, item and software; the others stay -1.
            QVariant computer = -1, item = -1, software = -1;
            // m is drawn for every log, whether used or not, and indexes machineIds and fittedPart
            // together.
            const auto m = std::size_t(rng.below(int(machineIds.size())));
            std::span<const char* const> faults = kMachineFaults; // details speak of what was serviced
            switch (rng.below(5)) {
            case 0: // a machine
                computer = machineIds[m];
                break;
            case 1: // a fitted component, with its machine
                computer = machineIds[m];
                item = fittedPart[m];
                faults = kPartFaults;
                break;
            case 2: // a spare part
                item = spareIds[std::size_t(rng.below(int(spareIds.size())))];
                faults = kPartFaults;
                break;
            case 3: // a software product
                software = productIds[std::size_t(rng.below(int(productIds.size())))];
                faults = kSoftwareFaults;
                break;
            default: // an installation: its machine and product
                computer = machineIds[m];
                software = productIds[std::size_t(rng.below(int(productIds.size())))];
                faults = kSoftwareFaults;
                break;
            }
            // The first log is always open and the second always closed, so even 12 logs show
            // both; the rest are open 30 percent of the time.
            const bool open = i == 0 || (i != 1 && rng.percent(30));
            const QDate serviced = open ? daysAgo(0, 60) : daysAgo(30, 3 * 365);
            // A closed log's repair falls at most 21 days after a service at least 30 days back,
            // so it is always 9 or more days before today.
            const QDate repaired = open ? QDate() : serviced.addDays(rng.between(0, 21));
            // Done is 0 for open logs and 1 for closed ones.
            const int id = services.insert({computer, item, software, date(serviced), date(repaired), vendor(),
                QLatin1String(rng.pick(kTechnicians)), QLatin1String(rng.pick(faults)), open ? 0 : 1});
            if (rng.percent(50))
                customValue(7, id, QStringLiteral("JOB-%1").arg(10000 + i));
        }
    }

    void makeTemplates()
    {
        struct Template {
            const char* description;
            const char* location;
            int model;
        };
        // model is an index into kMachineModels: 0, 9, 3, 8, 15 and 7.
        static const Template list[] = {{"Standard office desktop", "Head Office, Floor 1", 0},
            {"Developer laptop", "Head Office, Floor 2", 9}, {"CAD workstation", "Head Office, Floor 3", 3},
            {"Reception PC", "Reception", 8}, {"Laboratory PC", "Laboratory", 15}, {"File server", "Server Room", 7}};
        for (const Template& t : list) {
            const Model& model = kMachineModels[t.model];
            const int vendorId = vendor();
            // Desk/User and Notes are NULL; every template gets the same warranty text and status
            // OK.
            const int id = templates.insert({QLatin1String(t.description), QLatin1String(t.location), QVariant(),
                vendorId, QLatin1String(model.make), QLatin1String(model.model), QLatin1String("3 years on-site"),
                QVariant(), QStringLiteral("OK")});
            const int partCount = rng.between(4, 6);
            for (int p = 0; p < partCount; ++p) {
                // Parts step by 5 through kParts from the model index, wrapping at 24. Model 3
                // with five parts takes entries 3, 8, 13, 18 and 23.
                const Part& part = kParts[std::size_t((t.model + p * 5) % int(std::size(kParts)))];
                templateParts.insert({id, QLatin1String(part.description), vendorId, QLatin1String(part.make),
                    QLatin1String(part.model), QLatin1String("3 years on-site"), QVariant()});
            }
            const int softwareCount = rng.between(5, 8);
            for (int s = 0; s < softwareCount; ++s)
                templateSoftware.insert(
                    {id, productIds[std::size_t((t.model * 3 + s * 2) % int(productIds.size()))], QVariant()});
        }
        // Part templates of their own, offered when a new part is made from a template.
        for (int p = 0; p < 10; ++p) {
            // p * 2 takes the even entries 0 to 18 of kParts; ComputerID -1 ties them to no
            // machine template.
            const Part& part = kParts[std::size_t(p * 2 % int(std::size(kParts)))];
            templateParts.insert({-1, QLatin1String(part.description), vendor(), QLatin1String(part.make),
                QLatin1String(part.model), QLatin1String(rng.pick(kWarranties)), QVariant()});
        }
    }

    // Both references come from fillDemoInventory, which keeps them alive for the whole run.
    const Connection& c;
    const DemoOptions& o;
    Rng rng;
    Inserter vendors, products, media, computers, components, installs, services, templates, templateParts,
        templateSoftware, customFields, customValues;
    // Keys in insertion order; machineIds and fittedPart grow together, one entry per machine.
    std::vector<int> vendorIds, productIds, machineIds, fittedPart, spareIds, customFieldIds;
};

} // namespace

DemoCounts fillDemoInventory(const QString& dataDirectory, const DemoOptions& options)
{
    // Every date is counted back from options.today, so it must be valid; at least one machine
    // keeps machineIds from being empty.
    if (options.machines < 1)
        throw AppError(QStringLiteral("The number of machines must be at least 1."));
    if (!options.today.isValid())
        throw AppError(QStringLiteral("The reference date is not a valid date."));
    Connection connection(dataDirectory, QStringLiteral("qvozi-demo"));
    // Every inventory table is checked before any write, so a non-empty inventory is refused with
    // nothing changed.
    for (const schema::TableDef& table : schema::inventoryTables())
        if (tableHasRows(connection, table))
            throw AppError(QStringLiteral("The inventory in %1 is not empty (table %2 has rows); sample data is only "
                                          "added to a newly made inventory. Nothing was changed.")
                               .arg(dataDirectory, table.name()));
    connection.exec(QStringLiteral("PRAGMA synchronous=OFF"));
    connection.exec(QStringLiteral("PRAGMA cache_size=-65536"));
    // All rows go in one transaction. An exception from building the generator or from its run
    // rolls the transaction back and is rethrown.
    connection.transaction();
    try {
        Generator generator(connection, options);
        DemoCounts counts = generator.run();
        connection.commit();
        connection.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        connection.exec(QStringLiteral("PRAGMA optimize"));
        return counts;
    } catch (...) {
        connection.rollback();
        throw;
    }
}
