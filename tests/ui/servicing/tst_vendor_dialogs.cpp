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
#include "ui_QN_Dlg_EditVendor.h"
#include "ui_QN_Dlg_NewVendor.h"
#include "ui_TfrmMain.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Runs `action` on the dialog of type D that the next modal call opens.
template <typename D> void onNextDialog(std::function<void(D*)> action)
{
    QTimer::singleShot(0, [action] {
        D* dialog = nullptr;
        QTRY_VERIFY((dialog = qobject_cast<D*>(QApplication::activeModalWidget())) != nullptr);
        action(dialog);
    });
}

} // namespace

class TstVendorDialogs : public QObject {
    Q_OBJECT

    std::unique_ptr<TestInventory> inventory;
    std::unique_ptr<seams::ScopedRecorder> seam;

    void sql(const char* statement) { inventory->sql(QString::fromUtf8(statement)); }
    QVariant scalar(const char* statement) { return inventory->scalar(QString::fromUtf8(statement)); }

private Q_SLOTS:
    void init()
    {
        inventory = std::make_unique<TestInventory>();
        sql("INSERT INTO Vendors (ID, Organisation, Phone, \"Postal Address\") VALUES "
            "(1, 'Harbour Systems', '555-1', 'PO Box 12\nBramley\nBR4 8AB'), (2, 'Beacon IT', NULL, NULL)");
        seam = std::make_unique<seams::ScopedRecorder>();
    }

    void cleanup()
    {
        seam.reset();
        inventory.reset();
    }

    void newVendorNeedsAnOrganisationAndKeepsWhatWasTyped()
    {
        TfrmNewVendor dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Vendor Details"));
        dialog.ui->ebContact->setText(QStringLiteral("Ann"));
        dialog.ui->memNotes->setPlainText(QStringLiteral("call first"));
        dialog.btnOKClick();
        QCOMPARE((*seam)->notices, QStringList{QStringLiteral("You must enter an Organisation")});
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(dialog.ui->ebContact->text(), QStringLiteral("Ann"));
        QCOMPARE(dialog.ui->memNotes->toPlainText(), QStringLiteral("call first"));
        QCOMPARE(scalar("SELECT count(*) FROM Vendors").toInt(), 2);
    }

    void newVendorFromTheMainWindowIsListedAfterwards()
    {
        TmodMain module;
        module.modMainCreate();
        TfrmMain window(&module);
        window.dxSideBar1ItemClick(window.ui->dxSideBar1->item(3));
        QVERIFY(window.ui->dxBarButtonNew->isEnabled());
        onNextDialog<TfrmNewVendor>([](TfrmNewVendor* d) {
            d->ui->ebOrganisation->setText(QStringLiteral("Acme Supplies"));
            d->ui->memPostalAddress->setPlainText(QStringLiteral("1 High Street\nAldershot\nGU11 1AA"));
            d->ui->btnOK->click();
        });
        window.ui->dxBarButtonNew->trigger();
        QCOMPARE(scalar("SELECT \"Postal Address\" FROM Vendors WHERE Organisation = 'Acme Supplies'").toString(),
            QStringLiteral("1 High Street\nAldershot\nGU11 1AA"));
        QVERIFY(module.tblVendors->locate(QStringLiteral("Organisation"), QStringLiteral("Acme Supplies")));
        QCOMPARE(module.tblVendors->rowCount(), 3);
        QVERIFY((*seam)->errors.isEmpty());
    }

