/*
 * Qt Test suite that drives the components page, the move-component dialog and the main window's
 * part, machine and servicing commands against a fresh inventory database for each test function.
 * init fills that database, builds the data module and main window, then starts a seam recorder;
 * cleanup destroys them in the reverse order. Each modal dialog a command opens is answered by a
 * ModalScript holding one function per expected dialog, which reads the dialog's fields and
 * presses its buttons. Notices, errors and started programs are checked from the recorder's lists,
 * and stored rows through SQL on the inventory.
 */
#include "Controls.h"
#include "ModalDialogs.h"
#include "TestInventory.h"
#include "app/Notice.h"
#include "app/Seams.h"
#include "data/TmodMain.h"
#include "records/StoreLibrary.h"
#include "ui/machines/Details_Components.h"
#include "ui/machines/QN_Dlg_NewComputer.h"
#include "ui/machines/QN_dlg_MoveComponent.h"
#include "ui/machines/QN_dlg_NewPart.h"
#include "ui/main/TfrmMain.h"
#include "ui/servicing/QN_dlg_EditService.h"
#include "ui/servicing/QN_dlg_NewService.h"
#include "widgets/DataGrid.h"
#include "widgets/DateBox.h"
#include "widgets/VendorBox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QApplication>
#include <QtTest>

#include <memory>

namespace {

// What a service dialog showed: machine, item and details.
QString shown(QWidget* dialog)
{
    // Machine and item are read through the generic "text" property, so whatever widget type those
    // fields are, the result has the form "alpha|Disk|Removed component."; a spare part with no
    // machine gives a leading "|", as in "|Spare fan|".
    return control<QWidget>(dialog, "ebComputer")->property("text").toString() + u'|'
        + control<QWidget>(dialog, "ebItem")->property("text").toString() + u'|'
        + control<QPlainTextEdit>(dialog, "memDetails")->toPlainText();
}

// Answers of a service dialog: save it with a vendor, or cancel it; both note what it showed.
ModalScript<TfrmNewService>::Answer saveLog(QStringList* seen)
{
    // Appends what the dialog showed, picks vendor 1 (Harbour Systems, inserted by init), then
    // presses OK, so each saved log row carries that vendor.
    return [seen](TfrmNewService* d) {
        *seen << shown(d);
        control<VendorBox>(d, "leVendor")->setVendorId(1);
        control<QPushButton>(d, "btnOK")->click();
    };
}

// Records what was shown and then cancels, letting tests check that refusing a log does not stop
// the move or uninstall that offered it.
ModalScript<TfrmNewService>::Answer cancelLog(QStringList* seen)
{
    return [seen](TfrmNewService* d) {
        *seen << shown(d);
        control<QPushButton>(d, "btnCancel")->click();
    };
}

// Item texts are collected in list order, so a comparison checks both which machines are offered
// and their order.
QStringList destinations(TfrmMoveComponent& dialog)
{
    auto* box = control<VendorBox>(&dialog, "leComputer");
    QStringList names;
    for (int i = 0; i < box->count(); ++i)
        names << box->itemText(i);
    return names;
}

} // namespace

class TstComponents : public QObject {
    Q_OBJECT

    std::unique_ptr<TestInventory> inventory;
    // Built after the inventory and given to the window's constructor, so it must outlive the
    // window.
    std::unique_ptr<TmodMain> module;
    std::unique_ptr<TfrmMain> window;
    // Created last in init, after the window is shown; tests read its notices, errors and
    // startedPrograms lists, and answerNextNotice sets the answer to the next notice.
    std::unique_ptr<seams::ScopedRecorder> seam;

