#include "data/TmodMain.h"

#include "core/HelpFile.h"
#include "core/Settings.h"
#include "data/Database.h"
#include "data/SqlDialect.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <algorithm>
#include <chrono>

TmodMain::TmodMain(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("modMain"));
    // A monotonic clock: setting the system time back or forth never stops or rushes the refresh.
    clock = [] {
        return qint64(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count());
    };
    today = [] { return QDate::currentDate(); };

    // Every dataset once, in the order of opening and refreshing: its source, its data
    // source, how messages speak of it, and its part in the refresh.
    auto table = [](const char* file, const char* index) {
        auto* t = new Table(QLatin1String(file));
        t->setIndexName(QLatin1String(index));
        return t;
    };
    // The servicing lists read the machines in storage order and sort the few that match:
    // walking the name index instead would visit every machine out of order.
    const SqlDialect& sql = sqlDialect();
    auto query = [](const QString& text, const char* table, bool live) {
        auto* q = new Query(text);
        q->setSourceTable(QLatin1String(table), live);
        return q;
    };
    constexpr int kGuardedTable = Member::Table | Member::Guarded;
    tblItems = declare(table("Components.DB", ""), "tblItems", srcItems, "srcItems", kGuardedTable,
        {"Part", "Description", "list of parts"});
    tblProducts = declare(table("SoftwareProducts.DB", "Product"), "tblProducts", srcProducts, "srcProducts",
        kGuardedTable, {"Software product", "ProductName", "software list"});
    tblComputers = declare(table("Computers.DB", "ComputerName"), "tblComputers", srcComputers, "srcComputers",
        kGuardedTable, {"Machine", "Name", "machine list"});
    tblComponents = declare(table("Components.DB", "Computer"), "tblComponents", srcComponents, "srcComponents",
        kGuardedTable, {"Component", "Description", "list of the machine's components"});
    tblMedia = declare(table("SoftwareMedia.DB", "Product"), "tblMedia", srcMedia, "srcMedia", kGuardedTable,
        {"Medium", "Media", "list of the product's media"});
    tblVendors = declare(table("Vendors.DB", "Vendor"), "tblVendors", srcVendors, "srcVendors", kGuardedTable,
        {"Vendor", "Organisation", "vendor list"});
    tblInstallations = declare(table("InstalledSoftware.DB", "Computer"), "tblInstallations", srcInstallations,
        "srcInstallations", kGuardedTable, {"Installation", "ProductName", "list of the machine's software"});
    tblInService = declare(table("Service.DB", "Item"), "tblInService", srcService, "srcService", kGuardedTable,
        {"Service log", "ID", "list of open service logs"});
    tblVendorList = declare(table("Vendors.DB", "Vendor"), "tblVendorList", srcVendorList, "srcVendorList",
        Member::Table, {"Vendor", "Organisation", "vendor list"});
    qryServiceCheck = declare(
        query(QStringLiteral("select ID, Name, Status from Computers%1 where Status= 'Needs Checking'\norder by %2")
                  .arg(sql.inStorageOrder(), sql.caseInsensitive(QStringLiteral("Name"))),
            "Computers", true),
        "qryServiceCheck", srcServiceCheck, "srcServiceCheck", Member::Reopened,
        {"Machine", "Name", "list of machines to check"});
    qryServiceDue = declare(query(QStringLiteral("Select Computers.Name, Computers.\"Next Service\" \n"
                                                 " from Computers%1 \n"
                                                 " where \n"
                                                 "    (Computers.\"Next Service\" < :Today) and\n"
                                                 "    (Computers.\"Next Service\"  IS NOT NULL)\n"
                                                 " order by %2")
                                      .arg(sql.inStorageOrder(), sql.caseInsensitive(QStringLiteral("Computers.Name"))),
                                "Computers", false), // no key: read only
        "qryServiceDue", srcServiceDue, "srcServiceDue", Member::Reopened,
        {"Machine", "Name", "list of machines due for servicing"});
    qryParts = declare(query(QStringLiteral("Select * from Components where ComputerID<0"), "Components", true),
        "qryParts", srcParts, "srcParts", Member::Guarded, {"Spare part", "Description", "spare parts list"});
    qryCompliance = declare(query(complianceQuery(), "SoftwareProducts", false), "qryCompliance", srcCompliance,
        "srcCompliance", Member::Reopened, {"Software product", "ProductName", "licence figures"});
    // Master links: components and installations follow the machine, media the product.
    tblComponents->setMaster(tblComputers, QStringLiteral("ID"), QStringLiteral("ComputerID"));
    tblMedia->setMaster(tblProducts, QStringLiteral("ProductID"), QStringLiteral("ProductID"));
    tblInstallations->setMaster(tblComputers, QStringLiteral("ID"), QStringLiteral("ComputerID"));
    tblInService->setFilter(QStringLiteral("NOT coalesce(\"Done\", 0)"));

    using F = FieldSpec;
    tblProducts->setFields({F::data("ProductID"), F::data("Publisher"), F::data("ProductName", true),
        F::data("Version"), F::data("Platform"), F::data("Notes"),
        F::lookup("LicencesOwned", "ProductID", qryCompliance, "ProductID", "LicencesOwned"),
        F::lookup("Installations", "ProductID", qryCompliance, "ProductID", "Installations"),
        F::lookup("LicencesSpare", "ProductID", qryCompliance, "ProductID", "LicencesSpare")});
    tblComputers->setFields(
        {F::data("ID"), F::data("Name", true), F::data("Description"), F::data("Serial Number"), F::data("Location"),
            F::data("Desk/User"), F::data("VendorID"), F::data("Make"), F::data("Model"), F::data("Purchase Date"),
            F::data("Warranty Details"), F::data("Next Service"), F::data("Notes"), F::data("Status")});
    tblComponents->setFields({F::data("ID"), F::data("ComputerID"), F::data("Description", true),
        F::data("Serial Number"), F::data("VendorID"), F::data("Make"), F::data("Model"), F::data("Purchase Date"),
        F::data("Warranty Details"), F::data("Notes")});
    tblMedia->setFields({F::data("MediaID"), F::data("ProductID", true), F::data("VendorID"), F::data("Media", true),
        F::data("SerialNo"), F::data("Licenses", true), F::data("Notes")});
    tblInstallations->setFields({F::data("ID"), F::data("ComputerID"), F::data("ProductID"), F::data("Notes"),
        F::lookup("ProductName", "ProductID", tblProducts, "ProductID", "ProductName"),
        F::lookup("Version", "ProductID", tblProducts, "ProductID", "Version"),
        F::lookup("Publisher", "ProductID", tblProducts, "ProductID", "Publisher"),
        F::lookup("Platform", "ProductID", tblProducts, "ProductID", "Platform")});
    tblInService->setFields({F::lookup("VendorOrganisation", "VendorID", tblVendors, "ID", "Organisation"),
        F::lookup("VendorContact", "VendorID", tblVendors, "ID", "Contact"),
        F::lookup("VendorPhone", "VendorID", tblVendors, "ID", "Phone"),
        F::lookup("VendorFax", "VendorID", tblVendors, "ID", "Fax"),
        F::lookup("VendorEmail", "VendorID", tblVendors, "ID", "E-mail"),
        F::lookup("ComputerName", "ComputerID", tblComputers, "ID", "Name"),
        // tblInServiceCalcFields: the serviced item is the component or the product, whichever is named.
        F::calculated("ItemDescription", 64,
            [](const FieldGetter& get) {
                return QVariant(
                    get(QStringLiteral("Component")).toString() + get(QStringLiteral("Software")).toString());
            }),
        F::data("ID", true), F::data("ComputerID"), F::data("ItemID"), F::data("Service Date"), F::data("Repair Date"),
        F::data("VendorID", true), F::data("Technician"), F::data("Details"), F::data("Done", true),
        F::data("SoftwareID"), F::lookup("Component", "ItemID", tblItems, "ID", "Description"),
        F::lookup("Software", "SoftwareID", tblProducts, "ProductID", "ProductName")});

    // Refresh guards on every dataset that has them.
    for (const Member& member : m_members) {
        if (!(member.flags & Member::Guarded))
            continue;
        Dataset* d = member.dataset;
        for (DatasetEvent e : {DatasetEvent::BeforeInsert, DatasetEvent::BeforeEdit})
            d->on(e, this, [this](Dataset& ds) { DisableRefresh(ds); });
        for (DatasetEvent e : {DatasetEvent::AfterPost, DatasetEvent::AfterCancel, DatasetEvent::AfterDelete})
            d->on(e, this, [this](Dataset& ds) { EnableRefresh(ds); });
    }
    qryServiceDue->on(DatasetEvent::BeforeOpen, this, [this](Dataset& ds) { qryServiceDueBeforeOpen(ds); });
    // A medium or installation posted or deleted in a list changes the licence figures.
    for (Dataset* d : {static_cast<Dataset*>(tblMedia), static_cast<Dataset*>(tblInstallations)})
        for (DatasetEvent e : {DatasetEvent::AfterPost, DatasetEvent::AfterDelete})
            d->on(e, this, [this](Dataset&) { reopenLicenceFigures(); });

    RefreshTimer = new QTimer(this);
    RefreshTimer->setObjectName(QStringLiteral("RefreshTimer"));
    RefreshTimer->setInterval(refreshInterval(1)); // until the setting is read
    connect(RefreshTimer, &QTimer::timeout, this, &TmodMain::RefreshTimerTimer);
}