    void enterActsAsOkExceptInMemosAndEscapeCancels()
    {
        int result = -1;
        onNextDialog<TfrmNewVendor>([](TfrmNewVendor* d) {
            d->ui->ebOrganisation->setText(QStringLiteral("Kestrel Data"));
            d->ui->memNotes->setFocus();
            QTest::keyClick(d->ui->memNotes, Qt::Key_A);
            QTest::keyClick(d->ui->memNotes, Qt::Key_Return);
            QTest::keyClick(d->ui->memNotes, Qt::Key_B);
            QVERIFY(d->isVisible()); // Enter in a memo starts a new line
            d->ui->ebPhone->setFocus();
            QTest::keyClick(d->ui->ebPhone, Qt::Key_Return);
        });
        result = ShowNewVendorDialog(nullptr);
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(
            scalar("SELECT Notes FROM Vendors WHERE Organisation = 'Kestrel Data'").toString(), QStringLiteral("a\nb"));

        onNextDialog<TfrmNewVendor>([](TfrmNewVendor* d) {
            d->ui->ebOrganisation->setText(QStringLiteral("Never Saved"));
            QTest::keyClick(d->ui->memPhysicalAddress, Qt::Key_Escape);
        });
        QCOMPARE(ShowNewVendorDialog(nullptr), int(QDialog::Rejected));
        QCOMPARE(scalar("SELECT count(*) FROM Vendors WHERE Organisation = 'Never Saved'").toInt(), 0);
    }

    void newVendorWithoutItsEntryPointClosesAndCreatesNothing()
    {
        // A library of that name that lacks the entry point.
        TempDir libraries;
        QVERIFY(QFile::copy(StoreLibrary::directory() + QStringLiteral("/PartKeeper.so"),
            libraries.filePath(QStringLiteral("VendorKeeper.so"))));
        const QString before = StoreLibrary::directory();
        StoreLibrary::setDirectory(libraries.path());
        onNextDialog<TfrmNewVendor>([](TfrmNewVendor* d) {
            d->ui->ebOrganisation->setText(QStringLiteral("Orphan"));
            d->ui->btnOK->click();
        });
        QCOMPARE(ShowNewVendorDialog(nullptr), int(QDialog::Rejected));
        StoreLibrary::setDirectory(before);
        QCOMPARE((*seam)->errors.size(), 1);
        QVERIFY((*seam)->errors[0].startsWith(QStringLiteral("[GetProcAddress Fail] GetLastError reports: 127")));
        QCOMPARE(scalar("SELECT count(*) FROM Vendors").toInt(), 2);
    }

    void editVendorShowsTheRowAndSavesChanges()
    {
        onNextDialog<TfrmEditVendor>([this](TfrmEditVendor* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Edit Vendor Details"));
            QCOMPARE(d->ui->ebOrganisation->text(), QStringLiteral("Harbour Systems"));
            QCOMPARE(d->ui->memPostalAddress->toPlainText(), QStringLiteral("PO Box 12\nBramley\nBR4 8AB"));
            QCOMPARE(d->tblVendors->state(), DatasetState::Edit);
            d->ui->ebPhone->setText(QStringLiteral("555-7"));
            d->ui->ebFax->setText(QStringLiteral("555-8"));
            d->ui->btnOK->click();
        });
        QCOMPARE(ShowEditVendorDialog(nullptr, 1), int(QDialog::Accepted));
        QCOMPARE(
            scalar("SELECT Phone || '/' || Fax FROM Vendors WHERE ID = 1").toString(), QStringLiteral("555-7/555-8"));
        QCOMPARE(scalar("SELECT \"Postal Address\" FROM Vendors WHERE ID = 1").toString(),
            QStringLiteral("PO Box 12\nBramley\nBR4 8AB"));
    }

