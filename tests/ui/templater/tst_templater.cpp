/*
 * A Qt Test suite that drives the templater window and its machine and part template dialogs
 * against a freshly seeded test inventory, then checks the outcome through database queries, grid
 * row counts and label texts. Before every test, init seeds vendors, products, two machine
 * templates with parts and software, and one part template of its own, then opens the window. The
 * helpers in the anonymous namespace fill dialog controls by object name and build scripted
 * answers for modal dialogs. A seam recorder collects the notices, errors and help contexts the
 * code raises, and can preset the answer to the next notice. The last tests start the built
 * program as a separate process and check its sessions, exit codes and error output.
 */
#include "Controls.h"
#include "ModalDialogs.h"
#include "TestInventory.h"
#include "ToolRun.h"
#include "app/Notice.h"
#include "app/Seams.h"
#include "data/SessionRegistry.h"
#include "data/Table.h"
#include "ui/software/QN_dlg_SelectID.h"
#include "ui/templater/QN_dlg_MachineTemplate.h"
#include "ui/templater/QN_dlg_PartTemplate.h"
#include "ui/templater/TfrmTemplater.h"
#include "widgets/DataGrid.h"
#include "widgets/LookupEdit.h"
#include "widgets/VendorBox.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// What a template dialog is given before OK: text for its entry controls by name, and a vendor.
struct Typed {
    // Pairs of control object name and text, applied in order, so a later entry for the same
    // control overrides an earlier one.
    std::vector<std::pair<const char*, QString>> texts;
    int vendor = -2; // -2: left as shown
};

// Looks up each named control and sets its text according to its widget type: a plain text edit, a
// lookup edit, or a combo box's edit text. A widget of any other type is passed over without
// error. The vendor is set after all texts, and only when it is not -2.
void fill(QDialog* dialog, const Typed& typed)
{
    for (const auto& [name, text] : typed.texts) {
        QWidget* widget = control<QWidget>(dialog, name);
        if (auto* memo = qobject_cast<QPlainTextEdit*>(widget))
            memo->setPlainText(text);
        else if (auto* lookup = qobject_cast<LookupEdit*>(widget))
            lookup->setText(text);
        else if (auto* combo = qobject_cast<QComboBox*>(widget))
            combo->setEditText(text);
    }
    // Any value other than -2 is passed on as given, including -1, which the tests expect to be
    // stored as the VendorID.
    if (typed.vendor != -2)
        control<VendorBox>(dialog, "leVendor")->setVendorId(typed.vendor);
}

// Builds a modal answer that fills the dialog and then clicks OK. The Typed value is captured by
// copy, so the answer keeps its own data after saveWith returns.
template <typename D> typename ModalScript<D>::Answer saveWith(Typed typed)
{
    return [typed](D* d) {
        fill(d, typed);
        control<QPushButton>(d, "btnOK")->click();
    };
}

// Chooses products in the product selection by their position in its list, then OK.
ModalScript<TfrmItemIDSelection>::Answer chooseProducts(std::initializer_list<int> rows)
{
    // The rows are copied into a QList. Copying a std::initializer_list would not keep its backing
    // array alive once the call's full-expression ends.
    return [rows = QList<int>(rows)](TfrmItemIDSelection* d) {
        // Selects the given list rows, lets btnAdd take the selection, then confirms it with OK.
        selectRows(control<QListView>(d, "lstItems"), rows);
        control<QPushButton>(d, "btnAdd")->click();
        control<QPushButton>(d, "btnOK")->click();
    };
}

QString labelText(QWidget* window, const char* name)
{
    return control<QLabel>(window, name)->text();
}

} // namespace

// Qt Test runs the init and cleanup slots around every test function, so each test starts from the
// same seeded inventory and a newly opened window.
class TstTemplater : public QObject {
    Q_OBJECT

    std::unique_ptr<TestInventory> inventory;
    // Created after the recorder in init and destroyed before it in cleanup.
    std::unique_ptr<TfrmTemplater> window;
    // Dereferenced with (*seam)-> to reach the lists of recorded notices, errors and help
    // contexts.
    std::unique_ptr<seams::ScopedRecorder> seam;

