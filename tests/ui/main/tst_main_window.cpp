/*
 * Drives the main window through Qt Test against a test inventory database that is seeded afresh
 * before each test, and checks both what the user sees and what reaches the stored tables. init
 * creates the inventory, fills vendors, machines, components, one software product and one open
 * service log, then builds the data module and a shown window; cleanup destroys them in reverse
 * order. Tests act as a user would, by clicking side-bar items, typing keys and triggering the
 * named toolbar actions that control looks up. They then compare widget state, dataset state and
 * SQL read back through the inventory. Error boxes, notices, opened URLs and help requests are
 * collected by seams::ScopedRecorder so tests can count and compare them.
 */
#include "Controls.h"
#include "TestInventory.h"
#include "app/Help.h"
#include "app/Notice.h"
#include "app/Seams.h"
#include "core/Settings.h"
#include "data/Database.h"
#include "data/TmodMain.h"
#include "ui/main/TfrmMain.h"
#include "ui/main/TfrmUpgradeNotice.h"
#include "widgets/DataGrid.h"
#include "widgets/DateBox.h"
#include "widgets/VendorBox.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <memory>

// One test object shared by all test functions. The three owned members are rebuilt for every test
// and must be destroyed window first, then module, then inventory, because the window is
// constructed from a pointer to the module.
class TstMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TestInventory> inventory;
    // Built after the inventory is seeded, so modMainCreate opens tables that already hold the
    // test rows.
    std::unique_ptr<TmodMain> module;
    // Replaced by makeWindow whenever a test reopens the window, so control lookups always reach
    // the current instance.
    std::unique_ptr<TfrmMain> window;

    // Runs a statement directly on the test inventory rather than through the module's datasets,
    // so a test can seed data or change it behind the window's back.
    void sql(const char* statement) { inventory->sql(QString::fromUtf8(statement)); }
    // Reads one value back from the inventory; this is how tests confirm what a post or delete
    // actually stored.
    QVariant scalar(const char* statement) { return inventory->scalar(QString::fromUtf8(statement)); }
    // The texts of a list's first column, top to bottom.
    static QStringList columnTexts(const QAbstractItemModel* model)
    {
        QStringList texts;
        // Walks every row of column 0 through data() with the default display role, so the list
        // matches what the grid shows; the seeded machines give alpha, bravo, charlie.
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, 0).data().toString();
        return texts;
    }
    // Calls the side-bar handler directly with the item at the given index instead of simulating a
    // mouse click. The data rows below name the indexes: 0 Machines, 1 Spare Parts, 2 Software, 3
    // Vendors, 4 Servicing.
    void clickSideBar(int page) { window->dxSideBar1ItemClick(control<QListWidget>(window, "dxSideBar1")->item(page)); }
    void focusWindow()
    {
        window->activateWindow();
        // Keyboard and focus tests need the window active. If the wait fails, QVERIFY returns from
        // this helper only; Qt Test still records the failure.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    void makeWindow()
    {
        window = std::make_unique<TfrmMain>(module.get());
        // Any draw other than 0, the value that brings up the upgrade notice, so ordinary closes
        // in other tests open no modal box that would block them.
        window->closeDraw = [] { return 1; };
    }

private Q_SLOTS:
    void init()
    {
        // A new inventory for each test, so rows changed by one test never reach the next.
        inventory = std::make_unique<TestInventory>();
        sql("INSERT INTO Vendors (ID, Organisation) VALUES (1, 'Harbour Systems'), (2, 'Beacon IT')");
        // charlie has no vendor and no status, so NULL fields are covered. bravo alone starts as
        // Needs Checking, which is why setting alpha the same way later gives the check list two
        // rows.
        sql("INSERT INTO Computers (ID, Name, VendorID, Description, Status) VALUES (1, 'alpha', 1, 'first', 'OK'), "
            "(2, 'bravo', 2, 'second', 'Needs Checking'), (3, 'charlie', NULL, 'third', NULL)");
        // Component 2 has ComputerID -1, which the tests treat as on the shelf, so it is the only
        // spare part at the start; component 1 belongs to machine 1.
        sql("INSERT INTO Components (ID, ComputerID, Description) VALUES (1, 1, 'Disk'), (2, -1, 'Spare fan')");
        sql("INSERT INTO SoftwareProducts (ProductID, ProductName, Version) VALUES (1, 'Office', '2021')");
        // One open service log (Done 0) on machine 1. The Servicing page counts and the
        // service-log delete depend on it.
        sql("INSERT INTO Service (ID, ComputerID, ItemID, SoftwareID, VendorID, Done) VALUES (1, 1, 1, -1, 1, 0)");
        module = std::make_unique<TmodMain>();
        // Runs before makeWindow, so the window is constructed over a module whose datasets are
        // already open.
        module->modMainCreate();
        makeWindow();
        window->show();
        // Waiting for exposure ensures that later geometry, width and focus checks see a laid-out
        // window.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanup()
    {
        // Reverse of construction order: the window goes before the module it was built with, and
        // the module goes before the inventory.
        window.reset();
        module.reset();
        inventory.reset();
    }

    void startsOnMachinesWithTheFirstTabs()
    {
        // The machines list's model is checked for consistency throughout.
        QAbstractItemModel* machines = control<DataGrid>(window, "grdComputer")->model();
        // For the rest of the test the tester checks the grid model's invariants on every change
        // signal and reports through Qt Test, so the posts, inserts and deletes below also
        // validate that model.
        QAbstractItemModelTester tester(machines, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(window->windowTitle(), QStringLiteral("Quarrin Vozi"));
        QCOMPARE(window->minimumSize(), QSize(640, 480));
        QCOMPARE(control<QTabWidget>(window, "pgMain")->currentIndex(), 0);
        QCOMPARE(control<QTabWidget>(window, "pgComputerDetails")->currentIndex(), 0);
        QCOMPARE(control<QTabWidget>(window, "pgSoftwareDetails")->currentIndex(), 0);
        QCOMPARE(control<QListWidget>(window, "dxSideBar1")->count(), 5);
        QCOMPARE(control<QListWidget>(window, "dxSideBar1")->item(1)->text(), QStringLiteral("Spare Parts"));
        QCOMPARE(control<QListWidget>(window, "dxSideBar1")->item(1)->toolTip(), QStringLiteral("Spare Parts"));
        QCOMPARE(control<QLineEdit>(window, "ComputerName")->text(), QStringLiteral("alpha"));
        QCOMPARE(control<VendorBox>(window, "ComputerVendor")->currentText(), QStringLiteral("Harbour Systems"));
        // The editor is filled to 50 characters and then one more key is typed; the text staying
        // at 50 shows that the editor's length limit is in force.
        control<QLineEdit>(window, "ComputerName")->setText(QString(50, u'n'));
        QTest::keyClick(control<QLineEdit>(window, "ComputerName"), Qt::Key_X);
        QCOMPARE(control<QLineEdit>(window, "ComputerName")->text(), QString(50, u'n')); // no more than the field holds
        // Cancel discards whatever edit the typing began, so the list still reads alpha for the
        // comparison below.
        control<QAction>(window, "dxBarDBNavCancel")->trigger();
        QCOMPARE(window->navigatorSource(), module->srcComputers);
        QCOMPARE(columnTexts(machines), (QStringList{"alpha", "bravo", "charlie"}));

        // Posted, inserted and deleted machines show in the list as they happen.
        control<QLineEdit>(window, "ComputerName")->selectAll();
        QTest::keyClicks(control<QLineEdit>(window, "ComputerName"), QStringLiteral("abler"));
        // Posting through the toolbar writes the typed name and returns the dataset to Browse, and
        // the grid's first row changes without a manual refresh.
        control<QAction>(window, "dxBarDBNavPost")->trigger();
        QCOMPARE(module->tblComputers->state(), DatasetState::Browse);
        QCOMPARE(columnTexts(machines), (QStringList{"abler", "bravo", "charlie"}));
        // Insert, setValue and post on the dataset alone, with no widget involved, still add delta
        // to the grid, so the grid follows the dataset rather than the editors.
        module->tblComputers->insert();
        module->tblComputers->setValue("Name", QStringLiteral("delta"));
        module->tblComputers->post();
        QCOMPARE(columnTexts(machines), (QStringList{"abler", "bravo", "charlie", "delta"}));
        QVERIFY(module->tblComputers->locate("Name", QStringLiteral("bravo")));
        // Removes the located row from both grid and table; the stored count of 3 is the 3 seeded
        // machines plus delta minus bravo.
        module->tblComputers->deleteRow();
        QCOMPARE(columnTexts(machines), (QStringList{"abler", "charlie", "delta"}));
        QCOMPARE(scalar("SELECT COUNT(*) FROM Computers").toInt(), 3);
    }

    void clickingTheShownPageChangesNothing()
    {
        // Counts rowsReset so the test can show that a click on the page already shown triggers no
        // reload.
        QSignalSpy refreshed(module->tblComputers, &Dataset::rowsReset);
        // Moving to bravo first lets the final check show that the current row was not disturbed.
        module->tblComputers->next();
        clickSideBar(0);
        QCOMPARE(refreshed.count(), 0);
        QCOMPARE(control<QTabWidget>(window, "pgMain")->currentIndex(), 0);
        QCOMPARE(module->tblComputers->value("Name").toString(), QStringLiteral("bravo"));
    }

    void pageChangeSetsTheBarsAndNavigator_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("picture");
        // Any button whose letter is missing from the string must be hidden, so each row also
        // checks what the page hides.
        QTest::addColumn<QString>(
            "shown"); // N New, P Print/Preview, S Service, I Install, C Servicing Complete, T template
        QTest::newRow("Machines") << 0 << "srcComputers" << 0 << "NPST";
        QTest::newRow("Spare Parts") << 1 << "srcParts" << 1 << "NPSIT";
        QTest::newRow("Software") << 2 << "srcProducts" << 2 << "NPS";
        // Vendors uses picture 4 and Servicing uses 5, so the picture index is not simply the page
        // number.
        QTest::newRow("Vendors") << 3 << "srcVendors" << 4 << "NP";
        QTest::newRow("Servicing after Vendors") << 4 << "srcService" << 5 << "C";
    }
    void pageChangeSetsTheBarsAndNavigator()
    {
        QFETCH(int, page);
        QFETCH(QString, source);
        QFETCH(int, picture);
        QFETCH(QString, shown);
        // The template button's state on Servicing is defined only relative to the previous page,
        // so this row fixes that page as Vendors, where T is hidden.
        if (page == 4)
            clickSideBar(3); // the template item keeps what the page before set
        clickSideBar(page);
        QCOMPARE(control<QTabWidget>(window, "pgMain")->currentIndex(), page);
        QCOMPARE(window->navigatorSource()->objectName(), source);
        QCOMPARE(window->newPictureIndex(), picture);
        // QAction::isVisible reports the action's own visible flag, not whether a toolbar displays
        // it, so these checks read exactly what the page change set.
        QCOMPARE(control<QAction>(window, "dxBarButtonNew")->isVisible(), shown.contains(u'N'));
        QCOMPARE(control<QAction>(window, "dxBarButtonPrint")->isVisible(), shown.contains(u'P'));
        QCOMPARE(control<QAction>(window, "dxBarButtonPreview")->isVisible(), shown.contains(u'P'));
        QCOMPARE(control<QAction>(window, "dxBarButtonService")->isVisible(), shown.contains(u'S'));
        QCOMPARE(control<QAction>(window, "btnMovePart")->isVisible(), shown.contains(u'I'));
        QCOMPARE(control<QAction>(window, "btnServiceComplete")->isVisible(), shown.contains(u'C'));
        QCOMPARE(control<QAction>(window, "dxBarButtonChooseTemplate")->isVisible(), shown.contains(u'T'));
    }

    void leavingServicingHidesServicingComplete()
    {
        clickSideBar(4);
        QVERIFY(control<QAction>(window, "btnServiceComplete")->isVisible());
        // Returning to Machines must hide Servicing Complete and show New again, so each page sets
        // the whole button set instead of only adding buttons.
        clickSideBar(0);
        QVERIFY(!control<QAction>(window, "btnServiceComplete")->isVisible());
        QVERIFY(control<QAction>(window, "dxBarButtonNew")->isVisible());
    }

    void pagesRereadTheirLists()
    {
        // Spare Parts is rebuilt: a part shelved elsewhere joins it.
        sql("UPDATE Components SET ComputerID = -1 WHERE ID = 1");
        // Component 1 was moved to the shelf directly in SQL; the click on Spare Parts must re-run
        // the query to find both parts.
        clickSideBar(1);
        QCOMPARE(module->qryParts->rowCount(), 2);
        // Machines is refreshed in place and keeps its current row.
        module->tblComputers->last();
        // Leaving Machines first is required, since a click on the page already shown changes
        // nothing and would not refresh it.
        clickSideBar(3);
        sql("INSERT INTO Computers (Name) VALUES ('aardvark')");
        clickSideBar(0);
        QCOMPARE(module->tblComputers->rowCount(), 4);
        QCOMPARE(module->tblComputers->value("Name").toString(), QStringLiteral("charlie"));
        // The grid is in name order, so aardvark comes first and charlie moves from row 2 to row 3
        // of 4. The selection tracks the kept record, not its old position.
        QCOMPARE(control<DataGrid>(window, "grdComputer")->currentIndex().row(), 3);
        // Servicing re-reads the open logs and both servicing lists.
        sql("INSERT INTO Service (ComputerID, ItemID, SoftwareID, VendorID, Done) VALUES (2, -1, -1, 2, 0)");
        sql("UPDATE Computers SET Status = 'Needs Checking' WHERE Name = 'alpha'");
        // A second open log and a second machine needing checks were added directly; entering
        // Servicing must show 2 of each, the seeded one plus the new one.
        clickSideBar(4);
        QCOMPARE(module->tblInService->rowCount(), 2);
        QCOMPARE(module->qryServiceCheck->rowCount(), 2);
    }

    void navigatorFollowsTheRowAndState()
    {
        module->tblComputers->first();
        // On the first row, First and Prior are off while Next and Last are on; Post and Cancel
        // stay off while browsing.
        QVERIFY(!control<QAction>(window, "dxBarDBNavFirst")->isEnabled() &&
            !control<QAction>(window, "dxBarDBNavPrior")->isEnabled());
        QVERIFY(control<QAction>(window, "dxBarDBNavNext")->isEnabled() &&
            control<QAction>(window, "dxBarDBNavLast")->isEnabled());
        QVERIFY(!control<QAction>(window, "dxBarDBNavPost")->isEnabled() &&
            !control<QAction>(window, "dxBarDBNavCancel")->isEnabled());
        control<QAction>(window, "dxBarDBNavLast")->trigger();
        QCOMPARE(module->tblComputers->value("Name").toString(), QStringLiteral("charlie"));
        QVERIFY(control<QAction>(window, "dxBarDBNavFirst")->isEnabled() &&
            control<QAction>(window, "dxBarDBNavPrior")->isEnabled());
        QVERIFY(!control<QAction>(window, "dxBarDBNavNext")->isEnabled() &&
            !control<QAction>(window, "dxBarDBNavLast")->isEnabled());
        control<QAction>(window, "dxBarDBNavPrior")->trigger();
        QCOMPARE(control<QLineEdit>(window, "ComputerName")->text(), QStringLiteral("bravo"));
        // Calling edit() on the dataset, with no widget change, enables Post and Cancel, so the
        // navigator follows dataset state rather than the editors.
        module->tblComputers->edit();
        QVERIFY(control<QAction>(window, "dxBarDBNavPost")->isEnabled() &&
            control<QAction>(window, "dxBarDBNavCancel")->isEnabled());
        control<QAction>(window, "dxBarDBNavCancel")->trigger();
        QVERIFY(!control<QAction>(window, "dxBarDBNavPost")->isEnabled());
    }

    void editInPlaceThenPostOrCancel()
    {
        // Focus is set so the typing reaches the editor; the first keystroke on a browsing record
        // puts the dataset into Edit.
        control<QLineEdit>(window, "ComputerDescription")->setFocus();
        control<QLineEdit>(window, "ComputerDescription")->selectAll();
        QTest::keyClicks(control<QLineEdit>(window, "ComputerDescription"), QStringLiteral("renamed"));
        QCOMPARE(module->tblComputers->state(), DatasetState::Edit);
        // The refresh timer is stopped while the record is being edited and is running again once
        // the post completes.
        QVERIFY(!module->RefreshTimer->isActive());
        QVERIFY(control<QAction>(window, "dxBarDBNavPost")->isEnabled());
        control<QAction>(window, "dxBarDBNavPost")->trigger();
        QCOMPARE(module->tblComputers->state(), DatasetState::Browse);
        QCOMPARE(scalar("SELECT Description FROM Computers WHERE ID = 1").toString(), QStringLiteral("renamed"));
        QVERIFY(module->RefreshTimer->isActive());

        // Further typing and a status change start a new edit; setCurrentText writes Status into
        // the dataset at once, before any post.
        QTest::keyClicks(control<QLineEdit>(window, "ComputerDescription"), QStringLiteral(" again"));
        control<QComboBox>(window, "ComputerStatus")->setCurrentText(QStringLiteral("Needs Checking"));
        QCOMPARE(module->tblComputers->value("Status").toString(), QStringLiteral("Needs Checking"));
        // Cancel restores both editors to the last posted values, and the stored row keeps the
        // description "renamed".
        control<QAction>(window, "dxBarDBNavCancel")->trigger();
        QCOMPARE(control<QLineEdit>(window, "ComputerDescription")->text(), QStringLiteral("renamed"));
        QCOMPARE(control<QComboBox>(window, "ComputerStatus")->currentText(), QStringLiteral("OK"));
        QCOMPARE(scalar("SELECT Description FROM Computers WHERE ID = 1").toString(), QStringLiteral("renamed"));
    }

    void aRefusedPostKeepsTheEdit()
    {
        // Collects error boxes for the rest of this test so the refused post's message can be read
        // back.
        seams::ScopedRecorder seam;
        control<QLineEdit>(window, "ComputerName")->selectAll();
        // Emptying Name makes the post invalid; the message names the machine by its stored name,
        // alpha, not by the empty text.
        QTest::keyClick(control<QLineEdit>(window, "ComputerName"), Qt::Key_Delete);
        control<QAction>(window, "dxBarDBNavPost")->trigger();
        QCOMPARE(seam->errors.size(), 1);
        QCOMPARE(seam->errors[0], QStringLiteral("Machine alpha: Name must have a value."));
        // After the refusal the dataset stays in Edit so the typed change is kept; Cancel then
        // brings back alpha.
        QCOMPARE(module->tblComputers->state(), DatasetState::Edit);
        control<QAction>(window, "dxBarDBNavCancel")->trigger();
        QCOMPARE(control<QLineEdit>(window, "ComputerName")->text(), QStringLiteral("alpha"));
    }

    void vendorAndDateControlsWriteTheirFields()
    {
        control<VendorBox>(window, "ComputerVendor")
            ->setCurrentIndex(control<VendorBox>(window, "ComputerVendor")->findText(QStringLiteral("Beacon IT")));
        // activated is emitted by hand because setCurrentIndex does not emit it, and the test
        // relies on the box writing VendorID on that signal.
        Q_EMIT control<VendorBox>(window, "ComputerVendor")
            ->activated(control<VendorBox>(window, "ComputerVendor")->currentIndex());
        // textFor renders the date in the box's own display format. editingFinished is emitted by
        // hand because QLineEdit::setText does not emit it.
        control<DateBox>(window, "ComputerNextService")->lineEdit()->setText(DateBox::textFor(QDate(2027, 2, 3)));
        Q_EMIT control<DateBox>(window, "ComputerNextService")->lineEdit()->editingFinished();
        control<QAction>(window, "dxBarDBNavPost")->trigger();
        QCOMPARE(scalar("SELECT VendorID FROM Computers WHERE ID = 1").toInt(), 2);
        // Dates are stored as ISO text, so 3 February 2027 reads back as 2027-02-03.
        QCOMPARE(
            scalar("SELECT \"Next Service\" FROM Computers WHERE ID = 1").toString(), QStringLiteral("2027-02-03"));
    }

    void dateBoxesKeepWhatTheUserTypes()
    {
        seams::ScopedRecorder seam;
        focusWindow();
        QLineEdit* date = control<DateBox>(window, "ComputerPurchaseDate")->lineEdit();
        date->setFocus();
        // Ctrl+A as the first key selects, and the first keystroke on a browsing record is kept.
        QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
        // 29 February is accepted only because 2024 is a leap year; the post stores it as
        // 2024-02-29.
        const QString typed = DateBox::textFor(QDate(2024, 2, 29));
        QTest::keyClicks(date, typed);
        QCOMPARE(date->text(), typed);
        QCOMPARE(module->tblComputers->state(), DatasetState::Edit);
        control<QAction>(window, "dxBarDBNavPost")->trigger();
        QCOMPARE(
            scalar("SELECT \"Purchase Date\" FROM Computers WHERE ID = 1").toString(), QStringLiteral("2024-02-29"));

        // Not a date: said once, though the error box takes the focus from the box.
        date->setFocus();
        QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(date, QStringLiteral("31 Feb 2024"));
        control<QAction>(window, "dxBarDBNavPost")->trigger();
        // Moving focus to another editor gives the date box a second chance to validate, and the
        // count of 1 shows the error is not repeated.
        control<QLineEdit>(window, "ComputerMake")->setFocus();
        QCOMPARE(seam->errors.size(), 1);
        QCOMPARE(seam->errors[0], QStringLiteral("'31 Feb 2024' is not a valid date for Date Purchased."));
        control<QAction>(window, "dxBarDBNavCancel")->trigger();
        // Cancel brings back the posted leap day, not the rejected text.
        QCOMPARE(control<DateBox>(window, "ComputerPurchaseDate")->date(), QDate(2024, 2, 29));
    }

    void vendorBoxOnAPageCanBeClearedAndSearchedByTyping()
    {
        focusWindow();
        QLineEdit* vendor = control<VendorBox>(window, "ComputerVendor")->lineEdit();
        QCOMPARE(vendor->text(), QStringLiteral("Harbour Systems"));
        // Typing replaces the name shown and finds the vendor by its first letters.
        QTest::mouseClick(vendor, Qt::LeftButton);
        // Lets the events queued by the click be handled before the keys arrive.
        QCoreApplication::processEvents();
        QTest::keyClicks(vendor, QStringLiteral("bea"));
        QCOMPARE(vendor->text(), QStringLiteral("beacon IT")); // completed as it is typed
        QCOMPARE(module->tblComputers->state(), DatasetState::Edit); // typing starts the edit
        QVERIFY(control<QAction>(window, "dxBarDBNavPost")->isEnabled());
        control<QAction>(window, "dxBarDBNavPost")
            ->trigger(); // the toolbar takes no focus: the post takes what is typed
        QCOMPARE(scalar("SELECT VendorID FROM Computers WHERE ID = 1").toInt(), 2);
        // After the post, the box shows the vendor's stored spelling instead of the lower case the
        // user typed.
        QCOMPARE(vendor->text(), QStringLiteral("Beacon IT"));
        // Emptied, the box names no vendor.
        QTest::keyClick(vendor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(vendor, Qt::Key_Delete);
        control<QAction>(window, "dxBarDBNavPost")->trigger();
        // An emptied box posts VendorID -1, and the refresh below must not bring a name back.
        QCOMPARE(scalar("SELECT VendorID FROM Computers WHERE ID = 1").toInt(), -1);
        QCOMPARE(vendor->text(), QString());
        module->tblComputers->refresh();
        QCOMPARE(vendor->text(), QString()); // and it stays so
        // A name that is no vendor's is refused, not dropped.
        seams::ScopedRecorder seam;
        QTest::keyClicks(vendor, QStringLiteral("Zzz Nobody"));
        control<QAction>(window, "dxBarDBNavPost")->trigger();
        QCOMPARE(seam->errors.size(), 1);
        // startsWith leaves the rest of the message open; QVERIFY2 prints the whole text if the
        // check fails.
        QVERIFY2(
            seam->errors[0].startsWith(QStringLiteral("No vendor is named 'Zzz Nobody'")), qPrintable(seam->errors[0]));
        QCOMPARE(module->tblComputers->state(), DatasetState::Edit);
        control<QAction>(window, "dxBarDBNavCancel")->trigger();
    }

    void aStartOnAnIncompleteInventoryShowsOneErrorAndEmptyLists_data()
    {
        // When noDatabase is true, the network directory setting is pointed at an empty folder;
        // otherwise the Components table is dropped from the real inventory.
        QTest::addColumn<bool>("noDatabase");
        QTest::addColumn<QString>("firstError");
        QTest::newRow("table missing") << false << QStringLiteral("The list of parts could not be read");
        QTest::newRow("no database") << true << QStringLiteral("There is no inventory database");
    }
    void aStartOnAnIncompleteInventoryShowsOneErrorAndEmptyLists()
    {
        QFETCH(bool, noDatabase);
        QFETCH(QString, firstError);
        window.reset();
        module.reset();
        // The window and module are destroyed and the shared connection is closed, so the new
        // module opens the inventory afresh under the changed conditions.
        Connection::closeShared();
        // Lives to the end of the test, so the setting points at an existing empty folder while
        // the module starts.
        TempDir empty;
        if (noDatabase)
            TestEnvironment::writeSetting(QStringLiteral("Network Directory"), empty.path());
        else
            sql("DROP TABLE Components");
        seams::ScopedRecorder seam;
        module = std::make_unique<TmodMain>();
        guarded([&] { module->modMainCreate(); });
        makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Every page is visited once, ending on Machines. The start and the whole tour must
        // produce exactly one error, the first failure, and no dataset name beginning with tbl may
        // appear in its text.
        for (int page : {1, 2, 3, 4, 0})
            clickSideBar(page);
        QCoreApplication::processEvents();
        QCOMPARE(seam->errors.size(), 1);
        QVERIFY2(seam->errors[0].startsWith(firstError), qPrintable(seam->errors[0]));
        QVERIFY2(!seam->errors[0].contains(QStringLiteral("tbl")), qPrintable(seam->errors[0]));
        QCOMPARE(control<DataGrid>(window, "grdComputer")->model()->rowCount(), 0);
        // With nothing readable, New is disabled, and on Vendors so is Delete. Calling the delete
        // handler directly still produces a plain-language message.
        QVERIFY(!control<QAction>(window, "dxBarButtonNew")->isEnabled());
        clickSideBar(3);
        QVERIFY(!control<QAction>(window, "dxBarButtonDelete")->isEnabled());
        guarded([this] { window->btnDeletevendorClick(); });
        QCOMPARE(
            seam->errors.last(), QStringLiteral("The vendor list is not available: the inventory could not be read."));
        // Points the setting back at the test inventory's folder for the tests that follow.
        TestEnvironment::writeSetting(QStringLiteral("Network Directory"), inventory->path());
    }

    void aNoteTooLongToEditIsShownInPartAndReadOnly()
    {
        // A note of a megabyte on one line, as an import might leave it.
        inventory->other().exec(QStringLiteral("UPDATE Vendors SET Notes = printf('%.*c', 1000000, 'x') WHERE ID = 2"));
        clickSideBar(3);
        QVERIFY(module->tblVendors->locate(QStringLiteral("ID"), 2));
        QPlainTextEdit* notes = control<QPlainTextEdit>(window, "VendorNotes");
        QVERIFY(notes->isReadOnly());
        // The editor shows fewer than 33000 characters together with a notice and is read-only.
        // Moving to vendor 1 makes it editable again, and the stored note keeps its full length.
        QVERIFY(notes->toPlainText().size() < 33000);
        QVERIFY(notes->toPlainText().contains(QStringLiteral("too long to show or edit here")));
        QVERIFY(module->tblVendors->locate(QStringLiteral("ID"), 1));
        QVERIFY(!notes->isReadOnly());
        QCOMPARE(scalar("SELECT length(Notes) FROM Vendors WHERE ID = 2").toInt(), 1000000);
    }

    void vendorBoxesListAVendorAddedByAnotherUser()
    {
        sql("INSERT INTO Vendors (ID, Organisation) VALUES (7, 'Cobalt Supplies')");
        QCOMPARE(control<VendorBox>(window, "ComputerVendor")->findText(QStringLiteral("Cobalt Supplies")), -1);
        // Three intervals plus one past the last refresh. For example, with an interval of 1000
        // and a lastRefresh of 5000, the clock returns 8001.
        const qint64 later = module->lastRefresh() + 3 * qint64(module->RefreshTimer->interval()) + 1;
        module->clock = [later] { return later; }; // the periodic refresh is due
        // Calling the timer slot directly runs one refresh pass without waiting; refreshCount of 1
        // proves it ran, and the vendor box then lists the new vendor.
        module->RefreshTimerTimer();
        QCOMPARE(module->refreshCount(), 1);
        QVERIFY(control<VendorBox>(window, "ComputerVendor")->findText(QStringLiteral("Cobalt Supplies")) >= 0);
    }

    void listsAndTheSideBarFollowTheKeyboard()
    {
        focusWindow();
        control<DataGrid>(window, "grdComputer")->setFocus();
        // End and Home move the dataset's current row, to 2 and 0 for the three machines, so
        // keyboard moves in the grid drive the record.
        QTest::keyClick(control<DataGrid>(window, "grdComputer"), Qt::Key_End);
        QCOMPARE(module->tblComputers->currentRow(), 2);
        QTest::keyClick(control<DataGrid>(window, "grdComputer"), Qt::Key_Home);
        QCOMPARE(module->tblComputers->currentRow(), 0);
        // Tab leaves the list for the details, and the record stays where it is.
        QTest::keyClick(control<DataGrid>(window, "grdComputer"), Qt::Key_Tab);
        QCOMPARE(module->tblComputers->currentRow(), 0);
        QVERIFY(!control<DataGrid>(window, "grdComputer")->hasFocus());
        control<QListWidget>(window, "dxSideBar1")->setFocus();
        // Down on the side bar changes the page like a click: Spare Parts, with srcParts on the
        // navigator.
        QTest::keyClick(control<QListWidget>(window, "dxSideBar1"), Qt::Key_Down);
        QCOMPARE(control<QTabWidget>(window, "pgMain")->currentIndex(), 1);
        QCOMPARE(window->navigatorSource(), module->srcParts);
    }

    void newOffersEveryKindOnEveryPage()
    {
        for (int page : {0, 1, 2, 3}) { // on Servicing the button is hidden
            clickSideBar(page);
            QVERIFY2(control<QAction>(window, "dxBarButtonNew")->isEnabled(), qPrintable(QString::number(page)));
            // New opens a menu that holds btnNewVendor on each of these pages, and that action
            // stays enabled whatever page is shown.
            QVERIFY(control<QAction>(window, "dxBarButtonNew")
                        ->menu()
                        ->actions()
                        .contains(control<QAction>(window, "btnNewVendor")));
            QVERIFY(control<QAction>(window, "btnNewVendor")->isEnabled());
        }
    }

    void deleteOnMachinesSparePartsAndServicing_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("stored"); // counts the record to delete
        QTest::newRow("machine") << 0 << "computer"
                                 << "SELECT count(*) FROM Computers WHERE ID = 1";
        QTest::newRow("spare part") << 1 << "component"
                                    << "SELECT count(*) FROM Components WHERE ID = 2";
        QTest::newRow("service log") << 4 << "service log"
                                     << "SELECT count(*) FROM Service WHERE ID = 1";
    }
    void deleteOnMachinesSparePartsAndServicing()
    {
        QFETCH(int, page);
        QFETCH(QString, kind);
        QFETCH(QString, stored);
        clickSideBar(page);
        QAction* del = control<QAction>(window, "dxBarButtonDelete");
        QVERIFY(del->isEnabled());
        seams::ScopedRecorder seam;
        seam.answerNextNotice(2); // Cancel: nothing goes
        del->trigger();
        QCOMPARE(seam->notices.last(),
            QStringLiteral("This operation cannot be undone. Are you sure you want to delete this %1?").arg(kind));
        QCOMPARE(inventory->scalar(stored).toInt(), 1);
        // Answer 1 confirms the next notice, so the same trigger now deletes the record.
        seam.answerNextNotice(1);
        del->trigger();
        QCOMPARE(inventory->scalar(stored).toInt(), 0);
        QVERIFY(seam->errors.isEmpty());
        // Machines keeps 2 of its 3 rows; Spare Parts and Servicing each had one row and are left
        // with 0.
        QCOMPARE(window->navigatorSource()->dataset()->rowCount(), page == 0 ? 2 : 0); // the list follows
        if (page == 0) // the machine's component went back on the shelf
            QCOMPARE(scalar("SELECT ComputerID FROM Components WHERE ID = 1").toInt(), -1);
        if (page == 4) { // an empty list of service logs says so
            del->trigger();
            QCOMPARE(seam->notices.last(), QStringLiteral("You must select a service log to delete first."));
        }
    }

    void theHelpMenuOpensTheMakersWebSite()
    {
        seams::ScopedRecorder seam;
        QAction* web = control<QAction>(window, "dxBarButtonTalvork");
        QVERIFY(web->isEnabled());
        // With no Web Site setting, the first trigger opens kDefaultWebSite. After the setting is
        // written, the second trigger opens that address instead, so the setting is read on each
        // trigger.
        web->trigger();
        TestEnvironment::writeSetting(QStringLiteral("Web Site"), QStringLiteral("https://intranet.example/it/"));
        web->trigger();
        QCOMPARE(seam->openedUrls,
            (QStringList{QLatin1String(kDefaultWebSite), QStringLiteral("https://intranet.example/it/")}));
        // Removing the setting returns later tests to the default.
        TestEnvironment::removeSetting(QStringLiteral("Web Site"));
    }

    void servicingListsShareTheWidth_data()
    {
        QTest::addColumn<int>("pageWidth");
        QTest::addColumn<int>("dueWidth");
        // These rows pin down the rounding: 535 and 537 both give 268, while 539 gives 270. A
        // change to how the two lists split the page must keep these exact results.
        QTest::newRow("535") << 535 << 268;
        QTest::newRow("537") << 537 << 268;
        QTest::newRow("539") << 539 << 270;
        QTest::newRow("600") << 600 << 300;
    }
    void servicingListsShareTheWidth()
    {
        QFETCH(int, pageWidth);
        QFETCH(int, dueWidth);
        clickSideBar(4);
        // Only the page widget is resized, not the window, and the layout of the servicing lists
        // follows it.
        control<QWidget>(window, "tabServicing")->resize(pageWidth, 400);
        QCOMPARE(control<QGroupBox>(window, "GroupDueForService")->width(), dueWidth);
    }

    void placementIsSavedAndRestored()
    {
        window->setGeometry(30, 40, 800, 600);
        control<QSplitter>(window, "splComputers")->setSizes({230, 500});
        // QTRY_COMPARE retries until the splitter's new sizes reach the grid.
        QTRY_COMPARE(control<DataGrid>(window, "grdComputer")->width(), 230);
        // The close saves the placement, and the rebuilt window must come back with the same
        // geometry and grid width.
        window->close();
        makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(window->geometry(), QRect(30, 40, 800, 600));
        QTRY_COMPARE(control<DataGrid>(window, "grdComputer")->width(), 230);
    }

    void listsOfPagesNeverShownKeepTheirStoredWidths()
    {
        // Reads the grid width directly from the INI settings file that the window saves to.
        auto stored = [] {
            QSettings settings(
                QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Talvork"), QStringLiteral("Quarrin Vozi"));
            return settings.value(QStringLiteral("Main/grdVendor")).toInt();
        };
        {
            QSettings settings(
                QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Talvork"), QStringLiteral("Quarrin Vozi"));
            // Leaving the block destroys this QSettings, which writes the value out before the
            // window closes.
            settings.setValue(QStringLiteral("Main/grdVendor"), 260);
        }
        window->close();
        QCOMPARE(stored(), 260); // the Vendors page was never shown
        makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        clickSideBar(3);
        // Once the Vendors page is shown, its grid takes the stored 260, and closing again leaves
        // 260 stored.
        QTRY_COMPARE(control<DataGrid>(window, "grdVendor")->width(), 260);
        window->close();
        QCOMPARE(stored(), 260);
    }

    void closingShowsTheUpgradeNoticeOnADrawOfZero()
    {
        int shown = 0;
        window->closeDraw = [] { return 0; };
        // Runs from a zero-delay timer because close blocks in the notice's modal event loop.
        // QTRY_VERIFY waits until the notice is the active modal widget, and clicking OK then lets
        // close return.
        QTimer::singleShot(0, [&] {
            TfrmUpgradeNotice* notice = nullptr;
            QTRY_VERIFY((notice = qobject_cast<TfrmUpgradeNotice*>(QApplication::activeModalWidget())) != nullptr);
            QCOMPARE(notice->parentWidget(), window.get());
            ++shown;
            control<QPushButton>(notice, "btnOK")->click();
        });
        QVERIFY(window->close());
        QCOMPARE(shown, 1);

        makeWindow();
        window->show();
        // Draw 2 brings up no notice, so close returns without waiting on anything.
        window->closeDraw = [] { return 2; };
        QVERIFY(window->close()); // no notice: close returns without a modal box
    }

    void aTerminatedProgramClosesWithoutQuestions()
    {
        seams::ScopedRecorder seam;
        window->closeDraw = [] { return 0; }; // the draw that shows the upgrade notice
        control<QLineEdit>(window, "ComputerName")->selectAll();
        QTest::keyClick(control<QLineEdit>(window, "ComputerName"), Qt::Key_Delete); // an edit that cannot be saved
        QSignalSpy closed(window.get(), &TfrmMain::closed);
        // Emits closed once, asks nothing and hides the window, even with an edit that cannot be
        // saved and the notice draw. The stored name stays alpha, so the edit is dropped.
        window->closeForTermination();
        QCOMPARE(closed.count(), 1);
        QVERIFY(seam->notices.isEmpty());
        QVERIFY(!window->isVisible());
        QCOMPARE(scalar("SELECT Name FROM Computers WHERE ID = 1").toString(), QStringLiteral("alpha"));
    }

    void closingSavesAnOpenEdit()
    {
        // End places the cursor after the existing text so the typing appends; a normal close must
        // post the open edit, which gives "first kept".
        QTest::keyClick(control<QLineEdit>(window, "ComputerDescription"), Qt::Key_End);
        QTest::keyClicks(control<QLineEdit>(window, "ComputerDescription"), QStringLiteral(" kept"));
        QVERIFY(window->close());
        QCOMPARE(scalar("SELECT Description FROM Computers WHERE ID = 1").toString(), QStringLiteral("first kept"));
    }

    void f1ShowsThePageTopic()
    {
        seams::ScopedRecorder seam;
        // After installHelpKey, F1 in a Machines editor and then in a Vendors editor records one
        // context per page, in that order.
        installHelpKey();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        control<QLineEdit>(window, "ComputerMake")->setFocus();
        QTest::keyClick(control<QLineEdit>(window, "ComputerMake"), Qt::Key_F1);
        clickSideBar(3);
        control<QLineEdit>(window, "VendorPhone")->setFocus();
        QTest::keyClick(control<QLineEdit>(window, "VendorPhone"), Qt::Key_F1);
        QCOMPARE(seam->helpContexts, (QList<int>{17, 13}));
    }
};

int main(int argc, char** argv)
{
    // Runs before QApplication is constructed, so what it sets up is in place when the application
    // starts.
    TestEnvironment::install();
    QApplication app(argc, argv);
    TstMainWindow tests;
    // Runs every private slot of the test object, each data-driven test once per row, with init
    // and cleanup around each run.
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_main_window.moc"
