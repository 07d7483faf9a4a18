/*
 * Qt Test suite for the four machine and part dialogs: new machine, edit machine, new part and
 * edit part. Each test slot starts with a fresh TestInventory holding two vendors, two computers
 * and two components, plus a seams::ScopedRecorder that collects the notices, errors and help
 * contexts the dialogs raise; cleanup drops both. open builds a dialog as its entry function
 * would, type and clickClear act on controls as a user would, ok presses OK, and the tests then
 * read the stored rows back with SQL. Data-driven slots pass Kind as a column, which is why it is
 * declared as a metatype. onNextDialog drives the modal dialogs that the Show… entry functions and
 * the new-vendor button open.
 */
#include "Controls.h"
#include "TestInventory.h"
#include "app/Notice.h"
#include "app/Seams.h"
#include "core/Settings.h"
#include "data/Database.h"
#include "data/Query.h"
#include "data/Table.h"
#include "records/InventoryObjects.h"
#include "records/StoreLibrary.h"
#include "ui/machines/QN_Dlg_EditComputer.h"
#include "ui/machines/QN_Dlg_NewComputer.h"
#include "ui/machines/QN_dlg_EditPart.h"
#include "ui/machines/QN_dlg_NewPart.h"
#include "ui/servicing/QN_Dlg_NewVendor.h"
#include "widgets/DateBox.h"
#include "widgets/LookupEdit.h"
#include "widgets/VendorBox.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Selects which dialog open builds and is a column type for the data-driven slots.
enum class Kind { NewMachine, EditMachine, NewPart, EditPart };

// One of the four dialogs, opened as its entry function opens it, with the record it
// shows (new dialogs) or the table it edits (edit dialogs).
struct Opened {
    // Owns the record the new-machine dialog edits; null for the other kinds.
    std::unique_ptr<TComputer> computer;
    std::unique_ptr<TPart> part;
    // Declared after the records, so it is destroyed first and the dialog never outlives the
    // record it points to.
    std::unique_ptr<QDialog> dialog;
    // Not owned: the edit dialog's own table, used to check its dataset state. It is null for the
    // new dialogs, so checks of it are guarded.
    Table* table = nullptr;

    // Lets tests call QDialog members such as result() and show() directly on an Opened.
    QDialog* operator->() const { return dialog.get(); }
    QDialog* get() const { return dialog.get(); }
    // Presses OK through the button, so the dialog's own validation and save path runs.
    void ok() const { control<QPushButton>(dialog.get(), "btnOK")->click(); }
    template <typename T> T* find(const char* name) const { return control<T>(dialog.get(), name); }
};

// A new machine as the "New Machine" command prepares it: no next service, bought today.
std::unique_ptr<TComputer> newMachineRecord()
{
    auto computer = std::make_unique<TComputer>();
    // VendorID -1 is the value the dialogs save for "no vendor", as
    // vendorKeysOfNoVendorBecomeMinusOne checks.
    computer->ID = 0;
    computer->VendorID = -1;
    computer->NextService = kNoDate;
    // Dates are held as day counts from daysFromDate; kNoDate marks a date that is not set.
    computer->PurchaseDate = daysFromDate(QDate::currentDate());
    return computer;
}

std::unique_ptr<TPart> newPartRecord(int computerId)
{
    auto part = std::make_unique<TPart>();
    // A ComputerID of -1 makes a spare part; any other value makes a component of that machine
    // (see newPartIsASpareOrAComponent).
    part->ComputerID = computerId;
    part->VendorID = -1;
    part->PurchaseDate = daysFromDate(QDate::currentDate());
    return part;
}

// Opens a dialog; the edit dialogs load the row with this key.
Opened open(Kind kind, int key = 1)
{
    Opened opened;
    switch (kind) {
    case Kind::NewMachine:
        opened.computer = newMachineRecord();
        // The dialog keeps a pointer to the record, which Opened owns alongside it.
        opened.dialog = std::make_unique<TfrmNewComputer>(opened.computer.get());
        break;
    case Kind::EditMachine: {
        auto dialog = std::make_unique<TfrmEditComputer>();
        // Loads the row with this key; by default it is row 1 from init.
        dialog->loadComputer(key);
        // The table is taken while the derived pointer is still at hand, before the dialog moves
        // into the QDialog pointer.
        opened.table = dialog->tblComputers;
        opened.dialog = std::move(dialog);
        break;
    }
    case Kind::NewPart:
        opened.part = newPartRecord(-1);
        opened.dialog = std::make_unique<TfrmNewPart>(opened.part.get());
        break;
    case Kind::EditPart: {
        auto dialog = std::make_unique<TfrmEditPart>();
        dialog->loadPart(key);
        opened.table = dialog->tblParts;
        opened.dialog = std::move(dialog);
        break;
    }
    }
    return opened;
}

// Leaves text in a control as a user would type it.
void type(QWidget* control, const QString& text)
{
    // Sets text rather than values, so the dialog parses it at OK; text that is not a date or not
    // a listed vendor reaches its validation unchanged. DateBox is tried first and gets its text
    // through its line edit.
    if (auto* date = qobject_cast<DateBox*>(control))
        date->lineEdit()->setText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        combo->setEditText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(text);
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(control))
        memo->setPlainText(text);
    else
        QFAIL("not an entry control");
}

void clickClear(DateBox* box)
{
    // Uses the box's own clear button, so the box becomes empty the way a user would leave it.
    control<QToolButton>(box, "btnClear")->click();
}

// Runs `action` on the dialog of type D that the next modal call opens.
template <typename D> void onNextDialog(std::function<void(D*)> action)
{
    // A modal call blocks in its own event loop, and a zero-time timer fires inside that loop. The
    // action must therefore be queued before the call that opens the dialog. QTRY_VERIFY waits
    // until the active modal widget is a D.
    QTimer::singleShot(0, [action] {
        D* dialog = nullptr;
        QTRY_VERIFY((dialog = qobject_cast<D*>(QApplication::activeModalWidget())) != nullptr);
        action(dialog);
    });
}

// The machine dialogs' LookupEdit names. Each has a Query named "qry" plus the name without "eb";
// for example, "ebLocation" pairs with "qryLocation".
const char* const kLookupEdits[] = {"ebDescription", "ebLocation", "ebUser", "ebMake", "ebModel", "ebWarrantyDetails"};

} // namespace

// Registers Kind so that QTest::addColumn<Kind> and QFETCH can carry it.
Q_DECLARE_METATYPE(Kind)

class TstMachineDialogs : public QObject {
    Q_OBJECT

    std::unique_ptr<TestInventory> inventory;
    // Created after the inventory in init and dropped before it in cleanup. Tests read its
    // notices, errors and helpContexts and preset answers with answerNextNotice.
    std::unique_ptr<seams::ScopedRecorder> seam;