    void sql(const char* statement) { inventory->sql(QString::fromUtf8(statement)); }
    QVariant scalar(const char* statement) { return inventory->scalar(QString::fromUtf8(statement)); }
    // Finds the components page inside the main window by object name; every page action below is
    // looked up through it.
    TfrmComponents* page() { return control<TfrmComponents>(window, "TfrmComponents"); }
    QAction* pageAction(const char* name) { return control<QAction>(page(), name); }
    // Calls the side bar's click handler directly with the list item at index; these tests use 0
    // for machines, 1 for spare parts and 4 for servicing.
    void clickSideBar(int index) { window->dxSideBar1ItemClick(control<QListWidget>(window, "dxSideBar1")->item(index)); }

private Q_SLOTS:
    // Runs before every test function, so each one starts from the same rows: alpha holds Disk (ID
    // 1) and Memory (ID 3), bravo and charlie hold nothing, and Spare fan (ID 2, ComputerID -1)
    // sits on the shelf.
    void init()
    {
        inventory = std::make_unique<TestInventory>();
        sql("INSERT INTO Vendors (ID, Organisation) VALUES (1, 'Harbour Systems')");
        sql("INSERT INTO Computers (ID, Name) VALUES (1, 'alpha'), (2, 'bravo'), (3, 'charlie')");
        sql("INSERT INTO Components (ID, ComputerID, Description) VALUES (1, 1, 'Disk'), (2, -1, 'Spare fan'), "
            "(3, 1, 'Memory')");
        module = std::make_unique<TmodMain>();
        // modMainCreate must run before the window is constructed, because the window is given the
        // module.
        module->modMainCreate();
        window = std::make_unique<TfrmMain>(module.get());
        window->closeDraw = [] { return 1; };
        window->show();
        // A failing QVERIFY returns from init, so the seam recorder is then never created.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        seam = std::make_unique<seams::ScopedRecorder>();
    }

    // Window goes before module because it holds a pointer to it; the inventory goes last, after
    // everything that reads it.
    void cleanup()
    {
        seam.reset();
        window.reset();
        module.reset();
        inventory.reset();
    }

    // Two rows because alpha, the first machine, holds Disk and Memory; Disk is the component
    // shown first.
    void thePageIsMadeAtStartUpAndListsTheMachinesComponents()
    {
        // Made before its tab was ever chosen, inside that tab.
        TfrmComponents* components = page();
        QCOMPARE(components->parentWidget(), control<QWidget>(window, "tabComponents"));
        QCOMPARE(module->tblComputers->value("Name").toString(), QStringLiteral("alpha"));
        QCOMPARE(control<DataGrid>(components, "grdComponent")->model()->rowCount(), 2);
        QCOMPARE(control<QLineEdit>(components, "ComponentDescription")->text(), QStringLiteral("Disk"));
        // A machine without components offers no commands on them.
        module->tblComputers->locate("Name", QStringLiteral("bravo"));
        // QVERIFY2 reports the action's name, so a failure says which command was still enabled on
        // bravo.
        for (const char* name : {"btnMoveComponent", "btnUninstallComponent", "btnServiceComponent", "btnDeleteComponent"})
            QVERIFY2(!pageAction(name)->isEnabled(), name);
        QVERIFY(pageAction("btnNewComponent")->isEnabled());
    }

