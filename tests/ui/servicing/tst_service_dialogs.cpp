/*
 * Tests the three service-log dialogs (new, edit and completion) and the functions that show them
 * modally, against a fresh inventory of three logs per test. A recorder captures errors, notices
 * and help requests and answers notices from a queue. Tests that drive a dialog directly build it,
 * load a log and press its buttons; tests of the modal entry functions first queue the steps with
 * onNextDialog, which runs them once the dialog is the active modal widget. What reached the
 * database is read back through storedLog, which joins a log's stored fields into one string, and
 * a second connection from the inventory acts as another user changing or deleting a log
 * meanwhile.
 */
#include "Controls.h"
#include "TestInventory.h"
#include "app/Notice.h"
#include "app/Seams.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "data/Table.h"
#include "records/InventoryObjects.h"
#include "records/StoreLibrary.h"
#include "ui/servicing/QN_Dlg_NewVendor.h"
#include "ui/servicing/QN_dlg_EditService.h"
#include "ui/servicing/QN_dlg_NewService.h"
#include "ui/servicing/QN_dlg_ServicingComplete.h"
#include "widgets/DateBox.h"
#include "widgets/LookupEdit.h"
#include "widgets/VendorBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Runs `action` on the dialog of type D that the next modal call opens. A dialog that the
// action left open is cancelled, so that a key or button that failed to close it fails the
// test instead of hanging it.
template <typename D> void onNextDialog(std::function<void(D*)> action)
{
    // A zero-delay timer fires once an event loop runs, which for a modal call is the dialog's own
    // loop, so the action runs while the dialog is open; QTRY_VERIFY polls until the active modal
    // widget is a D.
    QTimer::singleShot(0, [action] {
        D* dialog = nullptr;
        QTRY_VERIFY((dialog = qobject_cast<D*>(QApplication::activeModalWidget())) != nullptr);
        // The QPointer turns null if the action deleted the dialog, so reject is only called on a
        // dialog that still exists.
        const QPointer<D> guard(dialog);
        action(dialog);
        if (guard && guard->isVisible())
            static_cast<QDialog*>(guard.data())->reject();
    });
}

void chooseVendor(QWidget* dialog, const char* organisation)
{
    VendorBox* box = control<VendorBox>(dialog, "leVendor");
    // findText gives -1 for an unknown organisation, which leaves the box with no vendor chosen.
    box->setCurrentIndex(box->findText(QLatin1String(organisation)));
}

QString today()
{
    // ISO form, yyyy-MM-dd, as storedLog shows stored dates.
    return QDate::currentDate().toString(Qt::ISODate);
}

// A new-service dialog over a record prepared as its callers prepare one, shown as the
// entry function shows it; the record outlives the dialog.
struct NewDialog {
    // Declared before dialog, so it is destroyed after it: members are destroyed in reverse order
    // of declaration.
    TServiceLog log;
    std::unique_ptr<TfrmNewService> dialog;

    NewDialog(int computerId, int itemId, int softwareId)
    {
        log.ComputerID = computerId;
        log.ItemID = itemId;
        log.SoftwareID = softwareId;
        dialog = std::make_unique<TfrmNewService>(&log);
        // Fills the controls from the record before the dialog is shown, so the tests see what a
        // caller would see.
        dialog->loadServiceLog();
        dialog->show();
    }
    TfrmNewService* operator->() const { return dialog.get(); }
    TfrmNewService* get() const { return dialog.get(); }
};

// The stored fields of a log, to see whether anything was written.
const char* const kStoredLog =
    "SELECT coalesce(\"Service Date\", '-') || '|' || VendorID || '|' || coalesce(Technician, '-') || '|' || "
    "coalesce(Details, '-') || '|' || Done || '|' || coalesce(\"Repair Date\", '-') FROM Service WHERE ID = %1";

} // namespace

class TstServiceDialogs : public QObject {
    Q_OBJECT

    std::unique_ptr<TestInventory> inventory;
    std::unique_ptr<seams::ScopedRecorder> seam;

    void sql(const QString& statement) { inventory->sql(statement); }
    QVariant scalar(const QString& statement) { return inventory->scalar(statement); }
    // Gives "service date|vendor|technician|details|done|repair date", with '-' for a null date,
    // technician or details; log 1 gives "2024-03-01|1|Ann|Noisy fan|0|-". VendorID and Done are
    // joined without a fallback, so a null in either makes the whole result null.
    QString storedLog(int key) { return scalar(QString::fromLatin1(kStoredLog).arg(key)).toString(); }
    // Three logs exist after init; each new log adds one.
    int logCount() { return inventory->count(QStringLiteral("Service")); }

private Q_SLOTS:
    void init()
    {
        inventory = std::make_unique<TestInventory>();
        sql(QStringLiteral("INSERT INTO Vendors (ID, Organisation) VALUES (1, 'Harbour Systems'), (2, 'Beacon IT')"));
        sql(QStringLiteral("INSERT INTO Computers (ID, Name) VALUES (1, 'alpha'), (2, 'bravo')"));
        // Component 1 is fitted to alpha; component 2 belongs to no machine (ComputerID -1).
        sql(QStringLiteral("INSERT INTO Components (ID, ComputerID, Description) VALUES (1, 1, 'Disk'), "
                           "(2, -1, 'Spare fan')"));
        sql(QStringLiteral("INSERT INTO SoftwareProducts (ProductID, ProductName) VALUES (1, 'Office')"));
        // 1: open and undated; 2: completed, of a machine since deleted; 3: of a vendor since deleted.
        sql(QStringLiteral(
            "INSERT INTO Service (ID, ComputerID, ItemID, SoftwareID, \"Service Date\", \"Repair Date\", VendorID, "
            "Technician, Details, Done) VALUES "
            "(1, 1, 1, -1, '2024-03-01', NULL, 1, 'Ann', 'Noisy fan', 0), "
            "(2, 99, -1, 1, '2024-02-01', '2024-02-05', 2, 'Bo', 'Reinstalled', 1), "
            "(3, 2, -1, -1, NULL, NULL, 7, NULL, NULL, 0)"));
        // Created after the data, so it records only what the dialogs report.
        seam = std::make_unique<seams::ScopedRecorder>();
    }