    // Runs a statement directly on the inventory, bypassing the window. The tests use this to
    // stand in for another user's change.
    void sql(const char* statement) { inventory->sql(QString::fromUtf8(statement)); }
    QString scalar(const QString& statement) { return inventory->scalar(statement).toString(); }
    // The default condition "1" is always true, so it counts every row of the table.
    int count(const char* table, const QString& where = QStringLiteral("1"))
    {
        return inventory->count(QLatin1String(table), where);
    }
    QAction* action(const char* name) { return control<QAction>(window, name); }
    // Counts the rows the grid's model shows, which is what the window displays rather than what
    // the table holds.
    int rows(const char* grid) { return control<DataGrid>(window, grid)->model()->rowCount(); }
    // Making the part templates page current changes what actCopy, actDelete and actEdit act on,
    // as the copy, delete and command tests show.
    void showPartTemplates()
    {
        auto* pages = control<QTabWidget>(window, "pgTemplates");
        pages->setCurrentWidget(control<QWidget>(window, "tabPartTemplates"));
    }

private Q_SLOTS:
    void init()
    {
        inventory = std::make_unique<TestInventory>();
        // Vendor 1 is used by machine template 1, and vendor 2 by part 1 and part template 3.
        sql("INSERT INTO Vendors (ID, Organisation) VALUES (1, 'Harbour Systems'), (2, 'Beacon IT')");
        sql("INSERT INTO SoftwareProducts (ProductID, Publisher, ProductName, Version) VALUES "
            "(1, 'Aster', 'Aster Office', '7'), (2, 'Birch', 'Birch Mail', '3'), (3, 'Cedar', 'Cedar Books', '2')");
        // Template 2 leaves the vendor, notes and status NULL, so its labels can be checked for
        // blank values.
        sql("INSERT INTO DefaultComputers (ID, Description, Location, VendorID, Make, Notes, Status) VALUES "
            "(1, 'Office desktop', 'Head Office', 1, 'Dell', 'standard build', 'OK'), "
            "(2, 'Warehouse scanner', 'Depot', NULL, 'Zebra', NULL, NULL)");
        // Template 1 gets parts 1 and 2, and template 2 gets part 4. Part 3 has ComputerID -1,
        // which the tests treat as a part template of its own (ComputerID < 0).
        sql("INSERT INTO DefaultComponents (ID, ComputerID, Description, VendorID, Make, Model, Notes) VALUES "
            "(1, 1, 'Hard disk', 2, 'Seagate', 'Barracuda', 'SATA'), (2, 1, 'Memory', NULL, 'Kingston', NULL, NULL), "
            "(3, -1, 'Spare keyboard', 2, 'Logi', 'K120', 'US layout'), (4, 2, 'Battery', NULL, 'Zebra', NULL, NULL)");
        // Template 1 holds products 2 and then 1, so ID order differs from product order. The copy
        // test relies on this to show that the original order is kept.
        sql("INSERT INTO DefaultInstalledSoftware (ID, ComputerID, ProductID, Notes) VALUES "
            "(1, 1, 2, 'site licence'), (2, 1, 1, NULL), (3, 2, 3, NULL)");
        // The recorder exists before the window is built, so any notices or errors raised while it
        // is created or in FormCreate are captured.
        seam = std::make_unique<seams::ScopedRecorder>();
        window = std::make_unique<TfrmTemplater>();
        window->FormCreate();
        window->show();
        // A failed QVERIFY in init makes the current test fail before its body runs.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    // Teardown runs in reverse order of creation: the window goes first, then the recorder, then
    // the inventory.
    void cleanup()
    {
        window.reset();
        seam.reset();
        inventory.reset();
    }

    void theWindowListsTemplatesWithTheirPartsAndSoftware()
    {
        QCOMPARE(rows("grdMachineTemplates"), 2);
        // Making template 1 current through the table drives both the labels and the detail grids.
        QVERIFY(window->tblDefComputers->locate(QStringLiteral("ID"), 1));
        // Joining the three labels with "|" compares them in a single check.
        QCOMPARE(labelText(window.get(), "MachineVendor") + u'|' + labelText(window.get(), "MachineLocation") + u'|' +
                labelText(window.get(), "MachineNotes"),
            QStringLiteral("Harbour Systems|Head Office|standard build"));
        QCOMPARE(rows("grdTemplateParts"), 2);
        QCOMPARE(rows("grdTemplateSoftware"), 2);
        auto* software = control<DataGrid>(window, "grdTemplateSoftware")->model();
        QStringList products;
        // Column 0 of the software grid holds the product name. The names are sorted because this
        // check does not depend on row order.
        for (int row = 0; row < software->rowCount(); ++row)
            products << software->index(row, 0).data().toString();
        products.sort();
        QCOMPARE(products, (QStringList{"Aster Office", "Birch Mail"}));
        // Moving to template 2 refreshes the detail grids: one part, and an empty vendor label
        // because its VendorID is NULL.
        QVERIFY(window->tblDefComputers->locate(QStringLiteral("ID"), 2));
        QCOMPARE(rows("grdTemplateParts"), 1);
        QCOMPARE(labelText(window.get(), "MachineVendor"), QString());
        // Only part templates of their own are on the second page.
        QCOMPARE(rows("grdPartTemplates"), 1);
        // The single part template of its own is part 3, whose vendor 2 is shown as Beacon IT.
        QCOMPARE(labelText(window.get(), "PartDescription") + u'|' + labelText(window.get(), "PartVendor"),
            QStringLiteral("Spare keyboard|Beacon IT"));
    }

    // A machine template is made with its fields, then given parts and software.
    void createAMachineTemplateWithPartsAndSoftware()
    {
        {
            // One scripted answer that fills every field, sets vendor 2 and clicks OK.
            ModalScript<TfrmMachineTemplate> dialog({saveWith<TfrmMachineTemplate>(
                {{{"ebDescription", "Design workstation"}, {"ebLocation", "Studio"}, {"ebUser", "Desk 4"},
                     {"ebMake", "HP"}, {"ebModel", "Z2"}, {"ebWarrantyDetails", "5 years"},
                     {"cboStatus", "Needs Checking"}, {"memNotes", "two screens\ncolour calibrated"}},
                    2})});
            // opened() returns 1 only if the action really showed the modal dialog the script
            // answered.
            action("actNewMachineTemplate")->trigger();
            QCOMPARE(dialog.opened(), 1);
        }
        QVERIFY((*seam)->errors.isEmpty());
        // The ID is assigned on insert, so the new row is found by its description.
        const QString key = scalar("SELECT ID FROM DefaultComputers WHERE Description = 'Design workstation'");
        // Desk/User and Warranty Details are quoted because of the slash and the space. In SQLite,
        // concatenating any NULL makes the whole result NULL, so this one comparison fails if any
        // field was not stored.
        QCOMPARE(
            scalar("SELECT Location || '|' || \"Desk/User\" || '|' || VendorID || '|' || Make || '|' || Model || "
                   "'|' || \"Warranty Details\" || '|' || Status || '|' || Notes FROM DefaultComputers WHERE ID = " +
                key),
            QStringLiteral("Studio|Desk 4|2|HP|Z2|5 years|Needs Checking|two screens\ncolour calibrated"));
        // The new template is the current one, so parts and software go to it.
        QCOMPARE(window->tblDefComputers->value("ID").toString(), key);
        // The label shows the new template, which shows it became the current one.
        QCOMPARE(labelText(window.get(), "MachineUser"), QStringLiteral("Desk 4"));
        // Each part gets its own script, so each add must open exactly one dialog. Vendor 1 is set
        // on both parts.
        for (const char* part : {"Graphics card", "Colour meter"}) {
            ModalScript<TfrmPartTemplate> dialog({saveWith<TfrmPartTemplate>(
                {{{"ebDescription", QString::fromUtf8(part)}, {"ebMake", "Acme"}, {"memNotes", "fitted"}}, 1})});
            action("actAddPart")->trigger();
            QCOMPARE(dialog.opened(), 1);
        }
        {
            // List rows 0 and 2 are expected to store products 1 and 3, matching the seeded
            // product order.
            ModalScript<TfrmItemIDSelection> select({chooseProducts({0, 2})});
            action("actAddSoftware")->trigger();
            QCOMPARE(select.opened(), 1);
        }
        QVERIFY((*seam)->errors.isEmpty());
        // The subquery's ORDER BY ID puts the parts in the order they were added.
        QCOMPARE(scalar("SELECT group_concat(Description || '/' || Make || '/' || VendorID || '/' || Notes, ';') FROM "
                        "(SELECT * FROM DefaultComponents WHERE ComputerID = " +
                     key + " ORDER BY ID)"),
            QStringLiteral("Graphics card/Acme/1/fitted;Colour meter/Acme/1/fitted"));
        QCOMPARE(
            scalar("SELECT group_concat(ProductID, ',') FROM (SELECT ProductID FROM DefaultInstalledSoftware WHERE "
                   "ComputerID = " +
                key + " ORDER BY ProductID)"),
            QStringLiteral("1,3"));
        QCOMPARE(rows("grdTemplateParts"), 2);
        QCOMPARE(rows("grdTemplateSoftware"), 2);
        // Choosing a product that the template already has adds it only once.
        {
            // Rows 0 and 1 are products 1 and 2. Product 1 is already on the template, so only
            // product 2 is added, and the count goes from 2 to 3.
            ModalScript<TfrmItemIDSelection> select({chooseProducts({0, 1})});
            action("actAddSoftware")->trigger();
        }
        QCOMPARE(count("DefaultInstalledSoftware", "ComputerID = " + key), 3);
        // Parts added to a machine template do not create part templates of their own, so part 3
        // is still the only one.
        QCOMPARE(count("DefaultComponents", "ComputerID < 0"), 1);
    }

    void editATemplateAndItsParts()
    {
        QVERIFY(window->tblDefComputers->locate(QStringLiteral("ID"), 1));
        QStringList shown;
        {
            // The answer first records what the dialog loaded, proving it opened template 1 with
            // its stored values, and only then edits and saves.
            ModalScript<TfrmMachineTemplate> dialog({[&](TfrmMachineTemplate* d) {
                shown << control<LookupEdit>(d, "ebDescription")->text() << control<LookupEdit>(d, "ebLocation")->text()
                      << QString::number(control<VendorBox>(d, "leVendor")->vendorId())
                      << control<QComboBox>(d, "cboStatus")->currentText()
                      << control<QPlainTextEdit>(d, "memNotes")->toPlainText();
                // Notes are emptied and the vendor is set to -1.
                fill(d, {{{"ebLocation", "Annex"}, {"memNotes", {}}}, -1});
                control<QPushButton>(d, "btnOK")->click();
            }});
            action("actEdit")->trigger();
            QCOMPARE(dialog.opened(), 1);
        }
        // The vendor box reports ID 1, compared here as the text "1".
        QCOMPARE(shown, (QStringList{"Office desktop", "Head Office", "1", "OK", "standard build"}));
        // coalesce turns a NULL into "blank", so the emptied notes are expected to be stored as
        // NULL and the vendor as -1.
        QCOMPARE(scalar("SELECT Location || '|' || VendorID || '|' || coalesce(Notes, 'blank') FROM DefaultComputers "
                        "WHERE ID = 1"),
            QStringLiteral("Annex|-1|blank"));
        QCOMPARE(labelText(window.get(), "MachineLocation"), QStringLiteral("Annex"));

        // Part 2 of template 1 becomes the current part, the one actEditPart opens.
        QVERIFY(window->tblDefComponents->locate(QStringLiteral("ID"), 2));
        {
            ModalScript<TfrmPartTemplate> dialog(
                {saveWith<TfrmPartTemplate>({{{"ebDescription", "Memory 16 GB"}, {"ebModel", "Fury"}}, 2})});
            action("actEditPart")->trigger();
            QCOMPARE(dialog.opened(), 1);
        }
        // The part stays on template 1, while its vendor changes from NULL to 2.
        QCOMPARE(scalar("SELECT ComputerID || '|' || Description || '|' || Model || '|' || VendorID FROM "
                        "DefaultComponents WHERE ID = 2"),
            QStringLiteral("1|Memory 16 GB|Fury|2"));
        QVERIFY((*seam)->errors.isEmpty());
    }

    // A template needs a description, and text longer than its field is refused with the
    // field's name; nothing is stored and the dialog keeps what was typed.
    void requiredAndSizeChecks_data()
    {
        // The machine column chooses which dialog is built, controlName names the control that
        // gets the bad text, and notice is text the single notice must contain.
        QTest::addColumn<bool>("machine");
        QTest::addColumn<QString>("controlName");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("notice");
        // A description of spaces only counts as missing.
        QTest::newRow("machine without description") << true << "ebDescription"
                                                     << "   "
                                                     << "You must enter a description for the machine template.";
        QTest::newRow("part without description") << false << "ebDescription"
                                                  << ""
                                                  << "You must enter a description for the part template.";
        // 32001 characters of notes are refused. The notice need only contain "Notes", the field's
        // name.
        QTest::newRow("machine notes too long") << true << "memNotes" << QString(32001, u'n') << "Notes";
    }

    void requiredAndSizeChecks()
    {
        QFETCH(bool, machine);
        QFETCH(QString, controlName);
        QFETCH(QString, text);
        QFETCH(QString, notice);
        // Both dialogs are held through the TemplateDialog base, so one test body serves both
        // kinds.
        std::unique_ptr<TemplateDialog> dialog;
        if (machine)
            dialog = std::make_unique<TfrmMachineTemplate>();
        else
            dialog = std::make_unique<TfrmPartTemplate>();
        // The dialog is built directly rather than through the window, and prepared for a new
        // template before it is filled.
        dialog->newTemplate();
        // Valid description and make are filled first, so only the row's control can fail. When
        // controlName is ebDescription, the second fill overrides the description.
        fill(dialog.get(), {{{"ebDescription", "Valid name"}, {"ebMake", "Make"}}});
        // The byte array stays alive while fill reads the name through constData().
        const QByteArray name = controlName.toLatin1();
        fill(dialog.get(), {{{name.constData(), text}}});
        dialog->show();
        control<QPushButton>(dialog.get(), "btnOK")->click();
        // Exactly one notice is expected, so a second refusal or a later error would fail here.
        QCOMPARE((*seam)->notices.size(), 1);
        QVERIFY2((*seam)->notices[0].contains(notice), qPrintable((*seam)->notices[0]));
        // The dialog still being visible shows that OK did not close it.
        QVERIFY(dialog->isVisible());
        // The row counts still equal the seeded ones, so nothing was stored.
        QCOMPARE(count("DefaultComputers"), 2);
        QCOMPARE(count("DefaultComponents"), 4);
        // Edit boxes take no more than their field holds.
        QLineEdit* make = control<LookupEdit>(dialog.get(), "ebMake")->lineEdit();
        make->clear();
        // Sixty typed characters leave fifty in the box, so the line edit stops accepting input at
        // fifty.
        QTest::keyClicks(make, QString(60, u'm'));
        QCOMPARE(make->text(), QString(50, u'm'));
    }

    void deleteAMachineTemplateWithItsPartsAndSoftware()
    {
        QVERIFY(window->tblDefComputers->locate(QStringLiteral("ID"), 1));
        // The preset answer 2 is Cancel, so the first delete removes nothing.
        seam->answerNextNotice(2); // Cancel
        action("actDelete")->trigger();
        QCOMPARE(count("DefaultComputers"), 2);
        QCOMPARE((*seam)->notices.value(0),
            QStringLiteral("This operation cannot be undone. Are you sure you want to delete this machine template?"));
        // With no preset answer, the confirmation lets the delete go ahead, as the counts below
        // show.
        action("actDelete")->trigger();
        QCOMPARE(count("DefaultComputers", "ID = 1"), 0);
        QCOMPARE(count("DefaultComponents", "ComputerID = 1"), 0);
        QCOMPARE(count("DefaultInstalledSoftware", "ComputerID = 1"), 0);
        // Other templates are untouched.
        QCOMPARE(count("DefaultComponents"), 2);
        QCOMPARE(count("DefaultInstalledSoftware"), 1);
        QCOMPARE(rows("grdMachineTemplates"), 1);
        // Once template 1 is gone, template 2 becomes current and its single part is shown.
        QCOMPARE(labelText(window.get(), "MachineDescription"), QStringLiteral("Warehouse scanner"));
        QCOMPARE(rows("grdTemplateParts"), 1);
    }

    void removePartsAndSoftwareFromATemplate()
    {
        QVERIFY(window->tblDefComputers->locate(QStringLiteral("ID"), 1));
        // Part 1 and product 2 of template 1 are made current before each remove action.
        QVERIFY(window->tblDefComponents->locate(QStringLiteral("ID"), 1));
        action("actRemovePart")->trigger();
        QVERIFY(window->tblDefInstalledSoftware->locate(QStringLiteral("ProductID"), 2));
        action("actRemoveSoftware")->trigger();
        QCOMPARE(scalar("SELECT group_concat(ID) FROM DefaultComponents WHERE ComputerID = 1"), QStringLiteral("2"));
        QCOMPARE(scalar("SELECT group_concat(ProductID) FROM DefaultInstalledSoftware WHERE ComputerID = 1"),
            QStringLiteral("1"));
        QCOMPARE(rows("grdTemplateParts"), 1);
        QCOMPARE(rows("grdTemplateSoftware"), 1);
        // The product table still has all three products, so removing software from a template
        // does not delete the product.
        QCOMPARE(count("SoftwareProducts"), 3);
    }

    void partTemplatesOfTheirOwn()
    {
        showPartTemplates();
        {
            ModalScript<TfrmPartTemplate> dialog(
                {saveWith<TfrmPartTemplate>({{{"ebDescription", "Docking station"}, {"ebMake", "Lenovo"}}, -1})});
            action("actNewPartTemplate")->trigger();
        }
        QCOMPARE(
            scalar("SELECT ComputerID || '|' || Make FROM DefaultComponents WHERE Description = 'Docking station'"),
            QStringLiteral("-1|Lenovo"));
        QCOMPARE(rows("grdPartTemplates"), 2);
        // The new part template becomes the current one, so the delete below removes it and not
        // part 3.
        QCOMPARE(labelText(window.get(), "PartDescription"), QStringLiteral("Docking station"));
        // Delete asks about a part template and removes only it.
        action("actDelete")->trigger();
        // The confirmation text names a part template, because the part templates page is current.
        QCOMPARE((*seam)->notices.value(0),
            QStringLiteral("This operation cannot be undone. Are you sure you want to delete this part template?"));
        QCOMPARE(count("DefaultComponents", "Description = 'Docking station'"), 0);
        // Back to the four seeded parts.
        QCOMPARE(count("DefaultComponents"), 4);
    }

    // A copy carries the fields, parts and software under a new name; the original stays.
    void copyTemplates()
    {
        QVERIFY(window->tblDefComputers->locate(QStringLiteral("ID"), 1));
        action("actCopy")->trigger();
        // The copy is found by "Copy of " plus the original description and must get a new ID.
        const QString copy = scalar("SELECT ID FROM DefaultComputers WHERE Description = 'Copy of Office desktop'");
        QVERIFY(!copy.isEmpty() && copy != QLatin1String("1"));
        // The copy becomes the current template.
        QCOMPARE(window->tblDefComputers->value("ID").toString(), copy);
        const QString fields = QStringLiteral("SELECT Location || '|' || VendorID || '|' || Make || '|' || Notes || "
                                              "'|' || Status FROM DefaultComputers WHERE ID = ");
        QCOMPARE(scalar(fields + copy), scalar(fields + "1"));
        const QString parts = QStringLiteral("SELECT group_concat(Description || '/' || coalesce(VendorID, '') || '/' "
                                             "|| Make || '/' || coalesce(Model, '') || '/' || coalesce(Notes, ''), "
                                             "';') FROM (SELECT * FROM DefaultComponents WHERE ComputerID = %1 ORDER "
                                             "BY ID)");
        // coalesce shows the NULL vendor, model and notes of Memory as empty text between the
        // slashes.
        QCOMPARE(scalar(parts.arg(copy)), QStringLiteral("Hard disk/2/Seagate/Barracuda/SATA;Memory//Kingston//"));
        const QString software = QStringLiteral("SELECT group_concat(ProductID || '/' || coalesce(Notes, ''), ';') "
                                                "FROM (SELECT * FROM DefaultInstalledSoftware WHERE ComputerID = %1 "
                                                "ORDER BY ID)");
        // Ordered by ID, the copy keeps the original order, product 2 before product 1.
        QCOMPARE(scalar(software.arg(copy)), QStringLiteral("2/site licence;1/"));
        QCOMPARE(scalar(parts.arg(1)), scalar(parts.arg(copy)));
        QCOMPARE(rows("grdMachineTemplates"), 3);

        // A part template's copy stays a template of its own; a long name is cut to fit.
        sql("UPDATE DefaultComponents SET Description = 'Keyboard with a long description of fifty letters' "
            "WHERE ID = 3");
        // The part templates page is shown and refreshed so the grid picks up the description
        // changed directly in the table.
        showPartTemplates();
        action("actRefresh")->trigger();
        action("actCopy")->trigger();
        // The copy stays a part template of its own (ComputerID -1), and the end of its over-long
        // name is dropped.
        QCOMPARE(
            scalar("SELECT ComputerID || '|' || Description FROM DefaultComponents WHERE ComputerID < 0 AND ID <> 3"),
            QStringLiteral("-1|Copy of Keyboard with a long description of fifty"));
        QCOMPARE(rows("grdPartTemplates"), 2);
    }

    // Editing a template that another user changed meanwhile overwrites nothing of theirs.
    void anEditMeetsAnotherUsersChange_data()
    {
        QTest::addColumn<int>("answer"); // 1: show their version, 2: keep what was typed
        QTest::newRow("show theirs") << 1;
        QTest::newRow("keep typed") << 2;
    }

    void anEditMeetsAnotherUsersChange()
    {
        QFETCH(int, answer);
        // The dialog is built and loaded directly, and the update afterwards plays the other user
        // changing the row before OK.
        TfrmMachineTemplate dialog;
        dialog.loadTemplate(1);
        dialog.show();
        sql("UPDATE DefaultComputers SET Location = 'Their office' WHERE ID = 1");
        fill(&dialog, {{{"ebLocation", "My office"}}});
        // The recorder answers the conflict notice with this row's answer.
        seam->answerNextNotice(answer);
        control<QPushButton>(&dialog, "btnOK")->click();
        QCOMPARE((*seam)->notices.size(), 1);
        QVERIFY2(
            (*seam)->notices[0].contains(QLatin1String("changed by another user")), qPrintable((*seam)->notices[0]));
        QVERIFY(dialog.isVisible());
        // With either answer the first OK stores nothing, and the other user's location stays.
        QCOMPARE(scalar("SELECT Location FROM DefaultComputers WHERE ID = 1"), QStringLiteral("Their office"));
        auto* location = control<LookupEdit>(&dialog, "ebLocation");
        // Answer 1 reloads the stored value into the dialog, and answer 2 keeps what was typed.
        QCOMPARE(location->text(), answer == 1 ? QStringLiteral("Their office") : QStringLiteral("My office"));
        if (answer == 1) {
            // Their version shown, the user's next OK saves over it knowingly.
            location->setText(QStringLiteral("Agreed office"));
            control<QPushButton>(&dialog, "btnOK")->click();
            // After their version was shown, a second OK saves and closes the dialog as accepted.
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(scalar("SELECT Location FROM DefaultComputers WHERE ID = 1"), QStringLiteral("Agreed office"));
        }
    }

    void anEditOfATemplateDeletedMeanwhileSaysSo()
    {
        TfrmPartTemplate dialog;
        // Part template 3 is loaded, then deleted behind the dialog's back.
        dialog.loadTemplate(3);
        dialog.show();
        sql("DELETE FROM DefaultComponents WHERE ID = 3");
        fill(&dialog, {{{"ebMake", "Cherry"}}});
        control<QPushButton>(&dialog, "btnOK")->click();
        QCOMPARE((*seam)->notices.size(), 1);
        QVERIFY(QString((*seam)->notices[0]).contains(QLatin1String("deleted by another user")));
        // Unlike a conflicting change, a deleted row closes the dialog, and the row is not created
        // again.
        QVERIFY(!dialog.isVisible());
        QCOMPARE(count("DefaultComponents", "ID = 3"), 0);

        // A part of a machine template is called so, not a part template of its own.
        QVERIFY(window->tblDefComputers->locate(QStringLiteral("ID"), 1));
        QVERIFY(window->tblDefComponents->locate(QStringLiteral("ID"), 1));
        {
            // The row is deleted inside the answer, after the dialog has loaded part 1, as another
            // user would do meanwhile.
            ModalScript<TfrmPartTemplate> edit({[this](TfrmPartTemplate* d) {
                sql("DELETE FROM DefaultComponents WHERE ID = 1");
                fill(d, {{{"ebMake", "WD"}}});
                control<QPushButton>(d, "btnOK")->click();
            }});
            action("actEditPart")->trigger();
        }
        QCOMPARE((*seam)->notices.size(), 2);
        // The message for a machine template's part differs from the message for a part template
        // of its own.
        QVERIFY2(QString((*seam)->notices[1]).startsWith(QLatin1String("This machine template part was deleted by")),
            qPrintable((*seam)->notices[1]));
    }

    // Nothing is added to a machine template that another user deleted meanwhile.
    void nothingIsAddedToADeletedTemplate()
    {
        QVERIFY(window->tblDefComputers->locate(QStringLiteral("ID"), 2));
        {
            // Template 2 is deleted after the dialog opened. OK then fails, and Cancel ends the
            // modal dialog so the action returns.
            ModalScript<TfrmPartTemplate> dialog({[this](TfrmPartTemplate* d) {
                fill(d, {{{"ebDescription", "Strap"}}});
                sql("DELETE FROM DefaultComputers WHERE ID = 2");
                control<QPushButton>(d, "btnOK")->click();
                control<QPushButton>(d, "btnCancel")->click();
            }});
            action("actAddPart")->trigger();
        }
        // A single error is recorded, and no Strap part exists.
        QCOMPARE((*seam)->errors.size(), 1);
        QCOMPARE(count("DefaultComponents", "Description = 'Strap'"), 0);
        QVERIFY(window->tblDefComputers->locate(QStringLiteral("ID"), 1));
        {
            // Template 1 is deleted while the product list is open, then row 2 (product 3) is
            // chosen.
            ModalScript<TfrmItemIDSelection> select({[this](TfrmItemIDSelection* d) {
                sql("DELETE FROM DefaultComputers WHERE ID = 1");
                chooseProducts({2})(d);
            }});
            action("actAddSoftware")->trigger();
        }
        QCOMPARE((*seam)->errors.size(), 2);
        for (const QString& error : (*seam)->errors)
            QVERIFY2(error.contains(QLatin1String("deleted by another user")), qPrintable(error));
        // Template 2's seeded row for product 3 is excluded. No other template may have gained
        // product 3.
        QCOMPARE(count("DefaultInstalledSoftware", "ProductID = 3 AND ComputerID <> 2"), 0);
    }

    void aNewTemplateNeverNamesAVendorDeletedMeanwhile()
    {
        {
            // Vendor 2 is chosen in the dialog and then deleted before OK.
            ModalScript<TfrmMachineTemplate> dialog({[this](TfrmMachineTemplate* d) {
                fill(d, {{{"ebDescription", "Kiosk"}}, 2});
                sql("DELETE FROM Vendors WHERE ID = 2");
                control<QPushButton>(d, "btnOK")->click();
                control<QPushButton>(d, "btnCancel")->click();
            }});
            action("actNewMachineTemplate")->trigger();
        }
        QCOMPARE((*seam)->errors.size(), 1);
        QVERIFY2((*seam)->errors[0].contains(QLatin1String("vendor")), qPrintable((*seam)->errors[0]));
        // No Kiosk template is stored after the vendor error.
        QCOMPARE(count("DefaultComputers", "Description = 'Kiosk'"), 0);
    }

    // Another user's changes appear when the list is refreshed by the timer.
    void theListsFollowOtherUsers()
    {
        // Direct inserts play another user adding a template and a part to template 1.
        sql("INSERT INTO DefaultComputers (ID, Description) VALUES (9, 'Added elsewhere')");
        sql("INSERT INTO DefaultComponents (ComputerID, Description) VALUES (1, 'Fan')");
        QVERIFY(window->tblDefComputers->locate(QStringLiteral("ID"), 1));
        // The timer's handler is called directly rather than waiting for the interval.
        window->refreshTimerTimer();
        QCOMPARE(rows("grdMachineTemplates"), 3);
        QCOMPARE(rows("grdTemplateParts"), 3);
        // Template 1 stays current after the refresh, and its parts grid now shows three rows.
        QCOMPARE(labelText(window.get(), "MachineDescription"), QStringLiteral("Office desktop"));
    }

    void commandsNeedACurrentTemplate()
    {
        // With both tables empty, neither page has a current template.
        sql("DELETE FROM DefaultComputers");
        sql("DELETE FROM DefaultComponents");
        action("actRefresh")->trigger();
        for (const char* name : {"actEdit", "actCopy", "actDelete", "actAddPart", "actEditPart", "actRemovePart",
                 "actAddSoftware", "actRemoveSoftware"})
            QVERIFY2(!action(name)->isEnabled(), name);
        QVERIFY(action("actNewMachineTemplate")->isEnabled());
        showPartTemplates();
        QVERIFY(!action("actEdit")->isEnabled());
    }

    // The lists are read again every "Refresh Rate" seconds plus three; a setting that cannot
    // be read is reported and the window still opens.
    void theRefreshIntervalFollowsTheSetting_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("reported");
        // A rate of 10 gives (10 + 3) × 1000 = 13000 ms. "abc" gives 4000 ms, which under the
        // plus-three rule is a rate of one second, and an error is reported.
        QTest::newRow("ten seconds") << "10" << 13000 << false;
        QTest::newRow("not a number") << "abc" << 4000 << true;
    }