    // A part is 1 (Disk, in alpha) or 2 (Spare fan, source -1 for the shelf); the destination is
    // always bravo. A logged move from a machine opens a removal log and then an installation log;
    // from the shelf only the installation log is offered.
    void movingLogsRemovalAndInstallation_data()
    {
        QTest::addColumn<int>("part");
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("logging");
        QTest::addColumn<QStringList>("dialogs"); // what each service dialog showed, in order
        QTest::newRow("component, logged") << 1 << 1 << true
                                           << QStringList{"alpha|Disk|Removed component.", "bravo|Disk|Installed component."};
        QTest::newRow("component, not logged") << 1 << 1 << false << QStringList{};
        QTest::newRow("spare part, logged") << 2 << -1 << true << QStringList{"bravo|Spare fan|Installed component."};
        QTest::newRow("spare part, not logged") << 2 << -1 << false << QStringList{};
    }
    // The dialog is built directly rather than through the page; listDestinations must run before
    // a destination can be chosen, and setVendorId(2) picks bravo.
    void movingLogsRemovalAndInstallation()
    {
        QFETCH(int, part);
        QFETCH(int, source);
        QFETCH(bool, logging);
        QFETCH(QStringList, dialogs);
        QStringList seen;
        // Every log offered is saved.
        ModalScript<TfrmNewService> script({saveLog(&seen)});
        TfrmMoveComponent dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Move component"));
        QVERIFY(control<QCheckBox>(&dialog, "chkLogRemoval")->isChecked());
        dialog.listDestinations(part, source);
        control<VendorBox>(&dialog, "leComputer")->setVendorId(2);
        control<QCheckBox>(&dialog, "chkLogRemoval")->setChecked(logging);
        dialog.btnOKClick();
        // The script saves every log offered, so the number of Service rows equals the number of
        // dialogs seen, and no log dialog opens when logging is off.
        QCOMPARE(seen, dialogs);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(inventory->scalar(QStringLiteral("SELECT ComputerID FROM Components WHERE ID = %1").arg(part)).toInt(), 2);
        // The logs hold the machine each concerns, the part and the words shown.
        QCOMPARE(scalar("SELECT count(*) FROM Service").toInt(), int(dialogs.size()));
        if (logging)
            QCOMPARE(inventory->scalar(QStringLiteral("SELECT count(*) FROM Service WHERE ItemID = %1 AND ComputerID = 2 "
                                                      "AND SoftwareID = -1 AND Details = 'Installed component.'")
                                           .arg(part))
                         .toInt(),
                1);
    }

    // The first answer cancels the removal log and the second saves the installation log, so only
    // "Installed component." is stored while Disk still ends up in charlie (3).
    void aCancelledLogStillMovesThePart()
    {
        QStringList seen;
        ModalScript<TfrmNewService> script({cancelLog(&seen), saveLog(&seen)});
        TfrmMoveComponent dialog;
        dialog.listDestinations(1, 1);
        control<VendorBox>(&dialog, "leComputer")->setVendorId(3);
        dialog.btnOKClick();
        QCOMPARE(seen.size(), 2);
        QCOMPARE(scalar("SELECT ComputerID FROM Components WHERE ID = 1").toInt(), 3);
        QCOMPARE(scalar("SELECT Details FROM Service").toString(), QStringLiteral("Installed component."));
        QCOMPARE(scalar("SELECT count(*) FROM Service").toInt(), 1);
    }

    // Another user moves or deletes the part while the dialog is open, or while its first
    // log is written: the move is refused in words and their change stands.
    void aPartMovedByAnotherUserMeanwhileIsNotMoved_data()
    {
        QTest::addColumn<int>("part");
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("duringTheLog");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<int>("placed"); // where the part is afterwards; -2: deleted
        QTest::addColumn<int>("logs");
        const QString before = QStringLiteral(" Nothing was moved.");
        // Changes made before OK open no log dialog and leave no Service rows; each notice names
        // where the part now is and ends with " Nothing was moved."
        QTest::newRow("from a machine, moved before OK")
            << 1 << 1 << "UPDATE Components SET ComputerID = 3 WHERE ID = 1" << false
            << "Component Disk was moved by another user after it was shown to you: it is now in charlie." + before << 3
            << 0;
        QTest::newRow("from a machine, shelved before OK")
            << 1 << 1 << "UPDATE Components SET ComputerID = -1 WHERE ID = 1" << false
            << "Component Disk was moved by another user after it was shown to you: it is now on the spare-parts "
               "shelf."
                + before
            << -1 << 0;
        QTest::newRow("from the shelf, fitted before OK")
            << 2 << -1 << "UPDATE Components SET ComputerID = 1 WHERE ID = 2" << false
            << "Component Spare fan was moved by another user after it was shown to you: it is now in alpha." + before
            << 1 << 0;
        QTest::newRow("deleted before OK") << 1 << 1 << "DELETE FROM Components WHERE ID = 1" << false
                                           << "This component was deleted by another user after it was shown to you."
                + before
                                           << -2 << 0;
        // Here the change lands while the removal log is open; both scripted answers save, so two
        // logs are kept although the move itself is refused.
        QTest::newRow("from a machine, moved during the removal log")
            << 1 << 1 << "UPDATE Components SET ComputerID = 3 WHERE ID = 1" << true
            << "Component Disk was moved by another user after it was shown to you: it is now in charlie. It was not "
               "moved; the service logs saved here are kept."
            << 3 << 2;
    }
    // The first scripted answer applies the change only when duringTheLog is set, then saves like
    // the second; the lambda captures by reference, so it reads this row's values.
    void aPartMovedByAnotherUserMeanwhileIsNotMoved()
    {
        QFETCH(int, part);
        QFETCH(int, source);
        QFETCH(QString, change);
        QFETCH(bool, duringTheLog);
        QFETCH(QString, notice);
        QFETCH(int, placed);
        QFETCH(int, logs);
        QStringList seen;
        TestInventory* other = inventory.get(); // a connection of its own, as another copy's
        ModalScript<TfrmNewService> script({[&](TfrmNewService* d) {
                                               if (duringTheLog)
                                                   other->sql(change);
                                               saveLog(&seen)(d);
                                           },
            saveLog(&seen)});
        TfrmMoveComponent dialog;
        dialog.listDestinations(part, source);
        control<VendorBox>(&dialog, "leComputer")->setVendorId(2);
        if (!duringTheLog)
            other->sql(change);
        dialog.btnOKClick();
        QCOMPARE((*seam)->notices, QStringList{notice});
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        const QVariant now = inventory->scalar(QStringLiteral("SELECT ComputerID FROM Components WHERE ID = %1").arg(part));
        // A deleted row yields an invalid QVariant from scalar, mapped to -2 to match the data
        // column.
        QCOMPARE(now.isValid() ? now.toInt() : -2, placed);
        QCOMPARE(scalar("SELECT count(*) FROM Service").toInt(), logs);
    }