    // Shorthands that run SQL on the test inventory or read a single value from it.
    void sql(const char* statement) { inventory->sql(QString::fromUtf8(statement)); }
    QVariant scalar(const QString& statement) { return inventory->scalar(statement); }
    QVariant scalar(const char* statement) { return inventory->scalar(QString::fromUtf8(statement)); }

private Q_SLOTS:
    void init()
    {
        inventory = std::make_unique<TestInventory>();
        // Only vendors 1 and 2 exist, so keys such as 0, 77 or -1 name no vendor.
        sql("INSERT INTO Vendors (ID, Organisation) VALUES (1, 'Harbour Systems'), (2, 'Beacon IT')");
        // Machine 1 has vendor 1, a purchase date, no next service and two-line notes. Machine 2
        // has no vendor and no purchase date, and its next service is 2030-01-15.
        // editDialogsAndBlankDates and the unchanged-row checks depend on these values.
        sql("INSERT INTO Computers (ID, Name, Description, \"Serial Number\", Location, \"Desk/User\", VendorID, "
            "Make, Model, \"Purchase Date\", \"Warranty Details\", \"Next Service\", Notes, Status) VALUES "
            "(1, 'ACC-01', 'Desktop', 'SN-1', 'Head Office', 'Ann', 1, 'Dell', 'Optiplex', '2021-04-01', "
            "'3 years', NULL, 'first\nsecond', 'OK'), "
            "(2, 'ACC-02', 'Laptop', NULL, 'Branch', 'Bob', NULL, 'Lenovo', NULL, NULL, NULL, '2030-01-15', NULL, "
            "'Needs Checking')");
        // Component 1 belongs to machine 1 and has no vendor and no purchase date. Component 2 is
        // a spare, since its ComputerID is -1.
        sql("INSERT INTO Components (ID, ComputerID, Description, \"Serial Number\", VendorID, Make, Model, "
            "\"Purchase Date\", \"Warranty Details\", Notes) VALUES "
            "(1, 1, 'Hard disk', 'HD-1', -1, 'Seagate', 'Barracuda', NULL, NULL, NULL), "
            "(2, -1, 'Monitor', NULL, 2, 'Iiyama', NULL, '2020-01-02', '1 year', 'on the shelf')");
        // Created after the rows are written, so it records only what the dialogs raise.
        seam = std::make_unique<seams::ScopedRecorder>();
    }

    void cleanup()
    {
        // The recorder is dropped before the inventory, in the reverse order of init.
        seam.reset();
        inventory.reset();
    }

    // Every field reaches the row, with the suggestion lists on or off; with them on, no
    // suggestion query is read until its list is needed.
    void machineDialogsSaveEveryField_data()
    {
        QTest::addColumn<bool>("lookups");
        // One run with the suggestion lists on and one with them off.
        QTest::newRow("lookups on") << true;
        QTest::newRow("lookups off") << false;
    }

    void machineDialogsSaveEveryField()
    {
        QFETCH(bool, lookups);
        // Stored as 1 or 0 before the dialog opens, since the dialog reads the setting as it is
        // built.
        TestEnvironment::writeSetting(QStringLiteral("Computer Lookups"), lookups ? 1 : 0);
        // In SQLite, || with a NULL gives NULL for the whole result, so matching the expected
        // string proves that every column was written and not left blank.
        const char* stored = "SELECT Name || '|' || Description || '|' || \"Serial Number\" || '|' || Location || "
                             "'|' || \"Desk/User\" || '|' || VendorID || '|' || Make || '|' || Model || '|' || "
                             "\"Purchase Date\" || '|' || \"Warranty Details\" || '|' || \"Next Service\" || '|' || "
                             "Notes || '|' || Status FROM Computers WHERE Name = 'ACC-77'";
        const QString expected = QStringLiteral("ACC-77|Server|SN-77|Basement|Rack 3|2|HP|ProLiant|2022-05-06|"
                                                "5 years|2026-10-11|line one\nline two|Needs Checking");
        // The new dialog inserts ACC-77; the edit dialog overwrites row 1 with the same values.
        for (const Kind kind : {Kind::NewMachine, Kind::EditMachine}) {
            Opened d = open(kind);
            for (const char* name : kLookupEdits) {
                auto* edit = d.find<LookupEdit>(name);
                // A suggestion list exists only when the setting is on.
                QCOMPARE(edit->suggestions() != nullptr, lookups);
                // Neither the list nor its Query is read merely by opening the dialog.
                QVERIFY(!edit->suggestionsLoaded());
                // name + 2 skips the "eb" prefix, so "ebMake" gives "qryMake".
                const QString query = QStringLiteral("qry") + QLatin1String(name + 2);
                QVERIFY(!control<Query>(d.get(), qPrintable(query))->isActive());
            }
            type(d.find<QLineEdit>("ebName"), QStringLiteral("ACC-77"));
            type(d.find<QWidget>("ebDescription"), QStringLiteral("Server"));
            type(d.find<QWidget>("ebSerialNumber"), QStringLiteral("SN-77"));
            type(d.find<QWidget>("ebLocation"), QStringLiteral("Basement"));
            type(d.find<QWidget>("ebUser"), QStringLiteral("Rack 3"));
            d.find<DateBox>("deNextService")->setDate(QDate(2026, 10, 11));
            d.find<VendorBox>("leVendor")->setVendorId(2);
            type(d.find<QWidget>("ebMake"), QStringLiteral("HP"));
            type(d.find<QWidget>("ebModel"), QStringLiteral("ProLiant"));
            d.find<DateBox>("deDatePurchased")->setDate(QDate(2022, 5, 6));
            type(d.find<QWidget>("ebWarrantyDetails"), QStringLiteral("5 years"));
            // The status is set as edit text on the combo box.
            type(d.find<QWidget>("cboStatus"), QStringLiteral("Needs Checking"));
            type(d.find<QWidget>("memNotes"), QStringLiteral("line one\nline two"));
            d.ok();
            QVERIFY((*seam)->errors.isEmpty());
            QCOMPARE(d->result(), int(QDialog::Accepted));
            QCOMPARE(scalar(stored).toString(), expected);
            // The inserted row is removed, so the edit pass can be checked to produce the only
            // ACC-77.
            if (kind == Kind::NewMachine)
                sql("DELETE FROM Computers WHERE Name = 'ACC-77'");
        }
        // The edit renamed row 1 rather than adding a row.
        QCOMPARE(inventory->count(QStringLiteral("Computers")), 2);
        QVERIFY(inventory->count(QStringLiteral("Computers"), QStringLiteral("ID = 1 AND Name = 'ACC-77'")));
    }