    void cleanup()
    {
        seam.reset();
        inventory.reset();
    }

    // ---- naming the machine and the item ---------------------------------------------------

    void bothDialogsNameTheMachineAndTheItem_data()
    {
        // Each row gives the ids a log carries and the names both dialogs must show. A machine or
        // part that no longer exists shows as an empty name, and when a log names both a part and
        // a product, the product's name is shown as the item.
        QTest::addColumn<int>("computer");
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("software");
        QTest::addColumn<QString>("machineName");
        QTest::addColumn<QString>("itemName");
        QTest::newRow("machine") << 1 << -1 << -1 << "alpha"
                                 << "";
        QTest::newRow("fitted component") << 1 << 1 << -1 << "alpha"
                                          << "Disk";
        QTest::newRow("spare part") << -1 << 2 << -1 << ""
                                    << "Spare fan";
        QTest::newRow("software product") << -1 << -1 << 1 << ""
                                          << "Office";
        QTest::newRow("installed product") << 2 << -1 << 1 << "bravo"
                                           << "Office";
        QTest::newRow("machine no longer exists") << 99 << 2 << -1 << ""
                                                  << "Spare fan";
        QTest::newRow("part no longer exists") << 1 << 99 << -1 << "alpha"
                                               << "";
        QTest::newRow("software named over a part") << -1 << 2 << 1 << ""
                                                    << "Office";
    }

    // The same ids go first through a record given to the new dialog and then through stored log
    // 10 opened by the edit dialog, so both must name things alike and report no error for a
    // missing row.
    void bothDialogsNameTheMachineAndTheItem()
    {
        QFETCH(int, computer);
        QFETCH(int, item);
        QFETCH(int, software);
        QFETCH(QString, machineName);
        QFETCH(QString, itemName);

        NewDialog created(computer, item, software);
        QCOMPARE(control<QLineEdit>(created.get(), "ebComputer")->text(), machineName);
        QCOMPARE(control<QLineEdit>(created.get(), "ebItem")->text(), itemName);

        // Log 10 has vendor 1 and no dates; only its ids matter here.
        sql(QStringLiteral("INSERT INTO Service (ID, ComputerID, ItemID, SoftwareID, VendorID, Done) "
                           "VALUES (10, %1, %2, %3, 1, 0)")
                .arg(computer)
                .arg(item)
                .arg(software));
        TfrmEditService edited;
        edited.loadService(10);
        QCOMPARE(control<QLineEdit>(&edited, "ebComputer")->text(), machineName);
        QCOMPARE(control<QLineEdit>(&edited, "ebItem")->text(), itemName);
        QVERIFY((*seam)->errors.isEmpty());
    }

    void theDialogsShowWhatTheyAreGiven()
    {
        // A prepared record: its details, both dates at today, not completed.
        TServiceLog log;
        log.ComputerID = 1;
        log.ItemID = 1;
        log.SoftwareID = -1;
        log.Details.SetText(QStringLiteral("Removed component from alpha"));
        // The record already carries its details, as a caller prepares it.
        TfrmNewService created(&log);
        created.loadServiceLog();
        QCOMPARE(created.windowTitle(), QStringLiteral("Service Log"));
        QCOMPARE(control<QPlainTextEdit>(&created, "memDetails")->toPlainText(),
            QStringLiteral("Removed component from alpha"));
        QCOMPARE(control<DateBox>(&created, "ebServiceDate")->date(), QDate::currentDate());
        QCOMPARE(control<DateBox>(&created, "ebRepairDate")->date(), QDate::currentDate());
        QVERIFY(!control<QCheckBox>(&created, "chkDone")->isChecked());
        QCOMPARE(control<VendorBox>(&created, "leVendor")->vendorId(), -1);
        // The repair date and its label are hidden while the log is not completed, and shown once
        // chkDone is ticked.
        QVERIFY(control<DateBox>(&created, "ebRepairDate")->isHidden());
        QVERIFY(control<QLabel>(&created, "labRepairDate")->isHidden());
        control<QCheckBox>(&created, "chkDone")->setChecked(true);
        QVERIFY(!control<DateBox>(&created, "ebRepairDate")->isHidden());
        QVERIFY(!control<QLabel>(&created, "labRepairDate")->isHidden());

        // A completed log: its fields; a blank service date shows today.
        TfrmEditService edited;
        // The title is set on construction, before any log is loaded.
        QCOMPARE(edited.windowTitle(), QStringLiteral("Edit Service Log"));
        edited.loadService(2);
        QCOMPARE(control<DateBox>(&edited, "ebServiceDate")->date(), QDate(2024, 2, 1));
        QCOMPARE(control<VendorBox>(&edited, "leVendor")->currentText(), QStringLiteral("Beacon IT"));
        QCOMPARE(control<LookupEdit>(&edited, "leTechnician")->text(), QStringLiteral("Bo"));
        QCOMPARE(control<QPlainTextEdit>(&edited, "memDetails")->toPlainText(), QStringLiteral("Reinstalled"));
        QVERIFY(control<QCheckBox>(&edited, "chkDone")->isChecked());
        QVERIFY(!control<DateBox>(&edited, "ebRepairDate")->isHidden());
        QCOMPARE(control<DateBox>(&edited, "ebRepairDate")->date(), QDate(2024, 2, 5));
        // Loading leaves the table in Edit state until OK or cancel ends the edit.
        QCOMPARE(edited.tblService->state(), DatasetState::Edit);
        control<QCheckBox>(&edited, "chkDone")->setChecked(false);
        // Unticking Done hides the repair date again.
        QVERIFY(control<DateBox>(&edited, "ebRepairDate")->isHidden());

        TfrmEditService undated;
        undated.loadService(3);
        // Log 3 has no service date, yet the box shows today, as the repair box does.
        QCOMPARE(control<DateBox>(&undated, "ebServiceDate")->date(), QDate::currentDate());
        QCOMPARE(control<DateBox>(&undated, "ebRepairDate")->date(), QDate::currentDate());
        QCOMPARE(control<VendorBox>(&undated, "leVendor")->vendorId(), -1); // its vendor is gone
        QVERIFY(control<DateBox>(&undated, "ebRepairDate")->isHidden());
    }

