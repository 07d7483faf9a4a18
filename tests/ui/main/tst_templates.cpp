/*
 * Exercises the template features against a test inventory. The two selection dialogs are checked
 * for what they list and preview, and for the key they return for each way of answering. The main
 * window's choose-template commands are checked for the rows they store in Computers, Components
 * and InstalledSoftware. Every test starts from the rows init inserts, and the seam recorder
 * captures errors, help contexts and started programs; cleanup drops it first. Modal dialogs are
 * answered by ModalScript objects built before the call that opens them, each holding a lambda
 * that reads the dialog's fields and clicks a button. Data-driven tests pair a _data slot that
 * adds rows with a test that reads them through QFETCH.
 */
#include "Controls.h"
#include "ModalDialogs.h"
#include "TestInventory.h"
#include "app/Notice.h"
#include "app/Seams.h"
#include "data/Table.h"
#include "data/TmodMain.h"
#include "records/StoreLibrary.h"
#include "ui/machines/Details_Components.h"
#include "ui/machines/QN_Dlg_NewComputer.h"
#include "ui/machines/QN_dlg_NewPart.h"
#include "ui/machines/QN_dlg_SelectComponentTemplate.h"
#include "ui/machines/QN_dlg_SelectComputerTemplate.h"
#include "ui/main/TfrmMain.h"
#include "widgets/DataGrid.h"
#include "widgets/DateBox.h"
#include "widgets/VendorBox.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The ways a test closes a selection dialog: the data rows expect Next and DoubleClick to return
// the current template's key, and Cancel and Escape to return -1.
enum class Answer { Next, DoubleClick, Cancel, Escape };

// Gives the answer to a selection dialog after making the template with this description
// current (none: the first).
template <typename D> void answer(D* dialog, Table* templates, const QString& description, Answer how)
{
    // QVERIFY inside this helper returns only from answer, so when the template is not found a
    // failure is recorded and the dialog is left unanswered.
    if (!description.isEmpty())
        QVERIFY(templates->locate(QStringLiteral("Description"), description));
    switch (how) {
    case Answer::Next:
        control<QPushButton>(dialog, "btnNext")->click();
        break;
    case Answer::DoubleClick:
        // The grid's signal is emitted directly rather than by simulated mouse clicks, so the
        // outcome does not depend on where a row is drawn.
        Q_EMIT control<DataGrid>(dialog, "grdTemplates")->rowDoubleClicked();
        break;
    case Answer::Cancel:
        control<QPushButton>(dialog, "btnCancel")->click();
        break;
    case Answer::Escape:
        // The key goes to the dialog itself; the test rows expect the same -1 result as Cancel.
        QTest::keyClick(dialog, Qt::Key_Escape);
        break;
    }
}

// Reads what a named control displays, whatever its class: memos and combo boxes are checked first
// because their displayed text comes from toPlainText and currentText; any other widget falls back
// to its "text" property, which gives an empty string when the widget has none.
QString text(QWidget* form, const char* name)
{
    QWidget* widget = control<QWidget>(form, name);
    if (auto* memo = qobject_cast<QPlainTextEdit*>(widget))
        return memo->toPlainText();
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->currentText();
    return widget->property("text").toString();
}

} // namespace

// Registers Answer with the meta-type system so QTest::addColumn<Answer> and QFETCH can carry it
// in data rows.
Q_DECLARE_METATYPE(Answer)

class TstTemplates : public QObject {
    Q_OBJECT

    std::unique_ptr<TestInventory> inventory;
    // module and window are created only by openWindow; tests that build a dialog on their own
    // leave both null.
    std::unique_ptr<TmodMain> module;
    std::unique_ptr<TfrmMain> window;
    // Created last in init and reset first in cleanup; tests read its recorded lists through
    // (*seam)->.
    std::unique_ptr<seams::ScopedRecorder> seam;

