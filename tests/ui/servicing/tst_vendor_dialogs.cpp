/*
 * Qt Test suite for the new-vendor and edit-vendor dialogs and for the vendor actions on the main
 * window's vendors page. Before every test, init gives it a fresh TestInventory seeded with two
 * vendors and a fresh seams::ScopedRecorder. The recorder captures the notices, errors, help
 * contexts and opened URLs, and it supplies scripted answers to the next notice. A test that opens
 * a modal dialog first queues its steps with onNextDialog, and those steps run inside the dialog's
 * own event loop. Tests that point StoreLibrary at a temporary directory set the previous
 * directory back before making their remaining checks.
 */
#include "Controls.h"
#include "TestInventory.h"
#include "app/Notice.h"
#include "app/Seams.h"
#include "core/Settings.h"
#include "data/Database.h"
#include "data/TmodMain.h"
#include "records/StoreLibrary.h"
#include "ui/main/TfrmMain.h"
#include "ui/servicing/QN_Dlg_EditVendor.h"
#include "ui/servicing/QN_Dlg_NewVendor.h"
#include "widgets/DataGrid.h"
#include "widgets/VendorBox.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Runs `action` on the dialog of type D that the next modal call opens.
template <typename D> void onNextDialog(std::function<void(D*)> action)
{
    // The zero-delay timer is queued before the call that opens the dialog. It fires only when
    // that call's modal event loop starts processing events, which is why callers must invoke
    // onNextDialog first.
    QTimer::singleShot(0, [action] {
        D* dialog = nullptr;
        // QTRY_VERIFY polls until the active modal widget casts to D. If it times out, the failure
        // is recorded and the lambda returns before action runs.
        QTRY_VERIFY((dialog = qobject_cast<D*>(QApplication::activeModalWidget())) != nullptr);
        action(dialog);
    });
}

} // namespace

class TstVendorDialogs : public QObject {
    Q_OBJECT

    std::unique_ptr<TestInventory> inventory;
    // Created after the inventory is seeded and destroyed before it in cleanup, so it is torn down
    // in the reverse order of creation.
    std::unique_ptr<seams::ScopedRecorder> seam;

    // Converts a UTF-8 literal for TestInventory, so tests can write their SQL as plain C strings.
    void sql(const char* statement) { inventory->sql(QString::fromUtf8(statement)); }
    QVariant scalar(const char* statement) { return inventory->scalar(QString::fromUtf8(statement)); }

private Q_SLOTS:
    void init()
    {
        // init runs before every test slot, so each test starts from the same two vendors,
        // whatever earlier tests inserted or deleted.
        inventory = std::make_unique<TestInventory>();
        // Vendor 1 has a phone and a three-line postal address to check multi-line round trips.
        // Vendor 2 leaves Phone and the postal address NULL.
        sql("INSERT INTO Vendors (ID, Organisation, Phone, \"Postal Address\") VALUES "
            "(1, 'Harbour Systems', '555-1', 'PO Box 12\nBramley\nBR4 8AB'), (2, 'Beacon IT', NULL, NULL)");
        seam = std::make_unique<seams::ScopedRecorder>();
    }

    void cleanup()
    {
        seam.reset();
        inventory.reset();
    }

    // Pressing OK with no organisation must keep the dialog open with its typed fields intact and
    // write nothing.
    void newVendorNeedsAnOrganisationAndKeepsWhatWasTyped()
    {
        TfrmNewVendor dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Vendor Details"));
        control<QLineEdit>(&dialog, "ebContact")->setText(QStringLiteral("Ann"));
        control<QPlainTextEdit>(&dialog, "memNotes")->setPlainText(QStringLiteral("call first"));
        // The handler is called directly, without exec, so no modal loop is needed. result() keeps
        // QDialog's initial Rejected value unless the handler accepts.
        dialog.btnOKClick();
        QCOMPARE((*seam)->notices, QStringList{QStringLiteral("You must enter an Organisation")});
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(control<QLineEdit>(&dialog, "ebContact")->text(), QStringLiteral("Ann"));
        QCOMPARE(control<QPlainTextEdit>(&dialog, "memNotes")->toPlainText(), QStringLiteral("call first"));
        // Still 2, the two seeded rows, so no insert happened.
        QCOMPARE(scalar("SELECT count(*) FROM Vendors").toInt(), 2);
    }

