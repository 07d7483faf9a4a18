/*
 * Drives the software-inventory dialogs through Qt Test as a user would: the product and media
 * editors, the installation editor, the product selection list and their help buttons. Each test
 * checks both what the dialog shows and what reaches the database. Every slot starts from init,
 * which builds a fresh TestInventory seeded with vendors, products, media and installations, and a
 * seams::ScopedRecorder that captures notices, errors and help requests and can answer the next
 * notice. Modeless checks build a dialog through open and press its controls directly. Modal entry
 * points such as ShowNewProductDialog are driven by onNextDialog, which must be queued before the
 * blocking call. Database effects are compared as text built in SQL, so storedRowOf taken before
 * and after an action shows whether anything was written.
 */
#include "Controls.h"
#include "TestInventory.h"
#include "app/Help.h"
#include "app/Notice.h"
#include "app/Seams.h"
#include "data/Query.h"
#include "data/Schema.h"
#include "data/Table.h"
#include "records/StoreLibrary.h"
#include "ui/servicing/QN_Dlg_NewVendor.h"
#include "ui/software/QN_Dlg_EditInstallation.h"
#include "ui/software/QN_Dlg_EditMedia.h"
#include "ui/software/QN_Dlg_EditProduct.h"
#include "ui/software/QN_Dlg_NewMedia.h"
#include "ui/software/QN_Dlg_NewProduct.h"
#include "ui/software/QN_dlg_SelectID.h"
#include "widgets/LookupEdit.h"
#include "widgets/VendorBox.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Runs `action` on the dialog of type D that the next modal call opens.
template <typename D> void onNextDialog(std::function<void(D*)> action)
{
    // The zero-delay timer fires only once an event loop runs, which is inside the modal call that
    // follows, so the caller queues this first and then makes the blocking call; queued after that
    // call, it would never see the dialog.
    QTimer::singleShot(0, [action] {
        D* dialog = nullptr;
        // Polls until the active modal widget is a D, since the dialog may not be up on the first
        // pass; on timeout the macro fails the test and returns from the lambda without running
        // action.
        QTRY_VERIFY((dialog = qobject_cast<D*>(QApplication::activeModalWidget())) != nullptr);
        action(dialog);
    });
}

// Presses OK through the child named btnOK rather than a key, so the dialog's own OK handling runs
// as a mouse click would trigger it.
void clickOK(QDialog* dialog)
{
    control<QPushButton>(dialog, "btnOK")->click();
}

// The text of each entry of a list, top to bottom.
QStringList entries(const QListView* list)
{
    // Reads column 0's display data row by row from the view's model, so the order is the model's
    // and not any selection order; an empty model gives an empty list.
    QStringList texts;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        texts << list->model()->index(row, 0).data().toString();
    return texts;
}

// Collects the ID of each item in index order, 0 to Count() - 1, so a selection result can be
// compared as a plain list of keys.
QList<int> keysOf(const TInventoryItems& items)
{
    QList<int> keys;
    for (int i = 0; i < items.Count(); ++i)
        keys << items.Items(i)->ID;
    return keys;
}

} // namespace

// QTest runs init before and cleanup after each slot, so every slot sees the same seeded tables
// and an empty recorder, and rows added by one slot never reach the next.
class TstSoftwareDialogs : public QObject {
    Q_OBJECT

    std::unique_ptr<TestInventory> inventory;
    // Captures the notices, errors and help contexts raised during a slot; tests read them as
    // (*seam)->notices and queue replies with answerNextNotice. It is made after the inventory and
    // dropped before it.
    std::unique_ptr<seams::ScopedRecorder> seam;

    // Runs a statement against the test inventory, taking the literal as UTF-8.
    void sql(const char* statement) { inventory->sql(QString::fromUtf8(statement)); }
    // Returns the first value of a query's result, used for counts and single fields.
    QVariant scalar(const char* statement) { return inventory->scalar(QString::fromUtf8(statement)); }
    // The same as scalar but as text; paired with concatenating SQL, a whole row compares as one
    // string.
    QString text(const char* statement) { return scalar(statement).toString(); }

    // One of the five dialogs that edit a record, made and loaded as its entry function does.
    std::unique_ptr<QDialog> open(const QString& kind)
    {
        // Each kind loads a fixed seeded record: product 2 for the product editor, medium 1 for
        // the media editor and installation 1 for the installation editor, while a new medium is
        // attached to product 2 through productKey.
        if (kind == QLatin1String("new product"))
            return std::make_unique<TfrmNewProduct>();
        if (kind == QLatin1String("edit product")) {
            auto d = std::make_unique<TfrmEditProduct>();
            d->loadProduct(2);
            return d;
        }
        if (kind == QLatin1String("new medium")) {
            auto d = std::make_unique<TfrmNewMedia>();
            d->productKey = 2;
            return d;
        }
        if (kind == QLatin1String("edit medium")) {
            auto d = std::make_unique<TfrmEditMedia>();
            d->loadMedium(1);
            return d;
        }
        // Any kind not matched above, including "installation", gets the installation editor, so a
        // misspelt kind opens this dialog without complaint.
        auto d = std::make_unique<TfrmEditInstallation>();
        d->loadInstallation(1);
        return d;
    }

    // The stored row each kind of dialog writes, as one text.
    QString storedRowOf(const QString& kind)
    {
        // Matching by suffix lets "new product", "edit product" and the bare "product" share one
        // text. Fields are joined with '|' and rows with ';', and nullable columns are coalesced
        // so a NULL becomes an empty field instead of emptying the row; any write to the table
        // changes the text.
        if (kind.endsWith(QLatin1String("product")))
            return text(
                "SELECT group_concat(ProductID || '|' || coalesce(ProductName, '') || '|' || coalesce(Publisher, "
                "'') || '|' || coalesce(Version, '') || '|' || coalesce(Platform, '') || '|' || coalesce(Notes, "
                "''), ';') FROM SoftwareProducts");
        // Media rows also carry VendorID, written 'null' when absent, so a vendor change shows;
        // medium 1 as seeded reads 1|CD|SN-1|5|1|boxed.
        if (kind.endsWith(QLatin1String("medium")))
            return text("SELECT group_concat(MediaID || '|' || Media || '|' || coalesce(SerialNo, '') || '|' || "
                        "Licenses || '|' || coalesce(VendorID, 'null') || '|' || coalesce(Notes, ''), ';') FROM "
                        "SoftwareMedia");
        // Installations show only ID and Notes, so a change to another column such as ComputerID
        // leaves this text as it was.
        return text("SELECT group_concat(ID || '|' || coalesce(Notes, ''), ';') FROM InstalledSoftware");
    }

private Q_SLOTS:
    void init()
    {
        // A fresh TestInventory for each slot gives every test the same starting tables.
        inventory = std::make_unique<TestInventory>();
        sql("INSERT INTO Vendors (ID, Organisation) VALUES (1, 'Harbour Systems'), (2, 'Beacon IT')");
        // Publishers are seeded in two spellings that differ only in case, the capitalised one
        // twice, alongside a NULL publisher, a NULL version, an empty version and two products
        // sharing publisher and name. The lookup, required-field and selection-order tests depend
        // on these rows.
        sql("INSERT INTO SoftwareProducts (ProductID, Publisher, ProductName, Version, Platform, Notes) VALUES "
            "(1, 'Zeta', 'Zap', '1', 'Linux', 'first'), (2, 'acme', 'Office', '2.0', 'Windows', 'site licence'), "
            "(3, NULL, 'Notepad', '1.0', NULL, NULL), (4, 'Acme', 'Draw', NULL, 'Windows', NULL), "
            "(5, 'beta', 'Tool', '', NULL, NULL), (6, 'Acme', 'Draw', '2', 'Windows', NULL)");
        // Medium 2 has VendorID -1, the value for no vendor; medium 3 names vendor 7, which is not
        // seeded, and holds 5000000 licences, above the editor's usual maximum of 1000000.
        sql("INSERT INTO SoftwareMedia (MediaID, ProductID, VendorID, Media, SerialNo, Licenses, Notes) VALUES "
            "(1, 2, 1, 'CD', 'SN-1', 5, 'boxed'), (2, 2, -1, 'Download', NULL, 1, NULL), "
            "(3, 2, 7, 'DVD', NULL, 5000000, NULL)");
        sql("INSERT INTO Computers (ID, Name) VALUES (1, 'ACC-1')");
        // Installation 2 points at product 99, which is not seeded, so its editor has no product
        // to show.
        sql("INSERT INTO InstalledSoftware (ID, ComputerID, ProductID, Notes) VALUES (1, 1, 2, 'seat 4'), "
            "(2, 1, 99, NULL)");
        // Started after seeding, so its lists hold only what the slot itself raises.
        seam = std::make_unique<seams::ScopedRecorder>();
    }