    // ---- what OK refuses ---------------------------------------------------------------------

    void okRefusesMissingOrWrongEntries_data()
    {
        // editing picks the edit dialog over the new one, entry names the control made wrong and
        // text what is put into it, and notice is the single exact message expected. The long
        // details are one character over schema::kMemoCharacters, and the message gives both the
        // limit and the length.
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("notice");
        const QString vendorRequired =
            QStringLiteral("You must enter a Service Vendor. If you have not defined any vendors then you can do so by "
                           "clicking the \"New Vendor\" button next to the service vendor drop down box.");
        const QString longDetails(schema::kMemoCharacters + 1, u'x');
        const QString tooLong = QStringLiteral("Details is too long: it holds at most %1 characters, and this text has "
                                               "%2.")
                                    .arg(schema::kMemoCharacters)
                                    .arg(schema::kMemoCharacters + 1);
        QTest::newRow("new: no vendor") << false << "leVendor"
                                        << "" << vendorRequired;
        QTest::newRow("edit: vendor deleted meanwhile") << true << "leVendor"
                                                        << "" << vendorRequired;
        QTest::newRow("new: service date") << false << "ebServiceDate"
                                           << "31/02/2024"
                                           << "'31/02/2024' is not a valid date for Service Date. Please correct "
                                              "it, or empty the box.";
        QTest::newRow("new: repair date of a completed log")
            << false << "ebRepairDate"
            << "soon"
            << "'soon' is not a valid date for Repair Date. Please correct it, or empty the box.";
        QTest::newRow("edit: service date") << true << "ebServiceDate"
                                            << "next week"
                                            << "'next week' is not a valid date for Service Date. Please correct "
                                               "it, or empty the box.";
        QTest::newRow("new: details too long") << false << "memDetails" << longDetails << tooLong;
        QTest::newRow("edit: details too long") << true << "memDetails" << longDetails << tooLong;
    }

    void okRefusesMissingOrWrongEntries()
    {
        QFETCH(bool, editing);
        QFETCH(QString, entry);
        QFETCH(QString, text);
        QFETCH(QString, notice);

        // Both dialogs are built for every row, but only one is used.
        NewDialog created(1, -1, -1);
        TfrmEditService edited;
        QDialog* dialog = created.get();
        if (editing) {
            // Log 3 names vendor 7, which does not exist, so its vendor box starts empty; the
            // other cases edit log 1.
            edited.loadService(entry == QLatin1String("leVendor") ? 3 : 1);
            edited.show();
            dialog = &edited;
        }
        // A valid vendor is chosen in every other case, so the tested entry is the only wrong one.
        if (entry != QLatin1String("leVendor"))
            chooseVendor(dialog, "Beacon IT");
        // The repair date is only checked on a completed log, so Done is ticked first.
        if (entry == QLatin1String("ebRepairDate"))
            control<QCheckBox>(dialog, "chkDone")->setChecked(true);
        if (entry == QLatin1String("memDetails"))
            control<QPlainTextEdit>(dialog, "memDetails")->setPlainText(text);
        else if (entry != QLatin1String("leVendor"))
            control<DateBox>(dialog, entry.toLatin1().constData())->lineEdit()->setText(text);
        // Snapshots of the logs either dialog could write, to prove that nothing was stored.
        const QString before1 = storedLog(1), before3 = storedLog(3);

        control<QPushButton>(dialog, "btnOK")->click();
        // Exactly one notice and no error; the dialog stays open, no log is added or changed, and
        // an edit stays in Edit state.
        QCOMPARE((*seam)->notices, QStringList{notice});
        QVERIFY((*seam)->errors.isEmpty());
        QVERIFY(dialog->isVisible());
        QCOMPARE(logCount(), 3);
        QCOMPARE(storedLog(1), before1);
        QCOMPARE(storedLog(3), before3);
        if (editing)
            QCOMPARE(edited.tblService->state(), DatasetState::Edit);
    }

    // A bad repair date is not checked once Done is unticked, because that date is not stored: the
    // new log is saved with a null repair date.
    void aRepairDateThatIsNotStoredIsNotChecked()
    {
        NewDialog created(1, -1, -1);
        chooseVendor(created.get(), "Harbour Systems");
        control<QCheckBox>(created.get(), "chkDone")->setChecked(true);
        control<DateBox>(created.get(), "ebRepairDate")->lineEdit()->setText(QStringLiteral("soon"));
        control<QCheckBox>(created.get(), "chkDone")->setChecked(false);
        created->btnOKClick();
        QVERIFY((*seam)->notices.isEmpty());
        QCOMPARE(created->result(), int(QDialog::Accepted));
        // The new log gets reference 4, after the three logs of init.
        QCOMPARE(scalar(QStringLiteral("SELECT \"Repair Date\" IS NULL FROM Service WHERE ID = 4")).toInt(), 1);
    }