    // Covers the whole route: page selection, the New action, the modal dialog and the refreshed
    // vendor table.
    void newVendorFromTheMainWindowIsListedAfterwards()
    {
        TmodMain module;
        module.modMainCreate();
        TfrmMain window(&module);
        // Sidebar item 3 selects the vendors page; a later test checks that page as pgMain index
        // 3.
        window.dxSideBar1ItemClick(control<QListWidget>(&window, "dxSideBar1")->item(3));
        QVERIFY(control<QAction>(&window, "dxBarButtonNew")->isEnabled());
        onNextDialog<TfrmNewVendor>([](TfrmNewVendor* d) {
            control<QLineEdit>(d, "ebOrganisation")->setText(QStringLiteral("Acme Supplies"));
            control<QPlainTextEdit>(d, "memPostalAddress")
                ->setPlainText(QStringLiteral("1 High Street\nAldershot\nGU11 1AA"));
            control<QPushButton>(d, "btnOK")->click();
        });
        // trigger opens the modal dialog, and the lambda queued above fills it and clicks OK
        // before trigger returns.
        control<QAction>(&window, "dxBarButtonNew")->trigger();
        QCOMPARE(scalar("SELECT \"Postal Address\" FROM Vendors WHERE Organisation = 'Acme Supplies'").toString(),
            QStringLiteral("1 High Street\nAldershot\nGU11 1AA"));
        QVERIFY(module.tblVendors->locate(QStringLiteral("Organisation"), QStringLiteral("Acme Supplies")));
        // Two seeded rows plus the new one, which shows the module's table was refreshed and not
        // just the database.
        QCOMPARE(module.tblVendors->rowCount(), 3);
        QVERIFY((*seam)->errors.isEmpty());
    }

    // Checks that Enter inside a memo inserts a newline, Enter in a line edit accepts the dialog,
    // and Escape rejects it.
    void enterActsAsOkExceptInMemosAndEscapeCancels()
    {
        // The -1 sentinel makes it visible if ShowNewVendorDialog never assigned a result.
        int result = -1;
        onNextDialog<TfrmNewVendor>([](TfrmNewVendor* d) {
            control<QLineEdit>(d, "ebOrganisation")->setText(QStringLiteral("Kestrel Data"));
            control<QPlainTextEdit>(d, "memNotes")->setFocus();
            QTest::keyClick(control<QPlainTextEdit>(d, "memNotes"), Qt::Key_A);
            // Return reaches the focused memo, so it must become a line break rather than trigger
            // OK.
            QTest::keyClick(control<QPlainTextEdit>(d, "memNotes"), Qt::Key_Return);
            QTest::keyClick(control<QPlainTextEdit>(d, "memNotes"), Qt::Key_B);
            QVERIFY(d->isVisible()); // Enter in a memo starts a new line
            control<QLineEdit>(d, "ebPhone")->setFocus();
            // Return in a single-line field accepts the dialog, like clicking OK.
            QTest::keyClick(control<QLineEdit>(d, "ebPhone"), Qt::Key_Return);
        });
        result = ShowNewVendorDialog(nullptr);
        QCOMPARE(result, int(QDialog::Accepted));
        // Key_A and Key_B without Shift type lowercase letters, so Notes is stored as "a\nb".
        QCOMPARE(
            scalar("SELECT Notes FROM Vendors WHERE Organisation = 'Kestrel Data'").toString(), QStringLiteral("a\nb"));

        onNextDialog<TfrmNewVendor>([](TfrmNewVendor* d) {
            control<QLineEdit>(d, "ebOrganisation")->setText(QStringLiteral("Never Saved"));
            // Escape is sent to a memo on purpose: memos take Enter but must not swallow Escape.
            QTest::keyClick(control<QPlainTextEdit>(d, "memPhysicalAddress"), Qt::Key_Escape);
        });
        QCOMPARE(ShowNewVendorDialog(nullptr), int(QDialog::Rejected));
        // The organisation was typed but the dialog was rejected, so no row may exist.
        QCOMPARE(scalar("SELECT count(*) FROM Vendors WHERE Organisation = 'Never Saved'").toInt(), 0);
    }

