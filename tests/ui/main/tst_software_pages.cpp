/*
 * Exercises the Software page's licence figures and the Media and Installations pages' commands
 * against a seeded inventory with three computers, five products, four media and eight
 * installations. Each test gets a fresh inventory, data module and shown main window, plus a
 * seams::ScopedRecorder that is made last and dropped first. Figures are read back from the
 * product grid as name, owned, installed and owned minus installed. Changes by another user go
 * through inventory->other() and are brought in by calling the refresh handler against a faked
 * clock. Modal selection dialogs are answered by ModalScript callbacks, and stored results are
 * checked with direct SQL.
 */
#include "Controls.h"
#include "ModalDialogs.h"
#include "TestInventory.h"
#include "app/Notice.h"
#include "app/Seams.h"
#include "data/Database.h"
#include "data/TmodMain.h"
#include "records/StoreLibrary.h"
#include "ui/main/TfrmMain.h"
#include "ui/software/Details_Installs.h"
#include "ui/software/Details_Media.h"
#include "ui/software/QN_dlg_SelectID.h"
#include "widgets/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QApplication>
#include <QtTest>

#include <memory>

class TstSoftwarePages : public QObject {
    Q_OBJECT

    std::unique_ptr<TestInventory> inventory;
    std::unique_ptr<TmodMain> module;
    std::unique_ptr<TfrmMain> window;
    std::unique_ptr<seams::ScopedRecorder> seam;

    void sql(const char* statement) { inventory->sql(QString::fromUtf8(statement)); }
    QVariant scalar(const char* statement) { return inventory->scalar(QString::fromUtf8(statement)); }
    // Calls the side bar's item-click handler directly with the item at the given index; these
    // tests use index 2 for the Software page.
    void clickSideBar(int index) { window->dxSideBar1ItemClick(control<QListWidget>(window, "dxSideBar1")->item(index)); }
    // The products listed on the Software page with their licence figures.
    QStringList productFigures()
    {
        QStringList rows;
        QAbstractItemModel* model = control<DataGrid>(window, "grdProduct")->model();
        // Each row joins columns 0, 3, 4 and 5. For example, "Atlas 5 2 3" means its media hold 3
        // + 2 licences, it is installed on alpha and bravo, and 5 − 2 = 3 are spare.
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column : {0, 3, 4, 5})
                cells << model->index(row, column).data().toString();
            rows << cells.join(u' ');
        }
        return rows;
    }