    // From alpha the list leaves out alpha; from the shelf all three machines are offered.
    void destinationsLeaveOutTheSourceAndMustBeChosen()
    {
        TfrmMoveComponent fromMachine;
        fromMachine.listDestinations(1, 1);
        QCOMPARE(destinations(fromMachine), (QStringList{"bravo", "charlie"}));
        TfrmMoveComponent fromShelf;
        fromShelf.listDestinations(2, -1);
        QCOMPARE(destinations(fromShelf), (QStringList{"alpha", "bravo", "charlie"}));

        // Nothing chosen, or a name no machine has: a notice, the dialog stays, nothing moves.
        fromShelf.btnOKClick();
        control<VendorBox>(&fromShelf, "leComputer")->setEditText(QStringLiteral("zulu"));
        fromShelf.btnOKClick();
        QCOMPARE((*seam)->notices,
            (QStringList{"You must select a destination computer before you can move this component",
                "No machine is called \"zulu\". Choose the destination computer from the list."}));
        QCOMPARE(fromShelf.result(), int(QDialog::Rejected));
        QCOMPARE(scalar("SELECT ComputerID FROM Components WHERE ID = 2").toInt(), -1);

        // A typed name is taken as the choice.
        control<VendorBox>(&fromShelf, "leComputer")->setEditText(QStringLiteral("Charlie"));
        // Logging is switched off because no service dialog script is set up in this test.
        control<QCheckBox>(&fromShelf, "chkLogRemoval")->setChecked(false);
        fromShelf.btnOKClick();
        QCOMPARE(scalar("SELECT ComputerID FROM Components WHERE ID = 2").toInt(), 3);
    }

    void aMachineMadeInTheMoveDialogIsOfferedAtOnce()
    {
        TfrmMoveComponent dialog;
        dialog.listDestinations(2, -1);
        // A machine is chosen first so the test can see the choice cleared to -1 once the new
        // machine is listed.
        control<VendorBox>(&dialog, "leComputer")->setVendorId(1);
        ModalScript<TfrmNewComputer> script({[](TfrmNewComputer* d) {
            control<QLineEdit>(d, "ebName")->setText(QStringLiteral("delta"));
            control<QPushButton>(d, "btnOK")->click();
        }});
        dialog.btnNewComputerClick();
        QCOMPARE(destinations(dialog), (QStringList{"alpha", "bravo", "charlie", "delta"}));
        QCOMPARE(control<VendorBox>(&dialog, "leComputer")->vendorId(), -1); // emptied
    }