    void newVendorWithoutItsEntryPointClosesAndCreatesNothing()
    {
        // A library of that name that lacks the entry point.
        TempDir libraries;
        // Copying another store library under the vendor library's name yields a file that loads
        // but lacks the vendor entry point.
        QVERIFY(QFile::copy(StoreLibrary::directory() + QStringLiteral("/PartKeeper.so"),
            libraries.filePath(QStringLiteral("VendorKeeper.so"))));
        const QString before = StoreLibrary::directory();
        StoreLibrary::setDirectory(libraries.path());
        onNextDialog<TfrmNewVendor>([](TfrmNewVendor* d) {
            control<QLineEdit>(d, "ebOrganisation")->setText(QStringLiteral("Orphan"));
            control<QPushButton>(d, "btnOK")->click();
        });
        QCOMPARE(ShowNewVendorDialog(nullptr), int(QDialog::Rejected));
        // The global directory is set back at once so later tests load the real libraries.
        StoreLibrary::setDirectory(before);
        QCOMPARE((*seam)->errors.size(), 1);
        // Exactly one error, with the prefix the entry-point lookup failure produces, and no row
        // inserted.
        QVERIFY((*seam)->errors[0].startsWith(QStringLiteral("[GetProcAddress Fail] GetLastError reports: 127")));
        QCOMPARE(scalar("SELECT count(*) FROM Vendors").toInt(), 2);
    }

    void editVendorShowsTheRowAndSavesChanges()
    {
        // Checks the loaded fields and the dataset state from inside the modal loop, while the
        // dialog is open.
        onNextDialog<TfrmEditVendor>([this](TfrmEditVendor* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Edit Vendor Details"));
            QCOMPARE(control<QLineEdit>(d, "ebOrganisation")->text(), QStringLiteral("Harbour Systems"));
            QCOMPARE(control<QPlainTextEdit>(d, "memPostalAddress")->toPlainText(),
                QStringLiteral("PO Box 12\nBramley\nBR4 8AB"));
            // The table is already in Edit while the dialog is showing, so OK only has to post.
            QCOMPARE(d->tblVendors->state(), DatasetState::Edit);
            control<QLineEdit>(d, "ebPhone")->setText(QStringLiteral("555-7"));
            control<QLineEdit>(d, "ebFax")->setText(QStringLiteral("555-8"));
            control<QPushButton>(d, "btnOK")->click();
        });
        QCOMPARE(ShowEditVendorDialog(nullptr, 1), int(QDialog::Accepted));
        // Concatenating both columns checks Phone and Fax in one query.
        QCOMPARE(
            scalar("SELECT Phone || '/' || Fax FROM Vendors WHERE ID = 1").toString(), QStringLiteral("555-7/555-8"));
        // The untouched multi-line postal address must come back unchanged after the save.
        QCOMPARE(scalar("SELECT \"Postal Address\" FROM Vendors WHERE ID = 1").toString(),
            QStringLiteral("PO Box 12\nBramley\nBR4 8AB"));
    }