private Q_SLOTS:
    // Rows are seeded before the module is created, so its first load already holds them.
    void init()
    {
        inventory = std::make_unique<TestInventory>();
        sql("INSERT INTO Vendors (ID, Organisation) VALUES (1, 'Harbour Systems')");
        sql("INSERT INTO Computers (ID, Name) VALUES (1, 'alpha'), (2, 'bravo'), (3, 'charlie')");
        // Owned > installed, equal, short, no media but installed, and neither.
        sql("INSERT INTO SoftwareProducts (ProductID, Publisher, ProductName, Version) VALUES (1, 'Zeta', 'Atlas', '1'), "
            "(2, 'Alpha', 'Beacon', '2'), (3, 'Mid', 'Compass', '3'), (4, 'Mid', 'Delta', '4'), (5, 'Alpha', 'Echo', '5')");
        // Atlas has two media totalling 5 licences, Beacon 2, Compass 1, and Delta and Echo none.
        sql("INSERT INTO SoftwareMedia (MediaID, ProductID, VendorID, Media, Licenses) VALUES (1, 1, 1, 'CD', 3), "
            "(2, 1, -1, 'Download', 2), (3, 2, -1, 'CD', 2), (4, 3, 1, 'DVD', 1)");
        // Atlas and Beacon are on alpha and bravo, Compass on all three computers, Delta on
        // charlie only, and Echo nowhere.
        sql("INSERT INTO InstalledSoftware (ID, ComputerID, ProductID) VALUES (1, 1, 1), (2, 2, 1), (3, 1, 2), "
            "(4, 2, 2), (5, 1, 3), (6, 2, 3), (7, 3, 3), (8, 3, 4)");
        module = std::make_unique<TmodMain>();
        module->modMainCreate();
        window = std::make_unique<TfrmMain>(module.get());
        window->closeDraw = [] { return 1; };
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Made after the window is shown, so only what the tests themselves do is recorded.
        seam = std::make_unique<seams::ScopedRecorder>();
    }

    void cleanup()
    {
        // Dropped in the reverse of the order init made them.
        seam.reset();
        window.reset();
        module.reset();
        inventory.reset();
    }

    void licenceFiguresPerProductAndTheShortOnlyList()
    {
        clickSideBar(2);
        QCOMPARE(productFigures(),
            (QStringList{"Atlas 5 2 3", "Beacon 2 2 0", "Compass 1 3 -2", "Delta 0 1 -1", "Echo 0 0 0"}));
        // Short products are marked, with a hint.
        QAbstractItemModel* model = control<DataGrid>(window, "grdProduct")->model();
        // Compass in row 2 is short and carries a foreground colour; Beacon in row 1, with 0
        // spare, has none.
        QVERIFY(model->index(2, 5).data(Qt::ForegroundRole).isValid());
        QVERIFY(!model->index(1, 5).data(Qt::ForegroundRole).isValid());
        QCOMPARE(model->index(2, 5).data(Qt::ToolTipRole).toString(),
            QStringLiteral("Installed 2 more time(s) than licensed"));

        control<QCheckBox>(window, "chkShortOfLicences")->setChecked(true);
        // Only products with a negative spare count remain.
        QCOMPARE(productFigures(), (QStringList{"Compass 1 3 -2", "Delta 0 1 -1"}));

        // Another user adds a licence to Delta and installs Compass once more: the periodic refresh
        // brings the figures and the list up to date.
        inventory->other().exec(QStringLiteral(
            "INSERT INTO SoftwareMedia (ProductID, VendorID, Media, Licenses) VALUES (4, -1, 'CD', 1)"));
        inventory->other().exec(
            QStringLiteral("INSERT INTO InstalledSoftware (ComputerID, ProductID) VALUES (3, 3)"));
        // The module's clock is replaced by a value the test controls, starting at the last
        // refresh time.
        qint64 now = module->lastRefresh();
        module->clock = [&now] { return now; };
        // Moving the clock more than three timer intervals on makes the direct RefreshTimerTimer
        // call refresh, as the new figures show. Compass gains an install (1 4 -3), and Delta, now
        // licensed, leaves the short list at 1 1 0.
        now += 3 * qint64(module->RefreshTimer->interval()) + 1;
        module->RefreshTimerTimer();
        QCOMPARE(productFigures(), (QStringList{"Compass 1 4 -3"}));
        control<QCheckBox>(window, "chkShortOfLicences")->setChecked(false);
        QCOMPARE(productFigures(),
            (QStringList{"Atlas 5 2 3", "Beacon 2 2 0", "Compass 1 4 -3", "Delta 1 1 0", "Echo 0 0 0"}));
        // With no product changed, the list is told that its figures changed, so that it repaints them.
        inventory->other().exec(
            QStringLiteral("INSERT INTO InstalledSoftware (ComputerID, ProductID) VALUES (3, 1)"));
        // The spy starts before the refresh, so it catches any dataChanged that the refresh emits.
        QSignalSpy repainted(model, &QAbstractItemModel::dataChanged);
        now += 3 * qint64(module->RefreshTimer->interval()) + 1;
        module->RefreshTimerTimer();
        QVERIFY(!repainted.isEmpty());
        // Atlas gains charlie's install, so 3 installed against 5 owned leaves 2.
        QCOMPARE(productFigures().first(), QStringLiteral("Atlas 5 3 2"));
        // Nothing stored changed for the figures.
        QCOMPARE(scalar("SELECT count(*) FROM SoftwareMedia").toInt(), 5);
        QCOMPARE(scalar("SELECT count(*) FROM InstalledSoftware").toInt(), 10);
    }

    // Changes made in this program show in the figures at once, not at the next refresh.
    void ownChangesShowInTheFiguresAtOnce()
    {
        // The short list is checked first as a baseline, then switched off so that Atlas is listed
        // for the changes below.
        clickSideBar(2);
        control<QCheckBox>(window, "chkShortOfLicences")->setChecked(true);
        QCOMPARE(productFigures(), (QStringList{"Compass 1 3 -2", "Delta 0 1 -1"}));
        control<QCheckBox>(window, "chkShortOfLicences")->setChecked(false);

        // A licence count posted in the media list.
        QVERIFY(module->tblProducts->locate("ProductName", QStringLiteral("Atlas")));
        module->tblMedia->edit();
        module->tblMedia->setValue(QStringLiteral("Licenses"), 10);
        module->tblMedia->post();
        // The posted medium was Atlas's 3-licence one: 10 + 2 = 12 owned and 12 − 2 = 10 spare,
        // shown without any refresh call.
        QCOMPARE(productFigures().first(), QStringLiteral("Atlas 12 2 10"));

        // A medium deleted through the Media page's command.
        control<TfrmMedia>(window, "TfrmMedia")->btnDeleteMediaClick();
        // Deleting that medium leaves the 2-licence one, so Atlas reads 2 2 0.
        QCOMPARE(productFigures().first(), QStringLiteral("Atlas 2 2 0"));

        // Software installed through the installations page, with only the short products listed.
        control<QCheckBox>(window, "chkShortOfLicences")->setChecked(true);
        module->tblComputers->locate("Name", QStringLiteral("charlie"));
        ModalScript<TfrmItemIDSelection> script({[](TfrmItemIDSelection* d) {
            selectRows(control<QListView>(d, "lstItems"), {0}); // Beacon, first by publisher
            control<QPushButton>(d, "btnAdd")->click();
            control<QPushButton>(d, "btnOK")->click();
        }});
        control<TfrmInstalls>(window, "TfrmInstalls")->btnNewInstallationClick();
        // Beacon gains charlie's install, 2 owned against 3 installed, and so joins the short
        // list.
        QCOMPARE(productFigures(), (QStringList{"Beacon 2 3 -1", "Compass 1 3 -2", "Delta 0 1 -1"}));
        QVERIFY((*seam)->errors.isEmpty());
    }

    void mediaPageDeleteAsksAndSaysWhenThereIsNothing()
    {
        clickSideBar(2);
        TfrmMedia* media = control<TfrmMedia>(window, "TfrmMedia");
        QCOMPARE(module->tblMedia->rowCount(), 2); // Atlas's two media
        // The first confirmation is answered with 2, and the count staying at 4 shows the medium
        // was kept; the second click, left to the recorder, deletes one.
        seam->answerNextNotice(2);
        media->btnDeleteMediaClick();
        QCOMPARE((*seam)->notices.last(),
            QStringLiteral("This operation cannot be undone. Are you sure you want to delete this software media?"));
        QCOMPARE(scalar("SELECT count(*) FROM SoftwareMedia").toInt(), 4);
        media->btnDeleteMediaClick();
        QCOMPARE(scalar("SELECT count(*) FROM SoftwareMedia").toInt(), 3);
        QCOMPARE(module->tblMedia->rowCount(), 1);

        // Echo has no media, so the media list is empty.
        module->tblProducts->locate("ProductName", QStringLiteral("Echo"));
        const QString before = StoreLibrary::directory();
        TempDir empty;
        StoreLibrary::setDirectory(empty.path()); // no library is loaded for an empty list
        media->btnDeleteMediaClick();
        // Restored before the checks, so a failing check cannot leave the empty folder in place
        // for later tests.
        StoreLibrary::setDirectory(before);
        QCOMPARE((*seam)->notices.last(), QStringLiteral("You must select a software media to delete."));
        QVERIFY((*seam)->errors.isEmpty());
    }

    void installingSeveralProductsAtOnceInListOrder()
    {
        TfrmInstalls* installs = control<TfrmInstalls>(window, "TfrmInstalls");
        module->tblComputers->locate("Name", QStringLiteral("charlie"));
        // charlie starts with two installations, Compass and Delta.
        QCOMPARE(module->tblInstallations->rowCount(), 2);
        ModalScript<TfrmItemIDSelection> script({[](TfrmItemIDSelection* d) {
            auto* items = control<QListView>(d, "lstItems");
            // Echo, then Atlas, then Beacon, each chosen on its own.
            for (int row : {1, 4, 0}) {
                selectRows(items, {row});
                control<QPushButton>(d, "btnAdd")->click();
            }
            control<QPushButton>(d, "btnOK")->click();
        }});
        installs->btnNewInstallationClick();
        // Rows with an ID above 8 are the new ones; in ID order they give Echo 5, Atlas 1 and
        // Beacon 2, the order in which the products were added.
        QCOMPARE(inventory->scalar(QStringLiteral("SELECT group_concat(ProductID, ',') FROM (SELECT ProductID FROM "
                                                  "InstalledSoftware WHERE ComputerID = 3 AND ID > 8 ORDER BY ID)"))
                     .toString(),
            QStringLiteral("5,1,2"));
        // charlie's two earlier installations plus the three new ones.
        QCOMPARE(module->tblInstallations->rowCount(), 5);
    }

    void cancelledSelectionInstallsNothing()
    {
        TfrmInstalls* installs = control<TfrmInstalls>(window, "TfrmInstalls");
        const QString before = StoreLibrary::directory();
        TempDir empty;
        StoreLibrary::setDirectory(empty.path()); // nothing chosen: no library is needed
        ModalScript<TfrmItemIDSelection> script({[](TfrmItemIDSelection* d) {
            selectRows(control<QListView>(d, "lstItems"), {0});
            control<QPushButton>(d, "btnAdd")->click();
            control<QPushButton>(d, "btnCancel")->click();
        }});
        installs->btnNewInstallationClick();
        // Restored before the checks, so a failing check cannot leave the empty folder in place.
        StoreLibrary::setDirectory(before);
        // The dialog opened exactly once, and cancelling it left all eight seeded installations
        // stored.
        QCOMPARE(script.opened(), 1);
        QVERIFY((*seam)->errors.isEmpty());
        QCOMPARE(scalar("SELECT count(*) FROM InstalledSoftware").toInt(), 8);
    }

    void removeSoftwareAsksUnlessThereIsNothing()
    {
        TfrmInstalls* installs = control<TfrmInstalls>(window, "TfrmInstalls");
        // Answered with 2, the first prompt keeps the installation, so the count stays at 8 after
        // a single notice.
        seam->answerNextNotice(2);
        installs->btnRemoveSoftwareClick();
        QCOMPARE((*seam)->notices.size(), 1);
        QCOMPARE(scalar("SELECT count(*) FROM InstalledSoftware").toInt(), 8);
        installs->btnRemoveSoftwareClick();
        // The current computer had three installations, so one deletion leaves 7 stored and 2
        // listed for it.
        QCOMPARE(scalar("SELECT count(*) FROM InstalledSoftware").toInt(), 7);
        QCOMPARE(module->tblInstallations->rowCount(), 2);

        sql("INSERT INTO Computers (ID, Name) VALUES (4, 'delta')");
        // Refreshed so the table sees the row inserted behind its back before it is located.
        module->tblComputers->refresh();
        module->tblComputers->locate("Name", QStringLiteral("delta"));
        installs->btnRemoveSoftwareClick();
        QCOMPARE((*seam)->notices.size(), 2); // nothing more was asked
    }
};

// Settings and data of its own, so that it never meets the user's or another test's.
int main(int argc, char** argv)
{
    TestEnvironment::install();
    QApplication app(argc, argv);
    TstSoftwarePages tests;
    return QTest::qExec(&tests, argc, argv);
}
#include "tst_software_pages.moc"