    // ---- storing -------------------------------------------------------------------------------

    void newLogStoresWhatWasEntered_data()
    {
        // Each row gives the Done state, the two dates entered and the expected storedLog string.
        // An open log stores no repair date even if the box shows one, and a completed log with
        // its repair box emptied stores null.
        QTest::addColumn<bool>("completed");
        QTest::addColumn<QDate>("serviceDate");
        QTest::addColumn<QDate>("repairDate");
        QTest::addColumn<QString>("stored");
        QTest::newRow("open: no repair date whatever the box shows")
            << false << QDate(2024, 4, 1) << QDate(2024, 4, 3) << "2024-04-01|2|Cy|Fan replaced|0|-";
        QTest::newRow("completed with its repair date")
            << true << QDate(2024, 4, 1) << QDate(2024, 4, 3) << "2024-04-01|2|Cy|Fan replaced|1|2024-04-03";
        QTest::newRow("completed with the repair date emptied")
            << true << QDate(2024, 4, 1) << QDate() << "2024-04-01|2|Cy|Fan replaced|1|-";
        QTest::newRow("service date emptied") << false << QDate() << QDate() << "-|2|Cy|Fan replaced|0|-";
    }

    void newLogStoresWhatWasEntered()
    {
        QFETCH(bool, completed);
        QFETCH(QDate, serviceDate);
        QFETCH(QDate, repairDate);
        QFETCH(QString, stored);

        // Machine 2 with product 1, no part.
        NewDialog created(2, -1, 1); // an installed product
        control<DateBox>(created.get(), "ebServiceDate")->setDate(serviceDate);
        chooseVendor(created.get(), "Beacon IT");
        control<LookupEdit>(created.get(), "leTechnician")->setText(QStringLiteral("Cy"));
        control<QCheckBox>(created.get(), "chkDone")->setChecked(completed);
        control<DateBox>(created.get(), "ebRepairDate")->setDate(repairDate);
        control<QPlainTextEdit>(created.get(), "memDetails")->setPlainText(QStringLiteral("Fan replaced"));
        control<QPushButton>(created.get(), "btnOK")->click();
        QVERIFY((*seam)->errors.isEmpty());
        QCOMPARE(created->result(), int(QDialog::Accepted));
        QCOMPARE(logCount(), 4);
        QCOMPARE(storedLog(4), stored);
        // The ids come unchanged from the record the dialog was given.
        QCOMPARE(scalar(QStringLiteral("SELECT ComputerID || '/' || ItemID || '/' || SoftwareID FROM Service "
                                       "WHERE ID = 4"))
                     .toString(),
            QStringLiteral("2/-1/1"));
        // The chosen vendor is also written back into the caller's record.
        QCOMPARE(created.log.VendorID, 2);
    }

    void newServiceLogOpensOverTheActiveWindowAndCreatesTheLog()
    {
        QWidget window;
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Filled inside the dialog action and checked after the modal call returns.
        bool overWindow = false;
        QString names;
        onNextDialog<TfrmNewService>([&](TfrmNewService* d) {
            // The dialog's parent must be the window that was active when NewServiceLog was
            // called.
            overWindow = d->parentWidget() == &window;
            names = control<QLineEdit>(d, "ebComputer")->text() + u'/' + control<QLineEdit>(d, "ebItem")->text();
            chooseVendor(d, "Harbour Systems");
            control<QPlainTextEdit>(d, "memDetails")->setPlainText(QStringLiteral("Rattles"));
            control<QPushButton>(d, "btnOK")->click();
        });
        // Builds the record from the three ids and shows the dialog modally; it returns once the
        // queued action has pressed OK.
        NewServiceLog(-1, 2, -1);
        QVERIFY(overWindow);
        QCOMPARE(names, QStringLiteral("/Spare fan"));
        // The service date, never touched, is stored as today.
        QCOMPARE(scalar(QStringLiteral("SELECT ComputerID || '/' || ItemID || '/' || SoftwareID || '/' || VendorID "
                                       "|| '/' || Details || '/' || \"Service Date\" FROM Service WHERE ID = 4"))
                     .toString(),
            QStringLiteral("-1/2/-1/1/Rattles/") + today());
        QVERIFY((*seam)->errors.isEmpty());
    }

    void editWritesTheLogAndTodaysRepairDateWhenNoneWasGiven_data()
    {
        // Every row changes the vendor to 2. The edit dialog stores today as the repair date
        // whenever that box is empty, even for open log 1 whose Done stays 0; completed log 2
        // keeps 2024-02-05 unless its box is emptied.
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("emptyRepairBox");
        QTest::addColumn<QString>("stored");
        QTest::newRow("open log, nothing changed but the vendor")
            << 1 << false << QStringLiteral("2024-03-01|2|Ann|Noisy fan|0|") + today();
        QTest::newRow("completed log, repair box emptied")
            << 2 << true << QStringLiteral("2024-02-01|2|Bo|Reinstalled|1|") + today();
        QTest::newRow("completed log keeps its date") << 2 << false << "2024-02-01|2|Bo|Reinstalled|1|2024-02-05";
    }

