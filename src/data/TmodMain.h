#pragma once

#include "data/DataSource.h"
#include "data/Query.h"
#include "data/Table.h"

#include <QDate>
#include <QObject>
#include <QTimer>
#include <functional>
#include <vector>

// The shared live datasets of the main window and its pages: one table per list on
// screen, the details that follow the current machine or product, the servicing and
// spare-parts queries, and a timer that re-reads them all so that changes made
// elsewhere (dialogs, store libraries, other users) appear.
class TmodMain : public QObject {
    Q_OBJECT

public:
    explicit TmodMain(QObject* parent = nullptr);
    ~TmodMain() override;

    // Creation: points every dataset at the data directory and opens them in order, sets
    // the refresh interval and starts the timer, then sets the help file. Raises on the
    // first failure; what follows it is skipped.
    void modMainCreate();

    // The refresh interval in milliseconds for a "Refresh Rate": (rate + 3) seconds, kept
    // between one second and one day.
    static constexpr int kMinRefreshInterval = 1000;
    static constexpr int kMaxRefreshInterval = 24 * 60 * 60 * 1000;
    static int refreshInterval(int rate);
    // The grouped query of the licence figures of every product.
    static QString complianceQuery();

    // One tick of the refresh timer.
    void RefreshTimerTimer();
    // The refresh guards: the timer is off while a table of the module is edited or closed.
    void DisableRefresh(Dataset& sender);
    void EnableRefresh(Dataset& sender);
    // Lists only the software products installed more often than they are licensed, or all.
    void setShortOfLicencesOnly(bool only);
    // After this program changed media or installations: the licence figures are read
    // again at once (and the products listed, when only those short of licences are).
    void licenceFiguresChanged();
    // Sets "Today" before the service-due query opens.
    void qryServiceDueBeforeOpen(Dataset& sender);

    // The datasets in their order of opening and refreshing, and the nine tables among them.
    const std::vector<Dataset*>& datasets() const { return m_datasets; }
    std::vector<Dataset*> tables() const;

    // The clock (monotonic milliseconds) and the date the module works with; tests replace them.
    std::function<qint64()> clock;
    std::function<QDate()> today;

    // When the rows were last re-read, by the clock above.
    qint64 lastRefresh() const { return m_lastRefresh; }
    // How many periodic refreshes re-read the datasets, and how many found nothing changed.
    int refreshCount() const { return m_refreshes; }
    int skippedRefreshCount() const { return m_skipped; }

    Table* tblItems;
    Table* tblProducts;
    Table* tblComputers;
    Table* tblComponents;
    Table* tblMedia;
    Table* tblVendors;
    Table* tblInstallations;
    Table* tblInService;
    Table* tblVendorList;
    Query* qryServiceCheck;
    Query* qryServiceDue;
    Query* qryParts;
    // Per software product: the licences its media carry, its installations, and the licences
    // to spare (negative when it is installed more often than licensed); read by one grouped query.
    Query* qryCompliance;

    DataSource* srcItems;
    DataSource* srcProducts;
    DataSource* srcComputers;
    DataSource* srcComponents;
    DataSource* srcMedia;
    DataSource* srcVendors;
    DataSource* srcInstallations;
    DataSource* srcParts;
    DataSource* srcService;
    DataSource* srcServiceDue;
    DataSource* srcServiceCheck;
    DataSource* srcVendorList;
    DataSource* srcCompliance;

    QTimer* RefreshTimer;

private:
    void reopenLicenceFigures();

    // One dataset of the module with its part in the refresh.
    struct Member {
        enum Flag {
            Table = 1, // looked at by the refresh guards
            Guarded = 2, // editing it stops the refresh until posted or cancelled
            Reopened = 4, // re-read by reopening after the others are refreshed
        };
        Dataset* dataset;
        DataSource* source;
        int flags;
    };
    // How messages speak of a dataset's records and list.
    struct Caption {
        const char* kind;
        const char* title;
        const char* list;
    };
    template <typename D>
    D* declare(D* dataset, const char* name, DataSource*& source, const char* sourceName, int flags,
        const Caption& caption);
    std::vector<Member> m_members;

    struct Stamp {
        qint64 dataVersion = -1;
        quint64 localChanges = 0;
        QDate day;
        bool operator==(const Stamp&) const = default;
    };
    Stamp currentStamp() const;
    void switchTimerOn();

    std::vector<Dataset*> m_datasets;
    qint64 m_lastRefresh = 0;
    Stamp m_stamp;
    QString m_directory;
    int m_refreshes = 0;
    int m_skipped = 0;
};