    void suggestionsAreReadWhenAListIsFirstNeeded()
    {
        // Adds a second "Ann" and a lowercase "carol", so the list shows whether duplicates are
        // merged.
        sql("INSERT INTO Computers (ID, Name, \"Desk/User\") VALUES (3, 'ACC-03', 'Ann'), (4, 'ACC-04', 'carol')");
        Opened d = open(Kind::EditMachine);
        auto* user = d.find<LookupEdit>("ebUser");
        auto* make = d.find<LookupEdit>("ebMake");
        // Opening and closing one popup loads that list only; ebMake stays unread.
        user->showPopup();
        user->hidePopup();
        QVERIFY(user->suggestionsLoaded());
        QVERIFY(!make->suggestionsLoaded());
        QStringList listed;
        for (int i = 0; i < user->count(); ++i)
            listed << user->itemText(i);
        // Ann appears once although two machines have her, and Bob comes from machine 2.
        QCOMPARE(listed, (QStringList{QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("carol")}));
        QCOMPARE(user->text(), QStringLiteral("Ann")); // the machine's own value stays in the box

        // With the setting off, a popup has no items at all.
        TestEnvironment::writeSetting(QStringLiteral("Computer Lookups"), 0);
        Opened off = open(Kind::NewMachine);
        off.find<LookupEdit>("ebUser")->showPopup();
        QCOMPARE(off.find<LookupEdit>("ebUser")->count(), 0);
        // Parts have their own setting, independent of the machine one.
        TestEnvironment::writeSetting(QStringLiteral("Part Lookups"), 0);
        Opened part = open(Kind::EditPart);
        part.find<LookupEdit>("ebMake")->showPopup();
        QCOMPARE(part.find<LookupEdit>("ebMake")->count(), 0);
    }

    // Cleared dates are stored blank, and the parts a new machine carries take its purchase date.
    void newMachinePartsTakeItsPurchaseDate_data()
    {
        QTest::addColumn<QDate>("purchased");
        QTest::addColumn<QDate>("nextService");
        // An invalid QDate in a row means "leave the date cleared".
        QTest::newRow("both dates cleared") << QDate() << QDate();
        QTest::newRow("dates given") << QDate(2023, 2, 28) << QDate(2024, 7, 1);
    }

    void newMachinePartsTakeItsPurchaseDate()
    {
        QFETCH(QDate, purchased);
        QFETCH(QDate, nextService);
        Opened d = open(Kind::NewMachine);
        for (const char* description : {"Keyboard", "Mouse"}) {
            // Two parts dated 2019 are added to the new machine's record; after saving they must
            // carry the machine's purchase date instead.
            auto* part = new TPart;
            part->Description = QLatin1String(description);
            part->VendorID = -1;
            part->PurchaseDate = daysFromDate(QDate(2019, 1, 1));
            d.computer->Parts.Add(part);
        }
        type(d.find<QLineEdit>("ebName"), QStringLiteral("ACC-50"));
        auto* bought = d.find<DateBox>("deDatePurchased");
        auto* service = d.find<DateBox>("deNextService");
        // A new machine opens with today's purchase date and an empty next-service box.
        QCOMPARE(bought->date(), QDate::currentDate());
        QVERIFY(service->isEmpty());
        // Setting and then clearing next service shows that clearing an entered date also stores
        // it blank.
        service->setDate(QDate(2025, 1, 1));
        clickClear(bought);
        clickClear(service);
        if (purchased.isValid())
            bought->setDate(purchased);
        if (nextService.isValid())
            service->setDate(nextService);
        d.ok();
        QVERIFY((*seam)->errors.isEmpty());
        const QVariant key = scalar("SELECT ID FROM Computers WHERE Name = 'ACC-50'");
        QVERIFY(!key.isNull());
        const auto stored = [&](const char* column) {
            return scalar(QStringLiteral("SELECT \"%1\" FROM Computers WHERE ID = %2").arg(column).arg(key.toInt()));
        };
        QCOMPARE(stored("Purchase Date").isNull(), !purchased.isValid());
        // A null value and an invalid QDate both convert to an empty string, so this line also
        // holds for the cleared row.
        QCOMPARE(stored("Purchase Date").toString(), purchased.toString(Qt::ISODate));
        QCOMPARE(stored("Next Service").isNull(), !nextService.isValid());
        QCOMPARE(stored("Next Service").toString(), nextService.toString(Qt::ISODate));
        QCOMPARE(inventory->count(QStringLiteral("Components"), QStringLiteral("ComputerID = %1").arg(key.toInt())), 2);
        // IS rather than = is used because, in SQLite, NULL = NULL is not true while NULL IS NULL
        // is, so the cleared case still counts the two parts.
        const QString partDates =
            QStringLiteral("ComputerID = %1 AND \"Purchase Date\" IS %2")
                .arg(key.toInt())
                .arg(purchased.isValid() ? QStringLiteral("'%1'").arg(purchased.toString(Qt::ISODate))
                                         : QStringLiteral("NULL"));
        QCOMPARE(inventory->count(QStringLiteral("Components"), partDates), 2);
    }