    void editWritesTheLogAndTodaysRepairDateWhenNoneWasGiven()
    {
        QFETCH(int, key);
        QFETCH(bool, emptyRepairBox);
        QFETCH(QString, stored);
        onNextDialog<TfrmEditService>([&](TfrmEditService* d) {
            chooseVendor(d, "Beacon IT");
            if (emptyRepairBox)
                control<DateBox>(d, "ebRepairDate")->clear();
            control<QPushButton>(d, "btnOK")->click();
        });
        // Returns the dialog's result, Accepted once the queued OK succeeds.
        QCOMPARE(ShowEditServiceDialog(nullptr, key), int(QDialog::Accepted));
        QCOMPARE(storedLog(key), stored);
        QVERIFY((*seam)->errors.isEmpty());
    }

    void editChangesEveryFieldAndCancelChangesNothing()
    {
        const QString before = storedLog(1);
        TfrmEditService dialog;
        dialog.loadService(1);
        dialog.show();
        control<DateBox>(&dialog, "ebServiceDate")->setDate(QDate(2024, 3, 9));
        chooseVendor(&dialog, "Beacon IT");
        control<LookupEdit>(&dialog, "leTechnician")->setText(QStringLiteral("Dee"));
        control<QCheckBox>(&dialog, "chkDone")->setChecked(true);
        control<DateBox>(&dialog, "ebRepairDate")->setDate(QDate(2024, 3, 12));
        control<QPlainTextEdit>(&dialog, "memDetails")->setPlainText(QStringLiteral("Fan\nreplaced"));
        // Escape in the details cancels the dialog: it hides, the table returns to Browse and the
        // row is unchanged.
        QTest::keyClick(control<QPlainTextEdit>(&dialog, "memDetails"), Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.tblService->state(), DatasetState::Browse);
        QCOMPARE(storedLog(1), before);

        // Never shown: btnOKClick saves all the same.
        TfrmEditService again;
        again.loadService(1);
        control<DateBox>(&again, "ebServiceDate")->setDate(QDate(2024, 3, 9));
        chooseVendor(&again, "Beacon IT");
        control<LookupEdit>(&again, "leTechnician")->setText(QStringLiteral("Dee"));
        control<QCheckBox>(&again, "chkDone")->setChecked(true);
        control<DateBox>(&again, "ebRepairDate")->setDate(QDate(2024, 3, 12));
        control<QPlainTextEdit>(&again, "memDetails")->setPlainText(QStringLiteral("Fan\nreplaced"));
        again.btnOKClick();
        QCOMPARE(again.result(), int(QDialog::Accepted));
        // The line break in the details is stored as entered.
        QCOMPARE(storedLog(1), QStringLiteral("2024-03-09|2|Dee|Fan\nreplaced|1|2024-03-12"));
    }

    // ---- editing beside another user -------------------------------------------------------------

    void editMeetingAnotherUsersChangeOffersTheirVersion()
    {
        TfrmEditService dialog;
        dialog.loadService(1);
        dialog.show();
        LookupEdit* technician = control<LookupEdit>(&dialog, "leTechnician");
        technician->setText(QStringLiteral("Mine"));
        // The change reaches the database through the second connection after the dialog loaded
        // log 1, so the save meets a row that differs from what it read.
        inventory->other().exec(QStringLiteral("UPDATE Service SET Details = 'theirs' WHERE ID = 1"));

        seam->answerNextNotice(2); // keep what was entered
        guarded([&] { dialog.btnOKClick(); });
        QVERIFY((*seam)->errors.isEmpty());
        QVERIFY((*seam)->notices.last().startsWith(
            QStringLiteral("This service log was changed by another user while you were editing it")));
        QCOMPARE(technician->text(), QStringLiteral("Mine"));
        QCOMPARE(dialog.tblService->state(), DatasetState::Edit);
        QVERIFY(dialog.isVisible());
        // Nothing of theirs was overwritten: the row keeps their details and the old technician,
        // while the dialog stays open in Edit with the user's entry.
        QCOMPARE(storedLog(1), QStringLiteral("2024-03-01|1|Ann|theirs|0|-"));

        seam->answerNextNotice(1); // show theirs
        guarded([&] { dialog.btnOKClick(); });
        // Their version is loaded into the controls, replacing the user's entry.
        QCOMPARE(technician->text(), QStringLiteral("Ann"));
        QCOMPARE(control<QPlainTextEdit>(&dialog, "memDetails")->toPlainText(), QStringLiteral("theirs"));
        technician->setText(QStringLiteral("Mine"));
        guarded([&] { dialog.btnOKClick(); }); // now over what they saved
        QVERIFY((*seam)->errors.isEmpty());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Saved over their version with the user's technician; the empty repair box stores today,
        // as for any edit.
        QCOMPARE(storedLog(1), QStringLiteral("2024-03-01|1|Mine|theirs|0|") + today());

        // Deleted meanwhile: said so, and the dialog closes.
        TfrmEditService gone;
        gone.loadService(2);
        gone.show();
        control<LookupEdit>(&gone, "leTechnician")->setText(QStringLiteral("Mine"));
        // The row goes away after the dialog loaded it.
        inventory->other().exec(QStringLiteral("DELETE FROM Service WHERE ID = 2"));
        guarded([&] { gone.btnOKClick(); });
        QVERIFY((*seam)->errors.isEmpty());
        QCOMPARE((*seam)->notices.last(),
            QStringLiteral("This service log was deleted by another user while you were editing it, so your changes "
                           "could not be saved."));
        QVERIFY(!gone.isVisible());
        QCOMPARE(gone.tblService->state(), DatasetState::Browse);
        // Only logs 1 and 3 are left, and the dialog did not bring log 2 back.
        QCOMPARE(logCount(), 2);
    }

    // ---- completing a log -----------------------------------------------------------------------