    void uninstallOffersItsLogAndShelvesThePartWhateverTheAnswer_data()
    {
        QTest::addColumn<bool>("saveTheLog");
        QTest::newRow("log saved") << true;
        QTest::newRow("log cancelled") << false;
    }
    // Uninstall acts on the page's current component, Disk in alpha; the shelf move happens
    // whether the log is saved or cancelled, leaving only Memory in alpha's list.
    void uninstallOffersItsLogAndShelvesThePartWhateverTheAnswer()
    {
        QFETCH(bool, saveTheLog);
        QStringList seen;
        ModalScript<TfrmNewService> script({saveTheLog ? saveLog(&seen) : cancelLog(&seen)});
        QCOMPARE(module->tblComponents->value("Description").toString(), QStringLiteral("Disk"));
        pageAction("btnUninstallComponent")->trigger();
        QCOMPARE(seen, QStringList{"alpha|Disk|Removed component from alpha"});
        QCOMPARE(scalar("SELECT ComputerID FROM Components WHERE ID = 1").toInt(), -1);
        QCOMPARE(scalar("SELECT count(*) FROM Service").toInt(), saveTheLog ? 1 : 0);
        QCOMPARE(module->tblComponents->rowCount(), 1); // the list follows
        QVERIFY((*seam)->errors.isEmpty());
    }

    // Another user moved the component before Uninstall, or while its log was written: it
    // stays where they put it.
    void uninstallLeavesAPartMovedByAnotherUserWhereItIs_data()
    {
        QTest::addColumn<bool>("duringTheLog");
        QTest::addColumn<int>("logs");
        QTest::newRow("before") << false << 0;
        QTest::newRow("during the log") << true << 1;
    }
    // Both rows move Disk to bravo; only when the change happens during the log is that log saved,
    // giving one Service row instead of none.
    void uninstallLeavesAPartMovedByAnotherUserWhereItIs()
    {
        QFETCH(bool, duringTheLog);
        QFETCH(int, logs);
        QStringList seen;
        const QString change = QStringLiteral("UPDATE Components SET ComputerID = 2 WHERE ID = 1");
        ModalScript<TfrmNewService> script({[&](TfrmNewService* d) {
            if (duringTheLog)
                inventory->sql(change);
            saveLog(&seen)(d);
        }});
        QCOMPARE(module->tblComponents->value("Description").toString(), QStringLiteral("Disk"));
        if (!duringTheLog)
            inventory->sql(change);
        pageAction("btnUninstallComponent")->trigger();
        QCOMPARE((*seam)->notices,
            QStringList{"Component Disk was moved by another user after it was shown to you: it is now in bravo. It was "
                        "left where it is."});
        QCOMPARE(scalar("SELECT ComputerID FROM Components WHERE ID = 1").toInt(), 2);
        QCOMPARE(scalar("SELECT count(*) FROM Service").toInt(), logs);
        QCOMPARE(module->tblComponents->rowCount(), 1); // the list follows: alpha keeps Memory
    }

    // charlie has no components, so the uninstall command has nothing current to act on.
    void uninstallWithNoComponentSaysSo()
    {
        module->tblComputers->locate("Name", QStringLiteral("charlie"));
        page()->btnUninstallComponentClick();
        QCOMPARE((*seam)->notices, QStringList{"You must select a component to uninstall"});
    }