    void theRefreshIntervalFollowsTheSetting()
    {
        QFETCH(QString, setting);
        QFETCH(int, interval);
        QFETCH(bool, reported);
        TestEnvironment::writeSetting(QStringLiteral("Refresh Rate"), setting);
        // A second window is built after the setting is written. The timer's interval is read
        // without calling FormCreate.
        TfrmTemplater other;
        QCOMPARE(control<QTimer>(&other, "RefreshTimer")->interval(), interval);
        QCOMPARE((*seam)->errors.size(), reported ? 1 : 0);
        if (reported)
            QVERIFY2((*seam)->errors[0].contains(QLatin1String("Refresh Rate")), qPrintable((*seam)->errors[0]));
        // The setting is removed so later tests read no leftover value.
        TestEnvironment::removeSetting(QStringLiteral("Refresh Rate"));
    }

    void helpTopics()
    {
        action("actHelp")->trigger();
        TfrmMachineTemplate machine;
        TfrmPartTemplate part;
        control<QPushButton>(&machine, "btnHelp")->click();
        control<QPushButton>(&part, "btnHelp")->click();
        // Three help contexts are recorded in call order: the window's help action, then the
        // machine dialog, then the part dialog.
        QCOMPARE((*seam)->helpContexts, (QList<int>{340, 350, 360}));
    }