    void cleanup()
    {
        // Dropped in reverse order of creation, the recorder before the database.
        seam.reset();
        inventory.reset();
    }

    // ---- both product dialogs ----------------------------------------------------------

    void productNameIsRequired_data()
    {
        // Both product dialogs refuse an empty name, but with different wording; each is tried
        // through the OK button and through Enter in the name field.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("byEnter");
        QTest::addColumn<QString>("notice");
        const QString created = QStringLiteral("You must enter a value for Product");
        const QString edited = QStringLiteral("You must enter a product name for the software product.");
        QTest::newRow("new, OK") << "new product" << false << created;
        QTest::newRow("new, Enter in Product") << "new product" << true << created;
        QTest::newRow("edit, OK") << "edit product" << false << edited;
        QTest::newRow("edit, Enter in Product") << "edit product" << true << edited;
    }

    void productNameIsRequired()
    {
        QFETCH(QString, kind);
        QFETCH(bool, byEnter);
        QFETCH(QString, notice);
        // Taken before the dialog opens, so the last check proves the refused OK wrote nothing.
        const QString before = storedRowOf(kind);
        std::unique_ptr<QDialog> dialog = open(kind);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        // The other fields are filled so the test can see that the refusal keeps what was typed,
        // and not only the dialog.
        control<QLineEdit>(dialog, "ebProduct")->clear();
        control<LookupEdit>(dialog, "ebPublisher")->setText(QStringLiteral("Kestrel"));
        control<QPlainTextEdit>(dialog, "memNotes")->setPlainText(QStringLiteral("keep me"));
        // Enter in the name field must reach the same check as OK.
        if (byEnter)
            QTest::keyClick(control<QLineEdit>(dialog, "ebProduct"), Qt::Key_Return);
        else
            clickOK(dialog.get());
        // Exactly one notice, with the wording of this dialog kind.
        QCOMPARE((*seam)->notices, QStringList{notice});
        QVERIFY(dialog->isVisible());
        QCOMPARE(control<LookupEdit>(dialog, "ebPublisher")->text(), QStringLiteral("Kestrel"));
        QCOMPARE(control<QPlainTextEdit>(dialog, "memNotes")->toPlainText(), QStringLiteral("keep me"));
        // The editor stays in Edit state after the refusal, so a later OK can still save the row.
        if (auto* edit = qobject_cast<TfrmEditProduct*>(dialog.get()))
            QCOMPARE(edit->tblProducts->state(), DatasetState::Edit);
        QCOMPARE(storedRowOf(kind), before);
    }

    // Blanks pass the dialog's own check; the store refuses them, and what was typed stays.
    void productNameOfBlanksIsRefusedByTheStore()
    {
        // A name of three spaces is not empty, so no notice is raised; the refusal comes back as
        // an error that mentions Product.
        TfrmNewProduct dialog;
        dialog.show();
        control<QLineEdit>(&dialog, "ebProduct")->setText(QStringLiteral("   "));
        control<QLineEdit>(&dialog, "ebVersion")->setText(QStringLiteral("4"));
        clickOK(&dialog);
        QCOMPARE((*seam)->notices, QStringList());
        QCOMPARE((*seam)->errors.size(), 1);
        QVERIFY2((*seam)->errors[0].contains(QStringLiteral("Product")), qPrintable((*seam)->errors[0]));
        QVERIFY(dialog.isVisible());
        QCOMPARE(control<QLineEdit>(&dialog, "ebVersion")->text(), QStringLiteral("4"));
        // Still the six seeded products, so nothing was created.
        QCOMPARE(scalar("SELECT count(*) FROM SoftwareProducts").toInt(), 6);
    }

    void enterActsAsOkExceptInTheNotes()
    {
        // Queued before ShowNewProductDialog, which blocks until this lambda's Enter closes the
        // dialog.
        onNextDialog<TfrmNewProduct>([](TfrmNewProduct* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Product Details"));
            control<QLineEdit>(d, "ebProduct")->setText(QStringLiteral("Atlas"));
            QPlainTextEdit* notes = control<QPlainTextEdit>(d, "memNotes");
            notes->setFocus();
            QTest::keyClicks(notes, QStringLiteral("a"));
            // Return inside the notes adds a line break, so the stored notes become a, a newline,
            // then b.
            QTest::keyClick(notes, Qt::Key_Return);
            QTest::keyClicks(notes, QStringLiteral("b"));
            QVERIFY(d->isVisible()); // Enter in the notes starts a new line
            LookupEdit* publisher = control<LookupEdit>(d, "ebPublisher");
            publisher->setFocus();
            QTest::keyClicks(publisher, QStringLiteral("Orbis"));
            QTest::keyClick(publisher, Qt::Key_Return); // in a lookup edit Enter means OK
        });
        QCOMPARE(ShowNewProductDialog(nullptr), int(QDialog::Accepted));
        // The new row is found by its name; its publisher is what was typed before Enter, and the
        // notes keep the line break.
        QCOMPARE(text("SELECT Publisher || '|' || Notes FROM SoftwareProducts WHERE ProductName = 'Atlas'"),
            QStringLiteral("Orbis|a\nb"));

        onNextDialog<TfrmEditProduct>([](TfrmEditProduct* d) {
            control<QLineEdit>(d, "ebVersion")->setText(QStringLiteral("9"));
            // Escape from inside the notes still rejects, so the version typed above is discarded.
            QTest::keyClick(control<QPlainTextEdit>(d, "memNotes"), Qt::Key_Escape);
        });
        QCOMPARE(ShowEditProductDialog(nullptr, 2), int(QDialog::Rejected));
        // Product 2's version is still the seeded 2.0.
        QCOMPARE(text("SELECT Version FROM SoftwareProducts WHERE ProductID = 2"), QStringLiteral("2.0"));
    }

    void productLookupSwitch_data()
    {
        // Each product dialog kind, with the Product Lookups setting on and off.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("lookups");
        QTest::newRow("new, lookups on") << "new product" << true;
        QTest::newRow("new, lookups off") << "new product" << false;
        QTest::newRow("edit, lookups on") << "edit product" << true;
        QTest::newRow("edit, lookups off") << "edit product" << false;
    }