    void editVendorCancelLeavesTheRowUnchanged()
    {
        const char* stored = "SELECT Organisation || '|' || Contact || '|' || Phone || '|' || \"Postal Address\" "
                             "|| '|' || Notes FROM Vendors WHERE ID = 1";
        sql("UPDATE Vendors SET Contact = 'Ann', Notes = 'call first' WHERE ID = 1");
        const QString before = scalar(stored).toString();
        QCOMPARE(before, QStringLiteral("Harbour Systems|Ann|555-1|PO Box 12\nBramley\nBR4 8AB|call first"));
        TfrmEditVendor dialog;
        dialog.loadVendor(1);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::keyClick(dialog.ui->ebOrganisation, Qt::Key_End);
        QTest::keyClicks(dialog.ui->ebOrganisation, QStringLiteral(" Ltd"));
        dialog.ui->ebContact->selectAll();
        QTest::keyClicks(dialog.ui->ebContact, QStringLiteral("Bo"));
        QTest::keyClick(dialog.ui->ebPhone, Qt::Key_End);
        QTest::keyClicks(dialog.ui->ebPhone, QStringLiteral("-22"));
        dialog.ui->memNotes->moveCursor(QTextCursor::End);
        QTest::keyClicks(dialog.ui->memNotes, QStringLiteral(" twice"));
        QCOMPARE(dialog.ui->ebOrganisation->text(), QStringLiteral("Harbour Systems Ltd"));
        QCOMPARE(dialog.ui->ebContact->text(), QStringLiteral("Bo"));
        QCOMPARE(dialog.ui->ebPhone->text(), QStringLiteral("555-1-22"));
        QCOMPARE(dialog.ui->memNotes->toPlainText(), QStringLiteral("call first twice"));
        QTest::mouseClick(dialog.ui->btnCancel, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.tblVendors->state(), DatasetState::Browse);
        QCOMPARE(scalar(stored).toString(), before);
        QVERIFY((*seam)->errors.isEmpty());
    }

    void editVendorRefusesAnEmptyOrganisationAndAConflictingPost()
    {
        TfrmEditVendor dialog;
        dialog.loadVendor(2);
        dialog.ui->ebOrganisation->clear();
        dialog.btnOKClick();
        QCOMPARE((*seam)->notices, QStringList{QStringLiteral("You must enter an organisation for the vendor.")});
        QCOMPARE(dialog.tblVendors->state(), DatasetState::Edit);

        dialog.ui->ebOrganisation->setText(QStringLiteral("Beacon Group"));
        sql("UPDATE Vendors SET Phone = 'theirs' WHERE ID = 2"); // another user, meanwhile
        guarded([&] { dialog.btnOKClick(); });
        QCOMPARE((*seam)->errors.size(), 1);
        QVERIFY((*seam)->errors[0].contains(QStringLiteral("changed by another user")));
        QCOMPARE(dialog.tblVendors->state(), DatasetState::Edit);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(scalar("SELECT Organisation || '/' || Phone FROM Vendors WHERE ID = 2").toString(),
            QStringLiteral("Beacon IT/theirs"));
    }

    void editingAVendorThatIsGoneShowsAnError()
    {
        QCOMPARE(ShowEditVendorDialog(nullptr, 999), int(QDialog::Rejected));
        QCOMPARE((*seam)->errors.size(), 1);
        QVERIFY((*seam)->errors[0].contains(QStringLiteral("no longer exists")));
    }

    void helpButtonsShowTheirTopics()
    {
        TfrmNewVendor created;
        created.ui->btnHelp->click();
        TfrmEditVendor edited;
        edited.ui->btnHelp->click();
        QCOMPARE((*seam)->helpContexts, (QList<int>{80, 250}));
    }

    void deleteVendorAsksAndRefreshes()
    {
        TmodMain module;
        module.modMainCreate();
        TfrmMain window(&module);
        window.dxSideBar1ItemClick(window.ui->dxSideBar1->item(3));
        QVERIFY(module.tblVendors->locate(QStringLiteral("ID"), 2));

        seam->answerNextNotice(2); // Cancel
        window.ui->dxBarButtonDelete->trigger();
        QCOMPARE(scalar("SELECT count(*) FROM Vendors").toInt(), 2);
        QCOMPARE((*seam)->notices.last(),
            QStringLiteral("This operation cannot be undone. Are you sure you want to delete this vendor?"));

        seam->answerNextNotice(1); // OK
        window.ui->dxBarButtonDelete->trigger();
        QCOMPARE(scalar("SELECT count(*) FROM Vendors WHERE ID = 2").toInt(), 0);
        QCOMPARE(module.tblVendors->rowCount(), 1);

        // A missing library: the error, nothing deleted, the list as it was.
        const QString before = StoreLibrary::directory();
        TempDir empty;
        StoreLibrary::setDirectory(empty.path());
        seam->answerNextNotice(1);
        window.ui->dxBarButtonDelete->trigger();
        StoreLibrary::setDirectory(before);
        QCOMPARE((*seam)->errors.size(), 1);
        QVERIFY((*seam)->errors[0].startsWith(QStringLiteral("[LoadLibrary Fail] GetLastError reports: 2")));
        QCOMPARE(scalar("SELECT count(*) FROM Vendors").toInt(), 1);

        // The last one gone, the list is empty: a notice instead of a question.
        seam->answerNextNotice(1);
        window.ui->dxBarButtonDelete->trigger();
        const int notices = int((*seam)->notices.size());
        window.ui->dxBarButtonDelete->trigger();
        QCOMPARE((*seam)->notices.size(), notices + 1);
        QCOMPARE((*seam)->notices.last(), QStringLiteral("You must select a vendor to delete."));
    }