    // Pointing the library directory at an empty temporary directory makes the library load fail;
    // the old directory is put back before any QCOMPARE, since a failing comparison returns early
    // and would leave it changed for later tests.
    void deleteComponentAsksAndAMissingLibraryDeletesNothing()
    {
        const QString before = StoreLibrary::directory();
        TempDir empty;
        StoreLibrary::setDirectory(empty.path());
        pageAction("btnDeleteComponent")->trigger(); // OK to the question
        StoreLibrary::setDirectory(before);
        QCOMPARE((*seam)->notices,
            QStringList{"This operation cannot be undone. Are you sure you want to delete this component?"});
        QCOMPARE((*seam)->errors.size(), 1);
        // Only the message's start is compared, so any text that follows it is not checked.
        QVERIFY((*seam)->errors[0].startsWith(QStringLiteral("[LoadLibrary Fail] GetLastError reports: 2")));
        QCOMPARE(scalar("SELECT count(*) FROM Components").toInt(), 3);

        // With the question answered Cancel nothing is deleted; the next trigger, with the library
        // restored and the question answered by default, removes Disk, leaving Memory as the one
        // row.
        seam->answerNextNotice(2); // Cancel
        pageAction("btnDeleteComponent")->trigger();
        QCOMPARE(scalar("SELECT count(*) FROM Components").toInt(), 3);
        pageAction("btnDeleteComponent")->trigger();
        QCOMPARE(scalar("SELECT count(*) FROM Components WHERE ID = 1").toInt(), 0);
        QCOMPARE(module->tblComponents->rowCount(), 1);
    }

    void serviceComponentAndNewComponentOpenTheirDialogs()
    {
        QStringList seen;
        ModalScript<TfrmNewService> services({saveLog(&seen)});
        // Servicing the current component opens the log with empty details; the saved row is
        // 1/1/-1: alpha, Disk, no software.
        pageAction("btnServiceComponent")->trigger();
        QCOMPARE(seen, QStringList{"alpha|Disk|"});
        QCOMPARE(scalar("SELECT ComputerID || '/' || ItemID || '/' || SoftwareID FROM Service").toString(),
            QStringLiteral("1/1/-1"));
        QCOMPARE(module->tblInService->rowCount(), 1); // the servicing list follows

        // A new component from this page goes into the current machine, alpha, and is stamped with
        // today's date in ISO form.
        ModalScript<TfrmNewPart> parts({[](TfrmNewPart* d) {
            control<QComboBox>(d, "ebDescription")->setEditText(QStringLiteral("Fan"));
            control<QPushButton>(d, "btnOK")->click();
        }});
        pageAction("btnNewComponent")->trigger();
        QCOMPARE(scalar("SELECT ComputerID FROM Components WHERE Description = 'Fan'").toInt(), 1);
        QCOMPARE(scalar("SELECT \"Purchase Date\" FROM Components WHERE Description = 'Fan'").toString(),
            QDate::currentDate().toString(Qt::ISODate));
        QCOMPARE(module->tblComponents->rowCount(), 3);
    }

    // The first answer cancels; the second records the dialog's starting dates and saves "echo".
    // nextService starts as a valid date so that an invalid one afterwards proves the dialog began
    // without a service date.
    void mainWindowNewMachineStartsFromTodayAndNoServiceDate()
    {
        QVERIFY(module->tblComputers->locate("Name", QStringLiteral("bravo")));
        QDate purchased;
        QDate nextService(2000, 1, 1);
        ModalScript<TfrmNewComputer> script(
            {[](TfrmNewComputer* d) { control<QPushButton>(d, "btnCancel")->click(); },
                [&](TfrmNewComputer* d) {
                    purchased = control<DateBox>(d, "deDatePurchased")->date();
                    nextService = control<DateBox>(d, "deNextService")->date();
                    control<QLineEdit>(d, "ebName")->setText(QStringLiteral("echo"));
                    control<QPushButton>(d, "btnOK")->click();
                }});
        // Cancelled: the list stays where it stood.
        control<QAction>(window, "btnNewComputer")->trigger();
        QCOMPARE(module->tblComputers->value("Name").toString(), QStringLiteral("bravo"));
        control<QAction>(window, "btnNewComputer")->trigger();
        QCOMPARE(purchased, QDate::currentDate());
        QVERIFY(!nextService.isValid());
        QCOMPARE(scalar("SELECT count(*) FROM Computers WHERE Name = 'echo' AND \"Next Service\" IS NULL").toInt(), 1);
        // Listed at once, and shown: the new machine is the current one.
        QCOMPARE(module->tblComputers->value("Name").toString(), QStringLiteral("echo"));
    }