    // The desk writes to the inventory: while it runs, a repair counts it as another user.
    void theRunningProgramIsAUserOfTheInventory()
    {
        // The test window is closed before the separate program opens the same inventory.
        window.reset();
        // Each running user of the inventory is registered in this sessions folder.
        const QString users = sessionFolder(inventory->path());
        QProcess program;
        startCompanion(program, QStringLiteral(TEMPLATER_PATH), QStringLiteral("TEMPLATER_MESSAGES"),
            QStringList{QStringLiteral("--data"), inventory->path()});
        QVERIFY(program.waitForStarted());
        // Waits up to 30 seconds for the program to register its single session.
        QTRY_COMPARE_WITH_TIMEOUT(countSessions(users), 1, 30000);
        // Ended, by the signal before its window is up or as Exit does after: no longer counted.
        program.terminate();
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(countSessions(users), 0);
        // Besides the session count dropping to zero, no file of any kind is left in the folder.
        QCOMPARE(QDir(users).entryList(QDir::Files).size(), 0); // its registration went with it
    }

    void programEndsWithAMessageWithoutTemplates_data()
    {
        // "no database" points --data at an empty temporary folder, any other non-empty damage is
        // SQL run on the inventory, and an empty value changes nothing. An empty message only
        // requires that some reason is written.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("no inventory") << "no database" << QStringList{} << 1
                                      << "There is no inventory in %1, so there are no templates to show.";
        QTest::newRow("no table of templates") << "DROP TABLE DefaultComputers" << QStringList{} << 1 << "";
        QTest::newRow("an option it does not know")
            << "" << QStringList{QStringLiteral("--colour")} << 2 << "\"--colour\" is not an option of Templater.";
    }