    // Off: no suggestion is ever read, and every field is still saved.
    void productLookupSwitch()
    {
        QFETCH(QString, kind);
        QFETCH(bool, lookups);
        // Written before open builds the dialog; true stores 1 and false stores 0.
        TestEnvironment::writeSetting(QStringLiteral("Product Lookups"), lookups ? 1 : 0);
        std::unique_ptr<QDialog> dialog = open(kind);
        auto* publishers = control<Query>(dialog, "qryPublisher");
        auto* platforms = control<Query>(dialog, "qryPlatforms");
        // Every reset of the two suggestion queries is counted; with lookups off both counts must
        // stay at zero, showing the queries are never read.
        QSignalSpy publishersRead(publishers, &Dataset::rowsReset);
        QSignalSpy platformsRead(platforms, &Dataset::rowsReset);
        LookupEdit* publisher = control<LookupEdit>(dialog, "ebPublisher");
        LookupEdit* platform = control<LookupEdit>(dialog, "ebPlatforms");
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        // Opening and closing the popup and typing into the platform box are the user actions that
        // would read suggestions.
        publisher->showPopup();
        publisher->hidePopup();
        platform->setFocus();
        QTest::keyClicks(platform, QStringLiteral("W"));
        QStringList suggested;
        for (int i = 0; i < publisher->count(); ++i)
            suggested << publisher->itemText(i);
        // QStringList::sort compares case-sensitively, so the capitalised entries come before the
        // lower-case ones in the expected list.
        suggested.sort();
        if (lookups) {
            // Four distinct publishers: the seeded NULL is left out, the repeated capitalised
            // spelling appears once, and the two spellings that differ only in case both stay.
            QCOMPARE(suggested,
                (QStringList{
                    QStringLiteral("Acme"), QStringLiteral("Zeta"), QStringLiteral("acme"), QStringLiteral("beta")}));
            // Both distinct stored platforms are offered; typing W does not drop the one that
            // starts with another letter.
            QCOMPARE(platform->count(), 2);
            QVERIFY(publishersRead.count() > 0);
        } else {
            QVERIFY(suggested.isEmpty());
            QCOMPARE(platform->count(), 0);
            QCOMPARE(publishersRead.count() + platformsRead.count(), 0);
            // With lookups off, neither box has a suggestion query attached at all.
            QVERIFY(!publisher->suggestions() && !platform->suggestions());
        }

        // Every field is then saved the same way whether lookups were on or off.
        control<QLineEdit>(dialog, "ebProduct")->setText(QStringLiteral("Quill"));
        publisher->setText(QStringLiteral("Inkworks"));
        control<QLineEdit>(dialog, "ebVersion")->setText(QStringLiteral("3.1"));
        platform->setText(QStringLiteral("Haiku"));
        control<QPlainTextEdit>(dialog, "memNotes")->setPlainText(QStringLiteral("two\nlines"));
        clickOK(dialog.get());
        QVERIFY((*seam)->errors.isEmpty());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(text("SELECT Publisher || '|' || Version || '|' || Platform || '|' || Notes FROM SoftwareProducts "
                      "WHERE ProductName = 'Quill'"),
            QStringLiteral("Inkworks|3.1|Haiku|two\nlines"));
        // A new product adds a seventh row, while the editor overwrites product 2 and keeps six;
        // the kinds starting with 'n' are the new ones.
        QCOMPARE(scalar("SELECT count(*) FROM SoftwareProducts").toInt(), kind.startsWith(u'n') ? 7 : 6);
    }