    // Converts the literal from UTF-8 so non-ASCII text in a statement would survive.
    void sql(const char* statement) { inventory->sql(QString::fromUtf8(statement)); }
    QVariant scalar(const QString& statement) { return inventory->scalar(statement); }
    // The default condition "1" is true for every row, so count(table) counts the whole table.
    int count(const char* table, const QString& where = QStringLiteral("1"))
    {
        return inventory->count(QLatin1String(table), where);
    }
    // Calls the window's slot directly with the side-bar item at index; the tests use 1 for the
    // Spare Parts page and 2 for a page where the template command does nothing.
    void clickSideBar(int index)
    {
        window->dxSideBar1ItemClick(control<QListWidget>(window, "dxSideBar1")->item(index));
    }
    QAction* chooseTemplate() { return control<QAction>(window, "dxBarButtonChooseTemplate"); }

    // Opens the main window over the inventory as it now is.
    void openWindow()
    {
        // The module is created and initialised before the window, which is built over it.
        module = std::make_unique<TmodMain>();
        module->modMainCreate();
        window = std::make_unique<TfrmMain>(module.get());
        window->closeDraw = [] { return 1; };
        window->show();
        // A failure here returns only from openWindow, not from the test that called it.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

private Q_SLOTS:
    void init()
    {
        inventory = std::make_unique<TestInventory>();
        // Vendor 1 is the name previewed for the office desktop and the monitor, vendor 2 the one
        // for the hard disk and the spare keyboard.
        sql("INSERT INTO Vendors (ID, Organisation) VALUES (1, 'Harbour Systems'), (2, 'Beacon IT')");
        sql("INSERT INTO SoftwareProducts (ProductID, Publisher, ProductName, Version, Platform) VALUES "
            "(1, 'Quill', 'Quill Office', '7', 'Linux'), (2, 'Orbis', 'Orbis Mail', '3.1', 'Any'), "
            "(3, 'Ledger', 'Ledger Books', '2', 'Linux')");
        // Template 1 has every field filled and owns three parts and two products; template 2 has
        // only Make and Status, so it drives the empty-preview and bare-machine cases.
        sql("INSERT INTO DefaultComputers (ID, Description, Location, \"Desk/User\", VendorID, Make, Model, "
            "\"Warranty Details\", Notes, Status) VALUES "
            "(1, 'Office desktop', 'Head Office', 'Front desk', 1, 'Dell', 'Optiplex', '3 years', 'standard build', "
            "'OK'), (2, 'Bare kiosk', NULL, NULL, NULL, 'Acer', NULL, NULL, NULL, 'Needs Checking')");
        // Rows with ComputerID 1 are parts of machine template 1; the negative ComputerIDs -1 and
        // -5 are stand-alone part templates, the only ones the part dialog lists and the ones
        // deleted for the empty-list rows.
        sql("INSERT INTO DefaultComponents (ID, ComputerID, Description, VendorID, Make, Model, \"Warranty Details\", "
            "Notes) VALUES "
            "(1, 1, 'Hard disk', 2, 'Seagate', 'Barracuda', '2 years', 'SATA'), "
            "(2, 1, 'Memory', NULL, 'Kingston', '8 GB', NULL, NULL), "
            "(3, 1, 'Monitor', 1, 'Iiyama', 'ProLite', NULL, NULL), "
            "(4, -1, 'Spare keyboard', 2, 'Logi', 'K120', '1 year', 'US layout'), "
            "(5, -5, 'Docking station', NULL, 'Lenovo', NULL, NULL, NULL)");
        // In ID order the products are 2 then 1, which is the order the new machine's
        // InstalledSoftware rows must keep ("2,1").
        sql("INSERT INTO DefaultInstalledSoftware (ID, ComputerID, ProductID, Notes) VALUES "
            "(1, 1, 2, NULL), (2, 1, 1, 'site licence')");
        // Machine alpha takes ID 1, so any machine made from a template must get a higher ID, and
        // the Computers count starts at 1.
        sql("INSERT INTO Computers (ID, Name) VALUES (1, 'alpha')");
        // Created after the inventory is filled, so only errors raised by the test itself are
        // recorded.
        seam = std::make_unique<seams::ScopedRecorder>();
    }

    void cleanup()
    {
        // Teardown runs in reverse of creation: the recorder, then the window before the module it
        // was built over, then the inventory.
        seam.reset();
        window.reset();
        module.reset();
        inventory.reset();
    }

    // The part templates offered are those of no machine template, by description, and the
    // preview shows the current one with the vendor's name, today's date and a sample serial.
    void componentSelectionListsOnlyPartTemplatesOfTheirOwn()
    {
        // Built directly, without the main window, so its constructor alone must load and show the
        // templates.
        TfrmComponentTemplateSelection dialog;
        auto* grid = control<DataGrid>(&dialog, "grdTemplates");
        // Two rows, ordered by description: Docking station comes first even though its ID (5) is
        // higher than Spare keyboard's (4).
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(grid->model()->index(0, 0).data().toString(), QStringLiteral("Docking station"));
        QCOMPARE(grid->model()->index(1, 0).data().toString(), QStringLiteral("Spare keyboard"));
        QVERIFY(dialog.tblDefSpare->locate(QStringLiteral("ID"), 4));
        QCOMPARE(text(&dialog, "ebDescription"), QStringLiteral("Spare keyboard"));
        QCOMPARE(text(&dialog, "ebVendor"), QStringLiteral("Beacon IT"));
        QCOMPARE(text(&dialog, "ebMake") + u'|' + text(&dialog, "ebModel") + u'|' + text(&dialog, "ebWarrantyDetails"),
            QStringLiteral("Logi|K120|1 year"));
        QCOMPARE(text(&dialog, "memNotes"), QStringLiteral("US layout"));
        QCOMPARE(text(&dialog, "ebSerialNumber"), QStringLiteral("SL12345"));
        QCOMPARE(text(&dialog, "ebPurchaseDate"), DateBox::textFor(QDate::currentDate()));
        // A template without a vendor shows none.
        QVERIFY(dialog.tblDefSpare->locate(QStringLiteral("ID"), 5));
        QCOMPARE(text(&dialog, "ebVendor"), QString());
        QCOMPARE(text(&dialog, "ebMake"), QStringLiteral("Lenovo"));
    }

    // The machine preview follows the current template on all three tabs.
    void computerSelectionPreviewsDetailsPartsAndSoftware()
    {
        TfrmComputerTemplateSelect dialog;
        auto* parts = control<DataGrid>(&dialog, "grdComponents");
        auto* software = control<DataGrid>(&dialog, "grdSoftware");
        // Both machine templates are listed.
        QCOMPARE(control<DataGrid>(&dialog, "grdTemplates")->model()->rowCount(), 2);
        QVERIFY(dialog.tblDefComputers->locate(QStringLiteral("Description"), QStringLiteral("Office desktop")));
        QCOMPARE(text(&dialog, "ebLocation") + u'|' + text(&dialog, "ebUser") + u'|' + text(&dialog, "ebVendor") +
                u'|' + text(&dialog, "ebStatus") + u'|' + text(&dialog, "memNotes"),
            QStringLiteral("Head Office|Front desk|Harbour Systems|OK|standard build"));
        QCOMPARE(text(&dialog, "ebPurchaseDate"), DateBox::textFor(QDate::currentDate()));
        // The three parts of Office desktop.
        QCOMPARE(parts->model()->rowCount(), 3);
        QVERIFY(dialog.tblDefComponents->locate(QStringLiteral("Description"), QStringLiteral("Hard disk")));
        QCOMPARE(text(&dialog, "ebComponentVendor") + u'|' + text(&dialog, "ebComponentMake") + u'|' +
                text(&dialog, "ebComponentSerialNumber"),
            QStringLiteral("Beacon IT|Seagate|SL12345"));
        QCOMPARE(software->model()->rowCount(), 2);
        QVERIFY(dialog.tblDefInstalledSoftware->locate(QStringLiteral("ProductID"), 2));
        // currentRow after locate gives the grid row; column 0 shows the product's name from
        // SoftwareProducts, since the template row holds only ProductID.
        QCOMPARE(software->model()->index(dialog.tblDefInstalledSoftware->currentRow(), 0).data().toString(),
            QStringLiteral("Orbis Mail"));
        QCOMPARE(text(&dialog, "labProductName") + u'|' + text(&dialog, "labPublisher") + u'|' +
                text(&dialog, "labVersion") + u'|' + text(&dialog, "labPlatform"),
            QStringLiteral("Orbis Mail|Orbis|3.1|Any"));
        // A template without parts or software empties both lists and their details.
        QVERIFY(dialog.tblDefComputers->locate(QStringLiteral("Description"), QStringLiteral("Bare kiosk")));
        QCOMPARE(parts->model()->rowCount(), 0);
        QCOMPARE(software->model()->rowCount(), 0);
        QCOMPARE(text(&dialog, "ebComponentDescription"), QString());
        QCOMPARE(text(&dialog, "labProductName"), QString());
        QCOMPARE(text(&dialog, "ebVendor"), QString());
    }

    // Each row gives the dialog, the answer, whether its template list is emptied first, and the
    // expected key; 2 and 4 are the IDs of Bare kiosk and Spare keyboard, and -1 means no choice.
    void selectionDialogsReturnTheChosenKey_data()
    {
        QTest::addColumn<bool>("machine");
        QTest::addColumn<Answer>("how");
        QTest::addColumn<bool>("emptyList");
        QTest::addColumn<int>("expected");
        QTest::newRow("machine, Next") << true << Answer::Next << false << 2;
        QTest::newRow("machine, double click") << true << Answer::DoubleClick << false << 2;
        QTest::newRow("machine, Cancel") << true << Answer::Cancel << false << -1;
        QTest::newRow("machine, Escape") << true << Answer::Escape << false << -1;
        QTest::newRow("machine, Next on no templates") << true << Answer::Next << true << -1;
        QTest::newRow("part, Next") << false << Answer::Next << false << 4;
        QTest::newRow("part, double click") << false << Answer::DoubleClick << false << 4;
        QTest::newRow("part, Cancel") << false << Answer::Cancel << false << -1;
        QTest::newRow("part, Next on no templates") << false << Answer::Next << true << -1;
    }

    void selectionDialogsReturnTheChosenKey()
    {
        QFETCH(bool, machine);
        QFETCH(Answer, how);
        QFETCH(bool, emptyList);
        QFETCH(int, expected);
        // For parts only the stand-alone templates are deleted; the machine template's parts stay,
        // and the "no templates" rows expect -1, so those parts must never be offered.
        if (emptyList)
            sql(machine ? "DELETE FROM DefaultComputers" : "DELETE FROM DefaultComponents WHERE ComputerID < 0");
        // On an emptied list the description is empty, so answer does not try to locate a row and
        // just presses the button.
        const QString description = emptyList ? QString()
            : machine                         ? QStringLiteral("Bare kiosk")
                                              : QStringLiteral("Spare keyboard");
        int chosen = 0;
        if (machine) {
            // The script must exist before SelectComputerTemplate enters its modal loop; the
            // lambda captures description and how by reference, and both outlive the call.
            ModalScript<TfrmComputerTemplateSelect> script(
                {[&](TfrmComputerTemplateSelect* d) { answer(d, d->tblDefComputers, description, how); }});
            chosen = SelectComputerTemplate(nullptr);
            // Exactly one dialog opens per call, even when there are no templates.
            QCOMPARE(script.opened(), 1);
        } else {
            ModalScript<TfrmComponentTemplateSelection> script(
                {[&](TfrmComponentTemplateSelection* d) { answer(d, d->tblDefSpare, description, how); }});
            chosen = SelectComponentTemplate(nullptr);
            QCOMPARE(script.opened(), 1);
        }
        QCOMPARE(chosen, expected);
        // The seam recorder must hold no error for any way of answering.
        QVERIFY((*seam)->errors.isEmpty());
    }

    // A template with three parts and two products becomes, after OK, one machine with
    // three components bought on the machine's purchase date and two installations.
    void aMachineTemplateBecomesAMachineWithItsPartsAndSoftware()
    {
        openWindow();
        // The command must be visible and enabled on the Machines page that opens first.
        QVERIFY(chooseTemplate()->isVisible() && chooseTemplate()->isEnabled());
        QStringList shown;
        // Two scripts answer the two dialogs in turn: the selection first, then the new-machine
        // dialog filled from the chosen template.
        ModalScript<TfrmComputerTemplateSelect> select(
            {[](TfrmComputerTemplateSelect* d) { answer(d, d->tblDefComputers, "Office desktop", Answer::Next); }});
        ModalScript<TfrmNewComputer> save({[&](TfrmNewComputer* d) {
            for (const char* name :
                {"ebName", "ebSerialNumber", "ebDescription", "ebLocation", "ebUser", "ebMake", "cboStatus"})
                shown << text(d, name).remove(u'|');
            // The vendor ID, the ISO purchase date and the raw next-service text follow the seven
            // texts; the expected list shows an empty name and serial, today's purchase date and
            // an empty next-service date.
            shown << QString::number(control<VendorBox>(d, "leVendor")->vendorId())
                  << control<DateBox>(d, "deDatePurchased")->date().toString(Qt::ISODate)
                  << control<DateBox>(d, "deNextService")->lineEdit()->text();
            control<QLineEdit>(d, "ebName")->setText(QStringLiteral("ACC-100"));
            // A purchase date other than today, so the stored 2023-02-03 on the machine and on
            // every component proves the date entered in the dialog is used.
            control<DateBox>(d, "deDatePurchased")->setDate(QDate(2023, 2, 3));
            control<QPushButton>(d, "btnOK")->click();
        }});
        chooseTemplate()->trigger();
        QCOMPARE(select.opened(), 1);
        QCOMPARE(save.opened(), 1);
        QVERIFY2((*seam)->errors.isEmpty(), qPrintable((*seam)->errors.join(u'\n')));
        QCOMPARE(shown,
            (QStringList{{}, {}, "Office desktop", "Head Office", "Front desk", "Dell", "OK", "1",
                QDate::currentDate().toString(Qt::ISODate), {}}));
        // The new machine must have an ID above 1, which alpha holds.
        const int id = scalar("SELECT ID FROM Computers WHERE Name = 'ACC-100'").toInt();
        QVERIFY(id > 1);
        // In SQLite a NULL operand makes the whole || expression NULL, so the string matches only
        // if every field was copied; Next Service is wrapped in coalesce because it is expected to
        // stay NULL.
        QCOMPARE(scalar("SELECT Description || '|' || \"Desk/User\" || '|' || VendorID || '|' || Model || '|' || "
                        "\"Warranty Details\" || '|' || Notes || '|' || \"Purchase Date\" || '|' || "
                        "coalesce(\"Next Service\", 'none') FROM Computers WHERE ID = " +
                     QString::number(id))
                     .toString(),
            QStringLiteral("Office desktop|Front desk|1|Optiplex|3 years|standard build|2023-02-03|none"));
        const QString of = "ComputerID = " + QString::number(id);
        QCOMPARE(count("Components", of), 3);
        // All three components carry the machine's purchase date and no serial number.
        QCOMPARE(count("Components", of + " AND \"Purchase Date\" = '2023-02-03' AND \"Serial Number\" IS NULL"), 3);
        // Ordered by ID to keep the template order; Memory's template has no vendor yet its
        // component shows -1 as VendorID, and the empty notes come from coalesce.
        QCOMPARE(scalar("SELECT group_concat(Description || '/' || coalesce(VendorID, '') || '/' || Make || '/' || "
                        "coalesce(Notes, ''), ';') FROM (SELECT * FROM Components WHERE " +
                     of + " ORDER BY ID)")
                     .toString(),
            QStringLiteral("Hard disk/2/Seagate/SATA;Memory/-1/Kingston/;Monitor/1/Iiyama/"));
        QCOMPARE(scalar("SELECT group_concat(ProductID, ',') FROM (SELECT * FROM InstalledSoftware WHERE " + of +
                     " ORDER BY ID)")
                     .toString(),
            QStringLiteral("2,1"));
        // The templates themselves are untouched, and the new machine is listed.
        QCOMPARE(count("DefaultComponents"), 5);
        QCOMPARE(count("DefaultInstalledSoftware"), 2);
        // The module's machine table can locate the new ID, so the list was read again; the
        // details tab is reset to its first page.
        QVERIFY(module->tblComputers->locate(QStringLiteral("ID"), id));
        QCOMPARE(control<QTabWidget>(window, "pgComputerDetails")->currentIndex(), 0);
    }

    // The machine and everything it carries are stored in one call: when one of its products
    // was deleted meanwhile, nothing at all is stored and the dialog keeps what was typed.
    void aMachineFromATemplateIsStoredWholeOrNotAtAll()
    {
        openWindow();
        bool stayedOpen = false;
        ModalScript<TfrmComputerTemplateSelect> select(
            {[](TfrmComputerTemplateSelect* d) { answer(d, d->tblDefComputers, "Office desktop", Answer::Next); }});
        ModalScript<TfrmNewComputer> save({[&](TfrmNewComputer* d) {
            control<QLineEdit>(d, "ebName")->setText(QStringLiteral("ACC-200"));
            // Product 1 is deleted after the dialog opened but before OK, so storing its
            // installation fails in the same call that stores the machine and its parts.
            sql("DELETE FROM SoftwareProducts WHERE ProductID = 1");
            control<QPushButton>(d, "btnOK")->click();
            // Checked right after OK, before Cancel closes the dialog.
            stayedOpen = d->isVisible() && control<QLineEdit>(d, "ebName")->text() == QLatin1String("ACC-200");
            control<QPushButton>(d, "btnCancel")->click();
        }});
        chooseTemplate()->trigger();
        QCOMPARE(save.opened(), 1);
        QVERIFY(stayedOpen);
        // Exactly one error, and only alpha remains: no machine, component or installation was
        // kept.
        QCOMPARE((*seam)->errors.size(), 1);
        QCOMPARE(count("Computers"), 1);
        QCOMPARE(count("Components"), 0);
        QCOMPARE(count("InstalledSoftware"), 0);
    }

    void nothingIsStoredWithoutAChoiceOrAfterCancel_data()
    {
        QTest::addColumn<QString>("chosen"); // empty: the selection is cancelled
        QTest::newRow("selection cancelled") << QString();
        QTest::newRow("new machine cancelled") << QStringLiteral("Office desktop");
    }

    void nothingIsStoredWithoutAChoiceOrAfterCancel()
    {
        QFETCH(QString, chosen);
        openWindow();
        // Inserted after the window loaded, so bravo appears in the module's list only if the list
        // is read again.
        sql("INSERT INTO Computers (ID, Name) VALUES (2, 'bravo')"); // another user's machine
        ModalScript<TfrmComputerTemplateSelect> select({[&](TfrmComputerTemplateSelect* d) {
            answer(d, d->tblDefComputers, chosen, chosen.isEmpty() ? Answer::Cancel : Answer::Next);
        }});
        ModalScript<TfrmNewComputer> cancel({[](TfrmNewComputer* d) {
            control<QLineEdit>(d, "ebName")->setText(QStringLiteral("never"));
            control<QPushButton>(d, "btnCancel")->click();
        }});
        // The slot is called directly instead of through the action, so it does not depend on the
        // current page.
        window->NewComputerFromTemplate();
        // When the selection is cancelled the new-machine dialog never opens.
        QCOMPARE(cancel.opened(), chosen.isEmpty() ? 0 : 1);
        // Only alpha and bravo: nothing was added in either case.
        QCOMPARE(count("Computers"), 2);
        QCOMPARE(count("Components"), 0);
        QCOMPARE(count("InstalledSoftware"), 0);
        // The machine list was read again all the same.
        QVERIFY(module->tblComputers->locate(QStringLiteral("Name"), QStringLiteral("bravo")));
    }

    // Double click chooses the bare template, and saving it must add a machine without components
    // or installations.
    void aBareTemplateMakesABareMachine()
    {
        openWindow();
        ModalScript<TfrmComputerTemplateSelect> select(
            {[](TfrmComputerTemplateSelect* d) { answer(d, d->tblDefComputers, "Bare kiosk", Answer::DoubleClick); }});
        ModalScript<TfrmNewComputer> save({[](TfrmNewComputer* d) {
            control<QLineEdit>(d, "ebName")->setText(QStringLiteral("KIOSK-1"));
            control<QPushButton>(d, "btnOK")->click();
        }});
        window->NewComputerFromTemplate();
        // coalesce turns the NULL vendor into -1, otherwise the whole || expression would be NULL.
        QCOMPARE(scalar("SELECT Make || '|' || Status || '|' || coalesce(VendorID, -1) FROM Computers WHERE Name = "
                        "'KIOSK-1'")
                     .toString(),
            QStringLiteral("Acer|Needs Checking|-1"));
        QCOMPARE(count("Components"), 0);
        QCOMPARE(count("InstalledSoftware"), 0);
    }

    // A part from a template is a spare part on the Spare Parts page, whatever the template's
    // own ComputerID, and a component of the current machine on the components page.
    void partTemplatesMakeSparePartsAndComponents_data()
    {
        // computerId is the expected ComputerID of the stored part: -1 for a spare part, though
        // the template's own is -5, and 1 for the current machine alpha.
        QTest::addColumn<bool>("fromComponents");
        QTest::addColumn<int>("computerId");
        QTest::newRow("spare parts page") << false << -1;
        QTest::newRow("components page") << true << 1;
    }

    void partTemplatesMakeSparePartsAndComponents()
    {
        QFETCH(bool, fromComponents);
        QFETCH(int, computerId);
        openWindow();
        QStringList shown;
        ModalScript<TfrmComponentTemplateSelection> select(
            {[](TfrmComponentTemplateSelection* d) { answer(d, d->tblDefSpare, "Docking station", Answer::Next); }});
        ModalScript<TfrmNewPart> save({[&](TfrmNewPart* d) {
            // The new-part dialog opens with the template's description and make, an empty serial
            // number and today's date.
            shown << text(d, "ebDescription") << text(d, "ebMake") << text(d, "ebSerialNumber")
                  << control<DateBox>(d, "ebPurchaseDate")->date().toString(Qt::ISODate);
            control<QLineEdit>(d, "ebSerialNumber")->setText(QStringLiteral("DK-1"));
            control<QPushButton>(d, "btnOK")->click();
        }});
        if (fromComponents) {
            // The components page is looked up by its object name inside the main window.
            auto* page = control<TfrmComponents>(window, "TfrmComponents");
            QAction* command = control<QAction>(page, "btnChooseTemplate");
            QVERIFY(command->isEnabled());
            command->trigger();
            // One component: alpha had none before this one.
            QCOMPARE(control<DataGrid>(page, "grdComponent")->model()->rowCount(), 1);
        } else {
            // Index 1 is the Spare Parts page, where the same command makes a spare part.
            clickSideBar(1);
            chooseTemplate()->trigger();
            // The parts query can locate the new serial, so the spare-parts list was read again.
            QVERIFY(module->qryParts->locate(QStringLiteral("Serial Number"), QStringLiteral("DK-1")));
        }
        QCOMPARE(save.opened(), 1);
        QVERIFY((*seam)->errors.isEmpty());
        QCOMPARE(shown, (QStringList{"Docking station", "Lenovo", {}, QDate::currentDate().toString(Qt::ISODate)}));
        // The stored ComputerID, description and purchase date are checked against the row's
        // expected owner and today's date.
        QCOMPARE(scalar("SELECT ComputerID || '|' || Description || '|' || \"Purchase Date\" FROM Components WHERE "
                        "\"Serial Number\" = 'DK-1'")
                     .toString(),
            QStringLiteral("%1|Docking station|%2").arg(computerId).arg(QDate::currentDate().toString(Qt::ISODate)));
    }

    void theComponentsPageOffersTemplatesOnlyForAMachine()
    {
        // With no machines there is no current machine for the components page.
        sql("DELETE FROM Computers");
        openWindow();
        auto* page = control<TfrmComponents>(window, "TfrmComponents");
        QVERIFY(!control<QAction>(page, "btnChooseTemplate")->isEnabled());
        ModalScript<TfrmComponentTemplateSelection> parts(
            {[](TfrmComponentTemplateSelection* d) { control<QPushButton>(d, "btnCancel")->click(); }});
        // Calling the click slot directly bypasses the disabled action, and still no selection
        // dialog may open.
        page->btnChooseTemplateClick();
        QCOMPARE(parts.opened(), 0);
    }

    // Away from Machines and Spare Parts the command does nothing.
    void chooseTemplateDoesNothingOnOtherPages()
    {
        openWindow();
        // Index 2 is a page other than Machines and Spare Parts.
        clickSideBar(2);
        ModalScript<TfrmComputerTemplateSelect> machines(
            {[](TfrmComputerTemplateSelect* d) { control<QPushButton>(d, "btnCancel")->click(); }});
        ModalScript<TfrmComponentTemplateSelection> parts(
            {[](TfrmComponentTemplateSelection* d) { control<QPushButton>(d, "btnCancel")->click(); }});
        window->dxBarButtonChooseTemplateClick();
        // Neither selection dialog opened.
        QCOMPARE(machines.opened() + parts.opened(), 0);
    }

    void aMissingTemplateLibraryCreatesNothing_data()
    {
        QTest::addColumn<bool>("machine");
        QTest::addColumn<bool>("entryMissing");
        QTest::addColumn<QString>("error");
        // Each row gives the command, whether a library of the right name that lacks the entry
        // point is put in place, and the prefix of the one error expected.
        QTest::newRow("machine, no library") << true << false << "[LoadLibrary Fail] GetLastError reports: 2";
        QTest::newRow("machine, no entry point") << true << true << "[GetProcAddress Fail] GetLastError reports: 127";
        QTest::newRow("part, no library") << false << false << "[LoadLibrary Fail] GetLastError reports: 2";
    }

    void aMissingTemplateLibraryCreatesNothing()
    {
        QFETCH(bool, machine);
        QFETCH(bool, entryMissing);
        QFETCH(QString, error);
        openWindow();
        // The library directory is process-wide, so the scope guard restores it even when a
        // QVERIFY returns early.
        const QString before = StoreLibrary::directory();
        const auto restore = qScopeGuard([&] { StoreLibrary::setDirectory(before); });
        TempDir libraries;
        // Another library is copied under the machine template library's name, so loading succeeds
        // and only the entry-point lookup fails.
        if (entryMissing)
            QVERIFY(QFile::copy(before + QStringLiteral("/VendorKeeper.so"),
                libraries.filePath(QStringLiteral("MachineTemplateKeeper.so"))));
        StoreLibrary::setDirectory(libraries.path());
        // Scripts are ready for all four dialogs; whatever the command opens, no new-machine or
        // new-part dialog may appear.
        ModalScript<TfrmComputerTemplateSelect> select(
            {[](TfrmComputerTemplateSelect* d) { answer(d, d->tblDefComputers, "Office desktop", Answer::Next); }});
        ModalScript<TfrmComponentTemplateSelection> selectPart(
            {[](TfrmComponentTemplateSelection* d) { answer(d, d->tblDefSpare, "Spare keyboard", Answer::Next); }});
        ModalScript<TfrmNewComputer> newMachine(
            {[](TfrmNewComputer* d) { control<QPushButton>(d, "btnCancel")->click(); }});
        ModalScript<TfrmNewPart> newPart({[](TfrmNewPart* d) { control<QPushButton>(d, "btnCancel")->click(); }});
        if (!machine)
            clickSideBar(1);
        chooseTemplate()->trigger();
        QCOMPARE(newMachine.opened() + newPart.opened(), 0);
        QCOMPARE((*seam)->errors.size(), 1);
        // Only the start of the message is fixed; the rest is printed when the check fails.
        QVERIFY2((*seam)->errors[0].startsWith(error), qPrintable((*seam)->errors[0]));
        QCOMPARE(count("Computers"), 1);
        QCOMPARE(count("Components"), 0);
    }

    void templateDeskStartsTheTemplateProgram()
    {
        openWindow();
        QAction* desk = control<QAction>(window, "actTemplateDesk");
        QVERIFY(desk->isEnabled());
        desk->trigger();
        // The command's effect is seen only in the recorder's list of started programs.
        QCOMPARE((*seam)->startedPrograms, QStringList{"Templater"});
        QVERIFY((*seam)->errors.isEmpty());
    }

    void selectionDialogsKeepTheirPlacementAndHelp()
    {
        TfrmComputerTemplateSelect machines;
        TfrmComponentTemplateSelection parts;
        QCOMPARE(machines.windowTitle(), QStringLiteral("Computer template selection"));
        QCOMPARE(parts.windowTitle(), QStringLiteral("Component template selection"));
        control<QPushButton>(&machines, "btnHelp")->click();
        control<QPushButton>(&parts, "btnHelp")->click();
        // Each dialog's Help button records its own context, in click order: machines first, then
        // parts.
        QCOMPARE((*seam)->helpContexts, (QList<int>{170, 180}));
    }
};

// main is written out instead of QTEST_MAIN so TestEnvironment::install runs before the
// QApplication is constructed.
int main(int argc, char** argv)
{
    TestEnvironment::install();
    QApplication app(argc, argv);
    TstTemplates tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_templates.moc"