    void completingALogMarksItDoneWithItsDate_data()
    {
        // key is the log completed and proposed the date the completion dialog must offer: today
        // for log 1, which has no repair date, and 2024-02-05 for log 2. The details get ",
        // cleaned" appended.
        QTest::addColumn<int>("key");
        QTest::addColumn<QDate>("proposed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("blank date: today proposed")
            << 1 << QDate::currentDate() << QStringLiteral("2024-03-01|1|Ann|Noisy fan, cleaned|1|") + today();
        QTest::newRow("dated: its date kept")
            << 2 << QDate(2024, 2, 5) << "2024-02-01|2|Bo|Reinstalled, cleaned|1|2024-02-05";
    }

    void completingALogMarksItDoneWithItsDate()
    {
        QFETCH(int, key);
        QFETCH(QDate, proposed);
        QFETCH(QString, stored);
        // Log 2 is stored as completed; it is reopened so the dialog has an open log to complete,
        // keeping its repair date.
        if (key == 2)
            sql(QStringLiteral("UPDATE Service SET Done = 0 WHERE ID = 2"));
        QDate shown;
        onNextDialog<TfrmServiceComplete>([&](TfrmServiceComplete* d) {
            shown = control<DateBox>(d, "ebCompletionDate")->date();
            QPlainTextEdit* details = control<QPlainTextEdit>(d, "memDetails");
            // The cursor is moved to the end so the typed text is appended after the stored
            // details.
            details->moveCursor(QTextCursor::End);
            QTest::keyClicks(details, QStringLiteral(", cleaned"));
            control<QPushButton>(d, "btnOK")->click();
        });
        QCOMPARE(ShowServicingCompleteDialog(nullptr, key), int(QDialog::Accepted));
        QCOMPARE(shown, proposed);
        QCOMPARE(storedLog(key), stored);
        QVERIFY((*seam)->errors.isEmpty());
    }

    void cancellingACompletionLeavesTheLogOpenAndUndated()
    {
        const QString before = storedLog(1);
        TfrmServiceComplete dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Servicing Complete"));
        dialog.loadService(1);
        dialog.show();
        // On load the record already holds Done and today's repair date, before any OK.
        QCOMPARE(dialog.tblServiceComplete->value(QStringLiteral("Done")).toBool(), true);
        QCOMPARE(dialog.tblServiceComplete->value(QStringLiteral("Repair Date")).toDate(), QDate::currentDate());
        QTest::keyClick(control<QPlainTextEdit>(&dialog, "memDetails"), Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.tblServiceComplete->state(), DatasetState::Browse);
        QCOMPARE(storedLog(1), before);
        // So Escape discarded a filled record; the stored log stays open and undated.
        QCOMPARE(before, QStringLiteral("2024-03-01|1|Ann|Noisy fan|0|-"));
    }

    // An empty completion date and an invalid one each raise their own notice, keep the dialog
    // open in Edit and store nothing; a valid date then completes log 1 with that date.
    void completionNeedsADate()
    {
        TfrmServiceComplete dialog;
        dialog.loadService(1);
        dialog.show();
        DateBox* date = control<DateBox>(&dialog, "ebCompletionDate");
        date->lineEdit()->clear();
        control<QPushButton>(&dialog, "btnOK")->click();
        QCOMPARE((*seam)->notices, QStringList{QStringLiteral("Please enter a completion date")});
        date->lineEdit()->setText(QStringLiteral("31/02/2024"));
        control<QPushButton>(&dialog, "btnOK")->click();
        QCOMPARE((*seam)->notices.last(),
            QStringLiteral("'31/02/2024' is not a valid date for Completion Date. Please correct it."));
        QVERIFY((*seam)->errors.isEmpty());
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.tblServiceComplete->state(), DatasetState::Edit);
        QCOMPARE(storedLog(1), QStringLiteral("2024-03-01|1|Ann|Noisy fan|0|-"));
        date->setDate(QDate(2024, 3, 4));
        control<QPushButton>(&dialog, "btnOK")->click();
        QCOMPARE(storedLog(1), QStringLiteral("2024-03-01|1|Ann|Noisy fan|1|2024-03-04"));
    }

    void aLogThatIsGoneOpensNoDialog_data()
    {
        QTest::addColumn<bool>("completing");
        QTest::newRow("edit") << false;
        QTest::newRow("completion") << true;
    }