    void typingOverAVendorChangedElsewhereShowsTheirChange()
    {
        TmodMain module;
        module.modMainCreate();
        TfrmMain window(&module);
        window.dxSideBar1ItemClick(window.ui->dxSideBar1->item(3));
        QVERIFY(module.tblVendors->locate(QStringLiteral("ID"), 1));
        QCOMPARE(window.ui->VendorPhone->text(), QStringLiteral("555-1"));
        sql("UPDATE Vendors SET Phone = '555-9' WHERE ID = 1"); // another user, before the list refreshes
        QTest::keyClick(window.ui->VendorPhone, Qt::Key_0);
        QCOMPARE((*seam)->errors.size(), 1);
        QVERIFY2((*seam)->errors[0].startsWith(QStringLiteral("Vendor Harbour Systems was changed by another user")),
            qPrintable((*seam)->errors[0]));
        QCOMPARE(window.ui->VendorPhone->text(), QStringLiteral("555-9"));
        window.ui->dxBarDBNavPost->trigger();
        QCOMPARE(scalar("SELECT Phone FROM Vendors WHERE ID = 1").toString(), QStringLiteral("555-9"));
    }

    void storeLibrariesAndDialogsStayOnTheInventoryTheProgramOpened()
    {
        SetOpenedInventory(inventory->path());
        const auto unpin = qScopeGuard([] { SetOpenedInventory(QString()); });
        TmodMain module;
        module.modMainCreate();
        TfrmMain window(&module);
        window.dxSideBar1ItemClick(window.ui->dxSideBar1->item(3));
        // "Network Directory" now names another inventory that also has a vendor 2.
        TempDir elsewhere;
        createInventory(elsewhere.path());
        Connection otherInventory(elsewhere.path(), QStringLiteral("elsewhere"));
        otherInventory.exec(QStringLiteral("INSERT INTO Vendors (ID, Organisation) VALUES (2, 'Elsewhere Ltd')"));
        TestEnvironment::writeSetting(QStringLiteral("Network Directory"), elsewhere.path());

        bool sameInventory = false;
        QVERIFY(module.tblVendors->locate(QStringLiteral("ID"), 2));
        onNextDialog<TfrmEditVendor>([&](TfrmEditVendor* d) {
            sameInventory = d->ui->ebOrganisation->text() == QStringLiteral("Beacon IT");
            d->ui->btnCancel->click();
        });
        window.EditVendor();
        QVERIFY(sameInventory);
        seam->answerNextNotice(1);
        window.btnDeletevendorClick();
        QCOMPARE(scalar("SELECT count(*) FROM Vendors WHERE ID = 2").toInt(), 0);
        QSqlQuery left = otherInventory.run(QStringLiteral("SELECT count(*) FROM Vendors WHERE ID = 2"));
        QVERIFY(left.next());
        QCOMPARE(left.value(0).toInt(), 1);
    }

