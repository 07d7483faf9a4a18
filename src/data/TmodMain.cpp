#include "data/TmodMain.h"

#include "app/HelpFile.h"
#include "app/Settings.h"
#include "data/Database.h"
#include "data/SqlDialect.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <algorithm>
#include <chrono>
#include <tuple>

namespace {

template <typename T> T* make(QObject* parent, const char* name, T* object)
{
    object->setParent(parent);
    object->setObjectName(QLatin1String(name));
    return object;
}

Table* table(QObject* parent, const char* name, const char* file, const char* index)
{
    auto* t = make(parent, name, new Table(QLatin1String(file)));
    t->setIndexName(QLatin1String(index));
    return t;
}

DataSource* source(QObject* parent, const char* name, Dataset* dataset)
{
    return make(parent, name, new DataSource(dataset));
}

} // namespace

TmodMain::TmodMain(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("modMain"));
    // A monotonic clock: setting the system time back or forth never stops or rushes the refresh.
    clock = [] {
        return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch())
                          .count());
    };
    today = [] { return QDate::currentDate(); };

    tblItems = table(this, "tblItems", "Components.DB", "");
    tblProducts = table(this, "tblProducts", "SoftwareProducts.DB", "Product");
    tblComputers = table(this, "tblComputers", "Computers.DB", "ComputerName");
    tblComponents = table(this, "tblComponents", "Components.DB", "Computer");
    tblMedia = table(this, "tblMedia", "SoftwareMedia.DB", "Product");
    tblVendors = table(this, "tblVendors", "Vendors.DB", "Vendor");
    tblInstallations = table(this, "tblInstallations", "InstalledSoftware.DB", "Computer");
    tblInService = table(this, "tblInService", "Service.DB", "Item");
    tblVendorList = table(this, "tblVendorList", "Vendors.DB", "Vendor");
    // The servicing lists read the machines in storage order and sort the few that match:
    // walking the name index instead would visit every machine out of order.
    const SqlDialect& sql = sqlDialect();
    qryServiceCheck = make(this, "qryServiceCheck",
        new Query(QStringLiteral("select ID, Name, Status from Computers%1 where Status= 'Needs Checking'\norder by %2")
                      .arg(sql.inStorageOrder(), sql.caseInsensitive(QStringLiteral("Name")))));
    qryServiceDue = make(this, "qryServiceDue",
        new Query(QStringLiteral("Select Computers.Name, Computers.\"Next Service\" \n"
                                 " from Computers%1 \n"
                                 " where \n"
                                 "    (Computers.\"Next Service\" < :Today) and\n"
                                 "    (Computers.\"Next Service\"  IS NOT NULL)\n"
                                 " order by %2")
                      .arg(sql.inStorageOrder(), sql.caseInsensitive(QStringLiteral("Computers.Name")))));
    qryParts = make(this, "qryParts", new Query(QStringLiteral("Select * from Components where ComputerID<0")));
    qryServiceCheck->setSourceTable(QStringLiteral("Computers"));
    qryServiceDue->setSourceTable(QStringLiteral("Computers"), false); // no key: read only
    qryParts->setSourceTable(QStringLiteral("Components"));
    m_datasets = {tblItems, tblProducts, tblComputers, tblComponents, tblMedia, tblVendors, tblInstallations,
        tblInService, tblVendorList, qryServiceCheck, qryServiceDue, qryParts};

    // How messages speak of each list and its records.
    const std::tuple<Dataset*, const char*, const char*, const char*> captions[] = {
        {tblItems, "Part", "Description", "list of parts"},
        {tblProducts, "Software product", "ProductName", "software list"},
        {tblComputers, "Machine", "Name", "machine list"},
        {tblComponents, "Component", "Description", "list of the machine's components"},
        {tblMedia, "Medium", "Media", "list of the product's media"},
        {tblVendors, "Vendor", "Organisation", "vendor list"},
        {tblInstallations, "Installation", "ProductName", "list of the machine's software"},
        {tblInService, "Service log", "ID", "list of open service logs"},
        {tblVendorList, "Vendor", "Organisation", "vendor list"},
        {qryServiceCheck, "Machine", "Name", "list of machines to check"},
        {qryServiceDue, "Machine", "Name", "list of machines due for servicing"},
        {qryParts, "Spare part", "Description", "spare parts list"},
    };
    for (const auto& [dataset, kind, title, list] : captions)
        dataset->setRecordCaption(QLatin1String(kind), QLatin1String(title), QLatin1String(list));

    srcItems = source(this, "srcItems", tblItems);
    srcProducts = source(this, "srcProducts", tblProducts);
    srcComputers = source(this, "srcComputers", tblComputers);
    srcComponents = source(this, "srcComponents", tblComponents);
    srcMedia = source(this, "srcMedia", tblMedia);
    srcVendors = source(this, "srcVendors", tblVendors);
    srcInstallations = source(this, "srcInstallations", tblInstallations);
    srcParts = source(this, "srcParts", qryParts);
    srcService = source(this, "srcService", tblInService);
    srcServiceDue = source(this, "srcServiceDue", qryServiceDue);
    srcServiceCheck = source(this, "srcServiceCheck", qryServiceCheck);
    srcVendorList = source(this, "srcVendorList", tblVendorList);

    // Master links: components and installations follow the machine, media the product.
    tblComponents->setMaster(tblComputers, QStringLiteral("ID"), QStringLiteral("ComputerID"));
    tblMedia->setMaster(tblProducts, QStringLiteral("ProductID"), QStringLiteral("ProductID"));
    tblInstallations->setMaster(tblComputers, QStringLiteral("ID"), QStringLiteral("ComputerID"));
    tblInService->setFilter(QStringLiteral("NOT coalesce(\"Done\", 0)"));

    using F = FieldSpec;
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
    for (Dataset* d : m_datasets) {
        if (d == tblVendorList || d == qryServiceCheck || d == qryServiceDue)
            continue;
        for (DatasetEvent e : {DatasetEvent::BeforeInsert, DatasetEvent::BeforeEdit})
            d->on(e, this, [this](Dataset& ds) { DisableRefresh(ds); });
        for (DatasetEvent e : {DatasetEvent::AfterPost, DatasetEvent::AfterCancel, DatasetEvent::AfterDelete})
            d->on(e, this, [this](Dataset& ds) { EnableRefresh(ds); });
    }
    qryServiceDue->on(DatasetEvent::BeforeOpen, this, [this](Dataset& ds) { qryServiceDueBeforeOpen(ds); });

    RefreshTimer = new QTimer(this);
    RefreshTimer->setObjectName(QStringLiteral("RefreshTimer"));
    RefreshTimer->setInterval(refreshInterval(1)); // until the setting is read
    connect(RefreshTimer, &QTimer::timeout, this, &TmodMain::RefreshTimerTimer);
}

TmodMain::~TmodMain()
{
    RefreshTimer->stop();
}

std::vector<Dataset*> TmodMain::tables() const
{
    return {tblItems, tblProducts, tblComputers, tblComponents, tblMedia, tblVendors, tblInstallations, tblInService,
        tblVendorList};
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
    try {
        // Nothing changed in the database (by another user, another connection or this
        // program) and the day is the same: the lists are already current.
        const Stamp stamp = currentStamp();
        if (stamp == m_stamp) {
            ++m_skipped;
        } else {
            for (Dataset* d : m_datasets)
                if (d != qryServiceDue && d != qryServiceCheck) // reopened below
                    d->refresh();
            qryServiceDue->close();
            qryServiceDue->open();
            qryServiceCheck->close();
            qryServiceCheck->open();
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