    void editVendorCancelLeavesTheRowUnchanged()
    {
        // In SQL, || yields NULL if any operand is NULL, so every column here must hold a value
        // for the comparison to mean anything.
        const char* stored = "SELECT Organisation || '|' || Contact || '|' || Phone || '|' || \"Postal Address\" "
                             "|| '|' || Notes FROM Vendors WHERE ID = 1";
        // Vendor 1 was seeded without Contact and Notes, so they are filled here to keep the
        // concatenation non-NULL.
        sql("UPDATE Vendors SET Contact = 'Ann', Notes = 'call first' WHERE ID = 1");
        const QString before = scalar(stored).toString();
        QCOMPARE(before, QStringLiteral("Harbour Systems|Ann|555-1|PO Box 12\nBramley\nBR4 8AB|call first"));
        TfrmEditVendor dialog;
        dialog.loadVendor(1);
        dialog.show();
        // The dialog is shown and exposed so the simulated keys and the mouse click reach real,
        // visible widgets.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::keyClick(control<QLineEdit>(&dialog, "ebOrganisation"), Qt::Key_End);
        QTest::keyClicks(control<QLineEdit>(&dialog, "ebOrganisation"), QStringLiteral(" Ltd"));
        // With the existing "Ann" selected, the typed "Bo" replaces it instead of appending.
        control<QLineEdit>(&dialog, "ebContact")->selectAll();
        QTest::keyClicks(control<QLineEdit>(&dialog, "ebContact"), QStringLiteral("Bo"));
        QTest::keyClick(control<QLineEdit>(&dialog, "ebPhone"), Qt::Key_End);
        QTest::keyClicks(control<QLineEdit>(&dialog, "ebPhone"), QStringLiteral("-22"));
        control<QPlainTextEdit>(&dialog, "memNotes")->moveCursor(QTextCursor::End);
        QTest::keyClicks(control<QPlainTextEdit>(&dialog, "memNotes"), QStringLiteral(" twice"));
        QCOMPARE(control<QLineEdit>(&dialog, "ebOrganisation")->text(), QStringLiteral("Harbour Systems Ltd"));
        QCOMPARE(control<QLineEdit>(&dialog, "ebContact")->text(), QStringLiteral("Bo"));
        QCOMPARE(control<QLineEdit>(&dialog, "ebPhone")->text(), QStringLiteral("555-1-22"));
        QCOMPARE(control<QPlainTextEdit>(&dialog, "memNotes")->toPlainText(), QStringLiteral("call first twice"));
        // A real mouse click on Cancel tests the button's wiring, not just its handler.
        QTest::mouseClick(control<QPushButton>(&dialog, "btnCancel"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
        // Cancel must end the edit by cancelling it: the dataset is back in Browse and the stored
        // row still equals before.
        QCOMPARE(dialog.tblVendors->state(), DatasetState::Browse);
        QCOMPARE(scalar(stored).toString(), before);
        QVERIFY((*seam)->errors.isEmpty());
    }

    // Covers two refusals: an empty organisation, and a post over a row another user changed after
    // loadVendor.
    void editVendorRefusesAnEmptyOrganisationAndAConflictingPost()
    {
        TfrmEditVendor dialog;
        dialog.loadVendor(2);
        control<QLineEdit>(&dialog, "ebOrganisation")->clear();
        dialog.btnOKClick();
        QCOMPARE((*seam)->notices, QStringList{QStringLiteral("You must enter an organisation for the vendor.")});
        // After the empty-organisation notice the dataset stays in Edit, so the user can correct
        // the field.
        QCOMPARE(dialog.tblVendors->state(), DatasetState::Edit);

        // Another user changes the vendor meanwhile: nothing of theirs is overwritten, and the
        // user chooses to keep what was typed on screen (Cancel) or to see their version (OK).
        QLineEdit* organisation = control<QLineEdit>(&dialog, "ebOrganisation");
        organisation->setText(QStringLiteral("Beacon Group"));
        // This write lands after loadVendor read the row, so the dialog's post now conflicts with
        // it.
        sql("UPDATE Vendors SET Phone = 'theirs' WHERE ID = 2");
        // Answer 2 (Cancel) to the conflict notice keeps what is on screen.
        seam->answerNextNotice(2);
        guarded([&] { dialog.btnOKClick(); });
        QVERIFY((*seam)->errors.isEmpty());
        QVERIFY((*seam)->notices.last().contains(QStringLiteral("changed by another user")));
        QCOMPARE(organisation->text(), QStringLiteral("Beacon Group"));
        QCOMPARE(dialog.tblVendors->state(), DatasetState::Edit);
        // The dialog was not accepted, and the database below still holds their phone with the old
        // organisation.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(scalar("SELECT Organisation || '/' || Phone FROM Vendors WHERE ID = 2").toString(),
            QStringLiteral("Beacon IT/theirs"));
        // Answer 1 (OK) reloads the other user's version into the fields, and the typed
        // organisation is lost.
        seam->answerNextNotice(1);
        guarded([&] { dialog.btnOKClick(); });
        QCOMPARE(organisation->text(), QStringLiteral("Beacon IT"));
        QCOMPARE(control<QLineEdit>(&dialog, "ebPhone")->text(), QStringLiteral("theirs"));
        organisation->setText(QStringLiteral("Beacon Group"));
        // The reloaded row is now the base, so this post succeeds and keeps their phone.
        guarded([&] { dialog.btnOKClick(); }); // now over what they saved
        QVERIFY((*seam)->errors.isEmpty());
        QCOMPARE(scalar("SELECT Organisation || '/' || Phone FROM Vendors WHERE ID = 2").toString(),
            QStringLiteral("Beacon Group/theirs"));
    }

    // A row deleted under an open edit must produce a notice, leave Edit, and not be recreated by
    // the post.
    void editVendorOfAVendorDeletedMeanwhileSaysSoAndCloses()
    {
        TfrmEditVendor dialog;
        dialog.loadVendor(2);
        control<QLineEdit>(&dialog, "ebPhone")->setText(QStringLiteral("555-9"));
        sql("DELETE FROM Vendors WHERE ID = 2");
        guarded([&] { dialog.btnOKClick(); });
        QVERIFY((*seam)->errors.isEmpty());
        QVERIFY((*seam)->notices.last().contains(QStringLiteral("deleted by another user")));
        QCOMPARE(dialog.tblVendors->state(), DatasetState::Browse);
        // Count 0 shows the post did not reinsert vendor 2.
        QCOMPARE(scalar("SELECT count(*) FROM Vendors WHERE ID = 2").toInt(), 0);
    }

    void editingAVendorThatIsGoneShowsAnError()
    {
        // ID 999 is not among the seeded vendors, and no onNextDialog is queued for this call.
        QCOMPARE(ShowEditVendorDialog(nullptr, 999), int(QDialog::Rejected));
        QCOMPARE((*seam)->errors.size(), 1);
        QVERIFY((*seam)->errors[0].contains(QStringLiteral("no longer exists")));
    }

    void helpButtonsShowTheirTopics()
    {
        TfrmNewVendor created;
        control<QPushButton>(&created, "btnHelp")->click();
        TfrmEditVendor edited;
        control<QPushButton>(&edited, "btnHelp")->click();
        // The recorder keeps the contexts in click order: the new-vendor dialog first, then the
        // edit dialog.
        QCOMPARE((*seam)->helpContexts, (QList<int>{80, 250}));
    }

    // Walks through a cancelled delete, a confirmed delete, a library load failure, and a delete
    // on an empty list.
    void deleteVendorAsksAndRefreshes()
    {
        TmodMain module;
        module.modMainCreate();
        TfrmMain window(&module);
        window.dxSideBar1ItemClick(control<QListWidget>(&window, "dxSideBar1")->item(3));
        // Makes vendor 2 the current row, which the Delete action acts on.
        QVERIFY(module.tblVendors->locate(QStringLiteral("ID"), 2));

        seam->answerNextNotice(2); // Cancel
        control<QAction>(&window, "dxBarButtonDelete")->trigger();
        QCOMPARE(scalar("SELECT count(*) FROM Vendors").toInt(), 2);
        QCOMPARE((*seam)->notices.last(),
            QStringLiteral("This operation cannot be undone. Are you sure you want to delete this vendor?"));

        seam->answerNextNotice(1); // OK
        control<QAction>(&window, "dxBarButtonDelete")->trigger();
        QCOMPARE(scalar("SELECT count(*) FROM Vendors WHERE ID = 2").toInt(), 0);
        // The module's table shows one row, so the list was refreshed after the delete.
        QCOMPARE(module.tblVendors->rowCount(), 1);

        // A missing library: the error, nothing deleted, the list as it was.
        const QString before = StoreLibrary::directory();
        TempDir empty;
        // An empty directory means the store library cannot be loaded at all.
        StoreLibrary::setDirectory(empty.path());
        seam->answerNextNotice(1);
        control<QAction>(&window, "dxBarButtonDelete")->trigger();
        StoreLibrary::setDirectory(before);
        QCOMPARE((*seam)->errors.size(), 1);
        QVERIFY((*seam)->errors[0].startsWith(QStringLiteral("[LoadLibrary Fail] GetLastError reports: 2")));
        // Still 1: the failed load deleted nothing.
        QCOMPARE(scalar("SELECT count(*) FROM Vendors").toInt(), 1);

        // The last one gone, the list is empty: a notice instead of a question.
        seam->answerNextNotice(1);
        // This confirmed delete removes the last remaining vendor, vendor 1.
        control<QAction>(&window, "dxBarButtonDelete")->trigger();
        // The count is recorded so the next trigger can be shown to add exactly one notice, the
        // selection notice, and not a confirmation question.
        const int notices = int((*seam)->notices.size());
        control<QAction>(&window, "dxBarButtonDelete")->trigger();
        QCOMPARE((*seam)->notices.size(), notices + 1);
        QCOMPARE((*seam)->notices.last(), QStringLiteral("You must select a vendor to delete."));
    }

    // Editing a vendor on the main window after another user changed it must report it and show
    // their value.
    void typingOverAVendorChangedElsewhereShowsTheirChange()
    {
        TmodMain module;
        module.modMainCreate();
        TfrmMain window(&module);
        window.dxSideBar1ItemClick(control<QListWidget>(&window, "dxSideBar1")->item(3));
        QVERIFY(module.tblVendors->locate(QStringLiteral("ID"), 1));
        QCOMPARE(control<QLineEdit>(&window, "VendorPhone")->text(), QStringLiteral("555-1"));
        sql("UPDATE Vendors SET Phone = '555-9' WHERE ID = 1"); // another user, before the list refreshes
        // The first keystroke starts the edit, and that is when the changed row is detected. The
        // typed 0 is discarded in favour of their phone.
        QTest::keyClick(control<QLineEdit>(&window, "VendorPhone"), Qt::Key_0);
        QCOMPARE((*seam)->errors.size(), 1);
        QVERIFY2((*seam)->errors[0].startsWith(QStringLiteral("Vendor Harbour Systems was changed by another user")),
            qPrintable((*seam)->errors[0]));
        QCOMPARE(control<QLineEdit>(&window, "VendorPhone")->text(), QStringLiteral("555-9"));
        control<QAction>(&window, "dxBarDBNavPost")->trigger();
        // Posting afterwards keeps the other user's 555-9.
        QCOMPARE(scalar("SELECT Phone FROM Vendors WHERE ID = 1").toString(), QStringLiteral("555-9"));
    }

    void storeLibrariesAndDialogsStayOnTheInventoryTheProgramOpened()
    {
        // Pins the opened inventory. The scope guard unpins it on every exit, including a failed
        // check that returns early.
        SetOpenedInventory(inventory->path());
        const auto unpin = qScopeGuard([] { SetOpenedInventory(QString()); });
        TmodMain module;
        module.modMainCreate();
        TfrmMain window(&module);
        window.dxSideBar1ItemClick(control<QListWidget>(&window, "dxSideBar1")->item(3));
        // "Network Directory" now names another inventory that also has a vendor 2.
        TempDir elsewhere;
        // A second inventory that also has a vendor 2, named by the "Network Directory" setting
        // after the program opened the first.
        createInventory(elsewhere.path());
        Connection otherInventory(elsewhere.path(), QStringLiteral("elsewhere"));
        otherInventory.exec(QStringLiteral("INSERT INTO Vendors (ID, Organisation) VALUES (2, 'Elsewhere Ltd')"));
        TestEnvironment::writeSetting(QStringLiteral("Network Directory"), elsewhere.path());

        bool sameInventory = false;
        QVERIFY(module.tblVendors->locate(QStringLiteral("ID"), 2));
        onNextDialog<TfrmEditVendor>([&](TfrmEditVendor* d) {
            // Only the opened inventory has Beacon IT as vendor 2, so this tells which database
            // the dialog read.
            sameInventory = control<QLineEdit>(d, "ebOrganisation")->text() == QStringLiteral("Beacon IT");
            control<QPushButton>(d, "btnCancel")->click();
        });
        window.EditVendor();
        QVERIFY(sameInventory);
        seam->answerNextNotice(1);
        window.btnDeletevendorClick();
        QCOMPARE(scalar("SELECT count(*) FROM Vendors WHERE ID = 2").toInt(), 0);
        // The delete removed vendor 2 from the opened inventory only, and the other one still has
        // its row.
        QSqlQuery left = otherInventory.run(QStringLiteral("SELECT count(*) FROM Vendors WHERE ID = 2"));
        QVERIFY(left.next());
        QCOMPARE(left.value(0).toInt(), 1);
    }

    // A delete that fails to load its library must not drop an edit the user was typing on the
    // vendors page.
    void deleteVendorKeepsTheTypedEditWhenItsLibraryCannotBeLoaded()
    {
        TmodMain module;
        module.modMainCreate();
        TfrmMain window(&module);
        window.dxSideBar1ItemClick(control<QListWidget>(&window, "dxSideBar1")->item(3));
        QVERIFY(module.tblVendors->locate(QStringLiteral("ID"), 1));
        QTest::keyClick(control<QLineEdit>(&window, "VendorPhone"), Qt::Key_End);
        QTest::keyClicks(control<QLineEdit>(&window, "VendorPhone"), QStringLiteral("-22"));
        const QString before = StoreLibrary::directory();
        TempDir empty;
        StoreLibrary::setDirectory(empty.path());
        seam->answerNextNotice(1);
        guarded([&] { window.btnDeletevendorClick(); });
        StoreLibrary::setDirectory(before);
        QCOMPARE((*seam)->errors.size(), 1);
        // The typed phone is still pending in Edit, and posting it afterwards stores 555-1-22.
        QCOMPARE(module.tblVendors->state(), DatasetState::Edit);
        QCOMPARE(control<QLineEdit>(&window, "VendorPhone")->text(), QStringLiteral("555-1-22"));
        control<QAction>(&window, "dxBarDBNavPost")->trigger();
        QCOMPARE(scalar("SELECT Phone FROM Vendors WHERE ID = 1").toString(), QStringLiteral("555-1-22"));
    }

    void closingWithAnEditThatCannotBeSavedOffersToDiscardIt()
    {
        TmodMain module;
        module.modMainCreate();
        TfrmMain window(&module);
        // closeDraw is replaced with a lambda returning 1 for this test.
        window.closeDraw = [] { return 1; };
        window.show();
        window.dxSideBar1ItemClick(control<QListWidget>(&window, "dxSideBar1")->item(3));
        QVERIFY(module.tblVendors->locate(QStringLiteral("ID"), 1));
        QTest::keyClick(control<QLineEdit>(&window, "VendorPhone"), Qt::Key_End);
        QTest::keyClicks(control<QLineEdit>(&window, "VendorPhone"), QStringLiteral("-3"));
        // This post stores 555-1-3. The 4 typed next starts a new edit on top of it.
        control<QAction>(&window, "dxBarDBNavPost")->trigger();
        QTest::keyClicks(control<QLineEdit>(&window, "VendorPhone"), QStringLiteral("4"));
        // This changes the row under the pending edit, so the later attempt to post it is refused.
        sql("UPDATE Vendors SET Contact = 'someone else' WHERE ID = 1"); // the post will be refused
        // Switching to sidebar item 1 moves away from the vendors page with the edit still
        // pending.
        window.dxSideBar1ItemClick(control<QListWidget>(&window, "dxSideBar1")->item(1));

        // Cancel: back to the Vendors page with the edit kept.
        (*seam)->errors.clear();
        seam->answerNextNotice(2);
        // With the Cancel answer, close is refused and the window returns to page 3 with the edit
        // still in Edit.
        QVERIFY(!window.close());
        QCOMPARE(control<QTabWidget>(&window, "pgMain")->currentIndex(), 3);
        QCOMPARE(module.tblVendors->state(), DatasetState::Edit);
        QVERIFY2((*seam)->notices.last().contains(QStringLiteral("Harbour Systems on the Vendors page")),
            qPrintable((*seam)->notices.last()));
        // The notice names the vendor and the page, not an internal table name.
        QVERIFY(!(*seam)->notices.last().contains(QStringLiteral("tbl")));
        // OK: discarded, and the window closes.
        seam->answerNextNotice(1);
        QVERIFY(window.close());
        // Answering OK discards the unsaved 4, so only the earlier post's 555-1-3 is stored.
        QCOMPARE(scalar("SELECT Phone FROM Vendors WHERE ID = 1").toString(), QStringLiteral("555-1-3"));
    }

    void doubleClickEditsAndEmailOpensTheMailProgram()
    {
        TmodMain module;
        module.modMainCreate();
        TfrmMain window(&module);
        window.dxSideBar1ItemClick(control<QListWidget>(&window, "dxSideBar1")->item(3));
        QVERIFY(module.tblVendors->locate(QStringLiteral("ID"), 1));
        bool opened = false;
        onNextDialog<TfrmEditVendor>([&](TfrmEditVendor* d) {
            opened = control<QLineEdit>(d, "ebOrganisation")->text() == QStringLiteral("Harbour Systems");
            control<QPushButton>(d, "btnCancel")->click();
        });
        // Emitting the grid's double-click signal opens the edit dialog for the current row,
        // vendor 1.
        Q_EMIT control<DataGrid>(&window, "grdVendor")->rowDoubleClicked();
        QVERIFY(opened);

        control<QLineEdit>(&window, "VendorEmail")->setText(QStringLiteral("sales@harbour.example"));
        control<QToolButton>(&window, "btnEmailVendor")->click();
        control<QLineEdit>(&window, "VendorEmail")->clear();
        control<QToolButton>(&window, "btnEmailVendor")->click();
        // An empty address still opens a bare mailto: URL, and the recorder keeps both URLs in
        // click order.
        QCOMPARE((*seam)->openedUrls,
            (QStringList{QStringLiteral("mailto:sales@harbour.example"), QStringLiteral("mailto:")}));
    }
};

int main(int argc, char** argv)
{
    // The test environment is installed before QApplication is constructed.
    TestEnvironment::install();
    QApplication app(argc, argv);
    TstVendorDialogs tests;
    // qExec runs every private slot as a test, with init before each and cleanup after.
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_vendor_dialogs.moc"