    void deleteVendorKeepsTheTypedEditWhenItsLibraryCannotBeLoaded()
    {
        TmodMain module;
        module.modMainCreate();
        TfrmMain window(&module);
        window.dxSideBar1ItemClick(window.ui->dxSideBar1->item(3));
        QVERIFY(module.tblVendors->locate(QStringLiteral("ID"), 1));
        QTest::keyClick(window.ui->VendorPhone, Qt::Key_End);
        QTest::keyClicks(window.ui->VendorPhone, QStringLiteral("-22"));
        const QString before = StoreLibrary::directory();
        TempDir empty;
        StoreLibrary::setDirectory(empty.path());
        seam->answerNextNotice(1);
        guarded([&] { window.btnDeletevendorClick(); });
        StoreLibrary::setDirectory(before);
        QCOMPARE((*seam)->errors.size(), 1);
        QCOMPARE(module.tblVendors->state(), DatasetState::Edit);
        QCOMPARE(window.ui->VendorPhone->text(), QStringLiteral("555-1-22"));
        window.ui->dxBarDBNavPost->trigger();
        QCOMPARE(scalar("SELECT Phone FROM Vendors WHERE ID = 1").toString(), QStringLiteral("555-1-22"));
    }

    void closingWithAnEditThatCannotBeSavedOffersToDiscardIt()
    {
        TmodMain module;
        module.modMainCreate();
        TfrmMain window(&module);
        window.closeDraw = [] { return 1; };
        window.show();
        window.dxSideBar1ItemClick(window.ui->dxSideBar1->item(3));
        QVERIFY(module.tblVendors->locate(QStringLiteral("ID"), 1));
        QTest::keyClick(window.ui->VendorPhone, Qt::Key_End);
        QTest::keyClicks(window.ui->VendorPhone, QStringLiteral("-3"));
        window.ui->dxBarDBNavPost->trigger();
        QTest::keyClicks(window.ui->VendorPhone, QStringLiteral("4"));
        sql("UPDATE Vendors SET Contact = 'someone else' WHERE ID = 1"); // the post will be refused
        window.dxSideBar1ItemClick(window.ui->dxSideBar1->item(1));

        // Cancel: back to the Vendors page with the edit kept.
        (*seam)->errors.clear();
        seam->answerNextNotice(2);
        QVERIFY(!window.close());
        QCOMPARE(window.ui->pgMain->currentIndex(), 3);
        QCOMPARE(module.tblVendors->state(), DatasetState::Edit);
        QVERIFY2((*seam)->notices.last().contains(QStringLiteral("Harbour Systems on the Vendors page")),
            qPrintable((*seam)->notices.last()));
        QVERIFY(!(*seam)->notices.last().contains(QStringLiteral("tbl")));
        // OK: discarded, and the window closes.
        seam->answerNextNotice(1);
        QVERIFY(window.close());
        QCOMPARE(scalar("SELECT Phone FROM Vendors WHERE ID = 1").toString(), QStringLiteral("555-1-3"));
    }

    void doubleClickEditsAndEmailOpensTheMailProgram()
    {
        TmodMain module;
        module.modMainCreate();
        TfrmMain window(&module);
        window.dxSideBar1ItemClick(window.ui->dxSideBar1->item(3));
        QVERIFY(module.tblVendors->locate(QStringLiteral("ID"), 1));
        bool opened = false;
        onNextDialog<TfrmEditVendor>([&](TfrmEditVendor* d) {
            opened = d->ui->ebOrganisation->text() == QStringLiteral("Harbour Systems");
            d->ui->btnCancel->click();
        });
        Q_EMIT window.ui->grdVendor->rowDoubleClicked();
        QVERIFY(opened);

        window.ui->VendorEmail->setText(QStringLiteral("sales@harbour.example"));
        window.ui->btnEmailVendor->click();
        window.ui->VendorEmail->clear();
        window.ui->btnEmailVendor->click();
        QCOMPARE((*seam)->openedUrls,
            (QStringList{QStringLiteral("mailto:sales@harbour.example"), QStringLiteral("mailto:")}));
    }
};

int main(int argc, char** argv)
{
    TestEnvironment::install();
    QApplication app(argc, argv);
    TstVendorDialogs tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_vendor_dialogs.moc"