    void programEndsWithAMessageWithoutTemplates()
    {
        QFETCH(QString, damage);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        window.reset();
        // The empty folder lives until the test ends, so it outlasts the program run.
        TempDir empty;
        QString directory = inventory->path();
        if (damage == QLatin1String("no database"))
            directory = empty.path();
        else if (!damage.isEmpty())
            inventory->sql(damage);
        QProcess program;
        startCompanion(program, QStringLiteral(TEMPLATER_PATH), QStringLiteral("TEMPLATER_MESSAGES"),
            QStringList{QStringLiteral("--data"), directory} + arguments);
        // The program must end on its own within 30 seconds, since nothing stops it.
        QVERIFY(program.waitForFinished(30000));
        const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
        // The program is expected to end by returning an exit code, not by crashing, and unknown
        // options give 2 while the other rows give 1.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), exitCode);
        // Some reason must reach standard error even when the expected message is empty.
        QVERIFY2(!errors.trimmed().isEmpty(), "the reason is written");
        // The folder path is inserted where the expected message has %1.
        if (message.contains(QLatin1String("%1")))
            message = message.arg(directory);
        QVERIFY2(errors.contains(message), qPrintable(errors));
    }
};

int main(int argc, char** argv)
{
    // TestEnvironment::install runs before the QApplication is constructed, which is why main is
    // written out here.
    TestEnvironment::install();
    QApplication app(argc, argv);
    TstTemplater tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_templater.moc"