    // On the spare-parts page a new part gets ComputerID -1; the list then has Spare fan and
    // Cable, with Cable current.
    void mainWindowNewPartMakesASparePart()
    {
        clickSideBar(1);
        ModalScript<TfrmNewPart> script({[](TfrmNewPart* d) {
            control<QComboBox>(d, "ebDescription")->setEditText(QStringLiteral("Cable"));
            control<QPushButton>(d, "btnOK")->click();
        }});
        control<QAction>(window, "dxBarButtonNew")->trigger();
        QCOMPARE(scalar("SELECT ComputerID FROM Components WHERE Description = 'Cable'").toInt(), -1);
        QCOMPARE(module->qryParts->rowCount(), 2);
        QCOMPARE(module->qryParts->value("Description").toString(), QStringLiteral("Cable")); // shown at once
    }

    // A spare part has no machine, so the log shows an empty machine field; returning to machines
    // is expected to show the details tab at index 1.
    void serviceOnSparePartsThenMachinesShowsHardwareComponents()
    {
        clickSideBar(1);
        QStringList seen;
        ModalScript<TfrmNewService> script({cancelLog(&seen)});
        control<QAction>(window, "dxBarButtonService")->trigger();
        QCOMPARE(seen, QStringList{"|Spare fan|"});
        clickSideBar(0);
        QCOMPARE(control<QTabWidget>(window, "pgComputerDetails")->currentIndex(), 1);
    }

    // Logging is turned off so the move opens no service dialog; once Spare fan is in bravo, the
    // re-read spare-parts list is empty.
    void installOnSparePartsMovesThePartIntoAMachine()
    {
        clickSideBar(1);
        ModalScript<TfrmMoveComponent> script({[](TfrmMoveComponent* d) {
            control<VendorBox>(d, "leComputer")->setVendorId(2);
            control<QCheckBox>(d, "chkLogRemoval")->setChecked(false);
            control<QPushButton>(d, "btnOK")->click();
        }});
        control<QAction>(window, "btnMovePart")->trigger();
        QCOMPARE(scalar("SELECT ComputerID FROM Components WHERE ID = 2").toInt(), 2);
        QCOMPARE(module->qryParts->rowCount(), 0); // the spare parts list is read afresh
    }

    // Find's program start is caught by the recorder's startedPrograms list instead of launching
    // anything.
    void servicingPageCommands()
    {
        clickSideBar(4);
        // With no open log, Servicing Complete does nothing; Find starts the service history.
        control<QAction>(window, "btnServiceComplete")->trigger();
        QVERIFY((*seam)->notices.isEmpty() && (*seam)->errors.isEmpty());
        QVERIFY(control<QAction>(window, "dxBarButtonFind")->isEnabled());
        control<QAction>(window, "dxBarButtonFind")->trigger();
        QCOMPARE((*seam)->startedPrograms, QStringList{"Servicenook"});

        // A double click on a detail of the current log opens it for editing.
        sql("INSERT INTO Service (ID, ComputerID, ItemID, SoftwareID, VendorID, Done) VALUES (7, 2, -1, -1, 1, 0)");
        // The log row is inserted behind the module's back, so the table is refreshed before the
        // double click can find it.
        module->tblInService->refresh();
        bool opened = false;
        ModalScript<TfrmEditService> script({[&](TfrmEditService* d) {
            opened = true;
            control<QPushButton>(d, "btnCancel")->click();
        }});
        // The double click goes to the viewport because a QPlainTextEdit receives its mouse events
        // there.
        QTest::mouseDClick(control<QPlainTextEdit>(window, "ServiceDetails")->viewport(), Qt::LeftButton);
        QVERIFY(opened);
    }
};

// Settings and data of its own, so that it never meets the user's or another test's.
int main(int argc, char** argv)
{
    // TestEnvironment::install runs before the QApplication is built; qExec gets argc and argv so
    // Qt Test's command-line options, such as running one test function, still apply.
    TestEnvironment::install();
    QApplication app(argc, argv);
    TstComponents tests;
    return QTest::qExec(&tests, argc, argv);
}
#include "tst_components.moc"