void TmodMain::setShortOfLicencesOnly(bool only)
{
    // The same figures as the grouped query, for the products being listed.
    tblProducts->setFilter(only ? QStringLiteral(
                                      "(SELECT count(*) FROM \"InstalledSoftware\" i WHERE i.\"ProductID\" = "
                                      "\"SoftwareProducts\".\"ProductID\") > coalesce((SELECT sum(m.\"Licenses\") FROM "
                                      "\"SoftwareMedia\" m WHERE m.\"ProductID\" = \"SoftwareProducts\".\"ProductID\"), 0)")
                                : QString());
    tblProducts->setFiltered(only);
}

void TmodMain::reopenLicenceFigures()
{
    if (qryCompliance->isActive()) {
        qryCompliance->close();
        qryCompliance->open();
    }
}

void TmodMain::licenceFiguresChanged()
{
    reopenLicenceFigures();
    if (tblProducts->isFiltered() && tblProducts->isActive() && tblProducts->state() == DatasetState::Browse)
        tblProducts->refresh();
}

TmodMain::~TmodMain()
{
    RefreshTimer->stop();
}

template <typename D>
D* TmodMain::declare(
    D* dataset, const char* name, DataSource*& source, const char* sourceName, int flags, const Caption& caption)
{
    dataset->setParent(this);
    dataset->setObjectName(QLatin1String(name));
    dataset->setRecordCaption(QLatin1String(caption.kind), QLatin1String(caption.title), QLatin1String(caption.list));
    source = new DataSource(dataset, this);
    source->setObjectName(QLatin1String(sourceName));
    m_members.push_back({dataset, source, flags});
    m_datasets.push_back(dataset);
    return dataset;
}