    void productWithOnlyANameIsAccepted_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("new") << "new product";
        QTest::newRow("edit") << "edit product";
    }

    void productWithOnlyANameIsAccepted()
    {
        QFETCH(QString, kind);
        std::unique_ptr<QDialog> dialog = open(kind);
        // Only the name is given, and every other field is emptied.
        control<QLineEdit>(dialog, "ebProduct")->setText(QStringLiteral("Bare"));
        control<LookupEdit>(dialog, "ebPublisher")->setText(QString());
        control<QLineEdit>(dialog, "ebVersion")->clear();
        control<LookupEdit>(dialog, "ebPlatforms")->setText(QString());
        control<QPlainTextEdit>(dialog, "memNotes")->clear();
        clickOK(dialog.get());
        QCOMPARE((*seam)->notices, QStringList());
        QCOMPARE((*seam)->errors, QStringList());
        // The stored row is then checked with IS NULL, so the emptied fields are written as NULL,
        // not as empty strings.
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        // Empty texts are stored blank.
        QCOMPARE(scalar("SELECT count(*) FROM SoftwareProducts WHERE ProductName = 'Bare' AND Publisher IS NULL AND "
                        "Version IS NULL AND Platform IS NULL AND Notes IS NULL")
                     .toInt(),
            1);
    }

    void editsHoldNoMoreThanTheirFields_data()
    {
        // The length limit of each named control: name, publisher, version and platform in the
        // product dialogs; media kind and serial number in the media dialogs.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("limit");
        for (const char* kind : {"new product", "edit product"}) {
            QTest::addRow("%s: Product", kind) << kind << "ebProduct" << 64;
            QTest::addRow("%s: Publisher", kind) << kind << "ebPublisher" << 32;
            QTest::addRow("%s: Version", kind) << kind << "ebVersion" << 16;
            QTest::addRow("%s: Platforms", kind) << kind << "ebPlatforms" << 32;
        }
        for (const char* kind : {"new medium", "edit medium"}) {
            QTest::addRow("%s: Media", kind) << kind << "ebMedia" << 32;
            QTest::addRow("%s: Serial Number", kind) << kind << "ebSerialNumber" << 64;
        }
    }

    void editsHoldNoMoreThanTheirFields()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(int, limit);
        std::unique_ptr<QDialog> dialog = open(kind);
        auto* box = control<QWidget>(dialog, name.toLatin1().constData());
        // A name may belong to a line edit itself or to a compound widget whose inner line edit
        // takes the typing.
        auto* edit = qobject_cast<QLineEdit*>(box) ? qobject_cast<QLineEdit*>(box) : box->findChild<QLineEdit*>();
        edit->clear();
        // Eighty characters is more than any limit here, so the length left is the cap; for the
        // product name, 80 typed becomes 64.
        QTest::keyClicks(edit, QString(80, u'x'));
        QCOMPARE(edit->text().size(), limit);
    }

    void editProductShowsTheRowAndCancelLeavesIt_data()
    {
        // 0, 1 and 2 select the Cancel button, Escape in the version field and the window's close
        // box.
        QTest::addColumn<int>("how");
        QTest::newRow("Cancel") << 0;
        QTest::newRow("Escape") << 1;
        QTest::newRow("close box") << 2;
    }

    void editProductShowsTheRowAndCancelLeavesIt()
    {
        QFETCH(int, how);
        // The image of all products before the edit, compared after the cancel.
        const QString before = storedRowOf(QStringLiteral("product"));
        TfrmEditProduct dialog;
        dialog.loadProduct(2);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Edit Product Details"));
        QCOMPARE(control<QLineEdit>(&dialog, "ebProduct")->text(), QStringLiteral("Office"));
        QCOMPARE(control<LookupEdit>(&dialog, "ebPublisher")->text(), QStringLiteral("acme"));
        QCOMPARE(control<QLineEdit>(&dialog, "ebVersion")->text(), QStringLiteral("2.0"));
        QCOMPARE(control<LookupEdit>(&dialog, "ebPlatforms")->text(), QStringLiteral("Windows"));
        QCOMPARE(control<QPlainTextEdit>(&dialog, "memNotes")->toPlainText(), QStringLiteral("site licence"));
        // Loading puts the table straight into Edit state.
        QCOMPARE(dialog.tblProducts->state(), DatasetState::Edit);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Changes are typed into three fields, so a cancel that saved any of them would show.
        QTest::keyClicks(control<QLineEdit>(&dialog, "ebProduct"), QStringLiteral(" Pro"));
        control<LookupEdit>(&dialog, "ebPublisher")->setText(QStringLiteral("Other"));
        QTest::keyClicks(control<QPlainTextEdit>(&dialog, "memNotes"), QStringLiteral(" lost"));
        if (how == 0)
            control<QPushButton>(&dialog, "btnCancel")->click();
        else if (how == 1)
            QTest::keyClick(control<QLineEdit>(&dialog, "ebVersion"), Qt::Key_Escape);
        else
            dialog.close();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // Every way out cancels the edit and leaves the table in Browse state.
        QCOMPARE(dialog.tblProducts->state(), DatasetState::Browse);
        QCOMPARE(storedRowOf(QStringLiteral("product")), before);
    }

    // ---- the edit dialogs: another user's change, a record that is gone, long notes ------

    void editMeetsAnotherUsersChange_data()
    {
        // Each row changes the loaded record behind the dialog's back and gives the text the saved
        // row must contain at the end: their change kept and the notes set to mine.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("theirChange");
        QTest::addColumn<QString>("afterOurs");
        QTest::newRow("product") << "edit product"
                                 << "UPDATE SoftwareProducts SET Version = '7' WHERE ProductID = 2"
                                 << "2|Office|acme|7|Windows|mine";
        QTest::newRow("medium") << "edit medium"
                                << "UPDATE SoftwareMedia SET SerialNo = 'SN-9' WHERE MediaID = 1"
                                << "1|CD|SN-9|5|1|mine";
        // This change is to ComputerID, a column storedRowOf does not show, so the conflict must
        // be detected without the compared text changing.
        QTest::newRow("installation") << "installation"
                                      << "UPDATE InstalledSoftware SET ComputerID = 5 WHERE ID = 1"
                                      << "1|mine";
    }

    // Nothing of theirs is overwritten: the user keeps what was typed, or sees their version
    // and saves over it.
    void editMeetsAnotherUsersChange()
    {
        QFETCH(QString, kind);
        QFETCH(QString, theirChange);
        QFETCH(QString, afterOurs);
        std::unique_ptr<QDialog> dialog = open(kind);
        auto* notes = control<QPlainTextEdit>(dialog, "memNotes");
        notes->setPlainText(QStringLiteral("mine"));
        // Another user's write, made after the dialog loaded its row and before OK.
        inventory->sql(theirChange);
        // Their row as now stored; neither of the next two OKs may change it.
        const QString theirs = storedRowOf(kind);

        // Answering 2 to the conflict notice keeps what was typed and saves nothing.
        seam->answerNextNotice(2); // keep what was typed
        clickOK(dialog.get());
        QVERIFY2((*seam)->errors.isEmpty(), qPrintable((*seam)->errors.join(u'\n')));
        // The last notice is the conflict warning; earlier notices are not checked.
        QVERIFY((*seam)->notices.last().contains(QStringLiteral("changed by another user")));
        QCOMPARE(notes->toPlainText(), QStringLiteral("mine"));
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(storedRowOf(kind), theirs);

        // Answering 1 reloads their version into the dialog, which replaces the typed notes.
        seam->answerNextNotice(1); // show theirs
        clickOK(dialog.get());
        QVERIFY(notes->toPlainText() != QStringLiteral("mine"));
        QCOMPARE(storedRowOf(kind), theirs);
        notes->setPlainText(QStringLiteral("mine"));
        // This OK, after retyping, saves over their now-loaded row without another conflict; for
        // the product, their version 7 survives alongside notes reading mine.
        clickOK(dialog.get()); // now over what they saved
        QVERIFY((*seam)->errors.isEmpty());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QVERIFY2(storedRowOf(kind).contains(afterOurs), qPrintable(storedRowOf(kind)));
    }

    void editOfARecordDeletedMeanwhileSaysSo()
    {
        // The row is deleted after loading, so OK finds nothing to update.
        TfrmEditMedia dialog;
        dialog.loadMedium(1);
        control<QLineEdit>(&dialog, "ebSerialNumber")->setText(QStringLiteral("SN-2"));
        sql("DELETE FROM SoftwareMedia WHERE MediaID = 1");
        clickOK(&dialog);
        QVERIFY((*seam)->errors.isEmpty());
        // A notice rather than an error explains the loss, and the table returns to Browse.
        QCOMPARE((*seam)->notices,
            QStringList{QStringLiteral("This software medium was deleted by another user while "
                                       "you were editing it, so your changes could not be saved.")});
        QCOMPARE(dialog.tblMedia->state(), DatasetState::Browse);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // The deleted row is not written back.
        QCOMPARE(scalar("SELECT count(*) FROM SoftwareMedia WHERE MediaID = 1").toInt(), 0);
    }

    void editingARecordThatIsGoneShowsAnError_data()
    {
        // dialog indexes the three entry points below: 0 product, 1 medium, 2 installation.
        QTest::addColumn<int>("dialog");
        QTest::addColumn<QString>("error");
        QTest::newRow("product") << 0
                                 << "This software product no longer exists; it may have been deleted by another user.";
        QTest::newRow("medium") << 1
                                << "This software medium no longer exists; it may have been deleted by another user.";
        QTest::newRow("installation")
            << 2 << "This software installation no longer exists; it may have been deleted by another user.";
    }

    void editingARecordThatIsGoneShowsAnError()
    {
        QFETCH(int, dialog);
        QFETCH(QString, error);
        // Key 999 is not seeded, so each entry point returns Rejected and reports exactly one
        // error.
        const std::function<int()> show[] = {[] { return ShowEditProductDialog(nullptr, 999); },
            [] { return ShowEditMediaDialog(nullptr, 999); }, [] { return ShowEditInstallationDialog(nullptr, 999); }};
        QCOMPARE(show[dialog](), int(QDialog::Rejected));
        QCOMPARE((*seam)->errors, QStringList{error});
    }

    void notesLongerThanAMemoTakesAreRefused_data()
    {
        QTest::addColumn<QString>("kind");
        // All five dialog kinds that have notes.
        for (const char* kind : {"new product", "edit product", "new medium", "edit medium", "installation"})
            QTest::newRow(kind) << kind;
    }

    void notesLongerThanAMemoTakesAreRefused()
    {
        QFETCH(QString, kind);
        const QString before = storedRowOf(kind);
        std::unique_ptr<QDialog> dialog = open(kind);
        // The new dialogs first get their required field, so only the notes can be refused.
        if (kind == QLatin1String("new product"))
            control<QLineEdit>(dialog, "ebProduct")->setText(QStringLiteral("Long"));
        else if (kind == QLatin1String("new medium"))
            control<LookupEdit>(dialog, "ebMedia")->setText(QStringLiteral("Long"));
        auto* notes = control<QPlainTextEdit>(dialog, "memNotes");
        // One character over the limit.
        notes->setPlainText(QString(schema::kMemoCharacters + 1, u'n'));
        clickOK(dialog.get());
        // The notice names both the limit and the length, here kMemoCharacters and one more.
        QCOMPARE((*seam)->notices,
            QStringList{QStringLiteral("Notes is too long: it holds at most %1 characters, and this text has %2.")
                            .arg(schema::kMemoCharacters)
                            .arg(schema::kMemoCharacters + 1)});
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        // Nothing is written by the refused OK.
        QCOMPARE(storedRowOf(kind), before);
        // The longest note allowed is saved whole.
        notes->setPlainText(QString(schema::kMemoCharacters, u'n'));
        // The same dialog then accepts a note of exactly kMemoCharacters, so the refusal leaves it
        // usable.
        clickOK(dialog.get());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        // Every seeded note is shorter than the limit, so a maximum equal to kMemoCharacters can
        // only come from the new note.
        QCOMPARE(scalar("SELECT max(length(Notes)) FROM (SELECT Notes FROM SoftwareProducts UNION ALL SELECT Notes "
                        "FROM SoftwareMedia UNION ALL SELECT Notes FROM InstalledSoftware)")
                     .toInt(),
            schema::kMemoCharacters);
    }

    // ---- media ---------------------------------------------------------------------------

    void newMediumSavesEveryField()
    {
        // The new medium belongs to product 4, the key passed to ShowNewMediaDialog below.
        onNextDialog<TfrmNewMedia>([](TfrmNewMedia* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Media Details"));
            control<LookupEdit>(d, "ebMedia")->setText(QStringLiteral("USB stick"));
            control<QLineEdit>(d, "ebSerialNumber")->setText(QStringLiteral("K-77"));
            control<QSpinBox>(d, "ebLicenses")->setValue(25);
            // The vendor is chosen by key, so the stored VendorID must be 2.
            control<VendorBox>(d, "cboVendor")->setVendorId(2);
            control<QPlainTextEdit>(d, "memNotes")->setPlainText(QStringLiteral("in the safe"));
            clickOK(d);
        });
        QCOMPARE(ShowNewMediaDialog(nullptr, 4), int(QDialog::Accepted));
        // Each typed field comes back in order: product, serial number, licences, vendor and
        // notes.
        QCOMPARE(text("SELECT ProductID || '|' || SerialNo || '|' || Licenses || '|' || VendorID || '|' || Notes "
                      "FROM SoftwareMedia WHERE Media = 'USB stick'"),
            QStringLiteral("4|K-77|25|2|in the safe"));
    }

    void mediaKindIsRequired_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("notice");
        // The new and edit media dialogs use different wording for a missing media kind.
        QTest::newRow("new") << "new medium"
                             << "You must enter a value for Media";
        QTest::newRow("edit") << "edit medium"
                              << "You must enter a media type for this media.";
    }

    void mediaKindIsRequired()
    {
        QFETCH(QString, kind);
        QFETCH(QString, notice);
        const QString before = storedRowOf(kind);
        std::unique_ptr<QDialog> dialog = open(kind);
        // The kind is emptied and the serial number typed, to show that the refusal keeps it.
        control<LookupEdit>(dialog, "ebMedia")->setText(QString());
        control<QLineEdit>(dialog, "ebSerialNumber")->setText(QStringLiteral("typed"));
        clickOK(dialog.get());
        QCOMPARE((*seam)->notices, QStringList{notice});
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(control<QLineEdit>(dialog, "ebSerialNumber")->text(), QStringLiteral("typed"));
        QCOMPARE(storedRowOf(kind), before);
    }

    // A medium without a vendor is stored with -1, shows an empty vendor box, and keeps -1
    // when saved unchanged; a vendor cleared with Delete is -1 again.
    void mediumWithoutVendorRoundTrip()
    {
        // Only the kind is given, so no vendor is chosen.
        onNextDialog<TfrmNewMedia>([](TfrmNewMedia* d) {
            control<LookupEdit>(d, "ebMedia")->setText(QStringLiteral("Tape"));
            clickOK(d);
        });
        QCOMPARE(ShowNewMediaDialog(nullptr, 2), int(QDialog::Accepted));
        const int key = scalar("SELECT MediaID FROM SoftwareMedia WHERE Media = 'Tape'").toInt();
        // No vendor is stored as -1.
        QCOMPARE(scalar("SELECT VendorID FROM SoftwareMedia WHERE Media = 'Tape'").toInt(), -1);

        // Two rounds: the first save must not turn -1 into another value, and the second loads
        // what the first saved.
        for (int round = 0; round < 2; ++round) {
            TfrmEditMedia dialog;
            dialog.loadMedium(key);
            auto* vendor = control<VendorBox>(&dialog, "leVendor");
            QCOMPARE(vendor->currentText(), QString());
            QCOMPARE(vendor->vendorId(), -1);
            // The count matches the two seeded vendors although none is current.
            QCOMPARE(vendor->count(), 2); // the vendor list is there to choose from
            control<QLineEdit>(&dialog, "ebSerialNumber")->setText(QStringLiteral("round %1").arg(round));
            clickOK(&dialog);
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(scalar("SELECT VendorID FROM SoftwareMedia WHERE Media = 'Tape'").toInt(), -1);
        }

        TfrmEditMedia dialog;
        dialog.loadMedium(1);
        auto* vendor = control<VendorBox>(&dialog, "leVendor");
        QCOMPARE(vendor->currentText(), QStringLiteral("Harbour Systems"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Delete in the box clears the choice, so saving stores -1 for medium 1, which had vendor
        // 1.
        QTest::keyClick(vendor, Qt::Key_Delete);
        QCOMPARE(vendor->currentText(), QString());
        clickOK(&dialog);
        QCOMPARE(scalar("SELECT VendorID FROM SoftwareMedia WHERE MediaID = 1").toInt(), -1);
        // A stored key that names no vendor shows an empty box and is kept when not changed.
        TfrmEditMedia dangling;
        // Medium 3 stores vendor 7, which has no row in Vendors.
        dangling.loadMedium(3);
        QCOMPARE(control<VendorBox>(&dangling, "leVendor")->currentText(), QString());
        clickOK(&dangling);
        // Saved without touching the box, key 7 stays as stored instead of becoming -1.
        QCOMPARE(scalar("SELECT VendorID FROM SoftwareMedia WHERE MediaID = 3").toInt(), 7);
    }

    void licenceCount_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("byEnter");
        QTest::addColumn<int>("stored"); // -1: refused with the notice
        // New media allow up to 2147483647, the largest 32-bit int, and the editor up to 1000000;
        // each limit is tried exactly, one past it, and with zero or nothing, some through Enter.
        QTest::newRow("new, largest") << "new medium"
                                      << "2147483647" << false << 2147483647;
        QTest::newRow("new, one more") << "new medium"
                                       << "2147483648" << false << -1;
        QTest::newRow("new, one more, Enter") << "new medium"
                                              << "2147483648" << true << -1;
        QTest::newRow("new, far more") << "new medium"
                                       << "9999999999999" << false << -1;
        QTest::newRow("new, zero") << "new medium"
                                   << "0" << false << -1;
        QTest::newRow("new, nothing") << "new medium"
                                      << "" << false << -1;
        QTest::newRow("edit, largest") << "edit medium"
                                       << "1000000" << false << 1000000;
        QTest::newRow("edit, one more") << "edit medium"
                                        << "1000001" << false << -1;
        QTest::newRow("edit, one more, Enter") << "edit medium"
                                               << "1000001" << true << -1;
        QTest::newRow("edit, zero, Enter") << "edit medium"
                                           << "0" << true << -1;
    }

    // The count is typed into the box: the largest value is taken; a larger one, zero or
    // nothing stays as typed and is refused in words; no other count is put in its place.
    void licenceCount()
    {
        QFETCH(QString, kind);
        QFETCH(QString, typed);
        QFETCH(bool, byEnter);
        QFETCH(int, stored);
        const QString before = storedRowOf(kind);
        std::unique_ptr<QDialog> dialog = open(kind);
        auto* licences = control<QSpinBox>(dialog, "ebLicenses");
        // The lowest value the box allows is 1, so zero is out of range.
        QCOMPARE(licences->minimum(), 1);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        control<LookupEdit>(dialog, "ebMedia")->setText(QStringLiteral("Key card"));
        licences->setFocus();
        // Selecting all and pressing Delete empties the box, so after typing its text is exactly
        // typed.
        licences->selectAll();
        QTest::keyClick(licences, Qt::Key_Delete);
        QTest::keyClicks(licences, typed);
        if (byEnter) {
            // Enter in the box takes the same path as OK.
            QTest::keyClick(licences, Qt::Key_Return);
        } else {
            control<QPushButton>(dialog, "btnCancel")->setFocus(); // leaving the box keeps what was typed
            QTest::mouseClick(control<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
        }
        if (stored < 0) {
            // The notice quotes the box's own maximum, so it reads 2147483647 in the new dialog
            // and 1000000 in the editor.
            QCOMPARE((*seam)->notices,
                QStringList{QStringLiteral("Licenses must be a whole number from 1 to %1.").arg(licences->maximum())});
            QVERIFY(dialog->isVisible());
            // What was typed is still shown, not clamped to the minimum or maximum.
            QCOMPARE(licences->text(), typed);
            QCOMPARE(storedRowOf(kind), before);
        } else {
            QCOMPARE((*seam)->notices, QStringList());
            QCOMPARE(dialog->result(), int(QDialog::Accepted));
            // The row is found by the kind typed above, which for the editor replaced medium 1's
            // kind.
            QCOMPARE(scalar("SELECT Licenses FROM SoftwareMedia WHERE Media = 'Key card'").toInt(), stored);
        }
    }

    void licenceSpinNeverGoesBelowOne()
    {
        for (const char* kind : {"new medium", "edit medium"}) {
            std::unique_ptr<QDialog> dialog = open(QLatin1String(kind));
            auto* licences = control<QSpinBox>(dialog, "ebLicenses");
            licences->setValue(1);
            // Stepping down from 1 stays at 1.
            licences->stepDown();
            QCOMPARE(licences->value(), 1);
            // QSpinBox clamps a value below its minimum, so -5 becomes 1.
            licences->setValue(-5);
            QCOMPARE(licences->value(), 1);
        }
        TfrmNewMedia fresh;
        // A new medium starts at one licence.
        QCOMPARE(control<QSpinBox>(&fresh, "ebLicenses")->value(), 1);
        QCOMPARE(control<QSpinBox>(&fresh, "ebLicenses")->maximum(), 2147483647);
    }

    // A stored count above the edit dialog's usual maximum is shown and kept as it is.
    void editMediumKeepsAStoredCountAboveItsMaximum()
    {
        TfrmEditMedia dialog;
        dialog.loadMedium(3);
        auto* licences = control<QSpinBox>(&dialog, "ebLicenses");
        // A QSpinBox cannot hold a value above its maximum, so showing 5000000 means the maximum
        // for this record is at least the stored count, above the usual 1000000.
        QCOMPARE(licences->value(), 5000000);
        control<QLineEdit>(&dialog, "ebSerialNumber")->setText(QStringLiteral("SN-3"));
        clickOK(&dialog);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Saving another field leaves the count untouched.
        QCOMPARE(text("SELECT SerialNo || '|' || Licenses FROM SoftwareMedia WHERE MediaID = 3"),
            QStringLiteral("SN-3|5000000"));
        TfrmEditMedia usual;
        usual.loadMedium(1);
        // A record within the usual range gets the usual maximum.
        QCOMPARE(control<QSpinBox>(&usual, "ebLicenses")->maximum(), 1000000);
    }

    void vendorAddedThroughTheButtonCanBeChosenAtOnce_data()
    {
        // The vendor box is named cboVendor in the new dialog and leVendor in the editor.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("box");
        QTest::newRow("new") << "new medium"
                             << "cboVendor";
        QTest::newRow("edit") << "edit medium"
                              << "leVendor";
    }

    void vendorAddedThroughTheButtonCanBeChosenAtOnce()
    {
        QFETCH(QString, kind);
        QFETCH(QString, box);
        TestEnvironment::writeSetting(QStringLiteral("Media Lookups"), 0); // the vendor list works all the same
        // With Media Lookups at 0, the media kind box should get no suggestion query, which is
        // checked at the end.
        std::unique_ptr<QDialog> dialog = open(kind);
        auto* vendor = control<VendorBox>(dialog, box.toLatin1().constData());
        QVERIFY(!vendor->isEditable()); // only a choice from the list
        QCOMPARE(
            control<QToolButton>(dialog, "btnNewVendor")->toolTip(), QStringLiteral("Add a new vendor to databases"));
        // A vendor is chosen first, so the test can see that adding another leaves the current
        // choice alone.
        vendor->setVendorId(2);
        // Queued before the button click, which opens the vendor dialog modally and waits for it.
        onNextDialog<TfrmNewVendor>([](TfrmNewVendor* d) {
            control<QLineEdit>(d, "ebOrganisation")->setText(QStringLiteral("Acme Supplies"));
            clickOK(d);
        });
        control<QToolButton>(dialog, "btnNewVendor")->click();
        QCOMPARE(vendor->currentText(), QStringLiteral("Beacon IT")); // kept what it showed
        // The new vendor is in the list as soon as the nested dialog closes, without reopening the
        // medium dialog.
        const int acme = vendor->findText(QStringLiteral("Acme Supplies"));
        QVERIFY(acme >= 0);
        vendor->setCurrentIndex(acme);
        control<LookupEdit>(dialog, "ebMedia")->setText(QStringLiteral("Box set"));
        clickOK(dialog.get());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        // The stored key is the one the new vendor got in Vendors.
        QCOMPARE(scalar("SELECT VendorID FROM SoftwareMedia WHERE Media = 'Box set'"),
            scalar("SELECT ID FROM Vendors WHERE Organisation = 'Acme Supplies'"));
        // With Media Lookups at 0, the kind box has no suggestion query.
        QVERIFY(!control<LookupEdit>(dialog, "ebMedia")->suggestions());
    }

    void mediaSuggestTheKindsAlreadyStored()
    {
        TfrmNewMedia dialog;
        auto* kinds = control<LookupEdit>(&dialog, "ebMedia");
        // The kind box uses the dialog's own qryMediaTypes query for its suggestions.
        QCOMPARE(kinds->suggestions(), control<Query>(&dialog, "qryMediaTypes"));
        kinds->showPopup();
        kinds->hidePopup();
        // The three kinds seeded, one for each medium.
        QCOMPARE(kinds->count(), 3);
        QVERIFY(kinds->findText(QStringLiteral("Download")) >= 0);
    }

    // ---- store libraries -------------------------------------------------------------------

    void failingStoreLibrary_data()
    {
        // Each record kind with its store library name, once with no library file at all and once
        // with a file of that name that lacks the entry point.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("library");
        QTest::addColumn<bool>("entryMissing");
        QTest::newRow("product, no library") << "new product"
                                             << "ebProduct"
                                             << "ProductKeeper" << false;
        QTest::newRow("product, no entry point") << "new product"
                                                 << "ebProduct"
                                                 << "ProductKeeper" << true;
        QTest::newRow("medium, no library") << "new medium"
                                            << "ebMedia"
                                            << "MediaKeeper" << false;
        QTest::newRow("medium, no entry point") << "new medium"
                                                << "ebMedia"
                                                << "MediaKeeper" << true;
    }

    // A library that cannot be loaded leaves the dialog open with what was typed; one
    // without its entry point closes it. Nothing is created either way.
    void failingStoreLibrary()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QString, library);
        QFETCH(bool, entryMissing);
        const QString before = storedRowOf(kind);
        std::unique_ptr<QDialog> dialog = open(kind);
        dialog->show();
        // ebProduct is a plain line edit; ebMedia is not, so the fallback finds it as a
        // LookupEdit.
        if (auto* edit = dialog->findChild<QLineEdit*>(name))
            edit->setText(QStringLiteral("Orphan"));
        else
            control<LookupEdit>(dialog, name.toLatin1().constData())->setText(QStringLiteral("Orphan"));
        // The real library directory is kept so it can be put back.
        const QString libraries = StoreLibrary::directory();
        // TempDir starts empty, so when entryMissing is false no library can be found there.
        TempDir replaced;
        if (entryMissing) // a library of that name without the entry point
            QVERIFY(QFile::copy(
                libraries + QStringLiteral("/PartKeeper.so"), replaced.filePath(library + QStringLiteral(".so"))));
        StoreLibrary::setDirectory(replaced.path());
        clickOK(dialog.get());
        // Restored right after the click and before any check, so a failing check cannot leave
        // later slots using the temporary directory.
        StoreLibrary::setDirectory(libraries);
        QCOMPARE((*seam)->errors.size(), 1);
        // The two error texts the store reports, one for each failure; only the start of the error
        // is compared.
        const QString error = entryMissing ? QStringLiteral("[GetProcAddress Fail] GetLastError reports: 127")
                                           : QStringLiteral("[LoadLibrary Fail] GetLastError reports: 2");
        QVERIFY2((*seam)->errors[0].startsWith(error), qPrintable((*seam)->errors[0]));
        QCOMPARE(storedRowOf(kind), before);
        // A library that cannot be found leaves the dialog open, while a missing entry point
        // closes it as rejected.
        QCOMPARE(dialog->isVisible(), !entryMissing);
        if (entryMissing) {
            QCOMPARE(dialog->result(), int(QDialog::Rejected));
            return;
        }
        clickOK(dialog.get()); // the library is back: the same typing now creates the record
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        // '|Orphan|' matches the second field of storedRowOf's text, which is the name for a
        // product and the kind for a medium.
        QVERIFY(storedRowOf(kind).contains(QStringLiteral("|Orphan|")));
    }

    // ---- the installation dialog -----------------------------------------------------------

    void editInstallationShowsTheProductAndEditsItsNotes()
    {
        // The labels show product 2, the product that installation 1 points at.
        onNextDialog<TfrmEditInstallation>([](TfrmEditInstallation* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Edit Software Installation Details"));
            QCOMPARE(control<QLabel>(d, "labPublisherValue")->text(), QStringLiteral("acme"));
            QCOMPARE(control<QLabel>(d, "labProductValue")->text(), QStringLiteral("Office"));
            QCOMPARE(control<QLabel>(d, "labVersionValue")->text(), QStringLiteral("2.0"));
            QCOMPARE(control<QLabel>(d, "labPlatformValue")->text(), QStringLiteral("Windows"));
            // The product label is drawn in RGB 0, 0, 128.
            QCOMPARE(control<QLabel>(d, "labProductValue")->palette().color(QPalette::WindowText), QColor(0, 0, 0x80));
            QCOMPARE(d->tblInstallations->state(), DatasetState::Edit);
            QPlainTextEdit* notes = control<QPlainTextEdit>(d, "memNotes");
            QCOMPARE(notes->toPlainText(), QStringLiteral("seat 4"));
            notes->setFocus();
            // The cursor moves to the end, so the new line follows the stored notes.
            notes->moveCursor(QTextCursor::End);
            QTest::keyClick(notes, Qt::Key_Return); // a new line, not OK
            QTest::keyClicks(notes, QStringLiteral("by Ann"));
            QVERIFY(d->isVisible());
            clickOK(d);
        });
        QCOMPARE(ShowEditInstallationDialog(nullptr, 1), int(QDialog::Accepted));
        // The stored notes are the old text, a line break and the typed words.
        QCOMPARE(text("SELECT Notes FROM InstalledSoftware WHERE ID = 1"), QStringLiteral("seat 4\nby Ann"));

        onNextDialog<TfrmEditInstallation>([](TfrmEditInstallation* d) {
            QTest::keyClicks(control<QPlainTextEdit>(d, "memNotes"), QStringLiteral("lost "));
            QTest::keyClick(control<QPlainTextEdit>(d, "memNotes"), Qt::Key_Escape); // Escape in the notes cancels
        });
        QCOMPARE(ShowEditInstallationDialog(nullptr, 1), int(QDialog::Rejected));
        // The notes are as saved before; the cancelled typing is gone.
        QCOMPARE(text("SELECT Notes FROM InstalledSoftware WHERE ID = 1"), QStringLiteral("seat 4\nby Ann"));

        // An installation of a product that is gone shows no product, and its notes still save.
        TfrmEditInstallation orphan;
        // Installation 2 points at product 99, which has no row.
        orphan.loadInstallation(2);
        QCOMPARE(control<QLabel>(&orphan, "labProductValue")->text(), QString());
        control<QPlainTextEdit>(&orphan, "memNotes")->setPlainText(QStringLiteral("remove"));
        clickOK(&orphan);
        QCOMPARE(text("SELECT Notes FROM InstalledSoftware WHERE ID = 2"), QStringLiteral("remove"));
        // Saving the notes raises no error although the product is missing.
        QVERIFY((*seam)->errors.isEmpty());
    }

    // ---- the product selection -------------------------------------------------------------

    void selectionListsEveryProductByPublisher()
    {
        TfrmItemIDSelection dialog;
        dialog.loadProducts();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Item Selection"));
        QCOMPARE(control<QLabel>(&dialog, "labItemName")->text(), QStringLiteral("Software Products"));
        QCOMPARE(control<QLabel>(&dialog, "labSelectedName")->text(), QStringLiteral("Selected Software Products"));
        // By publisher ignoring case, then product name, then key; empty fields add no blanks.
        QCOMPARE(entries(control<QListView>(&dialog, "lstItems")),
            (QStringList{QStringLiteral("Notepad 1.0"), QStringLiteral("Acme Draw"), QStringLiteral("Acme Draw 2"),
                QStringLiteral("acme Office 2.0"), QStringLiteral("beta Tool"), QStringLiteral("Zeta Zap 1")}));
        QList<int> keys;
        for (int row = 0; row < dialog.itemCount(); ++row) {
            keys << dialog.itemRecord(row)->ID;
            // Each record's Description is exactly the text shown in the same row.
            QCOMPARE(dialog.itemRecord(row)->Description, entries(control<QListView>(&dialog, "lstItems"))[row]);
        }
        // Key 3, with no publisher, sorts first. Keys 4 and 6 share publisher and name, so key
        // order decides between them. Key 2's publisher differs from theirs only in case, so its
        // name decides and puts it after them.
        QCOMPARE(keys, (QList<int>{3, 4, 6, 2, 5, 1}));
        QCOMPARE(control<QPushButton>(&dialog, "btnAdd")->toolTip(), QStringLiteral("Add item to selection"));
        QCOMPARE(control<QToolButton>(&dialog, "btnRemoveAll")->toolTip(),
            QStringLiteral("Clear list of products for\nwhich to generate a report"));
    }

    void selectionCommands()
    {
        TfrmItemIDSelection dialog;
        dialog.loadProducts();
        auto* items = control<QListView>(&dialog, "lstItems");
        auto* selected = control<QListView>(&dialog, "lstSelectedItems");
        // Keys of the selected list in its own order, read through selectedRecord.
        const auto selectedKeys = [&] {
            QList<int> keys;
            for (int row = 0; row < dialog.selectedCount(); ++row)
                keys << dialog.selectedRecord(row)->ID;
            return keys;
        };

        // Select takes the chosen entries in list order, once each.
        selectRows(items, {3, 1});
        // Rows 1 and 3 hold keys 4 and 2 in the list order 3, 4, 6, 2, 5, 1.
        dialog.btnAddClick();
        QCOMPARE(selectedKeys(), (QList<int>{4, 2}));
        QCOMPARE(items->selectionModel()->selectedRows().size(), 2); // left as they were
        // Rows 0, 1 and 3 hold keys 3, 4 and 2; 4 and 2 are already selected, so only 3 is added.
        selectRows(items, {0, 1, 3});
        dialog.btnAddClick();
        QCOMPARE(selectedKeys(), (QList<int>{4, 2, 3}));
        selectRows(items, {5});
        // A double click on row 5 adds key 1, just as Select does.
        Q_EMIT items->doubleClicked(items->model()->index(5, 0));
        QCOMPARE(selectedKeys(), (QList<int>{4, 2, 3, 1}));

        // Remove takes out the one selected entry; a double click does the same.
        selected->setCurrentIndex(selected->model()->index(1, 0));
        // Row 1 of the selected list is key 2, which Remove takes out.
        dialog.btnRemoveClick();
        QCOMPARE(selectedKeys(), (QList<int>{4, 3, 1}));
        QCOMPARE(entries(selected),
            (QStringList{QStringLiteral("Acme Draw"), QStringLiteral("Notepad 1.0"), QStringLiteral("Zeta Zap 1")}));
        selected->setCurrentIndex(selected->model()->index(0, 0));
        // Double-clicking row 0, key 4, removes it.
        Q_EMIT selected->doubleClicked(selected->model()->index(0, 0));
        QCOMPARE(selectedKeys(), (QList<int>{3, 1}));

        // All: every product once, in publisher order; Remove all: none.
        control<QToolButton>(&dialog, "btnAddAll")->click();
        // Add all ends with every product once in list order; the keys already chosen are not
        // repeated.
        QCOMPARE(selectedKeys(), (QList<int>{3, 4, 6, 2, 5, 1}));
        QCOMPARE(entries(selected), entries(items));
        control<QToolButton>(&dialog, "btnRemoveAll")->click();
        QCOMPARE(dialog.selectedCount(), 0);
        // Removing all empties only the selected list, and the six products stay available.
        QCOMPARE(dialog.itemCount(), 6);
    }

    void selectProductsReturnsTheChosenRecords_data()
    {
        // close picks how the dialog ends: OK, OK with nothing chosen, Cancel, Escape or the close
        // box; keys and cancelled are what SelectProducts must return.
        QTest::addColumn<QString>("close");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("OK") << "OK" << QList<int>{1, 4} << false;
        QTest::newRow("OK with none") << "none" << QList<int>{} << false;
        QTest::newRow("Cancel") << "Cancel" << QList<int>{} << true;
        QTest::newRow("Escape") << "Escape" << QList<int>{} << true;
        // The close box returns no keys but is not counted as cancelled.
        QTest::newRow("close box") << "close" << QList<int>{} << false;
    }

    void selectProductsReturnsTheChosenRecords()
    {
        QFETCH(QString, close);
        QFETCH(QList<int>, keys);
        QFETCH(bool, cancelled);
        onNextDialog<TfrmItemIDSelection>([close](TfrmItemIDSelection* d) {
            auto* items = control<QListView>(d, "lstItems");
            if (close != QLatin1String("none")) {
                // Row 5 (key 1) is added before row 1 (key 4), and the result follows the order
                // added, 1 then 4, not list order.
                selectRows(items, {5});
                d->btnAddClick();
                selectRows(items, {1});
                d->btnAddClick();
            }
            if (close == QLatin1String("Cancel"))
                control<QPushButton>(d, "btnCancel")->click();
            else if (close == QLatin1String("Escape"))
                QTest::keyClick(items, Qt::Key_Escape);
            else if (close == QLatin1String("close"))
                d->close();
            else
                clickOK(d);
        });
        // Blocks until the queued lambda closes the dialog.
        const ProductSelection selection = SelectProducts(nullptr);
        // items is set in every case, even when the dialog was cancelled.
        QVERIFY(selection.items);
        QCOMPARE(keysOf(*selection.items), keys);
        QCOMPARE(selection.cancelled, cancelled);
        if (!keys.isEmpty())
            QCOMPARE(selection.items->Items(0)->Description, QStringLiteral("Zeta Zap 1"));
    }

    void selectionShareOfTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("selection");
        // W = width - 152; items: W/2 rounded, a half to even, less 1; selection: W - items - 1.
        QTest::newRow("640") << 640 << 243 << 244;
        QTest::newRow("641") << 641 << 243 << 245; // 244.5 -> 244
        QTest::newRow("642") << 642 << 244 << 245;
        QTest::newRow("643") << 643 << 245 << 245; // 245.5 -> 246
        // For 800, W is 648 and half is 324, so items is 323 and selection is 648 - 323 - 1 = 324;
        // the three widths add up to 799, one short of the dialog.
        QTest::newRow("800") << 800 << 323 << 324;
        QTest::newRow("1001") << 1001 << 423 << 425; // 424.5 -> 424
        QTest::newRow("1003") << 1003 << 425 << 425; // 425.5 -> 426
    }

    void selectionShareOfTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, items);
        QFETCH(int, selection);
        TfrmItemIDSelection dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Resized after showing, and processEvents lets the layout follow the new width before any
        // geometry is read.
        dialog.resize(width, 400);
        QApplication::processEvents();
        QCOMPARE(dialog.width(), width);
        const QRect left = control<QWidget>(&dialog, "panItems")->geometry();
        const QRect middle = control<QWidget>(&dialog, "panControls")->geometry();
        const QRect right = control<QWidget>(&dialog, "PanSelection")->geometry();
        // The panels sit left to right with no gap: items at 0, controls at items, selection at
        // items + 152.
        QCOMPARE(left.x(), 0);
        QCOMPARE(left.width(), items);
        QCOMPARE(middle.x(), items);
        QCOMPARE(middle.width(), 152);
        QCOMPARE(right.x(), items + 152);
        QCOMPARE(right.width(), selection);
        // The item panel is as tall as panColumns.
        QCOMPARE(left.height(), control<QWidget>(&dialog, "panColumns")->height());
    }

    void selectionIsNeverSmallerThan640By320()
    {
        TfrmItemIDSelection dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // A size below the minimum is clamped to 640 by 320, where the selection panel is 244
        // wide, the same as the 640 row above.
        dialog.resize(300, 200);
        QApplication::processEvents();
        QCOMPARE(dialog.size(), QSize(640, 320));
        QCOMPARE(control<QWidget>(&dialog, "PanSelection")->width(), 244);
    }

    // ---- help ------------------------------------------------------------------------------

    void helpTopics_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("button");
        // button is the context the help button sends, with 0 meaning the dialog has no help
        // button; key is the dialog's own help context, and for both media dialogs the two differ.
        QTest::addColumn<int>("key");
        QTest::newRow("new product") << "new product" << 70 << 70;
        QTest::newRow("edit product") << "edit product" << 240 << 240;
        QTest::newRow("new medium") << "new medium" << 30 << 37;
        QTest::newRow("edit medium") << "edit medium" << 210 << 37;
        QTest::newRow("installation") << "installation" << 190 << 190;
        QTest::newRow("selection") << "selection" << 0 << 160;
    }

    void helpTopics()
    {
        QFETCH(QString, kind);
        QFETCH(int, button);
        QFETCH(int, key);
        // Points help at the help files in the source tree, so the path of each topic can be
        // checked to exist.
        setHelpFile(QStringLiteral(HELP_SOURCE_DIR));
        std::unique_ptr<QDialog> dialog;
        if (kind == QLatin1String("selection"))
            dialog = std::make_unique<TfrmItemIDSelection>();
        else
            dialog = open(kind);
        QCOMPARE(helpContextOf(dialog.get()), key);
        QVERIFY2(QFile::exists(helpTopicPath(key)), qPrintable(QString::number(key)));
        if (button == 0) {
            QVERIFY(!dialog->findChild<QPushButton*>(QStringLiteral("btnHelp")));
            return;
        }
        control<QPushButton>(dialog, "btnHelp")->click();
        // The click records exactly one help context, the button's.
        QCOMPARE((*seam)->helpContexts, QList<int>{button});
        QVERIFY2(QFile::exists(helpTopicPath(button)), qPrintable(QString::number(button)));
    }
};

int main(int argc, char** argv)
{
    // Installed before the QApplication is made, so every slot runs in the test environment.
    TestEnvironment::install();
    QApplication app(argc, argv);
    TstSoftwareDialogs tests;
    // Runs every slot with the command-line arguments and returns nonzero if any test fails.
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_software_dialogs.moc"