    // The required field of each dialog: a notice, nothing written, the dialog open as it was.
    void requiredFieldsAreAskedFor_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("notice");
        // The texts differ between dialogs, including the final full stop, and are compared
        // exactly.
        QTest::newRow("new machine") << Kind::NewMachine << "ebName"
                                     << "You must enter a name for the computer";
        QTest::newRow("edit machine") << Kind::EditMachine << "ebName"
                                      << "You must enter a name for the computer.";
        QTest::newRow("new part") << Kind::NewPart << "ebDescription"
                                  << "You must enter a description for the part";
        QTest::newRow("edit part") << Kind::EditPart << "ebDescription"
                                   << "You must enter a description for the component.";
    }

    void requiredFieldsAreAskedFor()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, field);
        QFETCH(QString, notice);
        // Snapshot of every machine name and component description, compared after OK to show that
        // nothing was written.
        const QString before = scalar("SELECT group_concat(Name) FROM Computers").toString() +
            scalar("SELECT group_concat(Description) FROM Components").toString();
        Opened d = open(kind);
        type(d.find<QWidget>("ebMake"), QStringLiteral("Typed make"));
        // Spaces only; the dialog treats this as empty.
        type(d->findChild<QWidget*>(field), QStringLiteral("   "));
        d.ok();
        QCOMPARE((*seam)->notices, QStringList{notice});
        QVERIFY((*seam)->errors.isEmpty());
        // The dialog stays open: it was not accepted, the other typed value is kept and an edit
        // table is still in Edit state.
        QCOMPARE(d->result(), int(QDialog::Rejected));
        QCOMPARE(d.find<LookupEdit>("ebMake")->text(), QStringLiteral("Typed make"));
        if (d.table)
            QCOMPARE(d.table->state(), DatasetState::Edit);
        QCOMPARE(scalar("SELECT group_concat(Name) FROM Computers").toString() +
                scalar("SELECT group_concat(Description) FROM Components").toString(),
            before);
        QCOMPARE(inventory->count(QStringLiteral("Computers")), 2);
        QCOMPARE(inventory->count(QStringLiteral("Components")), 2);
    }

    // What cannot be saved as typed is named in a notice, and the dialog stays open with it.
    void entriesThatCannotBeSavedAreNamed_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("notice");
        // "31/02/2026" has a valid form but names a day that does not exist.
        QTest::newRow("next service") << Kind::NewMachine << "deNextService"
                                      << "31/02/2026"
                                      << "Next Service: \"31/02/2026\" is not a date.";
        QTest::newRow("date purchased") << Kind::EditMachine << "deDatePurchased"
                                        << "soon"
                                        << "Date Purchased: \"soon\" is not a date.";
        QTest::newRow("part purchase date") << Kind::EditPart << "ebPurchaseDate"
                                            << "12/13/14/15"
                                            << "Purchase Date: \"12/13/14/15\" is not a date.";
        QTest::newRow("vendor typed") << Kind::NewMachine << "leVendor"
                                      << "Nowhere Ltd"
                                      << "Vendor: \"Nowhere Ltd\" is not a listed vendor.";
        // One character over schema::kMemoCharacters. The expected notice gives the limit as 32000
        // and the length as 32001.
        QTest::newRow("machine notes") << Kind::EditMachine << "memNotes" << QString(schema::kMemoCharacters + 1, u'x')
                                       << "Notes is too long: it holds at most 32000 characters, and this text "
                                          "has 32001.";
        // Only the start of the notice is compared (see the startsWith check below), so this row
        // checks the prefix alone.
        QTest::newRow("part notes") << Kind::NewPart << "memNotes" << QString(schema::kMemoCharacters + 1, u'x')
                                    << "Notes is too long";
    }

    void entriesThatCannotBeSavedAreNamed()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, notice);
        Opened d = open(kind);
        // The required field is filled in for the new dialogs, so the entry under test is the only
        // thing that can fail.
        if (kind == Kind::NewMachine)
            type(d.find<QLineEdit>("ebName"), QStringLiteral("ACC-09"));
        if (kind == Kind::NewPart)
            type(d.find<QWidget>("ebDescription"), QStringLiteral("Cable"));
        QWidget* entry = d->findChild<QWidget*>(field);
        type(entry, text);
        d.ok();
        // Exactly one notice, naming the first entry that cannot be saved.
        QCOMPARE((*seam)->notices.size(), 1);
        QVERIFY2((*seam)->notices[0].startsWith(notice), qPrintable((*seam)->notices[0]));
        QCOMPARE(d->result(), int(QDialog::Rejected));
        if (d.table)
            QCOMPARE(d.table->state(), DatasetState::Edit);
        QCOMPARE(inventory->count(QStringLiteral("Computers")), 2);
        QCOMPARE(inventory->count(QStringLiteral("Components")), 2);
        // Machine 1's notes and purchase date are unchanged from init.
        QCOMPARE(scalar("SELECT Notes FROM Computers WHERE ID = 1").toString(), QStringLiteral("first\nsecond"));
        QCOMPARE(
            scalar("SELECT \"Purchase Date\" FROM Computers WHERE ID = 1").toString(), QStringLiteral("2021-04-01"));
        // What was typed is still there to be corrected.
        if (auto* memo = qobject_cast<QPlainTextEdit*>(entry))
            QCOMPARE(memo->toPlainText(), text);
        else if (auto* date = qobject_cast<DateBox*>(entry))
            QCOMPARE(date->lineEdit()->text(), text);
        else
            QCOMPARE(qobject_cast<QComboBox*>(entry)->currentText(), text);
    }

    // The new machine's vendor box takes a typed name when it names a listed vendor.
    void newMachineVendorTypedByName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("vendor");
        // A name matches regardless of case, and a leading part of a name also matches; "Harb"
        // picks vendor 1.
        QTest::newRow("exact name, other case") << "beacon it" << 2;
        QTest::newRow("beginning of a name") << "Harb" << 1;
        // Emptying the box drops the vendor chosen before, leaving -1.
        QTest::newRow("emptied") << "" << -1;
    }

    void newMachineVendorTypedByName()
    {
        QFETCH(QString, typed);
        QFETCH(int, vendor);
        Opened d = open(Kind::NewMachine);
        // Vendor 2 is chosen first, so each row shows that the typed text replaces that choice.
        d.find<VendorBox>("leVendor")->setVendorId(2);
        type(d.find<QLineEdit>("ebName"), QStringLiteral("ACC-10"));
        type(d.find<QWidget>("leVendor"), typed);
        d.ok();
        QVERIFY((*seam)->notices.isEmpty());
        QCOMPARE(scalar("SELECT VendorID FROM Computers WHERE Name = 'ACC-10'").toInt(), vendor);
    }

    // A vendor key that no listed vendor has shows an empty box and is saved as -1.
    void vendorKeysOfNoVendorBecomeMinusOne_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("saved");
        // For each kind: key 0, key -1, key 77 that no vendor has, and vendor 2.
        for (const Kind kind : {Kind::NewMachine, Kind::EditMachine, Kind::NewPart, Kind::EditPart}) {
            const char* name = kind == Kind::NewMachine ? "new machine"
                : kind == Kind::EditMachine             ? "edit machine"
                : kind == Kind::NewPart                 ? "new part"
                                                        : "edit part";
            QTest::addRow("%s, 0", name) << kind << QVariant(0) << -1;
            QTest::addRow("%s, -1", name) << kind << QVariant(-1) << -1;
            QTest::addRow("%s, deleted vendor", name) << kind << QVariant(77) << -1;
            QTest::addRow("%s, a vendor", name) << kind << QVariant(2) << 2;
        }
        // Only the edit-machine dialog reads a NULL from the row, since the new dialogs take an
        // int from their record.
        QTest::newRow("edit machine, blank") << Kind::EditMachine << QVariant() << -1;
    }

    void vendorKeysOfNoVendorBecomeMinusOne()
    {
        QFETCH(Kind, kind);
        QFETCH(QVariant, stored);
        QFETCH(int, saved);
        const bool machine = kind == Kind::NewMachine || kind == Kind::EditMachine;
        const QString table = machine ? QStringLiteral("Computers") : QStringLiteral("Components");
        // The update changes row 1 for every kind, but only the edit dialogs load that row; the
        // new dialogs get the key through their record below.
        inventory->sql(QStringLiteral("UPDATE %1 SET VendorID = %2 WHERE ID = 1")
                           .arg(table, stored.isNull() ? QStringLiteral("NULL") : QString::number(stored.toInt())));
        std::unique_ptr<TComputer> computer;
        std::unique_ptr<TPart> part;
        std::unique_ptr<QDialog> dialog;
        switch (kind) {
        case Kind::NewMachine:
            computer = newMachineRecord();
            computer->VendorID = stored.toInt();
            dialog = std::make_unique<TfrmNewComputer>(computer.get());
            type(control<QLineEdit>(dialog.get(), "ebName"), QStringLiteral("ACC-11"));
            break;
        case Kind::NewPart:
            part = newPartRecord(-1);
            part->VendorID = stored.toInt();
            dialog = std::make_unique<TfrmNewPart>(part.get());
            type(control<QWidget>(dialog.get(), "ebDescription"), QStringLiteral("Cable"));
            break;
        default:
            // For the edit kinds, Opened holds no records, so taking only the dialog loses
            // nothing.
            dialog = std::move(open(kind).dialog);
        }
        // Unknown keys show an empty box; only key 2 shows its vendor.
        QCOMPARE(control<VendorBox>(dialog.get(), "leVendor")->currentText(),
            saved == 2 ? QStringLiteral("Beacon IT") : QString());
        control<QPushButton>(dialog.get(), "btnOK")->click();
        QVERIFY((*seam)->notices.isEmpty() && (*seam)->errors.isEmpty());
        // The new dialogs insert a row found by its text; the edit dialogs save row 1.
        const QString which = kind == Kind::NewMachine ? QStringLiteral("Name = 'ACC-11'")
            : kind == Kind::NewPart                    ? QStringLiteral("Description = 'Cable'")
                                                       : QStringLiteral("ID = 1");
        QCOMPARE(scalar(QStringLiteral("SELECT VendorID FROM %1 WHERE %2").arg(table, which)), QVariant(saved));
    }

    // The edit dialogs keep blank dates blank, except a part's purchase date, which opens at today.
    void editDialogsAndBlankDates()
    {
        // Machine 2 has a next service but no purchase date; saving it untouched keeps the
        // purchase date NULL.
        Opened machine = open(Kind::EditMachine, 2);
        QVERIFY(machine.find<DateBox>("deNextService")->date() == QDate(2030, 1, 15));
        QVERIFY(machine.find<DateBox>("deDatePurchased")->isEmpty());
        machine.ok();
        // Machine 1 has no next service; it too stays NULL after saving.
        Opened other = open(Kind::EditMachine, 1);
        QVERIFY(other.find<DateBox>("deNextService")->isEmpty());
        other.ok();
        QVERIFY((*seam)->errors.isEmpty());
        QVERIFY(scalar("SELECT \"Purchase Date\" FROM Computers WHERE ID = 2").isNull());
        QVERIFY(scalar("SELECT \"Next Service\" FROM Computers WHERE ID = 1").isNull());
        QCOMPARE(
            scalar("SELECT \"Next Service\" FROM Computers WHERE ID = 2").toString(), QStringLiteral("2030-01-15"));

        // A part with no purchase date opens at today and is saved with it unless cleared.
        Opened part = open(Kind::EditPart, 1);
        // Component 1 has no purchase date in the row, yet its box opens at today.
        QCOMPARE(part.find<DateBox>("ebPurchaseDate")->date(), QDate::currentDate());
        part.ok();
        QCOMPARE(scalar("SELECT \"Purchase Date\" FROM Components WHERE ID = 1").toString(),
            QDate::currentDate().toString(Qt::ISODate));
        Opened cleared = open(Kind::EditPart, 1);
        // Clearing the box before OK stores NULL.
        clickClear(cleared.find<DateBox>("ebPurchaseDate"));
        cleared.ok();
        QVERIFY(scalar("SELECT \"Purchase Date\" FROM Components WHERE ID = 1").isNull());
        QVERIFY((*seam)->errors.isEmpty());
    }

    // Enter saves from any entry control but the notes memo, where it starts a new line;
    // Escape cancels from anywhere.
    void keysActAsOkAndCancel_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("saved");
        // Return and Enter both act as OK from line edits, lookup edits, date boxes, the vendor
        // box and the status box.
        QTest::newRow("machine name") << Kind::EditMachine << "ebName" << int(Qt::Key_Return) << true;
        QTest::newRow("machine lookup edit") << Kind::EditMachine << "ebDescription" << int(Qt::Key_Return) << true;
        QTest::newRow("machine date") << Kind::EditMachine << "deNextService" << int(Qt::Key_Enter) << true;
        QTest::newRow("machine vendor") << Kind::EditMachine << "leVendor" << int(Qt::Key_Return) << true;
        QTest::newRow("machine status") << Kind::EditMachine << "cboStatus" << int(Qt::Key_Return) << true;
        // In the notes memo, Return inserts a new line and neither saves nor closes the dialog.
        QTest::newRow("machine notes") << Kind::EditMachine << "memNotes" << int(Qt::Key_Return) << false;
        QTest::newRow("machine notes, Escape") << Kind::EditMachine << "memNotes" << int(Qt::Key_Escape) << false;
        QTest::newRow("machine lookup, Escape") << Kind::EditMachine << "ebUser" << int(Qt::Key_Escape) << false;
        // A typed vendor name must not stop Return from saving.
        QTest::newRow("new machine typed vendor") << Kind::NewMachine << "leVendor" << int(Qt::Key_Return) << true;
        QTest::newRow("new machine notes") << Kind::NewMachine << "memNotes" << int(Qt::Key_Return) << false;
        QTest::newRow("part serial number") << Kind::EditPart << "ebSerialNumber" << int(Qt::Key_Return) << true;
        QTest::newRow("part vendor") << Kind::NewPart << "leVendor" << int(Qt::Key_Return) << true;
        QTest::newRow("part notes") << Kind::EditPart << "memNotes" << int(Qt::Key_Return) << false;
        QTest::newRow("part date, Escape") << Kind::NewPart << "ebPurchaseDate" << int(Qt::Key_Escape) << false;
    }

    void keysActAsOkAndCancel()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, field);
        QFETCH(int, key);
        QFETCH(bool, saved);
        Opened d = open(kind);
        const bool machine = kind == Kind::NewMachine || kind == Kind::EditMachine;
        // Fills the required field with "Keyed", so a save can be found by that text.
        type(d.find<QWidget>(machine ? "ebName" : "ebDescription"), QStringLiteral("Keyed"));
        type(d.find<QWidget>("memNotes"), QStringLiteral("note"));
        // The dialog must be shown and active for key presses to reach the focused control.
        d->show();
        d->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d.get()));
        QWidget* entry = d->findChild<QWidget*>(field);
        entry->setFocus();
        // Focus may land on a child of the control, such as a combo box's line edit, so either
        // case is accepted.
        QTRY_VERIFY(entry->hasFocus() || entry->isAncestorOf(QApplication::focusWidget()));
        // The key goes to whatever holds focus, as a real key press would.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        const QString table = machine ? QStringLiteral("Computers") : QStringLiteral("Components");
        const QString column = machine ? QStringLiteral("Name") : QStringLiteral("Description");
        QCOMPARE(inventory->count(table, QStringLiteral("\"%1\" = 'Keyed'").arg(column)), saved ? 1 : 0);
        // The dialog stays visible only when nothing was saved and the key was not Escape, that
        // is, Return in the memo.
        QCOMPARE(d->isVisible(), !saved && key != Qt::Key_Escape);
        QCOMPARE(d->result(), int(saved ? QDialog::Accepted : QDialog::Rejected));
        if (field == QLatin1String("memNotes") && key == Qt::Key_Return)
            QCOMPARE(d.find<QPlainTextEdit>("memNotes")->toPlainText().count(u'\n'), 1);
        if (d.table)
            QCOMPARE(d.table->state(), saved || key == Qt::Key_Escape ? DatasetState::Browse : DatasetState::Edit);
        QVERIFY((*seam)->notices.isEmpty() && (*seam)->errors.isEmpty());
    }

    // A new part is a spare or a component of a machine only by the ComputerID it was given.
    void newPartIsASpareOrAComponent_data()
    {
        QTest::addColumn<int>("computerId");
        QTest::addColumn<bool>("clearDate");
        // ComputerID -1 gives a spare part; 2 and 1 give components of those machines.
        QTest::newRow("spare part") << -1 << false;
        QTest::newRow("component of machine 2") << 2 << false;
        QTest::newRow("component, date cleared") << 1 << true;
    }

    void newPartIsASpareOrAComponent()
    {
        QFETCH(int, computerId);
        QFETCH(bool, clearDate);
        // Lookups are off, so the dialog needs no suggestion queries.
        TestEnvironment::writeSetting(QStringLiteral("Part Lookups"), 0);
        auto part = newPartRecord(computerId);
        part->Description = QStringLiteral("Graphics card");
        part->Make = QStringLiteral("Matrox");
        part->VendorID = 1;
        // A leap day, to check that the date round-trips exactly.
        part->PurchaseDate = daysFromDate(QDate(2024, 2, 29));
        TfrmNewPart dialog(part.get());
        // The new-part dialog is titled "Component Details" whatever the ComputerID.
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Component Details"));
        QCOMPARE(control<LookupEdit>(&dialog, "ebDescription")->text(), QStringLiteral("Graphics card"));
        QCOMPARE(control<VendorBox>(&dialog, "leVendor")->currentText(), QStringLiteral("Harbour Systems"));
        QCOMPARE(control<DateBox>(&dialog, "ebPurchaseDate")->date(), QDate(2024, 2, 29));
        type(control<QWidget>(&dialog, "ebModel"), QStringLiteral("G200"));
        type(control<QWidget>(&dialog, "ebSerialNumber"), QStringLiteral("GC-1"));
        type(control<QWidget>(&dialog, "ebWarrantyDetails"), QStringLiteral("none"));
        type(control<QWidget>(&dialog, "memNotes"), QStringLiteral("spare\nboxed"));
        if (clearDate)
            clickClear(control<DateBox>(&dialog, "ebPurchaseDate"));
        control<QPushButton>(&dialog, "btnOK")->click();
        QVERIFY((*seam)->errors.isEmpty());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Saving does not change the record's ComputerID.
        QCOMPARE(part->ComputerID, computerId);
        // coalesce turns a cleared date into "blank", so that one string covers both rows.
        QCOMPARE(scalar("SELECT ComputerID || '|' || Description || '|' || Make || '|' || Model || '|' || "
                        "\"Serial Number\" || '|' || VendorID || '|' || coalesce(\"Purchase Date\", 'blank') || '|' "
                        "|| \"Warranty Details\" || '|' || Notes FROM Components WHERE Description = 'Graphics card'")
                     .toString(),
            QStringLiteral("%1|Graphics card|Matrox|G200|GC-1|1|%2|none|spare\nboxed")
                .arg(computerId)
                .arg(clearDate ? QStringLiteral("blank") : QStringLiteral("2024-02-29")));
    }

    // A record whose purchase date was never set shows today; "no date" shows an empty box.
    void newDialogsShowTheRecordsDates()
    {
        auto part = newPartRecord(-1);
        // A value of 0.0 counts as never set, and the box shows today.
        part->PurchaseDate = 0.0;
        TfrmNewPart fresh(part.get());
        QCOMPARE(control<DateBox>(&fresh, "ebPurchaseDate")->date(), QDate::currentDate());
        // kNoDate is shown as an empty box, not as today.
        part->PurchaseDate = kNoDate;
        TfrmNewPart none(part.get());
        QVERIFY(control<DateBox>(&none, "ebPurchaseDate")->isEmpty());
        auto computer = newMachineRecord();
        computer->PurchaseDate = kNoDate;
        computer->NextService = daysFromDate(QDate(2027, 3, 4));
        TfrmNewComputer machine(computer.get());
        QVERIFY(control<DateBox>(&machine, "deDatePurchased")->isEmpty());
        QCOMPARE(control<DateBox>(&machine, "deNextService")->date(), QDate(2027, 3, 4));
    }

    // Without the store library the new dialogs stay open with what was typed; without the
    // entry point they close; either way nothing is created.
    void newDialogsAndAMissingStoreLibrary_data()
    {
        QTest::addColumn<Kind>("kind");
        // entryMissing false means the library file is absent; true means a file is present but
        // lacks the entry point.
        QTest::addColumn<bool>("entryMissing");
        QTest::addColumn<QString>("error");
        QTest::newRow("machine, no library")
            << Kind::NewMachine << false << "[LoadLibrary Fail] GetLastError reports: 2";
        QTest::newRow("part, no library") << Kind::NewPart << false << "[LoadLibrary Fail] GetLastError reports: 2";
        QTest::newRow("machine, no entry point")
            << Kind::NewMachine << true << "[GetProcAddress Fail] GetLastError reports: 127";
        QTest::newRow("part, no entry point")
            << Kind::NewPart << true << "[GetProcAddress Fail] GetLastError reports: 127";
    }

    void newDialogsAndAMissingStoreLibrary()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, entryMissing);
        QFETCH(QString, error);
        const bool machine = kind == Kind::NewMachine;
        // The guard puts the library directory back even when a check returns early.
        const QString before = StoreLibrary::directory();
        const auto restore = qScopeGuard([&] { StoreLibrary::setDirectory(before); });
        TempDir libraries;
        if (entryMissing) // a library of that name that lacks the entry point
            QVERIFY(QFile::copy(before + QStringLiteral("/VendorKeeper.so"),
                libraries.filePath(machine ? QStringLiteral("MachineKeeper.so") : QStringLiteral("PartKeeper.so"))));
        // Points the lookup at an empty temporary directory.
        StoreLibrary::setDirectory(libraries.path());
        Opened d = open(kind);
        type(d.find<QWidget>(machine ? "ebName" : "ebDescription"), QStringLiteral("Unsaved"));
        d->show();
        d.ok();
        // Exactly one error, and only its prefix is compared.
        QCOMPARE((*seam)->errors.size(), 1);
        QVERIFY2((*seam)->errors[0].startsWith(error), qPrintable((*seam)->errors[0]));
        // A missing library leaves the dialog open with its text; a missing entry point closes it.
        QCOMPARE(d->isVisible(), !entryMissing);
        QCOMPARE(d->result(), int(QDialog::Rejected));
        QCOMPARE(inventory->count(QStringLiteral("Computers")), 2);
        QCOMPARE(inventory->count(QStringLiteral("Components")), 2);
        if (entryMissing)
            return;
        // With the library back, the same dialog saves what was typed.
        StoreLibrary::setDirectory(before);
        d.ok();
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QCOMPARE(inventory->count(machine ? QStringLiteral("Computers") : QStringLiteral("Components"),
                     machine ? QStringLiteral("Name = 'Unsaved'") : QStringLiteral("Description = 'Unsaved'")),
            1);
    }

    // An edit that meets another user's change overwrites nothing: the user keeps what was
    // typed or sees their version; a row deleted meanwhile is said to be gone.
    void editPostMeetsAnotherUsersChange_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("machine") << Kind::EditMachine;
        QTest::newRow("part") << Kind::EditPart;
    }

    void editPostMeetsAnotherUsersChange()
    {
        QFETCH(Kind, kind);
        const bool machine = kind == Kind::EditMachine;
        const QString table = machine ? QStringLiteral("Computers") : QStringLiteral("Components");
        // Make and model are read together, so the test can show which user's value ended up in
        // each.
        const QString stored = QStringLiteral("SELECT Make || '/' || Model FROM %1 WHERE ID = 1").arg(table);
        const QString before = scalar(stored).toString();
        Opened d = open(kind);
        auto* make = d.find<LookupEdit>("ebMake");
        type(make, QStringLiteral("Mine"));
        // Another user's change, made after the dialog loaded its row.
        inventory->sql(QStringLiteral("UPDATE %1 SET Model = 'Theirs' WHERE ID = 1").arg(table));

        // The answer is set before OK, since the conflict notice is raised during OK.
        seam->answerNextNotice(2); // keep what was typed
        d.ok();
        QVERIFY((*seam)->errors.isEmpty());
        QVERIFY((*seam)->notices.last().contains(
            QStringLiteral("This %1 was changed by another user").arg(machine ? "machine" : "part")));
        QCOMPARE(make->text(), QStringLiteral("Mine"));
        QCOMPARE(d.table->state(), DatasetState::Edit);
        QCOMPARE(d->result(), int(QDialog::Rejected));
        // Nothing of the dialog was written: the row keeps its old make and the other user's
        // model.
        QCOMPARE(scalar(stored).toString(), before.section(u'/', 0, 0) + QStringLiteral("/Theirs"));

        seam->answerNextNotice(1); // show their version
        d.ok();
        // Choosing their version reloads the row: the make goes back to the stored one and the
        // model shows "Theirs".
        QCOMPARE(make->text(), before.section(u'/', 0, 0));
        QCOMPARE(d.find<LookupEdit>("ebModel")->text(), QStringLiteral("Theirs"));
        QCOMPARE(d.table->state(), DatasetState::Edit);
        type(make, QStringLiteral("Mine"));
        // The second save starts from their version, so only the make changes: "Mine/Theirs".
        d.ok(); // now over what they saved
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QCOMPARE(scalar(stored).toString(), QStringLiteral("Mine/Theirs"));
        QVERIFY((*seam)->errors.isEmpty());

        Opened gone = open(kind);
        type(gone.find<QWidget>("ebMake"), QStringLiteral("Late"));
        // The row is deleted after loading, so the save finds it gone.
        inventory->sql(QStringLiteral("DELETE FROM %1 WHERE ID = 1").arg(table));
        gone->show();
        gone.ok();
        QVERIFY((*seam)->notices.last().contains(QStringLiteral("deleted by another user")));
        // The dialog closes and its table returns to Browse; the deleted row is not recreated.
        QVERIFY(!gone->isVisible());
        QCOMPARE(gone.table->state(), DatasetState::Browse);
        QCOMPARE(inventory->count(table, QStringLiteral("ID = 1")), 0);
        QVERIFY((*seam)->errors.isEmpty());
    }

    void editingARecordThatIsGoneShowsAnError()
    {
        // Key 999 is not in the inventory. Each entry function reports an error and returns
        // Rejected without showing a dialog to act on.
        QCOMPARE(ShowEditComputerDialog(nullptr, 999), int(QDialog::Rejected));
        QCOMPARE(ShowEditPartDialog(nullptr, 999), int(QDialog::Rejected));
        QCOMPARE((*seam)->errors,
            (QStringList{QStringLiteral("This machine no longer exists; it may have been deleted by another user."),
                QStringLiteral("This part no longer exists; it may have been deleted by another user.")}));
    }

    // The entry functions show the dialog modally and leave the record with the caller.
    void entryFunctionsReturnTheResult()
    {
        auto computer = newMachineRecord();
        // Queued before the call that opens the dialog; see onNextDialog.
        onNextDialog<TfrmNewComputer>([](TfrmNewComputer* d) {
            type(control<QLineEdit>(d, "ebName"), QStringLiteral("ACC-20"));
            control<QPushButton>(d, "btnOK")->click();
        });
        QCOMPARE(ShowNewComputerDialog(nullptr, computer.get()), int(QDialog::Accepted));
        // The record passed in now holds the typed name, so the caller can use it after the dialog
        // returns.
        QCOMPARE(computer->Name, QStringLiteral("ACC-20"));
        auto part = newPartRecord(1);
        // Cancel on a new part returns Rejected.
        onNextDialog<TfrmNewPart>([](TfrmNewPart* d) { control<QPushButton>(d, "btnCancel")->click(); });
        QCOMPARE(ShowNewPartDialog(nullptr, part.get()), int(QDialog::Rejected));
        onNextDialog<TfrmEditPart>([](TfrmEditPart* d) {
            type(control<QWidget>(d, "ebModel"), QStringLiteral("7200"));
            control<QPushButton>(d, "btnOK")->click();
        });
        QCOMPARE(ShowEditPartDialog(nullptr, 1), int(QDialog::Accepted));
        onNextDialog<TfrmEditComputer>([](TfrmEditComputer* d) {
            // The model typed here is discarded by Cancel, and row 1 keeps "Optiplex".
            type(control<QWidget>(d, "ebModel"), QStringLiteral("never"));
            control<QPushButton>(d, "btnCancel")->click();
        });
        QCOMPARE(ShowEditComputerDialog(nullptr, 1), int(QDialog::Rejected));
        QCOMPARE(inventory->count(QStringLiteral("Computers"), QStringLiteral("Name = 'ACC-20'")), 1);
        QCOMPARE(scalar("SELECT Model FROM Components WHERE ID = 1").toString(), QStringLiteral("7200"));
        QCOMPARE(scalar("SELECT Model FROM Computers WHERE ID = 1").toString(), QStringLiteral("Optiplex"));
        QVERIFY((*seam)->errors.isEmpty());
    }

    // The new-vendor button: a vendor added there is listed at once and the box is emptied;
    // Cancel there keeps the vendor chosen.
    void newVendorButtonListsTheNewVendor_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("new machine") << Kind::NewMachine;
        QTest::newRow("edit machine") << Kind::EditMachine;
        QTest::newRow("new part") << Kind::NewPart;
        QTest::newRow("edit part") << Kind::EditPart;
    }

    void newVendorButtonListsTheNewVendor()
    {
        QFETCH(Kind, kind);
        const bool machine = kind == Kind::NewMachine || kind == Kind::EditMachine;
        Opened d = open(kind);
        type(d.find<QWidget>(machine ? "ebName" : "ebDescription"), QStringLiteral("With Acme"));
        auto* box = d.find<VendorBox>("leVendor");
        auto* button = d.find<QToolButton>("btnNewVendor");
        // The tooltip text is compared exactly.
        QCOMPARE(button->toolTip(), QStringLiteral("Add a new vendor to databases"));
        box->setVendorId(1);
        // Cancel in the vendor dialog leaves vendor 1 chosen.
        onNextDialog<TfrmNewVendor>([](TfrmNewVendor* v) { control<QPushButton>(v, "btnCancel")->click(); });
        button->click();
        QCOMPARE(box->vendorId(), 1);
        onNextDialog<TfrmNewVendor>([](TfrmNewVendor* v) {
            type(control<QLineEdit>(v, "ebOrganisation"), QStringLiteral("Acme Supplies"));
            control<QPushButton>(v, "btnOK")->click();
        });
        button->click();
        QVERIFY((*seam)->errors.isEmpty());
        // Two vendors from init plus the new one, which is listed at index 0.
        QCOMPARE(box->count(), 3);
        QCOMPARE(box->itemText(0), QStringLiteral("Acme Supplies"));
        // After a vendor is added, the box is emptied rather than set to the new vendor.
        QCOMPARE(box->vendorId(), -1);
        QVERIFY(box->currentText().isEmpty());
        // Picking the new vendor and saving stores its key, which the comparison reads from
        // Vendors.
        box->setCurrentIndex(0);
        d.ok();
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QCOMPARE(scalar(QStringLiteral("SELECT VendorID FROM %1 WHERE %2 = 'With Acme'")
                            .arg(machine ? QStringLiteral("Computers") : QStringLiteral("Components"),
                                machine ? QStringLiteral("Name") : QStringLiteral("Description"))),
            scalar("SELECT ID FROM Vendors WHERE Organisation = 'Acme Supplies'"));
    }

    // Texts are limited to what their fields hold.
    void entriesAreLimitedToTheirFields_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("limit");
        // Names, users, serial numbers and warranty texts hold 50 characters; the status holds 16.
        QTest::newRow("machine name") << Kind::NewMachine << "ebName" << 50;
        QTest::newRow("machine user") << Kind::EditMachine << "ebUser" << 50;
        QTest::newRow("machine status") << Kind::EditMachine << "cboStatus" << 16;
        QTest::newRow("part serial number") << Kind::NewPart << "ebSerialNumber" << 50;
        QTest::newRow("part warranty") << Kind::EditPart << "ebWarrantyDetails" << 50;
    }

    void entriesAreLimitedToTheirFields()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, field);
        QFETCH(int, limit);
        Opened d = open(kind);
        QWidget* entry = d->findChild<QWidget*>(field);
        auto* combo = qobject_cast<QComboBox*>(entry);
        // For a combo box, the keystrokes go to its line edit.
        QLineEdit* edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(entry);
        edit->clear();
        // Types five characters past the limit one key at a time, as a user would.
        QTest::keyClicks(edit, QString(limit + 5, u'w'));
        QCOMPARE(edit->text().size(), limit);
    }

    void helpAndPlacements()
    {
        // Each dialog paired with the settings group it saves its placement under.
        const std::pair<Kind, const char*> dialogs[] = {{Kind::NewMachine, "QN_Dlg_NewComputer"},
            {Kind::EditMachine, "QN_Dlg_EditComputer"}, {Kind::NewPart, "QN_dlg_NewPart"},
            {Kind::EditPart, "QN_dlg_EditPart"}};
        QStringList titles;
        for (const auto& [kind, group] : dialogs) {
            Opened d = open(kind);
            titles << d->windowTitle();
            // The help button records a help context instead of opening help; see the list
            // compared below.
            d.find<QPushButton>("btnHelp")->click();
            d->show();
            QVERIFY(QTest::qWaitForWindowExposed(d.get()));
            // Resizing and then rejecting the shown dialog makes it write its placement to the
            // settings file.
            d->resize(430, 520);
            d->reject();
            // Reads the same INI file in user scope that the dialogs write to.
            QSettings settings(QSettings::IniFormat, QSettings::UserScope, QLatin1String(kSettingsOrganisation),
                QLatin1String(kSettingsApplication));
            QVERIFY2(settings.childGroups().contains(QLatin1String(group)), group);
        }
        // One context per dialog, in the order of the list above.
        QCOMPARE((*seam)->helpContexts, (QList<int>{10, 200, 40, 220}));
        QCOMPARE(titles,
            (QStringList{QStringLiteral("New Machine"), QStringLiteral("Machine Details"),
                QStringLiteral("Component Details"), QStringLiteral("Edit Component Details")}));
    }
};

int main(int argc, char** argv)
{
    // Runs before the QApplication is built.
    TestEnvironment::install();
    QApplication app(argc, argv);
    TstMachineDialogs tests;
    // qExec runs each private slot once for each row of its _data slot, with init before and
    // cleanup after each run.
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_machine_dialogs.moc"