    void aLogThatIsGoneOpensNoDialog()
    {
        QFETCH(bool, completing);
        bool opened = false;
        // Flags any modal dialog that does open and closes it, so the test cannot hang on one.
        QTimer::singleShot(0, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                opened = true;
                modal->close();
            }
        });
        const int result = completing ? ShowServicingCompleteDialog(nullptr, 99) : ShowEditServiceDialog(nullptr, 99);
        // Runs the queued timer when no modal loop ran to run it.
        QApplication::processEvents();
        QCOMPARE(result, int(QDialog::Rejected));
        QVERIFY(!opened);
        // Exactly one error, and no dialog shown.
        QCOMPARE((*seam)->errors,
            QStringList{
                QStringLiteral("This service log no longer exists; it may have been deleted by another user.")});
        QCOMPARE(logCount(), 3); // nothing made in its place
    }

    void completionMeetingAnotherUsersChangeOffersTheirVersion()
    {
        TfrmServiceComplete dialog;
        dialog.loadService(1);
        dialog.show();
        inventory->other().exec(QStringLiteral("UPDATE Service SET Technician = 'Bo' WHERE ID = 1"));
        // This answer is queued before OK, because the conflict notice comes up during the save.
        seam->answerNextNotice(1); // show theirs
        guarded([&] { dialog.btnOKClick(); });
        QVERIFY((*seam)->errors.isEmpty());
        QVERIFY((*seam)->notices.last().startsWith(
            QStringLiteral("This service log was changed by another user while you were completing it")));
        // Only their change is stored; the completion itself was not written.
        QCOMPARE(storedLog(1), QStringLiteral("2024-03-01|1|Bo|Noisy fan|0|-"));
        // Theirs, still to be completed: marked done and dated again.
        QCOMPARE(dialog.tblServiceComplete->state(), DatasetState::Edit);
        // The date is proposed again, as when the dialog first opened.
        QCOMPARE(control<DateBox>(&dialog, "ebCompletionDate")->date(), QDate::currentDate());
        guarded([&] { dialog.btnOKClick(); });
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The second OK completes their version with today's date.
        QCOMPARE(storedLog(1), QStringLiteral("2024-03-01|1|Bo|Noisy fan|1|") + today());
    }

    // The other user completed the log: the dialog says so and closes, leaving their completion.
    void completionMeetingAnotherUsersCompletionCloses()
    {
        TfrmServiceComplete dialog;
        dialog.loadService(1);
        dialog.show();
        inventory->other().exec(
            QStringLiteral("UPDATE Service SET Done = 1, \"Repair Date\" = '2024-03-05' WHERE ID = 1"));
        // The answer is queued as in the other conflict test.
        seam->answerNextNotice(1); // show theirs
        guarded([&] { dialog.btnOKClick(); });
        QVERIFY((*seam)->errors.isEmpty());
        QCOMPARE((*seam)->notices.last(),
            QStringLiteral("Another user has completed this service log meanwhile, with their date and details. It is "
                           "no longer among the open logs."));
        // Closing after the notice counts as rejected, and their repair date 2024-03-05 stays.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(storedLog(1), QStringLiteral("2024-03-01|1|Ann|Noisy fan|1|2024-03-05"));
    }

    // ---- the store library ----------------------------------------------------------------------

    void aStoreLibraryThatFails_data()
    {
        // entryPointMissing chooses which failure is caused, error is the expected start of the
        // single error, and staysOpen whether the dialog remains open after the failed OK.
        QTest::addColumn<bool>("entryPointMissing");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("staysOpen");
        QTest::newRow("library missing: stays open") << false << "[LoadLibrary Fail] GetLastError reports: 2" << true;
        QTest::newRow("entry point missing: closes")
            << true << "[GetProcAddress Fail] GetLastError reports: 127" << false;
    }

    void aStoreLibraryThatFails()
    {
        QFETCH(bool, entryPointMissing);
        QFETCH(QString, error);
        QFETCH(bool, staysOpen);
        // An empty directory: no library can be found in it.
        TempDir libraries;
        const QString before = StoreLibrary::directory();
        if (entryPointMissing) // a library of that name without the entry point
            QVERIFY(QFile::copy(
                before + QStringLiteral("/PartKeeper.so"), libraries.filePath(QStringLiteral("ServiceKeeper.so"))));
        StoreLibrary::setDirectory(libraries.path());
        // The directory is restored even when a failed QCOMPARE returns from the test early.
        const auto restore = qScopeGuard([&] { StoreLibrary::setDirectory(before); });
        bool open = false;
        onNextDialog<TfrmNewService>([&](TfrmNewService* d) {
            chooseVendor(d, "Harbour Systems");
            control<QPlainTextEdit>(d, "memDetails")->setPlainText(QStringLiteral("kept"));
            control<QPushButton>(d, "btnOK")->click();
            // Records whether the first OK, which met the failing library, left the dialog open.
            open = d->isVisible();
            if (!open)
                return;
            // Still as entered: with the library back, OK creates the log.
            StoreLibrary::setDirectory(before);
            control<QPushButton>(d, "btnOK")->click();
        });
        TServiceLog log;
        log.ComputerID = 1;
        log.ItemID = -1;
        log.SoftwareID = -1;
        // The record is prepared as the callers prepare one; its log gets reference 4 if stored.
        const int result = ShowNewServiceDialog(nullptr, &log);
        QCOMPARE(open, staysOpen);
        // Exactly one error, matched by its start; the full text is printed on failure.
        QCOMPARE((*seam)->errors.size(), 1);
        QVERIFY2((*seam)->errors[0].startsWith(error), qPrintable((*seam)->errors[0]));
        QCOMPARE(result, int(staysOpen ? QDialog::Accepted : QDialog::Rejected));
        // Only the case that stays open gets a second OK, and only that one adds a log.
        QCOMPARE(logCount(), staysOpen ? 4 : 3);
        if (staysOpen)
            QCOMPARE(
                scalar(QStringLiteral("SELECT Details FROM Service WHERE ID = 4")).toString(), QStringLiteral("kept"));
    }

    // ---- vendors, technicians, keys and help ---------------------------------------------------------

    void newVendorButtonListsTheNewVendor_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<int>("chosenAfterwards");
        // chosenAfterwards is the vendor id the box holds after the new vendor is added: Harbour
        // Systems (1) in the new dialog, none (-1) in the edit dialog.
        QTest::newRow("new dialog keeps the choice") << false << 1;
        QTest::newRow("edit dialog empties the box") << true << -1;
    }

    void newVendorButtonListsTheNewVendor()
    {
        QFETCH(bool, editing);
        QFETCH(int, chosenAfterwards);
        NewDialog created(1, -1, -1);
        TfrmEditService edited;
        QDialog* dialog = created.get();
        if (editing) {
            edited.loadService(1);
            dialog = &edited;
        }
        // A vendor is chosen first so it shows whether the choice survives the reload of the list.
        chooseVendor(dialog, "Harbour Systems");
        QToolButton* button = control<QToolButton>(dialog, "btnNewVendor");
        QCOMPARE(button->toolTip(), QStringLiteral("Add a new vendor to databases"));
        onNextDialog<TfrmNewVendor>([](TfrmNewVendor* d) {
            control<QLineEdit>(d, "ebOrganisation")->setText(QStringLiteral("Acme Repairs"));
            control<QPushButton>(d, "btnOK")->click();
        });
        // The click opens the new-vendor dialog modally; its steps were queued just before.
        button->click();
        VendorBox* box = control<VendorBox>(dialog, "leVendor");
        QVERIFY(box->findText(QStringLiteral("Acme Repairs")) >= 0);
        QCOMPARE(box->vendorId(), chosenAfterwards);
        QVERIFY((*seam)->errors.isEmpty());
    }

    void technicianSuggestionsFollowTheSwitch_data()
    {
        // A missing "Service Lookups" setting behaves as switched on and 0 as off. Ann and Bo are
        // the technicians of the seeded logs; log 3 has none, so only two names are offered.
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<QStringList>("offered");
        const QStringList all{QStringLiteral("Ann"), QStringLiteral("Bo")};
        QTest::newRow("new, switch absent") << false << QVariant() << all;
        QTest::newRow("new, switched off") << false << QVariant(0) << QStringList();
        QTest::newRow("edit, switched on") << true << QVariant(1) << all;
        QTest::newRow("edit, switched off") << true << QVariant(0) << QStringList();
    }

    void technicianSuggestionsFollowTheSwitch()
    {
        QFETCH(bool, editing);
        QFETCH(QVariant, setting);
        QFETCH(QStringList, offered);
        // Written only when the row gives a value, so the "absent" row runs without the setting.
        if (setting.isValid())
            TestEnvironment::writeSetting(QStringLiteral("Service Lookups"), setting);
        NewDialog created(1, -1, -1);
        TfrmEditService edited;
        QDialog* dialog = created.get();
        if (editing) {
            edited.loadService(2);
            dialog = &edited;
        }
        LookupEdit* technician = control<LookupEdit>(dialog, "leTechnician");
        QCOMPARE(technician->count(), 0); // nothing read while the dialog opens
        // Opening the popup is what reads the suggestions; hiding it keeps them listed.
        technician->showPopup();
        technician->hidePopup();
        QStringList items;
        for (int i = 0; i < technician->count(); ++i)
            items << technician->itemText(i);
        QCOMPARE(items, offered);
        // The edit dialog shows log 2's stored technician; the new dialog starts empty.
        QCOMPARE(technician->text(), editing ? QStringLiteral("Bo") : QString());
        // Free text, limited to the field's size.
        technician->lineEdit()->clear();
        // Sixty characters are typed and fifty kept.
        QTest::keyClicks(technician->lineEdit(), QString(60, u'z'));
        QCOMPARE(technician->text().size(), 50);
    }

    void enterSavesExceptInTheDetailsAndEscapeCancels()
    {
        // One record serves both runs of the dialog.
        TServiceLog log;
        log.ComputerID = 1;
        log.ItemID = -1;
        log.SoftwareID = -1;
        onNextDialog<TfrmNewService>([](TfrmNewService* d) {
            chooseVendor(d, "Harbour Systems");
            QPlainTextEdit* details = control<QPlainTextEdit>(d, "memDetails");
            details->setFocus();
            QTest::keyClicks(details, QStringLiteral("a"));
            QTest::keyClick(details, Qt::Key_Return);
            QTest::keyClicks(details, QStringLiteral("b"));
            QVERIFY(d->isVisible()); // Enter in the details starts a new line
            LookupEdit* technician = control<LookupEdit>(d, "leTechnician");
            technician->setFocus();
            QTest::keyClicks(technician, QStringLiteral("Zed"));
            // Enter outside the details presses OK.
            QTest::keyClick(technician, Qt::Key_Return);
        });
        QCOMPARE(ShowNewServiceDialog(nullptr, &log), int(QDialog::Accepted));
        // Enter in the details gave a line break, kept in the stored text.
        QCOMPARE(scalar(QStringLiteral("SELECT Technician || '/' || Details FROM Service WHERE ID = 4")).toString(),
            QStringLiteral("Zed/a\nb"));

        onNextDialog<TfrmNewService>([](TfrmNewService* d) {
            chooseVendor(d, "Harbour Systems");
            // Escape in any control cancels; a service-date box is used here.
            QTest::keyClick(control<DateBox>(d, "ebServiceDate")->lineEdit(), Qt::Key_Escape);
        });
        QCOMPARE(ShowNewServiceDialog(nullptr, &log), int(QDialog::Rejected));
        // The cancelled dialog added no log.
        QCOMPARE(logCount(), 4);
    }

    void helpButtonsShowTheirTopics()
    {
        // The edit and completion dialogs are never loaded, so their help buttons work without a
        // log.
        NewDialog created(1, -1, -1);
        control<QPushButton>(created.get(), "btnHelp")->click();
        TfrmEditService edited;
        control<QPushButton>(&edited, "btnHelp")->click();
        TfrmServiceComplete completed;
        control<QPushButton>(&completed, "btnHelp")->click();
        // The recorder keeps help contexts in the order the buttons were pressed: new, edit,
        // completion.
        QCOMPARE((*seam)->helpContexts, (QList<int>{60, 230, 150}));
    }
};

int main(int argc, char** argv)
{
    // Runs before the QApplication is constructed, as in the other test program.
    TestEnvironment::install();
    QApplication app(argc, argv);
    TstServiceDialogs tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_service_dialogs.moc"