std::vector<Dataset*> TmodMain::tables() const
{
    std::vector<Dataset*> result;
    for (const Member& member : m_members)
        if (member.flags & Member::Table)
            result.push_back(member.dataset);
    return result;
}

QString TmodMain::complianceQuery()
{
    return QStringLiteral(
        "SELECT p.\"ProductID\", coalesce(m.owned, 0) AS \"LicencesOwned\", coalesce(i.installed, 0) AS "
        "\"Installations\", coalesce(m.owned, 0) - coalesce(i.installed, 0) AS \"LicencesSpare\"\n"
        "FROM \"SoftwareProducts\" p\n"
        "LEFT JOIN (SELECT \"ProductID\", sum(\"Licenses\") AS owned FROM \"SoftwareMedia\" GROUP BY \"ProductID\") m "
        "ON m.\"ProductID\" = p.\"ProductID\"\n"
        "LEFT JOIN (SELECT \"ProductID\", count(*) AS installed FROM \"InstalledSoftware\" GROUP BY \"ProductID\") i "
        "ON i.\"ProductID\" = p.\"ProductID\"");
}

void TmodMain::modMainCreate()
{
    RefreshTimer->stop();
    m_directory = InventoryDirectory();
    for (Dataset* d : m_datasets) {
        d->close();
        d->setDataDirectory(m_directory);
    }
    m_stamp = currentStamp(); // the version the lists are read from (opening fails here without a database)
    for (Dataset* d : m_datasets)
        d->open();
    RefreshTimer->setInterval(refreshInterval(GetRefreshRate()));
    m_lastRefresh = clock();
    RefreshTimer->start();
    setHelpFile(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help")));
}

int TmodMain::refreshInterval(int rate)
{
    // ("Refresh Rate" + 3) seconds, but never a busy loop and never past what a timer holds.
    const qint64 milliseconds = (qint64(rate) + 3) * 1000;
    return int(std::clamp(milliseconds, qint64(kMinRefreshInterval), qint64(kMaxRefreshInterval)));
}

TmodMain::Stamp TmodMain::currentStamp() const
{
    Connection& db = Connection::shared(m_directory);
    return {db.dataVersion(), db.localChanges(), today()};
}

void TmodMain::switchTimerOn()
{
    if (!RefreshTimer->isActive())
        RefreshTimer->start(); // an interval starts afresh only when the timer was off
}

void TmodMain::RefreshTimerTimer()
{
    const qint64 now = clock();
    if (now - m_lastRefresh <= 3 * qint64(RefreshTimer->interval()))
        return;
    RefreshTimer->stop();
    // A tick that slipped in while a row is being edited re-reads nothing: re-reading would
    // save the unfinished edit. The guards start the timer again once it is posted or cancelled.
    for (Dataset* d : m_datasets)
        if (d->isEditing())
            return;
    try {
        // Nothing changed in the database (by another user, another connection or this
        // program) and the day is the same: the lists are already current.
        const Stamp stamp = currentStamp();
        if (stamp == m_stamp) {
            ++m_skipped;
        } else {
            for (const Member& member : m_members)
                if (!(member.flags & Member::Reopened))
                    member.dataset->refresh();
            // Then the lists read by reopening: the servicing lists (the due list for today's
            // date) and the licence figures.
            for (const Member& member : m_members)
                if (member.flags & Member::Reopened) {
                    member.dataset->close();
                    member.dataset->open();
                }
            // The stamp from before the re-read: a change that lands meanwhile is read next time.
            m_stamp = stamp;
            ++m_refreshes;
        }
        m_lastRefresh = clock();
        RefreshTimer->start();
    } catch (...) {
        // A failed refresh is silent; the timer stays off until the guards switch it on.
    }
}

void TmodMain::DisableRefresh(Dataset&)
{
    RefreshTimer->stop();
}

void TmodMain::EnableRefresh(Dataset&)
{
    for (Dataset* t : tables())
        if (!t->isActive() || t->state() != DatasetState::Browse) {
            RefreshTimer->stop();
            return;
        }
    switchTimerOn();
}

void TmodMain::qryServiceDueBeforeOpen(Dataset&)
{
    qryServiceDue->setParam(QStringLiteral("Today"), today());
}
